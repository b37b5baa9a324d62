// The CT driver's exported interface (libvstapi2x.so, libvstapi14.so): result codes, the records
// handed to the host's callbacks, the export signatures and pointer types for binding them by name.
//
// Threads: every export is called on the thread that called TTAPILoginServer; that thread runs
// an event loop (platform/loop.h), through which the line API delivers its messages. Callbacks run
// on that thread, also from within exports that wait.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef CTDRIVER_API
// Keeps the exports visible when the library is built with hidden symbols by default. Because of
// the surrounding check, a build can define the macro itself beforehand, for example as empty.
#define CTDRIVER_API __attribute__((visibility("default")))
#endif

// ---- results
enum {
    // Success is 0 and each failure is negative, so a host can test for a value below zero. The
    // numbering has gaps (-3 and -6 to -9 are not defined), so don't index a table with it. Hosts
    // compile these values in, which means an existing code must keep its number.
    ACTE_SUCCESS = 0,
    ACTE_FAILURE = -1,
    ACTE_NOSESSION = -2,
    ACTE_INVALIDPARAM = -4,
    ACTE_NOSERVICE = -5,
    ACTE_TIMEOUT = -10,
    ACTE_CTFAILURE = -11,
    ACTE_INVALIDDEST = -12,
    ACTE_INVALIDDEVICE = -13,
    ACTE_INVALIDACTIVECALL = -14,
    ACTE_INVALIDHELDCALL = -15,
    ACTE_INVALIDCALLSTATE = -16,
    ACTE_INVALIDDEVICESTATE = -17,
    ACTE_NORESOURCE = -18
};

// ---- monitor types
enum { MT_MONITOR = 1, MT_CONTROL = 2 };

// ---- environment events
enum { SEVT_SYSTEM = 1, SEVT_LOGIN = 2, SEVT_MONITOR = 3, SEVT_DEVICE = 4 };
// These numbers are not unique across the header: 101 is also PEVT_FEATURE_STATE and 10 is also
// DEVT_ONHOLD. A value can only be read together with the kind of record and the field it came
// from.
enum {
    EEVT_RESTART = 8,
    EEVT_ON = 10,
    EEVT_OFF = 11,
    EEVT_INSERVICE = 96,
    EEVT_OUTOFSERVICE = 97,
    EEVT_CREATED = 100,
    EEVT_DELETED = 101
};

// ---- line events: the process type (PT) and event type (ET) of a line event record
enum {
    // Process types run from 101 to 110 and the event types below from 1 to 32, so the two ranges
    // don't overlap, and a swapped pair in a line event record is easy to spot.
    PEVT_FEATURE_STATE = 101,
    PEVT_NORMAL_STATE = 102,
    PEVT_TRANSFERRED_STATE = 103,
    PEVT_CONFERENCED_STATE = 104,
    PEVT_DIVERTED_STATE = 105,
    PEVT_INFORMATION_CHANGE = 110
};
// Plain codes, not bits: DEVT_RINGINGIN (3) is not a mix of 1 and 2. Compare them for equality.
// The gaps, such as 6 and 15 to 27, mean that a table indexed by these values needs a default for
// undefined entries.
enum {
    DEVT_ONHOOK = 1,
    DEVT_OFFHOOK = 2,
    DEVT_RINGINGIN = 3,
    DEVT_RINGINGOUT = 4,
    DEVT_CONNECTED = 5,
    DEVT_DEVICEFAILURE = 7,
    DEVT_NOSTATE = 8,
    DEVT_UNDEFINED = 9,
    DEVT_ONHOLD = 10,
    DEVT_FAIL = 11,
    DEVT_DIALING = 12,
    DEVT_PROCEEDING = 13,
    DEVT_CALLTONECHANGED = 14,
    DEVT_MSGWAITINGIND = 28,
    DEVT_DONOTDISTURB = 30,
    DEVT_FORWARDING = 32
};

