/*
 * Runs the management port: it accepts TCP clients, splits their messages into records, hands
 * requests to the owner through the events_ callbacks and sends the answers back. clientInfo
 * admits a client and gives it an id and an entry in conns_; a client not registered before its
 * deadline has its socket closed. The OnReceive handler charges each message to the client's
 * backlog and posts it to the event loop, where receive walks it and record handles one record at
 * a time. lock_ guards conns_, which several threads reach, so much of the code works on a copy of
 * an entry.
 */
#include "dirsync/mgmt_server.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "dirsync/general_procedures.h"
#include "platform/log_text.h"
#include "platform/net.h"
#include "platform/text.h"
#include "serverlink/tcp_server.h"
#include "serverlink/trace_log.h"

namespace dirsync {

using serverlink::TraceFields;
namespace m = mgmt;

namespace {

// The request-in-progress kind of a request type; 0 for the types the server answers itself.
uint8_t kindOf(uint16_t type) {
    // The order of the numbers matters: record demands a body for kinds 1 to 3, while kinds 4 and
    // 5 may consist of a header alone. 0 is also the idle value of InProgress, so no request type
    // that is handed on may use it.
    switch (type) {
    case m::TCPIP_REGISTER:
        return 1;
    case m::TCPIP_PROPERTY:
        return 2;
    case m::TCPIP_DEBUG:
        return 3;
    case m::TCPIP_REALTIME:
        return 4;
    case m::TCPIP_CONFIGURATION:
        return 5;
    default:
        return 0;
    }
}

// Called by record only after kindOf gave a non-zero kind, so the default branch stands for
// TCPIP_CONFIGURATION. A type added to kindOf needs its own case here, or it is logged under the
// configuration name.
const char* intakeName(uint16_t type) {
    switch (type) {
    case m::TCPIP_REGISTER:
        return "PRegReq";
    case m::TCPIP_DEBUG:
        return "SRVPDReq";
    case m::TCPIP_PROPERTY:
        return "SRVPSPropReq";
    case m::TCPIP_REALTIME:
        return "SRVPRealTReq";
    default:
        return "SRVPConfigReq";
    }
}

} // namespace

// Opens nothing yet; the port is opened by StartServer. registerWithinMs limits both the wait
// after arrival and the wait after a registration that was turned down.
TMgmtServer::TMgmtServer(platform::EventLoop& loop, const TConfigurationDetails& settings,
                         uint64_t registerWithinMs)
    : loop_(loop), settings_(settings), registerWithinMs_(registerWithinMs) {}

TMgmtServer::~TMgmtServer() {
    StopServer();
}

// The filter is asked only after the caller has built the text, so a suppressed line still costs
// its formatting.
void TMgmtServer::log(int above, int bit, const std::string& text) {
    if (settings_.Network.Writes(static_cast<uint32_t>(above), bit) && events_.OnLog)
        events_.OnLog(text);
}

// Only the description is escaped here. Text from outside that goes into information must be
// escaped by the caller, as peerFields does with the host name.
void TMgmtServer::error(const char* subCode, const std::string& description, const std::string& information) {
    if (events_.OnError)
        events_.OnError("2000", subCode, platform::logEscape(description), information);
}

// Callers pass either a copy of the entry or one they hold lock_ for, because the entry in conns_
// can be erased by release at other times.
std::string TMgmtServer::peerFields(const Conn& c) const {
    return TraceFields(
        {"CN:" + platform::logEscape(c.HostName), "CA:" + c.Address, "CP:" + std::to_string(c.Port)});
}

std::set<std::string> TMgmtServer::AllowList() const {
    loop_.assertLoopThread();
    return allowed_;
}

// Must run on the loop thread. Throws std::runtime_error when the port cannot be opened, after
// reporting the same failure through error.
void TMgmtServer::StartServer(uint16_t port) {
    loop_.assertLoopThread();
    std::vector<std::string> fallback{"127.0.0.1"};
    const std::string ctServer(platform::trim(settings_.CTConnection.ServerName));
    if (!ctServer.empty())
        fallback.push_back(ctServer);
    const std::vector<std::string> addresses =
        platform::resolveAddressList(settings_.AllowedAddresses, fallback);
    // Filled only here, so changed settings take effect with the next StartServer. clientInfo
    // looks a client's address up as exact text, and an empty set would refuse every client.
    allowed_ = {addresses.begin(), addresses.end()};

    server_ = std::make_unique<serverlink::TGenericIPServer>(&loop_);
    server_->SetReadMessageFormatType(serverlink::TMessageFormatType::mftDWORD);
    server_->SetReadMessageFormatSize(4);
    server_->SetWriteMessageFormatType(serverlink::TMessageFormatType::mftDWORD);
    server_->SetWriteMessageFormatSize(4);
    server_->SetMaxMessageSize(m::kMaxFrameSize);
    // A few more than the one manager, so that a surplus one is seen, refused and logged.
    server_->SetMaxConnections(kMaxConnections + 4);
    server_->SetMaxTotalBytes(16u * 1024 * 1024);
    // All handlers are set before Connect opens the port, so the first client already meets the
    // complete set.
    server_->SetOnTrace([this](const std::string& text) { log(0, CommsDebugInd, "CD>" + text); });
    server_->SetOnClientInfo(
        [this](serverlink::TGenericIPServer&, serverlink::TConnectionNode& node,
               serverlink::TConnectionNotify info) { clientInfo(node, static_cast<int>(info)); });
    server_->SetOnServerInfo([this](serverlink::TGenericIPServer&, serverlink::TConnectionNotify info) {
        log(0, 0,
            info == serverlink::TConnectionNotify::ciConnected
                ? TraceFields({"SSInfoEvent", "Listening"})
                : TraceFields({"SSInfoEvent", "ciDisconnected", "Not Listening..."}));
    });
    server_->SetOnError(
        [this](int errorType, serverlink::TErrorEvent kind, serverlink::TConnectionNode* node, int code) {
            static constexpr const char* kKinds[] = {"eeGeneral", "eeSend",       "eeReceive",
                                                     "eeConnect", "eeDisconnect", "eeAccept"};
            // The number is checked against the table before it is used as an index: 1 gives
            // eeSend, while 6 is past the end and gives "eeInvalid(6)".
            const auto k = static_cast<size_t>(kind);
            const std::string kindName =
                k < std::size(kKinds) ? kKinds[k] : "eeInvalid(" + std::to_string(k) + ")";
            std::string line = TraceFields({"SSErrEvent", kindName, std::to_string(errorType),
                                            "Windows Socket Error", std::to_string(code)});
            if (node)
                line += "," + TraceFields({"CN:" + platform::logEscape(node->HostName()),
                                           "CA:" + node->Address(), "CP:" + std::to_string(node->Port())});
            log(0, CommsErrorInd, "CE>" + line);
        });
    server_->SetOnRuntimeError([this](serverlink::TGenericIPServer&, int number, const std::string& text,
                                      const std::string&) { error("110", text, std::to_string(number)); });
    // The read thread hands each message to the loop, where the manager's settings live.
    server_->SetOnReceive([this](serverlink::TGenericIPServer&, serverlink::TConnectionNode& node,
                                 const char* data, size_t size) {
        // clientInfo stores the id in UserData only once a client is admitted, so 0 marks a node
        // that has no entry in conns_.
        const auto clientId = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(node.UserData));
        if (clientId == 0)
            return; // refused on arrival
        // Counted before the lock is taken, to keep the locked part short. The same count travels
        // with the message to receive, which takes it off the backlog again.
        size_t records = 0;
        m::WalkRequests(std::string_view(data, size),
                        [&](const m::THeader&, std::string_view) { ++records; });
        Conn over;
        {
            platform::Locker hold(lock_);
            auto it = conns_.find(clientId);
            if (it == conns_.end() || it->second.Dropped)
                return;
            Conn& c = it->second;
            // Both limits must hold with the new message included. With 3 records waiting and 2
            // arriving, the sum of 5 is what has to fit, and the bytes are checked in the same
            // way.
            if (c.BacklogRecords + records <= kReceiveBacklogRecords &&
                c.BacklogBytes + size <= kReceiveBacklogBytes) {
                c.BacklogRecords += records;
                c.BacklogBytes += size;
            } else {
                // The entry stays in conns_ and keeps its slot until release removes it. Meanwhile
                // the flag makes this handler, receive and record ignore whatever else the client
                // sent, including messages already queued.
                c.Dropped = true;
                over = c;
            }
        }
        if (over.Dropped) {
            node.CloseSocket();
            // The peer's fields are formatted now, from the copy, because the entry may be gone by
            // the time the loop runs this.
            loop_.post([this, alive = std::weak_ptr<int>(alive_), fields = peerFields(over)] {
                if (alive.lock())
                    error("120", "Windows Socket Close, Receive Backlog Exceeded.", fields);
            });
            return;
        }
        // A message still queued when the server goes finds it gone.
        loop_.post(
            [this, alive = std::weak_ptr<int>(alive_), clientId, records, message = std::string(data, size)] {
                if (alive.lock())
                    receive(clientId, message, records);
            });
    });
    // On failure server_ stays set, so StopServer or the destructor still has to take it down.
    if (!server_->Connect(port)) {
        error("10", "the management port cannot be listened on", std::to_string(port));
        throw std::runtime_error("the management port " + std::to_string(port) + " cannot be listened on" +
                                 (server_->ListenError().empty() ? "" : ": " + server_->ListenError()));
    }
}

