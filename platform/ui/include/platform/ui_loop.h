// The EventLoop of the GUI programs, on Qt's event loop.
//
// Posted tasks, timers and descriptor watches of the models run on the GUI thread between the
// widgets' own events, and keep running inside modal dialogs and menus (nested Qt loops).
// Create it on the GUI thread after the QApplication; it belongs to that thread for its life.
// Its source also holds the leak suppressions of the sanitizer build for what the system
// libraries keep, so a program that links it defines no __lsan_default_suppressions of its own.
#pragma once

#include "platform/loop.h"
#include "platform/timer_queue.h"

#include <QEventLoop>

#include <map>
#include <memory>

class QSocketNotifier;

namespace platform::ui {

class QtLoop : public EventLoop {
public:
    QtLoop();
    ~QtLoop() override;

    void post(Task task) override;
    TimerId postDelayed(uint64_t delayMs, Task task) override;
    TimerId startTimer(uint64_t intervalMs, Task task) override;
    void cancelTimer(TimerId id) override;
    WatchId watchFd(int fd, unsigned events, IoHandler handler) override;
    void updateWatch(WatchId id, unsigned events) override;
    void unwatchFd(WatchId id) override;
    // Runs a Qt event loop until quit() (modal dialogs nest inside it).
    int run() override;
    // The program's main loop: Qt's application loop, which also ends (with 0) when the last
    // window closes, as Qt ends only the loop it runs itself; quit() ends it as it ends run(),
    // at once on the GUI thread, and closes (rejects) the modal dialogs open above it; the
    // posted work and timers still due then wait for a later run.
    int runProgram();
    void quit(int code = 0) override;
    // Handles what is pending (our work and the widgets' events), waiting for more until
    // `deadlineTick` only when nothing was pending. True when any of our tasks, timers or
    // watch handlers ran (widget events alone do not count).
    bool processPendingOnce(uint64_t deadlineTick) override;

private:
    class Dispatcher;
    struct Watch {
        int fd = -1;
        unsigned events = 0;
        std::shared_ptr<IoHandler> handler;
        QSocketNotifier* reader = nullptr;
        QSocketNotifier* writer = nullptr;
    };

    void wake();
    void serve();          // posted work, invokes, due timers, quit; then re-arms the timer
    void exitIfQuitting(); // loop thread: ends the innermost run() or the program's loop
    bool runPosted();
    void keepServing(); // before each task: what is due behind it is served inside its modal boxes
    bool runDueTimers();
    void armTimer();
    void applyWatch(WatchId id, Watch& w);
    void onNotifier(WatchId id);

    std::unique_ptr<Dispatcher> dispatcher_;
    Mutex mutex_;
    std::deque<Task> posted_ GUARDED_BY(mutex_);
    TimerQueue timers_;
    bool wakePending_ GUARDED_BY(mutex_) = false;
    bool quitting_ GUARDED_BY(mutex_) = false;
    int quitCode_ GUARDED_BY(mutex_) = 0;
    std::map<WatchId, Watch> watches_; // loop thread
    WatchId nextWatch_ = 1;
    QEventLoop* running_ = nullptr; // the innermost run(), or null
    bool programRunning_ = false;   // runProgram() is in Qt's application loop
    bool programEnding_ = false;    // quit() has ended it; the loops above it unwind
    uint64_t handled_ = 0;          // our work items run so far (loop thread only)
};

} // namespace platform::ui
