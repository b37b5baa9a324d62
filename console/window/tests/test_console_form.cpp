// The console's main window as the program builds it: its named controls, its lists bound to
// the context's models, and its picture.
#include "console/window/console_form.h"

#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "console/model/console_context.h"
#include "console/window/line_list_view.h"
#include "platform/ui_loop.h"

namespace console {
namespace {

std::filesystem::path screenshotFolder() {
    const char* build = std::getenv("SUITE_BUILD_DIR");
    const std::filesystem::path dir =
        (build && *build ? std::filesystem::path(build) : std::filesystem::temp_directory_path()) /
        "console" / "window";
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(ConsoleFormControls, TheWindowCarriesItsNamedControlsAndShowsTheContextsLists) {
    platform::ui::QtLoop loop;
    TConsoleContext context;
    TConsoleForm form(context, loop, {});
    EXPECT_EQ(context.Services.window, &form);
    for (const char* name : {"CallList", "CurrentCallList", "HoldQueueList", "QueuesListBox", "BusyLampList",
                             "InternalDirectoryListBox", "ExternalNumbersList", "ParkedDevicesList",
                             "SpeedDialListBox", "StatusBar", "DownloadProgressBar", "InternalDialingBox",
                             "BLFSearch1Edit", "IntSearch6Edit", "ExtSearch3Label", "BusyLampLabel"})
        EXPECT_NE(form.findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(&context.CallList.View(), static_cast<TListViewState*>(form.CallList));
    EXPECT_NE(form.FindAction("FileLoginAction"), nullptr);
    EXPECT_NE(form.ActionOf(WindowAction::ConnectionAlternateServerAction), nullptr);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QString file = QString::fromStdString((screenshotFolder() / "console_form_skeleton.png").string());
    ASSERT_TRUE(form.grab().save(file));
    EXPECT_GT(QFileInfo(file).size(), 5000);
}

} // namespace
} // namespace console
