// The LDAP source: copies the entries of one LDAP directory into the contact tables through one
// session of the directory client, rule by rule with paged searches, deletes the contacts the
// directory no longer returns, starts its passes by schedule and applies the changes the
// directory reports between passes. See docs/dirsync.md "The LDAP source".
//
// Thread rules: every step runs on the external server's worker thread; every call into the
// directory client is made there under the source's lock. The client's events arrive on its
// search and notification threads and only queue timed events or add pending notifications
// (their own lock); they never take the source's lock, since Logout waits for those threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "dirsync/external_source.h"
#include "platform/clock.h"
#include "platform/thread_safety.h"
#include "serverlink/vel_ldap.h"

namespace dirsync::ext {

// One field per source property, as InitializeSource reads them.
struct TLDAPConfigDetails {
    std::string HostName;
    int32_t HostPort = 0;
    std::string BaseDN, UserDN;
    std::string Password; // the stored, scrambled form
    std::string ObjectClass, UniqueProperty;
    int32_t ProtocolVersion = 0;
    int32_t Platform = 0; // 2 for "IP", 1 otherwise
    bool Create = false, Modify = false, Delete = false, AutoReconnect = false, AutoStartup = false;
    int32_t SearchScope = 0;
    bool NativeIdentifier = false;
    int32_t ScheduleDuration = 0;
    int32_t ScheduleType = 0; // 0 none, 1 hourly, 2 daily, 3 weekly, 4 monthly
    std::optional<platform::DateTimeParts> ScheduleStart;
    bool MonitorNotifications = false;
    int32_t PageSize = 0;
    bool InternalNumberFormat = false;
    bool ReferralChasing = false;
    int32_t SearchTimeOut = -1, SearchMaxRetries = 0, SearchRetryDelay = 0;
};

// SCHEDULE_START as the administration program stores it: "YYYY-MM-DD" with an optional
// "THH:MM[:SS]" (or a space instead of "T"), local time. Nothing for any other text.
std::optional<platform::DateTimeParts> ParseScheduleStart(const std::string& text);
// The next start of a schedule after `now`; nothing for no schedule or a duration below 1.
std::optional<platform::DateTimeParts> NextScheduledStart(int32_t type, int32_t duration,
                                                          const platform::DateTimeParts& start,
                                                          const platform::DateTimeParts& now);

// A rule of an LDAP source with its search filter.
class TLDAPRule : public TSourceRule {
public:
    using TSourceRule::TSourceRule;
    // The filter of the rule's items and the source's object class; empty when an item names an
    // attribute or operator the filter cannot carry (the rule then fails its search).
    void BuildFilter() override;
};
// The filter for these items, every value escaped; empty when an item is not usable.
std::string BuildLDAPFilter(const directory::TExtSourceRuleHeader* header, const std::string& objectClass);

class TLDAPSource : public TExternalSource {
public:
    TLDAPSource(TExternalSourcesServer& server, const directory::TExtSourceHeader* header);
    ~TLDAPSource() override;

    std::vector<std::string> ReturnSourceLog() const override;
    void InitializeSource() override;
    void Initialize(TTimerEventItem& event) override;
    void Login(TTimerEventItem& event) override;
    void Logout(TTimerEventItem& event) override;
    void StartSynchProcess() override;
    void ProcessSynchMode(TTimerEventItem& event) override;
    void EndSynchProcess(TTimerEventItem& event) override;
    void ProcessSynchResponse(std::unique_ptr<TSynchRecordResponse> response) override;
    void DetectDeletedRecords() override;
    void DeleteRecord(TTimerEventItem& event) override;
    void ProcessNotification(TTimerEventItem& event) override;
    void ProcessPendingNotifications() override;
    void ProcessSynchRecFailureRetry(TTimerEventItem& event) override;
    int32_t SynchContactsCount() const override { return seen_.Count(); }

    std::unique_ptr<TSourceRule> NewRule(TSourceRule::TRuleKind kind,
                                         const directory::TExtSourceRuleHeader* header) override;

    // The handler of the client's notification event (client threads).
    void LDAPNotifyEvent(int eventType, int reason);
    // Queues the next scheduled start, when there is one.
    void ScheduleSynch();
    // The source record of an entry; nullptr when it cannot be read.
    std::unique_ptr<TSourceRecord> ProcessLDAPRecord(const serverlink::TALDRecord& entry);

