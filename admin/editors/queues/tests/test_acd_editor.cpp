// The ACD editor's controller without its view: the opening, the pending questions, "&OK" and
// "&Cancel", and the queue page's checks, edits and deletes, on both engines.
#include <memory>

#include "acd_editor_fixture.h"
#include "admin/queues/acd_editor.h"
#include "admin/sql/status_texts.h"
#include "platform/clock.h"

namespace admin::testing {
namespace {

// Runs the controller with no window: boxes land in messages_.shown, scripted answers come from
// messages_.answers, and the stored result is read back with SQL. Once the scripted answers run
// out, a question counts as answered Yes. A change passes through three stages, Fields, then the
// graph on an Update call, then the database on OK(), and the tests check each stage on its own.
class AcdEditor : public AcdEditorSite {
protected:
    TQDXConfigEditor& open() {
        // The new editor is built before the assignment destroys the old one, so for a moment both
        // exist on the same context_. After a second open(), pointers taken from the earlier
        // editor's graph must not be used.
        editor_ = std::make_unique<TQDXConfigEditor>(context_);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function must
        // return a reference. A refused opening therefore carries on, which is why the graph is
        // tested before the page is filled.
        EXPECT_TRUE(editor_->FormInitialise()) << ::testing::PrintToString(messages_.shown);
        if (editor_->Graph() != nullptr)
            editor_->FillQueuesPage();
        // Drops the boxes of the opening, so that a test compares only the boxes its own steps
        // raise.
        shown();
        return *editor_;
    }
    // Searches the graph of the editor now open, so call it after open(), and again after a
    // reopening.
    TQDXSkillDetails* skill(const std::string& name) { return editor_->Graph()->Skills.FindByName(name); }
    // A new queue applied with its name, location and skill.
    void addQueue(const std::string& name, const std::string& location, const std::string& skillName) {
        // ASSERT inside a helper leaves only the helper; the test itself goes on. The boxes raised
        // here are not dropped, so a caller can still read them with shown().
        ASSERT_TRUE(editor_->NewQueue());
        editor_->Fields.Name = name;
        editor_->Fields.Location = location;
        editor_->Fields.Skill = skill(skillName);
        ASSERT_TRUE(editor_->UpdateQueue()) << ::testing::PrintToString(messages_.shown);
    }
    // Compares the name in column 0 and returns what the editor says about the first match, so
    // false means either that the queue is not listed or that the selection was refused.
    bool selectQueue(const std::string& name) {
        TEditorRows& rows = editor_->QueueRows();
        for (int i = 0; i < rows.Count(); ++i)
            if (rows.CellText(i, 0) == name)
                return editor_->SelectQueueRow(i);
        return false;
    }

