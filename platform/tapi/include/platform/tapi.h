// The line API of the simulated switch (libtapisim.so): functions, messages, structures and
// constants, under the names the CT driver binds by name at run time.
//
// Variable-size structures follow one rule: the caller sets dwTotalSize; the library fills what
// fits, sets dwNeededSize to what the whole answer takes and dwUsedSize to what it wrote, and
// returns LINEERR_STRUCTURETOOSMALL only when dwTotalSize is below the fixed part. Texts and other
// variable parts lie behind the fixed part at the (Size, Offset) pairs, counted from the start of
// the structure; texts include their NUL.
//
// Threads: line functions may be called from any thread; messages for one application are
// delivered by the event loop of the thread that called lineInitializeExA (the "hidden window").
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef TAPISIM_API
// Default visibility keeps these symbols in the library's dynamic table even when it is built with
// hidden visibility; without that, a lookup by name fails at run time rather than at link time.
// The surrounding #ifndef lets a build supply its own definition first.
#define TAPISIM_API __attribute__((visibility("default")))
#endif

// All three handle types are the same uint32_t to the compiler, so passing an HCALL where an HLINE
// is expected compiles without a warning. The parameter names in the prototypes are the only guide
// to which one belongs where.
typedef uint32_t HLINEAPP;
typedef uint32_t HLINE;
typedef uint32_t HCALL;

// Message callback: hDevice is the line or call handle the message concerns.
typedef void (*LINECALLBACK)(uint32_t hDevice, uint32_t dwMessage, uintptr_t dwInstance, uintptr_t dwParam1,
                             uintptr_t dwParam2, uintptr_t dwParam3);

// ---- messages
enum {
    // The numbers run from 0 to 12 and then jump to 19 and 25. A table indexed by message
    // therefore needs 26 slots and must cope with the unnamed ones between. Zero is a real message
    // here, so it can't stand for "no message".
    LINE_ADDRESSSTATE = 0,
    LINE_CALLINFO = 1,
    LINE_CALLSTATE = 2,
    LINE_CLOSE = 3,
    LINE_DEVSPECIFIC = 4,
    LINE_DEVSPECIFICFEATURE = 5,
    LINE_GATHERDIGITS = 6,
    LINE_GENERATE = 7,
    LINE_LINEDEVSTATE = 8,
    LINE_MONITORDIGITS = 9,
    LINE_MONITORMEDIA = 10,
    LINE_MONITORTONE = 11,
    LINE_REPLY = 12,
    LINE_CREATE = 19,
    LINE_REMOVE = 25
};

// ---- results
#define LINEERR_INVALADDRESS 0x80000010u
// Every LINEERR_ value has the top bit set, but the functions return uint32_t, so a test such as
// `result < 0` is never true. Compare with a constant, or test `result & 0x80000000u`.
#define LINEERR_INVALCALLPARAMS 0x80000019u
#define LINEERR_INVALCALLSTATE 0x8000001Cu
#define LINEERR_INVALDIALPARAMS 0x80000025u
#define LINEERR_INVALEXTVERSION 0x80000029u
#define LINEERR_INVALLINESTATE 0x8000002Cu
#define LINEERR_INVALPARAM 0x80000032u
#define LINEERR_NODEVICE 0x80000042u
#define LINEERR_NOMEM 0x80000044u
#define LINEERR_OPERATIONUNAVAIL 0x80000049u
#define LINEERR_RESOURCEUNAVAIL 0x8000004Bu
#define LINEERR_STRUCTURETOOSMALL 0x8000004Du
#define LINEERR_REINIT 0x80000052u
#define LINEERR_INVALFEATURE 0x80000055u
// Results of the simulated switch that the driver only passes on.
#define LINEERR_BADDEVICEID 0x80000101u
// This group runs without gaps from 0x80000101 to 0x8000010A, above the highest code of the group
// before it, 0x80000055, so the two can't collide.
#define LINEERR_INCOMPATIBLEAPIVERSION 0x80000102u
#define LINEERR_INVALAPPHANDLE 0x80000103u
#define LINEERR_INVALLINEHANDLE 0x80000104u
#define LINEERR_INVALCALLHANDLE 0x80000105u
#define LINEERR_INVALPOINTER 0x80000106u
#define LINEERR_OPERATIONFAILED 0x80000107u
#define LINEERR_INVALADDRESSID 0x80000108u
#define LINEERR_UNINITIALIZED 0x80000109u
#define LINEERR_NOTOWNER 0x8000010Au

// ---- initialisation
#define LINEINITIALIZEEXOPTION_USEHIDDENWINDOW 1u

// ---- call states
#define LINECALLSTATE_IDLE 0x1u
// Each state is one bit, so the same constants serve as a single value in
// LINECALLSTATUS.dwCallState and as a set in the dwCallStates masks. OFFERING together with
// ACCEPTED, for example, is 0x6.
#define LINECALLSTATE_OFFERING 0x2u
#define LINECALLSTATE_ACCEPTED 0x4u
#define LINECALLSTATE_DIALTONE 0x8u
#define LINECALLSTATE_DIALING 0x10u
#define LINECALLSTATE_RINGBACK 0x20u
#define LINECALLSTATE_BUSY 0x40u
#define LINECALLSTATE_SPECIALINFO 0x80u
#define LINECALLSTATE_CONNECTED 0x100u
#define LINECALLSTATE_PROCEEDING 0x200u
#define LINECALLSTATE_ONHOLD 0x400u
#define LINECALLSTATE_CONFERENCED 0x800u
// The two pending holds have bits of their own and don't include ONHOLD. A test for any kind of
// held call needs 0x400 | 0x1000 | 0x2000 = 0x3400; testing 0x400 alone misses a call waiting for
// its transfer or conference to be completed.
#define LINECALLSTATE_ONHOLDPENDCONF 0x1000u
#define LINECALLSTATE_ONHOLDPENDTRANSFER 0x2000u
#define LINECALLSTATE_DISCONNECTED 0x4000u
#define LINECALLSTATE_UNKNOWN 0x8000u

