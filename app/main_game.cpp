// torusrun: the game. It opens the portrait window on the game scene; the mouse is one finger
// and touch screens give fingers of their own. With --headless (or with no display) it runs
// the scenes without a window, taps the play band once the start screen shows, and prints
// what happened.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "content/Autopilot.h"
#include "content/course_lists.h"
#include "content/scenes.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/prefs.h"
#include "engine/render/gl/desktop_input.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/window.h"
#include "engine/render/png.h"
#include "game/flow/GameManager.h"
#include "game/flow/Level.h"
#include "game/flow/LevelPattern.h"
#include "game/racers/PlayerMovement.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 30.0f;

void Usage() {
    std::cout
        << "usage: torusrun [--headless] [--frames N] [--data DIR] [--screenshot FILE]\n"
           "                [--tap X,Y@F] [--drag X,Y,DX,DY@F] [--course NAME] [--autopilot]\n"
           "  --headless         run without a window\n"
           "  --frames N         frames to run, then quit (headless default 300, ten seconds of\n"
           "                     play; in the window, N frames of 1/30 s each, as fast as drawn)\n"
           "  --data DIR         folder for saved progress (default: the user's data folder)\n"
           "  --screenshot FILE  write the last frame as a PNG (needs the window)\n"
           "  --tap X,Y@F        a finger taps screen pixel X,Y (from the bottom-left corner)\n"
           "                     at frame F\n"
           "  --drag X,Y,DX,DY@F a finger comes down at X,Y at frame F, moves by DX,DY over the\n"
           "                     next ten frames and stays down\n"
           "  --course NAME      play the named course of the lists next (saved like a level)\n"
           "  --autopilot        the player's racer starts the level and steers itself, for\n"
           "                     demos and checks\n"
           "In the window: drag to steer (or arrow keys / WASD), F11 full screen.\n";
}

// Fingers scripted on the command line, for screenshots and checks.
struct ScriptedTouch {
    long frame;
    int finger;
    eng::TouchPhase phase;
    glm::vec2 position;
};

std::optional<std::vector<float>> Numbers(const std::string& text, std::size_t count) {
    std::vector<float> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::string part =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        char* end = nullptr;
        const float v = std::strtof(part.c_str(), &end);
        if (part.empty() || !end || *end != '\0') return std::nullopt;
        out.push_back(v);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (out.size() != count) return std::nullopt;
    return out;
}

// "X,Y@F" (or "X,Y,DX,DY@F") into its numbers and frame.
bool ParseGesture(const std::string& text, std::size_t count, std::vector<float>& numbers,
                  long& frame) {
    const std::size_t at = text.find('@');
    if (at == std::string::npos) return false;
    const auto n = Numbers(text.substr(0, at), count);
    char* end = nullptr;
    frame = std::strtol(text.c_str() + at + 1, &end, 10);
    if (!n || !end || *end != '\0' || frame < 0) return false;
    numbers = *n;
    return true;
}

struct Options {
    bool headless = false;
    long frames = -1;  // -1: the mode's default
    std::filesystem::path dataDir;
    std::filesystem::path screenshot;
    std::vector<ScriptedTouch> script;
    std::string course;
    bool autopilot = false;
};

// Parses the command line; nullopt after printing why (or after --help, with `exitCode` 0).
std::optional<Options> Parse(int argc, char** argv, int& exitCode) {
    Options o;
    int nextFinger = 1;
    exitCode = 2;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--frames" && hasValue) {
            char* end = nullptr;
            o.frames = std::strtol(argv[++i], &end, 10);
            if (!end || *end != '\0' || o.frames < 1) {
                std::cerr << "torusrun: --frames needs a whole number of at least 1\n";
                return std::nullopt;
            }
        } else if (arg == "--data" && hasValue) {
            o.dataDir = argv[++i];
        } else if (arg == "--screenshot" && hasValue) {
            o.screenshot = argv[++i];
        } else if (arg == "--tap" && hasValue) {
            std::vector<float> v;
            long f = 0;
            if (!ParseGesture(argv[++i], 2, v, f)) {
                std::cerr << "torusrun: --tap needs X,Y@FRAME\n";
                return std::nullopt;
            }
            const int finger = nextFinger++;
            o.script.push_back({f, finger, eng::TouchPhase::Began, {v[0], v[1]}});
            o.script.push_back({f + 1, finger, eng::TouchPhase::Ended, {v[0], v[1]}});
        } else if (arg == "--drag" && hasValue) {
            std::vector<float> v;
            long f = 0;
            if (!ParseGesture(argv[++i], 4, v, f)) {
                std::cerr << "torusrun: --drag needs X,Y,DX,DY@FRAME\n";
                return std::nullopt;
            }
            const int finger = nextFinger++;
            const glm::vec2 from(v[0], v[1]), by(v[2], v[3]);
            o.script.push_back({f, finger, eng::TouchPhase::Began, from});
            for (int k = 1; k <= 10; ++k) {
                o.script.push_back({f + k, finger, eng::TouchPhase::Moved,
                                    from + by * (static_cast<float>(k) / 10.0f)});
            }
        } else if (arg == "--course" && hasValue) {
            o.course = argv[++i];
        } else if (arg == "--autopilot") {
            o.autopilot = true;
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            exitCode = 0;
            return std::nullopt;
        } else {
            std::cerr << "torusrun: unknown argument " << arg << "\n";
            Usage();
            return std::nullopt;
        }
    }
    return o;
}

