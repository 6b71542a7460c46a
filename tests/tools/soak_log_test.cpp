#include <gtest/gtest.h>

#include "tools/soak/SoakRun.h"

namespace soak {
namespace {

TEST(SoakLogTest, RacesAreReadFromTheGamesOwnLines) {
    const RunLog log = ParseRunLog(
        "Torus Run 0.1.0 (headless)\n"
        "frame 36: level 1 started\n"
        "frame 488: level 1: course c1_tutorial, winner Player, player's place 1, gems paid 1150\n"
        "frame 520: level 2 started\n"
        "frame 1104: level 2: course c2_rainbow, winner Bot 2, player's place 3, gems paid 0\n"
        "frame 1130: level 3: course c3_elevator, not started, gems paid 0\n"
        "frame 1200: level 3 started\n"
        "frame 1500: level 3: course c3_elevator, left before the race was decided, gems paid 0\n"
        "frame 1530: level 4 started\n"
        "ran 3000 frames, 85 s of game time, in scene 'Game'\n"
        "levels finished: 3\n"
        "  level 1: course c1_tutorial, winner Player, player's place 1, gems paid 1150\n"
        "  level 4: course c4_trampoline, racing\n");
    ASSERT_EQ(log.races.size(), 4u);
    EXPECT_EQ(log.frames, 3000);
    struct Want {
        int level;
        const char* course;
        const char* winner;
        int place;
        std::int64_t frames;
    };
    const Want want[] = {{1, "c1_tutorial", "Player", 1, 452},
                         {2, "c2_rainbow", "Bot 2", 3, 584},
                         {3, "c3_elevator", "", 0, 300},
                         {4, "c4_trampoline", "", 0, 1470}};
    for (std::size_t i = 0; i < 4; ++i) {
        const Race& r = log.races[i];
        EXPECT_EQ(r.level, want[i].level) << i;
        EXPECT_EQ(r.course, want[i].course) << i;
        EXPECT_EQ(r.winner, want[i].winner) << i;
        EXPECT_EQ(r.place, want[i].place) << i;
        EXPECT_EQ(RaceFrames(r, log), want[i].frames) << i;
    }
    EXPECT_EQ(log.races[3].ended, -1);  // still running when the run stopped
}

}  // namespace
}  // namespace soak
