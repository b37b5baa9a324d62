/*
 * Searches the in-memory directory lists, resolves references to display names and tells whether
 * contacts still refer to an icon set, job title or department. The lookup scans run from the
 * front, so the first match wins when several items qualify. Searches by name compare both sides
 * through folded(), while lookups by reference may compare exactly or after trimming only, so
 * letter case can matter there. A failed search gives nullptr, -1 or an empty string, and a
 * returned pointer refers to the list's own item.
 */
#include "admin/tables/directory_structure.h"

#include "admin/tables/config_graphs.h"
#include "platform/text.h"

namespace admin {

namespace {

std::string folded(std::string_view text) {
    return platform::upperCase(TrimText(text));
}

// The pointer to member lets one search serve lists whose items name themselves in different
// fields. A blank wanted text is not refused: it finds the first item whose own field folds to
// blank.
template <class List, class T>
T* findFolded(const List& list, std::string_view wanted, std::string T::*field) {
    const std::string key = folded(wanted);
    for (int i = 0; i < list.Count(); ++i)
        if (folded(list.Items(i)->*field) == key)
            return list.Items(i);
    return nullptr;
}

} // namespace

// ---- Directory groups and page groups ----

int TDirectoryGroupList::IndexOfRef(std::string_view ref) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->GroupRef == ref)
            return i;
    return -1;
}

TDirectoryGroup* TDirectoryGroupList::FindByRef(std::string_view ref) const {
    const int i = IndexOfRef(ref);
    return i < 0 ? nullptr : Items(i);
}

void DeleteGroupAllocations(TGroupAllocationsList& allocations, std::string_view targetRef,
                            std::string_view groupType) {
    // Runs backwards so that a deletion shifts only items already examined: with matches at 1 and
    // 2, index 2 goes first and 1 still names the other match. Allocations without a group are
    // kept. The two views are read on every pass, so their text must outlive the deletions.
    for (int i = allocations.Count() - 1; i >= 0; --i) {
        const TDirGroupAllocation& a = *allocations.Items(i);
        if (a.TargetRef == targetRef && a.Group != nullptr && a.Group->GroupType == groupType)
            allocations.Delete(i);
    }
}

int TPagerGroupsList::IndexOfGroupNo(int32_t groupNo) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->GroupNo == groupNo)
            return i;
    return -1;
}

// ---- Regions, branches and departments ----

TDirectoryRegion* TDirectoryRegionsList::FindRegionByName(std::string_view name) const {
    return findFolded(*this, name, &TDirectoryRegion::RegionName);
}

// An empty reference, an unknown one and a region with a blank name all give an empty string, so
// callers cannot tell them apart.
std::string TDirectoryRegionsList::ReturnRegionName(std::string_view regionRef) const {
    const TDirectoryRegion* r = regionRef.empty() ? nullptr : ByKey(regionRef);
    return r ? std::string(TrimText(r->RegionName)) : std::string();
}

// The cast is unchecked: it holds only while every object stored in this list is a
// TQDXQueueDetails.
TQDXQueueDetails* TBranchQueueList::Queue(int index) const {
    return static_cast<TQDXQueueDetails*>(GetObject(index));
}

TDirectoryBranch* TDirectoryBranchesList::FindBranchByName(std::string_view name) const {
    return findFolded(*this, name, &TDirectoryBranch::BranchName);
}

std::string TDirectoryBranchesList::ReturnBranchName(std::string_view branchRef) const {
    const TDirectoryBranch* b = branchRef.empty() ? nullptr : ByKey(branchRef);
    return b ? std::string(TrimText(b->BranchName)) : std::string();
}

// Trims both references but keeps their case, so "r1" does not find "R1".
int TDirectoryBranchesList::IndexOfRegion(std::string_view regionRef) const {
    for (int i = 0; i < Count(); ++i)
        if (TrimText(Items(i)->RegionRef) == TrimText(regionRef))
            return i;
    return -1;
}

TDirectoryBranch* TDirectoryBranchesList::FindBranchByQueueRef(std::string_view queueRef) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Queues.Find(queueRef) >= 0)
            return Items(i);
    return nullptr;
}

