// The exception log AAOutput.Txt and the operation log AdminLogs.txt.
#include "admin_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "admin/base/gen_proc.h"
#include "admin/base/op_log.h"

namespace admin::testing {
namespace {

using ::testing::MatchesRegex;

mode_t modeOf(const std::filesystem::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

using AdminLogs = AdminFolderTest;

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

    context_.ProgramFolder = file("missing");
    EXPECT_THROW(LogException("Anywhere", "lost"), std::runtime_error);
}

TEST_F(AdminLogs, OperationLogAppendsOneLinePerEntryOwnerOnly) {
    {
        TOpLogFile log(context_.ProgramFolder, kOpLogFileName);
        ASSERT_TRUE(log.IsOpen());
        log.WriteEntry("Admin Application Started at \t\t: 17/12/2026 10:00:00");
    }
    {
        TOpLogFile log(context_.ProgramFolder, kOpLogFileName);
        log.WriteEntry("WriteDefaultDetails() : Date/Time(17/12/2026 10:00:01)");
    }
    EXPECT_EQ(readFile(kOpLogFileName), "Admin Application Started at \t\t: 17/12/2026 10:00:00\n"
                                        "WriteDefaultDetails() : Date/Time(17/12/2026 10:00:01)\n");
    EXPECT_EQ(modeOf(file(kOpLogFileName)), 0600u);

    TOpLogFile lost(file("missing"), kOpLogFileName);
    EXPECT_FALSE(lost.IsOpen());
    lost.WriteEntry("dropped");
    EXPECT_THAT(readFile(kExceptionLogFileName),
                ::testing::StartsWith("Exception Raised By -> TOpLogFile.Create : "));
}

} // namespace
} // namespace admin::testing
