// The management records on their own: each record the server sends laid out field by field as
// managers read it, read back as it was built, and refused when it is cut short or its counts
// cannot be true.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"
#include "voiceserver/data/settings.h"
#include "voiceserver/protocol/mgmt_protocol.h"

using namespace voiceserver;
using namespace voiceserver::mgmt;
using K = TServiceEventKind;

namespace {

uint16_t type(K kind) {
    return static_cast<uint16_t>(kind);
}

TServiceStatistics sampleStatistics() {
    TServiceStatistics st;
    st.ActivePorts = 1;
    st.ReadyPorts = 2;
    st.PortStats = {{"2001", "Client 7", "Ready", 0, ""}, {"2002", "None", "Playing Script", 1, ""}};
    st.RegisteredClients = 3;
    st.ConnectedClients = 4;
    st.VoiceConns = {{"C1", "Registered", "Admin on ws1"}};
    return st;
}

const std::vector<TPortInfo> kPorts = {{"2001", "V1", true, false}, {"2002", "V2", false, true}};

// A record the server sends, what it must hold field by field, and a check that reading it gives
// back what was built.
struct ServerRecord {
    const char* name;
    std::string built;
    std::string laidOut;
    std::function<void(std::string_view)> readsBack;
};

std::vector<ServerRecord> serverRecords() {
    std::vector<ServerRecord> records;
    records.push_back({"confirmation", Confirmation(41), TRecordBuilder(1, 1, 41).I32(0).Finish(),
                       [](std::string_view r) { EXPECT_EQ(ReadHeader(r).InvokeID, 41); }});
    records.push_back(
        {"failure", Failure(42, TSCErrorCode::SCEC_CTS_INACTIVE), TRecordBuilder(2, 1, 42).I32(5).Finish(),
         [](std::string_view r) { EXPECT_EQ(ReadFailure(r), TSCErrorCode::SCEC_CTS_INACTIVE); }});
    records.push_back({"server status", ServerStatus(5, 17, 46000.25),
                       TRecordBuilder(7, 5, 0).I32(17).Double(46000.25).Finish(), [](std::string_view r) {
                           const TServerStatus st = ReadServerStatus(r);
                           EXPECT_EQ(st.Status, 5);
                           EXPECT_EQ(st.Reason, 17);
                           EXPECT_EQ(st.RestartTime, 46000.25);
                       }});
    records.push_back({"port information", PortInformation(43, kPorts),
                       TRecordBuilder(8, 0, 43)
                           .I32(2)
                           .Text("2001")
                           .Text("V1")
                           .Byte(true)
                           .Byte(false)
                           .Text("2002")
                           .Text("V2")
                           .Byte(false)
                           .Byte(true)
                           .Finish(),
                       [](std::string_view r) {
                           const std::vector<TPortInfo> ports = ReadPortInformation(r);
                           ASSERT_EQ(ports.size(), 2u);
                           EXPECT_EQ(ports[1].PortNo, "2002");
                           EXPECT_EQ(ports[1].PortID, "V2");
                           EXPECT_FALSE(ports[1].InService);
                           EXPECT_TRUE(ports[1].Monitored);
                       }});
    const std::string statisticsBody = TRecordBuilder(9, 0, 44)
                                           .I32(1)
                                           .I32(2)
                                           .I32(2)
                                           .Text("2001")
                                           .Text("Client 7")
                                           .Text("Ready")
                                           .I32(0)
                                           .Text("2002")
                                           .Text("None")
                                           .Text("Playing Script")
                                           .I32(1)
                                           .I32(3)
                                           .I32(4)
                                           .I32(1)
                                           .Text("C1")
                                           .Text("Admin on ws1")
                                           .Text("Registered")
                                           .Finish();
    const auto readsStatistics = [](std::string_view r) {
        const TServiceStatistics want = sampleStatistics();
        const TServiceStatistics got = ReadStatistics(r);
        EXPECT_EQ(got.ActivePorts, want.ActivePorts);
        EXPECT_EQ(got.ReadyPorts, want.ReadyPorts);
        ASSERT_EQ(got.PortStats.size(), want.PortStats.size());
        for (size_t i = 0; i < want.PortStats.size(); ++i) {
            EXPECT_EQ(got.PortStats[i].PortNo, want.PortStats[i].PortNo);
            EXPECT_EQ(got.PortStats[i].AllocatedTo, want.PortStats[i].AllocatedTo);
            EXPECT_EQ(got.PortStats[i].StateText, want.PortStats[i].StateText);
            EXPECT_EQ(got.PortStats[i].StateCode, want.PortStats[i].StateCode);
        }
        EXPECT_EQ(got.RegisteredClients, 3);
        EXPECT_EQ(got.ConnectedClients, 4);
        ASSERT_EQ(got.VoiceConns.size(), 1u);
        EXPECT_EQ(got.VoiceConns[0].Key, "C1");
        EXPECT_EQ(got.VoiceConns[0].Name, "Admin on ws1");
        EXPECT_EQ(got.VoiceConns[0].State, "Registered");
    };
    records.push_back({"statistics", StatisticsRecord(K::SRV_EVENT_STATISTICS, 44, sampleStatistics()),
                       statisticsBody, readsStatistics});
    std::string broadcast = statisticsBody;
    broadcast[4] = static_cast<char>(type(K::SRV_EVENT_PORTS_CHANGE_STATISTICS));
    broadcast[8] = 0; // invoke ID
    records.push_back({"ports change statistics",
                       StatisticsRecord(K::SRV_EVENT_PORTS_CHANGE_STATISTICS, 0, sampleStatistics()),
                       broadcast, readsStatistics});
    records.push_back({"port configuration", PortConfiguration(45, "Terminal", {kPorts[0]}, {"3001", "3002"}),
                       TRecordBuilder(10, 3, 45)
                           .Text("Terminal")
                           .I32(1)
                           .Text("2001")
                           .Text("V1")
                           .Byte(true)
                           .Byte(false)
                           .I32(2)
                           .Text("3001")
                           .Text("3002")
                           .Finish(),
                       [](std::string_view r) {
                           const TPortConfiguration cfg = ReadPortConfiguration(r);
                           EXPECT_EQ(cfg.PortAllocation, "Terminal");
                           ASSERT_EQ(cfg.Ports.size(), 1u);
                           EXPECT_EQ(cfg.Ports[0].PortID, "V1");
                           EXPECT_TRUE(cfg.Ports[0].InService);
                           EXPECT_EQ(cfg.Devices, (std::vector<std::string>{"3001", "3002"}));
                       }});
    records.push_back({"active port", ActivePort(9, "3001"), TRecordBuilder(11, 0, 9).Text("3001").Finish(),
                       [](std::string_view r) { EXPECT_EQ(ReadRecordText(r), "3001"); }});
    records.push_back({"version", VersionInfo(46, "4.1.0.7"),
                       TRecordBuilder(15, 0, 46).Text("4.1.0.7").Finish(),
                       [](std::string_view r) { EXPECT_EQ(ReadRecordText(r), "4.1.0.7"); }});
    records.push_back(
        {"dynamic port status", DynamicPortStatus({"3100", "Client 2", "Call in progress", 1, "DYN"}),
         TRecordBuilder(23, 0, 0).Text("3100").Text("DYN").Text("Call in progress").Text("Client 2").Finish(),
         [](std::string_view r) {
             const TVPStatsItem item = ReadDynamicPortStatus(r);
             EXPECT_EQ(item.PortNo, "3100");
             EXPECT_EQ(item.PortID, "DYN");
             EXPECT_EQ(item.StateText, "Call in progress");
             EXPECT_EQ(item.AllocatedTo, "Client 2");
         }});
    return records;
}

} // namespace

