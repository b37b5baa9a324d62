// The LDAP synchronisation set-up's view: the source list and the six tabs over its controller
// (ldap_setup.h), hosted by the main window as the "&LDAP Synchronization..." view. It moves values
// between the controls and the controller and asks it for every decision. See docs/admin.md
// "The editors". Main thread only.
#pragma once

#include <memory>
#include <string>

#include "admin/frame/admin_views.h"
#include "admin/ldap/ldap_setup.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimeEdit;
class QWidget;

namespace platform::ui {
class PageControl;
class TableView;
class TableModelBase;
} // namespace platform::ui

namespace admin {

class TLDAPSyncForm final : public TAdminView, private TLDAPSyncView {
public:
    TLDAPSyncForm(TAdminContext& context, TViewHost& main);
    ~TLDAPSyncForm() override;

    QWidget& Panel() override { return *LDAPPanel; }
    std::string Caption() const override { return sync_.Caption(); }
    bool FormInitialise() override;
    void Leave() override { cmdCancelClick(); }

    TLDAPSync& Sync() { return sync_; }
    void cmdOKClick();
    void cmdCancelClick();

    // The controls, by their names in the form.
    QWidget* LDAPPanel;
    platform::ui::TableView* SourcesListView;
    QPushButton *cmdDelete, *cmdNew, *cmdOK, *cmdCancel, *cmdHelp;
    platform::ui::PageControl* SourcePageControl;
    QLineEdit *txtSourceName, *txtHostName, *txtHostPort, *txtUserDN, *txtPassword;
    QComboBox *cmbPlatform, *cmbProtocolVersion;
    QCheckBox* chkActiveStatus;
    QPushButton *cmdSourceDetailsUpdate, *cmdSourceTest;
    QLineEdit *txtBaseDN, *txtObjectClass;
    QComboBox *cmbDataAcess, *cmbScope;
    QCheckBox* chkMonitorChangeNotifications;
    QPushButton *cmdContainerUpdate, *cmdContainerTest;
    QDateEdit* SchDateTimePicker;
    QTimeEdit* SchTimePicker;
    QComboBox* cmbType;
    QLineEdit* txtExecuteEvery;
    QLabel* DaysLabel;
    QCheckBox *chkOnStartUp, *chkOnReConnect;
    QPushButton* cmdScheduleUpdate;
    QComboBox *cmbUniqueProperty, *cmbSourceFields, *cmbDestinationFields;
    QCheckBox* chkNativeProperty;
    QLineEdit* txtDefaultValue;
    platform::ui::TableView* FieldsGrid;
    QPushButton *cmdFieldsAdd, *cmdFieldsUpdate, *cmdFieldsDelete, *cmdFieldsMappingUpdate;
    platform::ui::TableView* RulesList;
    QLineEdit *txtRuleName, *txtValue;
    QComboBox *cmbContactType, *cmbField, *cmbOperator;
    QCheckBox* chkBLF;
    QListWidget* RulesListBox;
    QPushButton *cmdAdd, *cmdRuleItemUpdate, *cmdRemove, *cmdDeleteRules, *cmdNewRule, *cmdRulesUpdate;
    platform::ui::TableView* GroupListView;
    QListWidget *AvailableGroupsList, *RuleGroupsList;
    QPushButton *AddButton, *addallbutton, *RemoveallButton, *RemoveButton, *cmdDirectoryRulesUpdate;

private:
    void FocusControl(const std::string& control) override;
    QWidget* buildDetails();
    QWidget* buildContainer();
    QWidget* buildSchedule();
    QWidget* buildMapping();
    QWidget* buildRules();
    QWidget* buildGroups();
    void showFields();
    void readFields();
    void edited(LDAPMark mark);
    void states();
    void close();

    TViewHost& main_;
    TLDAPSync sync_;
    std::unique_ptr<platform::ui::TableModelBase> sourceModel_, mappingModel_, ruleModel_, groupModel_;
    bool loading_ = false;
};

// Gives the views' registry the maker of the set-up's view.
void AddLDAPSyncView(TViewRegistry& views, TAdminContext& context);

} // namespace admin
