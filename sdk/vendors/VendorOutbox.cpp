/*
 * Appends vendor calls to one SQLite file per vendor and reads them back as JSON rows. Writing
 * goes through one process-wide state under a mutex: Record finds or opens the vendor's writer,
 * binds its prepared insert, steps it and counts the row. Opening checks a file before changing
 * it, and a damaged one is renamed so that a fresh one can take its place. Reading uses none of
 * that state: it opens its own read-only connection in the folder it is given. A folder has to be
 * set before Record does anything.
 */
#include "sdk/vendors/VendorOutbox.h"

#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "engine/base/log.h"
#include "engine/platform/wall_clock.h"

namespace Vendors {
namespace fs = std::filesystem;

namespace {

// An INTEGER PRIMARY KEY is SQLite's own row id, so an insert that leaves seq out gets the next
// number, starting at 1 in an empty table.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS outbox (seq INTEGER PRIMARY KEY, at TEXT NOT NULL, "
    "kind TEXT NOT NULL, payload TEXT NOT NULL)";
constexpr const char* kInsert = "INSERT INTO outbox (at, kind, payload) VALUES (?1, ?2, ?3)";
// The column order matters: Read picks the columns by index 0 to 3. TryOpen also prepares this
// text to test whether an existing table fits.
constexpr const char* kSelectAll = "SELECT seq, at, kind, payload FROM outbox ORDER BY seq";
constexpr std::string_view kExtension = ".db";

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;
using StmtHandle = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Only SQLite's own word that a file is damaged, or is no database at all, gets it moved aside;
// a file that is busy, locked or on a failing disk may be perfectly sound.
bool IsDamaged(int rc) {
    // Extended result codes keep the primary code in the low byte, so SQLITE_CORRUPT_VTAB (267)
    // masks to 11, which is SQLITE_CORRUPT.
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Joins the general meaning of rc with the connection's own message, and leaves the second out
// when both say the same. A null db gives the general text alone.
std::string ErrorText(sqlite3* db, int rc) {
    std::string text = sqlite3_errstr(rc);
    if (db) {
        const char* msg = sqlite3_errmsg(db);
        if (msg && text != msg) text += std::string(": ") + msg;
    }
    return text;
}

// Looks at the name itself without following a symbolic link, so a link whose target is gone still
// counts as taken.
bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

fs::path WithSuffix(const fs::path& p, std::string_view suffix) {
    fs::path out = p;
    // += glues the suffix on without a separator, giving "a.db-wal"; the / operator would give
    // "a.db/-wal".
    out += std::string(suffix);
    return out;
}

// Gives a stamp such as 20260504T120000: no colons or spaces, so it can go into a file name. It
// reads the system clock, not eng::WallClock, so a fixed test clock does not change it.
std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%S", &tm);
    return buf;
}

// Renames the file and its -wal / -shm companions to <name>.corrupt-<UTC stamp>[-n]; nothing is
// deleted. Returns the new name, or an empty path (and the reason) when it cannot be moved.
fs::path MoveAside(const fs::path& path, std::string& error) {
    const std::string base = path.filename().string() + ".corrupt-" + UtcStamp();
    fs::path target;
    // Takes the first free name: the plain base, then base-2, base-3 and so on up to base-999.
    for (int n = 1; n < 1000 && target.empty(); ++n) {
        fs::path candidate = path.parent_path() / (n == 1 ? base : base + "-" + std::to_string(n));
        // The companion names must be free as well, since rename replaces an existing file on
        // POSIX and would overwrite the log of an earlier damaged outbox.
        if (!Exists(candidate) && !Exists(WithSuffix(candidate, "-wal")) &&
            !Exists(WithSuffix(candidate, "-shm")))
            target = candidate;
    }
    if (target.empty()) {
        error = "no free name to move it to";
        return {};
    }
    std::error_code ec;
    // The database goes first: if it cannot be moved, its companions stay beside it under the old
    // name.
    fs::rename(path, target, ec);
    if (ec) {
        error = "it could not be renamed (" + ec.message() + ")";
        return {};
    }
    // A log left under the old name would lie beside the fresh database, where SQLite looks for
    // that database's own log.
    for (const char* companion : {"-wal", "-shm"}) {
        const fs::path from = WithSuffix(path, companion);
        if (Exists(from)) {
            std::error_code cec;
            fs::rename(from, WithSuffix(target, companion), cec);
        }
    }
    return target;
}

// The code travels with the text because WriterFor decides from rc whether the file may be moved
// aside.
struct OpenFailure {
    int rc = SQLITE_OK;
    std::string reason;
};

// Runs one statement that may answer a row; its first column as text.
int StepText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    StmtHandle st(raw);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW) {
        // The text belongs to the statement and is gone once st finalizes it, so it is copied into
        // out here.
        const unsigned char* t = sqlite3_column_text(st.get(), 0);
        out = t ? reinterpret_cast<const char*>(t) : "";
        return SQLITE_OK;
    }
    // A statement that ends without a row is a success and leaves out untouched; TryOpen relies on
    // this to see that the table is absent.
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// One vendor's open outbox: the connection and its one prepared insert.
struct Writer {
    // Members are destroyed in reverse order, so the insert is finalized before its connection
    // closes. Keep db first.
    DbHandle db;
    StmtHandle insert;
};

// Opens (creating when missing) and checks one outbox file. Fills failure when it cannot.
std::optional<Writer> TryOpen(const fs::path& path, OpenFailure& failure) {
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite usually hands back a connection even when opening fails, and it must be closed too,
    // so it gets its owner before rc is looked at.
    DbHandle db(raw);
    auto fail = [&](int code, std::string what) -> std::optional<Writer> {
        failure.rc = code;
        failure.reason = std::move(what) + ": " + ErrorText(db.get(), code);
        return std::nullopt;
    };
    if (rc != SQLITE_OK) return fail(rc, "cannot be opened");
    sqlite3_extended_result_codes(db.get(), 1);
    // A lock held by another connection is waited for up to 2000 ms before SQLite answers busy.
    sqlite3_busy_timeout(db.get(), 2000);

    std::string check;
    // Opening does not yet read the file's content, so a file that is no database typically shows
    // up here, as SQLITE_NOTADB.
    rc = StepText(db.get(), "PRAGMA quick_check", check);
    if (rc != SQLITE_OK) return fail(rc, "cannot be checked");
    if (check != "ok") {
        // The check itself ran without an error, so the code is set by hand; otherwise IsDamaged
        // would not recognise the file as damaged.
        failure.rc = SQLITE_CORRUPT;
        failure.reason = "fails its integrity check: " + check;
        return std::nullopt;
    }
    // Everything up to here only reads, so a file that is not ours stays exactly as found.
    std::string hasTable;
    rc = StepText(db.get(),
                  "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'outbox'",
                  hasTable);
    if (rc != SQLITE_OK) return fail(rc, "its schema cannot be read");
    if (!hasTable.empty()) {
        // Preparing resolves the column names, so a table without one of them fails here with no
        // row read. The probe is never stepped.
        sqlite3_stmt* probe = nullptr;
        rc = sqlite3_prepare_v2(db.get(), kSelectAll, -1, &probe, nullptr);
        sqlite3_finalize(probe);
        // A sound database whose table has other columns is somebody else's file.
        if ((rc & 0xff) == SQLITE_ERROR)
            return fail(rc, "is not an outbox (its table does not fit)");
        if (rc != SQLITE_OK) return fail(rc, "its table cannot be read");
    }
    std::string mode;
    rc = StepText(db.get(), "PRAGMA journal_mode=WAL", mode);
    if (rc != SQLITE_OK) return fail(rc, "cannot be set up");
    if (mode != "wal")
        eng::Log::Warning("The outbox '" + path.string() + "' runs in journal mode " + mode +
                          " (write-ahead logging is not available there)");
    // Each row is committed on its own; NORMAL keeps that cheap in WAL mode and still never
    // leaves a damaged file behind (at worst the last rows before a power cut are missing).
    rc = sqlite3_exec(db.get(), "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot be set up");
    rc = sqlite3_exec(db.get(), kCreateTable, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "its table cannot be created");
    sqlite3_stmt* st = nullptr;
    // The persistent flag tells SQLite that the statement will be kept and reused for a long time.
    rc = sqlite3_prepare_v3(db.get(), kInsert, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    StmtHandle insert(st);
    if (rc != SQLITE_OK) return fail(rc, "cannot be written");
    return Writer{std::move(db), std::move(insert)};
}

// The mutex guards every other field. std::less<> allows lookups by string_view without building a
// string first.
struct State {
    std::mutex mutex;
    fs::path folder;
    std::map<std::string, Writer, std::less<>> writers;
    std::map<std::string, std::string, std::less<>> unavailable;  // vendor -> why, logged once
    // Rows stored per vendor since the last Reset; SetFolder leaves these alone, so they add up
    // across folders.
    std::map<std::string, int, std::less<>> counts;
    std::map<std::string, bool, std::less<>> insertFailureLogged;
};

State& Shared() {
    static State state;
    return state;
}

// The writer for vendor, opened on first use; nullptr when its file cannot be used.
Writer* WriterFor(State& s, std::string_view vendor) {
    // The caller must hold the mutex. A vendor that failed before is turned away without touching
    // its file again.
    if (auto it = s.writers.find(vendor); it != s.writers.end()) return &it->second;
    if (s.unavailable.contains(vendor)) return nullptr;

    const std::string name(vendor);
    const fs::path path = s.folder / (name + std::string(kExtension));
    auto giveUp = [&](const std::string& why) -> Writer* {
        eng::Log::Error("The outbox '" + path.string() + "' " + why + "; nothing is recorded for " +
                        name + " in this run");
        s.unavailable.emplace(name, why);
        return nullptr;
    };
    std::error_code ec;
    fs::create_directories(s.folder, ec);
    if (ec) return giveUp("cannot be created (" + ec.message() + ")");

    // This has to be asked before TryOpen, which creates a missing file and would make the answer
    // true.
    const bool existed = Exists(path);
    OpenFailure failure;
    std::optional<Writer> writer = TryOpen(path, failure);
    if (!writer) {
        std::error_code sec;
        // Just a regular file that was there beforehand may be renamed; a link, a folder or a file
        // created by this attempt is not.
        const bool movable = existed && fs::is_regular_file(fs::symlink_status(path, sec));
        if (!IsDamaged(failure.rc) || !movable)
            return giveUp(failure.reason + (existed ? "; the file is left as it is" : ""));
        std::string moveError;
        const fs::path aside = MoveAside(path, moveError);
        if (aside.empty()) return giveUp(failure.reason + ", and " + moveError);
        eng::Log::Error("The outbox '" + path.string() + "' " + failure.reason +
                        "; it was moved aside to '" + aside.string() +
                        "' and a fresh outbox was started");
        OpenFailure fresh;
        // One retry and no loop: if the fresh file fails too, the vendor is given up.
        writer = TryOpen(path, fresh);
        if (!writer) return giveUp("could not be created afresh (" + fresh.reason + ")");
    }
    // Map entries stay put when others are added, so the pointer holds until writers is cleared,
    // which needs the same mutex.
    return &s.writers.emplace(name, std::move(*writer)).first->second;
}

// Takes the length from SQLite, so text with a zero byte inside is kept whole. NULL becomes an
// empty string.
eng::Json ColumnText(sqlite3_stmt* st, int column) {
    const unsigned char* t = sqlite3_column_text(st, column);
    if (!t) return "";
    return std::string(reinterpret_cast<const char*>(t),
                       static_cast<std::size_t>(sqlite3_column_bytes(st, column)));
}

// How a reader opens an outbox without leaving a trace. While a writer has the file open its
// write-ahead log is there, and the reader shares it (the newest rows live in it). Without one
// the file holds everything and is read as it stands, so no log or shared-memory file is
// created beside it.
std::string ReadOnlyUri(const fs::path& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char c : fs::absolute(path).string()) {
        // A char may be negative for bytes from 0x80 up, which would give a bad index into kHex.
        // As unsigned, a space (0x20) becomes %20 and 0xC3 becomes %C3. Left unescaped, '?', '#'
        // or '%' in a folder name would change how the URI is parsed.
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '_' || c == '.' ||
                           c == '~';
        if (plain) {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[u >> 4];
            uri += kHex[u & 0x0f];
        }
    }
    return uri + (Exists(WithSuffix(path, "-wal")) ? "?mode=ro" : "?mode=ro&immutable=1");
}

}  // namespace

