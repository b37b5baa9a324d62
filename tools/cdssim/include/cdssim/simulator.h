// The simulated call-distribution server: speaks the QDX records over the mftDWORD frame,
// answers keep-alives, logs clients in and out against the site's users, serves the paged
// configuration download from the site, answers every other request by rule (default:
// confirm), records the requests it received (the newest, up to a cap), and pushes any record
// on command.
//
// Threads: the simulator belongs to the loop thread that created it (its listening sockets
// live there); Start, Stop and the destructor are loop thread only (called elsewhere they are
// invoked onto the loop). Everything else is thread safe: requests are answered on the TCP
// server's read thread, pushes are queued from any thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "cdssim/control.h"
#include "cdssim/site.h"
#include "cdssim/switchboard.h"
#include "platform/loop.h"
#include "platform/net.h"
#include "serverlink/records/qdx_requests.h"
#include "serverlink/tcp_server.h"

namespace cdssim {

// How a request of one code is answered.
struct TAnswerRule {
    enum class Kind : uint8_t {
        Confirm,       // code 1
        OnlineConfirm, // code 33 carrying Reference
        Fail,          // code 2 carrying Reason
        Refuse,        // logins: a login reply refusing with Reason as its result
        Silent,        // no answer
        // An added directory record (contact header 54, contact number 56): code 33 carrying
        // Reference followed by a counter, then the record's change event (97 contact details
        // added; 233 contact number added, its number type as the second reference).
        Create,
        // A directory write (54-59, 111, 112, 172, 173) answered by a plain confirmation and
        // then its record-change event, as the default answer has them but without the reference
        // in the confirmation.
        ConfirmThenEvent,
        // The next Reason requests of the code get no answer; then the code is answered as by
        // default again.
        SilentNext,
        // The request closes the client's connection: the link drops there (a download cut
        // short, say).
        Drop,
    };
    Kind Answer = Kind::Confirm;
    int32_t Reason = 0;
    std::string Reference;
};

// Without a rule, a directory write (54-59, 111, 112, 172, 173) is answered as the server stores
// it: an online confirmation with the record's reference (a new one when the request's is empty)
// and the record's change event with the request's invoke ID: 97 kind 14 for a contact header,
// 233 kinds 15, 16 and 35 for a number, an information and an item, 115 kind 19 for a
// directory-group number, with the data state 1 added, 2 amended or 3 deleted.
bool isDirectoryWrite(uint16_t code);

struct TReceivedRequest {
    uint64_t Session = 0;
    uint16_t Code = 0;
    uint16_t SubCode = 0;
    int32_t InvokeID = 0;
    std::string Bytes; // the whole request as it arrived
};

// The login reply's refusal text for a wrong user name or password.
inline constexpr const char* kRefusalText = "Invalid user name or password";
inline constexpr int32_t kLoginRefused = 3;
// The failure reason of a refused console login.
inline constexpr int32_t kFailureLogin = 1;

// Demo mode: callers arrive on the site's queues at random intervals, no more than MaxWaiting at
// a time, and hang up after a random while wherever their call has got to; the statistics are
// broadcast every StatisticsSeconds (0: only when asked on the control port).
struct TDemoOptions {
    uint32_t Seed = 1;
    uint32_t StatisticsSeconds = 5;
    uint64_t FirstArrivalMs = 2'000;
    uint64_t MinIntervalMs = 4'000, MaxIntervalMs = 15'000;
    uint64_t MinCallMs = 30'000, MaxCallMs = 120'000;
    size_t MaxWaiting = 4;
};

class TSimulator {
public:
    explicit TSimulator(TSite site = {}, platform::EventLoop* loop = nullptr);
    ~TSimulator();
    TSimulator(const TSimulator&) = delete;
    TSimulator& operator=(const TSimulator&) = delete;

    // Listens for clients on `port` (0: the system picks). True when listening; otherwise `why`
    // (when given) gets the system's reason.
    bool Start(uint16_t port, const std::string& address = "127.0.0.1", std::string* why = nullptr);
    // Listens for control connections (one command per line, one reply per command).
    bool StartControl(uint16_t port, const std::string& address = "127.0.0.1", std::string* why = nullptr);
    void Stop();
    uint16_t Port() const;
    uint16_t ControlPort() const;

    void SetRule(uint16_t code, TAnswerRule rule);
    void ClearRules();

    // Sessions (connections) by id, oldest first, and whether each is logged in.
    std::vector<uint64_t> Sessions() const;
    bool LoggedIn(uint64_t session) const;
    // How long the waits below let the count stand still before they give up: they wait for a
    // client, and a client on a loaded machine is slow, not stuck.
    static constexpr int kStandstillMs = 60'000;
    // Waits until `count` sessions are connected, giving up once the number of sessions has not
    // changed for `standstillMs`.
    bool WaitSessions(size_t count, int standstillMs = kStandstillMs) const;

