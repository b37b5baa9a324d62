#include <gtest/gtest.h>

#include <string>

#include "platform/loop.h"
#include "wallboard/queue_lists.h"

namespace wallboard {
namespace {

serverlink::TQDXQueueDetails queue(const std::string& ref, const std::string& name, int32_t type) {
    serverlink::TQDXQueueDetails d;
    d.QueueReference = ref;
    d.QueueName = name;
    d.FirstQueueValue = type;
    return d;
}

serverlink::TQDXAgentDetails agent(const std::string& ref, const std::string& name) {
    serverlink::TQDXAgentDetails d;
    d.AgentReference = ref;
    d.LoginName = name;
    d.FullName = name + " Full";
    d.Password.assign("secret");
    return d;
}

serverlink::TQDXCallDeliveryDetails delivery(const std::string& ref, int32_t averageWait) {
    serverlink::TQDXCallDeliveryDetails r;
    r.Unique_Ref = ref;
    r.Average_Wait = averageWait;
    return r;
}

class WallboardListsTest : public ::testing::Test {
protected:
    platform::PollLoop loop;
    TListServices services{&loop, nullptr, nullptr, nullptr};
    TSumUpRows rows{services};
    serverlink::TQDXAgentOptions userOptions;
    TQInfoList queues{services};
    TAgentInfoList users{services};
    void SetUp() override { queues.SetSumUps(&rows, &userOptions); }
};

TEST_F(WallboardListsTest, AQueueSentAgainIsUpdatedInPlace) {
    queues.AddACDQueue(queue("Q1", "Sales", 1));
    TDefaultQueueInfo* first = queues.GetDefaultInfoFromRef("q1");
    ASSERT_NE(first, nullptr);
    auto again = queue("Q1", "Sales East", 12);
    // The details carry the blocks in their own order: [1] is Average Wait Time, [10] Longest Ringing.
    again.Thresholds[1] = {30, 4, 5, true, false};
    again.Thresholds[10] = {90, 6, 7, false, true};
    queues.AddACDQueue(again);
    EXPECT_EQ(queues.Count(), 1);
    EXPECT_EQ(queues.ACDQueues.Count(), 1);
    EXPECT_EQ(queues.GetDefaultInfoFromRef("Q1"), first);
    EXPECT_EQ(first->QueueName, "Sales East");
    EXPECT_EQ(first->QueueType, 12);
    EXPECT_EQ(first->AverageWaitTimeAlarm.Threshold, 30);
    EXPECT_EQ(first->AverageWaitTimeAlarm.AlarmFontColour, 4);
    EXPECT_EQ(first->AverageWaitTimeAlarm.BackgroundColour, 5);
    EXPECT_TRUE(first->AverageWaitTimeAlarm.FlashOnWarning);
    EXPECT_FALSE(first->AverageWaitTimeAlarm.RaiseWarning);
    EXPECT_EQ(first->LongestRingingAlarm.Threshold, 90);
    EXPECT_TRUE(first->LongestRingingAlarm.RaiseWarning);
    EXPECT_EQ(first->CallsWaitingAlarm.BackgroundColour, 0); // sent as 0 by these details
}

TEST_F(WallboardListsTest, EachKindGoesToItsSubList) {
    struct TCase {
        int32_t type;
        TOwningKeyedList<TDefaultQueueInfo>* list;
    } cases[] = {{1, &queues.ACDQueues},      {12, &queues.ACDQueues},  {6, &queues.ConsoleQueues},
                 {11, &queues.ConsoleQueues}, {3, &queues.VoiceQueues}, {8, &queues.DataQueues},
                 {5, &queues.AppQueues}};
    int n = 0;
    for (const auto& c : cases) {
        const std::string ref = "Q" + std::to_string(++n);
        queues.AddQueue(queue(ref, "name", c.type));
        EXPECT_NE(c.list->FindRecord(ref), nullptr) << c.type;
    }
    queues.AddQueue(queue("QX", "service", 7)); // no list for this type
    EXPECT_EQ(queues.Count(), n);
    EXPECT_EQ(queues.GetDefaultInfoFromRef("QX"), nullptr);
    queues.ClearAll();
    EXPECT_EQ(queues.Count() + queues.ACDQueues.Count() + queues.AppQueues.Count(), 0);
}

TEST_F(WallboardListsTest, SumUpRowsFollowTheUsersOptions) {
    EXPECT_EQ(queues.GetDefaultInfoFromRef("All ACD Queues"), nullptr);
    userOptions.QDX_Ind = true;
    EXPECT_EQ(queues.GetDefaultInfoFromRef("All ACD Queues"), &rows.AllACDQueues());
    userOptions.Console_Ind = userOptions.Voice_Ind = true;
    EXPECT_EQ(queues.GetDefaultInfoFromRef("Entire System"), nullptr); // three of four
    EXPECT_EQ(queues.GetDefaultInfoFromRef("All Voice Sessions"), &rows.AllVoiceSessions());
    userOptions.Web_Ind = true;
    EXPECT_EQ(queues.GetDefaultInfoFromRef("Entire System"), &rows.EntireSystem());
    EXPECT_EQ(queues.GetDefaultInfoFromRef("All Web Queues"), &rows.AllWebQueues());
    EXPECT_EQ(queues.GetDefaultInfoFromRef("Nowhere"), nullptr);
    EXPECT_EQ(rows.EntireSystem().QueueRef, "Entire System");
    EXPECT_EQ(rows.EntireSystem().QueueType, 0);
    EXPECT_EQ(rows.EntireSystem().CallsWaitingAlarm.BackgroundColour, kClRed);
}

TEST_F(WallboardListsTest, SumUpsAddMeansAndMaximaAndStartAfreshAfterAClear) {
    TConsolidatedCallDeliveryDetails& row = rows.AllACDQueues();
    auto a = delivery("Q1", 30);
    a.Waiting_Calls = 2, a.Longest_Alerting = 9, a.Longest_Waiting_Call = 40, a.Calls_Breached_SLA = 1;
    row.AddToSumups(a);
    row.AddToSumups(delivery("Q2", 0));
    auto b = delivery("Q3", 60);
    b.Waiting_Calls = 3, b.Longest_Alerting = 5, b.Longest_Waiting_Call = 70, b.Abs_GoS2 = 4;
    row.AddToSumups(b);
    EXPECT_EQ(row.WallboardQueue.Average_Wait, 45); // the zero does not count
    EXPECT_EQ(row.WaitAverageCount, 2);
    EXPECT_EQ(row.WallboardQueue.Waiting_Calls, 5);
    EXPECT_EQ(row.WallboardQueue.Longest_Alerting_Time, 9);
    EXPECT_EQ(row.WallboardQueue.Longest_Wait_Call, 70);
    EXPECT_EQ(row.CallDeliveryDetails.Calls_Breached_SLA, 1);
    EXPECT_EQ(row.CallDeliveryDetails.Abs_GoS2, 1); // a percentage: the mean (4 / 3), no calls answered

    rows.ClearAll();
    EXPECT_EQ(row.WallboardQueue.Waiting_Calls, 0);
    row.AddToSumups(delivery("Q1", 10));
    auto c = delivery("Q1", 15);
    c.Longest_Waiting_Call = 3;
    row.AddToSumups(c);
    EXPECT_EQ(row.WallboardQueue.Average_Wait, 12); // (10 + 15) / 2, truncated
    EXPECT_EQ(row.WallboardQueue.Longest_Wait_Call, 3);
    EXPECT_EQ(row.MaxLongestAlerting, 0);
}

TEST_F(WallboardListsTest, AMovedUserStaysListedAndIsFreedOnce) {
    users.AddAgent(agent("U1", "ALICE"));
    users.AddConsoleAgent(agent("U2", "BOB"));
    users.AddAgent(agent("U3", "CAROL"));
    ASSERT_EQ(users.ACDAgents.Count(), 2);
    ASSERT_EQ(users.ConsoleAgents.Count(), 1);
    TDefaultAgent* alice = users.FindAgent("u1");
    ASSERT_NE(alice, nullptr);
    EXPECT_EQ(alice->FullName, "ALICE Full");
    EXPECT_TRUE(alice->Password.view().empty()); // the wallboard keeps no password

    serverlink::TQDXAgentOptions wall;
    wall.AgentReference = "U1";
    wall.Wallboard_Ind = wall.Web_Ind = true;
    EXPECT_EQ(users.ApplyAgentOptions(wall), alice);
    serverlink::TQDXAgentOptions web;
    web.AgentReference = "U2";
    web.Web_Ind = true;
    users.ApplyAgentOptions(web);
    serverlink::TQDXAgentOptions nobody;
    nobody.AgentReference = "U9";
    EXPECT_EQ(users.ApplyAgentOptions(nobody), nullptr);

    EXPECT_EQ(users.FindAgent("U1"), alice);
    EXPECT_EQ(users.WallboardAgents.FindRecord("U1"), alice);
    EXPECT_EQ(users.ACDAgents.FindRecord("U1"), nullptr);
    EXPECT_TRUE(alice->AgentOptions.Wallboard_Ind);
    EXPECT_NE(users.WebAgents.FindRecord("U2"), nullptr);
    EXPECT_EQ(users.ConsoleAgents.Count(), 0);
    EXPECT_EQ(users.ACDAgents.Count(), 1);
    users.ClearAll(); // AddressSanitizer sees a second free, the leak check a lost one
    EXPECT_EQ(users.Count() + users.WallboardAgents.Count() + users.WebAgents.Count(), 0);
}

} // namespace
} // namespace wallboard
