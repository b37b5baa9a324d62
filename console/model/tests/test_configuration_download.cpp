// The configuration download against the simulated server: the pages and their start
// references, the order in which the directory's tables are asked for, the progress texts,
// filter items paged like the rest, and what the downloaded pages make of the model (contacts,
// numbers in the views through the console's group allocation, page groups, regions, page
// messages, hunt devices).
#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "call_model_fixture.h"
#include "cdssim/simulator.h"
#include "console/model/call_filters.h"
#include "console/model/configuration_download.h"
#include "console/model/contact_items.h"
#include "console/model/directory_contacts.h"
#include "console/model/directory_views.h"
#include "console/model/display_columns.h"
#include "console/model/download_lists.h"
#include "console/model/invoke_ids.h"
#include "console/model/monitored_devices.h"
#include "console/model/paging.h"
#include "console/model/park_devices.h"
#include "console/model/presence_calendar.h"
#include "console/model/runtime_events.h"
#include "console/model/server_queues.h"
#include "console/model/speed_dials.h"
#include "fakes/download_model.h"
#include "serverlink/records/field_io.h"
#include "serverlink/records/qdx_header.h"
#include "serverlink/records/qdx_requests.h"
#include "simulated_server.h"

namespace console::testing {
namespace {

namespace ctr = serverlink::qdxctr;

// One configuration request as the simulated server received it: the table, the reference the page
// starts at (empty for the first page) and the number of records wanted. The defaulted equality
// lets a test compare a whole series of pages with one list.
struct TableRequest {
    int32_t type;
    std::string start;
    int32_t count;
    bool operator==(const TableRequest&) const = default;
};

// Runs the console's download against a simulated server. The server's event makes the console
// take in a page, the page is queued on the runtime events object, and the test applies it by
// running the due events itself. What the console asked for is read back afterwards from the
// requests the server recorded.
class DownloadTest : public CallModelTest {
protected:
    void SetUp() override {
        CallModelTest::SetUp();
        MakeDownloadModel(context, &loop, false);
    }
    void TearDown() override {
        // The server stops first, so that no event reaches a model that is being taken apart.
        // After it go the objects that process events, then the lines in the list boxes, and then
        // the lists whose objects those lines point at. A new model object has to be put in before
        // whatever it points at.
        server.Stop();
        context.G_RuntimeEventsThread.reset();
        context.G_ConfigurationDownload.reset();
        for (WindowList list : kDirectoryListBoxes)
            lines(list).Clear();
        context.G_DownloadLists.reset();
        context.G_CallFilterList.reset();
        // The lines point at records of G_SpeedDialList, so the box is emptied before the list is
        // freed.
        lines(WindowList::SpeedDialListBox).Clear();
        context.G_SpeedDialList.reset();
        context.G_QueueIndex.reset();
        context.G_DirectoryViews.reset();
        context.G_ContactList.reset();
        context.G_ExternalSourceList.reset();
        context.G_InternalDeviceList.reset();
        context.G_InvokeIDs.reset();
        CallModelTest::TearDown();
    }
    void start(cdssim::TSite site) {
        // A failed ASSERT leaves just the function it stands in. This macro makes start() return
        // as well, and the tests wrap start() in it for the same reason.
        ASSERT_NO_FATAL_FAILURE(server.Start(
            context, loop,
            [this](int32_t number) {
                if (number == agent::kEventConfiguration)
                    context.G_ConfigurationDownload->ProcessConfigurationEvent();
            },
            &site));
    }
    // Runs the download until panel 2 says it is complete (the worker's step made here), for as
    // long as pages are still asked for: a download of thousands of entries takes many seconds
    // on loaded cores, and one page far less.
    bool download() {
        context.G_ConfigurationDownload->StartDownload();
        // The first function applies waiting pages and says whether the download is complete. The
        // second gives the measure of progress. It adds the requests the simulator no longer keeps
        // to those it does, so the sum goes on rising when old ones are dropped.
        return platform::testing::waitWhileMoving(
            [&] {
                // Nothing else applies the pages here: without this step the download would stand
                // still after the first ones.
                context.G_RuntimeEventsThread->RunDueEvents();
                return window.StatusPanelText(2) == kContactsDownloaded;
            },
            [&] { return server.sim->Received().size() + server.sim->DroppedReceived(); });
    }
    std::vector<TableRequest> requests() {
        std::vector<TableRequest> out;
        for (const cdssim::TReceivedRequest& r : server.sim->Received())
            if (r.Code == serverlink::qdxrequest::Configuration) {
                serverlink::TConfigurationReq q;
                // The server keeps the raw bytes of a request, so they are read back into the
                // record's fields before they can be compared.
                serverlink::readFixed(serverlink::TRecordReader(r.Bytes), q);
                out.push_back({q.TableType, q.StartReference, q.Count});
            }
        return out;
    }
    std::vector<TableRequest> requestsOf(int32_t type) {
        std::vector<TableRequest> out;
        for (const TableRequest& r : requests())
            if (r.type == type)
                out.push_back(r);
        return out;
    }

