// The LDAP source against a private slapd, writing into both databases on SQLite and on
// PostgreSQL: passes that create, update and delete contacts, and the cases in which a pass must
// delete nothing. Filters and schedules are checked on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "db_test_support.h"
#include "dirsync/external_server.h"
#include "dirsync/ldap_source.h"
#include "ldap_responder.h"
#include "platform/charset.h"
#include "platform/net.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/testing/european_names.h"
#include "platform/testing/free_port.h"
#include "platform/text.h"
#include "platform/thread_info.h"
#include "serverlink/records/field_io.h"
#include "serverlink/records/qdx_requests.h"
#include "serverlink/scramble.h"
#include "slapd_server.h"
#include "sync_db_fixture.h"

namespace dirsync::testing {
namespace {

using namespace dirsync::ext;
using platform::DateTimeParts;

// The parent of the people entries the tests make. A contact's native identifier is its entry's
// whole DN, so this text is also part of the keys the tests expect. The default BASE_DN and the
// scripted responder's parent entry use it as well, and all of them have to change together.
constexpr const char* kPeople = "ou=people,dc=example,dc=com";

// --- filters and schedules ---

TEST(LdapRuleFilter, ItemsAndObjectClassGiveOneValidFilterWithEveryValueEscaped) {
    // Each item is given as property, operator, value. The rules handed to addSource further down
    // are ordered property, value, operator, so an item cannot be copied from one place to the
    // other as it stands. Items are numbered from 1, and the number is both their sequence and
    // their key in the list.
    auto header = [](std::vector<std::vector<std::string>> items) {
        auto h = std::make_unique<dir::TExtSourceRuleHeader>();
        int seq = 0;
        for (const auto& i : items) {
            auto item = std::make_unique<dir::TExtSourceRuleItem>();
            item->Rule_Seq = ++seq;
            item->Property_Name = i[0];
            item->Rule_Operator = i[1];
            item->Property_Value = i[2];
            h->RuleItems.AddOrReplace(std::to_string(seq), std::move(item));
        }
        return h;
    };
    // withHeader false passes a null rule header, so the object class alone decides, and an empty
    // class becomes the match-all filter. An empty expected filter means that none could be built:
    // a property, operator or class holding parentheses is refused outright, while a value is
    // escaped instead. "a*b)c" becomes "a\2ab\29c", as '*' is byte 2a and ')' byte 29. One item
    // alone still gets the enclosing "&".
    struct Case {
        std::vector<std::vector<std::string>> items;
        bool withHeader;
        std::string objectClass, filter;
    } cases[] = {
        {{}, false, "", "(objectclass=*)"},
        {{}, false, "inetOrgPerson", "(objectclass=inetOrgPerson)"},
        {{}, true, "", "(objectclass=*)"},
        {{{"cn", "=", "a*b)c"}}, true, "", "(&(cn=a\\2ab\\29c))"},
        {{{"sn", "!", "x"}, {"ou", ">=", "b"}}, true, "person", "(&(!(sn=x))(ou>=b)(objectclass=person))"},
        {{{"cn)(uid=*", "=", "x"}}, true, "", ""},
        {{{"cn", "=)(", "x"}}, true, "", ""},
        {{}, true, "person)(cn=*", ""},
    };
    for (const Case& c : cases) {
        auto h = header(c.items);
        EXPECT_EQ(BuildLDAPFilter(c.withHeader ? h.get() : nullptr, c.objectClass), c.filter) << c.filter;
    }
}

// By the table, type 1 steps in hours, 2 in days, 3 in weeks and 4 in months, and the answer is
// the first step later than now. Every 2 hours from 02:00 lands on 10:00, which is now itself, so
// the next start is 12:00. Every 2 weeks from 3 April gives 17 April, 1 May and then 15 May. A
// start still in the future is returned unchanged.
TEST(LdapSchedule, NextStartsByTypeAndDurationAndNoneBelowOne) {
    const DateTimeParts start{2009, 5, 1, 2, 0, 0, 0}, now{2009, 5, 3, 10, 0, 0, 0};
    // The month rows show that each step is counted from the original day and not from the
    // shortened one before it. From 31 January the April step falls on the 30th, already past on 3
    // May, yet the next is 31 May and not the 30th. Every 3 months from 30 November passes through
    // the end of February and still gives 30 May.
    struct Case {
        int type, duration;
        DateTimeParts start;
        std::optional<DateTimeParts> next;
    } cases[] = {
        {2, 1, start, DateTimeParts{2009, 5, 4, 2, 0, 0, 0}},
        {3, 2, start, DateTimeParts{2009, 5, 15, 2, 0, 0, 0}},
        {3, 2, DateTimeParts{2009, 4, 3, 2, 0, 0, 0}, DateTimeParts{2009, 5, 15, 2, 0, 0, 0}},
        {4, 1, DateTimeParts{2009, 1, 31, 2, 0, 0, 0}, DateTimeParts{2009, 5, 31, 2, 0, 0, 0}},
        {4, 1, DateTimeParts{2008, 12, 31, 2, 0, 0, 0}, DateTimeParts{2009, 5, 31, 2, 0, 0, 0}},
        {4, 3, DateTimeParts{2008, 11, 30, 2, 0, 0, 0}, DateTimeParts{2009, 5, 30, 2, 0, 0, 0}},
        {4, 1, DateTimeParts{2009, 3, 31, 2, 0, 0, 0}, DateTimeParts{2009, 5, 31, 2, 0, 0, 0}},
        {1, 2, start, DateTimeParts{2009, 5, 3, 12, 0, 0, 0}},
        {2, 1, DateTimeParts{2009, 6, 1, 2, 0, 0, 0}, DateTimeParts{2009, 6, 1, 2, 0, 0, 0}},
        {2, 0, start, std::nullopt},
        {1, 0, start, std::nullopt},
        {3, -1, start, std::nullopt},
        {0, 1, start, std::nullopt},
    };
    // The has_value check is fatal because the lines after it read c.next, which is empty in the
    // rows where no start is expected.
    for (const Case& c : cases) {
        const auto next = NextScheduledStart(c.type, c.duration, c.start, now);
        ASSERT_EQ(next.has_value(), c.next.has_value()) << c.type << "/" << c.duration;
        if (next) {
            // Seconds and milliseconds are cleared before comparing, so these rows hold the result
            // to the minute and say nothing about what it carries below that.
            DateTimeParts got = *next;
            got.millisecond = 0;
            got.second = 0;
            EXPECT_EQ(got, *c.next) << c.type << "/" << c.duration << " from " << c.start.month << "/"
                                    << c.start.day;
        }
    }
    // February of a month schedule from the 31st keeps its last day.
    EXPECT_EQ(NextScheduledStart(4, 1, {2009, 1, 31, 2, 0, 0, 0}, {2009, 2, 1, 0, 0, 0, 0})->day, 28);
}

TEST(LdapSchedule, StartIsReadInTheOneStoredLayoutOnly) {
    // The set-up editor's layout: month first, two-digit year, 12-hour clock.
    EXPECT_EQ(ParseScheduleStart("05/01/09 02:30:15 AM"), (DateTimeParts{2009, 5, 1, 2, 30, 15, 0}));
    // An afternoon hour gets 12 added: 02:30 PM is read as 14:30.
    EXPECT_EQ(ParseScheduleStart("05/01/09 02:30:00 PM"), (DateTimeParts{2009, 5, 1, 14, 30, 0, 0}));
    // Besides other layouts, a month of 13 is refused, and so is a text that ends after the
    // minutes without seconds and AM or PM. The result is then empty, not a partly filled time.
    for (const char* bad : {"", "2009-05-01T02:30", "01.05.2009", "13/01/09 02:30:00 AM", "05/01/09 02:30"})
        EXPECT_FALSE(ParseScheduleStart(bad)) << bad;
}

// --- against slapd ---

std::string person(const std::string& cn, const std::string& given, const std::string& phone) {
    // One LDIF record. The blank line at its end separates records, so the results can be joined
    // into one file for a single ldapadd. The name is used in the DN, in cn and, after an "S", in
    // sn; a name with a lossy letter therefore loses it in several fields at once. The name goes
    // into the DN unescaped, so it must hold no character that is special there, such as a comma.
    return "dn: cn=" + cn + "," + kPeople + "\nobjectClass: inetOrgPerson\ncn: " + cn + "\nsn: S" + cn +
           "\ngivenName: " + given + "\ntelephoneNumber: " + phone + "\n\n";
}

// Runs the LDAP source inside the test process against a private slapd. A test calls addSource
// first and start after it, because start loads the configuration from the database. The source's
// requests go to the database layer and the answers come back through the callbacks set in start.
// Those callbacks run while the test thread waits, so the counters and lists they share with the
// tests are used under mutex_.
class LdapSourceSync : public SyncDbTest {
protected:
    // A fatal assertion returns only from the function it stands in, so a failure in the base
    // SetUp has to be asked for here before going on. The tests do the same after start and the
    // other helpers that assert.
    void SetUp() override {
        SyncDbTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        std::string error;
        const std::string ldif = ldaptest::SlapdServer::orgUnit("people") + person("ann", "Ann", "4001") +
                                 person("bob", "Bob", "4002") + person("cy", "Cy", "4003");
        ASSERT_TRUE(slapd_.start(ldif, &error)) << error;
    }

    // The order matters. The server's callbacks use layer_ and the layer's callback uses server_,
    // so the server is shut down first, while both exist. The layer is then destroyed before the
    // server object its callback points to, and the directory stops once no client is left.
    // server_ is null in tests that never called start.
    void TearDown() override {
        if (server_)
            server_->ShutDownExternalServer();
        layer_.reset();
        server_.reset();
        slapd_.stop();
        SyncDbTest::TearDown();
    }

    // Changes the configuration database, which is number 1 throughout these tests; number 0 is
    // the logging database. The statement gets a connection of its own, apart from those of the
    // layer under test.
    void exec(const std::string& sql) {
        db::Connection c = connect(1);
        c.execute(sql);
    }

