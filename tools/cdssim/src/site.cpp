#include "cdssim/site.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/charset.h"
#include "serverlink/records/qdx_record_encode.h"
#include "serverlink/records/record_writer.h"

namespace cdssim {

using namespace serverlink;
using nlohmann::json;

namespace {

// Every text of the site: JSON's UTF-8 as the suite's Windows-1252, which the wire carries.
std::string str(const json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return {};
    if (!it->is_string())
        throw TFixtureError(std::string("\"") + key + "\" must be a text");
    return platform::fromUtf8(it->get<std::string>()).text;
}

int32_t num(const json& j, const char* key, int32_t def = 0) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return def;
    if (!it->is_number_integer())
        throw TFixtureError(std::string("\"") + key + "\" must be a whole number");
    return it->get<int32_t>();
}

bool flag(const json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return false;
    if (!it->is_boolean())
        throw TFixtureError(std::string("\"") + key + "\" must be true or false");
    return it->get<bool>();
}

// A date and time as the server sends it: the day number's 8 bytes as two words, low first.
void dateTime(const json& j, const char* key, int32_t& low, int32_t& high) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return;
    if (!it->is_number())
        throw TFixtureError(std::string("\"") + key + "\" must be a number");
    const auto bits = std::bit_cast<uint64_t>(it->get<double>());
    low = static_cast<int32_t>(static_cast<uint32_t>(bits));
    high = static_cast<int32_t>(static_cast<uint32_t>(bits >> 32));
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

// A user's option flags, named as the record's fields ("QDX_Ind", "Wallboard_Ind", ...).
void agentOptions(const json& j, TQDXAgentOptions& o) {
    using O = TQDXAgentOptions;
    static constexpr std::pair<const char*, bool O::*> kFlags[] = {
        {"QDX_Ind", &O::QDX_Ind},
        {"Wallboard_Ind", &O::Wallboard_Ind},
        {"Supervisor_Ind", &O::Supervisor_Ind},
        {"Hotdesking_Ind", &O::Hotdesking_Ind},
        {"Hotdesking_Active_Ind", &O::Hotdesking_Active_Ind},
        {"Break_Mode_Ind", &O::Break_Mode_Ind},
        {"Queue_Logout_Ind", &O::Queue_Logout_Ind},
        {"Wallboard_Disable_Ind", &O::Wallboard_Disable_Ind},
        {"FWD_Amend_Ind", &O::FWD_Amend_Ind},
        {"Clear_Held_Calls_Ind", &O::Clear_Held_Calls_Ind},
        {"Web_Ind", &O::Web_Ind},
        {"Console_Ind", &O::Console_Ind},
        {"Bespoke_App_Ind", &O::Bespoke_App_Ind},
        {"Disable_Call_Control_Ind", &O::Disable_Call_Control_Ind},
        {"Campaign_Ind", &O::Campaign_Ind},
        {"Mail_Ind", &O::Mail_Ind},
        {"Voice_Ind", &O::Voice_Ind},
        {"Script_Ind", &O::Script_Ind}};
    if (!j.is_object())
        throw TFixtureError("\"options\" must be an object");
    for (const auto& [name, field] : kFlags)
        o.*field = flag(j, name);
}

// A queue's alarm blocks, in the record's order (calls waiting, average wait, longest wait,
// calls in progress, users logged in, free users, average talk, longest talk, answered,
// abandoned, longest ringing).
void queueAlarms(const json& j, TQDXQueueDetails& d) {
    const json& blocks = list(j, "alarms");
    if (blocks.size() > d.Thresholds.size())
        throw TFixtureError("a queue has at most 11 \"alarms\"");
    for (size_t i = 0; i < blocks.size(); ++i) {
        TQDXQueueThreshold& t = d.Thresholds[i];
        t.Threshold = num(blocks[i], "threshold");
        t.FontColour = num(blocks[i], "fontColour");
        t.BackColour = num(blocks[i], "backColour");
        t.Flashing = flag(blocks[i], "flashing");
        t.Warning = flag(blocks[i], "warning");
    }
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
            s.Switchboard.InternalDeviceDigits = num(*it, "internalDeviceDigits");
            s.Switchboard.RingMs = num(*it, "ringMs", s.Switchboard.RingMs);
        }
        for (const auto& u : list(j, "users")) {
            s.Users.push_back({str(u, "name"), str(u, "password"), str(u, "reference"), str(u, "fullName"),
                               flag(u, "supervisor")});
            if (flag(u, "operator"))
                s.Switchboard.Operators.push_back(str(u, "name"));
        }

