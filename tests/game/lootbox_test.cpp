// The lootbox room through the real game scene: entered from a won level with three keys, its
// boxes dealt from the reward table, a key spent per box, three more keys for an ad, the claim
// paid into the gem balance with the totals kept, then the win screen and the next level.
#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "fake_mediation.h"
#include "game/economy/Collectables.h"
#include "game/economy/GemManager.h"
#include "game/economy/LootKeysManager.h"
#include "game/economy/Lootbox.h"
#include "game/economy/PopupRewardItem.h"
#include "game/economy/Shop2.h"
#include "game/economy/TreasureHuntGameController.h"
#include "game/flow/GameManager.h"
#include "game/flow/Level.h"
#include "game/outcome/WinOrDead.h"
#include "scene_fixture.h"

namespace {

using TreasureHunt::GameController;
using TreasureHunt::RewardEnum;

// Gives the tests a won race that leads into the room, and lookups that go from a slot of the
// reward table to the box on screen and back. The deal differs between visits, so a test asks for
// boxes by what they hold instead of by fixed numbers.
class LootboxTest : public GameSceneTest {
protected:
    Collectables& Store() { return *GameManager::CollectablesScr; }
    WinOrDead& Wod() { return *GameManager::Wod; }
    // Usable only once the room exists, which WinWithKeys asserts before it returns.
    GameController& Room() { return *GameController::ins; }
    // True only if the object and its parents are active. An object that doesn't exist counts as
    // not shown, so a false result doesn't prove that the name is in the scene.
    bool Shown(const char* name) {
        auto* o = engine.FindIncludingInactive(name);
        return o && o->ActiveInHierarchy();
    }
    // Presses the button by name. If there is none, the assertion leaves only this helper and the
    // test continues as failed.
    void Click(const std::string& name) {
        auto* b = Find<eng::ui::Button>(name.c_str());
        ASSERT_NE(b, nullptr) << name;
        b->Click();
    }
    // A race won on the podium while holding `keys` keys, up to the room opening.
    void WinWithKeys(int keys) {
        Boot();
        ads.Attach();
        Tap({600.0f, 896.0f});  // the level starts
        ASSERT_TRUE(GameManager::Start);
        Store().AddKey(keys, false);
        Wod().players = {GameManager::Player, GameManager::Ennemy, GameManager::Ennemy1,
                         GameManager::Ennemy2};
        Wod().YouWin(100, GameManager::Player->transform(), 0.0f, false, true);
        // Read after YouWin and before the room opens: the race's gems are not yet in the balance
        // here. Later tests expect the balance to grow by exactly this amount, and only from the
        // win screen.
        raceGems = static_cast<int>(Store().score);
        gemsBefore = Store().GetGems();
        Frames(75);  // 2.25 s, the "End" interstitial, the level advance
        ASSERT_TRUE(Shown("Treasure"));
        ASSERT_TRUE(GameController::ins);
    }
    // The box that holds slot `slot` in this visit.
    int BoxOf(int slot) {
        // The index in lootboxRewards is the slot, whose contents follow the reward table;
        // lootboxId says which box on screen it was dealt to. Slot 8 is the one for the hat.
        return Room().lootboxRewards.at(static_cast<std::size_t>(slot)).lootboxId;
    }
    // The first `n` boxes that hold gold.
    std::vector<int> GoldBoxes(int n) {
        // Goes through the boxes in screen order, so a longer list begins with the shorter one:
        // GoldBoxes(3)[2] is the next box after those of GoldBoxes(2). It may return fewer than
        // `n`, but slots 0 to 7 hold gold, so three are there.
        std::vector<int> out;
        for (int box = 0; box < 9 && static_cast<int>(out.size()) < n; ++box) {
            const auto& slots = Room().lootboxRewards;
            auto it = std::find_if(slots.begin(), slots.end(),
                                   [box](const auto& s) { return s.lootboxId == box; });
            if (it != slots.end() && it->rewardType == RewardEnum::Gold) out.push_back(box);
        }
        return out;
    }
    // Takes a box number, not a slot, and gives -1 if no slot was dealt to that box.
    int AmountIn(int box) {
        for (const auto& s : Room().lootboxRewards) {
            if (s.lootboxId == box) return s.rewardAmount;
        }
        return -1;
    }
    // The box is a copy placed under the third child of its slot object. Null comes back if any
    // step on that path is missing.
    TreasureHunt::Lootbox* BoxAt(int box) {
        auto* slot = engine.FindIncludingInactive("Slot" + std::to_string(box));
        auto* container = slot ? slot->Child(2) : nullptr;
        auto* copy = container ? container->Child(0) : nullptr;
        return copy ? copy->GetComponent<TreasureHunt::Lootbox>() : nullptr;
    }
    // Stops at the first frame in which the object shows, but doesn't fail when the frames run
    // out, so the caller has to check afterwards.
    void UntilShown(const char* name, int frames = 150) {
        for (int i = 0; i < frames && !Shown(name); ++i) Frames(1);
    }

