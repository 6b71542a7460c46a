#include "sdk/KFCustomGDPR.h"

namespace KiteflySdk::TrackingAutorization {
namespace {

// A click reaches the panel's module only while it exists.
void CallsOnClick(const eng::Ref<eng::ui::Button>& button, eng::Ref<KFCustomGDPR> module,
                  void (KFCustomGDPR::*method)()) {
    if (!button) return;
    button->onClick.AddListener(*module, [module, method] {
        if (module) (module.get()->*method)();
    });
}

}  // namespace

void KFCustomGDPR::InitializeCallbacks() {
    KFGdprAbstract::InitializeCallbacks();
    const eng::Ref<KFCustomGDPR> self(this);
    // Extra buttons of the settings page may be bound in the scene the same way.
    CallsOnClick(PlayButton, self, &KFCustomGDPR::ValidateGDPR);
    CallsOnClick(AgreeButton, self, &KFCustomGDPR::ValidateGDPR);
    CallsOnClick(SettingsButton, self, &KFCustomGDPR::OnClickSettings);
    if (firstFrame) firstFrame->SetActive(true);
    if (secondFrame) secondFrame->SetActive(false);
}

void KFCustomGDPR::ShowGDPR() {
    if (GPDR) {
        GPDR->SetActive(true);
        return;
    }
    // Without its panel nobody could ever answer, and the game would wait for good.
    LogError("The consent panel is missing: consent cannot be asked");
    GDPRAnswered(false);
}

void KFCustomGDPR::ValidateGDPR() {
    if (GPDR) GPDR->SetActive(false);
    GDPRAnswered(true);
}

void KFCustomGDPR::OnClickSettings() {
    if (firstFrame) firstFrame->SetActive(false);
    if (secondFrame) secondFrame->SetActive(true);
}

eng::Json KFCustomGDPR::Describe() const {
    return {{"shown", GPDR && GPDR->ActiveSelf()},
            {"settingsPage", secondFrame && secondFrame->ActiveSelf()}};
}

}  // namespace KiteflySdk::TrackingAutorization
