/*
 * Gives each test stores of its own, either SQLite files in the test's folder or databases in one
 * PostgreSQL cluster shared by the whole process. The first question about a PostgreSQL store
 * starts that cluster, and its outcome is remembered for later tests. A store is known by a short
 * name; looking up its location creates the PostgreSQL database if this test has not used the name
 * before, so the helpers that run SQL or block writers look up the location first. Those helpers
 * open their own connections, as an outside client would. A fixture should ask whether the store
 * is available before using it.
 */
#include "store_fixture.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <random>
#include <set>

#include "tools/loadtest/PostgresCluster.h"

namespace service_test {
namespace {

namespace fs = std::filesystem;

// Three outcomes are told apart: a cluster is running; `installed` is false, so cases skip; or
// `installed` is true with no cluster, so cases fail with `problem`.
struct SharedCluster {
    std::unique_ptr<loadtest::PostgresCluster> cluster;
    std::set<std::string> databases;  // made already
    bool tried = false;
    bool installed = true;
    std::string problem;
};

// Makes one attempt per process. A failed start is kept too, so later PostgreSQL cases report the
// same problem at once instead of starting again.
SharedCluster& Cluster() {
    static SharedCluster shared;
    if (!shared.tried) {
        shared.tried = true;
        if (!loadtest::PostgresCluster::FindPrograms()) {
            shared.installed = false;
            shared.problem =
                "PostgreSQL is not installed (no initdb, postgres and pg_ctl in "
                "/usr/lib/postgresql/*/bin or on the PATH): the PostgreSQL cases are skipped; "
                "scripts/setup.sh installs it";
        } else {
            shared.cluster = loadtest::PostgresCluster::Start({}, &shared.problem);
        }
    }
    return shared;
}

// Stops the cluster once every test has run, passed or failed.
class ClusterEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        if (auto& shared = Cluster(); shared.cluster) shared.cluster->Stop();
    }
};
// Registered while statics are initialised, before the tests run, so no main() has to know of it.
// GoogleTest owns and deletes the environment; the variable exists only to run the call.
[[maybe_unused]] const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ClusterEnvironment);

// The process id separates processes running side by side, the counter separates calls within one,
// and the random number covers a folder left behind by an earlier process with the same id.
std::string Unique() {
    static std::atomic<unsigned> counter{0};
    return std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(std::random_device{}());
}

class SqliteHold final : public TestStore::Hold {
public:
    explicit SqliteHold(const std::string& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
        // A plain BEGIN takes no lock until its first statement needs one; EXCLUSIVE shuts out
        // other writers as soon as the constructor returns.
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~SqliteHold() override {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }

private:
    sqlite3* db_ = nullptr;
};

class PostgresHold final : public TestStore::Hold {
public:
    explicit PostgresHold(const std::string& address) : connection_(PQconnectdb(address.c_str())) {
        EXPECT_EQ(PQstatus(connection_), CONNECTION_OK) << PQerrorMessage(connection_);
        // EXCLUSIVE mode conflicts with the lock that INSERT, UPDATE and DELETE take, but not with
        // a plain SELECT. Both tables must exist by now, or LOCK TABLE fails. PQexec returns the
        // result of the last command it ran, so the check below covers both.
        PGresult* result =
            PQexec(connection_, "BEGIN; LOCK TABLE events, tracking_replays IN EXCLUSIVE MODE;");
        EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << PQerrorMessage(connection_);
        PQclear(result);
    }
    ~PostgresHold() override { PQfinish(connection_); }  // the transaction ends with it

private:
    PGconn* connection_;
};

}  // namespace

std::string StoreName(const ::testing::TestParamInfo<StoreKind>& info) {
    return info.param == StoreKind::SQLite ? "SQLite" : "PostgreSQL";
}

// All tests share the cluster, so the prefix keeps their databases apart: in process 4711 the
// third store gets "t4711_2_", and its "events" becomes "t4711_2_events".
TestStore::TestStore(StoreKind kind, fs::path folder)
    : kind_(kind), folder_(std::move(folder)), prefix_("t" + std::to_string(::getpid()) + "_") {
    static std::atomic<unsigned> counter{0};
    prefix_ += std::to_string(counter++) + "_";
}

TestStore::~TestStore() = default;

std::string TestStore::Unavailable(bool* skip) const {
    *skip = false;
    if (kind_ == StoreKind::SQLite) return {};
    const auto& shared = Cluster();
    *skip = !shared.installed;
    return shared.cluster ? std::string() : shared.problem;
}

