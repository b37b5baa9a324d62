#include "platform/ui_loop.h"

#include "platform/clock.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QSocketNotifier>
#include <QTimer>

#include <poll.h>

#include <stdexcept>

// The system's D-Bus library (which Qt loads for desktop services) keeps what it allocated past
// the exit; the leak checker of the sanitizer build is told so, and checks the rest. It stands
// here because every windowed program links this file for its main loop.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace platform::ui {

namespace {
const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
// With a manual clock nothing tells us when it moves, so timer waits poll in short steps.
constexpr uint64_t kManualClockPollMs = 2;
} // namespace

// The QObject on the GUI thread that receives our wake-ups and owns the timers and notifiers.
class QtLoop::Dispatcher : public QObject {
public:
    explicit Dispatcher(QtLoop& loop) : loop_(loop) {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { loop_.serve(); });
        waitTimer_.setSingleShot(true);
        waitTimer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&waitTimer_, &QTimer::timeout, this, [] {});
    }
    bool event(QEvent* e) override {
        if (e->type() != kWakeEvent)
            return QObject::event(e);
        loop_.serve();
        return true;
    }
    QTimer timer_;     // the next due timer of ours
    QTimer waitTimer_; // ends a processPendingOnce wait

private:
    QtLoop& loop_;
};

QtLoop::QtLoop() {
    if (!QCoreApplication::instance())
        throw std::logic_error("QtLoop needs a QApplication");
    bindToCurrentThread();
    dispatcher_ = std::make_unique<Dispatcher>(*this);
}

QtLoop::~QtLoop() {
    for (auto& [id, w] : watches_) {
        delete w.reader;
        delete w.writer;
    }
    watches_.clear();
    dispatcher_.reset();
}

void QtLoop::wake() {
    {
        MutexLock lock(mutex_);
        if (wakePending_)
            return;
        wakePending_ = true;
    }
    QCoreApplication::postEvent(dispatcher_.get(), new QEvent(kWakeEvent));
}

void QtLoop::post(Task task) {
    {
        MutexLock lock(mutex_);
        posted_.push_back(std::move(task));
    }
    wake();
}

EventLoop::TimerId QtLoop::postDelayed(uint64_t delayMs, Task task) {
    const TimerId id = timers_.add(delayMs, 0, std::move(task));
    wake(); // the timer is armed on the loop thread
    return id;
}

EventLoop::TimerId QtLoop::startTimer(uint64_t intervalMs, Task task) {
    assertLoopThread();
    if (intervalMs == 0)
        intervalMs = 1;
    const TimerId id = timers_.add(intervalMs, intervalMs, std::move(task));
    wake();
    return id;
}

void QtLoop::cancelTimer(TimerId id) {
    timers_.cancel(id);
}

void QtLoop::armTimer() {
    const uint64_t due = timers_.nextDue();
    if (due == UINT64_MAX) {
        dispatcher_->timer_.stop();
        return;
    }
    const uint64_t now = tickCount();
    uint64_t waitMs = due > now ? due - now : 0;
    if (clock().isManual())
        waitMs = std::min(waitMs, kManualClockPollMs);
    dispatcher_->timer_.start(static_cast<int>(std::min<uint64_t>(waitMs, 3'600'000)));
}

bool QtLoop::runPosted() {
    // Only what was queued on entry, one task at a time: a task that processes messages itself
    // then runs the rest in order, and tasks that post again cannot starve the widgets.
    size_t count;
    {
        MutexLock lock(mutex_);
        count = posted_.size();
    }
    bool any = false;
    // While the loops unwind to the program's end no task runs: one could open another dialog.
    for (; count > 0 && !programEnding_; --count) {
        Task task;
        {
            MutexLock lock(mutex_);
            if (posted_.empty())
                break;
            task = std::move(posted_.front());
            posted_.pop_front();
        }
        any = true;
        ++handled_;
        keepServing();
        task();
    }
    return any;
}

void QtLoop::keepServing() {
    // The wake-up and the timer that brought us here are spent: a task that opens a modal box
    // would leave what is due behind it waiting in the box's loop until something else woke it.
    bool more;
    {
        MutexLock lock(mutex_);
        more = !posted_.empty();
    }
    if (more)
        wake();
    if (dispatcher_ && !dispatcher_->timer_.isActive())
        armTimer();
}

bool QtLoop::runDueTimers() {
    bool any = false;
    const uint64_t now = tickCount();
    while (!programEnding_) {
        auto task = timers_.takeDue(now);
        if (!task)
            break;
        any = true;
        ++handled_;
        keepServing();
        (*task)();
    }
    return any;
}

void QtLoop::serve() {
    {
        MutexLock lock(mutex_);
        wakePending_ = false;
    }
    runPosted();
    runDueTimers();
    bool more;
    {
        MutexLock lock(mutex_);
        more = !posted_.empty();
    }
    exitIfQuitting();
    if (more)
        wake();
    if (dispatcher_)
        armTimer();
}

EventLoop::WatchId QtLoop::watchFd(int fd, unsigned events, IoHandler handler) {
    assertLoopThread();
    const WatchId id = nextWatch_++;
    Watch& w = watches_[id];
    w.fd = fd;
    w.events = events;
    w.handler = std::make_shared<IoHandler>(std::move(handler));
    applyWatch(id, w);
    return id;
}

