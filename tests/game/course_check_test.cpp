// The course check: every course of both lists loads, each platform is its own island of the
// navigation mesh, and every slide lands on the next platform's mesh inside its arrival
// trigger (the last slides inside the "Finish" trigger). Together the courses use every slide
// variant, an elevator, number gates of every sign, swing doors, the finish door and every
// small trigger; every trampoline throws onto the next platform inside its arrival trigger. Every
// floor edge has a death volume close beneath it, and no death volume reaches a racer riding a
// slide or a toboggan, or being set down from one.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "content/course_lists.h"
#include "content/course_loader.h"
#include "content/scenes.h"
#include "engine/anim/spline.h"
#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/physics/box_collider.h"
#include "game/flow/GameManager.h"
#include "game/outcome/EndGame.h"
#include "game/track/ActivatePlat.h"
#include "game/track/CheckPoint.h"
#include "game/track/ConfettiTrigger.h"
#include "game/track/CyParts.h"
#include "game/track/Door.h"
#include "game/track/Elevator.h"
#include "game/track/FlashScript.h"
#include "game/track/FreeHead.h"
#include "game/track/GateRegular.h"
#include "game/track/GoDown.h"
#include "game/track/JumpAnim.h"
#include "game/track/PlatScript.h"
#include "game/track/SlidingManager.h"
#include "game/track/SlidingScript.h"
#include "game/track/StarLightUp.h"
#include "game/track/Toboggan.h"
#include "game/track/TrampoScript.h"
#include "scene_fixture.h"

namespace {

// Both views of a course come from this folder: the loader is pointed at it through
// TORUS_COURSES_DIR, and the tests read the same JSON files directly to get the numbers they
// expect.
const std::string kCourses = std::string(TORUS_SOURCE_DIR) + "/content/courses";

// Works from half sizes around the box's own centre, which is the object's position plus `center`.
// With no turn or scale, the offset can be compared axis by axis.
bool Inside(const eng::BoxCollider& box, glm::vec3 p) {
    // Course triggers are neither turned nor scaled.
    const glm::vec3 d = p - box.transform().Position() - box.center;
    // A point exactly on a face counts as inside: a box 12 wide centred on x 0 holds x 6 but not x
    // 6.1.
    return std::abs(d.x) <= box.size.x / 2.0f && std::abs(d.y) <= box.size.y / 2.0f &&
           std::abs(d.z) <= box.size.z / 2.0f;
}

// Reads lists.json without going through content::CourseLists(), which leaves bad courses out.
// That gives the tests the names as written, to set against the names the loader kept. A missing
// file or key throws and so fails the test.
std::vector<std::string> Listed(const char* key) {
    std::ifstream in(kCourses + "/lists.json");
    return nlohmann::json::parse(in).at(key).get<std::vector<std::string>>();
}

// Runs the game scene fixture against the shipped courses. The course lists are kept once read, so
// they are reset on the way in and on the way out; otherwise a test could get templates read from
// another test's folder.
class CourseCheck : public GameSceneTest {
protected:
    void SetUp() override {
        ::setenv("TORUS_COURSES_DIR", kCourses.c_str(), 1);
        GameSceneTest::SetUp();
        content::ResetCourseLists();
    }
    void TearDown() override {
        content::ResetCourseLists();
        ::unsetenv("TORUS_COURSES_DIR");
    }
};

// The loader drops a course it cannot accept and carries on, so a broken course would not fail by
// itself. It shows here as a name missing from the kept lists, or as a logged error.
TEST_F(CourseCheck, EveryListedCourseLoads) {
    // Must come before the first CourseLists() call, which does the reading, so that the errors
    // counted at the end belong to this read.
    eng::Log::Clear();
    const auto& lists = content::CourseLists();
    EXPECT_EQ(lists.names2, Listed("levels2"));
    EXPECT_EQ(lists.names3, Listed("levels3"));
    EXPECT_GE(lists.levels2.size(), 5u);
    EXPECT_GE(lists.levels3.size(), 2u);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), 0u);
}

