// The call-control routines against the simulated server: which queued call answer-next picks,
// one answer at a time, and the hold, park and retrieve requests with their data packets, their
// refusals and the bounded wait for a packet's confirmation.
#include <memory>
#include <string>
#include <vector>

#include "call_window_fixture.h"
#include "console/model/monitored_devices.h"
#include "console/model/park_devices.h"
#include "console/window/call_control.h"

namespace console::testing {
namespace {

// The CC_ routines are free functions that work on the shared context, so each test arranges
// queues, calls and settings there and reads the results from the simulator, the log and the
// message boxes. Queued calls belong to their queue, current calls to `owned`.
class CallControlTest : public CallWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CallWindowTest::SetUp());
        context.G_QueuesList->AddQueue("Q01", "Sales", 6, "Logged In");
    }
    // A waiting call of Q01, owned by the queue.
    TCallObject* queueCall(int32_t id, int32_t priority = 0) {
        // Created with a plain new because the queue takes it over in AddCall. The returned
        // pointer is good while the queue keeps the call.
        auto* call = new TCallObject;
        call->IPCallID = id;
        call->DeliveryQueueRef = "Q01";
        call->SetCallPriority(priority);
        EXPECT_TRUE(context.G_QueuesList->AddCall("Q01", call));
        return call;
    }
    // A connected call on the current-calls list (not in any list of calls).
    TCallObject& currentCall(int32_t id) {
        auto call = std::make_unique<TCallObject>();
        call->IPCallID = id;
        call->CallStatus = kCallStatusConnected;
        // Taken before the move. The call stays where it is on the heap, so the reference remains
        // valid in `owned`.
        TCallObject& ref = *call;
        owned.push_back(std::move(call));
        return ref;
    }
    bool waitCodes(size_t count) {
        // Waits for at least this many codes since the last ClearReceived, so further ones may
        // follow.
        return until([&] { return receivedCodes().size() >= count; });
    }
    std::vector<std::string> shownTexts() {
        std::vector<std::string> texts;
        for (const auto& box : boxes.shown)
            texts.push_back(box.text);
        return texts;
    }

    std::vector<std::unique_ptr<TCallObject>> owned;
};

