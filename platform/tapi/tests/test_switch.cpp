// The simulated switch as an application sees it: capabilities, messages on the initialising
// thread's loop, asynchronous replies by rule, calls, wave ids and the control socket.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "command.h"
#include "control_server.h"
#include "platform/clock.h"
#include "platform/loop.h"
#include "platform/net.h"
#include "platform/wave.h"
#include "switch.h"

using namespace platform;
using namespace platform::tapisim;

namespace {

// One callback invocation as it arrived. What `device` holds depends on the message: the tests
// read it as a call handle for LINE_CALLSTATE and LINE_CALLINFO, and as a line handle for
// LINE_CLOSE and LINE_DEVSPECIFIC.
struct Message {
    uint32_t device, message;
    uintptr_t instance, p1, p2, p3;
    std::thread::id thread;
};

// Kept at namespace scope because `collect` is a plain function without captures. Messages stay in
// arrival order and the tests index them by position, so one extra or missing message shifts each
// later check. No lock guards the vector: the tests count on the callback running on the thread
// that serves the loop.
std::vector<Message> g_messages;

void collect(uint32_t device, uint32_t message, uintptr_t instance, uintptr_t p1, uintptr_t p2,
             uintptr_t p3) {
    g_messages.push_back({device, message, instance, p1, p2, p3, std::this_thread::get_id()});
}

// Starts each test with two lines. Device ids follow the order of addLine: device 0 has addresses
// 1000 and 1001, device 1 has address 2000 and the wave ids 7 and 8. A line added later gets id 2.
// The application session is opened only when a test calls initialize(), so a test can act on the
// switch before that.
class SwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The vector outlives each fixture object, so leftovers of the previous test would upset
        // the position checks.
        g_messages.clear();
        LineConfig a;
        a.name = "Phone [AB12] 1000";
        a.addresses = {"1000", "1001"};
        sw.addLine(a);
        LineConfig b;
        b.name = "Voice";
        b.addresses = {"2000"};
        b.mediaModes = LINEMEDIAMODE_AUTOMATEDVOICE;
        b.waveIn = 7;
        b.waveOut = 8;
        sw.addLine(b);
    }
    void TearDown() override {
        // A test that never initialised, or that shut down itself and set `app` back to 0, has no
        // session left to end here.
        if (app)
            sw.shutdown(app);
    }
    // The ASSERT inside returns from this helper only. After a failure the calling test goes on,
    // with the failure recorded.
    void initialize() {
        uint32_t version = 0x20000;
        LINEINITIALIZEEXPARAMS params{};
        // The structure states its own size; a value below the full size makes the call fail, as
        // the first test shows with 12 bytes.
        params.dwTotalSize = sizeof params;
        params.dwOptions = LINEINITIALIZEEXOPTION_USEHIDDENWINDOW;
        ASSERT_EQ(sw.initialize(&app, collect, "test", &numDevs, &version, &params), 0u);
    }
    // Runs the loop until `count` messages arrived (bounded).
    bool waitMessages(size_t count) {
        // `count` is the total since the last clear, not the number of new messages. To wait for
        // two more, callers take the size first and pass `before + 2`. Success means at least that
        // many arrived; it doesn't show that no further message follows.
        return EventLoop::waitServing([&] { return g_messages.size() >= count; }, std::chrono::seconds(30));
    }
    // Opens with owner privilege, which answering a call needs. The switch hands `instance` back
    // with the line's messages, so the default 77 can be recognised there.
    HLINE openLine(uint32_t device, uintptr_t instance = 77) {
        HLINE line = 0;
        EXPECT_EQ(sw.open(app, device, &line, 0x20001, instance, LINECALLPRIVILEGE_OWNER,
                          LINEMEDIAMODE_INTERACTIVEVOICE),
                  0u);
        return line;
    }

    // Declared before the switch, so it is constructed first and destroyed last: the thread has
    // its loop for the whole life of `sw`. Keep this order, since initialize() fails on a thread
    // without a loop.
    PollLoop loop;
    Switch sw;
    HLINEAPP app = 0;
    uint32_t numDevs = 0;
};

TEST_F(SwitchTest, InitializeNeedsALoopOnTheCallingThread) {
    uint32_t result = 0;
    // The new thread has no loop of its own, which is the condition under test. Joining before
    // `result` is read makes the plain variable enough to carry the answer back.
    std::thread([&] {
        HLINEAPP other = 0;
        uint32_t n = 0, v = 0x20000;
        result = sw.initialize(&other, collect, "no loop", &n, &v, nullptr);
    }).join();
    EXPECT_EQ(result, LINEERR_OPERATIONFAILED);

    initialize();
    EXPECT_EQ(numDevs, 2u);
    HLINEAPP second = 0;
    uint32_t n = 0, v = 0x20000;
    LINEINITIALIZEEXPARAMS small{};
    // Twelve bytes hold just the three leading size fields, so the switch can refuse the structure
    // and still report the full size in dwNeededSize.
    small.dwTotalSize = 12;
    EXPECT_EQ(sw.initialize(&second, collect, "x", &n, &v, &small), LINEERR_STRUCTURETOOSMALL);
    EXPECT_EQ(small.dwNeededSize, sizeof(LINEINITIALIZEEXPARAMS));
}

