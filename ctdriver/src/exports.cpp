// The exported functions: each runs its operation on the one environment under a guard that
// keeps the code of any exception and answers -1 (0 for the truth-value and pointer exports).
#include "ctdriver/ctdriver_api.h"

#include <cstring>

#include "environment.h"
#include "operations.h"

namespace ctdriver {
namespace {

TVelTAPIEnvironment g_environment;

// The device-specific requests the library shares between addresses.
TDevSpecificRequest g_messageWaitingRequest{1, 8};

// The environment services record handed out by TTAPIGetEnvironmentServices.
uint16_t g_environmentServices[9] = {};

#ifdef CTDRIVER_TAPI14
// The copy of the properties handed out by TTAPIGetEnvironmentProperty.
CTEnvironmentProperty14 g_properties14 = {};
#endif

template <typename R, typename F> R guarded(R failure, F&& body) {
    try {
        return body();
    } catch (...) {
        g_environment.noteException();
        return failure;
    }
}

TAddrObjNode* device(const char* name) {
    return g_environment.lines.addressByName(name);
}

} // namespace

TDevSpecificRequest& messageWaitingRequest(bool lampOn) {
    constexpr uint32_t kLampOn = 16, kLampOff = 2;
    g_messageWaitingRequest.set(4, lampOn ? kLampOn : kLampOff);
    return g_messageWaitingRequest;
}
} // namespace ctdriver

using ctdriver::g_environment;
using ctdriver::guarded;

