// The loaders and writers of the reason codes, the queue and user filters, the business hours and
// their breaks, the queue overflows and in-queue messages, the break-hours and skill templates and
// the completion codes and groups, on the conventions of the SQL layer (admin/sql_layer.h): each
// takes a connection, a graph and an out Failed flag, and a graph that does not take part in a
// routine is left alone with Failed true (the business-hours loaders answer false for it).
//
// The writers of tables that a save changes together (queue and user filters with their items,
// out-of-hours entries with their breaks, each kind of template with its items, the completion
// groups, codes and assignments) take the save's transaction instead of making their own: each
// runs inside it under a savepoint and commits nothing, so the SQL master commits the save or
// rolls it back whole, and a table never goes without the rows of the one that goes with it.
//
// Statements that run once per owner in the tables' description (per queue, user, filter, entry
// or template) read the table once and hand each row to the owners whose reference, as stored,
// the row names: the same rows in the same order, in one round trip.
#pragma once

#include <string>

#include "admin/tables/config_tables.h"

namespace admin {

// The members of a graph that these tables fill; built from any of the five graphs. A list the
// graph does not have is nullptr.
struct RuleTables {
    RuleTables(TQDXStaticDetails& g);
    RuleTables(TWebStaticDetails& g);
    RuleTables(TSQRStaticDetails& g);
    RuleTables(TAQStaticDetails& g);
    RuleTables(TCnslStaticDetails& g);

