/*
 * Helpers shared by the service: the run and warning logs, time stamps, registry access and small
 * text conversions. Both logs go through one function that makes a line of quoted fields, prepares
 * the folder and appends the line, and that swallows its own failures so that it can be called
 * from an exception handler. Registry reads and writes share one wrapper that opens the key, runs
 * the action and closes the key again, turning exceptions into a false result. The remaining
 * functions keep no state.
 */
#include "dirsync/general_procedures.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/net.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace dirsync {

namespace {

// Label and value share one pair of quotes, so "Time:" and 09:05:07 give "Time:09:05:07" with the
// quotes included. Nothing is escaped here; text from outside is escaped by the caller, as
// LogServiceError does with platform::logEscape.
std::string quotedField(std::string_view label, std::string_view value) {
    std::string f = "\"";
    f += label;
    f += value;
    f += '"';
    return f;
}

void appendLogLine(const char* fileName, const std::filesystem::path& folder,
                   std::initializer_list<std::pair<std::string_view, std::string_view>> fields) {
    // The whole body is inside the try, the formatting included, so a log call does not throw into
    // the handler that made it.
    try {
        const platform::DateTimeParts t = platform::localParts(platform::wallNow());
        char date[16], time[16];
        std::snprintf(date, sizeof date, "%02d/%02d/%04d", t.day, t.month, t.year);
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", t.hour, t.minute, t.second);
        std::string line = quotedField("Date:", date) + "," + quotedField("Time:", time);
        for (const auto& [label, value] : fields)
            line += "," + quotedField(label, value);
        // An empty path means that the program folder could not be found; the line is then
        // dropped.
        const std::filesystem::path dir = LogFolder(folder);
        if (dir.empty())
            return;
        // A failure to create the folder is not tested here: the append below fails then, and that
        // is handled.
        std::error_code ignored;
        std::filesystem::create_directories(dir, ignored);
        // Owner-only, changed on the folder itself and never through another account's link.
        if (const int fd = platform::openFolderForWriting(dir); fd >= 0) {
            (void)::fchmod(fd, 0700);
            ::close(fd);
        }
        const std::filesystem::path file = dir / fileName;
        // A failed append is tried once more; if that fails too, the line is lost without a word.
        if (!voiceserver::AppendOwnerOnly(file, line))
            voiceserver::AppendOwnerOnly(file, line);
    } catch (...) {
        // The logs are the last resort: a failed write has nowhere to go.
    }
}

} // namespace

// An empty argument stands for the folder of the program. Failure is told by an empty path, not by
// an exception.
std::filesystem::path LogFolder(const std::filesystem::path& folder) {
    try {
        return (folder.empty() ? platform::programFolder() : folder) / "Log";
    } catch (const std::exception&) {
        return {};
    }
}

void WriteRunLog(std::string_view errorCode, std::string_view subCode, std::string_view description,
                 std::string_view information, const std::filesystem::path& folder) {
    appendLogLine("LDAPRun.log", folder,
                  {{"ErrorCode:", errorCode},
                   {"SubCode:", subCode},
                   {"Description:", description},
                   {"Information:", information}});
}

void WriteWarningLog(std::string_view level, std::string_view detail, const std::filesystem::path& folder) {
    appendLogLine("LDAPWarnings.log", folder, {{"WarningLevel:", level}, {"WarningDetail:", detail}});
}

std::string ExceptionText(const std::exception& e) {
    return voiceserver::ExceptionDescription(e);
}

// Day, month and hour are not padded, the rest is: hour 9, minute 5, second 7 and millisecond 42
// give 9:05:07.042. Such stamps do not sort as text.
std::string LogTimeStamp(platform::WallTime t) {
    const platform::DateTimeParts p = platform::localParts(t);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%d/%d/%04d %d:%02d:%02d.%03d", p.day, p.month, p.year, p.hour, p.minute,
                  p.second, p.millisecond);
    return buf;
}

std::string LogTimeStamp() {
    return LogTimeStamp(platform::wallNow());
}

std::string GetVersionInfoValue(std::string_view name) {
    return voiceserver::GetVersionValue(name);
}

std::string GetProductVersionText() {
    return voiceserver::GetVersionText();
}

std::string GetFileVersionText() {
    return voiceserver::GetFileVersionText();
}

// Blank parts are left out, so no doubled backslash appears. The trim serves the test only: a part
// that is not blank is added with its spaces.
std::string ServiceRegPath(std::string_view key, std::string_view subKey) {
    std::string path = kServiceRegRoot;
    if (!platform::trim(key).empty())
        path += "\\" + std::string(key);
    if (!platform::trim(subKey).empty())
        path += "\\" + std::string(subKey);
    return path;
}