TEST_F(SwitchTest, CapabilitiesFillWhatFitsAndNameTheNeededSize) {
    initialize();
    uint32_t version = 0;
    LINEEXTENSIONID ext{};
    // The accepted range runs from 0x10003 to 0x20001 and the switch settles on its upper end.
    // Device 5 is refused because only ids 0 and 1 exist at this point.
    EXPECT_EQ(sw.negotiateApi(app, 0, 0x10003, 0x20001, &version, &ext), 0u);
    EXPECT_EQ(version, 0x20001u);
    EXPECT_EQ(sw.negotiateApi(app, 5, 0x10003, 0x20001, &version, &ext), LINEERR_BADDEVICEID);
    uint32_t extVersion = 1;
    EXPECT_EQ(sw.negotiateExt(app, 0, 0x20001, 0, 0x80000000, &extVersion), LINEERR_OPERATIONUNAVAIL);

    LineConfig big;
    big.name = "Big";
    // The provider text alone, at 1500 characters, exceeds the 1002-byte buffer used first, so the
    // first query can't return everything.
    big.provider = std::string(1500, 'p');
    big.addresses = {"3000"};
    sw.addLine(big);
    std::vector<uint8_t> buffer(1002);
    auto* caps = reinterpret_cast<LINEDEVCAPS*>(buffer.data());
    caps->dwTotalSize = 1002;
    // A buffer too small for the strings is still a success: the fixed fields are filled and
    // dwNeededSize says how much a second query must offer.
    ASSERT_EQ(sw.devCaps(app, 2, 0x20001, 0, caps), 0u);
    EXPECT_GT(caps->dwNeededSize, 1002u);
    EXPECT_EQ(caps->dwNumAddresses, 1u);
    // Resizing may move the storage, so `caps` has to be taken again from the buffer, and its
    // total size set again because the bytes are zeroed.
    buffer.assign(caps->dwNeededSize, 0);
    caps = reinterpret_cast<LINEDEVCAPS*>(buffer.data());
    caps->dwTotalSize = static_cast<uint32_t>(buffer.size());
    ASSERT_EQ(sw.devCaps(app, 2, 0x20001, 0, caps), 0u);
    // Equal sizes mean nothing was left out this time.
    EXPECT_EQ(caps->dwNeededSize, caps->dwUsedSize);
    // 1500 characters plus the terminating zero.
    ASSERT_EQ(caps->dwProviderInfoSize, 1501u);
    // Offsets count from the start of the structure, which is also the start of the buffer.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data()) + caps->dwProviderInfoOffset), big.provider);
    ASSERT_NE(caps->dwLineNameSize, 0u);
    EXPECT_STREQ(reinterpret_cast<char*>(buffer.data()) + caps->dwLineNameOffset, "Big");

    // The tab shows that address text comes back character for character. Address ids count from 0
    // within a line, so device 0 with its two addresses knows 0 and 1, and 2 is refused below.
    ASSERT_TRUE(sw.setAddressText(0, 1, std::string("10\t01")));
    std::vector<uint8_t> abuf(978);
    auto* acaps = reinterpret_cast<LINEADDRESSCAPS*>(abuf.data());
    acaps->dwTotalSize = 978;
    ASSERT_EQ(sw.addressCaps(app, 0, 1, 0x20001, 0, acaps), 0u);
    EXPECT_STREQ(reinterpret_cast<char*>(abuf.data()) + acaps->dwAddressOffset, "10\t01");
    EXPECT_EQ(sw.addressCaps(app, 0, 2, 0x20001, 0, acaps), LINEERR_INVALADDRESSID);
}

TEST_F(SwitchTest, FailRulesMatchFunctionDeviceAddressAndCount) {
    initialize();
    // Applies to device 0, address 1, for two calls. Queries for (0, 0) and (1, 0) don't match and
    // don't use up the count, so (0, 1) fails exactly twice and then succeeds.
    sw.fail("lineGetAddressCapsA", 0, 1, 2, LINEERR_OPERATIONUNAVAIL);
    std::vector<uint8_t> abuf(978);
    auto* acaps = reinterpret_cast<LINEADDRESSCAPS*>(abuf.data());
    auto ask = [&](uint32_t device, uint32_t address) {
        // The buffer is shared by all the queries, so the size is stated afresh before each one.
        acaps->dwTotalSize = 978;
        return sw.addressCaps(app, device, address, 0x20001, 0, acaps);
    };
    EXPECT_EQ(ask(0, 0), 0u);
    EXPECT_EQ(ask(1, 0), 0u);
    EXPECT_EQ(ask(0, 1), LINEERR_OPERATIONUNAVAIL);
    EXPECT_EQ(ask(0, 1), LINEERR_OPERATIONUNAVAIL);
    EXPECT_EQ(ask(0, 1), 0u);
}

