// The external server: it owns the synchronisation sources and runs every step of every source
// as a timed event on its worker thread, keeps the transactions waiting for their results with
// their time-outs, hands the sources' synch records to the manager and routes the results back.
// See docs/dirsync.md.
//
// Thread rules: the timed events, the transactions and the sources list each have their own
// lock (the manager's threads add responses and read the lists). The sources' steps, the
// time-outs and the pending notifications run on the worker thread under its lock.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dirsync/components.h"
#include "dirsync/external_source.h"
#include "dirsync/general_procedures.h"
#include "platform/thread.h"
#include "platform/thread_safety.h"

namespace dirsync {
class TSyncDatabases;
}

namespace dirsync::ext {

// A step of a source, due at a tick of the program clock.
struct TTimerEventItem {
    TTimerEventItem(TTimerEventType type, uint64_t due) : EventType(type), DueTime(due), Created(due) {}

    TExternalSource* Source = nullptr; // not owned
    TTimerEventType EventType;
    uint64_t DueTime;
    TTimerEventSubType SubType = tesNoEvent;
    uint64_t Created;
    // The data of the step: a rule or search result (not owned), or the request or response
    // that the event carries (owned until the step takes it).
    TSourceRule* Rule = nullptr;
    void* SearchResult = nullptr;
    std::unique_ptr<TSynchRecordRequest> Request;
    std::unique_ptr<TSynchRecordResponse> Response;
    int32_t ErrorCode = -1;
    int32_t RetryCount = 0;
};

// Kept in due-time order; items due at the same tick stay in the order added.
template <class T, uint64_t T::*Due> class TDueList {
public:
    void Add(std::unique_ptr<T> item) {
        if (!item)
            return;
        platform::MutexLock hold(mutex_);
        auto at =
            std::upper_bound(items_.begin(), items_.end(), item.get()->*Due,
                             [](uint64_t due, const std::unique_ptr<T>& i) { return due < i.get()->*Due; });
        items_.insert(at, std::move(item));
    }
    // The first item when it is due by `now`.
    std::unique_ptr<T> PopDue(uint64_t now) {
        platform::MutexLock hold(mutex_);
        if (items_.empty() || items_.front().get()->*Due > now)
            return nullptr;
        std::unique_ptr<T> first = std::move(items_.front());
        items_.erase(items_.begin());
        return first;
    }
    // The first item for which `match` holds, taken out.
    template <class Match> std::unique_ptr<T> Remove(Match match) {
        platform::MutexLock hold(mutex_);
        for (auto it = items_.begin(); it != items_.end(); ++it)
            if (match(**it)) {
                std::unique_ptr<T> found = std::move(*it);
                items_.erase(it);
                return found;
            }
        return nullptr;
    }
    template <class Match> int RemoveAll(Match match) {
        platform::MutexLock hold(mutex_);
        const auto n = items_.size();
        std::erase_if(items_, [&](const std::unique_ptr<T>& i) { return match(*i); });
        return static_cast<int>(n - items_.size());
    }
    // When the first item is due; false when there is none.
    bool NextDue(uint64_t& due) const {
        platform::MutexLock hold(mutex_);
        if (items_.empty())
            return false;
        due = items_.front().get()->*Due;
        return true;
    }
    // Calls `f` for each item in due-time order, under the list's lock.
    template <class F> void ForEach(F f) const {
        platform::MutexLock hold(mutex_);
        for (const auto& i : items_)
            f(*i);
    }
    int Count() const {
        platform::MutexLock hold(mutex_);
        return static_cast<int>(items_.size());
    }
    void Clear() {
        platform::MutexLock hold(mutex_);
        items_.clear();
    }

private:
    mutable platform::Mutex mutex_;
    std::vector<std::unique_ptr<T>> items_ GUARDED_BY(mutex_);
};

using TTimerEventList = TDueList<TTimerEventItem, &TTimerEventItem::DueTime>;
using TTransactionList = TDueList<TTransactionNode, &TTransactionNode::TimeOut>;

// The sources, keyed by source reference ("ADMSOURCE" for the administration source).
using TExtSourceList = TGenericObjectList<TExternalSource>;

class TExternalSourcesServer : public dirsync::TExternalServer {
public:
    enum TStatus : uint8_t {
        kNotStarted = 0,
        kInitialising = 1,
        kRunning = 2,
        kShuttingDown = 3,
        kStopped = 4
    };
    static constexpr const char* kAdminKey = "ADMSOURCE";
    // A transaction queued without its own time-out expires after this.
    static constexpr uint64_t kTransactionTimeOutMs = 30000;
    // Bounds the shut-down's wait for the sessions to end, then the time the logouts' last
    // results get.
    static constexpr uint64_t kShutDownWaitMs = 3000, kShutDownSettleMs = 1000;