// ---- call features
#define LINECALLFEATURE_ADDTOCONF 0x2u
// These bits belong in the dwCallFeatures words. They are not dense: DROP is 0x80 and the next one
// named here, HOLD, is 0x800, so take the constants and don't derive one by shifting its
// neighbour. A call offering both reports 0x880.
#define LINECALLFEATURE_ANSWER 0x4u
#define LINECALLFEATURE_BLINDTRANSFER 0x8u
#define LINECALLFEATURE_COMPLETECALL 0x10u
#define LINECALLFEATURE_COMPLETETRANSF 0x20u
#define LINECALLFEATURE_DIAL 0x40u
#define LINECALLFEATURE_DROP 0x80u
#define LINECALLFEATURE_HOLD 0x800u
#define LINECALLFEATURE_PARK 0x8000u
#define LINECALLFEATURE_PREPAREADDCONF 0x10000u
#define LINECALLFEATURE_REDIRECT 0x20000u
#define LINECALLFEATURE_SETUPCONF 0x1000000u
#define LINECALLFEATURE_SETUPTRANSFER 0x2000000u
#define LINECALLFEATURE_SWAPHOLD 0x4000000u
#define LINECALLFEATURE_UNHOLD 0x8000000u

// ---- address features and capability flags
#define LINEADDRFEATURE_FORWARD 0x1u
#define LINEADDRFEATURE_PICKUP 0x4u
#define LINEADDRFEATURE_UNPARK 0x80u
// FORWARDFWD and FORWARDDND are separate bits, not refinements contained in FORWARD: a mask of
// 0x3000 has both set and still fails a test against 0x1.
#define LINEADDRFEATURE_FORWARDFWD 0x1000u
#define LINEADDRFEATURE_FORWARDDND 0x2000u

// Capability flags go in dwAddrCapFlags and reuse numbers of the feature bits above: 0x1 is
// FWDNUMRINGS here but FORWARD in dwAddressFeatures. The compiler sees plain integers and won't
// catch a constant tested against the wrong word.
#define LINEADDRCAPFLAGS_FWDNUMRINGS 0x1u
#define LINEADDRCAPFLAGS_ORIGOFFHOOK 0x40u
#define LINEADDRCAPFLAGS_SETUPCONFNULL 0x200u
#define LINEADDRCAPFLAGS_TRANSFERHELD 0x1000u
#define LINEADDRCAPFLAGS_FWDSTATUSVALID 0x20000u
#define LINEADDRCAPFLAGS_ACCEPTTOALERT 0x100000u
#define LINEADDRCAPFLAGS_ROUTEPOINT 0x2000000u

// Bits for the dwAddressStates argument of lineSetStatusMessages; asking for both changes takes
// 0x140.
#define LINEADDRESSSTATE_FORWARD 0x40u
#define LINEADDRESSSTATE_CAPSCHANGE 0x100u

// ---- completion
#define LINECALLCOMPLCOND_BUSY 1u
#define LINECALLCOMPLCOND_NOANSWER 2u
// Modes and conditions are two masks with overlapping values: 1 means BUSY in
// dwCallCompletionConds and CAMPON in dwCallCompletionModes. lineCompleteCall takes a mode.
#define LINECALLCOMPLMODE_CAMPON 1u
#define LINECALLCOMPLMODE_CALLBACK 2u
#define LINECALLCOMPLMODE_INTRUDE 4u

// ---- forward modes
#define LINEFORWARDMODE_UNCOND 0x1u
// Each family is a base bit followed by its INTERNAL and EXTERNAL variants, one and two places to
// the left: BUSY 0x10, BUSYINTERNAL 0x20, BUSYEXTERNAL 0x40. The variants don't contain the base
// bit, so a check for any busy forwarding needs 0x70.
#define LINEFORWARDMODE_UNCONDINTERNAL 0x2u
#define LINEFORWARDMODE_UNCONDEXTERNAL 0x4u
#define LINEFORWARDMODE_BUSY 0x10u
#define LINEFORWARDMODE_BUSYINTERNAL 0x20u
#define LINEFORWARDMODE_BUSYEXTERNAL 0x40u
#define LINEFORWARDMODE_NOANSW 0x100u
#define LINEFORWARDMODE_NOANSWINTERNAL 0x200u
#define LINEFORWARDMODE_NOANSWEXTERNAL 0x400u
#define LINEFORWARDMODE_BUSYNA 0x1000u
#define LINEFORWARDMODE_BUSYNAINTERNAL 0x2000u
#define LINEFORWARDMODE_BUSYNAEXTERNAL 0x4000u
// The mode decides which address argument of linePark counts: DIRECTED parks at lpszDirAddress,
// while NONDIRECTED leaves the choice to the switch, which reports the place through
// lpNonDirAddress.
#define LINEPARKMODE_DIRECTED 0x1u
#define LINEPARKMODE_NONDIRECTED 0x2u

// ---- media, bearer, modes
#define LINEBEARERMODE_VOICE 0x1u
#define LINEMEDIAMODE_INTERACTIVEVOICE 0x4u
#define LINEMEDIAMODE_AUTOMATEDVOICE 0x8u
#define LINEADDRESSMODE_ADDRESSID 1u
#define LINEBUSYMODE_STATION 0x1u
#define LINEBUSYMODE_TRUNK 0x2u
#define LINEBUSYMODE_UNKNOWN 0x4u
#define LINEBUSYMODE_UNAVAIL 0x8u
// The request flag for a call's parameters is 0x8, whereas the capability
// LINEADDRCAPFLAGS_ORIGOFFHOOK is 0x40. Check the capability with its own constant before setting
// this one.
#define LINECALLPARAMFLAGS_ORIGOFFHOOK 0x8u
#define LINEGENERATETERM_DONE 1u
#define LINEGENERATETERM_CANCEL 2u
// The mode settles how lineCompleteTransfer ends: TRANSFER connects the two other parties,
// CONFERENCE joins all three and is the case in which lphConfCall receives a handle.
#define LINETRANSFERMODE_TRANSFER 1u
#define LINETRANSFERMODE_CONFERENCE 2u

