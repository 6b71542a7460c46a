#pragma once
// Handles to tweens and sequences. A handle is weak: once its tween is killed or has finished,
// the handle is inert, and everything done through it is a safe no-op. Settings chain:
//   tweens.Scale(t, 1.2f, 0.75f).SetEase(Ease::OutBack).OnComplete([] { ... });
#include <functional>
#include <memory>

#include "engine/anim/tween.h"

namespace eng {

class Sequence;

template <class Self>
class BasicTweenHandle {
public:
    BasicTweenHandle() = default;
    explicit BasicTweenHandle(std::weak_ptr<Tween> tween) : tween_(std::move(tween)) {}

    bool IsActive() const {
        const auto t = tween_.lock();
        return t && t->IsActive();
    }
    void Kill() {
        if (const auto t = tween_.lock()) t->Kill();
    }
    // Jumps to the end values and fires the completion callbacks, then ends.
    void Complete() {
        if (const auto t = tween_.lock()) t->Complete();
    }

    Self& SetEase(Ease ease) {
        return Apply([&](Tween& t) { t.SetEase(ease); });
    }
    Self& SetDelay(float seconds) {
        return Apply([&](Tween& t) { t.SetDelay(seconds); });
    }
    // A negative count loops forever; 0 and 1 both play once.
    Self& SetLoops(int count, LoopType type = LoopType::Restart) {
        return Apply([&](Tween& t) { t.SetLoops(count, type); });
    }
    // The end value becomes an offset from the start value read when the tween starts.
    Self& SetRelative(bool relative = true) {
        return Apply([&](Tween& t) { t.SetRelative(relative); });
    }
    Self& SetTarget(TweenTarget target) {
        return Apply([&](Tween& t) { t.SetTarget(std::move(target)); });
    }
    Self& OnStart(std::function<void()> fn) {
        return Apply([&](Tween& t) { t.OnStart(std::move(fn)); });
    }
    Self& OnStepComplete(std::function<void()> fn) {
        return Apply([&](Tween& t) { t.OnStepComplete(std::move(fn)); });
    }
    Self& OnComplete(std::function<void()> fn) {
        return Apply([&](Tween& t) { t.OnComplete(std::move(fn)); });
    }

    // The tween itself while it lives (null after), for the engine's own use.
    std::shared_ptr<Tween> Lock() const { return tween_.lock(); }

private:
    template <class F>
    Self& Apply(F&& fn) {
        if (const auto t = tween_.lock()) fn(*t);
        return static_cast<Self&>(*this);
    }

    std::weak_ptr<Tween> tween_;
};

class TweenHandle : public BasicTweenHandle<TweenHandle> {
public:
    using BasicTweenHandle::BasicTweenHandle;
};

class SequenceHandle : public BasicTweenHandle<SequenceHandle> {
public:
    SequenceHandle() = default;
    explicit SequenceHandle(const std::shared_ptr<Sequence>& sequence);

    // A sequence is a tween too: it can be placed in another sequence.
    operator TweenHandle() const { return TweenHandle(Lock()); }  // NOLINT: implicit

    // See Sequence. Times are seconds from the start of the sequence's timeline.
    SequenceHandle& Append(const TweenHandle& tween);
    SequenceHandle& Join(const TweenHandle& tween);
    SequenceHandle& Insert(float at, const TweenHandle& tween);
    SequenceHandle& AppendInterval(float seconds);
    SequenceHandle& PrependInterval(float seconds);
    SequenceHandle& AppendCallback(std::function<void()> fn);
    SequenceHandle& InsertCallback(float at, std::function<void()> fn);

private:
    template <class F>
    SequenceHandle& Edit(F&& fn);
};

}  // namespace eng
