#pragma once
// The analytics-consent switch of a settings screen: it shows the saved choice and saves the
// player's changes.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/toggle.h"

namespace KiteflySdk::TrackingAutorization {

class KFTrackAnalyticsButton : public eng::Component {
    ENG_COMPONENT(KFTrackAnalyticsButton)
public:
    eng::Ref<eng::ui::Toggle> enableAnalyticsToggle;  // set in the scene

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void UpdateAnalyticsConsent(bool value);

private:
    void ShowSavedChoice();
};

}  // namespace KiteflySdk::TrackingAutorization
