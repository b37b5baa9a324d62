/*
 * Works out which actions, menu items and hints of the console window are available, from the
 * selected lines, call states, settings and login. The public routines that set states run their
 * bodies through one guard, which skips them when there is no window and logs exceptions. The
 * tool-button, calls-in-progress and directory passes first switch a group of actions off and then
 * turn on those whose conditions hold, so an early return leaves the rest off. The tool-button
 * pass runs the calls-in-progress pass near its start, and both write some of the same actions, so
 * the later write wins. The last functions find the display object behind a selection and append
 * hint text for it.
 */
#include "console/model/window_state.h"

#include <cmath>
#include <cstdio>

#include "console/agent/qdx_agent.h"
#include "console/model/app_timer.h"
#include "console/model/call_events.h"
#include "console/model/call_lists.h"
#include "console/model/configuration_download.h"
#include "console/model/connection_management.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/contact_items.h"
#include "console/model/dialog_services.h"
#include "console/model/directory_contacts.h"
#include "console/model/directory_views.h"
#include "console/model/display_objects.h"
#include "console/model/invoke_ids.h"
#include "console/model/monitored_devices.h"
#include "console/model/page_messages.h"
#include "console/model/park_devices.h"
#include "console/model/presence_calendar.h"
#include "console/model/settings.h"
#include "console/model/speed_dials.h"

