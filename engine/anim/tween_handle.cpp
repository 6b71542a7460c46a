/*
 * Forwards the building calls of a SequenceHandle to the Sequence behind it. Each call goes
 * through Edit(), which locks the weak pointer, skips a sequence that is gone or halted, and
 * returns the handle for chaining.
 */
#include "engine/anim/tween_handle.h"

#include "engine/anim/sequence.h"

namespace eng {

SequenceHandle::SequenceHandle(const std::shared_ptr<Sequence>& sequence)
    : BasicTweenHandle(std::weak_ptr<Tween>(sequence)) {}

template <class F>
SequenceHandle& SequenceHandle::Edit(F&& fn) {
    // Only a SequenceHandle is ever made from a Sequence, so the cast is sound.
    if (const auto t = Lock(); t && !t->Halted()) fn(static_cast<Sequence&>(*t));
    return *this;
}

SequenceHandle& SequenceHandle::Append(const TweenHandle& tween) {
    // Lock() gives null once the added tween is gone, and that null is passed on to the sequence.
    return Edit([&](Sequence& s) { s.Append(tween.Lock()); });
}

SequenceHandle& SequenceHandle::Join(const TweenHandle& tween) {
    return Edit([&](Sequence& s) { s.Join(tween.Lock()); });
}

SequenceHandle& SequenceHandle::Insert(float at, const TweenHandle& tween) {
    return Edit([&](Sequence& s) { s.Insert(at, tween.Lock()); });
}

SequenceHandle& SequenceHandle::AppendInterval(float seconds) {
    return Edit([&](Sequence& s) { s.AppendInterval(seconds); });
}

SequenceHandle& SequenceHandle::PrependInterval(float seconds) {
    return Edit([&](Sequence& s) { s.PrependInterval(seconds); });
}

SequenceHandle& SequenceHandle::AppendCallback(std::function<void()> fn) {
    // When the edit is skipped, fn is never moved out and is dropped with the parameter.
    return Edit([&](Sequence& s) { s.AppendCallback(std::move(fn)); });
}

SequenceHandle& SequenceHandle::InsertCallback(float at, std::function<void()> fn) {
    return Edit([&](Sequence& s) { s.InsertCallback(at, std::move(fn)); });
}

}  // namespace eng
