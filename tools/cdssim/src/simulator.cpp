/*
 * Plays the server side of a call-distribution link: client requests are recorded and answered
 * from rules, site tables and the switchboard, while control lines drive the same object from
 * outside. onReceive() walks a message on a read thread and handle() gathers the answers; timers,
 * control connections and shutdown run on the event loop. Sessions, rules, timers and the request
 * log are shared under mutex_, which is not recursive, so methods that lock it must be called with
 * it released. The switchboard's own lock comes before mutex_.
 */
#include "cdssim/simulator.h"
#include "cdssim/console_requests.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstring>
#include <optional>

#include "platform/charset.h"
#include "serverlink/records/qdx_config_records.h"
#include "serverlink/records/qdx_directory_records.h"
#include "serverlink/records/qdx_record_encode.h"
#include "serverlink/records/qdx_requests.h"

namespace cdssim {

using namespace serverlink;

// One connected client, added and erased under mutex_. Node is borrowed from the server, so code
// that reaches it through sessions_ holds mutex_ for as long as it uses it.
struct TSimulator::Session {
    TConnectionNode* Node = nullptr;
    bool LoggedIn = false;
    bool Console = false; // logged in as an operator console: told of the site's calls
    std::string UserName;
    // Closed by a drop: the close lands on the loop later, and until then what the link still
    // carries goes unread and unanswered, as on a link that is gone.
    bool Dropped = false;
};

namespace {

// A record that is nothing but its header; servePage() opens and closes a page with one.
std::string header(uint16_t code, uint16_t sub, int32_t invokeID) {
    TRecordWriter w(kHeaderSize);
    TQDXHeader{code, sub, invokeID}.write(w);
    return w.take();
}

// The extension field carries the refusal text of a refused login.
std::string loginReply(uint16_t code, int32_t invokeID, int32_t result, const std::string& reference,
                       const std::string& fullName, const std::string& extension, bool supervisor = false,
                       int32_t internalDigits = 0) {
    TRecordWriter w(392);
    TQDXHeader{code, kSubCodePushed, invokeID}.write(w);
    TQDXLoginReply r;
    r.Result = result;
    r.AgentReference = reference;
    r.FullName = fullName;
    r.Extension = extension;
    r.InternalDeviceDigits = internalDigits;
    // The feature bits stay unset in a refused login and in a logout whose result is not success;
    // the supervisor bit is added to the first one, not put in its place.
    if (result == kLoginResultSuccess)
        r.FeatureBits = 1u; // call distribution
    if (result == kLoginResultSuccess && supervisor)
        r.FeatureBits |= 1u << static_cast<unsigned>(TQDXFeature::SupervisorInd);
    writeFixed(w, r);
    return w.take();
}

// Appends the record; starts a new message when the current one would grow past the limit.
void addRecord(std::vector<std::string>& messages, std::string record) {
    // Records are never split. One that is larger than kMessageBytes by itself still goes out,
    // alone in its message.
    if (messages.empty() || messages.back().size() + record.size() > TSimulator::kMessageBytes)
        messages.emplace_back();
    messages.back() += record;
}

} // namespace

TSimulator::TSimulator(TSite site, platform::EventLoop* loop)
    : loop_(platform::EventLoop::givenOrCurrent(loop)), site_(std::move(site)) {
    // The switchboard reaches the outside only through these two callbacks: schedule() for later
    // steps and deliver() for records to the consoles. Both take mutex_, so the switchboard must
    // not be called while mutex_ is held.
    board_ = std::make_unique<TSwitchboard>(
        site_.Switchboard, [this](uint64_t ms, std::function<void()> step) { schedule(ms, std::move(step)); },
        [this](std::vector<TPush> pushes) { deliver(std::move(pushes)); });
    // The server is created on the loop's thread, and the destructor takes it down there too.
    loop_->invoke([this] {
        server_ = std::make_unique<TGenericIPServer>(loop_);
        answering_ = server_.get();
    });
    server_->SetReadMessageFormatType(TMessageFormatType::mftDWORD);
    server_->SetReadMessageFormatSize(4);
    server_->SetWriteMessageFormatType(TMessageFormatType::mftDWORD);
    server_->SetWriteMessageFormatSize(4);
    server_->SetOnReceive(
        [this](TGenericIPServer&, TConnectionNode& node, const char* d, size_t n) { onReceive(node, d, n); });
    server_->SetOnClientInfo([this](TGenericIPServer&, TConnectionNode& node, TConnectionNotify info) {
        {
            std::lock_guard<std::mutex> l(mutex_);
            if (info == TConnectionNotify::ciConnected) {
                auto s = std::make_unique<Session>();
                s->Node = &node;
                // The entry appears before WaitSessions() is woken below, so a waiter that sees
                // the count can address the session at once.
                sessions_[node.Id()] = std::move(s);
            } else {
                sessions_.erase(node.Id());
            }
            changed_.notify_all();
        }
        // The switchboard's lock comes before ours (its steps schedule under it).
        if (info != TConnectionNotify::ciConnected)
            board_->SessionGone(node.Id());
    });
}

// Teardown runs on the loop thread in a fixed order: no new timers, no control connections, no
// sessions, then the server. With sessions_ empty, a request still being walked on a read thread
// finds its session gone and stays unanswered. mutex_ is released before Disconnect(), because the
// server's callbacks take it.
TSimulator::~TSimulator() {
    loop_->invoke([this] {
        {
            std::lock_guard<std::mutex> l(mutex_);
            // Set under the same lock that schedule() checks, so no timer can slip in after the
            // loop below has cancelled the known ones.
            stopping_ = true;
            for (auto id : timers_)
                loop_->cancelTimer(id);
            timers_.clear();
        }
        controlPeers_.clear();
        control_.reset();
        {
            std::lock_guard<std::mutex> l(mutex_);
            sessions_.clear();
        }
        // Its read threads end first: a request still arriving must not meet a server half gone.
        if (server_)
            server_->Disconnect();
        // reset() empties server_ before the server's destructor runs. send() therefore goes
        // through answering_, which stays valid until the server is gone and is cleared only after
        // that.
        server_.reset();
        answering_ = nullptr;
    });
}

// The lambda writes to locals of this call, so the method relies on invoke() returning only once
// the lambda has run. The error text is fetched on the loop as well, straight after the failed
// Connect().
bool TSimulator::Start(uint16_t port, const std::string& address, std::string* why) {
    bool ok = false;
    loop_->invoke([&] {
        server_->SetListenAddress(address);
        ok = server_->Connect(port);
        if (!ok && why)
            *why = server_->ListenError();
    });
    return ok;
}

bool TSimulator::StartControl(uint16_t port, const std::string& address, std::string* why) {
    bool ok = false;
    loop_->invoke([&] {
        control_ = std::make_unique<platform::TcpListener>();
        if (const platform::NetError err = control_->listen(address, port)) {
            if (why)
                *why = err.text;
            // A listener that failed is dropped, so ControlPort() goes on reporting 0.
            control_.reset();
            return;
        }
        control_->attach(*loop_, [this] { acceptControl(); });
        ok = true;
    });
    return ok;
}

// Does the destructor's steps but keeps the server object, so Port() can still be called. The
// destructor may follow: it finds the containers empty and repeats the steps without effect. Once
// stopping_ is set, schedule() makes no more timers, which also ends the demo and the repeated
// statistics.
void TSimulator::Stop() {
    loop_->invoke([this] {
        {
            std::lock_guard<std::mutex> l(mutex_);
            stopping_ = true;
            for (auto id : timers_)
                loop_->cancelTimer(id);
            timers_.clear();
        }
        controlPeers_.clear();
        control_.reset();
        server_->Disconnect();
        std::lock_guard<std::mutex> l(mutex_);
        sessions_.clear();
    });
}

uint16_t TSimulator::Port() const {
    return server_->ServerPort();
}
uint16_t TSimulator::ControlPort() const {
    return control_ ? control_->port() : 0;
}

// Replaces the code's earlier rule whole, with whatever was left of its count.
void TSimulator::SetRule(uint16_t code, TAnswerRule rule) {
    std::lock_guard<std::mutex> l(mutex_);
    rules_[code] = std::move(rule);
}

void TSimulator::ClearRules() {
    std::lock_guard<std::mutex> l(mutex_);
    rules_.clear();
}

// A snapshot: a session listed here may be gone when the caller uses its id, which is why the
// methods taking an id look it up again.
std::vector<uint64_t> TSimulator::Sessions() const {
    std::lock_guard<std::mutex> l(mutex_);
    std::vector<uint64_t> out;
    for (const auto& [id, s] : sessions_)
        out.push_back(id);
    return out;
}

bool TSimulator::LoggedIn(uint64_t session) const {
    std::lock_guard<std::mutex> l(mutex_);
    auto it = sessions_.find(session);
    return it != sessions_.end() && it->second->LoggedIn;
}

namespace {

// Waits on `changed` until `reached`, giving up once `figure` has stood still for `standstillMs`.
bool waitWhileChanging(std::condition_variable& changed, std::unique_lock<std::mutex>& l,
                       const std::function<bool()>& reached, const std::function<size_t()>& figure,
                       int standstillMs) {
    // The time limit restarts with each change of the figure. With a standstill of 200 ms and a
    // count of 3, sessions arriving every 150 ms are waited for through all 450 ms, while a pause
    // of 200 ms ends the wait.
    for (;;) {
        const size_t before = figure();
        // The predicate also comes true when the figure merely moved; then the loop goes round
        // with a new starting figure. On a timeout the return below tests the goal a last time.
        if (changed.wait_for(l, std::chrono::milliseconds(standstillMs),
                             [&] { return reached() || figure() != before; }) &&
            !reached())
            continue;
        return reached();
    }
}

} // namespace

bool TSimulator::WaitSessions(size_t count, int standstillMs) const {
    std::unique_lock<std::mutex> l(mutex_);
    return waitWhileChanging(
        changed_, l, [&] { return sessions_.size() >= count; }, [&] { return sessions_.size(); },
        standstillMs);
}

// Session 0 addresses every session, logged in or not. mutex_ is held across the sends so that the
// client-info handler cannot erase an entry, and its Node with it, halfway through. The result is
// true when at least one session took the records.
bool TSimulator::Push(uint64_t session, const std::string& records) {
    std::lock_guard<std::mutex> l(mutex_);
    bool any = false;
    for (auto& [id, s] : sessions_)
        if (session == 0 || id == session)
            any |= server_->Send(s->Node, records.data(), records.size());
    return any;
}

// Builds one message, an opening notification, a record for each queue, a record for each agent
// and a closing notification, and sends it to all sessions at once. The queue figures are fetched
// without mutex_, since Push() and the switchboard each take their own lock.
bool TSimulator::PushStatistics() {
    using serverlink::TQDXHeader;
    namespace qc = serverlink::qdxcode;
    std::string message =
        serverlink::encodeHeaderOnly(TQDXHeader{qc::CallStateNotification80, serverlink::kSubCodePushed, 0});
    for (const TQueueFigures& f : board_->QueueFigures()) {
        serverlink::TQDXCallDeliveryDetails d;
        d.Object_Type = f.Type;
        d.Unique_Ref = f.Reference;
        d.Waiting_Calls = f.Waiting;
        d.Active_Calls = f.Active;
        d.Agents_Logged_In = f.AgentsLoggedIn;
        d.Agents_Available = f.AgentsFree;
        d.Answered_Calls = f.Answered;
        d.Abandoned_Calls = f.Abandoned;
        d.Longest_Waiting_Call = f.LongestWaitSeconds;
        d.Average_Wait = f.AverageWaitSeconds;
        message +=
            serverlink::encodeFixed(TQDXHeader{qc::CallDeliveryDetails, serverlink::kSubCodePushed, 0}, d);
    }
    // The users' call handling is not simulated: their records carry no figures.
    const auto agents = site_.Tables.find(tabletype::Agents);
    if (agents != site_.Tables.end())
        for (const auto& [reference, bytes] : agents->second.Rows) {
            // Rows that ride with another row are not agents of their own and get no record.
            if (reference.find(kRider) != std::string::npos)
                continue;
            serverlink::TQDXCallHandlingDetails h;
            h.Reference = reference;
            message += serverlink::encodeFixed(
                TQDXHeader{qc::CallHandlingDetails, serverlink::kSubCodePushed, 0}, h);
        }
    message +=
        serverlink::encodeHeaderOnly(TQDXHeader{qc::CallStateNotification81, serverlink::kSubCodePushed, 0});
    return Push(0, message);
}

// Pushes once now and then every so many seconds. Each call takes a new generation number, which
// makes a repetition started earlier stop at its next turn; with 0 seconds nothing new is started,
// so the call ends the repetition after one last push.
void TSimulator::RepeatStatistics(uint32_t seconds) {
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> l(mutex_);
        generation = ++statsGeneration_;
    }
    PushStatistics();
    if (seconds == 0)
        return;
    std::shared_ptr<std::function<void()>> step = std::make_shared<std::function<void()>>();
    // The step refers to itself weakly, since a strong reference inside its own closure would keep
    // it alive for good. The pending timer holds the strong one, so the step is freed when a turn
    // schedules no successor.
    std::weak_ptr<std::function<void()>> weak = step;
    *step = [this, generation, seconds, weak] {
        {
            std::lock_guard<std::mutex> l(mutex_);
            if (generation != statsGeneration_)
                return;
        }
        // The lock is released by now, as PushStatistics() takes it again through Push().
        PushStatistics();
        if (auto again = weak.lock())
            schedule(seconds * 1000ull, [again] { (*again)(); });
    };
    // The ull suffix makes the product 64 bits wide: 5000000 seconds are 5000000000 ms, more than
    // 32 bits hold.
    schedule(seconds * 1000ull, [step] { (*step)(); });
}

