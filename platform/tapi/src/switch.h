// The simulated switch: line devices with addresses, applications, open lines, calls and the
// rules tests set for replies and failures. Thread safe: one lock guards the state; messages are
// posted to each application's loop and run there without the lock.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/loop.h"
#include "platform/tapi.h"
#include "platform/tapi_control.h"

namespace platform::tapisim {

// Texts of the request log: printf-style, and a text quoted with its escapes ("null" for none).
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string quoted(const char* text);

// Clears everything behind the size fields of a caller's structure before it is filled; false
// (dwNeededSize set) when it is smaller than its fixed part.
template <typename T> bool prepare(T* s) {
    if (!s)
        return false;
    uint32_t total = s->dwTotalSize;
    if (total < sizeof(T)) {
        s->dwNeededSize = sizeof(T);
        return false;
    }
    std::memset(reinterpret_cast<uint8_t*>(s) + sizeof(uint32_t), 0, sizeof(T) - sizeof(uint32_t));
    return true;
}

struct LineConfig {
    std::string name;
    std::string provider = "Simulated Switch";
    std::vector<std::string> addresses;
    uint32_t mediaModes = LINEMEDIAMODE_INTERACTIVEVOICE;
    uint32_t apiLow = 0x00010003;
    uint32_t apiHigh = 0x00020001;
    uint32_t extVersion = 0; // 0: the line offers no extension
    uint32_t permanentId = 0;
    int32_t waveIn = -1, waveOut = -1;
    uint32_t callFeatures = LINECALLFEATURE_ANSWER | LINECALLFEATURE_DROP | LINECALLFEATURE_HOLD |
                            LINECALLFEATURE_UNHOLD | LINECALLFEATURE_DIAL | LINECALLFEATURE_BLINDTRANSFER;
    uint32_t addrCapFlags = 0;
    uint32_t completionConds = 0, completionModes = 0; // LINECALLCOMPLCOND_, LINECALLCOMPLMODE_
};

class Switch {
public:
    static Switch& instance();

    Switch();
    ~Switch();

    // ---- control
    void reset();
    int addLine(const LineConfig& config);
    bool removeLine(uint32_t deviceId);
    bool setAddressText(uint32_t deviceId, uint32_t addressId, const std::string& text);
    // `redirecting` (empty: none) is the number the call was redirected from, shown in its
    // call information with `reason`.
    int incomingCall(const std::string& from, const std::string& to, uint32_t trunk, uint32_t reason,
                     const std::string& redirecting = {});
    bool farAnswer(uint32_t callId);
    // The far end of an outgoing call is busy: BUSY with LINEBUSYMODE_TRUNK or _STATION.
    bool farBusy(uint32_t callId, bool trunk);
    // On: an outgoing call with a number passes dial tone and dialing before proceeding.
    void setDialSteps(bool on);
    // On: the call states a request causes reach the application before its LINE_REPLY.
    void setStatesFirst(bool on);
    bool farDrop(uint32_t callId, uint32_t mode);
    // Digits reach the handles of connected ends that monitor digits.
    bool sendDigits(uint32_t callId, const std::string& digits);
    // `ms` of silence on a call: LINE_MONITORTONE to every handle that watches for silence of at
    // most that long.
    bool silence(uint32_t callId, uint32_t ms);
    // Puts every end of a call into `state` (LINECALLSTATE_*), as the switch might on its own.
    bool setCallState(uint32_t callId, uint32_t state);
    // The call parameters of the last lineMakeCall (empty without).
    std::vector<uint8_t> lastCallParams() const;
    bool providerNotice(uint32_t deviceId, uintptr_t p1, uintptr_t p2, uintptr_t p3);
    // The device connected or holding the call hands it to `to`: its end goes idle and `to` is
    // offered the call with LINECALLREASON_TRANSFER, redirected from the transferring device.
    bool transferCall(uint32_t callId, const std::string& to);
    // The provider's media-stream notices (LINE_DEVSPECIFIC types 1-4) for `streams` (bit 0x1
    // transmission, bit 0x2 reception) to the open lines of every end of the call.
    bool mediaStreams(uint32_t callId, bool start, uint32_t streams);
    // The switch closes every open of the line (LINE_CLOSE); call handles stay valid until
    // they are deallocated.
    bool closeLine(uint32_t deviceId);
    // Changes the caller / called / connected identifiers of a call (null: unchanged) and sends
    // LINE_CALLINFO with `states` to every handle of it.
    bool callInfoChanged(uint32_t callId, uint32_t states, const std::string* caller,
                         const std::string* called, const std::string* connected);
    // Sends any message, as the line API would, to every initialised application.
    void postRaw(uint32_t device, uint32_t message, uintptr_t p1, uintptr_t p2, uintptr_t p3);
    void setInService(bool inService);
    bool setReply(const std::string& function, int mode, uint32_t delayMs, uint32_t error);
    void fail(const std::string& function, int32_t device, int32_t address, int32_t count, uint32_t error);
    std::vector<std::string> log() const;
    void clearLog();
    void setRequestHook(tapisim_request_hook hook, void* context);
    void setWaveBinder(tapisim_wave_binder binder, void* context);
    // The switch's own forwarding of an address (mode and destination per entry; an empty
    // destination is do-not-disturb); tells the open lines with LINE_ADDRESSSTATE.
    bool setForward(uint32_t deviceId, uint32_t addressId,
                    const std::vector<std::pair<uint32_t, std::string>>& entries);

