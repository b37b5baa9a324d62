// The CT side of the operator's calls through the real driver on the simulated switch, with the
// server's side from the simulated server: calls the operator makes, calls that ring at the
// operator, and calls that both report, without server-based call control.
#include <memory>
#include <string>
#include <vector>

#include "call_model_fixture.h"
#include "common/ctbinding/tsapi.h"
#include "console/model/call_events.h"
#include "console/model/invoke_ids.h"
#include "console/model/monitored_devices.h"
#include "console/names/code_names.h"
#include "platform/tapi_control.h"
#include "simulated_server.h"

namespace console::testing {
namespace {

class CTCallRoadTest : public CallModelTest {
protected:
    void SetUp() override {
        CallModelTest::SetUp();
        setenv("CALLPLEXA_LIBDIR", CT_ROAD_LIBDIR, 1);
        context.G_CallMatchingList = std::make_unique<TCallMatchingList>();
        context.G_InvokeIDs = std::make_unique<TInvokeIDs>();
        context.CallEvents = std::make_unique<TCallEvents>();
        context.G_Operator_Registry->UserExt = "2000";
        context.G_Operator_Registry->ServerBasedCallControl = false;

        // The switch: the operator's phone.
        tapisim_reset();
        const char* addresses[] = {"2000"};
        ASSERT_GE(tapisim_add_line("Reception", "Simulated Switch", addresses, 1, 0), 0);
        api = std::make_unique<TTSAPI>();
        // As the window's line-event handler passes them on.
        api->SetLineEventCBProc([this](const CTLineEventRecord* r) {
            if (r == nullptr || r->CID == 0 ||
                (r->PT != PEVT_NORMAL_STATE && r->PT != PEVT_INFORMATION_CHANGE))
                return;
            seen.push_back(r->ET);
            GP_ProcessCTCallEvent(*r);
        });
        std::vector<std::string> servers;
        ASSERT_EQ(api->TEnumServers(&servers), 0);
        ASSERT_EQ(api->TLoginServer(0, "", "Console", kDriverDescription2x, ""), 0);
        ASSERT_EQ(api->MonitorStartDevice("2000", MT_CONTROL), 0);

        // The server.
        ASSERT_NO_FATAL_FAILURE(server.Start(context, loop, [this](int32_t number) {
            if (number == 5) {
                ++serverEvents;
                GP_ProcessIPCallEvent();
            }
        }));
    }
    void TearDown() override {
        server.Stop();
        if (api)
            api->TLogOutServer();
        api.reset();
        tapisim_reset();
        window.TakePosted();
        GP_CLClearList(WindowList::CurrentCallList);
        context.CallEvents.reset();
        context.G_InvokeIDs.reset();
        CallModelTest::TearDown();
    }
    bool until(const std::function<bool()>& done) { return SimulatedServer::Until(done); }
    bool seenEvent(int32_t et) { return std::find(seen.begin(), seen.end(), et) != seen.end(); }
    // The server reports an inbound call alerting at the operator.
    void serverAlerting(int32_t callID) {
        cdssim::TSimCallEvent e;
        e.CallIdentifier = callID;
        e.Status = 1;
        e.Category = 3;
        e.CLI = "01234567";
        e.DDI = "2000";
        const int before = serverEvents;
        ASSERT_TRUE(server.Push(e));
        ASSERT_TRUE(until([&] { return serverEvents > before; }));
    }
    TCallMatchingList& live() { return *context.G_CallMatchingList; }

