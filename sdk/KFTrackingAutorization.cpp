/*
 * Holds the consent answers in one file-wide state, keeps some of them in Prefs, and tells
 * subscribers about each step through hooks. Init loads the saved answers, the InitializeAtt and
 * InitializeGDPR calls ask for the prompts, and AttInitialized and GDPRInitialized bring the
 * answers back. State is written before the matching hook is raised, so a handler that calls a
 * getter sees the new value.
 */
#include "sdk/KFTrackingAutorization.h"

#include <utility>

#include "engine/platform/prefs.h"
#include "sdk/KFCallRecord.h"

namespace KiteflySdk::TrackingAutorization {
namespace {

struct State {
    bool gdprAlreadyAnswered = false;
    bool attCompliant = false;
    bool gdprCompliant = false;
    bool analyticsTrackingAccepted = true;
    std::string tcfV2String;
    std::optional<Location> location;
};

// Not constinit: clang 14 cannot initialise a std::string member at compile time.
State state{};

void RaiseIfAny(Hook<>& hook) {
    // Recorded even when nobody subscribes, and before the handlers run, so a signal raised from
    // inside a handler is listed after the one that caused it.
    KFCallRecord::Add(hook.Name(), eng::Json::array());
    if (!hook.Empty()) hook.Raise();
}

void RaiseIfAny(Hook<bool>& hook, bool result) {
    KFCallRecord::Add(hook.Name(), eng::Json::array({result}));
    if (!hook.Empty()) hook.Raise(result);
}

}  // namespace

bool KFTrackingAutorization::isGDPRAlreadyAnswered() { return state.gdprAlreadyAnswered; }

bool KFTrackingAutorization::isATTCompliant() { return state.attCompliant; }

bool KFTrackingAutorization::isGDPRCompliant() { return state.gdprCompliant; }

bool KFTrackingAutorization::isAnalyticsTrackingAccepted() {
    return state.analyticsTrackingAccepted;
}

// The reference points into the shared state: a later SetTcfV2String or Reset changes what it
// shows, so copy the text to keep it.
const std::string& KFTrackingAutorization::TcfV2String() { return state.tcfV2String; }

const std::optional<Location>& KFTrackingAutorization::location() { return state.location; }

bool KFTrackingAutorization::HasFullConsent() { return state.attCompliant && state.gdprCompliant; }

void KFTrackingAutorization::SetTcfV2String(std::string_view tcfV2String) {
    state.tcfV2String = std::string(tcfV2String);
}

void KFTrackingAutorization::SetLocation(std::optional<Location> where) {
    state.location = std::move(where);
}

void KFTrackingAutorization::Init() {
    LoadSavedConsent();
    RaiseIfAny(Initialisation);
}

void KFTrackingAutorization::Initialized() { RaiseIfAny(OnInitialized); }

void KFTrackingAutorization::InitializeAtt() { RaiseIfAny(ATTInitialisation); }

void KFTrackingAutorization::AttInitialized(bool result) {
    // Kept in memory only: unlike the GDPR answer it is not written to Prefs, so it starts as
    // false in a new process.
    state.attCompliant = result;
    RaiseIfAny(OnATTInitialized, result);
}

void KFTrackingAutorization::InitializeGDPR() { RaiseIfAny(GDPRInitialisation); }

void KFTrackingAutorization::GDPRInitialized(bool isGdprCompliant) {
    SaveConsentAnswer(isGdprCompliant);
    state.gdprCompliant = isGdprCompliant;
    RaiseIfAny(OnGDPRInitialized, isGdprCompliant);
}

void KFTrackingAutorization::ResetSavedConsent() {
    // Only the store changes here; the getters keep their values until the next Init. The
    // analytics choice is left alone.
    eng::Prefs::SetInt(kGdprAnsweredKey, 0);
    eng::Prefs::SetInt(kGdprConsentKey, 0);
}

void KFTrackingAutorization::SetAnalyticsConsent(bool consent) {
    eng::Prefs::SetInt(kAnalyticsConsentKey, consent ? 1 : 0);
    state.analyticsTrackingAccepted = consent;
}

void KFTrackingAutorization::LoadSavedConsent() {
    state.gdprAlreadyAnswered = CheckSavedFlag(kGdprAnsweredKey);
    state.gdprCompliant = CheckSavedFlag(kGdprConsentKey);
    // CheckSavedFlag gives false both for a missing key and for a saved 0. HasKey tells them
    // apart, so a first start is not taken for a refusal.
    if (eng::Prefs::HasKey(kAnalyticsConsentKey)) {
        state.analyticsTrackingAccepted = CheckSavedFlag(kAnalyticsConsentKey);
    } else {
        SetAnalyticsConsent(true);
    }
}

void KFTrackingAutorization::SaveConsentAnswer(bool result) {
    // A refusal is stored as answered 1 and consent 0, which stays distinct from the 0 and 0 that
    // ResetSavedConsent writes.
    eng::Prefs::SetInt(kGdprAnsweredKey, 1);
    eng::Prefs::SetInt(kGdprConsentKey, result ? 1 : 0);
}

bool KFTrackingAutorization::CheckSavedFlag(std::string_view key) {
    return eng::Prefs::HasKey(key) && eng::Prefs::GetInt(key, 0) == 1;
}

// Saved keys are not touched, so a later Init loads them again. Subscribers are dropped and must
// subscribe anew.
void KFTrackingAutorization::Reset() {
    Initialisation.Clear();
    OnInitialized.Clear();
    ATTInitialisation.Clear();
    OnATTInitialized.Clear();
    GDPRInitialisation.Clear();
    OnGDPRInitialized.Clear();
    state = State{};
}

eng::Json KFTrackingAutorization::Describe() {
    eng::Json out = eng::Json::object();
    out["isGDPRAlreadyAnswered"] = state.gdprAlreadyAnswered;
    out["isATTCompliant"] = state.attCompliant;
    out["isGDPRCompliant"] = state.gdprCompliant;
    out["isAnalyticsTrackingAccepted"] = state.analyticsTrackingAccepted;
    out["TcfV2String"] = state.tcfV2String;
    if (state.location) {
        out["location"] = {{"countryCode", state.location->countryCode},
                           {"regionCode", state.location->regionCode}};
    } else {
        // An explicit null keeps the key present when no location is known.
        out["location"] = nullptr;
    }
    return out;
}

}  // namespace KiteflySdk::TrackingAutorization