bool TSimulator::PushUserMessage(uint64_t session, const std::string& text) {
    serverlink::TQDXUserMessage m;
    m.MessageReference = "M1";
    m.Text = text;
    return Push(
        session,
        serverlink::encodeUserMessage(
            serverlink::TQDXHeader{serverlink::qdxcode::UserTextMessage, serverlink::kSubCodePushed, 0}, m));
}

// The counter is raised before use, so the first id is 1 and 0 is free to say that no session took
// the keep-alive. An id that nobody took is used up all the same.
int32_t TSimulator::PushKeepAlive(uint64_t session) {
    int32_t id;
    {
        std::lock_guard<std::mutex> l(mutex_);
        id = ++keepAliveCounter_;
    }
    return Push(session, makeKeepAliveRequest(id)) ? id : 0;
}

// The mark and the close happen under one lock, so a read thread sees the session either untouched
// or already dropped. The entry itself stays until the server reports the connection gone.
bool TSimulator::Drop(uint64_t session) {
    std::lock_guard<std::mutex> l(mutex_);
    auto it = sessions_.find(session);
    if (it == sessions_.end())
        return false;
    it->second->Dropped = true;
    it->second->Node->CloseSocket();
    return true;
}

std::vector<TReceivedRequest> TSimulator::Received() const {
    std::lock_guard<std::mutex> l(mutex_);
    return {received_.begin(), received_.end()};
}

