/*
 * Checks that FacebookSdk::Init runs its completion callback before it returns, whether or not
 * initialisation succeeded, so a caller has to ask IsInitialized() for the result.
 */
#include "sdk/vendors/FacebookSdk.h"

#include <gtest/gtest.h>

#include "sdk_test.h"

namespace {

using Vendors::FacebookSdk;

using FacebookSdkTest = sdk_test::SdkTest;

TEST_F(FacebookSdkTest, InitCompletesAtOnceAndTheHubCanActivate) {
    bool completed = false;
    bool hidden = false;
    FacebookSdk::Init(
        [&] {
            completed = true;
            // The completion already sees the SDK initialised, as the hub's callback expects.
            EXPECT_TRUE(FacebookSdk::IsInitialized());
            FacebookSdk::ActivateApp();
        },
        [&](bool) { hidden = true; });

    EXPECT_TRUE(completed);
    EXPECT_FALSE(hidden);
    EXPECT_TRUE(FacebookSdk::IsInitialized());
    EXPECT_EQ(FacebookSdk::ActivationCount(), 1);
}

// The outcome has to be chosen before Init, since the completion runs inside that call. A failed
// attempt still counts in InitCount().
TEST_F(FacebookSdkTest, FailedInitStillCompletesButStaysUninitialised) {
    FacebookSdk::SetInitSucceeds(false);
    bool completed = false;

    FacebookSdk::Init([&] { completed = true; }, {});

    EXPECT_TRUE(completed);
    EXPECT_FALSE(FacebookSdk::IsInitialized());
    EXPECT_EQ(FacebookSdk::InitCount(), 1);
    EXPECT_NO_THROW(FacebookSdk::Init({}, {}));  // no completion given
}

}  // namespace
