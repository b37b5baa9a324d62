// The list of live calls and the table of pending request IDs.
#include <memory>

#include "call_model_fixture.h"
#include "console/model/invoke_ids.h"

namespace console::testing {
namespace {

TCallObject* makeCall(int32_t ipID, int32_t ctID) {
    auto* call = new TCallObject;
    call->IPCallID = ipID;
    call->CTCallID = ctID;
    return call;
}

TEST(CallMatchingListTest, FindsTheFirstCallOfEitherSide) {
    TCallMatchingList calls;
    TCallObject* serverOnly = makeCall(100, -1);
    TCallObject* both = makeCall(101, 7);
    TCallObject* ctOnly = makeCall(-1, 7);
    calls.Add(serverOnly);
    calls.Add(both);
    calls.Add(ctOnly);
    EXPECT_EQ(calls.FindCallID(101, true), both);
    EXPECT_EQ(calls.FindCallID(7, false), both);
    EXPECT_EQ(calls.FindCallID(-1, false), serverOnly); // why callers never look up -1
    EXPECT_EQ(calls.FindCallID(55, true), nullptr);

    calls.DeleteCallID(7, false); // only the first match goes
    EXPECT_EQ(calls.FindCallID(7, false), ctOnly);
    EXPECT_EQ(calls.Count(), 2);
    calls.DeleteCallID(55, true);
    EXPECT_EQ(calls.Count(), 2);
}

TEST(CallMatchingListTest, ALineOutlivesItsDeletedCallWithoutOne) {
    TCallMatchingList calls;
    TCallObject* call = makeCall(100, 3);
    calls.Add(call);
    TCallDisplayObject line;
    line.Link(call);
    calls.DeleteCallID(100, true);
    EXPECT_EQ(line.Call, nullptr);
    EXPECT_EQ(line.GetCallColour(), -1);

    calls.Clear();
    calls.Add(makeCall(1, 1));
    calls.Add(makeCall(2, 2));
    calls.Clear();
    EXPECT_EQ(calls.Count(), 0);
    EXPECT_EQ(calls.FindCallID(1, true), nullptr);
}

TEST(InvokeIDsTest, ResetLeavesNothingPending) {
    TInvokeIDs ids;
    ids.Login = 0x70000001;
    ids.AnswerNextQCall = 0x70000002;
    ids.AnswerNextQCallID = 12;
    ids.CompleteServiceQCallID = 13;
    ids.CallControlCallID = 14;
    ids.DialCMC = 0x70000003;
    ids.DirGroupDetails = 0x70000004;
    TInvokeIDs::AddPending(ids.DirGroupNumberReReads, 0x70000006);
    TCallObject call;
    ids.MoveCallObject = &call;
    ids.MoveCallReason = "Held";
    ids.BlindTransferReason = "Transfer";
    ids.LastPageMessageRef = "PG1";
    TInvokeIDs::AddPending(ids.ContactItemUpdates, 0x70000005);
    ids.Reset();
    EXPECT_EQ(ids.Login, 0);
    EXPECT_EQ(ids.AnswerNextQCall, 0);
    EXPECT_EQ(ids.DialCMC, 0);
    EXPECT_EQ(ids.DirGroupDetails, 0);
    EXPECT_TRUE(ids.DirGroupNumberReReads.empty());
    EXPECT_EQ(ids.AnswerNextQCallID, -1);
    EXPECT_EQ(ids.CompleteServiceQCallID, -1);
    EXPECT_EQ(ids.CallControlCallID, -1);
    EXPECT_EQ(ids.MoveCallObject, nullptr);
    EXPECT_EQ(ids.MoveCallReason, "");
    EXPECT_EQ(ids.BlindTransferReason, "");
    EXPECT_EQ(ids.LastPageMessageRef, "");
    EXPECT_TRUE(ids.ContactItemUpdates.empty());
    // The window's names reach the same slots.
    ids.CallCompletionInvoke() = 9;
    EXPECT_EQ(ids.CompleteServiceQCall, 9);
}

TEST(InvokeIDsTest, EachAnswerRemovesOnlyItsOwnPendingEntry) {
    TInvokeIDs ids;
    TInvokeIDs::AddPending(ids.AmendContactNumbers, 0x70000010);
    TInvokeIDs::AddPending(ids.AmendContactNumbers, 0x70000011);
    TInvokeIDs::AddPending(ids.AmendContactNumbers, 0x70000010);
    EXPECT_FALSE(TInvokeIDs::TakePending(ids.AmendContactNumbers, 0x70000099));
    EXPECT_TRUE(TInvokeIDs::TakePending(ids.AmendContactNumbers, 0x70000010));
    EXPECT_EQ(ids.AmendContactNumbers, (TInvokeIDList{"1879048209", "1879048208"}));
}

class AnswerTimeOutTest : public CallModelTest {};

TEST_F(AnswerTimeOutTest, LetsTheCallBeAnsweredAgainAndClearsBothAnswerSlots) {
    TQueuesList queues(context);
    queues.AddQueue("QUEA", "Sales", 11, "Logged In");
    auto* call = new TCallObject;
    call->IPCallID = 31;
    call->AnswerRequested = true;
    call->FailedAnswerAttempts = 3;
    queues.AddCall("QUEA", call);
    TInvokeIDs ids;
    ids.AnswerNextQCall = 0x70000020;
    ids.AnswerNextQCallID = 31;
    ids.AnswerQCall = 0x70000021;
    ids.AnswerRequestsTimedOut(&queues);
    EXPECT_FALSE(call->AnswerRequested);
    EXPECT_EQ(call->FailedAnswerAttempts, 0);
    EXPECT_EQ(ids.AnswerNextQCall, 0);
    EXPECT_EQ(ids.AnswerNextQCallID, -1);
    EXPECT_EQ(ids.AnswerQCall, 0);
    EXPECT_EQ(logLines(), (std::vector<std::string>{
                              R"("TAppTimer.ProcessTimers","Allow call to be answered again","IPCallID: 31")",
                              R"("TAppTimer.ProcessTimers","Resetting G_InvokeIDs.AnswerNextQCall")",
                              R"("TAppTimer.ProcessTimers","Resetting G_InvokeIDs.AnswerQCall")"}));
}

} // namespace
} // namespace console::testing
