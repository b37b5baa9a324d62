/*
 * Wraps non-blocking IPv4 TCP sockets and listeners, with or without an event loop, and looks up
 * host names. An attached socket keeps its loop watch in step with its state through
 * updateInterest(), and handleEvents() turns readiness into the connected, readable, writable and
 * error callbacks. Without a loop, the blocking calls wait through pollOne(). Errors travel as
 * NetError values holding an errno or a getaddrinfo code. An fd_ of -1 means closed.
 */
#include "platform/net.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace platform {

namespace {

NetError sysError(int code) {
    return NetError{code, std::strerror(code)};
}

using Steady = std::chrono::steady_clock;

// poll() on one descriptor for at most `timeoutMs` of real time; returns revents (0 on time-out).
short pollOne(int fd, short events, uint64_t timeoutMs) {
    // poll() takes an int, so longer times are cut to INT_MAX. The fixed deadline keeps repeated
    // signals from extending the wait.
    auto deadline = Steady::now() + std::chrono::milliseconds(std::min<uint64_t>(timeoutMs, INT_MAX));
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
        if (left < 0)
            left = 0;
        pollfd p{fd, events, 0};
        int r = ::poll(&p, 1, static_cast<int>(left));
        // These can be error or hang-up bits nobody asked for, so a result other than 0 means the
        // descriptor needs attention, not that it is usable.
        if (r > 0)
            return p.revents;
        if (r == 0 || (errno != EINTR) || left == 0)
            return 0;
    }
}

bool setNonBlocking(int fd) {
    int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// An empty host means all local interfaces. A name is looked up here, which can block, and its
// first address is taken.
std::optional<sockaddr_in> makeAddress(const std::string& host, uint16_t port, NetError* error) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    if (host.empty()) {
        sa.sin_addr.s_addr = htonl(INADDR_ANY);
        return sa;
    }
    if (::inet_pton(AF_INET, host.c_str(), &sa.sin_addr) == 1)
        return sa;
    auto addresses = resolveHost(host, error);
    if (addresses.empty())
        return std::nullopt;
    ::inet_pton(AF_INET, addresses.front().c_str(), &sa.sin_addr);
    return sa;
}

std::string addressText(const sockaddr_in& sa) {
    char buf[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &sa.sin_addr, buf, sizeof buf);
    return buf;
}

// Also serves as the test for an established connection, as getpeername() fails without a peer.
bool nameOf(int fd, bool peer, sockaddr_in& sa) {
    if (fd < 0)
        return false;
    socklen_t len = sizeof sa;
    int r = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&sa), &len)
                 : ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    return r == 0 && sa.sin_family == AF_INET;
}

} // namespace

// ---- TcpSocket ----

TcpSocket::TcpSocket(int fd) : fd_(fd) {
    // Takes over a descriptor that is already connected, such as one from accept(); a negative one
    // leaves the socket closed.
    if (fd_ >= 0) {
        setNonBlocking(fd_);
        int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        connected_ = true;
    }
}

TcpSocket::~TcpSocket() {
    close();
}

// Starts a connection, dropping any current one. The result covers only immediate failures; later
// ones come through onError_. The name look-up happens before anything is returned and can block.
NetError TcpSocket::connect(const std::string& host, uint16_t port) {
    close();
    NetError err;
    if (host.empty())
        return NetError{EDESTADDRREQ, "no host name given"};
    auto sa = makeAddress(host, port, &err);
    if (!sa)
        return err ? err : NetError{EAI_NONAME, ::gai_strerror(EAI_NONAME)};
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return sysError(errno);
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    int r;
    do {
        r = ::connect(fd_, reinterpret_cast<const sockaddr*>(&*sa), sizeof *sa);
    } while (r != 0 && errno == EINTR);
    if (r != 0 && errno != EINPROGRESS) {
        // close() may change errno, so the code is kept first.
        int code = errno;
        close();
        return sysError(code);
    }
    // Even a connect that completed at once is reported through onConnected, from the loop.
    connecting_ = true;
    updateInterest();
    return {};
}

