#include "console/model/window_state.h"

#include <set>

#include "console/agent/qdx_agent.h"
#include "console/model/call_events.h"
#include "console/model/call_lists.h"
#include "console/model/invoke_ids.h"
#include "console/model/presence_calendar.h"
#include "console/model/speed_dials.h"
#include "directory_fixture.h"
#include "platform/loop.h"

namespace console::testing {
namespace {

using A = WindowAction;
using Actions = std::set<WindowAction>;

// Every action the tool-button routine sets.
const WindowAction kToolButtonActions[] = {
    A::CallControlAnswerAction,          A::CallControlClearAction,      A::CallControlTransferAction,
    A::CallControlRetrieveAction,        A::CallControlToggleAction,     A::CallControlReEstablishAction,
    A::CallControlHoldWithNotesAction,   A::CallControlHoldAction,       A::ContactsPropertiesAction,
    A::CallControlStartConferenceAction, A::CallControlConferenceAction, A::CallControlCamponAction,
    A::CallControlRecordAction,          A::CallControlParkAction,       A::CallControlPageAction,
    A::ContactsSendEMailAction,          A::ViewPageResponseAction,      A::RetractLastPageMsgAction,
    A::PersonalCallParkAction,           A::HoldDetailsAction,
};

// A directory entry that is not a directory line (an alternate or a presence redirection).
class OtherEntry : public TCustomDisplayObject {
public:
    // The number and state are plain fields so that a test can change just the one that matters to
    // it.
    std::string number = "201", state = "On hook";
    // Neither this nor the meeting is owned; left null, the entry has no presence or no meeting to
    // show.
    TDSKContactStatus* status = nullptr;
    TMeeting* meeting = nullptr;
    void SetMonitored(bool) override {}
    std::string GetNumber() const override { return number; }
    std::string GetName() const override { return "Other"; }
    std::string GetContactRef() const override { return {}; }
    std::string GetRegionRef() const override { return {}; }
    // The entry denies being internal whatever its number, so an action that is enabled for
    // internal numbers must have been decided from the number itself.
    bool IsInternalContact() const override { return false; }
    bool HasActiveCall() const override { return false; }
    bool IsMonitored() const override { return false; }
    const TSharedPicture* GetImage() const override { return nullptr; }
    const TSharedPicture* GetDeviceImage() const override { return nullptr; }
    std::string GetFieldValue(const std::string&) const override { return {}; }
    const TSharedPicture* GetNotesImage() const override { return nullptr; }
    TContactInfoList* GetInfoList() const override { return nullptr; }
    const TSharedPicture* GetMeetingImage() const override { return nullptr; }
    std::string GetStateText() const override { return state; }
    TMeeting* GetCurrentMeeting() const override { return meeting; }
    TDSKContactStatus* GetContactStatus() const override { return status; }
};

// Keeps the calls alive for the test, fills the lists with lines that link to them, and runs
// routines over a known starting state.
class WindowStateTest : public DirectoryTest {
protected:
    void SetUp() override {
        DirectoryTest::SetUp();
        context.CallEvents = std::make_unique<TCallEvents>();
        context.G_InvokeIDs = std::make_unique<TInvokeIDs>();
        // The three directory panels start hidden; a test that needs a directory selection shows
        // the panel it uses.
        for (WindowPanel panel : {WindowPanel::BusyLampPanel, WindowPanel::InternalExtensionsPanel,
                                  WindowPanel::ExternalExtensionsPanel})
            window.panelVisible[panel] = false;
    }
    void TearDown() override {
        // The lines link to calls owned by this fixture, so they are removed while those calls
        // still exist.
        lines(WindowList::CurrentCallList).Clear();
        lines(WindowList::HoldQueueList).Clear();
        context.CallEvents.reset();
        DirectoryTest::TearDown();
    }

