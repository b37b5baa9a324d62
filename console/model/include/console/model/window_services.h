// What the console's model asks of the console window: its named controls (actions, edits,
// images, panels, labels, header controls, status bar, progress bar), its forms, its text table
// and the messages posted to it. The window implements ConsoleWindow; tests use a fake. The
// lists the window shows are models of the console context (line_list.h), not window controls.
//
// Every operation belongs to the main thread (the window's thread), except PostMessage, which
// any thread may call. Workers that need a window step post it (architecture rule 2).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/lists/object.h"
#include "console/model/line_list.h"

namespace platform {
class EventLoop;
}

namespace console {

// The results of modal windows and boxes, with the class library's values.
enum class ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7
};

// Window messages posted to the main window, WM_USER + n.
inline constexpr uint32_t WM_USER = 0x0400;
enum class WindowMessage : uint32_t {
    WM_RETRIEVECALL = WM_USER + 1,
    WM_COMPLETECALL = WM_USER + 2,
    WM_BLINDXFERCALL = WM_USER + 3,
    WM_ANSWERNEXTCALL = WM_USER + 4,
    WM_SNAPSHOTDEVICE = WM_USER + 5,
    WM_ANSWERCALL = WM_USER + 6,
    WM_RECONNECTSERVER = WM_USER + 7,
    WM_SHOWSALUTATIONFORM = WM_USER + 8,
    WM_LOGINUSER = WM_USER + 9,
    WM_USERRECALL = WM_USER + 10,
    WM_CALLTONECHANGE = WM_USER + 11,
    WM_SHOWXMLMSGFORM = WM_USER + 12,
    WM_ASSIGNCALLSTATE = WM_USER + 13,
    WM_PARKNPAGE = WM_USER + 14,
    WM_PROCESSPAGERESPONSE = WM_USER + 15,
    WM_MAKECALL = WM_USER + 16,
    WM_PAGEACTION = WM_USER + 17,
    WM_HOLDNOTESACTION = WM_USER + 18,
};

// The completion handed to the window with WM_COMPLETECALL, WM_BLINDXFERCALL and WM_MAKECALL;
// the message's handler owns it.
class TCompleteCallInfo : public TObject {
public:
    int32_t CallID = 0;   // server call ID
    std::string QueueRef; // service-queue reference
    std::string DestinationNumber;
    int32_t CompletionType = 0; // sent unchanged in the call-completion request
};

// One posted message: two integer parameters, and an object that is either handed over with
// the message (`owned`, freed by the handler) or only referred to (`object`).
struct PostedMessage {
    WindowMessage message = WindowMessage::WM_LOGINUSER;
    int64_t wParam = 0;
    int64_t lParam = 0;
    std::unique_ptr<TObject> owned;
    TObject* object = nullptr;
};

