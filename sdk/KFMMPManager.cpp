/*
 * Turns the tracking-authorization signal into KFMMP::Init, which raises the hook this same module
 * subscribed to, so OnInitialisation logs the start.
 */
#include "sdk/KFMMPManager.h"

#include "sdk/KFMMP.h"
#include "sdk/KFTrackingAutorization.h"

namespace KiteflySdk::MMP {

void KFMMPManager::InitializeCallbacks() {
    KFMMP::Initialisation.Subscribe(this, &KFMMPManager::OnInitialisation);
    TrackingAutorization::KFTrackingAutorization::OnInitialized.Subscribe(
        this, &KFMMPManager::Initialize);
}

void KFMMPManager::Initialize() { KFMMP::Init(); }

void KFMMPManager::OnInitialisation() { Log("Initialization started"); }

}  // namespace KiteflySdk::MMP
