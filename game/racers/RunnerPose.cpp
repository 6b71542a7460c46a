#include "game/racers/RunnerPose.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/rigidbody.h"
#include "game/racers/PlayerMovement.h"

namespace {

constexpr float kTau = 6.28318531f;
constexpr float kPi = 3.14159265f;

// The animator's state names, by Pose.
constexpr std::array<std::string_view, RunnerPose::kPoseCount> kStateNames = {
    "idle", "run", "slide", "somersault", "surf", "fall", "lying", "dance", "victory"};

float Wave(float cycles) { return std::sin(kTau * cycles); }
float Smooth(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}
// 0 outside [from, to], rising to 1 in the middle and back.
float Bump(float t, float from, float to) {
    if (t <= from || t >= to) return 0.0f;
    return std::sin(kPi * (t - from) / (to - from));
}
// The shortest turn from `a` to `b` in degrees, so a spin that ends at 360 blends into 0.
float Turn(float a, float b) { return std::remainder(b - a, 360.0f); }

// Bit for bit: skipping a write must leave exactly what the write would have left.
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// eng::QuatFromEuler to the bit, without the sine and cosine of an angle that is exactly +0: its
// turn is the identity either way, and most joints bend about one axis only.
glm::quat JointRotation(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    const auto turn = [](float angle, const glm::vec3& axis) {
        return SameBits(angle, 0.0f) ? glm::quat(1.0f, 0.0f, 0.0f, 0.0f)
                                     : glm::angleAxis(angle, axis);
    };
    return glm::normalize(turn(r.y, glm::vec3(0, 1, 0)) * turn(r.x, glm::vec3(1, 0, 0)) *
                          turn(r.z, glm::vec3(0, 0, 1)));
}

glm::vec3 MixAngles(const glm::vec3& a, const glm::vec3& b, float w) {
    return {a.x + Turn(a.x, b.x) * w, a.y + Turn(a.y, b.y) * w, a.z + Turn(a.z, b.z) * w};
}

}  // namespace

RunnerPose::Pose RunnerPose::PoseOf(std::string_view state) {
    for (int i = 0; i < kPoseCount; ++i) {
        if (kStateNames[static_cast<std::size_t>(i)] == state) return static_cast<Pose>(i);
    }
    return Pose::Idle;
}

std::string_view RunnerPose::NameOf(Pose pose) {
    return kStateNames[static_cast<std::size_t>(pose)];
}

float RunnerPose::RunRate(float speed, float scale) const {
    const float stride = std::max(strideLength * scale, 1e-3f);
    return std::clamp(speed / stride, kMinRunRate, kMaxRunRate);
}

void RunnerPose::Squash(float amount) {
    squash_ = std::clamp(amount, 0.0f, kMaxSquash);
    squashTime_ = squash_ > 0.0f ? 0.0f : kSquashSeconds;
}

void RunnerPose::Hold(Pose pose, float phase) {
    held_ = true;
    heldPhase_ = phase;
    if (pose != pose_) {
        from_ = last_;
        fade_ = 0.0f;
        pose_ = pose;
    }
}

void RunnerPose::Awake() {
    animator_.Reset(GetComponent<eng::Animator>());
    if (eng::Transform* root = transform().Parent()) {
        eng::GameObject& racer = root->gameObject();
        racer_.Reset(racer.GetComponent<PlayerMovement>());
        rb_.Reset(racer.GetComponent<eng::Rigidbody>());
        agent_.Reset(racer.GetComponent<eng::NavMeshAgent>());
        lastY_ = root->Position().y;
    }
}

void RunnerPose::Track(float dt) {
    // Ground speed: the agent owns a bot's motion while it is on, the body's physics otherwise.
    glm::vec3 v(0.0f);
    if (agent_ && agent_->enabled()) {
        v = agent_->velocity();
    } else if (rb_) {
        v = rb_->velocity();
    }
    const float raw = std::sqrt(v.x * v.x + v.z * v.z);
    speed_ += (raw - speed_) * std::min(1.0f, 10.0f * dt);

    // A landing: the racer component marks the time between leaving a floor and touching one.
    eng::Transform* root = transform().Parent();
    if (!racer_ || !root || dt <= 0.0f) return;
    const float y = root->Position().y;
    const float descent = std::max(0.0f, (lastY_ - y) / dt);
    lastY_ = y;
    if (racer_->reset) {
        airborne_ = true;
        descent_ = descent;
        return;
    }
    if (!airborne_) return;
    airborne_ = false;
    // Gentle steps and contact flicker land too slowly to show.
    const float speed = std::max(descent_, descent);
    if (speed > 4.0f) Squash(0.06f + 0.011f * (speed - 4.0f));
}

