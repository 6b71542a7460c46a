#pragma once
// A throw-away PostgreSQL cluster for the tests and the load test: initdb in a temporary
// folder, then the server as a child of this process on a free loopback port, with a password
// made up for the run. PostgreSQL refuses to run as root, so a root process runs both as the
// unprivileged user "nobody" (the folder is given to it). The server is told to stop if the
// thread that started it dies, so a crashed test leaves no server behind; Stop (and the
// destructor) shut it down with pg_ctl and remove the folder.
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace loadtest {

class PostgresCluster {
public:
    struct Options {
        // Off: no fsync, for tests that do not cut the power.
        bool durable = false;
        int maxConnections = 100;
    };

    // The folder with initdb, postgres and pg_ctl: the newest /usr/lib/postgresql/<version>/bin
    // (Debian's place), else the PATH's.
    static std::optional<std::filesystem::path> FindPrograms();

    // Null with the reason (the server's last log lines included) when it cannot start.
    static std::unique_ptr<PostgresCluster> Start(const Options& options, std::string* error);
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    void Stop();
    int Port() const { return port_; }
    const std::string& User() const { return user_; }
    const std::string& Password() const { return password_; }
    // "postgresql://torus@127.0.0.1:<port>/<database>": the password goes by PGPASSWORD.
    std::string Address(const std::string& database) const;
    // The same with the password in it, for a connection made in this process.
    std::string AddressWithPassword(const std::string& database) const;
    // A new, empty database; `name` of lower-case letters, digits and "_".
    bool CreateDatabase(const std::string& name, std::string* error) const;

private:
    PostgresCluster() = default;

    std::filesystem::path programs_;
    std::filesystem::path folder_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    bool switchUser_ = false;
    pid_t server_ = -1;
    int port_ = -1;
    std::string user_ = "torus";
    std::string password_;
};

}  // namespace loadtest
