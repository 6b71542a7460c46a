#include "sdk/KFProcessState.h"

#include "engine/base/process_state.h"
#include "sdk/KFAnalytics.h"
#include "sdk/KFCallRecord.h"
#include "sdk/KFMMP.h"
#include "sdk/KFMediation.h"
#include "sdk/KFRemoteConfig.h"
#include "sdk/KFTrackingAutorization.h"
#include "sdk/vendors/AdNetwork.h"
#include "sdk/vendors/BidNetwork.h"
#include "sdk/vendors/FacebookSdk.h"
#include "sdk/vendors/VendorOutbox.h"

namespace KiteflySdk {

void RegisterProcessState() {
    using eng::ProcessState;
    ProcessState::Register("KFAnalytics", Analytics::KFAnalytics::Reset,
                           Analytics::KFAnalytics::Describe);
    ProcessState::Register("KFMediation", Ads::KFMediation::Reset, Ads::KFMediation::Describe);
    ProcessState::Register("KFMMP", MMP::KFMMP::Reset);
    ProcessState::Register("KFRemoteConfig", RemoteConfig::KFRemoteConfig::Reset,
                           RemoteConfig::KFRemoteConfig::Describe);
    ProcessState::Register("KFTrackingAutorization",
                           TrackingAutorization::KFTrackingAutorization::Reset,
                           TrackingAutorization::KFTrackingAutorization::Describe);
    // The record itself goes into the report as the list of SDK calls, not as a static.
    ProcessState::Register("KFCallRecord", KFCallRecord::Reset);
    ProcessState::Register("FacebookSdk", Vendors::FacebookSdk::Reset,
                           Vendors::FacebookSdk::Describe);
    ProcessState::Register("AdNetwork", Vendors::AdNetwork::Reset, Vendors::AdNetwork::Describe);
    ProcessState::Register("BidNetwork", Vendors::BidNetwork::Reset, Vendors::BidNetwork::Describe);
    // The outboxes go into the report as their own list, not as a static.
    ProcessState::Register("VendorOutbox", Vendors::VendorOutbox::Reset);
}

}  // namespace KiteflySdk
