/*
 * Runs the region, branch and department pages over the directory details held in the editor's
 * graph. Showing a page fills its rows from the details, selecting a row copies that record into
 * the edit fields, and an update checks the fields, finds or creates the record, writes it back
 * and refreshes the rows. New and changed flags mark unsaved edits, and selecting or starting
 * another record asks the editor before dropping them. Rows and choices hold plain pointers into
 * the details, so a deletion removes the row before freeing the record.
 */
#include "admin/directory/dir_structure.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "admin/editors/editor_boxes.h"
#include "admin/sql/sql_layer.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::inform;
using editor_detail::trimmed;

namespace {

// The cast to unsigned char is needed because std::toupper is undefined for negative values, which
// a plain char can hold for bytes above 127.
std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}
// Equality for names and references here ignores case and surrounding blanks, so " Sales" equals
// "SALES".
bool sameName(std::string_view a, std::string_view b) {
    return upper(trimmed(a)) == upper(trimmed(b));
}
// Trims before cutting, so leading blanks don't use up the width. The cut counts bytes and is not
// trimmed again: "ab cd" at width 3 gives "ab " with its trailing blank.
std::string cutField(std::string_view text, size_t width) {
    return trimmed(text).substr(0, width);
}

} // namespace

// The editor reaches the unsaved state of these pages through two callbacks that capture this
// object's address. The object must therefore stay where it was built, and the editor must outlive
// it because only a reference is kept.
TDirectoryStructurePages::TDirectoryStructurePages(TCTGatewayEditor& editor) : editor_(editor) {
    editor_.StructurePending = [this] { return Pending(); };
    editor_.StructureAbandon = [this] { Abandon(); };
}

// Unhooks the callbacks, which would otherwise call into a destroyed object the next time the
// editor asks about unsaved changes.
TDirectoryStructurePages::~TDirectoryStructurePages() {
    editor_.StructurePending = nullptr;
    editor_.StructureAbandon = nullptr;
}

// A new flag that is added for some record kind has to be listed both here and in Abandon().
// Missing here, its edits go unreported; missing there, the pages stay pending after the user gave
// the edits up.
bool TDirectoryStructurePages::Pending() const {
    return RegionNew || RegionChanged || BranchNew || BranchChanged || DeptNew || DeptChanged || IconSetNew ||
           IconSetChanged || ConnectionChanged || JobTitleNew || JobTitleChanged || PriorityChanged;
}

// Only lowers the flags. The edit fields keep their text, so a caller that wants them reset
// follows with one of the populate methods, as the Show methods do.
void TDirectoryStructurePages::Abandon() {
    RegionNew = RegionChanged = BranchNew = BranchChanged = DeptNew = DeptChanged = false;
    IconSetNew = IconSetChanged = ConnectionChanged = JobTitleNew = JobTitleChanged = PriorityChanged = false;
}

// Goes through the editor on each call instead of keeping a reference, so it follows whatever
// graph the editor currently has. The graph must exist, since the pointer is used without a check.
TDirectoryDetails& TDirectoryStructurePages::details() const {
    return editor_.Graph()->DirectoryDetails;
}

// Always returns false, so that an update can report the problem and leave in one statement.
// FocusControl names the control that needs correcting.
bool TDirectoryStructurePages::refuse(const char* control, const std::string& text) {
    FocusControl = control;
    inform(text);
    return false;
}

// Only an answer equal to kAnswerYes lets the caller go on. On false the callers return before
// touching the current record or its fields.
bool TDirectoryStructurePages::confirmAbandon() {
    return editor_.ConfirmAbandonChanges() == editor_detail::kAnswerYes;
}

// Entry 0 is a null pointer that stands for no region, so region i of the details sits at index i
// + 1. The entries are raw pointers, which is why the list is rebuilt after a region is added or
// deleted.
void TDirectoryStructurePages::populateRegionsCombo() {
    RegionChoices.assign(1, nullptr);
    const TDirectoryRegionsList& regions = details().Regions;
    for (int i = 0; i < regions.Count(); ++i)
        RegionChoices.push_back(regions.Items(i));
}