uint64_t TSimulator::DroppedReceived() const {
    std::lock_guard<std::mutex> l(mutex_);
    return droppedReceived_;
}

void TSimulator::ClearReceived() {
    std::lock_guard<std::mutex> l(mutex_);
    // Swapping with an empty deque gives its memory back as well. The dropped count is zeroed too,
    // so a later WaitReceived() counts from 0 again.
    std::deque<TReceivedRequest>().swap(received_);
    receivedBytes_ = 0;
    droppedReceived_ = 0;
}

// The new limits apply at once to what is already recorded, oldest first.
void TSimulator::SetReceivedLimit(size_t entries, size_t bytes) {
    std::lock_guard<std::mutex> l(mutex_);
    receivedEntriesCap_ = entries;
    receivedBytesCap_ = bytes;
    trimReceived();
}

// Caller holds mutex_.
void TSimulator::trimReceived() {
    // Both limits hold together, entries and bytes. With a limit of 2 entries, a third request
    // pushes out the first and raises droppedReceived_ to 1. A single request above the byte limit
    // is removed too, which leaves the log empty.
    while (!received_.empty() &&
           (received_.size() > receivedEntriesCap_ || receivedBytes_ > receivedBytesCap_)) {
        receivedBytes_ -= received_.front().Bytes.size();
        received_.pop_front();
        ++droppedReceived_;
    }
}

// Counts the requests trimmed away as well, so the figure does not fall when the log is full: with
// a limit of 2 entries, waiting for 5 requests still succeeds.
bool TSimulator::WaitReceived(size_t count, int standstillMs) const {
    std::unique_lock<std::mutex> l(mutex_);
    const auto received = [&] { return size_t(received_.size() + droppedReceived_); };
    return waitWhileChanging(
        changed_, l, [&] { return received() >= count; }, received, standstillMs);
}

bool TSimulator::send(TConnectionNode& node, const std::string& message) {
    // An empty message is not sent, so a message whose requests all stayed unanswered produces
    // nothing on the link.
    return !message.empty() && answering_->Send(&node, message.data(), message.size());
}

// Read thread: every request of the message is recorded and answered in order; the answers
// to one message go back as one message, the configuration pages in messages of their own.
void TSimulator::onReceive(TConnectionNode& node, const char* data, size_t size) {
    std::string out;
    bool dropped = false;
    // A drop's close lands on the loop, which then forgets the session: one no longer known is gone
    // too, though the rest of this message is still being walked.
    const auto droppedNow = [&] { // caller holds mutex_
        auto it = sessions_.find(node.Id());
        // A missing session and one marked Dropped mean the same here: no more reading, no more
        // answers.
        return it == sessions_.end() || it->second->Dropped;
    };
    walkClientRequests(std::string_view(data, size), [&](const TRequestView& r) {
        {
            std::lock_guard<std::mutex> l(mutex_);
            // The flag sticks for the rest of the message. If a drop comes between the second and
            // third of three requests, the third is not recorded and the answers to the first two
            // are withheld below.
            if (dropped || (dropped = droppedNow()))
                return;
            received_.push_back({node.Id(), r.Header.Code, r.Header.SubCode, r.Header.InvokeID,
                                 std::string(reinterpret_cast<const char*>(r.Bytes.data()), r.Bytes.size())});
            receivedBytes_ += r.Bytes.size();
            trimReceived();
            changed_.notify_all();
        }
        // Called with mutex_ released, since handle() locks it itself and calls into the
        // switchboard, whose lock has to come first.
        handle(node, r, out);
    });
    {
        std::lock_guard<std::mutex> l(mutex_);
        if (dropped || droppedNow())
            return;
    }
    send(node, out);
}

// Adds the plain answer that the code's rule asks for. A code without a rule gets the answer of a
// default-constructed TAnswerRule. The rule is copied under the lock, so a SetRule() or
// ClearRules() meanwhile does not disturb the encoding.
void TSimulator::answerByRule(uint16_t code, int32_t invokeID, std::string& out) {
    TAnswerRule rule;
    {
        std::lock_guard<std::mutex> l(mutex_);
        if (auto it = rules_.find(code); it != rules_.end())
            rule = it->second;
    }
    using K = TAnswerRule::Kind;
    switch (rule.Answer) {
    case K::Confirm:
    // Refuse has its own reply only for login and logout requests, which refuseOrRule in handle()
    // sees to; for other codes it confirms.
    case K::Refuse:
        out += encodeConfirmation(TQDXHeader{qdxcode::Confirmation, kSubCodeAnswer, invokeID});
        break;
    case K::OnlineConfirm: {
        TQDXOnlineConfirmation c;
        c.UniqueRef = rule.Reference;
        out += encodeFixed(TQDXHeader{qdxcode::OnlineConfirmation, kSubCodeAnswer, invokeID}, c);
        break;
    }
    case K::Fail: {
        TQDXFailure f;
        f.ReasonCode = rule.Reason;
        out += encodeFixed(TQDXHeader{qdxcode::Failure, kSubCodeAnswer, invokeID}, f);
        break;
    }
    // Nothing is added for these. SilentNext and Drop are used up in handle() before an answer is
    // chosen, and Create has answerCreated().
    case K::Silent:
    case K::Create:
    case K::ConfirmThenEvent:
    case K::SilentNext:
    case K::Drop:
        break;
    }
}

