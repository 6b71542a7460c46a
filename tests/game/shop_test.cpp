// The colour and hat shops in the real game scene: buying with gems and with a rewarded ad,
// the selection worn by the player's racer and kept across a scene reload, bought items kept
// across a restart and through damaged saves, and free grants that must not leave the next
// purchase free.
#include <filesystem>
#include <string>

#include "engine/base/log.h"
#include "engine/platform/json.h"
#include "engine/platform/prefs.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "fake_mediation.h"
#include "game/ads/GorskAds.h"
#include "game/economy/Collectables.h"
#include "game/economy/Shop.h"
#include "game/economy/Shop2.h"
#include "game/economy/ShopSkybox.h"
#include "game/flow/GameManager.h"
#include "game/rings/PlayerColor.h"
#include "scene_fixture.h"

namespace {

using testing_ads::FakeMediation;

// Fixture for driving the two shops through their own buttons. Its accessors look objects up anew
// on each call, so they stay right after a reboot or a scene load, but they dereference the result
// and need a booted scene.
class ShopTest : public GameSceneTest {
protected:
    // The balance goes into the prefs before the boot, so the game loads it as a saved one. Gems()
    // afterwards reads the live object and not the pref, which is why some tests check both.
    void BootWithGems(int gems) {
        eng::Prefs::SetInt("Collectables", gems);
        Boot();
    }
    Shop& Colours() { return *engine.FindObjectOfType<Shop>(); }
    Shop2& Hats() { return *engine.FindObjectOfType<Shop2>(); }
    int Gems() { return GameManager::CollectablesScr->GetGems(); }

    // The ASSERT returns from this helper only: a missing button fails the test, yet the caller's
    // next lines still run.
    void Open(const char* button) {
        auto* b = Find<eng::ui::Button>(button);
        ASSERT_NE(b, nullptr) << button;
        b->Click();
        Frames(20);  // the menu fade covers, swaps the panels and uncovers
    }
    // Looks at direct children only, and finds the panel even while it is hidden. It steps no
    // frames, so a caller that waits for the menu fade has to do that itself.
    void ClickChild(const char* panel, const char* name) {
        eng::GameObject* root = engine.FindIncludingInactive(panel);
        ASSERT_NE(root, nullptr) << panel;
        for (eng::Transform* t : root->transform().Children()) {
            if (t->gameObject().name() == name) {
                t->gameObject().GetComponent<eng::ui::Button>()->Click();
                return;
            }
        }
        FAIL() << name << " not under " << panel;
    }
    // k is the child's position in the scroll view, and the tests use the same number as the index
    // in the saved list and as the saved selection.
    void TapItem(eng::GameObject& scroll, int k) {
        eng::GameObject* item = scroll.Child(k);
        ASSERT_NE(item, nullptr) << "item " << k;
        item->GetComponent<eng::ui::Button>()->Click();
    }
    void TapColour(int k) { TapItem(*Colours().shopScrollView, k); }
    void TapHat(int k) { TapItem(*Hats().shopScrollView, k); }

