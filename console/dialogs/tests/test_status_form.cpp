// The contact status dialog, the presence frames and the presence warning against the
// simulated server: the calls and messages of a colleague's device, picking up and reclaiming,
// the presence panel's checks and the requests it sends, and closing from outside.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include "common/controls/filter_align_edit.h"
#include "console/agent/agent_requests.h"
#include "console/dialogs/directory_frame.h"
#include "console/dialogs/presence_frames.h"
#include "console/dialogs/presence_warning_form.h"
#include "console/dialogs/status_form.h"
#include "console/model/download_lists.h"
#include "console/model/invoke_ids.h"
#include "console/model/monitored_devices.h"
#include "console/model/presence_calendar.h"
#include "console/texts/message_text_globals.h"
#include "dialog_fixture.h"
#include "platform/clock.h"
#include "simulated_server.h"

namespace console::testing {
namespace {

// Gives a moment in December 2026, the month of the fixed test clock, so expiry values read as a
// day and an hour: at(17, 12) is noon on the 17th and at(17, 11, 59) is one minute before it.
platform::TDateTime at(int day, int hour, int minute = 0) {
    return platform::encodeDateTime({2026, 12, day, hour, minute});
}

// Sets up three contacts, two presence definitions and a simulated server, then leaves the device
// empty. A test fills it with call() and message(), gives contacts a state with stateOf(), and
// opens a form on bobLine, the internal number 2001. Snapshots and states belong to the fixture,
// while contacts and display objects hold plain pointers to them.
class StatusFormTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The wall clock is fixed at noon on the 17th because the expiry checks compare against
        // now. Noon itself must pass and 11:59 must fail, which a running clock could not show
        // reliably.
        clock.setWall(platform::fromDateTime(at(17, 12)));
        context.G_InvokeIDs = std::make_unique<TInvokeIDs>();
        context.G_LocalEnvironment = std::make_unique<TLocalEnvironment>();
        context.G_LocalEnvironment->PresenceServiceActive = true;
        context.G_DownloadLists = std::make_unique<TDownloadLists>();
        // The two definitions differ in the rules the amend panel checks. With R in the date,
        // number and notes rules, away refuses a missing number or notes, whereas busy, with Y and
        // N there, accepts both empty. Their sequence numbers 1 and 2 also give their positions in
        // the status box, after "Available" at index 0.
        away = definition("PS1", "Out of Office", 1, "N", "R", "Y", "R", "R");
        busy = definition("PS2", "In a Meeting", 2, "Y", "Y", "Y", "Y", "N");
        ASSERT_NO_FATAL_FAILURE(server.Start(context, loop, [](int32_t) {}));
        server.agent->SetInternalDeviceDigits(4);
        ann = colleague("C1", "Ann", "Adams", "2000"); // the operator's own extension
        // Bob's extension has to equal the device number set below and the "2001" in the
        // snapshots, since the forms are opened on his line.
        bob = colleague("C2", "Bob", "Baker", "2001");
        cara = addContact("C3", "Cara", "Cole");
        // Cara's number is the one used as the far party of calls and as the redirect number of
        // states, so the forms can be checked for turning a number into a name.
        addNumber(cara, "N3", "0207 111", 4, dirViews().ExternalView);
        bobLine = bob->GetInternalDisplayObject();
        device.DeviceNumber = "2001";
        // The display object gets the address of a fixture member, so it must not outlive the
        // link; TearDown sets it back to null.
        bobLine->Details = &device;
        // Whatever the start of the connection sent is dropped, so WaitReceived(1) and
        // Received().front() in the tests refer to the request the test itself caused.
        server.sim->ClearReceived();
    }
    // Undoes SetUp in reverse: the link to the device is cut first, then the server stops, and the
    // base class goes last. One test stops the server itself, so Stop is called a second time here
    // after it.
    void TearDown() override {
        bobLine->Details = nullptr;
        server.Stop();
        DialogTest::TearDown();
    }

