// Where tracking posts are kept, on both stores: the schema is created or brought up to date
// when the store opens, a post is stored whole or not at all, a replay within the window is
// recognised by its body's digest, and several service processes share one store (events,
// replays and A/B answers alike).
#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/service/EventStore.h"
#include "engine/platform/json.h"
#include "service_fixture.h"
#include "store_fixture.h"

namespace service_test {
namespace {

using eng::Json;
using service::EventStore;
using service::TrackingBatch;

constexpr const char* kKey = "T0rusRunTestKey1";

TrackingBatch Batch(const std::string& session, std::vector<std::string> evts) {
    TrackingBatch batch{"idfa", "com.torusrun.game", session, "Linux", "0.1.0", {}};
    for (auto& evt : evts) batch.metrics.push_back({std::move(evt), "1", "1767225600"});
    return batch;
}

EventStore::Arrival At(std::int64_t unixSeconds, std::string digest, std::int64_t window = 600) {
    return {"2026-01-01T00:00:00.000Z", std::move(digest), unixSeconds, window};
}

std::unique_ptr<EventStore> Open(const std::string& location) {
    std::string error;
    auto store = EventStore::Open(location, &error);
    EXPECT_NE(store, nullptr) << error;
    return store;
}

class TrackingStoreTest : public StoreTest {
protected:
    std::string V1Schema() const {
        // As the service created it before the schema had versions.
        return store_.Kind() == StoreKind::SQLite
                   ? "CREATE TABLE events (id INTEGER PRIMARY KEY AUTOINCREMENT, received_at TEXT "
                     "NOT NULL, idfa TEXT NOT NULL, bundle_id TEXT NOT NULL, session_id TEXT NOT "
                     "NULL, os TEXT NOT NULL, build TEXT NOT NULL, evt TEXT NOT NULL, value TEXT "
                     "NOT NULL, ts TEXT NOT NULL); CREATE INDEX events_by_session ON events "
                     "(bundle_id, session_id);"
                   : "CREATE TABLE events (id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
                     "received_at TEXT NOT NULL, idfa TEXT NOT NULL, bundle_id TEXT NOT NULL, "
                     "session_id TEXT NOT NULL, os TEXT NOT NULL, build TEXT NOT NULL, evt TEXT "
                     "NOT NULL, value TEXT NOT NULL, ts TEXT NOT NULL);";
    }
    std::string FailOn(const std::string& evt) const {
        return store_.Kind() == StoreKind::SQLite
                   ? "CREATE TRIGGER boom BEFORE INSERT ON events WHEN NEW.evt = '" + evt +
                         "' BEGIN SELECT RAISE(ABORT, 'boom'); END;"
                   : "CREATE FUNCTION boom() RETURNS trigger AS $$ BEGIN IF NEW.evt = '" + evt +
                         "' THEN RAISE EXCEPTION 'boom'; END IF; RETURN NEW; END $$ LANGUAGE "
                         "plpgsql; CREATE TRIGGER boom BEFORE INSERT ON events FOR EACH ROW "
                         "EXECUTE FUNCTION boom();";
    }
};
INSTANTIATE_TEST_SUITE_P(Stores, TrackingStoreTest, kBothStores, StoreName);

TEST_P(TrackingStoreTest, OpeningCreatesOrBringsUpTheSchemaAndRefusesANewerOne) {
    struct Case {
        const char* name;
        std::string before;  // run on the store before the service opens it
        bool opens;
        std::size_t rows;      // kept from before
        const char* mentions;  // in the error when it does not open
    } cases[] = {
        {"fresh", "", true, 0, ""},
        {"old",
         V1Schema() + " INSERT INTO events (received_at, idfa, bundle_id, session_id, os, build, "
                      "evt, value, ts) VALUES ('r', 'i', 'b', 'kept', 'o', '1', 'Win', '1', 't');",
         true, 1, ""},
        {"newer",
         "CREATE TABLE schema_version (version INTEGER NOT NULL); INSERT INTO schema_version "
         "VALUES (99);",
         false, 0, "its schema is version 99, newer than this service knows (2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.before.empty()) {
            ASSERT_EQ(store_.Execute(c.name, c.before), "");
        }
        std::string error;
        const auto store = EventStore::Open(store_.Location(c.name), &error);
        if (!c.opens) {
            EXPECT_EQ(store, nullptr);
            EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
            if (store_.Kind() == StoreKind::PostgreSQL) {
                EXPECT_EQ(error.find(store_.Location(c.name)), std::string::npos)
                    << "the address with its password: " << error;
            }
            continue;
        }
        ASSERT_NE(store, nullptr) << error;
        EXPECT_EQ(store_.Value(c.name, "SELECT max(version) FROM schema_version"), "2");
        EXPECT_EQ(store->All().size(), c.rows);
        // The replay table is there and works.
        EXPECT_EQ(store->Add(Batch("s", {"Win"}), At(1000, "d1"), &error),
                  EventStore::Outcome::Stored)
            << error;
        EXPECT_EQ(store->Add(Batch("s", {"Win"}), At(1001, "d1"), &error),
                  EventStore::Outcome::Replayed);
        // A second opening (another process) finds it up to date and changes nothing.
        EXPECT_EQ(Open(store_.Location(c.name))->All().size(), c.rows + 1);
        EXPECT_EQ(store_.Value(c.name, "SELECT count(*) FROM schema_version"), "1");
    }
}

TEST_P(TrackingStoreTest, APostIsStoredWhollyOrNotAtAll) {
    struct Case {
        const char* name;
        std::size_t events;  // the last one cannot be stored
    } cases[] = {{"second of two", 2}, {"last of 600, past one statement's rows", 600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "whole" + std::to_string(c.events);
        auto store = Open(store_.Location(name));
        ASSERT_EQ(store_.Execute(name, FailOn("Boom")), "");
        std::vector<std::string> evts(c.events - 1, "Win");
        evts.push_back("Boom");
        const TrackingBatch batch = Batch("s", evts);
        std::string error;
        EXPECT_EQ(store->Add(batch, At(1000, "whole"), &error), EventStore::Outcome::Failed);
        EXPECT_NE(error.find("boom"), std::string::npos) << error;
        EXPECT_TRUE(store->All().empty());
        // Nor is its digest kept: the same post once it can be stored is stored, not a replay.
        ASSERT_EQ(
            store_.Execute(
                name, "DROP TRIGGER boom" +
                          std::string(store_.Kind() == StoreKind::SQLite ? ";" : " ON events;")),
            "");
        EXPECT_EQ(store->Add(batch, At(1001, "whole"), &error), EventStore::Outcome::Stored)
            << error;
        EXPECT_EQ(store->All().size(), c.events);
    }
}

TEST_P(TrackingStoreTest, APostStoredLessThanTheWindowAgoIsAReplay) {
    struct Case {
        const char* name;
        EventStore::Arrival again;
        EventStore::Outcome outcome;
    } cases[] = {
        {"at once", At(1000, "d"), EventStore::Outcome::Replayed},
        {"a second before the window ends", At(1599, "d"), EventStore::Outcome::Replayed},
        {"once the window is over", At(1600, "d"), EventStore::Outcome::Stored},
        {"another body", At(1001, "other"), EventStore::Outcome::Stored},
        {"with no window", At(1001, "d", 0), EventStore::Outcome::Stored},
        {"with no digest", At(1001, ""), EventStore::Outcome::Stored},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "replay" + std::to_string(&c - cases);
        auto store = Open(store_.Location(name));
        std::string error;
        ASSERT_EQ(store->Add(Batch("s", {"Win", "Lose"}), At(1000, "d"), &error),
                  EventStore::Outcome::Stored)
            << error;
        EXPECT_EQ(store->Add(Batch("s", {"Win", "Lose"}), c.again, &error), c.outcome) << error;
        EXPECT_EQ(store->All().size(), c.outcome == EventStore::Outcome::Stored ? 4u : 2u);
    }
    // A window counts from the post that was stored: after a replay at 1500, 1600 is new.
    auto store = Open(store_.Location("sliding"));
    std::string error;
    store->Add(Batch("s", {"Win"}), At(1000, "d"), &error);
    EXPECT_EQ(store->Add(Batch("s", {"Win"}), At(1500, "d"), &error),
              EventStore::Outcome::Replayed);
    EXPECT_EQ(store->Add(Batch("s", {"Win"}), At(1600, "d"), &error), EventStore::Outcome::Stored);
    EXPECT_EQ(store->Add(Batch("s", {"Win"}), At(2199, "d"), &error),
              EventStore::Outcome::Replayed);
}

TEST_P(TrackingStoreTest, AStoreThatCannotBeReachedIsNamedWithoutItsPassword) {
    std::string location;
    const char* mentions;
    if (store_.Kind() == StoreKind::SQLite) {
        location = (dir_ / "no such folder" / "events.sqlite").string();
        mentions = "cannot open";
    } else {
        location = store_.Location("reach");
        const std::string password = store_.Password();
        location.replace(location.find(password), password.size(), "WrongPassword7");
        mentions = "password authentication failed";
    }
    std::string error;
    EXPECT_EQ(EventStore::Open(location, &error), nullptr);
    EXPECT_NE(error.find(mentions), std::string::npos) << error;
    EXPECT_EQ(error.find("WrongPassword7"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

TEST(EventStoreLocationTest, APasswordInAnAddressIsNeverShown) {
    struct Case {
        const char* location;
        const char* shown;
    } cases[] = {
        {"postgresql://torus:s3cret@db.example:5432/events",
         "postgresql://torus:***@db.example:5432/events"},
        {"postgres://torus:p@ss@db.example/events", "postgres://torus:***@db.example/events"},
        {"postgresql://torus@db.example/events?sslmode=require&password=s3cret",
         "postgresql://torus@db.example/events?sslmode=require&password=***"},
        {"postgresql://db.example/events", "postgresql://db.example/events"},
        {"/var/lib/torus/events:with@colon.sqlite", "/var/lib/torus/events:with@colon.sqlite"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EventStore::Redacted(c.location), c.shown) << c.location;
        EXPECT_EQ(EventStore::IsPostgresLocation(c.location),
                  std::string(c.location).rfind("postgres", 0) == 0);
    }
}

// Stateless processes behind a load balancer: one store, any process.
TEST_P(TrackingStoreTest, ServicesOnOneStoreShareItsEventsReplaysAndABAnswers) {
    const Json entries = Json::parse(R"([
        {"type": "ABTEST", "name": "Speed", "app_id": "com.torusrun.game",
         "cohorts": [{"params": {"Plat": 1}}, {"params": {"Plat": 2}}, {"params": {"Plat": 3}}]}
    ])");
    RunningService first(ConfigWith(kKey, entries), store_.Location("shared"));
    RunningService second(ConfigWith(kKey, entries), store_.Location("shared"));
    RunningService* services[] = {&first, &second};

    // The same post to both at once, from many clients: stored once, accepted by all.
    const std::string body = R"({"idfa":"0","bundle_id":"com.torusrun.game","session_id":"s",)"
                             R"("os":"Linux","build":"1","metrics":[{"evt":"Win","value":"1",)"
                             R"("ts":"1"},{"evt":"Lose","value":"2","ts":"2"}]})";
    std::atomic<int> accepted{0};
    std::atomic<int> replayed{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 8; ++i) {
        clients.emplace_back([&, i] {
            auto client = services[i % 2]->Client();
            const auto answer =
                client.Post("/v1/tracking", {{"Authorization", Authorization("hmac", kKey, body)}},
                            body, "application/json");
            if (answer && answer->status == 200) ++accepted;
            if (answer && answer->get_header_value("X-Replayed") == "true") {
                EXPECT_EQ(Json::parse(answer->body), Json::parse(R"({"stored":0,"replayed":2})"));
                ++replayed;
            }
        });
    }
    for (auto& t : clients) t.join();
    EXPECT_EQ(accepted, 8);
    EXPECT_EQ(replayed, 7);
    EXPECT_EQ(first.Events().All().size(), 2u);
    EXPECT_EQ(second.Events().All().size(), 2u);
    EXPECT_EQ(first.LinesWhenAtLeast(4).size() + second.LinesWhenAtLeast(4).size(), 8u);

    // The A/B answer is computed from the device, not kept: every process gives the same.
    const std::string path = "/v1/abtests/com.torusrun.game";
    std::set<std::string> cohorts;
    for (int d = 0; d < 12; ++d) {
        std::vector<std::string> answers;
        for (RunningService* s : services) {
            auto client = s->Client();
            const auto answer = client.Get(
                path.c_str(), {{"Authorization", Authorization("HMAC", kKey, s->Url(path))},
                               {"x-device-id", "device-" + std::to_string(d)}});
            ASSERT_TRUE(answer && answer->status == 200);
            answers.push_back(Json::parse(answer->body)[0]["cohort"].dump());
        }
        EXPECT_EQ(answers[0], answers[1]) << "device-" << d;
        cohorts.insert(answers[0]);
    }
    EXPECT_GT(cohorts.size(), 1u);
}

}  // namespace
}  // namespace service_test
