#pragma once
// Work handed to the main thread from worker threads (HTTP completions, vendor answers).
// The frame loop drains the queue once per frame, so handlers always run inside the loop.
//
// A drain runs its work in the order the main thread asked for it, not in the order other
// threads happened to finish it: work that ends on another thread takes its place when it
// begins (Reserve, on the main thread) and is posted at that place. A frame's drain takes only
// such work begun before the frame (Next, taken as the frame begins): an exchange that the
// frame's own input starts is answered in a later frame, however fast it is. So a scripted run,
// which waits between frames for the exchanges in flight, plays the same way on any machine.
#include <cstdint>
#include <functional>
#include <limits>

namespace eng {

class MainThread {
public:
    using Place = std::uint64_t;
    static constexpr Place kEverything = std::numeric_limits<Place>::max();

    // A place after everything posted or reserved so far (any thread; the main thread's
    // calls give the order).
    static Place Reserve();
    static Place Next();                           // the place the next Reserve or Post takes
    static void Post(std::function<void()> work);  // any thread; a new place
    static void Post(Place place, std::function<void()> work);  // any thread; at `place`
    // Main thread. Runs what is queued, by place: every Post without a place, and work posted
    // at a place reserved before `begunBefore` (the rest waits for a later drain). Returns how
    // many ran; work posted meanwhile waits for the next drain.
    static int Drain(Place begunBefore = kEverything);
    static void Clear();  // drop everything queued (process reset)
};

}  // namespace eng
