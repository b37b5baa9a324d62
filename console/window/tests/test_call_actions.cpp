// The call-control actions and the call messages on the server road, against the simulated
// server: what each sends (request code, operation, state), what it refuses, and what it posts
// to the window for later.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "call_window_fixture.h"
#include "console/model/call_matching_list.h"
#include "console/model/display_objects.h"
#include "console/model/monitored_devices.h"
#include "console/model/operator_object.h"
#include "console/model/owning_search_list.h"
#include "console/window/call_actions.h"

namespace console::testing {
namespace {

// Copies the four bytes out with memcpy, so the offset need not be aligned and the value is read
// in the machine's own byte order. A message with fewer than offset + 4 bytes gives 0 instead of a
// read past its end.
int32_t i32At(const std::string& bytes, size_t offset) {
    int32_t v = 0;
    if (bytes.size() >= offset + 4)
        std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// Stands in for the modal dialogs, so an action that asks the operator returns at once. It keeps
// what it was shown and answers from its public fields. Left alone, the hold dialog is cancelled
// and the code dialog is confirmed with 4711.
class FakeActionDialogs : public TCallActionDialogs {
public:
    // The details are recorded before the answer overwrites them, so shownHold keeps what the
    // caller filled in. On a cancel the caller's details stay untouched.
    bool ShowHoldForm(THoldDetails& details) override {
        shownHold.push_back(details);
        if (holdOk)
            details = holdAnswer;
        return holdOk;
    }
    // The code is handed over even when codeOk is false. A caller must therefore go by the
    // returned result and not by whether text came back.
    bool ShowCodeForm(const std::string& caption, int32_t callID, std::string& entered) override {
        captions.push_back(caption);
        codeCallIDs.push_back(callID);
        entered = code;
        return codeOk;
    }
    std::vector<THoldDetails> shownHold;
    bool holdOk = false;
    THoldDetails holdAnswer;
    std::vector<std::string> captions;
    std::vector<int32_t> codeCallIDs;
    std::string code = "4711";
    bool codeOk = true;
};

// A directory entry with a number and a name.
class Entry : public TDisplayObject {
public:
    // The strings are kept exactly as given, spaces included, so an entry such as " 3009 " can
    // show whether the code under test trims what it takes from the directory.
    Entry(std::string number, std::string name)
        : TDisplayObject(false), number_(std::move(number)), name_(std::move(name)) {}
    std::string GetNumber() const override { return number_; }
    std::string GetName() const override { return name_; }

private:
    std::string number_, name_;
};

// Drives TCallActions directly, without a real window. Focus, selection, edit texts and Ctrl come
// from `host` and `views`, requests end up in `sim`, and messages meant for the window collect in
// `host` until a test takes them and hands them to a WM handler itself. Posting and handling are
// thus checked as two separate steps.
class CallActionsTest : public CallWindowTest {
protected:
    void SetUp() override {
        // A fatal failure in the base set-up returns from here, so the service queue is not added
        // to a half-built fixture. SQ1 is the queue named in the expected log lines below.
        ASSERT_NO_FATAL_FAILURE(CallWindowTest::SetUp());
        addServiceQueue("SQ1");
    }
    void TearDown() override {
        // The held lines are linked to calls that `owned` frees with the fixture, so the lines go
        // first, while their calls still exist.
        GP_HLClearList(WindowList::HoldQueueList);
        CallWindowTest::TearDown();
    }
    // A call shown on the current list (selected when it is the first).
    TCallObject& current(int32_t id, int32_t status = kCallStatusConnected) {
        auto call = std::make_unique<TCallObject>();
        call->IPCallID = id;
        // The two IDs are kept 1000 apart, so call 501 has the CT ID 1501 and a request that
        // carries the wrong one of the two cannot pass unnoticed.
        call->CTCallID = id + 1000;
        call->CallStatus = status;
        auto line = std::make_unique<TCallDisplayObject>();
        line->IPCallID = id;
        // The line gets a plain pointer to the call. The call itself stays with `owned`, so it
        // outlives its line when a list is cleared.
        line->Link(call.get());
        GP_CLAddNewCall(WindowList::CurrentCallList, std::move(line));
        // This selects whatever line is at the top, which need not be the new one. Tests with two
        // calls that depend on the selection look at lineIDs first and set the index themselves.
        views[WindowList::CurrentCallList].itemIndex = 0;
        // Moving the unique_ptr does not move the call, so references returned earlier stay valid
        // when the vector grows.
        owned.push_back(std::move(call));
        return *owned.back();
    }
    // Unlike current(), this leaves the selection alone. A test that wants the held line selected
    // sets the list's itemIndex itself, which lets it also try a focused list without a selection.
    TCallObject& held(int32_t id) {
        auto call = std::make_unique<TCallObject>();
        call->IPCallID = id;
        call->ServiceQReason = "Held";
        auto line = std::make_unique<THeldCallDisplayObject>();
        line->IPCallID = id;
        line->Link(call.get());
        GP_HLAddCall(WindowList::HoldQueueList, std::move(line));
        owned.push_back(std::move(call));
        return *owned.back();
    }
    bool waitCodes(size_t count) {
        // The count covers the codes received since the last ClearReceived and is a minimum, so
        // later requests may already be among them. Tests that need an exact list call runPending
        // as well or compare the whole vector.
        return until([&] { return receivedCodes().size() >= count; });
    }
    // The operation of each call-control request received, in order.
    std::vector<int32_t> callControlOps() {
        std::vector<int32_t> ops;
        // 223 is the call-control request. Its operation is the 32-bit value at offset 52, and the
        // tests read the call's ID at offset 60.
        for (const auto& r : received(223))
            ops.push_back(i32At(r.Bytes, 52));
        return ops;
    }
    // Takes the messages out of the host, so a second call returns just what was posted since. The
    // tests that loop over cases rely on this when they expect exactly one message per round.
    std::vector<PostedMessage> posted() { return host.TakePosted(); }

    // Must stay declared before `actions`, which is constructed with it: members are initialised
    // in the order of their declaration.
    FakeActionDialogs dialogs;
    TCallActions actions{dialogs};
    std::vector<std::unique_ptr<TCallObject>> owned;
};

TEST_F(CallActionsTest, AnswerAnswersARingingCallRetrievesAHeldOneAndLeavesAConnectedOne) {
    TCallObject& call = current(501, kCallStatusConnected);
    actions.CallControlAnswerActionExecute();
    // Serves what is still queued before the check, so a request sent by mistake would have
    // arrived by the time the list is expected to be empty.
    runPending();
    EXPECT_TRUE(receivedCodes().empty());

    call.CallStatus = kCallStatusAlerting;
    actions.CallControlAnswerActionExecute();
    // The action notes the call's ID when it sends the request, so this holds at once, without
    // waiting for the server.
    EXPECT_EQ(context.G_InvokeIDs->CallControlCallID, 501);
    call.CallStatus = kCallStatusHeld;
    actions.CallControlAnswerActionExecute();
    ASSERT_TRUE(waitCodes(2));
    // The same action sent operation 0 for the alerting call and operation 3 for the held one. The
    // connected call at the start added nothing to the list.
    EXPECT_EQ(callControlOps(), (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(i32At(received(223)[0].Bytes, 60), 501);
    EXPECT_TRUE(
        logged(R"x("TConsoleForm.CallControlAnswerActionExecute","G_OperatorOBJ.AnswerCall(2000,501)")x"));
}

TEST_F(CallActionsTest, AFailedRetrieveDeallocatesOnlyWithTheSettingAndAServerCallID) {
    TCallObject& call = current(502, kCallStatusHeld);
    // With this setting a retrieve that fails is followed by a deallocation of the call on the
    // device, which the log line shows.
    context.G_Operator_Registry->ClearRetrieveCallFailures = true;
    context.G_OperatorOBJ = nullptr; // the request cannot be sent: a failure
    actions.CallControlAnswerActionExecute();
    EXPECT_TRUE(
        logged(R"x("TConsoleForm.CallControlAnswerActionExecute","QDXDeviceDeallocateCall(2000,502)")x"));
    // -1 means the call has no ID at the server, so there is nothing to deallocate. The log still
    // holds the line for 502 from the first attempt, which is why the next check looks for the
    // text with -1.
    call.IPCallID = -1;
    actions.CallControlAnswerActionExecute();
    EXPECT_FALSE(
        logged(R"x("TConsoleForm.CallControlAnswerActionExecute","QDXDeviceDeallocateCall(2000,-1)")x"));
    // Puts back the fixture's agent, so that what runs after the test body finds the context as
    // SetUp left it.
    context.G_OperatorOBJ = server.agent.get();
}

TEST_F(CallActionsTest, ClearTakesTheHeldRoadOnlyWithAHeldSelectionAndRefusesPendingTransfers) {
    TCallObject& call = current(510);
    held(610);
    // The held list focused but nothing selected there: the current call is cleared.
    host.focused = FormControl::HoldQueueList;
    // Focus alone does not choose the road. With nothing selected in the held list the action
    // falls back to call 510 and sends operation 1.
    actions.CallControlClearActionExecute();
    ASSERT_TRUE(waitCodes(1));
    EXPECT_EQ(callControlOps(), std::vector<int32_t>{1});
    EXPECT_TRUE(call.OperatorActioned);

    // With the held line selected the call leaves the service queue.
    views[WindowList::HoldQueueList].itemIndex = 0;
    actions.CallControlClearActionExecute();
    ASSERT_TRUE(waitCodes(2));
    // 302 takes the place of a call-control request here. The wait above asks for two codes
    // because the 223 of the first clear is still in the list.
    EXPECT_EQ(receivedCodes().back(), 302);

    // A transfer whose destination has not answered is not cleared.
    sim->ClearReceived();
    host.focused = FormControl::CurrentCallList;
    // The last call created is the held 610. It is reused here as the waiting first leg of a
    // transfer, with 510 as the consultation.
    TCallObject& first = *owned.back();
    context.CallEvents->HeldConsultationCall = &first;
    first.XFerPending = true;
    call.XFerPending = true;
    // The first clear in this test set the mark, so it is reset to show that the refused one does
    // not set it again.
    call.OperatorActioned = false;
    actions.CallControlClearActionExecute();
    runPending();
    EXPECT_TRUE(receivedCodes().empty());
    // The refusal is not without effect: it takes the pending mark off the first leg, while the
    // current call is not marked as actioned.
    EXPECT_FALSE(first.XFerPending);
    EXPECT_FALSE(call.OperatorActioned);
    // The context keeps a plain pointer to a call of `owned`. Those calls are freed before the
    // base fixture's members, so the pointer is dropped here. Other tests end the same way.
    context.CallEvents->HeldConsultationCall = nullptr;
}

TEST_F(CallActionsTest, ClearOfADistributedCallPostsTheCompleteStateAndTheMessageSendsIt) {
    TCallObject& call = current(520);
    // Instance 4 makes this a distributed call. Clearing it goes through a posted state change
    // instead of a 223 request.
    call.CallInstance = 4;
    actions.CallControlClearActionExecute();
    auto messages = posted();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WindowMessage::WM_ASSIGNCALLSTATE);
    // wParam carries the new state, 3 for complete, and lParam the call's ID. The handler turns
    // them into the request checked below.
    EXPECT_EQ(messages[0].wParam, 3);
    EXPECT_EQ(messages[0].lParam, 520);
    runPending();
    EXPECT_TRUE(receivedCodes().empty()) << "no clear request";

    // The host just collects messages, so the test delivers this one by hand. The request leaves
    // here and not when the action ran.
    actions.WMASSIGNCALLSTATE(messages[0]);
    ASSERT_TRUE(waitCodes(1));
    const auto r = received(135);
    ASSERT_EQ(r.size(), 1u);
    // Request 135 carries the call's ID at offset 8, the state at 12 and the reason at 16. The log
    // line spells out the same state 3 and reason 1 by name.
    EXPECT_EQ(i32At(r[0].Bytes, 8), 520);
    EXPECT_EQ(i32At(r[0].Bytes, 12), 3);
    EXPECT_EQ(i32At(r[0].Bytes, 16), 1);
    EXPECT_TRUE(logged(
        R"x("TConsoleForm.WMASSIGNCALLSTATE","G_OperatorOBJ.QDXAssignAgentCallState(520,QDXNCS_COMPLETECALL,QDXCRC_DATACALL)")x"));
}

TEST_F(CallActionsTest, BusyLampClearClearsOnlyTheFirstCallFromTheEntrysNumber) {
    TCallObject& a = current(530);
    TCallObject& b = current(531);
    // Both numbers equal the entry's 3000 once their spaces are trimmed, so both calls match and
    // the position in the list has to decide.
    a.DDI = " 3000";
    b.DDI = "3000 ";
    Entry entry("3000", "Anna");
    host.focused = FormControl::BusyLampList;
    host.selectedEntry = &entry;
    actions.BLFClearActionExecute();
    ASSERT_TRUE(waitCodes(1));
    // One request has arrived. Serving the rest gives a clear of the other call the chance to show
    // up before the count is checked.
    runPending();
    const auto r = received(223);
    ASSERT_EQ(r.size(), 1u);
    // The expected ID is read from the list, because the list and not the order of creation
    // decides which of 530 and 531 comes first.
    EXPECT_EQ(i32At(r[0].Bytes, 60), lineIDs(WindowList::CurrentCallList)[0]);
}

TEST_F(CallActionsTest, ToggleNeedsItsSettingAQuietDialingBoxAndOneHeldAndOneConnectedCall) {
    TCallObject& first = current(540, kCallStatusHeld);
    TCallObject& second = current(541, kCallStatusConnected);
    first.LinkWith(second);
    // The toggle works on a pair: the held call known from here and the call linked to it.
    context.CallEvents->HeldConsultationCall = &first;
    actions.CallControlToggleActionExecute();
    EXPECT_TRUE(logged(R"x("TConsoleForm.CallControlToggleActionExecute","Toggle not available, exiting")x"));

    // With the setting on, the next two attempts meet the other conditions: first a dialing box
    // that reads Busy, then two connected calls where one has to be held.
    context.G_Operator_Registry->ToggleCallAvailable = true;
    host.edits[WindowEdit::InternalDialingBox] = "Busy";
    actions.CallControlToggleActionExecute();
    host.edits[WindowEdit::InternalDialingBox] = "";
    first.CallStatus = kCallStatusConnected;
    actions.CallControlToggleActionExecute();
    EXPECT_TRUE(logged(R"x("TConsoleForm.CallControlToggleActionExecute","Calls in wrong state")x"));
    runPending();
    // Covers all three refusals together, as nothing has been cleared from the received list since
    // the test began.
    EXPECT_TRUE(receivedCodes().empty());

    first.CallStatus = kCallStatusHeld;
    actions.CallControlToggleActionExecute();
    ASSERT_TRUE(waitCodes(1));
    // Operation 11 is a single request for the pair, yet both calls get their Toggled mark.
    EXPECT_EQ(callControlOps(), std::vector<int32_t>{11});
    EXPECT_TRUE(first.Toggled && second.Toggled);
    context.CallEvents->HeldConsultationCall = nullptr;
}

TEST_F(CallActionsTest, CompleteTransferChoosesBetweenTheDirectTransferAndTheClear) {
    TCallObject& first = current(550, kCallStatusHeld);
    TCallObject& consult = current(551, kCallStatusAlerting);
    // The consultation has to be the selected call, and it may stand in either place of the list.
    // The index is 0 when 551 comes first and 1 otherwise.
    views[WindowList::CurrentCallList].itemIndex = lineIDs(WindowList::CurrentCallList)[0] == 551 ? 0 : 1;
    first.LinkWith(consult);
    context.CallEvents->HeldConsultationCall = &first;
    consult.XFerToDisplayNo = "3000";
    consult.XFerToDialledNo = "3000";
    TRegistryObject& s = *context.G_Operator_Registry;
    s.TransferRecallProcessing = true;
    s.SendBLFCallsToServiceQueue = true;
    // The destination rings in both cases and its device is in the list throughout, so the setting
    // sendBLF decides. True completes the transfer by clearing the consultation, operation 1, and
    // false sends the direct transfer, operation 7.
    struct Case {
        const char* name;
        bool sendBLF;
        bool monitored;
        int32_t expectedOp; // 7 direct transfer, 1 clear
    } cases[] = {
        {"ringing, BLF calls to the service queue", true, true, 1},
        {"ringing, a monitored destination", false, true, 7},
    };
    context.G_InternalDeviceList = std::make_unique<TOwningSearchList<TInternalDevice>>();
    auto device = std::make_unique<TInternalDevice>();
    device->DeviceNumber = "3000";
    context.G_InternalDeviceList->Add("3000", std::move(device));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The wait below looks for any 223, so the one from the previous case has to go first or
        // the wait would end at once.
        sim->ClearReceived();
        s.SendBLFCallsToServiceQueue = c.sendBLF;
        // The clear road sets this mark on the first call. Without the reset the second case would
        // inherit true and its check for false would fail.
        first.PerformBlindXFer = false;
        actions.CallControlTransferActionExecute();
        // Waits for the 223 itself and not for a number of codes, since the action also sends
        // packets with transfer data.
        ASSERT_TRUE(until([&] { return !received(223).empty(); }));
        runPending();
        EXPECT_EQ(callControlOps(), std::vector<int32_t>{c.expectedOp});
        // After a clear the first call still has to be passed on, so it is marked for a blind
        // transfer. With operation 1 the mark is true, with operation 7 it stays false.
        EXPECT_EQ(first.PerformBlindXFer, c.expectedOp == 1);
        // The transfer data is attached on both roads, whichever operation follows.
        EXPECT_EQ(
            attachedLabels({"Console_DataAddedBy", "Console_TransferToDisplayExt",
                            "Console_TransferToDialledNumber", "Console_CallForName", "Console_CallReason"})
                .size(),
            5u);
    }
    context.CallEvents->HeldConsultationCall = nullptr;
    // The device list was made for this test alone, so the context is left without one again.
    context.G_InternalDeviceList.reset();
}

TEST_F(CallActionsTest, CompleteTransferToAnExternalNumberStripsTheAccessDigitBeforeAttaching) {
    TCallObject& first = current(560, kCallStatusHeld);
    TCallObject& consult = current(561, kCallStatusAlerting);
    views[WindowList::CurrentCallList].itemIndex = lineIDs(WindowList::CurrentCallList)[0] == 561 ? 0 : 1;
    first.LinkWith(consult);
    context.CallEvents->HeldConsultationCall = &first;
    TRegistryObject& s = *context.G_Operator_Registry;
    s.UseExternalAccessDigit = true;
    s.ExternalAccessNo = "9";
    // The access digit 9 is followed by the real number, so 901234567890 has to be attached as
    // 01234567890.
    consult.XFerToDialledNo = "901234567890";
    actions.CallControlTransferActionExecute();
    ASSERT_TRUE(until([&] { return !received(223).empty(); }));
    bool found = false;
    // The stripped number is also a part of the unstripped one, so finding it proves nothing
    // alone. The packet must also lack the form with the leading 9. If several packets carry the
    // label, the last one decides.
    for (const auto& r : received(100))
        if (r.Bytes.find("Console_TransferToDialledNumber") != std::string::npos)
            found = r.Bytes.find("01234567890") != std::string::npos &&
                    r.Bytes.find("901234567890") == std::string::npos;
    EXPECT_TRUE(found);
    context.CallEvents->HeldConsultationCall = nullptr;
}

TEST_F(CallActionsTest, StartConferenceTakesTheSelectedCallsDigitsAndClearsTheDialingBox) {
    TCallObject& call = current(570);
    // Letters between the digits show that the number is reduced: 3a0b01 has to leave as 3001.
    call.CallForExt = "3a0b01";
    actions.CallControlStartConferenceActionExecute();
    ASSERT_TRUE(waitCodes(1));
    const auto r = received(223);
    EXPECT_EQ(i32At(r[0].Bytes, 52), 17);
    EXPECT_NE(r[0].Bytes.find("3001"), std::string::npos);
    // Both marks are set on the call when the request goes out, and the action is disabled so that
    // it is not offered again meanwhile.
    EXPECT_TRUE(call.ConferenceXFer && call.AutoRetrieve);
    EXPECT_FALSE(host.ActionEnabled(WindowAction::CallControlStartConferenceAction));

    // An entry's number replaces the call's.
    Entry entry("3002", "Bo");
    host.selectedEntry = &entry;
    // The action is disabled by now, but the test calls its routine directly, which still sends.
    // The call keeps its 3001, so 3002 in the second request can come just from the entry.
    actions.CallControlStartConferenceActionExecute();
    ASSERT_TRUE(waitCodes(2));
    EXPECT_NE(received(223)[1].Bytes.find("3002"), std::string::npos);
    EXPECT_EQ(host.EditText(WindowEdit::InternalDialingBox), "");
}

TEST_F(CallActionsTest, ConferenceWithoutAConsultationWarnsAndDisablesItself) {
    // There is no call and no held consultation at all, so the action finds nothing to join. It
    // tells the operator and switches itself off.
    actions.CallControlConferenceActionExecute();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              "The selected call has an unknown error, your request cannot be completed");
    EXPECT_FALSE(host.ActionEnabled(WindowAction::CallControlConferenceAction));
}

TEST_F(CallActionsTest, CamponWithABusyDialingBoxAndOneCallPostsACampOnCompletion) {
    TCallObject& call = current(580);
    call.XFerToDialledNo = "3000";
    // The call to camp on is taken from the call events, not from the selected line alone, and its
    // dialled number becomes the destination.
    context.CallEvents->CamponCall = &call;
    host.edits[WindowEdit::InternalDialingBox] = "Busy";
    actions.CallControlCamponActionExecute();
    auto messages = posted();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WindowMessage::WM_BLINDXFERCALL);
    // The message owns its info object, so this pointer is good for as long as `messages` lives.
    // The cast gives null if another type was posted, and the assert stops the test before it is
    // used.
    auto* info = dynamic_cast<TCompleteCallInfo*>(messages[0].owned.get());
    ASSERT_NE(info, nullptr);
    // Completion type 2 is the camp-on and type 1 the plain transfer. The handler of this message
    // later reads the same field to choose between them.
    EXPECT_EQ(info->CompletionType, 2);
    EXPECT_EQ(info->DestinationNumber, "3000");
    EXPECT_TRUE(call.OperatorActioned);
    EXPECT_EQ(host.EditText(WindowEdit::InternalDialingBox), "");
    context.CallEvents->CamponCall = nullptr;
}

TEST_F(CallActionsTest, ReEstablishOfAHeldCallPostsItsCompletionByReason) {
    struct Case {
        const char* reason;
        bool displayCampons;
        int32_t type;
        bool removeOnConfirm;
    } cases[] = {{"Transfer Busy", true, 2, false}, {"Campon", false, 2, true}, {"Held", false, 1, true}};
    // Transfer Busy and Campon both give type 2, while Held gives type 1. Removal on confirmation
    // is off in the case where camped-on calls are displayed, because that line has to stay in the
    // list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // The rounds reuse ID 590, so the old line is removed first. Index 0 then surely selects
        // this round's call.
        GP_HLClearList(WindowList::HoldQueueList);
        TCallObject& call = held(590);
        call.ServiceQReason = c.reason;
        call.XFerToDialledNo = "3000";
        context.G_Operator_Registry->DisplayCampedOnCalls = c.displayCampons;
        views[WindowList::HoldQueueList].itemIndex = 0;
        actions.CallControlReEstablishActionExecute();
        auto messages = posted();
        ASSERT_EQ(messages.size(), 1u);
        auto* info = dynamic_cast<TCompleteCallInfo*>(messages[0].owned.get());
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->CompletionType, c.type);
        EXPECT_EQ(info->QueueRef, "SQ1");
        EXPECT_EQ(call.RemoveOnConfirm, c.removeOnConfirm);
        // A busy transfer turns into a camp-on when it is re-established, so the stored reason
        // changes with it. The other two reasons are not checked for a change.
        if (std::string(c.reason) == "Transfer Busy")
            EXPECT_EQ(call.ServiceQReason, "Campon");
    }
}

