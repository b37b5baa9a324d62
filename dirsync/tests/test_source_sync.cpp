// Sources on the external server writing through the comparison and the offline path into both
// databases: a source of records built in the test, and the administration source.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "dirsync/external_server.h"
#include "platform/clock.h"
#include "sync_db_fixture.h"

namespace dirsync::testing {
namespace {

using namespace dirsync::ext;

// A source that reads its records from the test: each pass takes them one by one, selects each
// by the first rule that matches it and synchronises it with its contact.
class RecordsSource : public ext::TExternalSource {
public:
    // The type handed to the base class is fixed, so whatever platform the header's properties
    // give, the server treats a source made here as an LDAP one. The administration source's tests
    // lean on this: a second running source is what lets it delete.
    RecordsSource(TExternalSourcesServer& server, const dir::TExtSourceHeader& header)
        : TExternalSource(server, kLDAPSource, &header) {}

    std::vector<std::string> ReturnSourceLog() const override {
        return {"Records:" + SourceHeader->Source_Unique_Ref};
    }
    // The header's rules go into UserRules before mteInitialize is queued, because
    // ProcessSynchMode picks a record's rule from UserRules alone. With none copied, each record
    // would be passed over without a request. The events then chain: Initialize queues mteLogin,
    // and Login reports the session as connected.
    void InitializeSource() override {
        for (int i = 0; i < SourceHeader->Rules.Count(); ++i)
            UserRules.AddRule(SourceHeader->Rules.GetObjectAt(i), TSourceRule::srtUser);
        DoTimerEvent(mteInitialize);
    }
    void Initialize(TTimerEventItem&) override { DoTimerEvent(mteLogin); }
    void Login(TTimerEventItem&) override {
        SessionStatus = ssConnected;
        DoSessionStatus();
    }
    void Logout(TTimerEventItem&) override {
        SessionStatus = ssDisconnected;
        DoSessionStatus();
    }
    // Going back to the first record here is what lets a second Run() read its list from the top.
    // The state is set before DoSynchState() so that listeners see essSynchState, and the first
    // record is taken in a later event, not in this call.
    void StartSynchProcess() override {
        State = essSynchState;
        DoSynchState();
        next_ = 0;
        DoTimerEvent(mteSynchMode, tesFindRecord);
    }
    // Handles one record per event. Each path out queues exactly one follow-up, or leaves that to
    // ProcessSynchResponse; a path that queued none would leave the pass hanging until the test's
    // wait runs out, and one that queued two would step through the records twice over.
    void ProcessSynchMode(TTimerEventItem& event) override {
        std::vector<TSourceRecord> records;
        {
            // Run() replaces the list from the test thread, so it is copied under the lock and the
            // rest of the step works on the copy. next_ needs no lock, since no method called by
            // the test thread touches it.
            std::lock_guard hold(mutex_);
            records = records_;
        }
        // An empty list ends the pass at its first step.
        if (next_ >= records.size()) {
            DoTimerEvent(mteEndSynch);
            return;
        }
        // next_ moves on before the outcome is known, so a record that is skipped or fails is not
        // taken again in the same pass.
        auto record = std::make_unique<TSourceRecord>(records[next_++]);
        // The loop stops as soon as Rule is set, so the order of UserRules decides when several
        // rules match.
        for (int i = 0; i < UserRules.Count() && !record->Rule; ++i)
            if (UserRules.Rule(i)->MatchesRecord(*record))
                record->Rule = UserRules.Rule(i);
        // A record that no rule matches leaves no entry in results_. In the first test the device
        // record goes this way, so three records give two results.
        if (!record->Rule) {
            DoTimerEvent(mteSynchMode, tesFindRecord);
            return;
        }
        // The source reference and the record's own id together identify the contact. No match
        // means a new contact; a match has its details loaded before it is handed over for the
        // comparison.
        std::unique_ptr<dir::TQDXContactHeader> contact =
            Server.Databases()->FindContactBySource(SourceHeader->Source_Unique_Ref, record->UniqueId);
        if (contact)
            LoadContactDetails(*contact);
        // The mode is worked out in its own statement because contact is moved from in the call
        // below.
        const TSynchRecordMode mode = contact ? srmUpdate : srmNew;
        // False means no response will follow, as for a record whose contact already holds the
        // same values, so the next step is queued here. After true, ProcessSynchResponse queues it
        // once the result is back.
        if (!SynchRecord(mode, std::move(record), event, std::move(contact), "SynchRecord"))
            DoTimerEvent(mteSynchMode, tesFindRecord);
    }
    // Stores the result code and goes on whatever it is, so one failed record does not end the
    // pass. The lock is released before the next step is queued.
    void ProcessSynchResponse(std::unique_ptr<TSynchRecordResponse> response) override {
        {
            std::lock_guard hold(mutex_);
            results_.push_back(response->Reason);
        }
        DoTimerEvent(mteSynchMode, tesFindRecord);
    }
    // The state change is announced before mutex_ is taken, so the server's event handler does not
    // run under this source's lock. By the time waitPasses() returns, the end of the pass has
    // already been announced.
    void EndSynchProcess(TTimerEventItem&) override {
        State = essNormal;
        DoSynchState();
        std::lock_guard hold(mutex_);
        ++passes_;
        changed_.notify_all();
    }

