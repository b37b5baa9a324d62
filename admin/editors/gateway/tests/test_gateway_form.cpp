// The CT gateway editor's view opened from the main window's menu and driven through its widgets
// offscreen, with the boxes answered by ScriptedAnswers; a screenshot of every page and of the
// load-progress dialog.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "acd_editor_fixture.h"
#include "admin/gateway/ctgateway_form.h"
#include "admin/queues/acd_editor.h"
#include "admin/queues/acd_editor_form.h"
#include "editor_form_fixture.h"
#include "platform/ui_screenshot.h"
#include "platform/ui_table_view.h"

namespace admin::testing {
namespace {

using platform::ui::ModalResult;

// Seeds the database and settings that every test in this suite starts from. The base set-up runs
// first, and the view is opened only later, in the test body, so the editor loads with these rows
// and settings already there.
class GatewaySite : public AcdEditorSite {
protected:
    void SetUp() override {
        AcdEditorSite::SetUp();
        // No break-hours destination is given here. One test relies on that gap to have OK
        // refused, and the other fills it in through the widgets. The delays are in milliseconds,
        // so an Answer_Delay of 5000 shows as 0 minutes 5 seconds. The service queue named here is
        // the one the next statement inserts.
        exec("INSERT INTO Default_Details (Security_Level, Answer_Delay, Wrapup_Time, Data_Answer_Delay, "
             "Min_Int_Device_Digit_Size, Max_Int_Device_Digit_Size, Default_Service_Unique) VALUES (1, 5000, "
             "5000, 5000, 3, 4, 'QUE000005')");
        exec("INSERT INTO Queue_Details (Queue_Unique_Ref, Queue_Name, Queue_Type, Hold_Recall_Timer, "
             "Transfer_Recall_Timer, Campon_Recall_Timer, Park_Recall_Timer) VALUES ('QUE000005', 'Service', "
             "'SRVQ', 60000, 60000, 60000, 60000)");
        for (const char* name : {"CT Trunk Config Required", "Additional PreQ Locations",
                                 "Service Queue Devices", "Call Park Devices", "Show Hunt Group Head No."})
            writeKey("Configuration\\Defaults", name, "YES");
    }
};

class GatewayForm : public EditorFormFixture<GatewaySite, AddEditorViews> {
protected:
    // Goes through the menu action, so opening the view is tested too. The cast gives null when
    // the current view is missing or of another type. Callers therefore assert on the result first
    // and print the boxes shown meanwhile, which usually tell why.
    TCTGatewayForm* openGateway() {
        main_->Item("CT &Gateway...")->trigger();
        return dynamic_cast<TCTGatewayForm*>(main_->CurrentView());
    }
};

// One long session in which later steps lean on earlier ones: the group "Sales" made here receives
// the devices and the park location, and is named in the trunk refusal. Checks along the way read
// the widgets and the editor's own rows; the database is read only after the view has closed.
TEST_P(GatewayForm, AGroupWithARangeOfDevicesAndADDITagTypedIntoTheEditorAreStored) {
    TCTGatewayForm* form = openGateway();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    EXPECT_NE(main_->windowTitle().toStdString().find("Vel Plexa Gateway Configuration - Database "),
              std::string::npos);
    platform::ui::saveScreenshot(*main_, "gateway_general_properties");
    // 75 typed into a minutes edit moves its up-down to 59.
    retype(*form->TimeEdits[1], "75");
    EXPECT_EQ(form->TimeUpDowns[1]->value(), 59);
    // The edit alone must enable the button, as clicking a disabled button does nothing and the
    // new delay would never be applied.
    EXPECT_TRUE(form->GeneralUpDateButton->isEnabled());
    form->GeneralUpDateButton->click();
    EXPECT_TRUE(asked().empty());
    clickTab(*form->GeneralPageControl, "Default Settings");
    // The break-hours overflow: a device typed after its type is chosen.
    EXPECT_EQ(form->DefaultForwardDestTypeCombo->currentText(), "None");
    form->DefaultForwardDestTypeCombo->setCurrentIndex(form->DefaultForwardDestTypeCombo->findText("Device"));
    // The device combo takes free text only once the type is "Device". Keys sent to a combo that
    // is not editable would search its list instead, so the test stops here if the switch did not
    // happen.
    ASSERT_TRUE(form->DefaultForwardDestCombo->isEditable());
    QTest::keyClicks(form->DefaultForwardDestCombo, "7000");
    EXPECT_EQ(form->DefaultForwardDestCombo->currentText(), "7000");
    ASSERT_TRUE(form->UpdateDefaultForwardButton->isEnabled());
    form->UpdateDefaultForwardButton->click();
    EXPECT_TRUE(asked().empty());
    // A disabled button shows the change was taken and nothing is left to apply on this setting.
    EXPECT_FALSE(form->UpdateDefaultForwardButton->isEnabled());
    platform::ui::saveScreenshot(*main_, "gateway_default_settings");
    clickTab(*form->GeneralPageControl, " Recall Timers");
    platform::ui::saveScreenshot(*main_, "gateway_recall_timers");

    clickTab(*form->PageControl1, "Resource Groups");
    ASSERT_EQ(form->PageControl1->activePage(), 1);
    form->NewResourceButton->click();
    QTest::keyClicks(form->ResourceDescriptionEdit, "Sa'les");
    // The apostrophe is dropped as it is typed, so "Sa'les" becomes "Sales" before Update is
    // pressed.
    EXPECT_EQ(form->ResourceDescriptionEdit->text(), "Sales");
    form->UpdateResourceButton->click();
    EXPECT_EQ(form->Editor().GroupRows.Count(), 1);
    platform::ui::saveScreenshot(*main_, "gateway_resource_groups");
    // Leaving with a name not applied asks first: Cancel stays, No drops the name.
    QTest::keyClicks(form->ResourceDescriptionEdit, " East");
    // An answer is queued before the click that raises its box, because the box is answered while
    // that click is still being handled.
    answers_.push(ModalResult::Cancel);
    clickTab(*form->PageControl1, "Resource Group Devices");
    EXPECT_EQ(form->PageControl1->activePage(), 1);
    EXPECT_EQ(form->ResourceDescriptionEdit->text(), "Sales East");
    answers_.push(ModalResult::No);
    clickTab(*form->PageControl1, "Resource Group Devices");
    // Two equal questions, one for each attempt to leave the page. Reading them here also empties
    // the record: the later check that nothing was asked passes without a clear in between.
    EXPECT_EQ(asked(), std::vector<std::string>(2, kUpdateGroupQuestion));

    ASSERT_EQ(form->PageControl1->activePage(), 2);
    // After No the stored name stands and the typed " East" is gone.
    EXPECT_EQ(form->Editor().CurrentGroup()->Description, "Sales");
    TDevicePageControls& gateway = form->DevicePages[0];
    ASSERT_TRUE(gateway.RangeRadio->isChecked());
    QTest::keyClicks(gateway.From, "2001");
    QTest::keyClicks(gateway.To, "2003");
    ASSERT_TRUE(gateway.Add->isEnabled());
    gateway.Add->click();
    // The range includes both ends: 2001 to 2003 gives 2001, 2002 and 2003.
    ASSERT_EQ(gateway.List->count(), 3);
    EXPECT_TRUE(gateway.Update->isEnabled());
    gateway.Update->click();
    platform::ui::saveScreenshot(*main_, "gateway_devices");
    // A local park location goes into the group chosen for it.
    clickTab(*form->PageControl1, "General");
    clickTab(*form->GeneralPageControl, "Default Settings");
    QComboBox* parkGroup = form->cmbLocalCallParkResourceGroup;
    // "None" plus the one group made above, so index 1 is "Sales".
    ASSERT_EQ(parkGroup->count(), 2);
    EXPECT_EQ(parkGroup->itemText(0), "None");
    QTest::keyClicks(form->txtLocalCallPark, "7100");
    parkGroup->setCurrentIndex(1);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // sends it by hand to stand for that choice.
    emit parkGroup->activated(1);
    ASSERT_TRUE(form->cmdCallParkLocationUpdate->isEnabled());
    form->cmdCallParkLocationUpdate->click();
    EXPECT_TRUE(asked().empty());
    EXPECT_EQ(parkGroup->currentText(), "Sales");
    clickTab(*form->PageControl1, "Resource Group Devices");
    // The trunk page: another group's number typed alone is told, not asked.
    clickTab(*form->ResourcesPageControl, "Host PBX Trunks");
    TDevicePageControls& trunks = form->DevicePages[1];
    trunks.SingleRadio->click();
    QTest::keyClicks(trunks.Single, "2002");
    answers_.push(ModalResult::Ok);
    trunks.Add->click();
    // 2002 lies inside the range added to "Sales" on the gateway page, so a device clashes even
    // when it was entered on another page and as part of a range. The refused number must not
    // reach the trunk list.
    EXPECT_EQ(asked(),
              std::vector<std::string>{"Device 2002 is already a Host PBX Gateway device in the 'Sales'"});
    EXPECT_EQ(trunks.List->count(), 0);
    for (const char* caption : {"Pre CT Gateway Devices", "Other Host PBX Devices", "Service Queue",
                                "Call Parking", "Voice Mail"}) {
        clickTab(*form->ResourcesPageControl, caption);
        platform::ui::saveScreenshot(*main_, std::string("gateway_devices_") + caption);
    }

    clickTab(*form->PageControl1, "CLI Tag");
    form->NewCLITagButton->click();
    QTest::keyClicks(form->CLINumberEdit, "01632960001");
    QTest::keyClicks(form->CLITagEdit, "Head office");
    QTest::keyClicks(form->CLIRefDataEdit, "ACC-1");
    form->UpdateCLIButton->click();
    EXPECT_EQ(form->Editor().CLIRows.Count(), 1);
    platform::ui::saveScreenshot(*main_, "gateway_cli_tags");
    clickTab(*form->PageControl1, "DDI Tag");
    form->NewDDITagButton->click();
    QTest::keyClicks(form->DDINumberEdit, "0201234567");
    QTest::keyClicks(form->DDITagEdit, "Sales line");
    form->UpdateDDIButton->click();
    EXPECT_EQ(form->Editor().DDIRows.Count(), 1);
    platform::ui::saveScreenshot(*main_, "gateway_ddi_tags");
    clickTab(*form->PageControl1, "Queue Priority");
    EXPECT_FALSE(form->QPriorityCheck->isEnabled());
    platform::ui::saveScreenshot(*main_, "gateway_queue_priority");
    clickTab(*form->PageControl1, "Host Servers");
    platform::ui::saveScreenshot(*main_, "gateway_host_servers");
    clickTab(*form->PageControl1, "Directory Keywords");
    form->cmdNotesKeywordNew->click();
    QTest::keyClicks(form->txtNotesKeyword, "urgent");
    form->cmdNotesKeywordUpdate->click();
    platform::ui::saveScreenshot(*main_, "gateway_notes_keywords");

    // Drops any answers still queued, so the Ok pushed next is the one that meets the restart
    // message.
    answers_.clear();
    answers_.push(ModalResult::Ok);
    form->CloseButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kRestartMessage});
    EXPECT_EQ(main_->CurrentView(), nullptr);
    // The three devices of the range and the park location, with 2002 present once: the refused
    // trunk entry left no second row.
    EXPECT_EQ(column(1, "SELECT Device_Name FROM Main_Device_Group_List ORDER BY Device_Name"),
              (std::vector<std::string>{"2001", "2002", "2003", "7100"}));
    // Exactly one PREQ device is expected, the park location 7100, and the join shows it was
    // stored under the group picked in the combo. The gateway devices must carry another type.
    EXPECT_EQ(
        column(1, "SELECT g.Resource_Group_Description FROM Main_Device_Group_List d JOIN Resource_Groups g "
                  "ON g.Resource_Group_Unique = d.Resource_Group_Unique WHERE d.Device_Type = 'PREQ'"),
        std::vector<std::string>{"Sales"});
    EXPECT_EQ(column(1, "SELECT DDI_Tag FROM DDI_Numbers"), std::vector<std::string>{"Sales line"});
    EXPECT_EQ(column(1, "SELECT CLI_Ref_Data FROM CLI_Numbers WHERE CLI_Stripped_No = '01632960001'"),
              std::vector<std::string>{"ACC-1"});
    // 59 minutes and the 5 seconds left from the seeded delay: 59 * 60000 + 5000 = 3545000
    // milliseconds.
    EXPECT_EQ(column(1, "SELECT Answer_Delay FROM Default_Details"), std::vector<std::string>{"3545000"});
    EXPECT_EQ(column(1, "SELECT Notes_Keyword FROM Notes_Keyword"), std::vector<std::string>{"urgent"});
    EXPECT_EQ(column(1, "SELECT Default_BHDevice_Number FROM Default_Details"),
              std::vector<std::string>{"7000"});
}