// Answers as if the request had made a new record: first the confirmation with the new reference,
// then the change notification naming the same one. With prefix "X" the first two are X1 and X2,
// unless a new speed dial has taken a number from the shared counter.
void TSimulator::answerCreated(const TRequestView& r, const TAnswerRule& rule, std::string& out) {
    std::string reference;
    {
        std::lock_guard<std::mutex> l(mutex_);
        reference = rule.Reference + std::to_string(++createdCounter_);
    }
    TQDXOnlineConfirmation c;
    c.UniqueRef = reference;
    out += encodeFixed(TQDXHeader{qdxcode::OnlineConfirmation, kSubCodeAnswer, r.Header.InvokeID}, c);
    constexpr int32_t kAdded = 1, kContactDetails = 14, kContactNumbers = 15;
    if (r.Header.Code == qdxrequest::AmendContactNumber) {
        TQDXRecordChangeSecondary e;
        e.Reference = reference;
        // The length is checked first, as a short request may end before this field; the secondary
        // reference is then empty.
        e.SecondaryReference = r.Bytes.has(28, 4) ? std::to_string(r.Bytes.i32(28)) : std::string();
        e.ChangeType = kContactNumbers;
        e.DataState = kAdded;
        out += encodeFixed(TQDXHeader{qdxcode::ContactChangeSecondary, kSubCodePushed, 0}, e);
    } else {
        TQDXRecordChange e;
        e.Reference = reference;
        e.ChangeType = kContactDetails;
        e.DataState = kAdded;
        out += encodeFixed(TQDXHeader{qdxcode::ContactChange, kSubCodePushed, 0}, e);
    }
}

bool isDirectoryWrite(uint16_t code) {
    namespace q = qdxrequest;
    switch (code) {
    case q::AmendContactHeader:
    case q::DeleteContactHeader:
    case q::AmendContactNumber:
    case q::DeleteContactNumber:
    case q::AmendContactInfo:
    case q::DeleteContactInfo:
    case q::AmendDirectoryGroupNumber:
    case q::DeleteDirectoryGroupNumber:
    case q::AmendContactItem:
    case q::DeleteContactItem:
        return true;
    default:
        return false;
    }
}

// Confirms a directory write and pushes the matching change under the request's invoke ID. An
// amendment without a reference counts as a new record: a contact header gets "DC1" and state
// added, a later amendment of "DC1" reports amended, and its deletion reports deleted. No table is
// changed.
void TSimulator::answerDirectoryWrite(const TRequestView& r, bool plainConfirmation, std::string& out) {
    namespace q = qdxrequest;
    constexpr int32_t kAdded = 1, kAmended = 2, kDeleted = 3;
    constexpr int32_t kContactDetails = 14, kContactNumbers = 15, kContactInformation = 16,
                      kDirectoryGroupNumber = 19, kContactItem = 35;
    const uint16_t code = r.Header.Code;
    const bool deletes = code == q::DeleteContactHeader || code == q::DeleteContactNumber ||
                         code == q::DeleteContactInfo || code == q::DeleteDirectoryGroupNumber ||
                         code == q::DeleteContactItem;
    TDeleteReq own; // every directory write starts with the record's own reference
    // One layout serves all ten request codes, because only the leading reference is read through
    // it.
    readFixed(r.Bytes, own);
    std::string reference = own.Reference;
    int32_t state = deletes ? kDeleted : kAmended;
    if (!deletes && reference.empty()) {
        // A counter of their own: the references a create rule hands out keep their numbers.
        const char* prefix = code == q::AmendContactHeader   ? "DC"
                             : code == q::AmendContactNumber ? "DN"
                             : code == q::AmendContactInfo   ? "DI"
                             : code == q::AmendContactItem   ? "DP"
                                                             : "DG";
        std::lock_guard<std::mutex> l(mutex_);
        reference = prefix + std::to_string(++directoryCounter_);
        state = kAdded;
    }
    const int32_t id = r.Header.InvokeID;
    // True only for a ConfirmThenEvent rule: the client then learns a new reference from the
    // change record alone.
    if (plainConfirmation) {
        out += encodeConfirmation(TQDXHeader{qdxcode::Confirmation, kSubCodeAnswer, id});
    } else {
        TQDXOnlineConfirmation c;
        c.UniqueRef = reference;
        out += encodeFixed(TQDXHeader{qdxcode::OnlineConfirmation, kSubCodeAnswer, id}, c);
    }
    if (code == q::AmendContactHeader || code == q::DeleteContactHeader ||
        code == q::AmendDirectoryGroupNumber || code == q::DeleteDirectoryGroupNumber) {
        // Headers and directory groups have no owning record, so they use the change record
        // without a secondary reference and are finished here.
        const bool header = code == q::AmendContactHeader || code == q::DeleteContactHeader;
        TQDXRecordChange e;
        e.Reference = reference;
        e.ChangeType = header ? kContactDetails : kDirectoryGroupNumber;
        e.DataState = state;
        out += encodeFixed(
            TQDXHeader{header ? qdxcode::ContactChange : qdxcode::DirectoryGroupChange, kSubCodePushed, id},
            e);
        return;
    }
    TQDXRecordChangeSecondary e;
    e.Reference = reference;
    if (code == q::AmendContactNumber || code == q::DeleteContactNumber)
        e.ChangeType = kContactNumbers;
    else if (code == q::AmendContactInfo || code == q::DeleteContactInfo)
        e.ChangeType = kContactInformation;
    else
        e.ChangeType = kContactItem;
    // The amend requests for numbers, information and items are all read through the number's
    // layout to reach the contact reference. A deletion carries none, so the field stays empty.
    if (!deletes) { // the contact the record belongs to
        TAmendContactNumberReq owner;
        readFixed(r.Bytes, owner);
        e.SecondaryReference = owner.ContactReference;
    }
    e.DataState = state;
    out += encodeFixed(TQDXHeader{qdxcode::ContactChangeSecondary, kSubCodePushed, id}, e);
}

