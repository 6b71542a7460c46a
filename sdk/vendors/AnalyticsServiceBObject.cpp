/*
 * Keeps one entry per platform name and finds it by exact text. SetPlatformKeys writes the entries
 * and FindPlatform reads them, both by linear search, while Awake asks the engine to keep the game
 * object across scene loads. Describe turns the entries and the switches into JSON.
 */
#include "sdk/vendors/AnalyticsServiceBObject.h"

#include <algorithm>
#include <iterator>

#include "engine/core/engine.h"

namespace Vendors {

void AnalyticsServiceBObject::SetPlatformKeys(std::string_view platform, std::string_view gameKey,
                                              std::string_view secretKey, std::string_view build) {
    auto it = std::find_if(platforms_.begin(), platforms_.end(),
                           [&](const Platform& p) { return p.platform == platform; });
    if (it == platforms_.end()) {
        platforms_.push_back({std::string(platform), {}, {}, {}});
        // push_back may move the vector's storage and invalidate the iterator, so the new entry is
        // found again from the end.
        it = std::prev(platforms_.end());
    }
    // Runs for new and existing entries alike, so an empty argument clears the earlier value.
    it->gameKey = gameKey;
    it->secretKey = secretKey;
    it->build = build;
}

// Null for an unknown platform. The pointer leads into the vector, so a later SetPlatformKeys that
// adds a platform can invalidate it.
const AnalyticsServiceBObject::Platform* AnalyticsServiceBObject::FindPlatform(
    std::string_view platform) const {
    const auto it = std::find_if(platforms_.begin(), platforms_.end(),
                                 [&](const Platform& p) { return p.platform == platform; });
    return it == platforms_.end() ? nullptr : &*it;
}

void AnalyticsServiceBObject::Awake() { engine().DontDestroyOnLoad(gameObject()); }

eng::Json AnalyticsServiceBObject::Describe() const {
    eng::Json platforms = eng::Json::array();
    for (const auto& p : platforms_) {
        platforms.push_back({{"platform", p.platform},
                             {"gameKeySet", !p.gameKey.empty()},
                             {"secretKeySet", !p.secretKey.empty()},
                             {"build", p.build}});
    }
    return {{"platforms", std::move(platforms)},
            {"infoLogEditor", infoLogEditor},
            {"infoLogBuild", infoLogBuild},
            {"submitFpsAverage", submitFpsAverage},
            {"submitFpsCritical", submitFpsCritical}};
}

}  // namespace Vendors
