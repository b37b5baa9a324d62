#include "voiceserver/data/settings.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/paths.h"
#include "platform/registry.h"
#include "voiceserver/common/general_procedures.h"

namespace voiceserver {

namespace {

using S = TApplicationSettings;
using Member = std::variant<std::string S::*, bool S::*, int32_t S::*>;

enum class When {
    Always,
    IfTrimSwitch,      // read only when "Trim Recorded File" exists
    IfAutoStartSwitch, // ... "Auto Start"
    IfAutoRestartSwitch,
};

struct Entry {
    const char* group;
    const char* name;
    Member member;
    std::variant<const char*, bool, int32_t> fallback;
    When when = When::Always;
    bool written = true;
};

// Every value in the order it is read and written.
const std::vector<Entry>& entries() {
    static const std::vector<Entry> table = {
        {"Logging", "Log File Name", &S::LogFileName, ""},
        {"Logging", "Log Comms", &S::LogComms, true},
        {"Logging", "Log Voice", &S::LogVoice, true},
        {"Logging", "Log Digit", &S::LogDigit, true},
        {"Logging", "Log Tapi Wave", &S::LogTapiWave, true},
        {"Logging", "Log CT", &S::LogCT, true},
        {"Logging", "Log DB", &S::LogDB, true},
        {"Logging", "Logging On", &S::LoggingOn, false},
        {"Logging", "Maximum Log Files", &S::MaximumLogFiles, int32_t{50}},
        {"Logging", "Maximum Log Lines", &S::MaximumLogLines, int32_t{150000}},
        {"Version", "Port Setup Type", &S::PortSetupType, "", When::Always, false},
        {"Database", "Database Location", &S::DatabaseLocation, ""},
        {"Database", "Database Name", &S::DatabaseName, ""},
        {"Database", "Database User Name", &S::DatabaseUserName, "Admin"},
        {"Database", "Database Password", &S::DatabasePassword, ""},
        {"Defaults", "Default Phrases Location", &S::DefaultPhrasesLocation, ""},
        {"Defaults", "User Phrases Location", &S::UserPhrasesLocation, ""},
        {"Defaults", "System Phrases Location", &S::SystemPhrasesLocation, ""},
        {"Defaults", "Scripts Location", &S::ScriptsLocation, ""},
        {"Defaults", "Lookup Data Sources", &S::LookupDataSources, ""},
        {"Defaults", "Include EAT System Phrases", &S::IncludeEATSystemPhrases, false},
        {"Defaults", "Port No", &S::PortNo, int32_t{0}},
        {"Defaults", "Allowed Client Addresses", &S::AllowedClientAddresses, ""},
        {"Defaults", "Service Port No.", &S::ServicePortNo, int32_t{0}},
        {"Defaults", "Service Allowed Addresses", &S::ServiceAllowedAddresses, ""},
        {"Defaults", "Voice Server Name", &S::VoiceServerName, ""},
        {"Defaults", "QDX Server Machine Name", &S::QDXServerMachineName, ""},
        {"Defaults", "QDX Server Port No", &S::QDXServerPortNo, int32_t{0}},
        {"Defaults", "Port Allocation", &S::PortAllocation, ""},
        {"Defaults", "Send Play Script Failure Delay", &S::SendPlayScriptFailureDelay, int32_t{0}},
        {"Defaults", "Trim Recorded File", &S::TrimRecordedFile, false},
        {"Defaults", "Trim Recorded File Miliseconds", &S::TrimRecordedFileMiliseconds, int32_t{0},
         When::IfTrimSwitch},
        {"Defaults", "Default Record Miliseconds", &S::DefaultRecordMiliseconds, int32_t{60000}},
        {"Defaults", "Record Channels", &S::RecordChannels, int32_t{1}},
        {"Defaults", "Record Format", &S::RecordFormat, int32_t{1}},
        {"Defaults", "Record SPS", &S::RecordSPS, int32_t{11025}},
        {"Defaults", "Record BPS", &S::RecordBPS, int32_t{8}},
        {"Defaults", "Answer Delay Miliseconds", &S::AnswerDelayMiliseconds, int32_t{0}},
        {"Defaults", "Port Allocation Delay Miliseconds", &S::PortAllocationDelayMiliseconds, int32_t{500}},
        {"Defaults", "Silence Detect", &S::SilenceDetect, false},
        {"Defaults", "Silence Detect Miliseconds", &S::SilenceDetectMiliseconds, int32_t{2000}},
        {"Defaults", "Auto Start", &S::AutoStart, false},
        {"Defaults", "Auto Start Delay", &S::AutoStartDelay, int32_t{30}, When::IfAutoStartSwitch},
        {"Defaults", "Auto Restart", &S::AutoRestart, false},
        {"Defaults", "Auto Restart Delay", &S::AutoRestartDelay, int32_t{30}, When::IfAutoRestartSwitch},
    };
    return table;
}

const char* switchOf(When w) {
    switch (w) {
    case When::IfTrimSwitch:
        return "Trim Recorded File";
    case When::IfAutoStartSwitch:
        return "Auto Start";
    case When::IfAutoRestartSwitch:
        return "Auto Restart";
    case When::Always:
        break;
    }
    return nullptr;
}

std::string upperText(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool isBlank(const std::string& text) {
    return text.find_first_not_of(' ') == std::string::npos;
}

std::string programFolderText() {
    try {
        return (platform::programFolder() / "").string();
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

TApplicationSettings::TApplicationSettings()
    : own_(std::make_unique<platform::Registry>()), reg_(own_.get()) {}

TApplicationSettings::TApplicationSettings(platform::Registry& registry) : reg_(&registry) {}

TApplicationSettings::~TApplicationSettings() = default;

void TApplicationSettings::ReadSettings() {
    platform::Registry& reg = *reg_;
    unreadable_.clear();
    std::string openGroup;
    bool groupOpen = false;
    for (const Entry& e : entries()) {
        if (openGroup != e.group) {
            openGroup = e.group;
            try {
                groupOpen = reg.openKey(std::string(kSettingsKey) + "\\" + e.group, true);
            } catch (const std::exception&) {
                groupOpen = false;
            }
        }
        auto exists = [&](const char* name) {
            try {
                return groupOpen && reg.valueExists(name);
            } catch (const std::exception&) {
                return false;
            }
        };
        if (const char* sw = switchOf(e.when); sw && !exists(sw))
            continue; // keeps its earlier value
        // The default first, so a value that is missing or unreadable still has it.
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(this->*member)>;
                if constexpr (std::is_same_v<T, std::string>)
                    this->*member = std::get<const char*>(e.fallback);
                else
                    this->*member = std::get<T>(e.fallback);
            },
            e.member);
        if (e.member == Member(&S::LogFileName))
            LogFileName = programFolderText() + "Log/Log.Txt";
        bool readable = groupOpen;
        if (groupOpen) {
            try {
                std::visit(
                    [&](auto member) {
                        using T = std::remove_reference_t<decltype(this->*member)>;
                        if constexpr (std::is_same_v<T, int32_t>) {
                            if (auto v = reg.readDword(e.name))
                                this->*member = static_cast<int32_t>(*v);
                        } else if (auto v = reg.readString(e.name)) {
                            if constexpr (std::is_same_v<T, bool>)
                                this->*member = YesNoToBool(*v);
                            else
                                this->*member = *v;
                        }
                    },
                    e.member);
            } catch (const std::exception&) {
                readable = false;
            }
        }
        if (e.member == Member(&S::LogFileName) && isBlank(LogFileName))
            LogFileName = programFolderText() + "Log.Txt";
        if (e.member == Member(&S::PortSetupType))
            PortSetupType = upperText(PortSetupType);
        if (!readable)
            std::visit([&](auto member) { unreadable_[e.name] = Stored(this->*member); }, e.member);
    }
    try {
        reg.closeKey();
    } catch (const std::exception&) {
    }
}

std::unique_ptr<TApplicationSettings> TApplicationSettings::ReadCopy() const {
    auto copy = std::make_unique<TApplicationSettings>(*reg_);
    copy->AssignValues(*this); // a value behind a missing switch keeps its earlier value
    copy->ReadSettings();
    return copy;
}

void TApplicationSettings::AssignValues(const TApplicationSettings& from) {
    for (const Entry& e : entries())
        std::visit([&](auto member) { this->*member = from.*member; }, e.member);
    unreadable_ = from.unreadable_;
}

void TApplicationSettings::WriteSettings() {
    WriteValues(nullptr);
}

void TApplicationSettings::WriteSettings(std::span<const std::string_view> only) {
    WriteValues(&only);
}

void TApplicationSettings::WriteValues(const std::span<const std::string_view>* only) {
    platform::Registry& reg = *reg_;
    try {
        platform::Registry::Update batch(reg);
        std::string openGroup;
        bool groupOpen = false;
        for (const Entry& e : entries()) {
            if (!e.written ||
                (only && std::find(only->begin(), only->end(), std::string_view(e.name)) == only->end()))
                continue;
            if (openGroup != e.group) {
                openGroup = e.group;
                groupOpen = reg.openKey(std::string(kSettingsKey) + "\\" + e.group, true);
            }
            if (!groupOpen)
                continue;
            std::visit(
                [&](auto member) {
                    const auto& value = this->*member;
                    if (auto it = unreadable_.find(e.name);
                        it != unreadable_.end() && it->second == Stored(value))
                        return;
                    using T = std::remove_cvref_t<decltype(value)>;
                    if constexpr (std::is_same_v<T, int32_t>)
                        reg.writeDword(e.name, static_cast<uint32_t>(value));
                    else if constexpr (std::is_same_v<T, bool>)
                        reg.writeString(e.name, BoolToYesNo(value));
                    else
                        reg.writeString(e.name, value);
                },
                e.member);
        }
        reg.closeKey();
    } catch (const std::exception&) {
        // Nothing is reported; the registry keeps what it held.
    }
}

} // namespace voiceserver
