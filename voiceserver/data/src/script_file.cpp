// The reader of script files. docs/voice_scripts.md describes the format.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "platform/log_text.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "voiceserver/common/general_procedures.h"
#include "voiceserver/data/odbc_objects.h"
#include "voiceserver/data/script.h"
#include "voiceserver/data/settings.h"

namespace voiceserver {

using platform::upperCase;

bool LookupDataSourceAllowed(std::string_view allowList, std::string_view dsn) {
    if (platform::trimBlanks(dsn).empty())
        return false;
    size_t start = 0;
    while (start <= allowList.size()) {
        size_t end = allowList.find(';', start);
        if (end == std::string_view::npos)
            end = allowList.size();
        if (platform::equalsIgnoreCase(platform::trimBlanks(allowList.substr(start, end - start)), dsn))
            return true;
        start = end + 1;
    }
    return false;
}

std::string ScriptFilePath(std::string_view folder, std::string_view number) {
    if (!PlainFileName(number))
        return {};
    const std::filesystem::path dir = platform::normalisePath(std::string(folder));
    const std::filesystem::path file = platform::fileNoCase(dir, std::string(number) + ".scp");
    // A link that leads out of the folder names no script of it.
    const auto confined = platform::confinePath(dir, file.filename().string());
    return confined ? confined->string() : std::string();
}

std::string ScriptFilePathFault(std::string_view folder, std::string_view number) {
    std::error_code why;
    const std::filesystem::path dir = platform::normalisePath(std::string(folder));
    if (PlainFileName(number))
        platform::confinePath(dir, std::string(number) + ".scp", why);
    if (!why)
        return "its file would lie outside \"" + platform::logEscape(std::string(folder)) + "\"";
    return "cannot open the folder of " +
           platform::logEscape((dir / (std::string(number) + ".scp")).string()) + ": " + why.message();
}

namespace {

// A failed read: a section or block that runs off the end, or a bad integer; `why` says which.
struct LoadFailure {
    const char* why;
};

struct KeyValue {
    std::string key; // upper-cased
    std::string rawKey;
    std::string value;
};

KeyValue splitLine(const std::string& line) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos)
        return {};
    return {upperCase(line.substr(0, eq)), line.substr(0, eq), line.substr(eq + 1)};
}

int32_t toInteger(std::string_view text) {
    const std::string_view t = platform::trimBlanks(text);
    const char* first = t.data();
    const char* last = t.data() + t.size();
    if (first != last && *first == '+')
        ++first;
    int32_t value = 0;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (first == last || ec != std::errc() || ptr != last)
        throw LoadFailure{"it holds a number that is no integer"};
    return value;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string current;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(current));
            current.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            current += c;
        }
    }
    if (!current.empty())
        lines.push_back(std::move(current));
    return lines;
}

class Reader {
public:
    Reader(TScript& script, const std::vector<std::string>& lines) : script_(script), lines_(lines) {}

    void run() {
        size_t i = 0;
        for (;;) {
            const std::string u = upper(i);
            if (u == "[END]")
                return;
            if (u == "[SCRIPT DETAILS]")
                i = readDetails(i + 1);
            else if (u.starts_with("[DECISION BOX"))
                i = readBox<TDecisionBox>(i, &Reader::readDecision);
            else if (u.starts_with("[PLAY MESSAGE BOX"))
                i = readBox<TMessageBox>(i, &Reader::readMessage);
            else if (u.starts_with("[GET DIGITS BOX"))
                i = readBox<TGetDigitsBox>(i, &Reader::readGetDigits);
            else if (u.starts_with("[DB LOOKUP BOX"))
                i = readBox<TDBLookupBox>(i, &Reader::readDBLookup);
            else if (u.starts_with("[STATIC LOOKUP BOX"))
                i = readBox<TStaticLookupBox>(i, &Reader::readStaticLookup);
            ++i;
        }
    }

private:
    const std::string& line(size_t i) const {
        if (i >= lines_.size())
            throw LoadFailure{"it ends before its [END] line"};
        return lines_[i];
    }
    std::string upper(size_t i) const { return upperCase(line(i)); }
    bool sectionEnds(size_t i) const { return !line(i).empty() && line(i)[0] == '['; }

