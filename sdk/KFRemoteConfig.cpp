/*
 * Passes remote-config requests on to the subscribed handlers and answers the game's reads from
 * one shared table, values_. Init, SetDefaultValues and FetchValue note the call in KFCallRecord,
 * then raise a hook, or log an error when nobody listens. The getters raise no hook: GetValueByKey
 * finds the entry, and the typed getter converts the stored bool, number or text. Until a table
 * has been put into values_, they return 0.
 */
#include "sdk/KFRemoteConfig.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "engine/base/log.h"
#include "sdk/KFCallRecord.h"

namespace KiteflySdk::RemoteConfig {

// What a getter found under its key: nothing to read (no key, no table), an error already
// logged, or a value.
struct KFRemoteConfig::Lookup {
    enum class Outcome { NoValue, Error, Found };
    Outcome outcome = Outcome::NoValue;
    // Set only with Found. It points into values_, so it must be used before the table changes.
    const KFValue* value = nullptr;
};

namespace {

constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kWhiteSpace);
    return text.substr(first, last - first + 1);
}

// from_chars takes a leading '-' but no '+'; the game's texts may carry either.
std::string_view StripPlus(std::string_view text, bool& negative) {
    negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    return text;
}

enum class Parse { Ok, NotANumber, OutOfRange };

Parse ParseInt(std::string_view text, int& out) {
    bool negative = false;
    const std::string_view body = StripPlus(Trim(text), negative);
    // One sign is already gone, so a digit must follow: from_chars would accept the second sign of
    // "+-5" and read -5.
    if (body.empty() || body.front() < '0' || body.front() > '9') return Parse::NotANumber;
    long long magnitude = 0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), magnitude);
    if (ec == std::errc::result_out_of_range) return Parse::OutOfRange;
    // The whole text must be used up: "12.5" stops at the '.', so it is no integer, although a
    // stored number 12.5 is rounded to 12.
    if (ec != std::errc() || end != body.data() + body.size()) return Parse::NotANumber;
    // The sign goes on before the range test, because the negative side reaches one further:
    // "-2147483648" fits, "2147483648" does not.
    const long long value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return Parse::OutOfRange;
    }
    out = static_cast<int>(value);
    return Parse::Ok;
}

Parse ParseDouble(std::string_view text, double& out) {
    bool negative = false;
    const std::string_view body = StripPlus(Trim(text), negative);
    // Only decimal notation: from_chars would also take "inf" and "nan".
    if (body.empty() || !((body.front() >= '0' && body.front() <= '9') || body.front() == '.')) {
        return Parse::NotANumber;
    }
    double value = 0.0;
    const auto [end, ec] =
        std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) return Parse::OutOfRange;
    if (ec != std::errc() || end != body.data() + body.size()) return Parse::NotANumber;
    out = negative ? -value : value;
    return Parse::Ok;
}

// Nearest integer, ties to the even one (2.5 -> 2, 3.5 -> 4), independent of the current
// floating-point rounding mode.
double RoundHalfEven(double value) {
    const double fraction = value - std::trunc(value);
    // std::round takes ties away from zero, so a tie is halved first: 2.5 gives 2 * round(1.25) =
    // 2, 3.5 gives 2 * round(1.75) = 4, and -2.5 gives -2.
    if (std::fabs(fraction) == 0.5) return 2.0 * std::round(value / 2.0);
    return std::round(value);
}

void LogGetterError(std::string_view getter, std::string_view key, std::string_view problem) {
    eng::Log::Error("KFRemoteConfig." + std::string(getter) + ": the value of \"" +
                    std::string(key) + "\" " + std::string(problem));
}

}  // namespace

void KFRemoteConfig::Init() {
    // Recorded before the check, so a call that finds no handler still shows in the record.
    KFCallRecord::Add(Initialisation.Name(), eng::Json::array());
    if (Initialisation.Empty()) {
        eng::Log::Error("KFRemoteConfig.Init: no remote-config module has subscribed");
        return;
    }
    Initialisation.Raise();
}

void KFRemoteConfig::SetDefaultValues(const KFValueTable& defaultValues) {
    KFCallRecord::Add(SetDefaultVariables.Name(), eng::Json::array({ToJson(defaultValues)}));
    if (SetDefaultVariables.Empty()) {
        eng::Log::Error("KFRemoteConfig.SetDefaultValues: no remote-config module takes defaults");
        return;
    }
    SetDefaultVariables.Raise(defaultValues);
}

void KFRemoteConfig::FetchValue(FetchCallback onFetched) {
    // The record has to come first: it notes whether a callback was given, and the callback is
    // moved away below. With no handler the callback is dropped without being called.
    KFCallRecord::Add(FetchVariables.Name(),
                      eng::Json::array({KFCallRecord::Callback(bool(onFetched))}));
    if (FetchVariables.Empty()) {
        eng::Log::Error("KFRemoteConfig.FetchValue: no remote-config module fetches values");
        return;
    }
    FetchVariables.Raise(std::move(onFetched));
}

