#include "engine/core/routine_scheduler.h"

#include <algorithm>
#include <string>

#include "engine/base/log.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"

namespace eng {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        // The frame held until now has no other owner, so it must be destroyed before its handle
        // is overwritten.
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

// Entries hold raw coroutine handles, which don't free their frames when the vector goes, so Clear
// has to.
RoutineScheduler::~RoutineScheduler() { Clear(); }

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    auto entry = std::make_unique<Entry>();
    entry->id = next_id_++;
    // Ownership moves to the entry; otherwise the Routine parameter would destroy the frame on
    // return.
    entry->handle = routine.Release();
    entry->owner = &owner;
    entry->owner_token = owner.LifeToken();
    Entry& e = *entry;
    entries_.push_back(std::move(entry));
    // Taken before the run because a routine that finishes at once is freed by Compact. The caller
    // then gets a handle for which IsRunning is false.
    const RoutineHandle handle{e.id};
    // Runs synchronously up to its first wait.
    ++depth_;
    // The routine may start others and grow entries_; the reference survives because each entry
    // has its own allocation.
    Run(e);
    --depth_;
    if (depth_ == 0) Compact();
    return handle;
}

void RoutineScheduler::Run(Entry& e) {
    e.running = true;
    e.handle.resume();
    e.running = false;
    auto& promise = e.handle.promise();
    if (promise.error) {
        std::string what = "unknown exception";
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& ex) {
            what = ex.what();
        } catch (...) {
        }
        promise.error = nullptr;
        const std::string who =
            e.owner_token.expired()
                ? std::string("a destroyed component")
                : std::string(e.owner->TypeName()) + " on '" + e.owner->gameObject().name() + "'";
        Log::Error("Exception in a routine of " + who + ": " + what);
        e.done = true;
        compact_due_ = true;
        return;
    }
    if (e.handle.done()) {
        e.done = true;
        compact_due_ = true;
        return;
    }
    Arm(e);
}

void RoutineScheduler::Arm(Entry& e) {
    const WaitRequest& w = e.handle.promise().wait;
    e.kind = w.kind;
    switch (w.kind) {
        case WaitKind::Seconds: e.deadline = time_.SceneTime() + w.seconds; break;
        case WaitKind::RealSeconds: e.deadline = time_.UnscaledTime() + w.seconds; break;
        case WaitKind::FixedStep: e.resume_fixed = fixed_steps_ + 1; break;
        default: break;
    }
    // A frame-based wait never resumes in the frame it was made in.
    e.resume_frame = time_.FrameCount() + (w.kind == WaitKind::Frames ? w.frames : 1);
}

bool RoutineScheduler::Due(Entry& e, WaitKind phase) {
    // Decided from the entry alone where the wait allows: the routine's frame and its owner's
    // token lie elsewhere in memory, and most routines are not due in most passes.
    switch (e.kind) {
        case WaitKind::Frames:
            return phase == WaitKind::Frames && time_.FrameCount() >= e.resume_frame;
        case WaitKind::Seconds:
            return phase == WaitKind::Frames && time_.FrameCount() >= e.resume_frame &&
                   time_.SceneTime() >= e.deadline;
        case WaitKind::RealSeconds:
            return phase == WaitKind::Frames && time_.FrameCount() >= e.resume_frame &&
                   time_.UnscaledTime() >= e.deadline;
        case WaitKind::Until: {
            if (phase != WaitKind::Frames || time_.FrameCount() < e.resume_frame) return false;
            // The condition is the owner's code: never asked once the owner is gone.
            if (e.owner_token.expired()) {
                e.stopped = compact_due_ = true;
                return false;
            }
            const WaitRequest& w = e.handle.promise().wait;
            try {
                return !w.until || w.until();
            } catch (...) {
                Log::Error("Exception in a routine's wait condition");
                e.stopped = compact_due_ = true;
                return false;
            }
        }
        case WaitKind::EndOfFrame: return phase == WaitKind::EndOfFrame;
        case WaitKind::FixedStep:
            return phase == WaitKind::FixedStep && fixed_steps_ >= e.resume_fixed;
        case WaitKind::None: return phase == WaitKind::Frames;
    }
    return false;
}

void RoutineScheduler::Resume(WaitKind phase) {
    ++depth_;
    const std::size_t count = entries_.size();  // routines started now wait for a later pass
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = *entries_[i];
        if (e.done || e.stopped || e.running) {
            compact_due_ = compact_due_ || !e.running;
            continue;
        }
        if (!Due(e, phase) || e.stopped) continue;
        // A routine whose owner is gone never runs again. (The engine stops an owner's
        // routines before its life ends, so this is a safety net, not the way they end.)
        if (e.owner_token.expired()) {
            e.stopped = compact_due_ = true;
            continue;
        }
        Run(e);
    }
    --depth_;
    if (depth_ == 0) Compact();
}

void RoutineScheduler::ResumeFixedStep() {
    // Counted before the pass: a wait made at step 7 is armed for 8 and is due in the very next
    // pass, while one made during that pass waits for 9.
    ++fixed_steps_;
    Resume(WaitKind::FixedStep);
}
void RoutineScheduler::ResumeFrame() { Resume(WaitKind::Frames); }
void RoutineScheduler::ResumeEndOfFrame() { Resume(WaitKind::EndOfFrame); }

void RoutineScheduler::Stop(RoutineHandle handle) {
    for (auto& e : entries_) {
        if (e->id == handle.id) e->stopped = compact_due_ = true;
    }
    if (depth_ == 0) Compact();
}

void RoutineScheduler::StopAll(const Component& owner) {
    for (auto& e : entries_) {
        if (e->owner == &owner) e->stopped = compact_due_ = true;
    }
    if (depth_ == 0) Compact();
}

// Checks the flags as well as the id because finished entries can stay listed until compaction.
bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) {
        return e->id == handle.id && !e->done && !e->stopped && !e->owner_token.expired();
    });
}

std::size_t RoutineScheduler::Count() const {
    return static_cast<std::size_t>(std::count_if(
        entries_.begin(), entries_.end(),
        [](const auto& e) { return !e->done && !e->stopped && !e->owner_token.expired(); }));
}

void RoutineScheduler::Compact() {
    // A component's life ends only after its routines are stopped (the engine stops them
    // first), so an ended entry has always set the flag.
    if (!compact_due_) return;
    compact_due_ = false;
    // A routine that stops itself is destroyed only once it has suspended again.
    std::erase_if(entries_, [this](const std::unique_ptr<Entry>& e) {
        const bool finished = e->done || e->stopped || e->owner_token.expired();
        if (finished && !e->running) {
            e->handle.destroy();
            return true;
        }
        if (finished) compact_due_ = true;
        return false;
    });
}

void RoutineScheduler::Clear() {
    for (auto& e : entries_) e->stopped = compact_due_ = true;
    if (depth_ == 0) Compact();
}

}  // namespace eng
