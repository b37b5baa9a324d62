// Times on up-downs, the day list, the break checks and the break-hours and skill templates.
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include <string>
#include <vector>

#include "admin/base/registry_data.h"
#include "admin/editing/queue_editor_routines.h"
#include "admin/master/sql_master.h"
#include "editing_fixture.h"
#include "platform/clock.h"
#include "platform/ui_views.h"

namespace admin {
namespace {

// Puts each time on the same fixed date, so two values made here differ only by their time of day.
platform::TDateTime at(int hour, int minute, int second = 0, int ms = 0) {
    return platform::encodeDateTime({1899, 12, 30, hour, minute, second, ms});
}

TEST(AdminQueueEditorTimes, UpDownsHoldHoursMinutesAndSeconds) {
    QSpinBox h, m, s;
    // A QSpinBox clamps what it is given to its range, 0 to 99 by default. The wider range lets a
    // wrong result of up to 999 show as it is.
    for (QSpinBox* b : {&h, &m, &s})
        b->setRange(0, 999);
    // 3723456 ms is 3600000 + 120000 + 3000 + 456, so the controls show 1, 2 and 3. No control
    // holds the 456 ms, which is why reading back gives 3723000.
    SetUpDownsFromMilliseconds(&h, &m, &s, 3723456);
    EXPECT_EQ(std::vector<int>({h.value(), m.value(), s.value()}), std::vector<int>({1, 2, 3}));
    EXPECT_EQ(GetMillisecondsFromUpDowns(&h, &m, &s), 3723000);
    SetUpDownsFromSeconds(&h, &m, &s, 59);
    EXPECT_EQ(std::vector<int>({h.value(), m.value(), s.value()}), std::vector<int>({0, 0, 59}));
    SetUpDownsFromSeconds(&h, &m, &s, 3600);
    EXPECT_EQ(std::vector<int>({h.value(), m.value(), s.value()}), std::vector<int>({1, 0, 0}));
    // A null control counts as 0 when reading: 1 * 3600 + 0 + 0.
    EXPECT_EQ(GetSecondsFromUpDowns(&h, nullptr, &s), 3600);
    SetUpDownsFromSeconds(nullptr, &m, nullptr, 125); // absent controls are skipped
    EXPECT_EQ(m.value(), 2);
    SetUpDownsFromHHMMSS(&h, &m, &s, "10:20:30");
    EXPECT_EQ(GetSecondsFromUpDowns(&h, &m, &s), 37230);
    // The text form needs two digits in each part; shorter parts throw instead of being padded.
    EXPECT_THROW(SetUpDownsFromHHMMSS(&h, &m, &s, "1:2:3"), std::invalid_argument);

    QLineEdit edit;
    QSpinBox upDown;
    // The minimum is not 0, so a fall back to the minimum can be told from a plain zero.
    upDown.setRange(5, 59);
    bool changed = false;
    // The blanks around 70 are ignored and the number is cut to 59. Text that is no number gives
    // the minimum, as does 2, which lies below it.
    for (auto [text, position] :
         std::vector<std::pair<const char*, int>>{{" 70 ", 59}, {"x", 5}, {"2", 5}, {"17", 17}}) {
        edit.setText(text);
        ClampMaskEditToUpDown(edit, upDown, changed);
        EXPECT_EQ(upDown.value(), position) << text;
    }
    // One flag serves all four passes and is read once, so this shows only that it is set after
    // the last one.
    EXPECT_TRUE(changed);
}

TEST(AdminQueueEditorTimes, DaysAndRowSelection) {
    // Full day names match in any letter case. An abbreviation, or a name with a blank in front,
    // gives 0.
    EXPECT_EQ(ReturnDayType("saturday"), 6);
    EXPECT_EQ(ReturnDayType("Sat"), 0);
    EXPECT_EQ(ReturnDayType("MONDAY"), 1);
    EXPECT_EQ(ReturnDayType(" Monday"), 0); // untrimmed
    QComboBox days;
    // Left in beforehand to show that filling replaces the entries: 7 are expected, not 8.
    days.addItem("old");
    FillDayComboBox(days);
    ASSERT_EQ(days.count(), 7);
    EXPECT_EQ(days.itemText(0), "Sunday");
    EXPECT_EQ(days.itemText(6), "Saturday");

    platform::ui::ReportView list("Queues");
    list.setColumns({{"Name"}});
    SelectListViewItem(list, 1); // empty: nothing
    for (const char* name : {"a", "b", "c"})
        list.addRow({name});
    // Positions count from 1 and are clamped to the list: 0 and 1 both select row 0, while 3 and 9
    // both select row 2, the last.
    for (auto [n, row] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {3, 2}, {9, 2}}) {
        SelectListViewItem(list, n);
        EXPECT_EQ(list.selectedRow(), row) << n;
    }
}

// Starts each test with one queue whose break hours hold a single Monday entry without breaks. The
// graph owns the queue, so queue_ and monday_ are plain pointers; monday_ must not be used once
// the queue's BreakHours have been emptied.
class AdminQueueBreaks : public testing::EditingTest {
protected:
    AdminQueueBreaks() {
        queue_ = addQueue(graph_, "Q00000001", "Sales", "ACDQ");
        auto entry = std::make_unique<TQDXOutOfHour>();
        entry->BHRef = "B00000001";
        entry->EntryType = "DAY";
        entry->DayDesc = "Monday";
        entry->DayType = 1;
        monday_ = queue_->BreakHours->Add(std::move(entry));
    }
    // Adds the break straight to the Monday entry without validation, so a test can set up any
    // neighbour it needs.
    void addExisting(int fromHour, int fromMinute, int toHour, int toMinute) {
        auto b = std::make_unique<TQDXOutOfHourDetails>();
        b->FromTime = at(fromHour, fromMinute);
        b->ToTime = at(toHour, toMinute);
        monday_->Details.Add(std::move(b));
    }
    static TBreakHoursTemplateItem mondayBreak(int fromHour, int toHour,
                                               const std::string& destination = "2001") {
        TBreakHoursTemplateItem item;
        item.BreakType = "DAY";
        item.DayDesc = "Monday";
        // The 400 ms matter: a break starting at 10:00:00.400 must still count as touching one
        // that ends at 10:00:00, so the comparison has to ignore milliseconds.
        item.FromTime = at(fromHour, 0, 0, 400);
        item.ToTime = at(toHour, 0);
        item.Destination = destination;
        item.DestType = "RDEV";
        return item;
    }