    TDSKPresenceStatus* definition(const char* ref, const char* name, int sequence, const char* dnd,
                                   const char* dateRule, const char* timeRule, const char* numberRule,
                                   const char* notesRule) {
        auto made = std::make_unique<TDSKPresenceStatus>();
        // The plain pointer is taken before the move, because made is null once the list has taken
        // the object. The result stays usable as long as G_DownloadLists keeps the definition.
        TDSKPresenceStatus* d = made.get();
        d->StatusRef = ref;
        d->DisplayName = name;
        d->DoNotDisturb = dnd;
        d->ExpiryDateRule = dateRule;
        d->ExpiryTimeRule = timeRule;
        d->AlternateNumberRule = numberRule;
        d->NotesRule = notesRule;
        context.G_DownloadLists->PresenceStatuses.AddItem(ref, sequence, std::move(made));
        return d;
    }

    // A presence state of the contact, owned by the test.
    TDSKContactStatus* stateOf(TContactDetails* contact, TDSKPresenceStatus* status, const std::string& ref) {
        // The reference into the vector is good just until the next emplace_back, but the state
        // itself lives on the heap. Pointers handed to contacts or returned from here therefore
        // stay valid when a later call makes the vector grow.
        auto& s = states.emplace_back(std::make_unique<TDSKContactStatus>(contact));
        s->ContactStatusRef = ref;
        s->Status = status;
        s->CreationTime = at(17, 8, 30);
        s->Notes = "Back after lunch";
        s->Expiry = at(17, 14);
        // Matches Cara's external number, so the presence panel is expected to show her name in
        // front of it.
        s->SetRedirectNumber("0207 111");
        contact->ContactStatus = s.get();
        return s.get();
    }

    // Puts a call into the device's snapshots, replacing one with the same ID, whose old pointer
    // is then dead. The form must be told through UpdateCall if it is already open. State 3 is
    // shown as "Ringing" and 5 as "Talking", while 1 takes the line away. With origin 1 the caller
    // is the far party in these tests, with origin 2 the callee.
    TCallDeviceSnapShot* call(int32_t id, int32_t state, const std::string& caller, const std::string& callee,
                              int32_t origin = 1) {
        auto& c = device.CallSnapshots[id];
        c = std::make_unique<TCallDeviceSnapShot>();
        c->Device = "2001";
        c->CallID = id;
        c->State = state;
        c->Caller = caller;
        c->Callee = callee;
        c->Origin = origin;
        return c.get();
    }

    // Puts a message into the device's snapshots, or replaces the one with the same reference. An
    // open form learns of it when the returned pointer is passed to UpdateMessage.
    TMessageDeviceSnapShot* message(const std::string& ref, int32_t priority, bool marker,
                                    const std::string& text) {
        auto& m = device.MessageSnapshots[ref];
        m = std::make_unique<TMessageDeviceSnapShot>();
        m->Device = "2001";
        m->MessageRef = ref;
        m->MessagePriority = priority;
        m->MessageFlag = marker;
        m->MessageText1 = text;
        // The two texts differ so a test can tell them apart: the list line carries the first, the
        // memo beside it the second.
        m->MessageText2 = text + ": the whole message";
        // State 2 keeps the message listed; the tests set it to 1 to have UpdateMessage remove its
        // line.
        m->MessageState = 2;
        return m.get();
    }

    // Reads the list from top to bottom, so one comparison checks both which messages are shown
    // and their order.
    std::vector<std::string> messageLines(const TStatusForm& form) const {
        std::vector<std::string> out;
        for (int i = 0; i < form.MessagesListBox->count(); ++i)
            out.push_back(form.MessagesListBox->itemText(i));
        return out;
    }

