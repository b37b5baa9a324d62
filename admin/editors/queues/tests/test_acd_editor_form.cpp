// The ACD editor's view, opened from the main window's menu and driven through its widgets
// offscreen, with the boxes answered by ScriptedAnswers; a screenshot of each page it builds.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>

#include "acd_editor_fixture.h"
#include "admin/base/op_log.h"
#include "admin/frame/ui_messages.h"
#include "admin/queues/acd_editor_form.h"
#include "admin/sql/status_texts.h"
#include "editor_form_fixture.h"
#include "platform/ui_controls.h"
#include "platform/ui_message_box.h"
#include "platform/ui_screenshot.h"
#include "platform/ui_table_view.h"
#include "platform/ui_views.h"

namespace admin::testing {
namespace {

using platform::ui::ModalResult;

// Drives the real window: main_ is the main window, answers_ holds the replies to coming boxes and
// asked() hands over the texts shown since it was last called. Tests act through widgets and then
// check three places: the widget, the editor behind it through Editor(), and the tables.
class AcdEditorForm : public EditorFormFixture<AcdEditorSite, AddEditorViews> {
protected:
    // Opens the editor from the menu; null when it refused.
    TQDXConfigForm* openEditor() {
        // The trigger runs the opening to its end, boxes included. A refused opening leaves no
        // current view, and dynamic_cast turns that null into null.
        main_->Item("&Call Plexa ACD...")->trigger();
        return dynamic_cast<TQDXConfigForm*>(main_->CurrentView());
    }
    bool menusEnabled() const {
        // Names the five top-level menus by caption with the ampersand; one disabled menu is
        // enough for false.
        for (const char* menu : {"&File", "&Database", "&Configuration", "&Reports", "&Help"})
            if (!main_->Menu(menu)->menuAction()->isEnabled())
                return false;
        return true;
    }
    static void selectOverflow(TQDXConfigForm& form, const std::string& caption) {
        platform::ui::ReportView& list = *form.Overflow.list;
        // An unknown caption changes nothing and raises no error, so the previous row would stay
        // selected; check the spelling when adding a caption.
        for (int row = 0; row < list.rowCount(); ++row)
            if (list.cell(row, 0) == caption)
                list.setSelectedRow(row);
    }
    // A new queue on the Queues page, applied.
    void newQueue(TQDXConfigForm& form, const QString& name, const QString& location) {
        // No skill is picked: the queue takes the one the form offers. A skill can serve one queue
        // only, so a test that needs a second queue picks another skill for it itself. The keys
        // are added to what the boxes hold, which relies on New having emptied them.
        form.QueueNewButton->click();
        QTest::keyClicks(form.QueueNameEdit, name);
        QTest::keyClicks(form.QueueLocationEdit, location);
        form.QueueUpdateButton->click();
    }
};

TEST_P(AcdEditorForm, ARenamedQueueIsStoredThroughTheMenuAndItsPages) {
    TQDXConfigForm* form = openEditor();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    // While the editor is open its menu is locked. It must be released when the editor closes,
    // which menusEnabled() checks after the save.
    EXPECT_FALSE(main_->Menu("&Configuration")->menuAction()->isEnabled());
    EXPECT_NE(main_->windowTitle().toStdString().find("Call Plexa Configuration  - Database "),
              std::string::npos);
    platform::ui::saveScreenshot(*main_, "acd_editor_opened");
    clickTab(*form->PageControl1, "Queues");
    ASSERT_EQ(form->PageControl1->currentIndex(), 2);
    newQueue(*form, "Sales", "2000");
    EXPECT_EQ(form->Editor().QueueRows().Count(), 1);
    platform::ui::saveScreenshot(*main_, "acd_editor_queue_details");
    clickTab(*form->QueueDetailsPageControl, "Queue Overflow");
    platform::ui::saveScreenshot(*main_, "acd_editor_queue_overflow");
    clickTab(*form->QueueDetailsPageControl, "Queue Completion Groups");
    platform::ui::saveScreenshot(*main_, "acd_editor_queue_completion_groups");
    answers_.clear();
    // The restart message after a successful save is a box of its own and takes this Ok. A save
    // without changes would leave the answer unused.
    answers_.push(ModalResult::Ok);
    form->CloseButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kRestartMessage});
    EXPECT_EQ(main_->CurrentView(), nullptr);
    EXPECT_TRUE(menusEnabled());

    form = openEditor();
    ASSERT_NE(form, nullptr);
    clickTab(*form->PageControl1, "Queues");
    // Entering the page selects the first queue by itself; the edits further down rely on that and
    // pick no row.
    EXPECT_EQ(form->QueueNameEdit->text(), "Sales");
    // The Delete key on the list asks as the Delete button does; No keeps the queue.
    answers_.clear();
    answers_.push(ModalResult::No);
    // The key belongs to the list, so the list gets the focus first, as it would have it under a
    // user's hand.
    form->QueuesListView->setFocus();
    QTest::keyClick(form->QueuesListView, Qt::Key_Delete);
    EXPECT_EQ(asked(), std::vector<std::string>{"Are you sure you want to delete the selected Queue?"});
    EXPECT_EQ(form->Editor().QueueRows().Count(), 1);
    retype(*form->QueueNameEdit, "Sales East");
    retype(*form->QueueLocationEdit, "2001");
    // Typing alone has to enable Update. If it stayed disabled, click() would do nothing and the
    // rename would be lost without an error.
    EXPECT_TRUE(form->QueueUpdateButton->isEnabled());
    form->QueueUpdateButton->click();
    answers_.push(ModalResult::Ok);
    form->CloseButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kRestartMessage});

    EXPECT_EQ(column(1, "SELECT Queue_Name FROM Queue_Details ORDER BY Queue_Name"),
              (std::vector<std::string>{"Sales East", "Sales East Call Queue"}));
    // A single value shows that the location filter moved from 2000 to 2001 in place, with no
    // second item beside it.
    EXPECT_EQ(column(1, "SELECT Filter_Data FROM Queue_Filter_Items"), std::vector<std::string>{"2001"});
}

