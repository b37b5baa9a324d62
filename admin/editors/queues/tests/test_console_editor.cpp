// The console and application queue editors' controllers without their views, on both engines:
// what a save stores, the refusals, the pending questions and the allocator's failure.
#include <gmock/gmock.h>
#include <memory>

#include "admin/base/admin_context.h"
#include "admin/queues/app_queue_editor.h"
#include "admin/queues/console_editor.h"
#include "admin/sql/status_texts.h"
#include "console_editor_fixture.h"
#include "serverlink/scramble.h"

namespace admin::testing {
namespace {

int rowOf(const TEditorRows& rows, const std::string& caption) {
    for (int i = 0; i < rows.Count(); ++i)
        if (rows.CellText(i, 0) == caption)
            return i;
    return -1;
}

class ConsoleEditor : public ConsoleEditorSite {
protected:
    TConsoleConfigEditor& open() {
        editor_ = std::make_unique<TConsoleConfigEditor>(context_);
        EXPECT_TRUE(editor_->FormInitialise()) << ::testing::PrintToString(messages_.shown);
        shown();
        return *editor_;
    }
    void addQueue(const std::string& name, const std::string& location) {
        ASSERT_TRUE(editor_->NewQueue());
        editor_->Fields.Name = name;
        editor_->Fields.Location = location;
        ASSERT_TRUE(editor_->UpdateQueue()) << ::testing::PrintToString(messages_.shown);
    }
    bool selectQueue(const std::string& name) {
        return editor_->SelectQueueRow(rowOf(editor_->QueueRows(), name));
    }
    std::vector<std::string> locationItems() {
        return column(1, "SELECT i.Filter_Data FROM Queue_Filter_Items i, Queue_Filters f WHERE "
                         "i.Filter_Unique_Ref = f.Filter_Unique_Ref AND f.Filter_Type = 'QUEM' ORDER BY 1");
    }
    std::vector<std::string> preQueueDevices() {
        return column(1,
                      "SELECT Device_Name FROM Main_Device_Group_List WHERE Device_Type = 'PREQ' ORDER BY 1");
    }
    // A new item of the filter type on the queue's companion.
    bool addFilterItem(const std::string& queue, const std::string& type, const std::string& number,
                       int priority) {
        TConsoleConfigEditor& e = *editor_;
        if (!e.SelectFilterQueueRow(rowOf(e.FilterQueueRows(), queue)) ||
            !e.SelectFilterTypeRow(rowOf(e.FilterTypeRows(), type)) || !e.NewFilterItem())
            return false;
        e.FilterFields.Number = number;
        e.FilterFields.RouteTag = queue + " tag";
        e.FilterFields.Priority = priority;
        e.FilterItemEdited();
        return e.UpdateFilterItem();
    }

