// The web queue editor, opened from the main window's menu and driven through its widgets
// offscreen on both engines, with the boxes answered by ScriptedAnswers; the phrase upload goes to
// a real local FTP server. A screenshot of each page it builds.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "acd_editor_fixture.h"
#include "admin/base/op_log.h"
#include "admin/queues/acd_editor_form.h"
#include "admin/queues/business_hours_form.h"
#include "admin/queues/web_editor_form.h"
#include "editor_form_fixture.h"
#include "ftp_server.h"
#include "platform/ui_controls.h"
#include "platform/ui_message_box.h"
#include "platform/ui_screenshot.h"
#include "platform/ui_table_view.h"
#include "platform/ui_views.h"

namespace admin::testing {
namespace {

using platform::ui::ModalResult;

// A text as a POSIX server stores it from an ASCII upload.
std::string withoutCR(std::string text) {
    // remove() moves the characters to keep to the front and returns the new end, and erase() cuts
    // off what is left behind. "a\r\nb" becomes "a\nb".
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// The web skills, the two data filter types, and the phrases, with the two reserved entries.
class WebEditorSite : public AcdEditorSite {
protected:
    // The base part comes first because the rows added below need its database. The folder comes
    // last, so that work_ being set means the working folder was changed and has to be changed
    // back.
    void SetUp() override {
        AcdEditorSite::SetUp();
        // An assertion that fails in the base SetUp() returns from that function alone, so the
        // failure has to be asked for here before going on.
        if (::testing::Test::HasFatalFailure())
            return;
        // The process type INT is what makes these two appear in the web editor's skill list.
        // Several tests use their references to recognise the stored rows.
        for (auto [ref, name] :
             {std::pair{"SKL000011", "Sales Chat"}, std::pair{"SKL000012", "Support Chat"}})
            exec(std::string("INSERT INTO Skill_Details (Skill_Unique_Ref, Skill_Name, Skill_Description, "
                             "Skill_Priority, System_Skill, Skill_Process_Type) VALUES ('") +
                 ref + "', '" + name + "', 'Web', 1, 'N', 'INT')");
        // Both become entries in the list of filter types, and tests rely on their order: row 0 is
        // RTAG and row 1 is LABEL.
        for (auto [ref, code, text] : {std::tuple{"RSN000001", "RTAG", "Interact data"},
                                       std::tuple{"RSN000002", "LABEL", "Data label"}})
            exec(std::string("INSERT INTO Reason_Codes (Reason_Unique_Ref, Reason_Type, Reason_Code, "
                             "Reason_Description, Reason_Permanent) VALUES ('") +
                 ref + "', 'QFL', '" + code + "', '" + text + "', 'Y')");
        // The phrase file is written to the working folder: one of its own for each test.
        char tmpl[] = "/tmp/webeditor.XXXXXX";
        // mkdtemp() replaces the X characters in place, so the template has to be a writable array
        // and not a string literal.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        work_ = tmpl;
        // Taken before the change, since the working folder belongs to the whole process and the
        // next test must find the old one again.
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(work_);
    }
    void TearDown() override {
        // An empty work_ means that SetUp() stopped before the folder was made. GoogleTest calls
        // TearDown() in that case too, and there is then no folder to leave or remove.
        if (!work_.empty()) {
            // The process has to leave the folder before it is removed.
            std::filesystem::current_path(previous_);
            // With an error code remove_all() reports a failure instead of throwing, so leftovers
            // in the temporary folder do not fail a test.
            std::error_code ec;
            std::filesystem::remove_all(work_, ec);
        }
        AcdEditorSite::TearDown();
    }
    // The values are put into the SQL text as they are, so they must not contain an apostrophe. A
    // line break or a backslash goes through unchanged, and a later test depends on that.
    void addPhrase(const std::string& ref, const std::string& name, const std::string& text) {
        exec("INSERT INTO Chat_Phrases (Phrase_Unique_Ref, Phrase_Name, Phrase_Description) VALUES ('" + ref +
             "', '" + name + "', '" + text + "')");
    }
    // The two texts equal those the phrase file contains when these rows are absent, as a later
    // test shows.
    void addReservedPhrases() {
        addPhrase("PHR000001", "JoiningPhrase", "has joined Conversation.");
        addPhrase("PHR000002", "LeavingPhrase", "has left Conversation.");
    }
    std::filesystem::path work_, previous_;
};

// Opens the web editor on the data of WebEditorSite and supplies the steps its tests repeat. A
// test typically opens the form, applies changes page by page with the update buttons, and ends
// with save() or the cancel button. Applied changes reach the database only through the closing
// button, so stored rows are read after save(). Tests that upload phrases call startFtp() first.
class WebEditorForm : public EditorFormFixture<WebEditorSite, AddEditorViews> {
protected:
    TWebConfigForm* openEditor() {
        main_->Item("&Web Plexa...")->trigger();
        // Null when the current view is missing or of another type; the tests assert on it before
        // using the form.
        return dynamic_cast<TWebConfigForm*>(main_->CurrentView());
    }
    // Looks the rule up by its caption in column 0. Without a match the selection stays where it
    // was, so tests check a field afterwards or depend on the change that follows.
    static void selectOverflow(TWebConfigForm& form, const std::string& caption) {
        platform::ui::ReportView& list = *form.Overflow.list;
        for (int row = 0; row < list.rowCount(); ++row)
            if (list.cell(row, 0) == caption)
                list.setSelectedRow(row);
    }
    // Changes the selection without moving the focus, unlike the console tests' clickRow().
    static void selectRow(platform::ui::TableView& view, int row) { view.selectRow(row); }
    // A new web queue on the Queues page, applied.
    void newQueue(TWebConfigForm& form, const QString& name, const QString& skill) {
        form.QueueNewButton->click();
        // The keys are inserted into the field, which relies on the click on "New" having emptied
        // it.
        QTest::keyClicks(form.QueueNameEdit, name);
        choose(*form.QueueSkillSelectCombo, skill);
        form.QueueUpdateButton->click();
    }
    // Expects that something was applied, because the restart message is compared exactly. Box
    // texts from earlier steps have to be taken with asked() beforehand, or they would appear in
    // this comparison. The view is closed afterwards, so the form must not be used again.
    void save(TWebConfigForm& form) {
        answers_.push(ModalResult::Ok);
        form.CloseButton->click();
        EXPECT_EQ(asked(), std::vector<std::string>{kRestartMessage});
        EXPECT_EQ(main_->CurrentView(), nullptr);
    }
    // The phrase page with the upload fields filled for the local server.
    void fillUpload(TWebConfigForm& form, const std::string& password, const std::string& path) {
        // The port is known once the server runs, so startFtp() has to come before this. It is set
        // on the editor directly, while the other settings go in through their fields.
        form.Editor().FtpPort = ftp_.port();
        // retype() replaces the text, so this helper can be called again in one test with another
        // password or path.
        retype(*form.WebServerEdit, "127.0.0.1");
        retype(*form.UserNameEdit, FtpServer::kUser);
        retype(*form.UserPasswordEdit, QString::fromStdString(password));
        retype(*form.TxtWebPath, QString::fromStdString(path));
    }
    void startFtp() {
        std::string error;
        // Gives the server the one folder "chat", which is why an upload to another folder name
        // fails.
        ASSERT_TRUE(ftp_.start(&error, {"chat"})) << error;
    }
    // Each test has its own, as GoogleTest builds a new fixture object per test. It listens only
    // in the tests that start it.
    FtpServer ftp_;
};

// Creates a queue with just a name and a skill and follows it into four places: the queue and its
// call queue, the link between them, their skills and the overflow rules.
TEST_P(WebEditorForm, ANewWebQueueIsStoredWithItsCallQueueAndDefaultOverflows) {
    TWebConfigForm* form = openEditor();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    // The two spaces before the dash belong to the title and are part of the comparison.
    EXPECT_NE(main_->windowTitle().toStdString().find("Web Plexa Configuration  - Database "),
              std::string::npos);
    EXPECT_EQ(form->CallBackRetriesEdit->text(), "03"); // no scheduler user: the defaults
    EXPECT_EQ(form->UnansweredRetryMins->text(), "10");
    EXPECT_FALSE(form->LoginUpdateButton->isEnabled());
    platform::ui::saveScreenshot(*main_, "web_editor_general");
    clickTab(*form->PageControl1, "Skills");
    EXPECT_EQ(form->Editor().SkillRows().Count(), 2); // the "TEL" skills are the ACD editor's
    platform::ui::saveScreenshot(*main_, "web_editor_skills");
    clickTab(*form->PageControl1, "Queues");
    ASSERT_EQ(form->PageControl1->currentIndex(), 3);
    form->QueueNewButton->click();
    EXPECT_FALSE(form->QueueUpdateButton->isEnabled()); // nothing typed yet
    // The rules are present before anything is applied, and the same four are counted in the
    // database at the end.
    EXPECT_EQ(form->Overflow.list->rowCount(), 4);
    QTest::keyClicks(form->QueueNameEdit, "Chat");
    choose(*form->QueueSkillSelectCombo, "Sales Chat");
    ASSERT_TRUE(form->QueueUpdateButton->isEnabled());
    form->QueueUpdateButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{});
    // The call queue stored along with it is not listed as a row.
    ASSERT_EQ(form->Editor().QueueRows().Count(), 1);
    selectOverflow(*form, "Max Calls");
    platform::ui::saveScreenshot(*main_, "web_editor_queues_overflows");
    save(*form);

    // This form is filled from the database, so the values below have been through a save and a
    // load.
    form = openEditor();
    ASSERT_NE(form, nullptr);
    clickTab(*form->PageControl1, "Queues");
    // No row is selected by the test: entering the page shows the first queue by itself.
    EXPECT_EQ(form->QueueNameEdit->text(), "Chat");
    EXPECT_EQ(form->QueueSkillSelectCombo->currentText(), "Sales Chat");
    clickTab(*form->PageControl1, "Data Filters");
    platform::ui::saveScreenshot(*main_, "web_editor_data_filters");
    clickTab(*form->PageControl1, "Chat Phrases");
    platform::ui::saveScreenshot(*main_, "web_editor_chat_phrases");
    clickTab(*form->PageControl1, "Break Hours");
    platform::ui::saveScreenshot(*main_, "web_editor_break_hours");
    // No answer is queued, since looking through the pages has changed nothing that could be asked
    // about.
    form->CancelButton->click();

    // One queue in the editor gives two rows, the queue itself and a companion with " Call Queue"
    // added to its name, both with the same process type.
    EXPECT_EQ(column(1,
                     "SELECT Queue_Type || '/' || Queue_Name || '/' || Queue_Process_Type FROM Queue_Details "
                     "ORDER BY Queue_Type"),
              (std::vector<std::string>{"CALLQ/Chat Call Queue/INT", "INTRQ/Chat/INT"}));
    // The self-join finds rows that point at each other. One linked pair is met from both sides,
    // so the count is 2; a link in a single direction would give 0.
    EXPECT_EQ(column(1, "SELECT COUNT(*) FROM Queue_Details a, Queue_Details b WHERE a.Queue_Unique_Link = "
                        "b.Queue_Unique_Ref AND b.Queue_Unique_Link = a.Queue_Unique_Ref"),
              std::vector<std::string>{"2"});
    // The chosen skill is stored for both queues of the pair, at level 1.
    EXPECT_EQ(column(1,
                     "SELECT q.Queue_Type || '/' || CAST(s.Skill_Level AS VARCHAR(9)) FROM Queue_Skills s, "
                     "Queue_Details q WHERE s.Queue_Unique_Ref = q.Queue_Unique_Ref AND s.Skill_Unique_Ref = "
                     "'SKL000011' ORDER BY q.Queue_Type"),
              (std::vector<std::string>{"CALLQ/1", "INTRQ/1"}));
    // The rules are read for the web queue alone, and the number of rows is compared, not their
    // types.
    EXPECT_EQ(
        column(1,
               "SELECT o.Overflow_Type FROM Queue_Overflow_Details o, Queue_Details q WHERE "
               "o.Queue_Unique_Ref = q.Queue_Unique_Ref AND q.Queue_Type = 'INTRQ' ORDER BY o.Overflow_Type")
            .size(),
        4u);
}

// A rule stored with a hot-desking agent shows the agent and is kept by an update and a save.
TEST_P(WebEditorForm, AStoredHotdeskingAgentOverflowIsShownAndKept) {
    // The login name and the full name differ on purpose of the check below, which shows that the
    // combo box displays the login name.
    exec("INSERT INTO Agent_Details (Agent_Unique_Ref, Login_Type, Login_Name, Full_Name) VALUES "
         "('AGT000090', 'AGT', 'HOT', 'Hot Desk')");
    // This option is what makes the agent a hot-desking one.
    exec("INSERT INTO Agent_Options (Agent_Unique_Ref, Hotdesking_Ind) VALUES ('AGT000090', 'Y')");
    TWebConfigForm* form = openEditor();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    clickTab(*form->PageControl1, "Queues");
    newQueue(*form, "Chat", "Sales Chat");
    save(*form);
    // The rule is changed behind the editor's back, so the form has to be closed first: the next
    // one then loads the new values. It is done in SQL so that the test starts from a stored rule
    // and not from a choice in the form.
    exec("UPDATE Queue_Overflow_Details SET Overflow_Destination_Type = 'RAGT', Overflow_Destination = "
         "'AGT000090' WHERE Overflow_Type = 'OFEMG'");

    form = openEditor();
    ASSERT_NE(form, nullptr);
    clickTab(*form->PageControl1, "Queues");
    selectOverflow(*form, "Emergency");
    // The stored type and reference have to come back as a caption and the login name "HOT".
    EXPECT_EQ(form->Overflow.typeCombo->currentText(), "Hotdesking agent");
    EXPECT_EQ(form->Overflow.destinationCombo->currentText(), "HOT");
    // Renaming the queue has nothing to do with the rule. It makes the queue modified, so that its
    // update and save have to deal with the rule while it is left alone.
    retype(*form->QueueNameEdit, "Chat Two");
    ASSERT_TRUE(form->QueueUpdateButton->isEnabled());
    form->QueueUpdateButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{});
    save(*form);
    // The type and reference are as they were put in. One row comes back, so the call queue has no
    // rule of this type of its own.
    EXPECT_EQ(column(1, "SELECT Overflow_Destination_Type || '/' || Overflow_Destination FROM "
                        "Queue_Overflow_Details WHERE Overflow_Type = 'OFEMG'"),
              std::vector<std::string>{"RAGT/AGT000090"});
}

// Collects four refusals in one session: deleting a skill in use, an overflow without a
// destination, a filter value taken by another queue, and a label and content pair taken by
// another queue. The session is then saved, so the database shows that none of the refused changes
// slipped in with the accepted ones.
TEST_P(WebEditorForm, RefusedQueueSkillAndFilterChangesStoreNothing) {
    // Makes "Support Chat" a skill in use through a template, with no queue or agent involved at
    // that point.
    exec("INSERT INTO Skill_Templates (Skill_Template_Ref, Skill_Template_Desc, Skill_Template_Type, "
         "Skill_Default_Template) VALUES ('STP000001', 'Chat team', 'DATA', 'N')");
    exec("INSERT INTO Skill_Templates_Items (Skill_Template_Ref, Skill_Unique_Ref, Skill_Level) VALUES "
         "('STP000001', 'SKL000012', 1)");
    TWebConfigForm* form = openEditor();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    // A skill named only by a "DATA" template stays.
    clickTab(*form->PageControl1, "Skills");
    selectRow(*form->SkillsListView, 1);
    // Guards the row number, since the deletion must be tried on the skill the template names.
    ASSERT_EQ(form->SkillNameEdit->text(), "Support Chat");
    // The answers are used in the order they were queued: "Yes" confirms the deletion, "Ok" closes
    // the refusal.
    answers_.push(ModalResult::Yes);
    answers_.push(ModalResult::Ok);
    form->SkillDeleteButton->click();
    EXPECT_EQ(asked(),
              (std::vector<std::string>{"Are you sure you want to delete the selected Skills?",
                                        "This skill is used by skill template and cannot be deleted."}));
    EXPECT_EQ(form->Editor().SkillRows().Count(), 2);

    // Two web queues; an overflow to a web queue without a destination is refused.
    clickTab(*form->PageControl1, "Queues");
    newQueue(*form, "Chat", "Sales Chat");
    newQueue(*form, "Help", "Support Chat");
    ASSERT_EQ(form->Editor().QueueRows().Count(), 2);
    selectOverflow(*form, "Max Call Waiting Time");
    choose(*form->Overflow.typeCombo, "Web Queue");
    // A newly chosen type starts without a destination, and that is the state the refusal is
    // about.
    ASSERT_EQ(form->Overflow.destinationCombo->currentText(), "None");
    EXPECT_TRUE(form->QueueUpdateButton->isEnabled());
    answers_.push(ModalResult::Ok);
    form->QueueUpdateButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{"You must specify a forward destination."});
    EXPECT_TRUE(form->Editor().Pending(WebPending::Queue)); // not applied

