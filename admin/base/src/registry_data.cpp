/*
 * Loads the program's settings from the registry into the fields of TRegistryData and writes a
 * chosen few back. ReadRegistry goes through the keys with a KeyReader, which supplies a default
 * for a value that is absent or of the wrong type, and keepAsRead then copies the writable ones.
 * The Write functions compare with that copy through RegistryKeyWriter, so a default nobody
 * changed stays out of the registry. A reading must therefore come before a write, which the
 * constructor sees to. Missing keys are gathered and shown in one message at the end.
 */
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
// The reallocation delays are stored in milliseconds and held in the fields as minutes.
constexpr int32_t kMsPerMinute = 60000;

std::string fullPath(const char* key) {
    return std::string(kRegistryBase) + "\\" + key;
}

// One value of the open key: absent (or its key is), of another type than asked, or read.
enum class Found { Absent, Unreadable, Read };

// The values of one key, each with the one default it takes when it is absent or not readable
// (a value of a missing key is absent).
class KeyReader {
public:
    explicit KeyReader(const Registry& registry) : registry_(registry) {}

    // Whether the key read from now on exists (and is open).
    void keyOpen(bool open) { open_ = open; }

    // A value of another type gets the fallback just as an absent one does; only the returned
    // Found tells them apart.
    Found text(std::string& field, const char* name, const char* fallback = "") {
        const Found found = find(name, RegistryValueType::String);
        field = found == Found::Read ? registry_.readString(name).value_or("") : fallback;
        return found;
    }
    // Only YES reads as true. Any other stored string, "Y" included, reads as false even where the
    // fallback is true.
    Found yesNo(bool& field, const char* name, bool fallback) {
        const Found found = find(name, RegistryValueType::String);
        field = found == Found::Read ? ReturnStringAsBool(registry_.readString(name).value_or("")) : fallback;
        return found;
    }
    // The divisor applies to a stored value only, so the fallback must already be in the field's
    // unit. The division drops the remainder: 150000 with 60000 gives 2.
    Found number(int32_t& field, const char* name, int32_t fallback, int32_t divisor = 1) {
        const Found found = find(name, RegistryValueType::Dword);
        field =
            found == Found::Read
                ? static_cast<int32_t>(registry_.readDword(name).value_or(0) / static_cast<uint32_t>(divisor))
                : fallback;
        return found;
    }

private:
    Found find(const char* name, RegistryValueType type) const {
        // With no key open the registry is not asked at all. readKeys relies on this to hand out
        // defaults after the registry has failed.
        if (!open_)
            return Found::Absent;
        const std::optional<RegistryValueType> stored = registry_.valueType(name);
        if (!stored)
            return Found::Absent;
        return *stored == type ? Found::Read : Found::Unreadable;
    }

    const Registry& registry_;
    bool open_ = false;
};

// The database key's eight values in their order; the password unscrambled.
void readDatabaseKey(KeyReader& key, std::string* fields[8]) {
    // The order is shared with the pointer arrays in readKeys: name i here fills entry i there.
    // "Password" must stay at place 5, or another field would go through UnscrambleText.
    static constexpr const char* kNames[8] = {
        "Status",     "Server", "Driver", "Database", "Login", "Password", "ODBC Data Source Name",
        "Description"};
    for (int i = 0; i < 8; ++i)
        key.text(*fields[i], kNames[i]);
    *fields[5] = serverlink::UnscrambleText(*fields[5], serverlink::kScrambleBitIndex);
}

// Shows one box for all the lines together. They are joined as they are, so each has to bring its
// own line end, as MissingKeyLine does.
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

// Reads in up to two passes. If the registry throws part way, what was read so far is discarded,
// and a second pass with reachable false fills in the defaults without touching the registry. The
// fields then do not mix stored values with defaults from a broken reading, and a single line on
// the connection replaces the problems gathered.
void TRegistryData::ReadRegistry() {
    assertMainThread();
    HourglassCursor hourglass;
    std::vector<std::string> problems;
    // Assigns only the base part that holds the fields; the registry member is left alone, and
    // read_ is reset separately.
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
    // Taken after whichever pass finished, so the copy holds defaults as well. The message comes
    // last, when the key is closed and the fields are final.
    keepAsRead();
    showProblems(problems);
}

