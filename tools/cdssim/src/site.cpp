#include "cdssim/site.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "serverlink/records/qdx_record_encode.h"
#include "serverlink/records/record_writer.h"

namespace cdssim {

using namespace serverlink;
using nlohmann::json;

namespace {

std::string str(const json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return {};
    if (!it->is_string())
        throw TFixtureError(std::string("\"") + key + "\" must be a text");
    return it->get<std::string>();
}

int32_t num(const json& j, const char* key, int32_t def = 0) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return def;
    if (!it->is_number_integer())
        throw TFixtureError(std::string("\"") + key + "\" must be a whole number");
    return it->get<int32_t>();
}

const json& list(const json& j, const char* key) {
    static const json empty = json::array();
    auto it = j.find(key);
    if (it == j.end())
        return empty;
    if (!it->is_array())
        throw TFixtureError(std::string("\"") + key + "\" must be a list");
    return *it;
}

// Fixed rows are whole records with the pushed sub-code; the invoke ID is set when served.
template <class T> std::string fixedRow(uint16_t code, const T& obj) {
    return encodeFixed(TQDXHeader{code, kSubCodePushed, 0}, obj);
}
template <class T> std::string entryRow(const T& obj) {
    TRecordWriter w;
    writeSeq(w, obj);
    return w.take();
}

TSiteTable& table(TSite& s, int32_t type, uint16_t code, bool counted) {
    TSiteTable& t = s.Tables[type];
    t.Code = code;
    t.Counted = counted;
    return t;
}

} // namespace

const TSiteUser* TSite::findUser(const std::string& name) const {
    for (const auto& u : Users)
        if (u.Name == name)
            return &u;
    return nullptr;
}

