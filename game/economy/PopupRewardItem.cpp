/*
 * Reports the line's current picture and amount, giving an empty string for an unset reference.
 */
#include "game/economy/PopupRewardItem.h"

namespace TreasureHunt {

eng::Json PopupRewardItem::Describe() const {
    return {{"rewardIcon", rewardIcon ? rewardIcon->sprite : ""},
            {"rewardAmount", rewardAmount ? rewardAmount->text : ""}};
}

}  // namespace TreasureHunt