    std::unique_ptr<TTSAPI> api;
    std::vector<int32_t> seen;
    SimulatedServer server;
    int serverEvents = 0;
};

TEST_F(CTCallRoadTest, TheDriverIsSetToConfirmByEventWithoutServerCallControl) {
    api->TGetEnvironmentProperty()->AsyncConfirmationMask = 0;
    context.G_Operator_Registry->ServerBasedCallControl = true;
    GP_SetCTEnvProperty();
    EXPECT_EQ(api->TGetEnvironmentProperty()->AsyncConfirmationMask, 0);
    context.G_Operator_Registry->ServerBasedCallControl = false;
    GP_SetCTEnvProperty();
    EXPECT_EQ(api->TGetEnvironmentProperty()->AsyncConfirmationMask, 256);
    std::string success;
    GP_GetActionError(0, success);
    EXPECT_TRUE(logged("\"GP_SetCTEnvProperty\",\"TSetEnvironmentProperty - " + success + "\""));
}

TEST_F(CTCallRoadTest, ACallTheOperatorMakesIsShown) {
    ASSERT_EQ(tapisim_set_dial_steps(1), 0); // dial tone first: the phone goes off hook
    ASSERT_GE(api->TMakeCall("2000", "3000"), 0);
    ASSERT_TRUE(until([&] { return seenEvent(DEVT_RINGINGOUT); }));
    EXPECT_TRUE(seenEvent(DEVT_OFFHOOK));
    ASSERT_EQ(live().Count(), 1);
    TCallObject* call = live().Items(0);
    EXPECT_NE(call->CTCallID, -1);
    EXPECT_TRUE(call->Ringingout);
    EXPECT_EQ(lines(WindowList::CurrentCallList).Count(), 1);
    EXPECT_TRUE(context.CallEvents->OperatorPhoneBusy);
}

TEST_F(CTCallRoadTest, ACallOnlyTheSwitchReportsRingsWithoutALine) {
    ASSERT_GE(tapisim_incoming_call("01234567", "2000", 0), 0);
    ASSERT_TRUE(until([&] { return seenEvent(DEVT_RINGINGIN); }));
    ASSERT_EQ(live().Count(), 1);
    EXPECT_EQ(live().Items(0)->IPCallID, -1);
    EXPECT_EQ(lines(WindowList::CurrentCallList).Count(), 0);
    EXPECT_TRUE(window.TakePosted().empty()) << "a call the server does not know is never answered";
}

TEST_F(CTCallRoadTest, ACallBothReportIsOneCallWithOneLine) {
    // The server first, then the switch (CT->IP), and the other way round (IP->CT).
    struct Case {
        const char* what;
        bool serverFirst;
        int32_t ipCallID;
    };
    for (const Case c : {Case{"server first", true, 5001}, Case{"switch first", false, 5002}}) {
        SCOPED_TRACE(c.what);
        seen.clear();
        if (c.serverFirst)
            serverAlerting(c.ipCallID);
        ASSERT_GE(tapisim_incoming_call("01234567", "2000", 0), 0);
        ASSERT_TRUE(until([&] { return seenEvent(DEVT_RINGINGIN); }));
        if (!c.serverFirst)
            serverAlerting(c.ipCallID);
        ASSERT_EQ(live().Count(), 1);
        TCallObject* call = live().Items(0);
        EXPECT_EQ(call->IPCallID, c.ipCallID);
        EXPECT_NE(call->CTCallID, -1);
        EXPECT_EQ(lineIDs(WindowList::CurrentCallList), std::vector<int32_t>{c.ipCallID});

        // The switch ends its side first: the server's call stays until the server's finish.
        ASSERT_EQ(api->TClearCall(call->CTCallID, "2000"), 0);
        ASSERT_TRUE(until([&] { return call->CTPurgeInd; }));
        EXPECT_EQ(live().Count(), 1);
        cdssim::TSimCallEvent finish;
        finish.CallIdentifier = c.ipCallID;
        finish.Status = 6;
        finish.Category = 3;
        const int before = serverEvents;
        ASSERT_TRUE(server.Push(finish));
        ASSERT_TRUE(until([&] { return serverEvents > before; }));
        EXPECT_EQ(live().Count(), 0);
        EXPECT_EQ(lines(WindowList::CurrentCallList).Count(), 0);
    }
}

} // namespace
} // namespace console::testing
