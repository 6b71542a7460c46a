#include "game/ads/GorskAds.h"

#include "sdk/KFMediation.h"

void GorskAds::LaunchRewarded(const std::string& placement, std::function<void()> onSuccess,
                              const std::string& kind, int amount) {
    ++rewardedRequests;
    KiteflySdk::Ads::KFMediation::ShowRewarded(
        [onSuccess = std::move(onSuccess)](const std::string& status, const std::string&, int) {
            if (status.compare("success") == 0 && onSuccess) onSuccess();
        },
        placement, kind, amount);
}
