// Lines, addresses, calls and connections: the driver's picture of the telephone system, and
// who owns and frees what. Driver thread only.
//
// A connection (one call on one address) is shared by the address and the call: each keeps a node
// that refers to it and the connection links back to both. It is freed when the last of the two
// lets go of it, also when an address or a call is freed as a whole.
#pragma once

#include <cstdint>
#include <cstring>

#include "ctdriver/ctdriver_api.h"
#include "dl_list.h"
#include "sorted_array.h"

namespace ctdriver {

constexpr size_t kNameSize = 64; // 63 characters and the NUL

// Copies at most 63 characters of `text` (null: empty) into a name field.
void copyName(char (&field)[kNameSize], const char* text);

class TAddrObjNode;
class TLineObjNode;
class TCallObj;

struct TConnection {
    uint32_t callHandle = 0;
    int32_t callId = -1;
    char device[kNameSize] = {};
    uint32_t deviceId = 0;
    int32_t addressId = -1;
    int32_t state = DEVST_NONE; // the device call state last reported for this call handle here
    int32_t merged = 0;
    int32_t conferenceFlags = 0;
    int32_t mediaStreams = 0; // 1.4 build: 0x1 transmission, 0x2 reception started
    TAddrObjNode* address = nullptr;
    TCallObj* call = nullptr;
};

struct TConnNode : TDLNode {
    TConnection* connection = nullptr;
};

// Clear frees the nodes, never the connections they refer to.
class TConnNodeList : public TOwningList<TConnNode> {
public:
    TConnNode* findByCallHandle(uint32_t callHandle) const;
    TConnNode* findByDevice(const char* device) const;
    TConnNode* findByCallId(int32_t callId) const;
};

// A device-specific request: a message type followed by its parameters; size() bytes go to the
// provider.
class TDevSpecificRequest {
public:
    static constexpr size_t kMaxSize = 276;
    TDevSpecificRequest(uint32_t messageType, uint32_t size);
    uint32_t messageType() const { return get(0); }
    uint32_t size() const { return size_; }
    uint8_t* data() { return data_; }
    uint32_t get(size_t offset) const;
    void set(size_t offset, uint32_t value);

private:
    uint8_t data_[kMaxSize] = {};
    uint32_t size_;
};

struct TForwardEntry : TDLNode {
    uint32_t stamp = 0;
    int32_t type = 0;
    int32_t on = 0;
    char destination[kNameSize] = {};
};

// At most one entry per forward type (0 to 9).
class TForwardList : public TOwningList<TForwardEntry> {
public:
    TForwardEntry* FindFwdType(int32_t type) const;
    // On 0 deletes the type and gives null; null also when no entry can be made.
    TForwardEntry* SetFwdType(int32_t type, int32_t on, const char* destination);
    int DeleteFwdType(int32_t type);
    int DeleteForwardNode(TForwardEntry* entry);
    void Clear() override;
};

struct TFeatureState {
    int32_t doNotDisturbReported = 0; // as the last forward status of the switch showed it
    int32_t doNotDisturb = 0;
    int32_t messageWaiting = 0;
    TForwardList forwards;
    uint32_t generation = 0; // of the forward statuses merged
    void clear() {
        doNotDisturbReported = 0;
        doNotDisturb = 0;
        messageWaiting = 0;
        forwards.Clear();
    }
};

struct TLineCaps {
    uint32_t dwBearerModes = 0, dwMaxRate = 0, dwGenerateToneModes = 0, dwGenerateToneMaxNumFreq = 0,
             dwGenerateDigitModes = 0, dwMonitorToneMaxNumEntries = 0, dwMonitorToneMaxNumFreq = 0,
             dwMonitorDigitModes = 0, dwDevCapFlags = 0, dwMaxNumActiveCalls = 0, dwAnswerMode = 0,
             dwRingModes = 0, dwLineStates = 0, dwLineFeatures = 0, dwMediaModes = 0, dwStringFormat = 0;
};

struct TAddressCaps {
    uint32_t dwAddressSharing = 0, dwAddressStates = 0, dwCallInfoStates = 0, dwCallStates = 0,
             dwAddrCapFlags = 0, dwCallFeatures = 0, dwTransferModes = 0, dwParkModes = 0, dwForwardModes = 0,
             dwMaxForwardEntries = 0, dwMaxSpecificEntries = 0, dwMinFwdNumRings = 0, dwMaxFwdNumRings = 0,
             dwMaxCallCompletions = 0, dwCallCompletionConds = 0, dwCallCompletionModes = 0,
             dwAddressFeatures = 0, dwCallFeatures2 = 0, dwAvailableMediaModes = 0, dwMaxNumActiveCalls = 0,
             dwMaxNumOnHoldCalls = 0, dwMaxNumOnHoldPendingCalls = 0, dwMaxNumConference = 0,
             dwMaxNumTransConf = 0, dwRemoveFromConfCaps = 0, dwMaxNoAnswerTimeout = 0;
};

struct TMarriageRecord {
    uint32_t tick = 0;
    int32_t callId = -1;
    char text1[kNameSize] = {};
    char text2[kNameSize] = {};
    char text3[kNameSize] = {};
};

constexpr int kServiceCount = 63;

class TAddrObjNode : public TDLNode {
public:
    TAddrObjNode(TLineObjNode* line, int32_t addressId);
    ~TAddrObjNode() override; // lets go of its connections