    // Declared before the ScopedClock that refers to it. Members are destroyed in reverse order,
    // so the scope ends while the clock still exists.
    platform::ManualClock clock;
    platform::ScopedClock scoped{clock};
    SimulatedServer server;
    TInternalDevice device;
    // Owns the presence states of a test. A test may set a contact's ContactStatus to null and
    // later put the same state back, because the object stays alive here.
    std::vector<std::unique_ptr<TDSKContactStatus>> states;
    TDSKPresenceStatus *away = nullptr, *busy = nullptr;
    TContactDetails *ann = nullptr, *bob = nullptr, *cara = nullptr;
    TDisplayObject* bobLine = nullptr;
};

// Follows one form from opening to pick-up. Call 7 rings from Cara's number and call 8 is Bob
// talking to Ann, so the two lines cover both directions and both a callable and a non-callable
// state for Answer.
TEST_F(StatusFormTest, ShowsTheCallsAndMessagesOfTheDevice) {
    call(7, 3, "0207 111", "2001");
    call(8, 5, "2001", "2000", 2);
    message("M1", 5, true, "Call reception");
    TStatusForm form(host);
    form.SetEnvironment(TStatusForm::spCalls, bobLine);
    EXPECT_EQ(form.windowTitle().toStdString(), bobLine->GetName() + " (2001)");
    // The count in brackets comes from the device's snapshots, two calls and one message; Presence
    // has no count.
    EXPECT_EQ(form.NavigationCaption(TStatusForm::spCalls), "Calls (2)");
    EXPECT_EQ(form.NavigationCaption(TStatusForm::spMessages), "Messages (1)");
    EXPECT_EQ(form.NavigationCaption(TStatusForm::spPresence), "Presence");
    EXPECT_EQ(form.ShownPanel(), form.CallsBasePanel);
    EXPECT_EQ(form.BaseGroupBox->title().toStdString(), " Calls ");
    // The far party's name: the caller of call 7, the callee of call 8.
    EXPECT_EQ(form.CallsListView->cell(0, 0), cara->GetFullName());
    EXPECT_EQ(form.CallsListView->cell(0, 3), "Ringing");
    EXPECT_EQ(form.CallsListView->cell(1, 0), ann->GetFullName());
    EXPECT_EQ(form.CallsListView->cell(1, 3), "Talking");
    // The message text is filled on opening although the calls panel is the one shown.
    EXPECT_EQ(form.MessageMemo->toPlainText().toStdString(), "Call reception: the whole message");
    // Answer: only for a ringing call while the operator has no current call.
    EXPECT_TRUE(form.AnswerAction->isEnabled());
    form.CallsListView->setSelectedRow(1);
    EXPECT_FALSE(form.AnswerAction->isEnabled());
    form.CallsListView->setSelectedRow(0);
    // A bare TObject is enough, as the check depends on whether the list holds an entry and not on
    // what the entry is.
    context.CurrentCallList.Add(std::make_unique<TObject>());
    // The button state is worked out anew on request; the test changes the call list behind the
    // form's back and so asks for it.
    form.SetButtonStates();
    EXPECT_FALSE(form.AnswerAction->isEnabled());
    context.CurrentCallList.Clear();
    form.SetButtonStates();
    EXPECT_TRUE(form.AnswerAction->isEnabled());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    saveScreenshot(form, "status_form_calls");
    // Switches to the messages panel for the picture. The selected call remains row 0, so Answer
    // still acts on call 7 afterwards.
    form.ButtonsListView->setItemIndex(1);
    saveScreenshot(form, "status_form_messages");
    // Picking up sends the pick-up of call 7 at the device and closes with OK.
    form.AnswerAction->trigger();
    EXPECT_EQ(form.result(), static_cast<int>(ModalResult::mrOk));
    // The request travels through the event loop to the simulated server, so the test waits for
    // it. The assertion also guards front(), which is undefined on an empty list.
    ASSERT_TRUE(server.sim->WaitReceived(1));
    // The ID sent must be the one remembered in GroupPickupCall, so that the answer can be matched
    // to the pick-up.
    EXPECT_EQ(server.sim->Received().front().InvokeID, context.G_InvokeIDs->GroupPickupCall);
}

