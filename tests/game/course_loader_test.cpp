// Course files: a malformed course is turned down with one message naming the file, the
// element and the field; a good one builds the whole course under one root, wired as the
// racers and bots read it; the lists leave bad courses out and keep their templates.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include <sys/stat.h>

#include <unistd.h>

#include <gtest/gtest.h>

#include "content/course_lists.h"
#include "content/course_loader.h"
#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/platform/data_folder.h"
#include "game/economy/Collectables.h"
#include "game/economy/KeyAnim.h"
#include "game/economy/LootKeysManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelPattern.h"
#include "game/outcome/EndGame.h"
#include "game/racers/PlayerTrigger.h"
#include "game/track/ActivatePlat.h"
#include "game/track/CyParts.h"
#include "game/track/Door.h"
#include "game/track/Elevator.h"
#include "game/track/EndBar.h"
#include "game/track/FinalScript.h"
#include "game/track/GateRegular.h"
#include "game/track/GoDown.h"
#include "game/track/PlatScript.h"
#include "game/track/SlidingManager.h"
#include "game/track/SlidingScript.h"
#include "game/track/TrampoScript.h"
#include "scene_fixture.h"

namespace {

using Json = nlohmann::ordered_json;

// The smallest course the parser accepts, which the cases below change in one place. The start
// floor runs from z -4 to 16, the second from 24 to 40 and the finish begins at 48, so both gaps
// are 8 long. The floors are 14 wide, x -7 to 7, with their tops at y 0.
Json Minimal() {
    return Json::parse(R"({
      "platforms": [
        {"at": [0, 0, 6], "size": [14, 1, 20], "exit": {"count": 3}},
        {"at": [0, 0, 32], "size": [14, 1, 16], "exit": {"count": 3}}
      ],
      "finish": {"at": [0, 0, 48]}
    })");
}

// The first object named `name` in the tree under `root` (depth first), inactive ones too.
eng::GameObject* FindIn(eng::GameObject& root, const std::string& name) {
    if (root.name() == name) return &root;
    for (eng::Transform* child : root.transform().Children()) {
        if (auto* found = FindIn(child->gameObject(), name)) return found;
    }
    // Null means no such name in the whole tree, which the callers check before using the result,
    // or expect not to happen.
    return nullptr;
}