TEST_P(AcdEditorForm, AFailedSaveShowsTheTableTextAndKeepsTheEditorWithItsChanges) {
    TQDXConfigForm* form = openEditor();
    ASSERT_NE(form, nullptr);
    clickTab(*form->PageControl1, "Queues");
    newQueue(*form, "Sales", "2000");
    // Set after the queue is applied: applying works on the graph alone, so the failure is met at
    // the save.
    failChanges("Queue_Details");
    answers_.clear();
    form->CloseButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{ReturnWriteErrorText(-100)});
    // The pointer is compared, so it must be the same window with its data, not one opened anew.
    // Its menu stays locked too, because the editor is still open.
    EXPECT_EQ(main_->CurrentView(), form);
    EXPECT_EQ(form->Editor().QueueRows().Count(), 1);
    EXPECT_FALSE(main_->Menu("&Configuration")->menuAction()->isEnabled());
}

TEST_P(AcdEditorForm, ANewQueueStartsFromTheDefaultRowsAndStoresThemWithoutItsOverflowPage) {
    TQDXConfigForm* form = openEditor();
    ASSERT_NE(form, nullptr);
    clickTab(*form->PageControl1, "Queues");
    // Opening the editor and entering the page of a site without queues must raise no box at all.
    EXPECT_EQ(asked(), std::vector<std::string>{});
    // Saved without its overflow page opened: the default rows, no destination.
    newQueue(*form, "Sales", "2000");
    // Once applied, the queue is no longer pending. A leftover pending state would make the close
    // button ask a question before saving.
    EXPECT_FALSE(form->Editor().Pending(PendingKind::Queue));
    EXPECT_EQ(asked(), std::vector<std::string>{});
    answers_.push(ModalResult::Ok);
    form->CloseButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kRestartMessage});
    // Four equal values, one for each overflow type: type "RNONE" with the word "None" as
    // destination.
    EXPECT_EQ(column(1, "SELECT Overflow_Destination_Type || '/' || Overflow_Destination FROM "
                        "Queue_Overflow_Details"),
              std::vector<std::string>(4, "RNONE/None"));

    form = openEditor();
    ASSERT_NE(form, nullptr);
    clickTab(*form->PageControl1, "Queues");
    form->QueueNewButton->click();
    // Checked before the overflow page is opened and again after: New itself fills the four rows,
    // and showing the page must not add them a second time.
    EXPECT_EQ(form->Overflow.list->rowCount(), 4);
    clickTab(*form->QueueDetailsPageControl, "Queue Overflow");
    ASSERT_EQ(form->Overflow.list->rowCount(), 4);
    EXPECT_EQ(form->Overflow.list->cell(0, 0), "Max Call Waiting Time");
    EXPECT_EQ(form->Overflow.list->cell(0, 3), "00:00:00");
}

TEST_P(AcdEditorForm, AClosedDatabaseOpensNothingAndLeavesTheMenusUsable) {
    selectDatabases("Closed");
    EXPECT_EQ(openEditor(), nullptr);
    const std::vector<std::string> boxes = asked();
    ASSERT_FALSE(boxes.empty());
    // Only the last box counts, since others may come before it. The 48 characters end with the
    // blank after the first sentence.
    EXPECT_EQ(boxes.back().substr(0, 48), "A Configuration database has not been selected. ");
    // A refused opening has to give back any menu it locked, or the main window would be left
    // without a way to choose another database.
    EXPECT_TRUE(menusEnabled());
}

TEST_P(AcdEditorForm, PendingEditsAskBeforeThePageChangesAndTimesAreClamped) {
    TQDXConfigForm* form = openEditor();
    ASSERT_NE(form, nullptr);
    clickTab(*form->PageControl1, "Queues");
    newQueue(*form, "Sales", "2000");
    // The letter goes to the end of the name and makes an unapplied edit out of a queue that was
    // already applied.
    QTest::keyClicks(form->QueueNameEdit, "x");
    answers_.clear();
    answers_.push(ModalResult::No);
    clickTab(*form->PageControl1, "Call Filters");
    EXPECT_EQ(asked(), std::vector<std::string>{kQueueChangedQuestion});
    // The page bar has to return to its old page after the No, with the typed text untouched.
    EXPECT_EQ(form->PageControl1->currentIndex(), 2); // stays on "Queues"
    EXPECT_EQ(form->QueueNameEdit->text(), "Salesx");

    form->QWrapupEnabled->click();
    // Hours stop at 24, so a typed 25 becomes 24, and letters count as 0. The spin box is read
    // because it shows what the text was turned into.
    retype(*form->QueueWrapUpTimeEdit, "25");
    EXPECT_EQ(form->QWrapUpDownHours->value(), 24);
    retype(*form->QueueWrapUpTimeEdit, "ab");
    EXPECT_EQ(form->QWrapUpDownHours->value(), 0);

    // A cancel answered No keeps the editor and every change.
    answers_.push(ModalResult::No);
    // This question concerns the whole configuration and not the typed name alone. The queue
    // applied earlier must still be listed after the No.
    form->CancelButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kAbandonConfigurationQuestion});
    EXPECT_EQ(main_->CurrentView(), form);
    EXPECT_EQ(form->Editor().QueueRows().Count(), 1);
}

TEST_P(AcdEditorForm, OverflowDestinationsAreCheckedAndEmergencyRowsTakeNoValue) {
    TQDXConfigForm* form = openEditor();
    ASSERT_NE(form, nullptr);
    clickTab(*form->PageControl1, "Queues");
    newQueue(*form, "Sales", "2000");
    clickTab(*form->QueueDetailsPageControl, "Queue Overflow");

    selectOverflow(*form, "Max Calls");
    // A type alone is not enough: the destination still reads "None", and Update refuses the rule
    // until one is chosen.
    choose(*form->Overflow.typeCombo, "Queue");
    EXPECT_EQ(form->Overflow.destinationCombo->currentText(), "None");
    answers_.clear();
    form->QueueUpdateButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{"You must specify a forward destination."});

    choose(*form->Overflow.typeCombo, "Device");
    // A combo box has a line edit only while it is editable, so a pointer that is not null also
    // shows that "Device" lets the user type a number.
    QLineEdit* device = form->Overflow.destinationCombo->lineEdit();
    ASSERT_NE(device, nullptr);
    // The keys are filtered one at a time: of "12a3" the letter is refused and "123" remains.
    QTest::keyClicks(device, "12a3");
    EXPECT_EQ(device->text(), "123"); // the typed letter is dropped
    // A paste does not pass through the key filter. "4b" is added to "123" whole, and only the
    // check at Update finds the letter.
    QApplication::clipboard()->setText("4b");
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
    // An emergency rule has no limit to reach, so the count and the time boxes are disabled while
    // the destination can still be set.
    EXPECT_FALSE(form->Overflow.value->isEnabled());
    EXPECT_FALSE(form->Overflow.hoursEdit->isEnabled());
    EXPECT_FALSE(form->Overflow.seconds->isEnabled());
    platform::ui::saveScreenshot(*main_, "acd_editor_overflow_emergency");
}

