/*
 * Runs a TCP server in which the loop thread accepts, reads and drops connections, a read thread
 * hands messages to the owner, and a send thread writes queued output. Received messages travel as
 * items through readQueue_ under readLock_, or straight to the owner when receiveOnLoop_ is set.
 * Outgoing messages are framed into the connection's own queue under sendLock_, and state_ with
 * eventList_ tells the send thread what to do with it. Where sendLock_ and connLock_ are both
 * held, sendLock_ is taken first. A closed connection leaves live_, moves to released_ and is
 * freed by the send thread once no delivery is using it.
 */
#include "serverlink/tcp_server.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "exception_text.h"
#include "frame_read.h"
#include "platform/clock.h"

namespace serverlink {

namespace {
constexpr size_t kReadChunk = 256 * 1024;
// Messages from this size on go to the read thread in the buffer they arrived in.
constexpr size_t kHandOverSize = 16 * 1024;
constexpr uint64_t kIdleWaitMs = 5;
constexpr uint64_t kAcceptPauseMs = 100;

// A closed descriptor or a failed query counts as zero waiting bytes, because the figure goes into
// the trace line of Read and decides nothing.
size_t bytesWaiting(int fd) {
    int n = 0;
    if (fd >= 0 && ::ioctl(fd, FIONREAD, &n) == 0 && n > 0)
        return static_cast<size_t>(n);
    return 0;
}

} // namespace

// Wakes an idle worker early; an idle worker also looks again every 5 ms on its own.
class TGenericIPServer::Signal {
public:
    // The flag is set under the mutex, so a notify that comes before the wait is kept and the next
    // wait returns at once. Several notifies before one wait merge into a single wake, so a woken
    // thread has to empty its queue before it waits again, as both loops do.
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

void TCommsServerQueuedList::giveBack(size_t bytes) {
    // Limited to what is counted, so bytes_ cannot wrap below zero: with 100 counted and 120 asked
    // for, 100 goes back to the budget and bytes_ ends at 0.
    bytes = std::min(bytes_, bytes);
    bytes_ -= bytes;
    if (budget_ != nullptr)
        budget_->give(bytes);
}

// Counts the bytes but does not charge the budget: queueMessage has already taken the frame from
// it before pushing. PushFront does charge, because the Pop before it gave the bytes back.
void TCommsServerQueuedList::Push(TQueuedItemPtr item) {
    bytes_ += item->Size();
    items_.push_back(std::move(item));
}

// The remaining bytes go back to the budget as soon as the item leaves the queue, before anything
// is written. Returns null when the queue is empty.
TQueuedItemPtr TCommsServerQueuedList::Pop() {
    if (items_.empty())
        return nullptr;
    TQueuedItemPtr item = std::move(items_.front());
    items_.pop_front();
    giveBack(item->Size());
    return item;
}

// Puts back an item that Pop handed out and charges it again at its present size. A 1000-byte item
// gives back 1000 on Pop; if 400 are then written, 600 are charged here.
void TCommsServerQueuedList::PushFront(TQueuedItemPtr item) {
    const size_t size = item->Size();
    bytes_ += size;
    if (budget_ != nullptr)
        budget_->charge(size);
    items_.push_front(std::move(item));
}

// Items hold a plain pointer to their connection, so they have to go before that connection can be
// freed.
void TCommsServerQueuedList::RemoveConnection(const TConnectionNode* connection) {
    size_t removed = 0;
    std::erase_if(items_, [&](const TQueuedItemPtr& item) {
        if (item->Connection != connection)
            return false;
        removed += item->Size();
        return true;
    });
    giveBack(removed);
}

void TCommsServerQueuedList::Clear() {
    items_.clear();
    giveBack(bytes_);
}

// The flag keeps a connection in the list at most once. A second push changes nothing and needs no
// repeat, since the send thread reads state_ when it pops the connection and so acts on the latest
// state.
void TCommsServerEventList::Push(TConnectionNode* connection) {
    if (connection->inEventList_)
        return;
    connection->inEventList_ = true;
    items_.push_back(connection);
}

TConnectionNode* TCommsServerEventList::Pop() {
    if (items_.empty())
        return nullptr;
    TConnectionNode* c = items_.front();
    items_.pop_front();
    // Cleared before the connection is worked on, so a push made during that work puts it back in
    // the list instead of being lost.
    c->inEventList_ = false;
    return c;
}

void TCommsServerEventList::Clear() {
    while (Pop() != nullptr) {
    }
}

// ---- connections ----

TConnectionNode::TConnectionNode(TGenericIPServer& server, std::unique_ptr<platform::TcpSocket> socket,
                                 uint64_t id)
    : server_(server), socket_(std::move(socket)), id_(id), sendQueue_(&server.budget_) {
    reader_.setBudget(&server.budget_);
}

TConnectionNode::~TConnectionNode() {
    released_ = true;
    state_ = TConnectionOutputState::cosDeallocated;
}

// Returns before the connection is closed: the work is posted to the loop thread. It carries the
// id and a weak pointer instead of this, so it does nothing if the connection has been let go or
// the server destroyed before it runs.
void TConnectionNode::CloseSocket() {
    std::weak_ptr<TGenericIPServer*> weak = server_.alive_;
    uint64_t id = id_;
    server_.loop_->post([weak, id] {
        if (auto alive = weak.lock())
            (*alive)->closeFromOwner(id);
    });
}

bool TConnectionNode::PeerClosed() const {
    if (!connected_ || goneQueued_ || !socket_ || socket_->fd() < 0)
        return true;
    // A zero timeout makes this a look without waiting. POLLRDHUP also comes when the peer has
    // shut down just its sending side, so a true result does not mean that all it sent has been
    // read.
    pollfd p{socket_->fd(), POLLRDHUP, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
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

// ---- server ----

TGenericIPServer::TGenericIPServer(platform::EventLoop* loop)
    : loop_(platform::EventLoop::givenOrCurrent(loop, "TGenericIPServer")),
      alive_(std::make_shared<TGenericIPServer*>(this)), listener_(std::make_unique<platform::TcpListener>()),
      readSignal_(std::make_unique<Signal>()), sendSignal_(std::make_unique<Signal>()) {
    // The threads are created and started in the body, after the initializer list has built the
    // signals and alive_, because both loops begin to use them at once.
    readThread_ = std::make_unique<platform::FunctionThread>(
        "GenIPS.TRead", [this](platform::FunctionThread& self) { readLoop(self); });
    sendThread_ = std::make_unique<platform::FunctionThread>(
        "GenIPS.TSend", [this](platform::FunctionThread& self) { sendLoop(self); });
    readThread_->start();
    sendThread_->start();
}

TGenericIPServer::~TGenericIPServer() {
    // The timer calls into this object, so it is cancelled before anything is taken down.
    if (partialTimer_ != 0)
        loop_->cancelTimer(partialTimer_);
    // Each thread is told to end first and notified next, which cuts its idle wait short before
    // stop. Both work with plain connection pointers, so they are stopped before the queues and
    // connections are cleared.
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
    // Released connections wait in the event list or for a purge; they are freed with released_.
    eventList_.Clear();
    deferredPurge_.clear();
    // Emptying the event list writes to each connection still in it, so that had to happen before
    // the nodes are freed here.
    released_.clear();
    connections_.clear();
    live_.clear();
}

// A width outside 1 to kMaxCharWidth is ignored and the former one stays. Accept copies the width
// into each new connection, so a change does not reach those already open.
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
// Connections that are released but not yet freed are no longer counted, so they do not use up
// room under maxConnections_.
int32_t TGenericIPServer::ConnectionCount() const {
    platform::Locker l(connLock_);
    return static_cast<int32_t>(connections_.size());
}
platform::ThreadRef TGenericIPServer::ReadThread() const {
    return readThread_ ? readThread_->threadRef() : platform::ThreadRef{};
}
platform::ThreadRef TGenericIPServer::SendThread() const {
    return sendThread_ ? sendThread_->threadRef() : platform::ThreadRef{};
}
// Gives a copy, so a caller such as Disconnect can release connections while it walks the list.
// The lock covers the copying and not the later use of the pointers, which end with their
// connections.
std::vector<TConnectionNode*> TGenericIPServer::Connections() const {
    platform::Locker l(connLock_);
    std::vector<TConnectionNode*> out;
    out.reserve(connections_.size());
    for (const auto& c : connections_)
        out.push_back(c.get());
    return out;
}

std::string TGenericIPServer::peer(const TConnectionNode& node) {
    return "IPA:" + node.address_ + ", IPP:" + std::to_string(node.port_);
}

// A callback that throws is tried once more with the same text, so the owner may see a line twice.
// When the second try throws as well, the text goes to runtimeError as 7009. No exception gets
// out, which lets catch blocks call this freely.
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

// The last stop for failures: what the callback throws is swallowed, since there is nowhere
// further to report it.
void TGenericIPServer::runtimeError(int number, const std::string& text, const std::string& exceptionText) {
    if (!onRuntimeError_)
        return;
    try {
        onRuntimeError_(*this, number, text, exceptionText);
    } catch (...) {
    }
}

// An exception from the owner is swallowed, so the release that follows a ciDisconnected notice
// still takes place.
void TGenericIPServer::notifyClient(TConnectionNode& node, TConnectionNotify info) {
    if (!onClientInfo_)
        return;
    try {
        onClientInfo_(*this, node, info);
    } catch (...) {
    }
}

// Called from another thread, it runs itself on the loop thread and waits there for the result.
// When the server is already listening, the port argument is ignored and the result is true.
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
            // Stored before the check, so the text of a failed listen is still there after the
            // exception has been handled below.
            listenError_ = err.text;
            if (err)
                throw std::system_error(err.code, std::generic_category(), err.text);
            listening_ = true;
            listener_->attach(*loop_, [this] { Accept(); });
            // Looks four times per timeout, held between 1 ms and 1 s: a timeout of 2000 ms gives
            // a check every 500 ms, 30000 ms gives 1000, and 3 ms gives 1 instead of 0. A stalled
            // frame can thus outlive the timeout by about one period.
            if (partialFrameTimeoutMs_ > 0 && partialTimer_ == 0)
                partialTimer_ = loop_->startTimer(std::clamp<uint64_t>(partialFrameTimeoutMs_ / 4, 1, 1000),
                                                  [this] { checkPartialFrames(); });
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
        // The name and address are looked up just for this callback; without one, ServerName and
        // ServerAddress stay empty.
        if (onServerInfo_) {
            // Name resolution can take long, so it runs before connLock_ is taken; otherwise each
            // getter that needs the lock would wait for it.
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

// Takes connections until the listener has no more, so one readable event can serve several
// newcomers. An empty result without an error is the normal end; one with an error starts the
// pause below.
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
                        // Checked again because Disconnect may have closed the listener during the
                        // pause.
                        if (self->listening_)
                            self->listener_->attach(*self->loop_, [self] { self->Accept(); });
                    }
                });
            }
            return;
        }
        TConnectionNode* node = nullptr;
        // Goes into the error report as DC and tells how far the accept came: 0 before the
        // connection exists, 1 while it is set up, 2 while it is wired to the loop, 3 when the
        // owner is told.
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
            // Ids rise by one for each connection, so a higher id means a newer connection;
            // newestHoldingPartial relies on that.
            std::unique_ptr<TConnectionNode> owned(new TConnectionNode(*this, std::move(sock), nextId_++));
            node = owned.get();
            node->address_ = address;
            node->port_ = port;
            node->reader_.configure(readType_, readWidth_);
            node->reader_.setMaxMessageSize(maxMessageSize_);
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
                    peerGone(n, e.code);
            });
            {
                platform::Locker cl(connLock_);
                connections_.push_back(std::move(owned));
            }
            // Entered before the socket is attached, because the handlers look the id up here and
            // ignore an event whose id they do not find.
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

