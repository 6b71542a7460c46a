/*
 * Keeps a list of the mesh renderers at and below its object, and holds the outline's place in the
 * engine's RenderRegistry while it is switched on.
 */
#include "engine/render/outline.h"

#include "engine/core/game_object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_registry.h"

namespace eng {

void Outline::Gather() {
    renderers_.clear();
    for (MeshRenderer* r : gameObject().GetComponentsInChildren<MeshRenderer>(true))
        renderers_.emplace_back(r);
}

void Outline::Rebuild() {
    const bool wasOn = enabled();
    SetEnabled(false);
    // Switching back on gathers again by itself; this call serves an outline that was off and
    // stays off.
    Gather();
    SetEnabled(wasOn);
    needsRefresh = false;
}

void Outline::LateUpdate() {
    if (needsRefresh) Rebuild();
}

void Outline::OnEnable() {
    RenderRegistry::Of(engine()).outlines.Add(*this);
    Gather();
}

void Outline::OnDisable() {
    if (auto* r = RenderRegistry::Find(engine())) r->outlines.Remove(*this);
}

void Outline::OnDestroy() {
    if (auto* r = RenderRegistry::Find(engine())) r->outlines.Forget(*this);
}

}  // namespace eng
