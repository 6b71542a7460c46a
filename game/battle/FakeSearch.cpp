/*
 * Prepares a waiting screen from the stored round and, once started, shows a spinner for a random
 * time before the level begins. Awake sets the screen up, StartFake begins the wait and
 * WaitThenStart ends it.
 */
#include "game/battle/FakeSearch.h"

#include <string>

#include "engine/anim/tween_system.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/platform/prefs.h"
#include "game/flow/GameManager.h"

namespace {

void SetActive(const eng::Ref<eng::GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

}  // namespace

void FakeSearch::Awake() {
    _round = eng::Prefs::GetInt("Round", 0);
    // With no stored round the value is 0, and the screen stays as the scene has it, just as in
    // round 1.
    if (_round != 2 && _round != 3) return;
    SetActive(reward, false);
    // Must come before the hides below, because it switches on every child.
    ShowChildren();
    SetActive(refresh, false);
    SetActive(wait, false);
    const std::string caption = "Round " + std::to_string(_round);
    if (roundtxt) roundtxt->text = caption;
    if (roundtxtsub) roundtxtsub->text = caption;
    SetActive(tapstart, false);
    SetActive(ready, true);
}

void FakeSearch::ShowChildren() {
    for (eng::Transform* child : transform().Children()) child->gameObject().SetActive(true);
}

void FakeSearch::StartFake() {
    if (_started) return;
    // Keeps a second tap from starting a second wait and so the level twice.
    _started = true;
    _time = random().Range(0.5f, 2.0f);
    SetActive(ready, false);
    ShowChildren();
    SetActive(btn, false);
    SetActive(refresh, true);
    SetActive(wait, true);
    if (refreshTrans) {
        eng::Tweens(engine())
            .LocalRotateBy(*refreshTrans, {0.0f, 0.0f, 360.0f}, 1.0f)
            .SetEase(eng::Ease::Linear)
            .SetLoops(-1, eng::LoopType::Restart);
    }
    StartRoutine(WaitThenStart());
}

eng::Routine FakeSearch::WaitThenStart() {
    co_await eng::WaitSeconds{_time};
    if (gm) gm->StartLevel();
    gameObject().SetActive(false);
}
