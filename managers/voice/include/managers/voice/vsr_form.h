// The voice server manager's main window: connects to the voice server's management port, shows
// its state, its static and dynamic voice ports and its clients, starts and stops it, runs the
// automatic start and restart countdowns it asks for, and opens the configuration dialogs and the
// service control form. Everything goes through the window's one management client; the clock
// and the countdown are timers of the GUI loop. GUI thread only.
#pragma once

#include <QMainWindow>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/clock.h"

class QAction;
class QLabel;
class QTabWidget;
class QTimer;
class QTreeWidget;

namespace platform {
class EventLoop;
}

namespace managers::voice {

class TServiceClient;
class TVoicePortCfgForm;

// The registry key the manager reads its connection from.
inline constexpr const char* kDefaultsKey = "\\Software\\Vel Systems\\Call Plexa\\VHB\\Defaults";
inline constexpr const char* kLoggingKey = "\\Software\\Vel Systems\\Call Plexa\\VHB\\Logging";

// The countdown's text for `remainingMs`: "Starting in " or "Re-Starting in ", then minutes and
// seconds ("1 min ", "2 mins ", "1 sec ", "30 secs ").
std::string CountdownText(int64_t remainingMs, bool restarting);
// The text of the About box's version label for the server's version text.
std::string VersionLabel(const std::string& version);

class TVSRForm : public QMainWindow {
public:
    // Reads the connection settings and connects.
    explicit TVSRForm(platform::EventLoop* loop = nullptr);
    ~TVSRForm() override;

    void ExitMainMenuItemClick();
    void VoicePortsMainMenuItemClick();
    void ServerMainMenuItemClick();
    void ConnectMainMenuItemClick();
    void ServiceManagerMainMenuItemClick();
    void StartMainMenuItemClick();
    void StopMainMenuItemClick();
    void ContentsMainMenuItemClick();
    void AboutMainMenuItemClick();
    // Sets Start and Stop as the "&Voice Server" menu opens.
    void VoiceServerMainMenuItemClick();
    // The help context of the page shown (2, 3 or 4); F1 opens its page of the help folder.
    int HelpContext() const;

    void ServiceClientEvent(int32_t event);
    void DebugEvent(const std::string& text);
    void ConnectToService();

    TServiceClient& Client() { return *client_; }
    bool CountdownRunning() const { return countdownTimer_ != nullptr; }
    bool TestMode() const { return testMode_; }
    const std::string& ServerName() const { return serverName_; }
    uint16_t ServerPort() const { return serverPort_; }
    const std::string& VersionText() const { return version_; }
    TVoicePortCfgForm* OpenVoicePortDialog() const { return voicePortDialog_; }

    QTabWidget* PageControl;
    QTreeWidget* StaticList;
    QTreeWidget* DynamicList;
    QTreeWidget* ClientList;
    QLabel* PortCounters[3];   // Total, Ready, Active
    QLabel* ClientCounters[3]; // Total, Connected, Registered
    QLabel* StatusPanels[4];
    QAction* VoicePortsAction;
    QAction* ServerAction;
    QAction* ConnectAction;
    QAction* ServiceManagerAction;
    QAction* StartAction;
    QAction* StopAction;

protected:
    void closeEvent(class QCloseEvent* event) override;

private:
    void buildMenus();
    void onConnection();
    void onSettings();
    void onServerStatus();
    void buildVoicePortList();
    void requestStatistics(bool keepPending);
    void refreshStatistics();
    void updateDynamicPort();
    void applyTestMode();
    void startCountdown(int64_t delayMs, bool restarting);
    void endCountdown();
    void countdownTick();
    void updateClock();
    void writeLogLine(const std::string& fields);
    void logEvent(int32_t event);
    void resetDisplay();
    int deviceColumns() const;

    std::unique_ptr<TServiceClient> client_;
    std::string serverName_;
    uint16_t serverPort_ = 0;
    bool testMode_ = false;
    int lastStatus_ = 0;
    bool settingsReceived_ = false;
    int32_t pendingStatistics_ = -1;
    std::string version_;
    std::string title_ = "Vel Voice Server";
    std::string logPath_;
    bool logging_ = false; // the test mode's lines go to logPath_
    QTimer* clock_;
    QTimer* countdownTimer_ = nullptr;
    platform::TDateTime countdownTarget_ = 0;
    bool restarting_ = false;
    int64_t lastDate_ = -1;
    TVoicePortCfgForm* voicePortDialog_ = nullptr;
};

} // namespace managers::voice
