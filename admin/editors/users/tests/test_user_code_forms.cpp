// The user, reason code, completion code and presence status views, opened from the main window's
// menu and driven through their widgets offscreen, with the boxes answered by ScriptedAnswers; a
// screenshot of each page they build.
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>

#include <filesystem>

#include "acd_editor_fixture.h"
#include "admin/queues/acd_editor.h"
#include "admin/queues/acd_editor_form.h"
#include "admin/users/code_editor_forms.h"
#include "admin/users/presence_status_form.h"
#include "admin/users/user_cfg_form.h"
#include "common/controls/filter_align_edit.h"
#include "editor_form_fixture.h"
#include "platform/ui_screenshot.h"
#include "platform/ui_table_view.h"
#include "serverlink/scramble.h"

namespace admin::testing {
namespace {

using platform::ui::ModalResult;

// Supplies the defaults row that the views' editors work with. The contact properties are left as
// the base site made them, since these tests do not read contact items.
class UserCodeSite : public AcdEditorSite {
protected:
    void SetUp() override {
        AcdEditorSite::SetUp();
        exec("INSERT INTO Default_Details (Security_Level, Max_Int_Device_Digit_Size, Default_Forward_Delay) "
             "VALUES (1, 4, 15)");
    }
};

// Combines the database site with the main window and the registered editor views, so a test opens
// a view through its menu caption and then works on its widgets. Questions are answered by
// answers_, which has to be filled before the click that raises the box.
class UserCodeForms : public EditorFormFixture<UserCodeSite, AddEditorViews> {
protected:
    // visualRect gives a position within the viewport, so the click has to go to the viewport and
    // not to the list itself. The row must exist, or there is no rectangle to aim at.
    static void clickRow(platform::ui::TableView& list, int row) {
        const QRect rect = list.visualRect(list.model()->index(row, 0));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
    }
};

// Types an agent in as a user would, so the filters of the edits and the enabling of the buttons
// are tested along with the save. The second half opens the view again and compares the widgets
// with what was stored.
TEST_P(UserCodeForms, ANewAgentTypedIntoTheUserEditorIsStoredWithItsOptionsAndAScrambledPassword) {
    // The caption is the menu text with its ampersand. The result is null when the view did not
    // open, and the boxes shown meanwhile are then printed as the reason.
    auto* form = open<TUserConfigurationForm>("&Users...");
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    EXPECT_NE(main_->windowTitle().toStdString().find("User Configuration - Database "), std::string::npos);
    platform::ui::saveScreenshot(*main_, "user_editor_supervisors");
    clickTab(*form->UsersPageControl, "Wallboards");
    platform::ui::saveScreenshot(*main_, "user_editor_wallboards");
    clickTab(*form->UsersPageControl, "Operators");
    platform::ui::saveScreenshot(*main_, "user_editor_operators");
    clickTab(*form->UsersPageControl, "Agents");
    // Pages has the same order as the tabs, so index 2 serves for both the tab and its controls.
    ASSERT_EQ(form->UsersPageControl->currentIndex(), 2);
    const TUserPageControls& agents = form->Pages[2];
    agents.New->click();
    QTest::keyClicks(agents.Name, "Ann Lee");
    QTest::keyClicks(agents.LoginName, "alee");
    // The edit turns the letters into capitals while they are typed, before anything is applied.
    EXPECT_EQ(agents.LoginName->text(), "ALEE");
    QTest::keyClicks(agents.Password, "secret");
    QTest::keyClicks(agents.Confirmation, "secret");
    form->AgentWallboardCheckbox->click();
    // "Disable" depends on the wallboard option and can be used once that is ticked.
    EXPECT_TRUE(form->AgentWallBoardDisableCheckBox->isEnabled());
    form->AgentQueueLogoutCheckbox->click();
    clickTab(*form->AgentOptionsPageControl, "Call Processing");
    // "Auto Login Extension" keeps the handset, whatever device is clicked after it.
    form->AgentAutoLoginRadioButton->click();
    EXPECT_TRUE(form->RadioButtonHandset->isChecked());
    form->RadioButtonHeadSet->click();
    EXPECT_TRUE(form->RadioButtonHandset->isChecked());
    QTest::keyClicks(form->AgentExtensionEdit, "2001");
    platform::ui::saveScreenshot(*main_, "user_editor_agent_call_processing");
    clickTab(*form->AgentOptionsPageControl, "Web Directory");
    form->AgentWebDirectoryCheckBox->click();
    QTest::keyClicks(form->WindowsLoginEdit, "alee");
    // Of the typed characters only digits, space, "(", ")" and "+" are kept.
    QTest::keyClicks(form->WebDirXtnsEdit, "40-0!1");
    // From "40-0!1" the dash and the exclamation mark are dropped, which leaves 4001.
    EXPECT_EQ(form->WebDirXtnsEdit->text(), "4001");
    platform::ui::saveScreenshot(*main_, "user_editor_agent_web_directory");
    clickTab(*form->AgentOptionsPageControl, "Campaign Options");
    platform::ui::saveScreenshot(*main_, "user_editor_agent_campaign_options");
    // Typing has enabled the button; a click on a disabled one would do nothing and the checks
    // below would fail less clearly.
    ASSERT_TRUE(agents.Update->isEnabled());
    agents.Update->click();
    // An empty list means that the entry was accepted without a box.
    EXPECT_EQ(asked(), std::vector<std::string>{});
    EXPECT_EQ(form->Editor().Rows(TUserConfigEditor::Agents).Count(), 1);
    // Applying the user brings the first options tab back to the front, although the last one
    // clicked was "Campaign Options".
    EXPECT_EQ(form->AgentOptionsPageControl->currentIndex(), 0);
    platform::ui::saveScreenshot(*main_, "user_editor_agents");
    closeWithOK(*form->CloseButton);
    // The password was typed in small letters and matches the scrambled form of "SECRET", so it is
    // put in capitals before it is scrambled.
    EXPECT_EQ(column(1, "SELECT Password FROM Agent_Details WHERE Login_Name = 'ALEE'"),
              std::vector<std::string>{serverlink::ScrambleText("SECRET", serverlink::kScrambleBitIndex)});
    // The text joins three indicators and the device: Y, Y, Y and DCHND. The last is the handset
    // that the auto login insisted on.
    EXPECT_EQ(
        column(1,
               "SELECT o.Wallboard_Ind || o.Queue_Logout_Ind || o.Bespoke_App_Ind || d.Device_Options FROM "
               "Agent_Options o, Agent_Details d WHERE o.Agent_Unique_Ref = d.Agent_Unique_Ref"),
        std::vector<std::string>{"YYYDCHND"});

    // The pointer is set anew because the first view was closed; the old one must not be used any
    // more.
    form = open<TUserConfigurationForm>("&Users...");
    ASSERT_NE(form, nullptr);
    clickTab(*form->UsersPageControl, "Agents");
    // No row is clicked here: the page shows the stored agent as soon as it is opened.
    EXPECT_EQ(form->Pages[2].Name->text(), "Ann Lee");
    EXPECT_TRUE(form->Pages[2].Password->text().isEmpty());
    EXPECT_TRUE(form->Pages[2].Confirmation->text().isEmpty());
    EXPECT_TRUE(form->AgentWallboardCheckbox->isChecked() && form->AgentQueueLogoutCheckbox->isChecked());
    EXPECT_TRUE(form->AgentAutoLoginRadioButton->isChecked());
    EXPECT_EQ(form->AgentExtensionEdit->text(), "2001");
    // "&Reset Password" asks for a new password.
    form->Pages[2].ResetPassword->click();
    EXPECT_EQ(main_->focusWidget(), form->Pages[2].Password);
    // Clearing drops the boxes recorded so far, so asked() below gives this click's box alone. The
    // answer is queued before the click because the box is answered while the click is running.
    answers_.clear();
    answers_.push(ModalResult::Ok);
    form->Pages[2].Update->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kNewPasswordMessage});
    // The reset is still unfinished, so leaving with Cancel raises questions, and the answers are
    // queued in advance.
    answers_.push(ModalResult::Yes);
    answers_.push(ModalResult::Yes);
    form->CancelButton->click();
    // No current view means that Cancel has closed the editor.
    EXPECT_EQ(main_->CurrentView(), nullptr);
}