TEST_F(SwitchTest, IncomingCallIsOfferedAnsweredAndDroppedOnTheLoopThread) {
    initialize();
    HLINE line = openLine(1);
    // Caller, called address, trunk and reason. The result is the switch's call id, which the
    // far-end functions take; the application works with a separate call handle that arrives in
    // the message.
    int call = sw.incomingCall("0123456", "2000", 12, 0);
    ASSERT_GT(call, 0);
    ASSERT_TRUE(waitMessages(1));
    // A copy, not a reference: later messages may make the vector reallocate.
    Message offered = g_messages[0];
    EXPECT_EQ(offered.message, static_cast<uint32_t>(LINE_CALLSTATE));
    EXPECT_EQ(offered.p1, LINECALLSTATE_OFFERING);
    EXPECT_EQ(offered.p3, LINECALLPRIVILEGE_OWNER);
    EXPECT_EQ(offered.instance, 77u);
    EXPECT_EQ(offered.thread, std::this_thread::get_id());
    HCALL hCall = offered.device;

    std::vector<uint8_t> ibuf(1074);
    auto* info = reinterpret_cast<LINECALLINFO*>(ibuf.data());
    info->dwTotalSize = 1074;
    ASSERT_EQ(sw.callInfo(hCall, info), 0u);
    EXPECT_EQ(info->hLine, line);
    EXPECT_EQ(info->dwCallID, static_cast<uint32_t>(call));
    EXPECT_EQ(info->dwOrigin, LINECALLORIGIN_EXTERNAL);
    EXPECT_EQ(info->dwTrunk, 12u);
    EXPECT_STREQ(reinterpret_cast<char*>(ibuf.data()) + info->dwCallerIDOffset, "0123456");
    EXPECT_STREQ(reinterpret_cast<char*>(ibuf.data()) + info->dwCalledIDOffset, "2000");

    // Asynchronous requests return one unsigned value: a positive request id or, read as signed, a
    // negative error. The outcome follows as a LINE_REPLY whose p1 repeats the id and whose p2 is
    // 0 on success.
    uint32_t request = sw.answer(hCall);
    ASSERT_GT(static_cast<int32_t>(request), 0);
    // Offering, the reply, then connected. The reply comes before the state change it announces.
    ASSERT_TRUE(waitMessages(3));
    EXPECT_EQ(g_messages[1].message, static_cast<uint32_t>(LINE_REPLY));
    EXPECT_EQ(g_messages[1].p1, request);
    EXPECT_EQ(g_messages[1].p2, 0u);
    EXPECT_EQ(g_messages[2].p1, LINECALLSTATE_CONNECTED);

    // Digits are heard only once the handle monitors them.
    EXPECT_TRUE(sw.sendDigits(static_cast<uint32_t>(call), "1"));
    ASSERT_EQ(sw.monitorDigits(hCall, LINEDIGITMODE_DTMF), 0u);
    EXPECT_TRUE(sw.sendDigits(static_cast<uint32_t>(call), "5#"));
    // Three messages so far plus one for each of the two digits. The "1" sent before monitoring
    // began left none, or it would be at index 3 in place of the '5'.
    ASSERT_TRUE(waitMessages(5));
    EXPECT_EQ(g_messages[3].message, static_cast<uint32_t>(LINE_MONITORDIGITS));
    EXPECT_EQ(g_messages[3].p1, static_cast<uintptr_t>('5'));
    EXPECT_EQ(g_messages[4].p1, static_cast<uintptr_t>('#'));

    EXPECT_TRUE(sw.farDrop(static_cast<uint32_t>(call), LINEDISCONNECTMODE_BUSY));
    // Five messages plus disconnected, which carries the mode in p2, and idle.
    ASSERT_TRUE(waitMessages(7));
    EXPECT_EQ(g_messages[5].p1, LINECALLSTATE_DISCONNECTED);
    EXPECT_EQ(g_messages[5].p2, LINEDISCONNECTMODE_BUSY);
    EXPECT_EQ(g_messages[6].p1, LINECALLSTATE_IDLE);
    // Reaching idle doesn't release the handle; the application has to do that, and only then is
    // the handle refused.
    EXPECT_EQ(sw.deallocate(hCall), 0u);
    EXPECT_EQ(sw.callInfo(hCall, info), LINEERR_INVALCALLHANDLE);
}

