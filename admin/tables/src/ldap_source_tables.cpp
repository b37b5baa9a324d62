#include "admin/tables/ldap_source_tables.h"

#include "table_writes.h"

namespace admin {

using platform::db::Row;
using platform::db::Value;

namespace ldap_tables {

using table_writes::cut;
using table_writes::trimmed;
using table_writes::trimmedCut;
using table_writes::writeOf;

TLDAPRuleHeader* findRule(TQDXStaticDetails& graph, std::string_view sourceRef, std::string_view ruleRef) {
    TLDAPScheduler* source = graph.LDAPSources.ByKey(sourceRef);
    return source ? source->Rules.ByKey(ruleRef) : nullptr;
}

// Every rule of every source, in list order.
template <class F> void forEachRule(const TQDXStaticDetails& graph, const F& f) {
    for (int s = 0; s < graph.LDAPSources.Count(); ++s) {
        const TLDAPRulesList& rules = graph.LDAPSources.Items(s)->Rules;
        for (int r = 0; r < rules.Count(); ++r)
            f(*rules.Items(r));
    }
}

} // namespace ldap_tables

using ldap_tables::trimmedCut;

void ReadLDAPSourceHeader(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    RunTableLoader(
        connection, "Loading LDAP Source Header Details ", "select * from Ext_Source_Header", {},
        [&](const Row& row) {
            auto source = std::make_unique<TLDAPScheduler>();
            source->SourceRef = trimmedCut(row["Source_Unique_Ref"], 9);
            source->SourceDescription = trimmedCut(row["Source_Description"]);
            source->DataAccess = trimmedCut(row["Source_Data_Access"], 1);
            source->Active = trimmedCut(row["Source_Active"], 1);
            const std::string key = source->SourceRef;
            graph.LDAPSources.Add(key, std::move(source));
        },
        Failed);
}

void ReadLDAPSourceMapping(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    using ldap_tables::cut;
    RunTableLoader(
        connection, "Loading Load LDAP Source Mapping Details ", "select * from Ext_Source_Mapping", {},
        [&](const Row& row) {
            auto m = std::make_unique<TLDAPSourceMapping>();
            m->SourceRef = cut(row["Source_Unique_Ref"], 9);
            m->MappingRef = cut(row["Source_Mapping_Unique_Ref"], 9);
            m->MappingDescription = cut(row["Source_Mapping_Description"]);
            m->SourceTable = cut(row["Source_Table"]);
            m->SourceProperty = cut(row["Source_Property"]);
            m->DestinationTable = cut(row["Destination_Table"]);
            m->DestinationProperty = cut(row["Destination_Property"]);
            m->DefaultValue = cut(row["Default_Value"]);
            m->DirectionType = cut(row["Direction_Type"], 1);
            TLDAPScheduler* source = graph.LDAPSources.ByKey(m->SourceRef);
            if (source == nullptr)
                return;
            const std::string key = m->MappingRef;
            source->Mappings.Add(key, std::move(m));
        },
        Failed);
}

void ReadLDAPSourceProperties(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    RunTableLoader(
        connection, "Loading LDAP Source Properties ", "select * from Ext_Source_Properties", {},
        [&](const Row& row) {
            auto p = std::make_unique<TLDAPSourceProperties>();
            p->SourceRef = trimmedCut(row["Source_Unique_Ref"]);
            p->PropertyName = trimmedCut(row["Property_Name"]);
            p->PropertyData = trimmedCut(row["Property_Data"]);
            TLDAPScheduler* source = graph.LDAPSources.ByKey(p->SourceRef);
            if (source == nullptr)
                return;
            const std::string key = TLDAPSourcePropertiesList::KeyOf(p->SourceRef, p->PropertyName);
            source->Properties.Add(key, std::move(p));
        },
        Failed);
}

void ReadLDAPRuleHeader(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    RunTableLoader(
        connection, "Loading LDAP Rules Header ", "select * from Ext_Source_Rule_Header", {},
        [&](const Row& row) {
            TLDAPScheduler* source = graph.LDAPSources.ByKey(trimmedCut(row["Source_Unique_Ref"]));
            if (source == nullptr)
                return;
            auto rule = std::make_unique<TLDAPRuleHeader>();
            rule->SourceRef = trimmedCut(row["Source_Unique_Ref"], 9);
            rule->RuleRef = trimmedCut(row["Source_Rule_Unique_Ref"], 9);
            rule->RuleName = trimmedCut(row["Rule_Name"]);
            rule->ContactType = trimmedCut(row["Contact_Type"]);
            rule->BLFInd = trimmedCut(row["BLF_Ind"], 1);
            const std::string key = rule->RuleRef;
            source->Rules.Add(key, std::move(rule));
        },
        Failed);
}

void ReadLDAPRuleGroups(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    RunTableLoader(
        connection, "Loading LDAP Rule Groups ", "select * from Ext_Source_Rule_Group", {},
        [&](const Row& row) {
            auto g = std::make_unique<TLDAPRuleGroups>();
            g->SourceRef = trimmedCut(row["Source_Unique_Ref"], 9);
            g->RuleRef = trimmedCut(row["Source_Rule_Unique_Ref"], 9);
            g->DirectoryGroupRef = trimmedCut(row["Directory_Group_Unique_Ref"], 9);
            TLDAPRuleHeader* rule = ldap_tables::findRule(graph, g->SourceRef, g->RuleRef);
            if (rule == nullptr)
                return;
            const std::string key =
                TLDAPRuleGroupsList::KeyOf(g->SourceRef, g->RuleRef, g->DirectoryGroupRef);
            rule->RuleGroups.Add(key, std::move(g));
        },
        Failed);
}

void ReadLDAPRuleItems(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    RunTableLoader(
        connection, "Loading LDAP Rule Items ", "select * from Ext_Source_Rule_Items", {},
        [&](const Row& row) {
            auto item = std::make_unique<TLDAPRuleItems>();
            item->SourceRef = trimmedCut(row["Source_Unique_Ref"], 9);
            item->RuleRef = trimmedCut(row["Source_Rule_Unique_Ref"], 9);
            item->RuleSeq = IntegerColumn(row["Rule_Seq"]);
            item->PropertyName = trimmedCut(row["Property_Name"]);
            item->PropertyValue = trimmedCut(row["Property_Value"]);
            item->RuleOperator = trimmedCut(row["Rule_Operator"]);
            TLDAPRuleHeader* rule = ldap_tables::findRule(graph, item->SourceRef, item->RuleRef);
            if (rule == nullptr)
                return;
            const std::string key = TLDAPRuleItemsList::KeyOf(item->SourceRef, item->RuleRef, item->RuleSeq);
            rule->RuleItems.Add(key, std::move(item));
        },
        Failed);
}

using ldap_tables::trimmed;

void WriteLDAPSourceHeader(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    TableWrite write = ldap_tables::writeOf(
        "WriteLDAPSourceHeader", "Writing LDAP Source Header Details ", "Ext_Source_Header",
        "Source_Unique_Ref,Source_Description,Source_Data_Access,Source_Active", 4);
    for (int i = 0; i < graph.LDAPSources.Count(); ++i) {
        const TLDAPScheduler& s = *graph.LDAPSources.Items(i);
        write.rows.push_back(
            {trimmed(s.SourceRef), trimmed(s.SourceDescription), trimmed(s.DataAccess), trimmed(s.Active)});
    }
    RunTableWriter(connection, write, Failed);
}

void WriteLDAPSourceMapping(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    TableWrite write = ldap_tables::writeOf(
        "WriteLDAPSourceMapping", "Writing LDAP Source Mapping Details ", "Ext_Source_Mapping",
        "Source_Unique_Ref,Source_Mapping_Unique_Ref,Source_Mapping_Description,Source_Table,Source_Property,"
        "Destination_Table,Destination_Property,Default_Value,Direction_Type",
        9);
    for (int i = 0; i < graph.LDAPSources.Count(); ++i) {
        const TLDAPSourceMappingList& mappings = graph.LDAPSources.Items(i)->Mappings;
        for (int j = 0; j < mappings.Count(); ++j) {
            const TLDAPSourceMapping& m = *mappings.Items(j);
            write.rows.push_back({trimmed(m.SourceRef), trimmed(m.MappingRef), trimmed(m.MappingDescription),
                                  trimmed(m.SourceTable), trimmed(m.SourceProperty),
                                  trimmed(m.DestinationTable), trimmed(m.DestinationProperty),
                                  trimmed(m.DefaultValue), trimmed(m.DirectionType)});
        }
    }
    RunTableWriter(connection, write, Failed);
}

void WriteLDAPSourceProperties(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    TableWrite write =
        ldap_tables::writeOf("WriteLDAPSourceProperties", "Writing LDAP Source Properties Details ",
                             "Ext_Source_Properties", "Source_Unique_Ref,Property_Name,Property_Data", 3);
    for (int i = 0; i < graph.LDAPSources.Count(); ++i) {
        const TLDAPSourcePropertiesList& properties = graph.LDAPSources.Items(i)->Properties;
        for (int j = 0; j < properties.Count(); ++j) {
            const TLDAPSourceProperties& p = *properties.Items(j);
            write.rows.push_back({trimmed(p.SourceRef), trimmed(p.PropertyName), trimmed(p.PropertyData)});
        }
    }
    RunTableWriter(connection, write, Failed);
}

void WriteLDAPRuleHeader(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    TableWrite write = ldap_tables::writeOf(
        "WriteLDAPRuleHeader", "Writing LDAP Rule Header Details ", "Ext_Source_Rule_Header",
        "Source_Unique_Ref,Source_Rule_Unique_Ref,Rule_Name,Contact_Type,BLF_Ind", 5);
    ldap_tables::forEachRule(graph, [&](const TLDAPRuleHeader& r) {
        write.rows.push_back({trimmed(r.SourceRef), trimmed(r.RuleRef), trimmed(r.RuleName),
                              trimmed(r.ContactType), trimmed(r.BLFInd)});
    });
    RunTableWriter(connection, write, Failed);
}

void WriteLDAPRuleGroups(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    TableWrite write = ldap_tables::writeOf(
        "WriteLDAPRuleGroups", "Writing LDAP Rule Group Details ", "Ext_Source_Rule_Group",
        "Source_Unique_Ref,Source_Rule_Unique_Ref,Directory_Group_Unique_Ref", 3);
    ldap_tables::forEachRule(graph, [&](const TLDAPRuleHeader& r) {
        for (int i = 0; i < r.RuleGroups.Count(); ++i) {
            const TLDAPRuleGroups& g = *r.RuleGroups.Items(i);
            write.rows.push_back({trimmed(g.SourceRef), trimmed(g.RuleRef), trimmed(g.DirectoryGroupRef)});
        }
    });
    RunTableWriter(connection, write, Failed);
}

void WriteLDAPRuleItems(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    TableWrite write =
        ldap_tables::writeOf("WriteLDAPRuleItems", "Writing LDAP Rule Item Details ", "Ext_Source_Rule_Items",
                             "Source_Unique_Ref,Source_Rule_Unique_Ref,Rule_Seq,Property_Name,"
                             "Property_Value,Rule_Operator",
                             6);
    ldap_tables::forEachRule(graph, [&](const TLDAPRuleHeader& r) {
        for (int i = 0; i < r.RuleItems.Count(); ++i) {
            const TLDAPRuleItems& it = *r.RuleItems.Items(i);
            write.rows.push_back({trimmed(it.SourceRef), trimmed(it.RuleRef), it.RuleSeq,
                                  trimmed(it.PropertyName), trimmed(it.PropertyValue),
                                  trimmed(it.RuleOperator)});
        }
    });
    RunTableWriter(connection, write, Failed);
}

} // namespace admin
