// Records per second: one message of 1,000 mixed incoming records (call information with its
// call object among them) walked and decoded into a record set, beside a memcpy of the same
// bytes.
#include "serverlink/records/qdx_record_encode.h"
#include "serverlink/records/qdx_record_set.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace serverlink;

namespace {

std::string mixedMessage(size_t records) {
    TQDXClientCallInformation head;
    head.CallCategory = 2;
    head.CallStatus = 5;
    head.NoPackets = 1;
    head.UniqueRef = "CALL00001";
    TQDXClientCallData call;
    call.ApplicationID = "APP1";
    call.CallIdentifier = 12345;
    call.CLI = "01134960000";
    call.DDI = "01134960001";
    call.SourceUnique = "SRC1";
    call.DestinationUnique = "Q1";
    call.InstanceData = 7;
    std::string packet;
    packet += static_cast<char>(12);
    packet += "Console_Note";
    packet += std::string("\x05\x00hello", 7);

    TQDXAgentDetails agent;
    agent.AgentReference = "AG1";
    agent.LoginName = "ann";
    agent.Password.assign("s3cret");
    agent.FullName = "Ann Operator";
    TQDXQueueDetails queue;
    queue.QueueReference = "Q1";
    queue.QueueName = "Sales";
    TQDXContactNumber number{"N1", "CT1", true, "2001", "INT"};
    TPresenceStatus presence;
    presence.StatusReference = "PS1";
    presence.DisplayName = "Away";
    TQDXQueueEvent queueEvent;
    queueEvent.QueueReference = "Q1";
    queueEvent.QueueName = "Sales";
    TQDXAgentState state;
    state.UniqueReference = "AG1";
    TQDXQueueStatus status;
    status.QueueReference = "Q1";

    std::vector<std::string> kinds = {
        encodeClientCallInformation(TQDXHeader{17, 2, 1}, head, call, packet),
        encodeFixed(TQDXHeader{63, 2, 1}, agent),
        encodeFixed(TQDXHeader{65, 2, 1}, queue),
        encodeEntries(TQDXHeader{77, 2, 1}, std::vector<TQDXContactNumber>{number}),
        encodeBody(TQDXHeader{316, 2, 1}, presence),
        encodeFixed(TQDXHeader{7, 2, 1}, queueEvent),
        encodeFixed(TQDXHeader{14, 2, 1}, state),
        encodeFixed(TQDXHeader{82, 2, 1}, status),
        encodeConfirmation(TQDXHeader{1, 1, 0x70000001}),
        encodeClientCallInformation(TQDXHeader{17, 2, 2}, head, call, packet),
    };
    std::string msg;
    for (size_t i = 0; i < records; ++i)
        msg += kinds[i % kinds.size()];
    return msg;
}

const std::string& message() {
    static const std::string m = mixedMessage(1000);
    return m;
}

void BM_WalkAndDecode(benchmark::State& state) {
    const std::string& msg = message();
    TQDXRecordSet set;
    size_t announced = 0;
    const TDecodedSink sink = [&](const TDecodedRecord& d) { announced += d.View.Bytes.size() != 0; };
    const TRecordHandler handler = [&](const TRecordView& v) { set.decode(v, sink); };
    for (auto _ : state) {
        auto res = walkRecords(msg, handler);
        benchmark::DoNotOptimize(res);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * msg.size()));
    state.counters["announced"] = static_cast<double>(announced) / static_cast<double>(state.iterations());
    state.counters["bytes_per_message"] = static_cast<double>(msg.size());
}
BENCHMARK(BM_WalkAndDecode);

void BM_WalkOnly(benchmark::State& state) {
    const std::string& msg = message();
    const TRecordHandler handler = [](const TRecordView& v) { benchmark::DoNotOptimize(v.Header.Code); };
    for (auto _ : state) {
        auto res = walkRecords(msg, handler);
        benchmark::DoNotOptimize(res);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * msg.size()));
}
BENCHMARK(BM_WalkOnly);

void BM_MemcpySameBytes(benchmark::State& state) {
    const std::string& msg = message();
    std::string copy(msg.size(), '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), msg.data(), msg.size());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * msg.size()));
}
BENCHMARK(BM_MemcpySameBytes);

} // namespace

BENCHMARK_MAIN();
