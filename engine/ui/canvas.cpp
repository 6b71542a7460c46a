#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/core/engine.h"

namespace eng::ui {

float Canvas::ScaleFactor() const {
    const Screen& s = engine().screen();
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    const float lw = std::log2(static_cast<float>(s.Width()) / referenceResolution.x);
    const float lh = std::log2(static_cast<float>(s.Height()) / referenceResolution.y);
    return std::exp2(lw + (lh - lw) * matchWidthOrHeight);
}

glm::vec2 Canvas::SizeInUnits() const {
    const Screen& s = engine().screen();
    const float k = ScaleFactor();
    return {static_cast<float>(s.Width()) / k, static_cast<float>(s.Height()) / k};
}

}  // namespace eng::ui