    // An "RTAG" item of one queue's call queue cannot go on the other's.
    answers_.push(ModalResult::Yes); // abandon the refused queue change
    // Leaving the page with the refused change still pending raises the question that the queued
    // "Yes" answers.
    clickTab(*form->PageControl1, "Data Filters");
    // Takes that question out of the record, so the empty comparison below starts clean.
    asked();
    ASSERT_EQ(form->Editor().FilterQueueRows().Count(), 2);
    selectRow(*form->QueuesWithFiltersListView, 0);
    selectRow(*form->FiltersListView, 0);
    // Confirms that row 0 is the type meant here, as the rule under test differs from the one for
    // labels.
    ASSERT_EQ(form->Editor().FilterItemType(), "RTAG");
    form->NewFilterItemButton->click();
    // The value that the other queue is refused further down.
    QTest::keyClicks(form->DataEdit, "loans");
    QTest::keyClicks(form->FilterTagEdit, "Loans");
    form->UpDateFilterButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{});
    ASSERT_EQ(form->Editor().FilterItemRows().Count(), 1);
    platform::ui::saveScreenshot(*main_, "web_editor_data_filter_item");
    // Typing only in "RoutingTag:" is no edit.
    retype(*form->FilterTagEdit, "Loans 2");
    // The item was applied and its tag alone was retyped, so the button must stay disabled.
    EXPECT_FALSE(form->UpDateFilterButton->isEnabled());
    // Moves to the other queue. No question is expected, as the retyped tag did not count as a
    // change.
    selectRow(*form->QueuesWithFiltersListView, 1);
    selectRow(*form->FiltersListView, 0);
    form->NewFilterItemButton->click();
    QTest::keyClicks(form->DataEdit, "loans");
    answers_.push(ModalResult::Ok);
    form->UpDateFilterButton->click();
    EXPECT_EQ(asked(),
              std::vector<std::string>{"This filter has already been assigned to another queue.\n\rPlease "
                                       "use a different value for data."});
    // The refused item is not in the list, even though it is still being edited.
    EXPECT_EQ(form->Editor().FilterItemRows().Count(), 0);
    // A label and content pair is one queue's; the same label with another content is not.
    const auto newLabel = [&](const QString& label, const QString& data) {
        // Selects the label type for the queue chosen by the caller, so the same steps serve both
        // queues.
        selectRow(*form->FiltersListView, 1);
        ASSERT_EQ(form->Editor().FilterItemType(), "LABEL");
        // After a refusal the item is still the new one, its fields typed again.
        if (form->NewFilterItemButton->isEnabled())
            form->NewFilterItemButton->click();
        // Both fields are replaced rather than added to, because after a refusal they still hold
        // the previous pair.
        retype(*form->DataLabelEdit, label);
        retype(*form->DataEdit, data);
        // Queued whether or not a box appears, so one "Ok" remains after a call that is accepted.
        // Three calls with one refusal leave two of them.
        answers_.push(ModalResult::Ok);
        form->UpDateFilterButton->click();
    };
    // The second queue takes the pair first, which makes the first queue the one that is refused.
    newLabel("Product", "Loans");
    EXPECT_EQ(form->Editor().FilterItemRows().Count(), 1);
    selectRow(*form->QueuesWithFiltersListView, 0);
    EXPECT_EQ(asked(), std::vector<std::string>{});
    newLabel("Product", "Loans");
    EXPECT_EQ(asked(),
              std::vector<std::string>{"This filter has already been assigned to another queue.\n\rPlease "
                                       "use a different data label or data content."});
    // Changing the content alone is enough: the refused item, still open, is accepted as "Product"
    // with "Cards". With the "loans" item from before, this queue now has two.
    newLabel("Product", "Cards");
    EXPECT_EQ(form->Editor().FilterItemRows().Count(), 2);
    // Drops the answers left over by newLabel(), so that the single one queued next belongs to the
    // restart message.
    answers_.clear();
    answers_.push(ModalResult::Ok);
    form->CloseButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kRestartMessage});

    // The skill whose deletion was refused is still stored after the save.
    EXPECT_EQ(
        column(1,
               "SELECT Skill_Name FROM Skill_Details WHERE Skill_Process_Type = 'INT' ORDER BY Skill_Name"),
        (std::vector<std::string>{"Sales Chat", "Support Chat"}));
    // The overflow to a web queue was refused and then abandoned, so no rule has a queue as its
    // destination.
    EXPECT_EQ(
        column(1, "SELECT Overflow_Type FROM Queue_Overflow_Details WHERE Overflow_Destination_Type = 'RQUE'")
            .size(),
        0u);
    // The refused items left no empty filter behind.
    EXPECT_EQ(column(1,
                     "SELECT Filter_Data || '=' || Data_Content FROM Queue_Filter_Items WHERE Filter_Data = "
                     "'Product' ORDER BY Data_Content"),
              (std::vector<std::string>{"Product=Cards", "Product=Loans"}));
    // A single "loans" row: the second queue's attempt with the same value was not stored.
    EXPECT_EQ(column(1, "SELECT Filter_Data FROM Queue_Filter_Items WHERE Filter_Data <> 'Product'"),
              std::vector<std::string>{"loans"});
    // Two filters belong to the first queue, one per type, and one to the second queue for its
    // label. A filter created for the refused "loans" item would make it four.
    EXPECT_EQ(column(1, "SELECT COUNT(*) FROM Queue_Filters"), std::vector<std::string>{"3"});
}

