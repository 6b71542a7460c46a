// The racer's size: the rings it carries show as the root's uniform scale.
#include "engine/anim/tween_system.h"
#include "engine/core/engine.h"
#include "engine/platform/haptics.h"
#include "game/racers/PlayerMovement.h"

// The scale is kept uniform, so x stands for all three axes.
float PlayerMovement::Scale() const { return transform().LocalScale().x; }
void PlayerMovement::SetScale(float s) { transform().SetLocalScale(glm::vec3(s)); }

void PlayerMovement::Gate(float howmuchos, bool multos, bool sub) {
    eng::Haptics::Medium();
    zone = true;
    const float s = Scale();
    const float a = multos ? s : _upscale * howmuchos;
    glm::vec3 target;
    if (sub) {
        target = s - a <= 0.6f ? glm::vec3(0.6f) : transform().LocalScale() - glm::vec3(a);
    } else {
        target = s + a >= _maxSize ? glm::vec3(_maxSize) : transform().LocalScale() + glm::vec3(a);
    }
    eng::Tweens(engine())
        .Scale(transform(), target, 0.14f)
        .SetEase(easeman)
        .OnComplete([self = eng::Ref<PlayerMovement>(this)] {
            if (self) self->zone = false;
        });
}

// Sets the size instead of adding to it: 0.6 + 15 * 0.075 = 1.725 by default, however often it is
// called.
void PlayerMovement::AddSizeBonus() {
    _addSize = 15.0f * _upscale;
    SetScale(_baseSize + _addSize);
}

// Does not clamp; the contact rules test the limit first.
void PlayerMovement::GrowByRing(eng::GameObject& ring, float step) {
    transform().SetLocalScale(transform().LocalScale() + glm::vec3(step));
    Forget(ring);
}

void PlayerMovement::TakeRainbow() {
    eng::Haptics::Medium();
    zone = true;
    // Worth five rings, clamped: 1.8 + 0.375 passes 2.15 and stops there.
    const glm::vec3 target = Scale() + 5.0f * _upscale >= _maxSize
                                 ? glm::vec3(_maxSize)
                                 : transform().LocalScale() + glm::vec3(5.0f * _upscale);
    eng::Tweens(engine())
        .Scale(transform(), target, 0.14f)
        .SetEase(easeman)
        .OnComplete([self = eng::Ref<PlayerMovement>(this)] {
            if (self) self->zone = false;
        });
}