// A rule stored with a hot-desking agent shows the agent and is kept by a save.
TEST_P(AcdEditorForm, AStoredHotdeskingAgentOverflowIsShownAndKept) {
    exec("INSERT INTO Agent_Details (Agent_Unique_Ref, Login_Type, Login_Name, Full_Name) VALUES "
         "('AGT000090', 'AGT', 'HOT', 'Hot Desk')");
    exec("INSERT INTO Agent_Options (Agent_Unique_Ref, Hotdesking_Ind) VALUES ('AGT000090', 'Y')");
    TQDXConfigForm* form = openEditor();
    ASSERT_NE(form, nullptr);
    clickTab(*form->PageControl1, "Queues");
    newQueue(*form, "Sales", "2000");
    answers_.push(ModalResult::Ok);
    form->CloseButton->click();
    // The rule is written by SQL after a first save, because the overflow rows exist only from
    // then on. Only the emergency row is changed, with no editor open.
    exec("UPDATE Queue_Overflow_Details SET Overflow_Destination_Type = 'RAGT', Overflow_Destination = "
         "'AGT000090' WHERE Overflow_Type = 'OFEMG'");

    form = openEditor();
    ASSERT_NE(form, nullptr);
    clickTab(*form->PageControl1, "Queues");
    clickTab(*form->QueueDetailsPageControl, "Queue Overflow");
    selectOverflow(*form, "Emergency");
    EXPECT_EQ(form->Overflow.typeCombo->currentText(), "Hotdesking agent");
    // The window shows the agent's login name "HOT" while the table holds the reference
    // "AGT000090"; the last check reads the reference and proves that the shown name was not
    // stored in its place.
    EXPECT_EQ(form->Overflow.destinationCombo->currentText(), "HOT");
    form->QueueUpdateButton->click();
    answers_.clear();
    answers_.push(ModalResult::Ok);
    form->CloseButton->click();
    EXPECT_EQ(column(1, "SELECT Overflow_Destination_Type || '/' || Overflow_Destination FROM "
                        "Queue_Overflow_Details WHERE Overflow_Type = 'OFEMG'"),
              std::vector<std::string>{"RAGT/AGT000090"});
}

// An agent of the call distribution, as the user editor leaves one.
class AcdEditorSkills : public AcdEditorForm {
protected:
    // Writes the two rows an agent needs here, the details and the options with QDX_Ind set. The
    // reference doubles as the login name, which keeps login names distinct.
    void addAgent(const std::string& ref, const std::string& name) {
        exec("INSERT INTO Agent_Details (Agent_Unique_Ref, Login_Type, Login_Name, Full_Name) VALUES ('" +
             ref + "', 'AGT', '" + ref + "', '" + name + "')");
        exec("INSERT INTO Agent_Options (Agent_Unique_Ref, QDX_Ind) VALUES ('" + ref + "', 'Y')");
    }
    // Returns the first row whose column 0 equals the caption, or -1 when there is none.
    static int rowOf(const TEditorRows& rows, const std::string& caption) {
        for (int i = 0; i < rows.Count(); ++i)
            if (rows.CellText(i, 0) == caption)
                return i;
        return -1;
    }
    // The row is looked up in the editor's rows and then selected by number in the view, so both
    // must list the same things in the same order. A missing caption reaches selectRow() as -1.
    static void pick(platform::ui::TableView& view, const TEditorRows& rows, const std::string& caption) {
        view.setFocus();
        view.selectRow(rowOf(rows, caption));
    }
    // Gives one column from top to bottom, so a single comparison covers the values, their order
    // and the number of rows.
    static std::vector<std::string> cells(const TEditorRows& rows, int column) {
        std::vector<std::string> out;
        for (int i = 0; i < rows.Count(); ++i)
            out.push_back(rows.CellText(i, column));
        return out;
    }
};

TEST_P(AcdEditorSkills, AnAgentGivenASkillAtALevelHoldsItAfterOKAndReopening) {
    addAgent("AGT000001", "Ann Agent");
    addAgent("AGT000002", "Bob Agent");
    TQDXConfigForm* form = openEditor();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    platform::ui::saveScreenshot(*main_, "acd_editor_skills");
    // The caption has two blanks between the words and must be written the same way here.
    clickTab(*form->PageControl1, "Agent  Skills");
    TQDXConfigEditor& editor = form->Editor();
    EXPECT_EQ(cells(editor.AgentRows(), 1), (std::vector<std::string>{"No skills", "No skills"}));
    EXPECT_EQ(cells(editor.AvailableSkillRows(), 0), (std::vector<std::string>{"Billing", "Support"}));
    // Nothing is picked in the list of available skills yet, so there is nothing to add; the
    // button wakes up with the first selection.
    EXPECT_FALSE(form->AddAgentSkillButton->isEnabled());
    pick(*form->AgentSkillsAvailableListView, editor.AvailableSkillRows(), "Support");
    ASSERT_TRUE(form->AddAgentSkillButton->isEnabled());
    // The level is chosen before the skill is added, and the new row takes it over.
    choose(*form->SkillLevelCombo, "Medium");
    form->AddAgentSkillButton->click();
    EXPECT_EQ(cells(editor.AgentSkillRows(), 1), std::vector<std::string>{"Medium"});
    // Column 1 of an agent's row goes from "No skills" to the number of skills, before anything is
    // applied.
    EXPECT_EQ(editor.AgentRows().CellText(0, 1), "1");
    // A level change shows in the row at once.
    pick(*form->AgentSkillsListView, editor.AgentSkillRows(), "Support");
    // With a row of the agent's own skills selected, the same combo box changes that row's level
    // and no longer serves a coming one.
    choose(*form->SkillLevelCombo, "Low");
    EXPECT_EQ(editor.AgentSkillRows().CellText(0, 1), "Low");
    choose(*form->SkillLevelCombo, "Medium");
    EXPECT_TRUE(form->AgentSkillUpdateButton->isEnabled());
    platform::ui::saveScreenshot(*main_, "acd_editor_agent_skills");
    form->AgentSkillUpdateButton->click();
    answers_.clear();
    answers_.push(ModalResult::Ok);
    form->CloseButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kRestartMessage});
    // The table holds the level as a number: "Medium" is stored as 5.
    EXPECT_EQ(column(1, "SELECT Agent_Unique_Ref || '/' || Skill_Unique_Ref || '/' || CAST(Skill_Level AS "
                        "VARCHAR(9)) FROM Agent_Skills"),
              std::vector<std::string>{"AGT000001/SKL000002/5"});

    form = openEditor();
    ASSERT_NE(form, nullptr);
    clickTab(*form->PageControl1, "Agent  Skills");
    // Read from a new editor, so the count and level come from the tables. Bob was never touched
    // and still has none.
    EXPECT_EQ(cells(form->Editor().AgentRows(), 1), (std::vector<std::string>{"1", "No skills"}));
    EXPECT_EQ(form->Editor().AgentSkillRows().CellText(0, 0), "Support");
    EXPECT_EQ(form->Editor().AgentSkillRows().CellText(0, 1), "Medium");
}

