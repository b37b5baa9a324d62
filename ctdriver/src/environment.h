// TVelTAPIEnvironment: the driver's one state object (per loaded library): the line-API
// session, the lines with their addresses, the calls, the host's callbacks and the environment
// properties. Driver thread only (the thread that logged in).
#pragma once

#include <cstdint>

#include "build_config.h"
#include "ctdriver/ctdriver_api.h"
#include "line_buffers.h"
#include "objects.h"
#include "pending.h"
#include "platform/tapi.h"

namespace ctdriver {

// Codes kept in the last-exception field for what the guards catch.
constexpr uint32_t kExceptionGeneral = 0xE0000001u;
constexpr uint32_t kExceptionNoMemory = 0xE0000002u;

// Versions offered to the line API.
#ifdef CTDRIVER_TAPI14
constexpr uint32_t kDriverApiVersion = 0x00010004;
#else
constexpr uint32_t kDriverApiVersion = 0x00020000;
#endif
constexpr uint32_t kLowestLineVersion = 0x00010003;
constexpr uint32_t kHighestLineVersion = 0x00020001;
constexpr uint32_t kHighestExtVersion = 0x80000000;
constexpr uint64_t kReinitRetryPeriodMs = 20000;
constexpr uint64_t kReinitSleepMs = 100;

// The description of an exception report: `format` with up to six values, each shown as 32
// bits, and the report's number (0 without).
struct TExceptionText {
    const char* format;
    uint32_t values[6];
    const int32_t* number = nullptr;
};
template <typename... V> TExceptionText describe(const char* format, V... values) {
    static_assert(sizeof...(V) <= 6);
    return {format, {static_cast<uint32_t>(values)...}};
}

class TVelTAPIEnvironment {
public:
    TVelTAPIEnvironment();
    ~TVelTAPIEnvironment(); // logs out when still logged in
    TVelTAPIEnvironment(const TVelTAPIEnvironment&) = delete;
    TVelTAPIEnvironment& operator=(const TVelTAPIEnvironment&) = delete;

    // The one current instance, reached by the line callback.
    static TVelTAPIEnvironment* current();

    // ---- fields
    int32_t loggedIn = 0;
    uint32_t lastException = 0;
    CTRecordCallback environmentCallback = nullptr;
    CTRecordCallback confirmationCallback = nullptr;
    CTRecordCallback mediaCallback = nullptr;
    TAddrObjNode* walkCursor = nullptr;
    int32_t callIdCounter = 0;
    char appName[kNameSize] = {};
    HLINEAPP usageHandle = 0;
    uint32_t apiVersion = kDriverApiVersion;
    TLineList lines;
    TCallList calls;
    CTDebugCallback debugCallback = nullptr;
    CTRecordCallback lineCallback = nullptr;
    CTEnvironmentProperty properties{};
    TEnvironmentRequests processRequests{*this};
    TOnLineEventList pending{*this, processRequests};
    // The order in which blind (bttHOLD 1, bttSETUP 2, bttBLIND 4) and consultation (cttHOLD 1,
    // cttSETUP 2) transfers try their methods.
    int32_t blindTransferOrder[3] = {2, 1, 4};
    int32_t consultationTransferOrder[2] = {2, 1};
    // The CallID of the call that the last consultation or conference transfer worked on.
    int32_t callUnderTransfer = -1;

    // ---- the exception guard of an entry point (a host operation, a line message, the expiry
    // timer, a diagnostic that must not stop its caller)
    // Each runs `body`; an exception it lets out is kept in lastException and reported as a
    // failure of `routine` (with a description, when given); the entry then gives `failure`. The
    // routines an entry calls have no guard of their own: one fault, one report.
    template <typename Body> void guarded(const char* routine, Body&& body) noexcept {
        try {
            body();
        } catch (...) {
            reportException(routine, nullptr);
        }
    }
    // `text()` gives the description; it is asked for only when there is something to report.
    template <typename Text, typename Body>
    void guarded(const char* routine, Text&& text, Body&& body) noexcept {
        try {
            body();
        } catch (...) {
            const TExceptionText t = text();
            reportException(routine, &t);
        }
    }
    template <typename R, typename Body>
    R guardedResult(const char* routine, R failure, Body&& body) noexcept {
        try {
            return body();
        } catch (...) {
            reportException(routine, nullptr);
            return failure;
        }
    }

