// Call states through the simulated switch: the line events the host receives, in order, for
// outgoing, incoming, failed, held and disconnected calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "driver_fixture.h"
#include "platform/clock.h"
#include "platform/loop.h"
#include "platform/tapi_control.h"
#include "tapi_binding.h"

using namespace ctdriver;
using namespace fixture;

namespace {

// The event type and cause of a line event. The defaulted comparison lets whole vectors be
// compared, so order, number and cause of the events all count.
struct Event {
    int32_t et;
    int32_t ec;
    bool operator==(const Event&) const = default;
};

// Googletest finds this operator in the namespace of Event and prints {3,-1} and the like in a
// failure instead of raw bytes.
std::ostream& operator<<(std::ostream& o, const Event& e) {
    return o << "{" << e.et << "," << e.ec << "}";
}

// The first two parameters of a LINE_CALLSTATE message, as post() sends them.
struct Msg {
    uint32_t state;
    uint32_t detail;
};

// A logged-in driver with one open and monitored line. SetUp opens the line through the line API
// itself and fills in the driver's line node by hand, so a test holds hLine and can change the
// node's fields directly.
class CallStates : public ::testing::Test {
protected:
    void SetUp() override {
        // The library directory must be set before login loads the library; the 0 keeps a value
        // that the environment already has.
        setenv("CALLPLEXA_LIBDIR", CTDRIVER_TEST_LIBDIR, 0);
        tapisim_reset();
        g_received.clear();
        const char* addresses[] = {"1000"};
        // The line has to exist before the login, because env.lines.first() below expects the
        // login to have found it. Line ids start at 0, hence the check for at least 0.
        ASSERT_GE(tapisim_add_line("Phone [SN1]", "Simulated Switch", addresses, 1, 0), 0);
        env.SetApplicationName("call state test");
        ASSERT_EQ(env.CTAPILoginServer(), 0);
        registerAll(env);
        line = env.lines.first();
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(tapi::lineOpenA(env.usageHandle, 0, &hLine, line->apiVersion, 0, 0, LINECALLPRIVILEGE_OWNER,
                                  LINEMEDIAMODE_INTERACTIVEVOICE, nullptr),
                  0u);
        // The handle goes into the node and into LineHandles: messages name a line by its handle,
        // and the driver needs the table to get from there to the node.
        line->lineHandle = hLine;
        // With extension version 0 a connected call is reported at once; the tests of the media
        // streams set a newer version, which makes it wait.
        line->extVersion = 0;
        env.lines.LineHandles.Insert(hLine, line);
        address = line->addresses.first();
        address->monitored = 1;
    }
    void TearDown() override {
        // Logs out while the switch still has the line and its calls, and resets the switch
        // afterwards.
        env.CTAPILogoutServer();
        tapisim_reset();
    }
    // Gives up after 400 passes, so an event that does not come fails the test instead of hanging
    // it. done() is asked once more for the result, so it must give the same answer when asked
    // twice.
    template <typename F> bool pumpUntil(F done) {
        for (int i = 0; i < 400 && !done(); ++i)
            loop.processPendingOnce(platform::tickCount() + 5);
        return done();
    }
    // Lets everything already sent arrive.
    void settle() {
        // Runs a fixed number of passes with no condition, which also makes it the way to show
        // that nothing more arrives.
        for (int i = 0; i < 20; ++i)
            loop.processPendingOnce(platform::tickCount() + 1);
    }
    // The handle of the first call-state message the driver was given.
    uint32_t seenCallHandle() {
        // The switch returns its own call id for an incoming call, so the line API handle is read
        // from the trace texts. Pumping stops once a text matches, and among the texts present the
        // last match counts. Texts of an earlier call would give its old handle, so g_received is
        // cleared before a new call.
        uint32_t h = 0;
        pumpUntil([&] {
            for (const auto& [level, t] : g_received.texts) {
                // The skipped %*d does not count as a conversion, so 2 means that both the handle
                // and the message number were read.
                unsigned d = 0, m = 0;
                if (std::sscanf(t.c_str(), "TAPI ( t=%*d, d=%X, m=%X", &d, &m) == 2 && m == LINE_CALLSTATE)
                    h = d;
            }
            return h != 0;
        });
        return h;
    }
    // Makes a call without a destination, which stays at dial tone and gives the host one OFFHOOK;
    // the tables of expected events begin with it. The loop runs before the return, while the
    // hCall that the line API was given still exists. Callers check for a handle of 0.
    uint32_t dialToneCall() {
        HCALL hCall = 0;
        EXPECT_LT(static_cast<int32_t>(tapi::lineMakeCallA(hLine, &hCall, nullptr, 0, nullptr)),
                  0 + 0x7FFFFFFF);
        settle();
        return hCall;
    }
    // Puts the messages straight into the driver's queue, whatever state the switch has for the
    // call. Each one is handled before the next is sent, so a failure points to the state that
    // caused it.
    void post(uint32_t hCall, const std::vector<Msg>& msgs) {
        for (const Msg& m : msgs) {
            tapisim_post_message(hCall, LINE_CALLSTATE, m.state, m.detail, 0);
            settle();
        }
    }
    std::vector<Event> events() const {
        std::vector<Event> out;
        for (const auto& r : g_received.lineEvents)
            out.push_back({r.ET, r.EC});
        return out;
    }