// Looks for an error whose text begins with `prefix`, whatever follows it. The tests use it where
// the message may go on with further detail. Entries of other levels do not count.
bool LoggedStarting(const std::string& prefix) {
    for (const auto& e : eng::Log::Entries()) {
        // Searching backwards from position 0 can match only at the very start, so the same words
        // further into a message are not accepted.
        if (e.level == eng::LogLevel::Error && e.text.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

// Turns the parser's outcome into a string that can be compared: the CourseError text, or an empty
// string for an accepted course. An exception of another kind is not caught and fails the test.
std::string ErrorOf(const Json& j) {
    try {
        // The JSON is handed over in memory; the file name is there for the messages, so no such
        // file has to exist.
        content::ParseCourse(j, "c9_test.json");
    } catch (const content::CourseError& e) {
        return e.what();
    }
    return "";
}

TEST(CourseParse, MalformedCoursesAreTurnedDownNamingTheFileElementAndField) {
    // One change to the minimal course and the whole message it must give. Comparing the full text
    // pins the element's index and the field's name as well as the reason.
    struct Case {
        const char* pointer;  // the field to replace (JSON pointer)
        Json value;
        const char* message;
    };
    // Many values sit just past a limit. The second platform is 14 wide, so a pad 1.5 in from the
    // edge may stand at x 5.5 and 5.6 is refused; on the start platform, 20 long, the limit along
    // z is 8.5 and -8.6 is refused. Springs need 1 to the edge, so x 6.5 fails against 6. A gem at
    // z 20 or a free hat at z 45 is over a gap.
    const std::vector<Case> cases{
        {"/platforms/1/size", Json::array({14, 1}),
         "c9_test.json: platforms[1].size: expected three numbers"},
        {"/platforms/1/size", Json::array({14, 0, 16}),
         "c9_test.json: platforms[1].size: expected sizes above 0"},
        {"/platforms/1/sizee", Json::array({14, 1, 16}),
         "c9_test.json: platforms[1].sizee: unknown field"},
        {"/colour", "red", "c9_test.json: colour: unknown field"},
        {"/platforms/1/exit/variant", "sideways",
         "c9_test.json: platforms[1].exit.variant: expected one of plain, up, sky, front"},
        {"/platforms/1/exit/count", 7,
         "c9_test.json: platforms[1].exit.count: expected 1 to 4 slides"},
        {"/platforms/0/exit", Json{{"slides", Json::array({Json{{"x", 0}, {"trampo", "yes"}}})}},
         "c9_test.json: platforms[0].exit.slides[0].trampo: expected true or false"},
        {"/platforms/0/exit", Json{{"slides", Json::array({Json{{"x", 9}}})}},
         "c9_test.json: platforms[0].exit.slides[0].x: the slide lands off the next floor"},
        {"/platforms/1/rings/chooseone", 5,
         "c9_test.json: platforms[1].rings.chooseone: expected 1 to 4"},
        {"/platforms/0/at", Json::array({0, 2, 6}),
         "c9_test.json: platforms[0]: the start platform's top must be at y 0 covering x -5..5 at "
         "z 0"},
        {"/platforms/1/at", Json::array({0, 0, 70}),
         "c9_test.json: platforms[0].exit.slides[0]: slide length 43.5 outside 2.5..20"},
        {"/platforms/1/exit/elevator", Json{{"x", 0}},
         "c9_test.json: platforms[1].exit.elevator: the next floor must start 5.2 ahead and 8 "
         "higher"},
        {"/platforms/1/exit/landing", 9,
         "c9_test.json: platforms[1].exit.landing: racers must land 2 or more inside the next "
         "arrival area"},
        {"/gates", Json::array({Json{{"at", Json::array({0, 0, 30})}, {"sign", "divide"}}}),
         "c9_test.json: gates[0].sign: expected one of random, subtract, add, multiply"},
        {"/finish/at", Json::array({3, 0, 48}),
         "c9_test.json: finish.at: the finish is centred on x 0"},
        {"/gems", Json{{"at", Json::array({0, 1, 30})}}, "c9_test.json: gems: expected a list"},
        {"/gems", Json::parse(R"([{"at": [0, 1]}])"),
         "c9_test.json: gems[0].at: expected three numbers"},
        {"/keys", Json::parse(R"([{"pos": [0, 1, 30]}])"),
         "c9_test.json: keys[0].pos: unknown field"},
        {"/keys", Json::parse(R"([{}])"), "c9_test.json: keys[0].at: missing"},
        {"/gems", Json::parse(R"([{"at": [0, 1.2, 30]}, {"at": [0, 1.2, 20]}])"),
         "c9_test.json: gems[1].at: not over a floor (0.5 to 3 above a platform or the finish "
         "floor)"},
        {"/keys", Json::parse(R"([{"at": [0, 4, 30]}])"),
         "c9_test.json: keys[0].at: not over a floor (0.5 to 3 above a platform or the finish "
         "floor)"},
        {"/platforms/1/pad", Json::parse(R"({"kind": "turbo", "at": [0, 0]})"),
         "c9_test.json: platforms[1].pad.kind: expected one of speed, freeze, random, none"},
        {"/platforms/1/pad", Json::parse(R"({"at": [0, 0]})"),
         "c9_test.json: platforms[1].pad.kind: missing"},
        {"/platforms/1/pad", Json::parse(R"({"kind": "speed"})"),
         "c9_test.json: platforms[1].pad.at: missing"},
        {"/platforms/1/pad", Json::parse(R"({"kind": "speed", "at": [0, 0, 1]})"),
         "c9_test.json: platforms[1].pad.at: expected two numbers"},
        {"/platforms/1/pad", Json::parse(R"({"kind": "speed", "at": [0, 0], "power": 3})"),
         "c9_test.json: platforms[1].pad.power: unknown field"},
        {"/platforms/1/pad", Json::parse(R"({"kind": "freeze", "at": [5.6, 0]})"),
         "c9_test.json: platforms[1].pad.at: the pad must stand on its platform, 1.5 or more in "
         "from the edges"},
        {"/platforms/0/pad", Json::parse(R"({"kind": "freeze", "at": [0, -8.6]})"),
         "c9_test.json: platforms[0].pad.at: the pad must stand on its platform, 1.5 or more in "
         "from the edges"},
        {"/platforms/1/pad", "speed", "c9_test.json: platforms[1].pad: expected an object"},
        // The small triggers: where they stand, what a trampoline throws onto, their sizes.
        {"/trampolines", Json::parse(R"([{"at": [6, 0, 32]}])"),
         "c9_test.json: trampolines[0].at: the trampoline must stand on a platform's top, 1.5 or "
         "more in from its edges"},
        {"/trampolines", Json::parse(R"([{"at": [0, 1, 32]}])"),
         "c9_test.json: trampolines[0].at: the trampoline must stand on a platform's top, 1.5 or "
         "more in from its edges"},
        {"/trampolines", Json::parse(R"([{"at": [5, 0, 32]}])"),
         "c9_test.json: trampolines[0].at: the trampoline throws racers off the next floor"},
        {"/trampolines", Json::parse(R"([{"at": [0, 0, 6], "landing": 1}])"),
         "c9_test.json: trampolines[0].landing: racers must land 2 or more inside the next "
         "arrival area"},
        {"/trampolines", Json::parse(R"([{"at": [0, 0, 6], "landing": 7}])"),
         "c9_test.json: trampolines[0].landing: racers must land 2 or more inside the next "
         "arrival area"},
        {"/trampolines", Json::parse(R"([{"landing": 3}])"),
         "c9_test.json: trampolines[0].at: missing"},
        {"/springs", Json::parse(R"([{"at": [0, 0.5, 32]}])"),
         "c9_test.json: springs[0].at: not on a floor (its top, 1 or more in from the edges)"},
        {"/springs", Json::parse(R"([{"at": [6.5, 0, 32]}])"),
         "c9_test.json: springs[0].at: not on a floor (its top, 1 or more in from the edges)"},
        {"/stars", Json::parse(R"([{"at": [0, 0, 20]}])"),
         "c9_test.json: stars[0].at: not on a floor (its top, 1 or more in from the edges)"},
        {"/checkpoints", Json::parse(R"([{"at": [0, 0, 32], "width": 40}])"),
         "c9_test.json: checkpoints[0].width: expected a width of 2 to 30"},
        {"/confetti", Json::parse(R"([{"at": [0, 0, 32], "colour": "red"}])"),
         "c9_test.json: confetti[0].colour: unknown field"},
        {"/fallingPieces", Json::parse(R"([{"at": [-8, 0, 24], "length": 0.5}])"),
         "c9_test.json: fallingPieces[0].length: expected a length of 1.2 to 60"},
        {"/fallingPieces", Json::parse(R"([{"at": [-8, 0, 24], "seconds": 0}])"),
         "c9_test.json: fallingPieces[0].seconds: expected a sweep of 0.5 to 60"},
        {"/fallingPieces", Json::parse(R"([{"at": [-8, 0, 24], "xrotate": 1}])"),
         "c9_test.json: fallingPieces[0].xrotate: expected true or false"},
        {"/pickups", Json::parse(R"([{"at": [0, 5, 32]}])"),
         "c9_test.json: pickups[0].at: not over a floor (0.5 to 3 above a platform or the finish "
         "floor)"},
        {"/freeHat", Json::array({0, 0, 32}), "c9_test.json: freeHat: expected an object"},
        {"/freeHat", Json::parse(R"({"at": [0, 0, 45]})"),
         "c9_test.json: freeHat.at: not on a floor (its top, 1 or more in from the edges)"},
        {"/bars", Json::parse(R"([{"at": [-7.5, 1, 6], "length": 100}])"),
         "c9_test.json: bars[0].length: expected a length of 1.2 to 60"},
    };
    for (const Case& c : cases) {
        // A fresh copy each time, so no case sees the change made by the one before it.
        Json j = Minimal();
        // Writing through a JSON pointer also creates what is not there yet.
        // "/platforms/1/rings/chooseone" makes the `rings` object on the way, and "/colour" adds a
        // new field.
        j[Json::json_pointer(c.pointer)] = c.value;
        EXPECT_EQ(ErrorOf(j), c.message) << c.pointer;
    }
    // A field that is absent cannot be made by replacing a value, so these two courses are cut
    // down by hand.
    Json noFinish = Minimal();
    noFinish.erase("finish");
    EXPECT_EQ(ErrorOf(noFinish), "c9_test.json: finish: missing");
    Json onePlatform = Minimal();
    onePlatform["platforms"].erase(1);
    EXPECT_EQ(ErrorOf(onePlatform),
              "c9_test.json: platforms: expected the start platform and at least one more");
    // The unchanged course must pass; otherwise the messages above might not come from the changed
    // field.
    EXPECT_EQ(ErrorOf(Minimal()), "");
}

// N copies of one list entry.
Json Copies(std::size_t n, const Json& entry) { return Json(std::vector<Json>(n, entry)); }

// Numbers a float cannot hold or no course needs, and more pieces than a course can race with,
// are turned down before anything is built; the limits themselves are accepted.
TEST(CourseParse, NumbersSizesAndCountsBeyondTheirLimitsAreTurnedDown) {
    // The same shape as in the test above, with an empty message added for values that must be
    // accepted.
    struct Case {
        const char* pointer;
        Json value;
        const char* message;  // empty: accepted
    };
    // These entries are sound on their own, so when a list of copies is refused it is for their
    // number. The copies share one spot, and the accepted lists of 64 show that entries may
    // overlap.
    const Json gem = Json::parse(R"({"at": [0, 1.2, 30]})");
    const Json gate = Json::parse(R"({"at": [0, 0, 30]})");
    const Json platform = Minimal()["platforms"][1];
    const Json trampoline = Json::parse(R"({"at": [0, 0, 32]})");
    const Json spring = Json::parse(R"({"at": [0, 0, 30]})");
    // Stands at x -8, outside the floor that ends at -7: rows of pieces and bars are not held to
    // standing on a floor as springs and stars are.
    const Json row = Json::parse(R"({"at": [-8, 0, 24]})");
    // Limits are tried from both sides: 41 finish blocks are refused and 40 accepted, 65 gems
    // refused and 64 accepted. 1e39 fits the double that JSON is read into but not a float. The
    // largest unsigned and smallest signed 64-bit numbers must be refused before they are
    // narrowed, as the unsigned one would otherwise turn into -1 in an int.
    const std::vector<Case> cases{
        {"/finish/at", Json::array({0, 1e308, 126}),
         "c9_test.json: finish.at: expected numbers within -10000..10000"},
        {"/platforms/1/at", Json::array({0, 0, 20001}),
         "c9_test.json: platforms[1].at: expected numbers within -10000..10000"},
        {"/platforms/1/rings/area", Json::array({1e39, 5}),
         "c9_test.json: platforms[1].rings.area: expected numbers within -10000..10000"},
        {"/platforms/1/exit/landing", -1e300,
         "c9_test.json: platforms[1].exit.landing: expected a number within -10000..10000"},
        {"/platforms/1/size", Json::array({14, 1, 1000}),
         "c9_test.json: platforms[1].size: expected sizes of at most 400"},
        {"/finish/trigger", Json::array({12, 6, 401}),
         "c9_test.json: finish.trigger: expected sizes of at most 400"},
        {"/doors", Json::parse(R"([{"at": [0, 0, 28], "width": 9000}])"),
         "c9_test.json: doors[0]: expected a width and height of at most 400"},
        {"/platforms/1/exit/toboggan", Json::parse(R"({"x": 0, "length": 5000, "drop": 0})"),
         "c9_test.json: platforms[1].exit.toboggan.length: expected at most 400"},
        {"/finish/blocks", 1000000,
         "c9_test.json: finish.blocks: expected a whole number within -10000..10000"},
        {"/finish/blocks", std::numeric_limits<std::uint64_t>::max(),
         "c9_test.json: finish.blocks: expected a whole number within -10000..10000"},
        {"/platforms/1/exit/count", std::numeric_limits<std::int64_t>::min(),
         "c9_test.json: platforms[1].exit.count: expected a whole number within -10000..10000"},
        {"/finish/blocks", 41, "c9_test.json: finish.blocks: expected 0 to 40 blocks"},
        {"/platforms/1/rings/count", 101,
         "c9_test.json: platforms[1].rings.count: expected 0 to 100 rings"},
        {"/platforms/1/exit", Json{{"slides", Copies(9, Json{{"x", 0}})}},
         "c9_test.json: platforms[1].exit.slides: expected at most 8 slides"},
        {"/gates", Copies(65, gate), "c9_test.json: gates: expected at most 64 gates"},
        {"/doors", Copies(33, gate), "c9_test.json: doors: expected at most 32 doors"},
        {"/gems", Copies(65, gem), "c9_test.json: gems: expected at most 64 gems"},
        {"/keys", Copies(17, gem), "c9_test.json: keys: expected at most 16 keys"},
        {"/platforms", Copies(65, platform),
         "c9_test.json: platforms: expected at most 64 platforms"},
        {"/platforms/1/pad", Json::parse(R"({"kind": "speed", "at": [1e30, 0]})"),
         "c9_test.json: platforms[1].pad.at: expected numbers within -10000..10000"},
        {"/trampolines", Copies(17, trampoline),
         "c9_test.json: trampolines: expected at most 16 trampolines"},
        {"/springs", Copies(33, spring), "c9_test.json: springs: expected at most 32 springs"},
        {"/fallingPieces", Copies(17, row),
         "c9_test.json: fallingPieces: expected at most 16 rows"},
        {"/stars", Copies(17, spring), "c9_test.json: stars: expected at most 16 stars"},
        {"/pickups", Copies(33, gem), "c9_test.json: pickups: expected at most 32 pickups"},
        {"/bars", Copies(33, row), "c9_test.json: bars: expected at most 32 bars"},
        {"/fallingPieces", Json::parse(R"([{"at": [-8, 0, 24], "delay": 1e30}])"),
         "c9_test.json: fallingPieces[0].delay: expected a number within -10000..10000"},
        // At the limits.
        {"/platforms/1/pad", Json::parse(R"({"kind": "speed", "at": [-5.5, 6.5]})"), ""},
        {"/finish/blocks", 40, ""},
        {"/platforms/1/rings/count", 100, ""},
        {"/gems", Copies(64, gem), ""},
        {"/gates", Copies(64, gate), ""},
        {"/trampolines", Copies(16, trampoline), ""},
        {"/fallingPieces", Json::parse(R"([{"at": [-8, 0, 24], "length": 60, "seconds": 60}])"),
         ""},
        {"/checkpoints", Json::parse(R"([{"at": [0, 0, 32], "width": 30}])"), ""},
        {"/dead", Json::parse(R"({"at": [0, -10000, 0], "size": [10000, 10, 10000]})"), ""},
    };
    for (const Case& c : cases) {
        Json j = Minimal();
        j[Json::json_pointer(c.pointer)] = c.value;
        // For the cases at the limits both sides are empty strings, so the same comparison covers
        // accepting and refusing.
        EXPECT_EQ(ErrorOf(j), c.message) << c.pointer;
    }
    // A long unknown key is named, cut short.
    Json longKey = Minimal();
    // The key is 100000 characters long, and the message shows the first 60 followed by three
    // dots.
    longKey[std::string(100000, 'k')] = 1;
    EXPECT_EQ(ErrorOf(longKey), "c9_test.json: " + std::string(60, 'k') + "...: unknown field");
    // A line break in a key is shown escaped: the message stays on one line.
    Json brokenKey = Minimal();
    // The line feed comes out as \x0A and the carriage return as \x0D, the characters' codes in
    // hexadecimal, so a key taken from a file cannot split a log message in two.
    brokenKey["fin\nish\r"] = 1;
    EXPECT_EQ(ErrorOf(brokenKey), "c9_test.json: fin\\x0Aish\\x0D: unknown field");
}

// Works the landing points out by hand. With a count of 3 the slides stand at x -4, 0 and 4, and
// each keeps its x on landing. The height is 1 above the next floor.
TEST(CourseParse, SlidesLandInsideTheNextArrivalAreaAtTheirOwnX) {
    // The second platform is centred on z 32 and is 16 long, so its arrival edge is at z 24 and
    // the first platform's slides land at 27.
    const content::CourseDesc c = content::ParseCourse(Minimal(), "c9_test.json");
    const auto points = c.LandingPoints(0);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0], glm::vec3(-4.0f, 1.0f, 27.0f));  // 3 past the arrival edge at z 24
    EXPECT_EQ(points[2], glm::vec3(4.0f, 1.0f, 27.0f));
    // LandingPoints() of the last platform uses the finish floor, which begins at z 48: 48 plus 3
    // is 51.
    EXPECT_EQ(c.LandingPoints(1)[1], glm::vec3(0.0f, 1.0f, 51.0f));  // on the finish floor
}

// Builds courses from JSON inside a running game scene. The scene has to be booted first, because
// some of the tests use the player and the collectables that GameManager gives access to.
class CourseBuildTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        Boot();
    }
    // Goes the whole way from JSON to live objects: parse, build the prefab, instantiate it and
    // run one frame. A malformed course throws out of ParseCourse and fails the test. The returned
    // root belongs to the engine; a test that spawns more than once destroys it itself.
    eng::GameObject& Spawn(const Json& j) {
        // Kept in a member, so the template outlives this call. The next Spawn() replaces it.
        prefab = content::CoursePrefab(content::ParseCourse(j, "c9_test.json"));
        auto& root = engine.Instantiate(prefab);
        Frames(1);
        return root;
    }
    // The template of the latest course spawned.
    eng::Prefab prefab;
};

