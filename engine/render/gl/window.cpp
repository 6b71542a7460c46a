/*
 * Opens an SDL window with an OpenGL 3.3 core context and owns both until the object is destroyed.
 * Open acquires things in a strict order, video subsystem, window, context and then the GL
 * functions, and each is handed to an owning member at once, so an early return releases what was
 * already obtained. The remaining methods are thin calls on the finished window. GL calls made
 * through the loaded functions need this context to be current, which it is once Open returns.
 */
#include "engine/render/gl/window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <SDL.h>

namespace eng::gl {

// Balances exactly one successful SDL_InitSubSystem call. SDL counts those calls, so a copy would
// quit the subsystem once too often; that is why copying is deleted.
struct Window::VideoGuard {
    VideoGuard() = default;
    VideoGuard(const VideoGuard&) = delete;
    VideoGuard& operator=(const VideoGuard&) = delete;
    ~VideoGuard() {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // The last user shuts SDL down entirely, which also lets go of its D-Bus connection.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
};

void Window::WindowDeleter::operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
void Window::ContextDeleter::operator()(void* context) const {
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}

namespace {

// A variable that is set but empty counts as not set.
bool Named(const char* variable) {
    const char* v = std::getenv(variable);
    return v && *v;
}

// SDL's drivers that draw nowhere a person can see.
bool Invisible(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

}  // namespace

// Reads only the environment and starts nothing, so it is cheap to ask first. Whether SDL really
// found a display is settled in Open.
bool Window::DisplayAvailable(std::string* reason) {
    if (Named("SDL_VIDEODRIVER")) return true;
    if (!Named("DISPLAY") && !Named("WAYLAND_DISPLAY")) {
        if (reason) *reason = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
    return true;
}

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string* error) {
    // The message is built before the half-made window is destroyed, so SDL_GetError still
    // describes the original failure.
    auto fail = [&](std::string why) -> std::unique_ptr<Window> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail(std::string("SDL video did not start: ") + SDL_GetError());
    // The constructor is private, which std::make_unique cannot reach.
    std::unique_ptr<Window> w(new Window());
    // Created only after SDL_InitSubSystem has succeeded; from here on every return through fail
    // also undoes that call.
    w->video_ = std::make_unique<VideoGuard>();
    if (!Named("SDL_VIDEODRIVER") && Invisible(SDL_GetCurrentVideoDriver())) {
        return fail(std::string("no display: SDL fell back to its '") +
                    SDL_GetCurrentVideoDriver() + "' driver");
    }
    // Fingers and the mouse stay apart: the window reports each on its own.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // These describe the context and framebuffer wanted, and SDL reads them when it creates the
    // window, so they must be set before that.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the picture has its own depth buffer

    int width = options.width, height = options.height;
    SDL_Rect usable;
    // One factor for both sides keeps the shape, and the 1.0 means a window is never enlarged. For
    // 828 x 1792 on a usable 1920 x 1080, the height decides: 1080 * 0.92 / 1792 is about 0.554,
    // giving 459 x 994. If the bounds cannot be read, the requested size stands.
    if (options.fitToDisplay && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 &&
        usable.w > 0) {
        // Leave room for the title bar.
        const float k =
            std::min({1.0f, static_cast<float>(usable.w) / static_cast<float>(width),
                      static_cast<float>(usable.h) * 0.92f / static_cast<float>(height)});
        width = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * k)));
        height = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * k)));
    }
    // With high-DPI allowed, the framebuffer may hold more pixels than the window has units, which
    // is why Size and DrawableSize are separate.
    w->window_.reset(SDL_CreateWindow(
        options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!w->window_) return fail(std::string("the window did not open: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(w->window_.get(), 120, 240);
    w->context_.reset(SDL_GL_CreateContext(w->window_.get()));
    if (!w->context_) return fail(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
    std::string missing;
    // Comes after SDL_GL_CreateContext because that call also makes the context current, which
    // loading GL functions relies on.
    if (!w->gl_.Load(&missing)) return fail(missing);
    return w;
}

// The context goes while its window still exists; `video_` follows with the other members once
// this body has run.
Window::~Window() {
    context_.reset();
    window_.reset();
}

glm::ivec2 Window::Size() const {
    int x = 0, y = 0;
    SDL_GetWindowSize(window_.get(), &x, &y);
    return {x, y};
}

glm::ivec2 Window::DrawableSize() const {
    int x = 0, y = 0;
    SDL_GL_GetDrawableSize(window_.get(), &x, &y);
    return {x, y};
}

void Window::Swap() { SDL_GL_SwapWindow(window_.get()); }

void Window::SetSwapInterval(int interval) {
    // The stored value starts at -2, which is not an interval SDL uses, so the first real request
    // always gets through.
    if (interval == swap_interval_) return;
    swap_interval_ = interval;
    SDL_GL_SetSwapInterval(interval);
}

void Window::ToggleFullscreen() {
    SDL_SetWindowFullscreen(window_.get(), Fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool Window::Fullscreen() const {
    // SDL's desktop flag includes the plain fullscreen bit, so this is true for either kind of
    // fullscreen.
    return (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

std::string Window::Renderer() const {
    // GL returns unsigned bytes, hence the casts, and may return null, which is shown as "?".
    const auto* name = reinterpret_cast<const char*>(gl_.GetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(gl_.GetString(GL_VERSION));
    return std::string(name ? name : "?") + ", OpenGL " + (version ? version : "?");
}

}  // namespace eng::gl
