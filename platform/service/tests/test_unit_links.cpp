// What root starts when another account may write the unit folder, or a folder above it, and swaps
// links there while root reads the unit: never that account's unit (docs/managers.md, "What a
// manager trusts").
#include "platform/service.h"
#include "platform/testing/other_account.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace platform;

namespace {

class UnitLinks : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0 || !platform::testing::otherAccount())
            GTEST_SKIP() << "needs root and the account nobody, to hand files to another account";
        char name[] = "/tmp/unit_links_XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir_ = name;
        ASSERT_EQ(::chmod(name, 0755), 0);
        for (const char* env : {"CALLPLEXA_UNITDIR", "CALLPLEXA_ROOT"})
            if (const char* v = std::getenv(env))
                saved_.emplace_back(env, v);
        ::setenv("CALLPLEXA_ROOT", (dir_ / "root").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("CALLPLEXA_UNITDIR");
        ::unsetenv("CALLPLEXA_ROOT");
        for (const auto& [env, value] : saved_)
            ::setenv(env.c_str(), value.c_str(), 1);
        if (!dir_.empty())
            fs::remove_all(dir_);
    }
    // A unit running `program` as `user` at `file`, given to the other account when `theirs`.
    static void writeUnit(const fs::path& file, const std::string& program, const std::string& user,
                          bool theirs) {
        std::ofstream(file) << "[Service]\nUser=" << user << "\nExecStart=" << program << "\n";
        if (theirs)
            EXPECT_TRUE(platform::testing::giveToOtherAccount(file));
    }
    static fs::path folder(const fs::path& p, bool theirs) {
        fs::create_directories(p);
        if (theirs)
            EXPECT_TRUE(platform::testing::giveToOtherAccount(p));
        return p;
    }

    fs::path dir_;
    std::vector<std::pair<std::string, std::string>> saved_;
};

bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i)
        ::usleep(5000);
    return done();
}

} // namespace

// The other account turns a link at the unit file, or at the unit folder itself, between a unit of
// root's and one of its own (User=root) while root reads the unit 200 times: its unit is never
// taken, and every refusal names the link.
TEST_F(UnitLinks, NoSwappedUnitIsEverTaken) {
    const std::string unitName = "vel-test-service.service";
    const fs::path theirs = folder(dir_ / "theirs", true), own = folder(dir_ / "theirs" / "own", true);
    const fs::path roots = folder(dir_ / "roots", false);
    writeUnit(roots / unitName, "/bin/true", "nobody", false);
    writeUnit(own / unitName, "/bin/sh", "root", true);
    struct Case {
        const char* what;
        fs::path unitFolder, link;
        std::vector<std::string> targets;
    } cases[] = {
        {"at the unit file",
         theirs,
         theirs / unitName,
         {(roots / unitName).string(), (own / unitName).string()}},
        {"at the unit folder", theirs / "units", theirs / "units", {roots.string(), own.string()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::setenv("CALLPLEXA_UNITDIR", c.unitFolder.c_str(), 1);
        ServiceRecord record;
        record.name = "Vel Test Service";
        record.unitFile = c.unitFolder / unitName;
        platform::testing::LinkSwapper swapper(c.link, c.targets);
        ASSERT_TRUE(eventually([&] { return swapper.started(c.link); }));
        int theirsTaken = 0, refused = 0;
        for (int i = 0; i < 200; ++i) {
            ServiceError error = ServiceError::None;
            std::string fault;
            if (const auto unit = trustedServiceUnit(record, error, fault))
                theirsTaken += unit->executable == "/bin/sh";
            else
                refused +=
                    error == ServiceError::Untrusted &&
                    fault.find(c.link.string() + " is a link in " + theirs.string()) != std::string::npos;
        }
        EXPECT_EQ(theirsTaken, 0);
        EXPECT_EQ(refused, 200);
    }
}