    // ---- login and device list
    // A null name keeps the previous one; at most 63 characters are taken.
    void SetApplicationName(const char* name);
    // 0 when logged in, else the failure (a line-API error, or -1 when already logged in).
    int64_t CTAPILoginServer();
    int32_t CTAPILogoutServer();
    int32_t CTAPIStopMonitorAll();
    int32_t SetFirstDeviceInList();
    int32_t SetNextDeviceInList();
    const char* GetCurrentDeviceInList() const;

    // ---- discovery
    // Builds line `deviceId` with its addresses and appends it; 0 also when the device was
    // skipped, LINEERR_NOMEM when memory ran out (nothing of the line stays behind).
    uint32_t DiscoverLine(uint32_t deviceId);

    // ---- properties
    void SetEnvironmentProperty(const CTEnvironmentProperty& p);
    CTEnvironmentProperty* GetEnvironmentProperty();

    // ---- diagnostics
    // Copies the provider's trace files into a new "PL<date><time>" folder of the data root and
    // appends the entry's description to its "info.txt" (2.x build only).
    void LogTAPIError(OnLineEventNode* entry);
    // The call and line connection analysis, to the debug callback; always 0.
    int32_t CTAPIConnStatus();
    void LineConnStatusReport();

    // ---- host requests and device configuration
    int32_t CTAPIHostRequestDevice(const char* device, const char* parameters, int32_t size);
    int32_t CTAPIHostRequestCall(int32_t callId, const char* device, const char* parameters, int32_t size);
    int32_t CTAPIHRPlatformLogging(TAddrObjNode* address, TConnection* connection);
    int32_t CTAPIDeviceConfiguration(const char* device);

    // ---- events to the host
    void CreateEnvironmentEvent(const TAddrObjNode* address, int32_t systemType, int32_t event,
                                int32_t status);
    void CreateExceptionEvent(int32_t number, const char* routine, const char* text);
    // Nothing without a monitored address. Consumes the call's one-shot cause and IDevice.
    void CreateLineEvent(TAddrObjNode* address, TCallObj* call, int32_t processType, int32_t eventType,
                         int32_t state);
    void CreateFeatureEvent(TAddrObjNode* address, int32_t eventType, int32_t state, int32_t cause,
                            const char* text);
    void CreateForwardEvent(TAddrObjNode* address, const TForwardEntry* entry, int32_t eventType,
                            int32_t state);
    // `status` is an entry status (4, 2, 8); the record carries it mapped to a result code.
    void CreateConfirmationEvent(int32_t invokeId, int32_t status, uint32_t error);
    void CreateMediaEvent(TAddrObjNode* address, TCallObj* call, int32_t mediaEvent, int32_t eventStatus);

    // ---- calls
    // Call information of `hCall`, or null.
    LineBuffer<LINECALLINFO> CTAPIGetCallInfo(uint32_t hCall);
    int32_t NextCallID();
    // Finds, joins or creates the call object for `info` (its dwAppSpecific holds the call
    // state); `call` stays null when none could be made.
    void CTAPIAddCallToQueue(TCallObj*& call, TAddrObjNode* address, const LINECALLINFO* info);
    TCallObj* MergeCallID(const LINECALLINFO* info);
    void CTAPISetCallProperties(TCallObj* call, const LINECALLINFO* info, const TAddrObjNode* address);
    void CTAPITrunkFormat(TPartySlot& slot, uint32_t trunk);
    int CopyRedirectingID(const LINECALLINFO* info, TPartySlot& slot);
    TConnection* AddLineConnection(TAddrObjNode* address, uint32_t hCall, int32_t callId, int32_t state,
                                   TConnection* connection);
    TConnection* AddCallConnection(TCallObj* call, TAddrObjNode* address, uint32_t hCall,
                                   TConnection* connection);
    void ClearLineConnection(TConnection* connection);
    // Frees the call too when none of its connections is on an address any more.
    void ClearCallConnection(TConnection* connection);

