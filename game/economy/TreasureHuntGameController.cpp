/*
 * Runs the treasure room, where keys open boxes whose prizes are paid out in one claim. Awake
 * loads keys and totals and settles the hat slot; Start then shuffles which box holds which slot
 * of lootboxRewards. LootboxSelected spends a key and records the slot it found, and when the last
 * key goes, OutOfKeys offers more through an ad. StopLootBox adds up the recorded slots by kind,
 * and ClaimRewards moves them into the stored totals and hands over to the next screen. From then
 * on _claimed keeps boxes shut and the claim from running twice.
 */
#include "game/economy/TreasureHuntGameController.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/anim/tween_system.h"
#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/prefs.h"
#include "engine/ui/rect_transform.h"
#include "game/ads/GorskAds.h"
#include "game/economy/Collectables.h"
#include "game/economy/Lootbox.h"
#include "game/economy/PopupRewardItem.h"
#include "game/economy/Shop2.h"
#include "game/flow/GameManager.h"

namespace TreasureHunt {
namespace {

constexpr float kKeyResetSeconds = 1.0f;
// Longer than kKeyResetSeconds, so after the last key its animation flag is due to reset before
// the offer appears.
constexpr float kOutOfKeysSeconds = 1.2f;
constexpr float kSlideSeconds = 0.5f;
// Tied to the factor 2.0 in CountUp, which makes the fraction reach 1 at 0.5 seconds; change both
// together.
constexpr float kCountUpSeconds = 0.5f;
constexpr float kOfferHeight = 200.0f;  // the claim panel, up while the key offer shows
constexpr float kRestHeight = 100.0f;

// The totals, in the order they are written to the store.
constexpr RewardEnum kSaveOrder[] = {RewardEnum::Gold, RewardEnum::Energy, RewardEnum::Gem1,
                                     RewardEnum::Gem2, RewardEnum::Gem3,   RewardEnum::Gem4,
                                     RewardEnum::Life, RewardEnum::Money};

void SetActive(eng::GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

eng::GameObject* ChildOf(const eng::Ref<eng::GameObject>& parent, int index) {
    return parent ? parent->Child(index) : nullptr;
}

// Slides a panel to a height in its parent: its anchored height when it is an interface
// element, its local height otherwise.
void SlideTo(eng::Engine& engine, eng::GameObject& panel, float height) {
    auto& tweens = eng::Tweens(engine);
    if (auto* rt = panel.GetComponent<eng::ui::RectTransform>()) {
        // An earlier slide may still be running, for example when keys arrive while the panel is
        // rising, and two tweens would then write the same height.
        tweens.KillTweensOf(*rt);
        eng::Ref<eng::ui::RectTransform> ref(rt);
        // The lambdas hold a Ref and check it on each use, because the panel can be destroyed
        // before the half second is over.
        tweens.TweenFloat(
            *rt, [ref] { return ref ? ref->anchoredPosition.y : 0.0f; },
            [ref](float y) {
                if (ref) ref->anchoredPosition.y = y;
            },
            height, kSlideSeconds);
        return;
    }
    tweens.LocalMove(panel.transform(), eng::Axis::Y, height, kSlideSeconds);
}

eng::Animator* AnimatorOf(eng::GameObject* o) {
    return o ? o->GetComponent<eng::Animator>() : nullptr;
}

}  // namespace

const char* RewardName(RewardEnum kind) {
    switch (kind) {
        case RewardEnum::None: return "None";
        case RewardEnum::Gold: return "Gold";
        case RewardEnum::Energy: return "Energy";
        case RewardEnum::Life: return "Life";
        case RewardEnum::Gem1: return "Gem1";
        case RewardEnum::Gem2: return "Gem2";
        case RewardEnum::Gem3: return "Gem3";
        case RewardEnum::Gem4: return "Gem4";
        case RewardEnum::Money: return "Money";
    }
    // Reached only by a value outside the enumeration, so the log line always gets a name.
    return "None";
}

// These strings are the stored keys: renaming one would abandon the total players already have
// under it. None has no key, and the callers stay clear of the null result by looping over
// kSaveOrder, which leaves None out.
const char* GameController::TotalKey(RewardEnum kind) {
    switch (kind) {
        case RewardEnum::Gold: return "totalGold";
        case RewardEnum::Energy: return "totalEnergy";
        case RewardEnum::Life: return "totalLife";
        case RewardEnum::Gem1: return "totalGem1";
        case RewardEnum::Gem2: return "totalGem2";
        case RewardEnum::Gem3: return "totalGem3";
        case RewardEnum::Gem4: return "totalGem4";
        case RewardEnum::Money: return "totalMoney";
        case RewardEnum::None: break;
    }
    return nullptr;
}

eng::ui::Text* GameController::TotalText(RewardEnum kind) const {
    const eng::Ref<eng::ui::Text>* text = nullptr;
    switch (kind) {
        case RewardEnum::Gold: text = &totalGoldText; break;
        case RewardEnum::Energy: text = &totalEnergyText; break;
        case RewardEnum::Life: text = &totalLifeText; break;
        case RewardEnum::Gem1: text = &totalGem1Text; break;
        case RewardEnum::Gem2: text = &totalGem2Text; break;
        case RewardEnum::Gem3: text = &totalGem3Text; break;
        case RewardEnum::Gem4: text = &totalGem4Text; break;
        case RewardEnum::Money: text = &totalMoneyText; break;
        case RewardEnum::None: break;
    }
    // Gives null both for a kind without a label and for a label not set in the scene; CountUp
    // skips either.
    return text && *text ? text->get() : nullptr;
}

// ---- Creation and first frame ---------------------------------------------------------------

void GameController::Awake() {
    // The first controller keeps the static reference; a later one does not replace it.
    if (!ins) ins.Reset(this);
    _collectables = GameManager::CollectablesScr;
    // A local copy of the player's keys. LootboxSelected and AddKey change this count and the one
    // in _collectables by the same amount, and must go on doing so.
    keyCount = _collectables ? _collectables->GetKeys() : 0;
    ShowKeys();

    for (RewardEnum kind : kSaveOrder) {
        const char* key = TotalKey(kind);
        const int fallback = kind == RewardEnum::Gold ? kDefaultGold : 0;
        // Seeds only a missing key, so gold starts at kDefaultGold once and a stored total, even
        // zero, is left alone.
        if (!eng::Prefs::HasKey(key)) eng::Prefs::SetInt(key, fallback);
        _total[Slot(kind)] = eng::Prefs::GetInt(key, fallback);
    }
    eng::Prefs::Save();
    // The handle is kept so that ClaimRewards can stop this run before starting its own.
    _countUp = StartRoutine(CountUp());

    // The shop has to be looked up before ChooseHatPrize, which treats every hat as owned when
    // there is no shop.
    if (!shopus) shopus.Reset(engine().FindObjectOfType<Shop2>(true));
    ChooseHatPrize();
}

void GameController::ChooseHatPrize() {
    if (lootboxRewards.size() <= kHatSlot) return;  // no hat slot in this table
    auto owned = [this](int hat) { return !shopus || shopus->GetIsPurchased(hat); };
    bool anyFree = false;
    // This scan makes the random draw below certain to have something to find: with every hat
    // owned, the while loop would never end.
    for (int hat = 0; hat < kHatChoices && !anyFree; ++hat) anyFree = !owned(hat);
    MultiDimensionalRewards& slot = lootboxRewards[kHatSlot];
    if (anyFree) {
        // Draws again until a free hat comes up, so no free hat is favoured over another. If only
        // hat 2 is free, draws of 0 and 1 are thrown away.
        int hat = random().Range(0, kHatChoices);
        while (owned(hat)) hat = random().Range(0, kHatChoices);
        _thisSkin = hat;
        _hatPrize = true;
        const std::string picture = static_cast<std::size_t>(hat) < skins.size()
                                        ? skins[static_cast<std::size_t>(hat)]
                                        : std::string();
        _prizePicture = picture;
        if (skinReward) skinReward->sprite = picture;
        // Only the pictures change here. The slot keeps the reward type and amount from its table,
        // and StopLootBox counts them like those of any other slot.
        slot.icon = picture;
        slot.confetiIcon = picture;
        return;
    }
    // Every hat is owned: the slot pays gold, pictured like the slot before it.
    _hatPrize = false;
    // Reads the slot before the hat's, so kHatSlot must be at least 1.
    const MultiDimensionalRewards& before = lootboxRewards[kHatSlot - 1];
    slot.rewardType = RewardEnum::Gold;
    slot.icon = before.icon;
    slot.confetiIcon = before.confetiIcon;
    slot.rewardAmount = kAllHatsGold;
}

void GameController::Start() {
    const int n = static_cast<int>(lootboxRewards.size());
    if (lootboxTemplate) {
        // Stops at the shorter of the two lists. Each box goes under its container, where
        // LootboxSelected expects it as child 0.
        for (int i = 0; i < n && i < static_cast<int>(lootboxContainers.size()); ++i) {
            if (const auto& container = lootboxContainers[static_cast<std::size_t>(i)])
                engine().Instantiate(*lootboxTemplate, &container->transform());
        }
    }
    _lootboxIndex.resize(static_cast<std::size_t>(n));
    // Starts as the identity, so whatever swaps follow, each box number appears exactly once.
    for (int i = 0; i < n; ++i) _lootboxIndex[static_cast<std::size_t>(i)] = i;
    // Fisher-Yates from the front: element i trades places with one at or after it.
    for (int i = 0; i + 1 < n; ++i) {
        // The upper bound is exclusive, which keeps i + r below n. For n = 3, drawing 2 and then 0
        // turns 0,1,2 into 2,1,0. A draw of 0 leaves the element in place, which a fair shuffle
        // has to allow.
        const int r = random().Range(0, n - i);
        std::swap(_lootboxIndex[static_cast<std::size_t>(i)],
                  _lootboxIndex[static_cast<std::size_t>(i + r)]);
    }
    // Slot i is now found in box _lootboxIndex[i]. With the order 2,1,0, tapping box 2 pays slot
    // 0.
    for (int i = 0; i < n; ++i)
        lootboxRewards[static_cast<std::size_t>(i)].lootboxId =
            _lootboxIndex[static_cast<std::size_t>(i)];
}

void GameController::OnDestroy() {
    // Clears the static reference only if it is this object's, so destroying a second controller
    // does not unhook the first.
    if (ins.get() == this) ins.Reset(nullptr);
}

void GameController::ShowKeys() {
    if (keyCountText) keyCountText->text = std::to_string(keyCount);
}

// ---- Opening a box ---------------------------------------------------------------------------

void GameController::LootboxSelected(int index) {
    // A tap without keys or after the claim opens nothing, but still goes on to the key reset at
    // the end.
    if (keyCount > 0 && !_claimed) {
        if (auto* key = AnimatorOf(keyObject.get())) key->SetBool("KeyUsed", true);
        _openedLootboxCount += 1;

        int found = -1;
        // The tap gives a box number, while rewards are stored by slot, so the slot is found by
        // the id that Start dealt out.
        for (std::size_t i = 0; i < lootboxRewards.size(); ++i) {
            if (lootboxRewards[i].lootboxId == index) {
                found = static_cast<int>(i);
                break;
            }
        }
        eng::GameObject* container =
            index >= 0 && index < static_cast<int>(lootboxContainers.size())
                ? lootboxContainers[static_cast<std::size_t>(index)].get()
                : nullptr;
        if (found >= 0 && container) {
            const MultiDimensionalRewards& slot = lootboxRewards[static_cast<std::size_t>(found)];
            // The hat prize is the slot showing the prize's picture.
            const bool hat = _hatPrize && found == kHatSlot && _prizePicture == slot.icon;
            // The hat is handed over as the box opens; the slot's amount waits for StopLootBox.
            if (hat && shopus) shopus->IWinThisOne(_thisSkin);

            eng::Log::Info("Selected lootbox contains " + std::to_string(slot.rewardAmount) + " " +
                           RewardName(slot.rewardType));
            eng::GameObject* box = container->Child(0);
            if (auto* anim = AnimatorOf(box)) anim->Play("Loot Box Open");
            // The container's parent holds two looks, child 0 before opening and child 1 after.
            if (eng::Transform* holder = container->transform().Parent()) {
                SetActive(holder->gameObject().Child(0), false);
                SetActive(holder->gameObject().Child(1), true);
            }
            if (auto* lootbox = box ? box->GetComponent<Lootbox>() : nullptr) {
                if (lootbox->rewardImage) {
                    lootbox->rewardImage->sprite = slot.icon;
                    if (hat) {
                        // The hat picture is shown at double size and moved to x = 108, through
                        // the anchored position if it has a RectTransform and the local position
                        // if not.
                        lootbox->rewardImage->transform().SetLocalScale(glm::vec3(2.0f));
                        if (auto* rt = lootbox->rewardImage->GetComponent<eng::ui::RectTransform>())
                            rt->anchoredPosition = {108.0f, 0.0f};
                        else
                            lootbox->rewardImage->transform().SetLocalPosition({108, 0, 0});
                    }
                }
                if (lootbox->rewardText) {
                    lootbox->rewardText->text = std::to_string(slot.rewardAmount);
                    // Scaling the text to zero hides the amount, as a hat is not a quantity.
                    if (hat) lootbox->rewardText->transform().SetLocalScale(glm::vec3(0.0f));
                }
            }
            // Stores the slot and not the box number, so StopLootBox can index lootboxRewards with
            // it directly.
            _selectedRewardIds.push_back(found);
        }
        keyCount -= 1;
        if (_collectables) _collectables->RemoveKey(1);
        ShowKeys();
        // Going from 2 keys to 1 only logs; going from 1 to 0 starts the wait for the key offer.
        if (keyCount > 0)
            eng::Log::Info("Player can continue to open lootboxes");
        else
            StartRoutine(OutOfKeys());
    }
    // Each tap restarts the wait. With taps at 0 and 0.6 seconds, the flag clears at about 1.6
    // instead of 1.0, so an old timer cannot cut a new animation short.
    if (_keyReset) StopRoutine(_keyReset);
    _keyReset = StartRoutine(ResetKey());
}

eng::Routine GameController::ResetKey() {
    co_await eng::WaitSeconds{kKeyResetSeconds};
    if (auto* key = AnimatorOf(keyObject.get())) key->SetBool("KeyUsed", false);
}

eng::Routine GameController::OutOfKeys() {
    co_await eng::WaitSeconds{kOutOfKeysSeconds};
    if (keyCount > 0 || _claimed) co_return;  // keys arrived or the visit ended meanwhile
    SetActive(noMoreKeyLabel.get(), true);
    eng::GameObject* offer = ChildOf(noMoreKeyLabel, 0);
    // The panel rises only while the offer, child 0, is switched on. AddKey switches it off and
    // this routine turns only child 1 back on, so after one ad reward the next shortage leaves the
    // panel at rest.
    if (offer && offer->ActiveSelf() && lootBoxCan) SlideTo(engine(), *lootBoxCan, kOfferHeight);
    SetActive(ChildOf(noMoreKeyLabel, 1), true);
    SetActive(noMoreKeyText.get(), true);
}

// ---- More keys -------------------------------------------------------------------------------

void GameController::AddKeyReward(eng::Ref<eng::GameObject> go) {
    // Without an ad service the request is dropped and no keys are given.
    if (!GameManager::GorskAds) return;
    // The ad may answer after the scene reloads: the room is checked, never assumed.
    eng::Ref<GameController> self(this);
    GameManager::GorskAds->LaunchRewarded(
        "Key",
        [self] {
            if (self) self->AddKey();
        },
        "Keys", kAdKeys, go);
}

void GameController::AddKey() {
    if (_collectables) {
        _collectables->AddKey(kAdKeys, false);
        // Keys the player watched an ad for are kept even if the visit ends unopened.
        _collectables->SaveKey();
    }
    // Raises the local count by the amount given to _collectables. An OutOfKeys still waiting sees
    // a count above zero and ends without showing the offer.
    keyCount += kAdKeys;
    ShowKeys();
    SetActive(ChildOf(noMoreKeyLabel, 0), false);
    SetActive(ChildOf(noMoreKeyLabel, 1), false);
    if (lootBoxCan) SlideTo(engine(), *lootBoxCan, kRestHeight);
}

// ---- The claim -------------------------------------------------------------------------------

void GameController::StopLootBox() {
    // A claim ends the visit: a second tap would pay the same boxes again.
    if (_claimed) return;
    _claimed = true;
    // Sums start from zero and grow per kind: opened slots of 50 gold, 100 gold and 1 Gem1 give
    // 150 gold and 1 Gem1.
    _collected.fill(0);
    for (int id : _selectedRewardIds) {
        const MultiDimensionalRewards& slot = lootboxRewards[static_cast<std::size_t>(id)];
        if (slot.rewardType == RewardEnum::None) continue;
        _collected[Slot(slot.rewardType)] += slot.rewardAmount;
        // The last opened slot of a kind wins; its icon stands for the whole sum in the popup.
        _kindIndex[Slot(slot.rewardType)] = id;
    }
    const int gold = _collected[Slot(RewardEnum::Gold)];
    // A positive sum means a gold slot was opened, so its _kindIndex was set in the loop above.
    if (gold >= 1) {
        SpawnPopup(lootboxRewards[static_cast<std::size_t>(_kindIndex[Slot(RewardEnum::Gold)])],
                   gold);
    }
    ClaimRewards(WinUI);
    _openedLootboxCount = 0;
}

void GameController::SpawnPopup(const MultiDimensionalRewards& slot, int amount) {
    // The popup is decoration: without a template or parent it is skipped and the claim goes on.
    if (!popupRewardItem || !popupParent) return;
    auto& line = engine().Instantiate(*popupRewardItem, &popupParent->transform());
    if (auto* item = line.GetComponent<PopupRewardItem>()) {
        if (item->rewardIcon) item->rewardIcon->sprite = slot.icon;
        if (item->rewardAmount) item->rewardAmount->text = std::to_string(amount);
    }
}

void GameController::ClaimRewards(eng::Ref<eng::GameObject> go) {
    for (std::size_t k = 1; k < kRewardKinds; ++k) {
        // The old total is kept as the starting point of the count-up. With 200 gold held, 150
        // collected and a multiplier of 1, the label climbs from 200 to 350.
        _previous[k] = _total[k];
        _total[k] += _collected[k] * _rewardMultiplier;
    }
    // The multiplier is good for one claim only.
    _rewardMultiplier = 1;
    // The running totals are kept from one visit to the next.
    SaveTotals();
    // A count-up still running from Awake would write the same labels and, on finishing, set
    // _previous to the new totals, which would cut the new animation short.
    if (_countUp) StopRoutine(_countUp);
    _countUp = StartRoutine(CountUp());
    SetActive(claimRewardConfetti.get(), true);

    // The object switched off at the end is this one's parent, the whole room; without a parent
    // the reference is empty and that step is skipped.
    eng::Transform* parent = transform().Parent();
    eng::Ref<eng::GameObject> room(parent ? &parent->gameObject() : nullptr);
    const int gold = _collected[Slot(RewardEnum::Gold)];
    if (gold > 0 && _collectables) {
        // The gems fly to the counter; then the room gives way to the win screen.
        _collectables->EndGem(gold, room, go);
        return;
    }
    // No gold found: nothing to pay here, and the race's own payout is the win screen's.
    if (room) room->SetActive(false);
    if (go) go->SetActive(true);
}

void GameController::SaveTotals() {
    for (RewardEnum kind : kSaveOrder) {
        // TotalKey is never null here, because kSaveOrder has no None.
        eng::Prefs::SetInt(TotalKey(kind), _total[Slot(kind)]);
        eng::Prefs::Save();
    }
}

// Moves each label in a straight line from _previous to _total. From 200 to 350, 0.25 seconds in
// gives a fraction of 0.5 and shows 275. The first pass runs with no time elapsed and shows the
// old total.
eng::Routine GameController::CountUp() {
    float elapsed = 0.0f;
    while (elapsed < kCountUpSeconds) {
        const float f = elapsed * 2.0f;
        for (RewardEnum kind : kSaveOrder) {
            if (eng::ui::Text* t = TotalText(kind)) {
                const float from = static_cast<float>(_previous[Slot(kind)]);
                const float to = static_cast<float>(_total[Slot(kind)]);
                t->text = std::to_string(static_cast<int>(std::floor(from + (to - from) * f)));
            }
        }
        co_await eng::NextFrame{};
        elapsed += time().DeltaTime();
    }
    // Makes the two equal, so another run without new rewards shows no movement.
    _previous = _total;
    // The last animated frame stops short of the full fraction, so the exact integers are written
    // here.
    for (RewardEnum kind : kSaveOrder) {
        if (eng::ui::Text* t = TotalText(kind)) t->text = std::to_string(_total[Slot(kind)]);
    }
    SaveTotals();
}

// ---- Statics and reports --------------------------------------------------------------------

void GameController::ResetStatics() { ins.Reset(nullptr); }

eng::Json GameController::DescribeStatics() { return {{"ins", static_cast<bool>(ins)}}; }

// Under "order", position i is a slot and the value its box; "opened" lists slots, not boxes, in
// the order they were found.
eng::Json GameController::Describe() const {
    eng::Json opened = eng::Json::array();
    for (int id : _selectedRewardIds) opened.push_back(id);
    eng::Json order = eng::Json::array();
    for (int id : _lootboxIndex) order.push_back(id);
    eng::Json totals = eng::Json::object();
    for (RewardEnum kind : kSaveOrder) totals[TotalKey(kind)] = _total[Slot(kind)];
    return {{"keyCount", keyCount},
            {"opened", opened},
            {"order", order},
            {"openedLootboxCount", _openedLootboxCount},
            {"collectedGold", _collected[Slot(RewardEnum::Gold)]},
            {"totals", totals},
            {"thisSkin", _thisSkin},
            {"hatPrize", _hatPrize},
            {"claimed", _claimed}};
}

}  // namespace TreasureHunt