TEST_F(CallActionsTest, RetrieveLastTransferredCallForgetsACallThatLeftAndRetrievesOneThatWaits) {
    actions.RetrieveLastXFerCallActionExecute();
    EXPECT_TRUE(logged(R"x("TConsoleForm.RetrieveLastXFerCallActionExecute","Invalid call ID")x"));
    context.CallEvents->LastTransferredCallID = 600;
    actions.RetrieveLastXFerCallActionExecute();
    EXPECT_TRUE(logged(R"x("TConsoleForm.RetrieveLastXFerCallActionExecute","Call not found")x"));
    // An ID that no longer belongs to a waiting call is forgotten, so the next attempt ends at the
    // invalid ID check instead of another search.
    EXPECT_EQ(context.CallEvents->LastTransferredCallID, -1);

    auto call = std::make_unique<TCallObject>();
    call->IPCallID = 601;
    // The list takes over the call below, so a plain pointer is kept now to look at it afterwards.
    TCallObject* waiting = call.get();
    context.CallEvents->ServiceQueueCalls.Add(std::move(call));
    context.CallEvents->LastTransferredCallID = 601;
    // The server leaves 123 unanswered, so the request is still open when its invoke ID is
    // checked.
    sim->SetRule(123, {cdssim::TAnswerRule::Kind::Silent, 0, {}});
    actions.RetrieveLastXFerCallActionExecute();
    ASSERT_TRUE(waitCodes(1));
    EXPECT_EQ(receivedCodes(), std::vector<uint16_t>{123});
    EXPECT_TRUE(waiting->AutoRetrieve);
    EXPECT_NE(context.G_InvokeIDs->RetrieveLastXferCall, 0);
    // The retrieve is tracked in its own slot. The one for ordinary completions stays 0, although
    // the request code is the same kind of completion.
    EXPECT_EQ(context.G_InvokeIDs->CompleteServiceQCall, 0);
}

