/*
 * Drives a TTestSession against an in-process TSimulator, or feeds it bytes directly, and checks
 * what its owner sees. The test thread runs session calls on the session's loop thread through
 * on(), whose handler turns each event into a text line in TEventLog; the test then waits on that
 * log and compares the lines. Most tests start with connect(), and those that need a login add
 * enable(). The waits count entries since the last clear(), so clearing the log at the wrong
 * moment changes what a later wait means.
 */
#include <gtest/gtest.h>

#include <atomic>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "cdssim/simulator.h"
#include "platform/net.h"
#include "platform/thread.h"
#include "serverlink/records/qdx_record_encode.h"
#include "serverlink/records/qdx_requests.h"
#include "serverlink/session/vel_multi_session.h"

namespace serverlink {
namespace {

using cdssim::TSimulator;

// The revision a program adds on top: the login and configuration requests of its own.
class TTestSession : public TQDXVelMultiSession {
public:
    using TQDXVelMultiSession::TQDXVelMultiSession;
    // Needs only a connection, while ConfigurationReq below needs a login. The invoke ID is taken
    // before encoding because it goes into the record, and the caller gets it back to match
    // against the id= of the reply event.
    int32_t ClientLogin(int32_t& id, const std::string& user, const std::string& password) {
        TClientLoginReq r;
        r.UserName = user;
        r.Password.assign(password);
        id = NextInvokeID();
        return SendRequest(encodeRequest(qdxrequest::ClientLogin, id, r), TPrecondition::Connected);
    }
    int32_t ConfigurationReq(int32_t& id, int32_t table, const std::string& start, int32_t count) {
        TConfigurationReq r{table, start, count};
        id = NextInvokeID();
        return SendRequest(encodeRequest(qdxrequest::Configuration, id, r), TPrecondition::LoggedIn);
    }
};

// What the owner saw: one line per event, built inside the handler from the properties.
struct TEventLog {
    // Guards both vectors, which are filled by the session's thread and read by the test thread.
    // They run in parallel: numbers[i] is the event number of lines[i], so they have to be
    // appended to and cleared together.
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> lines;
    std::vector<int32_t> numbers;
    void add(int32_t n, std::string line) {
        std::lock_guard<std::mutex> l(m);
        numbers.push_back(n);
        lines.push_back(std::move(line));
        cv.notify_all();
    }
    // pred runs with m held. It may therefore read lines directly, but must not call snapshot() or
    // clear(), which would lock the same mutex again. The result is false if the condition still
    // fails when the time is up.
    bool waitFor(const std::function<bool(const std::vector<int32_t>&)>& pred, int ms = 30'000) {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, std::chrono::milliseconds(ms), [&] { return pred(numbers); });
    }
    // Satisfied by at least count events of number n since the last clear(), not by count new
    // ones. That is why a test waiting for successive logins asks for 1, then 2, then 3 events of
    // number 4.
    bool waitCount(int32_t n, size_t count, int ms = 30'000) {
        return waitFor(
            [&](const std::vector<int32_t>& v) {
                return std::count(v.begin(), v.end(), n) >= static_cast<long>(count);
            },
            ms);
    }
    std::vector<std::string> snapshot() {
        std::lock_guard<std::mutex> l(m);
        return lines;
    }
    void clear() {
        std::lock_guard<std::mutex> l(m);
        lines.clear();
        numbers.clear();
    }
};

// Has to be called while the event is being raised, since a later record refills the same objects.
// Three contacts in one record share ContactDetails, so a text made afterwards could show C3 three
// times.
std::string describe(TQDXVelMultiSession& s, int32_t n) {
    const auto& r = s.Records();
    std::string line = std::to_string(n) + " id=" + std::to_string(s.InvokeIdentifier());
    switch (n) {
    case 1:
        line += " reason=" + std::to_string(s.ReasonCode()) + " connected=" + std::to_string(s.Connected());
        break;
    case 2:
    case 3:
        line += " reason=" + std::to_string(s.ReasonCode()) + " ref=" + s.EventUniqueRef();
        break;
    case 4:
        line += " result=" + std::to_string(r.SessionInformation.Result) +
                " in=" + std::to_string(s.LoggedIn()) + " text=" + r.SessionInformation.RefusalText +
                " name=" + s.FullName();
        break;
    case 6:
        line += " queue=" + s.EventQueueReference() + " status=" + std::to_string(s.EventStatusCode());
        break;
    case 7:
        line += " status=" + std::to_string(s.EventStatusCode()) + " unique=" + s.UniqueReference();
        break;
    case 17: {
        // The address of EventObject tells which record was filled. Types 100 and 101, which open
        // and close a download, match neither object, so their lines end after the type.
        line += " type=" + std::to_string(s.EventType());
        if (s.EventObject() == &r.ContactDetails)
            line += " contact=" + std::string(r.ContactDetails.ContactReference);
        else if (s.EventObject() == &r.QueueDetails)
            line += " queue=" + r.QueueDetails.QueueName;
        break;
    }
    case 18:
        line += std::string(" obj=") + (s.EventObject() == &r.DeviceSnapshot ? "snapshot " : "? ") +
                r.DeviceSnapshot.Device;
        break;
    case 20:
        line += " ref=" + s.EventUniqueRef() + " type=" + std::to_string(s.EventType()) +
                " state=" + std::to_string(s.EventDataState());
        break;
    case 30:
        line += " cli=" + s.Call().CallCLI + " callid=" + std::to_string(s.Call().CallIdentifier) +
                " status=" + std::to_string(s.Call().CallStatus);
        break;
    // Other events give just number and id, as in "256 id=1" for a keep-alive answer.
    default:
        break;
    }
    return line;
}

class MultiSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        cdssim::TSite site = cdssim::parseSite(R"({
            "users": [{"name": "WALL", "password": "s3cret", "reference": "U1", "fullName": "Wall Board"}],
            "queues": [{"reference": "Q01", "name": "Sales"}, {"reference": "Q02", "name": "Support"}]
        })");
        // The paging test depends on this number: 25 contacts in pages of 10 give 10, 10 and 5
        // rows. connect() reads the simulator's port from sim->Port(), since Start is given 0.
        cdssim::addGeneratedContacts(site, 25);
        sim = std::make_unique<TSimulator>(std::move(site), &simThread.loop());
        ASSERT_TRUE(sim->Start(0));
        on([&] {
            session = std::make_unique<TTestSession>();
            session->SetOnQDXClientEvent([this](TQDXVelMultiSession& s, int32_t n) {
                // Logging comes before the throw, so an event chosen by throwOn still leaves its
                // line and wakes the waiting test.
                log.add(n, describe(s, n));
                if (throwOn == n)
                    throw std::runtime_error("owner fault");
            });
            session->SetOnQDXDebugEvent([this](const std::string& t) {
                std::lock_guard<std::mutex> l(traceMutex);
                traces.push_back(t);
            });
        });
    }
    void TearDown() override {
        // The session is destroyed on its own loop thread while the rest of the fixture is still
        // alive. Its handlers capture this and write to log and traces, which are declared after
        // session and would be destroyed before it if this were left to the member destructors.
        on([&] { session.reset(); });
        sim.reset();
    }
    // Callers read the locals they captured by reference right after this returns, so it relies on
    // invoke having run f to its end. Results come back through those captures because a function
    // using ASSERT_TRUE must return void.
    void on(const std::function<void()>& f) { ASSERT_TRUE(clientThread.loop().invoke(f)); }

    // A return code of 0 only says that the attempt has begun; the outcome comes as event 1.
    // Waiting for the simulator's session as well lets a test use sim->Sessions().at(0) straight
    // away. The event stays in the log as its first line, which is why later checks often start at
    // e[1].
    void connect() {
        int32_t rc = -1;
        on([&] { rc = session->Connect(2, "127.0.0.1", sim->Port()); });
        ASSERT_EQ(rc, 0);
        ASSERT_TRUE(log.waitCount(1, 1));
        ASSERT_TRUE(sim->WaitSessions(1));
    }
    // Sends the enable and waits for its login reply, event 4. LoggedIn is read through on()
    // because the session belongs to the client thread.
    void enable() {
        int32_t id = 0, rc = -1;
        on([&] { rc = session->EnableDisableReq(id, 1); });
        ASSERT_EQ(rc, 0);
        ASSERT_TRUE(log.waitCount(4, 1));
        bool in = false;
        on([&] { in = session->LoggedIn(); });
        ASSERT_TRUE(in);
    }
    std::vector<std::string> events() { return log.snapshot(); }

    platform::LoopThread simThread{"cdssim-test"};
    platform::LoopThread clientThread{"session-test"};
    std::unique_ptr<TSimulator> sim;
    std::unique_ptr<TTestSession> session;
    TEventLog log;
    std::atomic<int32_t> throwOn{0}; // set by the test, read on the session's thread
    std::mutex traceMutex;
    std::vector<std::string> traces;
};

