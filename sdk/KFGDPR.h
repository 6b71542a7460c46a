#pragma once
// A consent panel with three toggles: its accept button works only while all three are on.
// No "GdprType" value selects it in this build; it stays idle when present.
#include <optional>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "sdk/KFGdprAbstract.h"

namespace KiteflySdk::TrackingAutorization {

class KFGDPR : public KFGdprAbstract<KFGDPR> {
    ENG_COMPONENT(KFGDPR)
public:
    static constexpr std::string_view kFullTypeName = "KiteflySdk::TrackingAutorization::KFGDPR";
    static constexpr int kTogglesToAccept = 3;

    // Scene references.
    eng::Ref<eng::GameObject> GPDR;
    eng::Ref<eng::ui::Button> PlayButton;
    int activeButton = 0;  // toggles of the panel that are on

    std::string_view ModuleVersion() const override { return "3.1"; }
    std::string_view ModuleName() const override { return "LM GDPR"; }
    glm::vec4 LogColor() const override { return KFDebugSettings::settings().GDPR; }
    eng::Json Describe() const override { return {{"activeButton", activeButton}}; }

    void ShowGDPR() override;
    void InitializeSdk() override {}
    void ValidateGDPR();
    void CheckToggle(bool on);  // bound to each toggle's value change

protected:
    void InitializeCallbacks() override;
    std::optional<int> OwnGdprType() const override { return std::nullopt; }
};

}  // namespace KiteflySdk::TrackingAutorization