// Does nothing when no server exists, so it can be called repeatedly and again from the
// destructor. With a server present it must run on the loop thread.
void TMgmtServer::StopServer() {
    if (!server_)
        return;
    loop_.assertLoopThread();
    {
        platform::Locker hold(lock_);
        for (auto& [id, c] : conns_)
            if (c.Deadline)
                loop_.cancelTimer(c.Deadline);
        // Emptied before Disconnect, so that an end-of-connection notice raised from there finds
        // no entry in release and causes no OnDisconnect. The deadline timers are cancelled first,
        // as their ids are lost with the entries.
        conns_.clear();
    }
    server_->Disconnect();
    server_.reset();
}

platform::ThreadRef TMgmtServer::ReceiveThread() const {
    loop_.assertLoopThread();
    return server_ ? server_->ReadThread() : platform::ThreadRef{};
}

platform::ThreadRef TMgmtServer::SendThread() const {
    loop_.assertLoopThread();
    return server_ ? server_->SendThread() : platform::ThreadRef{};
}

bool TMgmtServer::Listening() const {
    return server_ && server_->Listening();
}

uint16_t TMgmtServer::Port() const {
    return server_ ? server_->ServerPort() : 0;
}

// Handles both arrival and departure, told apart by info. An arrival passes the address check
// first and the slot check second, and a client refused by either never gets an id or an
// OnConnect. Exceptions end here as error 70.
void TMgmtServer::clientInfo(serverlink::TConnectionNode& node, int info) {
    try {
        Conn c;
        c.Node = &node;
        c.Address = node.Address();
        c.HostName = node.HostName();
        c.Port = node.Port();
        if (info == static_cast<int>(serverlink::TConnectionNotify::ciConnected)) {
            if (!allowed_.count(c.Address)) {
                error("60", "Windows Socket Close, Address Not Allowed.",
                      "IPA:" + c.Address + ", IPP:" + std::to_string(c.Port));
                node.CloseSocket();
                return;
            }
            // A manager that closed and is started again at once: its old connection's end may
            // still be on its way through the server, but the slot is free already.
            std::vector<uint32_t> closed;
            {
                platform::Locker hold(lock_);
                for (const auto& [held, conn] : conns_)
                    if (conn.Node->PeerClosed())
                        closed.push_back(held);
            }
            // Done outside the lock and from a list of ids, because release takes lock_ itself and
            // erases from the map that was being walked. When the late notice for such a
            // connection does arrive, release finds nothing and returns.
            for (uint32_t held : closed)
                release(held, static_cast<int>(serverlink::TConnectionNotify::ciDisconnected));
            uint32_t id = 0;
            {
                platform::Locker hold(lock_);
                if (static_cast<int32_t>(conns_.size()) >= kMaxConnections) {
                    error("60", "Windows Socket Close, Max Connection Threshold Exceeded.",
                          "IPA:" + c.Address + ", IPP:" + std::to_string(c.Port) +
                              ", IPC:" + std::to_string(kMaxConnections));
                    node.CloseSocket();
                    return;
                }
                // Taken after the slot check, so refused clients use up no ids. lock_ is held from
                // here until the entry is stored, so the timer's callback, which needs the same
                // lock, cannot look for the entry too early.
                id = nextId_++;
                // A connection that has not registered in time gives the slot up.
                c.Deadline = loop_.postDelayed(registerWithinMs_, [this, id] {
                    platform::Locker due(lock_);
                    auto it = conns_.find(id);
                    if (it == conns_.end() || it->second.Registered)
                        return;
                    it->second.Deadline = 0;
                    log(0, 0,
                        TraceFields({"SSCInfoEvent", "Not registered in time"}) + "," +
                            peerFields(it->second));
                    it->second.Node->CloseSocket();
                });
                // The map gets a copy of c, so Deadline has to be set before this; otherwise
                // release and StopServer would have no timer to cancel.
                conns_.emplace(id, c);
            }
            node.UserData = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
            log(0, TCPIPEventInd, TraceFields({"SSCInfoEvent", "Info:0"}) + "," + peerFields(c));
            if (events_.OnConnect)
                events_.OnConnect(id, c.Address, c.HostName, c.Port);
            return;
        }
        const auto id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(node.UserData));
        if (id != 0)
            release(id, info);
    } catch (const std::exception& e) {
        error("70", ExceptionText(e), "");
    }
}