    TVoiceMessage* message(const std::string& ref) const {
        return script_.Sources && script_.Sources->Messages ? script_.Sources->Messages->ByKey(ref) : nullptr;
    }

    size_t readDetails(size_t i) {
        for (; !sectionEnds(i); ++i) {
            const KeyValue kv = splitLine(line(i));
            if (kv.rawKey == "Starting Box")
                script_.StartingBoxName = kv.value;
        }
        return i - 1;
    }

    // Reads the section of a box into the box of that name, made when there is none. A section
    // whose name belongs to a box of another kind is read and dropped: the box keeps its kind.
    template <class Box> size_t readBox(size_t header, size_t (Reader::*read)(Box&, size_t)) {
        const KeyValue kv = splitLine(line(header));
        const std::string name = kv.value.empty() ? std::string() : kv.value.substr(0, kv.value.size() - 1);
        TScriptBox* existing = script_.Box(name);
        Box* box = dynamic_cast<Box*>(existing);
        std::unique_ptr<Box> dropped;
        if (!existing) {
            auto made = std::make_unique<Box>();
            box = made.get();
            script_.Boxes.Add(name, std::move(made));
        } else if (!box) {
            dropped = std::make_unique<Box>();
            box = dropped.get();
        }
        box->Name = name;
        if (!dropped && name == script_.StartingBoxName)
            script_.StartingBox = box;
        return (this->*read)(*box, header + 1);
    }

    // Keys of decision and get-digits boxes; false for a key neither knows.
    bool readDigitsKey(const KeyValue& kv, const std::string& boxName, TInvalidDigits& invalid,
                       TTimeOut& timeOut, TVoiceMessage*& greeting, std::string& description) {
        if (kv.key == "BOX DESCRIPTION")
            description = kv.value;
        else if (kv.key == "GREETING MESSAGE")
            greeting = message(kv.value);
        else if (kv.key == "INVALID DIGIT MESSAGE")
            invalid.Message = message(kv.value);
        else if (kv.key == "RETRIES")
            invalid.Retries = toInteger(kv.value);
        else if (kv.key == "MAX RETRIES ACTION" || kv.key == "MAX RETRIES PARAM") {
            (kv.key == "MAX RETRIES ACTION" ? invalid.MaxRetriesOutcome.Action
                                            : invalid.MaxRetriesOutcome.Param) = kv.value;
            invalid.RetryOutcome = {"GOTO BOX", boxName};
        } else if (kv.key == "TIME OUT")
            timeOut.Seconds = toInteger(kv.value);
        else if (kv.key == "TIME OUT ACTION")
            timeOut.Outcome.Action = kv.value;
        else if (kv.key == "TIME OUT PARAM")
            timeOut.Outcome.Param = kv.value;
        else
            return false;
        return true;
    }

    // The digit a key "ACTION<x>" or "PARAM<x>" names, or 0.
    static char optionDigit(const std::string& key, size_t wordLength) {
        if (key.size() <= wordLength)
            return 0;
        const char c = key[wordLength];
        if (c >= '0' && c <= '9')
            return c;
        if (c == 'H')
            return '#';
        if (c == 'S')
            return '*';
        return 0;
    }

    size_t readDecision(TDecisionBox& box, size_t i) {
        box.DigitOptions.Clear();
        while (!sectionEnds(i)) {
            const std::string& text = line(i);
            if (!text.empty() && text[0] == '{') {
                i = readGreetings(box, i + 1);
                continue;
            }
            const KeyValue kv = splitLine(text);
            const bool action = kv.key.starts_with("ACTION");
            if (action || kv.key.starts_with("PARAM")) {
                if (const char digit = optionDigit(kv.key, action ? 6 : 5)) {
                    const std::string key(1, digit);
                    TDigits* option = box.DigitOptions.ByKey(key);
                    if (!option) {
                        auto made = std::make_unique<TDigits>();
                        option = made.get();
                        box.DigitOptions.Add(key, std::move(made));
                    }
                    option->Digit = digit;
                    (action ? option->Outcome.Action : option->Outcome.Param) = kv.value;
                }
            } else {
                readDigitsKey(kv, box.Name, box.InvalidDigits, box.TimeOut, box.GreetingMessage,
                              box.Description);
            }
            ++i;
        }
        return i - 1;
    }

