// The dial key's CT road: without server-based call control its calls and transfers go through
// the CT driver binding and the real driver onto the simulated switch.
#include <memory>
#include <string>
#include <vector>

#include "call_model_fixture.h"
#include "common/ctbinding/tsapi.h"
#include "console/model/app_timer.h"
#include "console/model/call_events.h"
#include "console/model/call_matching_list.h"
#include "console/model/invoke_ids.h"
#include "console/model/request_answers.h"
#include "console/names/code_names.h"
#include "console/window/call_actions.h"
#include "console/window/dial_key.h"
#include "fake_call_window.h"
#include "platform/tapi_control.h"
#include "simulated_server.h"

namespace console::testing {
namespace {

// Joins the model to a fake window, a simulated server and the real driver on the simulated
// switch. Driver events are recorded in `seen` and passed to the model, so tests wait for an event
// and then check the switch's log, the console's log and the server's received codes.
class DialKeyCTRoadTest : public CallModelTest {
protected:
    void SetUp() override {
        CallModelTest::SetUp();
        // Set before the binding is created; the final 1 overwrites a value already in the
        // environment.
        setenv("CALLPLEXA_LIBDIR", CT_ROAD_LIBDIR, 1);
        context.Services.window = &host;
        context.G_CallMatchingList = std::make_unique<TCallMatchingList>();
        context.G_InvokeIDs = std::make_unique<TInvokeIDs>();
        context.CallEvents = std::make_unique<TCallEvents>();
        context.G_AppTimer = std::make_unique<TAppTimer>(host, &loop, false);
        context.G_Operator_Registry->UserExt = "2000";
        // This setting chooses the road: with it off, calls and transfers go to the driver instead
        // of out to the server as code 223.
        context.G_Operator_Registry->ServerBasedCallControl = false;

        // The simulated switch is shared by the whole process, so it is emptied here and again in
        // TearDown to keep one test's lines and calls out of the next.
        tapisim_reset();
        const char* addresses[] = {"2000"};
        ASSERT_GE(tapisim_add_line("Reception", "Simulated Switch", addresses, 1, 0), 0);
        api = std::make_unique<TTSAPI>();
        api->SetLineEventCBProc([this](const CTLineEventRecord* r) {
            // Drops an empty record, an event that belongs to no call and event types other than
            // the two named. What remains is recorded and handed to the model in the same
            // callback; the call helpers rely on this when they look in the matching list after a
            // ringing event.
            if (r == nullptr || r->CID == 0 ||
                (r->PT != PEVT_NORMAL_STATE && r->PT != PEVT_INFORMATION_CHANGE))
                return;
            seen.push_back(r->ET);
            GP_ProcessCTCallEvent(*r);
        });
        std::vector<std::string> servers;
        // The order is fixed: find the servers, log in, then monitor the operator's device. Each
        // step returns 0 on success, and a failure ends the set-up.
        ASSERT_EQ(api->TEnumServers(&servers), 0);
        ASSERT_EQ(api->TLoginServer(0, "", "Console", kDriverDescription2x, ""), 0);
        ASSERT_EQ(api->MonitorStartDevice("2000", MT_CONTROL), 0);
        // The server's answers clear the slots of the packets attached before a transfer.
        ASSERT_NO_FATAL_FAILURE(server.Start(context, loop, [](int32_t number) {
            if (number == 2)
                EVT_Process_Confirmation();
        }));
        server.agent->SetInternalDeviceDigits(4);
    }
    void TearDown() override {
        server.Stop();
        context.G_AppTimer.reset();
        // The set-up can fail before the binding exists, and TearDown still runs then, hence the
        // test for null.
        if (api)
            api->TLogOutServer();
        api.reset();
        tapisim_reset();
        host.TakePosted();
        GP_CLClearList(WindowList::CurrentCallList);
        context.CallEvents.reset();
        context.G_InvokeIDs.reset();
        // The base fixture's own window goes back in before the base is torn down, since `host`
        // belongs to this class.
        context.Services.window = &window;
        CallModelTest::TearDown();
    }
    bool until(const std::function<bool()>& done) { return SimulatedServer::Until(done); }
    bool seenEvent(int32_t et) { return std::find(seen.begin(), seen.end(), et) != seen.end(); }
    // The line-API calls the switch received.
    std::string switchLog() {
        // The first call, with no buffer, returns the length; one more character leaves room for
        // the terminating zero, and the second call fills the text.
        std::string text(tapisim_log(nullptr, 0) + 1, '\0');
        tapisim_log(text.data(), text.size());
        return text;
    }
    bool switchGot(const std::string& function) { return switchLog().find(function) != std::string::npos; }
    void enter(const std::string& number) { ProcessDialKey(nullptr, 13, 0, number, false, false, false); }

