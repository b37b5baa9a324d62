// The management side as a manager sees it: a test manager of our own on 127.0.0.1 against the
// main service object's management server, on a manual clock that the test moves.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <sys/socket.h>

#include "mgmt_flood.h"
#include "platform/clock.h"
#include "platform/net.h"
#include "platform/registry.h"
#include "platform/tapi_control.h"
#include "platform/testing/free_port.h"
#include "platform/thread.h"
#include "voicehub_fixture.h"
#include "voiceserver/common/general_procedures.h"
#include "voiceserver/protocol/mgmt_protocol.h"
#include "voiceserver/service/main_service.h"

using namespace voiceserver;
using mgmt::TSCErrorCode;
using K = TServiceEventKind;

namespace {

constexpr int32_t kInvoke = 0x70000001;

// A manager: frames out, frame payloads in, cut by the protocol's own assembler.
class TestManager {
public:
    explicit TestManager(std::function<void()> step) : step_(std::move(step)) {}

    bool Connect(uint16_t port) { return !socket_.connectBlocking("127.0.0.1", port, 2000); }
    void SendBytes(std::string_view bytes) {
        ASSERT_FALSE(socket_.writeAll(bytes.data(), bytes.size(), 2000));
    }
    static std::string Frame(std::string_view payload) {
        std::string f(4, '\0');
        const auto n = static_cast<uint32_t>(payload.size());
        for (int i = 0; i < 4; ++i)
            f[static_cast<size_t>(i)] = static_cast<char>(n >> (8 * i));
        return f.append(payload);
    }
    void Send(std::string_view payload) { SendBytes(Frame(payload)); }
    static std::string Request(K type, uint16_t subType, int32_t invoke = kInvoke) {
        return mgmt::TRecordBuilder(static_cast<uint16_t>(type), subType, invoke).Finish();
    }