TEST_F(CallControlTest, AnswerNextSkipsAttemptedAndACDCallsAndAnswersOneAtATime) {
    // Without an answer to 98 the accept stays pending, which the second half of the test needs.
    sim->SetRule(98, {cdssim::TAnswerRule::Kind::Silent, 0, {}});
    TCallObject* attempted = queueCall(301);
    attempted->AnswerAttempted() = true;
    TCallObject* acd = queueCall(302);
    // Queue kind 11 marks the call as ACD, which these routines refuse to answer.
    acd->QueueKind() = 11;
    TCallObject* third = queueCall(303);
    // The order is a precondition. The two calls in front are the ones to skip, and the log line
    // below names position 2, counted from 0.
    ASSERT_EQ(context.G_QueuesList->AllQueues().Calls.IndexOf(third), 2);

    CC_AnswerNextCall(false);
    // Marking the call as attempted makes a later search pass over it, as it did with 301.
    EXPECT_TRUE(third->AnswerAttempted());
    EXPECT_EQ(context.G_InvokeIDs->AnswerNextQCallID, 303);
    EXPECT_NE(context.G_InvokeIDs->AnswerNextQCall, 0);
    EXPECT_TRUE(logged(R"x("CC_AnswerNextCall","Wrong call being answered","CallNo:2")x"));
    EXPECT_TRUE(logged(R"x("CC_AnswerNextCall","QDXAcceptQueueCall(Q01,303)")x"));
    EXPECT_TRUE(logged(R"x("CC_AnswerNextCall","ACD type calls cannot be answered","CallID:302)")x"));

    // While the answer is pending neither answer routine sends anything.
    CC_AnswerCall(acd);
    CC_AnswerNextCall(false);
    EXPECT_TRUE(logged(R"x("CC_AnswerCall","Already answering call")x"));
    EXPECT_TRUE(logged(R"x("CC_AnswerNextCall","Already answering call")x"));
    ASSERT_TRUE(waitCodes(1));
    // One accept for 303 is all that was sent: the two calls made while it was pending added
    // nothing.
    EXPECT_EQ(receivedCodes(), std::vector<uint16_t>{98});
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(CallControlTest, AnswerRefusalsSendNothing) {
    // An ACD call cannot be answered, and no box says so.
    TCallObject* acd = queueCall(310);
    acd->QueueKind() = 11;
    CC_AnswerCall(acd);
    EXPECT_TRUE(logged(R"x("CC_AnswerCall","ACD type calls cannot be answered","CallID:310)")x"));

    // Auto-answer of a call in a queue that is out of hours.
    acd->QueueKind() = 0;
    // Status 2 means out of hours. The kind was set back to 0 just above, so the queue's status is
    // what stops the automatic answer.
    context.G_QueuesList->FindQueue("Q01")->QueueStatus = 2;
    CC_AnswerNextCall(true);
    EXPECT_TRUE(logged(R"x("CC_AnswerNextCall","Trying to autoanswer out of hours queued call.")x"));
    EXPECT_FALSE(acd->AnswerAttempted());

    // A call refused more often than allowed is passed over; with a current call its count
    // goes back to 0 and nothing is answered.
    context.G_Operator_Registry->AnswerNextFailureMaxRetries = 2;
    // Three failures exceed the two allowed, so the call is passed over. With exactly two it would
    // not yet be refused more often than allowed.
    acd->FailedAnswerAttempts = 3;
    auto line = std::make_unique<TCallDisplayObject>();
    line->IPCallID = 999;
    GP_CLAddNewCall(WindowList::CurrentCallList, std::move(line));
    // Passing false makes this an answer by hand, which the out-of-hours status does not stop. The
    // count of failures is what rules the call out here.
    CC_AnswerNextCall(false);
    EXPECT_EQ(acd->FailedAnswerAttempts, 0);
    EXPECT_TRUE(logged(R"x("CC_AnswerNextCall","No more calls left to answer.")x"));

    runPending();
    EXPECT_TRUE(receivedCodes().empty());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(CallControlTest, AnswerNextThatCannotBeSentTriesAgainFromTheMessageQueue) {
    TCallObject* call = queueCall(320);
    context.G_OperatorOBJ = nullptr;
    CC_AnswerNextCall(false);
    context.G_OperatorOBJ = server.agent.get();
    // The failed attempt is undone: the mark and the stored ID are taken back, so the posted retry
    // can pick the same call again.
    EXPECT_FALSE(call->AnswerAttempted());
    EXPECT_EQ(context.G_InvokeIDs->AnswerNextQCallID, -1);
    const auto posted = host.TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WindowMessage::WM_ANSWERNEXTCALL);
    EXPECT_EQ(posted[0].wParam, 0);

    // The operator's own answer is told when it cannot be sent.
    context.G_OperatorOBJ = nullptr;
    CC_AnswerCall(call);
    context.G_OperatorOBJ = server.agent.get();
    // A single text proves two things: the answer by hand reports its failure, and the earlier
    // answer-next stayed silent and just posted its retry.
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"Unable to answer call due to an unknown error."});
}

