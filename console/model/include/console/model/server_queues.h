// The server's queues as the console window needs them beside the queue list: each queue with
// its overflow entries, indexed by reference and by location (the dialled-digits lookup), the
// service queues, and lists kept in a display order. Filled by
// the queue events. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/lists/search_list.h"
#include "console/model/owning_search_list.h"

namespace console {

class TQOverflow : public TObject {
public:
    std::string OverflowKey, Destination;
    int32_t OverflowType = 0, DestinationType = 0, OverflowData = 0;
};

// Overflow entries by overflow key (owned).
class TQOverflowList : public TOwningSearchList<TQOverflow> {
public:
    // The first entry of that type; -1 if none.
    int IndexOfOverflowType(int32_t type) const;
};

class TQDXQueue : public TObject {
public:
    std::string QueueRef;
    std::string Number, DialNumber; // both from the queue event's status code
    std::string Location;
    std::string Name;
    TOwningSearchList<TObject> Entries;
    TQOverflowList Overflows;
    int32_t ItemType = 0;
};

// The queues by QueueRef (owned), and by Location.
class TQueueLocationSearchList : public TOwningSearchList<TQDXQueue> {
public:
    void AddQueue(std::unique_ptr<TQDXQueue> queue);
    void DeleteQueue(int index);
    // The index (by QueueRef) of the queue at that location; -1 if none.
    int IndexOfQueueRef(std::string_view location) const;
    TCustomSearchList LocationIndex;
};

// The service queues by reference (owned); the first is the operator service queue. The calls
// held through it are the call events' (TCallEvents::ServiceQueueCalls), which own them.
using TServiceQueueList = TOwningSearchList<TQDXQueue>;

// The reference of the operator service queue; empty while the console has none.
std::string ServiceQueueRef();

} // namespace console
