/*
 * Simulates an ad network inside the process: one static State holds settings, scripts, loads, the
 * shown ad and the banner, and the public static calls record themselves and then change it. Load
 * and init requests are not answered on the spot; Tick counts their time down and raises the
 * events. Event handlers run in the middle of that work and may call back in, so the code updates
 * its state before raising and mostly hands handlers copies. Loading comes before showing, and
 * initialisation before a load can succeed, though a load may be requested earlier.
 */
#include "sdk/vendors/AdNetwork.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/render/gl/gl_renderer.h"
#include "sdk/KFCallRecord.h"
#include "sdk/KFSettingsAsset.h"
#include "sdk/vendors/AdOverlay.h"

namespace Vendors {
namespace {

using KiteflySdk::KFCallRecord;

// Picks the unit map, the hooks and the eCPM in the helpers below. Interstitial and Rewarded share
// the Unit and Showing path; Banner has its own state and its own tick.
enum class Format { Interstitial, Rewarded, Banner };

// One full-screen ad unit. ready and loading are never both true: StartLoad clears ready, and
// TickLoads clears loading before it sets ready.
struct Unit {
    bool ready = false;
    bool loading = false;
    double remaining = 0.0;  // of the load in flight
    // Written by SetLocalExtraParameter and reported by Describe. A new load leaves them in place,
    // because StartLoad touches only the three fields above.
    std::map<std::string, std::string> extras;
};

// The full-screen ad now up. At most one exists across both formats, held in State::showing, and
// its absence means that nothing is showing.
struct Showing {
    Format format = Format::Interstitial;
    std::string adUnit;
    AdNetwork::AdInfo info;
    AdOverlay::Creative creative;
    // Seconds since the tick that reported the display. That first tick adds nothing.
    double elapsed = 0.0;
    bool displayed = false;  // the first frame on screen has been reported
    bool rewardGranted = false;
};

// The single banner. Unlike a Unit, it can be loaded and loading at once: during a refresh the old
// creative stays valid until the new one arrives.
struct Banner {
    std::string adUnit;
    bool created = false;
    bool loaded = false;
    // Set by ShowBanner, possibly before any creative exists. BannerShown therefore asks for
    // loaded as well.
    bool shown = false;
    bool loading = false;
    double remaining = 0.0;
    // Counts down only between loads. It is set when a load is answered and restarted by
    // ShowBanner.
    double refreshIn = 0.0;
    AdNetwork::AdInfo info;
    std::string text;
    glm::vec4 background{0.0f, 0.0f, 0.0f, 1.0f};
};

// Everything Reset must forget, apart from the hooks, which are static members of AdNetwork.
struct State {
    // Empty until settings() first needs it, so the asset is not read before then.
    std::optional<AdNetwork::Settings> settings;
    // This and the next field are the scripts; an empty one means that format is unscripted.
    std::optional<AdNetwork::InterOutcome> inter;
    std::optional<AdNetwork::RewardedOutcome> rewarded;
    bool consent = false;
    bool ageRestricted = false;
    bool doNotSell = false;
    // The result of the key check. The key text itself is not stored here.
    bool keyValid = false;
    std::string userId;
    // Set by InitializeSdk and acted on by the next Tick, which turns it into initialized.
    bool initRequested = false;
    bool initialized = false;
    std::map<std::string, Unit> interstitials;
    std::map<std::string, Unit> rewardedAds;
    std::optional<Showing> showing;
    Banner banner;
    // Created at the first unscripted fill draw, so that it takes its seed from the loaded
    // settings.
    std::optional<std::mt19937> rng;
    // Shared by all formats. It chooses the next product and numbers the creative; Show raises it
    // for full-screen ads, TickBanner for a filled banner load.
    int impressions = 0;
    // The text of an error to throw once. Even an empty text arms it, since the optional itself is
    // the switch.
    std::optional<std::string> failNextShow;
    eng::Ref<AdOverlay> overlay;
};

// A function-local static is built on first use, so calls made while other static objects are
// being constructed still find a ready State.
State& S() {
    static State state;
    return state;
}

// Made-up products: one per impression, in turn.
struct Product {
    const char* name;
    const char* slogan;
    glm::vec4 top;
    glm::vec4 bottom;
};
// Indexed by impressions modulo the size, so the list wraps: impression 0 is the kettle, 8 is the
// kettle again and 9 the socks. Reordering entries changes which product a repeated run shows.
constexpr std::array<Product, 8> kProducts{{
    {"Zephyr Kettle",
     "Boils water in a breeze",
     {0.95f, 0.45f, 0.30f, 1},
     {0.55f, 0.10f, 0.25f, 1}},
    {"Nimbus Socks", "Walk on clouds all day", {0.45f, 0.70f, 1.00f, 1}, {0.15f, 0.20f, 0.60f, 1}},
    {"Pocket Lighthouse",
     "Never lose your way home",
     {1.00f, 0.85f, 0.35f, 1},
     {0.80f, 0.35f, 0.10f, 1}},
    {"Maple Rocket Flakes",
     "Breakfast at lift-off speed",
     {0.90f, 0.55f, 0.20f, 1},
     {0.40f, 0.15f, 0.05f, 1}},
    {"Quill & Quartz",
     "Pens that write like it matters",
     {0.60f, 0.45f, 0.95f, 1},
     {0.20f, 0.10f, 0.45f, 1}},
    {"Night Reef Tours",
     "See the coral glow at midnight",
     {0.20f, 0.80f, 0.75f, 1},
     {0.05f, 0.25f, 0.40f, 1}},
    {"Tumblecat Trampolines",
     "Bounce higher than your worries",
     {0.95f, 0.40f, 0.70f, 1},
     {0.45f, 0.10f, 0.40f, 1}},
    {"Orbit Oat Drink",
     "Smooth as a Sunday orbit",
     {0.85f, 0.90f, 0.70f, 1},
     {0.35f, 0.50f, 0.25f, 1}},
}};

// These words go into AdInfo::adFormat and, lower-cased, into the network placement, so handlers
// and reports see them.
const char* FormatWord(Format f) {
    switch (f) {
        case Format::Interstitial: return "INTER";
        case Format::Rewarded: return "REWARDED";
        case Format::Banner: return "BANNER";
    }
    // Reached only by a value outside the enum; each named format has returned above.
    return "";
}

// The price per thousand impressions. NextInfo divides it by 1000 to get the revenue of one.
double Ecpm(Format f) {
    const auto& s = AdNetwork::settings();
    switch (f) {
        case Format::Interstitial: return s.interstitialEcpm;
        case Format::Rewarded: return s.rewardedEcpm;
        case Format::Banner: return s.bannerEcpm;
    }
    return 0.0;
}

// The form an impression takes in the call list. Handlers get the AdInfo itself, so a field added
// there must be added here to appear in reports.
eng::Json InfoJson(const AdNetwork::AdInfo& info) {
    return {{"adUnitIdentifier", info.adUnitIdentifier},
            {"adFormat", info.adFormat},
            {"networkName", info.networkName},
            {"networkPlacement", info.networkPlacement},
            {"placement", info.placement},
            {"creativeIdentifier", info.creativeIdentifier},
            {"revenue", info.revenue},
            {"revenuePrecision", info.revenuePrecision}};
}

eng::Json ErrorJson(const AdNetwork::ErrorInfo& error) {
    return {{"code", error.code}, {"message", error.message}};
}

// The impression the next ad of this format will be.
AdNetwork::AdInfo NextInfo(Format f, std::string_view adUnit, std::string_view placement,
                           int creative) {
    // Nothing is reserved here: the caller passes the current impression count and raises it
    // itself. An ad reported as loaded with creative 3 can thus be shown as creative 4 if another
    // impression came in between.
    AdNetwork::AdInfo info;
    info.adUnitIdentifier = std::string(adUnit);
    info.adFormat = FormatWord(f);
    info.networkName = AdNetwork::settings().networkName;
    // The whole text is lower-cased below, so an interstitial gets "desk-inter-1" and a rewarded
    // ad "desk-rewarded-1".
    info.networkPlacement = "desk-" + std::string(FormatWord(f)) + "-1";
    std::transform(info.networkPlacement.begin(), info.networkPlacement.end(),
                   info.networkPlacement.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    info.placement = std::string(placement);
    info.creativeIdentifier = "desk-creative-" + std::to_string(creative);
    // With the default interstitial eCPM of 8.0, one impression is worth 0.008.
    info.revenue = Ecpm(f) / 1000.0;
    info.revenuePrecision = "exact";
    return info;
}

void Record(std::string_view call, eng::Json args) { KFCallRecord::Add(call, std::move(args)); }

// Two packs are needed: Args are the types the hook declares, Values what the caller passes. The
// event is recorded before the handlers run, so any calls they make follow it in the list.
template <class... Args, class... Values>
void Raise(KiteflySdk::Hook<Args...>& hook, eng::Json args, Values&&... values) {
    KFCallRecord::Add(hook.Name(), std::move(args));
    hook.Raise(std::forward<Values>(values)...);
}

// Needs both a current engine and a GL renderer in it. An engine without that renderer counts as
// headless.
bool Windowed() {
    eng::Engine* engine = eng::Engine::Current();
    return engine != nullptr && engine->GetSystem<eng::gl::GlRenderer>() != nullptr;
}

// Unscripted in a window the player decides; otherwise the ad plays itself out.
bool PlaysItself(Format f) {
    // Each format looks at its own script, so in a window a scripted interstitial closes itself
    // while an unscripted rewarded ad still waits for the player.
    const State& s = S();
    if (f == Format::Interstitial && s.inter) return true;
    if (f == Format::Rewarded && s.rewarded) return true;
    return !Windowed();
}

// Unscripted defaults to Reward, which is what a headless rewarded ad then does.
AdNetwork::RewardedOutcome RewardedScript() {
    return S().rewarded.value_or(AdNetwork::RewardedOutcome::Reward);
}

// Decides one load. Scripted answers return before the random source is touched, so they use up no
// draw.
bool Fills(Format f) {
    State& s = S();
    if (f == Format::Interstitial && s.inter) return *s.inter == AdNetwork::InterOutcome::Show;
    if (f == Format::Rewarded && s.rewarded)
        return *s.rewarded != AdNetwork::RewardedOutcome::NoFill;
    if (f == Format::Banner && (s.inter || s.rewarded)) return true;  // scripted runs
    // All formats draw from this one sequence, so a run repeats only if its unscripted loads are
    // answered in the same order; one extra load shifts every later result.
    if (!s.rng) s.rng.emplace(AdNetwork::settings().seed);
    std::uniform_real_distribution<double> draw(0.0, 1.0);
    // Draws lie in [0, 1), so a rate of 1 always fills and 0 never does. At 0.9 a draw of 0.35
    // fills and 0.95 does not.
    return draw(*s.rng) < AdNetwork::settings().fillRate;
}

// Finds the overlay on first need and keeps it until Reset. Without an engine it returns null and
// looks again next time, so callers must check the result.
AdOverlay* Overlay() {
    State& s = S();
    if (s.overlay) return s.overlay.get();
    eng::Engine* engine = eng::Engine::Current();
    if (engine == nullptr) return nullptr;
    s.overlay = AdOverlay::Of(*engine);
    return s.overlay.get();
}

void RequireUnit(std::string_view call, std::string_view adUnitId) {
    if (adUnitId.empty()) {
        throw std::invalid_argument("AdNetwork." + std::string(call) + ": the ad unit id is empty");
    }
}

// Drops an ad that was already loaded: asking again for a ready unit makes it not ready until the
// new answer comes.
void StartLoad(Unit& unit) {
    unit.ready = false;
    unit.loading = true;
    unit.remaining = AdNetwork::settings().loadLatencySeconds;
}

void Load(Format f, std::string_view call, std::string_view adUnitId) {
    // Recorded before the id is checked, so a call that throws still appears in the list.
    Record("AdNetwork." + std::string(call), eng::Json::array({adUnitId}));
    RequireUnit(call, adUnitId);
    auto& units = f == Format::Interstitial ? S().interstitials : S().rewardedAds;
    // The first load of an id creates its entry. Initialisation is not checked here but when the
    // latency runs out, so a load may be requested before the network is up.
    Unit& unit = units[std::string(adUnitId)];
    if (unit.loading) return;  // the load in flight answers for both
    StartLoad(unit);
}

bool Ready(Format f, std::string_view call, std::string_view adUnitId) {
    const auto& units = f == Format::Interstitial ? S().interstitials : S().rewardedAds;
    // Uses find, not [], so that asking about an unknown id adds no entry. The answer is recorded
    // along with the question.
    const auto it = units.find(std::string(adUnitId));
    const bool ready = it != units.end() && it->second.ready;
    Record("AdNetwork." + std::string(call), eng::Json::array({adUnitId, ready}));
    return ready;
}

void FailToDisplay(Format f, const std::string& adUnit, AdNetwork::ErrorInfo error,
                   AdNetwork::AdInfo info) {
    auto& hook = f == Format::Interstitial ? AdNetwork::OnInterstitialAdFailedToDisplayEvent
                                           : AdNetwork::OnRewardedAdFailedToDisplayEvent;
    Raise(hook, eng::Json::array({adUnit, ErrorJson(error), InfoJson(info)}), adUnit, error, info);
}

// Puts a loaded ad up, or raises the failed-to-display event. Success raises nothing here: the
// displayed and revenue events come from the next TickShowing.
void Show(Format f, std::string_view call, std::string_view adUnitId, std::string_view placement) {
    State& s = S();
    Record("AdNetwork." + std::string(call), eng::Json::array({adUnitId, placement}));
    if (s.failNextShow) {
        // The text is moved out and the switch cleared before the throw, so exactly one show call
        // fails, whichever format it is for.
        const std::string what = std::move(*s.failNextShow);
        s.failNextShow.reset();
        throw std::runtime_error(what);
    }
    RequireUnit(call, adUnitId);
    const std::string adUnit(adUnitId);
    auto& units = f == Format::Interstitial ? s.interstitials : s.rewardedAds;
    Unit& unit = units[adUnit];
    AdNetwork::AdInfo info = NextInfo(f, adUnit, placement, s.impressions);
    // Checked before readiness and before ready is cleared, so an ad refused because another is up
    // stays loaded and can be shown later.
    if (s.showing) {
        FailToDisplay(f, adUnit, {AdNetwork::kAlreadyShowing, "another ad is on screen"}, info);
        return;
    }
    if (!unit.ready) {
        FailToDisplay(f, adUnit, {AdNetwork::kNotReady, "no ad is loaded for this ad unit"}, info);
        return;
    }
    // A loaded ad is good for one show; the unit has to be loaded again afterwards.
    unit.ready = false;
    // Read before the counter goes up, so the product and the creative number in info come from
    // the same count.
    const Product& product = kProducts[static_cast<std::size_t>(s.impressions) % kProducts.size()];
    ++s.impressions;
    Showing showing;
    showing.format = f;
    showing.adUnit = adUnit;
    showing.info = std::move(info);
    showing.creative = {product.name, product.slogan, product.top, product.bottom,
                        f == Format::Rewarded};
    // Stored before the overlay is called, because the creative is handed over from the stored
    // copy. Without an overlay the ad still runs its course.
    s.showing = std::move(showing);
    if (AdOverlay* overlay = Overlay()) {
        overlay->ShowFullScreen(s.showing->creative);
        overlay->UpdateFullScreen(AdNetwork::settings().showLengthSeconds, false, false);
    }
}

void GrantReward() {
    State& s = S();
    // Makes repeated calls harmless. TickShowing calls this on every tick after the countdown
    // while the ad waits for the player.
    if (!s.showing || s.showing->rewardGranted) return;
    s.showing->rewardGranted = true;
    const AdNetwork::Reward reward{AdNetwork::settings().rewardLabel,
                                   AdNetwork::settings().rewardAmount};
    // Copies, because a handler may close the ad and so destroy the Showing these came from.
    const std::string adUnit = s.showing->adUnit;
    const AdNetwork::AdInfo info = s.showing->info;
    Raise(AdNetwork::OnRewardedAdReceivedRewardEvent,
          eng::Json::array(
              {adUnit, {{"label", reward.label}, {"amount", reward.amount}}, InfoJson(info)}),
          adUnit, reward, info);
}

void Hide() {
    State& s = S();
    if (!s.showing) return;
    // Taken out and cleared before the event is raised, so a handler of the hidden event finds no
    // ad up and may show the next one at once.
    const Showing shown = std::move(*s.showing);
    s.showing.reset();
    if (AdOverlay* overlay = Overlay()) overlay->HideFullScreen();
    auto& hook = shown.format == Format::Interstitial ? AdNetwork::OnInterstitialHiddenEvent
                                                      : AdNetwork::OnRewardedAdHiddenEvent;
    Raise(hook, eng::Json::array({shown.adUnit, InfoJson(shown.info)}), shown.adUnit, shown.info);
}

// One step of the shown ad: the first tick reports the display, later ones advance the countdown
// and end the ad when its script or the headless rule says so.
void TickShowing(double dt) {
    State& s = S();
    if (!s.showing) return;
    const auto& settings = AdNetwork::settings();
    if (!s.showing->displayed) {
        // The first frame the ad is on screen: the impression counts now.
        s.showing->displayed = true;
        // Copied because two events follow: a handler of the first may end the ad, and the second
        // still needs its data.
        const std::string adUnit = s.showing->adUnit;
        const AdNetwork::AdInfo info = s.showing->info;
        const bool inter = s.showing->format == Format::Interstitial;
        Raise(
            inter ? AdNetwork::OnInterstitialDisplayedEvent : AdNetwork::OnRewardedAdDisplayedEvent,
            eng::Json::array({adUnit, InfoJson(info)}), adUnit, info);
        Raise(inter ? AdNetwork::OnInterstitialRevenuePaidEvent
                    : AdNetwork::OnRewardedAdRevenuePaidEvent,
              eng::Json::array({adUnit, InfoJson(info)}), adUnit, info);
        // The time of this tick is not counted, so the countdown starts at zero from the first
        // reported frame.
        return;
    }
    s.showing->elapsed += dt;
    const double elapsed = s.showing->elapsed;
    const Format format = s.showing->format;
    const double length = settings.showLengthSeconds;
    // Asked again on each tick, so a script set while an ad is up governs that ad too.
    if (PlaysItself(format)) {
        if (format == Format::Interstitial) {
            if (elapsed >= length) Hide();
        } else if (RewardedScript() == AdNetwork::RewardedOutcome::Close) {
            // With the default length of 15 s this closes at 7.5 s, before any reward is due.
            if (elapsed >= length / 2.0) Hide();
        } else if (elapsed >= length) {
            // Must come before Hide, which clears the Showing that GrantReward reads; the other
            // way round no reward would be given.
            GrantReward();
            Hide();
        }
    } else if (format == Format::Rewarded && elapsed >= length) {
        GrantReward();  // the ad stays until the player closes it
    }
    // Checked again because Hide, or a handler run above, may have ended the ad.
    if (s.showing) {
        if (AdOverlay* overlay = Overlay()) {
            overlay->UpdateFullScreen(length - s.showing->elapsed,
                                      s.showing->elapsed >= settings.closeButtonDelaySeconds,
                                      s.showing->rewardGranted);
        }
    }
}

// Loads whose latency has run out, answered after the walk (handlers may load again).
void TickLoads(Format f, double dt) {
    State& s = S();
    auto& units = f == Format::Interstitial ? s.interstitials : s.rewardedAds;
    std::vector<std::string> done;
    for (auto& [id, unit] : units) {
        if (!unit.loading) continue;
        unit.remaining -= dt;
        // Repeated subtraction can leave a tiny rest where zero is due; the tolerance keeps that
        // from delaying the answer by a tick. A 1.5 s load fed 0.5 s ticks is answered on the
        // third, and a latency of 0 on the next tick, never inside the load call.
        if (unit.remaining <= 1e-9) done.push_back(id);
    }
    for (const std::string& id : done) {
        // Looked up afresh, since a handler of an earlier id may have reset everything or changed
        // this unit.
        auto it = units.find(id);
        if (it == units.end() || !it->second.loading) continue;
        // Cleared before any event, so a handler may load the same unit again; otherwise Load
        // would take the finished load for one still in flight.
        it->second.loading = false;
        const bool inter = f == Format::Interstitial;
        if (!s.initialized) {
            const AdNetwork::ErrorInfo error{AdNetwork::kNotInitialized,
                                             "the SDK is not initialised"};
            Raise(inter ? AdNetwork::OnInterstitialLoadFailedEvent
                        : AdNetwork::OnRewardedAdLoadFailedEvent,
                  eng::Json::array({id, ErrorJson(error)}), id, error);
        } else if (Fills(f)) {
            // Set before the loaded event, so a handler can show the ad straight away.
            it->second.ready = true;
            const AdNetwork::AdInfo info = NextInfo(f, id, "", s.impressions);
            Raise(inter ? AdNetwork::OnInterstitialLoadedEvent : AdNetwork::OnRewardedAdLoadedEvent,
                  eng::Json::array({id, InfoJson(info)}), id, info);
        } else {
            const AdNetwork::ErrorInfo error{AdNetwork::kNoFill, "No Fill"};
            Raise(inter ? AdNetwork::OnInterstitialLoadFailedEvent
                        : AdNetwork::OnRewardedAdLoadFailedEvent,
                  eng::Json::array({id, ErrorJson(error)}), id, error);
        }
    }
}

// Draws the current creative and reports its revenue. Runs when a load fills while the banner is
// shown, and when ShowBanner finds one already loaded.
void BannerImpression() {
    Banner& b = S().banner;
    if (AdOverlay* overlay = Overlay()) overlay->ShowBanner(b.text, b.background);
    Raise(AdNetwork::OnBannerAdRevenuePaidEvent, eng::Json::array({b.adUnit, InfoJson(b.info)}),
          b.adUnit, b.info);
}

// Alternates between two phases: waiting for a load to be answered, then waiting for the next
// load. With the defaults a shown banner waits 30 s, then loads for 1.5 s.
void TickBanner(double dt) {
    State& s = S();
    Banner& b = s.banner;
    if (!b.created) return;
    if (b.loading) {
        b.remaining -= dt;
        if (b.remaining > 1e-9) return;
        b.loading = false;
        // Set for a failed load too, so the retry waits a full refresh interval.
        b.refreshIn = AdNetwork::settings().bannerRefreshSeconds;
        const std::string adUnit = b.adUnit;
        if (s.initialized && Fills(Format::Banner)) {
            const Product& product =
                kProducts[static_cast<std::size_t>(s.impressions) % kProducts.size()];
            b.info = NextInfo(Format::Banner, adUnit, "", s.impressions);
            // Counted as soon as the load fills, even while the banner is hidden. The revenue
            // event still waits until the banner is shown.
            ++s.impressions;
            b.text = std::string(product.name) + " - " + product.slogan;
            b.loaded = true;
            Raise(AdNetwork::OnBannerAdLoadedEvent, eng::Json::array({adUnit, InfoJson(b.info)}),
                  adUnit, b.info);
            if (s.banner.shown) BannerImpression();
        } else {
            const AdNetwork::ErrorInfo error =
                s.initialized ? AdNetwork::ErrorInfo{AdNetwork::kNoFill, "No Fill"}
                              : AdNetwork::ErrorInfo{AdNetwork::kNotInitialized,
                                                     "the SDK is not initialised"};
            // loaded is left as it was: after a failed refresh the earlier creative stays in use.
            Raise(AdNetwork::OnBannerAdLoadFailedEvent,
                  eng::Json::array({adUnit, ErrorJson(error)}), adUnit, error);
        }
        return;
    }
    // A shown banner refreshes its creative; one that never loaded tries again.
    if (b.shown || !b.loaded) {
        // A loaded but hidden banner does not reach this, so it loads no new creatives until it is
        // shown.
        b.refreshIn -= dt;
        if (b.refreshIn <= 1e-9) {
            b.loading = true;
            b.remaining = AdNetwork::settings().loadLatencySeconds;
        }
    }
}

void ReadNumber(const eng::Json& asset, std::string_view field, double lo, double hi, double& out) {
    KiteflySdk::KFSettingsAsset::ReadNumber(AdNetwork::Settings::path, asset, field, lo, hi, out);
}

// A missing field keeps the default silently; one that is empty or not a text keeps it with an
// error in the log.
void ReadText(const eng::Json& asset, std::string_view field, std::string& out) {
    const auto it = asset.find(field);
    if (it == asset.end()) return;
    if (it->is_string() && !it->get<std::string>().empty()) {
        out = it->get<std::string>();
        return;
    }
    eng::Log::Error("Settings asset " +
                    KiteflySdk::KFSettingsAsset::FileFor(AdNetwork::Settings::path).string() +
                    ": \"" + std::string(field) + "\" must be a text: the default is used");
}

// Settings::Load compares against these same spellings, so the two must change together.
const char* ConsentName(AdNetwork::ConsentDialogState state) {
    switch (state) {
        case AdNetwork::ConsentDialogState::Applies: return "Applies";
        case AdNetwork::ConsentDialogState::DoesNotApply: return "DoesNotApply";
        case AdNetwork::ConsentDialogState::Unknown: return "Unknown";
    }
    return "Unknown";
}

bool KeyWellFormed(std::string_view key) {
    // The lambda takes unsigned char because std::isalnum is undefined for negative values, which
    // a plain char may hold.
    return key.size() == 86 && std::all_of(key.begin(), key.end(), [](unsigned char c) {
               return std::isalnum(c) != 0 || c == '-' || c == '_';
           });
}

}  // namespace

// Starts from the defaults and overwrites field by field, so an absent asset gives the defaults
// and a partial one is fine.
AdNetwork::Settings AdNetwork::Settings::Load() {
    Settings out;
    const auto asset = KiteflySdk::KFSettingsAsset::Load(path);
    if (!asset) return out;
    ReadText(*asset, "networkName", out.networkName);
    ReadNumber(*asset, "fillRate", 0.0, 1.0, out.fillRate);
    ReadNumber(*asset, "loadLatencySeconds", 0.0, 600.0, out.loadLatencySeconds);
    ReadNumber(*asset, "showLengthSeconds", 0.1, 600.0, out.showLengthSeconds);
    ReadNumber(*asset, "closeButtonDelaySeconds", 0.0, 600.0, out.closeButtonDelaySeconds);
    ReadNumber(*asset, "bannerRefreshSeconds", 1.0, 3600.0, out.bannerRefreshSeconds);
    if (const auto it = asset->find("ecpm"); it != asset->end() && it->is_object()) {
        ReadNumber(*it, "interstitial", 0.0, 10000.0, out.interstitialEcpm);
        ReadNumber(*it, "rewarded", 0.0, 10000.0, out.rewardedEcpm);
        ReadNumber(*it, "banner", 0.0, 10000.0, out.bannerEcpm);
    }
    // Read through a double, which holds every 32-bit integer exactly; the upper bound is the
    // largest std::uint32_t, so the cast back fits.
    double seed = out.seed;
    ReadNumber(*asset, "seed", 0.0, 4294967295.0, seed);
    out.seed = static_cast<std::uint32_t>(seed);
    if (const auto it = asset->find("reward"); it != asset->end() && it->is_object()) {
        ReadText(*it, "label", out.rewardLabel);
        double amount = out.rewardAmount;
        ReadNumber(*it, "amount", 1.0, 1000000.0, amount);
        // The cast drops fractions, so 2.7 gives 2. The bounds above keep the amount at 1 or more
        // and well inside an int.
        out.rewardAmount = static_cast<int>(amount);
    }
    // Starts as the name of the default, so a missing field goes through the comparison below and
    // comes out unchanged.
    std::string consent = ConsentName(out.consentDialogState);
    ReadText(*asset, "consentDialogState", consent);
    if (consent == "Applies") {
        out.consentDialogState = ConsentDialogState::Applies;
    } else if (consent == "DoesNotApply") {
        out.consentDialogState = ConsentDialogState::DoesNotApply;
    } else if (consent == "Unknown") {
        out.consentDialogState = ConsentDialogState::Unknown;
    } else {
        eng::Log::Error("Settings asset " + KiteflySdk::KFSettingsAsset::FileFor(path).string() +
                        ": \"consentDialogState\" must be Applies, DoesNotApply or Unknown");
    }
    ReadText(*asset, "countryCode", out.countryCode);
    return out;
}

// Cached until Reset, so later edits to the asset are not seen before then. The returned reference
// is good only until that Reset.
const AdNetwork::Settings& AdNetwork::settings() {
    State& s = S();
    if (!s.settings) s.settings = Settings::Load();
    return *s.settings;
}

// Replaces both scripts at once; passing nullopt for one makes that format unscripted again.
void AdNetwork::Script(std::optional<InterOutcome> inter, std::optional<RewardedOutcome> rewarded) {
    S().inter = inter;
    S().rewarded = rewarded;
}

void AdNetwork::SetHasUserConsent(bool consent) {
    Record("AdNetwork.SetHasUserConsent", eng::Json::array({consent}));
    S().consent = consent;
}

void AdNetwork::SetIsAgeRestrictedUser(bool restricted) {
    Record("AdNetwork.SetIsAgeRestrictedUser", eng::Json::array({restricted}));
    S().ageRestricted = restricted;
}

void AdNetwork::SetDoNotSell(bool doNotSell) {
    Record("AdNetwork.SetDoNotSell", eng::Json::array({doNotSell}));
    S().doNotSell = doNotSell;
}

void AdNetwork::SetSdkKey(std::string_view key) {
    // The record shows that a key came, never the key.
    Record("AdNetwork.SetSdkKey", eng::Json::array({key.empty() ? "(empty)" : "(hidden)"}));
    // Must come before InitializeSdk, which looks only at this result. A later bad key does not
    // undo an initialisation already made.
    S().keyValid = KeyWellFormed(key);
}

void AdNetwork::SetUserId(std::string_view userId) {
    Record("AdNetwork.SetUserId", eng::Json::array({userId}));
    S().userId = std::string(userId);
}

void AdNetwork::InitializeSdk() {
    Record("AdNetwork.InitializeSdk", eng::Json::array());
    State& s = S();
    if (!s.keyValid) {
        eng::Log::Error(
            "AdNetwork: the SDK key is missing or is not 86 letters, digits, '-' or '_': the "
            "network stays uninitialised");
        return;
    }
    // Only a request: IsInitialized stays false until the next Tick. Repeated calls do no harm, as
    // Tick raises the event once.
    s.initRequested = true;
}

bool AdNetwork::IsInitialized() { return S().initialized; }

void AdNetwork::SetLocalExtraParameter(std::string_view adUnitId, std::string_view key,
                                       std::string_view value) {
    Record("AdNetwork.SetLocalExtraParameter", eng::Json::array({adUnitId, key, value}));
    // The id is entered in both maps, creating a unit that is neither ready nor loading where none
    // existed. Describe then lists it under both formats.
    State& s = S();
    // The ad unit ids of the formats are distinct; the extra belongs to whichever it names.
    for (auto* units : {&s.interstitials, &s.rewardedAds}) {
        (*units)[std::string(adUnitId)].extras[std::string(key)] = std::string(value);
    }
}

void AdNetwork::LoadInterstitial(std::string_view adUnitId) {
    Load(Format::Interstitial, "LoadInterstitial", adUnitId);
}

bool AdNetwork::IsInterstitialReady(std::string_view adUnitId) {
    return Ready(Format::Interstitial, "IsInterstitialReady", adUnitId);
}

void AdNetwork::ShowInterstitial(std::string_view adUnitId, std::string_view placement) {
    Show(Format::Interstitial, "ShowInterstitial", adUnitId, placement);
}

void AdNetwork::LoadRewardedAd(std::string_view adUnitId) {
    Load(Format::Rewarded, "LoadRewardedAd", adUnitId);
}

bool AdNetwork::IsRewardedAdReady(std::string_view adUnitId) {
    return Ready(Format::Rewarded, "IsRewardedAdReady", adUnitId);
}

void AdNetwork::ShowRewardedAd(std::string_view adUnitId, std::string_view placement) {
    Show(Format::Rewarded, "ShowRewardedAd", adUnitId, placement);
}

void AdNetwork::CreateBanner(std::string_view adUnitId, BannerPosition position) {
    Record("AdNetwork.CreateBanner",
           eng::Json::array({adUnitId, position == BannerPosition::BottomCenter ? "BottomCenter"
                                                                                : "TopCenter"}));
    RequireUnit("CreateBanner", adUnitId);
    Banner& b = S().banner;
    // Creating the same banner again keeps its creative, colour and shown state. Another id starts
    // from scratch, so colour and visibility must be set again after creation.
    if (b.created && b.adUnit == adUnitId) return;
    b = Banner{};
    b.adUnit = std::string(adUnitId);
    b.created = true;
    b.loading = true;
    b.remaining = settings().loadLatencySeconds;
}

void AdNetwork::SetBannerBackgroundColor(std::string_view adUnitId, glm::vec4 color) {
    Record("AdNetwork.SetBannerBackgroundColor",
           eng::Json::array({adUnitId, {color.r, color.g, color.b, color.a}}));
    // Only stored here; BannerImpression passes it to the overlay the next time the banner is
    // drawn.
    if (S().banner.adUnit == adUnitId) S().banner.background = color;
}

void AdNetwork::ShowBanner(std::string_view adUnitId) {
    Record("AdNetwork.ShowBanner", eng::Json::array({adUnitId}));
    Banner& b = S().banner;
    // Ignoring a banner that is already shown keeps repeated calls from reporting extra revenue.
    if (!b.created || b.adUnit != adUnitId || b.shown) return;
    b.shown = true;
    // The interval starts now, whatever was left of it when the banner was hidden.
    b.refreshIn = settings().bannerRefreshSeconds;
    if (b.loaded) BannerImpression();
}

void AdNetwork::HideBanner(std::string_view adUnitId) {
    Record("AdNetwork.HideBanner", eng::Json::array({adUnitId}));
    Banner& b = S().banner;
    if (b.adUnit != adUnitId) return;
    // The creative stays loaded, so showing the banner again is immediate and reports a new
    // impression.
    b.shown = false;
    if (AdOverlay* overlay = Overlay()) overlay->HideBanner();
}

void AdNetwork::Tick(float unscaledSeconds) {
    State& s = S();
    // NaN, infinite and negative times count as zero, so a bad frame time cannot finish a load or
    // run a countdown backwards.
    const double dt = std::isfinite(unscaledSeconds) ? std::max(0.0f, unscaledSeconds) : 0.0;
    if (s.initRequested && !s.initialized) {
        // Set before the event, so handlers already see the network as initialised. This runs
        // ahead of the loads, so one falling due in the same tick can still fill.
        s.initialized = true;
        const SdkConfiguration configuration{settings().consentDialogState, settings().countryCode};
        Raise(OnSdkInitializedEvent,
              eng::Json::array(
                  {{{"consentDialogState", ConsentName(configuration.consentDialogState)},
                    {"countryCode", configuration.countryCode}}}),
              configuration);
    }
    // Goes before the loads: a load requested by a hidden handler already gets this tick's time,
    // while an ad shown by a loaded handler is first reported on the next tick.
    TickShowing(dt);
    TickLoads(Format::Interstitial, dt);
    TickLoads(Format::Rewarded, dt);
    TickBanner(dt);
}

void AdNetwork::CloseAd() {
    State& s = S();
    Record("AdNetwork.CloseAd", eng::Json::array());
    // The close button shows only after its delay; before that there is nothing to press.
    if (!s.showing || !s.showing->displayed ||
        s.showing->elapsed < settings().closeButtonDelaySeconds) {
        return;
    }
    // Grants nothing itself: a reward earned by then was given by TickShowing, and otherwise it is
    // lost.
    Hide();
}

// Ignored until the display has been reported, so a click never precedes its impression. The ad
// stays up afterwards.
void AdNetwork::ClickAd() {
    State& s = S();
    Record("AdNetwork.ClickAd", eng::Json::array());
    if (!s.showing || !s.showing->displayed) return;
    const std::string adUnit = s.showing->adUnit;
    const AdInfo info = s.showing->info;
    Raise(s.showing->format == Format::Interstitial ? OnInterstitialClickedEvent
                                                    : OnRewardedAdClickedEvent,
          eng::Json::array({adUnit, InfoJson(info)}), adUnit, info);
}

void AdNetwork::ClickBanner() {
    Banner& b = S().banner;
    Record("AdNetwork.ClickBanner", eng::Json::array());
    if (!b.shown || !b.loaded) return;
    // Copies, so a handler that creates another banner does not change the data being delivered.
    const std::string adUnit = b.adUnit;
    const AdInfo info = b.info;
    Raise(OnBannerAdClickedEvent, eng::Json::array({adUnit, InfoJson(info)}), adUnit, info);
}

bool AdNetwork::IsShowingFullScreenAd() { return S().showing.has_value(); }

double AdNetwork::CountdownRemaining() {
    const State& s = S();
    if (!s.showing) return 0.0;
    // Clamped because a rewarded ad can outlast its countdown while it waits for the player: 18 s
    // into a 15 s ad gives 0, not -3.
    return std::max(0.0, settings().showLengthSeconds - s.showing->elapsed);
}

// Applies the same test as CloseAd, so the button shows exactly when pressing it would work.
bool AdNetwork::CloseButtonShown() {
    const State& s = S();
    return s.showing && s.showing->displayed &&
           s.showing->elapsed >= settings().closeButtonDelaySeconds;
}

bool AdNetwork::BannerShown() {
    const Banner& b = S().banner;
    return b.shown && b.loaded;
}

// Stays armed until a show call uses it or Reset clears it. A second call before then replaces the
// text.
void AdNetwork::FailNextShow(std::string what) { S().failNextShow = std::move(what); }

void AdNetwork::Reset() {
    // The hooks live outside State and are cleared by name. A new one must be added here, or its
    // handlers outlive a Reset. They are grouped by type because one braced list needs a single
    // pointer type.
    for (auto* hook :
         {&OnInterstitialLoadedEvent, &OnInterstitialDisplayedEvent, &OnInterstitialClickedEvent,
          &OnInterstitialHiddenEvent, &OnInterstitialRevenuePaidEvent, &OnRewardedAdLoadedEvent,
          &OnRewardedAdDisplayedEvent, &OnRewardedAdClickedEvent, &OnRewardedAdHiddenEvent,
          &OnRewardedAdRevenuePaidEvent, &OnBannerAdLoadedEvent, &OnBannerAdClickedEvent,
          &OnBannerAdExpandedEvent, &OnBannerAdRevenuePaidEvent, &OnCrossPromoAdRevenuePaidEvent,
          &OnMRecAdRevenuePaidEvent, &OnRewardedInterstitialAdRevenuePaidEvent}) {
        hook->Clear();
    }
    for (auto* hook : {&OnInterstitialLoadFailedEvent, &OnRewardedAdLoadFailedEvent,
                       &OnBannerAdLoadFailedEvent}) {
        hook->Clear();
    }
    OnInterstitialAdFailedToDisplayEvent.Clear();
    OnRewardedAdFailedToDisplayEvent.Clear();
    OnRewardedAdReceivedRewardEvent.Clear();
    OnSdkInitializedEvent.Clear();
    // Also drops the cached settings, the random source and the overlay, so the next run reads the
    // asset again and restarts the draws from the seed.
    S() = State{};
}

// A snapshot that changes no state and records no call. The maps are walked in key order, and null
// stands for an unscripted format or no ad showing.
eng::Json AdNetwork::Describe() {
    const State& s = S();
    const auto units = [](const std::map<std::string, Unit>& all) {
        eng::Json out = eng::Json::object();
        for (const auto& [id, unit] : all) {
            eng::Json extras = eng::Json::object();
            for (const auto& [k, v] : unit.extras) extras[k] = v;
            out[id] = {{"ready", unit.ready}, {"loading", unit.loading}, {"extras", extras}};
        }
        return out;
    };
    eng::Json out = eng::Json::object();
    out["initialized"] = s.initialized;
    out["script"] = {{"interstitial", !s.inter                         ? eng::Json(nullptr)
                                      : *s.inter == InterOutcome::Show ? eng::Json("show")
                                                                       : eng::Json("nofill")},
                     {"rewarded", !s.rewarded                              ? eng::Json(nullptr)
                                  : *s.rewarded == RewardedOutcome::Reward ? eng::Json("reward")
                                  : *s.rewarded == RewardedOutcome::Close  ? eng::Json("close")
                                                                           : eng::Json("nofill")}};
    out["interstitials"] = units(s.interstitials);
    out["rewarded"] = units(s.rewardedAds);
    out["banner"] = {
        {"adUnit", s.banner.adUnit}, {"loaded", s.banner.loaded}, {"shown", s.banner.shown}};
    out["showing"] = s.showing ? eng::Json{{"adFormat", s.showing->info.adFormat},
                                           {"placement", s.showing->info.placement},
                                           {"elapsed", s.showing->elapsed},
                                           {"rewardGranted", s.showing->rewardGranted}}
                               : eng::Json(nullptr);
    out["impressions"] = s.impressions;
    return out;
}

}  // namespace Vendors
