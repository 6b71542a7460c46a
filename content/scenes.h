#pragma once
// The app's scenes by build index: 0 the loading scene, 1 the game scene.
namespace eng {
class Engine;
}
class Autopilot;

namespace content {

constexpr int kLoadingScene = 0;
constexpr int kGameScene = 1;
// The game scene on a small hand-made start area instead of a course (tests, tools).
constexpr int kPlaygroundScene = 2;

// Whether the sounds' samples are made. A run that can never be heard (headless) skips the
// synthesis and its 2.6 MB; the sounds it starts are still recorded by name.
enum class SoundSamples { Made, Skipped };

// Adds the systems every run needs and registers both scenes.
void SetUpEngine(eng::Engine& engine, SoundSamples samples = SoundSamples::Made);
void BuildLoadingScene(eng::Engine& engine);
void BuildGameScene(eng::Engine& engine);
// The start area the game scene races on until courses are loaded.
void BuildPlayground(eng::Engine& engine);
void BuildPlaygroundScene(eng::Engine& engine);

// Gives the active game scene an autopilot that plays the whole level (it carries on after
// the race) when it has none yet (after a scene load, after the reload that ends a level):
// call it after every frame. Returns the autopilot it added, or null.
Autopilot* AttachAutopilot(eng::Engine& engine, bool startsTheLevel = true);

}  // namespace content
