// The source base: its events, rules, contact loading and shared failure handling.
#include "dirsync/external_source.h"

#include <exception>
#include <string>
#include <thread>

#include "dirsync/external_server.h"
#include "dirsync/sync_databases.h"
#include "platform/clock.h"
#include "platform/log_text.h"
#include "serverlink/trace_log.h"

namespace dirsync::ext {

namespace dir = directory;
using serverlink::TraceFields;

// The array follows the order of the TSessionStatus values, since the status itself is the index.
// A value inserted in the enumeration without its name here would shift the names after it in the
// logs.
const char* SessionStatusName(TSessionStatus s) {
    static const char* const kNames[] = {"ssUnknown",   "ssInitializing",  "ssInitialized", "ssConnecting",
                                         "ssConnected", "ssDisconnecting", "ssDisconnected"};
    // A value past the end of the table gives an empty text instead of reading outside the array.
    return s < std::size(kNames) ? kNames[s] : "";
}

// --- rules ---

bool TSourceRule::MatchesRecord(const TSourceRecord& record) const {
    // A rule without a header is the default rule of a source: it has no conditions, so it accepts
    // every record.
    if (!RuleHeader)
        return true;
    // The items in key order: within one rule the sequence numbers compare as text.
    for (int i = 0; i < RuleHeader->RuleItems.Count(); ++i) {
        const dir::TExtSourceRuleItem* item = RuleHeader->RuleItems.GetObjectAt(i);
        if (!item)
            continue;
        // A record that lacks the property fails the rule at once, whatever the operator is.
        const TSourceField* field = record.Field(item->Property_Name);
        if (!field)
            return false;
        const std::string& value = item->Property_Value;
        const std::string& op = item->Rule_Operator;
        bool holds = false;
        if (op == "=")
            holds = value == field->Value;
        else if (op == "~=")
            holds = field->Value.find(value) != std::string::npos;
        else if (op == "<=")
            holds = value <= field->Value;
        else if (op == ">=")
            holds = value >= field->Value;
        // The items are joined by "and": the first one that does not hold decides, and a header
        // with no items falls through to a match.
        if (!holds)
            return false;
    }
    return true;
}

// Adding is idempotent for a rule with a reference: a second call with the same
// Source_Rule_Unique_Ref returns the rule already listed and ignores the new kind. A null header
// skips that test, so each such call adds another rule. The list owns the rule and the caller gets
// a plain pointer.
TSourceRule* TSourceRuleList::AddRule(const dir::TExtSourceRuleHeader* header, TSourceRule::TRuleKind kind) {
    if (header)
        if (TSourceRule* listed = FindRule(header->Source_Rule_Unique_Ref))
            return listed;
    // Rules exist for LDAP sources only; for another kind the caller gets null and the list stays
    // as it was.
    if (owner_.Kind != TExternalSource::kLDAPSource)
        return nullptr;
    rules_.push_back(owner_.NewRule(kind, header));
    // For an LDAP rule the filter takes in the object class of the source's configuration, so that
    // configuration must be read before its rules are added. A later change of the class does not
    // reach filters already built.
    rules_.back()->BuildFilter();
    return rules_.back().get();
}

// Gives the first rule with this reference, or null. Rules without a header are passed over, so
// the default rule cannot be found this way. The pointer stays good while the list grows, because
// the vector holds the rules by unique_ptr, and ends with DeleteRule.
TSourceRule* TSourceRuleList::FindRule(const std::string& ruleRef) const {
    if (ruleRef.empty())
        return nullptr;
    for (const auto& r : rules_)
        if (r->RuleHeader && r->RuleHeader->Source_Rule_Unique_Ref == ruleRef)
            return r.get();
    return nullptr;
}

// Destroys the rule, so pointers to it kept elsewhere, such as the Rule of a queued event, must be
// gone before the call. False means that nothing had this reference.
bool TSourceRuleList::DeleteRule(const std::string& ruleRef) {
    const TSourceRule* found = FindRule(ruleRef);
    if (!found)
        return false;
    // Compares by address, so exactly the rule that FindRule returned goes, even if two had the
    // same reference.
    std::erase_if(rules_, [found](const std::unique_ptr<TSourceRule>& r) { return r.get() == found; });
    return true;
}

// --- the source ---

TExternalSource::TExternalSource(TExternalSourcesServer& server, int32_t kind,
                                 const dir::TExtSourceHeader* header)
    : Server(server), Kind(kind), SourceHeader(kind == kAdminSource ? nullptr : header), UserRules(*this),
      DefaultRules(*this) {}

TExternalSource::~TExternalSource() = default;

// Puts the fields of ReturnSourceLog in one line, each escaped and parted by commas. It reads the
// live state of the source, so it belongs on the thread that changes that state; LDAPNotifyEvent,
// which may run elsewhere, passes an empty text instead.
std::string TExternalSource::LogText() const {
    std::string text;
    for (const std::string& f : ReturnSourceLog()) {
        if (!text.empty())
            text += ",";
        text += TraceFields({platform::logEscape(f)});
    }
    return text;
}

void TExternalSource::DoLog(const std::string& text) {
    if (Events.OnLog)
        Events.OnLog(*this, text);
}

void TExternalSource::DoError(const std::string& routine, const std::string& detail,
                              const std::string& message) {
    if (Events.OnError)
        Events.OnError(*this, routine, detail, message, LogText());
}

// Ownership goes to the handler. With no handler set the record is destroyed on return, and no
// answer for it will come.
void TExternalSource::DoSynchRecord(std::unique_ptr<TSynchRecord> record, int32_t transactionNo) {
    if (Events.OnSynchRecord)
        Events.OnSynchRecord(*this, std::move(record), transactionNo);
}

void TExternalSource::DoSynchState() {
    if (Events.OnSynchState)
        Events.OnSynchState(*this, State);
}

void TExternalSource::DoTimerEvent(std::unique_ptr<TTimerEventItem> event) {
    if (Events.OnTimerEvent)
        Events.OnTimerEvent(*this, std::move(event));
}

// Makes an event that is due at once; queueDue in the LDAP source is the counterpart for a later
// time.
void TExternalSource::DoTimerEvent(TTimerEventType type, TTimerEventSubType sub) {
    auto event = std::make_unique<TTimerEventItem>(type, platform::tickCount());
    event->SubType = sub;
    DoTimerEvent(std::move(event));
}

void TExternalSource::DoTransaction(std::unique_ptr<TTransactionNode> node) {
    if (Events.OnTransaction)
        Events.OnTransaction(*this, std::move(node));
}

void TExternalSource::DoSessionStatus() {
    if (Events.OnSessionStatus)
        Events.OnSessionStatus(*this);
}

void TExternalSource::DoWarning(const std::string& level, const std::string& text) {
    if (Events.OnWarning)
        Events.OnWarning(*this, level, text);
}

// Fills a contact header with its items, numbers and information. Without a database the contact
// is left as it came. The yields between the reads let other threads run during a long load.
void TExternalSource::LoadContactDetails(dir::TQDXContactHeader& contact) {
    TSyncDatabases* db = Server.Databases();
    if (!db)
        return;
    const std::string& ref = contact.Contact_Unique_Ref;
    db->LoadContactItems(ref, contact.Items);
    std::this_thread::yield();
    db->LoadContactNumbers(ref, 1, contact.InternalNumbers);
    std::this_thread::yield();
    db->LoadContactNumbers(ref, 2, contact.ExternalNumbers);
    std::this_thread::yield();
    db->LoadContactInfo(ref, contact.Information);
    std::this_thread::yield();
    // Group numbers hang on the reference of each internal number, so this loop must follow the
    // load of InternalNumbers. External numbers get none.
    for (int i = 0; i < contact.InternalNumbers.Count(); ++i) {
        dir::TQDXContactNumber* n = contact.InternalNumbers.Item(i);
        db->LoadDirGroupNumbers(n->Number_Unique_Ref, n->GroupNumbers);
    }
}

// Null stands for an empty reference, no database, no such contact and a failed read alike; only
// the last is reported through DoError.
std::unique_ptr<dir::TQDXContactHeader> TExternalSource::FindDestContactByUniqueRef(const std::string& ref) {
    if (ref.empty() || !Server.Databases())
        return nullptr;
    try {
        std::unique_ptr<dir::TQDXContactHeader> contact = Server.Databases()->FindContactByRef(ref);
        if (contact)
            LoadContactDetails(*contact);
        return contact;
    } catch (const std::exception& e) {
        DoError("FindDestContactByUniqueRef", "CUR:" + platform::logEscape(ref), e.what());
        return nullptr;
    }
}

// Gives a moment on the tick clock, not a length of time. The wait is the configured response
// timeout plus 5 seconds, but at least 35 seconds: a setting of 10000 gives 35000, 30000 also
// gives 35000, and 60000 gives 65000.
uint64_t TExternalSource::TransactionTimeOut() const {
    const int32_t delay = Server.Settings().ResponseTimeout;
    return platform::tickCount() + (delay < 30000 ? 35000u : static_cast<uint64_t>(delay) + 5000u);
}

std::unique_ptr<TSynchRecord> TExternalSource::MakeRecord(TSynchRecordMode mode) const {
    auto r = std::make_unique<TSynchRecord>();
    r->Type = srtSourceToDest;
    r->Mode = mode;
    r->Configuration = Server.Configuration();
    r->SourceHeader = SourceHeader;
    r->DeleteObsoleteProperties = Server.Settings().DeleteObsoleteContactProperties;
    // The property is looked up by its key, the padded source reference followed by the property
    // name. When it is absent the record keeps its default format.
    if (SourceHeader)
        if (const dir::TExtSourceProperty* format = SourceHeader->Properties.FindObject(
                dir::PaddedRef(SourceHeader->Source_Unique_Ref) + "INTERNAL_SOURCE_NUMBER_FORMAT"))
            r->InternalNumberFormatA = format->Property_Data == "A";
    return r;
}

// Works out what must change and hands it on. True means that a transaction and a record are out
// and an answer or a time-out will follow; false means that nothing was pending, so the caller
// must take the next step itself.
bool TExternalSource::SynchRecord(TSynchRecordMode mode, std::unique_ptr<TSourceRecord> record,
                                  const TTimerEventItem& event,
                                  std::unique_ptr<dir::TQDXContactHeader> contact, const char* routine) {
    std::unique_ptr<TSynchRecord> r = MakeRecord(mode);
    // Read before the next line moves the record away.
    r->FromNotification = record && record->NotificationInd;
    r->SourceRecord = std::move(record);
    r->DestContact = std::move(contact);
    // Compares the source record with the contact and fills the action lists that are logged and
    // tested below.
    r->Process();
    if (Server.ActivityLog())
        DoLog(
            TraceFields({routine, "SynchMode:" + std::to_string(mode), "SynchType:" + std::to_string(r->Type),
                         "PendActns:" + std::to_string(r->PendingActions.size()),
                         "DBOnlyActns:" + std::to_string(r->DBOnlyActions.size()),
                         platform::logEscape(r->ExceptionNotesText())}) +
            "," + LogText());
    if (r->PendingActions.empty())
        return false;
    auto node = std::make_unique<TTransactionNode>();
    node->TransactionNo = NextTransactionNo();
    node->EventType = event.EventType;
    node->SubType = event.SubType;
    node->Created = platform::tickCount();
    node->TimeOut = TransactionTimeOut();
    // Rule and search go into the node, so that the answer can continue the step that sent the
    // record.
    node->Data1 = event.Rule;
    node->Data2 = event.SearchResult;
    node->Mode = mode;
    // Kept apart from the record, because a retry of a deletion finds its contact by this
    // reference even when the record does not come back.
    if (r->DestContact)
        node->ContactRef = r->DestContact->Contact_Unique_Ref;
    // Taken before the node is moved; the same number ties the record to its transaction.
    const int32_t number = node->TransactionNo;
    DoTransaction(std::move(node));
    DoSynchRecord(std::move(r), number);
    return true;
}

// Sends a record again under its old transaction number, with a new time-out. Keeping the number
// matters to the LDAP source, whose inFlight_ list still waits for it.
void TExternalSource::Resend(std::unique_ptr<TSynchRecord> record, std::unique_ptr<TTransactionNode> node) {
    node->Created = platform::tickCount();
    node->TimeOut = TransactionTimeOut();
    record->Retries = node->Retries;
    const int32_t number = node->TransactionNo;
    DoTransaction(std::move(node));
    DoSynchRecord(std::move(record), number);
}

// Warns of a failed record and queues its retry. True means that the failure was dealt with, even
// when a missing node left nothing to retry; false means that an exception stopped it, and the
// caller must give the record up.
bool TExternalSource::ProcessSynchRecFailureResponse(std::unique_ptr<TSynchRecordResponse> response) {
    try {
        const TSynchRecord* r = response->SynchRecord.get();
        const TTransactionNode* node = response->Node.get();
        const dir::TQDXContactHeader* dest = r ? r->DestContact.get() : nullptr;
        std::string contactRef = dest ? dest->Contact_Unique_Ref : node ? node->ContactRef : std::string();
        std::string uniqueId = dest ? dest->Source_Unique_ID : std::string();
        if (!dest && r)
            for (const auto& item : r->CommitActions)
                if (item->Kind == dir::ukHeader) {
                    // The cast rests on the Kind test just above: an action of kind ukHeader is a
                    // TContactHeaderUpdates.
                    const auto& h = static_cast<const dir::TContactHeaderUpdates&>(*item);
                    contactRef = h.Contact_Unique_Ref;
                    uniqueId = h.Source_Unique_ID;
                    break;
                }
        // A new contact whose header was not written yet: the entry it is made from.
        if (uniqueId.empty() && r && r->SourceRecord)
            uniqueId = r->SourceRecord->UniqueId;
        if (Server.ActivityLog())
            DoLog(TraceFields(
                      {"ProcessSynchRecFailureResponse", "IID:" + std::to_string(response->TransactionNo),
                       "Reason:" + std::to_string(response->Reason),
                       r && r->SourceRecord ? "SUID:" + platform::logEscape(r->SourceRecord->UniqueId)
                                            : "SUID:nil",
                       dest ? "Dest:" + platform::logEscape(dest->Contact_Unique_Ref) : "Dest:nil",
                       node ? std::string("TranType:") + TimerEventTypeName(node->EventType) : "TranNode:nil",
                       node ? std::string("TranSubType:") + TimerEventSubTypeName(node->SubType) : ""}) +
                  "," + LogText());
        DoWarning("HIGH",
                  TraceFields({std::string(response->Online ? "Online" : "Offline") +
                                   " Synch Operation Failure for Contact:" + platform::logEscape(contactRef),
                               "SourceUniqueID:" + platform::logEscape(uniqueId),
                               "TranNo:" + std::to_string(response->TransactionNo),
                               "Reason:" + std::to_string(response->Reason),
                               "Retries:" + std::to_string(r ? r->Retries : 0)}));
        if (!response->Node)
            return true;
        // The node's fields are copied into the event first, since the response that holds the
        // node moves into the same event last.
        auto retry = std::make_unique<TTimerEventItem>(response->Node->EventType, platform::tickCount());
        retry->SubType = tesSynchRecordRetries;
        retry->Rule = response->Node->Data1;
        retry->SearchResult = response->Node->Data2;
        retry->Response = std::move(response);
        DoTimerEvent(std::move(retry));
        return true;
    } catch (const std::exception& e) {
        DoError("ProcessSynchRecFailureResponse", "", e.what());
        return false;
    }
}

} // namespace dirsync::ext
