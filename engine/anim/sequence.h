#pragma once
// Tweens and callbacks laid out on one timeline that plays, loops and ends as one tween. The
// sequence owns what it holds; nothing in it is driven by anything else.
//
// The timeline plays linearly (a sequence's own ease is not used; each tween keeps its own).
// Loops repeat the whole timeline, intervals included: a pause wanted only once goes in the
// sequence's delay; Incremental loops of a sequence play as Restart. Callbacks and the callbacks of
// the tweens in it fire each time the timeline plays forward over them; on the way back of a yoyo,
// values rewind and nothing fires.
#include <functional>
#include <memory>
#include <vector>

#include "engine/anim/tween.h"

namespace eng {

class Sequence final : public Tween {
public:
    Sequence() : Tween(0.0f) {}

    // Each takes a tween that is not in a sequence yet (anything else is refused with an error)
    // and places it: after everything (Append), with the item placed last (Join), or at a time
    // from the timeline's start (Insert). A tween's delay and loops are part of its length;
    // endless loops are not possible inside a sequence and play once.
    void Append(const std::shared_ptr<Tween>& tween);
    void Join(const std::shared_ptr<Tween>& tween);
    void Insert(double at, const std::shared_ptr<Tween>& tween);
    void AppendInterval(double seconds);
    // Moves everything placed so far later by `seconds`.
    void PrependInterval(double seconds);
    void AppendCallback(std::function<void()> fn);
    void InsertCallback(double at, std::function<void()> fn);

    void ForEachChild(const std::function<void(Tween&)>& visit) override;

private:
    struct Item {
        std::shared_ptr<Tween> tween;
        double start = 0.0;
        double end = 0.0;
    };

    void Place(double at, const std::shared_ptr<Tween>& tween);
    bool CanAdopt(const Tween& tween) const;
    double LocalTime(const Item& item, double position) const;

    void Render(std::int64_t loop, double position, bool silent) override;
    void Rewind() override;
    bool RendersEveryLoop() const override { return true; }

    std::vector<Item> items_;  // by start time; equal starts in the order they were added
    double cursor_ = 0.0;      // where the timeline was last shown
    double last_start_ = 0.0;  // where the item placed last starts, for Join
};

}  // namespace eng
