#pragma once
#include <string>

#include "engine/ui/graphic.h"

namespace eng::ui {

// Simple stretches the sprite over the rectangle; Sliced keeps the sprite's corners at their
// size; Filled shows `fillAmount` of it, growing from `fillOrigin` along `fillMethod`.
enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
    ENG_COMPONENT(Image)
public:
    std::string sprite;       // a sprite of the sprite set by name; empty draws a plain quad
    float fillAmount = 1.0f;  // 0..1, for filled images (bars, radial timers)
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right,
    // 2 top, 3 left; radial fills run clockwise unless `fillClockwise` is off.
    int fillOrigin = 0;
    bool fillClockwise = true;

    Json Describe() const override {
        return {{"sprite", sprite},
                {"color", {color.r, color.g, color.b, color.a}},
                {"fillAmount", fillAmount}};
    }
};

}  // namespace eng::ui
