// A short run of the load test on both stores: two service processes on one store, one killed
// part-way; no event of an accepted post may be lost or stored twice, and both processes give
// every device the same A/B answer.
#include <gtest/gtest.h>

#include <filesystem>

#include "store_fixture.h"
#include "tools/loadtest/LoadRun.h"

namespace service_test {
namespace {

class LoadRunTest : public StoreTest {};
INSTANTIATE_TEST_SUITE_P(Stores, LoadRunTest, kBothStores, StoreName);

TEST_P(LoadRunTest, NoAcceptedEventIsLostWhenAProcessIsKilled) {
    loadtest::LoadOptions options;
    options.service = std::filesystem::path(TORUS_BIN_DIR) / "torusrun-service";
    if (!std::filesystem::exists(options.service)) {
        GTEST_SKIP() << "build the torusrun-service target first";
    }
    options.store = store_.Kind() == StoreKind::SQLite ? "sqlite" : "postgresql";
    options.processes = 2;
    options.clients = 12;
    options.requests = 1200;
    options.workers = 4;
    if (store_.Kind() == StoreKind::PostgreSQL) {
        options.postgresAddress = store_.AddressForAnotherProcess("load");
        options.postgresPassword = store_.Password();
    }
    std::string error;
    const auto figures = loadtest::RunLoad(options, &error);
    ASSERT_TRUE(figures) << error;
    EXPECT_TRUE(figures->killed);
    EXPECT_EQ(figures->failures, 0);
    EXPECT_EQ(figures->acceptedEvents, 1200);  // 600 posts of two events
    EXPECT_EQ(figures->lostEvents, 0);
    EXPECT_EQ(figures->duplicateEvents, 0);
    EXPECT_EQ(figures->unansweredStored, 0);
    EXPECT_EQ(figures->storedRows, figures->acceptedEvents);
    EXPECT_TRUE(figures->assignmentsAgree);
}

}  // namespace
}  // namespace service_test