TEST_F(MultiSessionTest, LoginThroughEnableAndClientLoginRefusedThenAccepted) {
    connect();
    EXPECT_EQ(events().at(0), "1 id=0 reason=0 connected=1");

    // Before the enable only the connection holds: directory writes and the disable refuse.
    int32_t id = 99, rc = -1;
    on([&] { rc = session->DeleteContactItem(id, "I1"); });
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(id, 0);
    // Set back to 99 so that the 0 checked below must have been written by this refusal and not
    // left over from the one before.
    id = 99;
    on([&] { rc = session->DisableReq(id, 0); });
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(id, 0);

    enable();
    // 1879048193 is 0x70000001, the id of the first request this session accepts. If the starting
    // point of the invoke IDs changes, this literal has to follow.
    EXPECT_EQ(events().back(), "4 id=1879048193 result=2 in=1 text= name=");

    on([&] { rc = session->ClientLogin(id, "WALL", "wrong"); });
    ASSERT_EQ(rc, 0);
    ASSERT_TRUE(log.waitCount(4, 2));
    // The refusal does not undo the login made by the enable, so in stays 1. The name is still
    // empty because no user has been accepted yet.
    EXPECT_EQ(events().back(),
              "4 id=" + std::to_string(id) + " result=3 in=1 text=" + cdssim::kRefusalText + " name=");

    on([&] { rc = session->ClientLogin(id, "WALL", "s3cret"); });
    ASSERT_TRUE(log.waitCount(4, 3));
    EXPECT_EQ(events().back(), "4 id=" + std::to_string(id) + " result=2 in=1 text= name=Wall Board");

    // The disable logs the session out: the logout reply clears LoggedIn.
    on([&] { rc = session->DisableReq(id, 0); });
    ASSERT_EQ(rc, 0);
    ASSERT_TRUE(log.waitCount(4, 4));
    // The logout clears LoggedIn but not FullName, which keeps the value from the last accepted
    // login.
    EXPECT_EQ(events().back(), "4 id=" + std::to_string(id) + " result=2 in=0 text= name=Wall Board");
    // The password never reaches a trace.
    std::lock_guard<std::mutex> l(traceMutex);
    for (const auto& t : traces)
        EXPECT_EQ(t.find("s3cret"), std::string::npos) << t;
}

