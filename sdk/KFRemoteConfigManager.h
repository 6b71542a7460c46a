#pragma once
// The remote-configuration main module, the start of the SDK's start-up chain: on its first
// frame it raises KFRemoteConfig.Initialisation, hands its default values to the remote-config
// module and asks for a fetch.
#include <string_view>
#include <vector>

#include "sdk/KFModuleMain.h"
#include "sdk/KFTypes.h"

namespace KiteflySdk::RemoteConfig {

class KFRemoteConfigManager : public KFModuleMain<KFRemoteConfigManager> {
    ENG_COMPONENT(KFRemoteConfigManager)
public:
    static constexpr std::string_view kFullTypeName =
        "KiteflySdk::RemoteConfig::KFRemoteConfigManager";

    std::string_view ModuleVersion() const override { return "3.1"; }
    std::string_view ModuleName() const override { return "Remote Config"; }
    glm::vec4 LogColor() const override { return KFDebugSettings::settings().RemoteConfig; }
    eng::Json Describe() const override;

    // Filled in the scene; the SDK's own defaults are appended when the module wakes.
    std::vector<KFRemoteConfigValue> defaultValues;

protected:
    void InitializeCallbacks() override;
    void OnAwake() override;
    void OnStart() override;
    void Initialize() override;

private:
    void OnInitialisation();
    // name -> value in list order; a repeated name keeps its first value (with a warning),
    // so one slip in the scene's list cannot stop the chain.
    KFValueTable DefaultTable() const;
};

}  // namespace KiteflySdk::RemoteConfig
