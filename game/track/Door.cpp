/*
 * Swings the leaves open on the player's first entry and paints them on request. `_once` is
 * cleared before the tap, sound and swing, so a second collider of the player or a later pass does
 * nothing.
 */
#include "game/track/Door.h"

#include "engine/anim/tween_system.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/platform/haptics.h"
#include "engine/render/mesh_renderer.h"
#include "game/GameTags.h"

void Door::OnTriggerEnter(eng::Collider& other) {
    if (!_once || !other.gameObject().CompareTag(tags::kPlayer)) return;
    _once = false;
    eng::Haptics::Medium();
    eng::Audio::Play("gate");
    for (eng::Transform* leaf : {doorL.get(), doorR.get()}) {
        if (!leaf) continue;
        eng::Tweens(engine())
            .LocalRotate(*leaf, {0.0f, 90.0f, 0.0f}, kSwingSeconds)
            .SetEase(eng::Ease::Linear);
    }
}

void Door::PaintIt(eng::Color32 colorus) {
    // An unset renderer is skipped, so a door with one painted side works too.
    for (eng::MeshRenderer* r : {paintL.get(), paintR.get()}) {
        if (r) r->material().SetColor(colorus.ToFloat());
    }
}
