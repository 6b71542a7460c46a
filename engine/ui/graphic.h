#pragma once
// Something the interface draws: a colour, and whether it catches fingers.
#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace eng::ui {

class Graphic : public Component {
public:
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};  // channels 0..1
    bool raycastTarget = true;

    float Alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
};

}  // namespace eng::ui