    TQDXStaticDetails graph_;
    TQDXQueueDetails* queue_ = nullptr;
    TQDXOutOfHour* monday_ = nullptr;
    // Without databases: every reference fails.
    TQDXSQLMaster master_;
};

TEST_F(AdminQueueBreaks, ABreakThatTouchesOrOverlapsAnotherIsRefused) {
    struct Case {
        int fromHour, fromMinute, toHour, toMinute;
        bool accepted;
    };
    // Each row is the break already there, tested against a new one from 10:00 to 11:00. The "its"
    // in the notes means the new break. The last row leaves a gap of one minute and passes.
    const std::vector<Case> cases = {
        {10, 30, 12, 0, false},  // its end lies inside
        {9, 30, 10, 30, false},  // its start lies inside
        {9, 0, 10, 0, false},    // its start is that break's end
        {10, 15, 10, 45, false}, // it contains that break
        {11, 1, 12, 0, true},
    };
    for (const Case& c : cases) {
        // Without this the breaks of earlier rows would stay and could refuse the last one.
        monday_->Details.Clear();
        addExisting(c.fromHour, c.fromMinute, c.toHour, c.toMinute);
        EXPECT_EQ(ValidateQueueBreak(*queue_, mondayBreak(10, 11)), c.accepted)
            << c.fromHour << ":" << c.fromMinute;
    }
    // The 11:01 to 12:00 break of the last row is still there but does not clash, so the refusal
    // comes from the empty range alone.
    EXPECT_FALSE(ValidateQueueBreak(*queue_, mondayBreak(10, 10))); // empty
    TBreakHoursTemplateItem tuesday = mondayBreak(10, 11);
    tuesday.DayDesc = "Tuesday";
    EXPECT_TRUE(ValidateQueueBreak(*queue_, tuesday)); // no entry for the day
}

TEST_F(AdminQueueBreaks, AFailedReferenceCreatesNoBreakEntry) {
    std::string ref;
    // Failure is reported through the reference text itself, so a caller has to compare it with
    // this marker before using it.
    GetUniqueReference(17, master_, ref);
    EXPECT_EQ(ref, "UNIQUE_FAILED");
    TBreakHoursTemplateItem tuesday = mondayBreak(10, 11);
    tuesday.DayDesc = "Tuesday";
    EXPECT_FALSE(ApplyQueueBreak(master_, *queue_, tuesday));
    EXPECT_EQ(queue_->BreakHours->Count(), 1);
    // Monday already has its entry, so only the break itself needs adding. With no other breaks
    // there, an overlap cannot be the cause of the refusal.
    EXPECT_FALSE(ApplyQueueBreak(master_, *queue_, mondayBreak(14, 15)));
    EXPECT_EQ(monday_->Details.Count(), 0);
}

TEST_F(AdminQueueBreaks, ATemplateAppliedWithoutAppendEmptiesTheBreaksFirst) {
    addExisting(10, 0, 11, 0);
    TBreakHoursTemplate breaks;
    // Every item is built to fail: this one has an empty range, I2 forwards to the queue's own
    // reference, and I3 and I4 have a blank and an empty destination.
    auto refused = std::make_unique<TBreakHoursTemplateItem>(mondayBreak(12, 12));
    breaks.Items.Add("I1", std::move(refused));
    auto own = std::make_unique<TBreakHoursTemplateItem>(mondayBreak(13, 14, "Q00000001"));
    breaks.Items.Add("I2", std::move(own));
    breaks.Items.Add("I3", std::make_unique<TBreakHoursTemplateItem>(mondayBreak(15, 16, " ")));
    breaks.Items.Add("I4", std::make_unique<TBreakHoursTemplateItem>(mondayBreak(16, 17, "")));

    platform::ui::ReportView queues("Queues");
    queues.setColumns({{"Name"}});
    // The row carries the queue's pointer, which is how the selected row leads to the queue to
    // change.
    queues.addRow({"Sales"}, queue_);
    ApplyBHTemplateBreaks(master_, queues, &breaks, false); // no row selected: nothing
    EXPECT_EQ(queue_->BreakHours->Count(), 1);
    queues.setSelectedRow(0);
    ApplyBHTemplateBreaks(master_, queues, &breaks, true);
    EXPECT_EQ(queue_->BreakHours->Count(), 1);
    // Discards the messages of the append run, so the check below sees only those of the last
    // call.
    shown();
    ApplyBHTemplateBreaks(master_, queues, &breaks, false);
    // The old entries go before the items are tried, so the queue ends with none although no item
    // replaced them.
    EXPECT_EQ(queue_->BreakHours->Count(), 0);
    // Four items give two messages: the empty range adds none, and the two without a destination
    // share one. The queue's name heads only the first message.
    EXPECT_EQ(shown(),
              (std::vector<std::string>{
                  "Queue: 'Sales'\n\r\n\rA break could not be applied because\n\r"
                  "queue forward destination cannot be set to same queue.",
                  "A break could not be applied because\n\rqueue forward destination has not been specified.",
              }));
}

TEST_F(AdminQueueBreaks, ABreakDestinationDeviceIsChecked) {
    QComboBox combo;
    // setEditText has an effect only on an editable combo box.
    combo.setEditable(true);
    TRegistryFields registry;
    registry.DeviceConfiguration = "Device Numbers";
    // This is the number the "2000" case below must be refused for.
    graph_.DefaultDetails.Main_Device_Group = "2000";
    struct Case {
        std::string text, message;
    };
    const std::vector<Case> cases = {
        {"  ", "A device must be entered."},
        {"None", "A device must be entered."},
        {"20a1", "Overflow destination device number must not contain non numeric characters.\n\r"
                 "Please enter a valid number"},
        {"2000", "Queue overflow destination cannot be hunt group header.\n\rPlease enter a different device "
                 "number."},
        {"2001", ""},
    };
    for (const Case& c : cases) {
        combo.setEditText(QString::fromStdString(c.text));
        EXPECT_EQ(ValidateBreakForwardDestination(combo, graph_, registry), c.message.empty()) << c.text;
        // Each call returns only the messages since the previous one, so a case is not charged
        // with those of the case before.
        EXPECT_EQ(shown(),
                  c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    }
}

TEST_F(AdminQueueBreaks, ASkillTemplateSetsLevelsAndLinksOnlySkillsTheGraphHas) {
    auto skill = [&](const std::string& ref) {
        auto s = std::make_unique<TQDXSkillDetails>();
        s->SkillRef = ref;
        return graph_.Skills.Add(std::move(s));
    };
    TQDXSkillDetails* french = skill("S00000001");
    TQDXSkillDetails* german = skill("S00000002");
    TQDXSkillDetails* old = skill("S00000003");
    TQDXAgentDetails* agent = addAgent(graph_, "A00000001", "ann", "AGT", false);
    // Links both sides: the agent's list owns the link and the skill keeps a plain pointer to it.
    // Removing a link must clear both, or the skill is left pointing at a deleted object.
    const auto link = [&](TQDXSkillDetails* s, int level) {
        auto l = std::make_unique<TQDXAgentSkill>();
        l->Agent = agent;
        l->Skill = s;
        l->SkillLevel = level;
        s->AgentSkills.push_back(agent->Skills.Add(std::move(l)));
    };
    link(french, 1);
    link(old, 4);
    TSkillTemplate skills;
    // The first skill is already linked at level 1, the second is not linked yet, and the third is
    // not in the graph.
    for (auto [ref, level] :
         std::vector<std::pair<const char*, int>>{{"S00000001", 7}, {"S00000002", 3}, {"S00000009", 5}}) {
        auto item = std::make_unique<TSkillTemplateItem>();
        item->TemplateRef = "T00000001";
        item->SkillRef = ref;
        item->SkillLevel = level;
        skills.Items.Add(ref, std::move(item));
    }
    platform::ui::ReportView agents("Agents");
    agents.setColumns({{"Name"}});
    agents.addRow({"ann"}, agent);
    agents.setSelectedRow(0);

    ApplySkillTemplateQdx(graph_, agents, &skills, true);
    ASSERT_EQ(agent->Skills.Count(), 3); // the missing skill is skipped
    // The existing link is changed in place from 1 to 7. The old skill stays at index 1 and the
    // new link follows at index 2.
    EXPECT_EQ(agent->Skills.Items(0)->SkillLevel, 7);
    EXPECT_EQ(agent->Skills.Items(2)->Skill, german);
    EXPECT_EQ(german->AgentSkills.size(), 1u);

    // Without append, the link to the third skill, which the template does not name, is dropped,
    // leaving two.
    ApplySkillTemplateQdx(graph_, agents, &skills, false);
    EXPECT_EQ(agent->Skills.Count(), 2);
    EXPECT_TRUE(old->AgentSkills.empty()); // the old link left its skill too
    // A second entry here would mean that the earlier link had stayed behind in the skill's list.
    EXPECT_EQ(french->AgentSkills.size(), 1u);
}

} // namespace
} // namespace admin
