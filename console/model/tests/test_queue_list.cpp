/*
 * Checks that a TQueuesList keeps its queues, their waiting calls and their list-box lines in
 * step. A call enters through AddCall with its delivery queue's reference and must then appear in
 * that queue's Calls as well as in the shared AllQueues() totals. The fixture's fake views, window
 * and links record repaints and rings so that the tests can count them. Settings and colours are
 * prepared on the context before the list is built on it, and the list is dropped before the
 * context. The status image table needs none of this and works on bare TQueueObject values.
 */
#include "console/model/queue_list.h"

#include <memory>

#include "call_model_fixture.h"

namespace console::testing {
namespace {

class QueueListTest : public CallModelTest {
protected:
    void SetUp() override {
        CallModelTest::SetUp();
        views[WindowList::CallList].colour = 0x00FFFFFF;
        context.G_Operator_Registry->DisplayQueues = true;
        context.G_Operator_Registry->QueueCallColours.AddColour("QUEB", 0x00FFFFFF).Colour = 0x00123456;
        queues = std::make_unique<TQueuesList>(context);
        // The totals line is put in by hand, so each line count below is one higher than the
        // number of displayed queues.
        lines(WindowList::QueuesListBox).Add(std::make_unique<TQueueLine>(&queues->AllQueues()));
    }
    void TearDown() override {
        queues.reset();
        CallModelTest::TearDown();
    }
    // The caller owns the result until AddCall accepts it; after a refusal the call is still the
    // caller's to free.
    TCallObject* makeCall(int32_t id, const std::string& delivery, const std::string& arrival = "") {
        auto* call = new TCallObject;
        call->IPCallID = id;
        call->DeliveryQueueRef = delivery;
        call->ArrivalQueueRef = arrival;
        call->CallQueuedTime = 42;
        return call;
    }
    std::unique_ptr<TQueuesList> queues;
};

TEST_F(QueueListTest, QueuesNeedANameAndGetTheirColourAndLine) {
    EXPECT_EQ(queues->AddQueue("QUEA", "  ", 11, "Logged In"), nullptr);
    EXPECT_EQ(queues->Count(), 0);
    TQueueObject* a = queues->AddQueue("QUEA", "Sales", 11, "Logged In");
    TQueueObject* b = queues->AddQueue("QUEB", "Support", 6, "Logged Out");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Colour.Colour, 0x00FFFFFF); // the queued-calls list's colour
    EXPECT_EQ(b->Colour.Colour, 0x00123456); // its "Queue Call Colours" entry
    EXPECT_EQ(b->Colour.Name, "QUEB");
    EXPECT_EQ(lines(WindowList::QueuesListBox).Count(), 3);

    // With the display switched off a queue is still kept and counted but gets no line: three
    // queues, and still three lines, the totals plus QUEA and QUEB.
    context.G_Operator_Registry->DisplayQueues = false;
    ASSERT_NE(queues->AddQueue("QUEC", "Billing", 1, "Logged In"), nullptr);
    EXPECT_EQ(lines(WindowList::QueuesListBox).Count(), 3);
    EXPECT_EQ(queues->Count(), 3);

