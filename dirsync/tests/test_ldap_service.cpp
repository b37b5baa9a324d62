#include "dirsync/ldap_service.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <tuple>

#include "cdssim/simulator.h"
#include "dirsync/general_procedures.h"
#include "dirsync/protocol/mgmt_records.h"
#include "platform/service.h"
#include "platform/testing/systemd_verify.h"
#include "platform/thread.h"
#include "serverlink/records/qdx_requests.h"
#include "sync_fixture.h"

namespace {

using namespace dirsync_test;

struct ProgramRun {
    int rc;
    std::string out, err;
};

// The program with `args`, its output caught.
ProgramRun runProgram(const fs::path& root, const std::string& args) {
    const std::string out = (root / "out.txt").string(), err = (root / "err.txt").string();
    const std::string cmd =
        std::string("'") + VELLDAPSERVER + "' " + args + " >'" + out + "' 2>'" + err + "'";
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readWhole(out), readWhole(err)};
}

mode_t modeOf(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 0777;
}

using LdapService = FreshRoot;

TEST_F(LdapService, InstallsWithItsUserAndUninstallsAnySwitchSpelling) {
    const fs::path units = root / "units";
    ::setenv("CALLPLEXA_UNITDIR", units.c_str(), 1);
    const fs::path unit = units / "vel-ldap-server.service";
    for (const char* install : {"-install -silent", "/INSTALL /SILENT"}) {
        ProgramRun r = runProgram(root, install);
        EXPECT_EQ(r.rc, 0) << install << r.err;
        EXPECT_EQ(r.out, "") << install;
        ASSERT_TRUE(fs::exists(unit)) << install;
        const std::string text = readWhole(unit);
        EXPECT_NE(text.find("\nUser=" + platform::serviceUser() + "\n"), std::string::npos) << text;
        if (auto complaints = platform::testing::systemdComplaints(unit)) {
            EXPECT_EQ(*complaints, "") << text;
        }
        // A second install fails, and says so even when silent.
        r = runProgram(root, install);
        EXPECT_NE(r.rc, 0);
        EXPECT_NE(r.out + r.err, "");
        r = runProgram(root, "-uninstall");
        EXPECT_EQ(r.rc, 0) << r.err;
        EXPECT_NE(r.out, ""); // not silent: the success is told
        EXPECT_FALSE(fs::exists(unit));
    }
    ::unsetenv("CALLPLEXA_UNITDIR");
}

TEST_F(LdapService, RunsOnAFreshRootAndStopsOnSigterm) {
    const uint16_t port = freePort();
    setDword("Defaults", "Server Port No.", port);
    setDword("Runtime Logging", "Management Level", 1);
    setString("Runtime Logging", "Logging File Name", (root / "Trace" / "sync.log").string());
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(VELLDAPSERVER, VELLDAPSERVER, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    const bool listening = waitFor([&] { return connectsTo(port); }, std::chrono::seconds(60));
    EXPECT_TRUE(listening);
    ::kill(pid, SIGTERM);
    int status = -1;
    const bool ended =
        waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(60));
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    std::string trace;
    for (const auto& e : fs::directory_iterator(root / "Trace"))
        if (e.path().filename() != "sync.log")
            trace += readWhole(e.path());
    EXPECT_NE(trace.find("|MN|\"InitializeManager\",\"Initialize\",\"Finished\""), std::string::npos)
        << trace;
    EXPECT_NE(trace.find("|MN|\"ShutDownManager\",\"Finished\",\"issStopped\""), std::string::npos) << trace;
    EXPECT_NE(trace.find("\"Configuration Database Connect\",\"Failure\""), std::string::npos);
    registry->openKey(dirsync::ServiceRegPath("CT Connection", "Primary"), false);
    EXPECT_EQ(registry->currentPath(), dirsync::ServiceRegPath("CT Connection", "Primary"));
    registry->closeKey();
    // What it writes is its owner's alone.
    EXPECT_EQ(modeOf(root / "registry.txt"), 0600u);
    EXPECT_EQ(modeOf(root / "Trace") & 077, 0u);
    for (const auto& e : fs::directory_iterator(root / "Trace"))
        EXPECT_EQ(modeOf(e.path()), 0600u) << e.path();
}

