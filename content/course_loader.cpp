/*
 * Turns a course's JSON file into a checked description and then into game objects. ReadCourseFile
 * reads the text and ParseCourse fills a CourseDesc, first field by field through a Reader and
 * then with checks between the pieces; the first broken rule throws a CourseError naming the file
 * and the field. CoursePrefab keeps a description inside a prefab whose builder calls BuildCourse.
 * That step places the platforms, then the loose pieces, and last the death volumes, which are
 * measured on slides and toboggans already built. LoadCourse wraps the whole path and turns a
 * failure into a logged line and an empty result.
 */
#include "content/course_loader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <sstream>

#include "content/finish_prefab.h"
#include "content/object_build.h"
#include "content/prefabs.h"
#include "engine/anim/spline.h"
#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/json.h"
#include "game/GameTags.h"
#include "game/track/BoostScript.h"
#include "game/track/CyParts.h"
#include "game/track/EndBar.h"
#include "game/track/FinalScript.h"
#include "game/track/PlatScript.h"
#include "game/track/SlidingManager.h"
#include "game/track/SlidingScript.h"
#include "game/track/Toboggan.h"

namespace content {

namespace {

using Json = nlohmann::ordered_json;

// Slack for comparing heights and positions that must meet. Course files hold decimals and the
// sums are floats, so an exact comparison would refuse pieces that do line up: a top at 7.98 still
// counts as 8, one at 7.9 does not.
constexpr float kEps = 0.05f;
// The limits hold for lengths written in the course and for those derived from the gap alike;
// CheckStretches tests whichever one applies.
constexpr float kMinSlideLength = 2.5f;
constexpr float kMaxSlideLength = 20.0f;  // the fresh paint a racer at full size can pay for
// A default path ends this far short of the next floor: a racer at full size reaches 2.8 below
// the rail, and a path running on over the floor would set it down before the rail's end.
constexpr float kRailClearance = 1.5f;

// The length a slide gets when the course gives none: the gap less the ramp's part and the
// clearance. For a gap of 10 that is 8.5 minus kSlideRampZ. A narrow gap can bring it below
// kMinSlideLength, even below 0, and a wide one above the maximum; CheckStretches refuses both, so
// such a gap needs a written length or another distance between the floors.
float DefaultSlideLength(float gap) { return gap - kSlideRampZ - kRailClearance; }

// Far beyond any course, yet small enough that sums and products of positions stay finite and
// exact enough for the lookups along a slide's rail.
constexpr double kMaxCoordinate = 10000.0;

// Sides of a platform, a floor, a volume or a door; the lengths of toboggans.
constexpr float kMaxSize = 400.0f;
// How many of each piece one course may hold: many times what any course needs, few enough
// that a course builds and races in seconds.
constexpr std::size_t kMaxPlatforms = 64;
constexpr std::size_t kMaxSlides = 8;  // listed slides of one exit
constexpr int kMaxRings = 100;         // rings of one platform's group
constexpr std::size_t kMaxGates = 64;
constexpr std::size_t kMaxDoors = 32;
constexpr std::size_t kMaxGems = 64;
constexpr std::size_t kMaxKeys = 16;
constexpr int kMaxBlocks = 40;
// How far a pad's centre stays in from its platform's edges: its footprint and a little more.
constexpr float kPadInset = kPadSize / 2.0f + 0.3f;
// The small triggers: how many of each, and their lengths, widths and times.
constexpr std::size_t kMaxTrampolines = 16;
constexpr std::size_t kMaxSprings = 32;
constexpr std::size_t kMaxFallingRows = 16;
constexpr std::size_t kMaxArches = 16;  // checkpoints, confetti and star rows, each
constexpr std::size_t kMaxPickups = 32;
constexpr std::size_t kMaxBars = 32;
constexpr float kMaxRowLength = 60.0f;  // a falling row or a bar
constexpr float kMinArchWidth = 2.0f, kMaxArchWidth = 30.0f;
constexpr float kMaxSweepSeconds = 60.0f;
// How far in from its floor's edges a small trigger's centre stays.
constexpr float kTrampolineInset = kTrampolineSize / 2.0f + 0.2f;
// The same margin for pieces that just stand on a floor: springs, checkpoints, confetti, star rows
// and the free hat.
constexpr float kStandInset = 1.0f;

// The range is typed into the text, so it has to follow kMaxCoordinate when that changes.
std::string Within(const char* what) {
    return std::string("expected ") + what + " within -10000..10000";
}

// Reads fields with the file and the element's path in every message.
class Reader {
public:
    // The file name serves only the messages; the reader never opens the file. It holds no
    // position in the JSON either, so each call is given the element and its path.
    explicit Reader(std::string file) : file_(std::move(file)) {}

    // Never returns, and callers count on that: they use a field straight after its check, and
    // Choice ends in this call without a return value.
    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        throw CourseError(file_ + ": " + where + ": " + what);
    }

    // `obj` must be an object holding only `allowed` fields (unknown ones are typos).
    void Fields(const Json& obj, const std::string& where,
                std::initializer_list<const char*> allowed) const {
        // Callers run this before they read an element's fields, so the readers below can take it
        // that they were given an object. An empty path means the course itself, which gets a name
        // of its own in the message.
        if (!obj.is_object()) Fail(where.empty() ? "course" : where, "expected an object");
        for (const auto& item : obj.items()) {
            const std::string& key = item.key();  // a lambda may not capture a binding in clang 14
            // The key is a std::string, so this compares text and not addresses. The list must
            // name each field the reader knows: one added to the reading code but not here is
            // refused as unknown.
            const bool known = std::any_of(allowed.begin(), allowed.end(),
                                           [&](const char* a) { return key == a; });
            // A file's own key is cut short: one line names it, however long it is.
            if (!known) Fail(Join(where, ShownKey(key)), "unknown field");
        }
    }

    // At most 60 bytes of the key, its control characters escaped (a line break included).
    static std::string ShownKey(const std::string& key) {
        std::string out;
        for (const char c : key.substr(0, 60)) {
            // Without the cast, bytes above 0x7F could be negative where char is signed, would
            // count as below 0x20 and would be escaped as well, which would spoil names in UTF-8.
            // A line break comes out as the four characters \x0A, which with the closing zero fit
            // in the buffer of 8.
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x20 || u == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", u);
                out += escaped;
            } else {
                out += c;
            }
        }
        // The dots show that something was cut: a key of 60 bytes is shown whole, one of 61 as its
        // first 60 bytes and the dots.
        return key.size() > 60 ? out + "..." : out;
    }

    // Builds the dotted path of the messages: "platforms[2].exit" and "landing" give
    // "platforms[2].exit.landing". At the top level the path is empty, and the key then stands
    // alone without a leading dot.
    static std::string Join(const std::string& where, const std::string& key) {
        return where.empty() ? key : where + "." + key;
    }

    // The fallback stands in for an absent field only. A field that is present but null, or a
    // number in quotes, is an error, so a slip in the file does not turn into a default unnoticed.
    // The fallback itself is not checked here; callers with tighter limits test the result.
    float Number(const Json& obj, const std::string& where, const char* key, float fallback,
                 bool required = false) const {
        if (!obj.contains(key)) {
            if (required) Fail(Join(where, key), "missing");
            return fallback;
        }
        const Json& v = obj.at(key);
        if (!v.is_number()) Fail(Join(where, key), "expected a number");
        // The range is tested on the stored value before it becomes a float, as a double such as
        // 1e300 does not fit in one.
        if (!InRange(v)) Fail(Join(where, key), Within("a number"));
        return v.get<float>();
    }

    // Takes numbers written as integers: 3 passes, 3.0 is refused because the parser stores it as
    // a floating-point value. The range check comes before the conversion, so the value is known
    // to fit in an int.
    int Integer(const Json& obj, const std::string& where, const char* key, int fallback) const {
        if (!obj.contains(key)) return fallback;
        const Json& v = obj.at(key);
        if (!v.is_number_integer()) Fail(Join(where, key), "expected a whole number");
        if (!InRange(v)) Fail(Join(where, key), Within("a whole number"));
        return v.get<int>();
    }

    // An absent flag is false. The numbers 0 and 1 are refused, as only JSON's own true and false
    // count.
    bool Flag(const Json& obj, const std::string& where, const char* key) const {
        if (!obj.contains(key)) return false;
        const Json& v = obj.at(key);
        if (!v.is_boolean()) Fail(Join(where, key), "expected true or false");
        return v.get<bool>();
    }

