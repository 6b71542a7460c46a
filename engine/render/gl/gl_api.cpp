/*
 * Fills the table in list order, putting "gl" before each name for the lookup, and stops at the
 * first missing function without touching later entries.
 */
#include "engine/render/gl/gl_api.h"

#include <SDL.h>

namespace eng::gl {

bool Api::Load(std::string* error) {
#define TORUS_GL_LOAD(fn, type)                                   \
    fn = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #fn)); \
    if (!fn) {                                                    \
        if (error) *error = "the OpenGL driver has no gl" #fn;    \
        return false;                                             \
    }
    TORUS_GL_FUNCTIONS(TORUS_GL_LOAD)
#undef TORUS_GL_LOAD
    return true;
}

}  // namespace eng::gl
