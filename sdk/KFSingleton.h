#pragma once
// The single instance of a component type T: found in the loaded scenes, or created on an
// object of its own kept across scene loads when none exists.
#include <concepts>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/base/log.h"
#include "engine/base/process_state.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace KiteflySdk {

// The name a module type is known by in the logs: its kFullTypeName when it declares one
// (namespaces included), otherwise the component's type name.
template <class T>
constexpr std::string_view FullTypeName() {
    if constexpr (requires { T::kFullTypeName; }) {
        return T::kFullTypeName;
    } else {
        return T::kTypeName;
    }
}

template <class T>
class KFSingleton : public eng::Component {
public:
    // The instance, found or created; null only when no engine is running.
    static T* Instance() {
        SingletonState& state = State();
        std::lock_guard lock(state._lock);
        if (T* held = state._instance.get()) return held;

        const std::string typeName(FullTypeName<T>());
        eng::Engine* engine = eng::Engine::Current();
        if (engine == nullptr) {
            eng::Log::Error("[KFSingleton] No engine is running, so no instance of " + typeName +
                            " can be found or created.");
            return nullptr;
        }
        state._instance.Reset(engine->template FindObjectOfType<T>());
        if (engine->template FindObjectsOfType<T>().size() > 1) {
            eng::Log::Error(
                "[KFSingleton] Something went really wrong  - there should never be more than 1 "
                "singleton! Reopenning the scene might fix it.");
            return state._instance.get();
        }
        if (!state._instance) {
            eng::GameObject& object = engine->CreateObject("~" + typeName);
            state._instance.Reset(&object.AddComponent<T>());
            engine->DontDestroyOnLoad(object);
            eng::Log::Info("[KFSingleton] An instance of " + typeName +
                           " is needed in the scene, so '" + TextForm(object) +
                           "' was created with DontDestroyOnLoad.");
        } else {
            eng::Log::Info("[KFSingleton] Using instance already created: " +
                           state._instance->gameObject().name());
        }
        return state._instance.get();
    }

protected:
    KFSingleton() { State(); }  // the lock exists from the type's first use

private:
    struct SingletonState {
        // Recursive: creating the instance runs its Awake, which may ask for Instance again.
        std::recursive_mutex _lock;
        eng::Ref<T> _instance;
    };

    static SingletonState& State() {
        static SingletonState state;
        static const bool registered = [] {
            eng::ProcessState::Register("KFSingleton<" + std::string(FullTypeName<T>()) + ">", [] {
                std::lock_guard lock(state._lock);
                state._instance.Reset();
            });
            return true;
        }();
        (void)registered;
        return state;
    }

    static std::string TextForm(const eng::GameObject& object) {
        return object.name() + " (GameObject)";
    }
};

}  // namespace KiteflySdk
