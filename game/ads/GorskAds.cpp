/*
 * Counts play time toward the next interstitial, passes ad requests to the mediation and resumes
 * play once they end. Update drives the timer and the badge and calls LaunchInterstitial; the
 * mediation answers in CheckAds, and the network's hidden event ends the ad in AdClosed. Rewarded
 * offers go through LaunchRewarded and EarnExtra instead. Both paths share the static InAds as
 * their gate and _closeAdDelegate for the one pending callback, so a launch must set them before
 * it asks.
 */
#include "game/ads/GorskAds.h"

#include <cmath>
#include <utility>

#include "engine/anim/ease.h"
#include "engine/anim/tween_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "game/battle/Battle.h"
#include "game/flow/FadeScene.h"
#include "game/flow/GameManager.h"
#include "game/flow/Level.h"
#include "game/outcome/WinOrDead.h"
#include "game/racers/PlayerJoystickController.h"
#include "sdk/KFAnalytics.h"
#include "sdk/KFMediation.h"

namespace {

using KiteflySdk::Ads::KFMediation;
using KiteflySdk::Analytics::AdAction;
using KiteflySdk::Analytics::AdType;
using KiteflySdk::Analytics::KFAnalytics;

// An answer for a pacing component of a scene that has been reloaded since the request: the
// request died with its scene, but play must not stay paused for it unless the scene in force
// has an ad of its own up.
void ResumeForAGoneRequest() {
    if (GorskAds::InAds) return;
    if (eng::Engine* e = eng::Engine::Current()) e->time().SetTimeScale(1.0f);
}

}  // namespace

// The flags are static and outlive a scene: a request that died with the previous one could have
// left InAds true and blocked this one.
void GorskAds::Awake() {
    InAds = false;
    StopInterTimer = false;
    AlreadyBanner = false;
}

void GorskAds::Start() {
    youCanShowAds = false;
    _showTopRightTimer = true;
    _levelToStartAds = 1;
    _halfTimeSeconds = kHalfTimeSeconds;
    StopInterTimer = false;
    InAds = false;
    _closeAdDelegate = nullptr;
    _ads = GameManager::Ads;
    _levelus = GameManager::Lvl ? GameManager::Lvl->level : 0;
    gm.Reset(GetComponent<GameManager>());
    if (gm && gm->fadeScene) fs = gm->fadeScene;
    if (GameManager::Player)
        pjs.Reset(GameManager::Player->GetComponent<PlayerJoystickController>());
    Vendors::AdNetwork::OnInterstitialHiddenEvent.Subscribe(this, &GorskAds::AdClosed);
    _subscribed = true;
    // Below level 1 and outside a battle the timer still counts, but Update shows no badge and
    // launches nothing.
    if (_levelus >= _levelToStartAds || Battle::BattleOn) youCanShowAds = true;
}

void GorskAds::OnDestroy() {
    // Start may not have run, in which case there is no subscription to remove.
    if (!_subscribed) return;
    Vendors::AdNetwork::OnInterstitialHiddenEvent.Unsubscribe(this, &GorskAds::AdClosed);
    _subscribed = false;
}

void GorskAds::Update() {
    // Time spent idling before the start does not count toward the first interstitial of play.
    if (!startus && GameManager::Start) {
        timer = 0.0f;
        startus = true;
    }
    if (stoptime) {
        if (BadgeShown()) HideBadge();
        if (timerTxt) timerTxt->text.clear();
        return;
    }

    timer += time().DeltaTime();
    _minutes = std::floor(timer / 60.0f);
    _seconds = std::floor(std::fmod(timer, 60.0f));
    // Makes _seconds the whole count again: at 75.4 the minutes are 1 and the remainder 15, giving
    // 75. The thresholds compare total seconds.
    if (_minutes > 0.0f) _seconds += 60.0f * _minutes;

    if (!youCanShowAds || StopInterTimer) {
        if (BadgeShown()) HideBadge();
        return;
    }

    // With the 23-second period, second 18 leaves 5 and brings up the badge; second 23 leaves 0
    // and launches.
    const int left = _halfTimeSeconds - static_cast<int>(_seconds);
    if (startus && _showTopRightTimer) {
        if (left >= 0 && left <= kBadgeSeconds && timer != 0.0f) {
            ShowBadge(left);
        } else if (halfTime && halfTime->transform().LocalScale().x >= 1.0f) {
            HideBadge();
        }
    }

    // From here on, code runs once per counted second rather than each frame, so a due
    // interstitial is not requested every frame.
    if (left == timeleftAds) return;
    timeleftAds = left;
    // Taken at second 20. CheckAds puts it back after a failure, so a timed interstitial is tried
    // again about three seconds later.
    if (left == 3) _backupTimer = timer;
    if (_seconds >= static_cast<float>(_halfTimeSeconds)) {
        WinOrDead::DeathNumber = 0;
        LaunchInterstitial(startus ? "HalfTime" : "AFK", nullptr);
    }
}

