#pragma once
// How long the service's front door (HttpIntake) waits for each part of a request, how many
// connections it takes, and how many requests it answers at once.
#include <chrono>
#include <cstddef>

namespace service {

struct IntakeLimits {
    std::chrono::milliseconds headTimeout{5000};
    std::chrono::milliseconds bodyTimeout{10000};
    std::chrono::milliseconds idleTimeout{5000};
    std::chrono::milliseconds writeTimeout{10000};
    std::size_t workers = 16;
    // Behind a proxy every connection comes from the proxy's address: set 0 (no cap) there.
    std::size_t connectionsPerAddress = 32;
    std::size_t connections = 2048;  // in all; lowered to what the process may open
    std::size_t maxHeadBytes = 16 * 1024;
    // Bodies up to this size are read before a worker sees the request; a longer one is left
    // to the handler, which refuses it.
    std::size_t maxBodyBytes = 64 * 1024;
    std::size_t requestsPerConnection = 100;
};

}  // namespace service
