/*
 * Keeps the list of running tweens, advances them every frame and offers builders for common
 * animations. Builders wrap a getter and a setter in a ValueTween, tie it to a target and append
 * it to tweens_, handing back a weak handle, so the list is what keeps a free tween alive.
 * OnAnimate() moves the tweens that have no parent, while nested ones are driven by their
 * sequence. Killing only marks a tween; Sweep() later takes it off the list. User callbacks may
 * add tweens in the middle of a loop, so the loops that run them fix their count beforehand.
 */
#include "engine/anim/tween_system.h"

#include <cmath>
#include <utility>

#include "engine/anim/sequence.h"
#include "engine/anim/value_tween.h"
#include "engine/core/engine.h"
#include "engine/core/transform.h"

namespace eng {
namespace {

int Index(Axis axis) { return static_cast<int>(axis); }

// Every tween of the tree under `tween` (itself first) until `visit` returns false for one,
// which then keeps its nested tweens out of the walk.
template <class F>
void Walk(Tween& tween, F& visit) {
    // visit is passed by reference all the way down, so what it records is shared by the whole
    // walk.
    if (!visit(tween)) return;
    tween.ForEachChild([&](Tween& child) { Walk(child, visit); });
}

}  // namespace

TweenSystem::~TweenSystem() = default;

namespace {

// A tween adopted by a sequence counts as not playing here, so the next sweep takes it off the
// list and leaves it to the sequence that owns it.
bool Playing(const Tween& t) {
    return !t.parent() && !t.Halted() && !t.IsComplete() && !t.TargetGone();
}

}  // namespace

void TweenSystem::OnAnimate(float scaledDt) {
    // With time stopped nothing advances, but tweens killed meanwhile are still let go.
    if (scaledDt <= 0.0f) {
        Sweep();
        return;
    }
    // Tweens made by callbacks during this loop are appended and wait for the next frame.
    // Nothing is removed until the loop is over, so a callback may kill anything.
    bool ended = false;
    const std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // A reference to the tween, not to its slot: a callback that adds tweens may reallocate
        // the list, while the tween itself stays where it is.
        Tween& tween = *tweens_[i];
        if (!tween.parent()) tween.Advance(scaledDt);
        // Checked while the tween is at hand; one killed later in the loop is caught next frame.
        ended = ended || !Playing(tween);
    }
    if (ended) Sweep();
}

// Closes the gaps in one pass and keeps the order: from A, dead, B, the tween B moves to slot 1
// and the list shrinks to 2.
void TweenSystem::Sweep() {
    std::vector<std::shared_ptr<Tween>> dropped;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        if (Playing(*tweens_[i])) {
            // Skipped when the tween is already in place, since moving a shared_ptr onto itself
            // gains nothing.
            if (kept != i) tweens_[kept] = std::move(tweens_[i]);
            ++kept;
        } else {
            dropped.push_back(std::move(tweens_[i]));
        }
    }
    tweens_.resize(kept);
    // `dropped` goes last: what the callbacks captured may call back into this system as it is
    // destroyed, and by then the list is whole again.
}

TweenHandle TweenSystem::Track(std::shared_ptr<Tween> tween) {
    // Made before the pointer is moved into the list, which leaves `tween` null.
    TweenHandle handle{std::weak_ptr<Tween>(tween)};
    tweens_.push_back(std::move(tween));
    return handle;
}

template <class T>
TweenHandle TweenSystem::Add(TweenTarget target, std::function<T()> get,
                             std::function<void(const T&)> set, const T& end, float duration) {
    auto tween = std::make_shared<ValueTween<T>>(std::move(get), std::move(set), end, duration);
    tween->SetTarget(std::move(target));
    return Track(std::move(tween));
}

TweenHandle TweenSystem::TweenFloat(TweenTarget target, std::function<float()> get,
                                    std::function<void(float)> set, float end, float duration) {
    // The wrapper is needed because Add() wants a setter taking const float&, while callers here
    // pass one taking a plain float.
    return Add<float>(
        std::move(target), std::move(get), [set = std::move(set)](const float& v) { set(v); }, end,
        duration);
}

TweenHandle TweenSystem::TweenVec2(TweenTarget target, std::function<glm::vec2()> get,
                                   std::function<void(const glm::vec2&)> set, const glm::vec2& end,
                                   float duration) {
    return Add<glm::vec2>(std::move(target), std::move(get), std::move(set), end, duration);
}

TweenHandle TweenSystem::TweenVec3(TweenTarget target, std::function<glm::vec3()> get,
                                   std::function<void(const glm::vec3&)> set, const glm::vec3& end,
                                   float duration) {
    return Add<glm::vec3>(std::move(target), std::move(get), std::move(set), end, duration);
}

TweenHandle TweenSystem::TweenColor(TweenTarget target, std::function<glm::vec4()> get,
                                    std::function<void(const glm::vec4&)> set, const glm::vec4& end,
                                    float duration) {
    return Add<glm::vec4>(std::move(target), std::move(get), std::move(set), end, duration);
}

