// The main window's answer key: from Enter on a selected queued call, with 1,000 calls waiting,
// until the answer request reaches the simulated server. The real window, offscreen, logged in
// through its login dialog. Reports the mean per key (manual time) and the 99th percentile.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "cdssim/call_scenario.h"
#include "cdssim/simulator.h"
#include "console/agent/qdx_agent.h"
#include "console/model/configuration_download.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/invoke_ids.h"
#include "console/model/queue_list.h"
#include "console/window/console_form.h"
#include "console/window/line_list_view.h"
#include "console/window/login_form.h"
#include "console_window_setting.h"
#include "login_road.h"
#include "platform/registry.h"
#include "platform/thread.h"
#include "platform/ui_loop.h"
#include "qt_bench_main.h"

namespace {

using namespace console;
using Clock = std::chrono::steady_clock;

// Setting pushes this many calls and waits for exactly this count, and the benchmark wraps its row
// number at it, so each selected row exists.
constexpr int kQueued = 1000;

// Waits by running the Qt event loop on the calling thread, so the window's own work goes on
// meanwhile. The condition is tested before the first round: one that already holds returns true
// without any event being processed. False means that the time ran out.
bool until(const std::function<bool()>& done, int ms = 10'000) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (Clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// The logged-in window with its queued calls.
struct Setting : ::bench::ConsoleWindowSetting {
    // The order matters: the login creates the session that Push takes from Sessions().front(),
    // and it waits until the queue named in the calls is known to the context.
    Setting()
        : ConsoleWindowSetting("window_keys", cdssim::loadSite(CDSSIM_FIXTURES "/sample_site.json"),
                               [](platform::Registry& r) {
                                   write(r, "Zarazeri\\Defaults", "Server Based Call Control", "Yes");
                               }) {
        login();
        for (int i = 0; i < kQueued; ++i) {
            // The first argument runs from 10000 to 10999, so no two calls share it, while the
            // digit string repeats every ten calls: i = 0 and i = 10 both give 01234560. Of the
            // scenario just its first event is sent.
            cdssim::TSimCallEvent queued =
                cdssim::queuedCallScenario(10'000 + i, "Q00000001", "0123456" + std::to_string(i % 10),
                                           "2001")[0]
                    .Event;
            sim->Push(sim->Sessions().front(), cdssim::encodeCallEvent(queued));
        }
        // The calls arrive through the event loop, so the list fills while this waits. A shorter
        // list would make the measured key work on less than the stated load, hence the exception.
        if (!until([&] { return context->CallList.Count() == kQueued; }, 60'000))
            throw std::runtime_error("queued calls not shown");
        form->activateWindow();
        (void)QTest::qWaitForWindowActive(form.get());
        form->CallList->setFocus();
        until([&] { return QApplication::focusWidget() == form->CallList; }, 2000);
    }
    static void write(platform::Registry& registry, const std::string& key, const std::string& name,
                      const std::string& value) {
        registry.openKey(kRegistryRoot + key, true);
        registry.writeString(name, value);
        registry.closeKey();
    }
    void login() {
        if (!console::testing::LogInThroughTheDialog(
                *form, "operator1", [](const std::function<bool()>& done) { return until(done); }))
            throw std::runtime_error("not logged in");
        until([&] { return form->StatusPanelText(2) == kContactsDownloaded; });
        // The operator's queues, announced by the server at login.
        until([&] { return context->G_QueuesList->FindQueue("Q00000001") != nullptr; });
    }
    // Counts over everything received since the simulator started, so a caller compares two counts
    // to detect a new request.
    size_t answers() const {
        size_t n = 0;
        for (const auto& r : sim->Received())
            n += r.Code == 98;
        return n;
    }
};

// Has to point to a built Setting before the benchmark runs, since the benchmark dereferences it
// at once.
Setting* gSetting = nullptr;

// A context without G_InvokeIDs counts as confirmed, as does an AnswerQCall of zero.
bool answerConfirmed(const Setting& s) {
    return s.context->G_InvokeIDs == nullptr || s.context->G_InvokeIDs->AnswerQCall == 0;
}

void BM_EnterToAnswerRequest(benchmark::State& state) {
    Setting& s = *gSetting;
    std::vector<double> ms;
    int row = 0;
    for (auto _ : state) {
        // The previous answer has been confirmed, and the next line is selected.
        until([&] { return answerConfirmed(s); });
        s.context->CallList.View().SetItemIndex(row);
        // 7 and 1000 share no factor, so the 300 iterations select 300 different rows: 0, 7, up to
        // 994, then 1001 % 1000 = 1.
        row = (row + 7) % kQueued;
        // Counted before the key is sent: a request that arrived during keyClick would otherwise
        // be part of the starting count and the wait would time out.
        const size_t before = s.answers();
        const auto start = Clock::now();
        QTest::keyClick(s.form->CallList, Qt::Key_Return);
        if (!until([&] { return s.answers() > before; }, 5000)) {
            state.SkipWithError("no answer request");
            break;
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        ms.push_back(elapsed * 1000.0);
    }
    if (!ms.empty()) {
        std::sort(ms.begin(), ms.end());
        // With 300 samples the index is 300 * 99 / 100 = 297, the third largest time. An empty
        // vector would make size() - 1 wrap round, which the test above excludes.
        state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
        state.counters["median_ms"] = ms[ms.size() / 2];
    }
}

} // namespace

// With manual time, the wait for the previous confirmation and the row selection stay out of the
// result.
BENCHMARK(BM_EnterToAnswerRequest)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return ::bench::RunOffscreenWith(argc, argv, gSetting);
}
