/*
 * Moves the configuration graphs between memory and the configuration database, and draws unique
 * references from the logging database. Each load or save names its tables in order; reads and
 * writes turn them into steps, and runLoad or runSave runs these on connections held for that one
 * operation. The steps' failures are then reduced to a single status by a precedence list that
 * each operation brings along. The two directions share the set of unsaveable graphs: a failed
 * load normally enters its graph there, and a save asks Saveable before it writes. A save is one
 * transaction, committed when no step failed.
 */
#include "admin/master/sql_master.h"

#include <algorithm>
#include <optional>

#include "admin/base/admin_context.h"
#include "admin/base/load_progress.h"
#include "admin/base/op_log.h"
#include "admin/sql/status_texts.h"
#include "admin/tables/config_tables.h"
#include "admin/tables/directory_tables.h"
#include "admin/tables/ldap_source_tables.h"
#include "admin/tables/queue_rule_tables.h"
#include "admin/tables/status_tables.h"
#include "admin/tables/structure_tables.h"

namespace admin {

using platform::db::DbError;
using platform::db::Transaction;
using Step = TQDXSQLMaster::Step;
using Steps = std::vector<Step>;

namespace {

// Without a context or an operations log the line is dropped, so an operation does not depend on
// being logged.
void writeOpLog(const std::string& line) {
    TAdminContext* context = currentAdminContext();
    if (context != nullptr && context->OpLog)
        context->OpLog->WriteEntry(line);
}

// A step of a loader or writer on a connection; the graph converts to the view the routine takes.
template <class Graph, class View>
Step step(int32_t code, void (*routine)(TSQLConnection&, View, bool&), TSQLConnection& connection,
          Graph& graph) {
    // The connection and the graph are captured by reference, so a step must be run while both
    // exist. runLoadSteps and runSave build and run their steps inside one scope for this reason.
    return {code, [routine, &connection, &graph](bool& Failed) { routine(connection, graph, Failed); }};
}
// For writers that take the transaction themselves. The overload after it accepts the same
// arguments for writers that do not, so writes can call step alike for both kinds and the
// routine's signature picks the overload.
template <class Graph, class View>
Step step(int32_t code, void (*routine)(TSQLConnection&, Transaction&, View, bool&),
          TSQLConnection& connection, Transaction& transaction, Graph& graph) {
    return {code, [routine, &connection, &transaction, &graph](bool& Failed) {
                routine(connection, transaction, graph, Failed);
            }};
}
// A writer that needs no savepoint of its own.
template <class Graph, class View>
Step step(int32_t code, void (*routine)(TSQLConnection&, View, bool&), TSQLConnection& connection,
          Transaction&, Graph& graph) {
    // The transaction is dropped here, but the writer still uses the connection on which runSave
    // opened it, so its rows are committed or rolled back with the others.
    return step(code, routine, connection, graph);
}

// A table of the graphs: the code its reader's failure yields in every load, and its writer's in
// every save (nullptr where no save writes it).
template <int32_t Code, auto Read, auto Write = nullptr, int32_t WriteCode = Code> struct Table {
    static constexpr int32_t code = Code;
    static constexpr auto read = Read;
    // A table whose writer is nullptr cannot be named in writes: step has no routine type to
    // deduce from it, and the build stops.
    static constexpr auto write = Write;
    // Equal to the read code unless a fourth argument is given, as for PresenceStatuses, which
    // yields -155 on reading and -157 on writing.
    static constexpr int32_t writeCode = WriteCode;
    static constexpr bool withNext = false;
};
// A table read with the next one: the cancel flag is not looked at between the two.
template <class T> struct WithNext : T { static constexpr bool withNext = true; };

// The reader takes the users' list and not a graph, so this gives it the shape that step expects.
void readUserContactOptions(TSQLConnection& connection, TCnslStaticDetails& graph, bool& Failed) {
    ReadUserContactOptions(connection, graph.Agents, Failed);
}

using Defaults = Table<-105, &ReadDefaultDetails, &WriteDefaultDetails>;
using Queues = Table<-100, &ReadQueueDetails, &WriteQueueDetailsII>;
using Skills = Table<-102, &ReadSkillDetails, &WriteSkillDetails>;
using Agents = Table<-101, &ReadAgentDetails, &WriteAgentDetails>;
using AgentOptions = Table<-122, &ReadAgentOptions, &WriteAgentOptions>;
using AgentForwarding = Table<-123, &ReadAgentForwarding, &WriteAgentForwarding>;
using ContactOptions = Table<kStatusContactOptions, &ReadAgentContactOptions, &WriteAgentContactOptions>;
using AgentSkills = Table<-104, &ReadAgentSkills, &WriteAgentSkills>;
using QueueSkills = Table<-103, &ReadQueueSkills, &WriteQueueSkills>;
using NotReadyReasons = Table<-106, &ReadANRdyEvents, &WriteANRdyEvents>;
using CompletionGroups = Table<-135, &ReadCompletionGroups, &WriteCompletionGroups>;
using CompletionCodes = Table<-136, &ReadCompletionCodes, &WriteCompletionCodes>;
using CompletionCodeGroups = Table<-137, &ReadCompletionCodeGroups, &WriteCompletionCodeGroups>;
using QueueFlowReasons = Table<kStatusQFLReasonCodes, &ReadQFLEvents>;
using AgentEvents = Table<-107, &ReadAgentEvents>;
using CallEvents = Table<-108, &ReadCallEvents>;
using ClientReasonCodes = Table<-121, &ReadCLTReasonCodes>;
using Filters = Table<-110, &ReadFilterDetails, &WriteFilterDetails>;
using FilterItems = Table<-111, &ReadFilterItemDetails, &WriteFilterItemDetails>;
using AgentFilters = Table<-114, &ReadAgentFilterDetails, &WriteAgentFilterDetails>;
using AgentFilterItems = Table<-115, &ReadAgentFilterItemDetails, &WriteAgentFilterItemDetails>;
using OutOfHours = Table<-134, &ReadOutOfHour, &WriteOutOfHour>;
using OutOfHourDetails = Table<-112, &ReadOutOfHourDetails, &WriteOutOfHourDetails>;
using ResourceGroups = Table<-152, &ReadResourceGroups, &WriteResourceGroups>;
using HuntGroups = Table<-113, &ReadHuntGroupDetails, &WriteHuntGroupDetails>;
using DDINumbers = Table<-118, &ReadDDINumbers, &WriteDDINumbers>;
using CLINumbers = Table<-119, &ReadCLINumbers, &WriteCLINumbers>;
using Sites = Table<-120, &ReadSiteDetails, &WriteSiteDetails>;
using QueueOverflows = Table<-131, &ReadQueueOverflowDetails, &WriteQueueOverflowDetails>;
using BreakReasons = Table<-133, &ReadBReasonEvents, &WriteBReasonEvents>;
using Regions = Table<-138, &ReadDirectoryRegions, &WriteDirectoryRegions>;
using Branches = Table<-139, &ReadDirectoryBranches, &WriteDirectoryBranches>;
using Departments = Table<-140, &ReadDirectoryDepartments, &WriteDirectoryDepartments>;
using IconSets = Table<-141, &ReadDirectoryIconSets, &WriteDirectoryIconsets>;
using JobTitles = Table<-142, &ReadDirectoryJobTitles, &WriteDirectoryJobTitles>;
using BreakTemplates = Table<-143, &ReadBreakHoursTemplates, &WriteBreakHoursTemplates>;
using BreakTemplateBreaks = Table<-144, &ReadBHTemplatesBreakDetails, &WriteBHTemplatesBreakDetails>;
using SkillTemplates = Table<kStatusSkillTemplates, &ReadSkillTemplates, &WriteSkillTemplates>;
using SkillTemplateItems = Table<-151, &ReadSkillTemplatesItems, &WriteSkillTemplatesItems>;
using ChatPhrases = Table<-132, &ReadChatPhrases, &WriteChatPhrases>;
using Contacts = Table<-125, &ReadContactDetails, &WriteContactDetails>;
using ContactNumbers = Table<-126, &ReadContactNumbers, &WriteContactNumbers>;
using DirectoryGroups = Table<-128, &ReadDirectoryGroups, &WriteDirectoryGroups>;
using DirectoryGroupNumbers = Table<-129, &ReadDirectoryGroupNumbers, &WriteDirectoryGroupNumbers>;
using DirectoryGroupAllocations =
    Table<-130, &ReadDirectoryGroupAllocations, &WriteDirectoryGroupAllocations>;
using ContactProperties = Table<kStatusContactProperties, &ReadContactProperties, &WriteContactProperties>;
using ContactItems = Table<kStatusContactItems, &ReadContactItems, &WriteContactItems>;
using LDAPSources = Table<-145, &ReadLDAPSourceHeader, &WriteLDAPSourceHeader>;
using LDAPMappings = Table<-146, &ReadLDAPSourceMapping, &WriteLDAPSourceMapping>;
using LDAPProperties = Table<-147, &ReadLDAPSourceProperties, &WriteLDAPSourceProperties>;
using LDAPRules = Table<-149, &ReadLDAPRuleHeader, &WriteLDAPRuleHeader>;
using LDAPRuleGroups = Table<-148, &ReadLDAPRuleGroups, &WriteLDAPRuleGroups>;
using LDAPRuleItems = Table<-150, &ReadLDAPRuleItems, &WriteLDAPRuleItems>;
using NotesKeywords = Table<kStatusNotesKeywords, &ReadNotesKeywordDetails, &WriteNotesKeywordDetails>;
using ServerProperties =
    Table<kStatusServerProperties, &ReadEnvironmentProperties, &WriteEnvironmentProperties>;
using VoiceQueues = Table<-124, &ReadSQRDetails, &WriteSQRDetails>;
using PagerGroups = Table<-127, &ReadPagerGroupDetails, &WritePagerGroupDetails>;
using MessageGroups = Table<-153, &ReadMessageGroups, &WriteMessageGroups>;
using MessageGroupItems = Table<-154, &ReadMessageGroupItems, &WriteMessageGroupItems>;
using PresenceStatuses = Table<-155, &ReadPresenceStatuses, &WritePresenceStatuses, -157>;
using ContactStatuses = Table<-156, &ReadContactStatuses>;
using UserContactOptions = Table<kStatusContactOptions, &readUserContactOptions>;

// The loaders of the tables, in the order given.
template <class... Tables, class Graph> Steps reads(TSQLConnection& connection, Graph& graph) {
    // Inside braces the pack is expanded from left to right, so the steps stand in the order of
    // the template arguments.
    Steps steps{step(Tables::code, Tables::read, connection, graph)...};
    // step knows the code and the routine but not the table, so the flag is filled in afterwards.
    // The comma fold also runs from left to right, which keeps i in line with the table.
    size_t i = 0;
    ((steps[i++].withNext = Tables::withNext), ...);
    return steps;
}
// The writers of the tables, in the order given.
template <class... Tables, class Graph>
Steps writes(TSQLConnection& connection, Transaction& transaction, Graph& graph) {
    // Unlike reads it takes writeCode, and it leaves withNext at its default because runSave has
    // no cancelling.
    return Steps{step(Tables::writeCode, Tables::write, connection, transaction, graph)...};
}
// The logging database's unique numbers, before the steps.
Steps withUniqueNumbers(TSQLConnection& log, Steps steps) {
    // A failure here yields -116. The step needs an open logging database, so a load that uses it
    // has to leave needsLog set.
    steps.insert(steps.begin(), Step{-116, [&log](bool& Failed) { log.ReadUniqueNumbers(Failed); }});
    return steps;
}

// Without a context or a progress form the answer is no, so such a load runs to its end.
bool loadCancelled() {
    TAdminContext* context = currentAdminContext();
    return context != nullptr && context->LoadProgress != nullptr && context->LoadProgress->Aborted();
}

// The connection of an operation, released on every path.
class Held {
public:
    // Adds a connection but does not open it; the user of Held calls Open and tests the result.
    explicit Held(TSQLDatabase& database) : database_(database), connection_(&database.AddConnection()) {}
    ~Held() { database_.RemoveConnection(connection_); }
    // A copy would remove the same connection a second time when it is destroyed.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    TSQLConnection& operator*() const { return *connection_; }
    TSQLConnection* operator->() const { return connection_; }

private:
    TSQLDatabase& database_;
    TSQLConnection* connection_;
};

} // namespace

// Goes through the precedence first and through the steps second. If steps -105 and -100 both
// failed and the precedence is {-100, -105}, the result is -100 although -105 ran first. A failed
// code missing from the precedence is still reported, but only when no listed one failed, and then
// the earliest step wins. A table that is listed twice counts as failed if either run failed.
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
    // Used as an identity only: the address is the key in unsaveable_, whatever the type of the
    // graph.
    const void* graph;
    std::vector<int32_t> precedence;
    // A function and not a ready list, because the connections that the steps refer to are made
    // later, in runLoadSteps.
    std::function<Steps(TSQLConnection& config, TSQLConnection& log)> steps;
    // Reads no table while the logging database is not connected.
    bool needsLog = true;
    // Stops when the load-progress form is cancelled.
    bool cancellable = false;
    // Runs after the steps, also when some of them failed, but not after a cancelled load.
    std::function<void()> dump = nullptr;
    // A failure leaves the graph unsaveable: loading it again would add to what it holds.
    bool settles = true;
};

