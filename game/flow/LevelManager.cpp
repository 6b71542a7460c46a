/*
 * Runs scene loads through one object that outlives the scenes. LoadScene rejects unknown indexes
 * and overlapping requests, then starts LoadRoutine, which asks the engine for the scene and moves
 * _target from empty to full one frame later. Update knows nothing of the load: it just eases the
 * bar's scale toward _target each frame.
 */
#include "game/flow/LevelManager.h"

#include <algorithm>
#include <string>

#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

void LevelManager::Awake() {
    // A second loader destroys its own object and leaves Instance pointing at the first.
    if (Instance && Instance.get() != this) {
        engine().Destroy(gameObject());
        return;
    }
    Instance.Reset(this);
    engine().DontDestroyOnLoad(gameObject());
}

void LevelManager::OnDestroy() {
    // A destroyed duplicate also gets here, so the check keeps it from clearing the surviving
    // loader's reference.
    if (Instance.get() == this) Instance = nullptr;
}

void LevelManager::Update() {
    if (!progressBar) return;
    eng::Transform& bar = progressBar->transform();
    // The clamp stops the bar overshooting: a 0.1 s frame covers 30% of the remaining gap, and any
    // frame of a third of a second or longer lands exactly on _target.
    const float k = std::clamp(3.0f * time().DeltaTime(), 0.0f, 1.0f);
    bar.SetLocalScale(bar.LocalScale() + (_target - bar.LocalScale()) * k);
}

void LevelManager::LoadScene(int index) {
    if (!engine().HasScene(index)) {
        eng::Log::Error("LevelManager.LoadScene: there is no scene with build index " +
                        std::to_string(index));
        return;
    }
    if (_loading) return;  // one load at a time
    StartRoutine(LoadRoutine(index));
}

eng::Routine LevelManager::LoadRoutine(int index) {
    _loading = true;
    if (progressBar) progressBar->transform().SetLocalScale({0.0f, 1.0f, 1.0f});
    // _once makes the backdrop appear for the first load only.
    if (_once && backBar) backBar->SetActive(true);
    engine().LoadScene(index);
    _target = {0.0f, 1.0f, 1.0f};
    // The engine builds the new scene whole at the end of the frame the load was asked in, so
    // the next frame finds it done.
    co_await eng::NextFrame{};
    _target = {1.0f, 1.0f, 1.0f};
    if (_once) {
        if (backBar) backBar->SetActive(false);
        _once = false;
    }
    _loading = false;
}

void LevelManager::ResetStatics() { Instance = nullptr; }

eng::Json LevelManager::DescribeStatics() {
    return {{"Instance", Instance ? eng::Json(Instance->gameObject().name()) : eng::Json(nullptr)}};
}

eng::Json LevelManager::Describe() const {
    return {{"_once", _once},
            {"_target", {_target.x, _target.y, _target.z}},
            {"loading", _loading},
            {"progress", progressBar ? progressBar->transform().LocalScale().x : 0.0f}};
}
