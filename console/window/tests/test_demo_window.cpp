/*
 * Builds the demo window, shows it, checks that its named child widgets exist and saves a grab of
 * it as a PNG under the build or temporary directory.
 */
#include "console/window/string_constants.h"
#include "demo_window.h"

#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

TEST(DemoWindow, RendersAndSavesItsPicture) {
    // Declared before the window, so it is destroyed after it.
    console::TStringConstantsForm texts;
    auto window = console::demo::buildDemoWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    for (const char* name : {"CallList", "CallListHeader", "BLFList", "SearchEdit", "StatusList", "StatusBar",
                             "InfoPages", "BLFLabel", "MainSplitter"})
        EXPECT_NE(window->findChild<QWidget*>(name), nullptr) << name;
    // An unset or empty variable falls back to the system's temporary directory, so the test can
    // write its picture outside a build too.
    const char* build = std::getenv("SUITE_BUILD_DIR");
    const std::filesystem::path dir =
        (build && *build ? std::filesystem::path(build) : std::filesystem::temp_directory_path()) /
        "console" / "window";
    std::filesystem::create_directories(dir);
    const QString file = QString::fromStdString((dir / "demo_window.png").string());
    const QPixmap shot = window->grab();
    EXPECT_EQ(shot.size(), window->size());
    ASSERT_TRUE(shot.save(file));
    EXPECT_GT(QFileInfo(file).size(), 5000);
}