// ---- call information
#define LINECALLORIGIN_OUTBOUND 0x1u
#define LINECALLORIGIN_INTERNAL 0x2u
#define LINECALLORIGIN_EXTERNAL 0x4u
#define LINECALLORIGIN_CONFERENCE 0x40u

#define LINECALLREASON_DIRECT 0x1u
// Forwarding has three reasons, so "was this call forwarded" is a test against 0x2 | 0x4 | 0x8 =
// 0xE rather than a comparison with one of them.
#define LINECALLREASON_FWDBUSY 0x2u
#define LINECALLREASON_FWDNOANSWER 0x4u
#define LINECALLREASON_FWDUNCOND 0x8u
#define LINECALLREASON_PICKUP 0x10u
#define LINECALLREASON_UNPARK 0x20u
#define LINECALLREASON_REDIRECT 0x40u
#define LINECALLREASON_CALLCOMPLETION 0x80u
#define LINECALLREASON_TRANSFER 0x100u
#define LINECALLREASON_REMINDER 0x200u
#define LINECALLREASON_PARKED 0x2000u
#define LINECALLREASON_CAMPEDON 0x4000u

// These go in the five ID flags words of LINECALLINFO. Look at the flags before using a party's
// text, since UNKNOWN and UNAVAIL stand for a party without an address to show.
#define LINECALLPARTYID_ADDRESS 0x8u
#define LINECALLPARTYID_UNKNOWN 0x20u
#define LINECALLPARTYID_UNAVAIL 0x40u

// dwCallStateMode can be read only together with dwCallState: 0x1 is NORMAL for a disconnected
// call, LINEBUSYMODE_STATION for a busy one and LINESPECIALINFO_NOCIRCUIT for special information.
#define LINEDISCONNECTMODE_NORMAL 0x1u
#define LINEDISCONNECTMODE_UNKNOWN 0x2u
#define LINEDISCONNECTMODE_REJECT 0x4u
#define LINEDISCONNECTMODE_PICKUP 0x8u
#define LINEDISCONNECTMODE_FORWARDED 0x10u
#define LINEDISCONNECTMODE_BUSY 0x20u
#define LINEDISCONNECTMODE_NOANSWER 0x40u
#define LINEDISCONNECTMODE_BADADDRESS 0x80u
#define LINEDISCONNECTMODE_UNREACHABLE 0x100u
#define LINEDISCONNECTMODE_CONGESTION 0x200u
#define LINEDISCONNECTMODE_INCOMPATIBLE 0x400u
#define LINEDISCONNECTMODE_UNAVAIL 0x800u
#define LINEDISCONNECTMODE_NODIALTONE 0x1000u
#define LINEDISCONNECTMODE_NUMBERCHANGED 0x2000u
#define LINEDISCONNECTMODE_OUTOFORDER 0x4000u
#define LINEDISCONNECTMODE_TEMPFAILURE 0x8000u
#define LINEDISCONNECTMODE_QOSUNAVAIL 0x10000u
#define LINEDISCONNECTMODE_BLOCKED 0x20000u
#define LINEDISCONNECTMODE_DONOTDISTURB 0x40000u

#define LINESPECIALINFO_NOCIRCUIT 0x1u
#define LINESPECIALINFO_CUSTIRREG 0x2u
#define LINESPECIALINFO_REORDER 0x4u

#define LINECALLPRIVILEGE_NONE 0x1u
#define LINECALLPRIVILEGE_MONITOR 0x2u
#define LINECALLPRIVILEGE_OWNER 0x4u

// Tells a function that takes a line, an address and a call which of them to go by. In lineGetIDA,
// for example, CALL makes hCall the one that matters.
#define LINECALLSELECT_LINE 1u
#define LINECALLSELECT_ADDRESS 2u
#define LINECALLSELECT_CALL 4u

// ---- line device states
#define LINECALLINFOSTATE_OTHER 0x1u
// Together these fill bits 0 to 30 without a gap. A LINE_CALLINFO message may report several
// changes in one mask, so test bits with `&`; comparing with `==` loses a combined report such as
// CALLERID with CALLEDID, 0x18000.
#define LINECALLINFOSTATE_DEVSPECIFIC 0x2u
#define LINECALLINFOSTATE_BEARERMODE 0x4u
#define LINECALLINFOSTATE_RATE 0x8u
#define LINECALLINFOSTATE_MEDIAMODE 0x10u
#define LINECALLINFOSTATE_APPSPECIFIC 0x20u
#define LINECALLINFOSTATE_CALLID 0x40u
#define LINECALLINFOSTATE_RELATEDCALLID 0x80u
#define LINECALLINFOSTATE_ORIGIN 0x100u
#define LINECALLINFOSTATE_REASON 0x200u
#define LINECALLINFOSTATE_COMPLETIONID 0x400u
#define LINECALLINFOSTATE_NUMOWNERINCR 0x800u
#define LINECALLINFOSTATE_NUMOWNERDECR 0x1000u
#define LINECALLINFOSTATE_NUMMONITORS 0x2000u
#define LINECALLINFOSTATE_TRUNK 0x4000u
#define LINECALLINFOSTATE_CALLERID 0x8000u
#define LINECALLINFOSTATE_CALLEDID 0x10000u
#define LINECALLINFOSTATE_CONNECTEDID 0x20000u
#define LINECALLINFOSTATE_REDIRECTIONID 0x40000u
#define LINECALLINFOSTATE_REDIRECTINGID 0x80000u
#define LINECALLINFOSTATE_DISPLAY 0x100000u
#define LINECALLINFOSTATE_USERUSERINFO 0x200000u
#define LINECALLINFOSTATE_HIGHLEVELCOMP 0x400000u
#define LINECALLINFOSTATE_LOWLEVELCOMP 0x800000u
#define LINECALLINFOSTATE_CHARGINGINFO 0x1000000u
#define LINECALLINFOSTATE_TERMINAL 0x2000000u
#define LINECALLINFOSTATE_DIALPARAMS 0x4000000u
#define LINECALLINFOSTATE_MONITORMODES 0x8000000u
#define LINECALLINFOSTATE_TREATMENT 0x10000000u
#define LINECALLINFOSTATE_QOS 0x20000000u
#define LINECALLINFOSTATE_CALLDATA 0x40000000u