TEST_P(AcdEditorSkills, SkillsInUseStayAndAnAgentsUnappliedSkillsAreRevertedOnBothSides) {
    addAgent("AGT000001", "Ann Agent");
    addAgent("AGT000002", "Bob Agent");
    // System_Skill 'Y' sets this skill apart: the editor keeps it out of its lists but still
    // counts it for the agent who holds it.
    exec("INSERT INTO Skill_Details (Skill_Unique_Ref, Skill_Name, Skill_Description, Skill_Priority, "
         "System_Skill, Skill_Process_Type) VALUES ('SKL000003', 'Overflow', 'System', 1, 'Y', 'TEL')");
    exec("INSERT INTO Agent_Skills (Agent_Unique_Ref, Skill_Unique_Ref, Skill_Level) VALUES ('AGT000001', "
         "'SKL000001', 1)");
    exec("INSERT INTO Agent_Skills (Agent_Unique_Ref, Skill_Unique_Ref, Skill_Level) VALUES ('AGT000002', "
         "'SKL000003', 1)");
    // Only a call queue names "Support".
    exec("INSERT INTO Queue_Details (Queue_Unique_Ref, Queue_Name, Queue_Type) VALUES ('QUE000001', 'Sales "
         "Call "
         "Queue', 'CALLQ')");
    exec("INSERT INTO Queue_Skills (Queue_Unique_Ref, Skill_Unique_Ref, Skill_Level) VALUES ('QUE000001', "
         "'SKL000002', 1)");
    TQDXConfigForm* form = openEditor();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    TQDXConfigEditor& editor = form->Editor();
    // The system skill is not listed.
    EXPECT_EQ(cells(editor.SkillRows(), 0), (std::vector<std::string>{"Billing", "Support"}));
    pick(*form->SkillsListView, editor.SkillRows(), "Support");
    EXPECT_EQ(form->SkillNameEdit->text(), "Support");
    answers_.clear();
    // The refusal comes after the question, not in its place: the use of the skill is checked only
    // once the deletion has been confirmed.
    form->SkillDeleteButton->click();
    EXPECT_EQ(asked(), (std::vector<std::string>{"Are you sure you want to delete the selected Skill?",
                                                 "This skill is used by queue and cannot be deleted."}));
    EXPECT_EQ(editor.SkillRows().Count(), 2);

    clickTab(*form->PageControl1, "Agent  Skills");
    // Bob holds only a system skill: it is counted, and not listed.
    EXPECT_EQ(cells(editor.AgentRows(), 1), (std::vector<std::string>{"1", "1"}));
    pick(*form->AgentsWithSkillsListView, editor.AgentRows(), "Bob Agent");
    EXPECT_EQ(editor.AgentSkillRows().Count(), 0);
    pick(*form->AgentsWithSkillsListView, editor.AgentRows(), "Ann Agent");
    pick(*form->AgentSkillsListView, editor.AgentSkillRows(), "Billing");
    answers_.clear();
    answers_.push(ModalResult::No);
    // Billing is Ann's only skill, so removing it would leave her with none. That is asked first,
    // and a No keeps the row.
    form->RemoveAgentSkillbutton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kNoSkillsQuestion});
    EXPECT_EQ(cells(editor.AgentSkillRows(), 0), std::vector<std::string>{"Billing"});

    pick(*form->AgentSkillsAvailableListView, editor.AvailableSkillRows(), "Support");
    form->AddAgentSkillButton->click();
    EXPECT_EQ(editor.AgentRows().CellText(0, 1), "2");
    // Kept as a pointer and read again after the revert, to watch the skill's own list of agents
    // go from one entry back to none.
    TQDXSkillDetails* support = editor.Graph()->Skills.FindByName("Support");
    EXPECT_EQ(support->AgentSkills.size(), 1u);
    answers_.clear();
    answers_.push(ModalResult::Yes);
    // Moving to another agent is what brings up the question about Ann's unapplied skill. Yes
    // takes the skill back, and the selection then goes on to Bob.
    pick(*form->AgentsWithSkillsListView, editor.AgentRows(), "Bob Agent");
    EXPECT_EQ(asked(),
              std::vector<std::string>{
                  "The current agent skill details have been changed.\n\rDo you want to abandon changes?"});
    EXPECT_EQ(editor.CurrentAgent()->FullName, "Bob Agent");
    EXPECT_EQ(editor.AgentRows().CellText(0, 1), "1");
    const TQDXAgentDetails* ann = editor.Graph()->Agents.FindByRef("AGT000001");
    ASSERT_EQ(ann->Skills.Count(), 1);
    EXPECT_EQ(ann->Skills.Items(0)->Skill->SkillName, "Billing");
    // The skill no longer lists the agent, and the reverted link is the one its skill lists.
    EXPECT_TRUE(support->AgentSkills.empty());
    const TQDXSkillDetails* billing = editor.Graph()->Skills.FindByName("Billing");
    ASSERT_EQ(billing->AgentSkills.size(), 1u);
    // Compares addresses, not contents. An agent's skill is one link object reached from both the
    // agent and the skill, so a revert that rebuilt the agent's side alone would leave the skill
    // pointing at an old link.
    EXPECT_EQ(billing->AgentSkills[0], ann->Skills.Items(0));
}

