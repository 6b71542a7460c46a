/*
 * Keeps key-value settings in a map in memory and mirrors them to an SQLite file. Opening a store
 * loads its readable rows into the map; reads are then answered from the map alone, while setters
 * change the map and mark the key dirty until Flush writes the dirty keys in one transaction. A
 * store without a database handle works the same way but saves nothing, and it stands in when a
 * file can't be used. A damaged file is renamed, not deleted, and a fresh one is opened in its
 * place. An optional journal file records changes, commits, frames and loads as text lines. Prefs,
 * at the end, holds the process's current store and adds booleans and JSON-encoded lists on top.
 */
#include "engine/platform/prefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <system_error>

#include "engine/base/log.h"
#include "engine/platform/json.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

// Stored type codes of the "type" column.
constexpr int kTypeInt = 0;
// These numbers are on disk in existing files, so changing one would make saved values load as
// another type.
constexpr int kTypeFloat = 1;
constexpr int kTypeText = 2;

// The value column has no declared type, so SQLite keeps an integer, a real or a text in it as it
// was bound, and the type column says how to read it back.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs ("
    "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID";
constexpr const char* kSelectAll = "SELECT key, type, value FROM prefs";
// Replacing the whole row on a key conflict lets a key change type: the type and the value are
// always written together.
constexpr const char* kUpsert =
    "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";

// Why a store file could not be used. A bad file is moved aside; a file that cannot be opened
// for any other reason (in use, no permission, its write-ahead log or shared-memory file
// blocked, a full or failing disk) is left alone, as it may well be fine, and the process runs
// on memory.
enum class Failure { None, BadFile, Unavailable };

// On success db is set and the caller owns the handle. On failure db is null, the handle is
// already closed, and reason is a phrase that fits after the store's name in a log line.
struct OpenResult {
    sqlite3* db = nullptr;
    Failure failure = Failure::None;
    std::string reason;
};

// Only SQLite's own word that the file is damaged, or is no database at all, makes it bad:
// moving a sound file aside would lose everything saved in it.
Failure Classify(int rc) {
    // An extended result code carries its primary code in the low byte, so the mask makes both
    // forms compare alike: 267, a variant of SQLITE_CORRUPT (11), gives 267 & 0xff = 11.
    switch (rc & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return Failure::BadFile;
        default: return Failure::Unavailable;
    }
}

// By default SQLite gives every connection's page cache a bulk block of twenty pages up front,
// each of them touched, whether or not the file ever has that many: a store of a few pages
// (and each further database the process opens) then costs a couple of hundred kilobytes. With
// no bulk block the pages are allocated one at a time as they are read. The setting is the
// process's and only takes before SQLite starts, which the game's first store open is; once
// SQLite has started the call is refused and changes nothing.
void PageCacheWithoutBulkBlock() {
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0); });
}

// Joins SQLite's general text for the code with the connection's own message when the two differ.
// It reads the message from the open handle, so call it before closing the handle or running
// another statement on it. A null db gives the general text alone.
std::string ErrorText(sqlite3* db, int rc) {
    std::string text = sqlite3_errstr(rc);
    if (db) {
        const char* msg = sqlite3_errmsg(db);
        if (msg && text != msg) text += std::string(": ") + msg;
    }
    return text;
}

// The v2 close accepts a connection that still has unfinalized statements and frees it once the
// last of them is finalized, so an early failure path can't leave the handle open.
void CloseDb(sqlite3* db) {
    if (db) sqlite3_close_v2(db);
}

// The stamp has a resolution of one second, so two files moved aside within the same second get
// the same one; MoveAside tells them apart with a number.
std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%S", &tm);
    return buf;
}

// Looks at the name itself without following a symbolic link, so a link whose target is gone still
// counts as existing. A name that can't be examined counts as absent.
bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Appends to the file name without a path separator, as SQLite names its companions: "a.db" with
// "-wal" gives "a.db-wal", not "a.db/-wal".
fs::path WithSuffix(const fs::path& p, std::string_view suffix) {
    fs::path out = p;
    out += std::string(suffix);
    return out;
}

