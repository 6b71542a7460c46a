#pragma once
// The body-colour shop: a row of item buttons built from the scene's catalogue. An item costs
// gems, may be coming soon, or is unlocked by a rewarded ad. Buying takes the price from the
// gem balance, marks the item owned for good and selects it; the selection is saved as the
// player's colour index ("Selected") and both display components recolour at once.
#include "game/economy/ShopBase.h"

class Shop : public ShopBase<ShopItemBody> {
    ENG_COMPONENT(Shop)
public:
    static constexpr const char* kListKey = "ShopItemBody";
    static constexpr const char* kNewKey = "newMember";
    static constexpr const char* kSelectedKey = "Selected";

    Shop() : ShopBase({kListKey, kNewKey, kSelectedKey, 0, "ShopColour", 3.0f}) {}

    // Scene values.
    eng::Ref<eng::GameObject> body;  // the two models showing the choice
    eng::Ref<eng::GameObject> body2;

    eng::GameObject* GetSelected(int /*a*/) { return nullptr; }
    void OnShopItemBtnClickedBody(int itemIndex) { Tap(itemIndex); }
    void InitiateShopBody() { Merge(); }
    void UnSelectAllButton();

protected:
    eng::Ref<eng::GameObject> Model(int which) const override { return which ? body2 : body; }
    void ShowChoice(PlayerColor& model) override;
    void UnSelectAll(int /*itemIndex*/) override { UnSelectAllButton(); }
    void Dress(eng::GameObject& button, const ShopItemBody& item) override;
    bool Takes(const ShopItemBody& item) const override { return !item.isComingSoon; }
};
