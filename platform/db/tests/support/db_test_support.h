// Test support for platform/db (tests and benchmark): temporary folders, child programs with a
// time limit, private ODBC configuration files and a private PostgreSQL server.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace platform::db::testing {

// A fresh folder under TMPDIR (or /tmp), removed with everything in it.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "db");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

struct CommandResult {
    int exitCode = -1;  // -1: did not end in time (killed) or could not start
    std::string output; // stdout and stderr together
};
// Runs argv[0] (a path) with an argument vector, stdin from `stdinFile` (or /dev/null), and waits at
// most `timeoutMs`.
CommandResult runCommand(const std::vector<std::string>& argv, uint64_t timeoutMs,
                         const std::string& stdinFile = {});

// Points ODBCSYSINI and ODBCINI at private files, with both stand-in drivers registered. Set it up
// before the first ODBC call: the installer library reads ODBCSYSINI once per process.
class OdbcSandbox {
public:
    OdbcSandbox();
    ~OdbcSandbox();
    const std::string& dir() const { return dir_.path(); }
    std::string userIni() const { return dir_.file("user-odbc.ini"); }
    std::string systemIni() const { return dir_.file("odbc.ini"); }

private:
    TempDir dir_;
    std::string oldSys_, oldIni_;
    bool hadSys_ = false, hadIni_ = false;
};

// A PostgreSQL server of its own on a free loopback port: user "tester", trust login, UTF8,
// fsync off (a throw-away cluster).
// As root it runs as the user "postgres". A watchdog process, no descendant of this one, stops it
// if this process dies without stopping it.
class PostgresServer {
public:
    PostgresServer() = default;
    ~PostgresServer() { stop(); }
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // Throws std::runtime_error with the server's output when it does not start.
    void start();
    void stop();
    bool running() const { return running_; }
    int port() const { return port_; }
    const std::string& dir() const { return dir_; }

    // ODBC connection string for a database of this server (through the PostgreSQL driver).
    std::string connectionString(const std::string& database = "postgres") const;
    // Runs psql with arguments (e.g. {"-d", "db", "-c", "..."}); stdin from `stdinFile`.
    CommandResult psql(const std::vector<std::string>& args, const std::string& stdinFile = {},
                       uint64_t timeoutMs = 120'000) const;
    // Creates an empty database (UTF8), or a copy of `templateName` (which nobody may be connected to).
    void createDatabase(const std::string& name, const std::string& templateName = {}) const;
    // A role whose logins over TCP must give `password` (every other login stays trusted); returns
    // once the server asks it for the password. Throws std::runtime_error when it cannot.
    void addPasswordRole(const std::string& role, const std::string& password) const;

private:
    std::vector<std::string> asServerUser(std::vector<std::string> argv) const;
    // A cluster made by initdb once per machine and server version, copied by every start.
    std::string templateCluster() const;
    static void removeStaleClusters();
    // Ends the psql that createDatabase keeps open (caller holds its mutex).
    void endSession() const;
    std::string bin_;
    std::string dir_;
    int port_ = 0;
    bool running_ = false;
    int watchdogPipe_ = -1;
    mutable struct Session {
        std::mutex mutex;
        pid_t pid = -1;
        int in = -1, out = -1;
    } session_;
};

// One server per process, started on first use and stopped by stopSharedPostgres (or the watchdog).
PostgresServer& sharedPostgres();
void stopSharedPostgres();

// The folder of the PostgreSQL programs (initdb, pg_ctl, psql).
std::string postgresBinDir();
bool haveProgram(const std::string& path);

} // namespace platform::db::testing
