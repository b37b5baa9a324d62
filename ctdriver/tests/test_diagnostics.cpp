// Stuck-call diagnostics and the connection analysis: the provider's trace files copied into a
// new folder of the data root, the record appended to its "info.txt", and the reports.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "operations.h"
#include "platform/registry.h"
#include "session_fixture.h"

using namespace ctdriver;
using namespace fixture;
namespace fs = std::filesystem;

namespace {

const char* const kProviderKey = "\\SOFTWARE\\Cisco Systems, Inc.\\Cisco TSP\\Cisco TSP001";

class Diagnostics : public SimSession {
protected:
    void SetUp() override {
        SimSession::SetUp();
        provider = root / "provider";
        fs::create_directories(provider / "CiscoTSP001Log" / "old");
        write(provider / "CiscoTSP001Log" / "tsp001.log", "trace one\n");
        write(provider / "CiscoTSP001Log" / "tsp002.log", "trace two\n");
        write(root / "secret.txt", "not evidence\n");
        fs::create_symlink(root / "secret.txt", provider / "CiscoTSP001Log" / "link.log");
    }
    static void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
    static std::string read(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The provider's registry value; without `value`, the key is made without it.
    void registerProvider(const std::string* value) {
        platform::Registry registry;
        ASSERT_TRUE(registry.openKey(kProviderKey, true));
        if (value)
            registry.writeString("TRACEFILEPATH", *value);
    }
    std::vector<fs::path> diagnosticsFolders() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(root))
            if (std::regex_match(e.path().filename().string(), std::regex("PL[0-9]{14}")))
                out.push_back(e.path());
        return out;
    }
    void setPrivateService1(int32_t bits) {
        CTEnvironmentProperty p = *env.GetEnvironmentProperty();
        p.PrivateService1 = bits;
        env.SetEnvironmentProperty(p);
    }

    fs::path provider;
};

// The pending entry of a blind transfer whose next request the PBX refuses as a stuck line
// (LINEERR_INVALLINESTATE), with both of its calls known at the device.
TEST_F(Diagnostics, StuckBlindTransferLeavesTheEvidence) {
    const std::string value = provider.string(); // no trailing separator
    registerProvider(&value);
    setPrivateService1(0x10);
    TConnection* held = offer("2001");
    TConnection* consultation = offer("2002");
    ASSERT_TRUE(held && consultation && held->call && consultation->call);
    // Both calls may be gone once the stuck one is processed: what the record shows is kept here.
    const int32_t heldId = held->call->CallID, consultationId = consultation->call->CallID;
    const int32_t heldScid = held->call->SCID, consultationScid = consultation->call->SCID;
    const uint32_t heldHandle = held->callHandle, consultationHandle = consultation->callHandle;

    tapisim_set_reply("lineDevSpecific", TAPISIM_REPLY_ERROR, 0, LINEERR_INVALLINESTATE);
    uint8_t body[8] = {};
    uint32_t request = tapi::lineDevSpecific(hLine, 0, 0, body, sizeof body);
    ASSERT_GT(static_cast<int32_t>(request), 0);
    OnLineEventNode* e =
        env.pending.GenerateOnLineEvent(request, oepBTfr1, heldHandle, consultationHandle, "2003", address);
    ASSERT_NE(e, nullptr);
    const std::string cwd = fs::current_path().string();
    EXPECT_EQ(env.pending.OnlineEventPollingState(e), oesFailed);
    env.pending.DeleteOnlineEvent(e);
    EXPECT_EQ(fs::current_path().string(), cwd);

    std::vector<fs::path> folders = diagnosticsFolders();
    ASSERT_EQ(folders.size(), 1u);
    std::vector<std::string> copied;
    for (const auto& f : fs::directory_iterator(folders[0]))
        copied.push_back(f.path().filename().string());
    std::sort(copied.begin(), copied.end());
    EXPECT_EQ(copied, (std::vector<std::string>{"info.txt", "tsp001.log", "tsp002.log"}));
    EXPECT_EQ(read(folders[0] / "tsp002.log"), "trace two\n");

    char expected[2048];
    std::snprintf(expected, sizeof expected,
                  "DataPointer1=    %X\n"
                  "DataPointer2=    %X\n"
                  "Device=          1000\n"
                  "Process=\t oepBlindTransfer1\n"
                  "InlineInvokeID=  %d\n"
                  "InvokeID=        %X\n"
                  "TAPI Call Handle=\t%X\n\tCall ID=\t%d\n\tState=\t\t8\n\tPrimary Call ID=\t-1\n"
                  "\tSecondary Call ID=\t%d, [0x%X]\n\tCLI=\t\t2001\n\tDDI=\t\t1000\n\tCaller=\t\t000\n"
                  "\tCallee=\t\t1000\n\tOriginalCLI=\t2001\n\tOriginalDDI=\t1000\n"
                  "TAPI Call Handle=\t%X\n\tCall ID=\t%d\n\tState=\t\t8\n\tPrimary Call ID=\t-1\n"
                  "\tSecondary Call ID=\t%d, [0x%X]\n\tCLI=\t\t2002\n\tDDI=\t\t1000\n\tCaller=\t\t000\n"
                  "\tCallee=\t\t1000\n\tOriginalCLI=\t2002\n\tOriginalDDI=\t1000\n"
                  "\n",
                  heldHandle, consultationHandle, static_cast<int32_t>(request), request, heldHandle, heldId,
                  heldScid, static_cast<uint32_t>(heldScid), consultationHandle, consultationId,
                  consultationScid, static_cast<uint32_t>(consultationScid));
    const std::string info = read(folders[0] / "info.txt");
    const size_t firstLine = info.find('\n');
    ASSERT_NE(firstLine, std::string::npos);
    EXPECT_TRUE(
        std::regex_match(info.substr(0, firstLine),
                         std::regex("[0-9]{2}/[0-9]{2}/[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{1,3}")))
        << info;
    EXPECT_EQ(info.substr(firstLine + 1), expected);
    EXPECT_EQ(g_received.count(3, "Exception - LogTAPIError - TSPLog>'tsp00"), 2);
    EXPECT_EQ(g_received.count(3, "Exception - LogTAPIError - ACallID="), 2);
    // Then the stuck call is taken as gone.
    EXPECT_EQ(g_received.count(4, "SetOnlineEventState - oepGeneralStuckCall - Exception - ERROR DETECTED"),
              1);
}