// The actions the model sets, each the window's action of the same name (objectName).
#define CONSOLE_WINDOW_ACTIONS(X)                                                                            \
    X(FileLoginAction)                                                                                       \
    X(FileLogoutAction)                                                                                      \
    X(ConnectionPrimaryServerAction)                                                                         \
    X(ConnectionAlternateServerAction)                                                                       \
    X(DisplayCamponCallsAction)                                                                              \
    X(CallControlRecordAction)                                                                               \
    X(RetractLastPageMsgAction)                                                                              \
    X(CallControlCamponAction)                                                                               \
    X(CallControlParkAction)                                                                                 \
    X(PersonalCallParkAction)                                                                                \
    X(CallParkViewAllAction)                                                                                 \
    X(CallParkViewMyAction)                                                                                  \
    X(ViewQueueStatsAction)                                                                                  \
    X(ContactsAddContactAction)                                                                              \
    X(ContactsDeleteContactAction)                                                                           \
    X(ContactsRemoveFromBLFAction)                                                                           \
    X(ContactsAddNumberToBLFAction)                                                                          \
    X(ContactsDeleteNumberAction)                                                                            \
    X(EmergencyAction)                                                                                       \
    X(CallControlAnswerAction)                                                                               \
    X(CallControlClearAction)                                                                                \
    X(CallControlTransferAction)                                                                             \
    X(CallControlRetrieveAction)                                                                             \
    X(CallControlToggleAction)                                                                               \
    X(CallControlReEstablishAction)                                                                          \
    X(CallControlHoldWithNotesAction)                                                                        \
    X(CallControlHoldAction)                                                                                 \
    X(CallControlStartConferenceAction)                                                                      \
    X(CallControlConferenceAction)                                                                           \
    X(CallControlPageAction)                                                                                 \
    X(CallControlTransferToVoicemailAction)                                                                  \
    X(CallControlConsultAction)                                                                              \
    X(CallControlCallAction)                                                                                 \
    X(CallControlBLFAnswerAction)                                                                            \
    X(BlindTransferAction)                                                                                   \
    X(BLFClearAction)                                                                                        \
    X(ContactsPropertiesAction)                                                                              \
    X(ContactsSendEMailAction)                                                                               \
    X(ContactsViewAlternateNumbersAction)                                                                    \
    X(ContactsViewMeetingsAction)                                                                            \
    X(ViewPageResponseAction)                                                                                \
    X(HoldDetailsAction)                                                                                     \
    X(StatusMessagesAction)                                                                                  \
    X(StatusPresenceAction)                                                                                  \
    X(StatusCallsAction)                                                                                     \
    X(AddSpeedAction)                                                                                        \
    X(EditSpeedDialAction)                                                                                   \
    X(DeleteSpeedDialAction)                                                                                 \
    X(BLFToggleCallFilterAction)                                                                             \
    X(INTToggleCallFilterAction)                                                                             \
    X(EXTToggleCallFilterAction)                                                                             \
    X(BLFToggleContactsAction)                                                                               \
    X(INTToggleContactsAction)                                                                               \
    X(EXTToggleContactsAction)

enum class WindowAction {
#define CONSOLE_WINDOW_ACTION(name) name,
    CONSOLE_WINDOW_ACTIONS(CONSOLE_WINDOW_ACTION)
#undef CONSOLE_WINDOW_ACTION
};

// The action's name, as the window names its action ("FileLoginAction" ...).
const char* WindowActionName(WindowAction action);

// Menu items that the window-state routines set apart from their actions.
enum class WindowMenuItem { ShowParkDevicesPopupMenuItem, CallsInProgressClear, RemoveNumberFromBLF1 };

enum class WindowEdit {
    txtLastparkLocation,
    LastCallParkedForEdit,
    InternalDialingBox,
    // The six search edits of each directory, numbered 1 to 6 from the first.
    BusyLampSearch1,
    BusyLampSearch2,
    BusyLampSearch3,
    BusyLampSearch4,
    BusyLampSearch5,
    BusyLampSearch6,
    InternalSearch1,
    InternalSearch2,
    InternalSearch3,
    InternalSearch4,
    InternalSearch5,
    InternalSearch6,
    ExternalSearch1,
    ExternalSearch2,
    ExternalSearch3,
    ExternalSearch4,
    ExternalSearch5,
    ExternalSearch6,
};

enum class WindowImage { OpPhoneOn, OpPhoneOOSImage };

// Panels whose sizes are the defaults of the panel-size settings, and the directory panels.
enum class WindowPanel {
    CallListPanel,
    SpeedDialPanel,
    ParkDevicesPanel,
    QueueListPanel,
    LeftBasePanel,
    ContactBasePanel,
    TopBaseSplitterPanel,
    BusyLampPanel,
    InternalExtensionsPanel,
    ExternalExtensionsPanel,
};

// The controls a function key selects: three labels and the first section of five headers.
enum class WindowControl {
    None,
    BusyLampLabel,
    InternalExtensionsLabel,
    ExternalExtensionsLabel,
    HeldCallsHeaderControl,
    SpeedDialHeaderControl,
    ActiveCallsHeaderControl,
    CallListHeaderControl,
    QueueListHeaderControl,
};

// The small windows of the console window's subsystem that the model shows, reads or closes.
enum class WindowForm {
    LoginForm,
    ChangedPhoneSettingsForm,
    SpeedDialForm,
    UnavailableForm,
    HoldForm,
    CodeForm
};

