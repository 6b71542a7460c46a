#pragma once
// The studio's own consent panel: a first page with a notice and a settings page with the
// partner list. Every way out of it (accept, play, the settings page's buttons) is a positive
// answer.
#include <optional>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "sdk/KFGdprAbstract.h"

namespace KiteflySdk::TrackingAutorization {

class KFCustomGDPR : public KFGdprAbstract<KFCustomGDPR> {
    ENG_COMPONENT(KFCustomGDPR)
public:
    static constexpr std::string_view kFullTypeName =
        "KiteflySdk::TrackingAutorization::KFCustomGDPR";

    // Scene references.
    eng::Ref<eng::GameObject> GPDR;  // the panel, hidden until the prompt is needed
    eng::Ref<eng::GameObject> firstFrame;
    eng::Ref<eng::GameObject> secondFrame;  // the settings page
    eng::Ref<eng::ui::Button> PlayButton;
    eng::Ref<eng::ui::Button> AgreeButton;
    eng::Ref<eng::ui::Button> SettingsButton;

    std::string_view ModuleVersion() const override { return "3.1"; }
    std::string_view ModuleName() const override { return "LM CUSTOM GDPR"; }
    glm::vec4 LogColor() const override { return KFDebugSettings::settings().GDPR; }
    eng::Json Describe() const override;

    void ShowGDPR() override;
    void InitializeSdk() override {}
    void ValidateGDPR();
    void OnClickSettings();

protected:
    void InitializeCallbacks() override;
    std::optional<int> OwnGdprType() const override { return 0; }
    bool IsDefaultChild() const override { return true; }
};

}  // namespace KiteflySdk::TrackingAutorization