TEST_F(CallControlTest, HoldSendsItsPacketsInOrderThenTheMove) {
    TCallObject& call = currentCall(400);
    // Without a service queue: the box, nothing sent, and again for a second hold.
    CC_HoldCall("2001", "Jo Bloggs", &call, nullptr);
    CC_HoldCall("2001", "Jo Bloggs", &call, nullptr);
    EXPECT_EQ(shownTexts(), std::vector<std::string>(
                                2, "Unable to place call on hold. There are no service queues available."));
    // The refusal leaves no pending mark. Otherwise the hold further down would be ignored.
    EXPECT_FALSE(call.CallActionPending);

    addServiceQueue("SQ1");
    call.HeldNotes = " back at 3 ";
    CC_HoldCall("2001", "Jo Bloggs", &call, nullptr);
    ASSERT_TRUE(waitCodes(6));
    // (The confirmed move then goes on as a blind transfer, 223.)
    const std::vector<uint16_t> codes = receivedCodes();
    // Just the first six are compared, as more may have arrived already. Five packets go out
    // before the move 121, so the data is with the call when it changes place.
    EXPECT_EQ(std::vector<uint16_t>(codes.begin(), codes.begin() + 6),
              (std::vector<uint16_t>{100, 100, 100, 100, 100, 121}));
    EXPECT_EQ(attachedLabels({"Console_DataAddedBy", "Console_CallForExt", "Console_CallForName",
                              "Console_HeldNotes", "Console_CallReason"}),
              (std::vector<std::string>{"Console_DataAddedBy", "Console_CallForExt", "Console_CallForName",
                                        "Console_HeldNotes", "Console_CallReason"}));
    EXPECT_NE(received(100).back().Bytes.find("Held"), std::string::npos);
    EXPECT_TRUE(logged(R"x("CC_HoldCall","RequestMoveCall(400,SQ1,)")x"));
    EXPECT_TRUE(call.CallActionPending);
    EXPECT_FALSE(call.ServiceQCall);
    EXPECT_EQ(host.focused, FormControl::InternalDialingBox);

    // A second hold of the same call object is ignored meanwhile.
    ASSERT_TRUE(
        until([&] { return context.G_InvokeIDs->MoveCall == 0 && context.G_InvokeIDs->BlindTransfer == 0; }));
    // By now the move and the blind transfer are finished, so the next hold is not turned away by
    // an open request but by the call's own pending mark.
    runPending();
    sim->ClearReceived();
    CC_HoldCall("2001", "Jo Bloggs", &call, nullptr);
    runPending();
    EXPECT_TRUE(receivedCodes().empty());
}

