#pragma once
// The app's persistent data folder (the key-value store, the remote-config cache, the device
// id) and the small file helpers that write into it safely.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class DataFolder {
public:
    // $XDG_DATA_HOME/torusrun when that variable holds an absolute path, else
    // $HOME/.local/share/torusrun, else <temp folder>/torusrun. The folder is not created here;
    // the writers below and the key-value store create it when they first write.
    static std::filesystem::path Path();
    // A file inside the data folder.
    static std::filesystem::path File(std::string_view name) { return Path() / std::string(name); }
    static void SetPath(
        const std::filesystem::path& path);  // e.g. the scenario runner's --data DIR
    static void Reset();                     // back to the default location
};

// The whole file as bytes; nullopt when it does not exist or cannot be read (not logged: a
// missing file is an ordinary answer).
std::optional<std::string> ReadTextFile(const std::filesystem::path& path);

// Writes text to a temporary file in the same folder, flushes it to disk and renames it over
// path, so a reader sees either the old or the new content, never a mix. Creates the parent
// folders. On failure logs one error naming the file and returns false; never throws.
bool WriteTextFileAtomic(const std::filesystem::path& path, std::string_view text);

// True for an existing regular file (or a link to one).
bool FileExists(const std::filesystem::path& path);

}  // namespace eng