// OK on a database without the break-hours default (as a new one is made): the refusal says
// where the setting is, and the view shows that page with the setting focused.
TEST_P(GatewayForm, TheRefusedOKShowsAndFocusesTheMissingDefault) {
    TCTGatewayForm* form = openGateway();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    // Moves off the General page first, so that finding it in front afterwards can only be the
    // work of the refusal.
    clickTab(*form->PageControl1, "CLI Tag");
    answers_.clear();
    answers_.push(ModalResult::Ok);
    form->CloseButton->click();
    // Stops the test if the view closed after all, since the checks below go on using the form.
    ASSERT_EQ(main_->CurrentView(), form);
    EXPECT_EQ(asked(),
              std::vector<std::string>{"Default Break Hours Overflow destination type must be selected."
                                       "\n\rIt is set on General > Default Settings."});
    EXPECT_EQ(form->PageControl1->currentWidget()->objectName().toStdString(), "GeneralTabSheet");
    EXPECT_EQ(form->GeneralPageControl->currentWidget()->objectName().toStdString(), "DefaultSettingsTab");
    // Asks the panel for its own focus widget, which does not depend on the window being active
    // offscreen.
    EXPECT_EQ(form->Panel().focusWidget(), form->DefaultForwardDestTypeCombo);
    platform::ui::saveScreenshot(*main_, "gateway_refused_ok");
    answers_.push(ModalResult::Yes);
    form->CancelButton->click();
}