// LINEDEVSTATE_ bits name changes, while the LINEDEVSTATUSFLAGS_ bits further down describe the
// present condition, and their numbers differ. CONNECTED is 0x4 here but 0x1 there, where 0x4
// means INSERVICE.
#define LINEDEVSTATE_CONNECTED 0x4u
#define LINEDEVSTATE_DISCONNECTED 0x8u
// Message waiting is two events, on and off, but a single flag in dwDevStatusFlags, where off is
// simply the flag being clear.
#define LINEDEVSTATE_MSGWAITON 0x10u
#define LINEDEVSTATE_MSGWAITOFF 0x20u
#define LINEDEVSTATE_INSERVICE 0x40u
#define LINEDEVSTATE_OUTOFSERVICE 0x80u
#define LINEDEVSTATE_MAINTENANCE 0x100u
// Asks the application to shut down its use of the API and initialise again; handles from before
// don't carry over.
#define LINEDEVSTATE_REINIT 0x40000u
#define LINEDEVSTATE_REMOVED 0x1000000u

#define LINEDEVSTATUSFLAGS_CONNECTED 0x1u
#define LINEDEVSTATUSFLAGS_MSGWAIT 0x2u
#define LINEDEVSTATUSFLAGS_INSERVICE 0x4u

#define STRINGFORMAT_ASCII 1u
// A BINARY string may contain zero bytes and need not end in one, so take its length from
// dwStringSize and never from strlen. The formats are plain values, not bits to combine.
#define STRINGFORMAT_BINARY 4u

// ---- digits and tones
#define LINEDIGITMODE_PULSE 0x1u
// DTMF and DTMFEND are separate bits: hearing both the start and the end of a digit takes 0x6 in
// dwDigitModes.
#define LINEDIGITMODE_DTMF 0x2u
#define LINEDIGITMODE_DTMFEND 0x4u
#define LINETONEMODE_CUSTOM 0x1u
// Only CUSTOM draws on the LINEGENERATETONE array given to lineGenerateTone; for the other modes
// the switch supplies the sound itself.
#define LINETONEMODE_RINGBACK 0x2u
#define LINETONEMODE_BUSY 0x4u
#define LINETONEMODE_BEEP 0x8u
#define LINETONEMODE_BILLING 0x10u

// ---- structures
typedef struct LINEINITIALIZEEXPARAMS {
    // The caller must set this before the call, 24 for this structure. Left uninitialised, it
    // tells the library a buffer size that has nothing to do with the memory behind the pointer.
    uint32_t dwTotalSize;
    uint32_t dwNeededSize;
    uint32_t dwUsedSize;
    uint32_t dwOptions;
    uint32_t dwEventHandle;
    uint32_t dwCompletionKey;
} LINEINITIALIZEEXPARAMS;

typedef struct LINEEXTENSIONID {
    uint32_t dwExtensionID0;
    uint32_t dwExtensionID1;
    uint32_t dwExtensionID2;
    uint32_t dwExtensionID3;
} LINEEXTENSIONID;

// The fixed part is 30 words, 120 bytes, so a text can begin at offset 120 at the earliest.
// Adding, removing or reordering a field moves every later one, and a driver built against the old
// layout would read the wrong words.
typedef struct LINEDEVCAPS {
    uint32_t dwTotalSize;
    uint32_t dwNeededSize;
    uint32_t dwUsedSize;
    uint32_t dwProviderInfoSize;
    uint32_t dwProviderInfoOffset;
    uint32_t dwSwitchInfoSize;
    uint32_t dwSwitchInfoOffset;
    // Distinct from the device ID used in the calls, which is an index below the count that
    // initialisation reports and can shift when devices change.
    uint32_t dwPermanentLineID;
    uint32_t dwLineNameSize;
    uint32_t dwLineNameOffset;
    uint32_t dwStringFormat;
    uint32_t dwAddressModes;
    // Address IDs count from zero, so a line with 2 addresses takes dwAddressID 0 and 1.
    uint32_t dwNumAddresses;
    uint32_t dwBearerModes;
    uint32_t dwMaxRate;
    uint32_t dwMediaModes;
    uint32_t dwGenerateToneModes;
    uint32_t dwGenerateToneMaxNumFreq;
    uint32_t dwGenerateDigitModes;
    uint32_t dwMonitorToneMaxNumEntries;
    uint32_t dwMonitorToneMaxNumFreq;
    uint32_t dwMonitorDigitModes;
    uint32_t dwDevCapFlags;
    uint32_t dwMaxNumActiveCalls;
    uint32_t dwAnswerMode;
    uint32_t dwRingModes;
    uint32_t dwLineStates;
    uint32_t dwLineFeatures;
    uint32_t dwDevSpecificSize;
    uint32_t dwDevSpecificOffset;
} LINEDEVCAPS;

