// Every setting of the voice server, under "\Software\Vel Systems\Call Plexa\VHB" in the
// sub-keys "Logging", "Version", "Database" and "Defaults". Numbers are DWORD values, texts string
// values, switches string values "Yes" or "No".
//
// Reading sets each value's default and then takes the stored value when there is one. A value
// that cannot be read (a key that cannot be opened, a value of the other type) keeps its default,
// and the values after it are still read. Such a value is not written back unless it was changed
// since, so a damaged entry stays for the administrator to see instead of being overwritten.
// Neither reading nor writing reports anything to the caller.
//
// No lock of its own: the owner serialises reads, re-reads and writes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace platform {
class Registry;
}

namespace voiceserver {

inline constexpr const char* kSettingsKey = "\\Software\\Vel Systems\\Call Plexa\\VHB";
// The value of "Port Allocation" that takes the first free port instead of rotating.
inline constexpr const char* kTerminalAllocation = "Terminal";

class TApplicationSettings {
public:
    // On the machine's registry.
    TApplicationSettings();
    // On another registry (tests, tools); `registry` must outlive the object.
    explicit TApplicationSettings(platform::Registry& registry);
    ~TApplicationSettings();
    TApplicationSettings(const TApplicationSettings&) = delete;
    TApplicationSettings& operator=(const TApplicationSettings&) = delete;

    void ReadSettings();
    // What ReadSettings would leave, read into a copy on the same registry, so that the live
    // object is not rewritten (every value set to its default first) while others read it. The
    // owner then takes it over with AssignValues where the readers run. The copy must not outlive
    // this object's registry.
    std::unique_ptr<TApplicationSettings> ReadCopy() const;
    // Every value of `from` (and what it could not read).
    void AssignValues(const TApplicationSettings& from);
    // The Logging group, the database values, the Defaults group. "Port Setup Type" is never
    // written.
    void WriteSettings();
    // Only the values of these names, in the same way.
    void WriteSettings(std::span<const std::string_view> only);

    // Logging
    std::string LogFileName;
    bool LogComms = false;
    bool LogVoice = false;
    bool LogDigit = false;
    bool LogTapiWave = false;
    bool LogCT = false;
    bool LogDB = false;
    bool LoggingOn = false;
    int32_t MaximumLogFiles = 0;
    int32_t MaximumLogLines = 0;
    // Version
    std::string PortSetupType; // upper-cased
    // Database
    std::string DatabaseLocation; // a folder, ending in a path separator
    std::string DatabaseName;
    // The login of the voice database ("Admin" with an empty password unless configured).
    std::string DatabaseUserName;
    std::string DatabasePassword;
    // Defaults
    std::string DefaultPhrasesLocation;
    std::string UserPhrasesLocation;
    std::string SystemPhrasesLocation;
    std::string ScriptsLocation;
    // The ODBC data sources scripts may look up in, separated by ";" (none by default).
    std::string LookupDataSources;
    bool IncludeEATSystemPhrases = false;
    int32_t PortNo = 0;
    // Peers that may connect to "Port No": addresses or host names separated by commas,
    // semicolons or blanks. Empty: the loopback address and "QDX Server Machine Name".
    std::string AllowedClientAddresses;
    int32_t ServicePortNo = 0;
    // Who may connect to the management port: addresses or host names separated by commas,
    // semicolons or blanks. Empty: this machine (loopback) and "QDX Server Machine Name".
    std::string ServiceAllowedAddresses;
    std::string VoiceServerName;
    std::string QDXServerMachineName;
    int32_t QDXServerPortNo = 0;
    std::string PortAllocation;
    int32_t SendPlayScriptFailureDelay = 0;
    bool TrimRecordedFile = false;
    int32_t TrimRecordedFileMiliseconds = 0;
    int32_t DefaultRecordMiliseconds = 0;
    int32_t RecordChannels = 0;
    int32_t RecordFormat = 0;
    int32_t RecordSPS = 0;
    int32_t RecordBPS = 0;
    int32_t AnswerDelayMiliseconds = 0;
    int32_t PortAllocationDelayMiliseconds = 0;
    bool SilenceDetect = false;
    int32_t SilenceDetectMiliseconds = 0;
    bool AutoStart = false;
    int32_t AutoStartDelay = 0; // milliseconds
    bool AutoRestart = false;
    int32_t AutoRestartDelay = 0; // milliseconds

private:
    using Stored = std::variant<std::string, bool, int32_t>;
    void WriteValues(const std::span<const std::string_view>* only);

    std::unique_ptr<platform::Registry> own_;
    platform::Registry* reg_;
    // Values that could not be read, with what they held after the read.
    std::map<std::string, Stored> unreadable_;
};

} // namespace voiceserver
