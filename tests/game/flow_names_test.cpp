// The racers' names: the bots' nicknames and the player's own name, typed and saved.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/rich_text.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "game/battle/Keyboard.h"
#include "game/battle/NameInputScript.h"
#include "game/battle/RandomNames.h"
#include "game/camera/FaceCam.h"
#include "game/flow/GameManager.h"
#include "scene_fixture.h"

namespace {

// What a reader sees of a rich text, and how many sprites it draws.
std::u32string Seen(const std::string& text, int* sprites = nullptr) {
    // Parses the text as the renderer would and keeps the glyphs; tags add nothing and sprites are
    // counted apart. U+2060 is the invisible word joiner, left out so that a name containing it
    // still compares equal to what a reader sees.
    std::u32string out;
    int n = 0;
    for (const eng::RichItem& item : eng::ParseRichText(text)) {
        if (item.kind == eng::RichItem::Kind::Sprite) ++n;
        if (item.kind == eng::RichItem::Kind::Glyph && item.codepoint != U'\u2060')
            out += item.codepoint;
    }
    if (sprites) *sprites = n;
    return out;
}

// Widens character by character, which is right for ASCII only: a multi-byte UTF-8 character would
// become several code points.
std::u32string U32(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

class NamesTest : public GameSceneTest {
protected:
    // Finds the banner by the tag of the racer it follows. When there is none, the failure is
    // recorded and the first banner returned, because a reference has to be returned.
    FaceCam& Banner(const char* racerTag) {
        for (FaceCam* face : engine.FindObjectsOfType<FaceCam>(true)) {
            if (face->player && face->player->gameObject().CompareTag(racerTag)) return *face;
        }
        ADD_FAILURE() << "no banner for " << racerTag;
        return *engine.FindObjectsOfType<FaceCam>(true).front();
    }
    // The raw text with its markup; Seen gives what is visible of it.
    std::string BannerText(const char* racerTag) {
        return Banner(racerTag).GetComponent<eng::TextMesh>()->text;
    }
    eng::ui::InputField& Field() { return *Find<eng::ui::InputField>("NameInput"); }
    NameInputScript& PlayerNames() { return *Banner("Player").GetComponent<NameInputScript>(); }
    // Starts the race through the hub and gives the banners two frames to take their names.
    void StartRace() {
        Find<GameManager>("GameManager")->StartLevel();
        Frames(2);
    }
};

TEST_F(NamesTest, BotsShowANicknameFromTheirListOnceTheRaceStarts) {
    Boot();
    for (const char* tag : {"Ennemy", "Ennemy1", "Ennemy2"}) {
        SCOPED_TRACE(tag);
        EXPECT_TRUE(BannerText(tag).empty());  // nothing before the start
    }
    StartRace();
    for (const char* tag : {"Ennemy", "Ennemy1", "Ennemy2"}) {
        SCOPED_TRACE(tag);
        const auto* names = Banner(tag).GetComponent<RandomNames>();
        ASSERT_NE(names, nullptr);
        EXPECT_GE(names->words.size(), 30u);
        // The nickname may be any entry of the list, so the test checks membership and not a fixed
        // name.
        EXPECT_NE(std::find(names->words.begin(), names->words.end(), BannerText(tag)),
                  names->words.end());
        EXPECT_EQ(Banner(tag).GetName(), BannerText(tag));
        // rfind with position 0 matches at the very start only, so 0 would mean that the name
        // begins with the tag's text.
        EXPECT_NE(BannerText(tag).rfind("Ennemy", 0), 0u) << "a tag, not a name";
    }
    // Named once: a later change of the banner's name stays.
    Banner("Ennemy").ChangeName("Renamed");
    // Two more frames would be enough for a repeated naming to overwrite the new name.
    Frames(2);
    EXPECT_EQ(Banner("Ennemy").GetName(), "Renamed");
}

TEST_F(NamesTest, ThePlayersSavedNameIsShownAndTheBubbleOnlyInvitesANewPlayer) {
    struct Case {
        const char* saved;  // null: never saved
        const char* shown;
        bool bubbles;
    } cases[] = {{nullptr, "Player", true}, {"Ada", "Ada", false}, {"Player", "Player", true}};
    // A saved "Player" behaves like no saved name: the default is shown and the bubble still
    // moves. Any other name, such as Ada, stops the invitation.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved ? c.saved : "(none)");
        eng::ResetProcessState();
        if (c.saved) eng::Prefs::SetString("PlayerName", c.saved);
        Boot();
        EXPECT_EQ(BannerText("Player"), c.shown);
        EXPECT_EQ(Banner("Player").GetName(), c.shown);
        // The banner and the input field must agree on the name from the start.
        EXPECT_EQ(Field().text(), c.shown);
        EXPECT_EQ(PlayerNames().Describe()["bubbleMoving"], c.bubbles);
        StartRace();
        EXPECT_EQ(BannerText("Player"), c.shown);  // the player's banner is kept at the start
    }
}

TEST_F(NamesTest, EndingTheEditSavesTheNameAsTypedAndShowsItLiterally) {
    struct Case {
        std::string typed;
        bool bubbleStops;
    } cases[] = {
        {"Zoe", true},     {"<sprite=12>Bob", true}, {"</color>Eve", true}, {"<color=red>Ev", true},
        {"", true},  // an empty name is accepted
        {"Player", false},
    };
    // The typed markup has to appear as plain characters. "<sprite=12>Bob" is expected as all 14
    // glyphs with no sprite drawn, and "</color>Eve" must not close a tag of the banner's own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        eng::ResetProcessState();
        Boot();
        Field().ActivateInputField();
        Field().SetText(c.typed);
        Field().DeactivateInputField();  // ends the edit, as Enter does
        // The name is stored exactly as typed, without any change made for display. The default
        // "?" tells an empty saved name from one that was not saved.
        EXPECT_EQ(eng::Prefs::GetString("PlayerName", "?"), c.typed);
        // Starts at -1 so that the 0 checked below must come from Seen.
        int sprites = -1;
        EXPECT_EQ(Seen(BannerText("Player"), &sprites), U32(c.typed));
        EXPECT_EQ(sprites, 0);
        EXPECT_EQ(Seen(Banner("Player").GetName()), U32(c.typed));
        // The field's label is read after a frame has passed, unlike the banner, which is checked
        // right after the edit ends.
        Frames(1);
        ASSERT_TRUE(PlayerNames().fieldLabel);
        EXPECT_EQ(Seen(PlayerNames().fieldLabel->text, &sprites), U32(c.typed));
        EXPECT_EQ(sprites, 0);
        EXPECT_EQ(PlayerNames().Describe()["bubbleMoving"], !c.bubbleStops);
        // The speed icon in front of the name stays an icon.
        Banner("Player").Speed();
        EXPECT_EQ(Seen(BannerText("Player"), &sprites), U32(c.typed));
        // The one sprite is the speed icon. The name's own markup still counts for none, so
        // literal display and real markup work side by side in one text.
        EXPECT_EQ(sprites, 1);
    }
    // The next scene shows the saved name.
    eng::ResetProcessState();
    // The name goes straight into the store, with no edit, so this checks that a loaded name is
    // shown literally too.
    eng::Prefs::SetString("PlayerName", "<sprite=3>");
    Boot();
    EXPECT_EQ(Seen(BannerText("Player")), U"<sprite=3>");
}

TEST_F(NamesTest, TheKeyboardButtonFocusesTheNameField) {
    Boot();
    auto* keyboard = Find<Keyboard>("BtnKeyboard");
    ASSERT_NE(keyboard, nullptr);
    auto* button = Find<eng::ui::Button>("BtnKeyboard");
    ASSERT_NE(button, nullptr);
    button->Click();
    EXPECT_EQ(keyboard->Opened(), 1);
    EXPECT_TRUE(Field().IsFocused());
    // Pressing the button must open the field without also counting as the tap that starts the
    // race.
    EXPECT_FALSE(GameManager::Start);
}

}  // namespace