    static PlayerColor& ColourOf(eng::GameObject& o) {
        return *o.GetComponentInChildren<PlayerColor>();
    }
    PlayerColor& PlayerColour() { return ColourOf(*GameManager::Player); }
    // The display model is looked up among inactive objects too, so it can be checked whether or
    // not it is showing.
    PlayerColor& ModelColour() { return ColourOf(*engine.FindIncludingInactive("ShopModel")); }
    // The colour the player's body shows (its shared material, the display model's too).
    eng::Color32 BodyShown(PlayerColor& c) {
        return eng::Color32::FromFloat(c.rend->sharedMaterial()->color());
    }
    // The hats shown, as a bit per hat index.
    static int HatsShown(PlayerColor& c) {
        // Comparing the whole mask with a single bit also proves that no other hat is shown: hat 3
        // alone gives 1 << 3 = 8, hats 1 and 3 together would give 10, and a bare head gives 0.
        int bits = 0;
        for (int i = 0; i < c.hat->ChildCount(); ++i)
            bits |= c.hat->Child(i)->gameObject().ActiveSelf() ? 1 << i : 0;
        return bits;
    }
    static eng::ui::Image& Back(eng::GameObject& scroll, int k) {
        return *scroll.Child(k)->GetComponent<eng::ui::Image>();
    }
    // Searches all entries the log still holds. The undamaged case in the damaged-save test
    // expects false after cases that logged the same key, so it depends on the process reset
    // between them.
    static bool ErrorMentions(const std::string& part) {
        for (const eng::LogEntry& e : eng::Log::Entries()) {
            if (e.level == eng::LogLevel::Error && e.text.find(part) != std::string::npos)
                return true;
        }
        return false;
    }
    // A value that does not parse comes back as a default Json, so a broken save shows up as a
    // failed comparison in the caller.
    static eng::Json Saved(const char* key) {
        return eng::ParseJson(eng::Prefs::GetString(key)).value_or(eng::Json());
    }
    static bool SavedOwned(const char* key, int k) {
        return Saved(key)["List"][static_cast<std::size_t>(k)]["isPurchased"] == true;
    }
};

// Follows a player with no saves through both shops. Built() is false after the boot because the
// colour shop makes its swatches only when it is first needed, here by opening the panel.
TEST_F(ShopTest, AFirstVisitSavesBothCataloguesAndOpensThePanelOverTheShopSky) {
    Boot();
    EXPECT_FALSE(Colours().Built());
    // Taken before the panel opens, to prove later that closing it puts this very sky back.
    auto sky = eng::RenderWorld::Of(engine).settings.skybox;
    Open("BtnShopColour");
    EXPECT_TRUE(engine.FindIncludingInactive("ShopColourPanel")->ActiveSelf());
    EXPECT_TRUE(GameManager::Dontstart);
    auto* skybox = engine.FindObjectOfType<ShopSkybox>();
    EXPECT_EQ(eng::RenderWorld::Of(engine).settings.skybox, skybox->newSky);
    EXPECT_EQ(Saved("ShopItemBody")["List"].size(), 9u);
    EXPECT_EQ(eng::Prefs::GetInt("newMember"), 1);
    // The fallback of -1 differs from the expected 0, so a key that was never written cannot pass
    // for colour 0. The hat check below does the reverse, with fallback 0 and expected -1, the
    // value for no hat.
    EXPECT_EQ(eng::Prefs::GetInt("Selected", -1), 0);
    EXPECT_EQ(Colours().shopScrollView->transform().ChildCount(), 9);
    EXPECT_EQ(Back(*Colours().shopScrollView, 0).sprite, Colours().selectedBack);
    // The pink swatch is unlocked by an ad: no price, the "FREE" plate.
    eng::GameObject& pink = *Colours().shopScrollView->Child(6);
    // The numbers 1 and 7 are positions among the swatch's children, so adding or reordering
    // children in the item's layout means changing them here.
    EXPECT_FALSE(pink.Child(1)->ActiveSelf());
    EXPECT_TRUE(pink.Child(7)->ActiveSelf());

    ClickChild("ShopColourPanel", "BtnClose");
    Frames(20);
    EXPECT_FALSE(engine.FindIncludingInactive("ShopColourPanel")->ActiveSelf());
    EXPECT_FALSE(GameManager::Dontstart);
    EXPECT_EQ(eng::RenderWorld::Of(engine).settings.skybox, sky);

    Open("BtnShopHat");
    EXPECT_EQ(Saved("ShopItemHat")["List"].size(), 12u);
    EXPECT_EQ(eng::Prefs::GetInt("newMembers"), 1);
    EXPECT_EQ(eng::Prefs::GetInt("Selected2", 0), -1);
    EXPECT_EQ(HatsShown(PlayerColour()), 0);
}

TEST_F(ShopTest, GemsBuyAColourOrAHatOnlyWhenTheBalanceCoversThePrice) {
    // The gem counts sit around the price: 150 buys the 150-gem colour exactly and 149 is one
    // short, as 199 is for the 200-gem hat.
    const struct {
        bool hat;
        int item, gems;
        bool bought;
    } cases[] = {{false, 1, 200, true},
                 {false, 1, 150, true},
                 {false, 1, 149, false},
                 {true, 0, 250, true},
                 {true, 0, 199, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.hat ? "hat " : "colour ") << c.item << " with " << c.gems);
        // Drops the purchases and prefs of the case before, so an item bought there is not already
        // owned here.
        eng::ResetProcessState();
        BootWithGems(c.gems);
        Open(c.hat ? "BtnShopHat" : "BtnShopColour");
        // Written out here, not read from the catalogue, and true only for colour 1 and hat 0; a
        // case with another item needs its own price.
        const int price = c.hat ? 200 : 150;
        c.hat ? TapHat(c.item) : TapColour(c.item);
        // Fetched inside the loop because the boot above makes a new scene, and a reference from
        // an earlier case would point into the old one.
        eng::GameObject& scroll = c.hat ? *Hats().shopScrollView : *Colours().shopScrollView;
        const char* listKey = c.hat ? "ShopItemHat" : "ShopItemBody";
        EXPECT_EQ(Gems(), c.bought ? c.gems - price : c.gems);
        // The saved balance must move together with the live one: 200 gems less 150 leaves 50 in
        // both, while a refused purchase leaves 149 in both.
        EXPECT_EQ(eng::Prefs::GetInt("Collectables"), c.bought ? c.gems - price : c.gems);
        EXPECT_EQ(SavedOwned(listKey, c.item), c.bought);
        const eng::Color32 back =
            c.bought ? eng::Color32{255, 255, 255, 255} : eng::Color32{0, 0, 0, 120};
        EXPECT_EQ(eng::Color32::FromFloat(Back(scroll, c.item).color), back);
        const std::string& selected = c.hat ? Hats().selectedBack : Colours().selectedBack;
        // Compares two truth values, so it fails both when a bought item lacks the selected back
        // and when a refused one has it.
        EXPECT_EQ(Back(scroll, c.item).sprite == selected, c.bought);
        if (c.hat) {
            EXPECT_EQ(eng::Prefs::GetInt("Selected2"), c.bought ? c.item : -1);
            const int worn = c.bought ? 1 << c.item : 0;
            EXPECT_EQ(HatsShown(PlayerColour()), worn);
            EXPECT_EQ(HatsShown(ModelColour()), worn);
        } else {
            // A refused purchase leaves the starting choice in place, which is colour 0 here and
            // -1, no hat, in the other branch.
            EXPECT_EQ(eng::Prefs::GetInt("Selected"), c.bought ? c.item : 0);
            const eng::Color32 shown = PlayerColor::PickColor(c.bought ? c.item : 0);
            EXPECT_EQ(BodyShown(PlayerColour()), shown);
            EXPECT_EQ(BodyShown(ModelColour()), shown);
        }
        // An owned item is chosen again for nothing.
        if (c.bought && !c.hat) {
            // Moves the choice to colour 0 first, so that the tap on the bought colour below is a
            // real change of selection.
            TapColour(0);
            EXPECT_EQ(eng::Prefs::GetInt("Selected"), 0);
            TapColour(c.item);
            EXPECT_EQ(Gems(), c.gems - price);
            EXPECT_EQ(eng::Prefs::GetInt("Selected"), c.item);
        }
    }
}

