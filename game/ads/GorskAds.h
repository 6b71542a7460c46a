#pragma once
// The ad-pacing component. Stands in until ad pacing is built: the timer the hub resets, and
// rewarded requests passed straight to the SDK (its answer "success" runs the reward).
#include <functional>
#include <string>

#include "engine/core/component.h"

class GorskAds : public eng::Component {
    ENG_COMPONENT(GorskAds)
public:
    // Seconds of play since the last interstitial; the level start resets it.
    float timer = 0.0f;
    static inline bool StopInterTimer = false;
    int rewardedRequests = 0;

    void LaunchRewarded(const std::string& placement, std::function<void()> onSuccess,
                        const std::string& kind, int amount);

    eng::Json Describe() const override { return {{"timer", timer}, {"rewardedRequests", rewardedRequests}}; }
};