    // Test thread: the records of the next pass, and the pass.
    void Run(std::vector<TSourceRecord> records) {
        {
            // The list is in place before mteStartSynch is queued; the other way round the pass
            // could start on the records of the one before. Call this again only after
            // waitPasses() has seen the earlier pass end, as each step reads the list afresh.
            std::lock_guard hold(mutex_);
            records_ = std::move(records);
        }
        DoTimerEvent(mteStartSynch);
    }
    // n is the total since the source was made, not a number of further passes: after a second
    // Run() the test waits for 2. Returns false if the total is not reached in 60 seconds.
    bool waitPasses(int n) {
        std::unique_lock hold(mutex_);
        return changed_.wait_for(hold, std::chrono::seconds(60), [&] { return passes_ >= n; });
    }
    // Results pile up over the passes and are not cleared, so two in the first pass and one in the
    // second read as three.
    std::vector<int32_t> results() {
        std::lock_guard hold(mutex_);
        return results_;
    }

private:
    size_t next_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<TSourceRecord> records_;
    std::vector<int32_t> results_;
    int passes_ = 0;
};

// Puts objectClass in front of the given fields, so that the rule for persons matches. The
// caller's fields therefore start at index 1: of givenName, telephoneNumber and mobile, the last
// is Fields[3].
TSourceRecord Person(const std::string& id, std::vector<TSourceField> fields) {
    TSourceRecord r;
    r.UniqueId = id;
    r.Fields = {{"objectClass", "person"}};
    r.Fields.insert(r.Fields.end(), fields.begin(), fields.end());
    return r;
}

// A test first writes its configuration rows with exec() and sets intercept or a fault if it needs
// one, then calls start() and waits on a pass counter before it looks at the databases. The
// handlers run on other threads, so the lists and counters they share with the test are kept under
// mutex_, apart from the atomic requests_.
class SourceSync : public SyncDbTest {
protected:
    void exec(int kind, const std::string& sql) {
        db::Connection c = connect(kind);
        c.execute(sql);
    }