    SimulatedServer server;
};

TEST_F(DownloadTest, TwentyFiveHundredContactsComeInThreePagesAndTheDirectoryInItsOrder) {
    cdssim::TSite site = cdssim::parseSite(SimulatedServer::kSite);
    cdssim::addGeneratedContacts(site, 2500);
    ASSERT_NO_FATAL_FAILURE(start(std::move(site)));
    ASSERT_TRUE(download());

    // A next page starts one reference past the last one received: after C00001000 comes
    // C00001001. The third page brings 500 of the 1000 records asked for, and a page that is not
    // full ends the table, so there is no fourth request.
    EXPECT_EQ(requestsOf(ctr::QDXCTR_CONTACTDETAILS),
              (std::vector<TableRequest>{{ctr::QDXCTR_CONTACTDETAILS, "", 1000},
                                         {ctr::QDXCTR_CONTACTDETAILS, "C00001001", 1000},
                                         {ctr::QDXCTR_CONTACTDETAILS, "C00002001", 1000}}));
    EXPECT_EQ(context.G_ContactList->Count(), 2500);
    // The directory's tables, each asked for once its predecessors' last pages are in.
    std::vector<int32_t> order;
    // The later contact pages are skipped, since their table would otherwise appear three times in
    // the order.
    for (const TableRequest& r : requests())
        if (r.type != ctr::QDXCTR_CONTACTDETAILS || r.start.empty())
            order.push_back(r.type);
    const std::vector<int32_t> first = {ctr::QDXCTR_ENVIRONMENTPROPERTY,
                                        ctr::QDXCTR_DIRECTORYREGION,
                                        ctr::QDXCTR_MESSAGEGROUPS,
                                        ctr::QDXCTR_SPEEDDIALS,
                                        ctr::QDXCTR_NOTESKEYWORD,
                                        ctr::QDXCTR_FILTERITEM,
                                        ctr::QDXCTR_QUEUE,
                                        ctr::QDXCTR_EXTSOURCEDETAILS,
                                        ctr::QDXCTR_CONTACTPROPERTY,
                                        ctr::QDXCTR_HUNTDEVICE};
    ASSERT_GE(order.size(), first.size());
    // Only the beginning is compared; the directory's tables that follow are checked separately
    // below.
    EXPECT_EQ(std::vector<int32_t>(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(first.size())),
              first);
    std::vector<int32_t> directory;
    // Keeps just the tables named here, so a request for any other table between them does not
    // disturb the comparison.
    for (int32_t type : order)
        if (type == ctr::QDXCTR_EXTSOURCEMAPPING || type == ctr::QDXCTR_CONTACTDETAILS ||
            type == ctr::QDXCTR_CONTACTITEM || type == ctr::QDXCTR_CONTACTINFO ||
            type == ctr::QDXCTR_CONTACTNUMBERSINT || type == ctr::QDXCTR_DIRECTORYGROUP_DETAILS ||
            type == ctr::QDXCTR_DIRECTORYGROUP_NUMBERS || type == ctr::QDXCTR_DIRECTORYGROUP_ALLOCATIONS ||
            type == ctr::QDXCTR_CONTACTNUMBERSEXT)
            directory.push_back(type);
    EXPECT_EQ(directory, (std::vector<int32_t>{
                             ctr::QDXCTR_EXTSOURCEMAPPING, ctr::QDXCTR_CONTACTDETAILS,
                             ctr::QDXCTR_CONTACTITEM, ctr::QDXCTR_CONTACTINFO, ctr::QDXCTR_CONTACTNUMBERSINT,
                             ctr::QDXCTR_DIRECTORYGROUP_DETAILS, ctr::QDXCTR_DIRECTORYGROUP_NUMBERS,
                             ctr::QDXCTR_DIRECTORYGROUP_ALLOCATIONS, ctr::QDXCTR_CONTACTNUMBERSEXT}));
    // No presence service: nothing of it is asked for, and the bar is put away.
    EXPECT_TRUE(requestsOf(ctr::QDXCTR_PRESENCESTATUS).empty());
    EXPECT_FALSE(window.progress.visible);
    EXPECT_TRUE(window.statusBevelLowered[3]);
    // The raw string needs the delimiter x because its text contains a closing bracket followed by
    // a quote, which would end a plain raw string.
    EXPECT_TRUE(logged(
        R"x("EVT_Process_ConfigurationEnd","QDXGetConfigurationInfo(QDXCTR_CONTACTDETAILS,C00001001,1000)")x"));
}

// Where every internal number is a busy lamp, the internal view shares the busy-lamp view's
// lists page after page; a change to either view leaves the other as it was.
TEST_F(DownloadTest, TheInternalViewSharesTheBusyLampViewsListsUntilOneOfThemChanges) {
    context.G_Operator_Registry->NoOfRecordsPerConfigRequest = 4; // eleven numbers in three pages
    cdssim::TSite site = cdssim::parseSite(SimulatedServer::kSite);
    cdssim::addGeneratedDirectory(site, 11, "C1");
    ASSERT_NO_FATAL_FAILURE(start(std::move(site)));
    ASSERT_TRUE(download());
    // Pages of 4, 4 and 3 records; the third is not full and ends the table.
    EXPECT_EQ(requestsOf(ctr::QDXCTR_CONTACTNUMBERSINT).size(), 3u);
    TDirectoryViews& own = *context.G_DirectoryViews;
    ASSERT_EQ(own.BusyLampView.Count(), 11);
    EXPECT_TRUE(own.InternalView.SameListsAs(own.BusyLampView));
    // Copies the keys and object pointers of all the lists of a view: its own entries, the number
    // index, the keyword lists and one list for each column. A copy is needed because two views
    // that share their lists would compare equal whatever happened to them.
    const auto entriesOf = [](TContactSortList& view) {
        std::vector<TCustomSearchList*> lists = {&view,
                                                 &view.NumberIndex,
                                                 &view.FirstNameKeywords,
                                                 &view.LastNameKeywords,
                                                 &view.DepartmentKeywords,
                                                 &view.Keywords};
        for (int column = 0; column < kColumnCount; ++column)
            lists.push_back(view.ColumnList(column));
        std::vector<std::vector<std::pair<std::string, TObject*>>> all;
        for (TCustomSearchList* list : lists) {
            all.emplace_back();
            // A column without a list leaves an empty entry, so the positions of the remaining
            // columns still match between two views.
            for (int i = 0; list && i < list->Count(); ++i)
                all.back().emplace_back(list->Key(i), list->GetObject(i));
        }
        return all;
    };
    // Taken before either view changes, as the state the busy-lamp view has to keep.
    const auto before = entriesOf(own.BusyLampView);
    EXPECT_EQ(entriesOf(own.InternalView), before);
    EXPECT_EQ(own.BusyLampView.ColumnList(1)->Count(), 11);

    TDisplayObject* line = own.InternalView.ObjectAs<TDisplayObject>(7);
    // The internal view still shares its lists here, so it has to get lists of its own before the
    // line is taken out. Otherwise the line would vanish from the busy-lamp view too. The line is
    // still read afterwards: a view points at its lines and does not free them.
    own.InternalView.RemoveDisplayObject(line);
    EXPECT_FALSE(own.InternalView.SameListsAs(own.BusyLampView));
    EXPECT_EQ(own.InternalView.IndexOf(line->PhoneRef), -1);
    EXPECT_EQ(own.InternalView.ColumnList(1)->IndexOfObject(line), -1);
    EXPECT_EQ(entriesOf(own.BusyLampView), before) << "the busy-lamp view keeps the line";
    // A line at another position than the one removed above, so both views end with 10 lines and
    // yet differ in their entries.
    own.BusyLampView.RemoveDisplayObject(own.BusyLampView.ObjectAs<TDisplayObject>(3));
    EXPECT_EQ(own.InternalView.Count(), 10);
    EXPECT_EQ(own.BusyLampView.Count(), 10);
    EXPECT_NE(entriesOf(own.InternalView), entriesOf(own.BusyLampView));
}

TEST_F(DownloadTest, ATableOfExactlyOnePageCostsOneMoreRequestAndFilterItemsArePaged) {
    context.G_Operator_Registry->NoOfRecordsPerConfigRequest = 2;
    cdssim::TSite site = cdssim::parseSite(R"({
        "users": [{"name": "op1", "password": "pw", "reference": "C1", "fullName": "Operator One"}],
        "filterItems": [{"reference": "F1", "filter": "X1"}, {"reference": "F2", "filter": "X1"},
                        {"reference": "F3", "filter": "X2"}],
        "regions": [{"reference": "R1", "name": "North"}, {"reference": "R2", "name": "South"}]
    })");
    ASSERT_NO_FATAL_FAILURE(start(std::move(site)));
    ASSERT_TRUE(download());
    // F1 and F2 fill the first page, so a second one is asked for from F3 on. It brings one
    // record, which ends the table.
    EXPECT_EQ(
        requestsOf(ctr::QDXCTR_FILTERITEM),
        (std::vector<TableRequest>{{ctr::QDXCTR_FILTERITEM, "", 2}, {ctr::QDXCTR_FILTERITEM, "F3", 2}}));
    // R1 and R2 fill the page exactly. The console cannot tell that nothing follows, so it asks
    // once more from R3, a reference the site does not have, and the empty page ends the table.
    EXPECT_EQ(requestsOf(ctr::QDXCTR_DIRECTORYREGION),
              (std::vector<TableRequest>{{ctr::QDXCTR_DIRECTORYREGION, "", 2},
                                         {ctr::QDXCTR_DIRECTORYREGION, "R3", 2}}));
    ASSERT_NE(context.G_RegionList->Find("R2"), nullptr);
    EXPECT_EQ(context.G_RegionList->Find("R2")->RegionName, "South");
}

TEST_F(DownloadTest, TheDownloadedDirectoryFillsTheModel) {
    // Records that belong together are mixed with some that do not fit: contact C99 and queue Q09
    // do not exist, and OTHER is another console. Most checks below count on such a record being
    // left out, so a change to the site can alter several of the expected counts.
    cdssim::TSite site = cdssim::parseSite(R"({
        "users": [{"name": "op1", "password": "pw", "reference": "C1", "fullName": "Operator One"}],
        "extSources": [{"reference": "S1", "description": "Staff", "access": "R"}],
        "queues": [{"reference": "Q01", "name": "Sales"}],
        "queueOverflows": [{"queue": "Q01", "key": "K1", "destination": "2000"}, {"queue": "Q09", "key": "K2"}],
        "notesKeywords": [{"reference": "K01", "keyword": "VIP"}],
        "contactInformation": [{"reference": "I01", "contact": "C01", "information": "Mornings only"},
                               {"reference": "I09", "contact": "C99", "information": "Nobody"}],
        "filterItems": [{"reference": "F1", "filter": "X", "third": "X1", "description": "Sales calls"}],
        "contacts": [{"reference": "C01", "type": 1, "sourceReference": "S1"}, {"reference": "C02", "type": 1},
                     {"reference": "C03", "type": 2}, {"reference": "C04", "type": 1, "ruleReference": "RULE1"}],
        "numbers": [{"reference": "N01", "contact": "C01", "number": "2001", "type": "INTNL"},
                    {"reference": "N02", "contact": "C02", "number": "2002", "type": "INTNL"},
                    {"reference": "N03", "contact": "C03", "number": "0207946000", "type": "BUSN1"},
                    {"reference": "N09", "contact": "C99", "number": "2009", "type": "INTNL"}],
        "directoryGroups": [{"reference": "G01", "name": "default", "type": "BLF"},
                            {"reference": "G02", "name": "Lobby", "type": "page", "location": "R1"}],
        "directoryGroupNumbers": [{"reference": "D01", "group": "G01", "number": "N01", "busyLamp": "y"},
                                  {"reference": "D02", "group": "G01", "number": "N02", "busyLamp": "N"},
                                  {"reference": "D09", "group": "G01", "number": "N09", "busyLamp": "Y"}],
        "directoryGroupAllocations": [{"reference": "L01", "group": "G01", "kind": "CNSLA", "target": "C1"},
                                      {"reference": "L02", "group": "G01", "kind": "CNSLA", "target": "OTHER"},
                                      {"reference": "L03", "group": "G02", "kind": "CNSLA", "target": "C1"},
                                      {"reference": "L04", "group": "G01", "kind": "CFLTR", "target": "X1"},
                                      {"reference": "L05", "group": "G01", "kind": "CFLTR", "target": "X9"}],
        "regions": [{"reference": "R1", "name": "North"}],
        "speedDials": [{"reference": "S01", "owner": "C1", "number": "100", "name": "Zoe"},
                       {"reference": "S02", "number": "200", "name": "Adam"},
                       {"reference": "S03", "owner": "OTHER", "number": "300", "name": "Mia"},
                       {"reference": "S04", "owner": "C1", "number": "400", "name": "Kim"}],
        "messageGroups": [{"reference": "M01", "category": "REQ", "sequence": 2, "displayName": "Call me",
                           "items": [{"reference": "I2", "sequence": 2, "displayName": "Urgent"},
                                     {"reference": "I1", "sequence": 1, "displayName": "Normal"}]},
                          {"reference": "M02", "category": "INFO", "sequence": 1}],
        "huntDevices": [{"reference": "H01", "device": "3001", "kind": 5},
                        {"reference": "H02", "device": "3002", "kind": 6, "resourceGroup": "RG1"},
                        {"reference": "H03", "device": "3003", "kind": 7, "resourceGroup": "RG2"}]
    })");
    // Overflow rows are attached to queues found in this index, so Q01 is put in before the
    // download starts. Q09 stays unknown, and its row has nowhere to go.
    context.G_QueueIndex = std::make_unique<TQueueLocationSearchList>();
    auto queue = std::make_unique<TQDXQueue>();
    queue->QueueRef = "Q01";
    context.G_QueueIndex->AddQueue(std::move(queue));
    ASSERT_NO_FATAL_FAILURE(start(std::move(site)));
    // The allocations and speed dials are chosen by this reference; with another one the
    // expectations below would not hold.
    ASSERT_EQ(server.agent->P().ClientReference, "C1");
    ASSERT_TRUE(download());

