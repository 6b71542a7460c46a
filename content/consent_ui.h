#pragma once
// The loading scene's consent panels: the studio's own panel (a notice page and a settings
// page with the partner list; every button on it accepts) and the three-toggle panel. Both
// start hidden on a canvas above the splash and the loader.
#include <glm/vec2.hpp>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/toggle.h"

namespace eng {
class Engine;
}
namespace KiteflySdk::TrackingAutorization {
class KFCustomGDPR;
class KFGDPR;
}  // namespace KiteflySdk::TrackingAutorization

namespace content {

struct ConsentPanels {
    // The studio's panel ("GPDR"): page 1 with ACCEPT, PLAY and SETTINGS; page 2 with the
    // partner list and its own PLAY.
    eng::Ref<eng::GameObject> GPDR;
    eng::Ref<eng::GameObject> firstFrame;
    eng::Ref<eng::GameObject> secondFrame;
    eng::Ref<eng::ui::Button> PlayButton;
    eng::Ref<eng::ui::Button> AgreeButton;
    eng::Ref<eng::ui::Button> SettingsButton;
    eng::Ref<eng::ui::Button> settingsPlayButton;  // page 2's way out
    // The toggle panel ("ToggleGPDR"): three switches, off, and a PLAY usable when all are on.
    eng::Ref<eng::GameObject> toggleGPDR;
    eng::Ref<eng::ui::Toggle> toggles[3];
    eng::Ref<eng::ui::Button> togglePlayButton;
};

ConsentPanels BuildConsentPanels(eng::Engine& engine);

// Hands the panels to their modules (either may be absent) and binds the controls the
// modules do not bind themselves: page 2's PLAY and the three switches. Call it in the scene
// builder, before the modules wake.
void AttachConsentPanels(const ConsentPanels& panels,
                         KiteflySdk::TrackingAutorization::KFCustomGDPR* custom,
                         KiteflySdk::TrackingAutorization::KFGDPR* toggles);

// Answers the consent panel as a player would, with a tap on ACCEPT while the panel shows: the
// headless runs and the autopilot use it. Call it before each frame; a tap takes two frames.
class ConsentAnswerer {
public:
    void BeforeFrame(eng::Engine& engine);
    int taps() const { return taps_; }

private:
    bool down_ = false;
    glm::vec2 at_{0.0f};
    int taps_ = 0;
};

}  // namespace content
