// The synchronisation sources as the external server drives them: the source base with its
// events and steps, the rules that select a source's records, and the failure handling the
// sources share. The concrete sources derive from ext::TExternalSource.
//
// Thread rules: a source's steps run on the external server's worker thread, one at a time; the
// source's lock serialises its directory client between that thread and the client's callbacks.
// See docs/dirsync.md.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dirsync/directory_records.h"
#include "dirsync/synch_record.h"
#include "platform/thread.h"

namespace dirsync {
class TSyncDatabases;
}

namespace dirsync::ext {

class TExternalSource;
class TExternalSourcesServer;
struct TTimerEventItem;

// A rule of a source: the items of its rule header, all of which a record must meet. A default
// rule has no header.
class TSourceRule {
public:
    enum TRuleKind : uint8_t { srtDefault = 0, srtUser = 1 };
    TSourceRule(TExternalSource* owner, TRuleKind kind, const directory::TExtSourceRuleHeader* header)
        : Owner(owner), Kind(kind), RuleHeader(header) {}
    virtual ~TSourceRule() = default;
    // The directory search filter; the LDAP rule builds it.
    virtual void BuildFilter() {}
    // Every item of the rule header holds for the record (a rule without items matches all).
    bool MatchesRecord(const TSourceRecord& record) const;

    TExternalSource* Owner;
    const TRuleKind Kind;
    const directory::TExtSourceRuleHeader* RuleHeader; // not owned; nullptr for a default rule
    std::string Filter;
};

// The rules of a source in the order added.
class TSourceRuleList {
public:
    explicit TSourceRuleList(TExternalSource& owner) : owner_(owner) {}
    // The rule of that header when listed; else a new rule, for an LDAP source only (nullptr
    // for any other).
    TSourceRule* AddRule(const directory::TExtSourceRuleHeader* header, TSourceRule::TRuleKind kind);
    TSourceRule* FindRule(const std::string& ruleRef) const;
    bool DeleteRule(const std::string& ruleRef);
    void ClearRules() { rules_.clear(); }
    int Count() const { return static_cast<int>(rules_.size()); }
    TSourceRule* Rule(int i) const { return rules_[static_cast<size_t>(i)].get(); }

private:
    TExternalSource& owner_;
    std::vector<std::unique_ptr<TSourceRule>> rules_;
};

enum TSessionStatus : uint8_t {
    ssUnknown = 0,
    ssInitializing = 1,
    ssInitialized = 2,
    ssConnecting = 3,
    ssConnected = 4,
    ssDisconnecting = 5,
    ssDisconnected = 6
};
const char* SessionStatusName(TSessionStatus s);
enum TExtSynchProcess : uint8_t { espIdle = 0, espNotfication = 1, espDeleteObsolete = 2 };

// The events a source raises; the external server sets them when it registers the source.
struct TSourceEvents {
    std::function<void(TExternalSource&, const std::string& text)> OnLog;
    std::function<void(TExternalSource&, const std::string& routine, const std::string& detail,
                       const std::string& message, const std::string& sourceLogText)>
        OnError;
    std::function<void(TExternalSource&, std::unique_ptr<TSynchRecord> record, int32_t transactionNo)>
        OnSynchRecord;
    std::function<void(TExternalSource&, TExtSourceState state)> OnSynchState;
    std::function<void(TExternalSource&, std::unique_ptr<TTimerEventItem> event)> OnTimerEvent;
    std::function<void(TExternalSource&, std::unique_ptr<TTransactionNode> node)> OnTransaction;
    std::function<void(TExternalSource&)> OnSessionStatus;
    std::function<void(TExternalSource&, const std::string& level, const std::string& text)> OnWarning;
};

// A synchronisation source. Every step runs as a timed event on the external server's worker
// thread. The steps a source has no use for do nothing.
class TExternalSource : public dirsync::TExternalSource {
public:
    static constexpr int32_t kLDAPSource = 1, kAdminSource = 2;
    static constexpr int32_t kFirstTransactionNo = 0x70000000;
    static constexpr int kMaxRetries = 3;

    TExternalSource(TExternalSourcesServer& server, int32_t kind, const directory::TExtSourceHeader* header);
    ~TExternalSource() override;

    TExtSourceState SourceState() const override { return State; }

