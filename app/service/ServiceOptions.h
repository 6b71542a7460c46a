#pragma once
// The service's command line:
//   torusrun-service [--port N] [--bind ADDR] [--config FILE.json]
//                    [--db FILE.sqlite|postgresql://...] [--geo COUNTRY:REGION|unknown]
//                    [--workers N] [--max-per-address N]
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/service/GeoTable.h"

namespace service {

struct ServiceOptions {
    static constexpr int kDefaultPort = 8787;

    int port = kDefaultPort;  // 0: any free port
    std::string bind = "127.0.0.1";
    std::optional<std::filesystem::path> config;
    // An SQLite file, or a PostgreSQL address (see EventStore::Open).
    std::string db = "torusrun-events.sqlite";
    std::size_t workers = 16;
    std::size_t maxPerAddress = 32;  // 0: no cap
    // For test runs: the location every client is given, whatever the configuration says
    // (nullopt inside: unknown).
    std::optional<std::optional<GeoTable::Location>> geo;
    bool help = false;

    // The arguments after the program name. nullopt with a one-line reason in *error.
    static std::optional<ServiceOptions> Parse(const std::vector<std::string>& args,
                                               std::string* error);
    static std::string Usage();
};

}  // namespace service
