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
    // (reference, bytes): a whole record for fixed rows, one entry for counted rows.
    std::vector<std::pair<std::string, std::string>> Rows;
};

// Table types of the configuration request that the fixture fills.
namespace tabletype {
inline constexpr int32_t Agents = 1;
inline constexpr int32_t Queues = 2;
inline constexpr int32_t Skills = 5;
inline constexpr int32_t Contacts = 11;
inline constexpr int32_t ContactNumbers = 12;
inline constexpr int32_t ContactInformation = 13;
inline constexpr int32_t DirectoryGroups = 16;
inline constexpr int32_t DirectoryGroupNumbers = 17;
inline constexpr int32_t PresenceStatuses = 55;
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

} // namespace cdssim