// The fixed part is 32 words, 128 bytes, and describes one address of one line. It tells what the
// address can do at all; what is possible at this moment comes from LINEADDRESSSTATUS and
// LINECALLSTATUS.
typedef struct LINEADDRESSCAPS {
    uint32_t dwTotalSize;
    uint32_t dwNeededSize;
    uint32_t dwUsedSize;
    uint32_t dwLineDeviceID;
    uint32_t dwAddressSize;
    uint32_t dwAddressOffset;
    uint32_t dwAddressSharing;
    uint32_t dwAddressStates;
    uint32_t dwCallInfoStates;
    uint32_t dwCallStates;
    uint32_t dwAddrCapFlags;
    uint32_t dwCallFeatures;
    uint32_t dwTransferModes;
    uint32_t dwParkModes;
    uint32_t dwForwardModes;
    uint32_t dwMaxForwardEntries;
    uint32_t dwMaxSpecificEntries;
    // Lower and upper bounds for the dwNumRingsNoAnswer argument of lineForwardA.
    uint32_t dwMinFwdNumRings;
    uint32_t dwMaxFwdNumRings;
    uint32_t dwMaxCallCompletions;
    uint32_t dwCallCompletionConds;
    uint32_t dwCallCompletionModes;
    uint32_t dwAddressFeatures;
    // A second feature word with a numbering of its own; the LINECALLFEATURE_ constants above
    // apply to dwCallFeatures, not to this one.
    uint32_t dwCallFeatures2;
    uint32_t dwAvailableMediaModes;
    uint32_t dwMaxNumActiveCalls;
    uint32_t dwMaxNumOnHoldCalls;
    uint32_t dwMaxNumOnHoldPendingCalls;
    uint32_t dwMaxNumConference;
    uint32_t dwMaxNumTransConf;
    uint32_t dwRemoveFromConfCaps;
    uint32_t dwMaxNoAnswerTimeout;
} LINEADDRESSCAPS;

// Embedded by value in LINECALLINFO, where it takes 16 bytes; growing it shifts everything there
// from dwOrigin on.
typedef struct LINEDIALPARAMS {
    uint32_t dwDialPause;
    uint32_t dwDialSpeed;
    uint32_t dwDigitDuration;
    uint32_t dwWaitForDialtone;
} LINEDIALPARAMS;

// The fixed part is 22 words, 88 bytes. The counts are a snapshot that the next call event can
// outdate, so ask again after a message instead of keeping them.
typedef struct LINEDEVSTATUS {
    uint32_t dwTotalSize;
    uint32_t dwNeededSize;
    uint32_t dwUsedSize;
    uint32_t dwNumOpens;
    uint32_t dwOpenMediaModes;
    uint32_t dwNumActiveCalls;
    uint32_t dwNumOnHoldCalls;
    uint32_t dwNumOnHoldPendCalls;
    uint32_t dwLineFeatures;
    uint32_t dwNumCallCompletions;
    uint32_t dwRingMode;
    uint32_t dwSignalLevel;
    uint32_t dwBatteryLevel;
    uint32_t dwRoamMode;
    uint32_t dwDevStatusFlags;
    uint32_t dwTerminalModesSize;
    uint32_t dwTerminalModesOffset;
    uint32_t dwDevSpecificSize;
    uint32_t dwDevSpecificOffset;
    uint32_t dwAvailableMediaModes;
    uint32_t dwAppInfoSize;
    uint32_t dwAppInfoOffset;
} LINEDEVSTATUS;

// The fixed part is 55 words, 220 bytes, with DialParams counting as four. Texts differ from call
// to call, so a buffer that sufficed once may be short next time: when dwNeededSize exceeds
// dwTotalSize, allocate that much, set dwTotalSize again and repeat the call.
typedef struct LINECALLINFO {
    uint32_t dwTotalSize;
    uint32_t dwNeededSize;
    uint32_t dwUsedSize;
    HLINE hLine;
    uint32_t dwLineDeviceID;
    uint32_t dwAddressID;
    uint32_t dwBearerMode;
    uint32_t dwRate;
    uint32_t dwMediaMode;
    uint32_t dwAppSpecific;
    uint32_t dwCallID;
    uint32_t dwRelatedCallID;
    uint32_t dwCallParamFlags;
    // A mask of the states this call may report, not the state it is in; that one is dwCallState
    // from lineGetCallStatus.
    uint32_t dwCallStates;
    LINEDIALPARAMS DialParams;
    uint32_t dwOrigin;
    uint32_t dwReason;
    uint32_t dwCompletionID;
    uint32_t dwTrunk;
    // Five parties follow in blocks of the same shape, each 20 bytes: flags, then size and offset
    // of the address, then size and offset of the name. They start at bytes 88, 108, 128, 148 and
    // 168, so code for one party can serve the others.
    uint32_t dwCallerIDFlags;
    uint32_t dwCallerIDSize;
    uint32_t dwCallerIDOffset;
    uint32_t dwCallerIDNameSize;
    uint32_t dwCallerIDNameOffset;
    uint32_t dwCalledIDFlags;
    uint32_t dwCalledIDSize;
    uint32_t dwCalledIDOffset;
    uint32_t dwCalledIDNameSize;
    uint32_t dwCalledIDNameOffset;
    uint32_t dwConnectedIDFlags;
    uint32_t dwConnectedIDSize;
    uint32_t dwConnectedIDOffset;
    uint32_t dwConnectedIDNameSize;
    uint32_t dwConnectedIDNameOffset;
    // Redirection is the party the call was sent on to; redirecting, in the next block, is the
    // party that sent it. The names differ by three letters and the blocks have equal shape, so a
    // mix-up compiles and only shows as wrong numbers.
    uint32_t dwRedirectionIDFlags;
    uint32_t dwRedirectionIDSize;
    uint32_t dwRedirectionIDOffset;
    uint32_t dwRedirectionIDNameSize;
    uint32_t dwRedirectionIDNameOffset;
    uint32_t dwRedirectingIDFlags;
    uint32_t dwRedirectingIDSize;
    uint32_t dwRedirectingIDOffset;
    uint32_t dwRedirectingIDNameSize;
    uint32_t dwRedirectingIDNameOffset;
    uint32_t dwDisplaySize;
    uint32_t dwDisplayOffset;
    uint32_t dwDisplayableAddressSize;
    uint32_t dwDisplayableAddressOffset;
    uint32_t dwUserUserInfoSize;
    uint32_t dwUserUserInfoOffset;
    uint32_t dwCommentSize;
    uint32_t dwCommentOffset;
} LINECALLINFO;