// Renames path (and its -wal and -shm companions) to <name>.corrupt-<UTC stamp>[-n]. Never
// deletes anything; returns the new name of the main file, or an empty path on failure.
fs::path MoveAside(const fs::path& path, std::string& error) {
    const std::string base = path.filename().string() + ".corrupt-" + UtcStamp();
    fs::path target;
    // The first candidate has no number, the second ends in "-2", and the search stops after
    // "-999". A candidate is taken only if its -wal and -shm names are free too, since a rename
    // would silently replace a file already there.
    for (int n = 1; n < 1000; ++n) {
        fs::path candidate = path.parent_path() / (n == 1 ? base : base + "-" + std::to_string(n));
        if (!Exists(candidate) && !Exists(WithSuffix(candidate, "-wal")) &&
            !Exists(WithSuffix(candidate, "-shm"))) {
            target = candidate;
            break;
        }
    }
    if (target.empty()) {
        error = "no free name to move it to";
        return {};
    }
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) {
        error = "it could not be renamed (" + ec.message() + ")";
        return {};
    }
    // The write-ahead log can hold committed changes that aren't in the main file yet, so it has
    // to keep a matching name beside it. The main file has moved by now; a companion that fails to
    // move doesn't turn the result into a failure.
    for (const char* companion : {"-wal", "-shm"}) {
        fs::path from = WithSuffix(path, companion);
        if (Exists(from)) {
            std::error_code cec;
            fs::rename(from, WithSuffix(target, companion), cec);
        }
    }
    return target;
}

// Writes the type word first, so that int 1 and float 1 stay distinct in the journal. Nine
// significant digits are enough to read back the same float: 0.1f is written as "float
// 0.100000001".
std::string JournalValue(const KeyValueStore::Value& value) {
    if (const int* i = std::get_if<int>(&value)) return "int " + std::to_string(*i);
    if (const float* f = std::get_if<float>(&value)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "float %.9g", static_cast<double>(*f));
        return buf;
    }
    return "text " + JournalField(std::get<std::string>(value));
}

}  // namespace

