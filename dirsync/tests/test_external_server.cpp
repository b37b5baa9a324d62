// The external server's timed events, transactions and shut-down with sources that do what the
// test tells them; the rule matching and the comparison on records built in the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "dirsync/external_server.h"
#include "platform/clock.h"

namespace {

using namespace dirsync;
using namespace dirsync::ext;
namespace dir = dirsync::directory;

// A source whose steps are the test's; it records the responses it gets.
class ProbeSource : public ext::TExternalSource {
public:
    explicit ProbeSource(TExternalSourcesServer& server) : TExternalSource(server, kLDAPSource, nullptr) {}
    std::vector<std::string> ReturnSourceLog() const override { return {"Probe"}; }
    void InitializeSource() override {}
    void Login(TTimerEventItem&) override {
        SessionStatus = ssConnected;
        DoSessionStatus();
    }
    void Logout(TTimerEventItem& e) override {
        if (auto f = hook(onLogout))
            f(e);
        if (endsSession) {
            SessionStatus = ssDisconnected;
            DoSessionStatus();
        }
    }
    void ProcessSynchMode(TTimerEventItem& e) override {
        if (auto f = hook(onStep))
            f(e);
    }
    // The test sets the hooks while the worker thread runs.
    std::function<void(TTimerEventItem&)> hook(const std::function<void(TTimerEventItem&)>& h) {
        std::lock_guard hold(mutex);
        return h;
    }
    void setHook(std::function<void(TTimerEventItem&)>& h, std::function<void(TTimerEventItem&)> f) {
        std::lock_guard hold(mutex);
        h = std::move(f);
    }
    void ProcessSynchResponse(std::unique_ptr<TSynchRecordResponse> r) override {
        std::lock_guard hold(mutex);
        responses.push_back({r->TransactionNo, r->Reason, r->Online, r->Node != nullptr});
        changed.notify_all();
    }
    // Sends a record with one pending action under a new transaction.
    int32_t Send(uint64_t timeOutMs = 1000) {
        auto record = std::make_unique<TSynchRecord>();
        record->PendingActions.push_back(std::make_unique<dir::TContactHeaderUpdates>());
        auto node = std::make_unique<TTransactionNode>();
        node->TransactionNo = NextTransactionNo();
        node->EventType = mteSynchMode;
        node->TimeOut = platform::tickCount() + timeOutMs;
        const int32_t number = node->TransactionNo;
        DoTransaction(std::move(node));
        DoSynchRecord(std::move(record), number);
        return number;
    }

    struct Response {
        int32_t number, reason;
        bool online, withNode;
    };
    bool waitResponses(size_t n) {
        std::unique_lock hold(mutex);
        return changed.wait_for(hold, std::chrono::seconds(30), [&] { return responses.size() >= n; });
    }

    std::function<void(TTimerEventItem&)> onStep, onLogout;
    bool endsSession = true;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Response> responses;
};

// A server without databases whose one source is a probe (the administration source is there
// too and finds nothing to do).
class ExternalServer : public ::testing::Test {
protected:
    void SetUp() override {
        auto header = std::make_unique<dir::TExtSourceHeader>();
        header->Source_Unique_Ref = "EXT000001";
        auto platformProperty = std::make_unique<dir::TExtSourceProperty>();
        platformProperty->Source_Unique_Ref = "EXT000001";
        platformProperty->Property_Name = "PLATFORM";
        platformProperty->Property_Data = "IP";
        const std::string platformPropertyKey = platformProperty->Key();
        header->Properties.AddOrReplace(platformPropertyKey, std::move(platformProperty));
        config_.Sources.AddOrReplace("EXT000001", std::move(header));
        settings_.ExtSource.Decode(0x3F0009); // every switch, level 9
        server_ = std::make_unique<TExternalSourcesServer>(
            settings_, [this](TExternalSourcesServer& s, const dir::TExtSourceHeader&) {
                auto p = std::make_unique<ProbeSource>(s);
                probe_ = p.get();
                return p;
            });
        TExternalServer::Events e;
        e.OnLog = [this](const std::string& t) {
            std::lock_guard hold(mutex_);
            logs_.push_back(t);
        };
        e.OnError = [this](const std::string& origin, const std::string& routine, const std::string& message,
                           const std::string&) {
            std::lock_guard hold(mutex_);
            errors_.push_back(origin + "|" + routine + "|" + message);
        };
        e.OnSynchRecord = [this](TSynchRecordRequest r) {
            std::lock_guard hold(mutex_);
            requests_.push_back(std::move(r));
            requestsChanged_.notify_all();
        };
        server_->SetEvents(std::move(e));
        server_->InitExternalServer(nullptr, &config_);
        ASSERT_NE(probe_, nullptr);
    }