// The far party leaves: an end the call had reached (ringing, answered, held) is disconnected and
// then cleared by the switch, whatever the mode, so its application sees idle without a drop. An
// end still placing the call is only disconnected, until its application drops it.
TEST_F(SwitchTest, AFarPartyThatLeavesClearsTheEndsTheCallHadReached) {
    // Device 0 places the outgoing call, device 1 receives the incoming ones, so both lines must
    // be open before the cases run.
    initialize();
    HLINE phone = openLine(0);
    openLine(1);
    enum Setup { Offered, Answered, Held, Placing };
    // `setup` says how far the call gets before the far party leaves, `mode` is the disconnect
    // mode handed to farDrop, and `cleared` says whether idle follows without the application
    // asking.
    struct Case {
        const char* name;
        Setup setup;
        uint32_t mode;
        bool cleared;
    } cases[] = {{"offered", Offered, LINEDISCONNECTMODE_NORMAL, true},
                 {"answered", Answered, LINEDISCONNECTMODE_UNKNOWN, true},
                 {"answered, busy", Answered, LINEDISCONNECTMODE_BUSY, true},
                 {"held", Held, LINEDISCONNECTMODE_NORMAL, true},
                 {"placing", Placing, LINEDISCONNECTMODE_REJECT, false}};
    // The last call state `hCall` received.
    const auto last = [&](HCALL hCall) -> const Message* {
        // Searches from the newest message back. The pointer leads into g_messages and is valid
        // only until the next message or clear, so callers look it up again each time.
        for (auto m = g_messages.rbegin(); m != g_messages.rend(); ++m)
            if (m->device == hCall && m->message == LINE_CALLSTATE)
                return &*m;
        return nullptr;
    };
    // Waits for a state rather than a message count, because the setups produce different numbers
    // of replies and state changes.
    const auto reaches = [&](HCALL hCall, uint32_t state) {
        return EventLoop::waitServing([&] { return last(hCall) && last(hCall)->p1 == state; },
                                      std::chrono::seconds(30));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both waitMessages(1) and the index 0 below assume that this case's messages are the only
        // ones.
        g_messages.clear();
        HCALL hCall = 0;
        if (c.setup == Placing) {
            ASSERT_GT(static_cast<int32_t>(sw.makeCall(phone, &hCall, "0555")), 0);
            ASSERT_TRUE(reaches(hCall, LINECALLSTATE_RINGBACK));
        } else {
            sw.incomingCall("0123", "2000", 0, 0);
            ASSERT_TRUE(waitMessages(1));
            hCall = static_cast<HCALL>(g_messages[0].device);
        }
        // A held call must be connected first, so Held passes through the answer as well.
        if (c.setup != Offered && c.setup != Placing) {
            ASSERT_GT(static_cast<int32_t>(sw.answer(hCall)), 0);
            ASSERT_TRUE(reaches(hCall, LINECALLSTATE_CONNECTED));
        }
        if (c.setup == Held) {
            ASSERT_GT(static_cast<int32_t>(sw.hold(hCall)), 0);
            ASSERT_TRUE(reaches(hCall, LINECALLSTATE_ONHOLD));
        }
        std::vector<uint8_t> ibuf(1074);
        auto* info = reinterpret_cast<LINECALLINFO*>(ibuf.data());
        info->dwTotalSize = 1074;
        ASSERT_EQ(sw.callInfo(hCall, info), 0u);
        ASSERT_TRUE(sw.farDrop(info->dwCallID, c.mode));
        ASSERT_TRUE(reaches(hCall, c.cleared ? LINECALLSTATE_IDLE : LINECALLSTATE_DISCONNECTED));
        // Only the ending states of this call are gathered, with their p2, so the comparison also
        // catches a repeated or swapped state. For "answered, busy" the list must be disconnected
        // with LINEDISCONNECTMODE_BUSY, then idle with 0.
        std::vector<std::pair<uintptr_t, uintptr_t>> ending;
        for (const Message& m : g_messages)
            if (m.device == hCall && m.message == LINE_CALLSTATE &&
                (m.p1 == LINECALLSTATE_DISCONNECTED || m.p1 == LINECALLSTATE_IDLE))
                ending.emplace_back(m.p1, m.p2);
        std::vector<std::pair<uintptr_t, uintptr_t>> expected = {{LINECALLSTATE_DISCONNECTED, c.mode}};
        if (c.cleared)
            expected.emplace_back(LINECALLSTATE_IDLE, 0);
        EXPECT_EQ(ending, expected);
        if (!c.cleared) {
            // Checks that something does not happen, so the wait has to run its full 50 ms to
            // pass.
            EXPECT_FALSE(EventLoop::waitServing([&] { return last(hCall)->p1 == LINECALLSTATE_IDLE; },
                                                std::chrono::milliseconds(50)));
            const size_t before = g_messages.size();
            ASSERT_GT(static_cast<int32_t>(sw.drop(hCall)), 0);
            // The reply to the drop and the idle state.
            ASSERT_TRUE(waitMessages(before + 2));
            EXPECT_EQ(last(hCall)->p1, LINECALLSTATE_IDLE);
        }
        EXPECT_EQ(sw.deallocate(hCall), 0u);
    }
}

TEST_F(SwitchTest, RepliesFollowTheirRules) {
    initialize();
    openLine(1);
    // Waits for exactly one more message, so the last entry is the new offer and its `device` is
    // the call handle.
    auto offer = [&] {
        size_t before = g_messages.size();
        sw.incomingCall("1", "2000", 0, 0);
        EXPECT_TRUE(waitMessages(before + 1));
        return static_cast<HCALL>(g_messages.back().device);
    };
    // The rule stays in force until the next setReply for the same function, so each part of this
    // test sets its own.
    ASSERT_TRUE(sw.setReply("lineAnswer", TAPISIM_REPLY_ERROR, 0, LINEERR_INVALCALLSTATE));
    HCALL first = offer();
    uint32_t request = sw.answer(first);
    // Taking the count after the request works because the reply is delivered only when the loop
    // is served, not from within answer().
    size_t before = g_messages.size();
    ASSERT_TRUE(waitMessages(before + 1));
    EXPECT_EQ(g_messages.back().message, static_cast<uint32_t>(LINE_REPLY));
    EXPECT_EQ(g_messages.back().p1, request);
    EXPECT_EQ(g_messages.back().p2, LINEERR_INVALCALLSTATE);
    // A refused request changes nothing.
    EXPECT_FALSE(EventLoop::waitServing([&] { return g_messages.size() > before + 1; },
                                        std::chrono::milliseconds(50)));

    // The request is still accepted with an id, but neither a reply nor a connected state follows.
    ASSERT_TRUE(sw.setReply("lineAnswer", TAPISIM_REPLY_NEVER, 0, 0));
    HCALL second = offer();
    before = g_messages.size();
    EXPECT_GT(static_cast<int32_t>(sw.answer(second)), 0);
    EXPECT_FALSE(
        EventLoop::waitServing([&] { return g_messages.size() > before; }, std::chrono::milliseconds(50)));

    // A bad handle is reported at once in the return value, even while the rule that withholds
    // replies is in force.
    EXPECT_EQ(sw.answer(0x7777), LINEERR_INVALCALLHANDLE);
}

