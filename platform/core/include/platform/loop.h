// The event loop that owns a thread's sockets, timers and posted messages.
//
// EventLoop is the interface; PollLoop implements it on poll(2) for services and workers,
// and the GUI programs implement it on Qt's event loop. A loop belongs to the thread that
// runs it ("loop thread"); other threads only post to it or invoke onto it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/thread_safety.h"
#include "platform/timer_queue.h"

namespace platform {

class EventLoop {
public:
    using Task = std::function<void()>;
    using TimerId = uint64_t;
    using WatchId = uint64_t;
    enum IoEvent : unsigned { IoRead = 1, IoWrite = 2, IoError = 4 };
    using IoHandler = std::function<void(unsigned ready)>;

    static constexpr std::chrono::milliseconds kDefaultInvokeTimeout{30'000};

    EventLoop();
    virtual ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Thread safe. Runs `task` on the loop thread, after the tasks posted before it.
    virtual void post(Task task) = 0;
    // Thread safe. Runs `task` once on the loop thread after `delayMs`. Returns an id for cancelTimer.
    virtual TimerId postDelayed(uint64_t delayMs, Task task) = 0;
    // Loop thread only. Runs `task` every `intervalMs` until cancelled.
    virtual TimerId startTimer(uint64_t intervalMs, Task task) = 0;
    // Thread safe. Cancelling an unknown or finished timer does nothing.
    virtual void cancelTimer(TimerId id) = 0;

    // Loop thread only. Calls `handler` with the ready events (IoRead/IoWrite/IoError) of `fd`.
    virtual WatchId watchFd(int fd, unsigned events, IoHandler handler) = 0;
    // Loop thread only. Changes the events a watch waits for (0 pauses it).
    virtual void updateWatch(WatchId id, unsigned events) = 0;
    // Loop thread only. After this returns the handler is never called again.
    virtual void unwatchFd(WatchId id) = 0;

    // Loop thread only. Runs until quit(); returns quit's code.
    virtual int run() = 0;
    // Thread safe.
    virtual void quit(int code = 0) = 0;
    // Loop thread only. Handles what is ready, waiting no later than `deadlineTick` (clock ticks)
    // for something to become ready; returns true when it handled anything. The stand-in for
    // "process messages" waits: callers loop on it until their condition or their deadline.
    virtual bool processPendingOnce(uint64_t deadlineTick) = 0;

    // Thread safe.
    bool isLoopThread() const { return std::this_thread::get_id() == owner_.load(std::memory_order_acquire); }
    // The check at the entry of every "Loop thread only" function: called on another thread it
    // prints who called and aborts. Compiled in for the Debug and sanitizer builds
    // (SUITE_THREAD_CHECKS); a no-op in release builds.
    void assertLoopThread(const char* function = __builtin_FUNCTION(), const char* file = __builtin_FILE(),
                          int line = __builtin_LINE()) const {
#if SUITE_THREAD_CHECKS
        if (!isLoopThread())
            failLoopThread(function, file, line);
#else
        (void)function, (void)file, (void)line;
#endif
    }

    // Thread safe. Runs `task` on the loop thread and waits until it finished or `timeout` passed.
    // While waiting, the calling thread keeps serving invokes made onto its own loop, so two
    // loops invoking onto each other do not deadlock. On the loop thread itself it runs at once.
    // Returns false on time-out; the task then no longer runs. Exceptions of the task pass to the caller.
    bool invoke(Task task, std::chrono::milliseconds timeout = kDefaultInvokeTimeout);

    // Any thread. Waits until `done()` is true or `timeout` passed, serving invokes made onto the
    // calling thread's loop meanwhile (on a loop thread: everything the loop has, via
    // processPendingOnce). Returns done().
    static bool waitServing(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    // The loop that runs on the calling thread, or nullptr.
    static EventLoop* current();
    // The loop an object given `loop` at its making runs on: that loop, else the calling
    // thread's. With `needer` (the object's class) there must be one: none throws
    // std::logic_error naming it; without, none gives nullptr.
    static EventLoop* givenOrCurrent(EventLoop* loop, const char* needer = nullptr);

protected:
    // Implementations call this when they start owning a thread (constructor or run()).
    void bindToCurrentThread();

private:
    [[noreturn]] void failLoopThread(const char* function, const char* file, int line) const;
    // Runs the invokes queued for this loop. Loop thread only.
    void runPendingInvokes();

    struct InvokeCall;
    // Atomic: any thread asks isLoopThread while run() binds the loop again on its own thread.
    std::atomic<std::thread::id> owner_;
    Mutex invokeMutex_;
    std::condition_variable invokeSignal_; // notified when an invoke is queued onto this loop
    std::deque<std::shared_ptr<InvokeCall>> invokes_ GUARDED_BY(invokeMutex_);
    EventLoop* previousCurrent_ = nullptr;
    bool bound_ = false;
};

// Lets any thread wake a loop that may go away: the loop's thread sets the loop while it lives
// and clears it before the loop goes; wake() then does nothing. Thread safe. Hold it by
// shared_ptr where a waker may still be called after its owner is gone.
class LoopWaker {
public:
    void set(EventLoop* loop) {
        MutexLock lock(mutex_);
        loop_ = loop;
    }
    // The loop's pending wait returns (an empty task is posted to it).
    void wake() {
        MutexLock lock(mutex_);
        if (loop_)
            loop_->post([] {});
    }

private:
    Mutex mutex_;
    EventLoop* loop_ GUARDED_BY(mutex_) = nullptr;
};

// An EventLoop on poll(2). Created on (and bound to) the thread that constructs it; another
// thread may take it over by calling run() or processPendingOnce() first.
class PollLoop : public EventLoop {
public:
    PollLoop();
    ~PollLoop() override;

    void post(Task task) override;
    TimerId postDelayed(uint64_t delayMs, Task task) override;
    TimerId startTimer(uint64_t intervalMs, Task task) override;
    void cancelTimer(TimerId id) override;
    WatchId watchFd(int fd, unsigned events, IoHandler handler) override;
    void updateWatch(WatchId id, unsigned events) override;
    void unwatchFd(WatchId id) override;
    int run() override;
    void quit(int code = 0) override;
    bool processPendingOnce(uint64_t deadlineTick) override;

private:
    struct Watch {
        int fd = -1;
        unsigned events = 0;
        std::shared_ptr<IoHandler> handler;
    };
    void wake();
    bool runDueTimers();
    bool runPosted();

    int wakeRead_ = -1, wakeWrite_ = -1;
    Mutex mutex_;
    std::deque<Task> posted_ GUARDED_BY(mutex_);
    TimerQueue timers_;
    std::map<WatchId, Watch> watches_; // loop thread
    WatchId nextWatch_ = 1;
    bool quitting_ GUARDED_BY(mutex_) = false;
    int quitCode_ GUARDED_BY(mutex_) = 0;
    bool running_ = false;
};

} // namespace platform