    // Source `ref` on the slapd with the given properties over the defaults, mappings of the
    // first name and the internal number, and rules of (reference, contact type, items).
    void
    addSource(const std::map<std::string, std::string>& changed,
              const std::vector<std::pair<std::string, std::vector<std::vector<std::string>>>>& rules = {},
              const std::string& ruleType = "I", const std::string& ref = "EXT000003") {
        // The defaults give a source that runs a pass at start-up and may create, modify and
        // delete. A page size of 2 is below the three entries of SetUp, so even the plain tests
        // cross a page boundary. "[NATIVE]" makes the entry's own identifier the contact's, which
        // is the DN on the default platform. The password is stored scrambled, as the source
        // expects to read it.
        std::map<std::string, std::string> p = {
            {"HOST_NAME", "127.0.0.1"},
            {"HOST_PORT", std::to_string(slapd_.port())},
            {"PLATFORM", "IP"},
            {"PROTOCOL_VERSION", "3"},
            {"USER_DN", ldaptest::SlapdServer::kAdminDN},
            {"PASSWORD", serverlink::ScrambleText(ldaptest::SlapdServer::kAdminPassword)},
            {"BASE_DN", kPeople},
            {"OBJECT_CLASS", "inetOrgPerson"},
            {"SEARCH_SCOPE", "2"},
            {"UNIQUE_PROPERTY", "[NATIVE]"},
            {"AUTO_SYNCH_STARTUP", "YES"},
            {"SYNCH_TYPE_CREATE", "YES"},
            {"SYNCH_TYPE_MODIFY", "YES"},
            {"SYNCH_TYPE_DELETE", "YES"},
            {"MONITOR_NOTIFICATIONS", "NO"},
            {"PAGE_SIZE", "2"},
        };
        // A test's value replaces the default of the same name, and a name without a default is
        // simply added. The values are joined into the SQL text as they stand, so they must hold
        // no single quote.
        for (const auto& [k, v] : changed)
            p[k] = v;
        exec("INSERT INTO Ext_Source_Header (Source_Unique_Ref, Source_Description, Source_Data_Access, "
             "Source_Active) VALUES ('" +
             ref + "', 'Slapd', 'R', 'Y')");
        for (const auto& [k, v] : p)
            exec("INSERT INTO Ext_Source_Properties (Source_Unique_Ref, Property_Name, Property_Data) VALUES "
                 "('" +
                 ref + "', '" + k + "', '" + v + "')");
        // The property is the site's, shared by every source.
        exec("INSERT INTO Contact_Properties (Contact_Property_Ref, Property_Name, Property_Size, "
             "Keyword_Search_Ind, Permanent_Ind) SELECT 'CPR000003', 'INTNL', 40, 'Y', 'Y' WHERE NOT EXISTS "
             "(SELECT 1 FROM Contact_Properties WHERE Contact_Property_Ref = 'CPR000003')");
        // Nine characters in all, and different for each source: "EXT000003" leaves "00003" after
        // its fourth character, which gives "EXM00003", and the digit appended below makes
        // "EXM000031" and "EXM000032". Source EXT000004 gets EXM000041 and EXM000042, so two
        // sources can share the tables.
        const std::string mapping = "EXM" + ref.substr(4);
        exec("INSERT INTO Ext_Source_Mapping (Source_Unique_Ref, Source_Mapping_Unique_Ref, "
             "Source_Mapping_Description, Source_Table, Source_Property, Destination_Table, "
             "Destination_Property, "
             "Default_Value, Direction_Type) VALUES ('" +
             ref + "', '" + mapping +
             "1', '', 'inetOrgPerson', "
             "'givenName', "
             "'Contact_Items', 'FIRST_NAME', '', 'R')");
        // The internal number goes to a table of its own, Contact_Numbers. Contact_Items therefore
        // holds just the first name of a contact made here, which is what lets firstName read it
        // without naming a property.
        exec("INSERT INTO Ext_Source_Mapping (Source_Unique_Ref, Source_Mapping_Unique_Ref, "
             "Source_Mapping_Description, Source_Table, Source_Property, Destination_Table, "
             "Destination_Property, "
             "Default_Value, Direction_Type) VALUES ('" +
             ref + "', '" + mapping +
             "2', '', 'inetOrgPerson', "
             "'telephoneNumber', 'Contact_Numbers', 'INTNL', '', 'R')");
        // With no rules given nothing is inserted, and the source falls back to its default rule.
        // As soon as one user rule exists the default no longer applies, so a test with rules sees
        // the contacts those rules select and no others. Items are ordered property, value,
        // operator here.
        for (const auto& [rule, items] : rules) {
            exec("INSERT INTO Ext_Source_Rule_Header (Source_Unique_Ref, Source_Rule_Unique_Ref, Rule_Name, "
                 "Contact_Type, BLF_Ind) VALUES ('" +
                 ref + "', '" + rule + "', 'Rule', '" + ruleType + "', 'N')");
            int seq = 0;
            for (const auto& i : items)
                exec(
                    "INSERT INTO Ext_Source_Rule_Items (Source_Unique_Ref, Source_Rule_Unique_Ref, Rule_Seq, "
                    "Property_Name, Property_Value, Rule_Operator) VALUES ('" +
                    ref + "', '" + rule + "', " + std::to_string(++seq) + ", '" + i[0] + "', '" + i[1] +
                    "', '" + i[2] + "')");
        }
    }

    // Builds the chain under test: configuration, database layer, external server, source. It may
    // be called again after the server was shut down and released; the layer is then used again
    // and the callbacks reach the new server, since they go through the server_ member and not a
    // stored copy.
    void start() {
        TSyncDatabases& l = layer();
        int32_t code = -99;
        // The code starts at -99, so that a fetch that never sets it cannot be taken for a
        // success, which is 0.
        l.FetchConfiguration(code);
        ASSERT_EQ(code, 0);
        TQDXDatabases::Events e;
        // The way back from the database: the layer's result is wrapped as a response and posted
        // to the server, which hands it to the source that asked. The record moves along with it,
        // so nothing here keeps or frees it.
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
        e.OnError = [this](const std::string& routine, const std::string&, const std::string&,
                           const std::string& message) {
            std::lock_guard hold(mutex_);
            errors_.push_back(routine + "|" + message);
        };
        l.SetEvents(std::move(e));
        // The factory runs once for each configured source and keeps a plain pointer to the one it
        // made, as the server owns the source. With several sources source_ is the last one made.
        // It is valid until the server is released.
        server_ = std::make_unique<TExternalSourcesServer>(
            settings_, [this](TExternalSourcesServer& s, const dir::TExtSourceHeader& h) {
                auto source = MakeLDAPSource(s, h);
                source_ = static_cast<TLDAPSource*>(source.get());
                return source;
            });
        TExternalServer::Events se;
        // The way to the database. The request is noted, together with the number of contacts the
        // report shows at that moment, and then either refused here or passed to the layer. The
        // status is read before mutex_ is taken, so the two locks are not held together; -1 is
        // noted if the source is not in the report.
        se.OnSynchRecord = [this](TSynchRecordRequest request) {
            // What the report would show of the pass so far (the step lock is this thread's).
            int32_t synchContacts = -1;
            for (const auto& s : server_->StatusSnapshot().Sources)
                if (s.Reference == "EXT000003")
                    synchContacts = s.SynchContacts;
            std::vector<int32_t>* t = nullptr;
            {
                std::lock_guard hold(mutex_);
                synchContactsAtRequest_.push_back(synchContacts);
                t = &transactions_;
                t->push_back(request.TransactionNo);
                // A refused request is answered with a failure and returns before the layer sees
                // it, so neither database changes. Its transaction number is already in the list,
                // which lets a test count first tries and retries alike.
                if (failRequests_ > 0) {
                    --failRequests_;
                    server_->PSynchResponse(failedAnswer(request));
                    return;
                }
            }
            layer_->PSynchDBReq(std::move(request));
        };
        // The source going back to its normal state counts as the end of a pass, whether the pass
        // succeeded or not. waitPasses sleeps on this count, so a pass that never ends shows up as
        // a time-out there.
        se.OnSynchState = [this](dirsync::TExternalSource* s) {
            if (s != source_ || s->SourceState() != essNormal)
                return;
            std::lock_guard hold(mutex_);
            ++passes_;
            changed_.notify_all();
        };
        // Errors are kept as origin, routine and message joined by bars, and warnings go into the
        // same list as level and text. Tests search the joined text, bars included, so its form
        // matters to them.
        se.OnError = [this](const std::string& origin, const std::string& routine, const std::string& message,
                            const std::string&) {
            // The search has timed out on the paused directory and is about to be tried again, so
            // the directory goes on now. The countdown is 0 only after it caused a pause; its
            // start value of -1 keeps other tests from reaching this branch.
            if (message.rfind("SearchRetry: ", 0) == 0 && pagesBeforePause_ == 0)
                slapd_.pause(false);
            std::lock_guard hold(mutex_);
            errors_.push_back(origin + "|" + routine + "|" + message);
        };
        se.OnWarning = [this](const std::string& level, const std::string& text) {
            std::lock_guard hold(mutex_);
            warningThreads_.push_back(platform::currentThread().id);
            errors_.push_back(level + "|" + text);
        };
        // The trace callback doubles as the place where tests interfere, because the source calls
        // it in the middle of its own steps. Throwing here is like that step throwing, and
        // stopping or pausing the directory here happens just before the page request that was
        // traced. The lines a test counts on must be switched on in settings_.ExtSource before
        // start.
        se.OnLog = [this](const std::string& text) {
            {
                std::unique_lock hold(mutex_);
                // The line must begin with the chosen text and also name the test's source, so a
                // line of another source does not use up the fault. The count goes down before the
                // throw; with faults_ at 1 the same step works again the next time it is reached.
                if (faults_ > 0 && text.rfind(faultAt_, 0) == 0 &&
                    text.find("SUR:EXT000003") != std::string::npos) {
                    --faults_;
                    hold.unlock();
                    throw std::runtime_error("injected fault");
                }
            }
            // Each page request is traced before it is sent. With the countdown at 2 the first
            // request takes it to 1 and goes through, and the second takes it to 0, so the
            // directory is gone or standing still when that page is asked for.
            if (text.rfind("DG->GetADPage: PageSize=", 0) == 0) {
                if (pagesBeforeStop_ > 0 && --pagesBeforeStop_ == 0)
                    slapd_.stop();
                if (pagesBeforePause_ > 0 && --pagesBeforePause_ == 0)
                    slapd_.pause(true);
            }
            std::lock_guard hold(mutex_);
            logs_.push_back(text);
        };
        // The callbacks are set before InitExternalServer, which creates the sources: lines and
        // requests from the very first login are then seen. The check after it fails the test if
        // the configuration held no source to make.
        server_->SetEvents(std::move(se));
        server_->InitExternalServer(&l);
        ASSERT_NE(source_, nullptr);
    }

