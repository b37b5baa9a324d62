// The user, reason code, completion code and presence status editors' controllers without their
// views, on both engines: what they store, refuse and keep through a save and a reload.
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "acd_editor_fixture.h"
#include "admin/queues/acd_editor.h"
#include "admin/tables/directory_structure.h"
#include "admin/users/code_editors.h"
#include "admin/users/presence_status.h"
#include "admin/users/user_cfg.h"
#include "serverlink/scramble.h"

namespace admin::testing {
namespace {

using Page = TUserConfigEditor::Page;

// The fixture runs the editors against a real database without any view. A test writes rows with
// exec, opens an editor that loads them, sets Fields by hand, applies them to the editor's list
// with Update, and stores the list with OK. The stored result is then read back either with
// column, which queries the database directly, or by opening the editor again. Rows written with
// exec have to be there before open, since the editor reads the database at its opening.
class UserCodeEditors : public AcdEditorSite {
protected:
    // Adds the rows the tests rest on. The digit size of 4 is the number to keep in mind: the
    // tests below have the remote number 2002 refused and 20021 accepted.
    void SetUp() override {
        AcdEditorSite::SetUp();
        exec("INSERT INTO Default_Details (Security_Level, Max_Int_Device_Digit_Size, Default_Forward_Delay) "
             "VALUES (1, 4, 15)");
        exec("DELETE FROM Contact_Properties"); // the fixture's own catalogue, not the shipped one
        // Gives three properties with the keys P_FIRST_NAME, P_LAST_NAME and P_FULL_NAME. The web
        // directory test expects one contact item for each of them, so another property here could
        // change its counts.
        for (const char* name : {"FIRST_NAME", "LAST_NAME", "FULL_NAME"})
            exec(std::string(
                     "INSERT INTO Contact_Properties (Contact_Property_Ref, Property_Name, Property_Size, "
                     "Keyword_Search_Ind, Permanent_Ind) VALUES ('P_") +
                 name + "', '" + name + "', 50, 'N', 'Y')");
    }
    // Opens an editor, or reopens it when the pointer already holds one. The old editor is
    // destroyed by the assignment before FormInitialise runs, so what the new one shows was loaded
    // from the database. The messages of the opening are thrown away at the end, so a test that
    // compares shown() sees what came after it.
    template <class Editor> Editor& open(std::unique_ptr<Editor>& editor) {
        editor = std::make_unique<Editor>(context_);
        EXPECT_TRUE(editor->FormInitialise()) << ::testing::PrintToString(messages_.shown);
        shown();
        return *editor;
    }
    // Finds the first row whose first column equals the caption exactly, case and inner spaces
    // included, or gives -1. Callers either test for the -1, as user() does, or assert the result
    // of the SelectRow they hand it to.
    static int rowOf(const TEditorRows& rows, const std::string& caption) {
        for (int i = 0; i < rows.Count(); ++i)
            if (rows.CellText(i, 0) == caption)
                return i;
        return -1;
    }
    // A new user of the page with a name, a login and a password, applied.
    bool addUser(TUserConfigEditor& e, Page page, const std::string& name, const std::string& login,
                 const std::function<void(TUserFields&)>& more = {}) {
        // New has to come before the fields are filled, because it starts the pending entry that
        // Update then applies.
        EXPECT_TRUE(e.New(page));
        e.Fields.Name = name;
        e.Fields.LoginName = login;
        e.Fields.Password = e.Fields.Confirmation = "SECRET";
        // A supervisor without a module is refused, so one is ticked in advance. The callback
        // below runs later and can take it away again, as the "No Modules" case does.
        if (page == Page::Supervisors || page == Page::Wallboards)
            e.Fields.CallPlexa = true;
        // The default argument is an empty std::function, and calling that would throw
        // std::bad_function_call.
        if (more)
            more(e.Fields);
        // The result is returned and not checked here, so the same helper serves the tests that
        // expect a refusal.
        return e.Update(page);
    }
    // Gives the entry behind the row, not a copy: a test can change it directly and a following OK
    // stores the change. It is null when the name is not listed on that page. After a reopening
    // the entry must be looked up again.
    TQDXAgentDetails* user(TUserConfigEditor& e, Page page, const std::string& name) {
        const int row = rowOf(e.Rows(page), name);
        return row < 0 ? nullptr : static_cast<TQDXAgentDetails*>(e.Rows(page).Object(row));
    }