TEST_F(SwitchTest, WaveIdsComeFromTheLineOrTheBinder) {
    initialize();
    HLINE line = openLine(1);
    std::vector<uint8_t> buffer(64);
    auto* id = reinterpret_cast<VARSTRING*>(buffer.data());
    // Returns the device id stored as four bytes in the string area, or -1000 when the query
    // fails, a value apart from the ids expected here. The bytes are copied out because the offset
    // need not be aligned for a uint32_t.
    auto ask = [&](const char* cls) -> int64_t {
        id->dwTotalSize = 64;
        if (sw.getId(line, 0, 0, LINECALLSELECT_LINE, id, cls) != 0)
            return -1000;
        uint32_t v;
        std::memcpy(&v, buffer.data() + id->dwStringOffset, 4);
        return static_cast<int32_t>(v);
    };
    EXPECT_EQ(ask("wave/in"), 7);
    EXPECT_EQ(ask("wave/out"), 8);
    EXPECT_EQ(ask("comm/datamodem"), -1000);
    sw.setWaveBinder(
        [](uint32_t device, const char* cls, void*) -> int32_t {
            // A negative result passes the question back to the line's own configuration. For
            // device 1, "wave/in" gives 100 + 1 = 101, while "wave/out" gives -1 and so still
            // yields 8.
            return std::strcmp(cls, "wave/in") == 0 ? static_cast<int32_t>(100 + device) : -1;
        },
        nullptr);
    EXPECT_EQ(ask("wave/in"), 101);
    EXPECT_EQ(ask("wave/out"), 8);
    sw.setWaveBinder(nullptr, nullptr);

    // The configured devices are the machine's, bound to the line, until the switch is reset.
    WaveDevices& devices = WaveDevices::system();
    EXPECT_EQ(devices.deviceForLine(WaveDirection::In, 1), 7u);
    EXPECT_EQ(devices.deviceForLine(WaveDirection::Out, 1), 8u);
    EXPECT_EQ(devices.lineOfDevice(WaveDirection::Out, 0), 0u);
    // Output device 8 offers a capture as long as the line's devices are configured; after the
    // reset below the same lookup gives null.
    ASSERT_NE(devices.capture(8), nullptr);
    WaveDeviceCaps caps;
    ASSERT_EQ(devices.caps(WaveDirection::In, 7, caps), WaveResult::Ok);
    EXPECT_EQ(caps.productName, "Voice");
    sw.reset();
    EXPECT_EQ(devices.caps(WaveDirection::In, 7, caps), WaveResult::BadDeviceId);
    EXPECT_EQ(devices.capture(8), nullptr);
}

TEST_F(SwitchTest, LineChangesReachOpenLinesAndApplications) {
    initialize();
    HLINE line = openLine(1);
    sw.setInService(false);
    ASSERT_TRUE(waitMessages(1));
    EXPECT_EQ(g_messages[0].message, static_cast<uint32_t>(LINE_LINEDEVSTATE));
    EXPECT_EQ(g_messages[0].p1, LINEDEVSTATE_OUTOFSERVICE);
    // No call can come in while the switch is out of service. The refusal is -1, and no message is
    // sent for it.
    EXPECT_EQ(sw.incomingCall("1", "2000", 0, 0), -1);
    sw.setInService(true);
    ASSERT_TRUE(waitMessages(2));
    EXPECT_EQ(g_messages[1].p1, LINEDEVSTATE_INSERVICE);

    // Removing an open line yields two messages: LINE_CLOSE for the handle, then LINE_REMOVE with
    // the device id in p1. The handle is dead from then on, so closing it fails.
    ASSERT_TRUE(sw.removeLine(1));
    ASSERT_TRUE(waitMessages(4));
    EXPECT_EQ(g_messages[2].message, static_cast<uint32_t>(LINE_CLOSE));
    EXPECT_EQ(g_messages[2].device, line);
    EXPECT_EQ(g_messages[3].message, static_cast<uint32_t>(LINE_REMOVE));
    EXPECT_EQ(g_messages[3].p1, 1u);
    EXPECT_EQ(sw.close(line), LINEERR_INVALLINEHANDLE);

    LineConfig c;
    c.addresses = {"4000"};
    // The id of the removed line is not given out again: the new line becomes 2, not 1.
    EXPECT_EQ(sw.addLine(c), 2);
    ASSERT_TRUE(waitMessages(5));
    EXPECT_EQ(g_messages[4].message, static_cast<uint32_t>(LINE_CREATE));
    EXPECT_EQ(g_messages[4].p1, 2u);

    // Nothing reaches an application that shut down, even when it was already posted.
    sw.incomingCall("1", "1000", 0, 0);
    openLine(0);
    // This offer is posted to the line just opened, but the loop is not served before the
    // shutdown, so it is still waiting when the session ends.
    sw.incomingCall("1", "1000", 0, 0);
    EXPECT_EQ(sw.shutdown(app), 0u);
    // Keeps TearDown from shutting the same session down again.
    app = 0;
    EXPECT_FALSE(
        EventLoop::waitServing([&] { return g_messages.size() > 5; }, std::chrono::milliseconds(50)));
}

TEST(TapisimControlSocket, AnswersOneLinePerCommand) {
    Switch sw;
    ControlServer server(sw);
    // Port 0 lets the system choose a free port, and start() returns the one it got. The server
    // refers to `sw`, so it is declared after it and is destroyed first.
    int port = server.start(0);
    ASSERT_GT(port, 0);
    TcpSocket client;
    // The socket calls return an error value, so false means success.
    ASSERT_FALSE(client.connectBlocking("127.0.0.1", static_cast<uint16_t>(port), 5000));
    std::string commands = "line add name=x addresses=1000\nbogus\nlog\nquit\n";
    ASSERT_FALSE(client.writeAll(commands.data(), commands.size(), 5000));
    std::string replies;
    // Collects replies until the server closes the connection after "quit". With 100 ms per wait,
    // the loop gives up after about 20 seconds of silence.
    for (int i = 0; i < 200; ++i) {
        if (!client.waitReadable(100))
            continue;
        if (client.readAvailable(replies).closed)
            break;
    }
    EXPECT_EQ(replies.substr(0, 5), "ok 0\n");
    EXPECT_NE(replies.find("error unknown command\n"), std::string::npos);
    // Starts past the first reply, which is five characters long, so this must be the answer to a
    // later command.
    EXPECT_NE(replies.find("ok 0\n", 5), std::string::npos);
    server.stop();
}

} // namespace