TweenHandle TweenSystem::TweenQuat(TweenTarget target, std::function<glm::quat()> get,
                                   std::function<void(const glm::quat&)> set, const glm::quat& end,
                                   float duration) {
    return Add<glm::quat>(std::move(target), std::move(get), std::move(set), end, duration);
}

// The start is a constant, not something read from an object. With no target, KillTweensOf()
// cannot find it; use the handle or KillAll().
TweenHandle TweenSystem::TweenNumber(float from, float to, float duration,
                                     std::function<void(float)> onValue) {
    return TweenFloat(
        TweenTarget{}, [from] { return from; }, std::move(onValue), to, duration);
}

// The wait is the duration of a plain Tween, which renders nothing, so OnComplete is its whole
// effect. A wait of 0 or less fires at the next OnAnimate() that has a positive step, not inside
// this call.
TweenHandle TweenSystem::DelayedCall(float seconds, std::function<void()> fn) {
    auto wait = std::make_shared<Tween>(seconds);
    wait->OnComplete(std::move(fn));
    return Track(std::move(wait));
}

// The lambdas hold t by reference. What guards them is the target built from t: it carries a life
// token that Goto() checks before any value is read or set. Giving the tween an untracked target
// through SetTarget() removes that check, so the transform must then outlive the tween.
TweenHandle TweenSystem::Move(Transform& t, const glm::vec3& end, float duration) {
    return Add<glm::vec3>(
        t, [&t] { return t.Position(); }, [&t](const glm::vec3& p) { t.SetPosition(p); }, end,
        duration);
}

TweenHandle TweenSystem::Move(Transform& t, Axis axis, float end, float duration) {
    const int i = Index(axis);
    return Add<float>(
        t, [&t, i] { return t.Position()[i]; },
        [&t, i](const float& v) {
            // The other axes are read as they are now, so moves on them can run alongside.
            glm::vec3 p = t.Position();
            p[i] = v;
            t.SetPosition(p);
        },
        end, duration);
}

TweenHandle TweenSystem::LocalMove(Transform& t, const glm::vec3& end, float duration) {
    return Add<glm::vec3>(
        t, [&t] { return t.LocalPosition(); }, [&t](const glm::vec3& p) { t.SetLocalPosition(p); },
        end, duration);
}

TweenHandle TweenSystem::LocalMove(Transform& t, Axis axis, float end, float duration) {
    const int i = Index(axis);
    return Add<float>(
        t, [&t, i] { return t.LocalPosition()[i]; },
        [&t, i](const float& v) {
            // Read afresh at each step, as in Move(), so that tweens on different axes do not
            // overwrite one another.
            glm::vec3 p = t.LocalPosition();
            p[i] = v;
            t.SetLocalPosition(p);
        },
        end, duration);
}

// The offset is passed as the end value and SetRelative() changes its meaning. It counts from the
// position when the tween starts, not from the position at this call.
TweenHandle TweenSystem::MoveBy(Transform& t, const glm::vec3& offset, float duration) {
    return Move(t, offset, duration).SetRelative();
}

TweenHandle TweenSystem::Jump(Transform& t, const glm::vec3& end, float height, int jumps,
                              float duration) {
    // Adds a parabola per jump to the straight line from a to b. f is the progress within the
    // current jump, and 4f(1 - f) peaks at 1 when f is 0.5. With 2 jumps of height 3, p = 0.25
    // gives x = 0.5 and lifts y by 3; p = 0.5 gives f = 0, back on the line. At p = 1 f is 0
    // again, so the last jump lands exactly on b.
    auto arc = [height, jumps](const glm::vec3& a, const glm::vec3& b, float p) {
        glm::vec3 v = a + (b - a) * p;
        const float x = p * static_cast<float>(jumps);
        const float f = x - std::floor(x);
        v.y += height * 4.0f * f * (1.0f - f);
        return v;
    };
    // Built by hand because Add() has no parameter for the arc; the target must therefore be set
    // here as well.
    auto tween = std::make_shared<ValueTween<glm::vec3>>(
        [&t] { return t.Position(); }, [&t](const glm::vec3& p) { t.SetPosition(p); }, end,
        duration, std::move(arc));
    tween->SetTarget(t);
    return Track(std::move(tween));
}

TweenHandle TweenSystem::Scale(Transform& t, float end, float duration) {
    return Scale(t, glm::vec3(end), duration);
}

TweenHandle TweenSystem::Scale(Transform& t, const glm::vec3& end, float duration) {
    return Add<glm::vec3>(
        t, [&t] { return t.LocalScale(); }, [&t](const glm::vec3& s) { t.SetLocalScale(s); }, end,
        duration);
}