// The same through a blind transfer of the switch: the dialling of its consultation call is
// refused as a stuck line.
TEST_F(Diagnostics, StuckBlindTransferOfTheSwitch) {
    const std::string value = provider.string();
    registerProvider(&value);
    setPrivateService1(0x10);
    address->caps.dwCallFeatures |=
        LINECALLFEATURE_SETUPTRANSFER | LINECALLFEATURE_DIAL | LINECALLFEATURE_COMPLETETRANSF;
    TConnection* c = offer("2001");
    ASSERT_TRUE(c && c->call);
    const uint32_t hCall = c->callHandle;
    const int32_t id = c->call->CallID;
    ASSERT_GT(static_cast<int32_t>(tapi::lineAnswer(hCall, nullptr, 0)), 0);
    ASSERT_TRUE(pumpUntil(
        [&] { return env.calls.byCallId(id) && env.calls.byCallId(id)->state == CALLST_CONNECTED; }));

    tapisim_set_reply("lineDialA", TAPISIM_REPLY_ERROR, 0, LINEERR_INVALLINESTATE);
    EXPECT_EQ(CTAPIBlindTransfer(env, id, "1000", "2003"), ACTE_INVALIDDEVICESTATE);
    std::vector<fs::path> folders = diagnosticsFolders();
    ASSERT_EQ(folders.size(), 1u);
    const std::string info = read(folders[0] / "info.txt");
    char head[128];
    std::snprintf(head, sizeof head, "DataPointer1=    %X\nDataPointer2=    ", hCall);
    EXPECT_NE(info.find(head), std::string::npos) << info;
    EXPECT_NE(info.find("Device=          1000\nProcess=\t oepBlindTransfer1\n"), std::string::npos);
    char block[64];
    std::snprintf(block, sizeof block, "TAPI Call Handle=\t%X\n\tCall ID=\t%d\n", hCall, id);
    EXPECT_NE(info.find(block), std::string::npos);
    // The consultation call was known too: two call blocks.
    size_t blocks = 0;
    for (size_t at = info.find("TAPI Call Handle="); at != std::string::npos;
         at = info.find("TAPI Call Handle=", at + 1))
        ++blocks;
    EXPECT_EQ(blocks, 2u) << info;
    EXPECT_TRUE(fs::exists(folders[0] / "tsp001.log"));
}

