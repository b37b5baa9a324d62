#include "admin/base/registry_data.h"

#include <optional>

#include "admin/base/admin_context.h"
#include "admin/base/admin_messages.h"
#include "admin/base/gen_proc.h"
#include "platform/registry.h"
#include "serverlink/scramble.h"

namespace admin {

namespace {

using platform::Registry;
using platform::RegistryValueType;

constexpr const char* kConnectFailed = "Unable to connect to local registry.\n\r";
constexpr int32_t kMsPerMinute = 60000;

std::string fullPath(const char* key) {
    return std::string(kRegistryBase) + "\\" + key;
}

// One value of the open key: absent, of another type than asked, or read.
enum class Found { Absent, Unreadable, Read };

Found find(const Registry& registry, const char* name, RegistryValueType type) {
    const std::optional<RegistryValueType> stored = registry.valueType(name);
    if (!stored)
        return Found::Absent;
    return *stored == type ? Found::Read : Found::Unreadable;
}

// The values of one key, each with its fallback when it is absent or not readable.
class KeyReader {
public:
    explicit KeyReader(const Registry& registry) : registry_(registry) {}

    Found text(std::string& field, const char* name, const char* absent = "", const char* unreadable = "") {
        const Found found = find(registry_, name, RegistryValueType::String);
        field = found == Found::Read     ? registry_.readString(name).value_or("")
                : found == Found::Absent ? absent
                                         : unreadable;
        return found;
    }
    // A yes/no text; `unreadable` as `absent` where the value has no fallback of its own.
    Found yesNo(bool& field, const char* name, bool absent, bool unreadable) {
        const Found found = find(registry_, name, RegistryValueType::String);
        field = found == Found::Read     ? ReturnStringAsBool(registry_.readString(name).value_or(""))
                : found == Found::Absent ? absent
                                         : unreadable;
        return found;
    }
    // A number; an absent one is not readable either.
    Found number(int32_t& field, const char* name, int32_t fallback, int32_t divisor = 1) {
        const Found found = find(registry_, name, RegistryValueType::Dword);
        field =
            found == Found::Read
                ? static_cast<int32_t>(registry_.readDword(name).value_or(0) / static_cast<uint32_t>(divisor))
                : fallback;
        return found;
    }

private:
    const Registry& registry_;
};

// The database key's eight values in their order; the password unscrambled.
void readDatabaseKey(KeyReader& key, std::string* fields[8]) {
    static constexpr const char* kNames[8] = {
        "Status",     "Server", "Driver", "Database", "Login", "Password", "ODBC Data Source Name",
        "Description"};
    for (int i = 0; i < 8; ++i)
        key.text(*fields[i], kNames[i]);
    *fields[5] = serverlink::UnscrambleText(*fields[5], serverlink::kScrambleBitIndex);
}

void showProblems(const std::vector<std::string>& problems) {
    if (problems.empty())
        return;
    std::string text = "Registry entries \n\r";
    for (const std::string& line : problems)
        text += line;
    text += "required by this application are missing.\n\rYou may need to re-install software";
    if (AdminMessages* messages = adminMessages())
        messages->Information(text);
}

// Sizes of a new database when the settings name none (an empty size makes CREATE DATABASE fail).
constexpr const char* kDefaultDBSize = "100MB";
constexpr const char* kDefaultSQLLogSize = "25MB";

} // namespace

std::string MissingKeyLine(const std::string& key) {
    return "[" + key + "]" + "\n" + "\r";
}

TRegistryData::TRegistryData(platform::Registry& registry) : registry_(registry) {
    ReadRegistry();
}

void TRegistryData::ReadRegistry() {
    assertMainThread();
    HourglassCursor hourglass;
    std::vector<std::string> problems;
    static_cast<TRegistryFields&>(*this) = TRegistryFields{};
    read_ = AsRead{};
    try {
        readKeys(problems, true);
    } catch (const platform::RegistryError&) {
        static_cast<TRegistryFields&>(*this) = TRegistryFields{};
        read_ = AsRead{};
        problems.clear();
        readKeys(problems, false);
        problems.assign(1, kConnectFailed);
    }
    registry_.closeKey();
    keepAsRead();
    showProblems(problems);
}

void TRegistryData::readKeys(std::vector<std::string>& problems, bool reachable) {
    if (reachable && !registry_.keyExists(kRegistryBase))
        problems.push_back(MissingKeyLine(kRegistryBase));
    // Opens a key of the table; a missing one gets its problem line.
    auto open = [&](const char* key) {
        const std::string path = fullPath(key);
        if (reachable && registry_.openKey(path, false))
            return true;
        if (reachable)
            problems.push_back(MissingKeyLine(path));
        return false;
    };
    KeyReader key(registry_);

    if (open("Configuration\\Version")) {
        key.text(Version, "Version");
        key.number(Major, "Major", 0);
        key.number(Minor, "Minor", 10);
        key.number(Build, "Build", 45);
    }

    if (open("Configuration\\Defaults")) {
        key.number(VoiceServerPort, "Voice Server Port", 0);
        key.text(VoiceServerName, "Voice Server Name");
        key.yesNo(CTTrunkConfigRequired, "CT Trunk Config Required", false, false);
        key.yesNo(TSPDeviceListAvailable, "TSP Device List Available", false, false);
        key.yesNo(ShowHuntGroupHeadNo, "Show Hunt Group Head No.", false, true);
        key.yesNo(AllowFreeFormatEntry, "Allow Free Format Entry", false, false);
        key.yesNo(VoiceQueueLocationRequired, "Voice Queue Location Required", false, true);
        key.yesNo(DisplayVoiceMail, "Display Voice Mail", true, true);
        key.yesNo(QueuePreQLocations, "Queue PreQ Locations", false, false);
        key.yesNo(AllowCallParking, "Allow Call Parking", false, false);
        key.yesNo(AdditionalPreQLocations, "Additional PreQ Locations", false, false);
        key.yesNo(ServiceQueueDevices, "Service Queue Devices", false, false);
        key.yesNo(ValidateQueueLocation, "Validate Queue Location", false, true);
        key.yesNo(CallParkDevices, "Call Park Devices", false, false);
        key.yesNo(ValidatePreQueueLocation, "Validate Pre Queue Location", false, true);
        read_.WebServerRead = key.text(WebServer, "Web Server") == Found::Read;
        read_.WebServerUserNameRead = key.text(WebServerUserName, "Web Server User Name") == Found::Read;
        key.text(DCDirectoryCAFile, "DC Directory CA File");
        key.yesNo(DCDirectoryPlainHTTP, "DC Directory Plain HTTP", false, false);
        key.text(LoginName, "Login_Name");
        read_.PasswordRead = key.text(Password, "password") == Found::Read;
        const Found displayLogin = key.yesNo(DisplayLogin, "DisplayLogin", false, true);
        DisplayLoginAbsent = displayLogin == Found::Absent;
        read_.DisplayLoginRead = displayLogin == Found::Read;
        key.text(DefaultSQLServerDBPhysicalFilePath, "DefaultSQLServerDBPhysicalFilePath");
        key.text(DefaultLogDBServer, "DefaultLogDBServer");
        key.text(DefaultLogDBSize, "DefaultLogDBSize", kDefaultDBSize, kDefaultDBSize);
        key.text(DefaultLogDBsSQLLogSize, "DefaultLogDBsSQLLogSize", kDefaultSQLLogSize, kDefaultSQLLogSize);
        key.text(DefaultConfigDBSize, "DefaultConfigDBSize", kDefaultDBSize, kDefaultDBSize);
        key.text(DefaultConfigDBSQLLogFileSize, "DefaultConfigDBSQLLogFileSize", kDefaultSQLLogSize,
                 kDefaultSQLLogSize);
        key.yesNo(CreateNewLogFile, "CreateNewLogFile", false, false);
    } else {
        DisplayLoginAbsent = true;
        DefaultLogDBSize = DefaultConfigDBSize = kDefaultDBSize;
        DefaultLogDBsSQLLogSize = DefaultConfigDBSQLLogFileSize = kDefaultSQLLogSize;
    }

    if (open("Defaults")) {
        read_.ServerPortNoRead = key.number(ServerPortNo, "Server Port No.", 1859) == Found::Read;
        key.text(CTDriverName, "CT Driver Name");
        key.text(DatabaseUpdates, "Database Updates");
        key.yesNo(RemoteTAPI, "Remote TAPI", false, false);
    } else {
        ServerPortNo = 1859;
    }

    static constexpr const char* kModes[5] = {"Call Delivery Mode", "Call Redirection Mode",
                                              "Call Transfer Mode", "Call Arrival Mode",
                                              "Device Configuration"};
    static constexpr const char* kModeFallbacks[5] = {"Agent To Port", "Deflection", "Strict", "Alerting",
                                                      "Device Numbers"};
    std::string* modes[5] = {&CallDeliveryMode, &CallRedirectionMode, &CallTransferMode, &CallArrivalMode,
                             &DeviceConfiguration};
    const bool host = open("Server\\Host PBX Configuration");
    for (int i = 0; i < 5; ++i) {
        if (host)
            key.text(*modes[i], kModes[i], kModeFallbacks[i], kModeFallbacks[i]);
        else
            *modes[i] = kModeFallbacks[i];
    }
    if (host)
        key.text(SuffixHashForExternalOut, "Suffix Hash For External Out", "", "NO");

    if (open("Server\\Defaults")) {
        read_.AttemptsRead =
            key.number(DataCallReallocationAttempts, "Data Call Reallocation Attempts", 3) == Found::Read;
        read_.DefaultDelayRead =
            key.number(DataCallDefaultReallocationDelay, "Data Call Default Reallocation Delay", 5,
                       kMsPerMinute) == Found::Read;
        read_.BusyDelayRead = key.number(DataCallBusyReallocationDelay, "Data Call Busy Reallocation Delay",
                                         5, kMsPerMinute) == Found::Read;
        read_.NoAnswerDelayRead =
            key.number(DataCallNoAnswerReallocationDelay, "Data Call No Answer Reallocation Delay", 10,
                       kMsPerMinute) == Found::Read;
    } else {
        DataCallReallocationAttempts = 3;
        DataCallDefaultReallocationDelay = 5;
        DataCallBusyReallocationDelay = 5;
        DataCallNoAnswerReallocationDelay = 10;
    }

    std::string* config[8] = {&ConfigStatus, &ConfigServer,   &ConfigDriver, &ConfigDatabase,
                              &ConfigLogin,  &ConfigPassword, &ConfigDSN,    &ConfigDescription};
    if (open("Configuration Database"))
        readDatabaseKey(key, config);
    std::string* log[8] = {&LogStatus, &LogServer,   &LogDriver, &LogDatabase,
                           &LogLogin,  &LogPassword, &LogDSN,    &LogDescription};
    if (open("Logging Database"))
        readDatabaseKey(key, log);

    if (open("Configuration\\Supported Databases")) {
        key.text(ConfigVersionNo, "Config Version No.");
        key.number(ConfigMajorNo, "Config Major No.", 0);
        key.number(ConfigMinorNo, "Config Minor No.", 0);
        key.text(LogVersionNo, "Log Version No.");
        key.number(LogMajorNo, "Log Major No.", 0);
        key.number(LogMinorNo, "Log Minor No.", 0);
    }
}

void TRegistryData::keepAsRead() {
    read_.Attempts = DataCallReallocationAttempts;
    read_.DefaultDelay = DataCallDefaultReallocationDelay;
    read_.BusyDelay = DataCallBusyReallocationDelay;
    read_.NoAnswerDelay = DataCallNoAnswerReallocationDelay;
    read_.ServerPortNo = ServerPortNo;
    read_.WebServer = WebServer;
    read_.WebServerUserName = WebServerUserName;
    read_.Password = Password;
    read_.DisplayLogin = DisplayLogin;
}

// Writes into existing keys only. A value is written when the reading found it or its holder
// changed it: a fallback that stands in for an unread value never reaches the store.
class RegistryKeyWriter {
public:
    explicit RegistryKeyWriter(Registry& registry) : registry_(registry) {}

