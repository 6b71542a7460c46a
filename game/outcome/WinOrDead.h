#pragma once
// The race outcome. Keeps the standings (the four racers in finishing order, ordered once per
// race by distance to the first finisher) and turns the end of a race into a result: the
// player's place, the gems won, the progression report, the end-of-level interstitial, the
// level advance and the reload. Also owns the run-long count of losses given up in a row.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/text.h"

namespace eng {
class Blur;
}
class Battle;
class CamFollow;
class Collectables;
class EndManager;
class FadeScene;
class LeaderBoard;
class NumberCounter;

class WinOrDead : public eng::Component {
    ENG_COMPONENT(WinOrDead)
public:
    // Shared statics.
    static inline eng::Ref<::NumberCounter> NumberCounter;  // the count-up text on this object
    static inline int DeathNumber = 0;                      // losses given up in a row, run-long

    // Scene references.
    eng::Ref<eng::GameObject> win;          // win panel
    eng::Ref<eng::GameObject> dead;         // lose panel
    eng::Ref<eng::GameObject> waterFallUi;  // lose content: fell
    eng::Ref<eng::GameObject> fourUI;       // lose content: finished last
    eng::Ref<eng::GameObject> gemUitr;      // gem counter
    eng::Ref<eng::GameObject> HomeUI;       // in-race home bar
    eng::Ref<eng::ui::Text> txtMuch;        // gems text
    eng::Ref<eng::ui::Text> youWinText;
    eng::Ref<eng::ui::Text> youWinText2;
    eng::Ref<eng::GameObject> star;
    eng::Ref<eng::GameObject> dimed;
    eng::Ref<eng::GameObject> treasure;
    eng::Ref<FadeScene> fadeScene;
    eng::Ref<LeaderBoard> leaderBoard;
    eng::Ref<Battle> battleBoard;
    bool EndLevelAB = false;  // set by the level pattern

    // Standings: index 0 first place; filled on the first frame, ordered once per race.
    std::vector<eng::Ref<eng::GameObject>> players;
    int place = 0;  // the player's place, 1-based

    // State.
    bool once = false;  // no outcome reported yet for this attempt (true from the first frame)
    int leaderBoardPlace = 1000;
    int leaderBoardScore = 0;
    // Outcomes accepted this level ("win:NAME", "lose:NAME"), for reports and checks.
    std::vector<std::string> outcomes;

    void Start() override;
    void Update() override;

    // Standings.
    void RankePod(eng::Transform& trans);

    // Outcomes.
    void YouWin(int score, eng::Transform& trans, float mult, bool chest, bool podium);
    void YouLose(int score, eng::Transform& trans, bool water, bool podium);
    void YouReallyLose();
    void LaunchEndLevel();
    void CheckKeysGame();
    void AfterRound(int scorus, int place);
    void ValueIncrement();
    void PassiveMe(float secs);
    // The revive after a successful rewarded ad: the lose panel hides, outcomes count again.
    void Revived();
    static void ReloadSceneWhenLose();
    static void DeathNumberReset();

    // True from a won race outside battle mode until the level advance has run, and while a
    // battle race's result is still on screen: the payout's reload waits on it.
    bool EndLevelPending() const;

    // Podium factor by place: 3 first, 2 second, 1 otherwise.
    static int PodiumFactor(int place);
    // Battle round factor by place: 10, 5, 3, 2 for 1 to 4; 0 otherwise.
    static int RoundFactor(int place);

    int TotalGems() const { return _totalGems; }
    int ValueTmp() const { return _valueTMP; }
    int Scorus() const { return _scorus; }
    int ScoreTmp() const { return _scoreTmp; }
    int LevelNumber() const { return _level; }

    static void ResetStatics();
    static eng::Json DescribeStatics();
    eng::Json Describe() const override;

private:
    eng::Routine PassiveAds(float secs, std::string placement);
    eng::Routine LeaderBoardIntro(float secs);
    void ShowOnly(eng::GameObject* panel);

    bool _rankonce = true;
    bool _endLevelOnce = true;
    bool _deadLevelOnce = true;
    bool _wonPending = false;
    bool _homeShown = false;
    int _level = 0;
    int _scorar = 0;
    float _multiplicator = 1.0f;
    int _totalGems = 0;
    int _valueTMP = 0;
    int _scorus = 0;
    int _scoreTmp = 0;
    eng::Ref<CamFollow> _cm;
    eng::Ref<Collectables> _collectables;
    eng::Ref<EndManager> _endManager;
    eng::Ref<eng::Blur> _mb;
};
