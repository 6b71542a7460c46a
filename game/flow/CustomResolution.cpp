#include "game/flow/CustomResolution.h"

#include <cmath>
#include <string>

#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/core/screen.h"
#include "engine/platform/prefs.h"
#include "engine/render/camera.h"

namespace {

// The aspect ratio to two decimals, truncated; a non-finite ratio reads as 0.
double Truncated(double aspect) {
    if (!std::isfinite(aspect)) return 0.0;
    return std::trunc(aspect * 100.0) / 100.0;
}

double AspectOf(const eng::Screen& screen) {
    return screen.Height() > 0 ? static_cast<double>(screen.Width()) / screen.Height() : 0.0;
}

// Ceiling of size / factor, kept to a drawable size when the factor is tiny.
int Scaled(int size, float factor) {
    const double v = std::ceil(static_cast<double>(size) / factor);
    if (!std::isfinite(v) || v < 1.0) return 1;
    return v > 16384.0 ? 16384 : static_cast<int>(v);
}

}  // namespace

void CustomResolution::Start() {
    // Only on a fresh entry: after the loading scene or after going home, not on level reloads.
    if (!eng::Prefs::HasKey(kLastSceneKey) || eng::Prefs::GetInt(kLastSceneKey) != 0) return;
    _ran = true;
    StartRoutine(SetUp());
}

eng::Routine CustomResolution::SetUp() {
    eng::Screen& screen = engine().screen();
    const double a = AspectOf(screen);
    co_await eng::NextFrame{};
    if (scaleDownFactor > 0.0f) {
        width = Scaled(screen.Width(), scaleDownFactor);
        height = Scaled(screen.Height(), scaleDownFactor);
    }
    screen.SetResolution(width, height, true);
    co_await eng::WaitFrames{2};
    const double b = AspectOf(screen);
    eng::Camera* camera = eng::Camera::Main(engine());
    if (Truncated(a) == Truncated(b)) {
        if (camera) camera->rect = {0.0f, 0.0f, 1.0f, 1.0f};
        eng::Log::Info("SetCamera - Skip Other aspect ratio");
    } else if (camera && a > 0.0 && b > 0.0) {
        if (b >= a) {
            const float h = static_cast<float>(a / b);
            camera->rect = {0.0f, (1.0f - h) / 2.0f, 1.0f, h};
        } else {
            const float w = static_cast<float>(b / a);
            camera->rect = {(1.0f - w) / 2.0f, 0.0f, w, 1.0f};
        }
    }
    eng::Log::Info("New Resolutio: W: " + std::to_string(screen.Width()) +
                   " H: " + std::to_string(screen.Height()));
}

eng::Json CustomResolution::Describe() const {
    return {
        {"scaleDownFactor", scaleDownFactor}, {"width", width}, {"height", height}, {"ran", _ran}};
}