// Each open call decides which key the lines after it read from, so a line moved across an open
// would read another key. With reachable false, the tests here stop short of their registry calls,
// so that pass cannot fail the same way.
void TRegistryData::readKeys(std::vector<std::string>& problems, bool reachable) {
    if (reachable && !registry_.keyExists(kRegistryBase))
        problems.push_back(MissingKeyLine(kRegistryBase));
    KeyReader key(registry_);
    // Opens a key of the table; a missing one gets its problem line, and its values read as absent.
    auto open = [&](const char* name) {
        const std::string path = fullPath(name);
        const bool exists = reachable && registry_.openKey(path, false);
        if (reachable && !exists)
            problems.push_back(MissingKeyLine(path));
        key.keyOpen(exists);
    };

    open("Configuration\\Version");
    key.text(Version, "Version");
    key.number(Major, "Major", 0);
    key.number(Minor, "Minor", 10);
    key.number(Build, "Build", 45);

    open("Configuration\\Defaults");
    key.number(VoiceServerPort, "Voice Server Port", 0);
    key.text(VoiceServerName, "Voice Server Name");
    key.yesNo(CTTrunkConfigRequired, "CT Trunk Config Required", false);
    key.yesNo(TSPDeviceListAvailable, "TSP Device List Available", false);
    key.yesNo(ShowHuntGroupHeadNo, "Show Hunt Group Head No.", true);
    key.yesNo(AllowFreeFormatEntry, "Allow Free Format Entry", false);
    key.yesNo(VoiceQueueLocationRequired, "Voice Queue Location Required", true);
    key.yesNo(DisplayVoiceMail, "Display Voice Mail", true);
    key.yesNo(QueuePreQLocations, "Queue PreQ Locations", false);
    key.yesNo(AllowCallParking, "Allow Call Parking", false);
    key.yesNo(AdditionalPreQLocations, "Additional PreQ Locations", false);
    key.yesNo(ServiceQueueDevices, "Service Queue Devices", false);
    key.yesNo(ValidateQueueLocation, "Validate Queue Location", true);
    key.yesNo(CallParkDevices, "Call Park Devices", false);
    key.yesNo(ValidatePreQueueLocation, "Validate Pre Queue Location", true);
    // Whether the value was found is kept for the settings that can be written back;
    // RegistryKeyWriter::due needs it to tell a stored value from a default.
    read_.WebServerRead = key.text(WebServer, "Web Server") == Found::Read;
    read_.WebServerUserNameRead = key.text(WebServerUserName, "Web Server User Name") == Found::Read;
    key.text(DCDirectoryCAFile, "DC Directory CA File");
    key.yesNo(DCDirectoryPlainHTTP, "DC Directory Plain HTTP", false);
    key.text(LoginName, "Login_Name");
    read_.PasswordRead = key.text(Password, "password") == Found::Read;
    // The logon fails closed: on unless the store says otherwise.
    const Found displayLogin = key.yesNo(DisplayLogin, "DisplayLogin", true);
    // A value of the wrong type is neither absent nor read: both flags stay false, though the
    // field is true as it is for an absent one.
    DisplayLoginAbsent = displayLogin == Found::Absent;
    read_.DisplayLoginRead = displayLogin == Found::Read;
    key.text(DefaultSQLServerDBPhysicalFilePath, "DefaultSQLServerDBPhysicalFilePath");
    key.text(DefaultLogDBServer, "DefaultLogDBServer");
    key.text(DefaultLogDBSize, "DefaultLogDBSize", kDefaultDBSize);
    key.text(DefaultLogDBsSQLLogSize, "DefaultLogDBsSQLLogSize", kDefaultSQLLogSize);
    key.text(DefaultConfigDBSize, "DefaultConfigDBSize", kDefaultDBSize);
    key.text(DefaultConfigDBSQLLogFileSize, "DefaultConfigDBSQLLogFileSize", kDefaultSQLLogSize);
    key.yesNo(CreateNewLogFile, "CreateNewLogFile", false);

    open("Defaults");
    read_.ServerPortNoRead = key.number(ServerPortNo, "Server Port No.", 1859) == Found::Read;
    key.text(CTDriverName, "CT Driver Name");
    key.text(DatabaseUpdates, "Database Updates");
    key.yesNo(RemoteTAPI, "Remote TAPI", false);

    open("Server\\Host PBX Configuration");
    key.text(CallDeliveryMode, "Call Delivery Mode", "Agent To Port");
    key.text(CallRedirectionMode, "Call Redirection Mode", "Deflection");
    key.text(CallTransferMode, "Call Transfer Mode", "Strict");
    key.text(CallArrivalMode, "Call Arrival Mode", "Alerting");
    key.text(DeviceConfiguration, "Device Configuration", "Device Numbers");
    // Kept as text, unlike the yes/no values, so the field holds "NO" and not false.
    key.text(SuffixHashForExternalOut, "Suffix Hash For External Out", "NO");

    open("Server\\Defaults");
    read_.AttemptsRead =
        key.number(DataCallReallocationAttempts, "Data Call Reallocation Attempts", 3) == Found::Read;
    // The fallback of 5 is already in minutes; a stored 300000 gives 300000 / 60000 = 5 as well.
    read_.DefaultDelayRead =
        key.number(DataCallDefaultReallocationDelay, "Data Call Default Reallocation Delay", 5,
                   kMsPerMinute) == Found::Read;
    read_.BusyDelayRead = key.number(DataCallBusyReallocationDelay, "Data Call Busy Reallocation Delay", 5,
                                     kMsPerMinute) == Found::Read;
    read_.NoAnswerDelayRead =
        key.number(DataCallNoAnswerReallocationDelay, "Data Call No Answer Reallocation Delay", 10,
                   kMsPerMinute) == Found::Read;

    // Must list the fields in the order of kNames in readDatabaseKey, as must the logging array
    // below.
    std::string* config[8] = {&ConfigStatus, &ConfigServer,   &ConfigDriver, &ConfigDatabase,
                              &ConfigLogin,  &ConfigPassword, &ConfigDSN,    &ConfigDescription};
    open("Configuration Database");
    readDatabaseKey(key, config);
    std::string* log[8] = {&LogStatus, &LogServer,   &LogDriver, &LogDatabase,
                           &LogLogin,  &LogPassword, &LogDSN,    &LogDescription};
    open("Logging Database");
    readDatabaseKey(key, log);

    open("Configuration\\Supported Databases");
    key.text(ConfigVersionNo, "Config Version No.");
    key.number(ConfigMajorNo, "Config Major No.", 0);
    key.number(ConfigMinorNo, "Config Minor No.", 0);
    key.text(LogVersionNo, "Log Version No.");
    key.number(LogMajorNo, "Log Major No.", 0);
    key.number(LogMinorNo, "Log Minor No.", 0);
}

