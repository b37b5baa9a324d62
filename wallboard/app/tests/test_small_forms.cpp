// The About box's trace chord, the alarm log viewer and the splash window.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include <fstream>
#include <memory>

#include "../../model/tests/wallboard_test_dir.h"
#include "platform/ui_loop.h"
#include "platform/ui_screenshot.h"
#include "wallboard/app/small_forms.h"
#include "wallboard/context.h"

namespace wallboard {
namespace {

using testing::TTestFolder;

class WallboardSmallFormsTest : public ::testing::Test {
protected:
    TTestFolder dir;
    platform::ui::QtLoop loop;
    std::unique_ptr<TWallboardContext> context =
        std::make_unique<TWallboardContext>(TWallboardPaths{dir / "registry.txt", dir / "state/wb_excp.txt"});
};

TEST_F(WallboardSmallFormsTest, TheTraceChordSwitchesTracingOnAndOff) {
    context->MainSettings().GeneralLogLocation = (dir / "").string();
    context->MainSettings().GeneralLogFile = "WallBoardLog.Txt";
    TAppAboutForm about(*context);
    about.SetAboutText();
    int changes = 0;
    about.OnTraceChanged = [&] { ++changes; };
    EXPECT_EQ(about.windowTitle(), "VEL Plexa Wallboard");
    about.show();
    QTest::keyClick(&about, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_FALSE(context->MainSettings().LoggingOn); // Shift held: nothing
    QTest::keyClick(&about, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(context->MainSettings().LoggingOn);
    EXPECT_TRUE(context->Debug().LoggingOpen());
    EXPECT_EQ(about.windowTitle(), "About VEL Plexa Wallboard - Debug Mode");
    EXPECT_EQ(context->Caption(), "VEL Plexa Wallboard - Debug Mode");
    platform::ui::saveScreenshot(about, "about_box");
    QTest::keyClick(&about, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(context->MainSettings().LoggingOn);
    EXPECT_FALSE(context->Debug().LoggingOpen());
    EXPECT_EQ(about.windowTitle(), "Vel Plexa Wallboard");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(about.VersionLabel->text(), QString("Version ") + kWallboardVersion);
}

TEST_F(WallboardSmallFormsTest, TheLogViewerShowsTheAlarmLog) {
    const std::string file = (dir / "Alarm.Log").string();
    {
        std::ofstream out(file, std::ios::binary);
        out << "17/12/2026 20:01:02    Calls Waiting threshold exceeded for Sales.\r\n";
    }
    context->MainSettings().LogFile = file;
    TLogForm log(*context);
    log.SetEnvironment();
    EXPECT_EQ(log.windowTitle().toStdString(), "Log File : " + file);
    EXPECT_NE(log.Memo->toPlainText().indexOf("Calls Waiting threshold exceeded for Sales."), -1);
    EXPECT_TRUE(log.Memo->isReadOnly());
    platform::ui::saveScreenshot(log, "alarm_log");
    log.Close1Click();
    EXPECT_TRUE(log.Memo->toPlainText().isEmpty());
    EXPECT_EQ(log.windowTitle(), "Log File : None");

    context->MainSettings().LogFile = (dir / "none.log").string();
    TLogForm missing(*context);
    missing.SetEnvironment();
    EXPECT_TRUE(missing.Memo->toPlainText().isEmpty());
}

TEST_F(WallboardSmallFormsTest, TheSplashIsBlackWithItsLabels) {
    TFlashForm splash;
    splash.Centre();
    EXPECT_EQ(splash.size(), QSize(499, 330));
    EXPECT_EQ(splash.ProductLabel->text(), "Vel Plexa");
    EXPECT_EQ(splash.ProgramLabel->pos(), QPoint(14, 280));
    EXPECT_EQ(splash.VersionLabel->text(), "Version 4.1");
    auto* icon = splash.findChild<QLabel*>("ProgramIcon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->pixmap().width(), 160);
    const QImage picture = platform::ui::saveScreenshot(splash, "splash").toImage();
    EXPECT_EQ(picture.pixelColor(480, 10), QColor(Qt::black));
}

TEST_F(WallboardSmallFormsTest, WaitMillisecondsServesTheLoop) {
    bool ran = false;
    loop.post([&] { ran = true; });
    const uint64_t began = platform::tickCount();
    WaitMilliseconds(120);
    EXPECT_TRUE(ran);
    EXPECT_GE(platform::tickCount() - began, 120u);
}

} // namespace
} // namespace wallboard