TweenHandle TweenSystem::Scale(Transform& t, Axis axis, float end, float duration) {
    const int i = Index(axis);
    return Add<float>(
        t, [&t, i] { return t.LocalScale()[i]; },
        [&t, i](const float& v) {
            glm::vec3 s = t.LocalScale();
            s[i] = v;
            t.SetLocalScale(s);
        },
        end, duration);
}

// The end is an orientation, so full turns are lost: 360 degrees is the same goal as 0. Use
// RotateBy() to spin.
TweenHandle TweenSystem::Rotate(Transform& t, const glm::vec3& eulerDegrees, float duration) {
    return Add<glm::quat>(
        t, [&t] { return t.Rotation(); }, [&t](const glm::quat& q) { t.SetRotation(q); },
        QuatFromEuler(eulerDegrees), duration);
}

TweenHandle TweenSystem::LocalRotate(Transform& t, const glm::vec3& eulerDegrees, float duration) {
    return Add<glm::quat>(
        t, [&t] { return t.LocalRotation(); }, [&t](const glm::quat& q) { t.SetLocalRotation(q); },
        QuatFromEuler(eulerDegrees), duration);
}

TweenHandle TweenSystem::RotateBy(Transform& t, const glm::vec3& eulerDegrees, float duration) {
    // Angles, not orientations, are blended: that is what lets a turn go past 360 degrees.
    return Add<glm::vec3>(
               t, [&t] { return t.EulerAngles(); },
               [&t](const glm::vec3& e) { t.SetEulerAngles(e); }, eulerDegrees, duration)
        .SetRelative();
}

TweenHandle TweenSystem::LocalRotateBy(Transform& t, const glm::vec3& eulerDegrees,
                                       float duration) {
    // Blends angles as RotateBy() does, but in the parent's space: from y = 90, an offset of 720
    // runs up to 810, two whole turns.
    return Add<glm::vec3>(
               t, [&t] { return t.LocalEulerAngles(); },
               [&t](const glm::vec3& e) { t.SetLocalEulerAngles(e); }, eulerDegrees, duration)
        .SetRelative();
}

// The sequence joins the list while still empty, so fill it before the next frame's OnAnimate()
// begins to play it.
SequenceHandle TweenSystem::CreateSequence() {
    auto sequence = std::make_shared<Sequence>();
    SequenceHandle handle(sequence);
    tweens_.push_back(std::move(sequence));
    return handle;
}

// Returns how many tweens it ended. With `complete` they jump to their end values and fire
// callbacks; otherwise they stop where they are. Ended tweens stay on the list until the next
// sweep.
int TweenSystem::KillTweensOf(const void* target, bool complete) {
    // A null identity is what untargeted tweens have; it names nothing.
    if (!target) return 0;
    int ended = 0;
    auto visit = [&](Tween& t) {
        // Returning true lets the walk go on into nested tweens, so a match inside a sequence with
        // another target is found too. Killing that match mutes it and leaves the rest of the
        // sequence playing.
        if (t.Halted() || t.target().id != target) return true;
        // Ending a sequence ends what is inside it: no need to look further in.
        if (complete) {
            t.Complete();
        } else {
            t.Kill();
        }
        ++ended;
        return false;
    };
    // Tweens started by completion callbacks on the way are new, and left alone.
    const std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // A copy of the pointer, since completion callbacks may grow the list and move its slots
        // while this tween is in use.
        const std::shared_ptr<Tween> t = tweens_[i];
        if (!t->parent()) Walk(*t, visit);
    }
    return ended;
}

int TweenSystem::KillAll(bool complete) {
    int ended = 0;
    const std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::shared_ptr<Tween> t = tweens_[i];
        // Nested tweens are passed over because ending their sequence halts them; a sequence
        // therefore adds 1 to the result, however many tweens it holds.
        if (t->parent() || !t->IsActive()) continue;
        if (complete) {
            t->Complete();
        } else {
            t->Kill();
        }
        ++ended;
    }
    return ended;
}

// Counts a sequence as one, whatever it holds, and leaves out killed tweens still waiting for a
// sweep.
int TweenSystem::ActiveCount() const {
    int active = 0;
    for (const auto& t : tweens_) {
        if (!t->parent() && t->IsActive()) ++active;
    }
    return active;
}

// A nested tween counts as active until its whole sequence completes, so this can be true before
// the tween's turn comes or after its own part is over.
bool TweenSystem::IsTweening(const void* target) const {
    if (!target) return false;
    bool found = false;
    auto visit = [&](Tween& t) {
        // Once a match is found each further visit returns false, which cuts the rest of the walk
        // short.
        if (found || !t.IsActive()) return false;
        if (t.target().id == target) found = true;
        return !found;
    };
    for (const auto& t : tweens_) {
        if (!t->parent()) Walk(*t, visit);
        if (found) return true;
    }
    return false;
}

// Creates the system on first use, so callers need not register it beforehand.
TweenSystem& Tweens(Engine& engine) {
    if (auto* system = engine.GetSystem<TweenSystem>()) return *system;
    return engine.AddSystem<TweenSystem>();
}

}  // namespace eng
