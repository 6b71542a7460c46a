/*
 * Runs a throwaway PostgreSQL server in a temporary folder of its own. Start finds the programs,
 * makes the folder, runs initdb and then postgres, and returns the cluster only once the server
 * accepts connections; the addresses and CreateDatabase depend on the port and password set there.
 * Stop ends the server before it deletes the folder, and the destructor calls it, so a Start that
 * fails half-way cleans up by the same path. The programs all go through Spawn, which also changes
 * the user when this process is root.
 */
#include "tools/loadtest/PostgresCluster.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/platform/data_folder.h"

namespace loadtest {
namespace fs = std::filesystem;
namespace {

// The user a child runs as. With switchUser false the child keeps this process's user and the two
// ids are not looked at.
struct Identity {
    bool switchUser = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

// Starts `argv` with its output in `log`, as the given user; with `tied`, the child gets
// SIGINT (PostgreSQL's fast shut-down) when the calling thread ends.
pid_t Spawn(const std::vector<std::string>& argv, const fs::path& log, const Identity& as,
            bool tied) {
    // Everything the child needs is made before the fork: it may only make system calls.
    std::vector<std::string> args = argv;
    // These pointers lead into the strings of args, which must stay unchanged until execv. The
    // null pointer ends the list.
    std::vector<char*> raw;
    for (auto& a : args) raw.push_back(a.data());
    raw.push_back(nullptr);
    // Opened before the change of user, so the child can write to a log that only this process's
    // user may open. Appending lets initdb, postgres and pg_ctl share the file without overwriting
    // each other. The copies dup2 makes do not carry the close-on-exec flag, so the child keeps
    // just those.
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out < 0 || in < 0) {
        if (out >= 0) ::close(out);
        if (in >= 0) ::close(in);
        return -1;
    }
    // Compared in the child after prctl: if the parent died before the death signal was set, no
    // signal would come, so the child sees a different parent and exits with 125.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        // The groups are changed first, because after setuid the process no longer has the right
        // to change them.
        if (as.switchUser &&
            (::setgroups(0, nullptr) != 0 || ::setgid(as.gid) != 0 || ::setuid(as.uid) != 0)) {
            ::_exit(126);
        }
        // After the change of user, which clears it.
        if (tied && (::prctl(PR_SET_PDEATHSIG, SIGINT) != 0 || ::getppid() != parent)) {
            ::_exit(125);
        }
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }
    ::close(out);
    ::close(in);
    // This is -1 when the fork failed. A child that could not get as far as its program still has
    // a pid and shows the failure as exit code 125, 126 or 127.
    return pid;
}

// Waits without a limit, starting again when a signal interrupts. A child ended by a signal gives
// -1, which no exit code can equal.
int WaitExit(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Reap(pid_t pid, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        // ECHILD means the child was collected earlier, which counts as gone. On false the child
        // is still running and the caller has to deal with it.
        if (done == pid || (done < 0 && errno == ECHILD)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Binds to port 0, so the system picks a free port, and reads the number back. The socket is
// closed again before postgres starts, so another program may take the port in between; the
// attempts in Start allow for that.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

std::string MadeUpPassword() {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string out;
    // The -1 leaves out the terminating NUL. Letters and digits need no escaping in the address
    // that AddressWithPassword builds.
    for (int i = 0; i < 24; ++i) out += kAlphabet[random() % (sizeof kAlphabet - 1)];
    return out;
}

std::string Tail(const fs::path& log) {
    const std::string text = eng::ReadTextFile(log).value_or("");
    // Keeps the last 600 bytes, where the reason for a failure usually stands, and puts them on
    // one line for the error text.
    std::string tail = text.substr(text.size() > 600 ? text.size() - 600 : 0);
    std::replace(tail.begin(), tail.end(), '\n', ' ');
    return tail;
}

// Folders of clusters whose process has died without removing them.
void RemoveStale(const fs::path& parent) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(parent, ec)) {
        // The prefix has to match the folder pattern in Start, or old folders would not be found.
        if (entry.path().filename().string().rfind("torus-pg-", 0) != 0) continue;
        const auto owner = eng::ReadTextFile(entry.path() / "owner");
        // A folder without an owner file may belong to a run that has just made it, so it is left
        // alone.
        if (!owner) continue;
        const pid_t pid = std::atoi(owner->c_str());
        // Signal 0 only asks whether the process exists. ESRCH alone means it is gone; EPERM would
        // mean that it lives under another user. The pid must be above 0, because kill with 0
        // addresses the caller's own process group.
        if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ec);
    }
}

}  // namespace

