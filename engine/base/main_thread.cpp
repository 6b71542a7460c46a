/*
 * Collects callbacks under a mutex and runs them in posting order on the thread that drains.
 */
#include "engine/base/main_thread.h"

#include <mutex>
#include <vector>

#include "engine/base/log.h"

namespace eng {
namespace {
std::mutex g_mutex;
std::vector<std::function<void()>>& Queue() {
    static std::vector<std::function<void()>> queue;
    return queue;
}
}  // namespace

void MainThread::Post(std::function<void()> work) {
    std::lock_guard lock(g_mutex);
    Queue().push_back(std::move(work));
}

int MainThread::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(g_mutex);
        // Taking the whole batch releases the lock before callbacks run, so a callback can post
        // more work without deadlock; that work waits for the next drain.
        batch.swap(Queue());
    }
    for (auto& work : batch) {
        try {
            work();
        } catch (const std::exception& e) {
            Log::Error(std::string("Exception in a main-thread completion: ") + e.what());
        } catch (...) {
            Log::Error("Exception in a main-thread completion");
        }
    }
    // Callbacks that threw are counted too.
    return static_cast<int>(batch.size());
}

void MainThread::Clear() {
    std::lock_guard lock(g_mutex);
    Queue().clear();
}

}  // namespace eng
