// The console's one background worker: a queue of delayed work items in due-time order (pages
// of the configuration download, device snapshot transactions, the keep-alive check and the
// fail-back check of the primary server). See docs/runtime_events.md.
//
// The worker only keeps time: it takes each item when it is due and posts it to the main loop,
// one at a time and in the order taken, where its handler runs (the model and the window belong
// to the main thread). Equal due times run in the order queued. A handler that raises is logged
// and the next item runs.
//
// Thread safe: AddOfflineEvent, AddCheckIPEvent and the snapshot transaction calls (the event
// list has its own lock). The handlers and the keep-alive counter are main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/lists/object.h"
#include "console/model/owning_search_list.h"
#include "platform/thread.h"
#include "platform/thread_safety.h"

namespace platform {
class EventLoop;
}

namespace console {

class TObject;
class TCallDeviceSnapShot;
class TMessageDeviceSnapShot;
class TSnapShotTransaction;

enum class TRuntimeEventType : uint8_t {
    retCallDeviceSnapShot = 0,
    retContactDetails,
    retContactNumbers,
    retContactInfo,
    retDirGroup,
    retDirGroupNo,
    retParkDevices,
    retPresenceStatus,
    retContactStatus,
    retContactItemDetails,
    retContactPropertyDetails,
    retExtStatusPanel,
    retDownLoadCompleteStatusPanel,
    retStatusPanelRemoveStatus,
    retQFilterItemDetails,
    retQOverflowDetails,
    retSpeedDials,
    retImportantNotes,
    retExtSourceDetails,
    retExtSourceMapping,
    retExchangeProfiles,
    retExchangeMeetings,
    retExchangeProfileMeetings,
    retPageMessageHdrDetails,
    retPageMessageItmDetails,
    retDirRegionDetails,
    retDirGroupAlloc,
    retCheckIPStatus,
    retCheckPrimaryConnection,
};
inline constexpr int kRuntimeEventKinds = 29;
// "retCheckIPStatus" ...; "Unknown" past the last kind.
const char* RuntimeEventTypeName(TRuntimeEventType type);

// A page of downloaded records of one kind, copied from the agent's record objects. The event
// that carries it owns it; a handler may move records out that it keeps.
template <class Record> class TRecordList : public TObject {
public:
    std::vector<std::unique_ptr<Record>> Records;
};

class TRuntimeEventItem {
public:
    uint64_t RunAt = 0; // monotonic clock milliseconds
    TRuntimeEventType EventType = TRuntimeEventType::retCheckIPStatus;
    std::unique_ptr<TObject> EventData;
    uint64_t CreatedAt = 0;
};

class TRuntimeEventList {
public:
    // Inserts after every item due no later than the new one; a null item is ignored.
    void AddEvent(std::unique_ptr<TRuntimeEventItem> item);
    // The head when it is due at `now`, else none.
    std::unique_ptr<TRuntimeEventItem> PopDueEvent(uint64_t now);
    // Frees every item, from the last, with what it carries.
    void Clear();
    int Count() const;
    // Where an item due at `runAt` goes: -1 to append.
    int FindInsertIndex(uint64_t runAt) const REQUIRES(Lock);

    mutable platform::CriticalSection Lock;

private:
    std::vector<std::unique_ptr<TRuntimeEventItem>> items_ GUARDED_BY(Lock);
};

// One handler per kind that has one, run on the main thread with the event (its data may be
// taken). Kinds without a handler are freed without action.
using TRuntimeEventHandler = std::function<void(TRuntimeEventItem& event)>;

class TRuntimeEventsThread : public platform::WorkerThread {
public:
    // Starts the worker unless `start` is false (tests run RunDueEvents themselves). Items are
    // posted to `mainLoop` (the console's main loop when null).
    explicit TRuntimeEventsThread(platform::EventLoop* mainLoop = nullptr, bool start = true);
    // Stops the worker; frees an open transaction and every queued item.
    ~TRuntimeEventsThread() override;

    // Queues `data` under `type`, due `delayMs` from now (0 or less: now). Nothing is queued once
    // terminated (the data is freed). The check of the primary server is not queued when its
    // delay setting is 0 or the agent is neither connected nor logged in.
    void AddOfflineEvent(std::unique_ptr<TObject> data, TRuntimeEventType type, int64_t delayMs);
    // Queues the keep-alive check "IP Retry Delay Milliseconds" from now, unless that is 0.
    void AddCheckIPEvent();
    void StartDeviceSnapShot();
    // Added to the open transaction under its device; freed when none is open.
    void AddDeviceSnapShot(std::unique_ptr<TCallDeviceSnapShot> snapshot);
    void AddDeviceSnapShot(std::unique_ptr<TMessageDeviceSnapShot> snapshot);
    void AddDeviceSnapShotEndEvent();

    // The handler of a kind (main thread, before the worker starts or while it runs).
    void SetHandler(TRuntimeEventType type, TRuntimeEventHandler handler);
    // The lost-connection routine that DoIPCheck runs (the connection management's).
    std::function<void()> OnLostConnection;

    // Worker (or a test): posts the next item due now, unless the one posted before has not
    // finished on the main thread (items run one at a time, in order); returns how many (0 or 1).
    int RunDueEvents();
    // Main thread, from a handler: a further step of the running item, run from the main loop
    // after the steps added before it and before the next item (a long page is applied in steps,
    // so the main loop serves its other work in between).
    void PostContinuation(std::function<void()> step);

    // Main thread. The handlers of kinds 0, 27 and 28.
    void ProcessDeviceSnapShots(TSnapShotTransaction& transaction);
    void DoIPCheck();
    void DoPrimaryConnectionCheck();
    // Main thread. The server's keep-alive reply and a successful login reset the count.
    void KeepAliveAnswered() { KeepAliveMisses = 0; }
    int KeepAliveMisses = 0;

    TRuntimeEventList EventList;

protected:
    void execute() override;

private:
    struct Shared;
    static void run(Shared& shared, std::unique_ptr<TRuntimeEventItem> item);
    static void runSteps(const std::weak_ptr<Shared>& weak);
    platform::EventLoop* loop() const;
    void AddToTransaction(const std::string& device, std::unique_ptr<TObject> snapshot);

    platform::EventLoop* mainLoop_;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<TSnapShotTransaction> SnapShotTransaction GUARDED_BY(EventList.Lock);
};

} // namespace console