    // A call rings at the operator and is answered through the driver; the server reports it
    // connected and it is shown, selected, on the current-calls list.
    TCallObject* connectedCall() {
        const int switchCall = tapisim_incoming_call("01234567", "2000", 0);
        // Expectations are used instead of assertions because the function returns a value, which
        // gtest's ASSERT macros don't allow. On failure the caller gets nullptr and asserts on
        // that.
        EXPECT_GE(switchCall, 0);
        EXPECT_TRUE(until([&] { return seenEvent(DEVT_RINGINGIN); }));
        if (context.G_CallMatchingList->Count() != 1)
            return nullptr;
        TCallObject* call = context.G_CallMatchingList->Items(0);
        EXPECT_EQ(api->TAnswerCall(call->CTCallID, "2000"), 0);
        EXPECT_TRUE(until([&] { return seenEvent(DEVT_CONNECTED); }));
        // The server's part is set by hand: its id, unlike the driver's CTCallID, and the
        // connected state.
        call->IPCallID = 7100;
        call->CallStatus = kCallStatusConnected;
        auto line = std::make_unique<TCallDisplayObject>();
        line->IPCallID = call->IPCallID;
        line->Link(call);
        GP_CLAddNewCall(WindowList::CurrentCallList, std::move(line));
        views[WindowList::CurrentCallList].itemIndex = 0;
        return call;
    }

