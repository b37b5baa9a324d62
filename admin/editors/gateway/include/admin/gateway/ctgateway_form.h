// The CT gateway editor's view ("CT &Gateway..."), over its controller (ctgateway.h): the General
// page (general properties, default settings, recall timers), the resource groups and their
// device lists, the CLI and DDI tags, the queue priorities, the host servers and the notes keywords; and
// the load-progress dialog the opening shows. See docs/admin.md "The gateway editor". Main
// thread only.
#pragma once

#include <QDialog>

#include <array>
#include <memory>

#include "admin/editors/editor_view.h"
#include "admin/gateway/ctgateway.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QRadioButton;
class QSpinBox;

namespace admin {

class TGatewayDirectoryPages;
class TDirectoryConfigPages;

// " Load CT Gateway Information": starts the load as soon as it is shown, closes when it ends.
class TfrmLoadInfo final : public QDialog {
public:
    TfrmLoadInfo(TGatewayLoadInfo& info, QWidget* parent);
    ~TfrmLoadInfo() override;
    QLabel* lblType;
    QProgressBar* ProgressDataGauge;
    QPushButton *cmdStartLoading, *cmdCancelDownloading;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    TGatewayLoadInfo& info_;
};

// The controls of one device sub-page.
struct TDevicePageControls {
    std::string Kind;
    QWidget* Page = nullptr;
    QLineEdit *From = nullptr, *To = nullptr, *Single = nullptr;
    QRadioButton *RangeRadio = nullptr, *SingleRadio = nullptr;
    QListWidget* List = nullptr;
    QPushButton *Add = nullptr, *Delete = nullptr, *Clear = nullptr, *Sort = nullptr, *Update = nullptr;
};

class TCTGatewayForm final : public TEditorView {
public:
    TCTGatewayForm(TAdminContext& context, TViewHost& main);
    ~TCTGatewayForm() override;
    bool FormInitialise() override;
    TCTGatewayEditor& Editor() { return editor_; }
    // The load dialog while it is shown (for the tests' screenshot).
    TfrmLoadInfo* LoadDialog = nullptr;
    std::function<void(TfrmLoadInfo&)> OnLoadShown;

    platform::ui::PageControl *PageControl1, *GeneralPageControl, *ResourcesPageControl, *KeywordsPageControl;
    // General properties.
    std::array<QLineEdit*, 9> TimeEdits{};
    std::array<QSpinBox*, 9> TimeUpDowns{};
    QLineEdit *ExternalAccessNoEdit, *MinInternalDeviceDigitLengthEdit, *MaxInternalDeviceDigitLengthEdit,
        *txtFACEdit, *txtCMCEdit, *TopicURLEdit;
    QGroupBox* FACGroupBox;
    QPushButton* GeneralUpDateButton;
    // Default settings.
    QComboBox *DefaultQueueComboBox, *DefaultDataQueueComboBox, *DefResourceComboBox,
        *DefaultForwardDestTypeCombo, *DefaultForwardDestCombo, *cmbLocalCallParkResourceGroup,
        *cmbRemoteCallParkResourceGroup;
    QPushButton *UpdateDefaultForwardButton, *UpdateDefaultQueueButton, *UpdateDefResourceButton,
        *UpdateHuntHeaderButton, *cmdCallParkLocationUpdate, *cmdRemoteCallParkLocations;
    QLineEdit *MainDeviceGroupEdit, *txtLocalCallPark, *txtRemoteCallPark;
    QLabel* HuntGroupLabel;
    QGroupBox *HuntGroupBox, *CallParkGroupBox;
    // Recall timers.
    std::array<QLineEdit*, 12> RecallEdits{};
    std::array<QSpinBox*, 12> RecallUpDowns{};
    QPushButton* UpdateSrvQButton2;
    // Resource groups.
    platform::ui::TableView *ResourceGroupsListView, *ResourceGroupDevicesListView;
    QLineEdit* ResourceDescriptionEdit;
    QPushButton *NewResourceButton, *UpdateResourceButton, *DeleteResourceButton;
    std::vector<TDevicePageControls> DevicePages;
    // CLI tags.
    platform::ui::TableView* CLITagListView;
    QLineEdit *CLINumberEdit, *CLITagEdit, *CLIRefDataEdit;
    QPushButton *NewCLITagButton, *UpdateCLIButton, *DeleteCLIButton;
    // DDI tags.
    platform::ui::TableView* DDITagListView;
    QLineEdit *DDINumberEdit, *DDITagEdit, *DDISearchEdit;
    QPushButton *NewDDITagButton, *UpdateDDIButton, *DDIDeleteButton;
    // Queue priority.
    platform::ui::TableView* QPriorityLV;
    QCheckBox* QPriorityCheck;
    QLineEdit* OrderPriorityFilterAlignEdit;
    QPushButton* QPriorUpdateButton;
    // Host servers.
    std::array<QLineEdit*, 5> HostEdits{};
    QPushButton* UpdateHostingServersButton;
    // Notes keywords.
    platform::ui::TableView* NotesKeywordListView;
    QLineEdit *txtNotesKeyword, *txtNotesDescription;
    QPushButton *cmdNotesKeywordNew, *cmdNotesKeywordUpdate, *cmdNotesKeywordDelete;
    // The directory pages (ctgateway_directory_form.h).
    std::unique_ptr<TGatewayDirectoryPages> DirectoryPages;
    // The directory groups, external CLI and directory configuration pages (dir_config_form.h).
    std::unique_ptr<TDirectoryConfigPages> ConfigPages;

private:
    QWidget* buildGeneral();
    QWidget* buildDefaults();
    QWidget* buildRecallTimers();
    QWidget* buildGroups();
    QWidget* buildDevices();
    QWidget* buildCLI();
    QWidget* buildDDI();
    QWidget* buildPriority();
    QWidget* buildHosts();
    QWidget* buildKeywords();
    void readFields() override;
    void showFields() override;
    int helpContext() const override;
    std::string refusedControl() const override { return editor_.FocusControl; }
    void edited(bool& flag);
    TDevicePageControls* devicePage();
    void fillDevicePage();
    void pageEntered(int page);

    TCTGatewayEditor editor_;
    bool typing_ = false;
};

void AddGatewayEditorView(TViewRegistry& views, TAdminContext& context);

} // namespace admin
