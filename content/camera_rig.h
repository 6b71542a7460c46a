#pragma once
// The game scene's cameras: the main camera's lens, blur and follow camera wired to the
// player, and the racers' name banners. Call both while the scene is being built, after the
// racers exist, so that the components' creation steps see the finished set-up.
#include <string>

#include <glm/glm.hpp>

namespace eng {
class Engine;
class GameObject;
}  // namespace eng

namespace content {

// Follow offset in world axes and the camera's pitch: the race camera sits about 21 units
// from the player, looking down at 30 degrees, which shows the whole 10-unit start line.
constexpr glm::vec3 kFollowOffset{0.0f, 10.5f, -18.0f};
constexpr float kCameraPitch = 30.0f;
constexpr glm::vec3 kBannerOffset{0.0f, 0.45f, 0.0f};
constexpr const char* kFullLabel = "FULL";

// Gives `camera` its lens, its full-screen blur (off) and its follow camera (off until the
// level starts; kept as it is when already there), and places it where the race begins: the
// follow camera follows the player's body (child 0 of the "Player" racer), zooms with the
// player's root, in world axes, without turning with the player. Run it once per scene build,
// after the lens's other settings: it sets the camera's pose.
void SetUpMainCamera(eng::Engine& engine, eng::GameObject& camera);

// The name banner of `racer`: a separate object "Banner_<name>" with its 3D text (the name,
// auto-sized) and its `FaceCam`; the player's banner also has the hidden child "Full" with
// the full-size label. The racer's `PlayerMovement` (if any) is pointed at the banner.
eng::GameObject& MakeNameBanner(eng::Engine& engine, eng::GameObject& racer,
                                const std::string& name);

}  // namespace content
