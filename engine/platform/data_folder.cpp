/*
 * Decides where the app keeps its data and reads and replaces small files there or elsewhere. The
 * folder is an override held in one mutex-guarded state, or else is worked out from the
 * environment on each request. Writing goes through a temporary file that is synced, closed and
 * renamed over the target, in that order, and a failure on the way removes it. Errors come back as
 * an empty optional or false, not as exceptions.
 */
#include "engine/platform/data_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

#include "engine/base/log.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

struct FolderState {
    std::mutex mutex;
    std::optional<fs::path> overridePath;
};

FolderState& State() {
    static FolderState state;
    return state;
}

// A variable that is set but empty counts as missing, and so does a relative XDG_DATA_HOME.
fs::path DefaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "torusrun";
    const char* home = std::getenv("HOME");
    if (home && *home) return fs::path(home) / ".local" / "share" / "torusrun";
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    if (ec || tmp.empty()) tmp = "/tmp";
    return tmp / "torusrun";
}

// A single write may take only part of the text, so it loops over the rest and retries when a
// signal interrupts. On false, errno still holds the cause for the caller.
bool WriteAll(int fd, std::string_view text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Syncing the folder makes the rename itself last through a crash. Failure is ignored, since the
// new file is already in place.
void SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

fs::path DataFolder::Path() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.overridePath) return *s.overridePath;
    return DefaultPath();
}

void DataFolder::SetPath(const fs::path& path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.overridePath = path;
}

void DataFolder::Reset() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.overridePath.reset();
}

std::optional<std::string> ReadTextFile(const fs::path& path) {
    try {
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) return std::nullopt;
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream out;
        out << in.rdbuf();
        // Only the input stream is checked: for an empty file the << above sets the fail bit on
        // out, yet the right answer is an empty string.
        if (in.bad()) return std::nullopt;
        return std::move(out).str();
    } catch (...) {
        return std::nullopt;
    }
}

bool WriteTextFileAtomic(const fs::path& path, std::string_view text) {
    // With the process id this keeps temporary names apart between threads and processes.
    static std::atomic<unsigned> counter{0};
    std::string tmpName;
    int fd = -1;
    // The shared way out on errors. The caller passes errno by value, so close and unlink here
    // cannot overwrite it before it is logged.
    auto fail = [&](std::string_view what, int err) {
        if (fd >= 0) ::close(fd);
        if (!tmpName.empty()) ::unlink(tmpName.c_str());
        try {
            Log::Error("Could not write the file '" + path.string() + "': " + std::string(what) +
                       (err ? std::string(" (") + std::strerror(err) + ")" : std::string()));
        } catch (...) {
        }
        return false;
    };
    try {
        if (path.empty() || !path.has_filename()) return fail("no file name", 0);
        fs::path folder = path.parent_path();
        std::error_code ec;
        if (!folder.empty()) {
            fs::create_directories(folder, ec);
            if (ec) return fail("cannot create its folder", ec.value());
        }
        tmpName = (folder / ("." + path.filename().string() + ".tmp-" + std::to_string(::getpid()) +
                             "-" + std::to_string(counter.fetch_add(1))))
                      .string();
        fd = ::open(tmpName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            int err = errno;
            // Without this, fail would unlink the name, which may be a file of someone else that
            // made O_EXCL refuse.
            tmpName.clear();  // nothing was created
            return fail("cannot create a temporary file", err);
        }
        if (!WriteAll(fd, text)) return fail("write failed", errno);
        if (::fsync(fd) != 0) return fail("fsync failed", errno);
        int rc = ::close(fd);
        // Cleared before the result is tested, so that fail does not close the descriptor a second
        // time.
        fd = -1;
        if (rc != 0) return fail("close failed", errno);
        if (::rename(tmpName.c_str(), path.c_str()) != 0) return fail("rename failed", errno);
        tmpName.clear();
        SyncFolder(folder);
        return true;
    } catch (const std::exception& e) {
        return fail(e.what(), 0);
    } catch (...) {
        return fail("unexpected failure", 0);
    }
}

bool FileExists(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

}  // namespace eng