// Takes each course twice: as the description read from its file, which gives the expected
// numbers, and as the prefab the loader built, which is instantiated and measured. Slides,
// elevators, toboggans and trampolines are then checked against a navigation mesh built for that
// course alone.
TEST_F(CourseCheck, PlatformsAreIslandsAndEverySlideLandsOnTheNextOne) {
    Boot();
    // Gathered over both lists and compared with the needed names after the loop, so one course
    // may lack an element as long as another has it.
    std::set<std::string> used;  // slide variants and hooks, elements, gate signs
    std::vector<std::string> names = Listed("levels2");
    for (const auto& n : Listed("levels3")) names.push_back(n);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // The description is parsed afresh here. The template from FindCourse() holds built
        // objects, not the sizes and exits the checks below compare with.
        const content::CourseDesc desc = content::ReadCourseFile(kCourses + "/" + name + ".json");
        const eng::Prefab* prefab = content::FindCourse(name);
        ASSERT_NE(prefab, nullptr);
        eng::GameObject& root = engine.Instantiate(*prefab);
        Frames(1);

        // 60 to 150 long along +z, from the start platform's back to the finish floor's end.
        const float length = desc.finish.at.z + desc.finish.floor.z -
                             (desc.platforms[0].at.z - desc.platforms[0].size.z / 2.0f);
        EXPECT_GE(length, 60.0f);
        EXPECT_LE(length, 150.0f);

        // Stands outside the course's root, so destroying the root would leave it behind; it gets
        // its own DestroyImmediate at the end of the loop.
        auto& navObject = engine.CreateObject("CourseNav");
        auto& nav = navObject.AddComponent<eng::NavMeshSurface>();
        // Takes in this course's "Sol" floors and nothing else. A floor tagged otherwise adds no
        // island, which is why the island count can be compared with the number of platforms.
        nav.include = [&root](const eng::GameObject& o) {
            return o.CompareTag("Sol") && o.transform().IsChildOf(root.transform());
        };
        nav.BuildNavMesh();

        // From here on plats[i] is taken to be desc.platforms[i], so the components must come back
        // in the order of the file.
        std::vector<PlatScript*> plats;
        for (auto* p : root.GetComponentsInChildren<PlatScript>(true)) plats.push_back(p);
        // An ASSERT, not an EXPECT, because the loops below index both lists with the same number.
        ASSERT_EQ(plats.size(), desc.platforms.size());
        EXPECT_EQ(nav.IslandCount(), static_cast<int>(plats.size()));
        // As many different islands as platforms means no two floors are joined on the mesh.
        std::set<int> islands;
        for (std::size_t i = 0; i < plats.size(); ++i) {
            // `at` is the centre of the platform's top face, so it is a point on the floor itself.
            const glm::vec3 top = desc.platforms[i].at;
            EXPECT_TRUE(nav.IsOnNavMesh(top)) << "platform " << i;
            islands.insert(nav.IslandOf(top));
        }
        EXPECT_EQ(islands.size(), plats.size());
        // The size check alone could miss one platform off the mesh: its -1 would still count as a
        // different number.
        EXPECT_FALSE(islands.contains(-1));

        auto* end = root.GetComponentInChildren<EndGame>(true);
        ASSERT_NE(end, nullptr);
        const eng::BoxCollider* finish = nullptr;
        for (auto* box : end->gameObject().GetComponentsInChildren<eng::BoxCollider>(true)) {
            if (box->gameObject().CompareTag("Finish") && box->isTrigger) finish = box;
        }
        ASSERT_NE(finish, nullptr);
        // The trigger must hang directly under the EndGame object, not deeper in its tree.
        EXPECT_EQ(finish->gameObject().Parent(), &end->gameObject());

        // A landing point on platform `next`: on its island of the mesh, inside its activator.
        auto landsOn = [&](std::size_t next, glm::vec3 at, const std::string& what) {
            // Landing points stand 1 above the floor, so the mesh is asked about the point 1
            // lower. The activator below is tested with the raised point.
            const glm::vec3 floor = at - glm::vec3(0.0f, 1.0f, 0.0f);
            EXPECT_TRUE(nav.IsOnNavMesh(floor, 0.5f)) << what;
            // Being on some mesh is not enough, since a landing on the wrong platform would pass
            // that. The island must be the one under the next platform's centre.
            EXPECT_EQ(nav.IslandOf(floor, 0.5f), nav.IslandOf(desc.platforms[next].at)) << what;
            // The start platform has no ActivatePlat, so `next` must be 1 or more; the callers
            // pass a platform's index plus one. A failed ASSERT in here leaves this lambda, not
            // the whole test.
            auto* activator = plats[next]->gameObject().GetComponentInChildren<ActivatePlat>(true);
            ASSERT_NE(activator, nullptr) << what;
            EXPECT_TRUE(Inside(*activator->GetComponent<eng::BoxCollider>(), at)) << what;
        };
        for (std::size_t i = 0; i < plats.size(); ++i) {
            ASSERT_TRUE(plats[i]->slidMan);
            // Holds for the last platform too, which points at its own sliding manager and
            // transform.
            EXPECT_EQ(plats[i]->lastSlidMan.get(), plats.back()->slidMan.get());
            EXPECT_EQ(plats[i]->lastPlat.get(), &plats.back()->transform());
            const auto slides =
                plats[i]->slidMan->gameObject().GetComponentsInChildren<SlidingScript>(true);
            // Keeps the slide numbers in the failure messages in step with the slides listed in
            // the file.
            ASSERT_EQ(slides.size(), desc.platforms[i].exit.slides.size());
            for (std::size_t s = 0; s < slides.size(); ++s) {
                const std::string what =
                    "platform " + std::to_string(i) + " slide " + std::to_string(s);
                const glm::vec3 dest = slides[s]->dest->Position();
                // The last platform has no platform after it, so its slides are checked against
                // the finish trigger.
                if (i + 1 < plats.size()) {
                    landsOn(i + 1, dest, what);
                } else {
                    EXPECT_TRUE(Inside(*finish, dest)) << what;
                }
                const SlidingScript& sc = *slides[s];
                // Gives one variant name per slide, the first flag that is set in the order up,
                // sky, front; with none set it is "plain". The hooks below are separate flags, so
                // a single slide can add several names.
                used.insert(sc.up ? "up" : sc.sky ? "sky" : sc.front ? "front" : "plain");
                if (sc.trampo) used.insert("trampo");
                if (sc.elevator) used.insert("elevator hook");
                if (sc.tobo) used.insert("tobo");
                if (sc.lastRamp) used.insert("lastRamp");
            }
        }
        // Elevator exits and toboggan landings reach the next platform too.
        for (std::size_t i = 0; i + 1 < desc.platforms.size(); ++i) {
            const auto& exit = desc.platforms[i].exit;
            const auto& p = desc.platforms[i];
            // Tests whether the platform has an elevator, not where it stands: an elevator at
            // offset 0 counts.
            if (exit.elevatorX) {
                used.insert("elevator");
                // The exit point is built from the description: the elevator's x offset from the
                // platform's centre, kElevatorRise up plus the 1 that landing points stand above a
                // floor, and 2 past kElevatorExitZ from the leaving edge. For a platform at z 32
                // and 16 long that edge is at z 40.
                const glm::vec3 out(p.at.x + *exit.elevatorX,
                                    p.at.y + content::kElevatorRise + 1.0f,
                                    p.at.z + p.size.z / 2.0f + content::kElevatorExitZ + 2.0f);
                landsOn(i + 1, out, "elevator exit " + std::to_string(i));
            }
            if (exit.toboggan) used.insert("toboggan");
        }
        for (auto* t : root.GetComponentsInChildren<Toboggan>(true)) {
            // The toboggan's first child marks where its rider is set down, so that child has to
            // stay first.
            const glm::vec3 land = t->transform().Child(0)->Position();
            for (std::size_t i = 0; i + 1 < desc.platforms.size(); ++i) {
                if (desc.platforms[i].exit.toboggan)
                    landsOn(i + 1, land, "toboggan " + std::to_string(i));
            }
        }
        // Trampolines throw onto the next platform's arrival area (a slide's, to its landing).
        for (auto* tr : root.GetComponentsInChildren<TrampoScript>(true)) {
            used.insert("trampoline");
            ASSERT_TRUE(tr->destination) << tr->gameObject().Path();
            // A trampoline belonging to a slide shares the slide's landing, which the loop over
            // slides has already checked. It is also not listed in desc.trampolines, so the search
            // below must be skipped.
            if (auto* slide = tr->gameObject().GetComponentInParent<SlidingScript>()) {
                EXPECT_EQ(tr->destination.get(), slide->dest.get());
                continue;
            }
            // A built trampoline is matched with its entry by exact position, which works because
            // the object stands at the very floats read from the file.
            const auto it =
                std::find_if(desc.trampolines.begin(), desc.trampolines.end(),
                             [&](const auto& t) { return t.at == tr->transform().Position(); });
            ASSERT_NE(it, desc.trampolines.end()) << tr->gameObject().Path();
            // The entry's index is what TrampolineLanding() takes and what the failure messages
            // show.
            const auto t = static_cast<std::size_t>(it - desc.trampolines.begin());
            const glm::vec3 to = tr->destination->Position();
            EXPECT_EQ(to, desc.TrampolineLanding(t));
            const std::string what = "trampoline " + std::to_string(t);
            if (it->platform + 1 < plats.size()) {
                landsOn(it->platform + 1, to, what);
            } else {
                EXPECT_TRUE(Inside(*finish, to)) << what;
            }
        }
        // Component pointers are passed as `any`: a null one turns into false and adds nothing.
        auto uses = [&](const char* what, bool any) {
            if (any) used.insert(what);
        };
        uses("spring", root.GetComponentInChildren<JumpAnim>(true));
        uses("falling pieces", root.GetComponentInChildren<GoDown>(true));
        uses("checkpoint", root.GetComponentInChildren<CheckPoint>(true));
        uses("confetti", root.GetComponentInChildren<ConfettiTrigger>(true));
        uses("stars", root.GetComponentInChildren<StarLightUp>(true));
        uses("pickup", root.GetComponentInChildren<FlashScript>(true));
        uses("free hat", root.GetComponentInChildren<FreeHead>(true));
        uses("bar", root.GetComponentInChildren<CyParts>(true));
        if (root.GetComponentInChildren<Elevator>(true)) used.insert("elevator");
        // Sorts gates by number: 0 is random, 1 subtracts, 11 and up multiply, and what is left,
        // such as 2 to 10, adds.
        for (auto* g : root.GetComponentsInChildren<GateRegular>(true)) {
            used.insert(g->randomize == 0    ? "gate random"
                        : g->randomize == 1  ? "gate subtract"
                        : g->randomize >= 11 ? "gate multiply"
                                             : "gate add");
        }
        // The finish door is a Door as well, so a second one is needed before a course counts as
        // having a swing door.
        if (root.GetComponentsInChildren<Door>(true).size() >= 2) used.insert("swing door");
        for (auto* d : end->gameObject().GetComponentsInChildren<Door>(true)) {
            (void)d;
            used.insert("finish door");
        }

        // The mesh object goes first because its include filter holds a reference to `root`. Both
        // are gone before the next course is built.
        engine.DestroyImmediate(navObject);
        engine.DestroyImmediate(root);
        Frames(1);
    }
    for (const char* needed : {"plain",
                               "up",
                               "sky",
                               "front",
                               "trampo",
                               "elevator hook",
                               "tobo",
                               "lastRamp",
                               "elevator",
                               "toboggan",
                               "gate random",
                               "gate subtract",
                               "gate add",
                               "gate multiply",
                               "swing door",
                               "finish door",
                               "trampoline",
                               "spring",
                               "falling pieces",
                               "checkpoint",
                               "confetti",
                               "stars",
                               "pickup",
                               "free hat",
                               "bar"}) {
        EXPECT_TRUE(used.contains(needed)) << needed;
    }
}

