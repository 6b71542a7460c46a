#pragma once
// A confirm button that waits for enough toggles, without an overlay: each toggle's change
// reports its new value, and the button is usable exactly while more than two are on.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"

class TogglesCheck : public eng::Component {
    ENG_COMPONENT(TogglesCheck)
public:
    static constexpr std::int32_t kNeeded = 3;

    eng::Ref<eng::ui::Button> buttonComponent;

    void Awake() override;
    void Start() override;
    // A toggle's new value. Every report counts: the same toggle reported on twice counts twice.
    void OnSwitch(bool on);

    std::int32_t Count() const { return _nbToggleOn; }
    eng::Json Describe() const override { return {{"nbToggleOn", _nbToggleOn}}; }

private:
    void Refresh();

    std::int32_t _nbToggleOn = 0;
};