    testing_ads::FakeMediation ads;
    int raceGems = 0;
    // The balance before the room pays anything; WinWithKeys sets it together with raceGems.
    int gemsBefore = 0;
};

TEST_F(LootboxTest, ThreeKeysOpenNineBoxesDealtFromTheRewardTable) {
    // An empty store makes this visit the first one, which is when the totals are created.
    eng::Prefs::DeleteAll();
    WinWithKeys(3);
    GameController& room = Room();
    EXPECT_EQ(room.keyCount, 3);
    EXPECT_EQ(Find<eng::ui::Text>("KeyCount")->text, "3");
    // First creation writes the totals: 100 gold, nothing else.
    EXPECT_EQ(eng::Prefs::GetInt("totalGold", -1), 100);
    for (const char* key : {"totalEnergy", "totalLife", "totalMoney", "totalGem1", "totalGem2",
                            "totalGem3", "totalGem4"})
        EXPECT_EQ(eng::Prefs::GetInt(key, -1), 0) << key;
    // Nine slots, each in its own box, every box copied once.
    ASSERT_EQ(room.lootboxRewards.size(), 9u);
    // The order is shuffled, so it is sorted and compared with 0 to 8: each box number must occur
    // exactly once.
    std::vector<int> order = room.LootboxIndex();
    std::sort(order.begin(), order.end());
    std::vector<int> all(9);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(order, all);
    for (int box = 0; box < 9; ++box) EXPECT_NE(BoxAt(box), nullptr) << box;
    std::vector<int> gold;
    // Amounts belong to slots and don't depend on the shuffle, so they can be compared in table
    // order. Slot 8 is left out because it holds a hat or a larger sum.
    for (int i = 0; i < 8; ++i)
        gold.push_back(room.lootboxRewards[static_cast<std::size_t>(i)].rewardAmount);
    EXPECT_EQ(gold, (std::vector<int>{25, 50, 50, 75, 100, 150, 200, 300}));
}

TEST_F(LootboxTest, EachBoxSpendsAKeyShowsItsRewardAndIsTakenOutOfReach) {
    WinWithKeys(3);
    // Gold boxes are used because the hat box shows no amount, which would break the text check
    // below.
    const std::vector<int> boxes = GoldBoxes(2);
    ASSERT_EQ(boxes.size(), 2u);
    Click("BtnLootbox" + std::to_string(boxes[0]));
    EXPECT_EQ(Room().keyCount, 2);
    EXPECT_EQ(Store().GetKeys(), 2);
    EXPECT_EQ(eng::Prefs::GetInt("Keys"), 2);  // spent keys are saved at once
    EXPECT_EQ(BoxAt(boxes[0])->rewardText->text, std::to_string(AmountIn(boxes[0])));
    EXPECT_EQ(BoxAt(boxes[0])->rewardImage->sprite, "Coin");
    EXPECT_FALSE(Shown(("BtnLootbox" + std::to_string(boxes[0])).c_str()));
    EXPECT_TRUE(Shown("KeyCount"));
    EXPECT_EQ(Find<eng::ui::Text>("KeyCount")->text, "2");
    // The box still closed waits for its tap.
    EXPECT_EQ(BoxAt(boxes[1])->rewardText->text, "");
    EXPECT_TRUE(Shown(("BtnLootbox" + std::to_string(boxes[1])).c_str()));
    // With no key left a tap opens nothing.
    Click("BtnLootbox" + std::to_string(boxes[1]));
    // The third gold box, still closed at this point, takes the last key.
    Click("BtnLootbox" + std::to_string(GoldBoxes(3)[2]));
    EXPECT_EQ(Room().keyCount, 0);
    const int before = static_cast<int>(Room().SelectedRewardIds().size());
    // Calls the room directly for the hat slot's box, which has not been opened, so the refusal
    // can come only from the lack of keys. The keys must also stay at 0 and not go below.
    Room().LootboxSelected(BoxOf(8));
    EXPECT_EQ(static_cast<int>(Room().SelectedRewardIds().size()), before);
    EXPECT_EQ(Store().GetKeys(), 0);
}

TEST_F(LootboxTest, TheClaimPaysTheGoldSavesTheTotalsThenTheWinScreenPaysTheRace) {
    // Starts the saved total at 100, which the sums below rely on. Boxes of 25, 50 and 75, for
    // instance, would make 150 and a total of 250.
    eng::Prefs::DeleteAll();
    WinWithKeys(3);
    const std::vector<int> boxes = GoldBoxes(3);
    int gold = 0;
    for (int box : boxes) {
        Click("BtnLootbox" + std::to_string(box));
        gold += AmountIn(box);
    }
    // The level was already advanced before the room opened, so neither the claim nor the reload
    // may change this number.
    const int level = GameManager::Lvl->level;
    // Turns false when the scene is replaced. It tells a room that is merely hidden, as after the
    // claim, from a real reload after the win screen.
    eng::Ref<GameController> room(&Room());
    Click("BtnTreasureClaim");
    // One popup line with the gold found.
    auto* line = engine.FindObjectOfType<TreasureHunt::PopupRewardItem>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->rewardAmount->text, std::to_string(gold));
    EXPECT_TRUE(Shown("ClaimConfetti"));
    EXPECT_EQ(eng::Prefs::GetInt("totalGold"), 100 + gold);  // kept for the next visit
    Click("BtnTreasureClaim");                               // a second claim pays nothing
    // The gold takes some frames to reach the balance, so the totals are checked only after the
    // win screen has come up.
    UntilShown("WinPanel");
    // The gold arrived and was saved; the room gave way to the win screen, same scene.
    ASSERT_TRUE(room);
    EXPECT_TRUE(Shown("WinPanel"));
    EXPECT_FALSE(Shown("Treasure"));
    EXPECT_EQ(Store().GetGems(), gemsBefore + gold);
    EXPECT_EQ(eng::Prefs::GetInt("Collectables"), gemsBefore + gold);
    EXPECT_EQ(GameManager::Lvl->level, level);
    // The win screen pays the race's gems, then the next level loads.
    Frames(90);
    Click("BtnNoThanks");
    for (int i = 0; i < 200 && room; ++i) Frames(1);
    EXPECT_FALSE(room);  // reloaded
    // Lets the new scene start before its level is read through GameManager.
    Frames(2);
    ASSERT_TRUE(GameManager::Lvl);
    EXPECT_EQ(GameManager::Lvl->level, level);
    EXPECT_EQ(eng::Prefs::GetInt("level"), level);
    // Both payments are in the store by now: the gold from the room and the race's gems from the
    // win screen.
    EXPECT_EQ(eng::Prefs::GetInt("Collectables"), gemsBefore + gold + raceGems);
    EXPECT_EQ(eng::Prefs::GetInt("totalGold"), 100 + gold);
}

