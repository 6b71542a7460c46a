#pragma once
// Haptic taps behind one global switch. The desktop build has no motor, so taps are counted:
// tests and the scenario report read the counts.
namespace eng {

class Haptics {
public:
    static bool Enabled() { return enabled_; }
    static void SetEnabled(bool on) { enabled_ = on; }
    static void Light() {
        if (enabled_) ++light_;
    }
    static void Medium() {
        if (enabled_) ++medium_;
    }
    static int LightCount() { return light_; }
    static int MediumCount() { return medium_; }
    static void Reset() {
        enabled_ = true;
        light_ = 0;
        medium_ = 0;
    }

private:
    static inline bool enabled_ = true;
    static inline int light_ = 0;
    static inline int medium_ = 0;
};

}  // namespace eng
