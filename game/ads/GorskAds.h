#pragma once
// The game's single gate to advertising. It paces interstitials: a time-based one every 23
// seconds of play ("HalfTime") or of idling before the start ("AFK"), announced by a
// five-second badge during play; one at the end of a level ("End", skipped when the last one
// was too recent); one after a lost level is given up ("CloseTimeDeath", "TooManyDeath"). It
// shows the rewarded offers and runs an offer's reward only when its ad completed. Play is
// paused (time scale 0) while an ad is up. One request at a time: requests made meanwhile are
// dropped, not queued.
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/tween_handle.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "sdk/vendors/AdNetwork.h"

class FadeScene;
class GameManager;
class PlayerJoystickController;

class GorskAds : public eng::Component {
    ENG_COMPONENT(GorskAds)
public:
    using CloseAdDelegate = std::function<void()>;

    static constexpr int kHalfTimeSeconds = 23;
    // A "CloseTimeDeath" interstitial needs this long since the previous one.
    static constexpr int kCloseTimeDeathSeconds = 20;
    static constexpr int kBadgeSeconds = 5;
    static constexpr float kBadgeFillSeconds = 4.8f;

    // An ad request is in progress: new requests are ignored. False at every scene start.
    static inline bool InAds = false;
    // The time-based interstitial timer is stopped (the outcome sets it, the revive clears it).
    static inline bool StopInterTimer = false;
    // A banner is considered shown.
    static inline bool AlreadyBanner = false;

    // Seconds counted toward the next time-based interstitial; the level start resets it.
    float timer = 0.0f;
    bool youCanShowAds = false;
    bool startus = false;
    // The time-based interstitial is over for this level.
    bool stoptime = false;
    int timeleftAds = 0;
    std::string leStatus;
    std::string leStatusReward;

    // Scene references: the countdown badge (shown at scale 1, hidden at scale 0), its radial
    // fill and its text.
    eng::Ref<eng::GameObject> halfTime;
    eng::Ref<eng::ui::Image> circleFill;
    eng::Ref<eng::ui::Text> timerTxt;
    eng::Ref<GameManager> gm;
    eng::Ref<FadeScene> fs;
    eng::Ref<PlayerJoystickController> pjs;

    // Placements asked for, in order (every request, shown or not), for reports and tests.
    std::vector<std::string> interstitials;
    std::vector<std::string> rewarded;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Runs `functionDelegate` after the interstitial closes or fails, or at once when none is
    // shown; a request made while another ad is in progress is dropped with its callback.
    void LaunchInterstitial(const std::string& placement, CloseAdDelegate functionDelegate);
    // Runs `functionDelegate` only when the ad completed. The offer's button, when given, is
    // inert while the request is answered.
    void LaunchRewarded(const std::string& placement, CloseAdDelegate functionDelegate,
                        const std::string& gained, int howmuch,
                        eng::Ref<eng::GameObject> disablebtn = {});
    void BannerToggle(bool bo);

    // The mediation's answers.
    void EarnExtra(const std::string& status, const std::string& strArgs, int earnedCoins);
    void CheckAds(const std::string& status, const std::string& argString, int argInt);
    // The ad network's interstitial-hidden event.
    void AdClosed(std::string adUnit, Vendors::AdNetwork::AdInfo adInfo);

    bool BadgeShown() const;

    static void ResetStatics();
    static eng::Json DescribeStatics();
    eng::Json Describe() const override;

private:
    void ShowBadge(int left);
    void HideBadge();
    void Pause(bool paused);
    void ShowInterstitialNow(const std::string& placement);

    float _seconds = 0.0f;
    float _minutes = 0.0f;
    int _halfTimeSeconds = kHalfTimeSeconds;
    int _levelToStartAds = 1;
    int _levelus = 0;
    bool _ads = false;
    bool _showTopRightTimer = true;
    bool _subscribed = false;
    float _backupTimer = 0.0f;
    CloseAdDelegate _closeAdDelegate;
    std::string _thePlacement;
    std::string _gained;
    eng::Ref<eng::GameObject> _disableBtn;
    eng::Ref<eng::ui::Button> _btn;
    eng::TweenHandle _badgeGrow;
};
