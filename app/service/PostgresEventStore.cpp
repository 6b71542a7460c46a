/*
 * Stores posted tracking events in PostgreSQL through a bounded pool of libpq connections. Open
 * borrows a first connection and brings the schema up to date before it hands the store out; Add
 * and All then borrow one through Acquire, and the Lease's destructor returns it through GiveBack.
 * Add writes a post's digest and its events in one transaction, so a post is stored whole or not
 * at all, and a repeat inside the replay window is turned away. Threads share the idle list and
 * the lent count under one mutex, which is not held while a connection is opened or a statement
 * runs.
 */
#include "app/service/PostgresEventStore.h"

#include <libpq-fe.h>

#include <chrono>
#include <cstring>
#include <utility>

namespace service {
namespace {

struct ResultClear {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultClear>;

// libpq's messages span lines; the service's are one line each.
std::string OneLine(const char* message) {
    // A null message becomes an empty string. "ERROR: a\nDETAIL: b\n" loses its last newline and
    // comes out as "ERROR: a DETAIL: b".
    std::string out = message ? message : "";
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    for (char& c : out) {
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    }
    return out;
}

// A null result, which libpq gives when it runs out of memory, reads as a fatal error and so
// counts as failure.
bool Succeeded(const Result& result) {
    const auto status = PQresultStatus(result.get());
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// Runs one or more statements without parameters; false with libpq's reason.
bool Exec(PGconn* connection, const char* sql, std::string* error) {
    // PQexec takes several statements in one string, which PQexecParams does not. It stops at the
    // first that fails and returns the last result, so one check covers them all.
    const Result result(PQexec(connection, sql));
    if (Succeeded(result)) return true;
    if (error) *error = OneLine(PQerrorMessage(connection));
    return false;
}

// Runs a single statement with its values sent apart from the SQL, so their text needs no quoting.
// The server infers the types, and results come back as text. The pointers in values must stay
// valid until the call returns.
Result Params(PGconn* connection, const std::string& sql, const std::vector<const char*>& values,
              const std::vector<int>& lengths) {
    return Result(PQexecParams(connection, sql.c_str(), static_cast<int>(values.size()), nullptr,
                               values.data(), lengths.data(), nullptr, 0));
}

// Copies the field, because libpq's pointer lives only as long as the result.
std::string Text(const PGresult* result, int row, int column) {
    return std::string(PQgetvalue(result, row, column),
                       static_cast<std::size_t>(PQgetlength(result, row, column)));
}

struct Migration {
    int version;
    const char* sql;
};

// Migrate runs these in array order, so versions must ascend. It then records kSchemaVersion
// rather than the last entry's number, so the two have to be raised together.
constexpr Migration kMigrations[] = {
    {1, R"(
CREATE TABLE IF NOT EXISTS events (
    id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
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
    seen_at BIGINT NOT NULL
);
CREATE INDEX tracking_replays_by_age ON tracking_replays (seen_at);
)"},
};

// Whoever takes this lock (for the length of its transaction) brings the schema up to date
// while the other processes wait.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7305481442);";

// A post's events in one statement for up to this many rows.
constexpr std::size_t kRowsPerInsert = 500;

// A store held by another writer is given up on (and the post answered 500) rather than
// waited for without end.
constexpr const char* kSessionSettings =
    "SET lock_timeout = '2s'; SET statement_timeout = '10s'; SET client_min_messages = warning;";

// The longest Acquire waits for a slot in the pool; opening a new connection comes on top of this.
constexpr auto kLeaseWait = std::chrono::seconds(10);

}  // namespace

// libpq returns a connection object even when connecting failed, and that one has to be finished
// too.
void PostgresEventStore::Closer::operator()(pg_conn* connection) const { PQfinish(connection); }

PostgresEventStore::Lease::Lease(const PostgresEventStore& store, Connection connection)
    : store_(&store), connection_(std::move(connection)) {}

// Gives the slot back on every way out of a caller, early returns included. The lease points at
// its store, so the store must outlive it.
PostgresEventStore::Lease::~Lease() {
    if (store_) store_->GiveBack(std::move(connection_));
}

// Connects to nothing yet. Zero connections is raised to one, as with no capacity every Acquire
// would time out.
PostgresEventStore::PostgresEventStore(std::string address, std::size_t connections)
    : address_(std::move(address)), capacity_(connections == 0 ? 1 : connections) {}

PostgresEventStore::~PostgresEventStore() = default;

PostgresEventStore::Connection PostgresEventStore::Connect(std::string* error) const {
    // The address's own settings come last and win over these defaults.
    const char* keywords[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char* values[] = {"5", "torusrun-service", address_.c_str(), nullptr};
    // The final 1 makes libpq expand dbname as a whole connection string instead of taking it as a
    // plain database name.
    Connection connection(PQconnectdbParams(keywords, values, 1));
    if (!connection || PQstatus(connection.get()) != CONNECTION_OK) {
        if (error) {
            *error = connection ? OneLine(PQerrorMessage(connection.get())) : "out of memory";
        }
        return nullptr;
    }
    // Notices ("already exists, skipping") would go to the standard error stream.
    PQsetNoticeProcessor(
        connection.get(), [](void*, const char*) {}, nullptr);
    if (!Exec(connection.get(), kSessionSettings, error)) return nullptr;
    return connection;
}

// Lends an idle connection, or opens one while fewer than capacity_ are lent. Idle and lent
// connections together never exceed capacity_: taking an idle one leaves the sum as it was, and a
// new one is opened only when none is idle.
std::unique_ptr<PostgresEventStore::Lease> PostgresEventStore::Acquire(std::string* error) const {
    std::unique_lock lock(mutex_);
    const bool free = returned_.wait_for(lock, kLeaseWait,
                                         [this] { return !idle_.empty() || lent_ < capacity_; });
    if (!free) {
        if (error) *error = "no database connection became free";
        return nullptr;
    }
    // The slot is claimed before the mutex is released, so other threads cannot exceed the
    // capacity while this one is still connecting.
    ++lent_;
    Connection connection;
    if (!idle_.empty()) {
        connection = std::move(idle_.back());
        idle_.pop_back();
    }
    lock.unlock();
    if (connection && PQstatus(connection.get()) != CONNECTION_OK) {
        PQreset(connection.get());
        if (PQstatus(connection.get()) != CONNECTION_OK) connection.reset();
    }
    if (!connection) connection = Connect(error);
    if (!connection) {
        // No lease exists to return the claimed slot, so it is returned here; otherwise each
        // failed connect would shrink the pool for good.
        GiveBack(nullptr);
        return nullptr;
    }
    return std::make_unique<Lease>(*this, std::move(connection));
}

void PostgresEventStore::GiveBack(Connection connection) const {
    {
        std::lock_guard lock(mutex_);
        --lent_;
        // A connection in a broken state, or still inside a transaction, is not lent again.
        if (connection && PQstatus(connection.get()) == CONNECTION_OK &&
            PQtransactionStatus(connection.get()) == PQTRANS_IDLE) {
            idle_.push_back(std::move(connection));
        }
    }
    // One slot came free, so one waiter is enough. A connection not kept above is closed as the
    // parameter goes away, after the mutex is released.
    returned_.notify_one();
}

std::unique_ptr<PostgresEventStore> PostgresEventStore::Open(const std::string& address,
                                                             std::string* error, Options options) {
    std::unique_ptr<PostgresEventStore> store(new PostgresEventStore(address, options.connections));
    std::string problem;
    auto lease = store->Acquire(&problem);
    if (!lease) {
        if (error) *error = "cannot reach " + Redacted(address) + ": " + problem;
        return nullptr;
    }
    if (!store->Migrate(lease->get(), &problem)) {
        if (error) *error = "cannot use " + Redacted(address) + ": " + problem;
        return nullptr;
    }
    // The lease goes back to the pool as this returns. The store keeps its heap address when its
    // pointer is moved out, so the lease's pointer to it still holds.
    return store;
}

// Everything runs in one transaction, and PostgreSQL rolls back table changes too, so a failed
// step leaves the schema as it was. The reason is passed to fail as a copy, since the ROLLBACK
// replaces libpq's message.
bool PostgresEventStore::Migrate(pg_conn* connection, std::string* error) {
    auto fail = [&](std::string reason) {
        if (error) *error = std::move(reason);
        Exec(connection, "ROLLBACK;", nullptr);
        return false;
    };
    std::string problem;
    if (!Exec(connection, "BEGIN;", &problem) || !Exec(connection, kMigrationLock, &problem) ||
        !Exec(connection, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL);",
              &problem)) {
        return fail(problem);
    }
    // An empty version table reads as 0, so a new database gets every migration; one at version 1
    // gets only the second.
    const Result current(
        PQexec(connection, "SELECT coalesce(max(version), 0) FROM schema_version;"));
    if (PQresultStatus(current.get()) != PGRES_TUPLES_OK || PQntuples(current.get()) != 1) {
        return fail(OneLine(PQerrorMessage(connection)));
    }
    const int version = std::atoi(PQgetvalue(current.get(), 0, 0));
    if (version > kSchemaVersion) {
        return fail("its schema is version " + std::to_string(version) +
                    ", newer than this service knows (" + std::to_string(kSchemaVersion) +
                    "): run a newer service");
    }
    for (const Migration& m : kMigrations) {
        if (m.version <= version) continue;
        if (!Exec(connection, m.sql, &problem)) {
            return fail("bringing the schema to version " + std::to_string(m.version) +
                        " failed: " + problem);
        }
    }
    if (version < kSchemaVersion) {
        // Delete and insert together keep the table at one row.
        const std::string update =
            "DELETE FROM schema_version; INSERT INTO schema_version "
            "VALUES (" +
            std::to_string(kSchemaVersion) + ");";
        if (!Exec(connection, update.c_str(), &problem)) return fail(problem);
    }
    if (!Exec(connection, "COMMIT;", &problem)) return fail(problem);
    return true;
}

// Returns Replayed when the digest was already seen inside the window, Stored after a confirmed
// commit, and Failed otherwise. A batch without events still records its digest.
EventStore::Outcome PostgresEventStore::Add(const TrackingBatch& batch, const Arrival& arrival,
                                            std::string* error) {
    auto lease = Acquire(error);
    if (!lease) return Outcome::Failed;
    PGconn* connection = lease->get();
    auto fail = [&]() {
        if (error) *error = OneLine(PQerrorMessage(connection));
        Exec(connection, "ROLLBACK;", nullptr);
        return Outcome::Failed;
    };
    if (!Exec(connection, "BEGIN;", error)) return Outcome::Failed;

    const bool checked = !arrival.digest.empty() && arrival.replayWindowSeconds > 0;
    // With a post at 1000 and a window of 300 this is 700: a digest last seen at 700 or before is
    // accepted anew, one seen at 701 is a replay.
    const std::int64_t staleUpTo = arrival.unixSeconds - arrival.replayWindowSeconds;
    if (checked) {
        const std::string seenAt = std::to_string(arrival.unixSeconds);
        const std::string stale = std::to_string(staleUpTo);
        // A second process posting the same body waits here for the first one's transaction,
        // then sees its digest.
        const Result recorded = Params(
            connection,
            "INSERT INTO tracking_replays (digest, seen_at) VALUES ($1, $2) ON CONFLICT (digest) "
            "DO UPDATE SET seen_at = EXCLUDED.seen_at WHERE tracking_replays.seen_at <= $3",
            {arrival.digest.c_str(), seenAt.c_str(), stale.c_str()},
            {static_cast<int>(arrival.digest.size()), static_cast<int>(seenAt.size()),
             static_cast<int>(stale.size())});
        if (!Succeeded(recorded)) return fail();
        // A new digest or a refreshed stale one counts as one row. Zero means the conflict's WHERE
        // held the update back, so the digest is still fresh.
        if (std::strcmp(PQcmdTuples(recorded.get()), "0") == 0) {
            Exec(connection, "ROLLBACK;", nullptr);
            return Outcome::Replayed;
        }
    }

    // 1200 events go as statements of 500, 500 and 200 rows, all inside the same transaction. A
    // full statement carries 4500 parameters, well under the protocol's limit of 65535.
    for (std::size_t first = 0; first < batch.metrics.size(); first += kRowsPerInsert) {
        const std::size_t rows = std::min(kRowsPerInsert, batch.metrics.size() - first);
        std::string sql =
            "INSERT INTO events (received_at, idfa, bundle_id, session_id, os, build, evt, value, "
            "ts) VALUES ";
        std::vector<const char*> values;
        std::vector<int> lengths;
        values.reserve(rows * 9);
        lengths.reserve(rows * 9);
        for (std::size_t r = 0; r < rows; ++r) {
            const TrackingEvent& event = batch.metrics[first + r];
            sql += r == 0 ? "(" : ", (";
            // The order must match the column list above. These point into the batch and the
            // arrival, which outlive the statement.
            const std::string* fields[] = {&arrival.receivedAt, &batch.idfa,  &batch.bundle_id,
                                           &batch.session_id,   &batch.os,    &batch.build,
                                           &event.evt,          &event.value, &event.ts};
            for (int f = 0; f < 9; ++f) {
                // Numbers run on across the rows of a statement: the first row uses $1 to $9, the
                // second starts at $10.
                sql += (f == 0 ? "$" : ", $") + std::to_string(values.size() + 1);
                values.push_back(fields[f]->c_str());
                lengths.push_back(static_cast<int>(fields[f]->size()));
            }
            sql += ")";
        }
        if (!Succeeded(Params(connection, sql, values, lengths))) return fail();
    }

    const Result committed(PQexec(connection, "COMMIT;"));
    // A transaction that failed underneath answers COMMIT with "ROLLBACK".
    if (!Succeeded(committed) || std::strcmp(PQcmdStatus(committed.get()), "COMMIT") != 0) {
        return fail();
    }
    // Old digests go outside the post's transaction, by one process a minute at most.
    std::int64_t last = prunedAt_.load();
    // Of several threads that read the same last time, only the one whose exchange succeeds
    // prunes. The time is claimed before the delete, so a failed prune is not retried until the
    // interval has passed again.
    if (checked && arrival.unixSeconds - last >= kPruneEverySeconds &&
        prunedAt_.compare_exchange_strong(last, arrival.unixSeconds)) {
        const std::string prune =
            "DELETE FROM tracking_replays WHERE seen_at <= " + std::to_string(staleUpTo) + ";";
        // The events are already committed, so a failure here does not change the answer. The
        // bound is the one used for replays, so only digests that would be accepted again are
        // removed.
        Exec(connection, prune.c_str(), nullptr);
    }
    return Outcome::Stored;
}

// Reads the whole table into memory in id order. The list is also empty when no connection could
// be had or the query failed.
std::vector<EventStore::StoredEvent> PostgresEventStore::All() const {
    std::vector<StoredEvent> out;
    auto lease = Acquire(nullptr);
    if (!lease) return out;
    const Result rows(
        PQexec(lease->get(),
               "SELECT id, received_at, idfa, bundle_id, session_id, os, build, evt, value, ts "
               "FROM events ORDER BY id;"));
    if (PQresultStatus(rows.get()) != PGRES_TUPLES_OK) return out;
    for (int r = 0; r < PQntuples(rows.get()); ++r) {
        StoredEvent e;
        e.id = std::atoll(PQgetvalue(rows.get(), r, 0));
        e.received_at = Text(rows.get(), r, 1);
        e.idfa = Text(rows.get(), r, 2);
        e.bundle_id = Text(rows.get(), r, 3);
        e.session_id = Text(rows.get(), r, 4);
        e.os = Text(rows.get(), r, 5);
        e.build = Text(rows.get(), r, 6);
        e.evt = Text(rows.get(), r, 7);
        e.value = Text(rows.get(), r, 8);
        e.ts = Text(rows.get(), r, 9);
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace service