TEST_P(AcdEditorSkills, AlarmThresholdsAreCheckedAndAnAlarmAloneRewritesItsQueue) {
    TQDXConfigForm* form = openEditor();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    clickTab(*form->PageControl1, "Queue Alarm Defaults");
    // An alarm belongs to a queue, so a site with no queue has the whole page disabled.
    EXPECT_FALSE(form->AlarmGroupBox->isEnabled());
    EXPECT_FALSE(form->AlarmQCombo->isEnabled());
    EXPECT_FALSE(form->AlarmListView->isEnabled());
    clickTab(*form->PageControl1, "Queues");
    newQueue(*form, "Sales", "2000");
    answers_.clear();
    answers_.push(ModalResult::Ok);
    // The queue is saved and the editor opened again, so that the alarm is the only change left
    // for the second save.
    form->CloseButton->click();
    asked();

    form = openEditor();
    ASSERT_NE(form, nullptr);
    clickTab(*form->PageControl1, "Queue Alarm Defaults");
    ASSERT_TRUE(form->AlarmGroupBox->isEnabled());
    EXPECT_EQ(form->AlarmQCombo->currentText(), "Sales");
    form->AlarmListView->setFocus();
    // Row 1 is a kind that counts calls, and Alarms[1] is the same entry behind it: rows and
    // alarms share their index. Such a kind is typed into ThresholdEdit.
    form->AlarmListView->selectRow(1);
    EXPECT_TRUE(form->ThresholdEdit->isVisible());
    answers_.clear();
    struct Refusal {
        const char* typed;
        const char* text;
    };
    for (const Refusal& r :
         {Refusal{"-5", "Threshold value cannot be a negitive value. Please enater a valid number."},
          Refusal{"1a", "Threshold value must be a numeric value. Please enter a valid number."}}) {
        retype(*form->ThresholdEdit, r.typed);
        form->AlrmUpdButton->click();
        EXPECT_EQ(asked(), std::vector<std::string>{r.text}) << r.typed;
        // The refused text must not reach the alarm, which still has the threshold it started
        // with.
        EXPECT_EQ(form->Editor().AlarmQueue()->Alarms[1].Threshold, 0);
    }
    const auto colour = [](const QWidget* w, QPalette::ColorRole role) { return w->palette().color(role); };
    // Puts a ready answer in place of the colour dialog, which would otherwise wait for a user. An
    // optional without a value would stand for a cancelled dialog.
    form->ColorDialog1 = [](const QColor&) { return std::optional<QColor>(QColor(0, 0, 255)); };
    form->BackColButton->click();
    EXPECT_EQ(colour(form->BackPanel, QPalette::Window), QColor(0, 0, 255));
    // The font panel takes the chosen background as well, so that the font colour is seen on the
    // colour it will have behind it. Choosing the font colour changes only the text of that panel.
    EXPECT_EQ(colour(form->FontPanel, QPalette::Window), QColor(0, 0, 255));
    form->ColorDialog1 = [](const QColor&) { return std::optional<QColor>(QColor(0, 255, 0)); };
    form->FontColButton->click();
    EXPECT_EQ(colour(form->FontPanel, QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_EQ(colour(form->BackPanel, QPalette::Window), QColor(0, 0, 255));
    retype(*form->ThresholdEdit, "12");
    form->AlrmUpdButton->click();
    EXPECT_TRUE(asked().empty());
    // A time kind shows its seconds split.
    form->AlarmListView->selectRow(7);
    // A kind measured in time hides the number box and uses minutes and seconds: 2 and 5 make 125
    // seconds.
    EXPECT_FALSE(form->ThresholdEdit->isVisible());
    form->ThresMinUD->setValue(2);
    form->ThresSecUD->setValue(5);
    form->AlrmUpdButton->click();
    platform::ui::saveScreenshot(*main_, "acd_editor_queue_alarms");
    answers_.clear();
    answers_.push(ModalResult::Ok);
    form->CloseButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kRestartMessage});
    // Colours are stored with blue in the high byte: blue (0, 0, 255) is 255 * 65536 = 16711680
    // and green (0, 255, 0) is 255 * 256 = 65280. 12 is the count typed above and 125 the two
    // minutes and five seconds.
    EXPECT_EQ(column(1, "SELECT CAST(Calls_Waiting_Limit_Threshold AS VARCHAR(9)) || '/' || "
                        "CAST(Calls_Waiting_Limit_Back_Colour AS VARCHAR(9)) || '/' || "
                        "CAST(Calls_Waiting_Limit_Font_Colour AS VARCHAR(9)) || '/' || "
                        "CAST(Ring_Average_Wait_Threshold AS VARCHAR(9)) FROM Queue_Details WHERE "
                        "Queue_Type = 'ACDQ'"),
              std::vector<std::string>{"12/16711680/65280/125"});
}

