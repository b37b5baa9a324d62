/*
 * Writes console logs through the free logging functions and reads the finished files back line by
 * line. GP_CreateLogs sets the logs up from the registry settings, and lines count only between
 * GP_StartLogging and GP_StopLogging, so the tests change settings first and read after the stop.
 * A manual clock stands still at one moment, which makes each time stamp known in advance. The
 * tests cover quoting and escaping, the logging switch, the driver trace file, the change from
 * file to file and several threads writing at once.
 */
#include "console/model/console_log.h"

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "platform/clock.h"
#include "platform/thread.h"
#include "test_support.h"

namespace console::testing {
namespace {

platform::WallTime at(int y, int mo, int d, int h, int mi, int s, int ms) {
    return platform::fromDateTime(platform::encodeDateTime({y, mo, d, h, mi, s, ms}));
}

class ConsoleLogTest : public ConsoleModelTest {
protected:
    void SetUp() override {
        ConsoleModelTest::SetUp();
        // Appears in the log as 03/02/09 14:05:09.007: day first, two-digit year, milliseconds
        // filled up to three digits.
        clock.setWall(at(2009, 2, 3, 14, 5, 9, 7));
        settings().LoggingOn = true;
        settings().ServerBasedCallControl = true;
        // The files on disk carry a number before the extension, so this setting leads to
        // DSKlog_0001.txt.
        settings().GeneralLogFile = "DSKlog.txt";
        settings().SetLogLocation((root / "Log").string());
        settings().MaximumLogFiles = 10;
        settings().MaximumLogLines = 30000;
    }
    TRegistryObject& settings() { return *context.G_Operator_Registry; }
    std::filesystem::path logFile(const char* name = "DSKlog_0001.txt") { return root / "Log" / name; }

