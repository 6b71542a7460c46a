#pragma once
// The analytics facade: the game reports level progress, design events and ad events here;
// analytics modules subscribe to the hooks and forward to their services. With no module the
// events simply go nowhere.
#include <string>
#include <string_view>

#include "engine/base/process_state.h"
#include "sdk/Hook.h"
#include "sdk/KFTypes.h"

namespace KiteflySdk::Analytics {

class KFAnalytics {
public:
    static constinit inline Hook<> Initialisation{"KFAnalytics.Initialisation"};
    static constinit inline Hook<LevelStatus, std::string, std::string, int> ProgressionEvent{
        "KFAnalytics.ProgressionEvent"};
    static constinit inline Hook<std::string, float> DesignEventSimple{
        "KFAnalytics.DesignEventSimple"};
    static constinit inline Hook<std::string, KFValueTable, float> DesignEventDictio{
        "KFAnalytics.DesignEventDictio"};
    static constinit inline Hook<AdAction, AdType, std::string, std::string> AdEvent{
        "KFAnalytics.AdEvent"};

    static void Init();
    static void NewProgressionEvent(LevelStatus status, std::string_view level,
                                    std::string_view subLevel = "", int score = -1);
    static void NewDesignEvent(std::string_view eventId, float eventValue = 0.0f);
    static void NewDesignEvent(std::string_view eventId, const KFValueTable& customFields,
                               float eventValue = 0.0f);
    static void NewAdEvent(AdAction adAction, AdType adType, std::string_view adSdkName,
                           std::string_view adPlacement);

    static void Reset();          // every hook emptied (tests, process reset)
    static eng::Json Describe();  // subscribers per hook
};

}  // namespace KiteflySdk::Analytics
