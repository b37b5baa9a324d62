// A statistics broadcast of 1,000 queues (start marker, one call-delivery record per queue,
// finish marker) walked by the wallboard's session into the sum-up rows and the panels of five
// open windows per queue and five sum-up windows, every record followed by its alarm step. The
// limit beside it: the same message walked by the multi-session client alone, decoding the
// records into owner events that do nothing. Counters: records_per_s of each, in the same run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/loop.h"
#include "serverlink/records/qdx_record_encode.h"
#include "wallboard/context.h"

using namespace wallboard;

namespace {

constexpr int kQueues = 1000;
constexpr int kWindowsPerQueue = 5;

std::string broadcast(int round) {
    using serverlink::TQDXHeader;
    namespace qc = serverlink::qdxcode;
    const uint16_t pushed = serverlink::kSubCodePushed;
    std::string m = serverlink::encodeHeaderOnly(TQDXHeader{qc::CallStateNotification80, pushed, 0});
    for (int i = 0; i < kQueues; ++i) {
        serverlink::TQDXCallDeliveryDetails d;
        d.Object_Type = 1;
        d.Unique_Ref = "Q" + std::to_string(100000 + i);
        const int k = round + i;
        d.Waiting_Calls = k % 7, d.Active_Calls = k % 5, d.Agents_Logged_In = 3 + k % 4,
        d.Agents_Available = k % 3;
        d.Answered_Calls = 10 + k % 50, d.Abandoned_Calls = k % 4, d.Longest_Alerting = 5 * (k % 9);
        d.Longest_Waiting_Call = 15 * (k % 11), d.Average_Wait = 10 + k % 6, d.Average_Connect = 60 + k % 8;
        d.Longest_Connect = 200 + k % 10, d.Calls_Breached_SLA = k % 3, d.Abs_GoS1 = 70 + k % 30;
        m += serverlink::encodeFixed(TQDXHeader{qc::CallDeliveryDetails, pushed, 0}, d);
    }
    m += serverlink::encodeHeaderOnly(TQDXHeader{qc::CallStateNotification81, pushed, 0});
    return m;
}

struct TBoard {
    platform::PollLoop loop;
    std::filesystem::path dir;
    std::unique_ptr<TWallboardContext> context;
    std::string messages[2] = {broadcast(0), broadcast(1)};
    TBoard() {
        dir = std::filesystem::temp_directory_path() /
              ("callplexa-bench-wallboard-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        ::setenv("CALLPLEXA_ROOT", dir.c_str(), 1);
        context =
            std::make_unique<TWallboardContext>(TWallboardPaths{dir / "registry.txt", dir / "wb_excp.txt"});
        TApplicationSettings& s = context->MainSettings();
        context->UserOptions().QDX_Ind = true;
        for (int i = 0; i < kQueues; ++i) {
            serverlink::TQDXQueueDetails d;
            d.QueueReference = "Q" + std::to_string(100000 + i);
            d.QueueName = "Queue " + std::to_string(i);
            d.FirstQueueValue = 1;
            s.QueueList.AddQueue(d);
        }
        auto open = [&](TDefaultQueueInfo& q) {
            TWindowProperties& w = context->Template().AddNewChild(
                std::make_unique<TQueueProperties>(q, context->Alarms(), s, context->Services()));
            for (int slot : {0, 3, 6})
                w.Panel(slot).SetVisibility(true);
            w.Panel(0).PanelAlarmSettings.Threshold = 5;
            w.Panel(0).PanelAlarmSettings.RaiseWarning = true;
        };
        for (int i = 0; i < kQueues; ++i)
            for (int n = 0; n < kWindowsPerQueue; ++n)
                open(*s.QueueList.ACDQueues.Record(i));
        for (int i = 0; i < context->SumUps().Count(); ++i)
            open(*static_cast<TConsolidatedCallDeliveryDetails*>(context->SumUps().Line(i)));
        context->Session().SetOnQDXClientEvent(
            [this](serverlink::TQDXVelMultiSession&, int32_t event) { context->ApplySessionEvent(event); });
    }
    ~TBoard() {
        context.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

TBoard& board() {
    static TBoard b;
    return b;
}

void BM_ApplyStatistics(benchmark::State& state) {
    TBoard& b = board();
    int round = 0;
    for (auto _ : state) {
        const std::string& m = b.messages[round++ % 2];
        b.context->Session().ReceiveMessage(m.data(), m.size());
        // The alarm engine's passes, as the main loop runs them between messages.
        b.context->Alarms().RunDueEvents(platform::wallNow());
    }
    state.counters["records_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kQueues, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ApplyStatistics)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeOnly(benchmark::State& state) {
    static platform::PollLoop* loop = &board().loop;
    (void)loop;
    serverlink::TQDXVelMultiSession session;
    session.SetOnQDXClientEvent([](serverlink::TQDXVelMultiSession&, int32_t) {});
    int round = 0;
    for (auto _ : state) {
        const std::string& m = board().messages[round++ % 2];
        session.ReceiveMessage(m.data(), m.size());
    }
    state.counters["records_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kQueues, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
