/*
 * Turns control points into cubic spans and a table of distances, then uses the table to convert
 * between percent and place. The constructor works in a fixed order: distinct points, spans,
 * table, and finally the samples, which are made by Evaluate and so need all the rest. Evaluate
 * goes from percent to distance, lets Locate find the span and its parameter, and has SampleAt
 * build the frame. Project runs the other way, from a point to a parameter to a distance through
 * DistanceAt.
 */
#include "engine/anim/spline_curve.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/transform.h"

namespace eng {
namespace {

// Five-point Gauss-Legendre on [-1, 1]: exact for the polynomials that speed resembles over a
// short slice, so the length table is good to far below a millimetre on course-sized curves.
constexpr double kGaussX[5] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                               0.9061798459386640};
// Each weight belongs to the kGaussX entry at the same index. They add up to 2, the width of [-1,
// 1], which is why SliceLength scales its sum by half the slice.
constexpr double kGaussW[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                               0.2369268850561891, 0.2369268850561891};

// Takes a unit direction and removes from world up the part that runs along it: (0.6, 0.8, 0)
// leaves (-0.48, 0.36, 0), normalised to (-0.8, 0.6, 0).
glm::vec3 UpFor(const glm::vec3& direction) {
    const glm::vec3 worldUp(0.0f, 1.0f, 0.0f);
    glm::vec3 up = worldUp - glm::dot(worldUp, direction) * direction;
    if (glm::dot(up, up) < 1e-10f) {
        // Running straight up or down: keep right on +x so the frame does not spin.
        up = glm::cross(direction, glm::vec3(1.0f, 0.0f, 0.0f));
    }
    return glm::normalize(up);
}

}  // namespace

SplineCurve::SplineCurve(std::vector<glm::vec3> points, int samplesPerSegment)
    : samples_per_segment_(std::max(1, samplesPerSegment)) {
    for (const glm::vec3& p : points) {
        // Compared with the last point kept, so a run of tiny steps collapses until one is far
        // enough away. Without this a zero chord would divide by zero in the tangents below.
        if (points_.empty() || glm::distance(points_.back(), p) >= kMinPointDistance) {
            points_.push_back(p);
        }
    }
    const std::size_t n = points_.size();
    if (n >= 2) {
        segments_.reserve(n - 1);
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const glm::dvec3 p1 = points_[i];
            const glm::dvec3 p2 = points_[i + 1];
            // The mirrored neighbour makes the end chords equal. For two points at 0 and 10 the
            // neighbours are -10 and 20, both tangents come to 10, c and d vanish, and the span is
            // simply 10u.
            const glm::dvec3 p0 = i > 0 ? glm::dvec3(points_[i - 1]) : 2.0 * p1 - p2;
            const glm::dvec3 p3 = i + 2 < n ? glm::dvec3(points_[i + 2]) : 2.0 * p2 - p1;
            // Centripetal knot spacing: the square root of each chord.
            const double d0 = std::sqrt(glm::length(p1 - p0));
            const double d1 = std::sqrt(glm::length(p2 - p1));
            const double d2 = std::sqrt(glm::length(p3 - p2));
            const glm::dvec3 t1 = (p1 - p0) / d0 - (p2 - p0) / (d0 + d1) + (p2 - p1) / d1;
            const glm::dvec3 t2 = (p2 - p1) / d1 - (p3 - p1) / (d1 + d2) + (p3 - p2) / d2;
            // The tangents are per unit of knot spacing; multiplying by d1 makes them per unit of
            // u, which runs 0 to 1 over the span.
            const glm::dvec3 m1 = t1 * d1;
            const glm::dvec3 m2 = t2 * d1;
            // Hermite form expanded into powers of u: the cubic leaves p1 with tangent m1 and
            // reaches p2 with tangent m2.
            segments_.push_back(
                {p1, m1, -3.0 * p1 - 2.0 * m1 + 3.0 * p2 - m2, 2.0 * p1 + m1 - 2.0 * p2 + m2});
        }
        cumulative_.reserve(segments_.size() * kSlices + 1);
        nodes_.reserve(segments_.size() * kSlices + 1);
        double total = 0.0;
        for (const Segment& s : segments_) {
            for (int k = 0; k < kSlices; ++k) {
                const double u0 = static_cast<double>(k) / kSlices;
                // Pushed before the slice is added, so entry i is the distance at the start of
                // slice i. nodes_ shares the indexing; three points give two spans and 33 entries
                // in each.
                cumulative_.push_back(total);
                nodes_.push_back(s.At(u0));
                total += SliceLength(s, u0, static_cast<double>(k + 1) / kSlices);
            }
        }
        cumulative_.push_back(total);
        nodes_.push_back(segments_.back().At(1.0));

        const std::size_t count = segments_.size() * samples_per_segment_ + 1;
        samples_.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            samples_.push_back(Evaluate(static_cast<double>(i) / static_cast<double>(count - 1)));
        }
    } else if (n == 1) {
        samples_.push_back(Evaluate(0.0));
    }
}

double SplineCurve::SliceLength(const Segment& s, double u0, double u1) const {
    const double half = 0.5 * (u1 - u0);
    const double mid = 0.5 * (u0 + u1);
    double sum = 0.0;
    for (int i = 0; i < 5; ++i)
        sum += kGaussW[i] * glm::length(s.Derivative(mid + half * kGaussX[i]));
    return sum * half;
}

