#include "voiceserver/service/main_service.h"

#include "voiceserver/common/due_items.h"

#include <algorithm>

#include "voiceserver/common/general_procedures.h"

namespace voiceserver {

using K = TServiceEventKind;
using voice::CTVDeviceEvent;

// ---------------------------------------------------------------------------------------------

TVSServiceThread::TVSServiceThread(TMainServiceObject& owner)
    : platform::WorkerThread("service"), owner_(owner) {
    start();
}

void TVSServiceThread::execute() {
    platform::PollLoop loop;
    loop_ = &loop;
    waker_->set(&loop);
    owner_.Events.SetWake([waker = waker_] { waker->wake(); });
    owner_.log_.WriteServiceLog("Calling Service Thread Execute()");
    loopRunning_ = true;
    try {
        while (!terminated()) {
            // Every event due by now, in queue order, each under the lock on its own. The events
            // they queue for now wait for the next wake-up, so a handler cannot keep this going.
            const platform::TDateTime now = platform::nowDateTime();
            for (int left = owner_.Events.Count(); left > 0 && !terminated(); --left) {
                platform::Locker guard(Lock);
                std::unique_ptr<TServiceEventItem> event = owner_.Events.TakeDue(now);
                if (!event)
                    break;
                try {
                    owner_.ProcessEvent(*event);
                } catch (const std::exception& e) {
                    owner_.ExceptionInEvent(*event, e, 1000);
                }
            }
            if (terminated())
                break;
            // Until the next event falls due or something arrives: a new event, the stop, the
            // port-configuration layer's work (see docs/design.md, loops that work off a queue).
            loop.processPendingOnce(DueDeadlineTick(owner_.Events.NextDueTime(), kIdleWaitMs));
        }
    } catch (const std::exception& e) {
        LogException(e, "7250", "");
    }
    owner_.Events.SetWake(nullptr);
    waker_->set(nullptr);
    owner_.ClosePortConfigVoice(); // made on this thread, so freed here
    owner_.Active = false;
    owner_.log_.WriteServiceLog("Returned from Service Thread Execute()");
    loop_ = nullptr;
    loopRunning_ = false;
}

void TVSServiceThread::onTerminate() {
    waker_->wake();
}

// ---------------------------------------------------------------------------------------------

TMainServiceObject::TMainServiceObject(TServiceLog& log, platform::EventLoop* commsLoop) : log_(log) {
    VoiceServer = std::make_unique<TVHBObject>(
        [this](TProcessThread&, TEngineStatus status, int32_t reason) { SystemStatusEvent(status, reason); });
    VoiceServer->OnVSConnection = [this](int32_t type) { VSConnectionEvent(type); };
    VoiceServer->OnServiceLog = [this](const std::string& text) { log_.WriteServiceLog(text); };
    VoiceServer->OnCannotServe = [this](const std::string& why) { EngineCannotServe(why); };
    VoiceServer->OnClientStatusChange = [this](const std::string& key, const std::string& name,
                                               const std::string& state) {
        ClientStatusChangeEvent(key, name, state);
    };
    VoiceServer->OnPortStatusChange = [this](const std::string& portNo, const std::string& allocatedTo,
                                             bool monitored, bool inService, bool active) {
        PortStatusChangeEvent(portNo, allocatedTo, monitored, inService, active);
    };
    VoiceServer->OnDynamicPortStatusChange = [this](const std::string& portNo, const std::string& portId,
                                                    const std::string& status, const std::string& client) {
        DynamicPortStatusChangeEvent(portNo, portId, status, client);
    };
    VoiceServer->OnPortConfigDevice = [this](const std::string& device, CTVDeviceEvent kind, int32_t,
                                             const std::string&, const std::string&,
                                             bool flag) { PortConfigDeviceEvent(device, kind, flag); };
    if (commsLoop) {
        CommsServer = std::make_unique<vsgips::TGenericIPCommsServer>(*commsLoop);
        CommsServer->OnError = [this](int32_t n, vsgips::TErrorEvent e, int32_t code,
                                      const vsgips::TConnectionPtr& node) {
            CommsErrorEvent(n, e, code, node);
        };
        CommsServer->OnServerInfo = [this](int32_t info) { CommsServerInfoEvent(info); };
        CommsServer->OnReceive = [this](const vsgips::TConnectionPtr& node, std::string_view payload) {
            CommsReceiveEvent(node, payload);
        };
        CommsServer->OnClientInfo = [this](const vsgips::TConnectionPtr& node, int32_t info) {
            CommsClientInfoEvent(node, info);
        };
        CommsServer->OnRuntimeError = [this](int32_t code, const std::string& info, const std::string& d) {
            CommsRuntimeErrorEvent(code, info, d);
        };
        CommsServer->OnRefused = [this](const std::string& address, uint16_t port) {
            log_.WriteServiceLog("CommsClientInfoEvent: Refused CA=" + address +
                                 ",CP=" + std::to_string(port) + " (not on the allow-list)");
        };
    }
    ServiceThread = std::make_unique<TVSServiceThread>(*this);
}

TMainServiceObject::~TMainServiceObject() {
    // No manager's record comes in once the thread has gone; the thread goes before the objects
    // its events work on. The engine then stops while what its status reports reach (on the
    // engine's thread) is still there; with the service thread ended they restart nothing.
    if (CommsServer)
        CommsServer->Close();
    if (ServiceThread)
        ServiceThread->stop();
    if (VoiceServer)
        VoiceServer->StopEngine();
    ServiceThread.reset();
    CommsServer.reset();
    Clients.Clear();
    VoiceServer.reset();
    Events.Clear();
}

bool TMainServiceObject::InitialiseServiceObject() {
    if (CommsServer) {
        CommsServer->SetAllowList(ManagerAllowList());
        const auto port = static_cast<uint16_t>(VoiceServer->Settings().ServicePortNo);
        std::string why;
        if (!CommsServer->Open(port, &why))
            throw TCannotServe("the management port " + std::to_string(port) +
                               " cannot be listened on: " + why);
    }
    try {
        TDBInfo* db = VoiceServer->Database();
        if (!db)
            return false;
        std::lock_guard guard(statsMutex_);
        for (int i = 0; i < db->VoicePorts.Count(); ++i) {
            TVPStatsItem item;
            item.PortNo = db->VoicePorts.Port(i)->PortNo;
            portStats_.push_back(std::move(item));
        }
        return true;
    } catch (const std::exception& e) {
        log_.WriteServiceLog(std::string("InitialiseServiceObject :") + e.what());
        return false;
    }
}

void TMainServiceObject::ExceptionInEvent(const TServiceEventItem& event, const std::exception& e,
                                          int progress) {
    WriteRunErrorLog("7000", "7200", ExceptionDescription(e), "DebugCode=" + std::to_string(progress));
    log_.WriteServiceLog(std::string("Exception: ") + e.what() + ", DC: " + std::to_string(progress));
    log_.WriteServiceLog("E:" + std::to_string(static_cast<int32_t>(event.Kind)) +
                         " S:" + std::to_string(event.SubType));
}

void TMainServiceObject::ProcessEvent(TServiceEventItem& event) {
    switch (event.Kind) {
    case K::SRV_EVENT_START_SERVER:
        if (status_ != TEngineStatus::vhbssStopped)
            return;
        // Without its voice ports, phrases and scripts the engine would serve clients nothing.
        if (const std::string why = DatabaseFault(); !why.empty()) {
            log_.WriteServiceLog("TVSServiceThread.Execute - et: etStartServer. Not started: " + why);
            return;
        }
        log_.WriteServiceLog("TVSServiceThread.Execute - et: etStartServer. Server Starting");
        StopRequested = false;
        {
            std::lock_guard guard(restartMutex_);
            startByManager_ = event.Source != nullptr;
            startCannotListen_ = false;
        }
        status_ = TEngineStatus::vhbssStarting;
        // One layer logs in to the driver: the port configuration moves over to the engine's.
        ClosePortConfigVoice();
        VoiceServer->StartEngine();
        return;
    case K::SRV_EVENT_STOP_SERVER:
        RestartTime = 0;
        log_.WriteServiceLog("TVSServiceThread.Execute - et: etStopServer.");
        {
            // Stopped it stays, whenever the engine's own report of its end comes: that report
            // queues a restart only while no stop was asked for (SystemStatusEvent).
            std::lock_guard guard(restartMutex_);
            StopRequested = true;
            Events.DeleteKind(K::SRV_EVENT_START_SERVER);
            Events.DeleteKind(K::SRV_EVENT_RESTART_CT);
        }
        if (status_ != TEngineStatus::vhbssStopped) {
            log_.WriteServiceLog("TVSServiceThread.Execute - FActiveStatus <> vhbssStopped.");
            VoiceServer->StopEngine();
        }
        if (event.SubType == kStopForServiceStop) {
            ServiceThread->terminate();
            return;
        }
        if (CTVoiceInitiated)
            OpenPortConfigVoice(); // the engine's layer is gone
        BroadcastServerStatus();
        return;
    case K::SRV_EVENT_RESTART_CT:
    case K::SRV_EVENT_TERMINATE:
        if (event.Source) {
            ProcessManagementEvent(event); // not a manager's to ask: refused
        } else if (event.Kind == K::SRV_EVENT_RESTART_CT) {
            VoiceServer->RestartCT();
        } else {
            ServiceThread->terminate();
        }
        return;
    default:
        ProcessManagementEvent(event);
        return;
    }
}

void TMainServiceObject::SystemStatusEvent(TEngineStatus status, int32_t reason) {
    try {
        if (!ServiceThread)
            return;
        log_.WriteServiceLog("VHBSystemStatus = " + std::to_string(static_cast<int>(status)) +
                             " ReasonCode = " + std::to_string(reason));
        RestartTime = 0;
        status_ = status;
        ReasonCode = reason;
        BroadcastServerStatus();
        if ((status != TEngineStatus::vhbssStopped && status != TEngineStatus::vhbssRestart) ||
            ServiceThread->terminated())
            return;
        // The check and the queueing are one step against a manager's stop (ProcessEvent).
        std::lock_guard guard(restartMutex_);
        // A port that cannot be listened on stays so until someone frees it: no retry.
        if (StopRequested || startCannotListen_)
            return;
        const int32_t delay = VoiceServer->Settings().AutoRestartDelay;
        const platform::TDateTime due = AddMilliseconds(delay, platform::nowDateTime());
        RestartTime = due;
        if (delay > 0)
            BroadcastServerStatus();
        log_.WriteServiceLog("Server restarting in " + std::to_string(delay) + " milliseconds");
        auto item = std::make_unique<TServiceEventItem>(
            status == TEngineStatus::vhbssStopped ? K::SRV_EVENT_START_SERVER : K::SRV_EVENT_RESTART_CT);
        item->DueTime = due;
        Events.Add(std::move(item));
    } catch (const std::exception& e) {
        WriteRunErrorLog("7000", "7300", ExceptionDescription(e), "");
    }
}

void TMainServiceObject::EngineCannotServe(const std::string& why) {
    bool byManager = false;
    {
        std::lock_guard guard(restartMutex_);
        startCannotListen_ = true;
        byManager = startByManager_;
        if (!byManager)
            cannotServe_ = why; // the service ends and says so (voice_service.cpp)
    }
    if (byManager)
        log_.WriteServiceLog(why + "; the server stays stopped until a manager starts it again");
}

std::string TMainServiceObject::DatabaseFault() const {
    const TDBInfo* db = VoiceServer ? VoiceServer->Database() : nullptr;
    if (!db || db->ReadFault().empty())
        return {};
    return "the voice database " + TDBInfo::DatabaseFile(VoiceServer->Settings()) +
           " cannot be read: " + db->ReadFault();
}

std::optional<std::string> TMainServiceObject::CannotServe() const {
    std::lock_guard guard(restartMutex_);
    return cannotServe_;
}

void TMainServiceObject::ClientStatusChangeEvent(const std::string& key, const std::string& name,
                                                 const std::string& state) {
    try {
        {
            std::lock_guard guard(statsMutex_);
            auto it = std::find_if(voiceConns_.begin(), voiceConns_.end(),
                                   [&](const TVoiceConn& c) { return c.Key == key; });
            if (it == voiceConns_.end())
                it = voiceConns_.insert(voiceConns_.end(), TVoiceConn{key, "", ""});
            it->Name = name;
            const std::string old = it->State;
            it->State = state;
            if (state == "Registered") {
                ++registeredClients_;
                --connectedClients_;
            } else if (state == "Connected") {
                ++connectedClients_;
                if (old == "Registered")
                    --registeredClients_;
            } else if (state.empty()) {
                if (old == "Registered")
                    --registeredClients_;
                else if (old == "Connected")
                    --connectedClients_;
                voiceConns_.erase(it);
            }
            registeredClients_ = std::max(registeredClients_, 0);
            connectedClients_ = std::max(connectedClients_, 0);
        }
        QueueStatisticsBroadcast();
    } catch (const std::exception&) {
    }
}

void TMainServiceObject::QueueStatisticsBroadcast() {
    // The broadcast sends the statistics as they are when it runs, so one queued is enough: a
    // thousand voice-processing clients arriving would otherwise queue a thousand broadcasts of a
    // thousand lines each, ahead of every manager's request.
    Events.AddUnlessQueued(std::make_unique<TServiceEventItem>(K::SRV_EVENT_PORTS_CHANGE_STATISTICS));
}

void TMainServiceObject::VSConnectionEvent(int32_t type) {
    if (type != 1 && type != 2)
        return;
    std::lock_guard guard(statsMutex_);
    registeredClients_ = connectedClients_ = 0;
    voiceConns_.clear();
}

void TMainServiceObject::PortStatusChangeEvent(const std::string& portNo, const std::string& allocatedTo,
                                               bool monitored, bool inService, bool active) {
    log_.WriteServiceLog("Port:" + portNo + " AllocatedTo:" + allocatedTo +
                         " Monitored:" + BoolToYesNo(monitored) + " InService:" + BoolToYesNo(inService) +
                         " Active:" + BoolToYesNo(active));
    try {
        std::string line;
        {
            std::lock_guard guard(statsMutex_);
            auto it = std::find_if(portStats_.begin(), portStats_.end(),
                                   [&](const TVPStatsItem& s) { return s.PortNo == portNo; });
            if (it == portStats_.end()) {
                line = "Port:" + portNo + "Exit";
            } else {
                TVPStatsItem& s = *it;
                s.AllocatedTo = allocatedTo;
                const std::string from = s.StateText;
                auto leave = [&] {
                    if (from == "Ready")
                        --readyPorts_;
                    else if (from == "Active")
                        --activePorts_;
                };
                if (monitored && inService && !active) {
                    if (from == "Active") {
                        --activePorts_;
                        ++readyPorts_;
                    } else if (from != "Ready") {
                        ++readyPorts_;
                    }
                    s.StateText = "Ready";
                    s.StateCode = 0;
                    line = "Port: " + portNo + ", State: PS_READY";
                } else if (active) {
                    if (from == "Ready") {
                        --readyPorts_;
                        ++activePorts_;
                    }
                    s.StateText = "Active";
                    s.StateCode = 1;
                    line = "Port:" + portNo + "2";
                } else if (!inService) {
                    leave();
                    s.StateText = "Out Of Service";
                    s.StateCode = 2;
                    line = "Port:" + portNo + "3";
                } else {
                    leave();
                    s.StateText = "Not Monitored";
                    s.StateCode = 2;
                    line = "Port:" + portNo + "5";
                }
                readyPorts_ = std::max(readyPorts_, 0);
                activePorts_ = std::max(activePorts_, 0);
            }
        }
        log_.WriteServiceLog(line);
        if (line.ends_with("Exit"))
            return;
        QueueStatisticsBroadcast();
    } catch (const std::exception&) {
        log_.WriteServiceLog("Port:" + portNo + "6");
    }
}

void TMainServiceObject::DynamicPortStatusChangeEvent(const std::string& portNo, const std::string& portId,
                                                      const std::string& status, const std::string& client) {
    auto item = std::make_unique<TServiceEventItem>(K::SRV_EVENT_DYNAMIC_PORT_STATUS);
    item->Stats = std::make_unique<TVPStatsItem>();
    item->Stats->PortNo = portNo;
    item->Stats->PortID = portId;
    item->Stats->StateText = status;
    item->Stats->AllocatedTo = client;
    Events.Add(std::move(item));
}

TServiceStatistics TMainServiceObject::Statistics() const {
    std::lock_guard guard(statsMutex_);
    return {voiceConns_, registeredClients_, connectedClients_, portStats_, activePorts_, readyPorts_};
}

// ---------------------------------------------------------------------------------------------
// Port configuration

bool TMainServiceObject::InitiateCTVoice() {
    if (CTVoiceInitiated)
        return true;
    {
        std::lock_guard guard(portConfigMutex_);
        allDevices_.clear();
        freeDevices_.clear();
    }
    TProcessThread* engine = VoiceServer->Engine();
    platform::EventLoop* engineLoop = engine && VoiceServer->EngineRunning() ? engine->Loop() : nullptr;
    if (engineLoop) {
        // The engine's layer is logged in: its devices are the ones to show, and its device
        // events come here through the engine.
        TDBInfo* db = VoiceServer->Database();
        engineLoop->invoke([&] {
            voice::TVelCTVoice* v = engine->Voice();
            if (!v)
                return;
            std::lock_guard guard(portConfigMutex_);
            for (size_t i = 0; i < v->Devices().Count(); ++i) {
                const voice::TCTDevice& d = v->Devices()[i];
                allDevices_.push_back(d.Name);
                if (d.Monitored && db->VoicePorts.Find(d.Name) < 0)
                    freeDevices_.push_back(d.Name);
            }
        });
        CTVoiceInitiated = true;
        return true;
    }
    CTVoiceInitiated = true;
    return OpenPortConfigVoice();
}

bool TMainServiceObject::OpenPortConfigVoice() {
    int progress = 1000;
    try {
        if (PortConfigVoice)
            return true;
        platform::EventLoop* loop = ServiceThread ? ServiceThread->Loop() : nullptr;
        if (!loop)
            return false;
        progress = 1001;
        PortConfigVoice = std::make_unique<voice::TVelCTVoice>(*loop);
        PortConfigVoice->OnDeviceEvent = [this](const std::string& device, CTVDeviceEvent kind, int32_t,
                                                const std::string&, const std::string&,
                                                bool flag) { PortConfigDeviceEvent(device, kind, flag); };
        progress = 1002;
        PortConfigVoice->Connect("", "");
        progress = 1003;
        if (VoiceServer->Settings().PortSetupType != "PORT ONLY")
            for (const std::string& device : AllDevices())
                PortConfigVoice->MonitorDevice(device);
        return true;
    } catch (const std::exception&) {
        log_.WriteServiceLog("InitiateCTVoice: DC = " + std::to_string(progress));
        return false;
    }
}

void TMainServiceObject::ClosePortConfigVoice() {
    if (!PortConfigVoice)
        return;
    PortConfigVoice->OnDeviceEvent = nullptr;
    PortConfigVoice->Dissconnect();
    PortConfigVoice.reset();
}

bool TMainServiceObject::ShutdownCTVoice() {
    try {
        {
            std::lock_guard guard(portConfigMutex_);
            allDevices_.clear();
            freeDevices_.clear();
        }
        ClosePortConfigVoice();
        CTVoiceInitiated = false;
        return true;
    } catch (const std::exception&) {
        log_.WriteServiceLog("ShutdownCTVoice: DC = 1000");
        return false;
    }
}

void TMainServiceObject::PortConfigDeviceEvent(const std::string& device, CTVDeviceEvent kind, bool flag) {
    try {
        if (!CTVoiceInitiated)
            return;
        if (kind == CTVDeviceEvent::CTVDEVICEEVENT_RINGINGIN) {
            const int32_t counter = ++NotificationCounter;
            auto item = std::make_unique<TServiceEventItem>(K::SRV_EVENT_ACTIVE_PORT, 0, counter);
            item->Record = mgmt::ActivePort(counter, device);
            Events.Add(std::move(item));
        } else if (kind == CTVDeviceEvent::CTVDEVICEEVENT_NOTIFY) {
            std::lock_guard guard(portConfigMutex_);
            allDevices_.push_back(device);
        } else if (kind == CTVDeviceEvent::CTVDEVICEEVENT_MONITOR && flag) {
            TDBInfo* db = VoiceServer->Database();
            if (db && db->VoicePorts.Find(device) < 0) {
                std::lock_guard guard(portConfigMutex_);
                freeDevices_.push_back(device);
            }
        }
    } catch (const std::exception&) {
    }
}

std::vector<std::string> TMainServiceObject::AllDevices() const {
    std::lock_guard guard(portConfigMutex_);
    return allDevices_;
}

std::vector<std::string> TMainServiceObject::FreeDevices() const {
    std::lock_guard guard(portConfigMutex_);
    return freeDevices_;
}

} // namespace voiceserver
