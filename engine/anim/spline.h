#pragma once
// A spline placed in the scene: control points in world space or in the local space of this
// object, a smooth arc-length curve through them (SplineCurve), and a rebuild notice.
//
//   auto& spline = slide.AddComponent<eng::Spline>(points);   // local space by default
//   eng::SplineSample s = spline.Evaluate(0.5);               // world space, half way along
//
// A local-space spline moves, turns and scales with its object without being rebuilt; under
// a non-uniform scale its percent keeps to the unscaled shape and Length() uses the mean scale.
// Changing the points rebuilds the curve at once: the mesh generators on this object
// regenerate first, then `onRebuild` fires, so its listeners see the new mesh.
#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/spline_curve.h"
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace eng {

enum class SplineSpace { World, Local };

class Spline : public Component {
    ENG_COMPONENT(Spline)
public:
    Spline() = default;
    explicit Spline(std::vector<glm::vec3> points, SplineSpace space = SplineSpace::Local,
                    int samplesPerSegment = SplineCurve::kDefaultSamplesPerSegment);

    // Fired after every rebuild (not for the first build, which happens on construction).
    Event<> onRebuild;

    const std::vector<glm::vec3>& Points() const { return points_; }
    SplineSpace Space() const { return space_; }
    int SamplesPerSegment() const { return curve_.SamplesPerSegment(); }
    // Each of these rebuilds.
    void SetPoints(std::vector<glm::vec3> points);
    void SetSpace(SplineSpace space);
    void SetSamplesPerSegment(int samplesPerSegment);
    void Rebuild();

    // World space.
    SplineSample Evaluate(double percent) const;
    double Project(const glm::vec3& worldPoint) const;
    double Length() const;
    // Percent after moving `distance` world units from `percent` (negative goes back).
    double Travel(double percent, double distance) const;

    // The curve and its samples in the space of the control points; ToWorld places one.
    const SplineCurve& Curve() const { return curve_; }
    const std::vector<SplineSample>& Samples() const { return curve_.Samples(); }
    std::size_t SampleCount() const { return curve_.Samples().size(); }
    SplineSample ToWorld(const SplineSample& sample) const;
    // From the space of the control points to this object's local space (meshes live there).
    glm::mat4 PointsToLocal() const;

    Json Describe() const override;

private:
    std::vector<glm::vec3> points_;
    SplineSpace space_ = SplineSpace::Local;
    int samples_per_segment_ = SplineCurve::kDefaultSamplesPerSegment;
    SplineCurve curve_;
};

}  // namespace eng