    // A directory "Test Directory" (EXT000003) with a rule for persons into the Sales group and
    // four mappings: first name, internal and mobile numbers, notes.
    void addTestDirectory() {
        // These rows go into database 1 only and have to be there before start(), which fetches
        // the configuration. The rule compares objectClass with 'person', which is what Person()
        // puts into its records.
        const char* rows[] = {
            "INSERT INTO Ext_Source_Header (Source_Unique_Ref, Source_Description, Source_Data_Access, "
            "Source_Active) VALUES ('EXT000003', 'Test Directory', 'R', 'Y')",
            "INSERT INTO Ext_Source_Properties (Source_Unique_Ref, Property_Name, Property_Data) VALUES "
            "('EXT000003', 'PLATFORM', 'IP')",
            "INSERT INTO Contact_Properties (Contact_Property_Ref, Property_Name, Property_Size, "
            "Keyword_Search_Ind, Permanent_Ind) VALUES ('CPR000003', 'INTNL', 40, 'Y', 'Y')",
            "INSERT INTO Contact_Properties (Contact_Property_Ref, Property_Name, Property_Size, "
            "Keyword_Search_Ind, Permanent_Ind) VALUES ('CPR000004', 'MOBLE', 40, 'Y', 'Y')",
            "INSERT INTO Ext_Source_Rule_Header (Source_Unique_Ref, Source_Rule_Unique_Ref, Rule_Name, "
            "Contact_Type, BLF_Ind) VALUES ('EXT000003', 'EXR000031', 'People', 'I', 'Y')",
            "INSERT INTO Ext_Source_Rule_Items (Source_Unique_Ref, Source_Rule_Unique_Ref, Rule_Seq, "
            "Property_Name, Property_Value, Rule_Operator) VALUES ('EXT000003', 'EXR000031', 1, "
            "'objectClass', 'person', '=')",
            "INSERT INTO Ext_Source_Rule_Group (Source_Unique_Ref, Source_Rule_Unique_Ref, "
            "Directory_Group_Unique_Ref) VALUES ('EXT000003', 'EXR000031', 'DGR000002')",
        };
        for (const char* r : rows)
            exec(1, r);
        // The third string of each entry holds two column values, already quoted, and is spliced
        // into the statement as it is. The first entry ends as 'givenName', 'Contact_Items',
        // 'FIRST_NAME', '', 'R'.
        const char* mappings[][3] = {{"EXM000031", "givenName", "'Contact_Items', 'FIRST_NAME'"},
                                     {"EXM000032", "telephoneNumber", "'Contact_Numbers', 'INTNL'"},
                                     {"EXM000033", "mobile", "'Contact_Numbers', 'MOBLE'"},
                                     {"EXM000034", "description", "'Contact_Info', 'NOTES'"}};
        for (const auto& m : mappings)
            exec(1,
                 std::string("INSERT INTO Ext_Source_Mapping (Source_Unique_Ref, Source_Mapping_Unique_Ref, "
                             "Source_Mapping_Description, Source_Table, Source_Property, Destination_Table, "
                             "Destination_Property, Default_Value, Direction_Type) VALUES ('EXT000003', '") +
                     m[0] + "', '', 'person', '" + m[1] + "', " + m[2] + ", '', 'R')");
    }

