/*
 * Fills an image by the player's z as a share of the finish's z. Start labels both ends, and
 * FixedUpdate waits for the race, looks for the finish until it exists, then updates the fill
 * until it is full.
 */
#include "game/outcome/ProgressBar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "game/flow/GameManager.h"
#include "game/flow/Level.h"

void ProgressBar::Start() {
    _image.Reset(GetComponent<eng::ui::Image>());
    // Without a Level the labels read 1 and 2.
    _level = GameManager::Lvl ? GameManager::Lvl->level : 1;
    if (lvl) lvl->text = std::to_string(_level);
    if (lvlNext) lvlNext->text = std::to_string(_level + 1);
}

void ProgressBar::FixedUpdate() {
    if (!GameManager::Start || !_image || _once) return;
    if (!_starting) {
        // The course is made at run time, after the scene: its finish is found here.
        if (!finishGo) finishGo.Reset(engine().Find("Finish"));
        if (!finishGo) return;
        // The distance is measured from z = 0 and taken once, so a finish that moves later is not
        // followed.
        _maxDistance = finishGo->transform().Position().z;
        _starting = true;
    }
    // A finish at the start line leaves nothing to measure.
    if (!(std::fabs(_maxDistance) > 1e-3f) || !GameManager::Player) return;
    // With the finish at 200, a player at 50 gives 0.25.
    const float f = GameManager::Player->transform().Position().z / _maxDistance;
    if (!std::isfinite(f)) return;
    _image->fillAmount = std::clamp(f, 0.0f, 1.0f);
    // Once full, the bar stays full even if the player moves back.
    if (_image->fillAmount >= 1.0f) _once = true;
}

float ProgressBar::Fill() const { return _image ? _image->fillAmount : 0.0f; }

eng::Json ProgressBar::Describe() const {
    return {{"fill", Fill()},
            {"_maxDistance", _maxDistance},
            {"_level", _level},
            {"finish", finishGo ? eng::Json(finishGo->name()) : eng::Json(nullptr)}};
}
