#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/process_state.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/device_info.h"
#include "engine/platform/haptics.h"
#include "engine/platform/prefs.h"
#include "engine/platform/wall_clock.h"

namespace eng {

void ResetProcessState() {
    ProcessState::ResetAll();
    Log::Clear();
    MainThread::Clear();
    Haptics::Reset();
    Prefs::Reset();
    DataFolder::Reset();
    DeviceInfo::Reset();
    WallClock::Reset();
}

}  // namespace eng
