/*
 * Drives the consent flow as a chain of hook callbacks. Fetched remote values lead to Initialize,
 * which loads the saved answers and asks for ATT; EndATT then gets the location and asks for GDPR,
 * and EndGDPR logs the outcome and signals readiness. Each step hangs on a hook of the one before,
 * so InitializeCallbacks must have subscribed before the values arrive.
 */
#include "sdk/KFTrackingAutorizationManager.h"

#include <string>
#include <utility>

#include "engine/core/ref.h"
#include "sdk/KFRemoteConfig.h"
#include "sdk/KFTrackingAutorization.h"

namespace KiteflySdk::TrackingAutorization {
namespace {

std::string BoolText(bool value) { return value ? "True" : "False"; }

}  // namespace

void KFTrackingAutorizationManager::InitializeCallbacks() {
    KFTrackingAutorization::Initialisation.Subscribe(
        this, &KFTrackingAutorizationManager::OnInitialisation);
    KFTrackingAutorization::OnATTInitialized.Subscribe(this,
                                                       &KFTrackingAutorizationManager::EndATT);
    KFTrackingAutorization::OnGDPRInitialized.Subscribe(this,
                                                        &KFTrackingAutorizationManager::EndGDPR);
    RemoteConfig::KFRemoteConfig::OnValueFetched.Subscribe(
        this, &KFTrackingAutorizationManager::Initialize);
}

void KFTrackingAutorizationManager::Initialize() {
    // Comes before StartATT so that the saved answers are in memory when the first prompt is
    // raised.
    KFTrackingAutorization::Init();
    Log("Fetching localization...");
    StartATT();
}

void KFTrackingAutorizationManager::OnInitialisation() { Log("Start Initialization"); }

void KFTrackingAutorizationManager::StartATT() { KFTrackingAutorization::InitializeAtt(); }

void KFTrackingAutorizationManager::EndATT(bool result) {
    if (!result) {
        // A refused ATT answer skips the location and the GDPR prompt: this saves a GDPR refusal
        // and raises the hook that leads on to EndGDPR.
        KFTrackingAutorization::GDPRInitialized(false);
        return;
    }
    if (!locationLookup_) {
        InitWithLocalisation(std::nullopt);
        return;
    }
    // The answer may come later, from another frame: it is dropped if this module is gone.
    eng::Ref<KFTrackingAutorizationManager> self(this);
    locationLookup_([self](std::optional<Location> location) {
        if (self) self->InitWithLocalisation(std::move(location));
    });
}

void KFTrackingAutorizationManager::InitWithLocalisation(std::optional<Location> location) {
    // Logged before the move below, which may empty the texts. An empty country code is logged as
    // not found, yet the location is stored as it came.
    if (!location || location->countryCode.empty()) {
        Log("Couldn't retrieve localisation code !");
    } else {
        Log("Localisation found : {" + location->countryCode + " ; " + location->regionCode + "}");
    }
    KFTrackingAutorization::SetLocation(std::move(location));
    KFTrackingAutorization::InitializeGDPR();
}

// The result is ignored because LogResult reads the stored flags; readiness is signalled after a
// refusal too.
void KFTrackingAutorizationManager::EndGDPR(bool /*result*/) {
    LogResult();
    KFTrackingAutorization::Initialized();
}

void KFTrackingAutorizationManager::LogResult() const {
    if (KFTrackingAutorization::HasFullConsent()) {
        Log("Initialization succeded !");
        return;
    }
    LogError(std::string("Initialization failed with current status :") +
             "\n\tATT Consent : " + BoolText(KFTrackingAutorization::isATTCompliant()) +
             "\n\tGDPR Consent : " + BoolText(KFTrackingAutorization::isGDPRCompliant()) +
             "\n\tIAB Compliant : " + KFTrackingAutorization::TcfV2String());
}

}  // namespace KiteflySdk::TrackingAutorization
