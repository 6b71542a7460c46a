/*
 * Loads the saved world and win counters from Prefs, dresses the scene to match and paints the
 * progress panel. Awake runs the whole chain once: read, wrap the index, switch scenery, set sky
 * and fog, then paint. A win moves the state in two calls: DonutPlayersManager advances and saves
 * the counters and the world, then FullBackground counts the bonus and repaints from the new
 * _fill. Painting is not read-only, because ShowProgress sets a full panel's count back to zero.
 * Both win calls and ShowProgress do nothing in battle mode.
 */
#include "game/outcome/EndManager.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/platform/prefs.h"
#include "engine/render/render_world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "game/battle/Battle.h"
#include "game/flow/Level.h"

namespace {

const eng::Color32 kWarmFog{255, 147, 93, 255};
const eng::Color32 kCoolFog{134, 255, 255, 255};

// A missing step, child or Image is skipped silently, so a widget with fewer parts can still be
// painted.
void SetGraphicColor(eng::GameObject* step, int child, eng::Color32 c) {
    eng::GameObject* go = step ? step->Child(child) : nullptr;
    if (auto* g = go ? go->GetComponent<eng::ui::Image>() : nullptr) g->color = c.ToFloat();
}

}  // namespace

// Running past the end lands on world 0 instead of wrapping by the remainder: with 11 worlds and 3
// ahead, world 7 gives 10, while 8, 9 and 10 all give 0.
int EndManager::LaterWorld(int world, int count, int ahead) {
    const int later = world + ahead;
    return later < count ? later : 0;
}

void EndManager::ShowPicture(eng::ui::Image& image, const WorldPicture& picture) {
    image.sprite = picture.sprite;
    image.color = picture.colour.ToFloat();
}

void EndManager::Awake() {
    _bonus = eng::Prefs::GetInt("bonus", 0);
    _fill = eng::Prefs::GetInt("Fill", 0);
    _donutPlayers = eng::Prefs::GetInt("DonutPlayers", 0);
    _backgroundInt = eng::Prefs::GetInt("NewBackground", 0);
    // Writing the values straight back stores a key even where the read fell back to 0. The index
    // is written as read; the wrap below changes only the copy in memory.
    eng::Prefs::SetInt("bonus", _bonus);
    eng::Prefs::SetInt("Fill", _fill);
    eng::Prefs::SetInt("DonutPlayers", _donutPlayers);
    eng::Prefs::SetInt("NewBackground", _backgroundInt);
    levels = _donutPlayers;
    if (auto* lvl = GetComponent<Level>()) _level = lvl->level;
    _backNb = static_cast<int>(background.size());
    // A saved world beyond this build's worlds (or a damaged key) wraps around instead of
    // reading past the list.
    if (_backNb > 0) _backgroundInt = Wrap(_backgroundInt, _backNb);
    // The index has to be wrapped by now: one that matched no entry would hide every scenery set.
    ShowWorld(_backgroundInt, true);
    SetSky(WarmWorld(_backgroundInt), kFogStart, kFogEnd);
    // The home screen shows the way to the next world on every load. Only the win screen's
    // panel (FullBackground) counts the bonus cycle, so showing it here counts nothing twice.
    ShowPictures();
    ShowProgress();
}

// With hideOthers false the other sets keep their current state, so two can be visible together.
void EndManager::ShowWorld(int world, bool hideOthers) {
    for (std::size_t i = 0; i < background.size(); ++i) {
        auto& go = background[i];
        if (!go) continue;
        if (static_cast<int>(i) == world) {
            go->SetActive(true);
        } else if (hideOthers) {
            go->SetActive(false);
        }
    }
}

// A missing skybox material leaves the previous skybox in place, while the fog and the `sky` label
// still change.
void EndManager::SetSky(bool warm, float fogStart, float fogEnd) {
    auto& settings = eng::RenderWorld::Of(engine()).settings;
    const eng::SharedMaterial& chosen = warm ? skyboxAsia : skyboxNormal;
    if (chosen) settings.skybox = chosen;
    settings.fogColor = (warm ? kWarmFog : kCoolFog).ToFloat();
    settings.fog = true;
    settings.fogMode = eng::FogMode::Linear;
    settings.fogStartDistance = fogStart;
    settings.fogEndDistance = fogEnd;
    sky = warm ? "asia" : "normal";
}

// A bonus of 2 falls back to 1 and raises noBonus, which keeps FullBackground from adding to it
// again. The flag is not saved, so a newly created component counts from 1 to 2 once more.
void EndManager::AdvanceWinCounters(int& bonus, bool& noBonus, int& fill, int& donutPlayers) {
    if (bonus > 1) {
        noBonus = true;
        bonus = 1;
    }
    eng::Prefs::SetInt("bonus", bonus);
    ++fill;
    eng::Prefs::SetInt("Fill", fill);
    donutPlayers = donutPlayers < 3 ? donutPlayers + 1 : 1;
    eng::Prefs::SetInt("DonutPlayers", donutPlayers);
}

