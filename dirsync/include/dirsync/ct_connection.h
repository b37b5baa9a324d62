// The CT-connection manager: the sync service's one connection to the call-distribution server.
// It connects after the start delay, registers the connection (request 604, mode 1), keeps it
// alive, reconnects after a loss, applies changed connection settings and, while the connection
// is registered, sends the synch records' actions online one at a time and reports one result
// per record. See docs/dirsync.md "The CT connection".
//
// Threads: the manager owns a worker thread with its own loop. The session (the socket), the
// timed events, the pending requests and the record-change waits live on it, and every session
// call and every handler runs there. InitMSIServer, Get_IsRegisteredClient, ProcSynchRecordReq,
// ProcSystemReq and ShutDownMSIServer are called on other threads: they only read atomic states
// or hand their work to the worker. The settings are read on the caller's thread (the thread
// that changes them) and carried to the worker as a copy.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dirsync/components.h"
#include "platform/thread.h"
#include "serverlink/session/vel_multi_session.h"

namespace dirsync {

// The kinds of the manager's timed events (the database layer has its own).
enum class TMTimerEventType : uint8_t {
    mteNoEvent = 0,
    mteConnect = 1,
    mteReConnect = 2,
    mteDisconnect = 3,
    mteSwapConnection = 4,
    mteKeepAlive = 5,
    mteEnable = 6,
    mteDisable = 7,
    mteSynchRecord = 8,
    mtePropertyChange = 9,
};
const char* TimerEventTypeName(TMTimerEventType t);

enum TCTConnState : uint8_t { ccsUnknown, ccsConnecting, ccsConnected, ccsDisconnecting, ccsDisconnected };
enum TCTRegisterState : uint8_t {
    crsUnknown,
    crsRegistering,
    crsRegistered,
    crsUnregistering,
    crsUnregistered
};
const char* ConnStateName(uint8_t s);
const char* RegisterStateName(uint8_t s);

// One CT connection: the session with its states, counters and its own copy of the settings.
// The states are atomic (the owner asks whether a registered connection exists from its own
// threads); everything else is the worker's.
class TVelMSIClientEx : public serverlink::TQDXVelMultiSession {
public:
    TVelMSIClientEx(platform::EventLoop* loop, uint8_t connectionNo)
        : TQDXVelMultiSession(loop), ConnectionNo(connectionNo) {}
    std::atomic<uint8_t> ConnState{ccsUnknown};
    std::atomic<uint8_t> RegisterState{crsUnknown};
    const uint8_t ConnectionNo;
    bool KeepAliveOn = false;
    int32_t KeepAliveRetryCount = 0, ConnectionRetryCount = 0;
    TCTConnectionInfo Info;
};

class TCTConnectionManager : public TVelMSIServer {
public:
    // Server states.
    enum : uint8_t { kNotStarted = 0, kStarting = 1, kRunning = 2, kShuttingDown = 3, kStopped = 4 };
    // Results of a synch record.
    static constexpr int32_t kSynchDone = -1, kSynchNotRegistered = 2, kSynchTimedOut = 5;

    explicit TCTConnectionManager(const TConfigurationDetails& settings);
    ~TCTConnectionManager() override;

    void InitMSIServer() override;
    bool Get_IsRegisteredClient() const override;
    void ProcSynchRecordReq(TSynchRecordRequest request) override;
    void ProcSystemReq(const TSystemRequest& request) override;
    void SetResponseTimeout(int32_t ms) override { responseTimeout_ = ms; }
    void ShutDownMSIServer() override;
    // Taken on the worker (waits for it at most a second; Available false when it did not run).
    TStatusSnapshot StatusSnapshot() const override;
    platform::ThreadRef OfflineThread() const override {
        return worker_ ? worker_->threadRef() : platform::ThreadRef{};
    }

