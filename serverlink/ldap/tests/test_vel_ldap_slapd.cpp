// The directory client against a real slapd: sessions, searches of both kinds, paging, limits,
// base-DN and filter checks, schema, error texts and transport security.
#include "ldap_test_support.h"
#include "slapd_server.h"
#include "suite_slapd.h"

#include "serverlink/ldap_filter.h"
#include "serverlink/vel_ldap.h"

#include "platform/charset.h"
#include "platform/loop.h"
#include "platform/net.h"
#include "platform/testing/european_names.h"
#include "platform/testing/wait_while_moving.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string_view>

using namespace serverlink;
using ldaptest::EventSink;
using ldaptest::SlapdServer;

namespace {

const std::string kPeople = std::string("ou=people,") + SlapdServer::kSuffix;
const std::string kSmall = std::string("ou=small,") + SlapdServer::kSuffix;
const std::string kOdd = std::string("ou=odd,") + SlapdServer::kSuffix;
const std::string kOddName = "star*(paren)\\slash";
// The unit of the European names, as the server holds it (UTF-8) and as the suite writes it.
const std::string kNamesUtf8 = std::string("ou=B\xc3\xbcrger,") + SlapdServer::kSuffix;
const std::string kNames = std::string("ou=B\xfcrger,") + SlapdServer::kSuffix;

std::string europeanPeople() {
    std::string ldif = SlapdServer::orgUnit("B\xc3\xbcrger");
    for (const auto& n : platform::testing::kEuropeanNames)
        ldif += "dn: cn=" + std::string(n.utf8) + "," + kNamesUtf8 +
                "\nobjectClass: inetOrgPerson\ncn: " + n.utf8 + "\nsn: " + n.utf8 + "\n\n";
    return ldif;
}

class SlapdTest : public ldaptest::SuiteSlapd<::testing::Test> {
protected:
    static void SetUpTestSuite() {
        startSuiteSlapd(SlapdServer::orgUnit("people") + SlapdServer::people(kPeople, "p", 1200) +
                        SlapdServer::orgUnit("small") + SlapdServer::people(kSmall, "s", 3) +
                        SlapdServer::orgUnit("odd") + SlapdServer::people(kOdd, "o", 2) +
                        // A name that only an escaped filter value finds.
                        "dn: cn=" + std::string("star*(paren)\\5Cslash") + "," + kOdd +
                        "\nobjectClass: person\ncn: " + kOddName + "\nsn: Odd\n\n" + europeanPeople());
    }

    void SetUp() override {
        SuiteSlapd::SetUp();
        if (HasFatalFailure())
            return;
        client_ = std::make_unique<TVelLDAP>(&loop_);
        sink_.attach(*client_);
        sink_.peers = {server_->pid()};
    }

    // Init and Login as the administrator.
    void connect(int kind) {
        ASSERT_EQ(client_->Init("127.0.0.1", server_->port(), kind), 0);
        ASSERT_EQ(client_->Login(SlapdServer::kAdminDN, SlapdServer::kAdminPassword, 3), 0);
    }

    // Runs a search to its end; returns the DNs, with the result of FindRecord and the final error.
    std::vector<std::string> readAll(const std::string& filter, const std::string& base, int scope,
                                     int pageSize, int* findResult, int* endError,
                                     TALDRecord* record = nullptr) {
        std::unique_ptr<TALDRecord> own;
        if (!record) {
            own = std::make_unique<TALDRecord>();
            record = own.get();
        }
        sink_.clear();
        *findResult = client_->FindRecord(filter, base, 0, pageSize, scope, record);
        EXPECT_TRUE(sink_.waitEvents(1));
        std::vector<std::string> dns;
        int err = -1;
        for (;;) {
            record->Clear();
            if (!client_->GetResultRecord(record, err))
                break;
            dns.push_back(record->DN);
        }
        *endError = err;
        return dns;
    }

