/*
 * Keeps a list of delayed events ordered by run time and passes them one at a time from a worker
 * thread to the main loop, where the handlers run. AddOfflineEvent stamps and queues an event,
 * execute polls RunDueEvents, and the posted task calls run and then runSteps until no
 * continuation is left. The atomic outstanding flag links the two threads: the worker takes
 * nothing new until the main loop has cleared it. The connection checks keep themselves going by
 * queuing their next event when they finish. Device snapshots are collected into one transaction
 * under the list's lock and travel as a single event.
 */
#include "console/model/runtime_events.h"

#include <array>
#include <atomic>
#include <deque>
#include <exception>
#include <utility>

#include "console/agent/qdx_agent.h"
#include "console/model/connection_management.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/monitored_devices.h"
#include "console/model/settings.h"
#include "console/names/code_names.h"
#include "platform/clock.h"
#include "platform/loop.h"
#include "platform/net.h"

namespace console {

namespace {

// Indexed by the numeric value of TRuntimeEventType, so the order must follow the enum. Too few
// entries would still compile and leave null pointers at the end, which the log line in
// AddOfflineEvent would turn into a string.
constexpr std::array<const char*, kRuntimeEventKinds> kNames = {
    "retCallDeviceSnapShot",
    "retContactDetails",
    "retContactNumbers",
    "retContactInfo",
    "retDirGroup",
    "retDirGroupNo",
    "retParkDevices",
    "retPresenceStatus",
    "retContactStatus",
    "retContactItemDetails",
    "retContactPropertyDetails",
    "retExtStatusPanel",
    "retDownLoadCompleteStatusPanel",
    "retStatusPanelRemoveStatus",
    "retQFilterItemDetails",
    "retQOverflowDetails",
    "retSpeedDials",
    "retImportantNotes",
    "retExtSourceDetails",
    "retExtSourceMapping",
    "retExchangeProfiles",
    "retExchangeMeetings",
    "retExchangeProfileMeetings",
    "retPageMessageHdrDetails",
    "retPageMessageItmDetails",
    "retDirRegionDetails",
    "retDirGroupAlloc",
    "retCheckIPStatus",
    "retCheckPrimaryConnection",
};

constexpr const char* kThread = "TRuntimeEventsThread";

// Null when there is no context or the context has no agent, so callers test the result before
// each use.
agent::TQDXAgent* consoleAgent() {
    TConsoleContext* context = currentConsoleContext();
    return context ? context->G_OperatorOBJ : nullptr;
}

} // namespace

// The cast to size_t makes a negative value huge, so one comparison catches values out of range on
// both sides.
const char* RuntimeEventTypeName(TRuntimeEventType type) {
    const auto i = static_cast<size_t>(type);
    return i < kNames.size() ? kNames[i] : "Unknown";
}

// --- the event list ------------------------------------------------------------------------

int TRuntimeEventList::FindInsertIndex(uint64_t runAt) const {
    // Returns the index to insert before, or -1 to append; the caller holds Lock. With run times
    // 10, 20, 20, 30, a new 25 probes indexes 1, 2 and 3 and goes in at 3, a new 5 goes in at 0,
    // and a new 35 gives -1.
    const int n = static_cast<int>(items_.size());
    if (n == 0)
        return -1;
    int low = 0, high = n - 1, middle = 0;
    while (low <= high) {
        middle = (low + high) / 2;
        const uint64_t at = items_[static_cast<size_t>(middle)]->RunAt;
        if (at < runAt)
            low = middle + 1;
        else if (at > runAt)
            high = middle - 1;
        else
            break;
    }
    // The last probe always sits next to the insertion point, so its own time decides between the
    // place before it and the place after it. The list is not empty here, so middle is a valid
    // index.
    const uint64_t at = items_[static_cast<size_t>(middle)]->RunAt;
    if (at == runAt) {
        // An equal time goes behind all its equals, which keeps events due at the same tick in the
        // order they were added. In 10, 20, 20, 30 a new 20 goes in at index 3.
        for (int i = middle + 1; i < n; ++i)
            if (items_[static_cast<size_t>(i)]->RunAt > runAt)
                return i;
        return -1;
    }
    if (at < runAt)
        return middle == n - 1 ? -1 : middle + 1;
    return middle;
}

void TRuntimeEventList::AddEvent(std::unique_ptr<TRuntimeEventItem> item) {
    if (!item)
        return;
    // Held over both the search and the insertion, since another thread's change in between would
    // make the index stale.
    platform::Locker lock(Lock);
    const int at = FindInsertIndex(item->RunAt);
    if (at < 0)
        items_.push_back(std::move(item));
    else
        items_.insert(items_.begin() + at, std::move(item));
}

std::unique_ptr<TRuntimeEventItem> TRuntimeEventList::PopDueEvent(uint64_t now) {
    platform::Locker lock(Lock);
    // The list is sorted by RunAt, so when the head is not due nothing behind it is due either.
    if (items_.empty() || items_.front()->RunAt > now)
        return nullptr;
    std::unique_ptr<TRuntimeEventItem> head = std::move(items_.front());
    items_.erase(items_.begin());
    return head;
}

void TRuntimeEventList::Clear() {
    platform::Locker lock(Lock);
    while (!items_.empty())
        items_.pop_back();
}

int TRuntimeEventList::Count() const {
    platform::Locker lock(Lock);
    return static_cast<int>(items_.size());
}

// --- the thread ----------------------------------------------------------------------------

// What the posted items need on the main loop; the thread clears `owner` when it goes, so an
// item still queued there is only freed.
struct TRuntimeEventsThread::Shared {
    TRuntimeEventsThread* owner = nullptr; // main thread
    // Indexed by event type; an empty entry means that events of that kind are dropped when they
    // run.
    std::array<TRuntimeEventHandler, kRuntimeEventKinds> handlers;
    std::atomic<bool> outstanding{false};    // an item posted and not finished
    std::deque<std::function<void()>> steps; // the running item's further steps (main thread)
    // Set by RunDueEvents before it posts, so that the item's further steps go to the same loop as
    // the item itself.
    platform::EventLoop* loop = nullptr;
};

// The first keep-alive check is queued before the thread starts. With start false no worker runs,
// and due events move only when RunDueEvents is called.
TRuntimeEventsThread::TRuntimeEventsThread(platform::EventLoop* mainLoop, bool start)
    : WorkerThread("RuntimeEvents"), OnLostConnection(GP_ProcessLostConnection), mainLoop_(mainLoop),
      shared_(std::make_shared<Shared>()) {
    shared_->owner = this;
    if (start) {
        AddCheckIPEvent();
        this->start();
    }
}

TRuntimeEventsThread::~TRuntimeEventsThread() {
    // The worker is stopped before owner is cleared, so it is not still posting while the object
    // is taken apart. Tasks already on the loop then see a null owner and return without touching
    // this object.
    stop();
    shared_->owner = nullptr;
    {
        platform::Locker lock(EventList.Lock);
        SnapShotTransaction.reset();
    }
    EventList.Clear();
}

platform::EventLoop* TRuntimeEventsThread::loop() const {
    // A loop given to the constructor wins over the context's loop; the result is null when
    // neither exists.
    if (mainLoop_)
        return mainLoop_;
    TConsoleContext* context = currentConsoleContext();
    return context ? context->Services.mainLoop : nullptr;
}

void TRuntimeEventsThread::SetHandler(TRuntimeEventType type, TRuntimeEventHandler handler) {
    // The three kinds that run handles itself never reach this table, so a handler set for one of
    // them is not called.
    shared_->handlers[static_cast<size_t>(type)] = std::move(handler);
}

void TRuntimeEventsThread::AddOfflineEvent(std::unique_ptr<TObject> data, TRuntimeEventType type,
                                           int64_t delayMs) {
    if (terminated())
        return;
    // This check is queued only with a positive delay and an agent that is connected or logged in.
    // DoPrimaryConnectionCheck re-arms through here too, so a lost connection or a delay set to
    // zero ends the cycle.
    if (type == TRuntimeEventType::retCheckPrimaryConnection) {
        if (consoleSettings().PrimaryConnectionDelayMilliseconds <= 0) {
            GP_LogFields({"AddOfflineEvent", "No connection delay - exiting"});
            return;
        }
        agent::TQDXAgent* a = consoleAgent();
        if (!a || (!a->Connected() && !a->LoggedIn())) {
            GP_LogFields({"AddOfflineEvent", "Not connected - exiting"});
            return;
        }
    }
    auto item = std::make_unique<TRuntimeEventItem>();
    item->CreatedAt = platform::tickCount();
    // A negative delay counts as zero: created at tick 5000, a delay of 250 runs at 5250 and a
    // delay of -1 at 5000.
    item->RunAt = item->CreatedAt + (delayMs > 0 ? static_cast<uint64_t>(delayMs) : 0);
    item->EventType = type;
    item->EventData = std::move(data);
    if (GP_LoggingOn()) {
        // Ticks are not a time of day, so the log adds the remaining delay to the wall clock. The
        // ordering uses ticks alone.
        const uint64_t ahead = item->RunAt - item->CreatedAt;
        const auto due = platform::clock().now() + std::chrono::milliseconds(ahead);
        GP_LogFields({"AddOfflineEvent", std::string("EventType:") + RuntimeEventTypeName(type),
                      "RunAt:" + platform::logTimeStamp(due)});
    }
    EventList.AddEvent(std::move(item));
}

void TRuntimeEventsThread::AddCheckIPEvent() {
    const int32_t delay = consoleSettings().IPRetryDelayMilliseconds;
    // DoIPCheck queues its successor through here, so once the delay is zero or less the running
    // check is the last of its chain.
    if (!terminated() && delay > 0)
        AddOfflineEvent(nullptr, TRuntimeEventType::retCheckIPStatus, delay);
}

void TRuntimeEventsThread::StartDeviceSnapShot() {
    if (terminated())
        return;
    platform::Locker lock(EventList.Lock);
    // Replaces a transaction that is still open, and the snapshots gathered in it are freed with
    // it.
    SnapShotTransaction = std::make_unique<TSnapShotTransaction>();
}

void TRuntimeEventsThread::AddDeviceSnapShot(std::unique_ptr<TCallDeviceSnapShot> snapshot) {
    if (snapshot) {
        // Copied before the move, because the order of argument evaluation is not fixed and a
        // moved-from snapshot can no longer be dereferenced.
        const std::string device = snapshot->Device;
        AddToTransaction(device, std::move(snapshot));
    }
}

void TRuntimeEventsThread::AddDeviceSnapShot(std::unique_ptr<TMessageDeviceSnapShot> snapshot) {
    if (snapshot) {
        const std::string device = snapshot->Device;
        AddToTransaction(device, std::move(snapshot));
    }
}

void TRuntimeEventsThread::AddToTransaction(const std::string& device, std::unique_ptr<TObject> snapshot) {
    if (terminated())
        return;
    platform::Locker lock(EventList.Lock);
    // A snapshot that arrives before the start or after the end of a transaction has nowhere to go
    // and is freed on return.
    if (SnapShotTransaction)
        SnapShotTransaction->Snapshots.Add(device, std::move(snapshot));
}

void TRuntimeEventsThread::AddDeviceSnapShotEndEvent() {
    if (terminated())
        return;
    std::unique_ptr<TSnapShotTransaction> transaction;
    {
        platform::Locker lock(EventList.Lock);
        // Moving the transaction out under the lock closes it for late snapshots. The lock is
        // released before AddOfflineEvent, which takes it again to insert. An end without a start
        // queues nothing.
        transaction = std::move(SnapShotTransaction);
    }
    if (transaction)
        AddOfflineEvent(std::move(transaction), TRuntimeEventType::retCallDeviceSnapShot, 0);
}

int TRuntimeEventsThread::RunDueEvents() {
    // Returns 1 when an event was taken and 0 when the caller may sleep. While an item is
    // outstanding nothing is popped, so items do not overlap on the main loop even when one runs
    // in several steps.
    if (terminated() || shared_->outstanding.load())
        return 0;
    std::unique_ptr<TRuntimeEventItem> item = EventList.PopDueEvent(platform::tickCount());
    if (!item)
        return 0;
    platform::EventLoop* target = loop();
    if (!target)
        return 1; // no main thread to run it: freed
    shared_->loop = target;
    // Set before the post: the main loop may finish the item before post returns, and setting the
    // flag afterwards would overwrite that release and block all later events.
    shared_->outstanding = true;
    // The task holds only a weak reference, so a task left in the loop does not keep the shared
    // state alive.
    std::weak_ptr<Shared> weak = shared_;
    // The task owns the item (a std::function must be copyable, hence shared).
    auto owned = std::make_shared<std::unique_ptr<TRuntimeEventItem>>(std::move(item));
    target->post([weak, owned] {
        auto shared = weak.lock();
        if (!shared || !shared->owner)
            return;
        run(*shared, std::move(*owned));
        runSteps(weak);
    });
    return 1;
}

void TRuntimeEventsThread::PostContinuation(std::function<void()> step) {
    // Takes no lock, as the steps belong to the main thread. A step added by a running handler or
    // step goes to the back and still counts as part of the same item.
    shared_->steps.push_back(std::move(step));
}

// Runs the item's next step from the main loop; the item is finished when none is left.
void TRuntimeEventsThread::runSteps(const std::weak_ptr<Shared>& weak) {
    auto shared = weak.lock();
    if (!shared || !shared->owner)
        return;
    if (shared->steps.empty()) {
        shared->outstanding = false;
        return;
    }
    // Each step is a post of its own, so other work on the main loop gets its turn between steps
    // while outstanding stays set.
    shared->loop->post([weak] {
        auto s = weak.lock();
        if (!s || !s->owner || s->steps.empty())
            return;
        // Taken off the queue before it runs, so a step that throws is not repeated and a step
        // that adds more does not disturb the one in hand.
        std::function<void()> step = std::move(s->steps.front());
        s->steps.pop_front();
        try {
            step();
        } catch (const std::exception& e) {
            EXCEPTION(std::string(kThread) + ".Execute", e.what());
        }
        // Reached after a failed step as well; otherwise outstanding would stay set and the worker
        // would hand over nothing more.
        runSteps(weak);
    });
}

void TRuntimeEventsThread::run(Shared& shared, std::unique_ptr<TRuntimeEventItem> item) {
    TRuntimeEventsThread& self = *shared.owner;
    try {
        switch (item->EventType) {
        case TRuntimeEventType::retCallDeviceSnapShot:
            // A payload of another type gives null here and the event passes without effect.
            if (auto* t = dynamic_cast<TSnapShotTransaction*>(item->EventData.get()))
                self.ProcessDeviceSnapShots(*t);
            break;
        case TRuntimeEventType::retCheckIPStatus:
            self.DoIPCheck();
            break;
        case TRuntimeEventType::retCheckPrimaryConnection:
            self.DoPrimaryConnectionCheck();
            break;
        default:
            if (static_cast<size_t>(item->EventType) < shared.handlers.size())
                if (const TRuntimeEventHandler& h = shared.handlers[static_cast<size_t>(item->EventType)])
                    h(*item);
            break;
        }
    } catch (const std::exception& e) {
        // One failed item must not stop the keep-alive checks and downloads behind it.
        EXCEPTION(std::string(kThread) + ".Execute", e.what());
    }
}

void TRuntimeEventsThread::execute() {
    while (!terminated()) {
        // Right after a hand-over the next call usually returns 0 because the item is outstanding,
        // so the worker sleeps between polls. A false result from sleepFor ends the thread.
        if (RunDueEvents() == 0 && !sleepFor(1))
            break;
    }
}

// --- the handlers of the thread's own kinds -------------------------------------------------

void TRuntimeEventsThread::ProcessDeviceSnapShots(TSnapShotTransaction& transaction) {
    assertMainThread();
    TConsoleContext* context = currentConsoleContext();
    // Each snapshot is the transaction's: the devices store copies of their own.
    while (transaction.Snapshots.Count() > 0 && !terminated()) {
        // Taken from the back, so the snapshots are handled in the reverse of the list's order.
        // Each is freed at the end of its turn.
        std::unique_ptr<TObject> snapshot = transaction.Snapshots.Take(transaction.Snapshots.Count() - 1);
        auto* call = dynamic_cast<TCallDeviceSnapShot*>(snapshot.get());
        auto* message = dynamic_cast<TMessageDeviceSnapShot*>(snapshot.get());
        const std::string& number = call ? call->Device : message ? message->Device : std::string();
        if (context && context->G_InternalDeviceList && (call || message)) {
            TInternalDeviceList& devices = *context->G_InternalDeviceList;
            // Several devices may carry the same number. The walk starts at the index found and
            // goes on while the number matches, so it relies on equal numbers standing next to
            // each other.
            for (int i = devices.IndexOf(number);
                 i >= 0 && i < devices.Count() && devices.At(i)->DeviceNumber == number; ++i) {
                TInternalDevice* device = devices.At(i);
                if (call)
                    device->ProcessCallSnapShot(false, call);
                if (message)
                    device->ProcessMessageSnapShot(false, message);
            }
        }
    }
}

void TRuntimeEventsThread::DoIPCheck() {
    assertMainThread();
    try {
        agent::TQDXAgent* a = consoleAgent();
        int32_t rc = 0;
        if (a && a->Connected()) {
            // Counted before the request goes out, so the count rises by one per check until
            // something sets it back.
            ++KeepAliveMisses;
            GP_LogFields({"DoIPCheck", "KeepAliveRequest"});
            int32_t id = 0;
            rc = a->KeepAliveRequest(id);
            GP_LogFields(
                {"DoIPCheck", "KeepAliveRequest - " + ReturnCodeName(rc), "Invoke: " + std::to_string(id)});
        }
        // A failed request counts as a lost connection at once, while silence needs more misses
        // than the limit: with a limit of 3 and no reset, the fourth check triggers it.
        if (rc != 0 || KeepAliveMisses > consoleSettings().IPRetryFailCount) {
            if (OnLostConnection)
                OnLostConnection();
            GP_LogFields({"DoIPCheck", "Max retries exceeded"});
            KeepAliveMisses = 0;
        }
    } catch (const std::exception& e) {
        EXCEPTION(std::string(kThread) + ".DoIPCheck", e.what());
    }
    // Outside the try block, so the next check is queued even when this one threw.
    AddCheckIPEvent();
}

void TRuntimeEventsThread::DoPrimaryConnectionCheck() {
    assertMainThread();
    const TRegistryObject& s = consoleSettings();
    // The cycle runs only while the last connected server is ServerName2; otherwise it ends here
    // with nothing queued.
    if (s.LastConnectedServer != s.ServerName2)
        return;
    // Stays true when the request throws or is refused, so the check is tried again. Only a return
    // code of 0 ends the cycle.
    bool rearm = true;
    try {
        agent::TQDXAgent* a = consoleAgent();
        if (a && (a->Connected() || a->LoggedIn())) {
            const int32_t type =
                platform::isDottedAddress(s.ServerName) ? agent::IPCT_ADDRESS : agent::IPCT_NAME;
            GP_LogFields({"DoPrimaryConnectionCheck", "NewConnectionRequest(" + std::to_string(type) + "," +
                                                          s.ServerName + "," +
                                                          std::to_string(s.ServerPortNo) + ")"});
            const int32_t rc =
                a->NewConnectionRequest(type, s.ServerName, static_cast<uint16_t>(s.ServerPortNo));
            GP_LogFields({"DoPrimaryConnectionCheck", "NewConnectionRequest - " + ReturnCodeName(rc)});
            rearm = rc != 0;
        }
    } catch (const std::exception& e) {
        EXCEPTION(std::string(kThread) + ".DoPrimaryConnectionCheck", e.what());
    }
    if (rearm)
        AddOfflineEvent(nullptr, TRuntimeEventType::retCheckPrimaryConnection,
                        consoleSettings().PrimaryConnectionDelayMilliseconds);
}

} // namespace console
