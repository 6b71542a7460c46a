#pragma once
// The game scene's surroundings and on-screen controls: the sun, fog, sky and the sea far
// below the platforms, the main camera's lens, the racers' name banners, and the joystick.
// Also the replacement shaders a camera's render helpers draw their textures with.
#include "engine/render/material.h"

namespace eng {
class Engine;
namespace ui {
class Joystick;
}
}  // namespace eng

namespace content {

// Sun, fog, sky and the sea; the main camera gets its lens and looks down at the start line.
void AddEnvironment(eng::Engine& engine);
// The dynamic joystick, on a canvas of its own above the others that catches no fingers.
eng::ui::Joystick& AddJoystick(eng::Engine& engine);

// View-space normals as colours ("_CameraNormalsTexture"), and the distance along the view as
// a grey; each draws the opaque surfaces and leaves out the sky.
eng::ReplacementShader NormalsShader();
eng::ReplacementShader DepthShader();

}  // namespace content