    // The reference stays valid when more calls are added, because the vector moves only the
    // owning pointers and not the calls.
    TCallObject& call(int32_t id, int32_t status) {
        calls.push_back(std::make_unique<TCallObject>());
        TCallObject& c = *calls.back();
        c.IPCallID = id;
        c.CallStatus = status;
        return c;
    }
    // A current-calls line showing the call; selected when asked.
    void showCurrent(TCallObject& c, bool select = true) {
        auto line = std::make_unique<TCallDisplayObject>();
        line->Link(&c);
        // The ID is copied onto the line as well as linked, as the held line in the timer tests
        // also does.
        line->IPCallID = c.IPCallID;
        const int index = lines(WindowList::CurrentCallList).Add(std::move(line));
        // Without selection the earlier line stays selected, which is how a held consultation call
        // is added behind the connected one.
        if (select)
            views[WindowList::CurrentCallList].itemIndex = index;
    }
    // The tool buttons set up from every action enabled: those left enabled.
    // The watched actions, all enabled first, that are still enabled after the routine.
    template <class Watched, class Routine> Actions enabledAfter(const Watched& watched, Routine&& routine) {
        // Starting from enabled makes the result meaningful only for actions the routine sets: one
        // it leaves alone would be reported as enabled.
        for (WindowAction action : watched)
            window.actions[action].enabled = true;
        routine();
        Actions enabled;
        for (WindowAction action : watched)
            if (window.ActionEnabled(action))
                enabled.insert(action);
        return enabled;
    }
    // Passing no entry means that no directory entry is handed in, and the routine has to find any
    // selection itself.
    Actions toolButtons(TCustomDisplayObject* entry = nullptr) {
        return enabledAfter(kToolButtonActions, [entry] { GP_SetupToolButtonState(entry); });
    }
    TCallEvents& events() { return *context.CallEvents; }

