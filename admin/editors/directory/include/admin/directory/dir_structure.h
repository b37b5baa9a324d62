// The gateway editor's directory structure sub-pages: regions, branches (with the queues each
// branch answers) and departments (with their priority per branch). Qt-free, over the gateway
// editor's graph; its OK saves them. See docs/admin.md "The gateway editor". Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "admin/editors/editor_rows.h"
#include "admin/gateway/ctgateway.h"
#include "admin/tables/directory_structure.h"

namespace admin {

class TDirectoryStructurePages {
public:
    static constexpr int kRegionRefKind = 23, kBranchRefKind = 24, kDeptRefKind = 25, kDeptUrlRefKind = 27;

    // Joins the gateway editor's pending question for as long as it lives.
    explicit TDirectoryStructurePages(TCTGatewayEditor& editor);
    ~TDirectoryStructurePages();
    TDirectoryStructurePages(const TDirectoryStructurePages&) = delete;
    TDirectoryStructurePages& operator=(const TDirectoryStructurePages&) = delete;

    bool Pending() const;
    // Clears the new and changed flags of every sub-page.
    void Abandon();
    // The control a refusal focused ("" none), for the view.
    std::string FocusControl;

    // The region combos: nullptr ("None") first, then every region.
    std::vector<TDirectoryRegion*> RegionChoices;

    // ---- Regions ----
    TEditorRows RegionRows{{"Regions"}};
    std::string RegionName;
    bool RegionNew = false, RegionChanged = false;
    void ShowRegionsPage();
    // A click or an arrow key; false when the user stayed with pending changes.
    bool SelectRegionRow(int row);
    void RegionEdited();
    bool NewRegion();
    bool UpdateRegion();
    bool DeleteRegion();
    TDirectoryRegion* ShownRegion() const { return region_; }

    // ---- Branches ----
    TEditorRows BranchRows{{"Branch", "Region"}};
    std::string BranchName, BranchCode;
    TDirectoryRegion* BranchRegion = nullptr;
    // "ACDQ" queues no branch answers, and the queues of the branch shown (pending until Update).
    std::vector<TQDXQueueDetails*> AvailableQueues, SelectedQueues;
    bool BranchNew = false, BranchChanged = false;
    void ShowBranchesPage();
    bool SelectBranchRow(int row);
    void BranchEdited();
    bool NewBranch();
    // Moves the queue at the index to the other list.
    bool AddBranchQueue(int available);
    bool RemoveBranchQueue(int selected);
    // A queue dragged from the other list and dropped into Selected Queues (`intoSelected`) or
    // Available Queues, before the entry at `before`; dropped on no entry (-1) or on the last one
    // it goes last. Answers its index in the target list, -1 when nothing moved.
    int DropBranchQueue(bool intoSelected, int source, int before);
    bool UpdateBranch();
    bool DeleteBranch();
    TDirectoryBranch* ShownBranch() const { return branch_; }

    // ---- Departments ----
    TEditorRows DepartmentRows{{"Department", "Branch"}};
    std::string DeptName, DeptNotes, DeptUrl;
    TDirectoryRegion* DeptRegion = nullptr;
    // The branch combo: nullptr ("None") first, then the chosen region's branches.
    std::vector<TDirectoryBranch*> DeptBranchChoices;
    TDirectoryBranch* DeptBranch = nullptr;
    bool DeptNew = false, DeptChanged = false;
    void ShowDepartmentsPage();
    bool SelectDepartmentRow(int row);
    void DepartmentEdited();
    // The region combo changed: the branch combo is refilled on "None".
    void DepartmentRegionChosen(TDirectoryRegion* region);
    bool NewDepartment();
    bool UpdateDepartment();
    bool DeleteDepartment();
    TDirectoryDepartment* ShownDepartment() const { return dept_; }
    // One more than the highest priority of the branch's departments; "1" for the first.
    std::string ReturnLowestDeptPriority(const std::string& branchRef) const;

    // ---- Icon sets (dir_icon_sets.cpp): available, unavailable, forward, ringing in ----
    static constexpr int kIconSetRefKind = 28, kIconRefKind = 26;
    static constexpr const char* kDefaultIconSetName = "Default Icon Set";
    // "\VelWebDir\Icons\" on the server, with "/" between folders.
    static constexpr const char* kIconFolder = "/VelWebDir/Icons/";
    static constexpr const char* kDefaultIconFiles[4] = {"AvailableIcon.ico", "UnAvailableIcon.ico",
                                                         "ForwardIcon.ico", "RingingInIcon.ico"};
    TEditorRows IconSetRows{{"Icon Sets"}};
    std::string IconSetName, IconPaths[4];
    bool IconSetNew = false, IconSetChanged = false;
    void ShowIconSetsPage();
    bool SelectIconSetRow(int row);
    void IconSetEdited();
    bool NewIconSet();
    bool UpdateIconSet();
    bool DeleteIconSet();
    TDirectoryIconSet* ShownIconSet() const { return iconSet_; }
    static bool IsDefaultIconSet(const TDirectoryIconSet& set);
    // The four files the previews show: the stored paths, or the program's own for the default set.
    std::vector<std::string> PreviewFiles() const;
    bool IconSetDeletable() const { return iconSet_ != nullptr && !IsDefaultIconSet(*iconSet_); }

