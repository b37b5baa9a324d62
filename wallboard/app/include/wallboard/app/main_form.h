// The wallboard's main window and its login dialog. The main window runs the start-up (connect,
// enable, login, download, the first layout), routes the session's events into the context's
// lists and windows, shows the alarm bar, and logs out and disconnects at exit. Every wait
// serves the loop, has a time limit and ends when the link drops. Main (GUI) thread only.
#pragma once

#include <QDialog>
#include <QMainWindow>
#include <QRect>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "serverlink/records/qdx_session_records.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QMdiArea;
class QPushButton;
class QRadioButton;

namespace serverlink {
class TQDXVelMultiSession;
}

namespace wallboard {

class TWallboardContext;
class TWallBoardForm;
class TDataWindow;
class TDefaultQueueInfo;
class TDefaultAgent;
struct TRuntimeTimerEventItem;

// How long a wait for the server may last.
inline constexpr int kRequestTimeoutMs = 15'000;
inline constexpr int kConnectTimeoutMs = 20'000;

class TLoginForm : public QDialog {
public:
    TLoginForm(TWallBoardForm& main, QWidget* parent = nullptr);
    void SetEnvironment();
    void LoginButtonClick();
    void CancelButtonClick();
    void QDXClientEvent(serverlink::TQDXVelMultiSession& sender, int32_t event);

    QGroupBox* UserDetailsGroupBox;
    QLineEdit* NameEdit;
    QLineEdit* PassWordEdit;
    QGroupBox* QDXConnectionGroupBox;
    QRadioButton* ServerAddrCheck;
    QRadioButton* ServerNameCheck;
    QLineEdit* QDXServerAddrEdit;
    QLineEdit* QDXServerNameEdit;
    QPushButton* LoginButton;
    QPushButton* CancelButton;
    QPushButton* HelpButton;

    bool ReplyReceived = false;
    bool AttemptOK = true;

private:
    void selectServer(bool address);
    // Serves the loop until the slot is 0, the link is down or the time is up.
    void waitSlot(const int32_t& slot);
    TWallBoardForm& main_;
    TWallboardContext& context_;
    bool attempting_ = false;
};

class TWallBoardForm : public QMainWindow {
public:
    explicit TWallBoardForm(TWallboardContext& context);
    ~TWallBoardForm() override;
    TWallboardContext& Context() const { return context_; }

    // Start-up: the session's handler, the connection to the stored server, the login dialog.
    // True when the user logged in.
    bool InitializeEntireApplication();
    void ConnectUser(const std::string& server, uint16_t port);
    void EnableAndServerInfo();
    void AppQDXClientEvent(serverlink::TQDXVelMultiSession& sender, int32_t event);
    void AttachMainHandler();
    // The first layout after a login: a window per permitted queue.
    void AdjustTemplateSettings();
    TDataWindow* CreateNewChildWindow(TDefaultQueueInfo& queue);
    TDataWindow* CreateNewChildWindow(TDefaultAgent& agent);
    // A window for `queue` or `agent` set up from window `n` of the template `file`.
    TDataWindow* CreateNewChildFromINI(const std::string& file, int n, TDefaultQueueInfo* queue,
                                       TDefaultAgent* agent);
    // The template commands (docs/wallboard.md).
    void NewTemplate1Click();
    void OpenTemplate1Click();
    void SaveTemplate1Click();
    void SaveAsTemplate1Click();
    void CloseTemplate1Click();
    // False when the user cancels.
    bool CloseTemplate();
    void OpenTemplate(const std::string& file);
    // New windows for the queues or users chosen in the selection dialog, each with its
    // properties dialog (a cancelled one closes its window again).
    void NewQueueClick(bool users);
    // The properties dialog for the active window; PropertiesAccepted tells how it ended.
    void EditQueue1Click();
    void DeleteQueue1Click();
    // The Layout commands on the active data window.
    void Row1Click();
    void Column1Click();
    // The data windows, in the MDI area's order, and the active one (or null).
    std::vector<TDataWindow*> DataWindows() const;
    TDataWindow* ActiveDataWindow() const;
    void RollBackApplication();
    // Logout (when logged in), disconnect; the waits are bounded and end when the link drops.
    void ExitEntireApplication(bool save);
    void RefreshWallboardLEDInfo();
    // The alarm bar's look and visibility from the settings, then its text.
    void SetAlarmState();
    void Preferences1Click();
    void AboutClick();
    void ViewAlarmLogClick();
    // Help: the contents and the keyword search of the help pages in use.
    void Help1Click();
    void KeywordSearch1Click();
    // The help contexts of the menu items (F1 on a highlighted item, or on the window, opens
    // the page of the nearest context).
    void SetHelpJumps();
    // Where the help pages lie: a folder per help file ("WALLBOARD1" until the login,
    // "WALLBOARD2" after it).
    std::filesystem::path HelpLocation;
    void Tile1Click();
    // The enabled template and window commands: all off without data windows (which also
    // forgets the current template), else on; Delete and Properties while a window is open.
    void SetMenuState();
    // The login dialog again after a lost connection; cancelled, the program stays open without
    // a session and its template and window commands are disabled.
    void ShowLoginForm();
    void SetQueueMenuState();
    // Makes the topmost data window the active one.
    void ActivateLastChild();
    // The Window menu: cascade, or tile the windows across or down and then arrange every
    // window's panels; minimised windows in a row along the bottom.
    enum class TArrangement { Tile, Row, Column };
    void Cascade1Click();
    void ArrangeWindows(TArrangement how, bool horizontally);
    void ArrangeIcons1Click();
    void SetCaption();
    // Keeps the settings' placement of the main window (not while starting up or closing).
    void WindowHasMoved();

