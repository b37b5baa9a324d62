// The gateway editor's directory pages without the view, on both engines: the found contacts and
// their filters, Delete and Clear with the LDAP contacts and linked users, the imports' Remove All
// and duplicate test, the directory devices of a contact, and the keyword fields.
#include <memory>
#include <set>
#include <tuple>

#include "acd_editor_fixture.h"
#include "admin/gateway/ctgateway.h"
#include "admin/gateway/ctgateway_directory.h"
#include "admin/gateway/props_dialogs.h"
#include "admin/gateway/props_form.h"

namespace admin::testing {
namespace {

// Seeds a handful of contacts through SQL, loads them into an editor's in-memory graph, and drives
// the directory page and the contact dialogs by calling their methods and setting their fields. A
// test calls open() first, then acts, then compares the found list, the graph and the messages;
// only editor_->OK() is followed by a look into the tables. Dialog answers are queued in
// messages_.answers before the call that asks, and shown() hands back the messages so far and
// empties them, so a test that skips it sees old texts in its next comparison. What a properties
// dialog changes lives in its working copy until its Update puts it into the graph.
class GatewayDirectory : public AcdEditorSite {
protected:
    // The order counts: the base fixture and the defaults come first, then the property catalogue
    // is replaced, then come contacts whose items name properties of that catalogue. The counters
    // go last, past the numbers used by hand.
    void SetUp() override {
        AcdEditorSite::SetUp();
        insertGatewayDefaults();
        exec("DELETE FROM Contact_Properties"); // the fixture's own catalogue, not the shipped one
        // EMAIL is a keyword search field by its lower-case flag; TITLE is not in the database.
        const std::pair<const char*, const char*> properties[] = {{"FIRST_NAME", "N"},
                                                                  {"LAST_NAME", "N"},
                                                                  {"EMAIL", "y"},
                                                                  {"KEYWORD", "N"},
                                                                  {"DEPARTMENT", "N"},
                                                                  {"FULL_NAME", "N"},
                                                                  {"USER_PROFILE", "N"},
                                                                  {"PIN", "N"},
                                                                  {"ALTERNATE_FIRST_NAME", "N"},
                                                                  {"ALTERNATE_CONTACT_REF", "N"},
                                                                  {"ASSISTANT_CONTACT_REF", "N"}};
        // A property's reference is derived from its name, FIRST_NAME giving P_FIRST_NAME. The
        // contact items inserted below spell these references out, so the scheme cannot change
        // here alone.
        for (const auto& [name, flag] : properties)
            exec(std::string(
                     "INSERT INTO Contact_Properties (Contact_Property_Ref, Property_Name, Property_Size, "
                     "Keyword_Search_Ind, Permanent_Ind) VALUES ('P_") +
                 name + "', '" + name + "', 50, '" + flag + "', 'Y')");
        // The directory structure's items, under references of at most nine characters.
        int n = 0;
        // These get references by position, PX1 for DEPT_REF, PX2 for BRANCH_REF, PX3 for
        // REGION_REF and so on. One test reads the stored region back as PX3, so a name put in
        // before REGION_REF would make that query look at another property.
        for (const char* name : {"DEPT_REF", "BRANCH_REF", "REGION_REF", "JOB_TITLE_REF", "JOB_TITLE",
                                 "FULL_JOB_TITLE", "CONTACT_ICON_SET_REF", "AVAILABLE_ICON",
                                 "UNAVAILABLE_ICON", "FORWARD_ICON", "ALTERNATE_DEPARTMENT"})
            exec("INSERT INTO Contact_Properties (Contact_Property_Ref, Property_Name, Property_Size, "
                 "Keyword_Search_Ind, Permanent_Ind) VALUES ('PX" +
                 std::to_string(++n) + "', '" + name + "', 50, 'N', 'Y')");
        // Anna 2001 (alternate 2999), e-mail anna@example.org; Bob 2002 of the LDAP source; Carl
        // 2003 with a web-directory user.
        contact("CON000001", "Anna", "Smith", {{"INTNL", "2001"}, {"INTN2", "2999"}}, "", "");
        // The reference stays below the item counter of 100 set at the end, so the allocator does
        // not hand it out again.
        exec("INSERT INTO Contact_Items VALUES ('ITM000091', 'CON000001', 'P_EMAIL', 'anna@example.org', 1)");
        contact("CON000002", "Bob", "Jones", {{"INTNL", "2002"}}, "SRC000001", "uid=bob");
        contact("CON000003", "Carl", "Brown", {{"INTNL", "2003"}}, "", "");
        // contact() writes no user reference, so Carl is linked to his user afterwards. The
        // Agent_Details row below must carry the same AGT000003 for the link to lead anywhere.
        exec(
            "UPDATE Contact_Header SET User_Unique_Ref = 'AGT000003' WHERE Contact_Unique_Ref = 'CON000003'");
        exec("INSERT INTO Agent_Details (Agent_Unique_Ref, Login_Type, Login_Name, Full_Name) VALUES "
             "('AGT000003', 'WDIR', 'carl', 'Carl Brown')");
        // The allocator goes on after the references the rows above took.
        connect(0).execute("UPDATE Unique_Numbers SET Contact_Unique = 10, Contact_Number_Unique = 10, "
                           "Contact_Item_Unique = 100, Agent_Unique = 10");
    }
    // Inserts a header, two name items and the numbers. Item and number references are built from
    // what follows the three-letter prefix of ref: CON000001 gives items I1000001 and I2000001 and
    // numbers N1000001, N2000001. An empty source or id is stored as NULL, which keeps a hand-made
    // contact apart from one that came from a directory source.
    void contact(const std::string& ref, const std::string& first, const std::string& last,
                 const std::vector<std::pair<std::string, std::string>>& numbers, const std::string& source,
                 const std::string& id) {
        exec("INSERT INTO Contact_Header (Contact_Unique_Ref, Contact_Type, Source_Unique_Ref, "
             "Source_Unique_ID) "
             "VALUES ('" +
             ref + "', 'INTNL', " + (source.empty() ? "NULL" : "'" + source + "'") + ", " +
             (id.empty() ? "NULL" : "'" + id + "'") + ")");
        exec("INSERT INTO Contact_Items VALUES ('I1" + ref.substr(3) + "', '" + ref + "', 'P_FIRST_NAME', '" +
             first + "', 1)");
        exec("INSERT INTO Contact_Items VALUES ('I2" + ref.substr(3) + "', '" + ref + "', 'P_LAST_NAME', '" +
             last + "', 1)");
        int n = 0;
        // The pairs hold the kind first and the number second, while the table takes the number
        // before the kind. The counter restarts for each contact; the contact's digits in the
        // reference keep N1000001 and N1000002 apart.
        for (const auto& [kind, number] : numbers)
            exec("INSERT INTO Contact_Numbers VALUES ('N" + std::to_string(++n) + ref.substr(3) + "', '" +
                 ref + "', '" + number + "', '" + kind + "', NULL)");
    }
    // Builds a fresh editor from the database and a directory page on it, and fills the list.
    // Graph changes not written by OK() are gone after a second call. That call also destroys the
    // earlier editor and page, so references, pointers and dialogs taken from them must not be
    // used any more.
    TGatewayDirectory& open() {
        // The page was built on the editor, so it goes before the editor is replaced on the next
        // line.
        directory_.reset();
        editor_ = std::make_unique<TCTGatewayEditor>(context_);
        EXPECT_TRUE(editor_->FormInitialise()) << ::testing::PrintToString(messages_.shown);
        // Drops whatever loading had to say, so that a test's first comparison holds its own
        // messages only.
        shown();
        directory_ = std::make_unique<TGatewayDirectory>(*editor_, context_);
        directory_->ShowMainDirectory();
        return *directory_;
    }
    // In the graph only: the region North with the branch Leeds and its departments Sales and
    // Billing; Support of a branch the graph lacks; a job title; the default and one more icon set.
    void addStructure() {
        // Works on the graph of the current editor, so open() must have run. The tests call it
        // before they make the properties editor, whose selection lists are built from this data.
        TDirectoryDetails& d = editor_->Graph()->DirectoryDetails;
        auto region = std::make_unique<TDirectoryRegion>();
        region->RegionRef = "REG000001";
        region->RegionName = "North";
        d.Regions.Add("REG000001", std::move(region));
        auto branch = std::make_unique<TDirectoryBranch>();
        branch->BranchRef = "BRA000001";
        branch->RegionRef = "REG000001";
        branch->BranchName = "Leeds";
        d.Branches.Add("BRA000001", std::move(branch));
        // The order fixes the positions in the department list, where None is 0: Sales is 1,
        // Support 2 and Billing 3. BRA000009 is never added, which makes Support the department
        // without a branch.
        const std::tuple<const char*, const char*, const char*> depts[] = {
            {"DEP000001", "BRA000001", "Sales"},
            {"DEP000002", "BRA000009", "Support"},
            {"DEP000003", "BRA000001", "Billing"}};
        for (const auto& [ref, branchRef, name] : depts) {
            auto dept = std::make_unique<TDirectoryDepartment>();
            dept->DeptRef = ref;
            dept->BranchRef = branchRef;
            dept->DeptName = name;
            d.Departments.Add(ref, std::move(dept));
        }
        auto title = std::make_unique<TDirectoryJobTitle>();
        title->TitleRef = "JOB000001";
        // The trailing blank is deliberate test data: the list must show "Engineer - [ENG]" and
        // the stored item must read "Engineer", so both depend on trimming.
        title->FullTitle = "Engineer ";
        title->ShortTitle = "ENG";
        d.JobTitles.Add("JOB000001", std::move(title));
        for (const char* ref : {"ICS000000", "ICS000001"}) {
            auto set = std::make_unique<TDirectoryIconSet>();
            set->SetRef = ref;
            // Comparing with a std::string compares the text; two const char pointers would be
            // compared by address.
            set->IsDefault = ref == std::string("ICS000000");
            set->SetName = set->IsDefault ? "Default Icon Set" : "Bright";
            // Given with a path, unlike the other two icons, because the contact's item is
            // expected to hold just "in.ico".
            set->AvailableIcon.FileName = "/VelWebDir/Icons/in.ico";
            set->UnavailableIcon.FileName = "out.ico";
            set->ForwardedIcon.FileName = "fwd.ico";
            d.IconSets.Add(ref, std::move(set));
        }
    }
    // The contact's items by property name, "NAME=data".
    std::vector<std::string> itemsOf(const std::string& ref, std::initializer_list<const char*> names) {
        // The contact must be in the graph, as the result of ByKey is dereferenced unchecked.
        // Items hold a property reference and not a name, which is why the catalogue is passed
        // along. A property the contact has no data for comes out as "NAME=", and the tests use
        // that to show that a value was taken away.
        const TContactDetails& c = *editor_->Graph()->InternalContacts.ByKey(ref);
        std::vector<std::string> out;
        for (const char* n : names)
            out.push_back(std::string(n) + "=" +
                          c.Items.GetItemValue(ref, n, editor_->Graph()->ContactProperties));
        return out;
    }
    // First names in the order of the list, so comparing the result checks both which contacts
    // were found and how they are sorted.
    static std::vector<std::string> listed(const TGatewayDirectory& d) {
        std::vector<std::string> out;
        for (int i = 0; i < d.Entries.Count(); ++i)
            out.push_back(TGatewayDirectory::CellText(*d.Entries.Entry(i), "First Name"));
        return out;
    }
    // Finds the row by name, so that a test need not know the sort order. It gives -1 when the
    // name is not listed, and callers put the result straight into CurrentRow.
    static int rowOf(const TGatewayDirectory& d, const std::string& first) {
        for (int i = 0; i < d.Entries.Count(); ++i)
            if (d.Entries.Entry(i)->FirstName == first)
                return i;
        return -1;
    }
    // Declared before the page, because members are destroyed in reverse order and the page must
    // go before the editor it was built on.
    std::unique_ptr<TCTGatewayEditor> editor_;
    std::unique_ptr<TGatewayDirectory> directory_;
};

// Runs the list through separate and combined filters. The expected names show that filters given
// together must hold together: "200" alone fits the extensions of Anna, Bob and Carl, and with "b"
// as the first name only Bob is left.
TEST_P(GatewayDirectory, TheFiltersFindTheContactsOnceEachByNameAlternateExtensionAndKeywordField) {
    TGatewayDirectory& d = open();
    EXPECT_EQ(listed(d), (std::vector<std::string>{"Anna", "Bob", "Carl"}));
    EXPECT_TRUE(d.ClearEnabled);
    EXPECT_TRUE(d.CopyEnabled);
    // Shown twice: each contact once.
    d.ShowMainDirectory();
    EXPECT_EQ(listed(d), (std::vector<std::string>{"Anna", "Bob", "Carl"}));
    // The column shows the INTNL number and not the alternate 2999, although the extension filter
    // below finds Anna by the alternate as well.
    EXPECT_EQ(TGatewayDirectory::CellText(*d.Entries.Entry(0), "Extension"), "2001");
    struct Case {
        const char *first, *department, *extension, *keyword;
        std::vector<std::string> found;
    } cases[] = {
        {"an", "", "", "", {"Anna"}},      {"", "", "2999", "", {"Anna"}}, // an alternate extension only
        {"", "", "", "EXAMPLE", {"Anna"}},                                 // the EMAIL field, flagged "y"
        {"b", "", "200", "", {"Bob"}},     {"zed", "", "", "", {}},
    };
    for (const Case& c : cases) {
        d.FilterFirstName = c.first;
        d.FilterDepartment = c.department;
        d.FilterExtension = c.extension;
        d.FilterKeyword = c.keyword;
        d.FilterApply(true);
        EXPECT_EQ(listed(d), c.found) << c.first << "/" << c.extension << "/" << c.keyword;
        // Holds for the case that finds nothing as well: the button follows the filter and not the
        // number of rows.
        EXPECT_TRUE(d.ClearFilterEnabled);
    }
    // Both empties the filter fields and fills the list again; no FilterApply is needed
    // afterwards.
    d.FilterClear();
    EXPECT_EQ(d.Entries.Count(), 3);
    EXPECT_TRUE(d.FilterFirstName.empty());
    EXPECT_FALSE(d.ClearFilterEnabled);
}

// Takes the delete through a refusal for the contact's source, a refusal for its user, and a
// success. The two refusals come at different points: Bob is turned down without a question, Carl
// only after the question was answered with Yes.
TEST_P(GatewayDirectory, AnLDAPContactIsNotDeletedAndAWebDirectoryContactGoesWithItsUser) {
    TGatewayDirectory& d = open();
    d.CurrentRow = rowOf(d, "Bob");
    EXPECT_FALSE(d.DeleteSelected());
    EXPECT_EQ(shown(), std::vector<std::string>{kLDAPContactDelete});
    EXPECT_FALSE(editor_->Modified());
    EXPECT_EQ(d.Entries.Count(), 3);

    // Carl's user is the busy destination of another user: nothing goes.
    auto other = std::make_unique<TQDXAgentDetails>();
    other->AgentRef = "AGT000009";
    other->LoginName = "dora";
    other->FwdBusyType = "RAGT";
    other->FwdBusyDest = "AGT000003";
    // The graph owns the user from here on. The plain pointer is kept so that the forwarding can
    // be taken off later, and it stays good because this user is not deleted.
    TQDXAgentDetails* dora = editor_->Graph()->Agents.Add(std::move(other));
    d.CurrentRow = rowOf(d, "Carl");
    messages_.answers = {ModalAnswer::Yes};
    EXPECT_FALSE(d.DeleteSelected());
    EXPECT_EQ(shown(),
              (std::vector<std::string>{
                  "Are you sure you want to delete the selected directory device?",
                  "This user has been selected as the forwarding on busy destination for user dora and "
                  "cannot be deleted"}));
    // The user is checked before anything is removed, so a refusal leaves the contact in place and
    // not a contact without its user.
    EXPECT_NE(editor_->Graph()->InternalContacts.ByKey("CON000003"), nullptr);

    // Only the type is cleared and the destination still reads AGT000003. That is enough to let
    // the delete through, so a destination counts only together with its type.
    dora->FwdBusyType.clear();
    messages_.answers = {ModalAnswer::Yes};
    ASSERT_TRUE(d.DeleteSelected());
    shown();
    EXPECT_EQ(listed(d), (std::vector<std::string>{"Anna", "Bob"}));
    EXPECT_EQ(editor_->Graph()->Agents.FindByRef("AGT000003"), nullptr);
    // Up to here the contact and the user were gone from the graph alone; OK() carries both
    // deletions into the tables read next.
    ASSERT_TRUE(editor_->OK()) << ::testing::PrintToString(messages_.shown);
    EXPECT_EQ(column(1, "SELECT Contact_Unique_Ref FROM Contact_Header ORDER BY Contact_Unique_Ref"),
              (std::vector<std::string>{"CON000001", "CON000002"}));
    EXPECT_TRUE(
        column(1, "SELECT Agent_Unique_Ref FROM Agent_Details WHERE Agent_Unique_Ref = 'AGT000003'").empty());
}

TEST_P(GatewayDirectory, ClearAndRemoveAllKeepTheLDAPContactsAndEmptyTheGroups) {
    {
        // The block limits this name, because the second open() further down destroys the page it
        // refers to.
        TGatewayDirectory& d = open();
        // One member of the default group, for Anna's extension.
        d.UpdateDirectoryDevices(*editor_->Graph()->InternalContacts.ByKey("CON000001"));
        ASSERT_NE(editor_->Graph()->DirectoryGroups.DefaultGroup, nullptr);
        // Two members, as Anna has two internal numbers, 2001 and the alternate 2999. Without them
        // the count of 0 after Clear would prove nothing.
        EXPECT_EQ(editor_->Graph()->DirectoryGroups.DefaultGroup->Numbers.Count(), 2);
        messages_.answers = {ModalAnswer::Yes};
        // Anna and Carl go, Bob stays for his source, and the group loses Anna's two numbers. The
        // second message differs from that of the next call, where nothing was left that could be
        // removed.
        d.ClearDirectory();
        EXPECT_EQ(shown(), (std::vector<std::string>{kRemoveAllDevicesQuestion, kContactsDeletedButLDAP}));
        EXPECT_EQ(listed(d), std::vector<std::string>{"Bob"});
        EXPECT_EQ(editor_->Graph()->DirectoryGroups.DefaultGroup->Numbers.Count(), 0);
        // Only the LDAP contact left: Clear says so.
        messages_.answers = {ModalAnswer::Yes};
        d.ClearDirectory();
        EXPECT_EQ(shown(), (std::vector<std::string>{kRemoveAllDevicesQuestion, kLDAPContactsStay}));
        // The changes are pending and deliberately not saved, so the next open() reads the three
        // contacts from the database again.
        EXPECT_TRUE(editor_->Modified());
    }
    // The import's Remove All: the LDAP contact stays there too; No stops the import.
    TGatewayDirectory& d = open();
    messages_.answers = {ModalAnswer::No};
    // False tells the import to stop, and the graph must still hold its three contacts.
    EXPECT_FALSE(d.RemoveAllDirectoryContacts());
    EXPECT_EQ(editor_->Graph()->InternalContacts.Count(), 3);
    messages_.answers = {ModalAnswer::Yes};
    // True means that the import may go on, not that the directory is empty: Bob is still there.
    EXPECT_TRUE(d.RemoveAllDirectoryContacts());
    shown();
    ASSERT_EQ(editor_->Graph()->InternalContacts.Count(), 1);
    EXPECT_NE(editor_->Graph()->InternalContacts.ByKey("CON000002"), nullptr);
}

// Checks two things that must not depend on what the page happens to show: the duplicate test, and
// the numbers that UpdateDirectoryDevices puts into the default group.
TEST_P(GatewayDirectory, TheDuplicateTestSeesContactsOutsideTheFilterAndDevicesAreRegisteredOnce) {
    TGatewayDirectory& d = open();
    d.FilterFirstName = "Bob";
    d.FilterApply(true);
    ASSERT_EQ(d.Entries.Count(), 1);
    // A contact that belongs to no graph, as an import would hold it before adding it. The list
    // shows only Bob at this point, so a test against the visible rows would miss Anna.
    TContactDetails incoming;
    // The blanks and the changed case must not matter: " anna " and "SMITH" count as Anna Smith.
    // The number does matter, as 2005 in place of 2001 makes the same name a new contact.
    incoming.FirstName = " anna ";
    incoming.LastName = "SMITH";
    incoming.Phones.WriteDDINumber("2001");
    EXPECT_TRUE(d.ContactAlreadyListed(incoming));
    incoming.Phones.WriteDDINumber("2005");
    EXPECT_FALSE(d.ContactAlreadyListed(incoming));
    incoming.Phones.WriteDDINumber("2001");
    // The same incoming contact was a duplicate three lines earlier; the switch alone turns the
    // answer round.
    d.AllowDuplicates = true;
    EXPECT_FALSE(d.ContactAlreadyListed(incoming));

    // Two calls for one contact: one member per internal number; a number it loses leaves.
    TContactDetails& carl = *editor_->Graph()->InternalContacts.ByKey("CON000003");
    // An outside number, put in to show that it does not become a member. Carl then has three
    // numbers but only two members, 2003 and 2333.
    carl.Phones.WriteBusiness1Number("0123");
    carl.Phones.UpdatePhoneDetails("2333", "INTNA");
    // The added number gets its own reference by hand, different from the N1000003 under which the
    // fixture stored 2003.
    carl.Phones.Items(carl.Phones.ReturnPhoneIndexFromType("INTNA"))->NumberRef = "N9000003";
    d.UpdateDirectoryDevices(carl);
    d.UpdateDirectoryDevices(carl);
    TDirectoryGroup* group = editor_->Graph()->DirectoryGroups.DefaultGroup;
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GroupName, "Default");
    ASSERT_EQ(group->Numbers.Count(), 2);
    // An empty text takes the number off the contact. The next UpdateDirectoryDevices must notice
    // that the group still lists 2333 and drop it, leaving 2003.
    carl.Phones.UpdatePhoneDetails("", "INTNA");
    d.UpdateDirectoryDevices(carl);
    ASSERT_EQ(group->Numbers.Count(), 1);
    EXPECT_EQ(group->Numbers.Items(0)->DeviceNumber, "2003");
}

// Follows the flags from the catalogue to the two lists and back. The lists hold captions such as
// "First Name", the catalogue holds names such as FIRST_NAME, and moving a field changes only the
// lists until UpdateKeywordFields runs.
TEST_P(GatewayDirectory, KeywordFieldsAreListedByTheirFlagsAndUpdateWritesThemToExistingProperties) {
    TGatewayDirectory& d = open();
    d.ShowKeywordFields();
    EXPECT_EQ(d.DisplayedFields, std::vector<std::string>{"Email"});
    EXPECT_EQ(d.AvailableFields.size(), kKeywordFields.size() - 1);
    // The two differ on purpose: First Name has a property in the fixture's catalogue and Title
    // has none, so only the first can be written by the update.
    d.MoveToKeywords({"First Name", "Title"});
    EXPECT_TRUE(d.KeywordFieldsChanged());
    // Left unapplied, the editor's question counts it.
    messages_.answers = {ModalAnswer::No};
    // The keyword page keeps its own pending state, and the editor has to ask about it before it
    // is left. Answering No keeps the moves, which the update below then applies.
    EXPECT_EQ(editor_->ConfirmAbandonChanges(), static_cast<int>(ModalAnswer::No));
    shown();
    d.UpdateKeywordFields();
    EXPECT_FALSE(d.KeywordFieldsChanged());
    EXPECT_EQ(editor_->Graph()->ContactProperties.GetKeywordSearchInd("FIRST_NAME"), "Y");
    // Reads the flags from the catalogue again for the search. FIRST_NAME now stands before EMAIL
    // although Email was displayed first, so the order is not that of the moves, and TITLE is
    // absent for want of a property.
    d.LoadKeywordSearchFields();
    EXPECT_EQ(d.KeywordSearchFields(), (std::vector<std::string>{"FIRST_NAME", "EMAIL"}));
    // "<<" and Update: every existing property "N"; the missing Title changed nothing.
    d.MoveAllToAvailable();
    d.UpdateKeywordFields();
    for (const char* p : {"FIRST_NAME", "LAST_NAME", "EMAIL", "DEPARTMENT"})
        EXPECT_EQ(editor_->Graph()->ContactProperties.GetKeywordSearchInd(p), "N") << p;
    // EMAIL started as "y" in the table, so finding "N" there shows that the new flag was really
    // saved.
    ASSERT_TRUE(editor_->OK()) << ::testing::PrintToString(messages_.shown);
    EXPECT_EQ(column(1, "SELECT Keyword_Search_Ind FROM Contact_Properties WHERE Property_Name = 'EMAIL'"),
              std::vector<std::string>{"N"});
}

// ---- The contact properties editor ----

TEST_P(GatewayDirectory, ANewContactWithAKeywordIsStoredAndFoundAgainByTheFilter) {
    TGatewayDirectory& d = open();
    TPropsEditor props(*editor_, d, context_);
    // The flag asks for a new contact and the reference names the one to copy: true with an empty
    // reference starts blank, true with a reference makes a copy, false opens the contact itself.
    ASSERT_TRUE(props.ShowContact(true, ""));
    EXPECT_FALSE(props.UpdateEnabled);
    props.Fields.FirstName = "Dora";
    props.Fields.LastName = "Green";
    props.Fields.Extension = "2004";
    // Setting a field directly tells the dialog nothing. Edited() stands for the view's change
    // event and makes Update available.
    props.Edited();
    auto keyword = std::make_unique<TQDXContactItems>();
    // Just below the item counter of 100, so it cannot meet a reference the allocator hands out
    // for this contact's other items.
    keyword->ItemRef = "ITM000099";
    // A new contact has its reference before it is stored, so items can be tied to it at once.
    keyword->ContactRef = props.CurrentRef();
    keyword->PropertyRef = editor_->Graph()->ContactProperties.FindByName("KEYWORD")->PropertyRef;
    keyword->PropertyData = "Plumbing";
    // Goes into the working copy; the graph sees the keyword only after Update.
    props.Working()->Keywords.Add(std::move(keyword));
    ASSERT_TRUE(props.Update()) << ::testing::PrintToString(shown());
    EXPECT_TRUE(props.Stored);
    EXPECT_FALSE(props.UpdateEnabled);
    // Copied out now, because the second open() destroys the editor and the page this dialog was
    // built on. It later proves that the contact kept its reference through saving and loading.
    const std::string ref = props.CurrentRef();
    d.FilterApply();
    ASSERT_TRUE(editor_->OK()) << ::testing::PrintToString(messages_.shown);
    shown();

    TGatewayDirectory& again = open();
    again.FilterKeyword = "PLUMBING"; // a keyword item matches whole, any case
    again.FilterApply(true);
    ASSERT_EQ(listed(again), std::vector<std::string>{"Dora"});
    EXPECT_EQ(TGatewayDirectory::CellText(*again.Entries.Entry(0), "Extension"), "2004");
    EXPECT_EQ(again.Entries.Entry(0)->ContactRef, ref);
    // Its extension went into the default group.
    const TDirectoryGroup* group = editor_->Graph()->DirectoryGroups.DefaultGroup;
    ASSERT_NE(group, nullptr);
    // Only the contact that went through Update was registered. Anna, Bob and Carl came from SQL
    // and were never passed to UpdateDirectoryDevices, so 2004 is the single member.
    ASSERT_EQ(group->Numbers.Count(), 1);
    EXPECT_EQ(group->Numbers.Items(0)->DeviceNumber, "2004");
}

// Walks one dialog through opening, refused updates, a copy, New and two minimal contacts. The
// dialog object is reused throughout, so the test also shows that no field or pending state leaks
// from one contact into the next.
TEST_P(GatewayDirectory, TheContactEditorsModesChecksAndItemsAsUpdateWritesThem) {
    TGatewayDirectory& d = open();
    TPropsEditor props(*editor_, d, context_);
    // An existing contact opens without pending changes.
    ASSERT_TRUE(props.ShowContact(false, "CON000001"));
    EXPECT_FALSE(props.UpdateEnabled);
    EXPECT_FALSE(props.ChangesPending);
    EXPECT_EQ(props.Fields.FirstName, "Anna");
    EXPECT_EQ(props.Fields.Extension, "2001");
    // The checks in their order.
    struct Case {
        // Each edit spoils one thing in a contact that is otherwise accepted, so the message tells
        // which check stopped it. Texts are compared letter for letter, spelling included. In the
        // fourth case 2999 is Anna's own alternate number, and it still counts as taken.
        std::function<void(TContactFields&)> edit;
        std::string message;
    } cases[] = {
        {[](TContactFields& f) { f.FirstName = f.LastName = " "; },
         "First Name or Last Name cannot be empty."},
        {[](TContactFields& f) { f.Extension = ""; }, "Extension cannot be empty"},
        {[](TContactFields& f) { f.Home = "12a"; }, "Home Number cannot be a non numeric"},
        {[](TContactFields& f) { f.Extension = "2999"; }, "Extenison is already in the list."},
        {[](TContactFields& f) { f.PickupExtension = "x"; },
         "Pickup Extension Number cannot be a non numeric"},
    };
    for (const Case& c : cases) {
        // Loads the contact afresh for each case. A refused Update leaves the spoiled fields in
        // the dialog, and the blank names of the first case would otherwise stop the later ones
        // too.
        ASSERT_TRUE(props.ShowContact(false, "CON000001"));
        c.edit(props.Fields);
        props.Edited();
        EXPECT_FALSE(props.Update()) << c.message;
        EXPECT_EQ(shown(), std::vector<std::string>{c.message});
    }
    // A copy starts pending, and Close asks.
    ASSERT_TRUE(props.ShowContact(true, "CON000001"));
    // Nothing was edited, but the copy exists only in the dialog under a new reference, so leaving
    // it would lose it.
    EXPECT_TRUE(props.ChangesPending);
    EXPECT_TRUE(props.UpdateEnabled);
    EXPECT_NE(props.CurrentRef(), "CON000001");
    messages_.answers = {ModalAnswer::No};
    EXPECT_FALSE(props.Close());
    EXPECT_EQ(shown(), std::vector<std::string>{kGatewayGeneralQuestion});
    // After New every field is empty, the Windows login and PIN too.
    props.Fields.WindowsLogin = "anna";
    props.Fields.PIN = "1234";
    ASSERT_TRUE(props.New());
    EXPECT_TRUE(props.Fields.WindowsLogin.empty());
    EXPECT_TRUE(props.Fields.PIN.empty());
    // A last name and an extension only: LAST_NAME and FULL_NAME, one INTNL number; the first
    // name alone passes the name check too.
    props.Fields.LastName = "Solo";
    props.Fields.Extension = "2010";
    props.Edited();
    ASSERT_TRUE(props.Update()) << ::testing::PrintToString(shown());
    const TContactDetails& solo = *editor_->Graph()->InternalContacts.ByKey(props.CurrentRef());
    std::vector<std::string> items;
    // Reads the items in their stored order and turns each property reference back into its name.
    // The comparison is exact, so a FIRST_NAME item with empty data would fail it, as would a
    // leading blank in FULL_NAME.
    for (const auto& item : solo.Items)
        items.push_back(editor_->Graph()->ContactProperties.FindByRef(item->PropertyRef)->PropertyName + "=" +
                        item->PropertyData);
    EXPECT_EQ(items, (std::vector<std::string>{"LAST_NAME=Solo", "FULL_NAME=Solo"}));
    // The phone fields left empty must not produce numbers of their own.
    ASSERT_EQ(solo.Phones.Count(), 1);
    EXPECT_EQ(solo.Phones.Items(0)->DeviceType, "INTNL");
    ASSERT_TRUE(props.New());
    props.Fields.FirstName = "Una";
    // Must differ from 2010, which the contact stored just before now holds.
    props.Fields.Extension = "2011";
    props.Edited();
    EXPECT_TRUE(props.Update()) << ::testing::PrintToString(shown());
}

// Group members are derived from the contact's internal numbers on every Update, so the danger is
// members that pile up or stay behind. The test repeats the Update first and removes a number
// afterwards.
TEST_P(GatewayDirectory,
       RepeatedUpdatesKeepOneGroupNumberPerInternalNumberAndARemovedNumberLeavesEveryGroup) {
    TGatewayDirectory& d = open();
    TPropsEditor props(*editor_, d, context_);
    ASSERT_TRUE(props.ShowContact(false, "CON000001"));
    // A mobile number is not an internal one. It gives both updates something to store while the
    // members must stay the same; adding blindly would leave four instead of two.
    props.Fields.Mobile = "07700";
    props.Edited();
    ASSERT_TRUE(props.Update()) << ::testing::PrintToString(shown());
    props.Fields.Mobile = "07701";
    props.Edited();
    ASSERT_TRUE(props.Update()) << ::testing::PrintToString(shown());
    TDirectoryGroupList& groups = editor_->Graph()->DirectoryGroups;
    ASSERT_NE(groups.DefaultGroup, nullptr);
    EXPECT_EQ(groups.DefaultGroup->Numbers.Count(), 2); // 2001 and 2999, once each
    // The alternate 2999 in a second group too; taken off the contact, it leaves both.
    auto sales = std::make_unique<TDirectoryGroup>();
    sales->GroupRef = "DGR000077";
    sales->GroupName = "Sales";
    // A copy of the member for 2999, the second one registered, so that both groups list the same
    // number of the same contact.
    auto member = std::make_unique<TDirectoryGroupNumber>(*groups.DefaultGroup->Numbers.Items(1));
    sales->Numbers.Add(std::move(member));
    // The list owns the group; the returned pointer is used to look at its members after the
    // Update.
    TDirectoryGroup* second = groups.Add(std::move(sales));
    TPhoneList& phones = props.Working()->Phones;
    // The number is taken out of the working copy only. The groups change when Update finds that a
    // number they list is no longer among the contact's.
    phones.Delete(phones.ReturnPhoneIndexFromType("INTN2"));
    props.Edited();
    ASSERT_TRUE(props.Update()) << ::testing::PrintToString(shown());
    ASSERT_EQ(groups.DefaultGroup->Numbers.Count(), 1);
    EXPECT_EQ(groups.DefaultGroup->Numbers.Items(0)->DeviceNumber, "2001");
    EXPECT_EQ(second->Numbers.Count(), 0);
}

// Update needs a new user record for a contact that becomes a web-directory one. If that fails
// halfway, neither the new name nor the new category may have reached the graph.
TEST_P(GatewayDirectory, AnExistingContactWhoseUserRecordCannotBeMadeStaysAsItWas) {
    TGatewayDirectory& d = open();
    TPropsEditor props(*editor_, d, context_);
    ASSERT_TRUE(props.ShowContact(false, "CON000001"));
    // Anna has no user yet, so this choice makes Update ask for a new user reference.
    props.Fields.WebDirectory = true;
    props.Fields.LastName = "Smythe";
    props.Edited();
    // No reference can be had for the user record.
    connect(0).execute("ALTER TABLE Unique_Numbers RENAME TO Unique_Numbers_gone");
    // The allocator's table is out of reach at this moment, so Update has to give up, and must do
    // so before it writes "Smythe" to the contact in the graph.
    EXPECT_FALSE(props.Update());
    // Only the last message is compared, since a message about the failed reference may come
    // before it.
    EXPECT_EQ(shown().back(), kContactAgentFailed);
    connect(0).execute("ALTER TABLE Unique_Numbers_gone RENAME TO Unique_Numbers");
    // The pointer is used again after the successful Update, so that Update must change this
    // contact in place and not swap in another object.
    const TContactDetails* anna = editor_->Graph()->InternalContacts.ByKey("CON000001");
    ASSERT_NE(anna, nullptr);
    EXPECT_EQ(anna->LastName, "Smith");
    EXPECT_TRUE(anna->Category.empty());
    d.FilterApply();
    EXPECT_EQ(listed(d), (std::vector<std::string>{"Anna", "Bob", "Carl"}));
    // With references again the Update goes through and links a web-directory user.
    ASSERT_TRUE(props.Update()) << ::testing::PrintToString(shown());
    // The dialog kept its edits through the failure, so the second Update needed no new input.
    EXPECT_EQ(anna->Category, "WDIR");
    EXPECT_NE(editor_->Graph()->Agents.FindByRef(anna->UserRef), nullptr);
}

// The smaller dialogs work on the working copy of the properties dialog and write to it on their
// own Update. Three levels follow from this: the sub-dialog's state, the working copy, and the
// graph, which changes only with props.Update().
TEST_P(GatewayDirectory, TheSubDialogsRefuseDuplicatesKeepLongNotesAndRenumberTheAlternates) {
    TGatewayDirectory& d = open();
    // A fourth contact, so that three can be alternates of Anna.
    TContactDetails& dora =
        *editor_->Graph()->InternalContacts.Add("CON000004", std::make_unique<TContactDetails>());
    // The same text as the key under which she was added. She gets no number, which is why the
    // candidate list below has two entries and not three.
    dora.ContactRef = "CON000004";
    dora.ContactType = "INTNL";
    TPropsEditor props(*editor_, d, context_);
    ASSERT_TRUE(props.ShowContact(false, "CON000001"));

    TAlternatesEditor names(props, TAlternatesEditor::Kind::FirstName);
    names.Name = "Ann";
    ASSERT_TRUE(names.Add());
    // Differs from "Ann" in case only and is refused, and blanks count as no name. The single
    // stored name shows that neither refusal left anything behind.
    names.Name = "ANN";
    EXPECT_FALSE(names.Add());
    names.Name = "  ";
    EXPECT_FALSE(names.Add());
    EXPECT_EQ(shown(), (std::vector<std::string>{"Name already in the list.", "First Name cannot be empty"}));
    names.Update();
    ASSERT_EQ(props.Working()->AlternateFirstNames.Count(), 1);
    EXPECT_TRUE(props.ChangesPending);

    TContNotesEditor notes(props);
    // Long enough to show a cut, and the full length is expected in the working copy. The notes
    // also receive a reference of their own there.
    notes.Notes = std::string(3999, 'n');
    notes.Update();
    EXPECT_EQ(props.Working()->Information.size(), 3999u);
    EXPECT_FALSE(props.Working()->InfoRef.empty());

    TAltExtnsEditor alternates(props);
    EXPECT_EQ(alternates.Candidates().size(), 2u); // Bob and Carl by their INTNL numbers; not Anna
    // A contact can be the assistant or an alternate, not both, and the check works in both
    // directions: Bob is tried as assistant first, Carl as alternate first.
    ASSERT_TRUE(alternates.ChooseAssistant("CON000002"));
    EXPECT_FALSE(alternates.ChooseAlternate("CON000002"));
    EXPECT_EQ(shown(), std::vector<std::string>{"This Contact is already added as an Assistant."});
    ASSERT_TRUE(alternates.ChooseAlternate("CON000003"));
    EXPECT_FALSE(alternates.ChooseAssistant("CON000003"));
    EXPECT_EQ(shown(), std::vector<std::string>{"This Contact is already added as an Alternate."});
    // Left without Update: Close asks.
    messages_.answers = {ModalAnswer::No};
    EXPECT_FALSE(alternates.Close());
    shown();
    // Three alternates; the second deleted, the third becomes the second.
    TAltExtnsEditor three(props);
    // Bob can be chosen as an alternate here although he was the assistant above. That choice was
    // never applied, so a new dialog starts from a working copy that does not know it.
    for (const char* ref : {"CON000002", "CON000003", "CON000004"})
        ASSERT_TRUE(three.ChooseAlternate(ref));
    three.Update();
    TAltExtnsEditor again(props);
    ASSERT_EQ(again.Alternates, (std::vector<std::string>{"CON000002", "CON000003", "CON000004"}));
    // The index counts from 0, so this removes CON000003. The stored sequence counts from 1, and
    // CON000004 must move from 3 to 2 so that no gap is left.
    again.DeleteAlternate(1);
    again.Update();
    std::vector<std::pair<std::string, int>> stored;
    for (const auto& item : props.Working()->AlternateContactRefs)
        stored.emplace_back(item->PropertyData, item->PropertySeq);
    EXPECT_EQ(stored, (std::vector<std::pair<std::string, int>>{{"CON000002", 1}, {"CON000004", 2}}));
    ASSERT_TRUE(props.Update()) << ::testing::PrintToString(shown());
    EXPECT_EQ(editor_->Graph()->InternalContacts.ByKey("CON000001")->AlternateContactRefs.Count(), 2);
}

// Follows a choice from its place in a list to the items it writes and back again. The changes
// between web directory and console contact matter most, since each kind fills the department and
// region items in its own way.
TEST_P(GatewayDirectory, TheSelectionListsComeFromTheDirectoryStructureAndUpdateWritesTheirReferences) {
    TGatewayDirectory& d = open();
    addStructure();
    TPropsEditor props(*editor_, d, context_);
    ASSERT_TRUE(props.ShowContact(false, "CON000001"));
    // The text is the department with its branch, or the department alone when the branch is not
    // found. Position 0 is None, so the first real department is 1.
    EXPECT_EQ(props.Departments.Texts,
              (std::vector<std::string>{"None", "Sales - Leeds", "Support", "Billing - Leeds"}));
    EXPECT_EQ(props.JobTitles.Texts, (std::vector<std::string>{"None", "Engineer - [ENG]"}));
    EXPECT_EQ(props.IconSets.Texts,
              (std::vector<std::string>{"Default Icon Set", "Bright"})); // never the default by name
    EXPECT_EQ(props.Regions.Texts, (std::vector<std::string>{"None", "North"}));
    // 0 means None here, as Anna has no department yet; alternates are offered only once there is
    // a main one.
    EXPECT_EQ(props.Departments.Selected, 0);
    EXPECT_FALSE(props.DeptAlternatesEnabled);

    // A web directory contact picks its department, job title and icon set.
    props.CategoryChosen(true);
    // Called as a method because a choice does more than move the selection: it also fills the
    // Department field and makes the alternates available.
    props.DepartmentChosen(1);
    EXPECT_EQ(props.Fields.Department, "Sales - Leeds");
    EXPECT_TRUE(props.DeptAlternatesEnabled);
    props.JobTitles.Selected = 1;
    props.IconSets.Selected = 1;
    ASSERT_TRUE(props.Update()) << ::testing::PrintToString(shown());
    // One choice writes a chain of items: Sales is DEP000001, its branch is BRA000001 and that
    // branch's region is REG000001. DEPARTMENT gets the plain "Sales", not the list text with the
    // branch, and the icon loses its path.
    EXPECT_EQ(itemsOf("CON000001", {"DEPARTMENT", "DEPT_REF", "BRANCH_REF", "REGION_REF", "JOB_TITLE_REF",
                                    "JOB_TITLE", "FULL_JOB_TITLE", "CONTACT_ICON_SET_REF", "AVAILABLE_ICON",
                                    "UNAVAILABLE_ICON", "FORWARD_ICON"}),
              (std::vector<std::string>{"DEPARTMENT=Sales", "DEPT_REF=DEP000001", "BRANCH_REF=BRA000001",
                                        "REGION_REF=REG000001", "JOB_TITLE_REF=JOB000001", "JOB_TITLE=ENG",
                                        "FULL_JOB_TITLE=Engineer", "CONTACT_ICON_SET_REF=ICS000001",
                                        "AVAILABLE_ICON=in.ico", "UNAVAILABLE_ICON=out.ico",
                                        "FORWARD_ICON=fwd.ico"}));
    const TContactDetails& anna = *editor_->Graph()->InternalContacts.ByKey("CON000001");
    const TQDXAgentDetails* user = editor_->Graph()->Agents.FindByRef(anna.UserRef);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->WebDirDefaultDept, "DEP000001"); // the department this Update wrote
    EXPECT_EQ(user->WebDirDefaultBranch, "BRA000001");

