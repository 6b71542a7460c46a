#include "tools/loadtest/Probe.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iomanip>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "app/service/EventStore.h"
#include "tools/loadtest/Latencies.h"
#include "tools/loadtest/Workload.h"

namespace loadtest {
namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string Ms(double ms) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(ms < 10 ? 2 : 1) << ms << " ms";
    return out.str();
}

// The rows stored for each session, read once the service has stopped.
std::map<std::string, int> RowsBySession(const std::string& db) {
    std::map<std::string, int> rows;
    std::string error;
    const auto store = service::EventStore::Open(db, &error);
    if (!store) return rows;
    for (const auto& e : store->All()) ++rows[e.session_id];
    return rows;
}

std::string Outcome(const std::optional<Answer>& answer, const std::string& error) {
    return answer ? std::to_string(answer->status) : "no answer (" + error + ")";
}

struct Slow {
    const char* label;
    int connections;
    bool oneAddress;  // all from 127.0.0.1, the signed post's own address
    bool trickle;     // one more byte every half second
};

class Prober {
public:
    Prober(const ProbeOptions& options, const Workload& workload, std::ostream& out)
        : options_(options), w_(workload), out_(out) {}

    std::unique_ptr<ServiceProcess> Start(const std::string& name) {
        std::string error;
        auto service = w_.StartService(options_.service, Db(name), name, {}, "", &error);
        if (!service) out_ << "| " << name << " | the service did not start: " << error << " |\n";
        return service;
    }
    std::string Db(const std::string& name) const {
        return (w_.Folder() / (name + ".sqlite")).string();
    }

