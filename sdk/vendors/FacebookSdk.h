#pragma once
// Desktop stand-in for the social SDK that the game hub initialises and activates directly.
// There is nothing to connect to on the desktop: initialising succeeds at once (unless a test
// says otherwise) and activations are counted so tests and reports can read them.
#include <functional>

#include "engine/base/process_state.h"

namespace Vendors {

class FacebookSdk {
public:
    static bool IsInitialized();
    // Becomes initialised (unless SetInitSucceeds(false)) and then calls onInitComplete at
    // once, in both cases. onHideUnity would report the app being hidden behind the SDK's own
    // screens, which the desktop never shows, so it is never called.
    static void Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideUnity);
    static void ActivateApp();

    static int ActivationCount();
    static int InitCount();
    // Test switch: false makes Init leave the SDK uninitialised.
    static void SetInitSucceeds(bool succeeds);

    static void Reset();
    static eng::Json Describe();  // {"initialized", "inits", "activations"}
};

}  // namespace Vendors