// The handler keeps this object's address, so the object must stay where it was built while the
// environment can send messages. OnProgress is looked up for each message and may be set later.
TQDXSQLMaster::TQDXSQLMaster() {
    environment_.OnMessage = [this](const std::string& text, const std::string& tag, int32_t value) {
        RelayMessage(text, tag, value);
    };
}

// Disconnect asserts the main thread, so the object has to be destroyed there. Its results are not
// looked at: a database with connections still in use is not freed by these calls.
TQDXSQLMaster::~TQDXSQLMaster() {
    Disconnect("VSQDX");
    Disconnect("MDB");
}

// GetUniqueNumber, the loads and the saves ask this before they touch ConfigDB or LogDB.
bool TQDXSQLMaster::Ready() const {
    return environment_.Databases.size() == 3;
}

void TQDXSQLMaster::RelayMessage(const std::string& text, const std::string& tag, int32_t value) {
    if (OnProgress)
        OnProgress(text, tag, value);
}

// Gives -1 for an unknown name and -20 while the database still has connections; only then is it
// freed. A caller that gets -20 can try again once the running operation has released its
// connection.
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

// Failed is set at the start and stays so on each early way out, so the caller must test it before
// using Reference. The first successful draw of a kind takes the configuration's highest held
// reference into account; later draws of that kind go to the logging database alone.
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
        // The line breaks keep the four names apart: "A" and "BC" would otherwise join to the same
        // text as "AB" and "C". When any of them changes, what was checked against the old
        // databases no longer counts.
        if (databases != checkedDatabases_) {
            checkedDatabases_ = databases;
            checkedKinds_.clear();
        }
        // This kind was checked before, so the configuration database need not be opened. If the
        // log does not open, Failed is still true from above.
        if (checkedKinds_.count(kind) > 0) {
            Held log(LogDB());
            if (log->Open())
                log->AllocateUniqueRef(kind, Failed, Reference);
            return;
        }
        // Both connections must be open, as the callback reads the configuration on behalf of the
        // draw in the log.
        Held config(ConfigDB());
        Held log(LogDB());
        if (config->Open() && log->Open())
            log->AllocateUniqueRef(kind, Failed, Reference, [&](const std::string& prefix) {
                return HighestHeldNumber(config->Link(), kind, prefix);
            });
        // The kind is noted after a success only, so a failed first draw repeats the check next
        // time.
        if (!Failed)
            checkedKinds_.insert(kind);
    } catch (const DbError& e) {
        // Failed is set again because the draw may have cleared it before the error was thrown.
        environment_.HandleError(e);
        Failed = true;
    }
}