    // The order of the members matters: the scoped clock refers to the manual clock, and env,
    // declared after clock and loop, is destroyed before them.
    platform::ManualClock clock;
    platform::ScopedClock scoped{clock};
    platform::PollLoop loop;
    TVelTAPIEnvironment env;
    TLineObjNode* line = nullptr;
    TAddrObjNode* address = nullptr;
    HLINE hLine = 0;
};

// Eight digits and the terminator at most; the callers add the 0x.
std::string hexText(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%X", v);
    return b;
}

constexpr int32_t ONHOOK = DEVT_ONHOOK, OFFHOOK = DEVT_OFFHOOK, RINGINGIN = DEVT_RINGINGIN,
                  RINGINGOUT = DEVT_RINGINGOUT, CONNECTED = DEVT_CONNECTED, ONHOLD = DEVT_ONHOLD,
                  FAIL = DEVT_FAIL, DIALING = DEVT_DIALING, PROCEEDING = DEVT_PROCEEDING;

// Messages the switch does not play on its own: repeated, special and malformed states.
TEST_F(CallStates, OutgoingCallsAndTheirFailures) {
    // The expected list begins with the OFFHOOK of dialToneCall(). In the first case the second
    // busy adds no second FAIL, but its cause 33 goes out with the ONHOOK. In the reorder case 0x4
    // with 0x1 gives 29, while 0x1 alone gives 20. Connected straight after proceeding puts in the
    // missing RINGINGOUT, but connected straight from dial tone does not.
    struct Case {
        const char* name;
        std::vector<Msg> msgs;
        std::vector<Event> expected;
    } cases[] = {
        {"trunk busy, twice",
         {{LINECALLSTATE_BUSY, LINEBUSYMODE_TRUNK},
          {LINECALLSTATE_BUSY, LINEBUSYMODE_TRUNK},
          {LINECALLSTATE_IDLE, 0}},
         {{OFFHOOK, -1}, {FAIL, 33}, {ONHOOK, 33}}},
        {"reorder", {{LINECALLSTATE_SPECIALINFO, 0x4 | 0x1}}, {{OFFHOOK, -1}, {FAIL, 29}}},
        {"no circuit", {{LINECALLSTATE_SPECIALINFO, 0x1}}, {{OFFHOOK, -1}, {FAIL, 20}}},
        {"customer irregular", {{LINECALLSTATE_SPECIALINFO, 0x2}}, {{OFFHOOK, -1}, {FAIL, 21}}},
        {"connected without ringback",
         {{LINECALLSTATE_PROCEEDING, 0}, {LINECALLSTATE_CONNECTED, 0}},
         {{OFFHOOK, -1}, {PROCEEDING, -1}, {RINGINGOUT, -1}, {CONNECTED, -1}}},
        {"repeated dial tone, dialling after connected",
         {{LINECALLSTATE_DIALTONE, 0}, {LINECALLSTATE_CONNECTED, 0}, {LINECALLSTATE_DIALING, 0}},
         {{OFFHOOK, -1}, {CONNECTED, -1}}},
        {"conferenced", {{LINECALLSTATE_CONFERENCED, 0}}, {{OFFHOOK, -1}, {CONNECTED, 38}}},
        {"two bits at once and unknown", {{0x3000, 0}, {LINECALLSTATE_UNKNOWN, 0}}, {{OFFHOOK, -1}}},
        {"hold pending transfer, retrieve",
         {{LINECALLSTATE_CONNECTED, 0}, {LINECALLSTATE_ONHOLDPENDTRANSFER, 0}, {LINECALLSTATE_CONNECTED, 0}},
         {{OFFHOOK, -1}, {CONNECTED, -1}, {ONHOLD, -1}, {CONNECTED, -1}}},
    };
    for (const Case& c : cases) {
        g_received.clear();
        registerAll(env);
        // Comes after the clear, so that the OFFHOOK of this call is the first event in the list.
        uint32_t hCall = dialToneCall();
        ASSERT_NE(hCall, 0u) << c.name;
        post(hCall, c.msgs);
        EXPECT_EQ(events(), c.expected) << c.name;
        // Clean-up after the comparison: the drop and a posted idle end the call in the switch and
        // in the driver, whatever state the case left, so the next case starts without one.
        tapi::lineDrop(hCall, nullptr, 0);
        settle();
        post(hCall, {{LINECALLSTATE_IDLE, 0}});
    }
}

// Outgoing calls as the switch plays them: dial tone, dialling, proceeding and ringback come by
// themselves unless a reply rule holds or refuses a step; the far end answers, is busy or hangs
// up; the host then hangs up.
TEST_F(CallStates, OutgoingCallsPlayedByTheSwitch) {
    enum Far { Nothing, StationBusy, TrunkBusy, Drop };
    struct Case {
        // A std::string and not a literal, because the names of the disconnect-mode cases are put
        // together at run time.
        std::string name;
        // The first word is the dial step and the rest what happens to it; the end of the loop
        // uses the first word again to undo the rule.
        const char* rule; // a reply rule for a dial step, or null
        bool answer;
        Far far;
        uint32_t mode;
        std::vector<Event> expected; // up to the host's hang-up
    };
    std::vector<Case> cases = {
        {"answered",
         nullptr,
         true,
         Nothing,
         0,
         {{OFFHOOK, -1}, {DIALING, -1}, {PROCEEDING, -1}, {RINGINGOUT, -1}, {CONNECTED, -1}, {ONHOOK, -1}}},
        // One busy message: its cause went with the FAIL, the ONHOOK has none of its own.
        {"trunk busy",
         nullptr,
         false,
         TrunkBusy,
         0,
         {{OFFHOOK, -1}, {DIALING, -1}, {PROCEEDING, -1}, {RINGINGOUT, -1}, {FAIL, 33}, {ONHOOK, -1}}},
        {"station busy",
         nullptr,
         false,
         StationBusy,
         0,
         {{OFFHOOK, -1}, {DIALING, -1}, {PROCEEDING, -1}, {RINGINGOUT, -1}, {FAIL, 3}, {ONHOOK, -1}}},
        {"no answer",
         nullptr,
         false,
         Drop,
         LINEDISCONNECTMODE_NOANSWER,
         {{OFFHOOK, -1},
          {DIALING, -1},
          {PROCEEDING, -1},
          {RINGINGOUT, -1},
          {ONHOOK, 10},
          {FAIL, 29},
          {ONHOOK, -1}}},
        {"idle after proceeding",
         "ringback never",
         false,
         Nothing,
         0,
         {{OFFHOOK, -1}, {DIALING, -1}, {PROCEEDING, -1}, {FAIL, 3}, {ONHOOK, -1}}},
        {"idle after dialling",
         "proceeding never",
         false,
         Nothing,
         0,
         {{OFFHOOK, -1}, {DIALING, -1}, {FAIL, 3}, {ONHOOK, -1}}},
        {"refused while dialling, busy",
         "proceeding error=0x20",
         false,
         Nothing,
         0,
         {{OFFHOOK, -1}, {DIALING, -1}, {FAIL, 3}, {ONHOOK, -1}}},
        {"refused while dialling, do not disturb",
         "proceeding error=0x40000",
         false,
         Nothing,
         0,
         {{OFFHOOK, -1}, {DIALING, -1}, {FAIL, 3}, {ONHOOK, -1}}},
        {"refused while dialling, unreachable",
         "proceeding error=0x100",
         false,
         Nothing,
         0,
         {{OFFHOOK, -1}, {DIALING, -1}, {FAIL, 13}, {ONHOOK, -1}}},
        {"refused while dialling, normal",
         "proceeding error=0x1",
         false,
         Nothing,
         0,
         {{OFFHOOK, -1}, {DIALING, -1}, {FAIL, 29}, {ONHOOK, -1}}},
        {"refused while dialling, last cause",
         "proceeding error=0x100000",
         false,
         Nothing,
         0,
         {{OFFHOOK, -1}, {DIALING, -1}, {FAIL, -1}, {ONHOOK, -1}}},
    };
    // A connected call that the far end leaves with each disconnect mode: normal and unknown end
    // it quietly; any other mode abandons it with the mode's cause and leaves a failed line.
    const std::vector<Event> connected = {
        {OFFHOOK, -1}, {DIALING, -1}, {PROCEEDING, -1}, {RINGINGOUT, -1}, {CONNECTED, -1}};
    // The marker for no event is -2 because -1 is a real expectation: LINEDISCONNECTMODE_UNAVAIL
    // gives an ONHOOK with cause -1. The last row has two modes at once, and the cause of reject
    // wins over that of busy.
    struct Mode {
        uint32_t mode;
        int32_t cause; // -2: no event
    } modes[] = {
        {LINEDISCONNECTMODE_NORMAL, -2},       {LINEDISCONNECTMODE_UNKNOWN, -2},
        {LINEDISCONNECTMODE_REJECT, 5},        {LINEDISCONNECTMODE_PICKUP, 11},
        {LINEDISCONNECTMODE_FORWARDED, 9},     {LINEDISCONNECTMODE_BUSY, 3},
        {LINEDISCONNECTMODE_NOANSWER, 10},     {LINEDISCONNECTMODE_BADADDRESS, 15},
        {LINEDISCONNECTMODE_UNREACHABLE, 13},  {LINEDISCONNECTMODE_CONGESTION, 20},
        {LINEDISCONNECTMODE_INCOMPATIBLE, 15}, {LINEDISCONNECTMODE_UNAVAIL, -1},
        {LINEDISCONNECTMODE_NODIALTONE, 18},   {LINEDISCONNECTMODE_NUMBERCHANGED, 13},
        {LINEDISCONNECTMODE_OUTOFORDER, 13},   {LINEDISCONNECTMODE_TEMPFAILURE, 21},
        {LINEDISCONNECTMODE_QOSUNAVAIL, 30},   {LINEDISCONNECTMODE_BLOCKED, 5},
        {LINEDISCONNECTMODE_DONOTDISTURB, 14}, {LINEDISCONNECTMODE_REJECT | LINEDISCONNECTMODE_BUSY, 5}};
    // Turns each mode into a full case. Busy, with cause 3, expects the connected call's five
    // events, then ONHOOK 3 and FAIL 29, then the ONHOOK of the host's drop. Normal expects that
    // last ONHOOK straight after CONNECTED.
    for (const Mode& m : modes) {
        Case c{"connected, mode 0x" + hexText(m.mode), nullptr, true, Drop, m.mode, connected};
        if (m.cause != -2)
            c.expected.insert(c.expected.end(), {{ONHOOK, m.cause}, {FAIL, 29}});
        c.expected.push_back({ONHOOK, -1});
        cases.push_back(c);
    }
    // Needed before the first call: the test posts no call states itself and relies on the switch
    // to play the steps after dialling.
    tapisim_set_dial_steps(1);
    for (const Case& c : cases) {
        g_received.clear();
        registerAll(env);
        char command[80], reply[64];
        // The rule must stand before the call is made, because the dial steps run as soon as the
        // loop does.
        if (c.rule) {
            std::snprintf(command, sizeof command, "reply %s", c.rule);
            ASSERT_EQ(tapisim_command(command, reply, sizeof reply), 0) << c.name << ": " << reply;
        }
        HCALL hCall = 0;
        ASSERT_GT(static_cast<int32_t>(tapi::lineMakeCallA(hLine, &hCall, "0555", 0, nullptr)), 0) << c.name;
        settle();
        ASSERT_NE(env.calls.first(), nullptr) << c.name;
        // The functions for the far end take the switch's call id, which the driver keeps as SCID,
        // and not the handle in hCall.
        auto id = static_cast<uint32_t>(env.calls.first()->SCID);
        // Answering comes before the far end's next step, so that a drop in the same case ends a
        // connected call and not a ringing one.
        if (c.answer) {
            ASSERT_EQ(tapisim_far_answer(id), 0) << c.name;
        }
        if (c.far == StationBusy || c.far == TrunkBusy) {
            ASSERT_EQ(tapisim_far_busy(id, c.far == TrunkBusy), 0) << c.name;
        } else if (c.far == Drop) {
            ASSERT_EQ(tapisim_far_drop(id, c.mode), 0) << c.name;
        }
        settle();
        // The host's own hang-up, which brings the last ONHOOK of each expected list.
        tapi::lineDrop(hCall, nullptr, 0);
        settle();
        EXPECT_EQ(events(), c.expected) << c.name;
        // After an abandoned call the failed line has a CallID of its own.
        for (size_t i = 0; i + 1 < g_received.lineEvents.size(); ++i)
            if (g_received.lineEvents[i].ET == ONHOOK && g_received.lineEvents[i + 1].ET == FAIL) {
                EXPECT_NE(g_received.lineEvents[i + 1].CID, g_received.lineEvents[0].CID) << c.name;
            }
        // Checked before the handle is given back: the drop alone must have removed the call and,
        // after an abandoned one, the failed line too.
        EXPECT_EQ(env.calls.Count(), 0) << c.name;
        tapi::lineDeallocateCall(hCall);
        if (c.rule) {
            // Keeps the first word of the rule and sets that step back to now: "ringback never"
            // becomes "reply ringback now". Without this the rule would hold for the cases that
            // follow. The cast is there because the precision for %.*s must be an int.
            std::snprintf(command, sizeof command, "reply %.*s now",
                          static_cast<int>(std::strcspn(c.rule, " ")), c.rule);
            ASSERT_EQ(tapisim_command(command, reply, sizeof reply), 0) << reply;
        }
    }
}

TEST_F(CallStates, HoldMarkerIsTheEventState) {
    uint32_t hCall = dialToneCall();
    post(hCall, {{LINECALLSTATE_CONNECTED, 0}, {LINECALLSTATE_ONHOLDPENDCONF, 0}});
    // OFFHOOK, CONNECTED and ONHOLD; the hold is at index 2.
    ASSERT_EQ(g_received.lineEvents.size(), 3u);
    EXPECT_EQ(g_received.lineEvents[2].ET, ONHOLD);
    EXPECT_EQ(g_received.lineEvents[2].State, -1);
    // While the call is held, heldCall and lastCall are the same call. Connecting it again empties
    // heldCall, and idle empties lastCall and takes the call out of the list.
    EXPECT_EQ(address->heldCall, address->lastCall);
    post(hCall, {{LINECALLSTATE_CONNECTED, 0}});
    EXPECT_EQ(address->heldCall, nullptr);
    post(hCall, {{LINECALLSTATE_IDLE, 0}});
    EXPECT_EQ(address->lastCall, nullptr);
    EXPECT_EQ(env.calls.Count(), 0);
}

TEST_F(CallStates, OfferedAndAcceptedCalls) {
    ASSERT_GT(tapisim_incoming_call("0123", "1000", 0), 0);
    uint32_t hCall = seenCallHandle();
    settle();
    ASSERT_NE(hCall, 0u);
    ASSERT_EQ(g_received.lineEvents.size(), 1u);
    EXPECT_EQ(g_received.lineEvents[0].ET, RINGINGIN);
    EXPECT_STREQ(g_received.lineEvents[0].Callee.Number, "1000");
    EXPECT_STREQ(g_received.lineEvents[0].DDI.Number, "1000");
    post(hCall, {{LINECALLSTATE_ACCEPTED, 0}});
    EXPECT_EQ(g_received.lineEvents.size(), 1u) << "accepted after offering adds nothing";
    // The message did arrive, as its trace text shows; it just makes no line event for a call
    // already reported as ringing.
    EXPECT_EQ(g_received.count(3, "LINECALLSTATE_ACCEPTED > hDevice="), 1);
    post(hCall, {{LINECALLSTATE_IDLE, 0}});

    // The offering went by while the address was not monitored: accepted is the first message
    // the address takes, and it is processed as the offering.
    g_received.clear();
    registerAll(env);
    // The trace still gives the handle while the address is not monitored, so the test can post to
    // this call after the offering has gone by unreported.
    address->monitored = 0;
    ASSERT_GT(tapisim_incoming_call("0124", "1000", 0), 0);
    hCall = seenCallHandle();
    settle();
    ASSERT_NE(hCall, 0u);
    EXPECT_TRUE(g_received.lineEvents.empty());
    address->monitored = 1;
    post(hCall, {{LINECALLSTATE_ACCEPTED, 0}});
    ASSERT_EQ(g_received.lineEvents.size(), 1u);
    EXPECT_EQ(g_received.lineEvents[0].ET, RINGINGIN);
    // 22 is the offered cause of a direct call, the same as an ordinary offering gives.
    EXPECT_EQ(g_received.lineEvents[0].EC, 22);
    EXPECT_STREQ(g_received.lineEvents[0].CLI.Number, "0124");
    EXPECT_EQ(address->deviceCallState, DEVST_OFFERING);
    tapi::lineDrop(hCall, nullptr, 0);
    settle();
    EXPECT_EQ(env.calls.Count(), 0);
}

// The caller of an incoming call hangs up, whether it rings, is answered or held here, and with
// any disconnect mode: the switch clears this end, so the host sees the call go on hook (after the
// abandoned call's failed line for a mode other than normal or unknown) and no call stays, though
// the host drops nothing.
TEST_F(CallStates, AnIncomingCallItsCallerLeavesEndsWithoutADrop) {
    enum Reached { Rings, Answered, Held };
    const uint32_t modes[] = {LINEDISCONNECTMODE_NORMAL, LINEDISCONNECTMODE_UNKNOWN, LINEDISCONNECTMODE_BUSY,
                              LINEDISCONNECTMODE_REJECT};
    for (const Reached reached : {Rings, Answered, Held})
        for (const uint32_t mode : modes) {
            // Twelve rounds share this body; the trace names the one that failed.
            SCOPED_TRACE(::testing::Message() << "reached " << reached << ", mode 0x" << hexText(mode));
            g_received.clear();
            registerAll(env);
            // The id is for the far end's hang-up, and hCall, the line API's handle, for answer
            // and hold.
            const int id = tapisim_incoming_call("0123", "1000", 0);
            ASSERT_GT(id, 0);
            const uint32_t hCall = seenCallHandle();
            ASSERT_NE(hCall, 0u);
            if (reached != Rings) {
                ASSERT_GT(static_cast<int32_t>(tapi::lineAnswer(hCall, nullptr, 0)), 0);
                ASSERT_TRUE(pumpUntil([&] { return events().back().et == CONNECTED; }));
            }
            if (reached == Held) {
                ASSERT_GT(static_cast<int32_t>(tapi::lineHold(hCall)), 0);
                ASSERT_TRUE(pumpUntil([&] { return events().back().et == ONHOLD; }));
            }
            // Marks where the ending begins, so that the events of ringing, answering and holding
            // stay out of the count.
            const size_t before = g_received.lineEvents.size();
            ASSERT_EQ(tapisim_far_drop(static_cast<uint32_t>(id), mode), 0);
            // The host has asked for nothing since, so the call can leave the list only through
            // what the switch sends.
            ASSERT_TRUE(pumpUntil([&] { return env.calls.Count() == 0; }));
            settle();
            std::vector<Event> ending;
            for (size_t i = before; i < g_received.lineEvents.size(); ++i)
                ending.push_back({g_received.lineEvents[i].ET, g_received.lineEvents[i].EC});
            // A call that still rings ends with one ONHOOK whatever the mode. Once answered or
            // held, reject ends with three events and normal with one.
            const bool abandoned =
                reached != Rings && mode != LINEDISCONNECTMODE_NORMAL && mode != LINEDISCONNECTMODE_UNKNOWN;
            ASSERT_FALSE(ending.empty());
            EXPECT_EQ(ending.back().et, ONHOOK);
            EXPECT_EQ(ending.size(), abandoned ? 3u : 1u) << ::testing::PrintToString(ending);
            // Each call the host was told of went on hook.
            std::map<int32_t, int32_t> lastOf;
            // Later events overwrite earlier ones, which leaves the last event for each CallID. An
            // abandoned call brings a second CallID for its failed line, and that one must end on
            // hook too.
            for (const auto& r : g_received.lineEvents)
                lastOf[r.CID] = r.ET;
            for (const auto& [cid, et] : lastOf)
                EXPECT_EQ(et, ONHOOK) << cid;
        }
}

// A call that the switch transfers from 3000 to this device: the marriage record that a blind
// transfer left here moments ago names the transferred call; without one, or with one too old,
// the cause follows the transfer reason and IDevice is the transferring device.
TEST_F(CallStates, TransferredCallsAndTheMarriageRecord) {
    // The device that transfers is added after the login, so the loop has to run before the driver
    // knows of it.
    const char* desk[] = {"3000"};
    ASSERT_GT(tapisim_add_line("Desk [SN3]", "Simulated Switch", desk, 1, 0), 0);
    settle();
    struct Case {
        const char* name;
        bool record;
        const char* recordCaller;
        // Clock ticks between the record and the call: 9000 is still accepted and 10001 is too
        // old.
        uint64_t age;
        int32_t cause;
        int32_t pcid;
        const char* idevice;
        const char* cli;
    } cases[] = {
        {"redirection, fresh", true, "0999", 9000, 28, 77, "3001", "0999"},
        {"transfer, fresh", true, "0888", 9000, 32, 77, "3001", "0888"},
        {"too old", true, "0999", 10001, 32, -1, "3000", "0999"},
        {"no record", false, "", 0, 32, -1, "3000", "0999"},
    };
    for (const Case& c : cases) {
        g_received.clear();
        registerAll(env);
        if (c.record) {
            // Plants the record as a transfer would leave it. Its call id 77 comes back as PCID
            // and text3 as IDevice. If text1 is the caller's number 0999 the cause is 28; with
            // 0888 it is 32, and the record's number is reported as the caller.
            address->marriage.tick = static_cast<uint32_t>(platform::tickCount());
            address->marriage.callId = 77;
            copyName(address->marriage.text1, c.recordCaller);
            copyName(address->marriage.text3, "3001");
        }
        // Advances after the record is stamped and before the call comes in, so c.age is the
        // record's age at that moment.
        clock.advance(c.age);
        // The call goes to 3000 first, is answered there and then transferred, so that 1000 is
        // offered a call with a transfer reason.
        int id = tapisim_incoming_call("0999", "3000", 0);
        ASSERT_GT(id, 0) << c.name;
        ASSERT_EQ(tapisim_far_answer(static_cast<uint32_t>(id)), 0) << c.name;
        ASSERT_EQ(tapisim_transfer_call(static_cast<uint32_t>(id), "1000"), 0) << c.name;
        uint32_t hCall = seenCallHandle();
        settle();
        // One event in all: the ringing and answering at 3000 add nothing to what the host
        // receives.
        ASSERT_EQ(g_received.lineEvents.size(), 1u) << c.name;
        const CTLineEventRecord& r = g_received.lineEvents[0];
        EXPECT_EQ(r.ET, RINGINGIN) << c.name;
        EXPECT_EQ(r.EC, c.cause) << c.name;
        EXPECT_EQ(r.PCID, c.pcid) << c.name;
        EXPECT_STREQ(r.IDevice.Number, c.idevice) << c.name;
        EXPECT_STREQ(r.CLI.Number, c.cli) << c.name;
        bool married = c.pcid == 77;
        // An empty record has call id -1. The first two cases use the record up, the last one
        // stored none, and the one that is too old keeps its 77.
        EXPECT_EQ(address->marriage.callId, married || !c.record ? -1 : 77)
            << c.name << ": a used record is emptied, an old one stays";
        // Takes away the record that the case before last leaves behind; the case without a record
        // would otherwise start with it.
        address->marriage = TMarriageRecord{};
        tapi::lineDrop(hCall, nullptr, 0);
        settle();
        EXPECT_EQ(env.calls.Count(), 0) << c.name;
    }
}

TEST_F(CallStates, OfferedCauseFollowsTheReason) {
    struct Case {
        // The last row sets two reasons at once, and the cause is that of the direct call, 22, not
        // the 28 of the redirection.
        uint32_t reason;
        int32_t cause;
    } cases[] = {{LINECALLREASON_DIRECT, 22},
                 {LINECALLREASON_REDIRECT, 28},
                 {LINECALLREASON_FWDUNCOND, 9},
                 {LINECALLREASON_FWDBUSY, 7},
                 {LINECALLREASON_FWDNOANSWER, 8},
                 {LINECALLREASON_REMINDER, 27},
                 {LINECALLREASON_TRANSFER, 32},
                 {LINECALLREASON_CAMPEDON, 12},
                 {LINECALLREASON_REDIRECT | LINECALLREASON_DIRECT, 22}};
    for (const Case& c : cases) {
        g_received.clear();
        registerAll(env);
        char command[120], reply[64];
        // The command form takes the reason as a bare number, so combined bits can be sent as
        // well.
        std::snprintf(command, sizeof command, "call incoming from=0123 to=1000 reason=0x%X", c.reason);
        ASSERT_EQ(tapisim_command(command, reply, sizeof reply), 0) << reply;
        ASSERT_TRUE(pumpUntil([&] { return !g_received.lineEvents.empty(); })) << std::hex << c.reason;
        EXPECT_EQ(g_received.lineEvents[0].ET, RINGINGIN);
        EXPECT_EQ(g_received.lineEvents[0].EC, c.cause) << std::hex << c.reason;
        // The new call's id starts at the fourth character of the reply; the far end's hang-up
        // needs it.
        int id = std::atoi(reply + 3);
        tapisim_far_drop(static_cast<uint32_t>(id), LINEDISCONNECTMODE_NORMAL);
        settle();
    }
}

TEST_F(CallStates, ConnectedWaitsForTheStreamsOnNewerExtensionVersions) {
    struct Case {
        // Version 0x00020000 reports at once. With 0x00020003 the call waits while no stream runs,
        // unless PrivateService1 has 0x80. With 0x100 it is not reported even though both streams
        // run. The extra high bit in 0x80020003 does not stop the report once the stream state is
        // 3.
        uint32_t ext;
        int32_t service;
        int32_t streams;
        bool connected;
    } cases[] = {
        {0x00020000, 0, 0, true}, {0x00020003, 0, 0, false},     {0x00020003, 0x80, 0, true},
        {0x80020003, 0, 3, true}, {0x00020003, 0x100, 3, false},
    };
    for (const Case& c : cases) {
        g_received.clear();
        registerAll(env);
        line->extVersion = c.ext;
        // The stream state is set by hand, with no notice from the switch, so the case tests the
        // decision at the connected state alone.
        address->mediaStreamState = c.streams;
        // Changes one field of a copy and sets the whole back, so the other properties keep their
        // values.
        CTEnvironmentProperty p = *env.GetEnvironmentProperty();
        p.PrivateService1 = c.service;
        env.SetEnvironmentProperty(p);
        uint32_t hCall = dialToneCall();
        post(hCall, {{LINECALLSTATE_CONNECTED, 0}});
        // The OFFHOOK from dial tone is the first event, so a reported connection makes two.
        bool seen = g_received.lineEvents.size() == 2 && g_received.lineEvents[1].ET == CONNECTED;
        EXPECT_EQ(seen, c.connected) << std::hex << c.ext << " " << c.service << " " << c.streams;
        post(hCall, {{LINECALLSTATE_IDLE, 0}});
    }
}

// The switch's media-stream notices for answered calls on a line with a newer extension version.
TEST_F(CallStates, BothStreamStartsReportTheConnectedCalls) {
    line->extVersion = 0x00020003;
    // An incoming call that the host answers; the events of the call so far.
    auto answered = [&](const char* from, uint32_t& hCall) {
        // Clears the record for each call, so the counts after it belong to the call just
        // answered. The lambda returns a value, which rules out ASSERT macros; the EXPECT ones let
        // it go on to the return.
        g_received.clear();
        registerAll(env);
        int id = tapisim_incoming_call(from, "1000", 0);
        EXPECT_GT(id, 0);
        hCall = seenCallHandle();
        settle();
        EXPECT_GT(static_cast<int32_t>(tapi::lineAnswer(hCall, nullptr, 0)), 0);
        settle();
        return static_cast<uint32_t>(id);
    };
    // Both orders are tried: transmission first with 0x1, and reception first with 0x2.
    for (uint32_t first : {0x1u, 0x2u}) {
        uint32_t hCall = 0, hSecond = 0;
        uint32_t id = answered("0123", hCall);
        ASSERT_EQ(g_received.lineEvents.size(), 1u) << "connected waits for the streams";
        ASSERT_EQ(tapisim_media_streams(id, 1, first), 0);
        settle();
        EXPECT_EQ(g_received.lineEvents.size(), 1u) << "one stream is not enough";
        EXPECT_EQ(g_received.count(3, first == 1 ? "LINE_DEVSPECIFIC.SLDSMT_START_TRANSMISION.Awaiting"
                                                 : "LINE_DEVSPECIFIC.SLDSMT_START_RECEPTION.Awaiting"),
                  1);
        // Starts the same stream again. The state must not move on, since two starts of one stream
        // are not the two streams the call waits for.
        ASSERT_EQ(tapisim_media_streams(id, 1, first), 0);
        settle();
        EXPECT_EQ(g_received.count(3, "LINE_DEVSPECIFIC.SLDSMT_START_"), 4) << "a repeated start is refused";
        // The other stream of the two: 0x2 when 0x1 came first, and 0x1 when 0x2 did. Now the
        // state is 3 and the held-back CONNECTED goes out.
        ASSERT_EQ(tapisim_media_streams(id, 1, 0x3 & ~first), 0);
        settle();
        ASSERT_EQ(g_received.lineEvents.size(), 2u);
        EXPECT_EQ(g_received.lineEvents[1].ET, CONNECTED);
        EXPECT_EQ(g_received.lineEvents[1].EC, -1);
        EXPECT_EQ(address->mediaStreamState, 3);

        // A second call connected while the streams run is reported at once.
        answered("0124", hSecond);
        // RINGINGIN and CONNECTED, with no stream notice in between, because the state is still 3
        // from the first call.
        ASSERT_EQ(g_received.lineEvents.size(), 2u);
        EXPECT_EQ(g_received.lineEvents[1].ET, CONNECTED);
        // Stops both streams and then the transmission once more; the second stop finds nothing
        // running and is traced as an error, while the state stays 0.
        ASSERT_EQ(tapisim_media_streams(id, 0, 0x3), 0);
        ASSERT_EQ(tapisim_media_streams(id, 0, 0x1), 0);
        settle();
        EXPECT_EQ(address->mediaStreamState, 0);
        EXPECT_EQ(
            g_received.count(3, "LINE_DEVSPECIFIC.SLDSMT_STOP_TRANSMISION.Error(ACTE_INVALIDDEVICESTATE)"), 1)
            << "a stop without a start";
        tapi::lineDrop(hCall, nullptr, 0);
        tapi::lineDrop(hSecond, nullptr, 0);
        settle();
        EXPECT_EQ(env.calls.Count(), 0);
    }
    // Results of the notices the switch does not send.
    EXPECT_EQ(env.ProcessDeviceSpecific(hLine, 1, 0, 0), 0);
    EXPECT_EQ(env.ProcessDeviceSpecific(hLine, 1, 0, 0), -14);
    EXPECT_EQ(env.ProcessDeviceSpecific(hLine, 2, 0, 0), 0);
    EXPECT_EQ(env.ProcessDeviceSpecific(hLine, 2, 0, 0), -17);
    EXPECT_EQ(env.ProcessDeviceSpecific(hLine, 0, 0, 0), -4);
    EXPECT_EQ(env.ProcessDeviceSpecific(hLine, 9, 0, 0), -4);
    EXPECT_EQ(env.ProcessDeviceSpecific(0xDEAD, 1, 0, 0), -13);
    EXPECT_EQ(g_received.count(3, "LINE_DEVSPECIFIC(No Line Event, No Call Event)"), 1);
}

TEST_F(CallStates, CallToneAsksForACode) {
    struct Case {
        // Only tone 0x31 asks for a code. Flag 0x1 gives cause 39 and 0x2 gives 40; with both set,
        // 39 wins. Flag 0x4 alone asks for nothing.
        uint32_t tone, flags;
        int32_t cause; // 0: no event
    } cases[] = {{0x31, 0x1, 39}, {0x31, 0x3, 39}, {0x31, 0x2, 40}, {0x31, 0x4, 0}, {0x32, 0x1, 0}};
    for (const Case& c : cases) {
        g_received.clear();
        registerAll(env);
        uint32_t hCall = dialToneCall();
        tapisim_post_message(hCall, LINE_DEVSPECIFIC, 7, c.tone, c.flags);
        settle();
        if (c.cause) {
            ASSERT_EQ(g_received.lineEvents.size(), 2u) << c.tone << "/" << c.flags;
            EXPECT_EQ(g_received.lineEvents[1].ET, 14);
            EXPECT_EQ(g_received.lineEvents[1].EC, c.cause);
            EXPECT_EQ(address->deviceCallState, DEVST_CALLTONECHANGED);
            // Proceeding after the code drops the pending cause.
            post(hCall, {{LINECALLSTATE_PROCEEDING, 0}});
            // OFFHOOK, the tone change and PROCEEDING. The last has cause -1, so the code's cause
            // is not carried on to later events.
            ASSERT_EQ(g_received.lineEvents.size(), 3u);
            EXPECT_EQ(g_received.lineEvents[2].ET, PROCEEDING);
            EXPECT_EQ(g_received.lineEvents[2].EC, -1);
        } else {
            // The one event is the OFFHOOK of the call itself.
            EXPECT_EQ(g_received.lineEvents.size(), 1u) << c.tone << "/" << c.flags;
        }
        tapi::lineDrop(hCall, nullptr, 0);
        settle();
        post(hCall, {{LINECALLSTATE_IDLE, 0}});
    }
    // Sent for the line, the notice has no call information to act on.
    EXPECT_EQ(env.ProcessDeviceSpecific(hLine, 7, 0x31, 0x1), 0);
    EXPECT_EQ(g_received.count(3, "SLDSMT_CALL_TONE_CHANGED(lpCallInfo==NULL) - hCall"), 1);
}

TEST_F(CallStates, InformationChangesCarryTheirMask) {
    int id = tapisim_incoming_call("0123", "1000", 0);
    ASSERT_GT(id, 0);
    uint32_t hCall = seenCallHandle();
    settle();
    ASSERT_EQ(g_received.lineEvents.size(), 1u);
    struct Case {
        const char* name;
        uint32_t states;
        // Null leaves the caller as it is, so the "same caller" row announces a change that is
        // none, and no event follows. A call id notice is passed on even when nothing changed.
        const char* caller;
        int events;
        int32_t mask;
    } cases[] = {
        {"reason alone", LINECALLINFOSTATE_REASON, nullptr, 0, 0},
        {"same caller", LINECALLINFOSTATE_CALLERID, nullptr, 0, 0},
        {"new caller", LINECALLINFOSTATE_CALLERID | LINECALLINFOSTATE_TRUNK, "0456", 1, 0x8},
        {"call id, unchanged", LINECALLINFOSTATE_CALLID, nullptr, 1, 0x200},
        {"trace-only states", LINECALLINFOSTATE_DISPLAY | LINECALLINFOSTATE_QOS, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        g_received.clear();
        registerAll(env);
        ASSERT_EQ(tapisim_call_info(static_cast<uint32_t>(id), c.states, c.caller, nullptr, nullptr), 0);
        settle();
        ASSERT_EQ(static_cast<int>(g_received.lineEvents.size()), c.events) << c.name;
        if (c.events) {
            EXPECT_EQ(g_received.lineEvents[0].PT, 110) << c.name;
            // The lowest bit is left out of the comparison; the test of the redirected call
            // compares the whole mask.
            EXPECT_EQ(g_received.lineEvents[0].ET & ~0x1, c.mask) << c.name;
        }
    }
    EXPECT_STREQ(env.calls.first()->parties[pCLI].number, "0456");
    post(hCall, {{LINECALLSTATE_IDLE, 0}});
}

// Information changes on a redirected call: each section sets its bit of the mask, and the
// reason, taken along with a change, names the redirecting number and the offered cause.
TEST_F(CallStates, InformationSectionsOfARedirectedCall) {
    int id = tapisim_redirected_call("0123", "1000", "3000", LINECALLREASON_FWDBUSY);
    ASSERT_GT(id, 0);
    uint32_t hCall = seenCallHandle();
    settle();
    ASSERT_EQ(g_received.lineEvents.size(), 1u);
    // 7 is the cause that goes with forwarding on busy.
    EXPECT_EQ(g_received.lineEvents[0].EC, 7);
    struct Case {
        const char* name;
        uint32_t states;
        const char *caller, *called, *connected;
        // A caller or connected party gives 0x8 and a called number 0x4. The reason alone gives no
        // event; together with a called number it adds 0xC0, which makes 0xC4.
        int32_t mask;
    } cases[] = {
        {"new caller", LINECALLINFOSTATE_CALLERID, "0456", nullptr, nullptr, 0x8},
        {"connected party", LINECALLINFOSTATE_CONNECTEDID, nullptr, nullptr, "0777", 0x8},
        {"new called number", LINECALLINFOSTATE_CALLEDID, nullptr, "1001", nullptr, 0x4},
        {"reason alone", LINECALLINFOSTATE_REASON, nullptr, nullptr, nullptr, 0},
        {"reason with a change", LINECALLINFOSTATE_CALLEDID | LINECALLINFOSTATE_REASON, nullptr, "1002",
         nullptr, 0xC4},
    };
    for (const Case& c : cases) {
        g_received.clear();
        registerAll(env);
        ASSERT_EQ(tapisim_call_info(static_cast<uint32_t>(id), c.states, c.caller, c.called, c.connected), 0);
        settle();
        ASSERT_EQ(g_received.lineEvents.size(), c.mask ? 1u : 0u) << c.name;
        if (c.mask) {
            EXPECT_EQ(g_received.lineEvents[0].PT, 110) << c.name;
            EXPECT_EQ(g_received.lineEvents[0].ET, c.mask) << c.name;
        }
    }
    // Refers to the event of the last case, so nothing may clear the record before these checks.
    // It carries the sum of the changes: the connected party 0777 from the second case replaced
    // the caller 0456, and 1002 is the latest called number.
    const CTLineEventRecord& r = g_received.lineEvents[0];
    EXPECT_STREQ(r.CLI.Number, "0777");
    EXPECT_STREQ(r.DDI.Number, "1002");
    EXPECT_STREQ(r.IDevice.Number, "3000");
    EXPECT_EQ(r.EC, 7);
    post(hCall, {{LINECALLSTATE_IDLE, 0}});
}

TEST_F(CallStates, UnknownAndUnmonitoredCalls) {
    // Idle for a handle nobody knows: nothing, and the handle is not given back.
    tapisim_clear_log();
    // The log was cleared just before, so a lineDeallocateCall found in it could only come from
    // this message.
    post(0xABCD, {{LINECALLSTATE_IDLE, 0}});
    EXPECT_TRUE(g_received.lineEvents.empty());
    char log[4096] = {};
    tapisim_log(log, sizeof log);
    EXPECT_EQ(std::string(log).find("lineDeallocateCall"), std::string::npos);

    // Idle for a known call whose information the line API no longer gives: the call is
    // reported gone all the same, and its handle given back.
    g_received.clear();
    registerAll(env);
    ASSERT_GT(tapisim_incoming_call("0123", "1000", 0), 0);
    uint32_t hCall = seenCallHandle();
    settle();
    ASSERT_EQ(g_received.lineEvents.size(), 1u);
    // From here each lineGetCallInfoA fails until the rule is taken back below; the call was
    // offered before that, so the driver already knows it.
    tapisim_fail("lineGetCallInfoA", -1, -1, -1, LINEERR_INVALCALLHANDLE);
    tapisim_clear_log();
    tapi::lineDrop(hCall, nullptr, 0);
    settle();
    // Taken back before the last part, which makes another call.
    tapisim_fail("lineGetCallInfoA", -1, -1, 0, 0);
    EXPECT_EQ(g_received.count(3, "CTAPIGetCallInfo(Failed) - LINECALLSTATE_IDLE"), 1);
    ASSERT_EQ(g_received.lineEvents.size(), 2u);
    EXPECT_EQ(g_received.lineEvents[1].ET, ONHOOK);
    EXPECT_EQ(env.calls.Count(), 0);
    EXPECT_EQ(address->connections.Count(), 0);
    tapisim_log(log, sizeof log);
    char deallocated[64];
    // Looks for this very handle, so giving back some other call would not pass.
    std::snprintf(deallocated, sizeof deallocated, "lineDeallocateCall call=0x%X", hCall);
    EXPECT_NE(std::string(log).find(deallocated), std::string::npos) << log;

    g_received.clear();
    registerAll(env);
    // With the address not monitored, neither the new call nor its connected state makes an event
    // or a call object.
    address->monitored = 0;
    hCall = dialToneCall();
    post(hCall, {{LINECALLSTATE_CONNECTED, 0}});
    EXPECT_TRUE(g_received.lineEvents.empty());
    EXPECT_EQ(env.calls.Count(), 0);
}

} // namespace

namespace {

// As CallStates, but with two monitored addresses on the line. That shows which messages are
// reported once for the line and which once for each address: most counts of 2 below come from
// these two.
class LineMessages : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("CALLPLEXA_LIBDIR", CTDRIVER_TEST_LIBDIR, 0);
        tapisim_reset();
        g_received.clear();
        const char* addresses[] = {"1000", "1001"};
        ASSERT_GE(tapisim_add_line("Phone [SN1]", "Simulated Switch", addresses, 2, 0), 0);
        env.SetApplicationName("line message test");
        ASSERT_EQ(env.CTAPILoginServer(), 0);
        registerAll(env);
        line = env.lines.first();
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(tapi::lineOpenA(env.usageHandle, 0, &hLine, line->apiVersion, 0, 0, LINECALLPRIVILEGE_OWNER,
                                  LINEMEDIAMODE_INTERACTIVEVOICE, nullptr),
                  0u);
        line->lineHandle = hLine;
        line->extVersion = 0;
        // Marks the line as monitored; the close test expects it to become 2.
        line->monitorType = 1;
        env.lines.LineHandles.Insert(hLine, line);
        for (TAddrObjNode* a = line->addresses.first(); a; a = TAddrList::nextOf(a))
            a->monitored = 1;
    }
    void TearDown() override {
        env.CTAPILogoutServer();
        tapisim_reset();
    }
    void settle() {
        for (int i = 0; i < 20; ++i)
            loop.processPendingOnce(platform::tickCount() + 1);
    }
    int envEvents(int32_t e) const {
        int n = 0;
        // The comparison adds 1 or 0, so n counts the events with this code.
        for (const auto& r : g_received.environmentEvents)
            n += r.E == e;
        return n;
    }