// When a selected line disappears the selection keeps its row number, or moves up if that row no
// longer exists. With calls 1, 2, 3 and row 1 selected, ending 2 leaves call 3 on row 1. Ending 3
// next moves the selection to row 0, and ending 1 leaves -1.
TEST_F(StatusFormTest, GoneCallLineHandsItsSelectionOn) {
    struct Case {
        std::vector<int> gone; // call IDs ended in turn, with the middle line selected first
        int selected;          // the selected row afterwards
        int lines;
    };
    const Case cases[] = {{{2}, 1, 2}, {{3}, 1, 2}, {{2, 3, 1}, -1, 0}};
    for (const Case& c : cases) {
        device.CallSnapshots.clear();
        for (int id : {1, 2, 3})
            call(id, 5, "0207 111", "2001");
        TStatusForm form(host);
        form.SetEnvironment(TStatusForm::spCalls, bobLine);
        form.show();
        // Selects the line that is about to go: row 2 if call 3 ends first, row 1 otherwise.
        form.CallsListView->setSelectedRow(c.gone.front() == 3 ? 2 : 1);
        for (int id : c.gone) {
            // An ended call stays in the device's map with state 1. It is the state passed to
            // UpdateCall, not a missing snapshot, that removes the line.
            device.CallSnapshots[id]->State = 1;
            form.UpdateCall(device.CallSnapshots[id].get());
        }
        EXPECT_EQ(form.CallsListView->rowCount(), c.lines);
        EXPECT_EQ(form.CallsListView->selectedRow(), c.selected);
        // At zero the caption loses its brackets altogether instead of showing "Calls (0)".
        EXPECT_EQ(form.NavigationCaption(TStatusForm::spCalls),
                  c.lines ? "Calls (" + std::to_string(c.lines) + ")" : "Calls");
    }
}

// Covers where a new line goes, that removed lines hand on the selection, and that reclaiming
// sends its request. The list is sorted by a key built from the message, and a new line goes in
// front of lines with the same key.
TEST_F(StatusFormTest, MessagesGoInBySortKeyEqualKeysFirst) {
    message("M1", 3, false, "three");
    message("M2", 5, true, "five");
    TStatusForm form(host);
    form.SetEnvironment(TStatusForm::spMessages, bobLine);
    EXPECT_EQ(messageLines(form), (std::vector<std::string>{"three", "five"}));
    // "0500" equals the second line's key: it goes before it; "0900" goes at the end.
    EXPECT_EQ(form.InsertPosition("0500"), 1);
    // A result of -1 means no line has a larger or equal key, so the new one is appended.
    EXPECT_EQ(form.InsertPosition("0900"), -1);
    EXPECT_EQ(form.InsertPosition("0001"), 0);
    // Same priority and flag as M2, hence the same key, which is why "five again" ends up above
    // "five".
    form.UpdateMessage(message("M3", 5, true, "five again"));
    form.UpdateMessage(message("M4", 9, false, "nine"));
    EXPECT_EQ(messageLines(form), (std::vector<std::string>{"three", "five again", "five", "nine"}));
    // Sort numbers past one byte keep their order: 300 goes after 255, not after 44.
    form.UpdateMessage(message("M5", 300, true, "three hundred"));
    form.UpdateMessage(message("M6", 255, true, "two five five"));
    form.UpdateMessage(message("M7", 44, true, "forty-four"));
    EXPECT_EQ(messageLines(form), (std::vector<std::string>{"three", "five again", "five", "nine",
                                                            "forty-four", "two five five", "three hundred"}));
    // Takes the three large numbers out again, so the list is back to four lines and "nine" is at
    // index 3 for the steps below.
    for (const char* ref : {"M5", "M6", "M7"}) {
        device.MessageSnapshots[ref]->MessageState = 1;
        form.UpdateMessage(device.MessageSnapshots[ref].get());
    }
    // Reclaim: a message in no queue can be reclaimed; reclaiming closes with OK.
    form.MessagesListBox->setItemIndex(3);
    EXPECT_TRUE(form.ReclaimMsgAction->isEnabled());
    // The selected line is the last one, so when it goes the selection has to fall back from index
    // 3 to 2, which is "five".
    TMessageDeviceSnapShot* gone = device.MessageSnapshots["M4"].get();
    gone->MessageState = 1;
    form.UpdateMessage(gone);
    EXPECT_EQ(form.MessagesListBox->itemIndex(), 2);
    EXPECT_EQ(form.NavigationCaption(TStatusForm::spMessages), "Messages (3)");
    // Acts on the line the selection moved to, so a selection left on the removed message would
    // show up here.
    form.ReclaimMsgAction->trigger();
    EXPECT_EQ(form.result(), static_cast<int>(ModalResult::mrOk));
    ASSERT_TRUE(server.sim->WaitReceived(1));
    EXPECT_EQ(server.sim->Received().front().Code, agent::request::RecallXMLMessage);
}

