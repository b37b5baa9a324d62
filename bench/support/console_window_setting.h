// The console window of the window benchmarks: a temporary root and registry, the simulator on a
// thread of its own with the site's settings written, and the window created and shown.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "cdssim/simulator.h"
#include "cdssim/site.h"
#include "console/agent/qdx_agent.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/window/console_form.h"
#include "login_road.h"
#include "platform/registry.h"
#include "platform/thread.h"
#include "platform/ui_loop.h"

namespace bench {

// Builds everything in the constructor, in order of need, and throws at the first step that fails.
// The destructor takes it down with the window first, since the window uses the context, the loop
// and the registry.
struct ConsoleWindowSetting {
    // `folder`: the temporary folder's prefix. `beforeWindow` runs once the settings are written.
    ConsoleWindowSetting(const std::string& folder, cdssim::TSite site,
                         const std::function<void(platform::Registry&)>& beforeWindow = {}) {
        std::string pattern = (std::filesystem::temp_directory_path() / (folder + "_XXXXXX")).string();
        // mkdtemp replaces the six X's in place, so pattern holds the real folder name afterwards.
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder");
        root = pattern;
        ::setenv("CALLPLEXA_ROOT", root.c_str(), 1);
        registry = std::make_unique<platform::Registry>(root / "registry.txt");
        sim = std::make_unique<cdssim::TSimulator>(std::move(site), &simThread.loop());
        // The simulator must be started before the settings are written, because they carry the
        // port it reports.
        if (!sim->Start(0))
            throw std::runtime_error("no simulator");
        if (!console::testing::WriteSampleSiteSettings(*registry, sim->Port()))
            throw std::runtime_error("no settings");
        // The default is an empty function, which tests false and is skipped.
        if (beforeWindow)
            beforeWindow(*registry);
        context = std::make_unique<console::TConsoleContext>();
        console::ConsoleFormEnvironment env;
        env.registry = registry.get();
        // The lambda keeps this, so the object must stay at its address; the deleted copy
        // operations, which also rule out moves, see to that.
        env.makeAgent = [this] { return std::make_unique<console::agent::TQDXAgent>(&loop); };
        form = std::make_unique<console::TConsoleForm>(*context, loop, std::move(env));
        if (!form->FormCreate())
            throw std::runtime_error("no window");
        form->show();
    }
    ~ConsoleWindowSetting() {
        // The folder is removed last, after the window, the logs and the simulator; the error code
        // keeps a failed removal from throwing out of the destructor.
        form.reset();
        console::GP_FreeLogs();
        context.reset();
        sim->Stop();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    ConsoleWindowSetting(const ConsoleWindowSetting&) = delete;
    ConsoleWindowSetting& operator=(const ConsoleWindowSetting&) = delete;

    std::filesystem::path root;
    std::unique_ptr<platform::Registry> registry;
    platform::ui::QtLoop loop;
    // Declared before sim, so it is destroyed after it: the simulator holds a pointer to this
    // thread's loop.
    platform::LoopThread simThread{"cdssim-bench"};
    std::unique_ptr<cdssim::TSimulator> sim;
    std::unique_ptr<console::TConsoleContext> context;
    std::unique_ptr<console::TConsoleForm> form;
};

} // namespace bench