    platform::ManualClock clock;
    platform::ScopedClock scoped{clock};
    platform::PollLoop loop;
    TVelTAPIEnvironment env;
    TLineObjNode* line = nullptr;
    HLINE hLine = 0;
};

TEST_F(LineMessages, CloseEndsTheCallsAndTheMonitoringOfEveryAddress) {
    ASSERT_GT(tapisim_incoming_call("0123", "1000", 0), 0);
    ASSERT_GT(tapisim_incoming_call("0124", "1001", 0), 0);
    settle();
    ASSERT_EQ(g_received.lineEvents.size(), 2u);
    g_received.clear();
    registerAll(env);
    ASSERT_EQ(tapisim_close_line(0), 0);
    settle();
    // One event for the call on each address, both with cause 1; the monitoring of each address
    // then ends with an EEVT_OFF.
    ASSERT_EQ(g_received.lineEvents.size(), 2u);
    for (const auto& r : g_received.lineEvents) {
        EXPECT_EQ(r.ET, 1);
        EXPECT_EQ(r.EC, 1);
    }
    ASSERT_EQ(envEvents(EEVT_OFF), 2);
    for (const auto& r : g_received.environmentEvents)
        EXPECT_EQ(r.S, 1);
    EXPECT_EQ(line->lineHandle, 0u);
    EXPECT_EQ(line->monitorType, 2);
    EXPECT_EQ(env.calls.Count(), 0);
    for (TAddrObjNode* a = line->addresses.first(); a; a = TAddrList::nextOf(a))
        EXPECT_EQ(a->monitored, 0);
    // Nothing is known under the old handle any more.
    g_received.clear();
    // Calls the callback directly with the closed handle. The message is traced, but the text for
    // a completed close must not follow, as the handle leads to no line now.
    TVelTAPIEnvironment::LineCallBackProc(hLine, LINE_CLOSE, 0, 0, 0, 0);
    EXPECT_EQ(g_received.count(3, "LINE-CLOSE"), 1);
    EXPECT_EQ(g_received.count(3, "LINE-CLOSE - Closed"), 0);
}