    // Opened again, the lists choose what the contact holds.
    ASSERT_TRUE(props.ShowContact(false, "CON000001"));
    // The selections are worked out from the stored references, as the dialog was loaded afresh
    // from the graph.
    EXPECT_EQ(props.Departments.Selected, 1);
    EXPECT_EQ(props.JobTitles.Selected, 1);
    EXPECT_EQ(props.IconSets.Selected, 1);
    EXPECT_EQ(props.Fields.Department, "Sales - Leeds");

    // A department whose branch is missing: the rest is still written, the region left empty.
    props.DepartmentChosen(2);
    // The default set is expressed by having no icon items at all, so the items of "Bright" must
    // be emptied and not overwritten with the default's file names.
    props.IconSets.Selected = 0;
    ASSERT_TRUE(props.Update()) << ::testing::PrintToString(messages_.shown);
    // A message, but not a refusal: Update returned true, and the department and its branch
    // reference were written. Only the region needs the branch itself, so an old REG000001 must
    // not stay behind.
    EXPECT_EQ(shown(), std::vector<std::string>{kContactBranchMissing});
    EXPECT_EQ(itemsOf("CON000001",
                      {"DEPT_REF", "BRANCH_REF", "REGION_REF", "CONTACT_ICON_SET_REF", "FORWARD_ICON"}),
              (std::vector<std::string>{"DEPT_REF=DEP000002", "BRANCH_REF=BRA000009",
                                        "REGION_REF=", "CONTACT_ICON_SET_REF=", "FORWARD_ICON="}));

