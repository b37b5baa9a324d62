// A stand-in CT driver for the binding's tests, made from the driver's export list: every
// export writes its name and arguments to a log and returns the result set by the test; the
// callback setters keep the callback so that the test can fire it. The tests build it several
// times, each build with a version script that leaves out the exports under test.
#include <cstdio>
#include <string>

#define CTDRIVER_API
#include "ctdriver/ctdriver_api.h"

namespace {
std::string g_log;
int32_t g_result = 0;
CTRecordCallback g_line, g_environment, g_confirmation, g_media;
CTDebugCallback g_debug;

void logCall(const char* name, const std::string& args) {
    g_log += name;
    g_log += "(" + args + ")\n";
}
std::string arg(int32_t v) {
    return std::to_string(v);
}
std::string arg(const char* v) {
    return v ? std::string("'") + v + "'" : std::string("null");
}
std::string arg(const void* v) {
    return v ? "ptr" : "null";
}
std::string arg(CTRecordCallback v) {
    return v ? "ptr" : "null";
}
std::string arg(CTDebugCallback v) {
    return v ? "ptr" : "null";
}
} // namespace

extern "C" {

__attribute__((visibility("default"))) const char* fakedriver_log() {
    return g_log.c_str();
}
__attribute__((visibility("default"))) void fakedriver_clear() {
    g_log.clear();
    g_result = 0;
}
__attribute__((visibility("default"))) void fakedriver_set_result(int32_t result) {
    g_result = result;
}
// Fires every callback that is set, once, with an empty record (debug: level 2, "fake").
__attribute__((visibility("default"))) void fakedriver_fire() {
    static CTLineEventRecord line{};
    static CTEnvironmentRecord environment{};
    static CTConfirmationRecord confirmation{};
    static CTMediaRecord media{};
    if (g_line)
        g_line(&line);
    if (g_environment)
        g_environment(&environment);
    if (g_confirmation)
        g_confirmation(&confirmation);
    if (g_media)
        g_media(&media);
    if (g_debug)
        g_debug(2, "fake");
}

__attribute__((visibility("default"))) int32_t TMedialinePlayFile(int32_t a, int32_t b, int32_t c,
                                                                  int32_t d) {
    logCall("TMedialinePlayFile", arg(a) + "," + arg(b) + "," + arg(c) + "," + arg(d));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIAlternateCall(int32_t heldCallId, int32_t currentCallId,
                                                                  const char* device) {
    logCall("TTAPIAlternateCall", arg(heldCallId) + "," + arg(currentCallId) + "," + arg(device));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIAnswerCall(int32_t callId, const char* device) {
    logCall("TTAPIAnswerCall", arg(callId) + "," + arg(device));
    return g_result;
}

__attribute__((visibility("default"))) int32_t
TTAPIAnswerCallFromQueue(int32_t callId, const char* remoteDevice, int32_t alternative) {
    logCall("TTAPIAnswerCallFromQueue", arg(callId) + "," + arg(remoteDevice) + "," + arg(alternative));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIBlindTransfer(int32_t callId, const char* device,
                                                                  const char* destination) {
    logCall("TTAPIBlindTransfer", arg(callId) + "," + arg(device) + "," + arg(destination));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPICallCompletion(int32_t callId, const char* device,
                                                                   int32_t feature) {
    logCall("TTAPICallCompletion", arg(callId) + "," + arg(device) + "," + arg(feature));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIClearCall(int32_t callId, const char* device) {
    logCall("TTAPIClearCall", arg(callId) + "," + arg(device));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIConferenceCall(int32_t heldCallId, int32_t currentCallId,
                                                                   const char* device) {
    logCall("TTAPIConferenceCall", arg(heldCallId) + "," + arg(currentCallId) + "," + arg(device));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIConferenceTransfer(int32_t callId, const char* device,
                                                                       const char* destination) {
    logCall("TTAPIConferenceTransfer", arg(callId) + "," + arg(device) + "," + arg(destination));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIConnStatus(void) {
    logCall("TTAPIConnStatus", "");
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIConsultationTransfer(int32_t callId, const char* device,
                                                                         const char* destination) {
    logCall("TTAPIConsultationTransfer", arg(callId) + "," + arg(device) + "," + arg(destination));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIDeflectCall(int32_t callId, const char* destination) {
    logCall("TTAPIDeflectCall", arg(callId) + "," + arg(destination));
    return g_result;
}

__attribute__((visibility("default"))) int32_t
TTAPIDeflectCallFromQueue(int32_t callId, const char* destination, int32_t remote) {
    logCall("TTAPIDeflectCallFromQueue", arg(callId) + "," + arg(destination) + "," + arg(remote));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIDeviceConfiguration(const char* device) {
    logCall("TTAPIDeviceConfiguration", arg(device));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIDeviceMonitored(const char* device) {
    logCall("TTAPIDeviceMonitored", arg(device));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIDeviceRegisterred(const char* device) {
    logCall("TTAPIDeviceRegisterred", arg(device));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIDialCall(int32_t callId, const char* device,
                                                             const char* digits) {
    logCall("TTAPIDialCall", arg(callId) + "," + arg(device) + "," + arg(digits));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIDirectTransfer(int32_t heldCallId, int32_t currentCallId,
                                                                   const char* device) {
    logCall("TTAPIDirectTransfer", arg(heldCallId) + "," + arg(currentCallId) + "," + arg(device));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIGetCallInformation(int32_t callId, void** record) {
    logCall("TTAPIGetCallInformation", arg(callId) + "," + arg(record));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIGetCallServices(int32_t callId, int32_t* services) {
    logCall("TTAPIGetCallServices", arg(callId) + "," + arg(services));
    return g_result;
}

__attribute__((visibility("default"))) int32_t
TTAPIGetCallWaveIdentifier(int32_t callId, const char* device, const char* deviceClass, int32_t* waveId) {
    logCall("TTAPIGetCallWaveIdentifier",
            arg(callId) + "," + arg(device) + "," + arg(deviceClass) + "," + arg(waveId));
    return g_result;
}

__attribute__((visibility("default"))) const char* TTAPIGetCurrentDeviceInList(void) {
    logCall("TTAPIGetCurrentDeviceInList", "");
    return nullptr;
}

__attribute__((visibility("default"))) int32_t TTAPIGetDeviceInformation(const char* device,
                                                                         char** information) {
    logCall("TTAPIGetDeviceInformation", arg(device) + "," + arg(information));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIGetDeviceServices(const char* device, void** services) {
    logCall("TTAPIGetDeviceServices", arg(device) + "," + arg(services));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIGetDoNotDisturb(const char* device) {
    logCall("TTAPIGetDoNotDisturb", arg(device));
    return g_result;
}

__attribute__((visibility("default"))) void* TTAPIGetEnvironmentProperty(void) {
    logCall("TTAPIGetEnvironmentProperty", "");
    return nullptr;
}

__attribute__((visibility("default"))) int32_t TTAPIGetEnvironmentServices(void** services) {
    logCall("TTAPIGetEnvironmentServices", arg(services));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIGetForward(const char* device, int32_t forwardType,
                                                               void* record) {
    logCall("TTAPIGetForward", arg(device) + "," + arg(forwardType) + "," + arg(record));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIHoldCall(int32_t callId, const char* device) {
    logCall("TTAPIHoldCall", arg(callId) + "," + arg(device));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIHostRequestCall(int32_t callId, const char* device,
                                                                    const char* parameters, int32_t size) {
    logCall("TTAPIHostRequestCall",
            arg(callId) + "," + arg(device) + "," + arg(parameters) + "," + arg(size));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIHostRequestDevice(const char* device,
                                                                      const char* parameters, int32_t size) {
    logCall("TTAPIHostRequestDevice", arg(device) + "," + arg(parameters) + "," + arg(size));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIIsLoggedIn(void) {
    logCall("TTAPIIsLoggedIn", "");
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPILineGenerateDigit(int32_t callId, const char* device,
                                                                      int32_t digit, int32_t mode) {
    logCall("TTAPILineGenerateDigit", arg(callId) + "," + arg(device) + "," + arg(digit) + "," + arg(mode));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPILineGenerateTone(int32_t callId, const char* device,
                                                                     int32_t mode, void* customTone) {
    logCall("TTAPILineGenerateTone",
            arg(callId) + "," + arg(device) + "," + arg(mode) + "," + arg(customTone));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPILineMonitorDigits(int32_t callId, const char* device,
                                                                      int32_t mode) {
    logCall("TTAPILineMonitorDigits", arg(callId) + "," + arg(device) + "," + arg(mode));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPILineMonitorTone(int32_t callId, const char* device,
                                                                    int32_t toneType, int32_t duration) {
    logCall("TTAPILineMonitorTone",
            arg(callId) + "," + arg(device) + "," + arg(toneType) + "," + arg(duration));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPILoginServer(int32_t window, const char* user,
                                                                const char* application,
                                                                const char* description,
                                                                const char* password) {
    logCall("TTAPILoginServer", arg(window) + "," + arg(user) + "," + arg(application) + "," +
                                    arg(description) + "," + arg(password));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPILogoutServer(void) {
    logCall("TTAPILogoutServer", "");
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIMakeCall(const char* device, const char* number) {
    logCall("TTAPIMakeCall", arg(device) + "," + arg(number));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIParkCall(int32_t callId, const char* device,
                                                             const char* destination) {
    logCall("TTAPIParkCall", arg(callId) + "," + arg(device) + "," + arg(destination));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIPickupCall(int32_t callId, const char* fromDevice,
                                                               const char* byDevice, const char* group) {
    logCall("TTAPIPickupCall", arg(callId) + "," + arg(fromDevice) + "," + arg(byDevice) + "," + arg(group));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIQueryDoNotDisturb(const char* device) {
    logCall("TTAPIQueryDoNotDisturb", arg(device));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIQueryForward(const char* device) {
    logCall("TTAPIQueryForward", arg(device));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIReconnectCall(int32_t heldCallId, int32_t currentCallId,
                                                                  const char* device) {
    logCall("TTAPIReconnectCall", arg(heldCallId) + "," + arg(currentCallId) + "," + arg(device));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIRetrieveCall(int32_t callId, const char* device) {
    logCall("TTAPIRetrieveCall", arg(callId) + "," + arg(device));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPISetConfirmationEventCBProc(CTRecordCallback callback) {
    logCall("TTAPISetConfirmationEventCBProc", arg(callback));
    g_confirmation = callback;
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPISetDebugCBProc(CTDebugCallback callback) {
    logCall("TTAPISetDebugCBProc", arg(callback));
    g_debug = callback;
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPISetDoNotDisturb(const char* device, int32_t indicator) {
    logCall("TTAPISetDoNotDisturb", arg(device) + "," + arg(indicator));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPISetEnvironmentEventCBProc(CTRecordCallback callback) {
    logCall("TTAPISetEnvironmentEventCBProc", arg(callback));
    g_environment = callback;
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPISetEnvironmentProperty(const void* record) {
    logCall("TTAPISetEnvironmentProperty", arg(record));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPISetFirstDeviceInList(void) {
    logCall("TTAPISetFirstDeviceInList", "");
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPISetForward(const char* device, int32_t indicator,
                                                               int32_t forwardType, const char* destination) {
    logCall("TTAPISetForward",
            arg(device) + "," + arg(indicator) + "," + arg(forwardType) + "," + arg(destination));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPISetLineEventCBProc(CTRecordCallback callback) {
    logCall("TTAPISetLineEventCBProc", arg(callback));
    g_line = callback;
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPISetMediaEventCBProc(CTRecordCallback callback) {
    logCall("TTAPISetMediaEventCBProc", arg(callback));
    g_media = callback;
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPISetNextDeviceInList(void) {
    logCall("TTAPISetNextDeviceInList", "");
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPISnapshotDeviceState(const char* device) {
    logCall("TTAPISnapshotDeviceState", arg(device));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIStartMonitor(const char* device, int32_t monitorType) {
    logCall("TTAPIStartMonitor", arg(device) + "," + arg(monitorType));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIStopMonitor(const char* device) {
    logCall("TTAPIStopMonitor", arg(device));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIStopMonitorAll(void) {
    logCall("TTAPIStopMonitorAll", "");
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIUnParkCall(int32_t callId, const char* device,
                                                               const char* destination) {
    logCall("TTAPIUnParkCall", arg(callId) + "," + arg(device) + "," + arg(destination));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIBlindTransferFACCMC(int32_t callId, const char* device,
                                                                        const char* destination,
                                                                        const char* fac, const char* cmc) {
    logCall("TTAPIBlindTransferFACCMC",
            arg(callId) + "," + arg(device) + "," + arg(destination) + "," + arg(fac) + "," + arg(cmc));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIDeflectCallFACCMC(int32_t callId, const char* destination,
                                                                      const char* fac, const char* cmc) {
    logCall("TTAPIDeflectCallFACCMC", arg(callId) + "," + arg(destination) + "," + arg(fac) + "," + arg(cmc));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIDialCMC(int32_t callId, const char* device,
                                                            const char* cmc) {
    logCall("TTAPIDialCMC", arg(callId) + "," + arg(device) + "," + arg(cmc));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIDialFAC(int32_t callId, const char* device,
                                                            const char* fac) {
    logCall("TTAPIDialFAC", arg(callId) + "," + arg(device) + "," + arg(fac));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIGetMWI(const char* device) {
    logCall("TTAPIGetMWI", arg(device));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPIQueryMWI(const char* device) {
    logCall("TTAPIQueryMWI", arg(device));
    return g_result;
}

__attribute__((visibility("default"))) int32_t TTAPISetMWI(const char* device, int32_t indicator) {
    logCall("TTAPISetMWI", arg(device) + "," + arg(indicator));
    return g_result;
}

} // extern "C"
