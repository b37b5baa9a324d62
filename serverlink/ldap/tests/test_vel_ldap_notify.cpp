// Change notification of both kinds over a real socket, against the scripted responder: the
// controls sent, change types, the notification record, and every way notification stops.
#include "ldap_responder.h"
#include "ldap_test_support.h"

#include "serverlink/vel_ldap.h"

#include "platform/loop.h"
#include "platform/testing/wait_while_moving.h"

#include <lber.h>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace serverlink;
using ldaptest::Entry;
using ldaptest::EventSink;
using ldaptest::LdapResponder;

namespace {

const std::string kBase = "ou=staff,dc=corp,dc=test";

// Joins a client to the scripted server and collects what the client reports. A test calls
// connect() with the directory kind, enables notification, waits until the responder has seen the
// search, and only then scripts changes, since a change goes out on the last notification search
// received.
class NotifyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The IP kind looks up its base DN before it registers, so the base has to exist on the
        // server.
        responder_.putEntry({kBase, {{"objectClass", {"organizationalUnit"}}}});
        client_ = std::make_unique<TVelLDAP>(&loop_);
        // The handlers are set before any connection exists, so no event can arrive without a
        // receiver.
        sink_.attach(*client_);
    }

    // A failed ASSERT here returns from this helper and not from the test, which then runs on with
    // the failure recorded.
    void connect(int kind) {
        ASSERT_EQ(client_->Init("127.0.0.1", responder_.port(), kind), 0);
        ASSERT_EQ(client_->Login("cn=reader", "pw", 3), 0);
    }

    // Builds an entry as the AD kind receives it, with the attributes its change type is worked
    // out from. An empty `deleted` leaves isDeleted out, which is not the same as sending "FALSE".
    static Entry adChange(const std::string& cn, const std::string& usnCreated, const std::string& usnChanged,
                          const std::string& deleted, const std::string& whenCreated,
                          const std::string& whenChanged) {
        Entry e{"cn=" + cn + "," + kBase,
                {{"cn", {cn}},
                 {"objectGUID", {std::string("\x01\xC3\xBC\x00\xff", 5)}}, // bytes, though UTF-8 in part
                 {"uSNCreated", {usnCreated}},
                 {"uSNChanged", {usnChanged}},
                 {"whenCreated", {whenCreated}},
                 {"whenChanged", {whenChanged}}}};
        if (!deleted.empty())
            e.attrs.push_back({"isDeleted", {deleted}});
        return e;
    }

    // Members are destroyed in reverse order, so the client goes first, while the loop it posts
    // to, the server and the sink its handlers write to still exist. Keep client_ last.
    platform::PollLoop loop_;
    LdapResponder responder_;
    EventSink sink_;
    std::unique_ptr<TVelLDAP> client_;
};

