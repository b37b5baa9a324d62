// What the synchronisation manager sees of a source and of the records it hands on: enough to
// route a record online or offline, count its result and hand the result back. The sources and
// the comparison that fills a record build on these.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dirsync/directory_records.h"
#include "platform/clock.h"

namespace dirsync {

class TRealtimeSourceStats;

enum TSynchRecordMode : uint8_t { srmNone = 0, srmNew = 1, srmUpdate = 2, srmDelete = 3 };
enum TExtSourceState : uint8_t { essNormal = 0, essSynchState = 1 };
const char* ExtSourceStateName(TExtSourceState s);

// One unit of work of a source: a contact to add, change or delete.
struct TSynchRecord {
    TSynchRecordMode Mode = srmNone;
    // The source record came from a change notification.
    bool FromNotification = false;
    // The update items, by what is to happen to them (the sources fill and move them).
    directory::TUpdateItems PendingActions, DBOnlyActions, ProcessActions, FailureActions, CommitActions;
    // The databases that already hold the record's changes after an offline attempt that failed
    // half-way (kAppliedStatic, kAppliedDynamic): a retry writes only the others.
    uint8_t AppliedTo = 0;
    static constexpr uint8_t kAppliedStatic = 1, kAppliedDynamic = 2;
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

    TRealtimeSourceStats* Stats = nullptr;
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
