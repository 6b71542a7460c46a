#pragma once
// A program the crash harness or the soak starts: its standard output and error in files, the
// environment of this process plus a few variables of its own. It is killed (SIGKILL) and
// reaped when it goes, so a failed check never leaves a game running.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace crash {

struct ChildExit {
    bool exited = false;  // by itself, with `code`
    int code = 0;
    int signal = 0;  // the signal that ended it, when it did not exit
};

class ChildProcess {
public:
    struct Options {
        std::filesystem::path binary;
        std::vector<std::string> args;
        std::vector<std::string> environment;  // NAME=value, added to this process's own
        std::filesystem::path out;             // its standard output (empty: /dev/null)
        std::filesystem::path err;             // its standard error (empty: /dev/null)
    };

    // Null with the reason when it cannot be started.
    static std::optional<ChildProcess> Start(const Options& options, std::string* error);
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ChildProcess(const ChildProcess&) = delete;
    ~ChildProcess();

    pid_t Pid() const { return pid_; }
    void Kill();  // SIGKILL; Wait reaps it
    // How it ended; nullopt when it still runs after `within` (it is left running).
    std::optional<ChildExit> Wait(std::chrono::milliseconds within);

private:
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    pid_t pid_;
};

// The whole text of a file (empty when it cannot be read).
std::string ReadWholeFile(const std::filesystem::path& path);

}  // namespace crash