    // A console contact types its department; its references go, its region is chosen.
    props.CategoryChosen(false);
    // For a console contact the typed text is the department, and the region comes from its own
    // list and not through a branch. The references of the former choice would contradict the
    // text, so they are expected to be empty.
    props.Fields.Department = "Typed";
    props.Regions.Selected = 1;
    ASSERT_TRUE(props.Update()) << ::testing::PrintToString(shown());
    EXPECT_EQ(itemsOf("CON000001", {"DEPARTMENT", "DEPT_REF", "BRANCH_REF", "REGION_REF", "JOB_TITLE_REF"}),
              (std::vector<std::string>{
                  "DEPARTMENT=Typed", "DEPT_REF=", "BRANCH_REF=", "REGION_REF=REG000001", "JOB_TITLE_REF="}));
    // The link to the user goes with the change of category, not only the department items.
    EXPECT_TRUE(anna.UserRef.empty());
    ASSERT_TRUE(editor_->OK()) << ::testing::PrintToString(messages_.shown);
    // PX3 is REGION_REF, the third name in the second list of SetUp.
    EXPECT_EQ(column(1, "SELECT Property_Data FROM Contact_Items WHERE Contact_Unique_Ref = 'CON000001' AND "
                        "Contact_Property_Ref = 'PX3'"),
              std::vector<std::string>{"REG000001"});
}

