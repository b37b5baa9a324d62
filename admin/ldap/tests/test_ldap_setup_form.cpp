// The set-up's view, opened from the main window's menu and driven through its widgets offscreen
// against slapd, with the boxes answered by ScriptedAnswers; a screenshot of every tab.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "../../editors/tests/editor_form_fixture.h"
#include "admin/frame/ui_messages.h"
#include "admin/ldap/ldap_setup_form.h"
#include "admin/queues/acd_editor.h"
#include "ldap_setup_fixture.h"
#include "platform/ui_controls.h"
#include "platform/ui_message_box.h"
#include "platform/ui_screenshot.h"
#include "platform/ui_table_view.h"

namespace admin::testing {
namespace {

using platform::ui::ModalResult;

class LDAPSetupForm : public EditorFormFixture<LDAPSetup, AddLDAPSyncView> {
protected:
    TLDAPSyncForm* openForm() {
        main_->Item("&LDAP Synchronization...")->trigger();
        return dynamic_cast<TLDAPSyncForm*>(main_->CurrentView());
    }
    void ok(int boxes) {
        for (int i = 0; i < boxes; ++i)
            answers_.push(ModalResult::Ok);
    }
};

TEST_P(LDAPSetupForm, ASourceEnteredThroughTheTabsIsStoredAndShownOnReopening) {
    exec("INSERT INTO Directory_Groups (Directory_Group_Unique_Ref, Directory_Group_Name) VALUES "
         "('DGR000001', 'Sales')");
    TLDAPSyncForm* form = openForm();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    EXPECT_NE(main_->windowTitle().toStdString().find("LDAP Synchronization - Database "), std::string::npos);
    form->cmdNew->click();
    retype(*form->txtSourceName, "Head Office");
    retype(*form->txtHostName, "127.0.0.1");
    retype(*form->txtHostPort, QString::number(server_->port()));
    retype(*form->txtUserDN, SlapdServer::kAdminDN);
    retype(*form->txtPassword, SlapdServer::kAdminPassword);
    ok(1);
    form->cmdSourceTest->click();
    EXPECT_EQ(asked(), std::vector<std::string>{"Success"});
    ok(1);
    form->cmdSourceDetailsUpdate->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kLDAPPlainBindWarning});
    platform::ui::saveScreenshot(*main_, "ldap_setup_source_details");

    clickTab(*form->SourcePageControl, "Container");
    ASSERT_EQ(form->SourcePageControl->activePage(), 1);
    retype(*form->txtBaseDN, QString::fromStdString(kPeople));
    choose(*form->cmbScope, "Sub Tree Level");
    form->cmdContainerUpdate->click();
    platform::ui::saveScreenshot(*main_, "ldap_setup_container");

    clickTab(*form->SourcePageControl, "Schedule");
    ASSERT_EQ(form->SourcePageControl->activePage(), 2);
    platform::ui::saveScreenshot(*main_, "ldap_setup_schedule");

    clickTab(*form->SourcePageControl, "Fields Mapping");
    ASSERT_EQ(form->SourcePageControl->activePage(), 3);
    choose(*form->cmbSourceFields, "mail");
    choose(*form->cmbDestinationFields, "EMAIL");
    form->cmdFieldsAdd->click();
    form->cmdFieldsMappingUpdate->click();
    EXPECT_EQ(form->Sync().MappingRows().Count(), 1);
    platform::ui::saveScreenshot(*main_, "ldap_setup_fields_mapping");

    clickTab(*form->SourcePageControl, "Rules");
    ASSERT_EQ(form->SourcePageControl->activePage(), 4);
    form->cmdNewRule->click();
    retype(*form->txtRuleName, "Staff");
    choose(*form->cmbField, "sn");
    retype(*form->txtValue, "Surname00001");
    form->cmdAdd->click();
    EXPECT_EQ(form->RulesListBox->count(), 1) << ::testing::PrintToString(asked());
    form->cmdRulesUpdate->click();
    platform::ui::saveScreenshot(*main_, "ldap_setup_rules");

    clickTab(*form->SourcePageControl, "Rules Directory Group");
    ASSERT_EQ(form->SourcePageControl->activePage(), 5);
    form->AvailableGroupsList->setCurrentRow(0);
    form->AddButton->click();
    form->cmdDirectoryRulesUpdate->click();
    EXPECT_EQ(form->RuleGroupsList->count(), 1);
    platform::ui::saveScreenshot(*main_, "ldap_setup_rules_directory_group");
    answers_.clear();
    ok(1);
    form->cmdOK->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kRestartMessage});
    EXPECT_EQ(main_->CurrentView(), nullptr);

    EXPECT_EQ(column(1, "SELECT Source_Description FROM Ext_Source_Header"),
              std::vector<std::string>{"Head Office"});
    EXPECT_EQ(column(1, "SELECT Destination_Property FROM Ext_Source_Mapping"),
              std::vector<std::string>{"EMAIL"});
    EXPECT_EQ(column(1, "SELECT Property_Name || Rule_Operator || Property_Value FROM Ext_Source_Rule_Items"),
              std::vector<std::string>{"sn=Surname00001"});
    EXPECT_EQ(column(1, "SELECT Directory_Group_Unique_Ref FROM Ext_Source_Rule_Group"),
              std::vector<std::string>{"DGR000001"});

    form = openForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->txtSourceName->text(), "Head Office");
    EXPECT_EQ(form->txtPassword->text(), SlapdServer::kAdminPassword);
    clickTab(*form->SourcePageControl, "Container");
    EXPECT_EQ(form->txtBaseDN->text().toStdString(), kPeople);
    EXPECT_EQ(form->cmbScope->currentText(), "Sub Tree Level");
    clickTab(*form->SourcePageControl, "Rules");
    ASSERT_EQ(form->RulesListBox->count(), 1);
    EXPECT_EQ(form->RulesListBox->item(0)->text(), "sn = Surname00001");
    form->cmdCancel->click();
    EXPECT_EQ(main_->CurrentView(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engines, LDAPSetupForm, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
} // namespace admin::testing