TEST_F(CallActionsTest, ParkWithCtrlIsPersonalAndPersonalParkWithCtrlIsNormal) {
    context.G_Operator_Registry->AllowCallParking = true;
    current(620);
    // Disabling the personal park makes the chosen road visible: whoever takes it leaves a refusal
    // in the log, and the normal road does not.
    host.actions[WindowAction::PersonalCallParkAction].enabled = false;
    host.ctrlDown = true;
    actions.CallControlParkActionExecute();
    EXPECT_TRUE(logged(R"x("TConsoleForm.PerformPark","Personal Park not enabled")x"));
    host.ctrlDown = false;
    actions.PersonalCallParkActionExecute();
    EXPECT_TRUE(logged(R"x("TConsoleForm.PerformPark","Personal Park not enabled")x"));
    // The log only grows, and the refusals from above are still in it. Remembering its length lets
    // the loop below look at the lines of the last call alone.
    const size_t before = logLines().size();
    host.ctrlDown = true;
    actions.PersonalCallParkActionExecute();
    bool refusedAgain = false;
    const auto lines = logLines();
    for (size_t i = before; i < lines.size(); ++i)
        refusedAgain |= lines[i] == R"x("TConsoleForm.PerformPark","Personal Park not enabled")x";
    EXPECT_FALSE(refusedAgain) << "with Ctrl the personal park action parks normally";
}