TEST_F(CallControlTest, APacketNotConfirmedInTimeEndsHoldAndPark) {
    addServiceQueue("SQ1");
    // The routines wait for a confirmation that never comes here, and 200 ms keeps that wait
    // short.
    context.G_Operator_Registry->ServerRequestsTimeOutMS = 200;
    context.G_Operator_Registry->AllowCallParking = true;
    sim->SetRule(100, {cdssim::TAnswerRule::Kind::Silent, 0, {}});
    struct Case {
        bool park;
        const char* text;
    };
    for (const Case c :
         {Case{false, "Unable to place call on hold."}, Case{true, "Unable to park the call"}}) {
        SCOPED_TRACE(c.text);
        boxes.shown.clear();
        sim->ClearReceived();
        TCallObject& call = currentCall(c.park ? 411 : 410);
        if (c.park)
            CC_ParkCall("", "", &call, nullptr, false, false);
        else
            CC_HoldCall("", "", &call, nullptr);
        EXPECT_EQ(shownTexts(), std::vector<std::string>{c.text});
        EXPECT_EQ(context.G_InvokeIDs->AttachDataPacket, 0) << "the slot is cleared";
        // With the marks off, the call is free for another hold or park after the failure.
        EXPECT_FALSE(call.CallActionPending);
        EXPECT_FALSE(call.MovingCall);
        runPending();
        // 125 may open a park before its first packet. Neither the move 121 nor the park 126 may
        // follow, since the call would arrive without its data.
        for (uint16_t code : receivedCodes())
            EXPECT_TRUE(code == 100 || code == 125) << code;
    }
    // The line ends with an invoke number that differs from run to run, so just its beginning is
    // compared.
    EXPECT_TRUE(
        loggedStart(R"x("CC_HoldCall","Data packet not confirmed","Label:Console_DataAddedBy","Invoke: )x"));
}

TEST_F(CallControlTest, ParkNamesAFreeSelectedDeviceOnly) {
    context.G_Operator_Registry->AllowCallParking = true;
    TCallObject& call = currentCall(420);
    // Parking off: nothing at all.
    context.G_Operator_Registry->AllowCallParking = false;
    CC_ParkCall("", "", &call, nullptr, false, false);
    EXPECT_FALSE(call.CallActionPending);
    context.G_Operator_Registry->AllowCallParking = true;

    addServiceQueue("SQ1");
    auto device = std::make_unique<TInternalDevice>();
    device->DeviceNumber = "7001";
    device->SetResourceGroupRef("RG1");
    // The park device and its line keep plain pointers to objects of this test, so the context's
    // list is cleared at the end, before they go out of scope.
    TParkDevice park(device.get());
    park.Kind = kParkDevicePersonal;
    context.ParkedDevicesList.Add(std::make_unique<TParkDeviceLine>(&park));
    views[WindowList::ParkedDevicesList].itemIndex = 0;

    for (const int32_t kind : {kParkDevicePersonal, kParkDeviceFree}) {
        // Lets leftovers of the previous round arrive first, so that ClearReceived removes them
        // too and the six codes belong to this round.
        runPending();
        sim->ClearReceived();
        park.Kind = kind;
        // The first round leaves the mark set, and the call would then be ignored in the second.
        call.CallActionPending = false;
        CC_ParkCall("2001", "", &call, nullptr, false, false);
        ASSERT_TRUE(waitCodes(6));
        const std::vector<uint16_t> codes = receivedCodes();
        EXPECT_EQ(std::vector<uint16_t>(codes.begin(), codes.begin() + 6),
                  (std::vector<uint16_t>{125, 100, 100, 100, 100, 126}));
        // The confirmed park goes on as a blind transfer to the chosen place.
        ASSERT_TRUE(until(
            [&] { return context.G_InvokeIDs->ParkCall == 0 && context.G_InvokeIDs->BlindTransfer == 0; }));
        // A free device is named with its number and group, 7001 and RG1. For a personal one both
        // places stay empty although the same line is selected.
        const std::string expected = kind == kParkDeviceFree
                                         ? "G_OperatorOBJ.RequestParkCall(420,7001,SQ1,RG1)"
                                         : "G_OperatorOBJ.RequestParkCall(420,,SQ1,)";
        EXPECT_TRUE(logged("\"CC_ParkCall\",\"" + expected + "\"")) << expected;
    }
    EXPECT_EQ(
        attachedLabels({"Console_DataAddedBy", "Console_CallForExt", "PARKED_BY", "Console_CallReason"}),
        (std::vector<std::string>{"Console_DataAddedBy", "Console_CallForExt", "PARKED_BY",
                                  "Console_CallReason"}));
    context.ParkedDevicesList.Clear();
}

TEST_F(CallControlTest, RetrieveTakesACallBackOnlyOntoAFreePosition) {
    addServiceQueue("SQ1");
    auto line = std::make_unique<TCallDisplayObject>();
    line->IPCallID = 999;
    GP_CLAddNewCall(WindowList::CurrentCallList, std::move(line));
    CC_RetrieveServiceQueueCall(430, nullptr, "Held");
    EXPECT_TRUE(logged(R"x("CC_RetrieveServiceQueueCall","Already have a current call.")x"));
    // The line of call 999 took the position, even without a call linked to it. Once it is gone
    // the same retrieve goes through.
    GP_CLClearList(WindowList::CurrentCallList);

    CC_RetrieveServiceQueueCall(430, nullptr, "Held");
    ASSERT_TRUE(waitCodes(2));
    EXPECT_EQ(receivedCodes(), (std::vector<uint16_t>{94, 98}));
    EXPECT_TRUE(logged(R"x("CC_RetrieveServiceQueueCall","QDXAcceptQueueCall(SQ1,430)")x"));

    // A camp-on the operator waits on is completed instead.
    sim->ClearReceived();
    // The first retrieve has to be over before the next one starts, so that the second is judged
    // by its call alone.
    ASSERT_TRUE(until([&] { return context.G_InvokeIDs->RetrieveSQCall() == 0; }));
    TCallObject& campon = currentCall(431);
    campon.ServiceQReason = "Campon";
    campon.UserDisplayCampon = true;
    // The reason passed in is Held, but the call's own reason and its display mark decide. It is
    // completed with 123 instead of being accepted with 94 and 98.
    CC_RetrieveServiceQueueCall(431, &campon, "Held");
    EXPECT_TRUE(campon.AutoRetrieve);
    EXPECT_EQ(context.G_InvokeIDs->CallCompletionCallID(), 431);
    ASSERT_TRUE(waitCodes(1));
    EXPECT_EQ(receivedCodes(), std::vector<uint16_t>{123});
}

} // namespace
} // namespace console::testing
