/*
 * Holds the bodies of the shared text, time, path and logging helpers, which keep no state between
 * calls. An exception travels from LogException through ExceptionDescription to WriteRunErrorLog,
 * which builds one line, finds the file with RunErrorLogFile and hands both to AppendOwnerOnly;
 * that one writes through WriteWhole and passes the outcome to the platform's log bookkeeping.
 * File names go through PlainFileName before FolderFile joins them to a folder.
 */
#include "voiceserver/common/general_procedures.h"

#include <fcntl.h>
#include <unistd.h>

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/log_file.h"
#include "platform/net.h"
#include "platform/paths.h"

#ifndef VOICEHUB_PRODUCT_VERSION
#define VOICEHUB_PRODUCT_VERSION ""
#endif
#ifndef VOICEHUB_FILE_VERSION
// A build that sets only the product version reports it as the file version too.
#define VOICEHUB_FILE_VERSION VOICEHUB_PRODUCT_VERSION
#endif
#ifndef VOICEHUB_COMMENTS
#define VOICEHUB_COMMENTS ""
#endif

namespace voiceserver {

bool YesNoToBool(std::string_view text) {
    if (text.size() != 3)
        return false;
    auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    return up(text[0]) == 'Y' && up(text[1]) == 'E' && up(text[2]) == 'S';
}

std::string BoolToYesNo(bool value) {
    return value ? "Yes" : "No";
}

bool IsValidIPAddress(std::string_view text) {
    return platform::hasAddressShape(text, platform::AddressShape::ThreeDots);
}

platform::TDateTime AddMilliseconds(int64_t ms, platform::TDateTime t) {
    if (ms <= 0)
        return t;
    // A TDateTime counts days, so the milliseconds are divided by those in one day: 43200000 ms
    // adds 0.5.
    return t + static_cast<double>(ms) / 86400000.0;
}

std::string PadReference(std::string_view prefix, int64_t number, size_t length) {
    const std::string digits = std::to_string(number);
    std::string out(prefix);
    // Comparing before subtracting keeps the unsigned difference from wrapping when prefix and
    // digits already fill `length`. "PHR" and 123 at length 9 make 6 characters, so three zeros go
    // between them.
    if (out.size() + digits.size() < length)
        out.append(length - out.size() - digits.size(), '0');
    return out + digits;
}

bool PlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos)
        return false;
    // The cast matters where char is signed: the bytes of a UTF-8 name from 128 up would otherwise
    // be negative, count as below 32 and get the name refused.
    for (const char c : name)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32 || c == 127)
            return false;
    return true;
}

std::optional<std::filesystem::path> FolderFile(const std::string& folder, std::string_view name) {
    std::error_code error;
    return FolderFile(folder, name, error);
}

std::optional<std::filesystem::path> FolderFile(const std::string& folder, std::string_view name,
                                                std::error_code& error) {
    // Cleared before the name test, so that an old value in the caller's variable is not taken for
    // the reason a name was refused.
    error.clear();
    if (!PlainFileName(name))
        return std::nullopt;
    return platform::confinePath(platform::normalisePath(folder), std::string(name), error);
}

std::string GetVersionValue(std::string_view name) {
    if (name == "ProductVersion")
        return VOICEHUB_PRODUCT_VERSION;
    if (name == "FileVersion")
        return VOICEHUB_FILE_VERSION;
    if (name == "Comments")
        return VOICEHUB_COMMENTS;
    return {};
}

std::string VersionWithComments(std::string_view version, std::string_view comments) {
    const size_t b = comments.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos)
        return std::string(version);
    const size_t e = comments.find_last_not_of(" \t\r\n");
    // For " beta " the first and last characters kept are at 1 and 4, so substr takes 4 characters
    // and gives "beta".
    return std::string(version) + " (" + std::string(comments.substr(b, e - b + 1)) + ")";
}

std::string GetVersionText() {
    return VersionWithComments(GetVersionValue("ProductVersion"), GetVersionValue("Comments"));
}

std::string GetFileVersionText() {
    return VersionWithComments(GetVersionValue("FileVersion"), GetVersionValue("Comments"));
}

std::string ExceptionDescription(const std::exception& e) {
    // typeid on a reference to a polymorphic class yields the thrown object's own class, not
    // std::exception.
    const char* mangled = typeid(e).name();
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter. If it fails,
    // the mangled name is used instead.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // The class name without its namespaces, as the log readers know them.
    if (const size_t colon = name.rfind("::"); colon != std::string::npos)
        name = name.substr(colon + 2);
    return name + " - " + e.what();
}

// One write may accept only part of the text, so the loop goes on with the rest. On false, a part
// may already be written.
bool WriteWhole(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n <= 0)
            return false;
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool AppendOwnerOnly(const std::filesystem::path& file, std::string_view line) {
    // Never appended through a link or to a FIFO that would hold the writer.
    const int fd = platform::openFileForWriting(file, O_WRONLY | O_APPEND | O_CREAT, 0600);
    // The line and its end go out from one buffer, so they normally reach the appended file in a
    // single write.
    bool ok = fd >= 0 && WriteWhole(fd, std::string(line) + "\n");
    // Read before close, which may set errno itself.
    const int error = errno;
    // close stands first so that the descriptor is released even after a failed write; its own
    // failure also makes the result false.
    if (fd >= 0)
        ok = ::close(fd) == 0 && ok;
    platform::noteLogWrite(file, ok, error);
    return ok;
}

std::filesystem::path RunErrorLogFile(const std::filesystem::path& folder) {
    try {
        return (folder.empty() ? platform::programFolder() : folder) / "Log" / "voicehubRun.Log";
    } catch (const std::exception&) {
        // An empty path tells WriteRunErrorLog that there is no file to write to.
        return {};
    }
}

void WriteRunErrorLog(std::string_view code, std::string_view subCode, std::string_view description,
                      std::string_view information, const std::filesystem::path& folder) {
    try {
        const platform::DateTimeParts t = platform::localParts(platform::wallNow());
        char date[16], time[16];
        std::snprintf(date, sizeof date, "%02d/%02d/%04d", t.day, t.month, t.year);
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", t.hour, t.minute, t.second);
        auto field = [](std::string_view label, std::string_view value) {
            return "\"" + std::string(label) + std::string(value) + "\"";
        };
        const std::string line = field("ErrorCode:", code) + "," + field("SubCode:", subCode) + "," +
                                 field("Date:", date) + "," + field("Time:", time) + "," +
                                 field("Description:", description) + "," +
                                 field("Information:", information);
        const std::filesystem::path file = RunErrorLogFile(folder);
        if (file.empty())
            return;
        // An error raised before anything else made the log folder must not be lost.
        std::error_code ignored;
        // The error code overload does not throw on a file system error; a folder that could not
        // be made shows up as a failed append below.
        std::filesystem::create_directories(file.parent_path(), ignored);
        // A failed append is tried once more, and the second result is not looked at.
        if (!AppendOwnerOnly(file, line))
            AppendOwnerOnly(file, line);
    } catch (...) {
        // The run-error log is the last resort: nothing is left to report to.
    }
}

void LogException(const std::exception& e, std::string_view subCode, std::string_view information,
                  const std::filesystem::path& folder) {
    std::string description;
    std::string_view code = "7000";
    try {
        description = ExceptionDescription(e);
    } catch (...) {
        // Making the description can itself fail, for instance for want of memory. The line is
        // then still written, with this code and an empty description.
        code = "7001";
    }
    WriteRunErrorLog(code, subCode, description, information, folder);
}

} // namespace voiceserver