// Main and alternate departments exclude each other: the main one is not offered as an alternate,
// and a chosen alternate leaves the main list. The positions in the lists move as a result, which
// the test checks with the selection in place.
TEST_P(GatewayDirectory, AlternateDepartmentsLeaveTheMainListAndNeedAMainDepartment) {
    TGatewayDirectory& d = open();
    addStructure();
    TPropsEditor props(*editor_, d, context_);
    ASSERT_TRUE(props.ShowContact(false, "CON000001"));
    props.CategoryChosen(true);
    props.DepartmentChosen(1); // Sales
    {
        // The main department is handed in so that it can be left out of the available ones.
        TAlternateDepartmentEditor alternates(props, "DEP000001");
        std::vector<std::string> available;
        for (const auto& e : alternates.Available)
            available.push_back(e.Caption + "/" + e.BranchName);
        EXPECT_EQ(available, (std::vector<std::string>{"Support/", "Billing/Leeds"})); // not the main one
        EXPECT_FALSE(alternates.UpdateEnabled());
        // The first argument picks the available list, the second its column. A second click on
        // the same column turns the order round, which puts Billing at 0 and Support at 1 for the
        // Add below.
        alternates.Sort(false, 0); // the first click sorts descending
        EXPECT_EQ(alternates.Available[0].Caption, "Support");
        alternates.Sort(false, 0);
        EXPECT_EQ(alternates.Available[0].Caption, "Billing");
        alternates.Add({0, 1});
        EXPECT_TRUE(alternates.Available.empty());
        // Both were added in the order Billing, Support, so removing position 0 sends Billing back
        // and keeps Support, seen below as DEP000002.
        alternates.Remove({0});
        ASSERT_EQ(alternates.Selected.size(), 1u);
        EXPECT_TRUE(alternates.UpdateEnabled());
        // Unapplied: Cancel asks.
        messages_.answers = {ModalAnswer::No};
        EXPECT_FALSE(alternates.Close());
        EXPECT_EQ(shown(), std::vector<std::string>{kGatewayGeneralQuestion});
        // Writes into the working copy of props and rebuilds its department list; the graph is
        // still unchanged.
        alternates.Update();
    }
    ASSERT_EQ(props.Working()->AlternateDepartments.Count(), 1);
    EXPECT_EQ(props.Working()->AlternateDepartments.Items(0)->PropertyData, "DEP000002");
    EXPECT_TRUE(props.ChangesPending);
    // The alternate is no longer offered as the main department; Sales stays chosen.
    EXPECT_EQ(props.Departments.Texts,
              (std::vector<std::string>{"None", "Sales - Leeds", "Billing - Leeds"}));
    // Support stood at 2 and its removal moves Billing from 3 to 2, while Sales keeps position 1.
    EXPECT_EQ(props.Departments.Selected, 1);
    // Takes the main department away while the alternate stays, which Update refuses. Choosing 1
    // again afterwards is enough to make the same contact acceptable.
    props.DepartmentChosen(0);
    EXPECT_FALSE(props.Update());
    EXPECT_EQ(shown(),
              std::vector<std::string>{
                  "A Contact cannot have Alternate Departments\n\rwithout having Main Department assigned."});
    props.DepartmentChosen(1);
    ASSERT_TRUE(props.Update()) << ::testing::PrintToString(shown());
    // A copy of the text, since ShowContact loads the working copy anew and the item it came from
    // may go.
    const std::string itemRef = props.Working()->AlternateDepartments.Items(0)->ItemRef;
    // Opened again: the stored alternate keeps its item.
    ASSERT_TRUE(props.ShowContact(false, "CON000001"));
    TAlternateDepartmentEditor again(props, "DEP000001");
    ASSERT_EQ(again.Selected.size(), 1u);
    // Tells a stored alternate from a newly added one. Because of it the next Update keeps the
    // item's reference instead of taking a new one.
    EXPECT_TRUE(again.Selected[0].HasItem);
    again.Update();
    EXPECT_EQ(props.Working()->AlternateDepartments.Items(0)->ItemRef, itemRef);
}

