#pragma once
// A two-step variant of the world-progress panel: one world picture and the one two worlds on,
// and two steps that show a full sprite as the player wins.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/outcome/EndManager.h"

namespace eng {
class GameObject;
namespace ui {
class Image;
}
}  // namespace eng

class DonutPattern : public eng::Component {
    ENG_COMPONENT(DonutPattern)
public:
    std::vector<eng::Ref<eng::GameObject>> background;
    std::vector<WorldPicture> backImg;
    eng::Ref<eng::ui::Image> map1, map2;
    eng::Ref<eng::ui::Image> fill1, fill2;
    std::string full;

    int _fill = 0;
    int _bonus = 0;
    int _donutPlayers = 0;
    int _backgroundInt = 0;
    bool _noBonus = false;

    void Awake() override;
    void DonutPlayersManager();
    void FullBackground();

    eng::Json Describe() const override;
};
