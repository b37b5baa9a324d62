/*
 * Holds the rules of the call lists: how tall and in which colour their lines are drawn, what a
 * click refreshes, and which drags they take. The handlers work from the selected rows of the
 * lists in the shared console context. The two drag-over functions only answer whether a drop is
 * allowed; CallsDragDrop then carries it out through the call window's actions or key handlers,
 * without repeating those tests. CheckValidCall also changes shared state, removing a stale call
 * from its list and from the call matching list.
 */
#include "console/window/call_list_routines.h"

#include "call_requests.h"
#include "console/model/app_timer.h"
#include "console/model/call_events.h"
#include "console/model/call_filters.h"
#include "console/model/call_lists.h"
#include "console/model/call_matching_list.h"
#include "console/model/call_model_links.h"
#include "console/model/call_objects.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/display_objects.h"
#include "console/model/park_devices.h"
#include "console/model/queue_list.h"
#include "console/model/settings.h"
#include "console/window/call_window.h"
#include "console/window/keys.h"

namespace console {

using namespace calls;

namespace {

constexpr int32_t kWhite = 0x00FFFFFF, kBlack = 0;
constexpr int32_t kGrey = 0x00808080;
constexpr int32_t kACDQueue = 11;
constexpr int32_t kRinging = 3;

// Returns null when nothing is selected or when the view's index lies beyond the lines the list
// now holds.
TObject* selectedLine(WindowList list) {
    TLineList& lines = context().List(list);
    const int selected = lines.View().ItemIndex();
    return selected >= 0 && selected < lines.Count() ? lines.Line(selected) : nullptr;
}

bool focused(WindowList list) {
    return context().List(list).View().Focused();
}

bool currentCallConnected() {
    const TLineList& lines = context().CurrentCallList;
    for (int i = 0; i < lines.Count(); ++i)
        if (const auto* line = AsCallLine(lines.Line(i));
            line && line->Call && line->Call->CallStatus == kCallStatusConnected)
            return true;
    return false;
}

bool transferInProgress() {
    const TConsoleContext& c = context();
    return c.CallEvents && c.CallEvents->HeldConsultationCall != nullptr;
}

// Each display has its own setting. The call may be null when nothing is selected and is handed on
// as it is. The hold list passes false to leave out the park display.
void filterAndParkDisplays(TCallObject* call, bool withPark) {
    const TRegistryObject& s = settings();
    if (s.DisplayCallFilterBusyLamp)
        GP_ProcessCallFilterDisplay(call);
    if (withPark && s.AllowCallParking)
        GP_ProcessCallParkDisplay(call);
}

} // namespace

// Optional texts add rows. CurrentCallList has 3 rows, 4 with either the routing tag or the
// reverted reason shown, and 5 with both. HoldQueueList gains a single row even when both of its
// settings are on.
int CallLineRows(WindowList list) {
    const TRegistryObject& s = settings();
    switch (list) {
    case WindowList::CallList:
        return s.DisplayCallRoutingTag ? 4 : 3;
    case WindowList::CurrentCallList:
        return 3 + (s.DisplayCallRoutingTag ? 1 : 0) + (s.DisplayCallRevertedReason ? 1 : 0);
    case WindowList::HoldQueueList:
        return s.DisplayCallRoutingTag || s.DisplayPageMessageReplies ? 3 : 2;
    default:
        return 1;
    }
}

int CallListItemHeight(WindowList list) {
    return list == WindowList::HoldQueueList ? 16 : 13;
}

// The highlight colours fix the text colour for contrast: white on red, green and blue, black on
// teal and grey. Any other line colour keeps the font colour passed in.
int32_t CallLineTextColour(int32_t lineColour, int32_t fontColour) {
    switch (lineColour) {
    case kColourRed:
    case kColourGreen:
    case kColourBlue:
        return kWhite;
    case kColourTeal:
    case kGrey:
        return kBlack;
    default:
        return fontColour;
    }
}

// Seconds below ten are padded, so 3 minutes and 7 seconds give "3:07" after two leading blanks.
// Minutes are not turned into hours: 75 minutes show as "75:00".
std::string CallWaitText(int32_t minutes, int32_t seconds) {
    return "  " + std::to_string(minutes) + ":" + (seconds < 10 ? "0" : "") + std::to_string(seconds);
}

TCallObject* SelectedCall(WindowList list) {
    const auto* line = AsCallLine(selectedLine(list));
    return line ? line->Call : nullptr;
}

void CallListClick() {
    try {
        callModelLinks().SetupToolButtonState();
        if (focused(WindowList::CallList))
            filterAndParkDisplays(SelectedCall(WindowList::CallList), true);
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.CallListClick", e.what());
    }
}

void CurrentCallListClick() {
    try {
        callModelLinks().SetupToolButtonState();
        // The check may delete the selected line, so the call for the displays is looked up again
        // afterwards and not kept from before.
        CheckValidCall(AsCallLine(selectedLine(WindowList::CurrentCallList)), WindowList::CurrentCallList);
        if (focused(WindowList::CurrentCallList))
            filterAndParkDisplays(SelectedCall(WindowList::CurrentCallList), true);
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.CurrentCallListClick", e.what());
    }
}

void HoldQueueListClick() {
    try {
        callModelLinks().SetupToolButtonState();
        if (focused(WindowList::HoldQueueList))
            filterAndParkDisplays(SelectedCall(WindowList::HoldQueueList), false);
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.HoldQueueListClick", e.what());
    }
}

void CurrentCallListExit() {
    try {
        if (ConsoleWindow* window = context().Services.window) {
            const std::string shown = window->EditText(WindowEdit::InternalDialingBox);
            // These three texts tell the user how a dial attempt ended and stay visible when the
            // list loses focus. Any other content of the box is cleared.
            if (shown != text("Busy") && shown != text("Failed") && shown != text("Invalid Destination"))
                window->SetEditText(WindowEdit::InternalDialingBox, "");
        }
        callModelLinks().SetupToolButtonState();
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.CurrentCallListExit", e.what());
    }
}

bool QueuedAnswerNextEnabled() {
    const TConsoleContext& c = context();
    return c.G_QueuesList && c.G_QueuesList->AllQueues().Calls.Count() > 0 && c.CurrentCallList.Count() == 0;
}

// Needs a selected call whose queue type is not kACDQueue and an empty current call list; a single
// line there, connected or not, is enough to disable it.
bool QueuedAnswerEnabled() {
    const TCallObject* call = SelectedCall(WindowList::CallList);
    return call != nullptr && call->QueueType != kACDQueue && context().CurrentCallList.Count() == 0;
}

bool CurrentCallListDragOver(WindowList source) {
    if (source != WindowList::CallList && source != WindowList::BusyLampList &&
        source != WindowList::InternalDirectoryListBox && source != WindowList::HoldQueueList &&
        source != WindowList::ParkedDevicesList)
        return false;
    TObject* line = selectedLine(source);
    // Refused while any current call is connected or a consultation call is held, whatever the
    // source.
    if (line == nullptr || currentCallConnected() || transferInProgress())
        return false;
    switch (source) {
    case WindowList::BusyLampList:
    case WindowList::InternalDirectoryListBox: {
        const auto* entry = dynamic_cast<const TDisplayObject*>(line);
        return entry != nullptr && entry->State == kRinging;
    }
    case WindowList::CallList: {
        const TCallObject* call = SelectedCall(source);
        return call != nullptr && call->QueueType != kACDQueue;
    }
    case WindowList::ParkedDevicesList: {
        const auto* park = dynamic_cast<const TParkDeviceLine*>(line);
        return park != nullptr && park->Device != nullptr && park->Device->Kind == kParkDeviceParked;
    }
    // Only HoldQueueList gets this far, as the test at the top lets no other list through. Its
    // selected line needs no further check.
    default:
        return true;
    }
}

bool HoldQueueListDragOver(WindowList source) {
    if (source != WindowList::CurrentCallList)
        return false;
    const TCallObject* call = SelectedCall(source);
    TCallWindow* window = callWindow();
    return call != nullptr && call->CallStatus == kCallStatusConnected && window != nullptr &&
           window->ActionEnabled(FormAction::CallControlHoldAction);
}

void CallsDragDrop(WindowList target, WindowList source) {
    try {
        TCallWindow* window = callWindow();
        if (window == nullptr)
            return;
        if (target == WindowList::HoldQueueList) {
            if (source == WindowList::CurrentCallList)
                window->ExecuteAction(FormAction::CallControlHoldAction);
            return;
        }
        if (target != WindowList::CurrentCallList)
            return;
        switch (source) {
        case WindowList::HoldQueueList:
            // Code 13 is Enter: the drop does what pressing Enter on the selected held call would
            // do. The park list below works the same way.
            KP_ProcessHoldListCharKey(13, window->SelectedEntry());
            break;
        case WindowList::CallList:
            window->ExecuteAction(FormAction::QueueCallsAnswerAction);
            break;
        case WindowList::BusyLampList:
        case WindowList::InternalDirectoryListBox:
            window->ExecuteAction(FormAction::CallControlBLFAnswerAction, WithComponent(source));
            break;
        case WindowList::ParkedDevicesList:
            KP_ProcessParkListCharKey(13, window->SelectedEntry());
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.CallsDragDrop", e.what());
    }
}

// Removes a line whose call is gone or purged. A missing CT ID always makes it stale; a missing IP
// ID does so only if the call has not failed and its CT state is not 2. Nothing is checked under
// server-based call control.
void CheckValidCall(TBaseCallDisplayObject* line, WindowList list) {
    constexpr const char* kName = "CheckValidCall";
    try {
        if (line == nullptr || settings().ServerBasedCallControl)
            return;
        TCallObject* call = line->Call;
        const bool stale = call == nullptr || call->IPPurgeInd || call->CTPurgeInd || call->CTCallID == -1 ||
                           (call->IPCallID == -1 && !call->CallFailed && call->CTCallState != 2);
        if (!stale)
            return;
        if (call != nullptr)
            GP_LogFields({kName, "Call object should not be in list: " + call->UniqueRef,
                          "Removing from screen call IP ID: " + std::to_string(call->IPCallID)});
        else
            GP_LogFields({kName, "No call matching object found"});
        // Both IDs are copied before the line is deleted, so the clean-up below never reads from
        // the call object again; it only tests the pointer for null.
        const int32_t ipCallID = call ? call->IPCallID : -1;
        const int32_t ctCallID = call ? call->CTCallID : -1;
        TLineList& lines = context().List(list);
        if (const int index = lines.IndexOf(line); index >= 0)
            lines.Delete(index);
        // With both IDs at -1 there is nothing to search by, so the line is removed but the
        // matching list stays as it is.
        if (call != nullptr && context().G_CallMatchingList && (ctCallID != -1 || ipCallID != -1)) {
            // The pair is found by whichever side the call has.
            if (ctCallID != -1)
                context().G_CallMatchingList->DeleteCallID(ctCallID, false);
            else
                context().G_CallMatchingList->DeleteCallID(ipCallID, true);
            GP_LogFields({kName, "Call object removed from call matching list -- ",
                          "IP ID: " + std::to_string(ipCallID), "CT ID: " + std::to_string(ctCallID)});
        }
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

// For a selected line that is being recorded, with a connected call that is not a paging call,
// disables the record action and starts the recording timer. In all other cases both keep their
// present state; nothing is switched back here.
void ProcessCallRecordingState() {
    try {
        const auto* line = AsLine<TCallDisplayObject>(selectedLine(WindowList::CurrentCallList));
        if (line == nullptr || !line->Recording || line->Call == nullptr)
            return;
        const TCallObject& call = *line->Call;
        if (call.CallInstance == kCallInstancePaging || call.CallStatus != kCallStatusConnected)
            return;
        if (ConsoleWindow* window = context().Services.window)
            window->SetActionEnabled(WindowAction::CallControlRecordAction, false);
        if (TAppTimer* timer = context().G_AppTimer.get())
            timer->SetRecordingTimerActive(true);
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.ProcessCallRecordingState", e.what());
    }
}

} // namespace console