// ---- media events: the event (E) of a media record
enum { MEVT_DIGIT_MON = 201, MEVT_DIGIT_GEN = 202, MEVT_TONE_MON = 203 };

// ---- call states: the state of a call, as the call information record gives it
enum {
    // Each state except this one is a single bit, so a set of states can be tested with one mask:
    // CALLST_CONNECTED | CALLST_HELD is 48 and matches either state. CALLST_NONE is 0 and matches
    // no mask, so it needs its own comparison. Bit 64 is not used here, although the device states
    // below do use it.
    CALLST_NONE = 0, // a new call, no state yet
    CALLST_DIALTONE = 1,
    CALLST_DIALING = 2,
    CALLST_PROCEEDING = 4,
    CALLST_RINGING = 8,          // offered to the device, or ringing at the far end
    CALLST_CONNECTED = 16,       // also as a conference party
    CALLST_HELD = 32,            // also pending a transfer or a conference
    CALLST_CLEARED = 128,        // failed or disconnected, waiting for idle
    CALLST_CALLTONECHANGED = 256 // the exchange asks for a code before it goes on
};

// ---- device call states: the call state of a device, as the device information record gives it;
// also the state last reported for one call on a device
enum {
    // Device states look like the call states above but are numbered differently, so one must be
    // converted to the other and never just assigned. Dialing is 2 there and 64 here, while 2 here
    // means dial tone; 128 is cleared there and proceeding here. Only connected (16), held (32)
    // and call tone changed (256) agree. As -1 has all its bits set, DEVST_NONE would match any
    // nonzero mask, so rule it out by equality first.
    DEVST_NONE = -1, // nothing reported yet
    DEVST_FAILED = 0,
    DEVST_IDLE = 1,
    DEVST_DIALTONE = 2,
    // Offering and ringback are separate states here, whereas CALLST_RINGING covers both.
    // Converting from the call state therefore needs to know which side is ringing.
    DEVST_OFFERING = 4,
    DEVST_RINGBACK = 8,
    DEVST_CONNECTED = 16, // also conferenced
    DEVST_HELD = 32,
    DEVST_DIALING = 64,
    DEVST_PROCEEDING = 128,
    DEVST_CALLTONECHANGED = 256
};

// ---- records (all integers 32-bit little-endian, texts NUL-terminated in 64-byte fields)
typedef struct CTPartyField {
    // Holds at most 63 characters, since the terminating NUL needs the last byte. With the two
    // integers after it the struct takes 72 bytes, a size on which the line event record's layout
    // depends.
    char Number[64];
    int32_t NumberType;
    int32_t NumberStatus;
} CTPartyField;

// The size is the sum of its parts: 8 bytes for the two types, 64 of text, 12 for three ids, 7 *
// 72 = 504 for the parties and 8 for the last two integers, together 596. Each member is 4-byte
// aligned at its natural place, so no padding is added.
typedef struct CTLineEventRecord {
    int32_t PT;
    int32_t ET;
    char D[64];
    int32_t CID;
    int32_t PCID;
    int32_t SCID;
    // Seven party fields of the same shape follow one another from offset 84, each 72 bytes after
    // the one before, so IDevice starts at 516 and State at 588. Inserting or reordering a party
    // shifts what follows for each host already built.
    CTPartyField Caller;
    CTPartyField Callee;
    CTPartyField CLI;
    CTPartyField DDI;
    CTPartyField OriginalCLI;
    CTPartyField OriginalDDI;
    CTPartyField IDevice;
    int32_t State;
    int32_t EC;
} CTLineEventRecord;

// Two integers, two 64-byte texts and a last integer make 8 + 128 + 4 = 140 bytes. The record has
// no size or version field, so a host can't detect a changed layout at run time.
typedef struct CTEnvironmentRecord {
    int32_t P;
    int32_t E;
    char D[64];
    char SerialNo[64];
    int32_t S;
} CTEnvironmentRecord;

// Carries neither a device nor a call id, so InvokeID is the only field by which a host can match
// a confirmation to its request.
typedef struct CTConfirmationRecord {
    int32_t InvokeID;
    int32_t Status;
    int32_t Error;
} CTConfirmationRecord;

