#pragma once
// What the data-protection consent children share. Each subscribes to
// KFTrackingAutorization.GDPRInitialisation; the remote value "GdprType" selects which one
// acts (1: the consent vendor's form, anything else: the studio's own panel), the others step
// aside. The selected child skips the prompt for a player who already consented and where no
// consent is needed, and otherwise shows it; the answer goes out through GDPRAnswered.
#include <optional>
#include <string>

#include "sdk/KFModuleChild.h"
#include "sdk/KFRemoteConfig.h"
#include "sdk/KFTrackingAutorization.h"
#include "sdk/LocalisationUtils.h"

namespace KiteflySdk::TrackingAutorization {

template <class T>
class KFGdprAbstract : public KFModuleChild<T> {
public:
    // The "GdprType" value of the consent vendor's form; every other value means the panel.
    static constexpr int kVendorFormType = 1;

    virtual void ShowGDPR() = 0;
    virtual void InitializeSdk() = 0;
    virtual void GDPRAnswered(bool isGDPRCompliant) {
        if (isGDPRCompliant) {
            this->Log("Initialization Completed !");
        } else {
            this->LogError("Initialization Failed !");
        }
        KFTrackingAutorization::GDPRInitialized(isGDPRCompliant);
        this->Log("Result : ");
        this->Log(std::string("   - Is GDPR Compliant ? : ") +
                  (KFTrackingAutorization::isGDPRCompliant() ? "True" : "False"));
        this->Log("   - IAB Compliance string : " + KFTrackingAutorization::TcfV2String());
    }

protected:
    // The "GdprType" value this child stands for, if any.
    virtual std::optional<int> OwnGdprType() const = 0;
    // The child that acts for any value no other child stands for (the panel).
    virtual bool IsDefaultChild() const { return false; }

    void InitializeCallbacks() override {
        KFTrackingAutorization::GDPRInitialisation.Subscribe(this, &KFGdprAbstract::Initialize);
    }

    void Initialize() override {
        if (!HasToBeInitialized()) {
            RemoveInit();
            return;
        }
        this->Log("Start Initializing...");
        InitializeSdk();
        if (KFTrackingAutorization::isGDPRAlreadyAnswered() &&
            KFTrackingAutorization::isGDPRCompliant()) {
            this->Log("GDPR already responded - Accepted : True");
            GDPRAnswered(true);
        } else if (LocalisationUtils::isGDPRApplied(
                       KFTrackingAutorization::location().value_or(Location{}))) {
            ShowGDPR();
        } else {
            this->Log("No need for GDPR");
            GDPRAnswered(true);
        }
    }

    bool HasToBeInitialized() const {
        const int type = RemoteConfig::KFRemoteConfig::GetIntValue("GdprType");
        const std::optional<int> own = OwnGdprType();
        if (own && *own == type) return true;
        this->LogWarning("Remote config set to " + std::to_string(type) + " ! = no implementation");
        // A value no child stands for must not leave consent unsettled (and the game on the
        // loading screen): the panel takes it.
        return IsDefaultChild() && type != kVendorFormType;
    }

    void RemoveInit() {
        KFTrackingAutorization::GDPRInitialisation.Unsubscribe(this, &KFGdprAbstract::Initialize);
    }
};

}  // namespace KiteflySdk::TrackingAutorization