    // The count runs from start and is not set back between passes, so n is the total and not the
    // number still to come. False means that 60 seconds went by.
    bool waitPasses(int n) {
        std::unique_lock hold(mutex_);
        return changed_.wait_for(hold, std::chrono::seconds(60), [&] { return passes_ >= n; });
    }
    // The source logged in (read as the reports read it).
    bool waitConnected() {
        // Up to 1000 looks 10 ms apart, about 10 seconds. A test that switched the start-up pass
        // off waits here before calling pass, so that the pass begins on a session already logged
        // in.
        for (int i = 0; i < 1000; ++i) {
            for (const auto& s : server_->StatusSnapshot().Sources)
                if (s.Reference == "EXT000003" && s.SessionStatus == ssConnected)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Another pass of the source, run to its end.
    bool pass() {
        // The count is read before the pass is started, so a pass that ends before the wait begins
        // is not missed. The source must be idle: if another pass were still running, its end
        // would be taken for this one's.
        int n = 0;
        {
            std::lock_guard hold(mutex_);
            n = passes_;
        }
        source_->DoTimerEvent(mteStartSynch);
        return waitPasses(n + 1);
    }

    // Changes the directory with the OpenLDAP command-line tools, as any other client would. The
    // file is written anew on every call; ldapadd and ldapmodify read LDIF from it, ldapdelete one
    // DN a line. A failing tool is a fatal failure in this helper, but the calling test goes on to
    // its next line.
    void ldap(const std::string& tool, const std::string& ldif) {
        const std::string file = slapd_.folder() + "/change.ldif";
        std::ofstream(file) << ldif;
        // LDAPNOINIT keeps the machine's own ldap.conf and the user's settings out, so the tool
        // uses just the options given here.
        const std::string cmd = "LDAPNOINIT=1 " + tool +
                                " -x -H ldap://127.0.0.1:" + std::to_string(slapd_.port()) + " -D " +
                                ldaptest::SlapdServer::kAdminDN + " -w " +
                                ldaptest::SlapdServer::kAdminPassword + " -f " + file + " > /dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }

    // Source identifier → contact reference of the source's contacts.
    std::map<std::string, std::string> contacts(int kind = 1, const std::string& ref = "EXT000003") {
        // A map holds one entry per identifier, so two contacts with the same identifier would
        // look like one. Where that matters a test counts the rows in SQL as well.
        db::Connection c = connect(kind);
        db::Statement st(c, "SELECT Source_Unique_ID, Contact_Unique_Ref FROM Contact_Header WHERE "
                            "Source_Unique_Ref = '" +
                                ref + "'");
        st.execute();
        std::map<std::string, std::string> out;
        while (st.next())
            out[st.row().at(0).asText()] = st.row().at(1).asText();
        return out;
    }
    // A contact without an item gives "(none)", which is how a test tells a name that was never
    // stored from one that was stored empty.
    std::string firstName(const std::string& contactRef) {
        return value(1, "SELECT Property_Data FROM Contact_Items WHERE Contact_Unique_Ref = '" + contactRef +
                            "'");
    }
    static std::string dn(const std::string& cn) { return "cn=" + cn + "," + kPeople; }

    ldaptest::SlapdServer slapd_;
    std::unique_ptr<TExternalSourcesServer> server_;
    TLDAPSource* source_ = nullptr;
    int passes_ = 0;
    // How many of the next requests are to fail, counted down under mutex_. Four use up one
    // record's tries, the request and its three retries.
    int failRequests_ = 0;
    // The transaction number of each request in the order they were made, refused ones included.
    // Equal neighbours show a delete and an add that belong together, or a request tried again.
    std::vector<int32_t> transactions_;
    std::vector<int32_t> synchContactsAtRequest_;
    std::vector<int32_t> warningThreads_; // the thread of each warning
    std::vector<std::string> logs_;
    // Counts down the client's page requests; the one that reaches 0 stops the directory first.
    std::atomic<int> pagesBeforeStop_{0};
    // The same to pause the directory; the search retry that follows lets it go on.
    std::atomic<int> pagesBeforePause_{-1};
    // A fault in a step of the source: its next `faults_` trace lines that begin with `faultAt_`
    // throw (under mutex_).
    std::string faultAt_;
    int faults_ = 0;
};

// The whole life of a contact: made, changed in place and removed, with both databases checked
// after each pass. The second pass must leave Ann's and Bob's references as they were, which shows
// that the contacts were matched and not made anew.
TEST_P(LdapSourceSync, EntriesBecomeContactsAndTheNextPassFollowsRemovalsAndChanges) {
    addSource({});
    start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitPasses(1)) << "the start-up pass";
    std::map<std::string, std::string> first = contacts();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(firstName(first[dn("bob")]), "Bob");
    EXPECT_EQ(value(1, "SELECT Device_Number FROM Contact_Numbers WHERE Contact_Unique_Ref = '" +
                           first[dn("ann")] + "'"),
              "4001");
    EXPECT_EQ(value(0, "SELECT COUNT(*) FROM Contact_Header WHERE Source_Unique_Ref = 'EXT000003'"), "3");
    for (const auto& s : server_->StatusSnapshot().Sources)
        EXPECT_EQ(s.SynchContacts, 0) << "emptied at the pass's end";
    {
        // The start-up pass has added its own entries here; they are dropped so that the list
        // holds the second pass alone.
        std::lock_guard hold(mutex_);
        synchContactsAtRequest_.clear();
    }

    ldap("ldapdelete", dn("cy") + "\n");
    ldap("ldapmodify",
         "dn: " + dn("bob") + "\nchangetype: modify\nreplace: givenName\ngivenName: Robert\n\n");
    ASSERT_TRUE(pass());
    {
        // Bob's update goes once Ann and Bob were matched, Cy's deletion after the search.
        std::lock_guard hold(mutex_);
        EXPECT_EQ(synchContactsAtRequest_, (std::vector<int32_t>{2, 2})) << "the pass's contacts so far";
    }
    const std::map<std::string, std::string> second = contacts();
    // Comparing with the references of the first pass catches a contact that was deleted and added
    // again, which a comparison of identifiers alone would let through.
    EXPECT_EQ(second, (std::map<std::string, std::string>{{dn("ann"), first[dn("ann")]},
                                                          {dn("bob"), first[dn("bob")]}}));
    EXPECT_EQ(firstName(first[dn("bob")]), "Robert");
    EXPECT_EQ(value(0, "SELECT COUNT(*) FROM Contact_Header WHERE Source_Unique_Ref = 'EXT000003'"), "2");
    // Deleting a contact must take its items along, not just its header row.
    EXPECT_EQ(
        value(1, "SELECT COUNT(*) FROM Contact_Items WHERE Contact_Unique_Ref = '" + first[dn("cy")] + "'"),
        "0");
}

// A value with a NUL byte cannot be stored: it is warned of by entry and field, and the rest of
// its entry goes through (a contact's value of that field stays as it was).
TEST_P(LdapSourceSync, AValueWithANulByteIsWarnedOfAndTheRestOfItsEntryGoesThrough) {
    addSource({});
    start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitPasses(1));
    const std::string nul = "RXYAZQ=="; // "Ev", NUL, "e"
    ldap("ldapadd", "dn: " + dn("eve") + "\nobjectClass: inetOrgPerson\ncn: eve\nsn: Seve\ngivenName:: " +
                        nul + "\ntelephoneNumber: 4005\n\n");
    // Both attributes change in one modification, the lone "-" separating them. The number has to
    // arrive although the first name beside it is refused, which shows that the value is dropped
    // and not the whole entry.
    ldap("ldapmodify", "dn: " + dn("bob") + "\nchangetype: modify\nreplace: givenName\ngivenName:: " + nul +
                           "\n-\nreplace: telephoneNumber\ntelephoneNumber: 4012\n\n");
    ASSERT_TRUE(pass());
    const std::map<std::string, std::string> c = contacts();
    ASSERT_EQ(c.count(dn("eve")), 1u) << ::testing::PrintToString(errors());
    const auto number = [&](const std::string& cn) {
        return value(1, "SELECT Device_Number FROM Contact_Numbers WHERE Contact_Unique_Ref = '" +
                            c.at(dn(cn)) + "'");
    };
    EXPECT_EQ(number("eve"), "4005");
    // Eve is new, so the refused value leaves her without a first name. Bob had one from the first
    // pass and keeps it: the refusal neither clears the field nor stores the part before the NUL.
    EXPECT_EQ(firstName(c.at(dn("eve"))), "(none)");
    EXPECT_EQ(number("bob"), "4012");
    EXPECT_EQ(firstName(c.at(dn("bob"))), "Bob");
    std::vector<std::string> warned;
    for (const std::string& e : errors())
        if (e.find("Value not stored") != std::string::npos) {
            EXPECT_NE(e.find("Field:givenName"), std::string::npos) << e;
            // Cuts the warning from "DN:" up to "Field:", which leaves the quote, comma and quote
            // between the two at the end of the text. The expected values below carry the same
            // tail. The list is sorted because the order in which the entries are read is not
            // fixed.
            warned.push_back(e.substr(e.find("DN:"), e.find("Field:") - e.find("DN:")));
        }
    std::sort(warned.begin(), warned.end());
    EXPECT_EQ(warned, (std::vector<std::string>{"DN:" + dn("bob") + "\",\"", "DN:" + dn("eve") + "\",\""}));
}

// The directory's UTF-8 names are stored as the suite's text: the bytes sqlite3 shows, the text
// psql reads. A character Windows-1252 lacks is stored as its nearest letter or '?' and warned of
// once per entry and field; the next pass finds the same contacts by the converted DNs.
TEST_P(LdapSourceSync, DirectoryNamesAreStoredAsTheSuitesTextAndLostLettersAreWarnedOf) {
    addSource({{"PAGE_SIZE", "10"}});
    start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitPasses(1));
    std::string ldif;
    // A lossy name is expected four times, since person puts it into the DN, cn, sn and givenName.
    // A multiset is used so that a warning given twice fails the test too, where a set would hide
    // it.
    std::multiset<std::string> expected;
    int number = 5000;
    for (const auto& n : platform::testing::kEuropeanNames) {
        ldif += person(n.utf8, n.utf8, std::to_string(++number));
        if (n.substituted)
            for (const char* field : {"DN", "cn", "sn", "givenName"})
                expected.insert(dn(n.windows1252) + "|" + field);
    }
    ldap("ldapadd", ldif);
    {
        std::lock_guard hold(mutex_);
        errors_.clear();
    }
    ASSERT_TRUE(pass());
    const std::map<std::string, std::string> got = contacts();
    std::multiset<std::string> warned;
    for (const std::string& e : errors())
        if (e.find("ProcessLDAPRecord.Substitute") != std::string::npos) {
            // The offsets skip "DN:" and "Field:" themselves, 3 and 6 characters; each value then
            // runs to its closing quote. The DN in the warning is the converted one, so it is
            // compared with the Windows-1252 name.
            const size_t at = e.find("DN:") + 3, field = e.find("Field:") + 6;
            warned.insert(e.substr(at, e.find('"', at) - at) + "|" +
                          e.substr(field, e.find('"', field) - field));
        }
    EXPECT_EQ(warned, expected);

