#include "engine/anim/sequence.h"

#include <algorithm>
#include <limits>

#include "engine/base/log.h"

namespace eng {
namespace {

constexpr double kForever = std::numeric_limits<double>::infinity();

}  // namespace

void Sequence::Append(const std::shared_ptr<Tween>& tween) { Place(LoopDuration(), tween); }

void Sequence::Join(const std::shared_ptr<Tween>& tween) { Place(last_start_, tween); }

void Sequence::Insert(double at, const std::shared_ptr<Tween>& tween) {
    Place(std::max(0.0, at), tween);
}

void Sequence::AppendInterval(double seconds) {
    SetLoopDuration(LoopDuration() + std::max(0.0, seconds));
}

void Sequence::PrependInterval(double seconds) {
    const double by = std::max(0.0, seconds);
    for (Item& item : items_) {
        item.start += by;
        item.end += by;
    }
    last_start_ += by;
    SetLoopDuration(LoopDuration() + by);
}

void Sequence::AppendCallback(std::function<void()> fn) {
    InsertCallback(LoopDuration(), std::move(fn));
}

void Sequence::InsertCallback(double at, std::function<void()> fn) {
    auto call = std::make_shared<Tween>(0.0f);
    call->OnComplete(std::move(fn));
    Place(std::max(0.0, at), call);
}

bool Sequence::CanAdopt(const Tween& tween) const {
    if (tween.parent_) {
        Log::Error("A tween can be placed in one sequence only");
        return false;
    }
    for (const Tween* t = this; t; t = t->parent_) {
        if (t == &tween) {
            Log::Error("A sequence cannot contain itself");
            return false;
        }
    }
    return true;
}

void Sequence::Place(double at, const std::shared_ptr<Tween>& tween) {
    // An empty or ended handle adds nothing, as every operation on it does.
    if (!tween || tween->Halted() || tween->IsComplete()) return;
    if (!CanAdopt(*tween)) return;
    if (tween->LoopCount() < 0) {
        Log::Error("A tween looping forever cannot be placed in a sequence; it plays once");
        tween->loops_ = 1;
    }
    tween->parent_ = this;
    const Item item{tween, at, at + tween->Span()};
    const auto pos = std::upper_bound(items_.begin(), items_.end(), at,
                                      [](double start, const Item& i) { return start < i.start; });
    items_.insert(pos, item);
    last_start_ = at;
    SetLoopDuration(std::max(LoopDuration(), item.end));
}

double Sequence::LocalTime(const Item& item, double position) const {
    // Once the timeline is past an item, the item is at its very end, with no rounding short.
    return position >= item.end ? kForever : position - item.start;
}

void Sequence::Render(std::int64_t /*loop*/, double position, bool silent) {
    if (position >= cursor_) {
        // Forward, stopping at every start and end on the way, so that callbacks fire in the
        // order of their times however long the frame; at each stop earlier items go first, so
        // a later item on the same value has the last word.
        for (double at = cursor_;;) {
            double stop = position;
            for (const Item& item : items_) {
                if (item.start > at && item.start < stop) stop = item.start;
                if (item.end > at && item.end < stop) stop = item.end;
            }
            for (std::size_t i = 0; i < items_.size(); ++i) {
                items_[i].tween->Goto(LocalTime(items_[i], stop), silent);
                if (Halted()) return;
            }
            at = stop;
            if (stop >= position) break;
        }
    } else {
        for (std::size_t i = items_.size(); i-- > 0;) {
            items_[i].tween->Goto(LocalTime(items_[i], position), true);
            if (Halted()) return;
        }
    }
    cursor_ = position;
}

void Sequence::Rewind() {
    for (std::size_t i = items_.size(); i-- > 0;) {
        items_[i].tween->Goto(-kForever, true);
        if (Halted()) return;
    }
    cursor_ = 0.0;
}

void Sequence::ForEachChild(const std::function<void(Tween&)>& visit) {
    for (std::size_t i = 0; i < items_.size(); ++i) visit(*items_[i].tween);
}

}  // namespace eng
