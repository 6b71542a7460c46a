/*
 * Pins down how the remote-config facade answers typed reads and passes its operations on to
 * whatever module has subscribed. The getters read one shared table and convert text, numbers and
 * booleans, telling a missing table (0, no error) from a missing or unusable value (-1 and an
 * error). Init, SetDefaultValues and FetchValue do no work themselves: subscribed handlers create
 * the table, fill it and report completion. The table has to exist before a fetch handler changes
 * values in it.
 */
#include "sdk/KFRemoteConfig.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "sdk_test.h"

namespace {

using KiteflySdk::KFValue;
using KiteflySdk::KFValueTable;
using KiteflySdk::RemoteConfig::FetchCallback;
using KiteflySdk::RemoteConfig::KFRemoteConfig;

using RemoteConfigTest = sdk_test::SdkTest;

// Zero is the quiet answer for "nothing to look up": no table yet, or a null key even when a table
// exists. Neither case logs an error, unlike a key that is absent from an existing table.
TEST_F(RemoteConfigTest, GettersAnswerZeroBeforeTheTableExistsOrWithoutAKey) {
    EXPECT_FALSE(KFRemoteConfig::ValuesDictionary().has_value());
    EXPECT_EQ(KFRemoteConfig::GetIntValue("Plat"), 0);
    EXPECT_EQ(KFRemoteConfig::GetDoubleValue("Plat"), 0.0);

    KFRemoteConfig::SetValuesDictionary(KFValueTable{{"Plat", std::string("3")}});
    EXPECT_EQ(KFRemoteConfig::GetIntValue(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(KFRemoteConfig::GetDoubleValue(static_cast<const char*>(nullptr)), 0.0);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), 0u);
}

struct IntCase {
    const char* name;
    KFValue value;
    int expected;
    // Needed beside the expected value because -1 alone does not show that the failure was also
    // logged.
    bool error;
};

// Text must be a whole integer within 32 bits, with white space around it and one sign allowed.
// Numbers are rounded to the nearest integer with halves going to the even one, so 2.5 gives 2 and
// 3.5 gives 4, yet the text "2.5" is refused. Values out of range give -1 and are neither clamped
// nor wrapped.
TEST_F(RemoteConfigTest, GetIntValueConvertsEveryKindOfValue) {
    const std::vector<IntCase> cases = {
        {"text integer", std::string("2"), 2, false},
        {"text with sign and white space", std::string(" -7 "), -7, false},
        {"text with plus sign and tab", std::string("\t+12\n"), 12, false},
        {"text at the 32-bit minimum", std::string("-2147483648"), std::numeric_limits<int>::min(),
         false},
        {"text with a fraction", std::string("2.5"), -1, true},
        {"empty text", std::string(""), -1, true},
        {"text with trailing letters", std::string("12abc"), -1, true},
        {"text with a sign only", std::string("-"), -1, true},
        {"text with two signs", std::string("+-3"), -1, true},
        {"text beyond 32 bits", std::string("99999999999"), -1, true},
        {"text just beyond 32 bits", std::string("2147483648"), -1, true},
        {"text beyond 64 bits", std::string("99999999999999999999999"), -1, true},
        {"number with a fraction below the half", 2.4, 2, false},
        {"number on a half rounds down to even", 2.5, 2, false},
        {"number on a half rounds up to even", 3.5, 4, false},
        {"negative number on a half", -2.5, -2, false},
        {"number beyond 32 bits", 3e9, -1, true},
        {"number just below the 32-bit minimum", -2147483649.0, -1, true},
        {"true", true, 1, false},
        {"false", false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An error left from an earlier row would match the same getter and key, and make the rows
        // that expect no error fail.
        eng::Log::Clear();
        KFRemoteConfig::SetValuesDictionary(KFValueTable{{"Plat", c.value}});
        EXPECT_EQ(KFRemoteConfig::GetIntValue("Plat"), c.expected);
        // Works in both directions: a failed conversion must log the getter and the key, and a
        // successful one must not.
        EXPECT_EQ(ErrorMentions({"GetIntValue", "\"Plat\""}), c.error);
    }
}

struct DoubleCase {
    const char* name;
    KFValue value;
    double expected;
    bool error;
};

// Text may carry a sign, an exponent and surrounding white space, but the decimal separator has to
// be a point. "inf", "nan" and "1e400", which exceeds the range of a double, are refused, so text
// cannot bring in a value that is not finite.
TEST_F(RemoteConfigTest, GetDoubleValueConvertsEveryKindOfValue) {
    const std::vector<DoubleCase> cases = {
        {"text with a fraction", std::string("2.5"), 2.5, false},
        {"text with sign, exponent and white space", std::string(" -1.5e3 "), -1500.0, false},
        {"text integer", std::string("7"), 7.0, false},
        {"text starting with the point", std::string(".25"), 0.25, false},
        {"text with a comma", std::string("2,5"), -1.0, true},
        {"text infinity", std::string("inf"), -1.0, true},
        {"text not a number", std::string("nan"), -1.0, true},
        {"text beyond a double", std::string("1e400"), -1.0, true},
        {"number", 0.125, 0.125, false},
        {"true", true, 1.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Log::Clear();
        KFRemoteConfig::SetValuesDictionary(KFValueTable{{"Ratio", c.value}});
        // Exact comparison works because the expected results, such as 2.5, 0.25 and 0.125, have
        // exact binary forms.
        EXPECT_EQ(KFRemoteConfig::GetDoubleValue("Ratio"), c.expected);
        EXPECT_EQ(ErrorMentions({"GetDoubleValue", "\"Ratio\""}), c.error);
    }
}

TEST_F(RemoteConfigTest, KeyWithoutDefaultIsAnErrorAnsweredWithMinusOne) {
    KFRemoteConfig::SetValuesDictionary(KFValueTable{{"Plat", std::string("2")}});

    EXPECT_EQ(KFRemoteConfig::GetIntValue("EndLevel"), -1);
    EXPECT_TRUE(ErrorMentions({"\"EndLevel\""}));
    // Clearing makes the next check depend on the error of GetDoubleValue, not on the one
    // GetIntValue has just logged.
    eng::Log::Clear();
    EXPECT_EQ(KFRemoteConfig::GetDoubleValue(std::string("EndLevel")), -1.0);
    EXPECT_TRUE(ErrorMentions({"\"EndLevel\""}));
}

// The value is text that neither getter can convert, so both take their error path, where quoting
// the offending text would put it in the log.
TEST_F(RemoteConfigTest, GetterErrorsNameTheKeyButNeverTheValue) {
    KFRemoteConfig::SetValuesDictionary(KFValueTable{{"ServiceToken", std::string("tok-81f3a9")}});

    EXPECT_EQ(KFRemoteConfig::GetIntValue("ServiceToken"), -1);
    EXPECT_EQ(KFRemoteConfig::GetDoubleValue("ServiceToken"), -1.0);

    EXPECT_TRUE(ErrorMentions({"ServiceToken"}));
    EXPECT_FALSE(LogMentions("tok-81f3a9"));
}

// With no handler subscribed, each operation reports its own name and returns without throwing.
TEST_F(RemoteConfigTest, OperationsWithoutTheModuleLogAnErrorAndDoNothing) {
    EXPECT_NO_THROW(KFRemoteConfig::Init());
    EXPECT_TRUE(ErrorMentions({"KFRemoteConfig.Init"}));
    EXPECT_NO_THROW(KFRemoteConfig::SetDefaultValues({{"Plat", std::string("1")}}));
    EXPECT_TRUE(ErrorMentions({"KFRemoteConfig.SetDefaultValues"}));
    bool fetched = false;
    EXPECT_NO_THROW(KFRemoteConfig::FetchValue([&] { fetched = true; }));
    EXPECT_TRUE(ErrorMentions({"KFRemoteConfig.FetchValue"}));

    // The callback is dropped and not run, so a caller waiting for it gets no completion when the
    // module is absent.
    EXPECT_FALSE(fetched);
    // The defaults are lost as well: storing them is the handler's task, and SetDefaultValues
    // creates no table by itself.
    EXPECT_FALSE(KFRemoteConfig::ValuesDictionary().has_value());
}

TEST_F(RemoteConfigTest, ModuleHandlersReceiveTheDefaultsAndTheCompletion) {
    // A minimal remote-config module: it creates the table from the defaults and completes a
    // fetch at once.
    std::vector<std::string> calls;
    KFRemoteConfig::Initialisation.Subscribe([&] { calls.push_back("init"); });
    KFRemoteConfig::SetDefaultVariables.Subscribe([&](KFValueTable defaults) {
        calls.push_back("defaults");
        KFRemoteConfig::SetValuesDictionary(std::move(defaults));
    });
    KFRemoteConfig::FetchVariables.Subscribe([&](FetchCallback done) {
        calls.push_back(done ? "fetch with callback" : "fetch");
        // Relies on the table stored by the defaults handler, so SetDefaultValues must run before
        // FetchValue. Only "Plat" is changed, which lets the test check that "EndLevel" keeps its
        // default.
        KFRemoteConfig::GetValuesDictionary()->at("Plat") = 4.0;
        // The callback is empty when FetchValue is called without an argument, so it has to be
        // tested before the call.
        if (done) done();
        KFRemoteConfig::ValuesFetched();
    });
    KFRemoteConfig::OnValueFetched.Subscribe([&] { calls.push_back("fetched"); });

    KFRemoteConfig::Init();
    KFRemoteConfig::SetDefaultValues({{"Plat", std::string("2")}, {"EndLevel", std::string("9")}});
    EXPECT_EQ(KFRemoteConfig::GetIntValue("Plat"), 2);
    KFRemoteConfig::FetchValue();
    bool completed = false;
    KFRemoteConfig::FetchValue([&] { completed = true; });

    // Both fetches raise the completion event, with or without a callback.
    EXPECT_EQ(calls, (std::vector<std::string>{"init", "defaults", "fetch", "fetched",
                                               "fetch with callback", "fetched"}));
    EXPECT_TRUE(completed);
    // The fetched number 4.0 has replaced the default text "2" that the same getter read earlier.
    EXPECT_EQ(KFRemoteConfig::GetIntValue("Plat"), 4);
    EXPECT_EQ(KFRemoteConfig::GetIntValue("EndLevel"), 9);
    ASSERT_TRUE(KFRemoteConfig::ValuesDictionary().has_value());
    EXPECT_EQ(KFRemoteConfig::ValuesDictionary()->begin()->first, "Plat");  // insertion order
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), 0u);
}

// These two hooks hold one handler each: subscribing again replaces the previous one, so defaults
// and fetches are not handled twice.
TEST_F(RemoteConfigTest, SecondHandlerOfTheSingleHooksReplacesTheFirst) {
    std::vector<std::string> calls;
    KFRemoteConfig::SetDefaultVariables.Subscribe(
        [&](KFValueTable) { calls.push_back("old defaults"); });
    KFRemoteConfig::SetDefaultVariables.Subscribe(
        [&](KFValueTable) { calls.push_back("new defaults"); });
    KFRemoteConfig::FetchVariables.Subscribe([&](FetchCallback) { calls.push_back("old fetch"); });
    KFRemoteConfig::FetchVariables.Subscribe([&](FetchCallback) { calls.push_back("new fetch"); });

    KFRemoteConfig::SetDefaultValues({});
    KFRemoteConfig::FetchValue();

    EXPECT_EQ(calls, (std::vector<std::string>{"new defaults", "new fetch"}));
}

// Completion may be announced when nobody listens, and unlike the three operations it logs no
// error then.
TEST_F(RemoteConfigTest, ValuesFetchedWithoutListenersDoesNothing) {
    EXPECT_NO_THROW(KFRemoteConfig::ValuesFetched());
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), 0u);
}

}  // namespace
