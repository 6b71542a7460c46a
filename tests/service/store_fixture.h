#pragma once
// The service's suites run against both stores: an SQLite file in the test's folder, and a
// database of a PostgreSQL cluster that this test process starts on first use (initdb in a
// temporary folder, unprivileged) and stops when its tests end. Where PostgreSQL is not
// installed the PostgreSQL cases are skipped, saying so; when it is installed and will not
// start, they fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

namespace service_test {

enum class StoreKind { SQLite, PostgreSQL };
inline void PrintTo(StoreKind kind, std::ostream* out) {
    *out << (kind == StoreKind::SQLite ? "SQLite" : "PostgreSQL");
}

// For INSTANTIATE_TEST_SUITE_P: every suite runs on both.
inline const auto kBothStores = ::testing::Values(StoreKind::SQLite, StoreKind::PostgreSQL);
std::string StoreName(const ::testing::TestParamInfo<StoreKind>& info);

class TestStore {
public:
    TestStore(StoreKind kind, std::filesystem::path folder);
    ~TestStore();
    TestStore(const TestStore&) = delete;
    TestStore& operator=(const TestStore&) = delete;

    StoreKind Kind() const { return kind_; }
    // Empty when the store can be used; else why not. `skip` tells a missing PostgreSQL
    // (skip the case) from one that failed to start (fail it).
    std::string Unavailable(bool* skip) const;

    // The location of the store called `name` in this test (the same name, the same store):
    // an SQLite path, or a new database's address with its password.
    std::string Location(const std::string& name);
    // For another process: PostgreSQL's address without the password, and the password (for
    // its PGPASSWORD); the SQLite path and "".
    std::string AddressForAnotherProcess(const std::string& name);
    std::string Password() const;

    // Runs SQL on that store as another client would; empty, or the error.
    std::string Execute(const std::string& name, const std::string& sql);
    // The first value of the first row of a query, or "<error: ...>".
    std::string Value(const std::string& name, const std::string& sql);

    // Another writer holding the store until the returned object goes: the service's writes
    // wait, then give up.
    class Hold {
    public:
        virtual ~Hold() = default;
    };
    std::unique_ptr<Hold> HoldWrites(const std::string& name);

private:
    StoreKind kind_;
    std::filesystem::path folder_;
    std::string prefix_;  // of this test's databases
};

// The fixture of a parameterised suite: SetUp skips or fails the PostgreSQL case as above.
class StoreTest : public ::testing::TestWithParam<StoreKind> {
protected:
    StoreTest();
    ~StoreTest() override;
    void SetUp() override;
    std::filesystem::path dir_;
    TestStore store_;
};

}  // namespace service_test
