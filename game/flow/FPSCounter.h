#pragma once
// The frame-rate display: samples 1 / smoothed frame time every `refresh` seconds.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/text.h"

class FPSCounter : public eng::Component {
    ENG_COMPONENT(FPSCounter)
public:
    float timer = 0.0f;
    float refresh = 0.5f;
    float avgFramerate = 0.0f;
    eng::Ref<eng::ui::Text> mText;

    void Update() override;
    eng::Json Describe() const override;
};