    std::unique_ptr<TQDXConfigEditor> editor_;
};

TEST_P(AcdEditor, ARenamedAndMovedQueueIsStoredWithItsCallQueueAndLocationFilter) {
    open();
    addQueue("Sales", "2000", "Billing");
    ASSERT_TRUE(editor_->OK());
    EXPECT_EQ(shown(), std::vector<std::string>{kRestartMessage});
    // Sorted and compared as a whole, the list proves one row for each of the four overflow types,
    // with no duplicate.
    EXPECT_EQ(column(1, "SELECT Overflow_Type FROM Queue_Overflow_Details ORDER BY Overflow_Type"),
              (std::vector<std::string>{"OFEMG", "OFMQL", "OFMWL", "OFNQA"}));
    // The default rows as the window's overflow page stores them, without the window.
    EXPECT_EQ(column(1, "SELECT Overflow_Destination_Type FROM Queue_Overflow_Details"),
              std::vector<std::string>(4, "RNONE"));
    // A row without a destination holds the word "None", not an empty text or a NULL.
    EXPECT_EQ(column(1, "SELECT Overflow_Destination FROM Queue_Overflow_Details"),
              std::vector<std::string>(4, "None"));

    open();
    ASSERT_TRUE(selectQueue("Sales"));
    editor_->Fields.Name = "Sales East";
    editor_->Fields.Location = "2001";
    // The fields are set directly, with no widget to report typing, so the test must say itself
    // that the queue has been edited.
    editor_->QueueEdited();
    ASSERT_TRUE(editor_->UpdateQueue());
    ASSERT_TRUE(editor_->OK());

    open();
    EXPECT_EQ(editor_->QueueRows().CellText(0, 0), "Sales East");
    // One rename has to reach two rows: the queue and its call queue, whose name is the queue's
    // name followed by " Call Queue".
    EXPECT_EQ(column(1, "SELECT Queue_Name FROM Queue_Details ORDER BY Queue_Name"),
              (std::vector<std::string>{"Sales East", "Sales East Call Queue"}));
    EXPECT_EQ(column(1, "SELECT Queue_Location FROM Queue_Details WHERE Queue_Type = 'ACDQ'"),
              std::vector<std::string>{"2001"});
    // The location is held twice, in the queue's row and in the item of its "QUEM" filter. Moving
    // the queue from 2000 to 2001 must change both.
    EXPECT_EQ(column(1, "SELECT i.Filter_Data FROM Queue_Filter_Items i, Queue_Filters f WHERE "
                        "i.Filter_Unique_Ref = f.Filter_Unique_Ref AND f.Filter_Type = 'QUEM'"),
              std::vector<std::string>{"2001"});
    // There is no WHERE here on purpose: a single result also shows that the save changed the
    // existing filter item and did not add a second one.
    EXPECT_EQ(column(1, "SELECT Route_Tag FROM Queue_Filter_Items"),
              std::vector<std::string>{"Sales East Routing for Queue"});
    // The two queues name each other.
    EXPECT_EQ(column(1,
                     "SELECT a.Queue_Name FROM Queue_Details a, Queue_Details c WHERE "
                     "a.Queue_Unique_Link = c.Queue_Unique_Ref AND c.Queue_Unique_Link = a.Queue_Unique_Ref "
                     "AND a.Queue_Type = 'ACDQ'"),
              std::vector<std::string>{"Sales East"});
}

TEST_P(AcdEditor, TheOpeningRefusesWithoutADatabaseAndRewritesAnOldSiteVersion) {
    selectDatabases("Closed");
    TQDXConfigEditor closed(context_);
    EXPECT_FALSE(closed.FormInitialise());
    // The snapshot's own box names the keys this small store lacks; the refusal follows it.
    std::vector<std::string> boxes = shown();
    ASSERT_FALSE(boxes.empty());
    // The first 48 characters run up to and including the blank after "selected."; whatever
    // follows that sentence is not compared.
    EXPECT_EQ(boxes.back().substr(0, 48), "A Configuration database has not been selected. ");
    EXPECT_EQ(closed.Graph(), nullptr);

    selectDatabases("Open");
    writeKey("Logging Database", "Database", "");
    TQDXConfigEditor noLog(context_);
    EXPECT_FALSE(noLog.FormInitialise());
    boxes = shown();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(),
              "A Log database has not been selected. This is required when using a configuration "
              "database.");

