#pragma once
// A record of every facade operation that reached a hook, kept while recording is on (it is
// off by default). Calls are recorded whether or not a module listens, so a headless run
// without modules still shows what the game would have sent.
#include <string>
#include <string_view>

#include "engine/base/process_state.h"

namespace KiteflySdk {

class KFCallRecord {
public:
    static void Enable(bool on);
    static bool Enabled();

    // One call: the hook's name ("KFAnalytics.ProgressionEvent") and its arguments as a JSON
    // array. Does nothing while recording is off.
    static void Add(std::string_view hook, eng::Json args);

    // [{"hook": ..., "args": [...]}, ...] in call order.
    static eng::Json Entries();
    static void Clear();
    static void Reset();  // off and empty

    // Argument forms shared by the facades: a callback as "callback" or null when absent, and
    // a 32-bit float by its shortest text, so 0.1f reads 0.1 rather than 0.100000001490116.
    static eng::Json Callback(bool present);
    static eng::Json Number(float value);
};

}  // namespace KiteflySdk