// Percent-encodes every byte outside visible ASCII, and '%' itself, so that a field never contains
// a space or a line break and the journal can be split on both. "a b%" becomes "a%20b%25". It
// works on bytes, so a character of two UTF-8 bytes becomes two escapes.
std::string JournalField(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Plain char may be signed; without this conversion a byte such as 0xC3 would be negative
        // and would print as more than two hex digits.
        const auto c = static_cast<unsigned char>(ch);
        if (c > 0x20 && c < 0x7f && c != '%') {
            out += ch;
        } else {
            // Exactly enough for '%', two hex digits and the terminator.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

// The state behind one store. The values map is what readers see; dirty holds only names, and a
// flush looks each one up in values to decide between writing and deleting. A null db means the
// store lives in memory, and a journal of -1 means no journal.
struct KeyValueStore::Impl {
    fs::path path;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    std::map<std::string, Value, std::less<>> values;
    std::set<std::string, std::less<>> dirty;  // keys set or deleted since the last flush
    bool clearAll = false;                     // DeleteAll since the last flush
    bool flushFailureLogged = false;
    int journal = -1;  // JournalTo's file

    // Closes without flushing: the owning store's destructor flushes first, while the statements
    // and the handle still exist.
    ~Impl() {
        Close();
        if (journal >= 0) ::close(journal);
    }

    // One line, in one write: a kill lands before it or after it, never inside it.
    void Journal(const std::string& line) {
        if (journal < 0) return;
        const std::string text = line + "\n";
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(journal, text.data() + done, text.size() - done);
            // A signal that interrupts the call before anything is written isn't an error, so the
            // same bytes are tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }

    // Statements are finalized before their connection is closed. Each pointer is cleared, so a
    // second call, such as the destructor's after a failed open, does nothing.
    void Close() {
        if (upsert) sqlite3_finalize(upsert);
        if (remove) sqlite3_finalize(remove);
        upsert = nullptr;
        remove = nullptr;
        CloseDb(db);
        db = nullptr;
    }

    // Marks a key as changed and journals its new state. Call it after values has been updated: a
    // key found there is logged as "set" with its current value, and one that is missing is logged
    // as "del".
    void Touch(std::string_view key) {
        auto it = dirty.find(key);
        if (it == dirty.end()) dirty.emplace(key);
        if (journal >= 0) {
            auto v = values.find(key);
            Journal(v != values.end() ? "set " + JournalField(key) + " " + JournalValue(v->second)
                                      : "del " + JournalField(key));
        }
    }

    // Setting an equal value changes nothing, so it causes neither a write nor a journal line. The
    // comparison covers the type as well: int 1 replaced by float 1 counts as a change.
    void Set(std::string_view key, Value value) {
        auto it = values.find(key);
        if (it != values.end()) {
            if (it->second == value) return;
            it->second = std::move(value);
        } else {
            values.emplace(std::string(key), std::move(value));
        }
        Touch(key);
    }

    // Opens and checks one database file: quick_check, WAL, the table, every row.
    static OpenResult TryOpen(const fs::path& path,
                              std::map<std::string, Value, std::less<>>& rows) {
        // The steps run from reading to writing: open, integrity check, look for the table, load
        // the rows, and only then switch the journal mode and create the table. Any failure closes
        // the handle and empties rows, so the caller never sees half a file.
        OpenResult r;
        PageCacheWithoutBulkBlock();
        sqlite3* db = nullptr;
        int rc =
            sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // The reason arrives as a finished string, because its text usually comes from the
        // connection that is closed here. SQLite can hand back a handle even when opening fails,
        // so that case needs the close too.
        auto failAs = [&](Failure failure, std::string reason) {
            r.failure = failure;
            r.reason = std::move(reason);
            CloseDb(db);
            r.db = nullptr;
            rows.clear();
            return r;
        };
        auto fail = [&](int code, std::string reason) {
            return failAs(Classify(code), std::move(reason));
        };
        // The check could not run: a damaged file says so, anything else only kept it from
        // being read (its log blocked, the disk failing).
        auto checkFailed = [&](int code) {
            if ((code & 0xff) == SQLITE_NOTADB) return fail(code, "is not a database");
            if (Classify(code) == Failure::BadFile)
                return fail(code, "fails its integrity check: " + ErrorText(db, code));
            return fail(code, "cannot be read: " + ErrorText(db, code));
        };
        if (rc != SQLITE_OK) return fail(rc, "cannot be opened: " + ErrorText(db, rc));
        sqlite3_extended_result_codes(db, 1);
        // Waits up to two seconds for another connection's lock before a statement gives up with a
        // busy error.
        sqlite3_busy_timeout(db, 2000);

        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
        if (rc != SQLITE_OK) return checkFailed(rc);
        rc = sqlite3_step(st);
        std::string check = rc == SQLITE_ROW && sqlite3_column_text(st, 0)
                                ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0))
                                : "";
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW) return checkFailed(rc);
        // A healthy file answers with the single row "ok"; anything else describes the first
        // problem found. The check itself ran without an error, so the corrupt code is supplied by
        // hand to have the file classed as bad.
        if (check != "ok") return fail(SQLITE_CORRUPT, "fails its integrity check: " + check);

        // Everything up to here only reads: a file that turns out to be bad is moved aside
        // exactly as it was found.
        rc = sqlite3_prepare_v2(
            db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", -1, &st,
            nullptr);
        if (rc != SQLITE_OK) return fail(rc, "its schema cannot be read: " + ErrorText(db, rc));
        rc = sqlite3_step(st);
        // A new, empty file has no such table yet. That is no error: loading is skipped and the
        // table is created further down.
        const bool hasTable = rc == SQLITE_ROW;
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            return fail(rc, "its schema cannot be read: " + ErrorText(db, rc));

        rows.clear();
        if (hasTable) {
            rc = sqlite3_prepare_v2(db, kSelectAll, -1, &st, nullptr);
            // A sound database whose "prefs" table has other columns is not a store of ours.
            if ((rc & 0xff) == SQLITE_ERROR)
                return failAs(Failure::BadFile, "its table cannot be read: " + ErrorText(db, rc));
            if (rc != SQLITE_OK) return fail(rc, "its table cannot be read: " + ErrorText(db, rc));
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                const unsigned char* k = sqlite3_column_text(st, 0);
                if (!k) continue;
                // The text is fetched before its byte count, so that the count refers to the UTF-8
                // form just returned. Passing the length keeps any zero bytes inside the key.
                std::string key(reinterpret_cast<const char*>(k),
                                static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
                switch (sqlite3_column_int(st, 1)) {
                    case kTypeInt: rows[key] = static_cast<int>(sqlite3_column_int64(st, 2)); break;
                    case kTypeFloat:
                        rows[key] = static_cast<float>(sqlite3_column_double(st, 2));
                        break;
                    case kTypeText: {
                        const unsigned char* t = sqlite3_column_text(st, 2);
                        rows[key] =
                            t ? std::string(reinterpret_cast<const char*>(t),
                                            static_cast<std::size_t>(sqlite3_column_bytes(st, 2)))
                              : std::string();
                        break;
                    }
                    default:
                        break;  // a type this build does not know: left in the file, not loaded
                }
            }
            sqlite3_finalize(st);
            if (rc != SQLITE_DONE)
                return fail(rc, "its table cannot be read: " + ErrorText(db, rc));
        }

        rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &st, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(st);
        std::string mode = rc == SQLITE_ROW && sqlite3_column_text(st, 0)
                               ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0))
                               : "";
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW) return fail(rc, "cannot be set up: " + ErrorText(db, rc));
        if (mode != "wal") {
            Log::Warning("The key-value store '" + path.string() + "' runs in journal mode " +
                         mode + " (write-ahead logging is not available there)");
        }
        char* msg = nullptr;
        // With write-ahead logging, this level doesn't sync the log at each commit: a power loss
        // may undo the latest commits but leaves the file consistent.
        rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, &msg);
        std::string msgText = msg ? msg : "";
        sqlite3_free(msg);
        if (rc != SQLITE_OK) return fail(rc, "cannot be set up: " + msgText);
        rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, &msg);
        msgText = msg ? msg : "";
        sqlite3_free(msg);
        if (rc != SQLITE_OK) return fail(rc, "its table cannot be created: " + msgText);
        r.db = db;
        return r;
    }

    // Compiles the two statements once for the store's whole life. If only the first succeeds,
    // Close finalizes it.
    bool Prepare() {
        return sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr) ==
                   SQLITE_OK &&
               sqlite3_prepare_v3(db, kDelete, -1, SQLITE_PREPARE_PERSISTENT, &remove, nullptr) ==
                   SQLITE_OK;
    }

    // Runs the shared upsert for one key, with parameters 1 to 3 being key, type code and value.
    // The statement is reset before binding, as SQLite refuses to bind one that is still running,
    // and again afterwards so that it doesn't stay active when the transaction commits. Success is
    // turned from SQLITE_DONE into SQLITE_OK, which lets Flush test a single code throughout.
    int WriteRow(const std::string& key, const Value& value) {
        sqlite3_reset(upsert);
        sqlite3_clear_bindings(upsert);
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (const int* i = std::get_if<int>(&value)) {
            sqlite3_bind_int(upsert, 2, kTypeInt);
            sqlite3_bind_int(upsert, 3, *i);
        } else if (const float* f = std::get_if<float>(&value)) {
            sqlite3_bind_int(upsert, 2, kTypeFloat);
            sqlite3_bind_double(upsert, 3, static_cast<double>(*f));
        } else {
            const std::string& s = std::get<std::string>(value);
            sqlite3_bind_int(upsert, 2, kTypeText);
            sqlite3_bind_text(upsert, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        int rc = sqlite3_step(upsert);
        sqlite3_reset(upsert);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // Deleting a key that has no row also succeeds, so a key set and deleted between two flushes
    // needs no special case.
    int DeleteRow(const std::string& key) {
        sqlite3_reset(remove);
        sqlite3_bind_text(remove, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        int rc = sqlite3_step(remove);
        sqlite3_reset(remove);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // Writes everything changed since the last successful flush as one transaction: all of it
    // reaches the file or none does. Only the latest value of a key is written, however often it
    // was set in between.
    void Flush() {
        if (dirty.empty() && !clearAll) return;
        if (!db) {  // in memory: nothing to write
            dirty.clear();
            clearAll = false;
            return;
        }
        // Takes the write lock at once, so a competing writer is met here, before any row has been
        // changed.
        int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        // The wipe must come before the dirty keys. After DeleteAll and then SetInt("a", 1), dirty
        // holds only "a": the table is emptied and "a" is written back. In the other order the new
        // value would be lost.
        if (rc == SQLITE_OK && clearAll)
            rc = sqlite3_exec(db, kDeleteAll, nullptr, nullptr, nullptr);
        for (auto it = dirty.begin(); rc == SQLITE_OK && it != dirty.end(); ++it) {
            auto v = values.find(*it);
            rc = v != values.end() ? WriteRow(*it, v->second) : DeleteRow(*it);
        }
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            // The text is taken before the rollback, which would replace the connection's last
            // error message.
            std::string reason = ErrorText(db, rc);
            // Autocommit is off only while a transaction is open. If BEGIN failed, or SQLite has
            // already rolled back by itself, there is nothing to undo.
            if (!sqlite3_get_autocommit(db))
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            // The changes stay dirty and are tried again at the next flush; one line per run of
            // failures, so a full disk does not fill the log once a frame.
            if (!flushFailureLogged) {
                Log::Error("Could not save the key-value store '" + path.string() + "': " + reason);
                flushFailureLogged = true;
            }
            return;
        }
        flushFailureLogged = false;
        dirty.clear();
        clearAll = false;
        // Written only after the database has accepted the transaction, so the changes journaled
        // above this line are in the store's file. A store in memory returns earlier and never
        // writes it.
        Journal("commit");
    }
};

KeyValueStore::KeyValueStore() : impl_(std::make_unique<Impl>()) {}

std::unique_ptr<KeyValueStore> KeyValueStore::OpenMemory() {
    return std::unique_ptr<KeyValueStore>(new KeyValueStore());
}

// Always returns a usable store. A sound file is loaded; a damaged regular file is moved aside and
// replaced by a new one; in every other case the store falls back to memory and the reason is
// logged.
std::unique_ptr<KeyValueStore> KeyValueStore::OpenFile(const fs::path& path) {
    std::unique_ptr<KeyValueStore> store(new KeyValueStore());
    Impl& impl = *store->impl_;
    const std::string name = path.string();
    // Hands the store over to the caller, so each use has to be the function's last act. The path
    // is still unset at that point, which is why a store that fell back reports an empty Path().
    auto toMemory = [&](const std::string& why) {
        Log::Error("The key-value store '" + name + "' " + why +
                   "; settings are kept in memory only");
        impl.values.clear();
        return std::move(store);
    };

    std::error_code ec;
    // An error here isn't checked: if the directory is missing, opening the file fails next and
    // gives the reason.
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);

    // Has to be asked before TryOpen, which creates a missing file.
    const bool existed = Exists(path);
    std::map<std::string, Value, std::less<>> rows;
    OpenResult first = Impl::TryOpen(path, rows);
    if (first.db) {
        impl.db = first.db;
    } else {
        std::error_code sec;
        // The link itself is examined, so a symbolic link is never moved aside, even when it leads
        // to a damaged file.
        const bool movable = existed && fs::is_regular_file(fs::symlink_status(path, sec));
        if (first.failure != Failure::BadFile || !movable) {
            return toMemory(first.reason + (existed ? "; the file is left as it is" : ""));
        }
        std::string moveError;
        fs::path aside = MoveAside(path, moveError);
        if (aside.empty()) return toMemory(first.reason + ", and " + moveError);
        Log::Error("The key-value store '" + name + "' " + first.reason +
                   "; it was moved aside to '" + aside.string() +
                   "' and a fresh store was started");
        rows.clear();
        OpenResult fresh = Impl::TryOpen(path, rows);
        if (!fresh.db) return toMemory("could not be created afresh (" + fresh.reason + ")");
        impl.db = fresh.db;
    }
    if (!impl.Prepare()) {
        // The reason must be read before Close, which gives up the handle that holds it.
        std::string reason = ErrorText(impl.db, sqlite3_errcode(impl.db));
        impl.Close();
        return toMemory("cannot be written (" + reason + ")");
    }
    impl.path = path;
    impl.values = std::move(rows);
    return store;
}

KeyValueStore::~KeyValueStore() {
    // Last chance to save: impl_ is destroyed after this body, and that only closes the database.
    // A failure here is logged, but there is no later flush to try again.
    if (impl_) impl_->Flush();
}

bool KeyValueStore::HasKey(std::string_view key) const {
    return impl_->values.find(key) != impl_->values.end();
}

std::optional<KeyValueStore::Type> KeyValueStore::TypeOf(std::string_view key) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return std::nullopt;
    // Relies on Type listing its values in the same order as the alternatives of Value; reordering
    // either one means changing both.
    return static_cast<Type>(it->second.index());
}

// Never converts: a key stored as float 2 gives the fallback here, just as a missing key does.
// GetFloat and GetString follow the same rule.
int KeyValueStore::GetInt(std::string_view key, int fallback) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return fallback;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : fallback;
}

