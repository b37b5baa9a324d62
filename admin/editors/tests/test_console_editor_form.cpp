// The console and application queue editors' views, opened from the main window's menu and
// driven through their widgets offscreen; a screenshot of every page they build.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <algorithm>

#include "admin/ccconfigu_form.h"
#include "admin/cnslcfgu_form.h"
#include "admin/status_texts.h"
#include "console_editor_fixture.h"
#include "editor_form_fixture.h"
#include "platform/ui_controls.h"
#include "platform/ui_message_box.h"
#include "platform/ui_screenshot.h"
#include "platform/ui_table_view.h"
#include "platform/ui_views.h"

namespace admin::testing {
namespace {

using platform::ui::ModalResult;

// Opens the two queue editors from the main window's menu, works them through their widgets and
// checks the outcome in three places: the editor's rows, the message boxes raised and the
// database. The open helpers cast the current view, so a view that did not open comes back as null
// and each test asserts on the pointer first. Answers to message boxes are queued in answers_
// before the click that raises them. asked() hands over the texts raised since its last call, so
// every read also starts the next comparison from empty.
class ConsoleEditorForm : public EditorFormFixture<ConsoleEditorSite, AddEditorViews> {
protected:
    TConsoleConfigForm* openConsole() {
        main_->Item("C&onsole Plexa...")->trigger();
        return dynamic_cast<TConsoleConfigForm*>(main_->CurrentView());
    }
    TAQConfigForm* openApplicationQueues() {
        main_->Item("&Developer Plexa...")->trigger();
        return dynamic_cast<TAQConfigForm*>(main_->CurrentView());
    }
    // Selects by row index through the view instead of sending a mouse event, so no screen
    // position is needed.
    static void clickRow(platform::ui::TableView& view, int row) {
        view.setFocus();
        view.selectRow(row);
    }
    // A template because both editors' forms name these four widgets alike. The keys go into
    // whatever the edits already hold, so the helper relies on the new-queue click leaving them
    // blank.
    template <class Form> static void newQueue(Form& form, const QString& name, const QString& location) {
        form.NewQueueButton->click();
        QTest::keyClicks(form.QueueNameEdit, name);
        QTest::keyClicks(form.QueueLocationEdit, location);
        form.UpdateQueueButton->click();
    }
};

TEST_P(ConsoleEditorForm, ANewQueueIsSavedThroughTheMenuAndEveryPageIsShown) {
    TConsoleConfigForm* form = openConsole();
    // On failure the messages raised so far are printed, which tells why the view did not open.
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    EXPECT_NE(main_->windowTitle().toStdString().find("Console Plexa Configuration - Database "),
              std::string::npos);
    // The General page is hidden, so the editor has to open on the Queues page.
    EXPECT_FALSE(form->ConsolePageControl->isTabVisible(TConsoleConfigForm::kGeneral));
    EXPECT_EQ(form->ConsolePageControl->activePage(), TConsoleConfigForm::kQueues);
    platform::ui::saveScreenshot(*main_, "console_editor_opened");
    newQueue(*form, "Reception", "2000");
    EXPECT_EQ(asked(), std::vector<std::string>{});
    ASSERT_EQ(form->Editor().QueueRows().Count(), 1);
    platform::ui::saveScreenshot(*main_, "console_editor_queue_details");
    clickTab(*form->QueueDetailsPageControl, "Queue Overflow");
    platform::ui::saveScreenshot(*main_, "console_editor_queue_overflow");
    // The box is raised inside click(), so its answer must be waiting before the button is
    // pressed.
    answers_.push(ModalResult::Ok);
    form->CloseButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kRestartMessage});
    EXPECT_EQ(main_->CurrentView(), nullptr);

