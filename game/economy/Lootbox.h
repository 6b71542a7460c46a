#pragma once
// One closed box of the lootbox room, copied into each of the room's containers. Opening it
// shows what it held: the reward's picture and its amount.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace TreasureHunt {

class Lootbox : public eng::Component {
    ENG_COMPONENT(Lootbox)
public:
    eng::Ref<eng::ui::Image> rewardImage;
    eng::Ref<eng::ui::Text> rewardText;
    eng::Ref<eng::ui::Image> background;

    eng::Json Describe() const override;
};

}  // namespace TreasureHunt
