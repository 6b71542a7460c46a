/*
 * Pins down what callers may rely on from ParseJson and DumpJson: member order is kept, bad text
 * yields an empty result with a reason instead of an exception, nesting is limited, and output is
 * compact and valid UTF-8.
 */
#include "engine/platform/json.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

// The error string starts out filled, to show that a successful parse clears it.
TEST(JsonTest, ParsesAndKeepsMemberOrder) {
    std::string error = "stale";
    auto doc = ParseJson(R"({"b":1,"a":[true,null,"x"],"c":{"z":1.5,"y":-2}})", &error);
    ASSERT_TRUE(doc.has_value()) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(DumpJson(*doc), R"({"b":1,"a":[true,null,"x"],"c":{"z":1.5,"y":-2}})");
    EXPECT_EQ((*doc)["c"]["y"].get<int>(), -2);
}

// With 40 fillers the object has 42 members: the repeated "k" once, "m", and f0 to f39. The nested
// object checks the same rule one level down.
TEST(JsonTest, ARepeatedKeyKeepsItsFirstPlaceAndTakesTheLastValue) {
    // Small objects and objects large enough to be indexed while read behave alike.
    for (const int filler : {0, 40}) {
        std::string text = "{\"k\":1";
        for (int i = 0; i < filler; ++i)
            text += ",\"f" + std::to_string(i) + "\":" + std::to_string(i);
        text += ",\"m\":[{\"x\":1,\"x\":2}],\"k\":3}";
        auto doc = ParseJson(text);
        ASSERT_TRUE(doc.has_value()) << filler;
        EXPECT_EQ(doc->size(), static_cast<std::size_t>(filler + 2));
        EXPECT_EQ(doc->begin().key(), "k");
        EXPECT_EQ((*doc)["k"], 3);
        EXPECT_EQ(DumpJson((*doc)["m"]), R"([{"x":2}])");
        if (filler) {
            EXPECT_EQ((*doc)["f39"], 39);
        }
    }
}

TEST(JsonTest, BadTextGivesNulloptAndAReason) {
    const char* cases[] = {
        "",         "   ",
        "{",        "{\"a\":}",
        "[1,2,]",   "{\"a\":1} trailing",
        "{'a':1}",  "// comment\n{}",
        "\"\xff\"",             // invalid UTF-8 inside a string
        "NaN",      "[1e400]",  // too large for a double
    };
    for (const char* text : cases) {
        std::string error;
        auto doc = ParseJson(text, &error);
        EXPECT_FALSE(doc.has_value()) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    EXPECT_FALSE(ParseJson("{").has_value());  // no error sink: still no throw
}

// The depth counts open arrays and objects, so a bare number has depth 0 and passes even with a
// limit of 0. The default limit is 64, inclusive. An empty container counts too: the innermost {}
// below is a fourth level and is refused at limit 3, while a 1 in its place is accepted.
TEST(JsonTest, NestingDeeperThanTheLimitIsRefused) {
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(ParseJson(nested(64)).has_value());
    std::string error;
    EXPECT_FALSE(ParseJson(nested(65), &error).has_value());
    EXPECT_NE(error.find("deeper"), std::string::npos) << error;
    EXPECT_TRUE(ParseJson(nested(3), nullptr, 3).has_value());
    EXPECT_FALSE(ParseJson(nested(4), nullptr, 3).has_value());
    EXPECT_FALSE(ParseJson(R"({"a":{"b":{"c":{}}}})", nullptr, 3).has_value());
    EXPECT_TRUE(ParseJson(R"({"a":{"b":{"c":1}}})", nullptr, 3).has_value());
    EXPECT_TRUE(ParseJson("5", nullptr, 0).has_value());
    EXPECT_FALSE(ParseJson("[]", nullptr, 0).has_value());
    // A very deep document is refused without running out of stack.
    EXPECT_FALSE(ParseJson(nested(200000)).has_value());
}

TEST(JsonTest, DumpIsCompactAndReplacesInvalidUtf8) {
    Json doc = Json::object();
    // The literal is split because a hex escape takes every hex digit that follows, so "\xffb"
    // would be read as one oversized character. The lone 0xFF byte comes out as U+FFFD, the bytes
    // EF BF BD, whereas the valid two-byte character in the last check is left alone.
    doc["text"] = std::string(
        "a\xff"
        "b");
    doc["n"] = 1;
    EXPECT_EQ(DumpJson(doc),
              "{\"text\":\"a\xef\xbf\xbd"
              "b\",\"n\":1}");
    EXPECT_EQ(DumpJson(Json::array({1, 2, 3})), "[1,2,3]");
    EXPECT_EQ(DumpJson(Json()), "null");
    EXPECT_EQ(DumpJson(Json("caf\xc3\xa9")), "\"caf\xc3\xa9\"");
}

}  // namespace
}  // namespace eng
