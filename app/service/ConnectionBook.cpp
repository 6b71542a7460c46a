#include "app/service/ConnectionBook.h"

#include <arpa/inet.h>

#include <algorithm>

namespace service {

ConnectionBook::ConnectionBook(std::size_t perAddress, std::size_t total)
    : perAddress_(perAddress), total_(total) {}

std::string ConnectionBook::AddressKey(std::string_view address) {
    const std::string text(address);
    unsigned char bytes[16];
    char out[INET6_ADDRSTRLEN];
    if (inet_pton(AF_INET, text.c_str(), bytes) == 1) {
        return inet_ntop(AF_INET, bytes, out, sizeof out) ? out : text;
    }
    if (inet_pton(AF_INET6, text.c_str(), bytes) != 1) return text;
    static constexpr unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::equal(kMapped, kMapped + 12, bytes)) {
        return inet_ntop(AF_INET, bytes + 12, out, sizeof out) ? out : text;
    }
    std::fill(bytes + 8, bytes + 16, 0);
    return inet_ntop(AF_INET6, bytes, out, sizeof out) ? std::string(out) + "/64" : text;
}

std::optional<ConnectionBook::Id> ConnectionBook::LongestWaiting(std::string_view address) const {
    std::optional<Id> best;
    Clock::time_point bestSince;
    for (const auto& [id, entry] : entries_) {
        if (!entry.waiting || (!address.empty() && entry.address != address)) continue;
        if (!best || entry.since < bestSince) {
            best = id;
            bestSince = entry.since;
        }
    }
    return best;
}

ConnectionBook::Decision ConnectionBook::Admit(Id id, const std::string& address,
                                               Clock::time_point now) {
    Decision decision;
    const auto count = perAddressCount_.find(address);
    if (perAddress_ > 0 && count != perAddressCount_.end() && count->second >= perAddress_) {
        decision.displaced = LongestWaiting(address);
        if (!decision.displaced) return decision;
    } else if (total_ > 0 && entries_.size() >= total_) {
        decision.displaced = LongestWaiting({});
        if (!decision.displaced) return decision;
    }
    if (decision.displaced) Remove(*decision.displaced);
    entries_[id] = {address, true, now};
    ++perAddressCount_[address];
    decision.admitted = true;
    return decision;
}

void ConnectionBook::SetWaiting(Id id, bool waiting, Clock::time_point since) {
    const auto it = entries_.find(id);
    if (it == entries_.end()) return;
    it->second.waiting = waiting;
    it->second.since = since;
}

void ConnectionBook::Remove(Id id) {
    const auto it = entries_.find(id);
    if (it == entries_.end()) return;
    const auto count = perAddressCount_.find(it->second.address);
    if (count != perAddressCount_.end() && --count->second == 0) perAddressCount_.erase(count);
    entries_.erase(it);
}

}  // namespace service
