#pragma once
// Who holds the service's connections, so that no client can take them all: at most
// `perAddress` connections from one client address (an IPv6 client counts by its /64
// network, which one machine is usually given whole) and `total` in all. A connection over a
// cap displaces the connection of its address (over the total: of any address) that has waited
// longest without sending a whole request; one being served is never displaced. With none to
// displace, the newcomer is refused. So idle or half-sent connections only ever crowd out each
// other, and a client that sends whole requests always gets in.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace service {

class ConnectionBook {
public:
    using Id = std::uint64_t;
    using Clock = std::chrono::steady_clock;

    struct Decision {
        bool admitted = false;
        std::optional<Id> displaced;  // to be closed to make room for the newcomer
    };

    // 0: no cap of that kind.
    ConnectionBook(std::size_t perAddress, std::size_t total);

    // Books connection `id` from `address` (a key from AddressKey) as waiting since `now`.
    Decision Admit(Id id, const std::string& address, Clock::time_point now);
    // Waiting: no whole request yet (new, half-sent or idle between requests); otherwise
    // being served.
    void SetWaiting(Id id, bool waiting, Clock::time_point since);
    void Remove(Id id);
    std::size_t Size() const { return entries_.size(); }

    // The key a numeric client address is counted under.
    static std::string AddressKey(std::string_view address);

private:
    struct Entry {
        std::string address;
        bool waiting = true;
        Clock::time_point since;
    };
    // The longest-waiting connection, of `address` only unless it is empty.
    std::optional<Id> LongestWaiting(std::string_view address) const;

    std::size_t perAddress_;
    std::size_t total_;
    std::map<Id, Entry> entries_;
    std::map<std::string, std::size_t, std::less<>> perAddressCount_;
};

}  // namespace service