// A speed dial amended (a new one gets the next "SD" reference) becomes the speed-dial table's
// row; the request is confirmed and the change pushed, so that the console reads the row.
void TSimulator::answerSpeedDial(const TRequestView& r, std::string& out) {
    TQDXSpeedDials dial; // the request's fields lie where the row's do
    readFixed(r.Bytes, dial);
    if (dial.SpeedDialReference.empty()) {
        std::lock_guard<std::mutex> l(mutex_);
        dial.SpeedDialReference = "SD" + std::to_string(++createdCounter_);
    }
    // Creates the table on a site that came without one, which is why its code is set here too.
    TSiteTable& table = site_.Tables[tabletype::SpeedDials];
    table.Code = qdxcode::SpeedDials;
    // Stored with invoke ID 0; servePage() writes the ID of each configuration request into its
    // own copy.
    std::string row = encodeFixed(TQDXHeader{qdxcode::SpeedDials, kSubCodePushed, 0}, dial);
    auto same = std::find_if(table.Rows.begin(), table.Rows.end(),
                             [&](const auto& r0) { return r0.first == dial.SpeedDialReference; });
    if (same != table.Rows.end())
        same->second = std::move(row);
    else
        table.Rows.emplace_back(dial.SpeedDialReference, std::move(row));
    TQDXOnlineConfirmation c;
    c.UniqueRef = dial.SpeedDialReference;
    out += encodeFixed(TQDXHeader{qdxcode::OnlineConfirmation, kSubCodeAnswer, r.Header.InvokeID}, c);
    constexpr int32_t kAdded = 1;
    TQDXRecordChangeSecondary e;
    e.Reference = dial.SpeedDialReference;
    e.ChangeType = qdxkind::QDXCTE_SPEED_DIALS;
    e.DataState = kAdded;
    out += encodeFixed(TQDXHeader{qdxcode::ContactChangeSecondary, kSubCodePushed, 0}, e);
}

// Picks the answer to one request in a fixed order: counted rules first, then directory writes,
// then the session and configuration requests, and last console requests and calls. Answers are
// appended to out, which onReceive() sends when the whole message has been walked; a drop and a
// configuration page send it earlier.
void TSimulator::handle(TConnectionNode& node, const TRequestView& r, std::string& out) {
    namespace q = qdxrequest;
    constexpr uint16_t kAmendSpeedDials = 190;
    const int32_t id = r.Header.InvokeID;
    const uint16_t code = r.Header.Code;
    std::optional<TAnswerRule> rule;
    bool dropNow = false;
    {
        std::lock_guard<std::mutex> l(mutex_);
        if (auto it = rules_.find(code); it != rules_.end()) {
            if (it->second.Answer == TAnswerRule::Kind::SilentNext) {
                // Reason holds the requests still to be ignored. With a count of 2, two requests
                // go unanswered, the rule is erased with the second, and the third is answered
                // normally.
                if (--it->second.Reason <= 0)
                    rules_.erase(it);
                return; // left unanswered
            }
            if (it->second.Answer == TAnswerRule::Kind::Drop) {
                // Counts down to the request that closes the link. With a count of 3, the first
                // two get their built-in answers, because rule stays unset for them, and the third
                // drops the session.
                if (--it->second.Reason <= 0) {
                    rules_.erase(it);
                    // Marked under the lock, so the requests left in this message are skipped by
                    // onReceive().
                    if (auto s = sessions_.find(node.Id()); s != sessions_.end())
                        s->second->Dropped = true;
                    dropNow = true;
                }
            } else {
                rule = it->second;
            }
        }
    }
    if (dropNow) {
        send(node, out); // what was answered before goes out first
        out.clear();
        node.CloseSocket();
        return;
    }
    if (isDirectoryWrite(code)) {
        // A rule still present at this point is ConfirmThenEvent, so has_value() is what asks for
        // the plain confirmation.
        if (!rule || rule->Answer == TAnswerRule::Kind::ConfirmThenEvent)
            return answerDirectoryWrite(r, rule.has_value(), out);
        if (rule->Answer == TAnswerRule::Kind::Create)
            return answerCreated(r, *rule, out);
        return answerByRule(code, id, out);
    }
    // Writes the whole login state in one step under the lock. Logging out also clears the console
    // mark and the user name, so deliver() stops pushing calls to the session.
    auto setLogin = [&](bool in, const std::string& user, bool console = false) {
        std::lock_guard<std::mutex> l(mutex_);
        if (auto it = sessions_.find(node.Id()); it != sessions_.end()) {
            it->second->LoggedIn = in;
            it->second->Console = in && console;
            it->second->UserName = in ? user : std::string();
        }
    };
    // A rule other than confirm overrides the built-in answer of the session requests.
    const bool ruled = rule && rule->Answer != TAnswerRule::Kind::Confirm;
    // Called only when ruled is true, so rule is known to hold a value.
    auto refuseOrRule = [&](uint16_t replyCode) {
        if (rule->Answer == TAnswerRule::Kind::Refuse)
            out += loginReply(replyCode, id, rule->Reason, "", "", kRefusalText);
        else
            answerByRule(code, id, out);
    };

    switch (code) {
    case q::KeepAlive:
        // A silent server (rule Silent) lets the client's keep-alives go unanswered.
        if (r.Header.SubCode == kSubCodeRequest && !(rule && rule->Answer == TAnswerRule::Kind::Silent))
            out += makeKeepAliveReply(r.Header);
        return; // a reply to our own keep-alive needs no answer
    case q::EnableDisable: {
        TEnableDisableReq req;
        readFixed(r.Bytes, req);
        if (ruled)
            return refuseOrRule(req.Mode ? qdxcode::Login : qdxcode::Logout);
        // Enabling logs the session in without a user name and never as a console.
        setLogin(req.Mode != 0, "");
        out += loginReply(req.Mode ? qdxcode::Login : qdxcode::Logout, id, kLoginResultSuccess, "", "", "");
        return;
    }
    case q::ClientLogin:
    case q::ConsoleLogin: {
        std::string name, extension;
        TSecureText password;
        if (code == q::ClientLogin) {
            TClientLoginReq req;
            readFixed(r.Bytes, req);
            name = req.UserName;
            password = req.Password;
        } else {
            TConsoleLoginReq req;
            readFixed(r.Bytes, req);
            name = req.LoginName;
            password = req.Password;
            extension = req.Extension;
        }
        if (ruled)
            return refuseOrRule(qdxcode::Login);
        const TSiteUser* u = site_.findUser(name);
        // An unknown user and a wrong password take the same path. What differs is the form of the
        // refusal: a client login gets a login reply with a refused result, a console login a
        // failure record.
        if (u && password == u->Password) {
            const bool console = code == q::ConsoleLogin && board_->IsOperator(name);
            // The session is marked as a console before the switchboard's records are collected,
            // so a change arriving in between is pushed to it and not missed.
            setLogin(true, name, console);
            // A console is told the extension it logged in at.
            out += loginReply(qdxcode::Login, id, kLoginResultSuccess, u->Reference, u->FullName, extension,
                              u->Supervisor, site_.Switchboard.InternalDeviceDigits);
            // An operator is then told its queues, the lamps and the calls waiting.
            if (console)
                out += board_->LoginRecords(node.Id(), u->Reference, extension);
        } else if (code == q::ClientLogin) {
            out += loginReply(qdxcode::Login, id, kLoginRefused, "", "", kRefusalText);
        } else {
            TQDXFailure f;
            f.ReasonCode = kFailureLogin;
            out += encodeFixed(TQDXHeader{qdxcode::Failure, kSubCodeAnswer, id}, f);
        }
        return;
    }
    case q::ClientLogout:
    case q::ConsoleLogout:
        if (ruled)
            return refuseOrRule(qdxcode::Logout);
        setLogin(false, "");
        // Called after setLogin has released mutex_, since the switchboard's lock has to be taken
        // first.
        board_->SessionGone(node.Id());
        out += loginReply(qdxcode::Logout, id, kLoginResultSuccess, "", "", "");
        return;
    case q::ServerInformation: {
        if (ruled)
            return answerByRule(code, id, out);
        TQDXServerInformation info;
        info.ProductName = site_.ProductName;
        info.SiteCompanyName = site_.SiteCompanyName;
        info.Version = site_.Version;
        out += encodeServerInformation(TQDXHeader{qdxcode::ServerInformation, kSubCodePushed, id}, info);
        return;
    }
    case q::Configuration:
        if (ruled)
            return answerByRule(code, id, out);
        send(node, out); // answers before this one keep their order
        out.clear();
        // The page replaces out instead of appending to it, so out must have been sent and emptied
        // before this call.
        servePage(node, r, out);
        return;
    case kAmendSpeedDials:
        if (ruled)
            return answerByRule(code, id, out);
        return answerSpeedDial(r, out);
    default:
        // A plain confirm rule does not count as ruled, so console requests and calls still get
        // their built-in answers under it. What nobody claims ends in answerByRule().
        if (!ruled && answerConsoleRequest(site_, r, out))
            return;
        if (rule && rule->Answer == TAnswerRule::Kind::Create)
            return answerCreated(r, *rule, out);
        // A request about one of the site's calls: answered, and what the server does next.
        if (!ruled)
            if (auto answer = board_->Answer(node.Id(), r)) {
                out += *answer;
                return;
            }
        answerByRule(code, id, out);
        return;
    }
}