    EXPECT_TRUE(queues->DeleteQueue("QUEA"));
    EXPECT_FALSE(queues->DeleteQueue("QUEA"));
    EXPECT_EQ(queues->LineOf(a), -1);
}

TEST_F(QueueListTest, ACallForAnUnknownQueueIsRefused) {
    queues->AddQueue("QUEA", "Sales", 11, "Logged In");
    std::unique_ptr<TCallObject> call(makeCall(5, "QUEX"));
    EXPECT_FALSE(queues->AddCall("QUEX", call.get()));
    EXPECT_EQ(queues->AllQueues().Calls.Count(), 0);
    EXPECT_EQ(queues->FindCall(5), nullptr);
}

TEST_F(QueueListTest, ACallIsPaintedInItsArrivalQueuesColourAndCountedInItsDeliveryQueue) {
    TQueueObject* a = queues->AddQueue("QUEA", "Sales", 11, "Logged In");
    TQueueObject* b = queues->AddQueue("QUEB", "Support", 6, "Logged In");
    // The call waits in QUEA but came in through QUEB. QueueColour points straight at the arrival
    // queue's Colour member, not at a copy, while QueueType 11 comes from the delivery queue (QUEB
    // has 6).
    TCallObject* call = makeCall(5, "QUEA", "QUEB");
    ASSERT_TRUE(queues->AddCall("QUEA", call));
    EXPECT_EQ(call->QueueColour, &b->Colour);
    EXPECT_EQ(call->QueueType, 11);
    EXPECT_EQ(a->Calls.Count(), 1);
    EXPECT_EQ(b->Calls.Count(), 0);
    EXPECT_EQ(queues->FindCall(5), call);

    TCallObject* unknownArrival = makeCall(6, "QUEA", "QUEZ");
    ASSERT_TRUE(queues->AddCall("QUEA", unknownArrival));
    EXPECT_EQ(unknownArrival->QueueColour, &a->Colour);
    EXPECT_EQ(queues->AllQueues().Calls.Count(), 2);

    // The call is named by its ID and queue reference. It leaves the queue and can no longer be
    // found through the list: two waiting calls become one.
    queues->DeleteCall("QUEA", nullptr, 5);
    EXPECT_EQ(queues->FindCall(5), nullptr);
    EXPECT_EQ(a->Calls.Count(), 1);
    queues->DeleteCall("", nullptr, 6); // neither queue nor reference: nothing happens
    EXPECT_EQ(a->Calls.Count(), 1);
}

TEST_F(QueueListTest, OnlyTheFirstWaitingCallRestartsTheRing) {
    queues->AddQueue("QUEA", "Sales", 11, "Logged In");
    context.G_TimeThread = std::make_unique<TTimeThread>(&loop);
    queues->AddCall("QUEA", makeCall(1, "QUEA"));
    queues->AddCall("QUEA", makeCall(2, "QUEA"));
    // Call 1 finds nothing waiting and causes one stop, one start and one ring; call 2 joins it
    // and adds none of these.
    EXPECT_EQ(window.ringsPlayed, 1);
    EXPECT_EQ(links.ringStops, 1);
    EXPECT_EQ(links.ringStarts, 1);
    EXPECT_EQ(context.G_TimeThread->Timers().Count(), 2);
    // The queues' lines were repainted for each call.
    EXPECT_FALSE(views[WindowList::QueuesListBox].invalidated.empty());

    queues->DeleteCall("QUEA", nullptr, 1);
    queues->DeleteCall("QUEA", nullptr, 2);
    // Nothing waits after the two deletions, so call 3 counts as a first call again and the ring
    // total goes from 1 to 2.
    queues->AddCall("QUEA", makeCall(3, "QUEA"));
    EXPECT_EQ(window.ringsPlayed, 2);
}

TEST_F(QueueListTest, WaitingCallsKeepPriorityOrderAcrossQueues) {
    queues->AddQueue("QUEA", "Sales", 11, "Logged In");
    queues->AddQueue("QUEB", "Support", 11, "Logged In");
    // Lower priority numbers go first and equal ones keep their arrival order: 5, 3, 5, 1 for
    // calls 1 to 4 give 4, 2, 1, 3. Odd IDs go to QUEA and even ones to QUEB, so the order has to
    // hold across both.
    const std::pair<int32_t, int32_t> calls[] = {{1, 5}, {2, 3}, {3, 5}, {4, 1}};
    for (auto [id, priority] : calls) {
        TCallObject* call = makeCall(id, id % 2 ? "QUEA" : "QUEB");
        call->SetCallPriority(priority);
        queues->AddCall(call->DeliveryQueueRef, call);
    }
    std::vector<int32_t> order;
    for (int i = 0; i < queues->AllQueues().Calls.Count(); ++i)
        order.push_back(queues->AllQueues().Calls.Items(i)->IPCallID);
    EXPECT_EQ(order, (std::vector<int32_t>{4, 2, 1, 3}));

    // A call whose priority changed while waiting is still found and removed.
    queues->FindCall(2)->SetCallPriority(50);
    // The new priority does not move the call: 50 would sort last, yet it stays at index 1. A
    // lookup that relied on the sort order could miss it.
    EXPECT_EQ(queues->AllQueues().Calls.IndexOfCallID(2), 1);
    queues->DeleteCall("QUEB", nullptr, 2);
    EXPECT_EQ(queues->FindCall(2), nullptr);
    EXPECT_EQ(queues->AllQueues().Calls.Count(), 3);
    EXPECT_EQ(queues->FindQueue("QUEB")->Calls.Count(), 1);
}

TEST_F(QueueListTest, CountsRepaintOnlyWhenTheyChange) {
    queues->AddQueue("QUEA", "Sales", 11, "Logged In");
    queues->AddQueue("QUEB", "Support", 11, "Logged In");
    agent::TQDXWallboardQueue record;
    record.QueueReference = "QUEA";
    // The queue keeps only the first three counters; the 9s would show if any of the others got
    // in.
    record.Counters = {4, 1, 2, 9, 9, 9, 9};
    auto& invalidated = views[WindowList::QueuesListBox].invalidated;
    queues->UpdateQueueCounts(record);
    EXPECT_EQ(queues->FindQueue("QUEA")->Counters, (std::array<int32_t, 3>{4, 1, 2}));
    EXPECT_EQ(invalidated.size(), 2u);
    queues->UpdateQueueCounts(record);
    EXPECT_EQ(invalidated.size(), 2u);

    record.QueueReference = "QUEB";
    // The totals add up the queues: 4 from QUEA and 3 from QUEB make 7.
    record.Counters[0] = 3;
    queues->UpdateQueueCounts(record);
    EXPECT_EQ(queues->AllQueues().Counters[0], 7);
}

TEST_F(QueueListTest, DeletingAQueueOrClearingAllTakesItsCallsWithIt) {
    queues->AddQueue("QUEA", "Sales", 11, "Logged In");
    queues->AddQueue("QUEB", "Support", 11, "Logged In");
    queues->AddCall("QUEA", makeCall(1, "QUEA"));
    queues->AddCall("QUEB", makeCall(2, "QUEB"));
    EXPECT_TRUE(queues->DeleteQueue("QUEA"));
    EXPECT_EQ(queues->FindCall(1), nullptr);
    EXPECT_NE(queues->FindCall(2), nullptr);
    EXPECT_TRUE(queues->ClearAll());
    EXPECT_EQ(queues->Count(), 0);
    EXPECT_EQ(queues->AllQueues().Calls.Count(), 0);
    EXPECT_EQ(queues->AllQueues().Counters[0], 0);
    EXPECT_EQ(lines(WindowList::QueuesListBox).Count(), 1); // the totals line stays
}

TEST(QueueObjectTest, StatusImages) {
    // Status 0 gives 4 and status 2 gives 3 whatever the type. Status 3 picks by type: 6 gives 7,
    // 11 gives 6, 1 gives 5. The other statuses tried (1, -1, 9) go by the type alone: 6 gives 2,
    // 11 gives 0, 1 gives 1.
    struct Case {
        int32_t status, type, image;
    } cases[] = {{0, 6, 4},  {0, 11, 4}, {0, 1, 4}, {2, 6, 3},  {2, 1, 3},  {3, 6, 7},
                 {3, 11, 6}, {3, 1, 5},  {1, 6, 2}, {1, 11, 0}, {-1, 1, 1}, {9, 11, 0}};
    for (const Case& c : cases) {
        TQueueObject queue("Q", "Queue", 0);
        queue.QueueStatus = c.status;
        queue.QueueType = c.type;
        EXPECT_EQ(queue.GetStatusImageIndex(), c.image) << c.status << "/" << c.type;
    }
}

} // namespace
} // namespace console::testing
