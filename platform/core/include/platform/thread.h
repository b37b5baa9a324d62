// Worker threads with terminate / terminated / wait-for semantics, and the recursive locks
// that stand where the original code used critical sections.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/loop.h"
#include "platform/thread_info.h"
#include "platform/thread_safety.h"

namespace platform {

// A recursive lock: the same thread may enter it again. Known to the thread-safety analysis as
// a lock, so members can be GUARDED_BY one (the analysis itself does not model re-entry).
class CAPABILITY("mutex") CriticalSection {
public:
    void enter() ACQUIRE() { mutex_.lock(); }
    bool tryEnter() TRY_ACQUIRE(true) { return mutex_.try_lock(); }
    void leave() RELEASE() { mutex_.unlock(); }
    // BasicLockable, so std::unique_lock and condition_variable_any work on it.
    void lock() ACQUIRE() { enter(); }
    void unlock() RELEASE() { leave(); }
    bool try_lock() TRY_ACQUIRE(true) { return tryEnter(); }

private:
    std::recursive_mutex mutex_;
};

// Holds a CriticalSection for its lifetime.
class SCOPED_CAPABILITY Locker {
public:
    explicit Locker(CriticalSection& cs) ACQUIRE(cs) : cs_(cs) { cs_.enter(); }
    ~Locker() RELEASE() { cs_.leave(); }
    Locker(const Locker&) = delete;
    Locker& operator=(const Locker&) = delete;

private:
    CriticalSection& cs_;
};

// Runs task(0) .. task(count - 1) on up to four threads, the caller's included, and returns when
// all have run. For work split into parts that share nothing they write.
template <class Task> void parallelFor(size_t count, const Task& task) {
    const size_t threads = std::min<size_t>({4, count, std::max(1u, std::thread::hardware_concurrency())});
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < count;)
            task(i);
    };
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
}

// Lets each thread's heap grow in large steps. Threads filling fresh memory side by side (a
// directory's worth of lines in parallelFor) otherwise queue on the address-space lock at every
// small step one of them takes. Program-wide: main calls it once.
void growHeapsInLargeSteps();

// A thread that runs execute() until it returns. The owner calls terminate() to ask it to
// stop, waitFor() to join it; the destructor of the derived class must do both (see stop()).
class WorkerThread {
public:
    explicit WorkerThread(std::string name);
    virtual ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Owner only. Starts the thread; a second call does nothing.
    void start();
    // Thread safe. Asks execute() to finish and wakes its sleeps.
    void terminate();
    // Thread safe. Ends the worker's current or next sleepFor early, as if its time were up.
    void wake();
    // Thread safe.
    bool terminated() const { return terminate_.load(); }
    bool running() const { return running_.load(); }
    bool started() const { return thread_.joinable(); }
    // Owner only. Waits for the thread to end, serving the caller's loop meanwhile
    // (architecture rule 4). Returns false when it did not end within `timeout`.
    bool waitFor(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Owner only. terminate() and waitFor(); derived destructors call it first.
    void stop(std::chrono::milliseconds timeout = std::chrono::seconds(30));

    const std::string& name() const { return name_; }
    // Thread safe. The thread while execute() runs, else none.
    ThreadRef threadRef() const { return {threadId_.load(), threadHandle_.load()}; }

protected:
    virtual void execute() = 0;
    // Worker only. Sleeps `ms` by the clock (ManualClock aware). Returns false when terminated.
    bool sleepFor(uint64_t ms);
    // Called by terminate() (on the terminating thread): a worker that waits on something other
    // than sleepFor (its loop) wakes it here.
    virtual void onTerminate() {}

private:
    std::string name_;
    std::thread thread_;
    std::atomic<bool> terminate_{false};
    std::atomic<bool> running_{false};
    std::atomic<int32_t> threadId_{0};
    std::atomic<uint64_t> threadHandle_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool woken_ = false; // under mutex_
    bool finished_ = false;
    std::condition_variable finishedSignal_;
};

// A WorkerThread running a function.
class FunctionThread : public WorkerThread {
public:
    FunctionThread(std::string name, std::function<void(FunctionThread&)> body);
    ~FunctionThread() override;
    using WorkerThread::sleepFor;

protected:
    void execute() override;

private:
    std::function<void(FunctionThread&)> body_;
};

// A thread that owns a PollLoop and runs it; objects that must live on a worker's loop are
// created through invoke().
class LoopThread {
public:
    explicit LoopThread(std::string name);
    ~LoopThread(); // quits the loop and joins
    LoopThread(const LoopThread&) = delete;
    LoopThread& operator=(const LoopThread&) = delete;

    // Thread safe once constructed.
    EventLoop& loop() { return *loop_; }
    void stop();
    // Thread safe. The thread while its loop runs, else none.
    ThreadRef threadRef() const { return {threadId_.load(), threadHandle_.load()}; }

private:
    std::string name_;
    std::atomic<int32_t> threadId_{0};
    std::atomic<uint64_t> threadHandle_{0};
    std::unique_ptr<PollLoop> loop_;
    std::thread thread_;
};

// Names the calling thread for debuggers and traces (at most 15 characters are kept).
void setCurrentThreadName(const std::string& name);

} // namespace platform
