// The provider's configuration dialog. The simulated provider has nothing to configure: its
// dialog closes with OK at once, unless a rule makes lineConfigDialogA fail.
#include "platform/tapi.h"
#include "switch.h"

namespace platform::tapisim {

uint32_t Switch::configDialog(uint32_t device, const char* deviceClass) {
    logRequest("lineConfigDialogA", format("device=%u class=%s", device, deviceClass ? deviceClass : "null"));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineConfigDialogA", device, -1))
        return *e;
    const Line* line = findLine(device);
    if (!line || line->removed)
        return LINEERR_BADDEVICEID;
    return 0;
}

} // namespace platform::tapisim

extern "C" uint32_t lineConfigDialogA(uint32_t dwDeviceID, void*, const char* lpszDeviceClass) {
    return platform::tapisim::Switch::instance().configDialog(dwDeviceID, lpszDeviceClass);
}