// The two databases made by the shell lines of dirsync/README.md: the service connects both and
// loads the configuration.
TEST_F(LdapService, StartsWithBothDatabasesMadeAsItsReadmeSays) {
    const std::string readme = readWhole(fs::path(SOURCE_DIR) / "dirsync" / "README.md");
    const size_t open = readme.find("```\n"), close = readme.find("```", open + 4);
    ASSERT_NE(close, std::string::npos);
    std::ofstream(root / "make.sh") << readme.substr(open + 4, close - open - 4);
    const std::string make =
        "cd '" + std::string(SOURCE_DIR) + "' && sh '" + (root / "make.sh").string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << readme.substr(open, close - open);
    for (const auto& [key, file, dsn] : {std::tuple("Configuration Database", "Config.db", "VelSync Config"),
                                         std::tuple("Logging Database", "Log.db", "VelSync Log")}) {
        registry->openKey(std::string("\\Software\\Vel Systems\\Call Plexa\\") + key, true);
        registry->writeString("Status", "Open");
        registry->writeString("Driver", "Microsoft Access Driver (*.mdb)");
        registry->writeString("Database", (root / file).string());
        registry->writeString("ODBC Data Source Name", dsn);
        registry->closeKey();
    }
    const uint16_t port = freePort();
    setDword("Defaults", "Server Port No.", port);
    setDword("Runtime Logging", "Management Level", 1);
    setString("Runtime Logging", "Logging File Name", (root / "Trace" / "sync.log").string());
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("ODBCSYSINI", root.c_str(), 1);
        ::setenv("ODBCINI", (root / "odbc.ini").c_str(), 1);
        ::execl(VELLDAPSERVER, VELLDAPSERVER, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(waitFor([&] { return connectsTo(port); }, std::chrono::seconds(60)));
    ::kill(pid, SIGTERM);
    int status = -1;
    if (!waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(60))) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    std::string trace;
    for (const auto& e : fs::directory_iterator(root / "Trace"))
        if (e.path().filename() != "sync.log")
            trace += readWhole(e.path());
    EXPECT_NE(trace.find("\"Dynamic Database Connect\",\"Success\""), std::string::npos) << trace;
    EXPECT_NE(trace.find("\"Configuration Database Connect\",\"Success\""), std::string::npos) << trace;
    EXPECT_NE(trace.find("\"Configuration Fetch\",\"Success\""), std::string::npos) << trace;
}

