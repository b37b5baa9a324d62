// Basic call control through the simulated switch: the call parameters of a new call, dialling
// on a call at dial tone, answer, hold, retrieve and clear with the states they lead to, the
// checks that refuse an operation, confirmation later, and a retrieve of a call the line API no
// longer knows.
#include <cstring>

#include "control_fixture.h"

using namespace ctdriver;
using namespace fixture;

namespace {

// Builds the whole parameter block that lastParams() must equal byte for byte. The rest stays
// zero, so a field the driver sets beyond these fails the comparison. "0555123" puts 7 at offset
// 64, without the terminator, and its text at 176 to 182. With nullptr the size is 0, but the
// offset at 68 stays 176. A destination must fit in the 828 bytes after 176.
std::vector<uint8_t> expectedParams(const char* destination, uint32_t flags) {
    std::vector<uint8_t> b(1004, 0);
    auto put = [&](size_t o, uint32_t v) { std::memcpy(b.data() + o, &v, 4); };
    put(0, 1004);
    put(4, LINEBEARERMODE_VOICE);
    put(8, 64000);
    put(12, 64000);
    put(16, LINEMEDIAMODE_INTERACTIVEVOICE);
    put(20, flags);
    put(24, LINEADDRESSMODE_ADDRESSID);
    put(28, 1); // the second address of the line
    put(64, destination ? static_cast<uint32_t>(std::strlen(destination)) : 0);
    put(68, 176);
    if (destination)
        std::memcpy(b.data() + 176, destination, std::strlen(destination));
    return b;
}

// Asks for the size with a null buffer, then fills a vector of that size, so a block of another
// length also shows up as a difference.
std::vector<uint8_t> lastParams() {
    std::vector<uint8_t> b(tapisim_last_call_params(nullptr, 0));
    tapisim_last_call_params(b.data(), b.size());
    return b;
}

TEST_F(DriverOnSwitch, MakeCallSendsItsParametersAndDialsACallAtDialTone) {
    // The call is made from the second address because expectedParams() holds address 1; a driver
    // that left the address at 0 would fail here.
    monitored("1000,1001", "addrcapflags=0x40", "1001");
    ASSERT_EQ(env.CTAPIMakeCall("1001", "0555123"), 0);
    EXPECT_EQ(lastParams(), expectedParams("0555123", LINECALLPARAMFLAGS_ORIGOFFHOOK));
    settle();
    ASSERT_FALSE(g_received.lineEvents.empty());
    EXPECT_EQ(lineEventTypes().back(), RINGINGOUT);
    // Ends the first call, so that the make call without a destination starts a new one.
    ASSERT_EQ(env.CTAPIClearCall(g_received.lineEvents.back().CID, "1001"), 0);
    settle();

    // Without a destination the call waits at dial tone; the next make call dials on it.
    ASSERT_EQ(env.CTAPIMakeCall("1001", ""), 0);
    EXPECT_EQ(lastParams(), expectedParams(nullptr, LINECALLPARAMFLAGS_ORIGOFFHOOK));
    settle();
    // Drops the two earlier lineMakeCallA requests from the log; otherwise the check that no new
    // call is made would find them.
    tapisim_clear_log();
    ASSERT_EQ(env.CTAPIMakeCall("1001", "2000"), 0);
    EXPECT_TRUE(requests("lineMakeCallA").empty());
    ASSERT_EQ(requests("lineDialA").size(), 1u);
    EXPECT_NE(requests("lineDialA")[0].find("dest=2000"), std::string::npos);

    EXPECT_EQ(env.CTAPIMakeCall("9999", "2000"), ACTE_INVALIDDEVICE);
}

TEST_F(DriverOnSwitch, AnswerHoldRetrieveAndClearAnIncomingCall) {
    monitored();
    int32_t id = offeredCall();
    EXPECT_EQ(lineEventTypes(), (std::vector<int32_t>{RINGINGIN}));
    // The order of the rows matters: all four act on the same call and each needs the state the
    // one before left, so hold needs the answered call and retrieve the held one.
    struct Step {
        int32_t (TVelTAPIEnvironment::*operation)(int32_t, const char*);
        int32_t event;
    } steps[] = {{&TVelTAPIEnvironment::CTAPIAnswerCall, CONNECTED},
                 {&TVelTAPIEnvironment::CTAPIHoldCall, ONHOLD},
                 {&TVelTAPIEnvironment::CTAPIRetrieveCall, CONNECTED},
                 {&TVelTAPIEnvironment::CTAPIClearCall, ONHOOK}};
    for (const Step& s : steps) {
        g_received.clear();
        // The state change may arrive while the operation waits for its reply, or just after.
        EXPECT_EQ((env.*s.operation)(id, "1000"), 0);
        EXPECT_TRUE(pumpUntil([&] { return !g_received.lineEvents.empty(); }));
        // Compares the whole list, so a second event that came with the step fails as well as a
        // wrong one.
        EXPECT_EQ(lineEventTypes(), (std::vector<int32_t>{s.event}));
    }
    // Each request first takes ownership of the call.
    EXPECT_EQ(requests("lineSetCallPrivilege").size(), 4u);
}

TEST_F(DriverOnSwitch, OperationsRefuseWhatCannotWork) {
    command("line add name=A addresses=1000");
    command("line add name=B addresses=2000 callfeatures=0x4"); // answer only
    // Runs before login(), since the missing session is what it tests.
    EXPECT_EQ(env.CTAPIAnswerCall(1, "1000"), ACTE_NOSESSION);
    login();
    ASSERT_EQ(env.CTAPIStartMonitor("1000", MT_CONTROL), 0);
    ASSERT_EQ(env.CTAPIStartMonitor("2000", MT_CONTROL), 0);
    // Three calls cover the kinds of refusal: one connected and one held on 1000 for the wrong
    // states, and one on 2000 for the wrong device and for features that line lacks.
    int32_t connected = connectedCall("1000");
    int32_t other = connectedCall("2000");
    int32_t held = connectedCall("1000");
    ASSERT_EQ(env.CTAPIHoldCall(held, "1000"), 0);
    settle();
    // The monitors, the calls and the hold have all sent requests; clearing them lets the count at
    // the end speak for the refused operations alone.
    tapisim_clear_log();
    // The operations run while the table is being filled, from top to bottom, and result keeps
    // what each returned.
    struct Case {
        const char* name;
        int32_t result;
        int32_t expected;
    } cases[] = {
        {"answer a connected call", env.CTAPIAnswerCall(connected, "1000"), ACTE_INVALIDCALLSTATE},
        {"hold a held call", env.CTAPIHoldCall(held, "1000"), ACTE_INVALIDCALLSTATE},
        {"retrieve a connected call", env.CTAPIRetrieveCall(connected, "1000"), ACTE_INVALIDCALLSTATE},
        {"dial a connected call", env.CTAPIDialCall(connected, "1000", "1"), ACTE_INVALIDCALLSTATE},
        {"dial on an unknown device", env.CTAPIDialCall(connected, "9999", "1"), ACTE_INVALIDPARAM},
        {"answer on an unknown device", env.CTAPIAnswerCall(connected, "9999"), ACTE_INVALIDDEVICE},
        {"clear a call of another device", env.CTAPIClearCall(other, "1000"), ACTE_INVALIDACTIVECALL},
        {"clear an unknown call", env.CTAPIClearCall(12345, "1000"), ACTE_INVALIDACTIVECALL},
        {"hold without the service", env.CTAPIHoldCall(other, "2000"), ACTE_NOSERVICE},
        {"clear without the service", env.CTAPIClearCall(other, "2000"), ACTE_NOSERVICE},
        {"completion feature 3", env.CTAPICallCompletion(connected, "1000", 3), ACTE_INVALIDPARAM},
        {"completion of a connected call", env.CTAPICallCompletion(connected, "1000", 0),
         ACTE_INVALIDCALLSTATE},
        {"completion on an unknown device", env.CTAPICallCompletion(connected, "9999", 0),
         ACTE_INVALIDDEVICE},
    };
    // By now all operations have run; the loop compares the stored results, and the name tells
    // which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;
    // Nothing was asked of the switch but the ownership of no call.
    EXPECT_EQ(tapisim_log_count(), 0u);
}

TEST_F(DriverOnSwitch, CodesAreDialledOnlyAfterTheToneThatAskedForThem) {
    monitored();
    ASSERT_EQ(env.CTAPIMakeCall("1000", ""), 0); // waits at dial tone in the switch
    settle();
    TCallObj* call = env.calls.first();
    ASSERT_NE(call, nullptr);
    // The tone asking for a code has been reported (call tone changed), its cause the code asked for.
    struct Case {
        // Cause 39 goes with CTAPIDialFAC and 40 with CTAPIDialCMC; the two crossed pairs must be
        // refused without a lineDialA request.
        int32_t cause;
        bool fac;
        bool dialled;
    } cases[] = {{40, true, false}, {39, false, false}, {40, false, true}, {39, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cause) + (c.fac ? " FAC" : " CMC"));
        // State and cause are written straight into the call for each case, so no case depends on
        // what dialling in the one before left there.
        call->state = CALLST_CALLTONECHANGED;
        call->lastCause = c.cause;
        tapisim_clear_log();
        int32_t r = c.fac ? env.CTAPIDialFAC(call->CallID, "1000", "4711")
                          : env.CTAPIDialCMC(call->CallID, "1000", "4711");
        EXPECT_EQ(requests("lineDialA").size(), c.dialled ? 1u : 0u);
        if (!c.dialled) {
            EXPECT_EQ(r, ACTE_INVALIDCALLSTATE);
        }
        // Lets the messages of a dialled code arrive before the next case overwrites the state
        // they may change.
        settle();
    }
    EXPECT_EQ(env.CTAPIDialFAC(call->CallID, "9999", "1"), ACTE_INVALIDPARAM);
}