// Column 1 of the branch and department rows shows a parent's name, while the record stores only
// the parent's reference. Looking the names up again after an update carries a renamed region or
// branch into rows that are already filled. The casts rely on each table holding only its own
// record type.
void TDirectoryStructurePages::updateListItemInfo() {
    TDirectoryDetails& d = details();
    for (int r = 0; r < BranchRows.Count(); ++r)
        BranchRows.SetCell(
            r, 1,
            d.Regions.ReturnRegionName(static_cast<TDirectoryBranch*>(BranchRows.Object(r))->RegionRef));
    for (int r = 0; r < DepartmentRows.Count(); ++r)
        DepartmentRows.SetCell(r, 1,
                               d.Branches.ReturnBranchName(
                                   static_cast<TDirectoryDepartment*>(DepartmentRows.Object(r))->BranchRef));
}

// ---- Regions ----

void TDirectoryStructurePages::ShowRegionsPage() {
    Abandon();
    RegionRows.Clear();
    const TDirectoryRegionsList& regions = details().Regions;
    for (int i = 0; i < regions.Count(); ++i)
        RegionRows.Add({regions.Items(i)->RegionName}, regions.Items(i));
    RegionRows.SortByFirstColumn();
    populateRegionsCombo();
    populateRegion(nullptr);
}

// Loads a region into the edit fields, or blanks them for null, and lowers both flags. NewRegion()
// must therefore raise RegionNew after this call, not before it.
void TDirectoryStructurePages::populateRegion(TDirectoryRegion* region) {
    region_ = region;
    RegionName = region == nullptr ? "" : region->RegionName;
    RegionNew = RegionChanged = false;
}

// A row outside the table counts as no selection. Choosing the record that is already loaded
// succeeds at once, without a question and without reloading the fields, so edits in progress
// survive it.
bool TDirectoryStructurePages::SelectRegionRow(int row) {
    auto* region = row < 0 || row >= RegionRows.Count()
                       ? nullptr
                       : static_cast<TDirectoryRegion*>(RegionRows.Object(row));
    if (region == region_)
        return true;
    if (!confirmAbandon())
        return false;
    populateRegion(region);
    return true;
}

// A new region is already pending through RegionNew, so the two flags are not raised together by
// typing. The update relies on RegionNew alone to decide between creating and changing.
void TDirectoryStructurePages::RegionEdited() {
    if (!RegionNew)
        RegionChanged = true;
}

bool TDirectoryStructurePages::NewRegion() {
    if (!confirmAbandon())
        return false;
    populateRegion(nullptr);
    RegionNew = true;
    FocusControl = "DirectoryRegionNameEdit";
    return true;
}

// Validation comes first and writes nothing, so a refusal leaves the details and rows as they
// were. Unlike the branch and department updates, this one doesn't require the changed flag: a
// selected region is written back even when unedited.
bool TDirectoryStructurePages::UpdateRegion() {
    FocusControl.clear();
    const std::string name = cutField(RegionName, 40);
    if (name.empty())
        return refuse("DirectoryRegionNameEdit", "Please specify Region Name.");
    if (!RegionNew && region_ == nullptr)
        return false;
    // The lookup is skipped when the name differs from the stored one only in case or outer
    // blanks. Without that, changing "North" to "NORTH" could find the region itself and be
    // refused as a duplicate.
    if ((RegionNew || !sameName(region_->RegionName, name)) &&
        details().Regions.FindRegionByName(name) != nullptr)
        return refuse("DirectoryRegionNameEdit",
                      "Region of this name already exists\rPlease enter a unique Region Name.");
    TDirectoryRegion* target = region_;
    if (RegionNew) {
        // The reference is taken before the region is created, so an empty result can end the
        // update with nothing to undo.
        const std::string ref = editor_.NewReference(kRegionRefKind).substr(0, 9);
        if (ref.empty())
            return false;
        auto made = std::make_unique<TDirectoryRegion>();
        made->RegionRef = ref;
        // The list takes ownership through the unique_ptr. The pointer it returns is what the row,
        // region_ and the choices use from here on.
        target = details().Regions.Add(ref, std::move(made));
        RegionRows.Add({name}, target);
    }
    target->RegionName = name;
    RegionRows.SetCell(RegionRows.RowOf(target), 0, name);
    editor_.Log("UpdateRegionDetails() : DirectoryRegionUpdateButton : " + name + " Date/Time(" +
                LogDateTime() + ")");
    populateRegion(target);
    populateRegionsCombo();
    updateListItemInfo();
    editor_.MarkModified();
    return true;
}

