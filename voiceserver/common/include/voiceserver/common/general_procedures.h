// Small routines that the voice server's units share: switch texts, dotted-address test,
// millisecond date-time arithmetic, reference padding, version texts and the run-error log.
// None of them raises. Thread safe.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace voiceserver {

// True when the text upper-cased is "YES".
bool YesNoToBool(std::string_view text);
// "Yes" or "No".
std::string BoolToYesNo(bool value);
// True when the first "." is among the first four characters, something follows it, and the text
// holds exactly three "."; nothing else is examined.
bool IsValidIPAddress(std::string_view text);
// `t` plus `ms` milliseconds; `t` itself for 0 or less.
platform::TDateTime AddMilliseconds(int64_t ms, platform::TDateTime t);
// The prefix, "0"s up to `length` characters, then the number in decimal.
std::string PadReference(std::string_view prefix, int64_t number, size_t length);

// True when `name` can only name a file of a folder: not empty, not ".", and without "..", a path
// separator ("/" or a backslash), a drive colon or a control character. References and file names from
// clients and database rows pass this before any file is made from them.
bool PlainFileName(std::string_view name);
// The file `name` in the folder of a location setting (normalised as settings paths are); nullopt
// when the name is not plain or the file resolves outside the folder (through a link).
std::optional<std::filesystem::path> FolderFile(const std::string& folder, std::string_view name);
// The same; when nullopt comes back, `error` holds the system's reason the file could not be resolved
// (the folder cannot be searched), and is clear when the name is not plain or the file lies outside.
std::optional<std::filesystem::path> FolderFile(const std::string& folder, std::string_view name,
                                                std::error_code& error);

// The program's version block: the build's version texts. Empty when not set.
std::string GetVersionValue(std::string_view name);
// "ProductVersion", with " (" Comments ")" when Comments is not blank.
std::string GetVersionText();
// The same with "FileVersion".
std::string GetFileVersionText();
// `version`, then " (", the trimmed comments and ")" when they are not blank.
std::string VersionWithComments(std::string_view version, std::string_view comments);

// "<class> - <message>"; the class alone for an access violation.
std::string ExceptionDescription(const std::exception& e);

// The run-error log: "Log/voicehubRun.Log" in `folder` (the program folder when empty).
// WriteRunErrorLog creates the "Log" folder when it is missing; lines are appended, the file
// created owner-only and never written through a link.
std::filesystem::path RunErrorLogFile(const std::filesystem::path& folder = {});
void WriteRunErrorLog(std::string_view code, std::string_view subCode, std::string_view description,
                      std::string_view information, const std::filesystem::path& folder = {});
// One line with code "7000" and ExceptionDescription of `e`.
void LogException(const std::exception& e, std::string_view subCode, std::string_view information,
                  const std::filesystem::path& folder = {});

// Writes all of `text` to the descriptor (unbuffered); false on failure.
bool WriteWhole(int fd, std::string_view text);
// Appends `line` and a line end to `file`, creating it owner-only; false on failure.
bool AppendOwnerOnly(const std::filesystem::path& file, std::string_view line);

} // namespace voiceserver
