// Helpers for the link tests: a recorder that threads report into, bounded waits, and a raw
// peer socket driven directly from the test thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net.h"
#include "platform/thread.h"

namespace serverlink::testing {

// Events from any thread, waited for with a bound.
class Recorder {
public:
    void add(std::string event) {
        {
            std::lock_guard<std::mutex> l(mutex_);
            events_.push_back(std::move(event));
        }
        cv_.notify_all();
    }
    std::vector<std::string> events() const {
        std::lock_guard<std::mutex> l(mutex_);
        return events_;
    }
    size_t count(const std::string& event) const {
        std::lock_guard<std::mutex> l(mutex_);
        size_t n = 0;
        for (const auto& e : events_)
            n += e == event;
        return n;
    }
    bool containsPrefix(const std::string& prefix) const {
        std::lock_guard<std::mutex> l(mutex_);
        for (const auto& e : events_)
            if (e.compare(0, prefix.size(), prefix) == 0)
                return true;
        return false;
    }
    // Waits (at most `ms`) until `pred` holds over the events.
    bool waitFor(const std::function<bool(const std::vector<std::string>&)>& pred, int ms = 30'000) {
        std::unique_lock<std::mutex> l(mutex_);
        return cv_.wait_for(l, std::chrono::milliseconds(ms), [&] { return pred(events_); });
    }
    bool waitCount(const std::string& event, size_t n, int ms = 30'000) {
        return waitFor(
            [&](const std::vector<std::string>& ev) {
                size_t c = 0;
                for (const auto& e : ev)
                    c += e == event;
                return c >= n;
            },
            ms);
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::string> events_;
};

// Polls `pred` (real time, bounded) for conditions that no recorder reports.
inline bool eventually(const std::function<bool()>& pred, int ms = 30'000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return pred();
}

// Reads from a raw socket until `size` bytes arrived, the stream ended or `ms` passed.
inline std::string readExactly(platform::TcpSocket& s, size_t size, int ms = 30'000) {
    std::string out;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (out.size() < size && std::chrono::steady_clock::now() < end) {
        if (!s.waitReadable(50))
            continue;
        platform::ReadResult r = s.readAvailable(out, size - out.size());
        if (r.closed || r.error)
            break;
    }
    return out;
}

// True when the peer ended the stream within `ms` (bytes before the end are discarded).
inline bool readsEnd(platform::TcpSocket& s, int ms = 30'000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::string sink;
    while (std::chrono::steady_clock::now() < end) {
        if (!s.waitReadable(50))
            continue;
        sink.clear();
        platform::ReadResult r = s.readAvailable(sink);
        if (r.closed || r.error)
            return true;
    }
    return false;
}

inline std::string dword(uint32_t n) {
    return std::string{static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                       static_cast<char>((n >> 16) & 0xFF), static_cast<char>((n >> 24) & 0xFF)};
}
inline std::string dwordFrame(const std::string& payload) {
    return dword(static_cast<uint32_t>(payload.size())) + payload;
}

// A payload whose bytes tell its number and position, so reordering or loss shows.
inline std::string numbered(uint32_t number, size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>((number * 131 + i * 7) & 0xFF);
    if (size >= 4)
        s.replace(0, 4, dword(number));
    return s;
}

} // namespace serverlink::testing