// One page of a table: the rows from the start reference on (all when it is empty), at most
// the count asked for, between a configuration start and end with the request's invoke ID.
void TSimulator::servePage(TConnectionNode& node, const TRequestView& r, std::string& out) {
    TConfigurationReq req;
    readFixed(r.Bytes, req);
    const int32_t id = r.Header.InvokeID;
    std::vector<std::string> messages;
    addRecord(messages, header(qdxcode::ConfigurationStart, kSubCodePushed, id));
    // The start record is added before the lookup, so an unknown table or a count of 0 or less
    // still gets a valid empty page: start, then end.
    auto it = site_.Tables.find(req.TableType);
    // Contact numbers asked for as one table (a single number read again) are the internal
    // and the external ones together.
    TSiteTable numbers;
    // Only when the site has no such table of its own are the two parts copied into a temporary
    // one; found points into it, so it has to outlive the rest of the method.
    if (it == site_.Tables.end() && req.TableType == qdxctr::QDXCTR_CONTACTNUMBERS) {
        for (int32_t type : {tabletype::InternalNumbers, tabletype::ExternalNumbers})
            if (auto part = site_.Tables.find(type); part != site_.Tables.end()) {
                numbers.Code = part->second.Code;
                numbers.Counted = part->second.Counted;
                numbers.Rows.insert(numbers.Rows.end(), part->second.Rows.begin(), part->second.Rows.end());
            }
        // The parts were appended one after the other, and the search below needs them in one
        // ascending order.
        std::sort(numbers.Rows.begin(), numbers.Rows.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    const TSiteTable* found = it != site_.Tables.end() ? &it->second
                              : numbers.Rows.empty()   ? nullptr
                                                       : &numbers;
    if (found && req.Count > 0) {
        const TSiteTable& t = *found;
        // The first row not below the start reference, so the start row itself is part of the
        // page. An empty reference sorts before all others and begins at the first row.
        auto first =
            std::lower_bound(t.Rows.begin(), t.Rows.end(), req.StartReference,
                             [](const auto& row, const std::string& ref) { return row.first < ref; });
        // Up to the count asked for, each row with the rows that ride with it.
        const size_t left = static_cast<size_t>(t.Rows.end() - first);
        size_t n = 0;
        // Riders are taken along but not counted. For rows A, A's rider, B, B's rider and C with a
        // count of 2, the loop passes both riders and stops at C with n at 4, so a row is not cut
        // off from its riders.
        for (size_t counted = 0; n < left; ++n) {
            const bool rider = first[n].first.find(kRider) != std::string::npos;
            if (!rider && counted == static_cast<size_t>(req.Count))
                break;
            if (!rider)
                ++counted;
        }
        if (t.Counted) {
            // Entries packed into counted records that fit a message.
            size_t i = 0;
            while (i < n) {
                std::vector<std::string> batch;
                size_t bytes = 16;
                // Starting at 16 and stopping 16 short keeps the entries of a batch within
                // kMessageBytes - 32, which leaves room for what the record holds besides them.
                while (i < n && bytes + first[i].second.size() <= kMessageBytes - 16) {
                    bytes += first[i].second.size();
                    batch.push_back(first[i].second);
                    ++i;
                }
                // Without this an oversized entry would never be taken, i would stand still and
                // the outer loop would not end.
                if (batch.empty()) { // an entry larger than a message: alone
                    batch.push_back(first[i].second);
                    ++i;
                }
                TRecordWriter w(16);
                TQDXHeader{t.Code, kSubCodePushed, id}.write(w);
                for (const auto& e : batch)
                    w.appendBytes(e);
                // Written after the entries, as the batch size is final only now.
                writeEntryCounts(w, t.Code, static_cast<uint32_t>(batch.size()));
                addRecord(messages, w.take());
            }
        } else {
            for (size_t k = 0; k < n; ++k) {
                // Works on a copy, so the site's row keeps its own header and other sessions can
                // be served from it.
                std::string rec = first[k].second;
                std::memcpy(rec.data() + 4, &id, 4); // the invoke ID of the request
                addRecord(messages, std::move(rec));
            }
        }
    }
    addRecord(messages, header(qdxcode::ConfigurationEnd, kSubCodePushed, id));
    // All messages but the last go out now. The last becomes out, so answers to later requests of
    // the same client message follow in it; of three messages, two are sent here.
    for (size_t k = 0; k + 1 < messages.size(); ++k)
        send(node, messages[k]);
    out = std::move(messages.back());
}

// --- the site's calls --------------------------------------------------------------------------

void TSimulator::deliver(std::vector<TPush> pushes) {
    // Only sessions marked as consoles receive the switchboard's records, and session 0 means all
    // of them. mutex_ keeps the nodes in place during the sends, and as the switchboard may call
    // this under its own lock, nothing here may call back into it.
    std::lock_guard<std::mutex> l(mutex_);
    for (const TPush& p : pushes)
        for (auto& [id, s] : sessions_)
            if (s->Console && (p.Session == 0 || p.Session == id))
                server_->Send(s->Node, p.Records.data(), p.Records.size());
}

// Runs step later on the loop, unless the simulator stops first. The lock is held from making the
// timer until its id is stored, so a timer that fires at once waits for mutex_ and then finds its
// id; otherwise it would take itself for cancelled.
void TSimulator::schedule(uint64_t delayMs, std::function<void()> step) {
    std::lock_guard<std::mutex> l(mutex_);
    if (stopping_)
        return;
    // The id is known only once the timer is made; the step looks it up when it runs.
    auto id = std::make_shared<platform::EventLoop::TimerId>(0);
    *id = loop_->postDelayed(delayMs, [this, id, step = std::move(step)] {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            // Erasing the id is also the test: Stop() and the destructor clear timers_, so a step
            // that was already on its way finds nothing and does not run.
            if (!timers_.erase(*id))
                return; // cancelled
        }
        // Runs with mutex_ released, because steps push records and schedule their successors,
        // which both lock it.
        step();
    });
    timers_.insert(*id);
}

void TSimulator::StartDemo(const TDemoOptions& options) {
    {
        std::lock_guard<std::mutex> l(mutex_);
        demo_ = options;
        random_.seed(options.Seed);
    }
    // schedule() locks mutex_ itself, so the options and the seed are stored in a block that ends
    // before it.
    schedule(options.FirstArrivalMs, [this] { demoArrival(); });
    if (options.StatisticsSeconds > 0)
        RepeatStatistics(options.StatisticsSeconds);
}

// A caller on a random queue (while few wait), who hangs up after a random while; then the
// next arrival.
void TSimulator::demoArrival() {
    // Type 7 queues get no demo callers. On a site with no others queue stays empty and no call is
    // made, but the arrivals keep being scheduled.
    std::vector<std::string> queues;
    for (const TSiteQueue& q : board_->Site().Queues)
        if (q.Type != 7)
            queues.push_back(q.Reference);
    uint64_t next = 0, life = 0;
    std::string queue, cli;
    {
        std::lock_guard<std::mutex> l(mutex_);
        auto between = [&](uint64_t low, uint64_t high) {
            return std::uniform_int_distribution<uint64_t>(low, high)(random_);
        };
        // All draws are made before the number of waiting callers is looked at, so a skipped
        // caller uses up its random numbers too and the order of draws does not depend on how full
        // the queues are.
        next = between(demo_.MinIntervalMs, demo_.MaxIntervalMs);
        life = between(demo_.MinCallMs, demo_.MaxCallMs);
        if (!queues.empty())
            queue = queues[between(0, queues.size() - 1)];
        cli = "07700" + std::to_string(between(900000, 900999));
    }
    size_t most = 0;
    {
        std::lock_guard<std::mutex> l(mutex_);
        most = demo_.MaxWaiting;
    }
    // A caller that finds too many waiting is simply left out. QueueCall() gives 0 when it made no
    // call, and then there is no hang-up to schedule.
    if (!queue.empty() && board_->WaitingCount() < most)
        if (const int32_t id = board_->QueueCall(queue, cli))
            schedule(life, [this, id] { board_->EndCall(std::to_string(id)); });
    // Comes whether or not a call was made, or the demo would end at the first full queue.
    schedule(next, [this] { demoArrival(); });
}

// --- control --------------------------------------------------------------------------------

std::string TSimulator::Execute(const std::string& line) {
    // Text is converted once on the way in and once on the way out, so everything executeText()
    // calls works in one encoding.
    return platform::toUtf8(executeText(platform::fromUtf8(line).text));
}

// Runs one command to its end. Success gives the command's own lines, if any, and then OK; failure
// gives a single ERR line. A client can read lines until either appears, for example "3 1", "5 0"
// and "OK" for two sessions of which the first is logged in.
std::string TSimulator::executeText(const std::string& line) {
    std::string error;
    auto c = parseControlLine(line, error);
    if (!c)
        return "ERR " + error + "\n";
    using V = TControlCommand::Verb;
    std::string reply;
    switch (c->What) {
    case V::Sessions:
        // LoggedIn() looks the session up again, so one that left since the list was taken shows
        // as 0.
        for (uint64_t id : Sessions())
            reply += std::to_string(id) + " " + (LoggedIn(id) ? "1" : "0") + "\n";
        break;
    case V::Push:
        if (!Push(c->Session, c->Bytes))
            return "ERR no session took the message\n";
        break;
    case V::KeepAlive: {
        int32_t id = PushKeepAlive(c->Session);
        if (!id)
            return "ERR no session took the keep-alive\n";
        reply += "KID " + std::to_string(id) + "\n";
        break;
    }
    case V::Drop:
        if (!Drop(c->Session))
            return "ERR no session " + std::to_string(c->Session) + "\n";
        break;
    case V::Rule: {
        TAnswerRule r;
        using K = TAnswerRule::Kind;
        // The final K::Confirm stands only for "confirm", as parseControlLine() has refused every
        // unknown rule word.
        r.Answer = c->Rule == "online"          ? K::OnlineConfirm
                   : c->Rule == "fail"          ? K::Fail
                   : c->Rule == "refuse"        ? K::Refuse
                   : c->Rule == "silent"        ? K::Silent
                   : c->Rule == "create"        ? K::Create
                   : c->Rule == "confirm-event" ? K::ConfirmThenEvent
                   : c->Rule == "unanswered"    ? K::SilentNext
                   : c->Rule == "drop"          ? K::Drop
                                                : K::Confirm;
        // The same field carries a failure reason, a login result or, for "unanswered" and "drop",
        // the count that handle() runs down.
        r.Reason = c->Number;
        r.Reference = c->Bytes;
        SetRule(c->Code, r);
        break;
    }
    case V::RulesClear:
        ClearRules();
        break;
    case V::Dump:
        // Comes first, so the reader knows how many older requests are missing before the list
        // begins.
        if (const uint64_t dropped = DroppedReceived())
            reply += "DROPPED " + std::to_string(dropped) + "\n";
        // Each request is a copy, so the masking below leaves the log itself unchanged. The
        // asterisks show up in the hexadecimal text as 2a.
        for (auto q : Received()) {
            // Passwords do not leave the process, not even scrambled.
            if (q.Code == qdxrequest::ClientLogin && q.Bytes.size() >= 41)
                std::fill(q.Bytes.begin() + 20, q.Bytes.begin() + 41, '*');
            else if (q.Code == qdxrequest::ConsoleLogin && q.Bytes.size() >= 72)
                std::fill(q.Bytes.begin() + 51, q.Bytes.begin() + 72, '*');
            reply += std::to_string(q.Session) + " " + std::to_string(q.Code) + " " +
                     std::to_string(q.SubCode) + " " + std::to_string(q.InvokeID) + " " + toHex(q.Bytes) +
                     "\n";
        }
        break;
    case V::Clear:
        ClearReceived();
        break;
    case V::QueueCall: {
        const int32_t id = board_->QueueCall(c->Rule, c->Bytes);
        if (!id)
            return "ERR no queue " + c->Rule.substr(0, 32) + " that callers wait in\n";
        reply += "CALL " + std::to_string(id) + "\n";
        break;
    }
    case V::Ring:
    case V::Busy: {
        const int32_t id = board_->RingDevice(c->Rule, c->Bytes, c->What == V::Busy);
        if (!id)
            return "ERR no device " + c->Rule.substr(0, 32) + " with a lamp\n";
        reply += "CALL " + std::to_string(id) + "\n";
        break;
    }
    case V::End:
        if (!board_->EndCall(c->Rule))
            return "ERR no call " + c->Rule.substr(0, 32) + "\n";
        break;
    case V::Stats:
        // A bare "stats" pushes once and leaves a running repetition alone, while "stats 0" goes
        // through RepeatStatistics() and ends it.
        if (c->Number < 0) {
            if (!PushStatistics())
                return "ERR no session took the statistics\n";
        } else {
            RepeatStatistics(static_cast<uint32_t>(c->Number));
        }
        break;
    case V::Message:
        if (!PushUserMessage(c->Session, c->Bytes))
            return "ERR no session took the message\n";
        break;
    case V::Calls:
        reply += board_->Describe();
        break;
    }
    return reply + "OK\n";
}

void TSimulator::acceptControl() {
    loop_->assertLoopThread();
    // Takes every connection that is waiting, as one notification may stand for several.
    while (control_) {
        auto s = control_->accept();
        if (!s)
            return;
        auto peer = std::make_unique<ControlPeer>();
        peer->Socket = std::move(s);
        // The callbacks know their peer by its place in controlPeers_. Places are therefore never
        // removed while the simulator runs: a closed peer leaves an empty one behind, and the
        // index of the others stays right.
        const size_t index = controlPeers_.size();
        peer->Socket->attach(*loop_);
        peer->Socket->onReadable([this, index] { readControl(index); });
        peer->Socket->onWritable([this, index] { serveControl(index); });
        controlPeers_.push_back(std::move(peer));
    }
}

namespace {
// Control lines are short; input beyond this that is not yet run (a line without its end, or
// commands sent while replies go unread) closes the control connection. Push lines carry
// hexadecimal records, so the limit leaves room for a large message.
constexpr size_t kMaxControlInput = 12 * 1024 * 1024;
// Bytes taken from one control connection per turn of the loop, so that a sender that never
// pauses neither holds the loop nor grows its input past the limit before it is seen.
constexpr size_t kControlReadChunk = 64 * 1024;
} // namespace

void TSimulator::readControl(size_t index) {
    loop_->assertLoopThread();
    // A callback may still come for a peer that is closed already; its place is then empty.
    if (index >= controlPeers_.size() || !controlPeers_[index])
        return;
    ControlPeer& p = *controlPeers_[index];
    const auto res = p.Socket->readAvailable(p.Pending, kControlReadChunk);
    if (res.error) {
        closeControl(index);
        return;
    }
    // The other end having closed does not end the peer yet: commands received before that are
    // still run and their replies written, and serveControl() closes it when nothing is left to
    // do.
    p.Closing = res.closed;
    serveControl(index);
}

// Writes what waits and runs the next command once its predecessor's reply is out, so that a
// client that does not read is served no further and holds at most one reply. One command a
// turn: a client that reads fast and sends many does not keep the loop from the others.
void TSimulator::serveControl(size_t index) {
    assert(loop_->isLoopThread());
    if (index >= controlPeers_.size() || !controlPeers_[index])
        return;
    ControlPeer& p = *controlPeers_[index];
    bool ran = false;
    for (;;) {
        while (p.OutStart < p.Out.size()) {
            const auto w = p.Socket->write(p.Out.data() + p.OutStart, p.Out.size() - p.OutStart);
            if (w.error) {
                closeControl(index);
                return;
            }
            // The socket takes no more for now; OutStart remembers how far the reply got.
            if (w.wouldBlock || w.written == 0)
                break;
            p.OutStart += w.written;
        }
        // Part of the reply is still unsent, so no further command is run and the rest waits for
        // the socket to become writable.
        if (p.OutStart < p.Out.size())
            break;
        // The swap frees the reply's memory, which clear() may keep; a dump can be large.
        std::string().swap(p.Out);
        p.OutStart = 0;
        // Starts where the last search ended, so a long line that arrives in many pieces is not
        // searched from its beginning each time.
        const size_t nl = p.Pending.find('\n', p.Scanned);
        if (nl == std::string::npos) {
            p.Scanned = p.Pending.size();
            break;
        }
        // Scanned still points at the start of this line, so idle comes out false below and the
        // next turn is asked for.
        if (ran)
            break; // the next turn runs it
        p.Out = Execute(p.Pending.substr(p.Consumed, nl - p.Consumed));
        p.Consumed = p.Scanned = nl + 1;
        ran = true;
    }
    // Drops the lines already run and moves Scanned to match. After "sessions" and "rules clear"
    // arrive together, the first turn consumes 9 characters and leaves the 12 of the second line
    // for the next.
    p.Pending.erase(0, p.Consumed);
    p.Scanned -= p.Consumed;
    p.Consumed = 0;
    // Idle means no reply left to write and no complete line left to run. An unfinished last line
    // counts as idle, so it is discarded unrun when the client has closed.
    const bool idle = p.Out.empty() && p.Scanned == p.Pending.size();
    if (p.Pending.size() > kMaxControlInput || (p.Closing && idle)) {
        closeControl(index);
        return;
    }
    // Writable again, or a line waiting to run: either way the next turn goes on here.
    p.Socket->wantWrite(!idle);
}

// Destroys the peer, so a reference to it is dead afterwards; serveControl() and readControl()
// return straight after calling this.
void TSimulator::closeControl(size_t index) {
    controlPeers_[index]->Socket->close();
    controlPeers_[index].reset();
}

} // namespace cdssim
