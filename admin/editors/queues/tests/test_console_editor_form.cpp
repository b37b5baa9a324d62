// The console and application queue editors' views, opened from the main window's menu and
// driven through their widgets offscreen; a screenshot of every page they build.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "admin/base/op_log.h"
#include "admin/queues/acd_editor_form.h"
#include "admin/queues/business_hours_form.h"
#include "admin/queues/console_editor_form.h"
#include "admin/sql/status_texts.h"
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

// Drives the console and application queue editors through their own menu items, buttons and
// fields, then checks the widgets, the editor object behind the form and the rows stored in the
// database. The tests share one pattern: open a form from the menu, queue answers for the message
// boxes in answers_, click, and compare asked() with the exact box texts. An answer has to be
// queued before the click, because the box comes up inside it. asked() hands over the texts
// gathered since its last call, so a box left unread would spoil the next comparison.
class ConsoleEditorForm : public EditorFormFixture<ConsoleEditorSite, AddEditorViews> {
protected:
    TConsoleConfigForm* openConsole() {
        // The item is named by its caption including the mnemonic ampersand, so a changed menu
        // caption has to be changed here as well.
        main_->Item("C&onsole Plexa...")->trigger();
        // The cast gives null both when no view was opened and when the current view is of another
        // type. Callers assert on the result before they touch the form, and some print asked()
        // with the failure, so that a box which stopped the opening is seen.
        return dynamic_cast<TConsoleConfigForm*>(main_->CurrentView());
    }
    // Works as openConsole() does, with the same null result to be checked by the caller.
    TAQConfigForm* openApplicationQueues() {
        main_->Item("&Developer Plexa...")->trigger();
        return dynamic_cast<TAQConfigForm*>(main_->CurrentView());
    }
    // Focus goes to the list before the row changes, so a field that was being edited loses it
    // first, as it would under a real click. No mouse event is sent: the selection is changed in
    // code, so selecting a row that is already selected tells the form nothing.
    static void clickRow(platform::ui::TableView& view, int row) {
        view.setFocus();
        view.selectRow(row);
    }
    // A template because both forms give these four widgets the same names. The keys are inserted
    // into the fields and do not replace their text, so this relies on "New" having emptied them.
    // Boxes raised by the update are left for the caller to check through asked().
    template <class Form> static void newQueue(Form& form, const QString& name, const QString& location) {
        form.NewQueueButton->click();
        QTest::keyClicks(form.QueueNameEdit, name);
        QTest::keyClicks(form.QueueLocationEdit, location);
        form.UpdateQueueButton->click();
    }
};

