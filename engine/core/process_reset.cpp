/*
 * Gathers the static resets and clears of the base, platform and audio services into one call, so
 * a caller need not know which of them keep state.
 */
#include "engine/audio/audio.h"
#include "engine/base/log.h"
#include "engine/base/main_thread.h"
#include "engine/base/process_state.h"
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
    Audio::Reset();
    Prefs::Reset();
    DataFolder::Reset();
    DeviceInfo::Reset();
    WallClock::Reset();
}

}  // namespace eng
