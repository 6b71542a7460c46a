#pragma once
// The game hub. When the game scene is created it finds the racers and the managers and
// publishes them as shared statics (the blackboard every other component copies from), fixes
// the frame rate, applies the saved haptics setting and deals the bots' colours. While the
// level waits it watches for a tap in the play band; StartLevel puts the racers on the line,
// colours the bots, reports the start and releases everything with the shared Start flag.
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/text.h"

class BonusManager;
class CamFollow;
class Collectables;
class ColorManager;
class EndManager;
class FadeScene;
class FPSCounter;
class GorskAds;
class Level;
class LevelPattern;
class Offline;
class PlayerColor;
class Score;
class Shop;
class WinOrDead;

class GameManager : public eng::Component {
    ENG_COMPONENT(GameManager)
public:
    // Shared statics: they outlive scene reloads; the set-up refreshes most of them.
    static inline bool Start = false;
    static inline bool Over = false;
    static inline bool Faitevogame = false;
    static inline int Difficulty = 0;
    static inline int LoseStrike = 0;
    static inline eng::Ref<eng::GameObject> Player;
    static inline eng::Ref<eng::GameObject> Ennemy;
    static inline eng::Ref<eng::GameObject> Ennemy1;
    static inline eng::Ref<eng::GameObject> Ennemy2;
    static inline eng::Ref<eng::GameObject> Ennemy3;
    static inline eng::Ref<Level> Lvl;
    static inline eng::Ref<LevelPattern> LvlPattern;
    static inline eng::Ref<Score> MScore;
    static inline eng::Ref<Score> ScoreScript;
    static inline eng::Ref<WinOrDead> Wod;
    static inline eng::Ref<::BonusManager> BonusManager;
    static inline eng::Ref<eng::Transform> Junk;
    static inline eng::Ref<::EndManager> EndManager;
    static inline eng::Ref<::ColorManager> ColorManager;
    static inline eng::Ref<Collectables> CollectablesScr;
    static inline eng::Ref<Shop> ShopColor;
    static inline eng::Ref<::Offline> Offline;
    static inline eng::Ref<eng::ui::Text> Txtstatic;
    static inline int Wichend = 0;
    static inline bool Dontstart = false;
    static inline eng::Color32 MypColor{0, 0, 0, 0};
    static inline bool Ads = false;
    static inline float FullSizeMate = 0.0f;
    static inline eng::Ref<FPSCounter> Fpscounter;
    static inline bool Podium = true;
    static inline bool Confirm = false;
    static inline int Rando = 0;
    static inline eng::Ref<eng::GameObject> FadeSceneGo;
    static inline eng::Ref<::GorskAds> GorskAds;
    static inline bool OnceReload = false;
    static inline bool Restartbattle = false;

    // Scene references.
    eng::Ref<eng::GameObject> popup;
    eng::Ref<eng::GameObject> collectables;
    eng::Ref<eng::GameObject> shop;
    eng::Ref<eng::GameObject> fps;
    eng::Ref<eng::GameObject> junky;
    eng::Ref<FadeScene> fadeScene;
    eng::Ref<eng::GameObject> notif;
    eng::Ref<eng::ui::Button> btnBattle;
    eng::Ref<eng::GameObject> bots;
    eng::Ref<eng::GameObject> menuUi;
    eng::Ref<eng::GameObject> startUI;
    eng::Ref<eng::GameObject> backgroundUI;
    eng::Ref<eng::GameObject> gemUitr;
    eng::Ref<eng::GameObject> keyManagerUI;
    eng::Ref<eng::ui::GraphicRaycaster> mRaycaster;
    eng::Ref<eng::ui::Text> txt;
    eng::Ref<eng::ui::Text> losestriketxt;

    // Run-time fields.
    std::vector<int> allColor;
    std::shared_ptr<std::vector<int>> allColorBis = std::make_shared<std::vector<int>>();

    // The hub's set-up runs before every other component's.
    int ExecutionOrder() const override { return -1000; }
    void Awake() override;
    void Update() override;

    void StartLevel();
    void RandomColor();
    void InShop(bool bo) { Dontstart = bo; }
    void BattleOver() { Restartbattle = true; }
    void OnceBattleNotif();

    static void Reload();
    static void Falled();
    static void Revived();
    static void AbTestOver();
    static void RankOver();
    static void DiffManager(int i);

    static void ResetStatics();
    static eng::Json DescribeStatics();
    eng::Json Describe() const override;

private:
    static void SetFakeMovement(bool on);

    eng::Ref<PlayerColor> _pcolor;
    eng::Ref<PlayerColor> _ecolor;
    eng::Ref<PlayerColor> _e1Color;
    eng::Ref<PlayerColor> _e2Color;
    eng::Ref<CamFollow> _mCamFollow;
    int _level = 0;
    int _round = 0;
    int _onceBattle = 0;
};