    // The entry counts of the pages fetched, from the debug texts (one of them per entry read).
    std::vector<int> pageCounts() {
        static constexpr std::string_view kCount = "GetADPage: ldap_count_entries: Total Count=";
        std::vector<int> counts;
        for (const auto& t : sink_.debug())
            if (t.starts_with(kCount))
                counts.push_back(std::stoi(t.substr(kCount.size())));
        return counts;
    }

    platform::PollLoop loop_;
    EventSink sink_;
    std::unique_ptr<TVelLDAP> client_;
};

TEST_F(SlapdTest, EveryOperationBeforeInitAndAfterLogoutReturnsNoSession) {
    auto check = [&] {
        TALDRecord record;
        std::vector<std::string> names;
        int err = 0;
        EXPECT_EQ(client_->AnyError(), 10001);
        EXPECT_EQ(client_->Login(SlapdServer::kAdminDN, SlapdServer::kAdminPassword, 3), 10001);
        EXPECT_EQ(client_->SetOption(LDAPOPT_REFERRALS, 0), 10001);
        EXPECT_EQ(client_->SetTLS({}), 10001);
        EXPECT_EQ(client_->FindRecord("(objectClass=*)", kSmall, 0, 500, 2, &record), 10001);
        EXPECT_FALSE(client_->GetResultRecord(&record, err));
        EXPECT_EQ(err, 10001);
        EXPECT_EQ(client_->CheckBaseDN(kSmall), 10001);
        EXPECT_EQ(client_->CheckFilter("cn=*", kSmall, 2), 10001);
        EXPECT_EQ(client_->EnableNotification(kSmall, 2, "", true), 10001);
        EXPECT_EQ(client_->FindSchema("person", names, SCHEMA_BOTH), 10001);
        EXPECT_EQ(client_->Logout(), 10001);
        EXPECT_TRUE(names.empty());
    };
    check();
    connect(VELLDAP_AD);
    EXPECT_EQ(client_->AnyError(), 0);
    EXPECT_EQ(client_->Logout(), 0);
    check();
    EXPECT_TRUE(sink_.events().empty());
}

TEST_F(SlapdTest, LoginResultsAndThePasswordNeverInTexts) {
    struct Case {
        std::string host;
        int port;
        std::string dn, password;
        int version;
        int expected;
    } cases[] = {
        {"127.0.0.1", server_->port(), SlapdServer::kAdminDN, SlapdServer::kAdminPassword, 3, 0},
        {"127.0.0.1", server_->port(), SlapdServer::kAdminDN, "wrong-secret", 3, 49},
        {"127.0.0.1", server_->port(), SlapdServer::kAdminDN, SlapdServer::kAdminPassword, 7, 89},
        {"ldap://127.0.0.1", server_->port(), SlapdServer::kAdminDN, SlapdServer::kAdminPassword, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password + " v" + std::to_string(c.version));
        ASSERT_EQ(client_->Init(c.host, c.port, VELLDAP_AD), 0);
        EXPECT_EQ(client_->Login(c.dn, c.password, c.version), c.expected);
    }
    // Nothing listens on this port any more: the connect fails as "server down".
    uint16_t closedPort;
    {
        platform::TcpListener l;
        ASSERT_FALSE(l.listen("127.0.0.1", 0));
        closedPort = l.port();
    }
    ASSERT_EQ(client_->Init("127.0.0.1", closedPort, VELLDAP_AD), 0);
    EXPECT_EQ(client_->Login(SlapdServer::kAdminDN, SlapdServer::kAdminPassword, 3), 81);

    bool sawLogin = false;
    for (const auto& t : sink_.debug()) {
        EXPECT_EQ(t.find("secret"), std::string::npos) << t;
        sawLogin =
            sawLogin || t.find("\"Authtication: UserDN=cn=admin,dc=example,dc=com\"") != std::string::npos;
    }
    for (const auto& t : sink_.errors())
        EXPECT_EQ(t.find("secret"), std::string::npos) << t;
    EXPECT_TRUE(sawLogin);
    EXPECT_NE(sink_.debug().front().find("\"Login:\",\"session handle: ld_version="), std::string::npos);
}

TEST_F(SlapdTest, PagedSearchOf1200EntriesComesInPagesOf500WithTheTotalCounted) {
    connect(VELLDAP_AD);
    TALDRecord record;
    int found = -1, err = -1;
    auto dns = readAll("(objectClass=inetOrgPerson)", kPeople, 1, 500, &found, &err, &record);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(dns.size(), 1200u);
    std::sort(dns.begin(), dns.end());
    EXPECT_EQ(std::unique(dns.begin(), dns.end()), dns.end());
    EXPECT_EQ(pageCounts(), (std::vector<int>{500, 500, 200}));
    EXPECT_EQ(record.FGrandTotalRecords, 1200);
    EXPECT_TRUE(record.LastPage());
    // The search-finished event came through the owner's loop, once, with success.
    auto events = sink_.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, LDAPEVT_SEARCH_DONE);
    EXPECT_EQ(events[0].error, 0);
    // After the end the record stays at its end.
    EXPECT_FALSE(client_->GetResultRecord(&record, err));
    EXPECT_EQ(err, 0);
}

