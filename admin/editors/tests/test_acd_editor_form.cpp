// The ACD editor's view, opened from the main window's menu and driven through its widgets
// offscreen, with the boxes answered by ScriptedAnswers; a screenshot of each page it builds.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>

#include <memory>

#include "acd_editor_fixture.h"
#include "admin/ccconfigu_form.h"
#include "admin/status_texts.h"
#include "admin/ui_messages.h"
#include "platform/ui_controls.h"
#include "platform/ui_message_box.h"
#include "platform/ui_screenshot.h"
#include "platform/ui_table_view.h"
#include "platform/ui_views.h"

namespace admin::testing {
namespace {

using platform::ui::ModalResult;

// Builds the real main window over the site's database for each test, and works it by clicks and
// keys so that the widgets' own signals run. A test queues its answers before the click that
// raises a box, then reads the texts shown through asked().
class AcdEditorForm : public AcdEditorSite {
protected:
    void SetUp() override {
        AcdEditorSite::SetUp();
        context_.Messages = &uiMessages_;
        // Written before FormCreate, so the setting is already there when the window starts up.
        writeKey("Configuration\\Defaults", "DisplayLogin", "NO");
        main_ = std::make_unique<TQdxConfigurationForm>(context_, *registry_);
        AddEditorViews(*main_, context_);
        main_->FormCreate();
        main_->resize(790, 570);
        main_->show();
        // Boxes shown during startup are dropped, so a test sees only those it caused.
        answers_.clear();
    }
    void TearDown() override {
        // The window was built on context_ and registry_, so it goes before the site takes them
        // down.
        main_.reset();
        AcdEditorSite::TearDown();
    }
    // Opens the editor from the menu; null when it refused.
    TQDXConfigForm* openEditor() {
        main_->Item("&Call Plexa ACD...")->trigger();
        // The cast gives null both when no view is open and when the current view is of another
        // type.
        return dynamic_cast<TQDXConfigForm*>(main_->CurrentView());
    }
    bool menusEnabled() const {
        for (const char* menu : {"&File", "&Database", "&Configuration", "&Reports", "&Help"})
            if (!main_->Menu(menu)->menuAction()->isEnabled())
                return false;
        return true;
    }
    // A user's click on a tab, which the page control may refuse.
    static void clickTab(platform::ui::PageControl& pages, const std::string& caption) {
        // A caption that matches no tab clicks nothing and reports nothing, so a test that depends
        // on the page checks the index afterwards.
        for (int i = 0; i < pages.count(); ++i)
            if (pages.tabText(i).toStdString() == caption)
                QTest::mouseClick(pages.tabBar(), Qt::LeftButton, {}, pages.tabBar()->tabRect(i).center());
    }
    // Sends real key events instead of calling setText, so that handlers for typed text run as
    // they would for a user.
    static void retype(QLineEdit& edit, const QString& text) {
        edit.setFocus();
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Delete);
        QTest::keyClicks(&edit, text);
    }
    static void choose(QComboBox& combo, const QString& text) {
        combo.setCurrentIndex(combo.findText(text));
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is emitted
        // by hand to run the view's handler.
        emit combo.activated(combo.currentIndex());
    }
    // Selects by the caption in the first column. Without a match the selection stays as it was.
    static void selectOverflow(TQDXConfigForm& form, const std::string& caption) {
        platform::ui::ReportView& list = *form.Overflow.list;
        for (int row = 0; row < list.rowCount(); ++row)
            if (list.cell(row, 0) == caption)
                list.setSelectedRow(row);
    }
    // Reading also clears the record, so each check covers only the boxes since the last one.
    std::vector<std::string> asked() {
        std::vector<std::string> out;
        for (const auto& request : answers_.asked())
            out.push_back(request.text);
        answers_.clear();
        return out;
    }
    // A new queue on the Queues page, applied.
    void newQueue(TQDXConfigForm& form, const QString& name, const QString& location) {
        // The text is typed without clearing the fields, so this relies on the New button leaving
        // them empty.
        form.QueueNewButton->click();
        QTest::keyClicks(form.QueueNameEdit, name);
        QTest::keyClicks(form.QueueLocationEdit, location);
        form.QueueUpdateButton->click();
    }

