/*
 * Accepts TCP connections on an event loop and cuts what each peer sends into records of
 * kAnnounceRecordSize bytes. The listener and the sockets are touched in loop steps, while the
 * port, records, partial input and connection count are shared with calling threads under mutex_.
 * accept gives a peer its index, read files the peer's bytes under it, and WaitRecords sleeps
 * until read has cut enough records.
 */
#include "cdssim/announce.h"

#include <chrono>

namespace cdssim {

TAnnounceListener::TAnnounceListener(platform::EventLoop* loop)
    : loop_(platform::EventLoop::givenOrCurrent(loop)) {}

TAnnounceListener::~TAnnounceListener() {
    Stop();
}

bool TAnnounceListener::Start(uint16_t port, const std::string& address) {
    bool ok = false;
    loop_->invoke([&] {
        listener_ = std::make_unique<platform::TcpListener>();
        // A true result is a failure here: the listener is dropped and ok stays false.
        if (listener_->listen(address, port)) {
            listener_.reset();
            return;
        }
        listener_->attach(*loop_, [this] { accept(); });
        std::lock_guard l(mutex_);
        port_ = listener_->port();
        ok = true;
    });
    return ok;
}

void TAnnounceListener::Stop() {
    loop_->invoke([this] {
        peers_.clear();
        listener_.reset();
        std::lock_guard l(mutex_);
        port_ = 0;
    });
}

void TAnnounceListener::accept() {
    while (listener_) {
        std::unique_ptr<platform::TcpSocket> s = listener_->accept();
        if (!s)
            return;
        // The callback finds its peer by this index, so a closed peer's slot is emptied, not
        // erased; erasing would shift the later ones.
        const size_t index = peers_.size();
        s->attach(*loop_);
        s->onReadable([this, index] { read(index); });
        peers_.push_back(std::move(s));
        std::lock_guard l(mutex_);
        ++connections_;
    }
}

void TAnnounceListener::read(size_t index) {
    if (index >= peers_.size() || !peers_[index])
        return;
    std::string bytes;
    const platform::ReadResult res = peers_[index]->readAvailable(bytes);
    {
        std::lock_guard l(mutex_);
        std::string& pending = pending_[index];
        pending += bytes;
        // One read may bring two and a half records: two are stored and the half waits for the
        // next read.
        while (pending.size() >= kAnnounceRecordSize) {
            records_.push_back(pending.substr(0, kAnnounceRecordSize));
            pending.erase(0, kAnnounceRecordSize);
        }
        changed_.notify_all();
    }
    // Checked after the bytes are filed, so records that arrive together with the close still
    // count.
    if (res.closed || res.error)
        peers_[index].reset();
}

uint16_t TAnnounceListener::Port() const {
    std::lock_guard l(mutex_);
    return port_;
}

std::vector<std::string> TAnnounceListener::Records() const {
    std::lock_guard l(mutex_);
    return records_;
}

size_t TAnnounceListener::StrayBytes() const {
    std::lock_guard l(mutex_);
    size_t n = 0;
    for (const auto& [index, bytes] : pending_)
        n += bytes.size();
    return n;
}

int32_t TAnnounceListener::Connections() const {
    std::lock_guard l(mutex_);
    return connections_;
}

bool TAnnounceListener::WaitRecords(size_t count, int timeoutMs) const {
    std::unique_lock l(mutex_);
    return changed_.wait_for(l, std::chrono::milliseconds(timeoutMs),
                             [&] { return records_.size() >= count; });
}

} // namespace cdssim