TEST_F(LootboxTest, AClaimWithNoGoldGoesStraightToTheWinScreen) {
    WinWithKeys(3);
    Click("BtnTreasureClaim");
    // No frame is stepped after the click: without gold the room closes within the claim itself,
    // and the unused keys stay with the player.
    EXPECT_EQ(engine.FindObjectOfType<GemManager>(), nullptr);  // nothing to pay here
    EXPECT_EQ(engine.FindObjectOfType<TreasureHunt::PopupRewardItem>(), nullptr);
    EXPECT_FALSE(Shown("Treasure"));
    EXPECT_TRUE(Shown("WinPanel"));
    EXPECT_EQ(Store().GetGems(), gemsBefore);
    EXPECT_EQ(Store().GetKeys(), 3);
    // The race's gems are still to be paid by the win screen.
    Frames(90);
    Click("BtnNoThanks");
    for (int i = 0; i < 120; ++i) Frames(1);
    EXPECT_EQ(eng::Prefs::GetInt("Collectables"), gemsBefore + raceGems);
}

// Pairs an ad's outcome with the number of keys the player should hold afterwards.
struct AdCase {
    testing_ads::FakeMediation::Rewarded answer;
    int keysAfter;
};

class LootboxAdTest : public LootboxTest, public ::testing::WithParamInterface<AdCase> {};

