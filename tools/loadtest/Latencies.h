#pragma once
// Request times gathered from many client threads, and their percentiles.
#include <cstddef>
#include <mutex>
#include <vector>

namespace loadtest {

class Latencies {
public:
    void Add(double milliseconds);
    void Merge(const Latencies& other);
    std::size_t Count() const;
    // The smallest time at least `fraction` of the requests took no longer than (0 when none).
    double Percentile(double fraction) const;

private:
    mutable std::mutex mutex_;
    std::vector<double> times_;
};

}  // namespace loadtest