TEST_F(MultiSessionTest, ConfigurationDownloadInPages) {
    connect();
    enable();
    log.clear();
    // Pages of 10 from the start reference the client sends: empty, then the next reference.
    std::vector<std::string> starts{"", "C00000011", "C00000021"};
    std::vector<int32_t> ids;
    for (const auto& start : starts) {
        int32_t id = 0, rc = -1;
        on([&] { rc = session->ConfigurationReq(id, cdssim::tabletype::Contacts, start, 10); });
        ASSERT_EQ(rc, 0);
        ids.push_back(id);
        // Every line here has number 17, so the numbers alone cannot show the end of a page; only
        // the text with type=101 can. Reading log.lines without a lock is right here because
        // waitFor already holds it. The next page is requested only after this end mark.
        ASSERT_TRUE(log.waitFor([&](const std::vector<int32_t>&) {
            auto e = log.lines;
            return std::count(e.begin(), e.end(), "17 id=" + std::to_string(id) + " type=101") == 1;
        }));
    }
    const auto e = events();
    // 3 pages: start, rows, end; 10 + 10 + 5 contacts in order, each with its page's invoke ID.
    ASSERT_EQ(e.size(), 12u + 12u + 7u);
    size_t k = 0, contact = 1;
    for (size_t page = 0; page < 3; ++page) {
        const std::string id = std::to_string(ids[page]);
        EXPECT_EQ(e[k++], "17 id=" + id + " type=100");
        for (size_t n = 0; n < (page < 2 ? 10u : 5u); ++n) {
            char ref[16];
            std::snprintf(ref, sizeof ref, "C%08zu", contact++);
            EXPECT_EQ(e[k++], "17 id=" + id + " type=14 contact=" + ref);
        }
        EXPECT_EQ(e[k++], "17 id=" + id + " type=101");
    }
    // A fixed-record table: one record per row.
    log.clear();
    int32_t id = 0;
    on([&] { session->ConfigurationReq(id, cdssim::tabletype::Queues, "", 9999); });
    // Two queues plus the start and end events make four, so the rows are at positions 1 and 2.
    ASSERT_TRUE(log.waitCount(17, 4));
    EXPECT_EQ(events().at(1), "17 id=" + std::to_string(id) + " type=3 queue=Sales");
    EXPECT_EQ(events().at(2), "17 id=" + std::to_string(id) + " type=3 queue=Support");
}