// A region still being entered can't be deleted, as it has no record yet. Branches and page groups
// point to a region by reference, so either kind of use blocks the deletion before the user is
// asked.
bool TDirectoryStructurePages::DeleteRegion() {
    if (region_ == nullptr || RegionNew)
        return false;
    TDirectoryDetails& d = details();
    if (d.Branches.IndexOfRegion(region_->RegionRef) >= 0) {
        inform("A branch is associated with this region and cannot be deleted.");
        return false;
    }
    for (int i = 0; i < editor_.Graph()->DirectoryGroups.Count(); ++i)
        if (trimmed(editor_.Graph()->DirectoryGroups.Items(i)->Location) == trimmed(region_->RegionRef)) {
            inform("A Page Group is associated with this region and cannot be deleted.");
            return false;
        }
    if (!askYes("Are you sure you want to delete the selected Region?"))
        return false;
    // The row is found by the region's pointer, so it goes before the record is freed.
    // populateRegion() then replaces region_, which would otherwise still point to the freed
    // region; the first remaining row becomes the selection.
    RegionRows.Remove(RegionRows.RowOf(region_));
    d.Regions.Free(d.Regions.Find(region_->RegionRef));
    populateRegion(RegionRows.Count() > 0 ? static_cast<TDirectoryRegion*>(RegionRows.Object(0)) : nullptr);
    populateRegionsCombo();
    editor_.MarkModified();
    return true;
}

// ---- Branches ----

void TDirectoryStructurePages::ShowBranchesPage() {
    Abandon();
    populateRegionsCombo();
    BranchRows.Clear();
    TDirectoryDetails& d = details();
    for (int i = 0; i < d.Branches.Count(); ++i) {
        TDirectoryBranch* b = d.Branches.Items(i);
        BranchRows.Add({b->BranchName, d.Regions.ReturnRegionName(b->RegionRef)}, b);
    }
    BranchRows.SortByFirstColumn();
    populateBranch(nullptr);
}

// Offers the "ACDQ" queues that the branch lookup doesn't find in use and that aren't in the
// current selection. The list is rebuilt from scratch and sorted by name, so an order made by
// dropping queues by hand is not kept.
void TDirectoryStructurePages::refillAvailableQueues() {
    AvailableQueues.clear();
    for (const auto& owned : editor_.Graph()->Queues) {
        TQDXQueueDetails* q = owned.get();
        if (q->QueueType == "ACDQ" && details().Branches.FindBranchByQueueRef(q->QueueRef) == nullptr &&
            std::find(SelectedQueues.begin(), SelectedQueues.end(), q) == SelectedQueues.end())
            AvailableQueues.push_back(q);
    }
    std::stable_sort(
        AvailableQueues.begin(), AvailableQueues.end(),
        [](const TQDXQueueDetails* a, const TQDXQueueDetails* b) { return a->QueueName < b->QueueName; });
}