// Builds one course that has the slide variants, an elevator, gates, a door and a ring, then
// checks the links the game follows at run time: platform to sliding manager, platform to last
// platform, slides to landings, and the finish trigger's place under EndGame.
TEST_F(CourseBuildTest, TheCourseIsOneRootWithItsPlatformsFinishAndDeathVolumeWired) {
    Json j = Minimal();
    // Placed to suit the elevator, which needs the next floor 5.2 ahead and 8 higher. The second
    // platform ends at z 40, and this one, centred on 53.2 and 16 long, starts at 45.2 with its
    // top at y 8.
    j["platforms"].push_back(Json::parse(
        R"({"at": [0, 8, 53.2], "size": [14, 1, 16], "exit": {"count": 3, "variant": "sky"}})"));
    // Replaces the whole exit, so the count of 3 is gone and the two listed slides take its place,
    // one on either side of the elevator at x 0.
    j["platforms"][1]["exit"] = Json::parse(
        R"({"slides": [{"x": -4.5, "variant": "up", "elevator": true}, {"x": 4.5, "variant": "front"}],
            "elevator": {"x": 0}})");
    // The finish moves up to y 8 along with the last platform and starts 8.8 past that platform's
    // end at z 61.2.
    j["finish"]["at"] = Json::array({0, 8, 70});
    j["gates"] = Json::parse(
        R"([{"at": [-4, 0, 36], "sign": "subtract"}, {"at": [4, 0, 36], "sign": "multiply"}])");
    j["doors"] = Json::parse(R"([{"at": [0, 0, 28]}])");
    j["rainbow"] = Json::array({5, 0, 30});
    eng::GameObject& root = Spawn(j);

    std::vector<PlatScript*> plats;
    // Platforms are named by their place in the file, counted from 0.
    for (int i = 0; i < 3; ++i) {
        auto* o = FindIn(root, "Platform" + std::to_string(i));
        ASSERT_NE(o, nullptr) << i;
        EXPECT_EQ(o->tag(), "Sol");
        // The respawn point has to be the platform's first child; its position among the children
        // is checked here, not just its presence.
        EXPECT_EQ(o->Child(0)->name(), "Respawn");
        plats.push_back(o->GetComponent<PlatScript>());
        ASSERT_NE(plats.back(), nullptr);
        // These two are ASSERTs because the checks below go through the manager without testing it
        // again.
        ASSERT_TRUE(plats.back()->slidMan);
        ASSERT_TRUE(plats.back()->torus);
        // The start platform deals at the race start: no arrival trigger.
        EXPECT_EQ(o->GetComponentInChildren<ActivatePlat>() != nullptr, i != 0) << i;
    }
    for (PlatScript* p : plats) {
        EXPECT_EQ(p->lastSlidMan.get(), plats.back()->slidMan.get());
        EXPECT_EQ(p->lastPlat.get(), &plats.back()->transform());
    }
    // The slides come back in the order of the file, so slides[0] is the "up" one at x -4.5 with
    // the elevator hook and slides[1] the "front" one.
    auto slides = plats[1]->slidMan->gameObject().GetComponentsInChildren<SlidingScript>();
    ASSERT_EQ(slides.size(), 2u);
    EXPECT_TRUE(slides[0]->up);
    EXPECT_TRUE(slides[0]->elevator);
    EXPECT_TRUE(slides[1]->front);
    EXPECT_TRUE(plats[2]->slidMan->gameObject().GetComponentInChildren<SlidingScript>()->sky);
    EXPECT_NE(root.GetComponentInChildren<Elevator>(), nullptr);

    // The numbers are compared as a list, so both the values and the order of the gates count:
    // "subtract" gives 1 and "multiply" gives 11.
    std::vector<int> randomize;
    for (auto* g : root.GetComponentsInChildren<GateRegular>(true))
        randomize.push_back(g->randomize);
    EXPECT_EQ(randomize, (std::vector<int>{1, 11}));
    EXPECT_EQ(root.GetComponentsInChildren<Door>(true).size(),
              2u);  // the swing door, the finish door
    EXPECT_NE(FindIn(root, "RainbowRing"), nullptr);

    auto* end = root.GetComponentInChildren<EndGame>();
    ASSERT_NE(end, nullptr);
    auto* trigger = FindIn(end->gameObject(), "FinishTrigger");
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->tag(), "Finish");
    EXPECT_EQ(trigger->Parent(), &end->gameObject());
    EXPECT_TRUE(trigger->GetComponent<eng::BoxCollider>()->isTrigger);
    ASSERT_NE(FindIn(end->gameObject(), "FinishFloor"), nullptr);
    // The finish floor has a tag of its own, unlike the platforms' "Sol", so code looking for
    // "Sol" floors passes it by.
    EXPECT_EQ(FindIn(end->gameObject(), "FinishFloor")->tag(), "Sol2");
    // Every landing of the last slides lies inside the finish trigger.
    auto* box = trigger->GetComponent<eng::BoxCollider>();
    for (auto* s : plats.back()->slidMan->gameObject().GetComponentsInChildren<SlidingScript>()) {
        // Brings the landing into the box's own space, measured from its centre, so that each axis
        // can be compared with half the size.
        const glm::vec3 local = s->dest->Position() - trigger->transform().Position() - box->center;
        EXPECT_LE(std::abs(local.x), box->size.x / 2.0f);
        EXPECT_LE(std::abs(local.y), box->size.y / 2.0f);
        EXPECT_LE(std::abs(local.z), box->size.z / 2.0f);
    }

    auto* dead = FindIn(root, "DeathVolume");
    ASSERT_NE(dead, nullptr);
    EXPECT_EQ(dead->tag(), "Dead");
    const auto* deadBox = dead->GetComponent<eng::BoxCollider>();
    // The upper face is the object's height plus half the box's height. The floors here lie at y 0
    // and y 8, and the depth is measured from the lower ones, so the result is -12 and not -4.
    EXPECT_NEAR(dead->transform().Position().y + deadBox->size.y / 2.0f, -12.0f,
                0.01f);  // 12 under the lowest floor
}

