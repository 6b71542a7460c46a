/*
 * Advances a percent along a spline each frame and writes the resulting place to the object's
 * transform. Update travels, re-arms the arrival flags, places the object and only then fires an
 * event. SetSpline and SetPercent change the percent and flags without moving the object, which
 * follows at the next Update.
 */
#include "engine/anim/spline_follower.h"

#include <algorithm>

#include "engine/anim/spline.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace eng {

void SplineFollower::SetSpline(Spline* spline) {
    if (spline_.get() == spline) return;
    spline_.Reset(spline);
    // Clearing the spline leaves the percent as it was; a new one overwrites it unless SetPercent
    // was called in between.
    if (spline && !keep_percent_) percent_ = spline->Project(transform().Position());
    keep_percent_ = false;
    end_reported_ = false;
    start_reported_ = false;
}

void SplineFollower::SetPercent(double percent) {
    percent_ = std::clamp(percent, 0.0, 1.0);
    keep_percent_ = !spline_;
    // Re-arms both arrivals: setting 1 while travelling forwards announces the end again at the
    // next step.
    end_reported_ = false;
    start_reported_ = false;
}

SplineSample SplineFollower::Result() const {
    const Spline* s = spline_.get();
    return s ? s->Evaluate(percent_) : SplineSample{};
}

void SplineFollower::Update() {
    Spline* s = spline_.get();
    if (!follow || !s) return;
    const double sign = direction == SplineDirection::Forward ? 1.0 : -1.0;
    // At speed 18 and a frame of 0.02 s this is 0.36 units, or 0.01 of a spline 36 long.
    const double distance = sign * static_cast<double>(followSpeed) * time().DeltaTime();
    percent_ = s->Travel(percent_, distance);
    if (percent_ < 1.0) end_reported_ = false;
    if (percent_ > 0.0) start_reported_ = false;
    Place(*s);
    // Last: a listener may clear the spline or destroy this follower.
    if (distance > 0.0 && percent_ >= 1.0 && !end_reported_) {
        // Set before the call, because a listener may destroy this object, or call SetPercent,
        // whose reset must survive.
        end_reported_ = true;
        onEndReached.Invoke();
    } else if (distance < 0.0 && percent_ <= 0.0 && !start_reported_) {
        start_reported_ = true;
        onBeginningReached.Invoke();
    }
}

void SplineFollower::Place(const Spline& spline) {
    const SplineSample sample = spline.Evaluate(percent_);
    Transform& t = transform();
    if (applyPosition) {
        // The axes have unit length, so the offset is in world units whatever the object's scale.
        t.SetPosition(sample.position + sample.Right() * offset.x + sample.up * offset.y +
                      sample.direction * offset.z);
    }
    if (applyRotation) t.SetRotation(sample.rotation);
}

Json SplineFollower::Describe() const {
    return {{"follow", follow},
            {"followSpeed", followSpeed},
            {"direction", direction == SplineDirection::Forward ? "forward" : "backward"},
            {"percent", percent_},
            {"spline", spline_ ? spline_->gameObject().Path() : std::string()}};
}

}  // namespace eng