float KeyValueStore::GetFloat(std::string_view key, float fallback) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return fallback;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : fallback;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view fallback) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return std::string(fallback);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(fallback);
}

void KeyValueStore::SetInt(std::string_view key, int value) { impl_->Set(key, value); }
void KeyValueStore::SetFloat(std::string_view key, float value) { impl_->Set(key, value); }
void KeyValueStore::SetString(std::string_view key, std::string_view value) {
    impl_->Set(key, std::string(value));
}

// The entry is erased before Touch, which then finds it missing and journals "del". Deleting an
// unknown key leaves the store clean.
void KeyValueStore::DeleteKey(std::string_view key) {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return;
    impl_->values.erase(it);
    impl_->Touch(key);
}

// Earlier pending changes are dropped, since the wipe overrides them, and clearAll stands for the
// whole deletion at the next flush. The early return still lets a store through whose last key was
// deleted but not yet flushed.
void KeyValueStore::DeleteAll() {
    if (impl_->values.empty() && impl_->dirty.empty()) return;
    impl_->values.clear();
    impl_->dirty.clear();
    impl_->clearAll = true;
    impl_->Journal("clear");
}

// Returns copies in ascending key order, the order of the map, so later changes to the store don't
// affect the result.
std::vector<KeyValueStore::Entry> KeyValueStore::All() const {
    std::vector<Entry> out;
    out.reserve(impl_->values.size());
    for (const auto& [k, v] : impl_->values) out.push_back({k, v});
    return out;
}

