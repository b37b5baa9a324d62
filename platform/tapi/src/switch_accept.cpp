// Accepting an offered call: the application takes it before it alerts (as voice lines and route
// points do); the end moves on to LINECALLSTATE_ACCEPTED once the request is answered.
#include "platform/tapi.h"
#include "switch.h"

namespace platform::tapisim {

uint32_t Switch::accept(HCALL call) {
    logRequest("lineAccept", format("call=0x%X", call));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineAccept", -1, -1))
        return *e;
    HandleRef* ref = nullptr;
    Call* c = nullptr;
    if (auto e = handleCall(call, ref, c, true))
        return *e;
    if (c->ends[ref->end].state != LINECALLSTATE_OFFERING)
        return LINEERR_INVALCALLSTATE;
    return startEndRequest("lineAccept", call, [this](Call& offered, size_t end) {
        if (offered.ends[end].state == LINECALLSTATE_OFFERING)
            setEndState(offered, end, LINECALLSTATE_ACCEPTED, 0);
    });
}

} // namespace platform::tapisim

extern "C" uint32_t lineAccept(HCALL hCall, const char*, uint32_t) {
    return platform::tapisim::Switch::instance().accept(hCall);
}
