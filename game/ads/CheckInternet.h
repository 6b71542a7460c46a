#pragma once
// The connectivity check of the game scene. On its first frame it asks whether the studio's
// service answers; while the answer is "offline" its children (the offline overlay) cover the
// screen and play is paused once the level has started. The overlay's retry button asks
// again; nothing re-asks by itself. The instance on the splash screen does nothing.
//
// What is asked is this component's `probe`; when none is set, the engine's (see
// ConnectivityProbe below); when neither is set, the answer is "connected" at once, so that
// runs without a network of their own (tests, tools) play as online. The game sets the
// engine's probe to ServiceProbe().
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/engine_system.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"

namespace eng {
class Engine;
class HttpClient;
}  // namespace eng
class GorskAds;

class CheckInternet : public eng::Component {
    ENG_COMPONENT(CheckInternet)
public:
    // Asks, then calls the answer once on the main thread (at once or in a later frame).
    using Answer = std::function<void(bool connected)>;
    using Probe = std::function<void(Answer)>;

    static constexpr std::chrono::milliseconds kProbeTimeout{3000};
    static constexpr std::string_view kHealthPath = "/v1/health";

    bool splashScreen = false;  // scene value: the splash screen's instance does nothing
    bool connected = false;
    bool gameStarted = false;
    eng::Ref<eng::ui::Button> tryAgain;
    eng::Ref<GorskAds> gorskAds;
    Probe probe;

    void Start() override;
    void Update() override;

    // The overlay's retry button.
    void TestAgain();
    // Applies the last answer: the banner, the overlay and the time scale.
    void Checkus();
    // An answer has come since the first frame.
    bool HasAnswer() const { return _answered; }

    // Asks `<baseUrl>/v1/health` and answers "connected" only on the service's own answer: a
    // 2xx of JSON {"status":"ok"}, of a few bytes at most; redirects are not followed. Only https,
    // or plain http on a loopback host, is asked; any other address answers "offline" (logged).
    static Probe ServiceProbe(std::string baseUrl,
                              std::chrono::milliseconds timeout = kProbeTimeout);
    // ServiceProbe on the service address of the SDK's settings (KITEFLY_SERVICE_URL wins).
    static Probe ServiceProbe();
    // The health address for a base address, or empty with `why` filled in when it may not be
    // asked.
    static std::string HealthUrl(std::string_view baseUrl, std::string* why = nullptr);

    eng::Json Describe() const override;

private:
    void Ask();
    void OnAnswer(bool connectedNow);

    bool _hasConnection = false;
    bool _answered = false;
    int _asked = 0;
};

// The probe every CheckInternet of an engine asks when it has none of its own. The game and
// the scenario runner set it; it lives with the engine, so two engines never share it.
class ConnectivityProbe final : public eng::EngineSystem {
public:
    static ConnectivityProbe& Of(eng::Engine& engine);
    static ConnectivityProbe* Find(const eng::Engine& engine);

    CheckInternet::Probe probe;
};