TEST_F(MultiSessionTest, PushedRecordsArriveAsOwnerEventsInOrder) {
    connect();
    const uint64_t sid = sim->Sessions().at(0);
    // Five records are joined into one push, and the invoke IDs 11 to 15 tie each record to its
    // expected line. No enable is sent first: these records are delivered on the connection alone.
    std::string msg;
    TQDXAgentState st;
    st.StatusCode = 5;
    st.UniqueReference = "0123456789"; // all ten bytes, no NUL
    msg += encodeFixed(TQDXHeader{qdxcode::AgentState, kSubCodePushed, 11}, st);
    TQDXQueueEvent qe;
    qe.QueueReference = "Q01";
    qe.StatusCode = 3;
    msg += encodeFixed(TQDXHeader{qdxcode::QueueEvent, kSubCodePushed, 12}, qe);
    TQDXClientCallInformation head;
    head.CallStatus = 4;
    TQDXClientCallData call;
    call.CallIdentifier = 4711;
    call.CLI = "0201234567";
    msg += encodeClientCallInformation(TQDXHeader{qdxcode::ClientCallInformation, kSubCodePushed, 13}, head,
                                       call);
    TQDXDeviceSnapshot snap;
    snap.Device = "2001";
    msg += encodeFixed(TQDXHeader{qdxcode::DeviceSnapshot, kSubCodePushed, 14}, snap);
    TQDXRecordChange ch;
    ch.Reference = "C00000007";
    ch.ChangeType = 14;
    ch.DataState = 2;
    msg += encodeFixed(TQDXHeader{qdxcode::ContactChange, kSubCodePushed, 15}, ch);
    // Event 6 comes from the second of the five records, so three more have to arrive after the
    // exception.
    throwOn = 6; // an owner whose handler throws does not stop the walk
    ASSERT_TRUE(sim->Push(sid, msg));
    // Event 20 belongs to the last record, so once it is logged the four before it are too. With
    // the connection event that makes six lines.
    ASSERT_TRUE(log.waitCount(20, 1));
    const auto e = events();
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[1], "7 id=11 status=5 unique=0123456789");
    EXPECT_EQ(e[2], "6 id=12 queue=Q01 status=3");
    EXPECT_EQ(e[3], "30 id=13 cli=0201234567 callid=4711 status=4");
    EXPECT_EQ(e[4], "18 id=14 obj=snapshot 2001");
    EXPECT_EQ(e[5], "20 id=15 ref=C00000007 type=14 state=2");
}

