#pragma once
// Builds a mesh along the Spline of this object, in this object's local space, with one vertex
// colour per vertex (all the base colour when built). The mesh is made once and rebuilt only
// when the spline is: painters may read and write its colours every frame and keep them.
// The shared mesh object stays the same for the generator's life; a rebuild refills it and
// bumps its version.
//
// Shapes:
// - a strip: a flat band `width` wide across the spline's right axis, or, with a
//   `thickness`, a box section (top, right, bottom, left faces, each with its own vertices);
// - a tube of `radius` with `sides` faces;
// - segments: channels of meshes repeated along the whole spline. A segment mesh is modelled
//   along +z (x right, y up); copy k of a channel of n copies is bent onto percent k / n to
//   (k + 1) / n, cycling through the channel's meshes.
//
// Vertex layout, which painters rely on: strips and tubes store the vertices of sample 0, then
// of sample 1, and so on, the same number per sample (2 for a flat strip, 8 with a thickness,
// sides + 1 for a tube); segments store channel after channel, copy after copy, each copy
// with its mesh's vertices in order. Layout() gives the numbers a painter needs.
#include <cstddef>
#include <variant>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/mesh.h"

namespace eng {

class Spline;

struct SplineStrip {
    float width = 1.0f;
    float thickness = 0.0f;  // 0: one flat band, facing the spline's up
};

struct SplineTube {
    float radius = 0.5f;
    int sides = 12;  // at least 3
};

struct SplineMeshChannel {
    std::vector<SharedMesh> meshes{};
    int count = 1;
};

// How a painter maps a spline percent onto vertices: copy (or sample) i of the mesh covers
// percent i × step onwards and owns segmentVertexCount vertices from i × segmentVertexCount.
struct SplineMeshLayout {
    std::size_t segmentVertexCount = 0;
    double step = 0.0;
};

class SplineMeshGenerator : public Component {
    ENG_COMPONENT(SplineMeshGenerator)
public:
    using Shape = std::variant<SplineStrip, SplineTube, std::vector<SplineMeshChannel>>;

    SplineMeshGenerator() : SplineMeshGenerator(SplineStrip{}) {}
    explicit SplineMeshGenerator(Shape shape, Color32 baseColor = {255, 255, 255, 255});

    // The generated mesh (made now if it has not been yet); never null.
    const SharedMesh& mesh();

    // Shape and base colour take effect at the next rebuild of the spline.
    const Shape& shape() const { return shape_; }
    void SetShape(Shape shape) { shape_ = std::move(shape); }
    Color32 BaseColor() const { return base_color_; }
    void SetBaseColor(Color32 color) { base_color_ = color; }

    bool RepeatsSegments() const {
        return std::holds_alternative<std::vector<SplineMeshChannel>>(shape_);
    }
    // The segment channels (empty unless RepeatsSegments()).
    const std::vector<SplineMeshChannel>& Channels() const;
    SplineMeshLayout Layout();

    // Every vertex back to the base colour, without rebuilding the shape.
    void ResetColors();
    // Refills the mesh from the spline now. The spline calls this when it is rebuilt.
    void Regenerate();

    void Awake() override;
    Json Describe() const override;

private:
    void BuildSections(const Spline& spline, Mesh& out) const;
    void BuildSegments(const Spline& spline, Mesh& out) const;

    Shape shape_;
    Color32 base_color_;
    SharedMesh mesh_ = std::make_shared<Mesh>();
    bool generated_ = false;
    bool warned_no_spline_ = false;
};

}  // namespace eng