    // Empty until open fills them. A second open on the same pointer destroys the editor before
    // it, so a reference such as e must not be used once again has been opened.
    std::unique_ptr<TUserConfigEditor> users_;
    std::unique_ptr<TReasonCodesEditor> reasons_;
    std::unique_ptr<TCallCompletionEditor> completion_;
    std::unique_ptr<TPresenceStatusEditor> presence_;
};

// Follows one agent through the whole cycle: applied with Update, stored with OK, read from the
// table, then loaded by a second editor. The password is compared in its scrambled form, as the
// edits show it empty after loading.
TEST_P(UserCodeEditors, ANewAgentIsListedWithItsOptionsAndItsPasswordIsStoredScrambledAndShownEmpty) {
    TUserConfigEditor& e = open(users_);
    // rfind with position 0 can match at the start alone, so this checks the beginning of the
    // caption and leaves the database name after it open.
    EXPECT_EQ(e.Caption().rfind("User Configuration - Database ", 0), 0u);
    ASSERT_TRUE(addUser(e, Page::Agents, "Ann Lee", "alee", [](TUserFields& f) {
        f.Wallboard = f.WallboardDisable = f.QueueLogout = f.InboundScripting = true;
        f.ExternalPrefix = "9";
        f.RemoteNumber = "0123456789";
        f.DeviceOptions = "DCHED";
    })) << ::testing::PrintToString(messages_.shown);
    ASSERT_TRUE(e.OK());
    EXPECT_EQ(shown(), std::vector<std::string>{kRestartMessage});
    // The login was given as "alee" and is looked up as 'ALEE', so the query also shows that it
    // was stored in capitals.
    EXPECT_EQ(column(1, "SELECT Password FROM Agent_Details WHERE Login_Name = 'ALEE'"),
              std::vector<std::string>{serverlink::ScrambleText("SECRET", serverlink::kScrambleBitIndex)});
    // Guards the comparison above: if ScrambleText gave its input back, a password stored in plain
    // text would pass it.
    EXPECT_NE(serverlink::ScrambleText("SECRET", serverlink::kScrambleBitIndex), "SECRET");

    TUserConfigEditor& again = open(users_);
    again.ShowPage(Page::Agents);
    TQDXAgentDetails* ann = user(again, Page::Agents, "Ann Lee");
    ASSERT_NE(ann, nullptr);
    ASSERT_TRUE(again.SelectRow(Page::Agents, rowOf(again.Rows(Page::Agents), "Ann Lee")));
    // A reference, not a copy, so it follows later changes to the editor's fields.
    const TUserFields& f = again.Fields;
    EXPECT_EQ(f.LoginName, "ALEE");
    EXPECT_TRUE(f.Password.empty() && f.Confirmation.empty());
    // ACD was not set by the callback and is still expected on for a new agent. The options in the
    // next check were left alone too and must stay off.
    EXPECT_TRUE(f.ACD && f.Wallboard && f.WallboardDisable && f.QueueLogout && f.InboundScripting);
    EXPECT_FALSE(f.Supervisor || f.BreakMode || f.Web || f.AutoLogin);
    EXPECT_EQ(f.RemoteNumber, "0123456789");
    EXPECT_EQ(f.DeviceOptions, "DCHED");

    // An Update with the edits empty keeps the stored password; "&Reset Password" asks for a new
    // one instead of deriving it from the login.
    again.Fields.Name = "Ann Leigh";
    // With no widgets to report a change, the test has to tell the page that its fields were
    // edited before it applies them.
    again.Edited(Page::Agents);
    ASSERT_TRUE(again.Update(Page::Agents));
    // The entry found before the update is still the listed one, since Update changes it in place.
    EXPECT_EQ(ann->Password, serverlink::ScrambleText("SECRET", serverlink::kScrambleBitIndex));
    again.ResetPassword(Page::Agents);
    // Both password edits are empty, which was accepted a moment ago. After ResetPassword the same
    // state is refused, and the focus is sent to the password edit.
    EXPECT_FALSE(again.Update(Page::Agents));
    EXPECT_EQ(shown(), std::vector<std::string>{kNewPasswordMessage});
    EXPECT_EQ(again.FocusControl, "AgentPasswordEdit");
    again.Fields.Password = again.Fields.Confirmation = "FRESH";
    ASSERT_TRUE(again.Update(Page::Agents));
    EXPECT_EQ(ann->Password, serverlink::ScrambleText("FRESH", serverlink::kScrambleBitIndex));
    // The login is ALEE, so a password derived from it would show up here.
    EXPECT_NE(ann->Password, serverlink::ScrambleText("ALEE", serverlink::kScrambleBitIndex));
}

// Builds up a few accepted users and then sends in entries that clash with them or break a rule.
// Each refusal is checked by its message, and the refused user must not end up in the list.
TEST_P(UserCodeEditors, TheUserChecksRefuseWithTheirTexts) {
    TUserConfigEditor& e = open(users_);
    ASSERT_TRUE(addUser(e, Page::Supervisors, "Sam Boss", "SAM"));
    // Another page's user cannot take the login; the user itself may keep it.
    EXPECT_FALSE(addUser(e, Page::Agents, "Sam Two", "sam"));
    // The login was given as "sam" and clashes with the supervisor's "SAM", so the comparison does
    // not depend on case and reaches across pages.
    EXPECT_EQ(shown(), std::vector<std::string>{kLoginExistsMessage});
    ASSERT_TRUE(e.SelectRow(Page::Supervisors, 0));
    e.Fields.LoginName = "SAM";
    e.Edited(Page::Supervisors);
    EXPECT_TRUE(e.Update(Page::Supervisors));

    EXPECT_FALSE(
        addUser(e, Page::Supervisors, "No Modules", "NOMOD", [](TUserFields& f) { f.CallPlexa = false; }));
    // Only the last message is compared, so a question put earlier by New does not disturb the
    // check.
    EXPECT_EQ(shown().back(), "You must specify at least one module.");

    // This user is the counterpart for the checks below: its extension 2001 is the one the first
    // case tries to take, and it later serves as a forwarding destination.
    ASSERT_TRUE(addUser(e, Page::Agents, "Auto One", "AUTO1", [](TUserFields& f) {
        f.AutoLogin = true;
        f.Extension = "2001";
        f.DeviceOptions = "DCHED";
    }));
    // An auto-login agent always has the handset.
    EXPECT_EQ(user(e, Page::Agents, "Auto One")->DeviceOptions, "DCHND");
    // The prefix was not set by the test; it comes with the auto login.
    EXPECT_EQ(user(e, Page::Agents, "Auto One")->ExternalPrefix, "LOCALNONIPAGENT");
    // One refusal: the change that makes the entry wrong, the message expected for it and the tab
    // that must be brought forward.
    struct Case {
        std::function<void(TUserFields&)> fields;
        std::string text, tab;
    };
    // The first case repeats the extension of "Auto One". The second gives a number of four
    // digits, the internal device size set in SetUp. The third turns the web directory on with a
    // Windows login but without an extension.
    const Case cases[] = {
        {[](TUserFields& f) { f.AutoLogin = true, f.Extension = "2001"; },
         "A user with this auto login extension already exists.\n\rPlease enter a different login extension.",
         "Call Processing"},
        {[](TUserFields& f) { f.RemoteNumber = "2002"; },
         "Remote Number cannot be an internal device number.", "Call Processing"},
        {[](TUserFields& f) { f.WebDirectory = true, f.WindowsLogin = "ann"; },
         "Please enter web directory extension.", "Web Directory"},
    };
    // The cases can share one name and login because none of them is stored. If one were accepted
    // by mistake, the next would fail on the duplicate login and show a different text.
    for (const Case& c : cases) {
        EXPECT_FALSE(addUser(e, Page::Agents, "Refused", "REFUSED", c.fields));
        // The refused entry is still pending: the next "&New" asks about it first.
        EXPECT_EQ(shown().back(), c.text);
        EXPECT_EQ(e.FocusTab, c.tab);
    }
    EXPECT_EQ(user(e, Page::Agents, "Refused"), nullptr);
    // With five digits, 20021 is longer than an internal device number and is accepted, although
    // it begins with the refused 2002.
    EXPECT_TRUE(
        addUser(e, Page::Agents, "Remote", "REMOTE", [](TUserFields& f) { f.RemoteNumber = "20021"; }));
    // Drops the messages collected so far, so the comparison after the deletion sees the
    // deletion's own two.
    shown();

    // A busy-forwarding destination stays.
    TQDXAgentDetails* remote = user(e, Page::Agents, "Remote");
    // The forwarding is set straight on the listed entries and not stored, so the refusal below
    // shows that Delete looks at the editor's own data and not at the table.
    TQDXAgentDetails* autoOne = user(e, Page::Agents, "Auto One");
    remote->FwdBusyType = "RAGT";
    remote->FwdBusyDest = autoOne->AgentRef;
    ASSERT_TRUE(e.SelectRow(Page::Agents, rowOf(e.Rows(Page::Agents), "Auto One")));
    EXPECT_FALSE(e.Delete(Page::Agents));
    // The question comes first and the check follows the answer. The refusal names the forwarding
    // user by its login, REMOTE, not by its name, Remote.
    EXPECT_EQ(shown(),
              (std::vector<std::string>{"Are you sure you want to delete this user?",
                                        "This user has been selected as the forwarding on busy destination "
                                        "for user REMOTE and cannot be deleted"}));
    EXPECT_NE(user(e, Page::Agents, "Auto One"), nullptr);
}

// The users' default forwarding comes with them and goes with a deleted user: a destination of a
// stored forwarding cannot be deleted, and a save keeps the other users' rows and the rows of
// other forwarding types.
TEST_P(UserCodeEditors, StoredDefaultForwardingIsLoadedCheckedAndSavedWithTheUsers) {
    // Three agents with fixed references: FWD forwards to TARGET, and KEEP is the bystander whose
    // forwarding must survive the save.
    for (const auto& [ref, name] :
         {std::pair{"AGT000091", "FWD"}, std::pair{"AGT000092", "TARGET"}, std::pair{"AGT000093", "KEEP"}}) {
        exec(std::string("INSERT INTO Agent_Details (Agent_Unique_Ref, Login_Type, Login_Name, Password, "
                         "Full_Name) VALUES ('") +
             ref + "', 'AGT', '" + name + "', '', '" + name + "')");
        exec(std::string("INSERT INTO Agent_Options (Agent_Unique_Ref, QDX_Ind) VALUES ('") + ref +
             "', 'Y')");
    }
    // The first row is FWD's default forwarding on busy to TARGET, the second is FWD's row of
    // another forward type, and the third is KEEP's default forwarding to the device 7001.
    for (const char* values :
         {"'AGT000091', 'DEF', 'FWDBY', 'RAGT', 'AGT000092'", "'AGT000091', 'CUR', 'FWDIM', 'RDEV', '7000'",
          "'AGT000093', 'DEF', 'FWDNA', 'RDEV', '7001'"})
        exec(std::string(
                 "INSERT INTO Agent_Forwarding (Agent_Unique_Ref, Forward_Type, Forward_Redirection_Type, "
                 "Forward_Dest_Type, Forward_Destination) VALUES (") +
             values + ")");
    TUserConfigEditor& e = open(users_);
    ASSERT_TRUE(e.SelectRow(Page::Agents, rowOf(e.Rows(Page::Agents), "TARGET")));
    // Nothing was set on the entries in this test, so the refusal can come only from the
    // forwarding loaded at the opening.
    EXPECT_FALSE(e.Delete(Page::Agents));
    EXPECT_EQ(shown(),
              (std::vector<std::string>{"Are you sure you want to delete this user?",
                                        "This user has been selected as the forwarding on busy destination "
                                        "for user FWD and cannot be deleted"}));
    // An update of a user keeps its forwarding.
    ASSERT_TRUE(e.SelectRow(Page::Agents, rowOf(e.Rows(Page::Agents), "KEEP")));
    e.Fields.Name = "Keep Me";
    e.Edited(Page::Agents);
    ASSERT_TRUE(e.Update(Page::Agents)) << ::testing::PrintToString(shown());
    // The order matters: with FWD deleted, its forwarding no longer points at TARGET, and the
    // deletion refused above now succeeds.
    ASSERT_TRUE(e.SelectRow(Page::Agents, rowOf(e.Rows(Page::Agents), "FWD")));
    ASSERT_TRUE(e.Delete(Page::Agents));
    ASSERT_TRUE(e.SelectRow(Page::Agents, rowOf(e.Rows(Page::Agents), "TARGET")));
    ASSERT_TRUE(e.Delete(Page::Agents)) << ::testing::PrintToString(shown());
    ASSERT_TRUE(e.OK());
    // Of the three rows, FWD's DEF row went with its user. Its CUR row stays although the user is
    // gone, since the save leaves other forward types alone, and KEEP's row comes through its
    // rename unchanged. Ordering by the joined text gives both engines the same sequence.
    EXPECT_EQ(
        column(1, "SELECT Agent_Unique_Ref || '/' || Forward_Type || '/' || Forward_Redirection_Type || '/' "
                  "|| Forward_Dest_Type || '/' || Forward_Destination FROM Agent_Forwarding ORDER BY 1"),
        (std::vector<std::string>{"AGT000091/CUR/FWDIM/RDEV/7000", "AGT000093/DEF/FWDNA/RDEV/7001"}));
    TUserConfigEditor& again = open(users_);
    const TQDXAgentDetails* keep = user(again, Page::Agents, "Keep Me");
    ASSERT_NE(keep, nullptr);
    // Read by a fresh editor, so the row is not only still stored but also assigned to the renamed
    // user.
    EXPECT_EQ(keep->FwdNoAnswerType + "/" + keep->FwdNoAnswerDest, "RDEV/7001");
}

// A configuration database made before the forwarding table came to the schema is given it when an
// editor opens it (said once in the operation log), and a user's forwarding is then kept there.
TEST_P(UserCodeEditors, ADatabaseWithoutTheForwardingTableGetsItAtTheOpeningAndKeepsAForwarding) {
    // Dropped before the editor opens, because the missing table is added during the opening.
    exec("DROP TABLE Agent_Forwarding");
    // Done without the helper so that a failed opening ends the test here; open would merely note
    // it and carry on.
    users_ = std::make_unique<TUserConfigEditor>(context_);
    ASSERT_TRUE(users_->FormInitialise()) << ::testing::PrintToString(shown());
    TUserConfigEditor& e = *users_;
    ASSERT_TRUE(addUser(e, Page::Agents, "Ann Lee", "ALEE")) << ::testing::PrintToString(shown());
    TQDXAgentDetails* ann = user(e, Page::Agents, "Ann Lee");
    ASSERT_NE(ann, nullptr);
    // The editor's view has no forwarding controls: the entry is set as the loader sets it.
    ann->FwdNoAnswerType = "RDEV";
    // Set after Update has applied the user and before OK stores it. A change to the entry made
    // after OK would not reach the table in this run.
    ann->FwdNoAnswerDest = "7001";
    ASSERT_TRUE(e.OK()) << ::testing::PrintToString(shown());
    EXPECT_EQ(column(1,
                     "SELECT Forward_Type || '/' || Forward_Redirection_Type || '/' || Forward_Dest_Type || "
                     "'/' || Forward_Destination FROM Agent_Forwarding"),
              std::vector<std::string>{"DEF/FWDNA/RDEV/7001"});
    // This second opening finds the table in place, so it must not add another line to the log.
    TUserConfigEditor& again = open(users_);
    const TQDXAgentDetails* back = user(again, Page::Agents, "Ann Lee");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->FwdNoAnswerType + "/" + back->FwdNoAnswerDest, "RDEV/7001");