    // ---- The icon upload ----
    std::string WebServer, UserName, Password;
    bool ConnectionChanged = false;
    void ConnectionEdited() { ConnectionChanged = true; }
    uint16_t FtpPort = 21;
    // Sends the four files of every set; true only when every file went. The files that did not
    // go are named in the closing box. Each file goes on a worker thread while the calling
    // (loop) thread goes on serving its loop, so the window stays drawn; the view keeps the
    // user's input off while it runs.
    bool UploadIcons();
    // Told as the upload moves: its caption ("Connecting....", "Uploading Icons....") and the
    // files done of all.
    std::function<void(const std::string& caption, int done, int total)> OnUploadProgress;
    // The (local file, remote name) pairs the upload sends, in order; refusals in `refused`.
    std::vector<std::pair<std::string, std::string>> IconFilesToSend(std::vector<std::string>* refused) const;

    // ---- Filters of the region, branch and department lists (dir_view_settings.cpp) ----
    // A name matches when the trimmed filter occurs in the trimmed name, letter case ignored.
    std::string RegionFilter, BranchRegionFilter, BranchFilter, DeptBranchFilter, DeptFilter;
    bool RegionsFiltered = false, BranchesFiltered = false, DepartmentsFiltered = false;
    void ApplyRegionFilter();
    // Lists only branches with a region; empties the filters and the details.
    void ApplyBranchFilter();
    void ApplyDepartmentFilter();
    // Fills the list whole again when a filter was applied.
    void ClearRegionFilter();
    void ClearBranchFilter();
    void ClearDepartmentFilter();

    // ---- Column sorting, shared by the directory lists (dir_view_settings.cpp) ----
    // The sort column and direction of every list (0 before any column was clicked).
    int SortColumn = 0, SortDirection = 0;
    // A click on a column header: that list's column changes its sign, which becomes the shared
    // direction (the first click sorts descending), and the list is sorted.
    void ColumnClicked(TEditorRows& rows, int column);
    // Orders the list by the shared column and direction.
    void SortList(TEditorRows& rows) const { rows.SortByColumn(SortColumn, SortDirection); }

    // ---- Department priority (dir_view_settings.cpp) ----
    // The branch combo: nullptr ("None") first, then every branch; the departments of the chosen
    // branch in the list's order (a new order is pending until Update).
    std::vector<TDirectoryBranch*> PriorityBranchChoices;
    TDirectoryBranch* PriorityBranch = nullptr;
    std::vector<TDirectoryDepartment*> PriorityDepts;
    bool PriorityChanged = false;
    // Refills the combo, keeping the chosen branch while it is there, and the list.
    void PopulateDeptPriorityBranches();
    void ChoosePriorityBranch(TDirectoryBranch* branch);
    // Moves the entry one place up or down; answers its new index (the old one when it stays).
    int MovePriorityDept(int row, bool up);
    // The entry dropped on the one at `onto`: before it, or last when dropped on no entry or on
    // the last one. Answers its new index.
    int DropPriorityDept(int row, int onto);
    // The departments of the list get the priorities 1, 2, 3 ... in its order.
    bool UpdateDepartmentPriorities();

    // ---- Job titles (dir_view_settings.cpp) ----
    static constexpr int kJobTitleRefKind = 29;
    TEditorRows JobTitleRows{{"Full Job Title", "Job Code"}};
    std::string FullJobTitle, JobCode;
    bool JobTitleNew = false, JobTitleChanged = false;
    void ShowJobTitlesPage();
    bool SelectJobTitleRow(int row);
    void JobTitleEdited();
    bool NewJobTitle();
    bool UpdateJobTitle();
    bool DeleteJobTitle();
    TDirectoryJobTitle* ShownJobTitle() const { return jobTitle_; }

private:
    void populateJobTitle(TDirectoryJobTitle* title);
    TDirectoryDetails& details() const;
    void populateIconSet(TDirectoryIconSet* set);
    bool refuse(const char* control, const std::string& text);
    bool confirmAbandon();
    void populateRegionsCombo();
    void populateRegion(TDirectoryRegion* region);
    void populateBranch(TDirectoryBranch* branch);
    void populateDepartment(TDirectoryDepartment* dept);
    void refillAvailableQueues();
    void fillDeptBranchChoices(TDirectoryRegion* region);
    void updateListItemInfo();
    // The departments of the branch above the priority move up by one.
    void closePriorityGap(const std::string& branchRef, const std::string& priority);
    void populateDeptPriorityList();
    // The sign of each list's columns, 1 at start.
    std::vector<std::pair<const TEditorRows*, std::vector<int>>> columnSigns_;

    TCTGatewayEditor& editor_;
    TDirectoryRegion* region_ = nullptr;
    TDirectoryBranch* branch_ = nullptr;
    TDirectoryDepartment* dept_ = nullptr;
    TDirectoryIconSet* iconSet_ = nullptr;
    TDirectoryJobTitle* jobTitle_ = nullptr;
};

} // namespace admin