    platform::ManualClock clock;
    // Declared after the clock, so it is destroyed first and the clock in use never outlives its
    // object.
    platform::ScopedClock useClock{clock};
};

TEST_F(ConsoleLogTest, LineHasTheTimeStampAndTheQuotedFields) {
    GP_CreateLogs("4.2.0");
    GP_StartLogging();
    ASSERT_TRUE(GP_LoggingOn());
    GP_LogFields({"GP_CLDeleteCall", "Remove call from list:CurrentCallList", "IP Call ID:12"});
    // GP_LogEvent writes its text as given, so the caller brings the quotes; GP_LogFields quotes
    // each field and adds the commas.
    GP_LogEvent("\"raw\",\"text\"");
    EXCEPTION("GP_AutoMsgBox", "Access violation");
    GP_StopLogging();
    EXPECT_EQ(readLines(logFile()),
              (std::vector<std::string>{
                  "\"Logging Started\",\"Version: DSK.4.2.0\"",
                  "03/02/09 14:05:09.007->\"GP_CLDeleteCall\",\"Remove call from list:CurrentCallList\",\"IP "
                  "Call ID:12\"",
                  "03/02/09 14:05:09.007->\"raw\",\"text\"",
                  "03/02/09 14:05:09.007->\"EXCEPTION\",\"GP_AutoMsgBox\",\"Access violation\""}));
    struct stat st {};
    ASSERT_EQ(::stat(logFile().c_str(), &st), 0);
    // The log is readable and writable for its owner only. The mask removes the file type bits
    // from the mode.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(std::filesystem::exists(logFile("CT_Debug_0001.Txt")));
}

TEST_F(ConsoleLogTest, PeerTextCannotEndAFieldOrALine) {
    struct Case {
        std::string text, field;
    };
    // A quote is doubled, and control characters become \x with two hex digits, while bytes above
    // 7F stay as they are. The explicit length of 6 keeps the zero byte and what follows it; a
    // plain literal would end after "b".
    const std::vector<Case> cases = {
        {"Smith", "\"Smith\""},
        {"a\",\"EXCEPTION", "\"a\"\",\"\"EXCEPTION\""},
        {"one\r\n03/02/09 00:00:00.000->\"forged\"",
         "\"one\\x0D\\x0A03/02/09 00:00:00.000->\"\"forged\"\"\""},
        {std::string("t\tb\0e\x7F", 6), "\"t\\x09b\\x00e\\x7F\""},
        {"C:\\Log \x80\xE9", "\"C:\\Log \x80\xE9\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogField(c.text), c.field) << c.text;

    GP_CreateLogs("1");
    GP_StartLogging();
    GP_LogFields({"EVT_Process_Contact", "Name:" + cases[2].text});
    GP_StopLogging();
    const auto lines = readLines(logFile());
    // The opening line and one entry: the CR and LF inside the name did not start a line of their
    // own.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "03/02/09 14:05:09.007->\"EVT_Process_Contact\",\"Name:one\\x0D\\x0A03/02/09 "
                        "00:00:00.000->\"\"forged\"\"\"");
}

TEST_F(ConsoleLogTest, NothingIsWrittenWithoutLoggingOnOrBeforeStart) {
    settings().LoggingOn = false;
    GP_CreateLogs("1");
    GP_StartLogging();
    GP_LogEvent("\"lost\"");
    EXPECT_FALSE(GP_LoggingOn());
    EXPECT_FALSE(std::filesystem::exists(logFile()));

    // Switching it on takes effect with the next start only.
    settings().LoggingOn = true;
    GP_LogEvent("\"still lost\"");
    EXPECT_FALSE(std::filesystem::exists(logFile()));
    GP_StartLogging();
    GP_LogEvent("\"kept\"");
    GP_StopLogging();
    GP_LogEvent("\"after stop\"");
    const auto lines = readLines(logFile());
    // Only the opening line and "kept" are there; what was logged before the start or after the
    // stop is dropped, not saved up.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "03/02/09 14:05:09.007->\"kept\"");
}

TEST_F(ConsoleLogTest, CTDebugLogOnlyWithoutServerBasedCallControl) {
    settings().ServerBasedCallControl = false;
    GP_CreateLogs("1");
    ASSERT_NE(context.G_CTDebugLog, nullptr);
    GP_StartLogging();
    // Trace lines are written as they come, without time stamp or quotes.
    context.G_CTDebugLog->WriteTrace("driver line");
    GP_StopLogging();
    EXPECT_EQ(readLines(logFile("CT_Debug_0001.Txt")),
              (std::vector<std::string>{"\"Logging Started\",\"Version: DSK.1\"", "driver line"}));
}

TEST_F(ConsoleLogTest, LogFilesFollowTheSettings) {
    settings().GeneralLogFile = "Console.log";
    settings().MaximumLogLines = 2;
    settings().MaximumLogFiles = 2;
    GP_CreateLogs("1");
    GP_StartLogging();
    for (int i = 1; i <= 5; ++i)
        GP_LogFields({"Line", std::to_string(i)});
    GP_StopLogging();
    // Two lines a file, two files: line 5 began the first file again.
    EXPECT_EQ(readLines(logFile("Console_0001.log")),
              (std::vector<std::string>{"\"Logging Started\",\"Version: DSK.1\"",
                                        "03/02/09 14:05:09.007->\"Line\",\"5\""}));
    EXPECT_EQ(readLines(logFile("Console_0002.log")).size(), 3u);
    // The file without a number holds the number of the file in use, here 1 after the return to
    // the first.
    EXPECT_EQ(readLines(logFile("Console.log")), (std::vector<std::string>{"1"}));
}

TEST_F(ConsoleLogTest, ThreadsWriteWholeLines) {
    GP_CreateLogs("1");
    GP_StartLogging();
    std::vector<std::unique_ptr<platform::FunctionThread>> threads;
    for (int t = 0; t < 4; ++t) {
        threads.push_back(std::make_unique<platform::FunctionThread>("log" + std::to_string(t), [t](auto&) {
            for (int i = 0; i < 200; ++i)
                GP_LogFields({"Worker", "Thread:" + std::to_string(t), "Line:" + std::to_string(i)});
        }));
        threads.back()->start();
    }
    // The threads must be done before logging stops, or their remaining lines would be dropped.
    for (auto& t : threads)
        ASSERT_TRUE(t->waitFor(std::chrono::seconds(20)));
    GP_StopLogging();
    const auto lines = readLines(logFile());
    // Four threads with 200 lines each, plus the opening line.
    ASSERT_EQ(lines.size(), 801u);
    for (size_t i = 1; i < lines.size(); ++i)
        ASSERT_EQ(lines[i].rfind("03/02/09 14:05:09.007->\"Worker\",\"Thread:", 0), 0u) << lines[i];
}

} // namespace
} // namespace console::testing
