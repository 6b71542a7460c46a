/*
 * Wraps a curve built from control points and answers questions about it in world space. The
 * setters store their value and go through Rebuild, which replaces the curve before the mesh
 * generators and then the listeners are told. For a local spline, query points are converted by
 * the object's current transform on the way in and samples on the way out, while lengths are
 * converted by the mean scale.
 */
#include "engine/anim/spline.h"

#include <cmath>
#include <utility>

#include "engine/anim/spline_mesh_generator.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace eng {

// The curve copies points_, not the parameter, which has been moved from by then; this relies on
// points_ being declared before curve_.
Spline::Spline(std::vector<glm::vec3> points, SplineSpace space, int samplesPerSegment)
    : points_(std::move(points)),
      space_(space),
      samples_per_segment_(samplesPerSegment),
      curve_(points_, samplesPerSegment) {}

void Spline::SetPoints(std::vector<glm::vec3> points) {
    points_ = std::move(points);
    Rebuild();
}

// The points are not converted: the same numbers are read in the new space, so the shape may jump.
void Spline::SetSpace(SplineSpace space) {
    space_ = space;
    Rebuild();
}

void Spline::SetSamplesPerSegment(int samplesPerSegment) {
    samples_per_segment_ = samplesPerSegment;
    Rebuild();
}

void Spline::Rebuild() {
    curve_ = SplineCurve(points_, samples_per_segment_);
    for (SplineMeshGenerator* generator : gameObject().GetComponents<SplineMeshGenerator>()) {
        generator->Regenerate();
    }
    onRebuild.Invoke();
}

SplineSample Spline::ToWorld(const SplineSample& sample) const {
    if (space_ == SplineSpace::World) return sample;
    const Transform& t = transform();
    const glm::mat3 linear(t.LocalToWorld());
    SplineSample out = sample;
    out.position = t.TransformPoint(sample.position);
    glm::vec3 direction = linear * sample.direction;
    glm::vec3 up = linear * sample.up;
    // A zero scale can flatten the direction to nothing; the unconverted one is kept then, as a
    // zero vector cannot be normalised.
    if (glm::dot(direction, direction) > 1e-12f) out.direction = glm::normalize(direction);
    // Scale may skew the frame: keep up square to the direction.
    up -= glm::dot(up, out.direction) * out.direction;
    if (glm::dot(up, up) > 1e-12f) out.up = glm::normalize(up);
    out.rotation = LookRotation(out.direction, out.up);
    return out;
}

glm::mat4 Spline::PointsToLocal() const {
    return space_ == SplineSpace::Local ? glm::mat4(1.0f) : transform().WorldToLocal();
}

SplineSample Spline::Evaluate(double percent) const { return ToWorld(curve_.Evaluate(percent)); }

double Spline::Project(const glm::vec3& worldPoint) const {
    if (space_ == SplineSpace::World) return curve_.Project(worldPoint);
    return curve_.Project(transform().InverseTransformPoint(worldPoint));
}

double Spline::Length() const {
    if (space_ == SplineSpace::World) return curve_.Length();
    const glm::vec3 s = glm::abs(transform().LossyScale());
    return curve_.Length() * (s.x + s.y + s.z) / 3.0;
}

double Spline::Travel(double percent, double distance) const {
    if (space_ == SplineSpace::World) return curve_.Travel(percent, distance);
    // With a uniform scale of 2, a curve of length 10 measures 20 here, so a distance of 5 becomes
    // 2.5 along the curve, a step of 0.25.
    const double length = Length();
    // Through the curve's own length, so that a spline of no length still reaches its end.
    return curve_.Travel(percent, length > 0.0 ? distance * curve_.Length() / length : distance);
}

Json Spline::Describe() const {
    return {{"points", points_.size()},
            {"space", space_ == SplineSpace::World ? "world" : "local"},
            {"length", Length()},
            {"samples", SampleCount()}};
}

}  // namespace eng