    for (const auto& n : platform::testing::kEuropeanNames) {
        SCOPED_TRACE(n.utf8);
        ASSERT_EQ(got.count(dn(n.windows1252)), 1u) << ::testing::PrintToString(errors());
        const std::string ref = got.at(dn(n.windows1252));
        EXPECT_EQ(firstName(ref), n.windows1252);
        const std::string from = " FROM Contact_Items WHERE Contact_Unique_Ref = '" + ref + "'";
        // Each database is read with its own command-line client and not through the code under
        // test, which could undo its own mistake when reading back. PostgreSQL holds text, so it
        // is asked for UTF-8 and compared as UTF-8. SQLite holds bytes, so its hex form is
        // compared with the Windows-1252 bytes.
        if (postgres()) {
            const auto r = platform::db::testing::sharedPostgres().psql(
                {"-d", databaseNames_[0], "-A", "-t", "-c", "SET client_encoding TO 'UTF8'", "-c",
                 "SELECT Property_Data" + from});
            EXPECT_EQ(r.exitCode, 0) << r.output;
            EXPECT_EQ(r.output, platform::toUtf8(n.windows1252) + "\n");
        } else {
            const auto r = platform::db::testing::runCommand(
                {"/usr/bin/sqlite3", databaseNames_[0], "SELECT hex(Property_Data)" + from}, 30'000);
            EXPECT_EQ(r.exitCode, 0) << r.output;
            EXPECT_EQ(r.output, platform::hexBytes(n.windows1252) + "\n");
        }
    }

    // The identifier is made from the converted DN in each pass. If the comparison used the
    // directory's own spelling, no stored contact would match and all of them would be replaced.
    ASSERT_TRUE(pass());
    EXPECT_EQ(contacts(), got) << "the same contacts, none made again";
}

// A lost letter is told once for the entry, field and value for the life of the service: a pass
// over the same directory says nothing more, a change to another lossy value is told, and so is a
// lossy value that comes back after a value without a loss.
TEST_P(LdapSourceSync, ALostLetterIsWarnedOfOncePerEntryFieldAndValue) {
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "the warnings do not depend on the database";
    addSource({});
    start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitPasses(1));
    const auto given = [&](const std::string& name) {
        ldap("ldapmodify",
             "dn: " + dn("bob") + "\nchangetype: modify\nreplace: givenName\ngivenName: " + name + "\n\n");
    };
    // The errors are not cleared between the steps, so this is the total since start, and the
    // table gives running totals. Each warning is also checked to be about Bob's first name, as no
    // other value here loses a letter.
    const auto warned = [&] {
        int n = 0;
        for (const std::string& e : errors())
            if (e.find("ProcessLDAPRecord.Substitute") != std::string::npos) {
                EXPECT_NE(e.find("DN:" + dn("bob") + "\""), std::string::npos) << e;
                EXPECT_NE(e.find("Field:givenName\""), std::string::npos) << e;
                ++n;
            }
        return n;
    };
    // The last step is the telling one. The first three names give 1, 1 and 2 warnings, the
    // "Müller" step loses nothing and leaves 2, and the earlier lossy name then gives a third.
    // What is remembered is thus the field's latest value, not every value ever warned of. One
    // literal is split because the "a" after \xbb would otherwise be read as another hex digit.
    const struct {
        const char* givenName; // nullptr: the directory as it was
        int warnings;          // said so far
    } steps[] = {{"\xc5\x81ukasz", 1},
                 {nullptr, 1},
                 {"\xc5\xbb"
                  "aneta",
                  2},
                 {"M\xc3\xbcller", 2},
                 {"\xc5\xbb"
                  "aneta",
                  3}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.givenName ? step.givenName : "(unchanged)");
        if (step.givenName)
            given(step.givenName);
        ASSERT_TRUE(pass());
        EXPECT_EQ(warned(), step.warnings);
    }
}

// A rule's value goes to the directory as UTF-8, so an accented name selects its entry.
TEST_P(LdapSourceSync, ARuleValueWithAnAccentedLetterSelectsItsEntry) {
    ldap("ldapadd", person("M\xc3\xbcller", "M\xc3\xbcller", "5001") + person("Mueller", "Mueller", "5002"));
    // The "x" only makes the row; the accented value replaces it below, through a bound parameter
    // instead of SQL text.
    addSource({}, {{"EXR000031", {{"givenName", "x", "="}}}});
    {
        // The stored value as the programs write it: a parameter, which the driver converts.
        db::Connection c = connect(1);
        db::Statement st(c,
                         "UPDATE Ext_Source_Rule_Items SET Property_Value = ? WHERE Source_Rule_Unique_Ref = "
                         "'EXR000031'");
        // Byte fc is the "ü" of Windows-1252, while the directory holds c3 bc for it in UTF-8.
        // Sent unconverted, the filter would not match the entry.
        st.bind(1, db::Value("M\xfcller"));
        st.execute();
    }
    start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitPasses(1));
    const std::map<std::string, std::string> got = contacts();
    ASSERT_EQ(got.size(), 1u) << ::testing::PrintToString(errors());
    EXPECT_EQ(got.begin()->first, dn("M\xfcller"));
}

// A contact may be deleted only when every search of the pass was completed, because an entry not
// seen may simply not have been asked for. Here one rule never gets a filter, and later the
// directory itself is away; in both cases the pass still has to end.
TEST_P(LdapSourceSync, APassWhoseSearchesDidNotAllCompleteDeletesNothing) {
    // The second rule's filter cannot be built; the first returns only Ann.
    addSource({}, {{"EXR000031", {{"cn", "ann", "="}}}, {"EXR000032", {{"cn", "x", "=)("}}}});
    start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitPasses(1));
    const std::map<std::string, std::string> first = contacts();
    ASSERT_EQ(first.size(), 1u);
    // Ann's entry goes; with one search not done, her contact stays.
    ldap("ldapdelete", dn("ann") + "\n");
    ASSERT_TRUE(pass());
    EXPECT_EQ(contacts(), first);

    // The directory gone in the middle of the session: nothing is deleted either.
    slapd_.stop();
    ASSERT_TRUE(pass());
    EXPECT_EQ(contacts(), first);
}

TEST_P(LdapSourceSync, ADirectoryStoppedBeforeTheSearchsSecondPageDeletesNothing) {
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "the search's end does not depend on the database";
    // The paged kind reads 300 entries a page (its least); the directory goes as the second page is asked
    // for (its request is traced first). The source's contact of an entry the directory does not
    // have would go with a complete search.
    settings_.ExtSource.Decode(1 | 1u << 16); // the client's debug lines
    // With the three entries of SetUp there are 323, so a page of 300 leaves 23 for a second one.
    // With fewer than 300 in all the second page would never be asked for and the countdown would
    // not run out.
    std::string fillers;
    for (int i = 0; i < 320; ++i)
        fillers += person("f" + std::to_string(i), "F", "5" + std::to_string(i));
    ldap("ldapadd", fillers);
    // Without creation the entries only fill pages.
    addSource({{"PLATFORM", "AD"},
               {"PAGE_SIZE", "300"},
               {"UNIQUE_PROPERTY", "cn"},
               {"SYNCH_TYPE_CREATE", "NO"},
               {"AUTO_SYNCH_STARTUP", "NO"}});
    // A contact with no entry behind it, put in before the configuration is loaded. A pass that
    // wrongly thinks its search complete would delete it, so its survival is the proof.
    exec("INSERT INTO Contact_Header (Contact_Unique_Ref, Contact_Type, Source_Unique_Ref, Source_Unique_ID) "
         "VALUES ('CON000090', 'INTNL', 'EXT000003', 'gone')");
    pagesBeforeStop_ = 2;
    start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitConnected());
    ASSERT_TRUE(pass()) << "ended by the lost directory";
    // Shows that the directory went at the intended point. Without this check a pass that failed
    // earlier, on its first page, would also keep the contact and pass the test.
    EXPECT_EQ(pagesBeforeStop_, 0) << "the second page was asked for";
    EXPECT_EQ(contacts(), (std::map<std::string, std::string>{{"gone", "CON000090"}}))
        << "the search did not complete";
}

TEST_P(LdapSourceSync, ALaterPageThatTimedOutIsAskedForAgainAndThePassCompletes) {
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "the search's retry does not depend on the database";
    // The directory stands still as the second page is asked for; the page's time-out is retried
    // (the rule's search made again), and the pass ends complete: the contact of an entry the
    // directory does not have goes.
    settings_.ExtSource.Decode(1 | 1u << 16);
    std::string fillers;
    for (int i = 0; i < 320; ++i)
        fillers += person("f" + std::to_string(i), "F", "5" + std::to_string(i));
    ldap("ldapadd", fillers);
    // The same set-up as the test before, with a short time-out and retry delay added, and the
    // opposite outcome expected. Here the repeated search does complete, so the contact without an
    // entry has to go.
    addSource({{"PLATFORM", "AD"},
               {"PAGE_SIZE", "300"},
               {"UNIQUE_PROPERTY", "cn"},
               {"SYNCH_TYPE_CREATE", "NO"},
               {"SEARCH_TIMEOUT", "1"},
               {"SEARCH_RETRY_DELAY", "10"},
               {"AUTO_SYNCH_STARTUP", "NO"}});
    exec("INSERT INTO Contact_Header (Contact_Unique_Ref, Contact_Type, Source_Unique_Ref, Source_Unique_ID) "
         "VALUES ('CON000090', 'INTNL', 'EXT000003', 'gone')");
    pagesBeforePause_ = 2;
    start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitConnected());
    ASSERT_TRUE(pass());
    EXPECT_EQ(pagesBeforePause_, 0) << "the second page was asked for";
    const auto e = errors();
    // Exactly one first retry: a second would mean that the time-out came back after the directory
    // went on again, and none that the page was never late.
    EXPECT_EQ(
        std::count_if(e.begin(), e.end(),
                      [](const std::string& s) { return s.find("|SearchRetry: 1,") != std::string::npos; }),
        1)
        << ::testing::PrintToString(e);
    EXPECT_TRUE(contacts().empty()) << "the pass completed";
}

// With modify off an entry that differs from its contact gets no update, but it still has to count
// as seen. If it did not, the deletion step at the end of the pass would take its contact for one
// whose entry is gone.
TEST_P(LdapSourceSync, WithModifyOffTheNextPassDeletesNoneOfTheContactsItSaw) {
    addSource({{"SYNCH_TYPE_MODIFY", "NO"}});
    start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitPasses(1));
    const std::map<std::string, std::string> first = contacts();
    ASSERT_EQ(first.size(), 3u);
    ldap("ldapmodify",
         "dn: " + dn("bob") + "\nchangetype: modify\nreplace: givenName\ngivenName: Robert\n\n");
    ASSERT_TRUE(pass());
    EXPECT_EQ(contacts(), first);
    EXPECT_EQ(firstName(first.at(dn("bob"))), "Bob") << "modify is off";
}

TEST_P(LdapSourceSync, WithDeleteOffARemovedEntryKeepsItsContact) {
    addSource({{"SYNCH_TYPE_DELETE", "NO"}});
    start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitPasses(1));
    const std::map<std::string, std::string> first = contacts();
    ASSERT_EQ(first.size(), 3u);
    ldap("ldapdelete", dn("cy") + "\n");
    ASSERT_TRUE(pass());
    EXPECT_EQ(contacts(), first);
}

TEST_P(LdapSourceSync, UserRulesAloneApplyAndAFilterValueReachesTheDirectoryEscaped) {
    ldap("ldapadd", person("a*b)c", "Star", "4009"));
    // The value holds two characters with a meaning in a filter. Unescaped, the filter would be
    // broken or match something else. The default rule would have given four contacts, so one
    // contact shows both the escaping and that the user rule stands alone.
    addSource({}, {{"EXR000031", {{"cn", "a*b)c", "="}}}});
    start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitPasses(1));
    const std::map<std::string, std::string> got = contacts();
    ASSERT_EQ(got.size(), 1u) << "the default rule is not applied";
    EXPECT_EQ(got.begin()->first, dn("a*b)c"));
    EXPECT_EQ(value(1, "SELECT Rule_Unique_Ref FROM Contact_Header WHERE Source_Unique_Ref = 'EXT000003'"),
              "EXR000031");
}