// The walk on its own, fed messages directly.
TEST_F(MultiSessionTest, ReceiveWalkAnnouncesRecordsInMessageOrder) {
    TQDXLoginReply ok;
    ok.Result = kLoginResultSuccess;
    ok.FullName = "Wall Board";
    ok.FeatureBits = (1u << 0) | (1u << 10);
    TQDXQueueDetails q;
    q.QueueName = "Sales";
    std::string msg = encodeFixed(TQDXHeader{qdxcode::Login, kSubCodePushed, 1}, ok);
    msg += encodeFixed(TQDXHeader{qdxcode::QueueDetails, kSubCodePushed, 2}, q);
    q.QueueName = "Support";
    msg += encodeFixed(TQDXHeader{qdxcode::QueueDetails, kSubCodePushed, 2}, q);
    // Three contacts in one counted record: three events, one object refilled.
    std::vector<TQDXContactDetails> three(3);
    three[0].ContactReference = "C1";
    three[1].ContactReference = "C2";
    three[2].ContactReference = "C3";
    msg += encodeEntries(TQDXHeader{qdxcode::ContactDetails, kSubCodePushed, 3}, three);
    // A keep-alive request in the middle is answered and the walk goes on 8 bytes further.
    msg += makeKeepAliveRequest(9);
    msg += encodeHeaderOnly(TQDXHeader{qdxcode::ConfigurationEnd, kSubCodePushed, 3});
    // Each of these three flags starts at the opposite of its expected value, so a read that did
    // not happen would fail the checks.
    bool qdx = false, console = false, mail = true;
    uint64_t answered = 0;
    on([&] {
        // The walk raises its events before it returns, so the log can be compared without
        // waiting. As connect() was not called, the first line is the login and not a connection
        // event.
        session->ReceiveMessage(msg.data(), msg.size());
        qdx = session->QDXInd();
        console = session->ConsoleInd();
        mail = session->MailInd();
        answered = session->KeepAliveRequestsAnswered();
    });
    EXPECT_EQ(events(), (std::vector<std::string>{
                            "4 id=1 result=2 in=1 text= name=Wall Board",
                            "17 id=2 type=3 queue=Sales",
                            "17 id=2 type=3 queue=Support",
                            "17 id=3 type=14 contact=C1",
                            "17 id=3 type=14 contact=C2",
                            "17 id=3 type=14 contact=C3",
                            "17 id=3 type=101",
                        }));
    EXPECT_TRUE(qdx);
    EXPECT_TRUE(console);
    EXPECT_FALSE(mail);
    EXPECT_EQ(answered, 0u); // not connected: the answer could not be handed on, and is not counted

    // A refused login leaves LoggedIn as it was and keeps the refusal text.
    log.clear();
    TQDXLoginReply no;
    no.Result = 3;
    no.Extension = "Refused";
    // This session was never connected. The in=1 expected below shows that the call leaves
    // LoggedIn as the earlier reply set it, and the name from that reply stays as well.
    on([&] { session->Disconnect(); });
    const std::string refused = encodeFixed(TQDXHeader{qdxcode::Login, kSubCodePushed, 4}, no);
    on([&] { session->ReceiveMessage(refused.data(), refused.size()); });
    EXPECT_EQ(events().back(), "4 id=4 result=3 in=1 text=Refused name=Wall Board");
}

