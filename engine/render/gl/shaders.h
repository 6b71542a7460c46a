#pragma once
// The renderer's shader programs, built once per context.
#include <string>

#include "engine/render/gl/gl_objects.h"

namespace eng::gl {

// Vertex attribute slots shared by every program.
enum Attribute : GLuint {
    kPosition = 0,
    kNormal = 1,
    kColor = 2,
    kSmoothNormal = 3,
    kUv = 4,
    kParams = 5,
};

struct Programs {
    Program mesh;     // lit, unlit and normals shading of meshes
    Program hull;     // the inverted-hull outline
    Program sky;      // the gradient sky behind everything
    Program sprite;   // interface, 3D texts and particles
    Program filter;   // blur passes and copies of a texture
    Program present;  // the picture shown in the window (a plain bilinear copy)

    // False, with the first failure in `error`, when a program does not build.
    bool Build(const Api& gl, std::string* error);
};

}  // namespace eng::gl
