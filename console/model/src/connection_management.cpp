#include "console/model/connection_management.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <vector>

#include "common/ctbinding/tsapi.h"
#include "console/agent/qdx_agent.h"
#include "console/model/app_timer.h"
#include "console/model/call_events.h"
#include "console/model/call_filters.h"
#include "console/model/call_lists.h"
#include "console/model/call_matching_list.h"
#include "console/model/configuration_download.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/dialog_services.h"
#include "console/model/directory_contacts.h"
#include "console/model/directory_views.h"
#include "console/model/download_lists.h"
#include "console/model/invoke_ids.h"
#include "console/model/message_boxes.h"
#include "console/model/monitored_devices.h"
#include "console/model/paging.h"
#include "console/model/park_devices.h"
#include "console/model/presence_calendar.h"
#include "console/model/queue_list.h"
#include "console/model/request_answers.h"
#include "console/model/runtime_events.h"
#include "console/model/server_events.h"
#include "console/model/server_queues.h"
#include "console/model/settings.h"
#include "console/model/speed_dials.h"
#include "console/model/time_thread.h"
#include "console/model/window_state.h"
#include "console/names/code_names.h"
#include "console/names/server_event_names.h"
#include "platform/net.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"
#include "serverlink/trace_log.h"

namespace console {

namespace {

constexpr const char* kAppDescription = "Vel Plexa Vorazuz Edivaruz";
constexpr int32_t kMonitorMode = 2;

agent::TQDXAgent* agentOf() {
    return consoleContext().G_OperatorOBJ;
}

TRegistryObject& settings() {
    std::unique_ptr<TRegistryObject>& s = consoleContext().G_Operator_Registry;
    if (!s)
        throw std::logic_error("No settings");
    return *s;
}

std::string text(std::string_view english) {
    return GP_ConsoleText(english);
}

bool formShown(WindowForm form) {
    ConsoleWindow* w = consoleWindow();
    return w && w->FormExists(form) && w->FormVisible(form);
}

void setAction(WindowAction action, bool enabled) {
    if (ConsoleWindow* w = consoleWindow())
        w->SetActionEnabled(action, enabled);
}

void postToWindow(WindowMessage message) {
    if (ConsoleWindow* w = consoleWindow())
        w->PostMessage({message, 0, 0, nullptr, nullptr});
}

void loggedOutPanels() {
    GP_UpdateStatusBar(text("Logged Out."), 0);
    GP_UpdateStatusBar(text("Not Ready."), 1);
    // The download ends with the link: its phase text and its progress bar go.
    if (ConsoleWindow* w = consoleWindow()) {
        w->SetStatusPanelText(2, "");
        w->SetStatusPanelBevelLowered(3, true);
        ProgressBarState p = w->Progress();
        p.visible = false;
        w->SetProgress(p);
    }
}

void refreshServerPage() {
    ConsoleDialogs* dialogs = consoleServices().dialogs;
    if (dialogs && dialogs->DialogExists(ConsoleDialog::OperatorSettingsForm))
        dialogs->OperatorSettingsSetServerTabEnabledState();
}

// Without server-based call control the CT driver watches the operator's own device itself.
void stopOwnMonitoring() {
    if (settings().ServerBasedCallControl)
        return;
    TTSAPI* driver = TTSAPI::instance();
    const std::string& own = settings().UserExt;
    if (driver && !own.empty() && driver->IsDeviceMonitored(own))
        driver->MonitorStopDevice(own);
}

// The call-control actions a lost connection or a logout takes away.
constexpr WindowAction kCallControlActions[] = {
    WindowAction::CallControlPageAction,
    WindowAction::CallControlAnswerAction,
    WindowAction::CallControlClearAction,
    WindowAction::CallControlTransferAction,
    WindowAction::CallControlRetrieveAction,
    WindowAction::CallControlToggleAction,
    WindowAction::CallControlReEstablishAction,
    WindowAction::CallControlHoldWithNotesAction,
    WindowAction::CallControlHoldAction,
    WindowAction::ContactsPropertiesAction,
    WindowAction::CallControlStartConferenceAction,
    WindowAction::CallControlConferenceAction,
    WindowAction::CallControlCamponAction,
    WindowAction::CallControlParkAction,
    WindowAction::CallControlRecordAction,
};

void callControlOff() {
    for (WindowAction a : kCallControlActions)
        setAction(a, false);
    if (TAppTimer* timer = consoleContext().G_AppTimer.get())
        timer->SetRecordingTimerActive(false);
    if (ConsoleWindow* w = consoleWindow())
        w->RefreshRecordingState();
}

bool sameServer(const std::string& a, const std::string& b) {
    return platform::equalsIgnoreCase(platform::trim(a), platform::trim(b));
}

// The upgrade program with its argument vector; false when it could not be started.
bool startUpgrade(const std::string& location) {
    constexpr const char* kRoutine = "EVT_ClientVersion";
    TConsoleContext& c = consoleContext();
    const std::filesystem::path folder = c.G_ProgramFolder.empty() ? platform::executablePath().parent_path()
                                                                   : std::filesystem::path(c.G_ProgramFolder);
    const std::string program = std::filesystem::absolute(folder / kUpgradeProgram).string();
    platform::Process process;
    if (!process.start(program, {"/Path", location, "/HName", kConsoleFormClass, "/u"})) {
        GP_LogFields({kRoutine, "CreateProcess - FAILURE(" + process.error() + ")"});
        return false;
    }
    GP_LogFields({kRoutine, "CreateProcess - SUCCESS"});
    c.G_CloseForUpgrade = true;
    if (formShown(WindowForm::LoginForm))
        consoleWindow()->CloseForm(WindowForm::LoginForm, ModalResult::mrCancel);
    // The program runs from its start (there is no suspended start to resume).
    GP_LogFields({kRoutine, "ResumeThread - SUCCESS"});
    process.detach();
    return true;
}

} // namespace

bool GP_IsIPAddress(const std::string& text) {
    try {
        return platform::isDottedAddress(text);
    } catch (const std::exception& e) {
        EXCEPTION("GP_IsIPAddress", e.what());
        return false;
    }
}

int32_t GP_ServerPort(const std::string& server) {
    const TRegistryObject& s = consoleSettings();
    // The alternate server has a port of its own; a site that never set it keeps the one port.
    if (!s.ServerName2.empty() && sameServer(server, s.ServerName2) && !sameServer(server, s.ServerName) &&
        s.ServerPortNo2 > 0)
        return s.ServerPortNo2;
    return s.ServerPortNo;
}

void GP_ConnectToServer() {
    constexpr const char* kRoutine = "GP_ConnectToServer";
    try {
        assertMainThread();
        agent::TQDXAgent* a = agentOf();
        if (!a)
            return;
        if (a->Connected()) {
            GP_CheckForAppUpdates();
            return;
        }
        TRegistryObject& s = settings();
        if (s.LastConnectedServer.empty())
            s.LastConnectedServer = s.ServerName.empty() ? s.ServerName2 : s.ServerName;
        const std::string server = s.LastConnectedServer;
        GP_QDXConnect(kRoutine, server, GP_ServerPort(server), false);
    } catch (const std::exception& e) {
        EXCEPTION(kRoutine, e.what());
    }
}

int32_t GP_QDXConnect(const char* routine, const std::string& server, int32_t port, bool typeNamed) {
    assertMainThread();
    const bool byAddress = GP_IsIPAddress(server);
    const int32_t type = byAddress ? agent::IPCT_ADDRESS : agent::IPCT_NAME;
    const std::string typeText = !typeNamed ? std::to_string(type) : byAddress ? "IPCT_ADDRESS" : "IPCT_NAME";
    GP_LogFields({routine, "QDXConnect(" + typeText + "," + server + "," + std::to_string(port) + ")"});
    agent::TQDXAgent* a = agentOf();
    const int32_t rc = a ? a->QDXConnect(type, server, static_cast<uint16_t>(port)) : agent::kNotSent;
    GP_LogFields({routine, "QDXConnect - " + ReturnCodeName(rc)});
    return rc;
}

void GP_CheckForAppUpdates() {
    constexpr const char* kRoutine = "GP_CheckForAppUpdates";
    try {
        assertMainThread();
        agent::TQDXAgent* a = agentOf();
        TInvokeIDs& ids = consoleInvokeIDs();
        const std::string module = kConsoleModuleName, version = kConsoleVersion;
        GP_LogFields({kRoutine, "RequestModuleVersionInformation(" + module + "," + version + ")"});
        const int32_t rc =
            a ? a->RequestModuleVersionInformation(ids.ModuleVersion, kConsoleModuleName, kConsoleVersion)
              : agent::kNotConnected;
        GP_LogFields({kRoutine, "RequestModuleVersionInformation - " + ReturnCodeName(rc),
                      "Invoke: " + std::to_string(ids.ModuleVersion)});
        if (rc == agent::kNotSent) {
            ids.ModuleVersion = 0;
            GP_LoginToServer();
        }
    } catch (const std::exception& e) {
        EXCEPTION(kRoutine, e.what());
    }
}

void GP_LoginToServer() {
    constexpr const char* kRoutine = "GP_LoginToServer";
    try {
        assertMainThread();
        agent::TQDXAgent* a = agentOf();
        ConsoleWindow* w = consoleWindow();
        TInvokeIDs& ids = consoleInvokeIDs();
        if (!a || !formShown(WindowForm::LoginForm) || ids.Login != 0)
            return;
        const LoginFormDetails form = w->LoginDetails();
        const int32_t agentType = form.PhoneType == text(kHeadsetText) ? 2 : 1;
        const std::string name(platform::trim(form.LoginName)), extension(platform::trim(form.Extension));
        const std::string password(platform::trim(form.Password));
        int32_t rc = 0;
        // The password never reaches the log.
        if (settings().ServerBasedCallControl) {
            GP_LogFields({kRoutine, "ConsoleAgentLoginEx(" + name + ",****," + extension + "," +
                                        std::to_string(agentType) + ")"});
            rc = a->ConsoleAgentLoginEx(ids.Login, name, password, extension, agentType);
        } else {
            GP_LogFields({kRoutine, "ConsoleAgentLogin(" + name + ",****,False," + extension + "," +
                                        std::to_string(agentType) + ")"});
            rc = a->ConsoleAgentLogin(ids.Login, name, password, 0, extension, agentType);
        }
        GP_LogFields(
            {kRoutine, "ConsoleAgentLogin - " + ReturnCodeName(rc), "Invoke: " + std::to_string(ids.Login)});
        if (rc != agent::kSent)
            ids.Login = 0;
    } catch (const std::exception& e) {
        EXCEPTION(kRoutine, e.what());
    }
}

void GP_ActivateServer(bool isPrimary, const std::string& serverName) {
    constexpr const char* kRoutine = "GP_ActivateServer";
    try {
        assertMainThread();
        agent::TQDXAgent* a = agentOf();
        if (a && a->Connected() && !sameServer(a->P().ServerName, serverName)) {
            GP_LogFields({kRoutine, "QDXDisconnect"});
            GP_LogFields({kRoutine, "QDXDisconnect - " + ReturnCodeName(a->QDXDisconnect())});
        }
        TRegistryObject& s = settings();
        (isPrimary ? s.ServerName : s.ServerName2) = serverName;
        s.LastConnectedServer = serverName;
        if (ConsoleWindow* w = consoleWindow())
            w->LoginFormClearExtensions();
    } catch (const std::exception& e) {
        EXCEPTION(kRoutine, e.what());
    }
}

void GP_SwapServers(WindowAction newAction, WindowAction oldAction, const std::string& serverName) {
    constexpr const char* kRoutine = "GP_SwapServers";
    ConsoleWindow* w = consoleWindow();
    bool loggedOut = false;
    try {
        assertMainThread();
        GP_MouseOff();
        if (w) {
            w->SetMainMenuEnabled(false);
            w->SetActionChecked(oldAction, false);
            w->SetActionChecked(newAction, true);
        }
        agent::TQDXAgent* a = agentOf();
        if (a && a->LoggedIn()) {
            TInvokeIDs& ids = consoleInvokeIDs();
            GP_LogFields({kRoutine, "QDXAgentLogout"});
            const int32_t rc = a->QDXAgentLogout(ids.Logout);
            GP_LogFields({kRoutine, "QDXAgentLogout - " + ReturnCodeName(rc),
                          "Invoke: " + std::to_string(ids.Logout)});
            loggedOut = rc == agent::kSent;
        }
        GP_ActivateServer(newAction == WindowAction::ConnectionPrimaryServerAction, serverName);
    } catch (const std::exception& e) {
        EXCEPTION(kRoutine, e.what());
    }
    if (w)
        w->SetMainMenuEnabled(true);
    GP_MouseOn();
    if (loggedOut && w)
        w->ExecuteAction(WindowAction::FileLoginAction);
}

void GP_ReconnectToPrimary() {
    try {
        const std::string primary = consoleSettings().ServerName;
        GP_DisplayMsgBox(text("Your Primary Server: ") + "\"" + primary + "\"" +
                             text(" has come back on line.") + "\r\r" + text("Do you want to re-connect?"),
                         mbYes | mbNo | mbCancel, kMsgBoxSwitchServer);
    } catch (const std::exception& e) {
        EXCEPTION("GP_ReconnectToPrimary", e.what());
    }
}

// --- agent events ---------------------------------------------------------------------------

void EVT_Process_Connection() {
    constexpr const char* kRoutine = "EVT_Process_Connection";
    try {
        assertMainThread();
        agent::TQDXAgent* a = agentOf();
        if (!a)
            return;
        const int32_t reason = a->P().ReasonCode;
        GP_LogFields({kRoutine, "ReasonCode:" + GetReasonCode(reason)});
        refreshServerPage();
        ConsoleWindow* w = consoleWindow();
        switch (reason) {
        case agent::QDXCS_CONNECTED: {
            GP_CheckForAppUpdates();
            TInvokeIDs& ids = consoleInvokeIDs();
            GP_LogFields({kRoutine, "GetServerInformation"});
            const int32_t rc = a->GetServerInformation(ids.ServerInformation);
            GP_LogFields({kRoutine, "GetServerInformation - " + ReturnCodeName(rc),
                          "Invoke: " + std::to_string(ids.ServerInformation)});
            if (rc != agent::kSent)
                ids.ServerInformation = 0;
            break;
        }
        case agent::QDXCS_CONNECTIONFAIL: {
            if (w)
                w->LoginFormEnableControls();
            GP_MouseOn();
            loggedOutPanels();
            const std::string server = consoleSettings().LastConnectedServer;
            GP_DisplayMsgBox(text("A connection failure has occurred attempting to connect to") + server +
                                 text(", using server port: ") + std::to_string(GP_ServerPort(server)) +
                                 text("."),
                             mbOK, kMsgBoxInformation);
            break;
        }
        case agent::QDXCS_CONNECTIONLOST:
            GP_ProcessLostConnection();
            break;
        case agent::QDXCS_DISCONNECTED:
            stopOwnMonitoring();
            GP_ClosePendingErrorBox();
            if (w)
                w->LoginFormEnableControls();
            GP_ClearDownAllListObjects();
            GP_MouseOn();
            loggedOutPanels();
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        EXCEPTION(kRoutine, e.what());
    }
}

void EVT_ClientVersion() {
    constexpr const char* kRoutine = "EVT_ClientVersion";
    try {
        assertMainThread();
        agent::TQDXAgent* a = agentOf();
        if (!a)
            return;
        consoleInvokeIDs().ModuleVersion = 0;
        const std::string location = a->P().EventLocation, version = a->P().EventExtension;
        GP_LogFields({kRoutine, "Version:" + version, "Location:" + location});
        if (version == kConsoleVersion) {
            postToWindow(WindowMessage::WM_LOGINUSER);
            return;
        }
        ConsoleMessageBoxes* boxes = consoleServices().messageBoxes;
        const std::string question = text("A newer version of") + " " + text(kAppDescription) + " " +
                                     text("is available") + ".\n\r" + text("Do you want to install it now?");
        const ModalResult answer = boxes ? boxes->ShowQuestion(text("New Version Available"), question,
                                                               mbYes | mbNo | mbCancel, mbNo)
                                         : ModalResult::mrNo;
        if (answer != ModalResult::mrYes) {
            postToWindow(WindowMessage::WM_LOGINUSER);
            return;
        }
        if (startUpgrade(location))
            return;
        GP_DisplayMsgBox(text("There has been an error upgrading") + " " + text(kAppDescription) + ".", mbOK,
                         kMsgBoxInformation);
        postToWindow(WindowMessage::WM_LOGINUSER);
    } catch (const std::exception& e) {
        EXCEPTION(kRoutine, e.what());
    }
}

void EVT_ProcessNewConnection() {
    constexpr const char* kRoutine = "EVT_ProcessNewConnection";
    try {
        assertMainThread();
        agent::TQDXAgent* a = agentOf();
        if (!a)
            return;
        const bool answered = a->P().EventIndicator;
        GP_LogFields({kRoutine, "EventIndicator:" + GP_GetStrFromBool(answered)});
        const TRegistryObject& s = consoleSettings();
        if (answered) {
            postToWindow(WindowMessage::WM_RECONNECTSERVER);
        } else if (a->Connected() && !s.ServerName2.empty() && sameServer(a->P().ServerName, s.ServerName2)) {
            if (TRuntimeEventsThread* thread = consoleContext().G_RuntimeEventsThread.get())
                thread->AddOfflineEvent(nullptr, TRuntimeEventType::retCheckPrimaryConnection,
                                        s.PrimaryConnectionDelayMilliseconds);
        }
    } catch (const std::exception& e) {
        EXCEPTION(kRoutine, e.what());
    }
}

namespace {

void loggedIn(agent::TQDXAgent& a) {
    constexpr const char* kRoutine = "EVT_Process_Login";
    TConsoleContext& c = consoleContext();
    TRegistryObject& s = settings();
    ConsoleWindow* w = consoleWindow();
    const agent::TQDXAgentProperties& p = a.P();
    s.UserName = p.LoginName;
    s.UserExt = p.Extension;
    if (w)
        s.UserType = w->LoginDetails().PhoneType;
    if (c.G_TraceLog)
        c.G_TraceLog->HeaderLine = LogFields({"Logging Started", p.ClientReference, p.LoginName, p.Extension,
                                              std::string("DSK.") + kConsoleVersion});
    TRuntimeEventsThread* thread = c.G_RuntimeEventsThread.get();
    if (thread && !s.ServerName2.empty() && sameServer(p.ServerName, s.ServerName2))
        thread->AddOfflineEvent(nullptr, TRuntimeEventType::retCheckPrimaryConnection,
                                s.PrimaryConnectionDelayMilliseconds);
    TInvokeIDs& ids = consoleInvokeIDs();
    if (ids.ServerInformation == 0) {
        GP_LogFields({kRoutine, "GetServerInformation"});
        const int32_t rc = a.GetServerInformation(ids.ServerInformation);
        GP_LogFields({kRoutine, "GetServerInformation - " + ReturnCodeName(rc),
                      "Invoke: " + std::to_string(ids.ServerInformation)});
    }
    if (c.G_RegionList && c.G_RegionList->IndexOf("") < 0) {
        auto none = std::make_unique<TPageLocation>();
        none->RegionName = text("None");
        c.G_RegionList->Add("", std::move(none));
    }
    ids.Reset();
    if (thread)
        thread->KeepAliveAnswered();
    GP_ShowFullDirectoryViews();
    if (c.G_ParkDeviceList) {
        c.G_ShownParkDevices = c.G_ParkDeviceList.get();
        PopulateParkDeviceList(*c.G_ParkDeviceList);
    }
    if (c.QueuesListBox.Count() == 0 &&
        (s.DisplayAllQueues || (w && !w->PanelVisible(WindowPanel::QueueListPanel)))) {
        if (!c.G_QueuesList)
            c.G_QueuesList = std::make_unique<TQueuesList>(c);
        c.QueuesListBox.Add(std::make_unique<TQueueLine>(&c.G_QueuesList->AllQueues()));
        c.QueuesListBox.View().SetItemIndex(0);
    }
    GP_UpdateStatusBar(p.LoginName + text(" is logged in at ") + p.Extension, 0);
    setAction(WindowAction::FileLoginAction, false);
    setAction(WindowAction::FileLogoutAction, true);
    if (w)
        w->SetDirectoryControlsEnabled(true, true, s.AllowCallParking);
    if (formShown(WindowForm::LoginForm)) {
        TTSAPI* driver = TTSAPI::instance();
        if (!s.ServerBasedCallControl && driver && driver->IsLoggedIn()) {
            if (driver->IsDeviceMonitored(p.Extension))
                driver->MonitorStopDevice(p.Extension);
            driver->MonitorStartDevice(p.Extension, kMonitorMode);
        }
        w->LoginFormDisableControls();
        w->LoginFormClearPassword();
        w->CloseForm(WindowForm::LoginForm, ModalResult::mrOk);
    }
    ids.Login = 0;
    if (c.G_ConfigurationDownload) {
        TConfigurationDownload& d = *c.G_ConfigurationDownload;
        d.ContactHeadersRequested = d.InternalNumbersRequested = false;
        d.StartDownload();
    }
    if (ids.AgentReady == 0 && a.LoggedIn()) {
        GP_LogFields({kRoutine, "QDXAgentReady"});
        const int32_t rc = a.QDXAgentReady(ids.AgentReady);
        GP_LogFields(
            {kRoutine, "QDXAgentReady - " + ReturnCodeName(rc), "Invoke: " + std::to_string(ids.AgentReady)});
        if (rc != agent::kSent)
            ids.AgentReady = 0;
    }
}

void loggedOut(agent::TQDXAgent& a) {
    constexpr const char* kRoutine = "EVT_Process_Login";
    TConsoleContext& c = consoleContext();
    ConsoleWindow* w = consoleWindow();
    if (c.G_ConfigurationDownload) {
        TConfigurationDownload& d = *c.G_ConfigurationDownload;
        d.ContactHeadersRequested = d.InternalNumbersRequested = d.ContactHeadersLoaded = false;
    }
    stopOwnMonitoring();
    GP_ClosePendingErrorBox();
    loggedOutPanels();
    callControlOff();
    if (w) {
        w->SetDirectoryControlsEnabled(false, false, false);
        w->SetActionVisible(WindowAction::CallControlRecordAction, false);
    }
    GP_ClearDownAllListObjects();
    GP_MouseOn();
    if (a.Connected()) {
        GP_LogFields({kRoutine, "QDXDisconnect"});
        const int32_t rc = a.QDXDisconnect();
        GP_LogFields({kRoutine, "QDXDisconnect - " + ReturnCodeName(rc)});
        if (rc != 0)
            GP_DisplayMsgBox(text("Failed to disconnect from the server ") +
                                 consoleSettings().LastConnectedServer + text("."),
                             mbOK, kMsgBoxInformation);
    }
    consoleInvokeIDs().Logout = 0;
}

} // namespace

void EVT_Process_Login() {
    constexpr const char* kRoutine = "EVT_Process_Login";
    try {
        assertMainThread();
        agent::TQDXAgent* a = agentOf();
        if (!a)
            return;
        const agent::TQDXAgentProperties& p = a->P();
        GP_LogFields({kRoutine, "InternalDeviceDigits:" + std::to_string(p.InternalDeviceDigits),
                      "Instigator:" + GetEventInstigator(p.EventInstigator),
                      "LoggedIn:" + GP_GetStrFromBool(p.LoggedIn)});
        TInvokeIDs& ids = consoleInvokeIDs();
        // A login reply that is no success is a refusal: told as the server's refusals are.
        if (!p.LoggedIn && ids.Login != 0 && p.InvokeIdentifier == ids.Login) {
            EVT_ProcessFailure({p.InvokeIdentifier, p.EventInstigator, {}, {}});
            return;
        }
        if (ConsoleWindow* w = consoleWindow()) {
            const bool emergency = p.LoggedIn && p.SupervisorInd;
            w->SetActionVisible(WindowAction::EmergencyAction, emergency);
            w->SetActionEnabled(WindowAction::EmergencyAction, emergency);
        }
        if (p.LoggedIn && p.EventInstigator == agent::QDXIT_ADMINISTRATOR)
            return;
        refreshServerPage();
        GP_SetFilterButtonStates();
        setAction(WindowAction::CallControlPageAction, p.LoggedIn);
        if (p.LoggedIn)
            loggedIn(*a);
        else
            loggedOut(*a);
    } catch (const std::exception& e) {
        EXCEPTION(kRoutine, e.what());
    }
}

// --- lost connection and clear-down ---------------------------------------------------------

void GP_ProcessLostConnection() {
    constexpr const char* kRoutine = "GP_ProcessLostConnection";
    try {
        assertMainThread();
        GP_LogFields({kRoutine});
        stopOwnMonitoring();
        GP_ClosePendingErrorBox();
        ConsoleDialogs* dialogs = consoleServices().dialogs;
        for (ConsoleDialog d : {ConsoleDialog::StatusForm, ConsoleDialog::PagingForm})
            if (dialogs && dialogs->DialogExists(d))
                dialogs->CloseDialog(d, ModalResult::mrCancel);
        if (ConsoleWindow* w = consoleWindow())
            w->LoginFormEnableControls();
        GP_ClearDownAllListObjects();
        GP_MouseOn();
        loggedOutPanels();
        callControlOff();

        const TRegistryObject& s = consoleSettings();
        const bool primaryLost = s.LastConnectedServer != s.ServerName2;
        auto question = [](const std::string& lostKind, const std::string& lost, const std::string& otherKind,
                           const std::string& other) {
            return text("You have lost the connection to your ") + " " + text(lostKind) + ": \"" + lost +
                   "\".\r\r" + text("Do you want to connect to your ") + " " + text(otherKind) + ": \"" +
                   other + "\"?";
        };
        std::string ask;
        if (primaryLost && !std::string(platform::trim(s.ServerName2)).empty())
            ask = question("Primary Server", s.ServerName, "Alternate Server", s.ServerName2);
        else if (!primaryLost && !std::string(platform::trim(s.ServerName)).empty())
            ask = question("Alternate Server", s.ServerName2, "Primary Server", s.ServerName);
        GP_DisplayMsgBox(ask, mbYes | mbNo | mbCancel, kMsgBoxConnectionLost);
    } catch (const std::exception& e) {
        EXCEPTION(kRoutine, e.what());
    }
}

void GP_RemovePresenceObjects() {
    try {
        TConsoleContext& c = consoleContext();
        if (!c.G_DownloadLists)
            return;
        TDownloadLists& lists = *c.G_DownloadLists;
        // The contacts' states refer to the statuses: they go first.
        while (lists.ContactStatuses.Count() > 0)
            lists.ContactStatuses.Delete(lists.ContactStatuses.Count() - 1);
        lists.PresenceStatuses.Clear();
    } catch (const std::exception& e) {
        EXCEPTION("GP_RemovePresenceObjects", e.what());
    }
}

void GP_RemoveCalendarObjects() {
    try {
        TConsoleContext& c = consoleContext();
        if (c.G_ProfilesList)
            while (c.G_ProfilesList->Count() > 0)
                c.G_ProfilesList->DeleteProfile(c.G_ProfilesList->Count() - 1);
        if (!c.G_DownloadLists)
            return;
        TDownloadLists& lists = *c.G_DownloadLists;
        while (lists.Meetings.Count() > 0)
            lists.Meetings.Delete(lists.Meetings.Count() - 1);
        while (lists.ProfileMeetings.Count() > 0)
            lists.ProfileMeetings.Delete(lists.ProfileMeetings.Count() - 1);
    } catch (const std::exception& e) {
        EXCEPTION("GP_RemoveCalendarObjects", e.what());
    }
}

void GP_ClearDownAllListObjects() {
    constexpr const char* kRoutine = "GP_ClearDownAllListObjects";
    TConsoleContext& c = consoleContext();
    if (c.ClearingDown)
        return;
    c.ClearingDown = true;
    try {
        assertMainThread();
        GP_LogFields({kRoutine});
        ConsoleWindow* w = consoleWindow();
        GP_ClosePendingErrorBox();
        setAction(WindowAction::FileLoginAction, true);
        setAction(WindowAction::FileLogoutAction, false);
        if (w)
            for (WindowAction a :
                 {WindowAction::ContactsAddContactAction, WindowAction::ContactsDeleteContactAction,
                  WindowAction::ContactsRemoveFromBLFAction, WindowAction::ContactsDeleteNumberAction,
                  WindowAction::ContactsAddNumberToBLFAction})
                w->SetActionVisible(a, false);

        // The lines first: they refer to the calls, contacts, devices and speed dials below.
        if (c.G_QueuesList)
            c.G_QueuesList->ClearAll();
        c.QueuesListBox.Clear();
        if (c.G_CallMatchingList)
            c.G_CallMatchingList->Clear();
        GP_CLClearList(WindowList::CallList);
        GP_CLClearList(WindowList::CurrentCallList);
        GP_HLClearList(WindowList::HoldQueueList);
        for (WindowList list : kDirectoryListBoxes)
            c.List(list).Clear();
        c.SpeedDialListBox.Clear();
        c.ParkedDevicesList.Clear();
        if (w)
            w->ClearEdit(WindowEdit::InternalDialingBox);

        GP_RemovePresenceObjects();
        GP_RemoveCalendarObjects();

        // The filters' views and the download's groups refer to the contacts' numbers and lines.
        if (c.G_CallFilterList)
            c.G_CallFilterList->Clear();
        if (c.G_DirectoryViews) {
            c.G_DirectoryViews->BusyLampView.ClearLists();
            c.G_DirectoryViews->InternalView.ClearLists();
            c.G_DirectoryViews->ExternalView.ClearLists();
        }
        if (c.G_DownloadLists)
            c.G_DownloadLists = std::make_unique<TDownloadLists>();
        if (c.G_SpeedDialList)
            c.G_SpeedDialList->ClearAll();
        if (c.G_QueueIndex) {
            c.G_QueueIndex->LocationIndex.Clear();
            c.G_QueueIndex->Clear();
        }
        if (c.G_ServiceQueueList)
            c.G_ServiceQueueList->Clear();
        if (c.CallEvents) {
            c.CallEvents->ServiceQueueCalls.Clear();
            // Their calls are gone with the lists above.
            c.CallEvents->CamponCall = nullptr;
            c.CallEvents->HeldConsultationCall = nullptr;
            c.CallEvents->LastBusyConsultationCall = nullptr;
        }
        c.G_ColleagueList->Clear();
        while (c.G_NotReadyReasonsList->Count() > 0)
            c.G_NotReadyReasonsList->Delete(c.G_NotReadyReasonsList->Count() - 1);
        c.G_PageMessageList->Clear();
        c.G_ConsolePageGroupList->Clear();
        c.G_PageGroupList->Clear();
        c.G_RegionList->Clear();
        if (c.G_ContactList)
            c.G_ContactList->ClearContacts();
        c.G_ShownParkDevices = c.G_ParkDeviceList.get();
        c.G_ResourceGroupList->Clear();
        c.G_ParkDeviceList->Clear();
        if (c.G_ExternalSourceList)
            c.G_ExternalSourceList->Clear();
        if (c.G_InternalDeviceList)
            c.G_InternalDeviceList->Clear();
        c.G_NotesKeywordList.clear();

        if (w && w->ImageVisible(WindowImage::OpPhoneOOSImage)) {
            w->SetImageVisible(WindowImage::OpPhoneOOSImage, false);
            w->SetImageVisible(WindowImage::OpPhoneOn, true);
            GP_ClosePendingErrorBox();
        }
    } catch (const std::exception& e) {
        EXCEPTION(kRoutine, e.what());
    }
    c.ClearingDown = false;
}

} // namespace console