RunnerPose::Sample RunnerPose::Evaluate(Pose pose, float t) const {
    Sample s;
    auto& j = s.joints;
    // Whole-body turns about a point of the body, so spins and tilts keep it in place.
    auto turnAbout = [&s](const glm::vec3& euler, const glm::vec3& pivot) {
        s.rigEuler = euler;
        s.rigPosition += pivot - eng::QuatFromEuler(euler) * pivot;
    };
    switch (pose) {
        case Pose::Idle: {
            const float b = Wave(t);
            j[Spine] = {2.0f + 1.5f * b, 0.0f, 0.0f};
            j[Neck] = {-1.5f * b, 0.0f, 0.0f};
            j[ShoulderL] = {0.0f, 0.0f, -(7.0f + 1.5f * b)};
            j[ShoulderR] = {0.0f, 0.0f, 7.0f + 1.5f * b};
            j[ElbowL] = j[ElbowR] = {-12.0f, 0.0f, 0.0f};
            break;
        }
        case Pose::Run: {
            // Swings widen with speed: jogging on the spot is a small cycle. A held run shows
            // the full stride.
            const float amp = held_ ? 1.0f : std::clamp(speed_ / 6.0f, 0.35f, 1.0f);
            const float sw = Wave(runPhase_);
            const float cw = std::cos(kTau * runPhase_);
            j[HipR] = {-40.0f * amp * sw, 0.0f, 0.0f};
            j[HipL] = {40.0f * amp * sw, 0.0f, 0.0f};
            // The leg swinging forwards folds at the knee.
            j[KneeR] = {15.0f + 60.0f * amp * std::max(0.0f, cw), 0.0f, 0.0f};
            j[KneeL] = {15.0f + 60.0f * amp * std::max(0.0f, -cw), 0.0f, 0.0f};
            j[ShoulderR] = {34.0f * amp * sw, 0.0f, 8.0f};
            j[ShoulderL] = {-34.0f * amp * sw, 0.0f, -8.0f};
            j[ElbowL] = j[ElbowR] = {-75.0f, 0.0f, 0.0f};
            j[Spine] = {12.0f * amp, 7.0f * amp * sw, 0.0f};
            j[Neck] = {-8.0f * amp, -7.0f * amp * sw, 0.0f};
            s.rigPosition.y = -0.1f * amp * std::abs(sw);
            break;
        }
        case Pose::Slide: {
            // Sitting on the slide, leaning back with the hands up; the seat at the feet's level.
            j[HipL] = j[HipR] = {-85.0f, 0.0f, 0.0f};
            j[KneeL] = j[KneeR] = {8.0f, 0.0f, 0.0f};
            j[Spine] = {-22.0f, 0.0f, 5.0f * Wave(t)};
            j[Neck] = {18.0f, 0.0f, 0.0f};
            j[ShoulderL] = {-150.0f, 0.0f, -25.0f};
            j[ShoulderR] = {-150.0f, 0.0f, 25.0f};
            j[ElbowL] = j[ElbowR] = {-15.0f, 0.0f, 0.0f};
            turnAbout({-8.0f, 0.0f, 0.0f}, {0.0f, kHipHeight, 0.0f});
            s.rigPosition.y += kThighRadius - kHipHeight;
            break;
        }
        case Pose::Somersault: {
            // A forward flip, tucked in the middle of it.
            const float tuck = Bump(t, 0.0f, 1.0f);
            j[HipL] = j[HipR] = {-100.0f * tuck, 0.0f, 0.0f};
            j[KneeL] = j[KneeR] = {110.0f * tuck, 0.0f, 0.0f};
            j[Spine] = {25.0f * tuck, 0.0f, 0.0f};
            j[ShoulderL] = {-70.0f * tuck, 0.0f, -10.0f};
            j[ShoulderR] = {-70.0f * tuck, 0.0f, 10.0f};
            j[ElbowL] = j[ElbowR] = {-50.0f * tuck, 0.0f, 0.0f};
            turnAbout({360.0f * Smooth(t), 0.0f, 0.0f}, {0.0f, 0.8f, 0.0f});
            s.rigPosition.y += 0.25f * tuck;
            break;
        }
        case Pose::Surf: {
            // Side-on, knees bent, arms out for balance.
            const float b = Wave(clock_ * 0.7f);
            s.rigEuler = {0.0f, 65.0f, 0.0f};
            s.rigPosition.y = -0.09f;
            j[HipL] = {-35.0f, 0.0f, -10.0f};
            j[HipR] = {-35.0f, 0.0f, 10.0f};
            j[KneeL] = j[KneeR] = {55.0f, 0.0f, 0.0f};
            j[Spine] = {18.0f, 0.0f, 6.0f * Wave(clock_ * 0.5f)};
            j[ShoulderL] = {0.0f, 0.0f, -(80.0f - 8.0f * b)};
            j[ShoulderR] = {0.0f, 0.0f, 80.0f + 8.0f * b};
            j[ElbowL] = j[ElbowR] = {-10.0f, 0.0f, 0.0f};
            break;
        }
        case Pose::Fall: {
            // Knocked onto the back, arms flailing, and up again for the clip's last third.
            const float down = t < 0.7f ? Smooth(t / 0.3f) : 1.0f - Smooth((t - 0.7f) / 0.3f);
            const float flail = 20.0f * Wave(3.0f * t) * down;
            j[ShoulderL] = {-120.0f * down + flail, 0.0f, -40.0f * down};
            j[ShoulderR] = {-120.0f * down - flail, 0.0f, 40.0f * down};
            j[ElbowL] = j[ElbowR] = {-30.0f * down, 0.0f, 0.0f};
            j[HipL] = j[HipR] = {-35.0f * down, 0.0f, 0.0f};
            j[KneeL] = j[KneeR] = {30.0f * down, 0.0f, 0.0f};
            j[Neck] = {25.0f * down, 0.0f, 0.0f};
            const float tilt = -85.0f * down;
            turnAbout({tilt, 0.0f, 0.0f}, glm::vec3(0.0f));
            s.rigPosition.y += kTorsoRadius * std::sin(glm::radians(-tilt));
            break;
        }
        case Pose::Lying: {
            // On the back, hands behind the head, one knee up.
            const float b = Wave(t);
            constexpr float kCentre = 0.9f;
            turnAbout({-90.0f, 0.0f, 0.0f}, {0.0f, kCentre, 0.0f});
            s.rigPosition.y += kTorsoRadius + 0.02f - kCentre;
            j[Spine] = {2.0f * b, 0.0f, 0.0f};
            j[Neck] = {20.0f, 0.0f, 0.0f};
            j[ShoulderL] = {-165.0f, 0.0f, -25.0f};
            j[ShoulderR] = {-165.0f, 0.0f, 25.0f};
            j[ElbowL] = j[ElbowR] = {-110.0f, 0.0f, 0.0f};
            j[HipL] = {-35.0f, 0.0f, 0.0f};
            j[KneeL] = {75.0f, 0.0f, 0.0f};
            j[HipR] = {-5.0f, 0.0f, 0.0f};
            break;
        }
        case Pose::Dance: {
            // Two beats a loop: hips sway, arms pump in turn, knees bounce.
            const float beat = Wave(2.0f * t);
            const float bounce = 0.5f + 0.5f * Wave(4.0f * t);
            turnAbout({0.0f, 0.0f, 6.0f * beat}, glm::vec3(0.0f));
            s.rigPosition.y -= 0.04f * bounce;
            j[Spine] = {0.0f, 20.0f * Wave(t), -8.0f * beat};
            j[Neck] = {0.0f, 0.0f, 10.0f * beat};
            j[ShoulderL] = {-20.0f, 0.0f, -(140.0f - 25.0f * beat)};
            j[ShoulderR] = {-20.0f, 0.0f, 140.0f + 25.0f * beat};
            j[ElbowL] = j[ElbowR] = {-45.0f, 0.0f, 0.0f};
            j[HipL] = j[HipR] = {-9.0f * bounce, 0.0f, 0.0f};
            j[KneeL] = j[KneeR] = {18.0f * bounce, 0.0f, 0.0f};
            break;
        }
        case Pose::Victory: {
            // Arms thrown up, a crouch, a jump and a landing.
            const float up = Smooth(t / 0.2f);
            const float crouch = Bump(t, 0.0f, 0.25f) + Bump(t, 0.7f, 0.95f);
            s.rigPosition.y = 0.4f * Bump(t, 0.2f, 0.7f) - 0.08f * crouch;
            j[ShoulderL] = {-10.0f, 0.0f, -(15.0f + 150.0f * up)};
            j[ShoulderR] = {-10.0f, 0.0f, 15.0f + 150.0f * up};
            j[ElbowL] = j[ElbowR] = {-10.0f, 0.0f, 0.0f};
            j[HipL] = j[HipR] = {-20.0f * crouch, 0.0f, 0.0f};
            j[KneeL] = j[KneeR] = {40.0f * crouch, 0.0f, 0.0f};
            j[Neck] = {-10.0f * up, 0.0f, 0.0f};
            break;
        }
    }
    return s;
}