    TLineObjNode* line;
    int32_t addressId;
    int32_t monitored = 0;
    char name[kNameSize] = {};
    uint16_t services[kServiceCount] = {};
    TAddressCaps caps;
    TMarriageRecord marriage;
    TConnection* lastOffered = nullptr;
    TFeatureState features;
    int32_t deviceCallState = DEVST_NONE;
    int32_t mediaStreamState = 0;
    TCallObj* lastCall = nullptr;
    TCallObj* heldCall = nullptr;
    TConnNodeList connections;
    TDevSpecificRequest streamControl{3, 276};
    TDevSpecificRequest redirectReset{7, 32};
    TDevSpecificRequest swapHold{6, 8};
    TDevSpecificRequest blindTransferFacCmc{13, 88};
    TDevSpecificRequest redirectFacCmc{12, 88};
    TAddrObjNode* olderDuplicate = nullptr;
    TAddrObjNode* newerDuplicate = nullptr;

    // The first connection of call `callId` here, or on an older address of the same name.
    TConnNode* findCallConnection(int32_t callId) const;
    // Device call state idle, not monitored, no stream, no last or held call, features cleared.
    void resetMonitoringState();
    // Joins the older and newer duplicates to each other.
    void unlinkDuplicates();
};

class TAddrList : public TOwningList<TAddrObjNode> {};

class TLineObjNode : public TDLNode {
public:
    TLineObjNode() = default;
    explicit TLineObjNode(int32_t id) : deviceId(id) {}

    int32_t deviceId = -1;
    uint32_t lineHandle = 0;
    uint32_t apiVersion = 0;
    uint32_t extVersion = 0;
    uint32_t dwPermanentLineID = 0;
    char name[kNameSize] = {};
    char SerialNo[kNameSize] = {};
    uint8_t extensionId[16] = {};
    int32_t monitorType = 0;
    int32_t inService = 0;
    TLineCaps caps;
    TAddrList addresses;
    int32_t deviceCallState = DEVST_NONE;
    TCallObj* lastCall = nullptr;
    TCallObj* heldCall = nullptr;

    bool hasMonitoredAddress() const;
    // The address with the line API's address id `id`, or null.
    TAddrObjNode* addressById(uint32_t id) const;
};

// The lines, with the address-name map and the line-handle map.
class TLineList : public TOwningList<TLineObjNode> {
public:
    TLineList();
    ~TLineList() override;
    void Clear() override; // frees the lines; empties both maps

    TSortedArray addressNames{TSortedArray::Keys::Text};
    TSortedArray LineHandles{TSortedArray::Keys::Unsigned};

    TAddrObjNode* addressByName(const char* name) const;
    TLineObjNode* lineByHandle(uint32_t handle) const;
    TLineObjNode* lineByDeviceId(int32_t deviceId) const;
    // Takes the line's addresses out of the name map (an older address of the same name gets its
    // name back) and its handle out of the handle map, so no entry outlives the line.
    void forgetLine(TLineObjNode* line);
};

struct TPartySlot {
    char number[kNameSize] = {};
    int32_t type = -1;
    int32_t status = 1;
};

// The slot names one of the call's own devices: its number, of the own type and status.
void ownParty(TPartySlot& slot, const char* own);

enum PartyIndex {
    pCallee,
    pCaller,
    pCLI,
    pDDI,
    pOriginalCLI,
    pOriginalDDI,
    pHoldingDevice,
    pIDevice,
    kPartyCount
};

class TCallObj : public TDLNode {
public:
    ~TCallObj() override; // lets go of its connections

    int32_t CallID = -1;
    int32_t state = CALLST_NONE;
    TPartySlot parties[kPartyCount];
    int32_t PCID = -1;
    int32_t SCID = -1;
    TConnNodeList connections;
    int32_t pendingCause = -1;
    int32_t lastCause = -1;
    uint32_t bearerMode = 0, rate = 0, mediaMode = 0, callParamFlags = 0;
    uint32_t dialParams[4] = {}; // pause, speed, digit duration, wait for dial tone
    uint32_t origin = 0;
    uint32_t trunk = 0xFFFFFFFFu;
    int32_t incoming = 0;
    int32_t outgoing = 0;
    char callerIdText[kNameSize] = {};
    char calledIdText[kNameSize] = {};
    int32_t digitMode = 0; // of the last digit or tone operation
    int32_t lastDigit = 0;
    int32_t holdMarker = 0;     // -1 when the last hold was pending a transfer or a conference
    int32_t conferenceCall = 0; // 1 once seen with a conference origin

    // True when the call has no connection, or none of its connections is linked to an address:
    // the call is then no longer seen on any device.
    bool detachedFromAddresses() const;
    // The call handle of this call on `device`, or 0.
    uint32_t callHandleOn(const char* device) const;
};

class TCallList : public TOwningList<TCallObj> {
public:
    TCallObj* byCallId(int32_t callId) const;
    // The first node over all calls whose connection has `callHandle`.
    TConnNode* connectionByCallHandle(uint32_t callHandle) const;
};

// Links a new connection of `call` on `address` into both lists.
TConnection* attachConnection(TAddrObjNode* address, TCallObj* call, uint32_t callHandle);
// Drops a connection from the address side: frees it when the call no longer refers to it.
void dropFromAddress(TAddrObjNode* address, TConnNode* node);
// Drops it from the call side: frees it when the address no longer refers to it, and frees the
// call (out of `calls`) when no connection of it is linked to an address any more.
void dropFromCall(TCallList& calls, TCallObj* call, TConnNode* node);

} // namespace ctdriver
