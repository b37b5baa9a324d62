// The sync service manager's main window: connects to the service, registers, asks for its
// version and then for its statistics every 5 s, shows them in gauges and status labels (or, in
// test mode, as counters and a log of every management event), edits the service's settings and
// opens the service control form. All work with the service goes through the context's timed
// events. GUI thread only.
#pragma once

#include <QMainWindow>

#include <cstdint>
#include <string>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QWidget;

namespace platform::ui {
class LineListView;
class LineListModelBase;
} // namespace platform::ui

namespace managers {
class TDRGauge;
}

namespace managers::ldap {

class TLDAPManagerContext;

// One gauge of the Activity group with its labels.
struct TActivityGauge {
    QLabel* Title = nullptr;
    TDRGauge* Gauge = nullptr;
    QLabel* MinLabel = nullptr;
    QLabel* MaxLabel = nullptr;
    QLabel* ValueLabel = nullptr;
};

// A gauge's value and maximum text: "###" (nothing for 0) after 6 - 2 x its length blanks.
std::string GaugeText(int value);
// After a progress was set: doubles a maximum that the progress passes 90 % of, halves one that
// the progress stays below 10 % of (rounded, halves to even), never 0; nothing at progress 0.
int RescaledMaximum(int progress, int maximum);

class TLDAPServerForm : public QMainWindow {
public:
    explicit TLDAPServerForm(TLDAPManagerContext& context);
    ~TLDAPServerForm() override;

    void Connect1Click();
    void ServiceManager1Click();
    void ClearLog1Click();
    void Exit1Click();
    void Preferences1Click();
    // The five debug reports, sub-kinds 1 to 5.
    void DebugReportClick(uint8_t report);
    void Contents1Click();
    void KeywordSearch1Click();
    void About1Click();
    void SetTestMode(bool on);
    bool TestMode() const;

    // The management client's events.
    void LDAPClientEvent(int32_t event);
    // Unregisters and disconnects, each wait bounded and ended by a lost link.
    void Shutdown();

    std::string ProductName;
    QLabel* StatusPanels[3];
    QTabWidget* PageControl;
    QGroupBox* ActivityGroup;
    TActivityGauge Gauges[4]; // Active Sources, Active Synchs, Success, Failure
    QLabel* CTStatus;
    QLabel* ConfigDBStatus;
    QLabel* LogDBStatus;
    QWidget* TestPanel;
    QLineEdit* Counters[6]; // MSI Triggers, DB Triggers, MSI Transactions, Ext Triggers, Total Synchs, Ext
                            // Transactions
    platform::ui::LineListView* LogView;
    QAction* ConnectAction;
    QAction* ServiceManagerAction;
    QAction* ClearLogAction;
    QAction* PreferencesAction;
    QMenu* DebugMenu;

protected:
    void closeEvent(class QCloseEvent* event) override;

private:
    void buildNormalLayout();
    void buildTestLayout();
    void buildMenus();
    void refreshDisplay();
    void resetDisplay();
    void setGauge(TActivityGauge& g, int value, bool raiseMaximum);
    void showActivity(bool visible);
    void logEvent(int32_t event);
    void log(const std::string& line);
    TLDAPManagerContext& context_;
    platform::ui::LineListModelBase* logModel_;
    bool shutDown_ = false;
};

} // namespace managers::ldap
