#include <gtest/gtest.h>

#include "console/model/directory_groups.h"
#include "console/model/function_keys.h"
#include "console/model/server_queues.h"
#include "console/model/speed_dials.h"
#include "directory_fixture.h"

namespace console::testing {
namespace {

using SmallListsTest = DirectoryTest;

TSpeedDial* addSpeedDial(TSpeedDialSortList& list, const std::string& ref, const std::string& name) {
    auto made = std::make_unique<TSpeedDial>();
    made->SpeedDialRef = ref;
    made->Name = name;
    made->Number = "9" + ref;
    TSpeedDial* speedDial = made.get();
    list.ByName.Add(name, speedDial);
    list.ByNumber.Add(speedDial->Number, speedDial);
    list.ByCompany.Add("", speedDial);
    list.Add(ref, std::move(made));
    return speedDial;
}

TEST_F(SmallListsTest, DeletedSpeedDialLeavesItsOrdersItsLineAndItsKey) {
    context.G_SpeedDialList = std::make_unique<TSpeedDialSortList>();
    TSpeedDialSortList& list = *context.G_SpeedDialList;
    TSpeedDial* taxi = addSpeedDial(list, "S1", "Taxi");
    TSpeedDial* desk = addSpeedDial(list, "S2", "Front desk");
    TLineList& box = lines(WindowList::SpeedDialListBox);
    box.Add(std::make_unique<TSpeedDialLine>(desk));
    box.Add(std::make_unique<TSpeedDialLine>(taxi));

    TKeysActionList actions;
    actions.AddAction("F2", nullptr, WindowControl::BusyLampLabel, 0, "Select Busy Lamp");
    actions.AddAction("F6", nullptr, WindowControl::SpeedDialHeaderControl, 10, "Select Speed Dial");
    EXPECT_TRUE(window.captions.empty()); // made without a speed dial: nothing shown yet
    actions.Action(0).SetSpeedDial(taxi);
    actions.Action(1).SetSpeedDial(taxi);
    EXPECT_EQ(window.captions[WindowControl::BusyLampLabel], "[Taxi] - Busy Lamp");
    EXPECT_EQ(window.captions[WindowControl::SpeedDialHeaderControl], "[Taxi]");
    EXPECT_EQ(actions.IndexOfSpeedDial("S1"), 0);
    EXPECT_EQ(actions.IndexOfSpeedDial("S2"), -1);

    list.DeleteSpeedDial("S1");
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.ByName.Count() + list.ByCompany.Count() + list.ByNumber.Count(), 3);
    ASSERT_EQ(box.Count(), 1);
    EXPECT_EQ(static_cast<TSpeedDialLine*>(box.Line(0))->SpeedDial, desk);
    actions.Action(0).SetSpeedDial(nullptr);
    EXPECT_EQ(window.captions[WindowControl::BusyLampLabel], "[F2] - Busy Lamp");

    list.DeleteSpeedDial("S9"); // unknown: nothing happens
    box.Clear();
    list.ClearAll();
    EXPECT_EQ(list.Count() + list.ByName.Count(), 0);
}

TEST_F(SmallListsTest, QueuesAreFoundByLocationAndOverflowsByType) {
    TQueueLocationSearchList queues;
    for (auto [ref, location] : {std::pair{"Q2", "4002"}, std::pair{"Q1", "4001"}}) {
        auto queue = std::make_unique<TQDXQueue>();
        queue->QueueRef = ref;
        queue->Location = location;
        queues.AddQueue(std::move(queue));
    }
    EXPECT_EQ(queues.IndexOfQueueRef("4002"), 1); // Q2 sorts after Q1
    EXPECT_EQ(queues.IndexOfQueueRef("4999"), -1);
    auto overflow = std::make_unique<TQOverflow>();
    overflow->OverflowType = 3;
    queues.At(0)->Overflows.Add("K1", std::move(overflow));
    EXPECT_EQ(queues.At(0)->Overflows.IndexOfOverflowType(3), 0);
    EXPECT_EQ(queues.At(0)->Overflows.IndexOfOverflowType(1), -1);
    queues.DeleteQueue(1);
    EXPECT_EQ(queues.IndexOfQueueRef("4002"), -1);
    EXPECT_EQ(queues.LocationIndex.Count(), 1);

    TDisplayOrderList ordered;
    TObject first, second;
    ordered.AddItem("B", 1, &first);
    ordered.AddItem("A", 2, &second);
    EXPECT_EQ(ordered.OrderIndex.GetObject(0), &first);
    ordered.DeleteItem(ordered.IndexOf("B"));
    EXPECT_EQ(ordered.OrderIndex.Count(), 1);
    EXPECT_EQ(ordered.OrderIndex.GetObject(0), &second);
}

TEST_F(SmallListsTest, NumberShowsTheBusyLampBoxWhenOneOfItsGroupsHasTheFlag) {
    TDirectoryGroup group;
    TPhoneDetails phone;
    EXPECT_FALSE(phone.HasBLFGroup());
    for (bool busyLamp : {false, true}) {
        auto entry = std::make_unique<TDirectoryGroupNo>();
        entry->BusyLamp = busyLamp;
        entry->Group = &group;
        entry->Number = &phone;
        phone.Groups.Add("G1", entry.get());
        group.Numbers.Add(busyLamp ? "E2" : "E1", std::move(entry));
        EXPECT_EQ(phone.HasBLFGroup(), busyLamp);
    }
}

} // namespace
} // namespace console::testing
