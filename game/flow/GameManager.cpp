/*
 * Sets up the game scene on load, starts the level on a tap and reloads the scene when asked.
 * Awake fills statics that outlast the scene, so it must also clear the flags of the previous run,
 * and it deals a random colour list. Update then waits for a touch and hands over to StartLevel,
 * which FadeUi calls directly too. StartLevel gives the dealt colours to the bots, hides the menus
 * and sets Start, which ends the waiting. Reload loads the active scene again, and the next Awake
 * begins the cycle anew.
 */
#include "game/flow/GameManager.h"

#include <algorithm>
#include <string>

#include "engine/anim/tween_system.h"
#include "engine/audio/audio.h"
#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/platform/haptics.h"
#include "engine/platform/prefs.h"
#include "engine/ui/event_system.h"
#include "game/GameTags.h"
#include "game/ads/GorskAds.h"
#include "game/battle/Battle.h"
#include "game/battle/StartBattle.h"
#include "game/bots/BotScript.h"
#include "game/camera/CamFollow.h"
#include "game/economy/Collectables.h"
#include "game/economy/Offline.h"
#include "game/economy/Shop.h"
#include "game/flow/FPSCounter.h"
#include "game/flow/FadeScene.h"
#include "game/flow/Level.h"
#include "game/flow/LevelPattern.h"
#include "game/outcome/BonusManager.h"
#include "game/outcome/EndManager.h"
#include "game/outcome/Score.h"
#include "game/outcome/WinOrDead.h"
#include "game/rings/ColorManager.h"
#include "game/rings/PlayerColor.h"
#include "sdk/KFAnalytics.h"
#include "sdk/vendors/FacebookSdk.h"

namespace {

template <class T>
T* On(const eng::Ref<eng::GameObject>& object) {
    return object ? object->GetComponent<T>() : nullptr;
}

// The colour component sits on the racer's first child, not on the racer itself. A missing racer,
// child or component gives null, which StartLevel takes as "leave this one alone".
PlayerColor* BodyColor(const eng::Ref<eng::GameObject>& racer) {
    if (!racer) return nullptr;
    eng::GameObject* body = racer->Child(0);
    return body ? body->GetComponent<PlayerColor>() : nullptr;
}

void Hide(const eng::Ref<eng::GameObject>& object) {
    if (object) object->SetActive(false);
}

}  // namespace