// Needs at least one span. The slice wanted is the one before the first table entry greater than
// the distance.
SplineCurve::Place SplineCurve::Locate(double distance) const {
    const std::size_t slices = segments_.size() * kSlices;
    auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), distance);
    std::size_t j =
        it == cumulative_.begin() ? 0 : static_cast<std::size_t>(it - cumulative_.begin()) - 1;
    // The full length lands on the closing entry, which starts no slice; stepping back keeps j + 1
    // inside the table.
    j = std::min(j, slices - 1);
    const std::size_t segment = j / kSlices;
    const Segment& s = segments_[segment];
    const double u0 = static_cast<double>(j % kSlices) / kSlices;
    const double u1 = u0 + 1.0 / kSlices;
    const double want =
        std::clamp(distance - cumulative_[j], 0.0, cumulative_[j + 1] - cumulative_[j]);
    const double sliceLength = cumulative_[j + 1] - cumulative_[j];
    // First guess, as if speed were constant: a quarter of the way through slice 3 gives 0.1875 +
    // 0.0625 / 4 = 0.203125.
    double u = sliceLength > 0.0 ? u0 + (u1 - u0) * want / sliceLength : u0;
    // Newton on the length inside the slice: speed varies little over a slice, so two steps
    // land far closer than any caller can see.
    for (int i = 0; i < 2; ++i) {
        const double speed = glm::length(s.Derivative(u));
        if (speed < 1e-12) break;
        u = std::clamp(u - (SliceLength(s, u0, u) - want) / speed, u0, u1);
    }
    return {segment, u};
}

double SplineCurve::DistanceAt(Place place) const {
    // At u = 1 the product is 16, one past the last slice, so slice 15 is measured whole instead.
    const int k = std::min(static_cast<int>(place.u * kSlices), kSlices - 1);
    const double u0 = static_cast<double>(k) / kSlices;
    return cumulative_[place.segment * kSlices + static_cast<std::size_t>(k)] +
           SliceLength(segments_[place.segment], u0, place.u);
}

SplineSample SplineCurve::SampleAt(Place place, double percent) const {
    const Segment& s = segments_[place.segment];
    SplineSample out;
    out.percent = percent;
    out.position = glm::vec3(s.At(place.u));
    glm::dvec3 d = s.Derivative(place.u);
    // Where the curve all but stops, the tangent gives no direction; the chord does, since
    // neighbouring points are kept apart.
    if (glm::dot(d, d) < 1e-18) {
        d = glm::dvec3(points_[place.segment + 1]) - glm::dvec3(points_[place.segment]);
    }
    out.direction = glm::vec3(glm::normalize(d));
    out.up = UpFor(out.direction);
    out.rotation = LookRotation(out.direction, out.up);
    return out;
}

SplineSample SplineCurve::Evaluate(double percent) const {
    percent = std::clamp(percent, 0.0, 1.0);
    if (segments_.empty()) {
        SplineSample out;
        out.percent = percent;
        if (!points_.empty()) out.position = points_.front();
        return out;
    }
    return SampleAt(Locate(percent * Length()), percent);
}

double SplineCurve::Project(const glm::vec3& point) const {
    if (segments_.empty() || Length() <= 0.0) return 0.0;
    const glm::dvec3 x(point);
    // Nearest piece of the sliced polyline first, then Newton on the cubic around it.
    std::size_t best = 0;
    double bestT = 0.0;
    double bestD2 = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i + 1 < nodes_.size(); ++i) {
        const glm::dvec3 ab = nodes_[i + 1] - nodes_[i];
        const double len2 = glm::dot(ab, ab);
        const double t =
            len2 > 0.0 ? std::clamp(glm::dot(x - nodes_[i], ab) / len2, 0.0, 1.0) : 0.0;
        const glm::dvec3 q = nodes_[i] + t * ab;
        const double d2 = glm::dot(x - q, x - q);
        // Strictly less, so of several equally near pieces the earliest wins.
        if (d2 < bestD2) {
            bestD2 = d2;
            best = i;
            bestT = t;
        }
    }
    const std::size_t segment = best / kSlices;
    const int k = static_cast<int>(best % kSlices);
    const Segment& s = segments_[segment];
    // Newton may move one slice to either side of the nearest piece but stays within its span:
    // slice 5 allows u from 0.25 to 0.4375.
    const double lo = std::max(0.0, static_cast<double>(k - 1) / kSlices);
    const double hi = std::min(1.0, static_cast<double>(k + 2) / kSlices);
    const double start = (k + bestT) / kSlices;
    double u = start;
    for (int i = 0; i < 6; ++i) {
        const glm::dvec3 off = s.At(u) - x;
        const glm::dvec3 d1 = s.Derivative(u);
        // g and g1 are the first and second derivatives of half the squared distance, so a root of
        // g is a candidate for the nearest point.
        const double g = glm::dot(off, d1);
        const double g1 = glm::dot(d1, d1) + glm::dot(off, s.Second(u));
        // Without positive curvature a step could head for a farthest point, so the search stops
        // here.
        if (g1 <= 1e-12) break;
        u = std::clamp(u - g / g1, lo, hi);
    }
    // Newton can wander off where the curve bends sharply: keep whichever is nearer.
    const glm::dvec3 refined = s.At(u) - x;
    const glm::dvec3 rough = s.At(start) - x;
    if (glm::dot(refined, refined) > glm::dot(rough, rough)) u = start;
    return std::clamp(DistanceAt({segment, u}) / Length(), 0.0, 1.0);
}

double SplineCurve::Travel(double percent, double distance) const {
    percent = std::clamp(percent, 0.0, 1.0);
    const double length = Length();
    if (length <= 0.0) {
        if (distance > 0.0) return 1.0;
        if (distance < 0.0) return 0.0;
        return percent;
    }
    // Percent is proportional to distance, so no lookup is needed: 10 along a length of 40 from
    // 0.25 gives 0.5.
    return std::clamp(percent + distance / length, 0.0, 1.0);
}

}  // namespace eng
