#include "app/service/GeoTable.h"

#include <arpa/inet.h>

#include <algorithm>

namespace service {
namespace {

constexpr std::size_t kMaxRegion = 32;

// Why the value is not a location, or empty.
std::string LocationProblem(const eng::Json& value, GeoTable::Location& out) {
    if (!value.is_object()) return "must be an object with \"countryCode\" and \"region\"";
    const auto code = value.find("countryCode");
    if (code == value.end() || !code->is_string()) return "\"countryCode\" must be a text";
    const auto region = value.find("region");
    if (region == value.end() || !region->is_string()) return "\"region\" must be a text";
    out.countryCode = code->get<std::string>();
    out.region = region->get<std::string>();
    if (out.countryCode.size() != 2 || !std::all_of(out.countryCode.begin(), out.countryCode.end(),
                                                    [](char c) { return c >= 'A' && c <= 'Z'; })) {
        return "\"countryCode\" must be two upper-case letters, such as \"FR\"";
    }
    if (out.region.empty() || out.region.size() > kMaxRegion ||
        !std::all_of(out.region.begin(), out.region.end(),
                     [](char c) { return c > 0x20 && c < 0x7f; })) {
        return "\"region\" must be a short text without spaces, such as \"EU\"";
    }
    return {};
}

}  // namespace

std::string GeoTable::Canonical(std::string_view address) {
    std::string text(address);
    unsigned char bytes[16];
    char out[INET6_ADDRSTRLEN];
    if (inet_pton(AF_INET, text.c_str(), bytes) == 1) {
        return inet_ntop(AF_INET, bytes, out, sizeof out) ? out : "";
    }
    if (inet_pton(AF_INET6, text.c_str(), bytes) != 1) return {};
    // A client reaching a dual-stack listener over IPv4 shows as ::ffff:a.b.c.d.
    static constexpr unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::equal(kMapped, kMapped + 12, bytes)) {
        return inet_ntop(AF_INET, bytes + 12, out, sizeof out) ? out : "";
    }
    return inet_ntop(AF_INET6, bytes, out, sizeof out) ? out : "";
}

void GeoTable::SetAddress(std::string_view address, Location location) {
    const std::string key = Canonical(address);
    if (!key.empty()) addresses_[key] = std::move(location);
}

std::optional<GeoTable::Location> GeoTable::Lookup(std::string_view clientAddress) const {
    if (override_) return *override_;
    const auto it = addresses_.find(Canonical(clientAddress));
    if (it != addresses_.end()) return it->second;
    return default_;
}

std::optional<GeoTable> GeoTable::FromJson(const eng::Json& geo, std::string* error) {
    auto fail = [&](std::string reason) -> std::optional<GeoTable> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    if (!geo.is_object()) return fail("\"geo\" must be an object");
    GeoTable table;
    for (const auto& [member, value] : geo.items()) {
        if (member != "default" && member != "addresses" && member != "override")
            return fail("\"geo\" has an unknown member \"" + member + "\"");
    }
    if (const auto it = geo.find("default"); it != geo.end()) {
        Location location;
        if (const std::string problem = LocationProblem(*it, location); !problem.empty())
            return fail("\"geo\".\"default\": " + problem);
        table.default_ = location;
    }
    if (const auto it = geo.find("addresses"); it != geo.end()) {
        if (!it->is_object()) return fail("\"geo\".\"addresses\" must be an object");
        for (const auto& [address, value] : it->items()) {
            const std::string where = "\"geo\".\"addresses\".\"" + address + "\"";
            if (Canonical(address).empty()) return fail(where + " is not a numeric IP address");
            Location location;
            if (const std::string problem = LocationProblem(value, location); !problem.empty())
                return fail(where + ": " + problem);
            table.SetAddress(address, location);
        }
    }
    if (const auto it = geo.find("override"); it != geo.end()) {
        if (it->is_string() && it->get<std::string>() == "unknown") {
            table.SetOverride(std::nullopt);
        } else {
            Location location;
            if (const std::string problem = LocationProblem(*it, location); !problem.empty())
                return fail("\"geo\".\"override\": " + problem + ", or \"unknown\"");
            table.SetOverride(location);
        }
    }
    return table;
}

std::optional<std::optional<GeoTable::Location>> GeoTable::ParseOverride(std::string_view text,
                                                                         std::string* error) {
    if (text == "unknown") return std::optional<Location>();
    const auto colon = text.find(':');
    Location location;
    const std::string problem =
        colon == std::string_view::npos
            ? std::string("needs COUNTRY:REGION")
            : LocationProblem({{"countryCode", std::string(text.substr(0, colon))},
                               {"region", std::string(text.substr(colon + 1))}},
                              location);
    if (!problem.empty()) {
        if (error) *error = "--geo must be COUNTRY:REGION (such as FR:EU) or unknown: " + problem;
        return std::nullopt;
    }
    return std::optional<Location>(location);
}

}  // namespace service
