/*
 * Collects closures in one mutex-guarded queue and runs them on whichever thread calls Drain.
 * Reserve and the plain Post draw places from one counter, so work that reserved early sorts ahead
 * of later posts even when its closure arrives last.
 */
#include "engine/base/main_thread.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/base/log.h"

namespace eng {
namespace {

struct Queued {
    MainThread::Place place = 0;
    bool reserved = false;  // begun earlier, finished on another thread
    std::function<void()> work;
};

std::mutex g_mutex;
MainThread::Place g_next = 0;  // guarded by g_mutex

std::vector<Queued>& Queue() {
    static std::vector<Queued> queue;
    return queue;
}

}  // namespace

MainThread::Place MainThread::Reserve() {
    std::lock_guard lock(g_mutex);
    return g_next++;
}

MainThread::Place MainThread::Next() {
    std::lock_guard lock(g_mutex);
    return g_next;
}

void MainThread::Post(std::function<void()> work) {
    std::lock_guard lock(g_mutex);
    Queue().push_back({g_next++, false, std::move(work)});
}

void MainThread::Post(Place place, std::function<void()> work) {
    std::lock_guard lock(g_mutex);
    // The counter stays put because Reserve already advanced it for this place.
    Queue().push_back({place, true, std::move(work)});
}

int MainThread::Drain(Place begunBefore) {
    std::vector<Queued> batch;
    {
        std::lock_guard lock(g_mutex);
        std::vector<Queued>& queue = Queue();
        // Work begun after the mark stays queued, in front of what comes later.
        const auto later = std::stable_partition(queue.begin(), queue.end(), [&](const Queued& q) {
            return !q.reserved || q.place < begunBefore;
        });
        batch.assign(std::make_move_iterator(queue.begin()), std::make_move_iterator(later));
        queue.erase(queue.begin(), later);
    }
    // The queue is in arrival order: places 4, 2 run as 2, 4.
    std::stable_sort(batch.begin(), batch.end(),
                     [](const Queued& a, const Queued& b) { return a.place < b.place; });
    // The lock is released by now, so work can post more without deadlock; that lands in the
    // queue, not in this batch.
    for (auto& queued : batch) {
        // One failing closure must not stop the rest, and it still counts as run.
        try {
            queued.work();
        } catch (const std::exception& e) {
            Log::Error(std::string("Exception in a main-thread completion: ") + e.what());
        } catch (...) {
            Log::Error("Exception in a main-thread completion");
        }
    }
    return static_cast<int>(batch.size());
}

void MainThread::Clear() {
    std::lock_guard lock(g_mutex);
    // The counter is not reset, so places reserved before a clear are not handed out again.
    Queue().clear();
}

}  // namespace eng
