#include "voiceserver/engine/port_call_events.h"

#include <cstdlib>
#include <exception>

#include "platform/log_text.h"
#include "serverlink/trace_log.h"
#include "voiceserver/common/general_procedures.h"
#include "voiceserver/data/settings.h"
#include "voiceserver/data/voice_database.h"
#include "voiceserver/engine/engine.h"
#include "voiceserver/engine/script_run.h"

namespace voiceserver {

using serverlink::TraceFields;
using voice::CTVDeviceEvent;
using voice::CTVError;

namespace {

std::string Q(const std::string& value) {
    return "\"" + platform::logEscape(value) + "\"";
}
std::string At(platform::TDateTime t) {
    return platform::logTimeStamp(platform::fromDateTime(t));
}
int32_t ClientIdOf(const TClient* client) {
    return client ? std::atoi(client->ConnectionID.c_str()) : -1;
}
} // namespace

const char* GetCTVDeviceEventName(uint32_t event) {
    switch (static_cast<CTVDeviceEvent>(event)) {
    case CTVDeviceEvent::CTVDEVICEEVENT_ONHOOK:
        return "CTVDEVICEEVENT_ONHOOK";
    case CTVDeviceEvent::CTVDEVICEEVENT_OFFHOOK:
        return "CTVDEVICEEVENT_OFFHOOK";
    case CTVDeviceEvent::CTVDEVICEEVENT_RINGINGIN:
        return "CTVDEVICEEVENT_RINGINGIN";
    case CTVDeviceEvent::CTVDEVICEEVENT_RINGINGOUT:
        return "CTVDEVICEEVENT_RINGINGOUT";
    case CTVDeviceEvent::CTVDEVICEEVENT_CONNECTED:
        return "CTVDEVICEEVENT_CONNECTED";
    case CTVDeviceEvent::CTVDEVICEEVENT_HELD:
        return "CTVDEVICEEVENT_HELD";
    case CTVDeviceEvent::CTVDEVICEEVENT_BUSY:
        return "CTVDEVICEEVENT_BUSY";
    case CTVDeviceEvent::CTVDEVICEEVENT_FAIL:
        return "CTVDEVICEEVENT_FAIL";
    case CTVDeviceEvent::CTVDEVICEEVENT_DATA:
        return "CTVDEVICEEVENT_DATA";
    case CTVDeviceEvent::CTVDEVICEEVENT_NOTIFY:
        return "CTVDEVICEEVENT_NOTIFY";
    case CTVDeviceEvent::CTVDEVICEEVENT_MONITOR:
        return "CTVDEVICEEVENT_MONITOR";
    case CTVDeviceEvent::CTVDEVICEEVENT_SERVICE:
        return "CTVDEVICEEVENT_SERVICE";
    case CTVDeviceEvent::CTVDEVICEEVENT_EXISTS:
        return "CTVDEVICEEVENT_EXISTS";
    }
    return "UNKNOWN EVENT TYPE";
}

const char* GetCTVVoiceEventName(uint32_t event) {
    switch (static_cast<voice::CTVVoiceEvent>(event)) {
    case voice::CTVVoiceEvent::CTVVOICEEVENT_PLAYSTART:
        return "CTVVOICEEVENT_PLAYSTART";
    case voice::CTVVoiceEvent::CTVVOICEEVENT_PLAYSTOP:
        return "CTVVOICEEVENT_PLAYSTOP";
    case voice::CTVVoiceEvent::CTVVOICEEVENT_RECORDSTART:
        return "CTVVOICEEVENT_RECORDSTART";
    case voice::CTVVoiceEvent::CTVVOICEEVENT_RECORDSTOP:
        return "CTVVOICEEVENT_RECORDSTOP";
    }
    return "UNKNOWN EVENT TYPE";
}

const char* GetCTVDigitEventName(uint32_t event) {
    switch (static_cast<voice::CTVDigitEvent>(event)) {
    case voice::CTVDigitEvent::CTVDIGITEVENT_GENERATED:
        return "CTVDIGITEVENT_GENERATED";
    case voice::CTVDigitEvent::CTVDIGITEVENT_RECEIVED:
        return "CTVDIGITEVENT_RECEIVED";
    }
    return "UNKNOWN EVENT TYPE";
}

const char* PortStateName(TPortState state) {
    switch (state) {
    case TPortState::psIdle:
        return "psIdle";
    case TPortState::psPlayingScript:
        return "psPlayingScript";
    case TPortState::psRecording:
        return "psRecording";
    case TPortState::psPlaying:
        return "psPlaying";
    }
    return "UNKNOWN STATE";
}

const char* VoiceStateName(TVoiceState state) {
    switch (state) {
    case TVoiceState::vsIdle:
        return "vsIdle";
    case TVoiceState::vsPlaying:
        return "vsPlaying";
    case TVoiceState::vsRecording:
        return "vsRecording";
    }
    return "UNKNOWN STATE";
}

const char* NextVoiceStateName(TNextVoiceState state) {
    using N = TNextVoiceState;
    switch (state) {
    case N::nvsIdle:
        return "nvsIdle";
    case N::nvsRecord:
        return "nvsRecord";
    case N::nvsMonitorDigits:
        return "nvsMonitorDigits";
    case N::nvsProcessDigit:
        return "nvsProcessDigit";
    case N::nvsPlayList:
        return "nvsPlayList";
    case N::nvsProcessScriptAction:
        return "nvsProcessScriptAction";
    case N::nvsStartScript:
        return "nvsStartScript";
    case N::nvsStopScript:
        return "nvsStopScript";
    case N::nvsSendPhraseRecordEvent:
        return "nvsSendPhraseRecordEvent";
    case N::nvsSendPhraseAbortEvent:
        return "nvsSendPhraseAbortEvent";
    case N::nvsTrimRecording: // traces name only the states up to 9
    case N::nvsRetryBox:
        break;
    }
    return "UNKNOWN STATE";
}

std::string TPortCallEvents::Where(const TVPort& port, const TPortCall& call) const {
    return "Port " + Q(port.PortNo) + ", Device " + Q(port.PortID) + ", CallID " + Q(call.CallID);
}

void TPortCallEvents::DeleteTimer(TRuntimeTimerEventItem*& slot, const char* routine, const char* name) {
    if (!slot)
        return;
    const platform::TDateTime due = slot->DueTime;
    if (e_.events_.RemoveEvent(slot))
        e_.Trace(
            &TProcessThread::commsTrace_,
            TraceFields({"COMMS", routine, std::string("Delete ") + name + " Timer", "Runtime: " + At(due)}));
    slot = nullptr;
}

void TPortCallEvents::ForgetQueuedEvents() {
    TVoicePortList& ports = e_.db_.VoicePorts;
    for (int i = 0; i < ports.Count(); ++i) {
        TVPort& port = *ports.Port(i);
        port.PlayScriptFailTimer = port.PlayListTimer = port.TimeOutTimer = port.PlayMsgFailTimer =
            port.PlayScriptTimer = nullptr;
        for (int c = 0; c < port.Calls.Count(); ++c)
            port.Calls.Item(c)->PendingEvent = nullptr;
    }
}

void TPortCallEvents::FreeDynamicPort(TVPort& port) {
    std::vector<const void*> owners{&port};
    for (int i = 0; i < port.Calls.Count(); ++i)
        owners.push_back(port.Calls.Item(i));
    e_.events_.RemoveEventsFor(owners);
    if (Assigning == &port)
        Assigning = nullptr;
    e_.db_.VoicePorts.TakeDynamic(port).reset();
}

void TPortCallEvents::CTDeviceEvent(const std::string& device, CTVDeviceEvent kind, int32_t callId,
                                    const std::string& cli, const std::string& ddi, bool status) {
    try {
        if (kind == CTVDeviceEvent::CTVDEVICEEVENT_NOTIFY)
            return;
        TVoicePortList& ports = e_.db_.VoicePorts;
        const int i = ports.Find(device);
        if (i < 0) {
            e_.LogLayerError("CT", "CT device event. Device is not setup as a port. Port " + Q(device) + ".");
            return;
        }
        TVPort& port = *ports.Port(i);
        const char* name = GetCTVDeviceEventName(static_cast<uint32_t>(kind));
        e_.Trace(&TProcessThread::ctTrace_,
                 TraceFields({"CT", "CTDevice Event", std::string("ET: ") + name,
                              "Port: " + platform::logEscape(device),
                              "Device: " + platform::logEscape(port.PortID),
                              "CallID: " + std::to_string(callId), "CLI: " + platform::logEscape(cli),
                              "DDI: " + platform::logEscape(ddi), "Event Status: " + BoolToYesNo(status)}));
        const bool terminating = e_.terminated();
        if (kind == CTVDeviceEvent::CTVDEVICEEVENT_MONITOR) {
            port.Monitored = status;
            e_.SendPortStatusChangeEvent(port);
            if (!terminating && port.Monitored)
                e_.AddEvent(
                    std::make_unique<TRuntimeTimerEventItem>(TRuntimeEventKind::rtetSnapShotDevice, &port),
                    "CTDeviceEvent");
            if (!terminating && ports.MonitoredCount() == 0) {
                e_.LogLayerError("CT", "No ports monitored. Restarting CT.");
                if (e_.settings_.AutoRestart)
                    e_.ReportRestart("CTDeviceEvent");
            }
            return;
        }
        if (kind == CTVDeviceEvent::CTVDEVICEEVENT_SERVICE) {
            port.InService = status;
            if (port.Static) {
                e_.SendPortStatusChangeEvent(port);
            } else if (&port == Assigning) {
                ServiceHeld = true; // sent once the assign request is confirmed
            } else {
                if (port.Client() && e_.server_)
                    e_.server_->VPSendPortService(ClientIdOf(port.Client()), port.InvokeIDs.AssignPort,
                                                  port.InService, port.PortNo);
                port.InvokeIDs.AssignPort = -1;
            }
            return;
        }
        if (terminating)
            return;
        const std::string key = std::to_string(callId);
        TPortCall* call = port.Calls.ByKey(key);
        if (!call) {
            auto made = std::make_unique<TPortCall>();
            made->CallID = key;
            made->ID = callId;
            call = made.get();
            port.Calls.Add(key, std::move(made));
        }
        // New caller or called number for a call whose state change is still waiting (a ringing
        // call's answer in the answer delay): the numbers are taken and the pending event stays,
        // or the call would never be answered.
        if (kind == CTVDeviceEvent::CTVDEVICEEVENT_DATA && call->PendingEvent) {
            call->CLI = cli;
            call->DDI = ddi;
            return;
        }
        call->Status = status;
        call->LastEvent = static_cast<uint32_t>(kind);
        call->Port = &port;
        call->CLI = cli;
        call->DDI = ddi;
        if (!port.ActiveCall)
            port.ActiveCall = call;
        if (TRuntimeTimerEventItem* pending = call->PendingEvent) {
            const platform::TDateTime due = pending->DueTime;
            call->PendingEvent = nullptr;
            if (e_.events_.RemoveEvent(pending))
                e_.Trace(&TProcessThread::commsTrace_,
                         TraceFields({"COMMS", "CTDeviceEvent", "Delete Call Timer", "Runtime: " + At(due),
                                      "Port: " + platform::logEscape(port.PortNo),
                                      "Device: " + platform::logEscape(port.PortID), "CallID: " + key}));
        }
        auto item = std::make_unique<TRuntimeTimerEventItem>(TRuntimeEventKind::rtetCall, call);
        item->DueTime += e_.settings_.AnswerDelayMiliseconds / 86400000.0;
        const platform::TDateTime due = item->DueTime;
        call->PendingEvent = item.get();
        e_.AddEvent(std::move(item), "CTDeviceEvent");
        e_.Trace(&TProcessThread::ctTrace_,
                 TraceFields({"CT", std::string("CTDevice Event, created ") + name +
                                        " runtime event. Run at: " + At(due)}));
    } catch (const std::exception& ex) {
        e_.LogException("TProcessThread.CTDeviceEvent", ex.what());
    }
}

void TPortCallEvents::ClearUnallocated(TVPort& port, TPortCall& call, bool retrieve) {
    e_.LogLayerError("CT", "CT device runtime event. Port not allocated to client.");
    const CTVError r =
        retrieve ? e_.voice_->Unhold(port.PortNo, call.ID) : e_.voice_->Clear(port.PortNo, call.ID);
    if (r != CTVError::CTVERROR_SUCCESS)
        e_.LogLayerError("CT", std::string(retrieve ? "Unable to unhold call " : "Unable to clear call ") +
                                   Q(GetCTVErrorName(r)) + ", Port " + Q(port.PortNo) + ", Device " +
                                   Q(port.PortID) + ", Call " + Q(call.CallID) + ".");
}

void TPortCallEvents::CTDeviceRuntimeEvent(std::unique_ptr<TRuntimeTimerEventItem> item) {
    try {
        auto* call = static_cast<TPortCall*>(item->Data);
        if (call && call->PendingEvent == item.get())
            call->PendingEvent = nullptr;
        if (!call) {
            e_.LogLayerError("CT", "CT device runtime event. No active call.");
            return;
        }
        if (!call->Port) {
            e_.LogLayerError("CT", "CT device runtime event. No call port.");
            return;
        }
        TVPort& port = *call->Port;
        e_.Trace(&TProcessThread::ctTrace_,
                 TraceFields({"CT", "CTDevice Runtime Event",
                              std::string("ET: ") + GetCTVDeviceEventName(call->LastEvent),
                              "Port: " + platform::logEscape(port.PortNo),
                              "Device: " + platform::logEscape(port.PortID), "CallID: " + call->CallID,
                              "StaticPort: " + BoolToYesNo(port.Static),
                              std::string("PortState: ") + PortStateName(port.PortState),
                              std::string("Voice State: ") + VoiceStateName(port.VoiceState),
                              std::string("NextVoiceStatus: ") + NextVoiceStateName(port.NextVoiceState)}));
        if (!e_.voice_)
            return;
        switch (static_cast<CTVDeviceEvent>(call->LastEvent)) {
        case CTVDeviceEvent::CTVDEVICEEVENT_RINGINGIN:
            if (port.Static) {
                const CTVError r = e_.voice_->Answer(port.PortNo, call->ID);
                if (r != CTVError::CTVERROR_SUCCESS)
                    e_.LogLayerError("CT", "Unable to answer call " + Q(GetCTVErrorName(r)) + ", Port " +
                                               Q(port.PortNo) + ", Device " + Q(port.PortID) + ", Call " +
                                               Q(call->CallID) + ".");
            }
            break;
        case CTVDeviceEvent::CTVDEVICEEVENT_OFFHOOK:
        case CTVDeviceEvent::CTVDEVICEEVENT_RINGINGOUT:
        case CTVDeviceEvent::CTVDEVICEEVENT_BUSY:
        case CTVDeviceEvent::CTVDEVICEEVENT_FAIL:
            if (port.Static && !port.Allocated())
                ClearUnallocated(port, *call, false);
            break;
        case CTVDeviceEvent::CTVDEVICEEVENT_HELD:
            if (port.Static && !port.Allocated())
                ClearUnallocated(port, *call, true);
            break;
        case CTVDeviceEvent::CTVDEVICEEVENT_CONNECTED:
            if (!port.Static && port.PortState != TPortState::psPlayingScript)
                e_.SendDynamicPortStatusChangeEvent(port, kDynamicPortCallInProgress);
            if (port.Static && !port.Allocated()) {
                ClearUnallocated(port, *call, false);
                break;
            }
            // A script waiting for this call starts now.
            if (port.PortState == TPortState::psPlayingScript &&
                port.NextVoiceState == TNextVoiceState::nvsStartScript && e_.Scripts())
                e_.Scripts()->AddPlayScriptEvent(port);
            // So does a message waiting for it.
            if (port.PortState == TPortState::psPlaying &&
                port.NextVoiceState == TNextVoiceState::nvsPlayList && e_.Scripts())
                e_.Scripts()->AddPlayMessageEvent(port);
            break;
        case CTVDeviceEvent::CTVDEVICEEVENT_ONHOOK:
            OnHook(*call);
            break;
        default:
            break;
        }
    } catch (const std::exception& ex) {
        e_.LogException("TProcessThread.CTDeviceRuntimeEvent", ex.what());
    }
}

void TPortCallEvents::OnHook(TPortCall& call) {
    TVPort& port = *call.Port;
    // A call the port was offered while it served another (the port answers it) ends alone: the
    // state of the port, its play, digits, recording and call data are the active call's
    // (docs/hang_ups.md).
    if (port.ActiveCall && port.ActiveCall != &call) {
        RemoveCall(port, call);
        return;
    }
    TVPServer* server = e_.server_.get();
    const int32_t clientId = ClientIdOf(port.Client());
    const std::string client = port.Client() ? port.Client()->ConnectionID : "";
    if (port.Client() && port.VoiceState == TVoiceState::vsPlaying) {
        if (port.PortState == TPortState::psPlayingScript && port.InvokeIDs.PlayScript != -1) {
            port.PortState = TPortState::psIdle;
            port.NextVoiceState = TNextVoiceState::nvsIdle;
            const std::string ref = port.Script ? port.Script->ScriptRef : "";
            if (!server || server->VPSendScriptOutcome(clientId, port.InvokeIDs.PlayScript, "",
                                                       TScriptOutcome::SOC_STOPPED, ref, port.PortID) != 0)
                e_.LogLayerError("VOICE", "Call Cleared. Unable to send stop script event. " +
                                              Where(port, call) + ", Client: " + Q(client) +
                                              ". Script Ref: " + Q(ref) + ".");
            port.InvokeIDs.PlayScript = -1;
        } else if (auto* message = dynamic_cast<TVoiceMessage*>(port.VoiceObject);
                   message && port.InvokeIDs.PlayMessage != -1) {
            if (!server ||
                server->VPSendPortEvent(clientId, port.InvokeIDs.PlayMessage, TVPReplyCode::MessageStopped,
                                        port.PortID, message->UniqueRef) != 0)
                e_.LogLayerError("VOICE", "Call Cleared. Unable to send stop message event. " +
                                              Where(port, call) + ", Client: " + Q(client) +
                                              ", Message Ref: " + Q(message->UniqueRef) + ".");
            port.InvokeIDs.PlayMessage = -1;
            port.ClearVoiceObject();
        }
    }
    const bool active = port.ActiveCall == &call;
    // What the caller typed and the call data a lookup gathered went with this call's outcome;
    // the next caller on the port starts without them.
    if (active) {
        port.DigitValues.Clear();
        if (server)
            server->VPClearPortPackets(port.PortID);
    }
    // A recording the caller did not keep ("1", then the store) goes with the call; the voice
    // layer stopped it at the on-hook (docs/hang_ups.md).
    if (active && port.PortState == TPortState::psRecording) {
        port.PortState = TPortState::psIdle;
        port.NextVoiceState = TNextVoiceState::nvsIdle;
        DeleteTimer(port.PlayListTimer, "OnHookEvent", "Play List");
        if (port.Client() && port.InvokeIDs.RecordPhrase != -1 &&
            (!server || server->VPSendRecordStopped(clientId, port.InvokeIDs.RecordPhrase, 1) != 0))
            e_.LogLayerError("VOICE", "Call Cleared. Unable to send stop record event. " + Where(port, call) +
                                          ", Client: " + Q(client) + ".");
        port.InvokeIDs.RecordPhrase = -1;
    }
    port.RetryCount = 0;
    port.VoiceState = TVoiceState::vsIdle;
    port.PendingDigit = 0;
    port.Digits.clear();
    port.DigitsMonitored = false;
    if (!port.Static)
        e_.SendDynamicPortStatusChangeEvent(port, kDynamicPortFinished);
    DeleteTimer(port.TimeOutTimer, "OnHookEvent", "Time Out");
    std::unique_ptr<TPortCall> owned = RemoveCall(port, call); // freed once the port is done with it
    if (port.Calls.Count() > 0 && !port.ActiveCall) {
        // The next caller rang before this one's on-hook ran: a normal sequence, traced, not an
        // error.
        TPortCall* next = port.Calls.Item(0);
        port.ActiveCall = next;
        try {
            e_.Trace(&TProcessThread::ctTrace_,
                     TraceFields({"CT", "Other Calls in list - resetting active call. New Call ID: " +
                                            Q(next->CallID) + "."}));
        } catch (const std::exception& ex) {
            e_.LogException("TProcessThread.CTDeviceRuntimeEvent - Logging Active Call Change.", ex.what());
        }
    }
    // A script that waits for its call to connect fails with it, unless another call of the port
    // is now the one it waits for (the next caller rang before this one's on-hook ran). The start
    // is withdrawn whole: the port goes back to idle, or the next call to connect would play it
    // to a caller no client asked it for.
    if (port.PortState == TPortState::psPlayingScript &&
        port.NextVoiceState == TNextVoiceState::nvsStartScript && !port.ActiveCall) {
        const int32_t invoke = port.InvokeIDs.PlayScript;
        e_.LogLayerError("CT", "CT device event. Play script failure - Call cleared. \". " +
                                   Where(port, call) + ", Trans \"" + std::to_string(invoke) + ".");
        if (server)
            server->VPSendFailure(port.InvokeIDs.ClientID, invoke, TVPFailReason::NoActiveCall);
        port.InvokeIDs.PlayScript = -1;
        DeleteTimer(port.PlayScriptFailTimer, "OnHookEvent", "Play Script Fail");
        DeleteTimer(port.PlayScriptTimer, "OnHookEvent", "Play Script");
        port.PortState = TPortState::psIdle;
        port.NextVoiceState = TNextVoiceState::nvsIdle;
        port.CurrentBox = nullptr;
        port.Script = nullptr;
    }
}

std::unique_ptr<TPortCall> TPortCallEvents::RemoveCall(TVPort& port, TPortCall& call) {
    const int i = port.Calls.Find(call.CallID);
    if (i < 0) {
        e_.LogLayerError("CT", "CT device event. On hook call ID not found. \". " + Where(port, call) + ".");
        return nullptr;
    }
    if (port.ActiveCall == &call) {
        port.ActiveCall = nullptr;
        e_.Trace(&TProcessThread::ctTrace_, TraceFields({"CT", "OnHookEvent", "Setting active call to nil"}));
    }
    std::unique_ptr<TPortCall> owned = port.Calls.Take(i);
    e_.Trace(&TProcessThread::ctTrace_, TraceFields({"CT", "OnHookEvent", "Removing call from calls list"}));
    if (owned->PendingEvent) {
        e_.events_.RemoveEvent(owned->PendingEvent);
        owned->PendingEvent = nullptr;
    }
    return owned;
}

void TPortCallEvents::SnapShotDeviceEvent(std::unique_ptr<TRuntimeTimerEventItem> item) {
    try {
        auto* port = static_cast<TVPort*>(item->Data);
        if (!port) {
            e_.LogLayerError("COMMS", "SnapShotDevice Runtime Failure Event. No Voice port object.");
            return;
        }
        if (!e_.voice_)
            return;
        const CTVError r = e_.voice_->SnapshotDeviceState(port->PortNo);
        if (r != CTVError::CTVERROR_SUCCESS)
            e_.LogLayerError("VOICE", "Unable to snapshot device: " + Q(GetCTVErrorName(r)) + ". Port " +
                                          Q(port->PortNo) + ", Device " + Q(port->PortID) + ".");
    } catch (const std::exception& ex) {
        e_.LogException("TProcessThread.SnapShotDeviceEvent", ex.what());
    }
}

void TPortCallEvents::RemoveClientAllocatedPorts(TClient& client) {
    platform::Locker guard(e_.engineLock_);
    try {
        while (client.Ports.Count() > 0) {
            TVPort& port = *static_cast<TVPort*>(client.Ports.GetObject(0));
            client.Ports.Delete(0);
            port.SetClient(nullptr);
            DeleteTimer(port.TimeOutTimer, "RemoveClientAllocatedPorts", "Time Out");
            DeleteTimer(port.PlayScriptFailTimer, "RemoveClientAllocatedPorts", "Play Script Fail");
            DeleteTimer(port.PlayMsgFailTimer, "RemoveClientAllocatedPorts", "Play Message Fail");
            port.NextVoiceState = TNextVoiceState::nvsIdle;
            port.DigitsMonitored = false;
            port.VoiceState = TVoiceState::vsIdle;
            port.PortState = TPortState::psIdle;
            port.Script = nullptr;
            if (port.Static && port.ActiveCall && e_.voice_) {
                const CTVError r = e_.voice_->Clear(port.PortNo, port.ActiveCall->ID);
                if (r != CTVError::CTVERROR_SUCCESS)
                    e_.LogLayerError("VOICE", "RemoveClientAllocatedPorts. Unable to clear active call " +
                                                  Q(GetCTVErrorName(r)) + ". Client " +
                                                  Q(client.ConnectionID) + ", Port " + Q(port.PortNo) +
                                                  ", Device " + Q(port.PortID) + ", Call " +
                                                  Q(port.ActiveCall ? port.ActiveCall->CallID : "") + ".");
            }
            e_.SendPortStatusChangeEvent(port);
            if (port.Static)
                continue;
            e_.SendDynamicPortStatusChangeEvent(port, kDynamicPortFinished);
            if (port.Monitored && e_.voice_) {
                const CTVError r = e_.voice_->UnmonitorDevice(port.PortNo);
                if (r != CTVError::CTVERROR_SUCCESS)
                    e_.LogLayerError("CT", "RemoveClientAllocatedPorts. UnMonitor device failure: " +
                                               Q(GetCTVErrorName(r)) + ", Port " + Q(port.PortNo) +
                                               ", Device " + Q(port.PortID) + ".");
            }
            FreeDynamicPort(port);
        }
    } catch (const std::exception& ex) {
        e_.LogException("TProcessThread.RemoveClient", ex.what());
    }
}

} // namespace voiceserver
