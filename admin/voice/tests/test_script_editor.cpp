// The Voice Scripts page against the voicehub program, through the form opened from the main
// window's menu, and the box dialogs on a script model of their own; the dialogs are driven
// while they are modal. A screenshot of the tree editor and of each dialog.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <functional>

#include "../../editors/queues/tests/acd_editor_fixture.h"
#include "../../editors/tests/editor_form_fixture.h"
#include "admin/base/admin_context.h"
#include "admin/frame/ui_messages.h"
#include "admin/tables/config_graphs.h"
#include "admin/voice/box_dialogs.h"
#include "admin/voice/sqr_config_form.h"
#include "common/ctbinding/tsapi.h"
#include "platform/tapi_control.h"
#include "platform/ui_controls.h"
#include "platform/ui_loop.h"
#include "platform/ui_message_box.h"
#include "platform/ui_screenshot.h"
#include "voicehub_kit.h"

namespace admin::testing {
namespace {

using platform::ui::ModalResult;

// Runs `act` on the modal dialog named `name` once it is up (the click that opens it waits).
void whenModal(const QString& name, std::function<void(QDialog&)> act) {
    // Call this before the click that opens the dialog: the click does not return until the dialog
    // closes, and the timer fires in the dialog's own event loop. Until the right dialog is up,
    // the function arms itself again after 5 ms. The lambda is mutable so that it can move act on
    // to the next try.
    QTimer::singleShot(5, [name, act = std::move(act)]() mutable {
        // Qt returns the topmost modal dialog. With NewBoxForm open above DecisionBoxForm, a
        // waiter for NewBoxForm is therefore not triggered by the dialog underneath.
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (d && d->objectName() == name && d->isVisible())
            act(*d);
        else
            whenModal(name, std::move(act));
    });
}

// Searches nested children too, by type and object name; the result is null when both do not
// match.
template <class W> W* child(QWidget& w, const char* name) {
    return w.findChild<W*>(name);
}

void pick(QWidget& w, const char* combo, const QString& text) {
    QComboBox* c = child<QComboBox>(w, combo);
    // A fatal assertion leaves this helper alone; the calling test goes on after it.
    ASSERT_NE(c, nullptr) << combo;
    // A text not in the list gives -1, which clears the selection, so a wrong text tends to show
    // up later as a missing choice.
    c->setCurrentIndex(c->findText(text));
}

// Meant to run from whenModal(): the OK click closes the dialog, and the click that opened it can
// then return.
void newBox(QDialog& d, const char* name, const char* type) {
    child<QLineEdit>(d, "BoxNameEdit")->setText(name);
    pick(d, "TypeComboBox", type);
    child<QPushButton>(d, "OKButton")->click();
}

void general(QDialog& d, const char* description) {
    child<QLineEdit>(d, "BoxDescriptionEdit")->setText(description);
    // Takes the first sound file by position, whatever its name, because the tests do not depend
    // on which one it is.
    child<QComboBox>(d, "SoundFileComboBox")->setCurrentIndex(0);
}

std::vector<std::string> readLines(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);) {
        // getline removes the line feed but leaves the carriage return of a CRLF file: "Main\r"
        // becomes "Main". A file that cannot be opened gives an empty list.
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

class ScriptSite : public AcdEditorSite {
protected:
    // The program is stopped here, while its folder still exists; the folder is removed later with
    // the other statics.
    static void TearDownTestSuite() { hub_.reset(); }
    void SetUp() override {
        AcdEditorSite::SetUp();
        context_.MainLoop = &loop_;
        // The voice server is started for the first test and kept for the rest of the suite, so
        // scripts stored by one test are still listed in the next.
        if (!hub_) {
            hubDir_ = std::make_unique<platform::db::testing::TempDir>("voicehub");
            hub_ = std::make_unique<voicehub_testing::VoiceHubProgram>(hubDir_->path() + "/root");
            ASSERT_TRUE(hub_->Start());
        }
        setenv("CALLPLEXA_LIBDIR", VOICE_TEST_LIBDIR, 1);
        // Reset before and after each test, so that no simulated telephony state passes from one
        // test to another.
        tapisim_reset();
        writeKey("Configuration\\Defaults", "Voice Server Name", "127.0.0.1");
        // The port is known once the server has started, so this has to follow the block above.
        writeNumber("Configuration\\Defaults", "Voice Server Port", hub_->Port());
        writeKey("Defaults", "CT Driver Name", console::kDriverDescription2x);
    }
    void TearDown() override {
        tapisim_reset();
        AcdEditorSite::TearDown();
    }
    platform::ui::QtLoop loop_;
    // Declared before hub_ on purpose: statics are destroyed in reverse order, so a program still
    // running would go before the folder it works in.
    static inline std::unique_ptr<platform::db::testing::TempDir> hubDir_;
    static inline std::unique_ptr<voicehub_testing::VoiceHubProgram> hub_;
};

class ScriptPage : public EditorFormFixture<ScriptSite, AddVoiceView> {
protected:
    // Opens the voice page through the menu, checks that it is really showing, and moves to the
    // scripts tab, so each test begins there.
    void SetUp() override {
        EditorFormFixture::SetUp();
        main_->Item("&Voice Plexa...")->trigger();
        form_ = dynamic_cast<TSQRConfigForm*>(main_->CurrentView());
        // On failure the questions asked so far are printed, since a message box is the likeliest
        // sign of why the page did not open.
        ASSERT_TRUE(form_ && form_->ConfigPanel->isVisible()) << ::testing::PrintToString(asked());
        // Drops whatever was asked while opening, so that a test's first comparison covers its own
        // steps alone.
        asked();
        clickTab(*form_->InQueueMessagePageControl, "Voice Scripts");
        TMessageItem welcome;
        welcome.MessageRef = "MSG000001";
        welcome.Description = "Welcome";
        welcome.MessageType = 1;
        // Put directly into the open script's message list, which gives the box dialogs a sound
        // file to choose.
        form_->Editor().Script().Messages.Add(welcome);
    }
    void TearDown() override {
        // form_ is null when SetUp stopped early. The two answers cover the questions that
        // cancelling may ask when a test leaves unsaved changes.
        if (form_ && form_->ConfigPanel->isVisible()) {
            answers_.push(ModalResult::Yes);
            answers_.push(ModalResult::Yes);
            form_->CancelButton->click();
        }
        EditorFormFixture::TearDown();
    }
    QTreeWidgetItem* root(const char* name) const { return form_->FindTreeNodeBox(name); }
    QTreeWidgetItem* item(const char* caption) const {
        // Null stands for no match as well as for several, so a non-null result also proves that
        // the caption is unique.
        const auto found = form_->VoiceScriptListView->findItems(caption, Qt::MatchExactly);
        return found.size() == 1 ? found[0] : nullptr;
    }
    // Blocks until the box's dialog closes, so the matching whenModal() must be set up first. The
    // button works on the current tree item, which is why that is selected before the click.
    void edit(const char* box) {
        form_->ScriptTree->setCurrentItem(root(box));
        form_->NodePropButton->click();
    }
    // The file the voice server keeps for the open script's reference.
    std::string scriptFile(const std::string& ref) const {
        // Drops the three-letter prefix of the reference: SCR009901 leads to 009901.scp.
        return hub_->Folder("scripts") + ref.substr(3) + ".scp";
    }
    // A new script "Greeting" with the decision box Main (key 1 and the other branches end
    // the script), stored.
    void storeGreeting(const char* description = "Greeting") {
        // The new script asks for its first box at once, so the waiter is set before the button is
        // clicked.
        whenModal("NewBoxForm", [](QDialog& d) { newBox(d, "Main", "Decision Box"); });
        form_->NewScriptButton->click();
        ASSERT_NE(root("Main"), nullptr);
        whenModal("DecisionBoxForm", [](QDialog& d) {
            general(d, "The main menu");
            pick(d, "Tone1ActionsComboBox", "End Script");
            pick(d, "MaxRetryActionComboBox", "End Script");
            pick(d, "TimeOutActionComboBox", "End Script");
            platform::ui::saveScreenshot(d, "voice_decision_box");
            child<QPushButton>(d, "OKButton")->click();
        });
        edit("Main");
        // Typed key by key because QLineEdit emits textEdited for typing but not for setText().
        QTest::keyClicks(form_->DescriptionEdit, description);
        form_->UpdateScriptButton->click();
        // No question means the save was accepted; a refused script would have brought up a
        // message here.
        ASSERT_EQ(asked(), std::vector<std::string>{});
    }
    TSQRConfigForm* form_ = nullptr;
};

TEST_P(ScriptPage, AMessageBoxAddedFromKey2IsStoredAtTheVoiceServerAndReopens) {
    storeGreeting();
    ASSERT_NE(item("Greeting"), nullptr);
    // After a successful save the editor is empty again, with nothing to update and no boxes in
    // the tree.
    EXPECT_FALSE(form_->UpdateScriptButton->isEnabled());
    EXPECT_EQ(form_->ScriptTree->topLevelItemCount(), 0);

    form_->VoiceScriptListView->setCurrentItem(item("Greeting"));
    form_->OpenButton->click();
    ASSERT_NE(root("Main"), nullptr);
    // A copy, because it is needed for the file name after the editor has been emptied by the next
    // save.
    const std::string ref = form_->Editor().Script().Location.ID;
    ASSERT_FALSE(ref.empty());
    EXPECT_EQ(form_->DescriptionEdit->text(), "Greeting");
    // Key 2 goes to a new message box, Sales.
    whenModal("DecisionBoxForm", [](QDialog& d) {
        pick(d, "Tone2ActionsComboBox", "Goto Box");
        // A second waiter set from inside the first: the New button opens its dialog above this
        // one, and its click returns when that dialog has closed.
        whenModal("NewBoxForm", [](QDialog& n) {
            platform::ui::saveScreenshot(n, "voice_new_box");
            newBox(n, "Sales", "Message Box");
        });
        child<QPushButton>(d, "Tone2NewButton")->click();
        // The new box is already chosen as the key's target, without a further selection.
        EXPECT_EQ(child<QComboBox>(d, "Tone2DetailsComboBox")->currentText(), "Sales");
        child<QPushButton>(d, "OKButton")->click();
    });
    edit("Main");
    ASSERT_NE(root("Sales"), nullptr);
    EXPECT_TRUE(form_->UpdateScriptButton->isEnabled());
    // Sales has no follow-on yet: the save is refused.
    answers_.push(ModalResult::Ok);
    // The answer was queued beforehand, because the message box appears during this click and
    // takes its reply from the queue.
    form_->UpdateScriptButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{"You must enter follow on details for message box Sales."});
    whenModal("MessageBoxForm", [](QDialog& d) {
        general(d, "Sales desk");
        pick(d, "FollowOnActionComboBox", "End Script");
        platform::ui::saveScreenshot(d, "voice_message_box");
        child<QPushButton>(d, "OKButton")->click();
    });
    edit("Sales");
    platform::ui::saveScreenshot(*main_, "voice_script_tree");
    form_->UpdateScriptButton->click();
    ASSERT_EQ(asked(), std::vector<std::string>{});

    // The voice server's file holds the box and the go-to.
    TScript stored;
    // Reads the server's own file back with the script loader, so the check does not rest on what
    // the form still shows.
    ASSERT_TRUE(stored.LoadScriptFile(readLines(scriptFile(ref))));
    ASSERT_EQ(stored.MessageBoxes.Count(), 1u);
    EXPECT_EQ(stored.MessageBoxes.Item(0)->Name, "Sales");
    // Item 0 is Main, the one decision box in this script. The lookup gives null for a key without
    // an option, hence the check before it is used.
    const TDigits* two = stored.DecisionBoxes.Item(0)->DigitOptions.ReturnDigitObject('2');
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->Action.Code, TAction::GotoBox);
    EXPECT_EQ(two->Action.Param, "Sales");

