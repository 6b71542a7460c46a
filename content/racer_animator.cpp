/*
 * Builds the racer's animator controller as plain data: parameters, clip states with timed events,
 * and an ordered list of transitions. Small helpers produce the edges between named states, the
 * edges that a trigger opens from any state, and the ways out of a finished one-shot clip. States
 * and parameters are linked by their strings alone, so a renamed state must change in the table
 * and in each transition that uses it.
 */
#include "content/racer_animator.h"

#include <string>
#include <utility>
#include <vector>

namespace content {
namespace {

using eng::AnimatorConditionMode;
using eng::AnimatorController;
using eng::AnimatorParameterType;
using eng::AnimatorTransition;

AnimatorTransition When(std::string from, std::string to,
                        std::vector<eng::AnimatorCondition> conditions) {
    return {std::move(from), std::move(to), std::move(conditions)};
}

// `restart` lets the target state be entered again while it plays: a second "Fall" starts the fall
// over, but a repeated "Dance" leaves the dance running.
AnimatorTransition OnTrigger(const std::string& trigger, std::string to, bool restart) {
    AnimatorTransition t{std::string(AnimatorController::kAnyState),
                         std::move(to),
                         {{trigger, AnimatorConditionMode::If}}};
    t.canTransitionToSelf = restart;
    return t;
}

// Where a one-shot clip goes once it has played to its end (exit time 1).
void ReturnAtEnd(AnimatorController& c, const std::string& from) {
    auto atEnd = [&](std::string to, std::vector<eng::AnimatorCondition> conditions) {
        AnimatorTransition t = When(from, std::move(to), std::move(conditions));
        // Without the exit time a set "Slide" could cut the clip short, and the somersault's event
        // at 0.8 s, its very end, would be missed.
        t.hasExitTime = true;
        c.transitions.push_back(std::move(t));
    };
    // The order of these three calls is their priority. The exit to idle has no condition, so
    // placed earlier it would hide the other two.
    atEnd("slide", {{"Slide", AnimatorConditionMode::If}});
    atEnd("run", {{"start", AnimatorConditionMode::If}});
    atEnd("idle", {});
}

}  // namespace

eng::AnimatorController RacerAnimatorController() {
    AnimatorController c;
    c.parameters = {
        {"Slide", AnimatorParameterType::Bool},     {"start", AnimatorParameterType::Bool},
        {"Salto", AnimatorParameterType::Trigger},  {"Surf", AnimatorParameterType::Trigger},
        {"Dance", AnimatorParameterType::Trigger},  {"Fall", AnimatorParameterType::Trigger},
        {"Couche", AnimatorParameterType::Trigger}, {"Victory", AnimatorParameterType::Trigger},
    };
    // Event times are in seconds from the clip's start. Some sit exactly at the clip's length, so
    // changing a length means moving its event too.
    c.states = {
        {"idle", {.length = 2.0f, .loop = true}},
        {"run", {.length = 0.7f, .loop = true}},
        {"slide", {.length = 1.0f, .loop = true, .events = {{0.5f, "StayFly"}}}},
        {"somersault", {.length = 0.8f, .loop = false, .events = {{0.8f, "StayFly"}}}},
        {"surf", {.length = 0.5f, .loop = false, .events = {{0.25f, "HauteruChange"}}}},
        {"dance", {.length = 1.6f, .loop = true}},
        {"fall", {.length = 1.2f, .loop = false, .events = {{1.2f, "Getup"}}}},
        {"lying", {.length = 2.0f, .loop = true}},
        {"victory", {.length = 1.0f, .loop = false}},
    };
    c.defaultState = "idle";

    // The finish poses first, so that they win over any other trigger set in the same frame.
    c.transitions = {
        OnTrigger("Dance", "dance", false),
        OnTrigger("Couche", "lying", false),
        OnTrigger("Fall", "fall", true),
        OnTrigger("Salto", "somersault", true),
        OnTrigger("Surf", "surf", true),
        OnTrigger("Victory", "victory", true),
        When("idle", "slide", {{"Slide", AnimatorConditionMode::If}}),
        When("idle", "run", {{"start", AnimatorConditionMode::If}}),
        When("run", "slide", {{"Slide", AnimatorConditionMode::If}}),
        When("run", "idle", {{"start", AnimatorConditionMode::IfNot}}),
        When("slide", "run",
             {{"Slide", AnimatorConditionMode::IfNot}, {"start", AnimatorConditionMode::If}}),
        When("slide", "idle", {{"Slide", AnimatorConditionMode::IfNot}}),
        When("surf", "slide", {{"Slide", AnimatorConditionMode::If}}),
        When("surf", "run", {{"start", AnimatorConditionMode::If}}),
    };
    // These calls append, so they must follow the assignment to `c.transitions`, which would
    // replace whatever they had added.
    ReturnAtEnd(c, "somersault");
    ReturnAtEnd(c, "fall");
    ReturnAtEnd(c, "victory");
    return c;
}

}  // namespace content