void TSite::sort() {
    for (auto& [type, t] : Tables)
        std::stable_sort(t.Rows.begin(), t.Rows.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
}

TSite parseSite(const std::string& text) {
    json j;
    try {
        j = json::parse(text);
    } catch (const json::exception& e) {
        throw TFixtureError(std::string("not JSON: ") + e.what());
    }
    if (!j.is_object())
        throw TFixtureError("the fixture must be a JSON object");
    TSite s;
    try {
        if (auto it = j.find("server"); it != j.end() && it->is_object()) {
            if (auto p = str(*it, "productName"); !p.empty())
                s.ProductName = p;
            s.SiteCompanyName = str(*it, "siteCompanyName");
            if (auto v = str(*it, "version"); !v.empty())
                s.Version = v;
            if (auto v = str(*it, "consoleVersion"); !v.empty())
                s.ConsoleVersion = v;
            if (auto v = str(*it, "consoleFiles"); !v.empty())
                s.ConsoleFiles = v;
        }
        for (const auto& u : list(j, "users"))
            s.Users.push_back({str(u, "name"), str(u, "password"), str(u, "reference"), str(u, "fullName")});

        namespace qc = qdxcode;
        for (const auto& a : list(j, "agents")) {
            TQDXAgentDetails d;
            d.AgentReference = str(a, "reference");
            d.LoginName = str(a, "loginName");
            d.FullName = str(a, "fullName");
            d.DDI = str(a, "ddi");
            d.AgentLocation = str(a, "location");
            table(s, tabletype::Agents, qc::AgentDetails, false)
                .Rows.emplace_back(d.AgentReference, fixedRow(qc::AgentDetails, d));
        }
        for (const auto& q : list(j, "queues")) {
            TQDXQueueDetails d;
            d.QueueReference = str(q, "reference");
            d.QueueName = str(q, "name");
            d.FirstQueueValue = num(q, "type", 1);
            d.QueueLocation = str(q, "location");
            table(s, tabletype::Queues, qc::QueueDetails, false)
                .Rows.emplace_back(d.QueueReference, fixedRow(qc::QueueDetails, d));
        }
        for (const auto& k : list(j, "skills")) {
            TQDXSkillDetails d;
            d.SkillReference = str(k, "reference");
            d.SkillName = str(k, "name");
            d.Description = str(k, "description");
            table(s, tabletype::Skills, qc::SkillDetails, false)
                .Rows.emplace_back(d.SkillReference, fixedRow(qc::SkillDetails, d));
        }
        for (const auto& c : list(j, "contacts")) {
            TQDXContactDetails d;
            d.ContactReference = str(c, "reference");
            d.ContactType = num(c, "type");
            d.UserReference = str(c, "userReference");
            d.ContactCategory = str(c, "category");
            d.SourceReference = str(c, "sourceReference");
            d.SourceIdentifier = str(c, "sourceIdentifier");
            d.RuleReference = str(c, "ruleReference");
            table(s, tabletype::Contacts, qc::ContactDetails, true)
                .Rows.emplace_back(d.ContactReference, entryRow(d));
        }
        for (const auto& n : list(j, "numbers")) {
            TQDXContactNumber d;
            d.NumberReference = str(n, "reference");
            d.ContactReference = str(n, "contact");
            d.Flag = num(n, "flag") != 0;
            d.DeviceNumber = str(n, "number");
            d.DeviceType = str(n, "type");
            table(s, tabletype::ContactNumbers, qc::ContactNumbers, true)
                .Rows.emplace_back(d.NumberReference, entryRow(d));
        }
        for (const auto& n : list(j, "contactInformation")) {
            TQDXContactInformation d;
            d.InformationReference = str(n, "reference");
            d.ContactReference = str(n, "contact");
            d.InformationText = str(n, "information");
            d.AbsenceMessage = str(n, "absenceMessage");
            table(s, tabletype::ContactInformation, qc::ContactInformation, true)
                .Rows.emplace_back(d.InformationReference, entryRow(d));
        }
        for (const auto& g : list(j, "directoryGroups")) {
            TQDXDirectoryGroupDetails d;
            d.GroupReference = str(g, "reference");
            d.GroupName = str(g, "name");
            d.Description = str(g, "description");
            d.GroupType = str(g, "type");
            d.GroupLocation = str(g, "location");
            table(s, tabletype::DirectoryGroups, qc::DirectoryGroupDetails, false)
                .Rows.emplace_back(d.GroupReference, fixedRow(qc::DirectoryGroupDetails, d));
        }
        for (const auto& g : list(j, "directoryGroupNumbers")) {
            TQDXDirectoryGroupNumber d;
            d.GroupNumberReference = str(g, "reference");
            d.GroupReference = str(g, "group");
            d.NumberReference = str(g, "number");
            d.BusyLampFlag = str(g, "busyLamp");
            table(s, tabletype::DirectoryGroupNumbers, qc::DirectoryGroupNumber, false)
                .Rows.emplace_back(d.GroupNumberReference, fixedRow(qc::DirectoryGroupNumber, d));
        }
        for (const auto& p : list(j, "presenceStatuses")) {
            TPresenceStatus d;
            d.StatusReference = str(p, "reference");
            d.StatusType = str(p, "type");
            d.DisplaySequence = num(p, "sequence");
            d.Priority = num(p, "priority");
            d.DisplayName = str(p, "displayName");
            table(s, tabletype::PresenceStatuses, qc::PresenceStatus, false)
                .Rows.emplace_back(d.StatusReference,
                                   encodeBody(TQDXHeader{qc::PresenceStatus, kSubCodePushed, 0}, d));
        }
    } catch (const json::exception& e) {
        throw TFixtureError(e.what());
    }
    s.sort();
    return s;
}

TSite loadSite(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw TFixtureError("cannot read the fixture " + path);
    std::ostringstream all;
    all << in.rdbuf();
    return parseSite(all.str());
}

void addGeneratedContacts(TSite& site, size_t count) {
    TSiteTable& t = table(site, tabletype::Contacts, qdxcode::ContactDetails, true);
    t.Rows.reserve(t.Rows.size() + count);
    char ref[16];
    for (size_t i = 1; i <= count; ++i) {
        std::snprintf(ref, sizeof ref, "C%08zu", i);
        TQDXContactDetails d;
        d.ContactReference = ref;
        d.ContactType = 1;
        d.UserReference = "U0000001";
        d.ContactCategory = "STAFF";
        d.SourceReference = "S0001";
        d.SourceIdentifier = std::string("cn=") + ref + ",ou=people";
        t.Rows.emplace_back(d.ContactReference, entryRow(d));
    }
    site.sort();
}

} // namespace cdssim