    // A contact with a read-only rule is counted but not made.
    EXPECT_EQ(context.G_ContactList->Count(), 3);
    EXPECT_EQ(context.G_ContactList->FindContact("C04"), nullptr);
    TDownloadLists& l = *context.G_DownloadLists;
    // The group named "default" is the one that becomes the default group.
    ASSERT_NE(l.DirectoryGroups.DefaultGroup, nullptr);
    EXPECT_EQ(l.DirectoryGroups.DefaultGroup->GroupRef, "G01");
    // The number without its contact is dropped, and so is its group entry.
    EXPECT_EQ(l.NumberIndex.Count(), 3);
    EXPECT_EQ(l.GroupNumbers.Count(), 2);
    // Only this console's allocation is kept.
    EXPECT_EQ(l.ConsoleAllocations.Count(), 1);
    EXPECT_EQ(l.Allocations.Find("L02"), nullptr);
    TDirectoryViews& dirViews = *context.G_DirectoryViews;
    // The lamp flag counts in lower case as well: N01 has "y" and is a busy lamp, N02 has "N" and
    // is shown in the internal view alone. N03 is a business number and makes up the external
    // view.
    EXPECT_EQ(dirViews.BusyLampView.Count(), 1);
    EXPECT_GE(dirViews.BusyLampView.IndexOf("N01"), 0);
    EXPECT_EQ(dirViews.InternalView.Count(), 2);
    EXPECT_EQ(dirViews.ExternalView.Count(), 1);
    EXPECT_EQ(lines(WindowList::ExternalNumbersList).Count(), 1);
    EXPECT_EQ(lines(WindowList::InternalDirectoryListBox).Count(), 2);
    EXPECT_EQ(lines(WindowList::BusyLampList).Count(), 1);
    // Information, overflows of known queues, notes keywords.
    ASSERT_NE(context.G_ContactList->FindContact("C01")->Info, nullptr);
    ASSERT_EQ(context.G_ContactList->FindContact("C01")->Info->Count(), 1);
    EXPECT_EQ(context.G_ContactList->FindContact("C02")->Info, nullptr) << "made when an item comes";
    EXPECT_EQ(context.G_ContactList->FindContact("C01")->Info->At(0)->FirstText, "Mornings only");
    // I09 belongs to the unknown contact C99 and is not kept.
    EXPECT_EQ(context.G_ContactList->InfoIndex.Count(), 1);
    ASSERT_EQ(context.G_QueueIndex->Find("Q01")->Overflows.Count(), 1);
    EXPECT_EQ(context.G_QueueIndex->Find("Q01")->Overflows.At(0)->Destination, "2000");
    ASSERT_EQ(context.G_NotesKeywordList.size(), 1u);
    EXPECT_EQ(context.G_NotesKeywordList[0].Reference, "K01");
    EXPECT_EQ(context.G_NotesKeywordList[0].Keyword, "VIP");
    // The contact knows its source; the groups of a call filter fill its views, and a filter the
    // download did not bring is made for its allocation.
    EXPECT_EQ(context.G_ContactList->FindContact("C01")->Source, context.G_ExternalSourceList->Find("S1"));
    ASSERT_NE(context.G_CallFilterList, nullptr);
    // The filter is found under the text of its third field, X1, and not under its reference F1.
    // The allocations name their filter by the same text.
    TCallFilter* sales = context.G_CallFilterList->Find("X1");
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(sales->Name(), "Sales calls");
    // Group G01 reaches this filter through L04 and brings N01 and N02, of which N01 alone is a
    // busy lamp.
    EXPECT_EQ(sales->InternalView->Count(), 2);
    EXPECT_EQ(sales->BusyLampView->Count(), 1);
    ASSERT_NE(context.G_CallFilterList->Find("X9"), nullptr);
    EXPECT_EQ(context.G_CallFilterList->Find("X9")->InternalView->Count(), 2);
    // The page group is in its region and allocated to this console; it is no directory group.
    EXPECT_EQ(l.DirectoryGroups.Find("G02"), nullptr);
    TPageGroup* lobby = context.G_PageGroupList->Find("G02");
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->Location(), context.G_RegionList->Find("R1"));
    EXPECT_GE(context.G_ConsolePageGroupList->IndexOf("G02"), 0);
    // Only the "REQ" message group is a page message, its items in display order.
    ASSERT_EQ(context.G_PageMessageList->Count(), 1);
    TPageMessage* m = context.G_PageMessageList->Find("M01");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->Items.Count(), 2);
    // The site lists I2 before I1, so this order can only come from the sequence numbers.
    EXPECT_EQ(m->Items.InOrder(0)->DisplayName, "Normal");
    EXPECT_EQ(m->Items.InOrder(1)->DisplayName, "Urgent");
    // Speed dials of this console and of none, in the list box in name order; another
    // console's never come. One re-assigned to another console goes, one renamed moves.
    auto speedDialNames = [&] {
        // Reads the names from the box line by line, so the order compared is the one the operator
        // sees.
        std::vector<std::string> names;
        for (int i = 0; i < lines(WindowList::SpeedDialListBox).Count(); ++i)
            names.push_back(
                dynamic_cast<TSpeedDialLine*>(lines(WindowList::SpeedDialListBox).Line(i))->SpeedDial->Name);
        return names;
    };
    EXPECT_EQ(speedDialNames(), (std::vector<std::string>{"Adam", "Kim", "Zoe"}));
    // A second page of speed dials, queued directly without the server. S01 now belongs to another
    // console, and S02 changes from "Adam" to "Max", which moves it from the front of the box to
    // its end.
    auto speedDials = std::make_unique<TRecordList<serverlink::TQDXSpeedDials>>();
    auto moved = std::make_unique<serverlink::TQDXSpeedDials>();
    moved->SpeedDialReference = "S01";
    moved->OwnerReference = "OTHER";
    speedDials->Records.push_back(std::move(moved));
    auto renamed = std::make_unique<serverlink::TQDXSpeedDials>();
    renamed->SpeedDialReference = "S02";
    // Text1 is the number and Text2 the name. No owner is set, so the speed dial still belongs to
    // no particular console.
    renamed->Text1 = "200";
    renamed->Text2 = "Max";
    speedDials->Records.push_back(std::move(renamed));
    context.G_RuntimeEventsThread->AddOfflineEvent(std::move(speedDials), TRuntimeEventType::retSpeedDials,
                                                   0);
    ASSERT_TRUE(SimulatedServer::Until([&] {
        context.G_RuntimeEventsThread->RunDueEvents();
        return context.G_SpeedDialList->Find("S01") == nullptr;
    }));
    EXPECT_EQ(speedDialNames(), (std::vector<std::string>{"Kim", "Max"}));
    EXPECT_EQ(context.G_SpeedDialList->Find("S01"), nullptr);
    // Kind 5 is kept, the park device of a device the console does not know is not made, the
    // voice-mail device is.
    EXPECT_GE(l.Kind5Devices.IndexOf("3001"), 0);
    EXPECT_EQ(context.G_ParkDeviceList->Count(), 0);
    TInternalDevice* voiceMail = context.G_InternalDeviceList->Find("3003");
    ASSERT_NE(voiceMail, nullptr);
    EXPECT_TRUE(voiceMail->VoiceMailDevice);
    EXPECT_EQ(voiceMail->ResourceGroupRef(), "RG2");
}