TEST_F(LineMessages, ServiceMessageWaitingAndRestart) {
    ASSERT_GT(tapisim_incoming_call("0123", "1000", 0), 0);
    settle();
    g_received.clear();
    registerAll(env);
    // Hands a line-state message straight to the driver, with no change in the switch; this is how
    // repeated and combined states are tried.
    auto devState = [&](uint32_t states) {
        TVelTAPIEnvironment::LineCallBackProc(hLine, LINE_LINEDEVSTATE, 0, states, 0, 0);
    };
    // The switch going out of service finds the line's flag not yet set: nothing to report.
    tapisim_set_in_service(0);
    settle();
    EXPECT_EQ(envEvents(EEVT_OUTOFSERVICE), 0);
    tapisim_set_in_service(1);
    settle();
    // The switch has already reported the return to service. This repeat finds the flag set and
    // adds no event, so the count stays at one for each of the two addresses.
    devState(LINEDEVSTATE_INSERVICE);
    EXPECT_EQ(envEvents(EEVT_INSERVICE), 2) << "one per monitored address, once";
    // Set so that the check below can show that going out of service clears it.
    line->addresses.first()->mediaStreamState = 3;
    tapisim_set_in_service(0);
    settle();
    EXPECT_EQ(envEvents(EEVT_OUTOFSERVICE), 2);
    ASSERT_EQ(g_received.lineEvents.size(), 1u) << "the call is reported gone";
    EXPECT_EQ(g_received.lineEvents[0].ET, 1);
    EXPECT_EQ(g_received.lineEvents[0].EC, 1);
    EXPECT_EQ(line->addresses.first()->mediaStreamState, 0);
    EXPECT_EQ(env.calls.Count(), 0);
    tapisim_set_in_service(1);
    settle();

    g_received.clear();
    registerAll(env);
    devState(LINEDEVSTATE_MSGWAITON);
    devState(LINEDEVSTATE_MSGWAITON);
    devState(LINEDEVSTATE_MSGWAITOFF);
    // Three messages but two events: the repeated on is not reported. Message waiting belongs to
    // the line, so its two addresses do not double the events. State 1 is on and 4 is off.
    ASSERT_EQ(g_received.lineEvents.size(), 2u);
    EXPECT_EQ(g_received.lineEvents[0].ET, 28);
    EXPECT_EQ(g_received.lineEvents[0].State, 1);
    EXPECT_EQ(g_received.lineEvents[0].EC, 12);
    EXPECT_EQ(g_received.lineEvents[1].State, 4);
    devState(LINEDEVSTATE_MSGWAITON | LINEDEVSTATE_MSGWAITOFF);
    ASSERT_EQ(g_received.lineEvents.size(), 3u) << "both bits count as on";
    EXPECT_EQ(g_received.lineEvents[2].State, 1);

    g_received.clear();
    registerAll(env);
    // The restart is reported once, as a system event; the in-service bit sent with it adds
    // nothing.
    devState(LINEDEVSTATE_REINIT | LINEDEVSTATE_INSERVICE);
    ASSERT_EQ(g_received.environmentEvents.size(), 1u);
    EXPECT_EQ(g_received.environmentEvents[0].P, SEVT_SYSTEM);
    EXPECT_EQ(g_received.environmentEvents[0].E, EEVT_RESTART);
    EXPECT_EQ(g_received.environmentEvents[0].S, 10);
}

