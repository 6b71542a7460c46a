#pragma once
// The runner's body language. Every frame it reads the body's animator (the state and how far
// its clip has played) and turns the runner model's joints by a small procedural clip for that
// state: idle, run, slide, somersault, surf, fall, lying, dance and victory. A change of state
// cross-fades from the pose the body had. The run cycle follows the racer's ground speed (its
// navigation agent's while that is on, else its rigid body's), and a bigger racer takes longer
// strides. A landing after a quick descent squashes the body and springs it back.
//
// It sits on the body next to the animator and moves only the joints under `rig`: the body's
// own place and scale belong to the racer component. Nothing is allocated per frame.
#include <array>
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class Animator;
class NavMeshAgent;
class Rigidbody;
}  // namespace eng
class PlayerMovement;

class RunnerPose : public eng::Component {
    ENG_COMPONENT(RunnerPose)
public:
    enum class Pose { Idle, Run, Slide, Somersault, Surf, Fall, Lying, Dance, Victory };
    static constexpr int kPoseCount = 9;
    enum Joint { Spine, Neck, ShoulderL, ShoulderR, ElbowL, ElbowR, HipL, HipR, KneeL, KneeR };
    static constexpr int kJointCount = 10;

    // The proportions the clips are made for, in body units with the feet at 0: the model
    // builder follows them.
    static constexpr float kHipHeight = 0.62f;
    static constexpr float kHipWidth = 0.13f;
    static constexpr float kShoulderHeight = 1.24f;
    static constexpr float kShoulderWidth = 0.36f;
    static constexpr float kNeckHeight = 1.30f;
    static constexpr float kLimbSegment = 0.30f;  // shoulder to elbow, hip to knee
    static constexpr float kTorsoRadius = 0.27f;
    static constexpr float kThighRadius = 0.115f;

    static constexpr float kMinRunRate = 0.8f;  // run cycles per second, standing still
    static constexpr float kMaxRunRate = 3.4f;  // above this the legs would blur at 30 fps
    static constexpr float kSquashSeconds = 0.35f;
    static constexpr float kMaxSquash = 0.28f;

    // Scene values, set by the model builder: the whole-body pivot (lift, tilt, spin, squash)
    // and the joints, by Joint.
    eng::Ref<eng::Transform> rig;
    std::array<eng::Ref<eng::Transform>, kJointCount> joints{};
    float crossFade = 0.15f;    // seconds from one clip to the next
    float strideLength = 4.0f;  // body units travelled per run cycle

    // The clip of an animator state; idle for a state it does not know.
    static Pose PoseOf(std::string_view state);
    static std::string_view NameOf(Pose pose);
    // Run cycles per second at `speed` world units per second for a body of world scale
    // `scale`, within kMinRunRate..kMaxRunRate.
    float RunRate(float speed, float scale) const;

    Pose pose() const { return pose_; }
    float runRate() const { return runRate_; }
    float groundSpeed() const { return speed_; }
    float runPhase() const { return runPhase_; }

    // Squashes the body by `amount` of its height (up to kMaxSquash) and springs it back to
    // its shape within kSquashSeconds.
    void Squash(float amount);
    bool Squashing() const { return squashTime_ < kSquashSeconds; }

    // Holds `pose` at `phase` (0..1 of its clip) whatever the animator plays, for display
    // models and the pose sheet; Release() gives the body back to the animator.
    void Hold(Pose pose, float phase);
    void Release() { held_ = false; }

    void Awake() override;
    void LateUpdate() override;
    eng::Json Describe() const override;

private:
    struct Sample {
        glm::vec3 rigPosition{0.0f};
        glm::vec3 rigEuler{0.0f};  // degrees
        std::array<glm::vec3, kJointCount> joints{};
    };

    // A joint's rotation as last written from its angles: a joint whose angles and rotation
    // are still those is left as it is (most of a pose holds still from frame to frame).
    struct Written {
        glm::vec3 euler{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        bool valid = false;
    };

    Sample Evaluate(Pose pose, float t) const;
    void Track(float dt);
    void Apply(const Sample& s);
    static void Turn(eng::Transform& t, const glm::vec3& euler, Written& written);

    eng::Ref<eng::Animator> animator_;
    eng::Ref<PlayerMovement> racer_;
    eng::Ref<eng::Rigidbody> rb_;
    eng::Ref<eng::NavMeshAgent> agent_;

    Pose pose_ = Pose::Idle;
    bool started_ = false;
    bool held_ = false;
    float heldPhase_ = 0.0f;
    Sample from_{};  // the pose the cross-fade leaves
    Sample last_{};  // the pose shown last frame
    float fade_ = 1.0f;
    float clock_ = 0.0f;  // seconds of animation, for the clips' own wobbles
    float runPhase_ = 0.0f;
    float runRate_ = kMinRunRate;
    float speed_ = 0.0f;
    float squashTime_ = kSquashSeconds;
    float squash_ = 0.0f;
    bool airborne_ = false;
    float descent_ = 0.0f;  // downward speed while in the air, world units per second
    float lastY_ = 0.0f;
    Written rigWritten_;
    std::array<Written, kJointCount> jointsWritten_{};
};
