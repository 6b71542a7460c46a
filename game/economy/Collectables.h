#pragma once
// The currency store: the gem total, the keys, the gems won in the race in progress and the
// two gem upgrades (reward multiplier and start size). It saves them in the key-value store,
// pops the gem counter when gems arrive, shows the three-key panel, starts the end-of-race
// payout burst and runs the two rewarded offers. One store per game scene.
#include <string>

#include <glm/glm.hpp>

#include "engine/anim/ease.h"
#include "engine/anim/tween_handle.h"
#include "engine/core/component.h"
#include "engine/core/prefab.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

class PlayerMovement;

class Collectables : public eng::Component {
    ENG_COMPONENT(Collectables)
public:
    // Saved keys and their defaults.
    static constexpr const char* kGemsKey = "Collectables";
    static constexpr const char* kKeysKey = "Keys";
    static constexpr int kDefaultGems = 50;
    static constexpr int kMaxKeys = 6;
    static constexpr int kMaxSizeLevel = 25;
    static constexpr float kSizeStep = 0.022f;
    static constexpr int kPriceStep = 50;

    // Values.
    float score = 100.0f;  // gems won in the race in progress
    float multiplios = 1.0f;
    float sizeios = 0.0f;  // start-size bonus, added to the player's size
    int money = 50;        // price of the next multiplier level
    int moneySize = 50;    // price of the next start-size level

    // Set in the scene.
    bool gem = true;  // the counter shows gems (false: coins)
    eng::Ref<eng::ui::Text> textNb;
    eng::Ease style = eng::Ease::OutBack;
    float time = 0.15f;
    eng::Ref<eng::GameObject> gemImg;
    eng::Ref<eng::GameObject> coinImg;
    const eng::Prefab* gemManager = nullptr;  // the payout burst template (content-owned)
    eng::Ref<eng::GameObject> keyManager;     // children 0, 1, 2: the key icons
    eng::Ref<eng::GameObject> keyParent;      // the flying key's display, switched on by a pickup
    // Empty and filled key icon: a sprite and its tint.
    std::string keyLock = "Key";
    std::string keyUnlock = "Key";
    glm::vec4 keyLockColor{0.36f, 0.42f, 0.55f, 1.0f};
    glm::vec4 keyUnlockColor{1.0f, 0.80f, 0.18f, 1.0f};
    eng::Ref<eng::GameObject> buttonLvl;
    eng::Ref<eng::GameObject> buttonSize;
    eng::Ref<eng::ui::Button> rewarded;
    eng::Ref<eng::ui::Button> nothanks;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Gems.
    void AddGem(int nb, bool inGame);
    void BonusGem(int nb) { AddGem(nb, false); }
    void RemoveGem(int nb);
    void SaveGem();
    int GetGems() const { return _gemNb; }
    void AddGemShop();
    void AddGemFix();

    // Race gems and payout.
    int GameWinner(float mult, int i);
    int RankPodium(float mult);
    int RoundWinner(float mult, int scorus);
    void EndGem(int gameToGive, eng::Ref<eng::GameObject> prevGo, eng::Ref<eng::GameObject> nextGo);
    void NoThanksEndGame() { EndGem(0, {}, {}); }
    void EndGemTransi() { NoThanksEndGame(); }
    void EndGemMult(int totalscore);
    void PopupGem(int thismuch);

    // Keys.
    int GetKeys() const { return _keys; }
    void AddKey(int i, bool fade);
    void RemoveKey(int i);
    void SaveKey();
    void KeysAppear(bool bo);

    // Upgrades.
    void AssignUI();
    void BtnMult();
    void BtnSize();
    void AddMult();
    void AddSize();
    void AddSizeFix(eng::Ref<eng::GameObject> go = {});
    // The icon the gems of a payout fly to: the gem icon, or the coin icon on a coin counter.
    eng::GameObject* CounterIcon() const;
    int LevelMult() const { return _levelMult; }
    int LevelMultSize() const { return _levelMultSize; }

    eng::Json Describe() const override;

    // The gem total as the store holds it (the shops compare prices with it).
    int _gemNb = 0;

private:
    void PopCounter();
    void ShowTotal();
    void SetKeyIcons(bool fadeIn);
    eng::Routine FadeKeysOut();
    eng::GameObject* SpawnBurst(glm::vec2 at, int howmuch, bool finish);

    int _keys = 0;
    int _levelMult = 1;
    int _levelMultSize = 1;
    float _fontsize = 0.0f;
    eng::Ref<eng::Transform> _gemIcon;
    glm::vec3 _gemScale{1.0f};
    eng::SequenceHandle _textSeq;
    eng::SequenceHandle _gemSeq;
    eng::RoutineHandle _keyFade;
    eng::Ref<PlayerMovement> _pm;
};
