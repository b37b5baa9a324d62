// The calls the simulated server pushes: call-information records (code 17) with their data
// packets, and the road of one queued call as a list of steps, each the records pushed for it:
// queued in a queue, answered by the operator (the call leaves the queue), offered on the
// operator's own device, connected, cleared. Thread safe (no state).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cdssim {

struct TSimPacket {
    int32_t Type = 0; // 0: the system packets consoles read
    std::string Label;
    std::string Data;
};

// The values of one call event.
struct TSimCallEvent {
    int32_t CallIdentifier = 1;
    int32_t Status = 8;   // 1 alerting, 2 connected, 6 finish, 8 queued ...
    int32_t Category = 1; // 1 distributed
    int32_t Instance = 1;
    int32_t Data = 0;
    int32_t Cause = 0;
    int32_t QueuedTime = 0;
    bool Inbound = true; // the record's call-type flag
    bool Internal = false;
    int32_t Priority = 0;
    std::string Port, CLI, DDI;
    std::string SourceQueue, DestinationQueue, LastSystemQueue;
    std::string InstigationData;
    std::string ResourceGroup;
    std::vector<TSimPacket> Packets;
};

// The data packets as the record carries them: per packet its type, then the label and the
// data, each as a 32-bit length and its bytes.
std::string encodeCallPackets(const std::vector<TSimPacket>& packets);
// One pushed call-information record.
std::string encodeCallEvent(const TSimCallEvent& event);

struct TScenarioStep {
    std::string Name; // "queued", "answer", "offer", "connect", "clear"
    TSimCallEvent Event;
};

// "queued call, answer, offer on the own device, connect, clear" for the call `callID` waiting
// in `queueRef` and answered at `extension`; the queued event carries `packets`.
std::vector<TScenarioStep> queuedCallScenario(int32_t callID, const std::string& queueRef,
                                              const std::string& cli, const std::string& extension,
                                              const std::vector<TSimPacket>& packets = {});

} // namespace cdssim
