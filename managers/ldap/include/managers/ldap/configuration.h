// The sync service's settings as the manager edits them: read from the registry of this
// computer or from the service (one property answer at a time), shown in the Preferences dialog
// through the texts of its fields, checked, and written back to the registry or sent as
// property writes of the values that changed. No Qt; thread safe (no shared state).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dirsync/protocol/mgmt_records.h"

namespace platform {
class Registry;
}

namespace managers::ldap {

// The service's key, under which every value of the table lies.
inline constexpr const char* kServiceKey = "\\Software\\Vel Systems\\Call Plexa\\LDAP Synchronize Server";
inline constexpr uint16_t kDefaultManagementPort = 1862;

struct TCTConnectionInfo {
    std::string ServerName;
    uint16_t Port = 1859;
    uint32_t AutoStartDelay = 60000, ConnectionInterval = 10000, ConnectionRetries = 3,
             KeepAliveInterval = 30000, KeepAliveRetries = 3;
    bool operator==(const TCTConnectionInfo&) const = default;
};

struct TConfiguration {
    std::string LDAPServerName;
    uint16_t LDAPServerPort = kDefaultManagementPort;
    bool DeleteObsoleteContactProperties = false;
    uint32_t ManagementLevel = 0, MSIServerLevel = 0, NetworkLevel = 0, ExternalSourceLevel = 0,
             VelSourceLevel = 0;
    uint16_t NumberOfLoggingFiles = 10;
    uint32_t LinesPerFile = 10000;
    std::string LoggingFileName;
    uint32_t ResponseTimeout = 15000;
    TCTConnectionInfo CTConnection;
    bool operator==(const TConfiguration&) const = default;
};

struct TPropertyName {
    const char* Section;
    const char* SubSection;
    const char* ValueName;
};
// The nineteen property reads, in the order they are sent.
extern const TPropertyName kPropertyReads[19];

// Every value of the table, each missing or unreadable one at its default. Keys are not created.
void ReadSettingsFromRegistry(platform::Registry& registry, TConfiguration& settings);
// Every value of the table (keys created; the Boolean as "YES" or "NO"); the "Communications"
// key is only created.
void WriteSettingsToRegistry(platform::Registry& registry, const TConfiguration& settings);
// One property answer; a number that is no number leaves its field, an unknown name is ignored.
void ApplyServerProperty(TConfiguration& settings, const dirsync::mgmt::TProperty& property);
// Property writes for the values of `edited` that differ from `current`, in the order they are
// sent (the CT server name compared and sent trimmed).
std::vector<dirsync::mgmt::TProperty> ChangedProperties(const TConfiguration& current,
                                                        const TConfiguration& edited);

// --- the Preferences dialog's fields ---

enum class TConfigPage { General, CTServer, Logging };

// A delay as hours, minutes and seconds texts. Hours go beyond 59 minutes, so a delay of an hour
// or more keeps its value.
struct TDelayFields {
    std::string Hours, Minutes, Seconds;
    bool operator==(const TDelayFields&) const = default;
};
TDelayFields DelayToFields(uint32_t ms);
inline constexpr int kMaxDelayHours = 1193; // below 2^32 ms

struct TLevelFields {
    std::string Level, Feature; // four upper-case hexadecimal digits each
};

// The texts of every field of the dialog.
struct TServerConfigValues {
    std::string LDAPServerName, LDAPServerPort;
    bool DeleteObsolete = false;
    std::string CTServerName, CTServerPort;
    TDelayFields AutoStart, ConnectionInterval, KeepAliveInterval;
    std::string ConnectionRetries, KeepAliveRetries;
    std::string RequestTimeout;
    // Management, Network, MSI Server, Vel Source, External Source.
    TLevelFields Levels[5];
    std::string LoggingFile, LoggingFiles, LinesPerFile;
};
inline constexpr const char* kLevelGroups[5] = {"Management", "Network", "MSI Server", "Vel Source",
                                                "External Source"};

TServerConfigValues ValuesFromSettings(const TConfiguration& settings);

// The first check that fails: its message, page and the field to focus (by the dialog's control
// name).
struct TConfigFault {
    std::string Message;
    TConfigPage Page = TConfigPage::General;
    std::string Field;
};
// The logging file's folder is looked for only when `serviceHere` (the service runs on this
// computer).
std::optional<TConfigFault> ValidateValues(const TServerConfigValues& values, bool serviceHere);
// The checked values into `settings`. A delay whose fields show what `settings` held stays as it
// was, so a value nobody edited goes back unchanged.
void CopyBackValues(const TServerConfigValues& values, TConfiguration& settings);

// A whole decimal number (blanks around it allowed), or nothing.
std::optional<int64_t> ParseInteger(const std::string& text);

} // namespace managers::ldap