    // Reopened, both are there; a double click on the go-to selects Sales, on End Script nothing.
    form_->VoiceScriptListView->setCurrentItem(item("Greeting"));
    form_->OpenButton->click();
    QTreeWidgetItem* main = root("Main");
    ASSERT_NE(main, nullptr);
    ASSERT_NE(root("Sales"), nullptr);
    QTreeWidgetItem *toSales = nullptr, *ends = nullptr;
    // The children are found by their captions, which are made of key, action and target, as in
    // "Tone 2 - Goto Box : Sales".
    for (int i = 0; i < main->childCount(); ++i) {
        if (main->child(i)->text(0) == "Tone 2 - Goto Box : Sales")
            toSales = main->child(i);
        if (main->child(i)->text(0) == "Tone 1 - End Script")
            ends = main->child(i);
    }
    ASSERT_TRUE(toSales && ends);
    EXPECT_EQ(main->indexOfChild(ends), 0); // in key order
    form_->ScriptTree->setCurrentItem(toSales);
    form_->ScriptTreeDblClick(toSales);
    EXPECT_EQ(form_->ScriptTree->currentItem(), root("Sales"));
    form_->ScriptTree->setCurrentItem(ends);
    form_->ScriptTreeDblClick(ends);
    EXPECT_EQ(form_->ScriptTree->currentItem(), ends);

