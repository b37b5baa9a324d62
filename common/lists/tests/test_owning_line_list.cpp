/*
 * Checks a list that owns its lines: when a line is freed, what the observers are told around a
 * change, and how a derived list follows lines in and out. The lines put in are TTallyLine
 * objects, whose destructors count into a map by id, so a leak or a double free shows as a wrong
 * count. Observers either write their calls down or leave while being told. The map is shared by
 * reference and must outlive the lines, so the tests declare it before the list.
 */
#include "common/lists/owning_line_list.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace console {
namespace {

// A line that counts its frees, by its id.
class TTallyLine final : public TObject {
public:
    TTallyLine(int id, std::map<int, int>& freed) : Id(id), freed_(freed) {}
    ~TTallyLine() override { ++freed_[Id]; }
    int Id;

private:
    std::map<int, int>& freed_;
};

// Writes down every call as text, with the list's count at that moment, so that a test sees
// both the rows it was told and whether "Begin" came before the change and "End" after it.
class TRecordingObserver final : public TLineObserver {
public:
    explicit TRecordingObserver(const TOwningLineList& list) : list_(&list) {}
    std::vector<std::string> Calls;
    void BeginInsertLines(int first, int last) override { note("BeginInsert", first, last); }
    void EndInsertLines() override { note("EndInsert"); }
    void BeginRemoveLines(int first, int last) override { note("BeginRemove", first, last); }
    void EndRemoveLines() override { note("EndRemove"); }
    void BeginMoveLine(int from, int to) override { note("BeginMove", from, to); }
    void EndMoveLine() override { note("EndMove"); }
    void LineChanged(int index) override { note("Changed", index); }
    void BeginResetLines() override { note("BeginReset"); }
    void EndResetLines() override { note("EndReset"); }
    // Records no count, because the list is on its way out, and drops the pointer to it. Calls
    // stays readable after the list is gone, which the first test relies on.
    void ListDestroyed() override {
        Calls.push_back("Destroyed");
        list_ = nullptr;
    }

private:
    // Rows below zero are left out of the text: on a list of four, note("BeginMove", 0, 3) writes
    // "BeginMove 0 3 /4" and note("EndMove") writes "EndMove /4".
    void note(const std::string& what, int a = -1, int b = -1) {
        std::string call = what;
        if (a >= 0)
            call += " " + std::to_string(a);
        if (b >= 0)
            call += " " + std::to_string(b);
        Calls.push_back(call + " /" + std::to_string(list_->Count()));
    }
    const TOwningLineList* list_;
};

// The cast is unchecked, so the list given must hold nothing but TTallyLine objects.
std::vector<int> idsOf(const TOwningLineList& list) {
    std::vector<int> ids;
    for (int i = 0; i < list.Count(); ++i)
        ids.push_back(static_cast<const TTallyLine*>(list.Line(i))->Id);
    return ids;
}

TEST(OwningLineList, EveryChangeReachesTheObserversBeforeAndAfterWithItsRows) {
    std::map<int, int> freed;
    auto list = std::make_unique<TOwningLineList>();
    TRecordingObserver first(*list), second(*list);
    list->AddObserver(&first);
    list->AddObserver(&second);
    list->AddObserver(&first); // once only

    EXPECT_EQ(list->Add(std::make_unique<TTallyLine>(1, freed)), 0);
    EXPECT_EQ(list->Add(std::make_unique<TTallyLine>(3, freed)), 1);
    list->Insert(1, std::make_unique<TTallyLine>(2, freed));
    list->Insert(0, std::make_unique<TTallyLine>(0, freed));
    EXPECT_EQ(idsOf(*list), (std::vector<int>{0, 1, 2, 3}));
    // The second index is the place the line has once moved: 0 1 2 3 becomes 1 2 3 0, and moving
    // row 2 to row 0 then gives 3 1 2 0.
    list->Move(0, 3);
    list->Move(2, 0);
    list->Move(1, 1); // no move, nothing told
    EXPECT_EQ(idsOf(*list), (std::vector<int>{3, 1, 2, 0}));
    list->Changed(2);
    list->Delete(1);
    std::unique_ptr<TObject> taken = list->Take(0);
    list->Clear();
    std::vector<std::unique_ptr<TObject>> replacing;
    replacing.push_back(std::make_unique<TTallyLine>(5, freed));
    replacing.push_back(std::make_unique<TTallyLine>(6, freed));
    list->Replace(std::move(replacing)); // one reset, however many lines
    EXPECT_EQ(idsOf(*list), (std::vector<int>{5, 6}));
    // Leaving here, the second observer misses the last add and the destruction: it ends with 21
    // calls, the first with 24.
    list->RemoveObserver(&second);
    list->Add(std::make_unique<TTallyLine>(4, freed));
    list.reset();

    // The number after the slash shows the timing: a Begin call still sees the old count and an
    // End call the new one. Clear is told as one reset, going from 2 to 0, not as two removals.
    const std::vector<std::string> expected = {
        "BeginInsert 0 0 /0", "EndInsert /1",       "BeginInsert 1 1 /1", "EndInsert /2",
        "BeginInsert 1 1 /2", "EndInsert /3",       "BeginInsert 0 0 /3", "EndInsert /4",
        "BeginMove 0 3 /4",   "EndMove /4",         "BeginMove 2 0 /4",   "EndMove /4",
        "Changed 2 /4",       "BeginRemove 1 1 /4", "EndRemove /3",       "BeginRemove 0 0 /3",
        "EndRemove /2",       "BeginReset /2",      "EndReset /0",        "BeginReset /0",
        "EndReset /2",
    };
    EXPECT_EQ(second.Calls, expected);
    std::vector<std::string> afterSecondLeft = expected;
    afterSecondLeft.insert(afterSecondLeft.end(), {"BeginInsert 2 2 /2", "EndInsert /3", "Destroyed"});
    EXPECT_EQ(first.Calls, afterSecondLeft);

    // The list freed what it held, once each; the line taken out is the caller's.
    EXPECT_EQ(freed, (std::map<int, int>{{0, 1}, {1, 1}, {2, 1}, {4, 1}, {5, 1}, {6, 1}}));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(static_cast<TTallyLine*>(taken.get())->Id, 3);
    taken.reset();
    EXPECT_EQ(freed[3], 1);
}

TEST(OwningLineList, LinesDeletedWhileAPaintRunsAreFreedWhenTheOutermostPaintEnds) {
    std::map<int, int> freed;
    TOwningLineList list;
    for (int id = 0; id < 5; ++id)
        list.Add(std::make_unique<TTallyLine>(id, freed));
    // Paints nest. The deleted lines leave the list at once, so Count is 0, but the objects live
    // on until the second EndPaint, because a paint under way may still be using them.
    list.BeginPaint();
    list.BeginPaint();
    list.Delete(0);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(freed.empty());
    list.EndPaint();
    EXPECT_TRUE(freed.empty());
    list.EndPaint();
    EXPECT_EQ(freed.size(), 5u);
    list.EndPaint(); // unbalanced: harmless
    list.Add(std::make_unique<TTallyLine>(9, freed));
    // Shows that the surplus EndPaint did not upset the nesting: outside a paint, a deleted line
    // is freed straight away.
    list.Delete(0);
    EXPECT_EQ(freed[9], 1);
}

TEST(OwningLineList, BadIndexesAndNoLineAreRefusedAndChangeNothing) {
    std::map<int, int> freed;
    TOwningLineList list;
    TRecordingObserver observer(list);
    list.AddObserver(&observer);
    EXPECT_THROW(list.Insert(0, nullptr), std::invalid_argument);
    list.Add(std::make_unique<TTallyLine>(0, freed));
    // Forgets the two calls of the valid add, so that a single call recorded from here on means a
    // refused operation told its observers.
    observer.Calls.clear();
    EXPECT_THROW(list.Line(1), std::out_of_range);
    EXPECT_THROW(list.Line(-1), std::out_of_range);
    // With one line in the list, 0 and 1 are valid places to insert and 2 is past the end.
    EXPECT_THROW(list.Insert(2, std::make_unique<TTallyLine>(1, freed)), std::out_of_range);
    EXPECT_THROW(list.Take(1), std::out_of_range);
    EXPECT_THROW(list.Delete(-1), std::out_of_range);
    EXPECT_THROW(list.Move(0, 1), std::out_of_range);
    EXPECT_THROW(list.Changed(1), std::out_of_range);
    std::vector<std::unique_ptr<TObject>> withAHole;
    withAHole.push_back(std::make_unique<TTallyLine>(7, freed));
    withAHole.push_back(nullptr);
    // The first line of the batch is good and the second is null. The whole batch must be refused
    // before the old content goes, which is why the list still reads 0 afterwards.
    EXPECT_THROW(list.Replace(std::move(withAHole)), std::invalid_argument);
    EXPECT_EQ(idsOf(list), std::vector<int>{0});
    EXPECT_TRUE(observer.Calls.empty());
    EXPECT_EQ(freed[1], 1); // the refused line was not kept
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.IndexOf(nullptr), -1);
    EXPECT_EQ(list.IndexOf(list.Line(0)), 0);
    // The observer was declared after the list and so is destroyed first. Left attached, it would
    // be a dangling pointer when the list's destructor tells its observers.
    list.RemoveObserver(&observer);
}

