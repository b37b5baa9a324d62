// The "Break Hours" page of the ACD editor without its view: a queue's breaks stored through
// "&OK", their checks, the templates and their copying into queues, on both engines.
#include <cmath>
#include <memory>

#include "acd_editor_fixture.h"
#include "admin/queues/acd_editor.h"
#include "admin/queues/business_hours.h"
#include "platform/clock.h"

namespace admin::testing {
namespace {

// Break times are plain seconds counted from midnight, so 12 * kHour is 43200 and shows as
// 12:00:00.
constexpr int kHour = 3600;

// Each test works on the page through Fields and its methods, as a view would. References from
// open() and pointers from queue() or reason() belong to the current editor and end when open() is
// called again.
class BusinessHours : public AcdEditorSite {
protected:
    void SetUp() override {
        AcdEditorSite::SetUp();
        // An ASSERT that fails in the base SetUp returns only from that function, so without this
        // check the inserts would run on a half-made site.
        if (HasFatalFailure())
            return;
        // Reason_Permanent must be 'N' here: a code marked 'Y' is not offered for breaks, as a
        // test below relies on.
        exec("INSERT INTO Reason_Codes (Reason_Unique_Ref, Reason_Type, Reason_Code, Reason_Description, "
             "Reason_Permanent) VALUES ('RSN000007', 'OOT', 'NIGHT', 'Night', 'N')");
        exec("INSERT INTO Reason_Codes (Reason_Unique_Ref, Reason_Type, Reason_Code, Reason_Description, "
             "Reason_Permanent) VALUES ('RSN000008', 'OOT', 'HOL', 'Holiday', 'N')");
        // The third entry of the skill list in openWithQueues, needed as soon as a test makes
        // three queues.
        exec("INSERT INTO Skill_Details (Skill_Unique_Ref, Skill_Name, Skill_Description, Skill_Priority, "
             "System_Skill, Skill_Process_Type) VALUES ('SKL000003', 'Orders', '', 1, 'N', 'TEL')");
        // A site holds the two built-in templates, so its counter is past their references.
        connect(0).execute("UPDATE Unique_Numbers SET OOH_Template_Unique = 2");
    }
    TBusinessHours& open() {
        // Replaces the editor of an earlier call, so what the new one shows comes from the
        // database and not from objects left in memory.
        editor_ = std::make_unique<TQDXConfigEditor>(context_);
        EXPECT_TRUE(editor_->FormInitialise()) << ::testing::PrintToString(messages_.shown);
        editor_->FillQueuesPage();
        TBusinessHours& bh = editor_->BusinessHours();
        // No queue is named, so the page picks one itself; with a single queue it is that one.
        bh.LoadQueueBreaks(nullptr);
        // Reading the boxes also empties the list, so a test starts without those of the opening.
        shown();
        return bh;
    }
    // Queues made and saved, the editor then opened again.
    TBusinessHours& openWithQueues(const std::vector<std::string>& names) {
        // The editor opened here only makes the queues. The reference returned at the end is that
        // of a second one, which has read them back.
        open();
        int location = 2000;
        // One skill per queue in this order, so names may hold three entries at most.
        const char* const skills[] = {"Billing", "Support", "Orders"};
        for (const std::string& name : names) {
            EXPECT_TRUE(editor_->NewQueue());
            editor_->Fields.Name = name;
            // The increment takes effect before the skill is looked up: the first queue gets
            // location 2000, then location is 2001 and 2001 - 2001 gives index 0, "Billing".
            editor_->Fields.Location = std::to_string(location++);
            // One queue per skill.
            editor_->Fields.Skill = editor_->Graph()->Skills.FindByName(skills[location - 2001]);
            EXPECT_TRUE(editor_->UpdateQueue()) << ::testing::PrintToString(messages_.shown);
        }
        EXPECT_TRUE(editor_->OK());
        return open();
    }
    TQDXQueueDetails* queue(const std::string& name) { return editor_->Graph()->Queues.FindByName(name); }
    // Gives the object held by the current graph, so a test can compare a break's reason by
    // pointer.
    const TQDXReasonCodeDetails* reason(const std::string& description) {
        return editor_->Graph()->BreakReasonCodes.FindByDescription(description);
    }
    // A TDateTime counts days, with the time of day as its fraction. The floor leaves midnight, so
    // today() + 7 is a whole date one week on.
    static platform::TDateTime today() { return std::floor(platform::nowDateTime()); }

