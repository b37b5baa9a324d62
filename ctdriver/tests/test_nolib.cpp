// The driver on a system without the line-API library: it loads and answers, and every login
// fails at the first line-API call; the library is looked for once.
#include "driver_host.h"

#include "platform/loop.h"

using namespace hosttest;

namespace {

TEST(DriverWithoutLineApi, LoginFailsAndNamesTheFailure) {
    platform::PollLoop loop;
    Driver driver;
    ASSERT_TRUE(driver.load()) << driver.library.error();
    registerAll(driver);
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(login(driver), -1) << attempt;
        EXPECT_EQ(driver.TTAPIIsLoggedIn(), 0);
    }
    EXPECT_EQ(g_received.count("lineInitializeEx [FAILURE]=80000049h"), 2) << g_received.dump();
    int libraryFailures = 0;
    for (const auto& [level, text] : g_received.debug)
        libraryFailures += level == 3 && text.rfind("TAPI library [FAILURE]>'", 0) == 0;
    EXPECT_EQ(libraryFailures, 1);
    EXPECT_TRUE(g_received.environment.empty());
    EXPECT_EQ(driver.TTAPILogoutServer(), -1);
    EXPECT_EQ(driver.TTAPISetFirstDeviceInList(), 0);
    registerNone(driver);
}

} // namespace
