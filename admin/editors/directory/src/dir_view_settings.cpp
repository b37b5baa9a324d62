// The gateway editor's directory view settings: the filters of the region, branch and
// department lists, the job titles, the shared column sorting and the department priorities.
#include <algorithm>
#include <cctype>

#include "admin/base/gen_proc.h"
#include "admin/directory/dir_structure.h"
#include "admin/editors/editor_boxes.h"
#include "admin/sql/sql_layer.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::inform;
using editor_detail::trimmed;

namespace {

// Trims as well as changing case, so values passed through it can be compared directly without
// regard to outer blanks or case.
std::string folded(std::string_view text) {
    std::string out = trimmed(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}
// Matches anywhere in the name, so "ort" finds "North". A blank filter folds to an empty string,
// which is found in any name.
bool containsFolded(std::string_view name, std::string_view filter) {
    return folded(name).find(folded(filter)) != std::string::npos;
}

} // namespace

// ---- Filters ----

void TDirectoryStructurePages::ApplyRegionFilter() {
    // Rebuilds the rows from the details, not from what is shown, so a second filter doesn't
    // narrow the first. The filter text is cleared after use, which leaves RegionsFiltered as the
    // only sign that the list may be partial.
    RegionRows.Clear();
    const TDirectoryRegionsList& regions = details().Regions;
    for (int i = 0; i < regions.Count(); ++i)
        if (containsFolded(regions.Items(i)->RegionName, RegionFilter))
            RegionRows.Add({regions.Items(i)->RegionName}, regions.Items(i));
    RegionRows.SortByFirstColumn();
    RegionFilter.clear();
    populateRegion(nullptr);
    RegionsFiltered = true;
}

void TDirectoryStructurePages::ApplyBranchFilter() {
    BranchRows.Clear();
    const TDirectoryDetails& d = details();
    for (int i = 0; i < d.Branches.Count(); ++i) {
        TDirectoryBranch* b = d.Branches.Items(i);
        const std::string region = d.Regions.ReturnRegionName(b->RegionRef);
        // Both filters must match, and a blank one is ignored: "main" with region "north" keeps
        // only branches that contain the one and lie in a region containing the other. A branch
        // without a region reference is left out even when both filters are blank.
        if (trimmed(b->RegionRef).empty() ||
            (!trimmed(BranchFilter).empty() && !containsFolded(b->BranchName, BranchFilter)) ||
            (!trimmed(BranchRegionFilter).empty() && !containsFolded(region, BranchRegionFilter)))
            continue;
        BranchRows.Add({b->BranchName, region}, b);
    }
    BranchRows.SortByFirstColumn();
    BranchFilter.clear();
    BranchRegionFilter.clear();
    populateBranch(nullptr);
    BranchesFiltered = true;
}

void TDirectoryStructurePages::ApplyDepartmentFilter() {
    DepartmentRows.Clear();
    const TDirectoryDetails& d = details();
    for (int i = 0; i < d.Departments.Count(); ++i) {
        TDirectoryDepartment* dept = d.Departments.Items(i);
        const std::string branch = d.Branches.ReturnBranchName(dept->BranchRef);
        // The same rule as for branches, one level down: a department without a branch reference
        // is hidden by any filtering, and shows again once ShowDepartmentsPage() rebuilds the full
        // list.
        if (trimmed(dept->BranchRef).empty() ||
            (!trimmed(DeptFilter).empty() && !containsFolded(dept->DeptName, DeptFilter)) ||
            (!trimmed(DeptBranchFilter).empty() && !containsFolded(branch, DeptBranchFilter)))
            continue;
        DepartmentRows.Add({dept->DeptName, branch}, dept);
    }
    DepartmentRows.SortByFirstColumn();
    DeptFilter.clear();
    DeptBranchFilter.clear();
    populateDepartment(nullptr);
    DepartmentsFiltered = true;
}

// The page is rebuilt only if a filter was applied, because rebuilding abandons edits and drops
// the selection. The flag is lowered here since ShowRegionsPage() doesn't touch it.
void TDirectoryStructurePages::ClearRegionFilter() {
    if (RegionsFiltered)
        ShowRegionsPage();
    RegionsFiltered = false;
}
void TDirectoryStructurePages::ClearBranchFilter() {
    if (BranchesFiltered)
        ShowBranchesPage();
    BranchesFiltered = false;
}
void TDirectoryStructurePages::ClearDepartmentFilter() {
    if (DepartmentsFiltered)
        ShowDepartmentsPage();
    DepartmentsFiltered = false;
}

// ---- Job titles ----

void TDirectoryStructurePages::ShowJobTitlesPage() {
    Abandon();
    JobTitleRows.Clear();
    const TDirectoryJobTitlesList& titles = details().JobTitles;
    for (int i = 0; i < titles.Count(); ++i)
        JobTitleRows.Add({titles.Items(i)->FullTitle, titles.Items(i)->ShortTitle}, titles.Items(i));
    JobTitleRows.SortByFirstColumn();
    populateJobTitle(nullptr);
}

void TDirectoryStructurePages::populateJobTitle(TDirectoryJobTitle* title) {
    jobTitle_ = title;
    FullJobTitle = title == nullptr ? "" : title->FullTitle;
    JobCode = title == nullptr ? "" : title->ShortTitle;
    JobTitleNew = JobTitleChanged = false;
}

bool TDirectoryStructurePages::SelectJobTitleRow(int row) {
    auto* title = row < 0 || row >= JobTitleRows.Count()
                      ? nullptr
                      : static_cast<TDirectoryJobTitle*>(JobTitleRows.Object(row));
    // Unlike the region, branch and department pages, a row outside the table is ignored here and
    // the current title stays loaded.
    if (title == nullptr || title == jobTitle_)
        return true;
    if (!confirmAbandon())
        return false;
    populateJobTitle(title);
    return true;
}

void TDirectoryStructurePages::JobTitleEdited() {
    if (!JobTitleNew)
        JobTitleChanged = true;
}

bool TDirectoryStructurePages::NewJobTitle() {
    if (!confirmAbandon())
        return false;
    populateJobTitle(nullptr);
    JobTitleNew = true;
    FocusControl = "DirectoryFullJobTitleEdit";
    return true;
}

bool TDirectoryStructurePages::UpdateJobTitle() {
    FocusControl.clear();
    // The code is trimmed and put in upper case before the cut, so " mgrs" is stored as "MGR". The
    // full title keeps its case and up to 40 bytes.
    const std::string full = trimmed(FullJobTitle).substr(0, 40), code = folded(JobCode).substr(0, 3);
    if (full.empty())
        return refuse("DirectoryFullJobTitleEdit", "Please specify Full Job Title.");
    if (!JobTitleNew && (jobTitle_ == nullptr || !JobTitleChanged))
        return false;
    const TDirectoryJobTitlesList& titles = details().JobTitles;
    // A change of case or outer blanks alone doesn't count as a new title, so the lookup can't
    // refuse the record because of its own name.
    const bool checkFull = JobTitleNew || folded(jobTitle_->FullTitle) != folded(full);
    if (checkFull && titles.FindByFullJobTitle(full) != nullptr)
        return refuse("DirectoryFullJobTitleEdit",
                      "This Full Job Title already exists\rPlease enter a unique Full Job Title.");
    // A new title may leave its code empty; a changed one may take an empty code only while no
    // other title has one.
    const bool checkCode = JobTitleNew ? !code.empty() : folded(jobTitle_->ShortTitle) != code;
    if (checkCode && titles.FindByJobTitle(code) != nullptr)
        return refuse("DirectoryJobTitleEdit",
                      "This Job Code already exists\rPlease enter a unique Job Code.");
    TDirectoryJobTitle* target = jobTitle_;
    if (JobTitleNew) {
        // The title is created only after the checks have passed and a reference was obtained, so
        // a false return leaves the list and the rows unchanged.
        const std::string ref = editor_.NewReference(kJobTitleRefKind).substr(0, 9);
        if (ref.empty())
            return false;
        auto made = std::make_unique<TDirectoryJobTitle>();
        made->TitleRef = ref;
        target = details().JobTitles.Add(ref, std::move(made));
        JobTitleRows.Add({full, code}, target);
    }
    target->FullTitle = full;
    target->ShortTitle = code;
    const int row = JobTitleRows.RowOf(target);
    JobTitleRows.SetCell(row, 0, full);
    JobTitleRows.SetCell(row, 1, code);
    editor_.Log("UpdateRegionDetails() : DirectoryJobTitleUpdateButton : " + full + " Date/Time(" +
                LogDateTime() + ")");
    populateJobTitle(target);
    updateListItemInfo();
    editor_.MarkModified();
    return true;
}

// A title is kept while an internal or external contact uses it. As with the other pages, the row
// goes before the record is freed, and populating the first remaining title, or null, replaces the
// pointer to the freed one.
bool TDirectoryStructurePages::DeleteJobTitle() {
    if (jobTitle_ == nullptr || JobTitleNew)
        return false;
    const TQDXStaticDetails& g = *editor_.Graph();
    if (g.InternalContacts.JobTitleAssociatedWithContact(jobTitle_->TitleRef, g.ContactProperties) >= 0 ||
        g.ExternalContacts.JobTitleAssociatedWithContact(jobTitle_->TitleRef, g.ContactProperties) >= 0) {
        inform("This Job Title is associated with a contact and cannot be deleted.");
        return false;
    }
    if (!askYes("Are you sure you want to delete the selected Job Title?"))
        return false;
    JobTitleRows.Remove(JobTitleRows.RowOf(jobTitle_));
    details().JobTitles.Free(details().JobTitles.Find(jobTitle_->TitleRef));
    populateJobTitle(JobTitleRows.Count() > 0 ? static_cast<TDirectoryJobTitle*>(JobTitleRows.Object(0))
                                              : nullptr);
    FocusControl = "DirectoryFullJobTitleEdit";
    editor_.MarkModified();
    return true;
}

} // namespace admin

