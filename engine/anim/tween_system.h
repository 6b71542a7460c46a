#pragma once
// The tween system: every running tween and sequence, advanced once a frame in scaled time
// (they freeze at time scale 0), on the main thread, after routines and before LateUpdate.
//
//   auto& tweens = Tweens(engine());
//   tweens.Move(transform(), Axis::Y, y + 0.3f, 0.55f)
//       .SetEase(Ease::InOutSine)
//       .SetLoops(-1, LoopType::Yoyo);
//
// A tween made during a frame first moves in that frame's animation step; one made by a tween
// callback waits for the next frame. Tweens that name no ease use kDefaultEase (OutQuad).
// Start values are read when a tween starts, after its delay, so chained tweens pick up where
// the last one left off. A tween ends on exactly its end value.
//
// Transform tweens target the Transform: kill them with KillTweensOf(transform). A tween whose
// target is destroyed ends silently. A tween that is given only callbacks (TweenNumber,
// DelayedCall) has no target; one whose callbacks use a component should be given it with
// SetTarget(*this), so that it ends with the component.
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/tween_handle.h"
#include "engine/core/engine_system.h"

namespace eng {

class Engine;
class Transform;

enum class Axis { X, Y, Z };

class TweenSystem final : public EngineSystem {
public:
    // Before other animation systems: animators then see this frame's tweened values.
    static constexpr int kOrder = -100;

    TweenSystem() = default;
    ~TweenSystem() override;

    int Order() const override { return kOrder; }
    void OnAnimate(float scaledDt) override;

    // Values through a getter and a setter.
    TweenHandle TweenFloat(TweenTarget target, std::function<float()> get,
                           std::function<void(float)> set, float end, float duration);
    TweenHandle TweenVec2(TweenTarget target, std::function<glm::vec2()> get,
                          std::function<void(const glm::vec2&)> set, const glm::vec2& end,
                          float duration);
    TweenHandle TweenVec3(TweenTarget target, std::function<glm::vec3()> get,
                          std::function<void(const glm::vec3&)> set, const glm::vec3& end,
                          float duration);
    // Colours as RGBA floats in 0..1 (or any vec4).
    TweenHandle TweenColor(TweenTarget target, std::function<glm::vec4()> get,
                           std::function<void(const glm::vec4&)> set, const glm::vec4& end,
                           float duration);
    TweenHandle TweenQuat(TweenTarget target, std::function<glm::quat()> get,
                          std::function<void(const glm::quat&)> set, const glm::quat& end,
                          float duration);
    // A number from `from` to `to`, handed to `onValue` every frame.
    TweenHandle TweenNumber(float from, float to, float duration,
                            std::function<void(float)> onValue);
    // Calls `fn` once `seconds` of scaled time have passed.
    TweenHandle DelayedCall(float seconds, std::function<void()> fn);

    // Transforms. Positions and rotations in world or local space; Euler angles in degrees.
    TweenHandle Move(Transform& transform, const glm::vec3& end, float duration);
    TweenHandle Move(Transform& transform, Axis axis, float end, float duration);
    TweenHandle LocalMove(Transform& transform, const glm::vec3& end, float duration);
    TweenHandle LocalMove(Transform& transform, Axis axis, float end, float duration);
    // World position, by an offset from where the transform is when the tween starts.
    TweenHandle MoveBy(Transform& transform, const glm::vec3& offset, float duration);
    // Hops to `end` (world): the path goes from start to end at eased progress, and each of
    // `jumps` equal hops adds height * 4 * f * (1 - f) upwards over its share f of the way.
    TweenHandle Jump(Transform& transform, const glm::vec3& end, float height, int jumps,
                     float duration);
    TweenHandle Scale(Transform& transform, float end, float duration);
    TweenHandle Scale(Transform& transform, const glm::vec3& end, float duration);
    TweenHandle Scale(Transform& transform, Axis axis, float end, float duration);
    // To an absolute orientation, turning the shortest way.
    TweenHandle Rotate(Transform& transform, const glm::vec3& eulerDegrees, float duration);
    TweenHandle LocalRotate(Transform& transform, const glm::vec3& eulerDegrees, float duration);
    // By Euler angles added to the start angles, turning all the way: (0, 360, 0) is one full
    // turn, and loops restarting from it spin without a seam.
    TweenHandle RotateBy(Transform& transform, const glm::vec3& eulerDegrees, float duration);
    TweenHandle LocalRotateBy(Transform& transform, const glm::vec3& eulerDegrees, float duration);

    // An empty sequence, playing from the next animation step; fill it now.
    SequenceHandle CreateSequence();

    // Ends the tweens of `target` (sequences with it as their target, and tweens inside
    // sequences, which are muted there). With `complete`, each first jumps to its end values
    // and fires its completion callbacks. Returns how many were ended.
    int KillTweensOf(const void* target, bool complete = false);
    template <HasLifeToken T>
    int KillTweensOf(const T& target, bool complete = false) {
        return KillTweensOf(static_cast<const void*>(&target), complete);
    }
    // Every tween and sequence, completing each first if asked. Returns how many were ended.
    int KillAll(bool complete = false);

    // Tweens and sequences still playing (the tweens inside a sequence count with it).
    int ActiveCount() const;
    bool IsTweening(const void* target) const;
    template <HasLifeToken T>
    bool IsTweening(const T& target) const {
        return IsTweening(static_cast<const void*>(&target));
    }

private:
    template <class T>
    TweenHandle Add(TweenTarget target, std::function<T()> get, std::function<void(const T&)> set,
                    const T& end, float duration);
    TweenHandle Track(std::shared_ptr<Tween> tween);
    // Drops what has ended and what a sequence took over.
    void Sweep();

    std::vector<std::shared_ptr<Tween>> tweens_;
};

// The engine's tween system, added on first use.
TweenSystem& Tweens(Engine& engine);

}  // namespace eng
