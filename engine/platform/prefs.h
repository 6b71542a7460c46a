#pragma once
// The key-value store of integers, floats and texts that game and SDK code reads and writes
// by key. KeyValueStore is one store (an SQLite file in the data folder, or in memory for
// tests); Prefs reaches the process's current store the way game code expects, statically.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng {

class KeyValueStore {
public:
    enum class Type { Int, Float, Text };
    using Value = std::variant<int, float, std::string>;
    struct Entry {
        std::string key;
        Value value;
    };

    // Opens (creating if needed) the store file. A file SQLite finds damaged or not a database
    // is moved aside (renamed, never deleted), reported once in the error log, and a fresh store
    // is started in its place. A file that cannot be opened for another reason is left as it
    // is, reported once, and the store keeps its values in memory only.
    static std::unique_ptr<KeyValueStore> OpenFile(const std::filesystem::path& path);
    static std::unique_ptr<KeyValueStore> OpenMemory();

    // Flushes what is still dirty. Defined where Impl is complete, so that code which only
    // includes this header can destroy a store.
    virtual ~KeyValueStore();

    bool HasKey(std::string_view key) const;
    std::optional<Type> TypeOf(std::string_view key) const;
    // A key of another type reads as the default, as an absent one does.
    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view fallback = "") const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();
    std::vector<Entry> All() const;  // sorted by key

    // Commits every change since the last flush in one transaction. The frame loop flushes at
    // the end of every frame that wrote something, and on pause and quit.
    void Flush();
    bool Dirty() const;
    const std::filesystem::path& Path() const;  // empty for an in-memory store

    // A check aid for crash runs: from now on every change is appended to a text file as it is
    // made, one line each ("set KEY int|float|text VALUE", "del KEY", "clear"), with "commit"
    // after each commit, "frame N" at the end of each frame and "load SCENE" as a scene load
    // begins (the frame loop's JournalFrame and JournalLoad). Keys and texts are percent-encoded
    // outside printable ASCII. Each line is one write to the system, so a killed process never
    // loses a line it finished. False, logged, if it cannot be opened.
    bool JournalTo(const std::filesystem::path& path);
    bool Journaling() const;
    void JournalFrame(std::int64_t frame);
    void JournalLoad(std::string_view scene);

protected:
    KeyValueStore();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The journal's spelling of a key or text: printable ASCII but space and '%' as it is, every
// other byte as %XX (what a journal checker compares against).
std::string JournalField(std::string_view text);

class Prefs {
public:
    static KeyValueStore& Store();
    static void Install(std::unique_ptr<KeyValueStore> store);
    static void Reset();  // a fresh, empty in-memory store

    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static int GetInt(std::string_view key, int fallback = 0) {
        return Store().GetInt(key, fallback);
    }
    static float GetFloat(std::string_view key, float fallback = 0.0f) {
        return Store().GetFloat(key, fallback);
    }
    static std::string GetString(std::string_view key, std::string_view fallback = "") {
        return Store().GetString(key, fallback);
    }
    static void SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
    static void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
    static void SetString(std::string_view key, std::string_view value) {
        Store().SetString(key, value);
    }
    static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
    static void Save() { Store().Flush(); }

    // A boolean is the integer 1 (true) or 0; any other value or an absent key reads false.
    static bool GetBool(std::string_view key);
    static void SetBool(std::string_view key, bool value) { SetInt(key, value ? 1 : 0); }

    // A list is the text of {"List":[...]}. A missing key, or text that is not such an object,
    // reads as an empty list.
    static std::vector<int> GetIntList(std::string_view key);
    static void SetIntList(std::string_view key, const std::vector<int>& values);
    static std::vector<std::string> GetStringList(std::string_view key);
    static void SetStringList(std::string_view key, const std::vector<std::string>& values);
};

}  // namespace eng