// The entries depend on two things: calls and messages need a device, presence needs the service.
// Without a device one entry is left, and without the service the other two are.
TEST_F(StatusFormTest, NavigationFollowsDeviceAndPresenceService) {
    bobLine->Details = nullptr;
    {
        TStatusForm form(host);
        form.SetEnvironment(TStatusForm::spCalls, bobLine);
        EXPECT_EQ(form.ButtonsListView->count(), 1);
        EXPECT_EQ(form.NavigationCaption(TStatusForm::spPresence), "Presence");
        EXPECT_EQ(form.ShownPanel(), form.CallsBasePanel); // without its entry
    }
    // The first form has been destroyed at the end of its block, so changing the environment and
    // the device link cannot affect it.
    context.G_LocalEnvironment->PresenceServiceActive = false;
    bobLine->Details = &device;
    TStatusForm form(host);
    form.SetEnvironment(TStatusForm::spPresence, bobLine);
    EXPECT_EQ(form.ButtonsListView->count(), 2);
    // Presence was asked for but has no entry, so nothing is selected and no panel is shown. Calls
    // without a device behave differently: their panel appeared above even without an entry.
    EXPECT_EQ(form.ButtonsListView->itemIndex(), -1);
    EXPECT_EQ(form.ShownPanel(), nullptr);
}

TEST_F(StatusFormTest, ClosesWithCancelFromOutside) {
    TStatusForm form(host);
    form.SetEnvironment(TStatusForm::spCalls, bobLine);
    // exec() blocks, so closing has to come from its own event loop; a zero timer runs as soon as
    // that loop does. Giving the form as context drops the timer if the form is gone.
    QTimer::singleShot(0, &form, [&] { form.CloseWith(ModalResult::mrCancel); });
    EXPECT_EQ(form.exec(), static_cast<int>(ModalResult::mrCancel));
}

// Steps through the updates the open panel can get: for another contact, a deletion while the
// entry still has a state, a real deletion, and a new state.
TEST_F(StatusFormTest, PresencePanelShowsTheStateAndFollowsItsChanges) {
    TDSKContactStatus* state = stateOf(bob, away, "CS1");
    TStatusForm form(host);
    form.SetEnvironment(TStatusForm::spPresence, bobLine);
    const TPresenceStatusROFrame& ro = *form.PresenceStatusROFrame;
    EXPECT_EQ(form.ShownPanel(), form.PresenceStatusROFrame);
    EXPECT_EQ(ro.PresenceROStatusEdit->text().toStdString(), "Out of Office");
    EXPECT_EQ(ro.PresenceROAlternateNumberEdit->text().toStdString(), cara->GetFullName() + " (0207 111)");
    EXPECT_EQ(ro.PresenceRONotesMemo->toPlainText().toStdString(), "Back after lunch");
    // isVisibleTo answers whether the widget would be seen once the form is, so it works before
    // show(), when isVisible would be false for every child.
    EXPECT_FALSE(ro.PresenceROAvailableLabel->isVisibleTo(&form));
    EXPECT_FALSE(ro.PresenceROExpiryDateEdit->text().isEmpty());
    // Another contact's state changes nothing; a deletion only shows when the entry has none.
    stateOf(cara, busy, "CS2");
    form.UpdateContactStatus("CS2", cara->ContactStatus);
    // Bob still has his state at this point. The panel goes by the contact's current state, not by
    // the null passed in, and so stays as it is.
    form.UpdateContactStatus("CS1", nullptr);
    EXPECT_EQ(ro.PresenceROStatusEdit->text().toStdString(), "Out of Office");
    // The contact is changed before the form is told, the order the panel relies on when it looks
    // the state up.
    bob->ContactStatus = nullptr;
    form.UpdateContactStatus("CS1", nullptr);
    EXPECT_TRUE(ro.PresenceROAvailableLabel->isVisibleTo(&form));
    EXPECT_FALSE(ro.PresenceROStatusEdit->isVisibleTo(&form));
    EXPECT_TRUE(ro.PresenceRONotesMemo->toPlainText().isEmpty());
    bob->ContactStatus = state;
    form.UpdateContactStatus("CS1", state);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    saveScreenshot(form, "status_form_presence");
}