void GameManager::Awake() {
    eng::Engine& e = engine();
    // Arms Reload for this scene; Reload disarms it again on its first call.
    OnceReload = true;
    // The leading :: picks the global class, because the member of the same name hides it inside
    // this class. The same holds for the other lookups written this way.
    GorskAds.Reset(GetComponent<::GorskAds>());

    if (eng::Prefs::HasKey("onceBattle")) _onceBattle = eng::Prefs::GetInt("onceBattle");
    if (eng::Prefs::HasKey("Round")) _round = eng::Prefs::GetInt("Round");
    if (_onceBattle == 1) Hide(notif);

    FadeSceneGo.Reset(fadeScene ? &fadeScene->gameObject() : nullptr);

    if (eng::Prefs::HasKey("Vibrate"))
        eng::Haptics::SetEnabled(eng::Prefs::GetInt("Vibration") == 1);
    if (eng::Prefs::HasKey("Son")) eng::Audio::SetEnabled(eng::Prefs::GetInt("Sound") == 1);
    // After the setting, so a muted game never starts it; asked again on a reload, it plays on.
    eng::Audio::PlayMusic("music");

    Rando = random().Range(100, 200);
    Fpscounter.Reset(On<FPSCounter>(fps));
    FullSizeMate = 2.15f;
    Ads = true;
    Offline.Reset(On<::Offline>(popup));

    // Both lists must be fresh before RandomColor runs, since it erases from the first and appends
    // to the second.
    allColor = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    allColorBis = std::make_shared<std::vector<int>>();
    RandomColor();
    Dontstart = false;

    using Vendors::FacebookSdk;
    // The SDK may already be up when this scene is loaded again, and then only the activation is
    // sent. Otherwise activation waits for the init callback, which checks again because init can
    // end without success.
    if (FacebookSdk::IsInitialized()) {
        FacebookSdk::ActivateApp();
    } else {
        FacebookSdk::Init(
            [] {
                if (FacebookSdk::IsInitialized()) {
                    FacebookSdk::ActivateApp();
                } else {
                    eng::Log::Info("Failed to Initialize the Facebook SDK");
                }
            },
            [](bool) {});
    }

    Wichend = 0;

    EndManager.Reset(GetComponent<::EndManager>());
    ScoreScript.Reset(GetComponent<Score>());
    ColorManager.Reset(GetComponent<::ColorManager>());
    ShopColor.Reset(On<Shop>(shop));
    CollectablesScr.Reset(On<Collectables>(collectables));

    e.screen().SetVSyncCount(0);
    e.screen().SetTargetFrameRate(30);

    // Fixed at 3 on each load, overwriting whatever value was saved.
    Difficulty = 3;
    eng::Prefs::SetInt("NewDifficulty", 3);

    // A first run has no saved value and starts at 1; writing it back creates the key.
    LoseStrike = eng::Prefs::HasKey("LoseStrike") ? eng::Prefs::GetInt("LoseStrike") : 1;
    eng::Prefs::SetInt("LoseStrike", LoseStrike);
    if (losestriketxt) losestriketxt->text = "Lose Streak : " + std::to_string(LoseStrike);
    if (txt) txt->text = "Difficulty : " + std::to_string(Difficulty);

    Junk.Reset(junky ? &junky->transform() : nullptr);
    Wod.Reset(GetComponent<WinOrDead>());
    BonusManager.Reset(GetComponent<::BonusManager>());

    // These flags are static and would keep the last level's values across a scene load. Start in
    // particular would make Update ignore taps.
    Start = false;
    Over = false;
    Faitevogame = false;

    Player.Reset(e.FindWithTag(tags::kPlayer));
    if (Player) Player->transform().SetPosition({2.5f, 0.8f, 0.0f});
    Ennemy.Reset(e.FindWithTag(tags::kEnnemy));
    Ennemy1.Reset(e.FindWithTag(tags::kEnnemy1));
    Ennemy2.Reset(e.FindWithTag(tags::kEnnemy2));
    Ennemy3.Reset(e.FindWithTag(tags::kEnnemy3));

    _pcolor.Reset(BodyColor(Player));
    _ecolor.Reset(BodyColor(Ennemy));
    _e1Color.Reset(BodyColor(Ennemy1));
    if (Ennemy2) _e2Color.Reset(BodyColor(Ennemy2));

    MScore.Reset(GetComponent<Score>());
    Lvl.Reset(GetComponent<Level>());
    LvlPattern.Reset(GetComponent<LevelPattern>());

    eng::GameObject* cam = e.FindWithTag(tags::kMainCamera);
    _mCamFollow.Reset(cam ? cam->GetComponent<CamFollow>() : nullptr);
    Txtstatic = txt;

    // Restartbattle is static, so a request made before a reload is still set here. The click
    // comes last so that whatever it runs finds the references and colours above in place;
    // StartLevel clears the flag.
    if (Restartbattle && btnBattle) btnBattle->Click();
}

void GameManager::Update() {
    // A saved round above 1 turns off the tap start, leaving the level to be started by a direct
    // call to StartLevel.
    if (Start || Dontstart || _round > 1) return;
    const eng::Input& input = engine().input();
    if (input.TouchCount() == 0) return;
    const eng::Touch& touch = input.GetTouch(0);
    if (touch.phase != eng::TouchPhase::Began) return;

    auto& events = eng::ui::EventSystem::Of(engine());
    // The touch counts as a UI tap only if it is over a UI object and something is selected; over
    // a plain, unselected element it can still start the level.
    if (events.IsPointerOverGameObject(touch.fingerId) && events.CurrentSelectedGameObject()) {
        eng::Log::Info("UI");
        return;
    }
    const double y = touch.position.y;
    const double h = engine().screen().Height();
    // Ignores a band of about 9% at the top and bottom of the screen. With a height of 1100, only
    // a y between 100 and 1000 starts the level.
    if (h - h / 1.1 < y && y < h / 1.1) StartLevel();
}

