/*
 * Runs posted tasks, timers and descriptor handlers on one thread, and lets other threads have a
 * task run there and wait for its result. PollLoop does one pass at a time: queued work, then
 * poll(), then ready handlers, then queued work again. Other threads queue under a mutex and then
 * write to an eventfd to end the poll. An invoke() travels as a shared InvokeCall, queued
 * separately but started by a posted task. Watches belong to the loop thread and have no lock.
 */
#include "platform/loop.h"

#include "platform/clock.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace platform {

namespace {
thread_local EventLoop* tlsCurrent = nullptr;

// With a manual clock nothing wakes a poll when the clock moves, so waits are cut short.
constexpr uint64_t kManualClockPollMs = 2;
} // namespace

// Shared by the waiting thread and the target loop, so it stays valid when the caller gives up
// first.
struct EventLoop::InvokeCall {
    Task task;
    EventLoop* caller = nullptr; // the waiting thread's loop, notified on completion
    std::mutex mutex;
    std::condition_variable done;
    // started and cancelled are both decided under the call's mutex, so a task is either run or
    // given up, never both.
    bool started = false;
    bool cancelled = false;
    // Atomic because a caller with its own loop reads it under that loop's mutex, not under this
    // call's.
    std::atomic<bool> finished{false};
    bool ran = false;
    std::exception_ptr error;
};

EventLoop::EventLoop() = default;

// Calls still queued are marked finished without having run, so their waiting invoke() returns
// false.
EventLoop::~EventLoop() {
    std::deque<std::shared_ptr<InvokeCall>> abandoned;
    {
        MutexLock lock(invokeMutex_);
        abandoned.swap(invokes_);
    }
    for (auto& call : abandoned) {
        {
            std::lock_guard lock(call->mutex);
            call->cancelled = true;
        }
        call->finished = true;
        if (call->caller) {
            MutexLock lock(call->caller->invokeMutex_);
            call->caller->invokeSignal_.notify_all();
        }
        call->done.notify_all();
    }
    // Gives the thread back the loop it had before this one was bound.
    if (tlsCurrent == this)
        tlsCurrent = previousCurrent_;
}

// Makes the calling thread the loop thread, also when another thread owned the loop before. The
// thread's former loop is remembered once, so binding again doesn't overwrite it with this one.
void EventLoop::bindToCurrentThread() {
    owner_.store(std::this_thread::get_id(), std::memory_order_release);
    if (tlsCurrent != this) {
        previousCurrent_ = tlsCurrent;
        tlsCurrent = this;
    }
    bound_ = true;
}

EventLoop* EventLoop::current() {
    return tlsCurrent;
}

// A given loop wins over the thread's own. With neither, a null needer gets null back and a named
// one an exception.
EventLoop* EventLoop::givenOrCurrent(EventLoop* loop, const char* needer) {
    if (loop == nullptr)
        loop = tlsCurrent;
    if (loop == nullptr && needer != nullptr)
        throw std::logic_error(std::string(needer) + " needs an event loop on the creating thread");
    return loop;
}

void EventLoop::failLoopThread(const char* function, const char* file, int line) const {
    std::ostringstream threads;
    threads << "thread " << std::this_thread::get_id() << ", but the loop belongs to thread "
            << owner_.load();
    std::fprintf(stderr, "%s:%d: %s is loop thread only; called on %s\n", file, line, function,
                 threads.str().c_str());
    std::fflush(stderr);
    std::abort();
}

// Takes one call at a time and runs it without holding a lock, so a task may invoke again. The
// queue may already be empty here, because a waiting invoke() also empties it.
void EventLoop::runPendingInvokes() {
    for (;;) {
        std::shared_ptr<InvokeCall> call;
        {
            MutexLock lock(invokeMutex_);
            if (invokes_.empty())
                return;
            call = std::move(invokes_.front());
            invokes_.pop_front();
        }
        {
            std::lock_guard lock(call->mutex);
            if (call->cancelled)
                continue;
            call->started = true;
        }
        try {
            call->task();
            call->ran = true;
        } catch (...) {
            call->ran = true;
            call->error = std::current_exception();
        }
        // The task and what it captured are destroyed before the caller is released, so they can't
        // outlive the caller's references.
        call->task = nullptr;
        call->finished = true;
        if (call->caller) {
            // The waiter checks finished under this mutex, so notifying under it can't fall
            // between its check and its wait.
            MutexLock lock(call->caller->invokeMutex_);
            call->caller->invokeSignal_.notify_all();
        }
        {
            std::lock_guard lock(call->mutex);
            call->done.notify_all();
        }
    }
}