    glm::vec3 Vec3(const Json& v, const std::string& where) const {
        // The types are tested before the range, because InRange converts each entry to a number
        // and the JSON library would throw its own error on a text, without the file or the path.
        if (!v.is_array() || v.size() != 3 ||
            !std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_number(); })) {
            Fail(where, "expected three numbers");
        }
        if (!std::all_of(v.begin(), v.end(), InRange)) Fail(where, Within("numbers"));
        return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    }

    glm::vec2 Vec2(const Json& v, const std::string& where) const {
        if (!v.is_array() || v.size() != 2 ||
            !std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_number(); })) {
            Fail(where, "expected two numbers");
        }
        if (!std::all_of(v.begin(), v.end(), InRange)) Fail(where, Within("numbers"));
        return {v[0].get<float>(), v[1].get<float>()};
    }

    std::optional<glm::vec3> OptVec3(const Json& obj, const std::string& where,
                                     const char* key) const {
        // Absent and given stay apart in the result, so a caller can tell "use your own default"
        // from a point that happens to be 0, 0, 0.
        if (!obj.contains(key)) return std::nullopt;
        return Vec3(obj.at(key), Join(where, key));
    }

    glm::vec3 Size(const Json& obj, const std::string& where, const char* key, glm::vec3 fallback,
                   float most = kMaxSize) const {
        // The fallback passes through the same checks as a written size. Zero is refused along
        // with negative sizes. A caller may raise the upper limit, as the reading of "dead" does
        // for a volume that has to reach under a whole course.
        const glm::vec3 s = OptVec3(obj, where, key).value_or(fallback);
        if (s.x <= 0.0f || s.y <= 0.0f || s.z <= 0.0f)
            Fail(Join(where, key), "expected sizes above 0");
        if (s.x > most || s.y > most || s.z > most) {
            Fail(Join(where, key), "expected sizes of at most " + Text(most));
        }
        return s;
    }

    // A list of at most `most` entries, each one some `things` ("gates").
    const Json& Array(const Json& obj, const std::string& where, const char* key, bool required,
                      std::size_t most, const char* things) const {
        // Static because the function returns a reference: a local empty list would be gone by the
        // time the caller loops over it. In the other case the reference points into the course's
        // own JSON, so it holds as long as that does.
        static const Json kEmpty = Json::array();
        if (!obj.contains(key)) {
            if (required) Fail(Join(where, key), "missing");
            return kEmpty;
        }
        const Json& v = obj.at(key);
        if (!v.is_array()) Fail(Join(where, key), "expected a list");
        // The length is tested before any entry is read, so an overlong list is refused at once
        // instead of being worked through first.
        if (v.size() > most) {
            Fail(Join(where, key), "expected at most " + std::to_string(most) + " " + things);
        }
        return v;
    }

    // Writes the short form of a number for messages: 400 gives "400", where std::to_string would
    // give "400.000000".
    static std::string Text(float value) {
        std::ostringstream text;
        text << value;
        return text.str();
    }

    template <class E>
    E Choice(const Json& obj, const std::string& where, const char* key, E fallback,
             std::initializer_list<std::pair<const char*, E>> choices) const {
        // The fallback applies to an absent field only. A value that is no text and a text that
        // matches no name both reach the error below, which lists the names that would do. The
        // match is exact, capitals included.
        if (!obj.contains(key)) return fallback;
        const Json& v = obj.at(key);
        if (v.is_string()) {
            for (const auto& [name, value] : choices) {
                if (v.get<std::string>() == name) return value;
            }
        }
        std::string names;
        for (const auto& [name, value] : choices)
            names += (names.empty() ? "" : ", ") + std::string(name);
        Fail(Join(where, key), "expected one of " + names);
    }

private:
    // Finite and within the course's reach; an integer the size of an int at most.
    static bool InRange(const Json& v) {
        // Unsigned values come first because the library also counts them as integers. Read as a
        // signed 64-bit number, 18446744073709551615 would turn into -1 and pass.
        if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= kMaxCoordinate;
        if (v.is_number_integer())
            return std::abs(static_cast<double>(v.get<std::int64_t>())) <= kMaxCoordinate;
        const double d = v.get<double>();
        return std::isfinite(d) && std::abs(d) <= kMaxCoordinate;
    }

    std::string file_;
};

// Entries count from 0, as in the JSON list: the third platform is "platforms[2]".
std::string Indexed(const char* list, std::size_t i) {
    return std::string(list) + "[" + std::to_string(i) + "]";
}

CourseSlide ReadSlide(const Reader& r, const Json& j, const std::string& where,
                      SlideVariant variant) {
    r.Fields(j, where,
             {"x", "variant", "lastRamp", "trampo", "elevator", "tobo", "podium", "length"});
    CourseSlide s;
    // The one field a slide must give: its distance to the side from the platform's centre, not a
    // position in the course.
    s.x = r.Number(j, where, "x", 0.0f, true);
    // The exit's variant serves as the fallback, so a course can set it once for the exit and let
    // single slides differ.
    s.variant = r.Choice(j, where, "variant", variant,
                         {{"plain", SlideVariant::Plain},
                          {"up", SlideVariant::Up},
                          {"sky", SlideVariant::Sky},
                          {"front", SlideVariant::Front}});
    s.lastRamp = r.Flag(j, where, "lastRamp");
    s.trampo = r.Flag(j, where, "trampo");
    s.elevator = r.Flag(j, where, "elevator");
    s.tobo = r.Flag(j, where, "tobo");
    s.podium = r.Flag(j, where, "podium");
    // The length stays empty when it is not given, since the default depends on the gap to the
    // next floor, which is not known until all platforms are read. CheckStretches and ExitLayout
    // then fill it in with the same formula. A written 0 is kept and refused by the range check
    // there.
    if (j.contains("length")) s.length = r.Number(j, where, "length", 0.0f);
    return s;
}

CourseExit ReadExit(const Reader& r, const Json& j, const std::string& where) {
    r.Fields(j, where, {"count", "variant", "slides", "landing", "elevator", "toboggan"});
    CourseExit exit;
    // Read before the slides, as it is what they fall back to in both forms below.
    const SlideVariant variant = r.Choice(j, where, "variant", SlideVariant::Plain,
                                          {{"plain", SlideVariant::Plain},
                                           {"up", SlideVariant::Up},
                                           {"sky", SlideVariant::Sky},
                                           {"front", SlideVariant::Front}});
    // The slides come in two forms: a list with each one described, or a count spread evenly.
    // Given both, neither could win without dropping something the course says, so that is an
    // error. Given neither, the count form applies with 3 slides.
    if (j.contains("slides") && j.contains("count")) {
        r.Fail(Reader::Join(where, "count"), "give either count or slides, not both");
    }
    if (j.contains("slides")) {
        const Json& list = r.Array(j, where, "slides", true, kMaxSlides, "slides");
        for (std::size_t i = 0; i < list.size(); ++i) {
            exit.slides.push_back(
                ReadSlide(r, list[i], Reader::Join(where, Indexed("slides", i)), variant));
        }
    } else {
        const int count = r.Integer(j, where, "count", 3);
        if (count < 1 || count > 4) r.Fail(Reader::Join(where, "count"), "expected 1 to 4 slides");
        // Only the sideways places are taken from the even layout. The flags and the length keep
        // CourseSlide's defaults, so a course that needs them has to list its slides.
        for (const SlideLayout& l : EvenSlides(count, variant).slides) {
            CourseSlide s;
            s.x = l.x;
            s.variant = variant;
            exit.slides.push_back(s);
        }
    }
    // Catches an empty "slides" list; the count form gives at least one slide by its own check.
    if (exit.slides.empty()) r.Fail(Reader::Join(where, "slides"), "expected at least one slide");
    // Not checked here: how far in racers may land depends on the floor after this platform, so
    // CheckStretches does it. The same goes for the toboggan's drop and for the places of the
    // elevator and the toboggan.
    exit.landing = r.Number(j, where, "landing", exit.landing);
    if (j.contains("elevator")) {
        const std::string e = Reader::Join(where, "elevator");
        r.Fields(j.at("elevator"), e, {"x"});
        // An empty object is enough for an elevator and puts it on the platform's centre line, at
        // 0. Without the "elevator" field elevatorX stays empty, and that, not the value 0, means
        // there is none.
        exit.elevatorX = r.Number(j.at("elevator"), e, "x", 0.0f);
    }
    if (j.contains("toboggan")) {
        const std::string t = Reader::Join(where, "toboggan");
        const Json& tj = j.at("toboggan");
        r.Fields(tj, t, {"x", "length", "drop"});
        CourseExit::Tobo tobo;
        tobo.x = r.Number(tj, t, "x", 0.0f, true);
        tobo.length = r.Number(tj, t, "length", tobo.length);
        tobo.drop = r.Number(tj, t, "drop", tobo.drop);
        if (tobo.length < 2.0f) r.Fail(Reader::Join(t, "length"), "expected at least 2");
        if (tobo.length > kMaxSize) {
            r.Fail(Reader::Join(t, "length"), "expected at most " + Reader::Text(kMaxSize));
        }
        exit.toboggan = tobo;
    }
    return exit;
}

