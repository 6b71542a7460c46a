// torusrun: the game. Until the window lands it boots the scenes headless, taps the play
// band once the start screen shows, and prints what happened.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "content/scenes.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/prefs.h"
#include "game/flow/GameManager.h"
#include "game/flow/Level.h"

namespace {

void Usage() {
    std::cout << "usage: torusrun [--headless] [--frames N] [--data DIR]\n"
                 "  --headless   run without a window (the only mode so far)\n"
                 "  --frames N   frames to run (default 300, ten seconds of play)\n"
                 "  --data DIR   folder for saved progress (default: the user's data folder)\n";
}

}  // namespace

int main(int argc, char** argv) {
    long frames = 300;
    std::filesystem::path dataDir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--headless") {
            continue;
        } else if (arg == "--frames" && i + 1 < argc) {
            char* end = nullptr;
            frames = std::strtol(argv[++i], &end, 10);
            if (!end || *end != '\0' || frames < 1) {
                std::cerr << "torusrun: --frames needs a whole number of at least 1\n";
                return 2;
            }
        } else if (arg == "--data" && i + 1 < argc) {
            dataDir = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else {
            std::cerr << "torusrun: unknown argument " << arg << "\n";
            Usage();
            return 2;
        }
    }

    eng::ResetProcessState();
    if (!dataDir.empty()) eng::DataFolder::SetPath(dataDir);
    std::error_code ec;
    std::filesystem::create_directories(eng::DataFolder::Path(), ec);
    eng::Prefs::Install(eng::KeyValueStore::OpenFile(eng::DataFolder::File("prefs.db")));

    std::cout << "Torus Run " << TORUS_VERSION << " (headless: no window yet)\n"
              << "data folder: " << eng::DataFolder::Path().string() << "\n";

    eng::Engine engine;
    content::SetUpEngine(engine);
    engine.LoadSceneNow(content::kLoadingScene);
    constexpr float kFrame = 1.0f / 30.0f;
    bool tapped = false;
    bool announced = false;
    for (long f = 0; f < frames; ++f) {
        // Once the start screen has waited a second, tap the middle of the screen.
        if (!tapped && engine.ActiveSceneIndex() == content::kGameScene && f >= 30) {
            const glm::vec2 centre(engine.screen().Width() / 2.0f, engine.screen().Height() / 2.0f);
            engine.input().InjectTouch(0, eng::TouchPhase::Began, centre);
            engine.input().InjectTouch(0, eng::TouchPhase::Ended, centre);
            tapped = true;
        }
        engine.Step(kFrame);
        if (GameManager::Start && !announced) {
            announced = true;
            const int level = GameManager::Lvl ? GameManager::Lvl->level : 0;
            std::cout << "frame " << engine.time().FrameCount() << ": level " << level << " started\n";
        }
    }
    engine.Quit();

    std::cout << "ran " << engine.time().FrameCount() << " frames, " << engine.time().SceneTime()
              << " s of game time, in scene '" << engine.ActiveSceneName() << "'\n";
    std::cout << "level started: " << (GameManager::Start ? "yes" : "no") << "\n";
    const auto log = eng::Log::Entries();
    std::cout << "log (" << log.size() << " lines):\n";
    for (const auto& e : log) std::cout << "  [" << eng::LogLevelName(e.level) << "] " << e.text << "\n";
    return 0;
}
