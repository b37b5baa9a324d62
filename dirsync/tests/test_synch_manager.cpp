/*
 * Drives a TVELSynchManager through start-up, logging, runtime property changes and shutdown, and
 * judges it by its state, its listener and the files it leaves on disk. Registry, loop and root
 * directory come from the FreshRoot fixture. A test writes its registry values first, because
 * start() reads them once, before tracing and initialisation begin. The trace has its own
 * lifetime: it outlasts ShutDownManager() until StopTraceLogging(), so tests that read trace lines
 * choose the order of those two calls with care.
 */
#include "dirsync/ct_connection.h"
#include "dirsync/synch_manager.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dirsync/general_procedures.h"
#include "sync_fixture.h"

namespace {

using namespace dirsync_test;
using dirsync::TSystemState;

constexpr uint32_t kLevel5 = 5;
// A switch bit that shares one registry number with the level: 5 | 65536 is stored as 65541, and
// both parts must be right for a request line to appear.
constexpr uint32_t kRequestInd = 1u << 16;

class SynchManager : public FreshRoot {
protected:
    // The order matters: the trace takes its file name and level from the registry, and it must be
    // running before InitializeManager() for the "Started" line to reach it.
    std::unique_ptr<dirsync::TVELSynchManager> start() {
        auto m = std::make_unique<dirsync::TVELSynchManager>(*registry, loop, root);
        m->ReadRegistry();
        m->StartTraceLogging();
        m->InitializeManager();
        return m;
    }
    fs::path traceFile(dirsync::TVELSynchManager& m) { return m.Trace().TraceFilePath(); }
};

TEST_F(SynchManager, FreshRootCreatesTheFiveKeysAndRunsOfflineWithoutDatabases) {
    useAnyManagementPort();
    auto m = start();
    for (const char* key :
         {"Defaults", "Runtime Logging", "Communications", "CT Connection", "CT Connection\\Primary"}) {
        registry->openKey(dirsync::ServiceRegPath(key, ""), false);
        EXPECT_EQ(registry->currentPath(), dirsync::ServiceRegPath(key, "")) << key;
        // Defaults is exempt because the management port setting lives there, so the key may hold
        // a value before the manager starts.
        if (std::string(key) != "Defaults") {
            EXPECT_TRUE(registry->valueNames().empty()) << key;
        }
        registry->closeKey();
    }
    EXPECT_EQ(m->SystemState(), TSystemState::issRunning); // both databases missing
    const auto& ct = m->Settings().CTConnection;
    EXPECT_EQ(ct.ServerName, "");
    EXPECT_EQ(ct.ServerPort, 1859);
    EXPECT_EQ(ct.FirstConnectDelay, 60000);
    EXPECT_EQ(m->Settings().LinesPerFile, 10000);
    EXPECT_EQ(m->Settings().ResponseTimeout, 15000);
    // ServerState() is reached through the concrete class. The assertion ends the test on a failed
    // cast, before the pointer is used.
    auto* msi = dynamic_cast<dirsync::TCTConnectionManager*>(m->MSIServer().get());
    ASSERT_NE(msi, nullptr);
    EXPECT_EQ(msi->ServerState(), dirsync::TCTConnectionManager::kRunning);
    EXPECT_FALSE(m->MSIServer()->Get_IsRegisteredClient());
    ASSERT_NE(m->ManagementServer(), nullptr);
    EXPECT_TRUE(m->ManagementServer()->Listening());
    EXPECT_TRUE(connectsTo(m->ManagementServer()->Port()));
    // Nothing named a trace file: none is written.
    EXPECT_FALSE(m->Trace().Running());
    EXPECT_FALSE(fs::exists(root / "Trace"));
    // Shutdown drops the management server and the databases, so pointers obtained from the
    // manager earlier must not be used after this call.
    m->ShutDownManager();
    EXPECT_EQ(m->SystemState(), TSystemState::issStopped);
    EXPECT_EQ(m->ManagementServer(), nullptr);
    EXPECT_EQ(m->Databases(), nullptr);
}

TEST_F(SynchManager, ManagementPortDefaultsTo1862) {
    // Built without start(): reading the registry is enough to get the default, and no listener
    // has to be opened on 1862.
    auto m = std::make_unique<dirsync::TVELSynchManager>(*registry, loop, root);
    m->ReadRegistry();
    EXPECT_EQ(m->Settings().ManagementPort, 1862);
}

TEST_F(SynchManager, ErrorsReachTheRunLogWithoutATraceFile) {
    useAnyManagementPort();
    auto m = start();
    m->ErrorEvent(dirsync::TLogSender::Database, "4000", "60", "Boom", "30");
    const std::string run = readWhole(root / "Log" / "LDAPRun.log");
    EXPECT_NE(run.find("\"ErrorCode:4000\",\"SubCode:60\",\"Description:Boom\",\"Information:30\""),
              std::string::npos);
    EXPECT_FALSE(fs::exists(root / "Trace"));
    m->ShutDownManager();
}

TEST_F(SynchManager, RecordRequestLinesNeedTheirSwitchAndLevel) {
    useAnyManagementPort();
    setString("Runtime Logging", "Logging File Name", (root / "trace" / "sync.log").string());
    fs::create_directories(root / "trace");
    const struct {
        // Stored as 65541, the second case has level 5 and the switch, so the line is written. The
        // first lacks the switch, and the third, 65540, has the switch but level 4.
        uint32_t level;
        bool written;
    } cases[] = {{kLevel5, false}, {kLevel5 | kRequestInd, true}, {4 | kRequestInd, false}};
    // The case that expects no line runs after the one that writes it, so it also needs a trace
    // without the earlier manager's lines.
    for (const auto& c : cases) {
        setDword("Runtime Logging", "Management Level", c.level);
        auto m = start();
        // Source stays unset, which is what the "ExtSource:nil" field below reports.
        dirsync::TSynchRecordRequest r;
        r.TransactionNo = 7;
        m->ExtSynchRecordEvent(std::move(r));
        // Shutdown comes before the trace stops, otherwise its own "Finished" line would be
        // missing from the file.
        m->ShutDownManager();
        m->StopTraceLogging();
        const std::string trace = readWhole(traceFile(*m));
        // This line is expected at level 4 too, which shows that a missing request line was
        // filtered and not lost with an empty trace.
        EXPECT_NE(trace.find("|MN|\"InitializeManager\",\"Initialize\",\"Started\""), std::string::npos)
            << c.level;
        EXPECT_NE(trace.find("|MN|\"ShutDownManager\",\"Finished\",\"issStopped\""), std::string::npos);
        EXPECT_EQ(trace.find("\"ExtSynchRecordEvent\",\"TransNo:7\",\"ExtSource:nil\"") != std::string::npos,
                  c.written)
            << c.level;
    }
}

TEST_F(SynchManager, LdapNamesStayInsideTheirFieldAndLine) {
    useAnyManagementPort();
    setString("Runtime Logging", "Logging File Name", (root / "sync.log").string());
    setDword("Runtime Logging", "Management Level", kLevel5 | kRequestInd);
    auto m = start();
    TestSource source;
    // The name carries a quote, a line feed and bars, so unescaped it could end its field early or
    // pass for a second trace line.
    source.fields = {"SUR:Corp \"HQ\"\nfake|MN|line", "SS:ssConnected"};
    dirsync::TSynchRecordRequest r;
    r.TransactionNo = 9;
    r.Source = &source;
    m->ExtSynchRecordEvent(std::move(r));
    m->StopTraceLogging();
    const std::string trace = readWhole(traceFile(*m));
    const size_t at = trace.find("\"ExtSynchRecordEvent\"");
    ASSERT_NE(at, std::string::npos) << trace;
    // Cuts from the event name to the next line feed. A raw line feed inside the name would
    // shorten the text and fail the comparison.
    const std::string line = trace.substr(at, trace.find('\n', at) - at);
    // Inner quotes are doubled and the line feed becomes the four visible characters \x0A, while
    // the bars stay as they are.
    EXPECT_EQ(
        line,
        "\"ExtSynchRecordEvent\",\"TransNo:9\",\"SUR:Corp \"\"HQ\"\"\\x0Afake|MN|line\",\"SS:ssConnected\"");
    m->ShutDownManager();
}

TEST_F(SynchManager, RuntimeChangesOfTheTraceAndThePort) {
    useAnyManagementPort();
    setString("Runtime Logging", "Logging File Name", (root / "one.log").string());
    setDword("Runtime Logging", "Management Level", 1);
    auto m = start();
    const fs::path first = traceFile(*m);
    ASSERT_TRUE(m->Trace().Running());

    // Only the lines per file: the same file goes on.
    auto a = m->ApplyPropertyChange(1, 1, "Runtime Logging", "", "Lines Per File", "50");
    EXPECT_EQ(a.kind, dirsync::TPropertyAnswer::Confirmation);
    EXPECT_EQ(traceFile(*m), first);
    EXPECT_EQ(m->Trace().LinesPerFile(), 50u);

    // A new file name: the old file closes and a new one starts with its header.
    a = m->ApplyPropertyChange(1, 1, "Runtime Logging", "", "Logging File Name", (root / "two.log").string());
    EXPECT_EQ(a.kind, dirsync::TPropertyAnswer::Confirmation);
    ASSERT_NE(traceFile(*m), first);
    m->LogEvent(dirsync::TLogSender::ExternalServer, "after");
    const std::string second = readWhole(traceFile(*m));
    // Searching backwards from the first line feed confines the match to the file's first line,
    // the header.
    EXPECT_EQ(second.rfind(", Machine ", second.find('\n')) != std::string::npos, true) << second;
    EXPECT_NE(second.find("|ES|after"), std::string::npos);

    // The management port: confirmed, the listener stays where it is.
    const uint16_t listening = m->ManagementServer()->Port();
    a = m->ApplyPropertyChange(1, 1, "Defaults", "", "Server Port No.", "1999");
    EXPECT_EQ(a.kind, dirsync::TPropertyAnswer::Confirmation);
    // The setting and the bound port can differ from here on, so code that needs the real port
    // must ask the listener.
    EXPECT_EQ(m->Settings().ManagementPort, 1999);
    EXPECT_EQ(m->ManagementServer()->Port(), listening);

    const struct {
        const char* key;
        // Lines Per File is refused under the wrong key, and also under "runtime logging", since
        // key names are matched by case. An unknown key gets the same reason, 4.
        const char* name;
    } refused[] = {
        {"Defaults", "Lines Per File"}, {"runtime logging", "Lines Per File"}, {"Other", "Server Name"}};
    for (const auto& c : refused) {
        a = m->ApplyPropertyChange(1, 1, c.key, "", c.name, "1");
        EXPECT_EQ(a.kind, dirsync::TPropertyAnswer::Failure) << c.key << " " << c.name;
        EXPECT_EQ(a.reason, 4);
    }
    m->ShutDownManager();
    m->StopTraceLogging();
}

TEST_F(SynchManager, DeleteObsoleteOnlyForExactYes) {
    const struct {
        const char* text;
        bool on;
    } cases[] = {{"YES", true}, {"Yes", false}, {"yes", false}};
    for (const auto& c : cases) {
        setString("Defaults", "Delete Obsolete Contact Properties", c.text);
        dirsync::TVELSynchManager m(*registry, loop, root);
        m.ReadRegistry();
        EXPECT_EQ(m.Settings().DeleteObsoleteContactProperties, c.on) << c.text;
    }
}

TEST_F(SynchManager, AStolenManagementPortIsReportedAndTheStartGoesOn) {
    useAnyManagementPort();
    // The holder stays alive through the second start, so its port is still taken when the other
    // manager tries to listen there.
    auto holder = start();
    setDword("Defaults", "Server Port No.", holder->ManagementServer()->Port());
    auto m = start();
    // A failed listener does not stop the start: the manager still reaches issRunning, and the
    // failure shows up in the run log as SubCode 190.
    EXPECT_EQ(m->SystemState(), TSystemState::issRunning);
    EXPECT_NE(readWhole(root / "Log" / "LDAPRun.log").find("\"SubCode:190\""), std::string::npos);
    m->ShutDownManager();
    holder->ShutDownManager();
}

} // namespace
