#pragma once
// The analytics main module: initialises the analytics vendors once the SDK is ready.
#include <string_view>

#include "sdk/KFModuleMain.h"

namespace KiteflySdk::Analytics {

class KFAnalyticsManager : public KFModuleMain<KFAnalyticsManager> {
    ENG_COMPONENT(KFAnalyticsManager)
public:
    static constexpr std::string_view kFullTypeName = "KiteflySdk::Analytics::KFAnalyticsManager";

    std::string_view ModuleVersion() const override { return "3.1"; }
    std::string_view ModuleName() const override { return "Analytics"; }
    glm::vec4 LogColor() const override { return KFDebugSettings::settings().Analytics; }

protected:
    void InitializeCallbacks() override;
    void Initialize() override;

private:
    void OnInitialisation();
};

}  // namespace KiteflySdk::Analytics
