#include "loop_contract.h"
#include "platform/ui_loop.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

using namespace platform;
using platform::loop_tests::spin;
using platform::ui::QtLoop;

namespace platform::loop_tests {
INSTANTIATE_TYPED_TEST_SUITE_P(QtLoop, LoopContract, QtLoop);
} // namespace platform::loop_tests

TEST(QtLoop, ATaskThatProcessesMessagesKeepsTheOrderOfTheRest) {
    QtLoop loop;
    std::vector<int> seen;
    loop.post([&] {
        seen.push_back(1);
        loop.post([&] { seen.push_back(4); });
        loop.processPendingOnce(tickCount()); // a "process messages" wait inside a task
    });
    loop.post([&] { seen.push_back(2); });
    loop.post([&] { seen.push_back(3); });
    ASSERT_TRUE(spin(loop, [&] { return seen.size() == 4; }));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
}

TEST(QtLoop, PostedWorkRunsInsideAModalDialog) {
    QtLoop loop;
    QDialog dialog;
    bool ranInside = false;
    loop.postDelayed(5, [&] {
        ranInside = dialog.isVisible();
        dialog.done(QDialog::Accepted);
    });
    QTimer::singleShot(60'000, &dialog, [&] { dialog.done(QDialog::Rejected); }); // bound
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(ranInside);
}

// A task or a timer that opens a modal box leaves the loop serving what is due behind it: the
// next task, or the next timer, runs inside the box.
TEST(QtLoop, WhatIsDueBehindATaskWithABoxOpenRunsInsideTheBox) {
    for (const bool timers : {false, true}) {
        QtLoop loop;
        QDialog dialog;
        bool ranInside = false;
        const auto open = [&] {
            dialog.exec();
            loop.quit();
        };
        const auto close = [&] {
            ranInside = dialog.isVisible();
            dialog.done(QDialog::Accepted);
        };
        // From a widget event once the loop runs, so that the wake-up they send is the one that
        // serves them.
        QTimer::singleShot(0, &dialog, [&] {
            if (timers) {
                loop.postDelayed(0, open);
                loop.postDelayed(20, close);
            } else {
                loop.post(open);
                loop.post(close);
            }
        });
        QTimer::singleShot(5'000, &dialog, [&] { dialog.done(QDialog::Rejected); }); // bound
        loop.run();
        EXPECT_TRUE(ranInside) << (timers ? "the second timer" : "the second task");
    }
}

// The program's loop ends with 0 when its last window closes (a dialog of the window does not
// count), and with quit()'s code, also while a modal dialog is up.
TEST(QtLoop, TheProgramLoopEndsWithItsLastWindowOrAQuit) {
    QtLoop loop;
    for (const bool byQuit : {false, true}) {
        QMainWindow window;
        window.show();
        QDialog dialog(&window);
        // As a menu command opens it: from a widget event, not from a task of the loop.
        QTimer::singleShot(5, &window, [&] {
            dialog.open();
            dialog.close();
            if (byQuit)
                dialog.exec(); // the quit below ends it with the program loop
        });
        loop.postDelayed(20, [&] {
            if (byQuit)
                loop.quit(3);
            else
                window.close();
        });
        const EventLoop::TimerId bound = loop.postDelayed(5000, [&] { loop.quit(99); });
        EXPECT_EQ(loop.runProgram(), byQuit ? 3 : 0) << byQuit;
        loop.cancelTimer(bound);
    }
}

// A quit ends the program's loop also when a task of the loop has a modal dialog open and the
// wake-up the quit sends is taken by another task that opens one more: the quit does not wait
// for the dialogs to close (a signal's end, say, with the boxes of a lost link stacked up), and
// no task that would open another runs meanwhile.
TEST(QtLoop, AQuitEndsTheProgramLoopWhileItsTasksHaveDialogsOpen) {
    QtLoop loop;
    QMainWindow window;
    window.show();
    QDialog first(&window), second(&window), third(&window);
    QTimer::singleShot(0, &window, [&] {
        loop.post([&] {
            // Inside the first dialog the next task opens the second; the quit comes then, and
            // a task posted with it would open the third.
            QTimer::singleShot(5, &window, [&] { loop.post([&] { second.exec(); }); });
            QTimer::singleShot(30, &window, [&] {
                loop.post([&] { third.exec(); });
                loop.quit(3);
            });
            first.exec();
        });
    });
    bool bound = false;
    QTimer::singleShot(10'000, &window, [&] {
        bound = true;
        for (QDialog* d : {&third, &second, &first})
            d->done(QDialog::Rejected);
    });
    EXPECT_EQ(loop.runProgram(), 3);
    EXPECT_FALSE(bound) << "the program's loop ended only once its dialogs had closed";
    EXPECT_FALSE(third.isVisible());
}