    // A day break (day 0-6) or, with day -1, a date break, to the device.
    static void fill(TBreakFields& f, int day, platform::TDateTime date, int from, int to,
                     const std::string& device, const TQDXReasonCodeDetails* why) {
        // The sign of day alone picks the mode. Only the matching one of Day and Date is written;
        // the other keeps what it held.
        f.DateMode = day < 0;
        if (day >= 0)
            f.Day = day;
        else
            f.Date = date;
        f.From = from;
        f.To = to;
        f.DestType = "Device";
        f.Destination = device;
        f.Reason = why;
    }
    // Returns what UpdateBreak says, so a test can expect a refusal, while a failing NewBreak is
    // reported here. The date counts only when day is -1.
    bool addBreak(TBusinessHours& bh, int day, int from, int to, platform::TDateTime date = 0,
                  const std::string& device = "5000") {
        EXPECT_TRUE(bh.NewBreak());
        fill(bh.Fields, day, date, from, to, device, reason("Night"));
        return bh.UpdateBreak();
    }
    // A template of that name with breaks of the days (and times) given.
    TBreakHoursTemplate* makeTemplate(TBusinessHours& bh, const std::string& name,
                                      const std::vector<std::array<int, 3>>& breaks) {
        // The name has to be applied first, as the breaks are added to the current template. Days
        // must be 0 to 6, because fill gets 0 for the date.
        bh.FillTemplatesPage();
        bh.NewTemplate();
        bh.TemplateName = name;
        EXPECT_TRUE(bh.UpdateTemplate()) << ::testing::PrintToString(messages_.shown);
        for (const auto& [day, from, to] : breaks) {
            EXPECT_TRUE(bh.NewTemplateBreak());
            fill(bh.TemplateBreakFields, day, 0, from, to, "5000", reason("Night"));
            EXPECT_TRUE(bh.UpdateTemplateBreak()) << ::testing::PrintToString(messages_.shown);
        }
        return bh.CurrentTemplate();
    }
    // The last box shown (a refused break stays pending, so the next New asks first).
    std::string lastShown() {
        // This empties the list too, so a second call with no new box in between gives an empty
        // string.
        const std::vector<std::string> all = shown();
        return all.empty() ? std::string() : all.back();
    }
    std::vector<std::string> rows(TEditorRows& r) {
        std::vector<std::string> out;
        // Joins the first three columns, as in "Monday 12:00:00-13:00:00". A template row has only
        // its name in them and reads "Lunch -".
        for (int i = 0; i < r.Count(); ++i)
            out.push_back(r.CellText(i, 0) + " " + r.CellText(i, 1) + "-" + r.CellText(i, 2));
        return out;
    }
    // Counts single breaks, not entries: two breaks on one date sit in one entry and count as 2.
    int breakCount(const TQDXQueueDetails* q) {
        int n = 0;
        for (const auto& entry : *q->BreakHours)
            n += entry->Details.Count();
        return n;
    }