// SelectedQueues has to be filled before refillAvailableQueues(), which leaves out the queues it
// finds there. The selection is a separate list of pointers, so moving queues about doesn't alter
// the branch until UpdateBranch().
void TDirectoryStructurePages::populateBranch(TDirectoryBranch* branch) {
    branch_ = branch;
    BranchName = branch == nullptr ? "" : branch->BranchName;
    BranchCode = branch == nullptr ? "" : branch->BranchCode;
    BranchRegion = branch == nullptr ? nullptr : details().Regions.ByKey(trimmed(branch->RegionRef));
    SelectedQueues.clear();
    if (branch != nullptr)
        for (int i = 0; i < branch->Queues.Count(); ++i)
            SelectedQueues.push_back(branch->Queues.Queue(i));
    refillAvailableQueues();
    BranchNew = BranchChanged = false;
}

bool TDirectoryStructurePages::SelectBranchRow(int row) {
    auto* branch = row < 0 || row >= BranchRows.Count()
                       ? nullptr
                       : static_cast<TDirectoryBranch*>(BranchRows.Object(row));
    if (branch == branch_)
        return true;
    if (!confirmAbandon())
        return false;
    populateBranch(branch);
    return true;
}

void TDirectoryStructurePages::BranchEdited() {
    if (!BranchNew)
        BranchChanged = true;
}

bool TDirectoryStructurePages::NewBranch() {
    if (!confirmAbandon())
        return false;
    populateBranch(nullptr);
    BranchNew = true;
    FocusControl = "DirectoryBranchNameEdit";
    return true;
}

bool TDirectoryStructurePages::AddBranchQueue(int available) {
    if (available < 0 || available >= static_cast<int>(AvailableQueues.size()))
        return false;
    // The pointer is copied to the selection before the erase, because erasing shifts the later
    // entries and the index would then name another queue.
    SelectedQueues.push_back(AvailableQueues[static_cast<size_t>(available)]);
    AvailableQueues.erase(AvailableQueues.begin() + available);
    BranchEdited();
    editor_.MarkModified();
    return true;
}

bool TDirectoryStructurePages::RemoveBranchQueue(int selected) {
    if (selected < 0 || selected >= static_cast<int>(SelectedQueues.size()))
        return false;
    SelectedQueues.erase(SelectedQueues.begin() + selected);
    refillAvailableQueues();
    BranchEdited();
    editor_.MarkModified();
    return true;
}

// Moves a queue between the two lists and returns its new index, or -1 for a bad source. A
// negative position, the last entry or anything beyond it means the end: with three entries in the
// target list, before = 1 inserts at 1, while before = 2 appends at 3.
int TDirectoryStructurePages::DropBranchQueue(bool intoSelected, int source, int before) {
    std::vector<TQDXQueueDetails*>& from = intoSelected ? AvailableQueues : SelectedQueues;
    std::vector<TQDXQueueDetails*>& to = intoSelected ? SelectedQueues : AvailableQueues;
    if (source < 0 || source >= static_cast<int>(from.size()))
        return -1;
    TQDXQueueDetails* q = from[static_cast<size_t>(source)];
    from.erase(from.begin() + source);
    const int last = static_cast<int>(to.size()) - 1;
    const int at = before < 0 || before >= last ? static_cast<int>(to.size()) : before;
    to.insert(to.begin() + at, q);
    BranchEdited();
    editor_.MarkModified();
    return at;
}