    // Opened a second time so that the row and its location must come from what was saved, not
    // from the widgets typed into above.
    form = openConsole();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->Editor().QueueRows().Count(), 1);
    clickRow(*form->QueueListView, 0);
    EXPECT_EQ(form->QueueLocationEdit->text(), "2000");
    EXPECT_FALSE(form->QueueDistributionTypeGroupBox->isEnabled());
    for (const char* page : {"Zarazeri Queues", "Zarazeri Groups", "Console Call Filters",
                             "Routing Tag Groups", "Break Hours"}) {
        clickTab(*form->ConsolePageControl, page);
        // Compares the caption of the page now active, so a click that leaves the old page in
        // front fails here and does not just produce a wrong picture.
        EXPECT_EQ(form->ConsolePageControl->tabText(form->ConsolePageControl->activePage()).toStdString(),
                  page);
        std::string name = std::string("console_editor_") + page;
        // Captions hold spaces and file names should not: "Break Hours" is saved as
        // "console_editor_Break_Hours".
        std::replace(name.begin(), name.end(), ' ', '_');
        platform::ui::saveScreenshot(*main_, name);
    }
    clickTab(*form->ConsolePageControl, "Zarazeri Groups");
    clickTab(*form->OperatorGroupsPageControl, "Page Group");
    platform::ui::saveScreenshot(*main_, "console_editor_page_groups");
    EXPECT_EQ(asked(), std::vector<std::string>{});
    // One queue entered gives one row in the editor but two in the table, the queue and its "Call
    // Queue" companion. ORDER BY fixes the order, so the same list is expected from both engines.
    EXPECT_EQ(column(1, "SELECT Queue_Name FROM Queue_Details ORDER BY 1"),
              (std::vector<std::string>{"Reception", "Reception Call Queue"}));
    // The location typed for the queue is also stored as a device of type PREQ.
    EXPECT_EQ(column(1, "SELECT Device_Name FROM Main_Device_Group_List WHERE Device_Type = 'PREQ'"),
              std::vector<std::string>{"2000"});
}

TEST_P(ConsoleEditorForm, ANewQueuesOverflowRowsStartAgainOnReturnAndTheFirstNoKeepsTheEditor) {
    TConsoleConfigForm* form = openConsole();
    ASSERT_NE(form, nullptr);
    form->NewQueueButton->click();
    QTest::keyClicks(form->QueueNameEdit, "Reception");
    clickTab(*form->QueueDetailsPageControl, "Queue Overflow");
    platform::ui::ReportView& list = *form->Overflow.list;
    ASSERT_EQ(list.cell(0, 0), "Max Call Waiting Time");
    // The combos below edit the selected row, so the row is chosen first; its third column then
    // follows the destination at once, before any update.
    list.setSelectedRow(0);
    choose(*form->Overflow.typeCombo, "Device");
    form->Overflow.destinationCombo->setEditText("4000");
    EXPECT_EQ(list.cell(0, 2), "4000");
    // Leaving the overflow page and coming back while the queue is still unsaved resets its rows:
    // "4000" reads "None" again, yet the queue itself stays pending.
    clickTab(*form->QueueDetailsPageControl, "Queue Details");
    clickTab(*form->QueueDetailsPageControl, "Queue Overflow");
    EXPECT_EQ(list.cell(0, 1), "None");
    EXPECT_EQ(list.cell(0, 2), "None");
    EXPECT_TRUE(form->UpdateQueueButton->isEnabled());

    // An operator queue added too; the first question's No keeps the editor and both edits.
    clickTab(*form->QueueDetailsPageControl, "Queue Details");
    QTest::keyClicks(form->QueueLocationEdit, "2000");
    // Saves the queue first, so that the new name typed next is a change to an existing queue.
    form->UpdateQueueButton->click();
    retype(*form->QueueNameEdit, "Front Desk");
    // The second pending change is made on the controller directly, without the operator queue
    // widgets.
    form->Editor().SelectOwner(TConsoleConfigEditor::OperatorQueues, 0);
    ASSERT_TRUE(form->Editor().AddEntry(TConsoleConfigEditor::OperatorQueues, 0));
    // Drops the messages raised so far; the comparison after the close must see that one question
    // alone.
    asked();
    // One answer is enough for two pending changes: No to the queue question ends the close before
    // the operator queues are asked about.
    answers_.push(ModalResult::No);
    form->CloseButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kQueueChangedQuestion});
    EXPECT_EQ(main_->CurrentView(), form);
    EXPECT_EQ(form->QueueNameEdit->text(), "Front Desk");
    EXPECT_TRUE(form->Editor().Pending(ConsolePending::OperatorQueues));
}

