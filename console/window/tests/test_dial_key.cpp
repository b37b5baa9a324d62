// The dial key against the simulated server: collecting digits, making calls, the armed
// transfer that becomes a consultation after a second (on the injected clock) or a blind
// transfer through the service queue on a second dial key, DTMF digits, and the bounded wait for
// the server's answer to the move.
#include <memory>
#include <string>
#include <vector>

#include "call_window_fixture.h"
#include "console/model/app_timer.h"
#include "console/window/dial_key.h"

namespace console::testing {
namespace {

// Adds one operator call, the injected application timer and the dial-key shorthands to the call
// window fixture. Tests press keys through ProcessDialKey, move the clock by hand and then look at
// three places: the window's state, the log and the codes the simulated server received.
class DialKeyTest : public CallWindowTest {
protected:
    void SetUp() override {
        // A fatal failure in the base set-up returns here, before server.agent is used.
        ASSERT_NO_FATAL_FAILURE(CallWindowTest::SetUp());
        // With four internal digits "2001" is treated as an internal number and "01234 567" as an
        // external one, which the "Internal" and "External" log lines below confirm.
        server.agent->SetInternalDeviceDigits(4);
        context.G_AppTimer = std::make_unique<TAppTimer>(host, &loop, false);
    }
    // The timer and the list lines go while the base fixture is still up and while `call`, to
    // which a line is linked, still exists; `call` itself is destroyed only with the fixture.
    void TearDown() override {
        context.G_AppTimer.reset();
        GP_CLClearList(WindowList::CurrentCallList);
        CallWindowTest::TearDown();
    }
    // A connected call of the operator, selected on the current-calls list.
    TCallObject& connectedCall(int32_t id, int32_t category = 3) {
        call = std::make_unique<TCallObject>();
        call->IPCallID = id;
        // The two ids differ by 1000 so that a log line shows which one was used:
        // "ConsultationTransfer(2000,500,2001)" names the IPCallID 500, not 1500.
        call->CTCallID = id + 1000;
        call->CallStatus = kCallStatusConnected;
        call->CallCategory = category;
        auto line = std::make_unique<TCallDisplayObject>();
        line->IPCallID = id;
        line->Link(call.get());
        GP_CLAddNewCall(WindowList::CurrentCallList, std::move(line));
        views[WindowList::CurrentCallList].itemIndex = 0;
        return *call;
    }
    // Key 13 is Enter and the 0 after it means no modifier key. The number is handed over as an
    // argument; the dialling box is not filled here.
    void enter(const std::string& number) { ProcessDialKey(nullptr, 13, 0, number, false, false, false); }
    // Lets the application timer's expiries `ms` from now run.
    void advance(uint64_t ms) {
        // The order matters: ProcessTimers can only find an expiry once the clock has moved, and
        // runPending then carries out what the expiry left waiting.
        clock.advance(ms);
        context.G_AppTimer->ProcessTimers();
        runPending();
    }
    // The caller passes the fields that follow the method name, with their quotes. The raw strings
    // use the delimiter x because many of these texts contain a closing bracket followed by a
    // quote, which would end a plain raw string.
    bool logLine(const std::string& fields) { return logged("\"ProcessDialKey\"," + fields); }

