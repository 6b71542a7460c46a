#pragma once
// A line of the lootbox room's claim popup: the reward's picture and the amount found.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace TreasureHunt {

class PopupRewardItem : public eng::Component {
    ENG_COMPONENT(PopupRewardItem)
public:
    eng::Ref<eng::ui::Image> rewardIcon;
    eng::Ref<eng::ui::Text> rewardAmount;

    eng::Json Describe() const override;
};

}  // namespace TreasureHunt
