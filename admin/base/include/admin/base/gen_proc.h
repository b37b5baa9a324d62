// The routines every unit of the administration program shares: the exception log, the schema
// script runner, the confirmation box and the small conversions, checks and text operations of
// the loaders, writers and editors. The form helpers that work on controls are in
// admin/form_helpers.h.
//
// Thread rules: LogException, ReadSQLScriptFile, RunSQLScriptFile and ConfirmYesNo are main thread only; the
// text routines are thread safe. None shows a dialog except ConfirmYesNo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "admin/base/admin_messages.h"

namespace admin {

// ---- Exception log, scripts, confirmation ----

// The exception log: AAOutput.Txt in the context's program folder.
inline constexpr const char* kExceptionLogFileName = "AAOutput.Txt";
std::filesystem::path ExceptionLogFile();
// Appends "Exception Raised By -> <place> : <message> <time>" to the exception log, or
// "Unknown Exception Raised By -> <place> :  <time>" for an empty message; the time is
// "dd-mmmmm-yyyy hh:mm:ss" (the month's full name). Place and message are escaped as log fields.
// The file is created owner-only. A log that cannot be written is said once a run (a box, and
// standard error), and its lines are then lost: the program goes on without it.
void LogException(std::string_view place, std::string_view message);
// What the box says of the log `log` ("operation log", "exception log") that cannot write `file`:
// the file and why (platform::openFaultText of `error`), and that the program goes on without it.
std::string LostLogText(std::string_view log, const std::filesystem::path& file, int error);

// The next block at or after `index`: a line exactly "[START]", then the lines up to the next
// line exactly "[END]", joined as they stand into `statement`. `index` becomes that "[END]"
// line's, or the last line's when no block starts. A block without "[END]" gives an empty
// statement and leaves `index` as it was.
void ReadScriptBlock(const std::vector<std::string>& lines, size_t& index, std::string& statement);
// The lines of a script file's text (line ends LF, CR LF or CR).
std::vector<std::string> ScriptLines(std::string_view text);

// Calls `run` with the statement of each block in turn, as far as the script reaches; an
// exception of `run` ends the walk and passes on.
void ForEachScriptBlock(const std::vector<std::string>& lines,
                        const std::function<void(const std::string&)>& run);

// The lines of the script `scriptFile` (relative to the program folder, which it may not leave);
// none when it is not a readable file of the program folder.
std::optional<std::vector<std::string>> ReadSQLScriptFile(const std::string& scriptFile);
// Runs every block of the script `scriptFile` (relative to the program folder, which it may not
// leave) as one statement each on the data source, in order. False when the script is not a file
// of the program folder, the connection fails or a statement fails (the blocks before it stay
// run); true otherwise, also when the last block lacks its "[END]".
bool RunSQLScriptFile(const std::string& scriptFile, const std::string& dataSource, const std::string& login,
                      const std::string& password);

// A confirmation box with Yes and No: the button pressed, and No when the box cannot be shown (every
// question's Yes gives something up: changes, a row, a file).
ModalAnswer ConfirmYesNo(const std::string& message);

// ---- Conversions ----

// True when the text in upper case is "Y", "TRUE" or "ON" (the indicator columns).
bool StrToBoolean(std::string_view text);
// "Y" or "N".
std::string BoolToYN(bool value);
// True only when the text in upper case is "YES" (the registry's switches).
bool ReturnStringAsBool(std::string_view text);
// True when the text in upper case is "YES" or "Y".
bool ReturnYESNOAsBool(std::string_view text);
// A text as an SQL literal for showing (empty text is NULL; quotes doubled). Never put into SQL
// text: values travel as bound parameters.
std::string SQLValue(std::string_view text);
// 1 "High", 5 "Medium", anything else "Low"; and back ("High" 1, "Medium" 5, anything else 9),
// letter case exact.
std::string PriorityToText(int priority);
int TextToPriority(std::string_view text);
// 1 "MSTND", 2 "MPOSQ", 3 "MESTA", 4 "SCRPT", anything else empty; and back (0 for any other
// text), letter case exact.
std::string MessageTypeToCode(int type);
int CodeToMessageType(std::string_view code);

// ---- Numbers and times ----

// The digits of the trimmed text, in order.
std::string DigitsOnly(std::string_view text);
// The trimmed text without its leading "0"s, trimmed again.
std::string StripLeadingZeros(std::string_view text);
// The text unchanged.
std::string CopyNumberText(std::string_view text);
// The number the DDI and CLI lists are looked up by: the text unchanged (the stored stripped
// numbers are the numbers themselves).
std::string LeadingDigits(std::string_view text);
// The trimmed text with an empty one counting as "0"; a number above `max` gives `max`, below
// `min` gives `min` (decimal text); a text that is not a number comes back trimmed.
std::string ClampToUpDown(std::string_view text, int64_t min, int64_t max);
// "hh:mm:ss", every part at least two digits; the hours keep every digit they need.
std::string SecondsToHHMMSS(int64_t seconds);
// h * 3600 + m * 60 + s of "h:m:s" (the parts before the first ":", between the first and second,
// and after the second). Raises std::invalid_argument when a part is not a number.
int64_t HHMMSSToSeconds(std::string_view text);

// ---- Texts ----

// The text cut to `length` characters, or `fill` put in front up to `length`.
std::string PadLeft(std::string_view text, size_t length, char fill);
// `fill` appended up to `length`; a text of that length or longer unchanged.
std::string PadRightWithChar(std::string_view text, size_t length, char fill);
// The trimmed filler put before (`onLeft`) or after the trimmed text while that is shorter than
// `length`, at most length - size + 1 times; the result trimmed. A filler that trims to nothing
// leaves the text unchanged.
std::string PadString(std::string_view text, std::string_view filler, size_t length, bool onLeft);
// The first 1-based position at or after `start` at which `sought` stands; 0 when none.
size_t PosFrom(size_t start, std::string_view text, std::string_view sought);
// The text from the 1-based `position` to its end.
std::string CopyFrom(std::string_view text, size_t position);
// Every `old` replaced by `replacement`, the search going on after each inserted replacement.
// An empty `old` replaces nothing.
std::string ReplaceAll(std::string_view text, std::string_view old, std::string_view replacement);

// ---- Checks ----

// The trimmed text holds a character other than "0"-"9", blank, "#", "(", ")", "*", "+", ".".
bool ContainsInvalidPhoneChars(std::string_view text);
bool ContainsInvalidNumberChars(std::string_view text);
// The trimmed text holds a character other than "0"-"9", "#", "*", "." and "/".
bool ContainsInvalidDeviceChars(std::string_view text);
// The trimmed text holds one of ! " # $ % & ' * @ ^ ` ~ or the Windows-1252 pound (163) and
// not (172) signs.
bool ContainsForbiddenChars(std::string_view text);
// The first "." among the first four characters and exactly three "." in all; nothing else.
bool IsIPAddress(std::string_view text);

} // namespace admin
