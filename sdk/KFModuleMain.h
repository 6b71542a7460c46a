#pragma once
// A main module owns one service area and wires it into the start-up chain; it adds
// to OnAwake and OnStart where it has start-up work of its own.
#include "sdk/KFModuleTemplate.h"

namespace KiteflySdk {

template <class T>
class KFModuleMain : public KFModuleTemplate<T> {};

}  // namespace KiteflySdk