// A platform's pad: its kind, and where it stands, its whole footprint on the platform's top.
CoursePad ReadPad(const Reader& r, const Json& j, const std::string& where, glm::vec3 size) {
    r.Fields(j, where, {"at", "kind"});
    CoursePad pad;
    // Both fields are required, so the fallback given to Choice below is never used.
    if (!j.contains("kind")) r.Fail(Reader::Join(where, "kind"), "missing");
    pad.kind = r.Choice(j, where, "kind", PadKind::Random,
                        {{"speed", PadKind::Speed},
                         {"freeze", PadKind::Freeze},
                         {"random", PadKind::Random},
                         {"none", PadKind::None}});
    if (!j.contains("at")) r.Fail(Reader::Join(where, "at"), "missing");
    pad.at = r.Vec2(j.at("at"), Reader::Join(where, "at"));
    // The pad's place is measured from the platform's centre, and its second number runs along z,
    // not up. On a platform 10 wide the centre may lie up to 5 minus kPadInset to either side. On
    // one narrower than twice the inset the reach is negative, and no place passes.
    const float reachX = size.x / 2.0f - kPadInset, reachZ = size.z / 2.0f - kPadInset;
    if (std::abs(pad.at.x) > reachX || std::abs(pad.at.y) > reachZ) {
        r.Fail(Reader::Join(where, "at"), "the pad must stand on its platform, " +
                                              Reader::Text(kPadInset) +
                                              " or more in from the edges");
    }
    return pad;
}

CoursePlatform ReadPlatform(const Reader& r, const Json& j, const std::string& where, bool start) {
    r.Fields(j, where, {"at", "size", "respawn", "arrivalDepth", "rings", "exit", "pad"});
    CoursePlatform p;
    if (!j.contains("at")) r.Fail(Reader::Join(where, "at"), "missing");
    p.at = r.Vec3(j.at("at"), Reader::Join(where, "at"));
    // The size is read before the arrival depth and the pad, as both are checked against it. The
    // start platform takes its default from the shared start layout, the others from
    // CoursePlatform.
    p.size = r.Size(j, where, "size", start ? StartPlatformLayout().size : p.size);
    p.respawn = r.OptVec3(j, where, "respawn");
    p.arrivalDepth = r.Number(j, where, "arrivalDepth", p.arrivalDepth);
    // The default depth is tested as well, so a platform shallower than that default has to give
    // an arrivalDepth of its own.
    if (p.arrivalDepth <= 0.0f || p.arrivalDepth > p.size.z) {
        r.Fail(Reader::Join(where, "arrivalDepth"), "expected a depth within the platform");
    }
    // Defaults first, then each field the course gives replaces its own value: a "rings" object
    // with just a count keeps the default area, place and chooseone.
    p.rings = start ? StartPlatformLayout().rings : RingGroupLayout{};
    if (start) p.ringsAt = StartPlatformLayout().ringsAt;
    if (j.contains("rings")) {
        const std::string rw = Reader::Join(where, "rings");
        const Json& rj = j.at("rings");
        r.Fields(rj, rw, {"count", "chooseone", "area", "at"});
        p.rings.count = r.Integer(rj, rw, "count", p.rings.count);
        p.rings.chooseone = r.Integer(rj, rw, "chooseone", p.rings.chooseone);
        if (rj.contains("area")) p.rings.area = r.Vec2(rj.at("area"), Reader::Join(rw, "area"));
        p.ringsAt = r.OptVec3(rj, rw, "at").value_or(p.ringsAt);
        if (p.rings.count < 0 || p.rings.count > kMaxRings) {
            r.Fail(Reader::Join(rw, "count"),
                   "expected 0 to " + std::to_string(kMaxRings) + " rings");
        }
        if (p.rings.chooseone < 1 || p.rings.chooseone > 4) {
            r.Fail(Reader::Join(rw, "chooseone"), "expected 1 to 4");
        }
    }
    if (!j.contains("exit")) r.Fail(Reader::Join(where, "exit"), "missing");
    p.exit = ReadExit(r, j.at("exit"), Reader::Join(where, "exit"));
    if (j.contains("pad")) p.pad = ReadPad(r, j.at("pad"), Reader::Join(where, "pad"), p.size);
    return p;
}

// A list of {"at": [x, y, z]} entries.
std::vector<glm::vec3> ReadPoints(const Reader& r, const Json& j, const char* list,
                                  std::size_t most) {
    std::vector<glm::vec3> out;
    // The list's name serves three times: as the field to look up, as the start of each entry's
    // path and as the word in the message about too many entries.
    const Json& items = r.Array(j, "", list, false, most, list);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string w = Indexed(list, i);
        r.Fields(items[i], w, {"at"});
        if (!items[i].contains("at")) r.Fail(w + ".at", "missing");
        out.push_back(r.Vec3(items[i].at("at"), w + ".at"));
    }
    return out;
}

float Ranged(const Reader& r, const Json& j, const std::string& where, const char* key,
             float fallback, float least, float most, const char* what) {
    // Both ends belong to the range, and the fallback is held to it too. With limits 2 and 30 a
    // width of 30 passes, and 31 gives "expected a width of 2 to 30".
    const float v = r.Number(j, where, key, fallback);
    if (v < least || v > most) {
        r.Fail(Reader::Join(where, key), std::string("expected ") + what + " of " +
                                             Reader::Text(least) + " to " + Reader::Text(most));
    }
    return v;
}

// The small triggers, read as they are written; where they stand is checked with the floors.
void ReadSmallTriggers(const Reader& r, const Json& j, CourseDesc& c) {
    const Json& tramps = r.Array(j, "", "trampolines", false, kMaxTrampolines, "trampolines");
    for (std::size_t i = 0; i < tramps.size(); ++i) {
        const std::string w = Indexed("trampolines", i);
        r.Fields(tramps[i], w, {"at", "landing"});
        if (!tramps[i].contains("at")) r.Fail(w + ".at", "missing");
        CourseTrampoline t;
        // The trampoline's platform index is not set here. CheckSmallTriggers finds it from this
        // place, and TrampolineLanding depends on it.
        t.at = r.Vec3(tramps[i].at("at"), w + ".at");
        t.landing = r.Number(tramps[i], w, "landing", t.landing);
        c.trampolines.push_back(t);
    }
    c.springs = ReadPoints(r, j, "springs", kMaxSprings);
    const Json& rows = r.Array(j, "", "fallingPieces", false, kMaxFallingRows, "rows");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string w = Indexed("fallingPieces", i);
        r.Fields(rows[i], w, {"at", "length", "xrotate", "delay", "seconds"});
        if (!rows[i].contains("at")) r.Fail(w + ".at", "missing");
        CourseFallingPieces f;
        f.at = r.Vec3(rows[i].at("at"), w + ".at");
        // The shortest row is one spacing long, so that it holds at least one piece.
        f.length = Ranged(r, rows[i], w, "length", f.length, kFallingPieceSpacing, kMaxRowLength,
                          "a length");
        f.xrotate = r.Flag(rows[i], w, "xrotate");
        f.delay = Ranged(r, rows[i], w, "delay", f.delay, 0.0f, kMaxSweepSeconds, "a delay");
        f.seconds = Ranged(r, rows[i], w, "seconds", f.seconds, 0.5f, kMaxSweepSeconds, "a sweep");
        c.fallingPieces.push_back(f);
    }
    for (const char* list : {"checkpoints", "confetti", "stars"}) {
        const std::string name = list;
        // Three lists of one shape share this loop. The names are compared as std::string, since
        // comparing the char pointers would compare addresses. A further list needs a branch here
        // and in CheckSmallTriggers: whatever is not named falls through to the stars.
        auto& out = name == "checkpoints" ? c.checkpoints
                    : name == "confetti"  ? c.confetti
                                          : c.stars;
        const Json& items = r.Array(j, "", list, false, kMaxArches, list);
        for (std::size_t i = 0; i < items.size(); ++i) {
            const std::string w = Indexed(list, i);
            r.Fields(items[i], w, {"at", "width"});
            if (!items[i].contains("at")) r.Fail(w + ".at", "missing");
            CourseArch a;
            a.at = r.Vec3(items[i].at("at"), w + ".at");
            a.width =
                Ranged(r, items[i], w, "width", a.width, kMinArchWidth, kMaxArchWidth, "a width");
            out.push_back(a);
        }
    }
    c.pickups = ReadPoints(r, j, "pickups", kMaxPickups);
    if (j.contains("freeHat")) {
        r.Fields(j.at("freeHat"), "freeHat", {"at"});
        if (!j.at("freeHat").contains("at")) r.Fail("freeHat.at", "missing");
        c.freeHat = r.Vec3(j.at("freeHat").at("at"), "freeHat.at");
    }
    const Json& bars = r.Array(j, "", "bars", false, kMaxBars, "bars");
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const std::string w = Indexed("bars", i);
        r.Fields(bars[i], w, {"at", "length"});
        if (!bars[i].contains("at")) r.Fail(w + ".at", "missing");
        CourseBar b;
        b.at = r.Vec3(bars[i].at("at"), w + ".at");
        // A bar is at least two pieces long; the limit follows CyParts' piece length, so changing
        // that also changes which courses load.
        b.length = Ranged(r, bars[i], w, "length", b.length, 2.0f * CyParts::kPieceLength,
                          kMaxRowLength, "a length");
        c.bars.push_back(b);
    }
}

