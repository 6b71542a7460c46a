// The tools' option reader: a value is taken only when it is there and in range, and an
// option not taken stays the current argument, so the tool names it as the bad one.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/loadtest/CommandLine.h"

namespace {

struct Line {
    std::vector<std::string> words;
    std::vector<char*> argv;
    explicit Line(std::vector<std::string> w) : words(std::move(w)) {
        argv.push_back(const_cast<char*>("tool"));
        for (auto& word : words) argv.push_back(word.data());
    }
    loadtest::CommandLine Reader() { return {static_cast<int>(argv.size()), argv.data()}; }
};

TEST(CommandLineTest, NumbersAreTakenOnlyWhenPresentAndInRange) {
    struct Case {
        std::vector<std::string> words;
        bool taken;
        int value;
    };
    const Case cases[] = {
        {{"--jobs", "3"}, true, 3},   {{"--jobs", "1"}, true, 1},   {{"--jobs", "4"}, true, 4},
        {{"--jobs", "0"}, false, -1}, {{"--jobs", "5"}, false, -1}, {{"--jobs", "3x"}, false, -1},
        {{"--jobs", ""}, false, -1},  {{"--jobs"}, false, -1},      {{"--job", "3"}, false, -1},
    };
    for (const Case& c : cases) {
        Line line(c.words);
        auto args = line.Reader();
        ASSERT_TRUE(args.Next());
        int value = -1;
        EXPECT_EQ(args.Int("--jobs", 1, 4, value), c.taken) << c.words.size() << c.words[0];
        EXPECT_EQ(value, c.value);
        // Not taken: the option itself is still what a report names.
        if (!c.taken) {
            EXPECT_EQ(args.Current(), c.words[0]);
        }
        // A value not taken is left as the next argument.
        EXPECT_EQ(args.Next(), !c.taken && c.words.size() > 1);
    }
}

TEST(CommandLineTest, WalksFlagsTextAndNumbersInOrder) {
    Line line({"--keep", "--work", "/tmp/x", "--seed", "42", "extra"});
    auto args = line.Reader();
    std::string work;
    unsigned seed = 0;
    std::vector<std::string> rest;
    bool keep = false;
    while (args.Next()) {
        if (args.Flag("--keep")) {
            keep = true;
        } else if (args.Text("--work", work) || args.Int("--seed", 0, 100, seed)) {
            continue;
        } else {
            rest.push_back(args.Current());
        }
    }
    EXPECT_TRUE(keep);
    EXPECT_EQ(work, "/tmp/x");
    EXPECT_EQ(seed, 42u);
    EXPECT_EQ(rest, std::vector<std::string>{"extra"});
}

}  // namespace
