// The loaders and writers of the LDAP synchronisation sources: Ext_Source_Header,
// Ext_Source_Mapping, Ext_Source_Properties, Ext_Source_Rule_Header, Ext_Source_Rule_Group and
// Ext_Source_Rule_Items, which the directory sync service reads by the same columns. On the
// conventions of the SQL layer (admin/sql_layer.h): each takes a connection, the full graph and an
// out Failed flag. A record whose source (or rule) is not loaded is not taken in. Main thread only.
#pragma once

#include "admin/sql/sql_layer.h"
#include "admin/tables/config_graphs.h"

namespace admin {

// In the load's order: the headers first, then the mappings, properties, rules, their groups
// and their items.
void ReadLDAPSourceHeader(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
void ReadLDAPSourceMapping(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
void ReadLDAPSourceProperties(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
void ReadLDAPRuleHeader(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
void ReadLDAPRuleGroups(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
void ReadLDAPRuleItems(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);

// Each replaces every row of its table with the graph's records, texts trimmed.
void WriteLDAPSourceHeader(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
void WriteLDAPSourceMapping(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
void WriteLDAPSourceProperties(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
void WriteLDAPRuleHeader(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
void WriteLDAPRuleGroups(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
void WriteLDAPRuleItems(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);

} // namespace admin