    // Sales is reached from Main: kept; Main starts the script: kept.
    for (const char* box : {"Sales", "Main"}) {
        // Yes answers the confirmation and Ok the refusal that follows, in the order in which they
        // appear.
        answers_.push(ModalResult::Yes);
        answers_.push(ModalResult::Ok);
        form_->ScriptTree->setCurrentItem(root(box));
        form_->DeleteBoxButton->click();
        EXPECT_NE(root(box), nullptr) << box;
    }
    EXPECT_EQ(asked(), (std::vector<std::string>{
                           "Are you sure you want to delete this box?",
                           "This box is being used elsewhere therefore it cannot be deleted.",
                           "Are you sure you want to delete this box?",
                           "This box is the script's starting box therefore it cannot be deleted."}));

    // A rename of the stored script keeps one entry, found by its reference.
    form_->DescriptionEdit->clear();
    QTest::keyClicks(form_->DescriptionEdit, "Greeting Two");
    form_->UpdateScriptButton->click();
    ASSERT_EQ(asked(), std::vector<std::string>{});
    // The exact count needs a voice server without other scripts, so this test relies on none
    // having been stored before it in the suite.
    EXPECT_EQ(form_->VoiceScriptListView->topLevelItemCount(), 1);
    EXPECT_NE(item("Greeting Two"), nullptr);
}

