#pragma once
// A confirm button that waits for enough toggles: each toggle's change reports its new value,
// and the button becomes usable once more than two are on. Until then `overlay` covers it.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"

class ToggleCheck : public eng::Component {
    ENG_COMPONENT(ToggleCheck)
public:
    static constexpr std::int32_t kNeeded = 3;

    eng::Ref<eng::GameObject> overlay;  // shown while the button is not yet usable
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
