// Owner-only log files, appended to.
#include "platform/log_file.h"
#include "platform/testing/file_size_limit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(LogFile, AppendsToAnOwnerOnlyFileAndFailsWhereItCannotBeMade) {
    const fs::path dir = fs::temp_directory_path() / ("logfile." + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "run.log";
    ASSERT_TRUE(platform::appendOwnerOnly(file, "one\n"));
    // The second append has to land after "one" and arrive complete, although it is 100001 bytes
    // long.
    ASSERT_TRUE(platform::appendOwnerOnly(file, std::string(100000, 'x') + "\n"));
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "one\n" + std::string(100000, 'x') + "\n");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // Owner read and write only; a bit for group or others would open the log to other accounts.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The folder is missing and is not made for the caller: the append answers false and the open
    // -1.
    EXPECT_FALSE(platform::appendOwnerOnly(dir / "missing" / "run.log", "lost\n"));
    EXPECT_EQ(platform::openAppendOwnerOnly(dir / "missing" / "run.log"), -1);
    EXPECT_FALSE(platform::writeWhole(-1, "lost"));
    fs::remove_all(dir);
}

// Lines lost to a full disk are said once on standard error; once a line reaches the file again,
// the next loss is said again.
TEST(LogFile, LostLinesAreSaidOnceUntilALineIsWrittenAgain) {
    const fs::path dir = fs::temp_directory_path() / ("logloss." + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "run.log";
    // With files stopped at 100 bytes, the first line of 61 fits, the second would end at 122 and
    // fails, and the third fails too: two losses, one message.
    const std::string said = platform::testing::standardErrorWhenFilesStopAt(100, [&] {
        for (int i = 0; i < 3; ++i)
            platform::appendOwnerOnly(file, std::string(60, 'x') + "\n");
        fs::resize_file(file, 0); // room again
        // These 5 bytes fit in the emptied file, and this success is what lets the next loss be
        // reported.
        platform::appendOwnerOnly(file, "fits\n");
        // 201 bytes can never fit under 100, so this gives the second message.
        platform::appendOwnerOnly(file, std::string(200, 'x') + "\n");
    });
    const std::string loss = "log lines are being lost: cannot write " + file.string() + ": File too large\n";
    EXPECT_EQ(said, loss + loss);
    fs::remove_all(dir);
}

} // namespace
