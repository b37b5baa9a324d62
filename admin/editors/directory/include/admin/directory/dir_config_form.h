// The gateway editor view's "Directory Groups", "External CLI" and "Directory Configuration"
// pages (its five sub-pages: job titles, regions, branches, departments with their priority,
// icon sets with their upload) over their Qt-free controllers (dir_groups.h, dir_structure.h).
// See docs/admin.md "The gateway editor". Main thread only.
#pragma once

#include <QListWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "admin/directory/dir_groups.h"
#include "admin/directory/dir_structure.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace platform::ui {
class PageControl;
class TableView;
class TableModelBase;
} // namespace platform::ui

namespace admin {

class TAdminContext;

// A list whose entries are dragged to the lists named in `Accepts` (itself included when named).
// The drag carries the name of the list it left and the entry's row, so a drop from any other
// list is refused.
class TDragList final : public QListWidget {
public:
    static constexpr const char* kMimeType = "application/x-suite-list-entry";
    explicit TDragList(const char* name);
    std::vector<std::string> Accepts;
    // The entry at `row` of the list `from` dropped before the entry at `before` (-1: on none).
    std::function<void(const std::string& from, int row, int before)> OnDrop;

protected:
    void startDrag(Qt::DropActions actions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool accepts(const QMimeData* mime) const;
};

class TDirectoryConfigPages {
public:
    explicit TDirectoryConfigPages(TCTGatewayEditor& editor);
    ~TDirectoryConfigPages();
    QWidget* BuildDirectoryGroups();
    QWidget* BuildExternalCLI();
    QWidget* BuildDirectoryConfiguration();
    // A page of the editor, or a sub-page of "Directory Configuration", was entered.
    void PageEntered(QWidget* page);

    TDirectoryGroupsPage& Groups() { return groups_; }
    TExternalCLIPage& ExternalCLI() { return cli_; }
    TDirectoryStructurePages& Structure() { return structure_; }

    QWidget *DirectoryGroupsTabSheet = nullptr, *ExternalCLITabSheet = nullptr,
            *DirectoryConfigurationTabSheet = nullptr;
    platform::ui::PageControl* DirectoryConfigurationSubPageControl = nullptr;
    QWidget *DirectoryGeneralTabSheet = nullptr, *DirectoryRegionsTabSheet = nullptr,
            *DirectoryBranchesTabSheet = nullptr, *DirectoryDepartmentsTabSheet = nullptr,
            *DirectoryIconSetsTabSheet = nullptr;

