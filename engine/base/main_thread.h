#pragma once
// Work handed to the main thread from worker threads (HTTP completions, vendor answers).
// The frame loop drains the queue once per frame, so handlers always run inside the loop.
#include <functional>

namespace eng {

class MainThread {
public:
    static void Post(std::function<void()> work);  // any thread
    static int Drain();                            // main thread; returns how many ran
    static void Clear();                           // drop everything queued (process reset)
};

}  // namespace eng
