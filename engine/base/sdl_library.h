#pragma once
// SDL, opened when a window or a sound device is first wanted. A headless run (tests, the
// simulator, the soak, a server) never maps SDL nor the display, sound and codec libraries it
// brings with it, which are a tenth of such a run's memory. The engine calls SDL only through
// this table: every function it uses is listed here once.
#include <SDL.h>

#include <string>

namespace eng::sdl {

#define TORUS_SDL_FUNCTIONS(X)    \
    X(SDL_GetError)               \
    X(SDL_SetHint)                \
    X(SDL_WasInit)                \
    X(SDL_InitSubSystem)          \
    X(SDL_QuitSubSystem)          \
    X(SDL_Quit)                   \
    X(SDL_PollEvent)              \
    X(SDL_WaitEventTimeout)       \
    X(SDL_GetCurrentVideoDriver)  \
    X(SDL_GetDisplayUsableBounds) \
    X(SDL_CreateWindow)           \
    X(SDL_DestroyWindow)          \
    X(SDL_GetWindowSize)          \
    X(SDL_GetWindowFlags)         \
    X(SDL_SetWindowMinimumSize)   \
    X(SDL_SetWindowFullscreen)    \
    X(SDL_GL_SetAttribute)        \
    X(SDL_GL_CreateContext)       \
    X(SDL_GL_DeleteContext)       \
    X(SDL_GL_GetProcAddress)      \
    X(SDL_GL_GetDrawableSize)     \
    X(SDL_GL_SetSwapInterval)     \
    X(SDL_GL_SwapWindow)          \
    X(SDL_GetCurrentAudioDriver)  \
    X(SDL_OpenAudioDevice)        \
    X(SDL_CloseAudioDevice)       \
    X(SDL_PauseAudioDevice)       \
    X(SDL_LockAudioDevice)        \
    X(SDL_UnlockAudioDevice)

struct Functions {
#define TORUS_SDL_MEMBER(name) decltype(&::name) name = nullptr;
    TORUS_SDL_FUNCTIONS(TORUS_SDL_MEMBER)
#undef TORUS_SDL_MEMBER
};

// Opens the library the first time (later calls answer at once); false with the reason in
// `error` when it or one of its functions is missing. Safe from any thread.
bool Load(std::string* error = nullptr);
// The functions, after a successful Load().
const Functions& Api();

}  // namespace eng::sdl
