#pragma once
// The engine's navigation build timed side by side with the bare library's over the same
// triangles and settings. Each iteration runs both, taking turns at going first, so that load
// on the machine and warm caches favour neither. The benchmark's time is the engine's build
// (manual time); `bare_ms` is the library's and `ratio` the engine's over the library's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <optional>

#include "bare/recast_build.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_surface.h"

namespace bench {

// `change(k)` readies the scene before the engine's k-th build (untimed); change(0) must leave
// it as it was when `surface` was gathered for the bare input.
inline void NavSideBySide(benchmark::State& state, eng::NavMeshSurface& surface,
                          const std::function<void(int)>& change) {
    using Clock = std::chrono::steady_clock;
    change(0);
    const std::optional<nav_bare::Input> bare =
        nav_bare::MakeInput(surface.Gather(), surface.Settings());
    if (!bare) {
        state.SkipWithError("nothing to build");
        return;
    }
    double oursSeconds = 0.0, bareSeconds = 0.0;
    int barePolys = 0;
    int k = 0;
    for (auto _ : state) {
        const bool bareFirst = (k & 1) != 0;
        change(k++);
        auto runBare = [&] {
            const auto t0 = Clock::now();
            {
                nav_bare::Result r = nav_bare::Build(*bare);
                barePolys = r.polys;
                benchmark::DoNotOptimize(r.query.get());
            }
            bareSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        };
        if (bareFirst) runBare();
        const auto t0 = Clock::now();
        surface.BuildNavMesh();
        benchmark::DoNotOptimize(surface.navMesh());
        const double ours = std::chrono::duration<double>(Clock::now() - t0).count();
        oursSeconds += ours;
        if (!bareFirst) runBare();
        state.SetIterationTime(ours);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = oursSeconds * 1e3 / n;
    state.counters["bare_ms"] = bareSeconds * 1e3 / n;
    state.counters["ratio"] = bareSeconds > 0.0 ? oursSeconds / bareSeconds : 0.0;
    // Both make the same mesh from the same input.
    change(0);
    surface.BuildNavMesh();
    const int ours = surface.navMesh() ? nav_bare::PolyCount(surface.navMesh()->mesh()) : 0;
    if (ours != barePolys) state.SkipWithError("the engine's mesh differs from the bare build's");
}

}  // namespace bench
