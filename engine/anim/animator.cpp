/*
 * Plays one state of a controller at a time. Compiled::From turns the named description into
 * tables linked by index, and values_ holds one slot per parameter in the same order; setters
 * write the slots and Advance reads them. A step moves the clock, poses the transforms, delivers
 * the events passed and then takes at most one transition, in that order. Event receivers may
 * change the state, replace the controller or destroy the animator, so the step keeps its tables
 * alive itself and stops as soon as Deliver reports such a change.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "engine/anim/animator_system.h"
#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace eng {
namespace {

// Clip times are sums of frame times: a moment this close counts as reached, so that an
// event at 0.8 s is not put off a frame by rounding.
constexpr double kTimeSlack = 1e-7;

std::string_view KindName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Trigger: return "trigger";
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Int: return "int";
    }
    return "?";
}

// Equality is limited to integers because the test in Advance compares the slot's integer, which a
// float parameter does not update.
bool ModeFits(AnimatorConditionMode mode, AnimatorParameterType type) {
    switch (mode) {
        case AnimatorConditionMode::If:
        case AnimatorConditionMode::IfNot:
            return type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
        case AnimatorConditionMode::Greater:
        case AnimatorConditionMode::Less:
            return type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
        case AnimatorConditionMode::Equals:
        case AnimatorConditionMode::NotEqual: return type == AnimatorParameterType::Int;
    }
    return false;
}

// Interpolates linearly between neighbouring keys and holds the end values outside them. Keys must
// already be in ascending time, since unlike events they are not sorted in From. With keys 0 at 0
// s and 10 at 2 s, t = 0.5 gives f = 0.25 and so 2.5.
float KeyedValue(const std::vector<ClipKey>& keys, double t) {
    if (keys.empty()) return 0.0f;
    if (t <= keys.front().time) return keys.front().value;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const ClipKey& a = keys[i - 1];
        const ClipKey& b = keys[i];
        // Two keys at the same time make a jump: the first one's value holds at that moment, the
        // second's right after it.
        if (t <= b.time) {
            const double span = b.time - a.time;
            const double f = span > 0.0 ? (t - a.time) / span : 1.0;
            return static_cast<float>(a.value + (b.value - a.value) * f);
        }
    }
    return keys.back().value;
}

// Follows a path such as "Body/Arm" one child name at a time. An empty path means the root itself,
// a missing name gives null, and among children of equal name the first wins.
Transform* Descendant(Transform& root, std::string_view path) {
    Transform* at = &root;
    while (at && !path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        Transform* next = nullptr;
        for (Transform* child : at->Children()) {
            if (child->gameObject().name() == part) {
                next = child;
                break;
            }
        }
        at = next;
    }
    return at;
}

// Depends on ClipProperty listing x, y and z of position, then of rotation, then of scale. Value 4
// gives axis 1 and group 1, the y angle. The other two axes are read back and kept, so separate
// channels can drive them.
void ApplyProperty(Transform& t, ClipProperty property, float value) {
    const int axis = static_cast<int>(property) % 3;
    switch (static_cast<int>(property) / 3) {
        case 0: {
            glm::vec3 p = t.LocalPosition();
            p[axis] = value;
            t.SetLocalPosition(p);
            break;
        }
        case 1: {
            glm::vec3 e = t.LocalEulerAngles();
            e[axis] = value;
            t.SetLocalEulerAngles(e);
            break;
        }
        default: {
            glm::vec3 s = t.LocalScale();
            s[axis] = value;
            t.SetLocalScale(s);
            break;
        }
    }
}

}  // namespace

// The controller with names resolved to indexes, shared by the steps that read it so that a
// receiver replacing the controller mid-step cannot pull it from under them.
struct Animator::Compiled {
    struct Parameter {
        std::string name;
        int id = 0;
        AnimatorParameterType type = AnimatorParameterType::Bool;
        float defaultValue = 0.0f;
    };
    struct Condition {
        // Index into parameters, and equally into the animator's values_.
        int parameter = 0;
        AnimatorConditionMode mode = AnimatorConditionMode::If;
        float threshold = 0.0f;
    };
    struct Transition {
        int to = 0;
        std::vector<Condition> conditions;
        bool hasExitTime = false;
        float exitTime = 1.0f;
        bool canTransitionToSelf = false;
    };
    struct State {
        std::string name;
        AnimationClip clip;  // events sorted by time
        float speed = 1.0f;
        std::vector<Transition> transitions;
    };

    std::vector<Parameter> parameters;
    // From name hash to index in parameters.
    std::unordered_map<int, int> parameterById;
    std::vector<State> states;
    // Tested before the current state's own transitions.
    std::vector<Transition> fromAny;
    // Stays -1 when there are no states; the animator then has nothing to play and Advance returns
    // at once.
    int defaultState = -1;

    int StateIndex(std::string_view name) const {
        for (std::size_t i = 0; i < states.size(); ++i) {
            if (states[i].name == name) return static_cast<int>(i);
        }
        return -1;
    }

    // Faulty entries are logged and left out, and the rest of the controller still works.
    // Parameters and states come first because transitions are resolved against both.
    static std::shared_ptr<const Compiled> From(AnimatorController c) {
        auto out = std::make_shared<Compiled>();
        auto error = [](const std::string& text) { Log::Error("Animator controller: " + text); };
        for (AnimatorParameter& p : c.parameters) {
            const int id = StringToHash(p.name);
            // The first declaration keeps the id. Two names with one hash could not be told apart
            // later, as lookups go by hash alone.
            if (out->parameterById.count(id)) {
                error("parameter '" + p.name + "' is declared twice or shares its hash");
                continue;
            }
            out->parameterById[id] = static_cast<int>(out->parameters.size());
            out->parameters.push_back({std::move(p.name), id, p.type, p.defaultValue});
        }
        for (AnimatorState& s : c.states) {
            if (s.name == AnimatorController::kAnyState || out->StateIndex(s.name) >= 0) {
                error("state name '" + s.name + "' is reserved or already used");
                continue;
            }
            // A negative length becomes 0, which the playing code treats as a clip that is already
            // over.
            s.clip.length = std::max(0.0f, s.clip.length);
            // Events are delivered in list order, so they must be sorted; the stable sort keeps
            // events of equal time in the order they were given.
            std::stable_sort(s.clip.events.begin(), s.clip.events.end(),
                             [](const auto& a, const auto& b) { return a.time < b.time; });
            out->states.push_back({std::move(s.name), std::move(s.clip), s.speed, {}});
        }
        if (out->states.empty()) return out;
        // With no default named, the first accepted state is used.
        out->defaultState = c.defaultState.empty() ? 0 : out->StateIndex(c.defaultState);
        if (out->defaultState < 0) {
            error("default state '" + c.defaultState + "' does not exist");
            out->defaultState = 0;
        }
        for (AnimatorTransition& t : c.transitions) {
            const std::string label = t.from + " -> " + t.to;
            const bool any = t.from == AnimatorController::kAnyState;
            const int from = any ? -1 : out->StateIndex(t.from);
            const int to = out->StateIndex(t.to);
            // For an any-state transition -1 is a valid source, so just its target is checked.
            if ((!any && from < 0) || to < 0) {
                error("transition " + label + " names a state that does not exist");
                continue;
            }
            Transition compiled{to, {}, t.hasExitTime, t.exitTime, t.canTransitionToSelf};
            bool ok = true;
            for (const AnimatorCondition& cond : t.conditions) {
                auto it = out->parameterById.find(StringToHash(cond.parameter));
                if (it == out->parameterById.end()) {
                    error("transition " + label + " tests unknown parameter '" + cond.parameter +
                          "'");
                    // One bad condition drops the whole transition. Keeping it without that
                    // condition would let it fire too easily.
                    ok = false;
                    break;
                }
                const Parameter& p = out->parameters[static_cast<std::size_t>(it->second)];
                if (!ModeFits(cond.mode, p.type)) {
                    error("transition " + label + " tests " + std::string(KindName(p.type)) + " '" +
                          p.name + "' in a way that does not fit its type");
                    ok = false;
                    break;
                }
                compiled.conditions.push_back({it->second, cond.mode, cond.threshold});
            }
            if (!ok) continue;
            if (any) {
                out->fromAny.push_back(std::move(compiled));
            } else {
                out->states[static_cast<std::size_t>(from)].transitions.push_back(
                    std::move(compiled));
            }
        }
        return out;
    }
};

Animator::Animator() = default;

Animator::Animator(AnimatorController controller) {
    // Not attached yet: the first pose is applied when the animator wakes.
    Install(std::move(controller));
    // Set directly, because Enter would try to pose transforms.
    state_ = compiled_->defaultState;
}

Animator::~Animator() = default;

int Animator::StringToHash(std::string_view name) {
    // The 32-bit FNV-1a hash: xor a byte in, then multiply, with the product wrapping around.
    // Going through unsigned char makes bytes above 127 hash alike whether char is signed or not.
    // The returned int can be negative, so no sign or value marks an invalid id.
    std::uint32_t h = 2166136261u;
    for (char ch : name) {
        h ^= static_cast<unsigned char>(ch);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

// Parameters go back to their defaults and playback restarts in the new default state.
void Animator::SetController(AnimatorController controller) {
    Install(std::move(controller));
    Enter(compiled_->defaultState);
}

// Leaves state_ as it was, an index into the old tables, so the caller must set it before anything
// else uses it.
void Animator::Install(AnimatorController controller) {
    compiled_ = Compiled::From(std::move(controller));
    values_.clear();
    for (const auto& p : compiled_->parameters) {
        // The one float default fills all three forms of a slot: 2.6 becomes true, 2.6 and 3.
        // Slots are pushed in parameter order, which is what lets one index serve both lists.
        values_.push_back({p.defaultValue != 0.0f, p.defaultValue,
                           static_cast<int>(std::lround(p.defaultValue))});
    }
    // A new controller may warn again about ids that were already reported.
    warned_.clear();
}

void Animator::Awake() {
    AnimatorSystem::Of(engine()).Add(*this);
    ApplyChannels();
}

// ---------------------------------------------------------------------------------------------
// Parameters

int Animator::IndexOf(int id) const {
    if (!compiled_) return -1;
    auto it = compiled_->parameterById.find(id);
    return it == compiled_->parameterById.end() ? -1 : it->second;
}

bool Animator::HasParameter(int id) const { return IndexOf(id) >= 0; }

// Warns once per id, so a setter called in every frame does not flood the log. A second kind of
// problem with the same id stays silent too.
void Animator::Warn(int id, std::string_view name, std::string_view problem) const {
    if (std::find(warned_.begin(), warned_.end(), id) != warned_.end()) return;
    warned_.push_back(id);
    const std::string who = name.empty() ? "#" + std::to_string(id) : "'" + std::string(name) + "'";
    const std::string owner = IsDestroyed() ? std::string("?") : gameObject().name();
    Log::Warning("Animator on '" + owner + "': parameter " + who + " " + std::string(problem));
}

// The checked lookup behind the setters: a missing parameter or a wrong type is warned about and
// gives null, and the setter then does nothing. The pointer leads into values_, so it must not be
// kept across a change of controller.
Animator::Value* Animator::Slot(int id, AnimatorParameterType type, std::string_view name) {
    const int index = IndexOf(id);
    if (index < 0) {
        Warn(id, name, "does not exist");
        return nullptr;
    }
    const auto& p = compiled_->parameters[static_cast<std::size_t>(index)];
    if (p.type != type) {
        Warn(id, name.empty() ? std::string_view(p.name) : name,
             "is a " + std::string(KindName(p.type)) + ", not a " + std::string(KindName(type)));
        return nullptr;
    }
    return &values_[static_cast<std::size_t>(index)];
}

// Getters give a neutral value for a missing or mistyped parameter without a warning, unlike the
// setters.
bool Animator::GetBoolLike(int id, AnimatorParameterType type) const {
    const int index = IndexOf(id);
    if (index < 0 || compiled_->parameters[static_cast<std::size_t>(index)].type != type)
        return false;
    return values_[static_cast<std::size_t>(index)].b;
}

void Animator::SetBool(int id, bool value) {
    if (Value* v = Slot(id, AnimatorParameterType::Bool, {})) v->b = value;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (Value* v = Slot(StringToHash(name), AnimatorParameterType::Bool, name)) v->b = value;
}
bool Animator::GetBool(int id) const { return GetBoolLike(id, AnimatorParameterType::Bool); }
bool Animator::GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }

void Animator::SetFloat(int id, float value) {
    if (Value* v = Slot(id, AnimatorParameterType::Float, {})) v->f = value;
}
void Animator::SetFloat(std::string_view name, float value) {
    if (Value* v = Slot(StringToHash(name), AnimatorParameterType::Float, name)) v->f = value;
}
float Animator::GetFloat(int id) const {
    const int index = IndexOf(id);
    if (index < 0 || compiled_->parameters[static_cast<std::size_t>(index)].type !=
                         AnimatorParameterType::Float) {
        return 0.0f;
    }
    return values_[static_cast<std::size_t>(index)].f;
}
float Animator::GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }

void Animator::SetInteger(int id, int value) {
    if (Value* v = Slot(id, AnimatorParameterType::Int, {})) v->i = value;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (Value* v = Slot(StringToHash(name), AnimatorParameterType::Int, name)) v->i = value;
}
int Animator::GetInteger(int id) const {
    const int index = IndexOf(id);
    if (index < 0 ||
        compiled_->parameters[static_cast<std::size_t>(index)].type != AnimatorParameterType::Int) {
        return 0;
    }
    return values_[static_cast<std::size_t>(index)].i;
}
int Animator::GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }

// The trigger stays set until a transition that tests it is taken or ResetTrigger is called, so it
// can be set well before it is used.
void Animator::SetTrigger(int id) {
    if (Value* v = Slot(id, AnimatorParameterType::Trigger, {})) v->b = true;
}
void Animator::SetTrigger(std::string_view name) {
    if (Value* v = Slot(StringToHash(name), AnimatorParameterType::Trigger, name)) v->b = true;
}
void Animator::ResetTrigger(int id) {
    if (Value* v = Slot(id, AnimatorParameterType::Trigger, {})) v->b = false;
}
void Animator::ResetTrigger(std::string_view name) {
    if (Value* v = Slot(StringToHash(name), AnimatorParameterType::Trigger, name)) v->b = false;
}

// ---------------------------------------------------------------------------------------------
// States

bool Animator::Play(std::string_view stateName) {
    const int index = compiled_ ? compiled_->StateIndex(stateName) : -1;
    if (index < 0) {
        Log::Warning("Animator on '" + gameObject().name() + "' has no state '" +
                     std::string(stateName) + "'");
        return false;
    }
    // Also done when the state is already playing, which restarts its clip. An unknown name above
    // leaves the current state untouched.
    Enter(index);
    return true;
}

// The view points into the controller's tables, so it must not be kept after the controller is
// replaced.
std::string_view Animator::CurrentStateName() const {
    if (!compiled_ || state_ < 0) return {};
    return compiled_->states[static_cast<std::size_t>(state_)].name;
}

bool Animator::IsInState(std::string_view stateName) const {
    return state_ >= 0 && CurrentStateName() == stateName;
}

// The clock of a looping clip is not wrapped, so the result counts loops: 3 s into a 2 s clip is
// 1.5. Other clips stop at 1, and a clip without length counts as finished.
double Animator::NormalizedTime() const {
    if (!compiled_ || state_ < 0) return 0.0;
    const double length = compiled_->states[static_cast<std::size_t>(state_)].clip.length;
    return length > 0.0 ? time_ / length : 1.0;
}

void Animator::Enter(int state) {
    state_ = state;
    time_ = 0.0;
    // Makes the first step include its starting moment, so an event at time 0 is not missed.
    fresh_ = true;
    // Counts entries rather than comparing states, so Deliver notices even a restart of the same
    // state.
    ++entries_;
    ApplyChannels();
}

// Poses the transforms for the current time. Looping clips wrap (2.5 s into a 2 s clip poses as
// 0.5 s), others hold their last moment, and clips without length use time 0.
void Animator::ApplyChannels() {
    if (!compiled_ || state_ < 0) return;
    const AnimationClip& clip = compiled_->states[static_cast<std::size_t>(state_)].clip;
    if (clip.channels.empty()) return;
    double t = 0.0;
    if (clip.length > 0.0f) {
        t = clip.loop ? std::fmod(time_, static_cast<double>(clip.length))
                      : std::min(time_, static_cast<double>(clip.length));
    }
    for (const ClipChannel& channel : clip.channels) {
        // Paths are looked up by name each time, so children added or renamed later are found; a
        // channel whose target is missing is skipped.
        if (Transform* target = Descendant(transform(), channel.path)) {
            ApplyProperty(*target, channel.property, KeyedValue(channel.keys, t));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The step

void Animator::Advance(float dt) {
    if (!compiled_ || state_ < 0) return;
    // A negative speed counts as 0; clips do not run backwards.
    const double step = static_cast<double>(dt) * std::max(0.0f, speed);
    // Written this way round so that a NaN dt is turned away too. While the animator is paused no
    // transitions are tested, so triggers set meanwhile wait.
    if (!(step > 0.0)) return;
    // state, and later taken, refer into these tables, so they must live until the step ends.
    const std::shared_ptr<const Compiled> keep = compiled_;
    const Compiled::State& state = keep->states[static_cast<std::size_t>(state_)];
    const double length = state.clip.length;
    const double from = time_;
    const bool fromStart = fresh_;
    // A state speed of 0 stops just the clip: transitions are still tested below, unlike with an
    // animator speed of 0.
    double to = from + step * std::max(0.0f, state.speed);
    // A looping clock runs on past the length, because FireEvents and ExitReached work out the
    // loop from it.
    if (!state.clip.loop || length <= 0.0) to = std::min(to, length);
    time_ = to;
    fresh_ = false;
    ApplyChannels();
    // Clock and pose are already up to date when receivers run. On false the state has changed or
    // the animator may be gone, so no member may be touched after it.
    if (!FireEvents(from, to, fromStart)) return;

    // All conditions must hold together with the exit time. A transition with neither is taken on
    // the first step of its state.
    auto holds = [&](const Compiled::Transition& t) {
        for (const Compiled::Condition& c : t.conditions) {
            // values_ still matches keep here: replacing the controller enters a state, and
            // FireEvents would then have returned false.
            const Value& v = values_[static_cast<std::size_t>(c.parameter)];
            const auto type = keep->parameters[static_cast<std::size_t>(c.parameter)].type;
            const float number = type == AnimatorParameterType::Int ? static_cast<float>(v.i) : v.f;
            bool ok = false;
            switch (c.mode) {
                case AnimatorConditionMode::If: ok = v.b; break;
                case AnimatorConditionMode::IfNot: ok = !v.b; break;
                case AnimatorConditionMode::Greater: ok = number > c.threshold; break;
                case AnimatorConditionMode::Less: ok = number < c.threshold; break;
                // The threshold is stored as a float, so it is rounded to the nearest integer
                // first.
                case AnimatorConditionMode::Equals: ok = v.i == std::lround(c.threshold); break;
                case AnimatorConditionMode::NotEqual: ok = v.i != std::lround(c.threshold); break;
            }
            if (!ok) return false;
        }
        return ExitReached(state.clip, t.hasExitTime, t.exitTime, from, to, fromStart);
    };
    const Compiled::Transition* taken = nullptr;
    for (const Compiled::Transition& t : keep->fromAny) {
        // Otherwise a bool condition that stays true would re-enter the state at every step and
        // hold its clip at the start.
        if (t.to == state_ && !t.canTransitionToSelf) continue;
        if (holds(t)) {
            taken = &t;
            break;
        }
    }
    // Declaration order is priority within both lists, and the first transition that holds wins.
    if (!taken) {
        for (const Compiled::Transition& t : state.transitions) {
            if (holds(t)) {
                taken = &t;
                break;
            }
        }
    }
    if (!taken) return;
    // Uses up just the triggers tested by the transition taken; others stay set for a later step.
    for (const Compiled::Condition& c : taken->conditions) {
        if (keep->parameters[static_cast<std::size_t>(c.parameter)].type ==
            AnimatorParameterType::Trigger) {
            values_[static_cast<std::size_t>(c.parameter)].b = false;
        }
    }
    // Time left over from this step is dropped: the new state starts at 0 and first moves in the
    // next step.
    Enter(taken->to);
}

bool Animator::ExitReached(const AnimationClip& clip, bool hasExitTime, float exitTime, double from,
                           double to, bool fromStart) const {
    // Without a length there is no moment to wait for, so the exit time counts as reached.
    if (!hasExitTime || clip.length <= 0.0f) return true;
    const double length = clip.length;
    // Times below are counted in clip lengths, so the slack in seconds is converted as well.
    const double slack = kTimeSlack / length;
    const double nFrom = from / length;
    const double nTo = to / length;
    // Here the total progress counts, and once reached it stays reached: exitTime 1.5 on a looping
    // 2 s clip holds from 3 s on. A clip that does not loop stops at 1, so it never reaches a
    // larger exit time.
    if (!clip.loop || exitTime >= 1.0f) return nTo + slack >= exitTime;
    // Below 1 on a looping clip: the moment k + exitTime of some loop k must fall in this step.
    const double e = exitTime;
    // k is the first loop whose exit moment lies after from, or at it on a fresh start. With a 1 s
    // clip and exitTime 0.8, a step from 1.75 to 1.85 gives k = 1 and 1.8 is reached; from 1.85 to
    // 1.95 gives k = 2 and 2.8 is not. Conditions that come true after the moment thus wait for
    // the next loop.
    const double k = fromStart ? std::ceil(nFrom - e - slack) : std::floor(nFrom - e + slack) + 1.0;
    return std::max(k, 0.0) + e <= nTo + slack;
}

// Delivers the events passed in this step, in time order. Returns false as soon as one of them
// changed the state or ended the animator, and the remaining events are dropped.
bool Animator::FireEvents(double from, double to, bool fromStart) {
    const std::shared_ptr<const Compiled> keep = compiled_;
    const AnimationClip& clip = keep->states[static_cast<std::size_t>(state_)].clip;
    if (clip.events.empty()) return true;
    auto passed = [&](double at) {
        // The step covers times after from up to and including to, so an event on the border of
        // two steps fires once. Both borders are moved by the same slack: what fired slightly
        // early is not repeated by the next step. A fresh start includes from itself.
        return (fromStart ? at >= from - kTimeSlack : at > from + kTimeSlack) &&
               at <= to + kTimeSlack;
    };
    const double length = clip.length;
    // Once the clip stands at its end, from equals to and nothing can fire again.
    if (!clip.loop || length <= 0.0) {
        for (const AnimationEventKey& e : clip.events) {
            if (passed(e.time) && !Deliver(e.name)) return false;
        }
        return true;
    }
    const auto first = static_cast<long long>(std::floor(from / length));
    // The slack lets an event at time 0 of the next loop fire when the step ends a hair before the
    // border.
    const auto last = static_cast<long long>(std::floor((to + kTimeSlack) / length));
    // A step may span several loops. With a 1 s clip and a step from 0.9 to 1.1, loops 0 and 1 are
    // tried: an event at 0.95 fires in loop 0 and one at 0.05 fires in loop 1, at 1.05.
    for (long long k = first; k <= last; ++k) {
        for (const AnimationEventKey& e : clip.events) {
            if (passed(static_cast<double>(k) * length + e.time) && !Deliver(e.name)) return false;
        }
    }
    return true;
}

// Hands one event to the receivers on this object and tells whether the step may go on. If a
// receiver changes the state, the other receivers still get this event; the change stops the
// events after it.
bool Animator::Deliver(const std::string& name) {
    const std::weak_ptr<const void> self = LifeToken();
    const unsigned entries = entries_;
    // Fetched up front, because a receiver may destroy this animator while others are still to be
    // called.
    Engine& engine = this->engine();
    struct Receiver {
        Component* component;
        AnimationEventReceiver* receiver;
        std::weak_ptr<const void> life;
    };
    // Collected before any call, since a receiver may add or remove components and upset a walk
    // over the live list.
    std::vector<Receiver> receivers;
    for (const auto& c : gameObject().Components()) {
        if (c->IsDestroyed()) continue;
        if (auto* r = dynamic_cast<AnimationEventReceiver*>(c.get())) {
            receivers.push_back({c.get(), r, c->LifeToken()});
        }
    }
    for (const Receiver& r : receivers) {
        // An earlier receiver may have destroyed this one.
        if (r.life.expired()) continue;
        engine.SafeCall(*r.component, "OnAnimationEvent",
                        [&] { r.receiver->OnAnimationEvent(name); });
    }
    // The token must be tested first: if it has expired, the members read after it no longer
    // exist.
    return !self.expired() && !IsDestroyed() && entries_ == entries;
}

Json Animator::Describe() const {
    Json params = Json::object();
    if (compiled_) {
        for (std::size_t i = 0; i < compiled_->parameters.size(); ++i) {
            const auto& p = compiled_->parameters[i];
            // Slots and parameters share their order, so one index serves both.
            const Value& v = values_[i];
            switch (p.type) {
                case AnimatorParameterType::Bool:
                case AnimatorParameterType::Trigger: params[p.name] = v.b; break;
                case AnimatorParameterType::Float: params[p.name] = v.f; break;
                case AnimatorParameterType::Int: params[p.name] = v.i; break;
            }
        }
    }
    return {{"state", std::string(CurrentStateName())},
            {"time", time_},
            {"speed", speed},
            {"parameters", std::move(params)}};
}

}  // namespace eng
