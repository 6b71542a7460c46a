// The currency store in the real game scene: what a first run saves, the keys and their
// panel, the two upgrades bought through their buttons, the race gems' arithmetic and the
// rewarded gem offer.
#include <cmath>
#include <string>

#include "engine/platform/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "fake_mediation.h"
#include "game/ads/GorskAds.h"
#include "game/economy/Collectables.h"
#include "game/economy/KeyUp.h"
#include "game/flow/GameManager.h"
#include "scene_fixture.h"

namespace {

using testing_ads::FakeMediation;

// Boots the real game scene and checks the currency store from three sides: the store's own
// numbers, the text on its buttons and the saved preferences. A test writes the preferences it
// needs, calls Boot() so that the scene takes them up, then clicks real buttons or calls the store
// directly. Loops over cases reset the process state before each boot, so no gems, keys or levels
// carry over from the case before. The helpers read the store through a static reference, so they
// work only once Boot() has run.
class StoreTest : public GameSceneTest {
protected:
    // Looks the store up on each call, so after a reset and a new Boot() it follows the current
    // scene.
    Collectables& Store() { return *GameManager::CollectablesScr; }

    std::string TextOf(eng::GameObject* o) {
        auto* t = o ? o->GetComponent<eng::ui::Text>() : nullptr;
        return t ? t->text : "<none>";
    }
    // A button's text and its drop shadow, which must read the same.
    std::string Shown(eng::GameObject& button, int child) {
        // Children are taken by position. On the multiplier button 2 is the title, 3 the level, 4
        // the price and 5 the value; on the size button 3 is the level, 4 the price and 5 the gem
        // icon.
        eng::GameObject* text = button.Child(child);
        const std::string value = TextOf(text);
        EXPECT_EQ(TextOf(text ? text->Child(0) : nullptr), value) << "shadow of child " << child;
        return value;
    }
    int FilledKeys() {
        int n = 0;
        for (int i = 0; i < 3; ++i) {
            auto* img = Store().keyManager->Child(i)->GetComponent<eng::ui::Image>();
            // Compares red, green and blue only, so a slot still counts as filled while the panel
            // fades.
            n += glm::vec3(img->color) == glm::vec3(Store().keyUnlockColor) ? 1 : 0;
        }
        return n;
    }
    float KeyAlpha(int i) {
        return Store().keyManager->Child(i)->GetComponent<eng::ui::Image>()->Alpha();
    }
};

TEST_F(StoreTest, AFirstRunShowsFiftyGemsAndThreeEmptyKeysAndSavesTheDefaults) {
    Boot();
    ASSERT_TRUE(GameManager::CollectablesScr);
    EXPECT_EQ(Store().textNb->text, "50");
    EXPECT_TRUE(Store().keyManager->ActiveSelf());
    EXPECT_EQ(FilledKeys(), 0);
    // The fallback of -1 is a value the store never starts with, so a match proves that the key
    // was really written.
    EXPECT_EQ(eng::Prefs::GetInt("Collectables", -1), 50);
    EXPECT_EQ(eng::Prefs::GetInt("Keys", -1), 0);
    EXPECT_EQ(eng::Prefs::GetInt("levelMult", -1), 1);
    EXPECT_EQ(eng::Prefs::GetInt("levelMultSize", -1), 1);
    EXPECT_FLOAT_EQ(eng::Prefs::GetFloat("Multiplios", -1.0f), 1.0f);
    // The start size is held in memory but not saved until an upgrade is bought.
    EXPECT_FALSE(eng::Prefs::HasKey("Sizeios"));
    EXPECT_FLOAT_EQ(Store().score, 100.0f);
    EXPECT_FLOAT_EQ(Store().sizeios, 0.022f);
    // The upgrade panel is written as soon as the home screen shows.
    EXPECT_EQ(Shown(*Store().buttonLvl, 2), "Multiplicator");
    EXPECT_EQ(Shown(*Store().buttonLvl, 5), "x1.0");
    EXPECT_EQ(Shown(*Store().buttonSize, 3), "Lv.1");
    EXPECT_FALSE(
        Store().buttonLvl->Child(Store().buttonLvl->transform().ChildCount() - 1)->ActiveSelf());
}

TEST_F(StoreTest, SavedKeysAreCappedAtSixAndTheCapIsSaved) {
    // Above, at and below the cap. The panel has three slots, so six held keys still fill only
    // three.
    const struct { int saved, held, filled; } cases[] = {{9, 6, 3}, {6, 6, 3}, {2, 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        eng::ResetProcessState();
        eng::Prefs::SetInt("Keys", c.saved);
        Boot();
        EXPECT_EQ(Store().GetKeys(), c.held);
        EXPECT_EQ(eng::Prefs::GetInt("Keys"), c.held);
        EXPECT_EQ(FilledKeys(), c.filled);
    }
}

TEST_F(StoreTest, TheMultiplierIsBoughtThroughItsButtonOnlyWithEnoughGems) {
    // The first upgrade costs 50: with 49 gems it is refused, with exactly 50 it goes through and
    // leaves 0.
    const struct {
        int gems;
        bool buys;
    } cases[] = {{49, false}, {50, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gems);
        eng::ResetProcessState();
        eng::Prefs::SetInt("Collectables", c.gems);
        Boot();
        // Clicking the button, not calling the store, also tests that the two are wired together.
        Store().buttonLvl->GetComponent<eng::ui::Button>()->Click();
        EXPECT_EQ(Store().GetGems(), c.buys ? 0 : c.gems);
        EXPECT_EQ(Store().LevelMult(), c.buys ? 2 : 1);
        EXPECT_EQ(Shown(*Store().buttonLvl, 3), c.buys ? "Lv.2" : "Lv.1");
        // The price is 50 times the current level: 50 at level 1, 100 at level 2.
        EXPECT_EQ(Shown(*Store().buttonLvl, 4), c.buys ? "100" : "50");
        EXPECT_EQ(Shown(*Store().buttonLvl, 5), c.buys ? "x1.1" : "x1.0");
        EXPECT_EQ(Store().textNb->text, std::to_string(c.buys ? 0 : c.gems));
        // A purchase is on disk at once; a refused one writes nothing.
        EXPECT_EQ(eng::Prefs::GetInt("Collectables"), c.buys ? 0 : c.gems);
        EXPECT_EQ(eng::Prefs::GetInt("levelMult"), c.buys ? 2 : 1);
        EXPECT_NEAR(eng::Prefs::GetFloat("Multiplios"), c.buys ? 1.1f : 1.0f, 1e-5f);
    }
}

TEST_F(StoreTest, TheStartSizeStopsAtLevelTwentyFive) {
    eng::Prefs::SetInt("levelMultSize", 24);
    // Enough for more than one purchase, so the refusal at the end can't come from a lack of gems.
    eng::Prefs::SetInt("Collectables", 5000);
    Boot();
    EXPECT_EQ(Shown(*Store().buttonSize, 3), "Lv.24");
    EXPECT_EQ(Shown(*Store().buttonSize, 4), "1200");
    auto* button = Store().buttonSize->GetComponent<eng::ui::Button>();
    button->Click();
    EXPECT_EQ(Store().GetGems(), 5000 - 1200);
    EXPECT_EQ(Store().LevelMultSize(), 25);
    // Each level adds 0.022, so level 25 gives 25 x 0.022 = 0.55.
    EXPECT_NEAR(Store().sizeios, 0.55f, 1e-5f);
    EXPECT_NEAR(eng::Prefs::GetFloat("Sizeios"), 0.55f, 1e-5f);
    EXPECT_EQ(eng::Prefs::GetInt("levelMultSize"), 25);
    EXPECT_EQ(Shown(*Store().buttonSize, 3), "Lv.Max");
    EXPECT_EQ(Shown(*Store().buttonSize, 4), "Nice");
    EXPECT_FLOAT_EQ(
        Store().buttonSize->Child(4)->GetComponent<eng::ui::RectTransform>()->anchoredPosition.x,
        278.8f);
    EXPECT_FALSE(Store().buttonSize->Child(5)->ActiveSelf());  // the price's gem icon

    // 3800 gems are left, so only the level cap can stop this second purchase.
    button->Click();
    EXPECT_EQ(Store().GetGems(), 5000 - 1200);
    EXPECT_EQ(Store().LevelMultSize(), 25);
}

TEST_F(StoreTest, RaceGemsGrowOnlyTheScoreAndTheWinTurnsThemIntoAPayout) {
    Boot();
    // The score starts at 100 and takes the 3 gems; the balance and its text stay at 50 during the
    // race.
    Store().AddGem(3, true);
    EXPECT_FLOAT_EQ(Store().score, 103.0f);
    EXPECT_EQ(Store().GetGems(), 50);
    EXPECT_EQ(Store().textNb->text, "50");

    // Below 150 the score is kept: 120 / 1.5 x 5 = 400; then the podium factor, truncated.
    Store().score = 120.0f;
    EXPECT_EQ(Store().GameWinner(5.0f, 0), 400);
    // Works on the score that GameWinner has just left behind, 400 x 1.5 = 600, so the order of
    // these two calls matters.
    EXPECT_EQ(Store().RankPodium(1.5f), 600);
    Store().score = 101.0f;
    EXPECT_EQ(Store().RankPodium(1.5f), 151);     // 151.5
    // Multiplies its second argument and not the score: 7 x 1.5 = 10.5, cut to 10.
    EXPECT_EQ(Store().RoundWinner(1.5f, 7), 10);  // 10.5

    // From 150 up the score is drawn from 150 to 174 first: 500 to 580 at x5.
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
        engine.random().Seed(seed);
        // Set again for each seed because GameWinner overwrites the score with the payout.
        Store().score = 180.0f;
        const int won = Store().GameWinner(5.0f, 0);
        // Undoes the payout formula to recover the drawn score: a payout of 580 gives 580 x 1.5 /
        // 5 = 174.
        const double drawn = Store().score * 1.5 / 5.0;
        // The draw is a whole number; the small margins here and below only absorb float rounding.
        EXPECT_NEAR(drawn, std::round(drawn), 1e-3);
        EXPECT_GE(drawn, 149.999);
        EXPECT_LE(drawn, 174.001);
        EXPECT_EQ(won, static_cast<int>(Store().score));
    }
}

TEST_F(StoreTest, TheRewardedGemOfferSavesItsFiveHundredGemsAtOnce) {
    const struct {
        FakeMediation::Rewarded answer;
        int gems;
    } cases[] = {{FakeMediation::Rewarded::Reward, 550},
                 {FakeMediation::Rewarded::Close, 50},
                 {FakeMediation::Rewarded::NoFill, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gems);
        eng::ResetProcessState();
        Boot();
        // Made after the reset, which empties the ad hooks. Nothing is held back, so the whole
        // answer arrives inside Click() and no frames need to run before the checks.
        FakeMediation ads(c.answer);
        auto* offer = Find<eng::ui::Button>("BtnGemOffer");
        ASSERT_NE(offer, nullptr);
        offer->Click();
        EXPECT_EQ(Store().GetGems(), c.gems);
        EXPECT_EQ(Store().textNb->text, std::to_string(c.gems));
        EXPECT_EQ(eng::Prefs::GetInt("Collectables"), c.gems);
        // The request is recorded whatever the answer, even when no ad was available.
        ASSERT_FALSE(GameManager::GorskAds->rewarded.empty());
        EXPECT_EQ(GameManager::GorskAds->rewarded.back(), "ShopGem");
    }
}

TEST_F(StoreTest, APickedUpKeyFliesToTheNextSlotAndThePanelFadesOut) {
    // The key flies to the first empty slot, or to the last one when all are full: with 5 held it
    // goes to slot 2.
    const struct { int held, slot; } cases[] = {{0, 0}, {2, 2}, {5, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        eng::ResetProcessState();
        eng::Prefs::SetInt("Keys", c.held);
        Boot();
        Frames(40);  // the panel's fade-in is over
        // What the racer does on a key pickup.
        Store().KeysAppear(true);
        // Activating the parent starts the key's flight; the parent hides itself again when the
        // key lands.
        Store().keyParent->SetActive(true);
        auto* key = Store().keyParent->GetComponentInChildren<KeyUp>();
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->Slot(), c.slot);
        int frames = 0;
        // The flight takes about 45 frames at 30 a second. The limit of 90 keeps a key that never
        // lands from hanging the test, and the check after the loop tells the two endings apart.
        while (Store().keyParent->ActiveSelf() && frames < 90) {
            Frames(1);
            ++frames;
        }
        EXPECT_FALSE(Store().keyParent->ActiveSelf());
        EXPECT_GE(frames, 40);  // 0.7 s pop then a 0.8 s flight
        EXPECT_EQ(Store().GetKeys(), c.held + 1);
        EXPECT_EQ(FilledKeys(), std::min(c.held + 1, 3));
        // Keys from the course are saved after a win, not on pickup.
        EXPECT_EQ(eng::Prefs::GetInt("Keys"), c.held);

        // The panel stays for 2 s, fades over 2 s, then hides.
        Frames(55);
        EXPECT_TRUE(Store().keyManager->ActiveSelf());
        EXPECT_FLOAT_EQ(KeyAlpha(2), 1.0f);
        Frames(35);
        EXPECT_TRUE(Store().keyManager->ActiveSelf());
        EXPECT_GT(KeyAlpha(0), 0.0f);
        EXPECT_LT(KeyAlpha(0), 1.0f);
        Frames(35);
        EXPECT_FALSE(Store().keyManager->ActiveSelf());
    }
}

}  // namespace
