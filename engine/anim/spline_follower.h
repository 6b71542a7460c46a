#pragma once
// Moves its object along a Spline at a speed in world units per second of scaled time, and
// tells the scene when it arrives at either end.
//
//   follower.SetSpline(&slide);        // starts where the object projects onto the slide
//   follower.followSpeed = 18.0f;
//   follower.direction = eng::SplineDirection::Forward;
//   follower.onEndReached.AddListener(rider, [&] { rider.LeaveSlide(); });
//
// Every frame (Update) while `follow` is on and a spline is set, the follower travels, then
// places and turns its object on the spline (facing the spline's own direction, whichever way
// it travels), then fires the arrival event, if any. An arrival is the step that brings the
// follower onto percent 1 while travelling forwards (onEndReached) or onto 0 while travelling
// backwards (onBeginningReached); it fires once, and again only after the follower has left
// that end. Listeners may clear the spline, stop following, change the percent or destroy the
// follower or its object: the follower does nothing more in that frame.
//
// A new spline places the follower where its object projects onto it, unless a percent was
// set while the follower had no spline: that percent is kept for the next spline.
#include <glm/glm.hpp>

#include "engine/anim/spline_curve.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"

namespace eng {

class Spline;

enum class SplineDirection { Forward, Backward };

class SplineFollower : public Component {
    ENG_COMPONENT(SplineFollower)
public:
    bool follow = true;
    float followSpeed = 1.0f;  // world units per second; negative travels against `direction`
    SplineDirection direction = SplineDirection::Forward;
    bool applyPosition = true;
    bool applyRotation = true;
    // Added to the placed position along the spline's right, up and direction axes.
    glm::vec3 offset{0.0f};

    Event<> onEndReached;
    Event<> onBeginningReached;

    Spline* spline() const { return spline_.get(); }
    void SetSpline(Spline* spline);
    void ClearSpline() { SetSpline(nullptr); }

    // 0..1 along the spline, clamped. Takes effect at the next frame's step.
    void SetPercent(double percent);
    double Percent() const { return percent_; }
    // The current place on the spline, in world space (a default sample without a spline).
    SplineSample Result() const;

    void Update() override;
    Json Describe() const override;

private:
    void Place(const Spline& spline);

    Ref<Spline> spline_;
    double percent_ = 0.0;
    bool keep_percent_ = false;    // set while no spline was held: kept for the next one
    bool end_reported_ = false;    // this stay at the end has been announced
    bool start_reported_ = false;  // likewise at the beginning
};

}  // namespace eng
