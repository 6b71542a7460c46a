/*
 * Runs two endless tweens on the key, a half-unit rise and fall and a full turn forth and back,
 * from OnEnable until OnDisable.
 */
#include "game/economy/KeyAnim.h"

#include "engine/anim/tween_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"

void KeyAnim::OnEnable() {
    // Each switch-on starts again from where the key rests, so the bob never drifts.
    if (!_hasBase) {
        _baseY = transform().LocalPosition().y;
        _hasBase = true;
    }
    glm::vec3 p = transform().LocalPosition();
    p.y = _baseY;
    transform().SetLocalPosition(p);
    auto& tweens = eng::Tweens(engine());
    tweens.LocalMove(transform(), eng::Axis::Y, _baseY + 0.5f, 1.0f)
        .SetEase(eng::Ease::InOutSine)
        .SetLoops(-1, eng::LoopType::Yoyo);
    tweens.LocalRotateBy(transform(), {0, 360, 0}, 2.0f)
        .SetEase(eng::Ease::Linear)
        .SetLoops(-1, eng::LoopType::Yoyo);
}

// The loops have no end of their own; left running, they would compete with the pair the next
// OnEnable starts.
void KeyAnim::OnDisable() { eng::Tweens(engine()).KillTweensOf(transform()); }

eng::Json KeyAnim::Describe() const { return {{"baseY", _baseY}}; }
