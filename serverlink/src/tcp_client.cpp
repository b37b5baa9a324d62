#include "serverlink/tcp_client.h"

#include <sys/ioctl.h>

#include <cerrno>
#include <stdexcept>

#include "exception_text.h"
#include "frame_read.h"

namespace serverlink {

namespace {
// One read notification takes at most this much, so one busy link cannot starve the loop.
constexpr size_t kReadChunk = 256 * 1024;

size_t bytesWaiting(int fd) {
    int n = 0;
    if (fd >= 0 && ::ioctl(fd, FIONREAD, &n) == 0 && n > 0)
        return static_cast<size_t>(n);
    return 0;
}
} // namespace

// ---- TSocketOfflineList ----

void TSocketOfflineList::Add(std::string frame) {
    bytes_ += frame.size();
    items_.push_back(std::move(frame));
}

std::string_view TSocketOfflineList::Head() const {
    if (items_.empty())
        return {};
    return std::string_view(items_.front()).substr(headWritten_);
}

void TSocketOfflineList::Written(size_t n) {
    if (items_.empty())
        return;
    n = std::min(n, items_.front().size() - headWritten_);
    headWritten_ += n;
    bytes_ -= n;
    if (headWritten_ < items_.front().size())
        return;
    // Written whole: its buffer serves a later message.
    constexpr size_t kSpares = 8;
    constexpr size_t kSpareCapacity = 256 * 1024;
    if (spares_.size() < kSpares && items_.front().capacity() <= kSpareCapacity) {
        items_.front().clear();
        spares_.push_back(std::move(items_.front()));
    }
    items_.pop_front();
    headWritten_ = 0;
}

std::string TSocketOfflineList::Spare() {
    if (spares_.empty())
        return {};
    std::string s = std::move(spares_.back());
    spares_.pop_back();
    return s;
}

void TSocketOfflineList::Clear() {
    items_.clear();
    headWritten_ = 0;
    bytes_ = 0;
}

// ---- TGenericIPClient ----

TGenericIPClient::TGenericIPClient(platform::EventLoop* loop)
    : loop_(platform::EventLoop::givenOrCurrent(loop, "TGenericIPClient")),
      alive_(std::make_shared<TGenericIPClient*>(this)) {
    reader_.configure(readType_, readWidth_);
}

TGenericIPClient::~TGenericIPClient() {
    alive_.reset();
    if (socket_)
        socket_->close();
    socket_.reset();
    retired_.clear();
}

void TGenericIPClient::SetReadMessageFormatType(TMessageFormatType t) {
    readType_ = t;
    reader_.configure(readType_, readWidth_);
}
void TGenericIPClient::SetReadMessageFormatSize(int32_t width) {
    if (width >= 1 && width <= kMaxCharWidth) {
        readWidth_ = width;
        reader_.configure(readType_, readWidth_);
    }
}
void TGenericIPClient::SetWriteMessageFormatType(TMessageFormatType t) {
    platform::Locker l(lock_);
    writeType_ = t;
}
void TGenericIPClient::SetWriteMessageFormatSize(int32_t width) {
    platform::Locker l(lock_);
    if (width >= 1 && width <= kMaxCharWidth)
        writeWidth_ = width;
}

bool TGenericIPClient::Active() const {
    loop_->assertLoopThread();
    return socket_ && socket_->isOpen();
}

TConnectionOutputState TGenericIPClient::OutputState() const {
    platform::Locker l(lock_);
    return output_;
}
size_t TGenericIPClient::OfflineCount() const {
    platform::Locker l(lock_);
    return offline_.Count();
}
std::string TGenericIPClient::HostName() const {
    platform::Locker l(lock_);
    return hostName_;
}
std::string TGenericIPClient::MachineAddress() const {
    platform::Locker l(lock_);
    return address_;
}
uint16_t TGenericIPClient::MachinePort() const {
    platform::Locker l(lock_);
    return port_;
}

std::string TGenericIPClient::peer() const {
    platform::Locker l(lock_);
    return "IP:" + address_ + ":" + std::to_string(port_);
}

void TGenericIPClient::trace(const std::string& text) {
    if (!onTrace_)
        return;
    try {
        onTrace_(*this, text);
    } catch (...) {
    }
}

void TGenericIPClient::notifyInfo(TConnectionNotify info) {
    if (!onConnectionInfo_)
        return;
    try {
        onConnectionInfo_(*this, info);
    } catch (...) {
    }
}

void TGenericIPClient::notifyError(TErrorEvent kind) {
    if (!onError_)
        return;
    try {
        onError_(*this, kind);
    } catch (...) {
    }
}

void TGenericIPClient::clearPeer() {
    platform::Locker l(lock_);
    hostName_.clear();
    address_.clear();
    port_ = 0;
}

// Closes the socket; the object is kept until the loop is out of its handlers.
void TGenericIPClient::closeSocket() {
    connected_ = false;
    {
        platform::Locker l(lock_);
        writer_ = nullptr; // no other thread writes to it from here on
    }
    if (!socket_)
        return;
    socket_->close();
    retireSocket();
}

void TGenericIPClient::retireSocket() {
    retired_.push_back(std::move(socket_));
    std::weak_ptr<TGenericIPClient*> weak = alive_;
    loop_->post([weak] {
        if (auto alive = weak.lock())
            (*alive)->retired_.clear();
    });
    if (inRead_)
        reader_.abandon();
    else
        reader_.reset();
}

int32_t TGenericIPClient::Connect(int32_t addressType, const std::string& machineAddress,
                                  uint16_t machinePort) {
    if (!loop_->isLoopThread()) {
        int32_t result = 1;
        loop_->invoke([&] { result = Connect(addressType, machineAddress, machinePort); });
        return result;
    }
    int32_t result = 1;
    try {
        if (tracing()) {
            trace("GenIPC.Connect, In");
            trace("GenIPC.Connect, Property, MachineAddress:" + machineAddress);
            trace("GenIPC.Connect, Property, MachinePort:" + std::to_string(machinePort));
            trace("GenIPC.Connect, Property, AddressType:" + std::to_string(addressType));
            trace(std::string("GenIPC.Connect, Property, ConnectionType:") +
                  connectionTypeName(connectionType_));
            trace(std::string("GenIPC.Connect, Property, ReadMessageFormatType:") +
                  formatTypeName(readType_));
            trace("GenIPC.Connect, Property, ReadMessageFormatSize:" + std::to_string(readWidth_));
            trace(std::string("GenIPC.Connect, Property, WriteMessageFormatType:") +
                  formatTypeName(writeType_));
            trace("GenIPC.Connect, Property, WriteMessageFormatSize:" + std::to_string(writeWidth_));
            trace("GenIPC.Connect, Property, ConnectionTimeout:" + std::to_string(connectionTimeout_));
        }
        if (Active()) {
            trace("GenIPC.Connect, Out, Result:AlreadyActive");
            return 0;
        }
        {
            platform::Locker l(lock_);
            offline_.Clear();
        }
        reader_.reset();
        std::string dotted;
        if (machineAddress.empty()) {
            result = 1;
        } else if (addressType == 2) {
            // A dotted address is taken as it is; anything else is no address.
            result = platform::isDottedAddress(machineAddress) ? 0 : 1;
            dotted = machineAddress;
        } else {
            platform::NetError err;
            std::vector<std::string> found = platform::resolveHost(machineAddress, &err);
            if (found.empty()) {
                lastError_ = err.code;
                result = 2;
            } else {
                dotted = found.front();
                result = 0;
            }
        }
        if (result == 0) {
            {
                platform::Locker l(lock_);
                hostName_ = machineAddress;
                address_ = dotted;
                port_ = machinePort;
            }
            disconnectRequested_ = false;
            closingAfterConnectError_ = false;
            socket_ = std::make_unique<platform::TcpSocket>();
            platform::TcpSocket* s = socket_.get();
            s->onConnected([this] { ConnectEvent(); });
            s->onReadable([this] { Read(); });
            s->onWritable([this] { Write(); });
            s->onError([this](const platform::NetError& e) {
                if (connected_)
                    ConnectionError(TErrorEvent::eeDisconnect, e.code);
                else
                    SocketError(TErrorEvent::eeConnect, e.code);
            });
            if (connectionType_ == TConnectionType::cctBlocking) {
                platform::NetError err =
                    s->connectBlocking(dotted, machinePort, connectionTimeout_ > 0 ? connectionTimeout_ : 0);
                if (err) {
                    result = 1;
                    SocketError(TErrorEvent::eeConnect, err.code);
                } else {
                    s->attach(*loop_);
                    ConnectEvent();
                }
            } else {
                platform::NetError err = s->connect(dotted, machinePort);
                if (s->isOpen())
                    s->attach(*loop_);
                if (err) {
                    // Reported like any other failed attempt: later, on the loop.
                    std::weak_ptr<TGenericIPClient*> weak = alive_;
                    platform::TcpSocket* attempt = s;
                    int code = err.code;
                    loop_->post([weak, attempt, code] {
                        if (auto alive = weak.lock())
                            if ((*alive)->socket_.get() == attempt)
                                (*alive)->SocketError(TErrorEvent::eeConnect, code);
                    });
                }
            }
        }
    } catch (const std::exception& e) {
        trace("GenIPC.Connect" + detail::clientException(e));
    }
    trace("GenIPC.Connect, Out, Result:" + std::to_string(result));
    return result;
}

void TGenericIPClient::ConnectEvent() {
    loop_->assertLoopThread();
    try {
        trace("GenIPC.ConnectEvent, In, " + peer());
        state_ = TConnectionNotify::ciConnected;
        {
            platform::Locker l(lock_);
            writer_ = socket_.get();
            // A new connection starts with direct writes; nothing from before is queued.
            if (offline_.Count() == 0)
                output_ = TConnectionOutputState::cosInline;
        }
        connected_ = true;
        notifyInfo(TConnectionNotify::ciConnected);
        trace("GenIPC.ConnectEvent, Notify(ciConnected), " + peer());
        trace("GenIPC.ConnectEvent, Out, " + peer());
    } catch (const std::exception& e) {
        trace("GenIPC.ConnectEvent" + detail::clientException(e));
    }
}

void TGenericIPClient::DisconnectEvent() {
    loop_->assertLoopThread();
    try {
        std::string where = peer();
        trace("GenIPC.DisconnectEvent, In, " + where);
        if (closingAfterConnectError_) {
            trace("GenIPC.DisconnectEvent, Close.Socket, " + where);
            closingAfterConnectError_ = false;
            return;
        }
        TConnectionNotify info =
            disconnectRequested_ ? TConnectionNotify::ciDisconnected : TConnectionNotify::ciConnectionLost;
        state_ = info;
        connected_ = false;
        {
            platform::Locker l(lock_);
            offline_.Clear();
        }
        clearPeer();
        notifyInfo(info);
        trace(std::string("GenIPC.DisconnectEvent, Notify(") + connectionNotifyName(info) + "), " + where);
        disconnectRequested_ = false;
        trace("GenIPC.DisconnectEvent, Out, " + where);
    } catch (const std::exception& e) {
        trace("GenIPC.DisconnectEvent" + detail::clientException(e));
    }
}

void TGenericIPClient::SocketError(TErrorEvent kind, int code) {
    try {
        lastError_ = code;
        std::string where = peer();
        trace("GenIPC.SocketError, In, " + where + ", ErrorEvent:" + errorEventName(kind) +
              ", ErrorCode:" + std::to_string(code));
        notifyError(kind);
        trace(std::string("GenIPC.SocketError, Notify(") + errorEventName(kind) + "), " + where);
        if (kind == TErrorEvent::eeConnect) {
            clearPeer();
            closingAfterConnectError_ = true;
            closeSocket();
            DisconnectEvent();
        } else if (kind == TErrorEvent::eeDisconnect) {
            disconnectRequested_ = false;
        }
        trace("GenIPC.SocketError, Out, " + where);
    } catch (const std::exception& e) {
        trace("GenIPC.SocketError" + detail::clientException(e));
    }
}

void TGenericIPClient::ConnectionError(TErrorEvent kind, int code) {
    try {
        lastError_ = code;
        std::string where = peer();
        trace("GenIPC.ConnectionError, In, " + where + ", ErrorEvent:" + errorEventName(kind) +
              ", ErrorCode:" + std::to_string(code));
        notifyError(kind);
        trace(std::string("GenIPC.ConnectionError, Notify(") + errorEventName(kind) + "), " + where);
        if (kind == TErrorEvent::eeConnect) {
            closingAfterConnectError_ = true;
            closeSocket();
            DisconnectEvent();
        } else if (kind == TErrorEvent::eeDisconnect || kind == TErrorEvent::eeSend) {
            // The stream is broken: close it, and the owner hears ciConnectionLost.
            if (socket_) {
                closeSocket();
                DisconnectEvent();
            }
        }
        trace("GenIPC.ConnectionError, Out, " + where);
    } catch (const std::exception& e) {
        trace("GenIPC.ConnectionError" + detail::clientException(e));
    }
}

int32_t TGenericIPClient::Disconnect() {
    if (!loop_->isLoopThread()) {
        int32_t result = 1;
        loop_->invoke([&] { result = Disconnect(); });
        return result;
    }
    try {
        trace("GenIPC.Disconnect, In");
        if (socket_) {
            trace("GenIPC.Disconnect, SocketAssigned");
            if (connected_) {
                disconnectRequested_ = true;
                closeSocket();
                {
                    platform::Locker l(lock_);
                    offline_.Clear();
                }
                DisconnectEvent();
                trace("GenIPC.Disconnect, Out, Result:0");
                return 0;
            }
            // An attempt still under way is abandoned; it was never reported as connected.
            if (socket_->isOpen()) {
                closeSocket();
                clearPeer();
            }
        }
        trace("GenIPC.Disconnect, Error, Error:NotConnected");
    } catch (const std::exception& e) {
        trace("GenIPC.Disconnect" + detail::clientException(e));
    }
    return 1;
}

// Writes `head` and `body` as one frame, with one gathered write; only a rest the socket did not
// take is copied, and goes to the offline queue when the socket would block. True when the link
// is still usable; `queued` tells whether a rest was queued. Under the lock, on any thread: the
// lock keeps each frame's bytes together and the frames in the order they were sent.
bool TGenericIPClient::writeFrame(platform::TcpSocket& s, std::string_view head, std::string_view body,
                                  const char* routine, bool onLoop, bool& queued) {
    queued = false;
    const bool traced = tracing();
    const std::string where = traced ? peer() : std::string();
    std::string rest;
    bool whole = true; // nothing written yet: head and body are still the caller's
    while (true) {
        const size_t size = whole ? head.size() + body.size() : rest.size();
        platform::WriteResult r = whole ? s.write(head.data(), head.size(), body.data(), body.size())
                                        : s.write(rest.data(), rest.size());
        if (r.error && !r.wouldBlock) {
            lastError_ = r.error.code;
            if (traced)
                trace(std::string(routine) + ", Error, " + where +
                      ", WSAError:" + std::to_string(r.error.code));
            return false;
        }
        if (r.written == 0) {
            if (whole) {
                rest = offline_.Spare();
                rest.reserve(size);
                rest.append(head).append(body);
            }
            offline_.Add(std::move(rest));
            output_ = TConnectionOutputState::cosOffline;
            askToWrite(onLoop);
            queued = true;
            if (traced)
                trace(std::string(routine) + ", Error, " + where + ", WSAError:WSAEWOULDBLOCK");
            return true;
        }
        if (traced)
            trace(std::string(routine) + ", Send, " + where + ", DSz:" + std::to_string(size) +
                  ", SSz:" + std::to_string(r.written));
        if (r.written >= size)
            return true;
        if (traced)
            trace(std::string(routine) + ", winsock.SendBuf, WARNING(SizeMismatch), " + where +
                  ", S:" + std::to_string(size) + ", B:" + std::to_string(r.written));
        if (whole) {
            const size_t inHead = std::min(r.written, head.size());
            rest = offline_.Spare();
            rest.reserve(size - r.written);
            rest.append(head.substr(inHead)).append(body.substr(r.written - inHead));
            whole = false;
        } else {
            rest.erase(0, r.written);
        }
        if (traced)
            trace(std::string(routine) + ", winsock.SendBuf(Recurse), " + where +
                  ", S:" + std::to_string(rest.size()));
    }
}

// The queue is written by the loop's write notifications; only the loop thread asks for them.
void TGenericIPClient::askToWrite(bool onLoop) {
    if (onLoop) {
        if (writer_)
            writer_->wantWrite(true);
        return;
    }
    std::weak_ptr<TGenericIPClient*> weak = alive_;
    loop_->post([weak] {
        if (auto alive = weak.lock()) {
            TGenericIPClient* c = *alive;
            if (c->socket_ && c->socket_->isOpen())
                c->socket_->wantWrite(true);
        }
    });
}

bool TGenericIPClient::Send(const void* data, size_t size) {
    bool result = false;
    const bool traced = tracing();
    try {
        if (traced)
            trace("GenIPC.Send, In, " + peer() + ", Sz:" + std::to_string(size));
        if (!connected_) {
            if (traced)
                trace("GenIPC.Send, Error, " + peer() + ", Error:NotConnected");
            return false;
        }
        if (connectionType_ == TConnectionType::cctBlocking && loop_->isLoopThread()) {
            std::string frame;
            {
                platform::Locker l(lock_);
                if (!appendFrame(frame, writeType_, writeWidth_, data, size)) {
                    trace("GenIPC.Send, Error, " + peer() + ", Error:LengthNotFramed");
                    return false;
                }
            }
            platform::NetError err = socket_->writeAll(frame.data(), frame.size(), connectionTimeout_);
            if (err) {
                lastError_ = err.code;
                trace("GenIPC.Send, Error, " + peer() + ", WSAError:" + std::to_string(err.code));
                return false;
            }
            if (traced)
                trace("GenIPC.Send, Out, " + peer() + ", Result:True");
            return true;
        }
        platform::Locker l(lock_);
        char prefix[kMaxCharWidth];
        const int prefixSize = framePrefix(prefix, writeType_, writeWidth_, size);
        if (prefixSize < 0) {
            // The length does not fit the length field: sending it would break the stream.
            if (traced)
                trace("GenIPC.Send, Error, " + peer() + ", Error:LengthNotFramed");
            return false;
        }
        const std::string_view head(prefix, static_cast<size_t>(prefixSize));
        const std::string_view body(static_cast<const char*>(data), size);
        const bool onLoop = loop_->isLoopThread();
        // Straight from the caller's buffer while nothing waits ahead of it, from any thread; a
        // blocking link is written by its loop thread alone.
        const bool direct = output_ != TConnectionOutputState::cosOffline && writer_ &&
                            (onLoop || connectionType_ == TConnectionType::cctNonBlocking);
        if (!direct) {
            const size_t frameBytes = head.size() + body.size();
            if (offline_.Bytes() + frameBytes > maxQueuedBytes_ && offline_.Count() > 0) {
                if (traced)
                    trace("GenIPC.Send, Error, " + peer() + ", Error:QueueFull");
                return false;
            }
            if (traced)
                trace("GenIPC.Send, Offline, " + peer());
            std::string frame = offline_.Spare();
            frame.reserve(frameBytes);
            frame.append(head).append(body);
            offline_.Add(std::move(frame));
            if (output_ != TConnectionOutputState::cosOffline) {
                // Let the loop's write notification drain it.
                output_ = TConnectionOutputState::cosOffline;
                askToWrite(onLoop);
            }
            return true;
        }
        bool queued = false;
        if (!writeFrame(*writer_, head, body, "GenIPC.Send", onLoop, queued)) {
            result = false; // refused by the socket: the caller learns it from the result
        } else {
            result = true;
            if (!queued && traced)
                trace("GenIPC.Send, Out, " + peer() + ", Result:True");
        }
    } catch (const std::exception& e) {
        trace("GenIPC.Send" + detail::clientException(e));
        return false;
    }
    return result;
}

void TGenericIPClient::Write() {
    loop_->assertLoopThread();
    bool failed = false;
    int failCode = 0;
    try {
        const bool traced = tracing();
        const std::string where = traced ? peer() : std::string();
        if (traced)
            trace("GenIPC.Write, In, " + where);
        {
            platform::Locker l(lock_);
            if (output_ != TConnectionOutputState::cosOffline) {
                if (socket_)
                    socket_->wantWrite(false);
                if (traced)
                    trace("GenIPC.Write, Error, " + where + ", Error:Inline");
                return;
            }
            while (offline_.Count() > 0) {
                if (!socket_ || !socket_->isOpen()) {
                    if (traced)
                        trace("GenIPC.Write, Error, " + where + ", Error:Disconnect");
                    return;
                }
                const std::string_view head = offline_.Head();
                const size_t size = head.size();
                if (size == 0) {
                    offline_.Written(0);
                    continue;
                }
                platform::WriteResult r = socket_->write(head.data(), size);
                if (r.error && !r.wouldBlock) {
                    lastError_ = r.error.code;
                    if (traced)
                        trace("GenIPC.Write, Error, " + where + ", WSAError:" + std::to_string(r.error.code));
                    failed = true;
                    failCode = r.error.code;
                    break;
                }
                if (r.written == 0) {
                    if (traced)
                        trace("GenIPC.Write, Error, " + where + ", WSAError:WSAEWOULDBLOCK");
                    return;
                }
                // A rest stays at the head, ahead of every later message.
                offline_.Written(r.written);
                if (r.written < size && traced) {
                    trace("GenIPC.Write, winsock.SendBuf, WARNING(SizeMismatch), " + where +
                          ", S:" + std::to_string(size) + ", B:" + std::to_string(r.written));
                    trace("GenIPC.Write, winsock.SendBuf(Realloc), " + where +
                          ", S:" + std::to_string(size - r.written));
                }
                if (traced)
                    trace("GenIPC.Write, Send, " + where + ", DSz:" + std::to_string(size) +
                          ", SSz:" + std::to_string(r.written));
            }
            if (!failed) {
                output_ = TConnectionOutputState::cosInline;
                if (socket_)
                    socket_->wantWrite(false);
                if (traced)
                    trace("GenIPC.Write, cosInline, " + where);
            }
        }
        if (!failed && traced)
            trace("GenIPC.Write, Out, " + where);
    } catch (const std::exception& e) {
        trace("GenIPC.Write" + detail::clientException(e));
    }
    if (failed) {
        // A message that Send had accepted is lost: tell the owner, and drop the broken link.
        ConnectionError(TErrorEvent::eeSend, failCode);
    }
}

void TGenericIPClient::Read() {
    loop_->assertLoopThread();
    if (!socket_)
        return;
    platform::TcpSocket* s = socket_.get();
    try {
        std::string where = tracing() ? peer() : std::string();
        if (tracing())
            trace("GenIPC.Read, In, " + where + ", Sz=" + std::to_string(bytesWaiting(s->fd())));
        const bool traced = tracing();
        auto onMessage = [&](const char* data, size_t size, MessageOrigin origin, bool completes) {
            if (traced)
                trace(frameDeliveryTrace(true, origin, completes, size, address_, port_));
            if (!onReceive_)
                return;
            try {
                onReceive_(*this, data, size);
            } catch (const std::exception& e) {
                if (origin != MessageOrigin::Read)
                    trace(std::string(origin == MessageOrigin::WholeBuffer ? "GenIPC.ReceivedEM"
                                                                           : "GenIPC.ReceivedER") +
                          detail::clientException(e));
            } catch (...) {
            }
        };
        auto onFault = [&](FrameFault fault, uint64_t value, std::string_view field) {
            if (traced)
                trace(frameFaultTrace(true, fault, value, field, readType_, address_, port_));
        };
        platform::ReadResult r;
        inRead_ = true;
        if (reader_.type() == TMessageFormatType::mftNone) {
            readScratch_.clear();
            r = s->readAvailable(readScratch_, kReadChunk);
            if (!readScratch_.empty())
                reader_.feed(readScratch_.data(), readScratch_.size(), onMessage, onFault);
        } else {
            // Straight into the receive buffer, cut in place.
            r = detail::readFrames(*s, reader_, kReadChunk, onMessage, onFault, [&] {
                    return socket_.get() != s;
                }).read;
        }
        inRead_ = false;
        if (socket_.get() != s)
            return; // the owner closed the link while handling a message
        if (r.error && !r.closed) {
            ConnectionError(TErrorEvent::eeDisconnect, r.error.code);
            return;
        }
        if (r.closed) {
            closeSocket();
            DisconnectEvent();
            return;
        }
        if (tracing())
            trace("GenIPC.Read, Out, " + where);
    } catch (const std::exception& e) {
        inRead_ = false;
        trace("GenIPC.Read" + detail::clientException(e));
    }
}

} // namespace serverlink
