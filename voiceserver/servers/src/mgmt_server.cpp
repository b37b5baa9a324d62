/*
 * Carries each manager connection from accept to its end on the loop's thread. An accepted socket
 * becomes a node in the connection list, and its callbacks lead to ClientRead, Flush or
 * ConnectionError. Incoming bytes pass through the node's frame assembler to OnReceive; outgoing
 * frames are appended to the node's output buffer by Send and written by Flush, which the socket
 * calls again while bytes are left. A close, an error or a framing fault ends in ClientDisconnect,
 * where the first caller to clear the connected flag reports the end and removes the node.
 * Shutdown takes the nodes down directly, so it reports nothing.
 */
#include "voiceserver/servers/mgmt_server.h"

#include "platform/log_text.h"
#include "platform/text.h"

namespace voiceserver::vsgips {

namespace {
constexpr size_t kReadChunk = 16 * 1024;

// The size counts the payload only, not its own four bytes: 300 bytes (0x12C) give the prefix 2C
// 01 00 00, then the payload.
std::string frameOf(std::string_view bytes) {
    std::string frame(4, '\0');
    const auto n = static_cast<uint32_t>(bytes.size());
    for (int i = 0; i < 4; ++i)
        frame[static_cast<size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
    frame.append(bytes);
    return frame;
}
} // namespace

std::string ResolveHostName(const std::string& address) {
    std::string name = platform::hostNameOfAddress(address);
    // Without a dot, find gives npos and the whole name is kept; an empty name stays empty.
    name = name.substr(0, name.find('.'));
    return platform::upperCase(name);
}

void TConnectionNode::Close() {
    TGenericIPCommsServer* server = server_.load();
    // Only the first call posts the task. The flag set here also makes ClientRead drop frames of
    // this connection that are still undelivered.
    if (!server || closing_.exchange(true))
        return;
    std::weak_ptr<char> alive = server->watched_;
    std::weak_ptr<TConnectionNode> self = weak_from_this();
    // Never inside the caller's own handler: the loop ends it after the handler returns.
    server->loop_.post([server, alive, self] {
        // The order matters: once `alive` has expired the server may be freed, so closed_ may be
        // read only after that test.
        if (alive.expired() || server->closed_)
            return;
        if (TConnectionPtr node = self.lock())
            server->ClientDisconnect(node);
    });
}

bool TConnectionNode::TakeQueuedRecord() {
    // fetch_add returns the count before this call: with 255 in use the 256th place is granted,
    // with 256 in use the call is refused and its increment taken back below.
    if (queuedRecords_.fetch_add(1) < kMaxQueuedRecords)
        return true;
    queuedRecords_.fetch_sub(1);
    return false;
}

void TConnectionList::Remove(const TConnectionNode* node) {
    nodes_.remove_if([node](const TConnectionPtr& n) { return n.get() == node; });
}

TGenericIPCommsServer::TGenericIPCommsServer(platform::EventLoop& loop) : loop_(loop) {}

TGenericIPCommsServer::~TGenericIPCommsServer() {
    Close();
}

void TGenericIPCommsServer::Close() {
    if (loop_.isLoopThread())
        Shutdown();
    else
        loop_.invoke([this] { Shutdown(); });
}

void TGenericIPCommsServer::Shutdown() {
    // A second call finds the flag set and does nothing, so the destructor may follow an explicit
    // Close.
    if (closed_.exchange(true))
        return;
    // The tasks the connections post check alive_ on the loop, and this runs there: a task behind
    // it finds it gone, and none reads the server while a destructor frees it.
    alive_.reset();
    listener_.detach();
    listener_.close();
    listening_ = false;
    platform::Locker guard(listLock_);
    // Owners may hold a node longer than the server lives. With server_ null its Close does
    // nothing, and with connected_ false it no longer counts as open; the socket is freed here, on
    // the loop's thread.
    for (const TConnectionPtr& node : connections_.Nodes()) {
        node->server_ = nullptr;
        node->connected_ = false;
        node->socket_.reset();
    }
    connections_.Clear();
}

void TGenericIPCommsServer::SetAllowList(std::set<std::string> addresses) {
    allowed_ = std::move(addresses);
}

bool TGenericIPCommsServer::Open(uint16_t port, std::string* why) {
    bool result = false;
    // Captures the locals by reference, which holds because invoke returns only after the task has
    // run. Exceptions are turned into `why` and a runtime error inside it, so none passes through
    // the loop.
    auto open = [&] {
        try {
            if (listening_) {
                result = true;
                return;
            }
            if (const platform::NetError error = listener_.listen("", port)) {
                if (why)
                    *why = error.text;
                RuntimeError(7006, std::to_string(port), "the port cannot be listened on: " + error.text);
                return;
            }
            listener_.attach(loop_, [this] { AcceptConnection(); });
            listening_ = true;
            const std::string host = platform::localHostName();
            const std::vector<std::string> addresses = platform::resolveHost(host);
            {
                platform::Locker guard(listLock_);
                localHostName_ = host;
                localAddress_ = addresses.empty() ? "" : addresses.front();
            }
            // Read back from the listener, since with port 0 the system picked the number.
            localPort_ = listener_.port();
            if (OnServerInfo)
                OnServerInfo(kInfoConnected);
            result = true;
        } catch (const std::exception& e) {
            if (why)
                *why = e.what();
            RuntimeError(7006, std::to_string(port), e.what());
        }
    };
    if (loop_.isLoopThread())
        open();
    else
        loop_.invoke(open);
    return result;
}

std::string TGenericIPCommsServer::LocalHostName() const {
    platform::Locker guard(listLock_);
    return localHostName_;
}

std::string TGenericIPCommsServer::LocalAddress() const {
    platform::Locker guard(listLock_);
    return localAddress_;
}

std::vector<TConnectionPtr> TGenericIPCommsServer::Connections() const {
    platform::Locker guard(listLock_);
    // A copy, so the caller can walk it without the lock while connections come and go; its
    // pointers keep the nodes alive.
    return {connections_.Nodes().begin(), connections_.Nodes().end()};
}

void TGenericIPCommsServer::RuntimeError(int32_t code, const std::string& info,
                                         const std::string& description) {
    // Called from catch blocks, where a throwing handler would otherwise send a new exception out
    // into the loop.
    try {
        if (OnRuntimeError)
            OnRuntimeError(code, info, description);
    } catch (const std::exception&) {
    }
}

std::string TGenericIPCommsServer::Peer(const TConnectionNode& node) {
    return "CN=" + platform::logEscape(node.hostName_) + ",CA=" + node.address_ +
           ",CP=" + std::to_string(node.port_);
}

void TGenericIPCommsServer::AcceptConnection() {
    loop_.assertLoopThread();
    // Takes waiting connections until accept has none left. The try block sits inside the loop, so
    // a failure with one connection does not stop the next from being accepted.
    for (;;) {
        // How far this connection got, reported as DC= on an exception: 1001 while the node is
        // filled, 1002 while its socket is wired up and listed, 1003 once OnClientInfo is due.
        int progress = 1000;
        TConnectionPtr node;
        try {
            std::unique_ptr<platform::TcpSocket> socket = listener_.accept();
            if (!socket)
                return;
            const std::string address = socket->peerAddress();
            const uint16_t port = socket->peerPort();
            // No list set lets everyone in, but a list that was set and is empty refuses everyone.
            if (allowed_ && !allowed_->count(address)) {
                if (OnRefused)
                    OnRefused(address, port);
                socket.reset();
                continue;
            }
            size_t count = 0;
            {
                platform::Locker guard(listLock_);
                count = connections_.Nodes().size();
            }
            if (count >= kMaxConnections) {
                RuntimeError(7002, "CA=" + address + ",CP=" + std::to_string(port),
                             "refused: " + std::to_string(count) + " connections are the limit");
                socket.reset();
                continue;
            }
            progress = 1001;
            node.reset(new TConnectionNode());
            node->server_ = this;
            node->address_ = address;
            node->hostName_ = ResolveHostName(address);
            node->port_ = port;
            node->connected_ = true;
            node->socket_ = std::move(socket);
            progress = 1002;
            // The node owns the socket and the socket its callbacks; a strong pointer in them
            // would form a cycle and the node would never be freed.
            std::weak_ptr<TConnectionNode> weak = node;
            platform::TcpSocket& s = *node->socket_;
            s.onReadable([this, weak] {
                if (TConnectionPtr n = weak.lock())
                    ClientRead(n);
            });
            s.onWritable([this, weak] {
                if (TConnectionPtr n = weak.lock())
                    Flush(n);
            });
            s.onError([this, weak](const platform::NetError& e) {
                if (TConnectionPtr n = weak.lock())
                    ConnectionError(n, e);
            });
            s.attach(loop_);
            {
                // Listed before OnClientInfo, so a handler that asks for Connections finds the new
                // node there.
                platform::Locker guard(listLock_);
                connections_.Add(node);
            }
            progress = 1003;
            if (OnClientInfo)
                OnClientInfo(node, kInfoConnected);
        } catch (const std::exception& e) {
            RuntimeError(
                7002, (node ? Peer(*node) : std::string("CN=,CA=,CP=0")) + ", DC=" + std::to_string(progress),
                e.what());
        }
    }
}

void TGenericIPCommsServer::ClientRead(TConnectionPtr node) {
    loop_.assertLoopThread();
    try {
        // The socket is gone once the node was removed or the server shut down.
        if (!node->socket_)
            return;
        std::string bytes;
        const platform::ReadResult r = node->socket_->readAvailable(bytes, kReadChunk);
        uint64_t tooLarge = 0;
        const bool framed = node->frames_.Feed(
            bytes,
            [&](std::string_view payload) {
                // One read can hold several frames, and the handler of an earlier one may have
                // closed the connection; the rest are then dropped.
                if (node->closing_ || !node->connected_)
                    return;
                platform::Locker guard(readLock_);
                if (OnReceive)
                    OnReceive(node, payload);
            },
            &tooLarge);
        if (!framed) {
            RuntimeError(7004, Peer(*node),
                         "a frame of " + std::to_string(tooLarge) + " bytes is over the limit of " +
                             std::to_string(mgmt::kMaxFrameSize));
            ClientDisconnect(node);
            return;
        }
        // Looked at only after the bytes were delivered, so the last frames of a manager that
        // sends and hangs up at once still reach OnReceive.
        if (r.error)
            ConnectionError(node, r.error);
        else if (r.closed)
            ClientDisconnect(node);
    } catch (const std::exception& e) {
        RuntimeError(7004, Peer(*node), e.what());
    }
}

void TGenericIPCommsServer::ConnectionError(TConnectionPtr node, const platform::NetError& error) {
    loop_.assertLoopThread();
    try {
        if (OnError)
            OnError(1234, TErrorEvent::eeDisconnect, error.code, node);
        ClientDisconnect(node);
    } catch (const std::exception& e) {
        RuntimeError(6000 + static_cast<int32_t>(TErrorEvent::eeDisconnect), Peer(*node) + ", DC=1100",
                     e.what());
    }
}

void TGenericIPCommsServer::ClientDisconnect(TConnectionPtr node) {
    loop_.assertLoopThread();
    try {
        // Cleared before the handler runs: a Send to this node from inside it returns false, and a
        // nested disconnect returns at once.
        if (!node->connected_.exchange(false))
            return;
        if (OnClientInfo)
            OnClientInfo(node, kInfoDisconnected);
        // Comes after the report, so during OnClientInfo the node is still listed and its socket
        // still exists.
        RemoveNode(node);
    } catch (const std::exception& e) {
        RuntimeError(7003, Peer(*node) + ", DC=1000", e.what());
    }
}

void TGenericIPCommsServer::RemoveNode(const TConnectionPtr& node) {
    try {
        platform::Locker guard(listLock_);
        connections_.Remove(node.get());
        node->socket_.reset();
    } catch (const std::exception& e) {
        RuntimeError(7001, Peer(*node), e.what());
    }
}

bool TGenericIPCommsServer::Send(const TConnectionPtr& node, std::string_view bytes) {
    try {
        if (!node || !node->connected_)
            return false;
        bool over = false;
        {
            platform::Locker guard(sendLock_);
            // Counts the four prefix bytes too: with nothing queued, a payload of 1048572 bytes
            // just fits and one more is over. A frame is queued whole or not at all, so the stream
            // stays on a frame boundary.
            over = node->out_.size() + bytes.size() + 4 > kMaxQueuedReplyBytes;
            if (!over)
                node->out_ += frameOf(bytes);
        }
        if (over) {
            // A manager that does not read its replies: it is ended, not served without bound.
            RuntimeError(7008, Peer(*node),
                         "more than " + std::to_string(kMaxQueuedReplyBytes) +
                             " bytes of replies wait unread, connection closed");
            node->Close();
            return false;
        }
        // On the loop's thread the write is tried at once, so a failure is reported before Send
        // returns. The result is still true, which means queued, not delivered.
        if (loop_.isLoopThread()) {
            Flush(node);
        } else {
            std::weak_ptr<char> alive = watched_;
            std::weak_ptr<TConnectionNode> weak = node;
            loop_.post([this, alive, weak] {
                if (alive.expired() || closed_)
                    return;
                if (TConnectionPtr n = weak.lock())
                    Flush(n);
            });
        }
        return true;
    } catch (const std::exception& e) {
        RuntimeError(7008, "", e.what());
        return false;
    }
}

void TGenericIPCommsServer::Flush(TConnectionPtr node) {
    loop_.assertLoopThread();
    platform::NetError failed;
    {
        platform::Locker guard(sendLock_);
        // The connection ended before this flush came; what was queued for it is dropped.
        if (!node->socket_ || !node->connected_) {
            node->out_.clear();
            return;
        }
        const platform::WriteResult w = node->socket_->write(node->out_.data(), node->out_.size());
        if (w.error) {
            // Kept for after the lock is released, because the handlers called below may Send,
            // which takes the same lock.
            failed = w.error;
            node->out_.clear();
        } else {
            // The socket may take only a part: of 10000 bytes with 6000 written, 4000 stay at the
            // front for the next flush.
            node->out_.erase(0, w.written);
        }
        // Asks for onWritable only while bytes are left; with an empty buffer there is nothing to
        // be woken for.
        node->socket_->wantWrite(!failed && !node->out_.empty());
    }
    if (failed) {
        // What was accepted for sending could not go: the owner hears of it.
        if (OnError)
            OnError(1234, TErrorEvent::eeSend, failed.code, node);
        ClientDisconnect(node);
    }
}

} // namespace voiceserver::vsgips
