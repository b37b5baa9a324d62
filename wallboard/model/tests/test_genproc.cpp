#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "platform/loop.h"
#include "wallboard/context.h"
#include "wallboard/genproc.h"
#include "wallboard_test_dir.h"

namespace wallboard {
namespace {

using testing::readFile;
using testing::TTestFolder;

TEST(WallboardCodeNames, NamesAndUnknownCodes) {
    struct TCase {
        std::string (*name)(int32_t);
        int32_t code;
        const char* expected;
    } cases[] = {
        {GP_GetEventName, 1, "QDX_EVENT_CONNECTION"},
        {GP_GetEventName, 17, "QDX_EVENT_CONFIGURATION"},
        {GP_GetEventName, 6, "Unknown(6)"},
        {GP_GetConnectionStateName, 4, "QDXCS_DISCONNECTIONFAIL"},
        {GP_GetConnectionStateName, 0, "Unknown(0)"},
        {GP_GetErrorCodeName, 0, "QDXEC_UNKNOWN"},
        {GP_GetErrorCodeName, 14, "QDXEC_INVALIDREFERENCE"},
        {GP_GetErrorCodeName, 5, "Unknown(5)"},
        {GP_GetConnectResultName, 3, "QDXRC_LOGIN"},
        {GP_GetConfigurationEventType, 8, "QDXCTE_AGENTOPTIONS"},
        {GP_GetConfigurationEventType, 101, "QDXCTE_CONFIGURATION_END"},
        {GP_GetRealtimeEventType, 105, "QDXRTE_BROADCAST_STATS"},
        {GP_GetRealtimeEventType, -1, "Unknown(-1)"},
        {GP_GetClientType, 4, "QDXCLT_CONSOLE"},
        {GP_GetClientType, 1, "Unknown(1)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.name(c.code), c.expected) << c.code;
}

TEST(WallboardConversions, AddressesTimesAndBooleans) {
    EXPECT_TRUE(IsIPAddress("10.1.2.3"));
    EXPECT_TRUE(IsIPAddress("1.2.3."));
    EXPECT_FALSE(IsIPAddress("abcde.1.2.3"));
    EXPECT_FALSE(IsIPAddress("1.2.3"));
    EXPECT_FALSE(IsIPAddress(""));
    EXPECT_EQ(TimeOnWindowText(605), "10:05");
    EXPECT_EQ(TimeOnWindowText(59), "0:59");
    EXPECT_EQ(TimeOnWindowText(7200), "120:00");
    EXPECT_EQ(ReturnBoolAsString(true) + ReturnBoolAsString(false), "YesNo");
    EXPECT_EQ(ReturnBoolAsYesNo(true) + ReturnBoolAsYesNo(false), "YESNO");
    EXPECT_TRUE(ReturnStringAsBool("yes"));
    EXPECT_FALSE(ReturnStringAsBool("True"));
    for (const char* yes : {"YES", "true", "On"})
        EXPECT_TRUE(GetIniBool(yes)) << yes;
    for (const char* no : {"no", "1", "", " on"})
        EXPECT_FALSE(GetIniBool(no)) << no;
}

TEST(WallboardExceptionLog, LinesAreAppendedAndEscaped) {
    TTestFolder dir;
    TExceptionLog log(dir / "state/wb_excp.txt");
    log.LogException("TQInfoList.AddACDQueue", "bad \"ref\"\nforged line");
    log.LogException("TLogForm.Open1Click", "");
    const std::string text = readFile(log.File());
    const std::regex expected(
        "Exception Raised By -> TQInfoList\\.AddACDQueue : bad \"\"ref\"\"\\\\x0Aforged line : "
        "\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\n"
        "Unknown Exception Raised By -> TLogForm\\.Open1Click :  : \\d\\d/\\d\\d/\\d{4} "
        "\\d\\d:\\d\\d:\\d\\d\n");
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
    EXPECT_EQ(std::filesystem::status(log.File()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(WallboardExceptionLog, ASymlinkWhereTheLogGoesIsNotFollowed) {
    TTestFolder dir;
    const auto victim = dir / "victim.txt";
    { std::ofstream(victim) << "keep\n"; }
    std::filesystem::create_directories(dir / "state");
    std::filesystem::create_symlink(victim, dir / "state/wb_excp.txt");
    TExceptionLog log(dir / "state/wb_excp.txt");
    log.LogException("Genproc.ReturnStringAsBool", "boom");
    EXPECT_EQ(readFile(victim), "keep\n");
}

TEST(WallboardExceptionLog, DefaultFileIsInTheUsersStateFolder) {
    const char* old = std::getenv("XDG_STATE_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_STATE_HOME", "/tmp/state-of-user", 1);
    EXPECT_EQ(TExceptionLog::DefaultFile(), "/tmp/state-of-user/callplexa/wb_excp.txt");
    if (old)
        ::setenv("XDG_STATE_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");
}

class WallboardTraceChordTest : public ::testing::Test {
protected:
    TTestFolder dir;
    platform::PollLoop loop;
    std::unique_ptr<TWallboardContext> context;
    void SetUp() override {
        context = std::make_unique<TWallboardContext>(
            TWallboardPaths{dir / "registry.txt", dir / "state/wb_excp.txt"});
        context->MainSettings().GeneralLogLocation = (dir / "trace").string() + "/";
    }
};

TEST_F(WallboardTraceChordTest, ChordSwitchesTracingOnAndOff) {
    TWallboardContext& c = *context;
    EXPECT_EQ(c.Caption(), "VEL Plexa Wallboard");
    EXPECT_FALSE(c.TraceChord('d', true, true, true));   // Shift held: nothing
    EXPECT_FALSE(c.TraceChord('X', true, true, false));  // another letter
    EXPECT_FALSE(c.TraceChord('D', true, false, false)); // Alt missing
    EXPECT_FALSE(c.MainSettings().LoggingOn);
    EXPECT_FALSE(c.Debug().LoggingOpen());

    EXPECT_TRUE(c.TraceChord('d', true, true, false));
    EXPECT_TRUE(c.MainSettings().LoggingOn);
    EXPECT_TRUE(c.Debug().LoggingOpen());
    EXPECT_TRUE(c.Debug().Trace().Running());
    EXPECT_EQ(c.Caption(), "VEL Plexa Wallboard - Debug Mode");
    c.WriteDebugLog("\"TWallboardForm.Tile1Click\"");
    const std::string file = c.Debug().Trace().TraceFilePath();

    EXPECT_TRUE(c.TraceChord('D', true, true, false)); // the second chord: off, file closed
    EXPECT_FALSE(c.MainSettings().LoggingOn);
    EXPECT_FALSE(c.Debug().LoggingOpen());
    EXPECT_FALSE(c.Debug().Trace().Running());
    c.WriteDebugLog("\"not written\"");
    const std::string text = readFile(file);
    EXPECT_NE(text.find("->\"Logging Started\",\"Build 061 (4.1.0)\""), std::string::npos) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}->"
                                                   "\"TWallboardForm\\.Tile1Click\"")))
        << text;
    EXPECT_EQ(text.find("not written"), std::string::npos);
}

} // namespace
} // namespace wallboard