    // One message holding `records` to one session (0: every session). False when none took it.
    bool Push(uint64_t session, const std::string& records);
    // A keep-alive request to one session (0: every session); returns the ID sent.
    int32_t PushKeepAlive(uint64_t session);
    // Closes a session's connection.
    bool Drop(uint64_t session);
    // A statistics broadcast to every session: the start marker (80), one call-delivery record
    // (85) per queue of the site with the switchboard's figures (TQueueFigures) and one
    // call-handling record (86) per user, the finish marker (81), as one message.
    bool PushStatistics();
    // The broadcast now and then every `seconds` (0: no more repeats).
    void RepeatStatistics(uint32_t seconds);
    // A user text message (26) to one session (0: every session).
    bool PushUserMessage(uint64_t session, const std::string& text);

    // The requests received, oldest first: the newest kReceivedEntries (and no more than
    // kReceivedBytes of request bytes); older ones are dropped and counted.
    std::vector<TReceivedRequest> Received() const;
    // Requests dropped from the record since the last clear.
    uint64_t DroppedReceived() const;
    // Forgets the received requests (and their memory) and the dropped count.
    void ClearReceived();
    // Caps the record (tests); the oldest requests go at once when it holds more.
    void SetReceivedLimit(size_t entries, size_t bytes);
    // Waits until at least `count` requests were received since the last clear, the dropped ones
    // included, giving up once no request has come for `standstillMs`.
    bool WaitReceived(size_t count, int standstillMs = kStandstillMs) const;

    static constexpr size_t kReceivedEntries = 100'000;
    static constexpr size_t kReceivedBytes = 64 * 1024 * 1024;

    // Runs one control command and returns its reply (lines end with "\n"; the last is "OK"
    // or starts with "ERR"). Command and reply are UTF-8, as a terminal types and shows them.
    std::string Execute(const std::string& line);

    // The site's calls (what the control commands call, ring, busy and end act on).
    TSwitchboard& Switchboard() { return *board_; }
    // Starts demo mode (loop thread or not: it is invoked onto the loop).
    void StartDemo(const TDemoOptions& options);

    // Messages the configuration download is cut into, at most this many bytes each.
    static constexpr size_t kMessageBytes = 64 * 1024;

private:
    // Execute in the suite's own text.
    std::string executeText(const std::string& line);
    struct Session;
    void onReceive(serverlink::TConnectionNode& node, const char* data, size_t size);
    void handle(serverlink::TConnectionNode& node, const serverlink::TRequestView& r, std::string& out);
    void answerByRule(uint16_t code, int32_t invokeID, std::string& out);
    void answerCreated(const serverlink::TRequestView& r, const TAnswerRule& rule, std::string& out);
    void answerDirectoryWrite(const serverlink::TRequestView& r, bool plainConfirmation, std::string& out);
    void answerSpeedDial(const serverlink::TRequestView& r, std::string& out);
    void servePage(serverlink::TConnectionNode& node, const serverlink::TRequestView& r, std::string& out);
    bool send(serverlink::TConnectionNode& node, const std::string& message);
    void trimReceived();
    void acceptControl();
    void readControl(size_t index);
    void serveControl(size_t index);
    void closeControl(size_t index);
    void deliver(std::vector<TPush> pushes);
    void schedule(uint64_t delayMs, std::function<void()> step);
    void demoArrival();

    platform::EventLoop* loop_;
    TSite site_;
    std::unique_ptr<serverlink::TGenericIPServer> server_;
    std::unique_ptr<TSwitchboard> board_;
    // The same server, for the answers its read thread sends: the owner is emptied before the
    // server's destructor stops that thread, and a request still being answered then must not
    // find it empty.
    serverlink::TGenericIPServer* answering_ = nullptr;

    mutable std::mutex mutex_; // rules, sessions, received
    mutable std::condition_variable changed_;
    std::map<uint16_t, TAnswerRule> rules_;
    std::map<uint64_t, std::unique_ptr<Session>> sessions_;
    std::deque<TReceivedRequest> received_;
    size_t receivedBytes_ = 0;
    uint64_t droppedReceived_ = 0;
    size_t receivedEntriesCap_ = kReceivedEntries;
    size_t receivedBytesCap_ = kReceivedBytes;
    int32_t keepAliveCounter_ = 0;
    int32_t pushInvokeID_ = 0x10000000;
    int32_t createdCounter_ = 0;
    int32_t directoryCounter_ = 0;                  // the new references of directory writes
    std::set<platform::EventLoop::TimerId> timers_; // the switchboard's and the demo's steps
    bool stopping_ = false;
    TDemoOptions demo_;
    uint64_t statsGeneration_ = 0; // a new period ends the repeats of the old one
    std::mt19937 random_;

    // Control connections (loop thread). A reply is written as far as the socket takes it; the
    // rest waits in Out for the socket to be writable, and the next command runs after it.
    std::unique_ptr<platform::TcpListener> control_;
    struct ControlPeer {
        std::unique_ptr<platform::TcpSocket> Socket;
        std::string Pending;  // input not yet run
        size_t Consumed = 0;  // bytes of Pending run during this turn
        size_t Scanned = 0;   // bytes of Pending known to hold no line end after Consumed
        std::string Out;      // the reply being written
        size_t OutStart = 0;  // bytes of Out already written
        bool Closing = false; // the client ended its stream: close once all is run and written
    };
    std::vector<std::unique_ptr<ControlPeer>> controlPeers_;
};

} // namespace cdssim