TEST(MgmtRecords, EachServerRecordIsLaidOutFieldByFieldAndReadsBackAsBuilt) {
    for (const ServerRecord& r : serverRecords()) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.built, r.laidOut);
        EXPECT_EQ(static_cast<size_t>(ReadHeader(r.built).Length), r.built.size());
        r.readsBack(r.built);
    }
}

TEST(MgmtRecords, ARecordCutShortIsRefusedWhereverItEnds) {
    for (const ServerRecord& r : serverRecords()) {
        // A confirmation is its header: the four bytes after it carry nothing.
        const size_t read = std::string_view(r.name) == "confirmation" ? kHeaderSize : r.built.size();
        for (size_t n = 0; n < read; ++n)
            EXPECT_THROW(r.readsBack(std::string_view(r.built).substr(0, n)), serverlink::TRecordError)
                << r.name << " cut to " << n << " bytes";
    }
}

TEST(MgmtRecords, CountsTheBytesCannotHoldAreRefusedBeforeAnyEntryIsRead) {
    const struct {
        const char* name;
        std::string record;
        std::function<void(std::string_view)> read;
    } cases[] = {
        {"port information, negative", TRecordBuilder(8, 0, 1).I32(-1).Finish(),
         [](std::string_view r) { ReadPortInformation(r); }},
        // Two entries of ten bytes at the least do not fit in nineteen.
        {"port information, too many",
         TRecordBuilder(8, 0, 1).I32(2).Text("2001").Text("V1").Byte(true).Finish(),
         [](std::string_view r) { ReadPortInformation(r); }},
        {"statistics ports", TRecordBuilder(9, 0, 1).I32(0).I32(0).I32(0x7FFFFFFF).Finish(),
         [](std::string_view r) { ReadStatistics(r); }},
        {"statistics clients",
         TRecordBuilder(9, 0, 1).I32(0).I32(0).I32(0).I32(0).I32(0).I32(0x7FFFFFFF).Finish(),
         [](std::string_view r) { ReadStatistics(r); }},
        {"port configuration devices",
         TRecordBuilder(10, 3, 1).Text("").I32(0).I32(0x7FFFFFFF).Text("3001").Finish(),
         [](std::string_view r) { ReadPortConfiguration(r); }},
        {"port configuration write", TRecordBuilder(10, 4, 1).Text("").I32(0x7FFFFFFF).Text("3001").Finish(),
         [](std::string_view r) { ReadPortConfigurationWrite(r); }},
        {"text longer than the record", TRecordBuilder(15, 0, 1).I32(5).Text("").Finish(),
         [](std::string_view r) { ReadRecordText(r); }},
    };
    for (const auto& c : cases)
        EXPECT_THROW(c.read(c.record), serverlink::TRecordError) << c.name;
    // Entries of the smallest size that just fit are read.
    const std::string fits = TRecordBuilder(8, 0, 1)
                                 .I32(2)
                                 .Text("")
                                 .Text("")
                                 .Byte(false)
                                 .Byte(false)
                                 .Text("")
                                 .Text("")
                                 .Byte(false)
                                 .Byte(true)
                                 .Finish();
    ASSERT_EQ(ReadPortInformation(fits).size(), 2u);
    EXPECT_TRUE(ReadPortInformation(fits)[1].Monitored);
}