    // The next frame's payload from the server, waiting while the clock moves (at most
    // `maxSteps` steps of it), then up to `realMs` more on real time alone (the server's threads
    // on a busy machine); nullopt when none came.
    std::optional<std::string> Next(int maxSteps = 600, int realMs = 30'000) {
        const auto read = [&] {
            std::string bytes;
            closed_ = socket_.readAvailable(bytes).closed;
            EXPECT_TRUE(in_.Feed(bytes, [&](std::string_view payload) { frames_.emplace_back(payload); }));
        };
        for (int i = 0; i < maxSteps && frames_.empty() && !closed_; ++i) {
            if (socket_.waitReadable(2))
                read();
            else
                step_();
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
        while (frames_.empty() && !closed_ && std::chrono::steady_clock::now() < until)
            if (socket_.waitReadable(20))
                read();
        if (frames_.empty())
            return std::nullopt;
        std::string f = frames_.front();
        frames_.pop_front();
        return f;
    }
    // The next record (the frame's payload) of `type`, skipping broadcasts of other types.
    std::string NextOf(uint16_t type) {
        while (auto f = Next())
            if (mgmt::ReadHeader(*f).Type == type)
                return *f;
        return {};
    }
    bool Closed() {
        Next(100);
        return closed_;
    }

private:
    std::function<void()> step_;
    platform::TcpSocket socket_;
    mgmt::TFrameAssembler in_;
    std::deque<std::string> frames_;
    bool closed_ = false;
};

class MgmtTest : public ::testing::Test {
protected:
    MgmtTest() {
        setenv("CALLPLEXA_ROOT", dir.path().c_str(), 1);
        voicehub_testing::createVoiceDatabase(dir.file("VHB.db"));
        auto db = platform::db::Connection::open(platform::db::sqliteConnectionString(dir.file("VHB.db")));
        db.execute("Insert into Voice_Ports values (?, ?)", {"2001", "V1"});
        db.execute("Insert into Voice_Ports values (?, ?)", {"2002", "V2"});
        Write("Database", "Database Location", dir.path() + "/");
        Write("Database", "Database Name", "VHB");
        Write("Defaults", "Port Allocation", "Terminal");
        Write("Defaults", "Scripts Location", dir.path() + "/scripts/");
        Write("Defaults", "Auto Start Delay", 700u);
        Write("Defaults", "Auto Start", "No");
        Write("Logging", "Maximum Log Files", 9u);
        log.OpenServiceLog(dir.file("ServiceLog.txt"));
    }
    ~MgmtTest() override {
        main.reset();
        if (switchUsed)
            tapisim_reset();
        log.CloseServiceLog();
        unsetenv("CALLPLEXA_ROOT");
    }
    static void Write(const char* group, const char* name, std::variant<std::string, uint32_t> value) {
        platform::Registry reg;
        reg.openKey(std::string(kSettingsKey) + "\\" + group, true);
        if (auto* s = std::get_if<std::string>(&value))
            reg.writeString(name, *s);
        else
            reg.writeDword(name, std::get<uint32_t>(value));
    }
    static std::optional<std::string> ReadText(const char* group, const char* name) {
        platform::Registry reg;
        reg.openKey(std::string(kSettingsKey) + "\\" + group, false);
        return reg.readString(name);
    }
    static std::optional<uint32_t> ReadNumber(const char* group, const char* name) {
        platform::Registry reg;
        reg.openKey(std::string(kSettingsKey) + "\\" + group, false);
        return reg.readDword(name);
    }
    // The CT driver over the simulated switch with these lines.
    bool UseSwitch(std::initializer_list<const char*> lines) {
        setenv("CALLPLEXA_LIBDIR", VOICE_TEST_LIBDIR, 1);
        tapisim_reset();
        switchUsed = true;
        char reply[256] = {};
        for (const char* line : lines)
            if (tapisim_command(line, reply, sizeof reply) != 0) {
                ADD_FAILURE() << reply;
                return false;
            }
        return true;
    }
    void Start() {
        main = std::make_unique<TMainServiceObject>(log, &comms.loop());
        ASSERT_TRUE(main->InitialiseServiceObject());
        ASSERT_NE(main->CommsServer->LocalPort(), 0);
    }
    // A manager connected, with the status broadcast of its arrival taken.
    std::unique_ptr<TestManager> Manager() {
        auto m = std::make_unique<TestManager>([this] { Step(); });
        EXPECT_TRUE(m->Connect(main->CommsServer->LocalPort()));
        const auto status = m->Next();
        EXPECT_TRUE(status);
        if (status) {
            EXPECT_EQ(mgmt::ReadHeader(*status).Type, mgmt::SRV_EVENT_SERVERSTATUS);
        }
        return m;
    }
    // Until `done`: at most `steps` steps of the program's time; then, as what is awaited may be
    // the server's own work (a flood's records read and refused), up to 30 s more of real time
    // on a busy machine.
    bool StepUntil(const std::function<bool()>& done, int steps) {
        for (int i = 0; i < steps && !done(); ++i)
            Step();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return done();
    }
    bool AdvanceUntilClients(int n) {
        return StepUntil([&] { return main->Clients.Count() == n; }, 500);
    }
    bool clockHeld = false; // Step() leaves the server's clock where it is
    void Step() {
        if (!clockHeld)
            manual.advance(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // What the server sends of its own accord, between the answers.
    static bool IsBroadcast(uint16_t type) {
        return type == mgmt::SRV_EVENT_SERVERSTATUS ||
               type == static_cast<uint16_t>(K::SRV_EVENT_PORTS_CHANGE_STATISTICS) ||
               type == static_cast<uint16_t>(K::SRV_EVENT_DYNAMIC_PORT_STATUS);
    }
    // The reply after a confirmation that must come first.
    static void ExpectConfirmation(TestManager& m, int32_t invoke = kInvoke) {
        auto f = m.Next();
        while (f && IsBroadcast(mgmt::ReadHeader(*f).Type))
            f = m.Next();
        ASSERT_TRUE(f);
        ASSERT_EQ(f->size(), 16u) << "a 16-byte confirmation";
        const mgmt::THeader h = mgmt::ReadHeader(*f);
        EXPECT_EQ(h.Length, 16);
        EXPECT_EQ(h.Type, mgmt::SRV_EVENT_CONFIRMATION);
        EXPECT_EQ(h.SubType, 1);
        EXPECT_EQ(h.InvokeID, invoke);
        EXPECT_EQ(f->substr(12), std::string(4, '\0'));
    }
    // A version request answered while the server's clock stands still: no timer of the server's
    // holds the answer back.
    void ExpectVersionAnsweredAtOnce(TestManager& m) {
        clockHeld = true;
        m.Send(TestManager::Request(K::SRV_EVENT_VERINFO, 0, 7));
        const std::string version = m.NextOf(static_cast<uint16_t>(K::SRV_EVENT_VERINFO));
        clockHeld = false;
        ASSERT_FALSE(version.empty());
        EXPECT_EQ(mgmt::ReadHeader(version).InvokeID, 7);
    }
    static void ExpectFailure(TestManager& m, TSCErrorCode reason) {
        const std::string r = m.NextOf(mgmt::SRV_EVENT_FAILURE);
        ASSERT_EQ(r.size(), 16u);
        EXPECT_EQ(mgmt::ReadHeader(r).InvokeID, kInvoke);
        EXPECT_EQ(mgmt::ReadFailure(r), reason);
    }
    std::vector<std::string> LogTexts() const {
        std::ifstream in(dir.file("ServiceLog.txt"));
        std::vector<std::string> texts;
        for (std::string l; std::getline(in, l);)
            if (const size_t at = l.find(": - "); at != std::string::npos)
                texts.push_back(l.substr(at + 4, l.size() - at - 5));
        return texts;
    }

    platform::db::testing::TempDir dir{"mgmt"};
    platform::ManualClock manual;
    platform::ScopedClock scoped{manual};
    platform::LoopThread comms{"comms"};
    TServiceLog log;
    std::unique_ptr<TMainServiceObject> main;
    bool switchUsed = false;
};

TEST_F(MgmtTest, StatusConfirmationAndTheSettingsReplyInTheirLayouts) {
    Start();
    TestManager m([this] { Step(); });
    ASSERT_TRUE(m.Connect(main->CommsServer->LocalPort()));
    // A new manager hears the server status: 24 bytes, stopped, nothing scheduled.
    const auto status = m.Next();
    ASSERT_TRUE(status);
    ASSERT_EQ(status->size(), 24u);
    const mgmt::THeader sh = mgmt::ReadHeader(*status);
    EXPECT_EQ(sh.Length, 24);
    EXPECT_EQ(sh.Type, mgmt::SRV_EVENT_SERVERSTATUS);
    EXPECT_EQ(sh.SubType, 4);
    EXPECT_EQ(sh.InvokeID, 0);
    EXPECT_EQ(status->substr(12), std::string(12, '\0'));
    // The manager's host became "Voice Server Name".
    EXPECT_EQ(ReadText("Defaults", "Voice Server Name"), vsgips::ResolveHostName("127.0.0.1"));

    m.Send(TestManager::Request(K::SRV_EVENT_REGISTRY, mgmt::kRegistryRead));
    ExpectConfirmation(m);
    const std::string reply = m.NextOf(static_cast<uint16_t>(K::SRV_EVENT_REGISTRY));
    ASSERT_FALSE(reply.empty());
    const mgmt::THeader rh = mgmt::ReadHeader(reply);
    EXPECT_EQ(rh.SubType, mgmt::kRegistryRead);
    EXPECT_EQ(rh.InvokeID, kInvoke);
    EXPECT_EQ(static_cast<size_t>(rh.Length), reply.size());

    using Field = std::variant<std::string, int32_t, bool, uint16_t>;
    const std::string folder = dir.path() + "/";
    const Field fields[26] = {vsgips::ResolveHostName("127.0.0.1"),
                              uint16_t{0},
                              "",
                              "VHB",
                              folder,
                              "",
                              "",
                              "",
                              folder + "scripts/",
                              false,
                              false,
                              dir.path() + "/Log/Log.Txt",
                              true,
                              true,
                              true,
                              true,
                              true,
                              true,
                              int32_t{150000},
                              int32_t{9},
                              int32_t{0},
                              "Terminal",
                              int32_t{0},
                              int32_t{700},
                              false,
                              false};
    mgmt::TRecordFields f(reply);
    for (int i = 0; i < 26; ++i) {
        const Field& want = fields[i];
        if (std::holds_alternative<std::string>(want))
            EXPECT_EQ(f.Text(), std::get<std::string>(want)) << "field " << i + 1;
        else if (std::holds_alternative<int32_t>(want))
            EXPECT_EQ(f.I32(), std::get<int32_t>(want)) << "field " << i + 1;
        else if (std::holds_alternative<bool>(want))
            EXPECT_EQ(f.Byte(), std::get<bool>(want)) << "field " << i + 1;
        else
            EXPECT_EQ(f.U16(), std::get<uint16_t>(want)) << "field " << i + 1;
    }
    EXPECT_EQ(f.Left(), 0u);
}

TEST_F(MgmtTest, PortConfigurationBeforeInitialiseAndRequestsTheServerDoesNotTake) {
    Start();
    auto m = Manager();
    m->Send(TestManager::Request(K::SRV_EVENT_VOICE_PORT_CFG, mgmt::kPortConfigRead));
    ExpectFailure(*m, TSCErrorCode::SCEC_CTS_INACTIVE);
    // A shutdown without an initialise is confirmed and nothing else.
    m->Send(TestManager::Request(K::SRV_EVENT_VOICE_PORT_CFG, mgmt::kPortConfigShutdown));
    ExpectConfirmation(*m);
    EXPECT_FALSE(m->Next(30, 0));

    const struct {
        uint16_t type, subType;
        TSCErrorCode reason;
    } refused[] = {
        {static_cast<uint16_t>(K::SRV_EVENT_REGISTRY), 1, TSCErrorCode::SCEC_INVALID_EVENT_SUBTYPE},
        {static_cast<uint16_t>(K::SRV_EVENT_REGISTRY), 2, TSCErrorCode::SCEC_INVALID_EVENT_SUBTYPE},
        {99, 0, TSCErrorCode::SCEC_INVALID_EVENT_TYPE},
        // The server's own kinds: a manager can neither end the event thread nor fake broadcasts.
        {static_cast<uint16_t>(K::SRV_EVENT_TERMINATE), 0, TSCErrorCode::SCEC_INVALID_EVENT_TYPE},
        {static_cast<uint16_t>(K::SRV_EVENT_ACTIVE_PORT), 0, TSCErrorCode::SCEC_INVALID_EVENT_TYPE},
    };
    for (const auto& r : refused) {
        m->Send(mgmt::TRecordBuilder(r.type, r.subType, kInvoke).Finish());
        ExpectFailure(*m, r.reason);
    }
    EXPECT_TRUE(main->ServiceThread->LoopRunning());
    // A manager's stop cancels a pending automatic start, and never ends the thread, whatever its
    // sub-type says.
    auto pending = std::make_unique<TServiceEventItem>(K::SRV_EVENT_START_SERVER);
    pending->DueTime = AddMilliseconds(60'000, pending->DueTime);
    main->Events.Add(std::move(pending));
    m->Send(TestManager::Request(K::SRV_EVENT_STOP_SERVER, kStopForServiceStop));
    EXPECT_EQ(mgmt::ReadHeader(m->NextOf(mgmt::SRV_EVENT_SERVERSTATUS)).SubType, 4);
    EXPECT_TRUE(main->ServiceThread->LoopRunning());
    EXPECT_EQ(main->Events.Count(), 0);
}

TEST_F(MgmtTest, FramesAreReassembledAndAFrameMayHoldSeveralRecords) {
    Start();
    auto m = Manager();
    const std::string frame = TestManager::Frame(TestManager::Request(K::SRV_EVENT_VERINFO, 0, 7));
    // Over three writes, the size prefix itself split.
    for (const std::string_view part :
         {std::string_view(frame).substr(0, 2), std::string_view(frame).substr(2, 9),
          std::string_view(frame).substr(11)}) {
        m->SendBytes(part);
        for (int i = 0; i < 5; ++i)
            Step();
    }
    const std::string version = m->NextOf(static_cast<uint16_t>(K::SRV_EVENT_VERINFO));
    ASSERT_FALSE(version.empty());
    EXPECT_EQ(mgmt::ReadHeader(version).InvokeID, 7);
    EXPECT_EQ(mgmt::ReadRecordText(version), GetFileVersionText());

    // Two records in one frame: two answers.
    m->Send(TestManager::Request(K::SRV_EVENT_STATISTICS, 0, 8) +
            TestManager::Request(K::SRV_EVENT_VERINFO, 0, 9));
    std::vector<int32_t> invokes;
    for (int i = 0; i < 3; ++i)
        if (auto f = m->Next())
            invokes.push_back(mgmt::ReadHeader(*f).InvokeID);
    std::sort(invokes.begin(), invokes.end());
    EXPECT_EQ(invokes, (std::vector<int32_t>{8, 8, 9}));
}

TEST_F(MgmtTest, LengthsThatCannotBeTrueEndTheConnection) {
    Start();
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"record length 0", TestManager::Frame(std::string("\0\0\0\0\x0f\0\0\0\0\0\0\0", 12))},
        {"record past its frame", TestManager::Frame(std::string("\x40\0\0\0\x0f\0\0\0\0\0\0\0", 12))},
        {"short of a header", TestManager::Frame(std::string("\x08\0\0\0\x0f\0\0\0", 8))},
        {"frame over the limit", std::string("\x01\x00\x10\x00", 4)},
    };
    for (const auto& c : cases) {
        auto m = Manager();
        m->SendBytes(c.bytes);
        EXPECT_TRUE(m->Closed()) << c.what;
    }
    // The server goes on serving others.
    auto m = Manager();
    m->Send(TestManager::Request(K::SRV_EVENT_VERINFO, 0));
    EXPECT_FALSE(m->NextOf(static_cast<uint16_t>(K::SRV_EVENT_VERINFO)).empty());
}

TEST_F(MgmtTest, APeerNotOnTheAllowListIsRefused) {
    Write("Defaults", "Service Allowed Addresses", "10.255.255.1; 192.0.2.7");
    Start();
    TestManager m([this] { Step(); });
    ASSERT_TRUE(m.Connect(main->CommsServer->LocalPort()));
    EXPECT_TRUE(m.Closed());
    EXPECT_EQ(main->Clients.Count(), 0);
    bool logged = false;
    for (const std::string& t : LogTexts())
        logged = logged || t.starts_with("CommsClientInfoEvent: Refused CA=127.0.0.1");
    EXPECT_TRUE(logged);
    EXPECT_EQ(ReadText("Defaults", "Voice Server Name").value_or(""), "");
}

TEST_F(MgmtTest, ASettingsWriteTakesOverTheProtocolsValuesAndKeepsThem) {
    Start();
    auto m = Manager();
    TApplicationSettings edit;
    edit.ReadSettings();        // what a manager shows: the server's values
    edit.AutoStartDelay = 4500; // alone: taken over too
    edit.AutoRestartDelay = 800;
    edit.MaximumLogFiles = 0; // kept
    edit.MaximumLogLines = 1000;
    edit.LogDigit = false;
    edit.ServicePortNo = 1234; // decoded, not taken over
    m->Send(mgmt::SettingsWrite(edit, kInvoke));
    ExpectConfirmation(*m);
    const TApplicationSettings& live = main->VoiceServer->Settings();
    EXPECT_EQ(live.AutoStartDelay, 4500);
    EXPECT_EQ(live.AutoRestartDelay, 800);
    EXPECT_EQ(live.MaximumLogFiles, 9);
    EXPECT_EQ(live.MaximumLogLines, 1000);
    EXPECT_FALSE(live.LogDigit);
    EXPECT_EQ(ReadNumber("Defaults", "Auto Start Delay"), 4500u);
    EXPECT_EQ(ReadText("Logging", "Log Digit"), "No");
    EXPECT_NE(ReadNumber("Defaults", "Service Port No."), 1234u);

    // A path out of the program folder: refused, and nothing of the write is kept.
    edit.AutoStartDelay = 100;
    for (const std::string& escape : {std::string("/etc/"), std::string("../../elsewhere/")}) {
        edit.ScriptsLocation = escape;
        m->Send(mgmt::SettingsWrite(edit, kInvoke));
        ExpectFailure(*m, TSCErrorCode::SCEC_REGISTRY_ERROR);
    }
    EXPECT_EQ(live.AutoStartDelay, 4500);
    EXPECT_EQ(ReadText("Defaults", "Scripts Location"), dir.path() + "/scripts/");
    edit.ScriptsLocation = "Scripts/";
    m->Send(mgmt::SettingsWrite(edit, kInvoke));
    ExpectConfirmation(*m);
    EXPECT_EQ(ReadText("Defaults", "Scripts Location"), "Scripts/");

    // A new trace file: the old one says so last, the new one starts in its own folder.
    edit.LogFileName = dir.path() + "/Trace2/Run.Txt";
    m->Send(mgmt::SettingsWrite(edit, kInvoke));
    ExpectConfirmation(*m);
    std::string last;
    for (const auto& file : std::filesystem::directory_iterator(dir.file("Log"))) {
        if (file.path().filename() == "Log.Txt")
            continue; // the number of the current file
        std::ifstream in(file.path());
        for (std::string l; std::getline(in, l);)
            if (!l.empty())
                last = l;
    }
    EXPECT_TRUE(last.ends_with("->\"Runtime Logging Terminated\"")) << last;
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("Trace2")));
    EXPECT_EQ(ReadText("Logging", "Log File Name"), dir.path() + "/Trace2/Run.Txt");
}

TEST_F(MgmtTest, APortConfigurationWriteIsStoredAtOnceAndAnsweredWithThePortInformation) {
    Start();
    auto m = Manager();
    m->Send(
        mgmt::PortConfigurationWrite(kInvoke, {"Rotate", {{"3001", "D1"}, {"", "skipped"}, {"3002", "D2"}}}));
    ExpectConfirmation(*m);
    ExpectConfirmation(*m);
    const std::string info = m->NextOf(static_cast<uint16_t>(K::SRV_EVENT_VOICE_PORT_INFO));
    ASSERT_FALSE(info.empty());
    const std::vector<mgmt::TPortInfo> ports = mgmt::ReadPortInformation(info);
    ASSERT_EQ(ports.size(), 2u);
    for (size_t i = 0; i < ports.size(); ++i) {
        EXPECT_EQ(ports[i].PortNo, i == 0 ? "3001" : "3002");
        EXPECT_FALSE(ports[i].InService);
        EXPECT_FALSE(ports[i].Monitored);
    }
    EXPECT_EQ(ReadText("Defaults", "Port Allocation"), "Rotate");

    // A settings request re-reads the registry: the allocation stays, and so do the ports.
    m->Send(TestManager::Request(K::SRV_EVENT_REGISTRY, mgmt::kRegistryRead));
    ExpectConfirmation(*m);
    TApplicationSettings shown;
    const std::string reply = m->NextOf(static_cast<uint16_t>(K::SRV_EVENT_REGISTRY));
    mgmt::ReadSettingsReply(reply, shown);
    EXPECT_EQ(shown.PortAllocation, "Rotate");
    auto db = platform::db::Connection::open(platform::db::sqliteConnectionString(dir.file("VHB.db")));
    platform::db::Statement st(db, "Select Port_No from Voice_Ports order by Port_No");
    st.execute();
    std::vector<std::string> rows;
    while (st.next())
        rows.push_back(st["Port_No"].asText());
    EXPECT_EQ(rows, (std::vector<std::string>{"3001", "3002"}));

    // The statistics follow the new ports.
    m->Send(TestManager::Request(K::SRV_EVENT_STATISTICS, 0));
    ExpectConfirmation(*m);
    const std::string statistics = m->NextOf(static_cast<uint16_t>(K::SRV_EVENT_STATISTICS));
    const TServiceStatistics s = mgmt::ReadStatistics(statistics);
    EXPECT_EQ(s.ActivePorts, 0);
    EXPECT_EQ(s.ReadyPorts, 0);
    ASSERT_EQ(s.PortStats.size(), 2u);
    for (size_t i = 0; i < s.PortStats.size(); ++i) {
        EXPECT_EQ(s.PortStats[i].PortNo, i == 0 ? "3001" : "3002");
        EXPECT_EQ(s.PortStats[i].AllocatedTo, "None");
        EXPECT_EQ(s.PortStats[i].StateText, "Not Monitored");
        EXPECT_EQ(s.PortStats[i].StateCode, 2);
    }
}

} // namespace

