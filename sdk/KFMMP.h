#pragma once
// The attribution facade: the attribution module subscribes to Initialisation; the SDK raises
// it once the player's consent is settled.
#include "sdk/Hook.h"

namespace KiteflySdk::MMP {

class KFMMP {
public:
    static constinit inline Hook<> Initialisation{"KFMMP.Initialisation"};

    static void Init();  // raises Initialisation if it is not empty

    static void Reset();  // hook emptied (tests, process reset)
};

}  // namespace KiteflySdk::MMP
