/*
 * Keeps the queues, the calls waiting in them and their lines in the queue list box. AddCall
 * enters a call both in its queue and in allQueues_, a totals object that is not an entry of the
 * list itself. Both hold the same pointer, so removing a call means clearing its totals entry and
 * its timer as well as deleting it through its queue. DeleteQueue and ClearAll take queueLock_
 * first and callLock_ inside it, an order that new code must follow to avoid a deadlock.
 */
#include "console/model/queue_list.h"

#include "console/model/call_model_links.h"
#include "console/model/console_context.h"
#include "console/model/settings.h"

namespace console {

namespace {

std::string allQueuesText(const TConsoleContext& context) {
    ConsoleWindow* w = context.Services.window;
    return w ? w->ConsoleText(kAllQueuesText) : std::string(kAllQueuesText);
}

bool blank(const std::string& text) {
    return GP_Trim(text).empty();
}

} // namespace

// Colour is built from the member Key, as the parameter has been moved from by then; this needs
// Key to be declared ahead of Colour in the class.
TQueueObject::TQueueObject(std::string key, std::string name, int32_t callColour)
    : Key(std::move(key)), Name(std::move(name)), Colour(Key, callColour) {}

// Status picks the set of pictures and QueueType the variant within it, though statuses 0 and 2
// ignore the type. Type 11 gives picture 6 with status 3, but picture 0 with status 1.
int TQueueObject::GetStatusImageIndex() const {
    switch (QueueStatus) {
    case 0:
        return 4;
    case 2:
        return 3;
    case 3:
        return QueueType == 6 ? 7 : QueueType == 11 ? 6 : 5;
    default:
        return QueueType == 6 ? 2 : QueueType == 11 ? 0 : 1;
    }
}

TQueuesList::TQueuesList(TConsoleContext& context)
    : context_(context), lines_(context.QueuesListBox),
      allQueues_(
          std::make_unique<TQueueObject>("", allQueuesText(context), context.CallList.View().Colour())) {}

TQueuesList::~TQueuesList() {
    // The totals only refer to calls, so this drops the pointers; the calls themselves are deleted
    // with their queues in the loop.
    allQueues_->Calls.Clear();
    // Runs backwards, so that deleting an entry does not shift those still to be visited.
    for (int i = Count() - 1; i >= 0; --i) {
        TQueueObject* queue = Queue(i);
        ClearQueueCalls(*queue);
        Delete(i);
        freeQueue(queue);
    }
    if (const int line = LineOf(allQueues_.get()); line >= 0)
        lines_.Delete(line);
}

int TQueuesList::LineOf(const TQueueObject* queue) const {
    for (int i = 0; i < lines_.Count(); ++i)
        if (const auto* line = AsLine<TQueueLine>(lines_.Line(i)); line && line->Queue == queue)
            return i;
    return -1;
}

TQueueObject* TQueuesList::FindQueue(const std::string& queueRef) const {
    const int index = IndexOf(queueRef);
    return index < 0 ? nullptr : Queue(index);
}

TQueueObject* TQueuesList::AddQueue(const std::string& queueRef, const std::string& queueName,
                                    int32_t queueType, const std::string& loginState) {
    platform::Locker lock(queueLock_);
    // A queue without a visible name is refused with null before anything is created; the
    // reference is not checked.
    if (blank(queueName))
        return nullptr;
    auto queue = std::make_unique<TQueueObject>(queueRef, queueName, context_.CallList.View().Colour());
    queue->LoginState = loginState;
    queue->QueueType = queueType;
    if (context_.G_Operator_Registry) {
        const TQCallColoursList& colours = context_.G_Operator_Registry->QueueCallColours;
        // A colour kept in the registry for this queue replaces both the current and the default
        // colour; otherwise the queue keeps the colour of the call list view.
        if (const int index = colours.IndexOf(queueRef); index >= 0) {
            queue->Colour.Colour = colours.Colour(index)->Colour;
            queue->Colour.DefaultColour = colours.Colour(index)->Colour;
        }
    }
    if (std::optional<int> status = callModelLinks().QueueStatus(queueRef)) {
        queue->QueueStatus = *status;
        queue->QueueStatusCopy = *status;
    }
    // The list holds a plain pointer from here on, and freeQueue deletes the queue later.
    TQueueObject* added = queue.release();
    Add(queueRef, added);
    if (context_.G_Operator_Registry && context_.G_Operator_Registry->DisplayQueues)
        lines_.Add(std::make_unique<TQueueLine>(added));
    return added;
}

void TQueuesList::freeQueue(TQueueObject* queue) {
    // The line goes before the queue, because it keeps a pointer to the queue it shows.
    if (const int line = LineOf(queue); line >= 0)
        lines_.Delete(line);
    delete queue;
}

bool TQueuesList::DeleteQueue(const std::string& queueRef) {
    platform::Locker lock(queueLock_);
    const int index = IndexOf(queueRef);
    if (index < 0)
        return false;
    TQueueObject* queue = Queue(index);
    // The queue leaves the list first, so FindQueue cannot return it while its calls are being
    // deleted.
    Delete(index);
    ClearQueueCalls(*queue);
    freeQueue(queue);
    // The totals have lost this queue's calls as well, so their line is repainted.
    if (const int line = LineOf(allQueues_.get()); line >= 0)
        lines_.Changed(line);
    return true;
}

void TQueuesList::UpdateQueueCounts(const agent::TQDXWallboardQueue& record) {
    platform::Locker lock(queueLock_);
    TQueueObject* queue = FindQueue(record.QueueReference);
    if (queue == nullptr)
        return;
    const std::array<int32_t, 3> counts{record.Counters[0], record.Counters[1], record.Counters[2]};
    // Unchanged counters end the update here, which spares the new sum and the repaint.
    if (queue->Counters == counts)
        return;
    queue->Counters = counts;
    // The total is summed afresh over the queues, not adjusted by a difference: first counters of
    // 2, 0 and 3 give 5. The other two counters have no total here.
    int32_t waiting = 0;
    for (int i = 0; i < Count(); ++i)
        waiting += Queue(i)->Counters[0];
    allQueues_->Counters[0] = waiting;
    if (ConsoleWindow* w = context_.Services.window; w && w->PanelVisible(WindowPanel::QueueListPanel))
        repaint(*queue);
}

void TQueuesList::repaint(const TQueueObject& queue) {
    // A change in one queue also alters the totals, so both lines are repainted; a queue without a
    // line is passed over.
    for (const TQueueObject* shown : {&queue, static_cast<const TQueueObject*>(allQueues_.get())})
        if (const int index = LineOf(shown); index >= 0)
            lines_.Changed(index);
}

bool TQueuesList::AddCall(const std::string& deliveryQueueRef, TCallObject* call) {
    platform::Locker lock(callLock_);
    TQueueObject* queue = FindQueue(deliveryQueueRef);
    if (queue == nullptr)
        return false;
    // Read before the call is added, since afterwards the totals would no longer show whether it
    // is the first one.
    const bool hadCalls = allQueues_->Calls.Count() > 0;
    call->QueueColour = &queue->Colour;
    call->QueueType = queue->QueueType;
    // A call that arrived through another known queue takes that queue's colour, while its type
    // stays that of the delivery queue.
    if (!call->ArrivalQueueRef.empty() && call->ArrivalQueueRef != call->DeliveryQueueRef)
        if (TQueueObject* arrival = FindQueue(call->ArrivalQueueRef))
            call->QueueColour = &arrival->Colour;
    queue->Calls.AddCall(call);
    allQueues_->Calls.AddCall(call);
    if (lines_.Count() > 0)
        repaint(*queue);
    if (context_.G_TimeThread)
        context_.G_TimeThread->AddTimeObject(call->IPCallID, call->CallQueuedTime, deliveryQueueRef, 1);
    // Only the step from no calls to one restarts the ring timer; further calls leave it alone.
    if (!hadCalls) {
        CallModelLinks& links = callModelLinks();
        links.StopRingTimer();
        if (ConsoleWindow* w = context_.Services.window)
            w->ExecRingTimer();
        links.StartRingTimer();
    }
    return true;
}

TCallObject* TQueuesList::FindCall(int32_t ipCallID) {
    platform::Locker lock(callLock_);
    // AddCall puts its calls in the totals too, so one search covers the queues.
    return allQueues_->Calls.FindCallID(ipCallID);
}

void TQueuesList::DeleteCall(const std::string& queueRef, TQueueObject* queue, int32_t ipCallID) {
    platform::Locker lock(callLock_);
    // A queue passed in takes precedence; the reference is looked up only when the pointer is
    // null.
    if (queue == nullptr && !queueRef.empty())
        queue = FindQueue(queueRef);
    if (queue == nullptr)
        return;
    // The totals entry goes first, as it holds the same pointer that is deleted through the queue
    // below.
    if (const int total = allQueues_->Calls.IndexOfCallID(ipCallID); total >= 0)
        allQueues_->Calls.Delete(total);
    if (const int index = queue->Calls.IndexOfCallID(ipCallID); index >= 0) {
        TCallObject* call = queue->Calls.Items(index);
        queue->Calls.Delete(index);
        delete call;
    }
    if (context_.G_TimeThread)
        context_.G_TimeThread->CancelTimeObject(ipCallID);
    if (lines_.Count() > 0)
        repaint(*queue);
}

void TQueuesList::ClearQueueCalls(TQueueObject& queue) {
    // The lock is taken here, so callers such as DeleteQueue come in without holding it.
    platform::Locker lock(callLock_);
    // The calls leave the totals line and the timer too, so nothing refers to them afterwards.
    for (int i = queue.Calls.Count() - 1; i >= 0; --i) {
        TCallObject* call = queue.Calls.Items(i);
        if (const int total = allQueues_->Calls.IndexOf(call); total >= 0)
            allQueues_->Calls.Delete(total);
        if (context_.G_TimeThread)
            context_.G_TimeThread->CancelTimeObject(call->IPCallID);
        delete call;
    }
    // The loop leaves pointers to deleted calls in the list, so it has to be emptied before the
    // lock is released.
    queue.Calls.Clear();
}

bool TQueuesList::ClearAll() {
    platform::Locker lock(queueLock_);
    for (int i = Count() - 1; i >= 0; --i) {
        TQueueObject* queue = Queue(i);
        ClearQueueCalls(*queue);
        Delete(i);
        freeQueue(queue);
    }
    // Taken only after the loop, because ClearQueueCalls locks callLock_ itself for each queue.
    platform::Locker calls(callLock_);
    allQueues_->Calls.Clear();
    // The sum is reset by hand, since UpdateQueueCounts recalculates it only when a record for a
    // known queue arrives.
    allQueues_->Counters[0] = 0;
    return true;
}

} // namespace console