TEST_P(ConsoleEditorForm, ANewQueueIsSavedThroughTheMenuAndEveryPageIsShown) {
    TConsoleConfigForm* form = openConsole();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    // The title goes on with text that depends on the database of the run, so the fixed part is
    // searched for and the whole is not compared.
    EXPECT_NE(main_->windowTitle().toStdString().find("Console Plexa Configuration - Database "),
              std::string::npos);
    // The page is still in the page control with its tab hidden, which is why its visibility is
    // tested and not its absence. Opening the editor lands on the queues page.
    EXPECT_FALSE(form->ConsolePageControl->isTabVisible(TConsoleConfigForm::kGeneral));
    EXPECT_EQ(form->ConsolePageControl->activePage(), TConsoleConfigForm::kQueues);
    platform::ui::saveScreenshot(*main_, "console_editor_opened");
    newQueue(*form, "Reception", "2000");
    EXPECT_EQ(asked(), std::vector<std::string>{});
    // One row is listed although saving stores two queues: the companion "Reception Call Queue"
    // read back at the end of this test does not appear in the list.
    ASSERT_EQ(form->Editor().QueueRows().Count(), 1);
    platform::ui::saveScreenshot(*main_, "console_editor_queue_details");
    clickTab(*form->QueueDetailsPageControl, "Queue Overflow");
    platform::ui::saveScreenshot(*main_, "console_editor_queue_overflow");
    // For the restart message that comes up when the editor closes with applied changes.
    answers_.push(ModalResult::Ok);
    form->CloseButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kRestartMessage});
    EXPECT_EQ(main_->CurrentView(), nullptr);

    // The first form has closed, so its pointer is replaced before further use. What this second
    // form shows comes from the database and so proves the save, not merely the typing.
    form = openConsole();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->Editor().QueueRows().Count(), 1);
    // Selecting the row is what fills the detail fields compared next.
    clickRow(*form->QueueListView, 0);
    EXPECT_EQ(form->QueueLocationEdit->text(), "2000");
    EXPECT_FALSE(form->QueueDistributionTypeGroupBox->isEnabled());
    // The captions serve three purposes: the tab to click, the text expected on the active page,
    // and the name of the screenshot.
    for (const char* page : {"Zarazeri Queues", "Zarazeri Groups", "Console Call Filters",
                             "Routing Tag Groups", "Break Hours"}) {
        clickTab(*form->ConsolePageControl, page);
        // Reads the caption back from the page that is now active, so a click that failed to
        // switch pages is noticed before a wrong picture is saved.
        EXPECT_EQ(form->ConsolePageControl->tabText(form->ConsolePageControl->activePage()).toStdString(),
                  page);
        // Spaces become underscores for the file name: "Break Hours" gives
        // "console_editor_Break_Hours".
        std::string name = std::string("console_editor_") + page;
        std::replace(name.begin(), name.end(), ' ', '_');
        platform::ui::saveScreenshot(*main_, name);
    }
    // The loop ended on "Break Hours", and the "Page Group" tab belongs to a second page control
    // inside "Zarazeri Groups", so the outer page has to be brought back first.
    clickTab(*form->ConsolePageControl, "Zarazeri Groups");
    clickTab(*form->OperatorGroupsPageControl, "Page Group");
    platform::ui::saveScreenshot(*main_, "console_editor_page_groups");
    // Walking through the pages without an edit must not raise a question.
    EXPECT_EQ(asked(), std::vector<std::string>{});
    // Sorting by the name fixes the order for both engines; the shorter "Reception" comes before
    // the longer name that starts with it.
    EXPECT_EQ(column(1, "SELECT Queue_Name FROM Queue_Details ORDER BY 1"),
              (std::vector<std::string>{"Reception", "Reception Call Queue"}));
    // The location typed for the queue is also stored as a device of its own.
    EXPECT_EQ(column(1, "SELECT Device_Name FROM Main_Device_Group_List WHERE Device_Type = 'PREQ'"),
              std::vector<std::string>{"2000"});
}