// The view fills the window as it grows and shrinks: every page's tab in sight, the lists wider.
TEST_P(GatewayForm, TheEditorGrowsAndShrinksWithTheWindow) {
    TCTGatewayForm* form = openGateway();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    // A resize only posts some of the layout work. Running the pending events first makes the
    // sizes read afterwards the settled ones.
    const auto settle = [this](int width, int height) {
        main_->resize(width, height);
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    };
    // A tab scrolled out of the bar has a rectangle outside the bar's own.
    const auto tabsInSight = [form] {
        const QTabBar& bar = *form->PageControl1->tabBar();
        for (int i = 0; i < bar.count(); ++i)
            if (!bar.rect().contains(bar.tabRect(i)))
                return false;
        return true;
    };
    clickTab(*form->PageControl1, "CLI Tag");
    settle(790, 570);
    const int narrowList = form->CLITagListView->width();
    // The narrow window must really hide some tabs, or finding them all in sight later would prove
    // nothing.
    EXPECT_FALSE(tabsInSight());
    settle(1600, 1000);
    EXPECT_GT(form->Panel().width(), 1500);
    EXPECT_GT(form->Panel().height(), 900);
    EXPECT_TRUE(tabsInSight());
    // The window gains 810 pixels of width, and the list must take more than 300 of them.
    EXPECT_GT(form->CLITagListView->width(), narrowList + 300);
    platform::ui::saveScreenshot(*main_, "gateway_wide_cli_tags");
    clickTab(*form->PageControl1, "Resource Group Devices");
    platform::ui::saveScreenshot(*main_, "gateway_wide_devices");
    settle(790, 570);
    // Shows that the wide layout leaves no minimum width behind that would keep the panel from
    // shrinking.
    EXPECT_LT(form->Panel().width(), 800);
    form->CancelButton->click();
}