    // The layer connected and its configuration fetched, a server on it whose requests go to the
    // layer (unless `intercept` takes them) and whose results come back from it.
    void start(bool withSources = true) {
        TSyncDatabases& l = layer();
        // Starts at a value other than 0, so a fetch that never sets the code fails the check as
        // well.
        int32_t code = -99;
        l.FetchConfiguration(code);
        // A failed ASSERT leaves only this helper, not the test that called it. That is why the
        // tests check HasFatalFailure() straight after start(); without it they would go on with
        // no server.
        ASSERT_EQ(code, 0);
        TQDXDatabases::Events e;
        // The handler looks up server_ when it is called, so it can be installed before the server
        // exists. No result can come earlier, because results answer requests and those are sent
        // by the server.
        e.OnSynchResult = [this](dirsync::TExternalSource* source, std::unique_ptr<TSynchRecord> record,
                                 platform::WallTime time, int32_t transactionNo, int32_t result) {
            auto r = std::make_unique<TSynchRecordResponse>();
            r->Source = source;
            r->SynchRecord = std::move(record);
            r->Reason = result;
            r->TransactionNo = transactionNo;
            r->Time = time;
            server_->PSynchResponse(std::move(r));
        };
        e.OnError = [this](const std::string& routine, const std::string& extra, const std::string& info,
                           const std::string& message) {
            std::lock_guard hold(mutex_);
            errors_.push_back(routine + "|" + extra + "|" + info + "|" + message);
        };
        l.SetEvents(std::move(e));
        // Left empty when withSources is false, so that the server has no way to make a
        // RecordsSource.
        TExternalSourcesServer::TSourceFactory factory;
        if (withSources)
            factory = [this](TExternalSourcesServer& s, const dir::TExtSourceHeader& h) {
                // The server becomes the owner; sources_ keeps plain pointers for the test, which
                // can be used only while that server exists.
                auto source = std::make_unique<RecordsSource>(s, h);
                sources_.push_back(source.get());
                return source;
            };
        settings_.ExtSource.Decode(0x3F0009); // every line, so that they are written from every thread
        server_ = std::make_unique<TExternalSourcesServer>(settings_, factory);
        TExternalServer::Events se;
        se.OnSynchRecord = [this](TSynchRecordRequest request) {
            // Counted before intercept sees it, so requests_ includes those that never reach the
            // layer, and resends too.
            ++requests_;
            if (intercept && intercept(request))
                return;
            layer_->PSynchDBReq(std::move(request));
        };
        se.OnSynchState = [this](dirsync::TExternalSource* s) {
            // The state is announced at the start of a pass as well as at its end; only the return
            // to normal counts as an end.
            if (s->SourceState() != essNormal)
                return;
            std::lock_guard hold(mutex_);
            ++passesEnded_;
            changed_.notify_all();
        };
        se.OnLog = [this](const std::string& text) {
            std::unique_lock hold(mutex_);
            // The trace line is written from inside the step it names, so throwing here makes that
            // step fail at that point. The count goes down first, so one armed fault strikes once,
            // and the line that threw is not kept in logs_.
            if (faults_ > 0 && text.rfind(faultAt_, 0) == 0) {
                --faults_;
                hold.unlock();
                throw std::runtime_error("injected fault");
            }
            logs_.push_back(text);
        };
        se.OnWarning = [this](const std::string& level, const std::string& text) {
            std::lock_guard hold(mutex_);
            warnings_.push_back(level + "|" + text);
        };
        se.OnError = [this](const std::string& origin, const std::string& routine, const std::string& message,
                            const std::string&) {
            // Goes into the same list as the layer's errors, so a check that errors() is empty
            // covers both.
            std::lock_guard hold(mutex_);
            errors_.push_back(origin + "|" + routine + "|" + message);
        };
        // The events are set before the server is started, because the administration source
        // begins a pass without being asked and its first trace lines and requests must already
        // find their handlers.
        server_->SetEvents(std::move(se));
        server_->InitExternalServer(&l);
    }

    RecordsSource& source(const std::string& ref) {
        for (RecordsSource* s : sources_)
            if (s->SourceHeader->Source_Unique_Ref == ref)
                return *s;
        // Throwing fails the test with the missing reference in the message.
        throw std::runtime_error("no source " + ref);
    }

    // The administration source's pass (or any) has ended `n` times.
    bool waitPassesEnded(int n) {
        std::unique_lock hold(mutex_);
        return changed_.wait_for(hold, std::chrono::seconds(60), [&] { return passesEnded_ >= n; });
    }

    // The lines in `after` that are not in `before`.
    static std::vector<std::string> added(const std::multiset<std::string>& before,
                                          const std::multiset<std::string>& after) {
        // set_difference needs sorted input, which a multiset gives, and it counts duplicates: a
        // row found twice in `after` and once in `before` comes out once. With the arguments
        // swapped the result is the rows that went away.
        std::vector<std::string> out;
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                            std::back_inserter(out));
        return out;
    }

    // The server takes nothing more, the layer's worker ends, then the server goes.
    void stop() {
        // Tests call this themselves and TearDown() calls it again, so it has to work when nothing
        // is left, or when start() gave up before making a server. The layer goes before the
        // server because its worker delivers results through server_.
        if (server_)
            server_->ShutDownExternalServer();
        layer_.reset();
        server_.reset();
    }
    void TearDown() override {
        stop();
        SyncDbTest::TearDown();
    }

