#pragma once
// The consent and tracking-authorisation facade, and the signal that the SDK is ready
// (OnInitialized). The consent module answers the prompts through AttInitialized and
// GDPRInitialized; the answers that outlive the process are kept in the key-value store.
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/process_state.h"
#include "sdk/Hook.h"
#include "sdk/KFTypes.h"

namespace KiteflySdk::TrackingAutorization {

class KFTrackingAutorization {
public:
    static constinit inline Hook<> Initialisation{"KFTrackingAutorization.Initialisation"};
    static constinit inline Hook<> OnInitialized{"KFTrackingAutorization.OnInitialized"};
    static constinit inline Hook<> ATTInitialisation{"KFTrackingAutorization.ATTInitialisation"};
    static constinit inline Hook<bool> OnATTInitialized{"KFTrackingAutorization.OnATTInitialized"};
    static constinit inline Hook<> GDPRInitialisation{"KFTrackingAutorization.GDPRInitialisation"};
    static constinit inline Hook<bool> OnGDPRInitialized{
        "KFTrackingAutorization.OnGDPRInitialized"};

    // Saved keys, each an integer 0 or 1; a key counts as true only if it holds exactly 1.
    static constexpr std::string_view kGdprAnsweredKey = "isGdrpAnswered";
    static constexpr std::string_view kGdprConsentKey = "hasGdprConsent";
    static constexpr std::string_view kAnalyticsConsentKey = "hasAnalyticsConsent";

    // The state, read-only: it changes only through the operations below.
    static bool isGDPRAlreadyAnswered();
    static bool isATTCompliant();
    static bool isGDPRCompliant();
    static bool isAnalyticsTrackingAccepted();
    static const std::string& TcfV2String();
    static const std::optional<Location>& location();
    // True exactly when both the tracking and the data-protection answers were positive.
    static bool HasFullConsent();

    // Filled by the consent module.
    static void SetTcfV2String(std::string_view tcfV2String);
    static void SetLocation(std::optional<Location> where);

    // Loads the saved answers (on the very first start analytics consent is saved as given),
    // then raises Initialisation.
    static void Init();
    static void Initialized();  // the SDK is ready: raises OnInitialized
    static void InitializeAtt();
    static void AttInitialized(bool result);
    static void InitializeGDPR();
    static void GDPRInitialized(bool isGdprCompliant);
    static void ResetSavedConsent();  // the prompt will be asked again on the next start
    static void SetAnalyticsConsent(bool consent);

    static void Reset();          // hooks emptied, fields back to their first values
    static eng::Json Describe();  // the six fields

private:
    static void LoadSavedConsent();
    static void SaveConsentAnswer(bool result);
    static bool CheckSavedFlag(std::string_view key);
};

}  // namespace KiteflySdk::TrackingAutorization
