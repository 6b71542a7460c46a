#pragma once
// The second analytics service's own scene object: the service refuses to start unless the
// loading scene created one, and it holds the service's settings (the game's keys per
// platform, logging and frame-rate switches). It lives for the whole process, like the SDK's
// modules. The keys are never shown: Describe says only whether each is set.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace Vendors {

class AnalyticsServiceBObject : public eng::Component {
    ENG_COMPONENT(AnalyticsServiceBObject)
public:
    struct Platform {
        std::string platform;
        std::string gameKey;
        std::string secretKey;
        std::string build;
    };

    // Replaces the keys and build of `platform`, adding the platform when it is missing.
    void SetPlatformKeys(std::string_view platform, std::string_view gameKey,
                         std::string_view secretKey, std::string_view build);
    const Platform* FindPlatform(std::string_view platform) const;
    const std::vector<Platform>& Platforms() const { return platforms_; }

    bool infoLogEditor = true;
    bool infoLogBuild = true;
    bool submitFpsAverage = false;
    bool submitFpsCritical = false;

    void Awake() override;
    eng::Json Describe() const override;

private:
    std::vector<Platform> platforms_;
};

}  // namespace Vendors
