// The longest wait of a task posted to a loop, probed every millisecond from a thread of its own:
// how long the loop's thread was blocked.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace bench {

template <class Loop> class MainBlockProbe {
public:
    explicit MainBlockProbe(Loop& loop) : loop_(loop), thread_([this] { run(); }) {}
    ~MainBlockProbe() { stop(); }
    MainBlockProbe(const MainBlockProbe&) = delete;
    MainBlockProbe& operator=(const MainBlockProbe&) = delete;

    // Stops probing; a probe already posted may still be pending (see idle()).
    void stop() {
        running_ = false;
        if (thread_.joinable())
            thread_.join();
    }
    bool idle() const { return !pending_.load(); }
    double worstMs() const { return static_cast<double>(worstUs_.load()) / 1000.0; }

private:
    using Clock = std::chrono::steady_clock;
    void run() {
        while (running_) {
            if (!pending_.exchange(true)) {
                const auto sent = Clock::now();
                loop_.post([this, sent] {
                    const auto waited =
                        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - sent).count();
                    int64_t seen = worstUs_.load();
                    while (waited > seen && !worstUs_.compare_exchange_weak(seen, waited)) {
                    }
                    pending_ = false;
                });
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    Loop& loop_;
    std::atomic<bool> running_{true}, pending_{false};
    std::atomic<int64_t> worstUs_{0};
    std::thread thread_;
};

} // namespace bench