bool GorskAds::BadgeShown() const {
    // The running tween counts too: the scale is still 0 just after it is created, and ShowBadge,
    // called each frame, would start another.
    return halfTime && (halfTime->transform().LocalScale().x > 0.0f || _badgeGrow.IsActive());
}

void GorskAds::ShowBadge(int left) {
    if (!halfTime) return;
    if (!BadgeShown()) {
        auto& tweens = eng::Tweens(engine());
        if (circleFill) {
            circleFill->fillAmount = 1.0f;
            eng::Ref<eng::ui::Image> fill = circleFill;
            tweens
                .TweenFloat(
                    *circleFill, [fill] { return fill ? fill->fillAmount : 0.0f; },
                    [fill](float v) {
                        if (fill) fill->fillAmount = v;
                    },
                    0.0f, kBadgeFillSeconds)
                .SetEase(eng::Ease::Linear);
        }
        _badgeGrow = tweens.Scale(halfTime->transform(), 1.0f, 1.0f).SetEase(eng::Ease::OutBack);
    }
    // A single digit is enough, as Update passes 0 to kBadgeSeconds.
    if (timerTxt) timerTxt->text = "0:0" + std::to_string(left);
}

void GorskAds::HideBadge() {
    if (!halfTime) return;
    auto& tweens = eng::Tweens(engine());
    // Killed before the scale is zeroed, or a tween still growing the badge would overwrite it.
    tweens.KillTweensOf(halfTime->transform());
    if (circleFill) tweens.KillTweensOf(*circleFill);
    halfTime->transform().SetLocalScale(glm::vec3(0.0f));
}

// Sets the scale outright and remembers no earlier value, so one resume undoes any number of
// pauses.
void GorskAds::Pause(bool paused) { time().SetTimeScale(paused ? 0.0f : 1.0f); }

void GorskAds::LaunchInterstitial(const std::string& placement, CloseAdDelegate functionDelegate) {
    interstitials.push_back(placement);
    if (InAds) return;
    if (!StopInterTimer) timer = 0.0f;
    InAds = true;
    _closeAdDelegate = std::move(functionDelegate);

    if (!_ads) {
        InAds = false;
        // The gate is open and the delegate emptied before the callback runs, so the callback can
        // launch a request of its own without its new delegate being lost.
        if (auto callback = std::exchange(_closeAdDelegate, nullptr)) callback();
        return;
    }
    // _seconds was computed by the last Update, so it still holds the elapsed time although timer
    // has just been cleared.
    if (_seconds >= static_cast<float>(_halfTimeSeconds) && _levelus >= 1 && !stoptime) {
        if (placement.find("End") != std::string::npos) stoptime = true;
        ShowInterstitialNow(placement);
        return;
    }
    // Too soon since the last interstitial, or the level's timer is over.
    if (placement == "CloseTimeDeath") {
        // Below the gap nothing shows and requests stay blocked: the caller reloads the scene.
        if (_seconds >= static_cast<float>(kCloseTimeDeathSeconds)) ShowInterstitialNow(placement);
        return;
    }
    if (placement == "TooManyDeath") {
        ShowInterstitialNow(placement);
        return;
    }
    // For example, "End" at second 12 shows nothing and its callback runs at once, but the timer
    // has already restarted.
    InAds = false;
    if (auto callback = std::exchange(_closeAdDelegate, nullptr)) callback();
}

void GorskAds::ShowInterstitialNow(const std::string& placement) {
    _thePlacement = placement;
    KFMediation::ShowInterstial(
        [self = eng::Ref<GorskAds>(this)](std::string status, std::string argString, int argInt) {
            // An interstitial pauses only on success, in CheckAds.
            if (self) {
                self->CheckAds(status, argString, argInt);
            } else if (status == "fail") {
                ResumeForAGoneRequest();
            }
        },
        placement, "", 0);
}