namespace {

TEST_F(MgmtTest, BroadcastsReachEveryManagerAndTheDebugFlagLastsUntilTheNextRead) {
    Start();
    auto a = Manager();
    auto b = Manager();
    a->Next(30); // b's arrival told to a as well

    // An info text goes to every manager as it came, the sender included.
    const std::string info = mgmt::TRecordBuilder(static_cast<uint16_t>(K::SRV_EVENT_INFOTEXT), 3, 77)
                                 .Text("hello \"all\"\r\n")
                                 .Finish();
    a->Send(info);
    EXPECT_EQ(a->NextOf(static_cast<uint16_t>(K::SRV_EVENT_INFOTEXT)), info);
    EXPECT_EQ(b->NextOf(static_cast<uint16_t>(K::SRV_EVENT_INFOTEXT)), info);

    main->DynamicPortStatusChangeEvent("3100", "DYN", kDynamicPortPlayingScript, "12");
    for (TestManager* m : {a.get(), b.get()}) {
        const std::string r = m->NextOf(static_cast<uint16_t>(K::SRV_EVENT_DYNAMIC_PORT_STATUS));
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(mgmt::ReadHeader(r).InvokeID, 0);
        const TVPStatsItem item = mgmt::ReadDynamicPortStatus(r);
        EXPECT_EQ(item.PortNo, "3100");
        EXPECT_EQ(item.PortID, "DYN");
        EXPECT_EQ(item.StateText, "Playing Script");
        EXPECT_EQ(item.AllocatedTo, "12");
    }

    main->PortStatusChangeEvent("2001", "None", true, true, false);
    for (TestManager* m : {a.get(), b.get()}) {
        const std::string r = m->NextOf(static_cast<uint16_t>(K::SRV_EVENT_PORTS_CHANGE_STATISTICS));
        ASSERT_FALSE(r.empty());
        const TServiceStatistics st = mgmt::ReadStatistics(r);
        EXPECT_EQ(st.ActivePorts, 0);
        EXPECT_EQ(st.ReadyPorts, 1);
        ASSERT_EQ(st.PortStats.size(), 2u);
        EXPECT_EQ(st.PortStats[0].PortNo, "2001");
        EXPECT_EQ(st.PortStats[0].AllocatedTo, "None");
        EXPECT_EQ(st.PortStats[0].StateText, "Ready");
        EXPECT_EQ(st.PortStats[0].StateCode, 0);
    }

    // The debug flag is the low byte of the sub-type, in memory only.
    a->Send(TestManager::Request(K::SRV_EVENT_DEBUG_FLAG, 0x0100));
    ExpectConfirmation(*a);
    EXPECT_FALSE(main->VoiceServer->Settings().LoggingOn);
    a->Send(TestManager::Request(K::SRV_EVENT_DEBUG_FLAG, 0x0001));
    ExpectConfirmation(*a);
    EXPECT_TRUE(main->VoiceServer->Settings().LoggingOn);
    a->Send(TestManager::Request(K::SRV_EVENT_REGISTRY, mgmt::kRegistryRead));
    ExpectConfirmation(*a);
    TApplicationSettings shown;
    const std::string reply = a->NextOf(static_cast<uint16_t>(K::SRV_EVENT_REGISTRY));
    mgmt::ReadSettingsReply(reply, shown);
    EXPECT_FALSE(shown.LoggingOn);

    // A manager that goes is no longer sent to.
    b.reset();
    EXPECT_TRUE(AdvanceUntilClients(1));
}

} // namespace