TEST_F(NotifyTest, ADKindSendsTheNotificationControlOnceAndReportsChangeTypes) {
    connect(VELLDAP_AD);
    ASSERT_EQ(client_->EnableNotification(kBase, 2, "", true), 0);
    ASSERT_TRUE(responder_.waitNotificationSearches(1));
    EXPECT_TRUE(client_->Registered());
    EXPECT_TRUE(client_->NotificationRunning());
    // A second enable on the same session: no second request, no second thread.
    ASSERT_EQ(client_->EnableNotification(kBase, 2, "", true), 0);

    auto searches = responder_.notificationSearches();
    ASSERT_EQ(searches.size(), 1u);
    const auto& s = searches[0];
    EXPECT_EQ(s.base, kBase);
    EXPECT_EQ(s.scope, 2);
    EXPECT_TRUE(s.attrs.empty()); // all attributes
    // Being critical, the control makes a server that does not know it refuse the search, where it
    // could otherwise answer it as an ordinary one and end it.
    ASSERT_EQ(s.controls.size(), 1u);
    EXPECT_EQ(s.controls[0].oid, "1.2.840.113556.1.4.528");
    EXPECT_TRUE(s.controls[0].critical);
    EXPECT_FALSE(s.controls[0].hasValue);

    // A deletion is decided first. Without one, equal creation and change stamps mean added, even
    // with USNs 100 and 200. Stamps that differ mean modified when the change USN is the higher,
    // and the general "changed" when it is lower, as with 300 and 200.
    struct Case {
        const char *usnCreated, *usnChanged, *deleted, *whenCreated, *whenChanged;
        int kind;
    } cases[] = {
        {"100", "100", "", "20260101000000.0Z", "20260101000000.0Z", LDAPEVT_ADDED},
        {"100", "100", "TRUE", "20260101000000.0Z", "20260101000000.0Z", LDAPEVT_DELETED}, // deletion wins
        {"100", "200", "TRUE", "20260101000000.0Z", "20260102000000.0Z", LDAPEVT_DELETED},
        {"100", "200", "FALSE", "20260101000000.0Z", "20260102000000.0Z", LDAPEVT_MODIFIED},
        {"100", "200", "", "20260101000000.0Z", "20260101000000.0Z", LDAPEVT_ADDED},
        {"300", "200", "", "20260101000000.0Z", "20260102000000.0Z", LDAPEVT_CHANGED},
    };
    int n = 0;
    for (const auto& c : cases)
        responder_.sendChange(adChange("u" + std::to_string(++n), c.usnCreated, c.usnChanged, c.deleted,
                                       c.whenCreated, c.whenChanged),
                              0);
    // The six changes are sent without a pause and have to arrive in the order sent, as the loop
    // below matches events to cases by index.
    ASSERT_TRUE(sink_.waitEvents(std::size(cases)));
    auto events = sink_.events();
    ASSERT_EQ(events.size(), std::size(cases));
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].kind, cases[i].kind);
        EXPECT_EQ(events[i].error, 0);
        ASSERT_TRUE(events[i].hadRecord);
        EXPECT_EQ(events[i].dn, "cn=u" + std::to_string(i + 1) + "," + kBase);
        // The GUID bytes 01 C3 BC 00 FF as hex. The zero byte would cut the key short if the value
        // were handled as a C string, and the UTF-8 pair C3 BC must not be converted as text.
        EXPECT_EQ(events[i].key, "01C3BC00FF");
        EXPECT_EQ(events[i].baseDN, kBase);
        ASSERT_NE(events[i].fields.Find("cn"), nullptr);
    }
    // Still one search after all the events, so the second enable above sent nothing, not even
    // late.
    EXPECT_EQ(responder_.notificationSearches().size(), 1u);
    // The record is there only while a handler runs: none is left once the thread has stopped
    // (read before that, it raced with the thread's last clean-up).
    ASSERT_EQ(client_->EnableNotification(kBase, 2, "", false), 0);
    EXPECT_EQ(client_->NotificationRecord(), nullptr);
}

