/*
 * Turns the command line into ServiceOptions and holds the usage text. Parse starts from the
 * defaults and goes through the arguments once, left to right; an option other than help takes the
 * next argument as its value, and a repeated option keeps its last value. The first bad argument
 * ends the parse with a reason.
 */
#include "app/service/ServiceOptions.h"

#include <charconv>

#include "app/service/EventStore.h"

namespace service {

std::optional<ServiceOptions> ServiceOptions::Parse(const std::vector<std::string>& args,
                                                    std::string* error) {
    ServiceOptions out;
    auto fail = [&](std::string reason) -> std::optional<ServiceOptions> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Help does not end the parse: a bad argument after it still makes the whole command line
        // fail.
        if (arg == "--help" || arg == "-h") {
            out.help = true;
            continue;
        }
        // A new option has to be added both here and to the chain below. One that is only listed
        // here would reach the final else and be stored as the database.
        const bool takesValue = arg == "--port" || arg == "--bind" || arg == "--config" ||
                                arg == "--db" || arg == "--geo" || arg == "--workers" ||
                                arg == "--max-per-address";
        if (!takesValue) return fail("unknown argument \"" + arg + "\"");
        if (i + 1 >= args.size() || args[i + 1].empty()) return fail(arg + " needs a value");
        // Moves i past the value, so the loop does not take it for an option.
        const std::string& value = args[++i];
        if (arg == "--port") {
            int port = -1;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
            // The end test refuses "80x", where parsing stops at the x; the range test refuses
            // 70000, which an int can hold.
            if (ec != std::errc() || end != value.data() + value.size() || port < 0 ||
                port > 65535) {
                return fail("--port must be a number from 0 to 65535, not \"" + value + "\"");
            }
            out.port = port;
        } else if (arg == "--workers" || arg == "--max-per-address") {
            const bool workers = arg == "--workers";
            std::size_t n = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            // n is unsigned, so "-1" already fails to parse. Zero is refused for --workers, as
            // nothing would answer requests, but is allowed for --max-per-address, where it means
            // no cap.
            if (ec != std::errc() || end != value.data() + value.size() || n > 4096 ||
                (workers && n == 0)) {
                return fail(arg + " must be a number from " + (workers ? "1" : "0") +
                            " to 4096, not \"" + value + "\"");
            }
            (workers ? out.workers : out.maxPerAddress) = n;
        } else if (arg == "--bind") {
            out.bind = value;
        } else if (arg == "--geo") {
            std::string problem;
            auto geo = GeoTable::ParseOverride(value, &problem);
            if (!geo) return fail(problem);
            // For "unknown" the outer optional is set and the inner one empty. That differs from
            // leaving the option out, which leaves the location to the configuration.
            out.geo = *geo;
        } else if (arg == "--config") {
            out.config = value;
        } else {
            // Any user of the machine can read a command line.
            if (EventStore::Redacted(value) != value) {
                return fail(
                    "--db must not hold a password: set PGPASSWORD or use a password "
                    "file (~/.pgpass)");
            }
            out.db = value;
        }
    }
    return out;
}

// The defaults are written out by hand in this text, so a change to one in ServiceOptions has to
// be made here too.
std::string ServiceOptions::Usage() {
    return "usage: torusrun-service [--port N] [--bind ADDR] [--config FILE.json]\n"
           "                        [--db FILE.sqlite|postgresql://...] "
           "[--geo COUNTRY:REGION|unknown]\n"
           "                        [--workers N] [--max-per-address N]\n"
           "  --port N      port to listen on (default 8787; 0 picks a free one)\n"
           "  --bind ADDR   address to listen on (default 127.0.0.1)\n"
           "  --config FILE configurations and A/B tests to serve, and optionally the key\n"
           "  --db FILE     SQLite file the tracking events go to (default "
           "torusrun-events.sqlite)\n"
           "  --db postgresql://USER@HOST:PORT/DATABASE\n"
           "                a PostgreSQL database instead, which several service processes\n"
           "                can share (the password from PGPASSWORD or ~/.pgpass, not the\n"
           "                address: the command line is visible to every user)\n"
           "  --geo LOC     the location /v1/geo gives every client, for test runs: FR:EU,\n"
           "                or unknown (default: the \"geo\" table of the --config file)\n"
           "  --workers N   requests answered at once (default 16); waiting clients hold none\n"
           "  --max-per-address N\n"
           "                connections one client address may hold (default 32; 0: no cap,\n"
           "                for a service behind a proxy)\n"
           "The 16-character key comes from KITEFLY_SERVICE_KEY, or \"serviceKey\" in the "
           "--config file.\n";
}

}  // namespace service
