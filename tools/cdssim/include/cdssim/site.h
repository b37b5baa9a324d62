// The site a simulated call-distribution server serves: its users (who may log in) and its
// configuration tables, each a list of rows sorted by reference and already encoded as the
// server sends them. Loaded from a JSON fixture. Plain data once loaded; share it read-only.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace cdssim {

struct TSiteUser {
    std::string Name, Password, Reference, FullName;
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
inline constexpr int32_t Agents = 1;
inline constexpr int32_t Queues = 2;
inline constexpr int32_t FilterItems = 4;
inline constexpr int32_t Skills = 5;
inline constexpr int32_t HuntDevices = 8;
inline constexpr int32_t Contacts = 11;
inline constexpr int32_t ContactInformation = 13;
inline constexpr int32_t DirectoryGroups = 16;
inline constexpr int32_t DirectoryGroupNumbers = 17;
inline constexpr int32_t DirectoryGroupAllocations = 18;
inline constexpr int32_t InternalNumbers = 19;
inline constexpr int32_t ExternalNumbers = 20;
inline constexpr int32_t EnvironmentProperties = 29;
inline constexpr int32_t ContactProperties = 34;
inline constexpr int32_t ContactItems = 35;
inline constexpr int32_t DirectoryRegions = 36;
inline constexpr int32_t ExtSources = 40;
inline constexpr int32_t ExtSourceMappings = 41;
inline constexpr int32_t NotesKeywords = 44;
inline constexpr int32_t SpeedDials = 45;
inline constexpr int32_t MessageGroups = 49;
inline constexpr int32_t CalendarMeetings = 52;
inline constexpr int32_t CalendarProfileMeetings = 53;
inline constexpr int32_t CalendarProfiles = 54;
inline constexpr int32_t PresenceStatuses = 55;
inline constexpr int32_t ContactStatuses = 56;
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