std::optional<fs::path> PostgresCluster::FindPrograms() {
    auto complete = [](const fs::path& dir) {
        return fs::exists(dir / "initdb") && fs::exists(dir / "postgres") &&
               fs::exists(dir / "pg_ctl");
    };
    std::vector<std::pair<int, fs::path>> versions;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        const int version = std::atoi(entry.path().filename().c_str());
        if (version > 0 && complete(entry.path() / "bin")) {
            versions.emplace_back(version, entry.path() / "bin");
        }
    }
    // The pairs compare by number first, so 16 wins over 9, where a comparison of folder names as
    // text would choose 9. The PATH is searched only when no versioned folder has all three
    // programs.
    if (!versions.empty()) return std::max_element(versions.begin(), versions.end())->second;
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (!dir.empty() && complete(dir)) return fs::path(dir);
    }
    return std::nullopt;
}

std::unique_ptr<PostgresCluster> PostgresCluster::Start(const Options& options,
                                                        std::string* error) {
    auto fail = [&](const std::string& reason) -> std::unique_ptr<PostgresCluster> {
        if (error) *error = reason;
        return nullptr;
    };
    const auto programs = FindPrograms();
    if (!programs) {
        return fail(
            "PostgreSQL is not installed (no initdb, postgres and pg_ctl in "
            "/usr/lib/postgresql/*/bin or on the PATH)");
    }
    // From here on every failing return destroys this object, and Stop then removes whatever has
    // been made of the folder.
    std::unique_ptr<PostgresCluster> cluster(new PostgresCluster());
    cluster->programs_ = *programs;
    Identity as;
    // PostgreSQL's programs refuse to run as root, so they run as nobody, and the files they need
    // are handed over to that user.
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) return fail("running as root, and there is no user \"nobody\" to run as");
        as = {true, nobody->pw_uid, nobody->pw_gid};
    }
    cluster->switchUser_ = as.switchUser;
    cluster->uid_ = as.uid;
    cluster->gid_ = as.gid;

    const fs::path parent = fs::temp_directory_path();
    RemoveStale(parent);
    std::string pattern = (parent / "torus-pg-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return fail("cannot make a folder in " + parent.string());
    cluster->folder_ = pattern;
    const fs::path& folder = cluster->folder_;
    // Names this process as the owner; RemoveStale in a later run goes by it to tell whether the
    // folder is still in use.
    eng::WriteTextFileAtomic(folder / "owner", std::to_string(::getpid()));
    if (as.switchUser && ::chown(folder.c_str(), as.uid, as.gid) != 0) {
        return fail("cannot give " + folder.string() + " to the user nobody");
    }
    ::chmod(folder.c_str(), 0700);

    cluster->password_ = MadeUpPassword();
    const fs::path passwordFile = folder / "password";
    // initdb reads the password from a file, so it does not appear among the program's arguments.
    // The file is removed as soon as initdb ends, whether or not it succeeded.
    eng::WriteTextFileAtomic(passwordFile, cluster->password_ + "\n");
    ::chmod(passwordFile.c_str(), 0600);
    if (as.switchUser) ::chown(passwordFile.c_str(), as.uid, as.gid);
    const fs::path log = folder / "server.log";
    const pid_t initdb =
        Spawn({(*programs / "initdb").string(), "-D", (folder / "data").string(), "-U",
               cluster->user_, "--auth=scram-sha-256", "--pwfile=" + passwordFile.string(), "-E",
               "UTF8", "--locale=C", "--no-sync"},
              log, as, false);
    const int initialised = initdb > 0 ? WaitExit(initdb) : -1;
    fs::remove(passwordFile);
    if (initialised != 0) return fail("initdb failed: " + Tail(log));

    // Keeps the server's Unix socket inside the cluster's folder, so it goes away with the folder.
    const fs::path sockets = folder / "sockets";
    fs::create_directory(sockets);
    if (as.switchUser) ::chown(sockets.c_str(), as.uid, as.gid);
    // Another attempt, with a new port, is made only when postgres exits by itself, as it does
    // when its port has been taken. A server that runs but does not answer in 30 s ends Start at
    // once.
    for (int attempt = 0; attempt < 3 && cluster->server_ < 0; ++attempt) {
        const int port = FreePort();
        std::vector<std::string> argv = {
            (*programs / "postgres").string(),
            "-D",
            (folder / "data").string(),
            "-p",
            std::to_string(port),
            "-k",
            sockets.string(),
            "-c",
            "listen_addresses=127.0.0.1",
            "-c",
            "max_connections=" + std::to_string(options.maxConnections)};
        // These settings give up surviving a crash of the machine in return for speed, which suits
        // data that is deleted at the end.
        if (!options.durable) {
            for (const char* setting :
                 {"fsync=off", "synchronous_commit=off", "full_page_writes=off"}) {
                argv.insert(argv.end(), {"-c", setting});
            }
        }
        // Tied to the thread that calls Start, so that thread must live as long as the cluster;
        // when it ends, the server is told to shut down.
        const pid_t server = Spawn(argv, log, as, true);
        if (server < 0) return fail("cannot start postgres");
        // PQping needs no valid login to report the server's state, so the password is left out.
        const std::string ping = "host=127.0.0.1 port=" + std::to_string(port) +
                                 " dbname=postgres user=" + cluster->user_ + " connect_timeout=2";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        bool exited = false;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            // This also collects the exited child, so nothing is left to reap before the next
            // attempt.
            if (::waitpid(server, &status, WNOHANG) == server) {
                exited = true;
                break;
            }
            if (PQping(ping.c_str()) == PQPING_OK) {
                // Set only once the server answers. The attempt loop and Stop both take a server_
                // of at least 0 to mean a running server.
                cluster->server_ = server;
                cluster->port_ = port;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Stop does not know this server, since server_ is still unset, so it has to be killed and
        // collected here.
        if (cluster->server_ < 0 && !exited) {
            ::kill(server, SIGKILL);
            Reap(server, std::chrono::seconds(5));
            return fail("postgres did not accept connections within 30 s: " + Tail(log));
        }
    }
    if (cluster->server_ < 0) return fail("postgres could not start: " + Tail(log));
    return cluster;
}

PostgresCluster::~PostgresCluster() { Stop(); }

// Asks pg_ctl for a fast shut-down, as the same user the server runs as, and falls back to SIGKILL
// when the server has not gone 20 s later. pg_ctl's exit code is not used: the server is a child
// of this process, so Reap both shows whether it ended and collects it. The folder goes last, as a
// running server still writes to it. With server_ at -1 and folder_ empty, a second call does
// nothing.
void PostgresCluster::Stop() {
    if (server_ > 0) {
        const Identity as{switchUser_, uid_, gid_};
        const pid_t stop =
            Spawn({(programs_ / "pg_ctl").string(), "-D", (folder_ / "data").string(), "stop", "-m",
                   "fast", "-w", "-t", "20"},
                  folder_ / "server.log", as, false);
        if (stop > 0) WaitExit(stop);
        if (!Reap(server_, std::chrono::seconds(20))) {
            ::kill(server_, SIGKILL);
            Reap(server_, std::chrono::seconds(5));
        }
        server_ = -1;
    }
    if (!folder_.empty()) {
        std::error_code ec;
        fs::remove_all(folder_, ec);
        folder_.clear();
    }
}

// Leaves the password out, for callers that hand it over separately.
std::string PostgresCluster::Address(const std::string& database) const {
    return "postgresql://" + user_ + "@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

std::string PostgresCluster::AddressWithPassword(const std::string& database) const {
    return "postgresql://" + user_ + ":" + password_ + "@127.0.0.1:" + std::to_string(port_) + "/" +
           database;
}

bool PostgresCluster::CreateDatabase(const std::string& name, std::string* error) const {
    // The name goes into the SQL text between quotes, so only characters that cannot end the
    // quoting are let through. PostgreSQL keeps at most 63 bytes of a name, hence the length
    // limit.
    const bool plain =
        !name.empty() && name.size() < 64 && std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        });
    if (!plain) {
        if (error) *error = "a database name is lower-case letters, digits and _";
        return false;
    }
    // CREATE DATABASE needs a connection to a database that already exists, and initdb always
    // makes the one called postgres.
    PGconn* connection = PQconnectdb(AddressWithPassword("postgres").c_str());
    bool ok = PQstatus(connection) == CONNECTION_OK;
    if (ok) {
        const std::string sql = "CREATE DATABASE \"" + name + "\";";
        PGresult* result = PQexec(connection, sql.c_str());
        ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
    }
    // The message belongs to the connection, so it is copied before PQfinish frees it. PQfinish is
    // also needed when connecting failed.
    if (!ok && error) *error = PQerrorMessage(connection);
    PQfinish(connection);
    return ok;
}

}  // namespace loadtest
