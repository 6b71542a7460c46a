#include "engine/base/sdl_library.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

namespace eng::sdl {
namespace {

// SDL 2's name on every Linux system, as its own builds and the distributions ship it.
constexpr const char* kLibrary = "libSDL2-2.0.so.0";

struct Loaded {
    Functions functions;
    std::string error;  // empty once loaded
};

// Loaded once for the process and never unloaded: windows, contexts and the audio thread may
// outlive any owner, and the table is only read after it is filled.
const Loaded& Library() {
    static const Loaded loaded = [] {
        Loaded l;
        void* handle = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            l.error = std::string("cannot load ") + kLibrary + ": " + (why ? why : "not found");
            return l;
        }
#define TORUS_SDL_RESOLVE(name)                                                     \
    l.functions.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name)); \
    if (!l.functions.name) {                                                        \
        l.error = std::string(kLibrary) + " has no " #name;                         \
        return l;                                                                   \
    }
        TORUS_SDL_FUNCTIONS(TORUS_SDL_RESOLVE)
#undef TORUS_SDL_RESOLVE
        return l;
    }();
    return loaded;
}

}  // namespace

bool Load(std::string* error) {
    const Loaded& l = Library();
    if (!l.error.empty() && error) *error = l.error;
    return l.error.empty();
}

const Functions& Api() {
    const Loaded& l = Library();
    // Reaching here without a loaded library is a fault of the caller, not of the system.
    if (!l.error.empty()) std::abort();
    return l.functions;
}

}  // namespace eng::sdl