    // The worker thread logs into the fixture until it ends.
    void TearDown() override { server_.reset(); }

    // Runs `f` on the worker thread as a step of the probe and waits for it.
    void onWorker(std::function<void(ProbeSource&)> f) {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        probe_->setHook(probe_->onStep, [&](TTimerEventItem&) {
            f(*probe_);
            std::lock_guard hold(m);
            done = true;
            cv.notify_all();
        });
        probe_->DoTimerEvent(mteSynchMode, tesApplyRule);
        std::unique_lock hold(m);
        ASSERT_TRUE(cv.wait_for(hold, std::chrono::seconds(30), [&] { return done; }));
    }

    std::vector<std::string> errors() {
        std::lock_guard hold(mutex_);
        return errors_;
    }
    size_t requestCount() {
        std::lock_guard hold(mutex_);
        return requests_.size();
    }
    bool waitRequests(size_t n) {
        std::unique_lock hold(mutex_);
        return requestsChanged_.wait_for(hold, std::chrono::seconds(30),
                                         [&] { return requests_.size() >= n; });
    }

    // Installed before the server starts, so that every due time is on it.
    platform::ManualClock clock_;
    platform::ScopedClock installed_{clock_};
    TConfigurationDetails settings_;
    dir::TStaticConfigDetails config_;
    std::unique_ptr<TExternalSourcesServer> server_;
    ProbeSource* probe_ = nullptr;
    std::mutex mutex_;
    std::vector<std::string> logs_, errors_;
    std::vector<TSynchRecordRequest> requests_;
    std::condition_variable requestsChanged_;
};

TEST_F(ExternalServer, SourcesComeFromThePlatformPropertyAndTheAdministrationSourceAlwaysExists) {
    for (const char* platformValue : {"ip", "", "LDAP"}) {
        dir::TStaticConfigDetails config;
        auto header = std::make_unique<dir::TExtSourceHeader>();
        header->Source_Unique_Ref = "EXT000002";
        if (*platformValue) {
            auto p = std::make_unique<dir::TExtSourceProperty>();
            p->Source_Unique_Ref = "EXT000002";
            p->Property_Name = "PLATFORM";
            p->Property_Data = platformValue;
            const std::string pKey = p->Key();
            header->Properties.AddOrReplace(pKey, std::move(p));
        }
        config.Sources.AddOrReplace("EXT000002", std::move(header));
        int made = 0;
        TExternalSourcesServer server(settings_,
                                      [&](TExternalSourcesServer& s, const dir::TExtSourceHeader&) {
                                          ++made;
                                          return std::make_unique<ProbeSource>(s);
                                      });
        server.InitExternalServer(nullptr, &config);
        EXPECT_EQ(made, 0) << platformValue;
        ASSERT_EQ(server.Sources().Count(), 1) << platformValue;
        EXPECT_EQ(server.Sources().GetKeyAt(0), TExternalSourcesServer::kAdminKey);
    }
    EXPECT_EQ(server_->Sources().Count(), 2);
    EXPECT_EQ(server_->Status(), TExternalSourcesServer::kRunning);
}

TEST_F(ExternalServer, ATransactionWithoutResponseGetsOneTimeOutAndTheLateResultChangesNothing) {
    platform::ManualClock& clock = clock_;
    int32_t number = 0;
    onWorker([&](ProbeSource& p) { number = p.Send(1000); });
    ASSERT_TRUE(waitRequests(1));
    clock.advance(999);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    {
        std::lock_guard hold(probe_->mutex);
        EXPECT_TRUE(probe_->responses.empty());
    }
    clock.advance(2);
    ASSERT_TRUE(probe_->waitResponses(1));
    auto late = std::make_unique<TSynchRecordResponse>();
    late->Source = probe_;
    late->TransactionNo = number;
    late->Reason = -1;
    late->Online = true;
    {
        std::lock_guard hold(mutex_);
        late->SynchRecord = std::move(requests_.front().SynchRecord);
    }
    server_->PSynchResponse(std::move(late));
    clock.advance(60000);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::lock_guard hold(probe_->mutex);
    ASSERT_EQ(probe_->responses.size(), 1u);
    EXPECT_EQ(probe_->responses[0].number, number);
    EXPECT_EQ(probe_->responses[0].reason, 5);
    EXPECT_TRUE(probe_->responses[0].online);
    EXPECT_TRUE(probe_->responses[0].withNode);
    EXPECT_EQ(server_->Transactions().Count(), 0);
}

TEST_F(ExternalServer, AResultInTimeReachesItsSourceWithItsTransaction) {
    int32_t number = 0;
    onWorker([&](ProbeSource& p) { number = p.Send(60000); });
    EXPECT_EQ(number, ext::TExternalSource::kFirstTransactionNo + 1);
    ASSERT_TRUE(waitRequests(1));
    auto r = std::make_unique<TSynchRecordResponse>();
    {
        std::lock_guard hold(mutex_);
        ASSERT_EQ(requests_.size(), 1u);
        r->Source = requests_[0].Source;
        r->TransactionNo = requests_[0].TransactionNo;
        r->Reason = 0;
        r->SynchRecord = std::move(requests_[0].SynchRecord);
    }
    server_->PSynchResponse(std::move(r));
    ASSERT_TRUE(probe_->waitResponses(1));
    EXPECT_EQ(probe_->responses[0].reason, 0);
    EXPECT_FALSE(probe_->responses[0].online);
    EXPECT_TRUE(probe_->responses[0].withNode);
}

TEST_F(ExternalServer, AfterTheShutDownStartedNoNewTransactionOrRequestIsTaken) {
    onWorker([](ProbeSource& p) { p.Login(*std::make_unique<TTimerEventItem>(mteLogin, 0)); });
    int32_t sent = 0;
    probe_->setHook(probe_->onLogout, [&](TTimerEventItem&) { sent = probe_->Send(); });
    server_->ShutDownExternalServer();
    EXPECT_NE(sent, 0);
    EXPECT_EQ(server_->Transactions().Count(), 0);
    EXPECT_EQ(requestCount(), 0u);
    EXPECT_EQ(server_->Status(), TExternalSourcesServer::kStopped);
    EXPECT_EQ(server_->ConnectedSources(), 0);
    EXPECT_TRUE(errors().empty());
}

TEST_F(ExternalServer, AShutDownWithASessionThatNeverEndsReturnsAfterItsLimit) {
    onWorker([](ProbeSource& p) { p.Login(*std::make_unique<TTimerEventItem>(mteLogin, 0)); });
    probe_->endsSession = false;
    server_->ShutDownWaitMs = 300;
    server_->ShutDownExternalServer(); // returns: the session does not hold it
    EXPECT_EQ(server_->Status(), TExternalSourcesServer::kStopped);
    const std::vector<std::string> e = errors();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].rfind("ExtSrv|ShutDownExternalServer|", 0), 0u) << e[0];
}

