/*
 * Records each requested placement and answers it through the caller's callback before returning,
 * so callers must be ready for the callback to run inside their own call. The flags and the
 * scripted answer are static, shared by all instances, while the placement lists belong to each
 * component.
 */
#include "game/ads/GorskAds.h"

#include "engine/base/log.h"
#include "engine/core/game_object.h"
#include "sdk/KFMediation.h"

void GorskAds::Awake() {
    // Waking any instance clears these flags for all of them; the scripted answer is left as it
    // was.
    InAds = false;
    StopInterTimer = false;
}

void GorskAds::LaunchInterstitial(const std::string& placement, CloseAdDelegate functionDelegate) {
    interstitials.push_back(placement);
    if (functionDelegate) functionDelegate();
}

void GorskAds::LaunchRewarded(const std::string& placement, CloseAdDelegate functionDelegate,
                              const std::string& gained, int howmuch, eng::Ref<eng::GameObject>) {
    rewarded.push_back(placement);
    // The facade still records the request; with no mediation module it answers "fail".
    KiteflySdk::Ads::KFMediation::ShowRewarded({}, placement, gained, howmuch);
    if (StandInRewarded == RewardedAnswer::Reward && functionDelegate) functionDelegate();
}

void GorskAds::ResetStatics() {
    StopInterTimer = false;
    InAds = false;
    StandInRewarded = RewardedAnswer::Reward;
}

eng::Json GorskAds::DescribeStatics() {
    // Indexed by the enum's value, so the order must match RewardedAnswer.
    static const char* answers[] = {"reward", "close", "nofill"};
    return {{"StopInterTimer", StopInterTimer},
            {"InAds", InAds},
            {"StandInRewarded", answers[static_cast<int>(StandInRewarded)]}};
}

eng::Json GorskAds::Describe() const {
    return {{"timer", timer},
            {"stoptime", stoptime},
            {"interstitials", interstitials},
            {"rewarded", rewarded}};
}
