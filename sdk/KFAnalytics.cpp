/*
 * Turns each report from the game into two steps: an entry in the call record, then a raise of the
 * matching hook if it has a live subscriber. The record comes first, so it holds the call even
 * when nobody listens or a handler throws. Text arrives as views and is copied into strings for
 * the handlers, as the hook signatures demand.
 */
#include "sdk/KFAnalytics.h"

#include "sdk/KFCallRecord.h"

namespace KiteflySdk::Analytics {

void KFAnalytics::Init() {
    // Recording before raising also keeps call order: an event that a handler reports from inside
    // the raise is listed after this one.
    KFCallRecord::Add(Initialisation.Name(), eng::Json::array());
    if (!Initialisation.Empty()) Initialisation.Raise();
}

void KFAnalytics::NewProgressionEvent(LevelStatus status, std::string_view level,
                                      std::string_view subLevel, int score) {
    // The JSON array is built before Add can check whether recording is on, so its cost is paid on
    // every call.
    KFCallRecord::Add(ProgressionEvent.Name(),
                      eng::Json::array({ToString(status), level, subLevel, score}));
    // Skips the string copies when there is no one to receive them.
    if (!ProgressionEvent.Empty()) {
        ProgressionEvent.Raise(status, std::string(level), std::string(subLevel), score);
    }
}

void KFAnalytics::NewDesignEvent(std::string_view eventId, float eventValue) {
    KFCallRecord::Add(DesignEventSimple.Name(),
                      eng::Json::array({eventId, KFCallRecord::Number(eventValue)}));
    if (!DesignEventSimple.Empty()) DesignEventSimple.Raise(std::string(eventId), eventValue);
}

void KFAnalytics::NewDesignEvent(std::string_view eventId, const KFValueTable& customFields,
                                 float eventValue) {
    // The two overloads have separate hooks: a handler on DesignEventSimple does not see events
    // that carry custom fields, so a module wanting both must subscribe twice.
    KFCallRecord::Add(
        DesignEventDictio.Name(),
        eng::Json::array({eventId, ToJson(customFields), KFCallRecord::Number(eventValue)}));
    if (!DesignEventDictio.Empty()) {
        DesignEventDictio.Raise(std::string(eventId), customFields, eventValue);
    }
}

void KFAnalytics::NewAdEvent(AdAction adAction, AdType adType, std::string_view adSdkName,
                             std::string_view adPlacement) {
    KFCallRecord::Add(AdEvent.Name(), eng::Json::array({ToString(adAction), ToString(adType),
                                                        adSdkName, adPlacement}));
    if (!AdEvent.Empty()) {
        AdEvent.Raise(adAction, adType, std::string(adSdkName), std::string(adPlacement));
    }
}

// Live subscriptions go too, so a module that is still running hears nothing more until it
// subscribes again.
void KFAnalytics::Reset() {
    Initialisation.Clear();
    ProgressionEvent.Clear();
    DesignEventSimple.Clear();
    DesignEventDictio.Clear();
    AdEvent.Clear();
}

eng::Json KFAnalytics::Describe() {
    eng::Json out = eng::Json::object();
    out["Initialisation"] = Initialisation.size();
    out["ProgressionEvent"] = ProgressionEvent.size();
    out["DesignEventSimple"] = DesignEventSimple.size();
    out["DesignEventDictio"] = DesignEventDictio.size();
    out["AdEvent"] = AdEvent.size();
    return out;
}

}  // namespace KiteflySdk::Analytics