void KeyValueStore::Flush() { impl_->Flush(); }
bool KeyValueStore::Dirty() const { return impl_->clearAll || !impl_->dirty.empty(); }
const fs::path& KeyValueStore::Path() const { return impl_->path; }

bool KeyValueStore::JournalTo(const fs::path& path) {
    // Append mode keeps the lines of an earlier run and puts each write at the file's end. The
    // close-on-exec flag keeps the descriptor from leaking into programs the process starts.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Error("The key-value store's journal '" + path.string() +
                   "' cannot be opened: " + std::strerror(errno));
        return false;
    }
    // The old journal is given up only once the new one is open, so a failed call leaves the
    // current journal running.
    if (impl_->journal >= 0) ::close(impl_->journal);
    impl_->journal = fd;
    return true;
}

bool KeyValueStore::Journaling() const { return impl_->journal >= 0; }

// The test here spares building the line when there is no journal.
void KeyValueStore::JournalFrame(std::int64_t frame) {
    if (impl_->journal >= 0) impl_->Journal("frame " + std::to_string(frame));
}

void KeyValueStore::JournalLoad(std::string_view scene) {
    if (impl_->journal >= 0) impl_->Journal("load " + JournalField(scene));
}

// ---------------------------------------------------------------------------------------------
// Prefs

