// Template breaks applied with references from a logging database.
#include <string>

#include "../../master/tests/master_fixture.h"
#include "admin/queue_editor_routines.h"
#include "platform/clock.h"

namespace admin::testing {
namespace {

// Builds times on 30 December 1899, day zero of the TDateTime convention, so that a value carries
// a time of day and no date. The one test feeds such times to ApplyQueueBreak, reusing a single
// queue and template item, so each check depends on the calls before it: two Tuesday breaks share
// an entry, an overlapping one is refused, and a date break opens a second entry.
platform::TDateTime at(int hour, int minute) {
    return platform::encodeDateTime({1899, 12, 30, hour, minute, 0, 0});
}

class AdminBreakReferences : public AdminMasterTest {};

TEST_P(AdminBreakReferences, ABreakJoinsTheEntryOfItsDayOrDateMadeWhenMissing) {
    TQDXQueueDetails queue;
    // The reference, day name, reason and destination carry blanks here; the checks below expect
    // them stored trimmed.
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
    // ToTime is still 13:00, so the span is 10:30 to 13:00 and covers the second break as well.
    item.FromTime = at(10, 30); // overlaps the first: refused, though the name is padded
    EXPECT_FALSE(ApplyQueueBreak(master_, queue, item));
    ASSERT_EQ(queue.BreakHours->Count(), 1);
    const TQDXOutOfHour* tuesday = queue.BreakHours->Items(0);
    EXPECT_EQ(tuesday->EntryType, "DAY");
    EXPECT_EQ(tuesday->DayType, 2);
    EXPECT_EQ(tuesday->DayDesc, "Tuesday");
    EXPECT_EQ(tuesday->QueueRef, "Q00000001");
    EXPECT_EQ(tuesday->BHRef.size(), 9u);
    // This text is nine characters long too, so the size check above would let it through.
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
    // The item still runs from 10:30 to 13:00, which Tuesday refused; it is taken here because the
    // date has its own entry. The lookup below asks for 08:00 on the same day, so the 15:30 must
    // not matter.
    item.BreakDate = platform::encodeDateTime({2026, 12, 24, 15, 30, 0, 0});
    ASSERT_TRUE(ApplyQueueBreak(master_, queue, item));
    ASSERT_EQ(queue.BreakHours->Count(), 2);
    EXPECT_EQ(queue.BreakHours->Items(1)->EntryType, "DATE");
    EXPECT_EQ(FindOutOfHourByDate(queue, platform::encodeDateTime({2026, 12, 24, 8, 0, 0, 0})),
              queue.BreakHours->Items(1));
    EXPECT_FALSE(ApplyQueueBreak(master_, queue, item)); // the same times again: refused
}

INSTANTIATE_TEST_SUITE_P(Engines, AdminBreakReferences, ::testing::Values(Engine::SQLite), engineName);

} // namespace
} // namespace admin::testing
