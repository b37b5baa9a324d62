#include "serverlink/tcp_server.h"

#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cstring>
#include <set>
#include <stdexcept>
#include <system_error>

#include "exception_text.h"

namespace serverlink {

namespace {
constexpr size_t kReadChunk = 256 * 1024;
constexpr uint64_t kIdleWaitMs = 5;
constexpr uint64_t kAcceptPauseMs = 100;

size_t bytesWaiting(int fd) {
    int n = 0;
    if (fd >= 0 && ::ioctl(fd, FIONREAD, &n) == 0 && n > 0)
        return static_cast<size_t>(n);
    return 0;
}

platform::EventLoop* loopOrCurrent(platform::EventLoop* loop) {
    if (loop == nullptr)
        loop = platform::EventLoop::current();
    if (loop == nullptr)
        throw std::logic_error("TGenericIPServer needs an event loop on the creating thread");
    return loop;
}
} // namespace

// Wakes an idle worker early; an idle worker also looks again every 5 ms on its own.
class TGenericIPServer::Signal {
public:
    void notify() {
        {
            std::lock_guard<std::mutex> l(mutex_);
            raised_ = true;
        }
        cv_.notify_one();
    }
    void wait(uint64_t ms) {
        std::unique_lock<std::mutex> l(mutex_);
        cv_.wait_for(l, std::chrono::milliseconds(ms), [this] { return raised_; });
        raised_ = false;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool raised_ = false;
};

// ---- queues ----

void TCommsServerQueuedList::Push(TCommsServerQueuedItem* item) {
    item->Next = nullptr;
    if (tail_ != nullptr)
        tail_->Next = item;
    else
        head_ = item;
    tail_ = item;
    ++count_;
    bytes_ += item->Size();
}

TCommsServerQueuedItem* TCommsServerQueuedList::Pop() {
    TCommsServerQueuedItem* item = head_;
    if (item == nullptr)
        return nullptr;
    head_ = item->Next;
    if (head_ == nullptr)
        tail_ = nullptr;
    item->Next = nullptr;
    --count_;
    bytes_ -= std::min(bytes_, item->Size());
    return item;
}

void TCommsServerQueuedList::PushFront(TCommsServerQueuedItem* item) {
    item->Next = head_;
    head_ = item;
    if (tail_ == nullptr)
        tail_ = item;
    ++count_;
    bytes_ += item->Size();
}

void TCommsServerQueuedList::RemoveConnection(const TConnectionNode* connection) {
    TCommsServerQueuedItem* prev = nullptr;
    TCommsServerQueuedItem* item = head_;
    while (item != nullptr) {
        TCommsServerQueuedItem* next = item->Next;
        if (item->Connection == connection) {
            if (prev != nullptr)
                prev->Next = next;
            else
                head_ = next;
            if (tail_ == item)
                tail_ = prev;
            --count_;
            bytes_ -= std::min(bytes_, item->Size());
            delete item;
        } else {
            prev = item;
        }
        item = next;
    }
}

void TCommsServerQueuedList::Clear() {
    while (TCommsServerQueuedItem* item = Pop())
        delete item;
    bytes_ = 0;
}

void TCommsServerEventList::Push(TConnectionNode* connection) {
    if (connection->inEventList_)
        return;
    connection->inEventList_ = true;
    connection->nextEvent_ = nullptr;
    if (tail_ != nullptr)
        tail_->nextEvent_ = connection;
    else
        head_ = connection;
    tail_ = connection;
    ++count_;
}

TConnectionNode* TCommsServerEventList::Pop() {
    TConnectionNode* c = head_;
    if (c == nullptr)
        return nullptr;
    head_ = c->nextEvent_;
    if (head_ == nullptr)
        tail_ = nullptr;
    c->nextEvent_ = nullptr;
    c->inEventList_ = false;
    --count_;
    return c;
}

void TCommsServerEventList::Clear() {
    while (Pop() != nullptr) {
    }
}

// ---- connections ----

TConnectionNode::TConnectionNode(TGenericIPServer& server, std::unique_ptr<platform::TcpSocket> socket,
                                 uint64_t id)
    : server_(server), socket_(std::move(socket)), id_(id) {}

TConnectionNode::~TConnectionNode() {
    released_ = true;
    state_ = TConnectionOutputState::cosDeallocated;
}

void TConnectionNode::CloseSocket() {
    std::weak_ptr<TGenericIPServer*> weak = server_.alive_;
    uint64_t id = id_;
    server_.loop_->post([weak, id] {
        if (auto alive = weak.lock())
            (*alive)->closeFromOwner(id);
    });
}

TConnectionOutputState TConnectionNode::SendState() const {
    platform::Locker l(server_.sendLock_);
    return state_;
}
int32_t TConnectionNode::QueuedItems() const {
    platform::Locker l(server_.sendLock_);
    return sendQueue_.Count();
}
size_t TConnectionNode::QueuedBytes() const {
    platform::Locker l(server_.sendLock_);
    return sendQueue_.Bytes();
}

void TConnectionList::Clear() {
    TDLLNode* n = head_;
    head_ = tail_ = nullptr;
    count_ = 0;
    while (n != nullptr) {
        TDLLNode* next = n->Next();
        delete static_cast<TConnectionNode*>(n);
        n = next;
    }
}

// ---- server ----

TGenericIPServer::TGenericIPServer(platform::EventLoop* loop)
    : loop_(loopOrCurrent(loop)), alive_(std::make_shared<TGenericIPServer*>(this)),
      listener_(std::make_unique<platform::TcpListener>()), readSignal_(std::make_unique<Signal>()),
      sendSignal_(std::make_unique<Signal>()) {
    readThread_ = std::make_unique<platform::FunctionThread>(
        "GenIPS.TRead", [this](platform::FunctionThread& self) { readLoop(self); });
    sendThread_ = std::make_unique<platform::FunctionThread>(
        "GenIPS.TSend", [this](platform::FunctionThread& self) { sendLoop(self); });
    readThread_->start();
    sendThread_->start();
}

TGenericIPServer::~TGenericIPServer() {
    readThread_->terminate();
    readSignal_->notify();
    readThread_->stop();
    sendThread_->terminate();
    sendSignal_->notify();
    sendThread_->stop();
    alive_.reset(); // after the threads: their CloseSocket calls read it
    listener_->close();
    listening_ = false;
    {
        platform::Locker rl(readLock_);
        readQueue_.Clear();
    }
    platform::Locker sl(sendLock_);
    platform::Locker cl(connLock_);
    // Released connections wait in the event list or for a purge; the rest are in the list.
    std::set<TConnectionNode*> released;
    while (TConnectionNode* n = eventList_.Pop())
        if (n->released_)
            released.insert(n);
    for (TConnectionNode* n : deferredPurge_)
        released.insert(n);
    deferredPurge_.clear();
    for (TConnectionNode* n : released)
        delete n;
    connections_.Clear();
    live_.clear();
}

void TGenericIPServer::SetReadMessageFormatSize(int32_t width) {
    if (width >= 1 && width <= kMaxCharWidth)
        readWidth_ = width;
}
void TGenericIPServer::SetWriteMessageFormatSize(int32_t width) {
    if (width >= 1 && width <= kMaxCharWidth)
        writeWidth_ = width;
}

std::string TGenericIPServer::ServerName() const {
    platform::Locker l(connLock_);
    return serverName_;
}
std::string TGenericIPServer::ServerAddress() const {
    platform::Locker l(connLock_);
    return serverAddress_;
}
uint16_t TGenericIPServer::ServerPort() const {
    platform::Locker l(connLock_);
    return serverPort_;
}
int32_t TGenericIPServer::ConnectionCount() const {
    platform::Locker l(connLock_);
    return connections_.Count();
}
std::vector<TConnectionNode*> TGenericIPServer::Connections() const {
    platform::Locker l(connLock_);
    std::vector<TConnectionNode*> out;
    for (TDLLNode* n = connections_.Head(); n != nullptr; n = n->Next())
        out.push_back(static_cast<TConnectionNode*>(n));
    return out;
}

std::string TGenericIPServer::peer(const TConnectionNode& node) {
    return "IPA:" + node.address_ + ", IPP:" + std::to_string(node.port_);
}

void TGenericIPServer::trace(const std::string& text) {
    if (!onTrace_)
        return;
    try {
        onTrace_(text);
        return;
    } catch (...) {
    }
    try {
        onTrace_(text);
    } catch (const std::exception& e) {
        runtimeError(7009, text, detail::serverException(e));
    } catch (...) {
        runtimeError(7009, text, "unknown");
    }
}

void TGenericIPServer::runtimeError(int number, const std::string& text, const std::string& exceptionText) {
    if (!onRuntimeError_)
        return;
    try {
        onRuntimeError_(*this, number, text, exceptionText);
    } catch (...) {
    }
}

void TGenericIPServer::notifyClient(TConnectionNode& node, TConnectionNotify info) {
    if (!onClientInfo_)
        return;
    try {
        onClientInfo_(*this, node, info);
    } catch (...) {
    }
}

bool TGenericIPServer::Connect(uint16_t listenPort) {
    if (!loop_->isLoopThread()) {
        bool result = false;
        loop_->invoke([&] { result = Connect(listenPort); });
        return result;
    }
    trace("GenIPS.Connect, In, ListenPort:" + std::to_string(listenPort));
    try {
        if (!listening_) {
            trace("GenIPS.Connect, Open");
            platform::NetError err = listener_->listen(listenAddress_, listenPort);
            if (err)
                throw std::system_error(err.code, std::generic_category(), err.text);
            listening_ = true;
            listener_->attach(*loop_, [this] { Accept(); });
            Listen();
        } else {
            trace("GenIPS.Connect, Active");
        }
    } catch (const std::exception& e) {
        listener_->close();
        listening_ = false;
        std::string text = detail::serverException(e);
        trace("GenIPS.Connect, Exception, Error:" + text);
        runtimeError(7006, std::to_string(ServerPort()), text);
    }
    bool result = listening_;
    trace(result ? "GenIPS.Connect, Out, Result:True" : "GenIPS.Connect, Out, Result:False");
    return result;
}

void TGenericIPServer::Listen() {
    loop_->assertLoopThread();
    const uint16_t port = listener_->port();
    trace("GenIPS.Listen, In, IPA:0.0.0.0, IPP:" + std::to_string(port));
    std::string name, address;
    try {
        {
            platform::Locker l(connLock_);
            serverPort_ = port;
        }
        if (onServerInfo_) {
            name = platform::localHostName();
            std::vector<std::string> found = platform::resolveHost(name);
            address = found.empty() ? std::string("127.0.0.1") : found.front();
            {
                platform::Locker l(connLock_);
                serverName_ = name;
                serverAddress_ = address;
            }
            try {
                onServerInfo_(*this, TConnectionNotify::ciConnected);
            } catch (...) {
            }
            trace("GenIPS.Listen, Notify(ciConnected), IPN:" + name + ", IPA:" + address +
                  ", IPP:" + std::to_string(port));
        }
    } catch (const std::exception& e) {
        std::string text = detail::serverException(e);
        trace("GenIPS.Listen, Exception, IPA:" + address + ", IPP:" + std::to_string(port) +
              ", Error:" + text);
        runtimeError(7005, name + "," + address + "," + std::to_string(port), text);
    }
    trace("GenIPS.Listen, Out, IPA:" + address + ", IPP:" + std::to_string(port));
}

void TGenericIPServer::Accept() {
    loop_->assertLoopThread();
    while (listening_) {
        platform::NetError err;
        std::unique_ptr<platform::TcpSocket> sock = listener_->accept(&err);
        if (!sock) {
            if (err) {
                ClientError(TErrorEvent::eeAccept, err.code);
                // Out of descriptors, say: the listener stays ready, so pause rather than spin.
                listener_->detach();
                std::weak_ptr<TGenericIPServer*> weak = alive_;
                loop_->postDelayed(kAcceptPauseMs, [weak] {
                    if (auto alive = weak.lock()) {
                        TGenericIPServer* self = *alive;
                        if (self->listening_)
                            self->listener_->attach(*self->loop_, [self] { self->Accept(); });
                    }
                });
            }
            return;
        }
        TConnectionNode* node = nullptr;
        int step = 0;
        std::string address = sock->peerAddress();
        uint16_t port = sock->peerPort();
        std::string where = "IPA:" + address + ", IPP:" + std::to_string(port);
        try {
            trace("GenIPS.Accept, In, " + where);
            if (ConnectionCount() >= maxConnections_) {
                // Over the limit: the newcomer is turned away before the owner hears of it.
                trace("GenIPS.Accept, Error, " + where + ", Error:TooManyConnections");
                sock->close();
                continue;
            }
            step = 1;
            node = new TConnectionNode(*this, std::move(sock), nextId_++);
            node->address_ = address;
            node->port_ = port;
            node->reader_.configure(readType_, readWidth_);
            node->writeType_ = writeType_;
            node->writeWidth_ = writeWidth_;
            step = 2;
            platform::TcpSocket* s = node->socket_.get();
            // By id: once released, a connection may be freed while its socket's handler runs.
            const uint64_t id = node->id_;
            s->onReadable([this, id] {
                if (TConnectionNode* n = liveConnection(id))
                    Read(n);
            });
            s->onWritable([this, id] {
                if (TConnectionNode* n = liveConnection(id))
                    Write(n);
            });
            s->onError([this, id](const platform::NetError& e) {
                if (TConnectionNode* n = liveConnection(id))
                    Error(n, TErrorEvent::eeDisconnect, e.code);
            });
            {
                platform::Locker cl(connLock_);
                connections_.Insert(nullptr, node, TDLList::AtTail);
            }
            live_[node->id_] = node;
            s->attach(*loop_);
            step = 3;
            notifyClient(*node, TConnectionNotify::ciConnected);
            trace("GenIPS.Accept, Notify(ciConnected), " + where);
            trace("GenIPS.Accept, Out, " + where);
        } catch (const std::exception& e) {
            std::string text = detail::serverException(e);
            trace("GenIPS.Accept, Exception, " + where + ", Error:" + text);
            runtimeError(7002, where + ", DC=" + std::to_string(step), text);
        }
    }
}

void TGenericIPServer::Read(TConnectionNode* node) {
    if (!node->connected_ || !node->socket_)
        return;
    const std::string where = tracing() ? peer(*node) : std::string();
    platform::ReadResult r;
    try {
        if (tracing())
            trace("GenIPS.Read, In, " + where + ", Sz=" + std::to_string(bytesWaiting(node->socket_->fd())));
        const bool traced = tracing();
        auto onMessage = [&](const char* data, size_t size, MessageOrigin origin, bool completes) {
            auto* item = new TCommsServerQueuedItem;
            item->Connection = node;
            item->Data.assign(data, size);
            arrived_.push_back(item);
            if (traced)
                trace(frameDeliveryTrace(false, origin, completes, size, node->address_, node->port_));
        };
        auto onFault = [&](FrameFault fault, uint64_t value, std::string_view field) {
            if (!traced)
                return;
            std::string t = frameFaultTrace(false, fault, value, field, node->reader_.type(), node->address_,
                                            node->port_);
            if (!t.empty())
                trace(t);
            t = frameFaultDetailTrace(false, fault, field);
            if (!t.empty())
                trace(t);
        };
        if (node->reader_.type() == TMessageFormatType::mftNone) {
            readScratch_.clear();
            r = node->socket_->readAvailable(readScratch_, kReadChunk);
            if (!readScratch_.empty())
                node->reader_.feed(readScratch_.data(), readScratch_.size(), onMessage, onFault);
        } else {
            // Straight into the connection's receive buffer, cut in place.
            r = node->socket_->readAvailable(node->reader_.buffer(), kReadChunk);
            if (r.read > 0)
                node->reader_.processAppended(onMessage, onFault);
        }
        if (!arrived_.empty()) {
            {
                platform::Locker rl(readLock_);
                for (TCommsServerQueuedItem* item : arrived_)
                    readQueue_.Push(item);
            }
            arrived_.clear();
            readSignal_->notify();
        }
        trace("GenIPS.Read, Out, " + where);
    } catch (const std::exception& e) {
        for (TCommsServerQueuedItem* item : arrived_)
            delete item;
        arrived_.clear();
        std::string text = detail::serverException(e);
        trace("GenIPS.Read, Exception, " + where + ", Error:" + text);
        runtimeError(7004, where, text);
    }
    if (r.error && !r.closed)
        Error(node, TErrorEvent::eeDisconnect, r.error.code);
    else if (r.closed)
        ClientDisconnect(node);
}

void TGenericIPServer::Write(TConnectionNode* node) {
    const std::string where = tracing() ? peer(*node) : std::string();
    try {
        trace("GenIPS.Write, In, " + where);
        if (node->socket_)
            node->socket_->wantWrite(false);
        bool wake = false;
        {
            platform::Locker sl(sendLock_);
            switch (node->state_) {
            case TConnectionOutputState::cosDeallocated:
                trace("GenIPS.Write, cosDeallocated, " + where);
                eventList_.Push(node);
                wake = true;
                break;
            case TConnectionOutputState::cosIdle:
            case TConnectionOutputState::cosBlocked:
                if (node->inEventList_)
                    break;
                if (node->sendQueue_.Count() > 0) {
                    node->state_ = TConnectionOutputState::cosOffline;
                    eventList_.Push(node);
                    wake = true;
                } else {
                    node->state_ = TConnectionOutputState::cosIdle;
                }
                break;
            default:
                break;
            }
        }
        if (wake)
            sendSignal_->notify();
        trace("GenIPS.Write, Out, " + where);
    } catch (const std::exception& e) {
        std::string text = detail::serverException(e);
        trace("GenIPS.Write, Exception, " + where + ", Error:" + text);
        runtimeError(7010, where, text);
    }
}

void TGenericIPServer::ClientDisconnect(TConnectionNode* node) {
    const std::string where = peer(*node);
    int step = 0;
    try {
        trace("GenIPS.ClientDisconnect, In, " + where);
        if (node->connected_) {
            step = 1;
            node->connected_ = false;
            notifyClient(*node, TConnectionNotify::ciDisconnected);
            trace("GenIPS.ClientDisconnect, Notify(ciDisconnected), " + where);
            step = 2;
            release(node);
        }
        trace("GenIPS.ClientDisconnect, Out, " + where);
    } catch (const std::exception& e) {
        std::string text = detail::serverException(e);
        trace("GenIPS.ClientDisconnect, Exception, " + where + ", Error:" + text);
        runtimeError(7003, where + ", DC=" + std::to_string(step), text);
    }
}

void TGenericIPServer::Error(TConnectionNode* node, TErrorEvent kind, int code) {
    const std::string where = peer(*node);
    int step = 0;
    try {
        trace("GenIPS.Error, In, " + where);
        if (onError_) {
            try {
                onError_(kConnectionSocketError, kind, node, code);
            } catch (...) {
            }
        }
        trace("GenIPS.Error, Notify, " + where);
        step = 1;
        if (kind == TErrorEvent::eeDisconnect && node->connected_) {
            node->connected_ = false;
            notifyClient(*node, TConnectionNotify::ciDisconnected);
            trace("GenIPS.Error, Notify(ciDisconnected), " + where);
            step = 2;
            release(node);
        }
        trace("GenIPS.Error, Out, " + where);
    } catch (const std::exception& e) {
        std::string text = detail::serverException(e);
        trace("GenIPS.Error, Exception, ErrorEvent:" + std::to_string(static_cast<int>(kind)) +
              ", Error:" + text);
        runtimeError(6000 + static_cast<int>(kind), where + ", DC=" + std::to_string(step), text);
    }
}

void TGenericIPServer::ClientError(TErrorEvent kind, int code) {
    // Errors of the listening socket itself (a failed accept) have no connection to report.
    trace("GenIPS.ClientError, In, IPA:, IPP:" + std::to_string(ServerPort()) +
          ", ErrorEvent:" + std::to_string(static_cast<int>(kind)) + ", ErrorCode:" + std::to_string(code));
    trace("GenIPS.ClientError, Out, IPA:, IPP:" + std::to_string(ServerPort()));
}

TConnectionNode* TGenericIPServer::liveConnection(uint64_t id) const {
    auto it = live_.find(id);
    return it == live_.end() ? nullptr : it->second;
}

void TGenericIPServer::closeFromOwner(uint64_t id) {
    auto it = live_.find(id);
    if (it == live_.end())
        return;
    ClientDisconnect(it->second);
}

void TGenericIPServer::release(TConnectionNode* node) {
    try {
        {
            platform::Locker rl(readLock_);
            readQueue_.RemoveConnection(node);
        }
        live_.erase(node->id_);
        if (node->socket_) {
            node->socket_->detach();
            // The descriptor stays open until the send thread frees the connection, so a write
            // in progress cannot reach a reused descriptor; the peer sees the close now.
            if (node->socket_->fd() >= 0)
                ::shutdown(node->socket_->fd(), SHUT_RDWR);
        }
        {
            platform::Locker sl(sendLock_);
            platform::Locker cl(connLock_);
            connections_.Remove(node);
            node->released_ = true;
            node->state_ = TConnectionOutputState::cosDeallocated;
            eventList_.Push(node);
        }
        sendSignal_->notify();
    } catch (const std::exception& e) {
        runtimeError(7001, peer(*node), detail::serverException(e));
    }
}

void TGenericIPServer::Disconnect() {
    if (!loop_->isLoopThread()) {
        loop_->invoke([&] { Disconnect(); });
        return;
    }
    int step = 0;
    try {
        trace("GenIPS.Disconnect, In");
        if (listening_) {
            trace("GenIPS.Disconnect, Close");
            listener_->close();
            listening_ = false;
            step = 1;
            std::string name = ServerName(), address = ServerAddress();
            uint16_t port = ServerPort();
            if (onServerInfo_) {
                try {
                    onServerInfo_(*this, TConnectionNotify::ciDisconnected);
                } catch (...) {
                }
            }
            trace("GenIPS.Disconnect, Notify(ciDisconnected), IPN:" + name + ", IPA:" + address +
                  ", IPP:" + std::to_string(port));
            {
                platform::Locker cl(connLock_);
                serverName_.clear();
                serverAddress_.clear();
                serverPort_ = 0;
            }
            step = 2;
            for (TConnectionNode* node : Connections()) {
                node->connected_ = false;
                release(node);
            }
            trace("GenIPS.Disconnect, Connections");
        }
        trace("GenIPS.Disconnect, Out");
    } catch (const std::exception& e) {
        std::string text = detail::serverException(e);
        trace("GenIPS.Disconnect, Exception, Error:" + text);
        runtimeError(7007,
                     "ServerMachine=" + ServerName() + ", ServerAddress=" + ServerAddress() +
                         ", ServerPort=" + std::to_string(ServerPort()) + ", DC=" + std::to_string(step),
                     text);
    }
}

bool TGenericIPServer::Send(TConnectionNode* connection, const void* data, size_t size) {
    return queueMessage(connection, data, size, false);
}

bool TGenericIPServer::SendD(TConnectionNode* connection, const void* data, size_t size) {
    return queueMessage(connection, data, size, true);
}

bool TGenericIPServer::queueMessage(TConnectionNode* connection, const void* data, size_t size,
                                    bool disposable) {
    const char* name = disposable ? "GenIPS.SendD" : "GenIPS.Send";
    try {
        if (connection == nullptr) {
            trace(std::string(name) + ", In, IPA:, IPP:0, Sz:" + std::to_string(size));
            trace(std::string(name) + ", Error, Error:NotConnected");
            return false;
        }
        const bool traced = tracing();
        const std::string where = traced ? peer(*connection) : std::string();
        if (traced)
            trace(std::string(name) + ", In, " + where + ", Sz:" + std::to_string(size));
        if (!listener_) {
            trace(std::string(name) + ", Error, Error:NotServer");
            return false;
        }
        bool result = false;
        bool wake = false;
        {
            platform::Locker sl(sendLock_);
            if (!connection->connected_ || connection->released_ || connection->broken_) {
                trace(std::string(name) + ", Error, " + where + ", Error:NotConnected");
            } else if (disposable && connection->state_ != TConnectionOutputState::cosIdle &&
                       connection->state_ != TConnectionOutputState::cosInline) {
                trace("GenIPS.SendD, Disposed, " + where);
            } else {
                const size_t frame = frameSize(connection->writeType_, connection->writeWidth_, size);
                TCommsServerQueuedList& queue = connection->sendQueue_;
                if (frame == 0 && connection->writeType_ == TMessageFormatType::mftNone) {
                    result = true; // an empty unframed message puts nothing on the wire
                } else if (frame == 0) {
                    // The length does not fit the length field: sending it would break the stream.
                    trace(std::string(name) + ", Error, " + where + ", Error:LengthNotFramed");
                } else if (queue.Count() > 0 && queue.Bytes() + frame > maxQueuedBytes_) {
                    trace(std::string(name) + ", Error, " + where + ", Error:QueueFull");
                } else {
                    TCommsServerQueuedItem* tail = queue.Tail();
                    if (tail != nullptr && tail->Disposable == disposable &&
                        tail->Size() + frame < kSendBufferSize) {
                        appendFrame(tail->Data, connection->writeType_, connection->writeWidth_, data, size);
                        queue.Grew(frame);
                    } else {
                        auto* item = new TCommsServerQueuedItem;
                        item->Connection = connection;
                        item->Disposable = disposable;
                        if (frame < kSendBufferSize)
                            item->Data.reserve(kSendBufferSize);
                        appendFrame(item->Data, connection->writeType_, connection->writeWidth_, data, size);
                        queue.Push(item);
                    }
                    if (connection->state_ == TConnectionOutputState::cosIdle) {
                        connection->state_ = TConnectionOutputState::cosInline;
                        eventList_.Push(connection);
                        wake = true;
                    }
                    result = true;
                }
            }
        }
        if (wake)
            sendSignal_->notify();
        trace(std::string(name) + ", Out, " + where);
        return result;
    } catch (const std::exception& e) {
        trace(std::string(name) + ", Exception, Error:" + detail::serverException(e));
        runtimeError(7008, "", detail::serverException(e));
        return false;
    }
}

void TGenericIPServer::requestWriteNotify(TConnectionNode* node) {
    std::weak_ptr<TGenericIPServer*> weak = alive_;
    uint64_t id = node->id_;
    loop_->post([weak, id] {
        auto alive = weak.lock();
        if (!alive)
            return;
        TGenericIPServer* self = *alive;
        auto it = self->live_.find(id);
        if (it != self->live_.end() && it->second->socket_)
            it->second->socket_->wantWrite(true);
    });
}

void TGenericIPServer::readLoop(platform::FunctionThread& self) {
    while (!self.terminated()) {
        readSignal_->wait(kIdleWaitMs);
        try {
            while (!self.terminated()) {
                TCommsServerQueuedItem* item = nullptr;
                {
                    platform::Locker rl(readLock_);
                    item = readQueue_.Pop();
                    if (item != nullptr)
                        item->Connection->deliveries_++;
                }
                if (item == nullptr)
                    break;
                TConnectionNode* node = item->Connection;
                try {
                    if (onReceive_)
                        onReceive_(*this, *node, item->Data.data(), item->Data.size());
                    if (tracing())
                        trace("GenIPS.TRead, Event, " + peer(*node) +
                              ", Sz:" + std::to_string(item->Data.size()));
                } catch (const std::exception& e) {
                    std::string text = detail::serverException(e);
                    trace("GenIPS.TRead, Exception(8001), " + peer(*node) + ", Error:" + text);
                    runtimeError(8001, peer(*node), text);
                } catch (...) {
                    runtimeError(8001, peer(*node), "unknown");
                }
                delete item;
                node->deliveries_--;
            }
        } catch (const std::exception& e) {
            int32_t count = 0;
            {
                platform::Locker rl(readLock_);
                count = readQueue_.Count();
            }
            std::string text = detail::serverException(e);
            trace("GenIPS.TRead, Exception(8002), Error:" + text);
            runtimeError(8002, "Count=" + std::to_string(count), text);
        }
    }
}

void TGenericIPServer::sendLoop(platform::FunctionThread& self) {
    while (!self.terminated()) {
        try {
            TConnectionNode* node = nullptr;
            TConnectionOutputState state = TConnectionOutputState::cosIdle;
            {
                platform::Locker sl(sendLock_);
                node = eventList_.Pop();
                if (node != nullptr)
                    state = node->state_;
            }
            if (node == nullptr) {
                sendSignal_->wait(kIdleWaitMs);
                // Connections still inside OnReceive are freed once that returns.
                std::vector<TConnectionNode*> retry;
                retry.swap(deferredPurge_);
                for (TConnectionNode* n : retry)
                    purge(n);
                continue;
            }
            switch (state) {
            case TConnectionOutputState::cosInline:
                sendQueued(node, false);
                break;
            case TConnectionOutputState::cosOffline:
                sendQueued(node, true);
                break;
            case TConnectionOutputState::cosDeallocated:
                purge(node);
                break;
            default:
                break;
            }
        } catch (const std::exception& e) {
            trace("GenIPS.TSend, Exception(8019), Error:" + detail::serverException(e));
            runtimeError(8019, "", detail::serverException(e));
        }
    }
}

void TGenericIPServer::sendQueued(TConnectionNode* node, bool offline) {
    const char* name = offline ? "GenIPS.TSend(O)" : "GenIPS.TSend(I)";
    const bool traced = tracing();
    const std::string where = traced ? peer(*node) : std::string();
    bool failed = false;
    while (true) {
        TCommsServerQueuedItem* item = nullptr;
        {
            platform::Locker sl(sendLock_);
            if (node->state_ == TConnectionOutputState::cosDeallocated) {
                purge(node);
                return;
            }
            item = node->sendQueue_.Pop();
            // After a block, messages meant only for a link that keeps up are dropped (unless begun).
            while (offline && item != nullptr && item->Disposable && item->Offset == 0) {
                delete item;
                item = node->sendQueue_.Pop();
            }
            if (item == nullptr) {
                node->state_ = TConnectionOutputState::cosIdle;
                return;
            }
        }
        const size_t size = item->Size();
        if (size == 0) {
            delete item;
            continue;
        }
        platform::WriteResult r = node->socket_->write(item->Data.data() + item->Offset, size);
        if (r.written == 0 && (r.wouldBlock || !r.error)) {
            platform::Locker sl(sendLock_);
            if (node->state_ == TConnectionOutputState::cosDeallocated) {
                delete item;
                purge(node);
                return;
            }
            node->state_ = TConnectionOutputState::cosBlocked;
            if (!offline && item->Disposable && item->Offset == 0)
                delete item;
            else
                node->sendQueue_.PushFront(item);
            trace(std::string(name) + ", Error, " + where + ", WSAError:WSAEWOULDBLOCK");
            requestWriteNotify(node);
            return;
        }
        if (r.error && r.written == 0) {
            const int code = r.error.code;
            runtimeError(8012,
                         "WSAGetLastError=" + std::to_string(code) + ", SysErrorMessage=" + r.error.text +
                             ", IPA=" + node->address_ + ", IPP=" + std::to_string(node->port_),
                         "Windows Socket (Send) Error.");
            trace(std::string(name) + ", Error, " + where + ", WSAError:" + std::to_string(code));
            delete item;
            failed = true;
            break;
        }
        if (traced)
            trace(std::string(name) + ", Send, " + where + ", DSz:" + std::to_string(size) +
                  ", SSz:" + std::to_string(r.written));
        if (r.written < size) {
            // The socket took part of it: the rest goes first when the socket can take more.
            item->Offset += r.written;
            platform::Locker sl(sendLock_);
            if (node->state_ == TConnectionOutputState::cosDeallocated) {
                delete item;
                purge(node);
                return;
            }
            node->sendQueue_.PushFront(item);
            node->state_ = TConnectionOutputState::cosBlocked;
            requestWriteNotify(node);
            return;
        }
        delete item;
    }
    // A failed write leaves the stream broken: drop what is queued and close the link.
    {
        platform::Locker sl(sendLock_);
        if (node->state_ == TConnectionOutputState::cosDeallocated) {
            purge(node);
            return;
        }
        if (failed) {
            node->broken_ = true;
            node->sendQueue_.Clear();
            node->state_ = TConnectionOutputState::cosIdle;
        }
    }
    if (failed)
        node->CloseSocket();
}

// Send thread, with or without the send lock held (the lock is recursive).
void TGenericIPServer::purge(TConnectionNode* node) {
    try {
        const std::string where = peer(*node);
        trace("GenIPS.TSend(P), Purge, " + where);
        platform::Locker sl(sendLock_);
        if (node->inEventList_)
            return; // queued again; purged when reached
        platform::Locker cl(connLock_);
        if (node->released_ && !node->connected_) {
            if (node->deliveries_.load() > 0) {
                deferredPurge_.push_back(node);
                return;
            }
            trace("GenIPS.TSend(P), Purge.Actioned, " + where);
            // The loop thread may still be inside this socket's handler: it frees the socket.
            std::shared_ptr<platform::TcpSocket> socket(node->socket_.release());
            if (socket)
                loop_->post([socket] {});
            delete node;
        }
    } catch (const std::exception& e) {
        trace("GenIPS.TSend(P), Exception(8019), Error:" + detail::serverException(e));
        runtimeError(8019, "", detail::serverException(e));
    }
}

} // namespace serverlink
