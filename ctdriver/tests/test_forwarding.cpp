// Forwarding, do-not-disturb and message waiting through the simulated switch: the forward list
// sent with lineForwardA, the switch's forward status merged into the address's list with its
// feature events, and the message-waiting lamp.
#include <cstddef>

#include "switch_fixture.h"

using namespace ctdriver;
using namespace fixture;

namespace {

constexpr int32_t DONOTDISTURB = DEVT_DONOTDISTURB, FORWARDING = DEVT_FORWARDING,
                  MSGWAITING = DEVT_MSGWAITINGIND;

// Holds the parts of a feature event that the tests compare. The defaulted equality lets whole
// vectors be compared, so both the order and the number of events count. In the expected lists,
// state 1 goes with an entry that appears, 2 with a changed destination and 4 with one that is
// gone.
struct Feature {
    int32_t et, state, ec;
    std::string text;
    bool operator==(const Feature&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Feature& f) {
    return o << "{" << f.et << "," << f.state << "," << f.ec << ",'" << f.text << "'}";
}

// CTAPIGetForward fills this through a plain pointer, so member order and sizes must match what
// the driver writes: 4 + 1 + 63 = 68 bytes, with no padding.
struct ForwardRecord {
    int32_t type;
    uint8_t on;
    char destination[63];
};

class Forwarding : public SwitchFixture {
protected:
    void SetUp() override {
        start(2);
        TAddrObjNode* a = address("1000");
        // Only 1000 is given the forward feature and the status-valid flag here.
        // QueryReadsTheSwitchStatus uses 2000, left out here, to get ACTE_NOSERVICE.
        features("1000", kAllCallFeatures, LINEADDRFEATURE_FORWARD, LINEADDRCAPFLAGS_FWDSTATUSVALID);
        a->caps.dwForwardModes = LINEFORWARDMODE_UNCOND | LINEFORWARDMODE_BUSY | LINEFORWARDMODE_NOANSW;
        // Three entries leave room for do-not-disturb plus the busy and the no-answer destination.
        a->caps.dwMaxForwardEntries = 3;
    }
    // The switch reports the address's forwarding ("forward" command entries).
    void status(const std::string& entries) {
        // A failing ASSERT ends only this helper, and the calling test runs on. settle() comes
        // after the command so that the switch's message has been handled before the caller looks
        // at events.
        ASSERT_EQ(tapisim_command(("forward 0 0 " + entries).c_str(), nullptr, 0), 0);
        settle();
    }
    // Returns the events with PT 101 and then empties the whole list, so each call covers only
    // what came since the previous one. Events with another PT are dropped as well.
    std::vector<Feature> taken() {
        std::vector<Feature> out;
        for (const auto& r : g_received.lineEvents)
            if (r.PT == 101)
                out.push_back({r.ET, r.State, r.EC, r.IDevice.Number});
        g_received.lineEvents.clear();
        return out;
    }
};

TEST_F(Forwarding, SwitchStatusRaisesEachChangeOnce) {
    // Mode 1 (unconditional) with an empty destination is how the switch expresses do-not-disturb.
    // It therefore raises the do-not-disturb event and leaves the forward list at 0 entries.
    status("1=");
    EXPECT_EQ(taken(), (std::vector<Feature>{{DONOTDISTURB, 1, 14, ""}}));
    EXPECT_EQ(CTAPIGetDoNotDisturb(env, "1000"), 0);
    // The same report again must be silent, because events come from differences to the stored
    // state and not from the report itself.
    status("1=");
    EXPECT_EQ(taken(), std::vector<Feature>{});
    EXPECT_EQ(address("1000")->features.forwards.Count(), 0);

    // Mode 0x10 (busy) is reported with EC 7 and 0x100 (no answer) with EC 8. The report no longer
    // contains "1=", so do-not-disturb goes off, and its event follows those of the forwards.
    status("0x10=3000 0x100=4000");
    EXPECT_EQ(taken(),
              (std::vector<Feature>{
                  {FORWARDING, 1, 7, "3000"}, {FORWARDING, 1, 8, "4000"}, {DONOTDISTURB, 4, 14, ""}}));
    EXPECT_EQ(CTAPIGetDoNotDisturb(env, "1000"), -1);
    // Busy is still present with another destination, hence state 2 and the new number. No-answer
    // is missing, hence state 4 with the number it had, and one entry remains.
    status("0x10=3001");
    EXPECT_EQ(taken(), (std::vector<Feature>{{FORWARDING, 2, 7, "3001"}, {FORWARDING, 4, 8, "4000"}}));
    EXPECT_EQ(address("1000")->features.forwards.Count(), 1);

    // An address nobody monitors follows the switch without telling anyone.
    TAddrObjNode* a = address("1000");
    a->monitored = 0;
    status("");
    // The status is read and merged by direct calls, so the result does not depend on how the
    // message path treats an unmonitored address.
    LineBuffer<LINEADDRESSSTATUS> s = GetAddressStatus(env, a);
    ASSERT_NE(s, nullptr);
    ProcessForwardStatus(env, a, s.get());
    EXPECT_EQ(taken(), std::vector<Feature>{});
    EXPECT_EQ(a->features.forwards.Count(), 0);
}

TEST_F(Forwarding, StatusIsReadOnlyAsFarAsItGoes) {
    // One entry in the buffer, a count of a thousand, a destination pointing past the end.
    std::vector<uint8_t> buffer(sizeof(LINEADDRESSSTATUS) + sizeof(LINEFORWARD) + 8, 0);
    auto* s = reinterpret_cast<LINEADDRESSSTATUS*>(buffer.data());
    s->dwTotalSize = static_cast<uint32_t>(buffer.size());
    // The count and dwForwardSize claim 1000 entries, while dwTotalSize tells the truth: there is
    // room for one entry and 8 spare bytes, too few for a second.
    s->dwForwardNumEntries = 1000;
    s->dwForwardOffset = sizeof(LINEADDRESSSTATUS);
    s->dwForwardSize = 1000 * sizeof(LINEFORWARD);
    // The destination claims 5 bytes at an offset close to the 32-bit limit, far outside the
    // buffer.
    LINEFORWARD f{LINEFORWARDMODE_BUSY, 0, 0, 0, 5, 0xFFFFFFF0u};
    std::memcpy(buffer.data() + s->dwForwardOffset, &f, sizeof f);
    ProcessForwardStatus(env, address("1000"), s);
    // The one entry that fits is kept even though its destination cannot be read; that destination
    // becomes empty. The ASSERT guards the use of first() below.
    ASSERT_EQ(address("1000")->features.forwards.Count(), 1);
    EXPECT_STREQ(address("1000")->features.forwards.first()->destination, "");
    // Entries without a place are none.
    s->dwForwardOffset = 0;
    ProcessForwardStatus(env, address("1000"), s);
    EXPECT_EQ(address("1000")->features.forwards.Count(), 0);
}

TEST_F(Forwarding, ListForTheSwitchHoldsDoNotDisturbFirst) {
    TAddrObjNode* a = address("1000");
    a->features.doNotDisturb = 1;
    // Type 1 becomes mode BUSY and type 2 mode NOANSW in the list. The state is set directly here,
    // so nothing is sent.
    a->features.forwards.SetFwdType(1, 1, "3000");
    a->features.forwards.SetFwdType(2, 1, "40004");
    LineBuffer<LINEFORWARDLIST> list = SetFwdStruct(a);
    ASSERT_NE(list, nullptr);
    // The list structure takes 32 bytes, three entries of 24 take 72, and three destination slots
    // of 64 take 192: 32 + 72 + 192 = 296.
    EXPECT_EQ(list->dwTotalSize, 296u);
    ASSERT_EQ(list->dwNumEntries, 3u);
    const LINEFORWARD* e = list->ForwardList;
    EXPECT_EQ(e[0].dwForwardMode, LINEFORWARDMODE_UNCOND);
    EXPECT_EQ(e[0].dwDestAddressSize, 0u);
    // Do-not-disturb has no destination, yet its slot at 104 stays reserved. That is why the busy
    // number starts at 168 and the no-answer number at 232.
    EXPECT_EQ(e[0].dwDestAddressOffset, 0u);
    EXPECT_EQ(e[1].dwForwardMode, LINEFORWARDMODE_BUSY);
    EXPECT_EQ(e[1].dwDestAddressSize, 4u);
    EXPECT_EQ(e[1].dwDestAddressOffset, 3u * 24 + 32 + 64);
    EXPECT_EQ(e[2].dwForwardMode, LINEFORWARDMODE_NOANSW);
    EXPECT_EQ(e[2].dwDestAddressSize, 5u);
    EXPECT_EQ(e[2].dwDestAddressOffset, 3u * 24 + 32 + 128);
    // The size 5 does not count a terminator, but reading the slot as a C string needs one behind
    // the digits.
    EXPECT_STREQ(reinterpret_cast<const char*>(list.get()) + e[2].dwDestAddressOffset, "40004");
}

TEST_F(Forwarding, SetForwardSendsTheWholeStateAndReadsItBackFromTheSwitch) {
    // The last argument 0 switches on and 1 switches off. CTAPIGetDoNotDisturb likewise answers 0
    // for on, and -1 for off.
    ASSERT_EQ(CTAPISetDoNotDisturb(env, "1000", 0), 0);
    EXPECT_NE(logLine("lineForwardA").find("entries=1 1:\"\""), std::string::npos) << logLine("lineForwardA");
    settle();
    EXPECT_EQ(taken(), (std::vector<Feature>{{DONOTDISTURB, 1, 14, ""}}));

    tapisim_clear_log();
    // lineForward replaces all forwarding in effect, so the do-not-disturb entry has to travel
    // along with the new busy entry or it would be lost.
    ASSERT_EQ(CTAPISetForward(env, "1000", 0, 1, "3000"), 0);
    EXPECT_NE(logLine("lineForwardA").find("entries=2 1:\"\" 10:\"3000\""), std::string::npos)
        << logLine("lineForwardA");
    settle();
    EXPECT_EQ(taken(), (std::vector<Feature>{{FORWARDING, 1, 7, "3000"}}));

    ForwardRecord record;
    // The fill pattern proves that the driver writes the fields itself, including the terminator
    // after "3000".
    std::memset(&record, 0x55, sizeof record);
    ASSERT_EQ(CTAPIGetForward(env, "1000", 1, &record), 0);
    EXPECT_EQ(record.type, 1);
    EXPECT_EQ(record.on, 1);
    EXPECT_STREQ(record.destination, "3000");
    // A type without entry: -4, and the record says so.
    EXPECT_EQ(CTAPIGetForward(env, "1000", 2, &record), ACTE_INVALIDPARAM);
    // The record still holds the busy entry from the call before, so a failed lookup has to
    // overwrite the type, the flag and the destination.
    EXPECT_EQ(record.type, 2);
    EXPECT_EQ(record.on, 0);
    EXPECT_EQ(record.destination[0], '\0');

    // Off again: the switch's report removes the entry.
    tapisim_clear_log();
    ASSERT_EQ(CTAPISetForward(env, "1000", 1, 1, "3000"), 0);
    EXPECT_NE(logLine("lineForwardA").find("entries=1 1:\"\""), std::string::npos) << logLine("lineForwardA");
    settle();
    // The event for a removed entry carries the destination it had.
    EXPECT_EQ(taken(), (std::vector<Feature>{{FORWARDING, 4, 7, "3000"}}));
    tapisim_clear_log();
    ASSERT_EQ(CTAPISetDoNotDisturb(env, "1000", 1), 0);
    // With nothing left to forward, a request still goes out, since it is what clears the switch.
    EXPECT_NE(logLine("lineForwardA").find("entries=none"), std::string::npos) << logLine("lineForwardA");
    settle();
    EXPECT_EQ(CTAPIGetDoNotDisturb(env, "1000"), -1);

    // A refused request leaves the state as it was.
    ASSERT_EQ(tapisim_command("reply lineForwardA error=0x80000032", nullptr, 0), 0);
    EXPECT_EQ(CTAPISetDoNotDisturb(env, "1000", 0), ACTE_FAILURE);
    EXPECT_EQ(CTAPIGetDoNotDisturb(env, "1000"), -1);
}

TEST_F(Forwarding, RefusalsAndRings) {
    // A missing destination is refused even when the forward is being switched off.
    EXPECT_EQ(CTAPISetForward(env, "1000", 1, 1, nullptr), ACTE_INVALIDDEST);
    EXPECT_EQ(CTAPISetForward(env, "1000", 0, 7, "3000"), ACTE_INVALIDPARAM);
    EXPECT_EQ(CTAPISetForward(env, "9999", 0, 1, "3000"), ACTE_INVALIDPARAM);
    // With busy forwarding no longer among the offered modes, the same valid request turns into
    // ACTE_NOSERVICE.
    address("1000")->caps.dwForwardModes = LINEFORWARDMODE_UNCOND;
    EXPECT_EQ(CTAPISetForward(env, "1000", 0, 1, "3000"), ACTE_NOSERVICE);
    EXPECT_EQ(CTAPISetDoNotDisturb(env, "9999", 0), ACTE_INVALIDDEVICE);
    address("2000")->monitored = 0;
    EXPECT_EQ(CTAPIQueryForward(env, "2000"), ACTE_INVALIDDEVICESTATE);
    address("2000")->monitored = 1;
    // None of the refusals above may have reached the switch. The check has to stand before the
    // ring cases, which do send requests.
    EXPECT_EQ(sent(), std::vector<std::string>{});

    // The ring count starts at 5 and is brought into low..high only if the flag is set: 6..8
    // raises it to 6, 1..4 lowers it to 4, and without the flag it stays 5.
    struct Case {
        uint32_t flags, low, high;
        const char* rings;
    } cases[] = {{LINEADDRCAPFLAGS_FWDNUMRINGS, 6, 8, "rings=6"},
                 {LINEADDRCAPFLAGS_FWDNUMRINGS, 1, 4, "rings=4"},
                 {0, 6, 8, "rings=5"}};
    for (const Case& c : cases) {
        TAddrObjNode* a = address("1000");
        a->caps.dwAddrCapFlags = c.flags;
        a->caps.dwMinFwdNumRings = c.low;
        a->caps.dwMaxFwdNumRings = c.high;
        tapisim_clear_log();
        ASSERT_EQ(CTAPIUpdateFeatures(env, a, nullptr), 0);
        EXPECT_NE(logLine("lineForwardA").find(c.rings), std::string::npos) << logLine("lineForwardA");
    }
}

TEST_F(Forwarding, QueryReadsTheSwitchStatus) {
    EXPECT_EQ(CTAPIQueryForward(env, "2000"), ACTE_NOSERVICE);
    // Sent without status(), because its settle() would deliver the switch's message before the
    // query runs.
    ASSERT_EQ(tapisim_command("forward 0 0 0x100=4000", nullptr, 0), 0);
    g_received.lineEvents.clear();
    // Before the switch's own message arrives, the query has it already.
    EXPECT_EQ(CTAPIQueryForward(env, "1000"), 0);
    EXPECT_EQ(taken(), (std::vector<Feature>{{FORWARDING, 1, 8, "4000"}}));
    settle();
    // The late message finds the state already merged by the query and raises nothing.
    EXPECT_EQ(taken(), std::vector<Feature>{});
}

TEST_F(Forwarding, MessageWaitingLampFollowsTheLine) {
    EXPECT_EQ(CTAPIGetMWI(env, "1000"), -1);
    // Switching off a lamp that is already off is refused, as is switching on one that is on
    // further down. CTAPISetMWI takes 1 for on and -1 for off, whereas CTAPIGetMWI answers 0 for
    // on.
    EXPECT_EQ(CTAPISetMWI(env, "1000", -1), ACTE_INVALIDPARAM);
    ASSERT_EQ(CTAPISetMWI(env, "1000", 1), 0);
    EXPECT_NE(logLine("lineDevSpecific").find("size=8 data=0100000010000000"), std::string::npos)
        << logLine("lineDevSpecific");
    settle();
    EXPECT_EQ(CTAPIGetMWI(env, "1000"), 0);
    EXPECT_EQ(taken(), (std::vector<Feature>{{MSGWAITING, 1, 12, ""}}));
    EXPECT_EQ(CTAPISetMWI(env, "1000", 1), ACTE_INVALIDPARAM);

    // With this confirmation bit set the call returns a positive invoke ID instead of 0, and the
    // confirmation that arrives later carries the same ID.
    confirmBits(kConfirmDeviceRequest);
    int32_t r = CTAPISetMWI(env, "1000", -1);
    ASSERT_GT(r, 0);
    ASSERT_TRUE(pumpUntil([] { return !g_received.confirmations.empty(); }));
    EXPECT_EQ(g_received.confirmations[0].InvokeID, r);
    settle();
    EXPECT_EQ(CTAPIGetMWI(env, "1000"), -1);
    EXPECT_EQ(taken(), (std::vector<Feature>{{MSGWAITING, 4, 12, ""}}));
    EXPECT_EQ(CTAPIQueryMWI(env, "1000"), 0);
    EXPECT_EQ(CTAPIQueryMWI(env, "9999"), ACTE_INVALIDDEVICE);
}

} // namespace