    std::ifstream log(context_.OpLog->FileName());
    int added = 0;
    // Each line that holds the text adds 1 and the others add 0. The database was opened twice and
    // the table added once, so the sum must be 1.
    for (std::string line; std::getline(log, line);)
        added += line.find("AddMissingConfigTables() : Table Agent_Forwarding added") != std::string::npos;
    EXPECT_EQ(added, 1);
}

// Databases made before the directory tables' indexes came to the schema get them when an editor
// opens them.
TEST_P(UserCodeEditors, DatabasesWithoutAnIndexOfTheSchemaGetItAtTheOpening) {
    // Connection 1 is the configuration database and connection 0 the logging database, so one
    // index is missing from each.
    connect(1).execute("DROP INDEX Contact_Items_Contact");
    connect(0).execute("DROP INDEX Contact_Header_Source");
    open(users_);
    std::ifstream log(context_.OpLog->FileName());
    std::vector<std::string> added;
    // Keeps the lines about indexes and cuts them before the time stamp, which differs from run to
    // run. A line without one would be kept whole, since substr then takes everything.
    for (std::string line; std::getline(log, line);)
        if (line.find("() : Index ") != std::string::npos)
            added.push_back(line.substr(0, line.find(" Date/Time")));
    // The order is checked too: the configuration database is completed before the logging
    // database.
    EXPECT_EQ(added,
              (std::vector<std::string>{
                  "AddMissingConfigTables() : Index Contact_Items_Contact of Contact_Items added to the "
                  "configuration database.",
                  "AddMissingLogIndexes() : Index Contact_Header_Source of Contact_Header added to the "
                  "logging database."}));
}

// Follows the contact of a web directory user through six openings: made with the user, removed
// when the option is unticked, made with a property missing, and kept when a hot-desking user is
// deleted. Each opening loads what the last OK stored.
TEST_P(UserCodeEditors, AWebDirectoryAgentHasItsContactUntilUntickedAndAHotDeskingUserKeepsItsContact) {
    TUserConfigEditor& e = open(users_);
    // The name has two spaces inside and one at the end. The end is trimmed, the inner spaces
    // stay, and the split into first and last name must not leave a space on either part.
    ASSERT_TRUE(addUser(e, Page::Agents, "John  Smith ", "JSMITH", [](TUserFields& f) {
        f.WebDirectory = true;
        f.WindowsLogin = "jsmith";
        f.WebDirExtension = "4001";
    }));
    TQDXAgentDetails* john = user(e, Page::Agents, "John  Smith");
    ASSERT_NE(john, nullptr);
    ASSERT_TRUE(e.OK());
    // Sorted by property name, the rows are FIRST_NAME, FULL_NAME and LAST_NAME, which gives
    // "John", "John  Smith" and "Smith".
    EXPECT_EQ(column(1, "SELECT i.Property_Data FROM Contact_Items i, Contact_Properties p WHERE "
                        "i.Contact_Property_Ref = p.Contact_Property_Ref ORDER BY p.Property_Name"),
              (std::vector<std::string>{"John", "John  Smith", "Smith"}));
    // The items as stored, not trimmed by the query's reading.
    EXPECT_EQ(column(1, "SELECT COUNT(*) FROM Contact_Items WHERE Property_Data IN ('John', 'Smith')"),
              std::vector<std::string>{"2"});
    // The web directory extension becomes the contact's number, and a directory group row is
    // stored along with it.
    EXPECT_EQ(column(1, "SELECT Device_Number FROM Contact_Numbers"), std::vector<std::string>{"4001"});
    EXPECT_EQ(column(1, "SELECT BLF FROM Directory_Group_Numbers"), std::vector<std::string>{"Y"});

    TUserConfigEditor& again = open(users_);
    ASSERT_TRUE(again.SelectRow(Page::Agents, 0));
    again.Fields.WebDirectory = false;
    again.Edited(Page::Agents);
    ASSERT_TRUE(again.Update(Page::Agents));
    ASSERT_TRUE(again.OK());
    // Unticking must empty the four tables; a row left in one of them would belong to a contact
    // that no longer exists.
    for (const char* table :
         {"Contact_Header", "Contact_Numbers", "Contact_Items", "Directory_Group_Numbers"})
        EXPECT_EQ(column(1, std::string("SELECT COUNT(*) FROM ") + table), std::vector<std::string>{"0"})
            << table;

    // Without a last-name property the other two items are made.
    exec("DELETE FROM Contact_Properties WHERE Property_Name = 'LAST_NAME'");
    TUserConfigEditor& third = open(users_);
    ASSERT_TRUE(addUser(third, Page::Agents, "Kim Park", "KPARK", [](TUserFields& f) {
        f.WebDirectory = true;
        f.WindowsLogin = "kpark";
        f.WebDirExtension = "4002";
    }));
    ASSERT_TRUE(third.OK());
    // John's items were removed above, so these two are Kim's: the first name and the full name,
    // with nothing made for the missing last name.
    EXPECT_EQ(column(1, "SELECT Property_Data FROM Contact_Items ORDER BY Property_Data"),
              (std::vector<std::string>{"Kim", "Kim Park"}));

    // A hot-desking user (a supervisor with "Call Plexa") with a contact: deleting it keeps it.
    TUserConfigEditor& fourth = open(users_);
    ASSERT_TRUE(addUser(fourth, Page::Supervisors, "Desk User", "DESK"));
    TQDXAgentDetails* desk = user(fourth, Page::Supervisors, "Desk User");
    // The helper ticked "Call Plexa" for this supervisor, and that is what makes it a hot-desking
    // user.
    ASSERT_TRUE(desk->Options->HotdeskingInd);
    // The contact is made by a direct call because this user was added without the web directory
    // option.
    ASSERT_TRUE(fourth.UpdateWebDirectoryEntry(*desk));
    ASSERT_TRUE(fourth.OK());
    TUserConfigEditor& fifth = open(users_);
    ASSERT_TRUE(fifth.SelectRow(Page::Supervisors, rowOf(fifth.Rows(Page::Supervisors), "Desk User")));
    ASSERT_TRUE(fifth.Delete(Page::Supervisors));
    ASSERT_TRUE(fifth.OK());
    TUserConfigEditor& sixth = open(users_);
    // Delete succeeded and was stored, yet the user is listed again after loading. What changed is
    // its QDXInd, which is now off.
    TQDXAgentDetails* kept = user(sixth, Page::Supervisors, "Desk User");
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(kept->Options->QDXInd);
    const int contact = sixth.Graph()->InternalContacts.FindIndexOfContactByAgent(kept->AgentRef);
    // The index must be valid before it is used to fetch the contact below.
    ASSERT_GE(contact, 0);
    // Compares the entries themselves: the contact's reference leads back to the very user in the
    // list.
    EXPECT_EQ(sixth.Graph()->Agents.FindByRef(sixth.Graph()->InternalContacts.Items(contact)->UserRef), kept);
}

// The date style row is deleted first, so storing the style has to create it and not just update
// it.
TEST_P(UserCodeEditors, PresenceStatusesAreCheckedSwappedByADropAndTheDateStyleIsStoredWhereItWasMissing) {
    exec("DELETE FROM Environment_Properties WHERE Property_Unique = 'PSTATUSRV'");
    TPresenceStatusEditor& e = open(presence_);
    // With an empty list nothing can be deleted or moved.
    EXPECT_EQ(e.Rows.Count(), 0);
    EXPECT_FALSE(e.Delete());
    EXPECT_FALSE(e.MoveDown());
    // Added in this order, the statuses take the sequence numbers 1 to 4: Busy, Lunch, Meeting,
    // Away.
    for (const char* name : {"Busy", "Lunch", "Meeting", "Away"}) {
        ASSERT_TRUE(e.New());
        e.Fields.Name = name;
        ASSERT_TRUE(e.ApplyStatusDetails()) << name;
    }
    ASSERT_TRUE(e.New());
    e.Fields.Name = "LUNCH";
    EXPECT_FALSE(e.ApplyStatusDetails());
    // "LUNCH" clashes with the stored "Lunch", so names are compared without regard to case.
    EXPECT_EQ(shown(), std::vector<std::string>{kPresenceStatusExists});
    ASSERT_TRUE(e.SelectRow(0));
    // Rows 0 and 3 trade places and the two between them stay. The selection was on row 0 and goes
    // with Busy to row 3.
    ASSERT_TRUE(e.Exchange(0, 3));
    EXPECT_EQ(e.Rows.CellText(0, 0), "Away");
    EXPECT_EQ(e.Rows.CellText(1, 0), "Lunch");
    EXPECT_EQ(e.Rows.CellText(3, 0), "Busy");
    EXPECT_EQ(e.CurrentRow(), 3);
    // Nothing is stored in the sequence until "U&pdate".
    EXPECT_EQ(static_cast<TPresenceStatus*>(e.Rows.Object(0))->DisplaySeq, 4);
    // Renumbers the statuses by their rows: Away, still 4 from when it was added, becomes 1.
    e.UpdateOrder();
    EXPECT_EQ(static_cast<TPresenceStatus*>(e.Rows.Object(0))->DisplaySeq, 1);
    EXPECT_FALSE(e.StoredEuropean());
    e.DateStyleClicked(true);
    e.UpdateDateFormat();
    ASSERT_TRUE(e.OK());
    EXPECT_EQ(column(1, "SELECT Display_Name FROM Presence_Status ORDER BY Display_Seq"),
              (std::vector<std::string>{"Away", "Lunch", "Meeting", "Busy"}));
    EXPECT_EQ(
        column(1, "SELECT Property_Data FROM Environment_Properties WHERE Property_Name = 'DATE_FORMAT' AND "
                  "Property_Unique = 'PSTATUSRV'"),
        std::vector<std::string>{"dd-mm-yyyy"});

    // Writes values the editor does not accept as they are. A small 'y' does not count as on, and
    // the unknown expiry 'X' is read as no date, with "N" as the time.
    exec("UPDATE Presence_Status SET DND = 'y', Expiry_Date = 'X' WHERE Display_Name = 'Away'");
    TPresenceStatusEditor& again = open(presence_);
    EXPECT_TRUE(again.StoredEuropean());
    // The fields below are those of the row selected at the opening, so the test first makes sure
    // that row 0 is the changed status.
    ASSERT_EQ(again.Rows.CellText(0, 0), "Away");
    EXPECT_FALSE(again.Fields.DND);
    EXPECT_EQ(again.Fields.ExpiryDate, "");
    EXPECT_EQ(again.Fields.ExpiryTime, "N");
}

// One editor holds the codes, the groups and the assignment of codes to groups. The test changes
// the first two and checks that the assignment lists follow without a reload.
TEST_P(UserCodeEditors, CompletionCodesAndGroupsKeepTheirListsInStep) {
    TCallCompletionEditor& e = open(completion_);
    using P = TCallCompletionEditor::Page;
    for (const char* code : {"AA", "BB", "CC"}) {
        ASSERT_TRUE(e.New(P::Codes));
        e.PageOf(P::Codes).Fields = {code, std::string("Code ") + code};
        ASSERT_TRUE(e.Update(P::Codes));
    }
    ASSERT_TRUE(e.New(P::Groups));
    e.PageOf(P::Groups).Fields = {"Sales", "Sales codes"};
    ASSERT_TRUE(e.Update(P::Groups));
    ASSERT_TRUE(e.New(P::Groups));
    e.PageOf(P::Groups).Fields = {"SALES", "Again"};
    // "SALES" is refused because of "Sales", so group names are unique regardless of case.
    EXPECT_FALSE(e.Update(P::Groups));
    shown();
    // Renamed, the group is renamed on the assignment page.
    e.PageOf(P::Groups).Pending = false;
    // The refused entry stays pending, so the flag was cleared by hand to let the test go back to
    // the stored group in row 0.
    ASSERT_TRUE(e.SelectRow(P::Groups, 0));
    e.PageOf(P::Groups).Fields.Code = "Service";
    ASSERT_TRUE(e.Update(P::Groups));
    EXPECT_EQ(e.AssignmentGroups.CellText(0, 0), "Service");
    // The last code deleted selects the new last one.
    TCodeListPage& codes = e.PageOf(P::Codes);
    // The rows are AA, BB and CC. With row 2 deleted two are left, so the selection moves to row
    // 1, which is BB.
    ASSERT_TRUE(e.SelectRow(P::Codes, 2));
    ASSERT_TRUE(e.Delete(P::Codes));
    EXPECT_EQ(codes.CurrentRow(), 1);
    EXPECT_EQ(codes.Fields.Code, "BB");
    ASSERT_TRUE(e.SelectGroup(0));
    // The deleted CC has also left the list of codes that can be assigned, leaving AA and BB.
    ASSERT_EQ(e.Available.Count(), 2);
    ASSERT_TRUE(e.Add(0));
    // Add moves the code between the lists, UpdateAssignment applies that to the group, and OK
    // then stores it.
    ASSERT_TRUE(e.UpdateAssignment());
    ASSERT_TRUE(e.OK());
    EXPECT_EQ(
        column(1, "SELECT Reason_Code FROM Reason_Codes WHERE Reason_Type = 'CCT' ORDER BY Reason_Code"),
        (std::vector<std::string>{"AA", "BB"}));
    EXPECT_EQ(column(1, "SELECT COUNT(*) FROM Completion_Codes"), std::vector<std::string>{"1"});
}

// Seeds one permanent reason that the page does not list and one break reason that an out-of-hours
// entry uses, then tries to add duplicates of both and to delete the one in use.
TEST_P(UserCodeEditors, ReasonCodesAreUniqueWithinTheirTypeAndABreakReasonInUseStays) {
    exec("INSERT INTO Reason_Codes (Reason_Unique_Ref, Reason_Type, Reason_Code, Reason_Description, "
         "Reason_Permanent) VALUES ('RSN000001', 'ANR', 'SYS', 'System', 'Y')");
    exec("INSERT INTO Reason_Codes (Reason_Unique_Ref, Reason_Type, Reason_Code, Reason_Description, "
         "Reason_Permanent) VALUES ('RSN000002', 'OOT', 'LUN', 'Lunch', 'N')");
    // This row and the two after it form the chain that puts RSN000002 in use: a queue, its Monday
    // hours, and a detail of those hours that names the reason.
    exec("INSERT INTO Queue_Details (Queue_Unique_Ref, Queue_Name, Queue_Type) VALUES ('QUE000001', 'Sales', "
         "'ACDQ')");
    exec("INSERT INTO Out_Of_Hours (BH_Unique_Ref, Queue_Unique_Ref, Type, Day_Type, Day_Desc) VALUES "
         "('BHR000001', 'QUE000001', 'DAY', 1, 'Monday')");
    exec("INSERT INTO Out_Of_Hours_Details (BH_Unique_Ref, BHI_Unique_Ref, Reason_Unique_Ref, Destination, "
         "Destination_Type) VALUES ('BHR000001', 'BHI000001', 'RSN000002', 'None', 'RNONE')");
    TReasonCodesEditor& e = open(reasons_);
    using P = TReasonCodesEditor::Page;
    EXPECT_EQ(e.PageOf(P::Unavailable).Rows.Count(), 0);
    // With nothing selected and no new entry begun there is nothing to edit; New changes that
    // below.
    EXPECT_FALSE(e.EditsUsable(P::Unavailable));
    // A hidden row of the type counts.
    ASSERT_TRUE(e.New(P::Unavailable));
    EXPECT_TRUE(e.EditsUsable(P::Unavailable));
    e.PageOf(P::Unavailable).Fields = {"sys", "Mine"};
    // "sys" clashes with the permanent SYS, which the empty list above does not show, so
    // uniqueness is checked against more than the visible rows and without regard to case.
    EXPECT_FALSE(e.Update(P::Unavailable));
    EXPECT_EQ(shown(), std::vector<std::string>{kReasonCodeExists});
    // The break reason's code is free among the unavailable ones; a quote is stored as typed.
    e.PageOf(P::Unavailable).Fields = {"LUN", "Tea \"break\" o'clock"};
    // The refused entry is still pending, so new fields are enough and New is not called again.
    ASSERT_TRUE(e.Update(P::Unavailable));
    ASSERT_TRUE(e.New(P::Break));
    e.PageOf(P::Break).Fields = {"LUN", "Again"};
    EXPECT_FALSE(e.Update(P::Break));
    EXPECT_EQ(shown(), std::vector<std::string>{kBreakCodeExists});
    // Gives up the refused entry, so the stored break reason can be selected without a question.
    e.PageOf(P::Break).Pending = false;
    ASSERT_TRUE(e.SelectRow(P::Break, 0));
    EXPECT_FALSE(e.Delete(P::Break));
    // As with users, the question comes first and the check for use follows the answer.
    EXPECT_EQ(shown(), (std::vector<std::string>{"Are you sure you want to delete this break reason?",
                                                 kBreakReasonInUse}));
    ASSERT_TRUE(e.OK());
    // Reason_Permanent = 'N' leaves the seeded SYS out. The apostrophe in the text must come
    // through the SQL of the save unharmed.
    EXPECT_EQ(column(1, "SELECT Reason_Description FROM Reason_Codes WHERE Reason_Type = 'ANR' AND "
                        "Reason_Permanent = 'N'"),
              std::vector<std::string>{"Tea \"break\" o'clock"});
    // One row means that neither the refused duplicate was added nor the reason in use deleted.
    EXPECT_EQ(column(1, "SELECT COUNT(*) FROM Reason_Codes WHERE Reason_Type = 'OOT'"),
              std::vector<std::string>{"1"});
}

// Runs the tests above once for each engine, with engineName supplying the suffix of their names.
// TEST_P alone would register nothing to run.
INSTANTIATE_TEST_SUITE_P(Engines, UserCodeEditors, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
} // namespace admin::testing
