#pragma once
// A child module is a vendor adapter: it only subscribes to its area's hooks, so its own
// start-up steps do nothing.
#include "sdk/KFModuleTemplate.h"

namespace KiteflySdk {

template <class T>
class KFModuleChild : public KFModuleTemplate<T> {
protected:
    void OnAwake() final {}
    void OnStart() final {}
};

}  // namespace KiteflySdk