TEST_F(NotifyTest, IPKindUsesPersistentSearchAndReadsTheFullEntry) {
    connect(VELLDAP_IP);
    ASSERT_EQ(client_->EnableNotification(kBase, 1, "employeeNumber", true), 0);
    ASSERT_TRUE(responder_.waitNotificationSearches(1));

    auto all = responder_.searches();
    ASSERT_GE(all.size(), 2u);
    // The base DN was checked first, then the persistent search sent.
    EXPECT_FALSE(all[0].notification);
    EXPECT_EQ(all[0].base, kBase);
    // One entry is enough to prove that the base exists, so the check asks for no more.
    EXPECT_EQ(all[0].sizeLimit, 1);
    const auto s = responder_.notificationSearches().at(0);
    EXPECT_EQ(s.scope, 1);
    // The two time stamps are requested whatever the caller names, because the change type rests
    // on them when no notice control comes; the caller's attribute follows.
    EXPECT_EQ(s.attrs, (std::vector<std::string>{"modifytimestamp", "createtimestamp", "employeeNumber"}));
    ASSERT_EQ(s.controls.size(), 1u);
    EXPECT_EQ(s.controls[0].oid, "2.16.840.1.113730.3.4.3");
    EXPECT_TRUE(s.controls[0].critical);
    ASSERT_TRUE(s.controls[0].hasValue);
    {
        // Lets lber read the recorded bytes in place of a hand-written parser. ber_init copies
        // them, so the const_cast leads to no write into the recorded string.
        struct berval bv = {s.controls[0].value.size(), const_cast<char*>(s.controls[0].value.data())};
        BerElement* ber = ber_init(&bv);
        ber_int_t types = 0, changesOnly = 0, returnECs = 0;
        ASSERT_NE(ber_scanf(ber, "{ibb}", &types, &changesOnly, &returnECs), LBER_ERROR);
        ber_free(ber, 1);
        // 15 is 1 + 2 + 4 + 8: add, delete, modify and rename. With changesOnly the server leaves
        // out the entries that exist already, and with returnECs it adds the notice control to
        // each change.
        EXPECT_EQ(types, 15);
        EXPECT_TRUE(changesOnly);
        EXPECT_TRUE(returnECs);
    }

    // A DN that would break an unescaped filter still finds its entry.
    const std::string odd = "cn=Smith (Sales)*," + kBase;
    const std::string plain = "cn=Jones," + kBase;
    // The cn attributes are held only by the server's table. The changes sent below carry just the
    // stamps, so a cn in an event proves that the client read the entry again.
    responder_.putEntry({odd, {{"cn", {"Smith (Sales)*"}}, {"mail", {"smith@corp.test"}}}});
    responder_.putEntry({plain, {{"cn", {"Jones"}}, {"telephoneNumber", {"2001"}}}});
    auto change = [](const std::string& dn, const char* created, const char* modified) {
        return Entry{dn, {{"createTimestamp", {created}}, {"modifyTimestamp", {modified}}}};
    };
    // `notice` is the change type put in the control, 0 for no control, and `remove` takes the
    // entry away before the change is sent. The row with notice 4 and the entry gone shows that a
    // failed second read turns a modification into a deletion.
    struct Case {
        std::string dn;
        const char *created, *modified;
        int notice;
        bool remove;
        int kind;
    } cases[] = {
        {odd, "20260101000000Z", "20260101000000Z", 1, false, LDAPEVT_ADDED},
        {odd, "20260101000000Z", "20260105000000Z", 4, false, LDAPEVT_MODIFIED},
        {plain, "20260101000000Z", "20260101000000Z", 0, false, LDAPEVT_ADDED},    // no notice: equal stamps
        {plain, "20260101000000Z", "20260102000000Z", 0, false, LDAPEVT_MODIFIED}, // no notice: stamps differ
        {plain, "20260101000000Z", "20260102000000Z", 8, false, LDAPEVT_MODIFIED}, // renamed
        {plain, "20260101000000Z", "20260102000000Z", 4, true, LDAPEVT_DELETED},   // gone by now
        {odd, "20260101000000Z", "20260105000000Z", 2, true, LDAPEVT_DELETED},
    };
    size_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        if (c.remove)
            responder_.removeEntry(c.dn);
        responder_.sendChange(change(c.dn, c.created, c.modified), c.notice);
        // Waits in every round, because a later case removes an entry that the client must have
        // read by then. It also makes the last event the one that belongs to this case.
        ASSERT_TRUE(sink_.waitEvents(++n));
        auto e = sink_.events().back();
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.error, 0);
        EXPECT_EQ(e.dn, c.dn);
        // This kind uses the DN as the key, where the AD kind uses the GUID in hex.
        EXPECT_EQ(e.key, c.dn);
        EXPECT_EQ(e.baseDN, kBase);
        EXPECT_EQ(e.created, c.created);
        EXPECT_EQ(e.changed, c.modified);
        // The full entry's attributes follow the notice's own.
        bool full = e.fields.Find("cn") != nullptr;
        // A deleted entry cannot be read again, so its event has the stamps from the notice and no
        // cn.
        EXPECT_EQ(full, !c.remove);
    }
    // Each change was read again with an equality filter on the DN itself.
    size_t rereads = 0;
    for (const auto& r : responder_.searches())
        if (r.filterAttr == "entrydn") {
            ++rereads;
            EXPECT_TRUE(r.filterValue == odd || r.filterValue == plain) << r.filterValue;
        }
    // One second read for each of the seven changes. Deletions are included, even the one that the
    // notice itself announced, so the kind of change does not decide whether the entry is read.
    EXPECT_EQ(rereads, std::size(cases));
}

