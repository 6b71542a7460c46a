/*
 * Stores tracking events in an SQLite file over one connection that the threads of the process
 * share. Open sets the journal mode, brings the schema up to date and prepares the two statements
 * that posts reuse. Add queues a post, and one of the waiting threads takes the whole queue to
 * CommitGroup, which runs StoreOne for the posts inside one transaction; StoreOne asks Record
 * first whether a post is a replay. queueMutex_ guards the queue and the choice of the committing
 * thread, while mutex_ guards the connection and its statements, so posts can queue while a commit
 * is under way.
 */
#include "app/service/SqliteEventStore.h"

#include <sqlite3.h>
#include <chrono>
#include <thread>

#include <utility>
#include <vector>

namespace service {
namespace {

// SQLITE_TRANSIENT makes SQLite take its own copy, so the text need not outlive the call.
// Parameters count from 1, result columns from 0.
bool Bind(sqlite3_stmt* statement, int index, const std::string& text) {
    return sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                             SQLITE_TRANSIENT) == SQLITE_OK;
}

// An SQL NULL becomes an empty string. The text is fetched before its size, because fetching may
// convert the value and the size has to be that of the converted text.
std::string Column(sqlite3_stmt* statement, int index) {
    const auto* text = sqlite3_column_text(statement, index);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(statement, index)))
                : std::string();
}

// One step of the schema. Steps run in the order of the list, so versions must ascend and
// kSchemaVersion must equal the last one. A step that files already have is not run again: a
// change to the schema needs a new step at the end.
struct Migration {
    int version;
    const char* sql;
};

