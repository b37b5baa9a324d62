// The CT driver's line events at the operator's device: which call object an event finds,
// claims or makes, what each event type changes, and when the object goes.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "call_model_fixture.h"
#include "console/model/call_events.h"
#include "console/model/invoke_ids.h"
#include "ctdriver/ctdriver_api.h"

namespace console::testing {
namespace {

// The record starts zeroed, so the device numbers a test does not fill in are empty texts. The
// device is 2000, the same as the UserExt set in the fixture, which makes each event one at the
// operator's own phone; change the two together.
CTLineEventRecord lineEvent(int32_t et, int32_t cid, int32_t ec = 0, int32_t pt = PEVT_NORMAL_STATE) {
    CTLineEventRecord r{};
    r.PT = pt;
    r.ET = et;
    r.CID = cid;
    r.EC = ec;
    std::strcpy(r.D, "2000");
    return r;
}

// Feeds driver events straight into TCallEvents and reads the result from three places: the
// matching list, the current call list on screen and the messages posted to the window.
class CTCallEventsTest : public CallModelTest {
protected:
    void SetUp() override {
        CallModelTest::SetUp();
        context.G_CallMatchingList = std::make_unique<TCallMatchingList>();
        context.G_InvokeIDs = std::make_unique<TInvokeIDs>();
        context.G_Operator_Registry->UserExt = "2000";
        context.G_Operator_Registry->ServerBasedCallControl = false;
    }
    // Posted messages are dropped and the call list is cleared while the context is still whole;
    // the base class takes its part down last.
    void TearDown() override {
        window.TakePosted();
        GP_CLClearList(WindowList::CurrentCallList);
        context.G_InvokeIDs.reset();
        CallModelTest::TearDown();
    }
    // A call the server reported first (no CT side yet).
    TCallObject* serverCall(int32_t ipCallID, int32_t category = 3) {
        // The object is handed to the matching list, and a hang-up may free it, so a test must not
        // use the pointer after that. Its CTCallID is left at -1, which is what lets a later event
        // claim it.
        auto* call = new TCallObject;
        call->IPCallID = ipCallID;
        call->CallCategory = category;
        context.G_CallMatchingList->Add(call);
        return call;
    }
    // Taking the messages also empties the queue, so a second call returns just what was posted in
    // between.
    std::vector<PostedMessage> posted() { return window.TakePosted(); }

