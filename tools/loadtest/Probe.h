#pragma once
// The hostile-client probe: how long a signed post waits behind idle, half-sent and trickling
// connections; whether the same signed post sent twice is stored twice; whether a head with a
// bare CR or a NUL byte is accepted; and the times of 1,000 posts from 50 clients. Each step
// starts a service of its own (any build of torusrun-service, so an older one can be measured
// side by side) on loopback with an SQLite file, and prints one table row per figure.
#include <filesystem>
#include <ostream>

namespace loadtest {

struct ProbeOptions {
    std::filesystem::path service;
    // The longest a signed post is waited for behind the idle connections.
    int patienceSeconds = 60;
};

// False when a step could not run at all (the service did not start).
bool RunProbe(const ProbeOptions& options, std::ostream& out);

}  // namespace loadtest
