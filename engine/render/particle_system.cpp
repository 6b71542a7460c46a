/*
 * Spawns and moves particles on the CPU. LateUpdate hands the frame's time to Simulate, which ages
 * and moves the living particles, then cuts the elapsed time into windows that each lie inside one
 * play-through. EmitOver turns a window into particle counts and Spawn makes the particles. Play
 * and Stop set the flags and clock that Simulate reads. Random draws share one generator, seeded
 * before the first spawn, so the order of the draws is part of an effect's look.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "engine/core/engine.h"
#include "engine/render/render_registry.h"

namespace eng {
namespace {

constexpr float kGravity = 9.81f;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

}  // namespace

template <class F>
void ParticleSystem::ForEachChild(F&& fn) {
    for (ParticleSystem* ps : gameObject().GetComponentsInChildren<ParticleSystem>(true)) {
        // The caller has already acted on this system. The callbacks pass false for withChildren,
        // so nested systems are not visited again from every level.
        if (ps != this) fn(*ps);
    }
}

float ParticleSystem::Pick(const FloatRange& r) {
    // An empty or reversed range gives min and draws no number, so widening a range shifts the
    // random sequence for what follows.
    if (r.max <= r.min) return r.min;
    return std::uniform_real_distribution<float>(r.min, r.max)(rng_);
}

void ParticleSystem::Seed() {
    // Seeded at the first particle, so a seed set after the system was made still counts.
    const std::uint32_t seed =
        randomSeed != 0 ? randomSeed
                        : static_cast<std::uint32_t>(std::hash<std::string>{}(gameObject().Path()));
    rng_.seed(seed);
    // Never reset: playing again goes on with the same sequence, and a randomSeed changed after
    // the first particle has no effect.
    seeded_ = true;
}

void ParticleSystem::OnEnable() {
    RenderRegistry::Of(engine()).particles.Add(*this);
    if (main.playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    if (auto* r = RenderRegistry::Find(engine())) r->particles.Remove(*this);
    Clear(false);
    playing_ = false;
}

void ParticleSystem::OnDestroy() {
    if (auto* r = RenderRegistry::Find(engine())) r->particles.Forget(*this);
}

void ParticleSystem::Play(bool withChildren) {
    // Resuming keeps the clock and the rate credit. Otherwise only a stopped system restarts, so
    // Play on a running one changes nothing.
    if (paused_) {
        paused_ = false;
    } else if (!playing_ || stopped_emitting_) {
        playing_ = true;
        stopped_emitting_ = false;
        time_ = 0.0f;
        rate_credit_ = 0.0f;
    }
    if (withChildren) ForEachChild([](ParticleSystem& ps) { ps.Play(false); });
}

void ParticleSystem::Stop(bool withChildren, StopBehavior behavior) {
    playing_ = false;
    paused_ = false;
    stopped_emitting_ = true;
    if (behavior == StopBehavior::StopEmittingAndClear) particles_.clear();
    if (withChildren) ForEachChild([behavior](ParticleSystem& ps) { ps.Stop(false, behavior); });
}

void ParticleSystem::Clear(bool withChildren) {
    particles_.clear();
    if (withChildren) ForEachChild([](ParticleSystem& ps) { ps.Clear(false); });
}

void ParticleSystem::Emit(int count) { Spawn(count); }

void ParticleSystem::Spawn(int count) {
    if (count <= 0) return;
    if (!seeded_) Seed();
    const glm::mat4 toWorld = transform().LocalToWorld();
    for (int i = 0; i < count; ++i) {
        // At the cap the rest of the batch is dropped, not postponed.
        if (static_cast<int>(particles_.size()) >= main.maxParticles) return;
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        const float azimuth = kTwoPi * unit(rng_);
        glm::vec3 dir(0.0f, 0.0f, 1.0f);
        glm::vec3 pos(0.0f);
        switch (shape.shape) {
            case EmitterShape::Cone: {
                // Uniform over the cap of directions within `angle` of forward.
                const float cosMax = std::cos(glm::radians(std::clamp(shape.angle, 0.0f, 90.0f)));
                // The cosine is drawn evenly, since equal steps of it cover equal areas of the
                // sphere; even angles would crowd the axis. With an angle of 60, cosMax is 0.5 and
                // a draw of 0.5 gives 0.75, about 41 degrees.
                const float cosT = 1.0f - unit(rng_) * (1.0f - cosMax);
                const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
                dir = {sinT * std::cos(azimuth), sinT * std::sin(azimuth), cosT};
                // The root spreads starts evenly over the disc: a draw of 0.25 gives half the
                // radius, which encloses a quarter of the area. Sharing the azimuth with dir makes
                // particles fly away from the axis, not across it.
                const float r = shape.radius * std::sqrt(unit(rng_));
                pos = {r * std::cos(azimuth), r * std::sin(azimuth), 0.0f};
                break;
            }
            case EmitterShape::Sphere:
            case EmitterShape::Hemisphere: {
                const float z =
                    shape.shape == EmitterShape::Sphere ? unit(rng_) * 2.0f - 1.0f : unit(rng_);
                const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
                dir = {s * std::cos(azimuth), s * std::sin(azimuth), z};
                // The cube root fills the volume evenly: a draw of 0.125 gives half the radius,
                // which holds an eighth of the ball.
                pos = dir * (shape.radius * std::cbrt(unit(rng_)));
                break;
            }
            case EmitterShape::Circle: {
                dir = {std::cos(azimuth), std::sin(azimuth), 0.0f};
                pos = dir * (shape.radius * std::sqrt(unit(rng_)));
                break;
            }
        }
        Particle p;
        const float speed = Pick(main.startSpeed);
        p.position = pos;
        p.velocity = dir * speed;
        if (main.simulationSpace == ParticleSpace::World) {
            p.position = glm::vec3(toWorld * glm::vec4(pos, 1.0f));
            // A w of 0 leaves the object's translation out. The result is then brought back to
            // `speed`, so the object's scale moves the start positions but not the speed; a
            // direction scaled to nothing stands still.
            p.velocity = glm::vec3(toWorld * glm::vec4(dir, 0.0f));
            const float len = glm::length(p.velocity);
            p.velocity = len > 0.0f ? p.velocity / len * speed : glm::vec3(0.0f);
        }
        p.startColor = main.randomBetweenColors
                           ? glm::mix(main.startColor, main.startColor2, unit(rng_))
                           : main.startColor;
        p.startSize = Pick(main.startSize);
        p.rotation = Pick(main.startRotation);
        p.spin = Pick(main.angularVelocity);
        p.lifetime = std::max(Pick(main.startLifetime), 1e-3f);
        particles_.push_back(p);
    }
}

void ParticleSystem::EmitOver(float from, float to) {
    // Leaving before the credit grows means no backlog pours out when emission is switched on
    // again.
    if (!emission.enabled || to <= from) return;
    rate_credit_ += std::max(emission.rateOverTime, 0.0f) * (to - from);
    const int n = static_cast<int>(std::floor(rate_credit_));
    // The fraction is carried over, so slow rates still emit: at 10 a second and steps of 0.016 s
    // the credit grows by 0.16, and the seventh step reaches 1.12, spawns one and keeps 0.12.
    rate_credit_ -= static_cast<float>(n);
    Spawn(n);
    for (const ParticleBurst& b : emission.bursts) {
        for (int c = 0; c < std::max(b.cycles, 1); ++c) {
            const float at = b.time + static_cast<float>(c) * b.interval;
            // The window includes its start but not its end, so a burst on the border of two steps
            // fires once, and one at or past the duration never fires.
            if (at >= from && at < to) Spawn(b.count);
        }
    }
}

void ParticleSystem::Simulate(float seconds) {
    if (paused_ || seconds <= 0.0f) return;
    // Living particles first, so those born this step start fresh.
    const glm::vec3 gravity(0.0f, -kGravity * main.gravityModifier, 0.0f);
    // Gravity pulls down in world space; a local system feels it in its own axes.
    glm::vec3 pull = gravity;
    if (main.simulationSpace == ParticleSpace::Local && main.gravityModifier != 0.0f) {
        // A w of 0 turns and scales the pull without adding the object's position.
        pull = glm::vec3(transform().WorldToLocal() * glm::vec4(gravity, 0.0f));
    }
    for (Particle& p : particles_) {
        p.age += seconds;
        p.velocity += pull * seconds;
        p.position += p.velocity * seconds;
        p.rotation += p.spin * seconds;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    // Stopping ends emission only; the living particles have already moved above.
    if (!playing_) return;
    const float duration = std::max(main.duration, 0.05f);
    const float before = time_ - main.startDelay;
    time_ += seconds;
    const float after = time_ - main.startDelay;
    if (after <= 0.0f) return;
    // Time inside the start delay emits nothing: with a delay of 1, a step from 0.9 to 1.1 emits
    // for 0 to 0.1.
    float a = std::max(before, 0.0f);
    const float b = main.loop ? after : std::min(after, duration);
    while (a < b) {
        // A step can cross the end of a play-through. With a duration of 5, going from 4.9 to 5.2
        // emits for 4.9 to 5.0, then for 0 to 0.2, so bursts at the start fire again.
        const float cycleStart = std::floor(a / duration) * duration;
        const float end = std::min(b, cycleStart + duration);
        EmitOver(a - cycleStart, end - cycleStart);
        // Rounding in cycleStart could leave `end` no further than `a`, and the loop would never
        // finish.
        if (end <= a) break;
        a = end;
    }
    if (!main.loop && after >= duration) {
        playing_ = false;
        stopped_emitting_ = true;
    }
}

float ParticleSystem::SizeOf(const Particle& p) const {
    // Blends from 1 to endSize over the life: start size 2 and endSize 0.5 give 1.5 at half life.
    return p.startSize * (1.0f + (overLifetime.endSize - 1.0f) * std::clamp(p.Life(), 0.0f, 1.0f));
}

glm::vec4 ParticleSystem::ColorOf(const Particle& p) const {
    const float t = std::clamp(p.Life(), 0.0f, 1.0f);
    float fade = 1.0f;
    if (overLifetime.fadeIn > 0.0f && t < overLifetime.fadeIn) fade = t / overLifetime.fadeIn;
    if (overLifetime.fadeOut > 0.0f && t > 1.0f - overLifetime.fadeOut) {
        // The smaller fade wins where the two overlap. With a fadeOut of 0.3, a life of 0.85 gives
        // 0.5.
        fade = std::min(fade, (1.0f - t) / overLifetime.fadeOut);
    }
    glm::vec4 c = p.startColor;
    c.a *= fade;
    return c;
}

glm::vec3 ParticleSystem::WorldPosition(const Particle& p) const {
    if (main.simulationSpace == ParticleSpace::World) return p.position;
    return transform().TransformPoint(p.position);
}

void ParticleSystem::LateUpdate() { Simulate(time().DeltaTime()); }

Json ParticleSystem::Describe() const {
    const glm::vec4 c = main.startColor;
    return {{"playing", IsPlaying()},
            {"emitting", emission.enabled},
            {"startColor", {c.r, c.g, c.b, c.a}},
            {"particles", ParticleCount()}};
}

}  // namespace eng