TEST_F(LineMessages, RemoveKeepsAnOpenLineAndHandsTheNameBack) {
    // Device 0 is still open, so the removal is refused, with a trace text, and the line stays.
    TVelTAPIEnvironment::LineCallBackProc(0, LINE_REMOVE, 0, 0, 0, 0);
    EXPECT_EQ(env.lines.Count(), 1);
    EXPECT_EQ(g_received.count(3, "LINE-REMOVE - Exception - Line Handle Allocated"), 1);

    // A newer line carrying the name 1000 replaced the older one; removing it hands the name back.
    auto newer = addLine(env, 7, "Other", {"1000"});
    TAddrObjNode* older = line->addresses.first();
    // The older address gives up its entry before the newer one takes the name, and the two are
    // then linked both ways. The removal follows olderDuplicate to find who gets the name back.
    env.lines.addressNames.RemoveEntry(older->name, older);
    env.lines.addressNames.Insert(newer[0]->name, newer[0]);
    newer[0]->olderDuplicate = older;
    older->newerDuplicate = newer[0];
    g_received.clear();
    registerAll(env);
    // After this newer[0] is not used again, because its line has left env.lines.
    TVelTAPIEnvironment::LineCallBackProc(0, LINE_REMOVE, 0, 7, 0, 0);
    ASSERT_EQ(g_received.environmentEvents.size(), 2u);
    // The deletion is for the newer device and the creation for the older one that has the name
    // again; a host must see them in this order to end up with the device present.
    EXPECT_EQ(g_received.environmentEvents[0].E, EEVT_DELETED);
    EXPECT_EQ(g_received.environmentEvents[1].E, EEVT_CREATED);
    EXPECT_EQ(env.lines.addressByName("1000"), older);
    EXPECT_EQ(older->newerDuplicate, nullptr);
    EXPECT_EQ(env.lines.Count(), 1);
}

