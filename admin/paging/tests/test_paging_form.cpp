// The paging editor's view, opened from the main window's menu and driven through its widgets
// offscreen, with the boxes answered by ScriptedAnswers; a screenshot of every tab and page and
// of the contact search.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include "../../editors/tests/editor_form_fixture.h"
#include "admin/paging/paging_messages_form.h"
#include "admin/queues/acd_editor.h"
#include "paging_fixture.h"
#include "platform/ui_controls.h"
#include "platform/ui_message_box.h"
#include "platform/ui_screenshot.h"
#include "platform/ui_table_view.h"

namespace admin::testing {
namespace {

using platform::ui::ModalResult;

// Opens the editor from the main window's menu, works its widgets as a user would and reads the
// result from the controller behind the form and from the tables. openForm() gives the form that
// became the current view, and clickRow() selects list rows with real mouse events. Replies to
// message boxes are queued in answers_ before the click that raises them, and asked() returns what
// the boxes said. The single test carries its edits across the pages and checks storage only after
// the form is closed, so later steps rely on earlier ones.
class PagingForm : public EditorFormFixture<PagingSite, AddPagingMsgView> {
protected:
    TPagingMsgForm* openForm() {
        main_->Item("&Messaging...")->trigger();
        // The cast gives null when the menu did not bring up this form, for instance after a
        // refused opening, so the caller has to check it before use.
        return dynamic_cast<TPagingMsgForm*>(main_->CurrentView());
    }
    static void clickRow(platform::ui::TableView& view, int row) {
        // A table view receives mouse events on its viewport, and visualRect() is in viewport
        // coordinates, so both have to be used together. The click lands in the middle of the
        // row's first cell.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                          view.visualRect(view.model()->index(row, 0)).center());
    }
};

TEST_P(PagingForm, EveryPageIsDrivenThroughItsWidgetsAndStoredOnOK) {
    TPagingMsgForm* form = openForm();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    EXPECT_NE(main_->windowTitle().toStdString().find("Messaging - Database "), std::string::npos);
    EXPECT_EQ(form->txtNotificationFile->text(), "notify.wav");
    EXPECT_TRUE(form->ReminderCheckBox->isChecked());
    // The button follows the pending mark: off after loading, on after an edit and off again once
    // the Update succeeds.
    EXPECT_FALSE(form->cmdPagingGeneralUpdate->isEnabled());
    form->txtMaxDismiss->setValue(15);
    EXPECT_TRUE(form->cmdPagingGeneralUpdate->isEnabled());
    form->ReminderIntervalSecs->setValue(20);
    form->cmdPagingGeneralUpdate->click();
    EXPECT_FALSE(form->cmdPagingGeneralUpdate->isEnabled()) << ::testing::PrintToString(asked());
    platform::ui::saveScreenshot(*main_, "paging_configuration");

    clickTab(*form->MessagingPageControl, "Paging");
    // The page is checked by position after the click, and fatally, because the widgets used next
    // belong to that page.
    ASSERT_EQ(form->MessagingPageControl->activePage(), 1);
    ASSERT_EQ(form->MessagingSubPageControl->activePage(), 0);
    EXPECT_EQ(form->txtPageTimeOutSeconds->value(), 30);
    // The 30 seconds already shown stay, so the stored value becomes 3600 + 30 = 3630, checked at
    // the end.
    form->txtPageTimeOutHours->setValue(1);
    form->cmdGeneralUpdate->click();
    platform::ui::saveScreenshot(*main_, "paging_general");

    clickTab(*form->MessagingSubPageControl, "Page Request");
    ASSERT_EQ(form->MessagingSubPageControl->activePage(), 1);
    // The first request is loaded as soon as the page opens, without a click on the list.
    EXPECT_EQ(form->txtPageRequestDisplayName->text(), "Fire");
    form->cmdPageRequestNew->click();
    retype(*form->txtPageRequestDisplayName, "Evacuate");
    retype(*form->txtPageRequestItemDisplayName, "Now");
    retype(*form->txtPageRequestItemMessage, "Leave the building now");
    form->cmdPageRequestDetailsAdd->click();
    // Only the name is typed again for the second item; the count below shows that it was added
    // next to the first.
    retype(*form->txtPageRequestItemDisplayName, "Drill");
    form->cmdPageRequestDetailsAdd->click();
    EXPECT_EQ(form->Paging().ItemRows().Count(), 2) << ::testing::PrintToString(asked());
    form->cmdPageRequestUpdate->click();
    EXPECT_EQ(form->Paging().RequestRows().Count(), 4) << ::testing::PrintToString(asked());
    platform::ui::saveScreenshot(*main_, "paging_page_request");

    clickTab(*form->MessagingSubPageControl, "Page Response");
    ASSERT_EQ(form->MessagingSubPageControl->activePage(), 2);
    EXPECT_EQ(form->txtPageResponseDisplayName->text(), "On my way");
    form->cmdPageResponseNew->click();
    retype(*form->txtPageResponseDisplayName, "Coming");
    form->cmdPageResponseUpdate->click();
    EXPECT_EQ(form->Paging().ResponseRows().Count(), 2) << ::testing::PrintToString(asked());
    platform::ui::saveScreenshot(*main_, "paging_page_response");

    clickTab(*form->MessagingSubPageControl, "Page Groups");
    ASSERT_EQ(form->MessagingSubPageControl->activePage(), 3);
    EXPECT_EQ(form->txtPageGroup->text(), "Floor 1");
    EXPECT_EQ(form->cmbRegion->currentText(), "North");
    form->cmdPageGroupsNew->click();
    retype(*form->txtPageGroup, "Bob's yard");
    retype(*form->txtPageGroupDescription, "Goods in");
    // The box is modal and holds up the click until it is answered, so the reply has to be queued
    // beforehand.
    answers_.push(ModalResult::Ok);
    form->cmdPageGroupsUpdate->click();
    EXPECT_EQ(asked(), std::vector<std::string>{"(') and (\") are not allowed in page group Name."});
    // The refused Update keeps the typed values, so correcting the name and choosing a region is
    // enough to store the same new group.
    retype(*form->txtPageGroup, "Warehouse");
    choose(*form->cmbRegion, "South");
    form->cmdPageGroupsUpdate->click();
    EXPECT_EQ(form->Paging().GroupRows().Count(), 2) << ::testing::PrintToString(asked());
    platform::ui::saveScreenshot(*main_, "paging_page_groups");

    clickTab(*form->MessagingSubPageControl, "Page Group Contacts");
    ASSERT_EQ(form->MessagingSubPageControl->activePage(), 4);
    EXPECT_EQ(form->txtContactsPageGroup->text(), "Floor 1");
    EXPECT_EQ(form->Paging().MemberRows().Count(), 1);
    // Row 1 is the new group, placed after 'Floor 1'. The click has to reload the name and region
    // fields, which still show the first group.
    clickRow(*form->DirectoryGroupListView, 1);
    EXPECT_EQ(form->txtContactsPageGroup->text(), "Warehouse");
    EXPECT_EQ(form->txtContactsRegion->text(), "South");
    bool searched = false;
    // The Add button further down does not return until the search dialog closes. The timer is set
    // beforehand and fires inside the dialog's own event loop, the only point where its widgets
    // can be worked.
    QTimer::singleShot(0, [&] {
        TPagingSearchContacts* dialog = form->SearchDialog;
        // A fatal assertion here leaves only the lambda, not the test, which is why the test
        // checks the searched flag afterwards.
        ASSERT_NE(dialog, nullptr);
        // Warehouse has no members yet, so 2001, 2002 and 2003 are offered before any criterion is
        // typed.
        EXPECT_EQ(dialog->UsedDevicesGrid->model()->rowCount(), 3);
        EXPECT_FALSE(dialog->cmdPagingSearchApply->isEnabled());
        QTest::keyClicks(dialog->txtName, "rob");
        EXPECT_TRUE(dialog->cmdPagingSearchApply->isEnabled());
        dialog->cmdPagingSearchApply->click();
        // "rob" keeps Bob, through his alternate first name, and Carl; Anna drops out.
        EXPECT_EQ(dialog->UsedDevicesGrid->model()->rowCount(), 2);
        dialog->UsedDevicesGrid->selectAll();
        EXPECT_TRUE(dialog->OKbtn->isEnabled());
        platform::ui::saveScreenshot(*dialog, "paging_contact_search");
        // Set before OK is clicked, because that click closes the dialog and lets the outer click
        // continue.
        searched = true;
        dialog->OKbtn->click();
    });
    form->cmdPageGroupContactsAdd->click();
    ASSERT_TRUE(searched);
    // Both selected contacts have reached the member list, but the Update button is still needed
    // to take them over.
    EXPECT_EQ(form->Paging().MemberRows().Count(), 2);
    EXPECT_TRUE(form->cmdPageGroupContactsUpdate->isEnabled());
    form->cmdPageGroupContactsUpdate->click();
    EXPECT_FALSE(form->cmdPageGroupContactsUpdate->isEnabled()) << ::testing::PrintToString(asked());
    platform::ui::saveScreenshot(*main_, "paging_page_group_contacts");

    // Removes any reply left from earlier steps, so the restart notice gets exactly the one queued
    // next.
    answers_.clear();
    answers_.push(ModalResult::Ok);
    // Closing with this button stores the changes like OK, as the restart notice and the queries
    // below show.
    form->CloseButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kRestartMessage});
    EXPECT_EQ(main_->CurrentView(), nullptr);
    EXPECT_EQ(setting("MAX_DISMISS"), "15");
    EXPECT_EQ(setting("PAGE_TIMEOUT"), "3630");
    EXPECT_EQ(rows("SELECT Display_Name FROM Message_Groups WHERE Message_Type = 'REQ' ORDER BY Display_Seq"),
              (std::vector<std::string>{"Fire", "Visitor", "Lunch", "Evacuate"}));
    // Bob's and Carl's numbers, the two rows selected in the search dialog, are stored under the
    // new group.
    EXPECT_EQ(
        rows("SELECT n.Number_Unique_Ref FROM Directory_Group_Numbers n JOIN Directory_Groups g ON "
             "g.Directory_Group_Unique_Ref = n.Directory_Group_Unique_Ref WHERE g.Directory_Group_Name = "
             "'Warehouse' ORDER BY n.Number_Unique_Ref"),
        (std::vector<std::string>{"NUM000002", "NUM000003"}));
}

// The whole walk through the form is repeated for each engine, since its final checks read stored
// rows.
INSTANTIATE_TEST_SUITE_P(Engines, PagingForm, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
} // namespace admin::testing
