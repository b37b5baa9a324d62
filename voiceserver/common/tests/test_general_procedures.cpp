/*
 * Checks the shared helpers by their results, mostly on fixed texts and numbers. The last test
 * goes through the whole logging path, from an exception to the line and the mode of the file in a
 * temporary folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <stdexcept>

#include "db_test_support.h"
#include "voiceserver/common/general_procedures.h"

using namespace voiceserver;

TEST(GeneralProcedures, SwitchTexts) {
    for (const char* yes : {"yes", "Yes", "YES"})
        EXPECT_TRUE(YesNoToBool(yes)) << yes;
    for (const char* no : {"Y", "True", "", "YESS", "No"})
        EXPECT_FALSE(YesNoToBool(no)) << no;
    EXPECT_EQ(BoolToYesNo(true), "Yes");
    EXPECT_EQ(BoolToYesNo(false), "No");
}

TEST(GeneralProcedures, DottedAddresses) {
    struct Case {
        const char* text;
        // Only the shape counts: letters pass, while "12345.1.2.3" fails because its first dot is
        // the sixth character.
        bool valid;
    } cases[] = {{"192.168.1.10", true}, {"10.0.1", false}, {"12345.1.2.3", false},
                 {"a.b.c.d", true},      {"1.", false},     {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsValidIPAddress(c.text), c.valid) << c.text;
}

TEST(GeneralProcedures, MillisecondsAndReferences) {
    const platform::TDateTime t = 45000.5;
    EXPECT_DOUBLE_EQ(AddMilliseconds(30, t), t + 30.0 / 86400000.0);
    // Exact equality holds here because `t` comes back without any arithmetic.
    EXPECT_EQ(AddMilliseconds(0, t), t);
    EXPECT_EQ(AddMilliseconds(-5, t), t);

    EXPECT_EQ(PadReference("PHR", 123, 9), "PHR000123");
    EXPECT_EQ(PadReference("PHR", 1234567, 9), "PHR1234567");
    // The prefix alone fills the 9 characters, so no zero is added, and the number is still
    // written in full.
    EXPECT_EQ(PadReference("ABCDEFGHI", 7, 9), "ABCDEFGHI7");
}

TEST(GeneralProcedures, VersionTextAddsOnlyCommentsThatAreNotBlank) {
    EXPECT_EQ(VersionWithComments("3.1.0.7", ""), "3.1.0.7");
    EXPECT_EQ(VersionWithComments("3.1.0.7", "   "), "3.1.0.7");
    EXPECT_EQ(VersionWithComments("3.1.0.7", " beta "), "3.1.0.7 (beta)");
    EXPECT_EQ(GetVersionValue("NoSuchValue"), "");
}

// Declared outside any namespace, so its demangled name is already the bare class name that the
// log line shows.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

TEST(GeneralProcedures, RunErrorLineIsSixQuotedFieldsInAnOwnerOnlyFile) {
    platform::db::testing::TempDir dir("voicehub");
    const std::filesystem::path folder = dir.path();
    // The first error is kept even though nothing has made the log folder yet.
    LogException(EConvertError("Bad value"), "7360", "DebugCode=30", folder);
    std::ifstream in(RunErrorLogFile(folder));
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    // The date and time depend on the clock, so the line is compared only before and after their
    // values.
    EXPECT_TRUE(line.starts_with("\"ErrorCode:7000\",\"SubCode:7360\",\"Date:")) << line;
    EXPECT_TRUE(line.ends_with("\",\"Description:EConvertError - Bad value\",\"Information:DebugCode=30\""))
        << line;
    EXPECT_NE(line.find("\",\"Time:"), std::string::npos);

    struct stat st {};
    ASSERT_EQ(::stat(RunErrorLogFile(folder).c_str(), &st), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
