/*
 * Reaches engine services through the owning object, and turns enable changes and routine requests
 * into engine calls. Everything that goes through the owner needs a component already attached to
 * an object.
 */
#include "engine/core/component.h"

#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/routine_scheduler.h"

namespace eng {

Transform& Component::transform() const { return owner_->transform(); }
Engine& Component::engine() const { return owner_->engine(); }
Time& Component::time() const { return owner_->engine().time(); }
Random& Component::random() const { return owner_->engine().random(); }

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_->ActiveInHierarchy();
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Before Awake, or while the object is inactive, only the flag changes; the engine reads it
    // when it awakens the component or activates the object, and calls OnEnable then.
    if (!awoken_ || destroyed_ || !owner_->ActiveInHierarchy()) return;
    Engine& e = engine();
    if (on && !started_) e.starts_maybe_due_ = true;  // only this one can have become due
    if (on && !enable_called_) {
        // Set before the callback, so an OnEnable that disables its own component still gets the
        // matching OnDisable.
        enable_called_ = true;
        e.SafeCall(*this, "OnEnable", [&] { OnEnable(); });
    } else if (!on && enable_called_) {
        enable_called_ = false;
        e.SafeCall(*this, "OnDisable", [&] { OnDisable(); });
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // The enabled flag is not checked: a disabled component on an active object can start
    // routines.
    if (destroyed_ || !owner_->ActiveInHierarchy()) {
        Log::Warning("Routine not started: '" + owner_->name() + "' is inactive");
        return {};
    }
    return engine().routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (handle) engine().routines().Stop(handle);
}

void Component::StopAllRoutines() { engine().routines().StopAll(*this); }

bool Component::IsRoutineRunning(RoutineHandle handle) const {
    return handle && engine().routines().IsRunning(handle);
}

}  // namespace eng
