/*
 * Exercises how consent answers travel between the static state of KFTrackingAutorization and the
 * integer flags in eng::Prefs. A test prepares the store or reports an answer, then compares the
 * getters with what was saved. Init loads the saved flags, while Reset drops the state in memory
 * and leaves the store alone, so Reset followed by Init plays a second start. The last test
 * follows the hooks raised by these calls.
 */
#include "sdk/KFTrackingAutorization.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/platform/prefs.h"
#include "sdk_test.h"

namespace {

using KiteflySdk::TrackingAutorization::KFTrackingAutorization;

using TrackingTest = sdk_test::SdkTest;

TEST_F(TrackingTest, FirstStartSavesAnalyticsConsentAndAcceptsTracking) {
    EXPECT_FALSE(eng::Prefs::HasKey("hasAnalyticsConsent"));

    KFTrackingAutorization::Init();

    ASSERT_TRUE(eng::Prefs::HasKey("hasAnalyticsConsent"));
    // The fallback of -1 differs from both 0 and 1, so a missing key cannot pass for a saved
    // answer.
    EXPECT_EQ(eng::Prefs::GetInt("hasAnalyticsConsent", -1), 1);
    EXPECT_TRUE(KFTrackingAutorization::isAnalyticsTrackingAccepted());
    EXPECT_FALSE(KFTrackingAutorization::isGDPRAlreadyAnswered());
    EXPECT_FALSE(KFTrackingAutorization::isGDPRCompliant());
    EXPECT_FALSE(KFTrackingAutorization::HasFullConsent());
    // The consent prompt has not been answered: nothing else is saved yet.
    EXPECT_FALSE(eng::Prefs::HasKey("isGdrpAnswered"));
    EXPECT_FALSE(eng::Prefs::HasKey("hasGdprConsent"));
}

TEST_F(TrackingTest, SavedFlagsCountAsTrueOnlyWhenTheyHoldExactlyOne) {
    struct Case {
        const char* name;
        std::optional<int> saved;  // absent when nullopt
        bool expected;
    };
    // Analytics follows the other two flags except when nothing is saved: for "two" the value is
    // present and gives false, while for "absent" the missing value itself makes the expectation
    // true.
    const std::vector<Case> cases = {
        {"absent", std::nullopt, false}, {"one", 1, true}, {"zero", 0, false}, {"two", 2, false},
        {"minus one", -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The "absent" case leaves hasAnalyticsConsent saved by its own Init, so the store is
        // emptied each time. The state in memory is not reset: Init has to turn the flags from the
        // case with 1 back to false for the case with 0.
        eng::Prefs::Reset();
        if (c.saved) {
            eng::Prefs::SetInt("isGdrpAnswered", *c.saved);
            eng::Prefs::SetInt("hasGdprConsent", *c.saved);
            eng::Prefs::SetInt("hasAnalyticsConsent", *c.saved);
        }
        KFTrackingAutorization::Init();
        EXPECT_EQ(KFTrackingAutorization::isGDPRAlreadyAnswered(), c.expected);
        EXPECT_EQ(KFTrackingAutorization::isGDPRCompliant(), c.expected);
        // Absent analytics consent is the first start, where it is granted.
        EXPECT_EQ(KFTrackingAutorization::isAnalyticsTrackingAccepted(), c.expected || !c.saved);
    }
}

// The keys exist but hold no integer. A present key rules out the first-start grant, so analytics
// must not be accepted as if nothing had been saved.
TEST_F(TrackingTest, SavedFlagOfAnotherTypeIsNotTrue) {
    eng::Prefs::SetFloat("hasGdprConsent", 1.0f);
    eng::Prefs::SetString("hasAnalyticsConsent", "1");

    KFTrackingAutorization::Init();

    EXPECT_FALSE(KFTrackingAutorization::isGDPRCompliant());
    EXPECT_FALSE(KFTrackingAutorization::isAnalyticsTrackingAccepted());
}

TEST_F(TrackingTest, FullConsentNeedsBothPositiveAnswers) {
    KFTrackingAutorization::Init();
    // Init has already granted analytics consent on the empty store, and that does not stand in
    // for either answer. The last step shows that a later refusal withdraws full consent again.
    KFTrackingAutorization::AttInitialized(true);
    EXPECT_FALSE(KFTrackingAutorization::HasFullConsent());
    KFTrackingAutorization::GDPRInitialized(false);
    EXPECT_FALSE(KFTrackingAutorization::HasFullConsent());
    KFTrackingAutorization::GDPRInitialized(true);
    EXPECT_TRUE(KFTrackingAutorization::HasFullConsent());
    KFTrackingAutorization::AttInitialized(false);
    EXPECT_FALSE(KFTrackingAutorization::HasFullConsent());
}

TEST_F(TrackingTest, ConsentAnswerIsSavedAndReadBackOnTheNextStart) {
    std::vector<bool> announced;
    KFTrackingAutorization::OnGDPRInitialized.Subscribe([&](bool answer) {
        // Listeners see the new state already.
        EXPECT_EQ(KFTrackingAutorization::isGDPRCompliant(), answer);
        announced.push_back(answer);
    });

    KFTrackingAutorization::GDPRInitialized(true);

    EXPECT_EQ(announced, (std::vector<bool>{true}));
    EXPECT_EQ(eng::Prefs::GetInt("isGdrpAnswered", -1), 1);
    EXPECT_EQ(eng::Prefs::GetInt("hasGdprConsent", -1), 1);

    KFTrackingAutorization::Reset();  // a new process over the same store
    KFTrackingAutorization::Init();
    EXPECT_TRUE(KFTrackingAutorization::isGDPRAlreadyAnswered());
    EXPECT_TRUE(KFTrackingAutorization::isGDPRCompliant());

    // A refusal is still an answer: the answered flag stays 1 and the consent goes to 0, which
    // keeps it apart from a prompt nobody has answered.
    KFTrackingAutorization::GDPRInitialized(false);
    EXPECT_EQ(eng::Prefs::GetInt("isGdrpAnswered", -1), 1);
    EXPECT_EQ(eng::Prefs::GetInt("hasGdprConsent", -1), 0);
}

TEST_F(TrackingTest, ResetSavedConsentAsksAgainOnTheNextStart) {
    KFTrackingAutorization::GDPRInitialized(true);

    KFTrackingAutorization::ResetSavedConsent();

    // The flags are overwritten with 0, not deleted; a deleted key would give the fallback -1
    // here.
    EXPECT_EQ(eng::Prefs::GetInt("isGdrpAnswered", -1), 0);
    EXPECT_EQ(eng::Prefs::GetInt("hasGdprConsent", -1), 0);
    KFTrackingAutorization::Reset();
    KFTrackingAutorization::Init();
    EXPECT_FALSE(KFTrackingAutorization::isGDPRAlreadyAnswered());
    EXPECT_FALSE(KFTrackingAutorization::isGDPRCompliant());
}

// A stored 0 has to be told apart from a missing key, or the first-start rule would grant the
// refused consent again on the next Init.
TEST_F(TrackingTest, RefusedAnalyticsConsentSurvivesARestart) {
    KFTrackingAutorization::Init();
    KFTrackingAutorization::SetAnalyticsConsent(false);
    EXPECT_FALSE(KFTrackingAutorization::isAnalyticsTrackingAccepted());
    EXPECT_EQ(eng::Prefs::GetInt("hasAnalyticsConsent", -1), 0);

    KFTrackingAutorization::Reset();
    KFTrackingAutorization::Init();
    EXPECT_FALSE(KFTrackingAutorization::isAnalyticsTrackingAccepted());
}

TEST_F(TrackingTest, OperationsRaiseTheirHooksInTheReadinessOrder) {
    std::vector<std::string> heard;
    KFTrackingAutorization::Initialisation.Subscribe([&] {
        // The saved answers are loaded before the consent module hears of the start.
        heard.push_back(KFTrackingAutorization::isGDPRAlreadyAnswered() ? "init answered"
                                                                        : "init unanswered");
    });
    KFTrackingAutorization::ATTInitialisation.Subscribe([&] { heard.push_back("att"); });
    KFTrackingAutorization::OnATTInitialized.Subscribe(
        [&](bool result) { heard.push_back(result ? "att yes" : "att no"); });
    KFTrackingAutorization::GDPRInitialisation.Subscribe([&] { heard.push_back("gdpr"); });
    KFTrackingAutorization::OnInitialized.Subscribe([&] { heard.push_back("ready"); });
    // Saved before Init so that the first subscriber can tell the order: a hook raised before
    // loading would record "init unanswered".
    eng::Prefs::SetInt("isGdrpAnswered", 1);

    KFTrackingAutorization::Init();
    KFTrackingAutorization::InitializeAtt();
    KFTrackingAutorization::AttInitialized(true);
    KFTrackingAutorization::InitializeGDPR();
    KFTrackingAutorization::Initialized();

    EXPECT_EQ(heard,
              (std::vector<std::string>{"init answered", "att", "att yes", "gdpr", "ready"}));
    EXPECT_TRUE(KFTrackingAutorization::isATTCompliant());
}

}  // namespace
