/*
 * Carries out the operator's call actions, from answering and clearing through hold, park,
 * transfer and conference to camp-on and repeating an earlier request. An action takes its call
 * from the selected line, checks that the call's state allows it, and then sends a server request,
 * makes a driver call, or posts a window message that carries the rest. Transfer, toggle and
 * conference work on a pair: the held call in HeldConsultationCall and the consultation in its
 * LinkedCall. Blind transfer and camp-on set flags on the held call and then clear the
 * consultation, so the flags must be in place before the clear. Exceptions end in the action
 * bodies, which pass them to EXCEPTION.
 */
#include "console/window/call_actions.h"

#include <memory>

#include "call_requests.h"
#include "common/ctbinding/tsapi.h"
#include "console/agent/qdx_agent.h"
#include "console/model/call_display.h"
#include "console/model/call_events.h"
#include "console/model/call_lists.h"
#include "console/model/call_prompts.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/directory_contacts.h"
#include "console/model/directory_views.h"
#include "console/model/display_objects.h"
#include "console/model/invoke_ids.h"
#include "console/model/message_boxes.h"
#include "console/model/monitored_devices.h"
#include "console/model/operator_object.h"
#include "console/model/owning_search_list.h"
#include "console/model/park_devices.h"
#include "console/model/queue_list.h"
#include "console/model/server_queues.h"
#include "console/model/settings.h"
#include "console/model/speed_dials.h"
#include "console/names/code_names.h"
#include "console/window/call_control.h"
#include "console/window/call_list_routines.h"
#include "console/window/dial_key.h"