TEST_F(SlapdTest, PageSizesOutsideTheRangeBecome500) {
    connect(VELLDAP_AD);
    struct Case {
        int asked, used;
    } cases[] = {{100, 500}, {1000, 500}, {299, 500}, {901, 500}, {300, 300}, {900, 900}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        TALDRecord record;
        int found = -1, err = -1;
        auto dns = readAll("(objectClass=*)", kPeople, 1, c.asked, &found, &err, &record);
        EXPECT_EQ(record.PageSize, c.used);
        EXPECT_EQ(dns.size(), 1200u);
        auto counts = pageCounts();
        ASSERT_FALSE(counts.empty());
        EXPECT_EQ(counts.front(), c.used);
    }
}

TEST_F(SlapdTest, ScopesOfBothKinds) {
    struct Case {
        int kind, scope;
        size_t count;
    } cases[] = {{VELLDAP_AD, 0, 1}, {VELLDAP_AD, 1, 3}, {VELLDAP_AD, 2, 4},
                 {VELLDAP_IP, 0, 1}, {VELLDAP_IP, 1, 3}, {VELLDAP_IP, 2, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.scope));
        connect(c.kind);
        int found = -1, err = -1;
        TALDRecord record;
        auto dns = readAll("(objectClass=*)", kSmall, c.scope, 500, &found, &err, &record);
        EXPECT_EQ(found, 0);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(dns.size(), c.count);
        if (c.scope == 0 && !dns.empty()) {
            EXPECT_EQ(dns[0], kSmall);
        }
    }
}

TEST_F(SlapdTest, IPKindSearchRunsOnItsThreadAndKeysByDN) {
    connect(VELLDAP_IP);
    TALDRecord record;
    sink_.clear();
    // Returns at once; the result arrives through the loop.
    ASSERT_EQ(client_->FindRecord("(objectClass=inetOrgPerson)", kPeople, 0, 0, 2, &record), 0);
    ASSERT_TRUE(sink_.waitEvents(1));
    EXPECT_EQ(sink_.events()[0].kind, LDAPEVT_SEARCH_DONE);
    EXPECT_EQ(sink_.events()[0].error, 0);
    size_t n = 0;
    int err = -1;
    for (record.Clear(); client_->GetResultRecord(&record, err); record.Clear()) {
        ++n;
        EXPECT_EQ(record.Key, record.DN);
        if (n == 1) {
            const TALDField* mail = record.Fields.Find("MAIL");
            ASSERT_NE(mail, nullptr);
            ASSERT_EQ(mail->Values.size(), 1u);
            EXPECT_NE(mail->Values[0].find("@example.com"), std::string::npos);
        }
    }
    EXPECT_EQ(err, 0);
    EXPECT_EQ(n, 1200u);
    // The thread's last text follows the event it posted.
    auto hasText = [&](const char* text) {
        auto debug = sink_.debug();
        return std::find(debug.begin(), debug.end(), text) != debug.end();
    };
    EXPECT_TRUE(hasText("Search Thread Start Event"));
    EXPECT_TRUE(platform::testing::waitWhileWorking([&] { return hasText("Search Thread End Event"); }));
}