// A refusal must show its text, bring the right tab forward, focus the control at fault and leave
// the entry open for correction. A supervisor is refused, corrected and stored first, because its
// login is needed for the agents' first case.
TEST_P(UserCodeForms, ARefusedUserShowsItsTextAndBringsItsControlToTheFront) {
    auto* form = open<TUserConfigurationForm>("&Users...");
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    const TUserPageControls& sup = form->Pages[0];
    sup.New->click();
    QTest::keyClicks(sup.Name, "Sam Boss");
    QTest::keyClicks(sup.LoginName, "sam");
    QTest::keyClicks(sup.Password, "pw");
    QTest::keyClicks(sup.Confirmation, "pw");
    answers_.clear();
    answers_.push(ModalResult::Ok);
    // No module is ticked yet, so this first attempt is refused and the focus goes to the page's
    // first module box.
    sup.Update->click();
    EXPECT_EQ(asked(), std::vector<std::string>{"You must specify at least one module."});
    EXPECT_EQ(main_->focusWidget(), form->Modules[0][0]);
    // The typed texts have survived the refusal, so ticking the module is enough for the second
    // attempt.
    form->Modules[0][0]->click();
    sup.Update->click();
    ASSERT_EQ(form->Editor().Rows(TUserConfigEditor::Supervisors).Count(), 1);

    clickTab(*form->UsersPageControl, "Agents");
    const TUserPageControls& agents = form->Pages[2];
    // What is typed, followed by the message, the tab and the focused control that are expected
    // for it.
    struct Case {
        const char *login, *remote, *text, *tab;
        QWidget* focused;
    };
    // The first login belongs to the supervisor stored above and its remote number is empty. In
    // the second the login is free, so the check gets as far as the remote number, which has the
    // four digits of an internal device.
    const Case cases[] = {
        {"SAM", "", kLoginExistsMessage, "Security Options", agents.LoginName},
        {"ANN", "2002", "Remote Number cannot be an internal device number.", "Call Processing",
         form->AgentRemoteNoEdit},
    };
    for (const Case& c : cases) {
        answers_.clear();
        // Meant for the second round, where New finds the refused entry of the first still pending
        // and asks about it. In the first round the answer may be left over, which is why the
        // answers are cleared again before Update.
        answers_.push(ModalResult::Yes);
        agents.New->click();
        QTest::keyClicks(agents.Name, "Ann Lee");
        QTest::keyClicks(agents.LoginName, c.login);
        QTest::keyClicks(agents.Password, "pw");
        QTest::keyClicks(agents.Confirmation, "pw");
        // setText replaces the whole content, so nothing is left from the round before, and it
        // works while the edit's tab is behind another.
        form->AgentRemoteNoEdit->setText(c.remote);
        answers_.clear();
        answers_.push(ModalResult::Ok);
        agents.Update->click();
        EXPECT_EQ(asked(), std::vector<std::string>{c.text});
        // The tab is compared by its caption, so the check does not depend on the order of the
        // tabs.
        EXPECT_EQ(form->AgentOptionsPageControl->tabText(form->AgentOptionsPageControl->currentIndex())
                      .toStdString(),
                  c.tab);
        EXPECT_EQ(main_->focusWidget(), c.focused);
        // The button stays enabled, so the user can correct the entry and try again.
        EXPECT_TRUE(agents.Update->isEnabled());
    }
    platform::ui::saveScreenshot(*main_, "user_editor_refused_remote_number");
    // Neither of the refused agents may have reached the list.
    EXPECT_EQ(form->Editor().Rows(TUserConfigEditor::Agents).Count(), 0);
}