    std::unique_ptr<TExternalSourcesServer> server_;
    std::vector<RecordsSource*> sources_;
    // Returns true when it has dealt with the request, which then does not reach the databases;
    // left empty, it lets all requests through. Set it before start(), since the first request may
    // come at once.
    std::function<bool(TSynchRecordRequest&)> intercept;
    std::atomic<int> requests_{0};
    // Not reset by stop(), so a test that starts the service several times waits for a running
    // total.
    int passesEnded_ = 0;
    std::vector<std::string> warnings_;
    // A fault in a step: the next `faults_` trace lines that begin with `faultAt_` throw (under
    // mutex_).
    std::string faultAt_;
    int faults_ = 0;
};

// Two passes over nearly the same records. The first shows which rows a new contact gets; the
// second changes one value and compares all rows before and after, so a write to any other row
// would show up.
TEST_P(SourceSync, RecordsOfARuleBecomeContactsInBothDatabasesAndAChangedValueUpdatesOnlyItsRow) {
    addTestDirectory();
    // The site's own source is running too, so the administration source leaves its contacts.
    exec(1, "INSERT INTO Ext_Source_Properties (Source_Unique_Ref, Property_Name, Property_Data) VALUES "
            "('EXT000001', 'PLATFORM', 'AD')");
    start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(sources_.size(), 2u);
    // Taken before the first Run(), so that the rows the site already had drop out of the count of
    // added rows.
    const std::multiset<std::string> site = directoryRows(1);
    RecordsSource& s = source("EXT000003");
    std::vector<TSourceRecord> records = {
        Person("cn=Carol", {{"givenName", "Carol"},
                            {"telephoneNumber", "3001"},
                            {"mobile", "07700 900301"},
                            {"description", "Desk 4"}}),
        Person("cn=Dan", {{"givenName", "Dan"}, {"telephoneNumber", "3002"}}),
        {"cn=Printers",
         false,
         -1,
         0,
         nullptr,
         {{"objectClass", "device"}, {"givenName", "Printers"}},
         {},
         {}},
    };
    s.Run(records);
    ASSERT_TRUE(s.waitPasses(1));
    EXPECT_EQ(s.results(), (std::vector<int32_t>{0, 0}));

    const std::multiset<std::string> first = directoryRows(1);
    EXPECT_EQ(first, directoryRows(0)) << "the logging database holds the second copy";
    const std::string carol =
        value(1, "SELECT Contact_Unique_Ref FROM Contact_Header WHERE Source_Unique_ID = 'cn=Carol'");
    const std::string dan =
        value(1, "SELECT Contact_Unique_Ref FROM Contact_Header WHERE Source_Unique_ID = 'cn=Dan'");
    EXPECT_EQ(value(1, "SELECT COUNT(*) FROM Contact_Header WHERE Source_Unique_Ref = 'EXT000003'"), "2");
    EXPECT_EQ(value(1, "SELECT Contact_Type FROM Contact_Header WHERE Contact_Unique_Ref = '" + carol + "'"),
              "INTNL");
    EXPECT_EQ(
        value(1, "SELECT Rule_Unique_Ref FROM Contact_Header WHERE Contact_Unique_Ref = '" + carol + "'"),
        "EXR000031");
    EXPECT_EQ(value(1, "SELECT Property_Data FROM Contact_Items WHERE Contact_Unique_Ref = '" + dan + "'"),
              "Dan");
    EXPECT_EQ(value(1, "SELECT COUNT(*) FROM Contact_Numbers WHERE Contact_Unique_Ref = '" + carol + "'"),
              "2");
    EXPECT_EQ(value(1, "SELECT Device_Number FROM Contact_Numbers WHERE Device_Type = 'INTNL' AND "
                       "Contact_Unique_Ref = '" +
                           dan + "'"),
              "3002");
    EXPECT_EQ(value(1, "SELECT Information FROM Contact_Info WHERE Contact_Unique_Ref = '" + carol + "'"),
              "Desk 4");
    // Dan's record has no description, and a missing field makes no row, not an empty one.
    EXPECT_EQ(value(1, "SELECT COUNT(*) FROM Contact_Info WHERE Contact_Unique_Ref = '" + dan + "'"), "0");
    // The 'Y' comes from the rule's BLF_Ind. Dan's 4 rows counted below are his contact, item,
    // number and group number; with Carol's 6 that makes 10.
    EXPECT_EQ(
        value(1, "SELECT g.BLF FROM Directory_Group_Numbers g, Contact_Numbers n WHERE "
                 "g.Number_Unique_Ref = n.Number_Unique_Ref AND g.Directory_Group_Unique_Ref = 'DGR000002' "
                 "AND n.Contact_Unique_Ref = '" +
                     carol + "'"),
        "Y");
    // A contact, 1 item, 2 numbers, 1 information, 1 group number for Carol; 4 rows for Dan.
    EXPECT_EQ(added(site, first).size(), 10u);

    // Index 0 is the objectClass that Person() adds, so index 3 is Carol's mobile number.
    records[0].Fields[3].Value = "07700 900399";
    s.Run(records);
    ASSERT_TRUE(s.waitPasses(2));
    const std::multiset<std::string> second = directoryRows(1);
    EXPECT_EQ(second, directoryRows(0));
    // A row that was updated shows up once on each side: its new form in `in`, its old form in
    // `out`.
    const std::vector<std::string> in = added(first, second), out = added(second, first);
    ASSERT_EQ(in.size(), 1u);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NE(in[0].find("|07700 900399|"), std::string::npos) << in[0];
    EXPECT_NE(out[0].find("|07700 900301|"), std::string::npos) << out[0];
    // The columns ahead of the number are the same in both, so the row was changed in place and
    // not deleted and written again under another reference.
    EXPECT_EQ(in[0].substr(0, in[0].find("|07700")), out[0].substr(0, out[0].find("|07700")));
    // The second pass adds one result, Carol's. Dan's values had not changed, so nothing was sent
    // for him.
    EXPECT_EQ(s.results(), (std::vector<int32_t>{0, 0, 0}));
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(errors().empty()) << errors().front();
}

// The site's two contacts belong to EXT000001, which is not running here. They must go with their
// items, numbers and group entries, while the contact of the running source and the one with an
// empty source reference stay. The doubled quote in the SQL stands for a single one, so the
// reference is EX'000004.
TEST_P(SourceSync, TheAdministrationSourceDeletesOnlyTheContactsOfSourcesThatAreGone) {
    // A running source whose reference holds a quote, with a contact; a contact of no source.
    const char* rows[] = {
        "INSERT INTO Ext_Source_Header (Source_Unique_Ref, Source_Description, Source_Data_Access, "
        "Source_Active) VALUES ('EX''000004', 'Quoted', 'R', 'Y')",
        "INSERT INTO Ext_Source_Properties (Source_Unique_Ref, Property_Name, Property_Data) VALUES "
        "('EX''000004', 'PLATFORM', 'IP')",
    };
    for (const char* r : rows)
        exec(1, r);
    // Both databases get the same contacts, so that what is left can be compared in each.
    for (int kind : {0, 1}) {
        exec(kind, "INSERT INTO Contact_Header (Contact_Unique_Ref, Contact_Type, User_Unique_Ref, "
                   "Contact_Category, Source_Unique_Ref, Source_Unique_ID, Rule_Unique_Ref) VALUES "
                   "('CON000201', 'INTNL', '', '', 'EX''000004', 'cn=Eve', '')");
        exec(kind, "INSERT INTO Contact_Header (Contact_Unique_Ref, Contact_Type, User_Unique_Ref, "
                   "Contact_Category, Source_Unique_Ref, Source_Unique_ID, Rule_Unique_Ref) VALUES "
                   "('CON000202', 'EXTNL', '', '', '', 'typed in', '')");
    }
    start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(sources_.size(), 1u) << "the site's own source has no platform";
    ASSERT_TRUE(waitPassesEnded(1));
    for (int kind : {0, 1}) {
        EXPECT_EQ(value(kind, "SELECT COUNT(*) FROM Contact_Header WHERE Contact_Unique_Ref IN "
                              "('CON000101', 'CON000102')"),
                  "0")
            << kind;
        EXPECT_EQ(value(kind, "SELECT COUNT(*) FROM Contact_Header WHERE Contact_Unique_Ref IN "
                              "('CON000201', 'CON000202')"),
                  "2")
            << kind;
        for (const char* table : {"Contact_Items", "Contact_Numbers", "Contact_Info"})
            EXPECT_EQ(value(kind, std::string("SELECT COUNT(*) FROM ") + table), "0") << table << kind;
        EXPECT_EQ(value(kind, "SELECT COUNT(*) FROM Directory_Group_Numbers"), "0") << kind;
    }
    // One delete for each of the site's two contacts, and nothing sent for the two that stay.
    EXPECT_EQ(requests_.load(), 2);
    EXPECT_TRUE(errors().empty()) << errors().front();
}

// A step of the administration source's pass that throws is reported, and the pass goes on
// without what it was doing or ends; it never stays synchronising. Each case is a start of the
// service on what the cases before it left of the site's two contacts of a source that is gone.
TEST_P(SourceSync, AStepOfTheAdministrationSourceThatThrowsIsReportedAndThePassStillEnds) {
    // Gives the service a running source besides the administration source, which deletes nothing
    // without one.
    exec(1, "INSERT INTO Ext_Source_Header (Source_Unique_Ref, Source_Description, Source_Data_Access, "
            "Source_Active) VALUES ('EXT000005', 'Other', 'R', 'Y')");
    exec(1, "INSERT INTO Ext_Source_Properties (Source_Unique_Ref, Property_Name, Property_Data) VALUES "
            "('EXT000005', 'PLATFORM', 'IP')");
    // The order matters, as the contacts carry over from case to case: 2 stay while the pass fails
    // before any delete, the third case removes one, the fourth fails on the other, and the fifth
    // removes it although handling the answer throws. The last case finds none left.
    struct Case {
        const char* line; // the start of the trace line that throws
        bool failFirstRequest;
        const char* left; // contacts of the gone source after the pass
    } cases[] = {
        {"\"StartSynchProcess\"", false, "2"},
        {"\"DetectDeletedRecords\"", false, "2"},
        {"\"DeleteRecord\"", false, "1"},                  // the first contact stays
        {"\"ProcessSynchRecFailureResponse\"", true, "1"}, // its retry cannot be queued
        {"\"ProcessSynchResponse\"", false, "0"},          // of a delete written
        {"\"EndSynchProcess\"", false, "0"},
    };
    int passes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Starting at true switches the interception off: exchange() then returns true for the
        // first request already and it goes on to the layer. Starting at false, only the first
        // request is answered with a failure.
        std::atomic<bool> failed{!c.failFirstRequest};
        intercept = [&](TSynchRecordRequest& request) {
            if (failed.exchange(true))
                return false;
            server_->PSynchResponse(failedAnswer(request));
            return true;
        };
        {
            // The fault is armed before start(), as the pass begins during it, and the errors of
            // the case before are dropped so that the count below belongs to this case alone.
            std::lock_guard hold(mutex_);
            errors_.clear();
            faultAt_ = c.line;
            faults_ = 1;
        }
        start();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(waitPassesEnded(++passes)) << "the pass ended";
        // Ends the threads before the errors and databases are read, and before `failed`, which
        // intercept holds by reference, goes out of scope.
        stop();
        const std::vector<std::string> e = errors();
        // Exactly one: the fault must be reported, and not a second time by a caller further up.
        // Other errors in the list are not counted.
        EXPECT_EQ(
            std::count_if(e.begin(), e.end(),
                          [](const std::string& s) { return s.find("injected fault") != std::string::npos; }),
            1)
            << ::testing::PrintToString(e);
        for (int kind : {0, 1})
            EXPECT_EQ(
                value(kind, "SELECT COUNT(*) FROM Contact_Header WHERE Source_Unique_Ref = 'EXT000001'"),
                c.left)
                << kind;
    }
}