TEST_F(ShopTest, ARewardedAdBuysTheAdItemOnlyWhenItPaysOut) {
    // Closing the ad early and having no ad to show must both end like a refused purchase: the
    // item stays unowned and the selection unchanged.
    const struct {
        bool hat;
        int item;
        FakeMediation::Rewarded answer;
        bool bought;
    } cases[] = {{false, 6, FakeMediation::Rewarded::Reward, true},
                 {false, 6, FakeMediation::Rewarded::Close, false},
                 {true, 8, FakeMediation::Rewarded::Reward, true},
                 {true, 11, FakeMediation::Rewarded::Close, false},
                 {true, 8, FakeMediation::Rewarded::NoFill, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.hat ? "hat " : "colour ") << c.item);
        eng::ResetProcessState();
        BootWithGems(5000);  // gems never buy an ad item
        FakeMediation ads(c.answer);
        Open(c.hat ? "BtnShopHat" : "BtnShopColour");
        c.hat ? TapHat(c.item) : TapColour(c.item);
        // Comparing the whole list proves that exactly one ad was asked for, under the right
        // shop's name, even in the case where none could be shown.
        EXPECT_EQ(ads.rewardedAsked, std::vector<std::string>{c.hat ? "ShopHat" : "ShopColour"});
        EXPECT_EQ(Gems(), 5000);
        EXPECT_EQ(SavedOwned(c.hat ? "ShopItemHat" : "ShopItemBody", c.item), c.bought);
        if (c.hat) {
            EXPECT_EQ(eng::Prefs::GetInt("Selected2"), c.bought ? c.item : -1);
            EXPECT_EQ(HatsShown(PlayerColour()), c.bought ? 1 << c.item : 0);
            // Bypass() reports the pending free purchase. It has to be off after all outcomes,
            // since left on it would pay for the next item tapped.
            EXPECT_FALSE(Hats().Bypass());
        } else {
            EXPECT_EQ(eng::Prefs::GetInt("Selected"), c.bought ? c.item : 0);
            EXPECT_EQ(BodyShown(PlayerColour()), PlayerColor::PickColor(c.bought ? c.item : 0));
            EXPECT_FALSE(Colours().Bypass());
        }
    }
}