struct Floor {
    // A landing floor as seen from the platform before it, in the course's frame: the z of its
    // near edge, the height of its top and its sides.
    float arrivalZ, y, minX, maxX, depth;  // depth: how far in racers may land
};

// The floor after platform i, which for the last platform is the finish. Checks, landing points,
// slide layouts and death volumes all ask here, so they agree on where a stretch ends.
Floor NextFloor(const CourseDesc& c, std::size_t i) {
    if (i + 1 < c.platforms.size()) {
        const CoursePlatform& n = c.platforms[i + 1];
        // A platform's place is the centre of its top, so its near edge lies half its depth before
        // it: at z 30 and 20 deep, it starts at z 20.
        return {n.at.z - n.size.z / 2.0f, n.at.y, n.at.x - n.size.x / 2.0f,
                n.at.x + n.size.x / 2.0f, n.arrivalDepth};
    }
    const CourseFinish& f = c.finish;
    // The finish's place is the middle of its near edge, so its z is used as it stands. Width and
    // depth are the smaller of floor and trigger, so a racer who lands within them is over the
    // floor and within the trigger's extent too.
    const float half = std::min(f.floor.x, f.trigger.x) / 2.0f;
    return {f.at.z, f.at.y, f.at.x - half, f.at.x + half, std::min(f.trigger.z, f.floor.z)};
}

// The z of the edge racers leave by: a platform at z 30 and 20 deep ends at z 40.
float LeavingZ(const CoursePlatform& p) { return p.at.z + p.size.z / 2.0f; }

// The checks between the pieces: every exit reaches the floor after it.
void CheckStretches(const Reader& r, const CourseDesc& c) {
    // ParseCourse has made sure of at least two platforms, so there is a first one. The start
    // platform must also reach from z -1 to 1, so the start line at z 0 does not lie on its very
    // edge.
    const CoursePlatform& start = c.platforms.front();
    if (std::abs(start.at.y) > kEps || start.at.x - start.size.x / 2.0f > -5.0f ||
        start.at.x + start.size.x / 2.0f < 5.0f || start.at.z - start.size.z / 2.0f > -1.0f ||
        start.at.z + start.size.z / 2.0f < 1.0f) {
        r.Fail("platforms[0]", "the start platform's top must be at y 0 covering x -5..5 at z 0");
    }
    if (std::abs(c.finish.at.x) > kEps) r.Fail("finish.at", "the finish is centred on x 0");
    for (std::size_t i = 0; i < c.platforms.size(); ++i) {
        const CoursePlatform& p = c.platforms[i];
        const std::string where = Indexed("platforms", i);
        const Floor next = NextFloor(c, i);
        const float gap = next.arrivalZ - LeavingZ(p);
        // As each floor starts at least 1 beyond the one before, the platforms follow one another
        // along z and never overlap. PlatformUnder can therefore match one platform at most, and
        // BuildDeathVolumes relies on it to tell the leaving edges apart.
        if (gap < 1.0f) r.Fail(where, "the next floor must start at least 1 beyond this one");
        const CourseExit& e = p.exit;
        const std::string ew = where + ".exit";
        // Measured from the next floor's near edge. With an arrival depth of 6 the landing may lie
        // from 2 to 5.5; a depth below 2.5 leaves no landing that passes.
        if (e.landing < 2.0f || e.landing > next.depth - 0.5f) {
            r.Fail(ew + ".landing", "racers must land 2 or more inside the next arrival area");
        }
        for (std::size_t s = 0; s < e.slides.size(); ++s) {
            const std::string sw = ew + "." + Indexed("slides", s);
            // The offset becomes a course position, as neighbouring floors need not share a
            // centre: a platform at x 3 with a slide at -2 puts the lane at x 1. It must stay 2 in
            // from both sides of the next floor.
            const float x = p.at.x + e.slides[s].x;
            if (x < next.minX + 2.0f || x > next.maxX - 2.0f) {
                r.Fail(sw + ".x", "the slide lands off the next floor");
            }
            // The derived length has to pass as well, so a gap that is too wide or too narrow for
            // the default shows up here and not as an odd slide in the level.
            const float length = e.slides[s].length.value_or(DefaultSlideLength(gap));
            if (length < kMinSlideLength || length > kMaxSlideLength) {
                std::ostringstream text;
                text << "slide length " << length << " outside " << kMinSlideLength << ".."
                     << kMaxSlideLength;
                // The path names the "length" field only if the course wrote one; otherwise the
                // gap is the cause, and the message points at the slide as a whole.
                r.Fail(sw + (e.slides[s].length ? ".length" : ""), text.str());
            }
        }
        if (e.elevatorX) {
            const float x = p.at.x + *e.elevatorX;
            // The elevator has a fixed rise and exit, so the floors must fit it and not the other
            // way round. The message has the two distances typed in and must follow kElevatorRise
            // and kElevatorExitZ when they change.
            if (std::abs(next.y - p.at.y - kElevatorRise) > kEps ||
                std::abs(gap - kElevatorExitZ) > kEps) {
                r.Fail(ew + ".elevator", "the next floor must start 5.2 ahead and 8 higher");
            }
            if (x < next.minX + 2.0f || x > next.maxX - 2.0f ||
                x < p.at.x - p.size.x / 2.0f + 2.0f || x > p.at.x + p.size.x / 2.0f - 2.0f) {
                r.Fail(ew + ".elevator.x", "the elevator must stand within both floors");
            }
        }
        if (e.toboggan) {
            const float x = p.at.x + e.toboggan->x;
            // The landing lies 2.5 past the toboggan's end. From a leaving edge at z 40 with
            // length 10 that is z 52.5; if the next floor starts at z 50, it is 2.5 inside and
            // passes the minimum of 2.
            const float landZ = LeavingZ(p) + e.toboggan->length + 2.5f;
            // The drop counts downwards: from a platform at height 8 to a floor at height 0 it has
            // to be 8.
            if (std::abs(p.at.y - e.toboggan->drop - next.y) > kEps) {
                r.Fail(ew + ".toboggan.drop", "the toboggan must end at the next floor's height");
            }
            if (x < next.minX + 2.0f || x > next.maxX - 2.0f || landZ < next.arrivalZ + 2.0f ||
                landZ > next.arrivalZ + next.depth - 0.5f) {
                r.Fail(ew + ".toboggan", "the toboggan lands outside the next arrival area");
            }
        }
    }
}