TEST_P(ConsoleEditorForm, AFilterNeedsAPriorityAndASalutationAloneIsNoEdit) {
    TConsoleConfigForm* form = openConsole();
    ASSERT_NE(form, nullptr);
    newQueue(*form, "Reception", "2000");
    clickTab(*form->ConsolePageControl, "Console Call Filters");
    // The filter page works on the queue just saved, without a separate choice.
    ASSERT_EQ(form->Editor().FilterQueue(), form->Editor().CurrentQueue());
    // Finds the filter type by its caption, not by a fixed index; with no match no row is clicked.
    for (int row = 0; row < form->Editor().FilterTypeRows().Count(); ++row)
        if (form->Editor().FilterTypeRows().CellText(row, 0) == "DDI Match Filter")
            clickRow(*form->FiltersListView, row);
    ASSERT_TRUE(form->NewFilterItemButton->isEnabled());
    form->NewFilterItemButton->click();
    QTest::keyClicks(form->FilterNumberEdit, "4000");
    QTest::keyClicks(form->FilterTagEdit, "Sales line");
    // Number and tag are filled in but the priority is not, so the update is refused with a
    // message. The typed values survive the refusal: adding "5" alone makes the same button
    // succeed.
    answers_.push(ModalResult::Ok);
    form->UpdateFilterButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{"You must specify a filter priority."});
    QTest::keyClicks(form->PriorityDeviceEdit, "5");
    form->UpdateFilterButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{});
    platform::ui::saveScreenshot(*main_, "console_editor_filter_added");
    // The new item, then the salutation alone.
    const int row = form->Editor().FilterItemRows().Count() - 1;
    clickRow(*form->AllFiltersListView, row);
    EXPECT_EQ(form->FilterNumberEdit->text(), "4000");
    // A changed salutation by itself does not enable the update button, and the item keeps its
    // priority "5".
    QTest::keyClicks(form->FilterSalutationEdit, "Good morning");
    EXPECT_FALSE(form->UpdateFilterButton->isEnabled());
    EXPECT_EQ(form->Editor().FilterItemRows().CellText(row, 3), "5");
}

TEST_P(ConsoleEditorForm, AnApplicationQueueIsSavedThroughTheMenuWithItsAgent) {
    TAQConfigForm* form = openApplicationQueues();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    // rfind returning 0 means the title begins with "Database ", whereas the console editor's
    // title has its own caption before that word.
    EXPECT_EQ(main_->windowTitle().toStdString().rfind("Database "), 0u)
        << main_->windowTitle().toStdString();
    platform::ui::saveScreenshot(*main_, "application_queue_editor_opened");
    newQueue(*form, "IVR", "6000");
    EXPECT_EQ(asked(), std::vector<std::string>{});
    ASSERT_EQ(form->Editor().QueueRows().Count(), 1);
    platform::ui::saveScreenshot(*main_, "application_queue_editor_queue");
    clickTab(*form->ApplicationQueuesPageControl, "Application Call Filters");
    clickRow(*form->QueueFiltersListView, 0);
    EXPECT_EQ(form->Editor().FilterItemRows().Count(), 1); // the location item
    platform::ui::saveScreenshot(*main_, "application_queue_editor_filters");
    answers_.push(ModalResult::Ok);
    form->CloseButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kRestartMessage});
    // Saving the application queue also creates an agent of login type APP that carries the
    // queue's name.
    EXPECT_EQ(column(1, "SELECT Login_Name FROM Agent_Details WHERE Login_Type = 'APP'"),
              std::vector<std::string>{"IVR"});
}

// Runs every test above once on SQLite and once on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Engines, ConsoleEditorForm, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
} // namespace admin::testing
