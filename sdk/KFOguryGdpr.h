#pragma once
// Consent through the consent vendor's own forms ("GdprType" 1). A first answer comes from the
// ask form; a player who answered before gets the edit form once the ask form is done, when
// the vendor offers it, and otherwise the ask form's answer stands. Full approval or an
// allowed sale is consent; every other answer, an unknown value and an error are a refusal.
#include <optional>
#include <string_view>

#include "engine/core/routine.h"
#include "sdk/KFGdprAbstract.h"
#include "sdk/vendors/ConsentVendor.h"

namespace KiteflySdk::TrackingAutorization {

class KFOguryGdpr : public KFGdprAbstract<KFOguryGdpr> {
    ENG_COMPONENT(KFOguryGdpr)
public:
    static constexpr std::string_view kFullTypeName =
        "KiteflySdk::TrackingAutorization::KFOguryGdpr";
    static constexpr std::string_view kCallbacksObjectName = "OguryCallbacks";

    std::string_view ModuleVersion() const override { return "3.1"; }
    std::string_view ModuleName() const override { return "Ogury GDPR"; }
    glm::vec4 LogColor() const override { return KFDebugSettings::settings().GDPR; }
    eng::Json Describe() const override;
    void OnDestroy() override;

    void ShowGDPR() override;
    void InitializeSdk() override;

protected:
    std::optional<int> OwnGdprType() const override { return kVendorFormType; }

private:
    void OnAskComplete(int answer);
    void OnEditComplete(int answer);
    void OnCMError(const Vendors::ConsentVendor::Error& error);
    void ValidateGdprResult(int answer);
    eng::Routine EditWhenAsked();

    bool _init = false;
    bool _askCompleted = false;
    bool _askRequested = false;
    std::optional<int> askAnswer_;  // the ask form's answer, for when no edit form follows
    bool answered_ = false;         // this run's answer was given
    eng::RoutineHandle editRoutine_;
};

}  // namespace KiteflySdk::TrackingAutorization