    // ---- line API (the extern "C" functions forward here)
    // `function` is the entry point called (logged, and named by failure rules).
    uint32_t initialize(HLINEAPP* app, LINECALLBACK callback, const char* name, uint32_t* numDevs,
                        uint32_t* apiVersion, LINEINITIALIZEEXPARAMS* params,
                        const char* function = "lineInitializeExA");
    uint32_t shutdown(HLINEAPP app);
    uint32_t negotiateApi(HLINEAPP app, uint32_t device, uint32_t low, uint32_t high, uint32_t* version,
                          LINEEXTENSIONID* ext);
    uint32_t negotiateExt(HLINEAPP app, uint32_t device, uint32_t api, uint32_t low, uint32_t high,
                          uint32_t* version);
    uint32_t devCaps(HLINEAPP app, uint32_t device, uint32_t api, uint32_t ext, LINEDEVCAPS* caps);
    uint32_t addressCaps(HLINEAPP app, uint32_t device, uint32_t address, uint32_t api, uint32_t ext,
                         LINEADDRESSCAPS* caps);
    uint32_t open(HLINEAPP app, uint32_t device, HLINE* line, uint32_t api, uintptr_t instance,
                  uint32_t privileges, uint32_t mediaModes);
    uint32_t close(HLINE line);
    uint32_t setStatusMessages(HLINE line, uint32_t lineStates, uint32_t addressStates);
    uint32_t getId(HLINE line, uint32_t address, HCALL call, uint32_t select, VARSTRING* out,
                   const char* deviceClass);
    uint32_t callInfo(HCALL call, LINECALLINFO* info);
    // The fixed part only; the flags say connected and in service while the switch is in service.
    uint32_t lineDevStatus(HLINE line, LINEDEVSTATUS* status);
    uint32_t makeCall(HLINE line, HCALL* call, const char* dest, const void* params = nullptr);
    uint32_t answer(HCALL call);
    uint32_t drop(HCALL call);
    uint32_t deallocate(HCALL call);
    uint32_t devSpecific(HLINE line, uint32_t address, HCALL call, const void* params, uint32_t size);
    // Accepts an offered call on its end: the end goes to LINECALLSTATE_ACCEPTED.
    uint32_t accept(HCALL call);
    // The provider's configuration dialog of a line device: closed at once with OK.
    uint32_t configDialog(uint32_t device, const char* deviceClass);
    // switch_call_control.cpp
    uint32_t setCallPrivilege(HCALL call, uint32_t privilege);
    uint32_t hold(HCALL call);
    uint32_t unhold(HCALL call);
    uint32_t dial(HCALL call, const char* dest);
    uint32_t completeCall(HCALL call, uint32_t* completionId, uint32_t mode, uint32_t messageId);
    uint32_t newCalls(HLINE line, uint32_t address, uint32_t select, LINECALLLIST* list);
    uint32_t callStatus(HCALL call, LINECALLSTATUS* status);
    // switch_media.cpp
    uint32_t monitorDigits(HCALL call, uint32_t modes);
    uint32_t generateDigits(HCALL call, uint32_t mode, const char* digits, uint32_t duration);
    uint32_t generateTone(HCALL call, uint32_t mode, uint32_t duration, uint32_t numTones,
                          const LINEGENERATETONE* tones);
    uint32_t monitorTones(HCALL call, const LINEMONITORTONE* tones, uint32_t count);
    // Transfers, conferences, park, pickup and forwarding (switch_features.cpp).
    uint32_t swapHold(HCALL active, HCALL held);
    uint32_t setupTransfer(HCALL call, HCALL* consult);
    uint32_t completeTransfer(HCALL call, HCALL consult, HCALL* conference, uint32_t mode);
    uint32_t blindTransfer(HCALL call, const char* dest);
    uint32_t redirect(HCALL call, const char* dest);
    uint32_t setupConference(HCALL call, HCALL* conference, HCALL* consult);
    uint32_t prepareAddToConference(HCALL conference, HCALL* consult);
    uint32_t addToConference(HCALL conference, HCALL consult);
    uint32_t park(HCALL call, uint32_t mode, const char* dest);
    uint32_t unpark(HLINE line, uint32_t address, HCALL* call, const char* dest);
    uint32_t pickup(HLINE line, uint32_t address, HCALL* call, const char* dest);
    uint32_t forward(HLINE line, uint32_t address, const void* list, uint32_t rings);
    uint32_t addressStatus(HLINE line, uint32_t address, LINEADDRESSSTATUS* status);

private:
    struct Line {
        uint32_t deviceId = 0;
        LineConfig config;
        bool removed = false;
    };
    struct App {
        HLINEAPP handle = 0;
        LINECALLBACK callback = nullptr;
        EventLoop* loop = nullptr;
        std::string name;
    };
    struct OpenLine {
        HLINE handle = 0;
        HLINEAPP app = 0;
        uint32_t deviceId = 0;
        uintptr_t instance = 0;
        uint32_t privileges = 0;
    };
    // One end of a call on an address of the switch.
    struct End {
        uint32_t deviceId = 0;
        uint32_t addressId = 0;
        uint32_t state = LINECALLSTATE_IDLE;
        uint32_t origin = 0;
        std::map<HLINE, HCALL> handles; // per open line that sees this end
    };
    struct Call {
        uint32_t id = 0;
        std::string caller, called, connected, redirecting;
        uint32_t trunk = 0;
        uint32_t reason = LINECALLREASON_DIRECT;
        std::vector<End> ends;
        bool externalParty = false; // the far end is outside the switch
        bool externalAnswered = false;
        uint32_t changes = 0; // state changes of its ends: a paced dial step sees the call moved on
    };
    struct HandleRef {
        HandleRef(uint32_t c = 0, size_t e = 0, HLINE l = 0, uint32_t p = LINECALLPRIVILEGE_OWNER)
            : callId(c), end(e), line(l), privilege(p) {}
        uint32_t callId;
        size_t end;
        HLINE line;
        uint32_t privilege;
        uint32_t digitModes = 0;            // digit monitoring
        std::vector<LINEMONITORTONE> tones; // tone monitoring
    };
    struct ReplyRule {
        int mode = TAPISIM_REPLY_NOW;
        uint32_t delayMs = 0;
        uint32_t error = 0;
    };
    struct FailRule {
        std::string function;
        int32_t device = -1, address = -1, count = 0;
        uint32_t error = 0;
    };
    // Logs a request and runs the request hook; called before the lock is taken.
    void logRequest(const char* function, const std::string& args);

public:
    // While one lives, this thread's requests are logged under the entry point `name` (a 1.4
    // name of a 2.x function); failure and reply rules still name the 2.x function.
    class Entry {
    public:
        explicit Entry(const char* name) : previous_(entryName_) { entryName_ = name; }
        ~Entry() { entryName_ = previous_; }
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