TEST_F(SlapdTest, FreeingARecordDuringItsSearchEndsTheSearchThread) {
    connect(VELLDAP_IP);
    for (int i = 0; i < 3; ++i) {
        auto record = std::make_unique<TALDRecord>();
        ASSERT_EQ(client_->FindRecord("(objectClass=*)", kPeople, 0, 0, 2, record.get()), 0);
        record.reset();
    }
    // A Logout while a search runs waits for it; the session goes away cleanly.
    TALDRecord running;
    ASSERT_EQ(client_->FindRecord("(objectClass=*)", kPeople, 0, 0, 2, &running), 0);
    EXPECT_EQ(client_->Logout(), 0);
    int err = -1;
    EXPECT_FALSE(client_->GetResultRecord(&running, err));
    EXPECT_EQ(err, 10001);
}

TEST_F(SlapdTest, SessionLimitsAndOptions) {
    connect(VELLDAP_IP);
    EXPECT_EQ(client_->SetOption(LDAPOPT_REFERRALS, 1), 0);
    EXPECT_EQ(client_->SetOption(LDAPOPT_REFERRALS, 0), 0);
    EXPECT_EQ(client_->SetOption(LDAPOPT_TIMELIMIT, 0), 0);
    // The IP-kind search obeys the session's size limit and reports it.
    ASSERT_EQ(client_->SetOption(LDAPOPT_SIZELIMIT, 10), 0);
    int found = -1, err = -1;
    auto dns = readAll("(objectClass=inetOrgPerson)", kPeople, 2, 0, &found, &err);
    EXPECT_EQ(sink_.events().at(0).error, 4);
    EXPECT_EQ(dns.size(), 10u);
    // The AD kind pages past it.
    connect(VELLDAP_AD);
    ASSERT_EQ(client_->SetOption(LDAPOPT_SIZELIMIT, 10), 0);
    dns = readAll("(objectClass=inetOrgPerson)", kPeople, 2, 500, &found, &err);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(dns.size(), 1200u);
}

TEST_F(SlapdTest, SearchFailuresReachTheOwner) {
    struct Case {
        int kind;
        std::string filter, base;
        int expected;
    } cases[] = {
        {VELLDAP_AD, "(cn=", kSmall, 87},
        {VELLDAP_AD, "(objectClass=*)", "ou=missing," + std::string(SlapdServer::kSuffix), 32},
        {VELLDAP_IP, "(objectClass=*)", "ou=missing," + std::string(SlapdServer::kSuffix), 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter + " " + c.base);
        connect(c.kind);
        int found = -1, err = -1;
        auto dns = readAll(c.filter, c.base, 2, 500, &found, &err);
        EXPECT_TRUE(dns.empty());
        EXPECT_EQ(sink_.events().at(0).kind, LDAPEVT_SEARCH_DONE);
        EXPECT_EQ(sink_.events().at(0).error, c.expected);
        if (c.kind == VELLDAP_AD) {
            EXPECT_EQ(found, c.expected);
            EXPECT_EQ(err, c.expected); // the failed page is asked for again, and fails again
        } else {
            EXPECT_EQ(found, 0); // the IP kind reports through the event only
        }
    }
}

