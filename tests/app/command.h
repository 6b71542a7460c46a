#pragma once
// Runs a shell command for the executables' tests: its standard output read whole and its exit
// status (-1 when it did not exit normally, or could not be started).
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

struct CommandOutput {
    int status = -1;
    std::string out;
};

inline CommandOutput RunCommand(const std::string& command) {
    CommandOutput r;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buf{};
    std::size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) r.out.append(buf.data(), n);
    const int raw = ::pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}