void QtLoop::applyWatch(WatchId id, Watch& w) {
    auto notifier = [&](QSocketNotifier*& n, QSocketNotifier::Type type, bool wanted) {
        if (wanted && !n) {
            n = new QSocketNotifier(w.fd, type, dispatcher_.get());
            QObject::connect(n, &QSocketNotifier::activated, dispatcher_.get(),
                             [this, id] { onNotifier(id); });
        }
        if (n)
            n->setEnabled(wanted);
    };
    notifier(w.reader, QSocketNotifier::Read, (w.events & IoRead) != 0);
    notifier(w.writer, QSocketNotifier::Write, (w.events & IoWrite) != 0);
}

void QtLoop::updateWatch(WatchId id, unsigned events) {
    assertLoopThread();
    auto it = watches_.find(id);
    if (it == watches_.end())
        return;
    it->second.events = events;
    applyWatch(id, it->second);
}

void QtLoop::unwatchFd(WatchId id) {
    assertLoopThread();
    auto it = watches_.find(id);
    if (it == watches_.end())
        return;
    // The notifier may be the one whose signal is running now.
    for (QSocketNotifier* n : {it->second.reader, it->second.writer})
        if (n) {
            n->setEnabled(false);
            n->deleteLater();
        }
    watches_.erase(it);
}

void QtLoop::onNotifier(WatchId id) {
    auto it = watches_.find(id);
    if (it == watches_.end())
        return;
    // The notifier only says "something"; poll says exactly what, errors and hang-ups included.
    pollfd p{it->second.fd, 0, 0};
    if (it->second.events & IoRead)
        p.events |= POLLIN;
    if (it->second.events & IoWrite)
        p.events |= POLLOUT;
    if (::poll(&p, 1, 0) <= 0)
        return;
    unsigned ready = 0;
    if (p.revents & (POLLIN | POLLHUP))
        ready |= IoRead;
    if (p.revents & POLLOUT)
        ready |= IoWrite;
    if (p.revents & (POLLERR | POLLNVAL | POLLHUP))
        ready |= IoError;
    ready &= it->second.events | IoError;
    if (ready == 0)
        return;
    auto handler = it->second.handler; // stays alive if the handler unwatches itself
    ++handled_;
    (*handler)(ready);
}

int QtLoop::run() {
    {
        MutexLock lock(mutex_);
        if (quitting_) {
            quitting_ = false;
            return quitCode_;
        }
    }
    QEventLoop loop;
    QEventLoop* outer = running_;
    running_ = &loop;
    serve(); // work posted before run() and the timer
    int code = 0;
    {
        MutexLock lock(mutex_);
        if (quitting_) {
            quitting_ = false;
            code = quitCode_;
            running_ = outer;
            return code;
        }
    }
    code = loop.exec();
    running_ = outer;
    return code;
}

int QtLoop::runProgram() {
    if (running_ || programRunning_)
        throw std::logic_error("QtLoop::runProgram inside a run");
    {
        MutexLock lock(mutex_);
        if (quitting_) {
            quitting_ = false;
            return quitCode_;
        }
    }
    serve(); // work posted before the start and the timer
    {
        MutexLock lock(mutex_);
        if (quitting_) {
            quitting_ = false;
            return quitCode_;
        }
    }
    programRunning_ = true;
    const int code = QCoreApplication::exec();
    programRunning_ = false;
    programEnding_ = false;
    return code;
}

void QtLoop::exitIfQuitting() {
    MutexLock lock(mutex_);
    // Before its exec() (work served by run() itself) the loop would forget an exit: run()
    // then finds quitting_ still set and returns at once.
    if (quitting_ && running_ && running_->isRunning()) {
        quitting_ = false;
        running_->exit(quitCode_);
    } else if (quitting_ && !running_ && programRunning_) {
        quitting_ = false;
        QCoreApplication::exit(quitCode_);
        programEnding_ = true;
        // Qt ends the application's loop only: the modal dialogs open above it, each in its own
        // loop, close too.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(window);
                dialog && dialog->isVisible() && dialog->isModal())
                dialog->reject();
    }
}

void QtLoop::quit(int code) {
    {
        MutexLock lock(mutex_);
        quitting_ = true;
        quitCode_ = code;
    }
    // On the loop thread the exit is made at once: the serve() that the wake-up would reach may
    // first run a posted task that opens a modal box, and see the exit only once it closes.
    if (isLoopThread())
        exitIfQuitting();
    wake();
}

bool QtLoop::processPendingOnce(uint64_t deadlineTick) {
    if (!isLoopThread())
        throw std::logic_error("QtLoop::processPendingOnce off the GUI thread");
    const uint64_t before = handled_;
    runPosted();
    runDueTimers();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (handled_ == before) {
        const uint64_t now = tickCount();
        const uint64_t until = std::min(deadlineTick, timers_.nextDue());
        uint64_t waitMs = until > now ? until - now : 0;
        if (clock().isManual())
            waitMs = std::min(waitMs, kManualClockPollMs);
        {
            MutexLock lock(mutex_);
            if (!posted_.empty())
                waitMs = 0;
        }
        if (waitMs > 0) {
            dispatcher_->waitTimer_.start(static_cast<int>(std::min<uint64_t>(waitMs, 60'000)));
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            dispatcher_->waitTimer_.stop();
        }
        runPosted();
        runDueTimers();
    }
    armTimer();
    return handled_ != before;
}

} // namespace platform::ui