// Another item row asks before a pending item edit goes; No keeps the edit on its row.
TEST_P(WebEditorForm, AnotherFilterItemRowAsksBeforeAPendingItemEditGoes) {
    TWebConfigForm* form = openEditor();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    clickTab(*form->PageControl1, "Queues");
    newQueue(*form, "Chat", "Sales Chat");
    clickTab(*form->PageControl1, "Data Filters");
    asked();
    TWebConfigEditor& editor = form->Editor();
    selectRow(*form->QueuesWithFiltersListView, 0);
    // Two items of the same type for one queue. The type is selected again before each, and "New"
    // is clicked with it as the current type.
    for (const char* data : {"loans", "cards"}) {
        selectRow(*form->FiltersListView, 0);
        form->NewFilterItemButton->click();
        QTest::keyClicks(form->DataEdit, data);
        form->UpDateFilterButton->click();
    }
    ASSERT_EQ(editor.FilterItemRows().Count(), 2);
    EXPECT_EQ(asked(), std::vector<std::string>{});
    // Column 1 holds the data. The row is looked up because the list order is not assumed, and -1
    // is caught by the assertions below.
    const auto rowOf = [&](const std::string& data) {
        for (int i = 0; i < editor.FilterItemRows().Count(); ++i)
            if (editor.FilterItemRows().CellText(i, 1) == data)
                return i;
        return -1;
    };
    const int loans = rowOf("loans"), cards = rowOf("cards");
    ASSERT_GE(loans, 0);
    ASSERT_GE(cards, 0);
    selectRow(*form->AllFiltersListView, loans);
    ASSERT_EQ(editor.FilterItemRow(), loans);
    // The key is added to the stored text, so the pending value is "loans2".
    QTest::keyClicks(form->DataEdit, "2");
    ASSERT_TRUE(form->UpDateFilterButton->isEnabled());
    const std::string kQuestion =
        "The current filter item details have been changed.\n\rDo you want to abandon changes?";
    answers_.push(ModalResult::No);
    selectRow(*form->AllFiltersListView, cards);
    EXPECT_EQ(asked(), std::vector<std::string>{kQuestion});
    // The editor's row, the table's row, the text and the button are checked separately, since
    // "No" has to leave them all on the item being edited.
    EXPECT_EQ(editor.FilterItemRow(), loans);
    EXPECT_EQ(form->AllFiltersListView->currentRow(), loans);
    EXPECT_EQ(form->DataEdit->text(), "loans2");
    EXPECT_TRUE(form->UpDateFilterButton->isEnabled());
    // The same move with the other answer drops "loans2" and loads the chosen item.
    answers_.push(ModalResult::Yes);
    selectRow(*form->AllFiltersListView, cards);
    EXPECT_EQ(asked(), std::vector<std::string>{kQuestion});
    EXPECT_EQ(editor.FilterItemRow(), cards);
    EXPECT_EQ(form->DataEdit->text(), "cards");
    EXPECT_FALSE(form->UpDateFilterButton->isEnabled());
    // The two applied items are not saved yet, so leaving with the cancel button needs a "Yes" to
    // let them go.
    answers_.push(ModalResult::Yes);
    form->CancelButton->click();
    EXPECT_EQ(main_->CurrentView(), nullptr);
}