// Starts like connect() and then waits here for the outcome. The time-out doesn't cover the name
// look-up.
NetError TcpSocket::connectBlocking(const std::string& host, uint16_t port, uint64_t timeoutMs) {
    NetError err = connect(host, port);
    if (err)
        return err;
    short ready = pollOne(fd_, POLLOUT, timeoutMs);
    if (ready == 0) {
        close();
        return sysError(ETIMEDOUT);
    }
    int soError = 0;
    socklen_t len = sizeof soError;
    ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &soError, &len);
    sockaddr_in sa{};
    // No pending error doesn't prove a connection, so a peer address is required as well.
    if (soError == 0 && !nameOf(fd_, true, sa))
        soError = ENOTCONN;
    if (soError != 0) {
        close();
        return sysError(soError);
    }
    // Cleared here so that an attached loop doesn't report the connection a second time through
    // onConnected_.
    connecting_ = false;
    connected_ = true;
    updateInterest();
    return {};
}

// Can be called before or after connecting: without a descriptor only the loop is remembered, and
// the watch is made once connect() has one.
void TcpSocket::attach(EventLoop& loop) {
    loop.assertLoopThread();
    detach();
    loop_ = &loop;
    updateInterest();
}

void TcpSocket::detach() {
    if (loop_ && watch_)
        loop_->unwatchFd(watch_);
    watch_ = 0;
    loop_ = nullptr;
}

// Turn it off when nothing is left to send: a socket with buffer space is always writable, so the
// handler would be called on every pass.
void TcpSocket::wantWrite(bool on) {
    if (wantWrite_ == on)
        return;
    wantWrite_ = on;
    updateInterest();
}

// Derives the wanted events from the state: writable while connecting, since that signals the
// outcome, and then readable plus, if wanted, writable. Call it after changing any of these flags.
void TcpSocket::updateInterest() {
    if (!loop_ || fd_ < 0)
        return;
    unsigned events = 0;
    if (connecting_) {
        events = EventLoop::IoWrite;
    } else if (connected_) {
        // At the end of the stream a socket stays readable for good, so watching on would keep the
        // loop spinning.
        if (!peerClosed_)
            events |= EventLoop::IoRead;
        if (wantWrite_)
            events |= EventLoop::IoWrite;
    }
    if (watch_)
        loop_->updateWatch(watch_, events);
    else
        watch_ = loop_->watchFd(fd_, events, [this](unsigned ready) { handleEvents(ready); });
}

void TcpSocket::handleEvents(unsigned ready) {
    // A handler may close or delete this socket; `alive` tells whether `this` may still be used.
    std::weak_ptr<char> alive = alive_;
    if (connecting_) {
        int soError = 0;
        socklen_t len = sizeof soError;
        ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &soError, &len);
        sockaddr_in sa{};
        if (soError == 0 && !(ready & EventLoop::IoWrite) && !(ready & EventLoop::IoError))
            return; // not finished yet
        if (soError == 0 && !nameOf(fd_, true, sa))
            soError = ENOTCONN;
        if (soError != 0) {
            close();
            // A copy is called because the handler may delete the socket, and its member handler
            // with it. Nothing of the socket is touched afterwards.
            if (auto h = onError_)
                h(sysError(soError));
            return;
        }
        connecting_ = false;
        connected_ = true;
        updateInterest();
        if (auto h = onConnected_)
            h();
        return;
    }
    // After the end of stream a hang-up keeps being reported; it is news only to a writer.
    bool readable = (ready & EventLoop::IoRead) || ((ready & EventLoop::IoError) && !peerClosed_);
    if (peerClosed_ && (ready & EventLoop::IoError) && wantWrite_)
        ready |= EventLoop::IoWrite;
    if (readable) {
        if (auto h = onReadable_) {
            h();
            // alive is tested first, because fd_ can't be read once the socket is gone.
            if (alive.expired() || fd_ < 0)
                return;
        } else if (ready & EventLoop::IoError) {
            int soError = 0;
            socklen_t len = sizeof soError;
            ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &soError, &len);
            close();
            if (auto report = onError_)
                report(sysError(soError ? soError : ECONNRESET));
            return;
        }
    }
    // The readable handler may have turned writing off, so wantWrite_ is asked again.
    if ((ready & EventLoop::IoWrite) && wantWrite_) {
        if (auto h = onWritable_)
            h();
    }
}

