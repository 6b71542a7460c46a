#pragma once
// The answer to "/v1/geo": where the client is, from the service's own table of client
// addresses and a default for every other address. Nothing the client sends (a header, a
// parameter) can choose the answer; a test run chooses one answer for every client through the
// service's configuration or its --geo option instead.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/json.h"

namespace service {

class GeoTable {
public:
    struct Location {
        std::string countryCode;  // two upper-case letters, "FR"
        std::string region;       // "EU"
        bool operator==(const Location&) const = default;
        eng::Json ToJson() const { return {{"countryCode", countryCode}, {"region", region}}; }
    };

    // The "geo" member of the configuration:
    //   {"default": {"countryCode": "FR", "region": "EU"},
    //    "addresses": {"203.0.113.7": {"countryCode": "US", "region": "US"}},
    //    "override": {"countryCode": ..., "region": ...} | "unknown"}
    // Every member is optional; nullopt with a one-line reason naming the member.
    static std::optional<GeoTable> FromJson(const eng::Json& geo, std::string* error);
    // "FR:EU", or "unknown" (answer every client as for an address without a location).
    static std::optional<std::optional<Location>> ParseOverride(std::string_view text,
                                                                std::string* error);

    // The client's location; nullopt when none is known for its address.
    std::optional<Location> Lookup(std::string_view clientAddress) const;

    void SetDefault(std::optional<Location> location) { default_ = std::move(location); }
    void SetAddress(std::string_view address, Location location);  // a numeric IPv4 or IPv6 address
    // Every client gets this answer (nullopt: unknown), whatever its address.
    void SetOverride(std::optional<Location> location) { override_ = std::move(location); }
    void ClearOverride() { override_.reset(); }

    // The address as the table keys it (IPv4-mapped IPv6 as IPv4, IPv6 in its short form);
    // empty for anything that is not a numeric address.
    static std::string Canonical(std::string_view address);

private:
    std::map<std::string, Location, std::less<>> addresses_;
    std::optional<Location> default_;
    std::optional<std::optional<Location>> override_;
};

}  // namespace service
