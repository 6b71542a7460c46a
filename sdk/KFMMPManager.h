#pragma once
// The attribution main module: initialises the attribution vendor once the SDK is ready.
#include <string_view>

#include "sdk/KFModuleMain.h"

namespace KiteflySdk::MMP {

class KFMMPManager : public KFModuleMain<KFMMPManager> {
    ENG_COMPONENT(KFMMPManager)
public:
    static constexpr std::string_view kFullTypeName = "KiteflySdk::MMP::KFMMPManager";

    std::string_view ModuleVersion() const override { return "3.1"; }
    std::string_view ModuleName() const override { return "MMP"; }
    glm::vec4 LogColor() const override { return KFDebugSettings::settings().MMP; }

protected:
    void InitializeCallbacks() override;
    void Initialize() override;

private:
    void OnInitialisation();
};

}  // namespace KiteflySdk::MMP
