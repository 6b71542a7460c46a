#include "game/economy/Shop2.h"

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

namespace {

PlayerColor* ColourOf(const eng::Ref<eng::GameObject>& model) {
    return model ? model->GetComponentInChildren<PlayerColor>() : nullptr;
}

}  // namespace

eng::GameObject* Shop2::Button(int item) const {
    return shopScrollView ? shopScrollView->Child(item) : nullptr;
}

void Shop2::SaveList() { shop_list::Save(kListKey, _shopItemsListPref); }

void Shop2::SavePref() {
    if (!eng::Prefs::HasKey(kNewKey)) {
        // A list already saved is the player's, even without its marker: never replace it.
        if (!eng::Prefs::HasKey(kListKey)) shop_list::Save(kListKey, shopItemsList);
        eng::Prefs::SetInt(kNewKey, 1);
    }
    _selected = eng::Prefs::HasKey(kSelectedKey) ? eng::Prefs::GetInt(kSelectedKey) : -1;
    eng::Prefs::SetInt(kSelectedKey, _selected);
}

void Shop2::InitiateShopHat() {
    for (std::size_t i = _shopItemsListPref.size(); i < shopItemsList.size(); ++i)
        _shopItemsListPref.push_back(shopItemsList[i]);
    // Only ownership carries over from the saved list.
    for (std::size_t i = 0; i < shopItemsList.size(); ++i) {
        ShopItemHat& live = _shopItemsListPref[i];
        live.image = shopItemsList[i].image;
        live.price = shopItemsList[i].price;
        live.isRewarded = shopItemsList[i].isRewarded;
    }
    SaveList();
}

void Shop2::CreateThisShop() {
    if (_create) return;
    _create = true;
    _bodyAssign.Reset(ColourOf(head));
    _bodyAssign2.Reset(ColourOf(head2));
    SavePref();
    _collectables = GameManager::CollectablesScr;
    _shopItemsListPref = shop_list::Load<ShopItemHat>(kListKey);
    InitiateShopHat();

    if (!itemTemplate || !shopScrollView) return;
    eng::Ref<Shop2> self(this);
    for (int k = 0; k < static_cast<int>(_shopItemsListPref.size()); ++k) {
        ShopItemHat& item = _shopItemsListPref[static_cast<std::size_t>(k)];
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
            item.price = kRewardedPrice;
            shop_button::ShowChild(button, 1, false);
            shop_button::ShowChild(button, 2, false);
            for (int c : {6, 7, 8}) shop_button::ShowChild(button, c, true);
        }
        if (item.isPurchased) DisableBuyButton(k);
        if (k == _selected) SelectBuyButton(k);
        if (auto* tap = button.GetComponent<eng::ui::Button>()) {
            ButtonExtension::AddEventListener(*tap, k, [self](int index) {
                if (self) self->OnShopItemBtnClickedHat(index);
            });
        }
    }
}

bool Shop2::GetIsPurchased(int item) {
    CreateThisShop();
    if (item < 0 || item >= static_cast<int>(_shopItemsListPref.size())) return false;
    return _shopItemsListPref[static_cast<std::size_t>(item)].isPurchased;
}

void Shop2::OnShopItemBtnClickedHat(int itemIndex) {
    if (itemIndex < 0 || itemIndex >= static_cast<int>(_shopItemsListPref.size())) return;
    ShopItemHat& item = _shopItemsListPref[static_cast<std::size_t>(itemIndex)];
    _bank = _collectables ? _collectables->_gemNb : 0;
    if (!item.isPurchased && item.isRewarded) {
        _btnRewardSelected = itemIndex;
        if (GameManager::GorskAds) {
            eng::Ref<Shop2> self(this);
            GameManager::GorskAds->LaunchRewarded("ShopHat",
                                                  [self] {
                                                      if (self) self->BuyByRewarded();
                                                  },
                                                  "ShopHat", 1, {});
        }
    }
    if (!item.isPurchased && (_bank >= item.price || _bypass)) {
        const bool grant = _bypass;
        _bypass = false;
        item.isPurchased = true;
        SaveList();
        UnSelectAllButton(itemIndex);
        DisableBuyButton(itemIndex);
        SelectBuyButton(itemIndex);
        if (!grant && _collectables) _collectables->RemoveGem(item.price);
    }
    if (item.isPurchased) {
        UnSelectAllButton(itemIndex);
        SelectBuyButton(itemIndex);
        SaveList();
    }
}

void Shop2::Grant(int item) {
    _bypass = true;
    OnShopItemBtnClickedHat(item);
    // A grant for a hat already owned must not leave the next purchase free.
    _bypass = false;
}

void Shop2::BuyByRewarded() { Grant(_btnRewardSelected); }

void Shop2::IWinThisOne(int itex) {
    CreateThisShop();
    Grant(itex);
}

void Shop2::NoCap() {
    _selected = -1;
    eng::Prefs::SetInt(kSelectedKey, -1);
    if (_bodyAssign) _bodyAssign->UnHat();
    if (_bodyAssign2) _bodyAssign2->UnHat();
}

eng::GameObject* Shop2::GetSelected(int a) {
    PlayerColor* second = ColourOf(head2);
    if (!second || !second->hat || a < 0 || a >= second->hat->ChildCount()) return nullptr;
    return &second->hat->Child(a)->gameObject();
}

void Shop2::DisableBuyButton(int itemIndex) {
    if (eng::GameObject* b = Button(itemIndex)) shop_button::Disable(*b, 15.0f, unSelectedBack);
}

void Shop2::SelectBuyButton(int itemIndex) {
    _selected = itemIndex;
    eng::Prefs::SetInt(kSelectedKey, itemIndex);
    if (eng::GameObject* b = Button(itemIndex))
        shop_button::SetBackground(*b, selectedBack, shop_button::kWhite);
    if (_bodyAssign) _bodyAssign->ChangeHat(true);
    if (_bodyAssign2) _bodyAssign2->ChangeHat(true);
}

void Shop2::UnSelectAllButton(int itemIndex) {
    _selected = itemIndex;
    eng::Prefs::SetInt(kSelectedKey, itemIndex);
    if (!shopScrollView) return;
    for (eng::Transform* child : shopScrollView->transform().Children()) {
        if (_bodyAssign) _bodyAssign->UnHat();
        if (_bodyAssign2) _bodyAssign2->UnHat();
        shop_button::UnSelect(child->gameObject(), unSelectedBack);
    }
}

eng::Json Shop2::Describe() const {
    eng::Json owned = eng::Json::array();
    for (const ShopItemHat& item : _shopItemsListPref) owned.push_back(item.isPurchased);
    return {{"_create", _create},
            {"_selected", _selected},
            {"_bank", _bank},
            {"_bypass", _bypass},
            {"_btnRewardSelected", _btnRewardSelected},
            {"isPurchased", std::move(owned)}};
}