// Forwarding: a list handed to lineForwardA (offsets from the list's start) and the entries of a
// LINEADDRESSSTATUS (offsets from the status's start).
typedef struct LINEFORWARD {
    // One entry is 24 bytes. The offsets are not relative to the entry itself, so copying entries
    // from a status into a list means recomputing each address offset for the new container.
    uint32_t dwForwardMode;
    uint32_t dwCallerAddressSize;
    uint32_t dwCallerAddressOffset;
    uint32_t dwDestCountryCode;
    uint32_t dwDestAddressSize;
    uint32_t dwDestAddressOffset;
} LINEFORWARD;

// ForwardList is declared with one element but holds dwNumEntries of them, so sizeof (32) fits a
// single entry only. The entries end at 8 + 24 * n: with two, the addresses can start at byte 56,
// and a first address "101" with its NUL makes dwTotalSize at least 60.
typedef struct LINEFORWARDLIST {
    uint32_t dwTotalSize;
    uint32_t dwNumEntries;
    LINEFORWARD ForwardList[1];
} LINEFORWARDLIST;

// The fixed part is 64 bytes. At dwForwardOffset lies an array of dwForwardNumEntries LINEFORWARD
// entries; two of them placed directly behind the fixed part fill bytes 64 to 111.
typedef struct LINEADDRESSSTATUS {
    uint32_t dwTotalSize;
    uint32_t dwNeededSize;
    uint32_t dwUsedSize;
    uint32_t dwNumInUse;
    uint32_t dwNumActiveCalls;
    uint32_t dwNumOnHoldCalls;
    uint32_t dwNumOnHoldPendCalls;
    uint32_t dwAddressFeatures;
    uint32_t dwNumRingsNoAnswer;
    uint32_t dwForwardNumEntries;
    uint32_t dwForwardSize;
    uint32_t dwForwardOffset;
    uint32_t dwTerminalModesSize;
    uint32_t dwTerminalModesOffset;
    uint32_t dwDevSpecificSize;
    uint32_t dwDevSpecificOffset;
} LINEADDRESSSTATUS;

// The general container for a returned string or binary value. With a 24-byte fixed part, the text
// "abc" takes 4 bytes with its NUL and dwNeededSize is 28; a dwTotalSize of 20 doesn't even cover
// the fixed part and gives LINEERR_STRUCTURETOOSMALL.
typedef struct VARSTRING {
    uint32_t dwTotalSize;
    uint32_t dwNeededSize;
    uint32_t dwUsedSize;
    uint32_t dwStringFormat;
    uint32_t dwStringSize;
    uint32_t dwStringOffset;
} VARSTRING;

typedef struct LINECALLSTATUS {
    uint32_t dwTotalSize;
    uint32_t dwNeededSize;
    uint32_t dwUsedSize;
    uint32_t dwCallState;
    uint32_t dwCallStateMode;
    uint32_t dwCallPrivilege;
    uint32_t dwCallFeatures;
    uint32_t dwDevSpecificSize;
    uint32_t dwDevSpecificOffset;
    uint32_t dwCallFeatures2;
    // Eight 16-bit parts in SYSTEMTIME order: year, month, day of week, day, hour, minute, second,
    // millisecond. The day of the month is therefore index 3, not 2. They bring the fixed part to
    // 56 bytes.
    uint16_t tStateEntryTime[8];
} LINECALLSTATUS;

// The handles (HCALL, 32 bits each) lie at dwCallsOffset.
typedef struct LINECALLLIST {
    // Three calls take 12 bytes of handles behind the 24 fixed ones, so dwNeededSize is 36. If it
    // exceeds dwTotalSize, the list is incomplete and has to be fetched again with a larger
    // buffer.
    uint32_t dwTotalSize;
    uint32_t dwNeededSize;
    uint32_t dwUsedSize;
    uint32_t dwCallsNumEntries;
    uint32_t dwCallsSize;
    uint32_t dwCallsOffset;
} LINECALLLIST;

// Passed to lineMonitorTones as a bare array with its count, without the size header the larger
// structures carry, so the count must match the array exactly.
typedef struct LINEMONITORTONE {
    uint32_t dwAppSpecific;
    uint32_t dwDuration;
    uint32_t dwFrequency1;
    uint32_t dwFrequency2;
    uint32_t dwFrequency3;
} LINEMONITORTONE;

typedef struct LINEGENERATETONE {
    uint32_t dwFrequency;
    uint32_t dwCadenceOn;
    uint32_t dwCadenceOff;
    uint32_t dwVolume;
} LINEGENERATETONE;

// ---- functions (the names the driver looks up)
TAPISIM_API uint32_t lineInitializeExA(HLINEAPP* lphLineApp, void* hInstance, LINECALLBACK lpfnCallback,
                                       const char* lpszFriendlyAppName, uint32_t* lpdwNumDevs,
                                       uint32_t* lpdwAPIVersion,
                                       LINEINITIALIZEEXPARAMS* lpLineInitializeExParams);
TAPISIM_API uint32_t lineShutdown(HLINEAPP hLineApp);
// Comes after initialisation and before lineOpenA for each device: the version agreed here is the
// one passed as dwAPIVersion to the capability and open calls.
TAPISIM_API uint32_t lineNegotiateAPIVersion(HLINEAPP hLineApp, uint32_t dwDeviceID, uint32_t dwAPILowVersion,
                                             uint32_t dwAPIHighVersion, uint32_t* lpdwAPIVersion,
                                             LINEEXTENSIONID* lpExtensionID);
TAPISIM_API uint32_t lineNegotiateExtVersion(HLINEAPP hLineApp, uint32_t dwDeviceID, uint32_t dwAPIVersion,
                                             uint32_t dwExtLowVersion, uint32_t dwExtHighVersion,
                                             uint32_t* lpdwExtVersion);
TAPISIM_API uint32_t lineGetDevCapsA(HLINEAPP hLineApp, uint32_t dwDeviceID, uint32_t dwAPIVersion,
                                     uint32_t dwExtVersion, LINEDEVCAPS* lpLineDevCaps);
TAPISIM_API uint32_t lineGetAddressCapsA(HLINEAPP hLineApp, uint32_t dwDeviceID, uint32_t dwAddressID,
                                         uint32_t dwAPIVersion, uint32_t dwExtVersion,
                                         LINEADDRESSCAPS* lpAddressCaps);
