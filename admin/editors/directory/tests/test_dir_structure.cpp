// The gateway editor's directory structure sub-pages on both engines: regions, branches with
// their queues, departments with their priorities, the checks before a store or a delete, and
// what a save stores and a reload shows.
#include <memory>

#include "acd_editor_fixture.h"
#include "admin/directory/dir_structure.h"

namespace admin::testing {
namespace {

// Drives the directory pages as a user would: open() loads an editor and puts the pages on it, and
// the add helpers show a page, start a new entry, fill its fields and press Update. They return
// the entry then shown, so tests can follow the same object through later edits. Entries the pages
// cannot make, such as queues, contacts and page groups, are put straight into the graph. They
// have to be added after open(), which starts from a newly loaded editor.
class DirectoryStructure : public AcdEditorSite {
protected:
    void SetUp() override {
        AcdEditorSite::SetUp();
        exec("INSERT INTO Default_Details (Security_Level, Answer_Delay, Wrapup_Time, Data_Answer_Delay, "
             "Min_Int_Device_Digit_Size, Max_Int_Device_Digit_Size, Default_BHDevice_Type, "
             "Default_BHDevice_Number) VALUES (1, 5000, 5000, 5000, 3, 4, 'RDEV', '7000')");
    }
    TDirectoryStructurePages& open() {
        // Pages go before the editor they refer to. Calling open() again ends the old pages, so
        // references to them must not be used afterwards.
        pages_.reset();
        editor_ = std::make_unique<TCTGatewayEditor>(context_);
        EXPECT_TRUE(editor_->FormInitialise()) << ::testing::PrintToString(messages_.shown);
        // Drops the boxes of the load, so later exact comparisons see only the test's own.
        shown();
        pages_ = std::make_unique<TDirectoryStructurePages>(*editor_);
        return *pages_;
    }
    TDirectoryRegion* addRegion(TDirectoryStructurePages& p, const std::string& name) {
        // Showing the page first makes the helper usable whatever page the test was on before.
        p.ShowRegionsPage();
        EXPECT_TRUE(p.NewRegion());
        p.RegionName = name;
        EXPECT_TRUE(p.UpdateRegion()) << ::testing::PrintToString(shown());
        return p.ShownRegion();
    }
    TDirectoryBranch* addBranch(TDirectoryStructurePages& p, const std::string& name,
                                TDirectoryRegion* region) {
        p.ShowBranchesPage();
        EXPECT_TRUE(p.NewBranch());
        p.BranchName = name;
        p.BranchRegion = region;
        EXPECT_TRUE(p.UpdateBranch()) << ::testing::PrintToString(shown());
        return p.ShownBranch();
    }
    // `stored` is the expected answer of Update. With false the refusal's box is left for the test
    // to read, and the returned pointer should not be taken for a stored department.
    TDirectoryDepartment* addDept(TDirectoryStructurePages& p, const std::string& name,
                                  TDirectoryRegion* region, TDirectoryBranch* branch, bool stored = true) {
        p.ShowDepartmentsPage();
        EXPECT_TRUE(p.NewDepartment());
        p.DeptName = name;
        // The region is chosen before the branch because a branch belongs to a region; every test
        // that sets both keeps this order.
        p.DepartmentRegionChosen(region);
        p.DeptBranch = branch;
        EXPECT_EQ(p.UpdateDepartment(), stored);
        return p.ShownDepartment();
    }
    // An ACD queue in the graph only.
    TQDXQueueDetails* acdQueue(const std::string& ref, const std::string& name) {
        auto q = std::make_unique<TQDXQueueDetails>();
        q->QueueRef = ref;
        q->QueueName = name;
        q->QueueType = "ACDQ";
        // The raw pointer is taken before the move, since `q` is null afterwards.
        TQDXQueueDetails* made = q.get();
        editor_->Graph()->Queues.Add(std::move(q));
        return made;
    }
    std::unique_ptr<TCTGatewayEditor> editor_;
    std::unique_ptr<TDirectoryStructurePages> pages_;
};

TEST_P(DirectoryStructure, ARegionABranchAndTwoDepartmentsAreStoredAndReadBack) {
    TDirectoryStructurePages& p = open();
    // The blanks around the name must be gone in the branch list and in the database, where plain
    // "North" is expected.
    TDirectoryRegion* north = addRegion(p, "  North ");
    ASSERT_NE(north, nullptr);
    TDirectoryBranch* leeds = addBranch(p, "Leeds", north);
    ASSERT_NE(leeds, nullptr);
    EXPECT_EQ(p.BranchRows.CellText(0, 1), "North");
    addDept(p, "Sales", north, leeds);
    addDept(p, "Support", north, leeds);
    ASSERT_TRUE(editor_->OK()) << ::testing::PrintToString(messages_.shown);
    shown();
    // These queries read the tables directly, so they prove what the save wrote, not what the
    // graph holds.
    EXPECT_EQ(column(1, "SELECT Region_Name FROM Directory_Regions"), std::vector<std::string>{"North"});
    EXPECT_EQ(column(1, "SELECT Branch_Name FROM Directory_Branches"), std::vector<std::string>{"Leeds"});
    // Sorted by name, Sales comes first with 1 and Support second with 2: each new department goes
    // to the end of its branch's priorities.
    EXPECT_EQ(column(1, "SELECT Dept_Priority FROM Directory_Depts ORDER BY Dept_Name"),
              (std::vector<std::string>{"1", "2"}));

    TDirectoryStructurePages& again = open();
    again.ShowDepartmentsPage();
    ASSERT_EQ(again.DepartmentRows.Count(), 2);
    EXPECT_EQ(again.DepartmentRows.CellText(0, 0), "Sales");
    EXPECT_EQ(again.DepartmentRows.CellText(0, 1), "Leeds");
    ASSERT_TRUE(again.SelectDepartmentRow(1));
    ASSERT_NE(again.DeptRegion, nullptr);
    // Names are compared, not pointers, because `north` and `leeds` belong to the earlier editor's
    // load.
    EXPECT_EQ(again.DeptRegion->RegionName, "North");
    ASSERT_NE(again.DeptBranch, nullptr);
    EXPECT_EQ(again.DeptBranch->BranchName, "Leeds");
}

TEST_P(DirectoryStructure, RegionAndBranchChecksRefuseWithTheirTexts) {
    TDirectoryStructurePages& p = open();
    TDirectoryRegion* north = addRegion(p, "North");
    p.NewRegion();
    // Blanks and letter case are both ignored, so this equals the stored "North".
    p.RegionName = " nORTH ";
    EXPECT_FALSE(p.UpdateRegion());
    EXPECT_EQ(shown(), std::vector<std::string>{
                           "Region of this name already exists\rPlease enter a unique Region Name."});
    // Its own name in another case is a rename.
    p.ShowRegionsPage();
    ASSERT_TRUE(p.SelectRegionRow(0));
    p.RegionName = "NORTH";
    // Reports the typed change to the page as the view would, since the test only assigns the
    // field.
    p.RegionEdited();
    EXPECT_TRUE(p.UpdateRegion()) << ::testing::PrintToString(shown());
    // The pointer from addRegion still leads to the region: a rename changes the object in place,
    // and its reference stays the same for whatever points to it.
    EXPECT_EQ(north->RegionName, "NORTH");

    // A page group's region stays, even without branches.
    auto group = std::make_unique<TDirectoryGroup>();
    group->GroupRef = "DGR000001";
    group->GroupType = "PAGE";
    // The group is tied to the region by reference through Location. The region has no branch yet,
    // so only this group can stop the delete below.
    group->Location = north->RegionRef;
    editor_->Graph()->DirectoryGroups.Add(std::move(group));
    EXPECT_FALSE(p.DeleteRegion());
    EXPECT_EQ(shown(),
              std::vector<std::string>{"A Page Group is associated with this region and cannot be deleted."});

    p.ShowBranchesPage();
    p.NewBranch();
    p.BranchName = "Leeds";
    // No region was chosen, so the name alone is not enough, and the focus goes to the region
    // combo.
    EXPECT_FALSE(p.UpdateBranch());
    EXPECT_EQ(shown(), std::vector<std::string>{"You must specify Branch Region."});
    EXPECT_EQ(p.FocusControl, "DirectoryBranchRegionsComboBox");
    // Starts over with a new entry that has a region; the refused one was never stored.
    addBranch(p, "Leeds", north);
    p.ShowRegionsPage();
    ASSERT_TRUE(p.SelectRegionRow(0));
    // Both the page group and the branch now hold the region. The branch's text is expected, so
    // the branch check comes before the page group check.
    EXPECT_FALSE(p.DeleteRegion());
    EXPECT_EQ(shown(),
              std::vector<std::string>{"A branch is associated with this region and cannot be deleted."});
}

TEST_P(DirectoryStructure, AQueueServesOneBranchUntilThatBranchIsDeleted) {
    TDirectoryStructurePages& p = open();
    TQDXQueueDetails* sales = acdQueue("QUE000901", "Sales");
    acdQueue("QUE000902", "Accounts");
    TDirectoryRegion* north = addRegion(p, "North");
    p.ShowBranchesPage();
    ASSERT_EQ(p.AvailableQueues.size(), 2u);
    // The list is sorted by name, not by the order of adding: Accounts is row 0 and Sales row 1,
    // so AddBranchQueue(1) below takes Sales.
    EXPECT_EQ(p.AvailableQueues[0]->QueueName, "Accounts");
    p.NewBranch();
    p.BranchName = "Leeds";
    p.BranchRegion = north;
    ASSERT_TRUE(p.AddBranchQueue(1));
    ASSERT_TRUE(p.UpdateBranch()) << ::testing::PrintToString(shown());
    EXPECT_EQ(p.ShownBranch()->Queues.Count(), 1);
    // Another branch is not offered the queue Leeds answers.
    p.NewBranch();
    ASSERT_EQ(p.AvailableQueues.size(), 1u);
    EXPECT_EQ(p.AvailableQueues[0]->QueueName, "Accounts");
    p.ShowBranchesPage();
    ASSERT_TRUE(p.SelectBranchRow(0));
    ASSERT_TRUE(p.DeleteBranch());
    // Drops whatever boxes the delete showed.
    shown();
    ASSERT_EQ(p.AvailableQueues.size(), 2u);
    // The very same queue object is offered again, back in its place by name after Accounts.
    EXPECT_EQ(p.AvailableQueues[1], sales);
}

TEST_P(DirectoryStructure, DepartmentsAreUniquePerBranchAndKeepTheirPrioritiesWithoutGaps) {
    TDirectoryStructurePages& p = open();
    TDirectoryRegion* north = addRegion(p, "North");
    TDirectoryBranch* leeds = addBranch(p, "Leeds", north);
    TDirectoryBranch* york = addBranch(p, "York", north);
    TDirectoryDepartment* a = addDept(p, "Sales", north, leeds);
    TDirectoryDepartment* b = addDept(p, "Support", north, leeds);
    TDirectoryDepartment* c = addDept(p, "Accounts", north, leeds);
    // The same name in another branch is accepted; only the pair of name and branch must be
    // unique.
    addDept(p, "Sales", north, york);
    // Matches Leeds' "Sales" once trimmed and compared without letter case. The text shows the
    // name as typed but trimmed, "sales".
    addDept(p, " sales", north, leeds, false);
    EXPECT_EQ(shown(), std::vector<std::string>{"sales already exists in branch Leeds"});
    p.ShowDepartmentsPage();
    p.NewDepartment();
    p.DeptName = "Legal";
    // The region is checked before the branch, so the same entry is refused twice, with a
    // different text each time as its fields are filled.
    EXPECT_FALSE(p.UpdateDepartment());
    EXPECT_EQ(shown(), std::vector<std::string>{"Please select Region."});
    p.DepartmentRegionChosen(north);
    EXPECT_FALSE(p.UpdateDepartment());
    EXPECT_EQ(shown(), std::vector<std::string>{"You must specify Department Branch."});

    // Support (2) moves to York: Leeds keeps 1 and 2, York gives it 2.
    p.ShowDepartmentsPage();
    ASSERT_TRUE(p.SelectDepartmentRow(p.DepartmentRows.RowOf(b)));
    p.DepartmentRegionChosen(north);
    p.DeptBranch = york;
    // Before the move Leeds has Sales 1, Support 2, Accounts 3, and York has Sales 1. Taking
    // Support out closes the gap, so Accounts drops from 3 to 2, and in York it goes behind Sales
    // as 2.
    ASSERT_TRUE(p.UpdateDepartment()) << ::testing::PrintToString(shown());
    EXPECT_EQ(a->Priority, "1");
    EXPECT_EQ(c->Priority, "2");
    EXPECT_EQ(b->Priority, "2");
    EXPECT_EQ(b->BranchRef, york->BranchRef);

    // A contact naming Sales as an alternate department keeps it.
    auto contact = std::make_unique<TContactDetails>();
    contact->ContactRef = "CON000901";
    contact->ContactType = "INTNL";
    auto item = std::make_unique<TQDXContactItems>();
    // An alternate department is held as the department's reference in PropertyData, and that is
    // all the delete check needs to find.
    item->PropertyData = a->DeptRef;
    contact->AlternateDepartments.Add(std::move(item));
    editor_->Graph()->InternalContacts.AddContact(std::move(contact));
    ASSERT_TRUE(p.SelectDepartmentRow(p.DepartmentRows.RowOf(a)));
    EXPECT_FALSE(p.DeleteDepartment());
    // The question comes first and the contact check only after it, so two boxes are expected in
    // this order.
    EXPECT_EQ(shown(), (std::vector<std::string>{"Are you sure you want to delete the selected Department?",
                                                 "Unable to delete. Department exisits in a Contact"}));
    // Sales, Support and Accounts plus York's Sales; the refused "sales" and "Legal" never went
    // in.
    EXPECT_EQ(editor_->Graph()->DirectoryDetails.Departments.Count(), 4);
}

TEST_P(DirectoryStructure, HeaderClicksShareOneDirectionAndDropsPlaceEntriesBeforeTheOneUnderThem) {
    TDirectoryStructurePages& p = open();
    // The lower-case "north" against "South" shows that case is ignored: by character codes
    // "South" would sort before "north".
    TDirectoryRegion* north = addRegion(p, "north");
    TDirectoryRegion* south = addRegion(p, "South");
    addBranch(p, "York", north);
    TDirectoryBranch* leeds = addBranch(p, "Leeds", south);
    // Reads the rows as displayed, so the checks cover the order the user sees, not the graph's.
    const auto firsts = [](const TEditorRows& rows, int column) {
        std::vector<std::string> out;
        for (int r = 0; r < rows.Count(); ++r)
            out.push_back(rows.CellText(r, column));
        return out;
    };
    // Before any click the lists keep their order; the first click sorts descending, letter case
    // ignored, the next ascending.
    p.ShowBranchesPage();
    // York was added first, yet Leeds leads: the unsorted list is already in name order.
    EXPECT_EQ(firsts(p.BranchRows, 0), (std::vector<std::string>{"Leeds", "York"}));
    p.ColumnClicked(p.BranchRows, 1);
    EXPECT_EQ(firsts(p.BranchRows, 1), (std::vector<std::string>{"South", "north"}));
    p.ColumnClicked(p.BranchRows, 1);
    EXPECT_EQ(firsts(p.BranchRows, 1), (std::vector<std::string>{"north", "South"}));
    // Another list starts from its own column's sign but takes over the shared column and
    // direction; a list without that column keeps its order.
    p.ShowRegionsPage();
    p.ColumnClicked(p.RegionRows, 0);
    EXPECT_EQ(firsts(p.RegionRows, 0), (std::vector<std::string>{"South", "north"}));
    EXPECT_EQ(p.SortColumn, 0);
    EXPECT_EQ(p.SortDirection, -1);
    // Sorts the branch list without a click. It takes column 0 and direction -1 left by the click
    // on the regions, hence York before Leeds.
    p.SortList(p.BranchRows);
    EXPECT_EQ(firsts(p.BranchRows, 0), (std::vector<std::string>{"York", "Leeds"}));

    // Queues: dropped on an entry they go before it; on the last entry, or on none, at the end.
    acdQueue("QUE000901", "Alpha");
    acdQueue("QUE000902", "Beta");
    acdQueue("QUE000903", "Gamma");
    p.ShowBranchesPage();
    ASSERT_TRUE(p.SelectBranchRow(p.BranchRows.RowOf(leeds)));
    const auto names = [](const std::vector<TQDXQueueDetails*>& queues) {
        std::vector<std::string> out;
        for (const TQDXQueueDetails* q : queues)
            out.push_back(q->QueueName);
        return out;
    };
    ASSERT_EQ(names(p.AvailableQueues), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    // The arguments are the direction (true from available to selected), the source row and the
    // row dropped on, -1 for none. The result is the entry's new row: Gamma goes into an empty
    // list as 0.
    EXPECT_EQ(p.DropBranchQueue(true, 2, -1), 0);
    // Row 0 is Gamma, but it is also the last entry, so Alpha goes behind it and gets 1.
    EXPECT_EQ(p.DropBranchQueue(true, 0, 0), 1);
    EXPECT_EQ(names(p.SelectedQueues), (std::vector<std::string>{"Gamma", "Alpha"}));
    // The same call now finds two entries. Row 0 is no longer the last, so Beta goes before it and
    // gets 0.
    EXPECT_EQ(p.DropBranchQueue(true, 0, 0), 0);
    EXPECT_EQ(names(p.SelectedQueues), (std::vector<std::string>{"Beta", "Gamma", "Alpha"}));
    // Moves Gamma, row 1 of Beta, Gamma, Alpha, back to the available list, which is empty by now.
    EXPECT_EQ(p.DropBranchQueue(false, 1, -1), 0);
    EXPECT_EQ(names(p.AvailableQueues), std::vector<std::string>{"Gamma"});
    EXPECT_TRUE(p.BranchChanged);
    // Only one queue is available, so row 5 does not exist; the answer is -1.
    EXPECT_EQ(p.DropBranchQueue(true, 5, -1), -1);

    // Department priorities: a new order is pending until Update numbers the list 1, 2, 3.
    TDirectoryDepartment* a = addDept(p, "A", south, leeds);
    TDirectoryDepartment* b = addDept(p, "B", south, leeds);
    TDirectoryDepartment* c = addDept(p, "C", south, leeds);
    p.ShowDepartmentsPage();
    p.ChoosePriorityBranch(leeds);
    ASSERT_EQ(p.PriorityDepts, (std::vector<TDirectoryDepartment*>{a, b, c}));
    // The first entry cannot go further up: it keeps row 0, and a move that changes nothing must
    // not leave the page pending.
    EXPECT_EQ(p.MovePriorityDept(0, true), 0);
    EXPECT_FALSE(p.PriorityChanged);
    // C goes up from row 2 to row 1, giving A, C, B.
    EXPECT_EQ(p.MovePriorityDept(2, true), 1);
    // A is dropped on the last entry and so goes behind it: C, B, A.
    EXPECT_EQ(p.DropPriorityDept(0, 2), 2);
    EXPECT_EQ(p.PriorityDepts, (std::vector<TDirectoryDepartment*>{c, b, a}));
    // A is dropped on B at row 1, which is not the last, and goes before it: C, A, B.
    EXPECT_EQ(p.DropPriorityDept(2, 1), 1);
    EXPECT_EQ(p.PriorityDepts, (std::vector<TDirectoryDepartment*>{c, a, b}));
    // A stands second in the list but keeps its stored "1" until the update.
    EXPECT_EQ(a->Priority, "1");
    EXPECT_TRUE(p.Pending());
    ASSERT_TRUE(p.UpdateDepartmentPriorities());
    // Priorities are strings, so this joins them: C "1", A "2" and B "3" give "123", which checks
    // all three at once.
    EXPECT_EQ(c->Priority + a->Priority + b->Priority, "123");
    EXPECT_FALSE(p.Pending());
    // The chosen branch stays chosen when the combo is filled again.
    p.PopulateDeptPriorityBranches();
    EXPECT_EQ(p.PriorityBranch, leeds);
    EXPECT_EQ(p.PriorityDepts, (std::vector<TDirectoryDepartment*>{c, a, b}));
}

TEST_P(DirectoryStructure, ABranchFilterListsMatchingBranchesWithARegionOnly) {
    TDirectoryStructurePages& p = open();
    TDirectoryRegion* north = addRegion(p, "North");
    addBranch(p, "North Leeds", north);
    addBranch(p, "Northampton", north);
    addBranch(p, "York", north);
    // A branch without a region, as a database could hold it.
    auto loose = std::make_unique<TDirectoryBranch>();
    // "Northwich" matches the filter text by name, so its lack of a region is the only reason for
    // it to be left out below.
    loose->BranchRef = "BRA000901";
    loose->BranchName = "Northwich";
    editor_->Graph()->DirectoryDetails.Branches.Add("BRA000901", std::move(loose));
    p.ShowBranchesPage();
    // Blanks and letter case are ignored: "North Leeds" and "Northampton" match, York does not.
    p.BranchFilter = " north ";
    p.ApplyBranchFilter();
    ASSERT_EQ(p.BranchRows.Count(), 2);
    EXPECT_EQ(p.BranchRows.CellText(0, 0), "North Leeds");
    EXPECT_EQ(p.BranchRows.CellText(1, 0), "Northampton");
    // Applying the filter empties its field, so the typed text cannot be read back from it.
    EXPECT_EQ(p.BranchFilter, "");
    p.ClearBranchFilter();
    // Without a filter the branch that has no region is listed too, which makes four.
    EXPECT_EQ(p.BranchRows.Count(), 4);
}

TEST_P(DirectoryStructure, JobTitlesAreUniqueAndKeptWhileAContactUsesOne) {
    TDirectoryStructurePages& p = open();
    p.ShowJobTitlesPage();
    for (const char* full : {"Sales Manager", "Buyer", "Clerk"}) {
        ASSERT_TRUE(p.NewJobTitle());
        p.FullJobTitle = full;
        // Only the manager gets a job code. Buyer and Clerk both go in without one, so a missing
        // code is not held to be a duplicate.
        p.JobCode = std::string(full) == "Sales Manager" ? "smg" : "";
        ASSERT_TRUE(p.UpdateJobTitle()) << ::testing::PrintToString(shown());
    }
    EXPECT_EQ(p.ShownJobTitle()->ShortTitle, "");
    ASSERT_TRUE(p.NewJobTitle());
    p.FullJobTitle = " sales manager";
    EXPECT_FALSE(p.UpdateJobTitle());
    EXPECT_EQ(shown(), std::vector<std::string>{
                           "This Full Job Title already exists\rPlease enter a unique Full Job Title."});
    // The refused entry is still the new one, so changing its fields is enough for another try.
    // The title is now unique and the code check is reached, where "SMG" equals "smg".
    p.FullJobTitle = "Director";
    p.JobCode = "SMG";
    EXPECT_FALSE(p.UpdateJobTitle());
    EXPECT_EQ(shown(),
              std::vector<std::string>{"This Job Code already exists\rPlease enter a unique Job Code."});
    // Drops the pending "Director", so the selection and the save below start with nothing
    // unapplied.
    p.Abandon();

    TQDXStaticDetails& g = *editor_->Graph();
    TDirectoryJobTitle* manager = g.DirectoryDetails.JobTitles.FindByFullJobTitle("Sales Manager");
    ASSERT_NE(manager, nullptr);
    // The property a database the scripts make holds.
    const TQDXContactProperties* property = g.ContactProperties.FindByName("JOB_TITLE_REF");
    ASSERT_NE(property, nullptr);
    auto contact = std::make_unique<TContactDetails>();
    contact->ContactRef = "CON000901";
    contact->ContactType = "INTNL";
    auto item = std::make_unique<TQDXContactItems>();
    item->ContactRef = "CON000901";
    item->PropertyRef = property->PropertyRef;
    // The contact refers to the title by its reference, not by its text, under the JOB_TITLE_REF
    // property.
    item->PropertyData = manager->TitleRef;
    contact->Items.Add(std::move(item));
    g.InternalContacts.AddContact(std::move(contact));
    ASSERT_TRUE(p.SelectJobTitleRow(p.JobTitleRows.RowOf(manager)));
    EXPECT_FALSE(p.DeleteJobTitle());
    EXPECT_EQ(shown(),
              std::vector<std::string>{"This Job Title is associated with a contact and cannot be deleted."});
    ASSERT_TRUE(editor_->OK()) << ::testing::PrintToString(messages_.shown);
    shown();
    TDirectoryStructurePages& again = open();
    again.ShowJobTitlesPage();
    // Manager, Buyer and Clerk; neither refused title reached the database.
    EXPECT_EQ(again.JobTitleRows.Count(), 3);
}

// Runs every test above once per engine, with engineName supplying the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, DirectoryStructure, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
} // namespace admin::testing
