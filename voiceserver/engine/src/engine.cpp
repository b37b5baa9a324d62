/*
 * Runs the voice engine on its own thread: it starts the voice layer and the voice-processing
 * server on one event loop, then alternates between running due runtime events and waiting on that
 * loop. Callbacks of the voice layer and the server arrive on the loop and pass to the call-event,
 * request and script objects, which queue later work through AddEvent. Dispatched events and
 * client-list changes hold the engine lock. Ports and clients live in the owner's database and
 * outlive the thread, so the shutdown must undo whatever in them points at the engine. Status
 * changes, errors and traces go out through the owner.
 */
#include "voiceserver/engine/engine.h"

#include <stdexcept>

#include "platform/log_text.h"
#include "serverlink/trace_log.h"
#include "voiceserver/common/due_items.h"
#include "voiceserver/common/general_procedures.h"
#include "voiceserver/engine/engine_scripts.h"
#include "voiceserver/engine/port_call_events.h"
#include "voiceserver/engine/voice_server.h"
#include "voiceserver/engine/vp_requests.h"

namespace voiceserver {

using serverlink::TraceFields;
using voice::CTVDeviceEvent;
using voice::CTVError;

namespace {
// 1.5 s after the voice-processing server listens, the call-distribution server is told of us.
constexpr platform::TDateTime kAnnounceDelay = 1.5 / 86400.0;
// With nothing queued the engine still wakes this often (its loop wakes it for anything new).
constexpr uint64_t kIdleWaitMs = 60'000;

std::string Now() {
    return platform::logTimeStamp();
}
std::string At(platform::TDateTime t) {
    return platform::logTimeStamp(platform::fromDateTime(t));
}
} // namespace

// CTVERROR_SUCCESS has no case and would give "Unknown Reason", so callers compare with it first
// and ask for a name on failure.
const char* GetCTVErrorName(CTVError error) {
    switch (error) {
    case CTVError::CTVERROR_UNKNOWN:
        return "CTVERROR_UNKNOWN";
    case CTVError::CTVERROR_NOCTLOGIN:
        return "CTVERROR_NOCTLOGIN";
    case CTVError::CTVERROR_NOVOICELOGIN:
        return "CTVERROR_NOVOICELOGIN";
    case CTVError::CTVERROR_NOCTLOGOUT:
        return "CTVERROR_NOCTLOGOUT";
    case CTVError::CTVERROR_NOVOICELOGOUT:
        return "CTVERROR_NOVOICELOGOUT";
    case CTVError::CTVERROR_INVALIDDEVICE:
        return "CTVERROR_INVALIDDEVICE";
    case CTVError::CTVERROR_DEVICEMONITORED:
        return "CTVERROR_DEVICEMONITORED";
    case CTVError::CTVERROR_DEVICENOTMONITORED:
        return "CTVERROR_DEVICENOTMONITORED";
    case CTVError::CTVERROR_INVALIDCALL:
        return "CTVERROR_INVALIDCALL";
    case CTVError::CTVERROR_INVALIDCALLSTATE:
        return "CTVERROR_INVALIDCALLSTATE";
    case CTVError::CTVERROR_NOSUPPORT:
        return "CTVERROR_NOSUPPORT";
    case CTVError::CTVERROR_ALREADYASSIGNED:
        return "CTVERROR_ALREADYASSIGNED";
    case CTVError::CTVERROR_VOICENOTASSIGNED:
        return "CTVERROR_VOICENOTASSIGNED";
    case CTVError::CTVERROR_VOICEINSESSION:
        return "CTVERROR_VOICEINSESSION";
    case CTVError::CTVERROR_VOICENOSESSION:
        return "CTVERROR_VOICENOSESSION";
    case CTVError::CTVERROR_INVALIDRECORDDURATION:
        return "CTVERROR_INVALIDRECORDDURATION";
    case CTVError::CTVERROR_MONITORINGDIGITS:
        return "CTVERROR_MONITORINGDIGITS";
    default:
        return "Unknown Reason";
    }
}

// Kinds 1 and 2 are connection events and the rest are looked up as request kinds. The fallback
// replaces a null name because callers build a std::string from the result.
const char* TProcessThread::EventTypeName(int32_t kind) {
    switch (kind) {
    case 1:
        return "VPCSE_CONNECTION";
    case 2:
        return "VPCSE_CLIENT_CONNECTION";
    default: {
        const char* name = VPRequestKindName(kind);
        return name ? name : "UNKNOWN EVENT TYPE";
    }
    }
}

const char* TProcessThread::ConnectionStatusName(int32_t status) {
    switch (status) {
    case 0:
        return "VP_CONNECTED";
    case 1:
        return "VP_DISCONNECTED";
    case 2:
        return "VP_CONNECTION_LOST";
    default:
        return "UNKNOWN STATUS";
    }
}

// The request handlers get a reference to *callEvents_, so callEvents_ must be initialised before
// requests_; the order of the members' declarations in the class decides that, not this list. The
// owner's settings and database must already exist. The port, dynamic port, client and device
// handlers are taken from the owner here, while OnSystemStatus, OnVSConnection and the others are
// looked up in the owner at each use.
TProcessThread::TProcessThread(TVHBObject& owner)
    : platform::WorkerThread("engine"), owner_(owner), settings_(owner.Settings()), db_(*owner.Database()),
      callEvents_(std::make_unique<TPortCallEvents>(*this)),
      requests_(std::make_unique<TVPRequests>(*this, *callEvents_)),
      scripts_(std::make_unique<TEngineScriptHost>(*this)), onPortStatus_(owner.OnPortStatusChange),
      onDynamicPortStatus_(owner.OnDynamicPortStatusChange), onClientStatus_(owner.OnClientStatusChange) {
    OnPortConfigDevice = owner.OnPortConfigDevice;
}

TScriptEngine* TProcessThread::Scripts() const {
    return scripts_ ? &scripts_->Engine() : nullptr;
}

// An exception leaving a destructor would end the process, so it is caught and written to the
// trace. The thread is stopped first because execute works on the same events and client list that
// are emptied next.
TProcessThread::~TProcessThread() {
    try {
        stop();
        events_.ClearEvents();
        // What the engine's shutdown left in the client list goes now, reported to the owner.
        while (db_.Clients.Count() > 0) {
            // Taking index 0 shortens the list on each round, which ends the loop. The client
            // object lives until the end of the round, so its ID can still be reported; the empty
            // name and state mean that it is gone.
            std::unique_ptr<TClient> client = db_.Clients.Take(0);
            if (onClientStatus_)
                onClientStatus_(client->ConnectionID, "", "");
        }
        SendVSConnectionEvent(static_cast<int32_t>(TVPConnectionStatus::VP_DISCONNECTED));
        // Detaches the layer writers last, so that the steps above can still trace.
        SetDebugEventsCallBack(0);
    } catch (const std::exception& e) {
        owner_.WriteExceptionTrace("TProcessThread.Destroy", e.what());
    }
}

// `layer` names the handler member to use. The handler is copied under the mutex and called after
// its release, so a writer does not run with the mutex held and SetDebugEventsCallBack may replace
// the member meanwhile. An empty handler means the layer is off; the caller has built the fields
// by then all the same.
void TProcessThread::Trace(TraceHandler TProcessThread::*layer, const std::string& fields) {
    TraceHandler h;
    {
        std::lock_guard guard(traceMutex_);
        h = this->*layer;
    }
    if (h)
        h(fields);
}

// Exactly 1 attaches; any other value detaches. The Log settings are read at this moment, so a
// later change to one reaches these traces with the next call, whereas LogLayerError reads its
// setting for each line.
void TProcessThread::SetDebugEventsCallBack(int on) {
    const bool attach = on == 1;
    auto writer = [this](const std::string& fields) { owner_.WriteTrace(fields); };
    std::lock_guard guard(traceMutex_);
    ctDigitTrace_ = attach && settings_.LogDigit ? TraceHandler(writer) : nullptr;
    commsTrace_ = attach && settings_.LogComms ? TraceHandler(writer) : nullptr;
    voiceTrace_ = attach && settings_.LogVoice ? TraceHandler(writer) : nullptr;
    ctTrace_ = attach && settings_.LogCT ? TraceHandler(writer) : nullptr;
    owner_.SetLayerTraces(attach && settings_.LogTapiWave, attach && settings_.LogDB);
}

// The new status is stored before the owner hears of it, so a handler that reads it back sees the
// new value. A handler that throws is logged and the engine goes on.
void TProcessThread::UpdateServiceStatus(TEngineStatus status) {
    try {
        status_ = status;
        if (owner_.OnSystemStatus)
            owner_.OnSystemStatus(*this, status, 0);
    } catch (const std::exception& e) {
        LogException("TProcessThread.UpdateServiceStatus", e.what());
    }
}

// Each known layer has a setting that can silence it: "CT" with LogCT off writes nothing. A layer
// outside the table, such as "LOOKUP", cannot be silenced and is written as "LOOKUP<->UNKNOWN<->".
void TProcessThread::LogLayerError(const std::string& layer, const std::string& text) {
    static const struct {
        const char* layer;
        bool TApplicationSettings::*setting;
    } kLayers[] = {
        {"COMMS", &TApplicationSettings::LogComms},   {"CT", &TApplicationSettings::LogCT},
        {"CTDIGIT", &TApplicationSettings::LogDigit}, {"CTVOICE", &TApplicationSettings::LogTapiWave},
        {"VOICE", &TApplicationSettings::LogVoice},   {"DATABASE", &TApplicationSettings::LogDB}};
    for (const auto& l : kLayers)
        if (layer == l.layer) {
            if (settings_.*l.setting)
                owner_.WriteErrorTrace(layer, text);
            // Returns even when the setting is off; otherwise a silenced layer would fall through
            // and be written as unknown.
            return;
        }
    owner_.WriteErrorTrace(layer + "<->UNKNOWN<->", text);
}

void TProcessThread::LogException(const std::string& routine, const std::string& text) {
    owner_.WriteExceptionTrace(routine, text);
}

// The trace gets the routine and the text, the service log just the text.
void TProcessThread::LogStoreFault(const std::string& routine, const std::string& text) {
    LogException(routine, text);
    if (owner_.OnServiceLog)
        owner_.OnServiceLog(text);
}

void TProcessThread::CTVoiceDebug(bool exception, const std::string& text) {
    if (exception)
        LogException("CTVOICE EXCEPTION", text);
    else
        owner_.WriteTrace("\"CTVOICE\"" + text);
}

// Callable from any thread. The item must not be null: the list would ignore that, but the trace
// reads its kind and due time first.
void TProcessThread::AddEvent(std::unique_ptr<TRuntimeTimerEventItem> item, const char* routine) {
    Trace(
        &TProcessThread::commsTrace_,
        TraceFields({"COMMS", routine, std::string("AddedRuntimeEvent(") + RuntimeEventName(item->Kind) + ")",
                     "Run at: " + At(item->DueTime)}));
    // After the move the item belongs to the list, and the engine may take and free it at once, so
    // nothing here may use it again. On the loop's own thread no wake is needed, as the next wait
    // is worked out from the list anyway.
    events_.AddEvent(std::move(item));
    // Added from another thread: the engine may be waiting on its loop for a later item.
    if (platform::EventLoop* loop = loopPtr_.load(); !loop || !loop->isLoopThread())
        waker_->wake();
}

// Without the wake a stop could go unnoticed until the current wait ends, up to 60 seconds when
// nothing is queued.
void TProcessThread::onTerminate() {
    waker_->wake();
}

// The loop is made here so that it belongs to the engine thread. The voice layer and the server
// are built on it, so it is freed after Shutdown has released both.
void TProcessThread::execute() {
    loop_ = std::make_unique<platform::PollLoop>();
    loopPtr_ = loop_.get();
    UpdateServiceStatus(TEngineStatus::vhbssInitializing);
    // Without its port no client reaches it: it stops at once instead of running deaf.
    const bool serving = Initialize();
    if (serving)
        UpdateServiceStatus(TEngineStatus::vhbssRunning);
    // Set before the first round. Events queued earlier by other threads had no loop to wake, but
    // the round below finds them in the list; later ones wake the loop.
    waker_->set(loop_.get());
    while (serving && !terminated()) {
        try {
            // Every runtime event due by now, in due order, each dispatched under the engine lock
            // on its own. What they add for now waits for the next wake-up, so none runs for ever.
            const platform::TDateTime now = platform::nowDateTime();
            // The count is read once: with three items queued at most three run before the loop is
            // served again, whatever they add.
            for (int left = events_.Count(); left > 0 && !terminated(); --left) {
                platform::Locker guard(engineLock_);
                // Taken and run under one hold of the lock, so another holder of the lock finds
                // the event either still queued or completely handled. The lock is released
                // between events to let other threads in.
                auto item = events_.GetNextDueEvent(now);
                if (!item)
                    break;
                Dispatch(std::move(item));
            }
            if (terminated())
                break;
            // Until the next event falls due or something arrives on the loop: a request, a
            // device event, an event added from another thread, the stop (docs/design.md).
            loop_->processPendingOnce(DueDeadlineTick(events_.NextDueTime(), kIdleWaitMs));
        } catch (const std::exception& e) {
            // The event that threw has been taken off the list and is not repeated. The rest of
            // the round stays queued and is taken up at once, as the wait was skipped too.
            LogException("TProcessThread.Execute - While Loop", e.what());
        }
    }
    // Also runs when Initialize refused to serve, since the voice layer may be connected by then.
    Shutdown();
    // The waker and the shared pointer let go of the loop before it is freed, so a later AddEvent
    // does not find a dead loop through them.
    waker_->set(nullptr);
    loopPtr_ = nullptr;
    loop_.reset();
    owner_.EngineTerminated();
}

// Takes over the item. Handlers that need it get it by move; for script kinds it stays alive until
// RuntimeEvent returns. In the default branch Data is cast to TVPort, so an event of such a kind
// must carry a port or null.
void TProcessThread::Dispatch(std::unique_ptr<TRuntimeTimerEventItem> item) {
    using K = TRuntimeEventKind;
    switch (item->Kind) {
    case K::rtetEnumerateServer:
        InformACDServer(std::move(item));
        break;
    case K::rtetTerminate:
        item.reset();
        terminate();
        break;
    case K::rtetShutDownVoice:
        ShutDownVoiceEvent(std::move(item));
        break;
    case K::rtetStartCTVoice:
        item.reset();
        ConnectToCTVoice();
        break;
    case K::rtetCall:
        callEvents_->CTDeviceRuntimeEvent(std::move(item));
        break;
    case K::rtetSnapShotDevice:
        callEvents_->SnapShotDeviceEvent(std::move(item));
        break;
    default:
        // Script events; the item is freed and the port's slot for it cleared there. Kind 5, the
        // recording events and unknown kinds are freed and nothing runs.
        scripts_->Engine().RuntimeEvent(item->Kind, static_cast<TVPort*>(item->Data));
        break;
    }
}

// False just when the port cannot be listened on. An exception is logged and the result is still
// true, so the engine then runs with what was built, and later steps must test voice_ and server_
// for null.
bool TProcessThread::Initialize() {
    try {
        voice_ = std::make_unique<voice::TVelCTVoice>(*loop_);
        voice_->RecordFormatTag = settings_.RecordFormat;
        voice_->RecordChannels = settings_.RecordChannels;
        voice_->RecordSPS = settings_.RecordSPS;
        voice_->RecordBPS = settings_.RecordBPS;
        // The handlers are in place before ConnectToCTVoice starts monitoring, so an event raised
        // from then on finds its receiver.
        voice_->OnDeviceEvent = [this](const std::string& device, CTVDeviceEvent kind, int32_t callId,
                                       const std::string& cli, const std::string& ddi, bool status) {
            CTDeviceEvent(device, kind, callId, cli, ddi, status);
        };
        voice_->OnVoiceEvent = [this](const std::string& device, voice::CTVVoiceEvent kind, int32_t) {
            scripts_->VoiceEvent(device, static_cast<int32_t>(kind));
        };
        voice_->OnDigitEvent = [this](const std::string& device, voice::CTVDigitEvent, int32_t, char digit) {
            scripts_->DigitEvent(device, digit);
        };
        voice_->OnDebug = [this](int32_t, const std::string& text) {
            if (owner_.TapiWaveTraceOn())
                CTVoiceDebug(false, text);
        };
        ConnectToCTVoice();
        server_ = std::make_unique<TVPServer>(*loop_);
        server_->OnConnectionEvent = [this](TVPServer& s) { ConnectionEvents(s); };
        server_->OnRequest = [this](TVPServer& s) { requests_->ClientRequestEvents(s); };
        server_->OnRefused = [this](const std::string& text) { LogLayerError("COMMS", text); };
        // Set before listening starts, so the list applies to the very first connection.
        server_->SetAllowedPeers(
            VPAllowedPeers(settings_.AllowedClientAddresses, settings_.QDXServerMachineName));
        // The setting must fit in 16 bits: the cast keeps the low 16, so 70000 would become 4464.
        const auto port = static_cast<uint16_t>(settings_.PortNo);
        if (server_->VPStartListen(port) != 0) {
            const std::string why =
                "the voice-processing port " + std::to_string(port) + " cannot be listened on: " +
                (server_->ListenError().empty() ? std::string("no reason given") : server_->ListenError());
            LogLayerError("COMMS", why);
            if (owner_.OnCannotServe)
                owner_.OnCannotServe(why);
            return false;
        }
        // Until the writers are attached Trace writes nothing, so faults in the start-up above go
        // through LogLayerError, which does not depend on them.
        SetDebugEventsCallBack(1);
    } catch (const std::exception& e) {
        LogException("TProcessThread.Initialize", e.what());
    }
    return true;
}

// Reports the wish to restart and reconnects nothing itself. Restarting stays set until
// ConnectToCTVoice finds or makes a working connection.
void TProcessThread::ReportRestart(const char* routine) {
    db_.VoicePorts.Restarting = true;
    Trace(&TProcessThread::commsTrace_, TraceFields({"COMMS", "DT: " + Now(), routine, "Restarting"}));
    UpdateServiceStatus(TEngineStatus::vhbssRestart);
}

// Runs at start-up and again for each rtetStartCTVoice event. It monitors the static ports;
// dynamic ones are left to the requests that assign them. One accepted port is enough: with four
// ports of which three fail it counts as connected, and with none, or no static ports at all, it
// asks for a restart if AutoRestart is on.
void TProcessThread::ConnectToCTVoice() {
    try {
        if (!voice_)
            return; // the initialisation failed before the layer existed
        TVoicePortList& ports = db_.VoicePorts;
        // A monitored port means a live session, which a reconnect would cut off, so the call ends
        // here and just clears the restart mark.
        if (ports.MonitoredCount() > 0) {
            LogLayerError("CT", "Already connected to CT Voice");
            ports.Restarting = false;
            return;
        }
        UpdateServiceStatus(TEngineStatus::vhbssInitializing);
        // A half-open session, with a login or voice initialised but no port monitored, is closed
        // before connecting anew.
        if (voice_->IsLoggedIn() || voice_->IsVoiceInitialized())
            voice_->Dissconnect();
        const CTVError r = voice_->Connect("", "");
        if (r != CTVError::CTVERROR_SUCCESS) {
            LogLayerError("CT", std::string("Unable to connect to CT Voice: \"") + GetCTVErrorName(r) + "\"");
            if (owner_.OnServiceLog)
                owner_.OnServiceLog("No voice port can be served: " + (voice_->ConnectFault().empty()
                                                                           ? std::string(GetCTVErrorName(r))
                                                                           : voice_->ConnectFault()));
            if (settings_.AutoRestart)
                ReportRestart("ConnectToCTVoice");
            return;
        }
        // Counts the monitor requests the voice layer accepted, not the ports' Monitored flags,
        // which this method does not set.
        int started = 0;
        const auto& statics = ports.StaticPorts();
        for (int i = 0; i < statics.Count(); ++i) {
            TVPort* port = statics.Item(i);
            if (!port || port->Monitored)
                continue;
            const CTVError m = voice_->MonitorDevice(port->PortNo);
            if (m != CTVError::CTVERROR_SUCCESS) {
                const std::string no = platform::logEscape(port->PortNo);
                LogLayerError("CT", std::string("Monitor device failure: \"") + GetCTVErrorName(m) +
                                        "\", Port \"" + no + "\", Device \"" +
                                        platform::logEscape(port->PortID) + "\", PortNo: \"" + no + "\".");
            } else {
                ++started;
            }
        }
        if (started > 0) {
            ports.Restarting = false;
            return;
        }
        LogLayerError("CT", "No ports monitored. Restarting CT.");
        if (settings_.AutoRestart)
            ReportRestart("ConnectToCTVoice");
    } catch (const std::exception& e) {
        LogException("TProcessThread.ConnectToCTVoice", e.what());
    }
}

// The server holds the event and it is fetched from there; kind and status have no value until the
// fetch returns 0. The client ID matters just for client events, not for the listener's own.
void TProcessThread::ConnectionEvents(TVPServer& server) {
    try {
        TVPEventKind kind;
        int32_t clientId = 0;
        TVPConnectionStatus status;
        if (server.VPGetConnectionEvent(kind, clientId, status) != 0)
            return;
        Trace(&TProcessThread::commsTrace_,
              TraceFields({"COMMS", "Connection Event",
                           std::string("ET: ") + EventTypeName(static_cast<int32_t>(kind)),
                           "Client: " + std::to_string(clientId)}));
        if (kind == TVPEventKind::VPCSE_CONNECTION)
            ProcessVHBConnectionEvent(status);
        else
            ProcessClientConnectionEvent(clientId, status);
    } catch (const std::exception& e) {
        LogException("TProcessThread.ConnectionEvents", e.what());
    }
}

void TProcessThread::ProcessVHBConnectionEvent(TVPConnectionStatus status) {
    try {
        Trace(&TProcessThread::commsTrace_,
              TraceFields({"COMMS", "VHB Connection Event",
                           std::string("ET: ") + ConnectionStatusName(static_cast<int32_t>(status))}));
        if (status == TVPConnectionStatus::VP_CONNECTED) {
            if (owner_.OnVoiceListening && server_)
                owner_.OnVoiceListening(server_->ListenPort());
            auto item = std::make_unique<TRuntimeTimerEventItem>(TRuntimeEventKind::rtetEnumerateServer);
            // Date-times count in days, so 1.5 seconds is 1.5 / 86400, about 0.0000174.
            item->DueTime = item->CreationTime + kAnnounceDelay;
            AddEvent(std::move(item), "ProcessVHBConnectionEvent");
        } else {
            // Every client goes with the listener, and its ports with it.
            platform::Locker guard(engineLock_);
            // Ports are released while their clients still exist, because a port refers to its
            // client; clearing the list first would leave those references dangling.
            for (int i = 0; i < db_.Clients.Count(); ++i)
                callEvents_->RemoveClientAllocatedPorts(*db_.Clients.Item(i));
            db_.Clients.Clear();
        }
        SendVSConnectionEvent(static_cast<int32_t>(status));
    } catch (const std::exception& e) {
        LogException("TProcessThread.ProcessVHBConnectionEvent", e.what());
    }
}

// The engine lock is held to the end, also while the owner's client handler runs, so that handler
// must not wait for a thread that needs the lock.
void TProcessThread::ProcessClientConnectionEvent(int32_t clientId, TVPConnectionStatus status) {
    try {
        Trace(&TProcessThread::commsTrace_,
              TraceFields({"COMMS", "Client Connection Event",
                           std::string("ET: ") + ConnectionStatusName(static_cast<int32_t>(status))}));
        const std::string key = std::to_string(clientId);
        platform::Locker guard(engineLock_);
        if (status == TVPConnectionStatus::VP_CONNECTED) {
            auto client = std::make_unique<TClient>(key);
            // Copied before the move into the list, which leaves `client` null.
            const std::string name = client->Name, state = client->Status;
            db_.Clients.Add(key, std::move(client));
            SendClientStatusChangeEvent(key, name, state);
        } else {
            // An unknown ID frees nothing, yet its disconnection is still reported below.
            const int i = db_.Clients.Find(key);
            if (i >= 0) {
                callEvents_->RemoveClientAllocatedPorts(*db_.Clients.Item(i));
                db_.Clients.Free(i);
            }
            SendClientStatusChangeEvent(key, "", "");
        }
    } catch (const std::exception& e) {
        LogException("TProcessThread.ProcessClientConnectionEvent", e.what());
    }
}

// Runs under the engine lock like every dispatched event, and keeps it while the announce waits;
// the terminated() check passed along lets a stop cut that short. A failure is logged and not
// tried again here.
void TProcessThread::InformACDServer(std::unique_ptr<TRuntimeTimerEventItem> item) {
    item.reset(); // nothing of it is needed: the announce is not queued again
    try {
        const std::string& host = settings_.QDXServerMachineName;
        // 2 announces to an IP address, 1 to a machine name.
        const int32_t addressType = IsValidIPAddress(host) ? 2 : 1;
        const std::string port = std::to_string(settings_.QDXServerPortNo);
        Trace(&TProcessThread::commsTrace_,
              TraceFields({"COMMS", "InformACDServer",
                           "VPEnumerateServer(" + std::to_string(addressType) + "," +
                               platform::logEscape(host) + "," + port + ")"}));
        // A stop during the announce ends its waits at once (terminate wakes the loop).
        if (!server_ ||
            server_->VPEnumerateServer(addressType, host, static_cast<uint16_t>(settings_.QDXServerPortNo),
                                       [this] { return terminated(); }) != 0)
            LogLayerError("COMMS", "Unable to connect to ACD Server. Machine \"" + platform::logEscape(host) +
                                       "\", Port: \"" + port + "\"");
    } catch (const std::exception& e) {
        LogException("TProcessThread.InformACDServer", e.what());
    }
}

// Unmonitors static and dynamic ports alike. A port that fails is logged and does not keep the
// others, or the disconnect, from going ahead. The restart is reported whatever AutoRestart says.
void TProcessThread::ShutDownVoiceEvent(std::unique_ptr<TRuntimeTimerEventItem> item) {
    item.reset();
    try {
        if (!voice_)
            return;
        TVoicePortList& ports = db_.VoicePorts;
        for (int i = 0; i < ports.Count(); ++i) {
            TVPort* port = ports.Port(i);
            if (!port->Monitored)
                continue;
            const CTVError r = voice_->UnmonitorDevice(port->PortNo);
            if (r != CTVError::CTVERROR_SUCCESS)
                LogLayerError("CT", std::string("ShutDownVoiceEvent. Unable to unmonitor device: \"") +
                                        GetCTVErrorName(r) + "\". Device \"" +
                                        platform::logEscape(port->PortID) + "\", Port\"" +
                                        platform::logEscape(port->PortNo) + "\".");
        }
        voice_->Dissconnect();
        Trace(&TProcessThread::commsTrace_,
              TraceFields({"COMMS", "DT: " + Now(), "ShutDownVoiceEvent", "Restarting"}));
        UpdateServiceStatus(TEngineStatus::vhbssRestart);
    } catch (const std::exception& e) {
        LogException("TProcessThread.ShutDownVoiceEvent", e.what());
    }
}

// Works from the outside in: clients, calls, monitoring, the server, the voice layer, then the
// marks left in the database. It runs on the engine thread while the loop still exists.
void TProcessThread::Shutdown() {
    try {
        UpdateServiceStatus(TEngineStatus::vhbssShutdown);
        // The TCP server closes its listener without reporting each connection, so the clients are
        // disconnected here first, one request per connection.
        std::string last;
        // Skips an entry whose ID equals the one just handled: 7, 7, 9 gives requests for 7 and 9.
        // Equal IDs that are not neighbours would each get one.
        for (int i = 0; server_ && i < db_.Clients.Count(); ++i) {
            const TClient* client = db_.Clients.Item(i);
            if (client->ConnectionID == last)
                continue;
            last = client->ConnectionID;
            server_->VPDisconnectClient(std::stoi(client->ConnectionID));
            Trace(&TProcessThread::ctTrace_,
                  TraceFields({"COMMS", "DT: " + Now(), "ProcessThread", "Shutdown", "DisconnectClient",
                               "UniqueRef: " + platform::logEscape(client->ConnectionID),
                               "DBClientCount:" + std::to_string(db_.Clients.Count()),
                               "Cnt:" + std::to_string(i)}));
        }
        TVoicePortList& ports = db_.VoicePorts;
        if (voice_) {
            auto unmonitor = [this](TVPort& port, const char* what) {
                // Done before the Monitored test, so an unmonitored port also loses its pointer;
                // for static ports the call behind it has just been freed.
                port.ActiveCall = nullptr;
                if (!port.Monitored)
                    return;
                const CTVError r = voice_->UnmonitorDevice(port.PortNo);
                if (r != CTVError::CTVERROR_SUCCESS)
                    LogLayerError("CT", std::string("Unable to unmonitor ") + what + " device: \"" +
                                            GetCTVErrorName(r) + "\". Device \"" +
                                            platform::logEscape(port.PortID) + "\", Port\"" +
                                            platform::logEscape(port.PortNo) + "\".");
            };
            const auto& statics = ports.StaticPorts();
            for (int i = 0; i < statics.Count(); ++i) {
                TVPort& port = *statics.Item(i);
                // The call is freed even if the voice layer refuses to clear it, so the list
                // shrinks on each round and the loop ends.
                while (port.Calls.Count() > 0) {
                    const std::string callId = port.Calls.Item(0)->CallID;
                    const CTVError r = voice_->Clear(port.PortNo, std::atoi(callId.c_str()));
                    if (r != CTVError::CTVERROR_SUCCESS)
                        LogLayerError("CT", std::string("Unable to clear call: \"") + GetCTVErrorName(r) +
                                                "\". Device \"" + platform::logEscape(port.PortID) +
                                                "\", Port\"" + platform::logEscape(port.PortNo) +
                                                "\", Call\"" + platform::logEscape(callId) + "\".");
                    port.Calls.Free(0);
                }
                unmonitor(port, "static");
            }
            const auto& dynamics = ports.DynamicPorts();
            for (int i = 0; i < dynamics.Count(); ++i)
                unmonitor(*dynamics.Item(i), "dynamic");
        }
        if (server_) {
            // With the handlers gone, closing the server cannot call back into an engine that is
            // being taken apart. The disconnected state is therefore reported by the destructor
            // instead.
            server_->OnConnectionEvent = nullptr;
            server_->OnRequest = nullptr;
            server_->VPShutDown();
            server_.reset();
        }
        if (voice_) {
            voice_->OnDeviceEvent = nullptr;
            voice_->OnDebug = nullptr;
            voice_->Dissconnect();
            voice_.reset();
        }
        // Nothing is monitored once the layer is gone.
        for (int i = 0; i < ports.Count(); ++i)
            ports.Port(i)->Monitored = false;
        // The ports stay in the owner's database while the event list goes with this object, so
        // their pointers to queued items must be dropped now.
        callEvents_->ForgetQueuedEvents();
        UpdateServiceStatus(TEngineStatus::vhbssStopped);
    } catch (const std::exception& e) {
        LogException("TProcessThread.Execute", e.what());
    }
}

// The port-configuration handler sees the event first, before the engine changes any port or call
// because of it.
void TProcessThread::CTDeviceEvent(const std::string& device, CTVDeviceEvent kind, int32_t callId,
                                   const std::string& cli, const std::string& ddi, bool status) {
    if (OnPortConfigDevice)
        OnPortConfigDevice(device, kind, callId, cli, ddi, status);
    callEvents_->CTDeviceEvent(device, kind, callId, cli, ddi, status);
}

// A port without a client is reported with the client "None". As in the two methods below, an
// exception from the owner's handler stops here, so the caller's own work continues.
void TProcessThread::SendPortStatusChangeEvent(const TVPort& port) {
    try {
        const std::string client = port.Client() ? port.Client()->ConnectionID : "None";
        Trace(&TProcessThread::ctTrace_,
              TraceFields(
                  {"CT", "DT: " + Now(), "SendPortStatusChangeEvent",
                   "Port: " + platform::logEscape(port.PortNo), "Monitored: " + BoolToYesNo(port.Monitored),
                   "InService: " + BoolToYesNo(port.InService), "Active: " + BoolToYesNo(port.Allocated())}));
        if (onPortStatus_)
            onPortStatus_(port.PortNo, client, port.Monitored, port.InService, port.Allocated());
    } catch (const std::exception& e) {
        LogException("TProcessThread.SendPortStatusChangeEvent", e.what());
    }
}

// Callers pass an empty name and state for a client that has gone.
void TProcessThread::SendClientStatusChangeEvent(const std::string& clientId, const std::string& name,
                                                 const std::string& state) {
    try {
        if (onClientStatus_)
            onClientStatus_(clientId, name, state);
    } catch (const std::exception& e) {
        LogException("TProcessThread.SendClientStatusChangeEvent", e.what());
    }
}

void TProcessThread::SendVSConnectionEvent(int32_t state) {
    try {
        if (owner_.OnVSConnection)
            owner_.OnVSConnection(state);
    } catch (const std::exception& e) {
        LogException("TProcessThread.SendVSConnectionEvent", e.what());
    }
}

} // namespace voiceserver