std::string TestStore::Location(const std::string& name) {
    if (kind_ == StoreKind::SQLite) return (folder_ / (name + ".sqlite")).string();
    auto& shared = Cluster();
    if (!shared.cluster) return "postgresql://unavailable/";
    const std::string database = prefix_ + name;
    // insert() reports true only for a new name, so a second call with the same name returns the
    // same database without creating it again.
    if (shared.databases.insert(database).second) {
        std::string error;
        EXPECT_TRUE(shared.cluster->CreateDatabase(database, &error)) << error;
    }
    return shared.cluster->AddressWithPassword(database);
}

std::string TestStore::AddressForAnotherProcess(const std::string& name) {
    // Called for PostgreSQL too, because this is what creates the database the address below
    // refers to.
    const std::string location = Location(name);
    if (kind_ == StoreKind::SQLite || !Cluster().cluster) return location;
    return Cluster().cluster->Address(prefix_ + name);
}

std::string TestStore::Password() const {
    return kind_ == StoreKind::PostgreSQL && Cluster().cluster ? Cluster().cluster->Password()
                                                               : std::string();
}

// A NULL value, an empty result and a statement without rows all give "". With several statements,
// SQLite runs just the first here, while PostgreSQL runs them all and the last one's result
// counts.
std::string TestStore::Value(const std::string& name, const std::string& sql) {
    const std::string location = Location(name);
    std::string value;
    std::string error;
    if (kind_ == StoreKind::SQLite) {
        sqlite3* db = nullptr;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_open(location.c_str(), &db) != SQLITE_OK ||
            sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            // sqlite3_open hands back a handle even when it fails, so the message can be read from
            // it and it still has to be closed.
            error = sqlite3_errmsg(db);
        } else {
            const int step = sqlite3_step(statement);
            if (step == SQLITE_ROW) {
                const auto* text = sqlite3_column_text(statement, 0);
                value = text ? reinterpret_cast<const char*>(text) : "";
            } else if (step != SQLITE_DONE) {
                error = sqlite3_errmsg(db);
            }
        }
        // The statement goes first, since sqlite3_close refuses a connection with an unfinalized
        // statement. Finalizing also frees the column text, which `value` has copied by then.
        sqlite3_finalize(statement);
        sqlite3_close(db);
    } else {
        PGconn* connection = PQconnectdb(location.c_str());
        if (PQstatus(connection) != CONNECTION_OK) {
            error = PQerrorMessage(connection);
        } else {
            // Without this, libpq prints server notices to stderr, among the test output.
            PQsetNoticeProcessor(
                connection, [](void*, const char*) {}, nullptr);
            PGresult* result = PQexec(connection, sql.c_str());
            const auto status = PQresultStatus(result);
            if (status == PGRES_TUPLES_OK) {
                if (PQntuples(result) > 0) value = PQgetvalue(result, 0, 0);
            } else if (status != PGRES_COMMAND_OK) {
                error = PQerrorMessage(connection);
            }
            PQclear(result);
        }
        PQfinish(connection);
    }
    return error.empty() ? value : "<error: " + error + ">";
}

std::string TestStore::Execute(const std::string& name, const std::string& sql) {
    if (kind_ == StoreKind::SQLite) {
        // Every statement of the text, not only the first.
        sqlite3* db = nullptr;
        char* message = nullptr;
        std::string error;
        if (sqlite3_open(Location(name).c_str(), &db) != SQLITE_OK ||
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            // `message` stays null when opening failed; the reason is then on the handle.
            // sqlite3_free accepts null.
            error = message ? message : sqlite3_errmsg(db);
        }
        sqlite3_free(message);
        sqlite3_close(db);
        return error;
    }
    const std::string value = Value(name, sql);
    return value.rfind("<error: ", 0) == 0 ? value : std::string();
}

std::unique_ptr<TestStore::Hold> TestStore::HoldWrites(const std::string& name) {
    const std::string location = Location(name);
    if (kind_ == StoreKind::SQLite) return std::make_unique<SqliteHold>(location);
    return std::make_unique<PostgresHold>(location);
}

// `dir_` is declared before `store_`, so it is ready to be passed on. The folder may be created
// afterwards because TestStore only keeps the path.
StoreTest::StoreTest()
    : dir_(fs::temp_directory_path() / ("torus-store-test-" + Unique())), store_(GetParam(), dir_) {
    fs::create_directories(dir_);
}

StoreTest::~StoreTest() {
    // With an error code, remove_all reports a failure there rather than throwing out of a
    // destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

void StoreTest::SetUp() {
    bool skip = false;
    const std::string problem = store_.Unavailable(&skip);
    if (problem.empty()) return;
    if (skip) GTEST_SKIP() << problem;
    FAIL() << "the PostgreSQL cluster did not start: " << problem;
}

}  // namespace service_test
