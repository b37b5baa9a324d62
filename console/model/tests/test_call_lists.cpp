/*
 * Exercises the queued, current and held call lists through the free functions that add, find,
 * delete and clear lines. Calls stay owned by the fixture, while a line is linked to its call and
 * then handed over to a list, so both sides hold a bare pointer to the other. The lists are
 * emptied before the calls go. Results are read from the list boxes, the log text and counters
 * kept by the base fixture. The last two tests need no fixture and work on plain strings.
 */
#include "console/model/call_lists.h"

#include <memory>
#include <vector>

#include "call_model_fixture.h"

namespace console::testing {
namespace {

class CallListsTest : public CallModelTest {
protected:
    // The returned reference stays good while more calls are made, because growing the vector
    // moves the pointers and not the calls. calls[0] is the first call made, whatever its ID.
    TCallObject& makeCall(int32_t id, int32_t priority = 0) {
        calls.push_back(std::make_unique<TCallObject>());
        TCallObject& call = *calls.back();
        call.IPCallID = id;
        call.SetCallPriority(priority);
        return call;
    }
    std::unique_ptr<TCallDisplayObject> lineFor(TCallObject& call) {
        auto line = std::make_unique<TCallDisplayObject>();
        line->Link(&call);
        // The line carries its own copy of the ID, so it can still be found when its call is
        // already gone.
        line->IPCallID = call.IPCallID;
        return line;
    }
    std::unique_ptr<THeldCallDisplayObject> heldLineFor(TCallObject& call) {
        auto line = std::make_unique<THeldCallDisplayObject>();
        line->Link(&call);
        line->IPCallID = call.IPCallID;
        return line;
    }
    void TearDown() override {
        GP_CLClearList(WindowList::CallList);
        GP_CLClearList(WindowList::CurrentCallList);
        GP_HLClearList(WindowList::HoldQueueList);
        CallModelTest::TearDown();
    }
    std::vector<std::unique_ptr<TCallObject>> calls;
};

TEST_F(CallListsTest, QueuedLinesKeepSortOrderAndEqualKeysGoBeforeTheirEqual) {
    // Insert positions as the search reports them: -1 for an empty list and for a greatest key.
    EXPECT_EQ(GP_CLAddNewCall(WindowList::CallList, lineFor(makeCall(1, 5))), -1);
    EXPECT_EQ(GP_CLAddNewCall(WindowList::CallList, lineFor(makeCall(2, 9))), -1);
    EXPECT_EQ(GP_CLAddNewCall(WindowList::CallList, lineFor(makeCall(3, 1))), 0);
    // By priority the list holds 1, 5, 9 at this point, so 7 goes in at index 2, in front of the
    // 9.
    EXPECT_EQ(GP_CLAddNewCall(WindowList::CallList, lineFor(makeCall(4, 7))), 2);
    EXPECT_EQ(lineIDs(WindowList::CallList), (std::vector<int32_t>{3, 1, 4, 2}));
    EXPECT_TRUE(logged(R"("GP_CLAddNewCall","Position:2","Added Queue Call IPID : 4")"));

    // A key equal to an existing one is placed before it.
    TCallObject& probe = makeCall(9, 7);
    const std::string key = lineAt<TCallDisplayObject>(WindowList::CallList, 2)->Call->GetSortKey();
    EXPECT_EQ(InsertPosition(key, WindowList::CallList), 2);
    EXPECT_EQ(InsertPosition(probe.GetSortKey(), WindowList::CallList), 3); // newer: after the older 7
}

TEST_F(CallListsTest, CurrentCallsKeepArrivalOrderAndResetTheSearchWhenEmptyOrFirstFilled) {
    // Priority 9 comes before priority 1 here, so an order by priority would give 2, 1 and not the
    // arrival order.
    GP_CLAddNewCall(WindowList::CurrentCallList, lineFor(makeCall(1, 9)));
    GP_CLAddNewCall(WindowList::CurrentCallList, lineFor(makeCall(2, 1)));
    EXPECT_EQ(lineIDs(WindowList::CurrentCallList), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(links.resetSearches, 1);
    EXPECT_TRUE(GP_CLDeleteCall(WindowList::CurrentCallList, 1));
    // One line is left, so this delete adds no reset; the next one empties the list and brings the
    // count to 2.
    EXPECT_EQ(links.resetSearches, 1);
    EXPECT_EQ(calls[0]->DisplayObject, nullptr);
    EXPECT_TRUE(GP_CLDeleteCall(WindowList::CurrentCallList, 2));
    EXPECT_EQ(links.resetSearches, 2);
    EXPECT_TRUE(logged(R"("GP_CLDeleteCall","Remove call from list:CurrentCallList","IP Call ID:2")"));
}

TEST_F(CallListsTest, DeletingACallWithoutALineChangesNothing) {
    GP_CLAddNewCall(WindowList::CallList, lineFor(makeCall(1)));
    EXPECT_FALSE(GP_CLDeleteCall(WindowList::CallList, 77));
    EXPECT_EQ(lines(WindowList::CallList).Count(), 1);
    EXPECT_TRUE(
        logged(R"("GP_CLDeleteCall","Unable to remove call from list:CallList","IP Call ID not found:77")"));
    GP_HLDeleteCall(WindowList::HoldQueueList, 78);
    EXPECT_TRUE(logged(
        R"("GP_HLDeleteCall","Unable to remove call from list:HoldQueueList","IP Call ID not found:78")"));
}

TEST_F(CallListsTest, ALineIsFoundByItsCallIDAfterItsCallChangedPriority) {
    // Priority equals ID, so IDs 1 to 6 stand at indexes 0 to 5 and calls[n] has ID n + 1.
    for (int32_t id = 1; id <= 6; ++id)
        GP_CLAddNewCall(WindowList::CallList, lineFor(makeCall(id, id)));
    calls[1]->SetCallPriority(99); // the list is not re-sorted; the line must still be found
    calls[4]->PageReply.reset();   // a call without its reply part sorts as not urgent
    EXPECT_EQ(CLIndexOfCallID(WindowList::CallList, 2), 1);
    EXPECT_TRUE(GP_CLDeleteCall(WindowList::CallList, 2));
    EXPECT_TRUE(GP_CLDeleteCall(WindowList::CallList, 5));
    calls.erase(calls.begin()); // a line whose call is gone sorts first
    EXPECT_TRUE(GP_CLDeleteCall(WindowList::CallList, 1));
    EXPECT_EQ(lineIDs(WindowList::CallList), (std::vector<int32_t>{3, 4, 6}));
}

TEST_F(CallListsTest, ClearingFreesEveryLineAndLeavesTheCallsWithoutOne) {
    GP_CLAddNewCall(WindowList::CallList, lineFor(makeCall(1)));
    GP_CLAddNewCall(WindowList::CallList, lineFor(makeCall(2)));
    GP_HLAddCall(WindowList::HoldQueueList, heldLineFor(makeCall(3)));
    GP_CLClearList(WindowList::CallList);
    GP_HLClearList(WindowList::HoldQueueList);
    EXPECT_EQ(lines(WindowList::CallList).Count(), 0);
    EXPECT_EQ(lines(WindowList::HoldQueueList).Count(), 0);
    for (auto& call : calls)
        EXPECT_EQ(call->DisplayObject, nullptr);
}

TEST_F(CallListsTest, HeldLinesAreSortedTimedAndSelectTheFirstLeft) {
    // The timers counted below belong to this object, so it is set before the first held line is
    // added.
    context.G_TimeThread = std::make_unique<TTimeThread>(&loop);
    TCallObject& late = makeCall(10, 8);
    GP_HLAddCall(WindowList::HoldQueueList, heldLineFor(late));
    GP_HLAddCall(WindowList::HoldQueueList, heldLineFor(makeCall(11, 2)));
    // Set by hand, so that the delete can be seen to clear it.
    late.OnScreen = true;
    EXPECT_EQ(heldIDs(), (std::vector<int32_t>{11, 10}));
    EXPECT_EQ(context.G_TimeThread->Timers().Count(), 2);
    EXPECT_TRUE(logged(R"("GP_HLAddCall","Position:0","Added Service Queue Call To Screen","IPID:11")"));

    GP_HLDeleteCall(WindowList::HoldQueueList, 10);
    EXPECT_EQ(heldIDs(), (std::vector<int32_t>{11}));
    EXPECT_FALSE(late.OnScreen);
    EXPECT_EQ(late.DisplayObject, nullptr);
    EXPECT_EQ(views[WindowList::HoldQueueList].itemIndex, 0);
    // The timer of the deleted line is found as cancelled under its call ID.
    EXPECT_TRUE(context.G_TimeThread->Timers().TakeCancelled(10));

    GP_HLClearList(WindowList::HoldQueueList);
    EXPECT_EQ(context.G_TimeThread->Timers().Count(), 0);
}

TEST_F(CallListsTest, HeldLinesOfAnExtension) {
    const char* extensions[] = {"2001", " 2002 ", "2001 - Ann", "2001-", "12001"};
    int id = 1;
    for (const char* ext : extensions) {
        std::unique_ptr<THeldCallDisplayObject> line = heldLineFor(makeCall(id++));
        line->Extension = ext;
        // Added straight to the list box, so the lines keep the table's order and have the indexes
        // 0 to 4.
        lines(WindowList::HoldQueueList).Add(std::move(line));
    }
    // Blanks around either text do not count, and a dash may follow the extension. "12001"
    // contains the text but does not begin with it. A comma follows the last index too.
    EXPECT_EQ(GP_HLIndexOfExt(WindowList::HoldQueueList, " 2001"), "0,2,3,");
    EXPECT_EQ(GP_HLIndexOfExt(WindowList::HoldQueueList, "2002"), "1,");
    EXPECT_EQ(GP_HLIndexOfExt(WindowList::HoldQueueList, "3000"), "");
}

TEST(CallListTextTest, NextUniqueReferences) {
    struct Case {
        // The digits of the whole text are taken together and put behind the letters: "Q9A9" gives
        // QA and 99, hence "QA100". Leading zeros keep the width until the number outgrows it.
        // Without a digit there is no next reference.
        const char *reference, *next;
    } cases[] = {{"QUE000009", "QUE000010"}, {"A99", "A100"}, {"Q9A9", "QA100"}, {"7", "8"},
                 {"X0099", "X0100"},         {"QUE", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(GP_GetNextUniqueRef(c.reference), c.next) << c.reference;
}

TEST(CallListTextTest, NumericOnlyStrings) {
    EXPECT_EQ(ReturnNumericOnlyString("+44 (20) 7946-0018"), "442079460018");
    // The second argument names characters to keep besides the digits.
    EXPECT_EQ(ReturnNumericOnlyString("+44 (20) 7946-0018", "+"), "+442079460018");
    EXPECT_EQ(ReturnNumericOnlyString("*9#123", "*#"), "*9#123");
    EXPECT_EQ(ReturnNumericOnlyString(""), "");
}

} // namespace
} // namespace console::testing