    std::vector<std::unique_ptr<TCallObject>> calls;
};

TEST_F(WindowStateTest, WithNoCallAndNoSelectionOnlyThePropertiesRetractAndPageActionsCanBeOn) {
    TDisplayObject* line =
        addNumber(addContact("C1", "Ann", "Adams"), "N1", "201", 1, dirViews().InternalView);
    // The last field is the complete expected set, so an extra enabled action fails the case just
    // as a missing one does.
    struct Case {
        bool directorySelected, pageRef, samsungHeadset;
        Actions enabled;
    } cases[] = {
        {false, false, false, {}},
        {true, false, false, {A::ContactsPropertiesAction}},
        {false, true, false, {A::RetractLastPageMsgAction}},
        // Not logged in, yet a headset on that platform pages.
        {false, false, true, {A::CallControlPageAction}},
        {true,
         true,
         true,
         {A::ContactsPropertiesAction, A::RetractLastPageMsgAction, A::CallControlPageAction}},
    };
    lines(WindowList::InternalDirectoryListBox).Add(std::make_unique<TDirectoryLine>(line));
    window.panelVisible[WindowPanel::InternalExtensionsPanel] = true;
    for (const Case& c : cases) {
        // The line stays in the list for all cases; an index of -1 only takes the selection away.
        views[WindowList::InternalDirectoryListBox].itemIndex = c.directorySelected ? 0 : -1;
        context.G_InvokeIDs->LastPageMessageRef = c.pageRef ? "P17" : "";
        // Platform and user type change together, so the page action is tested for the pair and
        // not for either one alone.
        context.G_Operator_Registry->Platform = c.samsungHeadset ? "Samsung" : "";
        context.G_Operator_Registry->UserType = c.samsungHeadset ? "Headset" : "Handset";
        EXPECT_EQ(toolButtons(), c.enabled);
        EXPECT_FALSE(window.menuItems[WindowMenuItem::ShowParkDevicesPopupMenuItem].enabled);
    }
    // The routine runs once per case and clears the tag once per run, so five cases give a count
    // of 5.
    EXPECT_EQ(window.tagsCleared[A::PersonalCallParkAction], static_cast<int>(std::size(cases)));
}

TEST_F(WindowStateTest, APagingCallEnablesExactlyClearReEstablishAndPage) {
    TCallObject& paging = call(1, kCallStatusConnected);
    // The call is connected, which would otherwise enable both hold actions; the paging instance
    // takes precedence over that.
    paging.CallInstance = kCallInstancePaging;
    showCurrent(paging);
    const Actions exactly{A::CallControlClearAction, A::CallControlReEstablishAction,
                          A::CallControlPageAction};
    EXPECT_EQ(toolButtons(), exactly);

    // A text reply adds the action to view it and leaves the other three as they were.
    paging.PageReply = std::make_unique<TXMLMsgResponse>();
    paging.PageReply->ReplyType = "TEXT";
    paging.PageReply->ReplyText = "On my way";
    Actions withReply = exactly;
    withReply.insert(A::ViewPageResponseAction);
    EXPECT_EQ(toolButtons(), withReply);
}

TEST_F(WindowStateTest, AFailedCallClearsAndCampsOnOrPagesOnlyWithALastBusyConsultation) {
    TCallObject& failed = call(1, kCallStatusAlerting);
    // The status stays alerting, so the failed flag alone reduces the actions to clearing the
    // call.
    failed.CallFailed = true;
    showCurrent(failed);
    EXPECT_EQ(toolButtons(), Actions({A::CallControlClearAction}));
    TCallObject& busy = call(2, kCallStatusConnected);
    // The busy call is not shown in the list; the pointer in the call events is what adds camp-on
    // and page.
    events().LastBusyConsultationCall = &busy;
    EXPECT_EQ(toolButtons(),
              Actions({A::CallControlClearAction, A::CallControlCamponAction, A::CallControlPageAction}));
    events().LastBusyConsultationCall = nullptr;
}

TEST_F(WindowStateTest, HoldNeedsTheOnlyLineWhileTheConsultationRulesHoldForTwo) {
    // The personal park action is on show in place of the ordinary one. Neither is in the expected
    // set until Ctrl is held.
    window.actions[A::CallControlParkAction].visible = false;
    window.actions[A::PersonalCallParkAction].visible = true;
    TCallObject& connected = call(1, kCallStatusConnected);
    showCurrent(connected);
    // One connected line in the list is the state that allows a hold.
    const Actions single = toolButtons();
    EXPECT_EQ(single, Actions({A::CallControlClearAction, A::CallControlHoldAction,
                               A::CallControlHoldWithNotesAction, A::CallControlPageAction}));

    // Ctrl held: personal park for the single connected call, whatever the directory entry.
    window.ctrlDown = true;
    // This entry is not an internal contact, which must not keep the single connected call from
    // being parked.
    OtherEntry external;
    EXPECT_TRUE(toolButtons(&external).count(A::PersonalCallParkAction));
    window.ctrlDown = false;
    EXPECT_FALSE(toolButtons(&external).count(A::PersonalCallParkAction));

    // A consultation: the enquiry call connected, the held call conference-transferable.
    TCallObject& held = call(2, kCallStatusHeld);
    held.ConferenceXFer = true;
    // The two calls are linked both ways, and the connected one is marked as the enquiry, so
    // together they form one consultation.
    held.LinkedCall = &connected;
    connected.LinkedCall = &held;
    connected.EnquiryCall = true;
    events().HeldConsultationCall = &held;
    // Added without being selected, so the connected enquiry call remains the one the buttons are
    // set for.
    showCurrent(held, false);
    const Actions two = toolButtons();
    // The list now has two lines, so both hold actions go, although the selected call is as
    // connected as before.
    EXPECT_FALSE(two.count(A::CallControlHoldAction));
    EXPECT_FALSE(two.count(A::CallControlHoldWithNotesAction));
    EXPECT_TRUE(two.count(A::CallControlConferenceAction));
    EXPECT_TRUE(two.count(A::CallControlTransferAction));
    EXPECT_TRUE(two.count(A::CallControlToggleAction));
    events().HeldConsultationCall = nullptr;
}

TEST_F(WindowStateTest, ReEstablishRejectsARevertStatusThatBeginsWithInvalidDestination) {
    // Only text at the very start counts: the third case contains the same words later on and
    // still allows the action, as does an empty status.
    struct Case {
        const char* revertStatus;
        bool reEstablish;
    } cases[] = {
        {"Invalid Destination 2044", false},
        {"Invalid Destination", false},
        {"Transfer to Invalid Destination", true},
        {"", true},
    };
    TCallObject& ringing = call(1, kCallStatusAlerting);
    // 27 is the call data code that the tables in code_names.cpp name ERC_RECALL. It stays the
    // same for every case, so only the revert status can change the outcome.
    ringing.CallData = 27;
    ringing.InstigationData = "op2";
    showCurrent(ringing);
    for (const Case& c : cases) {
        // The line links to this call, so changing the call is enough for the next run and the
        // list need not be rebuilt.
        ringing.RevertStatus = c.revertStatus;
        EXPECT_EQ(toolButtons().count(A::CallControlReEstablishAction), c.reEstablish ? 1u : 0u)
            << c.revertStatus;
    }
}

TEST_F(WindowStateTest, AnEntryThatIsNotADirectoryLineOffersNoContactOrNumberActions) {
    const Actions contactActions{A::ContactsDeleteContactAction,  A::ContactsRemoveFromBLFAction,
                                 A::ContactsAddNumberToBLFAction, A::ContactsDeleteNumberAction,
                                 A::ContactsSendEMailAction,      A::ContactsViewAlternateNumbersAction,
                                 A::ContactsViewMeetingsAction};
    // Deletions are allowed and a voice-mail prefix is set, so an action that stays off cannot be
    // explained by a missing setting.
    context.G_Operator_Registry->AllowContactDeletions = true;
    context.G_Operator_Registry->VoicemailPrefix = "*9";
    auto menu = [&](TCustomDisplayObject* entry) {
        // The voice-mail transfer is kept out of the watched set because it follows the number and
        // not the kind of entry; its state is read separately afterwards.
        window.actions[A::CallControlTransferToVoicemailAction].enabled = true;
        return enabledAfter(contactActions, [entry] { GP_SetDirectoryMenuStatus(entry); });
    };
    // Tried with the external panel hidden and shown, since the entry must offer nothing in either
    // state.
    for (bool externalPanel : {false, true}) {
        window.panelVisible[WindowPanel::ExternalExtensionsPanel] = externalPanel;
        OtherEntry other;
        EXPECT_EQ(menu(&other), Actions());
    }

    // Internal exactly when GP_IsInternalNumber says so: the voice-mail transfer tells.
    TCallObject& connected = call(1, kCallStatusConnected);
    showCurrent(connected);
    platform::PollLoop loop;
    agent::TQDXAgent agent(&loop);
    // With 4 digits set, the three-digit 201 counts as internal and the eleven-digit number does
    // not.
    agent.SetInternalDeviceDigits(4);
    context.G_OperatorOBJ = &agent;
    OtherEntry shortNumber, longNumber;
    longNumber.number = "01632960123";
    menu(&shortNumber);
    EXPECT_TRUE(window.ActionEnabled(A::CallControlTransferToVoicemailAction));
    menu(&longNumber);
    EXPECT_FALSE(window.ActionEnabled(A::CallControlTransferToVoicemailAction));
    // The agent is a local object, gone before TearDown runs, so the context must not keep its
    // address.
    context.G_OperatorOBJ = nullptr;

    // A directory line of the contact, by contrast.
    TContactDetails* contact = addContact("C1", "Ann", "Adams");
    TDisplayObject* line = addNumber(contact, "N1", "201", 1, dirViews().InternalView);
    // The visible panel changes from external to internal to suit a line that was added to the
    // internal view.
    window.panelVisible[WindowPanel::ExternalExtensionsPanel] = false;
    window.panelVisible[WindowPanel::InternalExtensionsPanel] = true;
    const Actions got = menu(line);
    EXPECT_TRUE(got.count(A::ContactsDeleteContactAction));
    EXPECT_TRUE(got.count(A::ContactsRemoveFromBLFAction));
    // The agent has already been taken away here, and the transfer is still enabled for the
    // directory line.
    EXPECT_TRUE(window.ActionEnabled(A::CallControlTransferToVoicemailAction));
    // The menu item is also bound to its action by the routine, so the binding is checked along
    // with the enabled state.
    EXPECT_EQ(window.menuItems[WindowMenuItem::RemoveNumberFromBLF1].action, A::ContactsRemoveFromBLFAction);
}

TEST_F(WindowStateTest, FilterButtonsFollowTheSettingsAndTheirHintsTheCheckedState) {
    TRegistryObject& s = *context.G_Operator_Registry;
    // The settings ask for filters to be on, yet nobody is logged in, and that outweighs them.
    s.DisplayCallFilterBusyLamp = true;
    s.BLFFilterOn = true;
    s.INTFilterSearchOn = true;
    GP_SetFilterButtonStates();
    // Not logged in: nothing is enabled, nothing checked.
    for (WindowAction action :
         {A::BLFToggleCallFilterAction, A::INTToggleCallFilterAction, A::EXTToggleCallFilterAction,
          A::BLFToggleContactsAction, A::INTToggleContactsAction, A::EXTToggleContactsAction}) {
        EXPECT_FALSE(window.ActionEnabled(action));
        EXPECT_FALSE(window.ActionChecked(action));
    }
    // The settings are on but the actions are unchecked, so these texts show that a hint follows
    // the checked state.
    EXPECT_EQ(window.hints[A::BLFToggleCallFilterAction], "Display Call Filter Groups");
    EXPECT_EQ(window.hints[A::INTToggleContactsAction], "Filter Search");
}

TEST_F(WindowStateTest, SpeedDialTransferNeedsTheDialledDigitsAndAHeldConsultation) {
    TSpeedDial dial;
    // Without spaces, brackets and hyphen this is 01632960123, the same digits as the number
    // dialled on the enquiry call below.
    dial.Number = " (0163) 296-0123 ";
    lines(WindowList::SpeedDialListBox).Add(std::make_unique<TSpeedDialLine>(&dial));
    views[WindowList::SpeedDialListBox].itemIndex = 0;
    TCallObject& enquiry = call(1, kCallStatusAlerting);
    enquiry.EnquiryCall = true;
    enquiry.DDI = "01632960123";
    showCurrent(enquiry);
    TCallObject& held = call(2, kCallStatusHeld);
    // The second condition for a transfer: a held consultation call to hand over.
    events().HeldConsultationCall = &held;
    GP_SetSpeedDialMenuStatus();
    EXPECT_TRUE(window.ActionEnabled(A::CallControlTransferAction));
    EXPECT_FALSE(window.ActionEnabled(A::CallControlConsultAction));
    EXPECT_FALSE(window.ActionEnabled(A::AddSpeedAction)); // not logged in
    // One differing last digit means that the enquiry call did not go to this speed dial, so the
    // transfer is withdrawn.
    enquiry.DDI = "01632960124";
    GP_SetSpeedDialMenuStatus();
    EXPECT_FALSE(window.ActionEnabled(A::CallControlTransferAction));
    // With no consultation held and the call connected, a new consultation becomes possible
    // instead of a transfer.
    events().HeldConsultationCall = nullptr;
    enquiry.CallStatus = kCallStatusConnected;
    GP_SetSpeedDialMenuStatus();
    EXPECT_TRUE(window.ActionEnabled(A::CallControlConsultAction));
    EXPECT_FALSE(window.ActionEnabled(A::BlindTransferAction));
}

TEST_F(WindowStateTest, TheSelectedCallsNumberFindsItsDirectoryLine) {
    platform::PollLoop loop;
    agent::TQDXAgent agent(&loop);
    agent.SetInternalDeviceDigits(4);
    context.G_OperatorOBJ = &agent;
    TDisplayObject* line =
        addNumber(addContact("C1", "Ann", "Adams"), "N1", "201", 1, dirViews().InternalView);
    TCallObject& c = call(1, kCallStatusConnected);
    showCurrent(c);
    // The selected call carries no number yet, so there is nothing to look up.
    EXPECT_EQ(GP_SelectedDisplayObject(), nullptr);
    c.XFerToDisplayNo = "201";
    EXPECT_EQ(GP_SelectedDisplayObject(), line);
    // No directory line has 299. The null result shows that the search stops at the extension and
    // does not fall back to 201.
    c.CallForExt = "299"; // the extension comes first
    EXPECT_EQ(GP_SelectedDisplayObject(), nullptr);

    // The list the focus is in, and a list given with its selection.
    lines(WindowList::BusyLampList).Add(std::make_unique<TDirectoryLine>(line));
    window.focusPanel = WindowPanel::BusyLampPanel;
    // The focused list has no selection, and the result is null.
    EXPECT_EQ(GP_SelectedDisplayObject(), nullptr);
    views[WindowList::BusyLampList].itemIndex = 0;
    EXPECT_EQ(GP_SelectedDisplayObject(), line);
    // With the focus gone, the list passed as an argument supplies the selection.
    window.focusPanel.reset();
    EXPECT_EQ(GP_SelectedDisplayObject(&lines(WindowList::BusyLampList)), line);
    context.G_OperatorOBJ = nullptr;
}

TEST_F(WindowStateTest, TheHintOfADivertedLineListsItsThreeForwardings) {
    TInternalDevice voicemail, colleague, device;
    voicemail.DeviceNumber = "7000";
    // A voice-mail device is shown as "Voicemail", so its number 7000 must not appear in the hint.
    voicemail.VoiceMailDevice = true;
    colleague.DeviceNumber = "2044";
    // A device's name is that of its first line.
    TDisplayObject* colleagueLine =
        addNumber(addContact("C2", "Bob", "Brown"), "N2", "2044", 1, dirViews().InternalView);
    colleague.DisplayObjects.push_back(colleagueLine);
    device.DeviceNumber = "201";
    // Two of the three forwardings are set; the one for no answer stays unset and is expected to
    // read "None".
    device.ForwardAll = &voicemail;
    device.ForwardBusy = &colleague;
    device.CampedOnCount = 2;
    TDisplayObject* line =
        addNumber(addContact("C1", "Ann", "Adams"), "N1", "201", 1, dirViews().InternalView);
    line->Details = &device;
    line->Monitored = true;
    // The hint's divert section depends on this state, so the test stops here if the set-up did
    // not produce it.
    ASSERT_EQ(line->GetStateText(), "Diverted");
    std::string hint;
    GP_ReturnHintStr(line, hint);
    EXPECT_EQ(hint, "[ DIVERT ]\r\n"
                    "Immediate: Voicemail\r\n"
                    "No Answer: None\r\n"
                    "On Busy: 2044 - " +
                        colleagueLine->GetName() +
                        "\r\n"
                        "[ CAMPED ON CALLS ]\r\n2");
    // An empty name would satisfy the comparison above on both sides, so the name is checked
    // separately.
    EXPECT_NE(colleagueLine->GetName(), "");
    // The line belongs to the directory and outlives the local device, so the pointer is removed.
    line->Details = nullptr;
}

TEST_F(WindowStateTest, AHintWithPresenceAndAMeetingShowsPresenceFirst) {
    TDSKContactStatus status(nullptr);
    TMeeting meeting;
    // The fraction is the part of the day: 0.375 x 24 gives 9 hours, 0.4375 x 24 gives 10.5, and
    // the expiry's 0.5 gives noon.
    meeting.Start = 46000.375; // 09:00
    meeting.End = 46000.4375;  // 10:30
    meeting.Location = "Room 4";
    meeting.Subject = "Budget";
    status.Notes = "Back at noon";
    status.Expiry = 46000.5;
    OtherEntry entry;
    entry.status = &status;
    entry.meeting = &meeting;
    std::string hint;
    GP_ReturnHintStr(&entry, hint);
    const size_t presence = hint.find("[ PRESENCE STATUS ]\r\n");
    const size_t meetingAt =
        hint.find("[ MEETING ]\r\nWhen: 09:00 - 10:30\r\nWhere: Room 4\r\nSubject: Budget\r\n\r\n");
    ASSERT_NE(presence, std::string::npos) << hint;
    // This must hold before the positions are compared: a text not found gives the largest
    // possible position, and a missing meeting would then pass as coming second.
    ASSERT_NE(meetingAt, std::string::npos) << hint;
    EXPECT_LT(presence, meetingAt);
    // Only parts of the presence section are searched for, so other lines may stand between them.
    EXPECT_NE(hint.find("Expiry Date: 09/12/2025\r\nExpiry Time: 12:00\r\n"), std::string::npos) << hint;
    EXPECT_NE(hint.find("Info: Back at noon\r\n\r\n"), std::string::npos) << hint;
}

} // namespace
} // namespace console::testing
