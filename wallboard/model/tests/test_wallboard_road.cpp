/*
 * Runs the wallboard's session against a simulated server over a real socket, from login through
 * the download of users and queues to live call counts in the windows. Server and client each have
 * a loop thread of their own. The test thread reaches the client's context through on(), which
 * runs a function on the client loop and waits for it, and waitFor() repeats such a look until the
 * expected state arrives. Requests build on one another: connect, enable, log in, fetch users,
 * then fetch queues. Other tests check the bytes the server received.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "cdssim/simulator.h"
#include "console/agent/agent_requests.h"
#include "platform/net.h"
#include "platform/thread.h"
#include "serverlink/records/qdx_requests.h"
#include "wallboard/context.h"
#include "wallboard_test_dir.h"

namespace wallboard {
namespace {

using testing::TTestFolder;

// Both loop threads are declared before the simulator and the context, so they outlive them.
class WallboardRoadTest : public ::testing::Test {
protected:
    // Virtual so that a derived fixture can bring another site. It is called from SetUp and not
    // from a constructor, where the override would not yet be in effect.
    virtual cdssim::TSite makeSite() {
        // Each queue has a type of its own, so each should land in a different list: type 1 with
        // the ACD queues, 6 console, 3 voice, 8 data and 5 application.
        return cdssim::parseSite(R"({
            "users": [{"name": "WALLBOARD", "password": "s3cret", "reference": "U9", "fullName": "Wall Board"}],
            "agents": [{"reference": "A1", "loginName": "ALICE", "fullName": "Alice"},
                       {"reference": "A2", "loginName": "BOB", "fullName": "Bob"}],
            "queues": [{"reference": "Q01", "name": "Sales", "type": 1},
                       {"reference": "Q02", "name": "Front Desk", "type": 6},
                       {"reference": "Q03", "name": "Voice Mail", "type": 3},
                       {"reference": "Q04", "name": "Web Chat", "type": 8},
                       {"reference": "Q05", "name": "Callback", "type": 5}]
        })");
    }
    void SetUp() override {
        sim = std::make_unique<cdssim::TSimulator>(makeSite(), &simThread.loop());
        // Port 0 lets the system pick a free port, which the tests read back with Port().
        ASSERT_TRUE(sim->Start(0));
        on([&] {
            context = std::make_unique<TWallboardContext>(
                TWallboardPaths{dir / "registry.txt", dir / "state/wb_excp.txt"});
            // The context handles the event before the count rises, so a test that sees a new
            // logon also sees its effects. Event 4 follows a logout as well as a login.
            context->Session().SetOnQDXClientEvent([this](serverlink::TQDXVelMultiSession&, int32_t event) {
                context->ApplySessionEvent(event);
                if (event == 4)
                    ++logons;
            });
        });
    }
    void TearDown() override {
        // The context is destroyed on the loop it was created on, and before the simulator it is
        // connected to.
        on([&] { context.reset(); });
        sim.reset();
    }
    // Returns once f has run, so lambdas may capture the caller's locals by reference. An ASSERT
    // that fails inside f leaves only f, and the test goes on after the call.
    void on(const std::function<void()>& f) { ASSERT_TRUE(clientThread.loop().invoke(f)); }
    // Up to 1000 looks, 10 ms apart, so it gives up after some ten seconds. The look runs on the
    // client loop and needs no lock; the sleep is on the test thread, which leaves the loop free
    // to handle replies.
    bool waitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 1000; ++i) {
            bool ok = false;
            on([&] { ok = done(); });
            if (ok)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // A result of 0 says only that the request was accepted, so each step waits for the state it
    // leads to. LoggedIn() already turns true through the enable request, before a user name has
    // been sent.
    void connectAndEnable() {
        int32_t rc = -1;
        on([&] { rc = context->Session().Connect(2, "127.0.0.1", sim->Port()); });
        ASSERT_EQ(rc, 0);
        ASSERT_TRUE(waitFor([&] { return context->Session().Connected(); }));
        int32_t id = 0;
        on([&] { rc = context->Session().EnableDisableReq(id, 1); });
        ASSERT_EQ(rc, 0);
        ASSERT_TRUE(waitFor([&] { return context->Session().LoggedIn(); }));
    }

    // Points into the context, so it is valid only until TearDown destroys that.
    TQDXInvokeIDs* ids = nullptr;
    // Connect, enable, log in as `user` and download users and queues, as the login dialog does.
    void loginAndDownload(const std::string& user, const std::string& password,
                          const std::string& reference) {
        connectAndEnable();
        on([&] { ids = &context->InvokeIDs(); });
        int32_t rc = -1, scratch = 0;
        on([&] {
            TWallboardSession& s = context->Session();
            // Set before the login request goes out, so it is in place when the replies are
            // handled.
            context->LoginReference = reference;
            EXPECT_EQ(s.Req600(scratch, 32), 0);
            rc = s.ClientLoginReq(ids->LoginInvokeID, "", user, password, "", 0, 0, 2);
        });
        ASSERT_EQ(rc, 0);
        // The second logon event is the one waited for, because the login request is not the first
        // thing to raise it.
        ASSERT_TRUE(waitFor([&] { return logons >= 2; }));
        on([&] {
            TWallboardSession& s = context->Session();
            context->LastLoginName = user;
            EXPECT_EQ(s.ServerInformationReq(ids->ServerInformationInvokeID), 0);
            EXPECT_EQ(
                s.ConfigurationReq(ids->AgentInformationInvokeID, serverlink::qdxctr::QDXCTR_AGENT, "", 9999),
                0);
        });
        // A request puts its invoke ID in the slot, and 0 there again means the answer has been
        // dealt with. The slots were filled in the block above, so this wait cannot pass too
        // early.
        ASSERT_TRUE(waitFor(
            [&] { return ids->AgentInformationInvokeID == 0 && ids->ServerInformationInvokeID == 0; }));
        // Queues are asked for only after the users. The user's options come with the user
        // download, and they decide which queues the main settings take.
        on([&] {
            EXPECT_EQ(context->Session().ConfigurationReq(ids->ConfigurationInvokeID,
                                                          serverlink::qdxctr::QDXCTR_QUEUE, "", 9999),
                      0);
        });
        ASSERT_TRUE(waitFor([&] { return ids->ConfigurationInvokeID == 0; }));
    }

    TTestFolder dir;
    platform::LoopThread simThread{"cdssim-wallboard"};
    platform::LoopThread clientThread{"wallboard-main"};
    std::unique_ptr<cdssim::TSimulator> sim;
    std::unique_ptr<TWallboardContext> context;
    int logons = 0;
};

TEST_F(WallboardRoadTest, LoginDownloadAndLogout) {
    loginAndDownload("WALLBOARD", "s3cret", "U9");
    on([&] {
        // Every queue in the full settings under its kind; the main settings only what the
        // user's options allow (the application queue always).
        TQInfoList& full = context->FullSettings().QueueList;
        EXPECT_EQ(full.Count(), 5);
        EXPECT_NE(full.ACDQueues.FindRecord("Q01"), nullptr);
        EXPECT_NE(full.ConsoleQueues.FindRecord("Q02"), nullptr);
        EXPECT_NE(full.VoiceQueues.FindRecord("Q03"), nullptr);
        EXPECT_NE(full.DataQueues.FindRecord("Q04"), nullptr);
        EXPECT_NE(full.AppQueues.FindRecord("Q05"), nullptr);
        EXPECT_EQ(full.GetDefaultInfoFromRef("Q02")->QueueName, "Front Desk");
        TAgentInfoList& users = context->MainSettings().UserList;
        EXPECT_NE(users.ACDAgents.FindRecord("A1"), nullptr);
        EXPECT_NE(users.ACDAgents.FindRecord("A2"), nullptr);
        EXPECT_EQ(context->SumUps().Count(), 5);
        // Addresses are compared: the name must lead to the sum-up itself, not to a copy.
        EXPECT_EQ(context->SumUps().Named("All Web Queues"), &context->SumUps().AllWebQueues());
    });

    int before = 0;
    on([&] {
        // Read in the same block that sends the logout. The loop cannot handle the reply in
        // between, so the rise waited for below is not missed.
        before = logons;
        int32_t logoutID = 0;
        EXPECT_EQ(context->Session().ClientLogoutReq(logoutID, "", context->LastLoginName), 0);
        EXPECT_NE(logoutID, 0);
    });
    ASSERT_TRUE(waitFor([&] { return logons > before; }));
    // The logout reply ends the session's logged-in state: nothing more is asked.
    on([&] {
        EXPECT_FALSE(context->Session().LoggedIn());
        int32_t slot = 5;
        // A result of 1 is a refusal, and the slot keeps its 5.
        EXPECT_EQ(context->Session().ConfigurationReq(slot, 1, "", 9999), 1);
        EXPECT_EQ(slot, 5);
    });
}

TEST_F(WallboardRoadTest, RequestsKeepTheirLayoutsAndPreconditions) {
    on([&] {
        TWallboardSession& s = context->Session();
        int32_t slot = 77;
        // Before any connection: nothing is sent and the caller's slot stays.
        EXPECT_EQ(s.ConfigurationReq(slot, 1, "", 9999), 1);
        EXPECT_EQ(s.ServerInformationReq(slot), 1);
        EXPECT_EQ(s.ClientLoginReq(slot, "", "U", "P", "", 0, 0, 2), 1);
        EXPECT_EQ(slot, 77);
    });
    int32_t rc = -1;
    on([&] { rc = context->Session().Connect(2, "127.0.0.1", sim->Port()); });
    ASSERT_EQ(rc, 0);
    ASSERT_TRUE(waitFor([&] { return context->Session().Connected(); }));
    on([&] {
        int32_t slot = 77;
        // Connected, not logged in: the configuration request still refuses.
        EXPECT_EQ(context->Session().ConfigurationReq(slot, 1, "", 9999), 1);
        EXPECT_EQ(slot, 77);
        // Req600 needs the logged-in state, while the server information request below is content
        // with a connection.
        EXPECT_EQ(context->Session().Req600(slot, 32), 1);
        EXPECT_EQ(slot, 77);
        // The first request of the session carries the first invoke ID.
        EXPECT_EQ(context->Session().ServerInformationReq(slot), 0);
        // The refused requests above used up no invoke ID, so the count still starts here.
        EXPECT_EQ(slot, 0x70000001);
    });
}

TEST_F(WallboardRoadTest, TextsAreCutToTheirRoomOnTheWire) {
    connectAndEnable();
    // Drops what connecting and enabling sent, so that the login request is record 0.
    sim->ClearReceived();
    on([&] {
        TWallboardSession& s = context->Session();
        int32_t id = 0;
        // Reference, name and password have 12, 45 and 25 characters for a room of 9, 40 and 20,
        // each followed by a NUL.
        EXPECT_EQ(
            s.ClientLoginReq(id, "REF4567890AB", std::string(45, 'N'), std::string(25, 'p'), "", 0, 7, 2), 0);
        EXPECT_EQ(s.ClientLogoutReq(id, "0123456789", "WALLBOARD"), 0);
        EXPECT_EQ(s.ConfigurationReq(id, 2, "", 9999), 0);
        EXPECT_EQ(s.Req600(id, 32), 0);
    });
    ASSERT_TRUE(sim->WaitReceived(4));
    // One connection keeps the order of sending, so the indexes follow the calls above.
    const auto got = sim->Received();
    ASSERT_EQ(got.size(), 4u);
    const std::string login(got[0].Bytes), logout(got[1].Bytes), config(got[2].Bytes), r600(got[3].Bytes);
    ASSERT_EQ(login.size(), 128u);
    EXPECT_EQ(login.substr(10, 10), std::string("REF456789") + '\0');
    EXPECT_EQ(login.substr(86, 41), std::string(40, 'N') + '\0');
    // The reference fills bytes 10 to 19, so the password starts at 20 and its NUL is at 20 + 20 =
    // 40. Byte 39 is checked only for being in use, not for its value.
    EXPECT_EQ(login[40], '\0'); // 20 password characters and the NUL
    EXPECT_NE(login[39], '\0');
    // Numbers go low byte first. The length is given to the string because its text would
    // otherwise end at the zero byte.
    EXPECT_EQ(login.substr(8, 2), std::string("\x02\x00", 2));  // client kind
    EXPECT_EQ(login.substr(84, 2), std::string("\x01\x00", 2)); // type 7 goes as 1
    ASSERT_EQ(logout.size(), 64u);
    EXPECT_EQ(logout.substr(10, 10), std::string("012345678") + '\0');
    EXPECT_EQ(logout.substr(8, 2), std::string("\x0a\x00", 2));
    ASSERT_EQ(config.size(), 28u);
    // 0x270F is 39 * 256 + 15 = 9999.
    EXPECT_EQ(config.substr(24, 4), std::string("\x0f\x27\x00\x00", 4)); // 9999
    ASSERT_EQ(r600.size(), 12u);
    // 0x0258 is 2 * 256 + 88 = 600, the request's number; the 32 passed in follows at byte 8.
    EXPECT_EQ(r600.substr(0, 2), std::string("\x58\x02", 2));
    EXPECT_EQ(r600.substr(8, 4), std::string("\x20\x00\x00\x00", 4));
}

// The sample site: the wallboard's own user brings its options with the user download, and the
// reception queue its alarm blocks.
class WallboardSampleSiteTest : public WallboardRoadTest {
protected:
    cdssim::TSite makeSite() override {
        return cdssim::loadSite(std::string(CDSSIM_FIXTURES) + "/sample_site.json");
    }
};

TEST_F(WallboardSampleSiteTest, OptionsAndAlarmBlocksArrive) {
    loginAndDownload("WALLBOARD", "WALLBOARD", "U00000001");
    on([&] {
        const serverlink::TQDXAgentOptions& own = context->UserOptions();
        EXPECT_TRUE(own.QDX_Ind && own.Wallboard_Ind && own.Console_Ind && own.Voice_Ind && own.Web_Ind);
        // The wallboard's own user must be in both settings, filed under the wallboard agents and
        // not the ACD agents.
        for (TApplicationSettings* s : {&context->MainSettings(), &context->FullSettings()}) {
            TAgentInfoList& users = s->UserList;
            TDefaultAgent* wallboard = users.WallboardAgents.FindRecord("U00000001");
            ASSERT_NE(wallboard, nullptr);
            // FindAgent looks beyond the ACD list and returns the same record, not a copy.
            EXPECT_EQ(users.FindAgent("U00000001"), wallboard);
            EXPECT_EQ(users.ACDAgents.FindRecord("U00000001"), nullptr);
            EXPECT_TRUE(wallboard->AgentOptions.Wallboard_Ind);
            EXPECT_EQ(wallboard->FullName, "Wallboard");
            EXPECT_NE(users.ACDAgents.FindRecord("A00000001"), nullptr);
        }
        // Console queues may be seen: they are in the main settings too; the service queue in neither.
        TQInfoList& queues = context->MainSettings().QueueList;
        EXPECT_EQ(queues.ConsoleQueues.Count(), 4);
        EXPECT_EQ(queues.GetDefaultInfoFromRef("Q00000009"), nullptr);
        TDefaultQueueInfo* reception = queues.GetDefaultInfoFromRef("Q00000001");
        ASSERT_NE(reception, nullptr);
        EXPECT_EQ(reception->CallsWaitingAlarm.Threshold, 5);
        EXPECT_TRUE(reception->CallsWaitingAlarm.FlashOnWarning);
        EXPECT_TRUE(reception->CallsWaitingAlarm.RaiseWarning);
        EXPECT_EQ(reception->CallsWaitingAlarm.BackgroundColour, 255);
        EXPECT_EQ(reception->AverageWaitTimeAlarm.Threshold, 30);
        EXPECT_FALSE(reception->AverageWaitTimeAlarm.FlashOnWarning);
        EXPECT_EQ(reception->LongestRingingAlarm.Threshold, 20);
        EXPECT_EQ(reception->AbandonedCallsAlarm.Threshold, 3);
        EXPECT_EQ(context->SumUps().Count(), 5);
        // A sum-up is found by its name through the same lookup as a queue reference, and the
        // result is the sum-up itself.
        EXPECT_EQ(queues.GetDefaultInfoFromRef("Entire System"), &context->SumUps().EntireSystem());
    });
}

// The board beside a console on the sample site: after calls arrive, are answered and hang up,
// each queue's window shows, at the next statistics broadcast, the calls the server holds in
// that queue (as its control port lists them) and what the operator did with them.
TEST_F(WallboardSampleSiteTest, QueueWindowsCountTheServersOwnCalls) {
    loginAndDownload("WALLBOARD", "WALLBOARD", "U00000001");
    const std::vector<std::string> queues = {"Q00000001", "Q00000002", "Q00000003", "Q00000004"};
    std::map<std::string, TQueueProperties*> windows;
    on([&] {
        for (const std::string& ref : queues) {
            TDefaultQueueInfo* q = context->MainSettings().QueueList.GetDefaultInfoFromRef(ref);
            ASSERT_NE(q, nullptr) << ref;
            // The base reference returned is the object just handed over, a TQueueProperties, so
            // the cast holds. The template owns the windows; the map only points to them.
            windows[ref] = &static_cast<TQueueProperties&>(
                context->Template().AddNewChild(std::make_unique<TQueueProperties>(
                    *q, context->Alarms(), context->MainSettings(), context->Services())));
        }
    });
    // A failed ASSERT above leaves only the lambda, so a missing window is caught here before the
    // test goes on.
    ASSERT_EQ(windows.size(), queues.size());

    // OPERATOR1's console at 2001, on its own connection.
    platform::TcpSocket console;
    // The call returns an error, so false means connected.
    ASSERT_FALSE(console.connectBlocking("127.0.0.1", sim->Port(), 5000));
    // Each record is preceded by its length in four bytes, which do not count themselves.
    auto send = [&](const std::string& record) {
        std::string message(4, '\0');
        const auto n = static_cast<uint32_t>(record.size());
        std::memcpy(message.data(), &n, 4);
        message += record;
        ASSERT_FALSE(console.writeAll(message.data(), message.size(), 10'000));
    };
    send(console::agent::buildLogin(1, "OPERATOR1", "OPERATOR1", 0, "2001", 1));
    std::string heard;
    ASSERT_TRUE(console.waitReadable(10'000)); // the login reply, sent once the console is known
    console.readAvailable(heard);

    // What the control port says: the calls by state and queue (or device).
    auto calls = [&](const std::string& state, const std::string& where) {
        std::istringstream lines(sim->Execute("calls"));
        std::string id, s, w, cli;
        int32_t n = 0;
        while (lines >> id >> s >> w >> cli)
            n += s == state && w == where;
        return n;
    };
    // Looks at the server, not at the wallboard, so it does not go through the client loop. The
    // last look decides the result, also after the time has run out.
    auto waitCalls = [&](const std::string& state, const std::string& where, int32_t n) {
        for (int i = 0; i < 1000 && calls(state, where) != n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return calls(state, where) == n;
    };
    // The call's number starts at the sixth character of the reply; stoi stops at whatever follows
    // the digits and throws if there are none.
    auto callId = [&](const std::string& reply) { return std::stoi(reply.substr(5)); };

    struct Step {
        const char* what;
        std::function<void()> act;
        std::map<std::string, int32_t> answered, abandoned; // by queue, since the start
    };
    // Filled in by the first step and read by the later ones through their captures, so the steps
    // must run in order.
    int32_t first = 0, sales = 0;
    const Step steps[] = {
        {"callers wait",
         [&] {
             first = callId(sim->Execute("call Reception 01134960101"));
             sim->Execute("call Reception 01134960102");
             sales = callId(sim->Execute("call Sales 01134960103"));
         },
         {},
         {}},
        {"the operator answers the first",
         [&] {
             // The operator takes the call from the queue, then answers it at 2001.
             send(console::agent::buildCallRecord(console::agent::request::AcceptQueueCall, 2,
                                                  {"Q00000001", first, 0, "2001", "", "", ""}));
             send(console::agent::buildCallControl(3, "2001", console::agent::callop::Answer, 0, first, 0,
                                                   console::agent::kNoNumber));
             // Sending only puts the records on the socket. Without this wait the expected counts
             // could be worked out before the server has acted on them.
             ASSERT_TRUE(waitCalls("talking", "2001", 1));
         },
         {{"Q00000001", 1}},
         {}},
        {"the Sales caller gives up",
         [&] { sim->Execute("end " + std::to_string(sales)); },
         {{"Q00000001", 1}},
         {{"Q00000002", 1}}},
        {"the answered caller hangs up",
         [&] { sim->Execute("end " + std::to_string(first)); },
         {{"Q00000001", 1}},
         {{"Q00000002", 1}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // The operator counts as busy while a call rings or is connected at 2001, and is then not
        // free for any of the queues.
        const bool busy = calls("talking", "2001") + calls("ringing", "2001") > 0;
        std::map<std::string, std::string> expected;
        for (const std::string& q : queues) {
            // The steps name only queues with a count; the others are expected to show 0.
            auto of = [](const std::map<std::string, int32_t>& m, const std::string& key) {
                auto it = m.find(key);
                return std::to_string(it == m.end() ? 0 : it->second);
            };
            // Waiting, active, logged in, free, answered, abandoned.
            expected[q] = std::to_string(calls("queued", q)) + " " +
                          std::to_string(q == "Q00000001" && busy ? 1 : 0) + " 1 " + (busy ? "0 " : "1 ") +
                          of(step.answered, q) + " " + of(step.abandoned, q);
        }
        std::map<std::string, std::string> shown;
        // Runs on the client loop, where the panels change. It keeps the last lines seen, so a
        // failure can print them next to the expected ones.
        auto look = [&] {
            for (const auto& [ref, w] : windows) {
                std::string line;
                for (int slot = 0; slot <= 6; ++slot)
                    if (slot != 1)
                        line += (line.empty() ? "" : " ") + w->Panel(slot).ItemValue();
                shown[ref] = line;
            }
            return shown == expected;
        };
        // Asks for the broadcast after the expected lines are worked out. The OK does not mean the
        // windows have it yet, hence the wait that follows.
        ASSERT_EQ(sim->Execute("stats"), "OK\n");
        EXPECT_TRUE(waitFor(look)) << ::testing::PrintToString(shown) << "\n"
                                   << ::testing::PrintToString(expected) << "\n"
                                   << sim->Execute("calls");
    }
}

} // namespace
} // namespace wallboard
