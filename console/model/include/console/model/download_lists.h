// The lists that only the configuration download fills: the directory groups with their
// numbers and allocations, the console's own allocations, the number index by reference, the
// hunt devices of kind 5 and the presence statuses. The groups own their entries through these
// lists; a group's own lists, the number index and the console's allocations only refer. See
// docs/runtime_events.md. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "console/model/display_order_list.h"
#include "console/model/object.h"
#include "console/model/owning_search_list.h"
#include "console/model/presence_calendar.h"
#include "console/model/search_list.h"
#include "serverlink/records/qdx_config_records.h"

namespace console {

class TPhoneDetails;
class TDirectoryGroup;

// A number of a directory group: shown in the busy-lamp view when BusyLamp is set.
class TDirectoryGroupNo : public TObject {
public:
    std::string EntryRef;
    TDirectoryGroup* Group = nullptr; // not owned
    TPhoneDetails* Number = nullptr;  // not owned (the contact's)
    bool BusyLamp = false;
};

// Which group goes to this console ("CNSLA") or to a call filter (any other kind).
class TDirectoryGroupAlloc : public TObject {
public:
    std::string Reference;
    TDirectoryGroup* Group = nullptr; // not owned
    std::string Kind, Target;
};

inline constexpr const char* kConsoleAllocation = "CNSLA";

class TDirectoryGroup : public TObject {
public:
    std::string Reference, Name, Description;
    TCustomSearchList Numbers;     // TDirectoryGroupNo by entry reference (not owned)
    TCustomSearchList Allocations; // TDirectoryGroupAlloc by reference (not owned)
};

// A hunt-device row kept as it came.
class THuntDeviceRecord : public TObject {
public:
    serverlink::TQDXHuntDeviceDetails Record;
};

class TDownloadLists {
public:
    TDownloadLists() = default;
    // The entries go before the groups they refer to.
    ~TDownloadLists();
    TDownloadLists(const TDownloadLists&) = delete;
    TDownloadLists& operator=(const TDownloadLists&) = delete;

    TOwningSearchList<TDirectoryGroup> DirectoryGroups; // by group reference
    TDirectoryGroup* DefaultGroup = nullptr;
    TOwningSearchList<TDirectoryGroupNo> GroupNumbers;   // by entry reference
    TOwningSearchList<TDirectoryGroupAlloc> Allocations; // by allocation reference
    TCustomSearchList ConsoleAllocations;                // this console's, not owned
    TCustomSearchList NumberIndex;                       // TPhoneDetails by number reference
    TOwningSearchList<THuntDeviceRecord> Kind5Devices;   // by device number
    // The operators' presence statuses (type "USER") by reference, in display order.
    TDisplayOrderList<TDSKPresenceStatus> PresenceStatuses;
    // Forgets a number that goes (its group entries go with it).
    void ForgetNumber(const TPhoneDetails* number);
};

} // namespace console
