// The about box's logging switch, the speed-dial, emergency, code-entry, salutation and
// changed-phone-settings dialogs, on the console model with scripted message boxes.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "common/controls/filter_align_edit.h"
#include "console/model/call_display.h"
#include "console/model/connection_management.h"
#include "console/model/invoke_ids.h"
#include "console/model/queue_list.h"
#include "console/model/server_queues.h"
#include "console/model/settings.h"
#include "console/model/speed_dials.h"
#include "console/texts/message_text_globals.h"
#include "console/window/about_form.h"
#include "console/window/changed_phone_settings_form.h"
#include "console/window/code_form.h"
#include "console/window/emergency_form.h"
#include "console/window/salutation_form.h"
#include "console/window/speed_dial_form.h"
#include "dialog_test_support.h"
#include "platform/ui_text.h"

namespace console::testing {
namespace {

using platform::ui::fromQt;

// The rows of the table run in turn on one form and one set of settings, so each row's expected
// values build on the state the row before it left. Moving or dropping a row changes what the
// later ones must expect.
TEST_F(WindowDialogTest, AboutBoxSwitchesLoggingWithCtrlAltTAndF) {
    settings().LoggingOn = false;
    settings().FullLoggingOn = false;
    TAboutForm about;
    std::string mainCaption;
    about.SetMainCaption = [&](const std::string& caption) { mainCaption = caption; };
    about.show();
    EXPECT_EQ(fromQt(about.windowTitle()), strABOUT + strAPP_DESC);
    EXPECT_EQ(fromQt(about.DevDirLabel->text()), strAPP_VERSION + " DSK." + kConsoleVersion);
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    // The switches answer to exactly Ctrl+Alt: the row with Shift added and the row with Ctrl
    // alone both leave everything as it was. T flips logging and F turns full logging on, but only
    // while logging is on. The last T starts from true/true and must end at false/false, so
    // switching logging off takes full logging with it.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool logging, full;
        std::string caption; // the about box's caption after the key
    } steps[] = {
        {Qt::Key_F, ctrlAlt, false, false, strABOUT + strAPP_DESC},                     // F without logging
        {Qt::Key_T, ctrlAlt | Qt::ShiftModifier, false, false, strABOUT + strAPP_DESC}, // Shift held too
        {Qt::Key_T, ctrlAlt, true, false, strABOUT + strAPP_DESC + " (Logging)"},
        {Qt::Key_F, ctrlAlt, true, true, strABOUT + strAPP_DESC + " (Full Logging)"},
        {Qt::Key_T, Qt::ControlModifier, true, true, strABOUT + strAPP_DESC + " (Full Logging)"},
        {Qt::Key_T, ctrlAlt, false, false, strABOUT + strAPP_DESC},
    };
    for (const auto& step : steps) {
        // The handler is called directly, so the result does not depend on which widget has the
        // focus or on how key events are delivered.
        about.FormKeyUp(step.key, step.modifiers);
        EXPECT_EQ(settings().LoggingOn, step.logging) << step.caption;
        EXPECT_EQ(settings().FullLoggingOn, step.full) << step.caption;
        EXPECT_EQ(fromQt(about.windowTitle()), step.caption);
    }
    // The last step switched logging off, so the main window's caption is the bare name again; the
    // T that follows brings the suffix back. Checking both shows that the callback runs on
    // switching off as well as on.
    EXPECT_EQ(mainCaption, strAPP_NAME);
    about.FormKeyUp(Qt::Key_T, ctrlAlt);
    EXPECT_EQ(mainCaption, strAPP_NAME + " (Logging)");
    saveScreenshot(about, "about_form");
}

TEST_F(WindowDialogTest, CodeEntryReturnsTheCodeWithHashAndCancelAsksToClearTheCall) {
    TCodeForm code;
    code.SetEnvironment(strFAC_TEXT, 77);
    code.show();
    EXPECT_EQ(fromQt(code.windowTitle()), "Code Required");
    EXPECT_EQ(fromQt(code.CodeTypeLabel->text()), strENTER_YOUR + " Forced Authorisation Code.");
    // Typed key by key, as the edit takes or drops each character: "a" and "-" fall away, 1234 is
    // left, and GetCode puts the closing # on itself.
    QTest::keyClicks(code.CodeFilterAlignEdit, "12a3-4");
    EXPECT_EQ(code.GetCode(), "1234#") << "only digits, # and * are taken";
    saveScreenshot(code, "code_form");

    // The answer must be scripted before the click, because the click runs the whole cancel path,
    // message box included, before it returns.
    boxes.Answer(ModalResult::mrNo);
    code.CancelButton->click();
    EXPECT_TRUE(code.isVisible()) << "No keeps the dialog open";
    // An ASSERT, since the lines below index the list of boxes and must not run when it is empty.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Confirm");
    EXPECT_EQ(boxes.shown[0].text, strCALL_CLEARED_IF_CONTINUE + "\r\r" + strSURE_TO_CONTINUE);
    EXPECT_EQ(boxes.shown[0].defaultButton, mbNo);
    // The dialog does not clear the call itself but runs the window's clear action. The count
    // stays at 0 after No and must be exactly 1 after Yes.
    EXPECT_EQ(window.actions[WindowAction::CallControlClearAction].executed, 0);

    boxes.Answer(ModalResult::mrYes);
    code.CancelButton->click();
    EXPECT_FALSE(code.isVisible());
    EXPECT_EQ(window.actions[WindowAction::CallControlClearAction].executed, 1);

    // The console closes it without asking when the call went away; OK closes it too.
    for (const ModalResult result : {ModalResult::mrAbort, ModalResult::mrOk}) {
        // Shown again in each round, as done() hides the dialog and a hidden one would pass the
        // check below without proving anything.
        code.show();
        code.done(static_cast<int>(result));
        EXPECT_FALSE(code.isVisible());
    }
    // The two boxes are those of the two Cancel clicks above; closing with mrAbort or mrOk must
    // add none.
    EXPECT_EQ(boxes.shown.size(), 2u);
}

TEST_F(WindowDialogTest, ChangedPhoneSettingsStaysOpenOnAltF4AndWhileCallsAreHeld) {
    TChangedPhoneSettingsForm changed;
    changed.SetEnvironment(strCALL_FORWARDING_SET);
    changed.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&changed));
    EXPECT_EQ(fromQt(changed.ReasonLabel->text()), "Your phone has had call forwarding set.");
    saveScreenshot(changed, "changed_phone_settings_form");
    QTest::keyClick(&changed, Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(changed.isVisible());
    EXPECT_TRUE(changed.AllowClose) << "set again after the refused close";
    // Escape rejects an ordinary QDialog, so this dialog has to hold out against it separately
    // from Alt+F4.
    QTest::keyClick(&changed, Qt::Key_Escape);
    EXPECT_TRUE(changed.isVisible());

    // A display line with no call set on it is enough: one entry in the hold queue makes the
    // logout refuse.
    lines(WindowList::HoldQueueList).Add(std::make_unique<TCallDisplayObject>());
    changed.LogoutButton->click();
    EXPECT_TRUE(changed.isVisible());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "You cannot logout while there are still calls in progress.");

    // The same button works once the list is empty, which shows that the held line alone caused
    // the refusal.
    lines(WindowList::HoldQueueList).Clear();
    changed.LogoutButton->click();
    EXPECT_FALSE(changed.isVisible());
    EXPECT_EQ(changed.result(), static_cast<int>(ModalResult::mrOk));
}