// Puts one or two of the small elements on the minimal course and checks the ones with links or
// derived sizes in detail; the others are checked by name. The markers on the last platform are
// covered as well.
TEST_F(CourseBuildTest, TheSmallTriggersStandWhereTheCourseSaysAndTheEndIsMarked) {
    Json j = Minimal();
    // One trampoline slide beside a plain one, so that the difference between them can be checked
    // below.
    j["platforms"][0]["exit"] = Json::parse(R"({"slides": [{"x": -4, "trampo": true}, {"x": 4}]})");
    // The first trampoline states its landing and the second leaves it out, which shows the
    // default of 3.
    j["trampolines"] = Json::parse(R"([{"at": [3, 0, 34], "landing": 4}, {"at": [0, 0, 32]}])");
    j["springs"] = Json::parse(R"([{"at": [-5, 0, 30]}])");
    j["fallingPieces"] = Json::parse(R"([{"at": [-7.5, 0, 24], "length": 5}])");
    j["checkpoints"] = Json::parse(R"([{"at": [0, 0, 27]}])");
    j["confetti"] = Json::parse(R"([{"at": [0, 0, 50], "width": 10}])");
    j["stars"] = Json::parse(R"([{"at": [0, 0, 12]}])");
    j["pickups"] = Json::parse(R"([{"at": [5, 1.2, 30]}])");
    j["freeHat"] = Json::parse(R"({"at": [-5, 0, 36]})");
    j["bars"] = Json::parse(R"([{"at": [7.5, 1, 6], "length": 18}])");
    eng::GameObject& root = Spawn(j);

    // The trampolines throw onto the next floor at their own x, `landing` past its arrival
    // edge; the second one, from the last platform, onto the finish floor.
    auto* first = FindIn(root, "Trampoline0");
    ASSERT_NE(first, nullptr);
    auto* t = first->GetComponent<TrampoScript>();
    // A script without a destination would be dereferenced on the next lines, so both are required
    // at once.
    ASSERT_TRUE(t && t->destination);
    EXPECT_EQ(first->tag(), "Trampo");
    // The trampoline stands on the second platform, the last one here, so it throws onto the
    // finish floor that begins at z 48: with a landing of 4 that is z 52. Its x of 3 is kept and
    // the point is 1 above the floor. The default landing gives 51.
    EXPECT_EQ(t->destination->Position(), glm::vec3(3.0f, 1.0f, 52.0f));
    EXPECT_EQ(FindIn(root, "Trampoline1")->GetComponent<TrampoScript>()->destination->Position(),
              glm::vec3(0.0f, 1.0f, 51.0f));
    // The trampoline slide's own trampoline, before its entrance, throws to the slide's landing.
    auto* plat0 = FindIn(root, "Platform0")->GetComponent<PlatScript>();
    // Inactive slides are included, so the list matches the two in the file whatever their state.
    auto slides = plat0->slidMan->gameObject().GetComponentsInChildren<SlidingScript>(true);
    ASSERT_EQ(slides.size(), 2u);
    auto* own = slides[0]->trampoGo->GetComponentInChildren<TrampoScript>();
    ASSERT_NE(own, nullptr);
    // It is the very same transform as the slide's landing, not another one at an equal position,
    // so moving the slide's landing moves the throw with it.
    EXPECT_EQ(own->destination.get(), slides[0]->dest.get());
    // Racers run along +z, so a smaller z comes first: the trampoline lies more than 2 before the
    // slide's jumper.
    EXPECT_LT(own->transform().Position().z, slides[0]->jumper->transform().Position().z - 2.0f);
    // The plain slide has a `trampoGo` object too, but no trampoline under it, not even an
    // inactive one.
    EXPECT_EQ(slides[1]->trampoGo->GetComponentInChildren<TrampoScript>(true), nullptr);

    // A row of 5 is four pieces 1.2 apart, with its "Deleter".
    auto* row = FindIn(root, "FallingPieces0");
    ASSERT_NE(row, nullptr);
    // 5 divided by 1.2 is about 4.2, which makes four whole pieces.
    EXPECT_EQ(row->GetComponentsInChildren<GoDown>().size(), 4u);
    EXPECT_EQ(FindIn(*row, "Deleter")->tag(), "Deleter");
    EXPECT_EQ(root.GetComponentsInChildren<CyParts>().size(), 1u);
    // 18 divided by 1.2 is exactly 15, the number of pieces the bar reports as built.
    EXPECT_EQ(root.GetComponentsInChildren<CyParts>()[0]->Built(), 15);  // 18 in pieces of 1.2
    for (const char* name : {"Spring0", "Checkpoint0", "Confetti0", "Stars0", "Pickup0", "FreeHat"})
        EXPECT_NE(FindIn(root, name), nullptr) << name;

    // The last platform, and the end bar after its slides, carry their markers.
    auto* last = FindIn(root, "Platform1");
    EXPECT_NE(last->GetComponent<FinalScript>(), nullptr);
    // Together with the check above, this shows that no platform but the last one carries the
    // marker.
    EXPECT_EQ(root.GetComponentsInChildren<FinalScript>().size(), 1u);
    // The EndBar sits on the same object as the last platform's sliding manager, not on the
    // platform itself.
    auto* endBar = last->GetComponent<PlatScript>()->slidMan->GetComponent<EndBar>();
    ASSERT_NE(endBar, nullptr);
    ASSERT_TRUE(endBar->sc);
    // The bar's slide script must be on a direct child of the object that holds the EndBar.
    EXPECT_EQ(endBar->sc->gameObject().Parent(), &endBar->gameObject());
}

