// Call identity: CallIDs, the party numbers taken from call information, one call object for an
// internal call, and the connections that tie calls to addresses.
#include <gtest/gtest.h>

#include "driver_fixture.h"
#include "line_buffers.h"

using namespace ctdriver;
using namespace fixture;

namespace {

// The counter holds the last id handed out, so each case sets it to one below the id under test.
// From 0x1D2C the next would be 0x1D2D, which is passed over for 0x1D2E. After the largest signed
// 32-bit value the count goes on at 1, so zero and negative ids do not appear there.
TEST(CallIds, StartAtOneSkipTheMaskAndWrap) {
    TVelTAPIEnvironment env;
    EXPECT_EQ(env.NextCallID(), 1);
    EXPECT_EQ(env.NextCallID(), 2);
    env.callIdCounter = 0x1D2C;
    EXPECT_EQ(env.NextCallID(), 0x1D2E); // 0x1D2D has every bit of the mask
    env.callIdCounter = 0x3D2C;
    EXPECT_EQ(env.NextCallID(), 0x3D2E);
    env.callIdCounter = 0x1D2E;
    EXPECT_EQ(env.NextCallID(), 0x1D30); // 0x1D2F holds the mask too
    env.callIdCounter = 0x7FFFFFFF;
    EXPECT_EQ(env.NextCallID(), 1);
}

// Structures of variable size are asked for again with the size the library needs, but a library
// that keeps asking for more, or for no more than it had, is given up on.
TEST(LineBuffers, RegrowAsAskedAndGiveUpOnAnEndlessAsk) {
    int reads = 0;
    // The first read gets only sizeof(LINECALLINFO) bytes and is refused, the second gets the 2000
    // bytes named in dwNeededSize and succeeds, hence two reads.
    LineBuffer<LINECALLINFO> info = readGrowing<LINECALLINFO>(sizeof(LINECALLINFO), [&](LINECALLINFO* p) {
        ++reads;
        p->dwNeededSize = 2000;
        return p->dwTotalSize >= 2000 ? 0u : LINEERR_STRUCTURETOOSMALL;
    });
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->dwTotalSize, 2000u);
    EXPECT_EQ(reads, 2);

    reads = 0;
    EXPECT_EQ(readGrowing<LINECALLINFO>(sizeof(LINECALLINFO),
                                        [&](LINECALLINFO* p) {
                                            ++reads;
                                            // Asking for 100 bytes more than it was given while
                                            // returning success shows that a zero result alone
                                            // does not end the loop: the needed size must also fit
                                            // the total size.
                                            p->dwNeededSize = p->dwTotalSize + 100;
                                            return 0u;
                                        }),
              nullptr);
    // The first read is not a regrowth, which is where the extra one comes from.
    EXPECT_EQ(reads, kMaxRegrowths + 1);

    // An error other than "structure too small" also ends in null.
    EXPECT_EQ(readGrowing<LINECALLINFO>(sizeof(LINECALLINFO), [](LINECALLINFO*) { return LINEERR_NOMEM; }),
              nullptr);
}

// Three addresses on separate lines share one environment, and report() plays a call state on any
// of them. GoogleTest builds a new fixture for each test, so call ids start at 1 again and changed
// properties do not leak.
class Calls : public ::testing::Test {
protected:
    void SetUp() override {
        auto a = addLine(env, 0, "A", {"1000"});
        auto b = addLine(env, 1, "B", {"2000"});
        auto c = addLine(env, 2, "C", {"3000"});
        A = a[0];
        B = b[0];
        C = c[0];
        for (TAddrObjNode* x : {A, B, C})
            x->monitored = 1;
    }
    // What the call-state processing does for one state of `hCall` on `address`.
    TCallObj* report(TAddrObjNode* address, uint32_t hCall, CallInfo& info, int32_t connectionState) {
        TCallObj* call = nullptr;
        // A handle already connected on this address feeds its existing call. Otherwise the call
        // goes in as null, and CTAPIAddCallToQueue sets it through the reference, either to a
        // peer's call it joins or to a new one.
        if (TConnNode* n = address->connections.findByCallHandle(hCall))
            call = n->connection->call;
        env.CTAPIAddCallToQueue(call, address, info.info());
        if (!call)
            return nullptr;
        // The call must exist by now because its CallID goes into the line connection. The same
        // connection object is then listed under both the address and the call, so letting go
        // takes a clear on each side.
        TConnection* c = env.AddLineConnection(address, hCall, call->CallID, connectionState, nullptr);
        env.AddCallConnection(call, address, hCall, c);
        address->lastCall = call;
        return call;
    }
    const TPartySlot& slot(TCallObj* call, int index) { return call->parties[index]; }

    TVelTAPIEnvironment env;
    TAddrObjNode* A = nullptr;
    TAddrObjNode* B = nullptr;
    TAddrObjNode* C = nullptr;
};

// In these tests type 0 goes with an internal number, 1 with an external one, 4 with a trunk text,
// and -1 with status 1 marks an unfilled slot.
void expectSlot(const TPartySlot& s, const char* number, int32_t type, int32_t status, const char* what) {
    EXPECT_STREQ(s.number, number) << what;
    EXPECT_EQ(s.type, type) << what;
    EXPECT_EQ(s.status, status) << what;
}

