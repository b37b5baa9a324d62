/*
 * Gives database tests their surroundings: temporary folders, a bounded way to run programs, a
 * private ODBC configuration and a throw-away PostgreSQL server. Starting the server copies a
 * template cluster that test processes share under a file lock, launches it on a free port and
 * leaves a watchdog behind. Databases are then created through one long-lived psql session guarded
 * by a mutex, while other commands run a psql of their own. Stopping ends the session first, then
 * dismisses the watchdog, stops the server and deletes its folder.
 */
#include "db_test_support.h"

#include "platform/testing/free_port.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace platform::db::testing {

namespace {
// The pointers lead into the strings of args, so args must outlive the result and stay unchanged.
// Callers build the array before fork, which leaves the child nothing to allocate before execv.
std::vector<char*> argvOf(std::vector<std::string>& args) {
    std::vector<char*> v;
    for (auto& a : args)
        v.push_back(a.data());
    v.push_back(nullptr);
    return v;
}

// A file that cannot be opened reads as an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
} // namespace

TempDir::TempDir(const std::string& prefix) {
    const char* base = std::getenv("TMPDIR");
    std::string t = std::string(base && *base ? base : "/tmp") + "/" + prefix + ".XXXXXX";
    // mkdtemp replaces the six X's inside t itself, so t holds the real name only after the call.
    if (!::mkdtemp(t.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = t;
}

TempDir::~TempDir() {
    // The error_code form keeps a failed removal from throwing out of a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

bool haveProgram(const std::string& path) {
    return ::access(path.c_str(), X_OK) == 0;
}

// Runs a program with stdout and stderr merged into one output. execv does not search PATH, so the
// first argument must be a path. Exit code 126 means the input file could not be opened, 127 that
// the program could not be started, and -1 that a signal ended it.
CommandResult runCommand(const std::vector<std::string>& argvIn, uint64_t timeoutMs,
                         const std::string& stdinFile) {
    CommandResult result;
    std::vector<std::string> args = argvIn;
    std::vector<char*> argv = argvOf(args);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return result;
    const std::string in = stdinFile.empty() ? "/dev/null" : stdinFile;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(out[0]);
        ::close(out[1]);
        return result;
    }
    if (pid == 0) {
        const int fd = ::open(in.c_str(), O_RDONLY);
        if (fd < 0)
            ::_exit(126);
        ::dup2(fd, 0);
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close_range(3, ~0U, 0);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    bool ended = false, eof = false;
    char buf[4096];
    // Normally runs until the program has ended and its output is read to the end. Either can come
    // first: a program may close its output and work on, or end with text still in the pipe.
    while (!(ended && eof)) {
        if (!ended && ::waitpid(pid, &status, WNOHANG) == pid)
            ended = true;
        pollfd p{out[0], POLLIN, 0};
        // Once the program ended, take what is there: a server it started may hold the pipe.
        const int ready = eof ? 0 : ::poll(&p, 1, ended ? 0 : 50);
        if (ready > 0) {
            const ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n > 0)
                result.output.append(buf, static_cast<size_t>(n));
            else
                eof = true;
        } else if (ended) {
            // Ended and nothing left to read: waiting for end of file could last as long as a
            // server that inherited the pipe.
            break;
        } else if (eof) {
            // After end of file poll is skipped, because a closed pipe reports ready at once; this
            // sleep keeps the wait for the exit from spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // Only a program still running is killed and reaped. Once waitpid has returned its
            // pid, the number may belong to another process.
            if (!ended) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
            }
            ::close(out[0]);
            result.output += "\n(timed out)";
            return result;
        }
    }
    if (!ended)
        ::waitpid(pid, &status, 0);
    ::close(out[0]);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Points ODBC at files in a temporary folder. The flags record whether each variable was set at
// all, since an empty value and an unset one must be restored differently.
OdbcSandbox::OdbcSandbox() : dir_("odbc") {
    if (const char* v = std::getenv("ODBCSYSINI"))
        hadSys_ = true, oldSys_ = v;
    if (const char* v = std::getenv("ODBCINI"))
        hadIni_ = true, oldIni_ = v;
    std::ofstream inst(dir_.file("odbcinst.ini"));
    // DontDLClose keeps a driver loaded once used, so that leak reports can name it.
    inst << "[PostgreSQL "
            "Unicode]\nDriver=psqlodbcw.so\nDontDLClose=1\n\n[SQLite3]\nDriver=libsqlite3odbc."
            "so\nDontDLClose=1\n";
    // Closed here so that the text is on disk before the environment leads anyone to the file.
    inst.close();
    std::ofstream(userIni()).close();
    std::ofstream(systemIni()).close();
    ::setenv("ODBCSYSINI", dir_.path().c_str(), 1);
    ::setenv("ODBCINI", userIni().c_str(), 1);
}

// The variables are put back in the body, before the members are destroyed and dir_ removes the
// folder they point to.
OdbcSandbox::~OdbcSandbox() {
    if (hadSys_)
        ::setenv("ODBCSYSINI", oldSys_.c_str(), 1);
    else
        ::unsetenv("ODBCSYSINI");
    if (hadIni_)
        ::setenv("ODBCINI", oldIni_.c_str(), 1);
    else
        ::unsetenv("ODBCINI");
}

// PG_BINDIR wins without a check. Otherwise the highest version that has initdb is taken; the
// result is empty when there is none, or when the folder does not exist.
std::string postgresBinDir() {
    if (const char* v = std::getenv("PG_BINDIR"); v && *v)
        return v;
    std::string best;
    int bestVersion = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
        // Compared as numbers, so 16 beats 9, which it would not as text. A name that does not
        // start with a digit gives 0 and is never chosen.
        const int version = std::atoi(e.path().filename().c_str());
        if (version > bestVersion && haveProgram(e.path().string() + "/bin/initdb"))
            bestVersion = version, best = e.path().string() + "/bin";
    }
    return best;
}

std::vector<std::string> PostgresServer::asServerUser(std::vector<std::string> argv) const {
    if (::geteuid() != 0)
        return argv;
    // The server refuses to run as root.
    std::vector<std::string> r = {"/usr/sbin/runuser", "-u", "postgres", "--"};
    // The "--" before the command keeps runuser from reading options such as -D as its own.
    r.insert(r.end(), argv.begin(), argv.end());
    return r;
}

// What a process killed with its server left behind (the watchdog stops the server but cannot
// tidy up): folders without a running server, old enough not to be starting right now.
void PostgresServer::removeStaleClusters() {
    std::error_code ec;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const auto& e : std::filesystem::directory_iterator("/tmp", ec)) {
        const std::string name = e.path().filename().string();
        // The prefix must match the mkdtemp pattern in start(), or abandoned folders are not
        // found.
        if (name.rfind("dbpg.", 0) != 0 || !e.is_directory(ec) || e.is_symlink(ec))
            continue;
        const auto age = now - std::filesystem::last_write_time(e.path(), ec);
        // ec is tested first: when the folder's time could not be read, age means nothing.
        if (!ec && age > std::chrono::minutes(10) &&
            !std::filesystem::exists(e.path() / "data" / "postmaster.pid", ec))
            std::filesystem::remove_all(e.path(), ec);
    }
}

