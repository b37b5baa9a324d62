// The loaders and writers of the default and site details, the queues, the skills and their links,
// the users and their options, and the DDI and CLI numbers, on the conventions of the SQL layer
// (admin/sql_layer.h): each takes a connection, a graph and an out Failed flag.
//
// A routine finds its list in the graph by the graph's class; a graph that does not take part in a
// routine is left alone, with Failed true.
#pragma once

#include "admin/sql/sql_layer.h"
#include "admin/tables/config_graphs.h"

namespace admin {

// The members of a graph that these tables fill; built from any of the five graphs.
struct GraphTables {
    enum class Kind { Full, Web, Voice, AppQueue, Console };
    GraphTables(TQDXStaticDetails& g);
    GraphTables(TWebStaticDetails& g);
    GraphTables(TSQRStaticDetails& g);
    GraphTables(TAQStaticDetails& g);
    GraphTables(TCnslStaticDetails& g);

    Kind kind;
    TQDXDefaultDetails* DefaultDetails;
    TQDXSiteDetails* SiteDetails; // the full graph's only
    TQDXQueueList* Queues;
    TQDXSkillList* Skills;
    TQDXAgentList* Agents;
    TQDXDDINumbersList* DDINumbers;
    TQDXCLINumbersList* CLINumbers;
};

// Default_Details: every graph loads it; the application-queue graph does not write it. The
// writer sets Offer_Delay 1, Music_On_Hold "N" and an empty redirection's type "RNONE" in the
// record itself.
void ReadDefaultDetails(TSQLConnection& connection, GraphTables graph, bool& Failed);
void WriteDefaultDetails(TSQLConnection& connection, GraphTables graph, bool& Failed);
// Site_Details of the full graph.
void ReadSiteDetails(TSQLConnection& connection, GraphTables graph, bool& Failed);
void WriteSiteDetails(TSQLConnection& connection, GraphTables graph, bool& Failed);

// Queue_Details. The writer updates the queues the context lists in ChangedQueues (a reference no
// queue carries any more is passed over); unless ChangedQueuesOnly, it inserts the queues without
// a row and deletes the rows without a queue. Every queue it writes gets InService "Y" and
// IdleTime 0. All in one transaction. The lists of the data-layer services of the other programs
// call the same two ChangedQueueRefs and QueueSetUnchanged.
void ReadQueueDetails(TSQLConnection& connection, GraphTables graph, bool& Failed);
void WriteQueueDetailsII(TSQLConnection& connection, GraphTables graph, bool& Failed);

// Skill_Details, Queue_Skills, Agent_Skills. The link loaders need the queues, agents and skills
// loaded; a link row naming one that is missing is dropped. Skills are written with priority 1.
// The agent links are not read or written for the voice graph.
void ReadSkillDetails(TSQLConnection& connection, GraphTables graph, bool& Failed);
void WriteSkillDetails(TSQLConnection& connection, GraphTables graph, bool& Failed);
void ReadQueueSkills(TSQLConnection& connection, GraphTables graph, bool& Failed);
void WriteQueueSkills(TSQLConnection& connection, GraphTables graph, bool& Failed);
void ReadAgentSkills(TSQLConnection& connection, GraphTables graph, bool& Failed);
void WriteAgentSkills(TSQLConnection& connection, GraphTables graph, bool& Failed);

// agent_details and Agent_Options. Login names are upper-cased when read and written, users are
// written with Information_Level 1; every user gets an options row. The writers leave the voice
// graph alone.
void ReadAgentDetails(TSQLConnection& connection, GraphTables graph, bool& Failed);
void WriteAgentDetails(TSQLConnection& connection, GraphTables graph, bool& Failed);
void ReadAgentOptions(TSQLConnection& connection, GraphTables graph, bool& Failed);
void WriteAgentOptions(TSQLConnection& connection, GraphTables graph, bool& Failed);
// Agent_Forwarding: the users' four default forwarding entries, one row of Forward_Type "DEF" for
// each entry with a destination type, its Forward_Redirection_Type "FWDBY" (busy), "FWDIM"
// (immediate), "FWDNA" (no answer) or "FWDNL" (not logged in). The writer replaces the "DEF" rows
// only and leaves the voice graph alone.
void ReadAgentForwarding(TSQLConnection& connection, GraphTables graph, bool& Failed);
void WriteAgentForwarding(TSQLConnection& connection, GraphTables graph, bool& Failed);

// DDI_Numbers and CLI_Numbers.
void ReadDDINumbers(TSQLConnection& connection, GraphTables graph, bool& Failed);
void WriteDDINumbers(TSQLConnection& connection, GraphTables graph, bool& Failed);
void ReadCLINumbers(TSQLConnection& connection, GraphTables graph, bool& Failed);
void WriteCLINumbers(TSQLConnection& connection, GraphTables graph, bool& Failed);

} // namespace admin