namespace {
// Runs `use` on the key opened (created when `create`); false when the key cannot be opened or
// `use` fails or raises. The registry is back at its root afterwards.
template <class Use> bool onKey(platform::Registry& reg, const std::string& key, bool create, Use use) {
    bool done = false;
    try {
        // The action runs only when the key was opened, so a failed open leaves the caller's
        // output untouched.
        done = reg.openKey(key, create) && use();
    } catch (const std::exception&) {
        done = false;
    }
    // Reached on success, failure and exception alike, which lets the next call start from the
    // root.
    reg.closeKey();
    return done;
}
} // namespace

// A missing value counts as read and gives an empty text; false means that the key could not be
// opened or the read raised.
bool ReadRegString(platform::Registry& reg, const std::string& key, const std::string& name,
                   std::string& text) {
    return onKey(reg, key, false, [&] {
        text = reg.readString(name).value_or("");
        return true;
    });
}

// Unlike ReadRegString, a missing value gives false and leaves the caller's number as it was, so a
// default set beforehand survives.
bool ReadRegInteger(platform::Registry& reg, const std::string& key, const std::string& name,
                    int32_t& value) {
    return onKey(reg, key, false, [&] {
        const auto v = reg.readDword(name);
        if (v)
            value = static_cast<int32_t>(*v);
        return v.has_value();
    });
}

// The key must exist already, because it is opened without being created; WriteRegInteger does
// create it.
bool WriteRegString(platform::Registry& reg, const std::string& key, const std::string& name,
                    const std::string& text) {
    return onKey(reg, key, false, [&] {
        reg.writeString(name, text);
        return true;
    });
}

bool WriteRegInteger(platform::Registry& reg, const std::string& key, const std::string& name,
                     int32_t value) {
    return onKey(reg, key, true, [&] {
        // The cast keeps the bits and ReadRegInteger casts back, so a negative number survives the
        // round trip: -1 is stored as 4294967295.
        reg.writeDword(name, static_cast<uint32_t>(value));
        return true;
    });
}

// Tells how a setting is stored: 1 for text, 2 for an integer, 0 for a name not listed. Outer
// blanks are ignored but case counts. A new setting needs its name in one of the two tables.
int PropertyValueType(std::string_view name) {
    static constexpr std::string_view kTexts[] = {"Server Name", "Logging File Name",
                                                  "Delete Obsolete Contact Properties"};
    static constexpr std::string_view kIntegers[] = {"Automatic Server Start Delay",
                                                     "Connection Interval",
                                                     "Connection Retries",
                                                     "Keep Alive Interval",
                                                     "Keep Alive Retries",
                                                     "Server Port No.",
                                                     "Response Timeout Delay",
                                                     "Management Level",
                                                     "MSI Server Level",
                                                     "Network Level",
                                                     "Vel Source Level",
                                                     "External Source Level",
                                                     "No. of Logging Files",
                                                     "Lines Per File"};
    const std::string_view n = platform::trim(name);
    if (std::find(std::begin(kTexts), std::end(kTexts), n) != std::end(kTexts))
        return 1;
    if (std::find(std::begin(kIntegers), std::end(kIntegers), n) != std::end(kIntegers))
        return 2;
    return 0;
}

// Looks at the shape only, after trimming; a host name with letters does not pass.
bool IsIPAddress(std::string_view text) {
    return platform::hasAddressShape(platform::trim(text), platform::AddressShape::DigitsAndDots);
}

std::string BoolToUpperYesNo(bool value) {
    return value ? "YES" : "NO";
}

// Exact match: "yes" and "YES " with a blank both give false.
bool YesToBool(std::string_view text) {
    return text == "YES";
}

// Pads but does not cut: "ab" to length 5 with '0' gives "ab000", and a text already longer comes
// back whole.
std::string PadRightWithChar(std::string_view text, size_t length, char fill) {
    std::string s(text);
    if (s.size() < length)
        s.append(length - s.size(), fill);
    return s;
}

// Doubles single quotes, so O'Neil becomes O''Neil; the quotes around the literal are left to the
// caller. A text that is one tab gives an empty one.
std::string QuoteSQLText(std::string_view text) {
    if (text == "\t")
        return {};
    std::string s;
    for (char c : text) {
        s += c;
        if (c == '\'')
            s += '\'';
    }
    return s;
}

} // namespace dirsync