TEST_F(CallActionsTest, TransferToVoicemailNeedsExactlyOneConnectedCall) {
    // Two connected calls leave open which one is meant, so the action sends nothing, even though
    // a line is selected.
    current(630);
    current(631);
    actions.CallControlTransferToVoicemailActionExecute();
    runPending();
    EXPECT_TRUE(receivedCodes().empty());
}

TEST_F(CallActionsTest, BlindTransferPostsATransferCompletionWithTheEntrysNumber) {
    current(640);
    Entry entry("3005", "Cy");
    // The entry comes in as the sender's tag, so no selected directory entry is needed. Its number
    // 3005 becomes the destination.
    actions.BlindTransferActionExecute(WithTag(&entry));
    auto messages = posted();
    ASSERT_EQ(messages.size(), 1u);
    auto* info = dynamic_cast<TCompleteCallInfo*>(messages[0].owned.get());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->DestinationNumber, "3005");
    EXPECT_EQ(info->CompletionType, 1);
}

TEST_F(CallActionsTest, DisplayCampedOnCallsTouchesOnlyThisOperatorsCampOns) {
    // Both calls are camp-ons and differ just in the reference stored as InstigationData. Call 650
    // carries this client's own and 651 a foreign one.
    for (auto [id, by] : {std::pair{650, GP_OwnClientReference()}, std::pair{651, std::string("OTHER")}}) {
        auto call = std::make_unique<TCallObject>();
        call->IPCallID = id;
        call->ServiceQReason = "Campon";
        call->InstigationData = by;
        context.CallEvents->ServiceQueueCalls.Add(std::move(call));
    }
    // True stores the setting and brings 650 into the held list from the waiting calls. False
    // takes it out again. Call 651 appears in neither step.
    actions.DisplayCamponCallsActionExecute(true);
    EXPECT_TRUE(context.G_Operator_Registry->DisplayCampedOnCalls);
    EXPECT_EQ(heldIDs(), std::vector<int32_t>{650});
    actions.DisplayCamponCallsActionExecute(false);
    EXPECT_TRUE(heldIDs().empty());
}