TEST_F(StatusFormTest, EditButtonForAmendmentsOrTheOperatorsOwnEntry) {
    struct Case {
        bool allowed;
        TContactDetails* contact;
        bool shown;
    };
    // Bob's entry needs the permission, while Ann's is the operator's own extension 2000 and shows
    // the button without it.
    const Case cases[] = {{false, bob, false}, {true, bob, true}, {false, ann, true}};
    for (const Case& c : cases) {
        settings().AllowPresenceStatusAmendments = c.allowed;
        TStatusForm form(host);
        form.SetEnvironment(TStatusForm::spPresence, c.contact->GetInternalDisplayObject());
        // The form is not shown here, so the button's own hidden flag is tested; isVisible would
        // be false in each case.
        EXPECT_EQ(!form.PresenceEditButton->isHidden(), c.shown) << c.contact->ContactRef;
    }
}

// Runs the amend panel's check on its own, without Apply, so no request goes out. A failing entry
// must show exactly one box with the text for the first rule broken.
TEST_F(StatusFormTest, ExpiryAndRequiredFieldsAreChecked) {
    struct Case {
        const char* what;
        TDSKPresenceStatus* status;
        // 0 is a marker for leaving the picker alone, which the form treats as no date or time
        // set, and not a value to enter.
        platform::TDateTime date, time; // picker values; 0: untouched
        const char* number;
        const char* notes;
        const std::string* error; // nullptr: passes
    };
    // The clock stands at noon on the 17th. A time equal to now passes and one a minute earlier
    // fails. Yesterday's date fails even with 15:00 as the time, so the later time cannot rescue
    // it. A single blank as number or notes counts as nothing entered.
    const Case cases[] = {
        {"time now", busy, 0, at(17, 12), "", "", nullptr},
        {"time a minute ago", busy, 0, at(17, 11, 59), "", "", &strEXPIRY_TIME_ERROR},
        {"date rule R, yesterday, later time", away, at(16, 9), at(17, 15), "2002", "n",
         &strEXPIRY_DATE_ERROR},
        {"alternate number required", away, at(18, 9), 0, " ", "n", &strMUST_ENTER_ALTERNATE_NUMBER},
        {"notes required", away, at(18, 9), 0, "2002", " ", &strMUST_ENTER_PRESENCE_NOTES},
        {"all there", away, at(18, 9), 0, "2002", "Holiday", nullptr},
    };
    settings().AllowPresenceStatusAmendments = true;
    for (const Case& c : cases) {
        // The boxes are recorded across the whole test, so they are cleared for each case to make
        // the count of one or none mean this case.
        boxes.shown.clear();
        TStatusForm form(host);
        form.SetEnvironment(TStatusForm::spPresence, bobLine);
        form.PresenceEditButtonClick();
        TPresenceStatusAmendFrame& amend = *form.PresenceStatusAmendFrame;
        // findText gives -1 for an unknown name, which would leave the box without a choice; the
        // definitions from SetUp supply the names.
        amend.PresenceAmendStatusComboBox->setCurrentIndex(
            amend.PresenceAmendStatusComboBox->findText(platform::ui::toQt(c.status->DisplayName)));
        if (c.date != 0)
            amend.PresenceAmendExpiryDateDateTimePicker->setDateTimeValue(c.date);
        if (c.time != 0)
            amend.PresenceAmendExpiryTimeDateTimePicker->setDateTimeValue(c.time);
        amend.PresenceAmendAlternateNumberFilterAlignEdit->setTextValue(c.number);
        amend.PresenceAmendNotesMemo->setPlainText(c.notes);
        // Apply stays enabled even for entries that will be refused: the rules are checked when
        // applying, not while typing.
        EXPECT_TRUE(form.PresenceApplyButton->isEnabled()) << c.what;
        EXPECT_EQ(amend.ValidatePresenceStatus(c.status), c.error == nullptr) << c.what;
        ASSERT_EQ(boxes.shown.size(), c.error ? 1u : 0u) << c.what;
        if (c.error) {
            EXPECT_EQ(boxes.shown[0].text, *c.error) << c.what;
        }
    }
}