        namespace qc = qdxcode;
        for (const auto& a : list(j, "agents")) {
            TQDXAgentDetails d;
            d.AgentReference = str(a, "reference");
            d.LoginName = str(a, "loginName");
            d.FullName = str(a, "fullName");
            d.DDI = str(a, "ddi");
            d.AgentLocation = str(a, "location");
            TSiteTable& agents = table(s, tabletype::Agents, qc::AgentDetails, false);
            agents.Rows.emplace_back(d.AgentReference, fixedRow(qc::AgentDetails, d));
            // The user's option record rides with its row.
            if (auto it = a.find("options"); it != a.end() && !it->is_null()) {
                TQDXAgentOptions o;
                o.AgentReference = d.AgentReference;
                agentOptions(*it, o);
                agents.Rows.emplace_back(d.AgentReference + kRider + "options",
                                         fixedRow(qc::AgentOptions, o));
            }
        }
        for (const auto& q : list(j, "queues")) {
            TQDXQueueDetails d;
            d.QueueReference = str(q, "reference");
            d.QueueName = str(q, "name");
            d.FirstQueueValue = num(q, "type", 1);
            d.QueueLocation = str(q, "location");
            queueAlarms(q, d);
            s.Switchboard.Queues.push_back({d.QueueReference, d.QueueName, d.FirstQueueValue});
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
        // A number is external when it says so, or when its contact is external (type 2).
        std::map<std::string, int32_t> contactTypes;
        for (const auto& c : list(j, "contacts"))
            contactTypes[str(c, "reference")] = num(c, "type");
        for (const auto& n : list(j, "numbers")) {
            TQDXContactNumber d;
            d.NumberReference = str(n, "reference");
            d.ContactReference = str(n, "contact");
            d.Flag = num(n, "flag") != 0;
            d.DeviceNumber = str(n, "number");
            d.DeviceType = str(n, "type");
            bool external = contactTypes[d.ContactReference] == 2;
            if (auto it = n.find("external"); it != n.end() && it->is_boolean())
                external = it->get<bool>();
            table(s, external ? tabletype::ExternalNumbers : tabletype::InternalNumbers, qc::ContactNumbers,
                  true)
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
        // The devices of busy-lamp entries and the park devices have lamps the server keeps.
        std::map<std::string, std::string> numbers;
        for (const auto& n : list(j, "numbers"))
            numbers[str(n, "reference")] = str(n, "number");
        auto watch = [&](const std::string& device) {
            auto& devices = s.Switchboard.Devices;
            if (!device.empty() && std::find(devices.begin(), devices.end(), device) == devices.end())
                devices.push_back(device);
        };
        for (const auto& g : list(j, "directoryGroupNumbers"))
            if (str(g, "busyLamp") == "Y")
                watch(numbers[str(g, "number")]);
        for (const auto& h : list(j, "huntDevices"))
            if (num(h, "kind") == 6)
                watch(str(h, "device"));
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
        for (const auto& a : list(j, "directoryGroupAllocations")) {
            TQDXDirectoryGroupAllocation d;
            d.AllocationReference = str(a, "reference");
            d.GroupReference = str(a, "group");
            d.AllocationType = str(a, "kind");
            d.AllocatedItemReference = str(a, "target");
            table(s, tabletype::DirectoryGroupAllocations, qc::DirectoryGroupAllocation, false)
                .Rows.emplace_back(d.AllocationReference, fixedRow(qc::DirectoryGroupAllocation, d));
        }
        for (const auto& f : list(j, "filterItems")) {
            TQDXFilterItemDetails d;
            d.FilterItemReference = str(f, "reference");
            d.FilterReference = str(f, "filter");
            d.ThirdReference = str(f, "third");
            d.Description = str(f, "description");
            d.FilterData = str(f, "data");
            d.Salutation = str(f, "salutation");
            table(s, tabletype::FilterItems, qc::FilterItems, false)
                .Rows.emplace_back(d.FilterItemReference, fixedRow(qc::FilterItems, d));
        }
        for (const auto& h : list(j, "huntDevices")) {
            TQDXHuntDeviceDetails d;
            d.DeviceReference = str(h, "reference");
            d.DeviceName = str(h, "device");
            d.DeviceType = num(h, "kind");
            d.ResourceGroupReference = str(h, "resourceGroup");
            table(s, tabletype::HuntDevices, qc::HuntDevices, false)
                .Rows.emplace_back(d.DeviceReference, fixedRow(qc::HuntDevices, d));
        }
        for (const auto& p : list(j, "contactProperties")) {
            TContactProperty d;
            d.PropertyReference = str(p, "reference");
            d.PropertyName = str(p, "name");
            d.PropertySize = num(p, "size", 50);
            d.KeywordSearch = str(p, "keywordSearch");
            d.Permanent = str(p, "permanent");
            table(s, tabletype::ContactProperties, qc::ContactProperty, true)
                .Rows.emplace_back(d.PropertyReference, entryRow(d));
        }
        for (const auto& i : list(j, "contactItems")) {
            TContactItem d;
            d.ItemReference = str(i, "reference");
            d.ContactReference = str(i, "contact");
            d.PropertyReference = str(i, "property");
            d.PropertyData = str(i, "value");
            d.Sequence = num(i, "sequence");
            table(s, tabletype::ContactItems, qc::ContactItem, true)
                .Rows.emplace_back(d.ItemReference, entryRow(d));
        }
        for (const auto& r : list(j, "regions")) {
            TDirectoryRegion d;
            d.RegionReference = str(r, "reference");
            d.RegionName = str(r, "name");
            table(s, tabletype::DirectoryRegions, qc::DirectoryRegion, false)
                .Rows.emplace_back(d.RegionReference, fixedRow(qc::DirectoryRegion, d));
        }
        for (const auto& e : list(j, "extSources")) {
            TExtSourceDetails d;
            d.SourceReference = str(e, "reference");
            d.Description = str(e, "description");
            d.DataAccess = str(e, "access");
            d.ActiveFlag = str(e, "active");
            table(s, tabletype::ExtSources, qc::ExternalSourceDetails, true)
                .Rows.emplace_back(d.SourceReference, entryRow(d));
        }
        for (const auto& e : list(j, "extSourceMappings")) {
            TExtSourceMapping d;
            d.SourceReference = str(e, "source");
            d.MappingReference = str(e, "reference");
            d.DestinationProperty = str(e, "field");
            table(s, tabletype::ExtSourceMappings, qc::ExternalSourceMappings, true)
                .Rows.emplace_back(d.MappingReference, entryRow(d));
        }
        for (const auto& k : list(j, "notesKeywords")) {
            TQDXNotesKeyword d;
            d.KeywordReference = str(k, "reference");
            d.Keyword = str(k, "keyword");
            d.Description = str(k, "description");
            table(s, tabletype::NotesKeywords, qc::NotesKeyword, false)
                .Rows.emplace_back(d.KeywordReference, fixedRow(qc::NotesKeyword, d));
        }
        for (const auto& d0 : list(j, "speedDials")) {
            TQDXSpeedDials d;
            d.SpeedDialReference = str(d0, "reference");
            d.OwnerReference = str(d0, "owner");
            d.Text1 = str(d0, "number");
            d.Text2 = str(d0, "name");
            d.Text3 = str(d0, "company");
            table(s, tabletype::SpeedDials, qc::SpeedDials, false)
                .Rows.emplace_back(d.SpeedDialReference, fixedRow(qc::SpeedDials, d));
        }
        for (const auto& g : list(j, "messageGroups")) {
            TMessageGroup d;
            d.GroupReference = str(g, "reference");
            d.Description = str(g, "description");
            d.Category = str(g, "category");
            d.Type = str(g, "type");
            d.Timeout = num(g, "timeout");
            d.DisplaySequence = num(g, "sequence");
            d.DisplayName = str(g, "displayName");
            d.AutoOpen = str(g, "autoOpen");
            TSiteTable& t = table(s, tabletype::MessageGroups, qc::MessageGroup, false);
            t.Rows.emplace_back(d.GroupReference,
                                encodeBody(TQDXHeader{qc::MessageGroup, kSubCodePushed, 0}, d));
            for (const auto& i : list(g, "items")) {
                TMessageGroupItem m;
                m.GroupReference = d.GroupReference;
                m.ItemReference = str(i, "reference");
                m.DisplaySequence = num(i, "sequence");
                m.Priority = num(i, "priority");
                m.DisplayName = str(i, "displayName");
                m.DefaultContent = str(i, "content");
                m.FreeText = str(i, "freeText");
                t.Rows.emplace_back(d.GroupReference + kRider + m.ItemReference,
                                    encodeBody(TQDXHeader{qc::MessageGroupItem, kSubCodePushed, 0}, m));
            }
        }
        for (const auto& c : list(j, "contactStatuses")) {
            TContactStatus d;
            d.ContactStatusReference = str(c, "reference");
            d.ContactReference = str(c, "contact");
            d.PresenceStatusReference = str(c, "status");
            d.StatusType = str(c, "type");
            dateTime(c, "created", d.CreatedLow, d.CreatedHigh);
            d.Notes = str(c, "notes");
            d.DoNotDisturb = flag(c, "unavailable") ? "Y" : "N";
            dateTime(c, "expiry", d.ExpiryLow, d.ExpiryHigh);
            d.AlternateNumber = str(c, "redirect");
            table(s, tabletype::ContactStatuses, qc::ContactStatus, false)
                .Rows.emplace_back(d.ContactStatusReference,
                                   encodeBody(TQDXHeader{qc::ContactStatus, kSubCodePushed, 0}, d));
        }
        for (const auto& p : list(j, "calendarProfiles")) {
            TEXCHProfileDetails d;
            d.Text1 = str(p, "reference");
            d.Text2 = str(p, "name");
            d.Text3 = str(p, "email");
            d.Flag = flag(p, "free");
            table(s, tabletype::CalendarProfiles, qc::CalendarProfile, true)
                .Rows.emplace_back(d.Text1, entryRow(d));
        }
        for (const auto& m : list(j, "calendarMeetings")) {
            TEXCHMeetingDetails d;
            d.MeetingReference = str(m, "reference");
            d.Subject = str(m, "subject");
            d.Location = str(m, "location");
            d.BusyStatus = num(m, "busyStatus");
            dateTime(m, "start", d.StartLow, d.StartHigh);
            dateTime(m, "end", d.EndLow, d.EndHigh);
            d.AllDay = flag(m, "allDay");
            d.Recurring = flag(m, "recurring");
            d.RecurrencePattern = str(m, "recurrence");
            table(s, tabletype::CalendarMeetings, qc::CalendarMeeting, true)
                .Rows.emplace_back(d.MeetingReference, entryRow(d));
        }
        for (const auto& m : list(j, "calendarProfileMeetings")) {
            TEXCHProfileMeetingDetails d;
            d.Text1 = str(m, "meeting");
            d.Text2 = str(m, "profile");
            const std::string response = str(m, "response");
            d.Value = response.empty() ? 0 : static_cast<unsigned char>(response[0]);
            d.Flag2 = flag(m, "current");
            table(s, tabletype::CalendarProfileMeetings, qc::CalendarProfileMeetings, true)
                .Rows.emplace_back(d.Text2, entryRow(d));
        }
        for (const auto& e : list(j, "environmentProperties")) {
            TEnvironmentProperty d;
            d.PropertyReference = str(e, "reference");
            d.PropertyName = str(e, "name");
            d.PropertyData = str(e, "data");
            d.PropertyValue = num(e, "value");
            table(s, tabletype::EnvironmentProperties, qc::EnvironmentProperty, false)
                .Rows.emplace_back(d.PropertyReference,
                                   encodeBody(TQDXHeader{qc::EnvironmentProperty, kSubCodePushed, 0}, d));
        }
        for (const auto& o : list(j, "queueOverflows")) {
            TQDXQueueOverflowDetails d;
            d.QueueReference = str(o, "queue");
            d.OverflowKey = str(o, "key");
            d.OverflowType = num(o, "type");
            d.Destination = str(o, "destination");
            table(s, tabletype::Queues, qc::QueueDetails, false)
                .Rows.emplace_back(d.QueueReference + kRider + d.OverflowKey,
                                   fixedRow(qc::QueueOverflowDetails, d));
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

void addGeneratedDirectory(TSite& site, size_t count, const std::string& clientRef) {
    addGeneratedContacts(site, count);
    TSiteTable& numbers = table(site, tabletype::InternalNumbers, qdxcode::ContactNumbers, true);
    TSiteTable& entries = table(site, tabletype::DirectoryGroupNumbers, qdxcode::DirectoryGroupNumber, false);
    char ref[16], contact[16], entry[16];
    for (size_t i = 1; i <= count; ++i) {
        std::snprintf(ref, sizeof ref, "N%08zu", i);
        std::snprintf(contact, sizeof contact, "C%08zu", i);
        std::snprintf(entry, sizeof entry, "D%08zu", i);
        TQDXContactNumber n;
        n.NumberReference = ref;
        n.ContactReference = contact;
        n.DeviceNumber = std::to_string(100000 + i);
        n.DeviceType = "INTNL";
        numbers.Rows.emplace_back(n.NumberReference, entryRow(n));
        TQDXDirectoryGroupNumber g;
        g.GroupNumberReference = entry;
        g.GroupReference = "G00000001";
        g.NumberReference = ref;
        g.BusyLampFlag = "Y";
        entries.Rows.emplace_back(g.GroupNumberReference, fixedRow(qdxcode::DirectoryGroupNumber, g));
    }
    TQDXDirectoryGroupDetails group;
    group.GroupReference = "G00000001";
    group.GroupName = "Everyone";
    group.GroupType = "BLF";
    table(site, tabletype::DirectoryGroups, qdxcode::DirectoryGroupDetails, false)
        .Rows.emplace_back(group.GroupReference, fixedRow(qdxcode::DirectoryGroupDetails, group));
    TQDXDirectoryGroupAllocation alloc;
    alloc.AllocationReference = "L00000001";
    alloc.GroupReference = group.GroupReference;
    alloc.AllocationType = "CNSLA";
    alloc.AllocatedItemReference = clientRef;
    table(site, tabletype::DirectoryGroupAllocations, qdxcode::DirectoryGroupAllocation, false)
        .Rows.emplace_back(alloc.AllocationReference, fixedRow(qdxcode::DirectoryGroupAllocation, alloc));
    site.sort();
}

} // namespace cdssim