// With no factory the administration source runs alone. Its pass must still end, with no request
// sent and the site's rows as they were, even though no source is running for them.
TEST_P(SourceSync, WithoutAnLDAPSourceTheAdministrationSourceDeletesNothing) {
    const std::multiset<std::string> site = directoryRows(1);
    start(false);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitPassesEnded(1));
    EXPECT_EQ(directoryRows(1), site);
    EXPECT_EQ(requests_.load(), 0);
}

TEST_P(SourceSync, AContactAnotherWriterDeletedFirstIsSkippedOnRetry) {
    exec(1, "INSERT INTO Ext_Source_Header (Source_Unique_Ref, Source_Description, Source_Data_Access, "
            "Source_Active) VALUES ('EXT000005', 'Other', 'R', 'Y')");
    exec(1, "INSERT INTO Ext_Source_Properties (Source_Unique_Ref, Property_Name, Property_Data) VALUES "
            "('EXT000005', 'PLATFORM', 'IP')");
    // The first delete fails: meanwhile somebody else deleted the contact.
    std::atomic<bool> failed{false};
    intercept = [&](TSynchRecordRequest& request) {
        if (failed.exchange(true))
            return false;
        // The contact goes from both databases before the failure is answered, so the retry is
        // certain to find it gone.
        for (int kind : {0, 1})
            exec(kind, "DELETE FROM Contact_Header WHERE Contact_Unique_Ref = 'CON000101'");
        server_->PSynchResponse(failedAnswer(request));
        return true;
    };
    start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitPassesEnded(1));
    for (int kind : {0, 1})
        EXPECT_EQ(value(kind, "SELECT COUNT(*) FROM Contact_Header WHERE Source_Unique_Ref = 'EXT000001'"),
                  "0");
    // The request that was intercepted counts as the first, the delete of the other contact as the
    // second; a resend for CON000101 would make three.
    EXPECT_EQ(requests_.load(), 2) << "one for each contact, none again for the one gone";
    std::lock_guard hold(mutex_);
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find("Offline Synch Operation Failure for Contact:CON000101"), std::string::npos)
        << warnings_[0];
}

