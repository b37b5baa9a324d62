// The CT driver's line events at the operator's device: the CT side of the console's calls.
// See docs/call_events.md.
#include <algorithm>
#include <cstring>
#include <exception>

#include "console/model/call_display.h"
#include "console/model/call_events.h"
#include "console/model/call_matching_list.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/invoke_ids.h"
#include "console/model/message_boxes.h"
#include "console/model/settings.h"
#include "console/model/window_services.h"
#include "console/names/code_names.h"
#include "ctdriver/ctdriver_api.h"

namespace console {

namespace {

constexpr const char* kRoutine = "GP_ProcessCTCallEvent";
constexpr size_t kTextField = 64;

// The cause codes that stay in a call's call data.
constexpr int32_t kKeptCallData[] = {27, 33, 3};

TConsoleContext& context() {
    return consoleContext();
}

const TRegistryObject& settings() {
    return consoleSettings();
}

// Stops at the first zero byte or after 64 characters, whichever comes first, so a field filled to
// its last character with no terminator is still read within bounds.
std::string field(const char (&text)[kTextField]) {
    return std::string(text, strnlen(text, kTextField));
}

std::string field(const CTPartyField& party) {
    return field(party.Number);
}

// Keeps 0 to 9 and drops the rest: "+1 (55) 20" becomes "15520", and text without digits becomes
// an empty string.
std::string digitsOf(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c >= '0' && c <= '9')
            out += c;
    return out;
}

// Wraps a lookup that writes its name to an out parameter so that it returns the name, which lets
// processCT build its log fields inline.
template <void (*Name)(int32_t, std::string&)> std::string named(int32_t code) {
    std::string out;
    Name(code, out);
    return out;
}

// True for causes 6 to 9 inclusive; processCT then takes the event's IDevice as the device that
// diverted the call.
bool forwarded(int32_t cause) {
    return cause >= 6 && cause <= 9;
}

void postToWindow(WindowMessage message, int64_t wParam, int64_t lParam) {
    if (ConsoleWindow* w = consoleServices().window)
        w->PostMessage({message, wParam, lParam, nullptr, nullptr});
}

void showPhoneInUse() {
    if (ConsoleWindow* w = consoleServices().window) {
        w->SetImageVisible(WindowImage::OpPhoneOOSImage, false);
        w->SetImageVisible(WindowImage::OpPhoneOn, true);
    }
}

} // namespace

// Holds the lock for the whole event, so one event's changes to the call and the shared flags
// finish before the next begins. A standard exception is logged and goes no further, but what
// processCT changed before it stays changed.
void TCallEvents::ProcessCTCallEvent(const CTLineEventRecord& event) {
    platform::Locker lock(context().G_CriticalSections.CallEventLock);
    try {
        processCT(event);
    } catch (const std::exception& e) {
        EXCEPTION(kRoutine, e.what());
    }
}