// Tests the reading of course folders without a scene. Each test fills an empty temporary folder,
// then calls CourseLists(), which reads the folder on that first call and keeps the result.
class CourseListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number in the name keeps test programs running side by side out of each
        // other's folders.
        dir = std::filesystem::temp_directory_path() /
              ("torus_courses_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        ::setenv("TORUS_COURSES_DIR", dir.c_str(), 1);
        // Lists kept from an earlier test would be returned in place of this folder's, so they are
        // dropped once the variable is set.
        content::ResetCourseLists();
        // The tests count errors exactly, so the log has to start empty.
        eng::Log::Clear();
    }
    void TearDown() override {
        ::unsetenv("TORUS_COURSES_DIR");
        // The templates read from this folder must not reach the next test, which may use another
        // folder.
        content::ResetCourseLists();
        std::filesystem::remove_all(dir);
    }
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before the loader reads it.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
    }
    std::filesystem::path dir;
};

// Mixes good entries with three kinds of bad ones: a course with a wrong field, text that is not
// JSON, and a name with no file behind it.
TEST_F(CourseListTest, ABadCourseIsLeftOutWithOneErrorAndTheOthersStayInOrder) {
    Write("good_a.json", Minimal().dump());
    Json bad = Minimal();
    // Valid JSON with a size of two numbers, so this file passes the reader and is refused by the
    // course parser.
    bad["platforms"][1]["size"] = Json::array({14, 1});
    Write("bad.json", bad.dump());
    // The text ends inside the list, so the JSON reader itself refuses it.
    Write("broken.json", "{ \"platforms\": [");
    Write("good_b.json", Minimal().dump());
    Write("lists.json", R"({"levels2": ["good_a", "bad", "broken", "missing", "good_b"],
                            "levels3": ["good_b", "bad"]})");
    // Everything has to be written before this line, as this call does the reading. The reference
    // stays in use for the rest of the test.
    const auto& lists = content::CourseLists();
    EXPECT_EQ(lists.names2, (std::vector<std::string>{"good_a", "good_b"}));
    EXPECT_EQ(lists.names3, (std::vector<std::string>{"good_b"}));
    // "good_b" is second in the first list and first in the other, and both entries point to the
    // same template.
    EXPECT_EQ(lists.levels3[0], lists.levels2[1]);  // one template per course
    EXPECT_TRUE(eng::Log::Contains("bad.json: platforms[1].size: expected three numbers",
                                   eng::LogLevel::Error));
    EXPECT_TRUE(LoggedStarting("broken.json: not valid JSON"));
    EXPECT_TRUE(eng::Log::Contains("missing.json: cannot be read", eng::LogLevel::Error));
    // Five bad or good entries are listed under levels2, of which "bad", "broken" and "missing"
    // fail: three errors.
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), 3u);  // "bad" listed twice, reported once
    // Read once: the templates stay where they are.
    const eng::Prefab* first = lists.levels2[0];
    EXPECT_EQ(content::CourseLists().levels2[0], first);
    EXPECT_EQ(content::FindCourse("good_a"), first);
    // A refused course cannot be found by name either; the answer is null, not an empty template.
    EXPECT_EQ(content::FindCourse("bad"), nullptr);
}