    const TLDAPConfigDetails& Config() const { return config_; }
    int PendingNotifications() const;
    // TLS for the session (set before the source initialises).
    serverlink::TLDAPTLSOptions TLS;

private:
    // Runs a step; false when it threw (reported under `routine`). A pass step that threw before
    // it queued what follows it goes on without what it was doing, or ends the pass, so the
    // source never stays synchronising.
    template <class F> bool guarded(const char* routine, const std::string& detail, F step);
    // The pass ends at once and deletes nothing.
    void endPassAfterFault();
    // The current rule's search is dropped and the pass goes on with the next rule, deleting
    // nothing at its end.
    void leaveRule(const TTimerEventItem& event);
    // What follows the end of a pass: the logout after a lost server, or the next scheduled start.
    void followEndOfPass(const TTimerEventItem& event);
    // A record's place in the pass, noted before its answer is handled.
    struct TRecordStep {
        int32_t TransactionNo = 0;
        bool Search = false;   // of an entry of the pass's searches
        bool Deletion = false; // of the deletion phase, which waits for each answer
    };
    static TRecordStep recordStep(int32_t transactionNo, const TTransactionNode* node);
    // A record whose answer could not be handled: the pass goes on without it.
    void recordGivenUp(const TRecordStep& step);
    // Session lines are written with activity logging, or with ConnRetriesInd above level 3,
    // which adds the retry count to them.
    bool sessionLogs() const;
    std::string sessionTail() const;
    bool dataAccess(const char* modes) const;
    // Every directory result goes through here (the step's event type and sub-type).
    void processLDAPResult(TTimerEventType type, TTimerEventSubType sub, int result);
    void setLDAPOptions();
    void enDisLDAPNotifications(bool enable);
    void applyLDAPRule(TTimerEventItem& event);
    void findLDAPRecord(TTimerEventItem& event);
    // The end of a rule's search: no more entries (0) or the error.
    void handleSearchResult(TTimerEventItem& event, int result);
    void nextRule(const TTimerEventItem& event);
    void nextEntry(const TTimerEventItem& event);
    // `looked`: `contact` is what the page's read found (none: the entry has no contact).
    void matchRecord(std::unique_ptr<TSourceRecord> record, TTimerEventItem& event,
                     std::unique_ptr<directory::TQDXContactHeader> contact, bool looked);
    // Reads up to a page of entries of the current search ahead, with their contacts.
    void readAhead();
    // A record of the pass's search is answered for good; the parked step follows the last.
    void recordDone(int32_t transactionNo);
    // A step that must wait for the search's records to be answered; false when none is out.
    // Parks the step until at most `until` records are out; false when that holds already.
    bool parkUntilAnswered(const TTimerEventItem& event, size_t until = 0);
    void endPassRecords();
    std::unique_ptr<directory::TQDXContactHeader> findDestContact(const TSourceRecord& record);
    // Worker thread: a warning for each field of the entry whose value is not stored, and for each
    // whose value is stored with substitutes for characters it cannot hold (once per entry, field
    // and value for the life of the source).
    void warnUnstorable(const TSourceRecord& record, const std::string& dn);
    TSourceRule* ruleMatchingProc(const TSourceRecord& record) const;
    // A contact's rule: its user rule, or the default rule for "DEFRULE??".
    TSourceRule* ruleOfContact(const directory::TQDXContactHeader& contact) const;
    static std::string ruleRef(const TSourceRule* rule);
    static std::string ruleType(const TSourceRule* rule);
    // Compares and sends; false when there was nothing to send.
    bool synchLDAPRecord(TSynchRecordMode mode, std::unique_ptr<TSourceRecord> record, TTimerEventItem& event,
                         std::unique_ptr<directory::TQDXContactHeader> contact);
    void goOn(const TTimerEventItem& event);
    void addSeen(const TSynchRecord& record);
    void markSeen(const std::string& contactRef);
    // A delete whose source record asks for the contact again is re-sent as new.
    bool processSynchRecordOverridedAction(std::unique_ptr<TSynchRecord>& record,
                                           std::unique_ptr<TTransactionNode>& node);
    void queueDue(TTimerEventType type, TTimerEventSubType sub, uint64_t due, TSourceRule* rule = nullptr);

    TLDAPConfigDetails config_;
    std::unique_ptr<serverlink::TVelLDAP> client_;
    mutable platform::Mutex pendingMutex_;
    std::vector<std::unique_ptr<TSourceRecord>> pending_;
    // Failures of the notice search the client reported, not yet warned of.
    std::atomic<int> noticeErrors_{0};
    TSourceRule* currentRule_ = nullptr;
    std::unique_ptr<serverlink::TALDRecord> currentSearch_;
    // Read by the client's threads.
    std::atomic<serverlink::TALDRecord*> openSearch_{nullptr};
    std::atomic<bool> inPass_{false};
    // Guards the hand-over of a search's end between the client's event and FindRecord's result
    // (the paged kind reports a failure both ways), so one step follows each search.
    std::mutex searchMutex_;
    bool searchEventQueued_ = false;
    // The contacts the running pass saw, by reference, and whether every rule's search completed.
    voiceserver::TCustomSearchList seen_;
    bool passComplete_ = true;
    // Entries of the current search read ahead, in order, with the contact each has.
    struct TAhead {
        std::unique_ptr<TSourceRecord> Record; // nullptr: the entry could not be read
        std::string DN;
        std::unique_ptr<directory::TQDXContactHeader> Contact;
        bool Looked = false; // Contact is what the read found
    };
    std::deque<TAhead> ahead_;
    bool aheadEnd_ = false; // the search has no more entries, or failed with aheadError_
    int aheadError_ = 0;
    // Records of the pass's searches sent and not answered for good (transaction number, the
    // entry's identifier), and the step that waits for them.
    std::map<int32_t, std::string> inFlight_;
    std::unordered_map<std::string, int> inFlightIds_; // identifier → its records out
    static constexpr size_t kMaxRecordsOut = 4000;
    std::unique_ptr<TTimerEventItem> parked_;
    size_t parkedUntil_ = 0;
    std::string logText_;
    // The values stored with substitutes that were warned of, by the entry's identifier and field
    // (the DN under "DN"); worker thread.
    std::unordered_map<std::string, std::map<std::string, std::string>> substitutesSaid_;
};

// The factory the service gives its external server: an LDAP source for each configured source.
std::unique_ptr<TExternalSource> MakeLDAPSource(TExternalSourcesServer& server,
                                                const directory::TExtSourceHeader& header);

} // namespace dirsync::ext
