// The site a simulated call-distribution server serves: its users (who may log in) and its
// configuration tables, each a list of rows sorted by reference and already encoded as the
// server sends them. Loaded from a JSON fixture. Plain data once loaded; share it read-only.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "cdssim/switchboard.h"
#include "serverlink/records/qdx_requests.h"

namespace cdssim {

struct TSiteUser {
    std::string Name, Password, Reference, FullName;
    bool Supervisor = false; // told so at login: may change the console's settings
};

// One table, served by the configuration request of its table type.
struct TSiteTable {
    uint16_t Code = 0;    // the record code of its rows
    bool Counted = false; // rows are entries packed into counted records
    // (reference, bytes): a whole record for fixed rows, one entry for counted rows. A row whose
    // reference holds a tab (kRider) rides with the row before it (a queue's overflows, a
    // message group's items): served with it, not counted against the page size.
    std::vector<std::pair<std::string, std::string>> Rows;
};
inline constexpr char kRider = '\t';

// Table types of the configuration request that the fixture fills (serverlink::qdxctr).
namespace tabletype {
inline constexpr int32_t Agents = serverlink::qdxctr::QDXCTR_AGENT;
inline constexpr int32_t Queues = serverlink::qdxctr::QDXCTR_QUEUE;
inline constexpr int32_t FilterItems = serverlink::qdxctr::QDXCTR_FILTERITEM;
inline constexpr int32_t Skills = serverlink::qdxctr::QDXCTR_SKILL;
inline constexpr int32_t HuntDevices = serverlink::qdxctr::QDXCTR_HUNTDEVICE;
inline constexpr int32_t Contacts = serverlink::qdxctr::QDXCTR_CONTACTDETAILS;
inline constexpr int32_t ContactInformation = serverlink::qdxctr::QDXCTR_CONTACTINFO;
inline constexpr int32_t DirectoryGroups = serverlink::qdxctr::QDXCTR_DIRECTORYGROUP_DETAILS;
inline constexpr int32_t DirectoryGroupNumbers = serverlink::qdxctr::QDXCTR_DIRECTORYGROUP_NUMBERS;
inline constexpr int32_t DirectoryGroupAllocations = serverlink::qdxctr::QDXCTR_DIRECTORYGROUP_ALLOCATIONS;
inline constexpr int32_t InternalNumbers = serverlink::qdxctr::QDXCTR_CONTACTNUMBERSINT;
inline constexpr int32_t ExternalNumbers = serverlink::qdxctr::QDXCTR_CONTACTNUMBERSEXT;
inline constexpr int32_t EnvironmentProperties = serverlink::qdxctr::QDXCTR_ENVIRONMENTPROPERTY;
inline constexpr int32_t ContactProperties = serverlink::qdxctr::QDXCTR_CONTACTPROPERTY;
inline constexpr int32_t ContactItems = serverlink::qdxctr::QDXCTR_CONTACTITEM;
inline constexpr int32_t DirectoryRegions = serverlink::qdxctr::QDXCTR_DIRECTORYREGION;
inline constexpr int32_t ExtSources = serverlink::qdxctr::QDXCTR_EXTSOURCEDETAILS;
inline constexpr int32_t ExtSourceMappings = serverlink::qdxctr::QDXCTR_EXTSOURCEMAPPING;
inline constexpr int32_t NotesKeywords = serverlink::qdxctr::QDXCTR_NOTESKEYWORD;
inline constexpr int32_t SpeedDials = serverlink::qdxctr::QDXCTR_SPEEDDIALS;
inline constexpr int32_t MessageGroups = serverlink::qdxctr::QDXCTR_MESSAGEGROUPS;
inline constexpr int32_t CalendarMeetings = serverlink::qdxctr::QDXCTR_EXCHMEETINGS;
inline constexpr int32_t CalendarProfileMeetings = serverlink::qdxctr::QDXCTR_EXCHPROFILE_MEETINGS;
inline constexpr int32_t CalendarProfiles = serverlink::qdxctr::QDXCTR_EXCHPROFILE_DETAILS;
inline constexpr int32_t PresenceStatuses = serverlink::qdxctr::QDXCTR_PRESENCESTATUS;
inline constexpr int32_t ContactStatuses = serverlink::qdxctr::QDXCTR_CONTACTSTATUS;
} // namespace tabletype

class TFixtureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TSite {
    std::string ProductName = "Call Distribution Simulator";
    std::string SiteCompanyName;
    std::string Version = "1.0";
    // What a console's version request is told: the current console version and where its
    // files are.
    std::string ConsoleVersion = "1.0";
    std::string ConsoleFiles = "\\\\cdssim\\console";
    std::vector<TSiteUser> Users;
    std::map<int32_t, TSiteTable> Tables;
    // The calls' side: the queues, the watched devices (busy lamps and park devices) and the
    // users who log in as operators ("operator": true).
    TSwitchboardSite Switchboard;

    const TSiteUser* findUser(const std::string& name) const;
    // Sorts every table by reference (byte order).
    void sort();
};

// Throws TFixtureError with the reason when the text is no fixture.
TSite parseSite(const std::string& json);
TSite loadSite(const std::string& path);

// `count` contacts with references "C" + 8 digits from 1, for benchmarks and paging tests.
void addGeneratedContacts(TSite& site, size_t count);
// The same contacts with an internal number each ("N" + 8 digits, extension 100000 + i), all
// in one directory group "G00000001" allocated to the console `clientRef`, with busy lamps.
void addGeneratedDirectory(TSite& site, size_t count, const std::string& clientRef);

} // namespace cdssim
