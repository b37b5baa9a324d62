// The wallboard's main window and its login dialog. The main window runs the start-up (connect,
// enable, login, download, the first layout), routes the session's events into the context's
// lists and windows, shows the alarm bar, and logs out and disconnects at exit. Every wait
// serves the loop, has a time limit and ends when the link drops. Main (GUI) thread only.
#pragma once

#include <QDialog>
#include <QMainWindow>

#include <cstdint>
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
    void Tile1Click();
    void SetCaption();
    // Keeps the settings' placement of the main window (not while starting up or closing).
    void WindowHasMoved();

    QMdiArea* MdiArea;
    QLabel* AlarmBar;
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

private:
    void showLoginForm();
    bool saveTemplateAs(bool ask);
    bool refused(const std::string& ref) const;
    TDataWindow* addWindow(std::unique_ptr<class TWindowProperties> model);
    TWallboardContext& context_;
};

// The texts of the failure reasons; empty for a reason without one. `login` gives the login
// dialog's form of reason 7.
std::string FailureReasonText(int32_t reason, bool login);

} // namespace wallboard