TEST_F(ExternalServer, AnExceptionOfASourceStepIsReportedOnceAndTheNextEventsRun) {
    std::mutex m;
    std::condition_variable cv;
    bool after = false;
    probe_->setHook(probe_->onStep, [&](TTimerEventItem& e) {
        if (e.SubType == tesFindRecord)
            throw std::runtime_error("directory gone");
        std::lock_guard hold(m);
        after = true;
        cv.notify_all();
    });
    probe_->DoTimerEvent(mteSynchMode, tesFindRecord);
    probe_->DoTimerEvent(mteSynchMode, tesApplyRule);
    {
        std::unique_lock hold(m);
        ASSERT_TRUE(cv.wait_for(hold, std::chrono::seconds(30), [&] { return after; }));
    }
    const std::vector<std::string> e = errors();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0], "ExtServer.Execute REvents|50|directory gone");
}

TEST_F(ExternalServer, AThousandEventsDueAtOnceAllRunAtTheNextWakeUpInDueTimeOrder) {
    platform::ManualClock& clock = clock_;
    std::vector<std::pair<uint64_t, int32_t>> ran; // due, order added
    std::vector<uint64_t> passes;
    std::mutex m;
    std::condition_variable cv;
    probe_->setHook(probe_->onStep, [&](TTimerEventItem& e) {
        std::lock_guard hold(m);
        ran.emplace_back(e.DueTime, e.RetryCount);
        passes.push_back(server_->Passes());
        cv.notify_all();
    });
    const uint64_t now = platform::tickCount();
    for (int32_t i = 0; i < 1000; ++i) {
        // Seven due times, each added again and again out of order.
        auto e =
            std::make_unique<TTimerEventItem>(mteSynchMode, now + 10 + static_cast<uint64_t>((i * 3) % 7));
        e->SubType = tesApplyRule;
        e->RetryCount = i;
        probe_->DoTimerEvent(std::move(e));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    {
        std::lock_guard hold(m);
        EXPECT_TRUE(ran.empty());
    }
    clock.advance(20);
    std::unique_lock hold(m);
    ASSERT_TRUE(cv.wait_for(hold, std::chrono::seconds(30), [&] { return ran.size() == 1000; }));
    EXPECT_TRUE(std::is_sorted(ran.begin(), ran.end())) << "due time, then the order added";
    EXPECT_EQ(std::count(passes.begin(), passes.end(), passes.front()), 1000) << "one wake-up";
}

// --- rules ---

struct RuleCase {
    const char* op;
    const char* value;
    const char* field;
    bool matches;
};

TEST(SourceRules, ItemsFollowTheOperatorTableAndAMissingPropertyFailsEveryOperator) {
    TConfigurationDetails settings;
    TExternalSourcesServer server(settings);
    ProbeSource source(server);
    const RuleCase cases[] = {
        {"=", "Sales", "Sales", true},  {"=", "Sales", "sales", false}, {"~=", "ale", "Sales", true},
        {"~=", "Sales", "ale", false},  {"<=", "A", "B", true},         {"<=", "B", "A", false},
        {">=", "B", "A", true},         {">=", "A", "B", false},        {"<=", "B", "B", true},
        {"!", "Sales", "Sales", false}, {"", "Sales", "Sales", false},
    };
    for (const RuleCase& c : cases) {
        dir::TExtSourceRuleHeader header;
        auto item = std::make_unique<dir::TExtSourceRuleItem>();
        item->Property_Name = "ou";
        item->Property_Value = c.value;
        item->Rule_Operator = c.op;
        const std::string itemKey = item->Key();
        header.RuleItems.AddOrReplace(itemKey, std::move(item));
        TSourceRule* rule = source.UserRules.AddRule(&header, TSourceRule::srtUser);
        ASSERT_NE(rule, nullptr);
        TSourceRecord record;
        record.Fields = {{"OU", c.field}};
        EXPECT_EQ(rule->MatchesRecord(record), c.matches) << c.value << " " << c.op << " " << c.field;
        TSourceRecord without;
        without.Fields = {{"cn", c.field}};
        EXPECT_FALSE(rule->MatchesRecord(without)) << c.op;
        source.UserRules.ClearRules();
    }
    dir::TExtSourceRuleHeader none;
    TSourceRecord anything;
    EXPECT_TRUE(source.UserRules.AddRule(&none, TSourceRule::srtUser)->MatchesRecord(anything));
}

TEST(SourceRules, OnlyAnLDAPSourceGetsRulesAndAHeaderGetsOneRule) {
    TConfigurationDetails settings;
    TExternalSourcesServer server(settings);
    ProbeSource ldap(server);
    dir::TExtSourceRuleHeader header;
    header.Source_Rule_Unique_Ref = "EXR000001";
    TSourceRule* first = ldap.UserRules.AddRule(&header, TSourceRule::srtUser);
    EXPECT_EQ(ldap.UserRules.AddRule(&header, TSourceRule::srtUser), first);
    EXPECT_EQ(ldap.UserRules.Count(), 1);
    EXPECT_EQ(ldap.UserRules.FindRule("EXR000001"), first);
    EXPECT_EQ(ldap.UserRules.FindRule(""), nullptr);
    EXPECT_TRUE(ldap.UserRules.DeleteRule("EXR000001"));
    EXPECT_FALSE(ldap.UserRules.DeleteRule("EXR000001"));
    class Other : public ext::TExternalSource {
    public:
        explicit Other(TExternalSourcesServer& s) : TExternalSource(s, kAdminSource, nullptr) {}
        std::vector<std::string> ReturnSourceLog() const override { return {}; }
        void InitializeSource() override {}
    } admin(server);
    EXPECT_EQ(admin.UserRules.AddRule(&header, TSourceRule::srtUser), nullptr);
}

// --- comparison ---

namespace comparison {

// A configuration with the properties FIRST_NAME, INTNL, MOBLE and NOTES, a "Default" group,
// and a source header whose mappings feed them from givenName, telephoneNumber, mobile and
// description.
struct Site {
    Site() {
        const char* props[][2] = {{"CPR000001", "FIRST_NAME"},
                                  {"CPR000002", "INTNL"},
                                  {"CPR000003", "MOBLE"},
                                  {"CPR000004", "NOTES"}};
        for (const auto& p : props) {
            auto cp = std::make_unique<dir::TContactProperty>();
            cp->Contact_Property_Ref = p[0];
            cp->Property_Name = p[1];
            cp->Property_Size = 40;
            config.ContactProperties.Add(p[0], std::move(cp));
        }
        auto group = std::make_unique<dir::TQDXDirectoryGroupDetails>();
        group->Directory_Group_Unique_Ref = "DGR000001";
        group->Directory_Group_Name = "Default";
        config.DirectoryGroups.Add("DGR000001", std::move(group));
        config.MaxIntDeviceDigitSize = 6;
        header.Source_Unique_Ref = "EXT000001";
        const char* maps[][4] = {{"EXM000001", "GIVENNAME", "CONTACT_ITEMS", "FIRST_NAME"},
                                 {"EXM000002", "TELEPHONENUMBER", "CONTACT_NUMBERS", "INTNL"},
                                 {"EXM000003", "MOBILE", "CONTACT_NUMBERS", "MOBLE"},
                                 {"EXM000004", "DESCRIPTION", "CONTACT_INFO", "NOTES"}};
        for (const auto& m : maps) {
            auto mapping = std::make_unique<dir::TExtSourceMapping>();
            mapping->Source_Mapping_Unique_Ref = m[0];
            mapping->Source_Property = m[1];
            mapping->Destination_Table = m[2];
            mapping->Destination_Property = m[3];
            mapping->Direction_Type = "R";
            header.Mappings.AddOrReplace(m[0], std::move(mapping));
        }
    }

    std::unique_ptr<TSynchRecord> record(TSynchRecordMode mode, std::vector<TSourceField> fields) const {
        auto r = std::make_unique<TSynchRecord>();
        r->Mode = mode;
        r->Configuration = &config;
        r->SourceHeader = &header;
        r->SourceRecord = std::make_unique<TSourceRecord>();
        r->SourceRecord->UniqueId = "cn=Ann";
        r->SourceRecord->Fields = std::move(fields);
        r->SourceRecord->Rule = &defaultRule;
        return r;
    }

    // Ann's contact: a first name, an internal number in the Default group, a mobile, notes.
    static std::unique_ptr<dir::TQDXContactHeader> Ann() {
        auto c = std::make_unique<dir::TQDXContactHeader>();
        c->Contact_Unique_Ref = "CON000001";
        c->Source_Unique_Ref = "EXT000001";
        c->Source_Unique_ID = "cn=Ann";
        auto item = std::make_unique<dir::TQDXContactItem>();
        item->Contact_Item_Ref = "CIT000001";
        item->Contact_Property_Ref = "CPR000001";
        item->Property_Data = "Ann ";
        c->Items.Add("CIT000001", std::move(item));
        auto internal = std::make_unique<dir::TQDXContactNumber>();
        internal->Number_Unique_Ref = "CNU000001";
        internal->Device_Type = "INTNL";
        internal->Device_Number = "2001";
        auto gn = std::make_unique<dir::TQDXDirectoryGroupNumber>();
        gn->Directory_Group_Number_Ref = "DGN000001";
        gn->Number_Unique_Ref = "CNU000001";
        gn->Directory_Group_Unique_Ref = "DGR000001";
        internal->GroupNumbers.Add("DGN000001", std::move(gn));
        c->InternalNumbers.Add("CNU000001", std::move(internal));
        auto mobile = std::make_unique<dir::TQDXContactNumber>();
        mobile->Number_Unique_Ref = "CNU000002";
        mobile->Device_Type = "MOBLE";
        mobile->Device_Number = "07700 900001";
        c->ExternalNumbers.Add("CNU000002", std::move(mobile));
        auto info = std::make_unique<dir::TQDXContactInfo>();
        info->Info_Unique_Ref = "CIN000001";
        info->Information = "Desk 4";
        c->Information.Add("CIN000001", std::move(info));
        return c;
    }

    dir::TStaticConfigDetails config;
    dir::TExtSourceHeader header;
    mutable TSourceRule defaultRule{nullptr, TSourceRule::srtDefault, nullptr};
};

// "kind:action" of each item.
std::vector<std::string> Actions(const dir::TUpdateItems& items) {
    std::vector<std::string> out;
    for (const auto& i : items)
        out.push_back(std::to_string(i->Kind) + ":" + std::to_string(i->Action));
    return out;
}

TEST(Comparison, ADeleteGivesOneHeaderDeletePendingAndTheDetailDeletesForTheDatabaseOnly) {
    Site site;
    auto r = site.record(srmDelete, {});
    r->SourceRecord.reset();
    r->DestContact = Site::Ann();
    r->Process();
    EXPECT_EQ(Actions(r->PendingActions), (std::vector<std::string>{"0:2"}));
    EXPECT_EQ(static_cast<dir::TContactHeaderUpdates&>(*r->PendingActions[0]).Contact_Unique_Ref,
              "CON000001");
    // Items, numbers, the group numbers of the internal number, information; each all of them.
    EXPECT_EQ(Actions(r->DBOnlyActions), (std::vector<std::string>{"1:2", "2:2", "4:2", "3:2"}));
    EXPECT_EQ(static_cast<dir::TDirGroupNumberUpdates&>(*r->DBOnlyActions[2]).Number_Unique_Ref, "CNU000001");
    EXPECT_TRUE(static_cast<dir::TContactItemUpdates&>(*r->DBOnlyActions[0]).DeleteAll);
}

TEST(Comparison, AnUpdateWithoutAValueTheSourceGaveBeforeDeletesThatItemOrNumber) {
    Site site;
    // The first name and the internal number are given empty; the mobile and the notes as before.
    auto r = site.record(
        srmUpdate,
        {{"givenName", ""}, {"telephoneNumber", ""}, {"mobile", "07700 900001"}, {"description", "Desk 4"}});
    r->DestContact = Site::Ann();
    r->Process();
    ASSERT_EQ(Actions(r->PendingActions), (std::vector<std::string>{"1:2", "2:2"}));
    EXPECT_EQ(static_cast<dir::TContactItemUpdates&>(*r->PendingActions[0]).Contact_Item_Ref, "CIT000001");
    EXPECT_EQ(static_cast<dir::TContactNumberUpdates&>(*r->PendingActions[1]).Number_Unique_Ref, "CNU000001");
    // The internal number's group numbers go with it.
    ASSERT_EQ(Actions(r->DBOnlyActions), (std::vector<std::string>{"4:2"}));

    auto same = site.record(srmUpdate, {{"givenName", "Ann"},
                                        {"telephoneNumber", "2001"},
                                        {"mobile", "07700 900001"},
                                        {"description", "Desk 4"}});
    same->DestContact = Site::Ann();
    same->Process();
    EXPECT_TRUE(same->PendingActions.empty());
    EXPECT_TRUE(same->DBOnlyActions.empty());
}

TEST(Comparison, ANewContactGetsItsHeaderLinkedItemsAndTheDefaultGroupAndNothingWhenAllIsEmpty) {
    Site site;
    auto r = site.record(srmNew, {{"givenName", "Bob"}, {"telephoneNumber", "0207 X12345678"}});
    r->InternalNumberFormatA = true;
    r->Process();
    ASSERT_EQ(Actions(r->PendingActions), (std::vector<std::string>{"0:0", "1:0", "2:0", "4:0"}));
    auto& header = static_cast<dir::TContactHeaderUpdates&>(*r->PendingActions[0]);
    EXPECT_EQ(header.Contact_Type, "INTNL");
    EXPECT_EQ(header.Rule_Unique_Ref, "DEFRULE??");
    EXPECT_EQ(header.Source_Unique_ID, "cn=Ann");
    EXPECT_EQ(r->PendingActions[1]->Link, &header);
    auto& number = static_cast<dir::TContactNumberUpdates&>(*r->PendingActions[2]);
    EXPECT_EQ(number.Device_Number, "123456") << "after the x, cut to the largest internal size";
    EXPECT_EQ(r->PendingActions[3]->Link, &number);
    EXPECT_EQ(static_cast<dir::TDirGroupNumberUpdates&>(*r->PendingActions[3]).BLF, "N");

    auto empty = site.record(srmNew, {{"givenName", ""}, {"unmapped", "x"}});
    empty->Process();
    EXPECT_TRUE(empty->PendingActions.empty()) << "a header alone makes no contact";
}

} // namespace comparison

} // namespace
