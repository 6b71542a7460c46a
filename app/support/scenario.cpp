/*
 * Plays a scripted run of the game: it takes a JSON scenario, prepares the process, the engine and
 * a scene from it, carries out the steps and returns a JSON report of the state they led to.
 * Settings are checked as they are reached, and a bad one is reported by throwing ScenarioError.
 * Runner carries out the steps and is the one place where frames are run and counted. Preferences,
 * clock, outboxes and log belong to the process and not to the engine, so they are reset and
 * pointed at the run's data folder before the engine is made.
 */
#include "app/support/scenario.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>

#include "content/consent_ui.h"
#include "content/course_lists.h"
#include "content/scenes.h"
#include "engine/audio/audio.h"
#include "engine/base/log.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/haptics.h"
#include "engine/platform/http_client.h"
#include "engine/platform/prefs.h"
#include "engine/platform/wall_clock.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/ads/CheckInternet.h"
#include "game/bots/Autopilot.h"
#include "sdk/KFCallRecord.h"
#include "sdk/vendors/AdNetwork.h"
#include "sdk/vendors/VendorOutbox.h"

namespace app {
namespace {

// Never returns, so the code after a failed check may rely on what was checked, as Press does when
// it uses the object it found.
[[noreturn]] void Fail(const std::string& message) { throw ScenarioError(message); }

// What one scenario may ask for: hours of play, and far more steps than anyone writes by hand.
constexpr long long kMaxFrames = 1000000;
constexpr std::size_t kMaxSteps = 100000;
// World positions and scales, and screen pixels, a scenario may give.
constexpr double kMaxWorld = 100000.0;

// Control characters escaped: a line break in a name must not break the message's line.
std::string Visible(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7F) {
            // Holds a backslash, an x, two digits and the terminator: byte 0x07 becomes \x07.
            // Bytes from 0x80 up take the branch below unchanged, so UTF-8 text comes through
            // whole.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

// A name or a value as a message shows it: a long one is cut, so an error stays one short line.
std::string Shown(const std::string& text) {
    constexpr std::size_t kMost = 60;
    // The limit counts bytes of the raw text; escapes added by Visible can make the result longer.
    if (text.size() <= kMost) return Visible(text);
    std::size_t cut = kMost;
    // A byte of the form 10xxxxxx continues a character. If a two-byte character fills bytes 59
    // and 60, text[60] is such a byte, so the cut moves back to 59 and the character is left out
    // whole.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;  // whole UTF-8 characters
    return Visible(std::string_view(text).substr(0, cut)) + "... (" + std::to_string(text.size()) +
           " bytes)";
}

// A number within [lo, hi]; an integer of any size, or a fraction, compares as a double.
bool NumberWithin(const eng::Json& v, double lo, double hi) {
    // Callers use this before they narrow to int or float, where a value out of range would not
    // convert properly. The integer limits passed in are far below 2^53, so they are exact as
    // doubles.
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    return std::isfinite(d) && d >= lo && d <= hi;
}

glm::vec3 Vec3(const eng::Json& j, const std::string& what) {
    // The shape is checked apart from the range, so that a text in the array is not reported as a
    // number that is too large.
    if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() ||
        !j[2].is_number()) {
        Fail(what + " must be an array of three numbers");
    }
    for (const auto& e : j) {
        if (!NumberWithin(e, -kMaxWorld, kMaxWorld))
            Fail(what + " must hold numbers within -100000..100000");
    }
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

eng::Json Vec3Json(const glm::vec3& v) { return {v.x, v.y, v.z}; }

// By tag, else by name, else by path from a root; inactive objects included.
eng::GameObject* Lookup(eng::Engine& engine, const std::string& what) {
    // Two full passes, so a tag on a late object still wins over the same name on an early one.
    // Among several with the same tag or name the first in the engine's order is taken. Null when
    // the path finds nothing either.
    const auto all = engine.AllObjects();
    for (auto* o : all) {
        if (o->tag() == what) return o;
    }
    for (auto* o : all) {
        if (o->name() == what) return o;
    }
    return engine.FindIncludingInactive(what);
}

eng::Json DescribeObject(eng::Engine& engine, eng::GameObject& o) {
    eng::Json components = eng::Json::object();
    for (const auto& c : o.Components()) {
        if (c->IsDestroyed()) continue;
        const std::string name(c->TypeName());
        // Keyed by type name: of several components of one type the first that is not destroyed is
        // described.
        if (!components.contains(name)) components[name] = c->Describe();
    }
    return {{"name", o.name()},
            {"active", o.ActiveSelf()},
            {"tag", o.tag()},
            {"layer", engine.layers().Name(o.layer())},
            {"position", Vec3Json(o.transform().Position())},
            {"scale", Vec3Json(o.transform().LocalScale())},
            {"components", components}};
}

void PreloadPrefs(const eng::Json& prefs) {
    if (!prefs.is_object()) Fail("\"prefs\" must be an object");
    constexpr double kMaxFloat = std::numeric_limits<float>::max();
    for (const auto& [key, value] : prefs.items()) {
        // The way the value is written picks the stored type: 3 becomes an int, 3.5 a float, and
        // {"float": 3} a float although its number is whole. true and false become the ints 1 and
        // 0.
        if (value.is_number_integer()) {
            if (!NumberWithin(value, INT32_MIN, INT32_MAX))
                Fail("prefs." + Shown(key) + " is outside the 32-bit range");
            // Read as a wide integer and narrowed only after the range check above.
            eng::Prefs::SetInt(key, static_cast<int>(value.get<long long>()));
        } else if (value.is_number_float()) {
            if (!NumberWithin(value, -kMaxFloat, kMaxFloat))
                Fail("prefs." + Shown(key) + " is outside the range of a float");
            eng::Prefs::SetFloat(key, value.get<float>());
        } else if (value.is_object() && value.size() == 1 && value.contains("float") &&
                   value["float"].is_number()) {
            if (!NumberWithin(value["float"], -kMaxFloat, kMaxFloat)) {
                Fail("prefs." + Shown(key) + " is outside the range of a float");
            }
            eng::Prefs::SetFloat(key, value["float"].get<float>());
        } else if (value.is_string()) {
            eng::Prefs::SetString(key, value.get<std::string>());
        } else if (value.is_boolean()) {
            eng::Prefs::SetInt(key, value.get<bool>() ? 1 : 0);
        } else {
            Fail("prefs." + Shown(key) + " must be an integer, a number, {\"float\": x} or a text");
        }
    }
    eng::Prefs::Save();
}

// The desktop ad network's outcomes: every ad shows and rewards unless the scenario says not.
void ScriptAds(const eng::Json& scenario) {
    using Vendors::AdNetwork;
    std::optional<AdNetwork::InterOutcome> inter = AdNetwork::InterOutcome::Show;
    std::optional<AdNetwork::RewardedOutcome> rewarded = AdNetwork::RewardedOutcome::Reward;
    if (scenario.contains("ads")) {
        const auto& ads = scenario["ads"];
        if (!ads.is_object())
            Fail("\"ads\" must be an object with \"interstitial\" and \"rewarded\"");
        for (const auto& [key, value] : ads.items()) {
            // Anything but a text becomes "", which is none of the allowed words, so it fails
            // below with the message for its key.
            const std::string v = value.is_string() ? value.get<std::string>() : "";
            if (key == "interstitial") {
                if (v != "show" && v != "nofill")
                    Fail("\"ads\": \"interstitial\" must be \"show\" or \"nofill\"");
                inter =
                    v == "show" ? AdNetwork::InterOutcome::Show : AdNetwork::InterOutcome::NoFill;
            } else if (key == "rewarded") {
                if (v != "reward" && v != "close" && v != "nofill")
                    Fail("\"ads\": \"rewarded\" must be \"reward\", \"close\" or \"nofill\"");
                rewarded = v == "reward"  ? AdNetwork::RewardedOutcome::Reward
                           : v == "close" ? AdNetwork::RewardedOutcome::Close
                                          : AdNetwork::RewardedOutcome::NoFill;
            } else {
                Fail("\"ads\": unknown key \"" + Shown(key) + "\" (interstitial, rewarded)");
            }
        }
    }
    // Called with or without an "ads" object, so each run states both outcomes itself.
    AdNetwork::Script(inter, rewarded);
}

// What the connectivity check hears: "online" (the default) and "offline" answer at once,
// "probe" really asks the service's health address.
void ChooseNetwork(const eng::Json& scenario, eng::Engine& engine) {
    std::string mode = "online";
    if (scenario.contains("network")) {
        const auto& n = scenario["network"];
        // A value that is not a text becomes "" and ends in the last branch, with the same message
        // as an unknown word.
        mode = n.is_string() ? n.get<std::string>() : "";
    }
    auto& shared = ConnectivityProbe::Of(engine);
    if (mode == "online" || mode == "offline") {
        const bool online = mode == "online";
        // The flag is captured by value, since the probe is called after this function has
        // returned.
        shared.probe = [online](const CheckInternet::Answer& answer) { answer(online); };
    } else if (mode == "probe") {
        shared.probe = CheckInternet::ServiceProbe();
    } else {
        Fail("\"network\" must be \"online\", \"offline\" or \"probe\"");
    }
}

eng::Json PrefsReport() {
    eng::Json out = eng::Json::object();
    for (const auto& e : eng::Prefs::Store().All()) {
        // The value is a variant; visiting it writes the type it was stored with, so an int stays
        // a number and a text stays a text in the report.
        std::visit([&](const auto& v) { out[e.key] = v; }, e.value);
    }
    return out;
}

// Carries out the steps of one scenario and holds what passes between them: the count of frames,
// since the cap applies to the whole run, and the last touch position, which a later touch may
// leave out. Steps that take game time go through Frames; "joystick" and "set" take no frame of
// their own, so what they change is first played in the frames of a later step.
class Runner {
public:
    Runner(eng::Engine& engine, float frameSeconds, bool autopilot, bool answersConsent)
        : engine_(engine), dt_(frameSeconds), autopilot_(autopilot) {
        if (answersConsent) consent_.emplace();
    }

    // After a scene load: the player of every game scene gets the autopilot.
    void SceneLoaded() {
        // Frames calls this after each frame, whether or not a scene was loaded, so
        // AttachAutopilot must cope with a player that already has one.
        if (autopilot_) content::AttachAutopilot(engine_);
    }

    // The first known key in the order below decides what the step is: one with both "frames" and
    // "press" only runs frames. Messages count steps from 1, so steps[0] is "step 1".
    void RunStep(const eng::Json& step, std::size_t index) {
        const std::string where = "step " + std::to_string(index + 1);
        if (!step.is_object() || step.empty()) Fail(where + " must be an object");
        if (step.contains("frames")) {
            const auto& n = step["frames"];
            // Goes by how the number is written: 2 is taken, 2.0 is refused.
            if (!n.is_number_integer() || !NumberWithin(n, 0, static_cast<double>(kMaxFrames))) {
                Fail(where + ": \"frames\" must be a whole number from 0 to " +
                     std::to_string(kMaxFrames));
            }
            Frames(n.get<long long>(), where);
        } else if (step.contains("seconds")) {
            const auto& s = step["seconds"];
            // Bounded before the frame count is worked out: a huge number would not fit an integer.
            const double most = static_cast<double>(kMaxFrames) * dt_;
            if (!NumberWithin(s, 0, most)) {
                Fail(where + ": \"seconds\" must be a number from 0 to " +
                     std::to_string(static_cast<long long>(most)) + " (" +
                     std::to_string(kMaxFrames) + " frames)");
            }
            // Part of a frame counts as a whole one: at 30 fps, 0.05 seconds is about 1.5 frames
            // and runs 2. The tiny amount taken off first keeps a quotient that rounding left less
            // than 1e-9 above a whole number from costing one more frame.
            Frames(static_cast<long long>(std::ceil(s.get<double>() / dt_ - 1e-9)), where);
        } else if (step.contains("touch")) {
            Touch(step, where);
        } else if (step.contains("joystick")) {
            const auto& j = step["joystick"];
            if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) {
                Fail(where + ": \"joystick\" must be [x, y]");
            }
            if (!NumberWithin(j[0], -1, 1) || !NumberWithin(j[1], -1, 1)) {
                Fail(where + ": \"joystick\" axes must be within -1..1");
            }
            engine_.input().SetJoystick({j[0].get<float>(), j[1].get<float>()});
        } else if (step.contains("press")) {
            Press(step["press"], where);
        } else if (step.contains("set")) {
            Set(step["set"], where);
        } else {
            Fail(where + ": unknown step " + Shown(eng::DumpJson(step)));
        }
    }

    long long frames() const { return frames_; }

private:
    void Frames(long long n, const std::string& where) {
        // Compares with what is left, so no sum can overflow. After 999990 frames 10 are left, and
        // a step of 11 fails before its first frame.
        if (n > kMaxFrames - frames_) {
            Fail(where + ": the scenario would run more than " + std::to_string(kMaxFrames) +
                 " frames");
        }
        for (long long i = 0; i < n; ++i) {
            // An answer from the network arrives in the frame after its request on any
            // machine: no frame starts while an exchange is in flight (up to its time-out).
            eng::HttpClient::WaitWhileInFlight();
            // Set only when the scenario leaves the consent panel to the runner; it gets its turn
            // before the frame is stepped.
            if (consent_) consent_->BeforeFrame(engine_);
            engine_.Step(dt_);
            ++frames_;
            SceneLoaded();  // a scene load or reload happens at the end of a frame
        }
    }

    void Touch(const eng::Json& step, const std::string& where) {
        static const std::map<std::string, eng::TouchPhase> phases = {
            {"began", eng::TouchPhase::Began},
            {"moved", eng::TouchPhase::Moved},
            {"stationary", eng::TouchPhase::Stationary},
            {"ended", eng::TouchPhase::Ended},
            {"canceled", eng::TouchPhase::Canceled}};
        const auto& p = step["touch"];
        if (!p.is_string() || !phases.count(p.get<std::string>())) {
            Fail(where + ": \"touch\" must be began, moved, stationary, ended or canceled");
        }
        const bool hasX = step.contains("x"), hasY = step.contains("y");
        // Both coordinates or neither: one alone is refused, and not completed from the last
        // touch.
        if (hasX != hasY || (hasX && (!step["x"].is_number() || !step["y"].is_number()))) {
            Fail(where + ": a touch needs both \"x\" and \"y\" as numbers");
        }
        if (hasX && (!NumberWithin(step["x"], -kMaxWorld, kMaxWorld) ||
                     !NumberWithin(step["y"], -kMaxWorld, kMaxWorld))) {
            Fail(where + ": a touch's \"x\" and \"y\" must be within -100000..100000 pixels");
        }
        // Without coordinates the touch stays where the last touch or press was: began at 100, 200
        // and then ended without a place lifts at 100, 200. Only a touch that begins must name its
        // place.
        if (hasX)
            last_touch_ = {step["x"].get<float>(), step["y"].get<float>()};
        else if (p == "began")
            Fail(where + ": a touch that begins needs \"x\" and \"y\"");
        // Injected before the frame is run, so that this frame sees it. Each touch step therefore
        // costs one frame.
        engine_.input().InjectTouch(0, phases.at(p.get<std::string>()), last_touch_);
        Frames(1, where);
    }

    void Press(const eng::Json& name, const std::string& where) {
        if (!name.is_string()) Fail(where + ": \"press\" must name a button");
        eng::GameObject* o = engine_.FindIncludingInactive(name.get<std::string>());
        if (!o) {
            // Unlike Lookup, a button is sought first through the engine and then by plain name,
            // and tags are not considered. The first object with the name is taken.
            for (auto* each : engine_.AllObjects()) {
                if (each->name() == name.get<std::string>()) {
                    o = each;
                    break;
                }
            }
        }
        // Made once for the messages below; the searches use the full name.
        const std::string shown = Shown(name.get<std::string>());
        if (!o) Fail(where + ": no object named \"" + shown + "\"");
        if (!o->GetComponent<eng::ui::Button>())
            Fail(where + ": \"" + shown + "\" is not a button");
        auto* rect = o->GetComponent<eng::ui::RectTransform>();
        if (!rect) Fail(where + ": \"" + shown + "\" has no rectangle to tap");
        // Exactly a tap: down and up at the button's centre, a frame each.
        last_touch_ = rect->ScreenCenter();
        engine_.input().InjectTouch(0, eng::TouchPhase::Began, last_touch_);
        Frames(1, where);
        engine_.input().InjectTouch(0, eng::TouchPhase::Ended, last_touch_);
        Frames(1, where);
    }

    void Set(const eng::Json& set, const std::string& where) {
        if (!set.is_object() || !set.contains("object") || !set["object"].is_string()) {
            Fail(where + ": \"set\" needs an \"object\" name");
        }
        const std::string name = set["object"].get<std::string>();
        eng::GameObject* o = Lookup(engine_, name);
        if (!o) Fail(where + ": no object \"" + Shown(name) + "\"");
        // Each key may be left out and takes effect as soon as it is read. Position and local
        // scale are the same two values that DescribeObject reports.
        if (set.contains("position"))
            o->transform().SetPosition(Vec3(set["position"], where + ": \"position\""));
        if (set.contains("scale"))
            o->transform().SetLocalScale(Vec3(set["scale"], where + ": \"scale\""));
        if (set.contains("active")) {
            if (!set["active"].is_boolean()) Fail(where + ": \"active\" must be true or false");
            o->SetActive(set["active"].get<bool>());
        }
    }

    // Not owned: the engine must outlive the runner.
    eng::Engine& engine_;
    float dt_;
    bool autopilot_;
    std::optional<content::ConsentAnswerer> consent_;
    long long frames_ = 0;
    glm::vec2 last_touch_{0.0f};
};

// Takes three forms of entry: "all:" and a tag lists each object with that tag, "children:" and a
// name lists the children of that object, and plain text describes one object. Each result is
// filed under the entry's full text, prefix included, so a reader finds it by what was asked for.
eng::Json ObjectsReport(eng::Engine& engine, const eng::Json& names) {
    eng::Json out = eng::Json::object();
    if (!names.is_array()) Fail("\"report\" must be a list of names");
    for (const auto& n : names) {
        if (!n.is_string()) Fail("\"report\" entries must be texts");
        const std::string what = n.get<std::string>();
        // rfind from position 0 is a test for a prefix. A tag that no object has gives an empty
        // list, while the two other forms fail when their object is missing.
        if (what.rfind("all:", 0) == 0) {
            eng::Json list = eng::Json::array();
            for (auto* o : engine.AllObjects()) {
                if (o->tag() == what.substr(4)) list.push_back(DescribeObject(engine, *o));
            }
            out[what] = list;
        } else if (what.rfind("children:", 0) == 0) {
            eng::GameObject* parent = Lookup(engine, what.substr(9));
            if (!parent) Fail("report: no object \"" + Shown(what.substr(9)) + "\"");
            eng::Json list = eng::Json::array();
            for (eng::Transform* c : parent->transform().Children()) {
                list.push_back(DescribeObject(engine, c->gameObject()));
            }
            out[what] = list;
        } else {
            eng::GameObject* o = Lookup(engine, what);
            if (!o) Fail("report: no object \"" + Shown(what) + "\"");
            out[what] = DescribeObject(engine, *o);
        }
    }
    return out;
}

// What the vendor stand-ins were given: the rows this run recorded per vendor, and every row of
// each outbox of the data folder (earlier runs on the same folder included).
eng::Json OutboxesReport(const std::filesystem::path& folder) {
    eng::Json vendors = eng::Json::object();
    for (const std::string& vendor : Vendors::VendorOutbox::List(folder)) {
        try {
            vendors[vendor] = Vendors::VendorOutbox::Read(folder, vendor);
        } catch (const std::runtime_error& e) {
            // An outbox that cannot be read gets its error in place of its rows, so that the rest
            // of the report is still delivered.
            vendors[vendor] = {{"error", e.what()}};
        }
    }
    return {{"recorded", Vendors::VendorOutbox::Summary()}, {"rows", vendors}};
}

}  // namespace

eng::Json ReadScenarioFile(const std::filesystem::path& path) {
    const auto text = eng::ReadTextFile(path);
    if (!text) Fail("cannot read scenario " + path.string());
    std::string error;
    auto parsed = eng::ParseJson(*text, &error);
    if (!parsed) {
        // In the runner's words: the parser's own message quotes the text around the fault.
        if (error.rfind("nesting deeper", 0) == 0) Fail("scenario " + path.string() + ": " + error);
        // A number such as 1e999 is well-formed JSON but fits no double, so it gets a message of
        // its own and is not called invalid.
        if (error.find("out_of_range") != std::string::npos) {
            Fail("scenario " + path.string() + " holds a number too large to read");
        }
        Fail("scenario " + path.string() + " is not valid JSON " + eng::JsonErrorPosition(error));
    }
    if (!parsed->is_object()) Fail("scenario " + path.string() + " must be a JSON object");
    return *parsed;
}

eng::Json RunScenario(const eng::Json& scenario, const ScenarioOptions& options) {
    // Repeats the check of ReadScenarioFile for a scenario that was put together in code.
    if (!scenario.is_object()) Fail("a scenario must be a JSON object");
    int scene = content::kLoadingScene;
    if (scenario.contains("scene")) {
        const auto& s = scenario["scene"];
        // Only the range can be checked here; whether the scene exists is asked once the engine
        // has been set up.
        if (!s.is_number_integer() || !NumberWithin(s, 0, 1000))
            Fail("\"scene\" must be a build index from 0 to 1000");
        scene = s.get<int>();
    }
    // An "fps" that is not a number becomes -1 and so fails the range check below; a missing one
    // means 30.
    const double fps = scenario.contains("fps") && scenario["fps"].is_number()
                           ? scenario["fps"].get<double>()
                       : scenario.contains("fps") ? -1.0
                                                  : 30.0;
    // Written as a negation so that NaN, for which each comparison is false, fails too.
    if (!(fps > 0 && fps <= 1000)) Fail("\"fps\" must be a number between 0 and 1000");

    // The reset comes first, since it would otherwise undo what follows. The folder and the stores
    // come next: PreloadPrefs writes into the store installed here, and the outboxes must point at
    // this run's folder before a vendor records anything.
    eng::ResetProcessState();
    eng::DataFolder::SetPath(options.dataDir);
    eng::Prefs::Install(eng::KeyValueStore::OpenFile(options.dataDir / "prefs.db"));
    Vendors::VendorOutbox::SetFolder(options.dataDir / "outbox");
    if (scenario.contains("now")) {
        // The wall clock the game reads stands at this instant for the whole run.
        const auto& now = scenario["now"];
        const auto instant =
            now.is_string() ? eng::WallClock::ParseIso8601(now.get<std::string>()) : std::nullopt;
        if (!instant) {
            Fail(
                "\"now\" must be a date and time in ISO 8601 with its offset, such as "
                "\"2026-12-23T10:00:00Z\"");
        }
        eng::WallClock::SetFixed(*instant);
    }
    if (scenario.contains("autopilot") && !scenario["autopilot"].is_boolean()) {
        Fail("\"autopilot\" must be true or false");
    }
    // The type was checked just above because value() throws the JSON library's own error for a
    // wrong type, and not a ScenarioError.
    const bool autopilot = scenario.value("autopilot", false);
    if (scenario.contains("prefs")) PreloadPrefs(scenario["prefs"]);
    if (scenario.contains("course")) {
        // Plays the named course of the lists instead of the saved pattern index.
        if (!scenario["course"].is_string()) Fail("\"course\" must name a course");
        const std::string name = scenario["course"].get<std::string>();
        if (!content::ChooseCourse(name))
            Fail("\"course\": no course named \"" + Shown(name) + "\" in the lists");
    }
    // Switched on before the engine exists, so that calls made while it is set up and while the
    // first scene loads are recorded as well.
    KiteflySdk::KFCallRecord::Enable(true);
    ScriptAds(scenario);

    // Made only after preferences, clock and ad outcomes are in place, so whatever reads them
    // during set-up finds the scenario's values.
    eng::Engine engine;
    content::SetUpEngine(engine);
    ChooseNetwork(scenario, engine);
    if (!engine.HasScene(scene))
        Fail("\"scene\": no scene with build index " + std::to_string(scene));
    if (scenario.contains("seed")) {
        if (!scenario["seed"].is_number_integer() ||
            !NumberWithin(scenario["seed"], 0, UINT32_MAX)) {
            Fail("\"seed\" must be an integer from 0 to 4294967295");
        }
        engine.random().Seed(scenario["seed"].get<std::uint32_t>());
    }
    if (scenario.contains("screen")) {
        const auto& s = scenario["screen"];
        if (!s.is_array() || s.size() != 2 || !s[0].is_number_integer() ||
            !s[1].is_number_integer() || !NumberWithin(s[0], 1, 16384) ||
            !NumberWithin(s[1], 1, 16384)) {
            Fail("\"screen\" must be [width, height] in pixels, each from 1 to 16384");
        }
        engine.screen().SetResolution(s[0].get<int>(), s[1].get<int>());
    }
    // Comes after the seed, the screen size and the network, so the scene's own start-up code
    // already runs under them.
    engine.LoadSceneNow(scene);

    // The consent panel is answered ACCEPT as soon as it shows, unless the scenario answers it
    // itself ("consent": "wait", then press its buttons).
    bool answersConsent = true;
    if (scenario.contains("consent")) {
        const auto& c = scenario["consent"];
        const std::string v = c.is_string() ? c.get<std::string>() : "";
        if (v != "accept" && v != "wait") Fail("\"consent\" must be \"accept\" or \"wait\"");
        answersConsent = v == "accept";
    }
    Runner runner(engine, static_cast<float>(1.0 / fps), autopilot, answersConsent);
    // The first scene was loaded before the runner existed, so its player is given the autopilot
    // here and not by Frames.
    runner.SceneLoaded();
    if (scenario.contains("steps")) {
        const auto& steps = scenario["steps"];
        if (!steps.is_array()) Fail("\"steps\" must be a list");
        if (steps.size() > kMaxSteps)
            Fail("\"steps\" must hold at most " + std::to_string(kMaxSteps) + " steps");
        // In order, with the first bad step ending the run. Without steps the report shows the
        // scene as it was just after loading, with 0 frames.
        for (std::size_t i = 0; i < steps.size(); ++i) runner.RunStep(steps[i], i);
    }

    // Gathered while the engine still lives; Quit comes last, so the report holds nothing that
    // quitting itself logs or changes.
    eng::Json report;
    report["frames"] = runner.frames();
    report["time"] = engine.time().SceneTime();
    report["now"] = eng::WallClock::FormatIso8601(eng::WallClock::Now());
    report["prefs"] = PrefsReport();
    eng::Json log = eng::Json::array();
    for (const auto& e : eng::Log::Entries()) {
        log.push_back({{"level", std::string(eng::LogLevelName(e.level))}, {"text", e.text}});
    }
    report["log"] = log;
    report["sdk"] = KiteflySdk::KFCallRecord::Entries();
    report["outboxes"] = OutboxesReport(options.dataDir / "outbox");
    report["statics"] = eng::ProcessState::DescribeAll();
    report["haptics"] = {{"enabled", eng::Haptics::Enabled()},
                         {"light", eng::Haptics::LightCount()},
                         {"medium", eng::Haptics::MediumCount()}};
    eng::Json started = eng::Json::object();  // by name, in the order first heard
    for (const std::string& name : eng::Audio::Started()) {
        // Counts how often each sound started: "jump", "coin", "jump" gives jump 2 and coin 1.
        started[name] = started.value(name, 0) + 1;
    }
    report["sounds"] = {{"enabled", eng::Audio::Enabled()}, {"started", started}};
    // Names are looked up only now, so an object made during the steps can be reported, and one
    // that is gone by the end fails the run. Without "report" the result is an empty object.
    report["objects"] = ObjectsReport(engine, scenario.value("report", eng::Json::array()));
    engine.Quit();
    return report;
}

}  // namespace app
