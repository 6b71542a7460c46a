#include "sdk/KFOguryGdpr.h"

#include <string>

#include "engine/core/engine.h"
#include "sdk/KFOgurySettings.h"

namespace KiteflySdk::TrackingAutorization {

using Vendors::ConsentVendor;

void KFOguryGdpr::InitializeSdk() {
    if (_init) return;
    // The vendor delivers its events to an object of this name.
    eng::Engine& engine = this->engine();
    if (!engine.FindIncludingInactive(std::string(kCallbacksObjectName))) {
        engine.DontDestroyOnLoad(engine.CreateObject(std::string(kCallbacksObjectName)));
    }
    const KFOgurySettings settings = KFOgurySettings::Load();
    ConsentVendor::Start(settings.oguryAndroidAssetKey, settings.oguryIOSAssetKey);
    // The vendor's events can come after this module is gone: they are dropped then.
    const eng::Ref<KFOguryGdpr> self(this);
    ConsentVendor::OnAskComplete([self](int answer) {
        if (self) self.get()->OnAskComplete(answer);
    });
    ConsentVendor::OnAskError([self](const ConsentVendor::Error& error) {
        if (self) self.get()->OnCMError(error);
    });
    ConsentVendor::OnEditComplete([self](int answer) {
        if (self) self.get()->OnEditComplete(answer);
    });
    ConsentVendor::OnEditError([self](const ConsentVendor::Error& error) {
        if (self) self.get()->OnCMError(error);
    });
    _init = true;
}

void KFOguryGdpr::ShowGDPR() {
    if (!_askRequested) {
        Log("Ask called");
        ConsentVendor::Ask();
        _askRequested = true;
    }
    if (KFTrackingAutorization::isGDPRAlreadyAnswered() && !editRoutine_) {
        editRoutine_ = StartRoutine(EditWhenAsked());
    }
}

eng::Routine KFOguryGdpr::EditWhenAsked() {
    // The routine belongs to this component and stops with it.
    co_await eng::Until{[this] { return _askCompleted; }};
    if (ConsentVendor::IsEditAvailable()) {
        Log("Edit called");
        ConsentVendor::Edit();
        co_return;
    }
    // Waiting for an edit that can never come would leave consent unsettled for good.
    LogWarning("The consent form cannot be edited: the answer to the ask form stands");
    ValidateGdprResult(askAnswer_.value_or(ConsentVendor::NoAnswer));
}

void KFOguryGdpr::OnAskComplete(int answer) {
    _askCompleted = true;
    askAnswer_ = answer;
    if (!KFTrackingAutorization::isGDPRAlreadyAnswered()) ValidateGdprResult(answer);
}

void KFOguryGdpr::OnEditComplete(int answer) {
    if (KFTrackingAutorization::isGDPRAlreadyAnswered()) ValidateGdprResult(answer);
}

void KFOguryGdpr::ValidateGdprResult(int answer) {
    if (answered_) return;
    Log("GDPR Answer = " + ConsentVendor::AnswerName(answer));
    KFTrackingAutorization::SetTcfV2String(ConsentVendor::TcfV2String());
    const bool known = answer >= ConsentVendor::FullApproval && answer <= ConsentVendor::NoAnswer;
    if (!known) {
        // Ignoring it would leave consent unsettled: what the player did not clearly give is
        // not consent.
        LogWarning("Unknown consent answer " + std::to_string(answer) + ": taken as a refusal");
    }
    answered_ = true;
    GDPRAnswered(answer == ConsentVendor::FullApproval || answer == ConsentVendor::SaleAllowed);
}

void KFOguryGdpr::OnCMError(const ConsentVendor::Error& error) {
    if (answered_) return;
    LogWarning("Error : " + std::to_string(error.code) + " - " + error.description);
    answered_ = true;
    GDPRAnswered(false);
}

void KFOguryGdpr::OnDestroy() {
    if (editRoutine_) StopRoutine(editRoutine_);
    editRoutine_ = {};
}

eng::Json KFOguryGdpr::Describe() const {
    return {{"_init", _init}, {"_askRequested", _askRequested}, {"_askCompleted", _askCompleted}};
}

}  // namespace KiteflySdk::TrackingAutorization
