// The one object through which every configuration editor loads its configuration graph from the
// configuration database and saves it back: each operation opens its own connections, runs the
// table loaders or writers in their fixed order, releases the connections and answers one status
// (0, or the code of the first failing step in the operation's order of precedence; the texts are
// those of admin/status_texts.h). See docs/admin.md.
//
// A save is one transaction: every writer runs under a savepoint of it, so a failing writer takes
// back its own rows and the steps after it still run and report; at the end the save is committed
// when every step succeeded and rolled back whole otherwise, and the master writes which to
// AdminLogs.txt. A load that failed or was cancelled leaves its graph unsaveable: its save answers
// kStatusNotSaveable and writes nothing, so an incomplete graph never replaces the tables.
//
// Main thread only, one operation at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "admin/sql/sql_layer.h"
#include "admin/tables/config_graphs.h"

namespace admin {

class TQDXSQLMaster {
public:
    // The environment with its three databases; OnMessage relays to OnProgress.
    TQDXSQLMaster();
    ~TQDXSQLMaster();
    TQDXSQLMaster(const TQDXSQLMaster&) = delete;
    TQDXSQLMaster& operator=(const TQDXSQLMaster&) = delete;

    // The layer's messages, when set; empty at creation.
    SQLMessageHandler OnProgress;

    TSQLEnvironment& Environment() { return environment_; }
    // Filled by the caller from the registry settings before the first operation.
    TSQLDatabase& ConfigDB() { return environment_.ConfigDB(); }
    TSQLDatabase& MitelDB() { return environment_.MitelDB(); }
    TSQLDatabase& LogDB() { return environment_.LogDB(); }

    void LoadStaticDetails(TQDXStaticDetails& graph, int32_t& Status);
    void SaveStaticDetails(TQDXStaticDetails& graph, int32_t& Status);
    void LoadWebStaticDetails(TWebStaticDetails& graph, int32_t& Status);
    void SaveWebStaticDetails(TWebStaticDetails& graph, int32_t& Status);
    // Runs under the load-progress form (TAdminContext::LoadProgress): after each step a
    // cancelled form stops the load, which answers kStatusLoadCancelled.
    void LoadGatewayStaticDetails(TQDXStaticDetails& graph, int32_t& Status);
    void SaveGatewayStaticDetails(TQDXStaticDetails& graph, int32_t& Status);
    void LoadSQRStaticDetails(TSQRStaticDetails& graph, int32_t& Status);
    void SaveSQRStaticDetails(TSQRStaticDetails& graph, int32_t& Status);
    void LoadAQStaticDetails(TAQStaticDetails& graph, int32_t& Status);
    void SaveAQStaticDetails(TAQStaticDetails& graph, int32_t& Status);
    void LoadCnslStaticDetails(TCnslStaticDetails& graph, int32_t& Status);
    void SaveCnslStaticDetails(TCnslStaticDetails& graph, int32_t& Status);
    void LoadUserDetails(TQDXStaticDetails& graph, int32_t& Status);
    void SaveUserDetails(TQDXStaticDetails& graph, int32_t& Status);
    void LoadReasonCodes(TQDXStaticDetails& graph, int32_t& Status);
    void SaveReasonCodes(TQDXStaticDetails& graph, int32_t& Status);
    void LoadCompletionCodes(TQDXStaticDetails& graph, int32_t& Status);
    void SaveCompletionCodes(TQDXStaticDetails& graph, int32_t& Status);
    void LoadLDAPSources(TQDXStaticDetails& graph, int32_t& Status);
    void SaveLDAPSources(TQDXStaticDetails& graph, int32_t& Status);
    void LoadMessaging(TQDXStaticDetails& graph, int32_t& Status);
    void SaveMessaging(TQDXStaticDetails& graph, int32_t& Status);
    void LoadPresenceStatuses(TQDXStaticDetails& graph, int32_t& Status);
    void SavePresenceStatuses(TQDXStaticDetails& graph, int32_t& Status);
    // No save: the statuses are the server's.
    void LoadContactStatuses(TQDXStaticDetails& graph, int32_t& Status);

    // A reference of `kind` from the logging database's Unique_Numbers, never one that a row of
    // the configuration database holds or a reserved one; Reference is set only when the
    // allocator ran (both databases open).
    void GetUniqueNumber(int kind, bool& Failed, std::string& Reference);
    // Calls OnProgress with the same values, when set.
    void RelayMessage(const std::string& text, const std::string& tag, int32_t value);
    // -1 when no database has that DatabaseName; -20 while the database still lists a connection
    // (the master runs no worker thread that could end it), which stays; else 0.
    int32_t Disconnect(const std::string& databaseName);

    // False after a load into `graph` that failed or was cancelled.
    bool Saveable(const void* graph) const { return unsaveable_.count(graph) == 0; }

    // One step of an operation: the code its failure yields, and what it runs.
    struct Step {
        int32_t code;
        std::function<void(bool& Failed)> run;
        // A load step after which the cancel flag is not looked at (it runs with the next one).
        bool withNext = false;
    };

private:
    struct Load;
    bool Ready() const;
    // Runs the load; a failed one leaves its graph unsaveable unless the load says otherwise.
    int32_t runLoad(const Load& load);
    int32_t runLoadSteps(const Load& load);
    int32_t
    runSave(const char* routine, const void* graph, const std::vector<int32_t>& precedence,
            const std::function<std::vector<Step>(TSQLConnection&, platform::db::Transaction&)>& steps);

    TSQLEnvironment environment_;
    std::set<const void*> unsaveable_;
    // The kinds whose counter this master has moved past the configuration rows, for the pair of
    // databases named: a later reference of such a kind needs no look at the rows (every row
    // since was made with the allocator).
    std::string checkedDatabases_;
    std::set<int> checkedKinds_;
};

// The status of steps that ran: the code of the first failed step in `precedence`, then of the
// failed steps whose code it does not list, in step order; 0 when none failed.
int32_t StatusByPrecedence(const std::vector<TQDXSQLMaster::Step>& steps, const std::vector<bool>& failed,
                           const std::vector<int32_t>& precedence);

// The cross-reference of a loaded graph, through the environment's OnMessage while it is set.
void DumpLinks(const TSQLEnvironment& environment, const TQDXStaticDetails& graph);

} // namespace admin