TEST_F(Calls, ExternalCallerOverATrunk) {
    CallInfo info(LINECALLSTATE_OFFERING);
    info->dwTrunk = 12;
    info->dwOrigin = LINECALLORIGIN_EXTERNAL;
    // The line API's own call id ends up in SCID, apart from CallID, which the environment counts
    // itself.
    info->dwCallID = 0x55;
    info.caller("01234", 0x1);
    TCallObj* call = report(A, 0x100, info, DEVST_DIALTONE);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->CallID, 1);
    EXPECT_EQ(call->SCID, 0x55);
    EXPECT_EQ(call->incoming, 1);
    EXPECT_STREQ(call->callerIdText, "01234");
    // The trunk, padded to three digits, is the Caller, while the number sent by the outside party
    // goes to the CLI slots. Callee and DDI come from the address that was offered the call.
    expectSlot(slot(call, pCaller), "012", 4, 0, "Caller");
    expectSlot(slot(call, pCLI), "01234", 1, 0, "CLI");
    expectSlot(slot(call, pOriginalCLI), "01234", 1, 0, "OriginalCLI");
    expectSlot(slot(call, pCallee), "1000", 0, 0, "Callee");
    expectSlot(slot(call, pDDI), "1000", 0, 0, "DDI");
    expectSlot(slot(call, pOriginalDDI), "1000", 0, 0, "OriginalDDI");
}

TEST_F(Calls, TrunkTextsArePaddedToTheTrunkDigits) {
    struct Case {
        int32_t digits;
        uint32_t trunk;
        const char* text;
    };
    // TrunkDigits is a minimum width: 7 becomes 007 at three digits, but 1234 is not cut. Zero
    // means no padding.
    for (Case c : {Case{3, 7, "007"}, Case{3, 1234, "1234"}, Case{5, 12, "00012"}, Case{0, 12, "12"}}) {
        env.properties.TrunkDigits = c.digits;
        TPartySlot s;
        env.CTAPITrunkFormat(s, c.trunk);
        expectSlot(s, c.text, 4, 0, c.text);
    }
}

TEST_F(Calls, OfferedWithoutIdentifiersLeavesCallerAndCliOpen) {
    CallInfo info(LINECALLSTATE_OFFERING);
    TCallObj* call = report(A, 0x100, info, DEVST_DIALTONE);
    ASSERT_NE(call, nullptr);
    expectSlot(slot(call, pCLI), "", -1, 1, "CLI");
    expectSlot(slot(call, pCaller), "", -1, 1, "Caller");
    expectSlot(slot(call, pCallee), "1000", 0, 0, "Callee");
}

TEST_F(Calls, TrunkCliIsReplacedOnceTheRealNumberArrives) {
    CallInfo first(LINECALLSTATE_OFFERING);
    first->dwTrunk = 3;
    TCallObj* call = report(A, 0x100, first, DEVST_DIALTONE);
    ASSERT_NE(call, nullptr);
    // With no caller number, the trunk text fills the CLI slots provisionally. Its type 4 tells it
    // apart from a real number.
    expectSlot(slot(call, pCLI), "003", 4, 0, "CLI from trunk");
    expectSlot(slot(call, pOriginalCLI), "003", 4, 0, "OriginalCLI from trunk");
    CallInfo second(LINECALLSTATE_OFFERING);
    second->dwOrigin = LINECALLORIGIN_EXTERNAL;
    second.caller("0777");
    // The connection already exists, so the later states go straight to CTAPIAddCallToQueue
    // instead of through report(), which would add it again.
    env.CTAPIAddCallToQueue(call, A, second.info());
    expectSlot(slot(call, pCLI), "0777", 1, 0, "CLI");
    expectSlot(slot(call, pOriginalCLI), "0777", 1, 0, "OriginalCLI");
    // A real original number is never replaced.
    CallInfo third(LINECALLSTATE_CONNECTED);
    third.caller("0888");
    env.CTAPIAddCallToQueue(call, A, third.info());
    expectSlot(slot(call, pOriginalCLI), "0777", 1, 0, "OriginalCLI kept");
}

TEST_F(Calls, HoldMarksTheHoldingDeviceOnce) {
    CallInfo dial(LINECALLSTATE_DIALTONE);
    TCallObj* call = report(A, 0x100, dial, DEVST_RINGBACK);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->outgoing, 1);
    expectSlot(slot(call, pCaller), "1000", 0, 0, "Caller at dial tone");
    CallInfo held(LINECALLSTATE_ONHOLD);
    env.CTAPIAddCallToQueue(call, A, held.info());
    expectSlot(slot(call, pHoldingDevice), "1000", 0, 0, "holding device");
    expectSlot(slot(call, pIDevice), "1000", 0, 0, "IDevice");
    call->state = CALLST_HELD;
    // The slot is emptied by hand so that a second write would show. With the call already in
    // CALLST_HELD, another hold report must leave it empty.
    call->parties[pIDevice] = TPartySlot{};
    env.CTAPIAddCallToQueue(call, A, held.info());
    expectSlot(slot(call, pIDevice), "", -1, 1, "IDevice when already held");
}