// The name is checked before the test for anything to save, so an empty name is reported even when
// no branch is selected. An existing branch is written only if BranchChanged is set, which adding,
// removing and dropping queues also do.
bool TDirectoryStructurePages::UpdateBranch() {
    FocusControl.clear();
    const std::string name = cutField(BranchName, 40);
    if (name.empty())
        return refuse("DirectoryBranchNameEdit", "Please specify Branch Name.");
    if (!BranchNew && (branch_ == nullptr || !BranchChanged))
        return false;
    if ((BranchNew || !sameName(branch_->BranchName, name)) &&
        details().Branches.FindBranchByName(name) != nullptr)
        return refuse("DirectoryBranchNameEdit",
                      "Branch of this name already exists\rPlease enter a unique Branch Name.");
    if (BranchRegion == nullptr)
        return refuse("DirectoryBranchRegionsComboBox", "You must specify Branch Region.");
    TDirectoryBranch* target = branch_;
    if (BranchNew) {
        const std::string ref = editor_.NewReference(kBranchRefKind).substr(0, 9);
        if (ref.empty())
            return false;
        auto made = std::make_unique<TDirectoryBranch>();
        made->BranchRef = ref;
        target = details().Branches.Add(ref, std::move(made));
        // The region column starts empty and is filled by updateListItemInfo() below, once
        // RegionRef has been set on the new branch.
        BranchRows.Add({name, ""}, target);
    }
    target->BranchName = name;
    target->BranchCode = cutField(BranchCode, 4);
    target->RegionRef = BranchRegion->RegionRef;
    // The stored queues are replaced as a whole, in the order of SelectedQueues, so removed queues
    // disappear and the chosen order is kept. The Find() test skips a queue whose reference is
    // already in.
    target->Queues.ClearAll();
    for (TQDXQueueDetails* q : SelectedQueues)
        if (target->Queues.Find(q->QueueRef) < 0)
            target->Queues.AddKeyed(q->QueueRef, q);
    BranchRows.SetCell(BranchRows.RowOf(target), 0, name);
    editor_.Log("UpdateRegionDetails() : DirectoryBranchUpdateButton : " + name + " Date/Time(" +
                LogDateTime() + ")");
    // Reloading from the record shows the trimmed and shortened values in the edit fields, lowers
    // the flags and recomputes the available queues against the stored assignment.
    populateBranch(target);
    updateListItemInfo();
    editor_.MarkModified();
    return true;
}

// A department refers to its branch by reference, so one such department is enough to block the
// deletion. Afterwards no branch is selected, whereas deleting a region moves on to the first
// remaining row.
bool TDirectoryStructurePages::DeleteBranch() {
    if (branch_ == nullptr || BranchNew)
        return false;
    TDirectoryDetails& d = details();
    if (d.Departments.IndexOfBranch(branch_->BranchRef) >= 0) {
        inform("A department is associated with this branch and cannot be deleted.");
        return false;
    }
    if (!askYes("Are you sure you want to delete the selected Branch?"))
        return false;
    BranchRows.Remove(BranchRows.RowOf(branch_));
    d.Branches.Free(d.Branches.Find(branch_->BranchRef));
    populateBranch(nullptr);
    editor_.MarkModified();
    return true;
}

// ---- Departments ----

std::string TDirectoryStructurePages::ReturnLowestDeptPriority(const std::string& branchRef) const {
    long highest = 0;
    const TDirectoryDepartmentsList& depts = details().Departments;
    for (int i = 0; i < depts.Count(); ++i)
        if (sameName(depts.Items(i)->BranchRef, branchRef))
            highest = std::max(highest, std::strtol(depts.Items(i)->Priority.c_str(), nullptr, 10));
    return std::to_string(highest + 1);
}

// Moves the departments behind a removed one up by one, so the branch's numbering stays
// continuous. If 2 leaves 1, 2, 3, 4, then 3 becomes 2 and 4 becomes 3. The removed department
// must already be freed or moved to another branch.
void TDirectoryStructurePages::closePriorityGap(const std::string& branchRef, const std::string& priority) {
    const long gone = std::strtol(priority.c_str(), nullptr, 10);
    const TDirectoryDepartmentsList& depts = details().Departments;
    for (int i = 0; i < depts.Count(); ++i) {
        TDirectoryDepartment* d = depts.Items(i);
        const long p = std::strtol(d->Priority.c_str(), nullptr, 10);
        if (sameName(d->BranchRef, branchRef) && p > gone)
            d->Priority = std::to_string(p - 1);
    }
}

void TDirectoryStructurePages::ShowDepartmentsPage() {
    Abandon();
    populateRegionsCombo();
    DepartmentRows.Clear();
    TDirectoryDetails& d = details();
    for (int i = 0; i < d.Departments.Count(); ++i) {
        TDirectoryDepartment* dept = d.Departments.Items(i);
        DepartmentRows.Add({dept->DeptName, d.Branches.ReturnBranchName(dept->BranchRef)}, dept);
    }
    DepartmentRows.SortByFirstColumn();
    populateDepartment(nullptr);
    PopulateDeptPriorityBranches();
}

