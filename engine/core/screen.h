#pragma once
// The screen as game code sees it: size in pixels, frame-rate settings and the safe area.
#include <glm/glm.hpp>

namespace eng {

struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(glm::vec2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
};

class Screen {
public:
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The safe area scales with the resolution: a notch covers the same share of any picture
    // (a whole-screen area stays whole: the products of whole pixels are exact).
    void SetResolution(int width, int height) {
        const float w0 = static_cast<float>(width_), h0 = static_cast<float>(height_);
        width_ = width > 0 ? width : 1;
        height_ = height > 0 ? height : 1;
        const float w = static_cast<float>(width_), h = static_cast<float>(height_);
        safe_area_ = {safe_area_.x * w / w0, safe_area_.y * h / h0, safe_area_.width * w / w0,
                      safe_area_.height * h / h0};
    }
    // The render resolution: what the game draws and lays out at. A window scales the picture
    // to fit its own size, which this does not change.
    void SetResolution(int width, int height, bool fullScreen) {
        SetResolution(width, height);
        full_screen_ = fullScreen;
    }
    bool FullScreen() const { return full_screen_; }
    ScreenRect SafeArea() const { return safe_area_; }
    void SetSafeArea(ScreenRect r) { safe_area_ = r; }
    int TargetFrameRate() const { return target_frame_rate_; }
    void SetTargetFrameRate(int fps) { target_frame_rate_ = fps; }
    int VSyncCount() const { return vsync_count_; }
    void SetVSyncCount(int n) { vsync_count_ = n; }

private:
    int width_ = 828;
    int height_ = 1792;
    ScreenRect safe_area_{0, 0, 828, 1792};
    int target_frame_rate_ = -1;
    int vsync_count_ = 1;
    bool full_screen_ = true;
};

}  // namespace eng
