// The setting of a console model test: a private data root and registry file, a fresh console
// context with the fake window, dialogs and message boxes as its services, fake list boxes on
// its lists, and a fresh settings object.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/display_columns.h"
#include "console/model/settings.h"
#include "console/model/window_services.h"
#include "fakes/fake_console_dialogs.h"
#include "fakes/fake_console_window.h"
#include "fakes/fake_list_views.h"
#include "fakes/fake_message_boxes.h"
#include "platform/registry.h"

namespace console::testing {

class ConsoleModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // In memory where the system has it: the registry syncs every write to disk.
        std::string pattern = std::filesystem::is_directory("/dev/shm") ? "/dev/shm/console_model_XXXXXX"
                                                                        : "/tmp/console_model_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        ::setenv("CALLPLEXA_ROOT", root.c_str(), 1);
        registry = std::make_unique<platform::Registry>(root / "registry.txt");
        ConsoleServices& s = context.Services;
        s.window = &window;
        s.dialogs = &dialogs;
        s.messageBoxes = &boxes;
        context.G_Operator_Registry = std::make_unique<TRegistryObject>(*registry);
    }

    void TearDown() override {
        GP_FreeLogs();
        // The settings refer to the registry file, which goes first.
        context.G_Operator_Registry.reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
        ::unsetenv("CALLPLEXA_ROOT");
    }

    TLineList& lines(WindowList list) { return context.List(list); }

    static std::vector<std::string> readLines(const std::filesystem::path& file) {
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    std::filesystem::path root;
    std::unique_ptr<platform::Registry> registry;
    FakeConsoleWindow window;
    FakeConsoleDialogs dialogs;
    FakeMessageBoxes boxes;
    // After the services it refers to, so that it goes before them.
    TConsoleContext context;
    FakeListViews views{context};
};

} // namespace console::testing
