// The paging editor's controller on both engines: what its pages put into the graph and what
// "&OK" stores, with the boxes answered by a recorded AdminMessages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "admin/queues/acd_editor.h"
#include "admin/sql/status_texts.h"
#include "paging_fixture.h"
#include "platform/riff.h"

namespace admin::testing {
namespace {

// Drives the controller the way the form would: choose a page, fill the public edit fields, call
// that page's Update, and finish with OK or Cancel. An Update changes the controller's in-memory
// graph, and the database follows at OK, so tests compare the tables on both sides of that step.
// Messages are read with shown(), which also empties the list, and replies come from
// messages_.answers, where a question without a queued reply is accepted. Each test runs once per
// database engine.
class Paging : public PagingSite {
protected:
    // A wave file of that format in the test's folder.
    std::string wave(const std::string& name, const platform::WaveFormat& format) {
        const auto path = file(name);
        // The samples are 160 zero bytes, because the tests depend on the format in the header and
        // not on the sound.
        EXPECT_TRUE(platform::writeWaveFile(path, format, std::string(160, '\0')));
        return path.string();
    }
    // Works on paging_, so open() has to come first. False means that the controller refused to
    // close.
    bool ok() {
        const bool closed = paging_->OK();
        return closed;
    }
};

TEST_P(Paging, GroupMembersRequestItemsAndResponsesAreStoredInTheirOrder) {
    TPagingMsg& p = open();
    EXPECT_NE(p.Caption().find("Messaging - Database "), std::string::npos);
    ASSERT_TRUE(p.ChangePage(PagingPage::Groups));
    ASSERT_TRUE(p.NewGroup());
    // The last value is a position in the region list, where 0 means no region and the regions
    // count from 1. Position 2 is South, stored below as REG000002.
    p.Group = {"Warehouse", "Goods in", 2};
    ASSERT_TRUE(p.UpdateGroup()) << ::testing::PrintToString(shown());
    ASSERT_TRUE(p.ChangePage(PagingPage::GroupContacts));
    // The group exists only in the graph at this point, so finding it here shows that the contacts
    // page reads the graph and not the tables.
    ASSERT_TRUE(p.SelectContactGroup(rowOf(p.ContactGroupRows(), "Warehouse")));
    {
        TPagingSearch search(*p.Graph(), p.PagingContacts(), p.GroupContacts());
        // Anna belongs to 'Floor 1' but is still offered, because only members of the selected
        // group are left out and the new group has none.
        ASSERT_EQ(captions(search.ResultRows()), (std::vector<std::string>{"2001", "2002", "2003"}));
        // Add() takes row positions in the result list: 2 is extension 2003 and 0 is 2001. They
        // are given out of order on purpose of the check at the end, where the members are listed
        // as 2001, 2003.
        search.Add({2, 0});
        p.MembersAdded(search.ContactsAdded());
    }
    EXPECT_TRUE(p.Mark(PagingMark::GroupContacts));
    ASSERT_TRUE(p.UpdateMembers()) << ::testing::PrintToString(shown());

    ASSERT_TRUE(p.ChangePage(PagingPage::Requests));
    ASSERT_TRUE(p.NewRequest());
    p.Request = {"Evacuate", "", true};
    // Leaving the name field fills an empty description with the name; the form's focus change is
    // represented by this direct call.
    p.RequestNameLeft();
    EXPECT_EQ(p.Request.Description, "Evacuate");
    p.Item = {"Now", "Leave the building now", 5, false};
    ASSERT_TRUE(p.AddItem());
    // The message text is left empty, so the item takes its display name as content and is stored
    // as "2|Drill|Drill|2".
    p.Item = {"Drill", "", 2, false};
    ASSERT_TRUE(p.AddItem());
    ASSERT_TRUE(p.UpdateRequest()) << ::testing::PrintToString(shown());

    ASSERT_TRUE(p.ChangePage(PagingPage::Responses));
    ASSERT_TRUE(p.NewResponse());
    p.Response = {"Coming", ""};
    ASSERT_TRUE(p.UpdateResponse());
    ASSERT_TRUE(ok()) << ::testing::PrintToString(shown());
    // Text streamed after an assertion is evaluated only when the assertion fails, so the earlier
    // shown() calls did not empty the list. This one therefore covers everything since open(): the
    // restart notice and nothing else.
    EXPECT_EQ(shown(), std::vector<std::string>{kRestartMessage});

    // Both new members are stored with BLF "Y", unlike the seeded member, whose row has "N".
    EXPECT_EQ(
        rows("SELECT g.Directory_Group_Name || '|' || g.Directory_Group_Location || '|' || "
             "n.Number_Unique_Ref || '|' || n.BLF FROM Directory_Groups g JOIN Directory_Group_Numbers n "
             "ON n.Directory_Group_Unique_Ref = g.Directory_Group_Unique_Ref WHERE g.Directory_Group_Name "
             "= 'Warehouse' ORDER BY n.Number_Unique_Ref"),
        (std::vector<std::string>{"Warehouse|REG000002|NUM000001|Y", "Warehouse|REG000002|NUM000003|Y"}));
    EXPECT_EQ(
        rows("SELECT i.Display_Seq || '|' || i.Display_Name || '|' || i.Default_Content || '|' || "
             "i.Message_Priority FROM Message_Group_Items i JOIN Message_Groups g ON "
             "g.Message_Group_Unique = i.Message_Group_Unique WHERE g.Display_Name = 'Evacuate' ORDER BY "
             "i.Display_Seq"),
        (std::vector<std::string>{"1|Now|Leave the building now|5", "2|Drill|Drill|2"}));
    // The new response joins the existing group as sequence 2, and the row that was there keeps
    // its sequence and values.
    EXPECT_EQ(rows("SELECT Display_Seq || '|' || Display_Name || '|' || Allow_FFT || '|' || Message_Priority "
                   "FROM Message_Group_Items WHERE Message_Group_Unique = 'MSG900009' ORDER BY Display_Seq"),
              (std::vector<std::string>{"1|On my way|N|1", "2|Coming|N|1"}));

    // A fresh controller has to load from the database, so the checks from here on cover reading
    // as well as writing.
    TPagingMsg& again = open();
    ASSERT_TRUE(again.ChangePage(PagingPage::Requests));
    EXPECT_EQ(captions(again.RequestRows()),
              (std::vector<std::string>{"Fire", "Visitor", "Lunch", "Evacuate"}));
    // Rows count from 0, so 3 is "Evacuate", after the three seeded requests.
    ASSERT_TRUE(again.SelectRequest(3));
    EXPECT_TRUE(again.Request.AutoExpand);
    EXPECT_EQ(captions(again.ItemRows()), (std::vector<std::string>{"Now", "Drill"}));
    ASSERT_TRUE(again.ChangePage(PagingPage::Responses));
    EXPECT_EQ(captions(again.ResponseRows()), (std::vector<std::string>{"On my way", "Coming"}));
    ASSERT_TRUE(again.ChangePage(PagingPage::GroupContacts));
    ASSERT_TRUE(again.SelectContactGroup(rowOf(again.ContactGroupRows(), "Warehouse")));
    EXPECT_EQ(captions(again.MemberRows()), (std::vector<std::string>{"2001", "2003"}));
    EXPECT_EQ(captions(again.MemberRows(), 1), (std::vector<std::string>{"Anna Berg", "Carl Robson"}));
    EXPECT_TRUE(again.Cancel());
}

// Loading a page into its edit fields must not count as an edit. If it did, changing page would
// ask a question, OK would show the restart notice, or the snapshot would differ.
TEST_P(Paging, ViewingEveryPageAndLeavingWithOKWritesNothing) {
    const Snapshot before = snapshot();
    TPagingMsg& p = open();
    for (PagingPage page : {PagingPage::General, PagingPage::Requests, PagingPage::Responses,
                            PagingPage::Groups, PagingPage::GroupContacts, PagingPage::Configuration})
        ASSERT_TRUE(p.ChangePage(page));
    EXPECT_TRUE(ok());
    EXPECT_EQ(shown(), std::vector<std::string>{});
    EXPECT_EQ(changesSince(before), "");
}

TEST_P(Paging, LongTimeoutsShowHoursAndValuesNotEditedAreWrittenBackAsStored) {
    // This timeout is held in seconds: 3900 is 1 h 5 min 0 s.
    exec("UPDATE Environment_Properties SET Property_Data = '3900' WHERE Property_Name = 'PAGE_TIMEOUT'");
    // The reminder is held in milliseconds: 3930500 is 3930.5 s, shown as 1 h 5 min 30 s. The odd
    // half second cannot be shown in the fields, so it reveals whether an unedited value was
    // rebuilt from them; that would store 3930000.
    exec("UPDATE Environment_Properties SET Property_Data = '3930500' WHERE Property_Name = "
         "'REMINDER_INTERVAL'");
    // A database without one settings row: its Update makes the row.
    exec("DELETE FROM Environment_Properties WHERE Property_Name = 'PAGE_CALL_TIMEOUT'");
    TPagingMsg& p = open();
    EXPECT_EQ(p.Settings.ReminderInterval, (TDuration{1, 5, 30}));
    ASSERT_TRUE(p.ChangePage(PagingPage::General));
    EXPECT_EQ(p.Timeouts.PageTimeout, (TDuration{1, 5, 0}));
    // 2 × 60 + 5 gives the 125 seconds expected in the newly made row.
    p.Timeouts.CallPageTimeout = {0, 2, 5};
    p.Edited(PagingMark::Timeouts);
    // Saving the timeouts clears their pending mark, so the next ChangePage() goes through without
    // a question.
    ASSERT_TRUE(p.UpdateTimeouts());
    ASSERT_TRUE(p.ChangePage(PagingPage::Configuration));
    // Only this field changes, yet UpdateSettings() handles the whole page, including the reminder
    // interval that must keep its stored text.
    p.Settings.MaxDismiss = "12";
    ASSERT_TRUE(p.UpdateSettings()) << ::testing::PrintToString(shown());
    ASSERT_TRUE(ok());
    EXPECT_EQ(setting("PAGE_TIMEOUT"), "3900");
    EXPECT_EQ(setting("PAGE_CALL_TIMEOUT"), "125");
    EXPECT_EQ(setting("REMINDER_INTERVAL"), "3930500");
    EXPECT_EQ(setting("MAX_DISMISS"), "12");
}

TEST_P(Paging, MediaFilesAreCheckedAndCopiedToTheConfiguredServerFolder) {
    const std::string good = wave("ring.wav", platform::WaveFormat::pcm(1, 8000, 16));
    struct Case {
        std::string file, refusal;
    };
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the controller reads the file.
    std::ofstream(file("noise.wav")) << "not a wave";
    // The stereo file also has a rate other than 8 kHz, yet the mono message is expected, so
    // channels are checked before the rate. The next two files each break one rule only. The last
    // has no wave header and gets the PCM message.
    const Case refused[] = {
        {wave("stereo.wav", platform::WaveFormat::pcm(2, 11025, 16)),
         "Selected Media is not in MONO format."},
        {wave("fast.wav", platform::WaveFormat::pcm(1, 16000, 16)), "Selected Media is not of 8 kHz."},
        {wave("narrow.wav", platform::WaveFormat::pcm(1, 8000, 8)), "Selected Media is not of 16 bit."},
        {file("noise.wav").string(), "Selected Media is not of PCM format."},
    };
    TPagingMsg& p = open();
    for (const Case& c : refused) {
        EXPECT_FALSE(p.ChooseNotificationFile(c.file));
        EXPECT_EQ(shown(), std::vector<std::string>{c.refusal}) << c.file;
    }
    // The reminder takes any wave file.
    EXPECT_TRUE(p.ChooseReminderFile(refused[0].file));
    ASSERT_TRUE(p.ChooseNotificationFile(good));
    // The setting holds the bare file name, while the full source path is kept for the copy, as
    // the question further down shows by naming it.
    EXPECT_EQ(p.Settings.NotificationFile, "ring.wav");
    p.Settings.Reminder = true;
    // One minute is 60 × 1000, the 60000 expected in the table at the end.
    p.Settings.ReminderInterval = {0, 1, 0};

    // Without the setting there is nowhere to copy to: the user is asked, and No keeps the tab.
    messages_.answers = {ModalAnswer::No};
    EXPECT_FALSE(p.UpdateSettings());
    const auto asked = shown();
    // Fatal, because the next lines index both messages.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], kPagingMediaFolderMissing);
    EXPECT_NE(asked[1].find("Unable to Copy the media file \r" + good), std::string::npos);

    const auto media = file("server media");
    std::filesystem::create_directories(media);
    // The folder is written while the same controller stays open, so the setting has to be looked
    // up at each Update and not remembered from the opening.
    writeKey("Configuration\\Defaults", TPagingMsg::kMediaFolderValue, media.string());
    ASSERT_TRUE(p.UpdateSettings()) << ::testing::PrintToString(shown());
    // Both files are checked before OK: copying happens during UpdateSettings(), while the
    // settings rows are written only when the editor is stored.
    EXPECT_TRUE(std::filesystem::exists(media / "ring.wav"));
    EXPECT_TRUE(std::filesystem::exists(media / "stereo.wav"));
    ASSERT_TRUE(ok());
    EXPECT_EQ(setting("NOTIFY_MEDIA"), "ring.wav");
    EXPECT_EQ(setting("REMINDER_MEDIA"), "stereo.wav");
    EXPECT_EQ(setting("REMINDER_INTERVAL"), "60000");
}

TEST_P(Paging, AFailedSaveKeepsTheEditorOpenWithItsChanges) {
    // Makes writes to this table fail. UpdateRequest() below still succeeds because it works on
    // the graph; the error appears first at OK.
    failChanges("Message_Groups");
    TPagingMsg& p = open();
    ASSERT_TRUE(p.ChangePage(PagingPage::Requests));
    ASSERT_TRUE(p.NewRequest());
    p.Request = {"Evacuate", "Leave", false};
    ASSERT_TRUE(p.UpdateRequest());
    EXPECT_FALSE(ok());
    EXPECT_EQ(shown(), std::vector<std::string>{ReturnWriteErrorText(-153)});
    // The graph and the new fourth row are still there after the failure, so the user could try
    // again, and the table holds no trace of the request.
    EXPECT_NE(p.Graph(), nullptr);
    EXPECT_EQ(rowOf(p.RequestRows(), "Evacuate"), 3);
    EXPECT_TRUE(rows("SELECT Display_Name FROM Message_Groups WHERE Display_Name = 'Evacuate'").empty());
}

TEST_P(Paging, TheContactSearchOffersOnlyCandidatesMatchingEveryCriterion) {
    TPagingMsg& p = open();
    ASSERT_TRUE(p.ChangePage(PagingPage::GroupContacts));
    // Changing to this page selects the first group by itself, so 'Floor 1' and its member are
    // loaded without a Select call.
    ASSERT_EQ(captions(p.MemberRows()), std::vector<std::string>{"2001"});
    const Snapshot before = snapshot();
    TPagingSearch search(*p.Graph(), p.PagingContacts(), p.GroupContacts());
    // With every criterion empty there is nothing to search for, although calling Search()
    // directly still lists all candidates, as the last case below shows.
    EXPECT_FALSE(search.CanSearch());
    struct Case {
        std::string name, department;
        int region;
        std::vector<std::string> found;
    };
    // Anna (2001) is a member, Dora a web-directory contact, Eve has no extension: none is offered.
    for (const Case& c :
         {Case{"rob", "", 0, {"2002", "2003"}}, Case{"", "  support  ", 0, {"2002", "2003"}},
          Case{"", "Support", 1, {"2003"}}, Case{"Berg", "", 0, {}}, Case{"", "", 0, {"2002", "2003"}}}) {
        search.Name = c.name;
        search.Department = c.department;
        search.Region = c.region;
        search.Search();
        EXPECT_EQ(captions(search.ResultRows()), c.found) << c.name << "/" << c.department << "/" << c.region;
    }
    // Clear() has to refresh the results as well as the criteria, since no Search() follows it.
    search.Clear();
    EXPECT_EQ(captions(search.ResultRows()), (std::vector<std::string>{"2002", "2003"}));
    // Row 0 of the refreshed list is Bob's 2002, the NUM000002 row expected after OK.
    search.Add({0});
    p.MembersAdded(search.ContactsAdded());
    EXPECT_EQ(captions(p.MemberRows()), (std::vector<std::string>{"2001", "2002"}));
    EXPECT_TRUE(p.Mark(PagingMark::GroupContacts));
    // The snapshot is compared after adding and again after UpdateMembers(), because neither step
    // may reach the database before OK.
    EXPECT_EQ(changesSince(before), "");
    ASSERT_TRUE(p.UpdateMembers());
    EXPECT_EQ(changesSince(before), "");
    ASSERT_TRUE(ok());
    // The stored member keeps its "N"; the new one gets "Y".
    EXPECT_EQ(
        rows(
            "SELECT Number_Unique_Ref || '|' || BLF FROM Directory_Group_Numbers ORDER BY Number_Unique_Ref"),
        (std::vector<std::string>{"NUM000001|N", "NUM000002|Y"}));
}

TEST_P(Paging, RequestsAreRenumberedAndTheirNewItemsGetRealReferences) {
    TPagingMsg& p = open();
    ASSERT_TRUE(p.ChangePage(PagingPage::Requests));
    // Row 1 is "Visitor". The deletion question has no queued answer and is accepted.
    ASSERT_TRUE(p.SelectRequest(1));
    ASSERT_TRUE(p.DeleteRequest());
    EXPECT_EQ(shown(),
              std::vector<std::string>{"Are you sure you want to delete the selected Page Request?"});
    EXPECT_EQ(captions(p.RequestRows()), (std::vector<std::string>{"Fire", "Lunch"}));

    ASSERT_TRUE(p.NewRequest());
    p.Request = {"Fire", "", false};
    // A refused Update leaves the new request in progress, so the next lines can simply fill in
    // another name.
    EXPECT_FALSE(p.UpdateRequest());
    EXPECT_EQ(shown(), std::vector<std::string>{"Page Request Display Name already exists."});
    p.Request = {"Parcel", "", false};
    p.Item = {"Collect", "", 1, false};
    ASSERT_TRUE(p.AddItem());
    // rfind with position 0 tests for a prefix. The item carries a temporary reference while its
    // request has not been taken into the graph.
    EXPECT_EQ(p.CurrentItem()->ItemRef.rfind("TMP", 0), 0u);
    p.Item = {"Collect", "", 1, false};
    EXPECT_FALSE(p.AddItem());
    EXPECT_EQ(shown(), std::vector<std::string>{"Page Request Item Display Name already exists."});
    ASSERT_TRUE(p.UpdateRequest());
    // UpdateRequest() replaces the temporary reference with a real one and links the item to its
    // request. Without that, a "TMP" key would end up in the table, which the final query also
    // rules out.
    TMessageGroupItems* added = p.CurrentRequest()->Items.Items(0);
    EXPECT_EQ(added->GroupRef, p.CurrentRequest()->GroupRef);
    EXPECT_EQ(added->ItemRef.rfind("TMP", 0), std::string::npos);
    EXPECT_EQ(added->DefaultContent, "Collect");

    // Arrow moves change nothing stored until the order Update and OK.
    ASSERT_TRUE(p.SelectRequest(rowOf(p.RequestRows(), "Parcel")));
    // True moves the request up one row: Parcel changes places with Lunch.
    ASSERT_TRUE(p.MoveRequest(true));
    EXPECT_EQ(captions(p.RequestRows()), (std::vector<std::string>{"Fire", "Parcel", "Lunch"}));
    EXPECT_TRUE(p.Mark(PagingMark::RequestOrder));
    const std::string sequences =
        "SELECT Display_Name || Display_Seq FROM Message_Groups WHERE Message_Type = "
        "'REQ' ORDER BY Display_Seq";
    // "Visitor" is still stored although it was deleted from the list, which shows that deletions
    // too wait for OK.
    EXPECT_EQ(rows(sequences), (std::vector<std::string>{"Fire1", "Visitor2", "Lunch3"}));
    ASSERT_TRUE(p.UpdateRequestOrder());
    EXPECT_EQ(rows(sequences), (std::vector<std::string>{"Fire1", "Visitor2", "Lunch3"}));
    ASSERT_TRUE(ok());
    // Sequences are rebuilt from the list order without a gap, so Parcel takes the 2 that Visitor
    // had and Lunch keeps 3.
    EXPECT_EQ(rows(sequences), (std::vector<std::string>{"Fire1", "Parcel2", "Lunch3"}));
    // at(0) throws when the query returns no row, so a request stored without its item fails the
    // test instead of reading past the end.
    EXPECT_EQ(rows("SELECT i.Message_Item_Unique FROM Message_Group_Items i JOIN Message_Groups g ON "
                   "g.Message_Group_Unique = i.Message_Group_Unique WHERE g.Display_Name = 'Parcel'")
                  .at(0)
                  .rfind("TMP", 0),
              std::string::npos);
}

TEST_P(Paging, PageGroupNamesAreCheckedAgainstPageGroupsAndQuotesAreRefused) {
    TPagingMsg& p = open();
    ASSERT_TRUE(p.ChangePage(PagingPage::Groups));
    // 'Lobby' is seeded with an empty type and so does not appear here.
    EXPECT_EQ(captions(p.GroupRows()), std::vector<std::string>{"Floor 1"});
    EXPECT_EQ(captions(p.GroupRows(), 1), std::vector<std::string>{"North"});
    ASSERT_TRUE(p.NewGroup());
    struct Case {
        std::string name, description, refusal;
    };
    // The cases run against one new group that stays in progress through every refusal. "floor 1"
    // differs from the seeded name only in case and still counts as a duplicate.
    for (const Case& c : {Case{"", "x", "You must enter a name for this page group."},
                          Case{"floor 1", "x", "This page group name already exists."},
                          Case{"Yard", "", "You must enter a description for this page group."},
                          Case{"Bob's yard", "x", "(') and (\") are not allowed in page group Name."},
                          Case{"Yard", "Bob's", "(') and (\") are not allowed in page group Description"}}) {
        p.Group = {c.name, c.description, 0};
        EXPECT_FALSE(p.UpdateGroup()) << c.name;
        EXPECT_EQ(shown(), std::vector<std::string>{c.refusal}) << c.name;
    }
    // The name of a directory group of another type is free for a page group.
    p.Group = {"Lobby", "Front desk", 0};
    ASSERT_TRUE(p.UpdateGroup()) << ::testing::PrintToString(shown());
    ASSERT_TRUE(p.SelectGroup(rowOf(p.GroupRows(), "Floor 1")));
    // Changing only the case of a group's own name is accepted, so the duplicate check has to
    // leave out the group being edited.
    p.Group.Name = "FLOOR 1";
    EXPECT_TRUE(p.UpdateGroup()) << ::testing::PrintToString(shown());
    ASSERT_TRUE(ok());
    EXPECT_EQ(
        rows("SELECT Directory_Group_Name || '|' || Directory_Group_Type FROM Directory_Groups ORDER BY "
             "Directory_Group_Name, Directory_Group_Type"),
        (std::vector<std::string>{"FLOOR 1|PAGE", "Lobby|", "Lobby|PAGE"}));
}

TEST_P(Paging, OnlyConsoleContactsWithAnExtensionArePagingContacts) {
    TPagingMsg& p = open();
    std::vector<std::string> listed;
    for (int i = 0; i < p.PagingContacts().Count(); ++i)
        listed.push_back(p.PagingContacts().Items(i)->Extension + " " +
                         p.PagingContacts().Items(i)->LastName + " " +
                         p.PagingContacts().Items(i)->RegionName);
    // The order follows the extension, not the last name, which would put Robson before Stone.
    // Regions appear by name, resolved from the stored reference.
    EXPECT_EQ(listed, (std::vector<std::string>{"2001 Berg North", "2002 Stone South", "2003 Robson North"}));
}

TEST_P(Paging, PendingEditsAreAskedAboutBeforeTheyGo) {
    TPagingMsg& p = open();
    p.Edited(PagingMark::Settings);
    // One answer for the page change and one for OK; both are refused, so the edit stays pending.
    messages_.answers = {ModalAnswer::No, ModalAnswer::No};
    EXPECT_FALSE(p.ChangePage(PagingPage::General));
    EXPECT_EQ(p.Page(), PagingPage::Configuration);
    EXPECT_FALSE(p.OK());
    EXPECT_EQ(shown(), (std::vector<std::string>{kPagingAbandonQuestion, kPagingAbandonQuestion}));
    // No answer is left in the queue, so the question is accepted this time: the page changes and
    // the pending mark is dropped.
    ASSERT_TRUE(p.ChangePage(PagingPage::General));
    EXPECT_FALSE(p.Mark(PagingMark::Settings));
    // Discards that question so the list checked after Cancel starts empty.
    shown();
    // No timeout was altered, but a completed Update is enough for the configuration to count as
    // changed.
    ASSERT_TRUE(p.UpdateTimeouts());
    // With the configuration changed, Cancel asks; No keeps the editor.
    messages_.answers = {ModalAnswer::No};
    EXPECT_FALSE(p.Cancel());
    EXPECT_EQ(shown(), std::vector<std::string>{kAbandonConfigurationQuestion});
    // The same question is accepted by default here, and the editor closes.
    EXPECT_TRUE(p.Cancel());
}

TEST_P(Paging, AGroupAllocatedToUsersIsNotDeletedAndColumnClicksSortTheLists) {
    exec("INSERT INTO Agent_Details (Agent_Unique_Ref, Login_Type, Login_Name) VALUES ('AGT900001', 'CNSLA', "
         "'OPERATOR')");
    // Ties 'Floor 1' to the operator inserted above; this row is what blocks the deletion.
    exec("INSERT INTO Directory_Group_Allocations (Allocation_Unique_Ref, Directory_Group_Unique_Ref, "
         "Group_Allocation_Type, Allocation_Ref) VALUES ('DGA900001', 'DGR900001', 'CNSLA', 'AGT900001')");
    TPagingMsg& p = open();
    ASSERT_TRUE(p.ChangePage(PagingPage::Groups));
    ASSERT_TRUE(p.SelectGroup(0));
    EXPECT_FALSE(p.DeleteGroup());
    // The user is asked first, and the allocation is checked only after the question is accepted,
    // so both boxes appear in this order.
    EXPECT_EQ(shown(),
              (std::vector<std::string>{"Are you sure you want to delete the selected Page Group?",
                                        "This page group is currently allocated to system users.\n\r"
                                        "Please remove page allocations before deleting this group."}));
    EXPECT_EQ(p.GroupRows().Count(), 1);
    ASSERT_TRUE(p.NewGroup());
    p.Group = {"annex", "Annex", 2};
    ASSERT_TRUE(p.UpdateGroup());
    // A new group goes to the end of the list until a column is sorted.
    EXPECT_EQ(captions(p.GroupRows()), (std::vector<std::string>{"Floor 1", "annex"}));
    // The sort ignores case: compared by character code, "Floor 1" would come before "annex",
    // since capitals have lower codes.
    p.SortGroupRows(p.GroupRows(), 0);
    EXPECT_EQ(captions(p.GroupRows()), (std::vector<std::string>{"annex", "Floor 1"}));
    // Column 1 is the region name, so 'Floor 1' in North comes before annex in South, the reverse
    // of the name order.
    p.SortGroupRows(p.GroupRows(), 1);
    EXPECT_EQ(captions(p.GroupRows(), 1), (std::vector<std::string>{"North", "South"}));
    // The column holds for the other list too.
    ASSERT_TRUE(p.ChangePage(PagingPage::GroupContacts));
    EXPECT_EQ(captions(p.ContactGroupRows()), (std::vector<std::string>{"Floor 1", "annex"}));
    ASSERT_TRUE(ok());
    // This order comes from the database and not from the grid. It expects capitals before small
    // letters, so it depends on a collation that compares by character code.
    EXPECT_EQ(
        rows("SELECT Directory_Group_Name FROM Directory_Groups WHERE Directory_Group_Type = 'PAGE' ORDER BY "
             "Directory_Group_Name"),
        (std::vector<std::string>{"Floor 1", "annex"}));
}

TEST_P(Paging, AClosedConfigurationDatabaseIsRefusedAtTheOpening) {
    selectDatabases("Closed");
    // Built directly and not through open(), which expects the opening to succeed and empties the
    // message list that is checked here.
    TPagingMsg p(context_);
    EXPECT_FALSE(p.FormInitialise());
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].rfind("A Configuration database has not been selected.", 0), 0u);
    EXPECT_EQ(p.Graph(), nullptr);
}

// engineName supplies the suffix of each test's name, so a failure shows which engine it came
// from.
INSTANTIATE_TEST_SUITE_P(Engines, Paging, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

} // namespace
} // namespace admin::testing