    // From the line after "{": greetings up to "{END GREETINGS}"; the index two lines after it.
    size_t readGreetings(TDecisionBox& box, size_t i) {
        for (; upper(i) != "{END GREETINGS}"; ++i) {
            if (platform::trimBlanks(line(i)).empty())
                continue;
            const KeyValue kv = splitLine(line(i));
            auto greeting = std::make_unique<TCLIGreeting>();
            greeting->CallingNumber = kv.rawKey;
            greeting->Message = message(kv.value);
            box.CLIGreetings.Add(kv.rawKey, std::move(greeting));
        }
        return i + 2;
    }

    size_t readMessage(TMessageBox& box, size_t i) {
        for (; !sectionEnds(i); ++i) {
            const KeyValue kv = splitLine(line(i));
            if (kv.key == "BOX DESCRIPTION")
                box.Description = kv.value;
            else if (kv.key == "GREETING MESSAGE")
                box.GreetingMessage = message(kv.value);
            else if (kv.key == "FOLLOW ON ACTION")
                box.FollowOn.Action = kv.value;
            else if (kv.key == "FOLLOW ON PARAM")
                box.FollowOn.Param = kv.value;
        }
        return i - 1;
    }

    size_t readGetDigits(TGetDigitsBox& box, size_t i) {
        for (; !sectionEnds(i); ++i) {
            const KeyValue kv = splitLine(line(i));
            if (kv.key == "TERMINATE DIGIT") {
                if (!platform::trimBlanks(kv.value).empty()) {
                    box.TerminateDigitSet = true;
                    box.TerminateDigit = kv.value[0];
                }
            } else if (kv.key == "DIGIT LENGTH") {
                if (!box.TerminateDigitSet)
                    box.DigitLength = toInteger(kv.value);
            } else if (kv.key == "FOLLOW ON ACTION")
                box.FollowOn.Action = kv.value;
            else if (kv.key == "FOLLOW ON PARAM")
                box.FollowOn.Param = kv.value;
            else
                readDigitsKey(kv, box.Name, box.InvalidDigits, box.TimeOut, box.GreetingMessage,
                              box.Description);
        }
        return i - 1;
    }

    // A "{" line: criteria lists and their conditions up to "{END RULES}"; the index two lines
    // after it.
    size_t readRules(TRulesList& rules, size_t i) {
        TRuleCriteriaList* current = nullptr;
        for (; upper(i) != "{END RULES}"; ++i) {
            const std::string& text = line(i);
            if (text.size() >= 2 && text.front() == '{' && text.back() == '}') {
                auto list = std::make_unique<TRuleCriteriaList>();
                list->Name = text.substr(1, text.size() - 2);
                current = list.get();
                const std::string name = list->Name;
                rules.Criteria.Add(name, std::move(list));
            } else if (!platform::trimBlanks(text).empty() && current) {
                TRuleCondition c;
                std::string* fields[] = {&c.LeftOperand, &c.Operator, &c.RightOperand, &c.Outcome.Action,
                                         &c.Outcome.Param};
                size_t field = 0, start = 0;
                for (;;) {
                    const size_t comma = text.find(',', start);
                    *fields[field] =
                        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                    if (comma == std::string::npos)
                        break;
                    start = comma + 1;
                    field = std::min<size_t>(field + 1, 4);
                }
                current->Conditions.push_back(std::move(c));
            }
        }
        return i + 2;
    }