// dwCallbackInstance is handed back as dwInstance with messages for this line. It is
// pointer-sized, so it can carry an object's address, and that object must then outlive the open
// line.
TAPISIM_API uint32_t lineOpenA(HLINEAPP hLineApp, uint32_t dwDeviceID, HLINE* lphLine, uint32_t dwAPIVersion,
                               uint32_t dwExtVersion, uintptr_t dwCallbackInstance, uint32_t dwPrivileges,
                               uint32_t dwMediaModes, const void* lpCallParams);
TAPISIM_API uint32_t lineClose(HLINE hLine);
TAPISIM_API uint32_t lineSetStatusMessages(HLINE hLine, uint32_t dwLineStates, uint32_t dwAddressStates);
TAPISIM_API uint32_t lineGetIDA(HLINE hLine, uint32_t dwAddressID, HCALL hCall, uint32_t dwSelect,
                                VARSTRING* lpDeviceID, const char* lpszDeviceClass);
TAPISIM_API uint32_t lineGetCallInfoA(HCALL hCall, LINECALLINFO* lpCallInfo);
TAPISIM_API uint32_t lineGetLineDevStatus(HLINE hLine, LINEDEVSTATUS* lpLineDevStatus);
// The call is set up asynchronously: a LINE_REPLY message tells the outcome, so the variable
// behind lphCall has to stay valid until then and must not be a local of a function that returns
// earlier.
TAPISIM_API uint32_t lineMakeCallA(HLINE hLine, HCALL* lphCall, const char* lpszDestAddress,
                                   uint32_t dwCountryCode, const void* lpCallParams);
TAPISIM_API uint32_t lineAnswer(HCALL hCall, const char* lpsUserUserInfo, uint32_t dwSize);
TAPISIM_API uint32_t lineDrop(HCALL hCall, const char* lpsUserUserInfo, uint32_t dwSize);
// Dropping a call and giving up its handle are separate steps: lineDrop ends the call, and the
// handle remains until it is deallocated here.
TAPISIM_API uint32_t lineDeallocateCall(HCALL hCall);
TAPISIM_API uint32_t lineDevSpecific(HLINE hLine, uint32_t dwAddressID, HCALL hCall, void* lpParams,
                                     uint32_t dwSize);
TAPISIM_API uint32_t lineAccept(HCALL hCall, const char* lpsUserUserInfo, uint32_t dwSize);
TAPISIM_API uint32_t lineConfigDialogA(uint32_t dwDeviceID, void* hwndOwner, const char* lpszDeviceClass);

// ---- the 1.4 entry points (the same functions under their 1.4 names)
TAPISIM_API uint32_t lineInitialize(HLINEAPP* lphLineApp, void* hInstance, LINECALLBACK lpfnCallback,
                                    const char* lpszAppName, uint32_t* lpdwNumDevs);
// The names with and without the A suffix have the same parameters. Both are exported because a
// lookup by name matches the exact string, so a change to one signature has to be made to its twin
// too.
TAPISIM_API uint32_t lineGetDevCaps(HLINEAPP hLineApp, uint32_t dwDeviceID, uint32_t dwAPIVersion,
                                    uint32_t dwExtVersion, LINEDEVCAPS* lpLineDevCaps);
TAPISIM_API uint32_t lineGetAddressCaps(HLINEAPP hLineApp, uint32_t dwDeviceID, uint32_t dwAddressID,
                                        uint32_t dwAPIVersion, uint32_t dwExtVersion,
                                        LINEADDRESSCAPS* lpAddressCaps);
TAPISIM_API uint32_t lineOpen(HLINEAPP hLineApp, uint32_t dwDeviceID, HLINE* lphLine, uint32_t dwAPIVersion,
                              uint32_t dwExtVersion, uintptr_t dwCallbackInstance, uint32_t dwPrivileges,
                              uint32_t dwMediaModes, const void* lpCallParams);
TAPISIM_API uint32_t lineGetID(HLINE hLine, uint32_t dwAddressID, HCALL hCall, uint32_t dwSelect,
                               VARSTRING* lpDeviceID, const char* lpszDeviceClass);
TAPISIM_API uint32_t lineGetCallInfo(HCALL hCall, LINECALLINFO* lpCallInfo);
TAPISIM_API uint32_t lineMakeCall(HLINE hLine, HCALL* lphCall, const char* lpszDestAddress,
                                  uint32_t dwCountryCode, const void* lpCallParams);
TAPISIM_API uint32_t lineConfigDialog(uint32_t dwDeviceID, void* hwndOwner, const char* lpszDeviceClass);
TAPISIM_API uint32_t lineDial(HCALL hCall, const char* lpszDestAddress, uint32_t dwCountryCode);
TAPISIM_API uint32_t lineGenerateDigits(HCALL hCall, uint32_t dwDigitMode, const char* lpszDigits,
                                        uint32_t dwDuration);
TAPISIM_API uint32_t lineBlindTransfer(HCALL hCall, const char* lpszDestAddress, uint32_t dwCountryCode);
TAPISIM_API uint32_t lineRedirect(HCALL hCall, const char* lpszDestAddress, uint32_t dwCountryCode);
TAPISIM_API uint32_t lineSetupTransfer(HCALL hCall, HCALL* lphConsultCall, const void* lpCallParams);
TAPISIM_API uint32_t lineSetupConference(HCALL hCall, HLINE hLine, HCALL* lphConfCall, HCALL* lphConsultCall,
                                         uint32_t dwNumParties, const void* lpCallParams);
TAPISIM_API uint32_t linePrepareAddToConference(HCALL hConfCall, HCALL* lphConsultCall,
                                                const void* lpCallParams);
TAPISIM_API uint32_t linePark(HCALL hCall, uint32_t dwParkMode, const char* lpszDirAddress,
                              void* lpNonDirAddress);
TAPISIM_API uint32_t lineUnpark(HLINE hLine, uint32_t dwAddressID, HCALL* lphCall,
                                const char* lpszDestAddress);
