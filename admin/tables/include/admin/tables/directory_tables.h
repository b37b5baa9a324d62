// The loaders and writers of the directory contacts (Contact_Header, Contact_Info,
// Contact_Numbers), their properties and items (Contact_Properties, Contact_Items), the
// environment properties (Environment_Properties: the message and presence servers, the Topic
// URL, the console users' contact options) and the resource groups with their devices
// (Resource_Groups, Main_Device_Group_List), on the conventions of the SQL layer
// (admin/sql_layer.h): each takes a connection, a graph and an out Failed flag.
//
// A writer deletes only the rows its loader takes in, so rows the program does not read survive a
// save: the header rows of synchronised contacts and of contacts of another type, with the
// numbers, items and information rows of the latter; the information rows of external contacts;
// the Topic URL row in a user save; devices of another kind or of an unknown group.
//
// The contact loaders serve the main loop (EventLoop::processPendingOnce) every 64 rows or 16 ms,
// drive the load-progress form of the context while there is one, and stop when it is cancelled
// (Failed stays true). Main thread only.
#pragma once

#include "admin/sql/sql_layer.h"
#include "admin/tables/config_graphs.h"

namespace admin {

// ---- Contacts ----

// Contact_Header, then the information rows of the internal contacts. A header of a type other
// than "INTNL" or "EXTNL" (exactly) is not taken in.
void ReadContactDetails(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
// Rewrites the headers whose Source_Unique_ID is empty, blank or NULL, and the information rows
// of the internal contacts, in one transaction.
void WriteContactDetails(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
// Contact_Numbers of the loaded contacts; rebuilds the graph's InternalNumberIndex.
void ReadContactNumbers(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
// Every number of an internal contact; the non-empty numbers of an external one.
void WriteContactNumbers(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);

// ---- Contact properties and items ----

void ReadContactProperties(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
void WriteContactProperties(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
// The items of the loaded contacts whose property exists; the keyword items (the property named
// "Keyword" in any letter case) and the alternate names, departments and contacts go to their
// own lists. Needs the properties and the contacts loaded.
void ReadContactItems(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
void WriteContactItems(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);

// ---- Environment properties ----

// The message server ("XMLMSGSRV"), presence server ("PSTATUSRV") and Topic URL ("TOPIC") rows
// into their three lists, and back.
void ReadEnvironmentProperties(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
void WriteEnvironmentProperties(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
// The five contact options of the console users ("CNSLA" rows other than the Topic URL), and back.
void ReadAgentContactOptions(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
// The same into any graph's users (the console graph's).
void ReadUserContactOptions(TSQLConnection& connection, TQDXAgentList& users, bool& Failed);
void WriteAgentContactOptions(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);

// The option names of the console users' contact options, in the order they are written.
inline constexpr const char* kContactOptionNames[] = {
    "Allow Internal Contact Additions", "Allow External Contact Additions", "Allow Contact Deletions",
    "Allow Contact Amendments", "Allow Presence Status Amendments"};

// ---- Resource groups and devices ----

// The members of a graph the group tables fill; built from any of the five graphs.
struct ResourceGroupGraph {
    ResourceGroupGraph(TQDXStaticDetails& g)
        : DefaultDetails(g.DefaultDetails), ResourceGroups(g.ResourceGroups) {}
    ResourceGroupGraph(TWebStaticDetails& g)
        : DefaultDetails(g.DefaultDetails), ResourceGroups(g.ResourceGroups), Web(true) {}
    ResourceGroupGraph(TSQRStaticDetails& g)
        : DefaultDetails(g.DefaultDetails), ResourceGroups(g.ResourceGroups) {}
    ResourceGroupGraph(TAQStaticDetails& g)
        : DefaultDetails(g.DefaultDetails), ResourceGroups(g.ResourceGroups) {}
    ResourceGroupGraph(TCnslStaticDetails& g)
        : DefaultDetails(g.DefaultDetails), ResourceGroups(g.ResourceGroups) {}

    TQDXDefaultDetails& DefaultDetails;
    TResourceGroupList& ResourceGroups;
    bool Web = false;
};

// Resource_Groups; DefaultGroup becomes the last group whose reference is the default details'
// Resource_Group_Unique, or the first group loaded when none is.
void ReadResourceGroups(TSQLConnection& connection, ResourceGroupGraph graph, bool& Failed);
// Every graph but the web graph.
void WriteResourceGroups(TSQLConnection& connection, ResourceGroupGraph graph, bool& Failed);
// The devices of the seven kinds of every group; the devices without a group go to DefaultGroup.
void ReadHuntGroupDetails(TSQLConnection& connection, ResourceGroupGraph graph, bool& Failed);
// Rewrites the devices the loader takes in: those of the seven kinds whose group is in
// Resource_Groups, and those without a group while there is any group.
void WriteHuntGroupDetails(TSQLConnection& connection, ResourceGroupGraph graph, bool& Failed);

} // namespace admin
