/*
 * Checks which port TVoicePortList hands out, how clients hold and lose ports, and how the phrase
 * and lookup lists keep their entries. The port tests share a fixture whose list reads live
 * settings, runs on a hand-driven clock and logs into a vector. Choosing a port and giving it to a
 * client are separate steps, and a port stays free until the second.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db_test_support.h"
#include "platform/registry.h"
#include "voiceserver/common/general_procedures.h"
#include "voiceserver/data/settings.h"
#include "voiceserver/data/voice_objects.h"

using namespace voiceserver;

namespace {

class VoicePortsTest : public ::testing::Test {
protected:
    // Each member is built from the one before it, so the declaration order of dir, registry,
    // settings and ports matters.
    VoicePortsTest() : registry(dir.file("registry.txt")), settings(registry), ports(settings) {
        ports.OnLog = [this](std::string_view category, std::string_view text) {
            logged.push_back(std::string(category) + " " + std::string(text));
        };
    }

    TVPort& addStatic(const std::string& portNo) {
        auto port = std::make_unique<TVPort>("prompts/");
        port->PortNo = portNo;
        port->PortID = "ID" + portNo;
        port->Monitored = true;
        port->Static = true;
        port->PortList = &ports;
        // Taken before the move, which empties the pointer; the reference is good for as long as
        // the list keeps the port.
        TVPort& p = *port;
        ports.Add(portNo, std::move(port));
        return p;
    }
    // Allocates the next port to `client` and answers its port number ("" for none).
    std::string take(TClient& client) {
        TVPort* p = ports.AllocatePort();
        if (!p)
            return "";
        // This step occupies the port; AllocatePort on the list only picks one.
        client.AllocatePort(*p);
        return p->PortNo;
    }

    // Time stands still until a test advances it, so availability limits can be hit exactly.
    platform::ManualClock clock;
    platform::ScopedClock useClock{clock};
    platform::db::testing::TempDir dir{"vhbports"};
    platform::Registry registry;
    TApplicationSettings settings;
    TVoicePortList ports;
    std::vector<std::string> logged;
};

} // namespace

TEST_F(VoicePortsTest, RotationStartsAfterTheLastAllocatedPort) {
    addStatic("3001");
    addStatic("3002");
    addStatic("3003");
    {
        TClient first("1");
        EXPECT_EQ(take(first), "3001");
        EXPECT_EQ(take(first), "3002");
        // A zero-based position: 3002 is the second port. It belongs to the list and outlives the
        // client, so the next search begins at 3003 and then wraps to 3001.
        EXPECT_EQ(ports.LastAllocated(), 1);
    } // the client goes, its ports are free again
    TClient client("2");
    EXPECT_EQ(take(client), "3003");
    EXPECT_EQ(take(client), "3001");
    EXPECT_EQ(take(client), "3002");
    EXPECT_EQ(take(client), "");
    EXPECT_EQ(client.Ports.Count(), 3);
}

TEST_F(VoicePortsTest, TerminalTakesTheFirstFreePortEveryTime) {
    settings.PortAllocation = "Terminal";
    addStatic("3001");
    addStatic("3002");
    TClient client("1");
    // No client takes the port between the rounds, so it is still free; rotation would answer 3002
    // the second time.
    for (int round = 0; round < 2; ++round) {
        TVPort* p = ports.AllocatePort();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->PortNo, "3001");
    }
    EXPECT_EQ(take(client), "3001");
    EXPECT_EQ(take(client), "3002");

    settings.PortAllocation = "terminal"; // not the exact text: rotation
    ports.ResetAllocation();
    // Both ports are still held by the client and must be freed, or the calls below would find
    // none.
    ports.StaticPorts().Item(0)->SetClient(nullptr);
    ports.StaticPorts().Item(1)->SetClient(nullptr);
    ports.AllocatePort();
    EXPECT_EQ(ports.AllocatePort()->PortNo, "3002");
}

// Each port is ruled out for a different reason: not yet available, unmonitored, playing, holding
// a call, or dynamic.
TEST_F(VoicePortsTest, PortsThatCannotServeAreSkipped) {
    TVPort& released = addStatic("3001");
    TVPort& unmonitored = addStatic("3002");
    TVPort& busy = addStatic("3003");
    TVPort& withCall = addStatic("3004");
    auto dynamicPort = std::make_unique<TVPort>("");
    dynamicPort->Monitored = true;
    ports.AddDynamic("2000", std::move(dynamicPort));

    released.AvailableFrom = AddMilliseconds(500, platform::nowDateTime());
    unmonitored.Monitored = false;
    busy.PortState = TPortState::psPlaying;
    auto call = std::make_unique<TPortCall>();
    call->CallID = "77";
    withCall.Calls.Add("77", std::move(call));

    EXPECT_EQ(ports.AllocatePort(), nullptr);
    // Only the leftover call is logged; the other ports are passed over silently.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "COMMS \"Allocate Port Error\",\"Port still has active call\".Port \"3004\","
                         "Device \"ID3004\",CallID \"77\"");
    EXPECT_EQ(ports.Count(), 5);
    // The four static ports and the dynamic one make five; only 3002 is unmonitored.
    EXPECT_EQ(ports.MonitoredCount(), 4);

    // Brings the clock exactly to AvailableFrom, which already counts as available.
    clock.advance(500);
    EXPECT_EQ(ports.AllocatePort(), &released);

    ports.Restarting = true;
    logged.clear();
    EXPECT_EQ(ports.AllocatePort(), nullptr);
    // The restart check comes before the ports are looked at, so the line about 3004's call is not
    // repeated.
    EXPECT_EQ(logged, (std::vector<std::string>{"COMMS \"Allocate Port Error\",\"System is restarting\"."}));
}

TEST_F(VoicePortsTest, ClearingFreesPortsAndReleasesThemFromClients) {
    TClient client("1");
    addStatic("3001");
    addStatic("3002");
    EXPECT_EQ(take(client), "3001");
    // The constructor's prefix is joined to the file names as it stands, so it has to end in a
    // slash.
    EXPECT_EQ(
        ports.StaticPorts().Item(0)->RecordingPrompts,
        (std::vector<std::string>{"prompts/PRecrded.wav", "prompts/ConfirmP.wav", "prompts/RerecrdP.wav",
                                  "prompts/ReviewP.wav", "prompts/AbortP.wav"}));
    ports.Clear();
    EXPECT_EQ(ports.Count(), 0);
    EXPECT_EQ(ports.StaticPorts().Count(), 0);
    // The client outlives its port here, so Clear must also take the port off the client's list,
    // or a dangling entry would remain.
    EXPECT_EQ(client.Ports.Count(), 0);
}

TEST(PhraseList, ClearingTheUserPartLeavesSystemPhrases) {
    TPhraseList phrases;
    auto phrase = [](const char* ref, TPhraseKind kind, const char* search) {
        auto p = std::make_unique<TPhrase>();
        p->UniqueRef = ref;
        p->Kind = kind;
        p->SearchRef = search;
        return p;
    };
    phrases.AddSystemPhrase(phrase("SYS000001", TPhraseKind::System, "one"));
    phrases.AddSystemPhrase(phrase("SYS000002", TPhraseKind::System, ""));
    phrases.AddUserPhrase(phrase("PHR000001", TPhraseKind::User, ""));
    phrases.AddUserPhrase(phrase("PHR000002", TPhraseKind::User, ""));
    EXPECT_EQ(phrases.Count(), 4);
    // Four phrases but one entry: a phrase with an empty SearchRef is left off the search list.
    EXPECT_EQ(phrases.SearchList.Count(), 1);

    phrases.UserPart.Clear();
    EXPECT_EQ(phrases.Count(), 2);
    EXPECT_EQ(phrases.UserPart.Count(), 0);
    EXPECT_EQ(phrases.SystemPart.Count(), 2);
    EXPECT_EQ(phrases.SearchList.Find("ONE"), 0);
    EXPECT_EQ(phrases.ByRef("phr000001"), nullptr);

    // Deleting from the system part takes the phrase off the search list as well.
    std::unique_ptr<TPhrase> taken = phrases.SystemPart.Delete(phrases.SystemPart.Find("SYS000001"));
    // Delete hands ownership to the caller, so the phrase can still be read after the lists have
    // dropped it.
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->SearchRef, "one");
    EXPECT_EQ(phrases.SearchList.Count(), 0);
    EXPECT_EQ(phrases.Count(), 1);
}

TEST(StaticLookupList, UpperCasedSortedAndFoundInAnyCase) {
    TStaticLookupList list;
    for (const char* text : {"ABC", "zed", "Mid", "abc"})
        list.Add(text);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list[0], "ABC");
    // Duplicates are kept: "ABC" and "abc" become two equal entries at 0 and 1, which puts "MID"
    // at 2 and "ZED" at 3.
    EXPECT_EQ(list[2], "MID");
    EXPECT_EQ(list[3], "ZED");
    EXPECT_EQ(list.IndexOf("mid"), 2);
    // Either of the two equal entries may be found, so no exact index is expected.
    EXPECT_NE(list.IndexOf("abc"), -1);
    EXPECT_EQ(list.IndexOf("none"), -1);
}