TAPISIM_API uint32_t linePickup(HLINE hLine, uint32_t dwAddressID, HCALL* lphCall,
                                const char* lpszDestAddress, const char* lpszGroupID);
// lpForwardList is a const void* but takes a LINEFORWARDLIST, and lineGetAddressStatus below
// likewise takes a LINEADDRESSSTATUS as void*. The compiler checks neither, so a wrong structure
// only shows at run time.
TAPISIM_API uint32_t lineForward(HLINE hLine, uint32_t bAllAddresses, uint32_t dwAddressID,
                                 const void* lpForwardList, uint32_t dwNumRingsNoAnswer,
                                 HCALL* lphConsultCall, const void* lpCallParams);
TAPISIM_API uint32_t lineGetAddressStatus(HLINE hLine, uint32_t dwAddressID, void* lpAddressStatus);
TAPISIM_API uint32_t lineSetCallPrivilege(HCALL hCall, uint32_t dwCallPrivilege);
TAPISIM_API uint32_t lineHold(HCALL hCall);
TAPISIM_API uint32_t lineUnhold(HCALL hCall);
TAPISIM_API uint32_t lineDialA(HCALL hCall, const char* lpszDestAddress, uint32_t dwCountryCode);
TAPISIM_API uint32_t lineCompleteCall(HCALL hCall, uint32_t* lpdwCompletionID, uint32_t dwCompletionMode,
                                      uint32_t dwMessageID);
TAPISIM_API uint32_t lineGetNewCalls(HLINE hLine, uint32_t dwAddressID, uint32_t dwSelect,
                                     LINECALLLIST* lpCallList);
TAPISIM_API uint32_t lineGetCallStatus(HCALL hCall, LINECALLSTATUS* lpCallStatus);
TAPISIM_API uint32_t lineMonitorDigits(HCALL hCall, uint32_t dwDigitModes);
TAPISIM_API uint32_t lineGenerateDigitsA(HCALL hCall, uint32_t dwDigitMode, const char* lpszDigits,
                                         uint32_t dwDuration);
TAPISIM_API uint32_t lineGenerateTone(HCALL hCall, uint32_t dwToneMode, uint32_t dwDuration,
                                      uint32_t dwNumTones, const LINEGENERATETONE* lpTones);
TAPISIM_API uint32_t lineMonitorTones(HCALL hCall, const LINEMONITORTONE* lpToneList, uint32_t dwNumEntries);
// Transfers and conferences.
TAPISIM_API uint32_t lineSwapHold(HCALL hActiveCall, HCALL hHeldCall);
TAPISIM_API uint32_t lineSetupTransferA(HCALL hCall, HCALL* lphConsultCall, const void* lpCallParams);
TAPISIM_API uint32_t lineCompleteTransfer(HCALL hCall, HCALL hConsultCall, HCALL* lphConfCall,
                                          uint32_t dwTransferMode);
TAPISIM_API uint32_t lineBlindTransferA(HCALL hCall, const char* lpszDestAddress, uint32_t dwCountryCode);
TAPISIM_API uint32_t lineRedirectA(HCALL hCall, const char* lpszDestAddress, uint32_t dwCountryCode);
TAPISIM_API uint32_t lineSetupConferenceA(HCALL hCall, HLINE hLine, HCALL* lphConfCall, HCALL* lphConsultCall,
                                          uint32_t dwNumParties, const void* lpCallParams);
TAPISIM_API uint32_t linePrepareAddToConferenceA(HCALL hConfCall, HCALL* lphConsultCall,
                                                 const void* lpCallParams);
// Last step of adding a party: linePrepareAddToConference or the conference setup supplies the
// consultation call, which then joins hConfCall here.
TAPISIM_API uint32_t lineAddToConference(HCALL hConfCall, HCALL hConsultCall);
// Park, unpark and pickup.
TAPISIM_API uint32_t lineParkA(HCALL hCall, uint32_t dwParkMode, const char* lpszDirAddress,
                               void* lpNonDirAddress);
TAPISIM_API uint32_t lineUnparkA(HLINE hLine, uint32_t dwAddressID, HCALL* lphCall,
                                 const char* lpszDestAddress);
TAPISIM_API uint32_t linePickupA(HLINE hLine, uint32_t dwAddressID, HCALL* lphCall,
                                 const char* lpszDestAddress, const char* lpszGroupID);
// Forwarding.
TAPISIM_API uint32_t lineForwardA(HLINE hLine, uint32_t bAllAddresses, uint32_t dwAddressID,
                                  const void* lpForwardList, uint32_t dwNumRingsNoAnswer,
                                  HCALL* lphConsultCall, const void* lpCallParams);
TAPISIM_API uint32_t lineGetAddressStatusA(HLINE hLine, uint32_t dwAddressID, void* lpAddressStatus);

// ---- pointer types for binding by name
typedef uint32_t (*PFN_lineInitializeExA)(HLINEAPP*, void*, LINECALLBACK, const char*, uint32_t*, uint32_t*,
                                          LINEINITIALIZEEXPARAMS*);
// A looked-up symbol is cast to one of these types, so nothing compares them with the prototypes
// above; change both together. Functions without a pointer type here can use
// `decltype(&lineOpenA)` in C++, which follows the prototype by itself.
typedef uint32_t (*PFN_lineShutdown)(HLINEAPP);
typedef uint32_t (*PFN_lineNegotiateAPIVersion)(HLINEAPP, uint32_t, uint32_t, uint32_t, uint32_t*,
                                                LINEEXTENSIONID*);
typedef uint32_t (*PFN_lineNegotiateExtVersion)(HLINEAPP, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t*);
typedef uint32_t (*PFN_lineGetDevCapsA)(HLINEAPP, uint32_t, uint32_t, uint32_t, LINEDEVCAPS*);
typedef uint32_t (*PFN_lineGetAddressCapsA)(HLINEAPP, uint32_t, uint32_t, uint32_t, uint32_t,
                                            LINEADDRESSCAPS*);

#ifdef __cplusplus
}
#endif
