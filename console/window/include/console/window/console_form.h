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
#include "console/pictures/console_pictures.h"
#include "console/window/call_actions.h"
#include "console/window/console_sounds.h"
#include "console/window/dial_key.h"
#include "console/window/directory_drawing.h"
#include "console/window/form_timers.h"
#include "console/window/keys.h"
#include "platform/end_signals.h"
#include "platform/ui_header.h"
#include "platform/ui_list_box.h"

class QAction;
class QDialog;
class QMenu;
class QLabel;
class QSplitter;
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
class TCustomDisplayObject;
class TCustomSearchList;
class TDisplayObject;
class TObject;
struct TDirectoryPanel;
class TCallFilter;
class TFilterAlignEdit;
class TLineListView;
class TStringConstantsForm;
class TTSAPI;
class TWebStyleLabel;
class TLoginForm;
class TConsoleFormCalls;
class THoldForm;
class TCodeForm;
class TChangedPhoneSettingsForm;
class TSpeedDial;
class TSpeedDialForm;
class TAboutForm;
class TUnavailableForm;
class TSpeedDialPanel;
class TParkPanel;
class TQueuePanel;
class TCallDrag;
class TConsoleFormPaging;
class TOpenDialogs;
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
                     public OperatorEventSink,
                     public TCallActionDialogs {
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
    // SIGTERM or SIGHUP (a desktop session's end, a closed terminal): the user's exit without its
    // questions. A consultation held is completed, so that its caller goes to whom it consulted
    // instead of staying held at a console that has gone; the logout follows (FormDestroy).
    void EndOnSignal();
    void FileLoginActionExecute();
    void FileLogoutActionExecute();
    void SelectServerActionExecute(WindowAction pressed);
    void OptionsPreferencesActionExecute();
    // Help > About: the about box, modal; its logging switch reaches this window's caption and
    // the agent's and CT driver's log handlers.
    void HelpAboutActionExecute();
    TAboutForm* AboutForm() const { return aboutForm_.get(); }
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

    // The agent's comms text with the login password (plain and scrambled) masked.
    std::string MaskedCommsText(std::string text) const;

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

    // The speed-dial, park-device and queue panels and the drags between the lists (children of
    // the window), and the drag of the window's lists.
    TSpeedDialPanel* SpeedDialPanel() const { return speedDialPanel_.get(); }
    TParkPanel* ParkPanel() const { return parkPanel_.get(); }
    TQueuePanel* QueuePanel() const { return queuePanel_.get(); }
    TCallDrag* CallDrag() const { return callDrag_.get(); }
    TListDrag& ListDrag() { return listDrag_; }
    // The panels' state at start: the speed-dial header and view, the queue views from the
    // settings (checked, not run) and the queues panel's state.
    void StartPanels();
    // An edit of a panel joins the window's edits.
    void AddEdit(WindowEdit edit, TFilterAlignEdit* control) { edits_[edit] = control; }
    // Runs the operator settings dialog (the window's dialog services set it).
    std::function<void()> OptionsPreferences;

    // The call-control actions and the call messages' handlers.
    TCallActions& CallActions() const { return *callActions_; }
    // The hold dialog and the code dialog, modally, for the actions and the call messages.
    bool ShowHoldForm(THoldDetails& details) override;
    bool ShowCodeForm(const std::string& caption, int32_t callID, std::string& code) override;

    // Layout: the restore at start, the record of every size change, the view actions.
    void SetupFormPosition();
    void FormResize();
    void SplitterMoved(QSplitter* splitter);
    void StatusBarResize();
    void CallControlToolBarResize();
    void ViewCallControlToolbarActionExecute();
    void ViewDisplaySalutationActionExecute();
    // Timers: the application timer's routines and the time thread's waiting times.
    TFormTimers& Timers() const { return *formTimers_; }
    void ExecDialTimer();
    void ExecBeepTimer();
    void ExecRevertedPlayTimer();
    void ToggleFlashImage();
    // Help by context number from the folder "HELP" beside the program.
    void SetHelpJumps();
    void HelpContentsActionExecute();
    void HelpKeywordSearchActionExecute();
    // The help of the focused control (its own context, else its parents', else the window's).
    void ApplicationEvents1Help();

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
    void SetChangedPhoneSettingsText(const std::string& text) override;
    void MinimizeApplication() override;
    void Beep() override;
    void StopSound() override;
    void ExecRingTimer() override;
    void HoldQueueListClick() override {}
    std::string StrippedNumberText() const override { return strippedNumber_; }
    void SetStrippedNumberText(const std::string& text) override { strippedNumber_ = text; }
    int32_t CodeFormCallID() const override;
    bool RebindParkAction(WindowAction from, WindowAction to) override;
    bool PopulateParkDeviceList() override;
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

    // ---- The directory and busy-lamp panels (directory_panels.cpp) ----
    // Panels by number: 0 busy lamp, 1 internal directory, 2 external directory.
    TDirectoryPanel& DirectoryPanel(int panel) const;
    // The start-up set-up of the three panels (headers, search fields, busy-lamp columns).
    void SetupDirectoryPanels();
    void SetupInternalDirectory(bool resize);
    void SetupExternalDirectory(bool resize);
    void SetupBusyLampSort();
    void SetupInternalDirectorySort();
    void SetupExternalDirectorySort();
    void SetupBLFSearchFields();
    void SetupIntSearchFields();
    void SetupExtSearchFields();
    void SetupIntExtColumns();
    void GetColumnHeaderText(int column, std::string& text) const;
    void RefreshColumnHeaders();
    void PopulateBusyLampList(TCustomSearchList* sorted);
    void PopulateInternalDirectoryList(TCustomSearchList* sorted);
    void PopulateExternalDirectoryList(TCustomSearchList* sorted);
    void BusyLampLabelClick();
    void InternalExtensionsLabelClick();
    void ExternalExtensionsLabelClick();
    void IntExtHeaderClick(int panel, int section);
    void BusyLampHeaderControlSectionTrack(int section, int width, platform::ui::TrackState state);
    void SearchEditChange(WindowEdit edit);
    void SearchFilterSpeedButtonClick(int panel);
    void FilterActionExecute();
    void WMSNAPSHOTDEVICE(PostedMessage& message);
    void BusyLampListDrawItem(QPainter& painter, const TObject* line, int row, const QRect& rect,
                              platform::ui::ListItemState state);
    void IntExtDirectoryListBoxDrawItem(int panel, QPainter& painter, const TObject* line, const QRect& rect,
                                        platform::ui::ListItemState state);
    // ---- The window's own dialogs (console_form_dialogs.cpp) ----
    // The hold dialog, made on first use and kept.
    THoldForm& HoldForm();
    // The code-entry dialog for a call (made anew); shown with ShowFormModal(CodeForm).
    TCodeForm& MakeCodeForm(const std::string& codeName, int32_t callID);
    TChangedPhoneSettingsForm* ChangedPhoneSettingsForm() const { return changedPhoneSettingsForm_.get(); }
    // The speed-dial dialog for a speed dial (none: a new one), made for the one showing and
    // reachable as WindowForm::SpeedDialForm until it closes.
    void ShowSpeedDialForm(TSpeedDial* speedDial);
    TSpeedDialForm* SpeedDialForm() const { return speedDialForm_.get(); }
    // The console's dialogs as the model reaches them (the context's dialog services).
    TOpenDialogs& OpenDialogs() const { return *openDialogs_; }

    // ---- Contact actions (contact_actions.cpp) ----
    void ContactsSendEMailActionExecute();
    void ContactsDeleteContactActionExecute();
    void ContactsDeleteNumberActionExecute();
    void ContactsAddRemoveBLFActionExecute(WindowAction sender);
    // The contact actions that open a dialog (contact_dialog_actions.cpp).
    void ContactsPropertiesActionExecute();
    void ContactsAddContactActionExecute();
    void ContactsViewAlternateNumbersActionExecute();
    void StatusActionExecute(WindowAction sender);
    void ContactsViewMeetingsActionExecute();
    // The entry an action works on: the one its tag carries (taken out), else the selected one
    // while the window is active.
    TCustomDisplayObject* ContactActionEntry(WindowAction action);
    // The mail link for the entry (or the selected call's contact); empty without a plain address.
    std::string ContactMailLink(TCustomDisplayObject* entry) const;
    // The pop-up menu of the three directory lists; BLFPopupActionBarExPopup readies it for the
    // list it opens over.
    QMenu* BLFPopupActionBarEx = nullptr;
    void BLFPopupActionBarExPopup(WindowList list);
    // A menu item of a pop-up by name (the item itself, not its action); none when unknown.
    QAction* PopupMenuItem(const std::string& name) const;
    void SetMenuItemAction(WindowMenuItem item, WindowAction action) override;
    // Opens a link with the desktop's handler (tests replace it).
    std::function<bool(const std::string& link)> OpenUrl;

    // The search of a search field (filter search or type-ahead) in a list; the window's own
    // directory search unless replaced.
    std::function<void(bool filterSearch, WindowList list, WindowEdit edit)> PerformSearch;
    void DirectorySearch(bool filterSearch, WindowList list, WindowEdit edit);

    // The "Retrieved Call Options" sub-menu of the current-call pop-up: copied from its template
    // at start (a rebuild frees the one before) and readied for the selected call each time the
    // pop-up opens.
    QMenu* ContactsCallOptionsPopupActionBarEx = nullptr;
    void CreateContactCallMenuItems();
    void SetupContactCallState();
    QMenu* RetrievedCallOptionsMenu() const { return retrievedCallOptions_; }
    // A mouse button on one of the window's lists: the line under the mouse selected for a
    // pop-up, the call-control buttons refreshed, and the drag-start rectangle of a left press.
    void GeneralListMouseDown(WindowList list, Qt::MouseButton button, const QPoint& at);
    void GeneralListMouseUp(WindowList list);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void makeDisplayColumns();
    void ctrlKeyChanged(bool down);
    bool charTyped(char c, bool repeat, bool shift, TObject* selected);
    void buildActions();
    void installCallActions();
    void installLayoutActions();
    void restorePanelSizes();
    void layOutUnshown();
    // The caption that shows which of the lists, search fields and the park list has the focus.
    void SetSelectedColour(QWidget* control);
    QWidget* selectedColourCaption(const QWidget* control) const;
    void notePanelSizes();
    QWidget* buildCallPanel(QWidget* parent);
    QWidget* buildContactPanel(QWidget* parent);
    QWidget* buildDirectoryPanels(QWidget* parent);
    void DirectoryLabelClick(int panel);
    void SetupDirectorySort(int panel);
    void SetupSearchFields(int panel);
    void PopulateDirectoryList(int panel, TCustomSearchList* sorted);
    int BLFRowsPerColumn() const;
    int BLFColumnsOnScreen() const;
    bool DirectoryReady() const;
    void ConnectContactActions();
    void buildDirectoryPopup();
    void buildContactCallOptionsTemplate();
    QDialog* OwnDialog(WindowForm form) const;
    void CloseOwnDialog(WindowForm form, ModalResult result);
    void FreeOwnDialog(WindowForm form);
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
    std::unique_ptr<TStringConstantsForm> stringConstants_;
    std::unique_ptr<TLoginForm> loginForm_;
    std::unique_ptr<TUnavailableForm> unavailableForm_;
    TConsoleFormPaging* paging_ = nullptr; // a child of the window
    std::unique_ptr<platform::ui::KeyFilter> keyFilter_;
    std::unique_ptr<TTSAPI> tsapi_;
    std::unique_ptr<TCallActions> callActions_;
    std::unique_ptr<TSoundOutput> soundOutput_;
    std::unique_ptr<TConsoleSounds> sounds_;
    std::unique_ptr<TFormTimers> formTimers_;
    bool layoutConnected_ = false;
    bool panelSizesRestored_ = false;
    struct TStoredPanelSizes {
        std::string splitter;
        std::vector<std::pair<int, int32_t>> sizes; // panel index, size
    };
    std::vector<TStoredPanelSizes> storedPanelSizes_;
    std::unique_ptr<agent::TQDXAgent> agent_;
    std::unique_ptr<platform::EndSignals> endSignals_;
    // The messages posted while the window lives; a handler never runs after its end.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::string changedPhoneSettingsText_;
    std::string strippedNumber_;
    // The window as the call routines see it (a child of the window).
    // Children of the window, freed in the window's own order (its destructor).
    std::unique_ptr<TConsoleFormCalls> calls_;
    std::unique_ptr<TSpeedDialPanel> speedDialPanel_;
    std::unique_ptr<TParkPanel> parkPanel_;
    std::unique_ptr<TQueuePanel> queuePanel_;
    std::unique_ptr<TCallDrag> callDrag_;
    TListDrag listDrag_;
    bool initFailed_ = false;
    bool numLockNoted_ = false;
    bool pendingBoxOpen_ = false;
    bool closing_ = false;
    bool destroyed_ = false;
    // The directory pop-up's items by name, and the action each runs.
    std::map<std::string, QAction*> popupItems_;
    std::map<QAction*, WindowAction> popupActions_;
    // The window's own dialogs.
    std::unique_ptr<THoldForm> holdForm_;
    std::unique_ptr<TCodeForm> codeForm_;
    std::unique_ptr<TChangedPhoneSettingsForm> changedPhoneSettingsForm_;
    std::unique_ptr<TSpeedDialForm> speedDialForm_;
    std::unique_ptr<TAboutForm> aboutForm_;
    QMenu* retrievedCallOptions_ = nullptr; // a child of the window
    QMetaObject::Connection focusChanged_;
    std::unique_ptr<TOpenDialogs> openDialogs_;
    // The directory panels.
    std::array<std::unique_ptr<TDirectoryPanel>, 3> directoryPanels_;
    TConsolePictures pictures_;
    int blfColumnWidth_ = 0;
    bool clearingSearchEdits_ = false;
};

// The program's main window (the window of the console context's services), or nullptr.
TConsoleForm* ConsoleForm();

} // namespace console
