// The paging and messaging editor's view: the "Configuration" and "Paging" tabs over its
// controller (paging_messages.h), hosted by the main window as the "&Messaging..." view, and the
// page-group contact search dialog. Each moves values between the controls and its controller
// and asks it for every decision. See docs/admin.md "The paging editor". Main thread only.
#pragma once

#include <QDialog>

#include <memory>
#include <string>

#include "admin/frame/admin_views.h"
#include "admin/paging/paging_messages.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;
class QWidget;

namespace platform::ui {
class PageControl;
class TableView;
class TableModelBase;
} // namespace platform::ui

namespace admin {

// "Search Contacts": offers the paging contacts that are not members of the group and adds the
// chosen ones to the group-contact list ("&Add"); "&Cancel" adds nothing.
class TPagingSearchContacts final : public QDialog {
public:
    TPagingSearchContacts(const TQDXStaticDetails& graph, const TPagingContactList& pagingContacts,
                          TGroupContactList& groupContacts, QWidget* parent);
    ~TPagingSearchContacts() override;

    TPagingSearch& Search() { return search_; }
    bool ContactsAdded() const { return search_.ContactsAdded() && result() == QDialog::Accepted; }

    QComboBox* cmbGroupLocations;
    QLineEdit *txtDepartment, *txtExtension, *txtName;
    QPushButton *cmdPagingSearchApply, *cmdPagingSearchClear, *OKbtn, *btnCancel;
    platform::ui::TableView* UsedDevicesGrid;

private:
    void readCriteria();
    void runSearch();
    void states();

    TPagingSearch search_;
    std::unique_ptr<platform::ui::TableModelBase> model_;
};

class TPagingMsgForm final : public TAdminView, private TPagingMsgView {
public:
    TPagingMsgForm(TAdminContext& context, TViewHost& main);
    ~TPagingMsgForm() override;

    QWidget& Panel() override { return *MessagingPanel; }
    std::string Caption() const override { return paging_.Caption(); }
    bool FormInitialise() override;
    void Leave() override { CancelButtonClick(); }

    TPagingMsg& Paging() { return paging_; }
    void CloseButtonClick();
    void CancelButtonClick();

    // The controls, by their names in the form.
    QWidget* MessagingPanel;
    platform::ui::PageControl *MessagingPageControl, *MessagingSubPageControl;
    QPushButton *CloseButton, *CancelButton, *HelpButton;
    // Configuration
    QSpinBox* txtMaxDismiss;
    QLineEdit *txtNotificationFile, *txtReminderNotificationFile;
    QPushButton *cmdNotificationBrowse, *cmdReminderBrowse, *cmdPagingGeneralUpdate;
    QCheckBox *NotificationCheckBox, *ReminderCheckBox;
    QSlider* NotificationVolumeTrackBar;
    QLabel* lblTrackerPosition;
    QSpinBox *ReminderIntervalHours, *ReminderIntervalMins, *ReminderIntervalSecs;
    // General
    QSpinBox *txtPageTimeOutHours, *txtPageTimeOutMinutes, *txtPageTimeOutSeconds;
    QSpinBox *txtCallPageTimeOutHours, *txtCallPageTimeOutMinutes, *txtCallPageTimeOutSeconds;
    QPushButton* cmdGeneralUpdate;
    // Page Request
    platform::ui::TableView *PageRequestListView, *PageRequestItemsListView;
    QPushButton *cmdPageRequestNew, *cmdPageRequestUpdate, *cmdPageRequestDelete,
        *cmdPageRequestPriorityUpdate;
    QToolButton *PageRequestSpeedButtonUP, *PageRequestSpeedButtonDN;
    QGroupBox* PageRequestDetails;
    QLineEdit *txtPageRequestDisplayName, *txtPageRequestDescription;
    QCheckBox* chkAutoExpand;
    QLineEdit *txtPageRequestItemDisplayName, *txtPageRequestItemMessage;
    QSpinBox* txtPageRequestItemPriority;
    QCheckBox* chkAllowFreeFormat;
    QPushButton *cmdPageRequestDetailsAdd, *cmdPageRequestDetailsReplace, *cmdPageRequestDetailsDelete,
        *cmdPageRequestItemsPriorityUpdate;
    QToolButton *cmdRequestItemPriorityUp, *cmdRequestItemPriorityDN;
    // Page Response
    platform::ui::TableView* PageResponseListView;
    QPushButton *cmdPageResponseNew, *cmdPageResponseUpdate, *cmdPageResponseDelete,
        *cmdPageResponsePriorityUpdate;
    QToolButton *PageResponsePriorityUp, *PageResponsePriorityDN;
    QGroupBox* PageResponseDetails;
    QLineEdit *txtPageResponseDisplayName, *txtPageResponseMessage;
    // Page Groups
    platform::ui::TableView* GroupListView;
    QGroupBox* PageGroupDetails;
    QLineEdit *txtPageGroup, *txtPageGroupDescription;
    QComboBox* cmbRegion;
    QPushButton *cmdPageGroupsNew, *cmdPageGroupsUpdate, *cmdPageGroupsDelete;
    // Page Group Contacts
    platform::ui::TableView *DirectoryGroupListView, *UsedDevicesGrid;
    QGroupBox* ContactsUsedBox;
    QLineEdit *txtContactsPageGroup, *txtContactsRegion;
    QPushButton *cmdPageGroupContactsAdd, *cmdPageGroupContactsRemove, *cmdPageGroupContactsRemoveAll,
        *cmdPageGroupContactsUpdate;

    // The search dialog while "&Add..." shows it (tests drive it).
    TPagingSearchContacts* SearchDialog = nullptr;

private:
    void FocusControl(const std::string& control) override;
    QWidget* buildConfiguration();
    QWidget* buildGeneral();
    QWidget* buildRequests();
    QWidget* buildResponses();
    QWidget* buildGroups();
    QWidget* buildGroupContacts();
    void showFields();
    void readFields();
    void edited(PagingMark mark);
    void states();
    void helpContexts();
    PagingPage page() const;
    void close();
    void selectRow(platform::ui::TableView* view, int row);

    TViewHost& main_;
    TPagingMsg paging_;
    std::unique_ptr<platform::ui::TableModelBase> requestModel_, itemModel_, responseModel_, groupModel_,
        contactGroupModel_, memberModel_;
    bool loading_ = false;
};

// Gives the views' registry the maker of the editor's view.
void AddPagingMsgView(TViewRegistry& views, TAdminContext& context);

} // namespace admin