// An editor that cannot open its configuration database names the file and what to do; a data
// source that names no database keeps the connection details' text.
TEST_P(UserCodeForms, AnEditorSaysWhichDatabaseFileItMayNotOpen) {
    if (postgres())
        GTEST_SKIP() << "a server's database has no file of its own";
    // The fixture's own connection to the configuration database is given up before its file is
    // removed and replaced.
    forgetFixtureConnection(1);
    std::filesystem::remove(config_.database);
    // Opening a FIFO normally blocks until the other end is opened, so the test returns at all
    // only if the editor looks at the kind of file before it hands the name to the driver.
    ASSERT_EQ(::mkfifo(config_.database.c_str(), 0600), 0); // the driver would wait on it for ever
    EXPECT_EQ(open<TUserConfigurationForm>("&Users..."), nullptr);
    // A copy, because the answers are cleared further down and the first box is still needed for
    // the screenshot at the end.
    const std::vector<platform::ui::MessageRequest> boxes = answers_.asked();
    // Exactly one box: the failure is reported once, and boxes[0] below is known to exist.
    ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(asked());
    EXPECT_EQ(boxes[0].text, "The database cannot be opened: the database file " + config_.database +
                                 " is not a regular file (a FIFO, socket, device or folder), so it is not "
                                 "opened. Put the database file itself at that name, or choose another.");
    EXPECT_TRUE(main_->Menu("&Configuration")->menuAction()->isEnabled()); // the window is idle again

    // Points the configuration at a data source that does not exist. There is no file to name in
    // this case, so the more general text is expected.
    writeKey("Configuration Database", "ODBC Data Source Name", "No Such Source");
    answers_.clear();
    EXPECT_EQ(open<TUserConfigurationForm>("&Users..."), nullptr);
    EXPECT_EQ(asked(), std::vector<std::string>{"Incorrect ACD database connection details."});
    platform::ui::saveMessageScreenshot(boxes[0], "editor_refused_database_file");
}