// Appends up to maxBytes to out, in pieces of at most 65536 bytes: a limit of 100000 asks for
// 65536 and then 34464. Bytes read before an error or the end of the stream are kept and counted.
ReadResult TcpSocket::readAvailable(std::string& out, size_t maxBytes) {
    ReadResult res;
    while (res.read < maxBytes) {
        const size_t want = std::min<size_t>(65536, maxBytes - res.read);
        const size_t at = out.size();
        out.resize(at + want);
        ReadResult part = readInto(out.data() + at, want);
        // Trims the piece to what arrived, so out never ends in filler bytes.
        out.resize(at + part.read);
        res.read += part.read;
        res.closed = part.closed;
        res.error = part.error;
        // A short read stops readInto; this one goes on to the would-block or the end of stream.
        if (part.read == 0 || part.closed || part.error)
            break;
    }
    return res;
}

// Reads without waiting. Nothing read, not closed and no error means no data is there yet; closed
// can come together with bytes.
ReadResult TcpSocket::readInto(char* data, size_t size) {
    ReadResult res;
    if (fd_ < 0) {
        res.error = sysError(EBADF);
        return res;
    }
    while (res.read < size) {
        const size_t asked = size - res.read;
        ssize_t n = ::recv(fd_, data + res.read, asked, 0);
        if (n > 0) {
            res.read += static_cast<size_t>(n);
            // Less than asked is all the socket held: another read would only say so. What comes
            // later (more bytes or the end of the stream) makes the socket readable again.
            if (static_cast<size_t>(n) < asked)
                break;
            continue;
        }
        // The loop asks for at least one byte, so 0 can only mean the end of the stream.
        if (n == 0) {
            res.closed = true;
            peerClosed_ = true;
            updateInterest();
            break;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            res.error = sysError(errno);
        break;
    }
    return res;
}

// Sends head and body in order as if they were one buffer, without copying them together. It may
// stop early; written counts across both, and the caller sends the rest.
WriteResult TcpSocket::write(const void* head, size_t headSize, const void* body, size_t bodySize) {
    WriteResult res;
    if (fd_ < 0) {
        res.error = sysError(EBADF);
        return res;
    }
    const size_t total = headSize + bodySize;
    while (res.written < total) {
        iovec parts[2];
        int count = 0;
        if (res.written < headSize)
            parts[count++] = {const_cast<char*>(static_cast<const char*>(head)) + res.written,
                              headSize - res.written};
        // With a head of 10 bytes, 4 written leaves 6 of the head and the whole body; 15 written
        // leaves the body from offset 5.
        const size_t bodyDone = res.written > headSize ? res.written - headSize : 0;
        if (bodyDone < bodySize)
            parts[count++] = {const_cast<char*>(static_cast<const char*>(body)) + bodyDone,
                              bodySize - bodyDone};
        // MSG_NOSIGNAL: a peer that went away gives EPIPE instead of killing the program.
        msghdr msg{};
        msg.msg_iov = parts;
        msg.msg_iovlen = static_cast<size_t>(count);
        ssize_t n = ::sendmsg(fd_, &msg, MSG_NOSIGNAL);
        if (n >= 0) {
            res.written += static_cast<size_t>(n);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            res.wouldBlock = res.written == 0;
        else
            res.error = sysError(errno);
        break;
    }
    return res;
}

WriteResult TcpSocket::write(const void* data, size_t size) {
    return write(data, size, nullptr, 0);
}

// One deadline covers the whole buffer. After a time-out part of the data may already have been
// sent.
NetError TcpSocket::writeAll(const void* data, size_t size, uint64_t timeoutMs) {
    auto deadline = Steady::now() + std::chrono::milliseconds(timeoutMs);
    const char* p = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        WriteResult r = write(p + done, size - done);
        if (r.error)
            return r.error;
        done += r.written;
        if (done == size)
            break;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
        if (left <= 0 || pollOne(fd_, POLLOUT, static_cast<uint64_t>(left)) == 0)
            return sysError(ETIMEDOUT);
    }
    return {};
}

// True also for a hang-up or an error, which the next read then reports.
bool TcpSocket::waitReadable(uint64_t timeoutMs) {
    if (fd_ < 0)
        return false;
    return pollOne(fd_, POLLIN, timeoutMs) != 0;
}

void TcpSocket::shutdownWrite() {
    if (fd_ >= 0)
        ::shutdown(fd_, SHUT_WR);
}

// May be called repeatedly. loop_ is kept, so a new connect() is watched by the same loop; the
// watch goes before the descriptor, whose number the system may reuse.
void TcpSocket::close() {
    if (loop_ && watch_)
        loop_->unwatchFd(watch_);
    watch_ = 0;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    connecting_ = false;
    connected_ = false;
    peerClosed_ = false;
}

std::string TcpSocket::peerAddress() const {
    sockaddr_in sa{};
    return nameOf(fd_, true, sa) ? addressText(sa) : std::string();
}

uint16_t TcpSocket::peerPort() const {
    sockaddr_in sa{};
    return nameOf(fd_, true, sa) ? ntohs(sa.sin_port) : 0;
}

std::string TcpSocket::localAddress() const {
    sockaddr_in sa{};
    return nameOf(fd_, false, sa) ? addressText(sa) : std::string();
}

uint16_t TcpSocket::localPort() const {
    sockaddr_in sa{};
    return nameOf(fd_, false, sa) ? ntohs(sa.sin_port) : 0;
}

// ---- TcpListener ----

TcpListener::~TcpListener() {
    close();
}

// Replaces any earlier listening socket. With port 0 the system chooses one, which port() then
// tells.
NetError TcpListener::listen(const std::string& address, uint16_t port, int backlog) {
    close();
    NetError err;
    auto sa = makeAddress(address == "0.0.0.0" ? std::string() : address, port, &err);
    if (!sa)
        return err ? err : NetError{EAI_NONAME, ::gai_strerror(EAI_NONAME)};
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return sysError(errno);
    // Allows binding again while old connections on the port are still in TIME_WAIT.
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&*sa), sizeof *sa) != 0 ||
        ::listen(fd_, backlog) != 0) {
        int code = errno;
        close();
        return sysError(code);
    }
    return {};
}

