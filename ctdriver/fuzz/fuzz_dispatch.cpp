// Random message sequences from the simulated switch's side reach a logged-in driver with a
// monitored line, pending requests and calls in between; nothing may crash or leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "environment.h"
#include "platform/clock.h"
#include "platform/loop.h"
#include "platform/tapi_control.h"
#include "tapi_binding.h"

using namespace ctdriver;

namespace {

// Gives the environment, confirmation, line and media callbacks a non-null target, so the driver's
// reporting code runs while the records are dropped.
void ignoreRecord(const void*) {}
void ignoreText(int32_t, const char*) {}

// Members are built in declaration order, and that order matters: clock must exist before scoped
// takes it, and env comes after both. The constructor body runs last, so env is already built when
// setenv is called. Its final 0 keeps a library directory that the environment already sets.
struct World {
    World() : scoped(clock) { setenv("CALLPLEXA_LIBDIR", CTDRIVER_TEST_LIBDIR, 0); }
    platform::ManualClock clock;
    platform::ScopedClock scoped;
    platform::PollLoop loop;
    TVelTAPIEnvironment env;
};

World& world() {
    // Built on the first call and never deleted. The static pointer keeps it reachable, so a leak
    // checker does not count it.
    static World* w = new World; // lives for the whole run
    return *w;
}

// Reads the input in place, so data must outlive the reader. Past the end it yields zeros instead
// of failing, which lets a step that starts on the last byte still get all its values.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t word() {
        uint32_t v = 0;
        // Low byte first: 34 12 00 00 gives 0x1234, and so does an input that ends after 34 12.
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(byte()) << (8 * i);
        return v;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

} // namespace

// The environment survives from one input to the next, so each run resets the simulator at the
// start and empties the driver's lists at the end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = world();
    TVelTAPIEnvironment& env = w.env;
    tapisim_reset();
    const char* addresses[] = {"1000", "1001"};
    tapisim_add_line("Phone [SN1]", "Simulated Switch", addresses, 2, 0);
    env.SetApplicationName("fuzz");
    if (env.CTAPILoginServer() != 0)
        return 0;
    env.lineCallback = env.environmentCallback = env.confirmationCallback = env.mediaCallback = ignoreRecord;
    env.debugCallback = ignoreText;
    HLINE hLine = 0;
    TLineObjNode* line = env.lines.first();
    if (line && tapi::lineOpenA(env.usageHandle, 0, &hLine, line->apiVersion, 0, 0, LINECALLPRIVILEGE_OWNER,
                                LINEMEDIAMODE_INTERACTIVEVOICE, nullptr) == 0) {
        // The handle goes into both the node and the handle index, so the line can be found from a
        // message that carries only the handle.
        line->lineHandle = hLine;
        env.lines.LineHandles.Insert(hLine, line);
        for (TAddrObjNode* a = line->addresses.first(); a; a = TAddrList::nextOf(a))
            a->monitored = 1;
    }
    std::vector<uint32_t> calls;
    Reader in(data, size);
    int steps = 0;
    // At most 64 steps are taken, which bounds the time one input can use.
    while (in.more() && steps++ < 64) {
        uint8_t op = in.byte();
        switch (op % 8) {
        case 0:
        case 1: { // a message as the line API would send it
            uint32_t device = in.word();
            uint8_t pick = in.byte() % 3;
            // One value in three aims at the opened line; otherwise the random word stays as the
            // device. hLine is still 0 if there was no line to open.
            if (pick == 1)
                device = hLine;
            tapisim_post_message(device, in.byte() % 27, in.word(), in.word(), in.word());
            break;
        }
        case 2:
            if (int id = tapisim_incoming_call("0123", in.byte() & 1 ? "1000" : "1001", in.byte()); id > 0)
                calls.push_back(static_cast<uint32_t>(id));
            break;
        case 3:
            // The check also prevents a modulo by zero. Ids stay in the list after a far drop, so
            // later steps can name a call that has ended.
            if (!calls.empty())
                tapisim_call_info(calls[in.byte() % calls.size()], in.word(), "1001", nullptr, "1000");
            break;
        case 4:
            if (!calls.empty())
                tapisim_far_drop(calls[in.byte() % calls.size()], 0);
            break;
        case 5: { // a request the host will be confirmed on, or a process
            uint32_t id = in.word();
            uint8_t kind = in.byte();
            int32_t kinds[] = {oepGeneral,   oepCTfr1,     oepCTfr2,         oepBTfr1,
                               oepBTfr2,     oepReconnect, oepConferenceTfr, oepGeneralStuckCall,
                               oepCallToggle};
            TAddrObjNode* a = line ? line->addresses.first() : nullptr;
            // The modulus must match the nine entries of kinds.
            int32_t k = kinds[kind % 9];
            env.pending.GenerateOfflineEvent(id, k, in.word(), in.word(),
                                             k == oepReconnect ? nullptr : "2000", a);
            break;
        }
        case 6:
            // Moves time by 0 to 12750 ms, without really waiting.
            w.clock.advance(in.byte() * 50u);
            break;
        default:
            break;
        }
        for (int i = 0; i < 3; ++i)
            w.loop.processPendingOnce(platform::tickCount());
    }
    // Lets a full step timeout pass before logout, so waits of that length fall due while the
    // driver is still logged in.
    w.clock.advance(kStepTimeoutMs);
    for (int i = 0; i < 3; ++i)
        w.loop.processPendingOnce(platform::tickCount());
    env.CTAPILogoutServer();
    // Without these two calls, leftover requests and calls would carry over into the next input.
    env.pending.Clear();
    env.calls.Clear();
    return 0;
}
