/*
 * Carries the sync service's settings between the forms they take: the TConfiguration struct,
 * registry values, property records and the texts of the Preferences dialog. One table, kFields,
 * ties a setting's key and value name to its struct member, and registry reading and writing,
 * incoming properties and the search for changes all loop over it. The dialog's path is separate:
 * ValuesFromSettings fills the texts, ValidateValues checks them and CopyBackValues parses them
 * into a settings struct. The check has to come first, because CopyBackValues reports no faults
 * and turns unreadable numbers into 0.
 */
#include "managers/ldap/configuration.h"

#include <charconv>
#include <filesystem>

#include "managers/routines.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace managers::ldap {

namespace m = dirsync::mgmt;

// The same 19 names as in kFields, except that Vel Source Level comes before External Source Level
// here. The differing order does no harm, since ApplyServerProperty finds a setting by its names
// and not by its position.
const TPropertyName kPropertyReads[19] = {
    {"CT Connection", "", "Response Timeout Delay"},
    {"CT Connection", "Primary", "Server Name"},
    {"CT Connection", "Primary", "Server Port No."},
    {"CT Connection", "Primary", "Automatic Server Start Delay"},
    {"CT Connection", "Primary", "Connection Interval"},
    {"CT Connection", "Primary", "Connection Retries"},
    {"CT Connection", "Primary", "Keep Alive Interval"},
    {"CT Connection", "Primary", "Keep Alive Retries"},
    {"Defaults", "", "Server Name"},
    {"Defaults", "", "Server Port No."},
    {"Defaults", "", "Delete Obsolete Contact Properties"},
    {"Runtime Logging", "", "Management Level"},
    {"Runtime Logging", "", "Network Level"},
    {"Runtime Logging", "", "MSI Server Level"},
    {"Runtime Logging", "", "Vel Source Level"},
    {"Runtime Logging", "", "External Source Level"},
    {"Runtime Logging", "", "Logging File Name"},
    {"Runtime Logging", "", "No. of Logging Files"},
    {"Runtime Logging", "", "Lines Per File"},
};

