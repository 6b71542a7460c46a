/*
 * Keeps a per-engine list of enabled canvases and converts between screen pixels and canvas units.
 * The list lives in an engine system added when the first canvas is enabled; disabling keeps a
 * canvas's place in the order, destroying gives it up.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/enabled_registry.h"

namespace eng::ui {
namespace {

class CanvasList : public EngineSystem {
public:
    EnabledRegistry<Canvas> canvases;
};

}  // namespace

const std::vector<Canvas*>& Canvas::Enabled(const Engine& engine) {
    // Stands in before any canvas has been enabled, so callers get a valid reference either way.
    static const std::vector<Canvas*> kNone;
    const auto* list = engine.GetSystem<CanvasList>();
    return list ? list->canvases.Items() : kNone;
}

void Canvas::OnEnable() {
    auto* list = engine().GetSystem<CanvasList>();
    if (!list) list = &engine().AddSystem<CanvasList>();
    list->canvases.Add(*this);
}

void Canvas::OnDisable() {
    if (auto* list = engine().GetSystem<CanvasList>()) list->canvases.Remove(*this);
}

void Canvas::OnDestroy() {
    if (auto* list = engine().GetSystem<CanvasList>()) list->canvases.Forget(*this);
}

float Canvas::ScaleFactor() const {
    const Screen& s = engine().screen();
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    const float lw = std::log2(static_cast<float>(s.Width()) / referenceResolution.x);
    const float lh = std::log2(static_cast<float>(s.Height()) / referenceResolution.y);
    // Blending logarithms makes opposite ratios cancel: twice the reference width and half its
    // height at 0.5 give 2^(1 + (-1 - 1) * 0.5) = 1.
    return std::exp2(lw + (lh - lw) * matchWidthOrHeight);
}

glm::vec2 Canvas::SizeInUnits() const {
    const Screen& s = engine().screen();
    const float k = ScaleFactor();
    return {static_cast<float>(s.Width()) / k, static_cast<float>(s.Height()) / k};
}

}  // namespace eng::ui
