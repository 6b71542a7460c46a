#pragma once
// An inverted-hull outline around the meshes of its object and its descendants: each mesh is
// drawn again, inside out, pushed out along its smoothed normals by `outlineWidth` pixels (at
// the reference screen height of 1792 pixels) in `outlineColor`.
//
// The meshes it covers are gathered when it is switched on and when it is rebuilt; a change of
// the object tree (a new hat) shows after Rebuild(), or at the end of the frame when
// `needsRefresh` is set.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {

class MeshRenderer;

class Outline : public Component {
    ENG_COMPONENT(Outline)
public:
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    float outlineWidth = 4.0f;
    bool needsRefresh = false;

    // Switches off, gathers the meshes again, switches back on.
    void Rebuild();
    const std::vector<Ref<MeshRenderer>>& Renderers() const { return renderers_; }

    void LateUpdate() override;
    Json Describe() const override {
        return {{"enabled", enabled()},
                {"outlineWidth", outlineWidth},
                {"outlineColor", {outlineColor.r, outlineColor.g, outlineColor.b, outlineColor.a}}};
    }

private:
    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() final;
    void Gather();
    std::vector<Ref<MeshRenderer>> renderers_;
};

}  // namespace eng
