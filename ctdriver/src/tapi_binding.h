// The line API, bound by name from its library on first use. The driver calls these wrappers,
// never the library directly, so it loads and answers on a system without the library: a
// wrapper whose function cannot be bound returns LINEERR_OPERATIONUNAVAIL, and is not bound again.
//
// The library is $CALLPLEXA_TAPI_LIBRARY when set, else libtapisim.so in the installation's
// library folder. It is looked for once in the life of the driver and never unloaded.
//
// The 1.4 build binds the 1.4 function set: the names without the "A" suffix, lineInitialize
// instead of lineInitializeExA, and no lineNegotiateExtVersion; the 2.x build never binds
// lineInitialize.
// Driver thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/tapi.h"

namespace ctdriver {

// name, argument list with types (those of the line API's own declaration: the library is
// called through its declared function type), argument names
#define CTDRIVER_LINE_FUNCTIONS(X)                                                                           \
    X(lineAccept, (HCALL hCall, const char* info, uint32_t size), (hCall, info, size))                       \
    X(lineAddToConference, (HCALL hConfCall, HCALL hConsultCall), (hConfCall, hConsultCall))                 \
    X(lineAnswer, (HCALL hCall, const char* info, uint32_t size), (hCall, info, size))                       \
    X(lineBlindTransferA, (HCALL hCall, const char* dest, uint32_t country), (hCall, dest, country))         \
    X(lineClose, (HLINE hLine), (hLine))                                                                     \
    X(lineCompleteCall, (HCALL hCall, uint32_t * completionId, uint32_t mode, uint32_t messageId),           \
      (hCall, completionId, mode, messageId))                                                                \
    X(lineCompleteTransfer, (HCALL hCall, HCALL hConsultCall, HCALL * hConfCall, uint32_t mode),             \
      (hCall, hConsultCall, hConfCall, mode))                                                                \
    X(lineConfigDialogA, (uint32_t deviceId, void* owner, const char* deviceClass),                          \
      (deviceId, owner, deviceClass))                                                                        \
    X(lineDeallocateCall, (HCALL hCall), (hCall))                                                            \
    X(lineDevSpecific, (HLINE hLine, uint32_t addressId, HCALL hCall, void* params, uint32_t size),          \
      (hLine, addressId, hCall, params, size))                                                               \
    X(lineDialA, (HCALL hCall, const char* dest, uint32_t country), (hCall, dest, country))                  \
    X(lineDrop, (HCALL hCall, const char* info, uint32_t size), (hCall, info, size))                         \
    X(lineForwardA,                                                                                          \
      (HLINE hLine, uint32_t allAddresses, uint32_t addressId, const void* forwardList, uint32_t rings,      \
       HCALL* consultCall, const void* callParams),                                                          \
      (hLine, allAddresses, addressId, forwardList, rings, consultCall, callParams))                         \
    X(lineGenerateDigitsA, (HCALL hCall, uint32_t mode, const char* digits, uint32_t duration),              \
      (hCall, mode, digits, duration))                                                                       \
    X(lineGenerateTone,                                                                                      \
      (HCALL hCall, uint32_t mode, uint32_t duration, uint32_t numTones, const LINEGENERATETONE* tones),     \
      (hCall, mode, duration, numTones, tones))                                                              \
    X(lineGetAddressCapsA,                                                                                   \
      (HLINEAPP hApp, uint32_t deviceId, uint32_t addressId, uint32_t api, uint32_t ext,                     \
       LINEADDRESSCAPS * caps),                                                                              \
      (hApp, deviceId, addressId, api, ext, caps))                                                           \
    X(lineGetAddressStatusA, (HLINE hLine, uint32_t addressId, void* status), (hLine, addressId, status))    \
    X(lineGetCallInfoA, (HCALL hCall, LINECALLINFO * info), (hCall, info))                                   \
    X(lineGetCallStatus, (HCALL hCall, LINECALLSTATUS * status), (hCall, status))                            \
    X(lineGetDevCapsA, (HLINEAPP hApp, uint32_t deviceId, uint32_t api, uint32_t ext, LINEDEVCAPS * caps),   \
      (hApp, deviceId, api, ext, caps))                                                                      \
    X(lineGetNewCalls, (HLINE hLine, uint32_t addressId, uint32_t select, LINECALLLIST * callList),          \
      (hLine, addressId, select, callList))                                                                  \
    X(lineGetIDA,                                                                                            \
      (HLINE hLine, uint32_t addressId, HCALL hCall, uint32_t select, VARSTRING * id,                        \
       const char* deviceClass),                                                                             \
      (hLine, addressId, hCall, select, id, deviceClass))                                                    \
    X(lineGetLineDevStatus, (HLINE hLine, LINEDEVSTATUS * status), (hLine, status))                          \
    X(lineHold, (HCALL hCall), (hCall))                                                                      \
    X(lineInitialize,                                                                                        \
      (HLINEAPP * hApp, void* instance, LINECALLBACK callback, const char* name, uint32_t* numDevs),         \
      (hApp, instance, callback, name, numDevs))                                                             \
    X(lineInitializeExA,                                                                                     \
      (HLINEAPP * hApp, void* instance, LINECALLBACK callback, const char* name, uint32_t* numDevs,          \
       uint32_t* apiVersion, LINEINITIALIZEEXPARAMS* params),                                                \
      (hApp, instance, callback, name, numDevs, apiVersion, params))                                         \
    X(lineMakeCallA,                                                                                         \
      (HLINE hLine, HCALL * hCall, const char* dest, uint32_t country, const void* callParams),              \
      (hLine, hCall, dest, country, callParams))                                                             \
    X(lineMonitorDigits, (HCALL hCall, uint32_t modes), (hCall, modes))                                      \
    X(lineMonitorTones, (HCALL hCall, const LINEMONITORTONE* tones, uint32_t numEntries),                    \
      (hCall, tones, numEntries))                                                                            \
    X(lineNegotiateAPIVersion,                                                                               \
      (HLINEAPP hApp, uint32_t deviceId, uint32_t low, uint32_t high, uint32_t * version,                    \
       LINEEXTENSIONID * ext),                                                                               \
      (hApp, deviceId, low, high, version, ext))                                                             \
    X(lineNegotiateExtVersion,                                                                               \
      (HLINEAPP hApp, uint32_t deviceId, uint32_t api, uint32_t low, uint32_t high, uint32_t * version),     \
      (hApp, deviceId, api, low, high, version))                                                             \
    X(lineOpenA,                                                                                             \
      (HLINEAPP hApp, uint32_t deviceId, HLINE * hLine, uint32_t api, uint32_t ext, uintptr_t instance,      \
       uint32_t privileges, uint32_t mediaModes, const void* callParams),                                    \
      (hApp, deviceId, hLine, api, ext, instance, privileges, mediaModes, callParams))                       \
    X(lineParkA, (HCALL hCall, uint32_t mode, const char* dest, void* nonDirAddress),                        \
      (hCall, mode, dest, nonDirAddress))                                                                    \
    X(linePickupA, (HLINE hLine, uint32_t addressId, HCALL * hCall, const char* dest, const char* groupId),  \
      (hLine, addressId, hCall, dest, groupId))                                                              \
    X(linePrepareAddToConferenceA, (HCALL hConfCall, HCALL * hConsultCall, const void* callParams),          \
      (hConfCall, hConsultCall, callParams))                                                                 \
    X(lineRedirectA, (HCALL hCall, const char* dest, uint32_t country), (hCall, dest, country))              \
    X(lineSetCallPrivilege, (HCALL hCall, uint32_t privilege), (hCall, privilege))                           \
    X(lineSetStatusMessages, (HLINE hLine, uint32_t lineStates, uint32_t addressStates),                     \
      (hLine, lineStates, addressStates))                                                                    \
    X(lineSetupConferenceA,                                                                                  \
      (HCALL hCall, HLINE hLine, HCALL * hConfCall, HCALL * hConsultCall, uint32_t numParties,               \
       const void* callParams),                                                                              \
      (hCall, hLine, hConfCall, hConsultCall, numParties, callParams))                                       \
    X(lineSetupTransferA, (HCALL hCall, HCALL * hConsultCall, const void* callParams),                       \
      (hCall, hConsultCall, callParams))                                                                     \
    X(lineShutdown, (HLINEAPP hApp), (hApp))                                                                 \
    X(lineSwapHold, (HCALL hActiveCall, HCALL hHeldCall), (hActiveCall, hHeldCall))                          \
    X(lineUnhold, (HCALL hCall), (hCall))                                                                    \
    X(lineUnparkA, (HLINE hLine, uint32_t addressId, HCALL * hCall, const char* dest),                       \
      (hLine, addressId, hCall, dest))

namespace tapi {
#define CTDRIVER_DECLARE_WRAPPER(name, params, args) uint32_t name params;
CTDRIVER_LINE_FUNCTIONS(CTDRIVER_DECLARE_WRAPPER)
#undef CTDRIVER_DECLARE_WRAPPER

// The file the binding loads (or would load).
std::string libraryPath();
// How often the binding tried to load the library (0 or 1).
int loadAttempts();
} // namespace tapi

} // namespace ctdriver
