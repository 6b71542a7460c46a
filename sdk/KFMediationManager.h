#pragma once
// The mediation main module: initialises the ad vendors once the SDK is ready, and notes every
// paid impression the vendors report.
#include <string>
#include <string_view>

#include "sdk/KFModuleMain.h"
#include "sdk/KFadInfo.h"

namespace KiteflySdk::Ads {

class KFMediationManager : public KFModuleMain<KFMediationManager> {
    ENG_COMPONENT(KFMediationManager)
public:
    static constexpr std::string_view kFullTypeName = "KiteflySdk::Ads::KFMediationManager";

    std::string_view ModuleVersion() const override { return "3.1"; }
    std::string_view ModuleName() const override { return "Mediation"; }
    glm::vec4 LogColor() const override { return KFDebugSettings::settings().Mediation; }

protected:
    void InitializeCallbacks() override;
    void Initialize() override;

private:
    void OnInitialisation();
    void OnInterRevenue(std::string format, KFadInfo info);
    void OnRewardedRevenue(std::string format, KFadInfo info);
    void OnBannerRevenue(std::string format, KFadInfo info);
};

}  // namespace KiteflySdk::Ads