TEST_F(ShopTest, TheChoiceIsWornByThePlayersRacerInTheNextRace) {
    BootWithGems(1000);
    Open("BtnShopColour");
    TapColour(4);
    Open("BtnShopHat");
    TapHat(3);
    EXPECT_EQ(Gems(), 1000 - 400 - 300);

    // Only the scene is replaced; the process state is not reset as it is in a restart. The
    // helpers below therefore find the new scene's shops and racer.
    engine.LoadSceneNow(content::kPlaygroundScene);
    engine.Step(kFrame);
    engine.FindObjectOfType<GameManager>()->StartLevel();
    Frames(5);
    EXPECT_EQ(PlayerColour().color, 4);
    EXPECT_EQ(BodyShown(PlayerColour()), PlayerColor::PickColor(4));
    EXPECT_EQ(HatsShown(PlayerColour()), 1 << 3);
    // Still 1000 - 400 - 300, so restoring the purchases and the selection charged nothing a
    // second time.
    EXPECT_EQ(Gems(), 300);
    // The rebuilt shops show what was bought and chosen.
    EXPECT_TRUE(Colours().GetIsPurchased(4));
    EXPECT_EQ(Colours().Selected(), 4);
    EXPECT_TRUE(Hats().GetIsPurchased(3));
    EXPECT_EQ(Hats().Selected(), 3);

    // No hat: off the player and the display model, saved as -1.
    Hats().NoCap();
    EXPECT_EQ(eng::Prefs::GetInt("Selected2"), -1);
    EXPECT_EQ(HatsShown(PlayerColour()), 0);
    EXPECT_EQ(HatsShown(ModelColour()), 0);
    // Taking the hat off changes the selection only; the hat stays owned.
    EXPECT_TRUE(Hats().GetIsPurchased(3));
}

