#include "managers/voice/vsr_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>

#include "managers/about_box.h"
#include "managers/service_manager_form.h"
#include "managers/voice/service_client.h"
#include "managers/voice/voice_dialogs.h"
#include "platform/log_file.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/service_control.h"
#include "platform/ui_app.h"
#include "platform/ui_message_box.h"
#include "platform/ui_text.h"
#include "voiceserver/common/general_procedures.h"

namespace managers::voice {

using platform::ui::ModalResult;

namespace {

QString qt(const std::string& s) {
    return platform::ui::toQt(s);
}

constexpr double kMsPerDay = 86'400'000.0;

// A settings file the registry refuses (damaged, or not one it wrote): the user learns which
// file and why, and the manager goes on without what the file holds.
void settingsFileRefused(const platform::RegistryError& e, QWidget* parent) {
    platform::ui::showWarning(std::string(e.what()) +
                                  "\nThe Vel Voice Server manager goes on without the settings it holds.",
                              {}, parent);
}
constexpr int kUnmonitoredImage = 2, kCallImage = 1, kIdleImage = 0;

std::string field(const std::string& f) {
    return "\"" + f + "\"";
}

const char* statusName(int status) {
    switch (status) {
    case 1:
        return "vhbssInitializing";
    case 2:
        return "vhbssRunning";
    case 3:
        return "vhbssShutdown";
    case 4:
        return "vhbssStopped";
    case 5:
        return "vhbssRestart";
    default:
        return nullptr;
    }
}

std::string failureName(int32_t reason) {
    switch (reason) {
    case 0:
        return "SCEC_NONE";
    case 1:
        return "SCEC_INVALID_EVENT_TYPE";
    case 2:
        return "SCEC_INVALID_EVENT_SUBTYPE";
    case 4:
        return "SCEC_REGISTRY_ERROR";
    case 5:
        return "SCEC_CTS_INACTIVE";
    default:
        return "Unknown(" + std::to_string(reason) + ")";
    }
}

QTreeWidget* reportList(const QStringList& columns) {
    auto* list = new QTreeWidget;
    list->setRootIsDecorated(false);
    list->setHeaderLabels(columns);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

// The three state images: ready or idle, a call, not monitored.
QIcon stateImage(int index) {
    static const QColor colours[3] = {QColor(0, 160, 0), QColor(200, 0, 0), QColor(150, 150, 150)};
    QPixmap p(12, 12);
    p.fill(colours[index >= 0 && index < 3 ? index : kUnmonitoredImage]);
    return QIcon(p);
}

QTreeWidgetItem* findRow(QTreeWidget* list, const std::string& caption) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == qt(caption))
            return list->topLevelItem(i);
    return nullptr;
}

} // namespace

std::string CountdownText(int64_t remainingMs, bool restarting) {
    std::string text = restarting ? "Re-Starting in " : "Starting in ";
    const int64_t m = remainingMs / 60'000, s = (remainingMs / 1000) % 60;
    if (m > 0)
        text += std::to_string(m) + (m == 1 ? " min " : " mins ");
    if (s > 0)
        text += std::to_string(s) + (s == 1 ? " sec " : " secs ");
    return text;
}

std::string VersionLabel(const std::string& version) {
    std::string parts[4];
    size_t at = 0;
    for (int i = 0; i < 4 && at <= version.size(); ++i) {
        const size_t dot = i < 3 ? version.find('.', at) : std::string::npos;
        parts[i] = version.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
        if (dot == std::string::npos) {
            at = version.size() + 1;
            break;
        }
        at = dot + 1;
    }
    for (const std::string& p : parts)
        if (p.empty())
            return "Version: Unavailable";
    return "Version: VHB." + parts[0] + "." + parts[1] + "." + parts[2] + "." + parts[3];
}