// The messages.

TEST_F(CallActionsTest, AnswerCallMessageAcceptsADistributedCallAndAnswersOthers) {
    auto matched = std::make_unique<TCallObject>();
    matched->IPCallID = 700;
    matched->CallInstance = 4;
    // The test gives up its ownership here, and the matching list holds the call from now on. The
    // handler finds 700 there and sees from its instance that it is a distributed call.
    context.G_CallMatchingList->Add(matched.release());
    // The answer message carries the CT call ID in wParam and the server's call ID in lParam, as
    // in 1700 and 700.
    auto message = [](int64_t ct, int64_t id) {
        PostedMessage m;
        m.message = WindowMessage::WM_ANSWERCALL;
        m.wParam = ct;
        m.lParam = id;
        return m;
    };
    PostedMessage m = message(1700, 700);
    actions.WMANSWERCALL(m);
    EXPECT_TRUE(logged(R"x("TConsoleForm.WMANSWERCALL","Not setup to auto connect calls")x"));
    runPending();
    EXPECT_TRUE(receivedCodes().empty());

    context.G_Operator_Registry->AutoConnectCallsOnMyDevice = true;
    // For a distributed call the way of call control makes no difference: both rounds send the
    // state request 135 with state 0, and no 223.
    for (bool serverBased : {true, false}) {
        context.G_Operator_Registry->ServerBasedCallControl = serverBased;
        sim->ClearReceived();
        actions.WMANSWERCALL(m);
        ASSERT_TRUE(waitCodes(1));
        runPending();
        ASSERT_EQ(receivedCodes(), std::vector<uint16_t>{135});
        EXPECT_EQ(i32At(received(135)[0].Bytes, 12), 0);
    }
    context.G_Operator_Registry->ServerBasedCallControl = true;
    sim->ClearReceived();
    // Call 701 is not in the matching list, so it counts as an ordinary call and is answered by
    // call control with operation 0.
    PostedMessage other = message(1701, 701);
    actions.WMANSWERCALL(other);
    EXPECT_EQ(context.G_InvokeIDs->CallControlCallID, 701);
    ASSERT_TRUE(waitCodes(1));
    EXPECT_EQ(callControlOps(), std::vector<int32_t>{0});
}