TEST_F(LineMessages, CreateTakesTheNameOverAndRemoveHandsItBack) {
    ASSERT_GT(tapisim_incoming_call("0123", "1000", 0), 0);
    settle();
    g_received.clear();
    registerAll(env);
    TAddrObjNode* older = line->addresses.first();
    // The same number as on the open line, this time added in the switch, so the driver does the
    // take-over that the test before sets up by hand.
    const char* addresses[] = {"1000"};
    int id = tapisim_add_line("Desk [SN2]", "Simulated Switch", addresses, 1, 0);
    ASSERT_GT(id, 0);
    // The driver learns of the new line through a message, so the loop has to run before the
    // lookup below.
    settle();
    ASSERT_EQ(env.lines.Count(), 2);
    TAddrObjNode* newer = env.lines.addressByName("1000");
    ASSERT_NE(newer, older);
    EXPECT_EQ(newer->olderDuplicate, older);
    // The older address loses its monitoring with the name, and its ringing call is reported gone,
    // so the host is not left with a call on a device it is told is deleted.
    EXPECT_EQ(older->monitored, 0);
    ASSERT_EQ(g_received.lineEvents.size(), 1u) << "the old device's call is reported gone";
    EXPECT_EQ(g_received.lineEvents[0].EC, 1);
    ASSERT_EQ(g_received.environmentEvents.size(), 2u);
    EXPECT_EQ(g_received.environmentEvents[0].E, EEVT_DELETED);
    EXPECT_EQ(g_received.environmentEvents[1].E, EEVT_CREATED);

    g_received.clear();
    registerAll(env);
    ASSERT_EQ(tapisim_remove_line(static_cast<uint32_t>(id)), 0);
    settle();
    EXPECT_EQ(env.lines.Count(), 1);
    EXPECT_EQ(env.lines.addressByName("1000"), older);
    ASSERT_EQ(g_received.environmentEvents.size(), 2u);
    EXPECT_EQ(g_received.environmentEvents[0].E, EEVT_DELETED);
    EXPECT_EQ(g_received.environmentEvents[1].E, EEVT_CREATED);
    // The name created again is the shared one, now standing for the older device.
    EXPECT_STREQ(g_received.environmentEvents[1].D, "1000");
}

