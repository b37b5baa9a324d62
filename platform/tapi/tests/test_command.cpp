// The control commands of the simulated switch: tokens, numbers and the replies of a switch.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "command.h"
#include "control_server.h"
#include "platform/tapi_control.h"
#include "switch.h"

using namespace platform::tapisim;

namespace {

// A folder of this run's own for the files the tests write, so that two runs on one machine do
// not write each other's; removed when the run ends.
struct RunFolder {
    RunFolder() {
        // mkdtemp replaces the XXXXXX in place, so the pattern has to be a writable string and
        // holds the real folder name afterwards.
        std::string pattern = ::testing::TempDir() + "tapisim-XXXXXX";
        made = ::mkdtemp(pattern.data()) != nullptr;
        // When no folder could be made, the tests fall back to the shared temporary directory.
        path = made ? pattern + "/" : ::testing::TempDir();
    }
    ~RunFolder() {
        std::error_code ec;
        // The fallback directory is not this run's own, so it must not be deleted. The error_code
        // overload reports a failed removal without throwing out of the destructor.
        if (made)
            std::filesystem::remove_all(path, ec);
    }
    bool made = false;
    std::string path;
};
const std::string& runFolder() {
    // Made on first use and destroyed at normal program exit, so all tests of the run share one
    // folder. Callers append a bare file name, relying on the path ending in a slash.
    static const RunFolder folder;
    return folder.path;
}

// A word without a key is expected with an empty key.
struct TokenCase {
    const char* line;
    std::vector<std::pair<std::string, std::string>> tokens; // key, value
};

TEST(TapisimCommand, TokenizesWordsPairsQuotesAndEscapes) {
    // The first equals sign splits key from value, so v=a=b gives "a=b", while "=a" has nothing
    // before the sign and stays a whole word. Escapes are written twice, once for C++ and once for
    // the tokenizer: the fifth row reaches it as v="\x41\\\"" and yields A, a backslash and a
    // quote.
    const TokenCase cases[] = {
        {"line add", {{"", "line"}, {"", "add"}}},
        {"  line   add\t", {{"", "line"}, {"", "add"}}},
        {"line add name=\"Phone [AB12] 1000\" addresses=1000,1001",
         {{"", "line"}, {"", "add"}, {"name", "Phone [AB12] 1000"}, {"addresses", "1000,1001"}}},
        {"x v=\"10\\t01\"", {{"", "x"}, {"v", "10\t01"}}},
        {"x v=\"\\x41\\\\\\\"\"", {{"", "x"}, {"v", "A\\\""}}},
        {"x v=a=b", {{"", "x"}, {"v", "a=b"}}},
        {"x =a", {{"", "x"}, {"", "=a"}}},
        {"x v=\"\"", {{"", "x"}, {"v", ""}}},
    };
    for (const TokenCase& c : cases) {
        auto tokens = tokenize(c.line, nullptr);
        // Both checks are ASSERTs because the code after them dereferences the result and indexes
        // it by the expected count.
        ASSERT_TRUE(tokens) << c.line;
        ASSERT_EQ(tokens->size(), c.tokens.size()) << c.line;
        for (size_t i = 0; i < c.tokens.size(); ++i) {
            EXPECT_EQ((*tokens)[i].key, c.tokens[i].first) << c.line;
            EXPECT_EQ((*tokens)[i].value, c.tokens[i].second) << c.line;
        }
    }
    // In order: a quote left open, an unknown escape, \x with one digit, \x with digits that are
    // not hexadecimal, and a backslash at the very end.
    for (const char* bad : {"x \"open", "x \"\\q\"", "x \"\\x4\"", "x \"\\xZZ\"", "x \"\\"}) {
        std::string why;
        EXPECT_FALSE(tokenize(bad, &why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
}

TEST(TapisimCommand, ParsesDecimalAndHexadecimalNumbers) {
    // 0X80000049 is 2147483721, too large for a signed 32-bit integer, so the result must be
    // wider. Twenty nines exceed even 64 bits and must give no value instead of a wrapped one. A
    // leading blank is refused, although strtoll would skip it.
    const std::pair<const char*, std::optional<long long>> cases[] = {
        {"10", 10},
        {"0x1F", 31},
        {"0X80000049", 0x80000049LL},
        {"-1", -1},
        {"", std::nullopt},
        {"0x", std::nullopt},
        {"12a", std::nullopt},
        {"-", std::nullopt},
        {" 1", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseNumber(text), expected) << text;
}

TEST(TapisimCommand, RunsCommandsAndReportsErrors) {
    // One switch serves all the rows, so their order matters: later rows use the lines and calls
    // that earlier ones made. Calls number from 256, and the refused call to 9999 uses up no
    // number, which is why the next accepted one is 257. A row inserted in the middle can change
    // the replies expected below it.
    Switch sw;
    struct Case {
        const char* line;
        bool ok;
        // The exact reply, or null where any text starting with "error " will do.
        const char* reply;
    } cases[] = {
        {"", true, "ok"},
        {"# a comment", true, "ok"},
        {"line add name=\"Phone [AB12] 1000\" addresses=1000,1001", true, "ok 0"},
        {"line add name=Second addresses=2000 media=0x8 ext=0x10000", true, "ok 1"},
        {"line add name=x media=banana", false, nullptr},
        {"line address 1 1 \"20\\t01\"", true, "ok"},
        {"line address 7 0 x", false, nullptr},
        {"line remove 9", false, nullptr},
        {"call incoming from=0123456 to=2000 trunk=12", true, "ok 256"},
        {"call incoming from=0123456 to=9999", false, nullptr},
        {"call answer 256", true, "ok"},
        {"call drop 256 mode=0x20", true, "ok"},
        {"call digits 256", false, nullptr},
        {"call busy 256", false, nullptr}, // an incoming call has no far end to be busy
        {"call busy 256 sideways", false, nullptr},
        {"call streams 256 start", true, "ok"},
        {"call streams 256 stop receive", true, "ok"},
        {"call streams 256 sideways", false, nullptr},
        {"call streams 256 start both", false, nullptr},
        {"call transfer 256 to=1000", false, nullptr}, // dropped: nothing to hand on
        {"call transfer 256", false, nullptr},
        {"line close 0", true, "ok"},
        {"line close 9", false, nullptr},
        {"call incoming from=0123 to=2000 reason=0x40 redirecting=\"30 00\"", true, "ok 257"},
        {"switch dialsteps on", true, "ok"},
        {"switch dialsteps", false, nullptr},
        {"switch statesfirst on", true, "ok"},
        {"forward 0 0 1= 0x10=3000", true, "ok"},
        {"forward 0 0", true, "ok"},
        {"forward 0 5 1=", false, nullptr},
        {"forward 0 0 x=3000", false, nullptr},
        {"forward 0", false, nullptr},
        {"notice 0 1 2 3", true, "ok"},
        {"switch outofservice", true, "ok"},
        {"call incoming from=1 to=1000", false, nullptr},
        {"switch sideways", false, nullptr},
        {"reply lineAnswer delay=250", true, "ok"},
        {"reply lineAnswer error=0x8000001C", true, "ok"},
        {"reply lineAnswer sometimes", false, nullptr},
        {"reply proceeding never", true, "ok"},
        {"fail lineOpenA error=0x80000049 device=1 count=-1", true, "ok"},
        {"fail lineOpenA device=1", false, nullptr},
        {"line remove 1", true, "ok"},
        {"frobnicate", false, nullptr},
        {"key=value", false, nullptr},
    };
    for (const Case& c : cases) {
        CommandResult r = runCommand(sw, c.line);
        EXPECT_EQ(r.ok, c.ok) << c.line << " -> " << r.reply;
        // rfind with position 0 can match only at the start of the reply, so this is a prefix
        // test.
        if (c.reply)
            EXPECT_EQ(r.reply, c.reply) << c.line;
        else
            EXPECT_EQ(r.reply.rfind("error ", 0), 0u) << c.line << " -> " << r.reply;
    }
}

TEST(TapisimCommand, LogListsEveryRequestOneALine) {
    Switch sw;
    uint32_t version = 0;
    LINEEXTENSIONID ext{};
    sw.negotiateApi(1, 0, 0x10003, 0x20001, &version, &ext);
    // A new switch has no call 7, yet the request must be listed: the log records what was asked,
    // not what succeeded.
    sw.callInfo(7, nullptr);
    CommandResult r = runCommand(sw, "log");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(
        r.reply,
        "ok 2\nlineNegotiateAPIVersion device=0 low=0x10003 high=0x20001\nlineGetCallInfoA call=0x7 size=0");
    EXPECT_TRUE(runCommand(sw, "log clear").ok);
    // The count is 0 again, which also shows that the log commands do not log themselves.
    EXPECT_EQ(runCommand(sw, "log").reply, "ok 0");
}

TEST(TapisimCommand, ConfigurationFileRunsEveryLineAndNamesTheFailingOne) {
    // The tapisim_ functions work on state that outlives a test, so each test using them resets it
    // before and after.
    tapisim_reset();
    std::string path = runFolder() + "tapisim_config.txt";
    {
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("# two lines\nline add name=A addresses=1000\n\nline add name=B addresses=2000\n", f);
        std::fclose(f);
    }
    char error[128] = "";
    EXPECT_EQ(tapisim_load_config(path.c_str(), error, sizeof error), 0) << error;
    char reply[64];
    // The comment and the blank line add nothing, so the two lines are devices 0 and 1. Removing 1
    // succeeds, and 2 does not exist.
    EXPECT_EQ(tapisim_command("line remove 1", reply, sizeof reply), 0);
    EXPECT_EQ(tapisim_command("line remove 2", reply, sizeof reply), -1);
    {
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fputs("line add name=C\nline add media=x\nline add name=D\n", f);
        std::fclose(f);
    }
    EXPECT_EQ(tapisim_load_config(path.c_str(), error, sizeof error), -1);
    // File lines are counted from 1, and the command's own error reply follows the position.
    EXPECT_EQ(std::string(error), path + " line 2: error bad number");
    EXPECT_EQ(tapisim_load_config("/no/such/file", error, sizeof error), -1);
    std::remove(path.c_str());
    tapisim_reset();
}

// Files that cannot be loaded stop the load with an error naming the file and line; nothing after
// the failing line runs.
TEST(TapisimCommand, ConfigurationErrorsStopTheLoadAndNameFileAndLine) {
    const std::string dir = runFolder();
    const std::string path = dir + "tapisim_bad_config.txt";
    // The comment is 28 characters over the limit and ends in a real command. A reader that cut it
    // into pieces at the limit would run "line remove 0" as a line of its own and take line A
    // away, leaving one line where two are expected.
    const std::string longComment = "# line remove 0" + std::string(kMaxCommandLine, ' ') + "line remove 0\n";
    struct Case {
        const char* what;
        std::string file;  // the file's text; empty: `name` is used as it is
        std::string name;  // the path given
        std::string error; // start of the error after the path; empty for success
        int linesLeft;     // lines of the switch afterwards (line A is added first)
    } cases[] = {
        {"a line over the limit", "line add name=B\n" + longComment + "line add name=C\n", path,
         " line 2: longer than 65535 bytes", 2},
        {"a line at the limit", "#" + std::string(kMaxCommandLine - 1, 'x') + "\nline add name=B", path, "",
         2},
        {"a failing line", "line add name=B\nline remove 99\nline add name=C\n", path, " line 2: error", 2},
        {"a directory", "", dir, ": not a regular file", 1},
        {"a missing file", "", dir + "no_such_config.txt", ": cannot open: ", 1},
    };
    for (const auto& c : cases) {
        // Every case starts with line A alone, so a result of 1 means the file added nothing, and
        // 2 means B was added but C was not.
        tapisim_reset();
        char reply[64];
        ASSERT_EQ(tapisim_command("line add name=A", reply, sizeof reply), 0);
        // The directory and the missing file are given by name only, so nothing is written for
        // them.
        if (!c.file.empty()) {
            std::FILE* f = std::fopen(path.c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fwrite(c.file.data(), 1, c.file.size(), f);
            std::fclose(f);
        }
        char error[256] = "";
        EXPECT_EQ(tapisim_load_config(c.name.c_str(), error, sizeof error), c.error.empty() ? 0 : -1)
            << c.what;
        // Only the start is compared, which leaves the rest, such as the reason after "cannot
        // open: ", free to vary. On success the whole buffer must still be empty, because the
        // expected string is empty while the cut is as long as the path.
        EXPECT_EQ(std::string(error).substr(0, c.name.size() + c.error.size()),
                  c.error.empty() ? "" : c.name + c.error)
            << c.what;
        int lines = 0;
        // Setting an address succeeds only on a line that exists, so the successes count the
        // lines. With A and B present, ids 0 and 1 succeed and 2 and 3 fail, giving 2. The probe
        // overwrites addresses, which the next reset discards.
        for (int id = 0; id < 4; ++id)
            lines += tapisim_command(("line address " + std::to_string(id) + " 0 x").c_str(), reply,
                                     sizeof reply) == 0;
        EXPECT_EQ(lines, c.linesLeft) << c.what;
    }
    std::remove(path.c_str());
    tapisim_reset();
}

// The environment's configuration: each bad setting is an error naming the variable.
TEST(TapisimCommand, EnvironmentErrorsNameTheVariable) {
    const std::string path = runFolder() + "tapisim_env_config.txt";
    {
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("line add name=A\nline add media=x\nline add name=B\n", f);
        std::fclose(f);
    }
    struct Case {
        // One row points into the path string above, which therefore has to outlive the table and
        // stay unchanged.
        const char* config;
        const char* port;
        // The start of the expected error; empty means that no error may come back, as in the last
        // row, where both variables are set but empty.
        std::string error;
    } cases[] = {
        {"/no/such/tapisim.txt", "", "CALLPLEXA_TAPISIM_CONFIG: /no/such/tapisim.txt: cannot open: "},
        {"/tmp", "", "CALLPLEXA_TAPISIM_CONFIG: /tmp: not a regular file"},
        {path.c_str(), "", "CALLPLEXA_TAPISIM_CONFIG: " + path + " line 2: error bad number"},
        {"", "abc", "CALLPLEXA_TAPISIM_CONTROL_PORT: not a port number: \"abc\""},
        {"", "70000", "CALLPLEXA_TAPISIM_CONTROL_PORT: not a port number: \"70000\""},
        {"", "-1", "CALLPLEXA_TAPISIM_CONTROL_PORT: not a port number: \"-1\""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        tapisim_reset();
        ::setenv(kConfigVariable, c.config, 1);
        ::setenv(kControlPortVariable, c.port, 1);
        const auto error = applyEnvironment();
        // For the row without an error this compares two empty strings and cannot fail, so the
        // has_value() check below is what tests it.
        EXPECT_EQ(error.value_or("").substr(0, c.error.size()), c.error) << c.config << c.port;
        EXPECT_EQ(error.has_value(), !c.error.empty()) << c.config << c.port;
    }
    ::unsetenv(kConfigVariable);
    ::unsetenv(kControlPortVariable);
    std::remove(path.c_str());
    tapisim_reset();
}

} // namespace
