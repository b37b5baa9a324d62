#include "dirsync/ct_connection.h"

#include <chrono>
#include <thread>

#include "dirsync/general_procedures.h"
#include "platform/clock.h"
#include "platform/log_text.h"
#include "serverlink/trace_log.h"

namespace dirsync {

using directory::TSynchUpdateItem;
using serverlink::TraceFields;
using E = TMTimerEventType;

namespace {

// Switch bits of the "MSI Server Level" value.
enum TMSISwitch {
    MSIDebugInd = 16,
    MSIErrorInd = 17,
    TriggersInd = 18,
    KeepAliveRetriesInd = 19,
    ConnectionRetriesInd = 20,
    MSIServerActivityInd = 21,
    SynchResultInd = 22
};

// Session events.
constexpr int32_t kEvConnection = 1, kEvConfirm = 2, kEvFailure = 3, kEvLogin = 4, kEvConfiguration = 17,
                  kEvContactChange = 20, kEvDirGroupChange = 22, kEvRecordChange = 26, kEvKeepAlive = 256;
// Record-change kinds.
constexpr int32_t kContactDetails = 14, kContactNumbers = 15, kContactInformation = 16,
                  kDirectoryGroupNumber = 19, kContactItem = 35;

// The unset marker stands for the empty text in a request.
std::string text(const std::string& s) {
    return directory::IsUnset(s) ? std::string() : s;
}

const char* yesNo(bool b) {
    return b ? "YES" : "NO";
}

} // namespace

const char* TimerEventTypeName(TMTimerEventType t) {
    static const char* const names[] = {
        "mteNoEvent",   "mteConnect", "mteReConnect", "mteDisconnect",  "mteSwapConnection",
        "mteKeepAlive", "mteEnable",  "mteDisable",   "mteSynchRecord", "mtePropertyChange"};
    const auto i = static_cast<size_t>(t);
    return i < std::size(names) ? names[i] : "mteNoEvent";
}

const char* ConnStateName(uint8_t s) {
    static const char* const names[] = {"ccsUnknown", "ccsConnecting", "ccsConnected", "ccsDisconnecting",
                                        "ccsDisconnected"};
    return s < std::size(names) ? names[s] : "ccsUnknown";
}

const char* RegisterStateName(uint8_t s) {
    static const char* const names[] = {"crsUnknown", "crsRegistering", "crsRegistered", "crsUnregistering",
                                        "crsUnregistered"};
    return s < std::size(names) ? names[s] : "crsUnknown";
}

TCTConnectionManager::TCTConnectionManager(const TConfigurationDetails& settings)
    : settings_(settings), worker_(std::make_unique<platform::LoopThread>("dirsync-ct")) {}

TCTConnectionManager::~TCTConnectionManager() {
    try {
        // The session and what the lists hold belong to the worker.
        worker_->loop().invoke([this] {
            if (timer_)
                worker_->loop().cancelTimer(timer_);
            timer_ = 0;
            timedEvents_.clear();
            transactions_.clear();
            recordChanges_.clear();
            conn_.reset();
        });
    } catch (const std::exception& e) {
        error("MSIServer", "Destroy", nullptr, e.what());
    }
    // Joined before the pointer is cleared: the tasks it still runs read `worker_`.
    worker_->stop();
    worker_.reset();
}

TVelMSIClientEx* TCTConnectionManager::Connection() const {
    worker_->loop().assertLoopThread();
    return conn_.get();
}

TVelMSIServer::TStatusSnapshot TCTConnectionManager::StatusSnapshot() const {
    // The connection and the lists are the worker's: the copy is taken there.
    auto taken = std::make_shared<TStatusSnapshot>();
    const bool ran = worker_->loop().invoke(
        [this, taken] {
            const auto item = [](const TVelMSIClientEx* c, int32_t number, TMTimerEventType kind,
                                 uint64_t due, uint64_t created) {
                TPendingItem p;
                if (c) {
                    p.ParentName = c->Info.ServerName;
                    p.ParentPort = c->Info.ServerPort;
                    p.ConnectionNo = c->ConnectionNo;
                }
                p.Number = number;
                p.Type = static_cast<int32_t>(kind);
                p.Due = TickToWall(due);
                p.Created = TickToWall(created);
                return p;
            };
            TStatusSnapshot& s = *taken;
            if (const TVelMSIClientEx* c = conn_.get(); c && c->ConnectionNo == 1) {
                s.Found = true;
                s.ServerName = c->Info.ServerName;
                s.ServerPort = c->Info.ServerPort;
                s.ConnState = c->ConnState.load();
                s.RegisterState = c->RegisterState.load();
                s.KeepAliveOn = c->KeepAliveOn;
                s.ConnectionRetries = c->ConnectionRetryCount;
                s.KeepAliveRetries = c->KeepAliveRetryCount;
            }
            for (const auto& [due, t] : transactions_)
                s.Transactions.push_back(item(t->Conn, t->InvokeID, t->Kind, due, t->Created));
            for (const auto& [due, ev] : timedEvents_)
                s.Triggers.push_back(item(ev.Conn, 0, ev.Kind, due, ev.Created));
            s.Available = true;
        },
        std::chrono::milliseconds(1000));
    if (!ran || !taken->Available)
        return {};
    return std::move(*taken);
}

// --- worker scheduling ----------------------------------------------------------------------

void TCTConnectionManager::onWorker(std::function<void()> work) {
    worker_->loop().post([this, work = std::move(work)] {
        work();
        arm();
    });
}

// Every due entry of the three lists runs at each wake-up, in due-time order (at equal times:
// events, then transactions, then record-change waits).
void TCTConnectionManager::runDue() {
    worker_->loop().assertLoopThread();
    for (;;) {
        const uint64_t now = platform::tickCount();
        uint64_t best = UINT64_MAX;
        int which = 0;
        if (!timedEvents_.empty() && timedEvents_.begin()->first <= now)
            best = timedEvents_.begin()->first, which = 1;
        if (!transactions_.empty() && transactions_.begin()->first <= now &&
            transactions_.begin()->first < best)
            best = transactions_.begin()->first, which = 2;
        if (!recordChanges_.empty() && recordChanges_.begin()->first <= now &&
            recordChanges_.begin()->first < best)
            which = 3;
        try {
            if (which == 1) {
                step_ = 10;
                TimedEvent ev = std::move(timedEvents_.begin()->second);
                timedEvents_.erase(timedEvents_.begin());
                step_ = 20;
                executeEvent(ev);
            } else if (which == 2) {
                std::unique_ptr<Transaction> t = std::move(transactions_.begin()->second);
                transactions_.erase(transactions_.begin());
                transactionTimedOut(*t);
            } else if (which == 3) {
                std::unique_ptr<RecordChangeNode> n = std::move(recordChanges_.begin()->second);
                recordChanges_.erase(recordChanges_.begin());
                recordChangeTimedOut(*n);
            } else {
                break;
            }
        } catch (const std::exception& e) {
            error("MSIServer.OfflineThread", "Execute(10)", nullptr, e.what());
        }
    }
}

void TCTConnectionManager::arm() {
    platform::EventLoop& loop = worker_->loop();
    loop.assertLoopThread();
    uint64_t next = UINT64_MAX;
    if (!timedEvents_.empty())
        next = std::min(next, timedEvents_.begin()->first);
    if (!transactions_.empty())
        next = std::min(next, transactions_.begin()->first);
    if (!recordChanges_.empty())
        next = std::min(next, recordChanges_.begin()->first);
    if (timer_ && timerDue_ == next)
        return;
    if (timer_)
        loop.cancelTimer(timer_);
    timer_ = 0;
    if (next == UINT64_MAX)
        return;
    const uint64_t now = platform::tickCount();
    timerDue_ = next;
    timer_ = loop.postDelayed(next > now ? next - now : 0, [this] {
        timer_ = 0;
        runDue();
        arm();
    });
}

void TCTConnectionManager::addEvent(TVelMSIClientEx* conn, TMTimerEventType kind, uint64_t due,
                                    TimedEvent ev) {
    ev.Conn = conn;
    ev.Kind = kind;
    ev.Created = platform::tickCount();
    const bool quiet = kind == E::mteKeepAlive || kind == E::mteReConnect;
    log(4, quiet ? 0 : TriggersInd, "AddTmEvt",
        {std::string("EventType:") + TimerEventTypeName(kind), "REventTDS:" + std::to_string(due)}, conn);
    timedEvents_.emplace(due, std::move(ev));
}

void TCTConnectionManager::addEvent(TVelMSIClientEx* conn, TMTimerEventType kind, uint64_t due) {
    addEvent(conn, kind, due, TimedEvent{});
}

void TCTConnectionManager::removeEvents(TVelMSIClientEx* conn) {
    for (auto it = timedEvents_.begin(); it != timedEvents_.end();) {
        if (it->second.Conn == conn) {
            // A record waiting for its next action still gets its result.
            if (it->second.Request)
                pSynchResOnline(std::move(it->second.Request), kSynchNotRegistered);
            it = timedEvents_.erase(it);
        } else {
            ++it;
        }
    }
}

void TCTConnectionManager::executeEvent(TimedEvent& ev) {
    if (!ev.Conn && ev.Kind != E::mtePropertyChange)
        return;
    switch (ev.Kind) {
    case E::mteConnect:
    case E::mteReConnect:
        return ctConnReq(*ev.Conn);
    case E::mteDisconnect:
        return ctDconnReq(*ev.Conn);
    case E::mteKeepAlive:
        return ctKAReq(*ev.Conn);
    case E::mteEnable:
        return ctEDReq(*ev.Conn);
    case E::mteSynchRecord:
        return synchRecReq(ev.Conn, std::move(ev.Request));
    case E::mtePropertyChange:
        return ctPropChngReq(ev);
    default:
        return;
    }
}

// --- operations of the owner ----------------------------------------------------------------

void TCTConnectionManager::InitMSIServer() {
    const uint8_t state = serverState_.load();
    if (state != kNotStarted && state != kShuttingDown && state != kStopped)
        return;
    serverState_ = kStarting;
    // Read here, on the thread that changes the settings; the worker gets a copy.
    const TCTConnectionInfo info = settings_.CTConnection;
    const int32_t timeout = settings_.ResponseTimeout;
    const uint64_t now = platform::tickCount(); // the delay counts from this call
    onWorker([this, info, timeout, now] { initCTConn(info, timeout, now); });
    serverState_ = kRunning;
}

void TCTConnectionManager::initCTConn(const TCTConnectionInfo& info, int32_t responseTimeout, uint64_t now) {
    try {
        responseTimeout_ = responseTimeout;
        if (!conn_) {
            conn_ = std::make_unique<TVelMSIClientEx>(&worker_->loop(), 1);
            TVelMSIClientEx* c = conn_.get();
            c->SetOnQDXClientEvent([this, c](serverlink::TQDXVelMultiSession&, int32_t event) {
                sessionEvent(*c, event);
                arm();
            });
            c->SetOnQDXErrorEvent([this](const std::string& t) {
                if (settings_.MSIServer.Writes(0, MSIDebugInd) && events_.OnLog)
                    events_.OnLog(t);
            });
            c->SetOnQDXDebugEvent([this](const std::string& t) {
                if (settings_.MSIServer.Writes(0, MSIErrorInd) && events_.OnLog)
                    events_.OnLog(t);
            });
        }
        conn_->Info = info;
        if (!info.ServerName.empty())
            addEvent(conn_.get(), E::mteConnect,
                     now + static_cast<uint64_t>(std::max(0, info.FirstConnectDelay)));
    } catch (const std::exception& e) {
        error("InitCTConn", "", conn_.get(), e.what());
    }
}

bool TCTConnectionManager::Get_IsRegisteredClient() const {
    // The connection is made once and lives until the manager goes; its states are atomic.
    return registeredStatus_.load() == kRegistered;
}

void TCTConnectionManager::ProcSynchRecordReq(TSynchRecordRequest request) {
    auto req = std::make_shared<std::unique_ptr<TSynchRecordRequest>>(
        std::make_unique<TSynchRecordRequest>(std::move(request)));
    const uint64_t now = platform::tickCount();
    onWorker([this, req, now] {
        TVelMSIClientEx* c = conn_.get();
        if (c && c->ConnState == ccsConnected && c->RegisterState == crsRegistered) {
            TimedEvent ev;
            ev.Request = std::move(*req);
            addEvent(c, E::mteSynchRecord, now, std::move(ev));
        } else {
            pSynchResOnline(std::move(*req), kSynchNotRegistered);
        }
    });
}

void TCTConnectionManager::ProcSystemReq(const TSystemRequest& request) {
    // The settings as the caller just changed them, read on its thread.
    const TCTConnectionInfo info = settings_.CTConnection;
    const int32_t timeout = settings_.ResponseTimeout;
    const uint64_t now = platform::tickCount();
    onWorker([this, request, info, timeout, now] {
        responseTimeout_ = timeout;
        TVelMSIClientEx* c = conn_.get();
        if (!c || request.ConnectionNo != c->ConnectionNo) {
            if (events_.OnClientResult)
                events_.OnClientResult(request.ClientId, request.RequestNo, 2);
            return;
        }
        TimedEvent ev;
        ev.System = request;
        ev.Info = info;
        addEvent(c, static_cast<TMTimerEventType>(request.Kind), now, std::move(ev));
    });
}

void TCTConnectionManager::ShutDownMSIServer() {
    const uint8_t state = serverState_.load();
    if (state == kShuttingDown || state == kStopped)
        return;
    serverState_ = kShuttingDown;
    onWorker([this] {
        TVelMSIClientEx* c = conn_.get();
        if (c && (c->ConnState == ccsConnecting || c->ConnState == ccsConnected)) {
            removeEvents(c);
            addEvent(c, E::mteDisconnect, platform::tickCount());
        }
    });
    // Bounded by the tick count and, for a test's clock that stands still, by real time too.
    const uint64_t until = platform::tickCount() + kShutDownWaitMs;
    const auto realUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(kShutDownWaitMs);
    while (connectedCount_.load() > 0 && platform::tickCount() < until &&
           std::chrono::steady_clock::now() < realUntil)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    serverState_ = kStopped;
}

// --- the connection ---------------------------------------------------------------------------

void TCTConnectionManager::ctConnReq(TVelMSIClientEx& c) {
    if (c.ConnState != ccsUnknown && c.ConnState != ccsDisconnected)
        return;
    c.ConnState = ccsConnecting;
    // Four numbers joined by dots are an address; any other text is a host name to look up.
    const int32_t addressType = IsIPAddress(c.Info.ServerName) ? 2 : 1;
    const int32_t rc = c.Connect(addressType, c.Info.ServerName, c.Info.ServerPort);
    log(0, MSIServerActivityInd, "CTConnReq", {"RVal:" + std::to_string(rc)}, &c);
    if (rc == 1 || rc == 2)
        failOverProcess(c, false);
}

void TCTConnectionManager::ctDconnReq(TVelMSIClientEx& c) {
    if (c.ConnState != ccsConnecting && c.ConnState != ccsConnected)
        return;
    c.ConnState = ccsDisconnecting;
    const int32_t rc = c.Disconnect();
    log(0, MSIServerActivityInd, "CTDconnReq", {"RVal:" + std::to_string(rc)}, &c);
    if (rc != 0 && c.ConnState == ccsDisconnecting)
        failOverProcess(c, false);
}

void TCTConnectionManager::resetProperties(TVelMSIClientEx& c) {
    removeEvents(&c);
    c.KeepAliveRetryCount = 0;
    c.ConnectionRetryCount = 0;
}

void TCTConnectionManager::switchKeepAlive(TVelMSIClientEx& c, bool on) {
    if (on && !c.KeepAliveOn) {
        ++keepAliveCount_;
        c.KeepAliveOn = true;
        addEvent(&c, E::mteKeepAlive, platform::tickCount());
    } else if (!on && c.KeepAliveOn) {
        --keepAliveCount_;
        c.KeepAliveOn = false;
    }
}

void TCTConnectionManager::failOverProcess(TVelMSIClientEx& c, bool up) {
    const uint64_t now = platform::tickCount();
    log(3, ConnectionRetriesInd, "FailOverProces", {std::string("Ind:") + (up ? "True" : "False")}, &c);
    if (up) {
        resetProperties(c);
        c.ConnState = ccsConnected;
        ++connectedCount_;
        switchKeepAlive(c, true);
        addEvent(&c, E::mteEnable, now);
        registeredStatusCheck();
        return;
    }
    removeEvents(&c);
    c.KeepAliveRetryCount = 0;
    switchKeepAlive(c, false);
    if (c.ConnState == ccsConnected || c.ConnState == ccsDisconnecting)
        --connectedCount_;
    c.ConnState = ccsDisconnected;
    c.RegisterState = crsUnregistered;
    // The keep-alive and the enable of the connection that went are answered by nobody; a synch
    // action in flight keeps its transaction and ends by its time-out.
    for (auto it = transactions_.begin(); it != transactions_.end();) {
        if (it->second->Conn == &c && it->second->Kind != E::mteSynchRecord)
            it = transactions_.erase(it);
        else
            ++it;
    }
    const uint8_t state = serverState_.load();
    if (state != kShuttingDown && state != kStopped) {
        ++c.ConnectionRetryCount;
        if (c.Info.ConnectionRetries == 0 || c.Info.ConnectionRetries >= c.ConnectionRetryCount)
            addEvent(&c, E::mteReConnect,
                     now + static_cast<uint64_t>(std::max(0, c.Info.ConnectionInterval)));
    }
    registeredStatusCheck();
}

void TCTConnectionManager::registeredStatusCheck() {
    const TVelMSIClientEx* c = conn_.get();
    const bool registered = c && c->ConnState == ccsConnected && c->RegisterState == crsRegistered;
    const uint8_t status = registeredStatus_.load();
    if (registered && status != kRegistered) {
        registeredStatus_ = kRegistered;
        if (events_.OnLinkStatus)
            events_.OnLinkStatus(kRegistered);
    } else if (!registered && status == kRegistered) {
        registeredStatus_ = kNotRegistered;
        if (events_.OnLinkStatus)
            events_.OnLinkStatus(kNotRegistered);
    }
}

void TCTConnectionManager::ctEDReq(TVelMSIClientEx& c) {
    const uint8_t reg = c.RegisterState;
    if (c.ConnState != ccsConnected ||
        (reg != crsUnknown && reg != crsUnregistering && reg != crsUnregistered))
        return;
    c.RegisterState = crsRegistering;
    int32_t id = 0;
    const int32_t rc = c.EnableDisableReq(id, 1);
    log(0, MSIServerActivityInd, "CTEDReq", {"RVal:" + std::to_string(rc)}, &c);
    if (rc == serverlink::TQDXVelMultiSession::kSent)
        queueTransaction(&c, 0, E::mteEnable, nullptr);
    else
        c.RegisterState = crsUnregistered;
}

void TCTConnectionManager::procRegEvent(TVelMSIClientEx& c) {
    removeTransaction(&c, 0, false);
    c.RegisterState = c.LoggedIn() ? crsRegistered : crsUnregistered;
    log(3, MSIServerActivityInd, "ProcRegEvent", {std::string("LS:") + yesNo(c.LoggedIn())}, &c);
    registeredStatusCheck();
}

void TCTConnectionManager::ctKAReq(TVelMSIClientEx& c) {
    if (c.ConnState != ccsConnected || !c.KeepAliveOn)
        return;
    int32_t id = 0;
    const int32_t rc = c.KeepAliveRequest(id);
    log(3, KeepAliveRetriesInd, "CTKAReq", {"RVal:" + std::to_string(rc), "IID:" + std::to_string(id)}, &c);
    if (rc == serverlink::TQDXVelMultiSession::kSent)
        queueTransaction(&c, id, E::mteKeepAlive, nullptr);
}

void TCTConnectionManager::procKAEvt(TVelMSIClientEx& c) {
    removeTransaction(&c, c.InvokeIdentifier(), true);
    log(3, KeepAliveRetriesInd, "ProcKAEvt", {"IID:" + std::to_string(c.InvokeIdentifier())}, &c);
    if (c.ConnState == ccsConnected && c.KeepAliveOn)
        addEvent(&c, E::mteKeepAlive,
                 platform::tickCount() + static_cast<uint64_t>(std::max(0, c.Info.KeepAliveInterval)));
}

void TCTConnectionManager::ctPropChngReq(TimedEvent& ev) {
    int32_t result = 1;
    if (TVelMSIClientEx* c = ev.Conn) {
        try {
            bool applied = true;
            if (ev.Info.ServerName != c->Info.ServerName || ev.Info.ServerPort != c->Info.ServerPort)
                applied = resetCTConn(*c);
            if (applied) {
                // Any other setting applies from the next event it schedules.
                c->Info = ev.Info;
                result = -1;
            }
        } catch (const std::exception& e) {
            error("MapCTConProp", "", c, e.what());
        }
    }
    if (events_.OnClientResult)
        events_.OnClientResult(ev.System.ClientId, ev.System.RequestNo, result);
}

bool TCTConnectionManager::resetCTConn(TVelMSIClientEx& c) {
    resetProperties(c);
    const uint64_t now = platform::tickCount();
    if (c.ConnState == ccsConnecting || c.ConnState == ccsConnected)
        addEvent(&c, E::mteDisconnect, now);
    else if (c.ConnState == ccsUnknown || c.ConnState == ccsDisconnected)
        addEvent(&c, E::mteReConnect, now);
    return true;
}

// --- requests and their time-outs ------------------------------------------------------------

void TCTConnectionManager::queueTransaction(TVelMSIClientEx* conn, int32_t invokeID, TMTimerEventType kind,
                                            std::unique_ptr<TSynchRecordRequest> request) {
    auto t = std::make_unique<Transaction>();
    t->Conn = conn;
    t->InvokeID = invokeID;
    t->Kind = kind;
    t->Created = platform::tickCount();
    t->Due = t->Created + static_cast<uint64_t>(std::max(0, responseTimeout_.load()));
    t->Request = std::move(request);
    const uint64_t due = t->Due;
    transactions_.emplace(due, std::move(t));
}

std::unique_ptr<TCTConnectionManager::Transaction>
TCTConnectionManager::removeTransaction(TVelMSIClientEx* conn, int32_t invokeID, bool keepAlive) {
    if (invokeID < 0)
        return nullptr;
    for (auto it = transactions_.begin(); it != transactions_.end(); ++it) {
        Transaction& t = *it->second;
        if (t.Conn == conn && t.InvokeID == invokeID && (!keepAlive || t.Kind == E::mteKeepAlive) &&
            (keepAlive || t.Kind != E::mteKeepAlive)) {
            std::unique_ptr<Transaction> out = std::move(it->second);
            transactions_.erase(it);
            return out;
        }
    }
    return nullptr;
}

void TCTConnectionManager::transactionTimedOut(Transaction& t) {
    TVelMSIClientEx* c = t.Conn;
    switch (t.Kind) {
    case E::mteKeepAlive:
        if (!c)
            return;
        ++c->KeepAliveRetryCount;
        log(3, KeepAliveRetriesInd, "TransactionTimeOut",
            {"KRetCnt:" + std::to_string(c->KeepAliveRetryCount)}, c);
        if (c->ConnState == ccsConnected && c->Info.KeepAliveRetries >= c->KeepAliveRetryCount)
            addEvent(c, E::mteKeepAlive, platform::tickCount());
        else
            addEvent(c, E::mteDisconnect, platform::tickCount());
        return;
    case E::mteEnable:
        // An enable nobody answered: unregistered again, and enabled anew, so the connection
        // registers once the server answers.
        if (c && c->RegisterState == crsRegistering) {
            c->RegisterState = crsUnregistered;
            addEvent(c, E::mteEnable, platform::tickCount());
        }
        return;
    case E::mteSynchRecord:
        if (t.Request)
            pSynchResOnline(std::move(t.Request), kSynchTimedOut);
        return;
    default:
        return;
    }
}

void TCTConnectionManager::recordChangeTimedOut(RecordChangeNode& n) {
    log(4, TriggersInd, "RecordChangeTimeOut", {"UniqueRef:" + n.UniqueRef}, n.Conn);
    if (n.Request)
        pSynchResOnline(std::move(n.Request), kSynchTimedOut);
}

// --- session events --------------------------------------------------------------------------

void TCTConnectionManager::sessionEvent(TVelMSIClientEx& c, int32_t event) {
    try {
        switch (event) {
        case kEvConnection: {
            const int32_t reason = c.ReasonCode();
            log(0, MSIServerActivityInd, "ProcConEvt", {"Event:1", "RVal:" + std::to_string(reason)}, &c);
            if (reason == 0)
                failOverProcess(c, true);
            else if (reason >= 1 && reason <= 3)
                failOverProcess(c, false);
            return;
        }
        case kEvConfirm:
            return procConfirmEvt(c);
        case kEvFailure:
            return procFailureEvt(c);
        case kEvLogin:
            return procRegEvent(c);
        case kEvConfiguration:
            log(0, 0, "MSIClientEventEx",
                {c.EventType() == 100 ? "EType:QDXCTE_CONFIGURATION_START"
                                      : "EType:QDXCTE_CONFIGURATION_END"},
                &c);
            return;
        case kEvContactChange:
        case kEvDirGroupChange:
        case kEvRecordChange:
            return procRecordChange(c, event);
        case kEvKeepAlive:
            return procKAEvt(c);
        default:
            return;
        }
    } catch (const std::exception& e) {
        error("MSIClientEventEx", "Event:" + std::to_string(event), &c, e.what());
    }
}

// --- online synchronisation ------------------------------------------------------------------

void TCTConnectionManager::synchRecReq(TVelMSIClientEx* conn, std::unique_ptr<TSynchRecordRequest> request) {
    if (!request)
        return;
    if (!conn || conn->ConnState != ccsConnected || conn->RegisterState != crsRegistered ||
        !request->SynchRecord)
        return pSynchResOnline(std::move(request), kSynchNotRegistered);
    TSynchRecord& record = *request->SynchRecord;
    if (record.PendingActions.empty())
        return pSynchResOnline(std::move(request), kSynchDone);
    record.ProcessActions.push_back(std::move(record.PendingActions.front()));
    record.PendingActions.erase(record.PendingActions.begin());
    TSynchUpdateItem& item = *record.ProcessActions.back();
    int32_t id = 0;
    const int32_t rc = sendAction(*conn, item, id);
    log(0, MSIServerActivityInd, "SynchRecordRequest",
        {"RVal:" + std::to_string(rc), "IID:" + std::to_string(id), "Kind:" + std::to_string(item.Kind)},
        conn);
    if (rc == serverlink::TQDXVelMultiSession::kSent)
        queueTransaction(conn, id, E::mteSynchRecord, std::move(request));
    else
        // Not sent: the session is no longer logged in. The record comes back at once rather than
        // staying with nobody until the source gives up on it.
        pSynchResOnline(std::move(request), kSynchNotRegistered);
}

int32_t TCTConnectionManager::sendAction(TVelMSIClientEx& c, TSynchUpdateItem& item, int32_t& id) {
    namespace d = directory;
    const bool remove = item.Action == d::uaDelete;
    switch (item.Kind) {
    case d::ukHeader: {
        auto& h = static_cast<d::TContactHeaderUpdates&>(item);
        if (remove)
            return c.DeleteContactHeader(id, text(h.Contact_Unique_Ref));
        return c.AmendContactHeader(id, text(h.Contact_Unique_Ref), d::ContactTypeToIndex(h.Contact_Type),
                                    text(h.User_Unique_Ref), text(h.Source_Unique_Ref),
                                    text(h.Source_Unique_ID), text(h.Contact_Category),
                                    text(h.Rule_Unique_Ref));
    }
    case d::ukItem: {
        auto& i = static_cast<d::TContactItemUpdates&>(item);
        if (i.Link)
            i.Contact_Unique_Ref = i.Link->OwnRef();
        if (remove)
            return c.DeleteContactItem(id, text(i.Contact_Item_Ref));
        return c.AmendContactItem(id, text(i.Contact_Item_Ref), text(i.Contact_Unique_Ref),
                                  text(i.Contact_Property_Ref), text(i.Property_Data),
                                  std::max(0, i.Property_Seq));
    }
    case d::ukNumber: {
        auto& n = static_cast<d::TContactNumberUpdates&>(item);
        if (n.Link)
            n.Contact_Unique_Ref = n.Link->OwnRef();
        if (remove)
            return c.DeleteContactNumber(id, text(n.Number_Unique_Ref));
        return c.AmendContactNumber(id, text(n.Number_Unique_Ref), text(n.Contact_Unique_Ref),
                                    d::DeviceTypeToIndex(text(n.Device_Type)), text(n.Device_Number),
                                    text(n.DataSourceType));
    }
    case d::ukInfo: {
        auto& i = static_cast<d::TContactInfoUpdates&>(item);
        if (i.Link)
            i.Contact_Unique_Ref = i.Link->OwnRef();
        if (remove)
            return c.DeleteContactInfo(id, text(i.Info_Unique_Ref));
        return c.AmendContactInfo(id, text(i.Info_Unique_Ref), text(i.Contact_Unique_Ref),
                                  text(i.Information), text(i.Absent_Message));
    }
    case d::ukDirGroupNumber: {
        auto& g = static_cast<d::TDirGroupNumberUpdates&>(item);
        if (g.Link)
            g.Number_Unique_Ref = g.Link->OwnRef();
        if (remove)
            return c.DeleteDirectoryGroupNumber(id, text(g.Directory_Group_Number_Ref));
        const std::string blf = text(g.BLF);
        return c.AmendDirectoryGroupNumber(id, text(g.Directory_Group_Number_Ref), text(g.Number_Unique_Ref),
                                           text(g.Directory_Group_Unique_Ref), blf.empty() ? 'N' : blf[0]);
    }
    }
    return serverlink::TQDXVelMultiSession::kNotSent;
}

void TCTConnectionManager::procConfirmEvt(TVelMSIClientEx& c) {
    std::unique_ptr<Transaction> t = removeTransaction(&c, c.InvokeIdentifier(), false);
    log(3, MSIServerActivityInd, "ProcConfirmEvt",
        {"IID:" + std::to_string(c.InvokeIdentifier()), "UniqueRef:" + c.EventUniqueRef()}, &c);
    if (!t || t->Kind != E::mteSynchRecord)
        return;
    auto n = std::make_unique<RecordChangeNode>();
    n->Conn = &c;
    n->UniqueRef = c.EventUniqueRef();
    n->InvokeID = t->InvokeID;
    n->Created = platform::tickCount();
    n->Due = n->Created + static_cast<uint64_t>(std::max(0, responseTimeout_.load()));
    n->Request = std::move(t->Request);
    const uint64_t due = n->Due;
    recordChanges_.emplace(due, std::move(n));
}

void TCTConnectionManager::procFailureEvt(TVelMSIClientEx& c) {
    std::unique_ptr<Transaction> t = removeTransaction(&c, c.InvokeIdentifier(), false);
    log(3, MSIServerActivityInd, "ProcFailureEvt",
        {"IID:" + std::to_string(c.InvokeIdentifier()), "RVal:" + std::to_string(c.ReasonCode())}, &c);
    if (!t || t->Kind != E::mteSynchRecord || !t->Request)
        return;
    if (TSynchRecord* r = t->Request->SynchRecord.get(); r && !r->ProcessActions.empty()) {
        r->FailureActions.push_back(std::move(r->ProcessActions.back()));
        r->ProcessActions.pop_back();
    }
    pSynchResOnline(std::move(t->Request), c.ReasonCode());
}

// The event names its record by reference. A plain confirmation left the wait without one, so
// the event is also matched by the invoke ID of the request it answers, or as the one wait of
// the connection that has no reference.
void TCTConnectionManager::procRecordChange(TVelMSIClientEx& c, int32_t event) {
    namespace d = directory;
    const std::string ref = c.EventUniqueRef();
    const int32_t invokeID = c.InvokeIdentifier();
    log(3, MSIServerActivityInd, "ProcRecChangEvt",
        {"Event:" + std::to_string(event), "UniqueRef:" + ref, "IID:" + std::to_string(invokeID)}, &c);
    auto found = recordChanges_.end();
    for (auto it = recordChanges_.begin(); it != recordChanges_.end(); ++it)
        if (it->second->Conn == &c && !ref.empty() && it->second->UniqueRef == ref) {
            found = it;
            break;
        }
    if (found == recordChanges_.end() && invokeID != 0)
        for (auto it = recordChanges_.begin(); it != recordChanges_.end(); ++it)
            if (it->second->Conn == &c && it->second->InvokeID == invokeID) {
                found = it;
                break;
            }
    if (found == recordChanges_.end()) {
        size_t unnamed = 0;
        for (auto it = recordChanges_.begin(); it != recordChanges_.end(); ++it)
            if (it->second->Conn == &c && it->second->UniqueRef.empty()) {
                ++unnamed;
                found = it;
            }
        if (unnamed != 1)
            return;
    }
    std::unique_ptr<RecordChangeNode> n = std::move(found->second);
    recordChanges_.erase(found);
    if (!n->Request || !n->Request->SynchRecord)
        return;
    TSynchRecord& record = *n->Request->SynchRecord;
    if (!record.ProcessActions.empty()) {
        TSynchUpdateItem& item = *record.ProcessActions.back();
        const int32_t type = c.EventType();
        if (event == kEvContactChange && type == kContactDetails && record.Mode == srmNew &&
            item.Kind == d::ukHeader)
            item.OwnRef() = ref;
        else if (event == kEvRecordChange && ((type == kContactNumbers && item.Kind == d::ukNumber) ||
                                              (type == kContactInformation && item.Kind == d::ukInfo) ||
                                              (type == kContactItem && item.Kind == d::ukItem)))
            item.OwnRef() = ref;
        else if (event == kEvDirGroupChange && type == kDirectoryGroupNumber && record.Mode == srmNew &&
                 item.Kind == d::ukDirGroupNumber)
            item.OwnRef() = ref;
        record.CommitActions.push_back(std::move(record.ProcessActions.back()));
        record.ProcessActions.pop_back();
    }
    if (record.PendingActions.empty())
        return pSynchResOnline(std::move(n->Request), kSynchDone);
    TimedEvent ev;
    ev.Request = std::move(n->Request);
    addEvent(&c, E::mteSynchRecord, platform::tickCount(), std::move(ev));
}

void TCTConnectionManager::pSynchResOnline(std::unique_ptr<TSynchRecordRequest> request, int32_t result) {
    if (!request)
        return;
    log(0, SynchResultInd, "PSynchResOnline",
        {"TransNo:" + std::to_string(request->TransactionNo), "RVal:" + std::to_string(result)}, conn_.get());
    if (events_.OnSynchResult)
        events_.OnSynchResult(request->Source, platform::wallNow(), request->TransactionNo, result,
                              std::move(request->SynchRecord));
}

// --- logs --------------------------------------------------------------------------------------

std::string TCTConnectionManager::clientLog(const TVelMSIClientEx* c) const {
    if (!c)
        return TraceFields({"Sender:nil"});
    return TraceFields({std::string("ConnState:") + ConnStateName(c->ConnState),
                        std::string("RegisterState:") + RegisterStateName(c->RegisterState),
                        "DC:" + std::to_string(step_), std::string("IPC:") + yesNo(c->KeepAliveOn),
                        std::string("LS:") + yesNo(c->LoggedIn()), std::string("CS:") + yesNo(c->Connected()),
                        "SCN:" + platform::logEscape(c->Info.ServerName),
                        "SCP:" + std::to_string(c->Info.ServerPort), "SCT:" + std::to_string(c->ConnectionNo),
                        "SN:" + platform::logEscape(c->ServerName()), "SP:" + std::to_string(c->ServerPort()),
                        "KRetCnt:" + std::to_string(c->KeepAliveRetryCount),
                        "ConRetCnt:" + std::to_string(c->ConnectionRetryCount)});
}

void TCTConnectionManager::log(uint32_t above, int bit, const std::string& routine,
                               std::vector<std::string> fields, const TVelMSIClientEx* conn) {
    if (!events_.OnLog || !settings_.MSIServer.Writes(above, bit))
        return;
    std::string line = TraceFields({routine});
    for (auto& f : fields)
        line += "," + TraceFields({platform::logEscape(f)});
    events_.OnLog(line + "," + clientLog(conn));
}

void TCTConnectionManager::error(const std::string& routine, const std::string& extra,
                                 const TVelMSIClientEx* conn, const std::string& message) {
    if (events_.OnError)
        events_.OnError(routine, extra, conn ? clientLog(conn) : TraceFields({"Sender:nil"}), message);
}

} // namespace dirsync