int TDirectoryDepartmentsList::IndexOfBranch(std::string_view branchRef) const {
    for (int i = 0; i < Count(); ++i)
        if (TrimText(Items(i)->BranchRef) == TrimText(branchRef))
            return i;
    return -1;
}

TDirectoryDepartment*
TDirectoryDepartmentsList::FindDepartmentByNameAndBranchRef(std::string_view name,
                                                            std::string_view branchRef) const {
    // Both parts must match, because one department name may occur in several branches: "Sales" in
    // B1 is not "Sales" in B2. Here the reference is folded too, unlike in IndexOfBranch.
    const std::string n = folded(name), b = folded(branchRef);
    for (int i = 0; i < Count(); ++i)
        if (folded(Items(i)->DeptName) == n && folded(Items(i)->BranchRef) == b)
            return Items(i);
    return nullptr;
}

// ---- Icon sets and job titles ----

TDirectoryIconSet* TDirectoryIconSetsList::FindIconSetByName(std::string_view name) const {
    return findFolded(*this, name, &TDirectoryIconSet::SetName);
}

TDirectoryIconSet* TDirectoryIconSetsList::FindIconSetByIconNames(std::string_view available,
                                                                  std::string_view unavailable,
                                                                  std::string_view forwarded,
                                                                  std::string_view ringing) const {
    const std::string a = folded(available), u = folded(unavailable), f = folded(forwarded),
                      r = folded(ringing);
    // The ringing icon is the only one that may be blank, and it then matches only a set whose
    // ringing icon is blank as well.
    if (a.empty() || u.empty() || f.empty())
        return nullptr;
    for (int i = 0; i < Count(); ++i) {
        const TDirectoryIconSet& s = *Items(i);
        if (folded(s.AvailableIcon.FileName) == a && folded(s.UnavailableIcon.FileName) == u &&
            folded(s.ForwardedIcon.FileName) == f && folded(s.RingingIcon.FileName) == r)
            return Items(i);
    }
    return nullptr;
}

TDirectoryJobTitle* TDirectoryJobTitlesList::FindByFullJobTitle(std::string_view title) const {
    return findFolded(*this, title, &TDirectoryJobTitle::FullTitle);
}

TDirectoryJobTitle* TDirectoryJobTitlesList::FindByJobTitle(std::string_view shortTitle) const {
    return findFolded(*this, shortTitle, &TDirectoryJobTitle::ShortTitle);
}

// ---- The contacts' links to them ----

namespace {

int contactWithItem(const TContactList& contacts, std::string_view propertyName, std::string_view ref,
                    const TQDXContactPropertiesList& properties) {
    const std::string wanted = folded(ref);
    for (int i = 0; i < contacts.Count(); ++i) {
        const TContactDetails& c = *contacts.Items(i);
        // IndexOfItem yields one position for each contact, so only that item's data is compared.
        // A negative result means the contact is passed over.
        if (const int item = c.Items.IndexOfItem(c.ContactRef, propertyName, properties);
            item >= 0 && folded(c.Items.Items(item)->PropertyData) == wanted)
            return i;
    }
    return -1;
}

} // namespace

int TContactList::ContactAssociatedWithIconSet(std::string_view setRef,
                                               const TQDXContactPropertiesList& properties) const {
    return contactWithItem(*this, "CONTACT_ICON_SET_REF", setRef, properties);
}

int TContactList::JobTitleAssociatedWithContact(std::string_view titleRef,
                                                const TQDXContactPropertiesList& properties) const {
    // The result is the index of the contact that holds the title, not of the title itself.
    return contactWithItem(*this, "JOB_TITLE_REF", titleRef, properties);
}

int TContactList::ContactAssociatedWithDept(std::string_view department) const {
    // Compares the contact's Department text rather than its items, and is sensitive to letter
    // case.
    for (int i = 0; i < Count(); ++i)
        if (TrimText(Items(i)->Department) == TrimText(department))
            return i;
    return -1;
}

} // namespace admin