    UiAdminMessages uiMessages_;
    platform::ui::ScriptedAnswers answers_;
    // Declared last, so it would be destroyed before the messages and answers that it uses.
    std::unique_ptr<TQdxConfigurationForm> main_;
};

// Stores a queue, reopens the editor, renames the queue and stores it again, then reads the tables
// directly to see what was written.
TEST_P(AcdEditorForm, ARenamedQueueIsStoredThroughTheMenuAndItsPages) {
    TQDXConfigForm* form = openEditor();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    // The menu is disabled while the editor is open, and menusEnabled() below shows that it comes
    // back on closing.
    EXPECT_FALSE(main_->Menu("&Configuration")->menuAction()->isEnabled());
    EXPECT_NE(main_->windowTitle().toStdString().find("Call Plexa Configuration  - Database "),
              std::string::npos);
    platform::ui::saveScreenshot(*main_, "acd_editor_opened");
    clickTab(*form->PageControl1, "Queues");
    // Proves that the page control accepted the click, since clickTab itself cannot tell.
    ASSERT_EQ(form->PageControl1->currentIndex(), 2);
    newQueue(*form, "Sales", "2000");
    EXPECT_EQ(form->Editor().QueueRows().Count(), 1);
    platform::ui::saveScreenshot(*main_, "acd_editor_queue_details");
    clickTab(*form->QueueDetailsPageControl, "Queue Overflow");
    platform::ui::saveScreenshot(*main_, "acd_editor_queue_overflow");
    clickTab(*form->QueueDetailsPageControl, "Queue Completion Groups");
    platform::ui::saveScreenshot(*main_, "acd_editor_queue_completion_groups");
    answers_.clear();
    // The answer is for the restart message that closing with changes brings up.
    answers_.push(ModalResult::Ok);
    form->CloseButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kRestartMessage});
    EXPECT_EQ(main_->CurrentView(), nullptr);
    EXPECT_TRUE(menusEnabled());

    // A second view shows what was stored, not what the first one held in memory.
    form = openEditor();
    ASSERT_NE(form, nullptr);
    clickTab(*form->PageControl1, "Queues");
    EXPECT_EQ(form->QueueNameEdit->text(), "Sales");
    // The Delete key on the list asks as the Delete button does; No keeps the queue.
    answers_.clear();
    answers_.push(ModalResult::No);
    // The list needs the focus, as the Delete key is meant for it and not for the name field.
    form->QueuesListView->setFocus();
    QTest::keyClick(form->QueuesListView, Qt::Key_Delete);
    EXPECT_EQ(asked(), std::vector<std::string>{"Are you sure you want to delete the selected Queue?"});
    EXPECT_EQ(form->Editor().QueueRows().Count(), 1);
    retype(*form->QueueNameEdit, "Sales East");
    retype(*form->QueueLocationEdit, "2001");
    EXPECT_TRUE(form->QueueUpdateButton->isEnabled());
    form->QueueUpdateButton->click();
    answers_.push(ModalResult::Ok);
    form->CloseButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kRestartMessage});

    // One queue on the page has two rows in the table, and the rename must reach both: "Sales
    // East" and the same name with " Call Queue" after it.
    EXPECT_EQ(column(1, "SELECT Queue_Name FROM Queue_Details ORDER BY Queue_Name"),
              (std::vector<std::string>{"Sales East", "Sales East Call Queue"}));
    // A single row with 2001 shows that the new location replaced 2000 and was not added beside
    // it.
    EXPECT_EQ(column(1, "SELECT Filter_Data FROM Queue_Filter_Items"), std::vector<std::string>{"2001"});
}

TEST_P(AcdEditorForm, AFailedSaveShowsTheTableTextAndKeepsTheEditorWithItsChanges) {
    TQDXConfigForm* form = openEditor();
    ASSERT_NE(form, nullptr);
    clickTab(*form->PageControl1, "Queues");
    newQueue(*form, "Sales", "2000");
    // Set after the queue is applied and before the close. Applying only changes the editor, so
    // the failure is met when the close saves.
    failChanges("Queue_Details");
    answers_.clear();
    form->CloseButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{ReturnWriteErrorText(-100)});
    // The same view is still open with its queue, so a failed save loses no work, and the menu
    // stays disabled as for any open editor.
    EXPECT_EQ(main_->CurrentView(), form);
    EXPECT_EQ(form->Editor().QueueRows().Count(), 1);
    EXPECT_FALSE(main_->Menu("&Configuration")->menuAction()->isEnabled());
}

TEST_P(AcdEditorForm, ANewQueueShownOnItsOverflowPageStartsFromTheDefaultRows) {
    TQDXConfigForm* form = openEditor();
    ASSERT_NE(form, nullptr);
    clickTab(*form->PageControl1, "Queues");
    newQueue(*form, "Sales", "2000");
    form->QueueNewButton->click();
    // The list is still empty because the overflow page has not been shown for this queue; its
    // four default rows appear with the tab click below.
    EXPECT_EQ(form->Overflow.list->rowCount(), 0);
    clickTab(*form->QueueDetailsPageControl, "Queue Overflow");
    ASSERT_EQ(form->Overflow.list->rowCount(), 4);
    EXPECT_EQ(form->Overflow.list->cell(0, 0), "Max Call Waiting Time");
    EXPECT_EQ(form->Overflow.list->cell(0, 3), "00:00:00");
}

