/*
 * Reports the box's current picture and amount, with empty strings for unset references.
 */
#include "game/economy/Lootbox.h"

namespace TreasureHunt {

eng::Json Lootbox::Describe() const {
    return {{"rewardImage", rewardImage ? rewardImage->sprite : ""},
            {"rewardText", rewardText ? rewardText->text : ""}};
}

}  // namespace TreasureHunt
