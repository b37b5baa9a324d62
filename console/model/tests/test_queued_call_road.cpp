// The road of one queued call against the simulated server: queued, answered out of its
// queue, offered on the operator's own device, connected and cleared, through the agent's
// decoding into the call-event processing and the fake window. Also the bounded wait for the
// server's answer to an attached packet.
#include <memory>
#include <string>
#include <vector>

#include "call_model_fixture.h"
#include "cdssim/call_scenario.h"
#include "cdssim/simulator.h"
#include "console/agent/qdx_agent.h"
#include "console/model/call_events.h"
#include "console/model/invoke_ids.h"
#include "console/model/operator_object.h"
#include "simulated_server.h"

namespace console::testing {
namespace {

// Wires the simulated server to the call-event processing: push sends an event, the server's
// callback handles it, and the tests then look at the lists, the fake window and the requests the
// server received.
class QueuedCallRoadTest : public CallModelTest {
protected:
    void SetUp() override {
        CallModelTest::SetUp();
        context.G_QueuesList = std::make_unique<TQueuesList>(context);
        context.G_QueuesList->AddQueue("Q01", "Sales", 6, "Logged In");
        context.G_CallMatchingList = std::make_unique<TCallMatchingList>();
        context.G_InvokeIDs = std::make_unique<TInvokeIDs>();
        context.G_Operator_Registry->UserExt = "2000";
        context.G_Operator_Registry->ServerBasedCallControl = true;

        // The lists and settings above must exist before the server starts, since the callback
        // runs GP_ProcessIPCallEvent on them. Each event number is counted, and push waits on
        // number 5.
        ASSERT_NO_FATAL_FAILURE(server.Start(context, loop, [this](int32_t number) {
            ++counts[number];
            if (number == 5)
                GP_ProcessIPCallEvent();
            // The confirmation handling clears the slot of the request it answers.
            if (number == 2 && server.agent->P().InvokeIdentifier == context.G_InvokeIDs->AttachDataPacket)
                context.G_InvokeIDs->AttachDataPacket = 0;
        }));
        sim = server.sim.get();
        agent = server.agent.get();
    }
    void TearDown() override {
        // The server stops first: its callback dereferences G_InvokeIDs and works on the lists,
        // which are taken down after it.
        server.Stop();
        window.TakePosted();
        GP_CLClearList(WindowList::CallList);
        GP_CLClearList(WindowList::CurrentCallList);
        context.G_InvokeIDs.reset();
        CallModelTest::TearDown();
    }
    bool until(const std::function<bool()>& done) { return SimulatedServer::Until(done); }
    void push(const cdssim::TSimCallEvent& e) {
        // Read before the push, so that the wait below ends on an event counted after this point
        // and not on an earlier one.
        const int before = counts[5];
        ASSERT_TRUE(sim->Push(sim->Sessions().front(), cdssim::encodeCallEvent(e)));
        ASSERT_TRUE(until([&] { return counts[5] > before; }));
    }
    bool received(uint16_t code) {
        for (const cdssim::TReceivedRequest& r : sim->Received())
            if (r.Code == code)
                return true;
        return false;
    }

    SimulatedServer server;
    cdssim::TSimulator* sim = nullptr;
    agent::TQDXAgent* agent = nullptr;
    std::map<int32_t, int> counts;
};

TEST_F(QueuedCallRoadTest, AQueuedCallIsShownAnsweredConnectedAndCleared) {
    // Five events for call 4711, pushed one at a time because each check depends on the state left
    // by the one before. The attached Console_CallForName value must end up in the call's
    // CallForName.
    const auto steps = cdssim::queuedCallScenario(
        4711, "Q01", "01234567", "2000", {{0, "Console_CallForName", "Reception"}, {3, "Other", "x"}});
    ASSERT_EQ(steps.size(), 5u);

    push(steps[0].Event); // queued
    TCallObject* queued = context.G_QueuesList->FindCall(4711);
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->CallForName, "Reception");
    EXPECT_EQ(lineIDs(WindowList::CallList), std::vector<int32_t>{4711});
    // The packet is deleted from the queued call once taken in.
    EXPECT_TRUE(until([&] { return received(124); }));

    push(steps[1].Event); // answered: out of the queue
    // Answering takes the call out of the queue and its line out of the call list. The offer below
    // brings it back under the same ID, this time in the current-calls list.
    EXPECT_EQ(context.G_QueuesList->FindCall(4711), nullptr);
    EXPECT_EQ(lines(WindowList::CallList).Count(), 0);

