/*
 * Holds the platform's links for others to read; its only action is hiding the listed renderers at
 * start.
 */
#include "game/track/PlatScript.h"

#include "engine/core/game_object.h"
#include "engine/render/mesh_renderer.h"
#include "game/bots/BotScript.h"
#include "game/track/BoostScript.h"
#include "game/track/SlidingManager.h"

void PlatScript::Start() {
    for (const auto& r : activateSomething) {
        // Only drawing is switched off; the objects stay active.
        if (r) r->SetEnabled(false);
    }
}

eng::Json PlatScript::Describe() const {
    auto name = [](const auto& ref) {
        // An unset link is reported as null.
        return ref ? eng::Json(ref->gameObject().name()) : eng::Json(nullptr);
    };
    return {{"torus", name(torus)},
            {"slidMan", name(slidMan)},
            {"lastSlidMan", name(lastSlidMan)},
            {"lastPlat", name(lastPlat)},
            {"boostScr", name(boostScr)}};
}
