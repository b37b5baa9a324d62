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

// The console's program-wide column lists, as the window makes them at start.
inline void makeColumnLists(TConsoleContext& context) {
    struct Def {
        int number;
        const char* field;
        const char* name;
        const char* secondary;
        bool listed, shown, secondarySort;
    };
    static const Def defs[] = {
        {6, "TITLE", "Title", "Last Name", true, false, true},
        {2, "INITIALS", "Initials", "Last Name", true, false, true},
        {0, "FIRST_NAME", "First Name", "Last Name", true, true, true},
        {8, "MIDDLE_NAME", "Middle Name", "Last Name", true, false, true},
        {1, "LAST_NAME", "Last Name", "Company", true, true, true},
        {9, "EMAIL", "Email", "Last Name", true, false, true},
        {3, "COMPANY_NAME", "Company", "Last Name", true, true, true},
        {10, "FULL_JOB_TITLE", "Job Title", "Last Name", true, false, true},
        {4, "DEPARTMENT", "Department", "Last Name", true, false, true},
        {7, "KEYWORD", "Keyword", "", false, false, false},
        {5, "", "Number", "Last Name", false, true, true},
        {6, "", "Type", "", false, false, false},
    };
    context.G_DisplayNamesList = std::make_unique<TDisplayColumnList>(true);
    context.G_SecondarySortList = std::make_unique<TSecondarySortList>();
    for (const Def& d : defs) {
        auto* c = new TDisplayColumn(d.number, d.listed, d.shown, d.secondary, d.field, d.name);
        context.G_DisplayNamesList->AddColumn(c);
        if (d.secondarySort)
            context.G_SecondarySortList->Add(c);
    }
    context.G_SecondarySortList->RestoreSortColumns();
    context.G_DisplayNoNamesList = std::make_unique<TDisplayColumnList>(true);
    for (const char* n : {"Main Extension", "Assistant", "Alternate", "Business 1", "Business 2", "Home",
                          "Mobile", "Pager", "Fax"})
        context.G_DisplayNoNamesList->AddColumn(new TDisplayColumn(6, true, true, "", "", n));
}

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
