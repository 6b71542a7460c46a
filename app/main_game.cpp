// torusrun: the game. It opens the portrait window on the game scene; the mouse is one finger
// and touch screens give fingers of their own. With --headless (or with no display) it runs
// the scenes without a window, taps the play band once each start screen shows, and prints
// what happened, level by level.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "content/consent_ui.h"
#include "content/course_lists.h"
#include "content/pose_sheet.h"
#include "content/scenes.h"
#include "content/sounds.h"
#include "content/sprites.h"
#include "content/ui_builder.h"
#include "engine/audio/audio.h"
#include "engine/base/console_markup.h"
#include "engine/base/log.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/http_client.h"
#include "engine/platform/prefs.h"
#include "engine/render/gl/desktop_input.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/window.h"
#include "engine/render/png.h"
#include "game/ads/CheckInternet.h"
#include "game/bots/Autopilot.h"
#include "game/flow/GameManager.h"
#include "game/flow/Level.h"
#include "game/flow/LevelPattern.h"
#include "game/outcome/WinOrDead.h"
#include "game/racers/PlayerMovement.h"
#include "sdk/vendors/AdNetwork.h"
#include "sdk/vendors/VendorOutbox.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 30.0f;

void Usage() {
    std::cout
        << "usage: torusrun [--headless] [--frames N] [--data DIR] [--screenshot FILE]\n"
           "                [--tap X,Y@F] [--drag X,Y,DX,DY@F] [--course NAME] [--autopilot]\n"
           "                [--debug] [--verbose] [--network MODE] [--mute] [--notch]\n"
           "                [--seed N] [--until-home] [--help]\n"
           "  --headless         run without a window; each level starts by itself a second\n"
           "                     after its start screen shows, and the run prints each level\n"
           "  --frames N         frames to run, then quit (headless default 300, ten seconds of\n"
           "                     play; in the window, N frames of 1/30 s each, as fast as drawn)\n"
           "  --data DIR         folder for saved progress (default: the user's data folder);\n"
           "                     use a throwaway folder to try things without touching a save\n"
           "  --screenshot FILE  write the last frame as a PNG (needs the window)\n"
           "  --tap X,Y@F        a finger taps screen pixel X,Y (from the bottom-left corner)\n"
           "                     at frame F\n"
           "  --drag X,Y,DX,DY@F a finger comes down at X,Y at frame F, moves by DX,DY over the\n"
           "                     next ten frames and stays down\n"
           "  --course NAME      play the named course of content/courses/lists.json next, then\n"
           "                     the courses after it in its list (saved like a level)\n"
           "  --autopilot        the player's racer starts each level, steers itself and taps\n"
           "                     through the end-of-race screens, level after level\n"
           "  --debug            show the debug panel (difficulty, lose streak, course list,\n"
           "                     end-level setting, frame rate)\n"
           "  --verbose          print the whole log at the end (default: its warnings and\n"
           "                     errors only)\n"
           "  --network MODE     what the connectivity check finds: probe (default: ask the\n"
           "                     configuration service's health address; without a service\n"
           "                     the game is offline and play pauses), online or offline\n"
           "  --mute             no sound in the window (headless runs never make any)\n"
           "  --pose-sheet       show the runner in each of its poses instead of the game\n"
           "                     (with --screenshot: the pose sheet picture)\n"
           "  --notch            play on a notched phone's screen: a notch at the top and a\n"
           "                     home bar at the bottom, which the panels keep clear of\n"
           "  --seed N           seed of the game's random source (bots, gems, prizes)\n"
           "  --until-home       quit as soon as the first frame of the home screen is shown,\n"
           "                     saying on stderr how long after launch (start-up timing)\n"
           "  --help             this text\n"
           "In the window: tap (click) the middle of the screen to start, drag to steer (or\n"
           "arrow keys / WASD), F3 shows or hides the debug panel, F11 full screen.\n";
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
    bool debug = false;
    bool verbose = false;
    std::string network = "probe";
    bool poseSheet = false;
    bool mute = false;
    bool notch = false;
    std::optional<std::uint32_t> seed;
    bool untilHome = false;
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
        } else if (arg == "--debug") {
            o.debug = true;
        } else if (arg == "--verbose") {
            o.verbose = true;
        } else if (arg == "--network" && hasValue) {
            o.network = argv[++i];
            if (o.network != "probe" && o.network != "online" && o.network != "offline") {
                std::cerr << "torusrun: --network must be probe, online or offline\n";
                Usage();
                return std::nullopt;
            }
        } else if (arg == "--mute") {
            o.mute = true;
        } else if (arg == "--pose-sheet") {
            o.poseSheet = true;
        } else if (arg == "--notch") {
            o.notch = true;
        } else if (arg == "--until-home") {
            o.untilHome = true;
        } else if (arg == "--seed" && hasValue) {
            char* end = nullptr;
            const unsigned long long seed = std::strtoull(argv[++i], &end, 10);
            if (!end || *end != '\0' || argv[i][0] == '-' || seed > UINT32_MAX) {
                std::cerr << "torusrun: --seed needs a whole number from 0 to 4294967295\n";
                return std::nullopt;
            }
            o.seed = static_cast<std::uint32_t>(seed);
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

// The diagnostics of the home screen, under "DebugPanel": hidden unless asked for. Applied to
// each game scene as it comes (the panel is rebuilt with every scene).
class DebugPanel {
public:
    explicit DebugPanel(bool shown) : shown_(shown) {}

    void Toggle(eng::Engine& engine) {
        shown_ = !shown_;
        panel_.Reset(nullptr);
        Apply(engine);
    }
    void Apply(eng::Engine& engine) {
        if (panel_) return;  // this scene's panel is set already
        eng::GameObject* panel = engine.FindIncludingInactive("DebugPanel");
        if (!panel) return;
        panel->SetActive(shown_);
        panel_.Reset(panel);
    }
    // 'Txt "Difficulty : 3" | LoseStrikeTxt "Lose Streak : 1" | ...': the panel's texts, shown
    // or not.
    static std::string Texts(eng::Engine& engine) {
        std::string out;
        for (const char* name : {"Txt", "LoseStrikeTxt", "PlatTxt", "EndLevelTxt", "FpsText"}) {
            eng::GameObject* o = engine.FindIncludingInactive(name);
            const auto* text = o ? o->GetComponent<eng::ui::Text>() : nullptr;
            if (!text) continue;
            out += (out.empty() ? "" : " | ") + std::string(name) + " \"" + text->text + "\"";
        }
        return out;
    }

private:
    bool shown_;
    eng::Ref<eng::GameObject> panel_;
};

// Follows the levels of a run: a level is one game scene, from its set-up to the reload that
// replaces it. It starts each level a second after its start screen shows (unless fingers are
// scripted or the autopilot does it), gives each scene's player the autopilot when asked, and
// tells what each level came to: the course, the winner, the player's place and the gems the
// race paid (the saved gem total after the reload against the one at the level's set-up).
class LevelWatch {
public:
    LevelWatch(const Options& o, bool tapsToStart) : options_(o), taps_(tapsToStart) {}

    void AfterFrame(eng::Engine& engine) {
        if (options_.autopilot) content::AttachAutopilot(engine, options_.script.empty());
        if (engine.ActiveSceneIndex() != content::kGameScene &&
            engine.ActiveSceneIndex() != content::kPlaygroundScene) {
            return;
        }
        if (!hub_) {  // a scene load or reload has rebuilt the hub: a new level
            auto* hub = engine.FindObjectOfType<GameManager>(true);
            if (!hub) return;
            if (current_) Finish(engine);
            hub_.Reset(hub);
            current_ = Level{};
            current_->gemsBefore = eng::Prefs::GetInt("Collectables", 0);
            current_->level = GameManager::Lvl ? GameManager::Lvl->level : 0;
            sceneFrames_ = 0;
            tapped_ = false;
        }
        ++sceneFrames_;
        Observe();
        if (taps_ && !tapped_ && !GameManager::Start && sceneFrames_ >= 30) {
            // As a player would: a tap in the middle of the play band.
            const glm::vec2 centre(engine.screen().Width() / 2.0f, engine.screen().Height() / 2.0f);
            engine.input().InjectTouch(0, eng::TouchPhase::Began, centre);
            engine.input().InjectTouch(0, eng::TouchPhase::Ended, centre);
            tapped_ = true;
        }
        if (GameManager::Start && !current_->started) {
            current_->started = true;
            if (GameManager::Lvl) current_->level = GameManager::Lvl->level;
            std::cout << "frame " << engine.time().FrameCount() << ": level " << current_->level
                      << " started\n";
        }
    }

    // The levels run to their reload, then the one in progress when the run stopped.
    void Report(std::ostream& out) const {
        out << "levels finished: " << finished_.size() << "\n";
        for (const std::string& line : finished_) out << "  " << line << "\n";
        if (current_) out << "  " << Line(*current_, false) << "\n";
    }
    bool started() const { return current_ && current_->started; }
    // The level in progress when the run stopped (0: no level was reached).
    int reached() const { return current_ ? current_->level : lastLevel_; }

private:
    struct Level {
        int level = 0;
        std::string course;
        std::string winner;  // empty until the race is decided
        int place = 0;
        int gemsBefore = 0;
        int gemsAfter = 0;
        bool started = false;
    };

    void Observe() {
        if (current_->course.empty() && GameManager::LvlPattern &&
            GameManager::LvlPattern->spawnedCourse) {
            current_->course = GameManager::LvlPattern->spawnedCourse->name();
        }
        // The outcome's standings, kept as they were last seen (the reload takes them away),
        // once the race is decided: a racer has crossed the line, or the level is over.
        const auto* wod = GameManager::Wod ? GameManager::Wod.get() : nullptr;
        const bool crossed = CrossedTheLine() != nullptr;
        if (!wod || !(crossed || GameManager::Over)) return;
        current_->place = wod->place;
        current_->winner = "none";
        if (crossed && !wod->players.empty() && wod->players.front()) {
            current_->winner = wod->players.front()->name();
            // The place in the standings: the outcome's own count stops at the podium, and a
            // player who finished last is fourth, not where the count stood.
            for (std::size_t i = 0; i < wod->players.size(); ++i) {
                if (wod->players[i] && wod->players[i].get() == GameManager::Player.get())
                    current_->place = static_cast<int>(i) + 1;
            }
        }
    }

    static const eng::GameObject* CrossedTheLine() {
        for (const auto* r : {&GameManager::Player, &GameManager::Ennemy, &GameManager::Ennemy1,
                              &GameManager::Ennemy2}) {
            const auto* racer = *r ? (*r)->GetComponent<PlayerMovement>() : nullptr;
            if (racer && racer->_endgame) return r->get();
        }
        return nullptr;
    }

    void Finish(eng::Engine& engine) {
        current_->gemsAfter = eng::Prefs::GetInt("Collectables", 0);
        const std::string line = Line(*current_, true);
        std::cout << "frame " << engine.time().FrameCount() << ": " << line << "\n";
        finished_.push_back(line);
        lastLevel_ = current_->level;
        current_.reset();
    }

    static std::string Line(const Level& l, bool finished) {
        std::ostringstream out;
        out << "level " << l.level << ": course " << (l.course.empty() ? "none" : l.course);
        if (!l.started) {
            out << ", not started";
        } else if (l.winner.empty()) {
            out << ", " << (finished ? "left before the race was decided" : "racing");
        } else {
            out << ", winner " << l.winner << ", player's place " << l.place;
        }
        if (finished) out << ", gems paid " << (l.gemsAfter - l.gemsBefore);
        return out.str();
    }

    const Options& options_;
    bool taps_;
    eng::Ref<GameManager> hub_;
    std::optional<Level> current_;
    std::vector<std::string> finished_;
    int lastLevel_ = 0;
    long sceneFrames_ = 0;
    bool tapped_ = false;
};

// The log as the console can show it: every line with --verbose, else only what a player
// needs to see (warnings and errors), with the count of the rest.
void ReportLog(bool verbose) {
    const auto log = eng::Log::Entries();
    const auto style = eng::ConsoleStyleFor(stdout);
    std::size_t warnings = 0, errors = 0;
    for (const auto& e : log) {
        warnings += e.level == eng::LogLevel::Warning ? 1 : 0;
        errors += e.level == eng::LogLevel::Error ? 1 : 0;
    }
    if (verbose) {
        std::cout << "log (" << log.size() << " lines):\n";
    } else {
        std::cout << "log: " << log.size() << " lines, " << warnings << " warnings, " << errors
                  << " errors" << (log.empty() ? "" : " (--verbose prints every line)") << "\n";
    }
    for (const auto& e : log) {
        if (!verbose && e.level == eng::LogLevel::Info) continue;
        std::cout << "  [" << eng::LogLevelName(e.level) << "] " << eng::RenderMarkup(e.text, style)
                  << "\n";
    }
}

void Report(eng::Engine& engine, const LevelWatch& levels, bool verbose) {
    std::cout << "ran " << engine.time().FrameCount() << " frames, " << engine.time().SceneTime()
              << " s of game time, in scene '" << engine.ActiveSceneName() << "'\n";
    std::cout << "level started: " << (levels.started() ? "yes" : "no") << "\n";
    if (levels.reached() > 0) std::cout << "level reached: " << levels.reached() << "\n";
    for (const CheckInternet* check : engine.FindObjectsOfType<CheckInternet>(true)) {
        if (check->splashScreen) continue;
        std::cout << "network: "
                  << (check->connected ? "online"
                                       : "offline (no answer from the configuration service's "
                                         "health address; play pauses until TRY AGAIN finds it)")
                  << "\n";
    }
    if (const auto* pattern = engine.FindObjectOfType<LevelPattern>();
        pattern && pattern->spawnedCourse) {
        std::cout << "course: " << pattern->spawnedCourse->name() << "\n";
    }
    std::string finished;
    for (const auto* r : {&GameManager::Player, &GameManager::Ennemy, &GameManager::Ennemy1,
                          &GameManager::Ennemy2}) {
        const auto* racer = *r ? (*r)->GetComponent<PlayerMovement>() : nullptr;
        if (racer && racer->_endgame) finished += (finished.empty() ? "" : ", ") + (*r)->name();
    }
    if (!finished.empty()) std::cout << "crossed the finish line: " << finished << "\n";
    levels.Report(std::cout);
    const eng::GameObject* panel = engine.FindIncludingInactive("DebugPanel");
    std::cout << "debug panel: "
              << (!panel                ? "none"
                  : panel->ActiveSelf() ? "shown"
                                        : "hidden")
              << "\n";
    if (const std::string texts = DebugPanel::Texts(engine); !texts.empty()) {
        std::cout << "diagnostics: " << texts << "\n";
    }
    ReportLog(verbose);
}

// A notched phone on the desktop: the safe area leaves out the notch's band at the top and the
// home bar's at the bottom (44 and 34 of a phone's 812 points, scaled to the screen), and the
// notch and the home bar are drawn over the picture where such a phone has them.
void SimulateNotch(eng::Engine& engine) {
    eng::Screen& screen = engine.screen();
    const float w = static_cast<float>(screen.Width()), h = static_cast<float>(screen.Height());
    const float top = h * 44.0f / 812.0f, bottom = h * 34.0f / 812.0f;
    screen.SetSafeArea({0.0f, bottom, w, h - top - bottom});
    auto& canvas = content::MakeCanvas(engine, "Notch", 100);
    engine.DontDestroyOnLoad(canvas);
    content::Rounded(canvas, "Cutout", content::Frac(0.22f, 1.0f - 30.0f / 812.0f, 0.78f, 1.05f),
                     {0.0f, 0.0f, 0.0f, 1.0f});
    content::Rounded(canvas, "HomeBar", content::Frac(0.32f, 8.0f / 812.0f, 0.68f, 13.0f / 812.0f),
                     {0.92f, 0.92f, 0.92f, 0.9f});
}

// The game asks the configuration service whether it is online, unless told what to find.
void ChooseNetwork(const Options& o, eng::Engine& engine) {
    auto& shared = ConnectivityProbe::Of(engine);
    if (o.network == "probe") {
        shared.probe = CheckInternet::ServiceProbe();
    } else {
        const bool online = o.network == "online";
        shared.probe = [online](const CheckInternet::Answer& answer) { answer(online); };
    }
}

int RunHeadless(const Options& o) {
    const long frames = o.frames > 0 ? o.frames : 300;
    eng::Engine engine;
    // Nothing is ever heard here: the sounds started are still recorded, their samples never
    // made.
    content::SetUpEngine(engine, content::SoundSamples::Skipped);
    if (o.seed) engine.random().Seed(*o.seed);
    ChooseNetwork(o, engine);
    if (o.notch) SimulateNotch(engine);
    engine.LoadSceneNow(content::kLoadingScene);
    // Unless fingers are scripted (or the autopilot plays), each level starts as a player
    // would start it.
    LevelWatch levels(o, o.script.empty() && !o.autopilot);
    DebugPanel debug(o.debug);
    // A headless run answers the consent panel as it starts levels: as a player would.
    content::ConsentAnswerer consent;
    const bool answersConsent = o.script.empty() || o.autopilot;
    for (long f = 0; f < frames; ++f) {
        ApplyScript(o.script, f, engine.input());
        if (answersConsent) consent.BeforeFrame(engine);
        // Headless runs are checks: an answer from the network arrives in the frame after its
        // request however fast the machine is (no frame starts while one is in flight).
        eng::HttpClient::WaitWhileInFlight();
        engine.Step(kFrame);
        levels.AfterFrame(engine);
        debug.Apply(engine);
    }
    engine.Quit();
    Report(engine, levels, o.verbose);
    return 0;
}

int RunWindowed(const Options& o, eng::gl::Window& window, Clock::time_point launched) {
    // A run of a set number of frames is a check or a screenshot: fixed steps, no waiting, and
    // the focus of the desktop does not pause it.
    const bool scripted = o.frames > 0;
    eng::Engine engine;
    content::SetUpEngine(engine);
    if (o.seed) engine.random().Seed(*o.seed);
    ChooseNetwork(o, engine);
    // The autopilot watches each ad to its end, as the headless runs do; a player closes them.
    if (o.autopilot) {
        Vendors::AdNetwork::Script(Vendors::AdNetwork::InterOutcome::Show,
                                   Vendors::AdNetwork::RewardedOutcome::Reward);
    }
    auto& renderer = engine.AddSystem<eng::gl::GlRenderer>(engine, window);
    if (!renderer.Ready()) {
        std::cerr << "torusrun: the renderer did not start: " << renderer.Error() << "\n";
        return 1;
    }
    std::cout << "renderer: " << window.Renderer() << "\n";
    if (o.poseSheet) content::RegisterPoseSheet(engine);
    if (o.notch) SimulateNotch(engine);
    engine.LoadSceneNow(o.poseSheet ? content::kPoseSheetScene : content::kLoadingScene);

    eng::gl::DesktopInput desktop;
    // The window waits for the player's tap; the autopilot taps by itself.
    LevelWatch levels(o, false);
    DebugPanel debug(o.debug);
    // The player answers the consent panel with the mouse; the autopilot, and a check or a
    // screenshot without scripted fingers, answer ACCEPT by themselves.
    content::ConsentAnswerer consent;
    const bool answersConsent = o.autopilot || (scripted && o.script.empty());
    bool paused = false;
    bool quit = false;
    long frame = 0;
    bool gameSceneDrawn = false;
    bool soundLookedFor = o.mute;
    Clock::time_point last = Clock::now();
    while (!quit) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F3 && !e.key.repeat) {
                debug.Toggle(engine);
                continue;
            }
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
        if (answersConsent) consent.BeforeFrame(engine);
        desktop.ApplyKeyboard(engine);
        window.SetSwapInterval(!scripted && engine.screen().VSyncCount() > 0 ? 1 : 0);
        const Clock::time_point now = Clock::now();
        const float dt = scripted ? kFrame : std::chrono::duration<float>(now - last).count();
        last = now;
        const int drawing = engine.ActiveSceneIndex();  // the scene this frame draws
        // A check or a screenshot shows the same frame on any machine: its frames wait for the
        // network's answers, as headless runs do.
        if (scripted) eng::HttpClient::WaitWhileInFlight();
        engine.Step(dt);
        levels.AfterFrame(engine);
        debug.Apply(engine);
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
            // Unbuffered, and before anything else is done: the start-up benchmark times to it.
            if (o.untilHome) {
                std::cerr << "home screen shown " << sinceLaunch() << " ms after launch\n";
                break;
            }
        }
        // Looking for a sound device takes a tenth of a second, which the first frames need
        // more: it opens once the home screen is up, or after a second of the loading scene
        // (so a player answering the consent panel hears its buttons).
        if (!soundLookedFor && (gameSceneDrawn || frame >= 30)) {
            soundLookedFor = true;
            eng::Audio::OpenDevice();
        }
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
    Report(engine, levels, o.verbose);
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
    // Crash runs read back what each frame wrote (tools/crash).
    if (const char* journal = std::getenv("TORUS_PREFS_JOURNAL"); journal && *journal)
        eng::Prefs::Store().JournalTo(journal);
    // What the vendor stand-ins are given is kept beside the save (torusrun-outbox shows it).
    Vendors::VendorOutbox::SetFolder(eng::DataFolder::File("outbox"));
    if (!options->course.empty() && !content::ChooseCourse(options->course)) {
        std::cerr << "torusrun: --course: no course named \"" << options->course
                  << "\" in the lists\n";
        return 2;
    }

    std::unique_ptr<eng::gl::Window> window;
    if (!options->headless) {
        std::string why;
        if (eng::gl::Window::DisplayAvailable(&why)) {
            // The sounds and the sprites are made while the window and its graphics open
            // (most of which is waiting on the display and the driver): the scenes register
            // them. Without a display the run is headless and never makes them.
            content::PrepareSounds();
            content::PrepareSprites();
            window = eng::gl::Window::Open({}, &why);
        }
        if (!window)
            std::cout << "torusrun: no display available (" << why << "); running headless\n";
    }
    std::cout << "Torus Run " << TORUS_VERSION << (window ? "" : " (headless)") << "\n"
              << "data folder: " << eng::DataFolder::Path().string() << "\n";
    if (window) {
        // Sound only with the window (RunWindowed opens the device): a headless run never
        // opens one.
        const int status = RunWindowed(*options, *window, launched);
        eng::Audio::CloseDevice();
        return status;
    }

    const int status = RunHeadless(*options);
    if (!options->screenshot.empty()) {
        std::cerr << "torusrun: no screenshot without a window: " << options->screenshot.string()
                  << " not written\n";
        return 1;
    }
    return status;
}