TEST_P(AcdEditorSkills, AFilterIsMadeWithItsFirstAcceptedItemAndTheLocationRowStays) {
    // Three filter types are set up, but the type list offers two: "QUEM" belongs to the queue's
    // location and cannot be added by hand.
    exec("INSERT INTO Reason_Codes (Reason_Unique_Ref, Reason_Type, Reason_Code, Reason_Description, "
         "Reason_Permanent) VALUES ('RSN000001', 'QFL', 'DDIM', 'DDI Match Filter', 'Y')");
    exec("INSERT INTO Reason_Codes (Reason_Unique_Ref, Reason_Type, Reason_Code, Reason_Description, "
         "Reason_Permanent) VALUES ('RSN000002', 'QFL', 'DIVIN', 'Divert internal call filter', 'Y')");
    exec("INSERT INTO Reason_Codes (Reason_Unique_Ref, Reason_Type, Reason_Code, Reason_Description, "
         "Reason_Permanent) VALUES ('RSN000003', 'QFL', 'QUEM', 'Queue Location Filter', 'Y')");
    exec("INSERT INTO Resource_Groups (Resource_Group_Unique, Resource_Group_Description, "
         "Access_Group_Unique) "
         "VALUES ('RGP000001', 'Main Site', '')");
    exec("INSERT INTO Main_Device_Group_List (Device_Unique_Ref, Device_Name, Device_Type, "
         "Resource_Group_Unique, "
         "Access_Group_Unique) VALUES ('DEV000001', '3000', 'PREQ', 'RGP000001', '')");
    // The database name in the path keeps runs on different databases out of each other's log.
    const std::filesystem::path logDir =
        std::filesystem::temp_directory_path() / ("acd_filters_" + config_.database);
    std::filesystem::create_directories(logDir);
    // The lines of the log are counted at the end, so a log left by an earlier run would spoil the
    // count.
    std::filesystem::remove(logDir / "op.log");
    context_.OpLog = std::make_unique<TOpLogFile>(logDir, "op.log");
    TQDXConfigForm* form = openEditor();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    clickTab(*form->PageControl1, "Queues");
    EXPECT_EQ(asked(), std::vector<std::string>{});
    newQueue(*form, "Sales", "2000");
    EXPECT_FALSE(form->Editor().Pending(PendingKind::Queue));
    EXPECT_EQ(asked(), std::vector<std::string>{});
    form->QueueNewButton->click();
    QTest::keyClicks(form->QueueNameEdit, "Help");
    QTest::keyClicks(form->QueueLocationEdit, "2001");
    // The first queue already has the skill the form offered, and a skill serves one queue only.
    choose(*form->QueueSkillSelectCombo, "Support");
    form->QueueUpdateButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{});
    clickTab(*form->PageControl1, "Call Filters");
    TQDXConfigEditor& editor = form->Editor();
    EXPECT_EQ(cells(editor.FilterTypeRows(), 0),
              (std::vector<std::string>{"DDI Match Filter", "Divert internal call filter"}));
    pick(*form->QueuesWithFiltersListView, editor.FilterQueueRows(), "Sales");
    ASSERT_EQ(editor.FilterItemRows().Count(), 1);
    EXPECT_EQ(editor.FilterItemRows().CellText(0, 0), "Queue Location Filter");
    // The location row is given a resource group although the test chose none.
    EXPECT_EQ(editor.FilterItemRows().CellText(0, 3), "Main Site");
    // Filters hang on the call queue, not on the queue picked in the list, so the checks below
    // look here.
    TQDXQueueDetails* callQueue = editor.FilterCallQueue();
    ASSERT_NE(callQueue, nullptr);

    pick(*form->FiltersListView, editor.FilterTypeRows(), "DDI Match Filter");
    ASSERT_TRUE(form->NewFilterItemButton->isEnabled());
    form->NewFilterItemButton->click();
    // Refused first items leave no filter behind.
    struct Refusal {
        const char* typed;
        const char* text;
    };
    // The filter is made only when its first item is accepted. Making it as soon as New is clicked
    // would leave an empty filter on the queue after a refusal.
    for (const Refusal& r :
         {Refusal{"", "Filter number must not be blank.\n\rPlease set a value for filter number."},
          Refusal{"50a1",
                  "Filter number must not contain non numeric characters.\n\rPlease enter a valid number"}}) {
        retype(*form->FilterNumberEdit, r.typed);
        form->UpDateFilterButton->click();
        EXPECT_EQ(asked(), std::vector<std::string>{r.text}) << r.typed;
        EXPECT_EQ(callQueue->Filters->Count(), 0);
    }
    retype(*form->FilterNumberEdit, "5001");
    form->UpDateFilterButton->click();
    EXPECT_TRUE(asked().empty());
    ASSERT_EQ(callQueue->Filters->Count(), 1);
    const TQDXQueueFilter* ddi = callQueue->Filters->Items(0);
    EXPECT_EQ(ddi->FilterDesc, "DDI Match Filter");
    EXPECT_EQ(ddi->ProcessType, "TEL");
    // The type already has a filter on this queue, so the second number joins it: still one
    // filter, now with two items.
    pick(*form->FiltersListView, editor.FilterTypeRows(), "DDI Match Filter");
    form->NewFilterItemButton->click();
    retype(*form->FilterNumberEdit, "5002");
    form->UpDateFilterButton->click();
    EXPECT_EQ(callQueue->Filters->Count(), 1);
    EXPECT_EQ(ddi->Items.Count(), 2);
    // Three rows: the location row and the two numbers 5001 and 5002.
    EXPECT_EQ(editor.FilterItemRows().Count(), 3);

    // A divert filter may serve one queue only; its number may be blank.
    pick(*form->FiltersListView, editor.FilterTypeRows(), "Divert internal call filter");
    form->NewFilterItemButton->click();
    form->UpDateFilterButton->click();
    EXPECT_TRUE(asked().empty());
    // The divert item was applied, so nothing is pending and changing the queue asks nothing.
    pick(*form->QueuesWithFiltersListView, editor.FilterQueueRows(), "Help");
    EXPECT_TRUE(asked().empty());
    pick(*form->FiltersListView, editor.FilterTypeRows(), "Divert internal call filter");
    form->NewFilterItemButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{"You cannot use this filter as it is already being used."});
    // The refusal comes at New, before any item is begun, so there is nothing to abandon
    // afterwards.
    EXPECT_FALSE(editor.FilterItemIsNew());

    pick(*form->QueuesWithFiltersListView, editor.FilterQueueRows(), "Sales");
    pick(*form->AllFiltersListView, editor.FilterItemRows(), "Queue Location Filter");
    form->FilterPropertyDeleteButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{"You cannot delete the queue location filter."});
    // The location row can be edited, but it must keep a resource group. The refused choice stays
    // in the box as a pending edit, which the next steps need.
    choose(*form->ResourceGroupComboBox, "None");
    form->UpDateFilterButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{
                           "Queue DDI match filters must have a resource group assigned to them."});
    platform::ui::saveScreenshot(*main_, "acd_editor_call_filters");
    // The number is in column 1. Captions cannot be used here, because both DDI items carry the
    // same one.
    const auto pickNumber = [&](const std::string& number) {
        for (int i = 0; i < editor.FilterItemRows().Count(); ++i)
            if (editor.FilterItemRows().CellText(i, 1) == number)
                form->AllFiltersListView->selectRow(i);
    };
    // The refused edit is pending: another item row asks first, and No keeps the edit on its row.
    const int edited = editor.FilterItemRow();
    const std::string kFilterItemQuestion =
        "The current filter item details have been changed.\n\rDo you want to abandon changes?";
    answers_.push(ModalResult::No);
    pickNumber("5002");
    EXPECT_EQ(asked(), std::vector<std::string>{kFilterItemQuestion});
    EXPECT_EQ(editor.FilterItemRow(), edited);
    // The list had already moved to the clicked row when the question came. After the No it must
    // be set back, or the fields would show one item and the list another.
    EXPECT_EQ(form->AllFiltersListView->currentRow(), edited);
    EXPECT_EQ(form->ResourceGroupComboBox->currentText().toStdString(), "None");
    answers_.push(ModalResult::Yes);
    pickNumber("5002");
    EXPECT_EQ(asked(), std::vector<std::string>{kFilterItemQuestion});
    // Deleting one of two items keeps the filter; deleting the last removes it.
    form->FilterPropertyDeleteButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{"Are you sure you want to delete the selected Call Filter?"});
    // The same filter object must remain, not one made again from the item that is left.
    ASSERT_EQ(FindQueueFilterByType(*callQueue->Filters, "DDIM"), ddi);
    EXPECT_EQ(ddi->Items.Count(), 1);
    pickNumber("5001");
    form->FilterPropertyDeleteButton->click();
    EXPECT_EQ(FindQueueFilterByType(*callQueue->Filters, "DDIM"), nullptr);
    // The location row and the divert item are left; the two DDI numbers are gone.
    EXPECT_EQ(editor.FilterItemRows().Count(), 2);
    answers_.clear();
    answers_.push(ModalResult::Ok);
    form->CloseButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kRestartMessage});
    // Each of the two queues has its own "QUEM" filter, and Sales has the "DIVIN" filter besides.
    // The DDI filter was made and removed before the save and never reaches the table.
    EXPECT_EQ(column(1, "SELECT Filter_Type FROM Queue_Filters ORDER BY Filter_Type"),
              (std::vector<std::string>{"DIVIN", "QUEM", "QUEM"}));
    // Closes the log so that its lines are written out before the file is read.
    context_.OpLog.reset();
    std::ifstream log(logDir / "op.log");
    int made = 0;
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
    // The call queue's reference in the prefix leaves out lines about other queues.
    for (std::string line; std::getline(log, line);)
        made += line.rfind("UpDateFilterButtonClick() : CurrentQueue=" + callQueue->QueueRef, 0) == 0 ? 1 : 0;
    EXPECT_EQ(made, 2); // the "DDIM" filter and the "DIVIN" filter, each once
    std::filesystem::remove_all(logDir);
}