int32_t TQDXSQLMaster::runLoad(const Load& load) {
    assertMainThread();
    const int32_t status = runLoadSteps(load);
    // Any status but 0 counts, including a refusal before the first table was read and a cancelled
    // load. Saving a partly filled graph could overwrite good rows with what little it holds.
    if (status != 0 && load.settles)
        unsaveable_.insert(load.graph);
    return status;
}

// Returns early when the environment or a connection is not ready; otherwise the steps decide. The
// cases of a missing log and a cancelled load are kept in flags and turned into a status at the
// end.
int32_t TQDXSQLMaster::runLoadSteps(const Load& load) {
    if (!Ready())
        return kStatusEnvironmentNotReady;
    int32_t status = 0;
    bool logMissing = false, cancelled = false;
    try {
        Held config(ConfigDB());
        if (!config->Open())
            return kStatusConfigNotConnected;
        Held log(LogDB());
        // A logging database without a name is not opened, and that alone is no failure. One that
        // has a name must open, even for a load that does not need it.
        if (!LogDB().DatabaseName.empty() && !log->Open())
            return kStatusLogNotConnected;
        // This catches the case of no name: LoadStaticDetails then reads nothing, while
        // LoadWebStaticDetails, which clears needsLog, goes on.
        logMissing = load.needsLog && !log->IsConnected();
        if (!logMissing) {
            const Steps steps = load.steps(*config, *log);
            std::vector<bool> failed(steps.size(), false);
            for (size_t i = 0; i < steps.size(); ++i) {
                // Each step gets a fresh flag, and a failure does not end the loop. The later
                // tables are still read, so the precedence can choose among all the failures.
                bool stepFailed = false;
                steps[i].run(stepFailed);
                failed[i] = stepFailed;
                // Asked after a step and not before it, so at least one table is read. A step with
                // withNext skips the question, and a cancel during it is noticed after the
                // following step.
                if (load.cancellable && !steps[i].withNext && loadCancelled()) {
                    cancelled = true;
                    break;
                }
            }
            // Steps that a cancel kept from running have false in failed and so add nothing to the
            // status.
            status = StatusByPrecedence(steps, failed, load.precedence);
        }
        if (load.dump && !cancelled)
            load.dump();
    } catch (const DbError& e) {
        // An error thrown by a step skips the steps after it and the dump, and its status does not
        // go through the precedence.
        status = environment_.HandleError(e);
    }
    // These two replace whatever was found before, so a cancelled load reports the cancel even if
    // a table had failed. They cannot both hold, because with the log missing no step runs to be
    // cancelled.
    if (logMissing)
        status = kStatusLogNotConnectedForUniqueNumbers;
    else if (cancelled)
        status = kStatusLoadCancelled;
    return status;
}

