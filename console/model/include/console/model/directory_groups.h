// Directory groups: named groups of contact numbers, each entry with its busy-lamp flag, and
// the allocations of groups (filled from the configuration download). A number refers to its
// entries; the groups own them. Main thread only.
#pragma once

#include <string>

#include "common/lists/search_list.h"
#include "console/model/owning_search_list.h"

namespace console {

class TDirectoryGroup;
class TPhoneDetails;

class TDirectoryGroupNo : public TObject {
public:
    std::string EntryRef;
    TDirectoryGroup* Group = nullptr;
    TPhoneDetails* Number = nullptr;
    bool BusyLamp = false;
};

class TDirectoryGroupAlloc : public TObject {
public:
    std::string AllocationRef, Kind, Target;
    TDirectoryGroup* Group = nullptr;
};

class TDirectoryGroupAllocList : public TOwningSearchList<TDirectoryGroupAlloc> {
public:
    // Frees every allocation, from the last, and empties the list.
    void ClearAll() { Clear(); }
};

class TDirectoryGroup : public TObject {
public:
    std::string GroupRef, Name, Description;
    TOwningSearchList<TDirectoryGroupNo> Numbers; // by entry reference
    TCustomSearchList Allocations;                // not owned
};

class TDirectoryGroupList : public TOwningSearchList<TDirectoryGroup> {
public:
    TDirectoryGroup* DefaultGroup = nullptr;
};

// Any of the entries (TDirectoryGroupNo) has its busy-lamp flag set.
bool HasBusyLampGroup(const TCustomSearchList& groups);

// Asks the server to turn the entry's busy lamp on or off (nothing when it already is). The
// entry's flag changes when the server reports the changed entry.
void GP_ModifyBLFState(const TDirectoryGroupNo* entry, const std::string& numberRef, bool flag);

} // namespace console
