/*
 * Holds helpers the admin code shares: an exception log, the running of SQL script files, and
 * conversions between texts, numbers and codes. RunSQLScriptFile reads a script from the program
 * folder, splits it into lines and sends the text of each [START] to [END] block to the database
 * through ForEachScriptBlock. LogException appends to one log file and, through a flag in the
 * current admin context, tells the user of a lost log once. LogException, the script file routines
 * and ConfirmYesNo assert the main thread; the text functions keep no state.
 */
#include "admin/base/gen_proc.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <stdexcept>

#include "admin/base/admin_context.h"
#include "admin/base/caption_lists.h"
#include "platform/clock.h"
#include "platform/db.h"
#include "platform/log_file.h"
#include "platform/log_text.h"
#include "platform/net.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace admin {

namespace {

// A schema script larger than this is not read.
constexpr size_t kMaxScriptFileBytes = 64u << 20;

constexpr const char* kMonthNames[12] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};

// "dd-mmmmm-yyyy hh:mm:ss" of the current local time.
std::string exceptionTime() {
    const platform::DateTimeParts p = platform::localParts(platform::wallNow());
    char text[64];
    // Month 1 gives (1 + 11) % 12 = 0, January, and 12 gives 11, December; the remainder also
    // keeps a month of 0 inside the table.
    std::snprintf(text, sizeof text, "%02d-%s-%04d %02d:%02d:%02d", p.day, kMonthNames[(p.month + 11) % 12],
                  p.year, p.hour, p.minute, p.second);
    return text;
}

bool upperIsOneOf(std::string_view text, std::initializer_list<std::string_view> words) {
    const std::string upper = platform::upperCase(text);
    return std::find(words.begin(), words.end(), upper) != words.end();
}

// The whole text a decimal integer (an optional sign, then digits).
bool parseInteger(std::string_view text, int64_t& value) {
    // std::from_chars takes a minus sign but no plus, so a leading plus is removed first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The number must end where the text ends: "12x" returns false although value already holds
    // 12. A number too large for int64_t fails as well, so value counts only after true.
    return !text.empty() && ec == std::errc() && ptr == end;
}

bool anyOutside(std::string_view text, std::string_view allowed) {
    const std::string_view t = platform::trim(text);
    return t.find_first_not_of(allowed) != std::string_view::npos;
}

std::string twoDigits(int64_t part) {
    // PadLeft cuts a text longer than the asked length, so the length grows with the number: 5
    // gives "05" and 123 stays "123".
    return PadLeft(std::to_string(part), std::max<size_t>(2, std::to_string(part).size()), '0');
}

} // namespace

std::filesystem::path ExceptionLogFile() {
    const TAdminContext* context = currentAdminContext();
    // The platform's program folder stands in while no admin context is current, so an exception
    // can be logged then too.
    return (context != nullptr ? context->ProgramFolder : platform::programFolder()) / kExceptionLogFileName;
}

void LogException(std::string_view place, std::string_view message) {
    assertMainThread();
    std::string line = message.empty() ? "Unknown Exception Raised By -> " : "Exception Raised By -> ";
    line += platform::logEscape(place) + " : " + platform::logEscape(message) + " " + exceptionTime() + "\n";
    const std::filesystem::path file = ExceptionLogFile();
    int error = 0;
    if (platform::appendOwnerOnly(file, line, &error))
        return;
    // Once a run: the routines that log here are many, and most are about to say their own box.
    TAdminContext* context = currentAdminContext();
    if (context == nullptr || context->ExceptionLogSaid)
        return;
    // Set before the box is shown, so another failure while it is open does not bring up a second
    // one.
    context->ExceptionLogSaid = true;
    if (context->Messages != nullptr)
        context->Messages->Information(LostLogText("exception log", file, error));
}

std::string LostLogText(std::string_view log, const std::filesystem::path& file, int error) {
    return "The " + std::string(log) + " " + file.string() +
           " cannot be written: " + platform::openFaultText(error) + ". The program goes on without it.";
}

// Searches from index for a line that is exactly [START], returns the text up to the next [END]
// and leaves index on that [END]. With no [START] left, statement is empty and index moves to the
// last line. ForEachScriptBlock tells this from an unended block by the index alone, so the two
// outcomes must stay distinct.
void ReadScriptBlock(const std::vector<std::string>& lines, size_t& index, std::string& statement) {
    statement.clear();
    for (size_t i = index; i < lines.size(); ++i) {
        if (lines[i] != "[START]")
            continue;
        std::string block;
        for (size_t j = i + 1;; ++j) {
            if (j >= lines.size())
                return; // the block runs past the last line: nothing, the index as it was
            if (lines[j] == "[END]") {
                statement = std::move(block);
                index = j;
                return;
            }
            // Lines are joined with nothing between them: "SELECT a" and "FROM t" become "SELECT
            // aFROM t", so a script has to carry its own spaces.
            block += lines[j];
        }
    }
    index = lines.empty() ? 0 : lines.size() - 1;
}

// CR LF, a lone CR and a lone LF each end one line. Blank lines inside the text are kept, but a
// line end at the very end adds no empty line: "a\n" gives just "a".
std::vector<std::string> ScriptLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

