// 1,000 and 10,000 queued calls in two queues, shown in the queued-calls list: taking a call into
// its queue and onto the list, refreshing its line, and taking it off again, each with the other
// calls in place. The list is the window's own list box (the line model's Qt adapter in a line
// view, offscreen, drawn by the queued-calls painter), which repaints after every 100 operations
// as the window would between bursts of server events. The limit is 10 us per operation at
// either size; each run prints it beside the figure ("limit_us").
#include <QApplication>

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "console/model/call_display.h"
#include "console/model/call_lists.h"
#include "console/model/console_context.h"
#include "console/model/queue_list.h"
#include "console/model/settings.h"
#include "console/model/time_thread.h"
#include "console/window/call_list_views.h"
#include "console/window/line_list_view.h"
#include "console_bench_setting.h"
#include "fakes/fake_console_window.h"
#include "fakes/fake_list_views.h"
#include "platform/registry.h"

namespace {

using namespace console;

constexpr double kLimitMicroseconds = 10.0;

class Console : public bench::ConsoleSetting {
public:
    explicit Console(int queuedCalls) : ConsoleSetting("bench_calls") {
        context.G_Operator_Registry->DisplayQueues = true;
        context.G_TimeThread = std::make_unique<TTimeThread>();
        context.G_TimeThread->stop(); // timers are kept and cancelled, none comes due here
        context.G_QueuesList = std::make_unique<TQueuesList>(context);
        context.G_QueuesList->AddQueue("QUEA", "Sales", 11, "Logged In");
        context.G_QueuesList->AddQueue("QUEB", "Support", 11, "Logged In");
        listView_.resize(400, 600);
        listView_.show();
        for (int i = 0; i < queuedCalls; ++i)
            Add(nextID_++);
        QCoreApplication::processEvents();
    }
    ~Console() {
        GP_CLClearList(WindowList::CallList);
        context.G_QueuesList.reset();
        context.G_TimeThread.reset();
    }

    // A waiting call of a random priority, counted in its queue and shown in the list.
    TCallObject* Add(int32_t id) {
        auto* call = new TCallObject;
        call->IPCallID = id;
        call->CallStatus = kCallStatusQueued;
        call->CallOrigin = 2;
        call->CLI = "0163296" + std::to_string(id);
        call->DeliveryQueueRef = id % 2 ? "QUEA" : "QUEB";
        call->SetCallPriority(static_cast<int32_t>(random_() % 20));
        context.G_QueuesList->AddCall(call->DeliveryQueueRef, call);
        GP_UpdateCallDisplay(call, kDisplayAdd, WindowList::CallList);
        ids_.push_back(id);
        return call;
    }
    void Remove(size_t slot) {
        const int32_t id = ids_[slot];
        ids_[slot] = ids_.back();
        ids_.pop_back();
        TCallObject* call = context.G_QueuesList->FindCall(id);
        GP_UpdateCallDisplay(call, kDisplayRemove, WindowList::CallList);
        context.G_QueuesList->DeleteCall(call->DeliveryQueueRef, nullptr, id);
    }
    void Refresh(size_t slot) {
        TCallObject* call = context.G_QueuesList->FindCall(ids_[slot]);
        call->CallQueuedTime += 5;
        GP_UpdateCallDisplay(call, kDisplayRefresh, WindowList::CallList);
    }
    size_t RandomSlot() { return random_() % ids_.size(); }
    int32_t NextID() { return nextID_++; }
    // The window's turn of its loop after a burst: the list box repaints.
    void AfterOperations(int done) {
        if (done % 100 == 0)
            QCoreApplication::processEvents();
    }

private:
    TLineListView listView_{context.CallList};
    TCallListBox listBox_{listView_, WindowList::CallList, nullptr};
    std::mt19937 random_{7};
    std::vector<int32_t> ids_;
    int32_t nextID_ = 1;
};

void reportLimit(benchmark::State& state) {
    state.counters["limit_us"] = kLimitMicroseconds;
}

// One new call in and one waiting call out per iteration, so the number of waiting calls stays
// put; the "per_op" figure is the time of one of the two operations.
void BM_QueuedCallInsertAndRemove(benchmark::State& state) {
    Console console(static_cast<int>(state.range(0)));
    int done = 0;
    for (auto _ : state) {
        console.Add(console.NextID());
        console.Remove(console.RandomSlot());
        console.AfterOperations(done += 2);
    }
    state.counters["per_op"] = benchmark::Counter(2.0 * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    reportLimit(state);
}
BENCHMARK(BM_QueuedCallInsertAndRemove)->Arg(1000)->Arg(10000);

// A waiting call's line refreshed (its queued time moved on).
void BM_QueuedCallRefresh(benchmark::State& state) {
    Console console(static_cast<int>(state.range(0)));
    int done = 0;
    for (auto _ : state) {
        console.Refresh(console.RandomSlot());
        console.AfterOperations(++done);
    }
    reportLimit(state);
}
BENCHMARK(BM_QueuedCallRefresh)->Arg(1000)->Arg(10000);

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