TEST_F(WindowDialogTest, SalutationShowsItsText) {
    TSalutationForm salutation;
    salutation.SetEnvironment("Good morning, Northwind Traders.\r\nHow may I help you?");
    salutation.show();
    EXPECT_TRUE(salutation.SalutationMemo->isReadOnly());
    // Only the start of the text is compared, so the check does not depend on how the memo stores
    // the \r\n.
    EXPECT_TRUE(salutation.SalutationMemo->toPlainText().startsWith("Good morning"));
    saveScreenshot(salutation, "salutation_form");
    salutation.CloseButton->click();
    EXPECT_EQ(salutation.result(), static_cast<int>(ModalResult::mrOk));
}

class SpeedDialTest : public WindowDialogTest {
protected:
    void SetUp() override {
        WindowDialogTest::SetUp();
        context.G_SpeedDialList = std::make_unique<TSpeedDialSortList>();
        context.G_InvokeIDs = std::make_unique<TInvokeIDs>();
        // This setting makes the number edit drop letters; the typing of "x9" below relies on it.
        settings().ContactNumberType = "Numeric";
    }
    // The list owns the new speed dial. The pointer returned only borrows it and is good for as
    // long as the list keeps the entry. An empty owner makes the speed dial public.
    TSpeedDial* add(const std::string& ref, const std::string& owner, const std::string& name,
                    const std::string& number) {
        auto made = std::make_unique<TSpeedDial>();
        made->SpeedDialRef = ref;
        made->Owner = owner;
        made->Name = name;
        made->Number = number;
        made->Company = "Northwind";
        // Taken before the move, after which `made` is null.
        TSpeedDial* raw = made.get();
        context.G_SpeedDialList->Add(ref, std::move(made));
        return raw;
    }
};