// What the login window holds.
struct LoginFormDetails {
    std::string LoginName, Password, Extension;
    std::string PhoneType; // the phone-type text ("Handset", "Headset", ...)
};

struct ProgressBarState {
    int minimum = 0, maximum = 100, position = 0, step = 1;
    bool visible = false;
};

class ConsoleWindow {
public:
    virtual ~ConsoleWindow() = default;

    // Thread safe. Queues the message for the window's handler on the main thread.
    virtual void PostMessage(PostedMessage message) = 0;

    // The console text table: the translation of an English text (the text itself when the
    // table has none).
    virtual std::string ConsoleText(std::string_view english) const = 0;

    // Actions.
    virtual bool ActionEnabled(WindowAction action) const = 0;
    virtual void SetActionEnabled(WindowAction action, bool enabled) = 0;
    virtual bool ActionVisible(WindowAction action) const = 0;
    virtual void SetActionVisible(WindowAction action, bool visible) = 0;
    virtual bool ActionChecked(WindowAction action) const = 0;
    virtual void SetActionChecked(WindowAction action, bool checked) = 0;
    virtual void ExecuteAction(WindowAction action) = 0;
    // A shortcut text as the class library writes it ("Ctrl+F5").
    virtual void SetActionShortCut(WindowAction action, const std::string& shortCut) = 0;
    virtual void SetActionImageIndex(WindowAction action, int index) = 0;

    // Edits. ClearEdit empties the edit without running its change handler.
    virtual std::string EditText(WindowEdit edit) const = 0;
    virtual void SetEditText(WindowEdit edit, const std::string& text) = 0;
    virtual void ClearEdit(WindowEdit edit) = 0;

    virtual bool ImageVisible(WindowImage image) const = 0;
    virtual void SetImageVisible(WindowImage image, bool visible) = 0;

    virtual int PanelWidth(WindowPanel panel) const = 0;
    virtual int PanelHeight(WindowPanel panel) const = 0;
    virtual bool PanelVisible(WindowPanel panel) const = 0;
    virtual int WindowWidth() const = 0;
    virtual int WindowHeight() const = 0;

    // Labels and header sections.
    virtual std::string ControlCaption(WindowControl control) const = 0;
    virtual void SetControlCaption(WindowControl control, const std::string& caption) = 0;

    // Status bar (panels 0 to 3) and the download progress bar kept over panel 3.
    virtual std::string StatusPanelText(int panel) const = 0;
    virtual void SetStatusPanelText(int panel, const std::string& text) = 0;
    virtual void SetStatusPanelBevelLowered(int panel, bool lowered) = 0;
    virtual ProgressBarState Progress() const = 0;
    virtual void SetProgress(const ProgressBarState& state) = 0;
    virtual void ProgressStepBy(int delta) = 0;
    // Repaints the main window now.
    virtual void Refresh() = 0;

    // The hour-glass over the whole application.
    virtual void SetHourGlass(bool on) = 0;

    // The application: restore when minimised, bring to the front.
    virtual bool IsMinimized() const = 0;
    virtual void Restore() = 0;
    virtual bool ApplicationActive() const = 0;
    virtual void SendShiftKeyUp() = 0;
    virtual void BringToFront() = 0;

    // Small windows.
    virtual bool FormExists(WindowForm form) const = 0;
    virtual bool FormVisible(WindowForm form) const = 0;
    virtual ModalResult ShowFormModal(WindowForm form) = 0;
    virtual void CloseForm(WindowForm form, ModalResult result) = 0;
    virtual void FreeForm(WindowForm form) = 0;
    // The login window's two edits, two combo boxes and three buttons.
    virtual void LoginFormEnableControls() = 0;
    virtual void LoginFormDisableControls() = 0;
    // The text of the changed-phone-settings window (made when there is none), put there before
    // it is shown.
    virtual void SetChangedPhoneSettingsText(const std::string& text) = 0;
    // The login window's fields; the password is cleared once the login has been sent.
    virtual LoginFormDetails LoginDetails() const = 0;
    virtual void LoginFormClearPassword() = 0;
    // Empties the login window's extension list (it is filled again for another server).
    virtual void LoginFormClearExtensions() = 0;
    // The main menu bar, while a server switch runs.
    virtual void SetMainMenuEnabled(bool enabled) = 0;
    // The eighteen search edits of the three directories, the contact actions and the four
    // park-view actions, as the login and the logout set them.
    virtual void SetDirectoryControlsEnabled(bool searchEdits, bool contactActions, bool parkViewActions) = 0;
    // The record action's picture follows the call recording timer again.
    virtual void RefreshRecordingState() = 0;