// The single place where one client's entry is removed. Whoever finds the entry first does the
// work and later calls return at once, so OnDisconnect is raised once per id. It is raised after
// lock_ is given up, from a copy of the entry.
void TMgmtServer::release(uint32_t id, int info) {
    Conn c;
    {
        platform::Locker hold(lock_);
        auto it = conns_.find(id);
        if (it == conns_.end())
            return; // released already
        c = it->second;
        if (c.Deadline)
            loop_.cancelTimer(c.Deadline);
        conns_.erase(it);
    }
    log(0, TCPIPEventInd,
        TraceFields({"SSCInfoEvent", "Info:" + std::to_string(info)}) + "," + peerFields(c));
    if (events_.OnDisconnect)
        events_.OnDisconnect(id);
}

// Runs on the loop for each message queued by the OnReceive handler. The backlog is reduced before
// the records are handled, so it measures messages still waiting, not the one being worked on.
void TMgmtServer::receive(uint32_t clientId, const std::string& message, size_t records) {
    Conn peer;
    {
        platform::Locker hold(lock_);
        auto it = conns_.find(clientId);
        if (it == conns_.end())
            return; // closed since
        Conn& c = it->second;
        // The subtraction is capped at the current value, so the counters stop at zero and cannot
        // wrap.
        c.BacklogRecords -= std::min(c.BacklogRecords, records);
        c.BacklogBytes -= std::min(c.BacklogBytes, message.size());
        peer = c;
    }
    if (peer.Dropped)
        return;
    size_t offset = 0;
    try {
        const m::TWalkResult walk = m::WalkRequests(message, [&](const m::THeader& h, std::string_view rec) {
            record(clientId, h, rec);
            // Advanced only after record returns, so on an exception offset is the start of the
            // record that failed. If a 20-byte record succeeds and the next one throws, the error
            // reports Offset:20.
            offset += rec.size();
        });
        if (walk.Fault)
            // A size that cannot be true: the rest of the message is not read.
            log(0, 0,
                TraceFields({"SSRecEvent", "Bad record size", "ML:" + std::to_string(message.size()),
                             "Offset:" + std::to_string(offset)}) +
                    "," + peerFields(peer));
    } catch (const std::exception& e) {
        error("100", ExceptionText(e),
              peerFields(peer) + ",ML:" + std::to_string(message.size()) +
                  ",Offset:" + std::to_string(offset));
    }
}

