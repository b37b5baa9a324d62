/*
 * Matches the server's confirmations and refusals to the requests that caused them and carries out
 * what each one calls for. The key is the invoke ID: sending a request leaves its ID in a shared
 * slot or pending list, and an answer with that ID empties it again, so one answer is used once.
 * Confirmations run through one ordered chain of tests, refusals through another that is partly
 * made of tables, and in both the first match wins. A refusal fills an outcome with a message, and
 * a common ending then decides whether a box appears. Some refusals are silent because the call
 * has gone or the reason needs no box.
 */
#include "console/model/request_answers.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <map>
#include <memory>
#include <variant>

#include "common/ctbinding/tsapi.h"
#include "console/agent/qdx_agent.h"
#include "console/model/app_timer.h"
#include "console/model/call_display.h"
#include "console/model/call_events.h"
#include "console/model/call_matching_list.h"
#include "console/model/call_model_links.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/dialog_services.h"
#include "console/model/invoke_ids.h"
#include "console/model/message_boxes.h"
#include "console/model/queue_list.h"
#include "console/model/server_queues.h"
#include "console/model/settings.h"
#include "console/model/window_services.h"
#include "console/names/code_names.h"
#include "console/names/server_event_names.h"

namespace console {

namespace {

constexpr const char* kConfirmation = "EVT_Process_Confirmation";
constexpr const char* kFailure = "EVT_Process_Failure";
// These four codes change how a refusal is handled, and all are keys of the table in
// EVT_GetFailReason. For instance, 11 reads "Invalid state." there.
constexpr int32_t kReasonNoPrivileges = 7;
constexpr int32_t kReasonInvalidState = 11;
constexpr int32_t kReasonSimilarRequest = 12;
constexpr int32_t kReasonNoServiceQueueDevices = 59;

TConsoleContext& context() {
    return consoleContext();
}

// Creates the call events object on first use, so callers always get a usable reference.
TCallEvents& callEvents() {
    std::unique_ptr<TCallEvents>& events = context().CallEvents;
    if (!events)
        events = std::make_unique<TCallEvents>();
    return *events;
}

const TRegistryObject& settings() {
    return consoleSettings();
}

ConsoleDialogs* dialogs() {
    return consoleServices().dialogs;
}

bool dialogShown(ConsoleDialog d) {
    return DialogShown(dialogs(), d);
}

// Visibility is asked only after the form is known to exist.
bool formShown(WindowForm f) {
    ConsoleWindow* w = consoleWindow();
    return w && w->FormExists(f) && w->FormVisible(f);
}

// Without a window there is nothing to translate with, so the English text is returned unchanged.
std::string text(std::string_view english) {
    ConsoleWindow* w = consoleWindow();
    return w ? w->ConsoleText(english) : std::string(english);
}

// Queues the message on the window instead of acting at once. Ownership of the object goes with
// the message. If there is no window, the message is dropped and the object is freed on return.
void post(WindowMessage message, std::unique_ptr<TObject> owned = nullptr) {
    if (ConsoleWindow* w = consoleWindow())
        w->PostMessage({message, 0, 0, std::move(owned), nullptr});
}

void setAction(WindowAction action, bool enabled) {
    if (ConsoleWindow* w = consoleWindow())
        w->SetActionEnabled(action, enabled);
}

void setEdit(WindowEdit edit, const std::string& value) {
    if (ConsoleWindow* w = consoleWindow())
        w->SetEditText(edit, value);
}

void startFailureTextTimer() {
    if (TAppTimer* timer = context().G_AppTimer.get())
        timer->SetFailureTextTimer(true);
}

void stopAnswerTimeout() {
    if (TAppTimer* timer = context().G_AppTimer.get())
        timer->SetAnswerTimeout(false);
}

// Keeps the digits and drops the rest, so "Park 4021" becomes "4021". The character is taken as
// unsigned because isdigit is undefined for negative values.
std::string digitsOf(const std::string& s) {
    std::string out;
    std::copy_if(s.begin(), s.end(), std::back_inserter(out),
                 [](unsigned char c) { return std::isdigit(c) != 0; });
    return out;
}

// Cuts spaces only, not tabs or line ends. For "  ab " the first kept position is 2 and the last
// is 3, which gives a length of 2. Text made only of spaces becomes empty, which commonEnding
// treats as no message.
std::string trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Turns the code-naming functions that write to an output argument into an expression usable
// inside a log line.
template <void (*Name)(int32_t, std::string&)> std::string named(int32_t code) {
    std::string out;
    Name(code, out);
    return out;
}

int currentLines() {
    return context().CurrentCallList.Count();
}

// --- Confirmation -------------------------------------------------------------------------

// A confirmed park or move goes on as a blind transfer of the call to the chosen location.
void parkOrMoveConfirmed(const TRequestAnswer& a, int32_t& matched, bool park) {
    // The parameter matched refers to ParkCall or MoveCall in these shared slots. Setting it to 0
    // releases the request, so it has to happen on every path out of here.
    TInvokeIDs& ids = consoleInvokeIDs();
    const std::string location = digitsOf(a.EventName);
    if (park)
        setEdit(WindowEdit::txtLastparkLocation, location);
    TCallObject* call = ids.MoveCallObject;
    // Without the call there is nothing to transfer. The slot and the reason are still cleared, so
    // that they cannot be applied to a later request.
    if (!call) {
        GP_LogFields({kConfirmation, "No call object found"});
        matched = 0;
        ids.MoveCallReason.clear();
        return;
    }
    if (park && !call->ParkForHdrRef.empty())
        setEdit(WindowEdit::LastCallParkedForEdit, call->GetCallerText());
    const TRegistryObject& s = settings();
    const std::string& ownExt = s.UserExt;
    if (s.ServerBasedBlindTransfer || s.ServerBasedCallControl) {
        // The transfer gets its own reason because MoveCallReason is cleared below, while
        // blindTransferRefused needs it later to choose its message.
        ids.BlindTransferReason = ids.MoveCallReason;
        GP_LogFields({kConfirmation, "G_OperatorOBJ.BlindTransfer(" + ownExt + "," +
                                         std::to_string(call->IPCallID) + "," + location + ")"});
        agent::TQDXAgent* agent = context().G_OperatorOBJ;
        // The server route identifies the call by IPCallID and is answered later under the ID in
        // BlindTransfer. The driver route below uses CTCallID and leaves no ID behind, so its
        // result is only logged.
        const int32_t rc = agent ? agent->BlindTransfer(ids.BlindTransfer, ownExt, call->IPCallID, location)
                                 : agent::kNotConnected;
        GP_LogFields({kConfirmation, "G_OperatorOBJ.BlindTransfer - " + named<GP_GetReturnCode>(rc),
                      "Invoke: " + std::to_string(ids.BlindTransfer)});
        // A request that was not accepted gets no answer, so its slot is emptied at once.
        if (rc != 0)
            ids.BlindTransfer = 0;
    } else {
        GP_LogFields({kConfirmation, "TBlindTransfer(" + std::to_string(call->CTCallID) + "," + ownExt + "," +
                                         location + ")"});
        TTSAPI* driver = TTSAPI::instance();
        const int rc = driver ? driver->TBlindTransfer(call->CTCallID, ownExt, location) : -1;
        GP_LogFields({kConfirmation, "TBlindTransfer - " + named<GP_GetActionError>(rc)});
        ids.MoveCallReason.clear();
    }
    matched = 0;
    ids.MoveCallObject = nullptr;
    ids.MoveCallReason.clear();
}

// Finishes a call that has reached the service queue. The call is found through
// CompleteServiceQCallID, where -1 stands for no call. Depending on why it was queued, a page is
// sent or the held-call display is brought up to date.
void serviceQueueCallCompleted() {
    TInvokeIDs& ids = consoleInvokeIDs();
    TCallEvents& events = callEvents();
    if (TCallObject* call = events.ServiceQueueCalls.Find(ids.CompleteServiceQCallID)) {
        // The old entry is taken off the held-call display first, before a branch below adds or
        // refreshes it.
        if (call->ServiceQCompletionFlag)
            GP_UpdateHeldCallDisplay(call, kDisplayRemove);
        if (call->ServiceQReason == "Page" && call->PageSent) {
            // The flag is cleared before sending, so a second confirmation for this call does not
            // send the page again.
            call->PageSent = false;
            const std::string queue = ServiceQueueRef();
            if (queue.empty()) {
                GP_LogFields({kConfirmation, "No Service Queues"});
                return;
            }
            GP_LogFields({kConfirmation, "GP_SendXMLMessage"});
            GP_SendXMLMessage(call->PageMessage.get(), queue, call->PageForExt, call->PageForGroup,
                              call->IPCallID);
        } else if (call->UserDisplayCampon && !call->ShowOnScreen && !call->OnScreen) {
            call->CallData = -1;
            GP_UpdateHeldCallDisplay(call, kDisplayAdd);
        } else {
            GP_UpdateHeldCallDisplay(call, kDisplayRefresh);
        }
        // A call parked for someone can be followed by an automatic call to that person. This
        // needs the reason "Parked", both references filled in and the setting switched on. The
        // call is posted to the window, so it is made after this confirmation has been dealt with.
        if (call->ServiceQReason == "Parked" && !call->ParkForHdrRef.empty() && !call->CallForExt.empty() &&
            settings().AutocallAfterPersonalCallPark) {
            GP_LogFields({kConfirmation, "WM_MAKECALL", "Destination:" + call->CallForExt});
            auto info = std::make_unique<TCompleteCallInfo>();
            info->DestinationNumber = call->CallForExt;
            post(WindowMessage::WM_MAKECALL, std::move(info));
        }
    }
    ids.CompleteServiceQCallID = -1;
}

// Once the server records, the record action is disabled so that it cannot be requested twice, and
// the recording timer is started.
void recordingConfirmed() {
    setAction(WindowAction::CallControlRecordAction, false);
    if (TAppTimer* timer = context().G_AppTimer.get())
        timer->SetRecordingTimerActive(true);
    TCallLineList& current = context().CurrentCallList;
    // The selection can be negative or lie beyond the list, so both ends are checked. The cast
    // skips lines that are not call display objects.
    const int selected = current.View().ItemIndex();
    if (selected >= 0 && selected < current.Count())
        if (auto* line = dynamic_cast<TCallDisplayObject*>(current.Line(selected)))
            line->Recording = true;
}

// Slots that need nothing but clearing, in their place of the order.
using Slot = int32_t TInvokeIDSlots::*;

// Tests and clears in one step. If the slot holds 17, an answer with 17 returns true and leaves 0,
// and a second answer with 17 returns false. An ID of 0 is refused first, because idle slots hold
// 0 and would all match it.
bool take(Slot slot, int32_t id) {
    int32_t& value = consoleInvokeIDs().*slot;
    if (id == 0 || value != id)
        return false;
    value = 0;
    return true;
}

// Stops at the first slot that matches, so the slots after it are neither compared nor cleared.
bool takeAny(std::initializer_list<Slot> slots, int32_t id) {
    return std::any_of(slots.begin(), slots.end(), [id](Slot s) { return take(s, id); });
}

// Last step of a confirmation, reached when no single slot matched. These requests can be pending
// several at a time and therefore have lists. An ID found in none of them is ignored.
void pendingConfirmed(const TRequestAnswer& a) {
    TInvokeIDs& ids = consoleInvokeIDs();
    struct NumberList {
        TInvokeIDList TInvokeIDSlots::*list;
        const char* label;
    };
    for (const NumberList& n : {NumberList{&TInvokeIDSlots::AmendContactNumbers, "Amend Contact Number"},
                                NumberList{&TInvokeIDSlots::AddContactNumbers, "Add Contact Number"},
                                NumberList{&TInvokeIDSlots::DeleteContactNumbers, "Delete Contact Number"}}) {
        if (!TInvokeIDs::TakePending(ids.*n.list, a.InvokeID))
            continue;
        if (dialogShown(ConsoleDialog::UpdateContactForm)) {
            GP_LogFields({kConfirmation, n.label, "EventAgentReference:" + a.EventAgentReference});
            // The dialog keeps this reference until the matching change event arrives. rowChanged
            // in record_change_events.cpp looks it up to tell this dialog's numbers from changes
            // made elsewhere.
            dialogs()->UpdateContactAddConfirmedRef(a.EventAgentReference);
        }
        return;
    }
    if (TInvokeIDs::TakePending(ids.ContactItemUpdates, a.InvokeID))
        return;
    // TakePending stands first in the condition, so the ID leaves the list even when the status
    // dialog is closed.
    if (TInvokeIDs::TakePending(ids.ContactStatusUpdates, a.InvokeID) &&
        dialogShown(ConsoleDialog::StatusForm)) {
        GP_LogFields({kConfirmation, "Amend Contact status", "EventAgentReference:" + a.EventAgentReference});
        dialogs()->StatusSetStoredPresenceRef(a.EventAgentReference);
    }
}

void confirm(const TRequestAnswer& a) {
    using S = TInvokeIDSlots;
    // The tests in the chain below also empty the slot they match. Their order is therefore part
    // of the behaviour, and a slot must not be tested twice. Branches with an empty body exist
    // because clearing the slot is all that the confirmation requires.
    TInvokeIDs& ids = consoleInvokeIDs();
    const int32_t id = a.InvokeID;
    GP_LogFields({kConfirmation, "InvokeID:" + std::to_string(id)});

    if (take(&S::AddContact, id)) {
        if (dialogShown(ConsoleDialog::UpdateContactForm)) {
            GP_LogFields({kConfirmation, "Add Contact", "EventAgentReference:" + a.EventAgentReference});
            // The contact dialog needs the new reference to recognise the event that announces the
            // contact. EVT_Process_Contact compares against it before creating the contact's items
            // and numbers.
            dialogs()->SetUpdateContactNewContactRef(a.EventAgentReference);
        }
    } else if (takeAny({&S::ServerInformation, &S::DeleteContact, &S::DeleteSpeedDial}, id)) {
    } else if (take(&S::AmendSpeedDial, id)) {
        // The speed dial dialog stays open until the server has accepted the change, and is closed
        // with mrOk only here.
        if (dialogShown(ConsoleDialog::SpeedDialForm))
            dialogs()->CloseDialog(ConsoleDialog::SpeedDialForm, ModalResult::mrOk);
    } else if (takeAny({&S::QueueEmergencyStatus, &S::DeallocateCall, &S::RetrieveLastXferCall}, id)) {
    } else if (id != 0 && (ids.ParkCall == id || ids.MoveCall == id)) {
        // These two slots are compared without take, because parkOrMoveConfirmed needs to know
        // which one matched and clears it itself. If both held the ID, it would count as a park.
        const bool park = ids.ParkCall == id;
        parkOrMoveConfirmed(a, park ? ids.ParkCall : ids.MoveCall, park);
    } else if (take(&S::CompleteServiceQCall, id)) {
        serviceQueueCallCompleted();
    } else if (take(&S::SendPageMessage, id)) {
        GP_LogFields({kConfirmation, "EventAgentRef:" + a.EventAgentReference});
        // The reference is what a later recall of the page refers to. The retract action is
        // enabled only while one is stored, and the recall branch below undoes both together.
        ids.LastPageMessageRef = a.EventAgentReference;
        setAction(WindowAction::RetractLastPageMsgAction, true);
    } else if (take(&S::RecallPageMessage, id)) {
        ids.LastPageMessageRef.clear();
        setAction(WindowAction::RetractLastPageMsgAction, false);
    } else if (take(&S::BlindTransfer, id)) {
        ids.MoveCallObject = nullptr;
    } else if (takeAny({&S::ConferenceTransfer, &S::ConsultationTransfer, &S::DirectTransfer,
                        &S::ConferenceCall, &S::AlternateCall, &S::GenerateDigit},
                       id)) {
    } else if (takeAny({&S::RetrieveCall, &S::AnswerCall, &S::ClearCall}, id)) {
        // The stored call ID served only to check the call after a refusal, so it is reset once
        // the request has succeeded.
        ids.CallControlCallID = -1;
    } else if (takeAny({&S::MakeCall, &S::AssignCallState, &S::DeleteQueuedDataCall, &S::DialFAC, &S::DialCMC,
                        &S::RouteCall, &S::AttachDataPacket, &S::DeleteDataPacket},
                       id)) {
    } else if (take(&S::GroupPickupCall, id)) {
        callEvents().AnswerConfirmed = true;
    } else if (take(&S::RetrieveServiceQCall, id)) {
    } else if (take(&S::AnswerQCall, id)) {
        stopAnswerTimeout();
    } else if (take(&S::RecordCall, id)) {
        recordingConfirmed();
    } else if (take(&S::AnswerNextQCall, id)) {
        stopAnswerTimeout();
    } else if (takeAny({&S::ContactInfoUpdate, &S::ModuleVersion}, id)) {
    } else {
        pendingConfirmed(a);
    }
}

// --- Failure ------------------------------------------------------------------------------

// What a refused request leaves to the common ending.
struct Outcome {
    // An empty message also means that no box is shown, so a branch that sets nothing stays
    // silent.
    std::string message;
    bool show = true; // false: no box, whatever the message
};

// The rule that a call-control failure is shown only while the operator has a current call.
bool currentCallsRule(Outcome& out, int needed = 1) {
    // Logs and switches the box off when there are fewer current lines than needed. With one line,
    // a request that needs two fails the test, because the second call has already gone and the
    // message would no longer help.
    if (currentLines() >= needed)
        return true;
    GP_LogFields({kFailure, "No call. Not displaying error message."});
    out.show = false;
    return false;
}

// Tells callCheck which call state the refused request depended on.
enum class CallCheck { Retrieve, Answer, Clear };

// After the rule passed: the box only while the call is still in the state the request needed.
void callCheck(Outcome& out, CallCheck kind) {
    TInvokeIDs& ids = consoleInvokeIDs();
    TCallMatchingList* live = context().G_CallMatchingList.get();
    // The lookup has to come before the next line, which resets the ID so that it cannot refer to
    // a finished call later.
    TCallObject* call = live ? live->FindCallID(ids.CallControlCallID, true) : nullptr;
    ids.CallControlCallID = -1;
    if (!call) {
        GP_LogFields({kFailure, "No call found. Not displaying error message."});
        out.show = false;
        return;
    }
    // Clearing a call needs no particular state, so its message is shown whenever the call still
    // exists. A refused retrieve is reported only if the call is still held, and a refused answer
    // only if it is still alerting.
    bool shown = true;
    if (kind == CallCheck::Retrieve)
        shown = call->CallStatus == kCallStatusHeld;
    else if (kind == CallCheck::Answer)
        shown = call->CallType == 1 && call->CallStatus == kCallStatusAlerting;
    if (!shown) {
        GP_LogFields({kFailure, "Not displaying error message."});
        out.show = false;
    }
}

// Deals with a refused request to answer the next queued call. No box is shown. The failure is
// counted on the call, and in most cases the window is asked to try again.
void answerNextRefused(int32_t reason) {
    TInvokeIDs& ids = consoleInvokeIDs();
    stopAnswerTimeout();
    TCallObject* call = nullptr;
    if (TQueuesList* queues = context().G_QueuesList.get())
        call = queues->AllQueues().Calls.FindCallID(ids.AnswerNextQCallID);
    if (call) {
        ++call->FailedAnswerAttempts;
        GP_LogFields({kFailure, "Failed Answer Attempts:" + std::to_string(call->FailedAnswerAttempts)});
    }
    if (reason == kReasonInvalidState && call) {
        // The call can be picked again only after this flag is cleared. With reason 11 and a retry
        // setting of 0, the method returns here without posting. With another reason, or when the
        // call is no longer queued, the next attempt is posted whatever the setting is.
        call->AnswerRequested = false;
        GP_LogFields({kFailure, "Allow call to be answered again"});
        ids.AnswerNextQCallID = -1;
        if (settings().AnswerNextFailureMaxRetries == 0)
            return;
    }
    ids.AnswerNextQCallID = -1;
    GP_LogFields({kFailure, "WM_ANSWERNEXTCALL"});
    post(WindowMessage::WM_ANSWERNEXTCALL);
}

void moveOrParkRefused(Outcome& out, std::string& reasonText, int32_t reason, bool park) {
    TInvokeIDs& ids = consoleInvokeIDs();
    // The call goes back to being an ordinary one before the tool buttons are set up again, and
    // before the shared pointer to it is dropped.
    if (TCallObject* call = ids.MoveCallObject) {
        call->ServiceQCall = false;
        call->MovingCall = false;
        callModelLinks().SetupToolButtonState();
    }
    (park ? ids.ParkCall : ids.MoveCall) = 0;
    ids.MoveCallObject = nullptr;
    if (park) {
        out.message = text("Unable to park the call");
        // With reason 59 the general text is replaced by one about park devices. This works
        // because fail passes the same string on to the ending afterwards.
        if (reason == kReasonNoServiceQueueDevices)
            reasonText = text("No more park devices available.");
    } else {
        static const std::map<std::string, const char*> kByReason = {
            {"Held", "Unable to place call on hold."},
            {"Page", "Unable to park the call"},
            {"AutoPark", "Unable to send call to destination."},
            {"Transfer", "Unable to transfer call."},
            {"Campon", "Unable to camp-on call."},
        };
        // A reason that is not in the table leaves the message empty, so no box appears. The
        // lookup must come before MoveCallReason is cleared below.
        auto it = kByReason.find(ids.MoveCallReason);
        if (it != kByReason.end())
            out.message = text(it->second);
        callEvents().BlindTransferActive = false;
    }
    ids.MoveCallReason.clear();
    GP_MouseOn();
    currentCallsRule(out);
}

void blindTransferRefused(Outcome& out, int32_t reason) {
    TInvokeIDs& ids = consoleInvokeIDs();
    TCallEvents& events = callEvents();
    // This is a reference to the shared string and not a copy, so the string may be cleared only
    // after the last comparison.
    const std::string& why = ids.BlindTransferReason;
    if (why == "Held")
        out.message = text("Unable to place call on hold.");
    else if (why == "Campon")
        out.message = text("Unable to camp-on call.");
    else if (why == "BLF Transfer") {
        // A refused "BLF Transfer" sets no message and is reported in the dialling box instead of
        // a message box. The timer started at the end of this branch limits how long that text
        // stays.
        events.BlindTransferActive = false;
        // Reason 11 is shown as a busy destination, so camp-on is offered in place of the
        // transfer. A camp-on call that is already set is not replaced.
        if (reason == kReasonInvalidState) {
            setEdit(WindowEdit::InternalDialingBox, text("Busy"));
            setAction(WindowAction::CallControlCamponAction, true);
            if (!events.CamponCall)
                events.CamponCall = ids.MoveCallObject;
        } else {
            setEdit(WindowEdit::InternalDialingBox, text("Invalid Destination"));
        }
        startFailureTextTimer();
    } else
        out.message = text("Unable to transfer call.");
    ids.BlindTransfer = 0;
    ids.MoveCallObject = nullptr;
    ids.BlindTransferReason.clear();
    GP_MouseOn();
    currentCallsRule(out);
}

void loginRefused(Outcome& out, int32_t reason) {
    // The login form is made usable again first, so that the user can retry after closing the box.
    if (ConsoleWindow* w = consoleWindow())
        w->LoginFormEnableControls();
    GP_MouseOn();
    const std::string message = text("Failed to login to server ") + settings().LastConnectedServer;
    if (reason == kReasonNoPrivileges) {
        GP_DisplayMsgBox(message + "." + "\r\r" +
                             text("You have entered an invalid login name for a user of the ") +
                             text("Vorazuz Edivaruz") + ".",
                         mbOK, kMsgBoxInformation);
        // This case has already shown its own box with a fuller text. Without this line the common
        // ending could add a second one.
        out.show = false;
        return;
    }
    out.message = message;
}

// A row of the failure table that only sets its message (and, for call control, applies the
// current-calls rule).
enum class Rule { None, OneLine, TwoLines };
// One refusal as data: the place where its ID is kept, the text to show and the rule to apply. A
// refusal that needs more than this has its own branch in refuse.
struct MessageRow {
    // Either a slot with one ID or a list with several. takeRow uses whichever is present.
    std::variant<Slot, TInvokeIDList TInvokeIDSlots::*> slot;
    const char* message;
    const char* more = ""; // a second message text shown joined to the first
    // False for the rows that leave the mouse pointer as it is.
    bool mouseOn = true;
    Rule rule = Rule::None;
};

bool takeRow(const MessageRow& row, int32_t id) {
    // get_if gives null when the row names a list, and the ID is then searched for and removed
    // there.
    if (const Slot* s = std::get_if<Slot>(&row.slot))
        return take(*s, id);
    return TInvokeIDs::TakePending(consoleInvokeIDs().*std::get<1>(row.slot), id);
}

void applyRow(Outcome& out, const MessageRow& row) {
    if (row.mouseOn)
        GP_MouseOn();
    // The two parts are translated separately and then joined without a separator, so the first
    // must end in a space. "Error retrieving Internal/External " and "directory Details." make one
    // sentence.
    out.message = text(row.message) + (*row.more ? text(row.more) : std::string());
    // TwoLines asks for 2 current lines and OneLine for 1. The rule runs after the message is set
    // and only decides whether it is shown.
    if (row.rule != Rule::None)
        currentCallsRule(out, row.rule == Rule::TwoLines ? 2 : 1);
}

using S = TInvokeIDSlots;
using L = TInvokeIDList TInvokeIDSlots::*;
// Shared first half of the directory messages. The space at its end separates it from the second
// half.
constexpr const char* kDirectory = "Error retrieving Internal/External ";

// Rows 4 to 30 of the order, each only a message.
const MessageRow kConfigurationRows[] = {
    {&S::EnvironmentProperties, "Error retrieving environment properties."},
    {&S::SpeedDials, "Error retrieving speed dials."},
    {&S::NotesKeywords, "Error retrieving important notes info."},
    {&S::QueueEmergencyStatus, "Unable to set the queue emergency state."},
    {&S::FilterItems, "Error retrieving queue filter items."},
    {&S::DirectoryRegions, "Error retrieving directory regions."},
    {&S::MessageGroups, "Error retrieving page messages."},
    {&S::Queues, "Error retrieving queue details."},
    {&S::ContactProperties, "Error retrieving contact properties."},
    {&S::ExtSourceDetails, "Error retrieving external source details."},
    {&S::ExtSourceMappings, "Error retrieving external source details."},
    {&S::ContactItems, "Error retrieving contact items."},
    {&S::SendPageMessage, "Unable to perform page request.", "", false},
    {&S::RecallPageMessage, "Unable to reclaim page message.", "", false},
    {&S::ContactDetails, kDirectory, "directory Details."},
    {&S::ContactDetailsReRead, kDirectory, "directory Details."},
    {&S::ContactNumbersInt, kDirectory, "directory Numbers."},
    {&S::ExchProfiles, "Error retrieving Exchange Profile details"},
    {&S::ExchMeetings, "Error retrieving Exchange Meeting details"},
    {&S::ExchProfileMeetings, "Error retrieving Exchange Profile Meeting details"},
    {&S::PresenceStatus, "Error retrieving presence status details."},
    {&S::ContactStatus, "Error retrieving contact presence status details."},
    {&S::ContactNumbersExt, kDirectory, "directory Numbers."},
    // A refused add says so (not that a delete failed).
    {&S::AddContact, "Unable to add contact details."},
    {&S::DeleteContact, "Unable to delete contact details."},
    {&S::ContactInfoUpdate, "Unable to amend contact information."},
    {L{&S::ContactItemReReads}, "Unable to amend contact details."},
};

// Rows 42 to 46.
const MessageRow kDirectoryGroupRows[] = {
    {&S::DirGroupDetails, "Error retrieving directory group details."},
    {&S::DirGroupNumbers, "Error retrieving directory group number details."},
    {&S::RetrieveLastXferCall, "Unable to retrieve the last transferred call"},
    {L{&S::DirGroupNumberReReads}, "Error retrieving directory group number details."},
    {&S::DirGroupAllocations, "Error retrieving directory group allocation details."},
};

// Rows 50 to 55.
const MessageRow kCallControlRows[] = {
    {&S::ConferenceTransfer, "Unable to start a conference.", "", true, Rule::OneLine},
    {&S::ConsultationTransfer, "Unable to consult call.", "", true, Rule::OneLine},
    {&S::DirectTransfer, "Unable to complete transfer.", "", true, Rule::OneLine},
    {&S::ConferenceCall, "Unable to conference call.", "", true, Rule::OneLine},
    {&S::AlternateCall, "Unable to alternate call.", "", true, Rule::TwoLines},
    {&S::GenerateDigit, "Unable to generate digit."},
};

// Rows 59 to 66.
const MessageRow kRequestRows[] = {
    {&S::MakeCall, "Unable to make call.", "", true, Rule::OneLine},
    {&S::AssignCallState, "Unable to assign call state.", "", true, Rule::OneLine},
    {&S::DeleteQueuedDataCall, "Unable to clear call."},
    {&S::DialFAC, "Unable to dial Forced Authorisation Code.", "", true, Rule::OneLine},
    {&S::DialCMC, "Unable to dial Client Matter Code.", "", true, Rule::OneLine},
    {&S::RouteCall, "Unable to route call."},
    {&S::ContactInfoReRead, "Error retrieving Internal ", "directory Info."},
    {&S::ContactInfo, "Error retrieving Internal ", "directory Info."},
};

// Rows 68 to 74.
const MessageRow kContactRows[] = {
    {&S::RecordCall, "Unable to record call.", "", false, Rule::OneLine},
    {L{&S::ContactNumberReReads}, "Unable to amend contact numbers."},
    {L{&S::AmendContactNumbers}, "Unable to amend contact numbers."},
    {L{&S::AddContactNumbers}, "Unable to amend contact number."},
    {L{&S::DeleteContactNumbers}, "Unable to delete contact number."},
    {L{&S::ContactItemUpdates}, "Unable to amend contact details."},
    {L{&S::ContactStatusUpdates}, "Unable to amend contact status."},
};

// Goes through a table in order and stops at the first row whose ID matches. A result of false
// lets the chain in refuse carry on with its next test. The size is taken from the array, so rows
// can be added without changing a count.
template <size_t N> bool fromRows(Outcome& out, const MessageRow (&rows)[N], int32_t id) {
    for (const MessageRow& row : rows)
        if (takeRow(row, id)) {
            applyRow(out, row);
            return true;
        }
    return false;
}

// Fills `out` for the first slot that matches; false when none does.
bool refuse(Outcome& out, std::string& reasonText, const TRequestAnswer& a) {
    // As in confirm, each test also empties the slot it matches, so the order of the branches and
    // of the table rows matters. The tables stand in the chain at the place their rows have in
    // that order.
    TInvokeIDs& ids = consoleInvokeIDs();
    const int32_t id = a.InvokeID;
    const int32_t reason = a.ReasonCode;

    if (take(&S::Login, id)) {
        loginRefused(out, reason);
    } else if (take(&S::AgentReady, id)) {
        // Reason 12 means that an equal request is already being processed, so the status bar is
        // left alone and no message is set.
        if (reason != kReasonSimilarRequest) {
            GP_UpdateStatusBar(text("Not Ready."), 1);
            GP_MouseOn();
            out.message =
                text("Failed to make operator available ") + text("call processing will not be available.");
        }
    } else if (take(&S::AgentNotReady, id)) {
        // The operator remains available, so the status bar goes back to "Ready." and the form for
        // becoming unavailable is closed as cancelled.
        GP_UpdateStatusBar(text("Ready."), 1);
        GP_MouseOn();
        out.message = text("Unable to make operator unavailable.");
        if (formShown(WindowForm::UnavailableForm))
            consoleWindow()->CloseForm(WindowForm::UnavailableForm, ModalResult::mrCancel);
    } else if (fromRows(out, kConfigurationRows, id)) {
    } else if (takeAny({&S::DeallocateCall}, id)) {
    } else if (take(&S::CompleteServiceQCall, id)) {
        ids.CompleteServiceQCallID = -1;
    } else if (takeAny({&S::AttachDataPacket, &S::DeleteDataPacket, &S::ServerInformation}, id)) {
    } else if (take(&S::AnswerQCall, id)) {
        // The timeout belongs to the request that has just been refused, so it must not fire
        // afterwards. This failure is logged without a message.
        stopAnswerTimeout();
        GP_LogFields({kFailure, "Unable to answer call"});
    } else if (take(&S::DeleteSpeedDial, id)) {
        out.message = text("Unable to delete speed dial.");
    } else if (take(&S::AmendSpeedDial, id)) {
        out.message = text("Unable to amend speed dial.");
    } else if (take(&S::GroupPickupCall, id)) {
        callEvents().AnswerConfirmed = false;
        // With reason 11 the message stays empty and no box is shown. Other reasons are reported.
        // Retrieving a call from the service queue below follows the same pattern.
        if (reason != kReasonInvalidState)
            out.message = text("Unable to group pickup call.");
    } else if (take(&S::RetrieveServiceQCall, id)) {
        if (reason != kReasonInvalidState)
            out.message = text("Unable to retrieve call.");
    } else if (take(&S::AnswerNextQCall, id)) {
        answerNextRefused(reason);
    } else if (fromRows(out, kDirectoryGroupRows, id)) {
    } else if (id != 0 && (ids.MoveCall == id || ids.ParkCall == id)) {
        // The slots are again only compared here, since moveOrParkRefused clears the one that
        // matched. It is a park only if MoveCall does not hold the ID as well.
        moveOrParkRefused(out, reasonText, reason, ids.ParkCall == id && ids.MoveCall != id);
    } else if (take(&S::BlindTransfer, id)) {
        blindTransferRefused(out, reason);
    } else if (fromRows(out, kCallControlRows, id)) {
    } else if (take(&S::RetrieveCall, id)) {
        GP_MouseOn();
        out.message = text("Unable to retrieve call.");
        // The number of current lines is checked first, and the state of the call only if that
        // passed. Either check can suppress the box although a message has been set.
        if (currentCallsRule(out))
            callCheck(out, CallCheck::Retrieve);
        else
            ids.CallControlCallID = -1;
    } else if (take(&S::AnswerCall, id)) {
        GP_MouseOn();
        out.message = text("Unable to answer call.");
        if (currentCallsRule(out))
            callCheck(out, CallCheck::Answer);
    } else if (take(&S::ClearCall, id)) {
        GP_MouseOn();
        out.message = text("Unable to clear call.");
        if (currentCallsRule(out))
            callCheck(out, CallCheck::Clear);
    } else if (fromRows(out, kRequestRows, id)) {
    } else if (take(&S::ModuleVersion, id)) {
        // A refused version check does not stop the start of the session. The login is posted all
        // the same, and the failure appears only in the log.
        GP_LogFields({kFailure, "*** Check Version Error ***", "WM_LOGINUSER"});
        post(WindowMessage::WM_LOGINUSER);
    } else if (fromRows(out, kContactRows, id)) {
    } else {
        // No slot or list holds this ID, so fail shows nothing for it.
        return false;
    }
    return true;
}

// The box of a refused request: the message, then the reason when there is one.
void commonEnding(const Outcome& out, const std::string& reasonText) {
    // Trimming comes first, so a message made only of spaces counts as empty and shows no box.
    const std::string message = trimmed(out.message);
    if (!out.show || message.empty())
        return;
    std::string box = message;
    if (!reasonText.empty())
        box += text("The following error was returned:") + reasonText;
    GP_DisplayMsgBox(box, mbOK, kMsgBoxInformation);
}

void fail(const TRequestAnswer& a) {
    GP_LogFields({kFailure, "InvokeID:" + std::to_string(a.InvokeID),
                  "ErrReasonCode:" + GetErrReasonCode(a.ReasonCode)});
    std::string reasonText;
    // The reason text is fetched before refuse runs, because a refused park may replace it with a
    // more specific one.
    EVT_GetFailReason(a.ReasonCode, reasonText);
    Outcome out;
    if (refuse(out, reasonText, a))
        commonEnding(out, reasonText);
}

} // namespace

// Gives the text for a reason code, translated if there is a window. Several codes share one text,
// for example 14 and 92. A code without an entry, such as 31, gives "Unknown Reason", so the
// result does not depend on what the string held before.
void EVT_GetFailReason(int32_t code, std::string& out) {
    static const std::map<int32_t, const char*> kTexts = {
        {1, "Zarazeri is not logged in."},
        {2, "Zarazeri is Already logged in."},
        {3, "Invalid login name."},
        {4, "Invalid password."},
        {5, "Invalid extension."},
        {7, "No priviliges."},
        {8, "Administrator only."},
        {9, "Communication error."},
        {10, "Invalid parameter"},
        {11, "Invalid state."},
        {12, "Similar request is already being processed."},
        {13, "Invalid type."},
        {95, "Invalid type."},
        {116, "Invalid type."},
        {14, "Invalid reference."},
        {92, "Invalid reference."},
        {93, "Invalid reference."},
        {94, "Invalid reference."},
        {106, "Invalid reference."},
        {107, "Invalid reference."},
        {113, "Invalid reference."},
        {114, "Invalid reference."},
        {115, "Invalid reference."},
        {15, "Database update error."},
        {16, "Invalid forward type."},
        {17, "Invalid redirection type."},
        {18, "Invalid redirection destination."},
        {19, "Invalid agent reference."},
        {20, "Invalid queue reference."},
        {21, "Invalid skill reference."},
        {22, "Invalid filter reference."},
        {23, "Invalid client type."},
        {24, "Invalid forward no answer delay."},
        {25, "Invalid full name."},
        {26, "Invalid external prefix."},
        {27, "Invalid remote number."},
        {28, "Invalid queue name."},
        {29, "Invalid distribution type."},
        {30, "Invalid wrapup time."},
        {32, "Invalid overflow type."},
        {33, "Invalid overflow destination type."},
        {34, "Invalid overflow destination."},
        {35, "Invalid overflow data."},
        {37, "Invalid threshold type."},
        {38, "Invalid threshold level."},
        {39, "Invalid reason code."},
        {40, "Invalid filter type."},
        {41, "Invalid security level."},
        {42, "Invalid answer delay."},
        {43, "Invalid main device group."},
        {44, "Invalid voicemail destination."},
        {45, "Invalid voice location."},
        {46, "Invalid internal device digit size."},
        {47, "Server is not fully active."},
        {48, "No recipient."},
        {49, "No data packets."},
        {50, "Invalid call identifier."},
        {51, "Not routed."},
        {52, "Invalid filter priority."},
        {53, "Invalid contact reference."},
        {54, "Invalid contact details."},
        {55, "Invalid device number."},
        {56, "Extension is already being used."},
        {57, "CT error."},
        {58, "Invalid low disk space."},
        {59, "No more Service Queue devices available."},
        {60, "Time out."},
        {61, "This is an invalid destination."},
        {62, "Invalid media type."},
        {63, "Recording failed due to a recording failure on recording server"},
        {64, "Recording failed due to a timeout/connection failure"},
        {65, "Invalid business hours break reference."},
        {66, "Invalid day type."},
        {67, "Invalid time."},
        {80, "Invalid request."},
        {81, "Not monitored."},
        {82, "Not in service."},
        {83, "Do not disturb."},
        {85, "Dependencies."},
        {86, "Invalid completion time."},
        {87, "Invalid group reference."},
        {88, "Completion code required."},
        {89, "Max completion codes."},
        {96, "Invalid property reference"},
        {97, "Invalid property size"},
        {98, "Invalid contact number reference"},
        {99, "Duplicate device type"},
        {100, "Invalid contact type"},
        {101, "Invalid region reference."},
        {110, "Invalid Device Option"},
        {111, "No privileges for this phone type"},
        {112, "No Calendar Server."},
        {117, "Invalid date."},
    };
    auto it = kTexts.find(code);
    out = text(it == kTexts.end() ? "Unknown Reason" : it->second);
}

// Gathers the four values that an answer needs from the agent's properties. Their order must match
// the order in which TRequestAnswer takes them.
TRequestAnswer GP_ReadRequestAnswer(const agent::TQDXAgent& agent) {
    const auto& p = agent.P();
    return {p.InvokeIdentifier, p.ReasonCode, p.EventAgentReference, p.EventName};
}

// Takes the answer as a value and does not read the agent, so the caller decides when the
// properties are read. Standard exceptions are logged and do not reach the caller.
void EVT_ProcessConfirmation(const TRequestAnswer& answer) {
    try {
        confirm(answer);
    } catch (const std::exception& e) {
        EXCEPTION(kConfirmation, e.what());
    }
}

// Same arrangement for refusals. An exception leaves the rest of the handling undone, and the box
// is then not shown.
void EVT_ProcessFailure(const TRequestAnswer& answer) {
    try {
        fail(answer);
    } catch (const std::exception& e) {
        EXCEPTION(kFailure, e.what());
    }
}

// Event entry point: reads the answer from the current agent and passes it on. Without an agent
// there is no answer to read and nothing happens.
void EVT_Process_Confirmation() {
    if (agent::TQDXAgent* agent = context().G_OperatorOBJ)
        EVT_ProcessConfirmation(GP_ReadRequestAnswer(*agent));
}

void EVT_Process_Failure() {
    if (agent::TQDXAgent* agent = context().G_OperatorOBJ)
        EVT_ProcessFailure(GP_ReadRequestAnswer(*agent));
}

} // namespace console