// A telephone number filter works on two tables: the filter items and the list of known numbers.
// The test uses one known number, one new number and one later edit to show when the second table
// is written.
TEST_P(WebEditorForm, ANewTelephoneNumberItemEntersANewNumberForRoutingAndLeavesAKnownOneAsItIs) {
    // Added here and not in SetUp(), so the other tests keep their two filter types.
    exec("INSERT INTO Reason_Codes (Reason_Unique_Ref, Reason_Type, Reason_Code, Reason_Description, "
         "Reason_Permanent) VALUES ('RSN000003', 'QFL', 'TNM', 'Telephone number', 'Y')");
    // The known number already has the tag "Reception", which differs from the one typed for the
    // filter below. An overwritten tag would therefore be seen.
    exec("INSERT INTO DDI_Numbers (Unique_Ref_No, DDI_Number, DDI_Tag, DDI_Stripped_No) VALUES ('DDI000001', "
         "'02015550', 'Reception', '02015550')");
    TWebConfigForm* form = openEditor();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    clickTab(*form->PageControl1, "Queues");
    newQueue(*form, "Chat", "Sales Chat");
    clickTab(*form->PageControl1, "Data Filters");
    const TEditorRows& types = form->Editor().FilterTypeRows();
    // Stays -1 if the type is missing, which the assertion after the loop catches before it is
    // used as a row.
    int tnm = -1;
    for (int row = 0; row < types.Count(); ++row)
        if (types.CellText(row, 0) == "Telephone number")
            tnm = row;
    ASSERT_GE(tnm, 0);
    // A number the table has and one it has not; an edit of a stored item enters nothing.
    for (auto [number, tag] : {std::pair{"02015550", "Chat line"}, std::pair{"02079990", "Callers"}}) {
        // Selecting the type again makes sure that "New" adds an item of this type and not of
        // another.
        selectRow(*form->FiltersListView, tnm);
        ASSERT_EQ(form->Editor().FilterItemType(), "TNM");
        form->NewFilterItemButton->click();
        QTest::keyClicks(form->DataEdit, number);
        QTest::keyClicks(form->FilterTagEdit, tag);
        form->UpDateFilterButton->click();
        // The number is printed with a failure, because both passes run through the same line.
        EXPECT_EQ(asked(), std::vector<std::string>{}) << number;
    }
    ASSERT_EQ(form->Editor().FilterItemRows().Count(), 2);
    platform::ui::saveScreenshot(*main_, "web_editor_data_filters_numbers");
    // Row 1 is the item for the new number, as the results below confirm: its data becomes
    // 02079991 and its tag is still "Callers".
    selectRow(*form->AllFiltersListView, 1);
    retype(*form->DataEdit, "02079991");
    form->UpDateFilterButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{});
    save(*form);
    // The filter items show the edited number, with the tags typed on this page.
    EXPECT_EQ(column(1,
                     "SELECT i.Filter_Data || '/' || i.Route_Tag FROM Queue_Filter_Items i, Queue_Filters f "
                     "WHERE i.Filter_Unique_Ref = f.Filter_Unique_Ref AND f.Filter_Type = 'TNM' ORDER BY "
                     "i.Filter_Data"),
              (std::vector<std::string>{"02015550/Chat line", "02079991/Callers"}));
    // The known number keeps "Reception" and does not take "Chat line". The new number was entered
    // with its filter tag when the item was added, and the later edit to 02079991 neither changed
    // that entry nor added one.
    EXPECT_EQ(
        column(1, "SELECT DDI_Number || '/' || DDI_Tag || '/' || DDI_Stripped_No FROM DDI_Numbers ORDER BY "
                  "DDI_Number"),
        (std::vector<std::string>{"02015550/Reception/02015550", "02079990/Callers/02079990"}));
}

