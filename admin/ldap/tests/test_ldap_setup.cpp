// The LDAP synchronisation set-up's controller against a real slapd, on both engines: a source
// entered tab by tab and stored, the stored codes it shows and keeps, the mapping and rule checks,
// and the save as a whole.
#include <memory>

#include "admin/queues/acd_editor.h"
#include "ldap_setup_fixture.h"

namespace admin::testing {
namespace {

TEST_P(LDAPSetup, ANewSourceEnteredTabByTabIsStoredAndShownAgain) {
    open();
    ASSERT_TRUE(sync_->NewSource());
    TLDAPSourceFields& f = sync_->Fields;
    f.Name = "  Head Office ";
    f.Active = true;
    f.HostName = "127.0.0.1";
    f.HostPort = std::to_string(server_->port());
    f.UserDN = SlapdServer::kAdminDN;
    f.Password = SlapdServer::kAdminPassword;
    EXPECT_EQ(sync_->TestLogin(), 0);
    EXPECT_EQ(shown(), std::vector<std::string>{"Success"});
    ASSERT_TRUE(sync_->UpdateSourceDetails());
    // A plain bind keeps its port and is pointed out.
    EXPECT_EQ(shown(), std::vector<std::string>{kLDAPPlainBindWarning});
    TLDAPScheduler* source = sync_->CurrentSource();
    ASSERT_NE(source, nullptr);
    const std::string ref = source->SourceRef;

    ASSERT_TRUE(sync_->ChangeTab(LDAPTab::Container));
    EXPECT_EQ(sync_->Fields.ObjectClass, "inetOrgPerson"); // an iPlanet source's class
    sync_->Fields.BaseDN = kPeople;
    sync_->Fields.Scope = 2;
    EXPECT_EQ(sync_->TestContainer(), 0);
    sync_->Fields.BaseDN = "ou=missing," + std::string(SlapdServer::kSuffix);
    EXPECT_EQ(sync_->TestContainer(), 32);
    sync_->Fields.BaseDN = kPeople;
    shown();
    ASSERT_TRUE(sync_->UpdateContainer());

    ASSERT_TRUE(sync_->ChangeTab(LDAPTab::Schedule));
    sync_->Fields.StartDate = {2027, 1, 5, 0, 0, 0};
    sync_->Fields.StartTime = {2026, 12, 17, 14, 5, 9};
    sync_->Fields.ScheduleType = 3;
    sync_->Fields.Every = "2";
    ASSERT_TRUE(sync_->UpdateSchedule());

    ASSERT_TRUE(sync_->ChangeTab(LDAPTab::FieldsMapping));
    const auto& attrs = sync_->Attributes();
    EXPECT_NE(std::find(attrs.begin(), attrs.end(), "mail"), attrs.end());
    sync_->Mapping.SourceField = "mail";
    sync_->Mapping.DestinationField = "EMAIL";
    ASSERT_TRUE(sync_->AddMapping());
    ASSERT_TRUE(sync_->UpdateMappings());

    ASSERT_TRUE(sync_->ChangeTab(LDAPTab::Rules));
    ASSERT_TRUE(sync_->NewRule());
    sync_->Rule.Name = "Staff";
    addFilter("sn", "Surname00001");
    ASSERT_TRUE(sync_->UpdateRule());
    ASSERT_TRUE(sync_->OK());
    EXPECT_EQ(shown(), std::vector<std::string>{kRestartMessage});

    EXPECT_EQ(column(1, "SELECT Source_Description || '/' || Source_Data_Access || '/' || Source_Active FROM "
                        "Ext_Source_Header"),
              std::vector<std::string>{"Head Office/R/Y"});
    EXPECT_EQ(prop(ref, "BASE_DN"), kPeople);
    EXPECT_EQ(prop(ref, "SEARCH_SCOPE"), "2");
    // One locale-free layout, month first, read the same by the sync service.
    EXPECT_EQ(prop(ref, "SCHEDULE_START"), "01/05/27 02:05:09 PM");
    EXPECT_EQ(prop(ref, "SCHEDULE_TYPE"), "W");
    EXPECT_EQ(prop(ref, "PASSWORD"), serverlink::ScrambleText(SlapdServer::kAdminPassword));
    EXPECT_EQ(column(1, "SELECT COUNT(*) FROM Ext_Source_Properties"), std::vector<std::string>{"23"});
    EXPECT_EQ(
        column(1, "SELECT Source_Property || '>' || Destination_Table || '.' || Destination_Property || '/' "
                  "|| Direction_Type FROM Ext_Source_Mapping"),
        std::vector<std::string>{"mail>Contact_Items.EMAIL/R"});
    EXPECT_EQ(column(1, "SELECT Source_Mapping_Unique_Ref FROM Ext_Source_Mapping")[0].substr(0, 3) == "TMP",
              false);
    EXPECT_EQ(
        column(1, "SELECT Rule_Name || '/' || Contact_Type || '/' || BLF_Ind FROM Ext_Source_Rule_Header"),
        std::vector<std::string>{"Staff/I/Y"});
    EXPECT_EQ(column(1, "SELECT Property_Name || Rule_Operator || Property_Value FROM Ext_Source_Rule_Items"),
              std::vector<std::string>{"sn=Surname00001"});

    open();
    ASSERT_EQ(sync_->SourceRows().Count(), 1);
    TLDAPSourceFields shownFields = sync_->Fields;
    EXPECT_EQ(shownFields.Name, "Head Office");
    EXPECT_EQ(shownFields.Password, SlapdServer::kAdminPassword);
    EXPECT_EQ(shownFields.BaseDN, kPeople);
    EXPECT_EQ(shownFields.Scope, 2);
    EXPECT_EQ(shownFields.ScheduleType, 3);
    EXPECT_EQ(shownFields.Every, "2");
    EXPECT_EQ(serverlink::FormatScheduleStart(shownFields.StartTime), "01/05/27 02:05:09 PM");
    ASSERT_TRUE(sync_->ChangeTab(LDAPTab::FieldsMapping));
    ASSERT_EQ(sync_->MappingRows().Count(), 1);
    EXPECT_EQ(sync_->MappingRows().CellText(0, 0), "mail");
    EXPECT_EQ(sync_->MappingRows().CellText(0, 2), "EMAIL");
    ASSERT_TRUE(sync_->ChangeTab(LDAPTab::Rules));
    ASSERT_EQ(sync_->RuleRows().Count(), 1);
    EXPECT_EQ(sync_->RuleRows().CellText(0, 1), "1");
    EXPECT_EQ(sync_->FilterLines(), std::vector<std::string>{"sn = Surname00001"});
    sync_->Cancel();
}

TEST_P(LDAPSetup, StoredCodesShowTheirEntriesAndWhatTheListCannotShowIsKept) {
    storeSource("SRC000001", "Branch", "W",
                {{"PLATFORM", ""}, {"SCHEDULE_TYPE", "X"}, {"SEARCH_SCOPE", ""}, {"HOST_NAME", "h"}});
    open();
    ASSERT_EQ(sync_->SourceRows().Count(), 1);
    EXPECT_EQ(kScheduleTypeEntries[static_cast<size_t>(sync_->Fields.ScheduleType)], "Daily");
    EXPECT_EQ(kPlatformEntries[static_cast<size_t>(sync_->Fields.Platform)], "iPlanet");
    EXPECT_EQ(sync_->Fields.DataAccess, -1); // "W" has no entry
    EXPECT_EQ(sync_->Fields.Scope, 0);
    // A Container Update keeps the stored "W" (the sync service would drop an empty one) and
    // adds no property the source lacks (PAGE_SIZE).
    ASSERT_TRUE(sync_->ChangeTab(LDAPTab::Container));
    sync_->Fields.BaseDN = kPeople;
    sync_->Fields.ObjectClass = "person";
    sync_->Edited(LDAPMark::Container);
    ASSERT_TRUE(sync_->UpdateContainer());
    ASSERT_TRUE(sync_->OK());
    EXPECT_EQ(column(1, "SELECT Source_Data_Access FROM Ext_Source_Header"), std::vector<std::string>{"W"});
    EXPECT_EQ(prop("SRC000001", "PAGE_SIZE"), "<none>");
    EXPECT_EQ(prop("SRC000001", "BASE_DN"), "<none>"); // not among its rows either
    EXPECT_EQ(prop("SRC000001", "SCHEDULE_TYPE"), "X");
}

TEST_P(LDAPSetup, SourceDetailsAndScheduleChecksRefuseWithTheirText) {
    storeSource("SRC000001", "Branch", "R",
                {{"PLATFORM", "AD"},
                 {"OBJECT_CLASS", "contact"},
                 {"HOST_NAME", "h"},
                 {"HOST_PORT", "389"},
                 {"USER_DN", "u"}});
    open();
    ASSERT_TRUE(sync_->NewSource());
    struct Case {
        std::string name, host, port, user, text;
    } cases[] = {
        {" ", "h", "389", "u", "Source Name cannot be empty."},
        {"Bad!", "h", "389", "u", "Source Contains Invalid Characters"},
        {"Branch", "h", "389", "u", "Source Name cannot be duplicate."},
        {"New", "", "389", "u", "Host Name cannot be empty."},
        {"New", "h", " ", "u", "Host Port cannot be empty."},
        {"New", "h", "389", "", "UserDN cannot be empty."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        sync_->Fields.Name = c.name;
        sync_->Fields.HostName = c.host;
        sync_->Fields.HostPort = c.port;
        sync_->Fields.UserDN = c.user;
        EXPECT_FALSE(sync_->UpdateSourceDetails());
        EXPECT_EQ(shown(), std::vector<std::string>{c.text});
    }
    sync_->Fields.Name = "BRANCH"; // the duplicate test minds letter case
    sync_->Fields.UserDN = "u";
    ASSERT_TRUE(sync_->UpdateSourceDetails()) << ::testing::PrintToString(messages_.shown);
    EXPECT_EQ(sync_->SourceRows().Count(), 2);

    // Moving an Active Directory source to iPlanet changes its class once.
    ASSERT_TRUE(select("Branch"));
    sync_->Fields.Platform = 0;
    ASSERT_TRUE(sync_->UpdateSourceDetails()) << ::testing::PrintToString(messages_.shown);
    EXPECT_EQ(sync_->CurrentSource()->Properties.GetProperty("SRC000001", "OBJECT_CLASS"), "inetOrgPerson");
    sync_->CurrentSource()->Properties.SetProperty("SRC000001", "OBJECT_CLASS", "person");
    ASSERT_TRUE(sync_->UpdateSourceDetails()); // no platform change: the class stays
    EXPECT_EQ(sync_->CurrentSource()->Properties.GetProperty("SRC000001", "OBJECT_CLASS"), "person");
    shown();

    struct When {
        serverlink::TScheduleStart date, time;
        std::string text;
    } whens[] = {
        {{2026, 12, 16, 0, 0, 0}, {2026, 12, 16, 23, 0, 0}, "You cannot schedule for a previous date."},
        {kNow, {2026, 12, 17, 21, 29, 0}, "You cannot schedule this time with the current date."},
        {kNow, {2026, 12, 17, 21, 31, 0}, ""},
    };
    for (const auto& w : whens) {
        SCOPED_TRACE(w.text);
        sync_->Fields.StartDate = w.date;
        sync_->Fields.StartTime = w.time;
        EXPECT_EQ(sync_->UpdateSchedule(), w.text.empty());
        EXPECT_EQ(shown(), w.text.empty() ? std::vector<std::string>{} : std::vector<std::string>{w.text});
    }
}

TEST_P(LDAPSetup, CancelAfterUpdatesAndAFailedSaveLeaveTheTablesAsTheyWere) {
    storeReachableSource("SRC000001", "Branch", kPeople);
    const auto before = sourceTables();
    open();
    sync_->Fields.Name = "Renamed";
    ASSERT_TRUE(sync_->UpdateSourceDetails());
    ASSERT_TRUE(sync_->ChangeTab(LDAPTab::Container));
    sync_->Fields.BaseDN = kOdd;
    ASSERT_TRUE(sync_->UpdateContainer());
    sync_->Cancel();
    EXPECT_EQ(sourceTables(), before);

    // One of the six tables fails: nothing is written and the set-up stays open.
    failChanges("Ext_Source_Properties");
    open();
    sync_->Fields.Name = "Renamed";
    ASSERT_TRUE(sync_->UpdateSourceDetails());
    shown();
    EXPECT_FALSE(sync_->OK());
    EXPECT_EQ(shown().size(), 1u);
    EXPECT_NE(sync_->Graph(), nullptr);
    EXPECT_EQ(sourceTables(), before);
    sync_->Cancel();
}

TEST_P(LDAPSetup, MappingsRefuseDuplicateDestinationsAndKeepTwoKeysAddedAtOnce) {
    storeReachableSource("SRC000001", "Branch", kPeople);
    open();
    ASSERT_TRUE(sync_->ChangeTab(LDAPTab::FieldsMapping));
    struct Case {
        std::string source, destination;
        bool accepted;
        std::string text;
    } cases[] = {
        {"mail", "EMAIL", true, ""},
        {"cn", "EMAIL", false, "Destination Fields cannot be duplicate."},
        {"mail", "EMAIL", false, "Mapping already exists."},
        {"givenName", "ALTERNATE_FIRST_NAME", true, ""},
        {"cn", "ALTERNATE_FIRST_NAME", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source + ">" + c.destination);
        sync_->Mapping.SourceField = c.source;
        sync_->Mapping.DestinationField = c.destination;
        EXPECT_EQ(sync_->AddMapping(), c.accepted);
        EXPECT_EQ(shown(), c.text.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.text});
    }
    // Three added at once keep three distinct keys and get three stored references.
    EXPECT_EQ(sync_->MappingRows().Count(), 3);
    ASSERT_TRUE(sync_->UpdateMappings());
    ASSERT_TRUE(sync_->OK());
    auto refs = column(1, "SELECT Source_Mapping_Unique_Ref FROM Ext_Source_Mapping");
    std::sort(refs.begin(), refs.end());
    EXPECT_EQ(std::unique(refs.begin(), refs.end()) - refs.begin(), 3);
}

TEST_P(LDAPSetup, FiltersAreTriedEscapedKeptInNumericOrderAndARuleKeepsOne) {
    storeReachableSource("SRC000001", "Branch", kOdd);
    storeReachableSource("SRC000002", "Nowhere", "ou=missing," + std::string(SlapdServer::kSuffix));
    open();
    ASSERT_TRUE(select("Branch"));
    ASSERT_TRUE(sync_->ChangeTab(LDAPTab::Rules));
    ASSERT_TRUE(sync_->NewRule());
    sync_->Rule.Name = "Odd";
    // "(" and "*" go to the directory escaped, so the filter is well formed.
    addFilter("cn", kOddName);
    ASSERT_TRUE(sync_->UpdateRule());
    EXPECT_EQ(sync_->FilterLines(), std::vector<std::string>{"cn = " + kOddName});
    EXPECT_FALSE(sync_->RemoveFilter());
    EXPECT_EQ(shown(), std::vector<std::string>{"There should be atleast one filter in the Rule."});
    // A field the schema does not offer is refused before anything goes to the directory.
    sync_->Rule.Field = "cn)(objectClass=*";
    EXPECT_FALSE(sync_->AddFilter());
    EXPECT_EQ(shown().size(), 1u);

    // Twelve filters come back numbered 1 to 12 in order, not sorted as texts (1, 10, 11, 12, 2).
    for (int i = 2; i <= 12; ++i)
        addFilter("sn", "n" + std::to_string(i));
    ASSERT_TRUE(sync_->UpdateRule());
    ASSERT_TRUE(sync_->OK());
    open();
    ASSERT_TRUE(select("Branch"));
    ASSERT_TRUE(sync_->ChangeTab(LDAPTab::Rules));
    const auto lines = sync_->FilterLines();
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[1], "sn = n2");
    EXPECT_EQ(lines[11], "sn = n12");
    EXPECT_TRUE(sync_->UpdateRule()); // renumbered in the same order
    EXPECT_EQ(column(1, "SELECT Property_Value FROM Ext_Source_Rule_Items WHERE Rule_Seq = 10"),
              std::vector<std::string>{"n10"});

    // Under a base DN the directory lacks, the library's text refuses the filter.
    ASSERT_TRUE(sync_->ChangeTab(LDAPTab::SourceDetails));
    ASSERT_TRUE(select("Nowhere"));
    ASSERT_TRUE(sync_->ChangeTab(LDAPTab::Rules));
    ASSERT_TRUE(sync_->NewRule());
    sync_->Rule.Field = "sn";
    sync_->Rule.Value = "x";
    EXPECT_FALSE(sync_->AddFilter());
    EXPECT_EQ(shown(), std::vector<std::string>{"No such object"});
    sync_->Cancel();
}

INSTANTIATE_TEST_SUITE_P(Engines, LDAPSetup, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
} // namespace admin::testing
