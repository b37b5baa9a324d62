/*
 * Keeps queues findable two ways: the list is keyed by QueueRef and takes the unique_ptr, while
 * LocationIndex maps a location to a raw pointer, so both must change together.
 */
#include "console/model/server_queues.h"

#include "console/model/console_context.h"
#include "console/model/directory_views.h"

namespace console {

int TQOverflowList::IndexOfOverflowType(int32_t type) const {
    for (int i = 0; i < Count(); ++i)
        if (At(i)->OverflowType == type)
            return i;
    return -1;
}

void TQueueLocationSearchList::AddQueue(std::unique_ptr<TQDXQueue> queue) {
    LocationIndex.Add(queue->Location, queue.get());
    // Copied first: the order in which arguments are evaluated is unspecified, so the move could
    // empty queue before QueueRef is read.
    std::string key = queue->QueueRef;
    Add(key, std::move(queue));
}

void TQueueLocationSearchList::DeleteQueue(int index) {
    TQDXQueue* queue = At(index);
    // Goes before Delete, while the queue's location can still be read.
    RemoveEntryOf(LocationIndex, queue->Location, queue);
    Delete(index);
}

int TQueueLocationSearchList::IndexOfQueueRef(std::string_view location) const {
    int at = LocationIndex.IndexOf(location);
    if (at < 0)
        return -1;
    auto* queue = static_cast<TQDXQueue*>(LocationIndex.GetObject(at));
    // Queues may share a QueueRef, so the run of equal keys is scanned for this very object.
    for (int i = IndexOf(queue->QueueRef); i >= 0 && i < Count() && Key(i) == queue->QueueRef; ++i)
        if (At(i) == queue)
            return i;
    return IndexOfObject(queue);
}

std::string ServiceQueueRef() {
    const TConsoleContext* context = currentConsoleContext();
    const TServiceQueueList* queues = context ? context->G_ServiceQueueList.get() : nullptr;
    return queues && queues->Count() > 0 ? queues->At(0)->QueueRef : std::string();
}

} // namespace console
