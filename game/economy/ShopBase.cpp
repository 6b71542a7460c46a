/*
 * Builds a shop's item buttons from a saved list merged with the catalogue, then turns taps into
 * purchases, ad offers and selections. CreateThisShop loads and merges the list before it makes a
 * button; the other methods then work by item index, on that list and on the scroll view's
 * children. Gem purchases, ad rewards and prizes all end in Tap, the last two through Grant, which
 * raises _bypass for that one call. Ownership and selection are written to eng::Prefs as they
 * change, under the keys in _setup.
 */
#include "game/economy/ShopBase.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/ads/GorskAds.h"
#include "game/economy/Collectables.h"
#include "game/flow/GameManager.h"
#include "game/rings/PlayerColor.h"
#include "game/settings/ButtonExtension.h"

template <class Item>
eng::GameObject* ShopBase<Item>::Button(int item) const {
    return shopScrollView ? shopScrollView->Child(item) : nullptr;
}

template <class Item>
void ShopBase<Item>::SaveList() {
    shop_list::Save(_setup.listKey, _shopItemsListPref);
}

template <class Item>
void ShopBase<Item>::SavePref() {
    if (!eng::Prefs::HasKey(_setup.newKey)) {
        // A list already saved is the player's, even without its marker: never replace it.
        if (!eng::Prefs::HasKey(_setup.listKey)) shop_list::Save(_setup.listKey, shopItemsList);
        // The marker is set even when a list was already there, so this block is passed over on
        // later runs.
        eng::Prefs::SetInt(_setup.newKey, 1);
    }
    _selected = eng::Prefs::HasKey(_setup.selectedKey) ? eng::Prefs::GetInt(_setup.selectedKey)
                                                       : _setup.noSelection;
    // Written back even when just read, so the key exists after the first run and holds
    // noSelection until an item is selected.
    eng::Prefs::SetInt(_setup.selectedKey, _selected);
}

template <class Item>
void ShopBase<Item>::Merge() {
    // With 3 saved entries and 5 in the catalogue, entries 3 and 4 are appended whole, so their
    // isPurchased comes from the catalogue. The second loop then refreshes all 5 but keeps the
    // saved ownership of 0 to 2. Saved entries beyond the catalogue's end stay as they were.
    for (std::size_t i = _shopItemsListPref.size(); i < shopItemsList.size(); ++i)
        _shopItemsListPref.push_back(shopItemsList[i]);
    for (std::size_t i = 0; i < shopItemsList.size(); ++i) {
        const bool owned = _shopItemsListPref[i].isPurchased;
        _shopItemsListPref[i] = shopItemsList[i];
        _shopItemsListPref[i].isPurchased = owned;
    }
    SaveList();
}

template <class Item>
void ShopBase<Item>::CreateThisShop() {
    if (_create) return;
    // Raised before the work, so a GetIsPurchased call made during the build returns at once
    // instead of making a second row of buttons.
    _create = true;
    auto colourOf = [this](int which) -> PlayerColor* {
        eng::Ref<eng::GameObject> model = Model(which);
        return model ? model->GetComponentInChildren<PlayerColor>() : nullptr;
    };
    _bodyAssign.Reset(colourOf(0));
    _bodyAssign2.Reset(colourOf(1));
    // Has to run before the button loop, which compares each index with the _selected restored
    // here.
    SavePref();
    _collectables = GameManager::CollectablesScr;
    _shopItemsListPref = shop_list::Load<Item>(_setup.listKey);
    Merge();

    // The list is already merged at this point, so ownership can be asked for even when there is
    // nothing to draw buttons with.
    if (!itemTemplate || !shopScrollView) return;
    eng::Ref<ShopBase> self(this);
    for (int k = 0; k < static_cast<int>(_shopItemsListPref.size()); ++k) {
        Item& item = _shopItemsListPref[static_cast<std::size_t>(k)];
        eng::GameObject& button = engine().Instantiate(*itemTemplate, &shopScrollView->transform());
        button.SetName("Item" + std::to_string(k));
        if (eng::GameObject* picture = button.Child(0)) {
            if (auto* img = picture->GetComponent<eng::ui::Image>()) img->sprite = item.image;
        }
        if (eng::GameObject* price = button.Child(1)) {
            if (auto* text = price->GetComponent<eng::ui::Text>())
                text->text = std::to_string(item.price);
        }
        if (item.isRewarded) {
            // Changes the working list only. If SaveList stores this price, Merge puts the
            // catalogue's price back on the next build and this line raises it again.
            item.price = kRewardedPrice;
            shop_button::ShowChild(button, 1, false);
            shop_button::ShowChild(button, 2, false);
            for (int c : {6, 7, 8}) shop_button::ShowChild(button, c, true);
        }
        // Order matters: DisableBuyButton hides the ad marks shown just above and sets the
        // unselected background, which SelectBuyButton must then replace for the chosen item.
        if (item.isPurchased) DisableBuyButton(k);
        if (k == _selected) SelectBuyButton(k);
        Dress(button, item);
        if (auto* tap = button.GetComponent<eng::ui::Button>()) {
            ButtonExtension::AddEventListener(*tap, k, [self](int index) {
                if (self) self->Tap(index);
            });
        }
    }
}