// A pickup must float where racers run: over a floor, 0.5 to 3 above its top.
void CheckPickups(const Reader& r, const CourseDesc& c) {
    auto over = [&](glm::vec3 at) {
        auto within = [&](glm::vec3 top, float minX, float maxX, float minZ, float maxZ) {
            // Only the height is used from `top`; the sides come in separately, because a platform
            // is measured from its centre and the finish floor from its near edge. Over a top at
            // height 2, heights from 2.5 to 5 pass, 0.5 or more in from each side.
            return at.x >= minX + 0.5f && at.x <= maxX - 0.5f && at.z >= minZ + 0.5f &&
                   at.z <= maxZ - 0.5f && at.y >= top.y + 0.5f && at.y <= top.y + 3.0f;
        };
        for (const CoursePlatform& p : c.platforms) {
            if (within(p.at, p.at.x - p.size.x / 2.0f, p.at.x + p.size.x / 2.0f,
                       p.at.z - p.size.z / 2.0f, p.at.z + p.size.z / 2.0f)) {
                return true;
            }
        }
        const CourseFinish& f = c.finish;
        return within(f.at, f.at.x - f.floor.x / 2.0f, f.at.x + f.floor.x / 2.0f, f.at.z,
                      f.at.z + f.floor.z);
    };
    for (const char* list : {"gems", "keys", "pickups"}) {
        const std::string name = list;
        const auto& items = name == "gems" ? c.gems : name == "keys" ? c.keys : c.pickups;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!over(items[i])) {
                r.Fail(Indexed(list, i) + ".at",
                       "not over a floor (0.5 to 3 above a platform or the finish floor)");
            }
        }
    }
}

// The platform whose top `at` stands on, `inset` or more in from its edges.
std::optional<std::size_t> PlatformUnder(const CourseDesc& c, glm::vec3 at, float inset) {
    // The inset shrinks the platform on all sides: 10 wide with an inset of 1, it takes points up
    // to 4 from its centre. The answer is an optional index, so test whether it holds a value and
    // not the number, as 0 is the start platform.
    for (std::size_t i = 0; i < c.platforms.size(); ++i) {
        const CoursePlatform& p = c.platforms[i];
        if (std::abs(at.y - p.at.y) <= kEps && std::abs(at.x - p.at.x) <= p.size.x / 2.0f - inset &&
            std::abs(at.z - p.at.z) <= p.size.z / 2.0f - inset) {
            return i;
        }
    }
    return std::nullopt;
}

// On the top of a platform or of the finish floor, `inset` or more in from its edges.
bool OnAFloor(const CourseDesc& c, glm::vec3 at, float inset) {
    if (PlatformUnder(c, at, inset)) return true;
    // The finish floor is tested apart from the platforms, as its z runs forward from its near
    // edge instead of to both sides of a centre.
    const CourseFinish& f = c.finish;
    return std::abs(at.y - f.at.y) <= kEps && std::abs(at.x - f.at.x) <= f.floor.x / 2.0f - inset &&
           at.z >= f.at.z + inset && at.z <= f.at.z + f.floor.z - inset;
}

// Trampolines throw onto the next floor's arrival area; the rest stand on a floor.
void CheckSmallTriggers(const Reader& r, CourseDesc& c) {
    for (std::size_t i = 0; i < c.trampolines.size(); ++i) {
        CourseTrampoline& t = c.trampolines[i];
        const std::string w = Indexed("trampolines", i);
        // Takes platforms only, not the finish floor: a trampoline needs a floor after it to throw
        // onto.
        const auto under = PlatformUnder(c, t.at, kTrampolineInset);
        if (!under) {
            r.Fail(w + ".at", "the trampoline must stand on a platform's top, " +
                                  Reader::Text(kTrampolineInset) + " or more in from its edges");
        }
        // This is why the function takes the description as non-const. The index must be stored
        // before TrampolineLanding is called, which looks up the next floor with it.
        t.platform = *under;
        const Floor next = NextFloor(c, t.platform);
        if (t.landing < 2.0f || t.landing > next.depth - 0.5f) {
            r.Fail(w + ".landing", "racers must land 2 or more inside the next arrival area");
        }
        // The throw runs straight ahead: TrampolineLanding keeps the trampoline's x, so that x has
        // to lie over the next floor too.
        if (t.at.x < next.minX + 2.0f || t.at.x > next.maxX - 2.0f) {
            r.Fail(w + ".at", "the trampoline throws racers off the next floor");
        }
    }
    const std::string notOnFloor =
        "not on a floor (its top, " + Reader::Text(kStandInset) + " or more in from the edges)";
    auto stands = [&](const std::vector<glm::vec3>& points, const char* list) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (!OnAFloor(c, points[i], kStandInset)) r.Fail(Indexed(list, i) + ".at", notOnFloor);
        }
    };
    stands(c.springs, "springs");
    for (const char* list : {"checkpoints", "confetti", "stars"}) {
        const std::string name = list;
        const auto& arches = name == "checkpoints" ? c.checkpoints
                             : name == "confetti"  ? c.confetti
                                                   : c.stars;
        std::vector<glm::vec3> points;
        for (const CourseArch& a : arches) points.push_back(a.at);
        stands(points, list);
    }
    if (c.freeHat && !OnAFloor(c, *c.freeHat, kStandInset)) r.Fail("freeHat.at", notOnFloor);
}

}  // namespace

int CourseFallingPieces::Count() const {
    // Rounds to the nearest whole number of spacings, so 2.6 spacings make 3 pieces. The minimum
    // of 1 covers a length of less than half a spacing in a description that did not come through
    // ParseCourse.
    return std::max(1, static_cast<int>(std::lround(length / kFallingPieceSpacing)));
}

glm::vec3 CourseDesc::TrampolineLanding(std::size_t i) const {
    // Needs a description that has passed ParseCourse, since the platform index is filled in
    // there. An index past the list throws, unlike LandingPoints, which answers with an empty
    // list.
    const CourseTrampoline& t = trampolines.at(i);
    const Floor next = NextFloor(*this, t.platform);
    // In the course's frame, 1 above the floor. With the next floor starting at z 50 and a landing
    // of 4, the point is at z 54.
    return {t.at.x, next.y + 1.0f, next.arrivalZ + t.landing};
}

std::filesystem::path CoursesDir() {
    // The variable replaces the folder built into the program; set but empty, it counts as not
    // set. It is read anew on each call.
    if (const char* dir = std::getenv("TORUS_COURSES_DIR"); dir && *dir) return dir;
    return std::filesystem::path(TORUS_ASSETS_DIR) / ".." / "courses";
}

std::vector<glm::vec3> CourseDesc::LandingPoints(std::size_t i) const {
    std::vector<glm::vec3> out;
    if (i >= platforms.size()) return out;
    const CoursePlatform& p = platforms[i];
    const Floor next = NextFloor(*this, i);
    for (const CourseSlide& s : p.exit.slides) {
        // One point for each slide, in the order of the list. Height and distance follow the same
        // sums as `dest` in ExitLayout, so a change to one belongs in the other.
        out.emplace_back(p.at.x + s.x, next.y + 1.0f, next.arrivalZ + p.exit.landing);
    }
    return out;
}

