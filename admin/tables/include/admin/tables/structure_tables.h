// The loaders and writers of the directory groups (Directory_Groups, Directory_Group_Numbers,
// Directory_Group_Allocations), the console's pager groups (Page_Group), the directory structure
// (Directory_Regions, Directory_Branches, Directory_Branch_Queues, Directory_Depts and the
// departments' "DURL" rows of Environment_Properties), the icon sets and the job titles (their
// rows of Environment_Properties), on the conventions of the SQL layer (admin/sql_layer.h): each
// takes a connection, a graph and an out Failed flag. See docs/admin.md.
//
// A writer of the groups or the structure deletes only the rows its loader took in (or that it
// writes), so the group numbers of other numbers, the allocations of missing users or routes and
// the branch queues of missing queues stay in their tables through a save.
//
// The group-number loader serves the main loop every 64 rows or 16 ms, drives the load-progress
// form of the context and stops when it is cancelled (Failed stays true). Main thread only.
#pragma once

#include "admin/sql/sql_layer.h"
#include "admin/tables/config_graphs.h"

namespace admin {

// The members of a graph the group and allocation tables fill: the full or the console graph.
struct DirectoryGroupGraph {
    DirectoryGroupGraph(TQDXStaticDetails& g)
        : DirectoryGroups(g.DirectoryGroups), Agents(g.Agents), Queues(g.Queues) {}
    DirectoryGroupGraph(TCnslStaticDetails& g)
        : DirectoryGroups(g.DirectoryGroups), Agents(g.Agents), Queues(g.Queues) {}

    TDirectoryGroupList& DirectoryGroups;
    TQDXAgentList& Agents;
    TQDXQueueList& Queues;
};

// ---- Directory groups and page groups ----

void ReadPagerGroupDetails(TSQLConnection& connection, TCnslStaticDetails& graph, bool& Failed);
void WritePagerGroupDetails(TSQLConnection& connection, TCnslStaticDetails& graph, bool& Failed);
// DefaultGroup becomes the last group named "Default" with an empty type.
void ReadDirectoryGroups(TSQLConnection& connection, DirectoryGroupGraph graph, bool& Failed);
// Written from the full graph only.
void WriteDirectoryGroups(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
// The internal numbers of internal contacts in the loaded groups; needs the groups, the contacts
// and their numbers loaded.
void ReadDirectoryGroupNumbers(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
// The entries whose contact is still in the internal contact list.
void WriteDirectoryGroupNumbers(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
// The console users' allocations and the routes'; needs the groups, the users and the queues
// with their filters loaded.
void ReadDirectoryGroupAllocations(TSQLConnection& connection, DirectoryGroupGraph graph, bool& Failed);
void WriteDirectoryGroupAllocations(TSQLConnection& connection, DirectoryGroupGraph graph, bool& Failed);

// ---- Directory structure ----

// Loading twice updates the entries of the same references.
void ReadDirectoryRegions(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
void WriteDirectoryRegions(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
// The branches and the queues serving them; needs the queues loaded.
void ReadDirectoryBranches(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
void WriteDirectoryBranches(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
// The departments and their addresses.
void ReadDirectoryDepartments(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
void WriteDirectoryDepartments(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);

// ---- Icon sets and job titles ----

// The default set's rows ("DISET" and its icons) and the normal sets'; the default set is marked
// IsDefault, wherever its reference sorts.
void ReadDirectoryIconSets(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
// Rewrites the normal sets' rows; the default set's rows are never written or deleted.
void WriteDirectoryIconsets(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
void ReadDirectoryJobTitles(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
void WriteDirectoryJobTitles(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);

} // namespace admin
