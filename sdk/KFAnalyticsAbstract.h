#pragma once
// What every analytics child module shares: it subscribes to the analytics hooks when it is
// created, keeps each event back, in arrival order, until its service reports that it is
// ready, then sends the kept events in order and every later one at once.
//
// A service that failed to start, or a module that will never start because the player
// refused analytics, would only keep events forever: such a module stops keeping them (and
// lets go of those it held), since none of them could ever be sent.
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/json.h"
#include "engine/platform/text_format.h"
#include "sdk/KFAnalytics.h"
#include "sdk/KFModuleChild.h"
#include "sdk/KFTypes.h"

namespace KiteflySdk::Analytics {

template <class T>
class KFAnalyticsAbstract : public KFModuleChild<T> {
public:
    // Longest text of a custom field that goes to a service; longer texts (a whole service
    // answer, say) are cut, since services refuse large parameters.
    static constexpr std::size_t kMaxFieldText = 1024;

    virtual void ProgressionEvent(LevelStatus statusKF, const std::string& level,
                                  const std::string& subLevel = "", int score = -1) = 0;
    virtual void DesignEventSimple(const std::string& eventId, float eventValue) = 0;
    virtual void DesignEventDictio(const std::string& eventId, const KFValueTable& customFields,
                                   float eventValue) = 0;
    virtual void AdEvent(AdAction adAction, AdType adType, const std::string& adSdkName,
                         const std::string& adPlacement) = 0;

    // The service answered with success: events flow straight through.
    bool IsReady() const { return isInit; }
    // Events are no longer kept (the service failed to start, or never will).
    bool IsPoolClosed() const { return poolClosed_; }
    std::size_t PooledCount() const { return _poolEvents.size(); }

    eng::Json Describe() const override {
        return {{"isInit", isInit}, {"pooled", _poolEvents.size()}, {"poolClosed", poolClosed_}};
    }

    // The texts the modules print: a float by its shortest form ("0", "1.5"), a map as compact
    // JSON.
    static std::string ValueText(float value) { return eng::FormatShortestFloat(value); }
    static std::string MapText(const KFValueTable& fields) { return eng::DumpJson(ToJson(fields)); }
    // A float as a number a service receives: 0.1f is 0.1, not 0.100000001490116.
    static double NumberValue(float value) {
        return eng::ParseNumber(eng::FormatShortestFloat(value))
            .value_or(static_cast<double>(value));
    }
    // The fields with every text longer than kMaxFieldText cut there (at a character
    // boundary) and marked with "...".
    static KFValueTable CappedFields(const KFValueTable& fields) {
        KFValueTable out = fields;
        for (auto& [key, value] : out) {
            auto* text = std::get_if<std::string>(&value);
            if (text == nullptr || text->size() <= kMaxFieldText) continue;
            std::size_t cut = kMaxFieldText;
            while (cut > 0 && (static_cast<unsigned char>((*text)[cut]) & 0xC0) == 0x80) --cut;
            text->resize(cut);
            text->append("...");
        }
        return out;
    }

protected:
    // Subscriptions in this order: the start handler, then progression, design, design with
    // fields and ad events. A module adding its own calls this first.
    void InitializeCallbacks() override {
        KFAnalytics::Initialisation.Subscribe(this, &KFAnalyticsAbstract::OnInitialisation);
        KFAnalytics::ProgressionEvent.Subscribe(this, &KFAnalyticsAbstract::SendProgression);
        KFAnalytics::DesignEventSimple.Subscribe(this, &KFAnalyticsAbstract::SendDesign);
        KFAnalytics::DesignEventDictio.Subscribe(this, &KFAnalyticsAbstract::SendDesignDictio);
        KFAnalytics::AdEvent.Subscribe(this, &KFAnalyticsAbstract::SendAdEvent);
    }

    // How a module reports its service's answer; only the first answer counts.
    void InitializationCompleted(bool result) {
        if (isInit) return;
        this->Log(std::string("Initialization Completed with result :") +
                  (result ? "True" : "False") + " !");
        isInit = result;
        if (!result) {
            ClosePool("the service did not start");
            return;
        }
        // Taken out first: a send may raise a new event, which now goes straight through.
        std::vector<std::function<void()>> pooled = std::move(_poolEvents);
        _poolEvents.clear();
        for (auto& send : pooled) send();
    }

    // Keeps a send for when the service is ready. False when the module is ready (send now);
    // true when the send was kept, or dropped because the pool is closed.
    bool Pool(std::function<void()> send) {
        if (isInit) return false;
        if (!poolClosed_) _poolEvents.push_back(std::move(send));
        return true;
    }

    // Nothing kept any more: the service will not be ready in this process (why says so).
    void ClosePool(const std::string& why) {
        if (poolClosed_) return;
        poolClosed_ = true;
        if (!_poolEvents.empty()) {
            this->LogWarning(std::to_string(_poolEvents.size()) + " kept events were dropped (" +
                             why + "): nothing more is kept for this service");
        }
        _poolEvents.clear();
    }

private:
    void OnInitialisation() {
        this->Log("Initialization started");
        this->Initialize();
    }

    void SendProgression(LevelStatus status, std::string level, std::string subLevel, int score) {
        if (Pool([this, status, level, subLevel, score] {
                SendProgression(status, level, subLevel, score);
            })) {
            return;
        }
        this->Log("Progression Event triggered : { " + ToString(status) + " ; " + level + " ; " +
                  subLevel + " ; " + std::to_string(score) + "}");
        ProgressionEvent(status, level, subLevel, score);
    }

    void SendDesign(std::string eventId, float eventValue) {
        if (!isInit) {
            if (!poolClosed_) {
                this->LogWarning(
                    "Simple Design Event added to pool : module has not been initialized !\n");
            }
            Pool([this, eventId, eventValue] { SendDesign(eventId, eventValue); });
            return;
        }
        this->Log("Design Event triggered : {" + eventId + " ; " + ValueText(eventValue) + "}");
        DesignEventSimple(eventId, eventValue);
    }

    void SendDesignDictio(std::string eventId, KFValueTable customFields, float eventValue) {
        KFValueTable capped = CappedFields(customFields);
        if (Pool([this, eventId, capped, eventValue] {
                SendDesignDictio(eventId, capped, eventValue);
            })) {
            return;
        }
        this->Log("Design Event triggered : {" + eventId + " ; " + MapText(capped) + " ; " +
                  ValueText(eventValue) + "}");
        DesignEventDictio(eventId, capped, eventValue);
    }

    void SendAdEvent(AdAction adAction, AdType adType, std::string adSdkName,
                     std::string adPlacement) {
        if (Pool([this, adAction, adType, adSdkName, adPlacement] {
                SendAdEvent(adAction, adType, adSdkName, adPlacement);
            })) {
            return;
        }
        this->Log("Ad Event triggered : {" + ToString(adAction) + " ; " + ToString(adType) + " ; " +
                  adSdkName + " ; " + adPlacement + "}");
        AdEvent(adAction, adType, adSdkName, adPlacement);
    }

    // Deferred sends, in arrival order. They capture the module itself, which owns them.
    std::vector<std::function<void()>> _poolEvents;
    bool isInit = false;
    bool poolClosed_ = false;
};

}  // namespace KiteflySdk::Analytics
