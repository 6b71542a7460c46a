// torusrun-service [--port N] [--bind ADDR] [--config FILE.json]
//                  [--db FILE.sqlite|postgresql://...] [--geo COUNTRY:REGION|unknown]
//                  [--workers N] [--max-per-address N]
// The configuration and tracking service, in the foreground until SIGINT or SIGTERM.
#include <pthread.h>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "app/service/EventStore.h"
#include "app/service/ServiceConfig.h"
#include "app/service/ServiceOptions.h"
#include "app/service/TorusService.h"
#include "engine/platform/text_format.h"

int main(int argc, char** argv) {
    std::string error;
    const auto options =
        service::ServiceOptions::Parse(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!options) {
        std::cerr << "torusrun-service: " << error << "\n" << service::ServiceOptions::Usage();
        return 2;
    }
    if (options->help) {
        std::cout << service::ServiceOptions::Usage();
        return 0;
    }
    auto config = service::ServiceConfig::Load(options->config, &error);
    if (!config) {
        std::cerr << "torusrun-service: " << error << "\n";
        return 2;
    }
    if (options->geo) config->geo.SetOverride(*options->geo);
    config->limits.workers = options->workers;
    config->limits.connectionsPerAddress = options->maxPerAddress;
    auto events = service::EventStore::Open(options->db, &error,
                                            service::EventStore::Options{options->workers});
    if (!events) {
        std::cerr << "torusrun-service: " << error << "\n";
        return 2;
    }

    // Signals are taken by one thread of ours, so the server's threads never see them and the
    // stop runs outside a signal handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    const std::size_t entries = config->entries.size();
    service::TorusService server(
        std::move(*config), std::move(events), [](const std::string& line) {
            std::cerr << eng::FormatIso8601Utc(eng::NowUtc()) << " " << line << std::endl;
        });
    const int port = server.Bind(options->bind, options->port);
    if (port < 0) return 1;
    std::cerr << "torusrun-service: serving " << entries << " entries on http://" << options->bind
              << ":" << port << ", events to " << service::EventStore::Redacted(options->db)
              << std::endl;
    if (options->bind != "127.0.0.1" && options->bind != "localhost" && options->bind != "::1") {
        std::cerr << "torusrun-service: listening beyond this machine (" << options->bind << ")"
                  << std::endl;
    }

    std::atomic<bool> signalled{false};
    std::thread waiter([&server, &signalled, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        signalled = true;
        server.Stop();
    });
    server.Run();
    // Run also ends if the server fails: then the waiter still waits, and is woken here.
    if (!signalled) pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    std::cerr << "torusrun-service: stopped" << std::endl;
    return 0;
}