TEST_F(MultiSessionTest, BadInputEndsTheMessageButNotTheSession) {
    connect();
    const uint64_t sid = sim->Sessions().at(0);
    TQDXAgentState st;
    std::string msg = encodeFixed(TQDXHeader{qdxcode::AgentState, kSubCodePushed, 1}, st);
    // The code is little-endian: 0x39 0x30 reads as 0x3039, which is 12345. With an unknown code
    // the walk cannot go on to the next record, so the one with id 2 behind it must not be
    // announced.
    msg += std::string("\x39\x30\x00\x00\x00\x00\x00\x00\x00\x00", 10); // code 12345: unknown
    msg += encodeFixed(TQDXHeader{qdxcode::AgentState, kSubCodePushed, 2}, st);
    ASSERT_TRUE(sim->Push(sid, msg));
    // A contact record whose count claims more entries than it holds.
    std::string bad = encodeEntries(TQDXHeader{qdxcode::ContactDetails, kSubCodePushed, 3},
                                    std::vector<TQDXContactDetails>(1));
    // The record holds a single contact, so a count of 50 runs past its data. The rest of this
    // push is then dropped, including the valid record with id 4.
    bad[12] = 50;
    ASSERT_TRUE(sim->Push(sid, bad + encodeFixed(TQDXHeader{qdxcode::AgentState, kSubCodePushed, 4}, st)));
    ASSERT_TRUE(sim->Push(sid, encodeFixed(TQDXHeader{qdxcode::AgentState, kSubCodePushed, 5}, st)));
    // Three lines are the connection and the ids 1 and 5. Had id 2 or 4 got through, it would
    // stand ahead of id 5 and fail the check on e[2].
    ASSERT_TRUE(log.waitFor([](const std::vector<int32_t>& v) { return v.size() >= 3; }));
    const auto e = events();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[1].substr(0, 7), "7 id=1 ");
    EXPECT_EQ(e[2].substr(0, 7), "7 id=5 ");
}

// Hand-built expected bytes: a zeroed record with its header, texts placed at offsets.
struct TBytes {
    std::string b;
    // The code takes bytes 0 and 1 and the invoke ID bytes 4 to 7; bytes 2 and 3 stay zero. The
    // zero fill also ends each text that is shorter than its field. The put and i32 calls do not
    // check bounds, so offset plus length must stay within size.
    TBytes(size_t size, uint16_t code, int32_t id) : b(size, '\0') {
        std::memcpy(&b[0], &code, 2);
        std::memcpy(&b[4], &id, 4);
    }
    TBytes& put(size_t off, const std::string& s) {
        std::memcpy(&b[off], s.data(), s.size());
        return *this;
    }
    TBytes& i32(size_t off, int32_t v) {
        std::memcpy(&b[off], &v, 4);
        return *this;
    }
};

