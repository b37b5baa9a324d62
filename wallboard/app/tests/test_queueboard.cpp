// The wallboard's real windows, offscreen, against the simulated server with the sample site:
// start-up, login and download, live statistics on the board, alarms, exit; the login dialog's
// checks; waits that end when the link drops; one running wallboard per data root.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../model/tests/wallboard_test_dir.h"
#include "cdssim/simulator.h"
#include "cdssim/testing/european_site.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/thread.h"
#include "platform/ui_loop.h"
#include "platform/ui_message_box.h"
#include "platform/ui_screenshot.h"
#include "platform/ui_text.h"
#include "serverlink/records/qdx_requests.h"
#include "wallboard/app/board_windows.h"
#include "wallboard/app/main_form.h"
#include "wallboard/app/window_dialogs.h"
#include "wallboard/context.h"
#include "wallboard/controls/led_bar.h"

namespace wallboard {
namespace {

using platform::ui::ModalResult;
using testing::TTestFolder;

// Runs the real main form in this process against a simulator that works on a thread of its own.
// SetUp() prepares everything but does not log in: a test first adjusts settings, rules or
// scripted answers and then calls start(). The helpers read either the requests the simulator has
// received or the windows now on the board.
class QueueboardTest : public ::testing::Test {
protected:
    TTestFolder dir;
    // Declared before sim and so destroyed after it, because the simulator works on this thread's
    // loop.
    platform::LoopThread simThread{"cdssim-queueboard"};
    std::unique_ptr<cdssim::TSimulator> sim;
    std::unique_ptr<platform::ui::QtLoop> loop;
    std::unique_ptr<TWallboardContext> context;
    std::unique_ptr<TWallBoardForm> form;
    std::unique_ptr<platform::ui::ScriptedAnswers> answers;

