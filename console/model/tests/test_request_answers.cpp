// The server's confirmations and refusals of the console's requests: which slot an answer
// matches, what a refusal tells the operator (and when it stays silent), and what a
// confirmation carries on with.
#include "console/model/request_answers.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "call_model_fixture.h"
#include "console/model/app_timer.h"
#include "console/model/call_display.h"
#include "console/model/call_events.h"
#include "console/model/call_objects.h"
#include "console/model/invoke_ids.h"
#include "console/names/server_event_names.h"

namespace console::testing {
namespace {

// The invoke ID that most tests put in a slot and then answer. An answer finds its request by this
// number, so a test arms one slot with it at a time.
constexpr int32_t kID = 77;
constexpr const char* kReturned = "The following error was returned:";

// Tests arm a slot in ids(), answer it through refuse or EVT_ProcessConfirmation, and read the
// outcome from the slots, the fake window, the log and boxesShown. No server is involved.
class RequestAnswersTest : public CallModelTest {
protected:
    void SetUp() override {
        CallModelTest::SetUp();
        context.G_InvokeIDs = std::make_unique<TInvokeIDs>();
        context.G_CallMatchingList = std::make_unique<TCallMatchingList>();
        context.CallEvents = std::make_unique<TCallEvents>();
        context.G_AppTimer = std::make_unique<TAppTimer>(routines, &loop, false);
    }
    void TearDown() override {
        // The lines go before the objects are reset and before the base class takes its context
        // down.
        GP_CLClearList(WindowList::CurrentCallList);
        context.G_AppTimer.reset();
        context.CallEvents.reset();
        context.G_InvokeIDs.reset();
        CallModelTest::TearDown();
    }

    TInvokeIDs& ids() { return *context.G_InvokeIDs; }
    TCallEvents& events() { return *context.CallEvents; }

    // A call of the operator's with its line in the current-calls list.
    TCallObject* currentCall(int32_t ipCallID) {
        auto* call = new TCallObject;
        call->IPCallID = ipCallID;
        context.G_CallMatchingList->Add(call);
        GP_UpdateCallDisplay(call, kDisplayAdd, WindowList::CurrentCallList);
        return call;
    }
    // The boxes asked for, once the main loop ran.
    std::vector<std::string> boxesShown() {
        // Boxes come up from the main loop and not within the answer's handling, so the loop is
        // run until it is idle before they are read.
        while (loop.processPendingOnce(0)) {
        }
        std::vector<std::string> out;
        for (const FakeMessageBoxes::Shown& s : boxes.shown)
            out.push_back(s.text);
        // Emptied after reading, so the next call returns only the boxes shown since.
        boxes.shown.clear();
        return out;
    }
    void refuse(int32_t reason, int32_t id = kID) { EVT_ProcessFailure({id, reason, "", ""}); }
    void pass(uint64_t ms) {
        // The clock has to move before ProcessTimers looks for due timers, and the loop runs last
        // to carry out what they queued.
        clock.advance(ms);
        context.G_AppTimer->ProcessTimers();
        while (loop.processPendingOnce(0)) {
        }
    }