    // From the line after the block's first line: "<source>=<packet name>" lines up to
    // "END CALL DATA"; the index of that line.
    size_t readCallData(TOwningSearchList<TCallData>& list, size_t i) {
        list.Clear();
        for (; line(i) != "END CALL DATA"; ++i) {
            if (line(i).empty())
                continue;
            const KeyValue kv = splitLine(line(i));
            auto data = std::make_unique<TCallData>();
            data->Source = kv.rawKey;
            data->PacketName = kv.value;
            list.Add(kv.value, std::move(data));
        }
        return i;
    }

    // Lines both lookup boxes know; false for any other line. `i` may move past a block.
    bool readLookupLine(TCustomLookupBox& box, size_t& i) {
        const std::string& text = line(i);
        if (!text.empty() && text[0] == '{') {
            i = readRules(box.MatchRules, i) - 1;
            return true;
        }
        if (text == "MATCH CALL DATA") {
            i = readCallData(box.MatchCallData, i + 1);
            return true;
        }
        if (text == "NO MATCH CALL DATA") {
            i = readCallData(box.NoMatchCallData, i + 1);
            return true;
        }
        if (text.empty())
            return true;
        const KeyValue kv = splitLine(text);
        if (kv.key == "BOX DESCRIPTION")
            box.Description = kv.value;
        else if (kv.key == "LOOKUP BASED ON")
            box.BasedOn = kv.value;
        else if (kv.key == "LOOKUP BASED ON BOX NAME")
            box.BasedOnBoxName = kv.value;
        else if (kv.key == "MATCH ACTION")
            box.MatchRules.Default.Outcome.Action = kv.value;
        else if (kv.key == "MATCH PARAM")
            box.MatchRules.Default.Outcome.Param = kv.value;
        else if (kv.key == "NO MATCH ACTION")
            box.NoMatchRules.Default.Outcome.Action = kv.value;
        else if (kv.key == "NO MATCH PARAM")
            box.NoMatchRules.Default.Outcome.Param = kv.value;
        else
            return false;
        return true;
    }

    size_t readDBLookup(TDBLookupBox& box, size_t i) {
        std::optional<std::string> dsnName, tableName, fieldName;
        for (; !sectionEnds(i); ++i) {
            if (readLookupLine(box, i))
                continue;
            const KeyValue kv = splitLine(line(i));
            if (kv.key == "ODBC DSN")
                dsnName = kv.value;
            else if (kv.key == "LOOKUP TABLE")
                tableName = kv.value;
            else if (kv.key == "LOOKUP FIELD")
                fieldName = kv.value;
        }
        // Whichever of the three lines comes later completes the others.
        if (dsnName)
            box.DataSource = dataSource(*dsnName);
        if (dsnName || tableName) {
            const std::string t = tableName ? *tableName : box.LookupTable ? box.LookupTable->Name : "";
            box.LookupTable = box.DataSource ? box.DataSource->Tables.ByKey(t) : nullptr;
        }
        if (dsnName || tableName || fieldName) {
            const std::string f = fieldName ? *fieldName : box.LookupField ? box.LookupField->Name : "";
            box.LookupField = box.LookupTable ? box.LookupTable->Columns.ByKey(f) : nullptr;
        }
        return i - 1;
    }

    // The data source of that name, connected now if it was not: only those the setting
    // "Lookup Data Sources" names.
    TODBCDsn* dataSource(const std::string& name) {
        const TScriptSources* sources = script_.Sources;
        if (!sources || !sources->ODBC)
            return nullptr;
        TODBCConnection& odbc = *sources->ODBC;
        if (!sources->Settings || !LookupDataSourceAllowed(sources->Settings->LookupDataSources, name)) {
            odbc.ReportMessage("Data source not allowed for lookups: " + platform::logEscape(name));
            return nullptr;
        }
        TODBCDsn* dsn = odbc.DataSources.ByKey(name);
        if (dsn && !dsn->Connected)
            odbc.ConnectDataSource(*dsn);
        return dsn;
    }

