// TOnLineEventList: the requests the line API has not answered yet, and the operations that run
// over several requests. Driver thread only.
//
// An in-line entry belongs to an operation that waits for it (OnlineEventPollingState) and deletes
// it afterwards. An offline entry belongs to the host, which holds its identifier: when it ends
// (also when its deadline passes without an answer) the host gets one confirmation record and
// the entry deletes itself.
#pragma once

#include <cstdint>

#include "objects.h"
#include "sorted_array.h"

namespace platform {
class EventLoop;
}

namespace ctdriver {

class TVelTAPIEnvironment;

constexpr uint64_t kStepTimeoutMs = 5000;

// Entry status.
enum { oesPending = 0, oesFailed = 2, oesCompleted = 4, oesTimedOut = 8 };

// Process kinds.
enum {
    oepGeneral = 1,
    oepCTfr1 = 2,
    oepCTfr2 = 4,
    oepBTfr1 = 8,
    oepBTfr2 = 16,
    oepReconnect = 32,
    oepConferenceTfr = 64,
    oepGeneralStuckCall = 128,
    oepCallToggle = 256
};

struct OnLineEventNode {
    int32_t Offline = 0;
    uint32_t InlineInvokeID = 0;
    uint32_t InvokeID = 0;
    uint64_t deadline = 0; // clock ticks
    int32_t status = oesPending;
    int32_t resultCode = 0;
    int32_t Process = 0;
    int32_t step = 0;
    uint32_t DataPointer1 = 0;
    uint32_t DataPointer2 = 0;
    int32_t consultationCallId = 0; // by ID: the call may be freed while the entry waits
    TAddrObjNode* address = nullptr;
    char destination[kNameSize] = {};
    bool filed = false;
};

// The requests the multi-request operations issue and the call facts they read. The
// environment's TEnvironmentRequests answers them; a test may stand in for one. Each request
// gives the line API's raw result (a request identifier or an error).
class TProcessRequests {
public:
    virtual uint32_t DialCall(OnLineEventNode* entry) = 0;       // destination on DataPointer2
    virtual uint32_t MakeCall(OnLineEventNode* entry) = 0;       // new handle into DataPointer2
    virtual uint32_t DirectTransfer(OnLineEventNode* entry) = 0; // DataPointer1 to DataPointer2
    virtual uint32_t RetrieveCall(OnLineEventNode* entry, uint32_t hCall) = 0;
    // The line API's call state of `hCall`, or 0 when it cannot be read.
    virtual uint32_t CallState(uint32_t hCall) = 0;
    // Processes a call that turned out to be gone as idle.
    virtual void CallGoneIdle(OnLineEventNode* entry, uint32_t hCall) = 0;
    // Runs the stuck-call diagnostics for an entry.
    virtual void StuckCallDiagnostics(OnLineEventNode* entry) = 0;

protected:
    ~TProcessRequests() = default;
};

// The requests as the environment issues them.
class TEnvironmentRequests : public TProcessRequests {
public:
    explicit TEnvironmentRequests(TVelTAPIEnvironment& environment) : env_(environment) {}
    uint32_t DialCall(OnLineEventNode* entry) override;
    uint32_t MakeCall(OnLineEventNode* entry) override;
    uint32_t DirectTransfer(OnLineEventNode* entry) override;
    uint32_t RetrieveCall(OnLineEventNode* entry, uint32_t hCall) override;
    uint32_t CallState(uint32_t hCall) override;
    void CallGoneIdle(OnLineEventNode* entry, uint32_t hCall) override;
    void StuckCallDiagnostics(OnLineEventNode* entry) override;

    virtual ~TEnvironmentRequests() = default;

protected:
    TVelTAPIEnvironment& env_;
};

class TOnLineEventList {
public:
    TOnLineEventList(TVelTAPIEnvironment& environment, TProcessRequests& processRequests)
        : requests(&processRequests), environment_(environment) {}
    ~TOnLineEventList() { Clear(); }
    TOnLineEventList(const TOnLineEventList&) = delete;
    TOnLineEventList& operator=(const TOnLineEventList&) = delete;

