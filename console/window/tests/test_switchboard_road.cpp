// The operator's day against the simulated server run as its own program, as in the main job:
// the window is driven with keys and clicks only, the calls come from the server's control
// language, and a picture of the window is saved at each step. The program runs on a screen of
// 1280 × 800 (laptop_screen.json), wider than the window restored.
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <set>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cdssim/testing/european_site.h"
#include "common/controls/filter_align_edit.h"
#include "common/lists/search_list.h"
#include "console/model/call_lists.h"
#include "console/model/call_objects.h"
#include "console/model/configuration_download.h"
#include "console/model/display_objects.h"
#include "console/model/monitored_devices.h"
#include "console/model/queue_list.h"
#include "console/window/directory_panels.h"
#include "console/window/line_list_view.h"
#include "console_form_fixture.h"
#include "login_road.h"
#include "platform/text.h"
#include "platform/ui_header.h"
#include "platform/ui_text.h"
#include "serverlink/records/qdx_requests.h"

namespace console::testing {
namespace {

class SwitchboardRoadTest : public ConsoleFormTest {
protected:
    void TearDown() override {
        if (control >= 0)
            ::close(control);
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            if (!server.waitForFinished(10'000))
                server.kill();
            server.waitForFinished(5'000);
        }
        ConsoleFormTest::TearDown();
    }

    // Starts cdssim on ports it picks and connects to its control port.
    void startServer(const QString& fixture = CDSSIM_FIXTURES "/sample_site.json") {
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start(CDSSIM_PROGRAM, {"--fixture", fixture, "--port", "0", "--control-port", "0"});
        // Its first line says where it listens; a sanitizer build on loaded cores takes its time
        // to load the site, and a server that fails ends instead (waitForReadyRead returns).
        ASSERT_TRUE(server.waitForStarted(60'000));
        ASSERT_TRUE(server.waitForReadyRead(60'000));
        const QString line = QString::fromUtf8(server.readLine());
        const auto m = QRegularExpression(R"(:(\d+), control on [^:]+:(\d+))").match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        port = m.captured(1).toUInt();
        control = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(control, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(m.captured(2).toUInt()));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(control, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        timeval wait{10, 0};
        ::setsockopt(control, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    // One control command; its reply up to the "OK" (or "ERR") line.
    std::string command(const std::string& line) {
        const std::string sent = line + "\n";
        EXPECT_EQ(::send(control, sent.data(), sent.size(), 0), static_cast<ssize_t>(sent.size()));
        std::string reply;
        char buffer[4096];
        for (;;) {
            if (reply.size() >= 2 && reply.back() == '\n') {
                const size_t end = reply.rfind('\n', reply.size() - 2);
                const std::string last = reply.substr(end == std::string::npos ? 0 : end + 1);
                if (last == "OK\n" || last.rfind("ERR", 0) == 0)
                    return reply;
            }
            const ssize_t n = ::recv(control, buffer, sizeof buffer, 0);
            if (n <= 0) {
                ADD_FAILURE() << "no reply to " << line;
                return reply;
            }
            reply.append(buffer, static_cast<size_t>(n));
        }
    }

    // The picture of the window at one step, after the lists have drawn.
    void picture(const std::string& name) {
        QTest::qWait(100);
        saveScreenshot(*form, "switchboard_" + name);
    }
    // A click on the list's row: it gets the focus and selects the row.
    void clickRow(TLineListView* list, int row) {
        const QRect r = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        ASSERT_TRUE(until([&] { return list->hasFocus(); }));
    }
    TCallObject* currentCall(int row = 0) {
        TLineList& l = context->CurrentCallList;
        if (row >= l.Count())
            return nullptr;
        auto* line = dynamic_cast<TBaseCallDisplayObject*>(l.Line(row));
        return line ? line->Call : nullptr;
    }
    // A function key as the operator presses it: to the focused control.
    void functionKey(Qt::Key key) {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : form.get(), key);
    }
    // The current call of the row is connected (bounded wait).
    bool untilTalking(int row) {
        return until([&] {
            TCallObject* c = currentCall(row);
            return c && c->CallStatus == kCallStatusConnected;
        });
    }
    // The ID of the server's first call whose `calls` line holds `what`; empty when none does.
    std::string callAt(const std::string& what) {
        std::istringstream calls(command("calls"));
        for (std::string line; std::getline(calls, line);)
            if (line.find(what) != std::string::npos)
                return line.substr(0, line.find(' '));
        return std::string();
    }
    // No call in the console's lists, and none at the server.
    bool nothingUp() {
        return context->CallList.Count() == 0 && context->CurrentCallList.Count() == 0 &&
               context->HoldQueueList.Count() == 0 && command("calls") == "OK\n";
    }
    // A caller waits in Reception, and Enter on the queued call answers it.
    void answerQueued(const std::string& caller) {
        EXPECT_EQ(command("call Reception " + caller).substr(0, 5), "CALL ");
        ASSERT_TRUE(until([&] { return context->CallList.Count() == 1; })) << allLog();
        clickRow(form->CallList, 0);
        QTest::keyClick(form->CallList, Qt::Key_Return);
        ASSERT_TRUE(untilTalking(0)) << allLog();
    }
    QToolButton* toolButton(const QString& caption) {
        for (QToolButton* b : form->findChildren<QToolButton*>())
            if (b->text() == caption && b->isVisible())
                return b;
        ADD_FAILURE() << "no button " << caption.toStdString();
        return nullptr;
    }
    int currentSeconds() {
        auto* line = context->CurrentCallList.Count() > 0
                         ? dynamic_cast<TCallDisplayObject*>(context->CurrentCallList.Line(0))
                         : nullptr;
        return line ? line->QueuedMinutes * 60 + line->QueuedSeconds : -1;
    }

    // Typed key by key, as a keyboard with the letter sends it (QTest's own typing knows ASCII only).
    static void typeText(QWidget* widget, const QString& text) {
        for (const QChar c : text) {
            const auto key = static_cast<Qt::Key>(c.toUpper().unicode());
            QTest::sendKeyEvent(QTest::Press, widget, key, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, key, QString(c), Qt::NoModifier);
        }
    }
    // Logged in as the first operator, the contacts downloaded.
    void logIn() {
        ASSERT_TRUE(WriteSampleSiteSettings(*registry, port));
        ASSERT_TRUE(make(environment()));
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        ASSERT_TRUE(LogInThroughTheDialog(*form, "operator1", [](const std::function<bool()>& done) {
            return ConsoleFormTest::until(done);
        }));
        ASSERT_TRUE(until([&] { return form->StatusPanelText(2) == kContactsDownloaded; }, 30'000));
    }

    QProcess server;
    int control = -1;
    uint32_t port = 0;
};

TEST_F(SwitchboardRoadTest, AnOperatorAnswersHoldsTransfersParksClearsFindsAContactAndSeesALamp) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_TRUE(WriteSampleSiteSettings(*registry, port));
    setting("Zarazeri\\Defaults", "Allow Call Parking", "Yes");
    ASSERT_TRUE(make(environment()));
    form->resize(1280, 860);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));

    // Logged in: the server announces the operator's queues.
    ASSERT_TRUE(LogInThroughTheDialog(
        *form, "operator1", [](const std::function<bool()>& done) { return ConsoleFormTest::until(done); }));
    ASSERT_TRUE(until([&] { return form->StatusPanelText(2) == kContactsDownloaded; }, 30'000));
    ASSERT_TRUE(until([&] { return context->G_QueuesList->FindQueue("Q00000001") != nullptr; }));
    picture("1_logged_in");

    // A caller waits in Reception.
    EXPECT_EQ(command("call Reception 01134960123").substr(0, 5), "CALL ");
    ASSERT_TRUE(until([&] { return context->CallList.Count() == 1; })) << allLog();
    picture("2_queued");

    // Enter answers it: talking, and its time counts.
    clickRow(form->CallList, 0);
    QTest::keyClick(form->CallList, Qt::Key_Return);
    ASSERT_TRUE(untilTalking(0)) << allLog();
    EXPECT_EQ(context->CallList.Count(), 0);
    ASSERT_TRUE(until([&] { return currentSeconds() >= 5; })) << "the talking time counts";
    picture("3_talking");

    // Page Down holds it (it waits in the service queue); Enter on the held call retrieves it.
    clickRow(form->CurrentCallList, 0);
    QTest::keyClick(form->CurrentCallList, Qt::Key_PageDown);
    ASSERT_TRUE(until([&] {
        return context->HoldQueueList.Count() == 1 && context->CurrentCallList.Count() == 0;
    })) << allLog();
    picture("4_held");
    clickRow(form->HoldQueueList, 0);
    QTest::keyClick(form->HoldQueueList, Qt::Key_Return);
    ASSERT_TRUE(until([&] {
        TCallObject* c = currentCall();
        return c && c->CallStatus == kCallStatusConnected && context->HoldQueueList.Count() == 0;
    })) << allLog();
    picture("5_retrieved");

    // The colleague's extension and Enter consult; Complete Transfer hands the caller over and
    // the call leaves. The colleague's lamp rings, then talks, as for any call: each state it
    // shows is noted as the busy-lamp list repaints it.
    TInternalDevice* colleague = context->G_InternalDeviceList->Find("2101");
    ASSERT_NE(colleague, nullptr);
    ASSERT_FALSE(colleague->DisplayObjects.empty());
    ASSERT_TRUE(form->BusyLampList->isVisible());
    std::vector<std::string> lamp{colleague->DisplayObjects.front()->GetStateText()};
    const QMetaObject::Connection repaints =
        QObject::connect(form->BusyLampList->model(), &QAbstractItemModel::dataChanged, form.get(), [&] {
            if (const std::string now = colleague->DisplayObjects.front()->GetStateText(); now != lamp.back())
                lamp.push_back(now);
        });
    QLineEdit* dialing = form->Edit(WindowEdit::InternalDialingBox);
    ASSERT_NE(dialing, nullptr);
    QTest::mouseClick(dialing, Qt::LeftButton);
    QTest::keyClicks(dialing, "2101");
    QTest::keyClick(dialing, Qt::Key_Return);
    ASSERT_TRUE(untilTalking(1)) << allLog();
    EXPECT_TRUE(until([&] { return lamp.back() == "Talking"; })) << allLog();
    QObject::disconnect(repaints);
    EXPECT_EQ(lamp, (std::vector<std::string>{"On hook", "Ringing", "Talking"}));
    // The colleague is named from the directory, as an internal party.
    const auto* consulting = dynamic_cast<TCallDisplayObject*>(context->CurrentCallList.Line(1));
    ASSERT_NE(consulting, nullptr);
    EXPECT_EQ(consulting->CallerText.rfind("Internal Brennan", 0), 0u) << consulting->CallerText;
    picture("6_consulting");
    clickRow(form->CurrentCallList, 1);
    ASSERT_TRUE(form->ActionEnabled(WindowAction::CallControlTransferAction));
    QTest::mouseClick(toolButton("Complete Transfer"), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return context->CurrentCallList.Count() == 0; })) << allLog();
    EXPECT_NE(command("calls").find(" device 2101 01134960123"), std::string::npos) << "with the colleague";
    EXPECT_TRUE(until([&] {
        return colleague->DisplayObjects.front()->GetStateText() == "Talking" &&
               colleague->CallSnapshots.size() == 1;
    })) << "the caller's call alone";
    picture("7_transferred");

    // A second caller, answered, then parked with Home on the park device chosen below the
    // directory; Enter on that device picks the call up again.
    EXPECT_EQ(command("call Sales 02079460555").substr(0, 5), "CALL ");
    ASSERT_TRUE(until([&] { return context->CallList.Count() == 1; })) << allLog();
    clickRow(form->CallList, 0);
    QTest::keyClick(form->CallList, Qt::Key_Return);
    ASSERT_TRUE(untilTalking(0)) << allLog();
    clickRow(form->ParkedDevicesList, 0);
    clickRow(form->CurrentCallList, 0);
    QTest::keyClick(form->CurrentCallList, Qt::Key_Home);
    ASSERT_TRUE(until([&] { return context->CurrentCallList.Count() == 0; })) << allLog();
    EXPECT_NE(command("calls").find(" parked 7001 02079460555"), std::string::npos);
    picture("8_parked");
    clickRow(form->ParkedDevicesList, 1);
    clickRow(form->ParkedDevicesList, 0);
    QTest::keyClick(form->ParkedDevicesList, Qt::Key_Return);
    ASSERT_TRUE(untilTalking(0)) << allLog();
    picture("9_picked_up");

    // Enter on the talking call clears it.
    clickRow(form->CurrentCallList, 0);
    QTest::keyClick(form->CurrentCallList, Qt::Key_Return);
    ASSERT_TRUE(until([&] { return context->CurrentCallList.Count() == 0; })) << allLog();
    EXPECT_EQ(command("calls").find("02079460555"), std::string::npos) << "the server's call ended too";
    picture("10_cleared");

    // F3 and a last name typed: the internal directory finds the colleague.
    functionKey(Qt::Key_F3);
    ASSERT_TRUE(until([&] { return form->InternalDirectoryListBox->isVisible(); }));
    QLineEdit* lastName = form->Edit(WindowEdit::InternalSearch1);
    ASSERT_NE(lastName, nullptr);
    QTest::mouseClick(lastName, Qt::LeftButton);
    QTest::keyClicks(lastName, "Brennan");
    auto listed = [&](WindowList list, const std::string& last) {
        TLineList& lines = context->List(list);
        for (int i = 0; i < lines.Count(); ++i)
            if (auto* line = static_cast<TDirectoryLine*>(lines.Line(i));
                line->Object && line->Object->Text(DisplayText::LastName) == last)
                return true;
        return false;
    };
    EXPECT_TRUE(until([&] { return listed(WindowList::InternalDirectoryListBox, "Brennan"); })) << allLog();
    picture("11_found");
    // Alt+F opens the File menu from the search field too.
    QTest::keyClick(lastName, Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(until([] { return QApplication::activePopupWidget() != nullptr; }));
    if (QWidget* menu = QApplication::activePopupWidget())
        QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_TRUE(until([] { return QApplication::activePopupWidget() == nullptr; }));
    QTest::mouseClick(lastName, Qt::LeftButton);
    QTest::keyClick(lastName, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(lastName, Qt::Key_Delete);

    // F2: the busy lamps of the operator's groups; a colleague's device rings and its lamp shows it.
    functionKey(Qt::Key_F2);
    ASSERT_TRUE(until([&] { return form->BusyLampList->isVisible(); }));
    TInternalDevice* device = context->G_InternalDeviceList->Find("2102");
    ASSERT_NE(device, nullptr);
    ASSERT_FALSE(device->DisplayObjects.empty());
    EXPECT_EQ(device->DisplayObjects.front()->GetStateText(), "On hook");
    EXPECT_EQ(command("ring 2102 01134960777").substr(0, 5), "CALL ");
    EXPECT_TRUE(until([&] { return device->DisplayObjects.front()->GetStateText() == "Ringing"; }))
        << allLog();
    picture("12_lamp_ringing");
    EXPECT_EQ(command("end 2102"), "OK\n");
    EXPECT_TRUE(until([&] { return device->DisplayObjects.front()->GetStateText() == "On hook"; }));
}

// SIGTERM (as a desktop session's end sends it) during a consultation: the console ends as its
// user's exit would, without its question. The held caller goes to whom the operator consulted
// instead of staying held at a console that has gone, and the server hears the logout.
TEST_F(SwitchboardRoadTest, ASignalDuringAConsultationHandsTheHeldCallerOverAndLogsOut) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_TRUE(WriteSampleSiteSettings(*registry, port));
    ASSERT_TRUE(make(environment()));
    form->resize(1280, 860);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_TRUE(LogInThroughTheDialog(
        *form, "operator1", [](const std::function<bool()>& done) { return ConsoleFormTest::until(done); }));
    ASSERT_TRUE(until([&] { return form->StatusPanelText(2) == kContactsDownloaded; }, 30'000));
    EXPECT_EQ(command("call Reception 01134960123").substr(0, 5), "CALL ");
    ASSERT_TRUE(until([&] { return context->CallList.Count() == 1; })) << allLog();
    clickRow(form->CallList, 0);
    QTest::keyClick(form->CallList, Qt::Key_Return);
    ASSERT_TRUE(untilTalking(0)) << allLog();
    QLineEdit* dialing = form->Edit(WindowEdit::InternalDialingBox);
    ASSERT_NE(dialing, nullptr);
    QTest::mouseClick(dialing, Qt::LeftButton);
    QTest::keyClicks(dialing, "2101");
    QTest::keyClick(dialing, Qt::Key_Return);
    ASSERT_TRUE(untilTalking(1)) << allLog();
    ASSERT_NE(command("calls").find(" held "), std::string::npos) << "the caller waits on hold";
    picture("signal_consulting");

    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_TRUE(until([&] { return command("calls").find(" held ") == std::string::npos; }))
        << command("calls");
    EXPECT_NE(command("calls").find(" device 2101 01134960123"), std::string::npos) << "with the colleague";
    // What the program does once its loop has ended.
    form.reset();
    const auto loggedOut = [&] {
        std::istringstream requests(command("dump"));
        for (std::string session, code; requests >> session >> code; requests.ignore(1 << 20, '\n'))
            if (code == std::to_string(serverlink::qdxrequest::ConsoleLogout))
                return true;
        return false;
    };
    EXPECT_TRUE(until(loggedOut)) << command("dump");
}

// A blind transfer to a busy colleague through the service queue (busy-lamp calls go there, the
// colleague's phone takes a call waiting): the server brings the caller back busy, the held
// calls show it, and Re-establish camps the caller on there, who reaches the colleague once free.
TEST_F(SwitchboardRoadTest, ATransferToABusyColleagueComesBackAndReEstablishCampsItOn) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    setting("Zarazeri\\Defaults", "Send BLF calls to Service Queue", "Yes");
    setting("Zarazeri\\Defaults", "BLF Devices Have Call Waiting", "Yes");
    ASSERT_NO_FATAL_FAILURE(logIn());
    const std::string busy = command("busy 2103 02079460999");
    ASSERT_EQ(busy.substr(0, 5), "CALL ") << busy;
    ASSERT_NO_FATAL_FAILURE(answerQueued("01134960123"));
    QLineEdit* dialing = form->Edit(WindowEdit::InternalDialingBox);
    ASSERT_NE(dialing, nullptr);
    QTest::mouseClick(dialing, Qt::LeftButton);
    QTest::keyClicks(dialing, "2103");
    QTest::keyClick(dialing, Qt::Key_Return);
    QTest::keyClick(dialing, Qt::Key_Return); // at once: a blind transfer
    ASSERT_TRUE(until([&] { return context->HoldQueueList.Count() == 1; })) << command("calls") << allLog();
    auto* held = dynamic_cast<TBaseCallDisplayObject*>(context->HoldQueueList.Line(0));
    ASSERT_TRUE(held && held->Call);
    EXPECT_EQ(held->Call->ServiceQReason, "Transfer Busy");
    EXPECT_NE(command("calls").find(" held Q00000009 01134960123"), std::string::npos) << command("calls");
    picture("transfer_busy_recall");

    clickRow(form->HoldQueueList, 0);
    ASSERT_TRUE(until([&] { return form->ActionEnabled(WindowAction::CallControlReEstablishAction); }));
    QTest::mouseClick(toolButton("Re-establish"), Qt::LeftButton);
    EXPECT_TRUE(until([&] { return command("calls").find(" campon 2103 01134960123") != std::string::npos; }))
        << command("calls") << allLog();
    EXPECT_EQ(command("end " + busy.substr(5, busy.find('\n') - 5)), "OK\n");
    EXPECT_TRUE(until([&] { return command("calls").find(" device 2103 01134960123") != std::string::npos; }))
        << command("calls");
    EXPECT_TRUE(until([&] { return context->HoldQueueList.Count() == 0; })) << allLog();
}

// A server that refuses every table of the login download and then drops the link: each table
// says so in its box, and the boxes stack up; the status bar then says the console is logged out
// with no download going on. SIGTERM ends the console as File > Exit does, with its boxes open:
// the program's loop returns. (The link is dropped once the boxes are up, not at a request: when a
// request of the download's burst finds the link gone depends on the machine's pace.)
TEST_F(SwitchboardRoadTest, ASignalEndsTheConsoleWhileTheBoxesOfALostLinkAreOpen) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_EQ(command("rule 60 fail 1"), "OK\n");
    ASSERT_TRUE(WriteSampleSiteSettings(*registry, port));
    ASSERT_TRUE(make(environment()));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    platform::ui::setMessageAnswerer(nullptr); // the boxes as the program shows them
    auto openBoxes = [] {
        std::vector<std::string> texts;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                texts.push_back(box->text().toStdString());
        return texts;
    };
    QTimer::singleShot(0, form.get(), [&] {
        LogInThroughTheDialog(*form, "operator1", [](const std::function<bool()>& done) {
            return ConsoleFormTest::until(done, 10'000);
        });
    });
    // Everything below the login runs on the program's loop, which only the console's end leaves.
    const std::string kLost = "server: 127.0.0.1 connection lost. Retry log on?";
    std::vector<std::string> boxes;
    std::string panels;
    bool dropped = false, signalled = false, stuck = false;
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, form.get(), [&] {
        if (!dropped && openBoxes().size() >= 3) {
            const std::string sessions = command("sessions");
            dropped = command("drop " + sessions.substr(0, sessions.find(' '))) == "OK\n";
        } else if (dropped && !signalled && form->StatusPanelText(0) == "Logged Out." &&
                   std::ranges::count(openBoxes(), kLost) == 1) {
            boxes = openBoxes();
            panels =
                form->StatusPanelText(0) + "|" + form->StatusPanelText(1) + "|" + form->StatusPanelText(2);
            saveScreenshot(*form, "switchboard_lost_link_boxes");
            signalled = true;
            ASSERT_EQ(::raise(SIGTERM), 0);
            elapsed.restart();
        } else if (elapsed.elapsed() > 30'000 && !stuck) {
            // The console did not end: the boxes go so that the test can.
            stuck = true;
            platform::ui::endMessageBoxes();
            QCoreApplication::exit(1);
        }
    });
    watch.start(20);
    EXPECT_EQ(loop.runProgram(), 0) << "the console ended";
    watch.stop();
    EXPECT_FALSE(stuck) << "the console still ran 30 s after the signal, with its boxes open";
    ASSERT_TRUE(dropped) << allLog();
    ASSERT_TRUE(signalled) << allLog();
    // The lost link's question above the tables' boxes.
    EXPECT_GE(boxes.size(), 4u);
    for (const std::string& box : boxes)
        EXPECT_TRUE(box == kLost || box.rfind("Error retrieving ", 0) == 0)
            << ::testing::PrintToString(boxes);
    EXPECT_EQ(panels, "Logged Out.|Not Ready.|");
    EXPECT_TRUE(
        logged("\"TConsoleForm.EndOnSignal\",\"Ended from outside: the exit without its questions\""));
}

// The operator's own lamp (2001, in the busy-lamp field) follows the operator's calls as a
// colleague's does: ringing and talking for a caller answered, held while the consultation rings,
// talking once the colleague answers, held again when the colleague hangs up, and dark once the
// caller has gone. Each state is noted as the busy-lamp list repaints it.
TEST_F(SwitchboardRoadTest, TheOperatorsOwnLampFollowsTheOperatorsCalls) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(logIn());
    ASSERT_TRUE(until([&] { return form->BusyLampList->isVisible(); }));
    TInternalDevice* own = context->G_InternalDeviceList->Find("2001");
    ASSERT_NE(own, nullptr);
    ASSERT_FALSE(own->DisplayObjects.empty());
    const TDisplayObject& lamp = *own->DisplayObjects.front();
    std::vector<int32_t> states{lamp.State};
    const QMetaObject::Connection repaints =
        QObject::connect(form->BusyLampList->model(), &QAbstractItemModel::dataChanged, form.get(), [&] {
            if (lamp.State != states.back())
                states.push_back(lamp.State);
        });
    constexpr int32_t kDark = -1, kRinging = 3, kTalking = 5, kHeld = 10;
    EXPECT_EQ(states.back(), kDark);

    EXPECT_EQ(command("call Reception 01134960123").substr(0, 5), "CALL ");
    ASSERT_TRUE(until([&] { return context->CallList.Count() == 1; })) << allLog();
    clickRow(form->CallList, 0);
    QTest::keyClick(form->CallList, Qt::Key_Return);
    ASSERT_TRUE(untilTalking(0)) << allLog();
    EXPECT_TRUE(until([&] { return states.back() == kTalking; }));
    QLineEdit* dialing = form->Edit(WindowEdit::InternalDialingBox);
    ASSERT_NE(dialing, nullptr);
    QTest::mouseClick(dialing, Qt::LeftButton);
    QTest::keyClicks(dialing, "2101");
    QTest::keyClick(dialing, Qt::Key_Return);
    ASSERT_TRUE(untilTalking(1)) << allLog();
    EXPECT_TRUE(until([&] { return states.back() == kTalking && states.size() >= 5; }))
        << ::testing::PrintToString(states);
    picture("own_lamp_consulting");

    // The colleague hangs up: the caller alone is left, held at 2001.
    const std::string consultation = callAt(" 2001 2101");
    ASSERT_FALSE(consultation.empty()) << command("calls");
    EXPECT_EQ(command("end " + consultation), "OK\n");
    EXPECT_TRUE(until([&] { return states.back() == kHeld && context->CurrentCallList.Count() == 1; }))
        << ::testing::PrintToString(states);
    picture("own_lamp_held");
    const std::string caller = callAt(" 01134960123");
    ASSERT_FALSE(caller.empty()) << command("calls");
    EXPECT_EQ(command("end " + caller), "OK\n");
    EXPECT_TRUE(until([&] { return states.back() == kDark; })) << ::testing::PrintToString(states);
    QObject::disconnect(repaints);
    EXPECT_EQ(states, (std::vector<int32_t>{kDark, kRinging, kTalking, kHeld, kTalking, kHeld, kDark}));
}

// A consultation finds the colleague busy: the dialling box says so and Campon (Insert, or the
// tool bar's button) camps the caller on there: the busy consultation is cleared, the caller
// goes through the service queue to the busy device and waits there until the device frees,
// then rings there; a caller who hangs up while camped on leaves the console. Then the next
// caller is answered by Enter.
TEST_F(SwitchboardRoadTest, ACallerCampsOnABusyColleagueAndReachesThemWhenTheyAreFree) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(logIn());
    const auto listed = [&](const std::string& what) {
        return command("calls").find(what) != std::string::npos;
    };
    QLineEdit* dialing = form->Edit(WindowEdit::InternalDialingBox);
    ASSERT_NE(dialing, nullptr);
    struct Way {
        const char* name;
        bool button;     // the Campon button, else Insert
        bool callerGoes; // the caller hangs up while camped on, else the colleague frees
    };
    for (const Way way : {Way{"insert", false, false}, Way{"button", true, true}}) {
        SCOPED_TRACE(way.name);
        const std::string cli = way.button ? "01134960222" : "01134960111";
        const std::string busy = command("busy 2103 02079460999");
        ASSERT_EQ(busy.substr(0, 5), "CALL ") << busy;
        const std::string busyCall = busy.substr(5, busy.find('\n') - 5);
        ASSERT_NO_FATAL_FAILURE(answerQueued(cli));
        QTest::mouseClick(dialing, Qt::LeftButton);
        QTest::keyClicks(dialing, "2103");
        QTest::keyClick(dialing, Qt::Key_Return);
        ASSERT_TRUE(until([&] {
            return dialing->text() == "Busy" && form->ActionEnabled(WindowAction::CallControlCamponAction);
        })) << allLog();
        ASSERT_EQ(context->CurrentCallList.Count(), 2);
        EXPECT_TRUE(listed(" busy 2001 2103")) << command("calls");
        picture(std::string("campon_") + way.name + "_busy");

        if (way.button) {
            QTest::mouseClick(toolButton("Campon"), Qt::LeftButton);
        } else {
            clickRow(form->CurrentCallList, 1);
            QTest::keyClick(form->CurrentCallList, Qt::Key_Insert);
        }
        ASSERT_TRUE(until([&] { return listed(" campon 2103 " + cli); })) << command("calls") << allLog();
        EXPECT_TRUE(until([&] { return context->CurrentCallList.Count() == 0; })) << allLog();
        EXPECT_FALSE(listed(" busy 2001 2103")) << "the busy consultation is cleared";
        picture(std::string("campon_") + way.name + "_camped_on");

        if (way.callerGoes) {
            EXPECT_EQ(command("end " + callAt(" " + cli)), "OK\n");
            EXPECT_TRUE(until([&] {
                return context->HoldQueueList.Count() == 0 && context->CurrentCallList.Count() == 0 &&
                       !listed(cli);
            })) << allLog();
            EXPECT_EQ(command("end " + busyCall), "OK\n");
        } else {
            EXPECT_EQ(command("end " + busyCall), "OK\n");
            EXPECT_TRUE(until([&] { return listed(" device 2103 " + cli); })) << command("calls");
            EXPECT_TRUE(until([&] { return context->HoldQueueList.Count() == 0; })) << allLog();
            EXPECT_EQ(command("end 2103"), "OK\n");
        }
        EXPECT_TRUE(until([&] { return command("calls") == "OK\n"; })) << command("calls");
    }

    // The operator goes on: the next caller is answered by Enter.
    ASSERT_NO_FATAL_FAILURE(answerQueued("01134960333"));
}

// A caller hangs up (`end`) in each state the operator's road reaches; the console lets the call
// go as the server does, and the operator goes on: Enter answers the next queued call, which then
// clears. Once all have gone, a typed extension is dialled and File > Exit ends the program.
TEST_F(SwitchboardRoadTest, ACallerWhoHangsUpAnywhereLeavesNothingBehindAndTheOperatorGoesOn) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    setting("Zarazeri\\Defaults", "Allow Call Parking", "Yes");
    ASSERT_NO_FATAL_FAILURE(logIn());
    QLineEdit* dialing = form->Edit(WindowEdit::InternalDialingBox);
    ASSERT_NE(dialing, nullptr);
    const auto consult = [&](const std::string& colleague) {
        QTest::mouseClick(dialing, Qt::LeftButton);
        QTest::keyClicks(dialing, QString::fromStdString(colleague));
        QTest::keyClick(dialing, Qt::Key_Return);
        ASSERT_TRUE(until([&] { return currentCall(1) != nullptr; })) << allLog();
    };
    enum class At {
        Queued,
        Talking,
        HeldByPageDown,
        Parked,
        ConsultTalking,
        ColleagueGoneFirst,
        ConsultBusy
    };
    struct Case {
        const char* name;
        At at;
    };
    const Case cases[] = {
        {"queued", At::Queued},
        {"talking", At::Talking},
        {"held by Page Down", At::HeldByPageDown},
        {"parked", At::Parked},
        {"held for a consultation, the colleague talking", At::ConsultTalking},
        {"held for a consultation, the colleague gone first", At::ColleagueGoneFirst},
        {"held for a consultation to a busy colleague", At::ConsultBusy},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string caller = "011349601" + std::to_string(10 + n++);
        if (c.at == At::Queued) {
            EXPECT_EQ(command("call Reception " + caller).substr(0, 5), "CALL ");
            ASSERT_TRUE(until([&] { return context->CallList.Count() == 1; })) << allLog();
        } else {
            ASSERT_NO_FATAL_FAILURE(answerQueued(caller));
        }
        if (c.at == At::HeldByPageDown) {
            clickRow(form->CurrentCallList, 0);
            QTest::keyClick(form->CurrentCallList, Qt::Key_PageDown);
            ASSERT_TRUE(until([&] { return context->HoldQueueList.Count() == 1; })) << allLog();
        } else if (c.at == At::Parked) {
            clickRow(form->ParkedDevicesList, 0);
            clickRow(form->CurrentCallList, 0);
            QTest::keyClick(form->CurrentCallList, Qt::Key_Home);
            ASSERT_TRUE(until([&] { return callAt(" parked 7001 ") != ""; })) << allLog();
        } else if (c.at == At::ConsultTalking || c.at == At::ColleagueGoneFirst) {
            ASSERT_NO_FATAL_FAILURE(consult("2101"));
            ASSERT_TRUE(untilTalking(1)) << allLog();
            if (c.at == At::ColleagueGoneFirst) {
                EXPECT_EQ(command("end 2101"), "OK\n");
                ASSERT_TRUE(until([&] { return context->CurrentCallList.Count() == 1; })) << allLog();
            }
        } else if (c.at == At::ConsultBusy) {
            EXPECT_EQ(command("busy 2103 01134960999").substr(0, 5), "CALL ");
            ASSERT_NO_FATAL_FAILURE(consult("2103"));
            ASSERT_TRUE(until([&] { return currentCall(1) && currentCall(1)->CallFailed; })) << allLog();
        }
        picture("hang_up_" + std::to_string(n) + "_before");
        const std::string id = callAt(" " + caller);
        ASSERT_FALSE(id.empty()) << command("calls");
        EXPECT_EQ(command("end " + id), "OK\n");
        // The caller's line goes; what the operator made for the caller follows its own end.
        EXPECT_TRUE(until([&] {
            for (int row = 0; row < context->CurrentCallList.Count(); ++row)
                if (currentCall(row) && currentCall(row)->CLI == caller)
                    return false;
            return context->CallList.Count() == 0 && context->HoldQueueList.Count() == 0;
        })) << allLog();
        picture("hang_up_" + std::to_string(n) + "_after");
        if (c.at == At::ConsultTalking) {
            ASSERT_EQ(context->CurrentCallList.Count(), 1) << "the consultation goes on";
            EXPECT_EQ(command("end 2101"), "OK\n");
        } else if (c.at == At::ConsultBusy) {
            ASSERT_EQ(context->CurrentCallList.Count(), 1) << "the busy consultation stays to be cleared";
            clickRow(form->CurrentCallList, 0);
            ASSERT_TRUE(form->ActionEnabled(WindowAction::CallControlClearAction));
            QTest::mouseClick(toolButton("Clear"), Qt::LeftButton);
            EXPECT_EQ(command("end 2103"), "OK\n");
        }
        EXPECT_TRUE(until([&] { return nothingUp(); })) << command("calls") << allLog();

        // The operator goes on: Enter answers the next caller, and Enter on it clears it.
        ASSERT_NO_FATAL_FAILURE(answerQueued("02079460" + std::to_string(100 + n)));
        clickRow(form->CurrentCallList, 0);
        QTest::keyClick(form->CurrentCallList, Qt::Key_Return);
        EXPECT_TRUE(until([&] { return nothingUp(); })) << command("calls") << allLog();
    }

    // A typed extension is dialled; once it has gone, File > Exit ends the program.
    QTest::mouseClick(dialing, Qt::LeftButton);
    QTest::keyClicks(dialing, "2102");
    QTest::keyClick(dialing, Qt::Key_Return);
    EXPECT_TRUE(until([&] { return callAt(" 2001 2102") != "" && context->CurrentCallList.Count() == 1; }))
        << command("calls") << allLog();
    EXPECT_EQ(command("end 2102"), "OK\n");
    EXPECT_TRUE(until([&] { return nothingUp(); })) << command("calls") << allLog();
    answers.push(platform::ui::ModalResult::Yes);
    EXPECT_TRUE(form->close());
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(answers.asked()[0].text, "Are you sure you want to exit Vorazuz Edivaruz.");
}

// While the consulted colleague still rings (a site whose colleagues ring for ten minutes), the
// caller hangs up: held for a consultation, and held for a conference being set up. The caller's
// line goes at once; the consultation rings on until the operator clears it, and then the next
// queued call is answered by Enter. A caller handed over by Complete Transfer meanwhile rings at
// the colleague's, where its end leaves nothing at the operator's.
TEST_F(SwitchboardRoadTest, ACallerWhoHangsUpWhileTheColleagueRingsGoesAtOnce) {
    nlohmann::json site;
    {
        std::ifstream in(CDSSIM_FIXTURES "/sample_site.json", std::ios::binary);
        site = nlohmann::json::parse(in);
    }
    site["server"]["ringMs"] = 600'000;
    const std::string path = (root / "slow_ring_site.json").string();
    std::ofstream(path, std::ios::binary) << site.dump(1);
    ASSERT_NO_FATAL_FAILURE(startServer(QString::fromStdString(path)));
    ASSERT_NO_FATAL_FAILURE(logIn());
    QLineEdit* dialing = form->Edit(WindowEdit::InternalDialingBox);
    ASSERT_NE(dialing, nullptr);
    for (const char* button : {"", "Start Conference"}) {
        SCOPED_TRACE(*button ? button : "Enter: a consultation");
        const std::string caller = *button ? "01134960126" : "01134960125";
        ASSERT_NO_FATAL_FAILURE(answerQueued(caller));
        clickRow(form->CurrentCallList, 0);
        QTest::mouseClick(dialing, Qt::LeftButton);
        QTest::keyClicks(dialing, "2101");
        if (*button) {
            ASSERT_TRUE(
                until([&] { return form->ActionEnabled(WindowAction::CallControlStartConferenceAction); }));
            QTest::mouseClick(toolButton(button), Qt::LeftButton);
        } else {
            QTest::keyClick(dialing, Qt::Key_Return);
        }
        ASSERT_TRUE(until([&] {
            return currentCall(1) && currentCall(1)->CallStatus == kCallStatusAlerting;
        })) << allLog();
        const std::string id = callAt(" " + caller);
        ASSERT_FALSE(id.empty()) << command("calls");
        EXPECT_NE(command("calls").find(" held 2001 " + caller), std::string::npos)
            << "held at the operator's";
        EXPECT_NE(command("calls").find(" ringing 2001 2101"), std::string::npos) << "the colleague rings";
        EXPECT_EQ(command("end " + id), "OK\n");
        ASSERT_TRUE(until([&] { return context->CurrentCallList.Count() == 1; })) << allLog();
        EXPECT_EQ(currentCall(0)->CallStatus, kCallStatusAlerting) << "the consultation rings on";
        picture(std::string("hang_up_while_ringing_") + (*button ? "conference" : "consultation"));
        clickRow(form->CurrentCallList, 0);
        ASSERT_TRUE(form->ActionEnabled(WindowAction::CallControlClearAction));
        QTest::mouseClick(toolButton("Clear"), Qt::LeftButton);
        EXPECT_TRUE(until([&] { return nothingUp(); })) << command("calls") << allLog();
        ASSERT_NO_FATAL_FAILURE(answerQueued("02079460666"));
        clickRow(form->CurrentCallList, 0);
        QTest::keyClick(form->CurrentCallList, Qt::Key_Return);
        EXPECT_TRUE(until([&] { return nothingUp(); })) << command("calls") << allLog();
    }

    // Complete Transfer while the colleague rings: the caller rings there in turn and has left the
    // operator; hanging up there ends the colleague's ringing.
    ASSERT_NO_FATAL_FAILURE(answerQueued("01134960127"));
    clickRow(form->CurrentCallList, 0);
    QTest::mouseClick(dialing, Qt::LeftButton);
    QTest::keyClicks(dialing, "2101");
    QTest::keyClick(dialing, Qt::Key_Return);
    ASSERT_TRUE(until([&] { return currentCall(1) && currentCall(1)->CallStatus == kCallStatusAlerting; }));
    clickRow(form->CurrentCallList, 1);
    ASSERT_TRUE(form->ActionEnabled(WindowAction::CallControlTransferAction));
    QTest::mouseClick(toolButton("Complete Transfer"), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return context->CurrentCallList.Count() == 0; })) << allLog();
    TInternalDevice* colleague = context->G_InternalDeviceList->Find("2101");
    ASSERT_TRUE(colleague && !colleague->DisplayObjects.empty());
    EXPECT_TRUE(until([&] { return colleague->DisplayObjects.front()->GetStateText() == "Ringing"; }));
    EXPECT_NE(command("calls").find(" device 2101 01134960127"), std::string::npos) << command("calls");
    EXPECT_EQ(command("end 2101"), "OK\n");
    EXPECT_TRUE(until([&] { return colleague->DisplayObjects.front()->GetStateText() == "On hook"; }));
    EXPECT_TRUE(until([&] { return nothingUp(); })) << command("calls") << allLog();
    ASSERT_NO_FATAL_FAILURE(answerQueued("02079460667"));
}

// Start Conference with a colleague's extension typed, then Conference once the colleague has
// answered: the caller, the colleague and the operator talk together. The lines say so (the held
// caller's is the conference's controller, the colleague's its party) and the lamps show both
// calls talking; when either party hangs up, the other talks on with the operator, and the
// operator goes on to the next caller.
TEST_F(SwitchboardRoadTest, StartConferenceThenConferenceJoinsThreeAndEitherPartyMayLeave) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(logIn());
    ASSERT_TRUE(until([&] { return form->BusyLampList->isVisible(); }));
    QLineEdit* dialing = form->Edit(WindowEdit::InternalDialingBox);
    ASSERT_NE(dialing, nullptr);
    TInternalDevice* colleague = context->G_InternalDeviceList->Find("2102");
    TInternalDevice* own = context->G_InternalDeviceList->Find("2001");
    ASSERT_TRUE(colleague && own && !colleague->DisplayObjects.empty() && !own->DisplayObjects.empty());
    const auto line = [&](int row) {
        return row < context->CurrentCallList.Count()
                   ? dynamic_cast<TCallDisplayObject*>(context->CurrentCallList.Line(row))
                   : nullptr;
    };
    for (const bool callerLeaves : {true, false}) {
        SCOPED_TRACE(callerLeaves ? "the caller hangs up" : "the colleague hangs up");
        const std::string caller = callerLeaves ? "01134960123" : "01134960124";
        ASSERT_NO_FATAL_FAILURE(answerQueued(caller));
        clickRow(form->CurrentCallList, 0);
        QTest::mouseClick(dialing, Qt::LeftButton);
        QTest::keyClicks(dialing, "2102");
        ASSERT_TRUE(
            until([&] { return form->ActionEnabled(WindowAction::CallControlStartConferenceAction); }));
        QTest::mouseClick(toolButton("Start Conference"), Qt::LeftButton);
        ASSERT_TRUE(untilTalking(1)) << allLog();
        EXPECT_NE(command("calls").find(" held 2001 " + caller), std::string::npos) << command("calls");
        EXPECT_EQ(line(0)->StateText, "Held");
        picture(std::string("conference_set_up_") + (callerLeaves ? "1" : "2"));

        clickRow(form->CurrentCallList, 1);
        ASSERT_TRUE(until([&] { return form->ActionEnabled(WindowAction::CallControlConferenceAction); }))
            << allLog();
        QTest::mouseClick(toolButton("Conference"), Qt::LeftButton);
        ASSERT_TRUE(until([&] {
            return currentCall(0) && currentCall(0)->ConferenceController && currentCall(1) &&
                   currentCall(1)->ConferenceParty;
        })) << allLog();
        EXPECT_TRUE(until([&] {
            return line(0)->StateText == "Conference Controller" && line(1)->StateText == "Conference";
        })) << line(0)->StateText
            << " / " << line(1)->StateText;
        EXPECT_EQ(line(0)->Number, "2001") << "the operator's own extension";
        const std::string calls = command("calls");
        EXPECT_NE(calls.find(" talking 2001 " + caller), std::string::npos) << calls;
        EXPECT_NE(calls.find(" talking 2001 2102"), std::string::npos) << calls;
        EXPECT_TRUE(until([&] { return colleague->DisplayObjects.front()->GetStateText() == "Talking"; }));
        picture(std::string("conference_joined_") + (callerLeaves ? "1" : "2"));

        if (callerLeaves) {
            const std::string callerId = callAt(" " + caller);
            ASSERT_FALSE(callerId.empty()) << command("calls");
            EXPECT_EQ(command("end " + callerId), "OK\n");
        } else {
            EXPECT_EQ(command("end 2102"), "OK\n");
        }
        // The one left talks with the operator, in a conference no more.
        const std::string left = callerLeaves ? "2102" : caller;
        ASSERT_TRUE(until([&] {
            TCallObject* c = currentCall(0);
            return context->CurrentCallList.Count() == 1 && c && c->CallStatus == kCallStatusConnected &&
                   !c->ConferenceController && !c->ConferenceParty && line(0)->StateText == "Talking";
        })) << allLog();
        EXPECT_NE(command("calls").find(" talking 2001 " + left), std::string::npos) << command("calls");
        EXPECT_TRUE(until([&] {
            return colleague->DisplayObjects.front()->GetStateText() ==
                   (callerLeaves ? "Talking" : "On hook");
        }));
        picture(std::string("conference_left_") + (callerLeaves ? "1" : "2"));
        clickRow(form->CurrentCallList, 0);
        ASSERT_TRUE(form->ActionEnabled(WindowAction::CallControlClearAction));
        QTest::keyClick(form->CurrentCallList, Qt::Key_Return);
        EXPECT_TRUE(until([&] { return nothingUp(); })) << command("calls") << allLog();
        EXPECT_TRUE(until([&] { return own->DisplayObjects.front()->State == -1; })) << "the own lamp dark";
    }
    ASSERT_NO_FATAL_FAILURE(answerQueued("02079460555"));
}

// The busy-lamp field at the window's first size: every lamp in last-name order (then first
// name), each line with room for its number and name; the last name typed selects that
// contact, and the menus take their letters from the search field.
TEST_F(SwitchboardRoadTest, TheBusyLampFieldShowsEveryNameInOrderAndTheMenusTakeTheirLetters) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_TRUE(WriteSampleSiteSettings(*registry, port));
    ASSERT_TRUE(make(environment()));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_TRUE(LogInThroughTheDialog(
        *form, "operator1", [](const std::function<bool()>& done) { return ConsoleFormTest::until(done); }));
    ASSERT_TRUE(until([&] { return form->StatusPanelText(2) == kContactsDownloaded; }, 30'000));
    functionKey(Qt::Key_F2);
    ASSERT_TRUE(until([&] { return form->BusyLampList->isVisible(); }));

    TLineList& lamps = context->BusyLampList;
    ASSERT_GT(lamps.Count(), 20);
    const QFontMetrics metrics(form->BusyLampList->font());
    const int columnWidth = form->BusyLampList->gridSize().width();
    auto object = [&](int row) { return static_cast<TDirectoryLine*>(lamps.Line(row))->Object; };
    for (int row = 0; row < lamps.Count(); ++row) {
        const TDisplayObject* line = object(row);
        const std::string last(line->Text(DisplayText::LastName)), first(line->Text(DisplayText::FirstName));
        const std::string text = std::string(platform::trim(line->GetNumber())) + " " + last + " " + first;
        SCOPED_TRACE(text);
        if (row > 0) {
            const TDisplayObject* before = object(row - 1);
            const int c = AnsiCompareText(before->Text(DisplayText::LastName), last);
            EXPECT_TRUE(c < 0 ||
                        (c == 0 && AnsiCompareText(before->Text(DisplayText::FirstName), first) <= 0));
        }
        // The line's pictures take five slots after the column's margin; the text the rest.
        EXPECT_LE(16 + 5 * 18 + metrics.horizontalAdvance(QString::fromStdString(text)), columnWidth);
    }

    QLineEdit* lastName = form->Edit(WindowEdit::BusyLampSearch1);
    ASSERT_NE(lastName, nullptr);
    ASSERT_NO_FATAL_FAILURE(activate(lastName));
    QTest::keyClicks(lastName, "Patel");
    EXPECT_TRUE(until([&] {
        const int at = lamps.View().ItemIndex();
        return at >= 0 && at < lamps.Count() && object(at)->Text(DisplayText::LastName) == "Patel";
    })) << "the selection is row "
        << lamps.View().ItemIndex();
    picture("busy_lamp_field");

    bool preferences = false;
    form->OptionsPreferences = [&preferences] { preferences = true; };
    QTest::keyClick(lastName, Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(until([] { return QApplication::activePopupWidget() != nullptr; }));
    // As on a desktop, where the open menu has the keyboard: its window has the focus.
    QWindow* menu = QApplication::activePopupWidget()->windowHandle();
    ASSERT_NE(menu, nullptr);
    menu->requestActivate();
    ASSERT_TRUE(until([menu] { return QGuiApplication::focusWindow() == menu; }));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_P);
    EXPECT_TRUE(until([&] { return preferences; }));
    EXPECT_EQ(platform::ui::fromQt(lastName->text()), "Patel") << "the letter went to the menu";
    if (QWidget* open = QApplication::activePopupWidget())
        QTest::keyClick(open, Qt::Key_Escape);
}

// The busy-lamp field through the resizes a window manager delivers: logged in maximised,
// restored, maximised again. After each, without another key, every lamp's column has room for
// its number and name, no column is cut by the list's right edge, and the header's sections are
// as wide as the columns, those over the whole columns on screen headed by their letters.
TEST_F(SwitchboardRoadTest, EveryBusyLampShowsItsNumberAndNameAfterEachResize) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_GT(screen.width(), 1000 + 100) << "the screen must be wider than the restored window";
    ASSERT_GT(screen.height(), 640 + 100);
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_TRUE(WriteSampleSiteSettings(*registry, port));
    ASSERT_TRUE(make(environment()));
    form->resize(1000, 640);
    form->showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_TRUE(LogInThroughTheDialog(
        *form, "operator1", [](const std::function<bool()>& done) { return ConsoleFormTest::until(done); }));
    ASSERT_TRUE(until([&] { return form->StatusPanelText(2) == kContactsDownloaded; }, 30'000));

    TLineListView& list = *form->BusyLampList;
    TLineList& lamps = context->BusyLampList;
    platform::ui::HeaderControl& header = *form->DirectoryPanel(0).Header;
    const QFontMetrics metrics(list.font());
    // The lamps whose column is too narrow for their number and name, and those cut by the
    // list's right edge (the columns past it are scrolled to).
    struct Lamps {
        std::string narrow, cut;
        int shown = 0;
    };
    auto lampsNow = [&] {
        Lamps out;
        const int width = list.viewport()->width();
        for (int row = 0; row < lamps.Count(); ++row) {
            const TDisplayObject* line = static_cast<TDirectoryLine*>(lamps.Line(row))->Object;
            const std::string text = std::string(platform::trim(line->GetNumber())) + " " +
                                     std::string(line->Text(DisplayText::LastName)) + " " +
                                     std::string(line->Text(DisplayText::FirstName));
            const QRect r = list.visualRect(list.model()->index(row, 0));
            if (16 + 5 * 18 + metrics.horizontalAdvance(QString::fromStdString(text)) > r.width())
                out.narrow += text + "; ";
            if (r.right() >= width && r.left() < width)
                out.cut += text + "; ";
            out.shown += r.right() < width ? 1 : 0;
        }
        return out;
    };
    auto columnsFill = [&] {
        const int width = list.viewport()->width(), column = list.gridSize().width();
        return column > 0 && width - (width / column) * column < std::max(1, width / column);
    };
    // After each state the window manager gives, the list's own delayed layout runs; a layout
    // for another width never settles.
    auto settled = [&](const std::string& step) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(until([&] { return lamps.Count() > 20 && columnsFill() && lampsNow().cut.empty(); }))
            << "laid out for the list's width";
        saveScreenshot(*form->DirectoryPanel(0).Panel, "busy_lamps_" + step);
        ASSERT_TRUE(list.isVisible());
        const int width = list.viewport()->width();
        const int column = list.gridSize().width();
        ASSERT_GT(column, 0);
        const Lamps now = lampsNow();
        EXPECT_EQ(now.narrow, "") << "too narrow for their number and name, in columns of " << column;
        EXPECT_EQ(now.cut, "") << "cut by the right edge of a list " << width << " wide, in columns of "
                               << column;
        EXPECT_GT(now.shown, 0);
        const int whole = width / column;
        EXPECT_TRUE(columnsFill()) << width << " wide, in columns of " << column;
        ASSERT_GE(header.sectionCount(), whole);
        for (int s = 0; s < header.sectionCount(); ++s)
            EXPECT_EQ(header.sectionWidth(s), column) << s;
        for (int s = 0; s < whole; ++s)
            if (s * (list.viewport()->height() / list.gridSize().height()) < lamps.Count())
                EXPECT_NE(header.section(s).text, "") << "column " << s << " is headed by its letters";
    };
    auto becomes = [&](Qt::WindowState state, const std::string& step) {
        if (state == Qt::WindowMaximized)
            form->showMaximized();
        else
            form->showNormal();
        ASSERT_TRUE(until([&] {
            const QSize size = form->size();
            return state == Qt::WindowMaximized ? size.width() > 1000 + 100 : size == QSize(1000, 640);
        })) << form->width()
            << "x" << form->height();
        settled(step);
    };
    ASSERT_TRUE(until([&] { return form->width() > 1000 + 100; }));
    settled("1_logged_in_maximised");
    becomes(Qt::WindowNoState, "2_restored");
    becomes(Qt::WindowMaximized, "3_maximised_again");
}

// A site's European names reach the window as the suite's text: the busy lamps, the directory
// and the queue list show them, and the letters typed in a search find them.
TEST_F(SwitchboardRoadTest, EuropeanNamesAreShownAndFoundByTheLettersTyped) {
    const std::string site = (root / "european_site.json").string();
    cdssim::testing::writeEuropeanSite(CDSSIM_FIXTURES "/sample_site.json", site);
    ASSERT_NO_FATAL_FAILURE(startServer(QString::fromStdString(site)));
    ASSERT_NO_FATAL_FAILURE(logIn());
    auto lastNames = [&](WindowList list) {
        std::set<std::string> names;
        TLineList& lines = context->List(list);
        for (int i = 0; i < lines.Count(); ++i)
            if (auto* line = static_cast<TDirectoryLine*>(lines.Line(i)); line->Object)
                names.insert(std::string(line->Object->Text(DisplayText::LastName)));
        return names;
    };
    auto selected = [&](WindowList list) {
        TLineList& lines = context->List(list);
        const int at = lines.View().ItemIndex();
        auto* line = at >= 0 && at < lines.Count() ? static_cast<TDirectoryLine*>(lines.Line(at)) : nullptr;
        return line && line->Object ? std::string(line->Object->Text(DisplayText::LastName)) : std::string();
    };

    functionKey(Qt::Key_F2);
    ASSERT_TRUE(until([&] { return form->BusyLampList->isVisible(); }));
    const std::set<std::string> lamps = lastNames(WindowList::BusyLampList);
    for (const auto& n : platform::testing::kEuropeanNames)
        EXPECT_EQ(lamps.count(n.windows1252), 1u) << n.utf8;
    QLineEdit* lampSearch = form->Edit(WindowEdit::BusyLampSearch1);
    ASSERT_NE(lampSearch, nullptr);
    ASSERT_NO_FATAL_FAILURE(activate(lampSearch));
    typeText(lampSearch, QString::fromUtf8("M\xc3\xbc"));
    EXPECT_TRUE(until([&] { return selected(WindowList::BusyLampList) == "M\xfcller"; }))
        << selected(WindowList::BusyLampList);
    picture("european_busy_lamps");

    functionKey(Qt::Key_F3);
    ASSERT_TRUE(until([&] { return form->InternalDirectoryListBox->isVisible(); }));
    const std::set<std::string> listed = lastNames(WindowList::InternalDirectoryListBox);
    for (const auto& n : platform::testing::kEuropeanNames)
        EXPECT_EQ(listed.count(n.windows1252), 1u) << n.utf8;
    QLineEdit* directorySearch = form->Edit(WindowEdit::InternalSearch1);
    ASSERT_NE(directorySearch, nullptr);
    QTest::mouseClick(directorySearch, Qt::LeftButton);
    typeText(directorySearch, QString::fromUtf8("M\xc3\xbc"));
    EXPECT_TRUE(until([&] { return selected(WindowList::InternalDirectoryListBox) == "M\xfcller"; }))
        << selected(WindowList::InternalDirectoryListBox);
    picture("european_directory");

    std::set<std::string> queueNames;
    TLineList& queues = context->QueuesListBox;
    for (int i = 0; i < queues.Count(); ++i)
        if (auto* q = dynamic_cast<TQueueLine*>(queues.Line(i)); q && q->Queue)
            queueNames.insert(q->Queue->Name);
    EXPECT_EQ(queueNames.count(cdssim::testing::kEuropeanQueue), 1u) << ::testing::PrintToString(queueNames);
}

} // namespace
} // namespace console::testing