TEST_P(LootboxAdTest, OutOfKeysTheRoomOffersThreeMoreForAnAd) {
    WinWithKeys(3);
    // Three boxes use up all three keys, which is what brings up the offer.
    for (int box : GoldBoxes(3)) Click("BtnLootbox" + std::to_string(box));
    EXPECT_FALSE(Shown("NoMoreKeyLabel"));
    Frames(40);  // 1.2 s, then the slide
    EXPECT_TRUE(Shown("NoMoreKeyLabel"));
    EXPECT_TRUE(Shown("BtnMoreKeys"));
    EXPECT_TRUE(Shown("NoMoreKeyText"));
    Frames(20);
    auto* can = Find<eng::ui::RectTransform>("LootBoxCan");
    // The offer moves this panel to 200, and a granted reward brings it back to 100.
    EXPECT_FLOAT_EQ(can->anchoredPosition.y, 200.0f);

    // The answer has to be in place before the click that asks for the ad.
    ads.rewardedAnswer = GetParam().answer;
    Click("BtnMoreKeys");
    Frames(20);
    // The whole list is compared, so a second request would fail as well.
    EXPECT_EQ(ads.rewardedAsked, std::vector<std::string>{"Key"});
    EXPECT_EQ(Room().keyCount, GetParam().keysAfter);
    EXPECT_EQ(Store().GetKeys(), GetParam().keysAfter);
    // Keys paid by an ad are saved, even if the player claims without opening a box.
    EXPECT_EQ(eng::Prefs::GetInt("Keys"), GetParam().keysAfter);
    // An ad closed early gives no keys and leaves the button there for another try.
    if (GetParam().keysAfter > 0) {
        EXPECT_FALSE(Shown("BtnMoreKeys"));
        EXPECT_FLOAT_EQ(can->anchoredPosition.y, 100.0f);
        EXPECT_EQ(Find<eng::ui::Text>("KeyCount")->text, "3");
    } else {
        EXPECT_TRUE(Shown("BtnMoreKeys"));
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, LootboxAdTest,
                         ::testing::Values(AdCase{testing_ads::FakeMediation::Rewarded::Reward, 3},
                                           AdCase{testing_ads::FakeMediation::Rewarded::Close, 0}));

TEST_F(LootboxTest, TheHatBoxGrantsAnUnownedHatAndPaysNoGold) {
    WinWithKeys(3);
    GameController& room = Room();
    ASSERT_TRUE(room.shopus);
    ASSERT_TRUE(room.HasHatPrize());
    const int hat = room.ThisSkin();
    // The prize is picked among hats not yet owned, and it is granted when the box opens, not at
    // the claim.
    EXPECT_FALSE(room.shopus->GetIsPurchased(hat));
    EXPECT_EQ(room.lootboxRewards[8].icon, room.skins[static_cast<std::size_t>(hat)]);
    const int box = BoxOf(8);
    Click("BtnLootbox" + std::to_string(box));
    EXPECT_TRUE(room.shopus->GetIsPurchased(hat));
    // Winning the hat also selects it.
    EXPECT_EQ(eng::Prefs::GetInt("Selected2"), hat);
    // A hat has no amount, so the text is shrunk to nothing and the picture is doubled in size.
    EXPECT_EQ(BoxAt(box)->rewardText->transform().LocalScale(), glm::vec3(0.0f));
    EXPECT_EQ(BoxAt(box)->rewardImage->transform().LocalScale(), glm::vec3(2.0f));
    // Read after the box is opened, so the comparison below covers the claim alone.
    const int gems = Store().GetGems();
    Click("BtnTreasureClaim");
    EXPECT_EQ(engine.FindObjectOfType<GemManager>(), nullptr);
    EXPECT_EQ(Store().GetGems(), gems);
    EXPECT_TRUE(Shown("WinPanel"));
}

TEST_F(LootboxTest, WithEveryHatOwnedTheHatSlotPaysNineHundredGold) {
    Boot();
    auto* shop = engine.FindObjectOfType<Shop2>(true);
    ASSERT_NE(shop, nullptr);
    // Every hat is owned before the room deals its boxes. WinWithKeys boots again, and the
    // purchases have to last through that.
    for (int hat = 0; hat < 9; ++hat) shop->IWinThisOne(hat);
    WinWithKeys(3);
    const auto& slot = Room().lootboxRewards[8];
    EXPECT_FALSE(Room().HasHatPrize());
    EXPECT_EQ(slot.rewardType, RewardEnum::Gold);
    EXPECT_EQ(slot.rewardAmount, 900);
    EXPECT_EQ(slot.icon, Room().lootboxRewards[7].icon);
}

// ---- Keys on the course ------------------------------------------------------------------

struct KeyCase {
    // A key is placed while held + order is below 3. Two held with order 0 gives 2 and a key
    // appears; two held with order 1 gives 3 and none does.
    int held;
    int order;
    bool placed;
};

class LootKeysTest : public GameSceneTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(LootKeysTest, AKeyIsOfferedOnlyToAPlayerWhoCanStillUseIt) {
    Boot();
    GameManager::CollectablesScr->AddKey(GetParam().held, false);
    auto& root = engine.CreateObject("LootKeys");
    // The object stays inactive while its fields are filled in, so the manager starts with its
    // order, places and key already set.
    root.SetActive(false);
    auto& manager = root.AddComponent<LootKeysManager>();
    manager.order = GetParam().order;
    std::vector<glm::vec3> places{{5, 1, 5}, {-5, 1, 8}, {0, 1, 12}};
    for (const glm::vec3& at : places) {
        auto& place = engine.CreateObject("KeyPlace");
        place.transform().SetPosition(at);
        manager.spawnPosition.emplace_back(&place.AddComponent<eng::MeshRenderer>());
    }
    auto& key = engine.CreateObject("CourseKey");
    key.AddChild("KeyMesh").SetActive(false);
    manager.key.Reset(&key);
    // Tells afterwards whether the manager still exists, since it removes itself when no key is
    // offered.
    eng::Ref<LootKeysManager> ref(&manager);
    root.SetActive(true);
    engine.Step(kFrame);

    EXPECT_EQ(static_cast<bool>(ref), GetParam().placed);
    EXPECT_EQ(key.Child(0)->ActiveSelf(), GetParam().placed);
    // Must come before the lines below: without a placed key the manager is gone, and `manager`
    // would refer to a destroyed component.
    if (!GetParam().placed) return;
    // Which place is taken isn't fixed, so any of the three is accepted, but the key has to stand
    // exactly on it.
    EXPECT_TRUE(std::find(places.begin(), places.end(), key.transform().Position()) !=
                places.end());
    // The places are only markers, and all of them are hidden once the key is put down.
    for (const auto& place : manager.spawnPosition) EXPECT_FALSE(place->enabled());
}

INSTANTIATE_TEST_SUITE_P(Held, LootKeysTest,
                         ::testing::Values(KeyCase{0, 0, true}, KeyCase{2, 0, true},
                                           KeyCase{3, 0, false}, KeyCase{1, 1, true},
                                           KeyCase{2, 1, false}));

}  // namespace
