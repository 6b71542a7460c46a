// The service's look-up and probe routes, and what a tracking post's 2xx promises: where a
// client is comes from the service's own table (never from what the client says), the probe
// answers without credentials, and an event is acknowledged only once it is stored.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/service/GeoTable.h"
#include "app/service/ServiceOptions.h"
#include "service_fixture.h"
#include "store_fixture.h"

namespace service_test {
namespace {

using eng::Json;
using service::GeoTable;
using service::ServiceConfig;

constexpr const char* kKey = "T0rusRunTestKey1";

ServiceConfig WithGeo(const char* geo) {
    std::string error;
    auto config = ServiceConfig::FromJson({{"geo", Json::parse(geo)}}, &error);
    EXPECT_TRUE(config) << error;
    if (!config) return {};
    config->key = kKey;
    return *config;
}

class ServiceRoutesTest : public StoreTest {};
INSTANTIATE_TEST_SUITE_P(Stores, ServiceRoutesTest, kBothStores, StoreName);

TEST_P(ServiceRoutesTest, TheHealthRouteAnswersOkToAnyone) {
    RunningService s(ConfigWith(kKey, Json::array()), store_.Location("events"));
    auto client = s.Client();
    const auto response = client.Get("/v1/health");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(Json::parse(response->body), Json::parse(R"({"status": "ok"})"));
    EXPECT_EQ(response->get_header_value("Content-Type"), "application/json");
}

// The loopback tests connect from 127.0.0.1: the table's entry for it, else the default, else
// unknown (404, which the game treats as a failed look-up and asks for consent).
TEST_P(ServiceRoutesTest, TheLocationFollowsTheClientsAddressInTheServicesTable) {
    struct Case {
        const char* name;
        const char* geo;
        int status;
        const char* answer;  // the JSON body when 200
    } cases[] = {
        {"the default", R"({"default": {"countryCode": "FR", "region": "EU"}})", 200,
         R"({"countryCode": "FR", "region": "EU"})"},
        {"this address's entry over the default",
         R"({"default": {"countryCode": "FR", "region": "EU"},
             "addresses": {"127.0.0.1": {"countryCode": "US", "region": "NA"}}})",
         200, R"({"countryCode": "US", "region": "NA"})"},
        {"another address's entry does not apply",
         R"({"default": {"countryCode": "FR", "region": "EU"},
             "addresses": {"203.0.113.7": {"countryCode": "US", "region": "NA"}}})",
         200, R"({"countryCode": "FR", "region": "EU"})"},
        {"no default: unknown",
         R"({"addresses": {"203.0.113.7": {"countryCode": "US", "region": "NA"}}})", 404, ""},
        {"no geo table at all", "{}", 404, ""},
        {"the test override wins",
         R"({"default": {"countryCode": "FR", "region": "EU"},
             "addresses": {"127.0.0.1": {"countryCode": "US", "region": "NA"}},
             "override": {"countryCode": "JP", "region": "APAC"}})",
         200, R"({"countryCode": "JP", "region": "APAC"})"},
        {"an unknown override",
         R"({"default": {"countryCode": "FR", "region": "EU"}, "override": "unknown"})", 404, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunningService s(WithGeo(c.geo), store_.Location("geo" + std::to_string(&c - cases)));
        // Whatever the client sends along (a proxy's forwarding header, its signature, its
        // device id) changes nothing.
        const httplib::Headers headerSets[] = {
            {},
            {{"X-Forwarded-For", "198.51.100.1"},
             {"Forwarded", "for=198.51.100.1"},
             {"Authorization", Authorization("HMAC", kKey, s.Url("/v1/geo"))},
             {"x-device-id", "device-1"}},
        };
        for (const auto& headers : headerSets) {
            auto client = s.Client();
            const auto response = client.Get("/v1/geo?countryCode=XX", headers);
            ASSERT_TRUE(response);
            EXPECT_EQ(response->status, c.status);
            EXPECT_EQ(response->get_header_value("Cache-Control"), "no-store");
            if (c.status == 200) {
                EXPECT_EQ(Json::parse(response->body), Json::parse(c.answer));
            } else {
                EXPECT_EQ(response->body, "no location is known for this address\n");
            }
        }
        for (const auto& line : s.LinesWhenAtLeast(2)) {
            EXPECT_EQ(line.find("device-1"), std::string::npos) << line;
            EXPECT_EQ(line.find(eng::Md5Hex(kKey)), std::string::npos) << line;
        }
    }
}

