// A count of bytes that many holders draw on, up to a limit: the memory one server lets all of
// its connections' partial frames and queued sends take together. Thread safe.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace serverlink {

class TByteBudget {
public:
    explicit TByteBudget(size_t limit = SIZE_MAX) : limit_(limit) {}

    // Takes `bytes` when they fit under the limit; false (nothing taken) when not.
    bool take(size_t bytes) {
        size_t used = used_.load(std::memory_order_relaxed);
        do {
            if (bytes > limit() || used > limit() - bytes)
                return false;
        } while (!used_.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
        notePeak(used + bytes);
        return true;
    }
    // Takes `bytes` whatever the limit: for bytes that exist already and come back into a holder.
    void charge(size_t bytes) { notePeak(used_.fetch_add(bytes, std::memory_order_relaxed) + bytes); }
    void give(size_t bytes) { used_.fetch_sub(bytes, std::memory_order_relaxed); }

    size_t used() const { return used_.load(std::memory_order_relaxed); }
    // The most ever held at once.
    size_t peak() const { return peak_.load(std::memory_order_relaxed); }
    size_t limit() const { return limit_.load(std::memory_order_relaxed); }
    // A lower limit takes nothing back: holders above it are refused until they give.
    void setLimit(size_t bytes) { limit_.store(bytes, std::memory_order_relaxed); }

private:
    void notePeak(size_t used) {
        size_t peak = peak_.load(std::memory_order_relaxed);
        while (used > peak && !peak_.compare_exchange_weak(peak, used, std::memory_order_relaxed)) {
        }
    }

    std::atomic<size_t> used_{0};
    std::atomic<size_t> peak_{0};
    std::atomic<size_t> limit_;
};

} // namespace serverlink