// Refuses, without a log entry, when the environment is not ready, the graph may not be saved or
// the configuration does not open. After that the save is all or nothing, and its outcome goes to
// the operations log.
int32_t TQDXSQLMaster::runSave(const char* routine, const void* graph, const std::vector<int32_t>& precedence,
                               const std::function<Steps(TSQLConnection&, Transaction&)>& makeSteps) {
    assertMainThread();
    if (!Ready())
        return kStatusEnvironmentNotReady;
    // Stands before the connection is made, so a graph from a failed load does not reach the
    // database.
    if (!Saveable(graph))
        return kStatusNotSaveable;
    int32_t status = 0;
    const std::string name = routine;
    try {
        Held config(ConfigDB());
        if (!config->Open())
            return kStatusConfigNotConnected;
        // Made after Open, because it needs the link, and declared after config, so it is
        // destroyed before the connection is released, also when an error is thrown.
        Transaction transaction(config->Link());
        const Steps steps = makeSteps(*config, transaction);
        std::vector<bool> failed(steps.size(), false);
        // All steps run even when one has failed, as in a load. Nothing is lost by that, since one
        // failure is enough to roll everything back.
        for (size_t i = 0; i < steps.size(); ++i) {
            bool stepFailed = false;
            steps[i].run(stepFailed);
            failed[i] = stepFailed;
        }
        status = StatusByPrecedence(steps, failed, precedence);
        if (status == 0) {
            // The entry follows the commit, so it is not written when the commit itself throws;
            // that case ends in the handler below.
            transaction.commit();
            writeOpLog(name + "() : Saved. Date/Time(" + LogDateTime() + ")");
        } else {
            transaction.rollback();
            writeOpLog(name + "() : Rolled back, nothing saved (status " + std::to_string(status) +
                       "). Date/Time(" + LogDateTime() + ")");
        }
    } catch (const DbError& e) {
        // The transaction and the connection are already gone here, as leaving the try block
        // destroyed them.
        status = environment_.HandleError(e);
        writeOpLog(name + "() : Rolled back, nothing saved (status " + std::to_string(status) +
                   "). Date/Time(" + LogDateTime() + ")");
    }
    return status;
}

// ---- The loads ----

