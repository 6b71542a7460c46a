#pragma once
// Paints the racer's trail colour onto the slide under it, segment by segment, and makes the
// racer pay size for fresh paint: over its own paint it stops shrinking again.
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/mesh.h"
#include "engine/core/ref.h"

namespace eng {
class SplineFollower;
class SplineMeshGenerator;
class Spline;
}  // namespace eng
class PlayerMovement;

class VertexPainter : public eng::Component {
    ENG_COMPONENT(VertexPainter)
public:
    eng::Color32 color{255, 255, 255, 255};
    eng::Ref<eng::SplineMeshGenerator> meshGenerator;
    eng::SharedMesh mesh;

    std::vector<eng::Color32> _colors;
    int _segmentVertexCount = 1;
    double _step = 1.0;
    double _last = 0.0;
    float _count = 0.0f;
    eng::Ref<PlayerMovement> _pm;
    eng::Ref<eng::SplineFollower> _tracer;

    void Start() override;
    void Update() override;
    void UpdateCache();
    void Shrink();
    void UnShrink();

    eng::Json Describe() const override;

private:
    void Paint(std::size_t from, std::size_t to);
    eng::Ref<eng::Spline> subscribed_;
};
