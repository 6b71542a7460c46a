// torus-bare-window: the least a program can do to show a picture the way the game does, the
// baseline of the start-up and memory benchmarks. Plain SDL2 and OpenGL, no engine: a window of
// the game's size (shrunk to the display the same way) with the same OpenGL 3.3 core context
// attributes, cleared and swapped once. Right after that swap it writes "first frame swapped"
// on stderr (the moment the benchmarks time to); with --frames N it keeps clearing and swapping
// until N frames are shown, so its resident size can be read while it is on screen.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    long frames = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::strtol(argv[++i], nullptr, 10);
        } else {
            std::fprintf(stderr, "usage: torus-bare-window [--frames N]\n");
            return 2;
        }
    }
    frames = std::max(frames, 1L);

    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "torus-bare-window: SDL video did not start: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);

    // The game's portrait window, shrunk to fit the display with room for a title bar.
    int width = 828, height = 1792;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        const float k =
            std::min({1.0f, static_cast<float>(usable.w) / static_cast<float>(width),
                      static_cast<float>(usable.h) * 0.92f / static_cast<float>(height)});
        width = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * k)));
        height = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * k)));
    }
    SDL_Window* window =
        SDL_CreateWindow("Torus Run", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::fprintf(stderr, "torus-bare-window: the window did not open: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        std::fprintf(stderr, "torus-bare-window: no OpenGL 3.3 core context: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    for (long frame = 0; frame < frames; ++frame) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        glClearColor(0.1f, 0.1f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        if (frame == 0) std::fputs("first frame swapped\n", stderr);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
