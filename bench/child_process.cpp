/*
 * Starts a program with posix_spawn, its stderr on a pipe, and reads that pipe line by line until
 * it closes, noting when the mark turns up. Only then does wait4 reap the child, giving its exit
 * status and peak memory; waiting first could hang, with the child blocked on a full pipe. The two
 * lookups at the end supply paths, a data folder and environment entries that callers pass on to
 * RunChild.
 */
#include "child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

extern char** environ;

namespace bench {

ChildRun RunChild(const std::filesystem::path& program, const std::vector<std::string>& args,
                  const std::string& mark, const std::vector<std::string>& environment) {
    using Clock = std::chrono::steady_clock;
    ChildRun run;
    // Everything the child is given is made before the clock starts.
    std::vector<std::string> argvText{program.string()};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers reach into argvText's strings, so it must not grow or change from here until
    // the spawn.
    for (std::string& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The extra entries go before the inherited ones, so a lookup that takes the first match, as
    // glibc's getenv does, finds them first.
    std::vector<std::string> envText(environment);
    for (char** e = environ; *e; ++e) envText.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        run.error = "no pipe";
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The copy at descriptor 2 loses close-on-exec, while both original pipe ends close in the
    // child at exec.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    // Every program measured is started this same way, so each pays the same launch.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    const Clock::time_point t0 = Clock::now();
    pid_t pid = -1;
    const int spawned =
        ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(pipeFds[1]);
    // posix_spawn returns the error number itself rather than setting errno.
    if (spawned != 0) {
        ::close(pipeFds[0]);
        run.error = std::string("could not start: ") + std::strerror(spawned);
        return run;
    }
    run.started = true;

    std::string pending;  // stderr's text not yet ended by a newline
    std::string tail;     // the last lines, for the error
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // Zero means every write end is closed, which is why the parent gives up its own right
        // after the spawn.
        if (n <= 0) break;
        if (run.marked) continue;  // drained, so the child never blocks on a full pipe
        pending.append(buffer, static_cast<std::size_t>(n));
        // One read may hold several lines or part of one: "a\nb\nc" yields a and b and leaves c
        // pending.
        for (std::size_t end; !run.marked && (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!mark.empty() && line.find(mark) != std::string::npos) {
                run.secondsToMark = std::chrono::duration<double>(Clock::now() - t0).count();
                run.marked = true;
            }
            // Trimmed before the append: 2100 characters plus a 50-character line become 2000 +
            // 51.
            tail = (tail.size() > 2000 ? tail.substr(tail.size() - 2000) : tail) + line + "\n";
        }
    }
    ::close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakResidentMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
    // With an empty mark this is filled even after a successful run, so exitStatus tells failure,
    // not error.
    if (!run.marked) run.error = tail + pending;
    return run;
}

std::optional<std::filesystem::path> BesideBenchmarks(const std::string& name) {
    std::error_code ec;
    const std::filesystem::path path =
        std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / name;
    if (ec || !std::filesystem::exists(path)) return std::nullopt;
    return path;
}

std::optional<GameAgainstBare> FindGameAgainstBare(const std::string& purpose) {
    const auto game = BesideBenchmarks("torusrun");
    const auto bare = BesideBenchmarks("torus-bare-window");
    if (!game || !bare) return std::nullopt;
    // The process id keeps simultaneous runs apart; the folder is only named here, not created.
    return GameAgainstBare{
        *game,
        *bare,
        std::filesystem::temp_directory_path() / (purpose + "-" + std::to_string(::getpid())),
        {"KITEFLY_SERVICE_URL=http://127.0.0.1:9"}};
}

}  // namespace bench
