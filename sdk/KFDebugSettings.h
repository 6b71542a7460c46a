#pragma once
// The SDK's log settings: whether modules log at all, and the colour of each area's lines.
// Loaded once from the settings asset at `path`; without one, every colour is white.
#include <optional>
#include <string_view>

#include <glm/vec4.hpp>

#include "engine/platform/json.h"

namespace KiteflySdk {

class KFDebugSettings {
public:
    static constexpr std::string_view path = "Kitefly/Debug/KFDebugSettings";
    static inline const glm::vec4 DEFAULT_COLOR{1.0f, 1.0f, 1.0f, 1.0f};

    // The loaded settings, cached for the process.
    static const KFDebugSettings& settings();
    static void Reset();  // forgets the cached settings (tests, process reset)

    // Fields of the asset's object; a missing field keeps its default, a malformed one is
    // reported naming `source` and keeps its default. A colour is [r, g, b] or [r, g, b, a].
    static KFDebugSettings FromJson(const eng::Json& asset, std::string_view source);

    bool logEnabled = true;
    glm::vec4 Analytics = DEFAULT_COLOR;
    glm::vec4 API = DEFAULT_COLOR;
    glm::vec4 GameAnalytics = DEFAULT_COLOR;
    glm::vec4 Firebase = DEFAULT_COLOR;
    glm::vec4 Flurry = DEFAULT_COLOR;
    glm::vec4 TrackingAuthorization = DEFAULT_COLOR;
    glm::vec4 ATT = DEFAULT_COLOR;
    glm::vec4 GDPR = DEFAULT_COLOR;
    glm::vec4 Mediation = DEFAULT_COLOR;
    glm::vec4 ApplovinMax = DEFAULT_COLOR;
    glm::vec4 Amazon = DEFAULT_COLOR;
    glm::vec4 InGameAds = DEFAULT_COLOR;
    glm::vec4 Adverty = DEFAULT_COLOR;
    glm::vec4 Gadsme = DEFAULT_COLOR;
    glm::vec4 Anzu = DEFAULT_COLOR;
    glm::vec4 AudioAds = DEFAULT_COLOR;
    glm::vec4 AudioMob = DEFAULT_COLOR;
    glm::vec4 Odeeo = DEFAULT_COLOR;
    glm::vec4 CrossPromo = DEFAULT_COLOR;
    glm::vec4 LMCrossPromo = DEFAULT_COLOR;
    glm::vec4 IAP = DEFAULT_COLOR;
    glm::vec4 MMP = DEFAULT_COLOR;
    glm::vec4 Adjust = DEFAULT_COLOR;
    glm::vec4 Notifications = DEFAULT_COLOR;
    glm::vec4 EngineNotifications = DEFAULT_COLOR;
    glm::vec4 RemoteConfig = DEFAULT_COLOR;
    glm::vec4 LumoraRemoteConfig = DEFAULT_COLOR;
};

}  // namespace KiteflySdk