// Runs the blocks in order and passes over empty ones. For the lines [START], A, [END], [START],
// B, [END] the index goes 0, 2, 5: A and B are run, and 5 + 1 equals the line count, which ends
// the loop. An exception from run ends it too and reaches the caller.
void ForEachScriptBlock(const std::vector<std::string>& lines,
                        const std::function<void(const std::string&)>& run) {
    size_t index = 0;
    std::string statement;
    for (size_t turn = 0; turn < lines.size(); ++turn) {
        const size_t before = index;
        ReadScriptBlock(lines, index, statement);
        if (!statement.empty())
            run(statement);
        else if (index == before)
            break; // the same block without "[END]" again: nothing more would run
        if (index + 1 == lines.size())
            break;
    }
}

// An empty file is no failure: it gives an empty list, while nullopt means the path was refused or
// the file could not be read within the limit.
std::optional<std::vector<std::string>> ReadSQLScriptFile(const std::string& scriptFile) {
    assertMainThread();
    // Scripts run with the administrator's database login: only the installed ones are taken.
    const std::optional<std::filesystem::path> file =
        platform::confinePath(adminContext().ProgramFolder, scriptFile);
    std::string text;
    if (!file || !platform::readFileForReading(*file, kMaxScriptFileBytes, text))
        return std::nullopt;
    return ScriptLines(text);
}

