#pragma once
// A scene for looking at the runner: one racer body held in each pose the animator's states
// give, in a grid with the state's name under it, before a camera. `torusrun --pose-sheet`
// shows it (for screenshots).
namespace eng {
class Engine;
}

namespace content {

constexpr int kPoseSheetScene = 3;

// Registers the scene under kPoseSheetScene.
void RegisterPoseSheet(eng::Engine& engine);
void BuildPoseSheet(eng::Engine& engine);

}  // namespace content