// The only record here with members narrower than 32 bits besides text. They come last and fill
// whole multiples of four bytes, so no padding appears: 8 + 64 + 12 + 16 + 16 = 116.
typedef struct CTMediaRecord {
    int32_t E;
    int32_t C;
    char D[64];
    int32_t ED;
    int32_t ES;
    int32_t Digit;
    // Holds offsets 84 to 99, which puts Time at offset 100. Removing or shrinking it would move
    // Time.
    uint8_t Reserved[16];
    uint16_t Time[8];
} CTMediaRecord;

// Passed as an untyped pointer by TTAPIGetEnvironmentProperty and TTAPISetEnvironmentProperty,
// with no size given. Both sides must therefore agree beforehand on whether this 36-byte record or
// the 28-byte one of the 1.4 build is meant.
typedef struct CTEnvironmentProperty {
    int32_t Mode;
    int32_t TrunkDigits;
    int32_t TrunkPrefix;
    int32_t FwdNoans;
    int32_t BlindTransferType;
    int32_t ConsultationTransferType;
    int32_t AsyncConfirmationMask;
    // From here on, at offsets 28 and 32, the fields exist only in this longer record. Reading
    // them from a 1.4 record would run past its end.
    int32_t PrivateService1;
    int32_t PrivateService2;
} CTEnvironmentProperty;

// The environment property record of the 1.4 build: the first seven fields of the above.
typedef struct CTEnvironmentProperty14 {
    // The shared fields have the same order and types in both records, hence the same offsets, so
    // code that needs only these seven can read either one. A change to one struct's first seven
    // fields has to be made in the other too.
    int32_t Mode;
    int32_t TrunkDigits;
    int32_t TrunkPrefix;
    int32_t FwdNoans;
    int32_t BlindTransferType;
    int32_t ConsultationTransferType;
    int32_t AsyncConfirmationMask;
} CTEnvironmentProperty14;

#ifdef __cplusplus
// These checks stop the build when a field is added, removed or resized, or when a compiler pads
// differently. They compare total size only: swapping two int32_t fields would still pass, so
// order needs care by hand. A C host includes the header without them.
static_assert(sizeof(CTLineEventRecord) == 596, "line-event record layout");
static_assert(sizeof(CTEnvironmentRecord) == 140, "environment record layout");
static_assert(sizeof(CTConfirmationRecord) == 12, "confirmation record layout");
static_assert(sizeof(CTMediaRecord) == 116, "media record layout");
static_assert(sizeof(CTEnvironmentProperty) == 36, "environment property record layout");
static_assert(sizeof(CTEnvironmentProperty14) == 28, "1.4 environment property record layout");
#endif

// ---- callbacks
typedef void (*CTRecordCallback)(const void* record);
// Takes a level and a text, unlike the record callback above, which serves four setters with one
// untyped pointer. There the host must cast to the record type that belongs to the setter it
// registered with, since nothing in the pointer tells the types apart.
typedef void (*CTDebugCallback)(int32_t level, const char* text);