namespace admin {

// ---- Column sorting ----

void TDirectoryStructurePages::ColumnClicked(TEditorRows& rows, int column) {
    if (column < 0 || column >= rows.ColumnCount())
        return;
    auto at = std::find_if(columnSigns_.begin(), columnSigns_.end(),
                           [&rows](const auto& entry) { return entry.first == &rows; });
    if (at == columnSigns_.end()) {
        // The sign list gets its size from the column count at the first click on this table. The
        // index below relies on that count not growing later.
        columnSigns_.emplace_back(&rows, std::vector<int>(static_cast<size_t>(rows.ColumnCount()), 1));
        at = columnSigns_.end() - 1;
    }
    int& sign = at->second[static_cast<size_t>(column)];
    sign = -sign;
    // SortColumn and SortDirection are shared by all tables, so both have to be set for this one
    // before SortList() runs.
    SortColumn = column;
    SortDirection = sign;
    SortList(rows);
}

// ---- Department priority ----

void TDirectoryStructurePages::PopulateDeptPriorityBranches() {
    // The remembered branch is only compared as a pointer with the rebuilt choices and not read.
    // If it is no longer among them, the selection falls back to null; a null selection matches
    // entry 0 and stays null.
    TDirectoryBranch* remembered = PriorityBranch;
    PriorityBranchChoices.assign(1, nullptr);
    const TDirectoryBranchesList& branches = details().Branches;
    for (int i = 0; i < branches.Count(); ++i)
        if (std::find(PriorityBranchChoices.begin(), PriorityBranchChoices.end(), branches.Items(i)) ==
            PriorityBranchChoices.end())
            PriorityBranchChoices.push_back(branches.Items(i));
    const bool kept = std::find(PriorityBranchChoices.begin(), PriorityBranchChoices.end(), remembered) !=
                      PriorityBranchChoices.end();
    PriorityBranch = kept ? remembered : nullptr;
    populateDeptPriorityList();
}

void TDirectoryStructurePages::populateDeptPriorityList() {
    // Starts from an empty list with PriorityChanged lowered, so a reordering that wasn't saved is
    // lost whenever this runs, also when another branch is chosen.
    PriorityDepts.clear();
    PriorityChanged = false;
    if (PriorityBranch == nullptr)
        return;
    const TDirectoryDepartmentsList& depts = details().Departments;
    for (int i = 0; i < depts.Count(); ++i)
        if (folded(depts.Items(i)->BranchRef) == folded(PriorityBranch->BranchRef))
            PriorityDepts.push_back(depts.Items(i));
    // By the priority as a number padded to four places, so "0002" comes before "0010".
    const auto padded = [](const TDirectoryDepartment* d) { return PadLeft(trimmed(d->Priority), 4, '0'); };
    // The comparison is on text, which is why the padding is needed: unpadded, "10" would sort
    // before "2". The stable sort leaves departments with equal priorities in the order of the
    // details.
    std::stable_sort(PriorityDepts.begin(), PriorityDepts.end(),
                     [&](const TDirectoryDepartment* a, const TDirectoryDepartment* b) {
                         return folded(padded(a)) < folded(padded(b));
                     });
}

void TDirectoryStructurePages::ChoosePriorityBranch(TDirectoryBranch* branch) {
    PriorityBranch = branch;
    populateDeptPriorityList();
}

// Swaps a department with its neighbour and returns the row where it now is, so the caller can
// keep it selected. At either end, or with an invalid row, nothing changes and the same row comes
// back. The stored priorities stay as they are until UpdateDepartmentPriorities().
int TDirectoryStructurePages::MovePriorityDept(int row, bool up) {
    const int count = static_cast<int>(PriorityDepts.size());
    if (row < 0 || row >= count || count < 2)
        return row;
    const int to = up ? row - 1 : row + 1;
    if (to < 0 || to >= count)
        return row;
    std::swap(PriorityDepts[static_cast<size_t>(row)], PriorityDepts[static_cast<size_t>(to)]);
    PriorityChanged = true;
    return to;
}

// Puts the department in front of the one it is dropped on; the last row, a negative one or one
// past the end means the end. In A, B, C, D, dropping row 0 onto 2 gives B, A, C, D and returns 1,
// while dropping it onto 3 gives B, C, D, A and returns 3.
int TDirectoryStructurePages::DropPriorityDept(int row, int onto) {
    const int count = static_cast<int>(PriorityDepts.size());
    if (row < 0 || row >= count || row == onto)
        return row;
    TDirectoryDepartment* dept = PriorityDepts[static_cast<size_t>(row)];
    const bool last = onto < 0 || onto >= count - 1;
    // The target is remembered by pointer because the erase shifts the rows behind the moved
    // department, and its index may no longer be right.
    TDirectoryDepartment* before = last ? nullptr : PriorityDepts[static_cast<size_t>(onto)];
    PriorityDepts.erase(PriorityDepts.begin() + row);
    const auto at = before == nullptr ? PriorityDepts.end()
                                      : std::find(PriorityDepts.begin(), PriorityDepts.end(), before);
    // Worked out before the insert, which may reallocate the vector and make the iterator invalid.
    const int index = static_cast<int>(at - PriorityDepts.begin());
    PriorityDepts.insert(at, dept);
    PriorityChanged = true;
    return index;
}

// Numbers the departments of the chosen branch by their place in the list, starting at "1". Stored
// values of 1, 4 and 4 become 1, 2 and 3, so gaps and duplicates disappear along the way. Without
// a pending reordering nothing is written and the result is false.
bool TDirectoryStructurePages::UpdateDepartmentPriorities() {
    if (!PriorityChanged)
        return false;
    for (size_t i = 0; i < PriorityDepts.size(); ++i)
        PriorityDepts[i]->Priority = std::to_string(i + 1);
    PriorityChanged = false;
    editor_.MarkModified();
    return true;
}

} // namespace admin
