#include "app/service/EventStore.h"

#include <sqlite3.h>

#include <utility>

namespace service {
namespace {

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

Statement Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return nullptr;
    return Statement(raw);
}

bool Bind(sqlite3_stmt* statement, int index, const std::string& text) {
    return sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                             SQLITE_TRANSIENT) == SQLITE_OK;
}

std::string Column(sqlite3_stmt* statement, int index) {
    const auto* text = sqlite3_column_text(statement, index);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(statement, index)))
                : std::string();
}

constexpr const char* kSchema = R"(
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
)";

}  // namespace

void EventStore::Closer::operator()(sqlite3* db) const { sqlite3_close(db); }

EventStore::EventStore(std::unique_ptr<sqlite3, Closer> db) : db_(std::move(db)) {}

EventStore::~EventStore() = default;

std::unique_ptr<EventStore> EventStore::Open(const std::filesystem::path& path,
                                             std::string* error) {
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(
        path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
        nullptr);
    std::unique_ptr<sqlite3, Closer> db(raw);  // closed even when opening failed
    if (opened != SQLITE_OK) {
        if (error) *error = "cannot open " + path.string() + ": " + sqlite3_errstr(opened);
        return nullptr;
    }
    sqlite3_busy_timeout(db.get(), 2000);
    std::unique_ptr<EventStore> store(new EventStore(std::move(db)));
    std::string problem;
    // A post is answered 2xx only after its commit: FULL makes that commit durable, so an
    // acknowledged event survives a power cut (the client will not send it again).
    if (!store->Exec("PRAGMA journal_mode=WAL;", &problem) ||
        !store->Exec("PRAGMA synchronous=FULL;", &problem) || !store->Exec(kSchema, &problem)) {
        if (error) *error = "cannot use " + path.string() + ": " + problem;
        return nullptr;
    }
    return store;
}

bool EventStore::Exec(const char* sql, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    if (error) *error = message ? message : sqlite3_errmsg(db_.get());
    sqlite3_free(message);
    return false;
}

bool EventStore::Add(const TrackingBatch& batch, const std::string& receivedAt,
                     std::string* error) {
    std::lock_guard lock(mutex_);
    if (!Exec("BEGIN IMMEDIATE;", error)) return false;
    Statement insert = Prepare(db_.get(),
                               "INSERT INTO events (received_at, idfa, bundle_id, session_id, os, "
                               "build, evt, value, ts) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?);");
    bool ok = insert != nullptr;
    for (const TrackingEvent& event : batch.metrics) {
        if (!ok) break;
        const std::string* values[] = {&receivedAt,       &batch.idfa,  &batch.bundle_id,
                                       &batch.session_id, &batch.os,    &batch.build,
                                       &event.evt,        &event.value, &event.ts};
        for (int i = 0; i < 9 && ok; ++i) ok = Bind(insert.get(), i + 1, *values[i]);
        ok = ok && sqlite3_step(insert.get()) == SQLITE_DONE;
        sqlite3_reset(insert.get());
    }
    if (!ok) {
        if (error) *error = sqlite3_errmsg(db_.get());
        Exec("ROLLBACK;", nullptr);
        return false;
    }
    if (Exec("COMMIT;", error)) return true;
    Exec("ROLLBACK;", nullptr);
    return false;
}

std::vector<EventStore::StoredEvent> EventStore::All() const {
    std::lock_guard lock(mutex_);
    std::vector<StoredEvent> out;
    Statement select = Prepare(db_.get(),
                               "SELECT id, received_at, idfa, bundle_id, session_id, os, build, "
                               "evt, value, ts FROM events ORDER BY id;");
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
