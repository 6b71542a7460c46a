#pragma once
// Text in the world (name tags over objects, signs): rich text with colour and sprite
// tags, laid out in a rectangle on the object's XY plane, centred on the object and read from
// behind its forward axis (a camera looking along +Z reads it the right way round). Scripts
// turn it to face the camera.
//
// Sizes are in font points: a font size of 10 makes the em square one world unit tall.
#include <string>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/render/text_layout.h"

namespace eng {

class TextMesh : public Component {
    ENG_COMPONENT(TextMesh)
public:
    static constexpr float kUnitsPerPoint = 0.1f;

    std::string text;
    float fontSize = 36.0f;
    bool enableAutoSizing = false;
    float fontSizeMin = 1.0f;
    float fontSizeMax = 72.0f;
    glm::vec4 color{1.0f};
    ui::TextAlign alignment = ui::TextAlign::Center;
    ui::TextVerticalAlign verticalAlignment = ui::TextVerticalAlign::Middle;
    bool wordWrapping = true;
    glm::vec2 rectSize{20.0f, 5.0f};  // world units
    std::string font;                 // by name in the font set; empty is the default font
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    float outlineWidth = 0.0f;  // 0 .. 1, as on interface texts

    TextStyle Style() const;
    // Layout in points, centred on the object: multiply by kUnitsPerPoint for local units.
    TextLayout Layout(const Font& f) const;

    Json Describe() const override {
        return {{"text", text},
                {"fontSize", fontSize},
                {"color", {color.r, color.g, color.b, color.a}}};
    }

private:
    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() final;
};

}  // namespace eng