// Runs through the same break hours page as the console test, with the settings of the web editor:
// other destinations, another order of names, another check of the default destination and other
// log texts.
TEST_P(WebEditorForm, BreakHoursOfferWebDestinationsCheckTheDefaultTheWebWayAndSayWebplexa) {
    // Break reasons and web queues whose graph order is not their names' order; the default
    // break destination is an ACD queue.
    for (auto [ref, text] : {std::pair{"RSN000008", "Training"}, std::pair{"RSN000009", "Lunch"}})
        exec(std::string("INSERT INTO Reason_Codes (Reason_Unique_Ref, Reason_Type, Reason_Code, "
                         "Reason_Description, Reason_Permanent) VALUES ('") +
             ref + "', 'OOT', 'BRK', '" + text + "', 'N')");
    for (auto [ref, name, type] :
         {std::tuple{"QUE000001", "Zulu", "INTRQ"}, std::tuple{"QUE000002", "Alpha", "INTRQ"},
          std::tuple{"QUE000003", "Phones", "ACDQ"}})
        exec(std::string(
                 "INSERT INTO Queue_Details (Queue_Unique_Ref, Queue_Name, Queue_Type, Queue_Priority) "
                 "VALUES ('") +
             ref + "', '" + name + "', '" + type + "', 1)");
    // The default points at "Phones", which is not a web queue. It is what an update falls back on
    // when a break has no destination of its own.
    exec(
        "INSERT INTO Default_Details (Security_Level, Default_BHDevice_Type, Default_BHDevice_Number) VALUES "
        "(1, 'RQUE', 'QUE000003')");
    // The allocator's next template is not the built-in one.
    connect(0).execute("UPDATE Unique_Numbers SET OOH_Template_Unique = 2");
    // Set before the form is opened. The file lies in the test's own folder, which TearDown()
    // removes.
    context_.OpLog = std::make_unique<TOpLogFile>(work_, "op.log");
    TWebConfigForm* form = openEditor();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    clickTab(*form->PageControl1, "Break Hours");
    TBusinessHoursForm& page = *form->BreakHoursPage;
    // Returns the entries in display order, so a comparison checks sorting too.
    const auto items = [](const QComboBox& combo) {
        std::vector<std::string> out;
        for (int i = 0; i < combo.count(); ++i)
            out.push_back(combo.itemText(i).toStdString());
        return out;
    };
    // In the order of the stored references, where the console editor sorts by name. "Phones" is
    // left out because of its type.
    EXPECT_EQ(items(*page.NightSeviceQueueCombo), (std::vector<std::string>{"Zulu", "Alpha"}));
    EXPECT_EQ(items(*page.Break.destType), (std::vector<std::string>{"None", "Web Queue", "Device"}));
    // Also unsorted. With no reason picked, the breaks below get the first entry, "Training",
    // whose reference RSN000008 appears in the stored rows.
    EXPECT_EQ(items(*page.Break.reason), (std::vector<std::string>{"Training", "Lunch"}));
    ASSERT_EQ(page.NightSeviceQueueCombo->currentText(), "Zulu");

    // A new break: the destination stays empty while the type is "None"; a default destination
    // that is no web queue is refused, another web queue taken.
    page.BHNewButton->click();
    // A new break is under way, so another cannot be started until this one is applied; the button
    // is enabled again after the update below.
    EXPECT_FALSE(page.BHNewButton->isEnabled());
    EXPECT_EQ(page.Break.dest->count(), 0);
    EXPECT_FALSE(page.Break.dest->isEnabled());
    page.Break.dayRadio->click();
    page.Break.day->setCurrentIndex(page.Break.day->findText("Monday"));
    page.Break.start->setTime(QTime(12, 0));
    page.Break.end->setTime(QTime(13, 0));
    // For the refusal that follows from the type still being "None" with a default that is an ACD
    // queue.
    answers_.push(ModalResult::Ok);
    page.BHUpdateButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{"Please select the Forward Destination information or change "
                                                "the Default Break Hours Overflow Destination."});
    page.Break.destType->setCurrentIndex(page.Break.destType->findText("Web Queue"));
    // The queue being edited, "Zulu", cannot be its own destination, so one web queue remains.
    EXPECT_EQ(items(*page.Break.dest), (std::vector<std::string>{"None", "Alpha"}));
    page.Break.dest->setCurrentIndex(page.Break.dest->findText("Alpha"));
    page.BHUpdateButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{});
    ASSERT_EQ(form->Editor().BusinessHours().DayRows().Count(), 1);
    EXPECT_TRUE(page.BHNewButton->isEnabled());
    // A second break; any key let go on the list shows the row the keyboard reached.
    page.BHNewButton->click();
    page.Break.dayRadio->click();
    page.Break.day->setCurrentIndex(page.Break.day->findText("Wednesday"));
    page.Break.start->setTime(QTime(12, 0));
    page.Break.end->setTime(QTime(13, 0));
    page.Break.destType->setCurrentIndex(page.Break.destType->findText("Device"));
    // A device is typed and not picked, so the text is set directly.
    page.Break.dest->setEditText("5001");
    page.BHUpdateButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{});
    // Makes sure the page shows the second break, so that "Monday" below can only come from the
    // key.
    ASSERT_EQ(page.Break.day->currentText(), "Wednesday");
    // Makes the first row current without a key, and the page has not necessarily followed yet.
    page.BHDaysListView->setCurrentIndex(page.BHDaysListView->model()->index(0, 0));
    // Shift does not move through a list by itself, so the change on the page has to come from
    // handling the key and not from a new row.
    QTest::keyClick(page.BHDaysListView, Qt::Key_Shift);
    EXPECT_EQ(page.Break.day->currentText(), "Monday");
    EXPECT_EQ(page.Break.dest->currentText(), "Alpha");
    platform::ui::saveScreenshot(*main_, "web_editor_break_hours_queue_breaks");

    // A template, and a date break of it: its reasons are by name, a missing reason is told before
    // the default destination.
    clickTab(*page.NightServiceSubPageControl, "Break Hours Templates");
    // The console editor has the mnemonic on another letter of this same button.
    EXPECT_EQ(page.BHTemplateNewButton->text(), "&New");
    page.BHTemplateNewButton->click();
    QTest::keyClicks(page.BHTemplateNameEdit, "Evenings");
    page.BHTemplateUpdateButton->click();
    ASSERT_EQ(form->Editor().BusinessHours().TemplateRows().Count(), 1) << ::testing::PrintToString(asked());
    clickTab(*page.TemplatePageControl, "Template Configuration");
    EXPECT_EQ(page.BHTemplateBreakNewButton->text(), "N&ew");
    EXPECT_EQ(page.BHTemplateBreakUpdateButton->text(), "U&pdate");
    page.BHTemplateBreakNewButton->click();
    // Sorted by name here, although the queue's break page lists the same reasons with "Training"
    // first.
    EXPECT_EQ(items(*page.TemplateBreak.reason), (std::vector<std::string>{"Lunch", "Training"}));
    EXPECT_EQ(items(*page.TemplateBreak.destType), (std::vector<std::string>{"None", "Web Queue", "Device"}));
    const QDate nextWeek = QDate::currentDate().addDays(7);
    page.TemplateBreak.dateRadio->click();
    page.TemplateBreak.date->setDate(nextWeek);
    page.TemplateBreak.start->setTime(QTime(18, 0));
    page.TemplateBreak.end->setTime(QTime(19, 0));
    // Index -1 means nothing is chosen, which brings up the missing reason. The destination is
    // missing as well at this point, so the test also fixes which of the two is reported.
    page.TemplateBreak.reason->setCurrentIndex(-1);
    answers_.push(ModalResult::Ok);
    page.BHTemplateBreakUpdateButton->click();
    EXPECT_EQ(asked(),
              std::vector<std::string>{"Reason for break must be selected.\n\rPlease select a reason."});
    // The first entry of the sorted list is "Lunch", and the stored template item has its
    // reference RSN000009.
    page.TemplateBreak.reason->setCurrentIndex(0);
    // With the reason given, the next update gets as far as the destination and is refused for
    // that.
    answers_.push(ModalResult::Ok);
    page.BHTemplateBreakUpdateButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{"Please select the Forward Destination information or change "
                                                "the Default Break Hours Overflow Destination."});
    page.TemplateBreak.destType->setCurrentIndex(page.TemplateBreak.destType->findText("Device"));
    page.TemplateBreak.dest->setEditText("5002");
    page.BHTemplateBreakUpdateButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{});
    ASSERT_EQ(form->Editor().BusinessHours().TemplateDateRows().Count(), 1);
    platform::ui::saveScreenshot(*main_, "web_editor_break_hours_template_configuration");
    save(*form);
    context_.OpLog.reset();

    // The destinations sort as text, so "5001" comes before "QUE000002". That puts Wednesday's
    // break ahead of Monday's.
    EXPECT_EQ(column(1, "SELECT Destination_Type || '/' || Destination || '/' || Reason_Unique_Ref FROM "
                        "Out_Of_Hours_Details ORDER BY Destination"),
              (std::vector<std::string>{"RDEV/5001/RSN000008", "RQUE/QUE000002/RSN000008"}));
    // A date break of a web template is described by its day's name.
    static const char* const kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    // The remainder turns Qt's Sunday, 7, into index 0 and leaves Monday to Saturday at 1 to 6.
    // The template type is DATA here and CALL in the console editor.
    EXPECT_EQ(column(1, "SELECT Break_Type || '/' || Day_Desc || '/' || Break_Template_Type || '/' || "
                        "Reason_Unique_Ref FROM Out_Of_Hours_Template_Items"),
              std::vector<std::string>{std::string("DATE/") + kDayNames[nextWeek.dayOfWeek() % 7] +
                                       "/DATA/RSN000009"});
    std::ifstream log(work_ / "op.log");
    // Each applied break's two lines, then the new template's.
    const char* const breakLine = "UpdateDataObject() -> Webplexa : TQDXOutOfHourDetails : Break_Date";
    const char* const reasonLine =
        "UpdateDataObject() -> Webplexa : ReasonCodeDetails : ReasonCodeUNiqueRef=RSN000008";
    // Ends within the reference, so the number given to the new template does not have to be
    // known.
    const char* const templateLine =
        "UpdateBHTemplateDetails() -> Webplexa BHTemplateName=Evenings BHTemplateUniqueRef=OHT";
    // Keeps the matched text in place of the whole line, in the order of the file. Other log lines
    // are passed over.
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);)
        for (const char* start : {breakLine, reasonLine, templateLine})
            if (line.find(start) != std::string::npos)
                lines.push_back(start);
    // Two breaks with two lines each and one template make five lines. The refused updates and the
    // template's break by date add none of these.
    EXPECT_EQ(lines, (std::vector<std::string>{breakLine, reasonLine, breakLine, reasonLine, templateLine}));
}