    bool SlowClients(const Slow& slow) {
        const std::string name = "slow-" + std::to_string(slow.connections) +
                                 (slow.oneAddress ? "-one" : "-many") +
                                 (slow.trickle ? "-trickle" : "");
        auto service = Start(name);
        if (!service) return false;
        std::vector<LoopbackClient> idle;
        const std::string head =
            "POST /v1/tracking HTTP/1.1\r\nHost: " + LoopbackClient(service->Port()).Host() +
            "\r\nContent-Length: 200\r\nX-Slow: ";
        for (int i = 0; i < slow.connections; ++i) {
            idle.emplace_back(service->Port(),
                              slow.oneAddress ? "127.0.0.1" : "127.0.4." + std::to_string(i + 1),
                              std::chrono::seconds(2));
            std::string error;
            if (idle.back().Connect(&error)) idle.back().Send(head, &error);
        }
        std::atomic<bool> done{false};
        std::thread trickler([&] {
            while (slow.trickle && !done) {
                for (auto& c : idle) {
                    if (c.Connected() && !c.Send("a", nullptr)) c.Close();
                }
                for (int i = 0; i < 50 && !done; ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // all of them taken in
        LoopbackClient client(service->Port(), "127.0.0.1",
                              std::chrono::seconds(options_.patienceSeconds));
        std::string error;
        const auto start = Clock::now();
        const auto answer = w_.SendPost(client, Workload::Post("probe-" + name), &error);
        const double took = Since(start);
        done = true;
        trickler.join();
        idle.clear();
        service->Stop();
        out_ << "| " << slow.label << " | " << Outcome(answer, error) << " after " << Ms(took)
             << " |\n";
        return true;
    }

    bool Replay() {
        auto service = Start("replay");
        if (!service) return false;
        const std::string body = Workload::Post("probe-replay");
        LoopbackClient client(service->Port());
        std::string e1, e2;
        const auto first = w_.SendPost(client, body, &e1);
        const auto second = w_.SendPost(client, body, &e2);
        service->Stop();
        const int rows = RowsBySession(Db("replay"))["probe-replay"];
        out_ << "| the same signed post twice | " << Outcome(first, e1) << ", "
             << Outcome(second, e2) << "; " << rows << " rows stored for its "
             << Workload::kEventsPerPost << " events |\n";
        return true;
    }

    bool Heads() {
        auto service = Start("heads");
        if (!service) return false;
        using namespace std::string_literals;
        struct Case {
            const char* label;
            std::string header;
            const char* session;
        } cases[] = {
            {"a bare CR in a header of a signed post", "X-Note: a\rb"s, "probe-cr"},
            {"a NUL byte in a header of a signed post", "X-Note: a\0b"s, "probe-nul"},
        };
        std::vector<std::string> rows;
        for (const auto& c : cases) {
            const std::string body = Workload::Post(c.session);
            LoopbackClient client(service->Port(), "", std::chrono::seconds(10));
            const std::string request = "POST /v1/tracking HTTP/1.1\r\nHost: " + client.Host() +
                                        "\r\n" + c.header +
                                        "\r\nAuthorization: " + SignedPost(w_.Key(), body) +
                                        "\r\nContent-Type: application/json\r\nContent-Length: " +
                                        std::to_string(body.size()) + "\r\n\r\n" + body;
            std::string error;
            std::optional<Answer> answer;
            if (client.Send(request, &error)) answer = client.Read(&error);
            rows.push_back(std::string("| ") + c.label + " | " + Outcome(answer, error));
        }
        service->Stop();
        auto stored = RowsBySession(Db("heads"));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            out_ << rows[i] << "; " << stored[cases[i].session] << " rows stored |\n";
        }
        return true;
    }

    bool Clients(int clients, int perClient) {
        auto service = Start("clients");
        if (!service) return false;
        Latencies times;
        std::atomic<int> failures{0};
        const auto start = Clock::now();
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&, c] {
                LoopbackClient client(service->Port(), "127.0.5." + std::to_string(c + 1));
                for (int n = 0; n < perClient; ++n) {
                    std::string error;
                    const auto t = Clock::now();
                    const auto answer = w_.SendPost(
                        client,
                        Workload::Post("probe-" + std::to_string(c) + "-" + std::to_string(n)),
                        &error);
                    times.Add(Since(t));
                    if (!answer || answer->status != 200) ++failures;
                }
            });
        }
        for (auto& t : threads) t.join();
        const double wall = Since(start);
        service->Stop();
        int rows = 0;
        for (const auto& [session, count] : RowsBySession(Db("clients"))) rows += count;
        out_ << "| " << clients * perClient << " signed posts from " << clients << " clients | p50 "
             << Ms(times.Percentile(0.5)) << ", p99 " << Ms(times.Percentile(0.99)) << ", "
             << failures << " failures, " << Ms(wall) << " in all; " << rows << " rows stored |\n";
        return true;
    }

private:
    const ProbeOptions& options_;
    const Workload& w_;
    std::ostream& out_;
};

}  // namespace

bool RunProbe(const ProbeOptions& options, std::ostream& out) {
    std::string error;
    const auto workload = Workload::Make(&error);
    if (!workload) {
        out << "probe: " << error << "\n";
        return false;
    }
    out << "Hostile clients, against " << options.service.string() << "\n\n"
        << "| case | answer |\n|---|---|\n";
    Prober probe(options, *workload, out);
    bool ok = true;
    const Slow slow[] = {
        {"a signed post, nothing else connected", 0, true, false},
        {"... behind 16 idle half-sent connections (same address)", 16, true, false},
        {"... behind 64 idle half-sent connections (same address)", 64, true, false},
        {"... behind 64 idle half-sent connections (64 other addresses)", 64, false, false},
        {"... behind 64 trickling connections, a byte every 0.5 s (64 other addresses)", 64, false,
         true},
    };
    for (const Slow& s : slow) ok = probe.SlowClients(s) && ok;
    ok = probe.Replay() && ok;
    ok = probe.Heads() && ok;
    ok = probe.Clients(50, 20) && ok;
    out << "\n";
    return ok;
}

}  // namespace loadtest