CourseDesc ParseCourse(const Json& j, const std::string& file) {
    const Reader r(file);
    r.Fields(j, "",
             {"name", "platforms", "gates", "doors", "rainbow", "finish", "gems", "keys", "dead",
              "trampolines", "springs", "fallingPieces", "checkpoints", "confetti", "stars",
              "pickups", "freeHat", "bars"});
    CourseDesc c;
    // The file name without its extension stands in until the course gives a name: "hills.json"
    // becomes "hills".
    c.name = std::filesystem::path(file).stem().string();
    if (j.contains("name")) {
        if (!j.at("name").is_string()) r.Fail("name", "expected a text");
        c.name = j.at("name").get<std::string>();
    }
    const Json& plats = r.Array(j, "", "platforms", true, kMaxPlatforms, "platforms");
    if (plats.size() < 2) r.Fail("platforms", "expected the start platform and at least one more");
    for (std::size_t i = 0; i < plats.size(); ++i) {
        // The first entry is the start platform and gets other defaults, so the order of the list
        // matters: it is also the order in which the floors are raced.
        c.platforms.push_back(ReadPlatform(r, plats[i], Indexed("platforms", i), i == 0));
    }
    const Json& gates = r.Array(j, "", "gates", false, kMaxGates, "gates");
    for (std::size_t i = 0; i < gates.size(); ++i) {
        const std::string w = Indexed("gates", i);
        r.Fields(gates[i], w, {"at", "sign"});
        CourseGate g;
        if (!gates[i].contains("at")) r.Fail(w + ".at", "missing");
        g.at = r.Vec3(gates[i].at("at"), w + ".at");
        g.sign = r.Choice(gates[i], w, "sign", GateSign::Random,
                          {{"random", GateSign::Random},
                           {"subtract", GateSign::Subtract},
                           {"add", GateSign::Add},
                           {"multiply", GateSign::Multiply}});
        c.gates.push_back(g);
    }
    const Json& doors = r.Array(j, "", "doors", false, kMaxDoors, "doors");
    for (std::size_t i = 0; i < doors.size(); ++i) {
        const std::string w = Indexed("doors", i);
        r.Fields(doors[i], w, {"at", "width", "height"});
        CourseDoor d;
        if (!doors[i].contains("at")) r.Fail(w + ".at", "missing");
        d.at = r.Vec3(doors[i].at("at"), w + ".at");
        d.width = r.Number(doors[i], w, "width", d.width);
        d.height = r.Number(doors[i], w, "height", d.height);
        // Width and height are checked together, and the message names the door as a whole.
        if (d.width <= 0.0f || d.height <= 0.0f) r.Fail(w, "expected a width and height above 0");
        if (d.width > kMaxSize || d.height > kMaxSize) {
            r.Fail(w, "expected a width and height of at most " + Reader::Text(kMaxSize));
        }
        c.doors.push_back(d);
    }
    c.rainbow = r.OptVec3(j, "", "rainbow");
    for (const char* list : {"gems", "keys"}) {
        const bool gems = std::string(list) == "gems";
        // Gems and keys differ in their limit and in where they go. Whether they float over a
        // floor is checked further down, once the finish is known.
        const Json& items = r.Array(j, "", list, false, gems ? kMaxGems : kMaxKeys, list);
        auto& out = gems ? c.gems : c.keys;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const std::string w = Indexed(list, i);
            r.Fields(items[i], w, {"at"});
            if (!items[i].contains("at")) r.Fail(w + ".at", "missing");
            out.push_back(r.Vec3(items[i].at("at"), w + ".at"));
        }
    }
    if (!j.contains("finish")) r.Fail("finish", "missing");
    {
        const Json& f = j.at("finish");
        r.Fields(f, "finish", {"at", "floor", "trigger", "doorZ", "blocks"});
        if (!f.contains("at")) r.Fail("finish.at", "missing");
        // Only the place is required; floor, trigger, door and blocks each keep their default when
        // left out.
        c.finish.at = r.Vec3(f.at("at"), "finish.at");
        c.finish.floor = r.Size(f, "finish", "floor", c.finish.floor);
        c.finish.trigger = r.Size(f, "finish", "trigger", c.finish.trigger);
        c.finish.doorZ = r.Number(f, "finish", "doorZ", c.finish.doorZ);
        c.finish.blocks = r.Integer(f, "finish", "blocks", c.finish.blocks);
        if (c.finish.blocks < 0 || c.finish.blocks > kMaxBlocks) {
            r.Fail("finish.blocks", "expected 0 to " + std::to_string(kMaxBlocks) + " blocks");
        }
    }
    if (j.contains("dead")) {
        r.Fields(j.at("dead"), "dead", {"at", "size"});
        if (!j.at("dead").contains("at")) r.Fail("dead.at", "missing");
        // Replaces the volume under the whole course that BuildDeathVolumes would otherwise work
        // out. Its sides may go up to kMaxCoordinate, as the limit of 400 for other pieces would
        // be too short under a long course. Without a size it is 1 each way, so in practice a
        // course gives both.
        c.dead = std::pair{r.Vec3(j.at("dead").at("at"), "dead.at"),
                           r.Size(j.at("dead"), "dead", "size", glm::vec3(1.0f),
                                  static_cast<float>(kMaxCoordinate))};
    }
    // The small triggers must be read before the checks, as CheckPickups also goes through the
    // pickups read here. The checks come last because they need every platform and the finish.
    // With several rules broken, the first one met in this order is the one reported.
    ReadSmallTriggers(r, j, c);
    CheckStretches(r, c);
    CheckPickups(r, c);
    CheckSmallTriggers(r, c);
    return c;
}

nlohmann::ordered_json ReadCourseJson(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    const std::string file = path.filename().string();
    // The calls with an error code report failure through it and do not throw, so the caller gets
    // a CourseError with the file's name in it.
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) throw CourseError(file + ": cannot be read");
    // A folder or a pipe given as a course would fail in the middle of a read or wait forever
    // for a writer: only regular files are opened.
    if (!fs::is_regular_file(status)) throw CourseError(file + ": not a regular file");
    // The size is looked up before reading, so that a huge file is refused without being loaded
    // into memory.
    const std::uintmax_t bytes = fs::file_size(path, ec);
    if (ec) throw CourseError(file + ": cannot be read");
    if (bytes > kMaxCourseFileBytes) throw CourseError(file + ": larger than 1 MiB");
    const std::optional<std::string> text = eng::ReadTextFile(path);
    if (!text) throw CourseError(file + ": cannot be read");
    std::string error;
    std::optional<Json> j = eng::ParseJson(*text, &error, kMaxCourseDepth);
    if (!j) {
        // Asks whether the text starts with these words. Both this test and the next depend on the
        // wording of ParseJson's errors; if that changes, the file is still refused, but with the
        // general message about invalid JSON.
        if (error.rfind("nesting deeper", 0) == 0) {
            throw CourseError(file + ": nested deeper than " + std::to_string(kMaxCourseDepth) +
                              " levels");
        }
        // The parser refuses a number a double cannot hold (1e400) with its own range error.
        if (error.find("out_of_range") != std::string::npos) {
            throw CourseError(file + ": a number too large to read");
        }
        throw CourseError(file + ": not valid JSON (" + eng::JsonErrorPosition(error) + ")");
    }
    // Moves the parsed tree out of the optional; returning it plainly would copy the whole
    // document.
    return std::move(*j);
}

CourseDesc ReadCourseFile(const std::filesystem::path& path) {
    // Only the file name is passed on, without its folder: it opens each message and gives the
    // course its default name.
    return ParseCourse(ReadCourseJson(path), path.filename().string());
}

