#include <gtest/gtest.h>

#include "console/model/call_filters.h"
#include "console/model/call_lists.h"
#include "console/model/call_model_links.h"
#include "console/model/call_objects.h"
#include "console/model/settings.h"
#include "directory_fixture.h"

namespace console::testing {
namespace {

class CallFilterTest : public DirectoryTest {
protected:
    void SetUp() override {
        DirectoryTest::SetUp();
        context.G_CallFilterList = std::make_unique<TCallFilterList>();
        serverlink::TQDXFilterItemDetails details;
        details.FilterItemReference = "F1";
        details.Description = "Sales line";
        auto made = std::make_unique<TCallFilter>(details, "Word Search");
        filter = made.get();
        context.G_CallFilterList->Add("F1", std::move(made));
        TRegistryObject& s = *context.G_Operator_Registry;
        s.DisplayCallFilterBusyLamp = true;
        s.BLFFilterOn = true;
        s.INTFilterOn = false;
        s.EXTFilterOn = true;
    }

    TContactSortList* shown(WindowList listBox) { return dirViews().ShownIn(listBox).View; }

    TCallFilter* filter = nullptr;
};

TEST_F(CallFilterTest, SelectedCallShowsItsFilterWhereTheSettingIsOnAndGoesBack) {
    TContactDetails* contact = addContact("C1", "Ann", "Adams");
    addNumber(contact, "N1", "201", 1, dirViews().BusyLampView);
    // A line made for the filter, shown in its busy-lamp view only.
    TDisplayObject* filtered = addNumber(contact, "N2", "0201 555", 4, *filter->BusyLampView);
    filter->FilterObjects.Add("N2", filtered);
    TCallObject call, other;
    call.FilterRef = "F1";
    other.FilterRef = "F9"; // names no filter

    GP_ProcessCallFilterDisplay(&call);
    EXPECT_EQ(shown(WindowList::BusyLampList), filter->BusyLampView.get());
    EXPECT_EQ(shown(WindowList::InternalDirectoryListBox), &dirViews().InternalView); // setting off
    EXPECT_EQ(shown(WindowList::ExternalNumbersList), filter->ExternalView.get());
    EXPECT_EQ(filter->BusyLampView->FilterCall, &call);
    ASSERT_EQ(lines(WindowList::BusyLampList).Count(), 1);
    EXPECT_EQ(static_cast<TDirectoryLine*>(lines(WindowList::BusyLampList).Line(0))->Object, filtered);

    // Another call's reset leaves this call's filter; this call's own reset ends it.
    GP_ResetDirGroupDisplay(&other);
    EXPECT_EQ(shown(WindowList::BusyLampList), filter->BusyLampView.get());
    filter->BusyLampView->FilterActive = true;
    GP_ResetDirGroupDisplay(&call);
    EXPECT_EQ(shown(WindowList::BusyLampList), &dirViews().BusyLampView);
    EXPECT_FALSE(filter->BusyLampView->FilterActive);
    EXPECT_EQ(filter->BusyLampView->FilterCall, nullptr);
    EXPECT_EQ(lines(WindowList::BusyLampList).Count(), 1);

    // A call whose filter is unknown shows the full views.
    GP_ProcessCallFilterDisplay(&call);
    GP_ProcessCallFilterDisplay(&other);
    EXPECT_EQ(shown(WindowList::BusyLampList), &dirViews().BusyLampView);
    EXPECT_EQ(shown(WindowList::ExternalNumbersList), &dirViews().ExternalView);
    EXPECT_EQ(dirViews().BusyLampView.FilterCall, &other);

    // A filter that goes while shown takes its lines with it and leaves the full view shown.
    GP_ProcessCallFilterDisplay(&call);
    context.G_CallFilterList->Delete(0);
    EXPECT_EQ(shown(WindowList::BusyLampList), &dirViews().BusyLampView);
    EXPECT_EQ(contact->DisplayObjects.Count(), 1);
    EXPECT_EQ(lines(WindowList::BusyLampList).Count(), 1);
}

// A contact that goes takes its filter lines out of the filter, which can go afterwards (ASan).
TEST_F(CallFilterTest, DeletedContactLeavesTheFilterThatMadeItsLine) {
    TContactDetails* contact = addContact("C1", "Ann", "Adams");
    TDisplayObject* filtered = addNumber(contact, "N1", "201", 1, *filter->InternalView);
    filter->FilterObjects.Add("N1", filtered);
    contacts().DeleteContact("C1");
    EXPECT_EQ(filter->FilterObjects.Count(), 0);
    EXPECT_EQ(filter->InternalView->Count(), 0);
    context.G_CallFilterList->Delete(0);
}

TEST_F(CallFilterTest, ResetSearchClearsTheSearchOrElseTheSelection) {
    TContactDetails* contact = addContact("C1", "Ann", "Adams");
    TDisplayObject* line = addNumber(contact, "N1", "201", 1, dirViews().InternalView);
    dirViews().Populate(WindowList::InternalDirectoryListBox);
    dirViews().Populate(WindowList::BusyLampList);
    TContactSortList& internal = dirViews().InternalView;
    internal.FilterActive = true;
    internal.FilterList.Add("Ann", line);
    lines(WindowList::InternalDirectoryListBox).Clear();
    window.edits[WindowEdit::InternalSearch3] = "An";
    views[WindowList::BusyLampList].itemIndex = -1;
    views[WindowList::ExternalNumbersList].itemIndex = 4;
    views[WindowList::ExternalNumbersList].topIndex = 3;

    GP_ResetSearch();
    EXPECT_EQ(window.edits[WindowEdit::InternalSearch3], "");
    EXPECT_FALSE(internal.FilterActive);
    EXPECT_EQ(internal.FilterList.Count(), 0);
    EXPECT_EQ(lines(WindowList::InternalDirectoryListBox).Count(), 1); // refilled
    EXPECT_EQ(views[WindowList::ExternalNumbersList].itemIndex, -1);
    EXPECT_EQ(views[WindowList::ExternalNumbersList].topIndex, 0);
    EXPECT_EQ(views[WindowList::BusyLampList].itemIndex, -1);
}

// Without links of its own the console's first current call resets the directory searches, and
// its last call going shows the full views again.
TEST_F(CallFilterTest, CallListsResetTheDirectoryThroughTheConsolesOwnRoutines) {
    window.edits[WindowEdit::BusyLampSearch1] = "An";
    TCallObject call;
    call.IPCallID = 5;
    auto line = std::make_unique<TCallDisplayObject>();
    line->Link(&call);
    line->IPCallID = 5;
    GP_CLAddNewCall(WindowList::CurrentCallList, std::move(line));
    EXPECT_EQ(window.edits[WindowEdit::BusyLampSearch1], "");

    call.FilterRef = "F1";
    callModelLinks().ProcessCallFilterDisplay(&call);
    EXPECT_EQ(shown(WindowList::BusyLampList), filter->BusyLampView.get());
    callModelLinks().ResetDirGroupDisplay(&call);
    EXPECT_EQ(shown(WindowList::BusyLampList), &dirViews().BusyLampView);
    GP_CLClearList(WindowList::CurrentCallList);
}

TEST_F(CallFilterTest, FilterListSortsARangeByColumnKeysAndRewritesThem) {
    std::vector<TDisplayObject*> lines;
    const char* names[][2] = {{"Eve", "Ng"}, {"Bob", "Ray"}, {"Ann", "Zhu"}, {"Dan", "Moe"}, {"Cid", "Lee"}};
    int n = 0;
    for (auto& name : names) {
        std::string ref = "C" + std::to_string(++n);
        lines.push_back(addNumber(addContact(ref, name[0], name[1]), "N" + ref, "20" + std::to_string(n), 1,
                                  dirViews().InternalView));
    }
    TFilterSearchList list;
    for (TDisplayObject* line : lines)
        list.Add("x", line); // equal keys: in the order added
    list.QuickSort(1, 1, 4); // by last name, the first entry left alone
    std::vector<std::string> keys;
    for (int i = 0; i < list.Count(); ++i)
        keys.push_back(list.Key(i));
    // Without a secondary sort the last-name key is the last name twice.
    EXPECT_EQ(keys, (std::vector<std::string>{"x", "LeeLee", "MoeMoe", "RayRay", "ZhuZhu"}));
    list.QuickSort(0, 0, 4);
    EXPECT_EQ(list.Key(0), "AnnZhu");
    EXPECT_EQ(list.ObjectAs<TDisplayObject>(4), lines[0]);
    list.QuickSort(0, 3, 9); // out of range: nothing happens
    EXPECT_EQ(list.Count(), 5);
}

TEST(DirectoryRoutines, AlreadyInListSkipsTheEntryBeingRenamed) {
    const std::vector<std::string> names{"Sales", "Support", "Accounts"};
    EXPECT_TRUE(GP_AlreadyInList("sales", 2, names));
    EXPECT_FALSE(GP_AlreadyInList("Sales", 0, names)); // its own entry
    EXPECT_FALSE(GP_AlreadyInList("Billing", -1, names));
}

} // namespace
} // namespace console::testing