    selectDatabases("Open");
    // Gives the site another version before the opening. FormInitialise() must accept it and leave
    // "3.14" in Site_Details of both databases, as the loop over the two kinds checks at the end.
    setVersion("3.14", 3, 14);
    TQDXConfigEditor opened(context_);
    EXPECT_TRUE(opened.FormInitialise());
    // Boxes about registry entries are tolerated, any other text fails. The prefix is 18
    // characters with its line feed, and the loop also passes when no box was shown.
    for (const std::string& box : shown())
        EXPECT_EQ(box.substr(0, 18), "Registry entries \n");
    EXPECT_NE(opened.Caption().find(" - Database "), std::string::npos);
    for (int kind : {1, 0})
        EXPECT_EQ(column(kind, "SELECT Version FROM Site_Details"), std::vector<std::string>{"3.14"});
}

TEST_P(AcdEditor, OKSavesOnlyAppliedChangesAndAFailedSaveKeepsThem) {
    open();
    const Snapshot before = snapshot();
    // Without a change OK() succeeds, writes nothing and leaves out the restart message; the
    // snapshot comparison would show even a rewrite that altered a row.
    EXPECT_TRUE(editor_->OK());
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(changesSince(before), "");

    open();
    addQueue("Sales", "2000", "Billing");
    // From here a change to Queue_Details fails in the database itself, so the save is refused by
    // the engine and not by a check of the editor.
    failChanges("Queue_Details");
    EXPECT_FALSE(editor_->OK()); // the editor stays open
    EXPECT_EQ(shown(), std::vector<std::string>{ReturnWriteErrorText(-100)});
    EXPECT_TRUE(editor_->Modified());
    // The refused save must leave no half of the queue behind, neither its own row nor that of its
    // call queue.
    EXPECT_TRUE(column(1, "SELECT Queue_Name FROM Queue_Details").empty());
    // The two engines drop triggers differently: PostgreSQL needs the table named with ON and has
    // one trigger here for all changes, while an SQLite trigger serves a single kind of change, so
    // there are three to drop.
    if (postgres()) {
        exec("DROP TRIGGER fail_queue_details ON Queue_Details");
    } else {
        for (const char* change : {"INSERT", "UPDATE", "DELETE"})
            exec(std::string("DROP TRIGGER fail_queue_details_") + change);
    }
    EXPECT_TRUE(editor_->OK()); // the same changes, saved at the second try
    EXPECT_EQ(column(1, "SELECT Queue_Name FROM Queue_Details ORDER BY Queue_Name"),
              (std::vector<std::string>{"Sales", "Sales Call Queue"}));
}

TEST_P(AcdEditor, TheFirstNoKeepsTheEditorAndEveryChange) {
    open();
    addQueue("Sales", "2000", "Billing");
    // Three sorts of change are now open at once: an applied queue, a typed name that is not
    // applied, and a pending alarm.
    editor_->Fields.Name = "Typed";
    editor_->QueueEdited();
    editor_->SetPending(PendingKind::Alarm, true);
    // The Yes is there for a second question. If OK() went on after the No, the alarm question
    // would use it and appear in the list of boxes.
    messages_.answers = {ModalAnswer::No, ModalAnswer::Yes};
    EXPECT_FALSE(editor_->OK());
    EXPECT_EQ(shown(), std::vector<std::string>{kQueueChangedQuestion}); // the alarm is not asked
    EXPECT_EQ(editor_->Fields.Name, "Typed");

    // Assigning replaces the list and so discards the unused Yes, which Cancel() would otherwise
    // take as its answer.
    messages_.answers = {ModalAnswer::No};
    EXPECT_FALSE(editor_->Cancel());
    EXPECT_EQ(shown(), std::vector<std::string>{kAbandonConfigurationQuestion});
    EXPECT_TRUE(editor_->Modified());
    EXPECT_NE(editor_->Graph()->Queues.FindByName("Sales"), nullptr);
    // No scripted answer is left, so the question counts as answered Yes and the editor may close.
    EXPECT_TRUE(editor_->Cancel());
}

TEST_P(AcdEditor, TheQueueChecksRefuseWithTheirTextAndFocus) {
    // Stands in for the window and only records where the focus was sent, as "page/control" for
    // the queue page. ValidateOverflows() agrees to everything, so each refusal below comes from
    // the editor's own checks.
    struct Focused : TQDXConfigView {
        void FocusQueueControl(const std::string& page, const std::string& control) override {
            where = page + "/" + control;
        }
        void ShowOverflows(const TQDXQueueDetails*) override {}
        bool ValidateOverflows(const std::string&) override { return true; }
        void StoreOverflows(TQDXQueueDetails&) override {}
        void FocusControl(const std::string& control) override { where = control; }
        std::string where;
    } view;
    open();
    editor_->SetView(&view);
    TQDXStaticDetails& graph = *editor_->Graph();
    // The graph owns the reason code through the unique_ptr; the two groups below share it by
    // plain pointer, so the code has to be added first.
    auto code = std::make_unique<TQDXReasonCodeDetails>();
    code->UniqueRef = "RSN000001";
    TQDXReasonCodeDetails* used = graph.CompletionCodes.Add("RSN000001", std::move(code));
    for (const char* name : {"G1", "G2"}) {
        auto group = std::make_unique<TQDXCompletionCodeGroup>();
        group->GroupRef = std::string("CMP") + name;
        group->GroupName = name;
        group->Codes.AddKeyed("RSN000001", used);
        // The key is copied out before the group is moved. Reading group->GroupRef in the same
        // call as std::move(group) could meet an already emptied pointer, since the order of
        // arguments is not fixed.
        const std::string key = group->GroupRef;
        graph.CompletionGroups.Add(key, std::move(group));
    }
    // Occupies the location 3000 and the skill "Support", the two things the "taken" cases collide
    // with.
    addQueue("Taken", "3000", "Support");
    const auto groups = editor_->OfferedCompletionGroups();
    ASSERT_EQ(groups.size(), 2u);
    struct Case {
        const char* what;
        std::function<void(TQueueFields&)> edit;
        std::string text, focus;
    } cases[] = {
        {"wrap-up without time", [](TQueueFields& f) { f.WrapupEnabled = true, f.WrapupMs = 0; },
         "Wrap up has been enabled for this queue but no wrap up time\n\rhas been specified. Please enter a "
         "wrap "
         "up time of one second or more.",
         "Queue Details/QWrapUpDownSecs"},
        {"group twice",
         [&](TQueueFields& f) {
             // The empty choice between the two equal groups shows that a repeat is found across a
             // gap, and that empty choices do not count as repeats.
             f.UseCompletionGroups = true, f.CompletionGroups = {groups[0], nullptr, groups[0]};
         },
         "You cannot assign a completion group more than once.",
         "Queue Completion Groups/CompGroup1ComboBox"},
        {"skill taken", [&](TQueueFields& f) { f.Skill = skill("Support"); },
         "Skill is already allocated to a queue.\n\rPlease select a different skill.",
         "Queue Details/QueueSkillSelectCombo"},
        {"location taken", [](TQueueFields& f) { f.Location = "3000"; },
         "A queue with this location already exists.", "Queue Details/QueueLocationEdit"},
        {"quote in name", [](TQueueFields& f) { f.Name = "O'Brien"; },
         "(') and (\") are not allowed in Queue Name", "Queue Details/QueueNameEdit"},
        {"letter in location", [](TQueueFields& f) { f.Location = "20a0"; },
         "Queue location number must not contain non numeric characters.\n\rPlease enter a valid number",
         "Queue Details/QueueLocationEdit"},
    };
    // Each round starts from valid fields and lets the case spoil one thing, so the refusal can
    // only come from that check. view.where is not cleared between rounds; neighbouring cases
    // therefore expect different controls, and a new case should keep it so.
    for (const Case& c : cases) {
        ASSERT_TRUE(editor_->NewQueue());
        editor_->Fields.Name = "Sales";
        editor_->Fields.Location = "2000";
        editor_->Fields.Skill = skill("Billing");
        c.edit(editor_->Fields);
        // The refused queue of the round before is still pending and NewQueue() may have asked
        // about it; that box must not count for this case.
        shown();
        EXPECT_FALSE(editor_->UpdateQueue()) << c.what;
        EXPECT_EQ(shown(), std::vector<std::string>{c.text}) << c.what;
        EXPECT_EQ(view.where, c.focus) << c.what;
        EXPECT_EQ(graph.Queues.FindByName("Sales"), nullptr) << c.what;
    }
    // The view is a local of this test while editor_ lives on until the fixture is destroyed, so
    // the editor must let go of it first.
    editor_->SetView(nullptr);
}

TEST_P(AcdEditor, DeletesAreRefusedForTheSiteDefaultsAndLeaveTheChangedQueues) {
    open();
    addQueue("Sales", "2000", "Billing");
    addQueue("Support", "2001", "Support");
    ASSERT_TRUE(editor_->OK());

    open();
    TQDXStaticDetails& graph = *editor_->Graph();
    ASSERT_TRUE(selectQueue("Sales"));
    // Taken as a copy, because the current queue changes once this one is deleted.
    const std::string salesRef = editor_->CurrentQueue()->QueueRef;
    graph.DefaultDetails.Default_BHDevice_Number = salesRef;
    EXPECT_FALSE(editor_->DeleteQueue());
    // Only the last box is compared, which leaves room for a question before the refusal.
    EXPECT_EQ(
        shown().back(),
        "This queue has been selected as the default break hours destination queue and cannot be deleted.");
    EXPECT_NE(graph.Queues.FindByRef(salesRef), nullptr);
    graph.DefaultDetails.Default_BHDevice_Number.clear();

    // Updated, then deleted, then another queue updated: both changes reach the database.
    editor_->Fields.WrapupMs = 7000;
    editor_->QueueEdited();
    ASSERT_TRUE(editor_->UpdateQueue());
    ASSERT_TRUE(editor_->DeleteQueue());
    EXPECT_TRUE(context_.ChangedQueues.empty()); // the deleted queue's references are gone
    ASSERT_TRUE(selectQueue("Support"));
    // Sales was given 7000 and Support 9000, so the value read at the end tells which of the two
    // updates reached the table.
    editor_->Fields.WrapupMs = 9000;
    editor_->QueueEdited();
    ASSERT_TRUE(editor_->UpdateQueue());
    shown();
    ASSERT_TRUE(editor_->OK());
    EXPECT_EQ(shown(), std::vector<std::string>{kRestartMessage});
    EXPECT_EQ(column(1, "SELECT Queue_Name FROM Queue_Details ORDER BY Queue_Name"),
              (std::vector<std::string>{"Support", "Support Call Queue"}));
    EXPECT_EQ(column(1, "SELECT Wrapup_Time FROM Queue_Details WHERE Queue_Type = 'ACDQ'"),
              std::vector<std::string>{"9000"});
}

TEST_P(AcdEditor, AQueueWithoutAReferenceIsNotCreated) {
    open();
    // Without this table no new reference can be drawn. UpdateQueue() must then refuse before the
    // queue enters the graph, leaving no entry and nothing to save.
    connect(0).execute("ALTER TABLE Unique_Numbers RENAME TO Unique_Numbers_gone");
    ASSERT_TRUE(editor_->NewQueue());
    editor_->Fields.Name = "Sales";
    editor_->Fields.Location = "2000";
    editor_->Fields.Skill = skill("Billing");
    EXPECT_FALSE(editor_->UpdateQueue());
    EXPECT_EQ(shown(), std::vector<std::string>{kNoReferenceMessage});
    EXPECT_EQ(editor_->Graph()->Queues.Count(), 0);
    EXPECT_FALSE(editor_->Modified());
}

TEST_P(AcdEditor, ANewQueueTakesTheDefaultBreakHoursTemplateWhenAsked) {
    open();
    auto made = std::make_unique<TBreakHoursTemplate>();
    made->TemplateRef = "BHT000002";
    made->IsDefault = true;
    auto item = std::make_unique<TBreakHoursTemplateItem>();
    item->BreakType = "DAY";
    item->DayDesc = "Monday";
    // 1899-12-30 is day zero of OLE Automation dates, the usual way to carry a time of day with no
    // date. The item runs from 12:00 to 13:00.
    item->FromTime = platform::encodeDateTime({1899, 12, 30, 12, 0, 0, 0});
    item->ToTime = platform::encodeDateTime({1899, 12, 30, 13, 0, 0, 0});
    item->Destination = "2001";
    item->DestType = "RDEV";
    made->Items.Add("BTI000001", std::move(item));
    editor_->Graph()->BreakHoursTemplates.Add("BHT000002", std::move(made));
    // Answers the first queue's question only. The second addQueue() finds the list empty, which
    // counts as Yes, so one test covers both answers.
    messages_.answers = {ModalAnswer::No};
    addQueue("Sales", "2000", "Billing");
    EXPECT_EQ(shown(),
              std::vector<std::string>{"Do you want to assign Default Break Hours template to queue?"});
    EXPECT_EQ(editor_->CurrentQueue()->BreakHours->Count(), 0);
    addQueue("Support", "2002", "Support"); // Yes
    ASSERT_EQ(editor_->CurrentQueue()->BreakHours->Count(), 1);
    EXPECT_EQ(editor_->CurrentQueue()->BreakHours->Items(0)->Details.Count(), 1);
}

TEST_P(AcdEditor, WithPreQueueLocationsTheQueueLocationIsARoutingDeviceThatFollowsIt) {
    open();
    editor_->Registry()->QueuePreQLocations = true;
    TResourceGroupList& groups = editor_->Graph()->ResourceGroups;
    auto made = std::make_unique<TResourceGroup>();
    made->ResourceGroupRef = "RGP000001";
    groups.DefaultGroup = groups.AddGroup(std::move(made));
    // Held by reference, so the later counts follow what the editor does to the default group's
    // list.
    const TQDXDeviceList& devices = groups.DefaultGroup->Devices.PreQueueDevices;
    addQueue("Sales", "2000", "Billing");
    ASSERT_EQ(devices.Count(), 1);
    EXPECT_EQ(devices.Items(0)->DeviceName, "2000");
    EXPECT_EQ(devices.Items(0)->DeviceType, "PREQ");
    EXPECT_EQ(devices.Items(0)->ResourceGroupRef, "RGP000001");
    EXPECT_NE(devices.Items(0)->DeviceRef, kUniqueFailed);

    // The queue just added is still the current one, so it needs no selection. The count stays at
    // 1 afterwards: the device is renamed from 2000 to 2001, not joined by a second.
    editor_->Fields.Location = "2001";
    editor_->QueueEdited();
    ASSERT_TRUE(editor_->UpdateQueue());
    ASSERT_EQ(devices.Count(), 1);
    EXPECT_EQ(devices.Items(0)->DeviceName, "2001");
    ASSERT_TRUE(editor_->DeleteQueue());
    EXPECT_EQ(devices.Count(), 0);
}

TEST_P(AcdEditor, SkillsAreCheckedStoredAndDeletedWhenNothingNamesThem) {
    // Moves the counter past the skills already in the table, so that a new skill does not draw a
    // reference that is in use.
    connect(0).execute("UPDATE Unique_Numbers SET Skill_Unique = Skill_Unique + 2"); // the site's two skills
    open();
    editor_->FillSkillsPage();
    struct Case {
        const char *name, *description, *refusal;
    };
    const Case cases[] = {
        {"  ", "Sales desk", "Skill must have a name.\n\rPlease enter a skill name."},
        {"Sales", " ", "Skill must have a description.\n\rPlease enter a skill description."},
        // Trailing blanks do not make a name new; letter case does.
        {"Billing  ", "Sales desk",
         "Skill of this name already exists.\n\rPlease enter a unique skill name."},
        {"billing", "Sales desk", nullptr},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(editor_->NewSkill());
        shown(); // a refused skill is still pending: the question before the next
        editor_->SkillFields = {c.name, c.description};
        // A null refusal marks the case that must be accepted; the same test decides the expected
        // return value and the expected boxes.
        EXPECT_EQ(editor_->UpdateSkill(), c.refusal == nullptr) << c.name;
        EXPECT_EQ(shown(),
                  c.refusal == nullptr ? std::vector<std::string>{} : std::vector<std::string>{c.refusal})
            << c.name;
    }
    EXPECT_EQ(editor_->SkillRows().Count(), 3);
    ASSERT_TRUE(editor_->OK());
    EXPECT_EQ(shown(), std::vector<std::string>{kRestartMessage});
    // The test sets only name and description. "TEL" and "N" are what the editor itself gives a
    // new skill.
    EXPECT_EQ(column(1,
                     "SELECT Skill_Name || '/' || Skill_Description || '/' || Skill_Process_Type || '/' || "
                     "System_Skill FROM Skill_Details WHERE Skill_Name = 'billing'"),
              std::vector<std::string>{"billing/Sales desk/TEL/N"});

    open();
    editor_->FillSkillsPage();
    TEditorRows& rows = editor_->SkillRows();
    int row = -1;
    // The comparison keeps letter case, so "Billing" is passed over. The row stays -1 if the skill
    // is not listed, and the selection below then fails the test.
    for (int i = 0; i < rows.Count(); ++i)
        row = rows.CellText(i, 0) == "billing" ? i : row;
    ASSERT_TRUE(editor_->SelectSkillRow(row));
    // The first delete takes this No and returns false; the second finds no scripted answer, which
    // counts as Yes.
    messages_.answers.push_back(ModalAnswer::No);
    EXPECT_FALSE(editor_->DeleteSkill());
    ASSERT_TRUE(editor_->DeleteSkill());
    EXPECT_EQ(editor_->CurrentSkill()->SkillName, "Support"); // the row before it
    shown();
    ASSERT_TRUE(editor_->OK());
    EXPECT_EQ(shown(), std::vector<std::string>{kRestartMessage});
    EXPECT_EQ(column(1, "SELECT Skill_Name FROM Skill_Details ORDER BY Skill_Name"),
              (std::vector<std::string>{"Billing", "Support"}));
}

// Runs every test of the suite once for each engine, with engineName giving the runs their names.
INSTANTIATE_TEST_SUITE_P(Engines, AcdEditor, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
} // namespace admin::testing