// Mutated copies of a shipped course, each broken one way a hostile or damaged file may be,
// and names that reach outside the folder: each is refused with its one reason, and the list
// goes on with the courses after it.
TEST_F(CourseListTest, HostileFilesAndNamesAreRefusedAndTheListGoesOn) {
    // The source is a real course, so what gets a copy refused is the one change made to it.
    const std::string shipped = *eng::ReadTextFile(std::filesystem::path(TORUS_SOURCE_DIR) /
                                                   "content/courses/c1_tutorial.json");
    const Json course = Json::parse(shipped);
    Write("good.json", shipped);
    Write("good_b.json", shipped);
    // Changes one field of the shipped course and returns the text. The original stays as it was,
    // because the change is made on a copy.
    auto mutated = [&](const char* pointer, const Json& value) {
        Json j = course;
        j[Json::json_pointer(pointer)] = value;
        return j.dump();
    };
    // Texts no JSON value holds: placed over a marker.
    auto spliced = [&](const char* pointer, const std::string& text) {
        // The marker is a plain string, so the course can still be written out as JSON. The marker
        // and its two quotes, five characters, are then replaced by the raw text.
        std::string out = mutated(pointer, "@@@");
        out.replace(out.find("\"@@@\""), 5, text);
        return out;
    };
    // 1e308 still fits a double, so the file is read without trouble and the course's own range
    // check refuses it. In the next file 1e400 fits no double, so the reader stops before the
    // course is looked at.
    Write("far.json", mutated("/finish/at", Json::array({0, 1e308, 126})));
    Write("huge.json", spliced("/finish/at", "[-4, 1e400, 86.8]"));
    // The brackets are balanced, so depth is the one thing wrong here. 100000 levels would need a
    // very deep stack in a reader that calls itself for each level.
    Write("deep.json", spliced("/gates", std::string(100000, '[') + std::string(100000, ']')));
    Write("blocks.json", mutated("/finish/blocks", 1000000));
    // 100000 is outside the general number range of 10000, so that message comes before the limit
    // of 100 rings is reached.
    Write("rings.json", mutated("/platforms/1/rings", Json{{"count", 100000}}));
    // Leading spaces are allowed in JSON, so the content is sound and the size alone is at fault:
    // 1048576 spaces are a full MiB before the course even begins.
    Write("big.json", std::string(1 << 20, ' ') + shipped);
    std::filesystem::create_directory(dir / "folder.json");
    // Opening a pipe for reading normally waits until something opens it for writing, and nothing
    // here does. A loader that opened it without checking the kind of file first would hang the
    // test.
    ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);
    // A sound course in a folder under the course folder: reachable only by a path.
    std::filesystem::create_directory(dir / "sub");
    // The file is a good course, so if "sub/inner" is refused it is because of the name and not
    // the content.
    std::ofstream(dir / "sub" / "inner.json") << shipped;
    // The refused names stand at places 9 to 12 of levels2, counted from 0, and the messages below
    // name those places. "good_b" comes last, to show that the reading goes on after them.
    Write("lists.json",
          R"({"levels2": ["good", "far", "huge", "deep", "blocks", "rings", "big", "folder",
                                        "pipe", "../../../../etc/passwd", "sub/inner", "..", "", "good_b"],
                            "levels3": ["sub/inner", "good_b"]})");

    const auto& lists = content::CourseLists();
    // The first and the last entry survive with twelve refused ones between them.
    EXPECT_EQ(lists.names2, (std::vector<std::string>{"good", "good_b"}));
    EXPECT_EQ(lists.names3, (std::vector<std::string>{"good_b"}));
    for (const char* reason : {
             "far.json: finish.at: expected numbers within -10000..10000",
             "huge.json: a number too large to read",
             "deep.json: nested deeper than 32 levels",
             "blocks.json: finish.blocks: expected a whole number within -10000..10000",
             "rings.json: platforms[1].rings.count: expected a whole number within -10000..10000",
             "big.json: larger than 1 MiB",
             "folder.json: not a regular file",
             "pipe.json: not a regular file",
             "lists.json: levels2[9]: expected a course file name without folders",
             "lists.json: levels2[10]: expected a course file name without folders",
             "lists.json: levels2[11]: expected a course file name without folders",
             "lists.json: levels2[12]: expected a course file name without folders",
             "lists.json: levels3[0]: expected a course file name without folders",
         }) {
        EXPECT_TRUE(eng::Log::Contains(reason, eng::LogLevel::Error)) << reason;
    }
    // Eight files and five names are refused. A count as well as the texts makes sure that none of
    // them is reported twice.
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), 13u);
}