// Does not test Start itself; that check is in Update. The order matters for colours: the player's
// is taken out of the list before the bots are dealt theirs.
void GameManager::StartLevel() {
    Restartbattle = false;
    if (GorskAds) GorskAds->timer = 0.0f;

    _level = Lvl ? Lvl->level : 0;

    Hide(gemUitr);
    Hide(keyManagerUI);

    if (Player) {
        if (eng::GameObject* body = Player->Child(0))
            body->transform().SetLocalPosition({2.5f, 0.7f, 0.0f});
    }
    if (bots) {
        const glm::vec3 spots[3] = {{-5.0f, 0.7f, 0.0f}, {-2.5f, 0.7f, 0.0f}, {5.0f, 0.7f, 0.0f}};
        for (int i = 0; i < 3; ++i) {
            if (eng::GameObject* bot = bots->Child(i)) bot->transform().SetLocalPosition(spots[i]);
        }
        bots->SetActive(true);
    }
    Hide(menuUi);

    // Colours 0 to 6 use the component's own value; 7 and above, or a missing component, fall back
    // to grey.
    MypColor =
        _pcolor && _pcolor->color < 7 ? _pcolor->newcolors : eng::Color32{120, 120, 120, 255};

    // A battle takes its list as it stands. Otherwise the player's colour is removed so that no
    // bot gets it: with 4, 1, 6, 0 dealt first and a player on 1, the bots get 4, 6 and 0.
    if (Battle::BattleOn) {
        allColorBis = StartBattle::BattleColor;
    } else if (_pcolor) {
        auto& dealt = *allColorBis;
        auto it = std::find(dealt.begin(), dealt.end(), _pcolor->color);
        if (it != dealt.end()) dealt.erase(it);
    }

    // The dealt list holds seven colours; a short battle list leaves the extra bots as they are.
    const auto& dealt = *allColorBis;
    auto deal = [&](const eng::Ref<PlayerColor>& c, std::size_t i) {
        if (c && i < dealt.size()) c->ChangeColorBot(dealt[i]);
    };
    deal(_ecolor, 0);
    deal(_e1Color, 1);
    if (Ennemy2) deal(_e2Color, 2);

    if (mRaycaster) mRaycaster->SetEnabled(true);

    KiteflySdk::Analytics::KFAnalytics::NewProgressionEvent(
        KiteflySdk::Analytics::LevelStatus::Start, "Level " + std::to_string(_level), "", -1);

    // From here on Update returns at once, so a later tap cannot start the level again.
    Start = true;
    Hide(startUI);
    Hide(backgroundUI);
    if (_mCamFollow) _mCamFollow->SetEnabled(true);
}

// Moves seven of the nine colours, in random order, into allColorBis. Erasing each pick rules out
// duplicates. Colour 7 is redrawn whenever it comes up, so it stays behind in allColor with one
// other. At least three colours remain at each draw, so there is something other than 7 to find.
void GameManager::RandomColor() {
    eng::Random& rng = random();
    for (int round = 0; round < 7; ++round) {
        const int n = static_cast<int>(allColor.size());
        int index = rng.Range(0, n - 2);
        while (allColor[static_cast<std::size_t>(index)] == 7) index = rng.Range(0, n);
        allColorBis->push_back(allColor[static_cast<std::size_t>(index)]);
        allColor.erase(allColor.begin() + index);
    }
}

// The saved flag keeps the notice hidden in later scenes, where Awake reads it.
void GameManager::OnceBattleNotif() {
    _onceBattle = 1;
    eng::Prefs::SetInt("onceBattle", 1);
    Hide(notif);
}

// Acts once per scene: further calls return until the next Awake arms it. Being static, it takes
// the engine from Current() and gives up if there is none.
void GameManager::Reload() {
    if (!OnceReload) return;
    OnceReload = false;
    eng::Engine* e = eng::Engine::Current();
    if (!e) return;
    // Tweens die without completing; nothing else holds assets on the desktop.
    eng::Tweens(*e).KillAll(false);
    e->LoadScene(e->ActiveSceneIndex());
}

// Covers the first three bots and skips any whose body is missing or inactive. The body is the
// first child, but the BotScript is on the racer itself.
void GameManager::SetFakeMovement(bool on) {
    for (const auto* racer : {&Ennemy, &Ennemy1, &Ennemy2}) {
        if (!*racer) continue;
        eng::GameObject* body = (*racer)->Child(0);
        if (!body || !body->ActiveInHierarchy()) continue;
        if (auto* bot = (*racer)->GetComponent<BotScript>()) bot->fakeMovement = on;
    }
}

void GameManager::Falled() { SetFakeMovement(true); }
void GameManager::Revived() { SetFakeMovement(false); }

