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
    // The same in two parts: the interface's programs (sprite and present: all that a frame
    // without cameras draws with), then the scene's, one program a call (a no-op once all are
    // built), so that a renderer can build those while the driver draws its first frames.
    bool BuildInterface(const Api& gl, std::string* error);
    bool BuildNextScene(const Api& gl, std::string* error);
    bool SceneBuilt() const { return scene_built_ == kScenePrograms; }

private:
    static constexpr int kScenePrograms = 4;  // mesh, hull, sky, filter
    int scene_built_ = 0;
};

}  // namespace eng::gl
