/*
 * Runs the remote-config start-up from the engine's lifecycle. The base class's Awake calls
 * InitializeCallbacks and then OnAwake, so the subscription and the default list are in place
 * before Start leads through OnStart to Initialize. A second copy of the module reaches none of
 * these steps.
 */
#include "sdk/KFRemoteConfigManager.h"

#include <string>

#include "sdk/KFRemoteConfig.h"

namespace KiteflySdk::RemoteConfig {

eng::Json KFRemoteConfigManager::Describe() const {
    eng::Json values = eng::Json::array();
    // Lists the entries as they stand, including repeats that DefaultTable would drop.
    for (const auto& v : defaultValues) values.push_back({v.name, v.value});
    return {{"defaultValues", values}};
}

void KFRemoteConfigManager::InitializeCallbacks() {
    KFRemoteConfig::Initialisation.Subscribe(this, &KFRemoteConfigManager::OnInitialisation);
}

void KFRemoteConfigManager::OnAwake() {
    // Appended after the scene's entries, so the scene wins in DefaultTable: with "AudioAds" = "1"
    // in the scene, the "0" here is ignored with a warning.
    defaultValues.emplace_back("GdprType", "0");
    defaultValues.emplace_back("AudioAds", "0");
    defaultValues.emplace_back("InGameAds", "0");
}

void KFRemoteConfigManager::OnStart() { Initialize(); }

void KFRemoteConfigManager::Initialize() {
    KFRemoteConfig::Init();
    KFRemoteConfig::SetDefaultValues(DefaultTable());
    KFRemoteConfig::FetchValue();
}

void KFRemoteConfigManager::OnInitialisation() { Log("Initialization started"); }

KFValueTable KFRemoteConfigManager::DefaultTable() const {
    KFValueTable table;
    for (const auto& value : defaultValues) {
        const auto found = table.find(value.name);
        if (found != table.end()) {
            LogWarning("Default value \"" + value.name + "\" is listed more than once: \"" +
                       std::get<std::string>(found->second) + "\" is kept, \"" + value.value +
                       "\" is ignored");
            continue;
        }
        table.emplace(value.name, value.value);
    }
    return table;
}

}  // namespace KiteflySdk::RemoteConfig
