// The directory servers that the directory sync service copies contacts from, as the
// administration program holds them: each source with its properties, field mappings and rules,
// each rule with its filter items and directory groups. The six tables and the codes stored in
// them are shared with the sync service. Keys compare without letter case. Every list owns its
// entries. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "admin/tables/keyed_list.h"

namespace admin {

class TLDAPSourceMapping : public TObject {
public:
    std::string SourceRef, MappingRef, MappingDescription, SourceTable, SourceProperty, DestinationTable,
        DestinationProperty, DefaultValue;
    // "R" read, "W" write, "B" both.
    std::string DirectionType = "R";
};
class TLDAPSourceMappingList : public TOwningKeyedList<TLDAPSourceMapping> {
public:
    // The first mapping whose DestinationProperty equals the name exactly; -1 when none.
    int IndexOfDestinationProperty(std::string_view name) const;
};

class TLDAPSourceProperties : public TObject {
public:
    std::string SourceRef, PropertyName, PropertyData;
};
class TLDAPSourcePropertiesList : public TOwningKeyedList<TLDAPSourceProperties> {
public:
    // The key of a property: the source padded with "#" to 9, the upper-cased name padded to 50.
    static std::string KeyOf(std::string_view sourceRef, std::string_view name);
    // The value of the source's property of that name (any letter case); empty when none.
    std::string GetProperty(std::string_view sourceRef, std::string_view name) const;
    // Sets that value and answers the entry's index; -1, adding nothing, when there is none.
    int SetProperty(std::string_view sourceRef, std::string_view name, std::string_view value);
};

class TLDAPRuleGroups : public TObject {
public:
    std::string SourceRef, RuleRef, DirectoryGroupRef;
};
class TLDAPRuleGroupsList : public TOwningKeyedList<TLDAPRuleGroups> {
public:
    static std::string KeyOf(std::string_view sourceRef, std::string_view ruleRef, std::string_view groupRef);
    // The first link whose trimmed DirectoryGroupRef equals the trimmed ref; -1 when none.
    int IndexOfRuleGroup(std::string_view groupRef) const;
};

class TLDAPRuleItems : public TObject {
public:
    std::string SourceRef, RuleRef;
    int32_t RuleSeq = 0;
    std::string PropertyName, PropertyValue, RuleOperator;
};
// Keyed by source, rule and the decimal text of RuleSeq, so item 10 sorts before item 2.
class TLDAPRuleItemsList : public TOwningKeyedList<TLDAPRuleItems> {
public:
    static std::string KeyOf(std::string_view sourceRef, std::string_view ruleRef, int32_t ruleSeq);
};

class TLDAPRuleHeader : public TObject {
public:
    std::string SourceRef, RuleRef, RuleName;
    // "I" internal, "E" external contacts.
    std::string ContactType = "I";
    std::string BLFInd = "Y";
    TLDAPRuleGroupsList RuleGroups;
    TLDAPRuleItemsList RuleItems;
};
class TLDAPRulesList : public TOwningKeyedList<TLDAPRuleHeader> {};

class TLDAPScheduler : public TObject {
public:
    std::string SourceRef, SourceDescription;
    // "R" read, "W" write, "B" both.
    std::string DataAccess = "R";
    std::string Active = "Y";
    TLDAPSourceMappingList Mappings;
    TLDAPSourcePropertiesList Properties;
    TLDAPRulesList Rules;
};
class TLDAPSchedulerList : public TOwningKeyedList<TLDAPScheduler> {};

// The properties a new source starts with, in this order. "HOST_PORT" stays "389": the sync
// service reads it; the set-up editor warns when a plain bind is configured on it.
struct LDAPPropertyDefault {
    const char* name;
    const char* value;
};
inline constexpr LDAPPropertyDefault kLDAPSourceDefaults[] = {
    {"HOST_NAME", ""},
    {"PLATFORM", "IP"},
    {"HOST_PORT", "389"},
    {"PROTOCOL_VERSION", "3"},
    {"USER_DN", ""},
    {"PASSWORD", ""},
    {"BASE_DN", ""},
    {"OBJECT_CLASS", "contact"},
    {"SEARCH_SCOPE", ""},
    {"MONITOR_NOTIFICATIONS", "YES"},
    {"SCHEDULE_START", ""},
    {"SCHEDULE_TYPE", "D"},
    {"SCHEDULE_DURATION", "1"},
    {"AUTO_SYNCH_STARTUP", "YES"},
    {"AUTO_SYNCH_RECONNECT", "YES"},
    {"SEARCH_TIMEOUT", "0"},
    {"UNIQUE_PROPERTY", "[NATIVE]"},
    {"SYNCH_TYPE_CREATE", "YES"},
    {"SYNCH_TYPE_DELETE", "YES"},
    {"SYNCH_TYPE_MODIFY", "YES"},
    {"PAGE_SIZE", "100"},
    {"INTERNAL_SOURCE_NUMBER_FORMAT", "A"},
    {"REFERRAL_CHASING", "NO"},
};

// Adds the properties above to `source`, under its SourceRef.
void AddDefaultProperties(TLDAPScheduler& source);

} // namespace admin