void GameManager::AbTestOver() {
    Podium = true;
    Confirm = true;
    if (Txtstatic) Txtstatic->text = Podium ? "True" : "False";
}

void GameManager::RankOver() {
    if (ScoreScript) ScoreScript->RankOver();
}

void GameManager::DiffManager(int) {}  // the difficulty stays 3

// Puts the statics back to their values before any Awake and drops the references to scene
// objects. Podium is the one flag that returns to true. With OnceReload false, Reload does nothing
// until a scene has woken.
void GameManager::ResetStatics() {
    Start = Over = Faitevogame = false;
    Difficulty = LoseStrike = 0;
    Player = Ennemy = Ennemy1 = Ennemy2 = Ennemy3 = nullptr;
    Lvl = nullptr;
    LvlPattern = nullptr;
    MScore = ScoreScript = nullptr;
    Wod = nullptr;
    BonusManager = nullptr;
    Junk = nullptr;
    EndManager = nullptr;
    ColorManager = nullptr;
    CollectablesScr = nullptr;
    ShopColor = nullptr;
    Offline = nullptr;
    Txtstatic = nullptr;
    Wichend = 0;
    Dontstart = false;
    MypColor = {0, 0, 0, 0};
    Ads = false;
    FullSizeMate = 0.0f;
    Fpscounter = nullptr;
    Podium = true;
    Confirm = false;
    Rando = 0;
    FadeSceneGo = nullptr;
    GorskAds = nullptr;
    OnceReload = false;
    Restartbattle = false;
}

namespace {
// An empty reference becomes JSON null. The branch is chosen at compile time: a game object has
// its own name, while a component gives that of the object it sits on.
template <class T>
eng::Json NameOf(const eng::Ref<T>& ref) {
    if (!ref) return nullptr;
    if constexpr (std::is_same_v<T, eng::GameObject>) {
        return ref->name();
    } else {
        return ref->gameObject().name();
    }
}
}  // namespace

eng::Json GameManager::DescribeStatics() {
    return {
        {"Start", Start},
        {"Over", Over},
        {"Faitevogame", Faitevogame},
        {"Difficulty", Difficulty},
        {"LoseStrike", LoseStrike},
        {"Player", NameOf(Player)},
        {"Ennemy", NameOf(Ennemy)},
        {"Ennemy1", NameOf(Ennemy1)},
        {"Ennemy2", NameOf(Ennemy2)},
        {"Ennemy3", NameOf(Ennemy3)},
        {"Lvl", NameOf(Lvl)},
        {"LvlPattern", NameOf(LvlPattern)},
        {"MScore", NameOf(MScore)},
        {"ScoreScript", NameOf(ScoreScript)},
        {"Wod", NameOf(Wod)},
        {"BonusManager", NameOf(BonusManager)},
        {"Junk", NameOf(Junk)},
        {"EndManager", NameOf(EndManager)},
        {"ColorManager", NameOf(ColorManager)},
        {"CollectablesScr", NameOf(CollectablesScr)},
        {"ShopColor", NameOf(ShopColor)},
        {"Offline", NameOf(Offline)},
        {"Txtstatic", NameOf(Txtstatic)},
        {"Wichend", Wichend},
        {"Dontstart", Dontstart},
        {"MypColor", eng::ToJson(MypColor)},
        {"Ads", Ads},
        {"FullSizeMate", FullSizeMate},
        {"Fpscounter", NameOf(Fpscounter)},
        {"Podium", Podium},
        {"Confirm", Confirm},
        {"Rando", Rando},
        {"FadeSceneGo", NameOf(FadeSceneGo)},
        {"GorskAds", NameOf(GorskAds)},
        {"OnceReload", OnceReload},
        {"Restartbattle", Restartbattle},
    };
}

// After the deal, allColor shows the two colours left over. During a battle level, allColorBis
// shows the battle's list instead of the dealt one.
eng::Json GameManager::Describe() const {
    return {{"allColor", allColor},
            {"allColorBis", *allColorBis},
            {"_level", _level},
            {"_round", _round},
            {"_onceBattle", _onceBattle},
            {"_pcolor", NameOf(_pcolor)},
            {"_ecolor", NameOf(_ecolor)},
            {"_e1Color", NameOf(_e1Color)},
            {"_e2Color", NameOf(_e2Color)},
            {"_mCamFollow", NameOf(_mCamFollow)}};
}