// Walks through three outcomes with one form: nothing to send, an amendment and a deletion. It
// also checks which button is the default at each stage, since Enter must do the expected thing.
TEST_F(StatusFormTest, ApplySendsTheAmendmentOrTheDeletion) {
    settings().AllowPresenceStatusAmendments = true;
    TStatusForm form(host);
    form.SetEnvironment(TStatusForm::spPresence, bobLine);
    form.PresenceEditButtonClick();
    TPresenceStatusAmendFrame& amend = *form.PresenceStatusAmendFrame;
    EXPECT_EQ(form.ShownPanel(), form.PresenceStatusAmendFrame);
    EXPECT_TRUE(form.PresenceCancelButton->isDefault());
    // "Available" for a contact without a state sends nothing.
    EXPECT_FALSE(amend.UpdatePresenceChanges());
    // A time set without a date: the expiry has no date part.
    amend.PresenceAmendStatusComboBox->setCurrentIndex(2);
    EXPECT_TRUE(form.PresenceApplyButton->isDefault());
    amend.PresenceAmendExpiryTimeDateTimePicker->setDateTimeValue(at(17, 16, 30));
    EXPECT_TRUE(amend.TimeSet());
    EXPECT_FALSE(amend.DateSet());
    // Times are fractions of a day, so 16:30 alone is 16.5 / 24 = 0.6875. A day number in front of
    // it would show that the picker's date had leaked in.
    EXPECT_DOUBLE_EQ(amend.ExpiryToSend(), 16.5 / 24);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    saveScreenshot(form, "status_form_presence_edit");
    form.PresenceApplyButton->click();
    // Apply is switched off once the change has been sent, so a second click cannot send it again.
    EXPECT_FALSE(form.PresenceApplyButton->isEnabled());
    EXPECT_TRUE(form.PresenceCancelButton->isDefault());
    ASSERT_TRUE(server.sim->WaitReceived(1));
    const cdssim::TReceivedRequest amended = server.sim->Received().front();
    EXPECT_EQ(amended.Code, agent::request::AmendContactStatus);
    EXPECT_NE(amended.Bytes.find("PS2"), std::string::npos);
    // The list holds the IDs as text, hence to_string.
    EXPECT_EQ(context.G_InvokeIDs->ContactStatusUpdates, (TInvokeIDList{std::to_string(amended.InvokeID)}));
    // "Available" for a contact with a state deletes it.
    stateOf(bob, away, "CS9");
    server.sim->ClearReceived();
    form.PresenceEditButtonClick();
    amend.PresenceAmendStatusComboBox->setCurrentIndex(0);
    form.PresenceApplyButton->click();
    ASSERT_TRUE(server.sim->WaitReceived(1));
    const cdssim::TReceivedRequest deleted = server.sim->Received().front();
    EXPECT_EQ(deleted.Code, agent::request::DeleteContactStatus);
    EXPECT_NE(deleted.Bytes.find("CS9"), std::string::npos);
    // The second ID is added beside the first, so both changes can be matched to their answers.
    EXPECT_EQ(context.G_InvokeIDs->ContactStatusUpdates.size(), 2u);
    form.PresenceCancelButtonClick();
    EXPECT_EQ(form.ShownPanel(), form.PresenceStatusROFrame);
    EXPECT_TRUE(form.CloseButton->isDefault());
}