// A notice control that cannot be read is reported and left out: the change type then comes from
// the entry's time stamps, as when the server sends none, and notification goes on.
TEST_F(NotifyTest, IPKindTakesAnUnreadableNoticeForNoneAndReportsIt) {
    connect(VELLDAP_IP);
    ASSERT_EQ(client_->EnableNotification(kBase, 1, "", true), 0);
    ASSERT_TRUE(responder_.waitNotificationSearches(1));
    const std::string dn = "cn=Jones," + kBase;
    responder_.putEntry({dn, {{"cn", {"Jones"}}}});
    // The two bad values are paired with different stamps on purpose: one has to give modified and
    // the other added, so the result must come from the stamps and cannot be a fixed fallback. The
    // third value decodes and shows that the bad ones left no trace.
    struct Case {
        std::string notice;
        const char* modified;
        int kind;
    } cases[] = {
        {std::string("\x30\x03\x0a\x01\x03", 5), "20260102000000Z", LDAPEVT_MODIFIED}, // no such change type
        {std::string("\x30\x84\xff\xff\xff\xff\x0a", 7), "20260101000000Z",
         LDAPEVT_ADDED},                                                              // length past the bytes
        {std::string("\x30\x03\x0a\x01\x02", 5), "20260102000000Z", LDAPEVT_DELETED}, // readable again
    };
    size_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        if (c.kind == LDAPEVT_DELETED)
            responder_.removeEntry(dn);
        responder_.sendChange(
            Entry{dn, {{"createTimestamp", {"20260101000000Z"}}, {"modifyTimestamp", {c.modified}}}},
            c.notice);
        // The entry is removed for the last case, so the earlier changes must have been handled
        // before the loop goes on.
        ASSERT_TRUE(sink_.waitEvents(++n));
        EXPECT_EQ(sink_.events().back().kind, c.kind);
    }
    const auto errors = sink_.errors();
    // Two reports for three changes: one for each unreadable value and none for the readable one.
    ASSERT_EQ(errors.size(), 2u);
    for (const auto& e : errors)
        EXPECT_NE(e.find("malformed entry-change notice control"), std::string::npos) << e;
}

TEST_F(NotifyTest, IPKindRegistrationFailureCanBeRetried) {
    connect(VELLDAP_IP);
    const std::string missing = "ou=gone,dc=corp,dc=test";
    // 32 is the LDAP code for no such object. The missing base stops the call before a thread runs
    // or the client counts as registered, so the same call can succeed once the entry exists.
    EXPECT_EQ(client_->EnableNotification(missing, 2, "", true), 32);
    EXPECT_FALSE(client_->Registered());
    EXPECT_FALSE(client_->NotificationRunning());
    responder_.putEntry({missing, {{"ou", {"gone"}}}});
    EXPECT_EQ(client_->EnableNotification(missing, 2, "", true), 0);
    EXPECT_TRUE(responder_.waitNotificationSearches(1));
    EXPECT_TRUE(client_->Registered());
}

