/*
 * Moves a playhead over a tween's delay and loops, turning each move into poses to render and
 * callbacks to fire. Goto() is the centre: it clamps the time, handles the stretch before the
 * start, reads start values once, asks Locate() for the loop and position, and passes the move to
 * MoveForward() or MoveBackward(). Callbacks may kill or complete the tween, so Halted() is
 * checked after each step that can run user code. Complete() is a jump to the end through the same
 * path, followed by a kill.
 */
#include "engine/anim/tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "engine/base/log.h"

namespace eng {
namespace {

constexpr double kForever = std::numeric_limits<double>::infinity();

}  // namespace

Tween::Tween(float duration) : duration_(std::max(0.0f, duration)) {}

void Tween::SetDelay(float seconds) { delay_ = std::max(0.0f, seconds); }

void Tween::SetLoops(int count, LoopType type) {
    loops_ = count < 0 ? -1 : std::max(1, count);
    loop_type_ = type;
}

std::int64_t Tween::LoopCount() const {
    // A loop of no length cannot repeat forever: it plays once.
    if (loops_ < 0) return duration_ > 0.0 ? -1 : 1;
    return loops_;
}

// A delay of 1 with three loops of 2 seconds gives 7.
double Tween::Span() const {
    const std::int64_t loops = LoopCount();
    return loops < 0 ? kForever : delay_ + duration_ * static_cast<double>(loops);
}

bool Tween::Halted() const {
    for (const Tween* t = this; t; t = t->parent_) {
        if (t->killed_) return true;
    }
    return false;
}

const Tween& Tween::Root() const {
    const Tween* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

// Completion is asked of the root alone: a nested tween that has finished may play again when its
// sequence loops or runs backwards.
bool Tween::IsActive() const {
    const Tween& root = Root();
    return !Halted() && !TargetGone() && !root.TargetGone() && !root.completed_;
}

void Tween::Invoke(const std::function<void()>& fn, const char* what) {
    if (!fn) return;
    // A copy: the callback may replace or clear itself while it runs.
    const std::function<void()> call = fn;
    try {
        call();
    } catch (const std::exception& e) {
        ReportException(what, e.what());
    } catch (...) {
        ReportException(what, "unknown exception");
    }
}

void Tween::ReportException(const char* what, const char* message) {
    Log::Error(std::string("Exception in tween ") + what + ": " + message);
}

void Tween::Complete() {
    // completing_ stops a callback fired by the jump below from starting the same jump again.
    if (Halted() || completing_) return;
    if (!completed_) {
        completing_ = true;
        // An endless tween has no end to jump to, so its count is cut to the loop in progress: in
        // loop 2 (the third), loops_ becomes 3 and Span() turns finite.
        if (LoopCount() < 0) {
            loops_ = static_cast<int>(
                std::min<std::int64_t>(place_.loop + 1, std::numeric_limits<int>::max()));
        }
        Goto(kForever);
        completing_ = false;
    }
    killed_ = true;
}

// With delay 1, duration 2 and three loops, time 4.5 has played 3.5 seconds: loop 1, 1.5 seconds
// in. Under Yoyo loop 1 runs backwards, so the position is 0.5. A duration of 0 always arrives as
// finished, so the division below is not reached with it.
Tween::Place Tween::Locate(double time, bool finished) const {
    const std::int64_t loops = LoopCount();
    if (finished) return {loops - 1, LoopEnd(loops - 1)};
    const double d = duration_;
    const double played = time - delay_;
    auto loop = static_cast<std::int64_t>(std::floor(played / d));
    if (loops > 0) loop = std::min(loop, loops - 1);  // rounding just short of the end
    const double into = std::clamp(played - static_cast<double>(loop) * d, 0.0, d);
    return {loop, Backward(loop) ? d - into : into};
}

void Tween::Goto(double time, bool silent) {
    if (Halted()) return;
    if (TargetGone()) {
        killed_ = true;
        return;
    }
    const double span = Span();
    const double t = std::min(time, span);
    // An endless tween ignores a jump to infinity, and a repeated time does nothing, so callbacks
    // do not fire twice.
    if (t == kForever || (visited_ && t == time_)) return;
    const bool forward = !visited_ || t > time_;
    // The playhead is committed once the move is made: a callback that completes this tween on
    // the way then carries on from where the tween really is.
    const auto commit = [&] {
        visited_ = true;
        time_ = t;
    };

    if (t < delay_ || t < 0.0) {
        if (started_ && !before_) {
            // Rewound to before its start (a sequence looping or playing backwards).
            MoveBackward({0, 0.0});
            Rewind();
        }
        before_ = true;
        // Clearing both flags lets OnStart and OnComplete fire again on the next pass. started_
        // stays set, so the start values are not read again.
        completed_ = false;
        start_fired_ = false;
        commit();
        return;
    }
    before_ = false;
    if (forward && !start_fired_) {
        // Set on silent moves too: an OnStart passed over silently does not fire later in the same
        // pass.
        start_fired_ = true;
        if (!silent) {
            Invoke(on_start_, "OnStart");
            if (Halted()) return;
        }
    }
    if (!started_) {
        started_ = true;
        place_ = {0, 0.0};
        Begin();
        if (Halted()) return;
    }

    const bool finished = t >= span;
    const Place to = Locate(t, finished);
    if (!forward) {
        completed_ = false;
        MoveBackward(to);
        commit();
        return;
    }
    MoveForward(to, silent);
    if (Halted()) return;
    commit();
    if (finished && !completed_) {
        // Set before the callbacks, so that they see the tween as complete. MoveForward() fires
        // OnStepComplete between loops only; the last loop's call is made here, so three loops
        // give three calls.
        completed_ = true;
        if (silent) return;
        Invoke(on_step_complete_, "OnStepComplete");
        if (Halted()) return;
        Invoke(on_complete_, "OnComplete");
    }
}

// Steps loop by loop even when the loops between are not rendered, because each boundary crossed
// fires OnStepComplete.
void Tween::MoveForward(Place to, bool silent) {
    const bool everyLoop = RendersEveryLoop();
    while (place_.loop < to.loop) {
        if (everyLoop) {
            Render(place_.loop, LoopEnd(place_.loop), silent);
            if (Halted()) return;
        }
        // The place moves on before the callback runs, so a Complete() made inside it carries on
        // from the new loop.
        ++place_.loop;
        place_.position = LoopStart(place_.loop);
        if (!silent) {
            Invoke(on_step_complete_, "OnStepComplete");
            if (Halted()) return;
        }
        // A new pass over a sequence starts from nothing played, as the first one did.
        if (everyLoop && (JumpsBetweenLoops() || !Backward(place_.loop))) {
            Rewind();
            if (Halted()) return;
        }
    }
    place_ = to;
    Render(to.loop, to.position, silent);
}

// Mirrors MoveForward() but always renders silently and fires no step callbacks.
void Tween::MoveBackward(Place to) {
    const bool everyLoop = RendersEveryLoop();
    while (place_.loop > to.loop) {
        if (everyLoop) {
            Render(place_.loop, LoopStart(place_.loop), true);
            if (Halted()) return;
        }
        --place_.loop;
        place_.position = LoopEnd(place_.loop);
        if (everyLoop && JumpsBetweenLoops()) {
            // Back across a restart: everything of the earlier loop has played.
            Render(place_.loop, place_.position, true);
            if (Halted()) return;
        }
    }
    place_ = to;
    Render(to.loop, to.position, true);
}

}  // namespace eng
