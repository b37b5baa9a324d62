// The managers' "Service Manager" form: whether their service is installed and running, and
// starting and stopping it, through platform::ServiceControl on the service this computer
// installed. A service on another machine cannot be reached (there is no remote service
// manager), so for it the form shows "Running" while the manager's link to that machine is up
// and "Stopped" otherwise, and offers neither start nor stop. The start and stop waits poll every
// 2,000 ms, serve the loop meanwhile and end at the wait limit. GUI thread only.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

#include "platform/service_control.h"

class QLabel;
class QPushButton;

namespace managers {

// The two pictures of the form ("STOPPEDBMP", "GOBMP"); a null picture for any other name.
QPixmap LoadResourceBitmap(const std::string& name);

// What differs between the two managers' forms.
struct TSCMVariant {
    std::string ServiceName;  // "Vel LDAP Server"
    std::string StartFailed;  // "Vel LDAP Server service failed to start"
    std::string StopQuestion; // "Are you sure that you wish to stop the ... service?"
    int HelpContext = 0;
    bool ResolveDottedName = false; // the machine given as a dotted address is shown resolved
};

class TSCMForm : public QDialog {
public:
    // The start and stop waits end after this long (the platform's own limit is longer).
    static constexpr uint64_t kWaitLimitMs = 60'000;

    explicit TSCMForm(TSCMVariant variant, QWidget* parent = nullptr);

    // Before the form is shown: `machine` is the service's machine (empty: this computer);
    // `linkUp` tells, for another machine, whether the manager's link to it is up.
    void Prepare(const std::string& machine, std::function<bool()> linkUp);
    void Button1Click(); // Start
    void Button2Click(); // Stop
    void OKClick();      // Close

    // After an already-running or successful start.
    std::function<void()> OnStarted;

    platform::ServiceControl& Control() { return control_; }
    bool Local() const { return local_; }
    const std::string& ComputerName() const { return computerName_; }
    const std::string& MachineName() const { return machineName_; }

    QLabel* Picture;
    QLabel* StatusPanel;
    QPushButton* StartButton;
    QPushButton* StopButton;
    QPushButton* CloseButton;

private:
    void showState(const char* state, bool running, bool startEnabled, bool stopEnabled);
    void status(uint32_t kind);
    void showQueried();
    TSCMVariant variant_;
    platform::ServiceControl control_;
    std::string computerName_, machineName_;
    bool local_ = false;
};

} // namespace managers