    // ---- message processing
    // The entry routine of each line message, its one exception guard, all in dispatch.cpp:
    // each calls the message's processing below directly, and names the file it lives in.
    void CTAPIProcessLineAddressState(uint32_t hLine, uint32_t addressId, uint32_t states);
    void CTAPIProcessLineReply(uintptr_t instance, uint32_t requestId, uint32_t result);
    void CTAPIProcessLineCallState(uint32_t hCall, uintptr_t instance, uint32_t state, uint32_t detail,
                                   uint32_t privilege);
    void CTAPIProcessLineCallInfo(uint32_t hCall, uintptr_t instance, uint32_t states);
    void CTAPIProcessLineClose(uint32_t hLine, uintptr_t instance);
    void CTAPIProcessLineDeviceSpecific(uint32_t hDevice, uintptr_t instance, uintptr_t p1, uintptr_t p2,
                                        uintptr_t p3);
    void CTAPIProcessLineGenerate(uint32_t hDevice, uintptr_t instance, uintptr_t p1, uintptr_t p3);
    void CTAPIProcessLineDeviceState(uint32_t hLine, uintptr_t instance, uintptr_t p1, uintptr_t p2,
                                     uintptr_t p3);
    void CTAPIProcessLineMonitorDigits(uint32_t hDevice, uintptr_t instance, uintptr_t p1, uintptr_t p2,
                                       uintptr_t p3);
    void CTAPIProcessLineMonitorTone(uint32_t hDevice, uintptr_t instance, uintptr_t p1);
    void CTAPIProcessLineCreate(uint32_t deviceId);
    void CTAPIProcessLineRemove(uint32_t deviceId);
    // ---- call states (call_state.cpp; the 1.4 build's own in tapi14.cpp)
    // 0 processed, -1 no call information (or an unknown idle call), -13 unknown line or
    // address, -17 address not monitored.
    int32_t ProcessCallState(uint32_t hCall, uint32_t state, uint32_t detail);
    uint32_t ProcessLineCallStateIdle(uint32_t hCall, LINECALLINFO* info, TLineObjNode* line,
                                      TAddrObjNode* address);
    void ProcessLineCallStateOffering(uint32_t hCall, LINECALLINFO* info, TLineObjNode* line,
                                      TAddrObjNode* address);
    void ProcessLineCallStateDialTone(uint32_t hCall, LINECALLINFO* info, TLineObjNode* line,
                                      TAddrObjNode* address);
    void ProcessLineCallStateDialing(uint32_t hCall, LINECALLINFO* info, TLineObjNode* line,
                                     TAddrObjNode* address);
    void ProcessLineCallStateProceeding(uint32_t hCall, LINECALLINFO* info, TLineObjNode* line,
                                        TAddrObjNode* address);
    void ProcessLineCallStateRingBack(uint32_t hCall, LINECALLINFO* info, TLineObjNode* line,
                                      TAddrObjNode* address);
    void ProcessLineCallStateBusy(uint32_t hCall, LINECALLINFO* info, TLineObjNode* line,
                                  TAddrObjNode* address, uint32_t busyMode);
    void ProcessLineCallStateSpecialInfo(uint32_t hCall, LINECALLINFO* info, TLineObjNode* line,
                                         TAddrObjNode* address, uint32_t specialInfo);
    void ProcessLineCallStateConnected(uint32_t hCall, LINECALLINFO* info, TLineObjNode* line,
                                       TAddrObjNode* address);
    void ProcessLineCallStateOnHold(uint32_t hCall, LINECALLINFO* info, TLineObjNode* line,
                                    TAddrObjNode* address);
    void ProcessLineCallStateConferenced(uint32_t hCall, LINECALLINFO* info, TLineObjNode* line,
                                         TAddrObjNode* address);
    void ProcessLineCallStateDisconnected(uint32_t hCall, LINECALLINFO* info, TLineObjNode* line,
                                          TAddrObjNode* address, uint32_t mode);
    int32_t ProcessLineCallStateCallToneChange(uint32_t hCall, LINECALLINFO* info, TLineObjNode* line,
                                               TAddrObjNode* address, uint32_t toneFlags);
    // Provider notices (call_notices.cpp): 0, or -4 unknown type, -13 unknown device, -14 stream
    // already started, -17 stream not started.
    int32_t ProcessDeviceSpecific(uint32_t hDevice, uintptr_t p1, uintptr_t p2, uintptr_t p3);
    int32_t TransmissionStartProcessing(TAddrObjNode* address, uintptr_t p1, uintptr_t p2, uintptr_t p3);
    int32_t ReceptionStartProcessing(TAddrObjNode* address, uintptr_t p1, uintptr_t p2, uintptr_t p3);
    // ---- the 1.4 build's own call states and provider notices (tapi14.cpp)
    void ConnectedCause14(TCallObj* call, const LINECALLINFO* info, bool reminder);
    void ProcessLineCallStateAccepted(uint32_t hCall, LINECALLINFO* info, TLineObjNode* line,
                                      TAddrObjNode* address);
    void ProcessLineCallStateConnected14(uint32_t hCall, LINECALLINFO* info, TLineObjNode* line,
                                         TAddrObjNode* address);
    void ProcessLineCallStateOnHold14(uint32_t hCall, LINECALLINFO* info, TLineObjNode* line,
                                      TAddrObjNode* address);
    int32_t ProcessDeviceSpecific14(uint32_t hDevice, uintptr_t p1);
    // ---- call information changes (call_info.cpp)
    // Fills what arrives empty of the call information, address, call and connection of
    // `hCall`; 1 when all were found.
    int CTAPILineCallInfoAllocation(uint32_t hCall, LineBuffer<LINECALLINFO>& info, TAddrObjNode*& address,
                                    TCallObj*& call, TConnection*& connection);
    // `step` tells how far it came (the number of an exception report).
    void ProcessCallInfo(uint32_t hCall, uint32_t states, int32_t& step);

