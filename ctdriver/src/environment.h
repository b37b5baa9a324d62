// TVelTAPIEnvironment: the driver's one state object (per loaded library): the line-API
// session, the lines with their addresses, the calls, the host's callbacks and the environment
// properties. Driver thread only (the thread that logged in).
#pragma once

#include <cstdint>

#include "ctdriver/ctdriver_api.h"
#include "objects.h"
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
constexpr uint32_t kDevCapsFirstGuess = 1002;
constexpr uint32_t kAddressCapsFirstGuess = 978;
constexpr uint64_t kReinitRetryPeriodMs = 20000;
constexpr uint64_t kReinitSleepMs = 100;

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

    // ---- events to the host
    void CreateEnvironmentEvent(const TAddrObjNode* address, int32_t systemType, int32_t event,
                                int32_t status);
    void CreateExceptionEvent(int32_t number, const char* routine, const char* text);
    // Keeps the code of the exception being handled (call inside a catch block).
    void noteException();

    // The line-API message callback.
    static void LineCallBackProc(uint32_t hDevice, uint32_t message, uintptr_t instance, uintptr_t p1,
                                 uintptr_t p2, uintptr_t p3);

private:
    uint32_t initializeSession();
    // Lets the host's loop handle what is ready, then sleeps `ms`.
    static void pumpAndSleep(uint64_t ms);
    uint32_t discoverAddress(TLineObjNode* line, uint32_t addressId);
    void endFailedLogin();

    int32_t asyncMaskSet_ = 0;
};

// Gives an address its final name from its address text, its line's name and ids.
void CTAPIValidateAddress(TAddrObjNode* address);
// Copies the text between the first `open` and the next `close` of `source` into `dest`
// (at most 63 characters); 1 when copied, else 0 and `dest` empty.
int StripCString(const char* source, char (&dest)[kNameSize], char open, char close);
// Derives the 63 service flags of an address from its (adjusted) capabilities and its line's.
void DeriveAddressServices(TAddrObjNode* address);
// The capability trace of an address and its line.
void TraceCapabilities(const TAddrObjNode* address);

} // namespace ctdriver
