// The voice server manager's dialogs: the connection dialog, the server configuration and the
// voice port configuration. The two configuration dialogs work on the voice server through the
// main window's management client; their waits serve the loop (so the main window keeps
// handling events) and have a limit. GUI thread only.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;

namespace console {
class TFilterAlignEdit;
class TNumericOnlyEdit;
} // namespace console

namespace managers::voice {

class TServiceClient;

// The common error box of the configuration dialogs.
inline constexpr const char* kServerProblem =
    "There has been a problem connecting to the Vel Voice Server service.";

class TConnectionForm : public QDialog {
public:
    TConnectionForm(const std::string& machine, uint16_t port, QWidget* parent = nullptr);
    // The name as typed; the port text's value, or the given port when it is no number.
    std::string Machine() const;
    uint16_t Port() const;

    QLineEdit* MachineEdit;
    console::TFilterAlignEdit* PortEdit;
    QPushButton* ConnectButton;
    QPushButton* CancelButton;

private:
    uint16_t port_;
};

class TServerConfigForm : public QDialog {
public:
    // `serverLocal`: the voice server runs on this computer, so its folders can be checked here.
    TServerConfigForm(TServiceClient& client, bool serverLocal, QWidget* parent = nullptr);

    // Asks for the settings and fills the controls from the answer (waiting at most LoadWaitMs).
    void Load();
    // Checks, sends and waits for the answer; true when the server confirmed the write.
    bool ApplyClick();
    void OKClick();
    // Empty when every field passes, else the message (the field is focused).
    std::string Validate();

    uint64_t LoadWaitMs = 20'000, ApplyWaitMs = 20'000;

    QTabWidget* Pages;
    QLineEdit* Folders[5]; // database, default phrases, user phrases, system phrases, scripts
    QPushButton* FolderButtons[5];
    QCheckBox* IncludeMinutes;
    QCheckBox* AutoStart;
    QSpinBox* AutoStartDelay;
    QCheckBox* AutoRestart;
    QSpinBox* AutoRestartDelay;
    QCheckBox* Logging[6]; // comms, voice, CT, digit, database, TAPI
    QLineEdit* LogFile;
    QPushButton* BrowseButton;
    QLineEdit* LogFiles;
    QLineEdit* LogLines;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* ApplyButton;

private:
    void fill();
    void applyAutoBoxes();
    void changed();
    TServiceClient& client_;
    bool serverLocal_;
    bool filling_ = false;
};

class TVoicePortCfgForm : public QDialog {
public:
    // Opens the server's configuration session; `portOnly` when "Port Setup Type" is "PORT ONLY".
    TVoicePortCfgForm(TServiceClient& client, QTreeWidget& staticPorts, QWidget* parent = nullptr);

    // The main window hands on confirmations, configurations and port selections (events 2, 9,
    // 10) and, for a pending write, every event.
    void ClientEvent(int32_t event);
    void AddClick();
    void RemoveClick();
    void RemoveAllClick();
    // Sends the write and waits at most ApplyWaitMs; true on a confirmation or port information.
    bool ApplyClick();
    // Ends the server's configuration session (once).
    void Shutdown();

    enum class TPending { None, Open, Read, Write, Close };
    TPending Pending() const { return pending_; }

    uint64_t ApplyWaitMs = 40'000;

    QComboBox* PortCombo;
    QLabel* DeviceLabel;
    console::TNumericOnlyEdit* DeviceEdit;
    QPushButton* AddButton;
    QTreeWidget* UsedList;
    QPushButton* RemoveButton;
    QPushButton* RemoveAllButton;
    QComboBox* AllocationCombo;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* ApplyButton;

protected:
    void done(int result) override;

private:
    void evaluateAdd();
    void evaluateRemove();
    void addAvailable(const std::string& port);
    TServiceClient& client_;
    QTreeWidget& staticPorts_;
    bool portOnly_;
    TPending pending_ = TPending::None;
    int32_t pendingId_ = 0;
    int32_t answer_ = 0; // the event that answered a pending write
    bool shutDown_ = false;
};

} // namespace managers::voice