uint16_t TcpListener::port() const {
    sockaddr_in sa{};
    return nameOf(fd_, false, sa) ? ntohs(sa.sin_port) : 0;
}

// Does nothing but detach if the listener isn't listening. The handler is called again on later
// passes while connections are waiting, so it needn't take them all at once.
void TcpListener::attach(EventLoop& loop, std::function<void()> onAcceptable) {
    loop.assertLoopThread();
    detach();
    if (fd_ < 0)
        return;
    loop_ = &loop;
    auto handler = std::make_shared<std::function<void()>>(std::move(onAcceptable));
    watch_ = loop.watchFd(fd_, EventLoop::IoRead, [handler](unsigned) { (*handler)(); });
}

void TcpListener::detach() {
    if (loop_ && watch_)
        loop_->unwatchFd(watch_);
    watch_ = 0;
    loop_ = nullptr;
}

// Null without an error means that no connection is waiting.
std::unique_ptr<TcpSocket> TcpListener::accept(NetError* error) {
    if (error)
        *error = {};
    if (fd_ < 0) {
        if (error)
            *error = sysError(EBADF);
        return nullptr;
    }
    while (true) {
        int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0)
            return std::make_unique<TcpSocket>(fd);
        if (errno == EINTR)
            continue;
        // A connection that was reset while waiting is no error of the listener.
        if (errno == ECONNABORTED)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK && error)
            *error = sysError(errno);
        return nullptr;
    }
}

