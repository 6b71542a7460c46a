#pragma once
// Where the tracking events the service received are kept: one row per event with its
// session's envelope. An SQLite file by default (one machine); a PostgreSQL database when the
// location is a "postgresql://" address, which several service processes can share. Either
// way:
//   - a post is stored in one transaction: all of its events or none;
//   - the schema is created, or brought up to date, when the store is opened (its version is
//     kept in the table "schema_version");
//   - a post whose body was stored less than the replay window ago is recognised (by the
//     digest of its signed body) and not stored again, whichever process stored it first.
// Safe to use from the server's worker threads.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/service/TrackingBatch.h"

namespace service {

class EventStore {
public:
    // 1: the events; 2: the digests of stored posts, for recognising replays.
    static constexpr int kSchemaVersion = 2;

    struct StoredEvent {
        std::int64_t id = 0;
        std::string received_at;  // ISO 8601 UTC
        std::string idfa;
        std::string bundle_id;
        std::string session_id;
        std::string os;
        std::string build;
        std::string evt;
        std::string value;
        std::string ts;
    };

    // A post as it arrives.
    struct Arrival {
        std::string receivedAt;  // ISO 8601 UTC, stored with each event
        // The SHA-256 of the signed body in lower-case hexadecimal; empty: not checked.
        std::string digest;
        std::int64_t unixSeconds = 0;
        // A post whose digest was stored less than this long before is a replay; 0: none is.
        std::int64_t replayWindowSeconds = 0;
    };

    enum class Outcome { Stored, Replayed, Failed };

    struct Options {
        // PostgreSQL: the connections the store may hold at once (one per worker is plenty).
        std::size_t connections = 8;
    };

    // "postgresql://..." or "postgres://..." (libpq's address form): a PostgreSQL database;
    // anything else: the path of an SQLite file, created if needed. Null with the reason in
    // *error; a password in the address never appears in it.
    static std::unique_ptr<EventStore> Open(const std::string& location, std::string* error,
                                            const Options& options);
    static std::unique_ptr<EventStore> Open(const std::string& location, std::string* error);
    static bool IsPostgresLocation(std::string_view location);
    // The location as it may be shown: the password of an address replaced by "***".
    static std::string Redacted(std::string_view location);

    virtual ~EventStore() = default;

    virtual Outcome Add(const TrackingBatch& batch, const Arrival& arrival, std::string* error) = 0;
    virtual std::vector<StoredEvent> All() const = 0;  // in arrival order

protected:
    EventStore() = default;
    // How often a store drops the digests that are past every window.
    static constexpr std::int64_t kPruneEverySeconds = 60;
};

}  // namespace service