    std::unique_ptr<TConsoleConfigEditor> editor_;
};

TEST_P(ConsoleEditor, ANewQueueIsStoredWithItsCompanionSkillLocationFilterAndPreQueueDevice) {
    open();
    addQueue("Reception", "2000");
    // The companion is never listed.
    EXPECT_EQ(editor_->QueueRows().Count(), 1);
    ASSERT_TRUE(editor_->OK());
    EXPECT_EQ(shown(), std::vector<std::string>{kRestartMessage});

    open();
    ASSERT_EQ(editor_->QueueRows().Count(), 1);
    ASSERT_TRUE(selectQueue("Reception"));
    EXPECT_EQ(editor_->Fields.Location, "2000");
    EXPECT_FALSE(editor_->Fields.ForcedDelivery);
    EXPECT_EQ(column(1,
                     "SELECT Queue_Name || '/' || Queue_Type || '/' || Distribution_Type FROM Queue_Details "
                     "ORDER BY 1"),
              (std::vector<std::string>{"Reception Call Queue/CALLQ/", "Reception/CNSLQ/L"}));
    EXPECT_EQ(column(1,
                     "SELECT a.Queue_Name FROM Queue_Details a, Queue_Details c WHERE "
                     "a.Queue_Unique_Link = c.Queue_Unique_Ref AND c.Queue_Unique_Link = a.Queue_Unique_Ref "
                     "AND a.Queue_Type = 'CNSLQ'"),
              std::vector<std::string>{"Reception"});
    EXPECT_EQ(
        column(1, "SELECT Skill_Name || '/' || Skill_Description || '/' || System_Skill FROM Skill_Details "
                  "WHERE System_Skill = 'Y'"),
        std::vector<std::string>{"System/Reception System Skill/Y"});
    // Both queues link the one system skill.
    EXPECT_EQ(
        column(1, "SELECT q.Queue_Type FROM Queue_Skills l, Queue_Details q, Skill_Details s WHERE "
                  "l.Queue_Unique_Ref = q.Queue_Unique_Ref AND l.Skill_Unique_Ref = s.Skill_Unique_Ref AND "
                  "s.System_Skill = 'Y' ORDER BY 1"),
        (std::vector<std::string>{"CALLQ", "CNSLQ"}));
    EXPECT_EQ(locationItems(), std::vector<std::string>{"2000"});
    EXPECT_EQ(column(1, "SELECT Route_Tag || '/' || Resource_Group_Unique FROM Queue_Filter_Items"),
              std::vector<std::string>{"Reception Routing for Queue/RGP90001"});
    EXPECT_EQ(preQueueDevices(), std::vector<std::string>{"2000"});
}

TEST_P(ConsoleEditor, LocationsAreCheckedAndMovedWithTheFilterItemAndPreQueueDevice) {
    open();
    addQueue("Reception", "2000");
    addQueue("Accounts", "2100");
    // A gateway device, another queue's pre-queue device and a queue's location are refused.
    struct Case {
        std::string location, message;
    };
    ASSERT_TRUE(selectQueue("Accounts"));
    for (const Case& c : std::vector<Case>{
             {"3000", "Queue location cannot be a member of the hunt group device list.\n\rPlease enter a "
                      "different device number."},
             {"2000",
              "Queue location cannot be a routing device.\n\rPlease enter a different device number."},
             {"20A0",
              "Queue location number must not contain non numeric characters.\n\rPlease enter a valid "
              "number"}}) {
        editor_->Fields.Location = c.location;
        editor_->QueueEdited();
        EXPECT_FALSE(editor_->UpdateQueue()) << c.location;
        EXPECT_EQ(shown(), std::vector<std::string>{c.message});
    }
    ASSERT_TRUE(selectQueue("Reception")); // Yes drops the refused edit
    shown();
    // Its own unchanged location, which is a pre-queue device, passes.
    editor_->Fields.Name = "Front Desk";
    editor_->QueueEdited();
    ASSERT_TRUE(editor_->UpdateQueue()) << ::testing::PrintToString(shown());
    ASSERT_TRUE(selectQueue("Accounts"));
    editor_->Fields.Location = "2200";
    editor_->QueueEdited();
    ASSERT_TRUE(editor_->UpdateQueue());
    ASSERT_TRUE(editor_->OK());
    EXPECT_EQ(locationItems(), (std::vector<std::string>{"2000", "2200"}));
    EXPECT_EQ(preQueueDevices(), (std::vector<std::string>{"2000", "2200"}));
    EXPECT_EQ(
        column(1, "SELECT Queue_Name FROM Queue_Details ORDER BY 1"),
        (std::vector<std::string>{"Accounts", "Accounts Call Queue", "Front Desk", "Front Desk Call Queue"}));
}

// The console editor loads no site details: a newer program version rewrites both databases'
// Site_Details rows with the names they held.
TEST_P(ConsoleEditor, AVersionRewriteKeepsEachDatabasesSiteNames) {
    setVersion("3.13", 3, 13);
    open();
    for (int kind : {1, 0})
        EXPECT_THAT(column(kind,
                           "SELECT Company_Name || ' ' || Product_Name || ' ' || User_Name || ' ' || Version "
                           "FROM Site_Details"),
                    ::testing::ElementsAre("Acme Router Ops 3.13"))
            << kind;
}

TEST_P(ConsoleEditor, ARenameListsTheCompanionToo) {
    open();
    addQueue("Reception", "2000");
    ASSERT_TRUE(editor_->OK());
    open();
    ASSERT_TRUE(selectQueue("Reception"));
    const std::string queueRef = editor_->CurrentQueue()->QueueRef;
    const std::string companionRef = editor_->Companion(editor_->CurrentQueue())->QueueRef;
    editor_->Fields.Name = "Front Desk";
    editor_->QueueEdited();
    ASSERT_TRUE(editor_->UpdateQueue());
    EXPECT_EQ(context_.ChangedQueues, (std::vector<std::string>{queueRef, companionRef}));
    ASSERT_TRUE(editor_->OK());
    EXPECT_EQ(column(1, "SELECT Queue_Name FROM Queue_Details ORDER BY 1"),
              (std::vector<std::string>{"Front Desk", "Front Desk Call Queue"}));
}

TEST_P(ConsoleEditor, DeletesRefuseTheDefaultDestinationAndTakeTheSkillFromEveryOperator) {
    open();
    addQueue("Reception", "2000");
    addQueue("Accounts", "2100");
    TAssignmentPage& page = editor_->Assignment(TConsoleConfigEditor::OperatorQueues);
    ASSERT_TRUE(editor_->SelectOwner(TConsoleConfigEditor::OperatorQueues, 0));
    while (page.Available.Count() > 0)
        ASSERT_TRUE(editor_->AddEntry(TConsoleConfigEditor::OperatorQueues, 0));
    ASSERT_TRUE(editor_->UpdateAssignment(TConsoleConfigEditor::OperatorQueues));
    EXPECT_EQ(page.Owners.CellText(0, 1), "2");

    ASSERT_TRUE(selectQueue("Reception"));
    editor_->Graph()->DefaultDetails.Default_Redirection_Type = "RQUE";
    editor_->Graph()->DefaultDetails.Default_Redirection_Dest = editor_->CurrentQueue()->QueueRef;
    EXPECT_FALSE(editor_->DeleteQueue());
    EXPECT_EQ(shown(), (std::vector<std::string>{"Are you sure you want to delete the selected Queue?",
                                                 "This queue has been selected as the default destination "
                                                 "queue and cannot be deleted."}));
    EXPECT_FALSE(context_.ChangedQueuesOnly);
    editor_->Graph()->DefaultDetails.Default_Redirection_Type = "RNONE";
    ASSERT_TRUE(editor_->DeleteQueue());
    EXPECT_EQ(page.Owners.CellText(0, 1), "1");
    ASSERT_TRUE(editor_->OK());
    EXPECT_EQ(column(1, "SELECT Queue_Name FROM Queue_Details ORDER BY 1"),
              (std::vector<std::string>{"Accounts", "Accounts Call Queue"}));
    EXPECT_EQ(column(1, "SELECT s.Skill_Description FROM Agent_Skills l, Skill_Details s WHERE "
                        "l.Skill_Unique_Ref = s.Skill_Unique_Ref AND l.Agent_Unique_Ref = 'AGT90001'"),
              std::vector<std::string>{"Accounts System Skill"});
    EXPECT_EQ(preQueueDevices(), std::vector<std::string>{"2100"});
}

TEST_P(ConsoleEditor, TheFirstNoKeepsEveryLaterEdit) {
    open();
    addQueue("Reception", "2000");
    ASSERT_TRUE(selectQueue("Reception"));
    editor_->Fields.Name = "Renamed";
    editor_->QueueEdited();
    ASSERT_TRUE(editor_->AddEntry(TConsoleConfigEditor::OperatorQueues, 0));
    messages_.answers = {ModalAnswer::No, ModalAnswer::Yes};
    EXPECT_FALSE(editor_->OK());
    EXPECT_EQ(shown(), std::vector<std::string>{kQueueChangedQuestion});
    EXPECT_EQ(editor_->PageOfNo(), ConsolePending::Queue);
    EXPECT_TRUE(editor_->Pending(ConsolePending::Queue));
    EXPECT_TRUE(editor_->Pending(ConsolePending::OperatorQueues));
}

TEST_P(ConsoleEditor, AFailedSaveKeepsTheEditorAndItsChanges) {
    open();
    addQueue("Reception", "2000");
    failChanges("Queue_Details");
    EXPECT_FALSE(editor_->OK());
    const std::vector<std::string> texts = shown();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0], kRestartMessage);
    EXPECT_EQ(editor_->QueueRows().Count(), 1);
    EXPECT_TRUE(editor_->Modified());
}

