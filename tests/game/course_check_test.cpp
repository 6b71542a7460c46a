// The course check: every course of both lists loads, each platform is its own island of the
// navigation mesh, and every slide lands on the next platform's mesh inside its arrival
// trigger (the last slides inside the "Finish" trigger). Together the courses use every slide
// variant, an elevator, number gates of every sign, swing doors and the finish door.
#include <cstdlib>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "content/course_lists.h"
#include "content/course_loader.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/physics/box_collider.h"
#include "game/outcome/EndGame.h"
#include "game/track/ActivatePlat.h"
#include "game/track/Door.h"
#include "game/track/Elevator.h"
#include "game/track/GateRegular.h"
#include "game/track/PlatScript.h"
#include "game/track/SlidingManager.h"
#include "game/track/SlidingScript.h"
#include "game/track/Toboggan.h"
#include "scene_fixture.h"

namespace {

const std::string kCourses = std::string(TORUS_SOURCE_DIR) + "/content/courses";

bool Inside(const eng::BoxCollider& box, glm::vec3 p) {
    // Course triggers are neither turned nor scaled.
    const glm::vec3 d = p - box.transform().Position() - box.center;
    return std::abs(d.x) <= box.size.x / 2.0f && std::abs(d.y) <= box.size.y / 2.0f &&
           std::abs(d.z) <= box.size.z / 2.0f;
}

std::vector<std::string> Listed(const char* key) {
    std::ifstream in(kCourses + "/lists.json");
    return nlohmann::json::parse(in).at(key).get<std::vector<std::string>>();
}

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

TEST_F(CourseCheck, EveryListedCourseLoads) {
    eng::Log::Clear();
    const auto& lists = content::CourseLists();
    EXPECT_EQ(lists.names2, Listed("levels2"));
    EXPECT_EQ(lists.names3, Listed("levels3"));
    EXPECT_GE(lists.levels2.size(), 5u);
    EXPECT_GE(lists.levels3.size(), 2u);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), 0u);
}

TEST_F(CourseCheck, PlatformsAreIslandsAndEverySlideLandsOnTheNextOne) {
    Boot();
    std::set<std::string> used;  // slide variants and hooks, elements, gate signs
    std::vector<std::string> names = Listed("levels2");
    for (const auto& n : Listed("levels3")) names.push_back(n);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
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

        auto& navObject = engine.CreateObject("CourseNav");
        auto& nav = navObject.AddComponent<eng::NavMeshSurface>();
        nav.include = [&root](const eng::GameObject& o) {
            return o.CompareTag("Sol") && o.transform().IsChildOf(root.transform());
        };
        nav.BuildNavMesh();

        std::vector<PlatScript*> plats;
        for (auto* p : root.GetComponentsInChildren<PlatScript>(true)) plats.push_back(p);
        ASSERT_EQ(plats.size(), desc.platforms.size());
        EXPECT_EQ(nav.IslandCount(), static_cast<int>(plats.size()));
        std::set<int> islands;
        for (std::size_t i = 0; i < plats.size(); ++i) {
            const glm::vec3 top = desc.platforms[i].at;
            EXPECT_TRUE(nav.IsOnNavMesh(top)) << "platform " << i;
            islands.insert(nav.IslandOf(top));
        }
        EXPECT_EQ(islands.size(), plats.size());
        EXPECT_FALSE(islands.contains(-1));

        auto* end = root.GetComponentInChildren<EndGame>(true);
        ASSERT_NE(end, nullptr);
        const eng::BoxCollider* finish = nullptr;
        for (auto* box : end->gameObject().GetComponentsInChildren<eng::BoxCollider>(true)) {
            if (box->gameObject().CompareTag("Finish") && box->isTrigger) finish = box;
        }
        ASSERT_NE(finish, nullptr);
        EXPECT_EQ(finish->gameObject().Parent(), &end->gameObject());

        // A landing point on platform `next`: on its island of the mesh, inside its activator.
        auto landsOn = [&](std::size_t next, glm::vec3 at, const std::string& what) {
            const glm::vec3 floor = at - glm::vec3(0.0f, 1.0f, 0.0f);
            EXPECT_TRUE(nav.IsOnNavMesh(floor, 0.5f)) << what;
            EXPECT_EQ(nav.IslandOf(floor, 0.5f), nav.IslandOf(desc.platforms[next].at)) << what;
            auto* activator = plats[next]->gameObject().GetComponentInChildren<ActivatePlat>(true);
            ASSERT_NE(activator, nullptr) << what;
            EXPECT_TRUE(Inside(*activator->GetComponent<eng::BoxCollider>(), at)) << what;
        };
        for (std::size_t i = 0; i < plats.size(); ++i) {
            ASSERT_TRUE(plats[i]->slidMan);
            EXPECT_EQ(plats[i]->lastSlidMan.get(), plats.back()->slidMan.get());
            EXPECT_EQ(plats[i]->lastPlat.get(), &plats.back()->transform());
            const auto slides = plats[i]->slidMan->gameObject().GetComponentsInChildren<SlidingScript>(true);
            ASSERT_EQ(slides.size(), desc.platforms[i].exit.slides.size());
            for (std::size_t s = 0; s < slides.size(); ++s) {
                const std::string what = "platform " + std::to_string(i) + " slide " + std::to_string(s);
                const glm::vec3 dest = slides[s]->dest->Position();
                if (i + 1 < plats.size()) {
                    landsOn(i + 1, dest, what);
                } else {
                    EXPECT_TRUE(Inside(*finish, dest)) << what;
                }
                const SlidingScript& sc = *slides[s];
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
            if (exit.elevatorX) {
                used.insert("elevator");
                const glm::vec3 out(p.at.x + *exit.elevatorX, p.at.y + content::kElevatorRise + 1.0f,
                                    p.at.z + p.size.z / 2.0f + content::kElevatorExitZ + 2.0f);
                landsOn(i + 1, out, "elevator exit " + std::to_string(i));
            }
            if (exit.toboggan) used.insert("toboggan");
        }
        for (auto* t : root.GetComponentsInChildren<Toboggan>(true)) {
            const glm::vec3 land = t->transform().Child(0)->Position();
            for (std::size_t i = 0; i + 1 < desc.platforms.size(); ++i) {
                if (desc.platforms[i].exit.toboggan) landsOn(i + 1, land, "toboggan " + std::to_string(i));
            }
        }
        if (root.GetComponentInChildren<Elevator>(true)) used.insert("elevator");
        for (auto* g : root.GetComponentsInChildren<GateRegular>(true)) {
            used.insert(g->randomize == 0 ? "gate random" : g->randomize == 1 ? "gate subtract"
                        : g->randomize >= 11 ? "gate multiply" : "gate add");
        }
        if (root.GetComponentsInChildren<Door>(true).size() >= 2) used.insert("swing door");
        for (auto* d : end->gameObject().GetComponentsInChildren<Door>(true)) {
            (void)d;
            used.insert("finish door");
        }

        engine.DestroyImmediate(navObject);
        engine.DestroyImmediate(root);
        Frames(1);
    }
    for (const char* needed : {"plain", "up", "sky", "front", "trampo", "elevator hook", "tobo",
                               "lastRamp", "elevator", "toboggan", "gate random", "gate subtract",
                               "gate add", "gate multiply", "swing door", "finish door"}) {
        EXPECT_TRUE(used.contains(needed)) << needed;
    }
}

}  // namespace