TEST_P(LdapSourceSync, AnEntryWithoutItsUniquePropertyIsKnownByItsNativeIdentifier) {
    ldap("ldapadd",
         "dn: cn=dee," + std::string(kPeople) +
             "\nobjectClass: inetOrgPerson\ncn: dee\nsn: Sdee\ngivenName: Dee\nemployeeNumber: E77\n\n");
    // A second entry of the same identifier in the same page: one contact, made by the first
    // and then given the second's values (its record waits for the first one's answer).
    ldap("ldapadd",
         "dn: cn=eve," + std::string(kPeople) +
             "\nobjectClass: inetOrgPerson\ncn: eve\nsn: Seve\ngivenName: Eve\nemployeeNumber: E77\n\n");
    // A page of 10 brings Dee and Eve together in one page, so Eve's record arrives while the
    // request for Dee's contact may still be unanswered. Ann, Bob and Cy have no employee number
    // and are known by their DNs.
    addSource({{"UNIQUE_PROPERTY", "employeeNumber"}, {"PAGE_SIZE", "10"}});
    start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitPasses(1));
    const std::map<std::string, std::string> got = contacts();
    // Three contacts known by DN and one for E77. The SQL count below is needed because the map
    // would show a single E77 even if two contacts carried it.
    EXPECT_EQ(got.size(), 4u);
    EXPECT_EQ(value(0, "SELECT COUNT(*) FROM Contact_Header WHERE Source_Unique_ID = 'E77'"), "1");
    ASSERT_TRUE(got.count("E77"));
    EXPECT_EQ(firstName(got.at("E77")), "Eve");
    EXPECT_TRUE(got.count(dn("ann")));
}

// Attribute names are case-insensitive in LDAP: the unique property named in another case than the
// directory's still identifies the entry, as the mappings and rule items find theirs.
TEST_P(LdapSourceSync, TheUniquePropertyIsFoundWhateverTheCaseOfItsName) {
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "the entry's identifier does not depend on the database";
    addSource({{"UNIQUE_PROPERTY", "TELEPHONENUMBER"}}); // the directory's "telephoneNumber"
    start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitPasses(1));
    std::set<std::string> ids;
    for (const auto& [id, ref] : contacts())
        ids.insert(id);
    EXPECT_EQ(ids, (std::set<std::string>{"4001", "4002", "4003"}));
}

// A contact's type cannot simply be amended: when its rule's type changes, the old contact is
// deleted and a new one added, with a new reference. Both requests carry the same transaction
// number.
TEST_P(LdapSourceSync, ARuleTypeChangeDeletesAndAddsUnderOneTransactionAndFailuresAreTriedThreeTimes) {
    addSource({}, {{"EXR000031", {{"cn", "ann", "="}}}}, "I");
    start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitPasses(1));
    const std::string before = contacts().at(dn("ann"));
    EXPECT_EQ(value(1, "SELECT Contact_Type FROM Contact_Header WHERE Contact_Unique_Ref = '" + before + "'"),
              "INTNL");

    exec("UPDATE Ext_Source_Rule_Header SET Contact_Type = 'E' WHERE Source_Rule_Unique_Ref = 'EXR000031'");
    // The source read its rules at start, so the change in the database alone would not reach it.
    // The loaded copy is changed as well, which the source hands out as const.
    const_cast<dir::TExtSourceRuleHeader*>(source_->UserRules.Rule(0)->RuleHeader)->Contact_Type = "E";
    {
        std::lock_guard hold(mutex_);
        transactions_.clear();
    }
    ASSERT_TRUE(pass());
    const std::string after = contacts().at(dn("ann"));
    EXPECT_NE(after, before);
    EXPECT_EQ(value(1, "SELECT Contact_Type FROM Contact_Header WHERE Contact_Unique_Ref = '" + after + "'"),
              "EXTNL");
    EXPECT_EQ(value(1, "SELECT COUNT(*) FROM Contact_Header WHERE Contact_Unique_Ref = '" + before + "'"),
              "0");
    {
        std::lock_guard hold(mutex_);
        ASSERT_EQ(transactions_.size(), 2u) << "the delete and the add";
        EXPECT_EQ(transactions_[0], transactions_[1]);
        transactions_.clear();
        // Enough for the update's first try and its three retries. The request is then given up,
        // and the pass must still end with Ann's change not stored.
        failRequests_ = 4;
    }
    ldap("ldapmodify", "dn: " + dn("ann") + "\nchangetype: modify\nreplace: givenName\ngivenName: Anne\n\n");
    ASSERT_TRUE(pass());
    {
        std::lock_guard hold(mutex_);
        EXPECT_EQ(transactions_.size(), 4u) << "the request and three retries, then the pass went on";
        // The failures of a new entry's record name the entry, though its contact has none yet
        // (Ann's update, which failed for good, fails again first).
        failRequests_ = 8;
        errors_.clear();
    }
    // cn has two values, and "ann" among them is what the rule matches; the entry's DN and
    // identifier are those of ann2.
    ldap("ldapadd",
         "dn: " + dn("ann2") +
             "\nobjectClass: inetOrgPerson\ncn: ann2\ncn: ann\nsn: Sann\ngivenName: Ann\n\n"); // the rule's
    ASSERT_TRUE(pass());
    // Eight refusals are four for each of the two records. Three of a record's four failures leave
    // this line, and it must name the entry even for ann2, which has no contact reference yet.
    std::map<std::string, int> failures; // by the entry named
    for (const std::string& e : errors())
        if (e.find("Synch Operation Failure for Contact:") != std::string::npos) {
            const size_t at = e.find("SourceUniqueID:") + 15;
            ++failures[e.substr(at, e.find('"', at) - at)];
        }
    EXPECT_EQ(failures, (std::map<std::string, int>{{dn("ann"), 3}, {dn("ann2"), 3}}));
}

// A step of the pass that throws is reported, and the pass goes on without what it was doing or
// ends; it never stays synchronising. Where the pass may not know every entry's contact it
// deletes nothing. Each case is a pass on what the passes before it left.
TEST_P(LdapSourceSync, AStepThatThrowsIsReportedAndThePassStillEnds) {
    settings_.ExtSource.Decode(1 | 1u << 19); // the activity lines, where the faults are injected
    addSource({{"AUTO_SYNCH_STARTUP", "NO"}});
    start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitConnected());
    ASSERT_TRUE(pass());
    // Takes the bare name out of an identifier: from "cn=ann,ou=people,..." it skips the 3
    // characters "cn=" and stops at the first comma.
    const auto names = [&] {
        std::set<std::string> out;
        for (const auto& [id, ref] : contacts())
            out.insert(id.substr(3, id.find(',') - 3));
        return out;
    };
    ASSERT_EQ(names(), (std::set<std::string>{"ann", "bob", "cy"}));
    // The order of the cases matters, as each starts from the directory and contacts the one
    // before left. Cy's entry goes in the second case, but the contact stays until the sixth,
    // since each pass between fails at a point where nothing may be deleted or the deletion itself
    // is lost. Bob's new name, refused in the eighth case, is stored by the ninth. A new case
    // belongs at the end, or the expectations after it change.
    struct Case {
        const char* line; // the start of the trace line that throws
        std::function<void()> before;
        std::set<std::string> contacts; // after the pass
        const char* bobsName;
    } cases[] = {
        {"\"StartSynchProcess\"", [] {}, {"ann", "bob", "cy"}, "Bob"},
        // Dee's record: with an entry not handed on, Cy's contact stays.
        {"\"SynchLDAPRecord\",\"SynchMode:1\"",
         [&] {
             ldap("ldapadd", person("dee", "Dee", "4004"));
             ldap("ldapdelete", dn("cy") + "\n");
         },
         {"ann", "bob", "cy"},
         "Bob"},
        // The first page cannot be read: the search counts as failed.
        {"\"FindLDAPRecord\"", [] {}, {"ann", "bob", "cy"}, "Bob"},
        {"\"DetectDeletedRecords\"", [] {}, {"ann", "bob", "cy", "dee"}, "Bob"},
        {"\"DeleteRecord\"", [] {}, {"ann", "bob", "cy", "dee"}, "Bob"},
        {"\"ProcessSynchResponse\"", [] {}, {"ann", "bob", "dee"}, "Bob"}, // of Cy's delete, written
        // Of Eve's new contact, written: it is not known as seen, so the pass deletes nothing.
        {"\"ProcessSynchResponse\"",
         [&] { ldap("ldapadd", person("eve", "Eve", "4005")); },
         {"ann", "bob", "dee", "eve"},
         "Bob"},
        // Bob's change fails, and its retry cannot be queued.
        {"\"ProcessSynchRecFailureResponse\"",
         [&] {
             ldap("ldapmodify",
                  "dn: " + dn("bob") + "\nchangetype: modify\nreplace: givenName\ngivenName: Robert\n\n");
             // The one refusal sends the record down the failure path, where the injected fault
             // then stops the retry. before() is called with mutex_ free, so it can take it here.
             std::lock_guard hold(mutex_);
             failRequests_ = 1;
         },
         {"ann", "bob", "dee", "eve"},
         "Bob"},
        {"\"EndSynchProcess\"", [] {}, {"ann", "bob", "dee", "eve"}, "Robert"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        c.before();
        {
            // The fault is armed after before() and directly ahead of the pass, so that it meets
            // this pass's steps.
            std::lock_guard hold(mutex_);
            errors_.clear();
            faultAt_ = c.line;
            faults_ = 1;
        }
        ASSERT_TRUE(pass()) << "the pass ended";
        const std::vector<std::string> e = errors();
        // Exactly one report: none would mean that the line was never reached or the exception was
        // swallowed, more that the fault was reported again on its way out.
        EXPECT_EQ(
            std::count_if(e.begin(), e.end(),
                          [](const std::string& s) { return s.find("injected fault") != std::string::npos; }),
            1)
            << ::testing::PrintToString(e);
        EXPECT_EQ(names(), c.contacts);
        EXPECT_EQ(firstName(contacts().at(dn("bob"))), c.bobsName);
    }
    {
        std::lock_guard hold(mutex_);
        errors_.clear();
    }
    // After all the faults an ordinary change has to go through without an error, which shows that
    // no step was left half done in the source.
    ldap("ldapmodify", "dn: " + dn("ann") + "\nchangetype: modify\nreplace: givenName\ngivenName: Anne\n\n");
    ASSERT_TRUE(pass()) << "a pass without faults after them";
    EXPECT_TRUE(errors().empty()) << ::testing::PrintToString(errors());
    EXPECT_EQ(firstName(contacts().at(dn("ann"))), "Anne");
}

// --- against the scripted responder: change notifications and a search that goes unanswered ---

ldaptest::Entry responderPerson(const std::string& cn, const std::string& given) {
    // Every person of the responder has the same number, as these tests tell the contacts apart by
    // name alone.
    return {"cn=" + cn + "," + kPeople,
            {{"objectClass", {"inetOrgPerson"}},
             {"cn", {cn}},
             {"givenName", {given}},
             {"telephoneNumber", {"4100"}}}};
}

