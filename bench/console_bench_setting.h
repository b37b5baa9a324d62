// What the console-model benchmarks stand on: a registry file in a temporary folder, the fake
// window, a fresh console context whose settings read that registry, and fake list boxes.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "console/model/console_context.h"
#include "console/model/settings.h"
#include "fakes/fake_console_window.h"
#include "fakes/fake_list_views.h"
#include "platform/registry.h"

namespace console::bench {

class ConsoleSetting {
public:
    explicit ConsoleSetting(const std::string& name) {
        std::string pattern = (std::filesystem::temp_directory_path() / (name + "_XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder");
        folder_ = pattern;
        registry_ = std::make_unique<platform::Registry>(folder_ / "registry.txt");
        context.Services.window = &window;
        context.G_Operator_Registry = std::make_unique<TRegistryObject>(*registry_);
    }
    ~ConsoleSetting() {
        // The settings refer to the registry file, which goes first.
        context.G_Operator_Registry.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    ConsoleSetting(const ConsoleSetting&) = delete;
    ConsoleSetting& operator=(const ConsoleSetting&) = delete;

    testing::FakeConsoleWindow window;
    TConsoleContext context;
    testing::FakeListViews views{context};

private:
    std::filesystem::path folder_;
    std::unique_ptr<platform::Registry> registry_;
};

} // namespace console::bench