template <class Item>
bool ShopBase<Item>::GetIsPurchased(int item) {
    // Builds the shop on first use, so the answer does not depend on the shop having been opened.
    CreateThisShop();
    if (item < 0 || item >= static_cast<int>(_shopItemsListPref.size())) return false;
    return _shopItemsListPref[static_cast<std::size_t>(item)].isPurchased;
}

template <class Item>
void ShopBase<Item>::Tap(int itemIndex) {
    if (itemIndex < 0 || itemIndex >= static_cast<int>(_shopItemsListPref.size())) return;
    Item& item = _shopItemsListPref[static_cast<std::size_t>(itemIndex)];
    _bank = _collectables ? _collectables->_gemNb : 0;
    if (!Takes(item)) return;
    if (!item.isPurchased && item.isRewarded) {
        // The ad's callback carries no index, so BuyByRewarded finds the item through this field.
        _btnRewardSelected = itemIndex;
        if (GameManager::GorskAds) {
            eng::Ref<ShopBase> self(this);
            GameManager::GorskAds->LaunchRewarded(_setup.adPlacement,
                                                  [self] {
                                                      if (self) self->BuyByRewarded();
                                                  },
                                                  _setup.adPlacement, 1, {});
        }
    }
    if (!item.isPurchased && (_bank >= item.price || _bypass)) {
        // The flag is copied and cleared before the purchase; the copy decides the payment. With
        // 500 gems and a price of 300, a normal tap removes 300 and a grant removes none.
        const bool grant = _bypass;
        _bypass = false;
        item.isPurchased = true;
        SaveList();
        UnSelectAll(itemIndex);
        DisableBuyButton(itemIndex);
        SelectBuyButton(itemIndex);
        if (!grant && _collectables) _collectables->RemoveGem(item.price);
    }
    // Also reached straight after a purchase. For an item owned earlier this is the whole effect
    // of a tap: it becomes the selection.
    if (item.isPurchased) {
        UnSelectAll(itemIndex);
        SelectBuyButton(itemIndex);
        SaveList();
    }
}

template <class Item>
void ShopBase<Item>::Grant(int item) {
    _bypass = true;
    Tap(item);
    // A grant for an item already owned must not leave the next purchase free.
    _bypass = false;
}

template <class Item>
void ShopBase<Item>::BuyByRewarded() {
    // Before any ad item was tapped the index is -1, which Tap's range check turns away.
    Grant(_btnRewardSelected);
}

template <class Item>
void ShopBase<Item>::IWinThisOne(int itex) {
    // Without the build the list would be empty and Tap would reject every index.
    CreateThisShop();
    Grant(itex);
}

template <class Item>
void ShopBase<Item>::DisableBuyButton(int itemIndex) {
    if (eng::GameObject* b = Button(itemIndex))
        shop_button::Disable(*b, _setup.ownedPictureY, unSelectedBack);
}

template <class Item>
void ShopBase<Item>::SelectBuyButton(int itemIndex) {
    // Set before ShowChoice, which is handed only the model and not the index. The choice is
    // stored even when the item has no button.
    _selected = itemIndex;
    eng::Prefs::SetInt(_setup.selectedKey, itemIndex);
    if (eng::GameObject* b = Button(itemIndex))
        shop_button::SetBackground(*b, selectedBack, shop_button::kWhite);
    if (_bodyAssign) ShowChoice(*_bodyAssign);
    if (_bodyAssign2) ShowChoice(*_bodyAssign2);
}

template <class Item>
eng::Json ShopBase<Item>::Describe() const {
    eng::Json owned = eng::Json::array();
    for (const Item& item : _shopItemsListPref) owned.push_back(item.isPurchased);
    return {{"_create", _create},
            {"_selected", _selected},
            {"_bank", _bank},
            {"_bypass", _bypass},
            {"_btnRewardSelected", _btnRewardSelected},
            {"isPurchased", std::move(owned)}};
}

// The template bodies live in this source file, so another item type needs its own line here, with
// a matching extern line in the header.
template class ShopBase<ShopItemBody>;
template class ShopBase<ShopItemHat>;