namespace {

struct CurrentStore {
    // The log is touched first so that it is constructed before, and therefore destroyed after,
    // this holder: the store's last flush at exit may still write an error line.
    CurrentStore() { (void)Log::Dropped(); }
    std::unique_ptr<KeyValueStore> store;
};

// Constructed on first use and destroyed at normal exit, which is when the installed store makes
// its last flush.
CurrentStore& Current() {
    static CurrentStore current;
    return current;
}

// Reads the {"List": [...]} document that the list setters store. A missing key, a value that
// isn't text, malformed JSON or another shape all give nullopt, which the getters turn into an
// empty list.
std::optional<Json> ListDocument(std::string_view key) {
    if (Prefs::Store().TypeOf(key) != KeyValueStore::Type::Text) return std::nullopt;
    auto doc = ParseJson(Prefs::Store().GetString(key));
    if (!doc || !doc->is_object()) return std::nullopt;
    auto it = doc->find("List");
    if (it == doc->end() || !it->is_array()) return std::nullopt;
    return std::move(*it);
}

}  // namespace

// Creates a store in memory if none is installed, so Prefs works before any file is opened. Don't
// keep the reference across Install or Reset: both destroy the store it refers to.
KeyValueStore& Prefs::Store() {
    auto& c = Current();
    if (!c.store) c.store = KeyValueStore::OpenMemory();
    return *c.store;
}

