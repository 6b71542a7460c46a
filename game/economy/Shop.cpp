/*
 * Supplies the colour-specific steps for the shared shop base: recolouring a display model,
 * dressing a button from its catalogue item and clearing the row's selection marks.
 */
#include "game/economy/Shop.h"

#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/rings/PlayerColor.h"

void Shop::ShowChoice(PlayerColor& model) { model.ChangeColor(); }

void Shop::Dress(eng::GameObject& button, const ShopItemBody& item) {
    if (eng::GameObject* picture = button.Child(0)) {
        if (auto* img = picture->GetComponent<eng::ui::Image>()) img->color = item.color.ToFloat();
    }
    // The tint above goes on every item's picture; the rest is for coming-soon items, which Takes
    // refuses.
    if (!item.isComingSoon) return;
    if (eng::GameObject* price = button.Child(1)) {
        if (auto* text = price->GetComponent<eng::ui::Text>()) {
            text->text = "SOON";
            if (auto* rt = price->GetComponent<eng::ui::RectTransform>())
                rt->anchoredPosition = {2, 23};
        }
    }
    // Child 0 is the picture tinted above, so a coming-soon item does not show its colour.
    shop_button::ShowChild(button, 0, false);
    shop_button::ShowChild(button, 2, false);
    shop_button::ShowChild(button, 4, true);
    shop_button::ShowChild(button, 5, true);
}

void Shop::UnSelectAllButton() {
    if (!shopScrollView) return;
    for (eng::Transform* child : shopScrollView->transform().Children())
        shop_button::UnSelect(child->gameObject(), unSelectedBack);
}