namespace {

TEST_F(MgmtTest, PortConfigurationOverTheDriverOffersTheDevicesThatAreNoVoicePorts) {
    // 2002 is a voice port that the driver does not report.
    ASSERT_TRUE(
        UseSwitch({"line add name=\"Voice 1\" addresses=2001", "line add name=\"Other\" addresses=3001"}));
    Write("Version", "Port Setup Type", "port only");
    Start();
    auto a = Manager();
    auto b = Manager();
    a->Next(30); // b's arrival
    for (TestManager* m : {a.get(), b.get()}) {
        m->Send(TestManager::Request(K::SRV_EVENT_VOICE_PORT_CFG, mgmt::kPortConfigInitialise));
        ExpectConfirmation(*m);
    }
    a->Send(TestManager::Request(K::SRV_EVENT_VOICE_PORT_CFG, mgmt::kPortConfigRead));
    ExpectConfirmation(*a);
    const std::string cfg = a->NextOf(static_cast<uint16_t>(K::SRV_EVENT_VOICE_PORT_CFG));
    ASSERT_FALSE(cfg.empty());
    const mgmt::TPortConfiguration c = mgmt::ReadPortConfiguration(cfg);
    EXPECT_EQ(c.PortAllocation, "Terminal");
    ASSERT_EQ(c.Ports.size(), 2u);
    EXPECT_EQ(c.Ports[0].PortNo, "2001");
    EXPECT_EQ(c.Ports[1].PortNo, "2002");
    EXPECT_EQ(c.Devices, (std::vector<std::string>{"3001"}));

    // The layer stays until the last manager that initialised it shuts it down.
    a->Send(TestManager::Request(K::SRV_EVENT_VOICE_PORT_CFG, mgmt::kPortConfigShutdown));
    ExpectConfirmation(*a);
    EXPECT_TRUE(main->CTVoiceInitiated);
    b->Send(TestManager::Request(K::SRV_EVENT_VOICE_PORT_CFG, mgmt::kPortConfigShutdown));
    ExpectConfirmation(*b);
    EXPECT_FALSE(main->CTVoiceInitiated);
    b->Send(TestManager::Request(K::SRV_EVENT_VOICE_PORT_CFG, mgmt::kPortConfigRead));
    ExpectFailure(*b, TSCErrorCode::SCEC_CTS_INACTIVE);
}

} // namespace

