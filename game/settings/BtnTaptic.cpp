/*
 * A press taps and zeroes the ad timer; the hub's GorskAds is used only when none was set.
 */
#include "game/settings/BtnTaptic.h"

#include "engine/platform/haptics.h"
#include "game/ads/GorskAds.h"
#include "game/flow/GameManager.h"

void BtnTaptic::Awake() {
    if (!gorskAds) gorskAds = GameManager::GorskAds;
}

void BtnTaptic::VibMoi() {
    eng::Haptics::Medium();
    StopAds();
}

void BtnTaptic::StopAds() {
    if (gorskAds) gorskAds->timer = 0.0f;
}