// Returns true after the task ran and false if it never started; an exception from the task is
// thrown again here. The time-out limits only the wait for the start: a running task is waited for
// to its end, because it may use the caller's data.
bool EventLoop::invoke(Task task, std::chrono::milliseconds timeout) {
    // Queueing to its own thread would leave the loop waiting for itself.
    if (isLoopThread()) {
        task();
        return true;
    }
    auto call = std::make_shared<InvokeCall>();
    call->task = std::move(task);
    EventLoop* mine = current();
    call->caller = mine;
    {
        MutexLock lock(invokeMutex_);
        invokes_.push_back(call);
        invokeSignal_.notify_all(); // the target may itself be waiting in invoke()
    }
    // Queued behind what was posted before, so a worker's posts and invokes keep their order.
    post([this] { runPendingInvokes(); });

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool timedOut = false;
    if (mine) {
        MutexLock lock(mine->invokeMutex_);
        while (!call->finished) {
            // While waiting, this thread serves calls made to its own loop, so two loops that
            // invoke each other don't block one another.
            if (!mine->invokes_.empty()) {
                // runPendingInvokes() takes the same mutex, and its tasks may too.
                lock.unlock();
                mine->runPendingInvokes();
                lock.lock();
                continue;
            }
            if (timedOut) {
                // The task is running; it is ours to wait for.
                mine->invokeSignal_.wait(lock.native());
                continue;
            }
            if (mine->invokeSignal_.wait_until(lock.native(), deadline) == std::cv_status::timeout &&
                !call->finished) {
                // The time-out and the start compete for this mutex: if the task hasn't started,
                // cancelling it here makes the target skip it.
                std::lock_guard callLock(call->mutex);
                if (!call->started) {
                    call->cancelled = true;
                    return false;
                }
                timedOut = true;
            }
        }
    } else {
        std::unique_lock lock(call->mutex);
        if (!call->done.wait_until(lock, deadline, [&] { return call->finished.load(); })) {
            if (!call->started) {
                call->cancelled = true;
                return false;
            }
            call->done.wait(lock, [&] { return call->finished.load(); });
        }
    }
    if (call->error)
        std::rethrow_exception(call->error);
    return call->ran;
}

