#pragma once
// The tracking events the service received, one row per event with its session's envelope, in
// an SQLite file. A post is stored in one transaction: all of its events or none. Safe to use
// from the server's worker threads.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/service/TrackingBatch.h"

struct sqlite3;

namespace service {

class EventStore {
public:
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

    // Opens (creating if needed) the file; null with the reason in *error.
    static std::unique_ptr<EventStore> Open(const std::filesystem::path& path, std::string* error);
    ~EventStore();
    EventStore(const EventStore&) = delete;
    EventStore& operator=(const EventStore&) = delete;

    bool Add(const TrackingBatch& batch, const std::string& receivedAt, std::string* error);
    std::vector<StoredEvent> All() const;  // in arrival order

private:
    struct Closer {
        void operator()(sqlite3* db) const;
    };
    explicit EventStore(std::unique_ptr<sqlite3, Closer> db);
    bool Exec(const char* sql, std::string* error);

    std::unique_ptr<sqlite3, Closer> db_;
    mutable std::mutex mutex_;
};

}  // namespace service
