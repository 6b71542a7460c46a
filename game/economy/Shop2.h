#pragma once
// The hat shop: like the colour shop, with hats (index = hat index, the child index of every
// racer's hat holder) and no coming-soon items. The selection is saved as "Selected2" (-1: no
// hat); a hat that differs from the new choice comes off before the new one is put on. The
// lootbox room asks it whether a hat is owned and grants hats as prizes.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/prefab.h"
#include "engine/core/ref.h"
#include "game/economy/ShopItem.h"

class Collectables;
class PlayerColor;

class Shop2 : public eng::Component {
    ENG_COMPONENT(Shop2)
public:
    static constexpr const char* kListKey = "ShopItemHat";
    static constexpr const char* kNewKey = "newMembers";
    static constexpr const char* kSelectedKey = "Selected2";
    static constexpr int kRewardedPrice = 999999999;  // never affordable

    // Scene values.
    std::string selectedBack;
    std::string unSelectedBack;
    std::vector<ShopItemHat> shopItemsList;  // the catalogue; index = hat index
    eng::Ref<eng::GameObject> head;          // the two models showing the choice
    eng::Ref<eng::GameObject> head2;
    const eng::Prefab* itemTemplate = nullptr;  // the item button (content-owned)
    eng::Ref<eng::GameObject> shopScrollView;   // its children are the buttons, in index order

    void CreateThisShop();
    bool GetIsPurchased(int item);
    void IWinThisOne(int itex);
    void BuyByRewarded();
    // Takes the hat off: selection -1.
    void NoCap();
    // The hat object `a` of the second model.
    eng::GameObject* GetSelected(int a);
    void OnShopItemBtnClickedHat(int itemIndex);

    void SavePref();
    void InitiateShopHat();
    void DisableBuyButton(int itemIndex);
    void SelectBuyButton(int itemIndex);
    void UnSelectAllButton(int itemIndex);

    const std::vector<ShopItemHat>& Items() const { return _shopItemsListPref; }
    int Selected() const { return _selected; }
    bool Built() const { return _create; }
    bool Bypass() const { return _bypass; }
    int RewardSelected() const { return _btnRewardSelected; }

    eng::Json Describe() const override;

private:
    void Grant(int item);
    void SaveList();
    eng::GameObject* Button(int item) const;

    std::vector<ShopItemHat> _shopItemsListPref;
    eng::Ref<PlayerColor> _bodyAssign;
    eng::Ref<PlayerColor> _bodyAssign2;
    eng::Ref<Collectables> _collectables;
    int _bank = 0;
    int _selected = -1;
    int _btnRewardSelected = -1;
    bool _bypass = false;
    bool _create = false;
};
