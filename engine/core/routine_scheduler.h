#pragma once
// Keeps every started routine and resumes each at the point of the frame its wait names.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/routine.h"

namespace eng {

class Component;
class Time;

class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time) : time_(time) {}
    ~RoutineScheduler();

    RoutineHandle Start(Component& owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const Component& owner);
    bool IsRunning(RoutineHandle handle) const;
    std::size_t Count() const;

    void ResumeFixedStep();
    void ResumeFrame();
    void ResumeEndOfFrame();
    void Clear();

private:
    struct Entry {
        std::uint64_t id = 0;
        Routine::Handle handle;
        Component* owner = nullptr;
        std::weak_ptr<const void> owner_token;
        double deadline = 0.0;
        std::int64_t resume_frame = 0;
        std::int64_t resume_fixed = 0;
        WaitKind kind = WaitKind::None;  // the routine's wait, as it last suspended
        bool running = false;
        bool stopped = false;
        bool done = false;
    };
    void Run(Entry& e);
    void Arm(Entry& e);
    void Resume(WaitKind kind);
    // Whether the entry's wait is over in this phase. False for an Until wait whose owner is
    // gone, which is then stopped.
    bool Due(Entry& e, WaitKind phase);
    void Compact();

    const Time& time_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::uint64_t next_id_ = 1;
    std::int64_t fixed_steps_ = 0;
    int depth_ = 0;  // resuming; compaction waits until the outermost pass ends
    // Some entry has ended (done, stopped, or its owner gone) and is still listed: only then
    // does a compaction have anything to drop, and most passes end none.
    bool compact_due_ = false;
};

}  // namespace eng