namespace {

SlideManagerLayout ExitLayout(const CourseDesc& c, std::size_t i) {
    const CoursePlatform& p = c.platforms[i];
    const Floor next = NextFloor(c, i);
    const float gap = next.arrivalZ - LeavingZ(p);
    // With a gap of 10 and a landing 4 inside the next floor, the reach is 14.
    const float reach = gap + p.exit.landing;  // edge to landing
    SlideManagerLayout layout;
    for (const CourseSlide& s : p.exit.slides) {
        SlideLayout l;
        l.x = s.x;
        l.variant = s.variant;
        l.lastRamp = s.lastRamp;
        l.trampo = s.trampo;
        l.elevator = s.elevator;
        l.tobo = s.tobo;
        l.podium = s.podium;
        // The same default as in CheckStretches, so the length that was checked is the length that
        // gets built.
        l.length = s.length.value_or(DefaultSlideLength(gap));
        // Heights are relative to the platform the slide leaves: from 8 down to a floor at 0 gives
        // -8, and the landing, 1 above that floor, is at -7. Its x is 0 because a rider stays in
        // the slide's own line.
        l.nextFloor = next.y - p.at.y;
        l.dest = glm::vec3(0.0f, l.nextFloor + 1.0f, reach);
        layout.slides.push_back(l);
    }
    return layout;
}

// ---------------------------------------------------------------------------------------------
// Death volumes: one close under each floor, reaching far past its sides, and across each gap
// between floors; lowered under the lanes that racers ride over the gap (slides, toboggans,
// elevators), so they catch a fall within seconds and never a rider.

struct Lane {
    // The sides are in the course's frame. `top` is the height at which the death volume under the
    // lane starts, already lowered beneath the ride, and not the height of the rail.
    float minX, maxX, top;
};

constexpr float kLaneHalfWidth = 2.2f;  // a rider at full size, either side of its rail
constexpr float kDeathDepth = 6.0f;
constexpr float kFloorThickness = 1.0f;
// How far from the lower floor's edge the gap's volume may rise above that floor.
constexpr float kLowEdgeBand = 1.2f;

void DeathBox(eng::GameObject& root, const std::string& name, float minX, float maxX, float minZ,
              float maxZ, float top) {
    // Strips with no width or depth are dropped here, and so are those whose ends are the wrong
    // way round. BuildDeathVolumes counts on it: two equal cuts or a band of 0 then give no box,
    // without a test at each call.
    if (maxX - minX <= 0.01f || maxZ - minZ <= 0.01f) return;
    auto& o = Child(root, name, {(minX + maxX) / 2.0f, top, (minZ + maxZ) / 2.0f});
    BuildDeathVolume(o, {maxX - minX, kDeathDepth, maxZ - minZ});
}

// Beside a floor, close under its top; under the floor itself deeper, as racers set down from
// a slide's rail pass through the floor's edge on their way to the landing point.
void DeathUnderFloor(eng::GameObject& root, const std::string& name, float minX, float maxX,
                     float minZ, float maxZ, float top) {
    // For a top at height 8 the side volumes start at 8 minus kDeathBelowEdge, and the one under
    // the floor at 7 minus kDeathBelowRide.
    DeathBox(root, "DeathLeftOf" + name, minX - kDeathSideReach, minX, minZ, maxZ,
             top - kDeathBelowEdge);
    DeathBox(root, "DeathRightOf" + name, maxX, maxX + kDeathSideReach, minZ, maxZ,
             top - kDeathBelowEdge);
    DeathBox(root, "DeathUnder" + name, minX, maxX, minZ, maxZ,
             top - kFloorThickness - kDeathBelowRide);
}

// The lowest point of a spline, in the root's frame.
float LowestOf(const eng::Transform& root, const eng::Spline& spline) {
    float lowest = 1e9f;
    // Takes 41 points along the spline, both ends included. Each is turned into the root's frame,
    // so the result does not depend on where the course stands in the world.
    for (int k = 0; k <= 40; ++k) {
        const glm::vec3 p = root.InverseTransformPoint(spline.Evaluate(k / 40.0).position);
        lowest = std::min(lowest, p.y);
    }
    return lowest;
}

std::vector<Lane> RideLanes(eng::GameObject& root, eng::GameObject& platform,
                            const CoursePlatform& p) {
    std::vector<Lane> lanes;
    const eng::Transform& frame = root.transform();
    for (auto* slide : platform.GetComponentsInChildren<SlidingScript>(true)) {
        // Measures the objects as built, not the description, so the lanes follow the real rails.
        // The platform must therefore have its slides before this is called.
        const float x = frame.InverseTransformPoint(slide->transform().Position()).x;
        // A value no rail reaches marks "nothing found yet"; the test against 1e8 below recognises
        // it.
        float lowest = 1e9f;
        for (auto* spline : slide->gameObject().GetComponentsInChildren<eng::Spline>(true)) {
            // A slide may hold several splines, and the lowest of them decides how deep its lane
            // goes.
            lowest = std::min(lowest, LowestOf(frame, *spline));
        }
        if (lowest > 1e8f) lowest = p.at.y;  // no rail: as low as the floor it leaves
        lanes.push_back({x - kLaneHalfWidth, x + kLaneHalfWidth, lowest - kDeathBelowRide});
    }
    if (p.exit.elevatorX) {
        const float x = p.at.x + *p.exit.elevatorX;
        // The elevator's lane is 3 to either side, wider than a slide's. It is measured from the
        // floor it leaves, as the ride goes up from there.
        lanes.push_back({x - 3.0f, x + 3.0f, p.at.y - kDeathBelowRide});
    }
    return lanes;
}

void BuildDeathVolumes(eng::GameObject& root, const CourseDesc& c,
                       const std::vector<PlatScript*>& plats) {
    // Toboggans ride from their platform's leaving edge.
    std::vector<std::pair<float, Lane>> toboLanes;  // leaving z, lane
    for (auto* t : root.GetComponentsInChildren<Toboggan>(true)) {
        const auto* spline = t->GetComponent<eng::Spline>();
        if (!spline) continue;
        const glm::vec3 at = root.transform().InverseTransformPoint(t->transform().Position());
        // Toboggans hang under the course root and not under their platform, so the z they start
        // from is kept to find the platform later.
        toboLanes.push_back({at.z,
                             {at.x - kLaneHalfWidth, at.x + kLaneHalfWidth,
                              LowestOf(root.transform(), *spline) - kDeathBelowRide}});
    }

    for (std::size_t i = 0; i < c.platforms.size(); ++i) {
        const CoursePlatform& p = c.platforms[i];
        const std::string n = std::to_string(i);
        const float minX = p.at.x - p.size.x / 2.0f, maxX = p.at.x + p.size.x / 2.0f;
        const float arrival = p.at.z - p.size.z / 2.0f;
        const float leaving = LeavingZ(p);
        DeathUnderFloor(root, "Platform" + n, minX, maxX, arrival, leaving, p.at.y);
        if (i == 0) {  // behind the start line
            DeathBox(root, "DeathBehindStart", minX - kDeathSideReach, maxX + kDeathSideReach,
                     arrival - kDeathSideReach, arrival, p.at.y - kDeathBelowEdge);
        }

        // The gap after it, in strips across: the lanes at their own depth, the rest close
        // under the floors either side.
        const Floor next = NextFloor(c, i);
        std::vector<Lane> lanes;
        if (i < plats.size() && plats[i]) lanes = RideLanes(root, plats[i]->gameObject(), p);
        for (const auto& [z, lane] : toboLanes) {
            // Matches a toboggan to this gap by its starting edge. Leaving edges lie more than 1
            // apart, because CheckStretches asks for a gap of 1 and each platform has a depth, so
            // a slack of 0.5 cannot pick the wrong one.
            if (std::abs(z - leaving) < 0.5f) lanes.push_back(lane);
        }
        // Goes by the wider of the two floors on each side, so the strips also cover a floor that
        // is shifted or narrower than its neighbour.
        const float gapMinX = std::min(minX, next.minX) - kDeathSideReach;
        const float gapMaxX = std::max(maxX, next.maxX) + kDeathSideReach;
        std::vector<float> cuts{gapMinX, gapMaxX};
        for (const Lane& l : lanes) {
            // Each lane cuts the gap at both its sides. A gap from -40 to 40 with one lane from
            // 1.8 to 6.2 gives the strips -40 to 1.8, 1.8 to 6.2 and 6.2 to 40. The clamp keeps a
            // lane from widening the gap.
            cuts.push_back(std::clamp(l.minX, gapMinX, gapMaxX));
            cuts.push_back(std::clamp(l.maxX, gapMinX, gapMaxX));
        }
        std::sort(cuts.begin(), cuts.end());
        const float lowY = std::min(p.at.y, next.y), highY = std::max(p.at.y, next.y);
        const bool nextHigher = next.y > p.at.y;
        for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
            const float a = cuts[k], b = cuts[k + 1];
            // No lane begins or ends inside a strip, so its middle tells for the whole strip which
            // lanes cross it. Where lanes overlap, the lowest one sets the depth.
            const float mid = (a + b) / 2.0f;
            float laneTop = 1e9f;
            for (const Lane& l : lanes) {
                if (mid > l.minX && mid < l.maxX) laneTop = std::min(laneTop, l.top);
            }
            const std::string strip = "DeathGap" + n + "_" + std::to_string(k);
            if (laneTop < 1e8f) {
                DeathBox(root, strip, a, b, leaving, next.arrivalZ,
                         std::min(laneTop, lowY - kDeathBelowEdge));
                continue;
            }
            // Off the lanes: close under the lower floor next to it, close under the higher one
            // beyond, so a step off either edge is caught at once.
            const float band = highY - lowY > kDeathBelowEdge ? kLowEdgeBand : 0.0f;
            // The band lies against the lower floor. If that is this one, leaving at z 40, and the
            // next starts higher at z 50, the low box runs from 40 to 41.2 and the high one from
            // 41.2 to 50. If the next floor is the lower one, the low box runs from 48.8 to 50 and
            // the high one from 40 to 48.8.
            const float lowFrom = nextHigher ? leaving : next.arrivalZ - band;
            const float lowTo = nextHigher ? leaving + band : next.arrivalZ;
            DeathBox(root, strip + "low", a, b, lowFrom, lowTo, lowY - kDeathBelowEdge);
            DeathBox(root, strip, a, b, nextHigher ? lowTo : leaving,
                     nextHigher ? next.arrivalZ : lowFrom, highY - kDeathBelowEdge);
        }
    }

    const CourseFinish& f = c.finish;
    DeathUnderFloor(root, "Finish", f.at.x - f.floor.x / 2.0f, f.at.x + f.floor.x / 2.0f, f.at.z,
                    f.at.z + f.floor.z, f.at.y);