    // `extra` is the destination text (kinds 2, 4, 8, 16, 64) or the consultation call (kind 32).
    OnLineEventNode* GenerateOnLineEvent(uint32_t identifier, int32_t kind, uint32_t first = 0,
                                         uint32_t second = 0, const void* extra = nullptr,
                                         TAddrObjNode* address = nullptr);
    OnLineEventNode* GenerateOfflineEvent(uint32_t identifier, int32_t kind, uint32_t first = 0,
                                          uint32_t second = 0, const void* extra = nullptr,
                                          TAddrObjNode* address = nullptr);
    OnLineEventNode* GenerateInLineEvent(int32_t kind, int32_t offline, uint32_t first = 0,
                                         uint32_t second = 0, const void* extra = nullptr,
                                         TAddrObjNode* address = nullptr);
    // False when the identifier is refused (0 or already filed); the entry stays the caller's.
    bool AddInLineEventToList(OnLineEventNode* entry, uint32_t identifier);
    void DeleteInlineEvent(OnLineEventNode* entry);
    void DeleteOnlineEvent(OnLineEventNode* entry);
    void AddOnLineEventLink(OnLineEventNode* entry);
    void DeleteOnLineEventLink(OnLineEventNode* entry);
    OnLineEventNode* FindInvokeID(uint32_t key) const;

    // Lets the thread's loop run until the entry ends or its deadline passes; the status.
    int32_t OnlineEventPollingState(OnLineEventNode* entry);
    void SetOnlineEventState(OnLineEventNode* entry, uint32_t result);
    void ProcessEventResult(OnLineEventNode* entry, uint32_t result);
    void SetOnlineEventStatus(OnLineEventNode* entry, int32_t status, int32_t code);
    // Ends every offline entry whose deadline has passed (status 8, confirmed to the host).
    void ExpireOfflineEvents(uint64_t now);
    void Clear();
    // Entries outlive the lines and calls of a session; they let go of them when those are freed.
    void ForgetObjects();
    // The same for the addresses of one line that is about to be freed.
    void ForgetLine(const TLineObjNode* line);

    // After request result `r` of an operation whose confirmation bit is `bit`: the operation's
    // result (a mapped error, an invoke id, or the outcome of waiting in line).
    int32_t RequestRule(uint32_t r, uint32_t bit);
    // The same for park, unpark and pickup, which follow the property mode instead of the mask.
    int32_t RequestRuleByMode(uint32_t r);

    int Count() const { return entries_.Count(); }
    // The entry at `index` in key order, or null.
    OnLineEventNode* EntryAt(int index) const {
        return index < 0 ? nullptr
                         : static_cast<OnLineEventNode*>(entries_.ItemAt(static_cast<uint32_t>(index)));
    }
    // Never null.
    TProcessRequests* requests;

private:
    OnLineEventNode* create(uint32_t identifier, int32_t kind, uint32_t first, uint32_t second,
                            const void* extra, TAddrObjNode* address, int32_t offline);
    void file(OnLineEventNode* entry);
    void storeData(OnLineEventNode* entry, int32_t kind, uint32_t first, uint32_t second, const void* extra,
                   TAddrObjNode* address);
    void advance(OnLineEventNode* entry);
    void complete(OnLineEventNode* entry, const char* text);
    void waitForDialTone(OnLineEventNode* entry, const char* prefix);
    void transferWhenRinging(OnLineEventNode* entry, const char* prefix, bool dialingWaits, int32_t next);
    int32_t waitInLine(uint32_t r);
    void watchOffline();
    void stopWatchingOffline();

    TVelTAPIEnvironment& environment_;
    TSortedArray entries_{TSortedArray::Keys::Unsigned};
    platform::EventLoop* timerLoop_ = nullptr;
    uint64_t timer_ = 0;
    uint64_t timerDue_ = 0;
};

// The result code of a request outcome: the entry status (4 done, 8 timed out, 2 failed with
// `value`) mapped to 0 or an ACTE_ code.
int32_t ConvertResult(int32_t status, uint32_t value);

// Bits of the asynchronous-confirmation mask.
enum : uint32_t {
    kConfirmAnswer = 0x1,
    kConfirmClear = 0x2,
    kConfirmHold = 0x4,
    kConfirmRetrieve = 0x8,
    kConfirmMakeCall = 0x10,
    kConfirmDial = 0x20,
    kConfirmDeflect = 0x40,
    kConfirmConsultationTransfer = 0x80,
    kConfirmBlindTransfer = 0x100,
    kConfirmDirectTransfer = 0x200,
    kConfirmConference = 0x400,
    kConfirmReconnect = 0x800,
    kConfirmAlternate = 0x1000,
    kConfirmCallCompletion = 0x2000,
    kConfirmConferenceTransfer = 0x4000,
    kConfirmDeviceRequest = 0x8000,
    kConfirmCallRequest = 0x10000
};

// Bits of PrivateService1.
enum : uint32_t {
    kPsRedirect = 0x1,
    kPsSwapHold = 0x2,
    kPsMonitorStart1 = 0x4,
    kPsMonitorStart2 = 0x8,
    kPsStuckCallDiagnostics = 0x10,
    kPsNoStuckCallIdle = 0x20,
    kPsAlternate = 0x40,
    kPsConnectedProcessing = 0x80,
    kPsConnectedOnly = 0x100
};

} // namespace ctdriver
