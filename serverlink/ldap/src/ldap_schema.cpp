// Reading the attribute names an object class allows from the directory's own schema.
#include "ldap_internal.h"

#include <algorithm>
#include <set>
#include <strings.h>

#include "platform/text.h"

namespace serverlink {

using namespace ldapimpl;

namespace {

std::string lower(const std::string& s) {
    return platform::lowerCase(s);
}

// Attribute names are compared without regard to case, so "CN" is not added after "cn".
bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return strcasecmp(n.c_str(), name.c_str()) == 0; });
}

// The list after `keyword`: "( a $ b )" or a single word; each new name is added once.
void collectList(const std::string& definition, const std::string& keyword, std::vector<std::string>& names) {
    size_t pos = definition.find(keyword);
    if (pos == std::string::npos)
        return;
    // Each keyword passed in ends with a blank, so this lands on the opening bracket or on the
    // first letter of a single word.
    size_t start = pos + keyword.size();
    std::string list;
    if (start < definition.size() && definition[start] == '(') {
        size_t end = definition.find(" )", start + 1);
        list = definition.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
    } else {
        size_t end = definition.find(' ', start);
        list = definition.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    size_t from = 0;
    for (;;) {
        // For "( cn $ sn )" the list is " cn $ sn": the first cut is at 3 and gives "cn", the next
        // piece starts at 5 and gives "sn", and no further cut ends the loop.
        size_t cut = list.find(" $", from);
        std::string name = list.substr(from, cut == std::string::npos ? std::string::npos : cut - from);
        std::replace(name.begin(), name.end(), '$', ' ');
        name = std::string(platform::trim(name));
        if (!name.empty() && !contains(names, name))
            names.push_back(name);
        if (cut == std::string::npos)
            break;
        from = cut + 2;
    }
}

// For SCHEMA_BOTH a class's optional names go in before its mandatory ones; collectList keeps the
// order and drops a name already there.
void collectByKind(const std::string& definition, int kind, std::vector<std::string>& names) {
    if (kind == SCHEMA_OPTIONAL || kind == SCHEMA_BOTH)
        TVelLDAP::GetOptionalAttributes(definition, names);
    if (kind == SCHEMA_MANDATORY || kind == SCHEMA_BOTH)
        TVelLDAP::GetMandatoryAttributes(definition, names);
}

std::string joinValues(LDAP* ld, LDAPMessage* entry, const char* attribute) {
    std::string text;
    struct berval** values = ldap_get_values_len(ld, entry, attribute);
    if (!values)
        return text;
    for (int i = 0; values[i]; ++i) {
        text.append(values[i]->bv_val, values[i]->bv_len);
        // The line end separates the values; FindClassData relies on it to stop at the end of one
        // definition.
        text += "\r\n";
    }
    ldap_value_free_len(values);
    return text;
}

} // namespace

// Returns the definition from its NAME to the end of its line, without what stands before the
// name, or an empty string if the class is not found. The quotes in the needle keep "person" from
// matching inside a longer class name.
std::string TVelLDAP::FindClassData(const std::string& text, const std::string& className) {
    std::string needle = lower("NAME '" + className + "'");
    std::string hay = lower(text);
    // The place found in the lower-cased copy is used on the original text, so lowering must keep
    // each byte at its position.
    size_t pos = hay.find(needle);
    if (pos == std::string::npos)
        return {};
    size_t end = text.find("\r\n", pos);
    return text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
}

void TVelLDAP::GetOptionalAttributes(const std::string& definition, std::vector<std::string>& names) {
    collectList(definition, " MAY ", names);
}

void TVelLDAP::GetMandatoryAttributes(const std::string& definition, std::vector<std::string>& names) {
    collectList(definition, " MUST ", names);
}

void TVelLDAP::GetAuxiliaryClasses(const std::string& definition, std::vector<std::string>& names) {
    collectList(definition, "AUX ", names);
    // Added even when there is no AUX list, so the caller's loop has an entry to stop at.
    names.emplace_back(); // end mark
}

