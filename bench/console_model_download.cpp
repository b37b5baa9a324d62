// The configuration download of a site with 50,000 contacts (each with an internal number in a
// busy-lamp group allocated to this console) from the simulated server over loopback into the
// console model: contacts, numbers, groups, and the three views and their list boxes. Reports
// the time from the first request to "Contacts Downloaded" and the longest time the main loop
// was kept from a task posted to it (a probe posted every millisecond). Target: under 5 s, and
// no block over 50 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "cdssim/simulator.h"
#include "cdssim/site.h"
#include "console/agent/qdx_agent.h"
#include "console/model/configuration_download.h"
#include "console/model/directory_contacts.h"
#include "console/model/directory_views.h"
#include "console/model/download_lists.h"
#include "console/model/invoke_ids.h"
#include "console/model/monitored_devices.h"
#include "console/model/runtime_events.h"
#include "console_bench_setting.h"
#include "fakes/download_model.h"
#include "main_block_probe.h"
#include "platform/loop.h"

namespace {

using namespace console;
using console::testing::MakeDownloadModel;
using Clock = std::chrono::steady_clock;

constexpr size_t kContacts = 50'000;

class Site : public console::bench::ConsoleSetting {
public:
    Site() : ConsoleSetting("bench_download") {
        context.Services.mainLoop = &loop;
        cdssim::TSite site = cdssim::parseSite(
            R"({"users": [{"name": "op1", "password": "pw", "reference": "C1", "fullName": "Operator"}]})");
        cdssim::addGeneratedDirectory(site, kContacts, "C1");
        sim = std::make_unique<cdssim::TSimulator>(std::move(site), &simThread.loop());
        if (!sim->Start(0))
            throw std::runtime_error("cdssim does not listen");
        agent = std::make_unique<agent::TQDXAgent>(&loop);
        context.G_OperatorOBJ = agent.get();
        agent->SetOnQDXAgentEvent([this](const void*, int32_t number) {
            if (number == agent::kEventConfiguration && context.G_ConfigurationDownload)
                context.G_ConfigurationDownload->ProcessConfigurationEvent();
        });
        agent->QDXConnect(agent::IPCT_ADDRESS, "127.0.0.1", sim->Port());
        until([&] { return agent->Connected(); });
        int32_t id = 0;
        agent->ConsoleAgentLoginEx(id, "op1", "pw", "2000", 2);
        until([&] { return agent->LoggedIn(); });
    }
    ~Site() {
        Reset();
        context.G_OperatorOBJ = nullptr;
        agent.reset();
        sim.reset();
    }
    void until(const std::function<bool()>& done) {
        if (!platform::EventLoop::waitServing(done, std::chrono::seconds(60)))
            throw std::runtime_error("timed out");
    }
    // A fresh model for one download.
    void Reset() {
        context.G_RuntimeEventsThread.reset();
        context.G_ConfigurationDownload.reset();
        for (WindowList list : kDirectoryListBoxes)
            context.List(list).Clear();
        context.G_DownloadLists.reset();
        context.G_CallFilterList.reset();
        context.G_DirectoryViews.reset();
        context.G_ContactList.reset();
        context.G_InternalDeviceList.reset();
        context.G_InvokeIDs.reset();
        context.G_ContactPropertiesList.reset();
    }
    void Prepare() {
        Reset();
        MakeDownloadModel(context, &loop, true);
        window.statusPanels[2].clear();
    }
    // Runs one download; returns the longest wait of a probe task, in ms.
    double Download() {
        ::bench::MainBlockProbe probe(loop);
        context.G_ConfigurationDownload->StartDownload();
        until([&] { return window.statusPanels[2] == kContactsDownloaded; });
        probe.stop();
        until([&] { return probe.idle(); });
        if (context.G_ContactList->Count() != static_cast<int>(kContacts) ||
            context.G_DirectoryViews->BusyLampView.Count() != static_cast<int>(kContacts))
            throw std::runtime_error("the directory is incomplete");
        return probe.worstMs();
    }

    platform::PollLoop loop;
    platform::LoopThread simThread{"cdssim-bench"};
    std::unique_ptr<cdssim::TSimulator> sim;
    std::unique_ptr<agent::TQDXAgent> agent;
};

void BM_Download50000(benchmark::State& state) {
    Site site;
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        site.Prepare();
        state.ResumeTiming();
        worst = std::max(worst, site.Download());
    }
    state.counters["max_main_block_ms"] = worst;
    state.counters["limit_s"] = 5;
    state.counters["limit_block_ms"] = 50;
}
BENCHMARK(BM_Download50000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