void GorskAds::LaunchRewarded(const std::string& placement, CloseAdDelegate functionDelegate,
                              const std::string& gained, int howmuch,
                              eng::Ref<eng::GameObject> disablebtn) {
    rewarded.push_back(placement);
    if (InAds) return;
    InAds = true;
    _gained = gained;
    _disableBtn = std::move(disablebtn);
    _btn.Reset(_disableBtn ? _disableBtn->GetComponent<eng::ui::Button>() : nullptr);
    _closeAdDelegate = std::move(functionDelegate);
    if (_btn) _btn->interactable = false;
    // Paused before the ad is known to exist, so both final statuses must resume play, even when
    // this component is gone.
    Pause(true);
    _thePlacement = placement;
    KFMediation::ShowRewarded(
        [self = eng::Ref<GorskAds>(this)](std::string status, std::string strArgs, int coins) {
            if (self) {
                self->EarnExtra(status, strArgs, coins);
            } else if (status == "success" || status == "fail") {
                ResumeForAGoneRequest();
            }
        },
        placement, gained, howmuch);
}

void GorskAds::EarnExtra(const std::string& status, const std::string&, int) {
    leStatusReward = status;
    if (status == "success") {
        timer = 0.0f;
        KFAnalytics::NewAdEvent(AdAction::Show, AdType::RewardedVideo, "network", _thePlacement);
        Pause(false);
        // InAds is still true here, so an ad requested by the reward itself is dropped.
        if (auto reward = std::exchange(_closeAdDelegate, nullptr)) reward();
        // These three gains use up their offer and, outside a battle, start the level, after the
        // reward has been applied.
        if (_gained == "size" || _gained == "AddStars" || _gained == "AddPoints") {
            if (_disableBtn) _disableBtn->SetActive(false);
            if (!Battle::BattleOn && gm) gm->StartLevel();
        }
        InAds = false;
    } else if (status == "fail") {
        Pause(false);
        if (_btn) _btn->interactable = true;
        // Dropped without being run: a failed ad earns nothing.
        _closeAdDelegate = nullptr;
        InAds = false;
    }
    // Any other status (the ad starting) changes nothing.
}

void GorskAds::CheckAds(const std::string& status, const std::string&, int) {
    leStatus = status;
    if (status == "success") {
        // The callback waits for the ad to be hidden.
        Pause(true);
        KFAnalytics::NewAdEvent(AdAction::Show, AdType::Interstitial, "network", _thePlacement);
    } else if (status == "fail") {
        // The time scale is left alone, since no pause was made for this request. The callback
        // runs with InAds still true, so it cannot launch another ad.
        if (auto callback = std::exchange(_closeAdDelegate, nullptr)) callback();
        InAds = false;
        timer = _backupTimer;
    }
}

void GorskAds::AdClosed(std::string, Vendors::AdNetwork::AdInfo) {
    Pause(false);
    // Emptying the delegate keeps a second hidden event from running it again.
    if (auto callback = std::exchange(_closeAdDelegate, nullptr)) callback();
    InAds = false;
    if (pjs) pjs->stopVirtual();
}

void GorskAds::BannerToggle(bool bo) {
    if (!_ads || _levelus < _levelToStartAds) return;
    if (bo) {
        AlreadyBanner = true;
    } else if (AlreadyBanner) {
        // Cleared first, so repeated offline answers hide the banner once. Turning it on only
        // records the flag here.
        AlreadyBanner = false;
        if (fs) fs->HideMe();
    }
}

void GorskAds::ResetStatics() {
    StopInterTimer = false;
    InAds = false;
    AlreadyBanner = false;
}

eng::Json GorskAds::DescribeStatics() {
    return {{"StopInterTimer", StopInterTimer}, {"InAds", InAds}, {"AlreadyBanner", AlreadyBanner}};
}

eng::Json GorskAds::Describe() const {
    // timerTxt is reported as null when there is no text component, which keeps it apart from an
    // empty text.
    return {{"timer", timer},
            {"stoptime", stoptime},
            {"youCanShowAds", youCanShowAds},
            {"startus", startus},
            {"timeleftAds", timeleftAds},
            {"_seconds", _seconds},
            {"_backupTimer", _backupTimer},
            {"_thePlacement", _thePlacement},
            {"leStatus", leStatus},
            {"leStatusReward", leStatusReward},
            {"badge", BadgeShown()},
            {"timerTxt", timerTxt ? eng::Json(timerTxt->text) : eng::Json(nullptr)},
            {"interstitials", interstitials},
            {"rewarded", rewarded}};
}
