// A host binds the real driver through TTSAPI, logs in to the simulated line API and receives
// the driver's callbacks on its loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/ctbinding/tsapi.h"
#include "platform/loop.h"
#include "platform/tapi_control.h"

using namespace console;

namespace {

class TsapiRealDriver : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("CALLPLEXA_LIBDIR", CTBINDING_TEST_LIBDIR, 1);
        tapisim_reset();
        const char* addresses[] = {"1000"};
        ASSERT_GE(tapisim_add_line("Reception", "Simulated Switch", addresses, 1, 0), 0);
    }
    static int shutdowns() {
        std::string log(tapisim_log(nullptr, 0) + 1, '\0');
        tapisim_log(log.data(), log.size());
        int n = 0;
        for (size_t at = log.find("lineShutdown"); at != std::string::npos;
             at = log.find("lineShutdown", at + 1))
            ++n;
        return n;
    }

    platform::PollLoop loop; // the host thread's loop, through which the line API reaches the driver
};

TEST_F(TsapiRealDriver, LogsInAndReceivesTheDriversCallbacks) {
    std::vector<CTEnvironmentRecord> environment;
    int debug = 0;
    {
        TTSAPI api;
        api.SetEnvironmentEventCBProc([&](const CTEnvironmentRecord* r) { environment.push_back(*r); });

        std::vector<std::string> listed;
        ASSERT_EQ(api.TEnumServers(&listed), 0);
        EXPECT_TRUE(api.Found2x());
        EXPECT_NE(std::find(listed.begin(), listed.end(), kDriverDescription2x), listed.end());
        ASSERT_EQ(api.TLoginServer(0, "", "Console", kDriverDescription2x, ""), 0);
        EXPECT_TRUE(api.IsLoggedIn());
        ASSERT_EQ(environment.size(), 1u);
        EXPECT_EQ(environment[0].P, SEVT_LOGIN);
        EXPECT_EQ(environment[0].E, EEVT_ON);
        EXPECT_EQ(api.TLoginServer(0, "", "Console", kDriverDescription2x, ""), -1);

        ASSERT_TRUE(api.SetFirstDeviceInList());
        ASSERT_NE(api.GetCurrentDeviceInList(), nullptr);
        EXPECT_STREQ(api.GetCurrentDeviceInList(), "1000");
        EXPECT_FALSE(api.SetNextDeviceInList());

        // A handler set after the login is registered with the driver at once.
        api.SetDebugCBProc([&](int32_t, const std::string& text) { debug += !text.empty(); });
        EXPECT_EQ(api.TLogOutServer(), 0);
        EXPECT_FALSE(api.IsLoggedIn());
        EXPECT_GT(debug, 0);
        ASSERT_EQ(environment.size(), 2u);
        EXPECT_EQ(environment[1].P, SEVT_LOGIN);
        EXPECT_EQ(environment[1].E, EEVT_OFF);

        // Logged in again, then dropped while logged in: the binding logs out before it lets the
        // driver go, and the handlers of an instance being destroyed are not called.
        ASSERT_EQ(api.TLoginServer(0, "", "Console", kDriverDescription2x, ""), 0);
        EXPECT_EQ(environment.size(), 3u);
        EXPECT_EQ(shutdowns(), 1);
    }
    EXPECT_EQ(shutdowns(), 2);
    EXPECT_EQ(environment.size(), 3u);
}

} // namespace
