// The engine's handling of what happens on a voice port's device: the calls it keeps per port,
// each call's latest device event deferred by "Answer Delay Miliseconds" and then acted on
// (answer on a static port, clear or retrieve calls no client uses, clean up on hook), the
// monitored and in-service state, the snapshot of a newly monitored device, and the release of
// every port of a client that goes away.
//
// Engine thread only, like the engine's objects it works on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "voiceserver/data/voice_objects.h"
#include "voiceserver/engine/runtime_events.h"
#include "voiceserver/voice/ct_voice.h"

namespace voiceserver {

class TProcessThread;

// "CTVDEVICEEVENT_ONHOOK" and so on; "UNKNOWN EVENT TYPE" for any other value.
const char* GetCTVDeviceEventName(uint32_t event);
// "CTVVOICEEVENT_PLAYSTART" ... and "CTVDIGITEVENT_GENERATED" ...; "UNKNOWN EVENT TYPE" otherwise.
const char* GetCTVVoiceEventName(uint32_t event);
const char* GetCTVDigitEventName(uint32_t event);
// "psIdle", "vsIdle", "nvsIdle" and so on; "UNKNOWN STATE" for any other value.
const char* PortStateName(TPortState state);
const char* VoiceStateName(TVoiceState state);
const char* NextVoiceStateName(TNextVoiceState state);

class TPortCallEvents {
public:
    explicit TPortCallEvents(TProcessThread& engine) : e_(engine) {}

    // The voice layer's device event.
    void CTDeviceEvent(const std::string& device, voice::CTVDeviceEvent kind, int32_t callId,
                       const std::string& cli, const std::string& ddi, bool status);
    // The handlers of rtetCall and rtetSnapShotDevice.
    void CTDeviceRuntimeEvent(std::unique_ptr<TRuntimeTimerEventItem> item);
    void SnapShotDeviceEvent(std::unique_ptr<TRuntimeTimerEventItem> item);
    // Releases every port allocated to the client (it stays in the client list).
    void RemoveClientAllocatedPorts(TClient& client);

    // Removes the port's pending timer in `slot` with its COMMS trace ("Delete <name> Timer").
    void DeleteTimer(TRuntimeTimerEventItem*& slot, const char* routine, const char* name);
    // Takes a dynamic port out of the port lists and frees it with its queued runtime events.
    void FreeDynamicPort(TVPort& port);
    // The engine's runtime list goes with the engine: no port or call may keep pointing into it.
    void ForgetQueuedEvents();

    // While a request monitors a new dynamic port, its service state is held back until the
    // request has been confirmed.
    TVPort* Assigning = nullptr;
    bool ServiceHeld = false;

private:
    void OnHook(TPortCall& call);
    // Takes the call from the port's list (and its queued event); none when it is not there.
    std::unique_ptr<TPortCall> RemoveCall(TVPort& port, TPortCall& call);
    void ClearUnallocated(TVPort& port, TPortCall& call, bool retrieve);
    std::string Where(const TVPort& port, const TPortCall& call) const;

    TProcessThread& e_;
};

} // namespace voiceserver