void TQDXSQLMaster::LoadStaticDetails(TQDXStaticDetails& g, int32_t& Status) {
    // The list ranks the failures and does not follow the reading order: Defaults is read first,
    // yet if it and Queues both fail the status is -100 and not -105. ContactOptions and
    // QueueFlowReasons are not listed, so their codes appear only when no listed table failed.
    Load load{
        &g,
        {-100, -101, -102, -103, -104, -105, -106, -107, -108, -110, -111, -112,
         -113, -114, -115, -116, -118, -119, -120, -121, -131, -133, -134, -135,
         -136, -137, -122, -138, -139, -140, -141, -142, -143, -152, -144, kStatusSkillTemplates,
         -151, -123},
        [&g](TSQLConnection& c, TSQLConnection& log) {
            return withUniqueNumbers(
                log, reads<Defaults, Queues, Skills, Agents, AgentOptions, AgentForwarding, ContactOptions,
                           AgentSkills, QueueSkills, NotReadyReasons, CompletionGroups, CompletionCodes,
                           CompletionCodeGroups, QueueFlowReasons, AgentEvents, CallEvents, ClientReasonCodes,
                           Filters, FilterItems, AgentFilters, AgentFilterItems, OutOfHours, OutOfHourDetails,
                           ResourceGroups, HuntGroups, DDINumbers, CLINumbers, Sites, QueueOverflows,
                           BreakReasons, Regions, Branches, Departments, IconSets, JobTitles, BreakTemplates,
                           BreakTemplateBreaks, SkillTemplates, SkillTemplateItems>(c, g));
        }};
    // Set apart from the braces, which fill just the first three members. It captures g by
    // reference, which is sound because runLoad calls it before this method returns.
    load.dump = [this, &g] { DumpLinks(environment_, g); };
    Status = runLoad(load);
}

void TQDXSQLMaster::LoadWebStaticDetails(TWebStaticDetails& g, int32_t& Status) {
    // ResourceGroups and QueueFlowReasons are read but not ranked. If only these two fail, the
    // status is -152, because ResourceGroups is the earlier step.
    Load load{&g,
              {-100, -101, -102, -103, -104, -105, -110, -111, -112, -113, -114,
               -115, -118, -119, -122, -131, -133, -134, -132, -143, -144, kStatusSkillTemplates,
               -151, -123},
              [&g](TSQLConnection& c, TSQLConnection&) {
                  return reads<Defaults, ResourceGroups, HuntGroups, QueueFlowReasons, Queues, Skills,
                               QueueSkills, Filters, FilterItems, DDINumbers, CLINumbers, Agents,
                               AgentOptions, AgentForwarding, AgentFilters, AgentFilterItems, AgentSkills,
                               OutOfHours, OutOfHourDetails, QueueOverflows, ChatPhrases, BreakReasons,
                               BreakTemplates, BreakTemplateBreaks, SkillTemplates, SkillTemplateItems>(c, g);
              }};
    // No step here uses the log, so a site without a logging database can still load this graph.
    load.needsLog = false;
    Status = runLoad(load);
}

void TQDXSQLMaster::LoadGatewayStaticDetails(TQDXStaticDetails& g, int32_t& Status) {
    // Here the queue flow reasons rank first, before the queues themselves. The LDAP tables, the
    // notes keywords and the server properties are not ranked and are reported by step order.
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
                  // The two WithNext pairs are ResourceGroups with HuntGroups, and ContactItems
                  // with AgentOptions. Whoever inserts a table after a WithNext one changes which
                  // tables are kept together.
                  return withUniqueNumbers(
                      log,
                      reads<Defaults, QueueFlowReasons, Queues, Filters, FilterItems, Agents, AgentFilters,
                            AgentFilterItems, WithNext<ResourceGroups>, HuntGroups, Sites, DDINumbers,
                            CLINumbers, QueueOverflows, Contacts, ContactNumbers, DirectoryGroups,
                            DirectoryGroupNumbers, DirectoryGroupAllocations, ContactProperties,
                            WithNext<ContactItems>, AgentOptions, AgentForwarding, Skills, AgentSkills,
                            Regions, Branches, Departments, IconSets, JobTitles, BreakReasons, BreakTemplates,
                            BreakTemplateBreaks, LDAPSources, LDAPMappings, LDAPProperties, LDAPRules,
                            LDAPRuleGroups, LDAPRuleItems, NotesKeywords, ServerProperties>(c, g));
              }};
    // A cancel leaves the graph partly filled. Its status is not 0, so runLoad also bars the graph
    // from being saved.
    load.cancellable = true;
    load.dump = [this, &g] { DumpLinks(environment_, g); };
    Status = runLoad(load);
}

void TQDXSQLMaster::LoadSQRStaticDetails(TSQRStaticDetails& g, int32_t& Status) {
    // The steps do not use the log connection, but needsLog keeps its default, so the load still
    // refuses when the logging database is not connected. The voice queues' code, -124, ranks
    // before all others.
    Load load{&g,
              {-124, -100, -105, -113, -110, -111, -118, -119, -102, -103, kStatusQFLReasonCodes,
               -101, -122, -114, -115, -112, -133, -134, -131, -152},
              [&g](TSQLConnection& c, TSQLConnection&) {
                  return reads<Defaults, ResourceGroups, HuntGroups, VoiceQueues, QueueFlowReasons, Queues,
                               Defaults, Skills, QueueSkills, Filters, FilterItems, DDINumbers, CLINumbers,
                               Agents, AgentOptions, AgentFilters, AgentFilterItems, OutOfHours,
                               OutOfHourDetails, QueueOverflows, BreakReasons>(c, g);
              }};
    Status = runLoad(load);
}

