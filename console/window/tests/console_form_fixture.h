// The console's main window as the program makes it, on a private data root and registry file,
// with the message boxes answered by script. Settings are written to the registry before the
// window reads them.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "console/agent/qdx_agent.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/window/console_form.h"
#include "platform/registry.h"
#include "platform/ui_loop.h"
#include "platform/ui_message_box.h"
#include "platform/ui_screenshot.h"

namespace console::testing {

using platform::ui::saveScreenshot;

// Each test gets its own directory, registry and context from SetUp, but no window: a test writes
// its settings first and then calls make. Helpers that use form need that call to have happened.
class ConsoleFormTest : public ::testing::Test {
protected:
    static constexpr const char* kRoot = kRegistryRoot;

    void SetUp() override {
        std::string pattern = std::filesystem::is_directory("/dev/shm") ? "/dev/shm/console_form_XXXXXX"
                                                                        : "/tmp/console_form_XXXXXX";
        // mkdtemp replaces the XXXXXX in place, so pattern holds the real directory name only
        // after this call and root is set from it afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        ::setenv("CALLPLEXA_ROOT", root.c_str(), 1);
        registry = std::make_unique<platform::Registry>(root / "registry.txt");
        // Logging is switched on and sent below root because logLines reads its file from there.
        setting("Zarazeri\\Logging", "Logging On", "Yes");
        setting("Zarazeri\\Logging", "General Log File", "Log.txt");
        setting("Zarazeri\\Logging", "General Log Location", (root / "Log").string());
        setting("Zarazeri\\Defaults", "Server Based Call Control", "Yes");
        context = std::make_unique<TConsoleContext>();
    }

    void TearDown() override {
        // The window goes first, since it was built on references to the context and the loop and
        // on a pointer to the registry. The logs are released before their directory is deleted.
        form.reset();
        GP_FreeLogs();
        context.reset();
        registry.reset();
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // TearDown.
        std::filesystem::remove_all(root, ec);
        ::unsetenv("CALLPLEXA_ROOT");
    }

    // The key is appended directly to kRoot, with no separator added. A failed ASSERT leaves just
    // this helper; the calling test runs on with the failure recorded.
    void setting(const std::string& key, const std::string& name, const std::string& value) {
        ASSERT_TRUE(registry->openKey(kRoot + key, true));
        registry->writeString(name, value);
        registry->closeKey();
    }
    void settingNumber(const std::string& key, const std::string& name, uint32_t value) {
        ASSERT_TRUE(registry->openKey(kRoot + key, true));
        registry->writeDword(name, value);
        registry->closeKey();
    }

    // The environment of the program: this registry and a real agent on the test's loop.
    ConsoleFormEnvironment environment() {
        ConsoleFormEnvironment env;
        env.registry = registry.get();
        // The factory captures this, so an agent it makes depends on the fixture's loop member.
        env.makeAgent = [this] { return std::make_unique<agent::TQDXAgent>(&loop); };
        return env;
    }
    // Makes the window; `create`: also runs FormCreate, whose result it returns.
    bool make(ConsoleFormEnvironment env, bool create = true) {
        form = std::make_unique<TConsoleForm>(*context, loop, std::move(env));
        // With create false the result is true and FormCreate is left for the test to call.
        return !create || form->FormCreate();
    }

    // Reads Log_0001.txt afresh on each call and keeps what follows the first "->" of a line, so
    // "10:00->Ready" gives "Ready". Lines without an arrow are dropped, and a file that cannot be
    // opened gives an empty list.
    std::vector<std::string> logLines() const {
        std::vector<std::string> lines;
        std::ifstream in(root / "Log" / "Log_0001.txt");
        for (std::string line; std::getline(in, line);)
            if (size_t arrow = line.find("->"); arrow != std::string::npos)
                lines.push_back(line.substr(arrow + 2));
        return lines;
    }
    // The whole text after the arrow must match; part of a line is not enough.
    bool logged(const std::string& line) const {
        for (const std::string& l : logLines())
            if (l == line)
                return true;
        return false;
    }
    std::string allLog() const {
        std::string all;
        for (const std::string& l : logLines())
            all += l + "\n";
        return all;
    }

    // The window active with `focus` focused, as when the operator works in it.
    void activate(QWidget* focus) {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        focus->setFocus();
        ASSERT_TRUE(until([&] { return QApplication::focusWidget() == focus; }));
    }

    // The condition is tested before the clock, so one that already holds succeeds at once.
    // Between tests qWait processes events for about 5 ms, which lets the awaited work run.
    static bool until(const std::function<bool()>& done, int ms = 30'000) {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > ms)
                return false;
            QTest::qWait(5);
        }
        return true;
    }

    std::filesystem::path root;
    std::unique_ptr<platform::Registry> registry;
    // Members are destroyed in reverse order, so the loop outlives the context and the form
    // declared after it.
    platform::ui::QtLoop loop;
    std::unique_ptr<TConsoleContext> context;
    platform::ui::ScriptedAnswers answers;
    std::unique_ptr<TConsoleForm> form;
};

} // namespace console::testing