TEST(MgmtRecords, ATextCountOfZeroOrLessIsAnEmptyText) {
    for (const int32_t count : {0, -1, INT32_MIN}) {
        const std::string r = TRecordBuilder(15, 0, 1).I32(count).I32(77).Finish();
        TRecordFields f(r);
        EXPECT_EQ(f.Text(), "") << count;
        EXPECT_EQ(f.I32(), 77) << count;
    }
}

TEST(MgmtRecords, TheSettingsLayoutsReadBackIntoAnotherSettingsObject) {
    platform::Registry registry("/nonexistent/mgmt_records/registry.txt");
    TApplicationSettings sent(registry);
    sent.VoiceServerName = "vhb1";
    sent.ServicePortNo = 7400;
    sent.PortSetupType = "PORT ONLY";
    sent.DatabaseName = "VHB";
    sent.DatabaseLocation = "/data/";
    sent.DefaultPhrasesLocation = "/data/default/";
    sent.UserPhrasesLocation = "/data/user/";
    sent.SystemPhrasesLocation = "/data/system/";
    sent.ScriptsLocation = "/data/scripts/";
    sent.IncludeEATSystemPhrases = true;
    sent.LoggingOn = true;
    sent.LogFileName = "/data/Log/Log.Txt";
    sent.LogTapiWave = true;
    sent.LogDigit = true;
    sent.LogCT = true;
    sent.MaximumLogLines = 150000;
    sent.MaximumLogFiles = 9;
    sent.PortAllocation = "Terminal";
    sent.AutoRestartDelay = 4000;
    sent.AutoStartDelay = 700;
    sent.AutoStart = true;

    const auto same = [&](const TApplicationSettings& got, bool reply) {
        EXPECT_EQ(got.VoiceServerName, sent.VoiceServerName);
        EXPECT_EQ(got.ServicePortNo, sent.ServicePortNo);
        EXPECT_EQ(got.PortSetupType, reply ? sent.PortSetupType : "");
        EXPECT_EQ(got.DatabaseName, reply ? sent.DatabaseName : "");
        EXPECT_EQ(got.PortAllocation, reply ? sent.PortAllocation : "");
        EXPECT_EQ(got.DatabaseLocation, sent.DatabaseLocation);
        EXPECT_EQ(got.DefaultPhrasesLocation, sent.DefaultPhrasesLocation);
        EXPECT_EQ(got.UserPhrasesLocation, sent.UserPhrasesLocation);
        EXPECT_EQ(got.SystemPhrasesLocation, sent.SystemPhrasesLocation);
        EXPECT_EQ(got.ScriptsLocation, sent.ScriptsLocation);
        EXPECT_EQ(got.IncludeEATSystemPhrases, sent.IncludeEATSystemPhrases);
        EXPECT_EQ(got.LoggingOn, sent.LoggingOn);
        EXPECT_EQ(got.LogFileName, sent.LogFileName);
        EXPECT_EQ(got.LogTapiWave, sent.LogTapiWave);
        EXPECT_EQ(got.LogDB, sent.LogDB);
        EXPECT_EQ(got.LogDigit, sent.LogDigit);
        EXPECT_EQ(got.LogComms, sent.LogComms);
        EXPECT_EQ(got.LogVoice, sent.LogVoice);
        EXPECT_EQ(got.LogCT, sent.LogCT);
        EXPECT_EQ(got.MaximumLogLines, sent.MaximumLogLines);
        EXPECT_EQ(got.MaximumLogFiles, sent.MaximumLogFiles);
        EXPECT_EQ(got.AutoRestartDelay, sent.AutoRestartDelay);
        EXPECT_EQ(got.AutoStartDelay, sent.AutoStartDelay);
        EXPECT_EQ(got.AutoRestart, sent.AutoRestart);
        EXPECT_EQ(got.AutoStart, sent.AutoStart);
    };
    const std::string reply = SettingsReply(sent, 5);
    EXPECT_EQ(ReadHeader(reply).Type, type(K::SRV_EVENT_REGISTRY));
    EXPECT_EQ(ReadHeader(reply).SubType, kRegistryRead);
    TApplicationSettings shown(registry);
    int32_t totalPorts = -1;
    ReadSettingsReply(reply, shown, &totalPorts);
    EXPECT_EQ(totalPorts, 0); // the server sends 0 in "Total Ports"
    same(shown, true);

    const std::string write = SettingsWrite(sent, 6);
    EXPECT_EQ(ReadHeader(write).SubType, kRegistryWrite);
    TApplicationSettings taken(registry);
    ReadSettingsWrite(write, taken);
    same(taken, false);

    for (size_t n = kHeaderSize; n < reply.size(); ++n)
        EXPECT_THROW(ReadSettingsReply(std::string_view(reply).substr(0, n), shown), serverlink::TRecordError)
            << n;
}

