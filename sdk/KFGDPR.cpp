/*
 * Drives a consent panel whose button accepts once enough toggles are on; accepting hides the
 * panel and reports a positive answer.
 */
#include "sdk/KFGDPR.h"

namespace KiteflySdk::TrackingAutorization {

void KFGDPR::InitializeCallbacks() {
    KFGdprAbstract::InitializeCallbacks();
    if (!PlayButton) return;
    const eng::Ref<KFGDPR> self(this);
    PlayButton->onClick.AddListener(*this, [self] {
        if (self) self.get()->ValidateGDPR();
    });
}

void KFGDPR::CheckToggle(bool on) {
    // Assumes one call per real change: a repeated "on" would count twice.
    activeButton += on ? 1 : -1;
    if (PlayButton) PlayButton->interactable = activeButton == kTogglesToAccept;
}

void KFGDPR::ShowGDPR() {
    if (GPDR) GPDR->SetActive(true);
}

void KFGDPR::ValidateGDPR() {
    if (GPDR) GPDR->SetActive(false);
    GDPRAnswered(true);
}

}  // namespace KiteflySdk::TrackingAutorization