void TQDXSQLMaster::LoadAQStaticDetails(TAQStaticDetails& g, int32_t& Status) {
    // Read order and rank differ here too: ResourceGroups comes first in the steps and last in the
    // list, so -152 shows up only when no other listed table failed.
    Load load{&g,
              {-105, -113, -100, -110, -111, -118, -119, -102, -103, kStatusQFLReasonCodes, -101, -122, -114,
               -115, -104, -131, -152},
              [&g](TSQLConnection& c, TSQLConnection&) {
                  return reads<ResourceGroups, Defaults, HuntGroups, QueueFlowReasons, Queues, Skills,
                               QueueSkills, Filters, FilterItems, DDINumbers, CLINumbers, Agents,
                               AgentOptions, AgentFilters, AgentFilterItems, AgentSkills, QueueOverflows>(c,
                                                                                                          g);
              }};
    Status = runLoad(load);
}

void TQDXSQLMaster::LoadCnslStaticDetails(TCnslStaticDetails& g, int32_t& Status) {
    // The code of UserContactOptions is not in the list, so a failure there is hidden by that of
    // any listed table.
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
                  // UserContactOptions must follow Agents, because its reader works on the users
                  // already in the graph. It stands in for ContactOptions, which the loads of the
                  // other graphs use.
                  return reads<ResourceGroups, Defaults, PagerGroups, HuntGroups, QueueFlowReasons, Queues,
                               Skills, QueueSkills, Filters, FilterItems, DDINumbers, CLINumbers, Agents,
                               AgentOptions, UserContactOptions, AgentFilters, AgentFilterItems, AgentSkills,
                               OutOfHours, OutOfHourDetails, DirectoryGroups, DirectoryGroupAllocations,
                               QueueOverflows, BreakReasons, BreakTemplates, BreakTemplateBreaks,
                               SkillTemplates, SkillTemplateItems>(c, g);
              }};
    Status = runLoad(load);
}

void TQDXSQLMaster::LoadUserDetails(TQDXStaticDetails& g, int32_t& Status) {
    // Reads a part of the graph that LoadStaticDetails fills, together with the contacts and
    // directory groups. Those mostly have no rank: if Contacts and HuntGroups fail alone, the
    // status is -125, the earlier step.
    Load load{&g,
              {-105, -101, -122, -123, -102, -104, -128, -130, -100, -110, -111},
              [&g](TSQLConnection& c, TSQLConnection&) {
                  return reads<Defaults, Agents, AgentOptions, AgentForwarding, ContactOptions, Skills,
                               AgentSkills, Queues, Filters, FilterItems, DirectoryGroups,
                               DirectoryGroupAllocations, Contacts, ContactItems, ContactNumbers,
                               DirectoryGroupNumbers, ContactProperties, ResourceGroups, HuntGroups>(c, g);
              }};
    Status = runLoad(load);
}

void TQDXSQLMaster::LoadReasonCodes(TQDXStaticDetails& g, int32_t& Status) {
    // OutOfHours and OutOfHourDetails are read but not ranked, so -134 and -112 appear only when
    // none of the three listed codes failed.
    Load load{&g, {-106, -133, -100}, [&g](TSQLConnection& c, TSQLConnection&) {
                  // The queues' breaks too: a break reason that a break names cannot be deleted.
                  return reads<NotReadyReasons, BreakReasons, Queues, OutOfHours, OutOfHourDetails>(c, g);
              }};
    Status = runLoad(load);
}

void TQDXSQLMaster::LoadCompletionCodes(TQDXStaticDetails& g, int32_t& Status) {
    // The queues are read along with the codes, but SaveCompletionCodes does not write them back.
    Load load{&g, {-135, -136, -137, -100}, [&g](TSQLConnection& c, TSQLConnection&) {
                  return reads<CompletionGroups, CompletionCodes, CompletionCodeGroups, Queues>(c, g);
              }};
    Status = runLoad(load);
}

void TQDXSQLMaster::LoadLDAPSources(TQDXStaticDetails& g, int32_t& Status) {
    // DirectoryGroups is loaded without being saved by SaveLDAPSources. Its code, -128, is not
    // ranked and shows up when the LDAP tables themselves were read.
    Load load{&g, {-145, -146, -147, -149, -150, -148}, [&g](TSQLConnection& c, TSQLConnection&) {
                  return reads<LDAPSources, LDAPMappings, LDAPProperties, LDAPRules, LDAPRuleGroups,
                               LDAPRuleItems, DirectoryGroups>(c, g);
              }};
    Status = runLoad(load);
}

void TQDXSQLMaster::LoadMessaging(TQDXStaticDetails& g, int32_t& Status) {
    // Only the two message tables are ranked. A failure in the users, contacts or groups still
    // gives its own code, and it still makes the graph unsaveable.
    Load load{&g, {-153, -154}, [&g](TSQLConnection& c, TSQLConnection&) {
                  return reads<MessageGroups, MessageGroupItems, ServerProperties, Agents, AgentOptions,
                               Contacts, ContactNumbers, DirectoryGroups, DirectoryGroupNumbers,
                               DirectoryGroupAllocations, ContactProperties, ContactItems, Regions>(c, g);
              }};
    Status = runLoad(load);
}

void TQDXSQLMaster::LoadPresenceStatuses(TQDXStaticDetails& g, int32_t& Status) {
    // ServerProperties has no rank, so with both tables failed the status is -155.
    Load load{&g, {-155}, [&g](TSQLConnection& c, TSQLConnection&) {
                  return reads<PresenceStatuses, ServerProperties>(c, g);
              }};
    Status = runLoad(load);
}