// Only the saved index moves here. The scenery on screen stays, and the new world appears when
// Awake next reads the key.
void EndManager::DonutPlayersManager() {
    if (Battle::BattleOn) return;
    AdvanceWinCounters(_bonus, _noBonus, _fill, _donutPlayers);
    levels = _donutPlayers;
    const int last = static_cast<int>(background.size()) - 1;
    // With 11 worlds, 10 is followed by 0. An empty list makes last -1, which also gives 0.
    _backgroundInt = _backgroundInt < last ? _backgroundInt + 1 : 0;
    eng::Prefs::SetInt("NewBackground", _backgroundInt);
}

// Child 0 is the backing and child 1 the symbol; children 2 and 3 are switched only on completion.
// The open state leaves those two as they were.
void EndManager::PaintStep(eng::GameObject* step, bool completed, const EndManager& m) {
    if (!step) return;
    step->SetActive(true);
    if (!completed) {
        SetGraphicColor(step, 0, m.fond);
        SetGraphicColor(step, 1, {255, 255, 255, 255});
        return;
    }
    SetGraphicColor(step, 1, m.validate);
    SetGraphicColor(step, 0, m.frame);
    if (eng::GameObject* tick = step->Child(2)) {
        tick->SetActive(true);
        SetGraphicColor(step, 2, {255, 255, 255, 255});
    }
    if (eng::GameObject* open = step->Child(3)) open->SetActive(false);
}

void EndManager::FullBackground() {
    if (Battle::BattleOn) return;
    if (!_noBonus) ++_bonus;
    eng::Prefs::SetInt("bonus", _bonus);
    ShowProgress();
}

void EndManager::ShowProgress() {
    if (Battle::BattleOn) return;
    // At three filled steps the pictures are not refreshed, so the panel keeps those set earlier,
    // by Awake for instance. A negative count shows the pictures but leaves the steps alone.
    if (_fill <= 2) {
        ShowPictures();
        if (_fill < 0) return;
    }
    if (fillus) fillus->fillAmount = 0.25f;
    // The stages build on one another, later paint covering earlier. With _fill at 2, steps one
    // and two are each painted open and then completed, step three is left open, and the bar ends
    // at 0.75.
    PaintStep(fill1.get(), false, *this);
    if (_fill >= 1) {
        PaintStep(fill1.get(), true, *this);
        PaintStep(fill2.get(), false, *this);
        if (fillus) fillus->fillAmount = 0.5f;
    }
    if (_fill >= 2) {
        PaintStep(fill2.get(), true, *this);
        PaintStep(fill3.get(), false, *this);
        if (fillus) fillus->fillAmount = 0.75f;
    }
    if (_fill >= 3) {
        PaintStep(fill3.get(), true, *this);
        eng::GameObject* frameGo = map2 ? map2->gameObject().Parent() : nullptr;
        if (auto* img = frameGo ? frameGo->GetComponent<eng::ui::Image>() : nullptr)
            img->color = glm::vec4(1.0f);
        if (fillus) fillus->fillAmount = 1.0f;
        // Only the count starts over; the full panel stays visible until the next paint. The next
        // win then brings _fill to 1.
        _fill = 0;
        eng::Prefs::SetInt("Fill", 0);
    }
}

void EndManager::ShowPictures() {
    const int n = static_cast<int>(backImg.size());
    if (n <= 0) return;
    // The later world is chosen among the sceneries and then wrapped into the picture list, whose
    // length may differ. With 11 worlds, 6 pictures and world 7, map1 shows picture 1 and map2
    // shows world 10 as picture 4.
    const int later = LaterWorld(_backgroundInt, static_cast<int>(background.size()), 3);
    if (map1) ShowPicture(*map1, backImg[static_cast<std::size_t>(Wrap(_backgroundInt, n))]);
    if (map2) ShowPicture(*map2, backImg[static_cast<std::size_t>(Wrap(later, n))]);
    shownLater = Wrap(later, n);
}

// Neither _backgroundInt nor Prefs changes, so the random world does not affect progress. It has
// its own warm set and fog distances, separate from WarmWorld and the constants used by Awake.
void EndManager::Changesky() {
    const int n = static_cast<int>(background.size());
    if (n <= 0) return;
    const int world = random().Range(0, n);
    ShowWorld(world, true);
    const bool warm = world == 6 || world == 7 || world == 8;
    if (warm) {
        SetSky(true, 65.0f, 120.0f);
    } else {
        SetSky(false, 75.0f, 145.0f);
    }
}

eng::Json EndManager::Describe() const {
    return {{"_fill", _fill},
            {"_bonus", _bonus},
            {"_donutPlayers", _donutPlayers},
            {"_backgroundInt", _backgroundInt},
            {"_level", _level},
            {"_backNb", _backNb},
            {"_noBonus", _noBonus},
            {"levels", levels},
            {"worlds", static_cast<int>(background.size())},
            {"sky", sky},
            {"shownLater", shownLater},
            {"fillAmount", fillus ? fillus->fillAmount : 0.0f}};
}
