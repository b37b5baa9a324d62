// The administration program's settings: a snapshot of every value it reads from the settings
// store, taken when the object is made, and the three writers of the values the program changes.
// Keys lie under "\Software\Vel Systems\Call Plexa"; yes/no switches are texts, on only for "YES"
// in any letter case. Each holder (the main window, each view) has its own snapshot.
//
// A value that is absent (or its key is) or not readable takes its default and the reading goes on. Missing
// keys are listed in one information box. Writers write only into keys that exist and never a value that the
// snapshot did not read unless its holder changed it. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {
class Registry;
}

namespace admin {

class RegistryKeyWriter;

inline constexpr const char* kRegistryBase = "\\Software\\Vel Systems\\Call Plexa";

// The snapshot's fields; a new snapshot starts with every text empty, every number 0 and every
// switch off.
struct TRegistryFields {
    std::string Version;
    int32_t Major = 0, Minor = 0, Build = 0;
    // Site identity: no key holds them; they stay empty unless a holder sets them.
    std::string ProductName, CompanyName, UserName;
    std::string CTDriverName;
    int32_t ServerPortNo = 0;
    std::string DatabaseUpdates;
    std::string DeviceConfiguration;
    std::string CallDeliveryMode, CallRedirectionMode, CallTransferMode, CallArrivalMode;
    // The selected databases; the passwords held in clear.
    std::string ConfigStatus, ConfigServer, ConfigDriver, ConfigDatabase, ConfigLogin, ConfigPassword,
        ConfigDSN, ConfigDescription;
    std::string LogStatus, LogServer, LogDriver, LogDatabase, LogLogin, LogPassword, LogDSN, LogDescription;
    std::string ConfigVersionNo;
    int32_t ConfigMajorNo = 0, ConfigMinorNo = 0;
    std::string LogVersionNo;
    int32_t LogMajorNo = 0, LogMinorNo = 0;
    bool CTTrunkConfigRequired = false, TSPDeviceListAvailable = false;
    int32_t VoiceServerPort = 0;
    std::string VoiceServerName;
    bool AllowFreeFormatEntry = false, VoiceQueueLocationRequired = false, DisplayVoiceMail = false,
         QueuePreQLocations = false, AdditionalPreQLocations = false, ServiceQueueDevices = false,
         RemoteTAPI = false, ShowHuntGroupHeadNo = false, ValidateQueueLocation = false,
         ValidatePreQueueLocation = false;
    int32_t DataCallReallocationAttempts = 0;
    // Minutes (the store holds milliseconds).
    int32_t DataCallDefaultReallocationDelay = 0, DataCallBusyReallocationDelay = 0,
            DataCallNoAnswerReallocationDelay = 0;
    std::string WebServer, WebServerUserName;
    // "DC Directory CA File": the certificate authorities the directory-server import trusts;
    // optional (absent: the system's).
    std::string DCDirectoryCAFile;
    // "DC Directory Plain HTTP" = "YES": the administrator lets the import fetch from a server that
    // speaks plain HTTP (unchecked, warned in the operation log); absent or anything else: HTTPS.
    bool DCDirectoryPlainHTTP = false;
    bool AllowCallParking = false, CallParkDevices = false;
    std::string DefaultSQLServerDBPhysicalFilePath, DefaultLogDBServer, DefaultLogDBSize,
        DefaultLogDBsSQLLogSize, DefaultConfigDBSize, DefaultConfigDBSQLLogFileSize;
    bool CreateNewLogFile = false;
    std::string LoginName;
    // The administrator's password, scrambled as stored.
    std::string Password;
    bool DisplayLogin = false;
    // The "DisplayLogin" value (or its key) was absent: DisplayLogin takes its default, on, and
    // the writer keeps the value absent unless the switch is set off.
    bool DisplayLoginAbsent = false;
    std::string SuffixHashForExternalOut;
};

class TRegistryData : public TRegistryFields {
public:
    // Reads the snapshot (ReadRegistry) from the store.
    explicit TRegistryData(platform::Registry& registry);

    // Reads every value again; shows one box listing the missing keys, if any.
    void ReadRegistry();
    // "Server\Defaults": the reallocation attempts and the three delays (minutes x 60000);
    // "Configuration\Defaults": "Web Server", "Web Server User Name" and "password" as held.
    void WriteSettings();
    // "Configuration\Defaults": "CreateNewLogFile" = "NO", "password" as held, "DisplayLogin".
    void WriteConfigurationDefaults();
    // "Defaults": "Server Port No.".
    void WriteServerPort();

private:
    // Reads the keys in order; `reachable` false: the store could not be read, every key counts
    // as missing without a line of its own.
    void readKeys(std::vector<std::string>& problems, bool reachable);
    void keepAsRead();
    void writeKeys(bool reportUnreachable,
                   const std::function<void(RegistryKeyWriter&, std::vector<std::string>&)>& write);

    // The values the writers put back as the last reading left them, and whether it found them
    // in the store.
    struct AsRead {
        int32_t Attempts = 0, DefaultDelay = 0, BusyDelay = 0, NoAnswerDelay = 0, ServerPortNo = 0;
        std::string WebServer, WebServerUserName, Password;
        bool DisplayLogin = false;
        bool AttemptsRead = false, DefaultDelayRead = false, BusyDelayRead = false, NoAnswerDelayRead = false,
             ServerPortNoRead = false, WebServerRead = false, WebServerUserNameRead = false,
             PasswordRead = false, DisplayLoginRead = false;
    };

    platform::Registry& registry_;
    AsRead read_;
};

// The problem line of a key that does not exist: "[" + its full path + "]" and a line break.
std::string MissingKeyLine(const std::string& key);

} // namespace admin