TEST(GeoTableTest, AddressesAreMatchedInTheirCanonicalForm) {
    GeoTable table;
    table.SetAddress("127.0.0.1", {"US", "NA"});
    table.SetAddress("2001:db8:0:0:0:0:0:1", {"DE", "EU"});
    EXPECT_EQ(table.Lookup("::ffff:127.0.0.1"), (GeoTable::Location{"US", "NA"}));
    EXPECT_EQ(table.Lookup("2001:DB8::1"), (GeoTable::Location{"DE", "EU"}));
    EXPECT_EQ(table.Lookup("127.0.0.2"), std::nullopt);
    EXPECT_EQ(table.Lookup("not an address"), std::nullopt);
    EXPECT_EQ(GeoTable::Canonical("localhost"), "");
}

TEST(GeoTableTest, ABadTableIsRefusedWithOneLineNamingTheMember) {
    struct Case {
        const char* geo;
        const char* mentions;
    } cases[] = {
        {"[]", "\"geo\" must be an object"},
        {R"({"defaults": {}})", "unknown member \"defaults\""},
        {R"({"default": {"countryCode": "fr", "region": "EU"}})",
         "\"default\": \"countryCode\" must be two upper-case letters"},
        {R"({"default": {"countryCode": "FRA", "region": "EU"}})", "two upper-case letters"},
        {R"({"default": {"countryCode": "FR"}})", "\"region\" must be a text"},
        {R"({"default": {"countryCode": "FR", "region": ""}})", "\"region\" must be a short"},
        {R"({"addresses": {"example.com": {"countryCode": "FR", "region": "EU"}}})",
         "\"example.com\" is not a numeric IP address"},
        {R"({"addresses": {"10.0.0.1": "FR"}})", "\"10.0.0.1\": must be an object"},
        {R"({"override": "somewhere"})", "\"override\": must be an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.geo);
        std::string error;
        EXPECT_FALSE(ServiceConfig::FromJson({{"geo", Json::parse(c.geo)}}, &error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(GeoTableTest, TheCommandLineOverrideIsALocationOrUnknown) {
    std::string error;
    auto located = service::ServiceOptions::Parse({"--geo", "US:NA"}, &error);
    ASSERT_TRUE(located) << error;
    ASSERT_TRUE(located->geo);
    EXPECT_EQ(*located->geo, (GeoTable::Location{"US", "NA"}));
    auto unknown = service::ServiceOptions::Parse({"--geo", "unknown"}, &error);
    ASSERT_TRUE(unknown && unknown->geo);
    EXPECT_EQ(*unknown->geo, std::nullopt);
    EXPECT_FALSE(service::ServiceOptions::Parse({}, &error)->geo);
    for (const char* bad : {"US", "us:NA", "US:", "USA:NA"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(service::ServiceOptions::Parse({"--geo", bad}, &error));
        EXPECT_NE(error.find("--geo must be COUNTRY:REGION"), std::string::npos) << error;
    }
}

// The client drops an event only after a 2xx: the service must not give one before the event
// is committed. A store held by another writer cannot take the post: 500, and the same post
// once the store is free is stored exactly once.
TEST_P(ServiceRoutesTest, ATrackingPostIsAcknowledgedOnlyOnceItIsStored) {
    RunningService s(ConfigWith(kKey, Json::array()), store_.Location("events"));
    const std::string batch = R"({"idfa":"0","bundle_id":"com.torusrun.game","session_id":"s",)"
                              R"("os":"Linux","build":"1","metrics":[{"evt":"Win","value":"1",)"
                              R"("ts":"2024-05-01T10:00:00.000Z"}]})";
    const httplib::Headers headers{{"Authorization", Authorization("hmac", kKey, batch)}};
    {
        const auto held = store_.HoldWrites("events");
        auto client = s.Client();
        const auto refused = client.Post("/v1/tracking", headers, batch, "application/json");
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 500);
        EXPECT_EQ(refused->body, "the events could not be stored\n");
    }
    EXPECT_TRUE(s.Events().All().empty());

    auto client = s.Client();
    const auto stored = client.Post("/v1/tracking", headers, batch, "application/json");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, 200);
    const auto events = s.Events().All();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].evt, "Win");
}

}  // namespace
}  // namespace service_test