TEST_P(ConsoleEditor, NoRecordIsMadeWithoutAReference) {
    open();
    breakAllocator();
    ASSERT_TRUE(editor_->NewQueue());
    editor_->Fields.Name = "Reception";
    editor_->Fields.Location = "2000";
    EXPECT_FALSE(editor_->UpdateQueue());
    EXPECT_EQ(shown(), std::vector<std::string>{kNoReferenceMessage});
    EXPECT_EQ(editor_->Graph()->Queues.Count(), 0);
    EXPECT_EQ(editor_->Graph()->Skills.Count(), 2);
}

TEST_P(ConsoleEditor, OperatorsGetQueuesAndGroupsAndRoutingTagsGetGroups) {
    open();
    addQueue("Reception", "2000");
    ASSERT_TRUE(addFilterItem("Reception", "DDI Match Filter", "4000", 5))
        << ::testing::PrintToString(shown());
    using E = TConsoleConfigEditor;
    ASSERT_EQ(editor_->RoutingQueue(), editor_->CurrentQueue());
    // Olive gets the queue and the directory group.
    ASSERT_TRUE(editor_->SelectOwner(E::OperatorQueues,
                                     rowOf(editor_->Assignment(E::OperatorQueues).Owners, "Olive Operator")));
    ASSERT_TRUE(editor_->AddEntry(E::OperatorQueues, 0));
    ASSERT_TRUE(editor_->UpdateAssignment(E::OperatorQueues));
    TAssignmentPage& groups = editor_->Assignment(E::OperatorGroups);
    ASSERT_TRUE(editor_->SelectOwner(E::OperatorGroups, rowOf(groups.Owners, "Olive Operator")));
    EXPECT_EQ(groups.Available.Count(), 1); // "Sales Dir": the page and other groups are not offered
    ASSERT_TRUE(editor_->AddEntry(E::OperatorGroups, 0));
    ASSERT_TRUE(editor_->UpdateAssignment(E::OperatorGroups));
    // The routing tag of the DDI item gets the directory group.
    TAssignmentPage& routing = editor_->Assignment(E::RouteGroups);
    const int tag = rowOf(routing.Owners, "Reception tag");
    ASSERT_GE(tag, 0);
    ASSERT_TRUE(editor_->SelectOwner(E::RouteGroups, tag));
    ASSERT_TRUE(editor_->AddEntry(E::RouteGroups, 0));
    ASSERT_TRUE(editor_->UpdateAssignment(E::RouteGroups));
    ASSERT_TRUE(editor_->OK());

    open();
    TAssignmentPage& queues = editor_->Assignment(E::OperatorQueues);
    ASSERT_TRUE(editor_->SelectOwner(E::OperatorQueues, 1));
    ASSERT_TRUE(editor_->SelectOwner(E::OperatorQueues, rowOf(queues.Owners, "Olive Operator")));
    ASSERT_EQ(queues.Used.Count(), 1);
    EXPECT_EQ(queues.Used.CellText(0, 0), "Reception");
    EXPECT_EQ(
        column(1,
               "SELECT l.Skill_Level FROM Agent_Skills l, Skill_Details s WHERE "
               "l.Skill_Unique_Ref = s.Skill_Unique_Ref AND s.Skill_Description = 'Reception System Skill'"),
        std::vector<std::string>{"1"});
    // The other operator's and the other types' allocations are untouched.
    EXPECT_EQ(
        column(1,
               "SELECT Allocation_Ref || '/' || Directory_Group_Unique_Ref || '/' || Group_Allocation_Type "
               "FROM Directory_Group_Allocations ORDER BY 1"),
        (std::vector<std::string>{"AGT90001/DGP90001/CNSLA", "AGT90001/DGP90002/CNSLA",
                                  "AGT90001/DGP90003/CNSLA", "AGT90002/DGP90001/CNSLA",
                                  column(1, "SELECT Filter_Item_Unique_Ref FROM Queue_Filter_Items WHERE "
                                            "Filter_Data = '4000'")
                                          .at(0) +
                                      "/DGP90001/DDIM"}));
}

