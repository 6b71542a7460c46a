#pragma once
#include <string>

#include "engine/ui/graphic.h"

namespace eng::ui {

class Image : public Graphic {
    ENG_COMPONENT(Image)
public:
    std::string sprite;       // sprite name in the game's sprite set; empty draws a plain quad
    float fillAmount = 1.0f;  // 0..1, for filled images (bars, radial timers)

    Json Describe() const override {
        return {{"sprite", sprite}, {"color", {color.r, color.g, color.b, color.a}},
                {"fillAmount", fillAmount}};
    }
};

}  // namespace eng::ui
