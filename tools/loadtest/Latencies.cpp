/*
 * Collects request times under a mutex and works percentiles out on a sorted copy, so the lock is
 * not held while sorting.
 */
#include "tools/loadtest/Latencies.h"

#include <algorithm>
#include <cmath>

namespace loadtest {

void Latencies::Add(double milliseconds) {
    std::lock_guard lock(mutex_);
    times_.push_back(milliseconds);
}

void Latencies::Merge(const Latencies& other) {
    // Copied under the other object's lock alone; the two locks are never held together, so merges
    // in opposite directions cannot deadlock.
    std::vector<double> theirs;
    {
        std::lock_guard lock(other.mutex_);
        theirs = other.times_;
    }
    std::lock_guard lock(mutex_);
    times_.insert(times_.end(), theirs.begin(), theirs.end());
}

std::size_t Latencies::Count() const {
    std::lock_guard lock(mutex_);
    return times_.size();
}

double Latencies::Percentile(double fraction) const {
    std::vector<double> sorted;
    {
        std::lock_guard lock(mutex_);
        sorted = times_;
    }
    if (sorted.empty()) return 0;
    std::sort(sorted.begin(), sorted.end());
    // One-based nearest rank: 0.99 of 150 times gives ceil(148.5) = 149, so index 148.
    const auto rank =
        static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    return sorted[std::min(sorted.size() - 1, rank == 0 ? 0 : rank - 1)];
}

}  // namespace loadtest