// An observer that leaves the list, and takes another along, the first time it is told.
class TLeavingObserver final : public TLineObserver {
public:
    TLeavingObserver(TOwningLineList& list, TLineObserver* alsoRemove)
        : list_(list), alsoRemove_(alsoRemove) {}
    int Told = 0;
    void BeginInsertLines(int, int) override { leave(); }
    void EndInsertLines() override { leave(); }
    void BeginRemoveLines(int, int) override { leave(); }
    void EndRemoveLines() override { leave(); }
    void BeginMoveLine(int, int) override { leave(); }
    void EndMoveLine() override { leave(); }
    void LineChanged(int) override { leave(); }
    void BeginResetLines() override { leave(); }
    void EndResetLines() override { leave(); }
    void ListDestroyed() override { leave(); }

private:
    // Removes two observers from inside a call the list is making to its observers, so the list
    // must cope with its set of observers changing while it goes through it.
    void leave() {
        ++Told;
        list_.RemoveObserver(this);
        list_.RemoveObserver(alsoRemove_);
    }
    TOwningLineList& list_;
    TLineObserver* alsoRemove_;
};

TEST(OwningLineList, AnObserverThatLeavesWhileToldIsNotToldAgainNorOneItRemoved) {
    std::map<int, int> freed;
    TOwningLineList list;
    TRecordingObserver removed(list);
    TLeavingObserver leaving(list, &removed);
    list.AddObserver(&leaving);
    list.AddObserver(&removed);
    // An add is told twice, before and after. The first call makes both observers leave, so Told
    // stays 1, and the second observer gets neither the Begin call still due to it nor the End
    // call.
    list.Add(std::make_unique<TTallyLine>(0, freed));
    EXPECT_EQ(leaving.Told, 1);
    EXPECT_TRUE(removed.Calls.empty());
}