// Uses the scripted responder in place of slapd, because a test must choose when a notice is sent,
// what it holds and when a search gets no answer. The slapd of the base class runs too, but the
// source is pointed at the responder's port.
class LdapSourceNotify : public LdapSourceSync {
protected:
    // A source on the responder that monitors changes and runs no pass of its own.
    void startOnResponder(
        std::map<std::string, std::string> changed,
        const std::vector<std::pair<std::string, std::vector<std::vector<std::string>>>>& rules = {},
        const std::string& access = "R") {
        // Notices are asked for under an entry the directory has.
        responder_.putEntry({kPeople, {{"objectClass", {"organizationalUnit"}}, {"ou", {"people"}}}});
        // emplace leaves a value the test gave itself in place, so these are defaults: the
        // time-out test below turns monitoring off and the start-up pass on that way.
        changed.emplace("HOST_PORT", std::to_string(responder_.port()));
        changed.emplace("MONITOR_NOTIFICATIONS", "YES");
        changed.emplace("AUTO_SYNCH_STARTUP", "NO");
        addSource(changed, rules);
        // addSource writes the source as read-only, so the access is changed afterwards, and
        // before start, which loads it.
        exec("UPDATE Ext_Source_Header SET Source_Data_Access = '" + access +
             "' WHERE Source_Unique_Ref = 'EXT000003'");
        start();
    }
    // Looks every 20 ms, 1000 times by default, for about 20 seconds. The last look after the loop
    // catches a change that came during the final sleep.
    template <class P> static bool until(P pred, int ms = 20000) {
        for (int i = 0; i < ms / 20; ++i) {
            if (pred())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return pred();
    }
    // The responder's entry is changed before the notice goes out, because the source reads the
    // entry again when it handles the notice. In the other order it could still find the old
    // state. Type 2 is a deletion, 1 an addition and 4 a modification.
    void change(const ldaptest::Entry& e, int noticeType) {
        if (noticeType == 2)
            responder_.removeEntry(e.dn);
        else
            responder_.putEntry(e);
        responder_.sendChange(e, noticeType);
    }
    // "(no contact)" is kept apart from the "(none)" of a contact without a first name, so a
    // failed wait shows which of the two it was.
    std::string given(const std::string& cn) {
        const auto c = contacts();
        const auto it = c.find(dn(cn));
        return it == c.end() ? "(no contact)" : firstName(it->second);
    }

    ldaptest::LdapResponder responder_;
};

TEST_P(LdapSourceNotify, ADefaultRuleContactIsCreatedUpdatedAndDeletedByNotices) {
    startOnResponder({});
    ASSERT_FALSE(HasFatalFailure());
    // A notice sent before the source has its notice search open would reach nobody, so each of
    // these tests waits for that search first.
    ASSERT_TRUE(responder_.waitNotificationSearches(1)) << ::testing::PrintToString(errors());
    change(responderPerson("ann", "Ann"), 1);
    ASSERT_TRUE(until([&] { return given("ann") == "Ann"; })) << given("ann");
    EXPECT_EQ(value(1, "SELECT Rule_Unique_Ref FROM Contact_Header WHERE Source_Unique_Ref = 'EXT000003'"),
              "DEFRULE??");
    const std::string ref = contacts().at(dn("ann"));
    change(responderPerson("ann", "Anne"), 4);
    ASSERT_TRUE(until([&] { return given("ann") == "Anne"; })) << given("ann");
    EXPECT_EQ(contacts().at(dn("ann")), ref) << "updated, not deleted and added";
    change(responderPerson("ann", "Anne"), 2);
    EXPECT_TRUE(until([&] { return contacts().empty(); }));
}

// The entry of a notice is read again by the DN the server sent, not by its converted form,
// which lost a letter: the contact is made and updated, not taken for a deleted entry.
TEST_P(LdapSourceNotify, ANoticeOfAnEntryWhoseDNLostALetterIsAppliedUnderTheConvertedName) {
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "the entry's reading does not depend on the database";
    startOnResponder({});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(responder_.waitNotificationSearches(1)) << ::testing::PrintToString(errors());
    const platform::testing::EuropeanName& n = platform::testing::kEuropeanNames[4];
    // The test is about a DN that changes when converted. The check keeps it honest if the shared
    // list of names is ever reordered.
    ASSERT_TRUE(n.substituted);
    change(responderPerson(n.utf8, n.utf8), 1);
    ASSERT_TRUE(until([&] { return given(n.windows1252) == n.windows1252; })) << given(n.windows1252);
    const std::string ref = contacts().at(dn(n.windows1252));
    change(responderPerson(n.utf8, "M\xc3\xbcller"), 4);
    ASSERT_TRUE(until([&] { return given(n.windows1252) == "M\xfcller"; })) << given(n.windows1252);
    EXPECT_EQ(contacts().at(dn(n.windows1252)), ref);
    const auto e = errors();
    EXPECT_TRUE(std::any_of(e.begin(), e.end(), [](const std::string& s) {
        return s.find("ProcessLDAPRecord.Substitute") != std::string::npos &&
               s.find("Field:givenName") != std::string::npos;
    })) << ::testing::PrintToString(e);
}

// A notice whose handling throws is reported, and the notices after it are still applied.
TEST_P(LdapSourceNotify, ANoticeWhoseHandlingThrowsLeavesTheNextOnesApplied) {
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "the notices' order does not depend on the database";
    settings_.ExtSource.Decode(1 | 1u << 19); // the activity lines, where the fault is injected
    startOnResponder({});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(responder_.waitNotificationSearches(1)) << ::testing::PrintToString(errors());
    {
        std::lock_guard hold(mutex_);
        // The fault strikes once, so Ann's notice is lost and Bob's is handled normally. The test
        // waits for the fault's report before sending Bob's, which makes sure that it was Ann's
        // that met it.
        faultAt_ = "\"ProcessNotification\"";
        faults_ = 1;
    }
    change(responderPerson("ann", "Ann"), 1);
    ASSERT_TRUE(until([&] {
        const auto e = errors();
        return std::any_of(e.begin(), e.end(), [](const std::string& s) {
            return s.find("injected fault") != std::string::npos;
        });
    }));
    change(responderPerson("bob", "Bob"), 1);
    EXPECT_TRUE(until([&] { return given("bob") == "Bob"; })) << given("bob");
}

// A source that knows its entries by an attribute of theirs: the deletion notice, which carries
// the attribute, finds the contact by its value.
TEST_P(LdapSourceNotify, ADeletionNoticeFindsTheContactByTheSourcesUniqueProperty) {
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "the lookup does not depend on the database";
    startOnResponder({{"UNIQUE_PROPERTY", "employeeNumber"}});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(responder_.waitNotificationSearches(1));
    // The responder sends the entry's attributes with the deletion notice. The entry itself is
    // gone by then, so the employee number in the notice is the one way left to the contact, which
    // is not stored under the DN.
    ldaptest::Entry ann = responderPerson("ann", "Ann");
    ann.attrs.push_back({"employeeNumber", {"E1"}});
    change(ann, 1);
    ASSERT_TRUE(until([&] { return contacts().count("E1") == 1; })) << ::testing::PrintToString(errors());
    change(ann, 2);
    EXPECT_TRUE(until([&] { return contacts().empty(); })) << ::testing::PrintToString(contacts());
}

TEST_P(LdapSourceNotify, UserRulesSelectNewEntriesAndDeleteOffKeepsTheContact) {
    startOnResponder({{"SYNCH_TYPE_DELETE", "NO"}}, {{"EXR000031", {{"cn", "ann", "="}}}});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(responder_.waitNotificationSearches(1));
    // Bob's notice goes first: once Ann's contact is there, Bob's was handled before it, and the
    // count of one is not just a matter of looking too early.
    change(responderPerson("bob", "Bob"), 1);
    change(responderPerson("ann", "Ann"), 1);
    ASSERT_TRUE(until([&] { return given("ann") == "Ann"; }));
    EXPECT_EQ(contacts().size(), 1u) << "Bob meets no user rule";
    change(responderPerson("ann", "Ann"), 2);
    change(responderPerson("ann", "Anne"), 1);
    // The change after the deletion arrived, so the deletion was handled before it.
    ASSERT_TRUE(until([&] { return given("ann") == "Anne"; })) << given("ann");
}

// The warning of a failed notice search carries the source's fields, read on the worker thread
// alone.
TEST_P(LdapSourceNotify, AFailedNoticeSearchIsWarnedOfFromTheWorkerThread) {
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "the warning does not depend on the database";
    startOnResponder({});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(responder_.waitNotificationSearches(1));
    responder_.endNotification(53);
    ASSERT_TRUE(until([&] {
        std::lock_guard hold(mutex_);
        return !warningThreads_.empty();
    })) << ::testing::PrintToString(errors());
    // Held to the end of the test, as both lists are read below while the source is still running.
    std::lock_guard hold(mutex_);
    EXPECT_EQ(warningThreads_.front(), server_->OfflineThread().id);
    const auto warning = std::find_if(errors_.begin(), errors_.end(), [](const std::string& e) {
        return e.find("Error in LDAP Notificaiton Monitoring") != std::string::npos;
    });
    ASSERT_NE(warning, errors_.end());
    EXPECT_NE(warning->find("SUR:EXT000003"), std::string::npos) << *warning;
}

TEST_P(LdapSourceNotify, ASourceThatOnlyWritesRecordsNoNotice) {
    startOnResponder({}, {}, "W");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(responder_.waitNotificationSearches(1));
    change(responderPerson("ann", "Ann"), 1);
    // Nothing is expected to happen, so there is no event to wait for. Half a second gives the
    // notice time to arrive, and the checks then show that it was neither queued nor applied.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(source_->PendingNotifications(), 0);
    EXPECT_TRUE(contacts().empty());
}

// "External Source Level": DebugInd and ErrorsInd pass the directory client's texts as "DG->"
// and "ER->" lines; ConnRetriesInd above level 3 writes the session lines with the retry count,
// above 4 the session timed events too.
TEST_P(LdapSourceNotify, TheLevelsSwitchesChooseTheClientsTextsAndTheRetryCounts) {
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "the lines do not depend on the database";
    // The low part of the value is the level and the bits from 16 up are the switches: 16 debug
    // texts, 17 error texts, 19 the activity lines and 20 the connection retries. The rows with
    // bit 20 mark the edges of the levels: 3 writes nothing, 4 the session lines with the count,
    // and 5 the timed events as well.
    const struct {
        uint32_t value;
        bool debug, errors, session, retries, events;
    } cases[] = {
        {1 | 1u << 16 | 1u << 17, true, true, false, false, false},
        {1 | 1u << 19, false, false, true, false, false},
        {4 | 1u << 20, false, false, true, true, false},
        {5 | 1u << 20, false, false, true, true, true},
        {3 | 1u << 20, false, false, false, false, false},
    };
    size_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        settings_.ExtSource.Decode(c.value);
        if (n == 0) {
            startOnResponder({});
        } else {
            // The switches are set before a source is made, so each further case gets a new
            // server. The source's rows are in the database from the first case and are not added
            // again.
            server_->ShutDownExternalServer();
            server_.reset();
            {
                std::lock_guard hold(mutex_);
                logs_.clear();
            }
            start();
        }
        ASSERT_FALSE(HasFatalFailure());
        // The responder counts over its whole life and each server asks once, so case n waits for
        // n searches.
        ASSERT_TRUE(responder_.waitNotificationSearches(++n));
        // A notice the client cannot read is an error text of its own; the next one is handled
        // after it.
        responder_.sendChange(responderPerson("zed", "Zed"), std::optional<std::string>("\x30\x03\x0a"));
        // A name of its own for each case: the contact stays from one to the next, and with the
        // same name the wait would be met by what the case before had stored.
        const std::string name = "Ann" + std::to_string(n);
        change(responderPerson("ann", name), 1);
        ASSERT_TRUE(until([&] { return given("ann") == name; })) << given("ann");
        std::vector<std::string> lines;
        {
            std::lock_guard hold(mutex_);
            lines = logs_;
        }
        const auto any = [&](auto pred) { return std::any_of(lines.begin(), lines.end(), pred); };
        const auto starts = [](const std::string& l, const char* p) { return l.rfind(p, 0) == 0; };
        EXPECT_EQ(any([&](const std::string& l) { return starts(l, "DG->"); }), c.debug);
        EXPECT_EQ(any([&](const std::string& l) {
                      return starts(l, "ER->") &&
                             l.find("malformed entry-change notice") != std::string::npos;
                  }),
                  c.errors);
        const auto login = std::find_if(lines.begin(), lines.end(),
                                        [&](const std::string& l) { return starts(l, "\"LoginRes\""); });
        ASSERT_EQ(login != lines.end(), c.session) << ::testing::PrintToString(lines);
        if (c.session) {
            // Compares positions in the line. Without the retry switch a count of 0 must not be
            // found; with it, the count that stands there must be 0, since the first login
            // succeeded.
            EXPECT_EQ(login->find(",\"ConRetCnt:0\""),
                      c.retries ? login->find(",\"ConRetCnt:") : std::string::npos)
                << *login;
        }
        EXPECT_EQ(any([&](const std::string& l) {
                      return starts(l, "\"ExecuteREvent\",\"mteLogin\"") &&
                             l.find("\"ConnRetCnt:0\"") != std::string::npos;
                  }),
                  c.events);
    }
}

