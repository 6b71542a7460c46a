#pragma once
// A smooth curve through control points (centripetal Catmull-Rom), parameterised by arc
// length: percent 0 is the first point, 1 the last, and equal steps of percent are equal
// distances along the curve. A value type with no engine ties; the Spline component places
// one in the world.
//
// Centripetal knots keep the curve from looping or overshooting where control points are
// unevenly spaced. The end tangents come from points mirrored past the ends, so two points
// make a straight line. Consecutive points closer than kMinPointDistance count as one.
#include <cstddef>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

// A place on a curve: where, which way it runs, and the frame built from that direction with
// world up as the hint (right = cross(up, direction)).
struct SplineSample {
    double percent = 0.0;
    glm::vec3 position{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};

    glm::vec3 Right() const { return glm::cross(up, direction); }
};

class SplineCurve {
public:
    static constexpr int kDefaultSamplesPerSegment = 10;
    static constexpr float kMinPointDistance = 1e-5f;

    SplineCurve() = default;
    // `samplesPerSegment` sets how many samples (Samples()) each span between two control
    // points contributes; at least 1.
    explicit SplineCurve(std::vector<glm::vec3> points,
                         int samplesPerSegment = kDefaultSamplesPerSegment);

    // Percent is clamped to 0..1. With no points the sample sits at the origin; with one, on it.
    SplineSample Evaluate(double percent) const;
    // The percent of the point of the curve nearest to `point`.
    double Project(const glm::vec3& point) const;
    double Length() const { return cumulative_.empty() ? 0.0 : cumulative_.back(); }
    // Percent after travelling `distance` along the curve from `percent` (negative goes back),
    // clamped to 0..1. A curve of no length jumps straight to the end travelled towards.
    double Travel(double percent, double distance) const;

    // Evenly spaced along the curve (sample i at percent i / (count - 1)): segments ×
    // samplesPerSegment + 1 of them, one with a single point, none without points.
    const std::vector<SplineSample>& Samples() const { return samples_; }
    // The distinct control points the curve runs through.
    const std::vector<glm::vec3>& Points() const { return points_; }
    int SamplesPerSegment() const { return samples_per_segment_; }
    std::size_t SegmentCount() const { return segments_.size(); }

private:
    // One span as a cubic: P(u) = a + u (b + u (c + u d)), u in 0..1.
    struct Segment {
        glm::dvec3 a, b, c, d;
        glm::dvec3 At(double u) const { return a + u * (b + u * (c + u * d)); }
        glm::dvec3 Derivative(double u) const { return b + u * (2.0 * c + 3.0 * u * d); }
        glm::dvec3 Second(double u) const { return 2.0 * c + 6.0 * u * d; }
    };
    struct Place {
        std::size_t segment = 0;
        double u = 0.0;
    };
    // Each span is cut into kSlices for the arc-length table.
    static constexpr int kSlices = 16;

    double SliceLength(const Segment& s, double u0, double u1) const;
    Place Locate(double distance) const;
    double DistanceAt(Place place) const;
    SplineSample SampleAt(Place place, double percent) const;

    std::vector<glm::vec3> points_;
    std::vector<Segment> segments_;
    std::vector<double> cumulative_;  // distance at the start of every slice, and the total
    std::vector<glm::dvec3> nodes_;   // curve points at the slice ends, for projection
    std::vector<SplineSample> samples_;
    int samples_per_segment_ = kDefaultSamplesPerSegment;
};

}  // namespace eng
