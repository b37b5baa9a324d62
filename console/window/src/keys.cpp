/*
 * Turns key presses in the console window into form actions, focus changes and list selections.
 * KP_ProcessVirtualKey and KP_ProcessCharKey are the two ways in: each needs a call window and a
 * logged-in operator, offers the key to ProcessGlobalKey first and, if it is not taken there,
 * routes it by the focused control. The per-list routines then try actions in a fixed order of
 * preference, relying on the result of ExecuteAction or on ActionEnabled to choose. A true result
 * means the key was used, and std exceptions are logged in the routine where they surface, so the
 * key then counts as unhandled. ToggleDirectoryGroups also switches the visible directory between
 * its full view and the view of a selected call's filter.
 */
#include "console/window/keys.h"

#include "call_requests.h"
#include "console/agent/qdx_agent.h"
#include "console/model/call_filters.h"
#include "console/model/call_model_links.h"
#include "console/model/call_objects.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/directory_views.h"
#include "console/model/invoke_ids.h"
#include "console/model/owning_search_list.h"
#include "console/model/settings.h"
#include "console/names/code_names.h"
#include "console/window/dial_key.h"

namespace console {

using namespace calls;

namespace {

// The same numbers are compared with virtual-key codes and with character codes, so one value can
// mean two things: 46 is kDelete on one path and the character '.' on the other.
constexpr int kBackspace = 8, kSpace = 32, kPause = 19, kPageUp = 33, kPageDown = 34, kEnd = 35, kHome = 36,
              kLeft = 37, kUp = 38, kDown = 40, kInsert = 45, kDelete = 46, kP = 80, kAdd = 107,
              kSubtract = 109;

// Function-key action types.
enum : int {
    // These values are compared with the Flag of a configured key action, and 0 to 9 also index
    // the name table in GetKeyActionType, so renumbering them changes both.
    atBLF = 0,
    atIntDir = 1,
    atExtDir = 2,
    atCallsInProgress = 3,
    atCurrentCalls = 4,
    atWaitingCalls = 5,
    atQueues = 6,
    atUnavailable = 7,
    atToggleDirGroups = 8,
    atContactDetails = 9,
    atSpeedDial = 10,
};

// The pointer is null when there is no operator object, which counts as logged out; both entry
// points then ignore the key.
bool loggedIn() {
    const agent::TQDXAgent* agent = context().G_OperatorOBJ;
    return agent != nullptr && agent->LoggedIn();
}

// Callers read false as "did not run" and go on to their next choice, so the result carries the
// fallback chains below.
bool execute(TCallWindow& w, FormAction action, const ActionArgs& args = {}) {
    return w.ExecuteAction(action, args);
}

// With no window service a panel counts as hidden, so callers take their "open the panel" branch.
bool panelVisible(WindowPanel panel) {
    ConsoleWindow* window = context().Services.window;
    return window != nullptr && window->PanelVisible(panel);
}

// The directory list whose search field `control` is; false for other controls.
bool searchFieldList(FormControl control, WindowList& list) {
    // Relies on the six search fields of each directory being consecutive in FormControl: a value
    // inserted between Search1 and Search6 would be taken for a search field. On false, list is
    // left as it was.
    const int c = static_cast<int>(control);
    if (c >= static_cast<int>(FormControl::BLFSearch1Edit) &&
        c <= static_cast<int>(FormControl::BLFSearch6Edit))
        list = WindowList::BusyLampList;
    else if (c >= static_cast<int>(FormControl::IntSearch1Edit) &&
             c <= static_cast<int>(FormControl::IntSearch6Edit))
        list = WindowList::InternalDirectoryListBox;
    else if (c >= static_cast<int>(FormControl::ExtSearch1Edit) &&
             c <= static_cast<int>(FormControl::ExtSearch6Edit))
        list = WindowList::ExternalNumbersList;
    else
        return false;
    return true;
}

bool directoryList(FormControl control, WindowList& list) {
    // FormControlList fills list before the three directories are tested, so list may hold some
    // other list when this returns false.
    return FormControlList(control, list) &&
           (list == WindowList::BusyLampList || list == WindowList::InternalDirectoryListBox ||
            list == WindowList::ExternalNumbersList);
}

// The directory routines for a focused search field or directory list; false for others.
bool directoryKey(FormControl focused, TObject* entry, int key, bool& handled) {
    // The return value tells whether the focus belongs to a directory, while handled tells whether
    // the key did anything there. Callers must check the first before they use the second.
    WindowList list;
    if (searchFieldList(focused, list)) {
        handled = KP_ProcessDirectoryKeyPress(entry, list, focused, key, 0);
        return true;
    }
    if (directoryList(focused, list)) {
        // FormControl::Other marks that no search field has the focus, which makes
        // KP_ProcessDirectoryKeyPress leave arrow keys unhandled; only from a search field do they
        // move the list's selection.
        handled = KP_ProcessDirectoryKeyPress(entry, list, FormControl::Other, key, 0);
        return true;
    }
    return false;
}

// F5, F7, F8: the list gets the focus, its first line the selection when it has none.
void selectCallList(TCallWindow& w, WindowList list, FormHandler click) {
    // A negative index means no selection. The line is selected before the click handler runs, so
    // the handler finds a selection whenever the list has lines; an empty list still gets the
    // focus and the click.
    TLineList& lines = context().List(list);
    if (lines.Count() > 0 && lines.View().ItemIndex() < 0)
        lines.View().SetItemIndex(0);
    w.FocusControl(FormControlOf(list));
    w.RunHandler(click);
}

// Carries out one configured action. It reports nothing back: ProcessGlobalKey counts a bound key
// as used even when a case here declines to act, as the three call lists do with Ctrl held.
void boundKey(TCallWindow& w, int type, TShiftState shift, TObject* entry) {
    const bool ctrl = (shift & ssCtrl) != 0;
    ActionArgs self;
    // Used by the three contact toggles, which pass the action itself as the component instead of
    // a list.
    self.selfComponent = true;
    switch (type) {
    case atBLF:
        w.RunHandler(FormHandler::BusyLampLabelClick);
        w.FocusControl(FormControl::BLFSearch1Edit);
        if (ctrl)
            execute(w, FormAction::BLFToggleContactsAction, self);
        break;
    case atIntDir:
        w.RunHandler(FormHandler::InternalExtensionsLabelClick);
        w.FocusControl(FormControl::IntSearch1Edit);
        if (ctrl)
            execute(w, FormAction::INTToggleContactsAction, self);
        break;
    case atExtDir:
        w.RunHandler(FormHandler::ExternalExtensionsLabelClick);
        w.FocusControl(FormControl::ExtSearch1Edit);
        if (ctrl)
            execute(w, FormAction::EXTToggleContactsAction, self);
        break;
    case atCallsInProgress:
        if (!ctrl)
            selectCallList(w, WindowList::HoldQueueList, FormHandler::HoldQueueListClick);
        break;
    case atCurrentCalls:
        if (!ctrl)
            selectCallList(w, WindowList::CurrentCallList, FormHandler::CurrentCallListClick);
        break;
    case atWaitingCalls:
        if (!ctrl)
            selectCallList(w, WindowList::CallList, FormHandler::CallListClick);
        break;
    case atQueues:
        // The two view actions run only while the panel is hidden, so pressing the key again just
        // moves the focus back to the queue list.
        if (!panelVisible(WindowPanel::QueueListPanel)) {
            execute(w, FormAction::ViewAllQueuesAction);
            execute(w, FormAction::ViewIndividualQueuesAction);
        }
        w.FocusControl(FormControl::QueuesListBox);
        break;
    case atUnavailable: {
        agent::TQDXAgent* agent = context().G_OperatorOBJ;
        // Going unavailable needs both an operator object and the SetNotReadyInd privilege;
        // otherwise the attempt is only logged.
        if (agent == nullptr || !agent->P().SetNotReadyInd) {
            GP_LogFields({"ProcessGlobalKey", "No privileges to go unavailable."});
            break;
        }
        TInvokeIDs& ids = consoleInvokeIDs();
        GP_LogFields({"ProcessGlobalKey", "QDXAgentNotReady(NORSNCODE)"});
        // The return code is used for the log alone, so a refused request changes nothing else
        // here. The invoke ID is logged beside it to tie the entry to the request.
        const int32_t rc = agent->QDXAgentNotReady(ids.NotReady(), "NORSNCODE");
        GP_LogFields({"ProcessGlobalKey", "QDXAgentNotReady - " + ReturnCodeName(rc),
                      "Invoke: " + std::to_string(ids.NotReady())});
        break;
    }
    case atToggleDirGroups: {
        if (!settings().DisplayCallFilterBusyLamp)
            break;
        // Same panel order as in ToggleDirectoryGroups, with the external directory as the
        // fallback, so the action whose check mark flips belongs to the directory that is
        // switched.
        const FormAction toggle =
            panelVisible(WindowPanel::BusyLampPanel)             ? FormAction::BLFToggleCallFilterAction
            : panelVisible(WindowPanel::InternalExtensionsPanel) ? FormAction::INTToggleCallFilterAction
                                                                 : FormAction::EXTToggleCallFilterAction;
        // Must come before ToggleDirectoryGroups, which copies the check marks into the filter
        // settings; the other way round the settings would keep the old state.
        w.SetActionChecked(toggle, !w.ActionChecked(toggle));
        ToggleDirectoryGroups();
        break;
    }
    case atContactDetails: {
        const FormControl focused = w.ActiveControl();
        WindowList list = WindowList::CurrentCallList;
        // Either helper sets list when it succeeds, so the details shown belong to the directory
        // in use, whether its list or one of its search fields has the focus.
        if (!searchFieldList(focused, list) && !directoryList(focused, list)) {
            // On the held calls the hold details replace the contact details, but only while that
            // action is enabled; if not, the key falls through to the contact actions.
            if (focused == FormControl::HoldQueueList && w.ActionEnabled(FormAction::HoldDetailsAction)) {
                execute(w, FormAction::HoldDetailsAction);
                break;
            }
            // Needed because directoryList can overwrite list and still return false, for example
            // with the held-call list; the contact actions then work from the current calls.
            list = WindowList::CurrentCallList;
        }
        ActionArgs args = WithComponent(list);
        args.tag = entry;
        execute(w,
                ctrl ? FormAction::ContactsViewAlternateNumbersAction : FormAction::ContactsPropertiesAction,
                args);
        break;
    }
    case atSpeedDial:
        if (!panelVisible(WindowPanel::SpeedDialPanel))
            execute(w, FormAction::ViewSpeedDialAction);
        w.FocusControl(FormControl::SpeedDialListBox);
        break;
    default:
        break;
    }
}

// The function-key binding of a key code: its action type, or -1.
int boundType(int key) {
    // Joins two tables by name: the key code finds a KeyName in Keys, and that name finds the
    // entry in KeyActions whose Flag is the action type. A miss in either table gives -1, which
    // sends ProcessGlobalKey on to its built-in keys.
    const TRegistryObject& s = settings();
    const int keyIndex = s.Keys.IndexOfKeyCode(key);
    if (keyIndex < 0)
        return -1;
    const int action = s.KeyActions.IndexOfKeyName(s.Keys.Items(keyIndex).KeyName);
    return action < 0 ? -1 : s.KeyActions.Items(action).Flag;
}

} // namespace

std::string GetKey(int key) {
    switch (key) {
    case kBackspace:
        return "KEY_BACKSPACE";
    case kEnter:
        return "KEY_MULTI_FUNCTION";
    case kSpace:
        return "KEY_ESCAPE";
    case kPageUp:
        return "KEY_HOLD_WITH_NOTES";
    case kPageDown:
        return "KEY_HOLD";
    case kEnd:
        return "KEY_CONFERENCE";
    case kHome:
        return "KEY_PARK";
    case kInsert:
        return "KEY_CAMPON";
    case kDelete:
        return "KEY_REESTABLISH";
    case kP:
        return "KEY_PAGE";
    case kAdd:
        return "KEY_ANSWER_NEXT / KEY_TOGGLE_CALL";
    case kSubtract:
        return "KEY_CLEAR_CONSULT_CALL";
    default:
        // Keys without a name here keep their number in the log: the pause key gives "Unknown -
        // (19)".
        return "Unknown - (" + std::to_string(key) + ")";
    }
}

// Bit n of the set selects name n, so a value of 5 (bits 0 and 2) gives "[ssShift,ssCtrl]" and an
// empty set gives "[]".
std::string GetShift(TShiftState shift) {
    static constexpr const char* kNames[] = {"ssShift", "ssAlt",    "ssCtrl",  "ssLeft",
                                             "ssRight", "ssMiddle", "ssDouble"};
    std::string out;
    for (int bit = 0; bit < 7; ++bit)
        if ((shift & (1 << bit)) != 0) {
            if (!out.empty())
                out += ',';
            out += kNames[bit];
        }
    return "[" + out + "]";
}

std::string GetKeyActionType(int type) {
    static constexpr const char* kNames[] = {
        "atBLF",          "atIntDir", "atExtDir",      "atCallsInProgress", "atCurrentCalls",
        "atWaitingCalls", "atQueues", "atUnavailable", "atToggleDirGroups", "atContactDetails"};
    // The range test keeps larger values, such as 10 for atSpeedDial, from reading past the ten
    // names.
    return type >= 0 && type < 10 ? kNames[type] : "Unknown";
}

// Returns whether the key was used. Controls that are absent from the switch, such as the queue
// call list and the speed dials, get false here and have their keys handled in KP_ProcessCharKey.
bool KP_ProcessVirtualKey(int key, TShiftState shift, TObject* displayObject) {
    try {
        TCallWindow* w = callWindow();
        if (w == nullptr || !loggedIn())
            return false;
        // Global keys come first, so a configured key or a built-in one like End works whatever
        // has the focus, and its code does not reach the focused list as well.
        if (ProcessGlobalKey(key, shift, displayObject))
            return true;
        const FormControl focused = w->ActiveControl();
        bool handled = false;
        if (directoryKey(focused, displayObject, key, handled))
            return handled;
        switch (focused) {
        case FormControl::CurrentCallList:
            return KP_ProcessCurrentCallListKey(key, displayObject);
        case FormControl::HoldQueueList:
            return KP_ProcessHoldListCharKey(key, displayObject);
        case FormControl::ParkedDevicesList:
            return KP_ProcessParkListCharKey(key, displayObject);
        default:
            return false;
        }
    } catch (const std::exception& e) {
        EXCEPTION("KP_ProcessVirtualKey", e.what());
        return false;
    }
}

// Has no result, so what the list routines return is dropped here.
void KP_ProcessCharKey(int key, TObject* displayObject) {
    try {
        TCallWindow* w = callWindow();
        if (w == nullptr || !loggedIn())
            return;
        // No shift state comes with a character, so 0 is passed: bound keys act as without Ctrl,
        // and a typed 'P' fails the Ctrl test and goes on to the focused control.
        if (ProcessGlobalKey(key, 0, displayObject))
            return;
        // Read after the global keys have declined, and kept for the dialling-box step at the end,
        // so a focus change made by a list routine does not alter that decision.
        const FormControl focused = w->ActiveControl();
        bool handled = false;
        if (w->PresenceWarningListFocused()) {
            // The alternate-numbers frame's contact list acts as the internal directory.
            KP_ProcessDirectoryKeyPress(displayObject, WindowList::InternalDirectoryListBox,
                                        FormControl::Other, key, 0);
        } else if (!directoryKey(focused, displayObject, key, handled)) {
            switch (focused) {
            case FormControl::InternalDialingBox:
                KP_ProcessDialingBoxCharKey(key);
                break;
            case FormControl::CallList:
                KP_ProcessQueueCallListCharKey(key);
                break;
            case FormControl::CurrentCallList:
                // '.' has code 46, the same as kDelete, so without this test typing a full stop on
                // the current calls would run the re-establish action.
                if (key != '.')
                    KP_ProcessCurrentCallListKey(key, displayObject);
                break;
            case FormControl::HoldQueueList:
                KP_ProcessHoldListCharKey(key, displayObject);
                break;
            case FormControl::ParkedDevicesList:
                KP_ProcessParkListCharKey(key, displayObject);
                break;
            case FormControl::SpeedDialListBox:
                KP_ProcessSpeedDialListCharKey(key);
                break;
            default:
                break;
            }
        }
        // Space and backspace act on the dialling box once from any control.
        if (focused != FormControl::InternalDialingBox) {
            // The dialling box is left out here because the switch above has already given it the
            // key; a second call would apply one key press twice.
            ConsoleWindow* window = context().Services.window;
            const bool boxEmpty =
                window == nullptr || window->EditText(WindowEdit::InternalDialingBox).empty();
            // Space is passed on even when the box is empty, backspace only when there is text.
            // With "12" in the box and the focus on the queue calls, backspace still reaches the
            // box. A missing window counts as an empty box.
            if (key == kSpace || (key == kBackspace && !boxEmpty))
                KP_ProcessDialingBoxCharKey(key);
        }
    } catch (const std::exception& e) {
        EXCEPTION("KP_ProcessCharKey", e.what());
    }
}

// Returns true when the key must go no further. Most cases return true even if their action could
// not run, which stops the focused list from reusing the key; Ctrl+P and the add key return the
// action's own result.
bool ProcessGlobalKey(int key, TShiftState shift, TObject* displayObject) {
    try {
        TCallWindow* w = callWindow();
        if (w == nullptr)
            return false;
        // A configured binding is looked up before the switch, so binding a key such as Home
        // replaces its built-in meaning.
        const int type = boundType(key);
        GP_LogFields({"ProcessGlobalKey", "Key:" + (type >= 0 ? GetKeyActionType(type) : GetKey(key)),
                      "Shift:" + GetShift(shift)});
        if (type >= 0) {
            boundKey(*w, type, shift, displayObject);
            return true;
        }
        switch (key) {
        case kPause:
            execute(*w, FormAction::CallControlRecordAction);
            return true;
        case kPageUp:
            // The details action is tried only when holding with notes did not run, so one key
            // serves both actions.
            if (!execute(*w, FormAction::CallControlHoldWithNotesAction))
                execute(*w, FormAction::HoldDetailsAction);
            return true;
        case kPageDown:
            // One key to hold and to retrieve: if there is nothing to put on hold and the action
            // fails, the held-call list is passed as the source for the retrieve.
            if (!execute(*w, FormAction::CallControlHoldAction))
                execute(*w, FormAction::CallControlRetrieveAction, WithComponent(WindowList::HoldQueueList));
            return true;
        case kEnd:
            // Starting a conference takes the given object as its tag; if that does not run, the
            // same key tries the plain conference action.
            if (!execute(*w, FormAction::CallControlStartConferenceAction, WithTag(displayObject)))
                execute(*w, FormAction::CallControlConferenceAction);
            return true;
        case kHome:
            execute(*w, settings().OneKeyPersonalCallPark ? FormAction::PersonalCallParkAction
                                                          : FormAction::CallControlParkAction);
            return true;
        case kInsert:
            execute(*w, FormAction::CallControlCamponAction);
            return true;
        case kP:
            // The shift state must equal ssCtrl exactly, so Ctrl+Shift+P is not taken. The order
            // also matters: without Ctrl the action is never run.
            return shift == ssCtrl && execute(*w, FormAction::CallControlPageAction);
        case kAdd:
            // False lets the key go on to the focused list. On the current calls,
            // KP_ProcessCurrentCallListKey then uses it to toggle calls, so one key answers the
            // next queued call or, failing that, toggles.
            return execute(*w, FormAction::QueuedCallsAnswerNextAction);
        default:
            return false;
        }
    } catch (const std::exception& e) {
        EXCEPTION("ProcessGlobalKey", e.what());
        return false;
    }
}

void KP_ProcessQueueCallListCharKey(int key) {
    try {
        GP_LogFields({"KP_ProcessQueueCallListCharKey", "Key:" + GetKey(key)});
        // Enter is the only key with an effect on the queue calls; others are logged and dropped.
        if (TCallWindow* w = callWindow(); w != nullptr && key == kEnter)
            execute(*w, FormAction::QueueCallsAnswerAction);
    } catch (const std::exception& e) {
        EXCEPTION("KP_ProcessQueueCallListCharKey", e.what());
    }
}

bool KP_ProcessCurrentCallListKey(int key, TObject* displayObject) {
    constexpr const char* kName = "KP_ProcessCurrentCallListCharKey";
    try {
        GP_LogFields({kName, "Key:" + GetKey(key)});
        // Comes before the ActionEnabled tests below, so that they see the button states as this
        // call leaves them.
        callModelLinks().SetupToolButtonState();
        (void)displayObject;
        TCallWindow* w = callWindow();
        if (w == nullptr)
            return false;
        // Each alternative gives the dialling box the focus before its action runs.
        auto focusAndExecute = [w](FormAction action) {
            // A disabled action leaves the focus where it is. Without this test each failed
            // alternative would still pull the focus to the dialling box.
            if (!w->ActionEnabled(action))
                return false;
            w->FocusControl(FormControl::InternalDialingBox);
            return execute(*w, action);
        };
        switch (key) {
        case kEnter: {
            const TConsoleContext& c = context();
            // While a blind transfer is active, Enter is reported as used but does nothing, so a
            // repeated press cannot start a second transfer or fall through to clearing the call.
            if (c.CallEvents && c.CallEvents->BlindTransferActive) {
                GP_LogFields({"KP_ProcessCurrentCallListKey", "Already performing blind transfer - exiting"});
                return true;
            }
            // Enter takes the first of transfer, clear and answer that is enabled and runs. If
            // transfer is disabled, clear enabled and the window active, the call is cleared and
            // answer is not tried.
            if (focusAndExecute(FormAction::CallControlTransferAction))
                return true;
            // Clearing needs the console to be the active window; when it is not, Enter goes
            // straight on to answering.
            if (w->IsActiveWindow() && focusAndExecute(FormAction::CallControlClearAction))
                return true;
            return focusAndExecute(FormAction::CallControlAnswerAction);
        }
        case kDelete:
            return execute(*w, FormAction::CallControlReEstablishAction);
        case kAdd:
            return execute(*w, FormAction::CallControlToggleAction);
        case kSubtract: {
            const TConsoleContext& c = context();
            // The subtract key clears a call only while a consultation call is held; otherwise the
            // key is unhandled and no call is cleared.
            if (c.CallEvents && c.CallEvents->HeldConsultationCall != nullptr)
                return focusAndExecute(FormAction::CallControlClearAction);
            return false;
        }
        default:
            return false;
        }
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
        return false;
    }
}

// Works on the held calls with two keys: Enter retrieves, naming the held-call list as the
// component, and Delete re-establishes without naming a list.
bool KP_ProcessHoldListCharKey(int key, TObject* displayObject) {
    constexpr const char* kName = "KP_ProcessHoldListCharKey";
    try {
        GP_LogFields({kName, "Key:" + GetKey(key)});
        callModelLinks().SetupToolButtonState();
        (void)displayObject;
        TCallWindow* w = callWindow();
        if (w == nullptr)
            return false;
        if (key == kEnter)
            return execute(*w, FormAction::CallControlRetrieveAction,
                           WithComponent(WindowList::HoldQueueList));
        if (key == kDelete)
            return execute(*w, FormAction::CallControlReEstablishAction);
        return false;
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
        return false;
    }
}

// Enter retrieves with the same action as on the held calls; the component is what tells the
// action that the call comes from the parked devices.
bool KP_ProcessParkListCharKey(int key, TObject* displayObject) {
    constexpr const char* kName = "KP_ProcessParkListCharKey";
    try {
        GP_LogFields({kName, "Key:" + GetKey(key)});
        callModelLinks().SetupToolButtonState();
        (void)displayObject;
        TCallWindow* w = callWindow();
        if (w == nullptr || key != kEnter)
            return false;
        return execute(*w, FormAction::CallControlRetrieveAction,
                       WithComponent(WindowList::ParkedDevicesList));
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
        return false;
    }
}

void KP_ProcessSpeedDialListCharKey(int key) {
    constexpr const char* kName = "KP_ProcessSpeedDialListCharKey";
    try {
        GP_LogFields({kName, "Key:" + GetKey(key)});
        TCallWindow* w = callWindow();
        if (w == nullptr || key != kEnter)
            return;
        // Runs before the actions are tried, so that any menu state it sets is in place for them.
        w->SetSpeedDialMenuStatus();
        // Transfer, then consult, then a new call: each is tried only if the one before did not
        // run. Transfer gets the list as its component, while the other two get the selected entry
        // as their tag.
        if (execute(*w, FormAction::CallControlTransferAction, WithComponent(WindowList::SpeedDialListBox)))
            return;
        TLineList& lines = context().SpeedDialListBox;
        const int selected = lines.View().ItemIndex();
        // The index is checked at both ends because -1 means no selection and an index may reach
        // past the lines: with 3 lines only 0 to 2 give an entry. Otherwise the actions run with a
        // null tag.
        TObject* speedDial = selected >= 0 && selected < lines.Count() ? lines.Line(selected) : nullptr;
        if (!execute(*w, FormAction::CallControlConsultAction, WithTag(speedDial)))
            execute(*w, FormAction::CallControlCallAction, WithTag(speedDial));
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

// Shared by the three directories and by the contact list in the alternate-numbers frame. On Enter
// the first suitable action decides the result: if it fails to run, the later ones are not tried,
// unlike the speed dials.
bool KP_ProcessDirectoryKeyPress(TObject* displayObject, WindowList list, FormControl searchField, int key,
                                 TShiftState shift) {
    constexpr const char* kName = "KP_ProcessDirectoryKeyPress";
    try {
        GP_LogFields({kName, std::string("ListBox:") + WindowListName(list), "Key:" + GetKey(key),
                      "Shift:" + GetShift(shift)});
        TCallWindow* w = callWindow();
        if (w == nullptr)
            return false;
        if (key == kEnter) {
            // Sets the menu state for this entry first, since the choice below rests entirely on
            // which actions are enabled.
            w->SetDirectoryMenuStatus(displayObject);
            // An enabled BLF answer action blocks a plain call. With both enabled, consult and
            // transfer are tried next, and answering comes last.
            if (w->ActionEnabled(FormAction::CallControlCallAction) &&
                !w->ActionEnabled(FormAction::CallControlBLFAnswerAction)) {
                GP_LogFields({kName, "Call"});
                return execute(*w, FormAction::CallControlCallAction, WithTag(displayObject));
            }
            if (w->ActionEnabled(FormAction::CallControlConsultAction)) {
                GP_LogFields({kName, "Consult"});
                return execute(*w, FormAction::CallControlConsultAction, WithTag(displayObject));
            }
            if (w->ActionEnabled(FormAction::CallControlTransferAction)) {
                GP_LogFields({kName, "Transfer"});
                return execute(*w, FormAction::CallControlTransferAction, WithComponent(list));
            }
            if (w->ActionEnabled(FormAction::CallControlBLFAnswerAction)) {
                GP_LogFields({kName, "Answer"});
                return execute(*w, FormAction::CallControlBLFAnswerAction, WithComponent(list));
            }
            return false;
        }
        // Codes 37 to 40 are the four arrows. All are forwarded from a search field, but the arrow
        // routine uses just up and down and returns false for left and right.
        if (key >= kLeft && key <= kDown && searchField != FormControl::Other)
            return KP_ProcessSearchArrowKeyPress(displayObject, searchField, list, key, shift);
        return false;
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
        return false;
    }
}

bool KP_ProcessSearchArrowKeyPress(TObject* displayObject, FormControl searchField, WindowList list, int key,
                                   TShiftState shift) {
    try {
        (void)searchField;
        (void)shift;
        (void)displayObject;
        TCallWindow* w = callWindow();
        if (w == nullptr || (key != kUp && key != kDown))
            return false;
        TLineList& lines = context().List(list);
        // The focus moves to the list even when the selection is already at its end and cannot
        // move, in which case the key still counts as unhandled.
        w->FocusControl(FormControlOf(list));
        bool handled = false;
        const int index = lines.View().ItemIndex();
        if (key == kUp && lines.Count() > 0 && index > 0) {
            lines.View().SetItemIndex(index - 1);
            handled = true;
        } else if (key == kDown && lines.Count() > 0 && index < lines.Count() - 1) {
            lines.View().SetItemIndex(index + 1);
            handled = true;
        }
        // Called after the selection has changed, so the buttons are set up for the newly selected
        // line.
        callModelLinks().SetupToolButtonState();
        return handled;
    } catch (const std::exception& e) {
        EXCEPTION("KP_ProcessSearchArrowKeyPress", e.what());
        return false;
    }
}

// Works as a two-way switch: a directory showing its full view goes to the filter view of the
// selected call, and one showing a filter view goes back. With the busy lamp panel visible, the
// first press swaps BusyLampView for the filter's view and the next swaps it back.
void ToggleDirectoryGroups() {
    constexpr const char* kName = "ToggleDirectoryGroups";
    try {
        GP_LogFields({kName, "Enter"});
        TConsoleContext& c = context();
        TCallWindow* w = callWindow();
        if (c.G_DirectoryViews && w != nullptr) {
            TDirectoryViews& views = *c.G_DirectoryViews;
            // The full views are the starting targets, in the same order as the panel index below:
            // 0 busy lamp, 1 internal, 2 external. Only the visible entry is ever replaced.
            TContactSortList* targets[3] = {&views.BusyLampView, &views.InternalView, &views.ExternalView};
            TCallObject* call = nullptr;
            // The visible directory panel, by the panel order the keys use.
            const int visible = panelVisible(WindowPanel::BusyLampPanel)             ? 0
                                : panelVisible(WindowPanel::InternalExtensionsPanel) ? 1
                                                                                     : 2;
            const WindowList listBox = kDirectoryListBoxes[visible];
            bool proceed = true;
            // True only while the full view is shown. If a filter view is shown the whole lookup
            // is skipped, so the target stays the full view and no selected call is needed to go
            // back.
            if (views.ShownIn(listBox).View == targets[visible]) {
                WindowList focusedList;
                const FormControl focused = w->ActiveControl();
                // The short circuit matters: focusedList has no value until FormControlList
                // returns true.
                const bool callListFocused =
                    FormControlList(focused, focusedList) &&
                    (focusedList == WindowList::CallList || focusedList == WindowList::CurrentCallList ||
                     focusedList == WindowList::HoldQueueList);
                TLineList* lines = callListFocused ? &c.List(focusedList) : nullptr;
                const int selected = lines ? lines->View().ItemIndex() : -1;
                if (lines == nullptr || selected < 0 || selected >= lines->Count()) {
                    // Without a selected line in a focused call list there is no filter to choose,
                    // so the directory stays as it is.
                    proceed = false;
                } else if (const auto* line = AsCallLine(lines->Line(selected)); line && line->Call) {
                    call = line->Call;
                    // If the call's filter is not in the list, the target remains the full view
                    // already shown, and the comparison further down makes this a no-op.
                    if (c.G_CallFilterList)
                        if (const int index = c.G_CallFilterList->IndexOf(call->FilterRef); index >= 0) {
                            TCallFilter* filter = c.G_CallFilterList->At(index);
                            GP_LogFields({kName, "Call Filter", "FilterItemRef:" + filter->Name()});
                            targets[visible] = &filter->ViewFor(listBox);
                        }
                }
            }
            if (proceed) {
                TDirectoryViews::Shown& shown = views.ShownIn(listBox);
                if (shown.View != targets[visible]) {
                    const bool fullView = targets[visible] == &views.BusyLampView ||
                                          targets[visible] == &views.InternalView ||
                                          targets[visible] == &views.ExternalView;
                    // The view and its call are set before Populate, so the list is filled from
                    // the new view.
                    shown.View = targets[visible];
                    // Going back, the view remembers no call.
                    shown.View->FilterCall = fullView ? nullptr : call;
                    views.Populate(listBox);
                }
                GP_LogFields({kName, "Exit"});
            }
        }
        if (c.G_Operator_Registry && w != nullptr) {
            TRegistryObject& s = *c.G_Operator_Registry;
            // Runs even if the directory did not change, so the saved filter settings follow the
            // check marks flipped in boundKey.
            s.BLFFilterOn = w->ActionChecked(FormAction::BLFToggleCallFilterAction);
            s.INTFilterOn = w->ActionChecked(FormAction::INTToggleCallFilterAction);
            s.EXTFilterOn = w->ActionChecked(FormAction::EXTToggleCallFilterAction);
            w->SetFilterButtonStates();
        }
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

} // namespace console
