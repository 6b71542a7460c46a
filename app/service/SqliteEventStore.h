#pragma once
// The events in an SQLite file, for a service on one machine (several processes on that
// machine may share the file). A commit is durable before the post is answered, and costs a
// flush to the disk: posts that arrive together share one commit, each in a savepoint of its
// own, so each is still stored whole or not at all.
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/service/EventStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace service {

class SqliteEventStore final : public EventStore {
public:
    // Opens (creating if needed) the file and brings its schema up to date; null with the
    // reason in *error.
    static std::unique_ptr<SqliteEventStore> Open(const std::filesystem::path& path,
                                                  std::string* error);
    ~SqliteEventStore() override;

    Outcome Add(const TrackingBatch& batch, const Arrival& arrival, std::string* error) override;
    std::vector<StoredEvent> All() const override;

private:
    struct Closer {
        void operator()(sqlite3* db) const;
    };
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, Finalizer>;

    explicit SqliteEventStore(std::unique_ptr<sqlite3, Closer> db);
    bool Exec(const char* sql, std::string* error) const;
    bool Migrate(std::string* error);
    Statement Prepare(const char* sql) const;
    struct Pending {
        const TrackingBatch* batch;
        const Arrival* arrival;
        Outcome outcome = Outcome::Failed;
        std::string error;
        bool done = false;
    };
    // Inside the open transaction.
    Outcome StoreOne(const TrackingBatch& batch, const Arrival& arrival, std::string* error);
    void CommitGroup(const std::vector<Pending*>& group);
    // Records the post's digest, unless it was stored within the window (*fresh false then).
    // False on an error.
    bool Record(const Arrival& arrival, bool* fresh, std::string* error);

    std::unique_ptr<sqlite3, Closer> db_;
    mutable std::mutex mutex_;  // the connection
    std::mutex queueMutex_;
    std::condition_variable committed_;
    std::vector<Pending*> queue_;
    bool committing_ = false;
    Statement insert_;
    Statement record_;
    std::int64_t prunedAt_ = 0;
};

}  // namespace service
