/*
 * Replays a killed game's journal over a snapshot taken before the run and compares the result
 * with the store read afterwards. CheckJournal tracks the latest state and the state at the last
 * frame or commit, with the values taken in between, and accepts for a key either its durable
 * value or one of those. ReadStore spells values as the journal does, so the comparison is one of
 * plain strings. IntegrityCheck is independent of both and asks SQLite about the file itself.
 */
#include "tools/crash/StoreJournal.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <utility>

#include "engine/base/log.h"
#include "engine/platform/prefs.h"

namespace crash {
namespace {

constexpr const char* kAbsent = "absent";

// Turns %XX back into its byte, so "a%20b" becomes "a b". A percent sign with fewer than two
// characters after it is kept as it stands.
std::string Decode(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '%' && i + 2 < field.size()) {
            out += static_cast<char>(
                std::strtol(std::string(field.substr(i + 1, 2)).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += field[i];
        }
    }
    return out;
}

// Splits at every single space and keeps empty words, so "set k text " still has four words, the
// last one empty. An empty line gives one empty word, which is why w[0] can be read without a
// check.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at <= line.size()) {
        const std::size_t space = line.find(' ', at);
        const std::size_t end = space == std::string_view::npos ? line.size() : space;
        out.push_back(line.substr(at, end - at));
        if (space == std::string_view::npos) break;
        at = space + 1;
    }
    return out;
}

}  // namespace

JournalCheck CheckJournal(const StoreSnapshot& before, std::string_view journal,
                          const StoreSnapshot& after) {
    JournalCheck r;
    StoreSnapshot state = before, durable = before;
    std::map<std::string, std::set<std::string>> pending;  // values taken since `durable`
    // Values stay in the journal's spelling while keys are decoded. A deletion is recorded as the
    // value "absent", so a key missing from the store can also be explained by a pending change.
    auto change = [&](const std::string& key, const std::string& value) {
        pending[key].insert(value);
        if (value == kAbsent) {
            state.erase(key);
        } else {
            state[key] = value;
        }
        ++r.changes;
    };
    std::size_t at = 0;
    while (at < journal.size()) {
        const std::size_t nl = journal.find('\n', at);
        if (nl == std::string_view::npos) {
            r.malformed.emplace_back(journal.substr(at));  // lines are whole writes: never cut
            break;
        }
        const std::string_view line = journal.substr(at, nl - at);
        at = nl + 1;
        const auto w = Words(line);
        if (w[0] == "set" && w.size() == 4 &&
            (w[2] == "int" || w[2] == "float" || w[2] == "text")) {
            change(Decode(w[1]), std::string(w[2]) + " " + std::string(w[3]));
        } else if (w[0] == "del" && w.size() == 2) {
            change(Decode(w[1]), kAbsent);
        } else if (w[0] == "clear" && w.size() == 1) {
            // Iterate over a copy, because change() erases from `state`.
            const StoreSnapshot was = state;
            for (const auto& [key, value] : was) change(key, kAbsent);
        } else if ((w[0] == "commit" && w.size() == 1) || (w[0] == "frame" && w.size() == 2)) {
            // A frame end and a commit both make everything so far binding; only a frame moves
            // lastFrame.
            durable = state;
            pending.clear();
            r.loadInFlight = false;
            if (w[0] == "frame") r.lastFrame = std::strtoll(std::string(w[1]).c_str(), nullptr, 10);
        } else if (w[0] == "load" && w.size() == 2) {
            r.loadInFlight = true;
        } else {
            r.malformed.emplace_back(line);
        }
    }
    std::set<std::string> keys;
    for (const StoreSnapshot* m : {&std::as_const(durable), &after}) {
        for (const auto& [key, value] : *m) keys.insert(key);
    }
    for (const auto& [key, values] : pending) {
        keys.insert(key);
        // Counts distinct values: a key set to 5, 6 and 5 again since the last frame adds 2.
        r.inFlight += values.size();
        r.keysInFlight.push_back(key);
    }
    for (const std::string& key : keys) {
        auto d = durable.find(key);
        auto a = after.find(key);
        const std::string expected = d == durable.end() ? kAbsent : d->second;
        const std::string found = a == after.end() ? kAbsent : a->second;
        if (found == expected) continue;
        auto p = pending.find(key);
        // With "int 5" durable and "int 6" pending, the store may hold either; "int 4" is lost. A
        // key that neither the durable state nor a pending change explains is reported too, with
        // "absent" expected.
        if (p != pending.end() && p->second.count(found)) continue;
        r.lost.push_back({key, expected, found});
    }
    return r;
}

std::optional<StoreSnapshot> ReadStore(const std::filesystem::path& file, std::string* error) {
    // The engine's log is one for the process: reads from several lanes take turns.
    static std::mutex turn;
    std::lock_guard lock(turn);
    const std::size_t errorsBefore = eng::Log::Count(eng::LogLevel::Error);
    auto store = eng::KeyValueStore::OpenFile(file);
    // A logged error counts as failure even if a store came back, so the error count is taken
    // before the open and compared after it.
    if (eng::Log::Count(eng::LogLevel::Error) != errorsBefore || store->Path().empty()) {
        if (error) {
            *error = "the store could not be opened as it is";
            for (const auto& e : eng::Log::Entries()) {
                if (e.level == eng::LogLevel::Error) *error = e.text;
            }
        }
        eng::Log::Clear();
        return std::nullopt;
    }
    StoreSnapshot out;
    for (const auto& e : store->All()) {
        if (const int* i = std::get_if<int>(&e.value)) {
            out[e.key] = "int " + std::to_string(*i);
        } else if (const float* f = std::get_if<float>(&e.value)) {
            char buf[32];
            // Nine significant digits identify a float exactly: 1.5 gives "float 1.5", 0.1f gives
            // "float 0.100000001".
            std::snprintf(buf, sizeof buf, "float %.9g", static_cast<double>(*f));
            out[e.key] = buf;
        } else {
            out[e.key] = "text " + eng::JournalField(std::get<std::string>(e.value));
        }
    }
    return out;
}

std::string IntegrityCheck(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    // Without the create flag a missing file is an error, not a new empty database that would
    // pass.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const std::string why = db ? sqlite3_errmsg(db) : "cannot be opened";
        // A failed open can still leave a handle that must be closed, and closing null does
        // nothing. The message is copied first because the handle owns it.
        sqlite3_close_v2(db);
        return why;
    }
    std::string result;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK) {
        result = sqlite3_errmsg(db);
    } else {
        int rc = 0;
        // A sound file gives the single row "ok"; findings come as several rows, joined with "; ".
        // An error while stepping is appended, so the result then differs from "ok".
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(st, 0);
            result += (result.empty() ? "" : "; ") + std::string(t ? (const char*)t : "");
        }
        if (rc != SQLITE_DONE)
            result += (result.empty() ? "" : "; ") + std::string(sqlite3_errmsg(db));
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    return result;
}

}  // namespace crash