TEST_F(MultiSessionTest, EveryRequestArrivesByteExactAndIsConfirmed) {
    connect();
    enable();
    // Drops the enable sent by the helper, so that the received list starts with the first request
    // made below.
    sim->ClearReceived();
    log.clear();
    // The lengths sit around the field limits: 300 is cut to 255, 4000 just fits and 4001 loses
    // one character.
    const std::string longSource(300, 's'), info4000(4000, 'i'), absence4001(4001, 'a');
    std::vector<int32_t> ids(12);
    std::vector<int32_t> rcs(12, -1);
    on([&] {
        rcs[0] = session->AmendContactHeader(ids[0], "C1", 7, "U1", "S1", longSource, "CATEGORY", "R1");
        rcs[1] = session->DeleteContactHeader(ids[1], "C1234567890");
        rcs[2] = session->AmendContactNumber(ids[2], "N1", "C1", 3, "0201234567", "EXTRN");
        rcs[3] = session->DeleteContactNumber(ids[3], "N1");
        rcs[4] = session->AmendContactInfo(ids[4], "I1", "C1", info4000, absence4001);
        rcs[5] = session->DeleteContactInfo(ids[5], "I1");
        rcs[6] = session->AmendDirectoryGroupNumber(ids[6], "G1N1", "N1", "G1", 'Y');
        rcs[7] = session->DeleteDirectoryGroupNumber(ids[7], "G1N1");
        rcs[8] = session->AmendContactItem(ids[8], "IT1", "C1", "P1", "data", 42);
        int32_t kid = 0;
        session->KeepAliveRequest(kid); // between requests: the invoke counter stays
        rcs[9] = session->DeleteContactItem(ids[9], "IT1");
        rcs[10] = session->EnableDisableReq(ids[10], 1);
        rcs[11] = session->DisableReq(ids[11], 0);
    });
    for (size_t i = 0; i < rcs.size(); ++i) {
        EXPECT_EQ(rcs[i], 0) << i;
        // The ids must be consecutive even between ids[8] and ids[9], where the keep-alive was
        // sent, since that takes its number from a separate counter.
        if (i) {
            EXPECT_EQ(ids[i], ids[i - 1] + 1) << i;
        }
    }
    // Twelve requests with invoke IDs plus the keep-alive.
    ASSERT_TRUE(sim->WaitReceived(13));
    // Texts are cut so that a zero byte remains at the end of the field. The 255 characters kept
    // at offset 44 end at 298, leaving 299 zero before the next field at 300. Likewise C1234567890
    // keeps nine characters, and the absence text fills 28 to 4027, so the information text starts
    // at 4029.
    std::vector<std::string> expected{
        TBytes(316, 54, ids[0])
            .put(8, "C1")
            .i32(20, 7)
            .put(24, "U1")
            .put(34, "S1")
            .put(44, longSource.substr(0, 255))
            .put(300, "CATEG")
            .put(306, "R1")
            .b,
        TBytes(20, 55, ids[1]).put(8, "C12345678").b,
        TBytes(80, 56, ids[2]).put(8, "N1").put(18, "C1").i32(28, 3).put(32, "0201234567").put(73, "EXTRN").b,
        TBytes(20, 57, ids[3]).put(8, "N1").b,
        // The absence message first, then the information text (both cut to 4000).
        TBytes(8032, 58, ids[4])
            .put(8, "I1")
            .put(18, "C1")
            .put(28, absence4001.substr(0, 4000))
            .put(4029, info4000)
            .b,
        TBytes(20, 59, ids[5]).put(8, "I1").b,
        // The number reference before the group reference.
        TBytes(40, 111, ids[6]).put(8, "G1N1").put(18, "N1").put(28, "G1").put(38, "Y").b,
        TBytes(20, 112, ids[7]).put(8, "G1N1").b,
        TBytes(300, 172, ids[8]).put(8, "IT1").put(18, "C1").put(28, "P1").put(38, "data").i32(296, 42).b,
        TBytes(8, 256, 1).b,
        TBytes(28, 173, ids[9]).put(8, "IT1").b,
        TBytes(12, 604, ids[10]).put(8, "\x01").b,
        TBytes(12, 604, ids[11]).b,
    };
    const auto got = sim->Received();
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(cdssim::toHex(got[i].Bytes), cdssim::toHex(expected[i])) << "request " << i;
    // Each directory write is answered with a confirmation for its invoke ID (and the record's
    // reference, which the simulator gives as a server does).
    ASSERT_TRUE(log.waitCount(2, 10));
    std::vector<std::string> confirmations;
    // The space in "2 " keeps events such as 20 out, and position 0 limits rfind to a match at the
    // start of the line.
    for (const auto& line : events())
        if (line.rfind("2 ", 0) == 0)
            confirmations.push_back(line);
    ASSERT_GE(confirmations.size(), 10u);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(confirmations[i].rfind("2 id=" + std::to_string(ids[i]) + " reason=0 ref=", 0), 0u)
            << confirmations[i];
}

TEST_F(MultiSessionTest, AnswersFollowTheServerRules) {
    connect();
    enable();
    log.clear();
    // The rules are keyed by request code: 55 is the contact header delete and 54 the amend, as in
    // the byte-exact test. The first rule turns the confirmation into event 3 with reason 7, the
    // second supplies the reference in event 2.
    EXPECT_EQ(sim->Execute("rule 55 fail 7"), "OK\n");
    EXPECT_EQ(sim->Execute("rule 54 online C00000099"), "OK\n");
    int32_t a = 0, b = 0;
    on([&] {
        session->DeleteContactHeader(a, "C1");
        session->AmendContactHeader(b, "", 1, "", "", "", "", "");
    });
    ASSERT_TRUE(log.waitFor([](const std::vector<int32_t>& v) { return v.size() >= 2; }));
    EXPECT_EQ(events()[0], "3 id=" + std::to_string(a) + " reason=7 ref=");
    EXPECT_EQ(events()[1], "2 id=" + std::to_string(b) + " reason=0 ref=C00000099");
}