// Offers only the branches of the given region, after a null entry for no choice. It also clears
// DeptBranch, so a caller that wants a branch selected has to set it after this call.
void TDirectoryStructurePages::fillDeptBranchChoices(TDirectoryRegion* region) {
    DeptBranchChoices.assign(1, nullptr);
    DeptBranch = nullptr;
    if (region == nullptr)
        return;
    const TDirectoryBranchesList& branches = details().Branches;
    for (int i = 0; i < branches.Count(); ++i)
        if (trimmed(branches.Items(i)->RegionRef) == trimmed(region->RegionRef))
            DeptBranchChoices.push_back(branches.Items(i));
}

// A department stores only its branch, so the region is derived from that branch and then decides
// which branches are offered. DeptBranch is set last because filling the choices resets it.
void TDirectoryStructurePages::populateDepartment(TDirectoryDepartment* dept) {
    dept_ = dept;
    DeptName = dept == nullptr ? "" : dept->DeptName;
    DeptNotes = dept == nullptr ? "" : dept->Notes;
    DeptUrl = dept == nullptr ? "" : dept->Url;
    TDirectoryBranch* branch = dept == nullptr ? nullptr : details().Branches.ByKey(trimmed(dept->BranchRef));
    DeptRegion = branch == nullptr ? nullptr : details().Regions.ByKey(trimmed(branch->RegionRef));
    fillDeptBranchChoices(DeptRegion);
    if (std::find(DeptBranchChoices.begin(), DeptBranchChoices.end(), branch) != DeptBranchChoices.end())
        DeptBranch = branch;
    DeptNew = DeptChanged = false;
}

bool TDirectoryStructurePages::SelectDepartmentRow(int row) {
    auto* dept = row < 0 || row >= DepartmentRows.Count()
                     ? nullptr
                     : static_cast<TDirectoryDepartment*>(DepartmentRows.Object(row));
    if (dept == dept_)
        return true;
    if (!confirmAbandon())
        return false;
    populateDepartment(dept);
    return true;
}

void TDirectoryStructurePages::DepartmentEdited() {
    if (!DeptNew)
        DeptChanged = true;
}

// A branch belongs to one region, so choosing a region discards the chosen branch and the user has
// to pick again before an update is accepted.
void TDirectoryStructurePages::DepartmentRegionChosen(TDirectoryRegion* region) {
    DeptRegion = region;
    DepartmentEdited();
    fillDeptBranchChoices(region);
}

bool TDirectoryStructurePages::NewDepartment() {
    if (!confirmAbandon())
        return false;
    populateDepartment(nullptr);
    DeptNew = true;
    FocusControl = "DirectoryDepartmentNameEdit";
    return true;
}

