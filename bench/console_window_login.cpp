// The real main window, offscreen, logging in at a site of 50,000 contacts (each with an internal
// number in a busy-lamp group allocated to the operator): from the login dialog's button until the
// status bar says the contacts are downloaded and the directory list boxes are filled. Reports the
// time (target: under 3 s), the growth of the resident memory per contact (target: 2 KB) and the
// longest time the main loop was kept from a task posted to it (a probe posted every millisecond;
// target: no block over 50 ms).
#include <QApplication>

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <thread>

#include "cdssim/simulator.h"
#include "cdssim/site.h"
#include "console/agent/qdx_agent.h"
#include "console/model/configuration_download.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/directory_views.h"
#include "console/window/console_form.h"
#include "console_window_setting.h"
#include "login_road.h"
#include "main_block_probe.h"
#include "platform/registry.h"
#include "platform/thread.h"
#include "platform/ui_loop.h"
#include "qt_bench_main.h"

namespace {

using namespace console;
using Clock = std::chrono::steady_clock;

constexpr size_t kContacts = 50'000;

bool until(const std::function<bool()>& done, int ms = 60'000) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (Clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// The resident memory of the process, in bytes.
double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    double size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

struct Setting : ::bench::ConsoleWindowSetting {
    Setting() : ConsoleWindowSetting("window_login", site()) {
        until([] { return false; }, 200); // the window settles before it is measured
    }
    static cdssim::TSite site() {
        cdssim::TSite site = cdssim::parseSite(R"({"users": [{"name": "OPERATOR1", "password": "OPERATOR1",
            "reference": "U00000002", "fullName": "First Operator", "operator": true}]})");
        cdssim::addGeneratedDirectory(site, kContacts, "U00000002");
        return site;
    }
};

Setting* gSetting = nullptr;

void BM_LoginAt50000Contacts(benchmark::State& state) {
    Setting& s = *gSetting;
    for (auto _ : state) {
        ::bench::MainBlockProbe probe(s.loop);
        const double before = residentBytes();
        const auto start = Clock::now();
        const bool loggedIn = console::testing::LogInThroughTheDialog(
            *s.form, "OPERATOR1", [](const std::function<bool()>& done) { return until(done); });
        const bool downloaded =
            loggedIn && until([&] {
                return s.form->StatusPanelText(2) == kContactsDownloaded &&
                       s.context->List(WindowList::BusyLampList).Count() == static_cast<int>(kContacts);
            });
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        probe.stop();
        until([&] { return probe.idle(); });
        if (!downloaded) {
            state.SkipWithError("not logged in with every contact");
            break;
        }
        state.SetIterationTime(elapsed);
        state.counters["resident_bytes_per_contact"] = (residentBytes() - before) / kContacts;
        state.counters["max_main_block_ms"] = probe.worstMs();
    }
    state.counters["target_s"] = 3;
    state.counters["target_bytes_per_contact"] = 2048;
    state.counters["limit_block_ms"] = 50;
}

} // namespace

BENCHMARK(BM_LoginAt50000Contacts)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return ::bench::RunOffscreenWith(argc, argv, gSetting);
}