TEST_P(WebEditorForm, PhrasesAreRenumberedAndNamedAfterTheList) {
    addReservedPhrases();
    addPhrase("PHR000003", "Phrase1", "Bye");
    addPhrase("PHR000004", "Phrase2", "Good morning");
    addPhrase("PHR000005", "Phrase3", "hello");
    addPhrase("PHR000006", "Phrase4", "Thanks");
    TWebConfigForm* form = openEditor();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    clickTab(*form->PageControl1, "Chat Phrases");
    // Six phrases are stored, and the list leaves out the two reserved ones.
    ASSERT_EQ(form->Editor().PhraseRows().Count(), 4);
    EXPECT_EQ(form->JoiningPhraseEdit->text(), "has joined Conversation.");
    EXPECT_FALSE(form->UploadPhrasesButton->isEnabled());
    // The list is sorted by text: Bye, Good morning, Thanks, hello; the second goes.
    selectRow(*form->PhrasesListView, 1);
    // Confirms that row 1 is the phrase meant before it is deleted.
    ASSERT_EQ(form->PhraseDescriptionEdit->text(), "Good morning");
    answers_.push(ModalResult::Yes);
    form->PhraseDeleteButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{"Are you sure you want to delete the selected Phrase?"});
    // Reads the names from the graph in its own order, which differs from that of the list on the
    // page.
    std::vector<std::string> names;
    for (const auto& phrase : form->Editor().Graph()->ChatPhrases)
        names.push_back(phrase->PhraseName);
    // The names close up behind the deleted phrase: "hello" moves from Phrase3 to Phrase2 and
    // "Thanks" from Phrase4 to Phrase3. The reserved names do not take part.
    EXPECT_EQ(names,
              (std::vector<std::string>{"JoiningPhrase", "LeavingPhrase", "Phrase1", "Phrase2", "Phrase3"}));
    // Two reserved entries and three phrases: the new one is the sixth.
    form->NewChatPhraseButton->click();
    QTest::keyClicks(form->PhraseDescriptionEdit, "One moment please");
    ASSERT_TRUE(form->PhraseUpdateButton->isEnabled());
    form->PhraseUpdateButton->click();
    // Index 5 is the sixth entry. The number in the name counts the reserved two as well, 2 + 3 +
    // 1 = 6, so it does not follow on from Phrase3.
    EXPECT_EQ(form->Editor().Graph()->ChatPhrases.Items(5)->PhraseName, "Phrase6");
    // Applying a phrase does not make the upload available; typing in the path field does, as the
    // next step shows.
    EXPECT_FALSE(form->UploadPhrasesButton->isEnabled());
    QTest::keyClicks(form->TxtWebPath, "x");
    EXPECT_TRUE(form->UploadPhrasesButton->isEnabled());
    selectRow(*form->PhrasesListView, 0);
    // Selecting a phrase takes the upload away again, even though the path still holds its text.
    EXPECT_FALSE(form->UploadPhrasesButton->isEnabled());
    platform::ui::saveScreenshot(*main_, "web_editor_chat_phrases_edited");
    save(*form);
    // The pattern leaves out the reserved phrases. The names are stored with their gap, as adding
    // a phrase does not renumber the others.
    EXPECT_EQ(
        column(1, "SELECT Phrase_Name || '=' || Phrase_Description FROM Chat_Phrases WHERE Phrase_Name LIKE "
                  "'Phrase%' ORDER BY Phrase_Name"),
        (std::vector<std::string>{"Phrase1=Bye", "Phrase2=hello", "Phrase3=Thanks",
                                  "Phrase6=One moment please"}));
}

// Follows the upload through success and five ways of failing, on one open form. The order
// matters: the server is stopped last, because the earlier cases need it to answer.
TEST_P(WebEditorForm, PhrasesAreUploadedToTheWebServerAndItsFailuresSaid) {
    // Started before the form is filled, as fillUpload() asks the server for its port.
    startFtp();
    addReservedPhrases();
    addPhrase("PHR000003", "Phrase1", "hello");
    addPhrase("PHR000004", "Phrase2", "Bye");
    TWebConfigForm* form = openEditor();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    clickTab(*form->PageControl1, "Chat Phrases");
    // An empty path is refused before anything is built.
    fillUpload(*form, FtpServer::kPassword, "");
    answers_.push(ModalResult::Ok);
    form->UploadPhrasesButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kUploadSettingsMessage});
    // The name is relative, so this looks in the working folder that SetUp() made for this test,
    // where no earlier file can be lying.
    EXPECT_FALSE(std::filesystem::exists(kPhraseFileName));

    // The spaces around the path are there to be removed: the server is sent "chat/Phrases.js".
    retype(*form->TxtWebPath, " chat ");
    answers_.push(ModalResult::Ok);
    form->UploadPhrasesButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kUploadDoneMessage});
    // The file's CR LF lines go as they are: "ALLO" announces what is sent, and this server keeps
    // an ASCII upload in its own line ends.
    const std::string sent = "var PhrasesCount=2;\r\n\r\nvar JoiningPhrase=\"has joined Conversation.\";\r\n"
                             "var LeavingPhrase=\"has left Conversation.\";\r\n\r\nvar Phrase1=\"Bye\";\r\n"
                             "var Phrase2=\"hello\";\r\n";
    // The announced size is that of the text with its CR LF line ends, and the server received the
    // same number of bytes.
    EXPECT_EQ(ftp_.transfers(),
              (std::vector<std::string>{"ALLO " + std::to_string(sent.size()),
                                        "STOR chat/Phrases.js " + std::to_string(sent.size())}));
    // The content is compared after taking the carriage returns out of the expected text, since
    // the server stored its own line ends. "Bye" is Phrase1 in the file although the table calls
    // it Phrase2.
    EXPECT_EQ(ftp_.read("chat/Phrases.js"), withoutCR(sent));
    // The upload puts the server name into the editor's copy of the settings, without a save.
    EXPECT_EQ(form->Editor().Registry()->WebServer, "127.0.0.1");

    // A wrong password and an empty one are tried, and refused by the server; an unknown host.
    for (const std::string password : {"Wr0ngPa55", ""}) {
        // Fills in the fields again, so that the password is the one thing that differs from the
        // upload that worked.
        fillUpload(*form, password, "chat");
        answers_.push(ModalResult::Ok);
        form->UploadPhrasesButton->click();
        // An empty password is not stopped by the form as the empty path was, so both attempts end
        // with the same message.
        EXPECT_EQ(asked(), std::vector<std::string>{kUploadAuthenticationMessage}) << password;
    }
    // A folder the server does not have: the store fails, and "Up&load" may be tried again.
    fillUpload(*form, FtpServer::kPassword, "nosuch");
    answers_.push(ModalResult::Ok);
    form->UploadPhrasesButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{"Phrases cannot be uploaded successfully."});
    EXPECT_TRUE(form->UploadPhrasesButton->isEnabled());
    // Names ending in ".invalid" are reserved and do not resolve, so the test does not depend on
    // the network it runs in.
    retype(*form->WebServerEdit, "no-such-host.invalid");
    answers_.push(ModalResult::Ok);
    form->UploadPhrasesButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kUploadInvalidHostMessage});
    // Nothing listening on the port any more.
    ftp_.stop();
    // Filled in again because the server field still holds the unknown host, which would give the
    // previous message instead of a failed connection.
    fillUpload(*form, FtpServer::kPassword, "chat");
    answers_.push(ModalResult::Ok);
    form->UploadPhrasesButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kUploadConnectionMessage});
    // The upload itself changes nothing to save; the server and user go to the registry with "&OK".
    EXPECT_FALSE(form->Editor().Modified());
    // Closes without an answer queued, which fits the editor not being modified.
    form->CancelButton->click();
    // Neither password reached a log.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(context_.ProgramFolder)) {
        // Opened as binary, so the search runs over the bytes exactly as they were written.
        std::ifstream f(entry.path(), std::ios::binary);
        // The extra parentheses around the first argument keep the line from being read as a
        // function declaration.
        const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text.find(FtpServer::kPassword), std::string::npos) << entry.path();
        EXPECT_EQ(text.find("Wr0ngPa55"), std::string::npos) << entry.path();
    }
}