TEST_P(AcdEditorSkills, TemplateNamesAreUniqueAndTheEditorListsOnlyItsOwnTemplates) {
    // Three templates of type "CALL" and one of type "DATA". The editor must list the first three
    // only and must leave the fourth in the table when it saves.
    const char* templates[][3] = {{"STM000001", "Alpha", "CALL"},
                                  {"STM000002", "Beta", "CALL"},
                                  {"STM000003", "Gamma", "CALL"},
                                  {"STM000004", "Web Set", "DATA"}};
    for (const auto& t : templates) {
        exec(std::string(
                 "INSERT INTO Skill_Templates (Skill_Template_Ref, Skill_Template_Desc, Skill_Template_Type, "
                 "Skill_Default_Template) VALUES ('") +
             t[0] + "', '" + t[1] + "', '" + t[2] + "', 'N')");
        exec(std::string(
                 "INSERT INTO Skill_Templates_Items (Skill_Template_Ref, Skill_Unique_Ref, Skill_Level) "
                 "VALUES ('") +
             t[0] + "', 'SKL000002', 5)");
    }
    TQDXConfigForm* form = openEditor();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    clickTab(*form->SkillsSetTemplateSubPageControl, "Skill Set Template");
    TQDXConfigEditor& editor = form->Editor();
    EXPECT_EQ(cells(editor.TemplateRows(), 0), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    // Every template was given Support at level 5, which is shown as "Medium".
    EXPECT_EQ(cells(editor.TemplateSkillRows(), 1), std::vector<std::string>{"Medium"});

    // A new name is compared with its letter case.
    form->cmdNewTemplate->click();
    QTest::keyClicks(form->txtTemplateName, "Alpha");
    pick(*form->AgentTemplateAvailableSkillsListView, editor.TemplateAvailableRows(), "Billing");
    form->cmdTemplateSkillAdd->click();
    answers_.clear();
    form->cmdUpdateTemplate->click();
    EXPECT_EQ(asked(), std::vector<std::string>{"Skill set template name cannot be duplicated."});
    EXPECT_EQ(editor.TemplateRows().Count(), 3);
    // The refused template is still in the fields with its skill, so only the name is typed again.
    // "alpha" and "Alpha" count as different names.
    retype(*form->txtTemplateName, "alpha");
    form->cmdUpdateTemplate->click();
    EXPECT_TRUE(asked().empty());
    EXPECT_EQ(cells(editor.TemplateRows(), 0), (std::vector<std::string>{"Alpha", "Beta", "Gamma", "alpha"}));

    // A rename onto another name needs a change of skills.
    pick(*form->TemplatesListView, editor.TemplateRows(), "Beta");
    TSkillTemplate* beta = editor.CurrentTemplate();
    ASSERT_EQ(beta->TemplateRef, "STM000002");
    retype(*form->txtTemplateName, "Gamma");
    form->cmdUpdateTemplate->click();
    EXPECT_EQ(asked(), std::vector<std::string>{"Skill set template name cannot be duplicated."});
    // The refused Update must leave the template as it was, in its name and its skills alike.
    EXPECT_EQ(beta->Description, "Beta");
    EXPECT_EQ(beta->Items.Count(), 1);
    pick(*form->AgentTemplateAvailableSkillsListView, editor.TemplateAvailableRows(), "Billing");
    // The typed name stays "Gamma"; one skill more is the only difference from the refused try.
    // From here two templates bear that name and only their references tell them apart.
    form->cmdTemplateSkillAdd->click();
    form->cmdUpdateTemplate->click();
    EXPECT_TRUE(asked().empty());
    EXPECT_EQ(beta->Description, "Gamma");
    EXPECT_EQ(beta->Items.Count(), 2);
    platform::ui::saveScreenshot(*main_, "acd_editor_skill_templates");

    // An unapplied template edit: another main page asks first, and No stays with the edit.
    const std::string kTemplateQuestion =
        "The current skill template have been changed.\n\rDo you want to abandon changes?";
    const int skillsPage = form->PageControl1->activePage();
    pick(*form->AssignedSkillTemplateListView, editor.TemplateSkillRows(), "Billing");
    // Takes one of the two skills out of the shown list only; beta itself keeps both until Update
    // is clicked.
    form->cmdTemplateSkillRemove->click();
    ASSERT_EQ(editor.TemplateSkillRows().Count(), 1);
    answers_.push(ModalResult::No);
    clickTab(*form->PageControl1, "Queues");
    EXPECT_EQ(asked(), std::vector<std::string>{kTemplateQuestion});
    EXPECT_EQ(form->PageControl1->activePage(), skillsPage);
    EXPECT_EQ(editor.TemplateSkillRows().Count(), 1);
    // The edit outlived the refused page change and can still be applied, which brings beta from
    // two skills down to one.
    form->cmdUpdateTemplate->click();
    EXPECT_EQ(beta->Items.Count(), 1);
    EXPECT_TRUE(asked().empty());

    // Deleting the middle row selects the one after it.
    pick(*form->TemplatesListView, editor.TemplateRows(), "Alpha");
    // Selected by number, because two rows are captioned "Gamma" and pick() would stop at the
    // first. The next line makes sure that row 1 is the intended template.
    form->TemplatesListView->selectRow(1);
    ASSERT_EQ(editor.CurrentTemplate(), beta);
    form->SSTDeleteButton->click();
    EXPECT_EQ(asked(),
              std::vector<std::string>{"Are you sure you want to delete the selected Skill Set Template?"});
    ASSERT_NE(editor.CurrentTemplate(), nullptr);
    // The reference is compared, since the deleted template and the one after it have the same
    // name.
    EXPECT_EQ(editor.CurrentTemplate()->TemplateRef, "STM000003");
    answers_.push(ModalResult::Ok);
    form->CloseButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kRestartMessage});
    // One "Gamma" is left and "Web Set" is untouched. "alpha" comes last because the expected
    // order puts capitals before small letters.
    EXPECT_EQ(column(1, "SELECT Skill_Template_Desc FROM Skill_Templates ORDER BY Skill_Template_Desc"),
              (std::vector<std::string>{"Alpha", "Gamma", "Web Set", "alpha"}));
}