    FakeCallWindow host;
    std::unique_ptr<TTSAPI> api;
    std::vector<int32_t> seen;
    SimulatedServer server;
};

TEST_F(DialKeyCTRoadTest, TheDialKeyMakesACallOnTheSwitch) {
    ASSERT_EQ(tapisim_set_dial_steps(1), 0); // dial tone first: the phone goes off hook
    enter("3000");
    // The ringing event comes back from the switch by way of the driver, so it proves the whole
    // road and not just that the request was made.
    ASSERT_TRUE(until([&] { return seenEvent(DEVT_RINGINGOUT); })) << switchLog();
    EXPECT_TRUE(switchGot("lineMakeCall")) << switchLog();
    EXPECT_TRUE(switchGot("3000")) << switchLog();
    EXPECT_TRUE(logged(R"x("ProcessDialKey","TMakeCall(2000,3000)")x"));
    EXPECT_EQ(lines(WindowList::CurrentCallList).Count(), 1);
    // Other traffic with the server is allowed, but its last code must not be 223, which a call on
    // the server's road would have left.
    EXPECT_TRUE(server.sim->Received().empty() || server.sim->Received().back().Code != 223);
}

TEST_F(DialKeyCTRoadTest, OneDialKeyConsultsThroughTheDriver) {
    TCallObject* call = connectedCall();
    ASSERT_NE(call, nullptr) << switchLog();
    // Clears away the calls that connected the operator, so that a match found below can only come
    // from the transfer.
    tapisim_clear_log();
    enter("3001");
    EXPECT_FALSE(switchGot("dest=\"3001\"")) << "nothing at once";
    // This fixture has no advance() helper: the second passes on the injected clock and the timers
    // are then run by hand.
    clock.advance(1000);
    context.G_AppTimer->ProcessTimers();
    // The consultation: the call is held and the destination called.
    ASSERT_TRUE(until([&] { return switchGot("dest=\"3001\""); })) << switchLog();
    EXPECT_TRUE(switchGot("lineHold")) << switchLog();
    // The driver knows the call by its CTCallID, so that is the id logged here, not the 7100 of
    // the server.
    EXPECT_TRUE(logged("\"ProcessDialKey\",\"TConsultationTransfer(" + std::to_string(call->CTCallID) +
                       ",2000,3001)\""));
}

TEST_F(DialKeyCTRoadTest, TwoDialKeysBlindTransferThroughTheDriver) {
    // Without a service queue and without server blind transfers the second dial key sends the
    // driver's blind transfer and leaves the call to come back.
    TCallObject* call = connectedCall();
    ASSERT_NE(call, nullptr) << switchLog();
    // The check below that lineHold is missing only means something with a log that starts empty.
    tapisim_clear_log();
    enter("3002");
    enter("3002");
    EXPECT_TRUE(call->AutoRetrieve);
    // The driver hands the call on to the destination.
    ASSERT_TRUE(until([&] { return switchGot("dest=\"3002\""); })) << switchLog();
    EXPECT_FALSE(switchGot("lineHold")) << "no consultation";
    EXPECT_TRUE(
        logged("\"ProcessDialKey\",\"TBlindTransfer(" + std::to_string(call->CTCallID) + ",2000,3002)\""));
}

// The call-control actions and the answer message on the same road: the driver's calls reach
// the switch and nothing goes to the server.
class CallActionsCTRoadTest : public DialKeyCTRoadTest, public TCallActionDialogs {
protected:
    // The fixture is its own dialog provider. Both forms answer false, as if the operator had
    // cancelled, so no test stops at a dialog.
    bool ShowHoldForm(THoldDetails&) override { return false; }
    bool ShowCodeForm(const std::string&, int32_t, std::string&) override { return false; }
    // A call ringing at the operator, shown and selected on the current-calls list.
    TCallObject* ringingCall() {
        EXPECT_GE(tapisim_incoming_call("01234567", "2000", 0), 0);
        EXPECT_TRUE(until([&] { return seenEvent(DEVT_RINGINGIN); }));
        if (context.G_CallMatchingList->Count() != 1)
            return nullptr;
        TCallObject* call = context.G_CallMatchingList->Items(0);
        call->IPCallID = 7200;
        call->CallStatus = kCallStatusAlerting;
        auto line = std::make_unique<TCallDisplayObject>();
        line->IPCallID = call->IPCallID;
        line->Link(call);
        GP_CLAddNewCall(WindowList::CurrentCallList, std::move(line));
        views[WindowList::CurrentCallList].itemIndex = 0;
        return call;
    }
    // Searches everything received so far, not just the last message.
    bool serverGot(uint16_t code) {
        for (const auto& r : server.sim->Received())
            if (r.Code == code)
                return true;
        return false;
    }
    // Takes the fixture itself as the provider of the hold and code dialogs above.
    TCallActions actions{*this};
};

TEST_F(CallActionsCTRoadTest, AnswerAndClearGoThroughTheDriver) {
    TCallObject* call = ringingCall();
    ASSERT_NE(call, nullptr) << switchLog();
    actions.CallControlAnswerActionExecute();
    ASSERT_TRUE(until([&] { return seenEvent(DEVT_CONNECTED); })) << switchLog();
    EXPECT_TRUE(switchGot("lineAnswer")) << switchLog();
    // The driver's event reports the connection, but the status is set by hand so that the clear
    // action meets a connected call.
    call->CallStatus = kCallStatusConnected;
    actions.CallControlClearActionExecute();
    ASSERT_TRUE(until([&] { return switchGot("lineDrop"); })) << switchLog();
    // The clear action leaves its mark on the call, even though the drop itself went to the
    // switch.
    EXPECT_TRUE(call->OperatorActioned);
    EXPECT_FALSE(serverGot(223));
}

TEST_F(CallActionsCTRoadTest, TheAnswerMessageAnswersThroughTheDriverButOnlyAcceptsADistributedCall) {
    context.G_Operator_Registry->AutoConnectCallsOnMyDevice = true;
    TCallObject* call = ringingCall();
    ASSERT_NE(call, nullptr) << switchLog();
    PostedMessage m;
    m.message = WindowMessage::WM_ANSWERCALL;
    // The message carries both ids, the driver's in wParam and the server's in lParam, so the call
    // can be found on either road.
    m.wParam = call->CTCallID;
    m.lParam = call->IPCallID;
    // With instance 4 the call counts as distributed: the message only accepts it, which reaches
    // the server as code 135, and the switch must see no lineAnswer. This case comes first because
    // the log would hold a lineAnswer once the call is answered.
    call->CallInstance = 4;
    actions.WMANSWERCALL(m);
    ASSERT_TRUE(until([&] { return serverGot(135); }));
    EXPECT_FALSE(switchGot("lineAnswer")) << switchLog();
    // The same message on the same call, now with instance 1, is answered through the driver.
    call->CallInstance = 1;
    actions.WMANSWERCALL(m);
    ASSERT_TRUE(until([&] { return seenEvent(DEVT_CONNECTED); })) << switchLog();
    EXPECT_TRUE(switchGot("lineAnswer")) << switchLog();
    EXPECT_FALSE(serverGot(223));
}

} // namespace
} // namespace console::testing