namespace {

TEST_F(SwitchTest, CallInformationChangesAndAnyMessageOnRequest) {
    initialize();
    openLine(0);
    int call = sw.incomingCall("0123", "1000", 0, 0);
    ASSERT_GT(call, 0);
    ASSERT_TRUE(waitMessages(1));
    HCALL hCall = g_messages[0].device;

    // runCommand takes the text of a control command without a socket. The 0x800 arrives as p1 of
    // LINE_CALLINFO, and the named fields are replaced, with the quotes stripped. The called
    // number is not named, so it stays 1000.
    ASSERT_TRUE(
        runCommand(sw, "call info " + std::to_string(call) + " 0x800 caller=\"0999\" connected=1001").ok);
    ASSERT_TRUE(waitMessages(2));
    EXPECT_EQ(g_messages[1].message, static_cast<uint32_t>(LINE_CALLINFO));
    EXPECT_EQ(g_messages[1].device, hCall);
    EXPECT_EQ(g_messages[1].p1, 0x800u);
    std::vector<uint8_t> ibuf(1074);
    auto* info = reinterpret_cast<LINECALLINFO*>(ibuf.data());
    info->dwTotalSize = 1074;
    ASSERT_EQ(sw.callInfo(hCall, info), 0u);
    EXPECT_STREQ(reinterpret_cast<char*>(ibuf.data()) + info->dwCallerIDOffset, "0999");
    EXPECT_STREQ(reinterpret_cast<char*>(ibuf.data()) + info->dwConnectedIDOffset, "1001");
    EXPECT_EQ(info->dwConnectedIDFlags, LINECALLPARTYID_ADDRESS);
    EXPECT_STREQ(reinterpret_cast<char*>(ibuf.data()) + info->dwCalledIDOffset, "1000"); // unchanged
    EXPECT_FALSE(runCommand(sw, "call info 999999 1").ok);

    // Any message, also for handles that do not exist, reaches the application as sent.
    ASSERT_TRUE(runCommand(sw, "message 0xDEAD 12 0x10001 0x80000048").ok);
    // The arguments are the handle, the message number, p1 and p2, in that order; 12 is
    // LINE_REPLY.
    ASSERT_TRUE(waitMessages(3));
    EXPECT_EQ(g_messages[2].device, 0xDEADu);
    EXPECT_EQ(g_messages[2].message, static_cast<uint32_t>(LINE_REPLY));
    EXPECT_EQ(g_messages[2].p1, 0x10001u);
    EXPECT_EQ(g_messages[2].p2, 0x80000048u);
    EXPECT_FALSE(runCommand(sw, "message 1").ok);
}

TEST_F(SwitchTest, OutgoingCallsProgressAndEndBusy) {
    initialize();
    HLINE line = openLine(0);
    // With `steps` off, the call starts at proceeding; with it on, dial tone and dialing come
    // first. `trunk` selects which busy mode is reported.
    struct Case {
        bool steps;
        bool trunk;
        std::vector<uint32_t> states;
        uint32_t busyMode;
    } cases[] = {
        {false, false, {LINECALLSTATE_PROCEEDING, LINECALLSTATE_RINGBACK}, LINEBUSYMODE_STATION},
        {true,
         true,
         {LINECALLSTATE_DIALTONE, LINECALLSTATE_DIALING, LINECALLSTATE_PROCEEDING, LINECALLSTATE_RINGBACK},
         LINEBUSYMODE_TRUNK},
    };
    for (const Case& c : cases) {
        g_messages.clear();
        sw.setDialSteps(c.steps);
        HCALL hCall = 0;
        ASSERT_GT(static_cast<int32_t>(sw.makeCall(line, &hCall, "0555")), 0);
        // The reply to makeCall comes first, then the states: 1 + 2 = 3 messages without dial
        // steps and 1 + 4 = 5 with them. That is why state i is at index 1 + i.
        ASSERT_TRUE(waitMessages(1 + c.states.size()));
        EXPECT_EQ(g_messages[0].message, static_cast<uint32_t>(LINE_REPLY));
        for (size_t i = 0; i < c.states.size(); ++i) {
            EXPECT_EQ(g_messages[1 + i].device, hCall);
            EXPECT_EQ(g_messages[1 + i].p1, c.states[i]) << i;
        }
        std::vector<uint8_t> ibuf(1074);
        auto* info = reinterpret_cast<LINECALLINFO*>(ibuf.data());
        info->dwTotalSize = 1074;
        ASSERT_EQ(sw.callInfo(hCall, info), 0u);
        ASSERT_TRUE(sw.farBusy(info->dwCallID, c.trunk));
        ASSERT_TRUE(waitMessages(2 + c.states.size()));
        EXPECT_EQ(g_messages.back().p1, LINECALLSTATE_BUSY);
        EXPECT_EQ(g_messages.back().p2, c.busyMode);
        EXPECT_FALSE(sw.farBusy(info->dwCallID, c.trunk)); // already busy
        size_t before = g_messages.size();
        sw.drop(hCall);
        ASSERT_TRUE(waitMessages(before + 2)); // the reply and idle, before the next case starts
        sw.deallocate(hCall);
    }
}

TEST_F(SwitchTest, RedirectedCallsNameTheRedirectingNumber) {
    initialize();
    openLine(1);
    // The optional last argument is the number that redirected the call.
    int call = sw.incomingCall("0123", "2000", 0, LINECALLREASON_FWDBUSY, "3000");
    ASSERT_GT(call, 0);
    ASSERT_TRUE(waitMessages(1));
    std::vector<uint8_t> ibuf(1074);
    auto* info = reinterpret_cast<LINECALLINFO*>(ibuf.data());
    info->dwTotalSize = 1074;
    ASSERT_EQ(sw.callInfo(g_messages[0].device, info), 0u);
    EXPECT_EQ(info->dwReason, LINECALLREASON_FWDBUSY);
    EXPECT_EQ(info->dwRedirectingIDFlags, LINECALLPARTYID_ADDRESS);
    EXPECT_STREQ(reinterpret_cast<char*>(ibuf.data()) + info->dwRedirectingIDOffset, "3000");
    EXPECT_FALSE(sw.farBusy(static_cast<uint32_t>(call), true)); // not an outgoing call
}

// The dial steps wait for the reply rules named after them: a delay paces them, never holds the
// call in the step before, an error disconnects it there; a call that moved on is left alone.
TEST_F(SwitchTest, DialStepsFollowTheirReplyRules) {
    initialize();
    HLINE line = openLine(0);
    sw.setDialSteps(true);
    // The call states received since the last clear, without the replies, in order.
    auto states = [&] {
        std::vector<uintptr_t> out;
        for (const Message& m : g_messages)
            if (m.message == LINE_CALLSTATE)
                out.push_back(m.p1);
        return out;
    };
    // Clears first, so the positions are fixed for each call: 0 is the reply, 1 dial tone, 2
    // dialing, 3 proceeding or disconnected, and 4 ringback.
    auto place = [&] {
        g_messages.clear();
        HCALL hCall = 0;
        EXPECT_GT(static_cast<int32_t>(sw.makeCall(line, &hCall, "0555")), 0);
        return hCall;
    };
    // Waits for both the reply and idle, so no late message of this call falls into the next one's
    // count.
    auto finish = [&](HCALL hCall) {
        size_t before = g_messages.size();
        sw.drop(hCall);
        EXPECT_TRUE(waitMessages(before + 2));
        sw.deallocate(hCall);
    };

    ASSERT_TRUE(sw.setReply("proceeding", TAPISIM_REPLY_NEVER, 0, 0));
    HCALL hCall = place();
    ASSERT_TRUE(waitMessages(3));
    // Serves the loop a little longer, to give a wrongly sent proceeding the chance to show up.
    loop.processPendingOnce(platform::tickCount() + 20);
    EXPECT_EQ(states(), (std::vector<uintptr_t>{LINECALLSTATE_DIALTONE, LINECALLSTATE_DIALING}));
    finish(hCall);

    // For a dial step, the error value of the rule becomes the disconnect mode in p2.
    ASSERT_TRUE(sw.setReply("proceeding", TAPISIM_REPLY_ERROR, 0, LINEDISCONNECTMODE_UNREACHABLE));
    hCall = place();
    ASSERT_TRUE(waitMessages(4));
    EXPECT_EQ(g_messages[3].p1, LINECALLSTATE_DISCONNECTED);
    EXPECT_EQ(g_messages[3].p2, LINEDISCONNECTMODE_UNREACHABLE);
    finish(hCall);

    // Rules persist between calls, so proceeding has to be let through again before ringback can
    // be tested.
    ASSERT_TRUE(sw.setReply("proceeding", TAPISIM_REPLY_NOW, 0, 0));
    ASSERT_TRUE(sw.setReply("ringback", TAPISIM_REPLY_DELAY, 1000, 0));
    hCall = place();
    ASSERT_TRUE(waitMessages(4));
    EXPECT_EQ(states().size(), 3u) << "ringback waits";
    ASSERT_TRUE(waitMessages(5));
    EXPECT_EQ(g_messages[4].p1, LINECALLSTATE_RINGBACK);
    finish(hCall);

    // Dropped while the ringback waits: it never comes.
    hCall = place();
    ASSERT_TRUE(waitMessages(4));
    sw.drop(hCall);
    // The condition is never true, so this serves the loop for the full 1200 ms, longer than the
    // 1000 ms ringback delay.
    EventLoop::waitServing([] { return false; }, std::chrono::milliseconds(1200));
    std::vector<uintptr_t> seen = states();
    EXPECT_EQ(seen.back(), LINECALLSTATE_IDLE);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), LINECALLSTATE_RINGBACK), 0);
    sw.deallocate(hCall);
}

