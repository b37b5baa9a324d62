// The console's log: one line per step, "dd/mm/yy hh:nn:ss.zzz->" and comma-separated fields,
// each in double quotes, the first naming the routine:
//   03/02/09 14:05:09.007->"GP_CLDeleteCall","Remove call from list:CurrentCallList","IP Call ID:12"
// Lines go into a ring of files through the rolling trace writer, only while logging runs
// (GP_StartLogging) and "Logging On" is set.
//
// Field texts are escaped by LogField, so that names and numbers from the server or a caller
// cannot end a field or a line early: a double quote inside a field is doubled (""), and a
// control byte (below 32, and 127) is written as \x followed by two upper-case hex digits
// (a line break as \x0D\x0A). Every other byte is written as it is.
//
// Thread safe: GP_LogEvent, EXCEPTION and the field helpers may be called from any thread.
// GP_CreateLogs, GP_StartLogging and GP_StopLogging belong to the main thread.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "serverlink/trace_log.h"

namespace console {

inline constexpr const char* kCTDebugLogFile = "CT_Debug.Txt";

// The start line of every log file: "Logging Started","Version: DSK.<versionNumber>".
std::string LogStartLine(std::string_view versionNumber);

// Main thread. Creates the two logs and sets them up from the settings object ("General Log
// File", "General Log Location", "Maximum Log Files", "Maximum Log Lines"); nothing is opened.
void GP_CreateLogs(std::string_view versionNumber);
// Main thread. Closes and frees both logs.
void GP_FreeLogs();

// Main thread. Opens the logs when "Logging On" is set, and then lets lines through.
void GP_StartLogging();
// Main thread. Stops the lines and closes the logs.
void GP_StopLogging();
// True while lines are written (started, "Logging On" set, file open). Callers test it before
// they assemble a costly line.
bool GP_LoggingOn();

// Writes "<time stamp>-><text>" when logging. Never throws; a line that cannot be written is lost.
void GP_LogEvent(std::string_view text);
// GP_LogEvent of the fields, each escaped and quoted; assembled only while logging.
void GP_LogFields(std::initializer_list<std::string_view> fields);

// The exception line: "EXCEPTION", then `text` (the routine's name and the message, each quoted).
void EXCEPTION(std::string_view text);
// The same from the routine's name and the exception's message (both escaped here).
void EXCEPTION(std::string_view routine, std::string_view message);

// The escaped form of a field's text (without the quotes), the quoted field, and fields joined
// by commas.
std::string LogEscape(std::string_view text);
std::string LogField(std::string_view text);
std::string LogFields(std::initializer_list<std::string_view> fields);

} // namespace console
