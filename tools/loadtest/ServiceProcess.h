#pragma once
// A torusrun-service process started for the probe or the load test, on a free loopback port,
// with its standard error in a file. It is stopped (SIGTERM, then SIGKILL) when it goes; Kill
// ends it at once, as a crash or a lost machine would.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace loadtest {

class ServiceProcess {
public:
    struct Options {
        std::filesystem::path binary;
        std::vector<std::string> args;         // after the program name; "--port 0" is added
        std::vector<std::string> environment;  // NAME=value: all it is given
        std::filesystem::path log;             // its standard error
    };

    // Returns once the service says where it serves (within 20 s); null with the reason.
    static std::unique_ptr<ServiceProcess> Start(const Options& options, std::string* error);
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    int Port() const { return port_; }
    pid_t Pid() const { return pid_; }
    bool Running() const { return pid_ > 0; }
    void Kill();  // SIGKILL, and reaped
    int Stop();   // SIGTERM and the exit status (-1: it had to be killed)

    // The program `name` in the folder of the running program.
    static std::filesystem::path Beside(const std::string& name);

private:
    ServiceProcess(pid_t pid, int port) : pid_(pid), port_(port) {}
    pid_t pid_;
    int port_;
};

}  // namespace loadtest
