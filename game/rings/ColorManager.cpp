/*
 * Looks up the racers' PlayerColor components once, in Awake, and then hands them out by colour
 * slot or racer id. The hub must have filled its racer references first. The components are read
 * before the bots' container is hidden.
 */
#include "game/rings/ColorManager.h"

#include "engine/core/game_object.h"
#include "game/flow/GameManager.h"
#include "game/rings/PlayerColor.h"

namespace {
// The component sits on the racer's first child; a missing racer, child or component gives null.
PlayerColor* BodyColour(const eng::Ref<eng::GameObject>& racer) {
    if (!racer) return nullptr;
    eng::GameObject* body = racer->Child(0);
    return body ? body->GetComponent<PlayerColor>() : nullptr;
}
}  // namespace

const eng::Ref<PlayerColor>& ColorManager::BySlot(int colourSlot) const {
    // The result is a reference, so the empty case needs an object that outlives the call.
    static const eng::Ref<PlayerColor> none;
    switch (colourSlot) {
        case 0: return playerColor;
        case 1: return ennemyColor;
        case 2: return ennemy1Color;
        case 3: return ennemy2Color;
        default: return none;
    }
}

void ColorManager::Awake() {
    // Runs after the hub's set-up, which found the racers.
    playerColor.Reset(BodyColour(GameManager::Player));
    ennemyColor.Reset(BodyColour(GameManager::Ennemy));
    ennemy1Color.Reset(BodyColour(GameManager::Ennemy1));
    if (GameManager::Ennemy2) ennemy2Color.Reset(BodyColour(GameManager::Ennemy2));
    // The bots' container stays hidden until the level start shows it.
    if (GameManager::Ennemy) {
        if (eng::GameObject* parent = GameManager::Ennemy->Parent()) parent->SetActive(false);
    }
}

eng::Json ColorManager::Describe() const {
    // PlayerColor sits on the body child, so the parent's name identifies the racer.
    auto name = [](const eng::Ref<PlayerColor>& c) {
        return c ? eng::Json(c->gameObject().Parent() ? c->gameObject().Parent()->name()
                                                      : c->gameObject().name())
                 : eng::Json(nullptr);
    };
    return {{"playerColor", name(playerColor)},
            {"ennemyColor", name(ennemyColor)},
            {"ennemy1Color", name(ennemy1Color)},
            {"ennemy2Color", name(ennemy2Color)}};
}