TEST(MgmtRecords, APortConfigurationWriteReadsBackAsBuilt) {
    const TPortConfigWrite sent{"Rotate", {{"3001", "D1"}, {"", "skipped"}}};
    const std::string r = PortConfigurationWrite(8, sent);
    EXPECT_EQ(r, TRecordBuilder(10, 4, 8)
                     .Text("Rotate")
                     .I32(2)
                     .Text("3001")
                     .Text("D1")
                     .Text("")
                     .Text("skipped")
                     .Finish());
    const TPortConfigWrite got = ReadPortConfigurationWrite(r);
    EXPECT_EQ(got.PortAllocation, sent.PortAllocation);
    EXPECT_EQ(got.Ports, sent.Ports);
}

TEST(MgmtRecords, AConfirmationsDataIsReadByItsKindAndOnlyWhenItIsThere) {
    struct Case {
        std::string record;
        TConfirmationData expected;
    };
    auto withData = [](int32_t kind, std::string_view value) {
        std::string r = TRecordBuilder(SRV_EVENT_CONFIRMATION, 1, 5).I32(0).I32(kind).Finish();
        r.append(value);
        r[0] = static_cast<char>(r.size());
        return r;
    };
    const std::vector<Case> cases = {
        {Confirmation(5), {}},                         // the server's own: 16 bytes, no data
        {withData(0, "a text"), {"a text", 0, false}}, // a text fills the rest
        {withData(1, std::string("\x07\0\0\0", 4)), {"", 7, false}},
        {withData(2, std::string("\x01", 1)), {"", 0, true}},
        {withData(9, "x"), {}}, // an unknown kind carries nothing
    };
    for (const Case& c : cases) {
        const TConfirmationData d = ReadConfirmation(c.record);
        EXPECT_EQ(d.Text, c.expected.Text);
        EXPECT_EQ(d.Int, c.expected.Int);
        EXPECT_EQ(d.Bool, c.expected.Bool);
    }
    // An integer cut short is refused, not read past the record.
    EXPECT_THROW(ReadConfirmation(withData(1, "\x07")), serverlink::TRecordError);
}