// Follows the retry settings through three stages: shown from the registry, applied in the form,
// and written back on closing. The registry is read between the last two stages to show that
// applying alone writes nothing.
TEST_P(WebEditorForm, TheRetrySettingsReachTheRegistryOnlyWithOK) {
    // With the scheduler user the page shows the registry's values, in minutes.
    exec("INSERT INTO Agent_Details (Agent_Unique_Ref, Login_Type, Login_Name, Full_Name) VALUES "
         "('AGT000009', "
         "'GMOD', 'scheduler', 'SCHEDULER')");
    // The delays are stored as minutes times 60000, so 7 minutes are 420000, and the page shows
    // them as "07".
    writeNumber("Server\\Defaults", "Data Call Busy Reallocation Delay", 7 * 60000);
    writeNumber("Server\\Defaults", "Data Call No Answer Reallocation Delay", 8 * 60000);
    TWebConfigForm* form = openEditor();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    EXPECT_EQ(form->BusyRetryMins->text(), "07");
    EXPECT_EQ(form->UnansweredRetryMins->text(), "08");
    // All three values differ from the stored ones, so a setting that was not written would be
    // noticed.
    retype(*form->CallBackRetriesEdit, "4");
    retype(*form->BusyRetryMins, "2");
    retype(*form->UnansweredRetryMins, "15");
    ASSERT_TRUE(form->LoginUpdateButton->isEnabled());
    form->LoginUpdateButton->click();
    // The edit has been taken over by the editor, so there is nothing more to apply.
    EXPECT_FALSE(form->LoginUpdateButton->isEnabled());
    // Opens and closes the key for each reading, so the value is the current one. A missing value
    // gives 0, which matches none of the numbers expected below.
    const auto stored = [this](const char* name) {
        registry_->openKey(std::string(kRegistryBase) + "\\Server\\Defaults", false);
        const uint32_t value = registry_->readDword(name).value_or(0);
        registry_->closeKey();
        return value;
    };
    EXPECT_EQ(stored("Data Call Busy Reallocation Delay"), 7u * 60000); // not before "&OK"
    save(*form);
    // The number of attempts is stored as it is typed, without the factor used for the two delays.
    EXPECT_EQ(stored("Data Call Reallocation Attempts"), 4u);
    // Two minutes give 120000, and the fifteen below give 900000.
    EXPECT_EQ(stored("Data Call Busy Reallocation Delay"), 2u * 60000);
    EXPECT_EQ(stored("Data Call No Answer Reallocation Delay"), 15u * 60000);
}

TEST_P(WebEditorForm, ThePhraseFileCountsThePhrasesWrittenAndKeepsEachOnOneLine) {
    startFtp();
    // No reserved entries; a pasted line break and a closing script tag.
    addPhrase("PHR000003", "Phrase1", "Line one\nline \"two\" </script>");
    // The source text stands for a, one backslash and b, and the file has to show that backslash
    // doubled.
    addPhrase("PHR000004", "Phrase2", "a\\b");
    TWebConfigForm* form = openEditor();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    clickTab(*form->PageControl1, "Chat Phrases");
    // The path is given with a leading slash here, and the file still ends up in the server's
    // "chat" folder.
    fillUpload(*form, FtpServer::kPassword, "/chat");
    answers_.push(ModalResult::Ok);
    form->UploadPhrasesButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kUploadDoneMessage});
    // The count is 2 because the joining and leaving phrases are not counted; they are written
    // even with no rows for them. The order ignores case, since "a" comes before "Line". In the
    // phrases a backslash is doubled, a quote gets a backslash, the line break becomes \x0A and
    // the "<" becomes \x3C, so the string stays on one line and no closing script tag appears in
    // it.
    EXPECT_EQ(ftp_.read("chat/Phrases.js"),
              withoutCR("var PhrasesCount=2;\r\n\r\nvar JoiningPhrase=\"has joined Conversation.\";\r\n"
                        "var LeavingPhrase=\"has left Conversation.\";\r\n\r\nvar Phrase1=\"a\\\\b\";\r\n"
                        "var Phrase2=\"Line one\\x0Aline \\\"two\\\" \\x3C/script>\";\r\n"));
    // Uploading has left nothing to save, so no question is expected here.
    form->CancelButton->click();
}