TEST_F(DownloadTest, WithPresenceTheOperatorsStatusesComeAndContactStatusesAfterTheNumbers) {
    context.G_LocalEnvironment = std::make_unique<TLocalEnvironment>();
    // Set before the download starts, because this flag decides whether the presence tables are
    // asked for at all.
    context.G_LocalEnvironment->PresenceServiceActive = true;
    cdssim::TSite site = cdssim::parseSite(R"({
        "users": [{"name": "op1", "password": "pw", "reference": "C1", "fullName": "Operator One"}],
        "presenceStatuses": [{"reference": "P1", "type": "user", "sequence": 2, "displayName": "Away"},
                             {"reference": "P2", "type": "SYSTEM", "sequence": 1, "displayName": "Hidden"},
                             {"reference": "P3", "type": "USER", "sequence": 1, "displayName": "Available"}]
    })");
    ASSERT_NO_FATAL_FAILURE(start(std::move(site)));
    ASSERT_TRUE(download());
    // The status panel reports the end of the download when the contacts and numbers are in. The
    // contact statuses are asked for after the external numbers, so their request may still be on
    // its way and needs a wait of its own.
    ASSERT_TRUE(SimulatedServer::Until([&] { return !requestsOf(ctr::QDXCTR_CONTACTSTATUS).empty(); }));
    std::vector<int32_t> order;
    for (const TableRequest& r : requests())
        if (r.type == ctr::QDXCTR_PRESENCESTATUS || r.type == ctr::QDXCTR_CONTACTNUMBERSEXT ||
            r.type == ctr::QDXCTR_CONTACTSTATUS)
            order.push_back(r.type);
    EXPECT_EQ(order, (std::vector<int32_t>{ctr::QDXCTR_PRESENCESTATUS, ctr::QDXCTR_CONTACTNUMBERSEXT,
                                           ctr::QDXCTR_CONTACTSTATUS}));
    auto& statuses = context.G_DownloadLists->PresenceStatuses;
    // P2 has the type SYSTEM and is left out. P1 and P3 are both kept, although one is written
    // "user" and the other "USER".
    ASSERT_EQ(statuses.Count(), 2);
    EXPECT_EQ(statuses.InOrder(0)->DisplayName, "Available");
    EXPECT_EQ(statuses.InOrder(1)->DisplayName, "Away");
    // The TearDown of this fixture does not reset the environment, so the test does it.
    context.G_LocalEnvironment.reset();
}