    std::unique_ptr<TQDXConfigEditor> editor_;
};

TEST_P(BusinessHours, ADayAndADateBreakAreStoredWithTheirReasonAndDestination) {
    TBusinessHours& bh = openWithQueues({"Sales"});
    ASSERT_EQ(bh.Queue(), queue("Sales"));
    ASSERT_TRUE(addBreak(bh, 1, 12 * kHour, 13 * kHour));
    ASSERT_TRUE(bh.NewBreak());
    // Starts at second 0, to show that midnight is a valid start and comes back as 00:00:00, not
    // as a missing time.
    fill(bh.Fields, -1, today() + 7, 0, kHour, "5001", reason("Holiday"));
    ASSERT_TRUE(bh.UpdateBreak()) << ::testing::PrintToString(messages_.shown);
    EXPECT_TRUE(editor_->Modified());
    ASSERT_TRUE(editor_->OK());

    // From here bh and the pointers taken before are gone; the checks go through again.
    TBusinessHours& again = open();
    EXPECT_EQ(rows(again.DayRows()), std::vector<std::string>{"Monday 12:00:00-13:00:00"});
    ASSERT_EQ(again.DateRows().Count(), 1);
    EXPECT_EQ(again.DateRows().CellText(0, 1), "00:00:00");
    EXPECT_EQ(again.DayRows().CellText(0, 3), "Night");
    EXPECT_EQ(again.DateRows().CellText(0, 3), "Holiday");
    // Nothing has been selected yet, so the page itself has loaded the day break into Fields.
    EXPECT_EQ(again.Fields.Destination, "5000");
    // The first argument picks the list: true for the day rows, false for the date rows.
    ASSERT_TRUE(again.SelectBreakRow(false, 0));
    EXPECT_TRUE(again.Fields.DateMode);
    EXPECT_EQ(std::floor(again.Fields.Date), today() + 7);
    EXPECT_EQ(again.Fields.DestType, "Device");
    EXPECT_EQ(again.Fields.Destination, "5001");
    // reason() searches the reopened graph, so equal pointers mean the stored reference was
    // resolved to that graph's own object.
    EXPECT_EQ(again.Fields.Reason, reason("Holiday"));
    EXPECT_EQ(column(1, "SELECT Type FROM Out_Of_Hours ORDER BY Type"),
              (std::vector<std::string>{"DATE", "DAY"}));
}

TEST_P(BusinessHours, BreaksThatShareASecondClashAndADayCannotBeChanged) {
    TBusinessHours& bh = openWithQueues({"Sales"});
    ASSERT_TRUE(addBreak(bh, 1, 12 * kHour, 13 * kHour));
    // A break that encloses another, one that touches it and one inside it are refused.
    for (const auto& [from, to] : std::vector<std::pair<int, int>>{
             {8 * kHour, 18 * kHour}, {13 * kHour, 14 * kHour}, {12 * kHour + 60, 12 * kHour + 120}}) {
        EXPECT_FALSE(addBreak(bh, 1, from, to)) << from;
        EXPECT_EQ(lastShown(), std::string(kBreakClashMessage));
    }
    // 46801 is the first second free after the Monday break, so this one is accepted.
    EXPECT_TRUE(addBreak(bh, 1, 13 * kHour + 1, 14 * kHour));
    // Tuesday holds no break, so only the equal times can be the cause of the refusal.
    EXPECT_FALSE(addBreak(bh, 2, 10 * kHour, 10 * kHour));
    EXPECT_EQ(lastShown(), std::string("End time must be greater than start time."));
    EXPECT_FALSE(addBreak(bh, -1, 9 * kHour, 10 * kHour, today() - 1));
    EXPECT_EQ(lastShown(), std::string("A previous date cannot be selected."));
    // Only 12:00-13:00 and 13:00:01-14:00 went in; the refused ones left nothing on the queue.
    EXPECT_EQ(breakCount(queue("Sales")), 2);

    // Choosing Tuesday for the Monday break is refused and Monday comes back.
    ASSERT_TRUE(bh.SelectBreakRow(true, 0));
    bh.Fields.Day = 2;
    // Setting a field does not tell the page about it; this call reports the edit as a view would.
    bh.BreakEdited();
    EXPECT_FALSE(bh.UpdateBreak());
    EXPECT_EQ(lastShown(), std::string(kBreakDayFixedMessage));
    EXPECT_EQ(bh.Fields.Day, 1);
    // Its times may change.
    bh.Fields.To = 12 * kHour + 1800;
    // 12:00-12:30 lies inside the break's own old time, so a break is not checked against itself.
    EXPECT_TRUE(bh.UpdateBreak());
    EXPECT_EQ(rows(bh.DayRows()),
              (std::vector<std::string>{"Monday 12:00:00-12:30:00", "Monday 13:00:01-14:00:00"}));
}

TEST_P(BusinessHours, DateBreaksShareTheirEntryAndDayRowsRunSundayToSaturday) {
    TBusinessHours& bh = openWithQueues({"Sales"});
    TQDXQueueDetails* sales = queue("Sales");
    ASSERT_TRUE(addBreak(bh, -1, 9 * kHour, 10 * kHour, today() + 3));
    ASSERT_TRUE(addBreak(bh, -1, 11 * kHour, 12 * kHour, today() + 3));
    ASSERT_EQ(sales->BreakHours->Count(), 1);
    EXPECT_EQ(sales->BreakHours->Items(0)->Details.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        // Row 0 both times: after the first delete the remaining break moves up. The entry for the
        // date goes with its last break.
        ASSERT_TRUE(bh.SelectBreakRow(false, 0));
        EXPECT_TRUE(bh.DeleteBreak());
    }
    // No answer was queued, and the deletes went through, so an unanswered question counts as
    // agreed. The two adds showed no box.
    EXPECT_EQ(shown(), std::vector<std::string>(2, "Are you sure you want to delete the selected Dates?"));
    EXPECT_EQ(sales->BreakHours->Count(), 0);
    EXPECT_EQ(bh.CurrentBreak(), nullptr);

    // Added out of order on purpose, Saturday first and Monday noon before Monday morning, so the
    // rows can only match if they are sorted by day and then by start.
    ASSERT_TRUE(addBreak(bh, 6, 9 * kHour, 10 * kHour));
    ASSERT_TRUE(addBreak(bh, 1, 12 * kHour, 13 * kHour));
    ASSERT_TRUE(addBreak(bh, 0, 9 * kHour, 10 * kHour));
    ASSERT_TRUE(addBreak(bh, 1, 8 * kHour, 9 * kHour));
    EXPECT_EQ(rows(bh.DayRows()),
              (std::vector<std::string>{"Sunday 09:00:00-10:00:00", "Monday 08:00:00-09:00:00",
                                        "Monday 12:00:00-13:00:00", "Saturday 09:00:00-10:00:00"}));
    // No answer No deletes.
    ASSERT_TRUE(bh.SelectBreakRow(true, 0));
    messages_.answers = {ModalAnswer::No};
    EXPECT_FALSE(bh.DeleteBreak());
    EXPECT_EQ(bh.DayRows().Count(), 4);
}

TEST_P(BusinessHours, ABreakWithoutDestinationTakesTheDefaultAsItStandsWhenApplied) {
    TBusinessHours& bh = openWithQueues({"Sales"});
    TQDXDefaultDetails& defaults = editor_->Graph()->DefaultDetails;
    // Set in the open graph only, so the default can change between two breaks without reopening
    // the editor.
    defaults.Default_BHDevice_Type = "RDEV";
    defaults.Default_BHDevice_Number = "6000";
    constexpr const char* kBlank = "Leaving the Forward Destination information blank will save the Default "
                                   "Break Hours Overflow Destination";
    const auto addWithoutDestination = [&](int day, ModalAnswer answer) {
        EXPECT_TRUE(bh.NewBreak());
        fill(bh.Fields, day, 0, 9 * kHour, 10 * kHour, "", reason("Night"));
        bh.Fields.DestType = "None";
        bh.Fields.Destination = "None";
        // Queued after NewBreak, which may first ask about a refused break still pending and would
        // use up this answer.
        messages_.answers = {answer};
        return bh.UpdateBreak();
    };
    // Cancel on the question refuses; OK stores the default, shown as its type and name.
    EXPECT_FALSE(addWithoutDestination(1, ModalAnswer::No));
    EXPECT_EQ(lastShown(), kBlank);
    ASSERT_TRUE(addWithoutDestination(1, ModalAnswer::Yes));
    EXPECT_EQ(lastShown(), kBlank);
    EXPECT_EQ(bh.Fields.DestType, "Device");
    EXPECT_EQ(bh.Fields.Destination, "6000");
    defaults.Default_BHDevice_Number = "6001";
    // The break took the number when it was applied, so the later change to 6001 does not reach
    // it.
    EXPECT_EQ(bh.CurrentBreak()->Destination, "6000");
    // A default naming the queue itself is refused after the question.
    defaults.Default_BHDevice_Type = "RQUE";
    defaults.Default_BHDevice_Number = queue("Sales")->QueueRef;
    EXPECT_FALSE(addWithoutDestination(2, ModalAnswer::Yes));
    EXPECT_EQ(lastShown(),
              "The Default Forward Destination cannot be same as the Queue itself. Please select "
              "another Forward Destination.");
    EXPECT_EQ(breakCount(queue("Sales")), 1);
}

TEST_P(BusinessHours, WithoutAnOfferedReasonNoBreakIsApplied) {
    // Must run before the editor opens, which is when the reason codes are read.
    exec("UPDATE Reason_Codes SET Reason_Permanent = 'Y' WHERE Reason_Type = 'OOT'");
    TBusinessHours& bh = openWithQueues({"Sales"});
    EXPECT_TRUE(bh.OfferedReasons().empty());
    ASSERT_TRUE(bh.NewBreak());
    EXPECT_EQ(bh.Fields.Reason, nullptr);
    // A destination is given so that the missing reason is the one thing left to refuse.
    bh.Fields.DestType = "Device";
    bh.Fields.Destination = "5000";
    EXPECT_FALSE(bh.UpdateBreak());
    EXPECT_EQ(shown(),
              std::vector<std::string>{"Reason for break must be selected.\n\rPlease select a reason."});
    EXPECT_EQ(breakCount(queue("Sales")), 0);
}

TEST_P(BusinessHours, NothingIsMadeWhenNoReferenceCanBeHad) {
    TBusinessHours& bh = openWithQueues({"Sales"});
    // Made while references can still be had, since the template break further down needs a
    // template to go into.
    TBreakHoursTemplate* lunch = makeTemplate(bh, "Lunch", {});
    ASSERT_NE(lunch, nullptr);
    shown();
    // The allocator's table is gone: every reference is "UNIQUE_FAILED".
    connect(0).execute("DROP TABLE Unique_Numbers");
    EXPECT_FALSE(addBreak(bh, 1, 12 * kHour, 13 * kHour));
    EXPECT_EQ(lastShown(), kNoReferenceMessage);
    // Counts entries, not breaks, so an empty Monday entry left behind would show up here.
    EXPECT_EQ(queue("Sales")->BreakHours->Count(), 0);
    bh.NewTemplate();
    bh.TemplateName = "Night";
    EXPECT_FALSE(bh.UpdateTemplate());
    EXPECT_EQ(lastShown(), kNoReferenceMessage);
    // Goes back from the refused "Night" to "Lunch", the only template there is.
    ASSERT_TRUE(bh.SelectTemplateRow(0));
    ASSERT_TRUE(bh.NewTemplateBreak());
    fill(bh.TemplateBreakFields, 1, 0, 12 * kHour, 13 * kHour, "5000", reason("Night"));
    EXPECT_FALSE(bh.UpdateTemplateBreak());
    EXPECT_EQ(lastShown(), kNoReferenceMessage);
    EXPECT_EQ(editor_->Graph()->BreakHoursTemplates.Count(), 1);
    EXPECT_EQ(lunch->Items.Count(), 0);
}

TEST_P(BusinessHours, TemplateNamesAreTrimmedCheckedAndKeptApartByLetterCase) {
    TBusinessHours& bh = openWithQueues({"Sales"});
    bh.FillTemplatesPage();
    struct Case {
        std::string name;
        std::string refusal; // empty: accepted
    };
    // The order matters: "Weekend" is refused because the first case was stored without its
    // blanks, while "weekend" differs in case and passes.
    for (const Case& c : std::vector<Case>{{" Weekend ", ""},
                                           {"weekend", ""},
                                           {"Weekend", kTemplateExistsMessage},
                                           {"Sun#day", kTemplateInvalidMessage},
                                           {"  ", "Please specify a Break Hours Template Name."}}) {
        bh.NewTemplate();
        bh.TemplateName = c.name;
        EXPECT_EQ(bh.UpdateTemplate(), c.refusal.empty()) << c.name;
        EXPECT_EQ(shown(),
                  c.refusal.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.refusal})
            << c.name;
    }
    // The rows are the templates by name; the first made is the default.
    bh.FillTemplatesPage();
    ASSERT_EQ(rows(bh.TemplateRows()), (std::vector<std::string>{"Weekend -", "weekend -"}));
    // The row carries the template itself, so its flag can be read without a lookup by name.
    TBreakHoursTemplate* weekend = static_cast<TBreakHoursTemplate*>(bh.TemplateRows().Object(0));
    EXPECT_EQ(weekend->Description, "Weekend");
    EXPECT_TRUE(weekend->IsDefault);
    ASSERT_TRUE(bh.SelectTemplateRow(0));
    bh.TemplateName = "WEEKEND";
    bh.TemplateNameEdited();
    // The unapplied rename is asked about before anything leaves it; No keeps it.
    messages_.answers = {ModalAnswer::No};
    EXPECT_EQ(editor_->ConfirmAbandonChanges(), static_cast<int>(ModalAnswer::No));
    EXPECT_EQ(lastShown(), "Break hours template details have changed.\n\rDo you want to abandon changes?");
    EXPECT_TRUE(bh.TemplateChanged());
    // "WEEKEND" differs in case from both names, its own old one and "weekend", so the rename is
    // no duplicate.
    EXPECT_TRUE(bh.UpdateTemplate()) << ::testing::PrintToString(messages_.shown);
    ASSERT_TRUE(editor_->OK());
    EXPECT_EQ(column(1, "SELECT BH_Template_Desc FROM Out_Of_Hours_Templates ORDER BY BH_Template_Desc"),
              (std::vector<std::string>{"WEEKEND", "weekend"}));
}

TEST_P(BusinessHours, ADefaultOfTheBuiltInTemplateIsKeptOnNoAndADeletedTemplateLeavesTheQueues) {
    TBusinessHours& bh = openWithQueues({"Sales"});
    // Put straight into the graph, which takes ownership, because the page makes only templates
    // with new references. The raw pointer from Add serves the checks below.
    auto builtIn = std::make_unique<TBreakHoursTemplate>();
    builtIn->TemplateRef = "OHT000001";
    builtIn->Description = "Standard";
    builtIn->TemplateType = "CALL";
    builtIn->IsDefault = true;
    TBreakHoursTemplate* standard =
        editor_->Graph()->BreakHoursTemplates.Add("OHT000001", std::move(builtIn));
    TBreakHoursTemplate* lunch = makeTemplate(bh, "Lunch", {{1, 12 * kHour, 13 * kHour}});
    ASSERT_NE(lunch, nullptr);
    EXPECT_FALSE(lunch->IsDefault); // the built-in template is there
    // The built-in template is in the graph but has no row on the page.
    EXPECT_EQ(rows(bh.TemplateRows()), std::vector<std::string>{"Lunch -"});
    shown();
    messages_.answers = {ModalAnswer::No};
    EXPECT_FALSE(bh.SetAsDefault());
    EXPECT_EQ(shown(), std::vector<std::string>{kChangeDefaultQuestion});
    EXPECT_TRUE(standard->IsDefault);
    EXPECT_FALSE(lunch->IsDefault);
    // With no answer queued the question is agreed to, and the flag moves, so just one template
    // has it.
    EXPECT_TRUE(bh.SetAsDefault());
    EXPECT_FALSE(standard->IsDefault);
    EXPECT_TRUE(lunch->IsDefault);

    bh.LoadQueueBreaks(nullptr);
    // Set after LoadQueueBreaks, which chooses a template for the assignment itself.
    bh.AssignmentTemplate = lunch;
    messages_.answers = {ModalAnswer::No};
    ASSERT_TRUE(bh.ApplyTemplate());
    EXPECT_EQ(rows(bh.DayRows()), std::vector<std::string>{"Monday 12:00:00-13:00:00"});
    bh.FillTemplatesPage();
    ASSERT_TRUE(bh.DeleteTemplate());
    EXPECT_EQ(bh.TemplateRows().Count(), 0);
    // Applying a template copies its breaks, so Sales keeps its Monday break after the template is
    // gone.
    EXPECT_EQ(breakCount(queue("Sales")), 1);
}

TEST_P(BusinessHours, ATemplateReachesTheSelectedQueuesAsAskedAndSkipsWhatClashes) {
    TBusinessHours& bh = openWithQueues({"Sales", "Support", "Orders"});
    TQDXQueueDetails* sales = queue("Sales");
    // With three queues the page must be told which one to show, or the break could land on
    // another.
    bh.LoadQueueBreaks(sales);
    ASSERT_TRUE(addBreak(bh, 1, 12 * kHour, 13 * kHour));
    TBreakHoursTemplate* afternoon =
        makeTemplate(bh, "Afternoon", {{1, 12 * kHour + 1800, 15 * kHour}, {2, 9 * kHour, 10 * kHour}});
    ASSERT_NE(afternoon, nullptr);
    bh.LoadQueueBreaks(sales);
    // Loading a queue selects all queues and picks the default template, here the first one made.
    EXPECT_EQ(bh.AssignmentSelected, std::vector<bool>(3, true));
    EXPECT_EQ(bh.AssignmentTemplate, afternoon);
    EXPECT_EQ(TBusinessHours::AssignmentText(*afternoon), "Afternoon - (Default)");
    shown();

    messages_.answers = {ModalAnswer::Cancel};
    EXPECT_FALSE(bh.ApplyTemplate());
    EXPECT_EQ(shown(), std::vector<std::string>{kAppendOrOverwriteQuestion});
    EXPECT_EQ(breakCount(sales), 1);
    EXPECT_EQ(breakCount(queue("Support")), 0);

    // Appending skips Monday 12:30-15:00 on Sales, which holds 12:00-13:00.
    messages_.answers = {ModalAnswer::Yes};
    ASSERT_TRUE(bh.ApplyTemplate());
    EXPECT_EQ(rows(bh.DayRows()),
              (std::vector<std::string>{"Monday 12:00:00-13:00:00", "Tuesday 09:00:00-10:00:00"}));
    EXPECT_EQ(breakCount(queue("Support")), 2);
    EXPECT_EQ(bh.AssignmentSelected, std::vector<bool>(3, true));

    // Overwriting leaves exactly the template's breaks, on the selected queues only.
    bh.AssignmentSelected = {false, true, false}; // Orders, Sales, Support
    messages_.answers = {ModalAnswer::No};
    ASSERT_TRUE(bh.ApplyTemplate());
    EXPECT_EQ(rows(bh.DayRows()),
              (std::vector<std::string>{"Monday 12:30:00-15:00:00", "Tuesday 09:00:00-10:00:00"}));
    // Orders was not selected and still holds the two breaks appended before.
    EXPECT_EQ(breakCount(queue("Orders")), 2);

    // A break without a destination is told once and reaches no queue.
    afternoon->Items.Items(0)->Destination = " ";
    bh.AssignmentSelected = {true, true, true};
    shown();
    messages_.answers = {ModalAnswer::No};
    ASSERT_TRUE(bh.ApplyTemplate());
    EXPECT_EQ(shown(), (std::vector<std::string>{kAppendOrOverwriteQuestion, kNoDestinationMessage}));
    for (const char* name : {"Sales", "Support", "Orders"})
        EXPECT_EQ(breakCount(queue(name)), 1) << name;
    ASSERT_TRUE(editor_->OK());
    // Three queues with one break each make three rows; the breaks that were overwritten are not
    // stored.
    EXPECT_EQ(column(1, "SELECT COUNT(*) FROM Out_Of_Hours_Details"), std::vector<std::string>{"3"});
}

// Runs every test once per engine, with engineName giving the suffix that tells the runs apart.
INSTANTIATE_TEST_SUITE_P(Engines, BusinessHours, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
} // namespace admin::testing
