// A host binds the 1.4 driver (libvstapi14.so) through TTSAPI: the entries the 1.4 build lacks stay
// unbound, its property record has seven fields, and calls run through the simulated switch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "console/ctbinding/tsapi.h"
#include "platform/clock.h"
#include "platform/loop.h"
#include "platform/tapi_control.h"

using namespace console;

namespace {

// Sets up a simulated switch with one line, and a driver host whose callbacks record what they
// get. Each test starts from a reset switch and leaves a reset one behind.
class Tsapi14 : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument replaces a value already in the environment, so the test's own library
        // folder is used.
        setenv("CALLPLEXA_LIBDIR", CTBINDING_TEST_LIBDIR, 1);
        tapisim_reset();
        char reply[64];
        ASSERT_EQ(tapisim_command("line add name=\"Reception [SN1]\" addresses=1000 addrcapflags=0x100000",
                                  reply, sizeof reply),
                  0);
        // The records are copied, so a test can read them after the callback has returned.
        api.SetEnvironmentEventCBProc([this](const CTEnvironmentRecord* r) { environment.push_back(*r); });
        api.SetLineEventCBProc([this](const CTLineEventRecord* r) { lineEvents.push_back(*r); });
        api.SetDebugCBProc(
            [this](int32_t level, const std::string& text) { debug.emplace_back(level, text); });
    }
    void TearDown() override {
        // The record lists are declared after api and so destroyed before it; logging out here
        // means that callbacks raised by the logout still find them alive.
        api.TLogOutServer();
        tapisim_reset();
    }
    template <typename F> bool pumpUntil(F done) {
        for (int i = 0; i < 400 && !done(); ++i)
            loop.processPendingOnce(platform::tickCount() + 5);
        return done();
    }

    platform::PollLoop loop;
    TTSAPI api;
    std::vector<CTEnvironmentRecord> environment;
    std::vector<CTLineEventRecord> lineEvents;
    std::vector<std::pair<int32_t, std::string>> debug;
};

TEST_F(Tsapi14, BindsTheDriverWithoutTheEntriesItLacks) {
    std::vector<std::string> listed;
    ASSERT_EQ(api.TEnumServers(&listed), 0);
    EXPECT_TRUE(api.Found14());
    EXPECT_TRUE(api.Found2x());
    EXPECT_EQ(listed, (std::vector<std::string>{kDriverDescription14, kDriverDescription2x}));
    // The driver is chosen by its description; with both found, this login must bind the 1.4 one.
    ASSERT_EQ(api.TLoginServer(0, "", "Console", kDriverDescription14, ""), 0);
    ASSERT_EQ(environment.size(), 1u);
    EXPECT_EQ(environment[0].P, SEVT_LOGIN);
    EXPECT_EQ(environment[0].S, EEVT_ON);
    const DriverHandle& d = api.driver();
    // An entry the driver lacks is a null pointer in the handle, so a caller has to test it before
    // the call.
    EXPECT_EQ(d.TTAPIDialFAC, nullptr);
    EXPECT_EQ(d.TTAPIDialCMC, nullptr);
    EXPECT_EQ(d.TTAPIDeflectCallFACCMC, nullptr);
    EXPECT_EQ(d.TTAPIBlindTransferFACCMC, nullptr);
    EXPECT_EQ(d.TTAPISetMWI, nullptr);
    ASSERT_TRUE(api.SetFirstDeviceInList());
    // 1000 is the address given to the simulated line in SetUp.
    EXPECT_STREQ(api.GetCurrentDeviceInList(), "1000");
    EXPECT_EQ(d.TTAPIDeviceConfiguration("1000"), 0);

    // Seven fields, read and handed out as such.
    auto record = std::make_unique<CTEnvironmentProperty14>();
    *record = *static_cast<const CTEnvironmentProperty14*>(d.TTAPIGetEnvironmentProperty());
    EXPECT_EQ(record->Mode, 1);
    EXPECT_EQ(record->TrunkPrefix, 'T');
    // This changes the local copy; the driver gets the new Mode when the record is passed to
    // TTAPISetEnvironmentProperty.
    record->Mode = 2;
    ASSERT_EQ(d.TTAPISetEnvironmentProperty(record.get()), 0);
    EXPECT_EQ(
        static_cast<const CTEnvironmentProperty14*>(d.TTAPIGetEnvironmentProperty())->AsyncConfirmationMask,
        0x7FFFFFFF);

    // The connection analysis of this build has the lines only; nothing is summarised at level 2.
    debug.clear();
    EXPECT_EQ(d.TTAPIConnStatus(), 0);
    ASSERT_FALSE(debug.empty());
    // debug was emptied just before the call, so its first entry is the first line of this
    // analysis.
    EXPECT_EQ(debug[0].second, "Line Connection Analysis :-");
    for (const auto& [level, text] : debug)
        EXPECT_NE(level, 2) << text;
}

} // namespace