extern "C" {

int32_t TMedialinePlayFile(int32_t, int32_t, int32_t, int32_t) {
    return -1;
}

// ---- callbacks
int32_t TTAPISetLineEventCBProc(CTRecordCallback callback) {
    return guarded<int32_t>(-1, [&] {
        g_environment.lineCallback = callback;
        return 0;
    });
}
int32_t TTAPISetMediaEventCBProc(CTRecordCallback callback) {
    return guarded<int32_t>(-1, [&] {
        g_environment.mediaCallback = callback;
        return 0;
    });
}
int32_t TTAPISetEnvironmentEventCBProc(CTRecordCallback callback) {
    return guarded<int32_t>(-1, [&] {
        g_environment.environmentCallback = callback;
        return 0;
    });
}
int32_t TTAPISetConfirmationEventCBProc(CTRecordCallback callback) {
    return guarded<int32_t>(-1, [&] {
        g_environment.confirmationCallback = callback;
        return 0;
    });
}
int32_t TTAPISetDebugCBProc(CTDebugCallback callback) {
    return guarded<int32_t>(-1, [&] {
        g_environment.debugCallback = callback;
        return 0;
    });
}

// ---- login and device list
int32_t TTAPILoginServer(int32_t, const char*, const char*, const char*, const char*) {
    return guarded<int32_t>(-1, [] {
        g_environment.SetApplicationName("Vel TAPI");
        return g_environment.CTAPILoginServer() == 0 ? 0 : -1;
    });
}
int32_t TTAPILogoutServer(void) {
    return guarded<int32_t>(-1, [] { return g_environment.CTAPILogoutServer(); });
}
int32_t TTAPIIsLoggedIn(void) {
    return guarded<int32_t>(0, [] { return g_environment.loggedIn ? 1 : 0; });
}
int32_t TTAPISetFirstDeviceInList(void) {
    return guarded<int32_t>(0, [] { return g_environment.SetFirstDeviceInList(); });
}
int32_t TTAPISetNextDeviceInList(void) {
    return guarded<int32_t>(0, [] { return g_environment.SetNextDeviceInList(); });
}
const char* TTAPIGetCurrentDeviceInList(void) {
    return guarded<const char*>(nullptr, [] { return g_environment.GetCurrentDeviceInList(); });
}

// ---- monitoring
int32_t TTAPIStartMonitor(const char* device, int32_t monitorType) {
    if (monitorType != MT_MONITOR && monitorType != MT_CONTROL)
        return -1;
    return guarded<int32_t>(-1, [&] { return g_environment.CTAPIStartMonitor(device, monitorType); });
}
int32_t TTAPIStopMonitor(const char* device) {
    return guarded<int32_t>(-1, [&] { return g_environment.CTAPIStopMonitor(device); });
}
int32_t TTAPIStopMonitorAll(void) {
    return guarded<int32_t>(-1, [] { return g_environment.CTAPIStopMonitorAll(); });
}
int32_t TTAPIDeviceMonitored(const char* name) {
    return guarded<int32_t>(0, [&] {
        ctdriver::TAddrObjNode* a = ctdriver::device(name);
        return a && a->monitored ? 1 : 0;
    });
}
int32_t TTAPIDeviceRegisterred(const char* name) {
    return guarded<int32_t>(0, [&] { return ctdriver::device(name) ? 1 : 0; });
}

// ---- call control
int32_t TTAPIMakeCall(const char* device, const char* number) {
    return guarded<int32_t>(-1, [&] { return g_environment.CTAPIMakeCall(device, number); });
}
int32_t TTAPIAnswerCall(int32_t callId, const char* device) {
    return guarded<int32_t>(-1, [&] { return g_environment.CTAPIAnswerCall(callId, device); });
}
int32_t TTAPIClearCall(int32_t callId, const char* device) {
    return guarded<int32_t>(-1, [&] { return g_environment.CTAPIClearCall(callId, device); });
}
int32_t TTAPIHoldCall(int32_t callId, const char* device) {
    return guarded<int32_t>(-1, [&] { return g_environment.CTAPIHoldCall(callId, device); });
}
int32_t TTAPIRetrieveCall(int32_t callId, const char* device) {
    return guarded<int32_t>(-1, [&] { return g_environment.CTAPIRetrieveCall(callId, device); });
}
int32_t TTAPIDialCall(int32_t callId, const char* device, const char* digits) {
    return guarded<int32_t>(-1, [&] { return g_environment.CTAPIDialCall(callId, device, digits); });
}
int32_t TTAPICallCompletion(int32_t callId, const char* device, int32_t feature) {
    return guarded<int32_t>(-1, [&] { return g_environment.CTAPICallCompletion(callId, device, feature); });
}
int32_t TTAPIDeflectCall(int32_t callId, const char* destination) {
    return ctdriver::CTAPIDeflectCall(g_environment, callId, destination);
}
int32_t TTAPIDeflectCallFromQueue(int32_t callId, const char* destination, int32_t alternative) {
    return ctdriver::CTAPIDeflectCallFromQueue(g_environment, callId, destination, alternative);
}
int32_t TTAPIAnswerCallFromQueue(int32_t callId, const char* remoteDevice, int32_t alternative) {
    return ctdriver::CTAPIAnswerCallFromQueue(g_environment, callId, remoteDevice, alternative);
}
int32_t TTAPIBlindTransfer(int32_t callId, const char* device, const char* destination) {
    return ctdriver::CTAPIBlindTransfer(g_environment, callId, device, destination);
}
int32_t TTAPIConsultationTransfer(int32_t callId, const char* device, const char* destination) {
    return ctdriver::CTAPIConsultationTransfer(g_environment, callId, device, destination);
}
int32_t TTAPIDirectTransfer(int32_t heldCallId, int32_t currentCallId, const char* device) {
    return ctdriver::CTAPIDirectTransfer(g_environment, heldCallId, currentCallId, device);
}
int32_t TTAPIConferenceCall(int32_t heldCallId, int32_t currentCallId, const char* device) {
    return ctdriver::CTAPIConferenceCall(g_environment, heldCallId, currentCallId, device);
}
int32_t TTAPIAlternateCall(int32_t heldCallId, int32_t currentCallId, const char* device) {
    return ctdriver::CTAPIAlternateCall(g_environment, heldCallId, currentCallId, device);
}
int32_t TTAPIReconnectCall(int32_t heldCallId, int32_t currentCallId, const char* device) {
    return ctdriver::CTAPIReconnectCall(g_environment, heldCallId, currentCallId, device);
}

// ---- features
int32_t TTAPIQueryForward(const char* device) {
    return ctdriver::CTAPIQueryForward(g_environment, device);
}
int32_t TTAPIQueryDoNotDisturb(const char* device) {
    return ctdriver::CTAPIQueryForward(g_environment, device);
}
int32_t TTAPISetForward(const char* device, int32_t indicator, int32_t type, const char* destination) {
    return ctdriver::CTAPISetForward(g_environment, device, indicator, type, destination);
}
int32_t TTAPIGetForward(const char* device, int32_t type, void* record) {
    return ctdriver::CTAPIGetForward(g_environment, device, type, record);
}
int32_t TTAPISetDoNotDisturb(const char* device, int32_t indicator) {
    return ctdriver::CTAPISetDoNotDisturb(g_environment, device, indicator);
}
int32_t TTAPIGetDoNotDisturb(const char* device) {
    return ctdriver::CTAPIGetDoNotDisturb(g_environment, device);
}

// ---- status and information
int32_t TTAPISnapshotDeviceState(const char* device) {
    return guarded<int32_t>(-1, [&] { return g_environment.CTAPISnapshotDeviceState(device); });
}
int32_t TTAPIGetDeviceInformation(const char* device, char** information) {
    return guarded<int32_t>(-1, [&] { return g_environment.CTAPIGetDeviceInformation(device, information); });
}
int32_t TTAPIGetDeviceServices(const char* device, void** services) {
    return guarded<int32_t>(-1, [&] { return g_environment.CTAPIGetDeviceServices(device, services); });
}
int32_t TTAPIGetCallInformation(int32_t callId, void** record) {
    return guarded<int32_t>(-1, [&] { return g_environment.CTAPIGetCallInformation(callId, record); });
}
int32_t TTAPIGetCallServices(int32_t callId, int32_t* services) {
    return guarded<int32_t>(-1, [&] { return g_environment.CTAPIGetCallServices(callId, services); });
}
int32_t TTAPIGetEnvironmentServices(void** services) {
    return guarded<int32_t>(-1, [&] {
        for (uint16_t& flag : ctdriver::g_environmentServices)
            flag = 1;
        if (services)
            *services = ctdriver::g_environmentServices;
        return 0;
    });
}
int32_t TTAPIGetCallWaveIdentifier(int32_t callId, const char* device, const char* deviceClass,
                                   int32_t* waveId) {
    return guarded<int32_t>(
        -1, [&] { return g_environment.CTAPIGetWaveID(callId, device, deviceClass, waveId); });
}

// ---- digits and tones
int32_t TTAPILineMonitorDigits(int32_t callId, const char* device, int32_t mode) {
    return guarded<int32_t>(-1, [&] { return g_environment.CTAPILineMonitorDigits(callId, device, mode); });
}
int32_t TTAPILineGenerateDigit(int32_t callId, const char* device, int32_t digit, int32_t mode) {
    return guarded<int32_t>(
        -1, [&] { return g_environment.CTAPILineGenerateDigit(callId, device, digit, mode); });
}
int32_t TTAPILineMonitorTone(int32_t callId, const char* device, int32_t toneType, int32_t duration) {
    return guarded<int32_t>(
        -1, [&] { return g_environment.CTAPILineMonitorTone(callId, device, toneType, duration); });
}
int32_t TTAPILineGenerateTone(int32_t callId, const char* device, int32_t mode, void* customTone) {
    return guarded<int32_t>(
        -1, [&] { return g_environment.CTAPILineGenerateTone(callId, device, mode, customTone); });
}

// ---- park, pickup, conference transfer
int32_t TTAPIParkCall(int32_t callId, const char* device, const char* parkDevice) {
    return ctdriver::CTAPIParkCall(g_environment, callId, device, parkDevice);
}
int32_t TTAPIUnParkCall(int32_t callId, const char* parkDevice, const char* device) {
    return ctdriver::CTAPIUnParkCall(g_environment, callId, parkDevice, device);
}
int32_t TTAPIPickupCall(int32_t callId, const char* fromDevice, const char* toDevice, const char* groupId) {
    return ctdriver::CTAPIPickupCall(g_environment, callId, fromDevice, toDevice, groupId);
}
int32_t TTAPIConferenceTransfer(int32_t callId, const char* device, const char* toDevice) {
    return ctdriver::CTAPIConferenceTransfer(g_environment, callId, device, toDevice);
}

// ---- properties, host requests, diagnostics
int32_t TTAPISetEnvironmentProperty(const void* record) {
    return guarded<int32_t>(-1, [&] {
        if (!record)
            return static_cast<int32_t>(ACTE_INVALIDPARAM);
#ifdef CTDRIVER_TAPI14
        // The host's record has the first seven fields only.
        CTEnvironmentProperty p = g_environment.properties;
        std::memcpy(&p, record, sizeof(CTEnvironmentProperty14));
        g_environment.SetEnvironmentProperty(p);
#else
        g_environment.SetEnvironmentProperty(*static_cast<const CTEnvironmentProperty*>(record));
#endif
        return 0;
    });
}
void* TTAPIGetEnvironmentProperty(void) {
#ifdef CTDRIVER_TAPI14
    return guarded<void*>(nullptr, [] {
        std::memcpy(&ctdriver::g_properties14, g_environment.GetEnvironmentProperty(),
                    sizeof ctdriver::g_properties14);
        return static_cast<void*>(&ctdriver::g_properties14);
    });
#else
    return guarded<void*>(nullptr, [] { return static_cast<void*>(g_environment.GetEnvironmentProperty()); });
#endif
}
int32_t TTAPIDeviceConfiguration(const char* device) {
    return guarded<int32_t>(-1, [&] { return g_environment.CTAPIDeviceConfiguration(device); });
}
int32_t TTAPIHostRequestDevice(const char* device, const char* parameters, int32_t size) {
    return guarded<int32_t>(-1,
                            [&] { return g_environment.CTAPIHostRequestDevice(device, parameters, size); });
}
int32_t TTAPIHostRequestCall(int32_t callId, const char* device, const char* parameters, int32_t size) {
    return guarded<int32_t>(
        -1, [&] { return g_environment.CTAPIHostRequestCall(callId, device, parameters, size); });
}
int32_t TTAPIConnStatus(void) {
    return guarded<int32_t>(-1, [] { return g_environment.CTAPIConnStatus(); });
}

#ifndef CTDRIVER_TAPI14
int32_t TTAPIDialFAC(int32_t callId, const char* device, const char* fac) {
    return guarded<int32_t>(-1, [&] { return g_environment.CTAPIDialFAC(callId, device, fac); });
}
int32_t TTAPIDialCMC(int32_t callId, const char* device, const char* cmc) {
    return guarded<int32_t>(-1, [&] { return g_environment.CTAPIDialCMC(callId, device, cmc); });
}
int32_t TTAPIDeflectCallFACCMC(int32_t callId, const char* destination, const char* fac, const char* cmc) {
    return ctdriver::CTAPICiscoRedirectCallFACCMC(g_environment, callId, destination, fac, cmc);
}
int32_t TTAPIBlindTransferFACCMC(int32_t callId, const char* device, const char* destination, const char* fac,
                                 const char* cmc) {
    return ctdriver::CTAPICiscoBlindTransferFACCMC(g_environment, callId, device, destination, fac, cmc);
}
int32_t TTAPIQueryMWI(const char* device) {
    return ctdriver::CTAPIQueryMWI(g_environment, device);
}
int32_t TTAPISetMWI(const char* device, int32_t indicator) {
    return ctdriver::CTAPISetMWI(g_environment, device, indicator);
}
int32_t TTAPIGetMWI(const char* device) {
    return ctdriver::CTAPIGetMWI(g_environment, device);
}
#endif

} // extern "C"