bool TcpListener::waitAcceptable(uint64_t timeoutMs) {
    if (fd_ < 0)
        return false;
    return pollOne(fd_, POLLIN, timeoutMs) != 0;
}

void TcpListener::close() {
    // Unlike TcpSocket::close(), this also forgets the loop, so attach() is needed again after a
    // new listen().
    detach();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

// ---- look-ups ----

std::vector<std::string> resolveHost(const std::string& host, NetError* error) {
    if (error)
        *error = {};
    std::vector<std::string> out;
    if (isDottedAddress(host)) {
        out.push_back(host);
        return out;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &list);
    if (rc != 0) {
        if (error)
            *error = rc == EAI_SYSTEM ? sysError(errno) : NetError{rc, ::gai_strerror(rc)};
        return out;
    }
    for (addrinfo* a = list; a; a = a->ai_next) {
        if (a->ai_family != AF_INET)
            continue;
        std::string text = addressText(*reinterpret_cast<const sockaddr_in*>(a->ai_addr));
        if (std::find(out.begin(), out.end(), text) == out.end())
            out.push_back(text);
    }
    ::freeaddrinfo(list);
    if (out.empty() && error)
        *error = NetError{EAI_NONAME, ::gai_strerror(EAI_NONAME)};
    return out;
}

std::vector<std::string> resolveAddressList(const std::string& list,
                                            const std::vector<std::string>& fallback) {
    std::vector<std::string> names;
    std::string name;
    // The added space ends the last name. Empty pieces are dropped, so "a,,b" gives a and b.
    for (const char c : list + " ") {
        if (c == ',' || c == ';' || c == ' ' || c == '\t') {
            if (!name.empty())
                names.push_back(std::move(name));
            name.clear();
        } else {
            name += c;
        }
    }
    // The fallback replaces a list without names, not one whose look-ups fail; those names simply
    // add nothing.
    if (names.empty())
        names = fallback;
    std::vector<std::string> addresses;
    for (const std::string& n : names) {
        if (isDottedAddress(n)) {
            addresses.push_back(n);
            continue;
        }
        for (std::string& a : resolveHost(n))
            addresses.push_back(std::move(a));
    }
    return addresses;
}

bool isDottedAddress(const std::string& text) {
    in_addr a{};
    return ::inet_pton(AF_INET, text.c_str(), &a) == 1;
}

bool hasAddressShape(std::string_view text, AddressShape shape) {
    switch (shape) {
    case AddressShape::Exact:
        return isDottedAddress(std::string(text));
    // Checks characters and the number of dots only, so "1.2.3." passes here but not as Exact.
    case AddressShape::DigitsAndDots:
        if (text.find_first_not_of("0123456789.") != std::string_view::npos)
            return false;
        break;
    case AddressShape::ThreeDots:
        // The first dot must be among the first four characters. Without a dot find() returns
        // npos, which is larger and fails too.
        if (text.find('.') > 3)
            return false;
        break;
    }
    return std::count(text.begin(), text.end(), '.') == 3;
}

std::string hostNameOfAddress(const std::string& dotted) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    if (::inet_pton(AF_INET, dotted.c_str(), &a.sin_addr) != 1)
        return {};
    char name[NI_MAXHOST] = {};
    // NI_NAMEREQD makes an address without a name fail, instead of returning its digits as the
    // name.
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&a), sizeof a, name, sizeof name, nullptr, 0,
                      NI_NAMEREQD) != 0)
        return {};
    return name;
}

std::string localHostName() {
    char buf[256] = {};
    // The last byte stays zero, so the text is terminated even if the name is cut off.
    if (::gethostname(buf, sizeof buf - 1) != 0)
        return {};
    return buf;
}

} // namespace platform