TEST_F(SpeedDialTest, UnchangedClosesAtOnceAndChangesAskAndCheck) {
    TSpeedDial* reception = add("SD1", "", "Reception", "2000");
    add("SD2", "", "Porter", "2001");
    TSpeedDialForm dialog;
    dialog.SetEnvironment(reception);
    dialog.show();
    EXPECT_FALSE(dialog.PersonalCheckBox->isChecked()) << "a public speed dial";
    EXPECT_EQ(fromQt(dialog.NameEdit->text()), "Reception");
    EXPECT_FALSE(dialog.SpeedDialChanged);
    saveScreenshot(dialog, "speed_dial_form");
    dialog.OkButton->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(boxes.shown.empty()) << "nothing changed, nothing asked or sent";

    dialog.show();
    // The keys go in after the loaded 2000: "x" is dropped and "9" is appended, which gives 20009.
    QTest::keyClicks(dialog.NumberEdit, "x9");
    EXPECT_EQ(fromQt(dialog.NumberEdit->text()), "20009") << "letters are not typed into a numeric number";
    // The same name and number as another speed dial is refused with the number's message.
    dialog.NameEdit->setText("porter");
    // The name typed above differs from SD2's only in its capital, "porter" against "Porter", and
    // the pair is still refused.
    dialog.NumberEdit->setText("2001");
    dialog.OkButton->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "This speed dial number is already being used.");
    EXPECT_TRUE(dialog.isVisible());

    // Made private: asks first; No keeps it open and sends nothing.
    dialog.NameEdit->setText("Porter Desk");
    dialog.PersonalCheckBox->click();
    boxes.Answer(ModalResult::mrNo);
    dialog.OkButton->click();
    ASSERT_EQ(boxes.shown.size(), 2u);
    // The number is still SD2's 2001, but with the name now "Porter Desk" the duplicate check lets
    // it through to the question.
    EXPECT_EQ(boxes.shown[1].caption, "Confirm Private Speed Dial");
    EXPECT_EQ(boxes.shown[1].text, strPERSONAL_SPEED_DIAL_MESSAGE + "\r\r" + strSURE_TO_CONTINUE);
    EXPECT_TRUE(dialog.isVisible());
    // Yes sends; without a server the request fails and the dialog stays.
    boxes.Answer(ModalResult::mrYes);
    dialog.OkButton->click();
    // The boxes add up over the test: the duplicate number, the question answered No, the question
    // answered Yes, then the failure.
    ASSERT_EQ(boxes.shown.size(), 4u);
    EXPECT_EQ(boxes.shown[3].text, "Unable to amend speed dial.");
    EXPECT_TRUE(dialog.isVisible());
    // The failed request leaves its invoke ID at 0.
    EXPECT_EQ(context.G_InvokeIDs->AmendSpeedDialsInvoke(), 0);
}

TEST_F(SpeedDialTest, ANewSpeedDialIsPrivateAndNeedsNumberAndName) {
    TSpeedDialForm dialog;
    // A null speed dial opens the dialog for a new entry.
    dialog.SetEnvironment(nullptr);
    dialog.show();
    EXPECT_TRUE(dialog.PersonalCheckBox->isChecked());
    dialog.CompanyEdit->setText("Contoso");
    dialog.OkButton->click();
    dialog.NumberEdit->setText("5551234");
    dialog.OkButton->click();
    // The first OK finds both number and name empty and reports only the number, so the number is
    // checked first. The second has a number and gets as far as the name.
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, "You must enter a number for this speed dial contact.");
    EXPECT_EQ(boxes.shown[1].text, "You must enter a name for this speed dial contact.");
    dialog.NameEdit->setText("Contoso Sales");
    dialog.OkButton->click();
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown[2].caption, "Confirm Private Speed Dial") << "a new speed dial always asks";
}

