#include "managers/ldap/ldap_server_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

#include "managers/about_box.h"
#include "managers/gauge.h"
#include "managers/ldap/ldap_context.h"
#include "managers/ldap/server_config_form.h"
#include "managers/routines.h"
#include "managers/service_manager_form.h"
#include "platform/paths.h"
#include "platform/service_control.h"
#include "platform/text.h"
#include "platform/ui_app.h"
#include "platform/ui_line_view.h"
#include "platform/ui_message_box.h"
#include "platform/ui_text.h"

namespace managers::ldap {

using platform::ui::toQt;
namespace m = dirsync::mgmt;

namespace {

constexpr const char* kServiceName = "Vel LDAP Server";
using TLogModel = platform::ui::LineListModel<console::TOwningLineList, console::TLineObserver>;

const char* const kReasonNames[] = {"QDXCS_CONNECTED", "QDXCS_CONNECTIONFAIL", "QDXCS_CONNECTIONLOST",
                                    "QDXCS_DISCONNECTED", "QDXCS_DISCONNECTIONFAIL"};

QLabel* boldLabel(const char* text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Two of the service's counters together, held to what a gauge shows: each may be as large as
// its 32 bits allow.
int countersSum(int32_t a, int32_t b) {
    const int64_t sum = int64_t{a} + int64_t{b};
    return static_cast<int>(
        std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

std::string GaugeText(int value) {
    const std::string digits = value == 0 ? "" : std::to_string(value);
    const int blanks = std::max(0, 6 - 2 * static_cast<int>(digits.size()));
    return std::string(static_cast<size_t>(blanks), ' ') + digits;
}

int RescaledMaximum(int progress, int maximum) {
    if (progress == 0)
        return maximum;
    if (progress > std::lround(maximum * 0.9))
        maximum =
            maximum > std::numeric_limits<int>::max() / 2 ? std::numeric_limits<int>::max() : maximum * 2;
    else if (progress < std::lround(maximum * 0.1))
        maximum = static_cast<int>(std::nearbyint(maximum / 2.0)); // halves to even
    return maximum == 0 ? 1 : maximum;
}

TLDAPServerForm::TLDAPServerForm(TLDAPManagerContext& context) : context_(context) {
    setObjectName("TLDAPServerForm");
    setProperty("helpContext", 2);
    context_.ReadConnectionSettings();
    context_.TestMode = false;
    ProductName = GetProductName(GetVersionInfoValue("Comments"));
    setWindowTitle(toQt(ProductName));
    QApplication::setApplicationDisplayName(toQt(ProductName));

    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(this);
        StatusPanels[i]->setObjectName(QString("StatusPanel%1").arg(i));
        statusBar()->addWidget(StatusPanels[i], i == 1 ? 1 : 0);
    }
    StatusPanels[0]->setText(toQt(ProductName));
    StatusPanels[1]->setText(toQt(ProductName + " not connected."));

    buildMenus();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(5, 5, 10, 5);
    buildNormalLayout();
    buildTestLayout();
    layout->addWidget(PageControl);
    layout->addWidget(TestPanel);
    setCentralWidget(central);
    SetTestMode(false);

    platform::ServiceControl control;
    if (!control.serviceExists("", kServiceName))
        PreferencesAction->setEnabled(false);

    TLDAPClient& client = context_.Client();
    client.OnLDAPClientEvent = [this](int32_t event) { LDAPClientEvent(event); };
    client.OnLDAPErrorEvent = [](const std::string&) {};
    resetDisplay();
    context_.AddTimedEvent(TTimedEventKind::Connect);
}

TLDAPServerForm::~TLDAPServerForm() {
    Shutdown();
    context_.Client().OnLDAPClientEvent = nullptr;
    LogView->setLineModel(nullptr);
    delete logModel_;
}

void TLDAPServerForm::buildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    file->setProperty("helpContext", 3);
    ConnectAction = file->addAction("&Connect...", this, [this] { Connect1Click(); });
    ServiceManagerAction = file->addAction("Service &Manager...", this, [this] { ServiceManager1Click(); });
    ClearLogAction = file->addAction("Clear &Log", this, [this] { ClearLog1Click(); });
    file->addSeparator();
    file->addAction("&Exit", this, [this] { Exit1Click(); });
    QMenu* configuration = menuBar()->addMenu("&Configuration");
    PreferencesAction = configuration->addAction("&Preferences", this, [this] { Preferences1Click(); });
    DebugMenu = menuBar()->addMenu("&Debug");
    static const char* const kReports[] = {"&Server Status", "Ext Source Status", "Vel Source Status",
                                           "MSI Server Status", "Registry Settings"};
    for (uint8_t i = 0; i < 5; ++i)
        DebugMenu->addAction(kReports[i], this, [this, i] { DebugReportClick(static_cast<uint8_t>(i + 1)); });
    QMenu* help = menuBar()->addMenu("&Help");
    help->addAction("&Contents", this, [this] { Contents1Click(); });
    help->addAction("&Keyword Search", this, [this] { KeywordSearch1Click(); });
    help->addAction("&About", this, [this] { About1Click(); });
}

void TLDAPServerForm::buildNormalLayout() {
    PageControl = new QTabWidget;
    PageControl->setObjectName("PageControl1");
    auto* page = new QWidget;
    auto* pageLayout = new QHBoxLayout(page);
    ActivityGroup = new QGroupBox(" Activity ", page);
    ActivityGroup->setObjectName("ActivityGroup");
    auto* grid = new QGridLayout(ActivityGroup);
    static const char* const kTitles[] = {"Active Sources", "Active Synchs", "Online / Offline Success",
                                          "Online / Offline Failure"};
    for (int i = 0; i < 4; ++i) {
        TActivityGauge& g = Gauges[i];
        g.Title = new QLabel(kTitles[i], ActivityGroup);
        g.Gauge = new TDRGauge(ActivityGroup);
        g.Gauge->setObjectName(QString("Gauge%1").arg(i + 1));
        g.Gauge->setFixedSize(175, 18);
        g.Gauge->SetForeColor(QColor(0, 255, 0));
        g.Gauge->SetBackColor(QColor(192, 192, 192));
        g.Gauge->SetBlockWidth(7);
        g.Gauge->SetGap(TDRGap::gThin);
        g.Gauge->SetBorderWidth(TDRBorderWidth::bwLarge);
        g.Gauge->SetBorderStyle(TDRBorderStyle::bsLowered);
        g.MinLabel = new QLabel("0", ActivityGroup);
        g.MinLabel->setStyleSheet("color: red");
        g.MaxLabel = new QLabel("100", ActivityGroup);
        g.MaxLabel->setStyleSheet("color: green");
        g.ValueLabel = new QLabel(g.Gauge);
        g.ValueLabel->setAttribute(Qt::WA_TranslucentBackground);
        g.ValueLabel->setGeometry(0, 0, 175, 18);
        g.ValueLabel->setAlignment(Qt::AlignCenter);
        g.ValueLabel->setObjectName(QString("GaugeValue%1").arg(i + 1));
        grid->addWidget(g.Title, i * 2, 0, 1, 3);
        grid->addWidget(g.MinLabel, i * 2 + 1, 0);
        grid->addWidget(g.Gauge, i * 2 + 1, 1);
        grid->addWidget(g.MaxLabel, i * 2 + 1, 2);
    }
    pageLayout->addWidget(ActivityGroup);
    auto* status = new QGroupBox(" Server Status ", page);
    auto* statusLayout = new QVBoxLayout(status);
    const auto statusGroup = [&](const char* caption, const char* initial, const char* name) {
        auto* group = new QGroupBox(caption, status);
        auto* l = new QVBoxLayout(group);
        QLabel* label = boldLabel(initial, group);
        label->setObjectName(name);
        l->addWidget(label);
        statusLayout->addWidget(group);
        return label;
    };
    CTStatus = statusGroup(" Primary CT Connection ", "Not Configured", "CTStatus");
    ConfigDBStatus = statusGroup(" Config Database ", "Not Connected", "ConfigDBStatus");
    LogDBStatus = statusGroup(" Log Database ", "Not Connected", "LogDBStatus");
    pageLayout->addWidget(status);
    PageControl->addTab(page, "LDAP Server");
}

void TLDAPServerForm::buildTestLayout() {
    TestPanel = new QWidget;
    TestPanel->setObjectName("TestPanel");
    auto* layout = new QVBoxLayout(TestPanel);
    auto* counters = new QGridLayout;
    static const char* const kCaptions[] = {"MSI Triggers:", "DB Triggers:",  "MSI Transactions:",
                                            "Ext Triggers:", "Total Synchs:", "Ext Transactions:"};
    for (int i = 0; i < 6; ++i) {
        Counters[i] = new QLineEdit(TestPanel);
        Counters[i]->setReadOnly(true);
        Counters[i]->setObjectName(QString("Counter%1").arg(i + 1));
        counters->addWidget(new QLabel(kCaptions[i], TestPanel), i / 2, (i % 2) * 2);
        counters->addWidget(Counters[i], i / 2, (i % 2) * 2 + 1);
    }
    layout->addLayout(counters);
    LogView = new platform::ui::LineListView(TestPanel);
    LogView->setObjectName("LogMemo");
    LogView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LogView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    logModel_ = new TLogModel(context_.Activity);
    LogView->setLineModel(logModel_);
    LogView->onDrawLine = [](QPainter& p, const void* line, int, const QRect& rect,
                             platform::ui::ListItemState) {
        const auto* l = static_cast<const console::TObject*>(line);
        if (const auto* text = dynamic_cast<const TLogLine*>(l))
            p.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, toQt(text->Text));
    };
    layout->addWidget(LogView, 1);
}

bool TLDAPServerForm::TestMode() const {
    return context_.TestMode;
}

void TLDAPServerForm::SetTestMode(bool on) {
    context_.TestMode = on;
    StatusPanels[2]->setText(on ? "Test Mode" : "");
    ClearLogAction->setVisible(on);
    DebugMenu->menuAction()->setVisible(on);
    TestPanel->setVisible(on);
    PageControl->setVisible(!on);
    if (on) {
        setMinimumSize(0, 121);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(497, 306);
    } else {
        setFixedSize(495, 326);
    }
}

void TLDAPServerForm::log(const std::string& line) {
    context_.AddLog(line);
    LogView->scrollToBottom();
}

void TLDAPServerForm::logEvent(int32_t event) {
    const TLDAPClient& c = context_.Client();
    switch (event) {
    case LDAP_EVENT_CONNECTION:
        log("EventType: LDAP_EVENT_CONNECTION");
        log("ServerName: " + c.ServerName());
        log("ServerPort: " + std::to_string(c.ServerPort()));
        if (c.ReasonCode() >= 0 && c.ReasonCode() <= 4)
            log(std::string("Reason: ") + kReasonNames[c.ReasonCode()]);
        break;
    case LDAP_EVENT_CONFIRMATION:
        if (c.InvokeIdentifier() == context_.LastRealtimeRequest)
            return;
        log("EventType: LDAP_EVENT_CONFIRMATION");
        log("InvokeID: " + std::to_string(c.InvokeIdentifier()));
        break;
    case LDAP_EVENT_FAILURE:
        log("EventType: LDAP_EVENT_FAILURE");
        log("InvokeID: " + std::to_string(c.InvokeIdentifier()));
        log("Reason: " + std::to_string(c.ReasonCode()));
        break;
    case LDAP_EVENT_SERVERPROPERTY: {
        const m::TProperty& p = c.ServerPropertyEvent();
        log("EventType: LDAP_EVENT_SERVERPROPERTY");
        for (const std::string* s : {&p.Key, &p.SubKey, &p.ValueName, &p.Value})
            log("PropertyType: " + *s);
        break;
    }
    case LDAP_EVENT_DEBUGINFORMATION:
        log("EventType: LDAP_EVENT_DEBUGINFORMATION");
        for (const std::string& line : c.DebugInformationEvent())
            log(line);
        break;
    case LDAP_EVENT_REGISTER:
        log("EventType: LDAP_EVENT_REGISTER");
        log(c.LoggedIn() ? "LoggedIn: TRUE" : "LoggedIn: FALSE");
        break;
    case LDAP_EVENT_REALTIME:
        if (c.EventType() == 1)
            return;
        if (c.EventType() == 3) {
            log("EventType: LDAP_EVENT_REALTIME");
            log("EventSubType: REALTIME_VERSIONINFO");
        }
        break;
    default:
        return;
    }
    log("");
}

void TLDAPServerForm::LDAPClientEvent(int32_t event) {
    try {
        TLDAPClient& c = context_.Client();
        if (context_.TestMode)
            logEvent(event);
        switch (event) {
        case LDAP_EVENT_CONNECTION:
            if (c.ReasonCode() == QDXCS_CONNECTED) {
                ConnectAction->setEnabled(false);
                PreferencesAction->setEnabled(context_.ConnectedServiceIsHere());
                StatusPanels[1]->setText(toQt(ProductName + " Active."));
                context_.AddTimedEvent(TTimedEventKind::Register);
            } else {
                ConnectAction->setEnabled(true);
                StatusPanels[1]->setText(toQt(ProductName + " not connected."));
                resetDisplay();
            }
            break;
        case LDAP_EVENT_CONFIRMATION:
            context_.PendingRequests.Remove(c.InvokeIdentifier());
            break;
        case LDAP_EVENT_SERVERPROPERTY:
            ApplyServerProperty(context_.Settings, c.ServerPropertyEvent());
            break;
        case LDAP_EVENT_REGISTER:
            if (c.LoggedIn())
                context_.AddTimedEvent(TTimedEventKind::Realtime, kVersionRequest);
            break;
        case LDAP_EVENT_REALTIME:
            if (c.EventType() == 3) {
                context_.VersionText = c.RealtimeVersionEvent();
                context_.AddTimedEvent(TTimedEventKind::Realtime, kStatisticsRequest);
            } else if (c.EventType() == 1) {
                context_.Statistics = c.RealtimeGlobalStatisEvent();
                refreshDisplay();
                context_.AddTimedEvent(TTimedEventKind::Realtime, kStatisticsRequest,
                                       TLDAPManagerContext::kStatisticsIntervalMs);
            }
            break;
        default:
            break;
        }
    } catch (const std::exception&) {
    }
}

void TLDAPServerForm::showActivity(bool visible) {
    for (TActivityGauge& g : Gauges)
        for (QWidget* w : {static_cast<QWidget*>(g.Title), static_cast<QWidget*>(g.Gauge),
                           static_cast<QWidget*>(g.MinLabel), static_cast<QWidget*>(g.MaxLabel)})
            w->setVisible(visible);
}

void TLDAPServerForm::setGauge(TActivityGauge& g, int value, bool raiseMaximum) {
    if (raiseMaximum && g.Gauge->MaxValue() < value)
        g.Gauge->SetMaxValue(value);
    g.Gauge->SetProgress(value);
    g.Gauge->SetMaxValue(RescaledMaximum(g.Gauge->Progress(), g.Gauge->MaxValue()));
    g.ValueLabel->setText(toQt(GaugeText(g.Gauge->Progress())));
    g.MaxLabel->setText(toQt(GaugeText(g.Gauge->MaxValue())));
}

void TLDAPServerForm::refreshDisplay() {
    if (!context_.Statistics)
        return;
    const m::TGlobalStats& s = *context_.Statistics;
    if (context_.TestMode) {
        const int32_t values[6] = {s.MSITimedEvents,      s.DatabaseTimedEvents, s.MSIPendingRequests,
                                   s.ExternalTimedEvents, s.Counters[0],         s.ExternalTransactions};
        for (int i = 0; i < 6; ++i)
            Counters[i]->setText(QString::number(values[i]));
        return;
    }
    showActivity(true);
    // Counters: runs, online time-outs, offline failures, online successes, offline successes.
    setGauge(Gauges[0], s.ActiveConnectedSources, false);
    setGauge(Gauges[1], s.SynchronisingSources, false);
    setGauge(Gauges[2], countersSum(s.Counters[3], s.Counters[4]), true);
    setGauge(Gauges[3], countersSum(s.Counters[1], s.Counters[2]), true);
    static const char* const kCT[] = {"Active", "Not Configured", "Not Available", "Initializing", "Standby"};
    if (s.CTLinkState >= 1 && s.CTLinkState <= 5)
        CTStatus->setText(kCT[s.CTLinkState - 1]);
    ConfigDBStatus->setText(s.StaticConnected ? "Connected" : "Not Connected");
    LogDBStatus->setText(s.DynamicConnected ? "Connected" : "Stand By");
}

void TLDAPServerForm::resetDisplay() {
    for (QLineEdit* c : Counters)
        c->clear();
    for (TActivityGauge& g : Gauges) {
        if (g.Gauge->Progress() != 0)
            g.Gauge->SetProgress(0);
        g.ValueLabel->setText("");
    }
    showActivity(false);
    CTStatus->setText("Not Available");
    ConfigDBStatus->setText("Not Connected");
    LogDBStatus->setText("Not Connected");
}

void TLDAPServerForm::Connect1Click() {
    TConnectionForm form(context_.ServerName, context_.ServerPort, this);
    if (form.exec() != QDialog::Accepted)
        return;
    context_.WriteConnectionSettings(form.Name(), form.Port());
    context_.AddTimedEvent(TTimedEventKind::Connect);
}

void TLDAPServerForm::ServiceManager1Click() {
    if (platform::trim(context_.ServerName).empty())
        context_.ConnectName = GetComputerNameText();
    TSCMForm form({kServiceName, "Vel LDAP Server service failed to start",
                   "Are you sure that you wish to stop the Vel Plexa LDAP Synchronize Server service?", 5,
                   true},
                  this);
    form.OnStarted = [this] { context_.AddTimedEvent(TTimedEventKind::Connect); };
    TLDAPClient& client = context_.Client();
    form.Prepare(context_.ConnectName, [&client] { return client.Connected(); });
    form.exec();
}

void TLDAPServerForm::ClearLog1Click() {
    context_.Activity.Clear();
}

void TLDAPServerForm::Exit1Click() {
    close();
}

void TLDAPServerForm::Preferences1Click() {
    TLDAPClient& c = context_.Client();
    if (!c.Connected() || !c.LoggedIn()) {
        ReadSettingsFromRegistry(context_.Registry(), context_.Settings);
    } else {
        context_.PendingRequests.Clear();
        for (const TPropertyName& n : kPropertyReads)
            context_.AddTimedEvent(TTimedEventKind::Property, kPropertyRead, 0,
                                   m::TProperty{n.Section, n.SubSection, n.ValueName, ""});
        const bool answered = context_.WaitFor(
            [this] {
                for (const auto& e : context_.TimedEvents().Items())
                    if (e.Kind == TTimedEventKind::Property)
                        return false;
                return context_.PendingRequests.Empty();
            },
            TLDAPManagerContext::kPropertyBatchMs);
        if (!answered) {
            platform::ui::showWarning("No response from server. Using default values", {}, this);
            ReadSettingsFromRegistry(context_.Registry(), context_.Settings);
        }
    }
    TServerConfigForm form(context_, this);
    form.ShowSettings(context_.Settings);
    form.exec();
}

void TLDAPServerForm::DebugReportClick(uint8_t report) {
    context_.AddTimedEvent(TTimedEventKind::DebugReport, report);
}

void TLDAPServerForm::Contents1Click() {
    platform::ui::HelpFolder help(platform::programFolder() / "Help");
    if (!help.showContents())
        platform::ui::showInformation("Help is not currently available.", {}, this);
}

void TLDAPServerForm::KeywordSearch1Click() {
    platform::ui::HelpFolder help(platform::programFolder() / "Help");
    if (!help.showKeywordSearch())
        platform::ui::showInformation("Help is not currently available.", {}, this);
}

void TLDAPServerForm::About1Click() {
    const std::string version =
        context_.VersionText.empty() ? "Version: Unavailable " : "Version: LDAP." + context_.VersionText;
    TAboutBox about(ProductName, version, context_.TestMode, this);
    about.exec();
    if (about.TestMode() != context_.TestMode) {
        SetTestMode(about.TestMode());
        refreshDisplay();
    }
}

void TLDAPServerForm::Shutdown() {
    if (shutDown_)
        return;
    shutDown_ = true;
    TLDAPClient& c = context_.Client();
    // Each wait ends when the answer came, the link dropped or the time is up.
    if (c.LoggedIn()) {
        context_.AddTimedEvent(TTimedEventKind::Unregister);
        context_.WaitFor([&c] { return !c.LoggedIn() || !c.Connected(); }, TLDAPManagerContext::kCloseWaitMs);
    }
    if (c.Connected()) {
        context_.AddTimedEvent(TTimedEventKind::Disconnect);
        context_.WaitFor([&c] { return !c.Connected(); }, TLDAPManagerContext::kCloseWaitMs);
    }
    context_.TimedEvents().Clear();
}

void TLDAPServerForm::closeEvent(QCloseEvent* event) {
    Shutdown();
    event->accept();
}

} // namespace managers::ldap
