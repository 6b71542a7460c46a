/*
 * Starts the mediation facade once tracking authorization reports that it is initialised, and logs
 * the start and the paid impressions. Initialize raises KFMediation's hooks, and one of them calls
 * OnInitialisation back on this same object.
 */
#include "sdk/KFMediationManager.h"

#include "sdk/KFMediation.h"
#include "sdk/KFTrackingAutorization.h"

namespace KiteflySdk::Ads {

void KFMediationManager::InitializeCallbacks() {
    TrackingAutorization::KFTrackingAutorization::OnInitialized.Subscribe(
        this, &KFMediationManager::Initialize);
    KFMediation::Initialisation.Subscribe(this, &KFMediationManager::OnInitialisation);
    // Only interstitial, rewarded and banner revenue is logged by this module; it does not
    // subscribe to the other revenue hooks.
    KFMediation::OnInterAdRevenuePaidEvent.Subscribe(this, &KFMediationManager::OnInterRevenue);
    KFMediation::OnRewardedAdRevenuePaidEvent.Subscribe(this,
                                                        &KFMediationManager::OnRewardedRevenue);
    KFMediation::OnBannerAdRevenuePaidEvent.Subscribe(this, &KFMediationManager::OnBannerRevenue);
}

void KFMediationManager::Initialize() { KFMediation::Initialize(); }

void KFMediationManager::OnInitialisation() { Log("Initialization started"); }

// The parameters are there to match the hook's signature; none of the three revenue handlers reads
// them.
void KFMediationManager::OnInterRevenue(std::string /*format*/, KFadInfo /*info*/) {
    Log("Interstitial Impression validated");
}

void KFMediationManager::OnRewardedRevenue(std::string /*format*/, KFadInfo /*info*/) {
    Log("Rewarded Impression validated");
}

void KFMediationManager::OnBannerRevenue(std::string /*format*/, KFadInfo /*info*/) {
    Log("Banner Impression validated");
}

}  // namespace KiteflySdk::Ads
