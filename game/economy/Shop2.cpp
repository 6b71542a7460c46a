/*
 * Supplies the hat-specific steps for the shared shop base, keeping the selection in memory and in
 * the saved preferences in step and taking hats off both display models.
 */
#include "game/economy/Shop2.h"

#include "engine/core/game_object.h"
#include "engine/platform/prefs.h"
#include "game/rings/PlayerColor.h"

void Shop2::ShowChoice(PlayerColor& model) { model.ChangeHat(true); }

void Shop2::NoCap() {
    _selected = -1;
    eng::Prefs::SetInt(kSelectedKey, -1);
    if (_bodyAssign) _bodyAssign->UnHat();
    if (_bodyAssign2) _bodyAssign2->UnHat();
}

eng::GameObject* Shop2::GetSelected(int a) {
    PlayerColor* second = head2 ? head2->GetComponentInChildren<PlayerColor>() : nullptr;
    // The bounds check makes -1 (no hat) or an index past the last hat give null.
    if (!second || !second->hat || a < 0 || a >= second->hat->ChildCount()) return nullptr;
    return &second->hat->Child(a)->gameObject();
}

void Shop2::UnSelectAllButton(int itemIndex) {
    // Stored before the scroll view check, so the choice is saved even without a button row.
    _selected = itemIndex;
    eng::Prefs::SetInt(kSelectedKey, itemIndex);
    if (!shopScrollView) return;
    for (eng::Transform* child : shopScrollView->transform().Children()) {
        if (_bodyAssign) _bodyAssign->UnHat();
        if (_bodyAssign2) _bodyAssign2->UnHat();
        shop_button::UnSelect(child->gameObject(), unSelectedBack);
    }
}