void TQDXSQLMaster::LoadContactStatuses(TQDXStaticDetails& g, int32_t& Status) {
    Load load{&g, {-156}, [&g](TSQLConnection& c, TSQLConnection&) { return reads<ContactStatuses>(c, g); }};
    // No save writes the statuses, so their failure leaves the graph saveable.
    load.settles = false;
    Status = runLoad(load);
}

// ---- The saves ----

void TQDXSQLMaster::SaveStaticDetails(TQDXStaticDetails& g, int32_t& Status) {
    // Fewer tables are written than LoadStaticDetails reads: changes to Agents, AgentOptions or
    // Regions, for example, are not stored by this save. SaveUserDetails writes the users, and
    // SaveGatewayStaticDetails writes both users and regions.
    Status =
        runSave("SaveStaticDetails", &g,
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
                    return writes<Defaults, Queues, Skills, AgentSkills, QueueSkills, Filters, FilterItems,
                                  AgentFilters, AgentFilterItems, OutOfHours, OutOfHourDetails, HuntGroups,
                                  DDINumbers, CLINumbers, Sites, QueueOverflows, BreakTemplates,
                                  BreakTemplateBreaks, SkillTemplates, SkillTemplateItems>(c, t, g);
                });
}

void TQDXSQLMaster::SaveWebStaticDetails(TWebStaticDetails& g, int32_t& Status) {
    // ChatPhrases is written but not ranked, so -132 is reported only when no listed table failed.
    // Either way the failure rolls the whole save back.
    Status =
        runSave("SaveWebStaticDetails", &g,
                {-100, -102, -103, -104, -105, -110, -111, -112, -113, -114, -115, -118, -119, -134, -131,
                 -143, -144, kStatusSkillTemplates, -151},
                [&g](TSQLConnection& c, Transaction& t) {
                    return writes<Defaults, HuntGroups, Queues, Skills, QueueSkills, Filters, FilterItems,
                                  DDINumbers, CLINumbers, AgentFilters, AgentFilterItems, AgentSkills,
                                  OutOfHours, OutOfHourDetails, QueueOverflows, ChatPhrases, SkillTemplates,
                                  SkillTemplateItems, BreakTemplates, BreakTemplateBreaks>(c, t, g);
                });
}

void TQDXSQLMaster::SaveGatewayStaticDetails(TQDXStaticDetails& g, int32_t& Status) {
    // The users, skills and contact items are written without a rank, so a failure in Agents gives
    // -101 only if the listed tables were written.
    Status = runSave(
        "SaveGatewayStaticDetails", &g, {-105, -118, -119, -110, -111, -114, -115, -125, -126, -128, -129,
                                         -113, -100, -138, -139, -140, -141, -142, -143, -152, -144},
        [&g](TSQLConnection& c, Transaction& t) {
            // The LDAP tables, which the matching load reads, are not among these; they are stored
            // by SaveLDAPSources.
            return writes<Defaults, Queues, HuntGroups, DDINumbers, CLINumbers, Filters, FilterItems,
                          AgentFilters, AgentFilterItems, Contacts, ContactNumbers, DirectoryGroups,
                          DirectoryGroupNumbers, Queues, ContactItems, ContactProperties, Agents,
                          AgentOptions, AgentForwarding, Skills, AgentSkills, DirectoryGroupAllocations,
                          Regions, Branches, Departments, IconSets, JobTitles, BreakTemplates,
                          BreakTemplateBreaks, ResourceGroups, ServerProperties, NotesKeywords>(c, t, g);
        });
}

void TQDXSQLMaster::SaveSQRStaticDetails(TSQRStaticDetails& g, int32_t& Status) {
    // The users are loaded for this graph but not written; of what belongs to them, only their
    // filters are.
    Status =
        runSave("SaveSQRStaticDetails", &g,
                {-124, -105, -100, -110, -111, -118, -119, -102, -103, -114, -115, -112, -113, -134, -131},
                [&g](TSQLConnection& c, Transaction& t) {
                    return writes<VoiceQueues, Defaults, HuntGroups, Queues, Skills, QueueSkills, Filters,
                                  FilterItems, DDINumbers, CLINumbers, AgentFilters, AgentFilterItems,
                                  OutOfHours, OutOfHourDetails, QueueOverflows>(c, t, g);
                });
}

void TQDXSQLMaster::SaveAQStaticDetails(TAQStaticDetails& g, int32_t& Status) {
    // Writes the users and their options, unlike the web, SQR and console saves. Defaults and
    // ResourceGroups are loaded for this graph but not stored from it.
    Status = runSave("SaveAQStaticDetails", &g,
                     {-100, -110, -111, -118, -119, -101, -122, -102, -103, -114, -115, -104, -113, -131},
                     [&g](TSQLConnection& c, Transaction& t) {
                         return writes<HuntGroups, Queues, Skills, QueueSkills, Filters, FilterItems,
                                       DDINumbers, CLINumbers, Agents, AgentOptions, AgentFilters,
                                       AgentFilterItems, AgentSkills, QueueOverflows>(c, t, g);
                     });
}

