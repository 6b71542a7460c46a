#include "sdk/KFTrackAnalyticsButton.h"

#include <string>

#include "engine/base/log.h"
#include "sdk/KFTrackingAutorization.h"

namespace KiteflySdk::TrackingAutorization {

void KFTrackAnalyticsButton::Awake() {
    KFTrackingAutorization::OnInitialized.Subscribe(this, &KFTrackAnalyticsButton::ShowSavedChoice);
    if (!enableAnalyticsToggle) return;
    const eng::Ref<KFTrackAnalyticsButton> self(this);
    enableAnalyticsToggle->onValueChanged.AddListener(*this, [self](bool value) {
        if (self) self.get()->UpdateAnalyticsConsent(value);
    });
}

void KFTrackAnalyticsButton::Start() { ShowSavedChoice(); }

void KFTrackAnalyticsButton::OnDestroy() {
    // A settings screen is built with every scene: its subscription goes with it.
    KFTrackingAutorization::OnInitialized.Unsubscribe(this,
                                                      &KFTrackAnalyticsButton::ShowSavedChoice);
}

void KFTrackAnalyticsButton::ShowSavedChoice() {
    // Showing the saved value is not a change the player made: nothing is saved or logged.
    if (enableAnalyticsToggle) {
        enableAnalyticsToggle->SetIsOnWithoutNotify(
            KFTrackingAutorization::isAnalyticsTrackingAccepted());
    }
}

void KFTrackAnalyticsButton::UpdateAnalyticsConsent(bool value) {
    eng::Log::Info(std::string("Analytics consent changed to : ") + (value ? "True" : "False"));
    KFTrackingAutorization::SetAnalyticsConsent(value);
}

}  // namespace KiteflySdk::TrackingAutorization
