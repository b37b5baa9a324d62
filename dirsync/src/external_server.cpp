// The external server: its sources, timed events, transactions and worker thread.
#include "dirsync/external_server.h"

#include <chrono>
#include <exception>
#include <string>

#include "dirsync/admin_source.h"
#include "dirsync/sync_databases.h"
#include "platform/clock.h"
#include "platform/log_text.h"
#include "serverlink/trace_log.h"

namespace dirsync::ext {

using serverlink::TraceFields;

const char* TimerEventTypeName(TTimerEventType t) {
    static const char* const kNames[] = {
        "mteNoEvent",   "mteInitialize", "mteLogin",           "mteLogout",       "mteStartSynch",
        "mteSynchMode", "mteEndSynch",   "mteLDAPChangeEvent", "mteSynchRequest", "mteSynchResponse"};
    return t < std::size(kNames) ? kNames[t] : "";
}

const char* TimerEventSubTypeName(TTimerEventSubType t) {
    static const char* const kNames[] = {
        "tesNoEvent",    "tesApplyRule",           "tesFindRecord",          "tesDetectDeleted",
        "tesServerDown", "tesDeleteRecord",        "tesProcessNotification", "tesSynchRecordRetries",
        "tesReschedule", "tesDestToSourceResponse"};
    return t < std::size(kNames) ? kNames[t] : "";
}

namespace {

bool SessionType(TTimerEventType t) {
    return t >= mteInitialize && t <= mteLogout;
}

} // namespace

TExternalSourcesServer::TExternalSourcesServer(const TConfigurationDetails& settings, TSourceFactory factory)
    : settings_(settings), factory_(std::move(factory)) {}

TExternalSourcesServer::~TExternalSourcesServer() {
    if (thread_)
        thread_->stop(std::chrono::milliseconds(ShutDownWaitMs));
    thread_.reset();
    timerEvents_.Clear();
    transactions_.Clear();
    sources_.ClearList();
}

void TExternalSourcesServer::Log(const std::string& text) const {
    if (events_.OnLog)
        events_.OnLog(text);
}

void TExternalSourcesServer::Error(const std::string& origin, const std::string& routine,
                                   const std::string& message, const std::string& detail) const {
    if (events_.OnError)
        events_.OnError(origin, routine, message, detail);
}

void TExternalSourcesServer::InitExternalServer(TQDXDatabases* databases) {
    auto* layer = dynamic_cast<TSyncDatabases*>(databases);
    InitExternalServer(layer, layer ? &layer->Configuration() : nullptr);
}

void TExternalSourcesServer::InitExternalServer(TSyncDatabases* databases,
                                                const directory::TStaticConfigDetails* configuration) {
    if (status_ == kInitialising || status_ == kRunning)
        return;
    status_ = kInitialising;
    databases_ = databases;
    configuration_ = configuration;
    try {
        if (configuration_) {
            for (int i = 0; i < configuration_->Sources.Count(); ++i) {
                step_ = 10;
                const directory::TExtSourceHeader* h = configuration_->Sources.GetObjectAt(i);
                if (!h)
                    continue;
                const directory::TExtSourceProperty* platformProperty =
                    h->Properties.FindObject(directory::PaddedRef(h->Source_Unique_Ref) + "PLATFORM");
                step_ = 20;
                if (!platformProperty ||
                    (platformProperty->Property_Data != "IP" && platformProperty->Property_Data != "AD") ||
                    !factory_)
                    continue;
                std::unique_ptr<TExternalSource> source = factory_(*this, *h);
                if (!source)
                    continue;
                step_ = 30;
                TExternalSource& added = *source;
                sources_.AddOrReplace(h->Source_Unique_Ref, std::move(source));
                registerSource(added);
                step_ = 40;
            }
        }
        step_ = 50;
        auto admin = std::make_unique<TAdminSource>(*this);
        TExternalSource& added = *admin;
        step_ = 55;
        sources_.AddOrReplace(kAdminKey, std::move(admin));
        registerSource(added);
        step_ = 60;
    } catch (const std::exception& e) {
        Error("ExtSrv", "InitExternalServer", e.what(),
              "ExtSrvStat:" + std::to_string(status_.load()) + ",DC:" + std::to_string(step_.load()));
    }
    status_ = kRunning;
    thread_ = std::make_unique<TOfflineEventsThread>(*this);
    thread_->start();
}

void TExternalSourcesServer::registerSource(TExternalSource& source) {
    TSourceEvents& e = source.Events;
    e.OnLog = [this](TExternalSource&, const std::string& text) { Log(text); };
    e.OnError = [this](TExternalSource&, const std::string& routine, const std::string& detail,
                       const std::string& message,
                       const std::string& logText) { Error(routine, detail, message, logText); };
    e.OnSynchRecord = [this](TExternalSource& s, std::unique_ptr<TSynchRecord> record,
                             int32_t transactionNo) {
        if (stopping())
            return;
        auto request = std::make_unique<TSynchRecordRequest>();
        request->Source = &s;
        request->TransactionNo = transactionNo;
        request->SynchRecord = std::move(record);
        if (ServerLog())
            Log(TraceFields({"SSynchRecordEvtHand", "TranNo:" + std::to_string(transactionNo)}) + "," +
                s.LogText());
        auto event = std::make_unique<TTimerEventItem>(mteSynchRequest, platform::tickCount());
        event->Request = std::move(request);
        GenerateTimerEvent(s, std::move(event));
    };
    e.OnSynchState = [this](TExternalSource& s, TExtSourceState) {
        if (events_.OnSynchState)
            events_.OnSynchState(&s);
    };
    e.OnTimerEvent = [this](TExternalSource& s, std::unique_ptr<TTimerEventItem> event) {
        GenerateTimerEvent(s, std::move(event));
    };
    e.OnTransaction = [this](TExternalSource& s, std::unique_ptr<TTransactionNode> node) {
        if (!stopping())
            QueueTransaction(s, std::move(node));
    };
    e.OnSessionStatus = [this](TExternalSource& s) {
        // A source counts once while connected: a logout of one that never logged in (a shut-down
        // during its start) must not take another's place in the count.
        if (s.SessionStatus == ssConnected && !s.CountedConnected) {
            s.CountedConnected = true;
            ++connected_;
        } else if (s.SessionStatus == ssDisconnected && s.CountedConnected) {
            s.CountedConnected = false;
            --connected_;
        }
        if (ServerLog())
            Log(TraceFields({"SourceSessionStatusEvt", SessionStatusName(s.SessionStatus),
                             "Connected:" + std::to_string(connected_.load())}) +
                "," + s.LogText());
    };
    e.OnWarning = [this](TExternalSource& s, const std::string& level, const std::string& text) {
        if (events_.OnWarning)
            events_.OnWarning(level, text + "," + s.LogText());
    };
    source.InitializeSource();
}

TExternalServer::TStatusSnapshot TExternalSourcesServer::StatusSnapshot() const {
    TStatusSnapshot out;
    out.Available = true;
    out.State = status_.load();
    {
        platform::Locker step(threadLock_);
        platform::Locker hold(sources_.Lock());
        for (int i = 0; i < sources_.Count(); ++i) {
            TExternalSource* s = sources_.GetObjectAt(i);
            if (!s)
                continue;
            platform::Locker own(s->Lock);
            TSourceRuntime r;
            r.Reference = s->Key();
            r.Administration = !s->SourceHeader;
            r.Active = s->SourceHeader && s->SourceHeader->Source_Active == "Y";
            r.SessionStatus = s->SessionStatus;
            r.LastStatus = s->LastSessionStatus;
            r.ConnectionRetries = s->ConnRetryCount;
            r.TotalRules = s->UserRules.Count();
            r.State = s->State;
            r.SynchContacts = s->SynchContactsCount();
            r.DeleteDetected = s->DeleteList.Count();
            out.Sources.push_back(std::move(r));
        }
    }
    const auto parent = [](const dirsync::TExternalSource* base) {
        const auto* s = dynamic_cast<const TExternalSource*>(base);
        return s ? s->Key() : std::string(kAdminKey);
    };
    transactions_.ForEach([&](const TTransactionNode& t) {
        out.Transactions.push_back({parent(t.Source), 0, 0, t.TransactionNo, t.EventType, t.SubType,
                                    TickToWall(t.TimeOut), TickToWall(t.Created)});
    });
    timerEvents_.ForEach([&](const TTimerEventItem& e) {
        out.Triggers.push_back({parent(e.Source), 0, 0, 0, e.EventType, e.SubType, TickToWall(e.DueTime),
                                TickToWall(e.Created)});
    });
    return out;
}

void TExternalSourcesServer::InitRealtimeStats(TRealtimeSourceList& list) {
    for (int i = 0; i < sources_.Count(); ++i) {
        TExternalSource* s = sources_.GetObjectAt(i);
        if (!s)
            continue;
        auto stats = std::make_unique<TRealtimeSourceStats>();
        stats->Source = s;
        s->Stats = stats.get();
        const std::string key = s->Key();
        list.AddOrReplace(key, std::move(stats));
        if (ServerLog())
            Log(TraceFields({"InitRealtimeStats", "SUR:" + platform::logEscape(key)}) +
                (s->SourceHeader
                     ? "," + TraceFields({"SN:" + platform::logEscape(s->SourceHeader->Source_Description)})
                     : std::string()));
    }
}

std::string TExternalSourcesServer::retryTail(const TTimerEventItem& event) const {
    // Session events are queued and run by the steps, so the count is read on its own thread.
    if (!SessionType(event.EventType) || !ConnRetriesLog(4) || !event.Source)
        return {};
    return "," + TraceFields({"ConnRetCnt:" + std::to_string(event.Source->ConnRetryCount)});
}

void TExternalSourcesServer::GenerateTimerEvent(TExternalSource& source,
                                                std::unique_ptr<TTimerEventItem> event) {
    if (!event)
        return;
    const TTimerEventType type = event->EventType;
    try {
        event->Source = &source;
        const bool session = SessionType(event->EventType);
        if (session ? ServerLog(4) || ConnRetriesLog(4) : TriggersLog())
            Log(TraceFields({"GenerateTimerEvent", TimerEventTypeName(event->EventType),
                             TimerEventSubTypeName(event->SubType)}) +
                retryTail(*event) + "," + TraceFields({"SUR:" + platform::logEscape(source.Key())}));
        timerEvents_.Add(std::move(event));
        if (thread_)
            thread_->Wake();
    } catch (const std::exception& e) {
        Error("ExtSrv", "AddTimerEvent", e.what(),
              std::string("EventType:") + TimerEventTypeName(type) + ",DC:" + std::to_string(step_.load()));
    }
}

void TExternalSourcesServer::QueueTransaction(TExternalSource& source,
                                              std::unique_ptr<TTransactionNode> node) {
    try {
        if (!node) {
            node = std::make_unique<TTransactionNode>();
            node->Created = platform::tickCount();
            node->TimeOut = node->Created + kTransactionTimeOutMs;
        }
        node->Source = &source;
        if (ServerLog(4))
            Log(TraceFields({"QueueTransaction", "TranNo:" + std::to_string(node->TransactionNo),
                             TimerEventTypeName(node->EventType), TimerEventSubTypeName(node->SubType)}) +
                "," + source.LogText());
        transactions_.Add(std::move(node));
        if (thread_)
            thread_->Wake();
    } catch (const std::exception& e) {
        Error("ExtSrv", "AddTransaction", e.what(), "DC:" + std::to_string(step_.load()));
    }
}

void TExternalSourcesServer::PSynchResponse(std::unique_ptr<TSynchRecordResponse> response) {
    if (!response || stopping())
        return;
    try {
        auto* source = dynamic_cast<TExternalSource*>(response->Source);
        const int32_t number = response->TransactionNo;
        if (ServerLog())
            Log(TraceFields({"PSynchResponse", "TranNo:" + std::to_string(number),
                             "Reason:" + std::to_string(response->Reason)}));
        std::unique_ptr<TTransactionNode> node = transactions_.Remove([&](const TTransactionNode& n) {
            return n.Source == response->Source && n.TransactionNo == number;
        });
        if (!node || !source)
            return; // timed out already: its time-out answered it
        response->Node = std::move(node);
        auto event = std::make_unique<TTimerEventItem>(mteSynchResponse, platform::tickCount());
        event->Response = std::move(response);
        GenerateTimerEvent(*source, std::move(event));
    } catch (const std::exception& e) {
        Error("ExtSrv", "ProcessSynchRecordResp", e.what(), "DC:" + std::to_string(step_.load()));
    }
}

size_t TExternalSourcesServer::RunDueEvents() {
    platform::Locker hold(threadLock_);
    size_t ran = 0;
    // Every event due at this wake-up runs now, the ones its steps queue due now included, in
    // due-time order.
    while (std::unique_ptr<TTimerEventItem> event = timerEvents_.PopDue(platform::tickCount())) {
        if (thread_ && thread_->terminated())
            break;
        if (event->Source &&
            (SessionType(event->EventType) ? ServerLog(4) || ConnRetriesLog(4) : TriggersLog()))
            Log(TraceFields({"ExecuteREvent", TimerEventTypeName(event->EventType),
                             TimerEventSubTypeName(event->SubType)}) +
                retryTail(*event) + "," + event->Source->LogText());
        dispatch(*event);
        ++ran;
    }
    if (ran > 0)
        ++passes_;
    return ran;
}

void TExternalSourcesServer::dispatch(TTimerEventItem& event) {
    TExternalSource* s = event.Source;
    if (!s)
        return;
    try {
        switch (event.EventType) {
        case mteInitialize:
            s->Initialize(event);
            break;
        case mteLogin:
            s->Login(event);
            break;
        case mteLogout:
            s->Logout(event);
            break;
        case mteStartSynch:
            s->StartSynchProcess();
            break;
        case mteSynchMode:
        case mteLDAPChangeEvent:
            switch (event.SubType) {
            case tesDetectDeleted:
                s->DetectDeletedRecords();
                break;
            case tesDeleteRecord:
                s->DeleteRecord(event);
                break;
            case tesProcessNotification:
                s->ProcessNotification(event);
                break;
            case tesSynchRecordRetries:
                s->ProcessSynchRecFailureRetry(event);
                break;
            default:
                s->ProcessSynchMode(event);
                break;
            }
            break;
        case mteEndSynch:
            s->EndSynchProcess(event);
            break;
        case mteSynchRequest:
            if (event.Request && events_.OnSynchRecord) {
                TSynchRecordRequest request = std::move(*event.Request);
                event.Request.reset();
                events_.OnSynchRecord(std::move(request));
            }
            break;
        case mteSynchResponse:
            if (event.Response)
                s->ProcessSynchResponse(std::move(event.Response));
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        Error("ExtServer.Execute REvents", "50", e.what(),
              TraceFields({std::string("REventType:") + TimerEventTypeName(event.EventType),
                           std::string("REventSubType:") + TimerEventSubTypeName(event.SubType)}) +
                  "," + s->LogText());
        Log(TraceFields({"ExtServer.Execute Trigger REvents", "Exception", "Error"}));
    }
}

void TExternalSourcesServer::TransactionTimeOut() {
    platform::Locker hold(threadLock_);
    while (std::unique_ptr<TTransactionNode> node = transactions_.PopDue(platform::tickCount())) {
        try {
            auto* source = dynamic_cast<TExternalSource*>(node->Source);
            if (ServerLog(4))
                Log(TraceFields({"TransactionTimeOut", "TranNo:" + std::to_string(node->TransactionNo),
                                 "TranTDS:" + std::to_string(node->TimeOut),
                                 "TranCTDS:" + std::to_string(node->Created)}));
            if (!source)
                continue;
            auto response = std::make_unique<TSynchRecordResponse>();
            response->Source = source;
            response->Reason = 5;
            response->Online = true;
            response->TransactionNo = node->TransactionNo;
            response->Time = platform::wallNow();
            response->Node = std::move(node);
            auto event = std::make_unique<TTimerEventItem>(mteSynchResponse, platform::tickCount());
            event->Response = std::move(response);
            GenerateTimerEvent(*source, std::move(event));
        } catch (const std::exception& e) {
            Error("ExtServer.TransactionTimeOut Events", "50", e.what(), "");
            Log(TraceFields({"ExtServer.TransactionTimeOut Trigger Events", "Exception", "Error"}));
        }
    }
}

void TExternalSourcesServer::ProcessPendingNotifications() {
    for (int i = 0; i < sources_.Count(); ++i) {
        if (thread_ && thread_->terminated())
            return;
        TExternalSource* s = sources_.GetObjectAt(i);
        if (!s)
            continue;
        try {
            platform::Locker hold(threadLock_);
            s->ProcessPendingNotifications();
        } catch (const std::exception& e) {
            Error("ExternalServer_Thread.ExtSource.Exception", "ProcessPendingNotifications", e.what(),
                  s->LogText());
        }
    }
}

void TExternalSourcesServer::ShutDownExternalServer() {
    if (stopping())
        return;
    try {
        status_ = kShuttingDown;
        if (ServerLog())
            Log(TraceFields({"ShutDownExternalServer", "Started"}));
        {
            platform::Locker hold(threadLock_);
            for (int i = 0; i < sources_.Count(); ++i) {
                TExternalSource* s = sources_.GetObjectAt(i);
                if (!s || s->SessionStatus < ssInitializing || s->SessionStatus > ssConnected)
                    continue;
                timerEvents_.RemoveAll([s](const TTimerEventItem& e) { return e.Source == s; });
                s->DoTimerEvent(mteLogout);
            }
        }
        // A session that never ends must not hold the service's stop.
        if (!platform::EventLoop::waitServing([this] { return connected_.load() <= 0; },
                                              std::chrono::milliseconds(ShutDownWaitMs)))
            Error("ExtSrv", "ShutDownExternalServer", "sessions still open after the wait",
                  "ExtSrvStatus:" + std::to_string(status_.load()) +
                      ",Connected:" + std::to_string(connected_.load()));
        else
            platform::EventLoop::waitServing([] { return false; },
                                             std::chrono::milliseconds(kShutDownSettleMs));
        status_ = kStopped;
        if (ServerLog())
            Log(TraceFields({"ShutDownExternalServer", "Finished"}));
    } catch (const std::exception& e) {
        Error("ExtSrv", "ShutDownExternalServer", e.what(), "ExtSrvStatus:" + std::to_string(status_.load()));
    }
}

void TExternalSourcesServer::TOfflineEventsThread::Wake() {
    {
        std::lock_guard hold(mutex_);
        woken_ = true;
    }
    wake_.notify_all();
}

void TExternalSourcesServer::TOfflineEventsThread::execute() {
    // The longest wait: the sources' pending notifications are looked at this often.
    constexpr uint64_t kPollMs = 10;
    try {
        while (!terminated()) {
            try {
                server_.RunDueEvents();
                server_.ProcessPendingNotifications();
                server_.TransactionTimeOut();
            } catch (const std::exception& e) {
                server_.Error("ExtServer.OfflineThread", "Execute(10)", e.what(), "");
            }
            const uint64_t now = platform::tickCount();
            uint64_t wait = kPollMs, due = 0;
            if (server_.timerEvents_.NextDue(due))
                wait = std::min(wait, due > now ? due - now : 0);
            if (server_.transactions_.NextDue(due))
                wait = std::min(wait, due > now ? due - now : 0);
            if (platform::clock().isManual())
                wait = std::min<uint64_t>(wait, 2); // the manual clock moves without telling us
            std::unique_lock hold(mutex_);
            if (wait > 0)
                wake_.wait_for(hold, std::chrono::milliseconds(wait),
                               [this] { return woken_ || terminated(); });
            woken_ = false;
        }
    } catch (const std::exception& e) {
        server_.Error("ExtServer.OfflineThread", "Execute(20)", e.what(), "");
    }
}

} // namespace dirsync::ext
