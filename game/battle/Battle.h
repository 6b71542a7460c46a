#pragma once
// Battle mode: a match of three races against the same three named rivals. Each race pays
// points by finishing place; the match state lives in the key-value store so it survives the
// reload after every race. Across matches the player climbs six ranks by filling a 100-point
// slider. Draws the match board and the round result, and offers two rewarded ads (rank points
// and match points). Leaving the app during a match, outside an ad, ends the match.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

class FaceCam;

class Battle : public eng::Component {
    ENG_COMPONENT(Battle)
public:
    // Shared statics.
    static inline bool BattleOn = false;
    // Battle ranks by racer number (0 the player, 1 to 3 the bots); empty outside a match.
    static inline std::vector<int> BattleRank;

    static constexpr int kTopRank = 5;
    static constexpr int kRounds = 3;
    static constexpr int kRacers = 4;
    static constexpr std::size_t kNameLength = 14;
    // The ladder's names by rank index; any other index reads as the nearest end.
    static std::string_view RankName(int rank);

    // Scene references.
    eng::Ref<eng::ui::Button> battleUI;    // the home screen's battle button
    eng::Ref<eng::ui::Image> battleImage;  // the battle button's image
    eng::Ref<eng::GameObject> notif;       // badge on the battle button
    std::string enableBtn;                 // button sprites
    std::string disableBtn;
    eng::Ref<eng::ui::Image> levelUI;  // level banner
    std::string levelBack;             // normal and battle banner sprites
    std::string levelBackBlue;
    eng::Ref<eng::ui::Text> levelRound;      // banner text
    eng::Ref<eng::ui::Text> roundWin;        // round title on the result screen
    std::vector<eng::Ref<FaceCam>> camName;  // the racers' name banners, 0 the player
    // Board rows, one set per round and one for the final result. Children by index: 0
    // background, 1 name, 2 position, 3 points, 4 rank icon, 6 highlight of the player's row.
    std::vector<eng::Ref<eng::GameObject>> row;
    std::vector<eng::Ref<eng::GameObject>> rowEnd;
    std::string youRow;                   // the player's row background sprite
    std::vector<std::string> rankSprite;  // six rank icons
    eng::Ref<eng::ui::Image> rankImg;
    eng::Ref<eng::ui::Text> rankTxt;
    eng::Ref<eng::ui::Slider> sliderus;  // 0 to 100
    eng::Ref<eng::ui::Text> sliderTxt;
    eng::Ref<eng::GameObject> sliderYellow;  // the full slider shown at the top rank
    eng::Ref<eng::GameObject> youwonUI;
    eng::Ref<eng::GameObject> battleBoardUI;
    eng::Ref<eng::ui::Text> countWin;
    eng::Ref<eng::GameObject> skip;  // match over
    eng::Ref<eng::GameObject> skipNo;
    eng::Ref<eng::GameObject> skip3;  // more rounds to come
    eng::Ref<eng::GameObject> skip3No;

    // Match state.
    std::vector<std::string> battleName;
    std::vector<int> battleScore;
    std::vector<int> scoreRank;
    std::vector<std::string> places;

    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;

    void StartBattle(bool startus);
    void NextRound(const std::vector<eng::Ref<eng::GameObject>>& players);
    void MakeRank(bool remake);
    void SendEndRound();
    void SlideOn();
    void SlideOverRewarded();
    void DotSlideOver();
    void BattleEndUI();
    void PointReward(eng::Ref<eng::ui::Button> btn);
    void StarReward(eng::Ref<eng::ui::Button> btn);
    void AddPoints();
    void AddStars();
    void DisableBattle();

    // True from the end of a battle race until its result has been seen: the board shown,
    // the round sent and the rank slider settled. The payout's reload waits on it.
    bool HoldsReload() const;

    int Round() const { return _round; }
    int MyRank() const { return _myrank; }
    int PlayerScore() const { return _playerScore; }
    int RankNumber() const { return _rankNumber; }
    int RankSlider() const { return _rankSlider; }
    const std::vector<int>& Ranking() const { return _ranking; }

    static void ResetStatics() {
        BattleOn = false;
        BattleRank.clear();
    }
    static eng::Json DescribeStatics() {
        return {{"BattleOn", BattleOn}, {"BattleRank", BattleRank}};
    }
    eng::Json Describe() const override;

private:
    void ResetBattle();
    void StopBattle();
    void LeaveApp();
    void LoadMatch();
    void SaveLists() const;
    void SetBattleButton(bool enabled);
    void ShowRank(int rank);
    void AnimateSlider(int from, int to, bool thenDot);
    bool SliderMoving() const;
    void FillRow(const eng::Ref<eng::GameObject>& r, int racer, int position, int points, bool you,
                 bool highlight);
    std::string RoundTitle(int round) const;
    eng::Routine PassiveMe1();

    int _round = 1;
    int _playerNb = kRacers;
    std::vector<int> _ranking;
    int _myrank = 0;
    int _playerScore = 0;
    int _rankNumber = 0;
    int _rankSlider = 0;
    int _before = 0;
    int _rankcount = 0;
    eng::Ref<eng::ui::Button> _btnDisable;
    bool _resultPending = false;  // a race was played this scene; its result not yet sent
    bool _roundSent = false;
    std::array<std::string, kRacers> _rowSprite;  // each row's own background, for remakes
};
