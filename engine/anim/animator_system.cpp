#include "engine/anim/animator_system.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"

namespace eng {

AnimatorSystem& AnimatorSystem::Of(Engine& engine) {
    if (auto* system = engine.GetSystem<AnimatorSystem>()) return *system;
    return engine.AddSystem<AnimatorSystem>();
}

void AnimatorSystem::OnAnimate(float scaledDt) {
    // By index over the animators known before the step: event receivers may add animators
    // (they wait for the next frame) or destroy them (their refs read empty).
    // The list is tidied only when an animator is gone, which most frames none is.
    bool gone = false;
    const std::size_t count = animators_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Animator* a = animators_[i].get();
        if (!a) gone = true;
        if (!a || !a->IsActiveAndEnabled()) continue;
        a->engine().SafeCall(*a, "Animate", [&] { a->Advance(scaledDt); });
        gone = gone || !animators_[i];
    }
    if (gone) std::erase_if(animators_, [](const Ref<Animator>& a) { return !a; });
}

void AnimatorSystem::Add(Animator& animator) { animators_.emplace_back(animator); }

std::size_t AnimatorSystem::Count() const {
    return static_cast<std::size_t>(std::count_if(animators_.begin(), animators_.end(),
                                                  [](const Ref<Animator>& a) { return bool(a); }));
}

}  // namespace eng
