#pragma once
#include <algorithm>

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/ui/selectable.h"

namespace eng::ui {

class RectTransform;

class Slider : public Selectable {
    ENG_COMPONENT(Slider)
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    Event<float> onValueChanged;
    // Optional parts, left to right: the fill grows to the value, the handle sits at it.
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;

    float NormalizedValue() const {
        return maxValue > minValue ? (value_ - minValue) / (maxValue - minValue) : 0.0f;
    }
    // Places the fill and the handle, once a frame, so tweens of the value show.
    void LateUpdate() override;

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
