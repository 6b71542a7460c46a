// Every settings asset reader of the SDK on any file: each asset path holds the input, and
// each reader gives its settings (its defaults where the file cannot be used) without failing.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "engine/base/log.h"
#include "fuzz_support.h"
#include "sdk/KFAdjust.h"
#include "sdk/KFAmazonSettings.h"
#include "sdk/KFDebugSettings.h"
#include "sdk/KFGameAnalyticsSettings.h"
#include "sdk/KFMaxSettings.h"
#include "sdk/KFOgurySettings.h"
#include "sdk/KFServiceSettings.h"
#include "sdk/KFSettingsAsset.h"
#include "sdk/vendors/AdNetwork.h"
#include "sdk/vendors/BidNetwork.h"

namespace {

using namespace KiteflySdk;

constexpr std::string_view kAssets[] = {
    KFDebugSettings::path,
    Ads::KFMaxSettings::path,
    Ads::KFAmazonSettings::path,
    TrackingAutorization::KFOgurySettings::path,
    Analytics::KFGameAnalyticsSettings::path,
    KFServiceSettings::path,
    MMP::KFAdjustSettings::path,
    Vendors::AdNetwork::Settings::path,
    Vendors::BidNetwork::Settings::path,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Every asset path is a hard link to one file, so one write per input reaches them all.
    static const std::filesystem::path file = [] {
        KFSettingsAsset::SetRoot(fuzz::ScratchDir() / "assets");
        const std::filesystem::path first = KFSettingsAsset::FileFor(kAssets[0]);
        fuzz::WriteFile(first, "");
        for (const std::string_view asset : kAssets) {
            const std::filesystem::path link = KFSettingsAsset::FileFor(asset);
            if (link == first) continue;
            std::filesystem::create_directories(link.parent_path());
            std::filesystem::create_hard_link(first, link);
        }
        return first;
    }();
    fuzz::WriteFile(file, fuzz::Bytes(data, size));
    KFDebugSettings::Reset();
    (void)KFDebugSettings::settings();
    Ads::KFMaxSettings::Reset();
    if (const auto& max = Ads::KFMaxSettings::settings()) (void)max->SdkKeyWellFormed();
    Ads::KFAmazonSettings::Reset();
    (void)Ads::KFAmazonSettings::settings();
    (void)TrackingAutorization::KFOgurySettings::Load();
    (void)Analytics::KFGameAnalyticsSettings::Load();
    (void)KFServiceSettings::Load().Problem();
    (void)MMP::KFAdjustSettings::Load();
    (void)Vendors::AdNetwork::Settings::Load();
    (void)Vendors::BidNetwork::Settings::Load();
    eng::Log::Clear();
    return 0;
}