    uint8_t ServerState() const { return serverState_.load(); }
    // The worker's loop (tests look at the connection on it).
    platform::EventLoop& WorkerLoop() { return worker_->loop(); }
    // Worker thread only: the connection, or nullptr before InitMSIServer.
    TVelMSIClientEx* Connection() const;

private:
    struct TimedEvent {
        TVelMSIClientEx* Conn = nullptr;
        TMTimerEventType Kind = TMTimerEventType::mteNoEvent;
        uint64_t Created = 0;
        std::unique_ptr<TSynchRecordRequest> Request; // mteSynchRecord
        TSystemRequest System;                        // mtePropertyChange
        TCTConnectionInfo Info;                       // mtePropertyChange: the settings as changed
    };
    struct Transaction {
        TVelMSIClientEx* Conn = nullptr;
        int32_t InvokeID = 0;
        TMTimerEventType Kind = TMTimerEventType::mteNoEvent;
        uint64_t Due = 0, Created = 0;
        std::unique_ptr<TSynchRecordRequest> Request; // kind 8
    };
    struct RecordChangeNode {
        TVelMSIClientEx* Conn = nullptr;
        std::string UniqueRef; // from the confirmation; empty after a plain one
        int32_t InvokeID = 0;  // of the request it confirmed
        uint64_t Due = 0, Created = 0;
        std::unique_ptr<TSynchRecordRequest> Request;
    };

    // Runs `work` on the worker and then re-arms its timer.
    void onWorker(std::function<void()> work);
    void runDue();
    void arm();
    void initCTConn(const TCTConnectionInfo& info, int32_t responseTimeout, uint64_t now);
    void addEvent(TVelMSIClientEx* conn, TMTimerEventType kind, uint64_t due, TimedEvent ev);
    void addEvent(TVelMSIClientEx* conn, TMTimerEventType kind, uint64_t due);
    void removeEvents(TVelMSIClientEx* conn);
    void executeEvent(TimedEvent& ev);
    void queueTransaction(TVelMSIClientEx* conn, int32_t invokeID, TMTimerEventType kind,
                          std::unique_ptr<TSynchRecordRequest> request);
    std::unique_ptr<Transaction> removeTransaction(TVelMSIClientEx* conn, int32_t invokeID, bool keepAlive);
    void transactionTimedOut(Transaction& t);
    void recordChangeTimedOut(RecordChangeNode& n);

    void sessionEvent(TVelMSIClientEx& conn, int32_t event);
    void ctConnReq(TVelMSIClientEx& conn);
    void ctDconnReq(TVelMSIClientEx& conn);
    void ctEDReq(TVelMSIClientEx& conn);
    void ctKAReq(TVelMSIClientEx& conn);
    void failOverProcess(TVelMSIClientEx& conn, bool up);
    void resetProperties(TVelMSIClientEx& conn);
    void switchKeepAlive(TVelMSIClientEx& conn, bool on);
    void registeredStatusCheck();
    void procRegEvent(TVelMSIClientEx& conn);
    void procKAEvt(TVelMSIClientEx& conn);
    void ctPropChngReq(TimedEvent& ev);
    bool resetCTConn(TVelMSIClientEx& conn);

    void synchRecReq(TVelMSIClientEx* conn, std::unique_ptr<TSynchRecordRequest> request);
    int32_t sendAction(TVelMSIClientEx& conn, directory::TSynchUpdateItem& item, int32_t& invokeID);
    void procConfirmEvt(TVelMSIClientEx& conn);
    void procFailureEvt(TVelMSIClientEx& conn);
    void procRecordChange(TVelMSIClientEx& conn, int32_t event);
    void pSynchResOnline(std::unique_ptr<TSynchRecordRequest> request, int32_t result);

    void log(uint32_t above, int bit, const std::string& routine, std::vector<std::string> fields,
             const TVelMSIClientEx* conn);
    void error(const std::string& routine, const std::string& extra, const TVelMSIClientEx* conn,
               const std::string& message);
    std::string clientLog(const TVelMSIClientEx* conn) const;

    const TConfigurationDetails& settings_;
    std::atomic<uint8_t> serverState_{kNotStarted};
    std::atomic<uint8_t> registeredStatus_{0};
    std::atomic<int32_t> connectedCount_{0};
    std::atomic<int32_t> responseTimeout_{15000};

    // The worker's: the connection, the three due-time ordered lists and the timer.
    std::unique_ptr<TVelMSIClientEx> conn_;
    std::multimap<uint64_t, TimedEvent> timedEvents_;
    std::multimap<uint64_t, std::unique_ptr<Transaction>> transactions_;
    std::multimap<uint64_t, std::unique_ptr<RecordChangeNode>> recordChanges_;
    platform::EventLoop::TimerId timer_ = 0;
    uint64_t timerDue_ = 0;
    int32_t keepAliveCount_ = 0;
    int32_t step_ = 0;

    std::unique_ptr<platform::LoopThread> worker_; // last: stopped first
};

} // namespace dirsync
