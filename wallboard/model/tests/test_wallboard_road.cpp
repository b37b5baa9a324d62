#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "cdssim/simulator.h"
#include "platform/thread.h"
#include "serverlink/records/qdx_requests.h"
#include "wallboard/context.h"
#include "wallboard_test_dir.h"

namespace wallboard {
namespace {

using testing::TTestFolder;

class WallboardRoadTest : public ::testing::Test {
protected:
    virtual cdssim::TSite makeSite() {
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
        ASSERT_TRUE(sim->Start(0));
        on([&] {
            context = std::make_unique<TWallboardContext>(
                TWallboardPaths{dir / "registry.txt", dir / "state/wb_excp.txt"});
            context->Session().SetOnQDXClientEvent([this](serverlink::TQDXVelMultiSession&, int32_t event) {
                context->ApplySessionEvent(event);
                if (event == 4)
                    ++logons;
            });
        });
    }
    void TearDown() override {
        on([&] { context.reset(); });
        sim.reset();
    }
    void on(const std::function<void()>& f) { ASSERT_TRUE(clientThread.loop().invoke(f)); }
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

    TQDXInvokeIDs* ids = nullptr;
    // Connect, enable, log in as `user` and download users and queues, as the login dialog does.
    void loginAndDownload(const std::string& user, const std::string& password,
                          const std::string& reference) {
        connectAndEnable();
        on([&] { ids = &context->InvokeIDs(); });
        int32_t rc = -1, scratch = 0;
        on([&] {
            TWallboardSession& s = context->Session();
            context->LoginReference = reference;
            EXPECT_EQ(s.Req600(scratch, 32), 0);
            rc = s.ClientLoginReq(ids->LoginInvokeID, "", user, password, "", 0, 0, 2);
        });
        ASSERT_EQ(rc, 0);
        ASSERT_TRUE(waitFor([&] { return logons >= 2; }));
        on([&] {
            TWallboardSession& s = context->Session();
            context->LastLoginName = user;
            EXPECT_EQ(s.ServerInformationReq(ids->ServerInformationInvokeID), 0);
            EXPECT_EQ(
                s.ConfigurationReq(ids->AgentInformationInvokeID, serverlink::qdxctr::QDXCTR_AGENT, "", 9999),
                0);
        });
        ASSERT_TRUE(waitFor(
            [&] { return ids->AgentInformationInvokeID == 0 && ids->ServerInformationInvokeID == 0; }));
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
        EXPECT_EQ(context->SumUps().Named("All Web Queues"), &context->SumUps().AllWebQueues());
    });

    int before = 0;
    on([&] {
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
        EXPECT_EQ(context->Session().Req600(slot, 32), 1);
        EXPECT_EQ(slot, 77);
        // The first request of the session carries the first invoke ID.
        EXPECT_EQ(context->Session().ServerInformationReq(slot), 0);
        EXPECT_EQ(slot, 0x70000001);
    });
}

TEST_F(WallboardRoadTest, TextsAreCutToTheirRoomOnTheWire) {
    connectAndEnable();
    sim->ClearReceived();
    on([&] {
        TWallboardSession& s = context->Session();
        int32_t id = 0;
        EXPECT_EQ(
            s.ClientLoginReq(id, "REF4567890AB", std::string(45, 'N'), std::string(25, 'p'), "", 0, 7, 2), 0);
        EXPECT_EQ(s.ClientLogoutReq(id, "0123456789", "WALLBOARD"), 0);
        EXPECT_EQ(s.ConfigurationReq(id, 2, "", 9999), 0);
        EXPECT_EQ(s.Req600(id, 32), 0);
    });
    ASSERT_TRUE(sim->WaitReceived(4, 10'000));
    const auto got = sim->Received();
    ASSERT_EQ(got.size(), 4u);
    const std::string login(got[0].Bytes), logout(got[1].Bytes), config(got[2].Bytes), r600(got[3].Bytes);
    ASSERT_EQ(login.size(), 128u);
    EXPECT_EQ(login.substr(10, 10), std::string("REF456789") + '\0');
    EXPECT_EQ(login.substr(86, 41), std::string(40, 'N') + '\0');
    EXPECT_EQ(login[40], '\0'); // 20 password characters and the NUL
    EXPECT_NE(login[39], '\0');
    EXPECT_EQ(login.substr(8, 2), std::string("\x02\x00", 2));  // client kind
    EXPECT_EQ(login.substr(84, 2), std::string("\x01\x00", 2)); // type 7 goes as 1
    ASSERT_EQ(logout.size(), 64u);
    EXPECT_EQ(logout.substr(10, 10), std::string("012345678") + '\0');
    EXPECT_EQ(logout.substr(8, 2), std::string("\x0a\x00", 2));
    ASSERT_EQ(config.size(), 28u);
    EXPECT_EQ(config.substr(24, 4), std::string("\x0f\x27\x00\x00", 4)); // 9999
    ASSERT_EQ(r600.size(), 12u);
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
        for (TApplicationSettings* s : {&context->MainSettings(), &context->FullSettings()}) {
            TAgentInfoList& users = s->UserList;
            TDefaultAgent* wallboard = users.WallboardAgents.FindRecord("U00000001");
            ASSERT_NE(wallboard, nullptr);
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
        EXPECT_EQ(queues.GetDefaultInfoFromRef("Entire System"), &context->SumUps().EntireSystem());
    });
}

} // namespace
} // namespace wallboard