// A deleted item's routing groups go with it: no allocation row is left naming the item.
TEST_P(ConsoleEditor, ADeletedFilterItemTakesItsRoutingAllocations) {
    open();
    addQueue("Reception", "2000");
    ASSERT_TRUE(addFilterItem("Reception", "DDI Match Filter", "4000", 5))
        << ::testing::PrintToString(shown());
    ASSERT_TRUE(addFilterItem("Reception", "CLI Match Filter", "5000", 5))
        << ::testing::PrintToString(shown());
    using E = TConsoleConfigEditor;
    TAssignmentPage& routing = editor_->Assignment(E::RouteGroups);
    for (const char* number : {"4000", "5000"}) {
        int tag = -1;
        for (int i = 0; i < routing.Owners.Count(); ++i)
            if (static_cast<const TQDXQueueFilterItem*>(routing.Owners.Object(i))->FilterData == number)
                tag = i;
        ASSERT_GE(tag, 0);
        ASSERT_TRUE(editor_->SelectOwner(E::RouteGroups, tag));
        ASSERT_TRUE(editor_->AddEntry(E::RouteGroups, 0));
        ASSERT_TRUE(editor_->UpdateAssignment(E::RouteGroups));
    }
    ASSERT_TRUE(editor_->OK());
    const std::string routed = "SELECT Group_Allocation_Type FROM Directory_Group_Allocations WHERE "
                               "Group_Allocation_Type <> 'CNSLA' ORDER BY 1";
    ASSERT_EQ(column(1, routed), (std::vector<std::string>{"CLIM", "DDIM"}));

    // Once saved, and again within the session that made it.
    open();
    ASSERT_TRUE(selectQueue("Reception"));
    ASSERT_TRUE(editor_->SelectFilterQueueRow(rowOf(editor_->FilterQueueRows(), "Reception")));
    ASSERT_TRUE(editor_->SelectFilterItemRow(rowOf(editor_->FilterItemRows(), "DDI Match Filter")));
    ASSERT_TRUE(editor_->DeleteFilterItem()) << ::testing::PrintToString(shown());
    ASSERT_TRUE(addFilterItem("Reception", "DDI Match Filter", "4100", 5))
        << ::testing::PrintToString(shown());
    ASSERT_TRUE(editor_->SelectFilterItemRow(rowOf(editor_->FilterItemRows(), "CLI Match Filter")));
    ASSERT_TRUE(editor_->DeleteFilterItem()) << ::testing::PrintToString(shown());
    ASSERT_TRUE(editor_->OK());
    EXPECT_EQ(column(1, routed), std::vector<std::string>{});
    EXPECT_EQ(column(1,
                     "SELECT Allocation_Ref FROM Directory_Group_Allocations WHERE Group_Allocation_Type = "
                     "'CNSLA' ORDER BY 1"),
              (std::vector<std::string>{"AGT90001", "AGT90001", "AGT90002"}));
}