TEST_P(ScriptPage, DeletesOnlyUnusedBoxesAndRefusesADuplicateDescriptionInTheSameCase) {
    // Leaves a script named "Hours" on the server for the duplicate check at the end.
    storeGreeting("Hours");
    // Billing is the time-out of Main; Loop is reached only by its own key 1.
    TScript model;
    model.Location.SetID("SCR009901");
    model.Location.Description = "Loops";
    // The script owns the box; main and StartingBox are plain pointers to it and are valid while
    // the model keeps it.
    auto* main = model.DecisionBoxes.Add(std::make_unique<TDecisionBox>("Main"));
    model.StartingBox = main;
    auto* one = main->DigitOptions.Add(std::make_unique<TDigits>());
    one->SetDigit('1');
    one->Action.Code = TAction::EndScript;
    main->TimeOut.Seconds = 5;
    main->TimeOut.Action = {TAction::GotoBox, "Billing", "Billing"};
    auto* loop = model.DecisionBoxes.Add(std::make_unique<TDecisionBox>("Loop"));
    auto* again = loop->DigitOptions.Add(std::make_unique<TDigits>());
    again->SetDigit('1');
    // Loop points at itself. The deletion below shows that such a reference does not count as use,
    // unlike the time-out that leads to Billing.
    again->Action = {TAction::GotoBox, "Loop", "Loop"};
    model.MessageBoxes.Add(std::make_unique<TMessageBox>("Billing"))->FollowOn.Code = TAction::EndScript;
    // Writes the model into its Lines, which OpenScript() then takes, so the save has to come
    // first.
    ASSERT_TRUE(model.SaveScriptFile());
    form_->OpenScript(model.Lines);
    ASSERT_NE(root("Loop"), nullptr);
    answers_.push(ModalResult::Yes);
    answers_.push(ModalResult::Ok);
    form_->ScriptTree->setCurrentItem(root("Billing"));
    form_->DeleteBoxButton->click();
    EXPECT_NE(root("Billing"), nullptr);
    // One answer this time: the confirmation is followed by the deletion, not by a refusal.
    answers_.push(ModalResult::Yes);
    form_->ScriptTree->setCurrentItem(root("Loop"));
    form_->DeleteBoxButton->click();
    EXPECT_EQ(root("Loop"), nullptr);
    EXPECT_EQ(form_->Editor().Script().DecisionBoxes.Count(), 1u);
    // Entry 0 is the question about Billing, entry 1 its refusal and entry 2 the question about
    // Loop.
    EXPECT_EQ(asked()[1], "This box is being used elsewhere therefore it cannot be deleted.");
    EXPECT_TRUE(form_->UpdateScriptButton->isEnabled());

    // No to the question keeps the open script, its reference and its marks.
    answers_.push(ModalResult::No);
    // No boxes are asked for here, since the No stops the new script before its first dialog; that
    // is why no waiter is set.
    form_->NewScriptButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{"The current script has not been updated.\n\rContinue?"});
    EXPECT_EQ(form_->Editor().Script().Location.ID, "SCR009901");
    EXPECT_NE(root("Main"), nullptr);
    EXPECT_FALSE(form_->NewScriptMark());
    EXPECT_TRUE(form_->UpdateScriptButton->isEnabled());

    // A new script under "Hours" is refused, under "hours" stored as a second entry.
    const auto newScript = [&](const char* description, bool refused) {
        // Answers the question about unsaved changes. It comes up in both calls: first because
        // Loop was deleted, then because the refused script is still open and unsaved.
        answers_.push(ModalResult::Yes);
        whenModal("NewBoxForm", [](QDialog& d) { newBox(d, "Start", "Message Box"); });
        form_->NewScriptButton->click();
        whenModal("MessageBoxForm", [](QDialog& d) {
            general(d, "First words");
            pick(d, "FollowOnActionComboBox", "End Script");
            child<QPushButton>(d, "OKButton")->click();
        });
        edit("Start");
        QTest::keyClicks(form_->DescriptionEdit, description);
        // Queued just when a refusal is expected; otherwise the unused answer would stay behind
        // for the next question.
        if (refused)
            answers_.push(ModalResult::Ok);
        form_->UpdateScriptButton->click();
    };
    const int stored = form_->VoiceScriptListView->topLevelItemCount(); // the suite shares the voice server
    newScript("Hours", true);
    EXPECT_EQ(asked(), (std::vector<std::string>{"The current script has not been updated.\n\rContinue?",
                                                 "Script with this description already exists."}));
    EXPECT_EQ(form_->VoiceScriptListView->topLevelItemCount(), stored);
    newScript("hours", false);
    EXPECT_EQ(asked(), std::vector<std::string>{"The current script has not been updated.\n\rContinue?"});
    // The refused attempt added nothing, so the one new entry comes from "hours".
    EXPECT_EQ(form_->VoiceScriptListView->topLevelItemCount(), stored + 1);
    // The case-sensitive flag is what separates "hours" from the "Hours" stored at the start.
    EXPECT_EQ(
        form_->VoiceScriptListView->findItems("hours", Qt::MatchExactly | Qt::MatchCaseSensitive).size(), 1);
}