std::string TVelLDAP::GetSuperClass(const std::string& definition) {
    size_t pos = definition.find("SUP ");
    if (pos == std::string::npos)
        return {};
    // Skips the four characters of "SUP ": "SUP top STRUCTURAL" gives "top". Without a SUP the
    // result is empty, which ends the climb in FindSchema.
    size_t start = pos + 4;
    size_t end = definition.find(' ', start);
    return definition.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Works in two steps: the root entry names the subschema entry, then that entry is read for class
// definitions and content rules. Names are appended to what the caller passed in. A class the
// schema does not define still returns 0 and simply adds nothing.
int TVelLDAP::FindSchema(const std::string& objectClass, std::vector<std::string>& names, int kind) {
    if (int rc = AnyError())
        return rc;
    // Declared outside the try block so that the handler can free a result that was still held
    // when something threw.
    LDAPMessage* res = nullptr;
    try {
        LDAP* ld = session_->ld;
        char rootAttr[] = "subschemaSubentry";
        char* rootAttrs[] = {rootAttr, nullptr};
        std::unique_lock calls(session_->calls); // both searches
        int rc = ldap_search_ext_s(ld, "", LDAP_SCOPE_BASE, "ObjectClass=*", rootAttrs, 0, nullptr, nullptr,
                                   nullptr, -1, &res);
        if (rc != LDAP_SUCCESS) {
            if (res)
                ldap_msgfree(res);
            return classicCode(rc);
        }
        std::string subschema;
        if (LDAPMessage* entry = ldap_first_entry(ld, res)) {
            if (struct berval** v = ldap_get_values_len(ld, entry, "subschemaSubentry")) {
                if (v[0])
                    subschema.assign(v[0]->bv_val, v[0]->bv_len);
                ldap_value_free_len(v);
            }
        }
        ldap_msgfree(res);
        // Cleared at once, because the handler would otherwise free the same result a second time.
        res = nullptr;
        if (subschema.empty())
            return VELLDAP_NO_SUBSCHEMA;

        char oc[] = "objectClasses", cr[] = "dITContentRules";
        char* schemaAttrs[] = {oc, cr, nullptr};
        rc = ldap_search_ext_s(ld, subschema.c_str(), LDAP_SCOPE_BASE, "ObjectClass=*", schemaAttrs, 0,
                               nullptr, nullptr, nullptr, -1, &res);
        if (rc != LDAP_SUCCESS) {
            if (res)
                ldap_msgfree(res);
            return classicCode(rc);
        }
        LDAPMessage* entry = ldap_first_entry(ld, res);
        if (!entry) {
            ldap_msgfree(res);
            return VELLDAP_NO_SCHEMA;
        }
        std::string classText = joinValues(ld, entry, "objectClasses");
        std::string ruleText = joinValues(ld, entry, "dITContentRules");
        ldap_msgfree(res);
        res = nullptr;

        // Up the superclass chain; a chain that loops ends at the first class seen twice.
        std::set<std::string> visited;
        // The visited set holds lower-cased names, so "Top" and "top" count as one class.
        for (std::string cls = objectClass; !cls.empty() && visited.insert(lower(cls)).second;) {
            std::string definition = FindClassData(classText, cls);
            collectByKind(definition, kind, names);
            cls = GetSuperClass(definition);
        }
        if (!ruleText.empty()) {
            std::vector<std::string> aux;
            // Auxiliary classes come only from the content rule that bears the requested class's
            // own name; rules of its superclasses are not looked up.
            GetAuxiliaryClasses(FindClassData(ruleText, objectClass), aux);
            for (const auto& a : aux) {
                if (a.empty())
                    break;
                collectByKind(FindClassData(classText, a), kind, names);
            }
        }
        return 0;
    } catch (const std::exception& e) {
        if (res)
            ldap_msgfree(res);
        PostLDAPErrorEvent("TVelLDAP.FindSchema", e.what());
        return VELLDAP_EXCEPTION;
    }
}

} // namespace serverlink
