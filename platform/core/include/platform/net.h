// TCP sockets: non-blocking clients and listeners driven by an EventLoop, plus the
// plain operations (read what is there, write what fits) that threaded servers use directly.
//
// A TcpSocket or TcpListener attached to a loop belongs to that loop's thread (architecture
// rule 1). Unattached, a socket may be used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/loop.h"

namespace platform {

struct NetError {
    int code = 0;     // errno value, or an EAI_* code for look-ups
    std::string text; // strerror / gai_strerror text
    explicit operator bool() const { return code != 0; }
};

// Result of one write: bytes written, or wouldBlock when nothing could be written now.
struct WriteResult {
    size_t written = 0;
    bool wouldBlock = false;
    NetError error;
};

// Result of one read: bytes appended, closed when the peer ended the stream.
struct ReadResult {
    size_t read = 0;
    bool closed = false;
    NetError error;
};

class TcpSocket {
public:
    using Handler = std::function<void()>;
    using ErrorHandler = std::function<void(const NetError&)>;

    TcpSocket() = default;
    // Adopts a connected descriptor (from TcpListener::accept); it is made non-blocking.
    explicit TcpSocket(int fd);
    ~TcpSocket(); // closes
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Starts a non-blocking connect to `host` (name or dotted address) and `port`. The name
    // look-up blocks. Progress is reported through the handlers once attach()ed to a loop:
    // onConnected, or onError with the failure. Returns an error when it failed at once.
    NetError connect(const std::string& host, uint16_t port);
    // Connects and waits (bounded by `timeoutMs`) for the outcome; the socket stays non-blocking.
    NetError connectBlocking(const std::string& host, uint16_t port, uint64_t timeoutMs);

    // Loop thread only: binds the socket's events to `loop`. Handlers may be set before or after.
    void attach(EventLoop& loop);
    void detach();
    void onConnected(Handler h) { onConnected_ = std::move(h); }
    void onReadable(Handler h) { onReadable_ = std::move(h); } // data or end of stream waiting
    void onWritable(Handler h) { onWritable_ = std::move(h); } // called while wantWrite(true)
    void onError(ErrorHandler h) { onError_ = std::move(h); }
    // Ask for onWritable calls (after a write would block); turn off when the queue is empty.
    void wantWrite(bool on);

    // Appends everything available now to `out` (stops at would-block or end of stream).
    ReadResult readAvailable(std::string& out, size_t maxBytes = SIZE_MAX);
    // Reads what fits into `data` now: stops at a read that returned less than asked (the
    // socket held no more; the end of stream, if it follows, is met by the next read), at
    // would-block or at end of stream.
    ReadResult readInto(char* data, size_t size);
    // Writes as much of `data` as fits now.
    WriteResult write(const void* data, size_t size);
    // Writes as much of `head` then `body` as fits now, in one system call where it can.
    WriteResult write(const void* head, size_t headSize, const void* body, size_t bodySize);
    // Blocks, bounded by `timeoutMs`, until every byte is written.
    NetError writeAll(const void* data, size_t size, uint64_t timeoutMs);
    // Waits, bounded by `timeoutMs`, until data (or end of stream) is readable. False on time-out.
    bool waitReadable(uint64_t timeoutMs);

    void shutdownWrite();
    void close();
    bool isOpen() const { return fd_ >= 0; }
    bool isConnected() const { return connected_; }
    int fd() const { return fd_; }

    std::string peerAddress() const;
    uint16_t peerPort() const;
    std::string localAddress() const;
    uint16_t localPort() const;

private:
    void handleEvents(unsigned ready);
    void updateInterest();

    int fd_ = -1;
    bool connecting_ = false;
    bool connected_ = false;
    bool wantWrite_ = false;
    bool peerClosed_ = false; // end of stream read; reads are no longer watched
    EventLoop* loop_ = nullptr;
    EventLoop::WatchId watch_ = 0;
    Handler onConnected_, onReadable_, onWritable_;
    ErrorHandler onError_;
    std::shared_ptr<char> alive_ = std::make_shared<char>(); // lets handleEvents see a handler delete us
};

class TcpListener {
public:
    TcpListener() = default;
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Listens on `address` ("" or "0.0.0.0" for all, "127.0.0.1" for loopback) and `port`
    // (0 lets the system choose; port() tells which).
    NetError listen(const std::string& address, uint16_t port, int backlog = 64);
    uint16_t port() const;
    int fd() const { return fd_; }

    // Loop thread only: calls `onAcceptable` when a connection waits.
    void attach(EventLoop& loop, std::function<void()> onAcceptable);
    void detach();
    // Takes one waiting connection, or nullptr when none waits.
    std::unique_ptr<TcpSocket> accept(NetError* error = nullptr);
    // Waits, bounded by `timeoutMs`, for a connection to accept. False on time-out.
    bool waitAcceptable(uint64_t timeoutMs);
    void close();

private:
    int fd_ = -1;
    EventLoop* loop_ = nullptr;
    EventLoop::WatchId watch_ = 0;
};

// Blocking look-up of a host name (or dotted address) to its IPv4 addresses, dotted.
std::vector<std::string> resolveHost(const std::string& host, NetError* error = nullptr);
bool isDottedAddress(const std::string& text);
// How a program's setting is told to be an address (connected to as it is) rather than a name
// (looked up); each program has read its own settings one of these ways.
enum class AddressShape {
    Exact,         // four numbers up to 255: isDottedAddress
    DigitsAndDots, // digits and exactly three dots, nothing else
    ThreeDots,     // exactly three dots, the first among the first four characters
};
bool hasAddressShape(std::string_view text, AddressShape shape);
// The addresses of a list of addresses or host names separated by commas, semicolons or blanks
// (host names looked up, blocking); with no names in the list, those of `fallback`.
std::vector<std::string> resolveAddressList(const std::string& list,
                                            const std::vector<std::string>& fallback);
// Blocking reverse look-up of a dotted IPv4 address; empty when it has no name.
std::string hostNameOfAddress(const std::string& dotted);
std::string localHostName();

} // namespace platform
