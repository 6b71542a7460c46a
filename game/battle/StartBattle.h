#pragma once
// The battle start screen: deals the rivals' colours and hats, starts the match, stages an
// opponent search (a bar filling over 6.5 s while the rivals join one by one) and counts down
// to the race.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/tween_handle.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

class Battle;
class FaceCam;
class GameManager;
class PlayerColor;

class StartBattle : public eng::Component {
    ENG_COMPONENT(StartBattle)
public:
    // Shared, not copied: the level start deals exactly this list to the bots.
    static inline std::shared_ptr<std::vector<int>> BattleColor =
        std::make_shared<std::vector<int>>(std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8});
    // The match's hats: entry 0 the player's, 1 to 3 the bots'.
    static inline std::vector<int> BattleHat{0, 1, 2, 3};

    static constexpr float kSearchSeconds = 6.5f;

    // Scene references.
    eng::Ref<eng::GameObject> ennemy;  // the rivals on this screen, hidden until they join
    eng::Ref<eng::GameObject> ennemy1;
    eng::Ref<eng::GameObject> ennemy2;  // may be absent
    // Captions under the rivals on this screen (the racers' banners show no text yet).
    std::array<eng::Ref<eng::ui::Text>, 3> rivalNames;
    std::vector<eng::Ref<FaceCam>> camName;  // the racers' name banners, 0 the player
    eng::Ref<eng::ui::Slider> sliderus;      // the search bar, 0 to 100
    eng::Ref<eng::ui::Text> searching;
    eng::Ref<eng::ui::Text> countDown;
    eng::Ref<eng::ui::Button> btn;  // starts the race
    eng::Ref<Battle> battle;
    eng::Ref<GameManager> gm;
    eng::Ref<eng::ui::Text> rankTxt;
    eng::Ref<eng::ui::Image> rankImg;
    std::vector<std::string> rankSprite;

    void OnEnable() override;
    void Start() override;

    void RandomColor();
    void PutColor();
    void CountDownV();

    int RankNumber() const { return _rankNumber; }
    bool Searching() const { return _searching; }

    static void ResetStatics() {
        BattleColor =
            std::make_shared<std::vector<int>>(std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8});
        BattleHat = {0, 1, 2, 3};
    }
    static eng::Json DescribeStatics() {
        return {{"BattleColor", *BattleColor}, {"BattleHat", BattleHat}};
    }
    eng::Json Describe() const override;

private:
    eng::Routine RivalsJoin();
    void Reveal(const eng::Ref<eng::GameObject>& rival, std::size_t racer);

    eng::Ref<PlayerColor> _pcolor;
    eng::Ref<PlayerColor> _ecolor;
    eng::Ref<PlayerColor> _e1Color;
    eng::Ref<PlayerColor> _e2Color;
    int _rankNumber = 0;
    bool _started = false;
    bool _searching = false;
    eng::SequenceHandle _sequence;
};