TEST_P(SourceSync, ADeleteThatTimedOutIsBuiltAgainAndSentUnderItsNumber) {
    // Time stands still for the service until advance() is called, so the time-out comes when the
    // test wants it. The clock is installed before start(), so that the threads use it from the
    // beginning.
    platform::ManualClock clock;
    platform::ScopedClock installed(clock);
    exec(1, "INSERT INTO Ext_Source_Header (Source_Unique_Ref, Source_Description, Source_Data_Access, "
            "Source_Active) VALUES ('EXT000005', 'Other', 'R', 'Y')");
    exec(1, "INSERT INTO Ext_Source_Properties (Source_Unique_Ref, Property_Name, Property_Data) VALUES "
            "('EXT000005', 'PLATFORM', 'IP')");
    // The first request is lost on its way: only its time-out answers it.
    std::mutex m;
    std::condition_variable cv;
    std::vector<int32_t> numbers;
    intercept = [&](TSynchRecordRequest& request) {
        std::lock_guard hold(m);
        numbers.push_back(request.TransactionNo);
        cv.notify_all();
        // Only the first request is kept back, and it gets no answer. The resend and the other
        // contact's delete go on to the layer.
        return numbers.size() == 1;
    };
    start();
    ASSERT_FALSE(HasFatalFailure());
    {
        std::unique_lock hold(m);
        // The clock may move only once the request has been sent; before that there would be
        // nothing to time out. This wait itself runs on real time.
        ASSERT_TRUE(cv.wait_for(hold, std::chrono::seconds(30), [&] { return numbers.size() == 1; }));
    }
    clock.advance(35001);
    // The threads read the clock until they end.
    struct Stop {
        std::function<void()> f;
        ~Stop() { f(); }
    } stopFirst{[this] { stop(); }};
    ASSERT_TRUE(waitPassesEnded(1));
    for (int kind : {0, 1})
        EXPECT_EQ(value(kind, "SELECT COUNT(*) FROM Contact_Header WHERE Source_Unique_Ref = 'EXT000001'"),
                  "0");
    std::lock_guard hold(m);
    // The lost request, its resend, and the delete of the second contact, in that order.
    ASSERT_EQ(numbers.size(), 3u);
    EXPECT_EQ(numbers[1], numbers[0]) << "the resend keeps its transaction number";
    EXPECT_NE(numbers[2], numbers[0]);
    std::lock_guard holdWarnings(mutex_);
    ASSERT_EQ(warnings_.size(), 1u);
    // A request that timed out is reported as an Online failure, while the one answered with a
    // failure in the test above is reported as an Offline one.
    EXPECT_NE(warnings_[0].find("Online Synch Operation Failure for Contact:CON000101"), std::string::npos)
        << warnings_[0];
    EXPECT_NE(warnings_[0].find("Reason:5"), std::string::npos) << warnings_[0];
}

// Each test runs once per engine, so the SQL written in this fixture has to be valid for both.
INSTANTIATE_TEST_SUITE_P(Engines, SourceSync, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         admin::testing::engineName);

} // namespace
} // namespace dirsync::testing