    // And one under everything, for whatever flies further.
    glm::vec3 lo(1e9f), hi(-1e9f);
    auto cover = [&](glm::vec3 centreTop, glm::vec3 size, float front) {
        lo = glm::min(lo, centreTop + glm::vec3(-size.x / 2.0f, 0.0f, front - size.z / 2.0f));
        hi = glm::max(hi, centreTop + glm::vec3(size.x / 2.0f, 0.0f, front + size.z / 2.0f));
    };
    for (const CoursePlatform& p : c.platforms) cover(p.at, p.size, 0.0f);
    // `front` moves the centre ahead by half the depth, because the finish is placed by its near
    // edge: at z 100 and 20 deep it covers z 100 to 120.
    cover(f.at, f.floor, f.floor.z / 2.0f);
    const auto [deadAt, deadSize] = c.dead.value_or(
        std::pair{glm::vec3((lo.x + hi.x) / 2.0f, lo.y - 17.0f, (lo.z + hi.z) / 2.0f),
                  glm::vec3(hi.x - lo.x + 60.0f, 10.0f, hi.z - lo.z + 60.0f)});
    auto& dead = Child(root, "DeathVolume", deadAt);
    dead.SetTag(std::string(tags::kDead));
    Box(dead, {0.0f, 0.0f, 0.0f}, deadSize, true);
}

}  // namespace

void BuildCourse(eng::GameObject& root, const CourseDesc& c) {
    // Holds the platforms in the order of the course, as BuildDeathVolumes looks them up by the
    // same index as the description.
    std::vector<PlatScript*> plats;
    for (std::size_t i = 0; i < c.platforms.size(); ++i) {
        const CoursePlatform& p = c.platforms[i];
        PlatformLayout layout = i == 0 ? StartPlatformLayout() : PlatformLayout{};
        layout.size = p.size;
        // Set only if the course gives one, so that the layout's own respawn point is not wiped
        // out by an empty value.
        if (p.respawn) layout.respawn = p.respawn;
        layout.arrivalDepth = p.arrivalDepth;
        layout.rings = p.rings;
        // Must come after the rings are copied from the description, or the copy would overwrite
        // the mark. It belongs to the first platform alone, which is also the one without an
        // activator.
        layout.rings.plat1 = i == 0;
        layout.ringsAt = p.ringsAt;
        layout.activator = i != 0;
        layout.exit = ExitLayout(c, i);
        auto& object = Child(root, "Platform" + std::to_string(i), p.at);
        plats.push_back(&BuildPlatform(object, layout));
        if (p.pad) {
            // Beside its platform under the course root: a freeze pad's gate takes its place
            // there, and the platform keeps its own children.
            auto& pad = Child(root, "Pad" + std::to_string(i),
                              p.at + glm::vec3(p.pad->at.x, 0.0f, p.pad->at.y));
            // The platform just built is the last in the list. It is given the pad's script
            // directly, since the pad is not among its children.
            plats.back()->boostScr = &BuildPad(pad, PowerFor(p.pad->kind));
        }

        // Elevator and toboggan stand at the platform's leaving edge, half its depth ahead of its
        // centre, but hang under the course root.
        const float edge = p.size.z / 2.0f;
        if (p.exit.elevatorX) {
            BuildElevator(Child(root, "Elevator" + std::to_string(i),
                                p.at + glm::vec3(*p.exit.elevatorX, 0.0f, edge)));
        }
        if (const auto& t = p.exit.toboggan) {
            BuildToboggan(
                Child(root, "Toboggan" + std::to_string(i), p.at + glm::vec3(t->x, 0.0f, edge)),
                t->length, t->drop);
        }
    }
    // Every platform knows where the stretch ends.
    PlatScript* last = plats.back();
    for (PlatScript* plat : plats) {
        // Needs a second pass, as the last platform does not exist while the earlier ones are
        // being built. The last one is pointed at itself.
        plat->lastSlidMan = last->slidMan;
        plat->lastPlat = &last->transform();
    }

    for (std::size_t i = 0; i < c.gates.size(); ++i) {
        BuildNumberGate(Child(root, "Gate" + std::to_string(i), c.gates[i].at),
                        RandomizeFor(c.gates[i].sign));
    }
    for (std::size_t i = 0; i < c.doors.size(); ++i) {
        BuildSwingDoor(Child(root, "Door" + std::to_string(i), c.doors[i].at), c.doors[i].width,
                       c.doors[i].height);
    }
    if (c.rainbow) {
        auto& ring = root.engine().Instantiate(RainbowRingPrefab(), &root.transform());
        // Set as a local position after the ring is placed under the root, so the course's
        // coordinates hold wherever the root stands.
        ring.transform().SetLocalPosition(*c.rainbow);
    }
    BuildFinish(root, c.finish);

    for (std::size_t i = 0; i < c.gems.size(); ++i) {
        BuildTrackGem(Child(root, "TrackGem" + std::to_string(i), c.gems[i]));
    }
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
        // The order of the "keys" list counts: its first entry is built with 0 and all later ones
        // with 1.
        BuildKeyPlace(Child(root, "KeyPlace" + std::to_string(i), c.keys[i]), i == 0 ? 0 : 1);
    }

    for (std::size_t i = 0; i < c.trampolines.size(); ++i) {
        const glm::vec3 at = c.trampolines[i].at;
        BuildTrampoline(Child(root, "Trampoline" + std::to_string(i), at),
                        c.TrampolineLanding(i) - at);
    }
    for (std::size_t i = 0; i < c.springs.size(); ++i) {
        BuildSpring(Child(root, "Spring" + std::to_string(i), c.springs[i]));
    }
    for (std::size_t i = 0; i < c.fallingPieces.size(); ++i) {
        const CourseFallingPieces& f = c.fallingPieces[i];
        BuildFallingPieces(Child(root, "FallingPieces" + std::to_string(i), f.at),
                           {f.Count(), f.xrotate, f.delay, f.seconds});
    }
    for (std::size_t i = 0; i < c.checkpoints.size(); ++i) {
        BuildCheckpoint(Child(root, "Checkpoint" + std::to_string(i), c.checkpoints[i].at),
                        c.checkpoints[i].width);
    }
    for (std::size_t i = 0; i < c.confetti.size(); ++i) {
        BuildConfetti(Child(root, "Confetti" + std::to_string(i), c.confetti[i].at),
                      c.confetti[i].width);
    }
    for (std::size_t i = 0; i < c.stars.size(); ++i) {
        BuildStarRow(Child(root, "Stars" + std::to_string(i), c.stars[i].at), c.stars[i].width);
    }
    for (std::size_t i = 0; i < c.pickups.size(); ++i) {
        BuildSpinningPickup(Child(root, "Pickup" + std::to_string(i), c.pickups[i]));
    }
    if (c.freeHat) BuildFreeHatStand(Child(root, "FreeHat", *c.freeHat));
    for (std::size_t i = 0; i < c.bars.size(); ++i) {
        BuildBar(Child(root, "Bar" + std::to_string(i), c.bars[i].at), c.bars[i].length);
    }
    // The markers of the course's end: its last platform, and the end bar after the last slides.
    last->gameObject().AddComponent<FinalScript>();
    if (last->slidMan) {
        eng::GameObject& manager = last->slidMan->gameObject();
        auto& endBar = manager.AddComponent<EndBar>();
        // The end bar takes the manager's first child as its slide. If there is no child, or the
        // child has no SlidingScript, the reference is left empty.
        eng::GameObject* first = manager.Child(0);
        endBar.sc.Reset(first ? first->GetComponent<SlidingScript>() : nullptr);
    }

    // Comes last because it measures the rails of the slides and toboggans built above; run
    // earlier, it would find no lanes and put the volumes close under the floors, in the way of
    // the riders.
    BuildDeathVolumes(root, c, plats);
}

eng::Prefab CoursePrefab(CourseDesc course) {
    // The name is copied before the course is moved into the builder, as it could not be relied on
    // afterwards. The builder owns the description and only reads it, so the prefab can build the
    // same course again and again.
    std::string name = course.name;
    return eng::Prefab{std::move(name),
                       [c = std::move(course)](eng::GameObject& root) { BuildCourse(root, c); }};
}

std::optional<eng::Prefab> LoadCourse(const std::filesystem::path& path) {
    try {
        return CoursePrefab(ReadCourseFile(path));
    } catch (const CourseError& e) {
        // A CourseError already begins with the file's name and is logged as it is; the handler
        // below adds the name, since other errors do not carry it.
        eng::Log::Error(e.what());
    } catch (const std::exception& e) {
        // Whatever else goes wrong with one file, the lists go on with the next course.
        eng::Log::Error(path.filename().string() + ": cannot be loaded (" + e.what() + ")");
    }
    return std::nullopt;
}

}  // namespace content
