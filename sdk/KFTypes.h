#pragma once
// The values that cross the SDK facade: event enumerations, remote-configuration values and
// the player's location. The enumerations' member names are part of what analytics modules
// print, so ToString gives exactly those names.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/base/process_state.h"

namespace KiteflySdk {

// A remote value: text while it comes from the defaults, a number or a boolean when the
// remote service sent one.
using KFValue = std::variant<std::string, double, bool>;
// Keeps insertion order, so reports and logs list values the way they were given.
using KFValueTable = nlohmann::ordered_map<std::string, KFValue>;

eng::Json ToJson(const KFValue& value);
eng::Json ToJson(const KFValueTable& table);

}  // namespace KiteflySdk

namespace KiteflySdk::Analytics {

enum class LevelStatus : std::int32_t { Start = 1, Complete = 2, Fail = 3 };

enum class AdAction : std::int32_t {
    Clicked = 1,
    FailedShow = 2,
    Loaded = 3,
    Request = 4,
    RewardReceived = 5,
    Show = 6,
    Undefined = 7,
};

enum class AdType : std::int32_t {
    Banner = 1,
    Interstitial = 2,
    OfferWall = 3,
    Playable = 4,
    RewardedVideo = 5,
    Video = 6,
    Undefined = 7,
};

// The member name; a value outside the enumeration prints as its number.
std::string ToString(LevelStatus status);
std::string ToString(AdAction action);
std::string ToString(AdType type);

}  // namespace KiteflySdk::Analytics

namespace KiteflySdk::RemoteConfig {

// One default configuration value.
struct KFRemoteConfigValue {
    KFRemoteConfigValue(std::string name, std::string value)
        : name(std::move(name)), value(std::move(value)) {}

    std::string name;
    std::string value;
};

}  // namespace KiteflySdk::RemoteConfig

namespace KiteflySdk::TrackingAutorization {

// The player's country and region as found by the consent flow.
struct Location {
    std::string countryCode;
    std::string regionCode;
};

}  // namespace KiteflySdk::TrackingAutorization
