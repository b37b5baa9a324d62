// The lists that only the configuration download fills: the directory groups (each owning its
// entries) and an index of all their entries, the allocations and those of this console, the
// contact numbers by reference, the hunt devices of kind 5, the presence statuses with the
// contacts' presence states, and the calendar meetings with their links to profiles. See
// docs/runtime_events.md. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "common/lists/object.h"
#include "common/lists/search_list.h"
#include "console/model/directory_groups.h"
#include "console/model/display_order_list.h"
#include "console/model/owning_search_list.h"
#include "console/model/presence_calendar.h"
#include "serverlink/records/qdx_config_records.h"

namespace console {

class TPhoneDetails;

inline constexpr const char* kConsoleAllocation = "CNSLA";

// A hunt-device row kept as it came.
class THuntDeviceRecord : public TObject {
public:
    serverlink::TQDXHuntDeviceDetails Record;
};

class TDownloadLists {
public:
    TDownloadLists() = default;
    // The numbers and lines forget the entries, then the groups go with them.
    ~TDownloadLists();
    TDownloadLists(const TDownloadLists&) = delete;
    TDownloadLists& operator=(const TDownloadLists&) = delete;

    // The number is about to go: its group entries and the index no longer refer to it.
    void ForgetNumber(const TPhoneDetails& number);

    TDirectoryGroupList DirectoryGroups;               // by group reference; each owns its entries
    TCustomSearchList GroupNumbers;                    // every group's entries by entry reference
    TDirectoryGroupAllocList Allocations;              // by allocation reference
    TCustomSearchList ConsoleAllocations;              // this console's, not owned
    TCustomSearchList NumberIndex;                     // TPhoneDetails by number reference
    TOwningSearchList<THuntDeviceRecord> Kind5Devices; // by device number
    // The operators' presence statuses (type "USER") by reference, in display order.
    TDisplayOrderList<TDSKPresenceStatus> PresenceStatuses;
    TOwningSearchList<TDSKContactStatus> ContactStatuses; // by contact status reference
    TOwningSearchList<TMeeting> Meetings;                 // by meeting reference
    // By meeting reference followed by profile reference.
    TOwningSearchList<TProfileMeeting> ProfileMeetings;
};

} // namespace console
