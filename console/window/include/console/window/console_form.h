// The console's main window: its controls and actions (named as the model and the key routines
// know them), its start-up and shutdown, and the routing of everything that reaches it without
// the operator's own action: the agent's events, the CT driver's callbacks, the messages posted
// to it and the application-wide key hook. It is the model's window (ConsoleWindow) and shows
// the console context's lists. Main (GUI) thread only, except PostMessage.
#pragma once

#include <QMainWindow>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console/model/app_timer.h"
#include "console/model/connection_management.h" // kConsoleVersion
#include "console/model/message_boxes.h"
#include "console/model/operator_events.h"
#include "console/model/window_services.h"
#include "console/window/dial_key.h"
#include "console/window/keys.h"

class QLabel;
class QProgressBar;
class QWidget;

namespace platform {
class Registry;
}
namespace platform::ui {
class Action;
class ActionList;
class KeyFilter;
class StatusBar;
struct KeyStroke;
} // namespace platform::ui

struct CTLineEventRecord;
struct CTEnvironmentRecord;
struct CTConfirmationRecord;

namespace console {

class TConsoleContext;
class TObject;
class TCallFilter;
class TFilterAlignEdit;
class TLineListView;
class TStringConstantsForm;
class TTSAPI;
class TWebStyleLabel;
class TLoginForm;
class TUnavailableForm;
class TConsoleFormPaging;
namespace agent {
class TQDXAgent;
}

// The results of Initialize_App.
enum class InitResult : int { Success = 0, Unknown = -1, CTDriver = 1, Operator = 2 };

// What the program lets the window reach beyond the context: the settings store, the CT driver
// binding to make (none: the driver cannot be created) and the agent to make. Tests replace them.
struct ConsoleFormEnvironment {
    platform::Registry* registry = nullptr;
    std::function<std::unique_ptr<TTSAPI>()> makeTSAPI;
    std::function<std::unique_ptr<agent::TQDXAgent>()> makeAgent;
    // The operating system's platform id for the driver choice (2: the TAPI 2.x driver).
    int platformId = 2;
};

// The CT driver to log in to: the only driver found; of two, the TAPI 2.x driver on Windows NT
// (platform id 2) and the TAPI 1.4 driver on Windows 9x (1); of none, the registered name.
std::string ChooseCTDriver(const std::vector<std::string>& found, int platformId,
                           const std::string& registered);

// The key codes whose repeated characters are swallowed (80, "P", only with Ctrl).
bool IsCallControlKey(int code, bool ctrl);

class TConsoleForm : public QMainWindow,
                     public ConsoleWindow,
                     public ConsoleMessageBoxes,
                     public OperatorEventSink {
public:
    // Builds the controls and actions; FormCreate does the rest of the start.
    TConsoleForm(TConsoleContext& context, platform::EventLoop& mainLoop, ConsoleFormEnvironment environment,
                 QWidget* parent = nullptr);
    // FormDestroy: writes the settings back and runs UnInitialize_App.
    ~TConsoleForm() override;
    TConsoleForm(const TConsoleForm&) = delete;
    TConsoleForm& operator=(const TConsoleForm&) = delete;

    // Start-up and shutdown.
    // False when Initialize_App failed: its box has been shown and the program ends.
    bool FormCreate();
    InitResult Initialize_App();
    void UnInitialize_App();
    // Writes the settings back and runs UnInitialize_App (once; the destructor runs it too).
    void FormDestroy();
    // The close question; true when the window may close.
    bool FormCloseQuery();
    void FormClose();
    void FileLoginActionExecute();
    void FileLogoutActionExecute();
    void SelectServerActionExecute(WindowAction pressed);
    void OptionsPreferencesActionExecute();
    void OnRuntimeThreadTerminate();

    // Event routing.
    void OperatorEvent(int32_t event);
    void Run(OperatorEventRoutine routine) override;
    void CallDeviceEvent(const CTLineEventRecord* record);
    void OnCTIEnvEvent(const CTEnvironmentRecord* record);
    void OnCTIConfEvent(const CTConfirmationRecord* record);
    void OnCTIDebugEvent(int32_t level, const std::string& text);
    void LogCommsError(const std::string& text);
    void LogCommsDebug(const std::string& text);
    void WMRECONNECTSERVER(PostedMessage& message);
    void WMSHOWSALUTATIONFORM(PostedMessage& message);
    void WMLOGINUSER(PostedMessage& message);
    // The key hook; true when the key was handled (the focused control does not get it).
    bool ApplicationEvents1Message(const platform::ui::KeyStroke& key);
    void ApplicationEvents1Activate();
    void ApplicationEvents1Deactivate();
    void CheckNumLockState();
    void ResetNumLockState();

    // The routine of an agent event that another unit provides (the connection, status and
    // record-change events); replaces the built-in routing of that event.
    void SetEventRoutine(OperatorEventRoutine routine, std::function<void()> run);
    // The agent's comms text with the login password (plain and scrambled) masked.
    std::string MaskedCommsText(std::string text) const;

    // Hooks of the units that work with the window: the login request (the connection unit),
    // the refresh of the call-control actions and the selected directory entry (window state).
    std::function<void()> LoginToServer;
    std::function<void()> RefreshCallControls;
    std::function<TObject*()> SelectedDisplayObject;

    // The handler of a posted message whose handling belongs to another unit of the window
    // (call messages, paging, the device snapshot); replaces any handler set before.
    using MessageHandler = std::function<void(PostedMessage&)>;
    void SetMessageHandler(WindowMessage message, MessageHandler handler);
    // Runs the handler of a message now (what the posted message does when its turn comes).
    void DispatchMessage(PostedMessage& message);

    // The controls the other units of the window use.
    platform::ui::Action* FindAction(const std::string& name) const;
    platform::ui::Action* ActionOf(WindowAction action) const;
    TLineListView* ListView(WindowList list) const;
    TFilterAlignEdit* Edit(WindowEdit edit) const;
    TLoginForm* LoginForm() const { return loginForm_.get(); }
    TUnavailableForm* UnavailableForm() const { return unavailableForm_.get(); }
    // The paging unit (a child of the window).
    TConsoleFormPaging* Paging() const { return paging_; }
    TConsoleContext& Context() const { return context_; }
    // The CT driver binding; none with server-based call control.
    TTSAPI* TSAPIObj() const { return tsapi_.get(); }
    platform::ui::StatusBar* StatusBar() const { return statusBar_; }
    QProgressBar* DownloadProgressBar() const { return downloadProgressBar_; }
    // The dialling box shows one of the four status captions (Busy, Failed, ...).
    bool DialingBoxShowsStatusCaption() const;
    // The focused control is in the main window (or in the presence warning's alternates list).
    bool ConsoleHasKeyFocus() const;

    // Queued, current and held calls; queues, busy lamps, directories, park devices, speed dials.
    TLineListView* CallList = nullptr;
    TLineListView* CurrentCallList = nullptr;
    TLineListView* HoldQueueList = nullptr;
    TLineListView* QueuesListBox = nullptr;
    TLineListView* BusyLampList = nullptr;
    TLineListView* InternalDirectoryListBox = nullptr;
    TLineListView* ExternalNumbersList = nullptr;
    TLineListView* ParkedDevicesList = nullptr;
    TLineListView* SpeedDialListBox = nullptr;

    // Set by the client-version check once the upgrade program runs: closing asks nothing.
    bool CloseForUpgrade = false;
    // The operator settings dialog (the dialogs' unit sets it).
    std::function<void()> OptionsPreferences;

    // Fields of the window beyond its controls.
    bool FormCreating = false;
    bool RuntimeThreadActive = false;
    uint16_t SavedNumLockState = 0;
    bool FlashImageToggle = false;

    // ConsoleWindow.
    void PostMessage(PostedMessage message) override;
    std::string ConsoleText(std::string_view english) const override;
    bool ActionEnabled(WindowAction action) const override;
    void SetActionEnabled(WindowAction action, bool enabled) override;
    bool ActionVisible(WindowAction action) const override;
    void SetActionVisible(WindowAction action, bool visible) override;
    bool ActionChecked(WindowAction action) const override;
    void SetActionChecked(WindowAction action, bool checked) override;
    void ExecuteAction(WindowAction action) override;
    void SetActionShortCut(WindowAction action, const std::string& shortCut) override;
    void SetActionImageIndex(WindowAction action, int index) override;
    std::string EditText(WindowEdit edit) const override;
    void SetEditText(WindowEdit edit, const std::string& text) override;
    void ClearEdit(WindowEdit edit) override;
    bool ImageVisible(WindowImage image) const override;
    void SetImageVisible(WindowImage image, bool visible) override;
    int PanelWidth(WindowPanel panel) const override;
    int PanelHeight(WindowPanel panel) const override;
    bool PanelVisible(WindowPanel panel) const override;
    int WindowWidth() const override { return width(); }
    int WindowHeight() const override { return height(); }
    std::string ControlCaption(WindowControl control) const override;
    void SetControlCaption(WindowControl control, const std::string& caption) override;
    std::string StatusPanelText(int panel) const override;
    void SetStatusPanelText(int panel, const std::string& text) override;
    void SetStatusPanelBevelLowered(int panel, bool lowered) override;
    ProgressBarState Progress() const override;
    void SetProgress(const ProgressBarState& state) override;
    void ProgressStepBy(int delta) override;
    void Refresh() override;
    void SetHourGlass(bool on) override;
    bool IsMinimized() const override;
    void Restore() override;
    bool ApplicationActive() const override;
    void SendShiftKeyUp() override {}
    void BringToFront() override;
    bool FormExists(WindowForm form) const override;
    bool FormVisible(WindowForm form) const override;
    ModalResult ShowFormModal(WindowForm form) override;
    void CloseForm(WindowForm form, ModalResult result) override;
    void FreeForm(WindowForm form) override;
    void LoginFormEnableControls() override;
    void LoginFormDisableControls() override;
    LoginFormDetails LoginDetails() const override;
    void LoginFormClearPassword() override;
    void LoginFormClearExtensions() override;
    void SetMainMenuEnabled(bool enabled) override;
    void SetDirectoryControlsEnabled(bool searchEdits, bool contactActions, bool parkViewActions) override;
    void RefreshRecordingState() override;
    void SetChangedPhoneSettingsText(const std::string& text) override { changedPhoneSettingsText_ = text; }
    void MinimizeApplication() override;
    void Beep() override;
    void StopSound() override {}
    void ExecRingTimer() override {}
    void HoldQueueListClick() override {}
    std::string StrippedNumberText() const override { return strippedNumber_; }
    void SetStrippedNumberText(const std::string& text) override { strippedNumber_ = text; }
    int32_t CodeFormCallID() const override { return -1; }
    bool RebindParkAction(WindowAction from, WindowAction to) override;
    std::string ShownQueue() const override;
    bool DiallingRecordActive(int32_t& callIdentifier) const override;
    // What the window-state routines read and set besides the actions' states.
    void ClearActionTag(WindowAction action) override;
    void SetActionHint(WindowAction action, const std::string& hint) override;
    bool PanelContainsFocus(WindowPanel panel) const override;
    bool EditFocused(WindowEdit edit) const override;
    bool ControlKeyDown() const override;
    void ProcessCallRecordingState() override;

    // ConsoleMessageBoxes.
    ModalResult ShowInformation(const std::string& text, TMsgDlgButtons buttons) override;
    ModalResult ShowQuestion(const std::string& caption, const std::string& text, TMsgDlgButtons buttons,
                             TMsgDlgBtn defaultButton) override;
    bool ShowPendingBox(const std::string& text) override;
    void ClosePendingBox() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void makeDisplayColumns();
    void ctrlKeyChanged(bool down);
    bool charTyped(char c, bool repeat, bool shift, TObject* selected);
    void buildActions();
    QWidget* buildCallPanel(QWidget* parent);
    QWidget* buildContactPanel(QWidget* parent);
    QWidget* buildBottomPanel(QWidget* parent);
    QWidget* findControl(const char* name) const;
    void installServices();
    void removeServices();
    bool inActiveWindow() const;

    TConsoleContext& context_;
    platform::EventLoop& mainLoop_;
    ConsoleFormEnvironment environment_;
    platform::ui::ActionList* actions_ = nullptr;
    platform::ui::StatusBar* statusBar_ = nullptr;
    QProgressBar* downloadProgressBar_ = nullptr;
    std::map<WindowEdit, TFilterAlignEdit*> edits_;
    std::map<WindowList, TLineListView*> lists_;
    std::map<WindowMessage, MessageHandler> handlers_;
    std::map<OperatorEventRoutine, std::function<void()>> routines_;
    std::unique_ptr<TStringConstantsForm> stringConstants_;
    std::unique_ptr<TLoginForm> loginForm_;
    std::unique_ptr<TUnavailableForm> unavailableForm_;
    TConsoleFormPaging* paging_ = nullptr; // a child of the window
    std::unique_ptr<platform::ui::KeyFilter> keyFilter_;
    std::unique_ptr<TTSAPI> tsapi_;
    std::unique_ptr<agent::TQDXAgent> agent_;
    // The messages posted while the window lives; a handler never runs after its end.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::string changedPhoneSettingsText_;
    std::string strippedNumber_;
    TAppTimerRoutines appTimerRoutines_;
    bool initFailed_ = false;
    bool numLockNoted_ = false;
    bool pendingBoxOpen_ = false;
    bool closing_ = false;
    bool destroyed_ = false;
};

// The program's main window (the window of the console context's services), or nullptr.
TConsoleForm* ConsoleForm();

} // namespace console
