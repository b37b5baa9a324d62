// The exception log AAOutput.Txt and the operation log AdminLogs.txt.
#include "admin_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "admin/base/admin_messages.h"
#include "admin/base/gen_proc.h"
#include "admin/base/op_log.h"

namespace admin::testing {
namespace {

using ::testing::MatchesRegex;

// The permission bits only. A file that cannot be read by stat gives 0, so a missing log fails the
// comparison with 0600 instead of passing unnoticed.
mode_t modeOf(const std::filesystem::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

using AdminLogs = AdminFolderTest;

// An empty message switches the line to "Unknown Exception" and leaves its place empty, hence the
// two spaces. A line break within a message is written as the four characters \x0A, so one call
// cannot produce two log lines. The pattern must match the whole file, which also proves that
// nothing else was written.
TEST_F(AdminLogs, ExceptionLinesNameThePlaceTheMessageAndTheTime) {
    LogException("TQDXSQLMaster.LoadStaticDetails", "Table not found");
    LogException("Genproc.IsIPAddress", "");
    LogException("Forged", "first\nException Raised By -> x");
    const std::string time = "[0-3][0-9]-[A-Z][a-z]+-[0-9]{4} [0-2][0-9]:[0-5][0-9]:[0-5][0-9]";
    const std::string log = readFile(kExceptionLogFileName);
    EXPECT_THAT(log,
                MatchesRegex("Exception Raised By -> TQDXSQLMaster.LoadStaticDetails : Table not found " +
                             time + "\nUnknown Exception Raised By -> Genproc.IsIPAddress :  " + time +
                             "\nException Raised By -> Forged : first\\\\x0AException Raised By -> x " +
                             time + "\n"));
    EXPECT_EQ(modeOf(file(kExceptionLogFileName)), 0600u);
}

// A log that cannot be written is said once a run, with its file and why; its lines go, and the
// routine that logged goes on.
TEST_F(AdminLogs, ALogThatCannotBeWrittenIsSaidOnceAndItsLinesGo) {
    class Boxes final : public AdminMessages {
    public:
        void Information(const std::string& text) override { shown.push_back(text); }
        ModalAnswer ConfirmYesNo(const std::string&) override { return ModalAnswer::No; }
        void SetHourglass(bool) override {}
        std::vector<std::string> shown;
    } boxes;
    context_.Messages = &boxes;
    // Never created, so both logs fail to open with ENOENT, the reason the expected texts quote.
    const std::filesystem::path missing = file("missing");
    context_.ProgramFolder = missing;
    const std::string lost =
        " cannot be written: " + std::string(std::strerror(ENOENT)) + ". The program goes on without it.";
    TOpLogFile log(missing, kOpLogFileName);
    EXPECT_FALSE(log.IsOpen());
    // The failed open above is itself logged as an exception, as the last test shows, so the
    // exception log fails more than once here, yet only one box names it.
    LogException("Anywhere", "lost");
    EXPECT_EQ(boxes.shown, (std::vector<std::string>{
                               "The operation log " + (missing / kOpLogFileName).string() + lost,
                               "The exception log " + (missing / kExceptionLogFileName).string() + lost}));
}

TEST_F(AdminLogs, OperationLogAppendsOneLinePerEntryOwnerOnly) {
    {
        TOpLogFile log(context_.ProgramFolder, kOpLogFileName);
        ASSERT_TRUE(log.IsOpen());
        log.WriteEntry("Admin Application Started at \t\t: 17/12/2026 10:00:00");
    }
    {
        // The first log is closed by now; opening the same file again must keep its line and add
        // after it.
        TOpLogFile log(context_.ProgramFolder, kOpLogFileName);
        log.WriteEntry("WriteDefaultDetails() : Date/Time(17/12/2026 10:00:01)");
    }
    EXPECT_EQ(readFile(kOpLogFileName), "Admin Application Started at \t\t: 17/12/2026 10:00:00\n"
                                        "WriteDefaultDetails() : Date/Time(17/12/2026 10:00:01)\n");
    EXPECT_EQ(modeOf(file(kOpLogFileName)), 0600u);

    // Only the operation log's folder is missing here. The exception log still goes to the program
    // folder and records why the open failed; the entry written afterwards is dropped quietly.
    TOpLogFile lost(file("missing"), kOpLogFileName);
    EXPECT_FALSE(lost.IsOpen());
    lost.WriteEntry("dropped");
    EXPECT_THAT(readFile(kExceptionLogFileName),
                ::testing::StartsWith("Exception Raised By -> TOpLogFile.Create : " +
                                      file("missing/AdminLogs.txt").string() + ": "));
}

} // namespace
} // namespace admin::testing