TEST_P(ConsoleEditor, FilterItemsFollowTheirRules) {
    open();
    addQueue("Reception", "2000");
    addQueue("Accounts", "2100");
    ASSERT_TRUE(addFilterItem("Reception", "DIVRT", "", 3)) << ::testing::PrintToString(shown());
    // A one-queue type is refused on another queue.
    ASSERT_TRUE(editor_->SelectFilterQueueRow(rowOf(editor_->FilterQueueRows(), "Accounts")));
    ASSERT_TRUE(editor_->SelectFilterTypeRow(rowOf(editor_->FilterTypeRows(), "DIVRT")));
    EXPECT_FALSE(editor_->NewFilterItem());
    EXPECT_EQ(shown(), std::vector<std::string>{"You cannot use this filter as it is already being used."});
    // Priority 0 is refused.
    EXPECT_FALSE(addFilterItem("Accounts", "CLI Match Filter", "5000", 0));
    EXPECT_EQ(shown(), std::vector<std::string>{"You must specify a filter priority."});
    ASSERT_TRUE(addFilterItem("Accounts", "CLI Match Filter", "5000", 2));
    EXPECT_EQ(editor_->FilterItemRows().CellText(rowOf(editor_->FilterItemRows(), "CLI Match Filter"), 1),
              "5000*");
    // The location item: editable without its number, never deleted, and never without a group.
    const int location = rowOf(editor_->FilterItemRows(), "Queue Location Match");
    ASSERT_GE(location, 0);
    ASSERT_TRUE(editor_->SelectFilterItemRow(location));
    shown();
    EXPECT_FALSE(editor_->FilterNumberEditable());
    EXPECT_FALSE(editor_->FilterItemDeletable());
    editor_->FilterFields.Group = nullptr;
    editor_->FilterFields.Priority = 4;
    editor_->FilterItemEdited();
    EXPECT_FALSE(editor_->UpdateFilterItem());
    EXPECT_EQ(shown(), std::vector<std::string>{
                           "Queue DDI match filters must have a resource group assigned to them."});
    EXPECT_FALSE(editor_->DeleteFilterItem());
    EXPECT_EQ(shown(), (std::vector<std::string>{"Are you sure you want to delete the selected Call Filter?",
                                                 "You cannot delete the queue location filter."}));
}

