#include "game/economy/GemManager.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/object_pool.h"
#include "game/economy/Collectables.h"
#include "game/economy/Gem.h"
#include "game/economy/Offline.h"
#include "game/flow/FadeScene.h"
#include "game/flow/GameManager.h"
#include "game/outcome/WinOrDead.h"

void GemManager::Awake() {
    for (eng::Transform* child : transform().Children()) {
        if (auto* gem = child->gameObject().GetComponent<Gem>()) _gems.emplace_back(gem);
    }
}

void GemManager::OnEnable() {
    // A pooled burst is created anew by each spawn: it reads the scene's state then.
    _collectables = GameManager::CollectablesScr;
    _winOrDead = GameManager::Wod;
    _offline = GameManager::Offline;
    _endLevel = _winOrDead && _winOrDead->EndLevelAB;
    _levelStart = GameManager::Start;
    _over = true;
    _reloadWaiting = false;
    // The gems come back from the junk holder, switched off until the next flight.
    for (const auto& gem : _gems) {
        if (!gem) continue;
        gem->gameObject().SetActive(false);
        if (gem->transform().Parent() != &transform())
            gem->transform().SetParent(&transform(), false);
    }
}

void GemManager::SplashGem() {
    if (howmuch < 0) howmuch = 0;
    part = howmuch / kGems;
    _over = false;
    // What the gems do not carry is paid at the end, so a payout below 20 is paid too.
    result = static_cast<float>(howmuch - part * kGems);
    eng::ui::RectTransform* icon = nullptr;
    if (_collectables) {
        if (eng::GameObject* o = _collectables->CounterIcon())
            icon = o->GetComponent<eng::ui::RectTransform>();
    }
    for (const auto& gem : _gems) {
        if (!gem) continue;
        gem->gemOb.Reset(icon);
        gem->howmuch = part;
        gem->gameObject().SetActive(true);
    }
}

void GemManager::Update() {
    if (_over || transform().ChildCount() > 0) return;
    _over = true;
    if (_collectables) {
        if (result > 0.0f) _collectables->AddGem(static_cast<int>(result), false);
        _collectables->SaveGem();
    }
    if (finish) {
        StartRoutine(ReloadAfterLastGem());
        return;
    }
    if (_levelStart) {
        if (_endLevel) {
            if (prevGo) prevGo->SetActive(false);
            if (nextgo) {
                nextgo->SetActive(true);
                if (_winOrDead) _winOrDead->CheckKeysGame();
            }
        } else if (prevGo || nextgo) {
            // A payout handed panels (the lootbox claim) switches them and stays in the scene:
            // the win screen shown next pays the race's gems and reloads.
            if (prevGo) prevGo->SetActive(false);
            if (nextgo) nextgo->SetActive(true);
        } else {
            _reloadWaiting = true;
            StartRoutine(ReloadWhenLevelSaved(0.0f));
        }
    }
    if (_offline) _offline->Close();
    // Done: back to the pool, unless its reload is still to come.
    if (!_reloadWaiting) eng::ObjectPool::Of(engine()).Despawn(gameObject());
}

eng::Routine GemManager::ReloadAfterLastGem() {
    _reloadWaiting = true;
    co_await eng::WaitSeconds{kReloadDelay};
    co_await ReloadWhenLevelSavedWait();
    ReloadLevel();
    // Back to the pool: the scene is reloading.
    eng::ObjectPool::Of(engine()).Despawn(gameObject());
}

eng::Routine GemManager::ReloadWhenLevelSaved(float delay) {
    if (delay > 0.0f) co_await eng::WaitSeconds{delay};
    co_await ReloadWhenLevelSavedWait();
    ReloadLevel();
    eng::ObjectPool::Of(engine()).Despawn(gameObject());
}

eng::Until GemManager::ReloadWhenLevelSavedWait() const {
    // The reload waits until the outcome has saved the level and pattern counters.
    eng::Ref<WinOrDead> wod = _winOrDead;
    return eng::Until{[wod] { return !wod || !wod->EndLevelPending(); }};
}

void GemManager::ReloadLevel() {
    _reloadWaiting = false;
    eng::GameObject* fade = GameManager::FadeSceneGo ? GameManager::FadeSceneGo.get() : nullptr;
    FadeScene* fadeScene = fade ? fade->GetComponent<FadeScene>() : nullptr;
    if (!fadeScene) {
        GameManager::Reload();
        return;
    }
    fade->SetActive(true);
    fadeScene->ReloadFade();
}

eng::Json GemManager::Describe() const {
    return {{"howmuch", howmuch},
            {"part", part},
            {"result", result},
            {"finish", finish},
            {"over", _over},
            {"endLevel", _endLevel},
            {"levelStart", _levelStart},
            {"reloadWaiting", _reloadWaiting}};
}