    virtual void InitializeSource() = 0;
    virtual void StartSynchProcess() {}
    virtual void ProcessSynchMode(TTimerEventItem&) {}
    virtual void EndSynchProcess(TTimerEventItem&) {}
    // Takes the response over.
    virtual void ProcessSynchResponse(std::unique_ptr<TSynchRecordResponse>) {}
    virtual void DetectDeletedRecords() {}
    virtual void DeleteRecord(TTimerEventItem&) {}
    virtual void ProcessNotification(TTimerEventItem&) {}
    virtual void ProcessPendingNotifications() {}
    virtual void ProcessSynchRecFailureRetry(TTimerEventItem&) {}
    virtual void Initialize(TTimerEventItem&) {}
    virtual void Login(TTimerEventItem&) {}
    virtual void Logout(TTimerEventItem&) {}
    // A rule of this source's kind.
    virtual std::unique_ptr<TSourceRule> NewRule(TSourceRule::TRuleKind kind,
                                                 const directory::TExtSourceRuleHeader* header) {
        return std::make_unique<TSourceRule>(this, kind, header);
    }

    int32_t NextTransactionNo() { return ++transactionCounter_; }
    // The number the last record sent was given.
    int32_t LastTransactionNo() const { return transactionCounter_; }
    // The contact with its items, numbers, information and group numbers; nullptr when there is
    // none or the read failed (reported).
    std::unique_ptr<directory::TQDXContactHeader> FindDestContactByUniqueRef(const std::string& ref);
    // Loads the contact's items, numbers, information and the group numbers of its internal
    // numbers.
    void LoadContactDetails(directory::TQDXContactHeader& contact);
    // Reports the failure and queues its retry (when the response has its transaction); false
    // when that threw (reported), so no retry follows.
    bool ProcessSynchRecFailureResponse(std::unique_ptr<TSynchRecordResponse> response);
    // Whether the result of a request failed: online needs -1, offline 0.
    static bool Failed(const TSynchRecordResponse& r) { return r.Online ? r.Reason != -1 : r.Reason != 0; }
    // Worker thread: the source's log fields as they stand.
    std::string LogText() const;
    // Under the server's step lock: the contacts the running pass confirmed or created.
    virtual int32_t SynchContactsCount() const { return 0; }
    // Any thread: the source's reference ("ADMSOURCE" for the administration source).
    std::string Key() const {
        return SourceHeader ? SourceHeader->Source_Unique_Ref : std::string("ADMSOURCE");
    }

    void DoLog(const std::string& text);
    void DoError(const std::string& routine, const std::string& detail, const std::string& message);
    void DoSynchRecord(std::unique_ptr<TSynchRecord> record, int32_t transactionNo);
    void DoSynchState();
    void DoTimerEvent(std::unique_ptr<TTimerEventItem> event);
    // A new event of that type due now.
    void DoTimerEvent(TTimerEventType type, TTimerEventSubType sub = tesNoEvent);
    void DoTransaction(std::unique_ptr<TTransactionNode> node);
    void DoSessionStatus();
    void DoWarning(const std::string& level, const std::string& text);

    TExternalSourcesServer& Server;
    platform::CriticalSection Lock;
    const int32_t Kind;
    int32_t Step = 0;
    TSessionStatus LastSessionStatus = ssUnknown;
    TSessionStatus SessionStatus = ssUnknown;
    TExtSourceState State = essNormal;
    TExtSynchProcess SynchProcess = espIdle;
    int32_t ConnRetryCount = 0;
    // The server counts this source among the connected ones.
    bool CountedConnected = false;
    const directory::TExtSourceHeader* SourceHeader; // not owned; nullptr for the administration source
    TSourceRuleList UserRules, DefaultRules;
    TSourceEvents Events;
    // The directory contacts the current pass is to delete, by contact reference.
    directory::TQDXContactHeaderList DeleteList;

protected:
    // The synch record of one contact: compared, and handed on when it has pending actions
    // (true); otherwise freed (false). The transaction remembers the event's step.
    bool SynchRecord(TSynchRecordMode mode, std::unique_ptr<TSourceRecord> record,
                     const TTimerEventItem& event, std::unique_ptr<directory::TQDXContactHeader> contact,
                     const char* routine);
    // An empty synch record of this source.
    std::unique_ptr<TSynchRecord> MakeRecord(TSynchRecordMode mode) const;
    // Sends the record again under the node's number with a new time-out.
    void Resend(std::unique_ptr<TSynchRecord> record, std::unique_ptr<TTransactionNode> node);
    // The time-out of a transaction sent now.
    uint64_t TransactionTimeOut() const;

private:
    int32_t transactionCounter_ = kFirstTransactionNo;
};

} // namespace dirsync::ext