namespace console {

using namespace calls;

namespace {

// The log shows the prefix TConsoleForm although the methods belong to TCallActions, so look for
// that name when reading a log.
std::string label(const char* method) {
    return std::string("TConsoleForm.") + method;
}

std::string device() {
    return settings().UserExt;
}

// Decides which ID names a call: requests to the server take IPCallID, calls to the driver take
// CTCallID. The two must not be mixed within one branch.
bool serverRoad() {
    return settings().ServerBasedCallControl;
}

TCallEvents* events() {
    return context().CallEvents.get();
}

// The held call of the consultation in progress (its LinkedCall is the consultation).
TCallObject* transferObj() {
    TCallEvents* e = events();
    return e ? e->HeldConsultationCall : nullptr;
}

// Without a window the box reads as empty, so callers need no test of their own.
std::string dialingBox() {
    ConsoleWindow* w = consoleWindow();
    return w ? w->EditText(WindowEdit::InternalDialingBox) : std::string();
}

void clearDialingBox() {
    if (ConsoleWindow* w = consoleWindow())
        w->ClearEdit(WindowEdit::InternalDialingBox);
}

// Compares with the translated captions, as the box shows the state of a call in the operator's
// language. An empty box matches nothing, even if a caption's translation were empty.
bool dialingBoxShows(std::initializer_list<const char*> captions) {
    const std::string shown = dialingBox();
    for (const char* caption : captions)
        if (!shown.empty() && shown == text(caption))
            return true;
    return false;
}

// `owned` moves into the message, while `object` is a plain pointer whose target must outlive the
// handling of the message. Without a window nothing is posted and `owned` is freed on return.
void post(WindowMessage message, int64_t wParam, int64_t lParam, std::unique_ptr<TObject> owned = nullptr,
          TObject* object = nullptr) {
    if (ConsoleWindow* w = consoleWindow()) {
        PostedMessage m;
        m.message = message;
        m.wParam = wParam;
        m.lParam = lParam;
        m.owned = std::move(owned);
        m.object = object;
        w->PostMessage(std::move(m));
    }
}

int currentCount() {
    return context().List(WindowList::CurrentCallList).Count();
}

bool focusedOn(FormControl control) {
    TCallWindow* w = callWindow();
    return w != nullptr && w->ActiveControl() == control;
}

// The order of the two IDs is the order in which the request gets them, so the log line reads like
// the call itself.
std::string ids(int32_t a, int32_t b) {
    return std::to_string(a) + "," + std::to_string(b);
}

// One server request, logged before and after with its invoke ID.
int32_t serverRequest(const char* routine, const std::string& call, const char* name, int32_t& slot,
                      const std::function<int32_t(agent::TQDXAgent&)>& send) {
    const std::string where = label(routine);
    GP_LogFields({where, std::string("G_OperatorOBJ.") + name + "(" + call + ")"});
    const int32_t rc = request(send);
    // `slot` is a reference and is read after the send, so the log shows the invoke ID as the
    // request left it.
    GP_LogFields({where, std::string(name) + " - " + ReturnCodeName(rc), "Invoke: " + std::to_string(slot)});
    return rc;
}

// One driver call, logged before and after; -1 without a driver.
int driverRequest(const char* routine, const std::string& call, const char* name,
                  const std::function<int(TTSAPI&)>& send) {
    const std::string where = label(routine);
    GP_LogFields({where, std::string(name) + "(" + call + ")"});
    TTSAPI* ct = driver();
    // The -1 for a missing driver is non-zero, so callers that test `rc != 0` take it for a failed
    // call.
    const int rc = ct ? send(*ct) : -1;
    GP_LogFields({where, std::string(name) + " - " + actionError(rc)});
    return rc;
}

// Asks the server to drop a call that could not be cleared or retrieved. It needs the
// ClearRetrieveCallFailures setting and a server ID, since -1 means that the call has none. The
// request goes to the server even when the failed call was made through the driver.
void deallocateOnFailure(const char* routine, const TCallObject& call) {
    if (!settings().ClearRetrieveCallFailures || call.IPCallID == -1)
        return;
    const int32_t id = call.IPCallID;
    int32_t& slot = consoleInvokeIDs().DeallocateCall;
    const std::string where = label(routine);
    GP_LogFields({where, "QDXDeviceDeallocateCall(" + device() + "," + std::to_string(id) + ")"});
    const int32_t rc =
        request([&](agent::TQDXAgent& a) { return a.QDXDeviceDeallocateCall(slot, device(), id); });
    GP_LogFields(
        {where, "QDXDeviceDeallocateCall - " + ReturnCodeName(rc), "Invoke: " + std::to_string(slot)});
}

// Gives nullptr for an empty number and while there is no contact list, so the result must be
// tested or passed on as "no contact".
TContactDetails* contactByNumber(const std::string& number) {
    TConsoleContext& c = context();
    return !number.empty() && c.G_ContactList ? c.G_ContactList->FindContactByNumber(number) : nullptr;
}

// A non-null result means that the number is one of the monitored internal devices; transferTo
// uses just that fact, and the camp-on action takes the name from it.
const TInternalDevice* monitoredDevice(const std::string& number) {
    TConsoleContext& c = context();
    if (!c.G_InternalDeviceList || number.empty())
        return nullptr;
    const int index = c.G_InternalDeviceList->IndexOf(number);
    return index >= 0 ? c.G_InternalDeviceList->At(index) : nullptr;
}

// True tells the caller to stop, because the presence warning has been raised for this call and
// contact.
bool presenceWarning(const char* routine, TCallObject* call, TContactDetails* contact) {
    if (!GP_DisplayPresenceWarning(call, contact))
        return false;
    GP_LogFields({label(routine), "Presence Warning"});
    return true;
}

// Passes -1 in the place where the re-establish action passes IPCallID for a page that belongs to
// a live call.
void resendPage(TCallObject& call) {
    GP_SendXMLMessage(call.PageMessage.get(), "", call.PageForExt, call.PageForGroup, -1);
}

// Ends a paging call through the posted state change; no clear request goes to the server or the
// driver for it.
void postCompleteState(const char* routine, const TCallObject& call) {
    GP_LogFields({label(routine), "WM_ASSIGNCALLSTATE", "QDXNCS_COMPLETECALL",
                  "IPCID:" + std::to_string(call.IPCallID)});
    post(WindowMessage::WM_ASSIGNCALLSTATE, QDXNCS_COMPLETECALL, call.IPCallID);
}

std::string callIDs(const TCallObject& call) {
    return "CTCID:" + std::to_string(call.CTCallID);
}

// Twice Enter on the number: the first arms the transfer, the second makes it blind.
void dialTwice(const std::string& number, bool campon, bool reEstablish) {
    // Both rounds must carry the same number and flags. No directory entry is passed, so the
    // number alone says where the call goes.
    for (int i = 0; i < 2; ++i)
        ProcessDialKey(nullptr, kEnter, 0, number, false, campon, reEstablish);
}

} // namespace

const char* CompletionTypeName(int32_t type) {
    switch (type) {
    case QDXCC_TYPE_HOLD:
        return "QDXCC_TYPE_HOLD";
    case QDXCC_TYPE_TRANSFER:
        return "QDXCC_TYPE_TRANSFER";
    case QDXCC_TYPE_CAMPON:
        return "QDXCC_TYPE_CAMPON";
    case QDXCC_TYPE_PARK:
        return "QDXCC_TYPE_PARK";
    case QDXCC_TYPE_EXTERNALPARK:
        return "QDXCC_TYPE_EXTERNALPARK";
    default:
        return "QDXCC_TYPE_UNKNOWN";
    }
}

std::string AgentCallStateName(int32_t state) {
    switch (state) {
    case QDXNCS_ACCEPTCALL:
        return "QDXNCS_ACCEPTCALL";
    case QDXNCS_REJECTCALL:
        return "QDXNCS_REJECTCALL";
    case QDXNCS_CONNECTCALL:
        return "QDXNCS_CONNECTCALL";
    case QDXNCS_COMPLETECALL:
        return "QDXNCS_COMPLETECALL";
    default:
        // Keeps the number in the text, so that a state without a name can still be told from
        // others in the log.
        return "Unknown(" + std::to_string(state) + ")";
    }
}

// The person the call is for comes first, then the number it was transferred to. With CallForExt
// empty and XFerToDisplayNo "2015" the result is "2015"; without a selected call it is empty.
std::string SelectedCallNumber() {
    const TCallObject* call = SelectedCall(WindowList::CurrentCallList);
    if (call == nullptr)
        return {};
    return call->CallForExt.empty() ? call->XFerToDisplayNo : call->CallForExt;
}

// A tag settles the matter: if it is not a display object the result is nullptr, with no fall back
// to the selection. Without a tag the selected entry counts only while the window is active, so an
// action run from elsewhere does not pick up a stale selection.
TCustomDisplayObject* TCallActions::GetActionExecuteObj(TObject* tag) {
    if (tag != nullptr)
        return dynamic_cast<TCustomDisplayObject*>(tag);
    TCallWindow* w = callWindow();
    if (w != nullptr && w->IsActiveWindow())
        return dynamic_cast<TCustomDisplayObject*>(w->SelectedEntry());
    return nullptr;
}

namespace {

// Whom a hold or park is for: the call's person, or the entry the action applies to.
struct TCallFor {
    std::string number, name;
    TContactDetails* contact = nullptr;
};

// An entry replaces number, name and contact together, so they cannot come from different people.
// If the call is for 201 and the entry 305 is selected, the result is 305 with that entry's name
// and contact.
TCallFor callFor(const TCallObject& call, TObject* tag) {
    if (TCustomDisplayObject* entry = TCallActions::GetActionExecuteObj(tag))
        return {entry->GetNumber(), entry->GetName(), entry->Contact};
    return {call.CallForExt, call.CallForName, contactByNumber(call.CallForExt)};
}

} // namespace

// One action for two states: an alerting call is answered and a held one is retrieved. In any
// other state nothing is sent.
void TCallActions::CallControlAnswerActionExecute() {
    constexpr const char* kName = "CallControlAnswerActionExecute";
    try {
        TCallObject* call = SelectedCall(WindowList::CurrentCallList);
        if (call == nullptr)
            return;
        TInvokeIDs& slots = consoleInvokeIDs();
        const int32_t id = call->IPCallID, ct = call->CTCallID;
        if (call->CallStatus == kCallStatusAlerting) {
            if (serverRoad()) {
                // Notes which call the request is about, before it is sent. The server branches of
                // retrieve and clear do the same.
                slots.CallControlCallID = id;
                serverRequest(
                    kName, device() + "," + std::to_string(id), "AnswerCall", slots.AnswerCall,
                    [&](agent::TQDXAgent& a) { return a.AnswerCall(slots.AnswerCall, device(), id); });
            } else {
                driverRequest(kName, std::to_string(ct) + "," + device(), "TAnswerCall",
                              [&](TTSAPI& t) { return t.TAnswerCall(ct, device()); });
            }
        } else if (call->CallStatus == kCallStatusHeld) {
            int32_t rc = 0;
            if (serverRoad()) {
                slots.CallControlCallID = id;
                rc = serverRequest(
                    kName, device() + "," + std::to_string(id), "RetrieveCall", slots.RetrieveCall,
                    [&](agent::TQDXAgent& a) { return a.RetrieveCall(slots.RetrieveCall, device(), id); });
            } else {
                rc = driverRequest(kName, std::to_string(ct) + "," + device(), "TRetrieveCall",
                                   [&](TTSAPI& t) { return t.TRetrieveCall(ct, device()); });
            }
            // Only the retrieve looks at its result. With driver control this also covers a
            // missing driver, which reports -1.
            if (rc != 0)
                deallocateOnFailure(kName, *call);
        }
    } catch (const std::exception& e) {
        EXCEPTION(label(kName), e.what());
    }
}

// Clears one call at the operator's device. Both CallControlClearActionExecute and
// BLFClearActionExecute end here, so the treatment of the held call and of a failed request is the
// same for both.
void TCallActions::clearCall(const char* routine, TCallObject& call) {
    // If a consultation is in progress, its held call is marked for automatic retrieval before the
    // clear is sent, whichever call is being cleared.
    if (TCallObject* held = transferObj())
        held->AutoRetrieve = true;
    TInvokeIDs& slots = consoleInvokeIDs();
    const int32_t id = call.IPCallID, ct = call.CTCallID;
    int32_t rc = 0;
    if (serverRoad()) {
        slots.CallControlCallID = id;
        rc = serverRequest(routine, device() + "," + std::to_string(id), "ClearCall", slots.ClearCall,
                           [&](agent::TQDXAgent& a) { return a.ClearCall(slots.ClearCall, device(), id); });
    } else {
        rc = driverRequest(routine, std::to_string(ct) + "," + device(), "TClearCall",
                           [&](TTSAPI& t) { return t.TClearCall(ct, device()); });
    }
    // A request that was refused outright would leave the line standing, so the call is taken off
    // the screen here. Both steps go by IPCallID, also when the driver was used.
    if (rc != 0) {
        GP_RemoveCallFromScreen(id);
        deallocateOnFailure(routine, call);
    }
}

void TCallActions::CallControlClearActionExecute() {
    constexpr const char* kName = "CallControlClearActionExecute";
    try {
        TLineList& held = context().List(WindowList::HoldQueueList);
        const int heldIndex = held.View().ItemIndex();
        // The hold queue is meant when it has the focus or when there is no current call, and then
        // only with a valid selection. With the focus there, an ItemIndex of -1 and one current
        // call, the test fails and the current call is cleared instead.
        if ((focusedOn(FormControl::HoldQueueList) || currentCount() == 0) && heldIndex >= 0 &&
            heldIndex < held.Count()) {
            TCallObject* call = SelectedCall(WindowList::HoldQueueList);
            if (call == nullptr) {
                GP_LogFields({label(kName), "No call object available"});
                return;
            }
            call->OperatorActioned = true;
            const std::string queue = ServiceQueueRef();
            const int32_t id = call->IPCallID;
            // A held call sits in the service queue, so it is deleted from that queue instead of
            // being cleared at the device.
            int32_t& slot = consoleInvokeIDs().DeleteQueuedDataCall;
            serverRequest(kName, queue + "," + std::to_string(id), "DeleteQueuedDataCall", slot,
                          [&](agent::TQDXAgent& a) { return a.DeleteQueuedDataCall(slot, queue, id); });
            return;
        }
        TCallObject* call = SelectedCall(WindowList::CurrentCallList);
        if (call == nullptr)
            return;
        // Gives up the pending transfer of the held call first. If the selected call is that held
        // call, its flag is already down at the next test, which therefore stops only another call
        // that is still pending.
        if (TCallObject* transfer = transferObj(); transfer && transfer->XFerPending)
            transfer->XFerPending = false;
        // A call whose transfer is pending and not yet connected is left alone.
        if (call->XFerPending && !call->XFerConnected)
            return;
        call->OperatorActioned = true;
        // Paging calls leave before clearCall, so no held call is marked for retrieval on this way
        // out.
        if (call->CallInstance == kCallInstancePaging) {
            postCompleteState(kName, *call);
            return;
        }
        clearCall(kName, *call);
    } catch (const std::exception& e) {
        EXCEPTION(label(kName), e.what());
    }
}

// Clears the alerting or connected call that came in on the number of the selected directory or
// lamp entry. The match is between the call's DDI and the entry's number, both trimmed.
void TCallActions::BLFClearActionExecute() {
    constexpr const char* kName = "BLFClearActionExecute";
    try {
        if (currentCount() == 0)
            return;
        TCallWindow* w = callWindow();
        // Without a window the focus counts as Other, which returns just below; that is why `w`
        // can be used afterwards without another test.
        const FormControl focus = w ? w->ActiveControl() : FormControl::Other;
        if (focus != FormControl::BusyLampList && focus != FormControl::InternalDirectoryListBox &&
            focus != FormControl::ExternalNumbersList)
            return;
        auto* entry = dynamic_cast<TCustomDisplayObject*>(w->SelectedEntry());
        if (entry == nullptr)
            return;
        const std::string number = GP_Trim(entry->GetNumber());
        TLineList& current = context().List(WindowList::CurrentCallList);
        for (int i = 0; i < current.Count(); ++i) {
            const auto* line = AsCallLine(current.Line(i));
            TCallObject* call = line ? const_cast<TCallObject*>(line->Call) : nullptr;
            if (call == nullptr)
                continue;
            if ((call->CallStatus == kCallStatusAlerting || call->CallStatus == kCallStatusConnected) &&
                GP_Trim(call->DDI) == number) {
                clearCall(kName, *call);
                // One call is cleared per execution. The loop must not go on, since clearCall may
                // take the line off the screen when its request fails, and the list being walked
                // could then have changed.
                break;
            }
        }
    } catch (const std::exception& e) {
        EXCEPTION(label(kName), e.what());
    }
}

void TCallActions::CallControlHoldActionExecute(const ActionArgs& args) {
    constexpr const char* kName = "CallControlHoldActionExecute";
    try {
        TCallObject* call = SelectedCall(WindowList::CurrentCallList);
        if (call == nullptr)
            return;
        // The entry the action applies to takes precedence over the person already noted on the
        // call; CC_HoldCall does the holding.
        const TCallFor f = callFor(*call, args.tag);
        CC_HoldCall(f.number, f.name, call, f.contact);
    } catch (const std::exception& e) {
        EXCEPTION(label(kName), e.what());
    }
}

void TCallActions::CallControlHoldWithNotesActionExecute(const ActionArgs& args) {
    constexpr const char* kName = "CallControlHoldWithNotesActionExecute";
    try {
        TCallObject* call = SelectedCall(WindowList::CurrentCallList);
        if (call == nullptr)
            return;
        TCustomDisplayObject* entry = nullptr;
        TContactDetails* contact = nullptr;
        // The directory entry is looked up only when the call has no name to be held for.
        // Otherwise `entry` stays null and the message goes out without one.
        if (GP_Trim(call->CallForName).empty())
            if ((entry = GetActionExecuteObj(args.tag)) != nullptr)
                contact = entry->Contact;
        if (presenceWarning(kName, call, contact))
            return;
        // The rest runs from the message. The entry travels as a plain pointer, not as the owned
        // object, so the message does not free it.
        post(WindowMessage::WM_HOLDNOTESACTION, 0, 0, nullptr, entry);
    } catch (const std::exception& e) {
        EXCEPTION(label(kName), e.what());
    }
}

void TCallActions::HoldDetailsActionExecute() {
    constexpr const char* kName = "HoldDetailsActionExecute";
    try {
        TCallObject* call = SelectedCall(WindowList::HoldQueueList);
        if (call == nullptr)
            return;
        // The dialog works on a copy, so cancelling leaves the call as it was. The number is
        // trimmed on the way in; on OK all three values are written back as the dialog left them.
        THoldDetails details{GP_Trim(call->CallForExt), call->CallForName, call->HeldNotes};
        if (dialogs_.ShowHoldForm(details)) {
            call->CallForExt = details.HeldForNumber;
            call->CallForName = details.HeldForName;
            call->HeldNotes = details.HeldNotesText;
            const std::string queue = ServiceQueueRef();
            // Without a service queue the new details stay on the local call object. With one they
            // are also attached to the queued call as packets, and the display is updated after
            // the last packet.
            if (!queue.empty()) {
                GP_LogFields({label(kName), "Add queue data to call"});
                for (const auto& [name, value] : {std::pair{"Console_CallForExt", details.HeldForNumber},
                                                  {"Console_CallForName", details.HeldForName},
                                                  {"Console_HeldNotes", details.HeldNotesText}})
                    attachPacket(kName, call->IPCallID, name, value, queue);
                GP_UpdateHeldCallDisplay(call, 2);
            }
        }
        // Runs after a cancel too; the lines are repainted whether or not anything changed.
        TLineList& held = context().List(WindowList::HoldQueueList);
        for (int i = 0; i < held.Count(); ++i)
            held.View().InvalidateLine(i);
    } catch (const std::exception& e) {
        EXCEPTION(label(kName), e.what());
    }
}

void TCallActions::CallControlRetrieveActionExecute(const ActionArgs& args) {
    constexpr const char* kName = "CallControlRetrieveActionExecute";
    try {
        // An explicit component decides the list. Otherwise the parked devices are taken when they
        // have the focus, when the hold queue is empty, or when one of the two edits about the
        // last parked call has the focus; in the remaining cases it is the hold queue.
        WindowList list = WindowList::HoldQueueList;
        if (args.hasComponent)
            list = args.component;
        else if (focusedOn(FormControl::ParkedDevicesList) ||
                 context().List(WindowList::HoldQueueList).Count() == 0 ||
                 (consoleWindow() && (consoleWindow()->EditFocused(WindowEdit::txtLastparkLocation) ||
                                      consoleWindow()->EditFocused(WindowEdit::LastCallParkedForEdit))))
            list = WindowList::ParkedDevicesList;
        if (list == WindowList::HoldQueueList) {
            TLineList& held = context().List(list);
            const int index = held.View().ItemIndex();
            if (index < 0 || index >= held.Count())
                return;
            auto* line = AsLine<THeldCallDisplayObject>(held.Line(index));
            TCallObject* call = line ? const_cast<TCallObject*>(line->Call) : nullptr;
            // The line's own state text goes along with the retrieve; a call taken from a park
            // device gets a fixed text instead.
            if (call != nullptr)
                CC_RetrieveServiceQueueCall(call->IPCallID, call, line->StateText);
        } else if (list == WindowList::ParkedDevicesList) {
            TLineList& parks = context().List(list);
            const int index = parks.View().ItemIndex();
            if (index < 0 || index >= parks.Count())
                return;
            // The list's lines refer to their park devices.
            auto* line = dynamic_cast<TParkDeviceLine*>(parks.Line(index));
            TParkDevice* park = line ? line->Device : nullptr;
            // A line can be shown for a device with nothing on it, so the park must have its
            // device and a parked call and must not be marked free before the call's ID is read.
            if (park == nullptr || park->Device == nullptr || park->ParkedCall == nullptr ||
                park->Kind == kParkDeviceFree)
                return;
            // Passes no call object, in contrast to the hold queue branch: the call is named by
            // its ID alone.
            CC_RetrieveServiceQueueCall(park->ParkedCall->IPCallID, nullptr, text("From Park"));
        }
    } catch (const std::exception& e) {
        EXCEPTION(label(kName), e.what());
    }
}

// Brings back the call transferred last, as long as it is still among the service queue calls. It
// is asked for by completing the call to the operator's own queue with the hold type.
void TCallActions::RetrieveLastXFerCallActionExecute() {
    constexpr const char* kName = "RetrieveLastXFerCallActionExecute";
    try {
        TCallEvents* e = events();
        const std::string queue = ServiceQueueRef();
        if (queue.empty() || e == nullptr) {
            GP_LogFields({label(kName), "No call to retrieve"});
            return;
        }
        if (e->LastTransferredCallID == -1) {
            GP_LogFields({label(kName), "Invalid call ID"});
            return;
        }
        TCallObject* call = e->ServiceQueueCalls.Find(e->LastTransferredCallID);
        if (call == nullptr) {
            GP_LogFields({label(kName), "Call not found"});
            // The call has left the service queue, so its ID is dropped. The next attempt then
            // ends at the test for -1 above without another search.
            e->LastTransferredCallID = -1;
            return;
        }
        // Marked before the request is sent, so that the flag is on the call by the time an answer
        // arrives.
        call->AutoRetrieve = true;
        const int32_t id = call->IPCallID;
        TInvokeIDs& slots = consoleInvokeIDs();
        slots.CompleteServiceQCallID = id;
        // The retrieve has its own slot, so its answer is told apart from a completion's.
        serverRequest(kName, queue + "," + std::to_string(id) + ",QDXCC_TYPE_HOLD,", "QDXCallCompletion",
                      slots.RetrieveLastXferCall, [&](agent::TQDXAgent& a) {
                          return a.QDXCallCompletion(slots.RetrieveLastXferCall, queue, id, QDXCC_TYPE_HOLD,
                                                     "");
                      });
    } catch (const std::exception& e) {
        EXCEPTION(label(kName), e.what());
    }
}

// Swaps the held call and the connected call of a consultation. The setting, the state of the
// action and the text in the dialling box can each stop it before the calls are looked at.
void TCallActions::CallControlToggleActionExecute() {
    constexpr const char* kName = "CallControlToggleActionExecute";
    try {
        if (!settings().ToggleCallAvailable) {
            GP_LogFields({label(kName), "Toggle not available, exiting"});
            return;
        }
        ConsoleWindow* w = consoleWindow();
        // A disabled action blocks the toggle only while it is visible. If it is hidden, its
        // enabled state is ignored and the toggle goes on.
        if (w && w->ActionVisible(WindowAction::CallControlToggleAction) &&
            !w->ActionEnabled(WindowAction::CallControlToggleAction)) {
            GP_LogFields({label(kName), "Toggle not enabled"});
            return;
        }
        // These captions stand for a consultation that did not get through, so there is no second
        // party to swap to.
        if (dialingBoxShows({"Busy", "Failed", "Invalid Destination", "Do Not Disturb"}))
            return;
        TCallObject* transfer = transferObj();
        if (transfer == nullptr || transfer->LinkedCall == nullptr)
            return;
        TCallObject *heldCall = nullptr, *active = nullptr;
        TCallObject* linked = transfer->LinkedCall;
        // Exactly one of the pair must be connected and the other held; either way round will do.
        // Two connected calls, or a consultation that is still alerting, end in the log line
        // below.
        if (transfer->CallStatus == kCallStatusConnected && linked->CallStatus == kCallStatusHeld) {
            heldCall = linked;
            active = transfer;
        } else if (transfer->CallStatus == kCallStatusHeld && linked->CallStatus == kCallStatusConnected) {
            heldCall = transfer;
            active = linked;
        } else {
            GP_LogFields({label(kName), "Calls in wrong state"});
            return;
        }
        // Both calls are marked before the request, because the swap changes the state of each.
        heldCall->Toggled = true;
        active->Toggled = true;
        TInvokeIDs& slots = consoleInvokeIDs();
        if (serverRoad()) {
            // The held call goes first and the active one second, here and in the driver branch.
            // Reversing them would name the wrong call as the one to bring back.
            const int32_t h = heldCall->IPCallID, a2 = active->IPCallID;
            serverRequest(
                kName, device() + "," + ids(h, a2), "AlternateCall", slots.AlternateCall,
                [&](agent::TQDXAgent& a) { return a.AlternateCall(slots.AlternateCall, device(), h, a2); });
        } else {
            const int32_t h = heldCall->CTCallID, a2 = active->CTCallID;
            driverRequest(kName, ids(h, a2) + "," + device(), "TAlternateCall",
                          [&](TTSAPI& t) { return t.TAlternateCall(h, a2, device()); });
        }
    } catch (const std::exception& e) {
        EXCEPTION(label(kName), e.what());
    }
}

namespace {

// Joins the held call to the consultation and so takes the operator out of both. The held call is
// marked as handled by the operator first. The return code is logged by the request helper and not
// passed back.
void directTransfer(const char* routine, TCallObject& held, TCallObject& consultation) {
    held.OperatorActioned = true;
    TInvokeIDs& slots = consoleInvokeIDs();
    if (serverRoad()) {
        const int32_t h = held.IPCallID, c = consultation.IPCallID;
        serverRequest(
            routine, device() + "," + ids(h, c), "DirectTransfer", slots.DirectTransfer,
            [&](agent::TQDXAgent& a) { return a.DirectTransfer(slots.DirectTransfer, device(), h, c); });
    } else {
        const int32_t h = held.CTCallID, c = consultation.CTCallID;
        driverRequest(routine, ids(h, c) + "," + device(), "TDirectTransfer",
                      [&](TTSAPI& t) { return t.TDirectTransfer(h, c, device()); });
    }
}

} // namespace

void TCallActions::CallControlTransferActionExecute() {
    transferTo(SelectedCall(WindowList::CurrentCallList));
}

// Completes the transfer without relying on the selection: the consultation is taken from the held
// call itself. Does nothing when no consultation is linked.
void TCallActions::CompleteHeldConsultation() {
    if (TCallObject* held = transferObj(); held && held->LinkedCall)
        transferTo(held->LinkedCall);
}

// Completes a consultation in one of two ways. directTransfer joins the two calls at once;
// otherwise the held call is flagged for a blind transfer and the consultation is cleared. The
// settings, the destination and whether it has answered decide between them.
void TCallActions::transferTo(TCallObject* call) {
    constexpr const char* kName = "CallControlTransferActionExecute";
    try {
        TCallObject* held = transferObj();
        if (call == nullptr || held == nullptr)
            return;
        // A transfer to a queue needs no number, so it is dealt with before the destination is
        // worked out. If both calls name a queue, the held call's wins.
        if (!held->TransferQueue.empty() || !call->TransferQueue.empty()) {
            const std::string& queueRef =
                held->TransferQueue.empty() ? call->TransferQueue : held->TransferQueue;
            std::string queueName, location;
            if (context().G_QueuesList)
                if (const TQueueObject* q = context().G_QueuesList->FindQueue(queueRef))
                    queueName = q->Name;
            GP_LogFields({label(kName), "Transfering call to queue", "QueueRef:" + queueRef,
                          "QueueName:" + queueName, "Location:" + location});
            directTransfer(kName, *held, *call);
            return;
        }
        // The consultation's destination: what the dial key kept on it.
        const std::string displayExt = call->XFerToDisplayNo.empty() ? call->DDI : call->XFerToDisplayNo;
        // The number to show can fall back to the DDI, but the number to dial has no substitute.
        // Either one is enough to go on; with both empty there is no destination and nothing
        // happens.
        std::string dialled = call->XFerToDialledNo;
        if (displayExt.empty() && dialled.empty())
            return;
        const TInternalDevice* device = monitoredDevice(displayExt);
        const bool monitored = device != nullptr;
        const TRegistryObject& s = settings();
        // Takes the access code and the suffix off an external number, the reverse of what
        // starting a conference adds. With access code "9" and suffix "#", "95551234#" first
        // becomes "5551234#" and then "5551234". Empty settings are skipped, and an internal
        // number is left as dialled.
        if (!GP_IsInternalNumber(dialled)) {
            const std::string access = GP_Trim(s.GetExternalAccessNo());
            dialled = GP_Trim(dialled);
            if (!access.empty() && dialled.rfind(access, 0) == 0)
                dialled.erase(0, access.size());
            const std::string& suffix = s.ExternalSuffix;
            if (!suffix.empty() && dialled.size() >= suffix.size() &&
                dialled.compare(dialled.size() - suffix.size(), suffix.size(), suffix) == 0)
                dialled.erase(dialled.size() - suffix.size());
        }
        // Each kind of call control keeps the state in a field of its own, so the test has to
        // follow the one in use.
        const bool answered =
            serverRoad() ? call->CallStatus == kCallStatusConnected : call->CTCallState == 5;
        // While the destination has not answered, the held call gets a record of who transferred
        // it and where to. It is attached before the way of transfer is chosen, so both ways carry
        // it; an answered call goes without.
        if (!answered) {
            GP_LogFields({label(kName), "Add data to call"});
            for (const auto& [name, value] :
                 {std::pair<const char*, std::string>{"Console_DataAddedBy", GP_OwnClientReference()},
                  {"Console_TransferToDisplayExt", displayExt},
                  {"Console_TransferToDialledNumber", dialled},
                  {"Console_CallForName", call->CallForName},
                  {"Console_CallReason", "Transfer"}})
                attachPacket(kName, held->IPCallID, name, value);
        }
        // Direct if recalls are not processed, if the destination is monitored and such calls are
        // not to go to the service queue, or if it has answered. For example, a ringing external
        // number with TransferRecallProcessing on and SendBLFCallsToServiceQueue off meets none of
        // these and takes the blind way below.
        if (!s.TransferRecallProcessing || (!s.SendBLFCallsToServiceQueue && monitored) || answered) {
            directTransfer(kName, *held, *call);
            return;
        }
        // The flags come before the clear because the clear sends its request straight away. It
        // also drops a pending transfer on the held call and, through clearCall, marks it for
        // automatic retrieval. The clear action finds its call by focus and selection, not from
        // `call`.
        held->OperatorActioned = true;
        held->PerformBlindXFer = true;
        held->ClearToTransfer = true;
        CallControlClearActionExecute();
    } catch (const std::exception& e) {
        EXCEPTION(label(kName), e.what());
    }
}

void TCallActions::CallControlConferenceActionExecute() {
    constexpr const char* kName = "CallControlConferenceActionExecute";
    try {
        TCallObject* held = transferObj();
        ConsoleWindow* w = consoleWindow();
        // One text serves two cases: no linked consultation to join, and a request that was
        // refused.
        const std::string failure =
            text("The selected call has an unknown error, ") + text("your request cannot be completed");
        if (held == nullptr || held->LinkedCall == nullptr) {
            GP_LogFields({label(kName), "Conference Call Failed", "No G_TransferObj"});
            if (ConsoleMessageBoxes* boxes = consoleServices().messageBoxes)
                boxes->ShowInformation(failure, mbOK);
        } else {
            TCallObject& linked = *held->LinkedCall;
            TInvokeIDs& slots = consoleInvokeIDs();
            int32_t rc = 0;
            if (serverRoad()) {
                const int32_t h = held->IPCallID, l = linked.IPCallID;
                rc = serverRequest(kName, device() + "," + ids(h, l), "ConferenceCall", slots.ConferenceCall,
                                   [&](agent::TQDXAgent& a) {
                                       return a.ConferenceCall(slots.ConferenceCall, device(), h, l);
                                   });
            } else {
                const int32_t h = held->CTCallID, l = linked.CTCallID;
                rc = driverRequest(kName, ids(h, l) + "," + device(), "TConferenceCall",
                                   [&](TTSAPI& t) { return t.TConferenceCall(h, l, device()); });
            }
            // On failure the ConferenceXFer flags stay as they are; they are taken down only once
            // the request has been accepted. A missing driver counts as a failure here.
            if (rc != 0) {
                if (ConsoleMessageBoxes* boxes = consoleServices().messageBoxes)
                    boxes->ShowInformation(failure, mbOK);
            } else {
                held->ConferenceXFer = false;
                linked.ConferenceXFer = false;
            }
        }
        // Switched off whatever the outcome, so after a failure too the action stays disabled
        // until something enables it again.
        if (w)
            w->SetActionEnabled(WindowAction::CallControlConferenceAction, false);
    } catch (const std::exception& e) {
        EXCEPTION(label(kName), e.what());
    }
}

void TCallActions::CallControlStartConferenceActionExecute(const ActionArgs& args) {
    constexpr const char* kName = "CallControlStartConferenceActionExecute";
    try {
        TCallObject* call = SelectedCall(WindowList::CurrentCallList);
        if (call == nullptr)
            return;
        TCustomDisplayObject* entry = nullptr;
        // Digits typed in the dialling box come first, then the entry's number, then the number
        // kept on the selected call. The last two are reduced to digits as well, so a number
        // without any ends the action quietly.
        std::string number = ReturnNumericOnlyString(dialingBox());
        if (number.empty()) {
            number = SelectedCallNumber();
            if ((entry = GetActionExecuteObj(args.tag)) != nullptr)
                number = entry->GetNumber();
            number = ReturnNumericOnlyString(number);
        }
        if (number.empty())
            return;
        // An entry brings its contact along; for a typed number the contact is searched. This must
        // happen before the access code is added, since the search uses the plain number.
        TContactDetails* contact = entry ? entry->Contact : contactByNumber(number);
        if (presenceWarning(kName, call, contact))
            return;
        // With access code "9" and suffix "#", the external number "5551234" is dialled as
        // "95551234#". Internal numbers go out unchanged.
        if (!GP_IsInternalNumber(number))
            number = settings().GetExternalAccessNo() + number + settings().ExternalSuffix;
        // Set before the request and not taken back if the request fails.
        call->AutoRetrieve = true;
        TInvokeIDs& slots = consoleInvokeIDs();
        int32_t rc = 0;
        if (serverRoad()) {
            const int32_t id = call->IPCallID;
            rc =
                serverRequest(kName, device() + "," + std::to_string(id) + "," + number, "ConferenceTransfer",
                              slots.ConferenceTransfer, [&](agent::TQDXAgent& a) {
                                  return a.ConferenceTransfer(slots.ConferenceTransfer, device(), id, number);
                              });
        } else {
            const int32_t ct = call->CTCallID;
            rc = driverRequest(kName, std::to_string(ct) + "," + device() + "," + number,
                               "TConferenceTransfer",
                               [&](TTSAPI& t) { return t.TConferenceTransfer(ct, device(), number); });
        }
        if (rc != 0) {
            inform("There has been a problem starting this conference.");
        } else {
            // Marks the call as half way to a conference. CallControlConferenceActionExecute takes
            // the mark down when it joins the calls.
            call->ConferenceXFer = true;
            if (ConsoleWindow* w = consoleWindow())
                w->SetActionEnabled(WindowAction::CallControlStartConferenceAction, false);
        }
        // Reached after success and failure alike, so the number has to be entered again for
        // another try. The early returns above leave it in the box.
        clearDialingBox();
    } catch (const std::exception& e) {
        EXCEPTION(label(kName), e.what());
    }
}

// Camps a call on a busy extension in one of two ways. If the busy consultation is still there, it
// is cleared with the camp-on flags set on the held call; if it is gone, the connected call is
// sent on by a posted blind transfer of the camp-on type.
void TCallActions::CallControlCamponActionExecute() {
    constexpr const char* kName = "CallControlCamponActionExecute";
    try {
        TCallEvents* e = events();
        // The held call whose consultation found the destination busy; else the call a refused
        // blind transfer to a busy extension left.
        TCallObject* candidate =
            e ? (e->LastBusyConsultationCall ? e->LastBusyConsultationCall : e->CamponCall) : nullptr;
        if (candidate == nullptr)
            return;
        // The caption alone is not enough: two current calls show that the held call and its busy
        // consultation are both still present.
        if (dialingBoxShows({"Busy"}) && currentCount() >= 2) {
            // If the busy number is not a monitored device, the name is attached empty.
            const TInternalDevice* device = monitoredDevice(candidate->XFerToDisplayNo);
            const std::string name = device ? device->Name() : std::string();
            GP_LogFields({label(kName), "Add data to call"});
            for (const auto& [packet, value] :
                 {std::pair<const char*, std::string>{"Console_DataAddedBy", GP_OwnClientReference()},
                  {"Console_TransferToDisplayExt", candidate->XFerToDisplayNo},
                  {"Console_TransferToDialledNumber", candidate->XFerToDialledNo},
                  {"Console_CallForName", name},
                  {"Console_CallReason", "Campon"}})
                attachPacket(kName, candidate->IPCallID, packet, value);
            // As in transferTo, the flags go on before the clear. PerformCampon is what sets this
            // apart from a plain blind transfer.
            candidate->PerformBlindXFer = true;
            candidate->PerformCampon = true;
            candidate->AutoRetrieve = true;
            candidate->OperatorActioned = true;
            CallControlClearActionExecute();
            clearDialingBox();
            return;
        }
        // Cleared before the state is tested, so the box is emptied even when the call turns out
        // to be in the wrong state.
        clearDialingBox();
        if (candidate->CallStatus == kCallStatusConnected && !candidate->XFerToDialledNo.empty()) {
            auto info = std::make_unique<TCompleteCallInfo>();
            info->DestinationNumber = candidate->XFerToDialledNo;
            info->CompletionType = QDXCC_TYPE_CAMPON;
            // The camp-on is asked for by the message's CompletionType here, so the flag used by
            // the other way must not be left standing.
            candidate->PerformCampon = false;
            candidate->OperatorActioned = true;
            GP_LogFields({label(kName), "WM_BLINDXFERCALL", callIDs(*candidate),
                          "IPCID:" + std::to_string(candidate->IPCallID)});
            post(WindowMessage::WM_BLINDXFERCALL, 0, 0, std::move(info));
        } else {
            GP_LogFields({label(kName), "Call in wrong state"});
        }
    } catch (const std::exception& e) {
        EXCEPTION(label(kName), e.what());
    }
}

// Repeats what was last asked for a call that has come back: the page, camp-on, transfer, hold or
// park. A call in the hold queue is completed from the service queue, while a current call goes
// through the same routines as a new request.
void TCallActions::CallControlReEstablishActionExecute() {
    constexpr const char* kName = "CallControlReEstablishActionExecute";
    try {
        // In contrast to the clear action there is no fall back: with the focus in the hold queue
        // and nothing selected, the action ends even if there is a current call.
        if (focusedOn(FormControl::HoldQueueList) || currentCount() == 0) {
            TCallObject* call = SelectedCall(WindowList::HoldQueueList);
            if (call == nullptr) {
                GP_LogFields({label(kName), "No call object available"});
                return;
            }
            const std::string queue = ServiceQueueRef();
            if (call->CallInstance == kCallInstancePaging) {
                // The page is sent first and its queue entry deleted afterwards, since the page's
                // contents and targets are read from that same call object.
                resendPage(*call);
                const int32_t id = call->IPCallID;
                int32_t& slot = consoleInvokeIDs().DeleteQueuedDataCall;
                serverRequest(kName, queue + "," + std::to_string(id), "DeleteQueuedDataCall", slot,
                              [&](agent::TQDXAgent& a) { return a.DeleteQueuedDataCall(slot, queue, id); });
                return;
            }
            // A reference, not a copy: when ServiceQReason is rewritten further down, `reason`
            // changes with it. For that reason `campon` is worked out beforehand and used from
            // then on.
            const std::string& reason = call->ServiceQReason;
            // A page goes on without a dialled number; every other reason needs one to return to.
            if (reason != "Page" && call->XFerToDialledNo.empty()) {
                GP_LogFields({label(kName), "No destination available"});
                return;
            }
            call->OperatorActioned = true;
            auto info = std::make_unique<TCompleteCallInfo>();
            info->CallID = call->IPCallID;
            info->QueueRef = queue;
            info->DestinationNumber = call->XFerToDialledNo;
            const bool campon = reason == "Campon" || reason == "Transfer Busy";
            // With camped-on calls displayed, the line is to stay, so it is not removed on
            // confirmation and is marked as shown by the operator's choice. That mark lets
            // DisplayCamponCallsActionExecute take it away later.
            if (campon && settings().DisplayCampedOnCalls) {
                call->CallData = -1;
                call->RemoveOnConfirm = false;
                call->UserDisplayCampon = true;
            } else {
                call->RemoveOnConfirm = true;
            }
            if (reason == "Transfer Busy") {
                GP_LogFields({label(kName), "GP_AddQueueDataToCall", callIDs(*call),
                              "IPCID:" + std::to_string(call->IPCallID)});
                // From now on the call counts as camped on. The server's copy gets the new reason
                // as well as the local one, so the two agree.
                attachPacket(kName, call->IPCallID, "Console_CallReason", "Campon", queue);
                call->ServiceQReason = "Campon";
            }
            if (campon) {
                info->CompletionType = QDXCC_TYPE_CAMPON;
            } else if (reason == "Page") {
                // A page parks the call again instead of transferring it, and PageCompleted is
                // noted before the completion is posted.
                info->CompletionType = QDXCC_TYPE_EXTERNALPARK;
                call->PageCompleted = true;
            } else {
                info->CompletionType = QDXCC_TYPE_TRANSFER;
            }
            GP_LogFields(
                {label(kName), "WM_COMPLETECALL", callIDs(*call), "IPCID:" + std::to_string(call->IPCallID)});
            // The message owns the completion details, including the call's ID, and so does not
            // depend on the selection when it is handled.
            post(WindowMessage::WM_COMPLETECALL, 0, 0, std::move(info));
            return;
        }
        TCallObject* call = SelectedCall(WindowList::CurrentCallList);
        // A current call must be connected; in other states there is nothing to repeat yet.
        if (call == nullptr || call->CallStatus != kCallStatusConnected)
            return;
        if (call->CallInstance == kCallInstancePaging) {
            resendPage(*call);
            postCompleteState(kName, *call);
            return;
        }
        const std::string& reason = call->ServiceQReason;
        if (reason == "Page") {
            GP_LogFields({label(kName), "GP_ParkForPage"});
            GP_ParkForPage(call->PageMessage.get(), call->PageForExt, call->PageForGroup, call->CallForName,
                           *call, false);
            return;
        }
        // A page left on the call counts even if the call came back for another reason, provided
        // that it has content and somebody to go to. After a camp-on the call is parked for the
        // page again; otherwise the page is just sent again.
        if (call->PageMessage && call->PageMessage->HasContent() &&
            (!call->PageForExt.empty() || !call->PageForGroup.empty())) {
            if (reason == "Campon") {
                GP_LogFields({label(kName), "GP_ParkForPage"});
                GP_ParkForPage(call->PageMessage.get(), call->PageForExt, call->PageForGroup,
                               call->CallForName, *call, false);
            } else {
                // Drops the old reply before sending, so that a reply found on the call later
                // belongs to the new page.
                call->PageReply.reset();
                GP_LogFields({label(kName), "GP_SendXMLMessage"});
                GP_SendXMLMessage(call->PageMessage.get(), "", call->PageForExt, call->PageForGroup,
                                  call->IPCallID);
            }
            return;
        }
        if (reason == "Held") {
            GP_LogFields({label(kName), "CC_HoldCall"});
            CC_HoldCall(call->CallForExt, call->CallForName, call, nullptr);
        } else if (reason == "Parked") {
            // The last argument asks for a personal park, as in PerformPark; a call that has a
            // ParkForHdrRef is parked that way again.
            GP_LogFields({label(kName), "CC_ParkCall"});
            CC_ParkCall(call->CallForExt, call->CallForName, call, nullptr, true,
                        !call->ParkForHdrRef.empty());
        } else if (!call->XFerToDialledNo.empty()) {
            // The number goes through the dialling box and is read back from it, so the operator
            // sees what is dialled. dialTwice then makes it a blind transfer with the re-establish
            // flag set.
            if (ConsoleWindow* w = consoleWindow())
                w->SetEditText(WindowEdit::InternalDialingBox, call->XFerToDialledNo);
            dialTwice(dialingBox(), false, true);
        }
    } catch (const std::exception& e) {
        EXCEPTION(label(kName), e.what());
    }
}

void TCallActions::CallControlParkActionExecute(const ActionArgs& args) {
    try {
        if (!settings().AllowCallParking)
            return;
        ConsoleWindow* w = consoleWindow();
        // Holding Control turns this park into a personal one. The personal action reads the key
        // the other way round, so each can do the other's work.
        PerformPark(args, w != nullptr && w->ControlKeyDown());
    } catch (const std::exception& e) {
        EXCEPTION(label("CallControlParkActionExecute"), e.what());
    }
}

void TCallActions::PersonalCallParkActionExecute(const ActionArgs& args) {
    try {
        ConsoleWindow* w = consoleWindow();
        PerformPark(args, !(w != nullptr && w->ControlKeyDown()));
    } catch (const std::exception& e) {
        EXCEPTION(label("PersonalCallParkActionExecute"), e.what());
    }
}

// Both park actions meet here. AllowCallParking is tested again because
// PersonalCallParkActionExecute does not test it itself.
void TCallActions::PerformPark(const ActionArgs& args, bool personal) {
    constexpr const char* kName = "PerformPark";
    try {
        if (!settings().AllowCallParking)
            return;
        ConsoleWindow* w = consoleWindow();
        // The personal park also depends on its action being enabled, and that is checked even
        // when it was reached from the ordinary action with Control held.
        if (personal && (w == nullptr || !w->ActionEnabled(WindowAction::PersonalCallParkAction))) {
            GP_LogFields({label(kName), "Personal Park not enabled"});
            return;
        }
        TCallObject* call = SelectedCall(WindowList::CurrentCallList);
        if (call == nullptr)
            return;
        const TCallFor f = callFor(*call, args.tag);
        CC_ParkCall(f.number, f.name, call, f.contact, false, personal);
    } catch (const std::exception& e) {
        EXCEPTION(label(kName), e.what());
    }
}

void TCallActions::CallControlRecordActionExecute() {
    constexpr const char* kName = "CallControlRecordActionExecute";
    try {
        TCallObject* call = SelectedCall(WindowList::CurrentCallList);
        // A call for which a park has been requested is on its way out, so it is not recorded.
        if (call == nullptr || call->ParkRequested)
            return;
        const int32_t id = call->IPCallID;
        const std::string extension = settings().UserExt;
        int32_t& slot = consoleInvokeIDs().RecordCall;
        GP_LogFields({label(kName), "RecordCall(" + std::to_string(id) + ",0)"});
        // Recording goes to the server under either kind of call control; there is no driver
        // branch.
        const int32_t rc = request([&](agent::TQDXAgent& a) { return a.RecordCall(slot, extension, id, 0); });
        GP_LogFields({label(kName), "RecordCall - " + ReturnCodeName(rc), "Invoke: " + std::to_string(slot)});
    } catch (const std::exception& e) {
        EXCEPTION(label(kName), e.what());
    }
}

// Finds the number for the dialling actions: the focused speed dial if `speedDials` allows it,
// then the directory entry, then the selected call. `entry` is set only when the number came from
// a directory entry, so null does not mean that there is no number.
std::string TCallActions::dialNumber(const ActionArgs& args, bool speedDials, TCustomDisplayObject*& entry) {
    entry = nullptr;
    if (speedDials && focusedOn(FormControl::SpeedDialListBox)) {
        TLineList& list = context().List(WindowList::SpeedDialListBox);
        const int index = list.View().ItemIndex();
        if (index >= 0 && index < list.Count())
            if (auto* line = dynamic_cast<TSpeedDialLine*>(list.Line(index)); line && line->SpeedDial)
                return line->SpeedDial->Number;
    }
    if ((entry = GetActionExecuteObj(args.tag)) != nullptr)
        return entry->GetNumber();
    return SelectedCallNumber();
}

void TCallActions::CallControlCallActionExecute(const ActionArgs& args) {
    try {
        TCustomDisplayObject* entry = nullptr;
        const std::string number = dialNumber(args, true, entry);
        // The entry goes along with the number here; the consult action passes none, and that is
        // the one difference between the two.
        if (!number.empty())
            ProcessDialKey(entry, 0, 0, number);
    } catch (const std::exception& e) {
        EXCEPTION(label("CallControlCallActionExecute"), e.what());
    }
}

void TCallActions::CallControlConsultActionExecute(const ActionArgs& args) {
    try {
        TCustomDisplayObject* entry = nullptr;
        const std::string number = dialNumber(args, true, entry);
        if (!number.empty())
            ProcessDialKey(nullptr, 0, 0, number);
    } catch (const std::exception& e) {
        EXCEPTION(label("CallControlConsultActionExecute"), e.what());
    }
}

void TCallActions::BlindTransferActionExecute(const ActionArgs& args) {
    constexpr const char* kName = "BlindTransferActionExecute";
    try {
        TCustomDisplayObject* entry = nullptr;
        // Speed dials are left out, so with the focus in their list the number comes from the tag,
        // the selected entry or the selected call.
        const std::string number = dialNumber(args, false, entry);
        if (number.empty())
            return;
        auto info = std::make_unique<TCompleteCallInfo>();
        info->DestinationNumber = number;
        info->CompletionType = QDXCC_TYPE_TRANSFER;
        GP_LogFields({label(kName), "WM_BLINDXFERCALL"});
        // The message names the destination but no call ID, so the call to transfer is not settled
        // here.
        post(WindowMessage::WM_BLINDXFERCALL, 0, 0, std::move(info));
    } catch (const std::exception& e) {
        EXCEPTION(label(kName), e.what());
    }
}

// Needs exactly one current call, and it must be connected, because the number is dialled as a
// blind transfer. With the prefix "7" and the number "2015", "72015" goes through the dial key
// twice.
void TCallActions::CallControlTransferToVoicemailActionExecute(const ActionArgs& args) {
    try {
        if (currentCount() != 1)
            return;
        TCustomDisplayObject* entry = GetActionExecuteObj(args.tag);
        const std::string number = entry ? entry->GetNumber() : SelectedCallNumber();
        if (number.empty())
            return;
        const TCallObject* call = SelectedCall(WindowList::CurrentCallList);
        if (call == nullptr || call->CallStatus != kCallStatusConnected)
            return;
        dialTwice(settings().VoicemailPrefix + number, false, false);
    } catch (const std::exception& e) {
        EXCEPTION(label("CallControlTransferToVoicemailActionExecute"), e.what());
    }
}

void TCallActions::CallControlBLFAnswerActionExecute(const ActionArgs& args) {
    constexpr const char* kName = "CallControlBLFAnswerActionExecute";
    try {
        TCallWindow* w = callWindow();
        if (w == nullptr)
            return;
        // A component given with the action replaces the focus, so the action also works from a
        // menu. Only the lamp list and the internal directory are accepted.
        const FormControl control = args.hasComponent ? FormControlOf(args.component) : w->ActiveControl();
        if (control != FormControl::BusyLampList && control != FormControl::InternalDirectoryListBox)
            return;
        WindowList list{};
        if (!FormControlList(control, list))
            return;
        TLineList& lines = context().List(list);
        const int index = lines.View().ItemIndex();
        if (index < 0 || index >= lines.Count())
            return;
        auto* entry = dynamic_cast<TCustomDisplayObject*>(lines.Line(index));
        if (entry == nullptr)
            return;
        GP_LogFields({label(kName), "GP_GroupPickUpCall"});
        // Picks up by the entry's number, since the call is at that extension and not in the
        // operator's own lists.
        GP_GroupPickUpCall(entry->GetNumber(), -1);
    } catch (const std::exception& e) {
        EXCEPTION(label(kName), e.what());
    }
}

void TCallActions::QueueCallsAnswerActionExecute() {
    try {
        TConsoleContext& c = context();
        // Queued calls are answered only while there is no current call; the same holds for
        // answering the next one.
        if (currentCount() != 0 || !c.G_QueuesList)
            return;
        TLineList& queued = c.List(WindowList::CallList);
        const int index = queued.View().ItemIndex();
        if (index < 0 || index >= queued.Count())
            return;
        const auto* line = AsCallLine(queued.Line(index));
        if (line == nullptr || line->Call == nullptr)
            return;
        // The line gives only the ID, and the call to answer is looked up again among all queued
        // calls. If it has left the queues since the line was drawn, nothing is answered.
        const int32_t id = line->Call->IPCallID;
        TCallPriorityList& priority = c.G_QueuesList->AllQueues().Calls;
        for (int i = 0; i < priority.Count(); ++i)
            if (TCallObject* call = priority.Items(i); call && call->IPCallID == id) {
                CC_AnswerCall(call);
                return;
            }
    } catch (const std::exception& e) {
        EXCEPTION(label("QueueCallsAnswerActionExecute"), e.what());
    }
}

void TCallActions::QueuedCallsAnswerNextActionExecute() {
    try {
        TConsoleContext& c = context();
        // Tested before the call to CC_AnswerNextCall, so an empty set of queues does not lead to
        // a request.
        if (currentCount() == 0 && c.G_QueuesList && c.G_QueuesList->AllQueues().Calls.Count() > 0)
            CC_AnswerNextCall(false);
    } catch (const std::exception& e) {
        EXCEPTION(label("QueuedCallsAnswerNextActionExecute"), e.what());
    }
}

void TCallActions::DisplayCamponCallsActionExecute(bool ticked) {
    try {
        // The choice is stored first, so it holds even when there are no call events yet and no
        // lines to change.
        context().G_Operator_Registry->DisplayCampedOnCalls = ticked;
        TCallEvents* e = events();
        if (e == nullptr)
            return;
        const std::string own = GP_OwnClientReference();
        for (int i = 0; i < e->ServiceQueueCalls.Count(); ++i) {
            TCallObject* call = e->ServiceQueueCalls.Items(i);
            // Only calls that this client camped on are touched; those of other operators stay as
            // they are.
            if (call == nullptr || call->ServiceQReason != "Campon" || call->InstigationData != own)
                continue;
            const bool shown = HLIndexOfCallID(WindowList::HoldQueueList, call->IPCallID) >= 0;
            // A call already in the hold queue is not added a second time, whatever put it there.
            if (ticked && !shown) {
                call->UserDisplayCampon = true;
                call->CallData = -1;
                // Takes away only lines marked as shown by choice. A camped-on call that is in the
                // list for another reason stays when the option is unticked.
                GP_UpdateHeldCallDisplay(call, 0);
            } else if (!ticked && shown && call->UserDisplayCampon) {
                call->UserDisplayCampon = false;
                GP_UpdateHeldCallDisplay(call, 1);
            }
        }
    } catch (const std::exception& e) {
        EXCEPTION(label("DisplayCamponCallsActionExecute"), e.what());
    }
}

void TCallActions::EditPaste1Execute(bool hasText, const std::string& clipboardText) {
    try {
        // Replaces the whole content of the dialling box. With no text on the clipboard the box
        // keeps what it had.
        if (hasText)
            if (ConsoleWindow* w = consoleWindow())
                w->SetEditText(WindowEdit::InternalDialingBox, clipboardText);
    } catch (const std::exception& e) {
        EXCEPTION(label("EditPaste1Execute"), e.what());
    }
}

} // namespace console