TVSRForm::TVSRForm(platform::EventLoop* loop) : client_(std::make_unique<TServiceClient>(loop)) {
    setWindowTitle(qt(title_));
    logPath_ = (platform::programFolder() / "VHBClient.Log").string();
    client_->OnServiceClientEvent = [this](int32_t e) { ServiceClientEvent(e); };
    client_->OnDebugEvent = [this](const std::string& t) { DebugEvent(t); };

    PageControl = new QTabWidget;
    StaticList = reportList({"Port", "Device", "Port Status", "Attached Client"});
    StaticList->setSortingEnabled(true);
    StaticList->sortByColumn(0, Qt::AscendingOrder);
    DynamicList = reportList({"Port", "Device", "Port Status", "Attached Client"});
    ClientList = reportList({"Client", "Status"});
    auto counters = [](const char* title, const char* const names[3], QLabel* out[3]) {
        auto* group = new QGroupBox(title);
        auto* row = new QHBoxLayout(group);
        for (int i = 0; i < 3; ++i) {
            out[i] = new QLabel("0");
            row->addWidget(new QLabel(names[i]));
            row->addWidget(out[i]);
            row->addStretch();
        }
        return group;
    };
    static const char* const portNames[3] = {"Total: ", "Ready: ", "Active: "};
    static const char* const clientNames[3] = {"Total: ", "Connected: ", "Registered: "};
    auto page = [](QWidget* list, QWidget* group) {
        auto* w = new QWidget;
        auto* l = new QVBoxLayout(w);
        l->addWidget(list);
        if (group)
            l->addWidget(group);
        return w;
    };
    PageControl->addTab(page(StaticList, counters(" Voice Ports ", portNames, PortCounters)),
                        "Static Voice Ports");
    PageControl->addTab(page(DynamicList, nullptr), "Dynamic Voice Ports");
    PageControl->addTab(page(ClientList, counters(" Clients ", clientNames, ClientCounters)),
                        "Attached Clients");
    setCentralWidget(PageControl);

    const char* const panels[4] = {"Server Status : ", "", "", ""};
    for (int i = 0; i < 4; ++i) {
        StatusPanels[i] = new QLabel(panels[i]);
        statusBar()->addWidget(StatusPanels[i], i == 1 ? 1 : 0);
    }
    buildMenus();
    setFixedSize(620, 420);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [this] {
        platform::ui::HelpFolder help(platform::programFolder() / "HELP");
        if (!help.showContext(HelpContext()))
            platform::ui::showInformation("Help is currently not available.", {}, this);
    });

    StatusPanels[1]->setText("Not Connected");
    StartAction->setEnabled(false);
    StopAction->setEnabled(false);
    VoicePortsAction->setEnabled(false);
    ServerAction->setEnabled(false);
    applyTestMode();

    clock_ = new QTimer(this);
    connect(clock_, &QTimer::timeout, this, [this] { updateClock(); });
    clock_->start(1000);
    updateClock();

    try {
        platform::Registry registry;
        if (registry.openKey(kDefaultsKey, true)) {
            serverName_ = registry.readString("Voice Server Name").value_or("");
            serverPort_ = static_cast<uint16_t>(registry.readDword("Service Port No.").value_or(0));
            registry.closeKey();
        }
    } catch (const platform::RegistryError& e) {
        settingsFileRefused(e, this);
    }
    ConnectToService();
}

TVSRForm::~TVSRForm() {
    endCountdown();
    if (voicePortDialog_)
        voicePortDialog_->Shutdown();
    client_->OnServiceClientEvent = {};
    client_->OnDebugEvent = {};
}