TEST_P(GatewayForm, TheLoadDialogAsksBeforeItCancelsAndRunsItsLoadOnce) {
    TCTGatewayForm* form = openGateway();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    // The graph and status are handed over by address, so they are declared before the load info
    // and outlive it.
    TQDXStaticDetails graph;
    int32_t status = 0;
    TGatewayLoadInfo info(context_);
    info.SetLoadDetails(&graph, &status, "CTGATEWAY", form->Editor().Master());
    {
        TfrmLoadInfo dialog(info, main_.get());
        info.SetLabel("Loading Contact Items...");
        info.SetGaugeRange(0, 10);
        info.SetGaugePosition(4);
        EXPECT_EQ(dialog.ProgressDataGauge->value(), 4);
        platform::ui::saveScreenshot(dialog, "gateway_load_progress");
        // Escape asks; No keeps the dialog and the load to come.
        answers_.push(ModalResult::No);
        QTest::keyClick(dialog.cmdStartLoading, Qt::Key_Escape);
        EXPECT_EQ(asked(), std::vector<std::string>{kGatewayLoadCancelQuestion});
        // The refused cancel must not have started the load either, so the start seen below comes
        // from showing the dialog.
        EXPECT_FALSE(info.Started());
        // Shown, it starts once by itself; the button then does nothing.
        dialog.show();
        // Keeps the event loop running until the load starts, or fails after a timeout; a plain
        // check straight after show() could come too early.
        QTRY_VERIFY(info.Started());
        EXPECT_TRUE(info.Completed());
        dialog.cmdStartLoading->click();
    }
    EXPECT_EQ(status, 0);
    // The dialog has gone out of scope but the load info has not, so the context must already have
    // let go of its progress pointer by now.
    EXPECT_EQ(context_.LoadProgress, nullptr);
    form->CancelButton->click();
    EXPECT_EQ(main_->CurrentView(), nullptr);
}

// Runs each test once per database engine, with the engine's name in the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, GatewayForm, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
} // namespace admin::testing
