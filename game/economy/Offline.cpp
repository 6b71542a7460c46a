#include "game/economy/Offline.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/core/game_object.h"
#include "engine/platform/prefs.h"
#include "game/economy/Collectables.h"
#include "game/flow/GameManager.h"
#include "game/outcome/WinOrDead.h"

namespace {

void Show(const eng::Ref<eng::GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

void SetText(eng::ui::Text* face, eng::ui::Text* copy, const std::string& value) {
    if (face) face->text = value;
    if (copy) copy->text = value;
}

}  // namespace

eng::ui::Text* Offline::ShadowOf(eng::ui::Text* text) {
    if (!text) return nullptr;
    eng::Transform* child = text->transform().Child(0);
    return child ? child->gameObject().GetComponent<eng::ui::Text>() : nullptr;
}

std::string Offline::NowText() { return eng::FormatGeneral(eng::NowUtc()); }

void Offline::SaveNow() { eng::Prefs::SetString(kLastLoginKey, NowText()); }

long long Offline::EarnFor(double secondsAway) {
    // Whole minutes, toward zero; a clock turned back gives a negative number of minutes.
    const double minutes = std::trunc(secondsAway / 60.0);
    // Clamped before the conversion: a date centuries away must not overflow.
    const double earn = std::clamp(minutes * kGemsPerMinute, -1e15, 1e15);
    return std::min(static_cast<long long>(earn), static_cast<long long>(kMaxEarn));
}

void Offline::Start() {
    if (!eng::Prefs::HasKey(kNewOfflineKey)) {
        // A fresh install has been away from nothing.
        eng::Prefs::SetInt(kNewOfflineKey, 1);
        eng::Prefs::DeleteKey(kLastLoginKey);
    }
    _subTitle.Reset(ShadowOf(title.get()));
    _subPhrase.Reset(ShadowOf(phrase.get()));
    _subGems.Reset(ShadowOf(gems.get()));
    _collectables = GameManager::CollectablesScr;
    if (DateTxt) DateTxt->text = NowText();

    // Only the first game scene after the app starts considers the popup.
    if (eng::Prefs::GetInt(kLastSceneKey) != 0) return;
    WinOrDead::DeathNumberReset();
    eng::Prefs::SetInt(kLastSceneKey, 1);
    AppearPopup();
}

void Offline::AppearPopup() {
    if (GameManager::Start) return;
    _earn = 0;
    if (!eng::Prefs::HasKey(kLastLoginKey)) {
        eng::Prefs::SetString(kLastLoginKey, kNothing);
        return;
    }
    const std::string saved = eng::Prefs::GetString(kLastLoginKey);
    bool nothing = saved == kNothing;
    if (!nothing) {
        const auto last = eng::ParseGeneral(saved, eng::DateTime::Kind::Utc);
        if (!last) {
            // A damaged date offers nothing rather than stopping the scene's first frame.
            eng::Log::Warning("Offline earnings: \"Last_Login\" holds no date; nothing is offered");
            eng::Prefs::SetString(kLastLoginKey, kNothing);
            nothing = true;
        } else {
            _lastlogin = *last;
            _ts = eng::DifferenceSeconds(eng::NowUtc(), _lastlogin);
            _earn = static_cast<int>(EarnFor(_ts));
        }
    }
    if (nothing || _earn < kSmallestOffer) {
        Close();
        return;
    }
    Show(dimed, true);
    Show(popup, true);
    Show(shadow, true);
    SetText(title.get(), _subTitle.get(), "WELCOME BACK!");
    SetText(phrase.get(), _subPhrase.get(), "While you are away");
    SetText(gems.get(), _subGems.get(), std::to_string(_earn));
}

void Offline::Earned() {
    // Paid once: a second tap before the popup has closed pays nothing more.
    if (_earn > 0 && _collectables) _collectables->PopupGem(_earn);
    _earn = 0;
    eng::Prefs::SetString(kLastLoginKey, kNothing);
    Close();
}

void Offline::Close() {
    ++closed;
    Show(dimed, false);
    Show(popup, false);
    Show(shadow, false);
}

bool Offline::Shown() const { return popup && popup->ActiveSelf(); }

void Offline::OnApplicationPause(bool paused) {
    _isPaused = paused;
    if (paused) SaveNow();
}

void Offline::OnApplicationQuit() {
    // A pending offer keeps its moment; after a payout the time away starts now.
    if (eng::Prefs::GetString(kLastLoginKey) == kNothing) SaveNow();
}

eng::Json Offline::Describe() const {
    return {{"earn", _earn},
            {"away", _ts},
            {"isPaused", _isPaused},
            {"shown", Shown()},
            {"closed", closed}};
}