TEST_P(ConsoleEditor, LettersPassInFilterNumbersOnlyWithoutDeviceNumbers) {
    open();
    EXPECT_TRUE(editor_->Cancel());
    writeKey("Server\\Host PBX Configuration", "Device Configuration", "Free Format");
    open();
    addQueue("Reception", "2000");
    EXPECT_TRUE(addFilterItem("Reception", "DDI Match Filter", "SALES", 1))
        << ::testing::PrintToString(shown());
}

INSTANTIATE_TEST_SUITE_P(Engines, ConsoleEditor, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

class AppQueueEditor : public ConsoleEditorSite {
protected:
    TAQConfigEditor& open() {
        editor_ = std::make_unique<TAQConfigEditor>(context_);
        EXPECT_TRUE(editor_->FormInitialise()) << ::testing::PrintToString(messages_.shown);
        shown();
        return *editor_;
    }
    void addQueue(const std::string& name, const std::string& location) {
        ASSERT_TRUE(editor_->NewQueue());
        editor_->Fields.Name = name;
        editor_->Fields.Location = location;
        editor_->QueueEdited();
        ASSERT_TRUE(editor_->UpdateQueue()) << ::testing::PrintToString(messages_.shown);
    }
    std::vector<std::string> agents() {
        return column(1, "SELECT Login_Name || '/' || Full_Name || '/' || Password FROM Agent_Details WHERE "
                         "Login_Type = 'APP'");
    }
    std::unique_ptr<TAQConfigEditor> editor_;
};

TEST_P(AppQueueEditor, AQueueComesWithItsAgentAndDDIEntryAndARenameReachesThem) {
    open();
    addQueue("IVR", "6000");
    ASSERT_TRUE(editor_->OK());
    EXPECT_EQ(column(1, "SELECT Queue_Name || '/' || Queue_Type FROM Queue_Details ORDER BY 1"),
              (std::vector<std::string>{"IVR Call Queue/CALLQ", "IVR/APPQ"}));
    EXPECT_EQ(column(1, "SELECT Skill_Description FROM Skill_Details WHERE System_Skill = 'Y'"),
              std::vector<std::string>{"System skill"});
    EXPECT_EQ(column(1, "SELECT DDI_Number || '/' || DDI_Tag FROM DDI_Numbers"),
              std::vector<std::string>{"6000/IVR Routing for Queue"});
    EXPECT_EQ(agents(), std::vector<std::string>{"IVR/IVR/" + serverlink::ScrambleText("IVR")});
    EXPECT_EQ(
        column(1, "SELECT a.Login_Name FROM Agent_Skills l, Agent_Details a, Skill_Details s WHERE "
                  "l.Agent_Unique_Ref = a.Agent_Unique_Ref AND l.Skill_Unique_Ref = s.Skill_Unique_Ref AND "
                  "s.System_Skill = 'Y'"),
        std::vector<std::string>{"IVR"});

    // The password follows the setting; a rename reaches the agent and the companion.
    writeKey("Configuration\\Defaults", TAQConfigEditor::kAgentPasswordSetting,
             serverlink::ScrambleText("s3cret"));
    open();
    ASSERT_TRUE(editor_->SelectQueueRow(0));
    editor_->Fields.Name = "Voice Menu";
    editor_->QueueEdited();
    ASSERT_TRUE(editor_->UpdateQueue());
    EXPECT_EQ(context_.ChangedQueues,
              (std::vector<std::string>{editor_->CurrentQueue()->QueueRef,
                                        editor_->Companion(editor_->CurrentQueue())->QueueRef}));
    ASSERT_TRUE(editor_->OK());
    EXPECT_EQ(agents(),
              std::vector<std::string>{"VOICE MENU/Voice Menu/" + serverlink::ScrambleText("s3cret")});
    EXPECT_EQ(column(1, "SELECT Queue_Name FROM Queue_Details ORDER BY 1"),
              (std::vector<std::string>{"Voice Menu", "Voice Menu Call Queue"}));
}

TEST_P(AppQueueEditor, ADeleteTakesTheSkillAndAgentWithoutAQuestion) {
    open();
    addQueue("IVR", "6000");
    ASSERT_TRUE(editor_->OK());
    open();
    ASSERT_TRUE(editor_->SelectQueueRow(0));
    ASSERT_TRUE(editor_->DeleteQueue());
    EXPECT_EQ(shown(), std::vector<std::string>{});
    ASSERT_TRUE(editor_->OK());
    EXPECT_EQ(column(1, "SELECT Queue_Name FROM Queue_Details"), std::vector<std::string>{});
    EXPECT_EQ(agents(), std::vector<std::string>{});
    EXPECT_EQ(column(1, "SELECT Skill_Name FROM Skill_Details WHERE System_Skill = 'Y'"),
              std::vector<std::string>{});
}

TEST_P(AppQueueEditor, CLIItemsReachTheCLITableAndDivertItemsNoTable) {
    open();
    addQueue("IVR", "6000");
    TAQConfigEditor& e = *editor_;
    for (const auto& [type, number] :
         std::vector<std::pair<std::string, std::string>>{{"CLI Match Filter", "01234"}, {"DIVRT", ""}}) {
        e.SelectFilterQueueRow(0);
        e.SelectFilterTypeRow(rowOf(e.FilterTypeRows(), type));
        ASSERT_TRUE(e.NewFilterItem()) << type;
        e.FilterFields.Number = number;
        e.FilterFields.RouteTag = "Tag " + type;
        e.FilterItemEdited();
        ASSERT_TRUE(e.UpdateFilterItem()) << ::testing::PrintToString(shown());
    }
    ASSERT_TRUE(e.OK());
    EXPECT_EQ(column(1, "SELECT CLI_Number || '/' || CLI_Tag FROM CLI_Numbers"),
              std::vector<std::string>{"01234/Tag CLI Match Filter"});
    EXPECT_EQ(column(1, "SELECT DDI_Number FROM DDI_Numbers"), std::vector<std::string>{"6000"});
}

TEST_P(AppQueueEditor, NoQueueOrAgentIsMadeWithoutAReference) {
    open();
    breakAllocator();
    ASSERT_TRUE(editor_->NewQueue());
    editor_->Fields.Name = "IVR";
    editor_->Fields.Location = "6000";
    editor_->QueueEdited();
    EXPECT_FALSE(editor_->UpdateQueue());
    EXPECT_EQ(shown(), std::vector<std::string>{kNoReferenceMessage});
    EXPECT_EQ(editor_->Graph()->Queues.Count(), 0);
    EXPECT_EQ(editor_->Graph()->Agents.Count(), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, AppQueueEditor, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
} // namespace admin::testing