TEST_P(LdapSourceNotify, ASearchThatTimedOutIsRequestedAgainAndThePassCompletes) {
    // The paged kind, whose page requests carry the time-out.
    ldaptest::Entry ann = responderPerson("ann", "Ann");
    // The paged kind knows its entries by objectGUID. These 16 bytes are the characters '0' to
    // 'f', and the contact's identifier is their hex form, beginning 30 31 32, as checked at the
    // end.
    ann.attrs.push_back({"objectGUID", {"0123456789abcdef"}});
    responder_.putEntry(ann);
    // Silent before the source starts, so that the first search is sure to go unanswered. The
    // responder speaks again only after that search has arrived; earlier, the search might get its
    // answer and nothing would time out.
    responder_.setSilent(true);
    startOnResponder({{"AUTO_SYNCH_STARTUP", "YES"},
                      {"PLATFORM", "AD"},
                      {"MONITOR_NOTIFICATIONS", "NO"},
                      {"BASE_DN", "cn=ann," + std::string(kPeople)},
                      {"SEARCH_SCOPE", "0"},
                      {"SEARCH_TIMEOUT", "1"},
                      {"SEARCH_RETRY_DELAY", "10"}});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(until([&] { return !responder_.searches().empty(); }));
    responder_.setSilent(false);
    ASSERT_TRUE(waitPasses(1)) << ::testing::PrintToString(errors());
    const auto got = contacts();
    ASSERT_EQ(got.size(), 1u) << ::testing::PrintToString(errors());
    EXPECT_EQ(got.begin()->first, "30313233343536373839616263646566");
    EXPECT_GE(responder_.searches().size(), 2u);
}

// Each test runs on both databases. Those whose subject does not touch the database skip
// PostgreSQL themselves, which saves its time without a second fixture.
INSTANTIATE_TEST_SUITE_P(Engines, LdapSourceNotify, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         admin::testing::engineName);

INSTANTIATE_TEST_SUITE_P(Engines, LdapSourceSync, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         admin::testing::engineName);

// --- the service as a program ---