// Works through both code editors with typed text. They treat quotes differently: the reason
// descriptions keep them, while the completion descriptions drop them.
TEST_P(UserCodeForms, ReasonCodesAndCompletionCodesAreTypedIntoTheirPages) {
    auto* reasons = open<TReasonCodesForm>("&Reason Codes...");
    ASSERT_NE(reasons, nullptr) << ::testing::PrintToString(asked());
    // An empty list leaves the code edit unusable until "&New".
    EXPECT_FALSE(reasons->Pages[0].Box->isEnabled());
    reasons->Pages[0].New->click();
    EXPECT_TRUE(reasons->Pages[0].Box->isEnabled());
    QTest::keyClicks(reasons->Pages[0].Code, "lun");
    // The code edit puts letters in capitals; the description below keeps its small ones.
    EXPECT_EQ(reasons->Pages[0].Code->text(), "LUN");
    QTest::keyClicks(reasons->Pages[0].Description, "Tea \"o'clock\"");
    reasons->Pages[0].Update->click();
    platform::ui::saveScreenshot(*main_, "reason_codes_unavailable");
    clickTab(*reasons->RsnCodesPageControl, "Break Reasons");
    EXPECT_EQ(reasons->RsnCodesPageControl->currentIndex(), 1);
    reasons->Pages[1].New->click();
    // The same code as on the first page is accepted, because uniqueness holds within a reason
    // type.
    QTest::keyClicks(reasons->Pages[1].Code, "LUN");
    QTest::keyClicks(reasons->Pages[1].Description, "Lunch");
    reasons->Pages[1].Update->click();
    EXPECT_EQ(asked(), std::vector<std::string>{});
    platform::ui::saveScreenshot(*main_, "reason_codes_break");
    closeWithOK(*reasons->CloseButton);
    // The type is joined to the code, so the rows show that each page stored its own type: ANR for
    // the first page and OOT for the break reasons.
    EXPECT_EQ(column(1, "SELECT Reason_Type || Reason_Code FROM Reason_Codes ORDER BY Reason_Type"),
              (std::vector<std::string>{"ANRLUN", "OOTLUN"}));
    // Both kinds of quote are kept, from the typing through the SQL to the table.
    EXPECT_EQ(column(1, "SELECT Reason_Description FROM Reason_Codes WHERE Reason_Type = 'ANR'"),
              std::vector<std::string>{"Tea \"o'clock\""});

    auto* completion = open<TCallCompletionForm>("C&all Completion...");
    ASSERT_NE(completion, nullptr) << ::testing::PrintToString(asked());
    for (const char* code : {"AA", "BB"}) {
        completion->Pages[0].New->click();
        QTest::keyClicks(completion->Pages[0].Code, code);
        // A typed quote is dropped.
        QTest::keyClicks(completion->Pages[0].Description, "Code's");
        completion->Pages[0].Update->click();
    }
    // Row 1 is BB and column 1 its description, where "Code's" has become "Codes".
    EXPECT_EQ(completion->Editor().PageOf(TCallCompletionEditor::Codes).Rows.CellText(1, 1), "Codes");
    platform::ui::saveScreenshot(*main_, "completion_codes");
    clickTab(*completion->CompletionPageControl, "Completion Groups");
    completion->Pages[1].New->click();
    QTest::keyClicks(completion->Pages[1].Code, "Sales");
    QTest::keyClicks(completion->Pages[1].Description, "Sales codes");
    completion->Pages[1].Update->click();
    platform::ui::saveScreenshot(*main_, "completion_groups");
    clickTab(*completion->CompletionPageControl, "Completion Code Groups");
    // Selects the group with a real click, so the list has to pass its selection on to the editor.
    // Adding a code needs a current group, hence the check that follows.
    clickRow(*completion->CompletionCodeGroupListView, 0);
    ASSERT_EQ(completion->Editor().CurrentGroup() != nullptr, true);
    completion->AddCompletionCodeGroupButton->click();
    EXPECT_EQ(completion->Editor().Assigned.Count(), 1);
    // Applies the assignment to the group; the database gets it when the view is closed with OK,
    // and the count below is read after that.
    completion->UpdateCompletionCodeGroupButton->click();
    platform::ui::saveScreenshot(*main_, "completion_code_groups");
    EXPECT_EQ(asked(), std::vector<std::string>{});
    closeWithOK(*completion->CloseButton);
    EXPECT_EQ(column(1, "SELECT COUNT(*) FROM Completion_Codes"), std::vector<std::string>{"1"});
}