TEST_F(DriverOnSwitch, CallCompletionOfABusyCallByTheAddressesConditionsAndModes) {
    // Completion on busy only, and only by call-back.
    monitored("1000", "callfeatures=0x080008DC complconds=1 complmodes=2");
    ASSERT_EQ(env.CTAPIMakeCall("1000", "0555"), 0);
    // The test for an empty list comes first because lineEventTypes().back() needs at least one
    // event.
    ASSERT_TRUE(
        pumpUntil([] { return !g_received.lineEvents.empty() && lineEventTypes().back() == RINGINGOUT; }));
    int32_t id = g_received.lineEvents.back().CID;
    EXPECT_EQ(env.CTAPICallCompletion(id, "1000", 1), ACTE_INVALIDCALLSTATE); // ringing: no such condition
    // The switch is addressed by the call's SCID, while the driver's operations take the CallID
    // that the host received.
    ASSERT_EQ(tapisim_far_busy(static_cast<uint32_t>(env.calls.byCallId(id)->SCID), 0), 0);
    settle();
    // A busy far end puts the call in CALLST_CLEARED but leaves it in the list, which is why
    // completion can still name it.
    ASSERT_EQ(env.calls.byCallId(id)->state, CALLST_CLEARED);
    tapisim_clear_log();
    EXPECT_EQ(env.CTAPICallCompletion(id, "1000", 0), ACTE_INVALIDPARAM); // camp-on is not offered
    EXPECT_EQ(env.CTAPICallCompletion(id, "1000", 2), ACTE_INVALIDPARAM);
    // Both refusals are decided in the driver, before a request goes out.
    EXPECT_TRUE(requests("lineCompleteCall").empty());
    EXPECT_EQ(env.CTAPICallCompletion(id, "1000", 1), 0);
    ASSERT_EQ(requests("lineCompleteCall").size(), 1u);
    // Feature 1 is sent as mode 2, the mode the address offers. The space after the number keeps a
    // longer one such as 20 from matching.
    EXPECT_NE(requests("lineCompleteCall")[0].find("mode=2 "), std::string::npos);
}

