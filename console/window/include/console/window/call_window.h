// What the call-control routines, the dial key and the keyboard routines ask of the main window
// beyond the model's window services: its actions by name, which control has the focus, the
// click handlers they rerun, and the dial key's own state. The main window implements it; tests
// use a small host. The window is found through the console context's window service, which the
// main window also implements. Main thread only.
#pragma once

#include <any>
#include <cstdint>
#include <string>

#include "console/model/app_timer.h"
#include "console/model/call_events.h"
#include "console/model/line_list.h"

namespace console {

class TObject;

// The shift state of a key: the class library's set, bits 0 to 6.
enum TShiftFlag : uint8_t {
    ssShift = 1 << 0,
    ssAlt = 1 << 1,
    ssCtrl = 1 << 2,
    ssLeft = 1 << 3,
    ssRight = 1 << 4,
    ssMiddle = 1 << 5,
    ssDouble = 1 << 6,
};
using TShiftState = uint8_t;

// The main window's actions the keys and the routines execute (control names).
enum class FormAction {
    QueueCallsAnswerAction,
    QueuedCallsAnswerNextAction,
    CallControlAnswerAction,
    CallControlClearAction,
    CallControlTransferAction,
    CallControlConsultAction,
    CallControlCallAction,
    CallControlBLFAnswerAction,
    CallControlRetrieveAction,
    CallControlReEstablishAction,
    CallControlToggleAction,
    CallControlRecordAction,
    CallControlHoldAction,
    CallControlHoldWithNotesAction,
    HoldDetailsAction,
    CallControlStartConferenceAction,
    CallControlConferenceAction,
    CallControlParkAction,
    PersonalCallParkAction,
    CallControlCamponAction,
    CallControlPageAction,
    BLFToggleContactsAction,
    INTToggleContactsAction,
    EXTToggleContactsAction,
    BLFToggleCallFilterAction,
    INTToggleCallFilterAction,
    EXTToggleCallFilterAction,
    ViewAllQueuesAction,
    ViewIndividualQueuesAction,
    ViewSpeedDialAction,
    ContactsViewAlternateNumbersAction,
    ContactsPropertiesAction,
    DisplayCamponCallsAction,
    ViewPageResponseAction,
};
const char* FormActionName(FormAction action);

// The controls whose focus the keys test, by control name.
enum class FormControl {
    Other,
    BusyLampList,
    InternalDirectoryListBox,
    ExternalNumbersList,
    BLFSearch1Edit,
    BLFSearch2Edit,
    BLFSearch3Edit,
    BLFSearch4Edit,
    BLFSearch5Edit,
    BLFSearch6Edit,
    IntSearch1Edit,
    IntSearch2Edit,
    IntSearch3Edit,
    IntSearch4Edit,
    IntSearch5Edit,
    IntSearch6Edit,
    ExtSearch1Edit,
    ExtSearch2Edit,
    ExtSearch3Edit,
    ExtSearch4Edit,
    ExtSearch5Edit,
    ExtSearch6Edit,
    InternalDialingBox,
    CallList,
    CurrentCallList,
    HoldQueueList,
    ParkedDevicesList,
    SpeedDialListBox,
    QueuesListBox,
};
const char* FormControlName(FormControl control);
// The list a list control shows; false for the edits and other controls.
bool FormControlList(FormControl control, WindowList& list);
FormControl FormControlOf(WindowList list);

// The click handlers the keys run again.
enum class FormHandler {
    BusyLampLabelClick,
    InternalExtensionsLabelClick,
    ExternalExtensionsLabelClick,
    CallListClick,
    CurrentCallListClick,
    HoldQueueListClick,
};

// What an execution hands its action: the list that is its component (none: the action's own
// default), and the entry or speed dial in its tag.
struct ActionArgs {
    bool hasComponent = false;
    WindowList component = WindowList::CurrentCallList;
    // The action itself is the component (the toggle actions run by a function key).
    bool selfComponent = false;
    TObject* tag = nullptr;
};
inline ActionArgs WithComponent(WindowList list) {
    ActionArgs a;
    a.hasComponent = true;
    a.component = list;
    return a;
}
inline ActionArgs WithTag(TObject* entry) {
    ActionArgs a;
    a.tag = entry;
    return a;
}

// The dial key's state (one per program, kept by the main window).
struct TDialKeyState {
    // The dial key is running; a nested key does nothing.
    bool ProcessingDialKey = false;
    // A first dial key armed a transfer; a second one within the delay makes it blind.
    bool WaitForBlindXFer = false;
    // The digits, "#" and "*" of the last dial key that got as far as the destination.
    std::string LastDialledNumber;
    // The monitored device dialled last, as the call events see it (their LastDialledDevice).
    TDialledDevice DialledDevice;
};

class TCallWindow : public TAppTimerRoutines {
public:
    // Actions: enabled state (after the action's update), execution when enabled (true when it
    // ran), checked state.
    virtual bool ActionEnabled(FormAction action) = 0;
    virtual bool ExecuteAction(FormAction action, const ActionArgs& args = {}) = 0;
    virtual bool ActionChecked(FormAction action) const = 0;
    virtual void SetActionChecked(FormAction action, bool checked) = 0;

    // The main window's focused control, and giving a control the focus.
    virtual FormControl ActiveControl() const = 0;
    virtual void FocusControl(FormControl control) = 0;
    // The main window is the active window.
    virtual bool IsActiveWindow() const = 0;
    virtual void RunHandler(FormHandler handler) = 0;
    // The entry selected in the focused directory list (GP_SelectedDisplayObject), or none.
    virtual TObject* SelectedEntry() = 0;
    // The presence warning window is showing with the focus on the contact list of its
    // alternate-numbers frame.
    virtual bool PresenceWarningListFocused() const { return false; }
    // The enabled states of the directory's and the speed dials' menu actions for the entry, and
    // the filter buttons after a filter toggle (the contact and directory units').
    virtual void SetDirectoryMenuStatus(TObject* /*entry*/) {}
    virtual void SetSpeedDialMenuStatus() {}
    virtual void SetFilterButtonStates() {}

    TDialKeyState DialKey;

    // The application timer's view of the dial key.
    bool DialKeyProcessing() const override { return DialKey.ProcessingDialKey; }
    bool WaitForBlindXFer() const override { return DialKey.WaitForBlindXFer; }
    void ClearWaitForBlindXFer() override { DialKey.WaitForBlindXFer = false; }
    // The consultation-transfer timer's call: Enter with the kept destination, as a consultation.
    void ProcessDialKey(int key, const std::string& number) override;
};

// The main window of the program's console context as a call window; none without one.
TCallWindow* callWindow();

} // namespace console