TEST_F(LineMessages, CreatedDeviceWithoutCapabilitiesIsNotAdded) {
    // Set for device 1, the id the new line gets below, and in place before the line is added,
    // because the driver asks for the capabilities while it handles the new line's message.
    tapisim_fail("lineGetAddressCapsA", 1, -1, -1, LINEERR_OPERATIONFAILED);
    const char* addresses[] = {"2000", "2001"};
    ASSERT_EQ(tapisim_add_line("Desk [SN2]", "Simulated Switch", addresses, 2, 0), 1);
    settle();
    // Lifted only after the loop has run; before that the driver would not yet have met the
    // failure.
    tapisim_fail("lineGetAddressCapsA", 0, 0, 0, 0);
    EXPECT_EQ(g_received.count(3, "LINE-INITIALIZE=1h"), 1);
    EXPECT_EQ(env.lines.Count(), 1);
    EXPECT_EQ(env.lines.addressByName("2000"), nullptr);
    EXPECT_TRUE(g_received.environmentEvents.empty());
}

TEST_F(LineMessages, DeviceStatusGivesTheServiceState) {
    // The service flag belongs to the line: the first address of the walk reports the change.
    env.AssignDeviceStatus(line, nullptr, 0);
    EXPECT_EQ(envEvents(EEVT_INSERVICE), 1);
    env.AssignDeviceStatus(line, nullptr, 0);
    EXPECT_EQ(envEvents(EEVT_INSERVICE), 1) << "unchanged, not reported again";
    env.AssignDeviceStatus(line, nullptr, 1);
    EXPECT_EQ(envEvents(EEVT_INSERVICE), 3) << "forced, for every address";

    // The loop does not run after this, so the change can be seen only by asking for the status.
    tapisim_set_in_service(0); // its message is not let in yet
    env.AssignDeviceStatus(line, line->addresses.first(), 0);
    EXPECT_EQ(envEvents(EEVT_OUTOFSERVICE), 0) << "a line in service is left so unless forced";
    env.AssignDeviceStatus(line, line->addresses.first(), 1);
    // One event and not two, because one address was named instead of the whole line.
    EXPECT_EQ(envEvents(EEVT_OUTOFSERVICE), 1);
    EXPECT_EQ(line->inService, 0);

    // A handle that leads to no line gives a null status, for 0 as well as for an unknown value.
    EXPECT_EQ(env.GetDeviceStatus(0), nullptr);
    EXPECT_EQ(env.GetDeviceStatus(0xBAD), nullptr);
    tapisim_set_in_service(1);
}

} // namespace