TEST_F(ShopTest, PurchasesSurviveARestartAndDamagedSaves) {
    const auto path = std::filesystem::temp_directory_path() / "torus_shop_test_prefs.json";
    std::filesystem::remove(path);
    // The order matters: saving first puts the purchases in the file, the reset drops what is in
    // memory, and the store is opened again from the same path before the boot, so the shops see
    // only what reached the file.
    auto restart = [&] {
        eng::Prefs::Save();
        eng::ResetProcessState();
        eng::Prefs::Install(eng::KeyValueStore::OpenFile(path));
        Boot();
    };
    // Installed before the gems are set, so the starting balance is written to the file store as
    // well.
    eng::Prefs::Install(eng::KeyValueStore::OpenFile(path));
    BootWithGems(600);
    Open("BtnShopColour");
    TapColour(2);
    Open("BtnShopHat");
    TapHat(1);
    restart();
    EXPECT_EQ(Gems(), 100);
    EXPECT_TRUE(Colours().GetIsPurchased(2));
    EXPECT_TRUE(Hats().GetIsPurchased(1));
    EXPECT_FALSE(Hats().GetIsPurchased(0));
    std::filesystem::remove(path);

    // Saved lists as a damaged file might hold them; colour 2 was bought in each readable part.
    const std::string owned2 = R"({"isPurchased":true},{"isPurchased":false},{"isPurchased":true})";
    const struct {
        const char* name;
        std::string text;
        bool keepsColour2, damaged;
    } cases[] = {
        {"not JSON", R"({"List":[{"isPurchased":tru)", false, true},
        {"no list", R"({"Liste":[]})", false, true},
        {"an unreadable entry", R"({"List":[{"isPurchased":true},"broken",{"isPurchased":true}]})",
         true, true},
        {"a wrong type", R"({"List":[{"isPurchased":true},{"price":"150"},{"isPurchased":true}]})",
         true, true},
        {"a short list", "{\"List\":[" + owned2 + "]}", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng::ResetProcessState();
        // The marker that a first visit leaves behind, so the list is treated as an existing save.
        eng::Prefs::SetInt("newMember", 1);
        eng::Prefs::SetString("ShopItemBody", c.text);
        Boot();
        Open("BtnShopColour");
        // The catalogue keeps its full size whatever the save holds: the short list has three
        // entries, and the other six are filled in.
        EXPECT_EQ(Colours().Items().size(), 9u);
        // Entries are matched by position, so colour 2 stays owned even when entry 1 before it
        // cannot be read. That entry falls back to not purchased, and colour 0 is owned even if
        // the whole text is lost.
        EXPECT_EQ(Colours().GetIsPurchased(2), c.keepsColour2);
        EXPECT_FALSE(Colours().GetIsPurchased(1));
        EXPECT_TRUE(Colours().GetIsPurchased(0));
        // What could not be read is kept aside, word for word, and the error names the key.
        EXPECT_EQ(eng::Prefs::GetString("ShopItemBody.unreadable"), c.damaged ? c.text : "");
        // The closing quote is part of the search, so a message naming only a longer key such as
        // ShopItemBody.unreadable does not count.
        EXPECT_EQ(ErrorMentions("\"ShopItemBody\""), c.damaged);
        // The repaired list must also have been written back to the save, not just held in memory.
        EXPECT_EQ(SavedOwned("ShopItemBody", 2), c.keepsColour2);
    }

    // A second damaged save never replaces the first one kept aside.
    eng::ResetProcessState();
    eng::Prefs::SetString("ShopItemHat.unreadable", "first");
    eng::Prefs::SetString("ShopItemHat", "second");
    Boot();
    // No panel is opened here: the hat save is read, and its damaged text set aside, without a
    // visit to the shop.
    EXPECT_FALSE(Hats().GetIsPurchased(0));
    EXPECT_EQ(eng::Prefs::GetString("ShopItemHat.unreadable"), "first");
    EXPECT_EQ(eng::Prefs::GetString("ShopItemHat.unreadable.2"), "second");

    // A saved list without its marker is still the player's.
    eng::ResetProcessState();
    eng::Prefs::SetString("ShopItemHat",
                          R"({"List":[{"isPurchased":false},{"isPurchased":true}]})");
    Boot();
    EXPECT_TRUE(Hats().GetIsPurchased(1));
    EXPECT_EQ(Hats().Items().size(), 12u);
}

// The balance stays at 250 throughout, below the price of the items tapped after each grant, so
// any of them turning up as owned means a grant was left pending.
TEST_F(ShopTest, AGrantNeverLeavesTheNextPurchaseFree) {
    BootWithGems(250);
    // A prize on a hat the balance could pay for is still free and worn at once.
    Hats().IWinThisOne(1);
    EXPECT_EQ(Gems(), 250);
    EXPECT_TRUE(Hats().GetIsPurchased(1));
    EXPECT_EQ(eng::Prefs::GetInt("Selected2"), 1);
    EXPECT_EQ(HatsShown(PlayerColour()), 1 << 1);

    // The same prize again (a box tapped twice), and a reward arriving for an item already
    // owned: neither may pay for the next item.
    Hats().IWinThisOne(1);
    EXPECT_FALSE(Hats().Bypass());
    TapHat(10);  // 800 gems
    EXPECT_FALSE(Hats().GetIsPurchased(10));
    EXPECT_EQ(Gems(), 250);

    // Colour 0 is owned from the start, so this grant has nothing to give and must not be carried
    // over.
    Colours().IWinThisOne(0);
    EXPECT_FALSE(Colours().Bypass());
    // Builds the swatches by hand because this test never opens the colour panel; the click
    // handler is then called directly.
    Colours().CreateThisShop();
    Colours().OnShopItemBtnClickedBody(5);  // 500 gems
    EXPECT_FALSE(Colours().GetIsPurchased(5));

    {
        // The fake ad lives only for this one purchase. The late answer after the block is
        // delivered by calling the shop itself.
        FakeMediation ads(FakeMediation::Rewarded::Reward);
        Colours().OnShopItemBtnClickedBody(6);
        ASSERT_TRUE(Colours().GetIsPurchased(6));
    }
    Colours().BuyByRewarded();  // a late second answer for the pink swatch
    EXPECT_FALSE(Colours().Bypass());
    Colours().OnShopItemBtnClickedBody(7);  // 750 gems
    EXPECT_FALSE(Colours().GetIsPurchased(7));
    EXPECT_EQ(Gems(), 250);
    // The refused colour 7 must not take over the selection from the pink swatch won by the ad.
    EXPECT_EQ(eng::Prefs::GetInt("Selected"), 6);
}

}  // namespace