// Checks two things about unapplied edits. Overflow rows of a queue that was not yet applied are
// reset when the overflow page is entered again, and a "No" to the first question on closing stops
// the closing with the other pending edits untouched.
TEST_P(ConsoleEditorForm, ANewQueuesOverflowRowsStartAgainOnReturnAndTheFirstNoKeepsTheEditor) {
    TConsoleConfigForm* form = openConsole();
    ASSERT_NE(form, nullptr);
    form->NewQueueButton->click();
    QTest::keyClicks(form->QueueNameEdit, "Reception");
    clickTab(*form->QueueDetailsPageControl, "Queue Overflow");
    // The reference stays in use across the tab changes below, so the reset is observed in the
    // same list that was edited.
    platform::ui::ReportView& list = *form->Overflow.list;
    // Guards the row number used next: the edits are meant for this rule, not for whichever
    // happens to come first.
    ASSERT_EQ(list.cell(0, 0), "Max Call Waiting Time");
    list.setSelectedRow(0);
    choose(*form->Overflow.typeCombo, "Device");
    // A device destination is free text in an editable combo box, so it is set as text and not
    // picked from the entries. It has to show in column 2 of the list at once.
    form->Overflow.destinationCombo->setEditText("4000");
    EXPECT_EQ(list.cell(0, 2), "4000");
    clickTab(*form->QueueDetailsPageControl, "Queue Details");
    clickTab(*form->QueueDetailsPageControl, "Queue Overflow");
    // Column 1 is the type and column 2 the destination. Both have gone back from "Device" and
    // "4000" to "None".
    EXPECT_EQ(list.cell(0, 1), "None");
    EXPECT_EQ(list.cell(0, 2), "None");
    // The typed queue name is still pending, so the reset of the overflow rows must not disable
    // the update.
    EXPECT_TRUE(form->UpdateQueueButton->isEnabled());

    // An operator queue added too; the first question's No keeps the editor and both edits.
    clickTab(*form->QueueDetailsPageControl, "Queue Details");
    QTest::keyClicks(form->QueueLocationEdit, "2000");
    form->UpdateQueueButton->click();
    // The queue was applied just before, so this replaced name is a fresh edit that "Front Desk"
    // below can prove was kept.
    retype(*form->QueueNameEdit, "Front Desk");
    // Adds the entry through the editor object, not the widgets. It gives a second kind of pending
    // edit beside the queue name.
    form->Editor().SelectOwner(TConsoleConfigEditor::OperatorQueues, 0);
    ASSERT_TRUE(form->Editor().AddEntry(TConsoleConfigEditor::OperatorQueues, 0));
    // Throws away the texts gathered so far, so that the comparison below sees what the closing
    // asked and nothing else.
    asked();
    // One answer is enough for two pending edits: "No" to the first question ends the closing
    // before a second one is asked.
    answers_.push(ModalResult::No);
    form->CloseButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kQueueChangedQuestion});
    EXPECT_EQ(main_->CurrentView(), form);
    EXPECT_EQ(form->QueueNameEdit->text(), "Front Desk");
    // The edit that was not asked about has to survive as well, not just the queue name.
    EXPECT_TRUE(form->Editor().Pending(ConsolePending::OperatorQueues));
}

// Covers both sides of the update button on a filter item. An update without a priority is refused
// and keeps the fields, while text in the salutation field alone does not count as an edit.
TEST_P(ConsoleEditorForm, AFilterNeedsAPriorityAndASalutationAloneIsNoEdit) {
    TConsoleConfigForm* form = openConsole();
    ASSERT_NE(form, nullptr);
    newQueue(*form, "Reception", "2000");
    clickTab(*form->ConsolePageControl, "Console Call Filters");
    // The filter page works on the queue that was current on the queues page, without a choice of
    // its own in this test.
    ASSERT_EQ(form->Editor().FilterQueue(), form->Editor().CurrentQueue());
    // Finds the filter type by its text, so the test does not depend on its place in the list.
    for (int row = 0; row < form->Editor().FilterTypeRows().Count(); ++row)
        if (form->Editor().FilterTypeRows().CellText(row, 0) == "DDI Match Filter")
            clickRow(*form->FiltersListView, row);
    // Asserted first because a click on a disabled button does nothing in Qt, and the failure
    // would then show up much later.
    ASSERT_TRUE(form->NewFilterItemButton->isEnabled());
    form->NewFilterItemButton->click();
    QTest::keyClicks(form->FilterNumberEdit, "4000");
    QTest::keyClicks(form->FilterTagEdit, "Sales line");
    answers_.push(ModalResult::Ok);
    form->UpdateFilterButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{"You must specify a filter priority."});
    // After the refusal the number and the tag are still in their fields, so the priority is all
    // that has to be added.
    QTest::keyClicks(form->PriorityDeviceEdit, "5");
    form->UpdateFilterButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{});
    platform::ui::saveScreenshot(*main_, "console_editor_filter_added");
    // The new item, then the salutation alone.
    const int row = form->Editor().FilterItemRows().Count() - 1;
    clickRow(*form->AllFiltersListView, row);
    EXPECT_EQ(form->FilterNumberEdit->text(), "4000");
    QTest::keyClicks(form->FilterSalutationEdit, "Good morning");
    // Selecting the item left the update disabled, and the salutation must not enable it.
    EXPECT_FALSE(form->UpdateFilterButton->isEnabled());
    // Column 3 holds the priority, here the "5" that was typed after the refusal.
    EXPECT_EQ(form->Editor().FilterItemRows().CellText(row, 3), "5");
}