    // Opens the key; false (with its problem line) when it does not exist.
    bool open(const char* key, std::vector<std::string>& problems) {
        const std::string path = fullPath(key);
        const bool exists = registry_.openKey(path, false);
        opened_ = true;
        if (!exists)
            problems.push_back(MissingKeyLine(path));
        return exists;
    }
    // Whether the store could be read at all.
    bool opened() const { return opened_; }
    template <class T> bool due(const T& now, T& asRead, bool& wasRead) {
        if (!wasRead && now == asRead)
            return false;
        asRead = now;
        wasRead = true;
        return true;
    }
    void text(const char* name, const std::string& now, std::string& asRead, bool& wasRead) {
        if (due(now, asRead, wasRead))
            registry_.writeString(name, now);
    }
    void number(const char* name, int32_t now, int32_t& asRead, bool& wasRead, int32_t factor = 1) {
        if (due(now, asRead, wasRead))
            registry_.writeDword(name, static_cast<uint32_t>(now) * static_cast<uint32_t>(factor));
    }

    void yesNo(const char* name, bool now, bool& asRead, bool& wasRead) {
        if (due(now, asRead, wasRead))
            registry_.writeString(name, now ? "YES" : "NO");
    }
    void always(const char* name, const char* text) { registry_.writeString(name, text); }

private:
    Registry& registry_;
    bool opened_ = false;
};

void TRegistryData::WriteSettings() {
    assertMainThread();
    writeKeys(true, [this](RegistryKeyWriter& key, std::vector<std::string>& problems) {
        if (key.open("Server\\Defaults", problems)) {
            key.number("Data Call Reallocation Attempts", DataCallReallocationAttempts, read_.Attempts,
                       read_.AttemptsRead);
            key.number("Data Call Default Reallocation Delay", DataCallDefaultReallocationDelay,
                       read_.DefaultDelay, read_.DefaultDelayRead, kMsPerMinute);
            key.number("Data Call Busy Reallocation Delay", DataCallBusyReallocationDelay, read_.BusyDelay,
                       read_.BusyDelayRead, kMsPerMinute);
            key.number("Data Call No Answer Reallocation Delay", DataCallNoAnswerReallocationDelay,
                       read_.NoAnswerDelay, read_.NoAnswerDelayRead, kMsPerMinute);
        }
        if (key.open("Configuration\\Defaults", problems)) {
            key.text("Web Server", WebServer, read_.WebServer, read_.WebServerRead);
            key.text("Web Server User Name", WebServerUserName, read_.WebServerUserName,
                     read_.WebServerUserNameRead);
            key.text("password", Password, read_.Password, read_.PasswordRead);
        }
    });
}

void TRegistryData::WriteConfigurationDefaults() {
    assertMainThread();
    writeKeys(false, [this](RegistryKeyWriter& key, std::vector<std::string>& problems) {
        if (!key.open("Configuration\\Defaults", problems))
            return;
        key.always("CreateNewLogFile", "NO");
        key.text("password", Password, read_.Password, read_.PasswordRead);
        key.yesNo("DisplayLogin", DisplayLogin, read_.DisplayLogin, read_.DisplayLoginRead);
    });
    if (read_.DisplayLoginRead)
        DisplayLoginAbsent = false;
}

void TRegistryData::WriteServerPort() {
    assertMainThread();
    writeKeys(false, [this](RegistryKeyWriter& key, std::vector<std::string>& problems) {
        if (key.open("Defaults", problems))
            key.number("Server Port No.", ServerPortNo, read_.ServerPortNo, read_.ServerPortNoRead);
    });
}

void TRegistryData::writeKeys(
    bool reportUnreachable, const std::function<void(RegistryKeyWriter&, std::vector<std::string>&)>& write) {
    std::vector<std::string> problems;
    RegistryKeyWriter key(registry_);
    try {
        write(key, problems);
    } catch (const platform::RegistryError&) {
        registry_.closeKey();
        // A store that could not even be opened is reported; a failed write ends the writer silently.
        if (reportUnreachable && !key.opened())
            if (AdminMessages* messages = adminMessages())
                messages->Information("Unable to connect to local registry.");
        return;
    }
    registry_.closeKey();
    showProblems(problems);
}

} // namespace admin
