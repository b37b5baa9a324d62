// The voice-processing client: the walk of what the voice server sends, its notifications and
// properties, and the road against the voice server running in this test program.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "admin/voice/vp_client.h"
#include "db_test_support.h"
#include "platform/loop.h"
#include "voicehub_kit.h"
#include "voiceserver/protocol/vp_protocol.h"

namespace admin {
namespace {

using namespace voiceserver;

class AdminVPClient : public ::testing::Test {
protected:
    AdminVPClient() {
        client.SetOnVPSClientEvent([this](int32_t kind) { kinds.push_back(kind); });
        client.SetOnDebugEvent([this](const std::string& line) { debug.push_back(line); });
    }
    void receive(const std::string& payload) { client.ClientReceiveEvent(payload.data(), payload.size()); }

    platform::PollLoop loop;
    TVPClient client{&loop};
    std::vector<int32_t> kinds;
    std::vector<std::string> debug;
};

std::string raw(int32_t code, int32_t cls, size_t size) {
    std::string r(size, '\0');
    r[0] = static_cast<char>(code);
    r[8] = static_cast<char>(cls);
    return r;
}

TEST_F(AdminVPClient, TheWalkNotifiesEachRecordOfItsClassAndStopsAtWhatItCannotTrust) {
    const std::string confirm = EncodeVPConfirmation(7), phrase = EncodeVPPhrase(8, "PHR000001", "Hello");
    std::string outcomeAsReply =
        EncodeVPScriptOutcome(9, "V1", "SCR1", TScriptOutcome::SOC_STOPPED, "", {}, 0);
    outcomeAsReply[8] = 1;
    std::string confirmAsEvent = confirm;
    confirmAsEvent[8] = 2;
    const struct Case {
        const char* what;
        std::string payload;
        std::vector<int32_t> kinds;
    } cases[] = {
        {"a confirmation and a phrase", confirm + phrase, {2, 5}},
        {"an unknown code first passes the whole message", raw(77, 2, 12) + confirm, {}},
        {"an unknown code after a known record ends the walk", confirm + raw(99, 2, 76) + phrase, {2}},
        {"a script outcome of class 1", outcomeAsReply + confirm, {}},
        {"a reply of class 2", confirmAsEvent + phrase, {5}},
        {"a cut phrase", confirm + phrase.substr(0, 50), {2}},
        {"a record larger than the bytes left", phrase.substr(0, 20), {}},
        {"a script without lines", EncodeVPScript(3, "SCR000001", "Menu", "/s", {}), {24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kinds.clear();
        receive(c.payload);
        EXPECT_EQ(kinds, c.kinds);
    }
    EXPECT_TRUE(client.ScriptDetail().empty());
    EXPECT_EQ(client.ScriptIdentifier(), "SCR000001");
    EXPECT_EQ(client.PhraseIdentifier(), "PHR000001");
    EXPECT_EQ(client.Description(), "Menu");
    EXPECT_EQ(debug.front(), "\"VSVPCLT\",\"ClientReceiveEvent\",\"88\"");

    // The properties of one record of each shape.
    kinds.clear();
    receive(EncodeVPFailure(11, TVPFailReason::NoFreePort) +
            EncodeVPMessage(12, "MSG1", "Wait", 2, "P1", "P2") +
            EncodeVPScriptOutcome(13, "V2", "SCR2", TScriptOutcome::SOC_TRANSFER_QUEUE, "QUE1",
                                  {{"CLI", "1"}}, 6) +
            EncodeVPPortService(14, true, "3001"));
    EXPECT_EQ(kinds, (std::vector<int32_t>{3, 10, 17, 30}));
    EXPECT_EQ(client.InvokeIdentifier(), 14);
    EXPECT_EQ(client.MessageType(), 2);
    EXPECT_EQ(client.EndPhraseIdentifier(), "P2");
    EXPECT_EQ(client.OutCome(), 3);
    EXPECT_EQ(client.NoPackets(), 1);
    EXPECT_EQ(client.Destination(), "QUE1");
    EXPECT_EQ(client.PortDevice(), "3001");
    EXPECT_EQ(client.MessageIdentifier(), "Y");
    EXPECT_EQ(client.PortIdentifier(), "V2");

    // The outcome's trailing data is there during its notification only.
    std::string data;
    client.SetOnVPSClientEvent([&](int32_t kind) {
        if (kind == TVPClient::kScriptOutcome)
            data = client.OutcomeData();
    });
    receive(EncodeVPScriptOutcome(15, "V2", "SCR2", TScriptOutcome::SOC_STOPPED, "", {{"A", "b"}}, 4));
    EXPECT_EQ(data, std::string("A\0b\0", 4));
    EXPECT_TRUE(client.OutcomeData().empty());

    // Nothing is sent before the connection; a handler that throws stops at the client.
    int32_t id = 5;
    EXPECT_EQ(client.Register("Vel Administrator", id), 1);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(client.GetScripts(id), 1);
    client.SetOnVPSClientEvent([](int32_t) { throw std::runtime_error("owner failed"); });
    debug.clear();
    receive(confirm + phrase);
    ASSERT_EQ(debug.size(), 3u);
    EXPECT_EQ(debug[1], "\"VPCProcessConfirmationEvent:\",\"owner failed\"");
}

// The voice server inside this test program, the client on the test's loop.
class AdminVPClientRoad : public AdminVPClient {
protected:
    AdminVPClientRoad() : kit(dir.path() + "/root") {}

    // Serves the loop until `done`, at most 10 s of the program clock.
    bool until(const std::function<bool()>& done) {
        return platform::EventLoop::waitServing(done, std::chrono::milliseconds(10000));
    }
    // Sends a request through `send` and serves the loop until the notification `kind` for it.
    bool ask(const std::function<int32_t(int32_t&)>& send, int32_t kind) {
        kinds.clear();
        int32_t id = 0;
        if (send(id) != 0)
            return false;
        return until([&] {
            for (const int32_t k : kinds)
                if (k == kind && (kind == TVPClient::kScript || client.InvokeIdentifier() == id))
                    return true;
            return false;
        });
    }
    void connectAndRegister() {
        ASSERT_EQ(client.Connect(2, "127.0.0.1", kit.Port()), 0);
        ASSERT_TRUE(until([&] { return client.Connected(); }));
        EXPECT_EQ(client.ServerName(), "127.0.0.1");
        EXPECT_EQ(client.ServerPort(), kit.Port());
        ASSERT_TRUE(
            ask([&](int32_t& id) { return client.Register("Vel Administrator", id); }, TVPClient::kSession));
        ASSERT_TRUE(client.Registered());
    }

    platform::db::testing::TempDir dir{"vpclient"};
    voicehub_testing::VoiceHubKit kit;
};

TEST_F(AdminVPClientRoad, AStoredScriptComesBackLineForLineAndALostLinkRefusesUntilRegisteredAgain) {
    ASSERT_TRUE(kit.Start());
    connectAndRegister();
    int32_t id = 0;
    EXPECT_EQ(client.Disconnect(), 3); // registered: unregister first
    EXPECT_TRUE(client.Connected());

    ASSERT_TRUE(ask([&](int32_t& i) { return client.AllocateScriptID(i); }, TVPClient::kConfirmed));
    const std::string ref = client.ScriptIdentifier();
    ASSERT_EQ(ref.size(), 9u);
    ASSERT_TRUE(ask([&](int32_t& i) { return client.GetScriptDirectory(i); }, TVPClient::kConfirmed));
    EXPECT_EQ(client.Directory(), kit.Folder("scripts"));
    const std::vector<std::string> lines = {"[SCRIPT DETAILS]",
                                            "Script ID=" + ref,
                                            "Script Description=Opening",
                                            "Starting Box=Main",
                                            "",
                                            "[PLAY MESSAGE BOX=Main]",
                                            "Box Name=Main",
                                            "Follow On Action=TERMINATE",
                                            "",
                                            "[END]"};
    ASSERT_TRUE(
        ask([&](int32_t& i) { return client.StoreScript("Opening", ref, client.Directory(), lines, i); },
            TVPClient::kScriptStored));
    EXPECT_EQ(client.ScriptIdentifier(), ref);
    ASSERT_TRUE(ask([&](int32_t& i) { return client.GetScripts(i); }, TVPClient::kScript));
    EXPECT_EQ(client.ScriptIdentifier(), ref);
    EXPECT_EQ(client.Description(), "Opening");
    std::vector<std::string> withText;
    for (const std::string& l : lines)
        if (!l.empty())
            withText.push_back(l);
    EXPECT_EQ(client.ScriptDetail(), withText);

    ASSERT_TRUE(ask([&](int32_t& i) { return client.AllocatePort(i); }, TVPClient::kConfirmed));
    EXPECT_EQ(client.PortIdentifier(), "V1");

    // The server goes: the client resets and refuses every request but the registration, which
    // waits for a connection.
    kinds.clear();
    kit.Stop();
    ASSERT_TRUE(until([&] { return !client.Connected(); }));
    EXPECT_EQ(kinds.back(), TVPClient::kConnection);
    EXPECT_EQ(client.ReasonCode(), TVPClient::kReasonLost);
    EXPECT_TRUE(client.PortIdentifier().empty());
    EXPECT_FALSE(client.Registered());
    const std::vector<std::function<int32_t()>> requests = {
        [&] { return client.Unregister(id); },
        [&] { return client.AllocatePort(id); },
        [&] { return client.FreePort("V1", id); },
        [&] { return client.GetPhrases(id); },
        [&] { return client.LoadPhrase("V1", "P", id); },
        [&] { return client.PlayPhrase("V1", id); },
        [&] { return client.GetMessages(id); },
        [&] { return client.StoreMessage("M", "d", 1, "", "", id); },
        [&] { return client.PlayTestMessage("V1", "", "", 1, 2, id); },
        [&] { return client.StoreScript("d", ref, "/", lines, id); },
        [&] { return client.DeleteScript(ref, id); },
        [&] { return client.GetScripts(id); },
        [&] { return client.Register("Vel Administrator", id); },
    };
    for (const auto& r : requests) {
        id = 9;
        EXPECT_EQ(r(), 1);
        EXPECT_EQ(id, 0);
    }
}

} // namespace
} // namespace admin
