#pragma once
// The body-colour shop: a row of item buttons built from the scene's catalogue. An item costs
// gems, may be coming soon, or is unlocked by a rewarded ad. Buying takes the price from the
// gem balance, marks the item owned for good and selects it; the selection is saved as the
// player's colour index ("Selected") and both display components recolour at once.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/prefab.h"
#include "engine/core/ref.h"
#include "game/economy/ShopItem.h"

class Collectables;
class PlayerColor;

class Shop : public eng::Component {
    ENG_COMPONENT(Shop)
public:
    static constexpr const char* kListKey = "ShopItemBody";
    static constexpr const char* kNewKey = "newMember";
    static constexpr const char* kSelectedKey = "Selected";
    static constexpr int kRewardedPrice = 999999999;  // never affordable

    // Scene values.
    std::string selectedBack;
    std::string unSelectedBack;
    std::vector<ShopItemBody> shopItemsList;  // the catalogue; index = colour index
    eng::Ref<eng::GameObject> body;           // the two models showing the choice
    eng::Ref<eng::GameObject> body2;
    const eng::Prefab* itemTemplate = nullptr;  // the item button (content-owned)
    eng::Ref<eng::GameObject> shopScrollView;   // its children are the buttons, in index order

    // Builds the buttons once (until the scene reloads).
    void CreateThisShop();
    bool GetIsPurchased(int item);
    // A free grant of item `itex` (lootbox prizes).
    void IWinThisOne(int itex);
    // Grants the item whose rewarded ad has just paid out.
    void BuyByRewarded();
    eng::GameObject* GetSelected(int /*a*/) { return nullptr; }
    void OnShopItemBtnClickedBody(int itemIndex);

    void SavePref();
    void InitiateShopBody();
    void DisableBuyButton(int itemIndex);
    void SelectBuyButton(int itemIndex);
    void UnSelectAllButton();

    const std::vector<ShopItemBody>& Items() const { return _shopItemsListPref; }
    int Selected() const { return _selected; }
    bool Built() const { return _create; }
    bool Bypass() const { return _bypass; }
    int RewardSelected() const { return _btnRewardSelected; }

    eng::Json Describe() const override;

private:
    void Grant(int item);
    void SaveList();
    eng::GameObject* Button(int item) const;

    std::vector<ShopItemBody> _shopItemsListPref;
    eng::Ref<PlayerColor> _bodyAssign;
    eng::Ref<PlayerColor> _bodyAssign2;
    eng::Ref<Collectables> _collectables;
    int _bank = 0;
    int _selected = 0;
    int _btnRewardSelected = -1;
    bool _bypass = false;
    bool _create = false;
};
