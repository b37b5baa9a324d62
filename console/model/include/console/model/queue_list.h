// The queues panel: one queue per queue the operator belongs to, keyed by queue reference, each
// with its waiting calls in priority order, and the totals queue "All Queues" whose call list
// refers to every waiting call of every queue. The queues' lists own their calls; the panel's
// list (QueuesListBox of the console context) owns its lines, each showing one queue.
//
// The queue lock guards the queue entries and their counters, the call lock the call lists;
// the queue lock is always taken before the call lock. Queues change on the main thread, calls
// in the call-event processing (main thread, under the call-event lock).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "common/lists/search_list.h"
#include "console/agent/agent_records.h"
#include "console/model/call_objects.h"
#include "console/model/console_context.h"
#include "console/model/queue_call_colours.h"
#include "console/model/time_thread.h"
#include "console/model/window_services.h"
#include "platform/thread.h"

namespace console {

inline constexpr const char* kAllQueuesText = "All Queues";

class TQueueObject : public TObject {
public:
    TQueueObject(std::string key, std::string name, int32_t callColour);

    // The picture of the queues image list for the queue's status and type.
    int GetStatusImageIndex() const;

    std::string Key; // the queue reference
    std::string Name;
    std::string Text;
    std::string LoginState; // "Logged In" or "Logged Out"
    TCallPriorityList Calls;
    TQCallColour Colour;
    int32_t QueueType = -1; // 11 = ACD queue
    int32_t QueueStatus = -1;
    int32_t QueueStatusCopy = -1;
    // The wallboard counts: waiting calls, then two further counts in record order.
    std::array<int32_t, 3> Counters{};
};

// One line of the queues panel: the queue it shows (not owned; the queue list holds it).
class TQueueLine final : public TObject {
public:
    explicit TQueueLine(TQueueObject* queue) : Queue(queue) {}
    TQueueObject* Queue;
};

class TQueuesList : public TCustomSearchList {
public:
    // The queues panel's lines are those of `context`'s QueuesListBox.
    explicit TQueuesList(TConsoleContext& context);
    ~TQueuesList() override;

    // A queue with a non-blank name, coloured from "Queue Call Colours", its line appended when
    // "Display Queues" is set. None for a blank name.
    TQueueObject* AddQueue(const std::string& queueRef, const std::string& queueName, int32_t queueType,
                           const std::string& loginState);
    // Removes the queue, its line and its waiting calls; false when unknown.
    bool DeleteQueue(const std::string& queueRef);
    int IndexOfQueueName(const std::string& queueRef) const { return IndexOf(queueRef); }
    TQueueObject* Queue(int index) const { return static_cast<TQueueObject*>(GetObject(index)); }
    TQueueObject* FindQueue(const std::string& queueRef) const;
    // Stores the record's counts (the first three) when they changed, totals the first count
    // and repaints the two lines while the panel shows.
    void UpdateQueueCounts(const agent::TQDXWallboardQueue& record);

    // Takes the call into the queue's list and the totals line; false (the caller keeps the
    // call) when the queue is unknown. The call is painted in its arrival queue's colour when
    // that is another known queue, and its queued time starts counting.
    bool AddCall(const std::string& deliveryQueueRef, TCallObject* call);
    // The waiting call with that IPCallID, or none.
    TCallObject* FindCall(int32_t ipCallID);
    // Removes the call from the queue (given, or found by reference) and the totals line,
    // cancels its timer and frees it.
    void DeleteCall(const std::string& queueRef, TQueueObject* queue, int32_t ipCallID);
    // Frees every call of the queue, from the last, taking each out of the totals line and
    // cancelling its timer.
    void ClearQueueCalls(TQueueObject& queue);
    // Removes every queue with its line and calls; the totals line is emptied.
    bool ClearAll();

    TQueueObject& AllQueues() { return *allQueues_; }
    platform::CriticalSection& QueueLock() { return queueLock_; }
    platform::CriticalSection& CallLock() { return callLock_; }
    // The panel's line of the queue; -1 when it has none.
    int LineOf(const TQueueObject* queue) const;

private:
    void repaint(const TQueueObject& queue);
    void freeQueue(TQueueObject* queue);

    TConsoleContext& context_;
    TLineList& lines_;
    platform::CriticalSection queueLock_;
    std::unique_ptr<TQueueObject> allQueues_;
    platform::CriticalSection callLock_;
};

} // namespace console
