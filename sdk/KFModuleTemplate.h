#pragma once
// What every SDK module shares: one instance per type (a second copy removes itself), the
// start-up steps run by the engine's lifecycle, and the module's log lines
// ("[KF <name>] message", in the module's colour).
#include <string>
#include <string_view>

#include <glm/vec4.hpp>

#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "sdk/KFDebug.h"
#include "sdk/KFDebugSettings.h"
#include "sdk/KFSingleton.h"

namespace KiteflySdk {

template <class T>
class KFModuleTemplate : public KFSingleton<T> {
public:
    virtual std::string_view ModuleVersion() const = 0;
    virtual std::string_view ModuleName() const = 0;
    virtual glm::vec4 LogColor() const = 0;

    void Log(std::string_view message) const {
        if (KFDebugSettings::settings().logEnabled) KFDebug::Log(FormatLog(message), LogColor());
    }
    void LogWarning(std::string_view message) const {
        if (KFDebugSettings::settings().logEnabled) eng::Log::Warning(FormatLog(message));
    }
    void LogError(std::string_view message) const {
        if (KFDebugSettings::settings().logEnabled) eng::Log::Error(FormatLog(message));
    }

    // A copy of a module that already exists logs its version, then removes its own object
    // at the end of the frame without joining the start-up chain.
    void Awake() final {
        Log("Version : " + std::string(ModuleVersion()));
        eng::Engine& engine = this->engine();
        if (engine.template FindObjectsOfType<T>(true).size() >= 2) {
            duplicate_ = true;
            Log("Module already initialized");
            engine.Destroy(this->gameObject());
            return;
        }
        engine.DontDestroyOnLoad(this->gameObject());
        InitializeCallbacks();
        OnAwake();
    }

    void Start() final {
        if (!duplicate_) OnStart();
    }

protected:
    virtual void InitializeCallbacks() = 0;
    // Most modules have nothing to add to these two steps.
    virtual void OnAwake() {}
    virtual void OnStart() {}
    virtual void Initialize() = 0;

private:
    std::string FormatLog(std::string_view message) const {
        constexpr std::string_view kSpace = " \t\n\v\f\r";
        std::string_view name = ModuleName();
        const auto first = name.find_first_not_of(kSpace);
        name = first == std::string_view::npos
                   ? std::string_view{}
                   : name.substr(first, name.find_last_not_of(kSpace) - first + 1);
        return "[KF " + std::string(name) + "] " + std::string(message);
    }

    bool duplicate_ = false;
};

}  // namespace KiteflySdk
