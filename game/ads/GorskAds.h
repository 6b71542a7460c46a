#pragma once
// The ad-pacing component. Stands in until ad pacing and mediation are built: interstitials
// are never shown, so their close callback runs at once; a rewarded offer is answered by the
// stand-in outcome below (the reward by default, as the desktop ad network will once it shows
// its ad), scripted by scenarios and tests.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

class GorskAds : public eng::Component {
    ENG_COMPONENT(GorskAds)
public:
    using CloseAdDelegate = std::function<void()>;
    enum class RewardedAnswer { Reward, Close, NoFill };

    // Seconds of play since the last interstitial; the level start resets it.
    float timer = 0.0f;
    // The time-based interstitial is over for this level.
    bool stoptime = false;
    static inline bool StopInterTimer = false;
    static inline bool InAds = false;
    // What a rewarded request answers until the ad network exists.
    static inline RewardedAnswer StandInRewarded = RewardedAnswer::Reward;

    // Placements asked for, in order, for reports and tests.
    std::vector<std::string> interstitials;
    std::vector<std::string> rewarded;

    void Awake() override;
    // Runs `functionDelegate` once the interstitial is over: at once, none being shown.
    void LaunchInterstitial(const std::string& placement, CloseAdDelegate functionDelegate);
    // Runs `functionDelegate` only when the ad completed. The offer's button, when given, is
    // inert while the request is answered.
    void LaunchRewarded(const std::string& placement, CloseAdDelegate functionDelegate,
                        const std::string& gained, int howmuch,
                        eng::Ref<eng::GameObject> disablebtn = {});

    static void ResetStatics();
    static eng::Json DescribeStatics();
    eng::Json Describe() const override;
};