// ---- exports
#define CTDRIVER_EXPORTS_COMMON(X)                                                                           \
    X(int32_t, TMedialinePlayFile, (int32_t a, int32_t b, int32_t c, int32_t d))                             \
    X(int32_t, TTAPIAlternateCall, (int32_t heldCallId, int32_t currentCallId, const char* device))          \
    X(int32_t, TTAPIAnswerCall, (int32_t callId, const char* device))                                        \
    X(int32_t, TTAPIAnswerCallFromQueue, (int32_t callId, const char* remoteDevice, int32_t alternative))    \
    X(int32_t, TTAPIBlindTransfer, (int32_t callId, const char* device, const char* destination))            \
    X(int32_t, TTAPICallCompletion, (int32_t callId, const char* device, int32_t feature))                   \
    X(int32_t, TTAPIClearCall, (int32_t callId, const char* device))                                         \
    X(int32_t, TTAPIConferenceCall, (int32_t heldCallId, int32_t currentCallId, const char* device))         \
    X(int32_t, TTAPIConferenceTransfer, (int32_t callId, const char* device, const char* destination))       \
    X(int32_t, TTAPIConnStatus, (void))                                                                      \
    X(int32_t, TTAPIConsultationTransfer, (int32_t callId, const char* device, const char* destination))     \
    X(int32_t, TTAPIDeflectCall, (int32_t callId, const char* destination))                                  \
    X(int32_t, TTAPIDeflectCallFromQueue, (int32_t callId, const char* destination, int32_t remote))         \
    X(int32_t, TTAPIDeviceConfiguration, (const char* device))                                               \
    X(int32_t, TTAPIDeviceMonitored, (const char* device))                                                   \
    X(int32_t, TTAPIDeviceRegisterred, (const char* device))                                                 \
    X(int32_t, TTAPIDialCall, (int32_t callId, const char* device, const char* digits))                      \
    X(int32_t, TTAPIDirectTransfer, (int32_t heldCallId, int32_t currentCallId, const char* device))         \
    X(int32_t, TTAPIGetCallInformation, (int32_t callId, void** record))                                     \
    X(int32_t, TTAPIGetCallServices, (int32_t callId, int32_t * services))                                   \
    X(int32_t, TTAPIGetCallWaveIdentifier,                                                                   \
      (int32_t callId, const char* device, const char* deviceClass, int32_t* waveId))                        \
    X(const char*, TTAPIGetCurrentDeviceInList, (void))                                                      \
    X(int32_t, TTAPIGetDeviceInformation, (const char* device, char** information))                          \
    X(int32_t, TTAPIGetDeviceServices, (const char* device, void** services))                                \
    X(int32_t, TTAPIGetDoNotDisturb, (const char* device))                                                   \
    X(void*, TTAPIGetEnvironmentProperty, (void))                                                            \
    X(int32_t, TTAPIGetEnvironmentServices, (void** services))                                               \
    X(int32_t, TTAPIGetForward, (const char* device, int32_t forwardType, void* record))                     \
    X(int32_t, TTAPIHoldCall, (int32_t callId, const char* device))                                          \
    X(int32_t, TTAPIHostRequestCall,                                                                         \
      (int32_t callId, const char* device, const char* parameters, int32_t size))                            \
    X(int32_t, TTAPIHostRequestDevice, (const char* device, const char* parameters, int32_t size))           \
    X(int32_t, TTAPIIsLoggedIn, (void))                                                                      \
    X(int32_t, TTAPILineGenerateDigit, (int32_t callId, const char* device, int32_t digit, int32_t mode))    \
    X(int32_t, TTAPILineGenerateTone, (int32_t callId, const char* device, int32_t mode, void* customTone))  \
    X(int32_t, TTAPILineMonitorDigits, (int32_t callId, const char* device, int32_t mode))                   \
    X(int32_t, TTAPILineMonitorTone,                                                                         \
      (int32_t callId, const char* device, int32_t toneType, int32_t duration))                              \
    X(int32_t, TTAPILoginServer,                                                                             \
      (int32_t window, const char* user, const char* application, const char* description,                   \
       const char* password))                                                                                \
    X(int32_t, TTAPILogoutServer, (void))                                                                    \
    X(int32_t, TTAPIMakeCall, (const char* device, const char* number))                                      \
    X(int32_t, TTAPIParkCall, (int32_t callId, const char* device, const char* destination))                 \
    X(int32_t, TTAPIPickupCall,                                                                              \
      (int32_t callId, const char* fromDevice, const char* byDevice, const char* group))                     \
    X(int32_t, TTAPIQueryDoNotDisturb, (const char* device))                                                 \
    X(int32_t, TTAPIQueryForward, (const char* device))                                                      \
    X(int32_t, TTAPIReconnectCall, (int32_t heldCallId, int32_t currentCallId, const char* device))          \
    X(int32_t, TTAPIRetrieveCall, (int32_t callId, const char* device))                                      \
    X(int32_t, TTAPISetConfirmationEventCBProc, (CTRecordCallback callback))                                 \
    X(int32_t, TTAPISetDebugCBProc, (CTDebugCallback callback))                                              \
    X(int32_t, TTAPISetDoNotDisturb, (const char* device, int32_t indicator))                                \
    X(int32_t, TTAPISetEnvironmentEventCBProc, (CTRecordCallback callback))                                  \
    X(int32_t, TTAPISetEnvironmentProperty, (const void* record))                                            \
    X(int32_t, TTAPISetFirstDeviceInList, (void))                                                            \
    X(int32_t, TTAPISetForward,                                                                              \
      (const char* device, int32_t indicator, int32_t forwardType, const char* destination))                 \
    X(int32_t, TTAPISetLineEventCBProc, (CTRecordCallback callback))                                         \
    X(int32_t, TTAPISetMediaEventCBProc, (CTRecordCallback callback))                                        \
    X(int32_t, TTAPISetNextDeviceInList, (void))                                                             \
    X(int32_t, TTAPISnapshotDeviceState, (const char* device))                                               \
    X(int32_t, TTAPIStartMonitor, (const char* device, int32_t monitorType))                                 \
    X(int32_t, TTAPIStopMonitor, (const char* device))                                                       \
    X(int32_t, TTAPIStopMonitorAll, (void))                                                                  \
    X(int32_t, TTAPIUnParkCall, (int32_t callId, const char* device, const char* destination))

