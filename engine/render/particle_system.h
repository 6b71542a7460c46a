#pragma once
// Billboard particles. A system plays for `duration` seconds (looping or not), emitting
// `rateOverTime` particles a second and its bursts at their times, while emission is on;
// switching emission off stops new particles and lets the living ones finish. Particles take
// the start colour, size, speed and lifetime in force when they are born, fly out of the
// shape, fall with gravity and fade out over their life.
//
// With `playOnAwake` a system plays whenever it is switched on (an effect object enabled or
// spawned plays at once); switching it off clears it. Time is the game's scaled time.
// Particles draw their own random numbers, so effects never disturb the game's random source.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace eng {

struct FloatRange {
    float min = 1.0f;
    float max = 1.0f;
    FloatRange() = default;
    FloatRange(float both) : min(both), max(both) {}  // implicit: a constant is a range
    FloatRange(float lo, float hi) : min(lo), max(hi) {}
};

struct ParticleBurst {
    float time = 0.0f;  // seconds into each play-through
    int count = 10;
    int cycles = 1;
    float interval = 0.01f;  // between cycles
};

enum class ParticleSpace { Local, World };
enum class EmitterShape { Cone, Sphere, Hemisphere, Circle };
enum class StopBehavior { StopEmitting, StopEmittingAndClear };

struct Particle {
    glm::vec3 position{0.0f};  // in the simulation space
    glm::vec3 velocity{0.0f};
    glm::vec4 startColor{1.0f};
    float startSize = 1.0f;
    float rotation = 0.0f;  // degrees, in the picture plane
    float spin = 0.0f;      // degrees per second
    float age = 0.0f;
    float lifetime = 1.0f;

    float Life() const { return lifetime > 0.0f ? age / lifetime : 1.0f; }  // 0 born .. 1 gone
};

class ParticleSystem : public Component {
    ENG_COMPONENT(ParticleSystem)
public:
    struct MainModule {
        float duration = 5.0f;
        bool loop = true;
        float startDelay = 0.0f;
        FloatRange startLifetime{1.0f};
        FloatRange startSpeed{5.0f};
        FloatRange startSize{1.0f};
        FloatRange startRotation{0.0f};
        FloatRange angularVelocity{0.0f};
        glm::vec4 startColor{1.0f};
        // When set, each particle picks its colour between startColor and this one.
        bool randomBetweenColors = false;
        glm::vec4 startColor2{1.0f};
        float gravityModifier = 0.0f;  // times 9.81 units per second squared, downwards
        int maxParticles = 1000;
        ParticleSpace simulationSpace = ParticleSpace::Local;
        bool playOnAwake = true;
    } main;
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10.0f;
        std::vector<ParticleBurst> bursts;
    } emission;
    struct ShapeModule {
        EmitterShape shape = EmitterShape::Cone;
        float angle = 25.0f;  // cone: degrees from the forward axis
        float radius = 1.0f;
    } shape;
    struct LifetimeModule {
        float endSize = 1.0f;  // size at death, times the start size
        float fadeIn = 0.0f;   // share of the life spent fading in
        float fadeOut = 0.3f;  // share of the life spent fading out
    } overLifetime;
    // The sprite of the sprite set each particle shows (a plain square when the set has none).
    std::string sprite = "Particle";
    std::uint32_t randomSeed = 0;  // 0 seeds from the object's path in the scene

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
    void Pause() { paused_ = true; }
    void Clear(bool withChildren = true);
    // Emits `count` particles now, playing or not.
    void Emit(int count);
    // Advances by `seconds` (the frame loop calls this with the frame's scaled time).
    void Simulate(float seconds);

    bool IsPlaying() const { return playing_ && !paused_; }
    bool IsEmitting() const { return playing_ && !stopped_emitting_ && emission.enabled; }
    // Playing, or particles still alive.
    bool IsAlive() const { return IsPlaying() || !particles_.empty(); }
    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& Particles() const { return particles_; }
    float Time() const { return time_; }  // seconds into the current play-through

    // The size and colour of a particle now.
    float SizeOf(const Particle& p) const;
    glm::vec4 ColorOf(const Particle& p) const;
    // A particle's position in world space.
    glm::vec3 WorldPosition(const Particle& p) const;

    void LateUpdate() override;
    Json Describe() const override;

private:
    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() final;
    void Spawn(int count);
    void EmitOver(float from, float to);
    template <class F>
    void ForEachChild(F&& fn);
    float Pick(const FloatRange& r);
    void Seed();

    std::vector<Particle> particles_;
    std::mt19937 rng_;
    bool seeded_ = false;
    bool playing_ = false;
    bool paused_ = false;
    bool stopped_emitting_ = false;
    float time_ = 0.0f;         // since Play, delay included
    float rate_credit_ = 0.0f;  // fractional particles owed by the rate
};

}  // namespace eng
