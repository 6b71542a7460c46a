#pragma once
// A text element. Rich-text tags (<color=#RRGGBB>, <sprite=N>) are kept in `text` and read by
// the renderer.
#include <string>

#include "engine/ui/graphic.h"

namespace eng::ui {

enum class TextAlign { Left, Center, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };

class Text : public Graphic {
    ENG_COMPONENT(Text)
public:
    Text() { raycastTarget = false; }
    std::string text;
    float fontSize = 36.0f;
    bool enableAutoSizing = false;
    float fontSizeMin = 18.0f;
    float fontSizeMax = 72.0f;
    TextAlign alignment = TextAlign::Center;
    TextVerticalAlign verticalAlignment = TextVerticalAlign::Middle;
    bool wordWrapping = true;
    std::string font;  // a font of the game's font set by name; empty is the default font
    // A rim around the letters: width 0 (none) .. 1 (as thick as the letter strokes allow).
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    float outlineWidth = 0.0f;

    Json Describe() const override {
        return {{"text", text},
                {"fontSize", fontSize},
                {"color", {color.r, color.g, color.b, color.a}}};
    }
};

}  // namespace eng::ui