TEST_F(NotifyTest, ServerEndingTheSearchIsReportedAndNotificationCanBeEnabledAgain) {
    // Both kinds use the same client in turn, so this also covers connecting again after Logout().
    for (int kind : {VELLDAP_AD, VELLDAP_IP}) {
        SCOPED_TRACE(kind);
        // Empties the events of the kind before, so that the indexes 0 and 1 below belong to this
        // pass.
        sink_.clear();
        connect(kind);
        // The responder keeps its list for the whole test. The first pass leaves two searches in
        // it, so the second starts from 2 and waits for 3 and then 4.
        size_t before = responder_.notificationSearches().size();
        ASSERT_EQ(client_->EnableNotification(kBase, 2, "", true), 0);
        ASSERT_TRUE(responder_.waitNotificationSearches(before + 1));
        responder_.endNotification(53); // unwilling to perform
        ASSERT_TRUE(sink_.waitEvents(1));
        EXPECT_EQ(sink_.events()[0].kind, LDAPEVT_ERROR);
        EXPECT_EQ(sink_.events()[0].error, 53);
        // The error event is sent by the thread while it is still running, so its end has to be
        // waited for and cannot be read off at once.
        ASSERT_TRUE(platform::testing::waitWhileWorking([&] { return !client_->NotificationRunning(); }));
        EXPECT_FALSE(client_->Registered());
        // Enabling again sends a new request and starts a new thread.
        ASSERT_EQ(client_->EnableNotification(kBase, 2, "", true), 0);
        ASSERT_TRUE(responder_.waitNotificationSearches(before + 2));
        EXPECT_TRUE(client_->NotificationRunning());
        // One entry suits both kinds: equal USNs and stamps mean added to the AD kind, and the
        // notice type 1 sent with it means added to the IP kind.
        Entry again = adChange("again", "1", "1", "", "x", "x");
        responder_.putEntry(again); // the IP kind reads it again
        responder_.sendChange(again, 1);
        ASSERT_TRUE(sink_.waitEvents(2));
        EXPECT_EQ(sink_.events()[1].kind, LDAPEVT_ADDED);
        EXPECT_EQ(client_->Logout(), 0);
    }
}

TEST_F(NotifyTest, LostConnectionIsReportedAsServerDown) {
    connect(VELLDAP_AD);
    ASSERT_EQ(client_->EnableNotification(kBase, 2, "", true), 0);
    ASSERT_TRUE(responder_.waitNotificationSearches(1));
    // No result code arrives when the connection is cut, so the client has to supply one itself:
    // 81, server down.
    responder_.dropConnections();
    ASSERT_TRUE(sink_.waitEvents(1));
    EXPECT_EQ(sink_.events()[0].kind, LDAPEVT_ERROR);
    EXPECT_EQ(sink_.events()[0].error, 81);
    EXPECT_TRUE(platform::testing::waitWhileWorking([&] { return !client_->NotificationRunning(); }));
    EXPECT_FALSE(client_->Registered());
}

TEST_F(NotifyTest, DisableAndLogoutStopTheThreadAndWithdrawTheRequest) {
    connect(VELLDAP_IP);
    ASSERT_EQ(client_->EnableNotification(kBase, 2, "", true), 0);
    ASSERT_TRUE(responder_.waitNotificationSearches(1));
    ASSERT_EQ(client_->EnableNotification(kBase, 2, "", false), 0);
    // Checked without a wait: disabling must not return before the thread has stopped, or the
    // caller could free what its handler uses while it still runs.
    EXPECT_FALSE(client_->NotificationRunning());
    EXPECT_FALSE(client_->Registered());
    // The abandon tells the server to drop the search, which would otherwise stay open on a
    // session that lives on.
    EXPECT_TRUE(responder_.waitAbandons(1));
    // Disabled: a change sent now is not reported.
    responder_.sendChange(adChange("late", "1", "1", "", "x", "x"), 1);
    // Enable again, then log out while the thread waits.
    ASSERT_EQ(client_->EnableNotification(kBase, 2, "", true), 0);
    // The counts run on over the whole test: this is the second search, and the one after
    // connecting again is the third.
    ASSERT_TRUE(responder_.waitNotificationSearches(2));
    EXPECT_TRUE(client_->NotificationRunning());
    EXPECT_EQ(client_->Logout(), 0);
    EXPECT_FALSE(client_->NotificationRunning());
    EXPECT_TRUE(responder_.waitUnbinds(1));
    // Covers the late change and also both stops: ending notification on request must not be
    // reported as an error the way a lost connection is.
    EXPECT_TRUE(sink_.events().empty());
    // The client can be freed with notification running too.
    connect(VELLDAP_AD);
    ASSERT_EQ(client_->EnableNotification(kBase, 2, "", true), 0);
    ASSERT_TRUE(responder_.waitNotificationSearches(3));
    // Freeing the client has to stop the thread and close the session by itself; the second unbind
    // shows that the server was told.
    client_.reset();
    EXPECT_TRUE(responder_.waitUnbinds(2));
}