namespace {

TEST_F(MgmtTest, ASettingsWriteThatSwitchesLayersOffDetachesTheirTracesFromTheRunningEngine) {
    ASSERT_TRUE(
        UseSwitch({"line add name=\"Voice 1\" addresses=2001", "line add name=\"Voice 2\" addresses=2002"}));
    const uint16_t vpPort = platform::testing::freePort();
    Write("Defaults", "Port No", vpPort);
    Start();
    auto m = Manager();
    const auto statusOf = [&](uint8_t wanted) {
        for (int i = 0; i < 10; ++i) {
            const std::string r = m->NextOf(mgmt::SRV_EVENT_SERVERSTATUS);
            if (r.empty() || mgmt::ReadHeader(r).SubType == wanted)
                return !r.empty();
        }
        return false;
    };
    m->Send(TestManager::Request(K::SRV_EVENT_START_SERVER, 0));
    ASSERT_TRUE(statusOf(2));
    const auto traced = [&](const std::string& text) {
        size_t n = 0;
        for (const auto& file : std::filesystem::directory_iterator(dir.file("Log"))) {
            std::ifstream in(file.path());
            for (std::string l; std::getline(in, l);)
                n += l.find(text) != std::string::npos;
        }
        return n;
    };
    const auto connectClient = [&](platform::TcpSocket& s, size_t lines) {
        EXPECT_FALSE(s.connectBlocking("127.0.0.1", vpPort, 2000));
        StepUntil([&] { return main->Statistics().ConnectedClients >= static_cast<int32_t>(lines); }, 300);
    };
    platform::TcpSocket first, second;
    connectClient(first, 1);
    const size_t before = traced("\"Connection Event\"");
    EXPECT_GE(before, 1u);

    // Everything off but "Log CT".
    TApplicationSettings edit;
    edit.ReadSettings();
    edit.LogComms = edit.LogDigit = edit.LogVoice = edit.LogTapiWave = edit.LogDB = false;
    m->Send(mgmt::SettingsWrite(edit, kInvoke));
    ExpectConfirmation(*m);
    connectClient(second, 2);
    EXPECT_EQ(main->Statistics().ConnectedClients, 2);
    EXPECT_EQ(traced("\"Connection Event\""), before);

    // The CT trace stays: the shutdown's disconnects are traced there.
    m->Send(TestManager::Request(K::SRV_EVENT_STOP_SERVER, 0));
    ASSERT_TRUE(statusOf(4));
    EXPECT_EQ(traced("\"DisconnectClient\""), 2u);
}

} // namespace

