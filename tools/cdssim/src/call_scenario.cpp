/*
 * Encodes simulated call events as client call information records, and builds the event sequence
 * of one queued call from its arrival to its clearing. encodeCallEvent fills the head and the call
 * data and appends the packets as encodeCallPackets lays them out. queuedCallScenario returns
 * named events still unencoded.
 */
#include "cdssim/call_scenario.h"

#include "serverlink/records/qdx_record_encode.h"
#include "serverlink/records/record_writer.h"

namespace cdssim {

using namespace serverlink;

namespace {

// Writes the lowest byte first whatever the host's byte order: 258 becomes 02 01 00 00. Shifting
// the unsigned copy makes -1 four FF bytes.
void appendI32(std::string& out, int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((u >> shift) & 0xFF);
}

// The prefix counts the bytes of the text alone, with no terminator: "abc" takes seven bytes, an
// empty text four zero bytes.
void appendCounted(std::string& out, const std::string& text) {
    appendI32(out, static_cast<int32_t>(text.size()));
    out += text;
}

} // namespace

std::string encodeCallPackets(const std::vector<TSimPacket>& packets) {
    std::string out;
    for (const TSimPacket& p : packets) {
        appendI32(out, p.Type);
        appendCounted(out, p.Label);
        appendCounted(out, p.Data);
    }
    return out;
}

std::string encodeCallEvent(const TSimCallEvent& e) {
    TQDXClientCallInformation head;
    head.CallCategory = e.Category;
    head.CallStatus = e.Status;
    head.CallInstance = e.Instance;
    head.CallData = e.Data;
    head.CallCause = e.Cause;
    head.CallQueuedTime = e.QueuedTime;
    // The packets follow one another with no end mark, so this count has to match what
    // encodeCallPackets writes.
    head.NoPackets = static_cast<int32_t>(e.Packets.size());
    TQDXAgentCallData call;
    call.CallIdentifier = e.CallIdentifier;
    call.Port = e.Port;
    call.CLI = e.CLI;
    call.DDI = e.DDI;
    call.Priority = e.Priority;
    call.Internal = e.Inbound;
    call.Origin = e.Internal;
    call.SourceUnique = e.SourceQueue;
    call.DestinationUnique = e.DestinationQueue;
    call.LastSystemQueue = e.LastSystemQueue;
    call.InstigationData = e.InstigationData;
    call.ResourceGroup = e.ResourceGroup;
    return encodeClientCallInformation(TQDXHeader{qdxcode::ClientCallInformation, kSubCodePushed, 0}, head,
                                       call, encodeCallPackets(e.Packets));
}

std::vector<TScenarioStep> queuedCallScenario(int32_t callID, const std::string& queueRef,
                                              const std::string& cli, const std::string& extension,
                                              const std::vector<TSimPacket>& packets) {
    TSimCallEvent base;
    base.CallIdentifier = callID;
    base.CLI = cli;
    base.SourceQueue = base.DestinationQueue = base.LastSystemQueue = queueRef;
    std::vector<TScenarioStep> steps;
    // Each step changes a fresh copy of base, so nothing carries over from the step before; offer,
    // connect and clear therefore each set Port again.
    auto step = [&](const char* name, int32_t status, auto&& change) {
        TSimCallEvent e = base;
        e.Status = status;
        change(e);
        steps.push_back({name, std::move(e)});
    };
    step("queued", 8, [&](TSimCallEvent& e) { e.Packets = packets; });
    // The operator's answer takes the call out of its queue.
    step("answer", 6, [](TSimCallEvent& e) { e.Data = 0x7FFFFFFF; });
    step("offer", 1, [&](TSimCallEvent& e) { e.Port = extension; });
    step("connect", 2, [&](TSimCallEvent& e) { e.Port = extension; });
    // The same status as the answer step; here Port is set and Data keeps its default, which tells
    // the two apart.
    step("clear", 6, [&](TSimCallEvent& e) { e.Port = extension; });
    return steps;
}

} // namespace cdssim