    private:
        const char* previous_;
    };

private:
    static thread_local const char* entryName_;
    std::optional<uint32_t> injected(const char* function, int64_t device, int64_t address);
    // Adds the line's wave devices to the machine's and binds them to it (lock held).
    void addWaveDevices(const Line& line);
    // Removes the wave devices the lines added, those not open (lock held).
    void removeWaveDevices();
    const Line* findLine(uint32_t deviceId) const;
    App* findApp(HLINEAPP app);
    OpenLine* findOpen(HLINE line);
    HandleRef* findHandle(HCALL call);
    std::optional<std::pair<uint32_t, uint32_t>> findAddress(const std::string& name) const;
    // Posts a message to the loop of the application that opened `open` (lock held). It is
    // dropped when the application has shut down by the time it runs.
    void postMessage(const OpenLine& open, uint32_t device, uint32_t message, uintptr_t p1, uintptr_t p2,
                     uintptr_t p3);
    void postToApp(HLINEAPP app, uint32_t device, uint32_t message, uintptr_t instance, uintptr_t p1,
                   uintptr_t p2, uintptr_t p3);
    // Moves one end of a call to `state` and tells every open line of its device (lock held).
    void setEndState(Call& call, size_t end, uint32_t state, uint32_t detail);
    void setAllEnds(Call& call, uint32_t state, uint32_t detail);
    void forgetCall(uint32_t callId);
    // Posts LINE_CLOSE to every open of the device and forgets the opens (lock held).
    void closeOpens(uint32_t deviceId);
    // The progress of an outgoing call from dial step `step` on; each step waits for the reply
    // rule named after it (lock held). `changes` is the call's count when the step was paced.
    void dialSteps(uint32_t callId, HLINEAPP app, size_t step, std::optional<uint32_t> changes);
    // An asynchronous request: returns the request id; `effect` runs (with the lock) after the
    // LINE_REPLY, when the reply rule of `function` lets it succeed.
    uint32_t startRequest(const char* function, HLINEAPP app, std::function<void()> effect);
    // The handle and its call; else the error, also when `owner` asks for a handle that may
    // control the call (lock held).
    std::optional<uint32_t> handleCall(HCALL call, HandleRef*& ref, Call*& c, bool owner);
    // Helpers of the call features (lock held).
    Call* callOf(HCALL call, size_t* end = nullptr);
    HCALL addEnd(Call& call, uint32_t deviceId, uint32_t addressId, uint32_t origin, HLINE line);
    // A new end of `call` at the address `at` (device, address) without a handle yet, in `state`.
    void addFarEnd(Call& call, std::pair<uint32_t, uint32_t> at, uint32_t origin, uint32_t state);
    HCALL newCallOn(HLINE line, uint32_t addressId, uint32_t origin);
    // The far party of `call` left the end `end`: DISCONNECTED with `mode`, and then IDLE for an end
    // the call had reached (docs/hang_ups.md).
    void farPartyLeft(Call& call, size_t end, uint32_t mode);
    // The call moves from `end` to `dest`: that end goes idle, `dest` (when an address) is offered.
    void moveEnd(Call& call, size_t end, const std::string& dest, uint32_t reason);
    // lineBlindTransferA (reason TRANSFER) and lineRedirectA (REDIRECT).
    uint32_t moveRequest(const char* function, HCALL call, const char* dest, uint32_t reason);
    uint32_t startEndRequest(const char* function, HCALL call, std::function<void(Call&, size_t)> effect);
    void postAddressState(uint32_t deviceId, uint32_t addressId, uint32_t states);
    void devSpecificEffect(HCALL call, uint32_t deviceId, const uint8_t* params, uint32_t size);

