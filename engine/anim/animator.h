#pragma once
// Runs an AnimatorController on its object: holds the parameter values, plays the current
// state's clip in scaled time, takes transitions and delivers clip events.
//
//   static const int kStart = eng::Animator::StringToHash("start");   // once per process
//   animator.SetBool(kStart, true);
//   animator.SetTrigger("Fall");
//
// The AnimatorSystem advances every active and enabled animator once a frame, after the
// tweens. A step first moves the clip's time (by the frame's scaled time × `speed` × the
// state's speed), applies the clip's channels, fires the events whose time it passed, and
// then takes at most one transition. So an event at the very end of a clip fires before the
// transition that leaves the clip at its end. Events fire again on every loop of a looping
// clip; with `speed` 0 or time scale 0 the animator stands still: no time, no events, no
// transitions (parameters may still be set, and Play still switches state).
//
// Events go to every component of the animated object that implements
// AnimationEventReceiver, disabled ones included (as contact callbacks do), each call guarded
// by Engine::SafeCall. A receiver may set parameters, call Play, change the speed or destroy
// the animator; when it switches state, the rest of the old state's events of that step are
// dropped.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/core/component.h"

namespace eng {

class AnimatorSystem;

// Implemented by components that react to clip events by name.
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    virtual void OnAnimationEvent(std::string_view name) = 0;
};

class Animator : public Component {
    ENG_COMPONENT(Animator)
public:
    Animator();
    explicit Animator(AnimatorController controller);
    ~Animator() override;

    // A stable id for a parameter name (FNV-1a, 32 bits): hash once, keep it in a static.
    static int StringToHash(std::string_view name);

    // Resets every parameter to its default and enters the default state. A controller that
    // names unknown states or parameters, or misuses a parameter's type, is reported in the
    // log and those transitions are left out.
    void SetController(AnimatorController controller);
    bool HasController() const { return compiled_ != nullptr; }

    // Playback speed; 0 freezes (negative counts as 0).
    float speed = 1.0f;

    bool HasParameter(int id) const;
    bool HasParameter(std::string_view name) const { return HasParameter(StringToHash(name)); }

    // Setters and getters by id or by name. A name the controller lacks, or a parameter of
    // another type, is reported once in the log and ignored (getters answer false or 0).
    void SetBool(int id, bool value);
    void SetBool(std::string_view name, bool value);
    bool GetBool(int id) const;
    bool GetBool(std::string_view name) const;
    void SetFloat(int id, float value);
    void SetFloat(std::string_view name, float value);
    float GetFloat(int id) const;
    float GetFloat(std::string_view name) const;
    void SetInteger(int id, int value);
    void SetInteger(std::string_view name, int value);
    int GetInteger(int id) const;
    int GetInteger(std::string_view name) const;
    // A trigger stays set until a transition that tests it is taken, or it is reset.
    void SetTrigger(int id);
    void SetTrigger(std::string_view name);
    void ResetTrigger(int id);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(int id) const { return GetBoolLike(id, AnimatorParameterType::Trigger); }
    bool IsTriggerSet(std::string_view name) const { return IsTriggerSet(StringToHash(name)); }

    // Enters the named state from its start, now. False (and a log line) for a state the
    // controller lacks.
    bool Play(std::string_view stateName);
    // Empty without a controller.
    std::string_view CurrentStateName() const;
    bool IsInState(std::string_view stateName) const;
    // Seconds into the current state (counting every loop), and the same over the clip's
    // length (1 at the end of the first run; a clip that does not loop stops there).
    double StateTime() const { return time_; }
    double NormalizedTime() const;

    void Awake() override;
    Json Describe() const override;

private:
    friend class AnimatorSystem;
    struct Compiled;
    struct Value {
        bool b = false;
        float f = 0.0f;
        int i = 0;
    };

    void Install(AnimatorController controller);
    // One animation step of `dt` scaled seconds.
    void Advance(float dt);
    void Enter(int state);
    void ApplyChannels();
    // False when the step must stop: the animator is gone or its state changed.
    bool FireEvents(double from, double to, bool fromStart);
    bool Deliver(const std::string& name);
    void TakeTransition();
    bool ExitReached(const AnimationClip& clip, bool hasExitTime, float exitTime, double from,
                     double to, bool fromStart) const;

    int IndexOf(int id) const;
    Value* Slot(int id, AnimatorParameterType type, std::string_view name);
    bool GetBoolLike(int id, AnimatorParameterType type) const;
    void Warn(int id, std::string_view name, std::string_view problem) const;

    std::shared_ptr<const Compiled> compiled_;
    std::vector<Value> values_;
    int state_ = -1;
    double time_ = 0.0;
    bool fresh_ = true;     // no step since the state was entered
    unsigned entries_ = 0;  // counts state entries, so a step sees a switch made under it
    mutable std::vector<int> warned_;  // ids already reported, so a per-frame setter logs once
};

}  // namespace eng
