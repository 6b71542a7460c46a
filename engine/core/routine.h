#pragma once
// Timed routines as C++20 coroutines. A routine belongs to a component: it runs synchronously
// up to its first wait, then resumes from the frame loop. Waits in seconds are scaled game
// seconds and freeze at time scale 0; frame waits keep running.
//
//   eng::Routine Respawn() {
//       co_await eng::WaitSeconds{4};
//       ...
//   }
//   StartRoutine(Respawn());
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>

namespace eng {

enum class WaitKind { None, Frames, Seconds, RealSeconds, Until, EndOfFrame, FixedStep };

struct WaitRequest {
    WaitKind kind = WaitKind::None;
    double seconds = 0.0;
    int frames = 0;
    std::function<bool()> until;
};

class Routine {
public:
    struct promise_type {
        WaitRequest wait;
        std::exception_ptr error;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    Handle Release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

namespace detail {
template <WaitKind K>
struct SimpleWait {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = {K, 0.0, 1, {}}; }
    void await_resume() const noexcept {}
};
}  // namespace detail

using NextFrame = detail::SimpleWait<WaitKind::Frames>;
using EndOfFrame = detail::SimpleWait<WaitKind::EndOfFrame>;
using FixedStep = detail::SimpleWait<WaitKind::FixedStep>;

struct WaitFrames {
    int count = 1;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = {WaitKind::Frames, 0.0, count < 1 ? 1 : count, {}};
    }
    void await_resume() const noexcept {}
};

struct WaitSeconds {
    double seconds = 0.0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = {WaitKind::Seconds, seconds, 0, {}};
    }
    void await_resume() const noexcept {}
};

// Real (unscaled) seconds, for waits that must go on while play is paused.
struct WaitRealSeconds {
    double seconds = 0.0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = {WaitKind::RealSeconds, seconds, 0, {}};
    }
    void await_resume() const noexcept {}
};

// Checked once per frame, after the per-frame callbacks.
struct Until {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().wait = {WaitKind::Until, 0.0, 0, condition};
    }
    void await_resume() const noexcept {}
};

// Identifies one started routine; a default handle names none.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

}  // namespace eng
