#include <gtest/gtest.h>

#include "console/model/directory_groups.h"
#include "console/model/display_columns.h"
#include "console/model/display_order_list.h"
#include "console/model/function_keys.h"
#include "console/model/server_queues.h"
#include "console/model/speed_dials.h"
#include "console/model/text_output.h"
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

    TDisplayOrderList<TObject> ordered;
    auto first = std::make_unique<TObject>();
    auto second = std::make_unique<TObject>();
    TObject* const firstObject = first.get();
    TObject* const secondObject = second.get();
    ordered.AddItem("B", 1, std::move(first));
    ordered.AddItem("A", 2, std::move(second));
    EXPECT_EQ(ordered.InOrder(0), firstObject);
    ordered.DeleteItem(ordered.IndexOf("B"));
    EXPECT_EQ(ordered.OrderIndex.Count(), 1);
    EXPECT_EQ(ordered.InOrder(0), secondObject);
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

// Each character is 10 wide; every drawing is recorded with its clip.
class RecordingCanvas : public TTextCanvas {
public:
    struct Drawn {
        int clipRight, x;
        std::string text;
    };
    std::vector<Drawn> drawn;
    int TextWidth(std::string_view text) const override { return 10 * static_cast<int>(text.size()); }
    void TextRect(const TLineRect& clip, int x, int, std::string_view text) override {
        drawn.push_back({clip.left + clip.width, x, std::string(text)});
    }
};

TEST(TextOutput, TextThatDoesNotFitEndsWithAnEllipsis) {
    RecordingCanvas exact;
    EXPECT_TRUE(GP_OutputText(exact, "abcde", {100, 0, 50, 16})); // exactly as wide as the room
    ASSERT_EQ(exact.drawn.size(), 1u);
    EXPECT_EQ(exact.drawn[0].clipRight, 150);

    RecordingCanvas cut;
    EXPECT_FALSE(GP_OutputText(cut, "abcdef", {100, 0, 50, 16}));
    ASSERT_EQ(cut.drawn.size(), 2u);
    EXPECT_EQ(cut.drawn[0].clipRight, 120); // the text stops where "..." begins
    EXPECT_EQ(cut.drawn[1].x, 120);
    EXPECT_EQ(cut.drawn[1].text, "...");
}

TEST_F(SmallListsTest, ColumnWidthsAndSecondarySortFallBackAsConfigured) {
    TDisplayColumnList columns(true);
    EXPECT_EQ(columns.DefaultColumnWidth(), 0);
    const char* names[] = {"First Name", "Last Name", "Company", "Department"};
    for (int i = 0; i < 4; ++i)
        columns.AddColumn(new TDisplayColumn(i, true, i < 2, "", "", names[i]));
    window.panels[WindowPanel::ContactBasePanel] = {420, 300};
    EXPECT_EQ(columns.DefaultColumnWidth(), 100);
    EXPECT_EQ(columns.VisibleColumns.size(), 2u);

    EXPECT_TRUE(columns.SetSortColumn("Last Name", "No Such"));
    EXPECT_EQ(columns.FindByName("Last Name")->SecondaryColumn, columns.FindByName("Company"));
    EXPECT_TRUE(columns.SetSortColumn("first name ", "No Such"));
    EXPECT_EQ(columns.FindByName("First Name")->SecondaryColumn, columns.FindByName("Last Name"));
    EXPECT_FALSE(columns.SetSortColumn("", "Company"));
}

} // namespace
} // namespace console::testing
