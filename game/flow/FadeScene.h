#pragma once
// The scene fade: a full-screen group that covers the game scene when it is created, showing a
// rotating tip, and uncovers once the course exists. It covers again before a reload (then asks
// the hub to reload) or to swap one panel for another.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"

class FadeScene : public eng::Component {
    ENG_COMPONENT(FadeScene)
public:
    static constexpr const char* kQuoteKey = "QuoteNb";
    static constexpr float kCovered = 1.2f;  // the fade value at which the screen is covered
    static constexpr float kSpeed = 7.5f;
    static constexpr float kCoverRate = 0.5f * kSpeed;     // per second
    static constexpr float kUncoverRate = 0.35f * kSpeed;  // per second

    float t = kCovered;
    bool activate = false;
    bool reload = false;
    eng::Ref<eng::ui::Text> quoteT;  // scene reference: shows the current tip
    std::vector<std::string> quote;  // scene content: the tips
    bool waitSceen = false;          // scene value: keep the same tip for the next scene

    void Awake() override;
    void Update() override;

    // Covers, then reloads the scene through the hub (once).
    void ReloadFade();
    // Covers, shows `ne` (hiding the previous panel, if set), then uncovers.
    void ChangeScene(eng::Ref<eng::GameObject> ne);
    // Ad pacing calls this; the fade keeps its course.
    void HideMe() {}

    void SetPrev(eng::Ref<eng::GameObject> prev) { _prev = std::move(prev); }
    std::int32_t QuoteNb() const { return _quoteNb; }
    bool OkToLoad() const { return _okToLoad; }

    eng::Json Describe() const override;

private:
    void ShowQuote();
    void SetAlpha(float a);
    void BlockTaps(bool on);

    float _speed = kSpeed;
    eng::Ref<eng::ui::CanvasGroup> _cg;
    eng::Ref<eng::GameObject> _next;
    eng::Ref<eng::GameObject> _prev;
    std::int32_t _quoteNb = 0;
    bool _okToLoad = false;
    bool _reloaded = false;  // the hub's reload was asked for
};