    // What the call lines need of the window besides its lists.
    virtual void MinimizeApplication() = 0;
    virtual void Beep() = 0;
    // Stops any sound that plays.
    virtual void StopSound() = 0;
    // The ring routine: plays the queued-call ring once when calls wait.
    virtual void ExecRingTimer() = 0;
    // The held list's click handling (call-filter, park and tool-button displays).
    virtual void HoldQueueListClick() = 0;
    // The number the operator dialled last with digits stripped; cleared when the current
    // calls are gone.
    virtual std::string StrippedNumberText() const = 0;
    virtual void SetStrippedNumberText(const std::string& text) = 0;
    // The server call ID the code-entry window waits for (-1: none).
    virtual int32_t CodeFormCallID() const = 0;
    // The item of the call-control tool bar bound to `from` is bound to `to`; false when no
    // item is bound to `from`.
    virtual bool RebindParkAction(WindowAction from, WindowAction to) = 0;
    // The queue whose calls the queued-calls list shows: its reference, or the "All Queues" text.
    virtual std::string ShownQueue() const = 0;
    // True when a dialling record exists and is active; `callIdentifier` then holds its call.
    virtual bool DiallingRecordActive(int32_t& callIdentifier) const = 0;

    // What the window-state routines read and set besides the actions' states. The defaults
    // stand for a window without these controls.
    // The object the action's next execution works on is dropped (its Tag set to 0).
    virtual void ClearActionTag(WindowAction) {}
    virtual void SetActionHint(WindowAction, const std::string&) {}
    virtual void SetMenuItemEnabled(WindowMenuItem, bool) {}
    virtual bool MenuItemVisible(WindowMenuItem) const { return false; }
    virtual void SetMenuItemVisible(WindowMenuItem, bool) {}
    // The menu item runs `action` from now on.
    virtual void SetMenuItemAction(WindowMenuItem, WindowAction) {}
    // The focus is in the panel (on one of its controls), or on the edit.
    virtual bool PanelContainsFocus(WindowPanel) const { return false; }
    virtual bool EditFocused(WindowEdit) const { return false; }
    // The Ctrl key is held down at this moment.
    virtual bool ControlKeyDown() const { return false; }
    // The queued-calls pop-up menu's update, run with no sender.
    virtual void QueuedCallsPopupActionBarExPopup() {}
    // The recording controls follow the selected call's recording state.
    virtual void ProcessCallRecordingState() {}
    // The park panel refills its lines from the shown park devices by its checked view; false
    // for a window without one (the lines then show every shown park device).
    virtual bool PopulateParkDeviceList() { return false; }
};

// The console's services, set by the main window at start (before any worker runs) and
// cleared at its end; read from any thread afterwards. They belong to the console context.
class ConsoleMessageBoxes;
class ConsoleDialogs;
class TCallWindow;
struct ConsoleServices {
    platform::EventLoop* mainLoop = nullptr; // the main thread's loop
    ConsoleWindow* window = nullptr;
    // What the window's call routines, dial key and keys ask of it (console/window/call_window.h);
    // none: the window itself when it is one.
    TCallWindow* callWindow = nullptr;
    ConsoleDialogs* dialogs = nullptr;
    ConsoleMessageBoxes* messageBoxes = nullptr;
    // The switch to another server (connection management): the target server's action, the
    // other server's action, the target server's name.
    std::function<void(WindowAction target, WindowAction other, const std::string& server)> swapServers;
};
// The services of the program's console context.
ConsoleServices& consoleServices();
// The current context's window; none without a context or a window.
ConsoleWindow* consoleWindow();
// The console text table's translation of an English text; the text itself without a window.
std::string GP_ConsoleText(std::string_view english);

} // namespace console
