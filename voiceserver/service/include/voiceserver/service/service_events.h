// The service events: everything that changes the voice server's state from outside (a manager's
// request, the start and stop of the service, the engine's status reports, scheduled starts and
// restarts), queued in due-time order and worked off one at a time by the service-event thread.
//
// Thread safe: the list has its own lock around add, take and delete.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/thread.h"
#include "voiceserver/protocol/mgmt_protocol.h"

namespace voiceserver {

namespace vsgips {
class TConnectionNode;
}

// Sub-types of a stop-server event.
inline constexpr int32_t kStopFromManager = 0;
inline constexpr int32_t kStopForServiceStop = 1; // the thread ends after the stop

class TServiceEventItem {
public:
    // Due now.
    explicit TServiceEventItem(TServiceEventKind kind, int32_t subType = 0, int32_t invokeId = 0);
    // Gives the source's queue place back (HoldsQueuedRecord).
    ~TServiceEventItem();
    TServiceEventItem(const TServiceEventItem&) = delete;
    TServiceEventItem& operator=(const TServiceEventItem&) = delete;

    platform::TDateTime DueTime;
    TServiceEventKind Kind;
    int32_t SubType;
    int32_t InvokeID;
    std::string Record; // the received record, or the record being built
    // Where a manager's record came from (the management server's connection); null for events
    // the server queued itself.
    std::shared_ptr<vsgips::TConnectionNode> Source;
    bool HoldsQueuedRecord = false;      // one of the source's queue places (TakeQueuedRecord)
    std::unique_ptr<TVPStatsItem> Stats; // the dynamic-port-status event's
};

class TServiceEventList {
public:
    // Binary search by due time: the item goes just before the first item of the same due time
    // that the search probes, else before the first item due later, else at the end.
    void Add(std::unique_ptr<TServiceEventItem> item);
    // Add, unless an item of the same kind is queued already (then `item` is dropped).
    void AddUnlessQueued(std::unique_ptr<TServiceEventItem> item);
    // The first item when it is due by `now` (the caller then owns it), else null.
    std::unique_ptr<TServiceEventItem> TakeDue(platform::TDateTime now);
    // Frees every queued item of the kind.
    void DeleteKind(TServiceEventKind kind);
    void Clear();
    bool Empty() const;
    int Count() const;
    // When the first item falls due; nullopt when none is queued.
    std::optional<platform::TDateTime> NextDueTime() const;
    // Called after every Add (on the adding thread, outside the lock): the thread that works the
    // list off waits on its loop and is woken here. Empty: nobody is woken.
    void SetWake(std::function<void()> wake);
    // For tests and traces: the kinds in queue order.
    std::vector<TServiceEventKind> Kinds() const;
    std::vector<int32_t> SubTypes() const;

private:
    mutable platform::CriticalSection lock_;
    std::vector<std::unique_ptr<TServiceEventItem>> items_;
    std::function<void()> wake_;
};

} // namespace voiceserver
