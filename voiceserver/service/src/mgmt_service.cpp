// The management side of TMainServiceObject: the management server's handlers, which turn
// managers' records into service events, and the handlers of those events, which answer them.
#include <algorithm>

#include "platform/log_text.h"
#include "platform/net.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "voiceserver/common/general_procedures.h"
#include "voiceserver/service/main_service.h"

namespace voiceserver {

using K = TServiceEventKind;
using mgmt::TSCErrorCode;

namespace {

// The values a manager's settings write may change, and so the only ones it writes back.
constexpr std::string_view kManagerWritable[] = {"Log Tapi Wave",
                                                 "Logging On",
                                                 "Log Digit",
                                                 "Log Comms",
                                                 "Log Voice",
                                                 "Log CT",
                                                 "Log DB",
                                                 "Maximum Log Files",
                                                 "Maximum Log Lines",
                                                 "Log File Name",
                                                 "Include EAT System Phrases",
                                                 "Auto Start",
                                                 "Auto Start Delay",
                                                 "Auto Restart",
                                                 "Auto Restart Delay",
                                                 "Database Location",
                                                 "Default Phrases Location",
                                                 "User Phrases Location",
                                                 "System Phrases Location",
                                                 "Scripts Location"};

// What a manager may send; the other kinds are the server's own.
bool IsManagerRequest(K kind) {
    switch (kind) {
    case K::SRV_EVENT_REGISTRY:
    case K::SRV_EVENT_INFOTEXT:
    case K::SRV_EVENT_START_SERVER:
    case K::SRV_EVENT_STOP_SERVER:
    case K::SRV_EVENT_VOICE_PORT_INFO:
    case K::SRV_EVENT_STATISTICS:
    case K::SRV_EVENT_VOICE_PORT_CFG:
    case K::SRV_EVENT_DEBUG_FLAG:
    case K::SRV_EVENT_VERINFO:
        return true;
    default:
        return false;
    }
}

std::string Peer(const vsgips::TConnectionNode& node, const char* sep = ",") {
    return std::string("CN=") + platform::logEscape(node.HostName()) + sep + "CA=" + node.Address() + sep +
           "CP=" + std::to_string(node.Port());
}

const char* ErrorEventName(vsgips::TErrorEvent e) {
    switch (e) {
    case vsgips::TErrorEvent::eeGeneral:
        return "\"eeGeneral\",";
    case vsgips::TErrorEvent::eeSend:
        return "\"eeSend\"";
    case vsgips::TErrorEvent::eeReceive:
        return "\"eeReceive\"";
    case vsgips::TErrorEvent::eeConnect:
        return "\"eeConnect\"";
    case vsgips::TErrorEvent::eeDisconnect:
        return "\"eeDisconnect\"";
    case vsgips::TErrorEvent::eeAccept:
        return "\"eeAccept\"";
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------

void TClientConnList::Add(TClientConn conn) {
    platform::Locker guard(lock_);
    for (const TClientConn& c : items_)
        if (c.Node == conn.Node)
            return;
    items_.push_back(std::move(conn));
}

void TClientConnList::Remove(const vsgips::TConnectionNode* node) {
    platform::Locker guard(lock_);
    std::erase_if(items_, [node](const TClientConn& c) { return c.Node.get() == node; });
}

void TClientConnList::Clear() {
    platform::Locker guard(lock_);
    items_.clear();
}

int TClientConnList::Count() const {
    platform::Locker guard(lock_);
    return static_cast<int>(items_.size());
}

void TClientConnList::ForEach(const std::function<void(const vsgips::TConnectionPtr&)>& f) const {
    // Over a copy, outside the lock: a send that fails removes its manager from the list.
    std::vector<vsgips::TConnectionPtr> nodes;
    {
        platform::Locker guard(lock_);
        for (const TClientConn& c : items_)
            nodes.push_back(c.Node);
    }
    for (const vsgips::TConnectionPtr& node : nodes)
        f(node);
}

// ---------------------------------------------------------------------------------------------
// The management server's handlers

std::set<std::string> TMainServiceObject::ManagerAllowList() {
    const TApplicationSettings& s = VoiceServer->Settings();
    std::vector<std::string> fallback{"127.0.0.1"};
    if (!std::string(platform::trim(s.QDXServerMachineName)).empty())
        fallback.emplace_back(platform::trim(s.QDXServerMachineName));
    const std::vector<std::string> addresses =
        platform::resolveAddressList(s.ServiceAllowedAddresses, fallback);
    return {addresses.begin(), addresses.end()};
}

void TMainServiceObject::CommsReceiveEvent(const vsgips::TConnectionPtr& node, std::string_view payload) {
    int progress = 1000;
    try {
        log_.WriteServiceLog("CommsReceiveEvent: " + Peer(*node) +
                             ",ByteCount=" + std::to_string(payload.size()));
        progress = 1001;
        bool overShare = false;
        const mgmt::TWalkResult walk =
            mgmt::WalkRecords(payload, [&](const mgmt::THeader& h, std::string_view record) {
                progress = 1002;
                if (overShare || !node->TakeQueuedRecord()) {
                    overShare = true;
                    return;
                }
                auto item =
                    std::make_unique<TServiceEventItem>(static_cast<K>(h.Type), h.SubType, h.InvokeID);
                item->Source = node;
                item->HoldsQueuedRecord = true;
                item->Record.assign(record);
                if (item->Kind == K::SRV_EVENT_STOP_SERVER)
                    item->SubType = kStopFromManager; // only the service's own stop ends the thread
                if (item->Kind == K::SRV_EVENT_START_SERVER || item->Kind == K::SRV_EVENT_STOP_SERVER) {
                    platform::Locker guard(ServiceThread->Lock);
                    Events.DeleteKind(K::SRV_EVENT_START_SERVER);
                }
                Events.Add(std::move(item));
            });
        if (overShare) {
            // One manager may not fill the queue that every manager's answers wait in.
            log_.WriteServiceLog("CommsReceiveEvent: more than " + std::to_string(vsgips::kMaxQueuedRecords) +
                                 " records queued, connection closed " + Peer(*node));
            node->Close();
        } else if (walk.Fault) {
            // A length that cannot be true: the stream cannot be trusted any more.
            log_.WriteServiceLog("CommsReceiveEvent: bad record length after " +
                                 std::to_string(walk.Records) + " records, connection closed " + Peer(*node));
            node->Close();
        }
    } catch (const std::exception& e) {
        log_.WriteServiceLog("Exception: CommsReceiveEvent: Info=" + std::to_string(progress) + " " +
                             Peer(*node));
        WriteRunErrorLog("7000", "7360", ExceptionDescription(e), "DebugCode=" + std::to_string(progress));
    }
}

void TMainServiceObject::CommsClientInfoEvent(const vsgips::TConnectionPtr& node, int32_t info) {
    try {
        log_.WriteServiceLog("CommsClientInfoEvent: Info=" + std::to_string(info) + " " + Peer(*node));
        if (info == vsgips::kInfoConnected) {
            Clients.Add({node, node->Address().substr(0, 32), node->HostName().substr(0, 256), node->Port()});
            // The service-event thread re-reads and changes the settings under its lock.
            platform::Locker guard(ServiceThread->Lock);
            TApplicationSettings& s = VoiceServer->Settings();
            if (platform::trim(s.VoiceServerName) != platform::trim(node->HostName())) {
                s.VoiceServerName = node->HostName();
                constexpr std::string_view kName[] = {"Voice Server Name"};
                s.WriteSettings(kName);
            }
            BroadcastServerStatus();
        } else if (info == vsgips::kInfoDisconnected) {
            Clients.Remove(node.get());
        }
    } catch (const std::exception& e) {
        WriteRunErrorLog("7000", "7350", ExceptionDescription(e), "");
    }
}

void TMainServiceObject::CommsErrorEvent(int32_t errorNumber, vsgips::TErrorEvent event, int32_t socketError,
                                         const vsgips::TConnectionPtr& node) {
    try {
        log_.WriteServiceLog("CommsErrorEvent: " + std::to_string(errorNumber) + ", Windows Socket Error (" +
                             std::to_string(socketError) + ")." + "," +
                             (node ? Peer(*node) : "CN=,CA=,CP=0"));
        const char* name = ErrorEventName(event);
        log_.WriteServiceLog(
            std::string("CommsErrorEvent: \"SERVICEU\",\"ServerErrorEvent\",") +
            (name ? name : "\"eeInvalid(" + std::to_string(static_cast<int32_t>(event)) + ")\""));
    } catch (const std::exception& e) {
        WriteRunErrorLog("7000", "7340", ExceptionDescription(e), "");
    }
}

void TMainServiceObject::CommsServerInfoEvent(int32_t info) {
    try {
        log_.WriteServiceLog("CommsServerInfoEvent: Info=" + std::to_string(info) +
                             (info == 1 ? " Server not listening..." : " Server listening..."));
    } catch (const std::exception& e) {
        WriteRunErrorLog("7000", "7330", ExceptionDescription(e), "");
    }
}

void TMainServiceObject::CommsRuntimeErrorEvent(int32_t code, const std::string& info,
                                                const std::string& description) {
    try {
        log_.WriteServiceLog("CommsRuntimeErrorEvent: ErrorCode=" + std::to_string(code) + "," + info + "," +
                             description);
    } catch (const std::exception& e) {
        WriteRunErrorLog("7000", "7320", ExceptionDescription(e), "");
    }
}

// ---------------------------------------------------------------------------------------------
// Sending

void TMainServiceObject::Broadcast(const std::string& record) {
    if (!CommsServer)
        return;
    Clients.ForEach([&](const vsgips::TConnectionPtr& node) { CommsServer->Send(node, record); });
}

void TMainServiceObject::BroadcastServerStatus() {
    try {
        Broadcast(mgmt::ServerStatus(static_cast<uint8_t>(status_.load()), ReasonCode, RestartTime));
    } catch (const std::exception& e) {
        WriteRunErrorLog("7000", "7310", ExceptionDescription(e), "");
    }
}

void TMainServiceObject::Reply(const TServiceEventItem& event, const std::string& record) {
    if (CommsServer && event.Source)
        CommsServer->Send(event.Source, record);
}

void TMainServiceObject::SendConfirmation(const TServiceEventItem& event) {
    Reply(event, mgmt::Confirmation(event.InvokeID));
}

void TMainServiceObject::SendFailure(const TServiceEventItem& event, TSCErrorCode reason) {
    Reply(event, mgmt::Failure(event.InvokeID, reason));
}

// ---------------------------------------------------------------------------------------------
// The service events of the management protocol

void TMainServiceObject::ProcessManagementEvent(TServiceEventItem& event) {
    if (event.Source && !IsManagerRequest(event.Kind)) {
        SendFailure(event, TSCErrorCode::SCEC_INVALID_EVENT_TYPE);
        return;
    }
    switch (event.Kind) {
    case K::SRV_EVENT_REGISTRY:
        ProcessRegistryEvent(event);
        return;
    case K::SRV_EVENT_INFOTEXT:
        try {
            Broadcast(event.Record);
        } catch (const std::exception&) {
        }
        return;
    case K::SRV_EVENT_VOICE_PORT_INFO:
        ProcessVoicePortInfoRequest(event);
        return;
    case K::SRV_EVENT_STATISTICS:
        ProcessStatisticsRequest(event);
        return;
    case K::SRV_EVENT_VOICE_PORT_CFG:
        ProcessVoicePortConfig(event);
        return;
    case K::SRV_EVENT_ACTIVE_PORT:
        ProcessActivePortNotification(event);
        return;
    case K::SRV_EVENT_DEBUG_FLAG:
        ProcessDebugFlagRequest(event);
        return;
    case K::SRV_EVENT_VERINFO:
        ProcessVersionInfoRequest(event);
        return;
    case K::SRV_EVENT_PORTS_CHANGE_STATISTICS:
        BroadcastPortsChangeStatistics();
        return;
    case K::SRV_EVENT_DYNAMIC_PORT_STATUS:
        BroadcastDynamicPortStatus(event);
        return;
    default:
        if (event.Source)
            SendFailure(event, TSCErrorCode::SCEC_INVALID_EVENT_TYPE);
        return;
    }
}

void TMainServiceObject::ProcessRegistryEvent(TServiceEventItem& event) {
    int progress = 1000;
    try {
        TApplicationSettings& live = VoiceServer->Settings();
        if (event.SubType == mgmt::kRegistryRead) {
            SendConfirmation(event);
            progress = 1001;
            // Read aside and taken over on the engine's thread, which reads the live values.
            const std::unique_ptr<TApplicationSettings> fresh = live.ReadCopy();
            OnPortsThread([&] { live.AssignValues(*fresh); });
            progress = 1002;
            Reply(event, mgmt::SettingsReply(live, event.InvokeID));
        } else if (event.SubType == mgmt::kRegistryWrite) {
            mgmt::ReadSettingsWrite(event.Record, EditSettings);
            progress = 1101;
            if (!PathsConfined(EditSettings)) {
                log_.WriteServiceLog("ProcessRegistryEvent: a path outside the program folder was refused");
                SendFailure(event, TSCErrorCode::SCEC_REGISTRY_ERROR);
                return;
            }
            CommitOnlineRegistryChanges();
            progress = 1102;
            live.WriteSettings(kManagerWritable);
            progress = 1103;
            SendConfirmation(event);
        } else {
            SendFailure(event, TSCErrorCode::SCEC_INVALID_EVENT_SUBTYPE);
        }
    } catch (const std::exception&) {
        log_.WriteServiceLog("ProcessRegistryEvent: DC = " + std::to_string(progress));
    }
}

bool TMainServiceObject::PathsConfined(const TApplicationSettings& edit) {
    const TApplicationSettings& live = VoiceServer->Settings();
    const std::filesystem::path root = platform::programFolder();
    for (auto member :
         {&TApplicationSettings::LogFileName, &TApplicationSettings::DatabaseLocation,
          &TApplicationSettings::DefaultPhrasesLocation, &TApplicationSettings::UserPhrasesLocation,
          &TApplicationSettings::SystemPhrasesLocation, &TApplicationSettings::ScriptsLocation}) {
        const std::string& value = edit.*member;
        // A value the manager sends back unchanged is not taken over, so it need not be inside.
        if (value == live.*member || value.empty())
            continue;
        if (!platform::confinePath(root, value))
            return false;
    }
    return true;
}

void TMainServiceObject::CommitOnlineRegistryChanges() {
    // Taken over on the engine's thread, which reads the live values (as a settings read is).
    OnPortsThread([this] { TakeOverEditSettings(); });
}

void TMainServiceObject::TakeOverEditSettings() {
    using S = TApplicationSettings;
    int progress = 100;
    try {
        S& live = VoiceServer->Settings();
        const S& edit = EditSettings;
        bool layerChanged = false;
        for (bool S::*sw :
             {&S::LogTapiWave, &S::LoggingOn, &S::LogDigit, &S::LogComms, &S::LogVoice, &S::LogCT, &S::LogDB})
            if (live.*sw != edit.*sw) {
                live.*sw = edit.*sw;
                layerChanged = true;
            }
        progress = 200;
        if (edit.MaximumLogFiles > 0) {
            live.MaximumLogFiles = edit.MaximumLogFiles;
            if (auto* trace = VoiceServer->Trace())
                trace->SetMaxFiles(live.MaximumLogFiles);
        }
        if (edit.MaximumLogLines > 0) {
            live.MaximumLogLines = edit.MaximumLogLines;
            if (auto* trace = VoiceServer->Trace())
                trace->SetLinesPerFile(static_cast<uint32_t>(live.MaximumLogLines));
        }
        progress = 300;
        if (edit.LogFileName != live.LogFileName) {
            if (auto* trace = VoiceServer->Trace(); trace && trace->Running())
                VoiceServer->WriteTrace("\"Runtime Logging Terminated\"");
            live.LogFileName = edit.LogFileName;
            VoiceServer->StopTrace();
            if (!live.LogFileName.empty())
                VoiceServer->StartTrace();
        }
        progress = 400;
        if (auto* trace = VoiceServer->Trace(); trace && trace->Running() && layerChanged)
            CheckEngineDebugLayers(*VoiceServer);
        live.IncludeEATSystemPhrases = edit.IncludeEATSystemPhrases;
        // Each switch and each delay on its own: a changed delay alone is a change too.
        live.AutoStart = edit.AutoStart;
        live.AutoStartDelay = edit.AutoStartDelay;
        live.AutoRestart = edit.AutoRestart;
        live.AutoRestartDelay = edit.AutoRestartDelay;
        progress = 500;
        for (std::string S::*location :
             {&S::DatabaseLocation, &S::DefaultPhrasesLocation, &S::UserPhrasesLocation,
              &S::SystemPhrasesLocation, &S::ScriptsLocation})
            live.*location = edit.*location;
    } catch (const std::exception&) {
        log_.WriteServiceLog("CommitOnlineRegistryChanges: DC = " + std::to_string(progress));
    }
}

void TMainServiceObject::OnPortsThread(const std::function<void()>& f) {
    TProcessThread* engine = VoiceServer->Engine();
    platform::EventLoop* loop = engine && VoiceServer->EngineRunning() ? engine->Loop() : nullptr;
    if (loop)
        loop->invoke(f);
    else
        f();
}

std::vector<mgmt::TPortInfo> TMainServiceObject::PortInfo() {
    std::vector<mgmt::TPortInfo> ports;
    OnPortsThread([&] {
        const TDBInfo* db = VoiceServer->Database();
        for (int i = 0; db && i < db->VoicePorts.Count(); ++i) {
            const TVPort& p = *db->VoicePorts.Port(i);
            ports.push_back({p.PortNo, p.PortID, p.InService, p.Monitored});
        }
    });
    return ports;
}

void TMainServiceObject::ProcessVoicePortInfoRequest(TServiceEventItem& event) {
    try {
        SendConfirmation(event);
        Reply(event, mgmt::PortInformation(event.InvokeID, PortInfo()));
    } catch (const std::exception&) {
        log_.WriteServiceLog("ProcessRegistryEvent: DC = 1000");
    }
}

void TMainServiceObject::ProcessStatisticsRequest(TServiceEventItem& event) {
    try {
        SendConfirmation(event);
        Reply(event, mgmt::StatisticsRecord(K::SRV_EVENT_STATISTICS, event.InvokeID, Statistics()));
    } catch (const std::exception&) {
        log_.WriteServiceLog("ProcessRegistryEvent: DC = 1000");
    }
}

void TMainServiceObject::ProcessVoicePortConfig(TServiceEventItem& event) {
    int progress = 1000;
    try {
        TApplicationSettings& live = VoiceServer->Settings();
        switch (event.SubType) {
        case mgmt::kPortConfigInitialise:
            if (InitiateCTVoice()) {
                ++CTVoiceUsers;
                SendConfirmation(event);
            } else {
                ShutdownCTVoice();
                SendFailure(event, TSCErrorCode::SCEC_CTS_INACTIVE);
            }
            return;
        case mgmt::kPortConfigShutdown:
            if (CTVoiceUsers > 0)
                --CTVoiceUsers;
            if (CTVoiceUsers == 0)
                ShutdownCTVoice();
            SendConfirmation(event);
            return;
        case mgmt::kPortConfigRead: {
            if (!CTVoiceInitiated) {
                SendFailure(event, TSCErrorCode::SCEC_CTS_INACTIVE);
                return;
            }
            SendConfirmation(event);
            progress = 1001;
            const std::vector<mgmt::TPortInfo> ports = PortInfo();
            std::vector<std::string> devices;
            if (live.PortSetupType != "PORT ONLY") {
                devices = FreeDevices();
            } else {
                for (const std::string& d : AllDevices())
                    if (std::none_of(ports.begin(), ports.end(),
                                     [&](const mgmt::TPortInfo& p) { return p.PortNo == d; }))
                        devices.push_back(d);
            }
            progress = 1002;
            Reply(event, mgmt::PortConfiguration(event.InvokeID, live.PortAllocation, ports, devices));
            return;
        }
        case mgmt::kPortConfigWrite: {
            const mgmt::TPortConfigWrite w = mgmt::ReadPortConfigurationWrite(event.Record);
            progress = 1101;
            log_.WriteServiceLog("Port Count = " + std::to_string(w.Ports.size()));
            bool written = false;
            OnPortsThread([&] {
                TDBInfo& db = *VoiceServer->Database();
                db.VoicePorts.Clear();
                {
                    std::lock_guard guard(statsMutex_);
                    portStats_.clear();
                    activePorts_ = readyPorts_ = 0; // their ports are gone
                }
                live.PortAllocation = w.PortAllocation;
                for (const auto& [no, id] : w.Ports) {
                    if (no.empty())
                        continue;
                    auto port = std::make_unique<TVPort>(live.DefaultPhrasesLocation);
                    port->PortList = &db.VoicePorts;
                    port->PortNo = no;
                    port->PortID = id;
                    port->Static = true;
                    db.VoicePorts.Add(no, std::move(port));
                    {
                        std::lock_guard guard(statsMutex_);
                        TVPStatsItem item;
                        item.PortNo = no;
                        portStats_.push_back(std::move(item));
                    }
                    log_.WriteServiceLog("Port Count Database = " + std::to_string(db.VoicePorts.Count()));
                }
                written = db.WriteVoicePortDetails();
            });
            progress = 1102;
            if (!written) {
                SendFailure(event, TSCErrorCode::SCEC_REGISTRY_ERROR);
                return;
            }
            // The confirmed allocation stays: the next settings request re-reads the registry.
            constexpr std::string_view kAllocation[] = {"Port Allocation"};
            live.WriteSettings(kAllocation);
            SendConfirmation(event);
            ProcessVoicePortInfoRequest(event);
            log_.WriteServiceLog(" WriteVoicePortDetails = ok");
            return;
        }
        default:
            return;
        }
    } catch (const std::exception&) {
        log_.WriteServiceLog("ProcessVoicePortConfig: DC = " + std::to_string(progress));
    }
}

void TMainServiceObject::ProcessActivePortNotification(TServiceEventItem& event) {
    try {
        Broadcast(event.Record);
    } catch (const std::exception&) {
        log_.WriteServiceLog("ProcessActivePortNotification: DC = 1000");
    }
}

void TMainServiceObject::ProcessDebugFlagRequest(TServiceEventItem& event) {
    try {
        // Set before the confirmation goes, so a manager that reads back after it sees the flag.
        VoiceServer->Settings().LoggingOn = (event.SubType & 0xFF) != 0;
        SendConfirmation(event);
    } catch (const std::exception&) {
    }
}

void TMainServiceObject::ProcessVersionInfoRequest(TServiceEventItem& event) {
    try {
        Reply(event, mgmt::VersionInfo(event.InvokeID, GetFileVersionText()));
    } catch (const std::exception&) {
    }
}

void TMainServiceObject::BroadcastPortsChangeStatistics() {
    try {
        Broadcast(mgmt::StatisticsRecord(K::SRV_EVENT_PORTS_CHANGE_STATISTICS, 0, Statistics()));
    } catch (const std::exception&) {
        log_.WriteServiceLog("ProcessRegistryEvent: DC = 1000");
    }
}

void TMainServiceObject::BroadcastDynamicPortStatus(TServiceEventItem& event) {
    try {
        if (event.Stats)
            Broadcast(mgmt::DynamicPortStatus(*event.Stats));
        event.Stats.reset();
    } catch (const std::exception&) {
        log_.WriteServiceLog("ProcessRegistryEvent: DC = 1000");
    }
}

} // namespace voiceserver
