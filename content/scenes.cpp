#include "content/scenes.h"

#include "content/EnterGameScene.h"
#include "engine/anim/tween_system.h"
#include "engine/core/engine.h"
#include "engine/core/object_pool.h"
#include "engine/ui/event_system.h"
#include "game/flow/GameStatics.h"
#include "sdk/KFProcessState.h"

namespace content {

void SetUpEngine(eng::Engine& engine) {
    game::RegisterProcessState();
    KiteflySdk::RegisterProcessState();
    eng::ui::EventSystem::Of(engine);
    eng::ObjectPool::Of(engine);
    eng::Tweens(engine);
    engine.RegisterScene(kLoadingScene, "Loading", &BuildLoadingScene);
    engine.RegisterScene(kGameScene, "Game", &BuildGameScene);
}

void BuildLoadingScene(eng::Engine& engine) {
    engine.CreateObject("Loader").AddComponent<EnterGameScene>();
}

}  // namespace content