// A transfer hands the connected call to another address; media-stream notices go to the open
// lines of the call's ends; a line the switch closes is told so and its call handles still work.
TEST_F(SwitchTest, TransfersStreamsAndClosedLines) {
    initialize();
    HLINE first = openLine(0), voice = openLine(1);
    int call = sw.incomingCall("0123", "1000", 0, 0);
    ASSERT_GT(call, 0);
    ASSERT_TRUE(waitMessages(1));
    HCALL hCall = g_messages[0].device;
    EXPECT_FALSE(sw.transferCall(static_cast<uint32_t>(call), "2000")) << "not connected yet";
    // Connects the call from the far side. The application made no request, so one state message
    // comes and no reply.
    ASSERT_TRUE(sw.farAnswer(static_cast<uint32_t>(call)));
    ASSERT_TRUE(waitMessages(2));
    // An unknown target is refused, and the call stays connected, as the later transfer needs.
    EXPECT_FALSE(sw.transferCall(static_cast<uint32_t>(call), "9999"));

    g_messages.clear();
    ASSERT_TRUE(sw.mediaStreams(static_cast<uint32_t>(call), true, 0x3));
    // The value 0x3 yields two notices, told apart by p1 (1 and 3); the upper 16 bits of their p3
    // are one apart. The value 0x4 is refused below.
    ASSERT_TRUE(waitMessages(2));
    EXPECT_EQ(g_messages[0].device, first);
    EXPECT_EQ(g_messages[0].message, static_cast<uint32_t>(LINE_DEVSPECIFIC));
    EXPECT_EQ(g_messages[0].p1, 1u);
    EXPECT_EQ(g_messages[0].p2, 0x0100007Fu);
    EXPECT_EQ(g_messages[1].p1, 3u);
    EXPECT_EQ(g_messages[1].p3 >> 16, (g_messages[0].p3 >> 16) + 1);
    EXPECT_FALSE(sw.mediaStreams(static_cast<uint32_t>(call), true, 0x4));

    g_messages.clear();
    ASSERT_TRUE(sw.transferCall(static_cast<uint32_t>(call), "2000"));
    // The old handle goes idle and the target line gets an offer with a handle of its own. The
    // caller is kept, the first address becomes the redirecting number, and the origin stays
    // external.
    ASSERT_TRUE(waitMessages(2));
    EXPECT_EQ(g_messages[0].device, hCall);
    EXPECT_EQ(g_messages[0].p1, LINECALLSTATE_IDLE);
    EXPECT_EQ(g_messages[1].p1, LINECALLSTATE_OFFERING);
    std::vector<uint8_t> ibuf(1074);
    auto* info = reinterpret_cast<LINECALLINFO*>(ibuf.data());
    info->dwTotalSize = 1074;
    ASSERT_EQ(sw.callInfo(g_messages[1].device, info), 0u);
    EXPECT_EQ(info->hLine, voice);
    EXPECT_EQ(info->dwReason, LINECALLREASON_TRANSFER);
    EXPECT_STREQ(reinterpret_cast<char*>(ibuf.data()) + info->dwCallerIDOffset, "0123");
    EXPECT_STREQ(reinterpret_cast<char*>(ibuf.data()) + info->dwRedirectingIDOffset, "1000");
    EXPECT_EQ(info->dwOrigin, LINECALLORIGIN_EXTERNAL);

    HCALL offered = g_messages[1].device;
    g_messages.clear();
    // Takes the device id, whereas close() takes the line handle. The handle is already invalid
    // when the application hears of it, but the offered call's handle must still be deallocated.
    ASSERT_TRUE(sw.closeLine(1));
    ASSERT_TRUE(waitMessages(1));
    EXPECT_EQ(g_messages[0].device, voice);
    EXPECT_EQ(g_messages[0].message, static_cast<uint32_t>(LINE_CLOSE));
    EXPECT_EQ(sw.close(voice), static_cast<uint32_t>(LINEERR_INVALLINEHANDLE));
    EXPECT_EQ(sw.deallocate(offered), 0u);
    EXPECT_FALSE(sw.closeLine(7));
}

} // namespace

