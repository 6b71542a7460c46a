/*
 * Turns the racer's progress along the spline into a range of mesh vertices and colours them as it
 * advances. UpdateCache supplies the segment size and step that Update needs to find the range;
 * Paint then reports each segment it covers to Shrink or UnShrink, which set the resize flag on
 * PlayerMovement.
 */
#include "game/rings/VertexPainter.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/spline.h"
#include "engine/anim/spline_follower.h"
#include "engine/anim/spline_mesh_generator.h"
#include "engine/core/game_object.h"
#include "game/racers/PlayerMovement.h"

void VertexPainter::Start() {
    _pm.Reset(GetComponent<PlayerMovement>());
    _tracer.Reset(GetComponent<eng::SplineFollower>());
    if (meshGenerator) mesh = meshGenerator->mesh();
    // Only the first slide's spline is followed for rebuilds.
    eng::Spline* spline = _tracer ? _tracer->spline() : nullptr;
    if (spline && !subscribed_) {
        subscribed_.Reset(spline);
        spline->onRebuild.AddListener(*this, [this] { UpdateCache(); });
    }
    UpdateCache();
    _last = _tracer ? _tracer->Percent() : 0.0;
}

void VertexPainter::UpdateCache() {
    if (meshGenerator) {
        mesh = meshGenerator->mesh();
        const eng::SplineMeshLayout layout = meshGenerator->Layout();
        // Kept at 1 or more, and the step above 0, because Paint takes a remainder by the one and
        // Update divides by the other.
        _segmentVertexCount = std::max<int>(1, static_cast<int>(layout.segmentVertexCount));
        _step = layout.step > 0.0 ? layout.step : 1.0;
    }
    _colors.clear();
    if (mesh) _colors.reserve(mesh->VertexCount());
}

void VertexPainter::Update() {
    if (!_tracer || !mesh) return;
    const double p = _tracer->Percent();
    const auto seg = static_cast<std::size_t>(_segmentVertexCount);
    // Rounds down here and up below to cover partly crossed segments: step 0.25, 8 vertices per
    // segment and a move from 0.3 to 0.6 give vertices 8 to 23.
    const auto from = static_cast<std::size_t>(std::floor(_last / _step)) * seg;
    const auto to = static_cast<std::size_t>(std::ceil(p / _step)) * seg;
    if (from == to) return;
    if (to < from) {
        Paint(0, to);  // the position went back, as on a new slide
    } else {
        Paint(from, to);
    }
    _last = p;
}

void VertexPainter::Paint(std::size_t from, std::size_t to) {
    _colors = mesh->colors;
    if (_colors.size() < mesh->VertexCount())
        _colors.resize(mesh->VertexCount(), {255, 255, 255, 255});
    to = std::min(to, _colors.size());
    const auto seg = static_cast<std::size_t>(_segmentVertexCount);
    for (std::size_t v = from; v < to; ++v) {
        // The first vertex speaks for its segment and is compared before it is overwritten.
        if (v % seg == 0) {
            if (_colors[v] == color) {
                UnShrink();
            } else {
                Shrink();
            }
        }
        _colors[v] = color;
    }
    mesh->colors = _colors;
    mesh->Touch();
}

void VertexPainter::Shrink() {
    if (_count < 2.0f) _count += 1.0f;
    if (_pm) _pm->resize = true;
}

void VertexPainter::UnShrink() {
    // Tested before the count drops, so from a count of 2 it takes three own segments in a row to
    // clear the flag.
    if (_count == 0.0f && _pm) _pm->resize = false;
    if (_count > 0.0f) _count -= 1.0f;
}

eng::Json VertexPainter::Describe() const {
    return {{"enabled", enabled()},
            {"color", eng::ToJson(color)},
            {"_segmentVertexCount", _segmentVertexCount},
            {"_step", _step},
            {"_last", _last},
            {"_count", _count}};
}
