#pragma once
// What a killed game's key-value store must hold, from the journal the store wrote as it went
// (TORUS_PREFS_JOURNAL) and what the store held before the run. Everything changed before the
// last frame that ended (or the last commit) must be in the store; a change made after it may or
// may not have reached it, as the kill fell.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crash {

// Key -> "int 5", "float 1.5", "text abc" (the journal's own spelling of a value).
using StoreSnapshot = std::map<std::string, std::string>;

struct LostKey {
    std::string key;
    std::string expected;  // what the last ended frame left ("absent" when deleted)
    std::string found;     // what the store holds ("absent" when missing)
};

struct JournalCheck {
    std::int64_t lastFrame = -1;  // the last frame that ended before the kill (-1: none)
    std::size_t changes = 0;      // changes journaled in all
    std::size_t inFlight = 0;     // changes after the last frame end or commit
    bool loadInFlight = false;    // a scene load had begun after the last frame end
    std::vector<std::string> keysInFlight;
    std::vector<LostKey> lost;           // also keys the store holds that nothing wrote
    std::vector<std::string> malformed;  // journal lines that could not be read
};

JournalCheck CheckJournal(const StoreSnapshot& before, std::string_view journal,
                          const StoreSnapshot& after);

// Reads the store file as the game would (the engine's own key-value store). Fails, with the
// reason, when it cannot be opened as it is or had to be moved aside.
std::optional<StoreSnapshot> ReadStore(const std::filesystem::path& file, std::string* error);

// SQLite's full integrity check of a database file: "ok", or what it found.
std::string IntegrityCheck(const std::filesystem::path& file);

}  // namespace crash