TEST_P(AcdEditorSkills, ATemplateIsAppendedToOrReplacesTheSelectedAgentsSkills) {
    addAgent("AGT000001", "Ann Agent");
    addAgent("AGT000002", "Bob Agent");
    exec("INSERT INTO Skill_Details (Skill_Unique_Ref, Skill_Name, Skill_Description, Skill_Priority, "
         "System_Skill, Skill_Process_Type) VALUES ('SKL000003', 'Sales', 'Sales', 1, 'N', 'TEL')");
    // Each link text carries a skill and its level, so both agents start with Sales at 5 and
    // Support at 1. Equal starts make the difference between appending and overwriting visible.
    for (const char* agent : {"AGT000001", "AGT000002"})
        for (const char* link : {"'SKL000003', 5", "'SKL000002', 1"})
            exec(std::string(
                     "INSERT INTO Agent_Skills (Agent_Unique_Ref, Skill_Unique_Ref, Skill_Level) VALUES ('") +
                 agent + "', " + link + ")");
    exec("INSERT INTO Skill_Templates (Skill_Template_Ref, Skill_Template_Desc, Skill_Template_Type, "
         "Skill_Default_Template) VALUES ('STM000001', 'Front desk', 'CALL', 'N')");
    // The template overlaps the agents in one skill: Sales at 1, where they have 5. Billing at 9
    // is new to them.
    exec("INSERT INTO Skill_Templates_Items (Skill_Template_Ref, Skill_Unique_Ref, Skill_Level) VALUES "
         "('STM000001', 'SKL000003', 1)");
    exec("INSERT INTO Skill_Templates_Items (Skill_Template_Ref, Skill_Unique_Ref, Skill_Level) VALUES "
         "('STM000001', 'SKL000001', 9)");
    TQDXConfigForm* form = openEditor();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    clickTab(*form->SkillsSetTemplateSubPageControl, "Template Assignment");
    ASSERT_EQ(form->SkillSetTemplateAssignment->rowCount(), 2);
    // The button needs both an agent row and a template; it is enabled once both are chosen.
    EXPECT_FALSE(form->cmdTemplateAssignmentUpdate->isEnabled());
    form->SkillSetTemplateAssignment->setSelectedRow(0);
    choose(*form->cmbSkillTemplate, "Front desk");
    ASSERT_TRUE(form->cmdTemplateAssignmentUpdate->isEnabled());
    platform::ui::saveScreenshot(*main_, "acd_editor_template_assignment");
    answers_.clear();
    // Cancel is the only answer to the first click. No success box follows, and the next click
    // asks the same question again.
    answers_.push(ModalResult::Cancel);
    form->cmdTemplateAssignmentUpdate->click();
    // Yes appends to Ann's skills, and the Ok closes the success box. The later No overwrites
    // Bob's, so the two rows show both ways.
    answers_.push(ModalResult::Yes);
    answers_.push(ModalResult::Ok);
    form->cmdTemplateAssignmentUpdate->click();
    form->SkillSetTemplateAssignment->setSelectedRow(1);
    answers_.push(ModalResult::No);
    answers_.push(ModalResult::Ok);
    form->cmdTemplateAssignmentUpdate->click();
    const std::string question = "Do you want to Append Skill Sets to Agent(s)?\n\r\n\rPress 'Yes' to "
                                 "Append, 'No' to Overwrite or 'Cancel' "
                                 "to return.";
    // Collected over three clicks: a cancelled question, then question and result twice. Appending
    // and overwriting report with different texts.
    EXPECT_EQ(asked(), (std::vector<std::string>{question, question, "Agent Skills amended successfully",
                                                 question, "Agent Skill changed successfully"}));
    answers_.push(ModalResult::Ok);
    form->CloseButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kRestartMessage});
    // Ann, appended: Billing 9 comes in, Support 1 stays and Sales drops from 5 to the template's
    // 1. Bob, overwritten: only the template's Billing 9 and Sales 1 are left, and his Support is
    // gone.
    EXPECT_EQ(
        column(1, "SELECT Agent_Unique_Ref || '/' || Skill_Unique_Ref || '/' || CAST(Skill_Level AS "
                  "VARCHAR(9)) FROM Agent_Skills ORDER BY Agent_Unique_Ref, Skill_Unique_Ref"),
        (std::vector<std::string>{"AGT000001/SKL000001/9", "AGT000001/SKL000002/1", "AGT000001/SKL000003/1",
                                  "AGT000002/SKL000001/9", "AGT000002/SKL000003/1"}));
}

// Runs each test of this suite on both engines.
INSTANTIATE_TEST_SUITE_P(Engines, AcdEditorForm, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);
// The derived fixture is a suite of its own and needs its own line; it inherits the helpers of
// AcdEditorForm but not its tests.
INSTANTIATE_TEST_SUITE_P(Engines, AcdEditorSkills, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
} // namespace admin::testing