TEST_P(AcdEditorForm, AClosedDatabaseOpensNothingAndLeavesTheMenusUsable) {
    selectDatabases("Closed");
    EXPECT_EQ(openEditor(), nullptr);
    const std::vector<std::string> boxes = asked();
    // An assertion and not an expectation, because back() on an empty vector is undefined.
    ASSERT_FALSE(boxes.empty());
    // Only the first 48 characters are compared, which is the opening sentence with the space
    // after it. What follows is left free.
    EXPECT_EQ(boxes.back().substr(0, 48), "A Configuration database has not been selected. ");
    EXPECT_TRUE(menusEnabled());
}

TEST_P(AcdEditorForm, PendingEditsAskBeforeThePageChangesAndTimesAreClamped) {
    TQDXConfigForm* form = openEditor();
    ASSERT_NE(form, nullptr);
    clickTab(*form->PageControl1, "Queues");
    newQueue(*form, "Sales", "2000");
    // Typed at the end of "Sales" without an update, which leaves the queue with a pending edit.
    QTest::keyClicks(form->QueueNameEdit, "x");
    answers_.clear();
    answers_.push(ModalResult::No);
    clickTab(*form->PageControl1, "Call Filters");
    EXPECT_EQ(asked(), std::vector<std::string>{kQueueChangedQuestion});
    EXPECT_EQ(form->PageControl1->currentIndex(), 2); // stays on "Queues"
    EXPECT_EQ(form->QueueNameEdit->text(), "Salesx");

    form->QWrapupEnabled->click();
    // The hours stop at 24, so 25 becomes 24, and text that is not a number becomes 0.
    retype(*form->QueueWrapUpTimeEdit, "25");
    EXPECT_EQ(form->QWrapUpDownHours->value(), 24);
    retype(*form->QueueWrapUpTimeEdit, "ab");
    EXPECT_EQ(form->QWrapUpDownHours->value(), 0);

    // A cancel answered No keeps the editor and every change.
    answers_.push(ModalResult::No);
    form->CancelButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kAbandonConfigurationQuestion});
    EXPECT_EQ(main_->CurrentView(), form);
    EXPECT_EQ(form->Editor().QueueRows().Count(), 1);
}

// Covers both ways a bad destination can arise, none chosen and one with letters, and then a row
// that takes a destination but no threshold.
TEST_P(AcdEditorForm, OverflowDestinationsAreCheckedAndEmergencyRowsTakeNoValue) {
    TQDXConfigForm* form = openEditor();
    ASSERT_NE(form, nullptr);
    clickTab(*form->PageControl1, "Queues");
    newQueue(*form, "Sales", "2000");
    clickTab(*form->QueueDetailsPageControl, "Queue Overflow");

    selectOverflow(*form, "Max Calls");
    choose(*form->Overflow.typeCombo, "Queue");
    // Choosing a type alone leaves the destination at "None", which Update must refuse.
    EXPECT_EQ(form->Overflow.destinationCombo->currentText(), "None");
    answers_.clear();
    form->QueueUpdateButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{"You must specify a forward destination."});

    choose(*form->Overflow.typeCombo, "Device");
    QLineEdit* device = form->Overflow.destinationCombo->lineEdit();
    // A combo box has a line edit only while it is editable, so this also shows that "Device" lets
    // the user type a number.
    ASSERT_NE(device, nullptr);
    QTest::keyClicks(device, "12a3");
    EXPECT_EQ(device->text(), "123"); // the typed letter is dropped
    QApplication::clipboard()->setText("4b");
    // A paste does not pass through the filter for typed keys, so "4b" lands after "123" with its
    // letter.
    QTest::keyClick(device, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(device->text(), "1234b"); // a paste is checked at Update
    platform::ui::saveScreenshot(*main_, "acd_editor_overflow_device");
    form->QueueUpdateButton->click();
    EXPECT_EQ(asked(),
              std::vector<std::string>{"Overflow destination device number must not contain non numeric "
                                       "characters.\n\rPlease enter a valid number"});

    selectOverflow(*form, "Emergency");
    choose(*form->Overflow.typeCombo, "Device");
    QTest::keyClicks(form->Overflow.destinationCombo->lineEdit(), "2001");
    // The value, hours and seconds are all disabled for this row, while its destination can still
    // be typed.
    EXPECT_FALSE(form->Overflow.value->isEnabled());
    EXPECT_FALSE(form->Overflow.hoursEdit->isEnabled());
    EXPECT_FALSE(form->Overflow.seconds->isEnabled());
    platform::ui::saveScreenshot(*main_, "acd_editor_overflow_emergency");
}

// Runs each of the six tests once per engine, twelve runs in all, so the stored results must agree
// on both.
INSTANTIATE_TEST_SUITE_P(Engines, AcdEditorForm, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
} // namespace admin::testing
