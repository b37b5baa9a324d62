#include "admin/sql_master.h"

#include <algorithm>
#include <optional>

#include "admin/admin_context.h"
#include "admin/config_tables.h"
#include "admin/directory_tables.h"
#include "admin/ldap_source_tables.h"
#include "admin/load_progress.h"
#include "admin/op_log.h"
#include "admin/queue_rule_tables.h"
#include "admin/status_tables.h"
#include "admin/status_texts.h"
#include "admin/structure_tables.h"

namespace admin {

using platform::db::DbError;
using platform::db::Transaction;
using Step = TQDXSQLMaster::Step;
using Steps = std::vector<Step>;

namespace {

void writeOpLog(const std::string& line) {
    TAdminContext* context = currentAdminContext();
    if (context != nullptr && context->OpLog)
        context->OpLog->WriteEntry(line);
}

// A step of a loader or writer on a connection; the graph converts to the view the routine takes.
template <class Graph, class View>
Step step(int32_t code, void (*routine)(TSQLConnection&, View, bool&), TSQLConnection& connection,
          Graph& graph) {
    return {code, [routine, &connection, &graph](bool& Failed) { routine(connection, graph, Failed); }};
}
template <class Graph, class View>
Step step(int32_t code, void (*routine)(TSQLConnection&, Transaction&, View, bool&),
          TSQLConnection& connection, Transaction& transaction, Graph& graph) {
    return {code, [routine, &connection, &transaction, &graph](bool& Failed) {
                routine(connection, transaction, graph, Failed);
            }};
}
Step uniqueNumbers(TSQLConnection& log) {
    return {-116, [&log](bool& Failed) { log.ReadUniqueNumbers(Failed); }};
}
// Two steps between which the cancel flag is not looked at.
Step withNext(Step s) {
    s.withNext = true;
    return s;
}

bool loadCancelled() {
    TAdminContext* context = currentAdminContext();
    return context != nullptr && context->LoadProgress != nullptr && context->LoadProgress->Aborted();
}

// The connection of an operation, released on every path.
class Held {
public:
    explicit Held(TSQLDatabase& database) : database_(database), connection_(&database.AddConnection()) {}
    ~Held() { database_.RemoveConnection(connection_); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    TSQLConnection& operator*() const { return *connection_; }
    TSQLConnection* operator->() const { return connection_; }

private:
    TSQLDatabase& database_;
    TSQLConnection* connection_;
};

} // namespace

int32_t StatusByPrecedence(const Steps& steps, const std::vector<bool>& failed,
                           const std::vector<int32_t>& precedence) {
    const auto failedWith = [&](int32_t code) {
        for (size_t i = 0; i < steps.size() && i < failed.size(); ++i)
            if (failed[i] && steps[i].code == code)
                return true;
        return false;
    };
    for (int32_t code : precedence)
        if (failedWith(code))
            return code;
    for (size_t i = 0; i < steps.size() && i < failed.size(); ++i)
        if (failed[i])
            return steps[i].code;
    return 0;
}

// ---- The frame of the operations ----

struct TQDXSQLMaster::Load {
    const void* graph;
    std::vector<int32_t> precedence;
    std::function<Steps(TSQLConnection& config, TSQLConnection& log)> steps;
    // Reads no table while the logging database is not connected.
    bool needsLog = true;
    // Stops when the load-progress form is cancelled.
    bool cancellable = false;
    std::function<void()> dump = nullptr;
};

TQDXSQLMaster::TQDXSQLMaster() {
    environment_.OnMessage = [this](const std::string& text, const std::string& tag, int32_t value) {
        RelayMessage(text, tag, value);
    };
}

TQDXSQLMaster::~TQDXSQLMaster() {
    Disconnect("VSQDX");
    Disconnect("MDB");
}

bool TQDXSQLMaster::Ready() const {
    return environment_.Databases.size() == 3;
}

void TQDXSQLMaster::RelayMessage(const std::string& text, const std::string& tag, int32_t value) {
    if (OnProgress)
        OnProgress(text, tag, value);
}

int32_t TQDXSQLMaster::Disconnect(const std::string& databaseName) {
    assertMainThread();
    TSQLDatabase* database = environment_.FindByDatabaseName(databaseName);
    if (database == nullptr)
        return -1;
    if (database->ConnectionCount() > 0)
        return -20;
    database->FreeAll();
    return 0;
}

void TQDXSQLMaster::GetUniqueNumber(int kind, bool& Failed, std::string& Reference) {
    assertMainThread();
    Failed = true;
    if (!Ready())
        return;
    try {
        // The configuration rows say which references are taken already: a site written by a
        // script, or a logging database made after its configuration, holds counters behind them.
        const std::string databases = ConfigDB().DSN + '\n' + ConfigDB().DatabaseName + '\n' + LogDB().DSN +
                                      '\n' + LogDB().DatabaseName;
        if (databases != checkedDatabases_) {
            checkedDatabases_ = databases;
            checkedKinds_.clear();
        }
        if (checkedKinds_.count(kind) > 0) {
            Held log(LogDB());
            if (log->Open())
                log->AllocateUniqueRef(kind, Failed, Reference);
            return;
        }
        Held config(ConfigDB());
        Held log(LogDB());
        if (config->Open() && log->Open())
            log->AllocateUniqueRef(kind, Failed, Reference, [&](const std::string& prefix) {
                return HighestHeldNumber(config->Link(), kind, prefix);
            });
        if (!Failed)
            checkedKinds_.insert(kind);
    } catch (const DbError& e) {
        environment_.HandleError(e);
        Failed = true;
    }
}

int32_t TQDXSQLMaster::runLoad(const Load& load) {
    assertMainThread();
    if (!Ready())
        return kStatusEnvironmentNotReady;
    int32_t status = 0;
    bool logMissing = false, cancelled = false;
    try {
        Held config(ConfigDB());
        if (!config->Open())
            return kStatusConfigNotConnected;
        Held log(LogDB());
        if (!LogDB().DatabaseName.empty() && !log->Open())
            return kStatusLogNotConnected;
        logMissing = load.needsLog && !log->IsConnected();
        if (!logMissing) {
            const Steps steps = load.steps(*config, *log);
            std::vector<bool> failed(steps.size(), false);
            for (size_t i = 0; i < steps.size(); ++i) {
                bool stepFailed = false;
                steps[i].run(stepFailed);
                failed[i] = stepFailed;
                if (load.cancellable && !steps[i].withNext && loadCancelled()) {
                    cancelled = true;
                    break;
                }
            }
            status = StatusByPrecedence(steps, failed, load.precedence);
        }
        if (load.dump && !cancelled)
            load.dump();
    } catch (const DbError& e) {
        status = environment_.HandleError(e);
    }
    if (logMissing)
        status = kStatusLogNotConnectedForUniqueNumbers;
    else if (cancelled)
        status = kStatusLoadCancelled;
    return status;
}

int32_t TQDXSQLMaster::runSave(const char* routine, const void* graph, const std::vector<int32_t>& precedence,
                               const std::function<Steps(TSQLConnection&, Transaction&)>& makeSteps) {
    assertMainThread();
    if (!Ready())
        return kStatusEnvironmentNotReady;
    if (!Saveable(graph))
        return kStatusNotSaveable;
    int32_t status = 0;
    const std::string name = routine;
    try {
        Held config(ConfigDB());
        if (!config->Open())
            return kStatusConfigNotConnected;
        Transaction transaction(config->Link());
        const Steps steps = makeSteps(*config, transaction);
        std::vector<bool> failed(steps.size(), false);
        for (size_t i = 0; i < steps.size(); ++i) {
            bool stepFailed = false;
            steps[i].run(stepFailed);
            failed[i] = stepFailed;
        }
        status = StatusByPrecedence(steps, failed, precedence);
        if (status == 0) {
            transaction.commit();
            writeOpLog(name + "() : Saved. Date/Time(" + LogDateTime() + ")");
        } else {
            transaction.rollback();
            writeOpLog(name + "() : Rolled back, nothing saved (status " + std::to_string(status) +
                       "). Date/Time(" + LogDateTime() + ")");
        }
    } catch (const DbError& e) {
        status = environment_.HandleError(e);
        writeOpLog(name + "() : Rolled back, nothing saved (status " + std::to_string(status) +
                   "). Date/Time(" + LogDateTime() + ")");
    }
    return status;
}

namespace {

// A graph whose load failed stays unsaveable: loading it again would add to what it holds.
void settle(std::set<const void*>& unsaveable, const void* graph, int32_t status) {
    if (status != 0)
        unsaveable.insert(graph);
}

} // namespace

// ---- The loads ----

void TQDXSQLMaster::LoadStaticDetails(TQDXStaticDetails& g, int32_t& Status) {
    Load load{&g,
              {-100, -101, -102, -103, -104, -105, -106, -107, -108, -110, -111, -112,
               -113, -114, -115, -116, -118, -119, -120, -121, -131, -133, -134, -135,
               -136, -137, -122, -138, -139, -140, -141, -142, -143, -152, -144, kStatusSkillTemplates,
               -151, -123},
              [&g](TSQLConnection& c, TSQLConnection& log) {
                  return Steps{uniqueNumbers(log),
                               step(-105, &ReadDefaultDetails, c, g),
                               step(-100, &ReadQueueDetails, c, g),
                               step(-102, &ReadSkillDetails, c, g),
                               step(-101, &ReadAgentDetails, c, g),
                               step(-122, &ReadAgentOptions, c, g),
                               step(-123, &ReadAgentForwarding, c, g),
                               step(kStatusContactOptions, &ReadAgentContactOptions, c, g),
                               step(-104, &ReadAgentSkills, c, g),
                               step(-103, &ReadQueueSkills, c, g),
                               step(-106, &ReadANRdyEvents, c, g),
                               step(-135, &ReadCompletionGroups, c, g),
                               step(-136, &ReadCompletionCodes, c, g),
                               step(-137, &ReadCompletionCodeGroups, c, g),
                               step(kStatusQFLReasonCodes, &ReadQFLEvents, c, g),
                               step(-107, &ReadAgentEvents, c, g),
                               step(-108, &ReadCallEvents, c, g),
                               step(-121, &ReadCLTReasonCodes, c, g),
                               step(-110, &ReadFilterDetails, c, g),
                               step(-111, &ReadFilterItemDetails, c, g),
                               step(-114, &ReadAgentFilterDetails, c, g),
                               step(-115, &ReadAgentFilterItemDetails, c, g),
                               step(-134, &ReadOutOfHour, c, g),
                               step(-112, &ReadOutOfHourDetails, c, g),
                               step(-152, &ReadResourceGroups, c, g),
                               step(-113, &ReadHuntGroupDetails, c, g),
                               step(-118, &ReadDDINumbers, c, g),
                               step(-119, &ReadCLINumbers, c, g),
                               step(-120, &ReadSiteDetails, c, g),
                               step(-131, &ReadQueueOverflowDetails, c, g),
                               step(-133, &ReadBReasonEvents, c, g),
                               step(-138, &ReadDirectoryRegions, c, g),
                               step(-139, &ReadDirectoryBranches, c, g),
                               step(-140, &ReadDirectoryDepartments, c, g),
                               step(-141, &ReadDirectoryIconSets, c, g),
                               step(-142, &ReadDirectoryJobTitles, c, g),
                               step(-143, &ReadBreakHoursTemplates, c, g),
                               step(-144, &ReadBHTemplatesBreakDetails, c, g),
                               step(kStatusSkillTemplates, &ReadSkillTemplates, c, g),
                               step(-151, &ReadSkillTemplatesItems, c, g)};
              }};
    load.dump = [this, &g] { DumpLinks(environment_, g); };
    Status = runLoad(load);
    settle(unsaveable_, &g, Status);
}

void TQDXSQLMaster::LoadWebStaticDetails(TWebStaticDetails& g, int32_t& Status) {
    Load load{&g,
              {-100, -101, -102, -103, -104, -105, -110, -111, -112, -113, -114,
               -115, -118, -119, -122, -131, -133, -134, -132, -143, -144, kStatusSkillTemplates,
               -151, -123},
              [&g](TSQLConnection& c, TSQLConnection&) {
                  return Steps{step(-105, &ReadDefaultDetails, c, g),
                               step(-152, &ReadResourceGroups, c, g),
                               step(-113, &ReadHuntGroupDetails, c, g),
                               step(kStatusQFLReasonCodes, &ReadQFLEvents, c, g),
                               step(-100, &ReadQueueDetails, c, g),
                               step(-102, &ReadSkillDetails, c, g),
                               step(-103, &ReadQueueSkills, c, g),
                               step(-110, &ReadFilterDetails, c, g),
                               step(-111, &ReadFilterItemDetails, c, g),
                               step(-118, &ReadDDINumbers, c, g),
                               step(-119, &ReadCLINumbers, c, g),
                               step(-101, &ReadAgentDetails, c, g),
                               step(-122, &ReadAgentOptions, c, g),
                               step(-123, &ReadAgentForwarding, c, g),
                               step(-114, &ReadAgentFilterDetails, c, g),
                               step(-115, &ReadAgentFilterItemDetails, c, g),
                               step(-104, &ReadAgentSkills, c, g),
                               step(-134, &ReadOutOfHour, c, g),
                               step(-112, &ReadOutOfHourDetails, c, g),
                               step(-131, &ReadQueueOverflowDetails, c, g),
                               step(-132, &ReadChatPhrases, c, g),
                               step(-133, &ReadBReasonEvents, c, g),
                               step(-143, &ReadBreakHoursTemplates, c, g),
                               step(-144, &ReadBHTemplatesBreakDetails, c, g),
                               step(kStatusSkillTemplates, &ReadSkillTemplates, c, g),
                               step(-151, &ReadSkillTemplatesItems, c, g)};
              }};
    load.needsLog = false;
    Status = runLoad(load);
    settle(unsaveable_, &g, Status);
}

void TQDXSQLMaster::LoadGatewayStaticDetails(TQDXStaticDetails& g, int32_t& Status) {
    Load load{&g,
              {kStatusQFLReasonCodes,
               -100,
               -101,
               -110,
               -111,
               -114,
               -115,
               -105,
               -113,
               -116,
               -118,
               -119,
               -125,
               -126,
               -128,
               -129,
               -120,
               -131,
               -152,
               -130,
               -138,
               -139,
               -140,
               -141,
               -142,
               -133,
               -143,
               -144},
              [&g](TSQLConnection& c, TSQLConnection& log) {
                  return Steps{uniqueNumbers(log),
                               step(-105, &ReadDefaultDetails, c, g),
                               step(kStatusQFLReasonCodes, &ReadQFLEvents, c, g),
                               step(-100, &ReadQueueDetails, c, g),
                               step(-110, &ReadFilterDetails, c, g),
                               step(-111, &ReadFilterItemDetails, c, g),
                               step(-101, &ReadAgentDetails, c, g),
                               step(-114, &ReadAgentFilterDetails, c, g),
                               step(-115, &ReadAgentFilterItemDetails, c, g),
                               withNext(step(-152, &ReadResourceGroups, c, g)),
                               step(-113, &ReadHuntGroupDetails, c, g),
                               step(-120, &ReadSiteDetails, c, g),
                               step(-118, &ReadDDINumbers, c, g),
                               step(-119, &ReadCLINumbers, c, g),
                               step(-131, &ReadQueueOverflowDetails, c, g),
                               step(-125, &ReadContactDetails, c, g),
                               step(-126, &ReadContactNumbers, c, g),
                               step(-128, &ReadDirectoryGroups, c, g),
                               step(-129, &ReadDirectoryGroupNumbers, c, g),
                               step(-130, &ReadDirectoryGroupAllocations, c, g),
                               step(kStatusContactProperties, &ReadContactProperties, c, g),
                               withNext(step(kStatusContactItems, &ReadContactItems, c, g)),
                               step(-122, &ReadAgentOptions, c, g),
                               step(-123, &ReadAgentForwarding, c, g),
                               step(-102, &ReadSkillDetails, c, g),
                               step(-104, &ReadAgentSkills, c, g),
                               step(-138, &ReadDirectoryRegions, c, g),
                               step(-139, &ReadDirectoryBranches, c, g),
                               step(-140, &ReadDirectoryDepartments, c, g),
                               step(-141, &ReadDirectoryIconSets, c, g),
                               step(-142, &ReadDirectoryJobTitles, c, g),
                               step(-133, &ReadBReasonEvents, c, g),
                               step(-143, &ReadBreakHoursTemplates, c, g),
                               step(-144, &ReadBHTemplatesBreakDetails, c, g),
                               step(-145, &ReadLDAPSourceHeader, c, g),
                               step(-146, &ReadLDAPSourceMapping, c, g),
                               step(-147, &ReadLDAPSourceProperties, c, g),
                               step(-149, &ReadLDAPRuleHeader, c, g),
                               step(-148, &ReadLDAPRuleGroups, c, g),
                               step(-150, &ReadLDAPRuleItems, c, g),
                               step(kStatusNotesKeywords, &ReadNotesKeywordDetails, c, g),
                               step(kStatusServerProperties, &ReadEnvironmentProperties, c, g)};
              }};
    load.cancellable = true;
    load.dump = [this, &g] { DumpLinks(environment_, g); };
    Status = runLoad(load);
    settle(unsaveable_, &g, Status);
}

void TQDXSQLMaster::LoadSQRStaticDetails(TSQRStaticDetails& g, int32_t& Status) {
    Load load{&g,
              {-124, -100, -105, -113, -110, -111, -118, -119, -102, -103, kStatusQFLReasonCodes,
               -101, -122, -114, -115, -112, -133, -134, -131, -152},
              [&g](TSQLConnection& c, TSQLConnection&) {
                  return Steps{step(-105, &ReadDefaultDetails, c, g),
                               step(-152, &ReadResourceGroups, c, g),
                               step(-113, &ReadHuntGroupDetails, c, g),
                               step(-124, &ReadSQRDetails, c, g),
                               step(kStatusQFLReasonCodes, &ReadQFLEvents, c, g),
                               step(-100, &ReadQueueDetails, c, g),
                               step(-105, &ReadDefaultDetails, c, g),
                               step(-102, &ReadSkillDetails, c, g),
                               step(-103, &ReadQueueSkills, c, g),
                               step(-110, &ReadFilterDetails, c, g),
                               step(-111, &ReadFilterItemDetails, c, g),
                               step(-118, &ReadDDINumbers, c, g),
                               step(-119, &ReadCLINumbers, c, g),
                               step(-101, &ReadAgentDetails, c, g),
                               step(-122, &ReadAgentOptions, c, g),
                               step(-114, &ReadAgentFilterDetails, c, g),
                               step(-115, &ReadAgentFilterItemDetails, c, g),
                               step(-134, &ReadOutOfHour, c, g),
                               step(-112, &ReadOutOfHourDetails, c, g),
                               step(-131, &ReadQueueOverflowDetails, c, g),
                               step(-133, &ReadBReasonEvents, c, g)};
              }};
    Status = runLoad(load);
    settle(unsaveable_, &g, Status);
}

void TQDXSQLMaster::LoadAQStaticDetails(TAQStaticDetails& g, int32_t& Status) {
    Load load{&g,
              {-105, -113, -100, -110, -111, -118, -119, -102, -103, kStatusQFLReasonCodes, -101, -122, -114,
               -115, -104, -131, -152},
              [&g](TSQLConnection& c, TSQLConnection&) {
                  return Steps{step(-152, &ReadResourceGroups, c, g),
                               step(-105, &ReadDefaultDetails, c, g),
                               step(-113, &ReadHuntGroupDetails, c, g),
                               step(kStatusQFLReasonCodes, &ReadQFLEvents, c, g),
                               step(-100, &ReadQueueDetails, c, g),
                               step(-102, &ReadSkillDetails, c, g),
                               step(-103, &ReadQueueSkills, c, g),
                               step(-110, &ReadFilterDetails, c, g),
                               step(-111, &ReadFilterItemDetails, c, g),
                               step(-118, &ReadDDINumbers, c, g),
                               step(-119, &ReadCLINumbers, c, g),
                               step(-101, &ReadAgentDetails, c, g),
                               step(-122, &ReadAgentOptions, c, g),
                               step(-114, &ReadAgentFilterDetails, c, g),
                               step(-115, &ReadAgentFilterItemDetails, c, g),
                               step(-104, &ReadAgentSkills, c, g),
                               step(-131, &ReadQueueOverflowDetails, c, g)};
              }};
    Status = runLoad(load);
    settle(unsaveable_, &g, Status);
}

void TQDXSQLMaster::LoadCnslStaticDetails(TCnslStaticDetails& g, int32_t& Status) {
    Load load{&g,
              {-105,
               -127,
               -113,
               -100,
               -110,
               -111,
               -118,
               -119,
               -102,
               -103,
               kStatusQFLReasonCodes,
               -101,
               -122,
               -114,
               -115,
               -104,
               -112,
               -128,
               -130,
               -133,
               -134,
               -131,
               -143,
               -144,
               -152,
               kStatusSkillTemplates,
               -151},
              [&g](TSQLConnection& c, TSQLConnection&) {
                  return Steps{step(-152, &ReadResourceGroups, c, g),
                               step(-105, &ReadDefaultDetails, c, g),
                               step(-127, &ReadPagerGroupDetails, c, g),
                               step(-113, &ReadHuntGroupDetails, c, g),
                               step(kStatusQFLReasonCodes, &ReadQFLEvents, c, g),
                               step(-100, &ReadQueueDetails, c, g),
                               step(-102, &ReadSkillDetails, c, g),
                               step(-103, &ReadQueueSkills, c, g),
                               step(-110, &ReadFilterDetails, c, g),
                               step(-111, &ReadFilterItemDetails, c, g),
                               step(-118, &ReadDDINumbers, c, g),
                               step(-119, &ReadCLINumbers, c, g),
                               step(-101, &ReadAgentDetails, c, g),
                               step(-122, &ReadAgentOptions, c, g),
                               {kStatusContactOptions,
                                [&c, &g](bool& Failed) { ReadUserContactOptions(c, g.Agents, Failed); }},
                               step(-114, &ReadAgentFilterDetails, c, g),
                               step(-115, &ReadAgentFilterItemDetails, c, g),
                               step(-104, &ReadAgentSkills, c, g),
                               step(-134, &ReadOutOfHour, c, g),
                               step(-112, &ReadOutOfHourDetails, c, g),
                               step(-128, &ReadDirectoryGroups, c, g),
                               step(-130, &ReadDirectoryGroupAllocations, c, g),
                               step(-131, &ReadQueueOverflowDetails, c, g),
                               step(-133, &ReadBReasonEvents, c, g),
                               step(-143, &ReadBreakHoursTemplates, c, g),
                               step(-144, &ReadBHTemplatesBreakDetails, c, g),
                               step(kStatusSkillTemplates, &ReadSkillTemplates, c, g),
                               step(-151, &ReadSkillTemplatesItems, c, g)};
              }};
    Status = runLoad(load);
    settle(unsaveable_, &g, Status);
}

void TQDXSQLMaster::LoadUserDetails(TQDXStaticDetails& g, int32_t& Status) {
    Load load{&g,
              {-105, -101, -122, -123, -102, -104, -128, -130, -100, -110, -111},
              [&g](TSQLConnection& c, TSQLConnection&) {
                  return Steps{step(-105, &ReadDefaultDetails, c, g),
                               step(-101, &ReadAgentDetails, c, g),
                               step(-122, &ReadAgentOptions, c, g),
                               step(-123, &ReadAgentForwarding, c, g),
                               step(kStatusContactOptions, &ReadAgentContactOptions, c, g),
                               step(-102, &ReadSkillDetails, c, g),
                               step(-104, &ReadAgentSkills, c, g),
                               step(-100, &ReadQueueDetails, c, g),
                               step(-110, &ReadFilterDetails, c, g),
                               step(-111, &ReadFilterItemDetails, c, g),
                               step(-128, &ReadDirectoryGroups, c, g),
                               step(-130, &ReadDirectoryGroupAllocations, c, g),
                               step(-125, &ReadContactDetails, c, g),
                               step(kStatusContactItems, &ReadContactItems, c, g),
                               step(-126, &ReadContactNumbers, c, g),
                               step(-129, &ReadDirectoryGroupNumbers, c, g),
                               step(kStatusContactProperties, &ReadContactProperties, c, g),
                               step(-152, &ReadResourceGroups, c, g),
                               step(-113, &ReadHuntGroupDetails, c, g)};
              }};
    Status = runLoad(load);
    settle(unsaveable_, &g, Status);
}

void TQDXSQLMaster::LoadReasonCodes(TQDXStaticDetails& g, int32_t& Status) {
    Load load{&g, {-106, -133, -100}, [&g](TSQLConnection& c, TSQLConnection&) {
                  // The queues' breaks too: a break reason that a break names cannot be deleted.
                  return Steps{step(-106, &ReadANRdyEvents, c, g), step(-133, &ReadBReasonEvents, c, g),
                               step(-100, &ReadQueueDetails, c, g), step(-134, &ReadOutOfHour, c, g),
                               step(-112, &ReadOutOfHourDetails, c, g)};
              }};
    Status = runLoad(load);
    settle(unsaveable_, &g, Status);
}

void TQDXSQLMaster::LoadCompletionCodes(TQDXStaticDetails& g, int32_t& Status) {
    Load load{&g, {-135, -136, -137, -100}, [&g](TSQLConnection& c, TSQLConnection&) {
                  return Steps{
                      step(-135, &ReadCompletionGroups, c, g), step(-136, &ReadCompletionCodes, c, g),
                      step(-137, &ReadCompletionCodeGroups, c, g), step(-100, &ReadQueueDetails, c, g)};
              }};
    Status = runLoad(load);
    settle(unsaveable_, &g, Status);
}

void TQDXSQLMaster::LoadLDAPSources(TQDXStaticDetails& g, int32_t& Status) {
    Load load{&g, {-145, -146, -147, -149, -150, -148}, [&g](TSQLConnection& c, TSQLConnection&) {
                  return Steps{
                      step(-145, &ReadLDAPSourceHeader, c, g),     step(-146, &ReadLDAPSourceMapping, c, g),
                      step(-147, &ReadLDAPSourceProperties, c, g), step(-149, &ReadLDAPRuleHeader, c, g),
                      step(-148, &ReadLDAPRuleGroups, c, g),       step(-150, &ReadLDAPRuleItems, c, g),
                      step(-128, &ReadDirectoryGroups, c, g)};
              }};
    Status = runLoad(load);
    settle(unsaveable_, &g, Status);
}

void TQDXSQLMaster::LoadMessaging(TQDXStaticDetails& g, int32_t& Status) {
    Load load{&g, {-153, -154}, [&g](TSQLConnection& c, TSQLConnection&) {
                  return Steps{step(-153, &ReadMessageGroups, c, g),
                               step(-154, &ReadMessageGroupItems, c, g),
                               step(kStatusServerProperties, &ReadEnvironmentProperties, c, g),
                               step(-101, &ReadAgentDetails, c, g),
                               step(-122, &ReadAgentOptions, c, g),
                               step(-125, &ReadContactDetails, c, g),
                               step(-126, &ReadContactNumbers, c, g),
                               step(-128, &ReadDirectoryGroups, c, g),
                               step(-129, &ReadDirectoryGroupNumbers, c, g),
                               step(-130, &ReadDirectoryGroupAllocations, c, g),
                               step(kStatusContactProperties, &ReadContactProperties, c, g),
                               step(kStatusContactItems, &ReadContactItems, c, g),
                               step(-138, &ReadDirectoryRegions, c, g)};
              }};
    Status = runLoad(load);
    settle(unsaveable_, &g, Status);
}

void TQDXSQLMaster::LoadPresenceStatuses(TQDXStaticDetails& g, int32_t& Status) {
    Load load{&g, {-155}, [&g](TSQLConnection& c, TSQLConnection&) {
                  return Steps{step(-155, &ReadPresenceStatuses, c, g),
                               step(kStatusServerProperties, &ReadEnvironmentProperties, c, g)};
              }};
    Status = runLoad(load);
    settle(unsaveable_, &g, Status);
}

void TQDXSQLMaster::LoadContactStatuses(TQDXStaticDetails& g, int32_t& Status) {
    Load load{&g, {-156}, [&g](TSQLConnection& c, TSQLConnection&) {
                  return Steps{step(-156, &ReadContactStatuses, c, g)};
              }};
    // No save writes the statuses, so their failure leaves the graph saveable.
    Status = runLoad(load);
}

// ---- The saves ----

void TQDXSQLMaster::SaveStaticDetails(TQDXStaticDetails& g, int32_t& Status) {
    Status = runSave("SaveStaticDetails", &g,
                     {-100,
                      -102,
                      -103,
                      -104,
                      -105,
                      -110,
                      -111,
                      -112,
                      -113,
                      -114,
                      -115,
                      -118,
                      -119,
                      -120,
                      -131,
                      -134,
                      -143,
                      -144,
                      kStatusSkillTemplates,
                      -151},
                     [&g](TSQLConnection& c, Transaction& t) {
                         return Steps{step(-105, &WriteDefaultDetails, c, g),
                                      step(-100, &WriteQueueDetailsII, c, g),
                                      step(-102, &WriteSkillDetails, c, g),
                                      step(-104, &WriteAgentSkills, c, g),
                                      step(-103, &WriteQueueSkills, c, g),
                                      step(-110, &WriteFilterDetails, c, t, g),
                                      step(-111, &WriteFilterItemDetails, c, t, g),
                                      step(-114, &WriteAgentFilterDetails, c, t, g),
                                      step(-115, &WriteAgentFilterItemDetails, c, t, g),
                                      step(-134, &WriteOutOfHour, c, t, g),
                                      step(-112, &WriteOutOfHourDetails, c, t, g),
                                      step(-113, &WriteHuntGroupDetails, c, g),
                                      step(-118, &WriteDDINumbers, c, g),
                                      step(-119, &WriteCLINumbers, c, g),
                                      step(-120, &WriteSiteDetails, c, g),
                                      step(-131, &WriteQueueOverflowDetails, c, g),
                                      step(-143, &WriteBreakHoursTemplates, c, t, g),
                                      step(-144, &WriteBHTemplatesBreakDetails, c, t, g),
                                      step(kStatusSkillTemplates, &WriteSkillTemplates, c, t, g),
                                      step(-151, &WriteSkillTemplatesItems, c, t, g)};
                     });
}

void TQDXSQLMaster::SaveWebStaticDetails(TWebStaticDetails& g, int32_t& Status) {
    Status = runSave("SaveWebStaticDetails", &g,
                     {-100, -102, -103, -104, -105, -110, -111, -112, -113, -114, -115, -118, -119, -134,
                      -131, -143, -144, kStatusSkillTemplates, -151},
                     [&g](TSQLConnection& c, Transaction& t) {
                         return Steps{step(-105, &WriteDefaultDetails, c, g),
                                      step(-113, &WriteHuntGroupDetails, c, g),
                                      step(-100, &WriteQueueDetailsII, c, g),
                                      step(-102, &WriteSkillDetails, c, g),
                                      step(-103, &WriteQueueSkills, c, g),
                                      step(-110, &WriteFilterDetails, c, t, g),
                                      step(-111, &WriteFilterItemDetails, c, t, g),
                                      step(-118, &WriteDDINumbers, c, g),
                                      step(-119, &WriteCLINumbers, c, g),
                                      step(-114, &WriteAgentFilterDetails, c, t, g),
                                      step(-115, &WriteAgentFilterItemDetails, c, t, g),
                                      step(-104, &WriteAgentSkills, c, g),
                                      step(-134, &WriteOutOfHour, c, t, g),
                                      step(-112, &WriteOutOfHourDetails, c, t, g),
                                      step(-131, &WriteQueueOverflowDetails, c, g),
                                      step(-132, &WriteChatPhrases, c, g),
                                      step(kStatusSkillTemplates, &WriteSkillTemplates, c, t, g),
                                      step(-151, &WriteSkillTemplatesItems, c, t, g),
                                      step(-143, &WriteBreakHoursTemplates, c, t, g),
                                      step(-144, &WriteBHTemplatesBreakDetails, c, t, g)};
                     });
}

void TQDXSQLMaster::SaveGatewayStaticDetails(TQDXStaticDetails& g, int32_t& Status) {
    Status = runSave("SaveGatewayStaticDetails", &g,
                     {-105, -118, -119, -110, -111, -114, -115, -125, -126, -128, -129,
                      -113, -100, -138, -139, -140, -141, -142, -143, -152, -144},
                     [&g](TSQLConnection& c, Transaction& t) {
                         return Steps{step(-105, &WriteDefaultDetails, c, g),
                                      step(-100, &WriteQueueDetailsII, c, g),
                                      step(-113, &WriteHuntGroupDetails, c, g),
                                      step(-118, &WriteDDINumbers, c, g),
                                      step(-119, &WriteCLINumbers, c, g),
                                      step(-110, &WriteFilterDetails, c, t, g),
                                      step(-111, &WriteFilterItemDetails, c, t, g),
                                      step(-114, &WriteAgentFilterDetails, c, t, g),
                                      step(-115, &WriteAgentFilterItemDetails, c, t, g),
                                      step(-125, &WriteContactDetails, c, g),
                                      step(-126, &WriteContactNumbers, c, g),
                                      step(-128, &WriteDirectoryGroups, c, g),
                                      step(-129, &WriteDirectoryGroupNumbers, c, g),
                                      step(-100, &WriteQueueDetailsII, c, g),
                                      step(kStatusContactItems, &WriteContactItems, c, g),
                                      step(kStatusContactProperties, &WriteContactProperties, c, g),
                                      step(-101, &WriteAgentDetails, c, g),
                                      step(-122, &WriteAgentOptions, c, g),
                                      step(-123, &WriteAgentForwarding, c, g),
                                      step(-102, &WriteSkillDetails, c, g),
                                      step(-104, &WriteAgentSkills, c, g),
                                      step(-130, &WriteDirectoryGroupAllocations, c, g),
                                      step(-138, &WriteDirectoryRegions, c, g),
                                      step(-139, &WriteDirectoryBranches, c, g),
                                      step(-140, &WriteDirectoryDepartments, c, g),
                                      step(-141, &WriteDirectoryIconsets, c, g),
                                      step(-142, &WriteDirectoryJobTitles, c, g),
                                      step(-143, &WriteBreakHoursTemplates, c, t, g),
                                      step(-144, &WriteBHTemplatesBreakDetails, c, t, g),
                                      step(-152, &WriteResourceGroups, c, g),
                                      step(kStatusServerProperties, &WriteEnvironmentProperties, c, g),
                                      step(kStatusNotesKeywords, &WriteNotesKeywordDetails, c, g)};
                     });
}

void TQDXSQLMaster::SaveSQRStaticDetails(TSQRStaticDetails& g, int32_t& Status) {
    Status =
        runSave("SaveSQRStaticDetails", &g,
                {-124, -105, -100, -110, -111, -118, -119, -102, -103, -114, -115, -112, -113, -134, -131},
                [&g](TSQLConnection& c, Transaction& t) {
                    return Steps{step(-124, &WriteSQRDetails, c, g),
                                 step(-105, &WriteDefaultDetails, c, g),
                                 step(-113, &WriteHuntGroupDetails, c, g),
                                 step(-100, &WriteQueueDetailsII, c, g),
                                 step(-102, &WriteSkillDetails, c, g),
                                 step(-103, &WriteQueueSkills, c, g),
                                 step(-110, &WriteFilterDetails, c, t, g),
                                 step(-111, &WriteFilterItemDetails, c, t, g),
                                 step(-118, &WriteDDINumbers, c, g),
                                 step(-119, &WriteCLINumbers, c, g),
                                 step(-114, &WriteAgentFilterDetails, c, t, g),
                                 step(-115, &WriteAgentFilterItemDetails, c, t, g),
                                 step(-134, &WriteOutOfHour, c, t, g),
                                 step(-112, &WriteOutOfHourDetails, c, t, g),
                                 step(-131, &WriteQueueOverflowDetails, c, g)};
                });
}

void TQDXSQLMaster::SaveAQStaticDetails(TAQStaticDetails& g, int32_t& Status) {
    Status = runSave("SaveAQStaticDetails", &g,
                     {-100, -110, -111, -118, -119, -101, -122, -102, -103, -114, -115, -104, -113, -131},
                     [&g](TSQLConnection& c, Transaction& t) {
                         return Steps{step(-113, &WriteHuntGroupDetails, c, g),
                                      step(-100, &WriteQueueDetailsII, c, g),
                                      step(-102, &WriteSkillDetails, c, g),
                                      step(-103, &WriteQueueSkills, c, g),
                                      step(-110, &WriteFilterDetails, c, t, g),
                                      step(-111, &WriteFilterItemDetails, c, t, g),
                                      step(-118, &WriteDDINumbers, c, g),
                                      step(-119, &WriteCLINumbers, c, g),
                                      step(-101, &WriteAgentDetails, c, g),
                                      step(-122, &WriteAgentOptions, c, g),
                                      step(-114, &WriteAgentFilterDetails, c, t, g),
                                      step(-115, &WriteAgentFilterItemDetails, c, t, g),
                                      step(-104, &WriteAgentSkills, c, g),
                                      step(-131, &WriteQueueOverflowDetails, c, g)};
                     });
}

void TQDXSQLMaster::SaveCnslStaticDetails(TCnslStaticDetails& g, int32_t& Status) {
    Status = runSave("SaveCnslStaticDetails", &g,
                     {-100, -105, -127, -110, -111, -118, -119, -102, -103, -114,
                      -115, -104, -112, -130, -113, -134, -131, -143, -144, kStatusSkillTemplates,
                      -151},
                     [&g](TSQLConnection& c, Transaction& t) {
                         return Steps{step(-105, &WriteDefaultDetails, c, g),
                                      step(-113, &WriteHuntGroupDetails, c, g),
                                      step(-127, &WritePagerGroupDetails, c, g),
                                      step(-100, &WriteQueueDetailsII, c, g),
                                      step(-102, &WriteSkillDetails, c, g),
                                      step(-103, &WriteQueueSkills, c, g),
                                      step(-110, &WriteFilterDetails, c, t, g),
                                      step(-111, &WriteFilterItemDetails, c, t, g),
                                      step(-118, &WriteDDINumbers, c, g),
                                      step(-119, &WriteCLINumbers, c, g),
                                      step(-114, &WriteAgentFilterDetails, c, t, g),
                                      step(-115, &WriteAgentFilterItemDetails, c, t, g),
                                      step(-104, &WriteAgentSkills, c, g),
                                      step(-134, &WriteOutOfHour, c, t, g),
                                      step(-112, &WriteOutOfHourDetails, c, t, g),
                                      step(-130, &WriteDirectoryGroupAllocations, c, g),
                                      step(-131, &WriteQueueOverflowDetails, c, g),
                                      step(-143, &WriteBreakHoursTemplates, c, t, g),
                                      step(-144, &WriteBHTemplatesBreakDetails, c, t, g),
                                      step(kStatusSkillTemplates, &WriteSkillTemplates, c, t, g),
                                      step(-151, &WriteSkillTemplatesItems, c, t, g)};
                     });
}

void TQDXSQLMaster::SaveUserDetails(TQDXStaticDetails& g, int32_t& Status) {
    Status =
        runSave("SaveUserDetails", &g, {-101, -122, -102, -104, -130}, [&g](TSQLConnection& c, Transaction&) {
            return Steps{step(-101, &WriteAgentDetails, c, g),
                         step(-122, &WriteAgentOptions, c, g),
                         step(-123, &WriteAgentForwarding, c, g),
                         step(kStatusContactOptions, &WriteAgentContactOptions, c, g),
                         step(-102, &WriteSkillDetails, c, g),
                         step(-104, &WriteAgentSkills, c, g),
                         step(-130, &WriteDirectoryGroupAllocations, c, g),
                         step(-125, &WriteContactDetails, c, g),
                         step(kStatusContactItems, &WriteContactItems, c, g),
                         step(-126, &WriteContactNumbers, c, g),
                         step(kStatusContactProperties, &WriteContactProperties, c, g),
                         step(-128, &WriteDirectoryGroups, c, g),
                         step(-129, &WriteDirectoryGroupNumbers, c, g),
                         step(-113, &WriteHuntGroupDetails, c, g),
                         step(-152, &WriteResourceGroups, c, g)};
        });
}

void TQDXSQLMaster::SaveReasonCodes(TQDXStaticDetails& g, int32_t& Status) {
    Status = runSave("SaveReasonCodes", &g, {-106, -133}, [&g](TSQLConnection& c, Transaction&) {
        return Steps{step(-106, &WriteANRdyEvents, c, g), step(-133, &WriteBReasonEvents, c, g)};
    });
}

void TQDXSQLMaster::SaveCompletionCodes(TQDXStaticDetails& g, int32_t& Status) {
    Status = runSave("SaveCompletionCodes", &g, {-135, -136, -137}, [&g](TSQLConnection& c, Transaction& t) {
        return Steps{step(-135, &WriteCompletionGroups, c, t, g), step(-136, &WriteCompletionCodes, c, t, g),
                     step(-137, &WriteCompletionCodeGroups, c, t, g)};
    });
}

void TQDXSQLMaster::SaveLDAPSources(TQDXStaticDetails& g, int32_t& Status) {
    Status = runSave(
        "SaveLDAPSources", &g, {-145, -146, -147, -149, -150, -148}, [&g](TSQLConnection& c, Transaction&) {
            return Steps{
                step(-145, &WriteLDAPSourceHeader, c, g),     step(-146, &WriteLDAPSourceMapping, c, g),
                step(-147, &WriteLDAPSourceProperties, c, g), step(-149, &WriteLDAPRuleHeader, c, g),
                step(-148, &WriteLDAPRuleGroups, c, g),       step(-150, &WriteLDAPRuleItems, c, g)};
        });
}

void TQDXSQLMaster::SaveMessaging(TQDXStaticDetails& g, int32_t& Status) {
    Status = runSave("SaveMessaging", &g, {-153, -154}, [&g](TSQLConnection& c, Transaction&) {
        return Steps{step(-153, &WriteMessageGroups, c, g), step(-154, &WriteMessageGroupItems, c, g),
                     step(kStatusServerProperties, &WriteEnvironmentProperties, c, g),
                     step(-128, &WriteDirectoryGroups, c, g), step(-129, &WriteDirectoryGroupNumbers, c, g)};
    });
}

void TQDXSQLMaster::SavePresenceStatuses(TQDXStaticDetails& g, int32_t& Status) {
    Status = runSave("SavePresenceStatuses", &g, {-157}, [&g](TSQLConnection& c, Transaction&) {
        return Steps{step(-157, &WritePresenceStatuses, c, g),
                     step(kStatusServerProperties, &WriteEnvironmentProperties, c, g)};
    });
}

// ---- The cross-reference ----

void DumpLinks(const TSQLEnvironment& environment, const TQDXStaticDetails& graph) {
    if (!environment.OnMessage)
        return;
    const auto say = [&](const std::string& line) { environment.SendMessage(line); };
    const auto object = [&](const std::string& ref, const std::string& name, const std::string& description) {
        std::string line = ref;
        if (line.size() < 10)
            line.resize(10, ' ');
        say(line + name + " " + description);
    };
    const auto close = [&] {
        say("---------------------------");
        say(" ");
    };
    say("Testing static onbjects linkups");
    say("Queue vs skills");
    for (const auto& queue : graph.Queues) {
        object(queue->QueueRef, queue->QueueName, queue->QueueType);
        for (const auto& link : queue->Skills)
            if (link->Skill != nullptr)
                object(link->Skill->SkillRef, link->Skill->SkillName, link->Skill->Description);
        close();
    }
    say("Agent vs skills");
    for (const auto& agent : graph.Agents) {
        object(agent->AgentRef, agent->LoginName, agent->FullName);
        for (const auto& link : agent->Skills)
            if (link->Skill != nullptr)
                object(link->Skill->SkillRef, link->Skill->SkillName, link->Skill->Description);
        close();
    }
    say("skills vs Agents and Queues");
    for (const auto& skill : graph.Skills) {
        object(skill->SkillRef, skill->SkillName, skill->Description);
        for (const TQDXAgentSkill* link : skill->AgentSkills)
            if (link->Agent != nullptr)
                object(link->Agent->AgentRef, link->Agent->LoginName, link->Agent->FullName);
        for (const TQDXQueueSkill* link : skill->QueueSkills)
            if (link->Queue != nullptr)
                object(link->Queue->QueueRef, link->Queue->QueueName, link->Queue->QueueType);
        close();
    }
    say(" Queues vs Filters");
    for (const auto& queue : graph.Queues) {
        object(queue->QueueRef, queue->QueueName, queue->QueueType);
        for (const auto& filter : *queue->Filters)
            for (const auto& item : filter->Items)
                object(item->ItemRef, item->FilterData, item->RouteTag);
        close();
    }
    say(" Queues vs OutOfHourdetails");
    for (const auto& queue : graph.Queues) {
        object(queue->QueueRef, queue->QueueName, queue->QueueType);
        for (const auto& entry : *queue->BreakHours)
            object(entry->BHRef, entry->DayDesc, entry->EntryType);
        close();
    }
}

} // namespace admin
