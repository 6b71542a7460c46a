// The frame loop commits the key-value store: a value written during a frame survives the
// process being killed right after that frame.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>

#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/platform/prefs.h"

namespace {

class Writer : public eng::Component {
    ENG_COMPONENT(Writer)
public:
    void Update() override { eng::Prefs::SetInt("level", 7); }
};

TEST(StoreFrameTest, AValueWrittenInAFrameSurvivesAKillRightAfterIt) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("torus-store-frame-" + std::to_string(::getpid()) + ".db");
    std::filesystem::remove(path);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        eng::Prefs::Install(eng::KeyValueStore::OpenFile(path));
        eng::Engine engine;
        engine.CreateObject("W").AddComponent<Writer>();
        engine.Step(1.0f / 30.0f);
        ::kill(::getpid(), SIGKILL);  // no destructors, no flush at exit
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    auto store = eng::KeyValueStore::OpenFile(path);
    EXPECT_EQ(store->GetInt("level", -1), 7);
    store.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
}

}  // namespace