void Prefs::Install(std::unique_ptr<KeyValueStore> store) {
    auto& c = Current();
    c.store.reset();  // the old store flushes before the new one takes its place
    c.store = store ? std::move(store) : KeyValueStore::OpenMemory();
}

void Prefs::Reset() { Install(KeyValueStore::OpenMemory()); }

// True only for a stored int of exactly 1; 2, float 1, text and a missing key are all false.
bool Prefs::GetBool(std::string_view key) {
    return Store().TypeOf(key) == KeyValueStore::Type::Int && Store().GetInt(key) == 1;
}

// All or nothing: one element that isn't an integer, such as 1.5, or that doesn't fit an int
// empties the whole result instead of being skipped.
std::vector<int> Prefs::GetIntList(std::string_view key) {
    auto list = ListDocument(key);
    if (!list) return {};
    std::vector<int> out;
    out.reserve(list->size());
    for (const auto& e : *list) {
        if (e.is_number_integer()) {
            // The parser keeps non-negative integers as unsigned, so these are compared as
            // unsigned. Read as signed, 18446744073709551615 would turn into -1 and pass the range
            // test; here it is above 2147483647 and is refused.
            const bool fits =
                e.is_number_unsigned()
                    ? e.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT32_MAX)
                    : e.get<std::int64_t>() >= INT32_MIN && e.get<std::int64_t>() <= INT32_MAX;
            if (!fits) return {};
            out.push_back(static_cast<int>(e.get<std::int64_t>()));
        } else {
            return {};
        }
    }
    return out;
}

// Stores {1, 2} as the text {"List":[1,2]}. An empty list is stored as {"List":[]}, so the key
// exists afterwards, although GetIntList gives the same empty result for a missing key.
void Prefs::SetIntList(std::string_view key, const std::vector<int>& values) {
    Json doc = Json::object();
    doc["List"] = values;
    SetString(key, DumpJson(doc));
}

std::vector<std::string> Prefs::GetStringList(std::string_view key) {
    auto list = ListDocument(key);
    if (!list) return {};
    std::vector<std::string> out;
    out.reserve(list->size());
    for (const auto& e : *list) {
        // As with the int list, a single element of the wrong type empties the whole result.
        if (!e.is_string()) return {};
        out.push_back(e.get<std::string>());
    }
    return out;
}

// Strings that aren't valid UTF-8 don't come back unchanged, because DumpJson replaces the bad
// bytes with U+FFFD.
void Prefs::SetStringList(std::string_view key, const std::vector<std::string>& values) {
    Json doc = Json::object();
    Json arr = Json::array();
    for (const auto& v : values) arr.push_back(v);
    doc["List"] = std::move(arr);
    SetString(key, DumpJson(doc));
}

}  // namespace eng