// Version 1 is the schema of the files written before versions were kept: it is created only
// where it is missing, so such a file is adopted as it is.
constexpr Migration kMigrations[] = {
    {1, R"(
CREATE TABLE IF NOT EXISTS events (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    received_at TEXT NOT NULL,
    idfa TEXT NOT NULL,
    bundle_id TEXT NOT NULL,
    session_id TEXT NOT NULL,
    os TEXT NOT NULL,
    build TEXT NOT NULL,
    evt TEXT NOT NULL,
    value TEXT NOT NULL,
    ts TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS events_by_session ON events (bundle_id, session_id);
)"},
    {2, R"(
CREATE TABLE tracking_replays (
    digest TEXT PRIMARY KEY,
    seen_at INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX tracking_replays_by_age ON tracking_replays (seen_at);
)"},
};

}  // namespace

// sqlite3_close refuses to close while a prepared statement is still open, so statements have to
// be finalized first.
void SqliteEventStore::Closer::operator()(sqlite3* db) const { sqlite3_close(db); }
void SqliteEventStore::Finalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

SqliteEventStore::SqliteEventStore(std::unique_ptr<sqlite3, Closer> db) : db_(std::move(db)) {}

SqliteEventStore::~SqliteEventStore() {
    // Statements go before the connection they belong to.
    insert_.reset();
    record_.reset();
}

std::unique_ptr<SqliteEventStore> SqliteEventStore::Open(const std::filesystem::path& path,
                                                         std::string* error) {
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(
        path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
        nullptr);
    std::unique_ptr<sqlite3, Closer> db(raw);  // closed even when opening failed
    if (opened != SQLITE_OK) {
        // The text comes from the result code because the handle can be null after a failed open.
        if (error) *error = "cannot open " + path.string() + ": " + sqlite3_errstr(opened);
        return nullptr;
    }
    // Waits up to two seconds for a lock another process holds before reporting the database as
    // busy.
    sqlite3_busy_timeout(db.get(), 2000);
    std::unique_ptr<SqliteEventStore> store(new SqliteEventStore(std::move(db)));
    std::string problem;
    // A post is answered 2xx only after its commit: FULL makes that commit durable, so an
    // acknowledged event survives a power cut (the client will not send it again).
    // Several processes starting together on one file: switching the journal mode answers
    // "locked" at once, without waiting, while another migrates; try again for a while.
    bool ready = false;
    // Up to 50 tries with 100 ms between them, so about 5 seconds of pauses. Only a message
    // containing "locked" is worth another try; other problems end the loop at once.
    for (int attempt = 0; attempt < 50 && !ready; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        problem.clear();
        // Both settings come before Migrate because SQLite does not change them inside a
        // transaction. WAL stays with the file, but synchronous belongs to the connection and is
        // set at each open.
        ready = store->Exec("PRAGMA journal_mode=WAL;", &problem) &&
                store->Exec("PRAGMA synchronous=FULL;", &problem) && store->Migrate(&problem);
        if (!ready && problem.find("locked") == std::string::npos) break;
    }
    if (!ready) {
        if (error) *error = "cannot use " + path.string() + ": " + problem;
        return nullptr;
    }
    // Prepared only now, since preparing fails while the tables are missing.
    store->insert_ = store->Prepare(
        "INSERT INTO events (received_at, idfa, bundle_id, session_id, os, build, evt, value, "
        "ts) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?);");
    // ?1 is the digest, ?2 the time now and ?3 the latest time that counts as expired. A new
    // digest is inserted and an expired one gets the new time; one still within the window changes
    // no row, which is how Record recognises a replay.
    store->record_ = store->Prepare(
        "INSERT INTO tracking_replays (digest, seen_at) VALUES (?1, ?2) ON CONFLICT (digest) "
        "DO UPDATE SET seen_at = excluded.seen_at WHERE tracking_replays.seen_at <= ?3;");
    if (!store->insert_ || !store->record_) {
        if (error) *error = "cannot use " + path.string() + ": " + sqlite3_errmsg(store->db_.get());
        return nullptr;
    }
    return store;
}

bool SqliteEventStore::Exec(const char* sql, std::string* error) const {
    char* message = nullptr;
    if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    // The message is copied before it is freed, since SQLite allocated it and the caller of
    // sqlite3_exec has to release it.
    if (error) *error = message ? message : sqlite3_errmsg(db_.get());
    sqlite3_free(message);
    return false;
}

// Null when the SQL cannot be prepared; the reason stays with the connection for sqlite3_errmsg.
SqliteEventStore::Statement SqliteEventStore::Prepare(const char* sql) const {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr) != SQLITE_OK) return nullptr;
    return Statement(raw);
}

// All steps and the new version number share one transaction, so a failure leaves the file at its
// former version.
bool SqliteEventStore::Migrate(std::string* error) {
    // IMMEDIATE: a second process opening the same file at the same time waits here.
    if (!Exec("BEGIN IMMEDIATE;", error)) return false;
    // The reason is taken by value so that it is copied before the ROLLBACK, which would replace
    // the connection's own error message.
    auto fail = [&](std::string reason) {
        if (error) *error = std::move(reason);
        Exec("ROLLBACK;", nullptr);
        return false;
    };
    if (!Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL);", error)) {
        return fail(error ? *error : "");
    }
    int version = 0;
    {
        // An empty version table reads as 0, both in a new file and in one older than versions.
        // The block finalizes the SELECT before the schema changes.
        Statement select = Prepare("SELECT coalesce(max(version), 0) FROM schema_version;");
        if (!select || sqlite3_step(select.get()) != SQLITE_ROW) {
            return fail(sqlite3_errmsg(db_.get()));
        }
        version = sqlite3_column_int(select.get(), 0);
    }
    if (version > kSchemaVersion) {
        return fail("its schema is version " + std::to_string(version) +
                    ", newer than this service knows (" + std::to_string(kSchemaVersion) +
                    "): run a newer service");
    }
    for (const Migration& m : kMigrations) {
        // A file at version 1 skips the first step, runs the second and is then marked 2.
        if (m.version <= version) continue;
        std::string problem;
        if (!Exec(m.sql, &problem)) {
            return fail("bringing the schema to version " + std::to_string(m.version) +
                        " failed: " + problem);
        }
    }
    if (version < kSchemaVersion) {
        const std::string update =
            "DELETE FROM schema_version; INSERT INTO schema_version "
            "VALUES (" +
            std::to_string(kSchemaVersion) + ");";
        if (!Exec(update.c_str(), error)) return fail(error ? *error : "");
    }
    if (Exec("COMMIT;", error)) return true;
    // A failed COMMIT can leave the transaction open, so this too rolls back.
    return fail(error ? *error : "");
}

