/*
 * Runs TRuntimeTraceLogging on real files in a temporary folder and checks what it leaves on disk.
 * A control file holds the number of the trace file in use; a start reads it, moves on to the next
 * number and empties that file, and writing moves on again once the line limit is reached. The
 * fixture points CALLPLEXA_ROOT at its own folder before a test body makes a logger, so the
 * default trace folder lies inside it. The tests then read the files back, often while the logger
 * is still running.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "platform/testing/file_size_limit.h"
#include "platform/testing/special_files.h"
#include "serverlink/trace_log.h"

namespace serverlink {
namespace {

namespace fs = std::filesystem;

class TraceLog : public ::testing::Test {
protected:
    // The process id and the test name keep the folders of tests running side by side apart. Only
    // the root is made here, so in most tests the Trace folder exists only once the logger has
    // made it.
    void SetUp() override {
        root = fs::temp_directory_path() / ("sltrace_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        ::setenv("CALLPLEXA_ROOT", root.c_str(), 1);
        folder = (root / "Trace").string() + "/";
    }
    void TearDown() override { fs::remove_all(root); }

    // A missing file gives an empty list, just as an empty file does, and a final newline adds no
    // extra element.
    static std::vector<std::string> lines(const std::string& path) {
        std::vector<std::string> out;
        std::ifstream in(path);
        for (std::string l; std::getline(in, l);)
            out.push_back(l);
        return out;
    }
    // at(0) throws when the control file is missing or empty, which fails the test instead of
    // comparing with nothing.
    std::string control() { return lines(folder + "trace.log").at(0); }

    fs::path root;
    std::string folder;
};

TEST_F(TraceLog, FirstStartWritesNumberOneAndTheHeader) {
    TRuntimeTraceLogging log;
    EXPECT_EQ(log.Folder(), folder);
    log.HeaderLine = "start of run";
    ASSERT_TRUE(log.StartLogging());
    EXPECT_TRUE(log.Running());
    log.WriteTrace("line one");
    EXPECT_EQ(control(), "1");
    // Read while the log is still running, so each line must have reached the file by the time
    // WriteTrace returns.
    EXPECT_EQ(lines(folder + "trace_0001.log"), (std::vector<std::string>{"start of run", "line one"}));
    struct stat st {};
    ASSERT_EQ(::stat((folder + "trace_0001.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((folder + "trace.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    log.StopLogging();
    log.WriteTrace("after stop");
    EXPECT_EQ(lines(folder + "trace_0001.log").size(), 2u);
}

// A full disk loses trace lines; the loss is said once, on standard error.
TEST_F(TraceLog, LinesLostToAFullDiskAreSaidOnce) {
    // Each line takes 31 bytes with its newline: six make 186, and the seventh would reach 217,
    // past the limit of 200. Many of the 20 writes therefore fail, not just one.
    const std::string said = platform::testing::standardErrorWhenFilesStopAt(200, [] {
        TRuntimeTraceLogging log;
        if (!log.StartLogging())
            ::_exit(3);
        for (int i = 0; i < 20; ++i)
            log.WriteTrace(std::string(30, 'x'));
    });
    // The whole text is compared, so a second message would fail the test.
    EXPECT_EQ(said, "log lines are being lost: cannot write " + folder + "trace_0001.log: File too large\n");
}

// A FIFO or a socket at the control file or at the trace file is refused, never waited on: the
// trace does not run, the start says so once on standard error, and nothing is made in its place.
TEST_F(TraceLog, ASpecialFileAtItsFilesIsRefusedAtOnce) {
    using platform::testing::SpecialFile;
    for (const SpecialFile kind : {SpecialFile::Fifo, SpecialFile::Socket})
        for (const char* name : {"trace.log", "trace_0001.log"}) {
            SCOPED_TRACE(std::string(specialFileName(kind)) + " at " + name);
            // A folder of its own each (a loss is said once per file), short for a socket's name.
            const std::string at =
                (root / ((kind == SpecialFile::Fifo ? "f" : "s") + std::string(name).substr(5, 1))).string() +
                "/";
            // Character 5 is '.' in trace.log and '_' in trace_0001.log, so the four folders are
            // f., f_, s. and s_.
            ASSERT_TRUE(platform::testing::makeSpecialFile(at + name, kind));
            TRuntimeTraceLogging log;
            log.SetFolder(at);
            // Starts as true so that a StartLogging that never returned a result cannot pass for a
            // refusal.
            bool started = true;
            std::string said;
            EXPECT_TRUE(platform::testing::returnsWithoutAPeer(at + name, [&] {
                ::testing::internal::CaptureStderr();
                started = log.StartLogging();
                said = ::testing::internal::GetCapturedStderr();
            }));
            EXPECT_FALSE(started);
            EXPECT_FALSE(log.Running());
            EXPECT_NE(said.find(at + name + ": not a regular file"), std::string::npos) << said;
            struct stat st {};
            // lstat looks at the entry itself: the FIFO or socket must still be there, not
            // replaced by a regular file.
            EXPECT_TRUE(::lstat((at + name).c_str(), &st) == 0 && !S_ISREG(st.st_mode));
        }
}

TEST_F(TraceLog, RollsOverAfterTheLineLimitAndWrapsAfterMaxFiles) {
    TRuntimeTraceLogging log;
    log.SetMaxFiles(3);
    log.SetLinesPerFile(2);
    log.WriteTrace("before start"); // nothing is open yet
    ASSERT_TRUE(log.StartLogging());
    for (int i = 1; i <= 7; ++i)
        log.WriteTrace("L" + std::to_string(i));
    // Files 1, 2, 3 took two lines each; the seventh line wrapped round to file 1.
    EXPECT_EQ(lines(folder + "trace_0001.log"), std::vector<std::string>{"L7"});
    EXPECT_EQ(lines(folder + "trace_0002.log"), (std::vector<std::string>{"L3", "L4"}));
    EXPECT_EQ(lines(folder + "trace_0003.log"), (std::vector<std::string>{"L5", "L6"}));
    EXPECT_EQ(control(), "1");
    EXPECT_FALSE(fs::exists(folder + "trace_0004.log"));
    log.StopLogging();
    // The next start takes the file after the one in use.
    ASSERT_TRUE(log.StartLogging());
    // The control file held 1, so this start takes 2, whose L3 and L4 are emptied.
    EXPECT_EQ(log.FileNumber(), 2);
    EXPECT_TRUE(lines(folder + "trace_0002.log").empty());
}

// The next number is the stored one plus one, or 1 when that passes the maximum or the text is no
// number: 4 of 10 gives 5, 10 of 10 gives 1.
TEST_F(TraceLog, ControlFileValuesDecideTheNextNumber) {
    struct Case {
        std::string stored;
        int64_t maxFiles;
        int32_t expected;
    } cases[] = {{"4", 10, 5}, {"10", 10, 1}, {"not a number", 10, 1}, {"7", 0, 1}, {"", 10, 1}};
    for (const auto& c : cases) {
        fs::create_directories(folder);
        std::ofstream(folder + "trace.log") << c.stored << "\n";
        // Old text in the expected file makes the emptying visible.
        std::ofstream(folder + TRuntimeTraceLogging::TraceFileName("trace.log", c.expected)) << "old\n";
        // A new logger for each case, so the number can come only from the control file.
        TRuntimeTraceLogging log;
        log.SetMaxFiles(c.maxFiles);
        ASSERT_TRUE(log.StartLogging());
        EXPECT_EQ(log.FileNumber(), c.expected) << c.stored;
        EXPECT_EQ(control(), std::to_string(c.expected));
        EXPECT_TRUE(lines(log.TraceFilePath()).empty()) << "an old file of that number is emptied";
    }
}

TEST_F(TraceLog, NamesFoldersAndLimits) {
    // The number goes before the extension, padded to at least four digits and never cut; without
    // an extension it ends the name.
    EXPECT_EQ(TRuntimeTraceLogging::TraceFileName("log.txt", 1), "log_0001.txt");
    EXPECT_EQ(TRuntimeTraceLogging::TraceFileName("Log.Txt", 12), "Log_0012.Txt");
    EXPECT_EQ(TRuntimeTraceLogging::TraceFileName("trace.log", 12345), "trace_12345.log");
    EXPECT_EQ(TRuntimeTraceLogging::TraceFileName("noext", 3), "noext_0003");

    TRuntimeTraceLogging log;
    log.SetLinesPerFile(0);
    EXPECT_EQ(log.LinesPerFile(), 1000u);
    log.SetMaxFiles(-5);
    EXPECT_EQ(log.MaxFiles(), 0u);
    // A backslash folder from settings lies under the program folder and is created.
    log.SetFolder("Logs\\Voice\\");
    EXPECT_EQ(log.Folder(), folder); // two missing levels: only one is created, so the default holds
    log.SetFolder("Logs\\");
    EXPECT_EQ(log.Folder(), (root / "Logs").string() + "/");
    EXPECT_TRUE(fs::is_directory(root / "Logs"));
    // The control file takes this name as it stands; the trace files take its numbered form.
    log.SetFileName("log.txt");
    ASSERT_TRUE(log.StartLogging());
    log.WriteTrace("x");
    EXPECT_TRUE(fs::exists(root / "Logs" / "log_0001.txt"));
    EXPECT_TRUE(fs::exists(root / "Logs" / "log.txt"));
}

TEST_F(TraceLog, WritersOnManyThreadsKeepEveryLineWhole) {
    TRuntimeTraceLogging log;
    // 4 threads of 500 lines at 250 a file fill 8 files, far below 100, so no wrap empties an
    // earlier one.
    log.SetMaxFiles(100);
    log.SetLinesPerFile(250);
    ASSERT_TRUE(log.StartLogging());
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&log, t] {
            for (int i = 0; i < 500; ++i)
                log.WriteTrace("thread " + std::to_string(t) + " line " + std::to_string(i) +
                               std::string(40, '.'));
        });
    // All writers end before the stop, since a line written after it would be dropped.
    for (auto& w : writers)
        w.join();
    log.StopLogging();
    std::set<std::string> seen;
    for (int n = 1; n <= 8; ++n) {
        auto ls = lines(folder + TRuntimeTraceLogging::TraceFileName("trace.log", n));
        EXPECT_EQ(ls.size(), 250u) << "file " << n;
        seen.insert(ls.begin(), ls.end());
    }
    // Every text is unique by thread and line number, so 2000 distinct ones in 8 files of 250 mean
    // that none was written twice.
    EXPECT_EQ(seen.size(), 2000u);
}

} // namespace
} // namespace serverlink
