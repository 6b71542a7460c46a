#include "game/rings/PlayerColor.h"

#include "engine/core/game_object.h"
#include "engine/platform/prefs.h"

eng::Color32 PlayerColor::PickColor(int index) {
    switch (index) {
        case 0: return {44, 169, 20, 255};
        case 1: return {0, 159, 255, 255};
        case 2: return {212, 164, 17, 255};
        case 3: return {255, 126, 26, 255};
        case 4: return {137, 76, 255, 255};
        case 5: return {245, 61, 61, 255};
        case 6: return {255, 90, 169, 255};
        case 7: return {191, 191, 191, 255};
        case 8: return {56, 56, 56, 255};
        default: return {255, 255, 255, 255};
    }
}

bool PlayerColor::IsPlayer() const {
    const eng::GameObject* root = gameObject().Parent();
    return root && root->CompareTag("Player");
}

void PlayerColor::Awake() {
    // The player wears the body colour chosen in the shop.
    if (IsPlayer()) {
        color = eng::Prefs::GetInt("Selected", 0);
        newcolors = PickColor(color);
    }
}

void PlayerColor::ChangeColorBot(int index) {
    color = index;
    newcolors = PickColor(index);
}

eng::Json PlayerColor::Describe() const {
    return {{"color", color}, {"newcolors", eng::ToJson(newcolors)}};
}
