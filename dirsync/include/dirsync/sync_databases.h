// The sync service's database layer: the static configuration database ("Static
// Configuration", from the registry's "Configuration Database") and the dynamic database
// ("Dynamic Configuration", from "Logging Database"), each with one connection of the SQL
// wrapper. It loads the configuration, answers the sources' contact queries and applies synch
// records offline into both databases on its own worker thread. See docs/dirsync.md.
//
// Thread rules: the connects, the fetch, the readers and PSynchDBReq run on the owner's and the
// sources' threads; offline application, reference allocation and disconnects on the worker.
// Each connection's lock serialises its statements; the event list has its own lock.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dirsync/components.h"
#include "dirsync/directory_records.h"
#include "dirsync/sql_database.h"

namespace dirsync {

enum TTimerEventType : uint8_t {
    tetNoEvent = 0,
    tetDisconnect = 1,
    tetReConnect = 2,
    tetSynchRecord = 3,
    tetRepairCopy = 4
};
enum TTimerEventSubType : uint8_t { tesNoEvent = 0, tesDynamicDB = 1, tesStaticDB = 2 };

class TSyncDatabases : public TQDXDatabases {
public:
    static constexpr const char* kStaticName = "Static Configuration";
    static constexpr const char* kDynamicName = "Dynamic Configuration";
    // Results of the connects and the fetch (kNothingRead: no table of the configuration could be read).
    static constexpr int32_t kNoEntry = -1, kNoConnection = -11, kNotConnected = -10, kStillConnected = -12,
                             kNothingRead = -13;
    // Offline results: 0 applied, -1 failed, 2 a database is not connected.
    static constexpr int32_t kApplied = 0, kFailed = -1, kOffline = 2;
    static constexpr int kQueryRetries = 10, kUpdateRetries = 2, kAllocationRetries = 1;
    static constexpr size_t kUpdateGroup = 256; // updates of one statement at most (PostgreSQL)

    explicit TSyncDatabases(const TConfigurationDetails& settings);
    ~TSyncDatabases() override;

    void SetConnections(const TDatabaseDetails& details) override;
    void ConnectDynamicDatabase(int32_t& code) override;
    void ConnectStaticDatabase(int32_t& code) override;
    // Into the layer's own configuration.
    void FetchConfiguration(int32_t& code) override;
    void FetchConfiguration(directory::TStaticConfigDetails& details, int32_t& code);
    void OfflineDisconnectDatabase(int32_t kind, int32_t& code) override;
    void PSynchDBReq(TSynchRecordRequest request) override;
    void ShutDownDatabases() override;
    bool StaticConnected() const override { return staticConnected_; }
    bool DynamicConnected() const override { return dynamicConnected_; }
    std::string ConnectFault(int32_t kind) const override;
    std::string FetchFault() const override;
    TStatusSnapshot StatusSnapshot() const override;
    platform::ThreadRef OfflineThread() const override { return {workerId_.load(), workerHandle_.load()}; }

    // The configuration the last fetch loaded.
    const directory::TStaticConfigDetails& Configuration() const { return *configuration_; }
    const directory::TStaticConfigDetails* StaticConfiguration() const override {
        return configuration_.get();
    }
    TVSSQLDatabase& Wrapper() { return sql_; }

    // --- contact readers (static database; each reads nothing while it is not connected) ---
    std::unique_ptr<directory::TQDXContactHeader> FindContactBySource(const std::string& sourceRef,
                                                                      const std::string& uniqueId);
    std::unique_ptr<directory::TQDXContactHeader> FindContactByRef(const std::string& contactRef);
    // The contacts whose source is none of `sourceRefs` (all contacts when it is empty).
    void FindExternalContacts(const std::vector<std::string>& sourceRefs,
                              directory::TQDXContactHeaderList& list);
    // The contacts of the source whose reference is not a key of `seen`.
    void FindObsoletedContacts(const std::string& sourceRef, const voiceserver::TCustomSearchList& seen,
                               directory::TQDXContactHeaderList& list);
    void LoadContactItems(const std::string& contactRef, directory::TQDXContactItemsList& list);
    // Kind 1 the internal numbers (Device_Type begins with "INTN"), 2 the others.
    void LoadContactNumbers(const std::string& contactRef, int kind, directory::TQDXContactNumberList& list);
    void LoadDirGroupNumbers(const std::string& numberRef, directory::TQDXDirectoryGroupNumberList& list);
    void LoadContactInfo(const std::string& contactRef, directory::TQDXContactInfoList& list);
    // The contacts of the source whose Source_Unique_ID is one of `uniqueIds`, by that identifier,
    // each with what LoadContactDetails gives it, in one query per table (the numbers: one per
    // kind) for every 500 identifiers. False when a read failed or a row's identifier is none
    // of those asked for; `found` is then to be ignored.
    bool FindContactsBySource(const std::string& sourceRef, const std::vector<std::string>& uniqueIds,
                              std::map<std::string, std::unique_ptr<directory::TQDXContactHeader>>& found);

