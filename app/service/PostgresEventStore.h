#pragma once
// The events in a PostgreSQL database, for a service that outgrows one machine: any number of
// service processes, on any machines, share the database and hold no state of their own. Each
// keeps a few connections (libpq) and hands one to each post; a post is one transaction, and a
// replay posted to two processes at once is stored once (the second waits for the first's
// digest). Several processes starting together bring the schema up to date one at a time.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/service/EventStore.h"

struct pg_conn;

namespace service {

class PostgresEventStore final : public EventStore {
public:
    // `address` is libpq's "postgresql://user@host:port/database?..." form (the password is
    // better left to PGPASSWORD or a password file than put in it). Null with the reason in
    // *error, which never holds the password.
    static std::unique_ptr<PostgresEventStore> Open(const std::string& address, std::string* error,
                                                    Options options);
    ~PostgresEventStore() override;

    Outcome Add(const TrackingBatch& batch, const Arrival& arrival, std::string* error) override;
    std::vector<StoredEvent> All() const override;

private:
    struct Closer {
        void operator()(pg_conn* connection) const;
    };
    using Connection = std::unique_ptr<pg_conn, Closer>;

    // A connection on loan from the pool, given back when it goes.
    class Lease {
    public:
        Lease(const PostgresEventStore& store, Connection connection);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        pg_conn* get() const { return connection_.get(); }

    private:
        const PostgresEventStore* store_;
        Connection connection_;
    };

    PostgresEventStore(std::string address, std::size_t connections);
    Connection Connect(std::string* error) const;
    std::unique_ptr<Lease> Acquire(std::string* error) const;
    void GiveBack(Connection connection) const;
    bool Migrate(pg_conn* connection, std::string* error);

    std::string address_;
    std::size_t capacity_;
    mutable std::mutex mutex_;
    mutable std::condition_variable returned_;
    mutable std::vector<Connection> idle_;
    mutable std::size_t lent_ = 0;
    std::atomic<std::int64_t> prunedAt_{0};
};

}  // namespace service