// A field written through due needs its line here. Without it, an untouched default would differ
// from the blank copy and be written to the registry.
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
        // Set only once openKey has returned. If that call throws, opened stays false, which
        // writeKeys takes as a registry that could not be reached.
        opened_ = true;
        if (!exists)
            problems.push_back(MissingKeyLine(path));
        return exists;
    }
    // Whether the store could be read at all.
    bool opened() const { return opened_; }
    // Decides whether a value is written and brings the copy up to date. A port absent from the
    // registry has 1859 in both now and asRead with wasRead false, so it is passed over; changed
    // to 2000 it is due, and from then on it counts as read. A value that was read is due on each
    // call, changed or not.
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
    // Turns the field's unit back into the stored one: 5 minutes times 60000 gives 300000. The
    // factor has to equal the divisor readKeys uses for the same value.
    void number(const char* name, int32_t now, int32_t& asRead, bool& wasRead, int32_t factor = 1) {
        if (due(now, asRead, wasRead))
            registry_.writeDword(name, static_cast<uint32_t>(now) * static_cast<uint32_t>(factor));
    }

    void yesNo(const char* name, bool now, bool& asRead, bool& wasRead) {
        // KeyReader::yesNo takes only YES as true, so the spelling matters here.
        if (due(now, asRead, wasRead))
            registry_.writeString(name, now ? "YES" : "NO");
    }
    // Goes past due: the text is written whether or not the value was there before.
    void always(const char* name, const char* text) { registry_.writeString(name, text); }

private:
    Registry& registry_;
    bool opened_ = false;
};

// The two keys do not depend on each other: a missing one is noted and the other is still written.
// Of the three writers, this one alone reports an unreachable registry.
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
        // Written as NO on each call that finds the key; the CreateNewLogFile field is neither
        // consulted nor changed.
        key.always("CreateNewLogFile", "NO");
        key.text("password", Password, read_.Password, read_.PasswordRead);
        key.yesNo("DisplayLogin", DisplayLogin, read_.DisplayLogin, read_.DisplayLoginRead);
    });
    // due sets DisplayLoginRead when it lets the value through. While an absent value still has
    // its default, nothing is written and DisplayLoginAbsent stays true.
    if (read_.DisplayLoginRead)
        DisplayLoginAbsent = false;
}

// An unreachable registry is passed over in silence here, but a missing key is still shown.
void TRegistryData::WriteServerPort() {
    assertMainThread();
    writeKeys(false, [this](RegistryKeyWriter& key, std::vector<std::string>& problems) {
        if (key.open("Defaults", problems))
            key.number("Server Port No.", ServerPortNo, read_.ServerPortNo, read_.ServerPortNoRead);
    });
}

// Runs the callback with one writer and one problem list, and closes the key on both ways out. A
// RegistryError ends the callback where it stands, so the values after it are not written, and the
// missing keys noted so far are not shown.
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