// Looks the client up afresh for each record, since handling an earlier record of the same message
// may have ended the connection. Keep-alives are answered here, types without a kind are only
// logged, and the rest go to OnRequest.
void TMgmtServer::record(uint32_t clientId, const m::THeader& h, std::string_view rec) {
    Conn peer;
    {
        platform::Locker hold(lock_);
        auto it = conns_.find(clientId);
        if (it == conns_.end() || it->second.Dropped)
            return; // gone, or dropped while its message was walked
        peer = it->second;
    }
    const std::string headerFields =
        TraceFields({"ET:" + std::to_string(h.Type), "EST:" + std::to_string(h.SubType),
                     "ETN:" + std::to_string(h.Number), "ETS:" + std::to_string(h.Size)});
    if (h.Type == m::TCPIP_KEEPALIVE) {
        if (h.SubType == m::TCPIP_REQUEST) {
            log(4, TCPIPRequestInd,
                TraceFields({"KA(Req)", "KID:" + std::to_string(h.Number)}) + "," + peerFields(peer));
            // The answer repeats the number of the request, which lets the peer match the two.
            // Keep-alives leave InProgress alone, hence the false.
            send(clientId, m::KeepAlive(m::TCPIP_RESPONSE, h.Number), false);
        } else if (h.SubType == m::TCPIP_RESPONSE) {
            log(4, TCPIPEventInd,
                TraceFields({"KA(Res)", "KID:" + std::to_string(h.Number)}) + "," + peerFields(peer));
        }
        return;
    }
    const uint8_t kind = kindOf(h.Type);
    if (kind == 0) {
        log(4, TCPIPRequestInd,
            TraceFields({"SSRecEvent", "ET:" + std::to_string(h.Type), "ESize:" + std::to_string(h.Size)}) +
                "," + peerFields(peer));
        return;
    }
    log(0, TCPIPRequestInd, TraceFields({intakeName(h.Type)}) + "," + headerFields + "," + peerFields(peer));
    // Dropped without an answer, and before InProgress is set, so a short record does not leave
    // the client marked as busy.
    if (kind <= 3 && rec.size() < m::kHeaderSize + 1)
        return; // too short to carry its body
    bool busy = false;
    {
        platform::Locker hold(lock_);
        auto it = conns_.find(clientId);
        if (it == conns_.end())
            return;
        busy = it->second.InProgress == kind;
        // Marked before OnRequest runs, so a record of the same kind handled meanwhile is answered
        // with frInProgress. A record of another kind replaces the mark.
        it->second.InProgress = kind;
    }
    if (busy) {
        send(clientId, m::Failure(h.Number, m::frInProgress), true);
        return;
    }
    // Called without lock_ held, as the Send methods an owner may call from here take it
    // themselves.
    if (events_.OnRequest)
        events_.OnRequest(clientId, rec);
    // Looked up again because the entry may have been erased during OnRequest. The mark is cleared
    // here even when no answer was sent, so it lasts no longer than the call.
    platform::Locker hold(lock_);
    auto it = conns_.find(clientId);
    if (it != conns_.end())
        it->second.InProgress = 0;
}

