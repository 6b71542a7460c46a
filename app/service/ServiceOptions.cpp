#include "app/service/ServiceOptions.h"

#include <charconv>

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
        if (arg == "--help" || arg == "-h") {
            out.help = true;
            continue;
        }
        const bool takesValue = arg == "--port" || arg == "--bind" || arg == "--config" ||
                                arg == "--db" || arg == "--geo";
        if (!takesValue) return fail("unknown argument \"" + arg + "\"");
        if (i + 1 >= args.size() || args[i + 1].empty()) return fail(arg + " needs a value");
        const std::string& value = args[++i];
        if (arg == "--port") {
            int port = -1;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
            if (ec != std::errc() || end != value.data() + value.size() || port < 0 ||
                port > 65535) {
                return fail("--port must be a number from 0 to 65535, not \"" + value + "\"");
            }
            out.port = port;
        } else if (arg == "--bind") {
            out.bind = value;
        } else if (arg == "--geo") {
            std::string problem;
            auto geo = GeoTable::ParseOverride(value, &problem);
            if (!geo) return fail(problem);
            out.geo = *geo;
        } else if (arg == "--config") {
            out.config = value;
        } else {
            out.db = value;
        }
    }
    return out;
}

std::string ServiceOptions::Usage() {
    return "usage: torusrun-service [--port N] [--bind ADDR] [--config FILE.json] "
           "[--db FILE.sqlite]\n"
           "                        [--geo COUNTRY:REGION|unknown]\n"
           "  --port N      port to listen on (default 8787; 0 picks a free one)\n"
           "  --bind ADDR   address to listen on (default 127.0.0.1)\n"
           "  --config FILE configurations and A/B tests to serve, and optionally the key\n"
           "  --db FILE     SQLite file the tracking events go to (default "
           "torusrun-events.sqlite)\n"
           "  --geo LOC     the location /v1/geo gives every client, for test runs: FR:EU,\n"
           "                or unknown (default: the \"geo\" table of the --config file)\n"
           "The 16-character key comes from KITEFLY_SERVICE_KEY, or \"serviceKey\" in the "
           "--config file.\n";
}

}  // namespace service
