#pragma once
// A real engine with its physics world, stepped at 30 frames a second, and the small scene
// pieces the physics tests share.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace physics_test {

// Writes every contact callback its object hears into a shared log, as
// "<object>.<Hook>(<other object>)", and lets a test act from inside a callback.
class Probe : public eng::Component {
    ENG_COMPONENT(Probe)
public:
    explicit Probe(std::vector<std::string>* log) : log_(log) {}

    void OnTriggerEnter(eng::Collider& o) override { Trigger("TriggerEnter", o); }
    void OnTriggerStay(eng::Collider& o) override { Trigger("TriggerStay", o); }
    void OnTriggerExit(eng::Collider& o) override { Trigger("TriggerExit", o); }
    void OnCollisionEnter(eng::Collision& c) override { Hit("CollisionEnter", c); }
    void OnCollisionStay(eng::Collision& c) override { Hit("CollisionStay", c); }
    void OnCollisionExit(eng::Collision& c) override { Hit("CollisionExit", c); }

    std::function<void(const std::string& hook, eng::Collider& other)> onTrigger;
    std::function<void(const std::string& hook, eng::Collision& collision)> onCollision;

private:
    void Trigger(const char* hook, eng::Collider& other) {
        if (log_)
            log_->push_back(gameObject().name() + "." + hook + "(" + other.gameObject().name() +
                            ")");
        if (onTrigger) onTrigger(hook, other);
    }
    void Hit(const char* hook, eng::Collision& c) {
        if (log_)
            log_->push_back(gameObject().name() + "." + hook + "(" + c.gameObject().name() + ")");
        if (onCollision) onCollision(hook, c);
    }
    std::vector<std::string>* log_;
};

// Runs a function in every FixedUpdate (before the physics step).
class EveryStep : public eng::Component {
    ENG_COMPONENT(EveryStep)
public:
    explicit EveryStep(std::function<void()> fn) : fn_(std::move(fn)) {}
    void FixedUpdate() override { fn_(); }

private:
    std::function<void()> fn_;
};

class PhysicsTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 30.0f;
    static constexpr float kDt = 0.02f;

    PhysicsTest() { eng::ResetProcessState(); }

    void Frames(int n) { engine.RunFrames(n, kFrame); }
    // Frames until at least `steps` more fixed steps have run; returns how many ran.
    int Steps(int steps) {
        const double start = engine.time().FixedTime();
        while (StepsSince(start) < steps) engine.Step(kFrame);
        return StepsSince(start);
    }
    int StepsSince(double fixedTime) {
        return static_cast<int>(std::lround((engine.time().FixedTime() - fixedTime) / kDt));
    }

    // A static box whose top face is at `top`.
    eng::GameObject& Floor(float top = 0.0f, const std::string& name = "Floor") {
        eng::GameObject& o = engine.CreateObject(name);
        o.transform().SetPosition({0.0f, top - 0.5f, 0.0f});
        auto& box = o.AddComponent<eng::BoxCollider>();
        box.size = {40.0f, 1.0f, 40.0f};
        return o;
    }
    // A dynamic ball.
    eng::GameObject& Ball(const glm::vec3& position, const std::string& name = "Ball",
                          float radius = 0.5f) {
        eng::GameObject& o = engine.CreateObject(name);
        o.transform().SetPosition(position);
        o.AddComponent<eng::SphereCollider>().radius = radius;
        o.AddComponent<eng::Rigidbody>();
        return o;
    }
    // A static trigger box.
    eng::GameObject& TriggerBox(const glm::vec3& position, const glm::vec3& size,
                                const std::string& name = "Area") {
        eng::GameObject& o = engine.CreateObject(name);
        o.transform().SetPosition(position);
        auto& box = o.AddComponent<eng::BoxCollider>();
        box.size = size;
        box.isTrigger = true;
        return o;
    }
    static eng::Rigidbody& Body(eng::GameObject& o) { return *o.GetComponent<eng::Rigidbody>(); }
    static float Y(eng::GameObject& o) { return o.transform().Position().y; }

    // Entries of the log that contain `part`.
    std::vector<std::string> Lines(const std::string& part) const {
        std::vector<std::string> out;
        for (const std::string& l : log) {
            if (l.find(part) != std::string::npos) out.push_back(l);
        }
        return out;
    }
    bool Logged(const std::string& line) const {
        for (const std::string& l : log) {
            if (l == line) return true;
        }
        return false;
    }

    // Whether a line of the engine's log at `level` contains `part`.
    static bool LogHas(const std::string& part, eng::LogLevel level = eng::LogLevel::Warning) {
        for (const eng::LogEntry& e : eng::Log::Entries()) {
            if (e.level == level && e.text.find(part) != std::string::npos) return true;
        }
        return false;
    }

    eng::Engine engine;
    eng::PhysicsWorld& physics = eng::PhysicsWorld::Of(engine);
    std::vector<std::string> log;
};

}  // namespace physics_test
