#include "content/scenes.h"

#include "content/EnterGameScene.h"
#include "content/prefabs.h"
#include "engine/anim/tween_system.h"
#include "engine/core/engine.h"
#include "engine/core/object_pool.h"
#include "engine/ui/event_system.h"
#include "game/flow/GameStatics.h"
#include "sdk/KFLumoraRC.h"
#include "sdk/KFProcessState.h"
#include "sdk/KFRemoteConfigManager.h"
#include "sdk/KFTrackingAutorizationManager.h"

namespace content {

void SetUpEngine(eng::Engine& engine) {
    game::RegisterProcessState();
    KiteflySdk::RegisterProcessState();
    eng::ui::EventSystem::Of(engine);
    eng::ObjectPool::Of(engine);
    eng::Tweens(engine);
    SetUpLayers(engine);
    engine.RegisterScene(kLoadingScene, "Loading", &BuildLoadingScene);
    engine.RegisterScene(kGameScene, "Game", &BuildGameScene);
    engine.RegisterScene(kPlaygroundScene, "Playground", &BuildPlaygroundScene);
}

void BuildLoadingScene(eng::Engine& engine) {
    // The SDK's modules, each on its own object kept across scene loads. The chain runs from
    // the remote-config fetch to the tracking prompt, which the consent area answers.
    auto& remoteConfig = engine.CreateObject("KFRemoteConfigManager")
                             .AddComponent<KiteflySdk::RemoteConfig::KFRemoteConfigManager>();
    remoteConfig.defaultValues = {{"Plat", "0"}, {"EndLevel", "1"}};
    engine.CreateObject("KFLumoraRC").AddComponent<KiteflySdk::RemoteConfig::KFLumoraRC>();
    engine.CreateObject("KFTrackingAutorizationManager")
        .AddComponent<KiteflySdk::TrackingAutorization::KFTrackingAutorizationManager>();
    // Until consent closes the chain, the game scene is entered on the first frame; the fetch
    // ends there and reaches the level patterns through OnValueFetched.
    engine.CreateObject("Loader").AddComponent<EnterGameScene>();
}

}  // namespace content