// Follows one application queue from typing to storage, including two things made without being
// entered by hand: a filter item for the queue's location and an agent with the queue's name.
TEST_P(ConsoleEditorForm, AnApplicationQueueIsSavedThroughTheMenuWithItsAgent) {
    TAQConfigForm* form = openApplicationQueues();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    // With position 0, rfind() can match at the start of the string and nowhere later, so this
    // asks that the title begins with the text. The console editor's title has other words before
    // it.
    EXPECT_EQ(main_->windowTitle().toStdString().rfind("Database "), 0u)
        << main_->windowTitle().toStdString();
    platform::ui::saveScreenshot(*main_, "application_queue_editor_opened");
    newQueue(*form, "IVR", "6000");
    EXPECT_EQ(asked(), std::vector<std::string>{});
    ASSERT_EQ(form->Editor().QueueRows().Count(), 1);
    platform::ui::saveScreenshot(*main_, "application_queue_editor_queue");
    clickTab(*form->ApplicationQueuesPageControl, "Application Call Filters");
    // Shows the items of the new queue. Nothing was entered on this page, so the one item found
    // comes from applying the queue with location "6000".
    clickRow(*form->QueueFiltersListView, 0);
    EXPECT_EQ(form->Editor().FilterItemRows().Count(), 1); // the location item
    platform::ui::saveScreenshot(*main_, "application_queue_editor_filters");
    answers_.push(ModalResult::Ok);
    form->CloseButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kRestartMessage});
    // The agent's login name is the queue name, and its login type tells it apart from the people
    // in the same table.
    EXPECT_EQ(column(1, "SELECT Login_Name FROM Agent_Details WHERE Login_Type = 'APP'"),
              std::vector<std::string>{"IVR"});
}

// Another item row asks before a pending item edit goes; No keeps the edit on its row.
TEST_P(ConsoleEditorForm, AnotherApplicationFilterItemRowAsksBeforeAPendingItemEditGoes) {
    TAQConfigForm* form = openApplicationQueues();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    // Gives the first of two item rows, the one for location "6000"; the row for "4000" is added
    // below.
    newQueue(*form, "IVR", "6000");
    clickTab(*form->ApplicationQueuesPageControl, "Application Call Filters");
    clickRow(*form->QueueFiltersListView, 0);
    TAQConfigEditor& editor = form->Editor();
    for (int i = 0; i < editor.FilterTypeRows().Count(); ++i)
        if (editor.FilterTypeRows().CellText(i, 0) == "DDI Match Filter")
            clickRow(*form->FiltersListView, i);
    form->NewFilterItemButton->click();
    QTest::keyClicks(form->FilterNumberEdit, "4000");
    form->UpDateFilterButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{});
    ASSERT_EQ(editor.FilterItemRows().Count(), 2);
    // Looks a row up by its number in column 1, since the order of the items is not assumed. It
    // returns -1 when there is none, and the two assertions that follow keep -1 from being used as
    // a row.
    const auto rowOf = [&](const std::string& number) {
        for (int i = 0; i < editor.FilterItemRows().Count(); ++i)
            if (editor.FilterItemRows().CellText(i, 1) == number)
                return i;
        return -1;
    };
    const int ddi = rowOf("4000"), location = rowOf("6000");
    ASSERT_GE(ddi, 0);
    ASSERT_GE(location, 0);
    clickRow(*form->AllFiltersListView, ddi);
    ASSERT_EQ(editor.FilterItemRow(), ddi);
    // Makes the pending edit on the "4000" row that the question is about.
    QTest::keyClicks(form->FilterTagEdit, " day");
    ASSERT_TRUE(form->UpDateFilterButton->isEnabled());
    // Read back from the field and not written out, so the later check does not depend on where
    // the keys were inserted or on what the field held before.
    const std::string edited = form->FilterTagEdit->text().toStdString();
    // The comparison is exact, down to the line feed standing before the carriage return.
    const std::string kQuestion =
        "The current filter item details have been changed.\n\rDo you want to abandon changes?";
    answers_.push(ModalResult::No);
    clickRow(*form->AllFiltersListView, location);
    EXPECT_EQ(asked(), std::vector<std::string>{kQuestion});
    // The table and the editor each keep a current row. After "No" both must be on the edited
    // item, otherwise the next update could go to a different row from the one highlighted.
    EXPECT_EQ(editor.FilterItemRow(), ddi);
    EXPECT_EQ(form->AllFiltersListView->currentRow(), ddi);
    EXPECT_EQ(form->FilterTagEdit->text().toStdString(), edited);
    EXPECT_TRUE(form->UpDateFilterButton->isEnabled());
    // The same move is made again with the other answer: now the edit is dropped, the fields show
    // the chosen item, and nothing is left to update.
    answers_.push(ModalResult::Yes);
    clickRow(*form->AllFiltersListView, location);
    EXPECT_EQ(asked(), std::vector<std::string>{kQuestion});
    EXPECT_EQ(editor.FilterItemRow(), location);
    EXPECT_EQ(form->FilterNumberEdit->text(), "6000");
    EXPECT_FALSE(form->UpDateFilterButton->isEnabled());
}