// Accepts blanks around the number and a leading plus, which std::from_chars would refuse, so "
// +42 " gives 42. The whole text must be used up: "12a", an empty text and a number beyond 64 bits
// all give nullopt.
std::optional<int64_t> ParseInteger(const std::string& text) {
    const std::string_view t = platform::trim(text);
    int64_t v = 0;
    const char* begin = t.data();
    if (!t.empty() && t.front() == '+')
        ++begin;
    const auto [end, ec] = std::from_chars(begin, t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        return std::nullopt;
    return v;
}

namespace {

// Each value of the table: where it lies, and how the settings hold it.
enum class Kind { Text, Number, Flag };
// Exactly one of the four accessors is set, and the functions below pick the member by testing
// which. `kind` decides the registry type instead: a 16-bit member uses `small` but is still
// Kind::Number, so it is stored as a dword.
struct Field {
    TPropertyName name;
    Kind kind;
    std::string* (*text)(TConfiguration&);
    uint32_t* (*number)(TConfiguration&);
    uint16_t* (*small)(TConfiguration&);
    bool* (*flag)(TConfiguration&);
};

// Each macro fills the last four members of a Field, in their declared order, with one accessor
// and three nulls. The lambdas capture nothing, so they convert to plain function pointers.
#define TEXT(f) [](TConfiguration& c) { return &c.f; }, nullptr, nullptr, nullptr
#define NUMBER(f) nullptr, [](TConfiguration& c) { return &c.f; }, nullptr, nullptr
#define SMALL(f) nullptr, nullptr, [](TConfiguration& c) { return &c.f; }, nullptr
#define FLAG(f) nullptr, nullptr, nullptr, [](TConfiguration& c) { return &c.f; }

// In the order the changed values are sent.
const Field kFields[19] = {
    {{"CT Connection", "", "Response Timeout Delay"}, Kind::Number, NUMBER(ResponseTimeout)},
    {{"CT Connection", "Primary", "Server Name"}, Kind::Text, TEXT(CTConnection.ServerName)},
    {{"CT Connection", "Primary", "Server Port No."}, Kind::Number, SMALL(CTConnection.Port)},
    {{"CT Connection", "Primary", "Automatic Server Start Delay"},
     Kind::Number,
     NUMBER(CTConnection.AutoStartDelay)},
    {{"CT Connection", "Primary", "Connection Interval"},
     Kind::Number,
     NUMBER(CTConnection.ConnectionInterval)},
    {{"CT Connection", "Primary", "Connection Retries"},
     Kind::Number,
     NUMBER(CTConnection.ConnectionRetries)},
    {{"CT Connection", "Primary", "Keep Alive Interval"},
     Kind::Number,
     NUMBER(CTConnection.KeepAliveInterval)},
    {{"CT Connection", "Primary", "Keep Alive Retries"}, Kind::Number, NUMBER(CTConnection.KeepAliveRetries)},
    {{"Defaults", "", "Server Name"}, Kind::Text, TEXT(LDAPServerName)},
    {{"Defaults", "", "Server Port No."}, Kind::Number, SMALL(LDAPServerPort)},
    {{"Defaults", "", "Delete Obsolete Contact Properties"},
     Kind::Flag,
     FLAG(DeleteObsoleteContactProperties)},
    {{"Runtime Logging", "", "Management Level"}, Kind::Number, NUMBER(ManagementLevel)},
    {{"Runtime Logging", "", "Network Level"}, Kind::Number, NUMBER(NetworkLevel)},
    {{"Runtime Logging", "", "MSI Server Level"}, Kind::Number, NUMBER(MSIServerLevel)},
    {{"Runtime Logging", "", "External Source Level"}, Kind::Number, NUMBER(ExternalSourceLevel)},
    {{"Runtime Logging", "", "Vel Source Level"}, Kind::Number, NUMBER(VelSourceLevel)},
    {{"Runtime Logging", "", "Logging File Name"}, Kind::Text, TEXT(LoggingFileName)},
    {{"Runtime Logging", "", "No. of Logging Files"}, Kind::Number, SMALL(NumberOfLoggingFiles)},
    {{"Runtime Logging", "", "Lines Per File"}, Kind::Number, NUMBER(LinesPerFile)},
};

#undef TEXT
#undef NUMBER
#undef SMALL
#undef FLAG

// Joins the service key, the section and, unless it is empty, the subsection: "CT Connection" with
// "Primary" gives the service key followed by \CT Connection\Primary. Skipping the empty one
// avoids a trailing backslash.
std::string keyOf(const TPropertyName& n) {
    std::string key(kServiceKey);
    key.append("\\").append(n.Section);
    if (*n.SubSection != '\0')
        key.append("\\").append(n.SubSection);
    return key;
}

// The value as it travels on the wire.
std::string wireValue(const Field& f, TConfiguration& c) {
    if (f.text)
        return *f.text(c);
    if (f.flag)
        return BoolToUpperYesNo(*f.flag(c));
    // The conditional widens a 16-bit value to 32 bits, so both sizes print as unsigned decimals.
    return std::to_string(f.number ? *f.number(c) : *f.small(c));
}

// Only for a field with `number` or `small` set. The cast keeps the low 32 or 16 bits, so 65537
// stored in a 16-bit member becomes 1.
void setNumber(const Field& f, TConfiguration& c, int64_t v) {
    if (f.number)
        *f.number(c) = static_cast<uint32_t>(v);
    else
        *f.small(c) = static_cast<uint16_t>(v);
}

} // namespace

// Fills all the settings, creating no keys. Each field is handled on its own: a missing key or a
// RegistryError gives that field its default, and the loop goes on with the next one.
void ReadSettingsFromRegistry(platform::Registry& registry, TConfiguration& settings) {
    const TConfiguration defaults;
    for (const Field& f : kFields) {
        // The accessors take a non-const reference, so the defaults are read through a modifiable
        // copy.
        TConfiguration d = defaults;
        std::optional<std::string> text;
        std::optional<uint32_t> number;
        if (registry.openKey(keyOf(f.name), false)) {
            try {
                if (f.kind == Kind::Number)
                    number = registry.readDword(f.name.ValueName);
                else
                    text = registry.readString(f.name.ValueName);
            } catch (const platform::RegistryError&) {
            }
        }
        // A flag is stored as text, so it arrives in `text` as a string setting does; the accessor
        // tells the two apart. The last two branches are numbers, found and not found.
        if (f.text)
            *f.text(settings) = text.value_or(*f.text(d));
        else if (f.flag)
            *f.flag(settings) = text ? YesToBool(*text) : *f.flag(d);
        else if (number)
            setNumber(f, settings, *number);
        else
            setNumber(f, settings, f.number ? *f.number(d) : *f.small(d));
    }
    registry.closeKey();
}

// Writes all 19 values whether changed or not, creating keys as needed. Unlike the reading side it
// catches nothing, so a registry exception reaches the caller, with the values before it already
// written.
void WriteSettingsToRegistry(platform::Registry& registry, const TConfiguration& settings) {
    TConfiguration c = settings;
    for (const Field& f : kFields) {
        registry.openKey(keyOf(f.name), true);
        if (f.kind == Kind::Number)
            registry.writeDword(f.name.ValueName, f.number ? *f.number(c) : *f.small(c));
        else
            registry.writeString(f.name.ValueName, wireValue(f, c));
    }
    // This key is opened with creation on, but no value is written to it here.
    std::string communications(kServiceKey);
    registry.openKey(communications.append("\\Communications"), true);
    registry.closeKey();
}

// Takes over one property sent by the service. Section, subsection and value name must all match,
// as "Server Name" and "Server Port No." occur under two sections. A property that matches nothing
// is ignored.
void ApplyServerProperty(TConfiguration& settings, const m::TProperty& p) {
    for (const Field& f : kFields) {
        if (p.Key != f.name.Section || p.SubKey != f.name.SubSection || p.ValueName != f.name.ValueName)
            continue;
        // A number that does not parse leaves the setting as it was, whereas texts and flags are
        // always replaced.
        if (f.text) {
            *f.text(settings) = p.Value;
        } else if (f.flag) {
            *f.flag(settings) = YesToBool(p.Value);
        } else if (const auto v = ParseInteger(p.Value)) {
            setNumber(f, settings, *v);
        }
        return;
    }
    // The CT connection's key also answers the delete flag.
    if (p.Key == "CT Connection" && p.SubKey == "Primary" &&
        p.ValueName == "Delete Obsolete Contact Properties")
        settings.DeleteObsoleteContactProperties = YesToBool(p.Value);
}

// Compares the two settings in their wire form and returns the edited value of each field that
// differs, in table order. Equal settings give an empty list.
std::vector<m::TProperty> ChangedProperties(const TConfiguration& current, const TConfiguration& edited) {
    TConfiguration a = current, b = edited;
    // Trimmed on both sides, so that blanks around the CT server name alone are no change; when
    // the name did change, the trimmed one is sent. The other texts are compared as they stand.
    a.CTConnection.ServerName = std::string(platform::trim(a.CTConnection.ServerName));
    b.CTConnection.ServerName = std::string(platform::trim(b.CTConnection.ServerName));
    std::vector<m::TProperty> writes;
    for (const Field& f : kFields) {
        const std::string value = wireValue(f, b);
        if (wireValue(f, a) != value)
            writes.push_back({f.name.Section, f.name.SubSection, f.name.ValueName, value});
    }
    return writes;
}

// --- the dialog's fields ---

TDelayFields DelayToFields(uint32_t ms) {
    // Whole seconds only: 3,725,999 ms becomes 3725 s and shows as 1, 2 and 5, the 999 ms being
    // dropped. CopyBackValues allows for this loss.
    const uint32_t s = ms / 1000;
    return {std::to_string(s / 3600), std::to_string(s / 60 % 60), std::to_string(s % 60)};
}

namespace {

// The reverse of DelayToFields: 1, 2 and 5 give 3,600,000 + 120,000 + 5,000 = 3,725,000 ms. The
// sum is formed in 64 bits and cut to 32 at the end; a part that does not parse counts as 0.
uint32_t fieldsToDelay(const TDelayFields& d) {
    const auto part = [](const std::string& t) { return ParseInteger(t).value_or(0); };
    return static_cast<uint32_t>(part(d.Hours) * 3'600'000 + part(d.Minutes) * 60'000 +
                                 part(d.Seconds) * 1000);
}

// One stored number holds two 16-bit halves, the level in the low one and the feature in the high
// one: 0x00120003 is level 3 and feature 0x12.
TLevelFields levelFields(uint32_t level) {
    return {IntToHexText(level & 0xFFFF, 4), IntToHexText(level >> 16, 4)};
}

// Puts the halves together again. A level above 0xFFFF would run into the feature's bits, which is
// why ValidateValues limits both to 0xFFFF.
uint32_t fieldsToLevel(const TLevelFields& l) {
    const auto hex = [](const std::string& t) { return static_cast<uint32_t>(HexToInt64("$" + t)); };
    return hex(l.Level) | hex(l.Feature) << 16;
}

// Drops the blanks of the group, so "MSI Server" and "LevelEdit" make "MSIServerLevelEdit". The
// result has to equal the control's name, or the dialog cannot find the field a fault points to.
std::string controlName(const char* group, const char* what) {
    std::string name;
    for (const char* c = group; *c != '\0'; ++c)
        if (*c != ' ')
            name += *c;
    return name + what;
}

// Both limits belong to the range; a text that is no integer is outside it.
bool inRange(const std::string& text, int64_t low, int64_t high) {
    const auto v = ParseInteger(text);
    return v && *v >= low && *v <= high;
}

// A logging file is valid empty, or as a file name in a folder, which must exist when the service
// runs here (another computer's folders cannot be seen from here).
bool validLogFile(const std::string& text, bool serviceHere) {
    std::string path(platform::trim(text));
    if (path.empty())
        return true;
    // Only Windows treats a backslash as a path separator. Without this step, a Windows-style path
    // would elsewhere be a single file name with no folder.
    for (char& c : path)
        if (c == '\\')
            c = '/';
    const std::filesystem::path p(path);
    // Refuses a bare "trace.log", which names no folder, and "logs/", which names no file.
    if (!p.has_parent_path() || !p.has_filename())
        return false;
    if (!serviceHere)
        return true;
    // A relative folder is looked up from the program's folder, not from the current directory.
    // Only the folder has to exist; the file itself is not looked for.
    std::filesystem::path folder = p.parent_path();
    if (folder.is_relative())
        folder = platform::programFolder() / folder;
    // With the error code passed in, a path that cannot be examined counts as no directory instead
    // of throwing.
    std::error_code ec;
    return std::filesystem::is_directory(folder, ec);
}

} // namespace

TServerConfigValues ValuesFromSettings(const TConfiguration& s) {
    TServerConfigValues v;
    v.LDAPServerName = s.LDAPServerName;
    v.LDAPServerPort = std::to_string(s.LDAPServerPort);
    v.DeleteObsolete = s.DeleteObsoleteContactProperties;
    v.CTServerName = s.CTConnection.ServerName;
    v.CTServerPort = std::to_string(s.CTConnection.Port);
    v.AutoStart = DelayToFields(s.CTConnection.AutoStartDelay);
    v.ConnectionInterval = DelayToFields(s.CTConnection.ConnectionInterval);
    v.KeepAliveInterval = DelayToFields(s.CTConnection.KeepAliveInterval);
    v.ConnectionRetries = std::to_string(s.CTConnection.ConnectionRetries);
    v.KeepAliveRetries = std::to_string(s.CTConnection.KeepAliveRetries);
    v.RequestTimeout = std::to_string(s.ResponseTimeout);
    // The order of these five is shared with the array in CopyBackValues and with kLevelGroups,
    // which names the controls in a fault. Change all of them together.
    const uint32_t levels[5] = {s.ManagementLevel, s.NetworkLevel, s.MSIServerLevel, s.VelSourceLevel,
                                s.ExternalSourceLevel};
    for (int i = 0; i < 5; ++i)
        v.Levels[i] = levelFields(levels[i]);
    v.LoggingFile = s.LoggingFileName;
    v.LoggingFiles = std::to_string(s.NumberOfLoggingFiles);
    v.LinesPerFile = std::to_string(s.LinesPerFile);
    return v;
}

// Stops at the first fault and returns it with its page and control name; nullopt means that all
// checks passed. The CT server page is checked first, then General, then Logging, so that order
// decides which of several faults is shown.
std::optional<TConfigFault> ValidateValues(const TServerConfigValues& v, bool serviceHere) {
    const auto fault = [](const char* message, TConfigPage page, std::string field) {
        return std::optional<TConfigFault>(TConfigFault{message, page, std::move(field)});
    };
    const auto ct = TConfigPage::CTServer;
    if (!ParseInteger(v.RequestTimeout))
        return fault("Invalid integer value.", ct, "RequestTimeoutEdit");
    if (*ParseInteger(v.RequestTimeout) < 10000)
        return fault("Request Timeout should not be less than 10000 milliseconds.", ct, "RequestTimeoutEdit");
    // Every port a socket can have.
    if (!inRange(v.CTServerPort, 1, 65535))
        return fault("Invalid port number specified.", ct, "CTPortEdit");
    // `name` is the prefix shared by the three controls of a delay: "KeepAlive" with bad minutes
    // reports "KeepAliveMins".
    const auto delay = [&](const TDelayFields& d, const char* name) -> std::optional<TConfigFault> {
        if (!inRange(d.Hours, 0, kMaxDelayHours))
            return fault("Invalid delay specified.", ct, std::string(name) + "Hours");
        if (!inRange(d.Minutes, 0, 59))
            return fault("Invalid delay specified.", ct, std::string(name) + "Mins");
        if (!inRange(d.Seconds, 0, 59))
            return fault("Invalid delay specified.", ct, std::string(name) + "Secs");
        return std::nullopt;
    };
    if (auto f = delay(v.AutoStart, "AutoStart"))
        return f;
    if (auto f = delay(v.ConnectionInterval, "ConnInterval"))
        return f;
    if (!ParseInteger(v.ConnectionRetries))
        return fault("Invalid integer value.", ct, "ConnRetriesEdit");
    if (auto f = delay(v.KeepAliveInterval, "KeepAlive"))
        return f;
    if (!ParseInteger(v.KeepAliveRetries))
        return fault("Invalid integer value.", ct, "KeepAliveRetriesEdit");
    if (!inRange(v.LDAPServerPort, 1, 65535))
        return fault("Invalid port number specified.", TConfigPage::General, "LDAPPortEdit");
    for (int i = 0; i < 5; ++i) {
        // Each must fit its 16-bit half of the stored number, see fieldsToLevel.
        if (HexToInt64(v.Levels[i].Level) > 0xFFFF)
            return fault("Invalid Trace Level", TConfigPage::Logging,
                         controlName(kLevelGroups[i], "LevelEdit"));
        if (HexToInt64(v.Levels[i].Feature) > 0xFFFF)
            return fault("Invalid Trace Feature", TConfigPage::Logging,
                         controlName(kLevelGroups[i], "FeatureEdit"));
    }
    if (!ParseInteger(v.LoggingFiles))
        return fault("Invalid integer value.", TConfigPage::Logging, "LoggingFilesEdit");
    if (!ParseInteger(v.LinesPerFile))
        return fault("Invalid integer value.", TConfigPage::Logging, "LinesPerFileEdit");
    if (!validLogFile(v.LoggingFile, serviceHere))
        return fault("The specified file path and name does not exist.", TConfigPage::Logging,
                     "LoggingFileEdit");
    return std::nullopt;
}

// Expects values that ValidateValues has passed, as a number that does not parse silently becomes
// 0 here. Ports then lie within 1 to 65535 and fit their 16 bits.
void CopyBackValues(const TServerConfigValues& v, TConfiguration& s) {
    const auto number = [](const std::string& t) { return ParseInteger(t).value_or(0); };
    s.LDAPServerName = v.LDAPServerName;
    s.LDAPServerPort = static_cast<uint16_t>(number(v.LDAPServerPort));
    s.DeleteObsoleteContactProperties = v.DeleteObsolete;
    s.CTConnection.ServerName = v.CTServerName;
    s.CTConnection.Port = static_cast<uint16_t>(number(v.CTServerPort));
    // Rewrites a delay only when its fields were edited. A stored 1500 ms shows as 1 second;
    // converting the untouched fields back would make it 1000 ms and so a change to send.
    const auto delay = [](const TDelayFields& d, uint32_t& ms) {
        if (!(d == DelayToFields(ms)))
            ms = fieldsToDelay(d);
    };
    delay(v.AutoStart, s.CTConnection.AutoStartDelay);
    delay(v.ConnectionInterval, s.CTConnection.ConnectionInterval);
    delay(v.KeepAliveInterval, s.CTConnection.KeepAliveInterval);
    s.CTConnection.ConnectionRetries = static_cast<uint32_t>(number(v.ConnectionRetries));
    s.CTConnection.KeepAliveRetries = static_cast<uint32_t>(number(v.KeepAliveRetries));
    s.ResponseTimeout = static_cast<uint32_t>(number(v.RequestTimeout));
    // Same order as the array in ValuesFromSettings, or the levels would change places on the way
    // through the dialog.
    uint32_t* levels[5] = {&s.ManagementLevel, &s.NetworkLevel, &s.MSIServerLevel, &s.VelSourceLevel,
                           &s.ExternalSourceLevel};
    for (int i = 0; i < 5; ++i)
        *levels[i] = fieldsToLevel(v.Levels[i]);
    s.LoggingFileName = v.LoggingFile;
    s.NumberOfLoggingFiles = static_cast<uint16_t>(number(v.LoggingFiles));
    s.LinesPerFile = static_cast<uint32_t>(number(v.LinesPerFile));
}

} // namespace managers::ldap
