/*
 * Runs the load test in phases: prepare a store, start the service processes, let client threads
 * draw request numbers from one shared counter, stop the processes, then compare the stored rows
 * with the posts that got a 2xx. The client threads pass their tallies on through atomics, two
 * Latencies and two containers under one mutex, and the results are worked out after the threads
 * are joined. The order matters, since a row can be called lost or unanswered only when no client
 * is still sending.
 */
#include "tools/loadtest/LoadRun.h"

#include <atomic>
#include <chrono>
#include <iomanip>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "app/service/EventStore.h"
#include "tools/loadtest/Latencies.h"
#include "tools/loadtest/PostgresCluster.h"
#include "tools/loadtest/Workload.h"

namespace loadtest {
namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string ClientAddress(int client) {
    return "127.1." + std::to_string(client / 250) + "." + std::to_string(client % 250 + 1);
}

}  // namespace

std::optional<LoadFigures> RunLoad(const LoadOptions& options, std::string* error) {
    auto fail = [&](const std::string& reason) -> std::optional<LoadFigures> {
        if (error) *error = reason;
        return std::nullopt;
    };
    if (options.store != "sqlite" && options.store != "postgresql") {
        return fail("the store is sqlite or postgresql, not " + options.store);
    }
    const auto workload = Workload::Make(error);
    if (!workload) return std::nullopt;

    // Declared before the processes, so on every return the processes are destroyed first and the
    // database server they use after them.
    std::unique_ptr<PostgresCluster> cluster;
    std::string db;
    std::string readBack;  // the store as this process opens it at the end
    std::string password;
    if (options.store == "postgresql" && !options.postgresAddress.empty()) {
        db = options.postgresAddress;
        password = options.postgresPassword;
        readBack = db;
        // Puts the password after the user name, turning user@host into user:password@host. An
        // address without '@' is left as it is. The processes get the address and the password
        // separately.
        if (const auto at = db.find('@'); at != std::string::npos) {
            readBack.insert(at, ":" + password);
        }
    } else if (options.store == "postgresql") {
        PostgresCluster::Options clusterOptions;
        clusterOptions.durable = true;  // a commit is as durable as SQLite's FULL
        // Room for one connection per worker and 20 more: 4 processes of 16 workers give 84.
        clusterOptions.maxConnections = options.processes * options.workers + 20;
        cluster = PostgresCluster::Start(clusterOptions, error);
        if (!cluster || !cluster->CreateDatabase("load", error)) return std::nullopt;
        db = cluster->Address("load");
        readBack = cluster->AddressWithPassword("load");
        password = cluster->Password();
    } else {
        db = readBack = (workload->Folder() / "events.sqlite").string();
    }

    // Started together, so they bring the new store's schema up at the same moment.
    std::vector<std::unique_ptr<ServiceProcess>> processes(options.processes);
    {
        std::vector<std::thread> starting;
        std::mutex problemMutex;
        std::string problem;
        // The vector already has its full size, so each thread writes its own slot without a lock.
        // The problem text is shared and therefore locked; when several starts fail, the last one
        // to write is reported.
        for (int p = 0; p < options.processes; ++p) {
            starting.emplace_back([&, p] {
                std::string e;
                processes[p] = workload->StartService(
                    options.service, db, "service-" + std::to_string(p),
                    options.workers > 0
                        ? std::vector<std::string>{"--workers", std::to_string(options.workers)}
                        : std::vector<std::string>{},
                    password, &e);
                if (!processes[p]) {
                    std::lock_guard lock(problemMutex);
                    problem = e;
                }
            });
        }
        for (auto& t : starting) t.join();
        if (!problem.empty()) return fail(problem);
    }
    std::vector<int> ports;
    for (const auto& p : processes) ports.push_back(p->Port());

    LoadFigures figures;
    figures.store = options.store;
    figures.processes = options.processes;
    figures.clients = options.clients;
    figures.requests = options.requests;

    Latencies posts;
    Latencies fetches;
    std::atomic<int> next{0};
    std::atomic<int> failures{0};
    std::atomic<int> sentAgain{0};
    std::atomic<int> answered{0};
    std::mutex acceptedMutex;
    std::set<std::string> accepted;                  // sessions
    std::map<std::string, std::string> assignments;  // device -> answer
    std::atomic<bool> agree{true};
    // With 20000 requests the kill comes at number 6666. The counter starts at 0, so -1 matches no
    // request, and a single process is not killed because nothing could take over its clients.
    const int killAt = options.kill && options.processes > 1 ? options.requests / 3 : -1;

    const auto start = Clock::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < options.clients; ++c) {
        clients.emplace_back([&, c] {
            // Connections belong to the thread and are opened on first use, one for each process
            // the client has to turn to.
            std::vector<std::unique_ptr<LoopbackClient>> links(ports.size());
            // The process this client goes to first: the next one once it stops answering, as
            // a load balancer would take a dead machine out.
            std::size_t home = static_cast<std::size_t>(c) % ports.size();
            while (true) {
                // The increment hands each number to exactly one client, so only one thread can
                // meet killAt and write the killed flag, which is read after the join.
                const int n = next++;
                if (n >= options.requests) return;
                if (n == killAt) {
                    processes[0]->Kill();
                    figures.killed = true;
                }
                const bool isPost = n % 2 == 0;
                const std::string session = "load-" + std::to_string(n);
                // Fetches have odd numbers, so they ask for 250 different devices; 20000 requests
                // fetch each of them 40 times, which gives the answers something to be compared
                // with.
                const std::string device = "device-" + std::to_string(n % 500);
                const std::string body = isPost ? Workload::Post(session) : std::string();
                // Taken before the first attempt, so the time of a request that was sent again
                // includes the attempts that failed.
                const auto began = Clock::now();
                bool ok = false;
                // Tries each process at most once, from home onwards: with 4 processes and home 3
                // the order is 3, 0, 1, 2. The body, and so the session, stays the same, which
                // lets a post stored by two processes show up as duplicate rows.
                for (std::size_t attempt = 0; attempt < ports.size() && !ok; ++attempt) {
                    const std::size_t p = (home + attempt) % ports.size();
                    if (attempt > 0) ++sentAgain;
                    if (!links[p]) {
                        links[p] = std::make_unique<LoopbackClient>(ports[p], ClientAddress(c));
                    }
                    std::string e;
                    const auto answer = isPost ? workload->SendPost(*links[p], body, &e)
                                               : workload->Fetch(*links[p], device, &e);
                    ok = answer && answer->status / 100 == 2;
                    if (ok) home = p;
                    if (ok && !isPost) {
                        std::lock_guard lock(acceptedMutex);
                        // The first answer for a device is kept and later ones are compared with
                        // it, whichever process gave them. The flag only ever goes from true to
                        // false.
                        const auto [it, fresh] = assignments.emplace(device, answer->body);
                        if (!fresh && it->second != answer->body) agree = false;
                    }
                }
                if (!ok) {
                    ++failures;
                    continue;
                }
                ++answered;
                (isPost ? posts : fetches).Add(Since(began));
                if (isPost) {
                    std::lock_guard lock(acceptedMutex);
                    accepted.insert(session);
                }
            }
        });
    }
    for (auto& t : clients) t.join();
    // Read before the processes are stopped, so their shut-down does not lower the rate.
    figures.seconds = Since(start) / 1000.0;
    for (auto& p : processes) p->Stop();

    figures.perSecond = answered / figures.seconds;
    figures.postP50 = posts.Percentile(0.5);
    figures.postP99 = posts.Percentile(0.99);
    figures.fetchP50 = fetches.Percentile(0.5);
    figures.fetchP99 = fetches.Percentile(0.99);
    figures.failures = failures;
    figures.sentAgain = sentAgain;
    figures.assignmentsAgree = agree;

    const auto store = service::EventStore::Open(readBack, error);
    if (!store) return std::nullopt;
    // Rows are counted by session over the whole store. Session names start again at load-0 in
    // every run, so a database given by address must hold no rows of an earlier run, or they would
    // count as duplicate or unanswered.
    std::map<std::string, long> rows;
    for (const auto& e : store->All()) {
        ++rows[e.session_id];
        ++figures.storedRows;
    }
    for (const std::string& session : accepted) {
        // A session without rows gets an entry of 0 here and counts as kEventsPerPost lost events.
        // Such entries belong to accepted sessions, so the loop after this one passes over them.
        const long n = rows[session];
        figures.acceptedEvents += Workload::kEventsPerPost;
        if (n < Workload::kEventsPerPost) figures.lostEvents += Workload::kEventsPerPost - n;
        if (n > Workload::kEventsPerPost) figures.duplicateEvents += n - Workload::kEventsPerPost;
    }
    for (const auto& [session, n] : rows) {
        if (!accepted.count(session)) figures.unansweredStored += n;
    }
    return figures;
}

// Writes one row of a Markdown table, without a heading. The fixed format with one decimal stays
// set on the stream afterwards.
void PrintLoad(const LoadFigures& f, std::ostream& out) {
    out << std::fixed << std::setprecision(1);
    out << "| " << f.store << " | " << f.processes << " processes, " << f.clients << " clients, "
        << f.requests << " requests | " << f.seconds << " s, " << f.perSecond << " requests/s | "
        << "post p50 " << f.postP50 << " ms, p99 " << f.postP99 << " ms; fetch p50 " << f.fetchP50
        << " ms, p99 " << f.fetchP99 << " ms | " << f.failures << " failed, " << f.sentAgain
        << " sent again" << (f.killed ? " (one process killed)" : "") << " | " << f.acceptedEvents
        << " accepted events, " << f.storedRows << " rows: " << f.lostEvents << " lost, "
        << f.duplicateEvents << " twice, " << f.unansweredStored << " unanswered | "
        << (f.assignmentsAgree ? "same" : "DIFFERENT") << " |\n";
}

}  // namespace loadtest