// Exported by the 2.x build only.
#define CTDRIVER_EXPORTS_2X(X)                                                                               \
    X(int32_t, TTAPIBlindTransferFACCMC,                                                                     \
      (int32_t callId, const char* device, const char* destination, const char* fac, const char* cmc))       \
    X(int32_t, TTAPIDeflectCallFACCMC,                                                                       \
      (int32_t callId, const char* destination, const char* fac, const char* cmc))                           \
    X(int32_t, TTAPIDialCMC, (int32_t callId, const char* device, const char* cmc))                          \
    X(int32_t, TTAPIDialFAC, (int32_t callId, const char* device, const char* fac))                          \
    X(int32_t, TTAPIGetMWI, (const char* device))                                                            \
    X(int32_t, TTAPIQueryMWI, (const char* device))                                                          \
    X(int32_t, TTAPISetMWI, (const char* device, int32_t indicator))

// The argument list arrives with its own parentheses, so the commas inside it don't split the
// macro argument. The entry for TTAPIHoldCall becomes CTDRIVER_API int32_t TTAPIHoldCall (int32_t
// callId, const char* device); with the semicolon added here, because the lists have none.
#define CTDRIVER_DECLARE_EXPORT(result, name, args) CTDRIVER_API result name args;
// Makes the matching pointer type, for instance PFN_TTAPIHoldCall, to which a host casts the
// address it looked up. As declaration and pointer type come from the same list entry, their
// signatures can't drift apart.
#define CTDRIVER_DECLARE_POINTER(result, name, args) typedef result(*PFN_##name) args;
// Expanded inside extern "C", so the names stay unmangled and can be looked up as written. The
// seven 2.x exports are declared whichever build the host uses; a declaration alone needs no
// symbol, but a host that loads the 1.4 library must expect the lookup of those names to fail. A
// new export needs only an entry in the right list. The list macros stay defined, so an including
// file can expand them again, for example to fill a table of pointers.
CTDRIVER_EXPORTS_COMMON(CTDRIVER_DECLARE_EXPORT)
CTDRIVER_EXPORTS_2X(CTDRIVER_DECLARE_EXPORT)
CTDRIVER_EXPORTS_COMMON(CTDRIVER_DECLARE_POINTER)
CTDRIVER_EXPORTS_2X(CTDRIVER_DECLARE_POINTER)

#ifdef __cplusplus
}
#endif
