/*
 * Checks the text forms of ad details, floating-point numbers and analytics enum values. Each test
 * builds its values in place and compares strings exactly, without a fixture or shared state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "sdk/KFNumberText.h"
#include "sdk/KFTypes.h"
#include "sdk/KFadInfo.h"

namespace {

using KiteflySdk::NumberText;
using KiteflySdk::Ads::KFadInfo;
using namespace KiteflySdk::Analytics;

// The constructor takes the placement before the creative, the reverse of the text. Distinct
// values for the two make a swap visible.
TEST(KFadInfoTest, TextFormPutsTheCreativeBeforeThePlacement) {
    const KFadInfo info("unit-1", "INTER", "Network", "net-place", "level_end", "creative-9",
                        0.0016, "exact");

    EXPECT_EQ(info.ToString(),
              "[AdInfo adUnitIdentifier: unit-1, adFormat: INTER, networkName: Network, "
              "networkPlacement: net-place, creativeIdentifier: creative-9, placement: level_end, "
              "revenue: 0.0016, revenuePrecision: exact]");
}

TEST(NumberTextTest, PrintsTheShortestRoundTripTextInPlainOrExponentForm) {
    struct Case {
        double value;
        const char* text;
    };
    // The rows bracket the switch to exponent form: 0.00012 stays plain while 0.000015 becomes
    // 1.5E-05, and a 15-digit whole number stays plain while 1e15 becomes 1E+15. Exponents carry a
    // sign and at least two digits. 0.1 shows that no spare digits are printed, and
    // 0.30000000000000004 that the needed ones are kept.
    const std::vector<Case> cases = {
        {0.0, "0"},
        {2.0, "2"},
        {-0.5, "-0.5"},
        {0.1, "0.1"},
        {1234.5, "1234.5"},
        {0.0001, "0.0001"},
        {0.00012, "0.00012"},
        {0.000015, "1.5E-05"},
        {1e-5, "1E-05"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
        {1e20, "1E+20"},
        {-1.25e100, "-1.25E+100"},
        {0.30000000000000004, "0.30000000000000004"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {std::nan(""), "NaN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberText(c.value), c.text) << c.text;
    }
}

TEST(EnumTextTest, MembersPrintByName) {
    EXPECT_EQ(ToString(LevelStatus::Start), "Start");
    EXPECT_EQ(ToString(LevelStatus::Complete), "Complete");
    EXPECT_EQ(ToString(LevelStatus::Fail), "Fail");
    EXPECT_EQ(ToString(AdAction::FailedShow), "FailedShow");
    EXPECT_EQ(ToString(AdAction::RewardReceived), "RewardReceived");
    EXPECT_EQ(ToString(AdAction::Undefined), "Undefined");
    EXPECT_EQ(ToString(AdType::RewardedVideo), "RewardedVideo");
    EXPECT_EQ(ToString(AdType::OfferWall), "OfferWall");
    EXPECT_EQ(ToString(AdType::Undefined), "Undefined");
    // A value from outside (a saved or received number) has no name: it prints as a number.
    EXPECT_EQ(ToString(static_cast<LevelStatus>(0)), "0");
    EXPECT_EQ(ToString(static_cast<AdType>(9)), "9");
}

}  // namespace
