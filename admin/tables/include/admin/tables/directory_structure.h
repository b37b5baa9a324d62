// The directory's groups and structure as the administration program holds them: the directory
// and page groups with their numbers and allocations, the console's pager groups, the regions,
// branches and departments, the icon sets and the job titles. Every list owns its entries; the
// numbers, allocations and branch queues only link the contacts, groups, users, filter items and
// queues of the same graph. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "admin/tables/contact_records.h"
#include "admin/tables/owning_lists.h"

namespace admin {

class TQDXQueueDetails;

// ---- Directory groups and page groups ----

class TDirectoryGroupNumber {
public:
    std::string EntryRef, TrimmedNumberRef, Blf;
    // The internal contact that owns the number; not owned.
    TContactDetails* Contact = nullptr;
    std::string DeviceNumber;
    // Number_Unique_Ref as read, the value written back.
    std::string NumberRef;
};
class TDirGroupNoList : public TOwningList<TDirectoryGroupNumber> {};

class TDirectoryGroup {
public:
    std::string GroupRef;
    TDirGroupNoList Numbers;
    std::string GroupName, GroupDescription;
    // Empty for a directory group, "PAGE" for a page group.
    std::string GroupType;
    // A page group's region (text[9]).
    std::string Location;
};

class TDirGroupAllocation {
public:
    std::string AllocationRef;
    // Not owned.
    TDirectoryGroup* Group = nullptr;
    // "CNSLA" for a console user, else the filter type of the route's filter.
    std::string AllocationType, TargetRef;
};
class TGroupAllocationsList : public TOwningList<TDirGroupAllocation> {};

class TDirectoryGroupList : public TOwningList<TDirectoryGroup> {
public:
    // The first group whose GroupRef equals `ref` exactly; -1 when none.
    int IndexOfRef(std::string_view ref) const;
    TDirectoryGroup* FindByRef(std::string_view ref) const;

    TGroupAllocationsList ConsoleAllocations, RouteAllocations;
    // The last group named "Default" with an empty type (both trimmed); not owned.
    TDirectoryGroup* DefaultGroup = nullptr;
    // The references of the number and allocation rows the loaders took in (or the writers
    // wrote): the writers delete only those, so rows a loader passes over stay in the table.
    std::set<std::string> LoadedNumberRefs, LoadedAllocationRefs;
};

// Frees and removes every allocation whose TargetRef equals `targetRef` and whose group's
// GroupType equals `groupType` (both exact).
void DeleteGroupAllocations(TGroupAllocationsList& allocations, std::string_view targetRef,
                            std::string_view groupType);

class TPagerGroup {
public:
    std::string GroupDescription;
    int32_t GroupNo = 0;
};
class TPagerGroupsList : public TOwningList<TPagerGroup> {
public:
    int IndexOfGroupNo(int32_t groupNo) const;
};

// ---- Regions, branches and departments ----
//
// The look-ups by name compare upper-cased and trimmed texts on both sides.

class TDirectoryRegion : public TObject {
public:
    std::string RegionRef, RegionName;
};
class TDirectoryRegionsList : public TOwningKeyedList<TDirectoryRegion> {
public:
    TDirectoryRegion* FindRegionByName(std::string_view name) const;
    // The region's name trimmed; empty for an empty or unknown reference.
    std::string ReturnRegionName(std::string_view regionRef) const;
};

// The queues serving a branch, keyed by their reference; not owned.
class TBranchQueueList : public TCustomSearchList {
public:
    TQDXQueueDetails* Queue(int index) const;
};

class TDirectoryBranch : public TObject {
public:
    std::string BranchRef, RegionRef, BranchCode;
    TBranchQueueList Queues;
    std::string BranchName;
};
class TDirectoryBranchesList : public TOwningKeyedList<TDirectoryBranch> {
public:
    TDirectoryBranch* FindBranchByName(std::string_view name) const;
    std::string ReturnBranchName(std::string_view branchRef) const;
    // The first branch whose trimmed RegionRef equals the trimmed reference; -1 when none.
    int IndexOfRegion(std::string_view regionRef) const;
    TDirectoryBranch* FindBranchByQueueRef(std::string_view queueRef) const;

    // The (branch, queue) rows of Directory_Branch_Queues the loader took in or the writer wrote.
    std::set<std::pair<std::string, std::string>> LoadedQueueRows;
};

class TDirectoryDepartment : public TObject {
public:
    std::string DeptRef, BranchRef, DeptName, Notes, UrlRef, Url, Priority;
};
class TDirectoryDepartmentsList : public TOwningKeyedList<TDirectoryDepartment> {
public:
    // The first department whose trimmed BranchRef equals the trimmed reference; -1 when none.
    int IndexOfBranch(std::string_view branchRef) const;
    TDirectoryDepartment* FindDepartmentByNameAndBranchRef(std::string_view name,
                                                           std::string_view branchRef) const;

    // The addresses ("DURL" rows) the loader read or the writer wrote, by Property_Unique.
    std::set<std::string> LoadedUrlRefs;
};

// ---- Icon sets and job titles ----

class TDirectoryIcon {
public:
    std::string IconRef, FileName, FilePath;
};

class TDirectoryIconSet : public TObject {
public:
    std::string SetRef, SetName;
    TDirectoryIcon AvailableIcon, UnavailableIcon, ForwardedIcon, RingingIcon;
    // Loaded from the default set's rows ("DISET"); such a set is never written.
    bool IsDefault = false;
};
class TDirectoryIconSetsList : public TOwningKeyedList<TDirectoryIconSet> {
public:
    TDirectoryIconSet* FindIconSetByName(std::string_view name) const;
    // The first set whose four icons' file names match; nullptr at once when the available,
    // unavailable or forwarded name is empty after trimming.
    TDirectoryIconSet* FindIconSetByIconNames(std::string_view available, std::string_view unavailable,
                                              std::string_view forwarded, std::string_view ringing) const;
};

class TDirectoryJobTitle : public TObject {
public:
    std::string TitleRef, FullTitle, ShortTitle;
};
class TDirectoryJobTitlesList : public TOwningKeyedList<TDirectoryJobTitle> {
public:
    TDirectoryJobTitle* FindByFullJobTitle(std::string_view title) const;
    TDirectoryJobTitle* FindByJobTitle(std::string_view shortTitle) const;
};

class TDirectoryDetails {
public:
    TDirectoryRegionsList Regions;
    TDirectoryBranchesList Branches;
    TDirectoryDepartmentsList Departments;
    TDirectoryIconSetsList IconSets;
    TDirectoryJobTitlesList JobTitles;
};

} // namespace admin