// Drags one row onto another with mouse events and checks the list, the selection and the buttons
// before the order is applied. The stored order is read after the view is closed.
TEST_P(UserCodeForms, PresenceStatusesAreOrderedByADropAndStoredOnlyAfterUpdate) {
    auto* form = open<TPresenceStatusForm>("&Presence Management...");
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    platform::ui::saveScreenshot(*main_, "presence_general");
    clickTab(*form->PresenceStatusSubPageControl, "Status");
    EXPECT_EQ(form->PresenceStatusSubPageControl->currentIndex(), 1);
    // With an empty list there is nothing to delete, move or apply. The element type is spelled
    // out because the list mixes widgets that may be of different classes.
    for (QWidget* w :
         std::initializer_list<QWidget*>{form->PresenceStatusDeleteButton, form->PresenceStatusUpdateButton,
                                         form->StatusMoveUpSpeedBtn, form->StatusMoveDownSpeedBtn})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    for (const char* name : {"Busy", "Lunch", "Meeting", "Away"}) {
        form->StatusDeailsNewButton->click();
        // New enables the edit and typing enables the button. Both are asserted, since a click on
        // a disabled button would silently add nothing.
        ASSERT_TRUE(form->StatusEdit->isEnabled()) << name;
        QTest::keyClicks(form->StatusEdit, name);
        ASSERT_TRUE(form->StatusDeailsUpdateButton->isEnabled()) << name;
        form->StatusDeailsUpdateButton->click();
    }
    EXPECT_EQ(asked(), std::vector<std::string>{});
    ASSERT_EQ(form->Editor().Rows.Count(), 4);
    // The first row dropped onto the fourth: the two swap, the middle ones stay.
    platform::ui::TableView& list = *form->PresenceStatusListView;
    // Both points are taken before the mouse is pressed, while the rows are still in their first
    // places.
    const QPoint first = list.visualRect(list.model()->index(0, 0)).center();
    const QPoint fourth = list.visualRect(list.model()->index(3, 0)).center();
    // A press on one row and a release on another are enough for the drop; no move event is sent
    // between them.
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, first);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, fourth);
    EXPECT_EQ(form->Editor().Rows.CellText(0, 0), "Away");
    EXPECT_EQ(form->Editor().Rows.CellText(1, 0), "Lunch");
    EXPECT_EQ(form->Editor().Rows.CellText(3, 0), "Busy");
    // The selection follows the dragged status, Busy, to its new row.
    EXPECT_EQ(list.currentRow(), 3);
    EXPECT_TRUE(form->PresenceStatusUpdateButton->isEnabled());
    platform::ui::saveScreenshot(*main_, "presence_status");
    // Applies the new order. Without it the statuses would keep the sequence they were added in.
    form->PresenceStatusUpdateButton->click();
    clickTab(*form->PresenceStatusSubPageControl, "General");
    form->USStyleRadioButton->click();
    EXPECT_TRUE(form->DateFormatUpdateButton->isEnabled());
    form->DateFormatUpdateButton->click();
    closeWithOK(*form->CloseButton);
    // The order on the screen has become the stored sequence, with Away and Busy exchanged.
    EXPECT_EQ(column(1, "SELECT Display_Name FROM Presence_Status ORDER BY Display_Seq"),
              (std::vector<std::string>{"Away", "Lunch", "Meeting", "Busy"}));
    // The US style is stored with the month first, where the other style has the day first.
    EXPECT_EQ(
        column(1, "SELECT Property_Data FROM Environment_Properties WHERE Property_Name = 'DATE_FORMAT'"),
        std::vector<std::string>{"mm-dd-yyyy"});
}

// Repeats the view tests on both engines. The test with the FIFO skips itself on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Engines, UserCodeForms, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
} // namespace admin::testing
