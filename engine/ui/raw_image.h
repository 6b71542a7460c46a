#pragma once
// An element showing a texture as it is, such as a camera's render texture.
#include <memory>

#include "engine/core/screen.h"
#include "engine/ui/graphic.h"
#include "engine/ui/texture.h"

namespace eng::ui {

class RawImage : public Graphic {
    ENG_COMPONENT(RawImage)
public:
    std::shared_ptr<Texture> texture;  // none draws the colour alone
    ScreenRect uvRect{0, 0, 1, 1};     // the part of the texture shown, in 0..1

    Json Describe() const override {
        return {{"hasTexture", texture != nullptr},
                {"color", {color.r, color.g, color.b, color.a}}};
    }
};

}  // namespace eng::ui
