/*
 * Links two hooks: OnInitialized leads to Initialize, which raises Initialisation through
 * KFAnalytics::Init, and that raise comes back to OnInitialisation for the log line.
 */
#include "sdk/KFAnalyticsManager.h"

#include "sdk/KFAnalytics.h"
#include "sdk/KFTrackingAutorization.h"

namespace KiteflySdk::Analytics {

void KFAnalyticsManager::InitializeCallbacks() {
    // Subscribed first, so the handler is in place before anything can trigger Initialize.
    KFAnalytics::Initialisation.Subscribe(this, &KFAnalyticsManager::OnInitialisation);
    TrackingAutorization::KFTrackingAutorization::OnInitialized.Subscribe(
        this, &KFAnalyticsManager::Initialize);
}

void KFAnalyticsManager::Initialize() { KFAnalytics::Init(); }

void KFAnalyticsManager::OnInitialisation() { Log("Initialization started !"); }

}  // namespace KiteflySdk::Analytics