void KFRemoteConfig::ValuesFetched() {
    KFCallRecord::Add(OnValueFetched.Name(), eng::Json::array());
    // Having no subscriber is normal here, so unlike the requests above it logs nothing.
    if (!OnValueFetched.Empty()) OnValueFetched.Raise();
}

KFRemoteConfig::Lookup KFRemoteConfig::GetValueByKey(std::string_view key,
                                                     std::string_view getter) {
    // Having no table is the ordinary state before the module creates one, so it is silent; a
    // table without the key is an error.
    if (!values_) return {};
    const auto it = values_->find(std::string(key));
    if (it == values_->end()) {
        LogGetterError(getter, key, "is missing: the key has no default");
        return {Lookup::Outcome::Error, nullptr};
    }
    return {Lookup::Outcome::Found, &it->second};
}

int KFRemoteConfig::GetIntValue(const char* key) {
    // A string literal selects this overload. The null test has to come before the conversion,
    // since building a string_view from a null pointer is undefined.
    return key == nullptr ? 0 : GetIntValue(std::string_view(key));
}

int KFRemoteConfig::GetIntValue(std::string_view key) {
    constexpr std::string_view getter = "GetIntValue";
    const Lookup found = GetValueByKey(key, getter);
    if (found.outcome == Lookup::Outcome::NoValue) return 0;
    if (found.outcome == Lookup::Outcome::Error) return -1;

    const KFValue& value = *found.value;
    if (const auto* flag = std::get_if<bool>(&value)) return *flag ? 1 : 0;
    if (const auto* number = std::get_if<double>(&value)) {
        // The range is tested after rounding and before the cast, which is undefined for a value
        // that does not fit: 2147483647.4 rounds down and passes, 2147483647.5 becomes 2147483648
        // and is refused.
        const double rounded = RoundHalfEven(*number);
        // Written so that NaN fails the test too.
        if (!(rounded >= std::numeric_limits<int>::min() &&
              rounded <= std::numeric_limits<int>::max())) {
            LogGetterError(getter, key, "is outside the 32-bit integer range");
            return -1;
        }
        return static_cast<int>(rounded);
    }
    int parsed = 0;
    switch (ParseInt(std::get<std::string>(value), parsed)) {
        case Parse::Ok: return parsed;
        case Parse::OutOfRange:
            LogGetterError(getter, key, "is outside the 32-bit integer range");
            return -1;
        case Parse::NotANumber: break;
    }
    LogGetterError(getter, key, "is not an integer");
    return -1;
}

double KFRemoteConfig::GetDoubleValue(const char* key) {
    return key == nullptr ? 0.0 : GetDoubleValue(std::string_view(key));
}

double KFRemoteConfig::GetDoubleValue(std::string_view key) {
    constexpr std::string_view getter = "GetDoubleValue";
    const Lookup found = GetValueByKey(key, getter);
    if (found.outcome == Lookup::Outcome::NoValue) return 0.0;
    if (found.outcome == Lookup::Outcome::Error) return -1.0;

    const KFValue& value = *found.value;
    if (const auto* flag = std::get_if<bool>(&value)) return *flag ? 1.0 : 0.0;
    if (const auto* number = std::get_if<double>(&value)) return *number;
    double parsed = 0.0;
    switch (ParseDouble(std::get<std::string>(value), parsed)) {
        case Parse::Ok: return parsed;
        case Parse::OutOfRange:
            LogGetterError(getter, key, "is outside the range of a double");
            return -1.0;
        case Parse::NotANumber: break;
    }
    LogGetterError(getter, key, "is not a number");
    return -1.0;
}

const std::optional<KFValueTable>& KFRemoteConfig::ValuesDictionary() { return values_; }

std::optional<KFValueTable>& KFRemoteConfig::GetValuesDictionary() { return values_; }

void KFRemoteConfig::SetValuesDictionary(std::optional<KFValueTable> table) {
    // Passing nullopt takes the table away, and the getters go back to 0.
    values_ = std::move(table);
}

void KFRemoteConfig::Reset() {
    // With the hooks empty, Init, SetDefaultValues and FetchValue log errors until handlers
    // subscribe again.
    Initialisation.Clear();
    SetDefaultVariables.Clear();
    FetchVariables.Clear();
    OnValueFetched.Clear();
    values_.reset();
}

eng::Json KFRemoteConfig::Describe() {
    eng::Json out = eng::Json::object();
    // null means that there is no table; an existing but empty table goes through ToJson instead.
    out["ValuesDictionary"] = values_ ? ToJson(*values_) : eng::Json(nullptr);
    return out;
}

}  // namespace KiteflySdk::RemoteConfig