// Runs each page test on SQLite; a further engine in the list would run them all again under its
// own name.
INSTANTIATE_TEST_SUITE_P(Engines, ScriptPage, ::testing::Values(Engine::SQLite), engineName);

// ---- the box dialogs on a script of their own ----

class BoxDialogs : public ::testing::Test {
protected:
    // Builds the smallest script the dialogs can work on: one message and the decision box Main as
    // the start, without a voice server or a form.
    void SetUp() override {
        context_.Messages = &messages_;
        TMessageItem welcome;
        welcome.MessageRef = "MSG000001";
        welcome.Description = "Welcome";
        script_.Messages.Add(welcome);
        main_ = script_.DecisionBoxes.Add(std::make_unique<TDecisionBox>("Main"));
        main_->Description = "Menu";
        main_->Greeting = welcome;
        script_.StartingBox = main_;
    }
    // Returns the texts and empties the list, so every comparison covers the steps since the
    // previous call. Answers still queued are not carried past it either.
    std::vector<std::string> asked() {
        std::vector<std::string> out;
        for (const auto& r : answers_.asked())
            out.push_back(r.text);
        answers_.clear();
        return out;
    }
    TAdminContext context_;
    UiAdminMessages messages_;
    platform::ui::ScriptedAnswers answers_;
    TScript script_;
    // Points into script_, which owns the box.
    TDecisionBox* main_ = nullptr;
};