// The lists file itself is read the same careful way.
TEST_F(CourseListTest, AListFileThatIsNotARegularFileOrTooDeepLeavesBothListsEmpty) {
    // Each case makes its own lists.json through a function, because it may be a folder, a pipe or
    // a text file.
    struct Case {
        std::function<void()> make;
        const char* reason;
    };
    // The deep list is also left unclosed after 50000 brackets, yet the depth is what gets
    // reported, so the limit applies before the end of the text is reached.
    const std::vector<Case> cases{
        {[&] { std::filesystem::create_directory(dir / "lists.json"); },
         "lists.json: not a regular file"},
        {[&] { ASSERT_EQ(::mkfifo((dir / "lists.json").c_str(), 0600), 0); },
         "lists.json: not a regular file"},
        {[&] { Write("lists.json", R"({"levels2": )" + std::string(50000, '[')); },
         "lists.json: nested deeper than 32 levels"},
        {[&] { Write("lists.json", R"({"levels2": [1e999]})"); },
         "lists.json: a number too large to read"},
    };
    for (const Case& c : cases) {
        // Removes whatever the last case put there, folder, pipe or file. At the first case there
        // is nothing yet, which remove_all accepts.
        std::filesystem::remove_all(dir / "lists.json");
        // Without this the empty lists kept from the last case would be returned and the new
        // lists.json would not be read.
        content::ResetCourseLists();
        eng::Log::Clear();
        c.make();
        const auto& lists = content::CourseLists();
        // Both lists must be empty even where the text at fault stands under levels2.
        EXPECT_TRUE(lists.levels2.empty() && lists.levels3.empty()) << c.reason;
        EXPECT_TRUE(LoggedStarting(c.reason)) << c.reason;
    }
}