void TQDXSQLMaster::SaveCnslStaticDetails(TCnslStaticDetails& g, int32_t& Status) {
    // The allocations of the directory groups are written, but not the groups, which this graph
    // only reads. The same holds for the users' contact options, whose table has no writer.
    Status = runSave(
        "SaveCnslStaticDetails", &g,
        {-100, -105, -127, -110, -111, -118, -119, -102, -103, -114,
         -115, -104, -112, -130, -113, -134, -131, -143, -144, kStatusSkillTemplates,
         -151},
        [&g](TSQLConnection& c, Transaction& t) {
            return writes<Defaults, HuntGroups, PagerGroups, Queues, Skills, QueueSkills, Filters,
                          FilterItems, DDINumbers, CLINumbers, AgentFilters, AgentFilterItems, AgentSkills,
                          OutOfHours, OutOfHourDetails, DirectoryGroupAllocations, QueueOverflows,
                          BreakTemplates, BreakTemplateBreaks, SkillTemplates, SkillTemplateItems>(c, t, g);
        });
}

void TQDXSQLMaster::SaveUserDetails(TQDXStaticDetails& g, int32_t& Status) {
    // Queues, filters and default details are loaded with the users but not written here. Contacts
    // and the other tables without a rank still stop the commit when they fail.
    Status = runSave("SaveUserDetails", &g, {-101, -122, -102, -104, -130},
                     [&g](TSQLConnection& c, Transaction& t) {
                         return writes<Agents, AgentOptions, AgentForwarding, ContactOptions, Skills,
                                       AgentSkills, DirectoryGroupAllocations, Contacts, ContactItems,
                                       ContactNumbers, ContactProperties, DirectoryGroups,
                                       DirectoryGroupNumbers, HuntGroups, ResourceGroups>(c, t, g);
                     });
}

void TQDXSQLMaster::SaveReasonCodes(TQDXStaticDetails& g, int32_t& Status) {
    // The queues and their breaks, loaded to show which reasons are in use, are not written.
    Status = runSave("SaveReasonCodes", &g, {-106, -133}, [&g](TSQLConnection& c, Transaction& t) {
        return writes<NotReadyReasons, BreakReasons>(c, t, g);
    });
}

void TQDXSQLMaster::SaveCompletionCodes(TQDXStaticDetails& g, int32_t& Status) {
    Status = runSave("SaveCompletionCodes", &g, {-135, -136, -137}, [&g](TSQLConnection& c, Transaction& t) {
        return writes<CompletionGroups, CompletionCodes, CompletionCodeGroups>(c, t, g);
    });
}

void TQDXSQLMaster::SaveLDAPSources(TQDXStaticDetails& g, int32_t& Status) {
    // -150 ranks before -148 although the rule groups are written before the rule items, so with
    // both failed the status names the items.
    Status = runSave("SaveLDAPSources", &g, {-145, -146, -147, -149, -150, -148},
                     [&g](TSQLConnection& c, Transaction& t) {
                         return writes<LDAPSources, LDAPMappings, LDAPProperties, LDAPRules, LDAPRuleGroups,
                                       LDAPRuleItems>(c, t, g);
                     });
}

void TQDXSQLMaster::SaveMessaging(TQDXStaticDetails& g, int32_t& Status) {
    // Besides the messages this stores the directory groups, their numbers and the server
    // properties. The users and contacts of the same load are not written.
    Status = runSave("SaveMessaging", &g, {-153, -154}, [&g](TSQLConnection& c, Transaction& t) {
        return writes<MessageGroups, MessageGroupItems, ServerProperties, DirectoryGroups,
                      DirectoryGroupNumbers>(c, t, g);
    });
}

void TQDXSQLMaster::SavePresenceStatuses(TQDXStaticDetails& g, int32_t& Status) {
    // -157 is the write code of PresenceStatuses, so a caller can tell a failed save from a failed
    // load, which gives -155.
    Status = runSave("SavePresenceStatuses", &g, {-157}, [&g](TSQLConnection& c, Transaction& t) {
        return writes<PresenceStatuses, ServerProperties>(c, t, g);
    });
}

// ---- The cross-reference ----

void DumpLinks(const TSQLEnvironment& environment, const TQDXStaticDetails& graph) {
    // Saves walking the whole graph when no one listens. The handler that TQDXSQLMaster installs
    // is always there, so for its loads the lines are made and RelayMessage drops them if
    // OnProgress is not set.
    if (!environment.OnMessage)
        return;
    const auto say = [&](const std::string& line) { environment.SendMessage(line); };
    const auto object = [&](const std::string& ref, const std::string& name, const std::string& description) {
        std::string line = ref;
        // Pads a short reference so that the names line up: "123" gets seven blanks. A longer
        // reference is not cut, since resize would shorten it without this test.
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
        // A link may have no skill, for instance after a load in which a table failed; it then
        // gives no line.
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
    // The same links seen from the other side, through the pointer lists of the skill. A pair that
    // appears here but not in the two sections above, or the reverse, shows that the two
    // directions disagree.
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
        // Filters is followed without a test, so each queue must have its list, even if it is
        // empty. The filters get no line of their own; their items are listed directly under the
        // queue.
        for (const auto& filter : *queue->Filters)
            for (const auto& item : filter->Items)
                object(item->ItemRef, item->FilterData, item->RouteTag);
        close();
    }
    say(" Queues vs OutOfHourdetails");
    for (const auto& queue : graph.Queues) {
        object(queue->QueueRef, queue->QueueName, queue->QueueType);
        // BreakHours is needed on every queue in the same way; a queue without entries shows just
        // its own line and the closing rule.
        for (const auto& entry : *queue->BreakHours)
            object(entry->BHRef, entry->DayDesc, entry->EntryType);
        close();
    }
}

} // namespace admin
