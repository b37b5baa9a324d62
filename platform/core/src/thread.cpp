#include "platform/thread.h"

#include "platform/clock.h"

#include <malloc.h>
#include <pthread.h>

#include <cstdio>
#include <exception>
#include <utility>

namespace platform {

void setCurrentThreadName(const std::string& name) {
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

WorkerThread::WorkerThread(std::string name) : name_(std::move(name)) {}

WorkerThread::~WorkerThread() {
    // A derived class must have stopped the thread already (its execute() is gone by now);
    // this is the last line of defence against a thread outliving its object.
    if (thread_.joinable()) {
        terminate();
        thread_.join();
    }
}

void WorkerThread::start() {
    if (thread_.joinable())
        return;
    running_ = true;
    thread_ = std::thread([this] {
        setCurrentThreadName(name_);
        const ThreadRef self = currentThread();
        threadHandle_ = self.handle;
        threadId_ = self.id;
        try {
            execute();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "thread %s ended by exception: %s\n", name_.c_str(), e.what());
        } catch (...) {
            std::fprintf(stderr, "thread %s ended by an unknown exception\n", name_.c_str());
        }
        threadId_ = 0;
        threadHandle_ = 0;
        running_ = false;
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        finishedSignal_.notify_all();
    });
}

void WorkerThread::terminate() {
    {
        std::lock_guard lock(mutex_);
        terminate_ = true;
    }
    wake_.notify_all();
    onTerminate();
}

bool WorkerThread::waitFor(std::chrono::milliseconds timeout) {
    if (!thread_.joinable())
        return true;
    const bool ended = EventLoop::waitServing(
        [this] {
            std::lock_guard lock(mutex_);
            return finished_;
        },
        timeout);
    if (ended)
        thread_.join();
    return ended;
}

void WorkerThread::stop(std::chrono::milliseconds timeout) {
    terminate();
    if (!waitFor(timeout) && thread_.joinable()) {
        std::fprintf(stderr, "thread %s did not stop within %lld ms; waiting\n", name_.c_str(),
                     static_cast<long long>(timeout.count()));
        thread_.join();
    }
}

void WorkerThread::wake() {
    {
        std::lock_guard g(mutex_);
        woken_ = true;
    }
    wake_.notify_all();
}

bool WorkerThread::sleepFor(uint64_t ms) {
    Clock& c = clock();
    const uint64_t deadline = c.tickMs() + ms;
    std::unique_lock lock(mutex_);
    for (;;) {
        if (terminate_)
            return false;
        const uint64_t now = c.tickMs();
        if (now >= deadline || std::exchange(woken_, false))
            return true;
        uint64_t step = deadline - now;
        if (c.isManual() && step > 2)
            step = 2; // the manual clock moves without telling us
        wake_.wait_for(lock, std::chrono::milliseconds(step));
    }
}

FunctionThread::FunctionThread(std::string name, std::function<void(FunctionThread&)> body)
    : WorkerThread(std::move(name)), body_(std::move(body)) {}

FunctionThread::~FunctionThread() {
    stop();
}

void FunctionThread::execute() {
    body_(*this);
}

LoopThread::LoopThread(std::string name) : name_(std::move(name)) {
    std::mutex m;
    std::condition_variable ready;
    bool started = false;
    thread_ = std::thread([&] {
        setCurrentThreadName(name_);
        auto loop = std::make_unique<PollLoop>();
        PollLoop* self = loop.get();
        const ThreadRef me = currentThread();
        threadHandle_ = me.handle;
        threadId_ = me.id;
        {
            // Notified under the lock: the constructor's condition variable is gone once it returns.
            std::lock_guard lock(m);
            loop_ = std::move(loop);
            started = true;
            ready.notify_all();
        }
        self->run();
        threadId_ = 0;
        threadHandle_ = 0;
    });
    std::unique_lock lock(m);
    ready.wait(lock, [&] { return started; });
}

LoopThread::~LoopThread() {
    stop();
}

void LoopThread::stop() {
    if (!thread_.joinable())
        return;
    loop_->quit();
    thread_.join();
    loop_.reset();
}

void growHeapsInLargeSteps() {
    // Kept beyond each growth; untouched pages of it cost no memory.
    mallopt(M_TOP_PAD, 64 << 20);
}

} // namespace platform
