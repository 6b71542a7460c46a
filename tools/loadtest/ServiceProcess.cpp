#include "tools/loadtest/ServiceProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/platform/data_folder.h"

namespace loadtest {
namespace {

// Waits for the process to end, for at most `wait`; its status, or nullopt.
bool Reap(pid_t pid, std::chrono::milliseconds wait, int* status) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
        const pid_t done = ::waitpid(pid, status, WNOHANG);
        if (done == pid || (done < 0 && errno == ECHILD)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

std::filesystem::path ServiceProcess::Beside(const std::string& name) {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path(name) : self.parent_path() / name;
}

std::unique_ptr<ServiceProcess> ServiceProcess::Start(const Options& options, std::string* error) {
    auto fail = [&](const std::string& reason) -> std::unique_ptr<ServiceProcess> {
        if (error) *error = reason;
        return nullptr;
    };
    if (!std::filesystem::exists(options.binary)) {
        return fail("no service program at " + options.binary.string());
    }
    std::vector<std::string> args = options.args;
    args.insert(args.begin(), {"--port", "0"});
    std::vector<char*> argv{const_cast<char*>(options.binary.c_str())};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = options.environment;
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, options.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = -1;
    const int spawned =
        ::posix_spawn(&pid, options.binary.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return fail(std::string("cannot start the service: ") + std::strerror(spawned));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string text = eng::ReadTextFile(options.log).value_or("");
        const auto at = text.find(" on http://");
        if (at != std::string::npos) {
            const auto colon = text.find(':', at + 11);
            const auto comma = text.find(',', at);
            if (colon != std::string::npos && comma != std::string::npos && colon < comma) {
                const int port = std::atoi(text.c_str() + colon + 1);
                if (port > 0) return std::unique_ptr<ServiceProcess>(new ServiceProcess(pid, port));
            }
        }
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            return fail("the service ended at once: " + text);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    Reap(pid, std::chrono::seconds(5), &status);
    return fail("the service did not say where it serves within 20 s");
}

ServiceProcess::~ServiceProcess() {
    if (Running()) Stop();
}

void ServiceProcess::Kill() {
    if (!Running()) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    Reap(pid_, std::chrono::seconds(10), &status);
    pid_ = -1;
}

int ServiceProcess::Stop() {
    if (!Running()) return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    if (!Reap(pid_, std::chrono::seconds(15), &status)) {
        Kill();
        return -1;
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace loadtest
