#include "app/service/EventStore.h"

#include "app/service/PostgresEventStore.h"
#include "app/service/SqliteEventStore.h"

namespace service {

bool EventStore::IsPostgresLocation(std::string_view location) {
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

std::string EventStore::Redacted(std::string_view location) {
    std::string out(location);
    if (!IsPostgresLocation(out)) return out;
    // scheme://user:password@host/...: the user information ends at the last "@" before the
    // path.
    const std::size_t start = out.find("://") + 3;
    const std::size_t pathAt = out.find_first_of("/?", start);
    const std::size_t at = out.rfind('@', pathAt == std::string::npos ? out.size() : pathAt);
    if (at != std::string::npos && at >= start) {
        const std::size_t colon = out.find(':', start);
        if (colon != std::string::npos && colon < at) out.replace(colon + 1, at - colon - 1, "***");
    }
    // ...?password=...&...
    for (std::size_t p = out.find("password=", start); p != std::string::npos;
         p = out.find("password=", p + 1)) {
        if (out[p - 1] != '?' && out[p - 1] != '&') continue;
        const std::size_t valueAt = p + 9;
        const std::size_t end = out.find('&', valueAt);
        out.replace(valueAt, (end == std::string::npos ? out.size() : end) - valueAt, "***");
    }
    return out;
}

std::unique_ptr<EventStore> EventStore::Open(const std::string& location, std::string* error,
                                             const Options& options) {
    if (IsPostgresLocation(location)) return PostgresEventStore::Open(location, error, options);
    return SqliteEventStore::Open(location, error);
}

std::unique_ptr<EventStore> EventStore::Open(const std::string& location, std::string* error) {
    return Open(location, error, Options{});
}

}  // namespace service
