#pragma once
// The tracking-authorisation child: asked through KFTrackingAutorization.ATTInitialisation,
// it answers through KFTrackingAutorization.AttInitialized. Desktop and Android have no system
// prompt, so the request is authorised at once.
#include <string>

#include "sdk/KFModuleChild.h"
#include "sdk/KFTrackingAutorization.h"

namespace KiteflySdk::TrackingAutorization {

template <class T>
class KFATTAbstract : public KFModuleChild<T> {
protected:
    void InitializeCallbacks() override {
        KFTrackingAutorization::ATTInitialisation.Subscribe(this, &KFATTAbstract::OnStartMessage);
        KFTrackingAutorization::ATTInitialisation.Subscribe(this, &KFATTAbstract::Initialize);
    }
    void Initialize() override { Request(); }

    void Request() {
        this->Log("Current platform : Android - No need for ATT");
        ATTAnswered(true);
    }

    void ATTAnswered(bool result) {
        if (result) {
            this->Log("Initialization Completed !");
        } else {
            this->LogError("Initialization Failed !");
        }
        KFTrackingAutorization::AttInitialized(result);
    }

private:
    void OnStartMessage() { this->Log("Start Initializing"); }
};

}  // namespace KiteflySdk::TrackingAutorization