TEST_F(DownloadTest, ContactStatusesAndCalendarProfilesWithMeetingsReachTheContacts) {
    context.G_LocalEnvironment = std::make_unique<TLocalEnvironment>();
    context.G_LocalEnvironment->PresenceServiceActive = true;
    // The second flag brings the calendar profiles and meetings, as the first brings the presence
    // tables.
    context.G_LocalEnvironment->ExchangeServiceActive = true;
    cdssim::TSite site = cdssim::parseSite(R"({
        "users": [{"name": "op1", "password": "pw", "reference": "C1", "fullName": "Operator One"}],
        "contacts": [{"reference": "C01", "type": 1}, {"reference": "C02", "type": 1}, {"reference": "C03", "type": 1},
                     {"reference": "C04", "type": 1}],
        "numbers": [{"reference": "N01", "contact": "C01", "number": "2001", "type": "INTNL"},
                    {"reference": "N02", "contact": "C02", "number": "2002", "type": "INTNL"},
                    {"reference": "N03", "contact": "C03", "number": "2003", "type": "INTNL"},
                    {"reference": "N04", "contact": "C04", "number": "2004", "type": "INTNL"}],
        "contactProperties": [{"reference": "PR1", "name": "EMAIL"}, {"reference": "PR2", "name": "LAST_NAME"}],
        "contactItems": [{"reference": "E01", "contact": "C01", "property": "PR1", "value": "ann@example.org"},
                         {"reference": "E03", "contact": "C03", "property": "PR1", "value": "Ann@Example.org"},
                         {"reference": "L03", "contact": "C03", "property": "PR2", "value": "Archer"},
                         {"reference": "E04", "contact": "C04", "property": "PR1", "value": "ann@example.org.uk"}],
        "directoryGroups": [{"reference": "G01", "name": "default", "type": "BLF"}],
        "directoryGroupNumbers": [{"reference": "D01", "group": "G01", "number": "N01"},
                                  {"reference": "D02", "group": "G01", "number": "N02"},
                                  {"reference": "D03", "group": "G01", "number": "N03"},
                                  {"reference": "D04", "group": "G01", "number": "N04"}],
        "directoryGroupAllocations": [{"reference": "L01", "group": "G01", "kind": "CNSLA", "target": "C1"}],
        "presenceStatuses": [{"reference": "P1", "type": "USER", "sequence": 1, "displayName": "Away"}],
        "contactStatuses": [{"reference": "CS1", "contact": "C01", "status": "P1", "type": "USER"},
                            {"reference": "CS2", "contact": "C01", "status": "P1", "type": "USER",
                             "created": 46000.25, "notes": "Back at two", "unavailable": true,
                             "expiry": 46001.75, "redirect": "2002"},
                            {"reference": "CS9", "contact": "C99", "status": "P1", "type": "USER"}],
        "calendarProfiles": [{"reference": "X1", "name": "Ann", "email": "ANN@example.org", "free": true}],
        "calendarMeetings": [{"reference": "M1", "subject": "Review", "location": "Room 4", "busyStatus": 2,
                              "start": 46000.5, "end": 46000.5625, "recurring": true,
                              "recurrence": "Every Monday"}],
        "calendarProfileMeetings": [{"meeting": "M1", "profile": "X1", "response": "R", "current": true},
                                    {"meeting": "M9", "profile": "X1"}]
    })");
    ASSERT_NO_FATAL_FAILURE(start(std::move(site)));
    ASSERT_TRUE(download());
    TContactDetails* ann = context.G_ContactList->FindContact("C01");
    ASSERT_NE(ann, nullptr);
    // Statuses, profiles and meetings arrive after the panel has reported completion, when
    // download() no longer applies pages. The events are therefore run here until all three have
    // reached the contact.
    ASSERT_TRUE(SimulatedServer::Until([&] {
        context.G_RuntimeEventsThread->RunDueEvents();
        return ann->ContactStatus && ann->Profile && ann->Profile->Meetings.Count() > 0;
    }));
    // A page is applied from its last row: the contact keeps that state and ignores the other.
    TDSKContactStatus* state = ann->ContactStatus;
    EXPECT_EQ(state->ContactStatusRef, "CS2");
    // The name is not in the status row. It comes from presence status P1, to which the row
    // refers.
    EXPECT_EQ(state->GetPresenceName(), "Away");
    EXPECT_TRUE(state->DoNotDisturb);
    EXPECT_EQ(state->CreationTime, 46000.25);
    EXPECT_EQ(state->Notes, "Back at two");
    EXPECT_EQ(state->Expiry, 46001.75);
    EXPECT_EQ(state->RedirectNumber(), "2002");
    // From the last row on: CS9 names the unknown contact C99 and is dropped, CS2 is taken, and
    // CS1 finds the contact already has a state. One status is left, and P1 refers back to that
    // one.
    EXPECT_EQ(context.G_DownloadLists->ContactStatuses.Count(), 1);
    EXPECT_EQ(context.G_DownloadLists->PresenceStatuses.Find("P1")->ContactStatuses.Count(), 1);
    // The profile links the contacts by their e-mail address whatever the case, a named one (its
    // key goes on past the address) too, but not a longer address; the meeting of an unknown
    // reference is dropped.
    TProfile* profile = ann->Profile;
    EXPECT_EQ(profile->ProfileRef, "X1");
    EXPECT_TRUE(profile->Free);
    EXPECT_GE(profile->Contacts.IndexOfObject(ann), 0);
    EXPECT_EQ(context.G_ContactList->FindContact("C03")->Profile, profile);
    EXPECT_EQ(context.G_ContactList->FindContact("C02")->Profile, nullptr);
    EXPECT_EQ(context.G_ContactList->FindContact("C04")->Profile, nullptr);
    ASSERT_EQ(profile->Meetings.Count(), 1);
    // The mark for the current meeting comes with the row that links meeting and profile, not with
    // the meeting.
    TMeeting* meeting = profile->Meetings.GetCurrentMeeting();
    ASSERT_NE(meeting, nullptr);
    EXPECT_EQ(meeting->GetBusyStatusText(), "Busy");
    // Times are day numbers whose fraction is the time of day: .5 is 12:00, and .5625 times 24
    // hours is 13.5 hours, hence 13:30.
    EXPECT_EQ(meeting->GetTimeText(), "12:00 - 13:30");
    EXPECT_EQ(meeting->Subject, "Review");
    EXPECT_EQ(meeting->Location, "Room 4");
    EXPECT_TRUE(meeting->Recurring);
    EXPECT_EQ(meeting->RecurrencePattern, "Every Monday");
    // The response is kept in the link between profile and meeting, because one meeting can have a
    // different response for each profile.
    EXPECT_EQ(profile->Meetings.ObjectAs<TProfileMeeting>(0)->GetResponseText(), "Required");
    EXPECT_EQ(meeting->ProfileMeetings.Count(), 1);
    // These hold links to the contacts, so they go before TearDown frees the contact list.
    context.G_DownloadLists.reset();
    context.G_ProfilesList.reset();
    context.G_LocalEnvironment.reset();
}