    // Kept for the whole test because it carries state from one event to the next, such as
    // OperatorPhoneBusy and HeldConsultationCall.
    TCallEvents events;
};

TEST_F(CTCallEventsTest, AnEventFindsClaimsOrMakesItsCall) {
    // The operator's own call: off hook makes the object and shows it; ringing out keeps it.
    events.ProcessCTCallEvent(lineEvent(DEVT_OFFHOOK, 11));
    ASSERT_EQ(context.G_CallMatchingList->Count(), 1);
    TCallObject* own = context.G_CallMatchingList->Items(0);
    EXPECT_EQ(own->CTCallID, 11);
    EXPECT_TRUE(events.OperatorPhoneBusy);
    events.ProcessCTCallEvent(lineEvent(DEVT_RINGINGOUT, 11));
    EXPECT_TRUE(own->Ringingout);
    EXPECT_EQ(context.G_CallMatchingList->Count(), 1);
    EXPECT_EQ(lines(WindowList::CurrentCallList).Count(), 1);
    // This call has no server side, so the hang-up removes the object and its line at once, and
    // own must not be used from here on.
    events.ProcessCTCallEvent(lineEvent(DEVT_ONHOOK, 11));
    EXPECT_EQ(context.G_CallMatchingList->Count(), 0);
    EXPECT_EQ(lines(WindowList::CurrentCallList).Count(), 0);

    // A failure never claims the server's call; the next event of another call does.
    TCallObject* server = serverCall(600);
    events.ProcessCTCallEvent(lineEvent(DEVT_FAIL, 12, 3));
    EXPECT_EQ(server->CTCallID, -1);
    ASSERT_EQ(context.G_CallMatchingList->Count(), 2);
    EXPECT_EQ(context.G_CallMatchingList->FindCallID(12, false)->IPCallID, -1);
    // No object has number 13 yet, so the event takes the server call that is still without a CT
    // side. The failed call cannot be taken, as it already has number 12.
    events.ProcessCTCallEvent(lineEvent(DEVT_RINGINGIN, 13));
    EXPECT_EQ(server->CTCallID, 13);
    EXPECT_EQ(context.G_CallMatchingList->Count(), 2);
    // The -1 is the failed call, which has no server number; 600 is the claimed one.
    EXPECT_EQ(lineIDs(WindowList::CurrentCallList), (std::vector<int32_t>{-1, 600}));

    // A call that only rings at the operator's phone is made, not shown, and not answered.
    events.ProcessCTCallEvent(lineEvent(DEVT_RINGINGIN, 14));
    // The server call was taken by 13, so nothing is left to claim and 14 gets an object of its
    // own.
    TCallObject* ringing = context.G_CallMatchingList->FindCallID(14, false);
    ASSERT_NE(ringing, nullptr);
    EXPECT_FALSE(ringing->ShowOnScreen);
    EXPECT_EQ(lines(WindowList::CurrentCallList).Count(), 2);
    EXPECT_TRUE(posted().empty());
}

TEST_F(CTCallEventsTest, TheHangUpOfTheCTSideLeavesALiveServerCall) {
    TCallObject* server = serverCall(601);
    events.ProcessCTCallEvent(lineEvent(DEVT_CONNECTED, 21));
    ASSERT_EQ(server->CTCallID, 21);
    events.ProcessCTCallEvent(lineEvent(DEVT_ONHOOK, 21));
    // The object goes when both sides have ended. With the server side still alive, the hang-up
    // just marks the CT side as ended.
    EXPECT_TRUE(server->CTPurgeInd);
    ASSERT_EQ(context.G_CallMatchingList->Count(), 1);
    EXPECT_EQ(context.G_CallMatchingList->Items(0), server);
    // Later events of the ended side change nothing.
    events.ProcessCTCallEvent(lineEvent(DEVT_RINGINGOUT, 21));
    EXPECT_FALSE(server->Ringingout);

    // The server side gone first: the hang-up frees the object.
    TCallObject* gone = serverCall(602);
    events.ProcessCTCallEvent(lineEvent(DEVT_CONNECTED, 22));
    // Call 601 is still in the list but keeps its number 21, so 22 goes to 602.
    ASSERT_EQ(gone->CTCallID, 22);
    // The flag is set by hand to play the server's end of the call; the hang-up that follows is
    // then the second end.
    gone->IPPurgeInd = true;
    events.ProcessCTCallEvent(lineEvent(DEVT_ONHOOK, 22));
    EXPECT_EQ(context.G_CallMatchingList->FindCallID(22, false), nullptr);
}

TEST_F(CTCallEventsTest, RingingInIsAnsweredOnlyForAServerCallThatMayBe) {
    struct Case {
        const char* what;
        int32_t category;
        int32_t queueType;
        bool acdAutoAnswer;
        bool answered;
    };
    // Category 1 is answered and category 3 is not. An ACD queue call of category 1 also needs the
    // operator's AutoAnswerACDTypeCalls setting.
    for (const Case c : {Case{"queued call", 1, 0, false, true}, Case{"inbound call", 3, 0, false, false},
                         Case{"ACD call", 1, kQueueTypeACD, false, false},
                         Case{"ACD call, auto answered", 1, kQueueTypeACD, true, true}}) {
        SCOPED_TRACE(c.what);
        context.G_Operator_Registry->AutoAnswerACDTypeCalls = c.acdAutoAnswer;
        TCallObject* call = serverCall(610, c.category);
        call->QueueType = c.queueType;
        events.ProcessCTCallEvent(lineEvent(DEVT_RINGINGIN, 31));
        std::vector<PostedMessage> messages = posted();
        ASSERT_EQ(messages.size(), c.answered ? 1u : 0u);
        if (c.answered) {
            EXPECT_EQ(messages[0].message, WindowMessage::WM_ANSWERCALL);
            // The message carries the CT number in wParam and the server's number in lParam.
            EXPECT_EQ(messages[0].wParam, 31);
            EXPECT_EQ(messages[0].lParam, 610);
        }
        // Ends both sides so that the object is freed. The next row uses 610 and 31 again and
        // would otherwise find this row's call.
        call->IPPurgeInd = true;
        events.ProcessCTCallEvent(lineEvent(DEVT_ONHOOK, 31));
        ASSERT_EQ(context.G_CallMatchingList->Count(), 0);
    }
}

TEST_F(CTCallEventsTest, InformationDiallingAndTheHeldConsultation) {
    // A forward on busy names the forwarding device once.
    CTLineEventRecord info = lineEvent(0, 41, 7, PEVT_INFORMATION_CHANGE);
    std::strcpy(info.IDevice.Number, "2100");
    // The T: in front and the blank inside are both taken out before the number is stored.
    std::strcpy(info.DDI.Number, "T:01 234");
    events.ProcessCTCallEvent(info);
    TCallObject* call = context.G_CallMatchingList->FindCallID(41, false);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->DivertedByRef, "2100");
    EXPECT_EQ(call->DDI, "01234");
    std::strcpy(info.IDevice.Number, "2200");
    events.ProcessCTCallEvent(info);
    EXPECT_EQ(call->DivertedByRef, "2100");

    // Both events leave the call in the off-hook state instead of a state of their own.
    for (int32_t et : {DEVT_DIALING, DEVT_PROCEEDING}) {
        events.ProcessCTCallEvent(lineEvent(et, 41));
        EXPECT_EQ(call->CTCallState, DEVT_OFFHOOK) << et;
    }

    // Held, then an enquiry made and abandoned: the held call is retrieved.
    events.ProcessCTCallEvent(lineEvent(DEVT_ONHOLD, 41));
    EXPECT_EQ(events.HeldConsultationCall, call);
    // Set by hand: AutoRetrieve asks for the call to be fetched back, and 620 is the number the
    // message must carry.
    call->AutoRetrieve = true;
    call->IPCallID = 620;
    // A new call that starts while HeldConsultationCall is set becomes an enquiry linked to the
    // held call.
    events.ProcessCTCallEvent(lineEvent(DEVT_OFFHOOK, 42));
    TCallObject* enquiry = context.G_CallMatchingList->FindCallID(42, false);
    ASSERT_NE(enquiry, nullptr);
    EXPECT_TRUE(enquiry->EnquiryCall);
    EXPECT_EQ(enquiry->LinkedCall, call);
    // Throws away what was posted so far, so that the count below covers the hang-up alone.
    posted();
    events.ProcessCTCallEvent(lineEvent(DEVT_ONHOOK, 42));
    std::vector<PostedMessage> messages = posted();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WindowMessage::WM_RETRIEVECALL);
    // The message names the held call, 41 and 620, and not the enquiry 42 that was hung up.
    EXPECT_EQ(messages[0].wParam, 41);
    EXPECT_EQ(messages[0].lParam, 620);
    // The held call, its flag and its link are reset together; a link left in place would point to
    // the enquiry that has ended.
    EXPECT_EQ(events.HeldConsultationCall, nullptr);
    EXPECT_FALSE(call->AutoRetrieve);
    EXPECT_EQ(call->LinkedCall, nullptr);
}

} // namespace
} // namespace console::testing
