// A host binds the 1.4 driver (libvstapi14.so) through TTSAPI: the entries the 1.4 build lacks stay
// unbound, its property record has seven fields, and calls run through the simulated switch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/ctbinding/tsapi.h"
#include "platform/clock.h"
#include "platform/loop.h"
#include "platform/tapi_control.h"

using namespace console;

namespace {

class Tsapi14 : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("CALLPLEXA_LIBDIR", CTBINDING_TEST_LIBDIR, 1);
        tapisim_reset();
        char reply[64];
        ASSERT_EQ(tapisim_command("line add name=\"Reception [SN1]\" addresses=1000 addrcapflags=0x100000",
                                  reply, sizeof reply),
                  0);
        api.SetEnvironmentEventCBProc([this](const CTEnvironmentRecord* r) { environment.push_back(*r); });
        api.SetLineEventCBProc([this](const CTLineEventRecord* r) { lineEvents.push_back(*r); });
        api.SetDebugCBProc(
            [this](int32_t level, const std::string& text) { debug.emplace_back(level, text); });
    }
    void TearDown() override {
        api.TLogOutServer();
        tapisim_reset();
    }
    // Lets what was already sent arrive.
    void settle() {
        for (int i = 0; i < 20; ++i)
            loop.processPendingOnce(platform::tickCount() + 1);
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
    ASSERT_EQ(api.TLoginServer(0, "", "Console", kDriverDescription14, ""), 0);
    ASSERT_EQ(environment.size(), 1u);
    EXPECT_EQ(environment[0].P, SEVT_LOGIN);
    EXPECT_EQ(environment[0].S, EEVT_ON);
    const DriverHandle& d = api.driver();
    EXPECT_EQ(d.TTAPIDialFAC, nullptr);
    EXPECT_EQ(d.TTAPIDialCMC, nullptr);
    EXPECT_EQ(d.TTAPIDeflectCallFACCMC, nullptr);
    EXPECT_EQ(d.TTAPIBlindTransferFACCMC, nullptr);
    EXPECT_EQ(d.TTAPISetMWI, nullptr);
    ASSERT_TRUE(api.SetFirstDeviceInList());
    EXPECT_STREQ(api.GetCurrentDeviceInList(), "1000");
    EXPECT_EQ(d.TTAPIDeviceConfiguration("1000"), 0);

    // Seven fields, read and handed out as such.
    auto record = std::make_unique<CTEnvironmentProperty14>();
    *record = *static_cast<const CTEnvironmentProperty14*>(d.TTAPIGetEnvironmentProperty());
    EXPECT_EQ(record->Mode, 1);
    EXPECT_EQ(record->TrunkPrefix, 'T');
    record->Mode = 2;
    ASSERT_EQ(d.TTAPISetEnvironmentProperty(record.get()), 0);
    EXPECT_EQ(
        static_cast<const CTEnvironmentProperty14*>(d.TTAPIGetEnvironmentProperty())->AsyncConfirmationMask,
        0x7FFFFFFF);

    // The connection analysis of this build has the lines only; nothing is summarised at level 2.
    debug.clear();
    EXPECT_EQ(d.TTAPIConnStatus(), 0);
    ASSERT_FALSE(debug.empty());
    EXPECT_EQ(debug[0].second, "Line Connection Analysis :-");
    for (const auto& [level, text] : debug)
        EXPECT_NE(level, 2) << text;
}

TEST_F(Tsapi14, RunsAnIncomingAndAnOutgoingCall) {
    ASSERT_EQ(api.TLoginServer(0, "", "Console", kDriverDescription14, ""), 0);
    ASSERT_EQ(api.MonitorStartDevice("1000", MT_CONTROL), 0);
    ASSERT_GE(environment.size(), 3u);
    EXPECT_EQ(environment[1].P, SEVT_MONITOR);
    EXPECT_EQ(environment[1].S, MT_CONTROL);
    EXPECT_EQ(environment[2].E, EEVT_INSERVICE);
    auto events = [&] {
        std::vector<int32_t> out;
        for (const CTLineEventRecord& r : lineEvents)
            out.push_back(r.ET);
        return out;
    };
    auto mediaStarts = [&] {
        char reply[32];
        ASSERT_EQ(tapisim_command("notice 0 1", reply, sizeof reply), 0);
        settle();
    };

    // Incoming: reported once the driver has accepted it, connected once its media start.
    const int sim = tapisim_incoming_call("2001", "1000", 0);
    ASSERT_GE(sim, 0);
    ASSERT_TRUE(pumpUntil([&] { return !lineEvents.empty(); }));
    EXPECT_EQ(events(), (std::vector<int32_t>{3}));
    const int32_t incoming = lineEvents[0].CID;
    EXPECT_STREQ(lineEvents[0].CLI.Number, "2001");
    EXPECT_EQ(api.TAnswerCall(incoming, "1000"), 0);
    mediaStarts();
    EXPECT_EQ(events(), (std::vector<int32_t>{3, 5}));
    EXPECT_EQ(api.TClearCall(incoming, "1000"), 0);
    ASSERT_TRUE(pumpUntil([&] { return lineEvents.back().ET == 1; }));
    EXPECT_EQ(lineEvents.back().CID, incoming);

    // Outgoing: the called party lies right behind the 1.4 fixed part of the call parameters.
    lineEvents.clear();
    EXPECT_EQ(api.TMakeCall("1000", "2001"), 0);
    std::vector<uint8_t> params(1004);
    ASSERT_EQ(tapisim_last_call_params(params.data(), params.size()), 1004u);
    uint32_t size = 0, offset = 0;
    std::memcpy(&size, params.data() + 64, 4);
    std::memcpy(&offset, params.data() + 68, 4);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(offset, 112u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(params.data()) + 112, 4), "2001");
    ASSERT_TRUE(pumpUntil([&] { return !lineEvents.empty() && lineEvents.back().ET == 4; }));
    const int32_t outgoing = lineEvents.back().CID;
    ASSERT_EQ(tapisim_far_answer(static_cast<uint32_t>(lineEvents.back().SCID)), 0);
    settle();
    EXPECT_NE(lineEvents.back().ET, 5);
    mediaStarts();
    EXPECT_EQ(lineEvents.back().ET, 5);
    EXPECT_EQ(api.TClearCall(outgoing, "1000"), 0);
    ASSERT_TRUE(pumpUntil([&] { return lineEvents.back().ET == 1; }));
    EXPECT_EQ(lineEvents.back().CID, outgoing);
    for (const auto& [level, text] : debug)
        EXPECT_NE(level, 2) << text;
}

} // namespace
