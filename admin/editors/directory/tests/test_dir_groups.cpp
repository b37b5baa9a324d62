// The gateway editor's "Directory Groups" and "External CLI" pages on both engines: what a save
// stores and a reload shows, and the refusals of each page.
#include <memory>

#include "acd_editor_fixture.h"
#include "admin/directory/dir_groups.h"
#include "admin/directory/dir_structure.h"

namespace admin::testing {
namespace {

class DirectoryGroups : public AcdEditorSite {
protected:
    void SetUp() override {
        AcdEditorSite::SetUp();
        insertGatewayDefaults();
        exec("DELETE FROM Contact_Properties"); // the fixture's own catalogue, not the shipped one
        for (const char* name :
             {"FIRST_NAME", "LAST_NAME", "COMPANY_NAME", "EMAIL", "INITIALS", "DEPARTMENT"})
            exec(std::string(
                     "INSERT INTO Contact_Properties (Contact_Property_Ref, Property_Name, Property_Size, "
                     "Keyword_Search_Ind, Permanent_Ind) VALUES ('P_") +
                 name + "', '" + name + "', 50, 'N', 'Y')");
        // Anna has an extension and an alternate; Bob one extension.
        contact("CON000001", "INTNL", "Anna", {{"INTNL", "2001"}, {"INTN2", "2999"}});
        contact("CON000002", "INTNL", "Bob", {{"INTNL", "2002"}});
        connect(0).execute("UPDATE Unique_Numbers SET Contact_Unique = 10, Contact_Number_Unique = 10, "
                           "Contact_Item_Unique = 100, Directory_Group_Unique = 10, "
                           "Directory_Group_Number_Unique = 10");
    }
    void contact(const std::string& ref, const std::string& type, const std::string& first,
                 const std::vector<std::pair<std::string, std::string>>& numbers,
                 const std::string& source = "", const std::string& id = "") {
        exec("INSERT INTO Contact_Header (Contact_Unique_Ref, Contact_Type, Source_Unique_Ref, "
             "Source_Unique_ID) "
             "VALUES ('" +
             ref + "', '" + type + "', " + (source.empty() ? "NULL" : "'" + source + "'") + ", " +
             (id.empty() ? "NULL" : "'" + id + "'") + ")");
        exec("INSERT INTO Contact_Items VALUES ('I1" + ref.substr(3) + "', '" + ref + "', 'P_FIRST_NAME', '" +
             first + "', 1)");
        exec("INSERT INTO Contact_Items VALUES ('I2" + ref.substr(3) + "', '" + ref +
             "', 'P_LAST_NAME', 'Smith', 1)");
        int n = 0;
        for (const auto& [kind, number] : numbers)
            exec("INSERT INTO Contact_Numbers VALUES ('N" + std::to_string(++n) + ref.substr(3) + "', '" +
                 ref + "', '" + number + "', '" + kind + "', NULL)");
    }
    void open() {
        cli_.reset();
        groups_.reset();
        structure_.reset();
        editor_ = std::make_unique<TCTGatewayEditor>(context_);
        ASSERT_TRUE(editor_->FormInitialise()) << ::testing::PrintToString(messages_.shown);
        shown();
        groups_ = std::make_unique<TDirectoryGroupsPage>(*editor_);
        cli_ = std::make_unique<TExternalCLIPage>(*editor_);
        structure_ = std::make_unique<TDirectoryStructurePages>(*editor_);
        groups_->ShowDirectoryGroups();
        cli_->ShowExternalCLIPage();
    }
    static std::vector<std::string> cells(const TEditorRows& rows) {
        std::vector<std::string> out;
        for (int r = 0; r < rows.Count(); ++r)
            out.push_back(rows.CellText(r, 0));
        return out;
    }
    void newGroup(const std::string& name, const std::string& desc) {
        ASSERT_TRUE(groups_->NewGroup());
        groups_->GroupName = name;
        groups_->GroupDesc = desc;
    }
    void fillCLI(const std::string& first, const std::string& last, const std::string& company,
                 const std::string& fax, const std::string& business1 = "") {
        TExternalCLIPage& p = *cli_;
        p.Fields[TExternalCLIPage::kFirstName] = first;
        p.Fields[TExternalCLIPage::kLastName] = last;
        p.Fields[TExternalCLIPage::kCompany] = company;
        p.Fields[TExternalCLIPage::kFax] = fax;
        p.Fields[TExternalCLIPage::kBusiness1] = business1;
    }
    std::unique_ptr<TCTGatewayEditor> editor_;
    std::unique_ptr<TDirectoryGroupsPage> groups_;
    std::unique_ptr<TExternalCLIPage> cli_;
    std::unique_ptr<TDirectoryStructurePages> structure_;
};

TEST_P(DirectoryGroups, AGroupAnExternalEntryAndADepartmentAreStoredAndReadBack) {
    open();
    ASSERT_EQ(groups_->Devices.size(), 3u);
    newGroup("Sales", "Sales desk");
    ASSERT_EQ(groups_->Available.size(), 3u);
    groups_->AddDevices({0, 2}); // 2001 and 2999, in number order
    EXPECT_EQ(groups_->Used.size(), 2u);
    EXPECT_EQ(groups_->Used[0].Blf, "N");
    groups_->SetBlf(1, true);
    ASSERT_TRUE(groups_->UpdateGroup()) << ::testing::PrintToString(shown());

    ASSERT_TRUE(cli_->NewCLI());
    fillCLI("Zoe", "Ward", "Acme", "", "0113 496 0000");
    ASSERT_TRUE(cli_->UpdateCLI()) << ::testing::PrintToString(shown());
    EXPECT_EQ(cells(cli_->CLIRows), std::vector<std::string>{"Zoe Ward"});
    EXPECT_EQ(cli_->CLIRows.CellText(0, 1), "Acme");

    TDirectoryStructurePages& s = *structure_;
    s.ShowRegionsPage();
    ASSERT_TRUE(s.NewRegion());
    s.RegionName = "North";
    ASSERT_TRUE(s.UpdateRegion());
    s.ShowBranchesPage();
    ASSERT_TRUE(s.NewBranch());
    s.BranchName = "Leeds";
    s.BranchRegion = s.RegionChoices.at(1);
    ASSERT_TRUE(s.UpdateBranch());
    s.ShowDepartmentsPage();
    ASSERT_TRUE(s.NewDepartment());
    s.DeptName = "Accounts";
    s.DepartmentRegionChosen(s.RegionChoices.at(1));
    s.DeptBranch = s.DeptBranchChoices.at(1);
    ASSERT_TRUE(s.UpdateDepartment()) << ::testing::PrintToString(shown());
    ASSERT_TRUE(editor_->OK()) << ::testing::PrintToString(messages_.shown);
    shown();
    // Only the one number given is saved; the four empty ones are not.
    EXPECT_EQ(column(1, "SELECT Device_Type FROM Contact_Numbers n JOIN Contact_Header h ON "
                        "h.Contact_Unique_Ref = n.Contact_Unique_Ref WHERE h.Contact_Type = 'EXTNL'"),
              std::vector<std::string>{"BUSN1"});

    open();
    ASSERT_EQ(cells(groups_->GroupRows), std::vector<std::string>{"Sales"});
    ASSERT_TRUE(groups_->SelectGroupRow(0));
    ASSERT_EQ(groups_->Used.size(), 2u);
    EXPECT_EQ(groups_->Used[0].Extension, "2001");
    EXPECT_EQ(groups_->CellText(groups_->Used[0], "First Name"), "Anna");
    EXPECT_EQ(groups_->Used[0].Blf, "N");
    EXPECT_EQ(groups_->Used[1].Extension, "2999");
    EXPECT_EQ(groups_->Used[1].Blf, "Y");
    EXPECT_EQ(groups_->Available.size(), 1u);
    ASSERT_EQ(cells(cli_->CLIRows), std::vector<std::string>{"Zoe Ward"});
    ASSERT_TRUE(cli_->SelectCLIRow(0));
    EXPECT_EQ(cli_->Fields[TExternalCLIPage::kBusiness1], "0113 496 0000");
    EXPECT_EQ(cli_->Fields[TExternalCLIPage::kCompany], "Acme");
    structure_->ShowDepartmentsPage();
    EXPECT_EQ(cells(structure_->DepartmentRows), std::vector<std::string>{"Accounts"});
}

TEST_P(DirectoryGroups, GroupNamesTheDefaultGroupAndAllocatedGroupsAreGuarded) {
    exec("INSERT INTO Directory_Groups VALUES ('DGR000001', 'Default', 'Default Directory Group', '', '')");
    exec("INSERT INTO Directory_Groups VALUES ('DGR000002', 'Sales', 'Sales desk', '', '')");
    exec("INSERT INTO Directory_Group_Numbers VALUES ('DGN000001', 'DGR000001', 'N1000001', 'Y')");
    exec("INSERT INTO Agent_Details (Agent_Unique_Ref, Login_Type, Login_Name, Full_Name) VALUES "
         "('AGT000001', 'CNSL', 'op', 'Operator')");
    exec("INSERT INTO Directory_Group_Allocations VALUES ('DGA000001', 'DGR000002', 'CNSLA', 'AGT000001')");
    open();
    ASSERT_EQ(cells(groups_->GroupRows), (std::vector<std::string>{"Default", "Sales"}));
    newGroup("sALES", "Other");
    EXPECT_FALSE(groups_->UpdateGroup());
    EXPECT_EQ(shown(), std::vector<std::string>{"This directory group name already exists."});
    EXPECT_EQ(groups_->FocusControl, "GroupNameEdit");
    // A longer name beginning with one is another name; a group with no devices is stored empty.
    groups_->GroupName = "Sales North";
    ASSERT_TRUE(groups_->UpdateGroup()) << ::testing::PrintToString(shown());
    EXPECT_EQ(groups_->ShownGroup()->Numbers.Count(), 0);
    groups_->GroupDesc = "Bad \"quote\"";
    groups_->Edited();
    EXPECT_FALSE(groups_->UpdateGroup());
    EXPECT_EQ(shown(),
              std::vector<std::string>{"(') and (\") are not allowed in directory group detail Description"});

    // The pending change is offered for Update; Cancel keeps the group and its edits.
    editor_->AskUpdateGroup = [](const std::string&) { return ModalAnswer::Cancel; };
    EXPECT_FALSE(groups_->SelectGroupRow(0));
    EXPECT_EQ(groups_->GroupDesc, "Bad \"quote\"");
    editor_->AskUpdateGroup = [](const std::string&) { return ModalAnswer::No; };
    ASSERT_TRUE(groups_->SelectGroupRow(0));
    EXPECT_TRUE(groups_->DefaultShown);
    EXPECT_FALSE(groups_->DeleteGroup());
    ASSERT_EQ(groups_->Used.size(), 1u);
    groups_->RemoveAllDevices();
    EXPECT_EQ(groups_->Used.size(), 1u);

    // A new member starts with BLF "N"; Check All sets every one.
    ASSERT_TRUE(groups_->SelectGroupRow(1));
    EXPECT_EQ(groups_->GroupName, "Sales");
    groups_->AddAllDevices();
    ASSERT_EQ(groups_->Used.size(), 3u);
    for (const TDirectoryDevice& d : groups_->Used)
        EXPECT_EQ(d.Blf, "N");
    groups_->SetAllBlf(true);
    for (const TDirectoryDevice& d : groups_->Used)
        EXPECT_EQ(d.Blf, "Y");
    ASSERT_TRUE(groups_->UpdateGroup());
    EXPECT_FALSE(groups_->DeleteGroup());
    EXPECT_EQ(shown(),
              (std::vector<std::string>{kDeleteDirectoryGroupQuestion,
                                        "This directory group is currently allocated to system users.\n\r"
                                        "Please remove directory allocations before deleting this group."}));
    EXPECT_EQ(cells(groups_->GroupRows), (std::vector<std::string>{"Default", "Sales", "Sales North"}));
    ASSERT_TRUE(groups_->SelectGroupRow(2));
    ASSERT_TRUE(groups_->DeleteGroup());
    ASSERT_TRUE(editor_->OK()) << ::testing::PrintToString(messages_.shown);
    EXPECT_EQ(
        column(1, "SELECT BLF FROM Directory_Group_Numbers WHERE Directory_Group_Unique_Ref = 'DGR000002'"),
        (std::vector<std::string>{"Y", "Y", "Y"}));
    EXPECT_EQ(column(1, "SELECT Directory_Group_Name FROM Directory_Groups ORDER BY Directory_Group_Name"),
              (std::vector<std::string>{"Default", "Sales"}));
}

TEST_P(DirectoryGroups, ExternalEntriesNeedANameOrCompanyAndANumberAndLDAPFieldsAreLocked) {
    exec("INSERT INTO Ext_Source_Header VALUES ('SRC000001', 'Corporate', 'R', 'Y')");
    exec("INSERT INTO Ext_Source_Mapping VALUES ('SRC000001', 'MAP000001', 'first', 'person', 'givenName', "
         "'Contact_Items', 'FIRST_NAME', '', 'R')");
    exec("INSERT INTO Ext_Source_Mapping VALUES ('SRC000001', 'MAP000002', 'mail', 'person', 'mail', "
         "'Contact_Items', 'EMAIL', '', 'R')");
    contact("CON000003", "EXTNL", "Lena", {{"BUSN1", "0113 496 0001"}}, "SRC000001", "uid=lena");
    open();
    TExternalCLIPage& p = *cli_;
    ASSERT_TRUE(p.NewCLI());
    struct Case {
        std::string first, last, company, fax, business1, refusal, focus;
    } cases[] = {
        {"", "", "", "123", "", "You must specify either a company or a name.", "ExternalFirstNameEdit"},
        {"Jo", "", "", "123", "", "You must specify a last name.", "ExternalLastNameEdit"},
        {"Jo", "Bell", "", "", "", "You must enter at least one number.", "ExternalBusiness1FilterAlignEdit"},
        {"Jo", "Bell", "", "", "0113-496",
         "Business1  must not contain non numeric characters.\n\rPlease enter a valid number",
         "ExternalBusiness1FilterAlignEdit"},
    };
    for (const Case& c : cases) {
        fillCLI(c.first, c.last, c.company, c.fax, c.business1);
        EXPECT_FALSE(p.UpdateCLI()) << c.refusal;
        EXPECT_EQ(shown(), std::vector<std::string>{c.refusal});
        EXPECT_EQ(p.FocusControl, c.focus);
    }
    // A company without a name, with only a fax number, is an entry.
    fillCLI("", "", "Fax Co", "0113 496 0999");
    ASSERT_TRUE(p.UpdateCLI()) << ::testing::PrintToString(shown());
    const int lena = p.CLIRows.RowOf(editor_->Graph()->ExternalContacts.ByKey("CON000003"));
    ASSERT_GE(lena, 0);
    EXPECT_EQ(p.CLIRows.CellText(lena, 0), "Lena Smith");
    ASSERT_TRUE(p.SelectCLIRow(lena));
    EXPECT_TRUE(p.ReadOnly[TExternalCLIPage::kFirstName]);
    EXPECT_TRUE(p.ReadOnly[TExternalCLIPage::kEmail]);
    EXPECT_FALSE(p.ReadOnly[TExternalCLIPage::kLastName]);
    EXPECT_FALSE(p.DeleteVisible);
    EXPECT_FALSE(p.DeleteCLI());
    shown();
    // A pending change is asked about before another entry shows; No keeps it.
    p.Fields[TExternalCLIPage::kLastName] = "Smyth";
    p.Edited();
    messages_.answers.push_back(ModalAnswer::No);
    EXPECT_FALSE(p.SelectCLIRow(1 - lena));
    EXPECT_EQ(shown(), std::vector<std::string>{kExternalCLIQuestion});
    ASSERT_TRUE(p.SelectCLIRow(1 - lena));
    shown();
    ASSERT_TRUE(p.DeleteCLI());
    ASSERT_TRUE(editor_->OK()) << ::testing::PrintToString(messages_.shown);
    EXPECT_EQ(column(1, "SELECT Contact_Unique_Ref FROM Contact_Header WHERE Contact_Type = 'EXTNL'"),
              std::vector<std::string>{"CON000003"});
}

INSTANTIATE_TEST_SUITE_P(Engines, DirectoryGroups, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
} // namespace admin::testing
