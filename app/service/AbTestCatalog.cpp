/*
 * Picks what one device gets for one app from a list of JSON entries. Running CONFIG entries are
 * copied out as they are; the other running entries compete, and a hash of the device picks one of
 * them and then one cohort, whose fields are merged into the answer. Nothing is stored per device.
 */
#include "app/service/AbTestCatalog.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/platform/digest.h"

namespace service {
namespace {

// Both ends count as running: an entry whose endTs equals now still runs. A missing timestamp sets
// no limit.
bool Runs(const eng::Json& entry, const eng::DateTime& now) {
    if (entry.value("status", std::string()) == "CANCELED") return false;
    if (const auto it = entry.find("startTs"); it != entry.end()) {
        const auto start = eng::ParseIso8601Utc(it->get<std::string>());
        if (start && now < *start) return false;
    }
    if (const auto it = entry.find("endTs"); it != entry.end()) {
        const auto end = eng::ParseIso8601Utc(it->get<std::string>());
        if (end && now > *end) return false;
    }
    return true;
}

}  // namespace

AbTestCatalog::AbTestCatalog(eng::Json entries) : entries_(std::move(entries)) {}

std::uint64_t AbTestCatalog::StableHash(std::string_view text) {
    const std::string hex = eng::Md5Hex(text);
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 16 && i < hex.size(); ++i) {
        const char c = hex[i];
        // Relies on lowercase hex digits: "1f" gives 1 * 16 + 15 = 31.
        value = value * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    return value;
}

eng::Json AbTestCatalog::ResponseFor(std::string_view appId, std::string_view deviceId,
                                     const eng::DateTime& now) const {
    eng::Json out = eng::Json::array();
    std::vector<const eng::Json*> tests;
    for (const eng::Json& entry : entries_) {
        if (entry["app_id"].get<std::string>() != appId || !Runs(entry, now)) continue;
        if (entry["type"] == "CONFIG") {
            out.push_back(entry);
        } else {
            tests.push_back(&entry);
        }
    }
    if (tests.empty()) return out;

    const std::string device(deviceId);
    // The remainder is the index: a hash of 10 with 3 tests picks tests[1].
    const eng::Json& test = *tests[StableHash(device + "\n" + std::string(appId)) % tests.size()];
    const eng::Json& cohorts = test["cohorts"];
    // Hashing the test's id here keeps the cohort from simply following the test choice.
    const std::size_t cohort =
        StableHash(device + "\n" + test["id"].get<std::string>()) % cohorts.size();

    eng::Json answer = test;
    answer.erase("cohorts");
    // The test's own values go first, so a cohort without one of these fields leaves it out of the
    // answer.
    for (const char* field : {"params", "param_name", "param_value"}) answer.erase(field);
    for (const auto& [key, value] : cohorts[cohort].items()) answer[key] = value;
    answer["cohort"] = cohort;
    out.push_back(std::move(answer));
    return out;
}

}  // namespace service
