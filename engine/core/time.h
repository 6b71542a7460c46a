#pragma once
// Frame and game time as components read it. Scaled time stops at time scale 0; unscaled time
// never does. Inside a fixed step, DeltaTime() answers the fixed step, as game code expects.
#include <cstdint>

namespace eng {

class Time {
public:
    float DeltaTime() const { return in_fixed_step_ ? fixed_delta_time_ : delta_time_; }
    float UnscaledDeltaTime() const { return unscaled_delta_time_; }
    float SmoothDeltaTime() const { return smooth_delta_time_; }
    float FixedDeltaTime() const { return fixed_delta_time_; }
    float TimeScale() const { return time_scale_; }
    void SetTimeScale(float scale) { time_scale_ = scale < 0.0f ? 0.0f : scale; }
    double SceneTime() const { return time_; }  // scaled seconds since start
    double UnscaledTime() const { return unscaled_time_; }
    double FixedTime() const { return fixed_time_; }
    std::int64_t FrameCount() const { return frame_count_; }
    bool InFixedStep() const { return in_fixed_step_; }
    float MaximumDeltaTime() const { return maximum_delta_time_; }

private:
    friend class Engine;
    float delta_time_ = 0.0f;
    float unscaled_delta_time_ = 0.0f;
    float smooth_delta_time_ = 0.0f;
    float fixed_delta_time_ = 0.02f;
    float time_scale_ = 1.0f;
    float maximum_delta_time_ = 1.0f / 3.0f;
    double time_ = 0.0;
    double unscaled_time_ = 0.0;
    double fixed_time_ = 0.0;
    double fixed_accumulator_ = 0.0;
    std::int64_t frame_count_ = 0;
    bool in_fixed_step_ = false;
};

}  // namespace eng