    // ---- line messages (device_messages.cpp)
    // Reports every call of the address as gone on-hook (cause 1) and gives its handles back.
    void CTAPIDeallocateCalls(TAddrObjNode* address);
    void ProcessLineClose(uint32_t hLine);
    void ProcessLineRemove(uint32_t deviceId);
    // Adds line `deviceId`: 0, or the line-API error, LINEERR_RESOURCEUNAVAIL when it brought no
    // address.
    uint32_t CTAPIProcessLineInitialize(uint32_t deviceId, TLineObjNode** out);
    void ProcessLineDeviceState(uint32_t hLine, uint32_t states);
    // The status of an open line, or null.
    LineBuffer<LINEDEVSTATUS> GetDeviceStatus(uint32_t hLine);
    // Reports message waiting and the service state of one address (or all of the line's)
    // from the line's status; `force` reports them even when unchanged.
    void AssignDeviceStatus(TLineObjNode* line, TAddrObjNode* address, int force);
    void ChangeCallState(TAddrObjNode* address, TCallObj* call, int32_t state);
    void RemoveCallFromQueue(TAddrObjNode* address, TCallObj* call);
    // Reads an address's capabilities again and stores them (the service flags stay).
    void RereadAddressCaps(TAddrObjNode* address);
    void dispatch(uint32_t hDevice, uint32_t message, uintptr_t instance, uintptr_t p1, uintptr_t p2,
                  uintptr_t p3);
    // Keeps the code of the exception being handled (call inside a catch block).
    void noteException();
    // Keeps it and reports it as a failure of `routine` (call inside a catch block).
    void reportException(const char* routine, const TExceptionText* text);

    // ---- monitoring (0, or an ACTE_ code)
    int32_t CTAPIStartMonitor(const char* device, int32_t monitorType);
    int32_t CTAPIStopMonitor(const char* device);
    int32_t CITAPIStopMonitor(TAddrObjNode* address);

    // ---- call control
    // The host operations give 0, an invoke id (confirmed later) or an ACTE_ code. The request
    // operations give the same without a process entry; as a step of a process they give the
    // line API's raw result.
    int32_t CTAPIMakeCall(const char* device, const char* destination);
    int32_t CTAPIDialCall(int32_t callId, const char* device, const char* digits);
    int32_t CTAPIDialFAC(int32_t callId, const char* device, const char* code);
    int32_t CTAPIDialCMC(int32_t callId, const char* device, const char* code);
    int32_t CTAPIAnswerCall(int32_t callId, const char* device);
    int32_t CTAPIClearCall(int32_t callId, const char* device);
    int32_t CTAPIHoldCall(int32_t callId, const char* device);
    int32_t CTAPIRetrieveCall(int32_t callId, const char* device);
    int32_t CTAPICallCompletion(int32_t callId, const char* device, int32_t feature);
    // `slot` (a process step) receives the new call's handle.
    int32_t CITAPIMakeCall(OnLineEventNode* process, TAddrObjNode* address, const char* destination,
                           uint32_t* slot);
    int32_t CITAPIDialCall(OnLineEventNode* process, uint32_t hCall, const char* digits);
    int32_t CITAPIAnswerCall(OnLineEventNode* process, uint32_t hCall);
    int32_t CITAPIClearCall(OnLineEventNode* process, uint32_t hCall);
    int32_t CITAPIHoldCall(OnLineEventNode* process, uint32_t hCall);
    int32_t CITAPIRetrieveCall(OnLineEventNode* process, uint32_t hCall);
    // A retrieve refused because the line API no longer knows the call removes the call.
    int32_t CITAPIRetrieveStuckCall(OnLineEventNode* process, uint32_t hCall, TAddrObjNode* address);
    // The request rule after request result `r` (confirmation bit `bit`), or `r` for a process.
    int32_t CompleteRequest(OnLineEventNode* process, uint32_t r, uint32_t bit);