TEST_F(Calls, InternalCallIsOneCallObject) {
    CallInfo dial(LINECALLSTATE_DIALTONE);
    TCallObj* fromA = report(A, 0x100, dial, DEVST_RINGBACK);
    ASSERT_NE(fromA, nullptr);
    CallInfo offer(LINECALLSTATE_OFFERING);
    // The caller number 1000 is A's own, and that is what leads B's offering to A's call.
    offer.caller("1000");
    TCallObj* atB = report(B, 0x200, offer, DEVST_DIALTONE);
    EXPECT_EQ(atB, fromA);
    EXPECT_EQ(env.calls.Count(), 1);
    TConnection* onA = A->connections.findByCallHandle(0x100)->connection;
    EXPECT_EQ(onA->merged, 1);
    EXPECT_EQ(fromA->connections.Count(), 2);

    // B lets go; an offering on C naming A does not join A's call again.
    env.ClearLineConnection(B->connections.findByCallHandle(0x200)->connection);
    env.ClearCallConnection(fromA->connections.findByCallHandle(0x200)->connection);
    ASSERT_EQ(env.calls.Count(), 1);
    TCallObj* atC = report(C, 0x300, offer, DEVST_DIALTONE);
    ASSERT_NE(atC, nullptr);
    EXPECT_NE(atC, fromA);
    EXPECT_EQ(atC->CallID, 2);

    // The last device letting go frees the call.
    env.ClearLineConnection(onA);
    EXPECT_EQ(env.calls.Count(), 2); // the call still holds the connection
    // This frees the call, so fromA must not be used afterwards. A->lastCall has to be reset too,
    // or the address would keep a dangling pointer.
    env.ClearCallConnection(fromA->connections.first()->connection);
    EXPECT_EQ(env.calls.Count(), 1);
    EXPECT_EQ(A->lastCall, nullptr);
}

TEST_F(Calls, NoJoinWhenThePeerCallIsConnectedHeldOrAlreadyIncoming) {
    struct Case {
        int32_t peerState;
        uint32_t offerState;
        bool peerIncoming;
        bool joins;
    };
    // A connected peer refuses a call that is being offered but takes one that is already
    // accepted. A peer in ringback takes an offered call, unless it is itself incoming, but not a
    // connected one.
    const Case cases[] = {{DEVST_RINGBACK, LINECALLSTATE_OFFERING, false, true},
                          {DEVST_CONNECTED, LINECALLSTATE_OFFERING, false, false},
                          {DEVST_HELD, LINECALLSTATE_OFFERING, false, false},
                          {DEVST_CONNECTED, LINECALLSTATE_ACCEPTED, false, true},
                          {DEVST_RINGBACK, LINECALLSTATE_OFFERING, true, false},
                          {DEVST_RINGBACK, LINECALLSTATE_CONNECTED, false, false}};
    uint32_t handle = 0x1000;
    for (const Case& c : cases) {
        CallInfo dial(LINECALLSTATE_DIALTONE);
        // A new handle each round makes report() start a fresh peer call. Nothing is cleared
        // between rounds, so earlier peers stay on A.
        TCallObj* peer = report(A, ++handle, dial, c.peerState);
        ASSERT_NE(peer, nullptr);
        // Dial tone gives an outgoing call, so the incoming flag is set by hand.
        peer->incoming = c.peerIncoming ? 1 : 0;
        CallInfo offer(c.offerState);
        offer.caller("1000");
        if (c.offerState == LINECALLSTATE_CONNECTED)
            offer.connected("1000");
        TCallObj* mine = nullptr;
        // B gets no connection here, so only the choice of call is tested.
        env.CTAPIAddCallToQueue(mine, B, offer.info());
        EXPECT_EQ(mine == peer, c.joins) << c.peerState << " " << c.offerState;
    }
}

TEST_F(Calls, RedirectingIdentifierFillsASlot) {
    TPartySlot s;
    CallInfo known(LINECALLSTATE_OFFERING);
    known.redirecting("4000");
    EXPECT_EQ(env.CopyRedirectingID(known.info(), s), 1);
    expectSlot(s, "4000", 0, 0, "copied");
    CallInfo unknown(LINECALLSTATE_OFFERING);
    unknown.redirecting("4000", LINECALLPARTYID_UNKNOWN);
    // The same slot is reused while it still holds 4000. The unknown flag decides even though a
    // number is supplied, and the old content must be wiped, not just left alone.
    EXPECT_EQ(env.CopyRedirectingID(unknown.info(), s), 0);
    expectSlot(s, "", -1, 1, "emptied");
}

// The answer is null, not an empty structure, so a caller has to check it before reading any
// field.
TEST_F(Calls, CallInformationFromTheLineApi) {
    // A handle the line API does not know gives no information.
    EXPECT_EQ(env.CTAPIGetCallInfo(0x12345), nullptr);
}

} // namespace