// The CT connection as dirsync/README.md sets it: the service registers at the simulated server
// (the port is the test's own).
TEST_F(LdapService, RegistersAtTheSimulatedServerAsItsReadmeSays) {
    platform::LoopThread simThread{"cdssim"};
    cdssim::TSimulator sim(
        cdssim::loadSite((fs::path(SOURCE_DIR) / "tools/cdssim/fixtures/sample_site.json").string()),
        &simThread.loop());
    ASSERT_TRUE(sim.Start(0));
    const std::string readme = readWhole(fs::path(SOURCE_DIR) / "dirsync" / "README.md");
    const size_t at =
        readme.find("[Software\\Vel Systems\\Call Plexa\\LDAP Synchronize Server\\CT Connection");
    ASSERT_NE(at, std::string::npos);
    const std::string keys = readme.substr(at, readme.find("```", at) - at);
    // Its values as they stand, but the port: the simulated server's is the test's own.
    std::istringstream lines(keys);
    std::string line;
    int values = 0;
    while (std::getline(lines, line)) {
        const size_t eq = line.find("\"=");
        if (line.empty() || line[0] != '"' || eq == std::string::npos)
            continue;
        const std::string name = line.substr(1, eq - 1), value = line.substr(eq + 2);
        if (name == "Server Port No.")
            setDword("CT Connection\\Primary", name, sim.Port());
        else if (value.rfind("dword:", 0) == 0)
            setDword("CT Connection\\Primary", name,
                     static_cast<uint32_t>(std::stoul(value.substr(6), nullptr, 16)));
        else
            setString("CT Connection\\Primary", name, value.substr(1, value.size() - 2));
        ++values;
    }
    ASSERT_EQ(values, 3) << keys;
    const uint16_t port = freePort();
    setDword("Defaults", "Server Port No.", port);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(VELLDAPSERVER, VELLDAPSERVER, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    auto enabled = [&] {
        for (const auto& r : sim.Received())
            if (r.Code == serverlink::qdxrequest::EnableDisable && r.Bytes.size() > 8 && r.Bytes[8] == 1)
                return true;
        return false;
    };
    const bool registered = waitFor(
        [&] {
            const auto s = sim.Sessions();
            return enabled() && !s.empty() && sim.LoggedIn(s[0]);
        },
        std::chrono::seconds(60));
    ::kill(pid, SIGTERM);
    int status = -1;
    if (!waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(60))) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(registered);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The management protocol's side of a manager on a blocking socket of its own.
class RawManager {
public:
    explicit RawManager(uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        const timeval wait{0, 100'000};
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~RawManager() { ::close(fd_); }
    bool connected() const { return connected_; }
    bool gone() const { return gone_; }
    // The service closed the connection within `ms`, what it sent before left unread.
    bool closedWithin(int ms) {
        pollfd p{fd_, POLLRDHUP, 0};
        gone_ = gone_ || (::poll(&p, 1, ms) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)));
        return gone_;
    }
    // Sends one frame of `records`; false once the service has dropped the connection or `until`
    // has passed.
    bool send(const std::string& records, std::chrono::steady_clock::time_point until) {
        std::string frame(4, '\0');
        const auto n = static_cast<uint32_t>(records.size());
        for (int i = 0; i < 4; ++i)
            frame[static_cast<size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
        frame += records;
        for (size_t at = 0; at < frame.size();) {
            const ssize_t put = ::send(fd_, frame.data() + at, frame.size() - at, MSG_NOSIGNAL);
            if (put > 0)
                at += static_cast<size_t>(put);
            else if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return !(gone_ = true);
            else if (std::chrono::steady_clock::now() > until)
                return false;
        }
        return true;
    }
    // The answer records until `n` came, the service closed the connection or `ms` passed.
    size_t receive(size_t n, int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        size_t got = 0;
        while (got < n && !gone_ && std::chrono::steady_clock::now() < until) {
            char buffer[65536];
            const ssize_t r = ::recv(fd_, buffer, sizeof buffer, 0);
            if (r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                gone_ = true;
                break;
            }
            if (r > 0)
                bytes_.append(buffer, static_cast<size_t>(r));
            while (bytes_.size() >= 4) {
                uint32_t size = 0;
                std::memcpy(&size, bytes_.data(), 4);
                if (bytes_.size() < 4 + size)
                    break;
                dirsync::mgmt::WalkAnswers(std::string_view(bytes_).substr(4, size),
                                           [&](const dirsync::mgmt::THeader&, std::string_view) { ++got; });
                bytes_.erase(0, 4 + size);
            }
        }
        return got;
    }

private:
    int fd_ = -1;
    bool connected_ = false, gone_ = false;
    std::string bytes_;
};

// A manager that asks for reports without ever reading them is dropped once its requests pile up;
// a second manager then gets its answer or its refusal at once, and the stop is prompt.
TEST_F(LdapService, ANeverReadingManagerIsDroppedWithoutHoldingUpAnotherOrTheStop) {
    namespace m = dirsync::mgmt;
    using clock = std::chrono::steady_clock;
    const uint16_t port = freePort();
    setDword("Defaults", "Server Port No.", port);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(VELLDAPSERVER, VELLDAPSERVER, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    struct Reap {
        pid_t pid;
        ~Reap() {
            if (pid > 0 && ::kill(pid, SIGKILL) == 0)
                ::waitpid(pid, nullptr, 0);
        }
    } reap{pid};
    const std::string registration = m::RegisterRequest(m::kRegister, 1, m::kMasterClientName);
    std::unique_ptr<RawManager> flooder;
    ASSERT_TRUE(waitFor(
        [&] {
            flooder = std::make_unique<RawManager>(port);
            return flooder->connected() &&
                   flooder->send(registration, clock::now() + std::chrono::seconds(30)) &&
                   flooder->receive(2, 30'000) == 2;
        },
        std::chrono::seconds(60)));
    std::string reports;
    for (int32_t n = 2; reports.size() + 64 < m::kMaxFrameSize - 4; ++n)
        reports += m::DebugRequest(m::kDebugServerStatus, n, {0, ""});

    // A megabyte of requests: far more than a manager that waits for its answers has out.
    const auto limit = clock::now() + std::chrono::seconds(30);
    size_t frames = 0;
    while (frames < 16 && flooder->send(reports, limit))
        ++frames;
    const bool dropped = flooder->closedWithin(30'000);
    RawManager second(port);
    ASSERT_TRUE(second.connected());
    // Another manager is still served (or told it is not, by the connection's end).
    size_t answered = 0;
    if (second.send(registration, clock::now() + std::chrono::seconds(30)))
        answered = second.receive(2, 30'000);
    EXPECT_TRUE(second.gone() || answered == 2) << answered;
    ::kill(pid, SIGTERM);
    int status = -1;
    ASSERT_TRUE(waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(60)));
    reap.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(dropped) << frames << " frames taken without reading an answer";
}

} // namespace