// A change that cannot be sent is reported and nothing waits for its answer.
TEST_F(StatusFormTest, ApplyWithoutConnectionReportsTheFailure) {
    stateOf(bob, away, "CS1");
    settings().AllowPresenceStatusAmendments = true;
    TStatusForm form(host);
    form.SetEnvironment(TStatusForm::spPresence, bobLine);
    form.PresenceEditButtonClick();
    // The connection is cut after the edit panel is open, so the failure occurs in sending and not
    // in opening.
    server.Stop();
    form.PresenceStatusAmendFrame->PresenceAmendStatusComboBox->setCurrentIndex(0);
    form.PresenceApplyButtonClick();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Unable to amend contact status.");
    EXPECT_TRUE(context.G_InvokeIDs->ContactStatusUpdates.empty());
    // Unlike after a successful send, Apply remains available, so the operator can try again.
    EXPECT_TRUE(form.PresenceApplyButton->isEnabled());
}

// Uses Ann's redirect number, her own extension and Bob as her alternate. The form has to keep the
// host's target on the selected line for as long as it is open.
TEST_F(StatusFormTest, PresenceWarningPointsTheActionsAtTheChosenAlternate) {
    // Declared before the form, so both actions outlive the toolbar that shows them.
    QAction callAction(QStringLiteral("&Call")), consultAction(QStringLiteral("C&onsult"));
    host.actions = {&callAction, &consultAction};
    stateOf(ann, away, "CS1");
    link(ann, "ALTERNATE_CONTACT_REF", "I1", 1, "C2");
    TPresenceSetWarningForm form(host);
    form.SetEnvironment(nullptr, ann);
    EXPECT_EQ(form.windowTitle().toStdString(), ann->GetFullName() + " - [Out of Office]");
    EXPECT_EQ(form.CallControlActionToolBar->actions().size(), 2);
    // The presence redirection, the internal number, then the alternate.
    const std::vector<TCustomDisplayObject*> lines = form.AlternateNumbersFrame->Entries();
    ASSERT_EQ(lines.size(), 3u);
    // The first line is the redirect link of the state itself, compared by address, so a copy of
    // it would not do.
    EXPECT_EQ(lines[0], ann->ContactStatus->RedirectLink.get());
    EXPECT_EQ(lines[1], ann->GetInternalDisplayObject());
    EXPECT_EQ(host.target, lines[0]);
    EXPECT_EQ(form.PresenceDetailsFrame->PresenceROStatusEdit->text().toStdString(), "Out of Office");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.UpdatePhoneStatus(bobLine->GetDeviceImage(), "Talking");
    EXPECT_EQ(form.PhoneStatusLabel->text().toStdString(), "Talking");
    saveScreenshot(form, "presence_warning_form");
    QWidget* list = form.AlternateNumbersFrame->DirectoryListView;
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(host.target, lines[1]);
    // Its call's server side ended: modal result 2, the actions back on the main window's selection.
    QTimer::singleShot(0, &form, [&] { form.CloseWith(ModalResult::mrCancel); });
    EXPECT_EQ(form.exec(), static_cast<int>(ModalResult::mrCancel));
    EXPECT_EQ(host.target, nullptr);
    // Three changes of target: the first line on opening, the second after the Down key, and null
    // on closing. A higher count would mean the target was set again without need.
    EXPECT_EQ(host.targetCalls, 3);
}

} // namespace
} // namespace console::testing
