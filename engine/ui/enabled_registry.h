#pragma once
// A list of the components of one kind that are switched on, kept by their own OnEnable and
// OnDisable so that whoever draws or hit-tests them never scans the world for them.
//
// The list keeps the order in which its members first came on, whatever they do later: a
// component switched off and on again takes back its old place, so ties (two cameras of one
// depth, two canvases of one sorting order) break the same way every frame.
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace eng {

template <class T>
class EnabledRegistry {
public:
    void Add(T& item) {
        const auto [rank, fresh] = ranks_.try_emplace(&item, next_rank_);
        if (fresh) ++next_rank_;
        const auto at =
            std::lower_bound(entries_.begin(), entries_.end(), rank->second,
                             [](const Entry& e, std::uint64_t r) { return e.rank < r; });
        if (at != entries_.end() && at->item == &item) return;
        entries_.insert(at, {&item, rank->second});
        ++revision_;
    }
    void Remove(const T& item) {
        const auto rank = ranks_.find(&item);
        if (rank == ranks_.end()) return;
        const auto at =
            std::lower_bound(entries_.begin(), entries_.end(), rank->second,
                             [](const Entry& e, std::uint64_t r) { return e.rank < r; });
        if (at == entries_.end() || at->item != &item) return;
        entries_.erase(at);
        ++revision_;
    }
    // The component is going: its place is given up too.
    void Forget(const T& item) {
        Remove(item);
        ranks_.erase(&item);
    }

    const std::vector<T*>& Items() const {
        if (items_revision_ != revision_) {
            items_.clear();
            for (const Entry& e : entries_) items_.push_back(e.item);
            items_revision_ = revision_;
        }
        return items_;
    }
    // Changes whenever a member comes or goes.
    std::uint64_t Revision() const { return revision_; }

private:
    struct Entry {
        T* item;
        std::uint64_t rank;
    };
    std::vector<Entry> entries_;     // by rank
    mutable std::vector<T*> items_;  // the members alone, remade after a change
    mutable std::uint64_t items_revision_ = 0;
    std::unordered_map<const T*, std::uint64_t> ranks_;
    std::uint64_t next_rank_ = 0;
    std::uint64_t revision_ = 0;
};

}  // namespace eng