namespace console {

namespace {

using A = WindowAction;

// The ten actions whose Tag each menu-status routine sets to 0.
constexpr WindowAction kTaggedActions[] = {
    A::CallControlTransferToVoicemailAction,
    A::ContactsViewAlternateNumbersAction,
    A::ContactsViewMeetingsAction,
    A::CallControlConsultAction,
    A::ContactsSendEMailAction,
    A::PersonalCallParkAction,
    A::StatusMessagesAction,
    A::StatusPresenceAction,
    A::BlindTransferAction,
    A::StatusCallsAction,
};

// Throws instead of returning null so that helpers can chain calls without a check. Inside a
// guarded routine the exception ends the pass and is logged.
ConsoleWindow& window() {
    ConsoleWindow* w = consoleServices().window;
    if (w == nullptr)
        throw std::logic_error("no console window");
    return *w;
}

void enable(WindowAction action, bool on = true) {
    window().SetActionEnabled(action, on);
}

void disable(std::initializer_list<WindowAction> actions) {
    for (WindowAction action : actions)
        enable(action, false);
}

void clearTags() {
    for (WindowAction action : kTaggedActions)
        window().ClearActionTag(action);
}

TLineList& lines(WindowList list) {
    return consoleContext().List(list);
}

bool hasSelection(WindowList list) {
    const int index = lines(list).View().ItemIndex();
    return index >= 0 && index < lines(list).Count();
}

TObject* selectedLine(WindowList list) {
    return hasSelection(list) ? lines(list).Line(lines(list).View().ItemIndex()) : nullptr;
}

// Null has three causes: nothing is selected, the line is not a call line, or the line carries no
// call. A true hasSelection therefore does not promise a call, and callers test the result again.
TCallObject* selectedCall(WindowList list) {
    auto* line = dynamic_cast<TBaseCallDisplayObject*>(selectedLine(list));
    return line ? line->Call : nullptr;
}

bool focusedOn(WindowList list) {
    return lines(list).View().Focused();
}

TParkDevice* selectedParkDevice() {
    auto* line = dynamic_cast<TParkDeviceLine*>(selectedLine(WindowList::ParkedDevicesList));
    return line ? line->Device : nullptr;
}

// Without an operator object this is false, so actions that depend on login go off rather than
// failing.
bool loggedIn() {
    const TConsoleContext& c = consoleContext();
    return c.G_OperatorOBJ != nullptr && c.G_OperatorOBJ->LoggedIn();
}

// Null means either that no consultation call is held or that there is no call-events object; the
// rules treat both alike.
TCallObject* heldConsultation() {
    const TConsoleContext& c = consoleContext();
    return c.CallEvents ? c.CallEvents->HeldConsultationCall : nullptr;
}

TCallObject* lastBusyConsultation() {
    const TConsoleContext& c = consoleContext();
    return c.CallEvents ? c.CallEvents->LastBusyConsultationCall : nullptr;
}

bool inConference(const TCallObject* call) {
    return call->ConferenceParty || call->ConferenceController;
}

bool isPaging(const TCallObject* call) {
    return call->CallInstance == kCallInstancePaging;
}

// A text shorter than the prefix compares unequal, so an empty status does not match "Invalid
// Destination". An empty prefix matches every text.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Step 16 of the tool-button rules, for a connected selected call.
void connectedCallActions(TCustomDisplayObject* entry, TCallObject* c, TCallObject* h) {
    // The caller guarantees that c is non-null and connected; entry and h may both be null, so
    // each use of them is tested first.
    ConsoleWindow& w = window();
    const TConsoleContext& context = consoleContext();
    if (c == lastBusyConsultation())
        enable(A::CallControlCamponAction);
    if (h == nullptr) {
        if (!c->ConferenceParty)
            enable(A::CallControlClearAction);
        enable(A::CallControlRecordAction,
               context.G_LocalEnvironment && context.G_LocalEnvironment->RecordingAvailable());
    }
    // With more than one line only the consultation rules follow.
    if (lines(WindowList::CurrentCallList).Count() <= 1) {
        enable(A::CallControlHoldWithNotesAction);
        enable(A::CallControlHoldAction);
        const TParkDevice* park = selectedParkDevice();
        // Parking is blocked only while the parked list has the focus and its selected device is
        // not free. A busy device selected in a list without focus does not count.
        const bool parkBlocked =
            focusedOn(WindowList::ParkedDevicesList) && park != nullptr && park->Kind != kParkDeviceFree;
        if (!parkBlocked)
            enable(A::CallControlParkAction, w.ActionVisible(A::CallControlParkAction));
        // Holding the Control key stands in for an internal entry. Passing the action's visibility
        // as the flag keeps a hidden action disabled even when the rule is met.
        if ((entry != nullptr && entry->IsInternalContact()) || w.ControlKeyDown())
            enable(A::PersonalCallParkAction, w.ActionVisible(A::PersonalCallParkAction));
        // A conference needs someone to add, and the sources are tried in turn: what was typed in
        // the dialling box, then the call's CallForExt if the call list or that box has focus,
        // then a selected external number in a visible panel or an entry that is on hook or
        // diverted.
        bool conference = !ReturnNumericOnlyString(w.EditText(WindowEdit::InternalDialingBox)).empty();
        if (!conference &&
            (focusedOn(WindowList::CurrentCallList) || w.EditFocused(WindowEdit::InternalDialingBox)))
            conference = !c->CallForExt.empty();
        if (!conference)
            conference = (w.PanelVisible(WindowPanel::ExternalExtensionsPanel) &&
                          hasSelection(WindowList::ExternalNumbersList)) ||
                         (entry != nullptr &&
                          (entry->GetStateText() == "On hook" || entry->GetStateText() == "Diverted"));
        enable(A::CallControlStartConferenceAction, conference);
    }
    // These rules apply however many lines there are. If h controls a conference and c is outside
    // it, Conference is enabled and Transfer is not; if h is an ordinary held call and c is the
    // enquiry call, it is the other way round.
    if (h != nullptr) {
        if ((h->ConferenceController || h->ConferenceXFer) && !inConference(c))
            enable(A::CallControlConferenceAction);
        if (c->EnquiryCall && !h->ConferenceController)
            enable(A::CallControlTransferAction);
    }
}

// The numbered rules run top to bottom and build on each other, so their order matters: a later
// write replaces an earlier one, and each return keeps what has been set so far and skips the
// remaining rules, including the recording update in step 18. The entry may be null, since only
// the connected-call rules read it.
void setupToolButtons(TCustomDisplayObject* entry) {
    ConsoleWindow& w = window();
    TConsoleContext& context = consoleContext();
    const TRegistryObject& s = consoleSettings();
    const bool logged = loggedIn();

    // 1.
    disable({A::CallControlAnswerAction, A::CallControlClearAction, A::CallControlTransferAction,
             A::CallControlRetrieveAction, A::CallControlToggleAction, A::CallControlReEstablishAction,
             A::CallControlHoldWithNotesAction, A::CallControlHoldAction, A::ContactsPropertiesAction,
             A::CallControlStartConferenceAction, A::CallControlConferenceAction, A::CallControlCamponAction,
             A::CallControlRecordAction, A::CallControlParkAction, A::CallControlPageAction,
             A::ContactsSendEMailAction, A::ViewPageResponseAction, A::RetractLastPageMsgAction});
    w.SetMenuItemEnabled(WindowMenuItem::ShowParkDevicesPopupMenuItem, logged);
    disable({A::PersonalCallParkAction});
    clearTags();
    // 2.
    enable(A::RetractLastPageMsgAction,
           context.G_InvokeIDs && !context.G_InvokeIDs->LastPageMessageRef.empty());
    // 3.
    GP_SetCallsInProgressMenuStatus();
    // The status dialog is asked to refresh its buttons only if it exists and is visible, and
    // existence is tested first.
    if (ConsoleDialogs* dialogs = consoleServices().dialogs;
        dialogs != nullptr && dialogs->DialogExists(ConsoleDialog::StatusForm) &&
        dialogs->DialogVisible(ConsoleDialog::StatusForm))
        dialogs->StatusSetButtonStates();
    w.QueuedCallsPopupActionBarExPopup();
    // This comes before the first return, so a pass that ends early leaves the recording timer
    // inactive. Only a pass that reaches step 18 goes on to ProcessCallRecordingState.
    if (context.G_AppTimer)
        context.G_AppTimer->SetRecordingTimerActive(false);
    // 4.
    enable(A::ContactsPropertiesAction,
           (w.PanelVisible(WindowPanel::BusyLampPanel) && hasSelection(WindowList::BusyLampList)) ||
               (w.PanelVisible(WindowPanel::InternalExtensionsPanel) &&
                hasSelection(WindowList::InternalDirectoryListBox)) ||
               (w.PanelVisible(WindowPanel::ExternalExtensionsPanel) &&
                hasSelection(WindowList::ExternalNumbersList)));

    const WindowList list = WindowList::CurrentCallList;
    // The count, the held consultation and the last busy consultation are read once here, after
    // the nested pass, and every later rule uses these same values.
    const int count = lines(list).Count();
    TCallObject* h = heldConsultation();
    TCallObject* b = lastBusyConsultation();
    // 5.
    if (logged && ((h != nullptr && b != nullptr) || count == 0))
        enable(A::CallControlPageAction);
    // 6.
    if (!hasSelection(list)) {
        // Step 5 enables paging for an empty list only when someone is logged in; this case does
        // not look at the login. The user type is compared with translated text, so the stored
        // setting has to be in the console's current language to match.
        if (count == 0 && s.Platform == "Samsung" && s.UserType == GP_ConsoleText(kHeadsetText))
            enable(A::CallControlPageAction);
        return;
    }
    // 7.
    if ((focusedOn(WindowList::HoldQueueList) && hasSelection(WindowList::HoldQueueList)) ||
        (focusedOn(WindowList::ParkedDevicesList) && hasSelection(WindowList::ParkedDevicesList)))
        return;
    // 8.
    TCallObject* c = selectedCall(list);
    if (c == nullptr)
        return;
    // Replaces the value that the calls-in-progress pass took from the hold queue: from here on
    // the reply belongs to the selected current call.
    enable(A::ViewPageResponseAction, c->PageReply && c->PageReply->HasReply());
    // 9.
    if (isPaging(c)) {
        // A paging call gets these three actions and stops, so the later rules for answering,
        // holding, transferring and toggling never see one.
        enable(A::CallControlClearAction);
        enable(A::CallControlReEstablishAction);
        enable(A::CallControlPageAction);
        return;
    }
    // 10.
    if (count == 1 && c->CallStatus == kCallStatusConnected)
        enable(A::CallControlPageAction);
    // 11.
    const std::string number = GP_Trim(c->CallCategory == 3 ? c->CLI : c->DDI);
    // Overrides step 4. Once a call is selected its own number decides, so a call with a blank
    // number disables the properties action even if a directory entry is selected.
    enable(A::ContactsPropertiesAction, !number.empty());
    enable(A::ContactsSendEMailAction, !GP_Trim(c->CallForEMail).empty());
    // 12.
    if (c->CallFailed) {
        // Camp-on and paging need a remembered busy consultation, while clearing a failed call is
        // possible without one. The return keeps a failed call out of the status rules below.
        if (b != nullptr) {
            enable(A::CallControlCamponAction);
            enable(A::CallControlPageAction);
        }
        enable(A::CallControlClearAction);
        return;
    }
    // 13.
    const bool ctConnected = c->CTCallState == 2 || c->CallStatus == kCallStatusOriginated;
    if (ctConnected || c->Ringingout) {
        // The test depends on whether a consultation is held. With one, the selected call can be
        // cleared unless it is itself held; without one, it can be cleared unless it belongs to a
        // conference.
        if (h != nullptr ? c->CallStatus != kCallStatusHeld : !inConference(c))
            enable(A::CallControlClearAction);
        if (s.Platform == "Samsung" && count == 1 && ctConnected)
            enable(A::CallControlPageAction);
    }
    // 14.
    if (h != nullptr && h->ConferenceController) {
        // Adds two cases for a held call that controls a conference: the selected call is a
        // controller too and the linked call is a party, or the selected call is a different one
        // that is still alerting with CallType 2.
        if ((c->ConferenceController && h->LinkedCall != nullptr && h->LinkedCall->ConferenceParty) ||
            (c != h && c->CallStatus == kCallStatusAlerting && c->CallType == 2))
            enable(A::CallControlClearAction);
    }
    // 15.
    if (h != nullptr && h->LinkedCall != nullptr) {
        const TCallObject* l = h->LinkedCall;
        // Toggling needs exactly one side held and the other connected, in either order. Two
        // connected calls, or a pair in which either call is in a conference, leave the action
        // off.
        if (((h->CallStatus == kCallStatusHeld && l->CallStatus == kCallStatusConnected) ||
             (h->CallStatus == kCallStatusConnected && l->CallStatus == kCallStatusHeld)) &&
            !inConference(h) && !inConference(l))
            enable(A::CallControlToggleAction);
    }
    // 16.
    switch (c->CallStatus) {
    case kCallStatusAlerting: {
        if (!c->Ringingout) {
            // Answering must not compete with another live call. With two lines, an alerting call
            // cannot be answered from here while the other is connected, but can be if the other
            // is held. A call that is ringing out skips the test altogether.
            bool otherConnected = false;
            for (int i = 0; i < count; ++i) {
                auto* line = dynamic_cast<TBaseCallDisplayObject*>(lines(list).Line(i));
                if (line && line->Call && line->Call != c && line->Call->CallStatus == kCallStatusConnected)
                    otherConnected = true;
            }
            if (count == 1 || !otherConnected)
                enable(A::CallControlAnswerAction);
        }
        if (h != nullptr && !h->ConferenceController)
            enable(A::CallControlTransferAction);
        break;
    }
    case kCallStatusConnected:
        connectedCallActions(entry, c, h);
        break;
    case kCallStatusHeld:
        // A held call gets Answer unless the held consultation has a linked call; step 15 decides
        // about toggling for such a pair.
        if (h == nullptr || h->LinkedCall == nullptr)
            enable(A::CallControlAnswerAction);
        break;
    default:
        break;
    }
    // 17.
    if ((c->CallData == 27 || !c->PageForGroup.empty() || !c->CallForExt.empty() ||
         !c->XFerToDialledNo.empty()) &&
        !c->InstigationData.empty() && !startsWith(c->RevertStatus, GP_ConsoleText("Invalid Destination")) &&
        h == nullptr && (c->CallStatus == kCallStatusAlerting || c->CallStatus == kCallStatusConnected))
        enable(A::CallControlReEstablishAction);
    // 18.
    w.ProcessCallRecordingState();
}

// Runs by itself and also inside the tool-button pass. When that pass returns early because no
// current call is selected or because the hold queue has focus, the values set here for the held
// call are the ones that remain.
void callsInProgress() {
    ConsoleWindow& w = window();
    TConsoleContext& context = consoleContext();
    const bool parkFocus =
        focusedOn(WindowList::ParkedDevicesList) || w.EditFocused(WindowEdit::LastCallParkedForEdit);
    // 1.
    disable({A::CallControlRetrieveAction, A::CallControlReEstablishAction, A::HoldDetailsAction,
             A::ViewPageResponseAction});
    // Hidden first because step 2 reads this visibility back as a flag; a value left from an
    // earlier pass would otherwise decide whether Clear is enabled.
    w.SetMenuItemVisible(WindowMenuItem::CallsInProgressClear, false);
    const int current = lines(WindowList::CurrentCallList).Count();
    // 2.
    if (hasSelection(WindowList::HoldQueueList)) {
        if (TCallObject* g = selectedCall(WindowList::HoldQueueList)) {
            enable(A::HoldDetailsAction, g->PageReply == nullptr || g->PageReply->ReplyType.empty());
            // True when the held call is what the user is working on: the hold queue has focus, or
            // there are no current calls and the focus is not on parking. With one current call
            // and the focus elsewhere it is false.
            const bool f = (current == 0 && !parkFocus) || focusedOn(WindowList::HoldQueueList);
            if (f)
                w.SetMenuItemVisible(WindowMenuItem::CallsInProgressClear, isPaging(g));
            // Clear follows the menu item, which can be visible here only if f holds and the held
            // call is a paging call. For other held calls this switches Clear off.
            enable(A::CallControlClearAction, w.MenuItemVisible(WindowMenuItem::CallsInProgressClear));
            const std::string client =
                context.G_OperatorOBJ ? context.G_OperatorOBJ->P().ClientReference : "";
            // Limited to calls whose InstigatorRef equals the operator's ClientReference and which
            // still carry a transfer number or a page group, so there is a destination to go back
            // to.
            enable(A::CallControlReEstablishAction,
                   g->CallData == 27 && g->InstigatorRef == client &&
                       (!g->XFerToDialledNo.empty() || !g->PageForGroup.empty()) && g->CallCause != 15 &&
                       g->ServiceQReason != "Held" && f);
            enable(A::ViewPageResponseAction,
                   g->PageReply != nullptr && g->PageReply->HasReply() && !g->PageReply->IsActionReply());
        }
    }
    // 3.
    const TCallObject* h = heldConsultation();
    // One connected call is enough to end the pass, as is a line with a call in any state while a
    // consultation is held. Retrieve then keeps the disabled state from step 1.
    for (int i = 0; i < current; ++i) {
        auto* line = dynamic_cast<TBaseCallDisplayObject*>(lines(WindowList::CurrentCallList).Line(i));
        if (line && line->Call && (line->Call->CallStatus == kCallStatusConnected || h != nullptr))
            return;
    }
    // 4.
    if (current == 0) {
        // Focus picks the source. Away from parking, a selected held call is enough; with the
        // focus on parking, the selected device must actually hold a parked call, so a free device
        // leaves Retrieve off. If current calls exist, Retrieve stays off from step 1.
        bool retrieve = hasSelection(WindowList::HoldQueueList) && !parkFocus;
        if (!retrieve && parkFocus && hasSelection(WindowList::ParkedDevicesList)) {
            const TParkDevice* park = selectedParkDevice();
            retrieve = park != nullptr && park->Kind == kParkDeviceParked;
        }
        enable(A::CallControlRetrieveAction, retrieve);
    }
    // 5.
    enable(A::HoldDetailsAction, hasSelection(WindowList::HoldQueueList));
}

// The defaults are the restrictive case: read-only, not monitored, without meeting or alternates.
// A fact that cannot be found out therefore disables its action, and the state of -1 cannot equal
// the 3 that BLF answer looks for.
struct EntryFacts {
    bool hasMeeting = false, hasAlternates = false, contactReadOnly = true, numberReadOnly = true;
    bool internal = false, monitored = false;
    int32_t state = -1;
    std::string email;
};

// Only a TDisplayObject supplies contact data. For other entries just the internal flag is filled,
// judged from the number, and the rest keeps its defaults.
EntryFacts factsOf(TCustomDisplayObject& entry) {
    EntryFacts f;
    if (auto* d = dynamic_cast<TDisplayObject*>(&entry)) {
        f.hasMeeting = d->GetMeetingImage() != nullptr;
        f.hasAlternates = d->HasAlternateNumbers();
        f.state = d->State;
        // A missing contact counts as read-only, which keeps the delete and BLF actions off. The
        // whole contact and the single number type are checked separately, since a writable
        // contact may still have a read-only number.
        f.contactReadOnly = d->Contact == nullptr || d->Contact->IsReadOnly();
        f.numberReadOnly = d->Contact == nullptr || d->Contact->Phones.IsTypeReadOnly(d->NumberType);
        f.email = GP_Trim(std::string(d->Text(DisplayText::Email)));
        f.internal = d->NumberType == 1;
        f.monitored = d->Monitored;
    } else {
        f.internal = GP_IsInternalNumber(entry.GetNumber());
    }
    return f;
}

// Starts from everything off except adding a contact, which needs only a login. A null entry stops
// there, so passing null is the way to show that nothing is selected.
void directoryMenu(TCustomDisplayObject* entry) {
    ConsoleWindow& w = window();
    const TRegistryObject& s = consoleSettings();
    // 1.
    disable({A::CallControlCallAction, A::CallControlConsultAction, A::BlindTransferAction,
             A::ContactsPropertiesAction, A::CallControlTransferAction, A::CallControlBLFAnswerAction,
             A::BLFClearAction, A::CallControlTransferToVoicemailAction});
    enable(A::ContactsAddContactAction, loggedIn());
    disable({A::ContactsDeleteContactAction, A::ContactsRemoveFromBLFAction, A::ContactsDeleteNumberAction,
             A::ContactsSendEMailAction, A::ContactsViewAlternateNumbersAction,
             A::ContactsAddNumberToBLFAction, A::StatusCallsAction, A::StatusMessagesAction,
             A::StatusPresenceAction, A::ContactsViewMeetingsAction});
    clearTags();
    // 2.
    if (entry == nullptr)
        return;
    enable(A::ContactsPropertiesAction);
    // 3.
    const WindowList list = WindowList::CurrentCallList;
    const int count = lines(list).Count();
    // With calls in the list but none selected, the pass stops and the entry offers only its
    // properties. An empty list goes on, because the entry can then be called directly.
    if (count > 0 && !hasSelection(list))
        return;
    // 4, 5.
    const EntryFacts f = factsOf(*entry);
    const bool external = w.PanelVisible(WindowPanel::ExternalExtensionsPanel);
    enable(A::ContactsDeleteContactAction, s.AllowContactDeletions && !f.contactReadOnly);
    // Adding to and removing from the BLF exclude each other through the monitored flag, and both
    // give way to deleting the number when the external panel is visible. A monitored entry with a
    // writable number in an internal panel gets Remove, but neither Add nor Delete.
    enable(A::ContactsRemoveFromBLFAction, !external && f.monitored && !f.numberReadOnly);
    enable(A::ContactsDeleteNumberAction, external && !f.numberReadOnly);
    enable(A::ContactsSendEMailAction, !f.email.empty());
    enable(A::ContactsViewAlternateNumbersAction, f.hasAlternates);
    enable(A::ContactsAddNumberToBLFAction, !external && !f.monitored && !f.numberReadOnly);
    enable(A::ContactsViewMeetingsAction, f.hasMeeting);
    const bool device = entry->GetDetails() != nullptr;
    enable(A::StatusCallsAction, device);
    enable(A::StatusMessagesAction, device);
    const TConsoleContext& context = consoleContext();
    enable(A::StatusPresenceAction, w.ActionVisible(A::StatusPresenceAction) && context.G_LocalEnvironment &&
                                        context.G_LocalEnvironment->PresenceAvailable());
    // One menu item serves three actions and is rebound on each pass. Monitored entries get
    // removal; otherwise the visible internal panel selects adding, and any other panel selects
    // deleting the number.
    w.SetMenuItemAction(WindowMenuItem::RemoveNumberFromBLF1,
                        f.monitored ? A::ContactsRemoveFromBLFAction
                        : w.PanelVisible(WindowPanel::InternalExtensionsPanel)
                            ? A::ContactsAddNumberToBLFAction
                            : A::ContactsDeleteNumberAction);
    // 6.
    const std::string state = entry->GetStateText();
    // The state text is matched against these exact English words. With call waiting switched on
    // for BLF devices, a monitored entry is callable whatever its state.
    const bool callable =
        state == "On hook" || state == "Diverted" || (f.monitored && s.BLFDevicesHaveCallWaiting);
    // 7.
    if (count == 0) {
        // With no current call the entry can only be dialled or answered; the consult, blind
        // transfer and transfer rules below need a call to work on.
        enable(A::CallControlCallAction, callable);
        enable(A::CallControlBLFAnswerAction, f.state == 3);
        return;
    }
    // 8.
    TCallObject* c = selectedCall(list);
    if (c == nullptr)
        return;
    // 9.
    enable(A::CallControlTransferToVoicemailAction, !s.VoicemailPrefix.empty() && count == 1 &&
                                                        !isPaging(c) &&
                                                        c->CallStatus == kCallStatusConnected && f.internal);
    // 10.
    if (c->CallStatus == kCallStatusConnected && !isPaging(c) && !c->EnquiryCall) {
        if (callable) {
            enable(A::CallControlConsultAction);
            enable(A::BlindTransferAction);
        }
        // Returns even if the entry is not callable, so the number match below is reached only by
        // a selected call that is paging, is an enquiry call or is not connected.
        return;
    }
    // 11.
    const TCallObject* h = heldConsultation();
    const std::string number = GP_Trim(entry->GetNumber());
    // Looks for the first connected or alerting call whose trimmed DDI equals the entry's number,
    // and stops there. For entry 204, a connected call to 201 is passed over and an alerting call
    // to 204 matches, which enables BLF clear.
    for (int i = 0; i < count; ++i) {
        auto* line = dynamic_cast<TBaseCallDisplayObject*>(lines(list).Line(i));
        const TCallObject* call = line ? line->Call : nullptr;
        if (call == nullptr ||
            (call->CallStatus != kCallStatusConnected && call->CallStatus != kCallStatusAlerting) ||
            GP_Trim(call->DDI) != number)
            continue;
        enable(A::BLFClearAction);
        // Completing the transfer also needs a held consultation that is not part of a conference.
        if (h != nullptr && !inConference(h))
            enable(A::CallControlTransferAction);
        return;
    }
}

void speedDialMenu() {
    const bool logged = loggedIn();
    const bool selected = hasSelection(WindowList::SpeedDialListBox);
    const int count = lines(WindowList::CurrentCallList).Count();
    enable(A::AddSpeedAction, logged);
    enable(A::EditSpeedDialAction, logged && selected);
    enable(A::DeleteSpeedDialAction, logged && selected);
    // Direct dialling is offered only while there are no current calls. Once there is one, the
    // consult and transfer rules below take over.
    enable(A::CallControlCallAction, logged && selected && count == 0);
    disable({A::CallControlConsultAction, A::BlindTransferAction, A::CallControlTransferAction});
    clearTags();
    if (!selected || !hasSelection(WindowList::CurrentCallList))
        return;
    const TCallObject* c = selectedCall(WindowList::CurrentCallList);
    if (c == nullptr)
        return;
    const TCallObject* h = heldConsultation();
    // Consulting would start a second call, so it needs a connected call and no consultation
    // already held.
    if (c->CallStatus == kCallStatusConnected && h == nullptr)
        enable(A::CallControlConsultAction);
    auto* line = dynamic_cast<TSpeedDialLine*>(selectedLine(WindowList::SpeedDialListBox));
    // Transfer is offered when the enquiry call went to the selected speed dial. Both numbers pass
    // through the same clean-up before they are compared, so they are matched in the same form.
    // The held call must also still be in the held state.
    if (h != nullptr && line != nullptr && c->EnquiryCall &&
        (c->CallStatus == kCallStatusAlerting || c->CallStatus == kCallStatusConnected) &&
        ReturnNumericOnlyString(GP_Trim(c->DDI)) == ReturnNumericOnlyString(GP_Trim(line->SpeedDial->Number)))
        enable(A::CallControlTransferAction, h->CallStatus == kCallStatusHeld);
}

void filterButtons() {
    ConsoleWindow& w = window();
    const TRegistryObject& s = consoleSettings();
    const TConsoleContext& context = consoleContext();
    const bool logged = loggedIn();
    // The call filter toggles wait until the external contacts have been created, while the search
    // toggles in the last three rows need only a login.
    const bool ready =
        logged && context.G_ConfigurationDownload && context.G_ConfigurationDownload->ExternalContactsCreated;
    const bool filterEnabled = s.DisplayCallFilterBusyLamp && ready;
    struct Row {
        WindowAction action;
        bool enabled, checked;
        const char *checkedHint, *uncheckedHint;
    };
    // Each checked value includes its enabling condition, so a disabled button is never shown as
    // checked. With BLFFilterOn set but nobody logged in, the first row ends up disabled,
    // unchecked and with the hint "Display Call Filter Groups".
    const Row rows[] = {
        {A::BLFToggleCallFilterAction, filterEnabled, filterEnabled && s.BLFFilterOn,
         "Display all Filter Groups", "Display Call Filter Groups"},
        {A::INTToggleCallFilterAction, filterEnabled, filterEnabled && s.INTFilterOn,
         "Display all Filter Groups", "Display Call Filter Groups"},
        {A::EXTToggleCallFilterAction, filterEnabled, filterEnabled && s.EXTFilterOn,
         "Display all Filter Groups", "Display Call Filter Groups"},
        {A::BLFToggleContactsAction, logged, s.BLFFilterSearchOn && logged, "Search", "Filter Search"},
        {A::INTToggleContactsAction, logged, s.INTFilterSearchOn && logged, "Search", "Filter Search"},
        {A::EXTToggleContactsAction, logged, s.EXTFilterSearchOn && logged, "Search", "Filter Search"},
    };
    for (const Row& row : rows) {
        w.SetActionEnabled(row.action, row.enabled);
        w.SetActionChecked(row.action, row.checked);
        // The rows hold English text and translation happens here, so the hints follow the
        // language in force at each pass.
        w.SetActionHint(row.action, GP_ConsoleText(row.checked ? row.checkedHint : row.uncheckedHint));
    }
}

// Runs a routine's body; an exception is logged under the routine's name.
template <class Body> void guarded(const char* routine, Body&& body) {
    // The thread check comes before the early return, so it applies even when there is no window
    // to update.
    assertMainThread(routine);
    // Without a window there are no controls to keep in step.
    if (currentConsoleContext() == nullptr || consoleServices().window == nullptr)
        return;
    // Actions already switched before an exception keep their new state. The nested
    // calls-in-progress pass has its own guard, so a failure there is logged under its own name
    // and the tool-button pass carries on.
    try {
        body();
    } catch (const std::exception& e) {
        EXCEPTION(routine, e.what());
    }
}

std::string crlf(const std::string& line) {
    return line + "\r\n";
}

std::string dateText(platform::TDateTime t) {
    const platform::DateTimeParts p = platform::decodeDateTime(t);
    char text[16];
    // The remainders keep each field to its width: 5 March 2024 becomes "05/03/2024", ten
    // characters and a terminator, which fits the buffer.
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", p.day % 100, p.month % 100, p.year % 10000);
    return text;
}

std::string timeText(platform::TDateTime t) {
    const platform::DateTimeParts p = platform::decodeDateTime(t);
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", p.hour % 100, p.minute % 100);
    return text;
}

} // namespace

void GP_SetupToolButtonState(TCustomDisplayObject* entry) {
    guarded("GP_SetupToolButtonState", [entry] { setupToolButtons(entry); });
}

void GP_SetCallsInProgressMenuStatus() {
    guarded("GP_SetCallsInProgressMenuStatus", callsInProgress);
}

void GP_SetDirectoryMenuStatus(TCustomDisplayObject* entry) {
    guarded("GP_SetDirectoryMenuStatus", [entry] { directoryMenu(entry); });
}

void GP_SetSpeedDialMenuStatus() {
    guarded("GP_SetSpeedDialMenuStatus", speedDialMenu);
}

void GP_SetFilterButtonStates() {
    guarded("GP_SetFilterButtonStates", filterButtons);
}

// A directory line wraps its display object, while other lines may be display objects themselves.
// A null line, or one that is neither, gives null.
TCustomDisplayObject* DisplayObjectOfLine(TObject* line) {
    if (auto* directoryLine = dynamic_cast<TDirectoryLine*>(line))
        return directoryLine->Object;
    return dynamic_cast<TCustomDisplayObject*>(line);
}

// Tries the sources in a fixed order: the given list's selection, a visible presence warning
// dialog, the list in the focused panel, and finally the number of the selected current call. The
// list may be null, which simply starts the search at the dialog.
TCustomDisplayObject* GP_SelectedDisplayObject(const TLineList* listBox) {
    try {
        if (listBox != nullptr && listBox->View().ItemIndex() >= 0 &&
            listBox->View().ItemIndex() < listBox->Count())
            return DisplayObjectOfLine(listBox->Line(listBox->View().ItemIndex()));
        // While this dialog is visible its answer is final, even if it is null; the panels behind
        // it are not consulted.
        if (ConsoleDialogs* dialogs = consoleServices().dialogs;
            dialogs != nullptr && dialogs->DialogExists(ConsoleDialog::PresenceSetWarningForm) &&
            dialogs->DialogVisible(ConsoleDialog::PresenceSetWarningForm))
            return dynamic_cast<TCustomDisplayObject*>(dialogs->PresenceWarningSelectedObject());
        ConsoleWindow* w = consoleServices().window;
        // The current call list is the fallback when none of the three panels contains the focus.
        WindowList list = WindowList::CurrentCallList;
        if (w != nullptr) {
            if (w->PanelContainsFocus(WindowPanel::BusyLampPanel))
                list = WindowList::BusyLampList;
            else if (w->PanelContainsFocus(WindowPanel::InternalExtensionsPanel))
                list = WindowList::InternalDirectoryListBox;
            else if (w->PanelContainsFocus(WindowPanel::ExternalExtensionsPanel))
                list = WindowList::ExternalNumbersList;
        }
        if (!hasSelection(list))
            return nullptr;
        if (list != WindowList::CurrentCallList)
            return DisplayObjectOfLine(selectedLine(list));
        const TCallObject* call = selectedCall(list);
        if (call == nullptr)
            return nullptr;
        // A call line is not a display object, so one is looked up by number. CallForExt takes
        // precedence and XFerToDisplayNo is used only when it is empty; with neither, or with no
        // matching contact, the result is null.
        const std::string number = call->CallForExt.empty() ? call->XFerToDisplayNo : call->CallForExt;
        const TConsoleContext& context = consoleContext();
        if (number.empty() || !context.G_ContactList)
            return nullptr;
        const TContactDetails* contact = context.G_ContactList->FindContactByNumber(number);
        return contact ? contact->FindNumberDisplay(number) : nullptr;
    } catch (const std::exception& e) {
        EXCEPTION("GP_SelectedDisplayObject", e.what());
        return nullptr;
    }
}

// Appends to the text and never clears it. An entry without device details adds nothing, not even
// the heading.
void GP_GetFwdText(TCustomDisplayObject* entry, std::string& text) {
    try {
        auto* line = dynamic_cast<TDisplayObject*>(entry);
        if (line == nullptr || line->GetDetails() == nullptr)
            return;
        const TInternalDevice& device = *line->GetDetails();
        text += crlf(GP_ConsoleText(kHintDivert));
        const std::pair<const char*, const TInternalDevice*> entries[] = {
            {"Immediate: ", device.ForwardAll},
            {"No Answer: ", device.ForwardNoAnswer},
            {"On Busy: ", device.ForwardBusy}};
        for (const auto& [label, forward] : entries) {
            std::string shown = GP_ConsoleText(label);
            // The order of tests matters: a missing target reads "None", and a voicemail device is
            // reported as such before its number is considered. A target 204 named Reception gives
            // "204 - Reception", and without a name just "204".
            if (forward == nullptr)
                shown += GP_ConsoleText("None");
            else if (forward->VoiceMailDevice)
                shown += GP_ConsoleText("Voicemail");
            else if (const std::string name = forward->Name(); name.empty())
                shown += forward->DeviceNumber;
            else
                shown += forward->DeviceNumber + " - " + name;
            text += crlf(shown);
        }
    } catch (const std::exception& e) {
        EXCEPTION("GP_GetFwdText", e.what());
    }
}

// Builds the hint by appending one section for each kind of information the entry has, so text
// already in the string is kept and an entry with none of them adds nothing.
void GP_ReturnHintStr(TCustomDisplayObject* entry, std::string& hint) {
    try {
        if (entry == nullptr)
            return;
        auto t = [](const char* english) { return GP_ConsoleText(english); };
        if (TDSKContactStatus* status = entry->GetContactStatus()) {
            hint += crlf(t(kHintPresence));
            hint += crlf(t("Status") + ": " + status->GetPresenceName());
            // The whole part of the expiry is the day and the fraction is the time, and a zero
            // part is shown as blank. 45000.75 gives a date and 18:00, 45000.0 gives only the
            // date, and 0.5 gives only 12:00.
            const double day = std::floor(status->Expiry);
            const double time = status->Expiry - day;
            hint += crlf(t("Expiry Date") + ": " + (day != 0 ? dateText(status->Expiry) : ""));
            hint += crlf(t("Expiry Time") + ": " + (time != 0 ? timeText(status->Expiry) : ""));
            hint += crlf(t("Alternate Details") + ": " + status->GetStatusText());
            hint += crlf(t("Info") + ": " + status->Notes);
            hint += crlf("");
        }
        if (const TMeeting* meeting = entry->GetCurrentMeeting()) {
            hint += crlf(t(kHintMeeting));
            hint += crlf(t("When:") + " " + meeting->GetTimeText());
            hint += crlf(t("Where:") + " " + meeting->Location);
            hint += crlf(t("Subject:") + " " + meeting->Subject);
            hint += crlf("");
        }
        // Only the first item is shown, and the count is tested before it is fetched. Its two
        // texts are checked separately, so a blank one leaves out its heading as well.
        if (const TContactInfoList* info = entry->GetInfoList(); info != nullptr && info->Count() > 0) {
            const TInfoDetails& first = *info->At(0);
            if (!GP_Trim(first.FirstText).empty()) {
                hint += crlf(t(kHintInformation));
                hint += crlf(first.FirstText);
                hint += crlf("");
            }
            if (!GP_Trim(first.SecondText).empty()) {
                hint += crlf(t(kHintAbsentMessage));
                hint += crlf(first.SecondText);
            }
        }
        // Adds to the same string and handles its own exceptions, so a failure in the divert
        // section does not stop the camped-on count from being added.
        if (entry->GetStateText() == "Diverted")
            GP_GetFwdText(entry, hint);
        if (const TInternalDevice* device = entry->GetDetails();
            device != nullptr && device->CampedOnCount > 0)
            hint += t(kHintCampedOn) + "\r\n" + std::to_string(device->CampedOnCount);
    } catch (const std::exception& e) {
        // Sections added before the exception stay in the hint, so the caller may receive a
        // partial text.
        EXCEPTION("GP_ReturnHintStr", e.what());
    }
}

} // namespace console