    mutable std::mutex mutex_;
    std::map<uint32_t, Line> lines_;
    uint32_t nextDevice_ = 0;
    std::map<HLINEAPP, App> apps_;
    HLINEAPP nextApp_ = 0x1000;
    std::map<HLINE, OpenLine> opens_;
    HLINE nextLine_ = 0x10000;
    std::map<uint32_t, Call> calls_;
    uint32_t nextCall_ = 0x100;
    std::map<HCALL, HandleRef> handles_;
    HCALL nextHandle_ = 0x20000;
    uint32_t nextRequest_ = 0x10001;
    bool inService_ = true;
    bool dialSteps_ = false;
    bool statesFirst_ = false;
    struct ForwardEntry {
        uint32_t mode = 0;
        std::string destination;
    };
    std::map<std::pair<uint32_t, uint32_t>, std::vector<ForwardEntry>> forwards_;
    std::map<std::string, uint32_t> parked_; // park place -> call id
    std::map<uint32_t, bool> messageWaiting_;
    std::vector<uint8_t> lastCallParams_;
    std::map<std::string, ReplyRule> replies_;
    std::vector<FailRule> fails_;
    std::deque<std::string> log_;
    tapisim_request_hook hook_ = nullptr;
    void* hookContext_ = nullptr;
    tapisim_wave_binder binder_ = nullptr;
    void* binderContext_ = nullptr;
    std::vector<std::pair<bool, uint32_t>> waveDevices_; // (in, number) added for the lines
};

} // namespace platform::tapisim