bool VendorOutbox::IsValidVendorName(std::string_view vendor) {
    // Takes 1 to 64 characters. With no '.' or '/' in the allowed set, "../prefs" is refused.
    if (vendor.empty() || vendor.size() > 64 || vendor.front() == '-') return false;
    return std::all_of(vendor.begin(), vendor.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

void VendorOutbox::SetFolder(fs::path folder) {
    State& s = Shared();
    std::lock_guard lock(s.mutex);
    // Destroying the writers closes their files. Clearing the other two maps lets failed vendors
    // be tried, and logged, again.
    s.writers.clear();
    s.unavailable.clear();
    s.insertFailureLogged.clear();
    s.folder = std::move(folder);
}

fs::path VendorOutbox::Folder() {
    State& s = Shared();
    std::lock_guard lock(s.mutex);
    return s.folder;
}

void VendorOutbox::Record(std::string_view vendor, std::string_view kind,
                          const eng::Json& payload) {
    State& s = Shared();
    std::lock_guard lock(s.mutex);
    // Checked before the name, so with recording off even an invalid vendor name passes without a
    // log line.
    if (s.folder.empty()) return;
    if (!IsValidVendorName(vendor)) {
        eng::Log::Error("An outbox row for an invalid vendor name was refused");
        return;
    }
    Writer* w = WriterFor(s, vendor);
    if (!w) return;

    const std::string at = eng::WallClock::FormatIso8601(eng::WallClock::Now());
    const std::string body = eng::DumpJson(payload);
    sqlite3_stmt* st = w->insert.get();
    // SQLite refuses to bind to a statement that has been stepped and not reset.
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, at.data(), static_cast<int>(at.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, kind.data(), static_cast<int>(kind.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, body.data(), static_cast<int>(body.size()), SQLITE_TRANSIENT);
    // No transaction is open around it, so the insert commits as part of this step.
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    // Drops SQLite's copies of the three texts, so a large payload is not held until the next row.
    sqlite3_clear_bindings(st);
    // A new vendor starts at false. Fail, fail, success, fail writes two lines: one for the first
    // failure and one for the last.
    bool& logged = s.insertFailureLogged[std::string(vendor)];
    if (rc != SQLITE_DONE) {
        // One line per run of failures: a full disk must not fill the log once a frame.
        if (!logged)
            eng::Log::Error("Could not record to the outbox of " + std::string(vendor) + ": " +
                            ErrorText(w->db.get(), rc));
        logged = true;
        return;
    }
    logged = false;
    ++s.counts[std::string(vendor)];
}

std::vector<eng::Json> VendorOutbox::Read(const fs::path& folder, std::string_view vendor) {
    // The name is checked before it becomes part of a path.
    if (!IsValidVendorName(vendor))
        throw std::runtime_error("'" + std::string(vendor) + "' is not a vendor name");
    const fs::path path = folder / (std::string(vendor) + std::string(kExtension));
    if (!Exists(path)) return {};

    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(ReadOnlyUri(path).c_str(), &raw,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    DbHandle db(raw);
    auto fail = [&](int code) {
        throw std::runtime_error("The outbox '" + path.string() +
                                 "' cannot be read: " + ErrorText(db.get(), code));
    };
    if (rc != SQLITE_OK) fail(rc);
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), 2000);
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db.get(), kSelectAll, -1, &st, nullptr);
    StmtHandle select(st);
    if (rc != SQLITE_OK) fail(rc);

    std::vector<eng::Json> rows;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        eng::Json row = eng::Json::object();
        row["seq"] = sqlite3_column_int64(st, 0);
        row["at"] = ColumnText(st, 1);
        row["kind"] = ColumnText(st, 2);
        eng::Json text = ColumnText(st, 3);
        // The optional is tested for holding a value, not for what it holds, so a stored JSON null
        // or false still counts as parsed.
        std::optional<eng::Json> parsed = eng::ParseJson(text.get<std::string>());
        row["payload"] = parsed ? std::move(*parsed) : std::move(text);
        rows.push_back(std::move(row));
    }
    // The loop stops on anything but a row. Unless that was the regular end, the rows gathered so
    // far are dropped and the error is thrown.
    if (rc != SQLITE_DONE) fail(rc);
    return rows;
}

std::vector<std::string> VendorOutbox::List(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // A missing folder sets ec at once, so the loop body does not run.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        // Leaves out the companions and moved files: "consent.db-wal" has the extension ".db-wal",
        // and a moved one has ".corrupt-" and its stamp.
        if (p.extension() != kExtension) continue;
        std::error_code sec;
        if (!it->is_regular_file(sec)) continue;
        std::string stem = p.stem().string();
        if (IsValidVendorName(stem)) names.push_back(std::move(stem));
    }
    std::sort(names.begin(), names.end());
    return names;
}

eng::Json VendorOutbox::Summary() {
    State& s = Shared();
    std::lock_guard lock(s.mutex);
    eng::Json out = eng::Json::object();
    // A vendor appears here once a row of its has been stored; failed inserts add no entry.
    for (const auto& [vendor, count] : s.counts) out[vendor] = count;
    return out;
}

// Unlike SetFolder this also forgets the counts. Record then does nothing until a folder is set
// again.
void VendorOutbox::Reset() {
    State& s = Shared();
    std::lock_guard lock(s.mutex);
    s.writers.clear();
    s.unavailable.clear();
    s.insertFailureLogged.clear();
    s.counts.clear();
    s.folder.clear();
}

}  // namespace Vendors
