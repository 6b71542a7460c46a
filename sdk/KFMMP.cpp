/*
 * Init records the call before testing for subscribers, so it is recorded even when nobody
 * listens.
 */
#include "sdk/KFMMP.h"

#include "sdk/KFCallRecord.h"

namespace KiteflySdk::MMP {

void KFMMP::Init() {
    KFCallRecord::Add(Initialisation.Name(), eng::Json::array());
    if (!Initialisation.Empty()) Initialisation.Raise();
}

void KFMMP::Reset() { Initialisation.Clear(); }

}  // namespace KiteflySdk::MMP
