#pragma once
// What the colour shop and the hat shop share: the catalogue merged with the saved list, the
// row of item buttons, and what a tap on an item does (an ad offered for an ad-unlocked item,
// a purchase with gems, a free grant, the selection saved). Each shop says where it saves, how
// an item button looks beyond the common parts, and what a selection changes on the models.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/prefab.h"
#include "engine/core/ref.h"
#include "game/economy/ShopItem.h"

class Collectables;
class PlayerColor;

template <class Item>
class ShopBase : public eng::Component {
public:
    static constexpr int kRewardedPrice = 999999999;  // never affordable

    // Scene values.
    std::string selectedBack;
    std::string unSelectedBack;
    std::vector<Item> shopItemsList;            // the catalogue; index = item index
    const eng::Prefab* itemTemplate = nullptr;  // the item button (content-owned)
    eng::Ref<eng::GameObject> shopScrollView;   // its children are the buttons, in index order

    // Builds the buttons once (until the scene reloads).
    void CreateThisShop();
    bool GetIsPurchased(int item);
    // A free grant of item `itex` (lootbox prizes).
    void IWinThisOne(int itex);
    // Grants the item whose rewarded ad has just paid out.
    void BuyByRewarded();

    void SavePref();
    void DisableBuyButton(int itemIndex);
    void SelectBuyButton(int itemIndex);

    const std::vector<Item>& Items() const { return _shopItemsListPref; }
    int Selected() const { return _selected; }
    bool Built() const { return _create; }
    bool Bypass() const { return _bypass; }
    int RewardSelected() const { return _btnRewardSelected; }

    eng::Json Describe() const override;

protected:
    // Where a shop keeps its list, its first-run marker and its selection, what the selection
    // is before anything was chosen, the ad placement unlocking an item, and how far an owned
    // item's picture drops.
    struct Setup {
        const char* listKey;
        const char* newKey;
        const char* selectedKey;
        int noSelection;
        const char* adPlacement;
        float ownedPictureY;
    };
    explicit ShopBase(Setup setup) : _selected(setup.noSelection), _setup(setup) {}

    // The two models showing the choice.
    virtual eng::Ref<eng::GameObject> Model(int which) const = 0;
    // What a selection of `itemIndex` shows on a model.
    virtual void ShowChoice(PlayerColor& model) = 0;
    virtual void UnSelectAll(int itemIndex) = 0;
    // The shop's own look of a button, after the common parts.
    virtual void Dress(eng::GameObject& /*button*/, const Item& /*item*/) {}
    // A tap on an item; false when the shop ignores the item.
    virtual bool Takes(const Item& /*item*/) const { return true; }

    void Tap(int itemIndex);
    // Copies the catalogue over the saved list; only ownership carries over.
    void Merge();

    std::vector<Item> _shopItemsListPref;
    eng::Ref<PlayerColor> _bodyAssign;
    eng::Ref<PlayerColor> _bodyAssign2;
    eng::Ref<Collectables> _collectables;
    int _bank = 0;
    int _selected = 0;
    int _btnRewardSelected = -1;
    bool _bypass = false;
    bool _create = false;

private:
    void Grant(int item);
    void SaveList();
    eng::GameObject* Button(int item) const;

    Setup _setup;
};

extern template class ShopBase<ShopItemBody>;
extern template class ShopBase<ShopItemHat>;