// A re-read group entry turns its line's busy lamp on or off: the line joins or leaves its
// device (a device nothing holds any more goes) and the busy-lamp view. The contact keeps the
// further texts of its record, and a downloaded property is linked to its field's column.
TEST_F(DownloadTest, ReReadGroupEntriesTurnBusyLampsOnAndOff) {
    // Both column lists are in place before the download, since a property that arrives is looked
    // up in them by its field name.
    context.G_DisplayNamesList = std::make_unique<TDisplayColumnList>(true);
    context.G_DisplayNamesList->AddColumn(new TDisplayColumn(0, true, true, "", "FIRST_NAME", "First Name"));
    context.G_DisplayNoNamesList = std::make_unique<TDisplayColumnList>(true);
    context.G_DisplayNoNamesList->AddColumn(new TDisplayColumn(6, true, true, "", "MOBLE", "Mobile"));
    cdssim::TSite site = cdssim::parseSite(R"({
        "users": [{"name": "op1", "password": "pw", "reference": "C1", "fullName": "Operator One"}],
        "contactProperties": [{"reference": "P1", "name": "first_name"}, {"reference": "P2", "name": "Moble"}],
        "contacts": [{"reference": "C01", "type": 1, "category": "STAFF", "sourceIdentifier": "E17"},
                     {"reference": "C02", "type": 1}],
        "numbers": [{"reference": "N01", "contact": "C01", "number": "2001", "type": "INTNL"},
                    {"reference": "N02", "contact": "C02", "number": "2002", "type": "INTNL"}],
        "directoryGroups": [{"reference": "G01", "name": "default", "type": "BLF"}],
        "directoryGroupNumbers": [{"reference": "D01", "group": "G01", "number": "N01", "busyLamp": "Y"},
                                  {"reference": "D02", "group": "G01", "number": "N02", "busyLamp": "N"}],
        "directoryGroupAllocations": [{"reference": "L01", "group": "G01", "kind": "CNSLA", "target": "C1"}]
    })");
    ASSERT_NO_FATAL_FAILURE(start(std::move(site)));
    ASSERT_TRUE(download());
    TContactDetails* first = context.G_ContactList->FindContact("C01");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Category(), "STAFF");
    EXPECT_EQ(first->SourceIdentifier(), "E17");
    // Names are matched whatever the case: "first_name" meets the column FIRST_NAME and "Moble"
    // meets MOBLE. The spelling without the i has to be the same on both sides.
    EXPECT_EQ(context.G_DisplayNamesList->Items(0)->PropertyRef, "P1");
    EXPECT_EQ(context.G_DisplayNoNamesList->Items(0)->PropertyRef, "P2");

    TDirectoryViews& dirViews = *context.G_DirectoryViews;
    // The contact keeps its lines under the reference of the number, not under the number itself.
    TDisplayObject* one = first->DisplayObjects.Find("N01");
    TDisplayObject* two = context.G_ContactList->FindContact("C02")->DisplayObjects.Find("N02");
    ASSERT_TRUE(one && two);
    ASSERT_TRUE(one->Monitored);
    ASSERT_NE(context.G_InternalDeviceList->Find("2001"), nullptr);
    EXPECT_FALSE(two->Monitored);
    // Without a busy lamp no device is made for the line's number.
    EXPECT_EQ(context.G_InternalDeviceList->Find("2002"), nullptr);

    auto entry = [](const char* reference, const char* number, const char* lamp) {
        auto r = std::make_unique<serverlink::TQDXDirectoryGroupNumber>();
        r->GroupNumberReference = reference;
        r->GroupReference = "G01";
        r->NumberReference = number;
        r->BusyLampFlag = lamp;
        return r;
    };
    // Swaps the two flags in one page: D01 goes from "Y" to "N" and D02 from "N" to "Y". The
    // references are those already downloaded, so the entries are changed and not added.
    auto page = std::make_unique<TRecordList<serverlink::TQDXDirectoryGroupNumber>>();
    page->Records.push_back(entry("D01", "N01", "N"));
    page->Records.push_back(entry("D02", "N02", "Y"));
    // Puts the page where a downloaded one would arrive, so the same processing runs without a
    // request to the server.
    context.G_RuntimeEventsThread->AddOfflineEvent(std::move(page), TRuntimeEventType::retDirGroupNo, 0);
    // Waits for the change made by the second row; the first row of the page has been applied by
    // then.
    ASSERT_TRUE(SimulatedServer::Until([&] {
        context.G_RuntimeEventsThread->RunDueEvents();
        return two->Monitored;
    }));
    EXPECT_FALSE(one->Monitored);
    // The line lives on without a device. It was the last one device 2001 had, so that device is
    // gone from the list.
    EXPECT_EQ(one->Details, nullptr);
    EXPECT_EQ(context.G_InternalDeviceList->Find("2001"), nullptr);
    TInternalDevice* device = context.G_InternalDeviceList->Find("2002");
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(two->Details, device);
    // The link runs both ways: the line points at its device, and the device lists this line and
    // no other.
    EXPECT_EQ(device->DisplayObjects.vector(), std::vector<TDisplayObject*>{two});
    EXPECT_LT(dirViews.BusyLampView.IndexOf("N01"), 0);
    EXPECT_GE(dirViews.BusyLampView.IndexOf("N02"), 0);
}

