#include "game/economy/Shop.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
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

eng::GameObject* Shop::Button(int item) const {
    return shopScrollView ? shopScrollView->Child(item) : nullptr;
}

void Shop::SaveList() { shop_list::Save(kListKey, _shopItemsListPref); }

void Shop::SavePref() {
    if (!eng::Prefs::HasKey(kNewKey)) {
        // A list already saved is the player's, even without its marker: never replace it.
        if (!eng::Prefs::HasKey(kListKey)) shop_list::Save(kListKey, shopItemsList);
        eng::Prefs::SetInt(kNewKey, 1);
    }
    _selected = eng::Prefs::HasKey(kSelectedKey) ? eng::Prefs::GetInt(kSelectedKey) : 0;
    eng::Prefs::SetInt(kSelectedKey, _selected);
}

void Shop::InitiateShopBody() {
    for (std::size_t i = _shopItemsListPref.size(); i < shopItemsList.size(); ++i)
        _shopItemsListPref.push_back(shopItemsList[i]);
    // Only ownership carries over from the saved list.
    for (std::size_t i = 0; i < shopItemsList.size(); ++i) {
        ShopItemBody& live = _shopItemsListPref[i];
        const ShopItemBody& item = shopItemsList[i];
        live.image = item.image;
        live.price = item.price;
        live.color = item.color;
        live.isComingSoon = item.isComingSoon;
        live.isRewarded = item.isRewarded;
    }
    SaveList();
}

void Shop::CreateThisShop() {
    if (_create) return;
    _create = true;
    _bodyAssign.Reset(ColourOf(body));
    _bodyAssign2.Reset(ColourOf(body2));
    SavePref();
    _collectables = GameManager::CollectablesScr;
    _shopItemsListPref = shop_list::Load<ShopItemBody>(kListKey);
    InitiateShopBody();

    if (!itemTemplate || !shopScrollView) return;
    eng::Ref<Shop> self(this);
    for (int k = 0; k < static_cast<int>(_shopItemsListPref.size()); ++k) {
        ShopItemBody& item = _shopItemsListPref[static_cast<std::size_t>(k)];
        eng::GameObject& button = engine().Instantiate(*itemTemplate, &shopScrollView->transform());
        button.SetName("Item" + std::to_string(k));
        if (eng::GameObject* picture = button.Child(0)) {
            if (auto* img = picture->GetComponent<eng::ui::Image>()) {
                img->sprite = item.image;
                img->color = item.color.ToFloat();
            }
        }
        eng::ui::Text* price =
            button.Child(1) ? button.Child(1)->GetComponent<eng::ui::Text>() : nullptr;
        if (price) price->text = std::to_string(item.price);
        if (item.isRewarded) {
            item.price = kRewardedPrice;
            shop_button::ShowChild(button, 1, false);
            shop_button::ShowChild(button, 2, false);
            for (int c : {6, 7, 8}) shop_button::ShowChild(button, c, true);
        }
        if (item.isPurchased) DisableBuyButton(k);
        if (k == _selected) SelectBuyButton(k);
        if (item.isComingSoon) {
            if (price) {
                price->text = "SOON";
                if (auto* rt = price->gameObject().GetComponent<eng::ui::RectTransform>())
                    rt->anchoredPosition = {2, 23};
            }
            shop_button::ShowChild(button, 0, false);
            shop_button::ShowChild(button, 2, false);
            shop_button::ShowChild(button, 4, true);
            shop_button::ShowChild(button, 5, true);
        }
        if (auto* tap = button.GetComponent<eng::ui::Button>()) {
            ButtonExtension::AddEventListener(*tap, k, [self](int index) {
                if (self) self->OnShopItemBtnClickedBody(index);
            });
        }
    }
}

bool Shop::GetIsPurchased(int item) {
    CreateThisShop();
    if (item < 0 || item >= static_cast<int>(_shopItemsListPref.size())) return false;
    return _shopItemsListPref[static_cast<std::size_t>(item)].isPurchased;
}

void Shop::OnShopItemBtnClickedBody(int itemIndex) {
    if (itemIndex < 0 || itemIndex >= static_cast<int>(_shopItemsListPref.size())) return;
    ShopItemBody& item = _shopItemsListPref[static_cast<std::size_t>(itemIndex)];
    _bank = _collectables ? _collectables->_gemNb : 0;
    if (item.isComingSoon) return;
    if (!item.isPurchased && item.isRewarded) {
        _btnRewardSelected = itemIndex;
        if (GameManager::GorskAds) {
            eng::Ref<Shop> self(this);
            GameManager::GorskAds->LaunchRewarded("ShopColour",
                                                  [self] {
                                                      if (self) self->BuyByRewarded();
                                                  },
                                                  "ShopColour", 1, {});
        }
    }
    if (!item.isPurchased && (_bank >= item.price || _bypass)) {
        const bool grant = _bypass;
        _bypass = false;
        item.isPurchased = true;
        SaveList();
        DisableBuyButton(itemIndex);
        UnSelectAllButton();
        SelectBuyButton(itemIndex);
        if (!grant && _collectables) _collectables->RemoveGem(item.price);
    }
    if (item.isPurchased) {
        UnSelectAllButton();
        SelectBuyButton(itemIndex);
        SaveList();
    }
}

void Shop::Grant(int item) {
    _bypass = true;
    OnShopItemBtnClickedBody(item);
    // A grant for an item already owned must not leave the next purchase free.
    _bypass = false;
}

void Shop::BuyByRewarded() { Grant(_btnRewardSelected); }

void Shop::IWinThisOne(int itex) {
    CreateThisShop();
    Grant(itex);
}

void Shop::DisableBuyButton(int itemIndex) {
    if (eng::GameObject* b = Button(itemIndex)) shop_button::Disable(*b, 3.0f, unSelectedBack);
}

void Shop::SelectBuyButton(int itemIndex) {
    _selected = itemIndex;
    eng::Prefs::SetInt(kSelectedKey, itemIndex);
    if (eng::GameObject* b = Button(itemIndex))
        shop_button::SetBackground(*b, selectedBack, shop_button::kWhite);
    if (_bodyAssign) _bodyAssign->ChangeColor();
    if (_bodyAssign2) _bodyAssign2->ChangeColor();
}

void Shop::UnSelectAllButton() {
    if (!shopScrollView) return;
    for (eng::Transform* child : shopScrollView->transform().Children())
        shop_button::UnSelect(child->gameObject(), unSelectedBack);
}

eng::Json Shop::Describe() const {
    eng::Json owned = eng::Json::array();
    for (const ShopItemBody& item : _shopItemsListPref) owned.push_back(item.isPurchased);
    return {{"_create", _create},
            {"_selected", _selected},
            {"_bank", _bank},
            {"_bypass", _bypass},
            {"_btnRewardSelected", _btnRewardSelected},
            {"isPurchased", std::move(owned)}};
}
