#include "admin/tables/ldap_sources.h"

#include <memory>

#include "admin/base/gen_proc.h"
#include "admin/tables/config_graphs.h"
#include "platform/text.h"

namespace admin {

int TLDAPSourceMappingList::IndexOfDestinationProperty(std::string_view name) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->DestinationProperty == name)
            return i;
    return -1;
}

std::string TLDAPSourcePropertiesList::KeyOf(std::string_view sourceRef, std::string_view name) {
    return PadRightWithChar(sourceRef, 9, '#') + PadRightWithChar(platform::upperCase(name), 50, '#');
}

std::string TLDAPSourcePropertiesList::GetProperty(std::string_view sourceRef, std::string_view name) const {
    const TLDAPSourceProperties* p = ByKey(KeyOf(sourceRef, name));
    return p ? p->PropertyData : std::string();
}

int TLDAPSourcePropertiesList::SetProperty(std::string_view sourceRef, std::string_view name,
                                           std::string_view value) {
    const int i = Find(KeyOf(sourceRef, name));
    if (i >= 0)
        Items(i)->PropertyData = std::string(value);
    return i;
}

std::string TLDAPRuleGroupsList::KeyOf(std::string_view sourceRef, std::string_view ruleRef,
                                       std::string_view groupRef) {
    return PadRightWithChar(sourceRef, 9, '#') + PadRightWithChar(ruleRef, 9, '#') +
           PadRightWithChar(groupRef, 9, '#');
}

int TLDAPRuleGroupsList::IndexOfRuleGroup(std::string_view groupRef) const {
    for (int i = 0; i < Count(); ++i)
        if (TrimText(Items(i)->DirectoryGroupRef) == TrimText(groupRef))
            return i;
    return -1;
}

std::string TLDAPRuleItemsList::KeyOf(std::string_view sourceRef, std::string_view ruleRef, int32_t ruleSeq) {
    return PadRightWithChar(sourceRef, 9, '#') + PadRightWithChar(ruleRef, 9, '#') +
           PadRightWithChar(std::to_string(ruleSeq), 9, '#');
}

void AddDefaultProperties(TLDAPScheduler& source) {
    for (const LDAPPropertyDefault& d : kLDAPSourceDefaults) {
        auto p = std::make_unique<TLDAPSourceProperties>();
        p->SourceRef = source.SourceRef;
        p->PropertyName = d.name;
        p->PropertyData = d.value;
        const std::string key = TLDAPSourcePropertiesList::KeyOf(p->SourceRef, p->PropertyName);
        source.Properties.Add(key, std::move(p));
    }
}

} // namespace admin