    std::unique_ptr<TCallObject> call;
};

TEST_F(DialKeyTest, OneDialKeyConsultsAfterASecond) {
    addServiceQueue("SQ1");
    connectedCall(500);
    enter("2001");
    EXPECT_TRUE(host.DialKey.WaitForBlindXFer);
    EXPECT_TRUE(logLine(R"x("G_AppTimer.BlindXFerTimerOn:Yes")x"));
    // Checks both sides of the boundary: at 999 ms the transfer is still armed and nothing has
    // been sent, and one more millisecond makes the full 1000 that fires it.
    advance(999);
    EXPECT_TRUE(host.DialKey.WaitForBlindXFer);
    EXPECT_TRUE(receivedCodes().empty());

    advance(1);
    EXPECT_FALSE(host.DialKey.WaitForBlindXFer);
    EXPECT_TRUE(logLine(R"x("G_OperatorOBJ.ConsultationTransfer(2000,500,2001)")x"));
    ASSERT_TRUE(until([&] { return !receivedCodes().empty(); }));
    // Code 223 also stands for making a call, clearing one and sending a tone in the tests below,
    // so the log line, not the code, proves that this was a consultation.
    EXPECT_EQ(receivedCodes(), std::vector<uint16_t>{223});
    EXPECT_EQ(call->XFerToDialledNo, "2001");
    // The flag must be down again, because a dial key that finds it set only logs and exits.
    EXPECT_FALSE(host.DialKey.ProcessingDialKey);
}

TEST_F(DialKeyTest, TwoDialKeysBlindTransferThroughTheServiceQueue) {
    addServiceQueue("SQ1");
    connectedCall(501);
    enter("2001");
    // The second dial key finds the transfer armed and carries it out before it returns, which is
    // why the checks that follow don't wait with until().
    enter("2001");
    // The move was answered, and so was the blind transfer to the location that followed.
    EXPECT_EQ(context.G_InvokeIDs->MoveCall, 0);
    // Zero in an invoke-id slot means that no request of that kind is still waiting for its
    // answer.
    EXPECT_EQ(context.G_InvokeIDs->BlindTransfer, 0);
    EXPECT_FALSE(host.DialKey.WaitForBlindXFer);
    EXPECT_TRUE(logLine(R"x("Internal")x"));
    EXPECT_TRUE(logLine(R"x("RequestMoveCall(501,SQ1,)")x"));
    const std::vector<std::string> order = {
        "Console_DataAddedBy", "Console_TransferToDisplayExt", "Console_TransferToDialledNumber",
        "Console_CallForExt",  "Console_CallForName",          "Console_CallForEMail",
        "Console_CallReason"};
    EXPECT_EQ(attachedLabels(order), order);
    std::vector<uint16_t> codes = receivedCodes();
    ASSERT_GE(codes.size(), 8u);
    // Seven labels give seven packets of code 100, and the move, 121, may only follow them. Just
    // the first eight codes are compared, because the blind transfer to the location comes after
    // the move.
    EXPECT_EQ(std::vector<uint16_t>(codes.begin(), codes.begin() + 8),
              (std::vector<uint16_t>{100, 100, 100, 100, 100, 100, 100, 121}));
    // The packets arrive in label order: the last is Console_CallReason and holds "Transfer",
    // while index 3 is Console_CallForExt and holds the extension.
    EXPECT_NE(received(100).back().Bytes.find("Transfer"), std::string::npos);
    EXPECT_NE(received(100)[3].Bytes.find("2001"), std::string::npos);

    // No consultation follows when the second has passed.
    const size_t before = receivedCodes().size();
    advance(1000);
    EXPECT_EQ(receivedCodes().size(), before);
    EXPECT_FALSE(logLine(R"x("G_OperatorOBJ.ConsultationTransfer(2000,501,2001)")x"));
}

TEST_F(DialKeyTest, AMoveTheServerNeverAnswersEndsTheTransfer) {
    addServiceQueue("SQ1");
    context.G_Operator_Registry->ServerRequestsTimeOutMS = 200;
    // The server stays silent on the move only, so the packets before it are confirmed and the
    // wait of 200 ms runs out on 121.
    sim->SetRule(121, {cdssim::TAnswerRule::Kind::Silent, 0, {}});
    connectedCall(502);
    enter("2001");
    enter("2001");
    // After the timeout nothing of the transfer may stay behind: a slot or flag left set would
    // keep BlindTransferActive or ProcessingDialKey blocking the next dial key.
    EXPECT_EQ(context.G_InvokeIDs->MoveCall, 0);
    EXPECT_EQ(context.G_InvokeIDs->MoveCallObj(), nullptr);
    EXPECT_FALSE(context.CallEvents->BlindTransferActive);
    EXPECT_FALSE(call->MovingCall);
    EXPECT_FALSE(host.DialKey.ProcessingDialKey);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Unable to transfer call.");
    // The line ends in a part that varies, so only its beginning is compared; rfind with position
    // 0 matches at the start of the line alone.
    bool logLineFound = false;
    for (const std::string& l : logLines())
        logLineFound |= l.rfind(R"x("ProcessDialKey","No answer from the server","MoveCall: )x", 0) == 0;
    EXPECT_TRUE(logLineFound);
}

TEST_F(DialKeyTest, ATransferPacketNotConfirmedKeepsTheCall) {
    addServiceQueue("SQ1");
    context.G_Operator_Registry->ServerRequestsTimeOutMS = 200;
    // Here the packets themselves go unanswered, so the transfer has to stop one stage earlier,
    // before any move is sent.
    sim->SetRule(100, {cdssim::TAnswerRule::Kind::Silent, 0, {}});
    connectedCall(503);
    enter("2001");
    enter("2001");
    EXPECT_EQ(context.G_InvokeIDs->AttachDataPacket, 0);
    EXPECT_FALSE(context.CallEvents->BlindTransferActive);
    EXPECT_FALSE(call->MovingCall);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Unable to transfer call.");
    runPending();
    // Proves that neither a move nor a blind transfer went out, whatever number of packets was
    // sent before the wait ran out.
    for (uint16_t code : receivedCodes())
        EXPECT_EQ(code, 100);
}

TEST_F(DialKeyTest, KeysWithoutACallCollectOrMakeACall) {
    context.G_Operator_Registry->AutoDial = true;
    // Digits are collected in the dialling box, and with AutoDial on they also start the dial
    // timer.
    ProcessDialKey(nullptr, '2', 0, "", false, false, false);
    ProcessDialKey(nullptr, '0', 0, "", false, false, false);
    EXPECT_EQ(host.EditText(WindowEdit::InternalDialingBox), "20");
    EXPECT_TRUE(context.G_AppTimer->Active(TAppTimerKind::Dial));
    // Enter with nothing to dial does nothing.
    enter("");
    EXPECT_TRUE(receivedCodes().empty());

    // An external number gets the access prefix and the suffix.
    context.G_Operator_Registry->UseExternalAccessDigit = true;
    context.G_Operator_Registry->ExternalAccessNo = "9";
    context.G_Operator_Registry->ExternalSuffix = "#";
    // The space is dropped first, giving "01234567", which is what LastDialledNumber keeps. The
    // prefix 9 and the suffix # are added only for the call itself, giving "901234567#".
    enter("01234 567");
    EXPECT_TRUE(logLine(R"x("External")x"));
    EXPECT_TRUE(logLine(R"x("G_OperatorOBJ.MakeCall(2000,901234567#)")x"));
    EXPECT_EQ(host.DialKey.LastDialledNumber, "01234567");
    // Making the call stops the timer started by the collected digits, so it can't dial on top of
    // this call.
    EXPECT_FALSE(context.G_AppTimer->Active(TAppTimerKind::Dial));
    EXPECT_EQ(host.focused, FormControl::InternalDialingBox);
    ASSERT_TRUE(until([&] { return !receivedCodes().empty(); }));
    EXPECT_EQ(receivedCodes(), std::vector<uint16_t>{223});
}

TEST_F(DialKeyTest, ACallThatIsNotConnectedTakesNoKeysAndCtrlDigitsGoOutAsTones) {
    // Category 4 is used because category 3, the helper's default, counts as inbound, and during
    // an inbound call Ctrl digits are not sent as tones.
    TCallObject& c = connectedCall(504, 4);
    c.CallStatus = kCallStatusHeld;
    // On a held call neither a digit nor Enter arms a transfer, and the box ends up with the
    // entered number alone.
    ProcessDialKey(nullptr, '5', 0, "", false, false, false);
    enter("2001");
    EXPECT_EQ(host.EditText(WindowEdit::InternalDialingBox), "2001");
    EXPECT_FALSE(host.DialKey.WaitForBlindXFer);

    host.SetEditText(WindowEdit::InternalDialingBox, "");
    c.CallStatus = kCallStatusConnected;
    // On a connected call that isn't inbound, Ctrl with a digit sends the tone and leaves the box
    // empty.
    ProcessDialKey(nullptr, '7', ssCtrl, "", false, false, false);
    EXPECT_EQ(host.EditText(WindowEdit::InternalDialingBox), "");
    EXPECT_TRUE(logLine(R"x("G_OperatorOBJ.GenerateDigit(2000,504,7,DM_DTMF)")x"));
    // During an inbound call the digit is collected instead.
    c.CallCategory = 3;
    ProcessDialKey(nullptr, '7', ssCtrl, "", false, false, false);
    EXPECT_EQ(host.EditText(WindowEdit::InternalDialingBox), "7");
    ASSERT_TRUE(until([&] { return !receivedCodes().empty(); }));
    // One request in all: the tone. The collected 7 and the keys on the held call sent nothing.
    EXPECT_EQ(receivedCodes(), std::vector<uint16_t>{223});

    // A nested dial key and one during a blind transfer do nothing but log.
    host.DialKey.ProcessingDialKey = true;
    enter("2002");
    host.DialKey.ProcessingDialKey = false;
    context.CallEvents->BlindTransferActive = true;
    enter("2002");
    context.CallEvents->BlindTransferActive = false;
    EXPECT_TRUE(logLine(R"x("Already Processing - exiting")x"));
    EXPECT_TRUE(logLine(R"x("Already performing blind transfer - exiting")x"));
    EXPECT_EQ(host.EditText(WindowEdit::InternalDialingBox), "7");
}

// The operator has toggled back to the caller under consultation: Enter with the consulted number
// still in the dialling box arms nothing and sends nothing, then or a second later.
TEST_F(DialKeyTest, EnterOnTheCallUnderConsultationDoesNothing) {
    TCallObject& caller = connectedCall(505);
    TCallObject enquiry;
    enquiry.IPCallID = 506;
    enquiry.CTCallID = 1506;
    enquiry.CallStatus = kCallStatusHeld;
    enquiry.EnquiryCall = true;
    auto line = std::make_unique<TCallDisplayObject>();
    line->IPCallID = 506;
    line->Link(&enquiry);
    GP_CLAddNewCall(WindowList::CurrentCallList, std::move(line));
    views[WindowList::CurrentCallList].itemIndex = 0;
    // The two calls point at each other, and HeldConsultationCall names the caller: together these
    // describe a consultation in progress, which has to stop the dial key from arming another
    // transfer.
    caller.LinkedCall = &enquiry;
    enquiry.LinkedCall = &caller;
    context.CallEvents->HeldConsultationCall = &caller;
    host.SetEditText(WindowEdit::InternalDialingBox, "2001");

    enter("2001");
    EXPECT_FALSE(host.DialKey.WaitForBlindXFer);
    // A full second passes, so a transfer armed without its flag showing would still be caught
    // here.
    advance(1000);
    runPending();
    EXPECT_TRUE(receivedCodes().empty());
    EXPECT_EQ(host.EditText(WindowEdit::InternalDialingBox), "2001");
    // `enquiry` lives only in this test body, while TearDown runs after it. The context's pointer
    // and the list lines therefore have to go now.
    context.CallEvents->HeldConsultationCall = nullptr;
    GP_CLClearList(WindowList::CurrentCallList);
}

TEST_F(DialKeyTest, TheDiallingBoxTakesSpaceAndBackspace) {
    host.SetEditText(WindowEdit::InternalDialingBox, "12");
    // Key 8 is backspace. Three presses on two characters: the third meets an empty box and must
    // change nothing.
    KP_ProcessDialingBoxCharKey(8);
    KP_ProcessDialingBoxCharKey(8);
    KP_ProcessDialingBoxCharKey(8);
    EXPECT_EQ(host.EditText(WindowEdit::InternalDialingBox), "");
    // The timer is started so that the space can be seen to stop it. With no device dialled last,
    // the space sends nothing to the server.
    context.G_AppTimer->SetDialTimerActive(true);
    KP_ProcessDialingBoxCharKey(' ');
    EXPECT_FALSE(context.G_AppTimer->Active(TAppTimerKind::Dial));
    EXPECT_EQ(host.focused, FormControl::InternalDialingBox);
    EXPECT_TRUE(receivedCodes().empty());

    // The failed call to the device dialled last is cleared.
    TDialledDevice device{"2001", true, 777};
    context.CallEvents->LastDialledDevice = &device;
    KP_ProcessDialingBoxCharKey(' ');
    // Taken back at once, since the pointer leads to a local variable.
    context.CallEvents->LastDialledDevice = nullptr;
    EXPECT_EQ(context.G_InvokeIDs->CallControlCallID, 777);
    EXPECT_TRUE(logged(R"x("KP_ProcessDialingBoxKey","G_OperatorOBJ.ClearCall(2000,777)")x"));
    ASSERT_TRUE(until([&] { return !receivedCodes().empty(); }));
    EXPECT_EQ(receivedCodes(), std::vector<uint16_t>{223});
}

} // namespace
} // namespace console::testing
