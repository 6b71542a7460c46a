#pragma once
// What an Animator runs: states that each play a clip, parameters that code sets, and
// transitions between states guarded by conditions on those parameters and by the clip's
// progress. A plain value, written by content code:
//
//   eng::AnimatorController c;
//   c.parameters = {{"start", eng::AnimatorParameterType::Bool}};
//   c.states = {{"idle", {.length = 1.0f, .loop = true}}, {"run", {.length = 0.6f, .loop = true}}};
//   c.transitions = {{"idle", "run", {{"start", eng::AnimatorConditionMode::If}}},
//                    {"run", "idle", {{"start", eng::AnimatorConditionMode::IfNot}}}};
//   c.defaultState = "idle";
//
// Clips are timelines, not skeletal motion: a length, whether they loop, named events at
// given times, and optional channels that drive one transform value of the animated object or
// of a descendant. States switch at once; there is no blending.
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class AnimatorParameterType { Bool, Trigger, Float, Int };

struct AnimatorParameter {
    std::string name{};
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultValue = 0.0f;  // bools and triggers: non-zero is set; ints: rounded
};

// A named moment of a clip, delivered to the animated object's AnimationEventReceivers.
struct AnimationEventKey {
    float time = 0.0f;  // seconds from the clip's start, 0..length
    std::string name{};
};

enum class ClipProperty {
    LocalPositionX,
    LocalPositionY,
    LocalPositionZ,
    LocalEulerX,
    LocalEulerY,
    LocalEulerZ,  // degrees
    LocalScaleX,
    LocalScaleY,
    LocalScaleZ,
};

struct ClipKey {
    float time = 0.0f;
    float value = 0.0f;
};

// One transform value over the clip, linear between keys, held before the first and after
// the last. `path` names a descendant by child names ("Needle", "Arm/Hand"); empty is the
// animated object itself.
struct ClipChannel {
    std::string path{};
    ClipProperty property = ClipProperty::LocalPositionX;
    std::vector<ClipKey> keys{};
};

struct AnimationClip {
    float length = 1.0f;  // seconds; a clip of no length is over as soon as it starts
    bool loop = false;    // a clip that does not loop holds its end
    std::vector<AnimationEventKey> events{};
    std::vector<ClipChannel> channels{};
};

struct AnimatorState {
    std::string name{};
    AnimationClip clip;
    float speed = 1.0f;  // multiplies the animator's speed while in this state
};

enum class AnimatorConditionMode {
    If,        // bool or trigger set
    IfNot,     // bool or trigger not set
    Greater,   // float or int above the threshold
    Less,      // float or int below the threshold
    Equals,    // int equal to the threshold
    NotEqual,  // int not equal to the threshold
};

struct AnimatorCondition {
    std::string parameter{};
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    std::string from{};  // a state's name, or AnimatorController::kAnyState
    std::string to{};
    std::vector<AnimatorCondition> conditions{};  // all must hold
    // With an exit time, the transition also waits for the state's clip to reach `exitTime`
    // (normalized: 1 is the clip's end). On a looping clip an exit time below 1 comes round
    // once every loop; 1 or more is reached once and then holds.
    bool hasExitTime = false;
    float exitTime = 1.0f;
    // For transitions from any state: whether they may restart the state they lead to.
    bool canTransitionToSelf = false;
};

struct AnimatorController {
    static constexpr std::string_view kAnyState = "Any State";

    std::vector<AnimatorParameter> parameters{};
    std::vector<AnimatorState> states{};
    // Checked in order each frame, those from any state first; the first that holds is taken,
    // one per frame, and the triggers its conditions name are consumed.
    std::vector<AnimatorTransition> transitions{};
    std::string defaultState{};  // empty: the first state
};

}  // namespace eng