namespace {

// A settings write is taken over on the engine's thread, which reads the live values: while that
// thread is busy the live values stay as they were, and the write is confirmed once it is free.
TEST_F(MgmtTest, ASettingsWriteIsTakenOverOnTheEnginesThread) {
    ASSERT_TRUE(UseSwitch({"line add name=\"Voice 1\" addresses=2001"}));
    const uint16_t vpPort = platform::testing::freePort();
    Write("Defaults", "Port No", vpPort);
    Start();
    auto m = Manager();
    m->Send(TestManager::Request(K::SRV_EVENT_START_SERVER, 0));
    bool running = false;
    for (int i = 0; i < 10 && !running; ++i) {
        const std::string r = m->NextOf(mgmt::SRV_EVENT_SERVERSTATUS);
        ASSERT_FALSE(r.empty());
        running = mgmt::ReadHeader(r).SubType == 2;
    }
    ASSERT_TRUE(running);
    platform::EventLoop* engine = main->VoiceServer->Engine()->Loop();
    ASSERT_TRUE(engine);
    const TApplicationSettings& live = main->VoiceServer->Settings();

    std::atomic<bool> held{false}, release{false};
    std::thread holder([&] {
        engine->invoke([&] {
            held = true;
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    });
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    TApplicationSettings edit;
    edit.ReadSettings();
    edit.AutoStartDelay = 4321;
    edit.ScriptsLocation = "Scripts2/";
    m->Send(mgmt::SettingsWrite(edit, kInvoke));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < until && live.AutoStartDelay == 700)
        Step();
    EXPECT_EQ(live.AutoStartDelay, 700);
    EXPECT_EQ(live.ScriptsLocation, dir.path() + "/scripts/");
    release = true;
    holder.join();
    ExpectConfirmation(*m);
    int32_t delay = 0;
    std::string scripts;
    engine->invoke([&] {
        delay = live.AutoStartDelay;
        scripts = live.ScriptsLocation;
    });
    EXPECT_EQ(delay, 4321);
    EXPECT_EQ(scripts, "Scripts2/");
}

} // namespace

namespace {
// The process's open sockets (the trace may open its next file meanwhile: files do not count).
size_t OpenSockets() {
    size_t n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd", ec))
        n += std::filesystem::read_symlink(e.path(), ec).string().starts_with("socket:");
    return n;
}
} // namespace

TEST_F(MgmtTest, ShortManagerConnectionsLeaveNoDescriptorOpen) {
    Start();
    { auto warm = Manager(); }
    ASSERT_TRUE(AdvanceUntilClients(0));
    // The warm-up's own connection is gone from the server, not only from its client list, before
    // the sockets are counted: on a busy machine its socket can outlive the list's entry.
    ASSERT_TRUE(StepUntil([&] { return main->CommsServer->Connections().empty(); }, 500));
    const size_t before = OpenSockets();
    // Each sends a request and drops the connection at once (a reset, so that no closed
    // connection waits out its time on either side and the port can be used again): the status
    // broadcast that the next arrival causes finds the earlier ones gone.
    for (int i = 0; i < 5000; ++i) {
        platform::TcpSocket s;
        // A port used again can meet a lost handshake that the system retries after a second.
        ASSERT_FALSE(s.connectBlocking("127.0.0.1", main->CommsServer->LocalPort(), 10'000));
        const std::string frame = TestManager::Frame(TestManager::Request(K::SRV_EVENT_VERINFO, 0, i));
        ASSERT_FALSE(s.writeAll(frame.data(), frame.size(), 2000));
        const linger reset{1, 0};
        ::setsockopt(s.fd(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    // The server's loop thread accepts and closes the connections on its own time: one still in
    // its backlog when the wait ends is accepted a moment later and holds a socket until it reads
    // the reset. So the count checked is the one the wait ended on, not a later one; none is left
    // above the count before (the fault this catches left thousands).
    size_t after = OpenSockets();
    StepUntil(
        [&] {
            after = OpenSockets();
            return main->Clients.Count() == 0 && after <= before;
        },
        6000);
    EXPECT_EQ(main->Clients.Count(), 0);
    EXPECT_EQ(main->CommsServer->Connections().size(), 0u);
    EXPECT_LE(after, before);
}

TEST_F(MgmtTest, AManagerThatFloodsAndNeverReadsIsDroppedAndHoldsNoOtherBack) {
    Start();
    auto other = Manager();
    platform::TcpSocket flood;
    ASSERT_FALSE(flood.connectBlocking("127.0.0.1", main->CommsServer->LocalPort(), 2000));
    // 200,000 requests; the writes may fail once the server has dropped the connection.
    voicehub_testing::floodWithVersionRequests(flood, 200, 2000);

    ExpectVersionAnsweredAtOnce(*other);
    ASSERT_TRUE(AdvanceUntilClients(1));
    const std::vector<std::string> texts = LogTexts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
        return t.starts_with("CommsReceiveEvent: more than 256 records queued, connection closed");
    }));

    // The service's own stop, with a second flood's records queued, ends the thread at once.
    platform::TcpSocket again;
    ASSERT_FALSE(again.connectBlocking("127.0.0.1", main->CommsServer->LocalPort(), 2000));
    voicehub_testing::floodWithVersionRequests(again, 10, 2000);
    // At once: within two seconds of the server's time (its own timers do not hold the stop).
    main->Events.Add(std::make_unique<TServiceEventItem>(K::SRV_EVENT_STOP_SERVER, kStopForServiceStop));
    EXPECT_TRUE(StepUntil([&] { return !main->ServiceThread->LoopRunning(); }, 200));
}

TEST_F(MgmtTest, AThousandVoiceClientsArrivingHoldNoManagerBack) {
    Start();
    auto m = Manager();
    for (int i = 0; i < 1000; ++i)
        main->ClientStatusChangeEvent(std::to_string(i), "Client " + std::to_string(i), "Connected");
    ExpectVersionAnsweredAtOnce(*m);
    EXPECT_EQ(main->Clients.Count(), 1); // the broadcasts did not fill its reply queue
}

// The engine's report of its own end may land after a manager's stop was handled (it comes from
// the engine's thread): the report queues no restart, and the server stays stopped.
TEST_F(MgmtTest, AManagersStopHoldsAgainstTheEnginesLaterReportOfItsEnd) {
    Write("Defaults", "Auto Restart", "Yes");
    Write("Defaults", "Auto Restart Delay", 2000u);
    Start();
    auto m = Manager();
    main->SystemStatusEvent(TEngineStatus::vhbssStopped, 0); // the engine ended by itself
    EXPECT_EQ(main->Events.Kinds(), (std::vector<K>{K::SRV_EVENT_START_SERVER}));
    m->Send(TestManager::Request(K::SRV_EVENT_STOP_SERVER, 0));
    // Handled, not only arrived: the queue is empty for a moment between the two.
    StepUntil([&] { return main->StopRequested && main->Events.Empty(); }, 500);
    ASSERT_TRUE(main->StopRequested);
    ASSERT_TRUE(main->Events.Empty());
    main->SystemStatusEvent(TEngineStatus::vhbssStopped, 0); // its report, after the stop
    EXPECT_TRUE(main->Events.Empty());
    for (int i = 0; i < 400; ++i)
        Step();
    EXPECT_EQ(main->Status(), TEngineStatus::vhbssStopped);
    const std::vector<std::string> texts = LogTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(),
                         "TVSServiceThread.Execute - et: etStartServer. Server Starting"),
              0);
}

// A manager's start while the voice-processing port is taken: the engine is never reported
// running but stopped, with no restart due (Auto Restart on), and the service log names the port
// and why; the manager starts it again once the port is free, and then it serves.
TEST_F(MgmtTest, AManagersStartWithTheVoicePortTakenEndsStoppedAndMayBeTriedAgain) {
    ASSERT_TRUE(UseSwitch({"line add name=\"Voice 1\" addresses=2001"}));
    Write("Defaults", "Auto Restart", "Yes");
    Write("Defaults", "Auto Restart Delay", 2000u);
    auto taken = std::make_unique<platform::TcpListener>();
    ASSERT_FALSE(taken->listen("", 0));
    const uint16_t vpPort = taken->port();
    Write("Defaults", "Port No", vpPort);
    Start();
    auto m = Manager();
    // The first server status that says running (2) or stopped (4).
    const auto settled = [&]() -> std::optional<mgmt::TServerStatus> {
        for (int i = 0; i < 10; ++i) {
            const std::string r = m->NextOf(mgmt::SRV_EVENT_SERVERSTATUS);
            if (r.empty())
                break;
            const mgmt::TServerStatus s = mgmt::ReadServerStatus(r);
            if (s.Status == 2 || s.Status == 4)
                return s;
        }
        return std::nullopt;
    };

    m->Send(TestManager::Request(K::SRV_EVENT_START_SERVER, 0));
    const auto failed = settled();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->Status, 4);
    EXPECT_EQ(failed->RestartTime, 0);
    ASSERT_TRUE(StepUntil([&] { return !main->VoiceServer->EngineRunning(); }, 0));
    const std::vector<K> queued = main->Events.Kinds();
    EXPECT_EQ(std::count(queued.begin(), queued.end(), K::SRV_EVENT_START_SERVER), 0);
    EXPECT_EQ(main->RestartTime, 0);
    const std::vector<std::string> texts = LogTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "the voice-processing port " + std::to_string(vpPort) +
                            " cannot be listened on: Address already in use; the server stays stopped "
                            "until a manager starts it again"),
              texts.end())
        << ::testing::PrintToString(texts);
    EXPECT_FALSE(main->CannotServe()); // the service goes on for the manager

    taken.reset();
    m->Send(TestManager::Request(K::SRV_EVENT_START_SERVER, 0));
    const auto serving = settled();
    ASSERT_TRUE(serving);
    EXPECT_EQ(serving->Status, 2);
    platform::TcpSocket client;
    EXPECT_FALSE(client.connectBlocking("127.0.0.1", vpPort, 2000));
}
