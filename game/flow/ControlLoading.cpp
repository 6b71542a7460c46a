#include "game/flow/ControlLoading.h"

#include "engine/core/engine.h"
#include "engine/platform/prefs.h"
#include "sdk/KFMediation.h"
#include "sdk/KFTrackingAutorization.h"

using KiteflySdk::TrackingAutorization::KFTrackingAutorization;

void ControlLoading::Awake() {
    KFTrackingAutorization::OnInitialized.Subscribe(this, &ControlLoading::GoToGame);
}

void ControlLoading::OnDestroy() {
    // The hook lives for the process; the loading scene's handler goes with the scene.
    KFTrackingAutorization::OnInitialized.Unsubscribe(this, &ControlLoading::GoToGame);
}

void ControlLoading::GoToGame() {
    if (_entered) return;  // the scene change is already asked for
    _entered = true;
    KiteflySdk::Ads::KFMediation::ShowBanner();
    eng::Prefs::SetInt(kLastSceneKey, 0);
    engine().LoadScene(kGameScene);
}

eng::Json ControlLoading::Describe() const { return {{"entered", _entered}}; }