// Cuts what the socket has into messages, collects them in arrived_, passes them on, and acts on
// an error or end of stream last, so the loss mark queues up behind the data. Once that mark is
// queued, goneQueued_ stops further reads, since nothing may follow it.
void TGenericIPServer::Read(TConnectionNode* node) {
    if (!node->connected_ || !node->socket_ || node->goneQueued_)
        return;
    const bool traced = tracing();
    const std::string where = traced ? peer(*node) : std::string();
    platform::ReadResult r;
    bool overBudget = false;
    try {
        if (traced)
            trace("GenIPS.Read, In, " + where + ", Sz=" + std::to_string(bytesWaiting(node->socket_->fd())));
        // Used items come back from the read thread in readSpares_. Taking the whole stock in one
        // swap when the loop's own is used up keeps the lock out of the handling of each message.
        if (loopSpares_.empty()) {
            platform::Locker rl(readLock_);
            loopSpares_.swap(readSpares_);
        }
        auto onMessage = [&](const char* data, size_t size, MessageOrigin origin, bool completes) {
            TQueuedItemPtr item = spareItem(loopSpares_);
            item->Connection = node;
            // From 16384 bytes on the item takes over the reader's buffer and InBlock points into
            // it, which saves a copy; the view is good as long as the item keeps its Block. A
            // message of 16383 bytes, or one whose buffer the reader does not hand over, is copied
            // into Data.
            if (size >= kHandOverSize && node->reader_.handOver(item->Block))
                item->InBlock = std::string_view(data, size);
            else
                item->Data.assign(data, size);
            arrived_.push_back(std::move(item));
            if (traced)
                trace(frameDeliveryTrace(false, origin, completes, size, node->address_, node->port_));
        };
        auto onFault = [&](FrameFault fault, uint64_t value, std::string_view field) {
            // A framing fault does nothing here beyond the trace; whether the connection ends is
            // decided by the read result and the budget.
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
        // Without framing there is no partial message to keep, so the bytes go through a scratch
        // buffer that the connections share on the loop thread.
        if (node->reader_.type() == TMessageFormatType::mftNone) {
            readScratch_.clear();
            r = node->socket_->readAvailable(readScratch_, kReadChunk);
            if (!readScratch_.empty())
                node->reader_.feed(readScratch_.data(), readScratch_.size(), onMessage, onFault);
        } else {
            // Straight into the connection's receive buffer, cut in place.
            const size_t before = node->reader_.buffered();
            // Tries again after each victim is dropped, since its buffer has gone back to the
            // budget. A pass either ends the loop or takes one other connection out of live_, so
            // the loop comes to an end.
            while (true) {
                detail::FrameReadResult fr = detail::readFrames(*node->socket_, node->reader_, kReadChunk,
                                                                onMessage, onFault, [] { return false; });
                r = fr.read;
                if (!fr.overBudget)
                    break;
                // The budget is spent: the newest holder of a partial frame makes room, or this
                // connection goes when it is the newest.
                TConnectionNode* victim = newestHoldingPartial(node);
                if (victim == node) {
                    // The drop waits until arrived_ has been passed on. release removes this
                    // connection's items from readQueue_ but not from arrived_, so dropping here
                    // would let items with a pointer to a released connection enter the queue
                    // afterwards.
                    overBudget = true;
                    break;
                }
                drop(victim, TErrorEvent::eeReceive, ENOBUFS, "OverBudget");
            }
            // The clock restarts when the number of buffered bytes has changed, so the timeout
            // runs from the last such change and not from the start of the frame. Going from 10 to
            // 30 buffered bytes restarts it; a read that leaves 10 does not.
            if (node->reader_.pending() && node->reader_.buffered() != before)
                node->partialSinceTick_ = platform::tickCount();
        }
        // Here the owner is called on the loop thread and the read queue is passed by. Loss marks
        // still go through that queue.
        if (!arrived_.empty() && receiveOnLoop_) {
            for (TQueuedItemPtr& item : arrived_) {
                deliver(*node, *item);
                keepSpare(loopSpares_, std::move(item));
            }
            arrived_.clear();
        } else if (!arrived_.empty()) {
            {
                // The whole batch is queued under one lock and in order of arrival, followed by a
                // single wake.
                platform::Locker rl(readLock_);
                for (TQueuedItemPtr& item : arrived_)
                    readQueue_.Push(std::move(item));
            }
            arrived_.clear();
            readSignal_->notify();
        }
        if (traced)
            trace("GenIPS.Read, Out, " + where);
    } catch (const std::exception& e) {
        arrived_.clear();
        std::string text = detail::serverException(e);
        trace("GenIPS.Read, Exception, " + where + ", Error:" + text);
        runtimeError(7004, where, text);
    }
    // One outcome applies, the budget first. A closed stream counts as an orderly end and passes 0
    // even if an error came with it; an error on a stream not marked closed passes its code.
    if (overBudget)
        drop(node, TErrorEvent::eeReceive, ENOBUFS, "OverBudget");
    else if (r.error && !r.closed)
        peerGone(node, r.error.code);
    else if (r.closed)
        peerGone(node, 0);
}

// Loop thread: the peer closed the stream or its socket failed. What was read before is still
// queued for the read thread, and the owner gets it before the disconnect: the read thread
// reports the loss when it reaches this mark behind the connection's last message.
void TGenericIPServer::peerGone(TConnectionNode* node, int errorCode) {
    // A loss can be noticed by a read, by the socket's error handler and by a failed write. The
    // first one queues the mark and the others stop here, so the owner hears of one disconnect.
    if (!node->connected_ || node->goneQueued_)
        return;
    node->goneQueued_ = true;
    if (node->socket_)
        node->socket_->detach(); // nothing more to read; the socket would keep reporting the end
    TQueuedItemPtr mark = spareItem(loopSpares_);
    mark->Connection = node;
    mark->PeerGone = true;
    mark->GoneError = errorCode;
    {
        platform::Locker rl(readLock_);
        readQueue_.Push(std::move(mark));
    }
    readSignal_->notify();
}

// Loop thread: the read thread has handed on everything the gone peer sent.
void TGenericIPServer::reportGone(uint64_t id, int errorCode) {
    TConnectionNode* node = liveConnection(id);
    if (node == nullptr)
        return; // let go of meanwhile
    // Code 0 leads to the ciDisconnected notice alone. Another code goes to the owner's error
    // callback first, and Error then sends ciDisconnected and releases the connection.
    if (errorCode == 0)
        ClientDisconnect(node);
    else
        Error(node, TErrorEvent::eeDisconnect, errorCode);
}

// A spare item to fill, or a new one.
TQueuedItemPtr TGenericIPServer::spareItem(std::vector<TQueuedItemPtr>& spares) {
    if (spares.empty())
        return std::make_unique<TCommsServerQueuedItem>();
    TQueuedItemPtr item = std::move(spares.back());
    spares.pop_back();
    return item;
}

// Keeps a used item (and its buffer) for the next message, within bounds.
void TGenericIPServer::keepSpare(std::vector<TQueuedItemPtr>& spares, TQueuedItemPtr item) {
    // These bound what a stock can hold on to: 64 items with at most 256 KiB in Data and as much
    // again in Block make 32 MiB.
    constexpr size_t kSpares = 64;
    constexpr size_t kSpareCapacity = 256 * 1024;
    if (spares.size() >= kSpares || item->Data.capacity() > kSpareCapacity)
        return;
    // An oversized block is given up but the item itself is kept, unlike the case above, where
    // returning frees the whole item.
    if (item->Block.Capacity > kSpareCapacity)
        item->Block = {};
    item->InBlock = {};
    // The fields must be reset for the next user. With PeerGone left set, an ordinary message
    // would be taken for the loss of its connection, and a leftover Offset would cut off its first
    // bytes.
    item->PeerGone = false;
    item->GoneError = 0;
    item->Connection = nullptr;
    item->Data.clear();
    item->Offset = 0;
    item->Disposable = false;
    spares.push_back(std::move(item));
}

// Who goes when `node`'s receive buffer may not grow: the newest connection holding a partial
// frame that is newer than `node`, else `node` itself while it holds one; a connection that only
// begins a read makes the newest holder go, and goes itself when nobody holds one.
TConnectionNode* TGenericIPServer::newestHoldingPartial(TConnectionNode* node) const {
    // Say connections 3, 5 and 7 hold partial frames. If 5 needs room, 7 goes; if 7 needs it, no
    // holder is newer and 7 goes itself; if 9 is just beginning a read, 7 goes, although 9 is
    // newer.
    TConnectionNode* newest = nullptr;
    for (const auto& [id, n] : live_)
        if (n != node && n->connected_ && n->reader_.pending() && (newest == nullptr || id > newest->id_))
            newest = n;
    if (newest != nullptr && (newest->id_ > node->id_ || !node->reader_.pending()))
        return newest;
    return node;
}

// Loop thread: lets go of a connection that broke a bound, telling the owner as for a socket
// error, then as for a lost client.
void TGenericIPServer::drop(TConnectionNode* node, TErrorEvent kind, int code, const char* reason) {
    if (!node->connected_)
        return;
    trace("GenIPS.Drop, Error, " + peer(*node) + ", Error:" + reason);
    Error(node, kind, code);
    // Checked again because the owner may have ended the connection from inside the error
    // callback. Error itself releases for eeDisconnect but not for the receive and send kinds
    // passed here, so the rest is done below.
    if (node->connected_) {
        node->connected_ = false;
        notifyClient(*node, TConnectionNotify::ciDisconnected);
        trace("GenIPS.Drop, Notify(ciDisconnected), " + peer(*node));
        release(node);
    }
}

void TGenericIPServer::checkPartialFrames() {
    if (partialFrameTimeoutMs_ == 0)
        return;
    const uint64_t now = platform::tickCount();
    // Collected first and dropped afterwards, because a drop erases from live_, which would break
    // the loop walking it.
    std::vector<TConnectionNode*> stale;
    for (const auto& [id, n] : live_)
        if (n->connected_ && n->reader_.pending() && now - n->partialSinceTick_ >= partialFrameTimeoutMs_)
            stale.push_back(n);
    for (TConnectionNode* n : stale)
        drop(n, TErrorEvent::eeReceive, ETIMEDOUT, "PartialFrameTimeout");
}

// Runs when the socket can take data again, but writes nothing itself: it marks the connection and
// leaves the writing to the send thread, so the writes of a backlog stay on one thread.
void TGenericIPServer::Write(TConnectionNode* node) {
    const bool traced = tracing();
    const std::string where = traced ? peer(*node) : std::string();
    try {
        if (traced)
            trace("GenIPS.Write, In, " + where);
        // Interest in writability is switched off at once, or an idle socket with free room would
        // keep reporting it. requestWriteNotify turns it on again after the next blocked write.
        if (node->socket_)
            node->socket_->wantWrite(false);
        bool wake = false;
        {
            platform::Locker sl(sendLock_);
            switch (node->state_) {
            case TConnectionOutputState::cosDeallocated:
                if (traced)
                    trace("GenIPS.Write, cosDeallocated, " + where);
                eventList_.Push(node);
                wake = true;
                break;
            case TConnectionOutputState::cosIdle:
            case TConnectionOutputState::cosBlocked:
                // Already waiting for the send thread, which will look at the queue anyway.
                if (node->inEventList_)
                    break;
                if (node->sendQueue_.Count() > 0) {
                    // cosOffline records that the link had stalled, which makes sendQueued skip
                    // disposable messages not yet begun.
                    node->state_ = TConnectionOutputState::cosOffline;
                    eventList_.Push(node);
                    wake = true;
                } else {
                    node->state_ = TConnectionOutputState::cosIdle;
                }
                break;
            // cosInline and cosOffline come here: the connection is already in the send thread's
            // hands.
            default:
                break;
            }
        }
        if (wake)
            sendSignal_->notify();
        if (traced)
            trace("GenIPS.Write, Out, " + where);
    } catch (const std::exception& e) {
        std::string text = detail::serverException(e);
        trace("GenIPS.Write, Exception, " + where + ", Error:" + text);
        runtimeError(7010, where, text);
    }
}

void TGenericIPServer::ClientDisconnect(TConnectionNode* node) {
    // Built before release, after which the send thread may free the node; the lines that follow
    // use this text and leave the node alone.
    const std::string where = peer(*node);
    int step = 0;
    try {
        trace("GenIPS.ClientDisconnect, In, " + where);
        if (node->connected_) {
            step = 1;
            // Cleared before the owner is told, so a second close that comes from inside the
            // callback finds nothing left to do.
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
        // Other kinds are reported without ending the connection; for those the caller decides, as
        // drop does.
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

// Takes a connection out of use on the loop thread, while the freeing is left to purge. The caller
// must have set connected_ to false, because purge does not free a connection that still counts as
// connected.
void TGenericIPServer::release(TConnectionNode* node) {
    try {
        {
            // Messages not yet taken by the read thread are discarded here. One it has already
            // taken is counted in deliveries_, and purge waits for that.
            platform::Locker rl(readLock_);
            readQueue_.RemoveConnection(node);
        }
        live_.erase(node->id_);
        node->reader_.release(); // its bytes go back to the budget now, not when freed
        if (node->socket_) {
            node->socket_->detach();
            // The descriptor stays open until the send thread frees the connection, so a write
            // in progress cannot reach a reused descriptor; the peer sees the close now.
            if (node->socket_->fd() >= 0)
                ::shutdown(node->socket_->fd(), SHUT_RDWR);
        }
        {
            // Same order of locks as in purge and the destructor; the reverse order could leave
            // two threads waiting for each other.
            platform::Locker sl(sendLock_);
            platform::Locker cl(connLock_);
            auto it =
                std::find_if(connections_.begin(), connections_.end(),
                             [node](const std::unique_ptr<TConnectionNode>& c) { return c.get() == node; });
            if (it != connections_.end()) {
                // Ownership moves instead of ending, since the send thread may be writing on this
                // connection right now. It disappears from Connections at once, while the object
                // lives on until purge.
                released_.emplace(node, std::move(*it));
                connections_.erase(it);
            }
            node->released_ = true;
            // The send thread looks for this state under the lock before and after its writes and
            // stops when it finds it. If the connection already waits in the event list, the push
            // below changes nothing and the new state is read on Pop.
            node->state_ = TConnectionOutputState::cosDeallocated;
            node->sendQueue_.Clear();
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
            // Set before the owner is called, so a nested Disconnect has nothing to do and a
            // pending accept pause does not attach the listener again.
            listening_ = false;
            if (partialTimer_ != 0) {
                loop_->cancelTimer(partialTimer_);
                partialTimer_ = 0;
            }
            step = 1;
            // Copied for the trace line. The stored values are cleared after the callback, so the
            // owner can still read them while it is being told.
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
            // These connections go without a ciDisconnected notice each; the one sent for the
            // server above stands for them.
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

// Queues a message meant for a link that keeps up: it is refused while the connection is blocked
// or catching up, and may be thrown away later if no byte of it has been written.
bool TGenericIPServer::SendD(TConnectionNode* connection, const void* data, size_t size) {
    return queueMessage(connection, data, size, true);
}

// Frames the message under sendLock_, tries to write it at once when the link is idle, and leaves
// the rest to the send thread. True means that the message was accepted, not that it has been sent
// or has arrived.
bool TGenericIPServer::queueMessage(TConnectionNode* connection, const void* data, size_t size,
                                    bool disposable) {
    const char* name = disposable ? "GenIPS.SendD" : "GenIPS.Send";
    const bool traced = tracing();
    try {
        if (connection == nullptr) {
            if (traced) {
                trace(std::string(name) + ", In, IPA:, IPP:0, Sz:" + std::to_string(size));
                trace(std::string(name) + ", Error, Error:NotConnected");
            }
            return false;
        }
        const std::string where = traced ? peer(*connection) : std::string();
        if (traced)
            trace(std::string(name) + ", In, " + where + ", Sz:" + std::to_string(size));
        if (!listener_) {
            trace(std::string(name) + ", Error, Error:NotServer");
            return false;
        }
        bool result = false;
        bool wake = false;
        bool dropIt = false;
        {
            platform::Locker sl(sendLock_);
            if (!connection->connected_ || connection->released_ || connection->broken_) {
                if (traced)
                    trace(std::string(name) + ", Error, " + where + ", Error:NotConnected");
            } else if (disposable && connection->state_ != TConnectionOutputState::cosIdle &&
                       connection->state_ != TConnectionOutputState::cosInline) {
                // Reached in cosBlocked or cosOffline, where a backlog exists or is being worked
                // off. The result stays false, so the caller learns that the message was not
                // taken.
                if (traced)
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
                    // The limit applies when something is queued already, so a single message
                    // above maxQueuedBytes_ still passes on an empty queue. With a limit of 1000
                    // and 900 bytes queued, a frame of 100 fits and one of 200 is refused.
                    trace(std::string(name) + ", Error, " + where + ", Error:QueueFull");
                } else if (!budget_.take(frame)) {
                    // All links together hold too much: one with a backlog is not keeping up.
                    trace(std::string(name) + ", Error, " + where + ", Error:OverBudget");
                    // With an empty queue this link is not what fills the budget, so the message
                    // is refused and the connection stays. With a backlog, broken_ refuses further
                    // sends until the posted drop has run.
                    if (queue.Count() > 0) {
                        connection->broken_ = true;
                        dropIt = true;
                    }
                } else {
                    // Small messages are joined to the last queued item, so one write can carry
                    // many. Both must be disposable or both not, since the send thread throws away
                    // whole items. An item being written has been popped, so growing the tail
                    // cannot move a buffer that is in use.
                    TCommsServerQueuedItem* tail = queue.Tail();
                    if (tail != nullptr && tail->Disposable == disposable &&
                        tail->Size() + frame < kSendBufferSize) {
                        appendFrame(tail->Data, connection->writeType_, connection->writeWidth_, data, size);
                        queue.Grew(frame);
                    } else {
                        TQueuedItemPtr item = spareItem(sendSpares_);
                        item->Connection = connection;
                        item->Disposable = disposable;
                        if (frame < kSendBufferSize)
                            item->Data.reserve(kSendBufferSize);
                        appendFrame(item->Data, connection->writeType_, connection->writeWidth_, data, size);
                        if (connection->state_ == TConnectionOutputState::cosIdle && queue.Count() == 0 &&
                            connection->socket_) {
                            // Nothing is queued or being written: the socket takes it here, so an
                            // answer does not wait for the send thread to wake. What it does not
                            // take (or a failure, which the send thread then meets) is queued.
                            const platform::WriteResult r =
                                connection->socket_->write(item->Data.data(), item->Data.size());
                            if (r.written > 0) {
                                if (traced)
                                    trace(std::string("GenIPS.TSend(I), Send, ") + where +
                                          ", DSz:" + std::to_string(item->Data.size()) +
                                          ", SSz:" + std::to_string(r.written));
                                // If 400 of 1000 bytes were written, Offset becomes 400 and the
                                // item counts as 600. The 400 go back to the budget here, and the
                                // 600 follow when the send thread pops the item.
                                item->Offset = r.written;
                                budget_.give(r.written);
                            }
                        }
                        if (item->Size() == 0)
                            keepSpare(sendSpares_, std::move(item));
                        else
                            queue.Push(std::move(item));
                    }
                    // A wake is needed just from cosIdle. In the other states the send thread or a
                    // pending writable event will come back to the queue, and sendQueued turns to
                    // cosIdle under this same lock once it finds nothing left.
                    if (queue.Count() > 0 && connection->state_ == TConnectionOutputState::cosIdle) {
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
        if (dropIt) {
            // Send may run on another thread, while drop works on live_ and the socket's loop
            // side, so it is posted to the loop and looks the connection up again there.
            std::weak_ptr<TGenericIPServer*> weak = alive_;
            const uint64_t id = connection->id_;
            loop_->post([weak, id] {
                if (auto alive = weak.lock())
                    if (TConnectionNode* n = (*alive)->liveConnection(id))
                        (*alive)->drop(n, TErrorEvent::eeSend, ENOBUFS, "OverBudget");
            });
        }
        if (traced)
            trace(std::string(name) + ", Out, " + where);
        return result;
    } catch (const std::exception& e) {
        trace(std::string(name) + ", Exception, Error:" + detail::serverException(e));
        runtimeError(7008, "", detail::serverException(e));
        return false;
    }
}

// Asks the loop thread to call Write once the socket can take more. The lookup by id makes the
// request harmless when the connection is released before the loop gets to it.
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

// What the owner's callback throws is caught for this one message and reported as 8001, so the
// messages behind it are still delivered. Runs on the read thread, or on the loop thread from
// Read.
void TGenericIPServer::deliver(TConnectionNode& node, const TCommsServerQueuedItem& item) {
    try {
        if (onReceive_)
            onReceive_(*this, node, item.Received().data(), item.Received().size());
        if (tracing())
            trace("GenIPS.TRead, Event, " + peer(node) + ", Sz:" + std::to_string(item.Received().size()));
    } catch (const std::exception& e) {
        std::string text = detail::serverException(e);
        trace("GenIPS.TRead, Exception(8001), " + peer(node) + ", Error:" + text);
        runtimeError(8001, peer(node), text);
    } catch (...) {
        runtimeError(8001, peer(node), "unknown");
    }
}

void TGenericIPServer::readLoop(platform::FunctionThread& self) {
    while (!self.terminated()) {
        readSignal_->wait(kIdleWaitMs);
        try {
            TQueuedItemPtr done; // delivered: goes back for reuse when the next is taken
            while (!self.terminated()) {
                TQueuedItemPtr item;
                {
                    platform::Locker rl(readLock_);
                    if (done)
                        keepSpare(readSpares_, std::move(done));
                    // Taking the item and raising deliveries_ happen under the lock that release
                    // needs to remove items. So release either removes the item first, or the
                    // count is already up and purge puts off freeing the connection.
                    item = readQueue_.Pop();
                    if (item != nullptr)
                        item->Connection->deliveries_++;
                }
                if (item == nullptr)
                    break;
                TConnectionNode* node = item->Connection;
                if (item->PeerGone) {
                    // This mark came behind the connection's last message, so what was queued
                    // before it has been delivered. The disconnect itself belongs to the loop
                    // thread and is posted there by id.
                    std::weak_ptr<TGenericIPServer*> weak = alive_;
                    loop_->post([weak, id = node->id_, code = item->GoneError] {
                        if (auto alive = weak.lock())
                            (*alive)->reportGone(id, code);
                    });
                    done = std::move(item);
                    node->deliveries_--;
                    continue;
                }
                deliver(*node, *item);
                done = std::move(item);
                // From here on the send thread may free the connection, so the node must not be
                // used below this point. The item kept in done still points to it, but keepSpare
                // just overwrites that pointer.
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
                // The state is read under the same lock as the Pop, so it belongs to the moment
                // when the connection left the list.
                node = eventList_.Pop();
                if (node != nullptr)
                    state = node->state_;
            }
            if (node == nullptr) {
                sendSignal_->wait(kIdleWaitMs);
                // Connections still inside OnReceive are freed once that returns.
                std::vector<TConnectionNode*> retry;
                // Swapped out before the walk, because purge puts a connection back into
                // deferredPurge_ when a delivery is still running, and that would change the
                // vector under the loop.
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

// Writes items until the queue is empty, the socket blocks or a write fails. The lock is not held
// during the write, so Send can queue meanwhile; after taking it again the code checks for
// cosDeallocated, as release may have run. The socket outlives the write, since purge, which takes
// it away, runs on this same thread.
void TGenericIPServer::sendQueued(TConnectionNode* node, bool offline) {
    const char* name = offline ? "GenIPS.TSend(O)" : "GenIPS.TSend(I)";
    const bool traced = tracing();
    const std::string where = traced ? peer(*node) : std::string();
    bool failed = false;
    while (true) {
        TQueuedItemPtr item;
        {
            platform::Locker sl(sendLock_);
            if (node->state_ == TConnectionOutputState::cosDeallocated) {
                purge(node);
                return;
            }
            item = node->sendQueue_.Pop();
            // After a block, messages meant only for a link that keeps up are dropped (unless begun).
            while (offline && item != nullptr && item->Disposable && item->Offset == 0)
                item = node->sendQueue_.Pop();
            // The queue is found empty and the state set under one lock, so a message cannot slip
            // in between and be left without a wake: the next Send sees cosIdle and starts anew.
            if (item == nullptr) {
                node->state_ = TConnectionOutputState::cosIdle;
                return;
            }
        }
        const size_t size = item->Size();
        if (size == 0)
            continue;
        platform::WriteResult r = node->socket_->write(item->Data.data() + item->Offset, size);
        // A write that took nothing and gave no error is treated like a blocked one.
        if (r.written == 0 && (r.wouldBlock || !r.error)) {
            platform::Locker sl(sendLock_);
            if (node->state_ == TConnectionOutputState::cosDeallocated) {
                purge(node);
                return;
            }
            node->state_ = TConnectionOutputState::cosBlocked;
            // A disposable message that has not begun is dropped when the link blocks. One that
            // has begun must be finished, or the receiver would read the next frame as the rest of
            // this one.
            if (offline || !item->Disposable || item->Offset != 0)
                node->sendQueue_.PushFront(std::move(item));
            if (traced)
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
            failed = true;
            break;
        }
        if (traced)
            trace(std::string(name) + ", Send, " + where + ", DSz:" + std::to_string(size) +
                  ", SSz:" + std::to_string(r.written));
        // With 300 of 1000 bytes taken, Offset rises by 300 and the remaining 700 go back to the
        // head of the queue. The raised Offset also protects a disposable message from being
        // dropped later.
        if (r.written < size) {
            // The socket took part of it: the rest goes first when the socket can take more.
            item->Offset += r.written;
            platform::Locker sl(sendLock_);
            if (node->state_ == TConnectionOutputState::cosDeallocated) {
                purge(node);
                return;
            }
            node->sendQueue_.PushFront(std::move(item));
            node->state_ = TConnectionOutputState::cosBlocked;
            requestWriteNotify(node);
            return;
        }
        platform::Locker sl(sendLock_);
        keepSpare(sendSpares_, std::move(item));
    }
    // A failed write leaves the stream broken: drop what is queued and close the link.
    {
        platform::Locker sl(sendLock_);
        if (node->state_ == TConnectionOutputState::cosDeallocated) {
            purge(node);
            return;
        }
        if (failed) {
            // From now on queueMessage refuses this connection, and clearing the queue returns its
            // bytes to the budget without waiting for the disconnect.
            node->broken_ = true;
            node->sendQueue_.Clear();
            node->state_ = TConnectionOutputState::cosIdle;
        }
    }
    // The peer is gone: what it sent before still reaches the owner, then the disconnect.
    if (failed) {
        std::weak_ptr<TGenericIPServer*> weak = alive_;
        loop_->post([weak, id = node->id_] {
            if (auto alive = weak.lock())
                if (TConnectionNode* n = (*alive)->liveConnection(id))
                    (*alive)->peerGone(n, 0);
        });
    }
}

// Send thread, with or without the send lock held (the lock is recursive).
void TGenericIPServer::purge(TConnectionNode* node) {
    // Frees a released connection, or leaves it for later if it is still in use. After a call the
    // node may be gone, so callers return or go on to the next one without touching it.
    try {
        const bool traced = tracing();
        const std::string where = traced ? peer(*node) : std::string();
        if (traced)
            trace("GenIPS.TSend(P), Purge, " + where);
        platform::Locker sl(sendLock_);
        // The event list holds plain pointers, so freeing the node while it stands there would
        // leave a dangling one.
        if (node->inEventList_)
            return; // queued again; purged when reached
        platform::Locker cl(connLock_);
        if (node->released_ && !node->connected_) {
            // The read thread is still inside a delivery that uses this node. sendLoop tries again
            // whenever it finds its event list empty.
            if (node->deliveries_.load() > 0) {
                deferredPurge_.push_back(node);
                return;
            }
            if (traced)
                trace("GenIPS.TSend(P), Purge.Actioned, " + where);
            // The loop thread may still be inside this socket's handler: it frees the socket.
            std::shared_ptr<platform::TcpSocket> socket(std::move(node->socket_));
            // The empty task carries a reference to the socket to the loop thread, and the socket
            // is destroyed when the last reference goes.
            if (socket)
                loop_->post([socket] {});
            // Erasing the entry destroys the node. The locks held here belong to the server, so
            // they can still be released afterwards.
            released_.erase(node);
        }
    } catch (const std::exception& e) {
        trace("GenIPS.TSend(P), Exception(8019), Error:" + detail::serverException(e));
        runtimeError(8019, "", detail::serverException(e));
    }
}

} // namespace serverlink
