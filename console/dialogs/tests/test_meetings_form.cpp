// The meetings dialog: the tree by day with the first meeting not yet ended selected, the
// updates from the calendar downloads and record changes, and the arrow keys across days.
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include "console/dialogs/meetings_form.h"
#include "console/model/presence_calendar.h"
#include "dialog_fixture.h"
#include "platform/clock.h"

namespace console::testing {
namespace {

platform::TDateTime at(int day, int hour, int minute = 0) {
    return platform::encodeDateTime({2026, 12, day, hour, minute});
}

class MeetingsFormTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        SetNow(at(17, 12));
        ann = addContact("C1", "Ann", "Adams");
        ann->Profile = &profile;
        // Yesterday, three today (one running at noon), tomorrow.
        add(at(16, 9), at(16, 10), "Budget");
        add(at(17, 9), at(17, 10), "Stand-up");
        add(at(17, 11, 30), at(17, 12, 30), "Review");
        add(at(17, 14), at(17, 15), "Planning");
        add(at(18, 9), at(18, 9, 30), "Interview");
    }
    ~MeetingsFormTest() override {
        if (ann)
            ann->Profile = nullptr;
    }

    void SetNow(platform::TDateTime now) { clock.setWall(platform::fromDateTime(now)); }

    TMeeting* add(platform::TDateTime start, platform::TDateTime end, const std::string& subject) {
        auto& m = meetings.emplace_back(std::make_unique<TMeeting>());
        m->Start = start;
        m->End = end;
        m->Subject = subject;
        m->Location = "Room " + std::to_string(meetings.size());
        m->BusyStatus = 2;
        auto& link = links.emplace_back(std::make_unique<TProfileMeeting>());
        link->Profile = &profile;
        link->Meeting = m.get();
        link->ResponseCode = 'R';
        profile.Meetings.Add(link.get(), start);
        m->ProfileMeetings.Add(link.get(), start);
        return m.get();
    }

    std::string selectedSubject(const TMeetingsForm& form) const {
        const QTreeWidgetItem* node = form.MeetingsTreeView->selectedNode();
        const auto* pm = node ? platform::ui::TreeView::nodeDataAs<TProfileMeeting>(node) : nullptr;
        return pm && pm->Meeting ? pm->Meeting->Subject
                                 : (node ? "day:" + platform::ui::TreeView::nodeText(node) : "");
    }

    platform::ManualClock clock;
    platform::ScopedClock scoped{clock};
    TProfile profile;
    std::vector<std::unique_ptr<TMeeting>> meetings;
    std::vector<std::unique_ptr<TProfileMeeting>> links;
    TContactDetails* ann = nullptr;
};

TEST_F(MeetingsFormTest, OpensOnTodayWithTheFirstMeetingNotEndedSelected) {
    TMeetingsForm form(host);
    form.SetEnvironment(ann);
    QTreeWidget& tree = *form.MeetingsTreeView;
    ASSERT_EQ(tree.topLevelItemCount(), 3);
    EXPECT_FALSE(tree.topLevelItem(0)->isExpanded());
    EXPECT_TRUE(tree.topLevelItem(1)->isExpanded());
    EXPECT_FALSE(tree.topLevelItem(2)->isExpanded());
    ASSERT_EQ(tree.topLevelItem(1)->childCount(), 3);
    EXPECT_EQ(platform::ui::TreeView::nodeText(tree.topLevelItem(1)->child(1)), "11:30 - 12:30");
    EXPECT_EQ(form.windowTitle().toStdString(), "Meeting Details [" + ann->GetFullName() + "]");
    // The running meeting, with its details.
    EXPECT_EQ(selectedSubject(form), "Review");
    EXPECT_EQ(form.SubjectEdit->text().toStdString(), "Review");
    EXPECT_EQ(form.LocationEdit->text().toStdString(), "Room 3");
    EXPECT_EQ(form.AttendanceEdit->text().toStdString(), "Required");
    EXPECT_EQ(form.StatusEdit->text().toStdString(), "Busy");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    saveScreenshot(form, "meetings_form");
}

TEST_F(MeetingsFormTest, SelectionFollowsTheCurrentTime) {
    const std::pair<platform::TDateTime, const char*> cases[] = {
        {at(16, 8), "Budget"},        // before everything
        {at(17, 12, 30), "Review"},   // its end is now: not ended
        {at(17, 12, 31), "Planning"}, // the next one
        {at(19, 8), "Interview"},     // all ended: the last
    };
    for (const auto& [now, subject] : cases) {
        SetNow(now);
        TMeetingsForm form(host);
        form.SetEnvironment(ann);
        EXPECT_EQ(selectedSubject(form), subject);
    }
}