// Works in three steps: collect the death volumes, trace the rides over the gaps while checking
// that riders stay out of those volumes, then step just outside the floors and expect to be
// caught. The rides are needed in the last step, because under a ride the volume may lie deeper.
TEST_F(CourseCheck, AFallIsCaughtCloseUnderEveryFloorEdgeAndNoRiderIsCaught) {
    Boot();
    std::vector<std::string> names = Listed("levels2");
    for (const auto& n : Listed("levels3")) names.push_back(n);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const content::CourseDesc desc = content::ReadCourseFile(kCourses + "/" + name + ".json");
        const eng::Prefab* prefab = content::FindCourse(name);
        ASSERT_NE(prefab, nullptr);
        eng::GameObject& root = engine.Instantiate(*prefab);
        Frames(1);

        // Inactive objects are searched too, and a box counts only if it is both tagged "Dead" and
        // a trigger.
        std::vector<const eng::BoxCollider*> dead;
        for (auto* box : root.GetComponentsInChildren<eng::BoxCollider>(true)) {
            if (box->gameObject().CompareTag("Dead") && box->isTrigger) dead.push_back(box);
        }
        auto caught = [&](glm::vec3 p) {
            return std::any_of(dead.begin(), dead.end(),
                               [&](const auto* box) { return Inside(*box, p); });
        };

        // What racers ride over the gaps, and where they are set down.
        struct Ride {
            // The strip a ride covers: one x, the lowest height of its path and its reach along z.
            // For slides and toboggans `lowest` is the height of the spline itself, not of the
            // racer beneath it.
            float x, lowest, minZ, maxZ;
        };
        std::vector<Ride> rides;
        // Walks a spline in 81 samples, checks the racer `hang` below each one against the death
        // volumes, and returns the strip it covered for the edge checks.
        auto riderClear = [&](const eng::Spline& spline, float x, float hang,
                              const std::string& what) {
            // The limits start far outside the course, the wrong way round, so the first sample
            // replaces them.
            Ride ride{x, 1e9f, 1e9f, -1e9f};
            for (int k = 0; k <= 80; ++k) {
                const glm::vec3 p = spline.Evaluate(k / 80.0).position;
                ride.lowest = std::min(ride.lowest, p.y);
                ride.minZ = std::min(ride.minZ, p.z);
                ride.maxZ = std::max(ride.maxZ, p.z);
                EXPECT_FALSE(caught(p - glm::vec3(0.0f, hang, 0.0f))) << what << " at " << k / 80.0;
            }
            return ride;
        };
        for (auto* slide : root.GetComponentsInChildren<SlidingScript>(true)) {
            const std::string what = "slide " + slide->gameObject().Path();
            for (auto* spline : slide->gameObject().GetComponentsInChildren<eng::Spline>(true)) {
                // A racer at full size hangs 2.8 under the rail.
                rides.push_back(riderClear(*spline, slide->transform().Position().x, 2.8f, what));
                // The set-down starts from the racer's place under the rail's end, not from the
                // rail. The straight line from there to the landing is checked in 21 samples.
                const glm::vec3 end = spline->Evaluate(1.0).position - glm::vec3(0.0f, 2.8f, 0.0f);
                if (slide->dest) {
                    for (int k = 0; k <= 20; ++k) {
                        const glm::vec3 p = glm::mix(end, slide->dest->Position(), k / 20.0f);
                        EXPECT_FALSE(caught(p)) << what << " set down, at " << k / 20.0;
                    }
                }
            }
        }
        for (auto* t : root.GetComponentsInChildren<Toboggan>(true)) {
            if (auto* spline = t->GetComponent<eng::Spline>()) {
                rides.push_back(riderClear(*spline, t->transform().Position().x, 0.5f, "toboggan"));
            }
        }
        for (std::size_t i = 0; i < desc.platforms.size(); ++i) {
            const auto& p = desc.platforms[i];
            if (p.exit.elevatorX) {
                const float edge = p.at.z + p.size.z / 2.0f;
                // The elevator's strip is written down directly, as there is no spline to sample.
                // It starts 1 before the leaving edge and reaches kElevatorExitZ past it, with its
                // lowest point 0.5 under the platform's top.
                rides.push_back({p.at.x + *p.exit.elevatorX, p.at.y - 0.5f, edge - 1.0f,
                                 edge + content::kElevatorExitZ});
            }
        }

        // Just past every edge of every floor, a step off is caught 1 under the floor's top;
        // where a ride passes, within 3 under the lowest point of a racer hanging from it.
        struct FloorRect {
            // Only the height of this point is used below. For a platform it is the centre of the
            // top, for the finish floor the middle of its arrival edge.
            glm::vec3 top;
            float minX, maxX, minZ, maxZ;
        };
        std::vector<FloorRect> floors;
        for (const auto& p : desc.platforms) {
            floors.push_back({p.at, p.at.x - p.size.x / 2.0f, p.at.x + p.size.x / 2.0f,
                              p.at.z - p.size.z / 2.0f, p.at.z + p.size.z / 2.0f});
        }
        const auto& f = desc.finish;
        // Unlike a platform, the finish floor is not centred on its `at` along z: it starts there
        // and runs floor.z ahead.
        floors.push_back({f.at, f.at.x - f.floor.x / 2.0f, f.at.x + f.floor.x / 2.0f, f.at.z,
                          f.at.z + f.floor.z});
        for (std::size_t i = 0; i < floors.size(); ++i) {
            const FloorRect& r = floors[i];
            // The finish floor was pushed last, so the last index is the finish.
            const bool finish = i + 1 == floors.size();
            std::vector<std::pair<glm::vec3, std::string>> edges;
            // Nine points along each side, both corners included, 0.6 outside the floor. A floor
            // from x -7 to 7 is tested at x -7.6 and 7.6.
            for (int k = 0; k <= 8; ++k) {
                const float x = r.minX + (r.maxX - r.minX) * k / 8.0f;
                const float z = r.minZ + (r.maxZ - r.minZ) * k / 8.0f;
                edges.push_back({{r.minX - 0.6f, r.top.y, z}, "left"});
                edges.push_back({{r.maxX + 0.6f, r.top.y, z}, "right"});
                edges.push_back({{x, r.top.y, r.minZ - 0.6f}, "arrival"});
                // The finish floor's far end is the end bar's, beyond the course.
                if (!finish) edges.push_back({{x, r.top.y, r.maxZ + 0.6f}, "leaving"});
            }
            for (const auto& [at, side] : edges) {
                std::ostringstream what;
                what << "floor " << i << " " << side << " edge at (" << at.x << ", " << at.z << ")";
                // A ride matters to an edge point when it passes within 2.3 sideways and the point
                // lies within 1 of its reach along z. If several do, the first one collected
                // decides the depth.
                const auto ride = std::find_if(rides.begin(), rides.end(), [&](const Ride& rd) {
                    return std::abs(rd.x - at.x) < 2.3f && at.z > rd.minZ - 1.0f &&
                           at.z < rd.maxZ + 1.0f;
                });
                if (ride != rides.end()) {
                    // The depth is taken from the hanging racer or the floor's top, whichever is
                    // lower. With the floor at 0 and the rail's lowest point at 1, the racer is at
                    // -1.8 and the test point at -4.8; with the rail at 4 the racer is above the
                    // floor, so the point is at -3.
                    EXPECT_TRUE(caught({at.x, std::min(ride->lowest - 2.8f, r.top.y) - 3.0f, at.z}))
                        << what.str() << " (ride)";
                } else {
                    EXPECT_TRUE(caught(at - glm::vec3(0.0f, 1.0f, 0.0f))) << what.str();
                }
            }
        }
        engine.DestroyImmediate(root);
        Frames(1);
    }
}