// Returns false when the client is gone or the server is stopped. lock_ is held through Send so
// that release cannot erase the entry between finding its Node and using it. clearsKind is true
// for answers that finish a request.
bool TMgmtServer::send(uint32_t clientId, const std::string& data, bool clearsKind) {
    platform::Locker hold(lock_);
    auto it = conns_.find(clientId);
    if (it == conns_.end() || !server_)
        return false;
    if (clearsKind)
        it->second.InProgress = 0;
    return server_->Send(it->second.Node, data.data(), data.size());
}

void TMgmtServer::SendConfirmation(uint32_t clientId, int32_t requestNo) {
    try {
        log(3, TCPIPEventInd,
            TraceFields({"SRVSTCnfrm", "ET:1", "EST:0", "ETN:" + std::to_string(requestNo), "ETS:0"}));
        send(clientId, m::Confirmation(requestNo), true);
    } catch (const std::exception& e) {
        error("30", ExceptionText(e), "");
    }
}

// The reason is carried as the subtype in the log line and is cast to TFailureReason without a
// range check, so callers must pass one of its values.
void TMgmtServer::SendFailure(uint32_t clientId, int32_t requestNo, int32_t reason) {
    try {
        log(3, TCPIPEventInd,
            TraceFields({"SRVSTFlr", "ET:2", "EST:" + std::to_string(reason),
                         "ETN:" + std::to_string(requestNo), "ETS:0"}));
        send(clientId, m::Failure(requestNo, static_cast<m::TFailureReason>(reason)), true);
    } catch (const std::exception& e) {
        error("40", ExceptionText(e), "");
    }
}

// Records the outcome of a registration and tells the client. A success ends the time limit; a
// refusal starts a fresh one, so a client refused after most of its time has passed again has the
// full registerWithinMs to retry.
void TMgmtServer::SendRegistrationInfo(uint32_t clientId, bool registered, uint16_t clientType) {
    try {
        int32_t number = 0;
        {
            platform::Locker hold(lock_);
            // Counted up even when the client has gone, so event numbers may have gaps but do not
            // repeat from one call to the next.
            number = ++eventNumber_;
            auto it = conns_.find(clientId);
            if (it != conns_.end()) {
                it->second.Registered = registered;
                // Registered in time: the slot is its own now. An unregistered one gets a new
                // limit to register again or go.
                if (it->second.Deadline)
                    loop_.cancelTimer(it->second.Deadline);
                it->second.Deadline = 0;
                if (!registered)
                    it->second.Deadline = loop_.postDelayed(registerWithinMs_, [this, clientId] {
                        platform::Locker due(lock_);
                        auto c = conns_.find(clientId);
                        if (c != conns_.end() && !c->second.Registered) {
                            c->second.Deadline = 0;
                            c->second.Node->CloseSocket();
                        }
                    });
            }
        }
        log(1, TCPIPEventInd,
            TraceFields({"SRVSLInfo", "ET:4", "EST:2", "ETN:" + std::to_string(number), "ETS:15",
                         std::string("Login:") + (registered ? "1" : "0"),
                         "CType:" + std::to_string(clientType)}));
        send(clientId, m::RegistrationInfo(number, {registered, clientType}), true);
    } catch (const std::exception& e) {
        error("20", ExceptionText(e), "");
    }
}

// Data must be at least one full header long; anything shorter is refused with false. InProgress
// is left as it is, since data may be sent while a request is still being worked on.
bool TMgmtServer::SendData(uint32_t clientId, const std::string& data) {
    return data.size() > m::kHeaderSize - 1 && send(clientId, data, false);
}

} // namespace dirsync
