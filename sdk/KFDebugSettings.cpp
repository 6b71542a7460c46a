/*
 * Loads the log settings on first use and keeps them until Reset, after which the next call to
 * settings() reads the asset again. FromJson starts from the built-in defaults and overrides them
 * field by field, so one bad entry costs only that entry. The colours are driven by a table that
 * ties each asset key to its member.
 */
#include "sdk/KFDebugSettings.h"

#include <array>
#include <string>
#include <utility>

#include "engine/base/log.h"
#include "engine/base/process_state.h"
#include "sdk/KFSettingsAsset.h"

namespace KiteflySdk {
namespace {

// An empty optional means "not loaded yet", which is different from loaded with defaults.
std::optional<KFDebugSettings>& Cached() {
    static std::optional<KFDebugSettings> _settings;
    return _settings;
}

// A colour is read from the asset only if it has an entry in the table below; a new member without
// one would keep its default whatever the asset says.
struct ColorField {
    std::string_view name;
    glm::vec4 KFDebugSettings::*member;
};

// In the order the asset lists them.
constexpr std::array kColorFields = {
    ColorField{"Analytics", &KFDebugSettings::Analytics},
    ColorField{"API", &KFDebugSettings::API},
    ColorField{"GameAnalytics", &KFDebugSettings::GameAnalytics},
    ColorField{"Firebase", &KFDebugSettings::Firebase},
    ColorField{"Flurry", &KFDebugSettings::Flurry},
    ColorField{"TrackingAuthorization", &KFDebugSettings::TrackingAuthorization},
    ColorField{"ATT", &KFDebugSettings::ATT},
    ColorField{"GDPR", &KFDebugSettings::GDPR},
    ColorField{"Mediation", &KFDebugSettings::Mediation},
    ColorField{"ApplovinMax", &KFDebugSettings::ApplovinMax},
    ColorField{"Amazon", &KFDebugSettings::Amazon},
    ColorField{"InGameAds", &KFDebugSettings::InGameAds},
    ColorField{"Adverty", &KFDebugSettings::Adverty},
    ColorField{"Gadsme", &KFDebugSettings::Gadsme},
    ColorField{"Anzu", &KFDebugSettings::Anzu},
    ColorField{"AudioAds", &KFDebugSettings::AudioAds},
    ColorField{"AudioMob", &KFDebugSettings::AudioMob},
    ColorField{"Odeeo", &KFDebugSettings::Odeeo},
    ColorField{"CrossPromo", &KFDebugSettings::CrossPromo},
    ColorField{"LMCrossPromo", &KFDebugSettings::LMCrossPromo},
    ColorField{"IAP", &KFDebugSettings::IAP},
    ColorField{"MMP", &KFDebugSettings::MMP},
    ColorField{"Adjust", &KFDebugSettings::Adjust},
    ColorField{"Notifications", &KFDebugSettings::Notifications},
    ColorField{"EngineNotifications", &KFDebugSettings::EngineNotifications},
    ColorField{"RemoteConfig", &KFDebugSettings::RemoteConfig},
    ColorField{"LumoraRemoteConfig", &KFDebugSettings::LumoraRemoteConfig},
};

// Takes three or four numbers and rejects the whole colour if one element is something else.
// Values are not limited to 0..1 here.
std::optional<glm::vec4> ReadColor(const eng::Json& value) {
    if (!value.is_array() || value.size() < 3 || value.size() > 4) return std::nullopt;
    // Starting from ones makes a missing alpha opaque: [0.2, 0.4, 0.6] becomes (0.2, 0.4, 0.6, 1).
    std::array<float, 4> channels{1.0f, 1.0f, 1.0f, 1.0f};
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_number()) return std::nullopt;
        channels[i] = value[i].get<float>();
    }
    return glm::vec4(channels[0], channels[1], channels[2], channels[3]);
}

void Malformed(std::string_view source, std::string_view field, std::string_view expected) {
    eng::Log::Error("Settings asset " + std::string(source) + ": \"" + std::string(field) +
                    "\" must be " + std::string(expected) + "; its default is used");
}

}  // namespace

// The reference points into the cache, so it must not be kept across a Reset.
const KFDebugSettings& KFDebugSettings::settings() {
    auto& cached = Cached();
    if (!cached) {
        eng::ProcessState::Register("KFDebugSettings", &KFDebugSettings::Reset);
        // When no asset is loaded the defaults are cached as well, so the lookup is not repeated
        // on every call.
        const auto asset = KFSettingsAsset::Load(path);
        cached =
            asset ? FromJson(*asset, KFSettingsAsset::FileFor(path).string()) : KFDebugSettings{};
    }
    return *cached;
}

void KFDebugSettings::Reset() { Cached().reset(); }

KFDebugSettings KFDebugSettings::FromJson(const eng::Json& asset, std::string_view source) {
    KFDebugSettings out;
    // An asset that is not an object yields plain defaults, with no message logged.
    if (!asset.is_object()) return out;
    // A missing key is normal and stays silent; only a value of the wrong type is reported. The
    // number 1 or the text "true" counts as wrong, since just a JSON boolean is accepted.
    if (const auto it = asset.find("logEnabled"); it != asset.end()) {
        if (it->is_boolean()) {
            out.logEnabled = it->get<bool>();
        } else {
            Malformed(source, "logEnabled", "true or false");
        }
    }
    for (const ColorField& field : kColorFields) {
        // The lookup runs from the table to the asset, so keys the table does not know are
        // ignored.
        const auto it = asset.find(std::string(field.name));
        if (it == asset.end()) continue;
        if (const auto color = ReadColor(*it)) {
            out.*field.member = *color;
        } else {
            Malformed(source, field.name, "a colour [r, g, b] or [r, g, b, a] of numbers");
        }
    }
    return out;
}

}  // namespace KiteflySdk
