#pragma once
// What the desktop ad network puts on screen: a full-screen ad (a generated creative, the
// "Advertisement" label, a countdown, the close button once it may be used) and the banner
// strip at the bottom centre. Built from interface objects on a canvas drawn above every other
// one and kept across scene loads; clicks reach it through the engine's event system.
//
// It only shows what the network tells it; the network decides when an ad starts and ends.
#include <string>

#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class Engine;
class GameObject;
namespace ui {
class Image;
class Text;
}  // namespace ui
}  // namespace eng

namespace Vendors {

class AdOverlay : public eng::Component {
    ENG_COMPONENT(AdOverlay)
public:
    static constexpr const char* kObjectName = "AdNetworkOverlay";
    static constexpr const char* kGradientSprite = "AdNetworkGradient";

    // A made-up product for one impression.
    struct Creative {
        std::string product;
        std::string slogan;
        glm::vec4 top{1.0f};  // gradient colours of the panel
        glm::vec4 bottom{1.0f};
        bool rewarded = false;
    };

    // The overlay of this engine, created on first use.
    static AdOverlay& Of(eng::Engine& engine);

    void ShowFullScreen(const Creative& creative);
    // remaining: whole seconds shown on the countdown; rewardEarned only matters for rewarded
    // ads.
    void UpdateFullScreen(double remaining, bool closeShown, bool rewardEarned);
    void HideFullScreen();
    bool FullScreenShown() const;

    void ShowBanner(const std::string& text, glm::vec4 background);
    void HideBanner();
    bool BannerShown() const;

    eng::Json Describe() const override;

private:
    void Build();

    eng::Ref<eng::GameObject> fullScreen_;
    eng::Ref<eng::GameObject> closeButton_;
    eng::Ref<eng::GameObject> banner_;
    eng::Ref<eng::ui::Image> creative_;
    eng::Ref<eng::ui::Text> product_;
    eng::Ref<eng::ui::Text> slogan_;
    eng::Ref<eng::ui::Text> countdown_;
    eng::Ref<eng::ui::Text> rewardHint_;
    eng::Ref<eng::ui::Text> bannerText_;
    bool rewarded_ = false;
};

}  // namespace Vendors