    size_t readStaticLookup(TStaticLookupBox& box, size_t i) {
        for (; !sectionEnds(i); ++i) {
            if (line(i) == "STATIC LOOKUP VALUES") {
                box.StaticValues = TStaticLookupList();
                for (++i; line(i) != "END STATIC LOOKUP VALUES"; ++i)
                    if (!line(i).empty())
                        box.StaticValues.Add(line(i));
                i += 1; // reading resumes two lines after the end line
                continue;
            }
            readLookupLine(box, i);
        }
        return i - 1;
    }

    TScript& script_;
    const std::vector<std::string>& lines_;
};

} // namespace

TScript::TScript(const TScriptSources* sources) : Sources(sources) {}

TScript::~TScript() {
    StartingBox = nullptr;
    Boxes.Clear();
}

void TScript::SetScriptUniqueRef(std::string_view ref) {
    if (ref == ScriptRef)
        return;
    ScriptRef = std::string(ref);
    Number = ScriptRef.size() > 3 ? ScriptRef.substr(3) : std::string();
}

void TScript::ForgetMessage(const TVoiceMessage* message) {
    const auto forget = [message](TVoiceMessage*& slot) {
        if (slot == message)
            slot = nullptr;
    };
    for (int i = 0; i < Boxes.Count(); ++i) {
        TScriptBox* box = Boxes.Item(i);
        if (auto* d = dynamic_cast<TDecisionBox*>(box)) {
            forget(d->GreetingMessage);
            forget(d->InvalidDigits.Message);
            for (int g = 0; g < d->CLIGreetings.Count(); ++g)
                forget(d->CLIGreetings.Item(g)->Message);
        } else if (auto* m = dynamic_cast<TMessageBox*>(box)) {
            forget(m->GreetingMessage);
        } else if (auto* g = dynamic_cast<TGetDigitsBox*>(box)) {
            forget(g->GreetingMessage);
            forget(g->InvalidDigits.Message);
        }
    }
}

TScriptBox* TScript::Box(std::string_view name) const {
    return Boxes.ByKey(name);
}

bool UsableScriptRef(std::string_view ref) {
    return ref.size() > 3 && PlainFileName(ref) && PlainFileName(ref.substr(3));
}

bool ReadScriptFile(const std::string& path, std::vector<std::string>& lines) {
    lines.clear();
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    std::string text;
    if (!platform::readRegularFile(path, kMaxScriptFileSize, text))
        return false;
    lines = splitLines(text);
    return true;
}

bool WriteScriptFile(const std::string& path, const std::vector<std::string>& lines) {
    if (path.empty())
        return false;
    std::string text;
    for (const std::string& line : lines)
        text.append(line).push_back('\n');
    return platform::writeRegularFile(path, text);
}

bool TScript::LoadScriptFile() {
    Lines.clear();
    LoadFault.clear();
    if (!Sources || !Sources->Settings) {
        LoadFault = "no settings name its folder";
        return false;
    }
    const std::string& folder = Sources->Settings->ScriptsLocation;
    const std::string file = ScriptFilePath(folder, Number);
    if (file.empty()) {
        LoadFault = ScriptFilePathFault(folder, Number);
        return false;
    }
    std::vector<std::string> lines;
    if (!ReadScriptFile(file, lines)) {
        const int why = errno;
        LoadFault = "cannot read " + platform::logEscape(file) + ": " +
                    (why == EFBIG ? "it is larger than the " + std::to_string(kMaxScriptFileSize) +
                                        " bytes a script file may have"
                                  : platform::openFaultText(why));
        return false;
    }
    if (lines.empty()) {
        LoadFault = platform::logEscape(file) + " is no script: it is empty";
        return false;
    }
    if (!LoadScriptLines(std::move(lines))) {
        LoadFault = platform::logEscape(file) + " is no script: " + LoadFault;
        return false;
    }
    return true;
}

bool TScript::LoadScriptLines(std::vector<std::string> lines) {
    Lines = std::move(lines);
    LoadFault.clear();
    try {
        Reader(*this, Lines).run();
    } catch (const LoadFailure& failure) {
        LoadFault = failure.why;
        return false;
    }
    Loaded = true;
    return true;
}

} // namespace voiceserver
