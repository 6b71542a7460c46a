#pragma once
// The app's scenes by build index: 0 the loading scene, 1 the game scene.
namespace eng {
class Engine;
}

namespace content {

constexpr int kLoadingScene = 0;
constexpr int kGameScene = 1;
// The game scene on a small hand-made start area instead of a course (tests, tools).
constexpr int kPlaygroundScene = 2;

// Adds the systems every run needs and registers both scenes.
void SetUpEngine(eng::Engine& engine);
void BuildLoadingScene(eng::Engine& engine);
void BuildGameScene(eng::Engine& engine);
// The start area the game scene races on until courses are loaded.
void BuildPlayground(eng::Engine& engine);
void BuildPlaygroundScene(eng::Engine& engine);

}  // namespace content