TEST_F(MeetingsFormTest, RemovingADaysOnlyMeetingMovesTheSelectionAndDropsTheDay) {
    SetNow(at(19, 8));
    TMeetingsForm form(host);
    form.SetEnvironment(ann);
    ASSERT_EQ(selectedSubject(form), "Interview");
    form.RemoveMeeting(meetings[4].get());
    EXPECT_EQ(form.MeetingsTreeView->topLevelItemCount(), 2);
    EXPECT_EQ(selectedSubject(form), "Planning"); // the last line above that day
    // The first day's only meeting: the next day's first meeting.
    form.MeetingsTreeView->setSelectedNode(form.MeetingsTreeView->topLevelItem(0)->child(0));
    form.RemoveMeeting(meetings[0].get());
    EXPECT_EQ(form.MeetingsTreeView->topLevelItemCount(), 1);
    EXPECT_EQ(selectedSubject(form), "Stand-up");
    // The last meeting of a day, selected: its sibling before.
    form.MeetingsTreeView->setSelectedNode(form.MeetingsTreeView->topLevelItem(0)->child(2));
    form.RemoveMeeting(meetings[3].get());
    EXPECT_EQ(selectedSubject(form), "Review");
    EXPECT_EQ(form.SubjectEdit->text().toStdString(), "Review");
}

TEST_F(MeetingsFormTest, ChangedMeetingRefreshesItsLineAndTheShownDetails) {
    TMeetingsForm form(host);
    form.SetEnvironment(ann);
    TMeeting& review = *meetings[2];
    review.Subject = "Code review";
    review.Recurring = true;
    review.RecurrencePattern = "Weekly";
    form.UpdateMeeting(&review);
    QTreeWidgetItem* line = form.GetNodeFromProfileMeeting(links[2].get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(platform::ui::TreeView::nodeText(line), "11:30 - 12:30");
    EXPECT_EQ(form.SubjectEdit->text().toStdString(), "Code review");
    EXPECT_TRUE(form.RecurringCheckBox->isChecked());
    EXPECT_EQ(form.RecurrencePatternEdit->text().toStdString(), "Weekly");
    // New times replace the text; the line keeps its place.
    review.AllDay = true;
    form.UpdateMeeting(&review);
    EXPECT_EQ(platform::ui::TreeView::nodeText(line), "All Day");
    EXPECT_EQ(form.GetNodeFromProfileMeeting(links[2].get()), line);
    // A removed profile empties tree and details.
    form.ClearProfileMeetings(&profile);
    EXPECT_EQ(form.MeetingsTreeView->topLevelItemCount(), 0);
    EXPECT_TRUE(form.SubjectEdit->text().isEmpty());
    EXPECT_FALSE(form.RecurringCheckBox->isChecked());
}

TEST_F(MeetingsFormTest, ContactWithoutMeetingsOpensEmptyAndStaysEmpty) {
    TContactDetails* bob = addContact("C2", "Bob", "Baker");
    TProfile empty;
    for (TProfile* p : {static_cast<TProfile*>(nullptr), &empty}) {
        bob->Profile = p;
        TMeetingsForm form(host);
        const QString design = form.windowTitle();
        form.SetEnvironment(bob);
        EXPECT_EQ(form.MeetingsTreeView->topLevelItemCount(), 0);
        EXPECT_EQ(form.windowTitle(), design);
        form.RefreshMeetings();
        form.AddProfileMeeting(links[0].get());
        form.UpdateMeeting(meetings[0].get());
        EXPECT_EQ(form.MeetingsTreeView->topLevelItemCount(), 0);
    }
    bob->Profile = nullptr;
}

TEST_F(MeetingsFormTest, ArrowKeysMoveFromMeetingToMeetingAcrossDays) {
    TMeetingsForm form(host);
    form.SetEnvironment(ann);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    platform::ui::TreeView& tree = *form.MeetingsTreeView;
    tree.setFocus();
    tree.topLevelItem(2)->setExpanded(true);
    auto press = [&](Qt::Key key) { QTest::keyClick(&tree, key); };
    // Down from the last meeting of today: the first meeting of tomorrow.
    tree.setSelectedNode(tree.topLevelItem(1)->child(2));
    press(Qt::Key_Down);
    EXPECT_EQ(selectedSubject(form), "Interview");
    // Up from it: back to the last meeting of today, over tomorrow's day line.
    press(Qt::Key_Up);
    EXPECT_EQ(selectedSubject(form), "Planning");
    // Right on a meeting: the next day line; Left on a collapsed day: the day before.
    press(Qt::Key_Right);
    EXPECT_EQ(tree.selectedNode(), tree.topLevelItem(2));
    tree.topLevelItem(2)->setExpanded(false);
    press(Qt::Key_Left);
    EXPECT_EQ(tree.selectedNode(), tree.topLevelItem(1));
    // Up from today's first meeting onto yesterday, which is collapsed: its day line.
    tree.setSelectedNode(tree.topLevelItem(1)->child(0));
    press(Qt::Key_Up);
    EXPECT_EQ(tree.selectedNode(), tree.topLevelItem(0));
    EXPECT_TRUE(form.SubjectEdit->text().isEmpty());
}

} // namespace
} // namespace console::testing