namespace {

TEST_F(SwitchTest, MonitoringHandlesControlACallOnlyOnceOwnedAndListNewCallsOnce) {
    initialize();
    // No line is open yet, so this offer reaches nobody and must be fetched with newCalls.
    int call = sw.incomingCall("0123", "2000", 0, 0);
    ASSERT_GT(call, 0);
    HLINE line = 0;
    ASSERT_EQ(sw.open(app, 1, &line, 0x20001, 0, LINECALLPRIVILEGE_MONITOR, LINEMEDIAMODE_AUTOMATEDVOICE),
              0u);

    // The call was offered before the line opened: it is new to the line once.
    std::vector<uint8_t> buffer(sizeof(LINECALLLIST) + 4);
    auto* list = reinterpret_cast<LINECALLLIST*>(buffer.data());
    list->dwTotalSize = sizeof(LINECALLLIST); // too small for the handle: none is handed out
    // The short list doesn't use up the call: the needed size is the header plus four bytes for
    // one handle, and the call is still new for the next query.
    ASSERT_EQ(sw.newCalls(line, 0, LINECALLSELECT_ADDRESS, list), 0u);
    EXPECT_EQ(list->dwNeededSize, buffer.size());
    EXPECT_EQ(list->dwCallsNumEntries, 0u);
    list->dwTotalSize = static_cast<uint32_t>(buffer.size());
    ASSERT_EQ(sw.newCalls(line, 0, LINECALLSELECT_ADDRESS, list), 0u);
    ASSERT_EQ(list->dwCallsNumEntries, 1u);
    HCALL hCall;
    std::memcpy(&hCall, buffer.data() + list->dwCallsOffset, sizeof hCall);
    // The call was handed out just before, so the same query now succeeds with an empty list.
    ASSERT_EQ(sw.newCalls(line, 0, LINECALLSELECT_ADDRESS, list), 0u);
    EXPECT_EQ(list->dwCallsNumEntries, 0u);

    LINECALLSTATUS status{};
    status.dwTotalSize = sizeof status;
    ASSERT_EQ(sw.callStatus(hCall, &status), 0u);
    EXPECT_EQ(status.dwCallState, LINECALLSTATE_OFFERING);
    EXPECT_EQ(status.dwCallPrivilege, LINECALLPRIVILEGE_MONITOR);

    // A monitoring handle can read the call's status but not answer it. The refusal comes at once,
    // with no request id. Raising the privilege to owner on the same handle makes the same call
    // succeed.
    EXPECT_EQ(sw.answer(hCall), LINEERR_NOTOWNER);
    EXPECT_EQ(sw.setCallPrivilege(hCall, 3), LINEERR_INVALPARAM);
    ASSERT_EQ(sw.setCallPrivilege(hCall, LINECALLPRIVILEGE_OWNER), 0u);
    EXPECT_GT(static_cast<int32_t>(sw.answer(hCall)), 0);
    EXPECT_EQ(sw.unhold(hCall), LINEERR_INVALCALLSTATE); // not held (yet: the answer is pending)
}

} // namespace