void RunnerPose::Turn(eng::Transform& t, const glm::vec3& euler, Written& written) {
    // Someone else may have turned the joint since (a held pose, a test): then it is written.
    if (written.valid && SameBits(written.euler, euler) &&
        SameBits(written.rotation, t.LocalRotation()))
        return;
    t.SetLocalRotation(JointRotation(euler));
    written = {euler, t.LocalRotation(), true};
}

void RunnerPose::Apply(const Sample& s) {
    if (rig) {
        if (!SameBits(rig->LocalPosition(), s.rigPosition)) rig->SetLocalPosition(s.rigPosition);
        Turn(*rig, s.rigEuler, rigWritten_);
        glm::vec3 scale(1.0f);
        if (Squashing()) {
            // Squashed at once, overshooting into a small stretch, at rest by the end.
            const float u = squashTime_ / kSquashSeconds;
            const float k = squash_ * (1.0f - u) * std::cos(1.5f * kPi * u);
            scale = {1.0f + 0.5f * k, 1.0f - k, 1.0f + 0.5f * k};
        }
        if (!SameBits(rig->LocalScale(), scale)) rig->SetLocalScale(scale);
    }
    for (std::size_t i = 0; i < joints.size(); ++i) {
        if (eng::Transform* joint = joints[i].get()) Turn(*joint, s.joints[i], jointsWritten_[i]);
    }
}

