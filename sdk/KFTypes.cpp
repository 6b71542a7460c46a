/*
 * Turns the facade's values into JSON and its enumerations into text. A table is converted entry
 * by entry through the single-value overload, and the ToString overloads share one pattern: a
 * switch over the names, then the number as a fallback.
 */
#include "sdk/KFTypes.h"

namespace KiteflySdk {

// The visitor keeps the held type: the text "1" stays a JSON string, 1.0 a number and true a
// boolean.
eng::Json ToJson(const KFValue& value) {
    return std::visit([](const auto& v) { return eng::Json(v); }, value);
}

eng::Json ToJson(const KFValueTable& table) {
    // Starting from object() makes an empty table come out as {} and not as null.
    eng::Json out = eng::Json::object();
    for (const auto& [key, value] : table) out[key] = ToJson(value);
    return out;
}

}  // namespace KiteflySdk

namespace KiteflySdk::Analytics {

std::string ToString(LevelStatus status) {
    // Without a default label, compilers can warn when a new enumerator has no case. A cast value
    // such as 9 matches none and prints as "9".
    switch (status) {
        case LevelStatus::Start: return "Start";
        case LevelStatus::Complete: return "Complete";
        case LevelStatus::Fail: return "Fail";
    }
    return std::to_string(static_cast<std::int32_t>(status));
}

std::string ToString(AdAction action) {
    switch (action) {
        case AdAction::Clicked: return "Clicked";
        case AdAction::FailedShow: return "FailedShow";
        case AdAction::Loaded: return "Loaded";
        case AdAction::Request: return "Request";
        case AdAction::RewardReceived: return "RewardReceived";
        case AdAction::Show: return "Show";
        case AdAction::Undefined: return "Undefined";
    }
    return std::to_string(static_cast<std::int32_t>(action));
}

std::string ToString(AdType type) {
    switch (type) {
        case AdType::Banner: return "Banner";
        case AdType::Interstitial: return "Interstitial";
        case AdType::OfferWall: return "OfferWall";
        case AdType::Playable: return "Playable";
        case AdType::RewardedVideo: return "RewardedVideo";
        case AdType::Video: return "Video";
        case AdType::Undefined: return "Undefined";
    }
    return std::to_string(static_cast<std::int32_t>(type));
}

}  // namespace KiteflySdk::Analytics