bool TDirectoryStructurePages::UpdateDepartment() {
    FocusControl.clear();
    const std::string name = cutField(DeptName, 40);
    if (name.empty())
        return refuse("DirectoryDepartmentNameEdit", "Please specify Department Name.");
    if (DeptRegion == nullptr)
        return refuse("DirectoryDepartmentRegionsComboBox", "Please select Region.");
    if (DeptBranch == nullptr)
        return refuse("DirectoryDepartmentBranchComboBox", "You must specify Department Branch.");
    if (!DeptNew && (dept_ == nullptr || !DeptChanged))
        return false;
    // A new department has no old branch, so the flag is false for it and dept_, which is null
    // then, is not read.
    const bool sameBranch = !DeptNew && sameName(dept_->BranchRef, DeptBranch->BranchRef);
    // Department names need to be unique only within a branch. The check therefore also runs when
    // the name stays the same but the branch changes, since the new branch may already have that
    // name.
    if ((DeptNew || !sameName(dept_->DeptName, name) || !sameBranch) &&
        details().Departments.FindDepartmentByNameAndBranchRef(name, DeptBranch->BranchRef) != nullptr)
        return refuse("DirectoryDepartmentBranchComboBox",
                      name + " already exists in branch " + trimmed(DeptBranch->BranchName));
    TDirectoryDepartment* target = dept_;
    if (DeptNew) {
        const std::string ref = editor_.NewReference(kDeptRefKind).substr(0, 9);
        if (ref.empty())
            return false;
        // Both references are obtained before the department is built, so failing to get the
        // second one leaves no half-made record in the list.
        const std::string urlRef = editor_.NewReference(kDeptUrlRefKind).substr(0, 9);
        if (urlRef.empty())
            return false;
        auto made = std::make_unique<TDirectoryDepartment>();
        made->DeptRef = ref;
        made->UrlRef = urlRef;
        made->BranchRef = DeptBranch->BranchRef;
        made->Priority = ReturnLowestDeptPriority(DeptBranch->BranchRef);
        target = details().Departments.Add(ref, std::move(made));
        DepartmentRows.Add({name, ""}, target);
    } else if (!sameBranch) {
        // The department leaves its branch's numbering and goes last in the new one.
        const std::string oldBranch = target->BranchRef, oldPriority = target->Priority;
        // The order matters. The new priority is worked out while the department still counts in
        // its old branch, so its own number can't raise the result. BranchRef changes before the
        // gap is closed, so the department isn't renumbered with its former neighbours.
        target->Priority = ReturnLowestDeptPriority(DeptBranch->BranchRef);
        target->BranchRef = DeptBranch->BranchRef;
        closePriorityGap(oldBranch, oldPriority);
    }
    target->DeptName = name;
    target->Notes = cutField(DeptNotes, 255);
    target->Url = cutField(DeptUrl, 256);
    DepartmentRows.SetCell(DepartmentRows.RowOf(target), 0, name);
    editor_.Log("UpdateRegionDetails() : DirectoryDepartmentUpdateButton : " + name + " Date/Time(" +
                LogDateTime() + ")");
    populateDepartment(target);
    updateListItemInfo();
    // A new or moved department may belong on the priority list being shown, so that list is read
    // again. Doing so drops an order there that hasn't been saved.
    populateDeptPriorityList();
    editor_.MarkModified();
    return true;
}

bool TDirectoryStructurePages::DeleteDepartment() {
    if (dept_ == nullptr || DeptNew)
        return false;
    TQDXStaticDetails& g = *editor_.Graph();
    if (g.InternalContacts.ContactAssociatedWithDept(dept_->DeptRef) >= 0 ||
        g.ExternalContacts.ContactAssociatedWithDept(dept_->DeptRef) >= 0) {
        inform("A contact is associated with this department and cannot be deleted.");
        return false;
    }
    if (!askYes("Are you sure you want to delete the selected Department?"))
        return false;
    // This check runs after the user has agreed, and goes through the alternate departments and
    // items of the internal contacts with the trimmed reference. A match still stops the deletion,
    // with nothing changed so far.
    const std::string ref = trimmed(dept_->DeptRef);
    for (int i = 0; i < g.InternalContacts.Count(); ++i) {
        const TContactDetails* c = g.InternalContacts.Items(i);
        if (c->AlternateDepartments.FindMatchingItem(ref) >= 0 || c->Items.FindMatchingItem(ref) >= 0) {
            inform("Unable to delete. Department exisits in a Contact");
            return false;
        }
    }
    // Copied because Free() ends the record's life, while closing the gap needs both values
    // afterwards. Closing it earlier would still find the department in the branch.
    const std::string branchRef = dept_->BranchRef, priority = dept_->Priority;
    DepartmentRows.Remove(DepartmentRows.RowOf(dept_));
    details().Departments.Free(details().Departments.Find(dept_->DeptRef));
    closePriorityGap(branchRef, priority);
    populateDepartment(nullptr);
    populateDeptPriorityList();
    FocusControl = "DirectoryDepartmentNameEdit";
    editor_.MarkModified();
    return true;
}

} // namespace admin
