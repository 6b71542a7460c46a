#include "game/track/FreeHead.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/ui/image.h"

void FreeHead::OnEnable() {
    if (shop) shop->SetActive(false);
    _drawn = random().Range(kFirstHat, kLastHat + 1);
    const auto at = static_cast<std::size_t>(_drawn);
    // A list too short for the hat drawn leaves the pictures as they are.
    if (at < headList.size()) {
        if (headImg) headImg->sprite = headList[at];
        if (headImgBack) headImgBack->sprite = headList[at];
    }
    if (!headSkins) return;
    const std::vector<eng::Transform*> skins = headSkins->Children();
    for (std::size_t i = 0; i < skins.size(); ++i) skins[i]->gameObject().SetActive(i == at);
}