    // A host's call on a device, as the operations find it.
    struct CallTarget {
        TAddrObjNode* address = nullptr;
        TCallObj* call = nullptr;
        uint32_t hCall = 0; // of the call's connection on this device
    };
    // 0 and the target, or: ACTE_NOSESSION; `badDevice` for a missing or unknown device;
    // ACTE_INVALIDACTIVECALL without the call on the address (or its older duplicates);
    // ACTE_INVALIDCALLSTATE when `stateOk` (may be null) refuses the call's state, tested before
    // the device's own connection is looked for, or after it with `stateLast`;
    // ACTE_INVALIDACTIVECALL without that connection; ACTE_NOSERVICE when service flag `service`
    // (-1: none) is clear.
    int32_t FindHostCall(int32_t callId, const char* device, int32_t badDevice, bool (*stateOk)(int32_t),
                         bool stateLast, int service, CallTarget& out);

    // ---- status and information (records in static buffers, valid until the next call)
    int32_t CTAPISnapshotDeviceState(const char* device);
    int32_t CTAPIGetDeviceInformation(const char* device, char** out);
    int32_t CTAPIGetCallInformation(int32_t callId, void** out);
    int32_t CTAPIGetDeviceServices(const char* device, void** out);
    int32_t CTAPIGetCallServices(int32_t callId, int32_t* out);
    int32_t CTAPIGetWaveID(int32_t callId, const char* device, const char* deviceClass, int32_t* out);
    // The status of a call, or null.
    LineBuffer<LINECALLSTATUS> GetCallStatus(uint32_t hCall);

    // ---- digits and tones
    int32_t CTAPILineMonitorDigits(int32_t callId, const char* device, int32_t mode);
    int32_t CTAPILineGenerateDigit(int32_t callId, const char* device, int32_t digit, int32_t mode);
    // `raw`: give the line API's result unmapped.
    int32_t CITAPILineGenerateDigit(int32_t raw, uint32_t hCall, const char* digits, uint32_t mode);
    int32_t CTAPILineGenerateTone(int32_t callId, const char* device, int32_t toneMode,
                                  const void* customTone);
    int32_t CTAPILineMonitorTone(int32_t callId, const char* device, int32_t toneType, int32_t duration);
    // The media messages: 0, or -18 / -13 / -14 when the call is not found.
    int32_t ProcessLineGenerate(uint32_t hCall, uint32_t reason);
    int32_t ProcessLineMonitorDigits(uint32_t hCall, uintptr_t digitAndMode);
    int32_t ProcessLineMonitorTone(uint32_t hCall, uintptr_t appSpecific);

    // The line-API message callback.
    static void LineCallBackProc(uint32_t hDevice, uint32_t message, uintptr_t instance, uintptr_t p1,
                                 uintptr_t p2, uintptr_t p3);

private:
    uint32_t initializeSession();
    // Lets the host's loop handle what is ready, then sleeps `ms`.
    static void pumpAndSleep(uint64_t ms);
    uint32_t discoverAddress(TLineObjNode* line, uint32_t addressId);
    void endFailedLogin();
    void forgetCall(TCallObj* call);

    int32_t asyncMaskSet_ = 0;
};

// A party of a host record from the driver's slot.
inline void copyParty(CTPartyField& field, const TPartySlot& slot) {
    copyName(field.Number, slot.number);
    field.NumberType = slot.type;
    field.NumberStatus = slot.status;
}

// The library's one message-waiting request body (message type 1, the lamp mode at offset 4),
// set for the lamp on or off.
TDevSpecificRequest& messageWaitingRequest(bool lampOn);
// Gives an address its final name from its address text, its line's name and ids.
void CTAPIValidateAddress(TAddrObjNode* address);
// Copies the text between the first `open` and the next `close` of `source` into `dest`
// (at most 63 characters); 1 when copied, else 0 and `dest` empty.
int StripCString(const char* source, char (&dest)[kNameSize], char open, char close);
// Derives the 63 service flags of an address from its (adjusted) capabilities and its line's.
void DeriveAddressServices(TAddrObjNode* address);
// The capability trace of an address and its line.
void TraceCapabilities(const TAddrObjNode* address);
// Stores the capability fields of `caps` into the address, voice lines and route points
// accepting before alerting.
void StoreAddressCaps(TAddrObjNode* address, const LINEADDRESSCAPS* caps);

} // namespace ctdriver