// Checks which agents and skills the page counts, and the difference between an applied change and
// an abandoned one: Ann's skill is applied and stored, while Bob's is shown in the list for a
// moment and then taken back.
TEST_P(WebEditorForm, AgentSkillsAreTheWebAgentsLevelsAndARevertedAgentKeepsNone) {
    // The third agent has the web option switched off, so the list has to leave that one out.
    for (auto [ref, name, web] : {std::tuple{"AGT000001", "Ann", "Y"}, std::tuple{"AGT000002", "Bob", "Y"},
                                  std::tuple{"AGT000003", "Cyd", "N"}}) {
        exec(std::string(
                 "INSERT INTO Agent_Details (Agent_Unique_Ref, Login_Type, Login_Name, Full_Name) VALUES "
                 "('") +
             ref + "', 'AGT', '" + ref + "', '" + name + "')");
        exec(std::string("INSERT INTO Agent_Options (Agent_Unique_Ref, QDX_Ind, Web_Ind) VALUES ('") + ref +
             "', 'Y', '" + web + "')");
    }
    // A telephone skill is not counted here.
    exec("INSERT INTO Agent_Skills (Agent_Unique_Ref, Skill_Unique_Ref, Skill_Level) VALUES ('AGT000001', "
         "'SKL000001', 1)");
    TWebConfigForm* form = openEditor();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    // The caption has two spaces between its words, and the tab is found by it.
    clickTab(*form->PageControl1, "Agent  Skills");
    const TEditorRows& agents = form->Editor().AgentRows();
    ASSERT_EQ(agents.Count(), 2); // Cyd has no web option
    // The skill stored above belongs to the telephone side, so it does not count towards the text
    // here.
    EXPECT_EQ(agents.CellText(0, 1), "No skills");
    // Ann: Sales Chat at Medium, applied.
    ASSERT_EQ(form->Editor().AvailableSkillRows().Count(), 2);
    selectRow(*form->AgentSkillsAvailableListView, 0);
    form->SkillLevelCombo->setCurrentText("Medium");
    form->AddAgentSkillButton->click();
    // The count in the list changes as soon as the skill is added, before the update.
    EXPECT_EQ(agents.CellText(0, 1), "1");
    ASSERT_TRUE(form->AgentSkillUpdateButton->isEnabled());
    form->AgentSkillUpdateButton->click();
    // Bob: a skill added but not applied, abandoned by choosing Ann again.
    selectRow(*form->AgentsWithSkillsListView, 1);
    // After the change of agent this list is the second agent's, so the first row is again
    // available.
    selectRow(*form->AgentSkillsAvailableListView, 0);
    form->AddAgentSkillButton->click();
    // Still unapplied; this is the value that has to go back to "No skills".
    EXPECT_EQ(agents.CellText(1, 1), "1");
    // Queued for the question raised by choosing the other agent while this change is pending.
    answers_.push(ModalResult::Yes);
    selectRow(*form->AgentsWithSkillsListView, 0);
    EXPECT_EQ(asked(),
              std::vector<std::string>{"The current agent skill details have been changed.\n\rDo you want "
                                       "to abandon changes?"});
    // Abandoning has to undo the list entry too, since the count had already been raised.
    EXPECT_EQ(agents.CellText(1, 1), "No skills");
    platform::ui::saveScreenshot(*main_, "web_editor_agent_skills");
    save(*form);
    // The telephone skill is untouched, "Medium" is stored as level 5, and the second agent has no
    // row.
    EXPECT_EQ(column(1, "SELECT Agent_Unique_Ref || '/' || Skill_Unique_Ref || '/' || CAST(Skill_Level AS "
                        "VARCHAR(9)) FROM Agent_Skills ORDER BY Agent_Unique_Ref, Skill_Unique_Ref"),
              (std::vector<std::string>{"AGT000001/SKL000001/1", "AGT000001/SKL000011/5"}));
}

// Takes a web skill template from its creation to its use on an agent. The stored telephone
// template with the same name serves to show that names are compared within one type and that the
// other type's template is left alone.
TEST_P(WebEditorForm, DataTemplatesAreMadeAndAppliedToTheWebAgents) {
    // The ACD editor's template is not this editor's.
    exec("INSERT INTO Skill_Templates (Skill_Template_Ref, Skill_Template_Desc, Skill_Template_Type, "
         "Skill_Default_Template) VALUES ('STP000001', 'Phones', 'CALL', 'N')");
    // Both get the web option, so the login type is what separates them on the assignment page.
    for (auto [ref, name, type] :
         {std::tuple{"AGT000001", "Ann", "AGT"}, std::tuple{"AGT000002", "Sue", "SUP"}}) {
        exec(std::string(
                 "INSERT INTO Agent_Details (Agent_Unique_Ref, Login_Type, Login_Name, Full_Name) VALUES "
                 "('") +
             ref + "', '" + type + "', '" + ref + "', '" + name + "')");
        exec(std::string("INSERT INTO Agent_Options (Agent_Unique_Ref, Web_Ind) VALUES ('") + ref +
             "', 'Y')");
    }
    // A skill that the template does not contain, so it can be seen whether the assignment removes
    // it.
    exec("INSERT INTO Agent_Skills (Agent_Unique_Ref, Skill_Unique_Ref, Skill_Level) VALUES ('AGT000001', "
         "'SKL000012', 5)");
    TWebConfigForm* form = openEditor();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    clickTab(*form->PageControl1, "Skills");
    clickTab(*form->AgentSkillsSubPageControl, "Skill Sets Template");
    // The stored template has the type CALL, and this page lists those of the type DATA.
    EXPECT_EQ(form->Editor().TemplateRows().Count(), 0);
    form->cmdNewTemplate->click();
    QTest::keyClicks(form->txtTemplateName, "Phones"); // another type's name is free here
    // The first available skill is "Sales Chat", as its reference in the final check shows.
    selectRow(*form->AgentTemplateAvailableSkillsListView, 0);
    form->cmdTemplateSkillAdd->click();
    form->cmdUpdateTemplate->click();
    EXPECT_EQ(asked(), std::vector<std::string>{});
    ASSERT_EQ(form->Editor().TemplateRows().Count(), 1);
    // A second template with the name just used, now within the same type, has to be refused.
    form->cmdNewTemplate->click();
    QTest::keyClicks(form->txtTemplateName, "Phones");
    selectRow(*form->AgentTemplateAvailableSkillsListView, 0);
    form->cmdTemplateSkillAdd->click();
    answers_.push(ModalResult::Ok);
    form->cmdUpdateTemplate->click();
    EXPECT_EQ(asked(), std::vector<std::string>{"Skill set template name cannot be duplicated."});
    platform::ui::saveScreenshot(*main_, "web_editor_skill_templates");
    // The refused template is still pending, so moving to the next page asks first.
    answers_.push(ModalResult::Yes);
    clickTab(*form->AgentSkillsSubPageControl, "Template Assignment");
    EXPECT_EQ(asked(),
              std::vector<std::string>{"The current skill template have been changed.\n\rDo you want to "
                                       "abandon changes?"});
    // Ann only: a supervisor is not offered. Overwrite leaves her the template's skill alone.
    ASSERT_EQ(form->SkillSetTemplateAssignment->rowCount(), 1);
    // The update needs both a selected agent and a chosen template, which the assertion below
    // confirms before the click.
    form->SkillSetTemplateAssignment->setSelectedRow(0);
    choose(*form->cmbSkillTemplate, "Phones");
    ASSERT_TRUE(form->cmdTemplateAssignmentUpdate->isEnabled());
    // Two boxes follow: "No" goes to the first, which decides how the template is applied, and
    // "Ok" closes the message of success.
    answers_.push(ModalResult::No);
    answers_.push(ModalResult::Ok);
    form->cmdTemplateAssignmentUpdate->click();
    // Looks at the last text alone, so the wording of the box before it is not fixed by this test.
    EXPECT_EQ(asked().back(), "Agent Skill changed successfully");
    platform::ui::saveScreenshot(*main_, "web_editor_template_assignment");
    save(*form);
    // Both templates are called "Phones" and differ in type, the one from the start of the test
    // and the new one.
    EXPECT_EQ(column(1,
                     "SELECT Skill_Template_Desc || '/' || Skill_Template_Type FROM Skill_Templates ORDER BY "
                     "Skill_Template_Type"),
              (std::vector<std::string>{"Phones/CALL", "Phones/DATA"}));
    // SKL000012 at level 5 has gone and SKL000011 at level 1, from the template, has taken its
    // place. The supervisor has received nothing.
    EXPECT_EQ(column(1, "SELECT Agent_Unique_Ref || '/' || Skill_Unique_Ref || '/' || CAST(Skill_Level AS "
                        "VARCHAR(9)) FROM Agent_Skills ORDER BY Agent_Unique_Ref, Skill_Unique_Ref"),
              std::vector<std::string>{"AGT000001/SKL000011/1"});
}

// Runs the twelve tests once per engine, 24 cases in all.
INSTANTIATE_TEST_SUITE_P(Engines, WebEditorForm, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
} // namespace admin::testing