// Waits for done() while the thread's own loop, if it has one, keeps working. The condition is
// asked again after every pass and once more at the time-out, so a late success still counts.
bool EventLoop::waitServing(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const uint64_t start = tickCount();
    const auto realDeadline = std::chrono::steady_clock::now() + timeout;
    EventLoop* mine = current();
    while (!done()) {
        const uint64_t now = tickCount();
        // Bounded both by the program clock and by real time, so a stopped manual clock cannot hang us.
        if (now - start >= static_cast<uint64_t>(timeout.count()) ||
            std::chrono::steady_clock::now() >= realDeadline)
            return done();
        if (mine) {
            // The deadline 5 ticks ahead keeps passes short, so done() is checked often.
            mine->processPendingOnce(now + 5);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

PollLoop::PollLoop() {
    wakeRead_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeRead_ < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
    // An eventfd is read and written through the same descriptor, so the destructor closes only
    // one.
    wakeWrite_ = wakeRead_;
    bindToCurrentThread();
}

PollLoop::~PollLoop() {
    if (wakeRead_ >= 0)
        ::close(wakeRead_);
}

void PollLoop::wake() {
    // The loop's own thread is not waiting in poll, and it takes what was queued (tasks, timers,
    // a quit) before it waits again, so only other threads write. Asked after the caller queued
    // its work: a thread taking the loop over has either bound itself before (and is woken) or
    // finds the work when it looks, under the same lock, after binding.
    if (isLoopThread())
        return;
    const uint64_t one = 1;
    // A full counter means a wake-up is pending anyway.
    [[maybe_unused]] auto n = ::write(wakeWrite_, &one, sizeof one);
}

void PollLoop::post(Task task) {
    bool first;
    {
        MutexLock lock(mutex_);
        // A queue that isn't empty already has a wake-up on its way from the post that filled it.
        first = posted_.empty();
        posted_.push_back(std::move(task));
    }
    // Only the first task of a batch needs to wake the loop; it takes the whole batch.
    if (first)
        wake();
}

EventLoop::TimerId PollLoop::postDelayed(uint64_t delayMs, Task task) {
    const TimerId id = timers_.add(delayMs, 0, std::move(task));
    wake();
    return id;
}

EventLoop::TimerId PollLoop::startTimer(uint64_t intervalMs, Task task) {
    assertLoopThread();
    // 0 marks a one-off task, as in postDelayed(), so a repeating timer needs at least 1.
    if (intervalMs == 0)
        intervalMs = 1;
    const TimerId id = timers_.add(intervalMs, intervalMs, std::move(task));
    wake();
    return id;
}

void PollLoop::cancelTimer(TimerId id) {
    timers_.cancel(id);
}

EventLoop::WatchId PollLoop::watchFd(int fd, unsigned events, IoHandler handler) {
    assertLoopThread();
    // Ids count up and aren't reused, so an old id can't reach a newer watch on the same
    // descriptor.
    const WatchId id = nextWatch_++;
    watches_[id] = Watch{fd, events, std::make_shared<IoHandler>(std::move(handler))};
    return id;
}

// Unknown ids are ignored. With events 0 the watch stays registered but is left out of poll().
void PollLoop::updateWatch(WatchId id, unsigned events) {
    assertLoopThread();
    auto it = watches_.find(id);
    if (it != watches_.end())
        it->second.events = events;
}

void PollLoop::unwatchFd(WatchId id) {
    assertLoopThread();
    watches_.erase(id);
}

bool PollLoop::runDueTimers() {
    bool any = false;
    // The tick is read once, so slow tasks don't stretch the pass with timers that fall due
    // meanwhile.
    const uint64_t now = tickCount();
    while (auto task = timers_.takeDue(now)) {
        any = true;
        (*task)();
    }
    return any;
}

bool PollLoop::runPosted() {
    std::deque<Task> batch;
    {
        MutexLock lock(mutex_);
        // The batch runs without the lock, so tasks may post; what they post goes into the next
        // batch.
        batch.swap(posted_);
    }
    for (auto& task : batch)
        task();
    return !batch.empty();
}

// Does one pass and returns whether anything was handled. It may return before deadlineTick, so
// callers loop. A thread that calls it takes the loop over.
bool PollLoop::processPendingOnce(uint64_t deadlineTick) {
    if (!isLoopThread())
        bindToCurrentThread();
    bool handled = false;
    handled |= runPosted();
    handled |= runDueTimers();

    // If work was just done, poll() only looks without waiting, so descriptors get their turn even
    // under a steady flow of tasks.
    uint64_t waitMs = 0;
    if (!handled) {
        const uint64_t now = tickCount();
        const uint64_t until = std::min(deadlineTick, timers_.nextDue());
        // With now 100, deadline 105 and a timer due at 103, the wait is 3 ms. The comparison
        // keeps a time already past from wrapping round to a huge wait.
        waitMs = until > now ? until - now : 0;
        if (clock().isManual())
            waitMs = std::min(waitMs, kManualClockPollMs);
        {
            // Work may have arrived since runPosted(), and the loop's own thread writes no wake-up
            // for it.
            MutexLock lock(mutex_);
            if (!posted_.empty() || quitting_)
                waitMs = 0;
        }
    }

    struct Entry {
        WatchId id;
        int fd;
    };
    std::vector<pollfd> fds;
    std::vector<Entry> entries;
    fds.reserve(watches_.size() + 1);
    // The wake-up descriptor comes first, so fds[i] belongs to entries[i - 1].
    fds.push_back(pollfd{wakeRead_, POLLIN, 0});
    for (const auto& [id, w] : watches_) {
        if (w.events == 0)
            continue;
        short ev = 0;
        if (w.events & IoRead)
            ev |= POLLIN;
        if (w.events & IoWrite)
            ev |= POLLOUT;
        fds.push_back(pollfd{w.fd, ev, 0});
        entries.push_back(Entry{id, w.fd});
    }
    const int timeout = waitMs > 60'000 ? 60'000 : static_cast<int>(waitMs);
    int n = ::poll(fds.data(), fds.size(), timeout);
    // A signal only ends the wait early; the pass goes on without ready descriptors.
    if (n < 0 && errno != EINTR)
        throw std::system_error(errno, std::generic_category(), "poll");
    if (n > 0) {
        if (fds[0].revents & POLLIN) {
            uint64_t count;
            // Resets the counter before the queue is taken below, so a post arriving after that
            // leaves its wake-up for the next poll.
            [[maybe_unused]] auto r = ::read(wakeRead_, &count, sizeof count);
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            const short re = fds[i].revents;
            if (re == 0)
                continue;
            auto it = watches_.find(entries[i - 1].id);
            if (it == watches_.end() || it->second.fd != entries[i - 1].fd)
                continue; // unwatched by an earlier handler
            unsigned ready = 0;
            // A hang-up also counts as readable, so the reader gets to see the end of the stream.
            if (re & (POLLIN | POLLHUP))
                ready |= IoRead;
            if (re & POLLOUT)
                ready |= IoWrite;
            if (re & (POLLERR | POLLNVAL | POLLHUP))
                ready |= IoError;
            // Interest may have changed since poll() was set up, so it is checked again; errors
            // get through regardless.
            ready &= it->second.events | IoError;
            if (ready == 0)
                continue;
            auto handler = it->second.handler; // stays alive if the handler unwatches itself
            (*handler)(ready);
            handled = true;
        }
    }
    handled |= runPosted();
    handled |= runDueTimers();
    return handled;
}

// Clearing the flag on return allows another run(). A quit() made before run() ends it before its
// first pass.
int PollLoop::run() {
    bindToCurrentThread();
    running_ = true;
    for (;;) {
        {
            MutexLock lock(mutex_);
            if (quitting_) {
                quitting_ = false;
                running_ = false;
                return quitCode_;
            }
        }
        processPendingOnce(tickCount() + 3'600'000);
    }
}

void PollLoop::quit(int code) {
    {
        MutexLock lock(mutex_);
        quitting_ = true;
        quitCode_ = code;
    }
    wake();
}

} // namespace platform
