#pragma once
// Gems for the time away. The moment the app goes to the background or quits is saved in
// "Last_Login"; on the first game scene after the app starts, the "WELCOME BACK!" popup offers
// 10 gems per whole minute since then (at most 2000), and its collect button pays them with the
// gem splash. "nothing" in "Last_Login" means there is nothing to pay.
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/platform/text_format.h"
#include "engine/ui/text.h"

class Collectables;

class Offline : public eng::Component {
    ENG_COMPONENT(Offline)
public:
    static constexpr const char* kLastLoginKey = "Last_Login";
    static constexpr const char* kNewOfflineKey = "NewOffline";
    static constexpr const char* kLastSceneKey = "_last_scene_";
    static constexpr const char* kNothing = "nothing";
    static constexpr int kGemsPerMinute = 10;
    static constexpr int kMaxEarn = 2000;
    static constexpr int kSmallestOffer = 21;  // 20 gems or fewer are not offered

    // Set in the scene.
    eng::Ref<eng::GameObject> dimed;
    eng::Ref<eng::GameObject> popup;
    eng::Ref<eng::GameObject> shadow;
    eng::Ref<eng::ui::Text> title;
    eng::Ref<eng::ui::Text> phrase;
    eng::Ref<eng::ui::Text> gems;
    eng::Ref<eng::ui::Text> DateTxt;

    int closed = 0;  // times the popup was closed

    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    void AppearPopup();
    // The collect button: pays the offer with the gem splash and closes the popup.
    void Earned();
    void Close();

    int Earn() const { return _earn; }
    bool Shown() const;
    // The offer for a time away: 10 gems per whole minute (toward zero), at most 2000; a clock
    // turned back gives a negative offer.
    static long long EarnFor(double secondsAway);

    eng::Json Describe() const override;

private:
    static void SaveNow();
    static std::string NowText();
    // The shadow copy of a text: its first child's text.
    static eng::ui::Text* ShadowOf(eng::ui::Text* text);

    int _earn = 0;
    eng::DateTime _lastlogin;
    double _ts = 0.0;  // seconds away
    bool _isPaused = false;
    eng::Ref<Collectables> _collectables;
    eng::Ref<eng::ui::Text> _subTitle;
    eng::Ref<eng::ui::Text> _subGems;
    eng::Ref<eng::ui::Text> _subPhrase;
};