// Busy-lamp groups of 1 to 40 members, whose lines are made in an order unrelated to their names
// (and so lie in memory in no name order), some with the same last name or the same two names:
// after each batch every list box holds its view's sort-column list, in the order of the last
// name, then the first name, then the number's reference.
TEST_F(DownloadTest, BusyLampGroupsOfAnySizeShowTheirViewsOrderAfterEachBatch) {
    // Seven last and five first names make 35 pairs for 106 members, so some members are certain
    // to share both names and are then ordered by their number's reference.
    const char* const lasts[] = {"Patel", "Okafor", "Brennan", "Dawson", "Iqbal", "Khan", "Underwood"};
    const char* const firsts[] = {"Alice", "Ben", "Chloe", "Daniel", "Harry"};
    const int sizes[] = {1, 2, 4, 12, 14, 16, 17, 40};
    // The fixed seed gives the same names on each run, so a failure can be repeated.
    std::mt19937 random(102);
    std::string contacts, items, numbers, groups, entries, allocations;
    // Runs on through all the groups, so a reference is never used twice. It ends at 106, the sum
    // of the sizes.
    int member = 0;
    for (size_t g = 0; g < std::size(sizes); ++g) {
        const std::string group = "G" + std::to_string(g + 1);
        groups += std::string(groups.empty() ? "" : ",") + R"({"reference": ")" + group +
                  R"(", "name": "Lamps )" + group + R"(", "type": "BLF"})";
        allocations += std::string(allocations.empty() ? "" : ",") + R"({"reference": "L)" +
                       std::to_string(g + 1) + R"(", "group": ")" + group +
                       R"(", "kind": "CNSLA", "target": "C1"})";
        for (int i = 0; i < sizes[g]; ++i) {
            const std::string n = std::to_string(++member), c = "C" + n;
            // Only the very first member goes without a comma; the lists continue from one group
            // to the next.
            const std::string sep = member == 1 ? "" : ",";
            contacts += sep + R"({"reference": ")" + c + R"(", "type": 1})";
            // Two items for a member: F with the first name under property P1, and A with the last
            // name under P2.
            items += sep + R"({"reference": "F)" + n + R"(", "contact": ")" + c +
                     R"(", "property": "P1", "value": ")" + firsts[random() % std::size(firsts)] +
                     R"("}, {"reference": "A)" + n + R"(", "contact": ")" + c +
                     R"(", "property": "P2", "value": ")" + lasts[random() % std::size(lasts)] + R"("})";
            numbers += sep + R"({"reference": "N)" + n + R"(", "contact": ")" + c + R"(", "number": ")" +
                       std::to_string(3000 + member) + R"(", "type": "INTNL"})";
            entries += sep + R"({"reference": "D)" + n + R"(", "group": ")" + group + R"(", "number": "N)" +
                       n + R"(", "busyLamp": "Y"})";
        }
    }
    cdssim::TSite site = cdssim::parseSite(
        R"({"users": [{"name": "op1", "password": "pw", "reference": "C1", "fullName": "Operator One"}],
            "contactProperties": [{"reference": "P1", "name": "FIRST_NAME"}, {"reference": "P2", "name": "LAST_NAME"}],
            "contacts": [)" +
        contacts + R"(], "contactItems": [)" + items + R"(], "numbers": [)" + numbers +
        R"(], "directoryGroups": [)" + groups + R"(], "directoryGroupNumbers": [)" + entries +
        R"(], "directoryGroupAllocations": [)" + allocations + "]}");
    ASSERT_NO_FATAL_FAILURE(start(std::move(site)));
    TDirectoryViews& views = *context.G_DirectoryViews;
    // Collects the objects behind the lines of a box from top to bottom, so they can be compared
    // by identity with the entries of a view.
    const auto objectsOf = [this](WindowList listBox) {
        std::vector<const TObject*> shown;
        for (int i = 0; i < lines(listBox).Count(); ++i)
            shown.push_back(static_cast<TDirectoryLine*>(lines(listBox).Line(i))->Object);
        return shown;
    };
    int batches = 0;
    // Started here and not through download(), because the boxes are to be checked after each
    // batch and not just at the end.
    context.G_ConfigurationDownload->StartDownload();
    ASSERT_TRUE(SimulatedServer::Until([&] {
        context.G_RuntimeEventsThread->RunDueEvents();
        ++batches;
        for (WindowList listBox : kDirectoryListBoxes) {
            // Tells which view the box shows at the moment and by which column it is sorted; that
            // column's list is the order the box must have.
            TDirectoryViews::Shown& shown = views.ShownIn(listBox);
            std::vector<const TObject*> column;
            const TCustomSearchList* list = shown.View->ColumnList(shown.SortColumn);
            for (int i = 0; i < list->Count(); ++i)
                column.push_back(list->GetObject(i));
            // A group of more than a batch refills the box in a step of its own; until then the
            // box holds the lines it had, in the column's order.
            const std::vector<const TObject*> boxed = objectsOf(listBox);
            // With equal sizes the box must match the column line for line. Otherwise it may lack
            // lines, but those it has must follow the column's order.
            if (boxed.size() == column.size())
                EXPECT_EQ(boxed, column) << "list box " << static_cast<int>(listBox) << ", batch " << batches;
            else
                EXPECT_TRUE(std::includes(column.begin(), column.end(), boxed.begin(), boxed.end(),
                                          [&column](const TObject* a, const TObject* b) {
                                              // Compares by position in the column, so that
                                              // std::includes can treat the column as sorted. An
                                              // object missing from the column gets the end
                                              // position, is matched by nothing and makes the
                                              // check fail.
                                              return std::find(column.begin(), column.end(), a) <
                                                     std::find(column.begin(), column.end(), b);
                                          }))
                    << "list box " << static_cast<int>(listBox) << ", batch " << batches;
        }
        return window.StatusPanelText(2) == kContactsDownloaded;
    }));
    // All the lamp flags are "Y" and all the groups are allocated to this console, so the box
    // shows every member.
    ASSERT_EQ(lines(WindowList::BusyLampList).Count(), member);
    // Tuples compare field by field, which is the order wanted: last name, first name, reference.
    // References are compared as text, so N10 comes before N2.
    std::vector<std::tuple<std::string, std::string, std::string>> shown, sorted;
    for (const TObject* object : objectsOf(WindowList::BusyLampList)) {
        const auto* line = static_cast<const TDisplayObject*>(object);
        shown.emplace_back(line->Text(DisplayText::LastName), line->Text(DisplayText::FirstName),
                           line->PhoneRef);
    }
    sorted = shown;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(shown, sorted);
}

