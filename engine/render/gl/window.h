#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context, portrait by default. The picture
// is drawn at the game's render resolution and shown letterboxed in whatever size the window
// has, so resizing it never changes what the game sees.
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/render/gl/gl_api.h"

struct SDL_Window;

namespace eng::gl {

struct WindowOptions {
    int width = 828;
    int height = 1792;
    std::string title = "Torus Run";
    // Shrinks the window (keeping its shape) when the display is smaller than asked for.
    bool fitToDisplay = true;
};

class Window {
public:
    // Whether a display can be reached at all; says why not in `reason`. A windowing system
    // has to be named by the environment, and SDL must not have fallen back to drawing
    // nowhere (unless SDL_VIDEODRIVER asked for exactly that).
    static bool DisplayAvailable(std::string* reason);
    // Null, with the reason in `error`, when no window or no OpenGL 3.3 context can be made.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error);

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    const Api& gl() const { return gl_; }
    glm::ivec2 Size() const;          // window coordinates, as mouse events report
    glm::ivec2 DrawableSize() const;  // pixels of the default framebuffer
    void Swap();
    void SetSwapInterval(int interval);
    void ToggleFullscreen();
    bool Fullscreen() const;
    std::string Renderer() const;  // the OpenGL renderer's name
    SDL_Window* handle() const { return window_.get(); }

private:
    struct VideoGuard;
    struct WindowDeleter {
        void operator()(SDL_Window* w) const;
    };
    struct ContextDeleter {
        void operator()(void* context) const;
    };
    Window() = default;

    // Declared first, destroyed last: SDL's video goes after the window and its context.
    std::unique_ptr<VideoGuard> video_;
    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    std::unique_ptr<void, ContextDeleter> context_;
    Api gl_;
    int swap_interval_ = -2;
};

}  // namespace eng::gl
