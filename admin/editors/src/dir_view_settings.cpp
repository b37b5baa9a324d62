// The gateway editor's directory view settings: the filters of the region, branch and
// department lists, and the job titles.
#include <cctype>

#include "admin/dir_structure.h"
#include "admin/editor_boxes.h"
#include "admin/sql_layer.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::inform;
using editor_detail::trimmed;

namespace {

// Trims the text and puts it in upper case, so that comparisons ignore case and outer blanks: "
// North " becomes "NORTH". The cast to unsigned char is needed because std::toupper is undefined
// for the negative values a plain char can hold.
std::string folded(std::string_view text) {
    std::string out = trimmed(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}
// A blank filter folds to an empty string, which find meets at position 0, so it matches every
// name. The filter "ort" matches "North".
bool containsFolded(std::string_view name, std::string_view filter) {
    return folded(name).find(folded(filter)) != std::string::npos;
}

} // namespace

// ---- Filters ----

void TDirectoryStructurePages::ApplyRegionFilter() {
    // The rows are rebuilt from the whole region list, not from the rows shown, so a second filter
    // replaces the first instead of narrowing it.
    RegionRows.Clear();
    const TDirectoryRegionsList& regions = details().Regions;
    for (int i = 0; i < regions.Count(); ++i)
        if (containsFolded(regions.Items(i)->RegionName, RegionFilter))
            RegionRows.Add({regions.Items(i)->RegionName}, regions.Items(i));
    RegionRows.SortByFirstColumn();
    // The filter text is emptied only once the rows are built, since the loop reads it on each
    // pass.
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
        // A branch without a region reference is left out even when both filters are blank. A
        // filter that is not blank must match, so with the name filter "north" and a blank region
        // filter only the branch name decides; with both filled in, both must match.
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
        // The same rule as for branches, one level down: no branch reference, no row, and each
        // filter that is not blank must match.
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

// The page is built anew only if a filter was applied; otherwise the call leaves the rows and the
// selection alone.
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
    // Each row carries a pointer to its title, which SelectJobTitleRow and DeleteJobTitle cast
    // back, so nothing but a TDirectoryJobTitle may be stored here. After the sort a row number is
    // no longer an index into the title list.
    for (int i = 0; i < titles.Count(); ++i)
        JobTitleRows.Add({titles.Items(i)->FullTitle, titles.Items(i)->ShortTitle}, titles.Items(i));
    JobTitleRows.SortByFirstColumn();
    populateJobTitle(nullptr);
}

// Makes the title the current one and fills the edit fields from it; null empties them. Both flags
// are reset, so a caller that wants either set must do so afterwards.
void TDirectoryStructurePages::populateJobTitle(TDirectoryJobTitle* title) {
    jobTitle_ = title;
    FullJobTitle = title == nullptr ? "" : title->FullTitle;
    JobCode = title == nullptr ? "" : title->ShortTitle;
    JobTitleNew = JobTitleChanged = false;
}

// False means only that the administrator kept the unsaved changes, so the old row should stay
// selected. A row out of range, or the row already current, gives true and leaves the typed text
// untouched.
bool TDirectoryStructurePages::SelectJobTitleRow(int row) {
    auto* title = row < 0 || row >= JobTitleRows.Count()
                      ? nullptr
                      : static_cast<TDirectoryJobTitle*>(JobTitleRows.Object(row));
    if (title == nullptr || title == jobTitle_)
        return true;
    if (!confirmAbandon())
        return false;
    populateJobTitle(title);
    return true;
}

// A new title is tracked by JobTitleNew alone, so the two flags are not set together here.
void TDirectoryStructurePages::JobTitleEdited() {
    if (!JobTitleNew)
        JobTitleChanged = true;
}

bool TDirectoryStructurePages::NewJobTitle() {
    if (!confirmAbandon())
        return false;
    populateJobTitle(nullptr);
    // Set after populateJobTitle, which would clear it. While it is set, jobTitle_ is null.
    JobTitleNew = true;
    FocusControl = "DirectoryFullJobTitleEdit";
    return true;
}

bool TDirectoryStructurePages::UpdateJobTitle() {
    FocusControl.clear();
    // The limits are 40 characters for the title and 3 for the code, applied after trimming; the
    // code is also put in upper case, so "sales" is stored as "SAL".
    const std::string full = trimmed(FullJobTitle).substr(0, 40), code = folded(JobCode).substr(0, 3);
    if (full.empty())
        return refuse("DirectoryFullJobTitleEdit", "Please specify Full Job Title.");
    // Past this point jobTitle_ is null only for a new title, which the comparisons below rely on
    // when they test JobTitleNew first.
    if (!JobTitleNew && (jobTitle_ == nullptr || !JobTitleChanged))
        return false;
    const TDirectoryJobTitlesList& titles = details().JobTitles;
    // A changed title is looked up only if its name differs by more than case or outer blanks.
    // Changing "Clerk" to "CLERK" skips the lookup, which could otherwise meet the title itself.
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
        // The reference is obtained before anything is added, so a failure leaves the list and the
        // rows as they were.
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
    // The row is found by the title's pointer, which works alike for a row just added and for one
    // moved by sorting.
    const int row = JobTitleRows.RowOf(target);
    JobTitleRows.SetCell(row, 0, full);
    JobTitleRows.SetCell(row, 1, code);
    editor_.Log("UpdateRegionDetails() : DirectoryJobTitleUpdateButton : " + full + " Date/Time(" +
                LogDateTime() + ")");
    // Shows the text as stored, after trimming and cutting, and clears the flags, so a second
    // Update without an edit does nothing.
    populateJobTitle(target);
    updateListItemInfo();
    editor_.MarkModified();
    return true;
}

bool TDirectoryStructurePages::DeleteJobTitle() {
    if (jobTitle_ == nullptr || JobTitleNew)
        return false;
    const TQDXStaticDetails& g = *editor_.Graph();
    // A result of 0 or more means a contact uses the title. Internal and external contacts are
    // both searched, because a title in use by either must stay.
    if (g.InternalContacts.JobTitleAssociatedWithContact(jobTitle_->TitleRef, g.ContactProperties) >= 0 ||
        g.ExternalContacts.JobTitleAssociatedWithContact(jobTitle_->TitleRef, g.ContactProperties) >= 0) {
        inform("This Job Title is associated with a contact and cannot be deleted.");
        return false;
    }
    if (!askYes("Are you sure you want to delete the selected Job Title?"))
        return false;
    // The row goes first, while jobTitle_ still points to the title being deleted.
    // populateJobTitle must follow the Free, as it replaces that pointer with the first remaining
    // title, or with null when the list is empty.
    JobTitleRows.Remove(JobTitleRows.RowOf(jobTitle_));
    details().JobTitles.Free(details().JobTitles.Find(jobTitle_->TitleRef));
    populateJobTitle(JobTitleRows.Count() > 0 ? static_cast<TDirectoryJobTitle*>(JobTitleRows.Object(0))
                                              : nullptr);
    FocusControl = "DirectoryFullJobTitleEdit";
    editor_.MarkModified();
    return true;
}

} // namespace admin