    GraphTables::Kind kind;
    TQDXDefaultDetails* DefaultDetails;
    TQDXQueueList* Queues;
    TQDXAgentList* Agents;
    TQDXReasonCodeList *ANRReasonCodes = nullptr, *QFLReasonCodes = nullptr, *AETReasonCodes = nullptr,
                       *CETReasonCodes = nullptr, *CLTReasonCodes = nullptr, *BreakReasonCodes = nullptr,
                       *CompletionCodes = nullptr;
    TCompletionCodeGroupList* CompletionGroups = nullptr;
    TBreakHoursTemplatesList* BreakHoursTemplates = nullptr;
    TSkillTemplateList* SkillTemplates = nullptr;
    // The type of the graph's templates: "CALL", "DATA", or empty for a graph without templates.
    std::string TemplateType;
    TSQRList* InQueueMessages = nullptr;
};

// ---- Reason_Codes ----

// The codes of one type each: cut to width, Code upper-cased, ReasonType the routine's type.
// ANR, AET, CET and CLT of the full graph; QFL of every graph; OOT of all but the
// application-queue graph.
void ReadANRdyEvents(TSQLConnection& connection, RuleTables graph, bool& Failed);
void ReadQFLEvents(TSQLConnection& connection, RuleTables graph, bool& Failed);
void ReadAgentEvents(TSQLConnection& connection, RuleTables graph, bool& Failed);
void ReadCallEvents(TSQLConnection& connection, RuleTables graph, bool& Failed);
void ReadCLTReasonCodes(TSQLConnection& connection, RuleTables graph, bool& Failed);
void ReadBReasonEvents(TSQLConnection& connection, RuleTables graph, bool& Failed);
// Each replaces the rows of its own type only.
void WriteANRdyEvents(TSQLConnection& connection, RuleTables graph, bool& Failed);
void WriteBReasonEvents(TSQLConnection& connection, RuleTables graph, bool& Failed);

// ---- Queue_Filters and Queue_Filter_Items, every graph ----

// Filters and items of the queues, then of the users; Salutation trimmed.
void ReadFilterDetails(TSQLConnection& connection, RuleTables graph, bool& Failed);
void ReadFilterItemDetails(TSQLConnection& connection, RuleTables graph, bool& Failed);
void ReadAgentFilterDetails(TSQLConnection& connection, RuleTables graph, bool& Failed);
void ReadAgentFilterItemDetails(TSQLConnection& connection, RuleTables graph, bool& Failed);
// The queue writers empty their tables (the users' rows included) and write the queues' rows; the
// user writers then add the users' rows. Filter_Seq and Item_Seq are the positions from 0; a
// Filter_Priority outside 1 to Default_Filter_Priority is written as Default_Filter_Priority.
void WriteFilterDetails(TSQLConnection& connection, platform::db::Transaction& transaction, RuleTables graph,
                        bool& Failed);
void WriteFilterItemDetails(TSQLConnection& connection, platform::db::Transaction& transaction,
                            RuleTables graph, bool& Failed);
void WriteAgentFilterDetails(TSQLConnection& connection, platform::db::Transaction& transaction,
                             RuleTables graph, bool& Failed);
void WriteAgentFilterItemDetails(TSQLConnection& connection, platform::db::Transaction& transaction,
                                 RuleTables graph, bool& Failed);

// ---- Out_Of_Hours and Out_Of_Hours_Details: full, web, console and voice graphs ----

void ReadOutOfHour(TSQLConnection& connection, RuleTables graph, bool& Failed);
void ReadOutOfHourDetails(TSQLConnection& connection, RuleTables graph, bool& Failed);
// The entries and breaks of the queues of type exactly "ACDQ", "AUTO", "INTRQ", "CONDQ" or
// "CNSLQ" are written. The rows of the graph's other queues, which are loaded but not written,
// stay as they are; every other row is replaced.
void WriteOutOfHour(TSQLConnection& connection, platform::db::Transaction& transaction, RuleTables graph,
                    bool& Failed);
void WriteOutOfHourDetails(TSQLConnection& connection, platform::db::Transaction& transaction,
                           RuleTables graph, bool& Failed);

// ---- Queue_Overflow_Details (every graph) and Queue_Messages (voice graph) ----

// The Night Service ("OFNSV") rows are neither loaded nor replaced: a save keeps them.
void ReadQueueOverflowDetails(TSQLConnection& connection, RuleTables graph, bool& Failed);
void WriteQueueOverflowDetails(TSQLConnection& connection, RuleTables graph, bool& Failed);
void ReadSQRDetails(TSQLConnection& connection, RuleTables graph, bool& Failed);
void WriteSQRDetails(TSQLConnection& connection, RuleTables graph, bool& Failed);

// ---- Break-hours and skill templates: "CALL" of the full and console graphs, "DATA" of the web
// graph; the rows of the other type stay ----

// A template or item already listed under the trimmed reference is refreshed in place.
void ReadBreakHoursTemplates(TSQLConnection& connection, RuleTables graph, bool& Failed);
void ReadBHTemplatesBreakDetails(TSQLConnection& connection, RuleTables graph, bool& Failed);
void WriteBreakHoursTemplates(TSQLConnection& connection, platform::db::Transaction& transaction,
                              RuleTables graph, bool& Failed);
void WriteBHTemplatesBreakDetails(TSQLConnection& connection, platform::db::Transaction& transaction,
                                  RuleTables graph, bool& Failed);
// Every template row makes a new template. The item writer replaces the items of the listed
// templates only.
void ReadSkillTemplates(TSQLConnection& connection, RuleTables graph, bool& Failed);
void ReadSkillTemplatesItems(TSQLConnection& connection, RuleTables graph, bool& Failed);
void WriteSkillTemplates(TSQLConnection& connection, platform::db::Transaction& transaction, RuleTables graph,
                         bool& Failed);
void WriteSkillTemplatesItems(TSQLConnection& connection, platform::db::Transaction& transaction,
                              RuleTables graph, bool& Failed);

// ---- Completion_Groups, the "CCT" rows of Reason_Codes, Completion_Codes: full graph ----

// Groups and codes already listed under the trimmed reference are refreshed in place; an
// assignment naming a group or code the graph lacks is dropped.
void ReadCompletionGroups(TSQLConnection& connection, RuleTables graph, bool& Failed);
void ReadCompletionCodes(TSQLConnection& connection, RuleTables graph, bool& Failed);
void ReadCompletionCodeGroups(TSQLConnection& connection, RuleTables graph, bool& Failed);
void WriteCompletionGroups(TSQLConnection& connection, platform::db::Transaction& transaction,
                           RuleTables graph, bool& Failed);
void WriteCompletionCodes(TSQLConnection& connection, platform::db::Transaction& transaction,
                          RuleTables graph, bool& Failed);
void WriteCompletionCodeGroups(TSQLConnection& connection, platform::db::Transaction& transaction,
                               RuleTables graph, bool& Failed);

} // namespace admin