void ApplyScript(const std::vector<ScriptedTouch>& script, long frame, eng::Input& input) {
    for (const ScriptedTouch& t : script) {
        if (t.frame == frame) input.InjectTouch(t.finger, t.phase, t.position);
    }
}

// Taps the middle of the screen once the start screen has waited a second.
void TapToStart(eng::Engine& engine, long frame, bool& tapped) {
    if (tapped || engine.ActiveSceneIndex() != content::kGameScene || frame < 30) return;
    const glm::vec2 centre(engine.screen().Width() / 2.0f, engine.screen().Height() / 2.0f);
    engine.input().InjectTouch(0, eng::TouchPhase::Began, centre);
    engine.input().InjectTouch(0, eng::TouchPhase::Ended, centre);
    tapped = true;
}

// Gives the player's racer the autopilot once the game scene has it.
void DriveThePlayer(const Options& o, eng::Engine& engine) {
    if (!o.autopilot || engine.ActiveSceneIndex() != content::kGameScene) return;
    eng::GameObject* player = engine.FindWithTag("Player");
    if (player && !player->GetComponent<content::Autopilot>()) player->AddComponent<content::Autopilot>();
}

void Announce(eng::Engine& engine, bool& announced) {
    if (!GameManager::Start || announced) return;
    announced = true;
    const int level = GameManager::Lvl ? GameManager::Lvl->level : 0;
    std::cout << "frame " << engine.time().FrameCount() << ": level " << level << " started\n";
}

void Report(eng::Engine& engine) {
    std::cout << "ran " << engine.time().FrameCount() << " frames, " << engine.time().SceneTime()
              << " s of game time, in scene '" << engine.ActiveSceneName() << "'\n";
    std::cout << "level started: " << (GameManager::Start ? "yes" : "no") << "\n";
    if (const auto* pattern = engine.FindObjectOfType<LevelPattern>(); pattern && pattern->spawnedCourse) {
        std::cout << "course: " << pattern->spawnedCourse->name() << "\n";
    }
    std::string finished;
    for (const auto* r : {&GameManager::Player, &GameManager::Ennemy, &GameManager::Ennemy1, &GameManager::Ennemy2}) {
        const auto* racer = *r ? (*r)->GetComponent<PlayerMovement>() : nullptr;
        if (racer && racer->_endgame) finished += (finished.empty() ? "" : ", ") + (*r)->name();
    }
    if (!finished.empty()) std::cout << "crossed the finish line: " << finished << "\n";
    const auto log = eng::Log::Entries();
    std::cout << "log (" << log.size() << " lines):\n";
    for (const auto& e : log)
        std::cout << "  [" << eng::LogLevelName(e.level) << "] " << e.text << "\n";
}

int RunHeadless(const Options& o) {
    const long frames = o.frames > 0 ? o.frames : 300;
    eng::Engine engine;
    content::SetUpEngine(engine);
    engine.LoadSceneNow(content::kLoadingScene);
    bool tapped = false;
    bool announced = false;
    for (long f = 0; f < frames; ++f) {
        ApplyScript(o.script, f, engine.input());
        // Unless fingers are scripted, start the level as a player would.
        if (o.script.empty()) TapToStart(engine, f, tapped);
        engine.Step(kFrame);
        DriveThePlayer(o, engine);
        Announce(engine, announced);
    }
    engine.Quit();
    Report(engine);
    return 0;
}