void TVSRForm::buildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    connect(file->addAction("E&xit"), &QAction::triggered, this, [this] { ExitMainMenuItemClick(); });
    QMenu* configuration = menuBar()->addMenu("&Configuration");
    VoicePortsAction = configuration->addAction("&Voice Ports...");
    ServerAction = configuration->addAction("&Server...");
    connect(VoicePortsAction, &QAction::triggered, this, [this] { VoicePortsMainMenuItemClick(); });
    connect(ServerAction, &QAction::triggered, this, [this] { ServerMainMenuItemClick(); });
    QMenu* server = menuBar()->addMenu("&Voice Server");
    ConnectAction = server->addAction("&Connect...");
    ServiceManagerAction = server->addAction("Service &Manager...");
    StartAction = server->addAction("&Start Voice Server");
    StopAction = server->addAction("St&op Voice Server");
    connect(ConnectAction, &QAction::triggered, this, [this] { ConnectMainMenuItemClick(); });
    connect(ServiceManagerAction, &QAction::triggered, this, [this] { ServiceManagerMainMenuItemClick(); });
    connect(StartAction, &QAction::triggered, this, [this] { StartMainMenuItemClick(); });
    connect(StopAction, &QAction::triggered, this, [this] { StopMainMenuItemClick(); });
    connect(server, &QMenu::aboutToShow, this, [this] { VoiceServerMainMenuItemClick(); });
    QMenu* help = menuBar()->addMenu("&Help");
    connect(help->addAction("&Contents"), &QAction::triggered, this, [this] { ContentsMainMenuItemClick(); });
    connect(help->addAction("&About..."), &QAction::triggered, this, [this] { AboutMainMenuItemClick(); });
}

void TVSRForm::ConnectToService() {
    const int32_t type = voiceserver::IsValidIPAddress(serverName_) ? 2 : 1;
    client_->SCConnect(type, serverName_, serverPort_);
}

int TVSRForm::deviceColumns() const {
    return StaticList->columnCount() == 4 ? 1 : 0;
}

void TVSRForm::ExitMainMenuItemClick() {
    close();
}

void TVSRForm::closeEvent(QCloseEvent* event) {
    endCountdown();
    event->accept();
}

void TVSRForm::VoicePortsMainMenuItemClick() {
    try {
        int32_t id = 0;
        if (CountdownRunning()) {
            client_->SCStopServer(id);
            endCountdown();
        }
        TVoicePortCfgForm dialog(*client_, *StaticList, this);
        voicePortDialog_ = &dialog;
        dialog.exec();
        voicePortDialog_ = nullptr;
        StartAction->setEnabled(client_->ConfiguredPorts() > 0);
    } catch (const std::exception&) {
        voicePortDialog_ = nullptr;
    }
}

void TVSRForm::ServerMainMenuItemClick() {
    try {
        int32_t id = 0;
        if (CountdownRunning()) {
            client_->SCStopServer(id);
            endCountdown();
        }
        const bool local = serverName_.empty() || platform::ServiceControl::isLocalMachine(serverName_);
        TServerConfigForm dialog(*client_, local, this);
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.Load(); });
        dialog.exec();
    } catch (const std::exception&) {
    }
}