    void SetUp() override {
        sim = std::make_unique<cdssim::TSimulator>(cdssim::loadSite(CDSSIM_FIXTURES "/sample_site.json"),
                                                   &simThread.loop());
        // Port 0 lets the system pick a free port, so the number is known only now and goes into
        // the settings below.
        ASSERT_TRUE(sim->Start(0));
        loop = std::make_unique<platform::ui::QtLoop>();
        context = std::make_unique<TWallboardContext>(
            TWallboardPaths{dir / "registry.txt", dir / "state/wb_excp.txt"});
        form = std::make_unique<TWallBoardForm>(*context);
        answers = std::make_unique<platform::ui::ScriptedAnswers>();
        context->MainSettings().ServerName = "127.0.0.1";
        context->MainSettings().ServerPort = sim->Port();
    }
    void TearDown() override {
        // The form works on the context and has to go before it. The simulator goes last, so the
        // client side is taken down while its server still exists.
        form.reset();
        context.reset();
        answers.reset();
        loop.reset();
        sim.reset();
    }
    // Serves this thread's events between checks, since the board is updated from them; a plain
    // sleep would hold back the very change being waited for. It gives up after ms, by default 30
    // seconds.
    static bool waitFor(const std::function<bool()>& done, int ms = 30'000) {
        return platform::EventLoop::waitServing(done, std::chrono::milliseconds(ms));
    }
    // Start-up with `inside` run while the login dialog is open; false when it ended otherwise
    // than with OK.
    bool start(const std::function<void(TLoginForm&)>& inside) {
        // The dialog opens after the connection's waits: look for it until it shows.
        auto* poll = new QTimer(form.get());
        // The timer ticks while InitializeEntireApplication() below is still waiting for the
        // dialog. That lets a test act on the open dialog from the same thread.
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, form.get(), [this, poll, &inside] {
            if (!form->LoginForm || !form->LoginForm->isVisible())
                return;
            // Stopped before `inside` runs, because a login click waits for the server and serves
            // events meanwhile; another tick would start `inside` a second time. deleteLater() is
            // used as the timer is still emitting its signal.
            poll->stop();
            poll->deleteLater();
            TLoginForm& login = *form->LoginForm;
            inside(login);
            // If `inside` leaves the dialog open, start-up would go on waiting, so the dialog is
            // cancelled and start() returns false. The form's pointer is tested first in case the
            // dialog is gone by then.
            if (form->LoginForm && login.isVisible())
                login.CancelButton->click();
        });
        poll->start();
        return form->InitializeEntireApplication();
    }
    // Sends single key events, so the text passes through the edits' own input handling, as it
    // would for a user.
    static void type(TLoginForm& login, const char* name, const char* password) {
        QTest::keyClicks(login.NameEdit, name);
        QTest::keyClicks(login.PassWordEdit, password);
    }
    std::vector<uint16_t> codes() const {
        std::vector<uint16_t> out;
        for (const auto& r : sim->Received())
            out.push_back(r.Code);
        return out;
    }
    std::vector<cdssim::TReceivedRequest> of(uint16_t code) const {
        std::vector<cdssim::TReceivedRequest> out;
        for (const auto& r : sim->Received())
            if (r.Code == code)
                out.push_back(r);
        return out;
    }
    // subWindowList() gives creation order by default, so the first entry is the window made
    // first. The cast relies on the area holding nothing but data windows.
    std::vector<TDataWindow*> windows() const {
        std::vector<TDataWindow*> out;
        for (QMdiSubWindow* w : form->MdiArea->subWindowList())
            out.push_back(static_cast<TDataWindow*>(w->widget()));
        return out;
    }
};

// One long run whose steps build on each other: the login supplies the windows, the first window
// gets the alarm, the simulated call sets it off, and the menu acknowledges it before the exit.
TEST_F(QueueboardTest, MainRoadFromLoginToLiveNumbersAndExit) {
    const bool ok = start([&](TLoginForm& login) {
        EXPECT_TRUE(login.QDXConnectionGroupBox->isHidden()); // connected before the dialog
        type(login, "wallboard", "wallboard");
        EXPECT_EQ(login.NameEdit->text(), "WALLBOARD");
        platform::ui::saveScreenshot(login, "login_dialog");
        login.LoginButton->click();
    });
    ASSERT_TRUE(ok);
    // The whole sequence is compared, so an additional, missing or reordered request fails here
    // even if the login itself succeeds.
    const std::vector<uint16_t> expected = {604, 600, 27, 20, 60, 60};
    EXPECT_EQ(codes(), expected);
    // Users (kind 1), then queues (kind 2), 9999 records from the first.
    const auto downloads = of(60);
    ASSERT_EQ(downloads.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // The fields are copied out of the raw request bytes at offsets 8 and 24, which makes no
        // demand on alignment. Download 0 must carry kind 1 and download 1 kind 2.
        int32_t kind = 0, count = 0;
        std::memcpy(&kind, downloads[i].Bytes.data() + 8, 4);
        std::memcpy(&count, downloads[i].Bytes.data() + 24, 4);
        EXPECT_EQ(kind, static_cast<int32_t>(i + 1));
        EXPECT_EQ(count, 9999);
    }
    ASSERT_EQ(of(27).size(), 1u);
    // The name was typed in lower case. The request must contain the upper-case form and the typed
    // form nowhere.
    EXPECT_NE(of(27)[0].Bytes.find("WALLBOARD"), std::string::npos);
    EXPECT_EQ(of(27)[0].Bytes.find("wallboard"), std::string::npos);
    ASSERT_TRUE(form->LoginDetails && form->LoginDetails->LoginFlag); // the server took the password
    EXPECT_EQ(form->LogoutName, "WALLBOARD");
    const TQInfoList& queues = context->MainSettings().QueueList;
    EXPECT_GT(queues.ACDQueues.Count() + queues.ConsoleQueues.Count(), 0);
    const std::vector<TDataWindow*> board = windows();
    ASSERT_FALSE(board.empty());
    EXPECT_EQ(form->DataWindowCount, static_cast<int>(board.size()));

    // An alarm on the first window's Calls Waiting, live numbers, a user message. Its other
    // alarms are off: the site's own would go off too while no operator is logged in.
    TWindowProperties& first = board[0]->Model();
    // Starts at slot 1 because slot 0 gets its own alarm settings next.
    for (int slot = 1; slot < first.Panels(); ++slot)
        first.Panel(slot).PanelAlarmSettings.RaiseWarning = false;
    first.Panel(0).PanelAlarmSettings = {0xFFFFFF, kClRed, 0, true, true, {}};
    context->MainSettings().DisplayMessages = true;
    form->resize(1000, 700);
    form->show();
    // Notes slots 0 and 6 of each window as one text, such as "0/12", before the call is made. The
    // wait further down compares against these notes to tell new numbers from old.
    std::vector<std::string> before;
    for (TDataWindow* w : board)
        before.push_back(w->Model().Panel(0).ItemValue() + "/" + w->Model().Panel(6).ItemValue());
    // A caller waits in the first window's queue.
    auto* watched = dynamic_cast<TQueueProperties*>(&first);
    // The simulated call needs a queue to enter, so the test stops here if the first window is not
    // a queue window.
    ASSERT_NE(watched, nullptr);
    ASSERT_EQ(sim->Execute("call " + watched->QueueInfo->QueueRef + " 01134960123").substr(0, 5), "CALL ");
    ASSERT_TRUE(sim->PushStatistics());
    ASSERT_TRUE(sim->PushUserMessage(0, "Team meeting at four"));
    // On failure the output gives the connection state, the alarm bar's text and the exception
    // file, which helps to tell a lost link from a message that was not taken in.
    ASSERT_TRUE(waitFor([&] { return context->MainSettings().UserMessages.size() == 1; }))
        << context->Session().Connected() << " " << platform::ui::fromQt(form->AlarmBar->Text()) << " "
        << testing::readFile(dir / "state/wb_excp.txt");
    // One changed window is enough, as the call enters a single queue.
    ASSERT_TRUE(waitFor([&] {
        for (size_t i = 0; i < board.size(); ++i)
            if (board[i]->Model().Panel(0).ItemValue() + "/" + board[i]->Model().Panel(6).ItemValue() !=
                before[i])
                return true;
        return false;
    }));
    ASSERT_TRUE(waitFor([&] { return !context->MainSettings().AlarmMessages.empty(); }, 30'000))
        << "the alarm engine ran no pass";
    form->Tile1Click();
    EXPECT_NE(form->AlarmBar->Text().indexOf("Team meeting at four"), -1);
    EXPECT_NE(form->AlarmBar->Text().indexOf("threshold exceeded for"), -1);
    QTest::qWait(200);
    platform::ui::saveScreenshot(*form, "board_live");

    // A right click on the alarm's panel offers Acknowledge Alarm; on a quiet panel it is off.
    TDataWindow& alarmed = *board[0];
    // The warning of slot 3 was switched off above, so its panel is a quiet one. This click goes
    // through the mouse handling, whereas the menu for slot 0 is opened by a direct call.
    QTest::mouseClick(&alarmed.PanelAt(3), Qt::RightButton, {}, QPoint(10, 30));
    EXPECT_TRUE(alarmed.PanelMenu->isVisible());
    EXPECT_FALSE(alarmed.AcknowledgeAction->isEnabled());
    alarmed.PanelMenu->hide();
    alarmed.ShowPanelMenu(0, alarmed.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(alarmed.AcknowledgeAction->isEnabled());
    alarmed.AcknowledgeAction->trigger();
    alarmed.PanelMenu->hide();
    // The panel's flags change at once with the action. The message list empties later, which is
    // why the next line waits for it.
    EXPECT_TRUE(first.Panel(0).Acknowledged);
    EXPECT_FALSE(first.Panel(0).AlarmRaised);
    EXPECT_TRUE(waitFor([&] { return context->MainSettings().AlarmMessages.empty(); }, 30'000));

    // Forgets the requests made so far, so that the count below covers the exit alone.
    sim->ClearReceived();
    form->ExitEntireApplication(true);
    EXPECT_EQ(of(28).size(), 1u);
    EXPECT_FALSE(context->Session().Connected());
}

// A site's queue with an accented name comes from the server as the suite's text and is shown so
// in its window's title.
TEST_F(QueueboardTest, AQueueNamedWithAnAccentedLetterIsShownSoInItsWindowTitle) {
    // Replaces the simulator from SetUp(). The new one listens on its own port, which has to reach
    // the settings before start(), or the login would go to the old one.
    sim = std::make_unique<cdssim::TSimulator>(
        cdssim::parseSite(cdssim::testing::europeanSite(CDSSIM_FIXTURES "/sample_site.json")),
        &simThread.loop());
    ASSERT_TRUE(sim->Start(0));
    context->MainSettings().ServerPort = sim->Port();
    ASSERT_TRUE(start([&](TLoginForm& login) {
        type(login, "WALLBOARD", "WALLBOARD");
        login.LoginButton->click();
    }));
    TQInfoList& queues = context->MainSettings().QueueList;
    TDefaultQueueInfo* queue = nullptr;
    for (int i = 0; i < queues.ConsoleQueues.Count(); ++i)
        if (queues.ConsoleQueues.Record(i)->QueueName == cdssim::testing::kEuropeanQueue)
            queue = queues.ConsoleQueues.Record(i);
    ASSERT_NE(queue, nullptr);
    TDataWindow* shown = nullptr;
    for (TDataWindow* w : windows())
        if (w->Model().FormCaption ==
            std::string("Console Queue - [") + cdssim::testing::kEuropeanQueue + "]")
            shown = w;
    // The login may already have opened a window for this queue; if not, one is made, so the title
    // check does not depend on the start layout.
    if (!shown)
        shown = form->CreateNewChildWindow(*queue);
    ASSERT_NE(shown, nullptr);
    // The title is Unicode: the bytes C3 BC are the UTF-8 form of one letter, u with umlaut. A
    // title built byte by byte would show two characters in its place.
    EXPECT_EQ(shown->windowTitle(), QString::fromUtf8("Console Queue - [M\xc3\xbcller Team]"));
    form->showNormal();
    form->resize(1000, 700);
    form->show();
    form->MdiArea->setActiveSubWindow(static_cast<QMdiSubWindow*>(shown->parentWidget()));
    shown->parentWidget()->showNormal();
    shown->parentWidget()->setGeometry(10, 10, 420, 300);
    QTest::qWait(100);
    platform::ui::saveScreenshot(*form, "european_queue_title");
    form->ExitEntireApplication(false);
}

// Two queue windows and a user window saved as a template come back, with the same panels and
// live numbers, after a restart; saving with no window open says so and writes nothing.
TEST_F(QueueboardTest, ALayoutSavedAsATemplateComesBackAfterARestart) {
    auto login = [&](TLoginForm& dialog) {
        type(dialog, "WALLBOARD", "WALLBOARD");
        dialog.LoginButton->click();
    };
    ASSERT_TRUE(start(login));
    // The answer is queued before the call that opens the box, because that call does not return
    // until the box is answered.
    answers->push(ModalResult::No); // do not save the first layout
    ASSERT_TRUE(form->CloseTemplate());
    ASSERT_TRUE(waitFor([&] { return form->DataWindowCount == 0; }));
    answers->push(ModalResult::Ok);
    form->SaveTemplate1Click();
    ASSERT_FALSE(answers->asked().empty());
    EXPECT_EQ(answers->asked().back().text, "There is no data window present under this template to save.");

    TApplicationSettings& settings = context->MainSettings();
    std::vector<TDefaultQueueInfo*> queues;
    // Takes queues from the ACD list first and fills up from the console list, stopping at two.
    // With one ACD queue, the second window shows the first console queue.
    for (auto* list : {&settings.QueueList.ACDQueues, &settings.QueueList.ConsoleQueues})
        for (int i = 0; i < list->Count() && queues.size() < 2; ++i)
            queues.push_back(list->Record(i));
    ASSERT_EQ(queues.size(), 2u);
    // A copy, since the records in `queues` belong to the context that is replaced below, while
    // this reference is needed again after the restart. The `settings` reference ends with that
    // context too.
    const std::string firstQueue = queues[0]->QueueRef;
    ASSERT_GT(settings.UserList.Count(), 0);
    form->showNormal();
    form->resize(1000, 700);
    // With a width of 320, left edges at 0, 330 and 660 leave gaps of 10 between the windows, and
    // the last one ends at 980, within the form's 1000.
    auto place = [](TDataWindow* w, int left) { w->parentWidget()->setGeometry(left, 10, 320, 260); };
    TDataWindow* first = form->CreateNewChildWindow(*queues[0]);
    place(first, 0);
    // A queue window has 16 slots, 0 to 15. Showing just 0, 5 and 8 gives a choice that is easy to
    // tell from a default one, and the column arrangement of the second window differs from the
    // tiling of this one.
    first->Model().ShownItems.assign(16, false);
    for (int slot : {0, 5, 8})
        first->Model().ShownItems[static_cast<size_t>(slot)] = true;
    first->ShowQueueStats();
    first->TileAllPanels();
    TDataWindow* second = form->CreateNewChildWindow(*queues[1]);
    place(second, 330);
    second->ColumnAllPanels();
    place(form->CreateNewChildWindow(*settings.UserList.ObjectAs<TDefaultAgent>(0)), 660);
    QTest::qWait(50); // the windows' first resizes keep the last layout
    // Describes each window as one line: caption, size, then name and position of each shown
    // panel, as in "Caption 320x260: Item@0,0". The lines are sorted, so the order in which
    // windows are reopened does not matter. The window's own position is left out.
    auto layout = [&] {
        std::vector<std::string> shown;
        for (TDataWindow* w : windows()) {
            const QRect at = w->parentWidget()->geometry();
            std::string line = w->Model().FormCaption + " " + std::to_string(at.width()) + "x" +
                               std::to_string(at.height()) + ":";
            // isHidden() asks for the panel's own state, so it gives the same answer while the
            // form around it is not on screen.
            for (int slot = 0; slot < w->Model().Panels(); ++slot)
                if (!w->PanelAt(slot).isHidden())
                    line += " " + std::string(w->Model().Panel(slot).StatItem) + "@" +
                            std::to_string(w->PanelAt(slot).x()) + "," + std::to_string(w->PanelAt(slot).y());
            shown.push_back(line);
        }
        std::sort(shown.begin(), shown.end());
        return shown;
    };
    const std::vector<std::string> saved = layout();
    const std::string file = (dir / "board.tpl").string();
    // Queued in advance for the file dialog that the save opens; asking exactly once is checked
    // below.
    answers->pushSaveFile(file);
    form->SaveTemplate1Click();
    ASSERT_EQ(answers->saveFilesAsked().size(), 1u);
    EXPECT_EQ(answers->saveFilesAsked()[0].initialDir, platform::dataRoot().string())
        << "no default folder set";
    EXPECT_EQ(settings.CurrentTemplate, file);
    EXPECT_FALSE(context->Template().TemplateModified);
    form->ExitEntireApplication(true);

    // The next start opens the current template.
    form.reset();
    // The form is already gone, since it worked on the old context. The new context reads the same
    // registry file, and that is how the template's name survives the restart.
    context =
        std::make_unique<TWallboardContext>(TWallboardPaths{dir / "registry.txt", dir / "state/wb_excp.txt"});
    ASSERT_EQ(context->MainSettings().CurrentTemplate, file);
    context->MainSettings().ServerName = "127.0.0.1";
    context->MainSettings().ServerPort = sim->Port();
    form = std::make_unique<TWallBoardForm>(*context);
    // Drops the boxes recorded before the restart, so that the message printed if the next start
    // fails comes from that start.
    answers->clear();
    ASSERT_TRUE(start(login)) << (answers->asked().empty() ? "" : answers->asked().back().text);
    EXPECT_EQ(form->DataWindowCount, 3);
    EXPECT_EQ(layout(), saved) << testing::readFile(file);
    const std::vector<TDataWindow*> board = windows();
    std::vector<std::string> before;
    for (TDataWindow* w : board)
        before.push_back(w->Model().Panel(0).ItemValue() + "/" + w->Model().Panel(6).ItemValue());
    // The reopened windows must be live and not just drawn: a call in the first queue has to
    // change a number in at least one of them.
    ASSERT_EQ(sim->Execute("call " + firstQueue + " 01134960123").substr(0, 5), "CALL ");
    ASSERT_TRUE(sim->PushStatistics());
    EXPECT_TRUE(waitFor([&] {
        for (size_t i = 0; i < board.size(); ++i)
            if (board[i]->Model().Panel(0).ItemValue() + "/" + board[i]->Model().Panel(6).ItemValue() !=
                before[i])
                return true;
        return false;
    }));
    form->resize(1000, 700);
    form->show();
    QTest::qWait(100);
    platform::ui::saveScreenshot(*form, "template_reopened");
    form->ExitEntireApplication(false);
}

// Queue/User > New > User in the maximised board: the new window shows its panels, in the place
// and size the board's tiling gives it, as the windows made at login have.
TEST_F(QueueboardTest, ANewUserWindowShowsItsPanels) {
    ASSERT_TRUE(start([&](TLoginForm& dialog) {
        type(dialog, "WALLBOARD", "WALLBOARD");
        dialog.LoginButton->click();
    }));
    form->show();
    QTest::qWait(50);
    const int before = form->DataWindowCount;
    ASSERT_GT(before, 0);
    // The windows share the whole area, none over another.
    auto tiled = [&] {
        // `covered` grows to the rectangle that bounds all windows and must equal the area
        // exactly: two windows of 500x600 side by side bound 1000x600. Each pair is tested once
        // for overlap. An empty result means success, and any other text says what is wrong.
        const QRect area = form->MdiArea->viewport()->rect();
        QRect covered;
        std::string overlaps;
        const std::vector<TDataWindow*> all = windows();
        for (size_t i = 0; i < all.size(); ++i) {
            const QRect at = all[i]->parentWidget()->geometry();
            for (size_t j = 0; j < i; ++j)
                if (all[j]->parentWidget()->geometry().intersects(at))
                    overlaps += " " + all[i]->Model().FormCaption + " over " + all[j]->Model().FormCaption;
            covered |= at;
        }
        return covered == area ? overlaps : "a part of the area is bare" + overlaps;
    };
    // The user selection (ACD Agents, the first user), then the window's properties: cancelled
    // (the window goes again), then confirmed.
    for (const bool confirm : {false, true}) {
        // NewQueueClick() returns only after its dialogs are closed, so a timer has to operate
        // them from within. A tick with no modal dialog open finds a null pointer, both casts
        // fail, and nothing happens.
        auto* poll = new QTimer(form.get());
        poll->setInterval(10);
        int dialogs = 0;
        QObject::connect(poll, &QTimer::timeout, form.get(), [&dialogs, confirm] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* selection = dynamic_cast<TQueueSelectionForm*>(modal)) {
                ++dialogs;
                EXPECT_EQ(selection->QueueTypeComboBox->currentText(), "ACD Agents");
                ASSERT_GT(selection->QueuesListBox->count(), 0);
                selection->QueuesListBox->item(0)->setSelected(true);
                selection->OKButton->click();
            } else if (auto* properties = dynamic_cast<TPropertiesForm*>(modal)) {
                ++dialogs;
                (confirm ? properties->OKButton : properties->CancelButton)->click();
            }
        });
        poll->start();
        form->NewQueueClick(true);
        poll->stop();
        poll->deleteLater();
        // Both rounds pass through two dialogs, because the cancel comes in the second one, after
        // the user has been selected.
        EXPECT_EQ(dialogs, 2);
        // The cancelled round must return to the old count and the confirmed one must reach one
        // more. The count is waited for, as a window may go a little after its dialog.
        ASSERT_TRUE(waitFor([&] { return form->DataWindowCount == before + (confirm ? 1 : 0); }));
        QTest::qWait(100);
        EXPECT_EQ(tiled(), "") << (confirm ? "added" : "cancelled");
    }

    TDataWindow* added = form->ActiveDataWindow();
    ASSERT_NE(added, nullptr);
    // The window made last is expected to be the active one; its kind confirms that the user path
    // was taken and not the queue path.
    ASSERT_EQ(added->Model().Kind(), TWindowProperties::TKind::Agent);
    const QRect frame = added->parentWidget()->geometry();
    // Every shown panel lies whole inside the window's visible area, large enough for its title
    // and value.
    const QRect visible = added->Scroller->viewport()->rect();
    int shown = 0;
    for (int slot = 0; slot < added->Model().Panels(); ++slot) {
        const TQStatPanel& panel = added->PanelAt(slot);
        if (panel.isHidden())
            continue;
        ++shown;
        // Panel positions are relative to their parent, so they are mapped to the viewport before
        // being compared with its rectangle.
        const QRect at(panel.mapTo(added->Scroller->viewport(), QPoint(0, 0)), panel.size());
        EXPECT_TRUE(visible.contains(at) && at.width() >= 80 && at.height() >= 40)
            << slot << " at " << at.x() << "," << at.y() << " " << at.width() << "x" << at.height() << " in "
            << visible.width() << "x" << visible.height();
    }
    // Without this, a window that hides all its panels would pass the loop above unchecked.
    EXPECT_GT(shown, 0);
    // Placed in the area, as the tiling above showed.
    EXPECT_TRUE(form->MdiArea->viewport()->rect().contains(frame));
    platform::ui::saveScreenshot(*form, "new_user_window");
    form->ExitEntireApplication(false);
}

// An empty server name keeps the program from connecting first, so the dialog shows its connection
// group. "10.0.0" has only three parts and is refused as invalid, while two blanks count as no
// address at all. Neither click may send a request, and the dialog stays open for the next step.
TEST_F(QueueboardTest, TheLoginDialogChecksTheServerAndCancels) {
    context->MainSettings().ServerName.clear(); // nothing connects before the dialog
    const bool ok = start([&](TLoginForm& login) {
        EXPECT_FALSE(login.QDXConnectionGroupBox->isHidden());
        type(login, "wallboard", "wallboard");
        login.ServerAddrCheck->click();
        login.QDXServerAddrEdit->setText("10.0.0");
        login.LoginButton->click();
        login.QDXServerAddrEdit->setText("  ");
        login.LoginButton->click();
        login.CancelButton->click();
    });
    EXPECT_FALSE(ok);
    ASSERT_EQ(answers->asked().size(), 2u);
    EXPECT_EQ(answers->asked()[0].text, "Server address must be a valid IP address.");
    EXPECT_EQ(answers->asked()[1].text, "Server address must be entered.");
    EXPECT_TRUE(sim->Received().empty());
    EXPECT_FALSE(context->Session().Connected());
}

// The rule makes the simulator refuse the first login; clearing it lets the second click succeed
// in the same dialog. The two requests must carry different invoke IDs, so that an answer can be
// matched to its own attempt.
TEST_F(QueueboardTest, AFailedLoginLetsTheNextClickAskAgain) {
    sim->SetRule(serverlink::qdxrequest::ClientLogin, {cdssim::TAnswerRule::Kind::Fail, 4, {}});
    const bool ok = start([&](TLoginForm& login) {
        type(login, "wallboard", "wallboard");
        login.LoginButton->click();
        EXPECT_TRUE(login.isVisible());
        sim->ClearRules();
        login.LoginButton->click();
    });
    EXPECT_TRUE(ok);
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].text, "Login failed because : \n\rInvalid password.");
    const auto logins = of(27);
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_NE(logins[0].InvokeID, logins[1].InvokeID);
}

// With the silent rule the login gets no answer, and the click stays waiting. The cancel must
// therefore be scheduled before the click, and it runs from the events served during that wait. No
// download may follow.
TEST_F(QueueboardTest, CancelDuringAPendingLoginClosesTheDialog) {
    sim->SetRule(serverlink::qdxrequest::ClientLogin, {cdssim::TAnswerRule::Kind::Silent, 0, {}});
    const bool ok = start([&](TLoginForm& login) {
        type(login, "wallboard", "wallboard");
        QTimer::singleShot(300, &login, [&login] { login.CancelButton->click(); });
        login.LoginButton->click();
        EXPECT_FALSE(login.isVisible());
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(of(27).size(), 1u);
    EXPECT_EQ(of(60).size(), 0u);
}

// The login is answered, but the download that follows is not, so the click is still waiting when
// the timer drops the sessions after 500 ms. The wait must end with the dialog still open; start()
// then cancels it, which gives the false result. The pending invoke ID has to be back at 0.
TEST_F(QueueboardTest, ALinkLostDuringTheDownloadEndsTheWait) {
    sim->SetRule(serverlink::qdxrequest::Configuration, {cdssim::TAnswerRule::Kind::Silent, 0, {}});
    answers->push(ModalResult::Cancel); // the lost-connection box: no new login
    const bool ok = start([&](TLoginForm& login) {
        type(login, "wallboard", "wallboard");
        QTimer::singleShot(500, &login, [this] {
            for (uint64_t s : sim->Sessions())
                sim->Drop(s);
        });
        login.LoginButton->click();
        EXPECT_TRUE(login.isVisible());
    });
    EXPECT_FALSE(ok);
    ASSERT_FALSE(answers->asked().empty());
    EXPECT_EQ(answers->asked()[0].text, "Vel Server : Lost connection.");
    EXPECT_EQ(context->InvokeIDs().AgentInformationInvokeID, 0);
}

// The program itself: on a fresh data root it makes its keys and writes no value; a second
// start finds the first and ends. Neither prints anything on its way, without a runtime folder
// of the session too (as under xvfb-run or su).
TEST(QueueboardProgram, ASecondStartEndsAtOnce) {
    // Both processes get this same environment and so the same data root, which is what makes the
    // second one find the first.
    TTestFolder dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CALLPLEXA_ROOT", QString::fromStdString((dir / "root").string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("XDG_RUNTIME_DIR");
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QUEUEBOARD_PROGRAM, {});
    ASSERT_TRUE(first.waitForStarted(60'000));
    // Its instance socket and its keys, as a sanitizer build on loaded cores makes them: in a
    // minute at the most.
    const auto socket = dir / "root" / "queueboard.instance";
    // 1200 rounds of 50 ms make up the minute. qWait() serves events meanwhile, so the state of
    // the QProcess stays current.
    for (int i = 0; i < 1200 && !std::filesystem::exists(socket); ++i)
        QTest::qWait(50);
    ASSERT_TRUE(std::filesystem::exists(socket));
    const std::string settings = std::string(kWallboardKey) + "\\Application Settings";
    platform::Registry registry(platform::Registry::defaultFile());
    // Also ends early if the first program stops, instead of waiting out the minute for keys that
    // will not come.
    for (int i = 0; i < 1200 && first.state() == QProcess::Running && !registry.openKey(settings, false); ++i)
        QTest::qWait(50);
    // Started only after the first program's socket and keys have been looked for; two starts at
    // the same moment would leave open which of them is first.
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QUEUEBOARD_PROGRAM, {});
    ASSERT_TRUE(second.waitForFinished(60'000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running); // it waits in its login dialog
    EXPECT_EQ(second.readAllStandardError().toStdString(), "");
    // The first program would stay in its login dialog, so it is killed. Waiting for its end
    // before reading the error output makes sure that everything it printed is included.
    first.kill();
    first.waitForFinished(5'000);
    EXPECT_EQ(first.readAllStandardError().toStdString(), "");

    // The key must exist and yet hold no value: reaching the login dialog alone stores no
    // settings.
    ASSERT_TRUE(registry.openKey(settings, false));
    EXPECT_TRUE(registry.valueNames().empty());
}

} // namespace
} // namespace wallboard