// A derived list keeping an index of its own through the hooks, as the call lists do.
class TIndexedList final : public TOwningLineList {
public:
    std::map<const TObject*, int> Held; // line -> times inserted minus times removed

protected:
    // Runs once the line is in the list. The check asks the base FindIndex because the override
    // below looks in Held first, where the line is not entered yet.
    void Inserted(TObject& line) override {
        EXPECT_GE(TOwningLineList::FindIndex(&line), 0) << "told before the line is in";
        ++Held[&line];
    }
    void Removing(TObject& line) override {
        EXPECT_GE(TOwningLineList::FindIndex(&line), 0) << "told after the line left";
        // An entry is erased when its count reaches zero, so Held contains just the lines in the
        // list and its size can be compared with theirs.
        if (--Held[&line] == 0)
            Held.erase(&line);
    }
    // A line missing from Held gives -1 without a search of the list, so a hook that was not
    // called shows up as a wrong index.
    int FindIndex(const TObject* line) const override {
        return Held.count(line) != 0 ? TOwningLineList::FindIndex(line) : -1;
    }
};

TEST(OwningLineList, DerivedIndexesFollowEveryWayInAndOut) {
    std::map<int, int> freed;
    TIndexedList list;
    for (int id = 0; id < 6; ++id)
        list.Insert(id / 2, std::make_unique<TTallyLine>(id, freed));
    list.Move(0, 5);
    list.Delete(2);
    std::unique_ptr<TObject> taken = list.Take(0);
    EXPECT_EQ(list.Held.size(), 4u);
    EXPECT_EQ(list.IndexOf(taken.get()), -1);
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(list.IndexOf(list.Line(i)), i);
    // Held empties only through Removing, so this proves that Clear calls the hook for the lines
    // it drops.
    list.Clear();
    EXPECT_TRUE(list.Held.empty());
}

TEST(OwningLineList, WithoutAViewTheListBoxShowsAndSelectsNothing) {
    TOwningLineList list;
    // View() can be used with no view attached: what is set is dropped, and reading gives -1,
    // false and 0.
    list.View().SetItemIndex(3);
    list.View().SetFocus();
    EXPECT_EQ(list.View().ItemIndex(), -1);
    EXPECT_FALSE(list.View().Focused());
    EXPECT_EQ(list.View().VisibleLines(), 0);
}

} // namespace
} // namespace console