TEST_F(DownloadTest, ParkDevicesChangeGroupsWhenDownloadedAgain) {
    // A park device is made only for a device the console already knows, so 3002 is added before
    // the first page.
    auto device = std::make_unique<TInternalDevice>();
    device->DeviceNumber = "3002";
    context.G_InternalDeviceList->Add("3002", std::move(device));
    TRuntimeEventsThread& thread = *context.G_RuntimeEventsThread;
    auto page = [](const std::string& group) {
        auto list = std::make_unique<TRecordList<serverlink::TQDXHuntDeviceDetails>>();
        auto r = std::make_unique<serverlink::TQDXHuntDeviceDetails>();
        r->DeviceName = "3002";
        // Kind 6 is the park device.
        r->DeviceType = 6;
        r->ResourceGroupReference = group;
        list->Records.push_back(std::move(r));
        return list;
    };
    // Applies events and then empties the main loop, and repeats this until a pass finds no event.
    // The loop is run in between because its work may queue further events.
    auto run = [&] {
        int taken = 0;
        do {
            taken = thread.RunDueEvents();
            while (loop.processPendingOnce(0)) {
            }
        } while (taken > 0);
    };
    thread.AddOfflineEvent(page("A"), TRuntimeEventType::retParkDevices, 0);
    run();
    ASSERT_EQ(context.G_ParkDeviceList->Count(), 1);
    // Kept to show at the end that the same object has moved between the groups and was not made
    // anew.
    TParkDevice* park = context.G_ParkDeviceList->At(0);
    ASSERT_NE(context.G_ResourceGroupList->Find("A"), nullptr);
    EXPECT_EQ(context.G_ResourceGroupList->Find("A")->ParkDevices.Count(), 1);
    // Both pages are queued before either is applied. They take effect in the order they were
    // added, so the device passes through B, which exists afterwards but is empty, and stays where
    // the second page puts it.
    thread.AddOfflineEvent(page("B"), TRuntimeEventType::retParkDevices, 0);
    thread.AddOfflineEvent(page(""), TRuntimeEventType::retParkDevices, 0);
    run();
    EXPECT_EQ(context.G_ResourceGroupList->Find("A")->ParkDevices.Count(), 0);
    EXPECT_EQ(context.G_ResourceGroupList->Find("B")->ParkDevices.Count(), 0);
    ASSERT_NE(context.G_ResourceGroupList->Find(""), nullptr);
    EXPECT_EQ(context.G_ResourceGroupList->Find("")->ParkDevices.At(0), park);
    // Three downloads of the same device still leave one park device.
    EXPECT_EQ(context.G_ParkDeviceList->Count(), 1);
}

} // namespace
} // namespace console::testing