TEST_F(SlapdTest, BaseDNAndFilterChecks) {
    connect(VELLDAP_AD);
    const std::string missing = "ou=missing," + std::string(SlapdServer::kSuffix);
    EXPECT_EQ(client_->CheckBaseDN(kPeople), 0); // more below than the limit of one: that counts as success
    EXPECT_EQ(client_->CheckBaseDN(SlapdServer::kSuffix), 0);
    EXPECT_EQ(client_->CheckBaseDN("cn=s00001," + kSmall), 0);
    EXPECT_EQ(client_->CheckBaseDN(missing), 32);
    EXPECT_EQ(client_->CheckBaseDN("not a dn"), 34);
    struct Case {
        std::string filter, base;
        int scope, expected;
    } cases[] = {
        {"cn=nobody", kSmall, 2, 0},     {"cn=*", kSmall, 2, 0},  {"(cn=s*)", kSmall, 1, 0},
        {"objectClass=*", kSmall, 0, 0}, {"(cn=", kSmall, 2, 87}, {"cn=*", missing, 2, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(client_->CheckFilter(c.filter, c.base, c.scope), c.expected);
    }
    // The checks leave the session's own size limit alone.
    int found = -1, err = -1;
    connect(VELLDAP_IP);
    EXPECT_EQ(client_->CheckBaseDN(kPeople), 0);
    auto dns = readAll("(objectClass=inetOrgPerson)", kPeople, 2, 0, &found, &err);
    EXPECT_EQ(dns.size(), 1200u);
}

TEST_F(SlapdTest, EscapedFilterValueFindsExactlyItsEntry) {
    connect(VELLDAP_IP);
    int found = -1, err = -1;
    auto dns = readAll("(cn=" + EscapeLDAPFilterValue(kOddName) + ")", kOdd, 2, 0, &found, &err);
    ASSERT_EQ(dns.size(), 1u);
    EXPECT_NE(dns[0].find("star"), std::string::npos);
    // Unescaped, the same text is a different filter (here one the server refuses).
    EXPECT_EQ(client_->CheckFilter("(cn=" + kOddName + ")", kOdd, 2), 87);
    EXPECT_EQ(client_->CheckFilter("(cn=" + EscapeLDAPFilterValue(kOddName) + ")", kOdd, 2), 0);
}

// The server's UTF-8 comes out as the suite's text, a lost letter said per field; what the suite
// sends (base DN, filter values) goes out as UTF-8.
TEST_F(SlapdTest, NamesComeInAsTheSuitesTextAndGoOutAsUtf8) {
    for (int kind : {VELLDAP_AD, VELLDAP_IP}) {
        SCOPED_TRACE(kind);
        connect(kind);
        EXPECT_EQ(client_->CheckBaseDN(kNames), 0);
        EXPECT_EQ(client_->CheckFilter("(cn=M\xfcller)", kNames, 1), 0);
        TALDRecord record;
        sink_.clear();
        ASSERT_EQ(client_->FindRecord("(objectClass=inetOrgPerson)", kNames, 0, 0, 1, &record), 0);
        ASSERT_TRUE(sink_.waitEvents(1));
        std::map<std::string, const platform::testing::EuropeanName*> expected;
        for (const auto& n : platform::testing::kEuropeanNames)
            expected["cn=" + std::string(n.windows1252) + "," + kNames] = &n;
        int err = -1, seen = 0;
        for (record.Clear(); client_->GetResultRecord(&record, err); record.Clear()) {
            SCOPED_TRACE(record.DN);
            ASSERT_EQ(expected.count(record.DN), 1u);
            const auto& n = *expected.at(record.DN);
            EXPECT_EQ(record.DNSubstituted, n.substituted);
            for (const char* name : {"cn", "sn"}) {
                const TALDField* f = record.Fields.Find(name);
                ASSERT_NE(f, nullptr);
                EXPECT_EQ(f->Values, std::vector<std::string>{n.windows1252});
                EXPECT_EQ(f->Substituted, n.substituted);
            }
            EXPECT_FALSE(record.Fields.Find("objectClass")->Substituted);
            ++seen;
        }
        EXPECT_EQ(err, 0);
        EXPECT_EQ(seen, 6);
        int found = -1;
        EXPECT_EQ(readAll("(sn=M\xfcller)", kNames, 1, 0, &found, &err),
                  std::vector<std::string>{"cn=M\xfcller," + kNames});
    }
}

TEST_F(SlapdTest, FindSchemaWalksTheClassChain) {
    connect(VELLDAP_AD);
    std::vector<std::string> must;
    ASSERT_EQ(client_->FindSchema("inetOrgPerson", must, SCHEMA_MANDATORY), 0);
    EXPECT_EQ(must, (std::vector<std::string>{"sn", "cn", "objectClass"}));

    std::vector<std::string> both{"CN"}; // not emptied; names already there are not added again
    ASSERT_EQ(client_->FindSchema("inetOrgPerson", both, SCHEMA_BOTH), 0);
    auto pos = [&](const std::string& n) { return std::find(both.begin(), both.end(), n) - both.begin(); };
    EXPECT_EQ(both.front(), "CN");
    EXPECT_EQ(std::count(both.begin(), both.end(), "cn"), 0);
    // inetOrgPerson's own optional names come first, top's mandatory name last.
    EXPECT_LT(pos("mail"), pos("title"));         // organizationalPerson's
    EXPECT_LT(pos("title"), pos("userPassword")); // person's
    EXPECT_LT(pos("userPassword"), pos("sn"));    // person: optional before mandatory
    EXPECT_EQ(both.back(), "objectClass");

    std::vector<std::string> unknown;
    EXPECT_EQ(client_->FindSchema("noSuchClass", unknown, SCHEMA_BOTH), 0);
    EXPECT_TRUE(unknown.empty());
}

TEST_F(SlapdTest, ErrorTexts) {
    struct Case {
        int code;
        const char* text;
    } cases[] = {
        {10001, "Session not Initialized"},
        {10002, "SubSchema attribute could not be found"},
        {10003, "Schema data could not be found"},
        {10004, "Super class does not exist"},
        {10005, "Exception Occured"},
        {0, "Success"},
        {49, "Invalid credentials"},
        {32, "No such object"},
        {81, "Can't contact LDAP server"},
        {85, "Timed out"},
        {87, "Bad search filter"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(client_->GetError2String(c.code), c.text) << c.code;
}

TEST_F(SlapdTest, LdapsAndStartTLS) {
    TLDAPTLSOptions trusted;
    trusted.CACertFile = server_->caFile();
    // LDAPS with the server's authority trusted.
    ASSERT_EQ(client_->Init("ldaps://127.0.0.1", server_->tlsPort(), VELLDAP_AD), 0);
    ASSERT_EQ(client_->SetTLS(trusted), 0);
    EXPECT_EQ(client_->Login(SlapdServer::kAdminDN, SlapdServer::kAdminPassword, 3), 0);
    EXPECT_EQ(client_->CheckBaseDN(kSmall), 0);
    // StartTLS on the plain port.
    TLDAPTLSOptions startTLS = trusted;
    startTLS.StartTLS = true;
    ASSERT_EQ(client_->Init("127.0.0.1", server_->port(), VELLDAP_AD), 0);
    ASSERT_EQ(client_->SetTLS(startTLS), 0);
    EXPECT_EQ(client_->Login(SlapdServer::kAdminDN, SlapdServer::kAdminPassword, 3), 0);
    int found = -1, err = -1;
    EXPECT_EQ(readAll("(objectClass=*)", kSmall, 1, 500, &found, &err).size(), 3u);
    // An authority that is not trusted: no session is established.
    TLDAPTLSOptions untrusted;
    untrusted.CACertFile = "/dev/null";
    ASSERT_EQ(client_->Init("ldaps://127.0.0.1", server_->tlsPort(), VELLDAP_AD), 0);
    ASSERT_EQ(client_->SetTLS(untrusted), 0);
    EXPECT_NE(client_->Login(SlapdServer::kAdminDN, SlapdServer::kAdminPassword, 3), 0);
}

} // namespace