TEST_F(CallActionsTest, CompleteCallMessageKeepsAnExternalParkDestinationAndReducesOthersToDigits) {
    struct Case {
        int32_t type;
        const char* destination;
        const char* sent;
    } cases[] = {{4, "Lobby 2", "Lobby 2"}, {1, "30-01x", "3001"}, {1, "abc", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        PostedMessage m;
        m.message = WindowMessage::WM_COMPLETECALL;
        auto info = std::make_unique<TCompleteCallInfo>();
        info->CallID = 710;
        info->QueueRef = "SQ1";
        info->DestinationNumber = c.destination;
        info->CompletionType = c.type;
        m.owned = std::move(info);
        actions.WMCOMPLETECALL(m);
        EXPECT_EQ(m.owned, nullptr) << "freed";
        // The bracket before the x ends the raw string and is not part of the text. For the first
        // case the expected line therefore reads QDXCallCompletion(SQ1,710,Lobby 2, followed by
        // the type's name and the closing bracket.
        EXPECT_TRUE(logged(std::string(R"x("TConsoleForm.WMCOMPLETECALL","QDXCallCompletion(SQ1,710,)x") +
                           c.sent + "," + CompletionTypeName(c.type) + ")\""));
    }
    // A message without an info object has no call to complete. The handler logs that and returns.
    PostedMessage wrong;
    actions.WMCOMPLETECALL(wrong);
    EXPECT_TRUE(logged(R"x("TConsoleForm.WMCOMPLETECALL","FAILED to Complete call - invalid object")x"));
}

TEST_F(CallActionsTest, BlindTransferMessageSetsCampOnByTheCompletionType) {
    PostedMessage m;
    auto info = std::make_unique<TCompleteCallInfo>();
    info->DestinationNumber = "3000";
    // Type 2 in an owned info object switches the camp-on on. A message that carries a directory
    // entry in `object` has no type, so it transfers without one.
    info->CompletionType = 2;
    m.owned = std::move(info);
    actions.WMBLINDXFERCALL(m);
    EXPECT_TRUE(logged(R"x("TConsoleForm.WMBLINDXFERCALL","Campon:Yes","Blind transferring call:3000")x"));
    Entry entry("3001", "Di");
    PostedMessage e;
    e.object = &entry;
    actions.WMBLINDXFERCALL(e);
    EXPECT_TRUE(logged(R"x("TConsoleForm.WMBLINDXFERCALL","Campon:No","Blind transferring call:3001")x"));
    // With neither an owned info nor an entry there is no destination, which the handler reports
    // as an invalid object.
    PostedMessage none;
    actions.WMBLINDXFERCALL(none);
    EXPECT_TRUE(logged(R"x("TConsoleForm.WMBLINDXFERCALL","Invalid Object")x"));
}

TEST_F(CallActionsTest, UserRecallAcceptsTheCallBackUnlessItsIDIsNegative) {
    PostedMessage m;
    m.wParam = -1;
    actions.WMUSERRECALL(m);
    runPending();
    EXPECT_TRUE(receivedCodes().empty());
    m.wParam = 720;
    m.lParam = 0x101; // only the low byte counts
    actions.WMUSERRECALL(m);
    ASSERT_TRUE(until([&] { return !received(98).empty(); }));
    // True when at least one request with code 94 or 100 came along with the accept. Which of the
    // two it was is left open.
    EXPECT_NE(received(94).empty() && received(100).empty(), true);
    EXPECT_TRUE(logged(R"x("TConsoleForm.WMUSERRECALL","QDXAcceptQueueCall(SQ1,720)")x"));
}

TEST_F(CallActionsTest, CallToneChangeAsksForTheCodeAndDialsItOnlyOnOK) {
    PostedMessage m;
    m.wParam = 730;
    // lParam tells which code is asked for. 40 is the client matter code, sent as operation 27,
    // and 39 the forced authorisation code, sent as operation 26.
    m.lParam = 40;
    dialogs.codeOk = false;
    actions.WMCALLTONECHANGE(m);
    runPending();
    EXPECT_TRUE(receivedCodes().empty());
    dialogs.codeOk = true;
    actions.WMCALLTONECHANGE(m);
    m.lParam = 39;
    actions.WMCALLTONECHANGE(m);
    ASSERT_TRUE(waitCodes(2));
    // Three dialogs were shown but two requests sent, because the first dialog was cancelled. The
    // captions are recorded before the answer is known.
    EXPECT_EQ(dialogs.captions, (std::vector<std::string>{"Client Matter Code", "Client Matter Code",
                                                          "Forced Authorisation Code"}));
    EXPECT_EQ(callControlOps(), (std::vector<int32_t>{27, 26}));
}

TEST_F(CallActionsTest, HoldNotesMessageFillsTheDialogFromTheEntryAndHoldsOnlyOnItsResult) {
    TCallObject& call = current(740);
    // The notes and both entry fields carry spaces, and the dialog has to receive them trimmed.
    call.HeldNotes = " notes ";
    Entry entry(" 3009 ", " Ed ");
    PostedMessage m;
    m.object = &entry;
    actions.WMHoldNotesAction(m);
    ASSERT_EQ(dialogs.shownHold.size(), 1u);
    EXPECT_EQ(dialogs.shownHold[0].HeldForNumber, "3009");
    EXPECT_EQ(dialogs.shownHold[0].HeldForName, "Ed");
    EXPECT_EQ(dialogs.shownHold[0].HeldNotesText, "notes");
    // The dialog was cancelled, so the call is not held. This has to be checked before the second
    // round, which writes that very line to the log.
    EXPECT_FALSE(logged(R"x("TConsoleForm.WMHoldNotesAction","CC_HoldCall")x"));
    dialogs.holdOk = true;
    dialogs.holdAnswer = {"3009", "Ed", "call back"};
    actions.WMHoldNotesAction(m);
    // The operator's text replaces the old notes on the call before the hold, which then sends
    // them along.
    EXPECT_EQ(call.HeldNotes, "call back");
    EXPECT_TRUE(logged(R"x("TConsoleForm.WMHoldNotesAction","CC_HoldCall")x"));
}

} // namespace
} // namespace console::testing
