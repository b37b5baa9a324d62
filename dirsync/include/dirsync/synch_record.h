// What the synchronisation manager sees of a source and of the records it hands on: enough to
// route a record online or offline, count its result and hand the result back. The sources and
// the comparison that fills a record build on these.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dirsync/directory_records.h"
#include "platform/clock.h"

namespace dirsync {

class TRealtimeSourceStats;
class TExternalSource;

namespace ext {
class TSourceRule;

// The steps of a source as timed events of the external server (external_server.h).
enum TTimerEventType : uint8_t {
    mteNoEvent = 0,
    mteInitialize = 1,
    mteLogin = 2,
    mteLogout = 3,
    mteStartSynch = 4,
    mteSynchMode = 5,
    mteEndSynch = 6,
    mteLDAPChangeEvent = 7,
    mteSynchRequest = 8,
    mteSynchResponse = 9
};
enum TTimerEventSubType : uint8_t {
    tesNoEvent = 0,
    tesApplyRule = 1,
    tesFindRecord = 2,
    tesDetectDeleted = 3,
    tesServerDown = 4,
    tesDeleteRecord = 5,
    tesProcessNotification = 6,
    tesSynchRecordRetries = 7,
    tesReschedule = 8,
    tesDestToSourceResponse = 9
};
const char* TimerEventTypeName(TTimerEventType t);
const char* TimerEventSubTypeName(TTimerEventSubType t);

// A transaction of a source waiting for the result of its synch record. The record itself
// travels with the request and comes back with the response; the node keeps what a retry after
// a time-out needs to build the record again.
struct TTransactionNode {
    TExternalSource* Source = nullptr;
    int32_t TransactionNo = 0;
    TTimerEventType EventType = mteNoEvent;
    TTimerEventSubType SubType = tesNoEvent;
    uint64_t TimeOut = 0; // tick count
    uint64_t Created = 0;
    TSourceRule* Data1 = nullptr; // the step's rule; not owned
    void* Data2 = nullptr;        // the step's search result; not owned
    uint8_t Mode = 0;             // TSynchRecordMode of the record
    int32_t Retries = 0;          // resends after failures
    std::string ContactRef;       // its destination contact, for a delete
};

// A name/value pair of a record read from a source.
struct TSourceField {
    std::string Name, Value;
};

// One record read from a source.
struct TSourceRecord {
    std::string UniqueId;
    bool NotificationInd = false;
    int32_t NotificationType = -1;
    int32_t ActionFlag = 0;      // 1: add the contact again once it has been deleted
    TSourceRule* Rule = nullptr; // not owned
    std::vector<TSourceField> Fields;
    // Fields whose values the directory cannot store (a NUL byte): left out of Fields, and the
    // comparison leaves the contact's value of each as it is.
    std::vector<std::string> Unstorable;
    // Fields (and "DN") whose text had a character with no Windows-1252 form: stored with its
    // nearest letter or '?'.
    std::vector<std::string> Substituted;

    // The field of that name, ignoring case; nullptr when the record has none.
    const TSourceField* Field(std::string_view name) const;
};
} // namespace ext

enum TSynchRecordMode : uint8_t { srmNone = 0, srmNew = 1, srmUpdate = 2, srmDelete = 3 };
enum TExtSourceState : uint8_t { essNormal = 0, essSynchState = 1 };
const char* ExtSourceStateName(TExtSourceState s);

enum TSynchRecordType : uint8_t { srtNone = 0, srtSourceToDest = 1, srtDestToSource = 2 };

// One unit of work of a source: a contact to add, change or delete. The comparison
// (comparison.cpp) fills its first two action lists; an action moves between the lists, owned by
// exactly one of them.
struct TSynchRecord {
    TSynchRecordType Type = srtSourceToDest;
    TSynchRecordMode Mode = srmNone;
    // Read-only during the record's life; not owned.
    const directory::TStaticConfigDetails* Configuration = nullptr;
    const directory::TExtSourceHeader* SourceHeader = nullptr;
    // The setting "Delete Obsolete Contact Properties", and the source's internal number format
    // "A" (the extension after an "X").
    bool DeleteObsoleteProperties = false;
    bool InternalNumberFormatA = false;
    std::unique_ptr<ext::TSourceRecord> SourceRecord;
    std::unique_ptr<directory::TQDXContactHeader> DestContact;
    std::vector<std::string> ExceptionNotes;
    int32_t Step = 0;
    int32_t Retries = 0;
    // The source record came from a change notification.
    bool FromNotification = false;
    // The update items, by what is to happen to them (the sources fill and move them).
    directory::TUpdateItems PendingActions, DBOnlyActions, ProcessActions, FailureActions, CommitActions;
    // The databases that already hold the record's changes after an offline attempt that failed
    // half-way (kAppliedStatic, kAppliedDynamic): a retry writes only the others.
    uint8_t AppliedTo = 0;
    static constexpr uint8_t kAppliedStatic = 1, kAppliedDynamic = 2;

    // Fills the action lists from the source record and the destination contact; a new contact
    // with nothing but its header gives no action.
    void Process();
    void ClearActions();
    void AddExceptionNote(const std::string& note) {
        if (!note.empty())
            ExceptionNotes.push_back(note);
    }
    std::string ExceptionNotesText() const;
};

// A synchronisation source as the manager uses it. Each source and its statistics point to each
// other (the external server links them at start-up).
class TExternalSource {
public:
    virtual ~TExternalSource() = default;
    // The source's identification for log lines: its fields as they stand (names and references
    // as the directory gives them); the log line escapes each one.
    virtual std::vector<std::string> ReturnSourceLog() const = 0;
    virtual TExtSourceState SourceState() const = 0;

    // Set while the source's steps may already run on the external server's thread, read on the
    // threads that count its results.
    std::atomic<TRealtimeSourceStats*> Stats{nullptr};
};

// A request of a source; it carries its synch record to the component that applies it.
struct TSynchRecordRequest {
    TExternalSource* Source = nullptr; // not owned; nullptr when it has none
    int32_t TransactionNo = 0;
    std::unique_ptr<TSynchRecord> SynchRecord;
};

// The result of a request, handed back to the external server, which takes it over.
struct TSynchRecordResponse {
    TExternalSource* Source = nullptr;
    std::unique_ptr<TSynchRecord> SynchRecord;
    int32_t Reason = -1;
    bool Online = false; // went to the call-distribution server, not to the databases
    int32_t TransactionNo = 0;
    platform::WallTime Time{};
    // The transaction it answers, attached by the external server.
    std::unique_ptr<ext::TTransactionNode> Node;
};

// A request of the sync manager program that the CT-connection manager carries out: kind 9
// applies changed "CT Connection\Primary" settings to connection number 1. The program's
// connection is named by its identifier, so an answer for a connection that has gone finds
// nothing rather than touching it.
struct TSystemRequest {
    static constexpr int32_t kPropertyChange = 9;
    int32_t Kind = kPropertyChange;
    int32_t ConnectionNo = 1;
    uint32_t ClientId = 0;
    int32_t RequestNo = 0;
};

} // namespace dirsync