    QMdiArea* MdiArea;
    class QMenu* QueueMenu;
    class QMenu* WindowMenu;
    class QAction* NewTemplateAction;
    class QAction* OpenTemplateAction;
    class QAction* SaveTemplateAction;
    class QAction* SaveAsTemplateAction;
    class QAction* CloseTemplateAction;
    class QAction* DeleteAction;
    class QAction* PropertiesAction;
    class QAction* LayoutTileAction;
    class QAction* ArrangeIconsAction;
    class QAction* HelpContentsAction;
    class QAction* KeywordSearchAction;
    class QAction* AboutAction;
    class TLEDBar* AlarmBar;
    // The alarm bar's popup: "Clear All User Messages" and one "Clear Message" item per listed
    // user message.
    class QMenu* AlarmBarMenu;
    class QAction* ClearAllAction;
    class QMenu* ClearMessageMenu;
    // Null: every user message; else the message of that "Clear Message" item.
    void ClearAllMessages1Click(class QAction* item);

    bool StartingUp = true;
    bool Closing = false;
    bool DisconnectDone = false;
    bool LogoutDone = false;
    bool CloseRequested = false;
    bool ConnectionChanged = false;
    bool LayoutDone = false;
    bool Exited = false;
    // False after a properties dialog was cancelled; true after one was accepted and whenever
    // the main window is activated.
    bool PropertiesAccepted = true;
    bool OpeningTemplate = false;
    int DataWindowCount = 0;
    std::optional<serverlink::TQDXSessionInformation> LoginDetails;
    std::string LogoutName;
    // The last message box text (tests read it beside the answerer).
    TLoginForm* LoginForm = nullptr;

protected:
    void closeEvent(class QCloseEvent* event) override;
    void moveEvent(class QMoveEvent* event) override;
    void resizeEvent(class QResizeEvent* event) override;
    void changeEvent(class QEvent* event) override;
    // F1 in an open menu: the highlighted item's help.
    bool eventFilter(QObject* watched, class QEvent* event) override;

private:
    // The trace line of a routine of this window ("Logging On" set).
    void trace(const char* routine, const std::string& more = {});
    void showHelpOf(const QObject* object);
    class QMenu* FileMenu;
    class QAction* NewQueueAction;
    class QAction* NewUserAction;
    class QAction* PreferencesAction;
    class QAction* ViewAction;
    class QAction* CascadeAction;
    bool saveTemplateAs(bool ask);
    std::string templateFolder() const;
    bool refused(const std::string& ref) const;
    TDataWindow* addWindow(std::unique_ptr<class TWindowProperties> model, bool fromTemplate = false);
    TWallboardContext& context_;
    std::vector<class QAction*> windowListActions_;
    bool destroying_ = false;
    // The pending auto-clear event of each "Clear Message" item that has one.
    std::map<class QAction*, const TRuntimeTimerEventItem*> autoClear_;
};

// Where the platform's MDI tile puts `n` windows in `area`: horizontally, bands one above the
// other, each split across; vertically, columns side by side, each split down. With n not a
// square the last bands take one window more.
std::vector<QRect> TileWindowRects(int n, const QRect& area, bool horizontally);

// The alarm bar's look for a style: the LED style's unlit dots are grey, the plain style's the
// background's colour (0x00BBGGRR colours). The preferences' preview uses it too.
void ApplyLEDStyle(class TLEDBar& bar, bool led, int32_t background, int32_t font);

// The texts of the failure reasons; empty for a reason without one. `login` gives the login
// dialog's form of reason 7.
std::string FailureReasonText(int32_t reason, bool login);

} // namespace wallboard