// Returns whether the database work succeeded; *fresh says whether the post is new. With a window
// of 600 at time 10000, staleUpTo is 9400: a digest seen at 9400 has expired and is stored anew,
// one seen at 9401 is a replay. A replay does not renew the time, so the window runs from the last
// stored post.
bool SqliteEventStore::Record(const Arrival& arrival, bool* fresh, std::string* error) {
    sqlite3_stmt* record = record_.get();
    const std::int64_t staleUpTo = arrival.unixSeconds - arrival.replayWindowSeconds;
    const bool bound = Bind(record, 1, arrival.digest) &&
                       sqlite3_bind_int64(record, 2, arrival.unixSeconds) == SQLITE_OK &&
                       sqlite3_bind_int64(record, 3, staleUpTo) == SQLITE_OK;
    const bool done = bound && sqlite3_step(record) == SQLITE_DONE;
    // Reset on success and failure alike, because a statement that has been stepped cannot be
    // bound again before it. The connection still reports the step's error afterwards.
    sqlite3_reset(record);
    if (!done) {
        if (error) *error = sqlite3_errmsg(db_.get());
        return false;
    }
    *fresh = sqlite3_changes(db_.get()) > 0;
    // Expired digests are deleted now and then, not on each post. The row just written is newer
    // than staleUpTo and stays. If the deletion fails, so does the post.
    if (*fresh && arrival.unixSeconds - prunedAt_ >= kPruneEverySeconds) {
        const std::string prune =
            "DELETE FROM tracking_replays WHERE seen_at <= " + std::to_string(staleUpTo) + ";";
        if (!Exec(prune.c_str(), error)) return false;
        prunedAt_ = arrival.unixSeconds;
    }
    return true;
}

// Must run inside the savepoint CommitGroup opens. The digest and the events stand or fall
// together: if an insert fails, the digest goes too, and the client's next attempt is not mistaken
// for a replay.
EventStore::Outcome SqliteEventStore::StoreOne(const TrackingBatch& batch, const Arrival& arrival,
                                               std::string* error) {
    // Without a digest, or with a window of 0, the post is stored unchecked.
    if (!arrival.digest.empty() && arrival.replayWindowSeconds > 0) {
        bool fresh = false;
        if (!Record(arrival, &fresh, error)) return Outcome::Failed;
        if (!fresh) return Outcome::Replayed;
    }
    sqlite3_stmt* insert = insert_.get();
    bool ok = true;
    for (const TrackingEvent& event : batch.metrics) {
        // The order must match the column list of the INSERT in Open, and the 9 below the number
        // of values.
        const std::string* values[] = {&arrival.receivedAt, &batch.idfa,  &batch.bundle_id,
                                       &batch.session_id,   &batch.os,    &batch.build,
                                       &event.evt,          &event.value, &event.ts};
        for (int i = 0; i < 9 && ok; ++i) ok = Bind(insert, i + 1, *values[i]);
        ok = ok && sqlite3_step(insert) == SQLITE_DONE;
        if (!ok && error) *error = sqlite3_errmsg(db_.get());
        sqlite3_reset(insert);
        if (!ok) break;
    }
    // Frees the copies of the last event's texts, which a reset alone would keep.
    sqlite3_clear_bindings(insert);
    return ok ? Outcome::Stored : Outcome::Failed;
}