TEST_F(Diagnostics, WithoutTheProvidersValueNothingIsMade) {
    struct Case {
        bool key;
        const char* value;
        const char* trace;
    } cases[] = {
        {false, nullptr, "Exception - LogTAPIError - RegOpenKeyEx(CISCO_REGISTRY_TSPI)"},
        {true, nullptr, "Exception - LogTAPIError - RegQueryValueEx(CISCO_REGISTRY_TSPI)"},
        {true, "x", nullptr},
    };
    std::string tooLong(200, 'x');
    cases[2].value = tooLong.c_str();
    cases[2].trace = cases[1].trace;
    for (const Case& c : cases) {
        g_received.clear();
        if (c.key) {
            std::string v = c.value ? c.value : "";
            registerProvider(c.value ? &v : nullptr);
        }
        OnLineEventNode entry;
        env.LogTAPIError(&entry);
        EXPECT_EQ(g_received.count(3, c.trace), 1) << c.trace;
        EXPECT_TRUE(diagnosticsFolders().empty());
    }
}

TEST_F(Diagnostics, PlatformLoggingOfACallAndAMissingTraceFolder) {
    const std::string value = provider.string() + "\\";
    registerProvider(&value);
    TConnection* c = offer("2001");
    ASSERT_TRUE(c && c->call);
    EXPECT_EQ(env.CTAPIHostRequestCall(c->call->CallID, "1000", "CTS_PL:", 7), 0);
    std::vector<fs::path> folders = diagnosticsFolders();
    ASSERT_EQ(folders.size(), 1u);
    std::string info = read(folders[0] / "info.txt");
    EXPECT_EQ(info.find("Process="), std::string::npos);
    EXPECT_EQ(info.find("DataPointer2"), std::string::npos);
    EXPECT_NE(info.find("Device=          1000\nInlineInvokeID=  0\nInvokeID=        0\nTAPI Call Handle="),
              std::string::npos)
        << info;

    // A trace folder that is gone: the diagnostics folder is made, then the run stops.
    fs::remove_all(folders[0]);
    fs::remove_all(provider);
    g_received.clear();
    EXPECT_EQ(env.CTAPIHRPlatformLogging(address, nullptr), 0);
    EXPECT_EQ(g_received.count(3, "Exception - LogTAPIError - INVALID_HANDLE_VALUE"), 1);
    folders = diagnosticsFolders();
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_FALSE(fs::exists(folders[0] / "info.txt"));
}

TEST_F(Diagnostics, ConnectionAnalysisListsCallsLinesAndEveryPendingEntryInKeyOrder) {
    TConnection* c = offer("2001");
    ASSERT_TRUE(c && c->call);
    std::vector<OnLineEventNode*> entries;
    for (uint32_t i = 25; i >= 1; --i)
        entries.push_back(env.pending.GenerateOnLineEvent(0x100 + i, oepGeneral));
    g_received.clear();
    EXPECT_EQ(env.CTAPIConnStatus(), 0);

    std::vector<std::string> texts;
    for (const auto& [level, text] : g_received.texts)
        texts.push_back(text);
    auto at = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) - texts.begin(); };
    ASSERT_LT(at("Call Connection Analysis :-"), at("Line Connection Analysis :-"));
    EXPECT_EQ(texts[at("Call Connection Analysis :-") + 1], "Call Count: =1h");
    char handle[64];
    std::snprintf(handle, sizeof handle, "         Handle: =%Xh", c->callHandle);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string(handle)), 2);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string("         Device: >'1000'")), 2);
    EXPECT_EQ(texts[at("Line = >'Phone [SN1]'") + 3], "   Address = >'1000'");
    size_t next = at("InvokeIDs Count: =19h");
    ASSERT_LT(next, texts.size());
    for (uint32_t i = 1; i <= 25; ++i) {
        char id[32];
        std::snprintf(id, sizeof id, "InvokeID = =%Xh", 0x100 + i);
        EXPECT_EQ(texts[next + 1 + (i - 1) * 5], id);
    }
    for (OnLineEventNode* e : entries)
        env.pending.DeleteOnlineEvent(e);
}

} // namespace