// Returns the data folder of a cluster that initdb has prepared, making it on first use. The name
// holds the user id and the version, taken from the folder above bin: user 1000 with
// /usr/lib/postgresql/16/bin gives /tmp/platform-db-pg-1000-16. So clusters of different versions
// or owners do not mix.
std::string PostgresServer::templateCluster() const {
    const std::string base = "/tmp/platform-db-pg-" + std::to_string(::geteuid()) + "-" +
                             std::filesystem::path(bin_).parent_path().filename().string();
    const std::string data = base + "/data";
    // The lock file lies beside the folder, not in it, because the folder is deleted and made
    // again while the lock is held.
    const int lock = ::open((base + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0)
        throw std::runtime_error("cannot open " + base + ".lock");
    // Bounded: another test process may be making the template right now.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    while (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::close(lock);
            throw std::runtime_error("timed out waiting for " + base + ".lock");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    struct stat st {};
    // The "ready" file is written last, so a folder whose maker was killed halfway lacks it and is
    // rebuilt. lstat does not follow links, so a symbolic link in the folder's place does not
    // count as ready.
    const bool ready = ::lstat(base.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
                       std::filesystem::exists(base + "/ready") &&
                       std::filesystem::exists(data + "/PG_VERSION");
    // Failures from here on are collected, not thrown, so that the lock is released before the
    // exception leaves.
    std::string failure;
    if (!ready) {
        std::error_code ec;
        std::filesystem::remove_all(base, ec);
        ::mkdir(base.c_str(), 0700);
        if (::geteuid() == 0) {
            const passwd* pw = ::getpwnam("postgres");
            // initdb runs as postgres when the tests run as root, and must be able to write into a
            // folder that root has just made with mode 0700.
            if (!pw || ::chown(base.c_str(), pw->pw_uid, pw->pw_gid) != 0)
                failure = "no user postgres to run the server as";
        }
        if (failure.empty()) {
            auto init = runCommand(asServerUser({bin_ + "/initdb", "-D", data, "-A", "trust", "-U", "tester",
                                                 "-E", "UTF8", "--locale=C", "--no-sync"}),
                                   120'000);
            if (init.exitCode != 0)
                failure = "initdb failed: " + init.output;
            else
                std::ofstream(base + "/ready").close();
        }
    }
    ::flock(lock, LOCK_UN);
    ::close(lock);
    if (!failure.empty())
        throw std::runtime_error(failure);
    return data;
}

// Does nothing while the server is running. bin_ has to be set before the other steps, as
// templateCluster() and the commands build their paths from it.
void PostgresServer::start() {
    if (running_)
        return;
    bin_ = postgresBinDir();
    if (bin_.empty())
        throw std::runtime_error("no PostgreSQL server programs under /usr/lib/postgresql");
    removeStaleClusters();
    char t[] = "/tmp/dbpg.XXXXXX";
    if (!::mkdtemp(t))
        throw std::runtime_error("mkdtemp failed");
    dir_ = t;
    if (::geteuid() == 0) {
        const passwd* pw = ::getpwnam("postgres");
        if (!pw || ::chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0)
            throw std::runtime_error("no user postgres to run the server as");
    }
    const std::string data = dir_ + "/data";
    // A copy of a cluster made once is much cheaper than initdb in every test process.
    const std::string templ = templateCluster();
    // data must not exist yet: cp would otherwise put the copy inside it as a subfolder. Copying
    // as the server's user also makes that user the owner of the files.
    auto copy = runCommand(asServerUser({"/bin/cp", "-a", templ, data}), 120'000);
    if (copy.exitCode != 0)
        throw std::runtime_error("copying the template cluster failed: " + copy.output);
    std::string log;
    // A free port can be taken by another process between the moment it is found and the moment
    // the server binds it, so each attempt picks a new one. The socket goes into dir_, and the
    // settings trade durability for speed, which a throw-away cluster can afford.
    for (int attempt = 0; attempt < 5 && !running_; ++attempt) {
        port_ = platform::testing::freePort();
        auto r = runCommand(
            asServerUser(
                {bin_ + "/pg_ctl", "-D", data, "-l", dir_ + "/log", "-w", "-t", "60", "-o",
                 "-p " + std::to_string(port_) + " -k " + dir_ +
                     " -c listen_addresses=127.0.0.1 -c fsync=off -c full_page_writes=off -c "
                     "synchronous_commit=off -c wal_level=minimal -c max_wal_senders=0 -c autovacuum=off",
                 "start"}),
            90'000);
        running_ = r.exitCode == 0;
        // Holds the last attempt only: what pg_ctl said, followed by the server's own log.
        log = r.output + readFile(dir_ + "/log");
    }
    if (!running_)
        throw std::runtime_error("the PostgreSQL server did not start: " + log);

    // The watchdog stops the server when this process ends without doing so (a crash, a kill, a
    // time limit): it waits for the pipe to close, which happens however this process ends, and
    // leaves without stopping anything when stop() writes to it first. It is no descendant of this
    // process and in a session of its own (the middle child ends at once), since whatever ends a
    // test often ends its descendants or its process group with it, while the server, which pg_ctl
    // started, lives on.
    int p[2];
    // Close-on-exec matters here: a program started later would otherwise inherit the write end
    // and keep the watchdog waiting after this process is gone.
    if (::pipe2(p, O_CLOEXEC) == 0) {
        // Prepared before the fork, because the watchdog will have only these strings to work from
        // when it runs pg_ctl.
        std::vector<std::string> stopArgs =
            asServerUser({bin_ + "/pg_ctl", "-D", data, "-m", "immediate", "-w", "-t", "30", "stop"});
        std::vector<char*> argv = argvOf(stopArgs);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setsid();
            // The parent of this second fork leaves, so the watchdog is adopted by another process
            // and the waitpid below returns quickly.
            if (::fork() != 0)
                ::_exit(0);
            ::close(p[1]);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::dup2(p[0], 3);
            ::close_range(4, ~0U, 0);
            char c;
            ssize_t n;
            while ((n = ::read(3, &c, 1)) < 0 && errno == EINTR) {
            }
            // One byte read means stop() has taken over. Zero means that the last write end closed
            // without a word, and the server is stopped from here.
            if (n > 0)
                ::_exit(0);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(p[0]);
        if (pid > 0)
            ::waitpid(pid, nullptr, 0);
        watchdogPipe_ = p[1];
    }
}

// Does nothing unless the server is running. Afterwards start() may be called again and will use a
// new folder and port.
void PostgresServer::stop() {
    if (!running_)
        return;
    {
        // endSession() expects the caller to hold this mutex. The block frees it before the slower
        // steps.
        std::lock_guard<std::mutex> lock(session_.mutex);
        endSession();
    }
    if (watchdogPipe_ >= 0) {
        // The watchdog leaves: the server is stopped here.
        [[maybe_unused]] const ssize_t n = ::write(watchdogPipe_, "x", 1);
        ::close(watchdogPipe_), watchdogPipe_ = -1;
    }
    // A throw-away cluster: no shutdown checkpoint needed.
    runCommand(
        asServerUser({bin_ + "/pg_ctl", "-D", dir_ + "/data", "-m", "immediate", "-w", "-t", "60", "stop"}),
        90'000);
    running_ = false;
    std::error_code ec;
    // Comes after pg_ctl has waited for the server to end, so that files are not deleted under a
    // running server.
    std::filesystem::remove_all(dir_, ec);
}

std::string PostgresServer::connectionString(const std::string& database) const {
    return "DRIVER={PostgreSQL Unicode};Servername=127.0.0.1;Port=" + std::to_string(port_) +
           ";Database=" + database + ";Username=tester";
}

// Runs a psql of its own as tester. The caller's args come last, so an option given again, such as
// -U, replaces the default. ON_ERROR_STOP makes a failing script show in the exit code.
CommandResult PostgresServer::psql(const std::vector<std::string>& args, const std::string& stdinFile,
                                   uint64_t timeoutMs) const {
    std::vector<std::string> argv = {bin_ + "/psql",        "-X", "-q",     "-h", "127.0.0.1",      "-p",
                                     std::to_string(port_), "-U", "tester", "-v", "ON_ERROR_STOP=1"};
    argv.insert(argv.end(), args.begin(), args.end());
    return runCommand(argv, timeoutMs, stdinFile);
}

// Creates a login that needs a password, although the cluster trusts local connections. Both
// strings go into the SQL as they are, so they must not contain quotes.
void PostgresServer::addPasswordRole(const std::string& role, const std::string& password) const {
    const auto made =
        psql({"-d", "postgres", "-c", "CREATE ROLE \"" + role + "\" LOGIN PASSWORD '" + password + "'"});
    if (made.exitCode != 0)
        throw std::runtime_error("CREATE ROLE failed: " + made.output);
    // The rule goes first: the first line that matches a login decides.
    const std::string hba = dir_ + "/data/pg_hba.conf", rules = readFile(hba);
    // The file is rewritten in place, which keeps its owner and mode for the server. The temporary
    // stream closes at the end of the statement, so the rules are complete before the reload.
    std::ofstream(hba, std::ios::trunc) << "host all \"" << role << "\" 127.0.0.1/32 scram-sha-256\n"
                                        << rules;
    const auto reloaded = psql({"-d", "postgres", "-c", "SELECT pg_reload_conf()"});
    if (reloaded.exitCode != 0)
        throw std::runtime_error("pg_reload_conf failed: " + reloaded.output);
    // The server reads the rules again when it gets to the signal.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Success here means the old rule still applies: -w forbids a password prompt, so the login
    // works only while the role is trusted. The first refusal ends the wait.
    while (psql({"-w", "-U", role, "-d", "postgres", "-c", "SELECT 1"}).exitCode == 0) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the server did not take the password rule for " + role);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// One psql kept open for the server's life: a test makes its databases one after another, and a
// psql program and a connection for each cost more than the copy of a small database.
void PostgresServer::createDatabase(const std::string& name, const std::string& templateName) const {
    const std::string command = "CREATE DATABASE " + name + " ENCODING 'UTF8' STRATEGY FILE_COPY TEMPLATE " +
                                (templateName.empty() ? std::string("template0") : templateName);
    std::lock_guard<std::mutex> lock(session_.mutex);
    // A psql that ended (its server restarted, say) is started again rather than written to.
    if (session_.pid > 0 && ::waitpid(session_.pid, nullptr, WNOHANG) == session_.pid) {
        ::close(session_.in), ::close(session_.out);
        session_.pid = -1;
    }
    if (session_.pid <= 0) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        if (::pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]), ::close(in[1]);
            throw std::runtime_error("pipe failed");
        }
        // Without ON_ERROR_STOP, unlike psql(), so a failed CREATE DATABASE leaves the session
        // usable for the next one.
        std::vector<std::string> args = {bin_ + "/psql",        "-X", "-q",     "-h", "127.0.0.1", "-p",
                                         std::to_string(port_), "-U", "tester", "-d", "postgres"};
        std::vector<char*> argv = argvOf(args);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::dup2(out[1], 2);
            ::close_range(3, ~0U, 0);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        if (pid < 0) {
            ::close(in[1]), ::close(out[0]);
            throw std::runtime_error("fork failed");
        }
        session_.pid = pid, session_.in = in[1], session_.out = out[0];
    }
    // Each command ends with a line that says whether it failed.
    const std::string mark = "-- created " + name;
    // psql sets ERROR to true or false after each query. For a database t1 the answer ends with
    // "-- created t1 false" when it worked.
    const std::string text = command + ";\n\\echo '" + mark + "' :ERROR\n";
    std::string output;
    // A short write counts as failure, since psql would then hold half a command.
    bool done = ::write(session_.in, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    size_t at = std::string::npos;
    while (done && (at = output.find(mark + " ")) == std::string::npos) {
        pollfd p{session_.out, POLLIN, 0};
        // Wakes at least every 100 ms, so the deadline is checked even when psql says nothing.
        const int ready = ::poll(&p, 1, 100);
        if (std::chrono::steady_clock::now() > deadline)
            done = false;
        else if (ready > 0) {
            char buf[4096];
            const ssize_t n = ::read(session_.out, buf, sizeof buf);
            if (n <= 0)
                done = false;
            else
                output.append(buf, static_cast<size_t>(n));
        }
    }
    // done is tested first because at is not a valid position without it. The word after the mark
    // starts at mark.size() + 1: the 13 characters of "-- created t1" and one space, so 14 past
    // at.
    if (!done || output.find('\n', at) == std::string::npos ||
        output.compare(at + mark.size() + 1, 5, "false") != 0) {
        // After a timeout or a broken pipe a late answer could be read as part of the next
        // command's, so the session is dropped. A plain SQL error keeps it.
        if (!done)
            endSession();
        throw std::runtime_error("creating database " + name + ": " + output);
    }
}

// The caller must hold the session mutex. Closing the input gives psql an end of file, on which it
// quits by itself; it is killed only if it is still there after ten seconds.
void PostgresServer::endSession() const {
    if (session_.pid <= 0)
        return;
    ::close(session_.in);
    ::close(session_.out);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (::waitpid(session_.pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(session_.pid, SIGKILL);
            ::waitpid(session_.pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // pid -1 is what tells createDatabase() to start a new psql.
    session_.pid = -1, session_.in = -1, session_.out = -1;
}

namespace {
PostgresServer& sharedServer() {
    // Built on the first call and shared by the whole process; building it does not start the
    // server.
    static PostgresServer server;
    return server;
}
} // namespace

PostgresServer& sharedPostgres() {
    PostgresServer& s = sharedServer();
    // Called every time: it returns at once while the server runs, and starts it again after a
    // stop.
    s.start();
    return s;
}

void stopSharedPostgres() {
    // Goes through sharedServer(), not sharedPostgres(), so a run that needed no server does not
    // start one just to stop it.
    sharedServer().stop();
}

} // namespace platform::db::testing