// Finds or makes the call for the event's CID, then applies the event to it, then brings the
// screen up to date. Information changes, hang-ups and calls already ended on the CT side return
// early and do not reach the display step at the end.
void TCallEvents::processCT(const CTLineEventRecord& ev) {
    const TRegistryObject& s = settings();
    const int32_t cid = ev.CID;
    GP_LogFields({kRoutine, "PT:" + named<GP_GetCTProcessType>(ev.PT),
                  "ET:" + named<GP_GetCTEventType>(ev.ET), "D:" + field(ev.D), "CID:" + std::to_string(cid),
                  "PCID:" + std::to_string(ev.PCID), "SCID:" + std::to_string(ev.SCID),
                  "Caller:" + field(ev.Caller), "Callee:" + field(ev.Callee), "CLI:" + field(ev.CLI),
                  "DDI:" + field(ev.DDI), "OriginalCLI:" + field(ev.OriginalCLI),
                  "OriginalDDI:" + field(ev.OriginalDDI), "IDevice:" + field(ev.IDevice),
                  "State:" + std::to_string(static_cast<uint32_t>(ev.State)),
                  "EC:" + named<GP_GetCTEventCause>(ev.EC)});

    std::unique_ptr<TCallMatchingList>& live = context().G_CallMatchingList;
    if (!live)
        live = std::make_unique<TCallMatchingList>();
    static const TServerCallEvent kNoServerEvent;
    std::string label = "CT Call Match";
    TCallObject* call = live->FindCallID(cid, false);
    // A call the server reported first takes the driver's call; a failed call never does, so
    // that a failure elsewhere cannot take over the server's call.
    if (call == nullptr && ev.ET != DEVT_FAIL) {
        for (int i = 0; i < live->Count(); ++i) {
            TCallObject* c = live->Items(i);
            // A candidate has a server ID, is still live on the server side and has no driver ID
            // yet; -1 stands for no ID. The first such call in list order is taken.
            if (c->IPCallID != -1 && !c->IPPurgeInd && c->CTCallID == -1) {
                label = "CT->IP Match";
                call = c;
                UpdateCallObject(*call, false, cid, kNoServerEvent);
                call->ShowOnScreen = true;
                break;
            }
        }
    }
    if (call == nullptr) {
        GP_LogFields({kRoutine, "Creating new CT call object"});
        // A call known only to the driver starts hidden. It reaches the screen once some step sets
        // ShowOnScreen, as off-hook does below.
        call = new TCallObject;
        call->OnScreen = false;
        call->ShowOnScreen = false;
        UpdateCallObject(*call, false, cid, kNoServerEvent);
        live->Add(call);
    } else {
        logMatch(kRoutine, label, *call, false);
    }
    // The driver side of this call has already hung up and the object only waits for the server's
    // finish, so late driver events must not revive it.
    if (call->CTPurgeInd)
        return;
    // A stored 27, 33 or 3 survives later events: with 27 stored, an event with cause 6 leaves 27,
    // while a stored 0 would become 6.
    if (std::find(std::begin(kKeptCallData), std::end(kKeptCallData), call->CallData) ==
        std::end(kKeptCallData))
        call->CallData = ev.EC;

    // Such an event only changes the call's texts: the call state keeps its value and the event
    // type is not looked at.
    if (ev.PT == PEVT_INFORMATION_CHANGE) {
        // The first diverting device is kept; later forwarding events do not replace it.
        if (forwarded(ev.EC) && call->DivertedByRef.empty())
            call->DivertedByRef = field(ev.IDevice);
        call->DDI = digitsOf(field(ev.DDI));
        call->CLI = field(ev.CLI);
        GP_UpdateCallDisplay(call, kDisplayRefresh, WindowList::CurrentCallList);
        return;
    }

    call->CTCallState = ev.ET;
    TCallObject* held = HeldConsultationCall;
    // The held call may be the very call this event is about, and a call must not be linked to, or
    // released because of, itself.
    const bool otherHeld = held != nullptr && held != call;
    auto enquiry = [&] {
        if (otherHeld) {
            call->EnquiryCall = true;
            call->LinkWith(*held);
        }
    };
    auto conference = [&] {
        call->ConferenceController = ev.EC == kCauseKeyConference;
        call->SetConferenceParty(ev.EC == kCauseConferenceParty);
    };
    ConsoleWindow* w = consoleServices().window;
    switch (ev.ET) {
    case DEVT_ONHOOK: {
        // Shared pointers to this call are cleared before the object can be deleted further down,
        // or they would dangle.
        TInvokeIDs* slots = context().G_InvokeIDs.get();
        if (slots && slots->MoveCallObject == call)
            slots->MoveCallObject = nullptr;
        if (LastBusyConsultationCall == call)
            LastBusyConsultationCall = nullptr;
        OperatorPhoneBusy = false;
        if (w)
            w->ClearEdit(WindowEdit::InternalDialingBox);
        LastDialledDevice = nullptr;
        UpdateCallObject(*call, false, cid, kNoServerEvent);
        GP_UpdateCallDisplay(call, kDisplayRemove, WindowList::CurrentCallList);
        if (otherHeld)
            releaseHeldConsultation(call, kRoutine);
        if (w && w->FormVisible(WindowForm::HoldForm))
            w->CloseForm(WindowForm::HoldForm, static_cast<ModalResult>(-2));
        call->CTPurgeInd = true;
        // Copied now because the object may be gone by the time the transfer check below needs it.
        const bool callFailed = call->CallFailed;
        // The object goes only with its last side; the server's finish frees it otherwise.
        if (call->IPPurgeInd || call->IPCallID == -1) {
            GP_LogFields({kRoutine, "Delete call from matching list"});
            // Must come before the deletion, while the pointer is still valid. After DeleteCallID
            // the code uses only the event, the settings and the copied flag.
            Forget(call);
            live->DeleteCallID(call->CTCallID, false);
            if (GP_Trim(s.UserExt) == GP_Trim(field(ev.Caller))) {
                showPhoneInUse();
                if (GP_PendingErrorBoxOpen())
                    GP_ClosePendingErrorBox();
            }
        }
        if (TransferInProgress && (context().CurrentCallList.Count() == 0 ||
                                   (callFailed && (s.ServerBasedBlindTransfer || s.ServerBasedCallControl))))
            TransferInProgress = false;
        // Returns instead of breaking, since the display step after the switch would read a call
        // that may have been deleted.
        return;
    }
    case DEVT_OFFHOOK:
        call->ShowOnScreen = true;
        enquiry();
        showPhoneInUse();
        OperatorPhoneBusy = true;
        if (GP_PendingErrorBoxOpen())
            GP_ClosePendingErrorBox();
        break;
    case DEVT_RINGINGIN:
        if (forwarded(ev.EC) && call->DivertedByRef.empty())
            call->DivertedByRef = field(ev.IDevice);
        if (call->IPCallID != -1 && (AnswerConfirmed || call->CallCategory == 1)) {
            // The confirmation serves one call: it is cleared before the ACD check, so an ACD call
            // that is not answered automatically uses it up too.
            AnswerConfirmed = false;
            const std::string ctcid = "CTCID:" + std::to_string(call->CTCallID);
            const std::string ipcid = "IPCID:" + std::to_string(call->IPCallID);
            if (call->QueueType == kQueueTypeACD && !s.AutoAnswerACDTypeCalls) {
                GP_LogFields(
                    {kRoutine, "WM_ANSWERCALL", ctcid, ipcid, "ACD type call will not be auto answered"});
                return;
            }
            GP_LogFields({kRoutine, "WM_ANSWERCALL", ctcid, ipcid});
            // The message carries both IDs and no pointer to the call.
            postToWindow(WindowMessage::WM_ANSWERCALL, call->CTCallID, call->IPCallID);
        }
        break;
    case DEVT_RINGINGOUT:
        if (held != nullptr && held == LastBusyConsultationCall)
            LastBusyConsultationCall = nullptr;
        enquiry();
        call->Ringingout = true;
        break;
    case DEVT_CONNECTED:
        // Comes first because the AutoRetrieve test below depends on the conference party flag it
        // sets.
        conference();
        call->Connected = true;
        if (!call->ConferenceParty)
            call->AutoRetrieve = false;
        if (held != nullptr) {
            if (!held->Toggled)
                enquiry();
            connectedWithHeldConsultation(*call);
        }
        break;
    case DEVT_ONHOLD:
        // This test sees the party flag as earlier events left it; the test after conference()
        // sees it as this event sets it.
        if (!call->ConferenceParty)
            call->XFerPending = true;
        conference();
        if (!call->ServiceQCall && !call->ConferenceParty) {
            // The newly held call takes the place of the earlier one, whose link is undone first.
            if (otherHeld)
                held->Unlink();
            HeldConsultationCall = call;
        }
        break;
    case DEVT_FAIL:
        call->DDI = digitsOf(field(ev.DDI));
        call->CLI = field(ev.CLI);
        failed(*call, ev.EC, cid, true);
        break;
    case DEVT_DIALING:
    case DEVT_PROCEEDING:
        // Overrides the state set above, so dialling and proceeding calls count as off-hook for
        // whoever reads CTCallState.
        call->CTCallState = DEVT_OFFHOOK;
        break;
    default:
        break;
    }

    // A call already on screen is refreshed; a hidden one is added once ShowOnScreen is set. The
    // window pops up only for an added call, not at each refresh.
    if (call->OnScreen) {
        GP_UpdateCallDisplay(call, kDisplayRefresh, WindowList::CurrentCallList);
    } else if (call->ShowOnScreen) {
        GP_UpdateCallDisplay(call, kDisplayAdd, WindowList::CurrentCallList);
        if (s.PopupOnMyCalls)
            GP_MaximizeApp(1);
    }
}

// Entry point for the driver's events. The handler is made at the first event and kept in the
// context, so its held-call and transfer state carries over from one event to the next.
void GP_ProcessCTCallEvent(const CTLineEventRecord& event) {
    std::unique_ptr<TCallEvents>& events = context().CallEvents;
    if (!events)
        events = std::make_unique<TCallEvents>();
    events->ProcessCTCallEvent(event);
}

} // namespace console
