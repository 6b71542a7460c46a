#pragma once
// A text element. Rich-text tags (<color=#RRGGBB>, <sprite=N>) are kept in `text` and read by
// the renderer.
#include <string>

#include "engine/ui/graphic.h"

namespace eng::ui {

enum class TextAlign { Left, Center, Right };

class Text : public Graphic {
    ENG_COMPONENT(Text)
public:
    Text() { raycastTarget = false; }
    std::string text;
    float fontSize = 36.0f;
    bool enableAutoSizing = false;
    float fontSizeMax = 72.0f;
    TextAlign alignment = TextAlign::Center;

    Json Describe() const override {
        return {{"text", text}, {"fontSize", fontSize},
                {"color", {color.r, color.g, color.b, color.a}}};
    }
};

}  // namespace eng::ui