TEST_F(NotifyTest, HandlerExceptionIsReportedAndNotificationGoesOn) {
    connect(VELLDAP_AD);
    // Set before notification starts, because the flag has no lock and is read on the thread that
    // runs the handler.
    sink_.throwFromHandler = true;
    ASSERT_EQ(client_->EnableNotification(kBase, 2, "", true), 0);
    ASSERT_TRUE(responder_.waitNotificationSearches(1));
    responder_.sendChange(adChange("a", "1", "1", "", "x", "x"), 0);
    responder_.sendChange(adChange("b", "1", "2", "", "x", "y"), 0);
    // The sink stores an event before it throws, so both are counted. The second can arrive only
    // if the exception from the first did not end the thread.
    ASSERT_TRUE(sink_.waitEvents(2));
    EXPECT_EQ(sink_.events()[1].kind, LDAPEVT_MODIFIED);
    auto errors = sink_.errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], "\"TTVelLDAP.PostLDAPNotificationEvent\",\"handler failed\"");
    EXPECT_TRUE(client_->NotificationRunning());
}

TEST_F(NotifyTest, PageRequestBeyondItsTimeLimitTimesOut) {
    connect(VELLDAP_AD);
    // Set after the login, so the session is good and just the search goes unanswered.
    responder_.setSilent(true);
    TALDRecord record;
    EXPECT_EQ(client_->FindRecord("(objectClass=*)", kBase, 1, 500, 2, &record), 85);
    // The wait also runs this thread's loop, which the event needs: it is posted there and is not
    // delivered from within FindRecord.
    ASSERT_TRUE(sink_.waitEvents(1));
    EXPECT_EQ(sink_.events()[0].kind, LDAPEVT_SEARCH_DONE);
    // The event has to carry the same code as the return value, 85 for a timeout, so a caller that
    // follows events alone learns of it too.
    EXPECT_EQ(sink_.events()[0].error, 85);
}

} // namespace

namespace {

// The owner searches on the session while the notification thread reads changes from it.
TEST_F(NotifyTest, SearchesAndNotificationsShareTheSession) {
    connect(VELLDAP_AD);
    ASSERT_EQ(client_->EnableNotification(kBase, 2, "", true), 0);
    ASSERT_TRUE(responder_.waitNotificationSearches(1));
    constexpr int kChanges = 60;
    // Sends from a thread of its own, so that changes arrive between the answers to the searches
    // below. Both come over one connection, and each reader has to get its own messages.
    std::thread sender([&] {
        for (int i = 0; i < kChanges; ++i)
            responder_.sendChange(adChange("c" + std::to_string(i), "1", "2", "", "a", "b"), 0);
    });
    int searchesOk = 0;
    for (int i = 0; i < 100; ++i) {
        TALDRecord record;
        // Three checks a round, each adding 1 on success, so 100 rounds must give 300. A count is
        // used so that a failure does not leave the test while the sender still runs.
        searchesOk += client_->CheckBaseDN(kBase) == 0;
        searchesOk += client_->FindRecord("(objectClass=*)", kBase, 0, 500, 0, &record) == 0;
        int err = -1;
        record.Clear();
        // The DN shows that the answer belongs to this search: an entry from the notification
        // search would have a name such as cn=c5 below the base.
        searchesOk += client_->GetResultRecord(&record, err) && record.DN == kBase;
    }
    // Joined before the first ASSERT, as leaving the test with the thread unjoined would end the
    // whole process.
    sender.join();
    EXPECT_EQ(searchesOk, 300);
    // The searches hold the session between the changes, and the notice thread runs at the
    // lowest priority: on a busy machine the last changes arrive late, never lost.
    ASSERT_TRUE(platform::testing::waitWhileWorking([&] {
        // Counted afresh at each try from a copy of the events, by kind, so an error event cannot
        // stand in for a lost change. USNs 1 and 2 with stamps "a" and "b" make each of the 60 a
        // modification.
        int changes = 0;
        for (const auto& e : sink_.events())
            changes += e.kind == LDAPEVT_MODIFIED;
        return changes == kChanges;
    }));
}

} // namespace
