// The About box's trace chord, the alarm log viewer and the splash window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "../../model/tests/wallboard_test_dir.h"
#include "admin/dirtree/dir_tree.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/ui_dialogs.h"
#include "platform/ui_loop.h"
#include "platform/ui_message_box.h"
#include "platform/ui_screenshot.h"
#include "platform/ui_text.h"
#include "wallboard/app/board_windows.h"
#include "wallboard/app/colour_font_form.h"
#include "wallboard/app/main_form.h"
#include "wallboard/app/preferences.h"
#include "wallboard/app/small_forms.h"
#include "wallboard/app/window_dialogs.h"
#include "wallboard/context.h"
#include "wallboard/controls/led_bar.h"
#include "wallboard/controls/up_down.h"

namespace wallboard {
namespace {

using testing::TTestFolder;

// The members depend on their order. dir comes first because context is built from paths inside
// it, and destruction runs the other way round, so the context goes before the loop and the
// folder. Googletest builds a new fixture for each test, so settings, alarms and templates changed
// in one test do not reach the next.
class WallboardSmallFormsTest : public ::testing::Test {
protected:
    TTestFolder dir;
    // Tests hand work to this loop with post and step it by hand with processPendingOnce. It
    // stands before context, so it already exists when the context is built and is still there
    // when the context is destroyed.
    platform::ui::QtLoop loop;
    // The first path is the settings store, which the preferences test reads back as a file to
    // prove that nothing was written.
    std::unique_ptr<TWallboardContext> context =
        std::make_unique<TWallboardContext>(TWallboardPaths{dir / "registry.txt", dir / "state/wb_excp.txt"});
};

// The same key is sent three times, first with Shift added and then twice as the plain chord. The
// first press must leave the state alone, the second turns tracing on and the third turns it off
// again. The log location and file name are set beforehand, since switching on also opens the log.
TEST_F(WallboardSmallFormsTest, TheTraceChordSwitchesTracingOnAndOff) {
    context->MainSettings().GeneralLogLocation = (dir / "").string();
    context->MainSettings().GeneralLogFile = "WallBoardLog.Txt";
    TAppAboutForm about(*context);
    about.SetAboutText();
    int changes = 0;
    // The callback counts accepted toggles, so the two expected at the end also prove that the
    // press with Shift held reported nothing.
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
    // Switching off sets a title that differs in letter case from the one the box had before the
    // first chord. The comparison is case sensitive, so the two strings cannot be swapped for each
    // other.
    EXPECT_EQ(about.windowTitle(), "Vel Plexa Wallboard");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(about.VersionLabel->text(), QString("Version ") + kWallboardVersion);
}

TEST_F(WallboardSmallFormsTest, TheLogViewerShowsTheAlarmLog) {
    const std::string file = (dir / "Alarm.Log").string();
    {
        // The stream lives in its own block so that it is closed, and its text flushed to disk,
        // before the viewer opens the file. Binary mode keeps the carriage return and line feed
        // exactly as written.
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
    // Closing the log empties the text and puts the title back to the form it has with no file
    // named, while the viewer object itself stays usable.
    log.Close1Click();
    EXPECT_TRUE(log.Memo->toPlainText().isEmpty());
    EXPECT_EQ(log.windowTitle(), "Log File : None");

    // The hint must stay empty here. A log that was shown and then closed is not a log without
    // alarms, so the text expected further down would be wrong in this state.
    EXPECT_TRUE(log.Memo->placeholderText().isEmpty());

    // Nothing logged yet: no file named (a fresh root), or none written, says so.
    const std::string missing = (dir / "none.log").string();
    // The two cases differ in the title alone: an empty name is shown as None, a named file that
    // does not exist is shown by its path. The hint is the same for both, and the name is streamed
    // into the failure text to tell the rounds apart.
    for (const std::string& named : {std::string(), missing}) {
        context->MainSettings().LogFile = named;
        TLogForm empty(*context);
        empty.SetEnvironment();
        EXPECT_TRUE(empty.Memo->toPlainText().isEmpty());
        EXPECT_EQ(empty.windowTitle().toStdString(), "Log File : " + (named.empty() ? "None" : named));
        EXPECT_EQ(empty.Memo->placeholderText(), "No alarm has been logged yet.") << named;
        if (named.empty())
            platform::ui::saveScreenshot(empty, "alarm_log_none");
    }
}

// A log above the bound shows its newest lines, from the first whole one, and says that the older
// ones are not shown; a log that cannot be read is named with why, not taken for an empty one.
TEST_F(WallboardSmallFormsTest, TheLogViewerShowsTheNewestAlarmsOfALargeLogAndNamesAnUnreadableOne) {
    const std::string file = (dir / "Alarm.Log").string();
    std::string log;
    // Lines are added until the text reaches 20 MB, which is 20,971,520 bytes and so 4 MB above
    // the bound. The running number makes the lines differ, so a view that starts at the wrong
    // line cannot match by accident.
    for (int i = 0; log.size() < (20u << 20); ++i)
        log += "17/12/2026 20:01:02    Calls Waiting threshold exceeded for queue " + std::to_string(i) +
               ".\r\n";
    std::ofstream(file, std::ios::binary) << log;
    // The first line that begins inside the last 16 MB.
    const size_t from = log.size() - (16u << 20);
    // If the byte before the cut is a line feed, the cut already stands at the start of a line and
    // that line is kept whole. Otherwise the line is cut in two and the text starts after the next
    // line feed. Reading from - 1 is within range because the log is at least 20 MB long, which
    // puts the cut 4 MB or more into it.
    const size_t first = log[from - 1] == '\n' ? from : log.find('\n', from) + 1;
    context->MainSettings().LogFile = file;
    TLogForm large(*context);
    large.SetEnvironment();
    // The text holds the lines without their carriage returns.
    std::string expected = log.substr(first);
    // remove moves the kept characters to the front and returns the new end, and erase then cuts
    // off the rest. Without this the expected text would still have its carriage returns and could
    // not equal what the viewer holds.
    expected.erase(std::remove(expected.begin(), expected.end(), '\r'), expected.end());
    const std::string shown = platform::ui::fromQt(large.Memo->toPlainText());
    // The texts are compared inside EXPECT_TRUE because EXPECT_EQ would print both strings, about
    // 16 MB each, on a mismatch. The size and the first 80 bytes are enough to see where the shown
    // text began.
    EXPECT_TRUE(shown == expected) << shown.size() << " bytes from " << shown.substr(0, 80);
    EXPECT_FALSE(large.NoteLabel->isHidden());
    EXPECT_EQ(large.NoteLabel->text(),
              "Only the newest 16 MB of the log are shown; its older lines are not.");
    // Shown, as the program shows it: the text's width, and so its horizontal scroll bar, is laid
    // out only then.
    large.show();
    // An assertion that ends the test is used here, because the cursor move and the picture that
    // follow are meant for a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&large));
    large.Memo->moveCursor(QTextCursor::End);
    platform::ui::saveScreenshot(large, "alarm_log_newest");
    large.Close1Click();
    // The note belongs to the log that was shown, so closing that log must take it away too.
    EXPECT_TRUE(large.NoteLabel->isHidden());

    const std::string notRegular = "not a regular file (a FIFO, socket or device, or a file with a second "
                                   "name), so it is not opened";
    // Each entry pairs a name for the failure trace with a function that creates the object at a
    // path and reports whether that worked. Opening a FIFO for reading normally blocks until a
    // writer appears, so a viewer that opened the path before looking at its kind could hang here.
    const struct {
        const char* name;
        std::function<bool(const std::filesystem::path&)> make;
    } cases[] = {
        {"a FIFO", [](const std::filesystem::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; }},
        {"a folder", [](const std::filesystem::path& p) { return std::filesystem::create_directory(p); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Skipping two characters drops the article from the case name, so "a FIFO" gives FIFO.log
        // and "a folder" gives folder.log. The two cases therefore do not collide in the same
        // folder.
        const std::filesystem::path at = dir / (std::string(c.name).substr(2) + ".log");
        ASSERT_TRUE(c.make(at));
        context->MainSettings().LogFile = at.string();
        TLogForm unreadable(*context);
        unreadable.SetEnvironment();
        EXPECT_TRUE(unreadable.Memo->toPlainText().isEmpty());
        // The note about older lines stays hidden, since no part of a log was loaded. The reason
        // stands in the placeholder instead, with the full path in it.
        EXPECT_TRUE(unreadable.NoteLabel->isHidden());
        EXPECT_EQ(unreadable.Memo->placeholderText().toStdString(),
                  "The alarm log " + at.string() + " cannot be read: " + notRegular + ".");
        if (std::string(c.name) == "a FIFO")
            platform::ui::saveScreenshot(unreadable, "alarm_log_unreadable");
    }
}

TEST_F(WallboardSmallFormsTest, TheSplashIsBlackWithItsLabels) {
    TFlashForm splash;
    splash.Centre();
    EXPECT_EQ(splash.size(), QSize(499, 330));
    EXPECT_EQ(splash.ProductLabel->text(), "Vel Plexa");
    EXPECT_EQ(splash.ProgramLabel->pos(), QPoint(14, 280));
    EXPECT_EQ(splash.VersionLabel->text(), "Version 4.1");
    auto* icon = splash.findChild<QLabel*>("ProgramIcon");
    // The label is looked up by its object name, so renaming it in the form gives a null pointer
    // here. The assertion ends the test before the pixmap is read through that pointer.
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->pixmap().width(), 160);
    const QImage picture = platform::ui::saveScreenshot(splash, "splash").toImage();
    // The sampled point lies near the top right corner of the 499 x 330 window, so it shows the
    // background and not one of the labels checked above.
    EXPECT_EQ(picture.pixelColor(480, 10), QColor(Qt::black));
}

TEST_F(WallboardSmallFormsTest, WaitMillisecondsServesTheLoop) {
    bool ran = false;
    // The job is posted before the wait and the test itself does not step the loop, so the flag
    // can be set only if the wait serves posted work while it blocks.
    loop.post([&] { ran = true; });
    const uint64_t began = platform::tickCount();
    WaitMilliseconds(120);
    EXPECT_TRUE(ran);
    // Only a lower bound is checked, because a busy machine may take longer than 120 ms but the
    // wait must not end early. The subtraction is unsigned, which holds as long as the tick count
    // does not run backwards.
    EXPECT_GE(platform::tickCount() - began, 120u);
}

// A queue window placed small gives its panels small title strips; a click moves the panel to
// the first place of the panel list and a right click shows the panel menu; a user's drag stops
// at 60 x 45.
TEST_F(WallboardSmallFormsTest, PanelsOfASmallWindowKeepTheirTitlesAndMenus) {
    TApplicationSettings& settings = context->MainSettings();
    serverlink::TQDXQueueDetails d;
    d.QueueReference = "Q1";
    d.QueueName = "Sales";
    d.FirstQueueValue = 1;
    settings.QueueList.AddQueue(d);
    // AddNewChild gives back a reference to the base type TWindowProperties. The downcast is valid
    // because the object handed over on this very call is a TQueueProperties.
    auto& model = static_cast<TQueueProperties&>(context->Template().AddNewChild(
        std::make_unique<TQueueProperties>(*settings.QueueList.GetDefaultInfoFromRef("Q1"), context->Alarms(),
                                           settings, context->Services())));
    auto* window = new TDataWindow(model);
    window->resize(200, 80); // three panels in two rows of 40 pixels
    window->show();
    TQStatPanel& waiting = window->PanelAt(0);
    TQStatPanel& abandoned = window->PanelAt(6);
    EXPECT_EQ(waiting.height(), 40);
    // A panel 40 high gets an 18 high title strip, and at a window height of 200, where the two
    // rows are 100 high each, the strip is 20. Going back to 80 must give 18 again, so the height
    // follows the present panel size and does not stick at an earlier one.
    EXPECT_EQ(waiting.TitlePanel->height(), 18);
    // The narrower strip comes from the panel's height alone. The SmallTitle flag stays false, so
    // it must not be read as telling whether the strip is currently small.
    EXPECT_FALSE(waiting.SmallTitle);
    window->resize(200, 200);
    EXPECT_EQ(waiting.TitlePanel->height(), 20);
    window->resize(200, 80);
    EXPECT_EQ(waiting.TitlePanel->height(), 18);
    QTest::qWait(50);
    platform::ui::saveScreenshot(*window, "small_panels");

    // Coordinates start at 0, so this is the last pixel inside the bottom right corner. A press
    // there with the left button resizes the panel instead of moving it, as the unchanged position
    // below shows.
    const QPoint corner(abandoned.width() - 1, abandoned.height() - 1);
    // The event goes straight to the panel and is handled before sendEvent returns, so the checks
    // after each call see its result. button names the button that caused the event and held the
    // buttons down afterwards. That is why a move passes NoButton with the left button held, and a
    // release passes the button with none held.
    auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, local, abandoned.mapToGlobal(local), button, held, Qt::NoModifier);
        QApplication::sendEvent(&abandoned, &e);
    };
    send(QEvent::MouseButtonPress, corner, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(model.StatList.Line(0), &model.Panel(6));
    EXPECT_TRUE(window->PanelMenu->isVisible());
    // No alarm has been raised for this panel, so there is nothing to acknowledge and the menu
    // entry is disabled.
    EXPECT_FALSE(window->AcknowledgeAction->isEnabled());
    // The popup is hidden before the release and the drag, so that it does not stay open over the
    // following steps.
    window->PanelMenu->hide();
    send(QEvent::MouseButtonRelease, corner, Qt::RightButton, Qt::NoButton);

    const QPoint at = abandoned.pos();
    send(QEvent::MouseButtonPress, corner, Qt::LeftButton, Qt::LeftButton);
    // The pointer goes 300 pixels up and to the left, further than the panel is wide or high in a
    // 200 x 80 window, so without a limit the size would turn negative. The panel was 40 high in
    // this layout, so the lower limit of 45 makes it taller than it was before the drag.
    send(QEvent::MouseMove, corner - QPoint(300, 300), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, corner - QPoint(300, 300), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(abandoned.pos(), at);
    EXPECT_EQ(abandoned.size(), QSize(60, 45));
    window->close();
    // RunDueEvents runs what is due at the time it is given. Calling it after the window is closed
    // lets the events that are due by now run while the context still exists.
    context->Alarms().RunDueEvents(platform::wallNow());
}

// A panel dragged past a queue window's edge brings that scroll bar and an area that reaches it;
// back inside, the bar goes. A user window never scrolls.
TEST_F(WallboardSmallFormsTest, AQueueWindowScrollsToAPanelPastItsEdge) {
    TApplicationSettings& settings = context->MainSettings();
    serverlink::TQDXQueueDetails d;
    d.QueueReference = "Q1";
    d.QueueName = "Sales";
    d.FirstQueueValue = 1;
    settings.QueueList.AddQueue(d);
    serverlink::TQDXAgentDetails a;
    a.AgentReference = "A1";
    a.LoginName = "ANNE";
    a.FullName = "Anne";
    settings.UserList.AddAgent(a);
    auto& queue = context->Template().AddNewChild(std::make_unique<TQueueProperties>(
        *settings.QueueList.GetDefaultInfoFromRef("Q1"), context->Alarms(), settings, context->Services()));
    auto& user = context->Template().AddNewChild(std::make_unique<TAgentProperties>(
        *settings.UserList.FindAgent("A1"), context->Alarms(), settings, context->Services()));
    // AddNewChild returns the same base type for both models, so their addresses can share one
    // list. The queue comes first, and the pointer comparison below decides which scroll bar
    // policy each round expects.
    for (TWindowProperties* model : {&queue, &user}) {
        SCOPED_TRACE(model->FormCaption);
        const bool scrolls = model == &queue;
        auto* window = new TDataWindow(*model);
        window->resize(300, 200);
        window->show();
        QScrollArea& area = *window->Scroller;
        EXPECT_EQ(area.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(area.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // The slot is chosen by kind because different panels are shown by default: slot 0 is
        // shown in a queue window, slot 6 in a user window. Moving a hidden panel would not test
        // the scrolling.
        TQStatPanel& panel = window->PanelAt(scrolls ? 0 : 6);
        // The client area starts 300 wide, so a left edge at 260 leaves only 40 pixels for the
        // panel and its right part lies outside.
        panel.move(260, 20);
        EXPECT_EQ(area.horizontalScrollBarPolicy(), scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        // The bar covers the bottom of the lower panels, so those scroll too.
        EXPECT_EQ(area.verticalScrollBarPolicy(), scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        // This holds for both kinds of window. The user window's inner area also grows to reach
        // the moved panel, and it merely gets no bar for it.
        EXPECT_GE(window->Client->width(), 260 + panel.width());
        if (scrolls) {
            QTest::qWait(20);
            platform::ui::saveScreenshot(*window, "queue_window_scrolled");
        }
        // Back at the corner the panel ends inside the 300 pixels again, so the horizontal bar
        // must go without the window being resized.
        panel.move(0, 0);
        EXPECT_EQ(area.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // Now the overflow is at the bottom: from 190 down, only 10 of the 200 pixels remain for
        // the panel. The left edge at 10 also shows that the two directions are judged on their
        // own positions.
        panel.move(10, 190);
        EXPECT_EQ(area.verticalScrollBarPolicy(), scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        window->resize(320, 220); // tiled again: everything within, no bars
        EXPECT_EQ(area.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        window->close();
    }
    context->Alarms().RunDueEvents(platform::wallNow());
}

// Tile: one panel fills the area, three give one across and two below, sixteen two rows of 8;
// Row and Column stack them. A voice session never shows Number or Free; a user window's
// default panels are Non Vel Inbound Calls, Queue Calls and User Inbound Calls.
TEST_F(WallboardSmallFormsTest, LayoutCommandsAndDefaultPanels) {
    TApplicationSettings& settings = context->MainSettings();
    // Type 1 makes an ACD queue and type 3 a voice session. The reference doubles as the name,
    // since this test checks places and not captions.
    for (auto [ref, type] : {std::pair{"Q1", 1}, std::pair{"V1", 3}}) {
        serverlink::TQDXQueueDetails d;
        d.QueueReference = ref;
        d.QueueName = ref;
        d.FirstQueueValue = type;
        settings.QueueList.AddQueue(d);
    }
    serverlink::TQDXAgentDetails a;
    a.AgentReference = "A1";
    a.LoginName = "ANNE";
    settings.UserList.AddAgent(a);
    // The lambda opens windows of a fixed 800 x 400, from which the expected rectangles below are
    // worked out. The returned pointers are kept so that the windows can be closed at the end.
    auto open = [&](std::unique_ptr<TWindowProperties> m) {
        auto* w = new TDataWindow(context->Template().AddNewChild(std::move(m)));
        w->resize(800, 400);
        w->show();
        return w;
    };
    TDataWindow* queue = open(std::make_unique<TQueueProperties>(
        *settings.QueueList.GetDefaultInfoFromRef("Q1"), context->Alarms(), settings, context->Services()));
    int layouts = 0;
    // The callback is set after the window was opened and sized, so the layout done while opening
    // is not part of the count.
    queue->OnLayoutChanged = [&] { ++layouts; };
    TWindowProperties& q = queue->Model();
    // The walk goes by list line and maps it to a slot with SlotOf, because the commands lay
    // panels out in list order, which may differ from slot order. front() and back() are thus the
    // first and last shown panel of the list. isHidden tells whether the panel itself was hidden,
    // whatever its parents' state.
    auto shownRects = [&](TDataWindow* w) {
        std::vector<QRect> r;
        for (int line = 0; line < w->Model().StatList.Count(); ++line) {
            const int slot = w->Model().SlotOf(line);
            if (!w->PanelAt(slot).isHidden())
                r.push_back(w->PanelAt(slot).geometry());
        }
        return r;
    };
    struct Case {
        int shown;
        std::vector<QRect> expected; // the first and the last shown panel
    };
    // With three panels the first takes the full 800 x 200 upper row and the other two 400 each
    // below, so the last starts at 400, 200. With sixteen, 800 / 8 gives panels 100 wide, and the
    // last in the second row starts at 7 * 100 = 700.
    for (const Case& c : {Case{1, {QRect(0, 0, 800, 400), QRect(0, 0, 800, 400)}},
                          Case{3, {QRect(0, 0, 800, 200), QRect(400, 200, 400, 200)}},
                          Case{16, {QRect(0, 0, 100, 200), QRect(700, 200, 100, 200)}}}) {
        SCOPED_TRACE(c.shown);
        for (int i = 0; i < q.Panels(); ++i)
            q.ShownItems[static_cast<size_t>(i)] = i < c.shown;
        // ShowQueueStats must come first: it turns the flags in ShownItems into shown and hidden
        // panels, and the tiling then divides the area among the shown ones.
        queue->ShowQueueStats();
        queue->TileAllPanels();
        const std::vector<QRect> r = shownRects(queue);
        ASSERT_EQ(static_cast<int>(r.size()), c.shown);
        EXPECT_EQ(r.front(), c.expected[0]);
        EXPECT_EQ(r.back(), c.expected[1]);
    }
    // All sixteen panels are still shown from the last case. Side by side each is 800 / 16 = 50
    // wide, so the last starts at 15 * 50 = 750. Stacked by the next command each is 400 / 16 = 25
    // high, and the last starts at 375.
    queue->ColumnAllPanels();
    EXPECT_EQ(shownRects(queue).back(), QRect(750, 0, 50, 400));
    queue->RowAllPanels();
    EXPECT_EQ(shownRects(queue).back(), QRect(0, 375, 800, 25));
    // Three tile commands from the loop, one column and one row make five. The ShowQueueStats
    // calls in between do not count as layout changes.
    EXPECT_EQ(layouts, 2 + 3); // each command
    platform::ui::saveScreenshot(*queue, "queue_window_rows");
    queue->TileAllPanels();
    QTest::qWait(20);
    platform::ui::saveScreenshot(*queue, "queue_window_tiled");

    TDataWindow* voice = open(std::make_unique<TQueueProperties>(
        *settings.QueueList.GetDefaultInfoFromRef("V1"), context->Alarms(), settings, context->Services()));
    // All sixteen flags are set on purpose. Slots 3 and 4 must stay hidden although the model asks
    // for them, so the rule is applied when showing and does not depend on the flags being right.
    voice->Model().ShownItems.assign(16, true);
    voice->ShowQueueStats();
    EXPECT_TRUE(voice->PanelAt(3).isHidden());
    EXPECT_TRUE(voice->PanelAt(4).isHidden());
    EXPECT_FALSE(voice->Model().Panel(3).ItemVisible);
    voice->Model().ShownItems.assign(16, false);
    // The one flag that is set names a panel a voice session cannot show, which leaves nothing to
    // display. The defaults step in, and without slot 3 these are two panels instead of a queue
    // window's three.
    voice->Model().ShownItems[3] = true; // only Number of Users: counts as none
    voice->ShowQueueStats();
    EXPECT_EQ(shownRects(voice).size(), 2u); // Calls Waiting and Abandoned Calls

    TDataWindow* user = open(std::make_unique<TAgentProperties>(
        *settings.UserList.FindAgent("A1"), context->Alarms(), settings, context->Services()));
    std::vector<std::string> titles;
    // This walk goes by slot, so the titles come out in slot order. That is not the order in which
    // the default panels are listed above the test.
    for (int slot = 0; slot < user->Model().Panels(); ++slot)
        if (!user->PanelAt(slot).isHidden())
            titles.emplace_back(user->Model().Panel(slot).StatItem);
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Non Vel Inbound Calls", "User Inbound Calls", "Queue Calls"}));
    // The alarm text ends with the login name. The agent here was given no full name, so a text
    // built from that field would not match.
    EXPECT_EQ(user->Model().Panel(6).AlarmText, "Non Vel Inbound Calls threshold exceeded for ANNE.");
    QTest::qWait(20);
    platform::ui::saveScreenshot(*user, "user_window");
    for (TDataWindow* w : {queue, voice, user})
        w->close();
    context->Alarms().RunDueEvents(platform::wallNow());
}

// A time threshold shows as hours, minutes and seconds and is written back the same; lowering a
// count threshold below the value raises the alarm at once, once; Apply twice applies once.
TEST_F(WallboardSmallFormsTest, TheThresholdsDialogAppliesToItsPanel) {
    TApplicationSettings& settings = context->MainSettings();
    // These two settings belong to the alarm path: the message is put in the list of alarm
    // messages that is counted at the end, and the log file lies in the test folder.
    settings.DisplayMessages = true;
    settings.LogFile = (dir / "Alarm.Log").string();
    serverlink::TQDXQueueDetails d;
    d.QueueReference = "Q1";
    d.QueueName = "Sales";
    d.FirstQueueValue = 1;
    settings.QueueList.AddQueue(d);
    TWindowProperties& model = context->Template().AddNewChild(std::make_unique<TQueueProperties>(
        *settings.QueueList.GetDefaultInfoFromRef("Q1"), context->Alarms(), settings, context->Services()));
    // No data window exists in this test. The model's panels are marked visible directly, so the
    // dialog and the alarms work on the model alone.
    for (int slot : {0, 7})
        model.Panel(slot).SetVisibility(true);
    int beeps = 0;
    context->Alarms().OnBeep = [&] { ++beeps; };

    // 3725 seconds are 1 * 3600 + 2 * 60 + 5, so the three fields must read 1, 2 and 5. The value
    // is set before SetEnvironment because that call copies it into the fields.
    model.Panel(7).PanelAlarmSettings.Threshold = 3725;
    TColourFontForm times;
    times.SetEnvironment(model, 7, "Sales");
    EXPECT_EQ(times.windowTitle(), "Sales - [Longest Wait Time]");
    EXPECT_EQ(times.ThresHours->value(), 1);
    EXPECT_EQ(times.ThresMins->value(), 2);
    EXPECT_EQ(times.ThresSec->value(), 5);
    // A panel that shows a time uses the three spin boxes and hides the single count field. The
    // counts dialog below expects the reverse.
    EXPECT_TRUE(times.ThresholdEdit->isHidden());
    EXPECT_FALSE(times.ApplyButton->isEnabled());
    times.PageControl->setCurrentIndex(1);
    times.show();
    QTest::qWait(20);
    platform::ui::saveScreenshot(times, "thresholds_dialog_times");
    // This sends the fields back through the conversion into seconds, so a mistake in splitting or
    // joining them would change the stored 3725.
    times.OKButtonClick(); // OK without a change still applies
    EXPECT_EQ(model.Panel(7).PanelAlarmSettings.Threshold, 3725);

    // The value 7 is below the threshold of 10, so no alarm is due yet. The later change to 5 puts
    // the value above the threshold without the value itself changing.
    model.SetPanelValue(0, "7");
    model.Panel(0).PanelAlarmSettings.Threshold = 10;
    TColourFontForm counts;
    counts.SetEnvironment(model, 0, "Sales");
    EXPECT_TRUE(counts.ThresHours->isHidden());
    EXPECT_EQ(counts.ThresholdEdit->text(), "10");
    // An emptied field turns into "0" at once, so the number read from it is never taken from an
    // empty text.
    counts.ThresholdEdit->clear();
    EXPECT_EQ(counts.ThresholdEdit->text(), "0");
    EXPECT_FALSE(counts.FlashCheckBox->isEnabled());
    // Flashing is an option of the warning, so its box can be chosen only once the warning is
    // switched on.
    counts.RaiseWarningCheckBox->setChecked(true);
    EXPECT_TRUE(counts.FlashCheckBox->isEnabled());
    counts.ThresholdEdit->setText("5");
    counts.show();
    QTest::qWait(20);
    platform::ui::saveScreenshot(counts, "thresholds_dialog_fonts");
    counts.ApplyButtonClick();
    // The first Apply raises the alarm and disables the button. The second finds nothing changed,
    // and the single beep and single message below prove that it raised no further alarm.
    counts.ApplyButtonClick();
    EXPECT_FALSE(counts.ApplyButton->isEnabled());
    EXPECT_TRUE(model.Panel(0).AlarmRaised);
    // The pending event is checked with an assertion before events are run and before it is
    // compared again after the destroy event. Without it the final null check would prove nothing.
    ASSERT_NE(model.Panel(0).FlashEvent, nullptr);
    context->Alarms().RunDueEvents(platform::wallNow());
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(settings.AlarmMessages.size(), 1u);
    model.CreateDestroyEvent();
    EXPECT_EQ(model.Panel(0).FlashEvent, nullptr); // closing leaves no pending event for the panel
    context->Alarms().RunDueEvents(platform::wallNow());
}

// The selection dialog offers only what the user may see: without Voice_Ind no voice sessions,
// no "All Voice Sessions" and no "Entire System"; an empty kind disables OK.
TEST_F(WallboardSmallFormsTest, TheSelectionDialogListsWhatTheUserMaySee) {
    TApplicationSettings& settings = context->MainSettings();
    for (auto [ref, name, type] :
         {std::tuple{"Q1", "Sales", 1}, std::tuple{"V1", "Voicemail", 3}, std::tuple{"C1", "Reception", 6}}) {
        serverlink::TQDXQueueDetails d;
        d.QueueReference = ref;
        d.QueueName = name;
        d.FirstQueueValue = type;
        settings.QueueList.AddQueue(d);
    }
    serverlink::TQDXAgentOptions o;
    // Voice_Ind is left out here, and that is what removes the voice kind and "Entire System" from
    // the lists checked below.
    o.QDX_Ind = o.Console_Ind = o.Web_Ind = true;
    TQueueSelectionForm selection;
    selection.SetEnvironment(settings, context->SumUps(), o);
    QStringList kinds, rows;
    for (int i = 0; i < selection.QueueTypeComboBox->count(); ++i)
        kinds << selection.QueueTypeComboBox->itemText(i);
    EXPECT_EQ(kinds, (QStringList{"All Queues", "ACD Queues", "Application Queues", "Console Queues",
                                  "Web Plexa Queues"}));
    for (int i = 0; i < selection.QueuesListBox->count(); ++i)
        rows << selection.QueuesListBox->item(i)->text();
    // Under "All Queues" the list holds just the sum-up rows and no single queue. The row for web
    // queues is there although no web queue was added, so it depends on the user's options and not
    // on the queues present.
    EXPECT_EQ(rows, (QStringList{"All ACD Queues", "All Console Queues", "All Web Queues"}));
    selection.show();
    QTest::qWait(20);
    platform::ui::saveScreenshot(selection, "selection_dialog");
    // Index 1 is "ACD Queues", where the single queue of type 1 appears as the one row. The count
    // is asserted first because item(0) would be null in an empty list.
    selection.QueueTypeComboBox->setCurrentIndex(1);
    ASSERT_EQ(selection.QueuesListBox->count(), 1);
    selection.QueuesListBox->item(0)->setSelected(true);
    ASSERT_EQ(selection.Selected().size(), 1u);
    // The dialog returns the entry held by the settings' queue list and not a copy, so comparing
    // the pointers is enough. Such a result is usable only while that list keeps the entry.
    EXPECT_EQ(selection.Selected()[0], settings.QueueList.GetDefaultInfoFromRef("Q1"));
    selection.QueueTypeComboBox->setCurrentIndex(4); // no web queues
    EXPECT_FALSE(selection.OKButton->isEnabled());

    TQueueSelectionForm users;
    users.SetEnvironmentForAgents(settings, o);
    EXPECT_EQ(users.windowTitle(), "User Selection");
    EXPECT_EQ(users.QueueTypeComboBox->currentText(), "ACD Agents");
}

// The properties dialog shows a window's flags; applying needs one statistic, applies once
// however often Apply is pressed, and a voice session's Number and Free cannot be chosen.
TEST_F(WallboardSmallFormsTest, ThePropertiesDialogChoosesTheShownStatistics) {
    TApplicationSettings& settings = context->MainSettings();
    for (auto [ref, type] : {std::pair{"Q1", 1}, std::pair{"V1", 3}}) {
        serverlink::TQDXQueueDetails d;
        d.QueueReference = ref;
        d.QueueName = ref;
        d.FirstQueueValue = type;
        settings.QueueList.AddQueue(d);
    }
    auto open = [&](const char* ref) {
        auto* w = new TDataWindow(context->Template().AddNewChild(
            std::make_unique<TQueueProperties>(*settings.QueueList.GetDefaultInfoFromRef(ref),
                                               context->Alarms(), settings, context->Services())));
        w->resize(400, 300);
        w->show();
        return w;
    };
    TDataWindow* queue = open("Q1");
    platform::ui::ScriptedAnswers answers;
    TPropertiesForm properties;
    int applied = 0;
    // The callback counts real changes, so it can tell an Apply that did something from one that
    // merely returned true.
    properties.OnApplied = [&] { ++applied; };
    properties.SetEnvironment(*queue);
    EXPECT_EQ(properties.windowTitle(), "Properties - [Q1]");
    EXPECT_TRUE(properties.QueueBoxes[0]->isChecked());
    EXPECT_TRUE(properties.QueueBoxes[3]->isChecked());
    EXPECT_FALSE(properties.ApplyButton->isEnabled());
    // The boxes are keyed by slot. click() is used and not setChecked because it also emits the
    // clicked signal, as a user's press would. Clicking only the checked ones leaves none
    // selected.
    for (auto& [slot, box] : properties.QueueBoxes)
        if (box->isChecked())
            box->click();
    answers.push(platform::ui::ModalResult::Ok);
    // With no box checked Apply asks nothing but shows the message, returns false and must leave
    // the model as it is. The scripted Ok closes that message, so it has to be pushed before the
    // call.
    EXPECT_FALSE(properties.ApplyButtonClick());
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(answers.asked()[0].text,
              "You must select at least one item of statistical information to display.");
    properties.QueueBoxes[12]->click(); // a GoS panel alone is a statistic too
    properties.AbreviationRadioButton->click();
    properties.show();
    QTest::qWait(20);
    platform::ui::saveScreenshot(properties, "properties_dialog");
    EXPECT_TRUE(properties.ApplyButtonClick());
    // The second press returns true as well, because having nothing to apply is not a failure. The
    // callback count of 1 shows that the window was not changed again.
    EXPECT_TRUE(properties.ApplyButtonClick());
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(queue->Model().ShownItems[12]);
    EXPECT_FALSE(queue->Model().ShownItems[0]);
    EXPECT_TRUE(queue->Model().AbbreviateTitle);
    // The panels themselves are checked as well as the flags, since applying must also refresh the
    // open window.
    EXPECT_FALSE(queue->PanelAt(12).isHidden());
    EXPECT_TRUE(queue->PanelAt(0).isHidden());

    TDataWindow* voice = open("V1");
    TPropertiesForm voiceProperties;
    voiceProperties.SetEnvironment(*voice);
    // Slots 3 and 4 are both unchecked and disabled, so a click cannot switch them on and Apply
    // cannot write them into the model.
    for (int slot : {3, 4}) {
        EXPECT_FALSE(voiceProperties.QueueBoxes[slot]->isChecked());
        EXPECT_FALSE(voiceProperties.QueueBoxes[slot]->isEnabled());
    }
    EXPECT_TRUE(voiceProperties.SlaGroup->isHidden());
    voiceProperties.QueueBoxes[1]->click();
    EXPECT_TRUE(voiceProperties.ApplyButtonClick());
    EXPECT_FALSE(voice->Model().ShownItems[3]);
    EXPECT_TRUE(voice->Model().ShownItems[1]);
    for (TDataWindow* w : {queue, voice})
        w->close();
    context->Alarms().RunDueEvents(platform::wallNow());
}

// Preferences: OK with nothing changed writes nothing; a log file in a missing folder is
// refused on the Alarm Messages page; 0 minutes and 0 seconds store 1 second; the folder comes
// from the directory selection dialog; Cancel after Apply keeps what Apply stored.
TEST_F(WallboardSmallFormsTest, PreferencesValidateApplyAndKeepWhatApplyStored) {
    TApplicationSettings& settings = context->MainSettings();
    // The store file may not exist yet. A missing file counts as an empty text both before and
    // after, so a file with content that first appears during the OK also fails the comparison.
    const std::string storeBefore =
        std::filesystem::exists(dir / "registry.txt") ? testing::readFile(dir / "registry.txt") : "";
    platform::ui::ScriptedAnswers answers;
    int barShown = 0;
    {
        // The form gets its own block so that it is gone before the next one is made on the same
        // context. The callback counter is shared and must still be 0 after it.
        TConfigForm untouched(*context);
        untouched.OnSetAlarmState = [&] { ++barShown; };
        untouched.SetEnvironment();
        EXPECT_FALSE(untouched.ApplyButton->isEnabled());
        untouched.OKButtonClick();
        EXPECT_EQ(untouched.result(), QDialog::Accepted);
        EXPECT_EQ(barShown, 0);
        const std::string storeAfter =
            std::filesystem::exists(dir / "registry.txt") ? testing::readFile(dir / "registry.txt") : "";
        EXPECT_EQ(storeAfter, storeBefore);
    }
    TConfigForm preferences(*context);
    preferences.OnSetAlarmState = [&] { ++barShown; };
    preferences.SetEnvironment();
    // With no log file set, the one offered lies in the data root, whatever the current folder.
    EXPECT_EQ(platform::ui::fromQt(preferences.AlarmLogEdit->text()),
              (platform::programFolder() / "alarm.log").string());
    preferences.LogAlarmCheckBox->click();
    // The parent folder "missing" is never created, so no log file could be written at this path
    // and the check has to fail.
    preferences.AlarmLogEdit->setText(platform::ui::toQt((dir / "missing" / "alarm.log").string()));
    answers.push(platform::ui::ModalResult::Ok);
    EXPECT_FALSE(preferences.ApplyAndOKCode());
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(
        answers.asked()[0].text,
        "If alarm messages are to be logged\n\rthen you must specify a\n\rvalid pathname and filename.");
    // The refusal also brings up page 1, where the faulty field is. Nothing is stored in part:
    // logging stays off in the settings although its box is already checked.
    EXPECT_EQ(preferences.PageControl->currentIndex(), 1);
    EXPECT_FALSE(settings.LogMessages);
    EXPECT_EQ(barShown, 0);

    preferences.AlarmLogEdit->setText(platform::ui::toQt((dir / "alarm.log").string()));
    preferences.AutoClearCheckBox->click();
    // With both fields at 0 the time would be nothing at all, so the seconds are raised to 1 as
    // soon as the second field is set.
    preferences.MinutesEdit->setText("0");
    preferences.SecondsEdit->setText("0");
    EXPECT_EQ(preferences.SecondsEdit->text(), "1");
    // The arrows: seconds wrap round from their lowest, 1 while the minutes stand at 0.
    EXPECT_TRUE(preferences.SecondsUpDown->isEnabled());
    // While the minutes are 0 the seconds run from 1 to 59. Down from 1 therefore goes to 59, and
    // up from 59 goes to 1 and skips 0.
    preferences.SecondsUpDown->DownButton->click();
    EXPECT_EQ(preferences.SecondsEdit->text(), "59");
    preferences.SecondsUpDown->UpButton->click();
    EXPECT_EQ(preferences.SecondsEdit->text(), "1");
    preferences.MinutesUpDown->UpButton->click();
    EXPECT_EQ(preferences.MinutesEdit->text(), "1");
    // With the minutes at 1 the lower end of the seconds is 0, so down from 1 now gives 0. Taking
    // the minutes back to 0 then makes 0 seconds invalid, and the field is lifted to 1 without
    // being touched.
    preferences.SecondsUpDown->DownButton->click();
    EXPECT_EQ(preferences.SecondsEdit->text(), "0");
    preferences.MinutesUpDown->DownButton->click();
    EXPECT_EQ(preferences.MinutesEdit->text(), "0");
    EXPECT_EQ(preferences.SecondsEdit->text(), "1");
    std::filesystem::create_directories(dir / "templates");
    // The folder is chosen in the directory selection dialog.
    QTimer::singleShot(0, [&] {
        // This runs inside the dialog's own event loop. It was queued before the click because the
        // click does not return until the modal dialog is closed.
        auto* chooser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (auto* form = dynamic_cast<admin::TDirectorySelectionForm*>(chooser)) {
            form->SelectedDirectoryEdit->setText(platform::ui::toQt((dir / "templates").string()));
            form->OkClick();
        } else if (chooser) {
            // Any other modal dialog is dismissed, so that a wrong one leads to a failed check on
            // the folder and not to a test that waits forever.
            chooser->reject();
        }
    });
    preferences.BrowseButton->click();
    EXPECT_EQ(preferences.DefaultDirEdit->text().toStdString(), (dir / "templates").string());
    preferences.show();
    QTest::qWait(20);
    preferences.PageControl->setCurrentIndex(1);
    platform::ui::saveScreenshot(preferences, "preferences_alarm_messages");
    preferences.PageControl->setCurrentIndex(2);
    platform::ui::saveScreenshot(preferences, "preferences_templates");
    // Apply stores the values but leaves the dialog open. 0 minutes and 1 second are stored as 1,
    // so the setting counts in seconds. The bar callback reaches 1 because the refused attempt
    // above did not call it.
    preferences.ApplyButtonClick();
    EXPECT_FALSE(preferences.ApplyButton->isEnabled());
    EXPECT_TRUE(settings.LogMessages);
    EXPECT_EQ(settings.LogFile, (dir / "alarm.log").string());
    EXPECT_EQ(settings.AutoClearTime, 1);
    EXPECT_EQ(settings.DefaultDirectory, (dir / "templates").string());
    EXPECT_EQ(barShown, 1);
    preferences.CancelButton->click();
    EXPECT_EQ(preferences.result(), QDialog::Rejected);
    EXPECT_EQ(settings.AutoClearTime, 1);
    // Apply with user messages on the bar and automatic clearing asks once; No applies nothing,
    // Yes deletes the messages.
    TConfigForm again(*context);
    again.SetEnvironment();
    // Automatic clearing is on from the earlier Apply, and a message now waits on the bar.
    // Together with a changed scroll speed this makes Apply ask before it deletes anything.
    settings.UserMessages = {"Team meeting at four"};
    again.ScrollSpeedUpDown->setValue(10);
    // Clearing also drops the questions recorded so far, which is why the count below starts again
    // at one.
    answers.clear();
    answers.push(platform::ui::ModalResult::No);
    again.ApplyButtonClick();
    EXPECT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(answers.asked().back().text, "All the previous messages will be deleted");
    EXPECT_NE(settings.AlarmScrollSpeed, 10);
    // No must leave both sides alone: the message stays and the new speed is not stored. The speed
    // remains changed in the form, so the next Apply asks again.
    EXPECT_EQ(settings.UserMessages.size(), 1u);
    answers.push(platform::ui::ModalResult::Yes);
    again.ApplyButtonClick();
    EXPECT_EQ(settings.AlarmScrollSpeed, 10);
    EXPECT_TRUE(settings.UserMessages.empty());
    // What Apply stored is in the settings store too.
    TApplicationSettings reread(context->Store(), context->Services());
    // A second settings object reads from the same store, so the value it finds must have been
    // written there and not just be held in memory.
    reread.RegistryManager(TApplicationSettings::kRead);
    EXPECT_EQ(reread.AutoClearTime, 1);
}

// User messages on the alarm bar, cleared one by one from its popup or all at once.
TEST_F(WallboardSmallFormsTest, TheAlarmBarListsAndClearsUserMessages) {
    TApplicationSettings& settings = context->MainSettings();
    settings.DisplayMessages = true;
    settings.AlarmMessages = {"Calls Waiting threshold exceeded for Sales."};
    TWallBoardForm form(*context);
    form.resize(900, 300);
    form.show();
    // AddToLED is evaluated first, since its result is an argument of OnUserMessage. The text is
    // therefore on the bar before the form adds the menu item that can clear it.
    for (const char* text : {"Team meeting at four", "Lunch is served"})
        context->OnUserMessage(text, context->AddToLED(text));
    // User messages come before alarm messages, each in the order it was added. Each one is put in
    // brackets and followed by five spaces, the last one too.
    EXPECT_EQ(form.AlarmBar->Text().toStdString(), "[ Team meeting at four ]     [ Lunch is served ]     "
                                                   "[ Calls Waiting threshold exceeded for Sales. ]     ");
    ASSERT_EQ(form.ClearMessageMenu->actions().size(), 2);
    // The popup's entries are enabled or disabled when it is about to be shown. Emitting the
    // signal by hand triggers that step without opening the menu and waiting in it.
    emit form.AlarmBarMenu->aboutToShow();
    EXPECT_TRUE(form.ClearAllAction->isEnabled());
    QTest::qWait(20);
    platform::ui::saveScreenshot(form, "alarm_bar_messages");
    // The action passed in says which message to clear. The first one belongs to the first
    // message, so the second must be left both in the settings and in the menu.
    form.ClearAllMessages1Click(form.ClearMessageMenu->actions().front());
    EXPECT_EQ(settings.UserMessages, std::vector<std::string>{"Lunch is served"});
    EXPECT_EQ(form.ClearMessageMenu->actions().size(), 1);
    form.ClearAllAction->trigger();
    EXPECT_TRUE(settings.UserMessages.empty());
    EXPECT_TRUE(form.ClearMessageMenu->actions().isEmpty());
    emit form.AlarmBarMenu->aboutToShow();
    EXPECT_FALSE(form.ClearAllAction->isEnabled());
    EXPECT_FALSE(form.ClearMessageMenu->isEnabled());

    // With automatic clearing each message gets a timed event that clears it when due; one
    // cleared by hand takes its event along.
    settings.AutoClearMessages = true;
    settings.AutoClearTime = 5;
    TRuntimeTimerEventList& timers = context->Alarms().Timers();
    // The events already in the list are counted first, so the checks below measure only what the
    // messages add and take away.
    const int before = timers.Count();
    for (const char* text : {"Team meeting at four", "Lunch is served", "Fire drill"})
        context->OnUserMessage(text, context->AddToLED(text));
    EXPECT_EQ(timers.Count(), before + 3);
    form.ClearAllMessages1Click(form.ClearMessageMenu->actions()[1]);
    EXPECT_EQ(timers.Count(), before + 2);
    // Events run by the time passed in, so no real waiting is needed. The clear time is 5 seconds:
    // at 1 second nothing is due, and at 6 seconds the two remaining events are. The third went
    // with the message cleared by hand, or the result would be 3.
    EXPECT_EQ(context->Alarms().RunDueEvents(platform::wallNow() + std::chrono::seconds(1)), 0);
    EXPECT_EQ(settings.UserMessages.size(), 2u);
    EXPECT_EQ(context->Alarms().RunDueEvents(platform::wallNow() + std::chrono::seconds(6)), 2);
    EXPECT_TRUE(settings.UserMessages.empty());
    EXPECT_TRUE(form.ClearMessageMenu->actions().isEmpty());
    EXPECT_EQ(form.AlarmBar->Text().toStdString(), "[ Calls Waiting threshold exceeded for Sales. ]     ");
    EXPECT_EQ(timers.Count(), before);
    context->OnUserMessage("Fire drill", context->AddToLED("Fire drill"));
    // A null action stands for no single message and clears them all, with their timers.
    form.ClearAllMessages1Click(nullptr);
    EXPECT_EQ(timers.Count(), before);
    // A lost connection's roll-back takes the items and their events along too.
    context->OnUserMessage("Fire drill", context->AddToLED("Fire drill"));
    form.RollBackApplication();
    EXPECT_TRUE(settings.UserMessages.empty());
    EXPECT_TRUE(form.ClearMessageMenu->actions().isEmpty());
    EXPECT_EQ(timers.Count(), before);
    // The main window is marked as closing before it is destroyed at the end of the test. While
    // this flag is set the window also stops recording its placement, as the placement test shows.
    form.Closing = true;
}

// The bar scrolls at the stored speed's interval in the stored style; with "Display Messages" off
// it is hidden and still. The preferences' preview follows the speed and the style as they change.
TEST_F(WallboardSmallFormsTest, TheAlarmBarScrollsAtTheStoredSpeedAndStyle) {
    TApplicationSettings& settings = context->MainSettings();
    TWallBoardForm form(*context);
    form.resize(900, 300);
    form.show();
    // With no message to show the bar holds three spaces and not an empty text.
    EXPECT_EQ(form.AlarmBar->Text(), "   ");
    EXPECT_FALSE(form.AlarmBar->Scrolling());
    settings.DisplayMessages = true;
    settings.AlarmScrollMessageLEDStyle = true;
    settings.AlarmScrollFontColour = 0x0000FF00;
    settings.AlarmScrollBackPanelColour = 0;
    settings.AlarmMessages = {"Calls Waiting threshold exceeded for Sales."};
    // The interval does not simply fall as the speed rises. It is longest in the middle, 110 at
    // speeds 10 and 11, and 20 at both ends. The last entry leaves speed 5 in force for the checks
    // after the loop.
    const struct { int speed, interval; } speeds[] = {{1, 20}, {20, 20}, {10, 110}, {11, 110}, {5, 80}};
    for (const auto& c : speeds) {
        settings.AlarmScrollSpeed = c.speed;
        form.SetAlarmState();
        EXPECT_EQ(form.AlarmBar->Interval(), c.interval) << c.speed;
    }
    EXPECT_TRUE(form.AlarmBar->isVisible());
    EXPECT_TRUE(form.AlarmBar->Scrolling());
    // Speed 5 moves by a step of 1. The preview further down shows larger steps, 10 at speed 10
    // and 20 at speed 20, so a speed sets both the step and the interval.
    EXPECT_EQ(form.AlarmBar->Step(), 1);
    EXPECT_EQ(form.AlarmBar->height(), 41);
    EXPECT_EQ(form.AlarmBar->UnlitColour(), QColor(128, 128, 128));
    const int start = form.AlarmBar->Offset();
    // The offset gets smaller as the text moves to the left. The condition is polled and passes as
    // soon as it holds, so the 30 seconds are a limit for a slow machine and not a delay.
    QTRY_VERIFY_WITH_TIMEOUT(form.AlarmBar->Offset() < start, 30'000); // its timer moved it
    // The steps are made by hand so that the picture shows text well inside the bar, without
    // waiting 150 intervals of 80 ms.
    for (int i = 0; i < 150; ++i)
        form.AlarmBar->ScrollStep();
    platform::ui::saveScreenshot(form, "alarm_bar_led_scrolling");
    // The plain style: its unlit dots are the background.
    settings.AlarmScrollMessageLEDStyle = false;
    // The plain style has its own pair of colours. The ones set earlier for the LED style are
    // still stored but must not show here, so black on white proves which pair is used.
    settings.AlarmScrollPlainFontColour = 0;
    settings.AlarmScrollPlainBackPanelColour = 0x00FFFFFF;
    form.SetAlarmState();
    EXPECT_EQ(form.AlarmBar->BackColour(), QColor(Qt::white));
    EXPECT_EQ(form.AlarmBar->UnlitColour(), QColor(Qt::white));
    EXPECT_EQ(form.AlarmBar->FontColour(), QColor(Qt::black));
    platform::ui::saveScreenshot(form, "alarm_bar_plain");
    settings.DisplayMessages = false;
    form.SetAlarmState();
    EXPECT_FALSE(form.AlarmBar->isVisible());
    EXPECT_FALSE(form.AlarmBar->Scrolling());

    settings.DisplayMessages = true;
    settings.AlarmScrollMessageLEDStyle = true;
    TConfigForm preferences(*context);
    preferences.SetEnvironment();
    // The preview starts from the stored settings. From here on only the form's controls are
    // changed and Apply is not pressed, so each new value must come from the controls directly.
    TLEDBar& preview = *preferences.ScrollSpeedLED;
    EXPECT_TRUE(preview.Scrolling());
    EXPECT_EQ(preview.UnlitColour(), QColor(128, 128, 128));
    preferences.ScrollSpeedUpDown->setValue(10);
    EXPECT_EQ(preview.Step(), 10);
    EXPECT_EQ(preview.Interval(), 110);
    preferences.ScrollSpeedUpDown->setValue(20);
    EXPECT_EQ(preview.Step(), 20);
    EXPECT_EQ(preview.Interval(), 20);
    preferences.PlainRadio->click();
    EXPECT_EQ(preview.UnlitColour(), QColor(Qt::white));
    // The box is checked because messages are switched on in the settings, so this click switches
    // them off and stops the preview.
    preferences.DisplayAlarmCheckBox->click();
    EXPECT_FALSE(preview.Scrolling());
    form.Closing = true;
}

// A template window whose queue is gone, or that the user may not see, is refused with its
// message; the others open.
TEST_F(WallboardSmallFormsTest, ATemplateOpensTheWindowsItMayShow) {
    TApplicationSettings& settings = context->MainSettings();
    serverlink::TQDXQueueDetails d;
    d.QueueReference = "Q1";
    d.QueueName = "Sales";
    d.FirstQueueValue = 1;
    settings.QueueList.AddQueue(d);
    // The first queue goes into both lists, and the second one just into the full settings. A
    // template reference found there but not in the main settings is one that exists but may not
    // be seen, while Q9 is in neither list and counts as gone.
    context->FullSettings().QueueList.AddQueue(d);
    d.QueueReference = "C1";
    d.QueueName = "Reception";
    d.FirstQueueValue = 6;
    context->FullSettings().QueueList.AddQueue(d);
    context->UserOptions().QDX_Ind = true;
    const std::string file = (dir / "t.tpl").string();
    {
        std::ofstream out(file, std::ios::binary);
        // The three windows cover the three outcomes in order: unknown reference, no permission,
        // allowed. The last has one item, whose panel block names the statistic to show.
        out << "[GENERAL]\r\nWindows=3\r\nFocusedWindow=ACD Queue - [Sales]\r\n[END]\r\n\r\n"
               "[WIN1]\r\nTitle=Old Queue\r\nRef=Q9\r\nItems=0\r\n[END]\r\n\r\n"
               "[WIN2]\r\nTitle=Console Queue - [Reception]\r\nRef=C1\r\nItems=0\r\n[END]\r\n\r\n"
               "[WIN3]\r\nTitle=ACD Queue - [Sales]\r\nMaximized=No\r\nRef=Q1\r\nItems=1\r\n[END]\r\n\r\n"
               "[WIN3PAN1]\r\nStatItem=Free Users\r\n[END]\r\n";
    }
    platform::ui::ScriptedAnswers answers;
    // Two message boxes are expected, so two answers are queued before the template is opened. The
    // order in which they are asked must follow the order of the window blocks.
    answers.push(platform::ui::ModalResult::Ok);
    answers.push(platform::ui::ModalResult::Ok);
    TWallBoardForm form(*context);
    form.show();
    form.OpenTemplate(file);
    ASSERT_EQ(answers.asked().size(), 2u);
    EXPECT_EQ(answers.asked()[0].text, "Reference to Old Queue No longer exists.");
    EXPECT_EQ(answers.asked()[1].text,
              "You do not have permission to view statistics for Console Queue - [Reception]");
    const std::vector<TDataWindow*> open = form.DataWindows();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]->Model().FormCaption, "ACD Queue - [Sales]");
    // Slot 4 is the one named in the panel block. Slot 0, which a new queue window shows by
    // default, stays hidden, so the template's items replace the defaults.
    EXPECT_FALSE(open[0]->PanelAt(4).isHidden());
    EXPECT_TRUE(open[0]->PanelAt(0).isHidden());
    // Opening a template builds windows and panels, but this must not mark the template as changed
    // by the user.
    EXPECT_FALSE(context->Template().TemplateModified);
    form.Closing = true;
}

// Each window kind is titled by what it shows; the titles go into the template's window blocks
// and its focused-window line as the windows show them.
TEST_F(WallboardSmallFormsTest, ASavedTemplateHoldsTheWindowsTitles) {
    TApplicationSettings& settings = context->MainSettings();
    serverlink::TQDXQueueDetails d;
    d.QueueReference = "Q1";
    d.QueueName = "Sales";
    d.FirstQueueValue = 1;
    settings.QueueList.AddQueue(d);
    serverlink::TQDXAgentDetails a;
    a.AgentReference = "A1";
    a.FullName = "Anna Agent";
    // The type set here decides the first word of the window title below. The same structure is
    // filled again for the console user, which goes into the list by its own call.
    a.FirstAgentValue = kAgentLoginType;
    settings.UserList.AddAgent(a);
    a.AgentReference = "O1";
    a.FullName = "Olga Operator";
    a.FirstAgentValue = kConsoleUserLoginType;
    settings.UserList.AddConsoleAgent(a);
    TWallBoardForm form(*context);
    form.show();
    const std::vector<std::pair<TDataWindow*, std::string>> windows = {
        {form.CreateNewChildWindow(*settings.QueueList.GetDefaultInfoFromRef("Q1")), "ACD Queue - [Sales]"},
        {form.CreateNewChildWindow(*settings.UserList.FindAgent("A1")), "Agent - [Anna Agent]"},
        {form.CreateNewChildWindow(*settings.UserList.FindAgent("O1")), "Zarazeri - [Olga Operator]"},
    };
    for (const auto& [w, title] : windows) {
        EXPECT_EQ(w->Model().FormCaption, title);
        EXPECT_EQ(w->windowTitle().toStdString(), title);
        // The parent is the frame in the MDI area, and it carries a title of its own. All three
        // places must agree, because the saved file has to match what the user sees.
        EXPECT_EQ(w->parentWidget()->windowTitle().toStdString(), title);
    }
    // The third window is made the active one on purpose, so the focused-window line must name it
    // and cannot be right merely by taking the first.
    form.MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(windows[2].first->parentWidget()));
    const std::string file = (dir / "titles.tpl").string();
    platform::ui::ScriptedAnswers answers;
    // The name for the save dialog is queued beforehand. No template is loaded yet, so the command
    // has to ask for a file.
    answers.pushSaveFile(file);
    form.SaveTemplate1Click();
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    for (const char* line :
         {"Title=ACD Queue - [Sales]\r\n", "Title=Agent - [Anna Agent]\r\n",
          "Title=Zarazeri - [Olga Operator]\r\n", "FocusedWindow=Zarazeri - [Olga Operator]\r\n"})
        EXPECT_NE(text.str().find(line), std::string::npos) << line;
    form.Closing = true;
}

// Help without its pages says so, with them says nothing; F1 in a menu opens the highlighted
// item's page. With "Logging On" the commands trace themselves (the Window menu's arrangements
// do not), and the open command keeps the hourglass while its dialog is up.
TEST_F(WallboardSmallFormsTest, HelpTheHourglassAndTheCommandsTraceLines) {
    TApplicationSettings& settings = context->MainSettings();
    settings.GeneralLogLocation = (dir / "").string();
    settings.GeneralLogFile = "WallBoardLog.Txt";
    // Tracing is switched on before the form is made. The arguments after the key are the modifier
    // states, with Ctrl and Alt held and Shift not.
    ASSERT_TRUE(context->TraceChord('D', true, true, false));
    platform::ui::ScriptedAnswers answers;
    TWallBoardForm form(*context);
    const std::filesystem::path pages = dir / "HELP" / "WALLBOARD2";
    // The help folder is named but not created yet, so each of the three requests below finds no
    // page and shows the same message. Three answers are queued for them.
    SetHelpFile(pages);
    TLogForm log(*context);
    TPropertiesForm properties;
    for (int i = 0; i < 3; ++i)
        answers.push(platform::ui::ModalResult::Ok);
    form.show();
    auto* helpMenu = qobject_cast<QMenu*>(form.HelpContentsAction->parent());
    ASSERT_NE(helpMenu, nullptr);
    // popup returns at once, whereas exec would wait for a choice, so the picture can be taken
    // while the menu is open.
    helpMenu->popup(form.mapToGlobal(QPoint(0, 0)));
    platform::ui::saveScreenshot(*helpMenu, "main_help_menu");
    helpMenu->hide();
    form.HelpContentsAction->trigger();
    form.KeywordSearchAction->trigger();
    log.HelpButton->click();
    ASSERT_EQ(answers.asked().size(), 3u);
    for (const auto& asked : answers.asked())
        EXPECT_EQ(asked.text, "Help is not currently available.");

    // Only the page of context 27 exists (no contents page).
    std::filesystem::create_directories(pages);
    // The temporary stream is closed at the end of this statement, so the page is complete on disk
    // before help is asked for.
    std::ofstream(pages / "27.html") << "<html></html>";
    // The viewer is replaced by a program that does nothing and reports success, so opening a page
    // starts no browser on the machine that runs the test.
    setenv("CALLPLEXA_HELP_VIEWER", "/bin/true", 1);
    // The item is highlighted first because the F1 key gives help on the menu's active item. The
    // key event is sent directly to the menu, which therefore need not be open.
    const auto f1In = [&](QMenu* menu, QAction* item) {
        menu->setActiveAction(item);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(menu, &press);
    };
    f1In(form.QueueMenu, form.PropertiesAction);
    properties.HelpButton->click(); // the queue page's 27
    // Still three questions: the menu item and the dialog's button both led to page 27, which
    // exists. The next request has no page to go to, so it adds a fourth.
    EXPECT_EQ(answers.asked().size(), 3u);
    answers.push(platform::ui::ModalResult::Ok);
    f1In(form.QueueMenu, form.DeleteAction); // no context of its own, nor has its menu
    EXPECT_EQ(answers.asked().size(), 4u);
    // The environment belongs to the whole process, so the setting is taken back before other
    // tests run.
    unsetenv("CALLPLEXA_HELP_VIEWER");

    bool busy = false;
    // The answerer runs at the moment the file dialog would be open and records the hourglass
    // there. Returning no file name stands for a cancelled dialog, after which both the hourglass
    // and the opening flag must be reset.
    platform::ui::setOpenFileAnswerer([&](const platform::ui::OpenFileRequest&) {
        busy = platform::ui::hourglass();
        return std::optional<std::string>();
    });
    form.OpenTemplateAction->trigger();
    // The answerer holds a reference to a local variable, so it is removed before that variable
    // goes out of scope.
    platform::ui::setOpenFileAnswerer(nullptr);
    EXPECT_TRUE(busy);
    EXPECT_FALSE(platform::ui::hourglass());
    EXPECT_FALSE(form.OpeningTemplate);

    serverlink::TQDXQueueDetails d;
    d.QueueReference = "Q1";
    d.QueueName = "Sales";
    d.FirstQueueValue = 1;
    settings.QueueList.AddQueue(d);
    form.CreateNewChildWindow(*settings.QueueList.GetDefaultInfoFromRef("Q1"));
    form.Cascade1Click();
    form.Tile1Click();
    // The trace is read while tracing is still on, so the lines must have reached the file without
    // it being closed first.
    std::ifstream in(context->Debug().Trace().TraceFilePath());
    std::stringstream text;
    text << in.rdbuf();
    const std::string trace = text.str();
    for (const char* line :
         {"->\"TWallboardForm.Help1Click\"\n", "->\"TWallboardForm.KeywordSearch1Click\"\n",
          "->\"TWallboardForm.OpenTemplate1Click\"\n", "->\"TWallboardForm.CloseTemplate\"\n",
          "->\"TWallboardForm.SetMenuState\"\n", "->\"TWallboardForm.Tile1Click\"\n",
          "->\"TQueueStatList.CreateQInfo\", QueueRef:Q1, QueueName:Sales, QueueType:1, "
          "CallsWaitingThreshold:0"})
        EXPECT_NE(trace.find(line), std::string::npos) << line;
    // Cascade1Click was called just before Tile1Click, yet only the latter may leave a line.
    EXPECT_EQ(trace.find("Cascade"), std::string::npos);
    form.Closing = true;
}

// The platform's tile of n windows: floor(sqrt(n)) deep, the last bands one deeper.
TEST(WallboardWindowTiling, WindowsTileInBandsAcrossOrDown) {
    // Three windows stacked in 400 pixels get 400 / 3 = 133 each, and the last takes the remaining
    // pixel and is 134 high. Five windows have floor(sqrt(5)) = 2 per band, so 5 / 2 gives two
    // bands, and the one left over makes the last band three deep.
    const QRect area(0, 0, 600, 400);
    const struct {
        int n;
        bool horizontally;
        std::vector<QRect> expected;
    } cases[] = {
        {1, false, {QRect(0, 0, 600, 400)}},
        {3, false, {QRect(0, 0, 200, 400), QRect(200, 0, 200, 400), QRect(400, 0, 200, 400)}},
        {3, true, {QRect(0, 0, 600, 133), QRect(0, 133, 600, 133), QRect(0, 266, 600, 134)}},
        {4,
         true,
         {QRect(0, 0, 300, 200), QRect(300, 0, 300, 200), QRect(0, 200, 300, 200),
          QRect(300, 200, 300, 200)}},
        {5,
         false,
         {QRect(0, 0, 300, 200), QRect(0, 200, 300, 200), QRect(300, 0, 300, 133), QRect(300, 133, 300, 133),
          QRect(300, 266, 300, 134)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TileWindowRects(c.n, area, c.horizontally), c.expected) << c.n << " " << c.horizontally;
    // With no windows the result is empty, so a caller need not test for zero before tiling.
    EXPECT_TRUE(TileWindowRects(0, area, true).empty());
}

// The Window menu arranges the windows and then their panels; the template and window commands
// are enabled while data windows are open; a cancelled re-login leaves them disabled.
TEST_F(WallboardSmallFormsTest, TheWindowMenuArrangesWindowsAndTheMenusFollowThem) {
    TApplicationSettings& settings = context->MainSettings();
    for (const char* ref : {"Q1", "Q2", "Q3"}) {
        serverlink::TQDXQueueDetails d;
        d.QueueReference = ref;
        d.QueueName = ref;
        d.FirstQueueValue = 1;
        settings.QueueList.AddQueue(d);
    }
    TWallBoardForm form(*context);
    form.resize(900, 600);
    form.show();
    // The menu state is worked out by this call. It is made once without windows and again after
    // three were opened, to see the same actions change from disabled to enabled.
    form.SetMenuState();
    for (QAction* a :
         {form.NewTemplateAction, form.SaveTemplateAction, form.SaveAsTemplateAction,
          form.CloseTemplateAction, form.DeleteAction, form.PropertiesAction, form.LayoutTileAction})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_TRUE(form.OpenTemplateAction->isEnabled());
    EXPECT_FALSE(form.ArrangeIconsAction->isVisible());
    for (const char* ref : {"Q1", "Q2", "Q3"})
        form.CreateNewChildWindow(*settings.QueueList.GetDefaultInfoFromRef(ref));
    const std::vector<TDataWindow*> windows = form.DataWindows();
    ASSERT_EQ(windows.size(), 3u);
    // The active window is cleared first, so that finding the third one active afterwards is the
    // work of ActivateLastChild and not left over from creating it.
    form.MdiArea->setActiveSubWindow(nullptr);
    form.ActivateLastChild();
    EXPECT_EQ(form.ActiveDataWindow(), windows[2]);
    settings.CurrentTemplate = "board.tpl";
    form.SetMenuState();
    for (QAction* a :
         {form.NewTemplateAction, form.SaveTemplateAction, form.SaveAsTemplateAction,
          form.CloseTemplateAction, form.DeleteAction, form.PropertiesAction, form.LayoutTileAction})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();

    // The data window fills an MDI frame, and it is the frame that the arrangement moves. Its
    // geometry is measured in the viewport, the same coordinates as the area below.
    auto subOf = [](TDataWindow* w) { return w->parentWidget()->geometry(); };
    form.ArrangeWindows(TWallBoardForm::TArrangement::Tile, false);
    const QRect area = form.MdiArea->viewport()->rect();
    // Tiled vertically, three windows stand side by side, each a third of the width and the full
    // height. The division drops the remainder, so the second starts at the whole number width /
    // 3.
    EXPECT_EQ(subOf(windows[0]), QRect(0, 0, area.width() / 3, area.height()));
    EXPECT_EQ(subOf(windows[1]).left(), area.width() / 3);
    EXPECT_EQ(subOf(windows[2]).top(), 0);
    platform::ui::saveScreenshot(form, "window_menu_tile_vertically");
    form.ArrangeWindows(TWallBoardForm::TArrangement::Row, true);
    EXPECT_EQ(subOf(windows[1]), QRect(0, area.height() / 3, area.width(), area.height() / 3));
    // Row: each window's shown panels stand one under the other.
    std::vector<int> lefts, tops;
    // Hidden panels keep a geometry of their own, so they are skipped. The three default panels
    // must all have x = 0 and differ in y.
    for (int slot = 0; slot < windows[0]->Model().Panels(); ++slot)
        if (!windows[0]->PanelAt(slot).isHidden()) {
            lefts.push_back(windows[0]->PanelAt(slot).x());
            tops.push_back(windows[0]->PanelAt(slot).y());
        }
    ASSERT_EQ(lefts.size(), 3u);
    EXPECT_EQ(lefts, std::vector<int>(3, 0));
    EXPECT_NE(tops[0], tops[1]);
    platform::ui::saveScreenshot(form, "window_menu_row_horizontally");
    form.Cascade1Click();
    EXPECT_LT(subOf(windows[0]).top(), subOf(windows[2]).top());

    // Closing the last window disables Delete and Properties; the template commands follow at
    // the next SetMenuState, which forgets the current template.
    context->Template().TemplateModified = false;
    form.CloseTemplate1Click();
    // The wait lets the event loop finish the closing of the windows before they are counted.
    QTest::qWait(20);
    EXPECT_EQ(form.DataWindowCount, 0);
    EXPECT_FALSE(form.DeleteAction->isEnabled());
    EXPECT_FALSE(form.PropertiesAction->isEnabled());
    EXPECT_FALSE(form.SaveTemplateAction->isEnabled());
    EXPECT_TRUE(settings.CurrentTemplate.empty());

    // A cancelled re-login: the program stays open without its template and window commands.
    QTimer::singleShot(0, [&] {
        // The login form is tested first, since this is called from a timer and there may be no
        // form yet. It was queued before ShowLoginForm so that it can cancel the dialog while that
        // is open.
        if (form.LoginForm)
            form.LoginForm->CancelButtonClick();
    });
    form.ShowLoginForm();
    EXPECT_FALSE(form.QueueMenu->isEnabled());
    EXPECT_FALSE(form.WindowMenu->isEnabled());
    EXPECT_FALSE(form.OpenTemplateAction->isEnabled());
    EXPECT_FALSE(form.NewTemplateAction->isEnabled());
    form.Closing = true;
}

// A data window keeps its place and state in its model, cascades newly shown panels, re-tiles
// at a change to or from maximised only while fresh from a template and not the focused one,
// and offers Properties and Layout in its own menus.
TEST_F(WallboardSmallFormsTest, ADataWindowKeepsItsPlaceAndPlacesNewPanels) {
    // Time stands still unless the test advances it, which the exact 2 second limit at the end
    // relies on. The clock is declared before the object that installs it, so it outlives its use.
    platform::ManualClock time;
    platform::ScopedClock onIt(time);
    TApplicationSettings& settings = context->MainSettings();
    serverlink::TQDXQueueDetails d;
    d.QueueReference = "Q1";
    d.QueueName = "Sales";
    d.FirstQueueValue = 1;
    settings.QueueList.AddQueue(d);
    TWallBoardForm form(*context);
    form.resize(1000, 700);
    form.show();
    TDataWindow* w = form.CreateNewChildWindow(*settings.QueueList.GetDefaultInfoFromRef("Q1"));
    QWidget* frame = w->parentWidget();
    TWindowProperties& m = w->Model();
    EXPECT_FALSE(w->Creating);
    context->Template().TemplateModified = false;
    frame->setGeometry(10, 20, 500, 400);
    // The model stores the place and size of the MDI frame and not those of the data window inside
    // it. A move by the user also marks the template as changed.
    EXPECT_EQ(std::vector<int>({m.FormLeft, m.FormTop, m.FormWidth, m.FormHeight}),
              std::vector<int>({10, 20, 500, 400}));
    EXPECT_TRUE(context->Template().TemplateModified);

    // Separators are left out, so the lists compare the entries and their order alone.
    auto captions = [](QMenu* menu) {
        std::vector<std::string> texts;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                texts.push_back(a->text().toStdString());
        return texts;
    };
    EXPECT_EQ(captions(w->WindowMenu), (std::vector<std::string>{"Properties...", "Layout"}));
    EXPECT_EQ(captions(w->PanelMenu),
              (std::vector<std::string>{"&Fonts, Colours && Thresholds...", "&Acknowledge Alarm",
                                        "Properties...", "Layout"}));
    // Layout > Row from the window's own menu runs the main window's command on it.
    QMenu* layout = w->WindowMenu->actions().back()->menu();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(captions(layout), (std::vector<std::string>{"Tile", "Row", "Column"}));
    // Index 1 is Row, as the caption list above confirms. All default panels, 0, 3 and 6, are then
    // stacked from the left edge.
    layout->actions()[1]->trigger();
    EXPECT_EQ(w->PanelAt(0).x(), 0);
    EXPECT_EQ(w->PanelAt(3).x(), 0);
    EXPECT_GT(w->PanelAt(3).y(), 0);
    EXPECT_EQ(m.FormWidth, 500); // the command stored no place of its own

    // Two panels shown at once cascade from the top-left corner; the others stay.
    const QRect abandoned = w->PanelAt(6).geometry();
    m.ShownItems[1] = m.ShownItems[2] = true;
    w->ShowQueueStats();
    // ShowQueueStats makes the two panels visible and SetPanelPosition then gives them a place.
    // The first goes to 0, 0 and the next 20 pixels further in both directions.
    w->SetPanelPosition();
    EXPECT_EQ(w->PanelAt(1).pos(), QPoint(0, 0));
    EXPECT_EQ(w->PanelAt(2).pos(), QPoint(20, 20));
    EXPECT_EQ(w->PanelAt(6).geometry(), abandoned);
    QTest::qWait(20);
    platform::ui::saveScreenshot(form, "data_window_new_panels_cascaded");

    // The focused window of a template keeps its panels when maximised; another one re-tiles.
    m.LoadedFromTemplate = true;
    // The focused window is recognised by its caption, so an equal text here is what keeps its
    // panels in place. Another name below makes the same window re-tile.
    settings.FocusedWindow = m.FormCaption;
    frame->showMaximized();
    EXPECT_TRUE(m.FormMaximized);
    EXPECT_EQ(w->PanelAt(2).pos(), QPoint(20, 20));
    frame->showNormal();
    EXPECT_FALSE(m.FormMaximized);
    // The width is still 500 after maximising, so the model keeps the normal size and records the
    // maximised state as a flag beside it.
    EXPECT_EQ(m.FormWidth, 500);
    settings.FocusedWindow = "ACD Queue - [Other]";
    frame->showMaximized();
    EXPECT_NE(w->PanelAt(2).pos(), QPoint(20, 20));
    frame->showNormal();
    frame->showMinimized();
    EXPECT_TRUE(m.FormMinimized);
    EXPECT_GT(m.IconWidth, 0);
    EXPECT_EQ(m.FormWidth, 500);

    // A template window stops re-tiling 2 seconds after it was made.
    TDataWindow* later = form.CreateNewChildWindow(*settings.QueueList.GetDefaultInfoFromRef("Q1"));
    later->Model().LoadedFromTemplate = true;
    // One millisecond before the limit the flag must still be set, and at exactly 2000 it must be
    // gone. The loop is stepped by hand with the present tick count, since it would not notice the
    // changed clock by itself.
    time.advance(1999);
    loop.processPendingOnce(platform::tickCount());
    EXPECT_TRUE(later->Model().LoadedFromTemplate);
    time.advance(1);
    loop.processPendingOnce(platform::tickCount());
    EXPECT_FALSE(later->Model().LoadedFromTemplate);
    form.Closing = true;
}

// The colour dialogs start with the saved custom colours; the Preferences store what the dialog
// made of them when applied, the thresholds dialog keeps them while it is open.
TEST_F(WallboardSmallFormsTest, TheColourDialogsKeepTheCustomColours) {
    TApplicationSettings& settings = context->MainSettings();
    // The second entry cannot be read as a colour. It must still take up its place as white, or
    // the third would move up to the wrong position.
    settings.CustomColours = {"ColorA=0000FF", "ColorB=not a colour", "ColorC=00FF00"};
    std::vector<std::vector<uint32_t>> seen;
    platform::ui::setColourAnswerer([&](platform::ui::ColourRequest& request) -> std::optional<uint32_t> {
        // The colours are recorded before they are changed, so seen holds what each dialog was
        // given. resize then fills up to 16 with white, and position 3 gets a colour of its own
        // that can be recognised later.
        seen.push_back(request.customColours);
        request.customColours.resize(16, 0x00FFFFFF);
        request.customColours[3] = 0x00123456;
        return 0x00808000;
    });
    // The answerer refers to local variables, so it has to be removed on every way out. A failed
    // ASSERT returns from the test early, and the destructor still runs then.
    struct Reset {
        ~Reset() { platform::ui::setColourAnswerer(nullptr); }
    } reset;
    TConfigForm preferences(*context);
    preferences.SetEnvironment();
    preferences.BackColButton->click();
    preferences.FontColButton->click();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (std::vector<uint32_t>{0x0000FF, 0xFFFFFF, 0x00FF00}));
    // The second dialog gets the changed colours from the form, although the settings still hold
    // the three old entries until Apply.
    EXPECT_EQ(seen[1].size(), 16u); // what the first dialog left
    EXPECT_EQ(seen[1][3], 0x00123456u);
    EXPECT_EQ(settings.CustomColours.size(), 3u); // not before Apply
    preferences.ApplyButtonClick();
    ASSERT_EQ(settings.CustomColours.size(), 16u);
    // The name of an entry is built from its position, A for 0, D for 3 and P for 15. The
    // unreadable second entry has been replaced by the white that stood in for it.
    EXPECT_EQ(settings.CustomColours[0], "ColorA=0000FF");
    EXPECT_EQ(settings.CustomColours[1], "ColorB=FFFFFF");
    EXPECT_EQ(settings.CustomColours[3], "ColorD=123456");
    EXPECT_EQ(settings.CustomColours[15], "ColorP=FFFFFF");
    EXPECT_EQ(CustomColoursFromTexts(settings.CustomColours)[3], 0x00123456u);

    serverlink::TQDXQueueDetails d;
    d.QueueReference = "Q1";
    d.QueueName = "Sales";
    d.FirstQueueValue = 1;
    settings.QueueList.AddQueue(d);
    TWindowProperties& model = context->Template().AddNewChild(std::make_unique<TQueueProperties>(
        *settings.QueueList.GetDefaultInfoFromRef("Q1"), context->Alarms(), settings, context->Services()));
    TColourFontForm thresholds;
    thresholds.SetEnvironment(model, 0, "Sales");
    // This dialog was made after the Apply, so it starts from the sixteen stored colours and must
    // show the one at position 3.
    thresholds.BackgroundButtonClick();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2][3], 0x00123456u);
    EXPECT_EQ(seen[2].size(), 16u);
}

// The main window keeps its placement in the settings once started, and activation accepts the
// properties again and clears the connection change.
TEST_F(WallboardSmallFormsTest, TheMainWindowTracksItsPlacementAndActivation) {
    TApplicationSettings& settings = context->MainSettings();
    TWallBoardForm form(*context);
    form.show();
    form.setGeometry(40, 50, 600, 400);
    // While StartingUp is set, moving and sizing must not overwrite the stored placement with the
    // values the window passes through.
    EXPECT_EQ(settings.Width, 0); // starting up: nothing tracked
    form.StartingUp = false;
    // The new geometry differs from the one set during start-up, so the window really gets move
    // and resize events that can be recorded.
    form.setGeometry(30, 60, 640, 420);
    // The position is compared with what the window reports and not with 30 and 60, because a
    // window manager may place it elsewhere.
    EXPECT_EQ(settings.Left, form.geometry().left());
    EXPECT_EQ(settings.Top, form.geometry().top());
    EXPECT_EQ(settings.Width, 640);
    EXPECT_EQ(settings.Height, 420);
    EXPECT_FALSE(settings.Maximized);
    form.showMaximized();
    QTest::qWait(20);
    EXPECT_TRUE(settings.Maximized);
    // Maximising records the flag but not the larger size, so the window can later go back to a
    // width of 640.
    EXPECT_EQ(settings.Width, 640);
    form.Closing = true;
    form.showNormal();
    QTest::qWait(20);
    // Going back to normal while the window is closing must not be recorded, or the maximised
    // state would be lost from the settings on the way out.
    EXPECT_TRUE(settings.Maximized);
    form.Closing = false;

    QWidget other;
    // Another window takes the activation first. Otherwise the form might already be active, and
    // activating it would cause no change that the test could see.
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // Both flags are set to the opposite of what activation should leave, while the form is
    // inactive, so the final values can come only from it becoming active again.
    form.PropertiesAccepted = false;
    form.ConnectionChanged = true;
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_TRUE(form.PropertiesAccepted);
    EXPECT_FALSE(form.ConnectionChanged);
    form.Closing = true;
}

} // namespace
} // namespace wallboard
