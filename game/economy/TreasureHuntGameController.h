#pragma once
// The lootbox room, reached from a won level with three keys or more. A row of closed boxes
// each hides one reward of the room's table, dealt in a fresh random order every visit; a tap
// on a box spends a key and opens it. Out of keys, the room offers three more for a rewarded
// ad. The claim pays the gold found into the gem balance with the payout burst and moves on to
// the win screen. One slot of the table holds a hat the player does not own yet.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/prefab.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

class Collectables;
class Shop2;

namespace TreasureHunt {

enum class RewardEnum : std::int32_t {
    None = 0,
    Gold = 1,
    Energy = 2,
    Life = 3,
    Gem1 = 4,
    Gem2 = 5,
    Gem3 = 6,
    Gem4 = 7,
    Money = 8,
};
inline constexpr int kRewardKinds = 9;  // None included

// "Gold", "Energy" ... as the log names a kind.
const char* RewardName(RewardEnum kind);

// One row of the reward table.
struct MultiDimensionalRewards {
    RewardEnum rewardType = RewardEnum::None;
    std::string icon;         // sprite shown in the opened box and in the popup
    std::string confetiIcon;  // picture for the confetti
    int rewardAmount = 0;
    int lootboxId = 0;  // the container that holds this reward in this visit
};

class GameController : public eng::Component {
    ENG_COMPONENT(GameController)
public:
    // The slot that holds the hat prize, and the gold it pays once every hat is owned.
    static constexpr int kHatSlot = 8;
    static constexpr int kHatChoices = 9;  // hats 0 to 8 can be won
    static constexpr int kAllHatsGold = 900;
    static constexpr int kAdKeys = 3;
    static constexpr int kDefaultGold = 100;
    // Saved running totals, by kind.
    static const char* TotalKey(RewardEnum kind);

    // The first room of the scene.
    static inline eng::Ref<GameController> ins;

    // Set in the scene.
    std::vector<MultiDimensionalRewards> lootboxRewards;       // slot 8 is the hat slot
    const eng::Prefab* lootboxTemplate = nullptr;              // the closed box (content-owned)
    std::vector<eng::Ref<eng::GameObject>> lootboxContainers;  // one per slot
    eng::Ref<eng::GameObject> keyObject;                       // animator bool "KeyUsed"
    eng::Ref<eng::ui::Text> keyCountText;
    eng::Ref<eng::GameObject> noMoreKeyLabel;  // [0] the key offer, [1] the claim hint
    eng::Ref<eng::GameObject> noMoreKeyText;
    eng::Ref<eng::GameObject> lootBoxCan;  // slides up while the key offer shows
    eng::Ref<eng::GameObject> popupParent;
    const eng::Prefab* popupRewardItem = nullptr;  // a PopupRewardItem (content-owned)
    eng::Ref<eng::GameObject> claimRewardConfetti;
    eng::Ref<eng::ui::Text> totalGoldText;
    eng::Ref<eng::ui::Text> totalEnergyText;
    eng::Ref<eng::ui::Text> totalLifeText;
    eng::Ref<eng::ui::Text> totalGem1Text;
    eng::Ref<eng::ui::Text> totalGem2Text;
    eng::Ref<eng::ui::Text> totalGem3Text;
    eng::Ref<eng::ui::Text> totalGem4Text;
    eng::Ref<eng::ui::Text> totalMoneyText;
    eng::Ref<Shop2> shopus;  // the hat shop
    eng::Ref<eng::ui::Image> skinReward;
    std::vector<std::string> skins;  // hat pictures, by hat-shop index
    eng::Ref<eng::GameObject> WinUI;

    int keyCount = 0;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The tap on box `index`.
    void LootboxSelected(int index);
    // The key offer: a rewarded ad that pays three keys.
    void AddKeyReward(eng::Ref<eng::GameObject> go);
    void AddKey();
    // The claim: pays what was found and ends the visit.
    void StopLootBox();
    void ClaimRewards(eng::Ref<eng::GameObject> go);

    // Run-time state, for the scene's checks and the tests.
    const std::vector<int>& SelectedRewardIds() const { return _selectedRewardIds; }
    const std::vector<int>& LootboxIndex() const { return _lootboxIndex; }
    int OpenedLootboxCount() const { return _openedLootboxCount; }
    int Collected(RewardEnum kind) const { return _collected[Slot(kind)]; }
    int Total(RewardEnum kind) const { return _total[Slot(kind)]; }
    int ThisSkin() const { return _thisSkin; }
    bool HasHatPrize() const { return _hatPrize; }
    bool Claimed() const { return _claimed; }

    static void ResetStatics();
    static eng::Json DescribeStatics();
    eng::Json Describe() const override;

private:
    static std::size_t Slot(RewardEnum kind) {
        const auto i = static_cast<std::size_t>(kind);
        return i < kRewardKinds ? i : 0;
    }
    eng::ui::Text* TotalText(RewardEnum kind) const;
    void ShowKeys();
    void ChooseHatPrize();
    void SaveTotals();
    void SpawnPopup(const MultiDimensionalRewards& slot, int amount);
    eng::Routine CountUp();
    eng::Routine OutOfKeys();
    eng::Routine ResetKey();

    eng::Ref<Collectables> _collectables;
    std::vector<int> _selectedRewardIds;
    std::array<int, kRewardKinds> _collected{};
    std::array<int, kRewardKinds> _kindIndex{};  // last opened slot of each kind
    std::array<int, kRewardKinds> _previous{};
    std::array<int, kRewardKinds> _total{};
    std::vector<int> _lootboxIndex;
    int _openedLootboxCount = 0;
    int _rewardMultiplier = 1;
    int _thisSkin = 0;
    std::string _prizePicture;
    bool _hatPrize = false;
    bool _claimed = false;
    eng::RoutineHandle _countUp;
    eng::RoutineHandle _keyReset;
};

}  // namespace TreasureHunt
