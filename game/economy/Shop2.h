#pragma once
// The hat shop: like the colour shop, with hats (index = hat index, the child index of every
// racer's hat holder) and no coming-soon items. The selection is saved as "Selected2" (-1: no
// hat); a hat that differs from the new choice comes off before the new one is put on. The
// lootbox room asks it whether a hat is owned and grants hats as prizes.
#include "game/economy/ShopBase.h"

class Shop2 : public ShopBase<ShopItemHat> {
    ENG_COMPONENT(Shop2)
public:
    static constexpr const char* kListKey = "ShopItemHat";
    static constexpr const char* kNewKey = "newMembers";
    static constexpr const char* kSelectedKey = "Selected2";

    Shop2() : ShopBase({kListKey, kNewKey, kSelectedKey, -1, "ShopHat", 15.0f}) {}

    // Scene values.
    eng::Ref<eng::GameObject> head;  // the two models showing the choice
    eng::Ref<eng::GameObject> head2;

    // Takes the hat off: selection -1.
    void NoCap();
    // The hat object `a` of the second model.
    eng::GameObject* GetSelected(int a);
    void OnShopItemBtnClickedHat(int itemIndex) { Tap(itemIndex); }
    void InitiateShopHat() { Merge(); }
    void UnSelectAllButton(int itemIndex);

protected:
    eng::Ref<eng::GameObject> Model(int which) const override { return which ? head2 : head; }
    void ShowChoice(PlayerColor& model) override;
    void UnSelectAll(int itemIndex) override { UnSelectAllButton(itemIndex); }
};