int RunWindowed(const Options& o, eng::gl::Window& window, Clock::time_point launched) {
    // A run of a set number of frames is a check or a screenshot: fixed steps, no waiting, and
    // the focus of the desktop does not pause it.
    const bool scripted = o.frames > 0;
    eng::Engine engine;
    content::SetUpEngine(engine);
    auto& renderer = engine.AddSystem<eng::gl::GlRenderer>(engine, window);
    if (!renderer.Ready()) {
        std::cerr << "torusrun: the renderer did not start: " << renderer.Error() << "\n";
        return 1;
    }
    std::cout << "renderer: " << window.Renderer() << "\n";
    engine.LoadSceneNow(content::kLoadingScene);

    eng::gl::DesktopInput desktop;
    bool paused = false;
    bool announced = false;
    bool quit = false;
    long frame = 0;
    bool gameSceneDrawn = false;
    bool tapped = false;
    Clock::time_point last = Clock::now();
    while (!quit) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            const glm::ivec2 size = window.Size();
            const eng::gl::DesktopActions a = desktop.Handle(e, engine, glm::vec2(size));
            quit = quit || a.quit;
            if (a.toggleFullscreen) window.ToggleFullscreen();
            if (a.focus && !scripted) {
                if (!*a.focus && !paused) {
                    // As a phone sends the game to the background.
                    paused = true;
                    desktop.ReleaseAll(engine);
                    engine.SendApplicationPause(true);
                    engine.SendApplicationFocus(false);
                } else if (*a.focus && paused) {
                    paused = false;
                    engine.SendApplicationFocus(true);
                    engine.SendApplicationPause(false);
                    last = Clock::now();  // the time away is not a frame
                }
            }
            if (e.type == SDL_WINDOWEVENT && paused) renderer.Present();
        }
        if (quit) break;
        if (paused) {
            SDL_WaitEventTimeout(nullptr, 100);
            continue;
        }
        ApplyScript(o.script, frame, engine.input());
        // The autopilot plays without a finger: it starts the level too.
        if (o.autopilot && o.script.empty()) TapToStart(engine, frame, tapped);
        desktop.ApplyKeyboard(engine);
        window.SetSwapInterval(!scripted && engine.screen().VSyncCount() > 0 ? 1 : 0);
        const Clock::time_point now = Clock::now();
        const float dt = scripted ? kFrame : std::chrono::duration<float>(now - last).count();
        last = now;
        const int drawing = engine.ActiveSceneIndex();  // the scene this frame draws
        engine.Step(dt);
        DriveThePlayer(o, engine);
        ++frame;
        // The loading scene draws the first frame; the game scene, entered at its end, the next.
        const auto sinceLaunch = [&] {
            return static_cast<long>(
                std::chrono::duration<double, std::milli>(Clock::now() - launched).count());
        };
        if (frame == 1) std::cout << "first frame drawn " << sinceLaunch() << " ms after launch\n";
        if (!gameSceneDrawn && drawing == content::kGameScene) {
            gameSceneDrawn = true;
            std::cout << "game scene drawn " << sinceLaunch() << " ms after launch\n";
        }
        Announce(engine, announced);
        if (engine.QuitRequested() || (scripted && frame >= o.frames)) break;
        const int fps = engine.screen().TargetFrameRate();
        if (!scripted && fps > 0) {
            const auto next = now + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(1.0 / fps));
            std::this_thread::sleep_until(next);
        }
    }

    int status = 0;
    if (!o.screenshot.empty()) {
        int w = 0, h = 0;
        const std::vector<std::uint8_t> pixels = renderer.ReadFrame(w, h);
        std::string error;
        if (eng::WritePng(o.screenshot, w, h, pixels, true, &error)) {
            std::cout << "screenshot: " << o.screenshot.string() << " (" << w << " x " << h
                      << ")\n";
        } else {
            std::cerr << "torusrun: the screenshot was not written: " << error << "\n";
            status = 1;
        }
    }
    engine.Quit();
    Report(engine);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const Clock::time_point launched = Clock::now();
    int exitCode = 0;
    const std::optional<Options> options = Parse(argc, argv, exitCode);
    if (!options) return exitCode;

    eng::ResetProcessState();
    if (!options->dataDir.empty()) eng::DataFolder::SetPath(options->dataDir);
    std::error_code ec;
    std::filesystem::create_directories(eng::DataFolder::Path(), ec);
    eng::Prefs::Install(eng::KeyValueStore::OpenFile(eng::DataFolder::File("prefs.db")));
    if (!options->course.empty() && !content::ChooseCourse(options->course)) {
        std::cerr << "torusrun: --course: no course named \"" << options->course << "\" in the lists\n";
        return 2;
    }

    std::unique_ptr<eng::gl::Window> window;
    if (!options->headless) {
        std::string why;
        if (eng::gl::Window::DisplayAvailable(&why)) window = eng::gl::Window::Open({}, &why);
        if (!window)
            std::cout << "torusrun: no display available (" << why << "); running headless\n";
    }
    std::cout << "Torus Run " << TORUS_VERSION << (window ? "" : " (headless)") << "\n"
              << "data folder: " << eng::DataFolder::Path().string() << "\n";
    if (window) return RunWindowed(*options, *window, launched);

    const int status = RunHeadless(*options);
    if (!options->screenshot.empty()) {
        std::cerr << "torusrun: no screenshot without a window: " << options->screenshot.string()
                  << " not written\n";
        return 1;
    }
    return status;
}
