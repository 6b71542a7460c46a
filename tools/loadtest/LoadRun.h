#pragma once
// The load test: several service processes on one store (an SQLite file, or a PostgreSQL
// database of a cluster started for the run), many concurrent clients each from an address of
// its own, signed tracking posts and configuration fetches half and half. One process may be
// killed (SIGKILL) a third of the way in; its clients send their request again to the next
// process, as behind a load balancer. At the end the store is read: every event of an
// accepted (2xx) post must be there exactly once.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace loadtest {

struct LoadOptions {
    std::filesystem::path service;
    std::string store = "sqlite";  // or "postgresql"
    int processes = 4;
    int clients = 100;
    int requests = 20000;
    bool kill = true;
    int workers = 16;  // per process; 0: the service's own default (and no --workers)
    // PostgreSQL: a database to use rather than a cluster of the run's own, its address
    // without the password, and the password (given to the processes as PGPASSWORD).
    std::string postgresAddress;
    std::string postgresPassword;
};

struct LoadFigures {
    std::string store;
    int processes = 0;
    int clients = 0;
    int requests = 0;
    double seconds = 0;
    double perSecond = 0;                                         // answered requests
    double postP50 = 0, postP99 = 0, fetchP50 = 0, fetchP99 = 0;  // milliseconds
    int failures = 0;   // requests no process answered 2xx
    int sentAgain = 0;  // requests that had to go to another process
    bool killed = false;
    long acceptedEvents = 0;
    long storedRows = 0;
    long lostEvents = 0;           // of accepted posts, missing from the store
    long duplicateEvents = 0;      // stored more than once
    long unansweredStored = 0;     // stored, though no 2xx reached the client
    bool assignmentsAgree = true;  // every process gave a device the same A/B answer
};

std::optional<LoadFigures> RunLoad(const LoadOptions& options, std::string* error);
void PrintLoad(const LoadFigures& figures, std::ostream& out);

}  // namespace loadtest