    TAppTimerRoutines routines;
};

TEST_F(RequestAnswersTest, ReasonTextsAndUnknownCodes) {
    struct Case {
        int32_t code;
        const char* text;
    };
    // The last three rows have no text of their own: 6 lies between known codes, -1 below them and
    // 118 just past 117. Each must give the fallback text.
    for (const Case c :
         {Case{1, "Zarazeri is not logged in."}, Case{11, "Invalid state."}, Case{95, "Invalid type."},
          Case{115, "Invalid reference."}, Case{59, "No more Service Queue devices available."},
          Case{117, "Invalid date."}, Case{6, "Unknown Reason"}, Case{-1, "Unknown Reason"},
          Case{118, "Unknown Reason"}}) {
        std::string text;
        EVT_GetFailReason(c.code, text);
        EXPECT_EQ(text, c.text) << c.code;
    }
}

TEST_F(RequestAnswersTest, ARefusedParkSaysNoParkDeviceIsFree) {
    currentCall(900);
    TCallObject* call = context.G_CallMatchingList->Items(0);
    call->MovingCall = call->ServiceQCall = true;
    ids().ParkCall = kID;
    ids().MoveCallObject = call;
    ids().MoveCallReason = "Page";
    const int toolButtons = links.toolButtons;
    // Reason 59 reads "No more Service Queue devices available." in the general texts, but a
    // refused park speaks of park devices instead.
    refuse(59);
    EXPECT_EQ(boxesShown(), std::vector<std::string>{std::string("Unable to park the call") + kReturned +
                                                     "No more park devices available."});
    EXPECT_EQ(ids().ParkCall, 0);
    EXPECT_EQ(ids().MoveCallObject, nullptr);
    EXPECT_EQ(ids().MoveCallReason, "");
    EXPECT_FALSE(call->MovingCall);
    EXPECT_FALSE(call->ServiceQCall);
    EXPECT_EQ(links.toolButtons, toolButtons + 1) << "the call-control buttons follow";
}

TEST_F(RequestAnswersTest, ARefusedBlindTransferToABusyLampEntryOffersCampOnInsteadOfABox) {
    currentCall(901);
    TCallObject* call = context.G_CallMatchingList->Items(0);
    events().BlindTransferActive = true;
    ids().BlindTransfer = kID;
    ids().BlindTransferReason = "BLF Transfer";
    // The refusal takes the call from here and passes it on as CamponCall, so that camp-on knows
    // which call it is for.
    ids().MoveCallObject = call;
    // Reason 11 together with the text "BLF Transfer" is treated as a busy destination: the
    // dialling box says so and camp-on is enabled.
    refuse(11);
    EXPECT_EQ(boxesShown(), std::vector<std::string>{});
    EXPECT_EQ(window.EditText(WindowEdit::InternalDialingBox), "Busy");
    EXPECT_TRUE(window.ActionEnabled(WindowAction::CallControlCamponAction));
    EXPECT_EQ(events().CamponCall, call);
    EXPECT_FALSE(events().BlindTransferActive);
    EXPECT_EQ(ids().BlindTransfer, 0);
    EXPECT_EQ(ids().BlindTransferReason, "");
    // The text stays for 3000 ms: it is still there after 2999 and gone with one more.
    pass(2999);
    EXPECT_EQ(window.EditText(WindowEdit::InternalDialingBox), "Busy");
    pass(1);
    EXPECT_EQ(window.EditText(WindowEdit::InternalDialingBox), "");

    // Any other reason: the destination is wrong, and nothing is offered.
    window.SetActionEnabled(WindowAction::CallControlCamponAction, false);
    // The first refusal left both this and the action above set. They are put back by hand, as
    // otherwise the checks below could not tell whether reason 61 had set them.
    events().CamponCall = nullptr;
    ids().BlindTransfer = kID;
    ids().BlindTransferReason = "BLF Transfer";
    refuse(61);
    EXPECT_EQ(boxesShown(), std::vector<std::string>{});
    EXPECT_EQ(window.EditText(WindowEdit::InternalDialingBox), "Invalid Destination");
    EXPECT_FALSE(window.ActionEnabled(WindowAction::CallControlCamponAction));
    EXPECT_EQ(events().CamponCall, nullptr);

    // A plain transfer is refused with a box.
    ids().BlindTransfer = kID;
    // The reason code is 11 as in the first refusal, but this text leads to a box, so
    // BlindTransferReason decides how the operator is told.
    ids().BlindTransferReason = "Transfer";
    refuse(11);
    EXPECT_EQ(boxesShown(), std::vector<std::string>{std::string("Unable to transfer call.") + kReturned +
                                                     "Invalid state."});
}

TEST_F(RequestAnswersTest, CallControlRefusalsAreShownOnlyWhileTheCallNeedsThem) {
    struct Case {
        const char* what;
        // A pointer to member lets one loop arm and check a different slot for each row;
        // ids().*c.slot relies on TInvokeIDs deriving from TInvokeIDSlots.
        int32_t TInvokeIDSlots::*slot;
        int lines;      // current calls
        int32_t status; // of the call named by CallControlCallID (0: that call is gone)
        int32_t callType;
        const char* box; // "" none
        // CallControlCallID starts at 555. Make and alternate leave it alone, retrieve sets it to
        // -1 in each row, and clear and answer do so only when there is a current call.
        int32_t callIDAfter;
    };
    using S = TInvokeIDSlots;
    const std::string both = std::string("Unable to clear call.") + kReturned + "Invalid state.";
    // A refused make needs one current call for its box, an alternate needs two. The other three
    // need a current call as well as the right state of the named call: still present for clear,
    // held for retrieve, alerting with call type 1 for answer.
    for (const Case c : {
             Case{"no current call", &S::MakeCall, 0, 0, 0, "", 555},
             Case{"make call", &S::MakeCall, 1, 0, 0, "Unable to make call.", 555},
             Case{"alternate with one line", &S::AlternateCall, 1, 0, 0, "", 555},
             Case{"alternate with two lines", &S::AlternateCall, 2, 0, 0, "Unable to alternate call.", 555},
             Case{"clear of a call that left", &S::ClearCall, 1, 0, 0, "", -1},
             Case{"clear, no current call", &S::ClearCall, 0, kCallStatusConnected, 1, "", 555},
             Case{"clear", &S::ClearCall, 1, kCallStatusConnected, 1, "Unable to clear call.", -1},
             Case{"retrieve of a held call", &S::RetrieveCall, 1, kCallStatusHeld, 1,
                  "Unable to retrieve call.", -1},
             Case{"retrieve of a connected call", &S::RetrieveCall, 1, kCallStatusConnected, 1, "", -1},
             Case{"retrieve, no current call", &S::RetrieveCall, 0, kCallStatusHeld, 1, "", -1},
             Case{"answer of a ringing inbound call", &S::AnswerCall, 1, kCallStatusAlerting, 1,
                  "Unable to answer call.", -1},
             Case{"answer of an outbound call", &S::AnswerCall, 1, kCallStatusAlerting, 2, "", -1},
             Case{"answer, no current call", &S::AnswerCall, 0, kCallStatusAlerting, 1, "", 555},
         }) {
        SCOPED_TRACE(c.what);
        // Filler calls 800 and 801 raise the number of current calls without being call 555, so
        // the line count and the named call can vary separately.
        for (int i = 0; i < c.lines; ++i)
            currentCall(800 + i);
        // This call joins the matching list but gets no line. With status 0 it is not created, and
        // 555 then names a call that is gone.
        if (c.status != 0) {
            auto* call = new TCallObject;
            call->IPCallID = 555;
            call->CallStatus = c.status;
            call->CallType = c.callType;
            context.G_CallMatchingList->Add(call);
        }
        ids().CallControlCallID = 555;
        ids().*c.slot = kID;
        refuse(11);
        std::vector<std::string> expected;
        if (*c.box)
            expected.push_back(std::string(c.box) + kReturned + "Invalid state.");
        EXPECT_EQ(boxesShown(), expected);
        EXPECT_EQ(ids().*c.slot, 0);
        EXPECT_EQ(ids().CallControlCallID, c.callIDAfter);
        // Each row starts from nothing: a call 555 left over from one row would be found by the
        // rows where it should be gone.
        GP_CLClearList(WindowList::CurrentCallList);
        context.G_CallMatchingList = std::make_unique<TCallMatchingList>();
    }
}

TEST_F(RequestAnswersTest, RefusalsOfOtherRequests) {
    context.G_Operator_Registry->LastConnectedServer = "cds1";
    struct Case {
        const char* what;
        // A function and not a slot pointer, because the pending lists are filled through
        // AddPending and not by assigning a number.
        std::function<void(TInvokeIDs&)> arm;
        int32_t reason;
        std::vector<std::string> boxes;
    };
    const std::string invalidState = std::string(kReturned) + "Invalid state.";
    // Reason 7 on a login has a text of its own without the kReturned part, while reason 3 keeps
    // it. The rows with no boxes are refusals the operator is not told about.
    for (const Case& c : std::vector<Case>{
             {"a refused add names the add",
              [](TInvokeIDs& i) { i.AddContact = kID; },
              11,
              {"Unable to add contact details." + invalidState}},
             {"two texts shown as one",
              [](TInvokeIDs& i) { i.ContactNumbersExt = kID; },
              11,
              {"Error retrieving Internal/External directory Numbers." + invalidState}},
             {"a pending list entry",
              [](TInvokeIDs& i) { TInvokeIDs::AddPending(i.AddContactNumbers, kID); },
              11,
              {"Unable to amend contact number." + invalidState}},
             {"login",
              [](TInvokeIDs& i) { i.Login = kID; },
              3,
              {"Failed to login to server cds1" + std::string(kReturned) + "Invalid login name."}},
             {"login without privileges",
              [](TInvokeIDs& i) { i.Login = kID; },
              7,
              {"Failed to login to server cds1.\r\rYou have entered an invalid login name for a user of the "
               "Vorazuz Edivaruz."}},
             {"a similar ready request runs", [](TInvokeIDs& i) { i.AgentReady = kID; }, 12, {}},
             {"group pick-up of a call taken", [](TInvokeIDs& i) { i.GroupPickupCall = kID; }, 11, {}},
             {"answer of a queued call", [](TInvokeIDs& i) { i.AnswerQCall = kID; }, 11, {}},
             {"an unknown reason",
              [](TInvokeIDs& i) { i.DeleteSpeedDial = kID; },
              6,
              {std::string("Unable to delete speed dial.") + kReturned + "Unknown Reason"}},
             {"an ID of no request", [](TInvokeIDs&) {}, 11, {}},
         }) {
        SCOPED_TRACE(c.what);
        c.arm(ids());
        refuse(c.reason);
        EXPECT_EQ(boxesShown(), c.boxes);
        EXPECT_TRUE(ids().AddContactNumbers.empty());
        // Without this, a slot still holding 77 could match the next row's refusal.
        ids().Reset();
    }
    EXPECT_TRUE(
        logged(R"x("EVT_Process_Failure","InvokeID:77","ErrReasonCode:)x" + GetErrReasonCode(11) + "\""));
}

TEST_F(RequestAnswersTest, ARefusedAnswerNextIsRetriedUnlessTheCallMayWait) {
    context.G_QueuesList = std::make_unique<TQueuesList>(context);
    context.G_QueuesList->AddQueue("Q01", "Sales", 6, "Logged In");
    struct Case {
        const char* what;
        int32_t reason;
        int32_t maxRetries;
        bool retried;
    };
    // Reason 11 is retried only when retries are allowed: a maximum of 0 posts nothing, while 2
    // posts WM_ANSWERNEXTCALL after this first failure. Reason 60 is retried even with a maximum
    // of 0.
    for (const Case c : {Case{"invalid state, no retries", 11, 0, false},
                         Case{"invalid state, retries", 11, 2, true}, Case{"another reason", 60, 0, true}}) {
        SCOPED_TRACE(c.what);
        auto* queued = new TCallObject;
        queued->IPCallID = 321;
        queued->AnswerRequested = true;
        ASSERT_TRUE(context.G_QueuesList->AddCall("Q01", queued));
        context.G_Operator_Registry->AnswerNextFailureMaxRetries = c.maxRetries;
        ids().AnswerNextQCall = kID;
        ids().AnswerNextQCallID = 321;
        refuse(c.reason);
        // The failure is counted on the call itself in all three rows, but only reason 11 drops
        // its AnswerRequested mark.
        EXPECT_EQ(queued->FailedAnswerAttempts, 1);
        EXPECT_EQ(queued->AnswerRequested, c.reason != 11);
        EXPECT_EQ(ids().AnswerNextQCallID, -1);
        std::vector<WindowMessage> posted;
        for (const PostedMessage& m : window.TakePosted())
            posted.push_back(m.message);
        EXPECT_EQ(posted, c.retried ? std::vector<WindowMessage>{WindowMessage::WM_ANSWERNEXTCALL}
                                    : std::vector<WindowMessage>{});
        EXPECT_EQ(boxesShown(), std::vector<std::string>{});
        // The queue is given as an object here and not by its reference. The next row adds a new
        // call with the same ID 321, so this one has to go first.
        context.G_QueuesList->DeleteCall({}, context.G_QueuesList->FindQueue("Q01"), 321);
    }
}

TEST_F(RequestAnswersTest, ConfirmationsClearTheirSlotAndCarryOn) {
    // A page message can be retracted once it is confirmed, and no more once that is.
    ids().SendPageMessage = kID;
    // PM42 comes from the answer and is kept as the last message's reference; the recall's
    // confirmation empties it and disables the action again.
    EVT_ProcessConfirmation({kID, 0, "PM42", ""});
    EXPECT_EQ(ids().SendPageMessage, 0);
    EXPECT_EQ(ids().LastPageMessageRef, "PM42");
    EXPECT_TRUE(window.ActionEnabled(WindowAction::RetractLastPageMsgAction));
    ids().RecallPageMessage = kID + 1;
    EVT_ProcessConfirmation({kID + 1, 0, "", ""});
    EXPECT_EQ(ids().LastPageMessageRef, "");
    EXPECT_FALSE(window.ActionEnabled(WindowAction::RetractLastPageMsgAction));

    // A confirmed park whose call is gone transfers nothing.
    ids().ParkCall = kID;
    ids().MoveCallReason = "Page";
    // The park place is taken from the answer's text, "Park 7001" giving 7001, and is shown
    // although no MoveCallObject was set.
    EVT_ProcessConfirmation({kID, 0, "", "Park 7001"});
    EXPECT_EQ(window.EditText(WindowEdit::txtLastparkLocation), "7001");
    EXPECT_TRUE(logged(R"x("EVT_Process_Confirmation","No call object found")x"));
    EXPECT_EQ(ids().ParkCall, 0);
    EXPECT_EQ(ids().MoveCallReason, "");
    EXPECT_EQ(ids().BlindTransfer, 0);

    // The call-control answers give the call back.
    ids().AnswerCall = kID;
    ids().CallControlCallID = 5;
    EVT_ProcessConfirmation({kID, 0, "", ""});
    EXPECT_EQ(ids().AnswerCall, 0);
    EXPECT_EQ(ids().CallControlCallID, -1);

    // A number list loses only the confirmed entry.
    TInvokeIDs::AddPending(ids().DeleteContactNumbers, kID);
    // Two requests, 77 and 78, are pending in the same list. The list holds IDs as text, so what
    // remains is "78".
    TInvokeIDs::AddPending(ids().DeleteContactNumbers, kID + 1);
    EVT_ProcessConfirmation({kID, 0, "N1", ""});
    EXPECT_EQ(ids().DeleteContactNumbers, TInvokeIDList{std::to_string(kID + 1)});

    // An ID of no request writes only its first line.
    const size_t before = logLines().size();
    EVT_ProcessConfirmation({999, 0, "", ""});
    EXPECT_EQ(logLines().size(), before + 1);
}

} // namespace
} // namespace console::testing
