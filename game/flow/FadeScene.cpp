#include "game/flow/FadeScene.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/platform/prefs.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelPattern.h"

void FadeScene::Awake() {
    _cg.Reset(GetComponent<eng::ui::CanvasGroup>());
    // A saved index beyond the tips (the list may have shrunk since) starts over at the first.
    const int count = static_cast<int>(quote.size());
    _quoteNb = eng::Prefs::HasKey(kQuoteKey) ? eng::Prefs::GetInt(kQuoteKey) : 0;
    if (_quoteNb < 0 || _quoteNb >= count) _quoteNb = 0;
    ShowQuote();
    if (!waitSceen && count > 0) _quoteNb = _quoteNb + 1 >= count ? 0 : _quoteNb + 1;
    eng::Prefs::SetInt(kQuoteKey, _quoteNb);
    SetAlpha(1.0f);
    activate = true;
    reload = false;
    // Taps are held back only while it covers for a reload or a panel change; the scene-start
    // uncovering lets the home screen's buttons work at once.
    BlockTaps(false);
}

void FadeScene::BlockTaps(bool on) {
    if (_cg) _cg->blocksRaycasts = on;
}

void FadeScene::ShowQuote() {
    if (!quoteT) return;
    // The tip shown is the one at the saved index; after advancing, that is the next scene's.
    if (_quoteNb >= 0 && _quoteNb < static_cast<int>(quote.size())) {
        quoteT->text = quote[static_cast<std::size_t>(_quoteNb)];
    } else {
        quoteT->text.clear();
    }
}

void FadeScene::SetAlpha(float a) {
    if (_cg) _cg->alpha = std::clamp(a, 0.0f, 1.0f);
}

void FadeScene::Update() {
    if (!_okToLoad) _okToLoad = LevelPattern::OkToLoad;
    const float dt = time().DeltaTime();
    if (activate) {
        SetAlpha(t);
        t += dt * 0.5f * _speed;
        if (t < kCovered) return;
        if (_prev) _prev->SetActive(false);
        if (_next) _next->SetActive(true);
        if (reload) {
            // Stays covered; the hub reloads once per scene.
            if (!_reloaded) {
                _reloaded = true;
                GameManager::Reload();
            }
            return;
        }
        activate = false;
        BlockTaps(false);
    }
    if (!_okToLoad) return;
    SetAlpha(t);
    t -= dt * 0.35f * _speed;
    if (t <= 0.0f) {
        t = 0.0f;
        SetAlpha(0.0f);
        gameObject().SetActive(false);
    }
}

void FadeScene::ReloadFade() {
    reload = true;
    // Shown again (it hides itself once uncovered), turning round from wherever it is.
    gameObject().SetActive(true);
    ShowQuote();
    activate = true;
    BlockTaps(true);
}

void FadeScene::ChangeScene(eng::Ref<eng::GameObject> ne) {
    _next = std::move(ne);
    gameObject().SetActive(true);
    ShowQuote();
    activate = true;
    BlockTaps(true);
}

eng::Json FadeScene::Describe() const {
    return {{"t", t},
            {"activate", activate},
            {"reload", reload},
            {"quoteT", quoteT ? eng::Json(quoteT->text) : eng::Json(nullptr)},
            {"quotes", quote.size()},
            {"waitSceen", waitSceen},
            {"_quoteNb", _quoteNb},
            {"_okToLoad", _okToLoad},
            {"alpha", _cg ? _cg->alpha : 1.0f}};
}