TEST_F(MultiSessionTest, KeepAliveBothWays) {
    connect();
    int32_t kid = 0, rc = -1;
    on([&] { rc = session->KeepAliveRequest(kid); });
    ASSERT_EQ(rc, 0);
    // Keep-alives count from 1 on their own, apart from the invoke IDs of the other requests, and
    // need no login.
    EXPECT_EQ(kid, 1);
    ASSERT_TRUE(log.waitCount(256, 1));
    EXPECT_EQ(events().back(), "256 id=1");

    const int32_t sent = sim->PushKeepAlive(sim->Sessions().at(0));
    // The first message received is the client's own request from above, so the second is its
    // answer to the simulator. It has to carry the id of the request it answers and subcode 1.
    ASSERT_TRUE(sim->WaitReceived(2));
    const auto got = sim->Received().back();
    EXPECT_EQ(got.Code, 256);
    EXPECT_EQ(got.SubCode, 1);
    EXPECT_EQ(got.InvokeID, sent);
    uint64_t answered = 0;
    on([&] { answered = session->KeepAliveRequestsAnswered(); });
    EXPECT_EQ(answered, 1u);

    // Not connected: 2, and the ID is 0.
    on([&] { session->Disconnect(); });
    ASSERT_TRUE(log.waitCount(1, 2));
    // Reason 3 marks a disconnect the client asked for; a connection lost to the peer gives 2 and
    // a failed attempt gives 1, as the last two tests show.
    EXPECT_EQ(events().back(), "1 id=0 reason=3 connected=0");
    on([&] { rc = session->KeepAliveRequest(kid); });
    EXPECT_EQ(rc, 2);
    EXPECT_EQ(kid, 0);
}

TEST_F(MultiSessionTest, PeerThatDropsMidFrameIsALostConnection) {
    platform::TcpListener listener;
    // The listener's calls return a value that tests true on failure, hence ASSERT_FALSE.
    ASSERT_FALSE(listener.listen("127.0.0.1", 0));
    int32_t rc = -1;
    on([&] { rc = session->Connect(2, "127.0.0.1", listener.port()); });
    ASSERT_EQ(rc, 0);
    ASSERT_TRUE(listener.waitAcceptable(10'000));
    auto peer = listener.accept();
    ASSERT_TRUE(peer);
    ASSERT_TRUE(log.waitCount(1, 1));
    // A frame that announces 392 bytes, of which 20 arrive before the peer goes.
    std::string part("\x88\x01\x00\x00", 4);
    part += std::string(20, '\x03');
    ASSERT_FALSE(peer->writeAll(part.data(), part.size(), 5000));
    peer->close();
    ASSERT_TRUE(log.waitCount(1, 2));
    const auto e = events();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[1], "1 id=0 reason=2 connected=0");
    // Both start at values the checks would reject, so the results must come from the session.
    bool connected = true;
    uint16_t port = 1;
    on([&] {
        connected = session->Connected();
        port = session->ServerPort();
    });
    EXPECT_FALSE(connected);
    EXPECT_EQ(port, 0);
}

TEST_F(MultiSessionTest, ConnectErrorReportsReasonOne) {
    platform::TcpListener listener;
    ASSERT_FALSE(listener.listen("127.0.0.1", 0));
    // The listener serves only to obtain a port number. Once it is closed nothing accepts there,
    // yet Connect still returns 0 and the failure arrives as event 1.
    const uint16_t port = listener.port();
    listener.close();
    int32_t rc = -1;
    on([&] { rc = session->Connect(2, "127.0.0.1", port); });
    ASSERT_EQ(rc, 0);
    ASSERT_TRUE(log.waitCount(1, 1));
    EXPECT_EQ(events().back(), "1 id=0 reason=1 connected=0");
}

} // namespace
} // namespace serverlink
