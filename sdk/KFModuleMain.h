#pragma once
// A main module owns one service area and wires it into the start-up chain; it provides
// OnAwake and OnStart itself.
#include "sdk/KFModuleTemplate.h"

namespace KiteflySdk {

template <class T>
class KFModuleMain : public KFModuleTemplate<T> {};

}  // namespace KiteflySdk
