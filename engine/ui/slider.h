#pragma once
#include <algorithm>

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace eng::ui {

class Slider : public Selectable {
    ENG_COMPONENT(Slider)
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    Event<float> onValueChanged;

    float Value() const { return value_; }
    void SetValue(float v) {
        v = std::clamp(v, minValue, maxValue);
        if (v == value_) return;
        value_ = v;
        onValueChanged.Invoke(v);
    }
    Json Describe() const override { return {{"value", value_}}; }

private:
    float value_ = 0.0f;
};

}  // namespace eng::ui
