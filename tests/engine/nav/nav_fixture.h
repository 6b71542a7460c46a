#pragma once
// A real engine with physics and navigation, stepped at 30 frames a second, and the pieces the
// navigation tests build courses from: box platforms, a surface, agents.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"

namespace nav_test {

class NavTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 30.0f;

    NavTest() { eng::ResetProcessState(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(kFrame);
    }
    // Frames until `done` holds, at most `limit`; whether it came to hold.
    bool FramesUntil(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            engine.Step(kFrame);
        }
        return done();
    }

    // A static box platform, tagged "Sol", whose top face is centred on `top`.
    eng::GameObject& Platform(const glm::vec3& top, const glm::vec2& size = {14.0f, 12.0f},
                              const std::string& name = "Platform") {
        eng::GameObject& o = engine.CreateObject(name);
        o.SetTag("Sol");
        o.transform().SetPosition(top - glm::vec3(0.0f, 0.5f, 0.0f));
        o.AddComponent<eng::BoxCollider>().size = {size.x, 1.0f, size.y};
        return o;
    }
    // Five platforms of 14 x 12 along +z, 8 apart, each 1.5 above the one before.
    std::vector<eng::GameObject*> Course() {
        std::vector<eng::GameObject*> out;
        for (int i = 0; i < 5; ++i) out.push_back(&Platform(CourseTop(i), {14.0f, 12.0f}));
        return out;
    }
    static glm::vec3 CourseTop(int i) {
        return {0.0f, 1.5f * static_cast<float>(i), 20.0f * static_cast<float>(i)};
    }

    // A surface that takes only "Sol" floors, built at once.
    eng::NavMeshSurface& Surface() {
        eng::GameObject& o = engine.CreateObject("Navigation");
        auto& s = o.AddComponent<eng::NavMeshSurface>();
        s.include = [](const eng::GameObject& g) { return g.CompareTag("Sol"); };
        s.BuildNavMesh();
        return s;
    }

    // An agent whose object's origin stands at `foot`.
    eng::NavMeshAgent& Agent(const glm::vec3& foot, const std::string& name = "Agent") {
        eng::GameObject& o = engine.CreateObject(name);
        o.transform().SetPosition(foot);
        auto& a = o.AddComponent<eng::NavMeshAgent>();
        a.speed = 4.7f;
        a.acceleration = 40.0f;
        return a;
    }

    static glm::vec3 Pos(const eng::Component& c) { return c.transform().Position(); }
    static float Flat(const glm::vec3& a, const glm::vec3& b) {
        return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
    }
    // Whether a line of the engine's log at `level` contains `part`.
    static bool LogHas(const std::string& part, eng::LogLevel level) {
        for (const eng::LogEntry& e : eng::Log::Entries()) {
            if (e.level == level && e.text.find(part) != std::string::npos) return true;
        }
        return false;
    }

    eng::Engine engine;
    eng::PhysicsWorld& physics = eng::PhysicsWorld::Of(engine);
};

}  // namespace nav_test