class EmergencyTest : public WindowDialogTest {
protected:
    void SetUp() override {
        WindowDialogTest::SetUp();
        context.G_InvokeIDs = std::make_unique<TInvokeIDs>();
        context.G_QueueIndex = std::make_unique<TQueueLocationSearchList>();
        context.G_QueuesList = std::make_unique<TQueuesList>(context);
    }
    // The queues list was built on the context, so it goes first, then the index, and both before
    // the base class takes down its own part.
    void TearDown() override {
        context.G_QueuesList.reset();
        context.G_QueueIndex.reset();
        WindowDialogTest::TearDown();
    }
    // Makes the two records the dialog needs for one queue, joined by `ref`: the console's queue
    // with its type and status, and the server's record with one overflow. A failed ASSERT here
    // leaves only this helper, not the test that called it.
    void queue(const std::string& ref, const std::string& name, int32_t type, int32_t state,
               int32_t overflowType, int32_t destinationType, const std::string& destination) {
        TQueueObject* q = context.G_QueuesList->AddQueue(ref, name, type, "Logged In");
        ASSERT_NE(q, nullptr);
        q->QueueStatus = state;
        auto server = std::make_unique<TQDXQueue>();
        server->QueueRef = ref;
        server->Name = name;
        auto overflow = std::make_unique<TQOverflow>();
        overflow->OverflowKey = ref + "-O";
        overflow->OverflowType = overflowType;
        overflow->DestinationType = destinationType;
        overflow->Destination = destination;
        const std::string key = overflow->OverflowKey; // read before the record is moved
        server->Overflows.Add(key, std::move(overflow));
        context.G_QueueIndex->Add(ref, std::move(server));
    }
    static std::vector<std::string> rows(const TQueuesListBox& list) {
        std::vector<std::string> texts;
        for (int i = 0; i < list.count(); ++i)
            texts.push_back(list.itemText(i));
        return texts;
    }
};

TEST_F(EmergencyTest, ListsOnlyConsoleQueuesWithAnEmergencyOverflow) {
    // Reception meets every condition: type 6, status 1, overflow type 4, destination type 2 and a
    // destination. Each queue left out below breaks just one of these, so a failure points to a
    // single condition. Types 6 and 11 both count as console queues, and status 3 puts Night
    // Service in the other list.
    queue("Q1", "Reception", 6, 1, 4, 2, "3000");
    queue("Q2", "Night Service", 11, 3, 4, 2, "3001");
    queue("Q3", "Sales", 2, 1, 4, 2, "3002");      // not a console queue type
    queue("Q4", "Accounts", 6, 1, 1, 2, "3003");   // no emergency overflow
    queue("Q5", "Deliveries", 6, 1, 4, 1, "3004"); // destination type 1
    queue("Q6", "Switchboard", 11, 1, 4, 2, "  "); // blank destination
    queue("Q7", "Helpdesk", 6, 2, 4, 2, "3005");   // neither normal nor in emergency
    queue("Q8", "Auxiliary", 6, 1, 4, 2, "3006");
    TEmergencyForm dialog;
    dialog.SetEnvironment();
    dialog.show();
    // Auxiliary was added last but comes first, so the rows are sorted by name and not by order of
    // arrival.
    EXPECT_EQ(rows(*dialog.AvailableQueuesListBox), (std::vector<std::string>{"Auxiliary", "Reception"}));
    EXPECT_EQ(rows(*dialog.EmergencyQueuesListBox), (std::vector<std::string>{"Night Service"}));
    EXPECT_FALSE(dialog.AddSelectedButton->isEnabled());
    EXPECT_TRUE(dialog.AddAllButton->isEnabled());
    EXPECT_TRUE(dialog.AddAllButton->isDefault());
    // Selecting a row enables the button for the selection and also makes it the default, which
    // had been Add All while nothing was selected.
    dialog.AvailableQueuesListBox->setItemIndex(1);
    EXPECT_TRUE(dialog.AddSelectedButton->isEnabled());
    EXPECT_TRUE(dialog.AddSelectedButton->isDefault());
    saveScreenshot(dialog, "emergency_form");

    boxes.Answer(ModalResult::mrNo);
    dialog.AddAllButton->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, strSET_EMERGENCY_MODE);
    EXPECT_EQ(boxes.shown[0].text,
              strALL_QUEUES_INTO_EMERGENCY + "\r" + strCALLS_NO_LONGER_APPEAR + "\r\r" + strSURE_TO_CONTINUE);
    EXPECT_EQ(rows(*dialog.AvailableQueuesListBox).size(), 2u) << "No moves nothing";

    // Without a server the request is not sent: the row stays, deselected.
    boxes.Answer(ModalResult::mrYes);
    dialog.RemoveAllButton->click();
    EXPECT_EQ(boxes.shown[1].caption, strREMOVE_EMERGENCY_MODE);
    EXPECT_EQ(rows(*dialog.EmergencyQueuesListBox), (std::vector<std::string>{"Night Service"}));
    // The Yes leaves no invoke ID behind, in line with the row that stayed.
    EXPECT_EQ(context.G_InvokeIDs->QueueEmergencyStatus, 0);
}

} // namespace
} // namespace console::testing