TEST_F(DriverOnSwitch, ConfirmedAnswerGivesTheInvokeIdOfItsConfirmation) {
    monitored();
    int32_t id = offeredCall();
    setProperties(kConfirmAnswer);
    int32_t invoke = env.CTAPIAnswerCall(id, "1000");
    // With confirmation on, a positive result is the invoke id and not yet success; the outcome
    // comes with the confirmation of the same id once the loop runs.
    ASSERT_GT(invoke, 0);
    EXPECT_TRUE(g_received.confirmations.empty());
    ASSERT_TRUE(pumpUntil([] { return !g_received.confirmations.empty(); }));
    EXPECT_EQ(g_received.confirmations[0].InvokeID, invoke);
    EXPECT_EQ(g_received.confirmations[0].Status, 0);
    // The connected state may come after the confirmation, so it is waited for separately. The
    // RINGINGIN from offeredCall() is still in the list, which gives back() an element to read.
    EXPECT_TRUE(pumpUntil([] { return lineEventTypes().back() == CONNECTED; }));
}

TEST_F(DriverOnSwitch, RefusedRetrieveOfAStuckCallRemovesIt) {
    // One environment serves both rounds, so each round ends with a logout and begins with a reset
    // switch and a new monitored().
    for (bool confirmed : {false, true}) {
        SCOPED_TRACE(confirmed ? "confirmed" : "waited for");
        tapisim_reset();
        monitored();
        int32_t id = connectedCall();
        ASSERT_EQ(env.CTAPIHoldCall(id, "1000"), 0);
        settle();
        g_received.clear();
        setProperties(confirmed ? static_cast<int32_t>(kConfirmRetrieve) : 0);
        // The request is accepted and the error comes in its reply. The driver turns
        // LINEERR_INVALLINESTATE into ACTE_INVALIDDEVICESTATE, which is the result when waited for
        // and the confirmation's status when confirmed.
        tapisim_set_reply("lineUnhold", TAPISIM_REPLY_ERROR, 0, LINEERR_INVALLINESTATE);
        int32_t r = env.CTAPIRetrieveCall(id, "1000");
        if (confirmed) {
            EXPECT_GT(r, 0);
            ASSERT_TRUE(pumpUntil([] { return !g_received.confirmations.empty(); }));
            EXPECT_EQ(g_received.confirmations[0].Status, ACTE_INVALIDDEVICESTATE);
        } else {
            EXPECT_EQ(r, ACTE_INVALIDDEVICESTATE);
        }
        // In both rounds the host sees one ONHOOK, and the call is gone from the address as well
        // as from the call list.
        EXPECT_EQ(lineEventTypes(), (std::vector<int32_t>{ONHOOK}));
        EXPECT_EQ(env.lines.addressByName("1000")->connections.Count(), 0);
        EXPECT_EQ(env.calls.byCallId(id), nullptr);
        env.CTAPILogoutServer();
    }
}

} // namespace