TEST_F(BoxDialogs, ADecisionBoxChecksItsRowsAndKeepsAnUnknownAgentsTransfer) {
    // Key 3 transfers to an agent no longer listed.
    auto* three = main_->DigitOptions.Add(std::make_unique<TDigits>());
    three->SetDigit('3');
    three->Action = {TAction::Agent, "", "AGT000009"};
    TDecisionBoxForm d({"Mediapath", true});
    d.SetEnvironment(*main_, script_);
    // The missing agent is reported once, when the dialog is filled, and not as a message box on
    // OK.
    ASSERT_EQ(d.Warnings().size(), 1u);
    EXPECT_NE(d.Warnings()[0].find("AGT000009"), std::string::npos);
    // Mediapath: no invalid-digit message, an invalid-digit action still required.
    EXPECT_TRUE(d.InvalidDigitMessageComboBox->isHidden());
    d.TimeOutRow().Action->setCurrentText("End Script");
    answers_.push(ModalResult::Ok);
    // The time-out is set and the invalid-digit action is not, so this OK brings one message and
    // leaves the dialog open for correction.
    d.OKButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{"You must specify an invalid digit action."});
    d.InvalidDigitsRow().Action->setCurrentText("End Script");

    // Typed devices under "Device Numbers".
    d.Row('4').Action->setCurrentText("Transfer To Device");
    // The letter is refused, while the space in "0123 456" passes below and is stored as typed.
    d.Row('4').Details->setEditText("01a3");
    answers_.push(ModalResult::Ok);
    d.OKButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{"Tone 4 details must not contain non numeric characters."});
    d.Row('4').Details->setEditText("0123 456");

    // Typing 0 into the retries gives 1, 75 into the time-out 59.
    d.MaxRetriesEdit->clear();
    // The field corrects itself during typing, before OK is clicked, to keep the value inside its
    // range.
    QTest::keyClicks(d.MaxRetriesEdit, "0");
    EXPECT_EQ(d.MaxRetriesEdit->text(), "1");
    d.TimeOutSecondsEdit->clear();
    QTest::keyClicks(d.TimeOutSecondsEdit, "75");
    EXPECT_EQ(d.TimeOutSecondsEdit->text(), "59");
    d.OKButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{});
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Key 3 was not touched in the dialog, so OK has to write back the agent it could not list
    // instead of emptying the row.
    EXPECT_EQ(three->Action.Code, TAction::Agent);
    EXPECT_EQ(three->Action.Param, "AGT000009");
    // Key 4 had no option before; accepting the dialog created it from the filled row.
    const TDigits* four = main_->DigitOptions.ReturnDigitObject('4');
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->Action.Param, "0123 456");
    EXPECT_EQ(main_->InvalidDigits.Retries, 1);
    EXPECT_EQ(main_->TimeOut.Seconds, 59);
}

TEST_F(BoxDialogs, ABoxMadeWithNewIsDroppedWhenTheDialogIsCancelled) {
    TDecisionBoxForm d({"", false});
    d.SetEnvironment(*main_, script_);
    d.Row('5').Action->setCurrentText("Goto Box");
    whenModal("NewBoxForm", [](QDialog& n) { newBox(n, "Billing", "Decision Box"); });
    // The new box can be chosen at once, although the decision box itself has not been accepted
    // yet.
    d.Row('5').New->click();
    EXPECT_EQ(d.Row('5').Details->currentText(), "Billing");
    // Cancelling has to undo two things: the box created on the way, and the choice for key 5,
    // which must not reach Main.
    d.CancelButton->click();
    EXPECT_FALSE(script_.DecisionBoxes.BoxNameExists("Billing"));
    // Main alone is left, so nothing but the box made in this dialog was removed.
    EXPECT_EQ(script_.DecisionBoxes.Count(), 1u);
    EXPECT_EQ(main_->DigitOptions.Count(), 0u);
}

} // namespace
} // namespace admin::testing
