// The call-distribution server's announce port: a plain TCP listener (no size prefix) on which
// voice servers announce themselves with one 16-byte record each. It records every whole record
// and the bytes of each connection that do not make a whole one.
//
// Threads: Start, Stop and the destructor are loop thread only (called elsewhere they are invoked
// onto the loop); the queries are thread safe.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/loop.h"
#include "platform/net.h"

namespace cdssim {

inline constexpr size_t kAnnounceRecordSize = 16;

class TAnnounceListener {
public:
    explicit TAnnounceListener(platform::EventLoop* loop = nullptr);
    ~TAnnounceListener();
    TAnnounceListener(const TAnnounceListener&) = delete;
    TAnnounceListener& operator=(const TAnnounceListener&) = delete;

    // Listens on `port` (0: the system picks). True when listening.
    bool Start(uint16_t port, const std::string& address = "127.0.0.1");
    void Stop();
    uint16_t Port() const;

    std::vector<std::string> Records() const;
    // Bytes received beyond the whole records, over every connection.
    size_t StrayBytes() const;
    int32_t Connections() const;
    // Waits (bounded) until at least `count` records arrived.
    bool WaitRecords(size_t count, int timeoutMs) const;

private:
    void accept();
    void read(size_t index);

    platform::EventLoop* loop_;
    // Loop thread.
    std::unique_ptr<platform::TcpListener> listener_;
    std::vector<std::unique_ptr<platform::TcpSocket>> peers_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    uint16_t port_ = 0;
    std::map<size_t, std::string> pending_; // per connection
    std::vector<std::string> records_;
    int32_t connections_ = 0;
};

} // namespace cdssim