// A contact from a directory source may be changed only where the source does not supply the
// value. The test looks at this with mappings, for a copy, for a contact without a source, and
// with the source gone.
TEST_P(GatewayDirectory, ADirectorySourcesMappingsMakeItsFieldsReadOnlyAndAMissingSourceHidesUpdate) {
    TGatewayDirectory& d = open();
    auto source = std::make_unique<TLDAPScheduler>();
    source->SourceRef = "SRC000001";
    int n = 0;
    // The first three belong to fields of the main dialog: FIRST_NAME to txtFirstName, INTNL to
    // txtExtension and FULL_JOB_TITLE to cmbJobTitle. The other three have no field there and show
    // up in the sub-dialogs.
    for (const char* destination :
         {"FIRST_NAME", "INTNL", "FULL_JOB_TITLE", "KEYWORD", "NOTES", "ALTERNATE_LAST_NAME"}) {
        auto m = std::make_unique<TLDAPSourceMapping>();
        m->SourceRef = "SRC000001";
        // Gives MAP000001 to MAP000006, one key for each mapping.
        const std::string key = "MAP00000" + std::to_string(++n);
        m->MappingRef = key;
        m->DestinationProperty = destination;
        source->Mappings.Add(key, std::move(m));
    }
    // SRC000001 is the source Bob's header names, which is what ties these mappings to him. It
    // exists in the graph only.
    editor_->Graph()->LDAPSources.Add("SRC000001", std::move(source));
    TPropsEditor props(*editor_, d, context_);
    ASSERT_TRUE(props.ShowContact(false, "CON000002"));
    EXPECT_EQ(props.ReadOnlyFields, (std::set<std::string>{"txtFirstName", "txtExtension", "cmbJobTitle"}));
    EXPECT_TRUE(props.UpdateVisible);
    EXPECT_TRUE(TAlternatesEditor(props, TAlternatesEditor::Kind::Keywords).ReadOnly);
    EXPECT_TRUE(TAlternatesEditor(props, TAlternatesEditor::Kind::LastName).ReadOnly);
    // FIRST_NAME is mapped, but the alternate first names are a property of their own and have no
    // mapping, so they stay editable. ALTERNATE_LAST_NAME is mapped, and that list is locked.
    EXPECT_FALSE(TAlternatesEditor(props, TAlternatesEditor::Kind::FirstName).ReadOnly);
    TContNotesEditor notes(props);
    EXPECT_TRUE(notes.NotesReadOnly);
    EXPECT_FALSE(notes.AbsentReadOnly);
    // Hidden for Bob although no mapping names ALTERNATE_DEPARTMENT; this dialog does not go by
    // the single mapping as the others do.
    EXPECT_FALSE(TAlternateDepartmentEditor(props, "").UpdateVisible);
    // A copy is editable in full; a contact of no source too.
    ASSERT_TRUE(props.ShowContact(true, "CON000002"));
    EXPECT_TRUE(props.ReadOnlyFields.empty());
    ASSERT_TRUE(props.ShowContact(false, "CON000001"));
    EXPECT_TRUE(props.ReadOnlyFields.empty());
    // The extension limit never cuts the extension shown.
    EXPECT_EQ(props.ExtensionLimit, 4);
    // Changed in the graph directly, past the dialog's checks, to get an extension longer than the
    // limit of 4. Showing it must raise the limit to its six digits.
    editor_->Graph()->InternalContacts.ByKey("CON000001")->Phones.UpdatePhoneDetails("200100", "INTNL");
    ASSERT_TRUE(props.ShowContact(false, "CON000001"));
    EXPECT_EQ(props.ExtensionLimit, 6);
    // Its source gone, the contact cannot be updated here.
    editor_->Graph()->LDAPSources.Clear();
    // Bob still names SRC000001, which can no longer be found. The fields are not locked, as there
    // are no mappings to lock them by, but Update is withdrawn as a whole.
    ASSERT_TRUE(props.ShowContact(false, "CON000002"));
    EXPECT_FALSE(props.UpdateVisible);
    EXPECT_TRUE(props.ReadOnlyFields.empty());
    props.Fields.LastName = "Jonas";
    props.Edited();
    // The refusal is silent, as the empty message list at the end shows, and it holds although
    // Edited() was called.
    EXPECT_FALSE(props.Update());
    EXPECT_TRUE(props.Close()); // nothing to ask: Update is not there
    EXPECT_TRUE(shown().empty());
}

// Runs each test of the suite once for either engine, with engineName supplying the ending of the
// test's name.
INSTANTIATE_TEST_SUITE_P(Engines, GatewayDirectory, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
} // namespace admin::testing
