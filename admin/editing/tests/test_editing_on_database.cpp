// The editing routines on graphs that databases built from the schema scripts load and save:
// template breaks with references from the logging database, and voice-mail overflows kept
// through saves and reloads.
#include <string>

#include "../../master/tests/master_fixture.h"
#include "admin/editing/overflow_editing.h"
#include "admin/editing/queue_editor_routines.h"
#include "platform/clock.h"
#include "platform/ui_views.h"

namespace admin::testing {
namespace {

platform::TDateTime at(int hour, int minute) {
    return platform::encodeDateTime({1899, 12, 30, hour, minute, 0, 0});
}

class AdminEditingOnDatabase : public AdminMasterTest {};

TEST_P(AdminEditingOnDatabase, ABreakJoinsTheEntryOfItsDayOrDateMadeWhenMissing) {
    TQDXQueueDetails queue;
    queue.QueueRef = " Q00000001 ";
    TBreakHoursTemplateItem item;
    item.BreakType = "DAY";
    item.DayDesc = " Tuesday ";
    item.FromTime = at(10, 0);
    item.ToTime = at(11, 0);
    item.ReasonRef = " R1 ";
    item.Destination = " 2001 ";
    item.DestType = "RDEV";
    ASSERT_TRUE(ApplyQueueBreak(master_, queue, item));
    item.FromTime = at(12, 0);
    item.ToTime = at(13, 0);
    ASSERT_TRUE(ApplyQueueBreak(master_, queue, item));
    item.FromTime = at(10, 30); // overlaps the first: refused, though the name is padded
    EXPECT_FALSE(ApplyQueueBreak(master_, queue, item));
    ASSERT_EQ(queue.BreakHours->Count(), 1);
    const TQDXOutOfHour* tuesday = queue.BreakHours->Items(0);
    EXPECT_EQ(tuesday->EntryType, "DAY");
    EXPECT_EQ(tuesday->DayType, 2);
    EXPECT_EQ(tuesday->DayDesc, "Tuesday");
    EXPECT_EQ(tuesday->QueueRef, "Q00000001");
    EXPECT_EQ(tuesday->BHRef.size(), 9u);
    EXPECT_NE(tuesday->BHRef, "UNIQUE_FA");
    ASSERT_EQ(tuesday->Details.Count(), 2);
    const TQDXOutOfHourDetails* first = tuesday->Details.Items(0);
    EXPECT_EQ(first->BHRef, tuesday->BHRef);
    EXPECT_NE(first->BHIRef, tuesday->Details.Items(1)->BHIRef);
    EXPECT_EQ(first->ReasonRef, "R1");
    EXPECT_EQ(first->Destination, "2001");
    EXPECT_EQ(first->DestinationType, "RDEV");

    // A date break gets an entry of its own, found by the calendar date.
    item.BreakType = "DATE";
    item.BreakDate = platform::encodeDateTime({2026, 12, 24, 15, 30, 0, 0});
    ASSERT_TRUE(ApplyQueueBreak(master_, queue, item));
    ASSERT_EQ(queue.BreakHours->Count(), 2);
    EXPECT_EQ(queue.BreakHours->Items(1)->EntryType, "DATE");
    EXPECT_EQ(FindOutOfHourByDate(queue, platform::encodeDateTime({2026, 12, 24, 8, 0, 0, 0})),
              queue.BreakHours->Items(1));
    EXPECT_FALSE(ApplyQueueBreak(master_, queue, item)); // the same times again: refused
}

TEST_P(AdminEditingOnDatabase, AVoiceMailOverflowStaysVoiceMailThroughSavesAndReloads) {
    loadScript("SITE.QDX");
    platform::ui::ReportView list("OverflowListView");
    list.setColumns({{"Overflow Type"}, {"Destination Type"}, {"Destination"}, {"Data"}});
    int32_t status = 1;
    auto graph = std::make_unique<TQDXStaticDetails>();
    master_.LoadStaticDetails(*graph, status);
    ASSERT_EQ(status, 0);
    TQDXQueueDetails* queue = graph->Queues.FindByRef("QUE000002");
    ASSERT_NE(queue, nullptr);
    FillOverflowListView(list, *queue->Overflows, *graph);
    // Chosen in the editor: the destination combo is then empty.
    const int row = FindOverflowRow(list, "Max Calls");
    ASSERT_GE(row, 0);
    list.setCell(row, 1, "Voice mail");
    list.setCell(row, 2, "");
    ReadQueueOverflowsFromListView(*graph, list, *queue);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        master_.SaveStaticDetails(*graph, status);
        ASSERT_EQ(status, 0);
        graph = std::make_unique<TQDXStaticDetails>();
        master_.LoadStaticDetails(*graph, status);
        ASSERT_EQ(status, 0);
        queue = graph->Queues.FindByRef("QUE000002");
        ASSERT_NE(queue, nullptr);
        FillOverflowListView(list, *queue->Overflows, *graph);
        EXPECT_EQ(GetOverflowColumn(list, "Max Calls", 1), "Voice mail");
        EXPECT_EQ(GetOverflowColumn(list, "Max Calls", 3), "12");
        ReadQueueOverflowsFromListView(*graph, list, *queue); // the save of an unchanged page
    }
    // Stored as the other programs read it.
    EXPECT_EQ(snapshot()["queue_overflow_details"],
              (std::vector<std::string>{"QUE000001|OFMWL|QUE000001OFMWL|RQUE|QUE000002|90|",
                                        "QUE000001|OFNSV|QUE000001OFNSV|RDEV|2001|0|",
                                        "QUE000002|OFMQL|QUE000002OFMQL|None|None|12|"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, AdminEditingOnDatabase, ::testing::Values(Engine::SQLite), engineName);

} // namespace
} // namespace admin::testing