// Plays the fall for real: the player is steered off a floor, and the frames from leaving it to
// standing on it again are counted.
TEST_F(CourseCheck, APlayerWhoStepsOffAFloorIsRespawnedWithinSeconds) {
    // Off each side of the second platform and off the back of the start one, still steering.
    const struct {
        glm::vec3 from;
        glm::vec2 joystick;
        // There is no far z limit, as the cases leave by a side or by the back.
        float minX, maxX, minZ;  // the floor it leaves
        const char* where;
    } cases[] = {{{5.5f, 0.8f, 32.0f}, {1, 0}, -7, 7, 24, "right side"},
                 {{-5.5f, 0.8f, 30.0f}, {-1, 0}, -7, 7, 24, "left side"},
                 {{2.0f, 0.8f, -2.5f}, {0, -1}, -7, 7, -4, "behind the start"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        eng::ResetProcessState();
        ::setenv("TORUS_COURSES_DIR", kCourses.c_str(), 1);
        // The lists are dropped and the course chosen before the scene is loaded, because loading
        // is what puts the course in place.
        content::ResetCourseLists();
        ASSERT_TRUE(content::ChooseCourse("c1_tutorial"));
        // A fixed seed makes the three runs repeatable.
        engine.random().Seed(3);
        engine.LoadSceneNow(content::kGameScene);
        engine.Step(kFrame);
        engine.FindObjectOfType<GameManager>()->StartLevel();
        Frames(2);
        eng::GameObject& player = *GameManager::Player;
        player.transform().SetPosition(c.from);
        Frames(15);  // on the floor: its respawn point is known
        engine.input().SetJoystick(c.joystick);
        // Height counts as well as the rectangle: a player at y 0.3 or lower is off the floor even
        // while still within its edges.
        auto onFloor = [&](glm::vec3 p) {
            return p.x > c.minX && p.x < c.maxX && p.z > c.minZ && p.y > 0.3f;
        };
        bool off = false;
        int frames = 0;
        // One counter serves two phases. It first limits the walk to the edge, then restarts at
        // the step off and measures the time until the respawn. At 30 frames a second the loop
        // gives up after 20 seconds, which fails the 5 second limit below.
        for (; frames < 30 * 20; ++frames) {
            Frames(1);
            const glm::vec3 p = player.transform().Position();
            if (!off && !onFloor(p)) {
                off = true;
                frames = 0;
            }
            // Needs `off` first; without it the loop would end on the first frame, while the
            // player is still on the floor.
            if (off && onFloor(p)) break;  // put back on its respawn point
        }
        EXPECT_TRUE(off);
        EXPECT_LT(frames, 30 * 5) << "frames after stepping off";
        // Lets go of the stick so that the next case starts without steering.
        engine.input().SetJoystick({0, 0});
    }
}

}  // namespace