    // Directory groups.
    platform::ui::TableView* DirectoryGroupListView = nullptr;
    QGroupBox* GroupDetailsGroupBox = nullptr;
    QLineEdit *GroupNameEdit = nullptr, *GroupDescEdit = nullptr;
    QTableWidget *AvailableDevicesGrid = nullptr, *UsedDevicesGrid = nullptr;
    QPushButton *DeleteDirectoryGroupButton, *AddGroupDeviceButton, *AddAllGroupDeviceButton,
        *RemoveGroupDeviceButton, *RemoveAllGroupDeviceButton, *CheckAllBLFBtn, *ClearAllBLFBtn,
        *NewDirectoryGroupButton, *UpdateDirectoryGroupButton;
    // External CLI.
    platform::ui::TableView* CLIListView = nullptr;
    std::array<QLineEdit*, TExternalCLIPage::kFieldCount> ExternalEdits{};
    QPushButton *DeleteExtCliButton, *NewCLIButton, *UpdateExtCliButton;
    // Job titles.
    platform::ui::TableView* DirectoryJobTitlesListView = nullptr;
    QGroupBox* DirectoryJobTitleDetailsGroupBox = nullptr;
    QLineEdit *DirectoryFullJobTitleEdit, *DirectoryJobTitleEdit;
    QPushButton *DirectoryJobTitleNewButton, *DirectoryJobTitleDeleteButton, *DirectoryJobTitleUpdateButton;
    // Regions.
    platform::ui::TableView* DirectoryRegionsListView = nullptr;
    QGroupBox* DirectoryRegionDetailsGroupBox = nullptr;
    QLineEdit *DirectoryRegionNameEdit, *RegionNameFilterEdit;
    QPushButton *DirectoryRegionNewButton, *DirectoryRegionUpdateButton, *DirectoryRegionDeleteButton,
        *RegionApplyFilterButton, *RegionClearFilterButton;
    // Branches.
    platform::ui::TableView* DirectoryBranchesListView = nullptr;
    QGroupBox* DirectoryBranchDetailsGroupBox = nullptr;
    QLineEdit *DirectoryBranchNameEdit, *DirectoryBranchCodeEdit, *BranchRegionFilterEdit, *BranchFilterEdit;
    QComboBox* DirectoryBranchRegionsComboBox;
    TDragList *AvailableQueuesListView, *SelectedQueuesListView;
    QPushButton *AddQueueButton, *RemoveQueueButton, *DirectoryBranchNewButton, *DirectoryBranchUpdateButton,
        *DirectoryBranchDeleteButton, *BranchApplyFilterButton, *BranchClearFilterButton;
    // Departments.
    platform::ui::TableView* DirectoryDepartmentsListView = nullptr;
    QGroupBox* DirectoryDepartmentDetailsGroupBox = nullptr;
    QLineEdit *DirectoryDepartmentNameEdit, *DirectoryDepartmentNotesEdit, *DirectoryDepartmentURLEdit,
        *DeptBranchFilterEdit, *DeptFilterEdit;
    QComboBox *DirectoryDepartmentRegionsComboBox, *DirectoryDepartmentBranchComboBox;
    QPushButton *DirectoryDepartmentNewButton, *DirectoryDepartmentUpdateButton,
        *DirectoryDepartmentDeleteButton, *DeptApplyFilterButton, *DeptClearFilterButton;
    QGroupBox* DirDeptPriorityGroupBox = nullptr;
    QComboBox* DirDeptPriorityBranchesComboBox;
    TDragList* DirDeptPriorityListView;
    QPushButton *DirDeptMoveUpSpeedBtn, *DirDeptMoveDownSpeedBtn, *DirDeptPriorityUpdateButton;
    // Icon sets and their upload.
    platform::ui::TableView* DirectoryIconSetsListView = nullptr;
    QGroupBox* DirectoryIconSetDetailsGroupBox = nullptr;
    QLineEdit* DirectoryIconSetNameEdit;
    std::array<QLineEdit*, 4> IconEdits{};
    std::array<QLabel*, 4> IconImages{};
    std::array<QPushButton*, 4> IconBrowseButtons{};
    QPushButton *DirectoryIconSetNewButton, *DirectoryIconSetUpdateButton, *DirectoryIconSetDeleteButton;
    QLineEdit *WebServerEdit, *UserNameEdit, *UserPasswordEdit;
    QPushButton* UploadIconsButton;

private:
    platform::ui::TableView* list(const char* name, TEditorRows& rows, const std::vector<int>& widths,
                                  std::function<bool(int)> onRow, bool sortable);
    QWidget* buildJobTitles();
    QWidget* buildRegions();
    QWidget* buildBranches();
    QWidget* buildDepartments();
    QWidget* buildIconSets();
    // Runs a controller step with the widgets' signals muted, then shows the controllers again.
    bool run(const std::function<bool()>& step);
    void readFields();
    void showFields();
    void showGroups();
    void showExternalCLI();
    void showStructure();
    void fillDevices(QTableWidget& grid, const std::vector<TDirectoryDevice>& devices, bool used);
    void focusNamed(const std::string& name);
    QWidget* root() const;

    TCTGatewayEditor& editor_;
    TDirectoryGroupsPage groups_;
    TExternalCLIPage cli_;
    TDirectoryStructurePages structure_;
    std::vector<std::unique_ptr<platform::ui::TableModelBase>> models_;
    std::vector<std::pair<platform::ui::TableView*, TEditorRows*>> lists_;
    // The context of the widgets' connections: they end with these pages, before the widgets go.
    std::unique_ptr<QObject> guard_;
    bool loading_ = false;
};

} // namespace admin
