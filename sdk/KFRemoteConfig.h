#pragma once
// The remote-configuration facade: the remote-config module installs the handlers and fills
// the value table; the game reads values through the getters, which never throw.
#include <functional>
#include <optional>
#include <string_view>

#include "engine/base/process_state.h"
#include "sdk/Hook.h"
#include "sdk/KFTypes.h"

namespace KiteflySdk::RemoteConfig {

using FetchCallback = std::function<void()>;

class KFRemoteConfig {
public:
    static constinit inline Hook<> Initialisation{"KFRemoteConfig.Initialisation"};
    static constinit inline Hook<KFValueTable> SetDefaultVariables{
        "KFRemoteConfig.SetDefaultVariables", HookKind::Single};
    static constinit inline Hook<FetchCallback> FetchVariables{"KFRemoteConfig.FetchVariables",
                                                               HookKind::Single};
    static constinit inline Hook<> OnValueFetched{"KFRemoteConfig.OnValueFetched"};

    // These three need the remote-config module's handlers; without one they log an error and
    // do nothing.
    static void Init();
    static void SetDefaultValues(const KFValueTable& defaultValues);
    static void FetchValue(FetchCallback onFetched = {});
    // Called by the remote-config module whenever a fetch has ended, successful or not.
    static void ValuesFetched();

    // The value under key as a number. No key (nullptr) or no table yet gives 0; a key missing
    // from the table, text that is not a number, and a value out of the 32-bit range are
    // logged as errors and give -1. Texts are read the same in every locale.
    static int GetIntValue(const char* key);
    static int GetIntValue(std::string_view key);
    static double GetDoubleValue(const char* key);
    static double GetDoubleValue(std::string_view key);

    // The table the game reads; absent until the remote-config module creates it.
    static const std::optional<KFValueTable>& ValuesDictionary();
    // For the remote-config module, which creates the table and replaces values in it.
    static std::optional<KFValueTable>& GetValuesDictionary();
    static void SetValuesDictionary(std::optional<KFValueTable> table);

    static void Reset();          // hooks emptied, table absent (tests, process reset)
    static eng::Json Describe();  // {"ValuesDictionary": null or {key: value}}

private:
    struct Lookup;
    static Lookup GetValueByKey(std::string_view key, std::string_view getter);

    static constinit inline std::optional<KFValueTable> values_{};
};

}  // namespace KiteflySdk::RemoteConfig