// Posts arrive here marked Failed by Add, so a post skipped because a statement failed already has
// the right outcome and needs only its error.
void SqliteEventStore::CommitGroup(const std::vector<Pending*>& group) {
    std::lock_guard lock(mutex_);
    std::string error;
    if (!Exec("BEGIN IMMEDIATE;", &error)) {
        for (Pending* p : group) p->error = error;
        return;
    }
    for (Pending* p : group) {
        // Each post in a savepoint of its own: one that fails takes back its own rows only.
        if (!Exec("SAVEPOINT post;", &p->error)) continue;
        p->outcome = StoreOne(*p->batch, *p->arrival, &p->error);
        if (p->outcome == Outcome::Stored) {
            Exec("RELEASE post;", nullptr);
        } else {
            // Replays come here too, having changed nothing. ROLLBACK TO undoes the rows but
            // leaves the savepoint open, so it has to be released as well.
            Exec("ROLLBACK TO post; RELEASE post;", nullptr);
        }
    }
    if (Exec("COMMIT;", &error)) return;
    // Without this a transaction left open by the failed COMMIT would make the next group's BEGIN
    // fail.
    Exec("ROLLBACK;", nullptr);
    for (Pending* p : group) {
        if (p->outcome != Outcome::Stored) continue;
        p->outcome = Outcome::Failed;
        p->error = error;
    }
}

EventStore::Outcome SqliteEventStore::Add(const TrackingBatch& batch, const Arrival& arrival,
                                          std::string* error) {
    // Group commit: the first waiting caller commits every post queued so far in one durable
    // commit while the next ones queue; each caller returns once its own post is committed.
    Pending mine{&batch, &arrival, Outcome::Failed, {}, false};
    std::unique_lock lock(queueMutex_);
    // The queue holds a pointer into this call's stack, which stays valid because Add does not
    // return before the post is done.
    queue_.push_back(&mine);
    while (!mine.done) {
        // One thread commits at a time. If A commits while B, C and D queue, the first of them to
        // wake takes all three into one commit, and the other two wake to find theirs done.
        if (committing_) {
            committed_.wait(lock);
            continue;
        }
        committing_ = true;
        std::vector<Pending*> group;
        // This caller's own post is in the group: not done and with no commit running, it must
        // still be in the queue. The lock is released during the disk work so that others can
        // queue.
        group.swap(queue_);
        lock.unlock();
        CommitGroup(group);
        lock.lock();
        committing_ = false;
        // Marked under the lock and not touched after it is released: a caller that sees done may
        // return at once, and its Pending goes with it.
        for (Pending* p : group) p->done = true;
        committed_.notify_all();
    }
    // A replay leaves *error as it was.
    if (error && mine.outcome == Outcome::Failed) *error = mine.error;
    return mine.outcome;
}

// Holds mutex_ for the whole read, so commits wait until the table is in memory. If the query
// cannot be prepared the list is empty.
std::vector<EventStore::StoredEvent> SqliteEventStore::All() const {
    std::lock_guard lock(mutex_);
    std::vector<StoredEvent> out;
    Statement select = Prepare(
        "SELECT id, received_at, idfa, bundle_id, session_id, os, build, evt, value, ts FROM "
        "events ORDER BY id;");
    if (!select) return out;
    while (sqlite3_step(select.get()) == SQLITE_ROW) {
        StoredEvent e;
        e.id = sqlite3_column_int64(select.get(), 0);
        e.received_at = Column(select.get(), 1);
        e.idfa = Column(select.get(), 2);
        e.bundle_id = Column(select.get(), 3);
        e.session_id = Column(select.get(), 4);
        e.os = Column(select.get(), 5);
        e.build = Column(select.get(), 6);
        e.evt = Column(select.get(), 7);
        e.value = Column(select.get(), 8);
        e.ts = Column(select.get(), 9);
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace service