    // Makes the source of a configured directory; nullptr when it gets none.
    using TSourceFactory = std::function<std::unique_ptr<TExternalSource>(
        TExternalSourcesServer&, const directory::TExtSourceHeader&)>;

    explicit TExternalSourcesServer(const TConfigurationDetails& settings, TSourceFactory factory = {});
    ~TExternalSourcesServer() override;

    // The configuration of `databases` when it is the sync database layer (no sources
    // otherwise); `configuration` stands in for its fetched one when given.
    void InitExternalServer(TQDXDatabases* databases) override;
    void InitExternalServer(TSyncDatabases* databases, const directory::TStaticConfigDetails* configuration);
    void InitRealtimeStats(TRealtimeSourceList& sources) override;
    void PSynchResponse(std::unique_ptr<TSynchRecordResponse> response) override;
    void ShutDownExternalServer() override;
    // The sources' run-time fields are read under the lock a step holds while it runs.
    TStatusSnapshot StatusSnapshot() const override;
    // Loop thread, as InitExternalServer and the destructor that make and free the thread.
    platform::ThreadRef OfflineThread() const override {
        return thread_ ? thread_->threadRef() : platform::ThreadRef{};
    }

    void GenerateTimerEvent(TExternalSource& source, std::unique_ptr<TTimerEventItem> event);
    void QueueTransaction(TExternalSource& source, std::unique_ptr<TTransactionNode> node);

    // Worker thread (or a test driving it): every due event in due-time order, then every
    // due time-out; the number of events run.
    size_t RunDueEvents();
    void TransactionTimeOut();
    void ProcessPendingNotifications();
    // The worker thread's wake-ups that ran at least one event.
    uint64_t Passes() const { return passes_.load(); }

    TStatus Status() const { return status_.load(); }
    int32_t ConnectedSources() const { return connected_.load(); }
    TExtSourceList& Sources() { return sources_; }
    TTimerEventList& TimerEvents() { return timerEvents_; }
    TTransactionList& Transactions() { return transactions_; }
    const TConfigurationDetails& Settings() const { return settings_; }
    const directory::TStaticConfigDetails* Configuration() const { return configuration_; }
    TSyncDatabases* Databases() const { return databases_; }
    uint64_t ShutDownWaitMs = kShutDownWaitMs;

    // The log flags of "External Source Level".
    bool ActivityLog(uint32_t above = 0) const { return settings_.ExtSource.Writes(above, 19); }
    bool TriggersLog() const { return settings_.ExtSource.Writes(4, 18); }
    bool ServerLog(uint32_t above = 0) const { return settings_.ExtSource.Writes(above, 21); }
    // The directory client's debug ("DG->") and error ("ER->") texts.
    bool ClientDebugLog() const { return settings_.ExtSource.Writes(0, 16); }
    bool ClientErrorsLog() const { return settings_.ExtSource.Writes(0, 17); }
    // Session lines and timed events with the sources' retry counts.
    bool ConnRetriesLog(uint32_t above = 3) const { return settings_.ExtSource.Writes(above, 20); }
    // ",ConnRetCnt:<n>" on a session timed event's line when ConnRetriesInd asks for it.
    std::string retryTail(const TTimerEventItem& event) const;
    void Log(const std::string& text) const;
    void Error(const std::string& origin, const std::string& routine, const std::string& message,
               const std::string& detail) const;

private:
    class TOfflineEventsThread : public platform::WorkerThread {
    public:
        explicit TOfflineEventsThread(TExternalSourcesServer& server)
            : WorkerThread("ExtSrvEvents"), server_(server) {}
        ~TOfflineEventsThread() override { stop(); }
        void Wake();

    protected:
        void execute() override;
        void onTerminate() override { Wake(); }

    private:
        TExternalSourcesServer& server_;
        std::mutex mutex_;
        std::condition_variable wake_;
        bool woken_ = false;
    };

    void registerSource(TExternalSource& source);
    void dispatch(TTimerEventItem& event);
    bool stopping() const { return status_ >= kShuttingDown; }

    const TConfigurationDetails& settings_;
    TSourceFactory factory_;
    std::atomic<TStatus> status_{kNotStarted};
    std::atomic<int32_t> connected_{0};
    std::atomic<int32_t> step_{0};
    std::atomic<uint64_t> passes_{0};
    TSyncDatabases* databases_ = nullptr;
    const directory::TStaticConfigDetails* configuration_ = nullptr;
    TTimerEventList timerEvents_;
    TTransactionList transactions_;
    TExtSourceList sources_;
    // Held while a source step runs.
    mutable platform::CriticalSection threadLock_;
    std::unique_ptr<TOfflineEventsThread> thread_;
};

} // namespace dirsync::ext