// The script is read before the connection is opened, so an unreadable one never reaches the
// database. A statement that throws skips the rest and makes the result false, without the reason.
// A script with no blocks returns true once the connection has opened.
bool RunSQLScriptFile(const std::string& scriptFile, const std::string& dataSource, const std::string& login,
                      const std::string& password) {
    assertMainThread();
    try {
        const std::optional<std::vector<std::string>> lines = ReadSQLScriptFile(scriptFile);
        if (!lines)
            return false;
        platform::db::Connection connection = platform::db::Connection::openDsn(dataSource, login, password);
        ForEachScriptBlock(*lines, [&](const std::string& statement) { connection.execute(statement); });
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The answer is No when there is no message object or the question itself throws, so a caller that
// acts only on Yes does nothing then.
ModalAnswer ConfirmYesNo(const std::string& message) {
    assertMainThread();
    try {
        AdminMessages* messages = adminMessages();
        if (messages == nullptr)
            return ModalAnswer::No;
        return messages->ConfirmYesNo(message);
    } catch (...) {
        return ModalAnswer::No;
    }
}

// The three yes/no readers accept different words: this one Y, TRUE and ON but not YES,
// ReturnStringAsBool only YES, ReturnYESNOAsBool YES and Y. Swapping them changes what a stored
// text means. Other texts are false.
bool StrToBoolean(std::string_view text) {
    return upperIsOneOf(text, {"Y", "TRUE", "ON"});
}

std::string BoolToYN(bool value) {
    return value ? "Y" : "N";
}

bool ReturnStringAsBool(std::string_view text) {
    return upperIsOneOf(text, {"YES"});
}

bool ReturnYESNOAsBool(std::string_view text) {
    return upperIsOneOf(text, {"YES", "Y"});
}

// Builds a SQL literal: O'Brien becomes 'O''Brien', where the doubled quote keeps the text from
// ending early. An empty text becomes NULL without quotes.
std::string SQLValue(std::string_view text) {
    if (text.empty())
        return "NULL";
    return "'" + ReplaceAll(text, "'", "''") + "'";
}

// Only 1 and 5 have names of their own. Any other number takes the third name, and TextToPriority
// gives 9 for every text but the first two names.
std::string PriorityToText(int priority) {
    return std::string(PriorityNames[priority == 1 ? 0 : priority == 5 ? 1 : 2]);
}

int TextToPriority(std::string_view text) {
    return text == PriorityNames[0] ? 1 : text == PriorityNames[1] ? 5 : 9;
}

namespace {
constexpr std::array<std::string_view, 4> kMessageTypeCodes = {"MSTND", "MPOSQ", "MESTA", "SCRPT"};
} // namespace

std::string MessageTypeToCode(int type) {
    return type >= 1 && type <= 4 ? std::string(kMessageTypeCodes[static_cast<size_t>(type - 1)])
                                  : std::string();
}

// Types count from 1 and the table from 0: "MESTA" stands at offset 2 and gives 3. An unknown code
// gives 0, which MessageTypeToCode turns into an empty text.
int CodeToMessageType(std::string_view code) {
    const auto at = std::find(kMessageTypeCodes.begin(), kMessageTypeCodes.end(), code);
    return at == kMessageTypeCodes.end() ? 0 : static_cast<int>(at - kMessageTypeCodes.begin()) + 1;
}

std::string DigitsOnly(std::string_view text) {
    std::string digits;
    for (char c : platform::trim(text))
        if (c >= '0' && c <= '9')
            digits += c;
    return digits;
}

std::string StripLeadingZeros(std::string_view text) {
    std::string_view t = platform::trim(text);
    // For "000" the search gives npos; the minimum turns that into the whole length, so the result
    // is empty.
    t.remove_prefix(std::min(t.find_first_not_of('0'), t.size()));
    return std::string(platform::trim(t));
}

std::string CopyNumberText(std::string_view text) {
    return std::string(text);
}

std::string LeadingDigits(std::string_view text) {
    return std::string(text);
}

// An empty text counts as 0 and is then held to the range, so with 1 to 10 it gives "1". A number
// within the range comes back as typed, "007" included. A text that does not parse comes back
// trimmed but not clamped.
std::string ClampToUpDown(std::string_view text, int64_t min, int64_t max) {
    std::string t(platform::trim(text));
    if (t.empty())
        t = "0";
    int64_t value = 0;
    if (!parseInteger(t, value))
        return t;
    if (value > max)
        return std::to_string(max);
    if (value < min)
        return std::to_string(min);
    return t;
}

// 3725 gives 1 hour, 125 / 60 = 2 minutes and 5 seconds, so "01:02:05". Hours may pass two digits:
// 360000 gives "100:00:00".
std::string SecondsToHHMMSS(int64_t seconds) {
    return twoDigits(seconds / 3600) + ":" + twoDigits(seconds % 3600 / 60) + ":" + twoDigits(seconds % 60);
}

// Needs three integers parted by two colons and throws std::invalid_argument otherwise. "01:02:05"
// gives 3600 + 120 + 5 = 3725. Minutes and seconds are not held to 59: "0:90:00" gives 5400.
int64_t HHMMSSToSeconds(std::string_view text) {
    const size_t first = text.find(':');
    const size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
    int64_t h = 0, m = 0, s = 0;
    if (second == std::string_view::npos || !parseInteger(text.substr(0, first), h) ||
        !parseInteger(text.substr(first + 1, second - first - 1), m) ||
        !parseInteger(text.substr(second + 1), s))
        throw std::invalid_argument("'" + std::string(text) + "' is not a valid time");
    return h * 3600 + m * 60 + s;
}

// A longer text is cut to its first characters: "12345" with length 3 gives "123".
// PadRightWithChar does not cut.
std::string PadLeft(std::string_view text, size_t length, char fill) {
    if (text.size() >= length)
        return std::string(text.substr(0, length));
    return std::string(length - text.size(), fill) + std::string(text);
}

std::string PadRightWithChar(std::string_view text, size_t length, char fill) {
    std::string out(text);
    if (out.size() < length)
        out.append(length - out.size(), fill);
    return out;
}

// Adds whole fillers until the length is reached, so the result can be longer: "7" with "ab" to
// length 4 on the left grows to "ab7", then "abab7". A blank filler returns the text as it came,
// untrimmed.
std::string PadString(std::string_view text, std::string_view filler, size_t length, bool onLeft) {
    const std::string_view f = platform::trim(filler);
    if (f.empty())
        return std::string(text);
    std::string t(platform::trim(text));
    const size_t turns = length >= t.size() ? length - t.size() + 1 : 0;
    for (size_t i = 0; i < turns && t.size() < length; ++i)
        t = onLeft ? std::string(f) + t : t + std::string(f);
    return std::string(platform::trim(t));
}

// Positions count from 1 and 0 means not found: "a" in "abcabc" from 3 is sought from offset 2,
// found at offset 3 and returned as 4. CopyFrom counts the same way.
size_t PosFrom(size_t start, std::string_view text, std::string_view sought) {
    if (sought.empty())
        return 0;
    const size_t at = text.find(sought, start > 0 ? start - 1 : 0);
    return at == std::string_view::npos ? 0 : at + 1;
}

std::string CopyFrom(std::string_view text, size_t position) {
    const size_t from = position > 0 ? position - 1 : 0;
    // substr throws for an offset past the end, hence the test; such a position gives an empty
    // text.
    return from < text.size() ? std::string(text.substr(from)) : std::string();
}

std::string ReplaceAll(std::string_view text, std::string_view old, std::string_view replacement) {
    if (old.empty())
        return std::string(text);
    std::string out;
    size_t from = 0;
    for (size_t at = text.find(old); at != std::string_view::npos; at = text.find(old, from)) {
        out.append(text.substr(from, at - from)).append(replacement);
        // The search goes on behind the match in the source text, so a replacement that contains
        // the old text, as in SQLValue, is not replaced again.
        from = at + old.size();
    }
    return out.append(text.substr(from));
}

bool ContainsInvalidPhoneChars(std::string_view text) {
    return anyOutside(text, "0123456789 #()*+.");
}

bool ContainsInvalidNumberChars(std::string_view text) {
    return ContainsInvalidPhoneChars(text);
}

bool ContainsInvalidDeviceChars(std::string_view text) {
    return anyOutside(text, "0123456789#*./");
}

bool ContainsForbiddenChars(std::string_view text) {
    return platform::trim(text).find_first_of("!\"#$%&'*@^`~\xA3\xAC") != std::string_view::npos;
}

bool IsIPAddress(std::string_view text) {
    return platform::hasAddressShape(text, platform::AddressShape::ThreeDots);
}

} // namespace admin
