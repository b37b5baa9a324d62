// 10,000 server call events through the call-event processing while 1,000 calls are live (500
// waiting in two queues and shown in the queued-calls list, 500 current calls), in the mix of
// a busy queue: a call joins a queue and another leaves it, a current call connects again and
// one is told its data (two packets). Reports events per second.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "console/model/call_events.h"
#include "console/model/call_lists.h"
#include "console/model/call_matching_list.h"
#include "console/model/console_context.h"
#include "console/model/invoke_ids.h"
#include "console/model/queue_list.h"
#include "console/model/settings.h"
#include "console_bench_setting.h"
#include "fakes/fake_console_window.h"
#include "fakes/fake_list_views.h"
#include "fakes/sample_call_events.h"
#include "platform/registry.h"

namespace {

using namespace console;

// Keep kEvents a multiple of 4: the loop runs kEvents / 4 steps of four events each, while the
// rate counts kEvents in full.
constexpr int kQueued = 500, kCurrent = 500, kEvents = 10'000;

class Console : public bench::ConsoleSetting {
public:
    // The settings and both queues are in place before the first event, since the events name QUEA
    // and QUEB. The waiting calls take ids 1 to 500 and the current ones 501 to 1000.
    Console() : ConsoleSetting("bench_events") {
        context.G_Operator_Registry->ServerBasedCallControl = true;
        context.G_Operator_Registry->UserExt = "2000";
        context.G_QueuesList = std::make_unique<TQueuesList>(context);
        context.G_QueuesList->AddQueue("QUEA", "Sales", 6, "Logged In");
        context.G_QueuesList->AddQueue("QUEB", "Support", 6, "Logged In");
        context.G_CallMatchingList = std::make_unique<TCallMatchingList>();
        context.G_InvokeIDs = std::make_unique<TInvokeIDs>();
        for (int i = 0; i < kQueued; ++i)
            Queue();
        for (int i = 0; i < kCurrent; ++i) {
            const int32_t id = nextID_++;
            events.ProcessIPCallEvent(event(1, id, 3));
            current_.push_back(id);
        }
    }
    // This body runs before the members and the base class are destroyed, so the lists are emptied
    // while the context and the fake views still exist.
    ~Console() {
        GP_CLClearList(WindowList::CallList);
        GP_CLClearList(WindowList::CurrentCallList);
        context.G_CallMatchingList.reset();
        context.G_QueuesList.reset();
        context.G_InvokeIDs.reset();
    }

    // The queue follows from the id alone, odd to QUEA and even to QUEB, so a later event for the
    // same call names the same queue again.
    static TServerCallEvent event(int32_t status, int32_t id, int32_t category) {
        return testing::SampleCallEvent(status, id, category, id % 2 ? "QUEA" : "QUEB",
                                        "0163296" + std::to_string(id));
    }
    void Queue() {
        const int32_t id = nextID_++;
        TServerCallEvent e = event(8, id, 1);
        e.CallPriority = static_cast<int32_t>(random_() % 20);
        events.ProcessIPCallEvent(e);
        queued_.push_back(id);
    }
    // Takes the call that has waited longest. The deque must not be empty, as front() would then
    // be undefined.
    void Answer() {
        TServerCallEvent e = event(6, queued_.front(), 1);
        e.CallData = kCallDataQueuedFinish;
        queued_.pop_front();
        events.ProcessIPCallEvent(e);
    }
    // One group of four events.
    void Step() {
        // Joining before leaving takes the waiting calls from 500 to 501 and back, so the load
        // stays level however many steps run.
        Queue();
        Answer();
        const int32_t id = current_[random_() % current_.size()];
        events.ProcessIPCallEvent(event(2, id, 3));
        TServerCallEvent info = event(7, id, 3);
        info.Packets = {{0, "Console_CallForName", "Reception"}, {0, "Console_HeldNotes", "call back"}};
        events.ProcessIPCallEvent(info);
        // The record of invalidated rows is emptied only once it passes 100,000 entries, which
        // bounds its growth over a long run.
        for (WindowList list : {WindowList::CallList, WindowList::CurrentCallList})
            if (views[list].invalidated.size() > 100'000)
                views[list].invalidated.clear();
        window.TakePosted();
    }

    TCallEvents events;

private:
    // The fixed seed gives the same priorities and the same choice of current calls in each run.
    std::mt19937 random_{7};
    std::deque<int32_t> queued_;
    std::vector<int32_t> current_;
    int32_t nextID_ = 1;
};

void BM_CallEvents(benchmark::State& state) {
    // Built once outside the timed loop, so setup is not measured and later iterations go on with
    // the same calls and rising ids.
    Console console;
    for (auto _ : state)
        for (int i = 0; i < kEvents / 4; ++i)
            console.Step();
    state.counters["events_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kEvents, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CallEvents)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