    // Makes the logging database's copy of the source's contacts (their headers, items, numbers,
    // information and group numbers) equal to the configuration database's, on the worker after
    // the records queued before it. A change is written into the configuration database first:
    // a process killed before the logging database's write leaves that copy behind, and the
    // passes compare with the configuration database only, so a pass repairs it first.
    // On PostgreSQL the directory tables' planner statistics of both databases are refreshed
    // first: without them a pass's lookups of 500 identifiers and its grouped updates were
    // planned as scans of the whole table.
    void RepairDynamicCopy(const std::string& sourceRef);

private:
    struct TTimerEventItem {
        uint64_t Due = 0;
        TTimerEventType Kind = tetNoEvent;
        TTimerEventSubType SubKind = tesNoEvent;
        uint64_t Created = 0;
        TSynchRecordRequest Request;
        std::string SourceRef; // of a repair
    };
    // A record of one wake-up on its way through the two databases.
    struct TPendingRecord {
        TSynchRecordRequest Request;
        std::vector<directory::TSynchUpdateItem*> Updates;
        int32_t Result = kFailed;
        bool Failed = false;
    };

    TSQLDatabaseConnectionItem* connection(int32_t kind) const;
    void connect(int32_t kind, int32_t& code);
    void addEvent(TTimerEventItem event);
    void workerLoop();
    void runEvents(std::vector<TTimerEventItem>& events);
    void disconnectDatabase(TTimerEventSubType sub);
    void applyRecords(std::vector<TPendingRecord>& records);
    void refreshStatistics();
    void repairCopy(const std::string& sourceRef);
    bool buildUpdateList(TPendingRecord& record);
    std::string allocateReference(uint8_t kind);
    // The references the new rows of `records` need, taken from the counters at once (one
    // transaction for all kinds) into refBlock_; the rows then draw on them before a counter is
    // asked again for each.
    void allocateReferenceBlock(const std::vector<TPendingRecord>& records);
    std::string nextReference(uint8_t kind);
    std::array<std::deque<std::string>, 5> refBlock_; // worker thread
    // Writes the records' updates into one database: together in one transaction, and when
    // that fails record by record, each under a savepoint. Marks each record that got there.
    void applyToDatabase(std::vector<TPendingRecord*>& records, bool dynamic);
    bool runUpdates(TSQLDatabaseConnectionItem& c, const std::vector<directory::TSynchUpdateItem*>& items,
                    bool batched);
    void report(TPendingRecord& record);

    void log(const std::string& text) const;
    void error(const std::string& routine, const std::string& extra, const std::string& information,
               const std::string& message) const;
    // False when the rows could not be read, with the reason in `why` where given.
    template <class Build, class Add>
    bool readRows(const char* table, const directory::TSQLStatement& sql, Build build, Add add,
                  std::string* why = nullptr);
    // "the configuration database (data source ...)", for the faults.
    std::string named(int32_t kind) const;

    const TConfigurationDetails& settings_;
    TVSSQLDatabase sql_;
    TSQLDatabaseItem& static_;
    TSQLDatabaseItem& dynamic_;
    std::unique_ptr<directory::TStaticConfigDetails> configuration_;
    mutable std::mutex faultMutex_;
    std::string staticFault_, dynamicFault_, fetchFault_; // under faultMutex_
    std::atomic<bool> staticConnected_{false}, dynamicConnected_{false};
    std::atomic<bool> shuttingDown_{false};
    std::atomic<int32_t> step_{0};

    mutable std::mutex eventsMutex_;
    std::condition_variable eventsChanged_;
    std::deque<TTimerEventItem> timerEvents_; // in due-time order
    bool stop_ = false;
    std::atomic<int32_t> workerId_{0}; // the worker thread while it runs
    std::atomic<uint64_t> workerHandle_{0};
    std::thread worker_;
};

} // namespace dirsync