std::string readWhole(const std::filesystem::path& p) {
    // A file that cannot be opened gives an empty text, not an error. Callers rely on this for
    // files the service may not have written yet.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The service program on the slapd, started and stopped as an operator does, with two sources of
// the directory: one whose entries fit one page of the search and one reading them two at a time.
class LdapServiceRun : public LdapSourceSync {
protected:
    static constexpr const char* kOnePage = "EXT000003";
    static constexpr const char* kPaged = "EXT000004";

    // Prepares the databases and the settings file but does not call start: here the source runs
    // inside the service program. The database settings are copied from settings_, so the program
    // and the test's own queries meet in the same databases.
    void SetUp() override {
        LdapSourceSync::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        addSource({{"PAGE_SIZE", "100"}});
        addSource({{"PAGE_SIZE", "2"}}, {}, "I", kPaged);
        home_ = file("service");
        std::filesystem::create_directories(home_);
        const TDatabaseInstance* instances[] = {&settings_.Databases.Configuration,
                                                &settings_.Databases.Logging};
        const char* keys[] = {"Configuration Database", "Logging Database"};
        platform::Registry registry(home_ / "registry.txt");
        for (int i = 0; i < 2; ++i) {
            registry.openKey(std::string("\\Software\\Vel Systems\\Call Plexa\\") + keys[i], true);
            registry.writeString("Status", "Open");
            registry.writeString("Driver", instances[i]->Driver);
            registry.writeString("Server", instances[i]->Server);
            registry.writeString("Database", instances[i]->Database);
            registry.writeString("Login", instances[i]->Login);
            registry.writeString("ODBC Data Source Name", i == 0 ? "VelSync Config" : "VelSync Log");
            registry.closeKey();
        }
        setValue(registry, "Defaults", "Server Port No.", 0u);
        // The pass's steps are traced: the test sees each source's pass end.
        setValue(registry, "Runtime Logging", "External Source Level", 0x80001u);
        setValue(registry, "Runtime Logging", "Logging File Name", (home_ / "Trace" / "sync.log").string());
    }

    void TearDown() override {
        if (cdssim_.running()) {
            cdssim_.kill(SIGTERM);
            cdssim_.wait(10'000);
        }
        LdapSourceSync::TearDown();
    }

    // The type of the value chooses the kind of registry entry, and only a std::string makes a
    // string entry. A plain literal would be taken for a number, so callers wrap their text in
    // std::string.
    template <class V>
    static void setValue(platform::Registry& registry, const std::string& key, const std::string& name, V v) {
        registry.openKey("\\Software\\Vel Systems\\Call Plexa\\LDAP Synchronize Server\\" + key, true);
        if constexpr (std::is_same_v<V, std::string>)
            registry.writeString(name, v);
        else
            registry.writeDword(name, v);
        registry.closeKey();
    }

    // Joins the files in whatever order the folder lists them, so the text is good for finding a
    // line but not for judging which came first. The folder is missing until the service has
    // written to it.
    std::string trace() const {
        std::string text;
        if (std::filesystem::exists(home_ / "Trace"))
            for (const auto& e : std::filesystem::directory_iterator(home_ / "Trace"))
                text += readWhole(e.path());
        return text;
    }
    bool passEnded(const std::string& source) const {
        std::istringstream lines(trace());
        for (std::string line; std::getline(lines, line);)
            if (line.find("\"EndSynchProcess\"") != std::string::npos &&
                line.find("SUR:" + source) != std::string::npos)
                return true;
        return false;
    }

    // One start of the service until both sources' passes have ended (`started` runs once it is
    // up), then its stop by SIGTERM.
    void runService(const std::function<void()>& started = {}) {
        // The trace of an earlier run also holds the lines that mark the end of a pass. Left in
        // place, it would make this run look finished at once.
        std::filesystem::remove_all(home_ / "Trace");
        platform::Process service;
        ASSERT_TRUE(
            service.start(VELLDAPSERVER, {},
                          {{"CALLPLEXA_ROOT", home_.string()}, {"ODBCINI", (home_ / "odbc.ini").string()}}))
            << service.error();
        if (started)
            started();
        const bool ended = waitUntil([&] { return passEnded(kOnePage) && passEnded(kPaged); });
        // The service is stopped before anything is asserted, so a pass that did not end still
        // leaves no program running. A clean exit is asked for as well as the two ended passes.
        service.kill(SIGTERM);
        const auto status = service.wait(20'000);
        EXPECT_TRUE(ended) << trace();
        ASSERT_TRUE(status && status->success()) << trace();
        ASSERT_TRUE(ended);
    }

    template <class Pred> static bool waitUntil(Pred done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    // The directory after the first run: Ann (the first entry) stays as she is, Bob's first name
    // changes, Cy goes and Dan comes.
    void changeDirectory() {
        ldap("ldapmodify",
             "dn: " + dn("bob") + "\nchangetype: modify\nreplace: givenName\ngivenName: Robert\n\n");
        ldap("ldapdelete", dn("cy") + "\n");
        ldap("ldapadd", person("dan", "Dan", "4004"));
    }

    // Each source's contacts, the same in both databases, with their first names.
    void expectContacts(const std::map<std::string, std::string>& firstNames) {
        // Beyond the names, the two databases are compared with each other, references included,
        // because each change is written to both and a difference would mean that one write was
        // lost.
        for (const char* source : {kOnePage, kPaged}) {
            const std::map<std::string, std::string> own = contacts(1, source);
            EXPECT_EQ(contacts(0, source), own) << source << ": the logging database's copy";
            std::map<std::string, std::string> names;
            for (const auto& [id, ref] : own)
                names[id] = firstName(ref);
            EXPECT_EQ(names, firstNames) << source;
        }
        EXPECT_EQ(directoryRows(1), directoryRows(0));
    }

    // cdssim as a program on ports of the test's own, and a command on its control port.
    void startCdssim() {
        simPort_ = platform::testing::freePort();
        controlPort_ = platform::testing::freePort();
        ASSERT_TRUE(cdssim_.start(
            CDSSIM_PROGRAM,
            {"--fixture", std::string(SOURCE_DIR) + "/tools/cdssim/fixtures/sample_site.json", "--port",
             std::to_string(simPort_), "--control-port", std::to_string(controlPort_)}));
        // The program needs a moment before it listens. Until then control cannot connect and
        // returns an empty text, so the first reply of any kind shows that it is up.
        ASSERT_TRUE(waitUntil([&] { return !control("sessions").empty(); }));
    }
    std::string control(const std::string& command) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(controlPort_);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval limit{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        std::string reply;
        const std::string line = command + "\n";
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size())) {
            char buffer[65536];
            // A reply can arrive in several pieces, so it is read until its closing OK line or an
            // ERR is in it. A closed connection or 10 seconds of silence ends the wait too, with
            // what came so far.
            while (reply.rfind("OK\n", 0) != 0 && reply.find("\nOK\n") == std::string::npos &&
                   reply.find("ERR") == std::string::npos) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                reply.append(buffer, static_cast<size_t>(n));
            }
        }
        ::close(fd);
        return reply;
    }

    platform::Process cdssim_;
    std::filesystem::path home_;
    uint16_t simPort_ = 0, controlPort_ = 0;
};

TEST_P(LdapServiceRun, TwoStartsWithChangesBetweenReachBothDatabases) {
    runService();
    ASSERT_FALSE(HasFatalFailure());
    const std::map<std::string, std::string> before = contacts(1, kOnePage);
    expectContacts({{dn("ann"), "Ann"}, {dn("bob"), "Bob"}, {dn("cy"), "Cy"}});

    changeDirectory();
    runService();
    ASSERT_FALSE(HasFatalFailure());
    expectContacts({{dn("ann"), "Ann"}, {dn("bob"), "Robert"}, {dn("dan"), "Dan"}});
    const std::map<std::string, std::string> after = contacts(1, kOnePage);
    // Equal references across two runs show that the second one recognised the contacts from the
    // database, as nothing is kept in memory between two programs.
    EXPECT_EQ(after.at(dn("ann")), before.at(dn("ann")));
    EXPECT_EQ(after.at(dn("bob")), before.at(dn("bob")));
}

// A pass that changes every contact, the service killed with SIGKILL at a point of it, then one
// more start: both databases equal the directory. The service writes the configuration database
// first; a test that holds the logging database's tables locked stops it between the two.
TEST_P(LdapServiceRun, AKillInAPassThatChangesEveryContactIsMadeGoodByTheNextPass) {
    std::vector<std::string> people = {"ann", "bob", "cy"};
    std::string added;
    for (int i = 0; i < 40; ++i) {
        people.push_back("p" + std::to_string(i));
        added += person(people.back(), "P", std::to_string(5000 + i));
    }
    ldap("ldapadd", added);
    runService();
    ASSERT_FALSE(HasFatalFailure());
    // 43 people for each of two sources make 86 first names to be changed. The third case waits
    // for all of them in the configuration database before it kills.
    const int changes = static_cast<int>(people.size()) * 2; // both sources'
    struct Case {
        const char* point;
        bool logLocked;  // the logging database's writes wait for the test
        bool allWritten; // the kill once the configuration database holds every change
    };
    const Case cases[] = {{"after the first configuration write", false, false},
                          {"between the two databases' writes", true, false},
                          {"before the pass's end", false, true}};
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        const std::string name = "Name" + std::to_string(++round);
        std::string ldif;
        for (const std::string& cn : people)
            ldif += "dn: " + dn(cn) + "\nchangetype: modify\nreplace: givenName\ngivenName: " + name + "\n\n";
        ldap("ldapmodify", ldif);
        // Taken before the service starts, so its first write to the logging database already has
        // to wait. The configuration write goes through meanwhile, and the kill leaves the two
        // databases different. On PostgreSQL the lock mode blocks writers but not readers; on
        // SQLite an update that changes nothing takes the database's one write lock.
        db::Connection lock;
        if (c.logLocked) {
            lock = connect(0);
            lock.startTransaction();
            if (postgres())
                lock.execute("LOCK TABLE Contact_Header, Contact_Items, Contact_Numbers, Contact_Info, "
                             "Directory_Group_Numbers, Unique_Numbers IN SHARE ROW EXCLUSIVE MODE");
            else
                lock.execute("UPDATE Unique_Numbers SET Contact_Unique = Contact_Unique");
        }
        // Counts the contacts of both sources that have this round's name in the configuration
        // database. A read that fails while the service is writing gives -1, which is below every
        // limit waited for, so it is simply tried again.
        const auto written = [&] {
            try {
                return std::stoi(
                    value(1, "SELECT COUNT(*) FROM Contact_Items WHERE Property_Data = '" + name + "'"));
            } catch (const std::exception&) {
                return -1; // busy
            }
        };
        {
            platform::Process service;
            ASSERT_TRUE(service.start(
                VELLDAPSERVER, {},
                {{"CALLPLEXA_ROOT", home_.string()}, {"ODBCINI", (home_ / "odbc.ini").string()}}))
                << service.error();
            EXPECT_TRUE(waitUntil([&] { return written() >= (c.allWritten ? changes : 1); })) << trace();
            // SIGKILL cannot be caught, so the service gets no chance to finish a write or tidy
            // up, unlike the SIGTERM of the other runs.
            service.kill(SIGKILL);
            service.wait(20'000);
        }
        // The lock has to be gone before the next start, or that run would wait for it as well and
        // could not put the databases right.
        if (c.logLocked)
            lock.rollback();
        lock.close();
        runService();
        ASSERT_FALSE(HasFatalFailure());
        std::map<std::string, std::string> names;
        for (const std::string& cn : people)
            names[dn(cn)] = name;
        expectContacts(names);
    }
}

TEST_P(LdapServiceRun, WithTheCTConnectionTheChangesReachTheSimulatedServerAlone) {
    runService();
    ASSERT_FALSE(HasFatalFailure());
    // The references of the first run are needed later, when the requests name contacts by
    // reference and Cy's entry no longer exists to look one up.
    std::map<std::string, std::string> refs[2] = {contacts(1, kOnePage), contacts(1, kPaged)};
    const std::multiset<std::string> rows = directoryRows(1);
    changeDirectory();
    startCdssim();
    ASSERT_FALSE(HasFatalFailure());
    {
        platform::Registry registry(home_ / "registry.txt");
        setValue(registry, "CT Connection\\Primary", "Server Name", std::string("127.0.0.1"));
        setValue(registry, "CT Connection\\Primary", "Server Port No.", static_cast<uint32_t>(simPort_));
        setValue(registry, "CT Connection\\Primary", "Automatic Server Start Delay", 0u);
    }
    // The directory answers once the service is registered, so that the pass goes online.
    slapd_.pause(true);
    runService([&] {
        const bool enabled = waitUntil([&] {
            std::istringstream lines(control("dump"));
            for (std::string line; std::getline(lines, line);)
                if (line.find(" 604 ") != std::string::npos)
                    return true;
            return false;
        });
        // The directory goes on even if the service was never seen to register. Otherwise the
        // passes could not end and the run would fail on its long wait instead of on the check
        // below.
        slapd_.pause(false);
        EXPECT_TRUE(enabled);
    });
    ASSERT_FALSE(HasFatalFailure());
    // Every contact reference a request names, and the sources of the contacts added.
    std::multiset<std::string> touched, added;
    std::istringstream lines(control("dump"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string session, hex;
        int code = 0, sub = 0, invoke = 0;
        // A dump line is the session, three numbers and the record in hex. Lines of another form,
        // such as the closing OK, do not parse and are passed over.
        if (!(words >> session >> code >> sub >> invoke >> hex))
            continue;
        std::string bytes;
        // Two hex digits make a byte: "4f4b" becomes "OK". The reader below only views these
        // bytes, so the string has to live as long as it does.
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        const serverlink::TRecordReader reader{std::string_view(bytes)};
        if (code == serverlink::qdxrequest::AmendContactHeader) {
            serverlink::TAmendContactHeaderReq r;
            // A request without a contact reference asks for a new contact. It is known by its
            // source and identifier, as the server has yet to give it a reference.
            serverlink::readFixed(reader, r);
            if (r.ContactReference.empty())
                added.insert(r.SourceReference + " " + r.SourceIdentifier);
            else
                touched.insert("54 " + r.ContactReference);
        } else if (code == serverlink::qdxrequest::DeleteContactHeader) {
            serverlink::TDeleteReq r;
            serverlink::readFixed(reader, r);
            touched.insert("55 " + r.Reference);
        } else if (code == serverlink::qdxrequest::AmendContactItem) {
            serverlink::TAmendContactItemReq r;
            serverlink::readFixed(reader, r);
            // An item reference means that an existing item is changed. Items without one are new,
            // as those of Dan's contact are, and are left out because the contact itself was
            // counted above.
            if (!r.ItemReference.empty())
                touched.insert("172 " + r.ContactReference);
        }
    }
    // Dan is added once for each source, as both read the same directory. Multisets make a request
    // sent twice count as a failure.
    EXPECT_EQ(added, (std::multiset<std::string>{std::string(kOnePage) + " " + dn("dan"),
                                                 std::string(kPaged) + " " + dn("dan")}));
    // Bob's first name is updated, Cy is deleted, Ann gets no request.
    EXPECT_EQ(touched,
              (std::multiset<std::string>{"172 " + refs[0].at(dn("bob")), "172 " + refs[1].at(dn("bob")),
                                          "55 " + refs[0].at(dn("cy")), "55 " + refs[1].at(dn("cy"))}));
    // Online, the server writes the directory: the service's databases keep what they had.
    EXPECT_EQ(directoryRows(1), rows);
}

INSTANTIATE_TEST_SUITE_P(Engines, LdapServiceRun, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         admin::testing::engineName);

// --- the sample directory of the README ---

class LdapSourceSample : public LdapSourceSync {};

// The README's database lines and its sample directory script: the service's LDAP source makes the
// script's entries contacts.
TEST_P(LdapSourceSample, TheReadmesSampleDirectoryBecomesContacts) {
    namespace fs = std::filesystem;
    const fs::path root = file("readme");
    fs::create_directories(root);
    const std::string readme = readWhole(fs::path(SOURCE_DIR) / "dirsync" / "README.md");
    // Takes the first fenced block of the README, so the documented commands are what is tested.
    // The 4 skips the opening fence and its line end.
    const size_t open = readme.find("```\n"), close = readme.find("```", open + 4);
    ASSERT_NE(close, std::string::npos);
    std::ofstream(root / "make.sh") << readme.substr(open + 4, close - open - 4);
    uint16_t port = 0;
    {
        // Asks the system for a free port by listening on port 0, and lets it go at the end of the
        // block so that the sample directory can take it.
        platform::TcpListener l;
        ASSERT_FALSE(static_cast<bool>(l.listen("127.0.0.1", 0)));
        port = l.port();
    }
    const size_t at = readme.find("tools/dirsync-sample-ldap ");
    ASSERT_NE(at, std::string::npos);
    // The command is the README's own line up to its end, with the port added as its last
    // argument. Changing the wording of that line in the README changes what runs here.
    const std::string line = readme.substr(at, readme.find('\n', at) - at) + " " + std::to_string(port);
    const std::string cmd = "export CALLPLEXA_ROOT='" + root.string() + "' && cd '" +
                            std::string(SOURCE_DIR) + "' && sh '" + (root / "make.sh").string() + "' && " +
                            line;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    // The script leaves a slapd of its own running, apart from slapd_. The destructor stops it
    // however the test ends, also when a fatal assertion returns early. An empty pid file or none
    // means that there is nothing to stop.
    struct Stop {
        fs::path pid;
        ~Stop() {
            const std::string p = readWhole(pid);
            if (!p.empty()) {
                EXPECT_EQ(std::system(("kill " + p).c_str()), 0);
            }
        }
    } stop{root / "ldap" / "slapd.pid"};
    // Both paths are switched to the README's databases before start, which opens them through
    // these settings. The source and its rules come from the script, so addSource is not called.
    settings_.Databases.Configuration.Database = (root / "VelSyncConfig.db").string();
    settings_.Databases.Logging.Database = (root / "VelSyncLog.db").string();
    start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitPasses(1));
    const std::string sql =
        "sqlite3 '" + (root / "VelSyncConfig.db").string() +
        "' \"SELECT i.Property_Data FROM Contact_Header h, Contact_Items i WHERE "
        "i.Contact_Unique_Ref = h.Contact_Unique_Ref AND h.Source_Unique_Ref = 'EXT000090' "
        "ORDER BY 1\" > '" +
        (root / "out.txt").string() + "'";
    ASSERT_EQ(std::system(sql.c_str()), 0);
    EXPECT_EQ(readWhole(root / "out.txt"), "Ann\nBob\nCy\n") << ::testing::PrintToString(errors());
}

// This suite has its own fixture class so that it can run on SQLite alone: the README's commands
// make SQLite files, and there is nothing in them to run on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Engines, LdapSourceSample, ::testing::Values(Engine::SQLite),
                         admin::testing::engineName);

} // namespace
} // namespace dirsync::testing