void TVSRForm::ConnectMainMenuItemClick() {
    TConnectionForm dialog(serverName_, serverPort_, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    serverName_ = dialog.Machine();
    serverPort_ = dialog.Port();
    ConnectToService();
}

void TVSRForm::ServiceManagerMainMenuItemClick() {
    TSCMVariant variant{"VoiceService", "Vel Voice Server service failed to start",
                        "Are you sure that you wish to stop the Vel Voice Server service?", 9, true};
    TSCMForm form(variant, this);
    form.OnStarted = [this] {
        if (!client_->Connected())
            ConnectToService();
    };
    form.Prepare(serverName_, [this] { return client_->Connected(); });
    form.exec();
}

void TVSRForm::StartMainMenuItemClick() {
    int32_t id = 0;
    const int32_t result = client_->SCStartServer(id);
    if (testMode_)
        writeLogLine(field("SCStartServer() = " + std::to_string(result)));
}

void TVSRForm::StopMainMenuItemClick() {
    if (platform::ui::askYesNo("Are you sure that you wish to stop the Vel Voice Server?", ModalResult::No,
                               {}, this) != ModalResult::Yes)
        return;
    int32_t id = 0;
    client_->SCStopServer(id);
    endCountdown();
}

void TVSRForm::ContentsMainMenuItemClick() {
    platform::ui::HelpFolder help(platform::programFolder() / "HELP");
    if (!help.showContents())
        platform::ui::showInformation("Help is currently not available.", {}, this);
}

int TVSRForm::HelpContext() const {
    // The page shown: static ports, dynamic ports, clients.
    return 2 + PageControl->currentIndex();
}

void TVSRForm::AboutMainMenuItemClick() {
    TAboutBox box("Vel Voice Server", VersionLabel(version_), testMode_, this);
    box.exec();
    if (box.TestMode() == testMode_)
        return;
    const bool wanted = box.TestMode();
    if (client_->Connected()) {
        client_->Configuration().LoggingOn = wanted;
        int32_t id = 0;
        if (client_->SCSetUserRegistrySettings(id) == 0)
            testMode_ = wanted;
    } else {
        try {
            platform::Registry registry;
            if (registry.openKey(kLoggingKey, true)) {
                registry.writeString("Logging On", voiceserver::BoolToYesNo(wanted));
                registry.closeKey();
            }
        } catch (const platform::RegistryError& e) {
            settingsFileRefused(e, this);
        }
        testMode_ = wanted;
    }
    title_ = testMode_ ? "Vel Voice Server - Test Mode" : "Vel Voice Server";
    applyTestMode();
}

void TVSRForm::VoiceServerMainMenuItemClick() {
    if (!client_->Connected()) {
        StartAction->setEnabled(false);
        StopAction->setEnabled(false);
        return;
    }
    switch (lastStatus_) {
    case 1:
    case 2:
        StartAction->setEnabled(false);
        StopAction->setEnabled(true);
        break;
    case 3:
        StartAction->setEnabled(false);
        StopAction->setEnabled(false);
        break;
    case 4:
        StartAction->setEnabled(client_->ConfiguredPorts() > 0);
        StopAction->setEnabled(CountdownRunning());
        break;
    default:
        break;
    }
}

void TVSRForm::DebugEvent(const std::string& text) {
    if (testMode_)
        writeLogLine(text);
}

void TVSRForm::ServiceClientEvent(int32_t event) {
    try {
        if (event != SC_EVENT_PORT_SELECTION && testMode_)
            logEvent(event);
        switch (event) {
        case SC_EVENT_CONNECTION:
            onConnection();
            break;
        case SC_EVENT_CONFIRMATION:
        case SC_EVENT_VOICE_PORT_CFG:
        case SC_EVENT_PORT_SELECTION:
            if (voicePortDialog_)
                voicePortDialog_->ClientEvent(event);
            break;
        case SC_EVENT_SETTINGS:
            onSettings();
            break;
        case SC_EVENT_SERVERSTATUS:
            onServerStatus();
            break;
        case SC_EVENT_VOICE_PORT_INFO:
            buildVoicePortList();
            requestStatistics(false);
            if (voicePortDialog_)
                voicePortDialog_->ClientEvent(event);
            break;
        case SC_EVENT_STATISTICS:
            if (client_->InvokeIdentifier() == pendingStatistics_)
                pendingStatistics_ = -1;
            refreshStatistics();
            break;
        case SC_EVENT_PORTS_CHANGE_STATISTICS:
            refreshStatistics();
            break;
        case SC_EVENT_DYNAMIC_PORT_STATUS:
            updateDynamicPort();
            break;
        case SC_EVENT_VERSION:
            version_ = client_->EventDataStr();
            break;
        default:
            if (voicePortDialog_)
                voicePortDialog_->ClientEvent(event); // a failure answering a pending write
            break;
        }
    } catch (const std::exception&) {
    }
}

void TVSRForm::resetDisplay() {
    StaticList->clear();
    DynamicList->clear();
    ClientList->clear();
    for (QLabel* l : PortCounters)
        l->setText("0");
    for (QLabel* l : ClientCounters)
        l->setText("0");
}

void TVSRForm::onConnection() {
    int32_t id = 0;
    if (client_->Connected()) {
        VoicePortsAction->setEnabled(true);
        ServerAction->setEnabled(true);
        ConnectAction->setEnabled(false);
        client_->SCGetVersionInfo(id);
        client_->SCGetUserRegistrySettings(id);
        return;
    }
    VoicePortsAction->setEnabled(false);
    ServerAction->setEnabled(false);
    ConnectAction->setEnabled(true);
    endCountdown();
    StatusPanels[1]->setText("Not Connected");
    resetDisplay();
    settingsReceived_ = false;
    pendingStatistics_ = -1;
    lastStatus_ = 0;
    version_.clear();
}

void TVSRForm::onSettings() {
    voiceserver::TApplicationSettings& c = client_->Configuration();
    if (c.LoggingOn != testMode_) {
        testMode_ = c.LoggingOn;
        title_ = testMode_ ? "Vel Voice Server - Test Mode" : "Vel Voice Server";
        applyTestMode();
    }
    if (settingsReceived_)
        return;
    if (c.PortSetupType == "PORT ONLY" && StaticList->columnCount() == 4) {
        for (QTreeWidget* list : {StaticList, DynamicList}) {
            const int width = list->header()->sectionSize(1);
            // The cells after the device move left before the last column goes.
            for (int r = 0; r < list->topLevelItemCount(); ++r) {
                QTreeWidgetItem* row = list->topLevelItem(r);
                row->setText(1, row->text(2));
                row->setText(2, row->text(3));
            }
            list->setColumnCount(3);
            list->setHeaderLabels({"Port", "Port Status", "Attached Client"});
            for (int i = 0; i < 3; ++i)
                list->header()->resizeSection(i, list->header()->sectionSize(i) + width / 3);
        }
    }
    int32_t id = 0;
    client_->SCGetVoicePortInfo(id);
    settingsReceived_ = true;
}

void TVSRForm::onServerStatus() {
    const int status = client_->EventDataInt();
    static const char* const panel[6] = {nullptr, "Starting", "Started", "Stopping", "Stopped", "Stopped"};
    if (status < 1 || status > 5)
        return;
    lastStatus_ = status;
    if (client_->Connected())
        StatusPanels[1]->setText(panel[status]);
    switch (status) {
    case 1:
        VoicePortsAction->setEnabled(false);
        ServerAction->setEnabled(false);
        endCountdown();
        break;
    case 2:
        requestStatistics(false);
        VoicePortsAction->setEnabled(false);
        ServerAction->setEnabled(false);
        break;
    case 4:
    case 5: {
        requestStatistics(true);
        const platform::TDateTime restart = client_->RestartTime();
        if (restart > 0)
            startCountdown(std::llround((restart - platform::nowDateTime()) * kMsPerDay), status == 5);
        VoicePortsAction->setEnabled(true);
        ServerAction->setEnabled(true);
        break;
    }
    default:
        break;
    }
}

void TVSRForm::buildVoicePortList() {
    StaticList->clear();
    const bool device = deviceColumns() == 1;
    for (const TVPItem& p : client_->VoicePorts()) {
        auto* row = new QTreeWidgetItem(StaticList);
        int col = 0;
        row->setText(col++, qt(p.Port));
        if (device)
            row->setText(col++, qt(p.Device));
        row->setText(col++, "Not Monitored");
        row->setText(col, "None");
        row->setIcon(0, stateImage(kUnmonitoredImage));
    }
    PortCounters[0]->setText(QString::number(client_->ConfiguredPorts()));
    StartAction->setEnabled(client_->ConfiguredPorts() > 0);
}

void TVSRForm::requestStatistics(bool keepPending) {
    int32_t id = 0;
    // Only the answer awaited first is tracked, unless the caller wants this one's.
    const bool track = keepPending || pendingStatistics_ == -1;
    if (client_->SCGetStatistics(id) == 0 && track)
        pendingStatistics_ = id;
}

void TVSRForm::refreshStatistics() {
    const int first = 1 + deviceColumns();
    for (const voiceserver::TVPStatsItem& s : client_->PortStatistics()) {
        QTreeWidgetItem* row = findRow(StaticList, s.PortNo);
        if (!row)
            continue;
        row->setText(first, qt(s.StateText));
        row->setText(first + 1, qt(s.AllocatedTo));
        row->setIcon(0, stateImage(s.StateCode));
    }
    PortCounters[0]->setText(QString::number(client_->ConfiguredPorts()));
    PortCounters[1]->setText(QString::number(client_->ReadyPorts()));
    PortCounters[2]->setText(QString::number(client_->ActivePorts()));
    ClientList->setUpdatesEnabled(false);
    for (const voiceserver::TVoiceConn& c : client_->ClientStatistics()) {
        QTreeWidgetItem* row = nullptr;
        for (int i = 0; i < ClientList->topLevelItemCount() && !row; ++i)
            if (ClientList->topLevelItem(i)->data(0, Qt::UserRole).toString() == qt(c.Key))
                row = ClientList->topLevelItem(i);
        if (!row) {
            row = new QTreeWidgetItem(ClientList);
            row->setData(0, Qt::UserRole, qt(c.Key));
        }
        row->setText(0, qt(c.Name));
        row->setText(1, qt(c.State));
    }
    ClientList->setUpdatesEnabled(true);
    ClientCounters[0]->setText(QString::number(client_->TotalClients()));
    ClientCounters[1]->setText(QString::number(client_->ConnectedClients()));
    ClientCounters[2]->setText(QString::number(client_->RegisteredClients()));
    if (client_->ConfiguredPorts() == 0)
        StaticList->clear();
    if (client_->TotalClients() == 0)
        ClientList->clear();
}

void TVSRForm::updateDynamicPort() {
    const voiceserver::TVPStatsItem& d = client_->DynamicPort();
    QTreeWidgetItem* row = findRow(DynamicList, d.PortNo);
    if (d.StateText == "Finished") {
        delete row;
        return;
    }
    if (!row) {
        row = new QTreeWidgetItem(DynamicList);
        row->setText(0, qt(d.PortNo));
    }
    int col = 1;
    if (deviceColumns() == 1)
        row->setText(col++, qt(d.PortID));
    row->setText(col++, qt(d.StateText));
    row->setText(col, qt(d.AllocatedTo));
    row->setIcon(0, stateImage(d.StateText == "Call in progress" ? kCallImage : kIdleImage));
}

void TVSRForm::applyTestMode() {
    if (client_->Connected() && testMode_ != client_->Configuration().LoggingOn) {
        int32_t id = 0;
        client_->SCSetDebugFlag(testMode_, id);
    }
    setWindowTitle(qt(title_));
    logging_ = testMode_;
    if (testMode_)
        platform::appendOwnerOnly(logPath_, "\n\n" + platform::logTimeStamp() +
                                                ", ***** Runtime Logging Enabled *****\n");
    PageControl->setCurrentIndex(0);
}

void TVSRForm::writeLogLine(const std::string& fields) {
    // Each line opened as the programs' logs are (platform/log_file.h): never through a link another
    // account may change, nor into a FIFO or device, which would hold the form.
    if (logging_)
        platform::appendOwnerOnly(logPath_, platform::logTimeStamp() + "->" + fields + "\n");
}

void TVSRForm::logEvent(int32_t event) {
    const TServiceClient& c = *client_;
    std::string line;
    switch (event) {
    case SC_EVENT_CONNECTION:
        line = field("EventType: SRV_EVENT_CONNECTION") + "," + field("ServerName: " + c.ServerName()) + "," +
               field("ServerPort: " + std::to_string(c.ServerPort())) + "," +
               field("ReasonCode: " + std::to_string(c.ReasonCode()));
        break;
    case SC_EVENT_CONFIRMATION:
        line = field("EventType: SRV_EVENT_CONFIRMATION") + "," +
               field("InvokeIdentifier: " + std::to_string(c.InvokeIdentifier())) + "," +
               field("ReasonCode: " + std::to_string(c.ReasonCode())) + "," +
               field("EventDataStr: " + c.EventDataStr()) + "," +
               field("EventDataInt: " + std::to_string(c.EventDataInt())) + "," +
               field(std::string("EventDataBool: ") + (c.EventDataBool() ? "True" : "False"));
        break;
    case SC_EVENT_FAILURE:
        line = field("EventType: SRV_EVENT_FAILURE") + "," +
               field("InvokeIdentifier: " + std::to_string(c.InvokeIdentifier())) + "," +
               field("ReasonCode: " + failureName(c.ReasonCode()));
        break;
    case SC_EVENT_SETTINGS:
        line = field("EventType: SRV_EVENT_REGISTRY");
        break;
    case SC_EVENT_INFOTEXT:
        line = field("SRV_EVENT_INFOTEXT: " + c.EventDataStr());
        break;
    case SC_EVENT_SERVERSTATUS: {
        const char* name = statusName(c.EventDataInt());
        line = field("EventType: SRV_EVENT_SERVERSTATUS") + "," +
               field(std::string("Status: ") +
                     (name ? name : "Unknown(" + std::to_string(c.EventDataInt()) + ")")) +
               "," + field("Reason: " + std::to_string(c.ReasonCode()));
        break;
    }
    case SC_EVENT_VOICE_PORT_INFO:
        line = field("EventType: SRV_EVENT_VOICE_PORT_INFO");
        break;
    case SC_EVENT_STATISTICS:
        line = field("EventType: SRV_EVENT_STATISTICS");
        break;
    case SC_EVENT_VOICE_PORT_CFG:
        line = field("EventType: SRV_EVENT_VOICE_PORT_CFG");
        break;
    case SC_EVENT_PORTS_CHANGE_STATISTICS:
        line = field("EventType: SRV_EVENT_PORTS_CHANGE_STATISTICS");
        break;
    case SC_EVENT_DYNAMIC_PORT_STATUS:
        line = field("EventType: SRV_EVENT_DYNAMIC_PORT_STATUS");
        break;
    case SC_EVENT_VERSION:
        line = field("EventType: SRV_EVENT_VERINFO");
        break;
    default:
        line = field("Unknown Event Type(" + std::to_string(event) + ")");
        break;
    }
    writeLogLine(line);
}

void TVSRForm::startCountdown(int64_t delayMs, bool restarting) {
    endCountdown();
    restarting_ = restarting;
    countdownTarget_ = platform::nowDateTime() + (delayMs > 0 ? static_cast<double>(delayMs) / kMsPerDay : 0);
    countdownTimer_ = new QTimer(this);
    connect(countdownTimer_, &QTimer::timeout, this, [this] { countdownTick(); });
    countdownTimer_->start(100);
    StatusPanels[1]->setText(qt(CountdownText(delayMs, restarting)));
}

void TVSRForm::endCountdown() {
    if (!countdownTimer_)
        return;
    countdownTimer_->stop();
    countdownTimer_->deleteLater();
    countdownTimer_ = nullptr;
}

void TVSRForm::countdownTick() {
    const int64_t remaining = std::llround((countdownTarget_ - platform::nowDateTime()) * kMsPerDay);
    if (remaining <= 0) {
        endCountdown();
        StartMainMenuItemClick();
        return;
    }
    StatusPanels[1]->setText(qt(CountdownText(remaining, restarting_)));
}

void TVSRForm::updateClock() {
    const platform::DateTimeParts p = platform::decodeDateTime(platform::nowDateTime());
    const int hour12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
    char time[16];
    std::snprintf(time, sizeof time, "%d:%02d %s", hour12, p.minute, p.hour < 12 ? "AM" : "PM");
    StatusPanels[3]->setText(time);
    const int64_t day = static_cast<int64_t>(std::floor(platform::nowDateTime()));
    if (day > lastDate_) {
        lastDate_ = day;
        StatusPanels[2]->setText(qt(std::to_string(p.day) + "/" + std::to_string(p.month) + "/" +
                                    std::to_string(p.year % 100).insert(0, p.year % 100 < 10 ? "0" : "")));
    }
}

} // namespace managers::voice