// Goes through the break hours page as the console editor sets it up: first a break of a queue,
// then a template with a break by date. It ends with the stored rows and the operation log.
TEST_P(ConsoleEditorForm, BreakHoursChangeQueueWithoutAskingIgnoreTheShownTemplateBreakAndSayConsole) {
    // Break reasons and console queues whose graph order is not their names' order.
    for (auto [ref, text] : {std::pair{"RSN000008", "Training"}, std::pair{"RSN000009", "Lunch"}})
        exec(std::string("INSERT INTO Reason_Codes (Reason_Unique_Ref, Reason_Type, Reason_Code, "
                         "Reason_Description, Reason_Permanent) VALUES ('") +
             ref + "', 'OOT', 'BRK', '" + text + "', 'N')");
    for (auto [ref, name, type] :
         {std::tuple{"QUE000001", "Zulu", "CNSLQ"}, std::tuple{"QUE000002", "Alpha", "CONDQ"},
          std::tuple{"QUE000003", "Phones", "ACDQ"}})
        exec(std::string(
                 "INSERT INTO Queue_Details (Queue_Unique_Ref, Queue_Name, Queue_Type, Queue_Priority) "
                 "VALUES ('") +
             ref + "', '" + name + "', '" + type + "', 1)");
    // The allocator's next template is not the built-in one.
    connect(0).execute("UPDATE Unique_Numbers SET OOH_Template_Unique = 2");
    // The folder carries the database name, so runs against different databases do not write to
    // the same log.
    const std::filesystem::path logDir =
        std::filesystem::temp_directory_path() / ("console_breaks_" + config_.database);
    std::filesystem::create_directories(logDir);
    // The log is compared as a whole at the end, so lines left by an interrupted earlier run would
    // make the test fail.
    std::filesystem::remove(logDir / "op.log");
    // Set before the form is opened, so that the updates made through the form find the log in the
    // context.
    context_.OpLog = std::make_unique<TOpLogFile>(logDir, "op.log");
    TConsoleConfigForm* form = openConsole();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    clickTab(*form->ConsolePageControl, "Break Hours");
    TBusinessHoursForm& page = *form->BreakHoursPage;
    TBusinessHours& hours = form->Editor().BusinessHours();
    // Copies the entries in the order shown, so that comparing the result checks the order as well
    // as the contents.
    const auto items = [](const QComboBox& combo) {
        std::vector<std::string> out;
        for (int i = 0; i < combo.count(); ++i)
            out.push_back(combo.itemText(i).toStdString());
        return out;
    };
    // Sends a real mouse click, which clickRow() does not. That matters for a row that is already
    // selected, where selecting it again in code would signal no change. visualRect() is in
    // viewport coordinates, hence the viewport as the target.
    const auto clickListRow = [](platform::ui::TableView& view, int row) {
        const QRect cell = view.visualRect(view.model()->index(row, 0));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    };
    // Sorted by name, although "Zulu" was inserted first with the lower reference. "Phones" has
    // another queue type and is not offered.
    EXPECT_EQ(items(*page.NightSeviceQueueCombo), (std::vector<std::string>{"Alpha", "Zulu"}));
    EXPECT_EQ(items(*page.Break.destType),
              (std::vector<std::string>{"None", "Queue", "Voice session", "Application queue",
                                        "Console Queue", "Device"}));
    EXPECT_EQ(items(*page.Break.reason), (std::vector<std::string>{"Lunch", "Training"}));
    ASSERT_EQ(page.NightSeviceQueueCombo->currentText(), "Alpha");

    page.BHNewButton->click();
    page.Break.dayRadio->click();
    // findText() gives -1 for a missing text and setCurrentIndex(-1) clears the combo box, so a
    // changed caption would show up here as a break without a day.
    page.Break.day->setCurrentIndex(page.Break.day->findText("Monday"));
    page.Break.start->setTime(QTime(12, 0));
    page.Break.end->setTime(QTime(13, 0));
    page.Break.destType->setCurrentIndex(page.Break.destType->findText("Console Queue"));
    // Choosing the type fills this list, and the queue being edited, "Alpha", is not among its own
    // destinations. That leaves "Zulu" beside "None".
    EXPECT_EQ(items(*page.Break.dest), (std::vector<std::string>{"None", "Zulu"}));
    page.Break.dest->setCurrentIndex(page.Break.dest->findText("Zulu"));
    page.BHUpdateButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{});
    ASSERT_EQ(hours.DayRows().Count(), 1);
    // An unapplied edit goes with the queue: another queue is loaded without a question.
    page.Break.end->setTime(QTime(13, 30));
    ASSERT_TRUE(page.BHUpdateButton->isEnabled());
    choose(*page.NightSeviceQueueCombo, "Zulu");
    EXPECT_EQ(asked(), std::vector<std::string>{});
    // The editor has moved to the other queue, the update is disabled, and its list is empty: the
    // edit was dropped, not carried over.
    EXPECT_EQ(hours.Queue()->QueueName, "Zulu");
    EXPECT_FALSE(page.BHUpdateButton->isEnabled());
    EXPECT_EQ(hours.DayRows().Count(), 0);
    // The page is entered again with the first queue, its break as applied.
    clickTab(*form->ConsolePageControl, "Console Queues");
    clickTab(*form->ConsolePageControl, "Break Hours");
    EXPECT_EQ(asked(), std::vector<std::string>{});
    EXPECT_EQ(page.NightSeviceQueueCombo->currentText(), "Alpha");
    ASSERT_EQ(hours.DayRows().Count(), 1);
    // Column 2 is the end time. It shows the applied 13:00, not the 13:30 that was typed
    // afterwards and dropped.
    EXPECT_EQ(hours.DayRows().CellText(0, 2), "13:00:00");
    platform::ui::saveScreenshot(*main_, "console_editor_break_hours_queue_breaks");

    clickTab(*page.NightServiceSubPageControl, "Break Hours Templates");
    // The mnemonic differs between the editors: here it is on the "e", while the web editor's
    // template button has it on the "N".
    EXPECT_EQ(page.BHTemplateNewButton->text(), "N&ew");
    page.BHTemplateNewButton->click();
    QTest::keyClicks(page.BHTemplateNameEdit, "Evenings");
    page.BHTemplateUpdateButton->click();
    ASSERT_EQ(hours.TemplateRows().Count(), 1) << ::testing::PrintToString(asked());
    clickTab(*page.TemplatePageControl, "Template Configuration");
    EXPECT_EQ(page.BHTemplateBreakNewButton->text(), "N&ew");
    EXPECT_EQ(page.BHTemplateBreakUpdateButton->text(), "U&pdate");
    page.BHTemplateBreakNewButton->click();
    // Read once and kept, so the day name expected at the end is worked out from the same date
    // even if midnight passes during the test.
    const QDate nextWeek = QDate::currentDate().addDays(7);
    page.TemplateBreak.dateRadio->click();
    // Choosing a break by date has to move the focus to the date field, ready for typing.
    EXPECT_EQ(page.TemplateBreak.group->focusWidget(), page.TemplateBreak.date);
    page.TemplateBreak.date->setDate(nextWeek);
    page.TemplateBreak.start->setTime(QTime(18, 0));
    page.TemplateBreak.end->setTime(QTime(19, 0));
    page.TemplateBreak.destType->setCurrentIndex(page.TemplateBreak.destType->findText("Device"));
    page.TemplateBreak.dest->setEditText("5002");
    page.BHTemplateBreakUpdateButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{});
    ASSERT_EQ(hours.TemplateDateRows().Count(), 1);
    // A click on the break already shown keeps its unapplied edit without a question.
    page.TemplateBreak.end->setTime(QTime(19, 30));
    ASSERT_TRUE(page.BHTemplateBreakUpdateButton->isEnabled());
    clickListRow(*page.BHTemplateBreakDatesListView, 0);
    EXPECT_EQ(asked(), std::vector<std::string>{});
    EXPECT_TRUE(page.BHTemplateBreakUpdateButton->isEnabled());
    EXPECT_EQ(page.TemplateBreak.end->time(), QTime(19, 30));
    // Applies the 19:30 end, which is possible because the click on the shown row did not reload
    // the fields.
    page.BHTemplateBreakUpdateButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{});
    platform::ui::saveScreenshot(*main_, "console_editor_break_hours_template_configuration");
    clickTab(*page.NightServiceSubPageControl, "Template Assignment");
    EXPECT_TRUE(page.ApplyBHTemplateButton->isEnabled());
    platform::ui::saveScreenshot(*main_, "console_editor_break_hours_template_assignment");
    answers_.push(ModalResult::Ok);
    form->CloseButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kRestartMessage});
    // The log object is destroyed before its file is read below.
    context_.OpLog.reset();

    // No reason was picked for the break, so it has the first one offered, "Lunch" with reference
    // RSN000009. The destination is the reference of "Zulu", not its name.
    EXPECT_EQ(column(1, "SELECT Destination_Type || '/' || Destination || '/' || Reason_Unique_Ref FROM "
                        "Out_Of_Hours_Details"),
              std::vector<std::string>{"RQUE/QUE000001/RSN000009"});
    // A date break of a console template is described by its day's name.
    static const char* const kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    // dayOfWeek() counts Monday as 1 up to Sunday as 7, and the remainder by 7 turns Sunday into
    // 0, the first name in the array. A Wednesday stays 3.
    EXPECT_EQ(column(1, "SELECT Break_Type || '/' || Day_Desc || '/' || Break_Template_Type || '/' || "
                        "Reason_Unique_Ref FROM Out_Of_Hours_Template_Items"),
              std::vector<std::string>{std::string("DATE/") + kDayNames[nextWeek.dayOfWeek() % 7] +
                                       "/CALL/RSN000009"});
    std::ifstream log(logDir / "op.log");
    const char* const breakLine = "UpdateDataObject() -> TQDXOutOfHourDetails : Console : Break_Date";
    const char* const reasonLine =
        "UpdateDataObject() -> Console : ReasonCodeDetails : ReasonCodeUNiqueRef=RSN000009";
    // Each matching log line is reduced to the text it was matched by, so anything else on the
    // line is left out of the comparison while order and number are still checked. One pair is
    // expected: the queue break was applied once, and the two updates of the template break add no
    // such lines.
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);)
        for (const char* start : {breakLine, reasonLine})
            if (line.find(start) != std::string::npos)
                lines.push_back(start);
    EXPECT_EQ(lines, (std::vector<std::string>{breakLine, reasonLine}));
    // Closed before its folder is removed.
    log.close();
    std::filesystem::remove_all(logDir);
}

// Runs the six tests once per engine, twelve cases in all, with engineName supplying the readable
// ending of their names.
INSTANTIATE_TEST_SUITE_P(Engines, ConsoleEditorForm, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
} // namespace admin::testing