    push(steps[2].Event); // offered on the operator's device
    auto posted = window.TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WindowMessage::WM_ANSWERCALL);
    EXPECT_EQ(posted[0].wParam, -1);
    EXPECT_EQ(posted[0].lParam, 4711);
    EXPECT_EQ(lineIDs(WindowList::CurrentCallList), std::vector<int32_t>{4711});

    push(steps[3].Event); // connected
    // The call is now looked up in the matching list, as the queues list gave it up when it was
    // answered.
    TCallObject* call = context.G_CallMatchingList->FindCallID(4711, true);
    ASSERT_NE(call, nullptr);
    EXPECT_TRUE(call->Connected);

    push(steps[4].Event); // cleared
    EXPECT_EQ(context.G_CallMatchingList->FindCallID(4711, true), nullptr);
    EXPECT_EQ(lines(WindowList::CurrentCallList).Count(), 0);
    // The offer's message was already taken above, so an empty result shows that connecting and
    // clearing posted nothing.
    EXPECT_TRUE(window.TakePosted().empty());
}

TEST_F(QueuedCallRoadTest, WaitingForAnAttachedPacketIsBounded) {
    context.G_Operator_Registry->ServerRequestsTimeOutMS = 300;
    EXPECT_TRUE(GP_AddDataToCall(4711, 0, "Console_DataAddedBy", "C1", true)) << "confirmed";
    EXPECT_EQ(context.G_InvokeIDs->AttachDataPacket, 0);

    // Request 100 now gets no answer, so the call gives up after the 300 ms set above and returns
    // false. The slot keeps the unanswered ID, which the log line also names.
    sim->SetRule(100, {cdssim::TAnswerRule::Kind::Silent, 0, {}});
    EXPECT_FALSE(GP_AddDataToCall(4711, 0, "Console_DataAddedBy", "C1", true));
    EXPECT_NE(context.G_InvokeIDs->AttachDataPacket, 0);
    EXPECT_TRUE(logged(R"x("GP_AddDataToCall","No answer from the server","Invoke: )x" +
                       std::to_string(context.G_InvokeIDs->AttachDataPacket) + "\""));
}

TEST_F(QueuedCallRoadTest, AParkForAPageSendsItsPacketsThenTheMove) {
    addServiceQueue("SQ1");
    context.G_Operator_Registry->VoicemailPrefix = "7";
    TCallObject call;
    call.IPCallID = 4712;
    TXMLMsgPage page;
    page.MsgLine1 = "Call reception";
    struct Case {
        bool autoPark;
        bool voicemailPrefix;
    };
    // The voicemail prefix is set for both rounds, but only the round without auto-park may send
    // it; the packets say AutoPark or Page to match.
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        // Forgets the earlier round's requests, whose move and packets would otherwise satisfy the
        // checks of this one.
        sim->ClearReceived();
        EXPECT_TRUE(GP_ParkForPage(&page, "2001", "", "Jo", call, c.autoPark));
        EXPECT_FALSE(call.MovingCall);
        EXPECT_FALSE(call.ServiceQCall);
        // The packets go out before the move, so once 121 has arrived the 100s are there to be
        // read.
        ASSERT_TRUE(until([&] { return received(121); })) << "the move";
        std::string attached;
        for (const cdssim::TReceivedRequest& r : sim->Received())
            if (r.Code == 100)
                attached += r.Bytes;
        EXPECT_NE(attached.find("Console_PageMsg1"), std::string::npos);
        EXPECT_NE(attached.find(c.autoPark ? "AutoPark" : "Page"), std::string::npos);
        EXPECT_EQ(attached.find("Console_VMPrefix") != std::string::npos, c.voicemailPrefix);
    }

    // A packet the server never confirms ends the move, and the operator is told.
    context.G_Operator_Registry->ServerRequestsTimeOutMS = 200;
    sim->SetRule(100, {cdssim::TAnswerRule::Kind::Silent, 0, {}});
    sim->ClearReceived();
    // The unconfirmed packet must stop the sequence: one box is shown and request 121 is not sent.
    EXPECT_FALSE(GP_ParkForPage(&page, "2001", "", "", call, false));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Unable to park the call");
    EXPECT_FALSE(received(121));
}

} // namespace
} // namespace console::testing