// The game scene through a course folder whose first course is a bad file: the scene is built
// and plays the next course.
class CourseFolderSceneTest : public GameSceneTest {
protected:
    // The folder, the variable and the reset come before the base fixture's set-up, so nothing it
    // does can read courses from another place. The test writes its files afterwards and then
    // loads the scene.
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("torus_scene_courses_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        ::setenv("TORUS_COURSES_DIR", dir.c_str(), 1);
        content::ResetCourseLists();
        GameSceneTest::SetUp();
    }
    void TearDown() override {
        ::unsetenv("TORUS_COURSES_DIR");
        content::ResetCourseLists();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

// Runs the scene itself on a folder with a bad course in front, to show that a refused course
// leaves the game with something to race on.
TEST_F(CourseFolderSceneTest, ABadFirstCourseIsSkippedAndTheSceneRacesOnTheNext) {
    const std::string shipped = *eng::ReadTextFile(std::filesystem::path(TORUS_SOURCE_DIR) /
                                                   "content/courses/c1_tutorial.json");
    std::ofstream(dir / "good.json") << shipped;
    // Parsing and writing out again gives compact text with no spaces, in the file's own field
    // order, so the search text below matches however the shipped file is laid out.
    std::string huge = Json::parse(shipped).dump();
    const std::string finish = "\"finish\":{\"at\":[";
    // Without this check a changed field order would make the insert below fail with an exception
    // instead of a clear message.
    ASSERT_NE(huge.find(finish), std::string::npos);
    // Puts the number first in the finish position. It fits no double, so the file is refused
    // while it is being read.
    huge.insert(huge.find(finish) + finish.size(), "1e400,");
    std::ofstream(dir / "huge.json") << huge;
    // The bad course leads both lists, so the outcome does not depend on which list the scene
    // takes its course from.
    std::ofstream(dir / "lists.json")
        << R"({"levels2": ["huge", "good"], "levels3": ["huge", "good"]})";

    // Seeded before the scene loads, so that any random choice made while loading is the same in
    // each run.
    engine.random().Seed(5);
    engine.LoadSceneNow(content::kGameScene);
    engine.Step(kFrame);
    auto* pattern = engine.FindObjectOfType<LevelPattern>();
    ASSERT_NE(pattern, nullptr);
    ASSERT_TRUE(pattern->spawnedCourse);
    // The course's root carries the file's name without the extension, which is how the spawned
    // course is told apart.
    EXPECT_EQ(pattern->spawnedCourse->name(), "good");
    EXPECT_FALSE(engine.FindObjectsOfType<PlatScript>().empty());
    EXPECT_TRUE(eng::Log::Contains("huge.json: a number too large to read", eng::LogLevel::Error));
}

// The folder exists but holds nothing. That gives empty lists and a logged error, not an
// exception.
TEST_F(CourseListTest, WithoutAListFileBothListsAreEmpty) {
    const auto& lists = content::CourseLists();
    EXPECT_TRUE(lists.levels2.empty());
    EXPECT_TRUE(lists.levels3.empty());
    EXPECT_TRUE(LoggedStarting("lists.json: cannot be read"));
}

// A course's first key is offered while the player holds at most two, its second while the
// player holds fewer than two; a key not offered leaves with its place.
TEST_F(CourseBuildTest, CourseKeysAreOfferedOnlyToAPlayerWhoCanStillUseThem) {
    // How many keys the player holds, and how many of the course's two are then on offer.
    struct Case {
        int held;
        std::size_t offered;
    };
    // Covers both limits: with 1 key held both are offered, with 2 the first alone, since the
    // second needs fewer than two, and with 3 neither.
    for (const Case& c : {Case{0, 2}, Case{1, 2}, Case{2, 1}, Case{3, 0}}) {
        Collectables& store = *GameManager::CollectablesScr;
        // The store may already hold keys, so it is emptied before the wanted number is added.
        // This must be done before the course is spawned, as that is when the offer is decided.
        store.RemoveKey(store.GetKeys());
        store.AddKey(c.held, false);
        Json j = Minimal();
        j["keys"] = Json::parse(R"([{"at": [5, 1.3, 34]}, {"at": [-5, 1.3, 34]}])");
        eng::GameObject& root = Spawn(j);
        Frames(1);  // a key not offered is gone by the next frame
        std::size_t offered = 0;
        // The places are direct children of the course's root, so one level is enough.
        for (eng::Transform* child : root.transform().Children()) {
            if (auto* m = child->gameObject().GetComponent<LootKeysManager>())
                offered += m->Placed() ? 1 : 0;
        }
        EXPECT_EQ(offered, c.offered) << "holding " << c.held;
        // The course is removed between cases, and the frame after it lets the removal finish
        // before the next one is spawned.
        engine.Destroy(root);
        Frames(1);
    }
}

// Follows the pickups from the course file to the player's score: where they stand in the tree,
// that they bob, and what a touch with a gem does.
TEST_F(CourseBuildTest, TrackGemsAndKeysFloatWhereTheyAreAndThePlayerTakesAGemForThree) {
    Json j = Minimal();
    // One gem floats over the second platform and the other over the finish floor, as both kinds
    // of floor are allowed.
    j["gems"] = Json::parse(R"([{"at": [-5, 1.2, 30]}, {"at": [0, 1.2, 50]}])");
    j["keys"] = Json::parse(R"([{"at": [5, 1.3, 34]}])");
    eng::GameObject& root = Spawn(j);

    std::vector<eng::GameObject*> gems, keys;
    // Gems are direct children of the root, while a key sits one level deeper under its place, so
    // the two are collected differently.
    for (eng::Transform* child : root.transform().Children()) {
        if (child->gameObject().CompareTag("Gem")) gems.push_back(&child->gameObject());
        // A key waits at a place of its own, offered by the place's key manager.
        if (child->gameObject().GetComponent<LootKeysManager>()) {
            for (eng::Transform* k : child->Children()) {
                if (k->gameObject().CompareTag("Key")) keys.push_back(&k->gameObject());
            }
        }
    }
    ASSERT_EQ(gems.size(), 2u);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(gems[1]->transform().Position(), glm::vec3(0.0f, 1.2f, 50.0f));
    EXPECT_TRUE(gems[0]->GetComponent<eng::BoxCollider>()->isTrigger);
    // The key's mesh is its first child: the racer shrinks it away on pickup. A player holding
    // no key is offered it where the course puts it.
    EXPECT_EQ(keys[0]->Child(0)->name(), "KeyMesh");
    EXPECT_TRUE(keys[0]->Child(0)->ActiveSelf());
    EXPECT_LT(glm::distance(keys[0]->transform().Position(), glm::vec3(5.0f, 1.3f, 34.0f)),
              0.05f);  // bobbing
    EXPECT_NE(keys[0]->GetComponent<KeyAnim>(), nullptr);
    EXPECT_TRUE(keys[0]->GetComponent<eng::BoxCollider>()->isTrigger);
    // Both bob: half a unit up within a second.
    const float keyY = keys[0]->transform().Position().y;
    // 30 frames are one second of play, the time in which the key must have risen.
    Frames(30);
    EXPECT_GT(keys[0]->transform().Position().y, keyY + 0.4f);

    auto* trigger = GameManager::Player->GetComponent<PlayerTrigger>();
    ASSERT_NE(trigger, nullptr);
    // Read before the touch, so the check measures the gain and not the total.
    const float score = GameManager::CollectablesScr->score;
    // The touch is delivered by calling the handler directly with the gem's collider, so the
    // player does not have to be moved there.
    trigger->OnTriggerEnter(*gems[0]->GetComponent<eng::BoxCollider>());
    EXPECT_FLOAT_EQ(GameManager::CollectablesScr->score, score + 3.0f);
    // The gem is not expected to vanish at once; after ten frames it must be switched off.
    Frames(10);
    EXPECT_FALSE(gems[0]->ActiveSelf());
}

}  // namespace