void RunnerPose::LateUpdate() {
    // The animator's own speed slows or stops the whole body with it.
    const float playback = animator_ ? std::max(animator_->speed, 0.0f) : 1.0f;
    const float dt = time().DeltaTime() * playback;
    Track(time().DeltaTime());

    Pose next = pose_;
    float t = heldPhase_;
    if (!held_) {
        const bool animated = animator_ && animator_->HasController();
        next = animated ? PoseOf(animator_->CurrentStateName()) : Pose::Idle;
        if (animated) {
            const double n = animator_->NormalizedTime();
            // Looping clips count their loops; one-shot clips stop at 1.
            t = static_cast<float>(n - std::floor(n));
            if (n >= 1.0 && (next == Pose::Somersault || next == Pose::Fall ||
                             next == Pose::Victory || next == Pose::Surf)) {
                t = 1.0f;
            }
        } else {
            t = std::fmod(clock_ / 2.0f, 1.0f);
        }
    }
    if (!started_) {
        started_ = true;
        pose_ = next;
        fade_ = 1.0f;
    } else if (next != pose_) {
        from_ = last_;
        fade_ = 0.0f;
        pose_ = next;
    }

    clock_ += dt;
    runRate_ = RunRate(speed_, transform().LossyScale().x);
    if (pose_ == Pose::Run) {
        runPhase_ = held_ ? heldPhase_ : std::fmod(runPhase_ + runRate_ * dt, 1.0f);
    }
    if (Squashing()) squashTime_ = std::min(kSquashSeconds, squashTime_ + time().DeltaTime());

    Sample out = Evaluate(pose_, t);
    if (fade_ < 1.0f) {
        fade_ = crossFade > 0.0f ? std::min(1.0f, fade_ + dt / crossFade) : 1.0f;
        const float w = Smooth(fade_);
        out.rigPosition = glm::mix(from_.rigPosition, out.rigPosition, w);
        out.rigEuler = MixAngles(from_.rigEuler, out.rigEuler, w);
        for (std::size_t i = 0; i < out.joints.size(); ++i)
            out.joints[i] = MixAngles(from_.joints[i], out.joints[i], w);
    }
    last_ = out;
    Apply(out);
}

eng::Json RunnerPose::Describe() const {
    return {{"pose", std::string(NameOf(pose_))},
            {"runRate", runRate_},
            {"groundSpeed", speed_},
            {"squashing", Squashing()},
            {"held", held_}};
}
