#pragma once
// One animation on the tween system's clock: a value tween, a sequence of them, or an empty
// span that only waits and calls back. A tween owns its timing: a delay before it starts, the
// duration of one loop, the loop count and kind, its ease and its callbacks.
//
// Time runs on a playhead measured from the tween's creation, delay included. Moving the
// playhead forward fires the callbacks it passes; moving it back (a sequence playing in reverse
// or restarting) rewinds values silently. A tween is driven by the system, or, once added to a
// sequence, by that sequence alone.
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/anim/ease.h"

namespace eng {

// Restart plays every loop from the start value; Yoyo plays every other loop backwards, so an
// even loop count ends back at the start; Incremental starts each loop where the last ended.
enum class LoopType { Restart, Yoyo, Incremental };

template <class T>
concept HasLifeToken = requires(const T& object) {
    { object.LifeToken() } -> std::convertible_to<std::weak_ptr<const void>>;
};

// What a tween animates: an identity to find and kill it by, and optionally a life token. A
// tween whose token has expired ends silently before it can touch the freed target.
struct TweenTarget {
    TweenTarget() = default;
    // An engine object, component or transform: identified by address, tracked by life token.
    template <HasLifeToken T>
    TweenTarget(const T& object)  // implicit, so that builders take objects as they are
        : id(&object), life(object.LifeToken()), tracked(true) {}
    // Explicit, so that passing a pointer by mistake does not silently drop the tracking.
    explicit TweenTarget(const void* identity) : id(identity) {}
    TweenTarget(const void* identity, std::weak_ptr<const void> token)
        : id(identity), life(std::move(token)), tracked(true) {}

    bool Gone() const { return tracked && life.expired(); }

    const void* id = nullptr;
    std::weak_ptr<const void> life;
    bool tracked = false;
};

class Tween {
public:
    explicit Tween(float duration);
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;
    virtual ~Tween() = default;

    // Settings. Configure a tween before it starts, and before adding it to a sequence (which
    // lays it out by its length at that moment). Negative delays and durations count as 0.
    void SetEase(Ease ease) { ease_ = ease; }
    void SetDelay(float seconds);
    // A negative count loops forever; 0 and 1 both play once.
    void SetLoops(int count, LoopType type);
    void SetRelative(bool relative) { relative_ = relative; }
    void SetTarget(TweenTarget target) { target_ = std::move(target); }
    // OnStart: when the delay is over (every pass, inside a looping sequence).
    void OnStart(std::function<void()> fn) { on_start_ = std::move(fn); }
    void OnStepComplete(std::function<void()> fn) { on_step_complete_ = std::move(fn); }
    void OnComplete(std::function<void()> fn) { on_complete_ = std::move(fn); }

    Ease ease() const { return ease_; }
    LoopType loopType() const { return loop_type_; }
    bool relative() const { return relative_; }
    const TweenTarget& target() const { return target_; }
    Tween* parent() const { return parent_; }

    // Length of one loop; of the whole timeline, delay and loops included (infinite when
    // looping forever).
    double LoopDuration() const { return duration_; }
    double Span() const;

    // Killed, or inside a sequence that was.
    bool Halted() const;
    bool TargetGone() const { return target_.Gone(); }
    bool IsComplete() const { return completed_; }
    // Not killed, its target alive, and it (or the sequence holding it) not yet complete.
    bool IsActive() const;

    // Ends without touching its values or firing callbacks. Inside a sequence, it is muted: its
    // place in the timeline stays, but it no longer plays.
    void Kill() { killed_ = true; }
    // Jumps to the end (for endless loops, the end of the loop in progress), firing the
    // callbacks on the way, then ends as Kill does.
    void Complete();

    // Playhead control: Advance moves it on by `seconds`; Goto places it, firing callbacks when
    // moving forward unless `silent`.
    void Advance(double seconds) { Goto(time_ + seconds); }
    void Goto(double time, bool silent = false);

    // Nested tweens, for finding tweens by target.
    virtual void ForEachChild(const std::function<void(Tween&)>& /*visit*/) {}

protected:
    // Reads the start values, the first time the tween starts.
    virtual void Begin() {}
    // Shows the pose of loop `loop` at `position` seconds into it, counted along the forward
    // direction (a backward yoyo loop moves from LoopDuration() down to 0).
    virtual void Render(std::int64_t /*loop*/, double /*position*/, bool /*silent*/) {}
    // Puts nested tweens back before their start, as if never played.
    virtual void Rewind() {}
    // Sequences must play every loop they pass through; a value tween only shows the last.
    virtual bool RendersEveryLoop() const { return false; }

    bool Backward(std::int64_t loop) const { return loop_type_ == LoopType::Yoyo && loop % 2 != 0; }
    // Runs user code, logging what it throws so the system goes on.
    static void Invoke(const std::function<void()>& fn, const char* what);
    static void ReportException(const char* what, const char* message);

    void SetLoopDuration(double seconds) { duration_ = seconds; }

private:
    friend class Sequence;  // adopts tweens as children

    struct Place {
        std::int64_t loop = 0;
        double position = 0.0;
    };

    std::int64_t LoopCount() const;  // -1 forever
    double LoopStart(std::int64_t loop) const { return Backward(loop) ? LoopDuration() : 0.0; }
    double LoopEnd(std::int64_t loop) const { return Backward(loop) ? 0.0 : LoopDuration(); }
    bool JumpsBetweenLoops() const { return loop_type_ != LoopType::Yoyo; }
    Place Locate(double time, bool finished) const;
    void MoveForward(Place to, bool silent);
    void MoveBackward(Place to);
    const Tween& Root() const;

    double duration_ = 0.0;
    double delay_ = 0.0;
    int loops_ = 1;
    LoopType loop_type_ = LoopType::Restart;
    Ease ease_ = kDefaultEase;
    bool relative_ = false;
    TweenTarget target_;
    std::function<void()> on_start_;
    std::function<void()> on_step_complete_;
    std::function<void()> on_complete_;
    Tween* parent_ = nullptr;  // the sequence that owns this tween, if any

    // Playback state.
    double time_ = 0.0;  // playhead; negative while a sequence has not reached this tween
    Place place_;
    bool visited_ = false;
    bool before_ = true;    // the playhead is before the start
    bool started_ = false;  // start values read
    bool start_fired_ = false;
    bool completed_ = false;
    bool completing_ = false;
    bool killed_ = false;
};

}  // namespace eng
