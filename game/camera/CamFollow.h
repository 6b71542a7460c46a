#pragma once
// The follow camera on the main camera. During the race it eases towards the player's racer
// plus an offset, and widens its field of view as the player grows; once the race is over it
// holds one of the end framings (won, lost, podium, finish door) until a landing or a revive
// sends it back to following.
//
// Smoothing is expressed per 1/30 s: a sharpness s keeps the share s of the remaining gap every
// 1/30 s, so the camera closes the same share of the gap per second at any frame rate.
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class Blur;
class Camera;
}  // namespace eng
class PlayerMovement;

class CamFollow : public eng::Component {
    ENG_COMPONENT(CamFollow)
public:
    // How the follow offset is applied: in the target's own axes, riding rigidly with it, or
    // added in world axes and eased towards.
    enum class Space { Self, World };

    // The field of view at which zooming aims: 3 degrees per unit of the player's scale.
    static float FieldOfViewGoal(float playerScale) { return 3.0f * playerScale + 26.0f; }
    static constexpr float kZoomStep = 0.02f;  // degrees per frame

    // Scene values.
    eng::Ref<eng::Transform> target;   // what is followed
    eng::Ref<eng::Transform> target2;  // whose scale x drives the zoom
    glm::vec3 offsetPosition{0.0f};
    Space offsetPositionSpace = Space::Self;
    bool lookAt = true;

    // Framing state.
    bool gate = false;       // the player touched the finish door
    bool beforeEnd = false;  // the player left the last slide in first place
    bool pod = false;        // the end framing is the podium one
    bool _finish = false;    // an end framing is active
    bool _stopPos = false;   // the end framing holds still (outside the podium framing)
    float _posY = 0.0f;
    float _posZ = 0.0f;
    float _angle = 0.0f;             // pitch of the end framings
    float _angle2 = 0.0f;            // yaw of the end framings
    float _followSharpness = 0.75f;  // position smoothing, 0..1, higher is slower
    float _followSharpness2 = 0.0f;  // rotation smoothing
    glm::vec3 _selfRotation{0.0f};
    glm::vec3 _newPos{0.0f};
    float _mFieldOfView = 0.0f;

    // The finish's podium: the podium framing shows it (and whoever stands on it) whatever the
    // followed racer's root does once the racers are placed. Set by the finish; none keeps the
    // racer-relative framing.
    eng::Ref<eng::Transform> podiumView;
    static constexpr float kPodiumHalfWidth =
        5.0f;  // the three steps and their racers, with margins
    static constexpr float kPodiumAimHeight =
        2.4f;  // where the framing looks, above the podium's foot

    eng::Ref<PlayerMovement> _pmPlayer;
    eng::Ref<PlayerMovement> _pm;  // the racer of the fall guard
    eng::RoutineHandle _cor;       // the fall guard
    eng::Ref<eng::Blur> _mb;       // the full-screen blur, switched on by the loss screen

    void Awake() override;
    // After the racers' own moves and tweens, so the camera frames where they end up this frame.
    void LateUpdate() override;

    void Over(bool podium);
    void RestartAll();
    void RestartAllcam();
    void StopAll(PlayerMovement* pmus);
    void SwitchTarget(eng::Transform* trans) { target = trans; }
    void StopBall() { _stopPos = true; }

    // A knock: the camera shakes across its view for kShakeSeconds, `strength` times
    // kShakeAmplitude at first and dying away. The shake rides on top of the framing and
    // leaves it exactly where it would have been.
    static constexpr float kShakeAmplitude = 0.3f;  // world units
    static constexpr float kShakeSeconds = 0.4f;
    void Shake(float strength = 1.0f);
    glm::vec3 ShakeOffset() const { return _shake; }

    eng::Json Describe() const override;

private:
    void Follow(float dt);
    void EndFraming(float dt);
    void EasePosition(float dt, bool endFraming);
    // The podium framing around `podiumView`: far enough to fit the podium across the lens and
    // high enough to look over the finish door in front of it.
    void FramePodium(float dt);
    void Zoom();
    // Turns towards `euler` (degrees) by the rotation smoothing.
    void TurnToward(const glm::vec3& euler, float dt);
    bool PlayerWon() const;
    eng::Routine FallGuard();
    eng::Camera* Lens();

    bool _fovTaken = false;  // _mFieldOfView holds the lens's value
    float _shakeStrength = 0.0f;
    float _shakeTime = kShakeSeconds;
    glm::vec3 _shake{0.0f};  // the offset applied this frame
};
