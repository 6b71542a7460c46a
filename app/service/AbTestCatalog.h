#pragma once
// The answer to "/v1/abtests/<package id>" for one device: every running configuration of the
// app, and at most one of its running A/B tests with one of its cohorts. Which test and which
// cohort follow from a digest of the device id, so a device keeps them from one request (and
// one service run) to the next while the app's tests stay the same.
#include <cstdint>
#include <string_view>

#include "engine/platform/json.h"
#include "engine/platform/text_format.h"

namespace service {

class AbTestCatalog {
public:
    // Entries as ServiceConfig checked them.
    explicit AbTestCatalog(eng::Json entries);

    // A JSON array of entries in the client's format. An entry runs unless it is "CANCELED",
    // not yet started ("startTs") or over ("endTs").
    eng::Json ResponseFor(std::string_view appId, std::string_view deviceId,
                          const eng::DateTime& now) const;

    // The first 64 bits of the MD5 of the text: the same on every machine and every run.
    static std::uint64_t StableHash(std::string_view text);

private:
    eng::Json entries_;
};

}  // namespace service
