// Lookup boxes: the value of the call, the search (a table of an allowed data source, or the
// box's own values), the rules that pick the outcome, and the call data for the client.
#include <charconv>
#include <exception>
#include <optional>

#include "platform/log_text.h"
#include "voiceserver/data/odbc_objects.h"
#include "voiceserver/data/voice_database.h"
#include "voiceserver/engine/script_run.h"

namespace voiceserver {

namespace db = platform::db;

namespace {

// The six relational operators; nullopt for any other operator.
template <class T> std::optional<bool> Relational(const std::string& op, const T& a, const T& b) {
    if (op == "<")
        return a < b;
    if (op == "<=")
        return a <= b;
    if (op == "<>")
        return a != b;
    if (op == "=")
        return a == b;
    if (op == ">")
        return a > b;
    if (op == ">=")
        return a >= b;
    return std::nullopt;
}

// A caller's value in a trace field, in double quotes that it cannot end.
std::string Quoted(const std::string& value) {
    return "\"" + platform::logEscape(value) + "\"";
}

} // namespace

bool RuleCompareText(const TRuleCondition& condition, std::string_view a, std::string_view b) {
    const std::string& op = condition.Operator;
    if (const std::optional<bool> r = Relational(op, a, b))
        return *r;
    if (op == "CONTAINS")
        return a.find(b) != std::string_view::npos;
    if (op == "DOES NOT CONTAIN")
        return a.find(b) == std::string_view::npos;
    return false;
}

bool RuleCompareInteger(const TRuleCondition& condition, int32_t a, int32_t b) {
    return Relational(condition.Operator, a, b).value_or(false);
}

int32_t RemoveNonNumerics(std::string_view text) {
    std::string digits;
    for (const char c : text)
        if (c >= '0' && c <= '9')
            digits += c;
    int32_t value = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return ec == std::errc() ? value : 0;
}

namespace {

// A text as an integer, or the integer of its digits when it is not one.
int32_t AsInteger(const std::string& text) {
    int32_t value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc() && ptr == text.data() + text.size())
        return value;
    return RemoveNonNumerics(text);
}

enum class ColumnKind { Other, Text, Number };

struct Column {
    ColumnKind kind = ColumnKind::Other;
    const db::Value* value = nullptr;
    std::string text() const { return value->asText(); }
    int32_t integer() const {
        return value->kind() == db::ValueKind::Float ? static_cast<int32_t>(value->asFloat())
                                                     : static_cast<int32_t>(value->asInteger());
    }
};

// The column of the open lookup row that a "<table>.<column>" operand names, if it is one.
std::optional<Column> TableColumn(const TDBLookupBox& box, const std::string& operand) {
    if (!box.LookupTable || !box.DataSource || !box.DataSource->Query ||
        !operand.starts_with(box.LookupTable->Name))
        return std::nullopt;
    const size_t dot = operand.find('.');
    const std::string name = dot == std::string::npos ? std::string() : operand.substr(dot + 1);
    Column c;
    const db::Row& row = box.DataSource->Query->row();
    const TDBField* field = box.LookupTable->Columns.ByKey(name);
    if (field && row.has(name)) {
        c.value = &row[name];
        c.kind = IsTextSQLType(field->SQLDataType)     ? ColumnKind::Text
                 : IsNumberSQLType(field->SQLDataType) ? ColumnKind::Number
                                                       : ColumnKind::Other;
    }
    return c;
}

bool Decisive(const TResultType& outcome) {
    return !outcome.Param.empty() || outcome.Action == "TERMINATE CALL" || outcome.Action == "TERMINATE";
}

} // namespace

std::string TScriptEngine::TypedDigits(const TVPort& port, const std::string& boxName) const {
    const int i = port.DigitValues.Find(boxName);
    auto* value = i < 0 ? nullptr : dynamic_cast<TDigitsValue*>(port.DigitValues.Item(i));
    return value ? value->Digits : std::string();
}

std::string TScriptEngine::GetCompareStr(TVPort& port, const std::string& operand) {
    if (operand == "CLI Number")
        return host_.CallCLI(port);
    if (operand == "DDI Number")
        return host_.CallDDI(port);
    if (port.DigitValues.Find(operand) >= 0)
        return TypedDigits(port, operand);
    return operand;
}

bool TScriptEngine::PerformStaticLookup(TStaticLookupBox& box, const std::string& value) {
    if (box.StaticValues.Count() == 0) {
        host_.Log("VOICE", "Unable to perform static lookup. No static lookup has been entered.");
        return false;
    }
    host_.Trace("CTDIGIT",
                {"VOICE", "STATIC LOOKUP", "Lookup Based On: " + box.BasedOn, "Lookup Value: " + value});
    if (box.StaticValues.IndexOf(value) >= 0)
        return true;
    host_.Trace("LOOKUP", {"LOOKUP", "No Lookup Found. LookupValue: " + Quoted(value)});
    return false;
}

bool TScriptEngine::PerformDBLookup(TDBLookupBox& box, const std::string& value) {
    TODBCDsn* dsn = box.DataSource;
    if (!dsn || !dsn->Database.isOpen()) {
        host_.Log("VOICE", "Unable to perform database lookup. Database has not been connected: " +
                               (dsn ? dsn->Name : std::string()));
        return false;
    }
    if (!box.LookupTable) {
        host_.Log("VOICE", "Unable to perform database lookup. No lookup table has been selected.");
        return false;
    }
    if (!box.LookupField) {
        host_.Log("VOICE", "Unable to perform database lookup. No lookup field has been selected.");
        return false;
    }
    host_.Trace("CTDIGIT",
                {"VOICE", "DB LOOKUP", "ODBC Data Source: " + dsn->Name,
                 "Lookup Table: " + box.LookupTable->Name, "Lookup Field: " + box.LookupField->Name,
                 "Lookup Based On: " + box.BasedOn, "Lookup Value: " + value});
    // Names from the catalogue, the value bound.
    const std::string sql = "Select * from " + dsn->Database.quoteIdentifier(box.LookupTable->Name) +
                            " where " + dsn->Database.quoteIdentifier(box.LookupField->Name) + " = ?";
    try {
        dsn->Query.reset();
        auto query = std::make_unique<db::Statement>(dsn->Database, sql);
        if (IsTextSQLType(box.LookupField->SQLDataType))
            query->bind(1, db::Value(value));
        else
            query->bind(1, db::Value(RemoveNonNumerics(value)));
        query->execute();
        if (!query->next()) {
            host_.Trace("LOOKUP", {"LOOKUP", "No Lookup Found. SQL " + Quoted(sql)});
            return false;
        }
        dsn->Query = std::move(query);
        return true;
    } catch (const std::exception& e) {
        host_.LogException("There has been a problem performing the lookup: ", e.what());
        return false;
    }
}

bool TScriptEngine::CompareLookupCondition(TVPort& port, TDBLookupBox& box, const TRuleCondition& condition) {
    try {
        const std::optional<Column> left = TableColumn(box, condition.LeftOperand);
        const std::optional<Column> right = TableColumn(box, condition.RightOperand);
        if (left && right) {
            if (!left->value || !right->value)
                return false;
            if (left->kind != right->kind) {
                host_.Log("LOOKUP", "Compare from and to fields are a different datatype.");
                return false;
            }
            if (left->kind == ColumnKind::Text)
                return RuleCompareText(condition, left->text(), right->text());
            if (left->kind == ColumnKind::Number)
                return RuleCompareInteger(condition, left->integer(), right->integer());
            return false;
        }
        if (!left && !right) {
            const std::string a = GetCompareStr(port, condition.LeftOperand);
            const std::string b = GetCompareStr(port, condition.RightOperand);
            return !a.empty() && !b.empty() && RuleCompareInteger(condition, AsInteger(a), AsInteger(b));
        }
        const Column& column = left ? *left : *right;
        const std::string other = GetCompareStr(port, left ? condition.RightOperand : condition.LeftOperand);
        if (!column.value || other.empty())
            return false;
        if (column.kind == ColumnKind::Text)
            return left ? RuleCompareText(condition, column.text(), other)
                        : RuleCompareText(condition, other, column.text());
        if (column.kind == ColumnKind::Number)
            return left ? RuleCompareInteger(condition, column.integer(), AsInteger(other))
                        : RuleCompareInteger(condition, AsInteger(other), column.integer());
        return false;
    } catch (const std::exception& e) {
        host_.LogException("TProcessThread.ProcessCallData", e.what());
        return false;
    }
}

void TScriptEngine::ProcessCallData(TVPort& port, const TOwningSearchList<TCallData>& list,
                                    TDBLookupBox* box) {
    try {
        if (host_.ClearDataPackets(port) != 0)
            host_.Log("COMMS", "Unable to clear data packets.");
        const db::Row* row =
            box && box->DataSource && box->DataSource->Query ? &box->DataSource->Query->row() : nullptr;
        for (int i = 0; i < list.Count(); ++i) {
            const TCallData& data = *list.Item(i);
            std::string value; // a source that names nothing gives an empty value
            if (data.Source == "CLI Number")
                value = host_.CallCLI(port);
            else if (data.Source == "DDI Number")
                value = host_.CallDDI(port);
            else if (port.DigitValues.Find(data.Source) >= 0)
                value = TypedDigits(port, data.Source);
            else if (row && row->has(data.Source)) {
                const db::Value& v = (*row)[data.Source];
                const TDBField* field =
                    box->LookupTable ? box->LookupTable->Columns.ByKey(data.Source) : nullptr;
                value = field && IsNumberSQLType(field->SQLDataType) && v.kind() != db::ValueKind::Null
                            ? std::to_string(Column{ColumnKind::Number, &v}.integer())
                            : v.asText();
            }
            if (host_.AddDataPacket(port, data.PacketName, value) != 0)
                host_.Log("COMMS", "Unable to add data packets.");
        }
    } catch (const std::exception& e) {
        host_.LogException("TProcessThread.ProcessCallData", e.what());
    }
}

void TScriptEngine::DoLookup(TVPort& port) {
    auto* box = dynamic_cast<TCustomLookupBox*>(port.CurrentBox);
    const TResultType* chosen = nullptr;
    bool searched = false;
    try {
        if (!port.ActiveCall) {
            host_.Log("VOICE", "Unable to perform lookup. No active call. Client " +
                                   (port.Client() ? port.Client()->ConnectionID : std::string("None")) +
                                   ", Port " + port.PortNo + ", Device " + port.PortID + ".");
            return;
        }
        if (port.PortState != TPortState::psPlayingScript) {
            host_.Log("VOICE", "Unable to perform lookup. Port in wrong state: " +
                                   std::to_string(static_cast<int>(port.PortState)) + ".");
            return;
        }
        if (!box) {
            host_.Log("VOICE", std::string("Unable to perform lookup. Lookup not available for a ") +
                                   BoxTypeName(port.CurrentBox) + " type box box.");
            return;
        }
        if (box->BasedOn.empty()) {
            host_.Log("VOICE", "Unable to perform lookup. Lookup is based on nothing.");
            return;
        }
        auto* dbBox = dynamic_cast<TDBLookupBox*>(box);
        std::string value;
        const bool fromDigits = box->BasedOn == "GETDIGITS";
        if (box->BasedOn == "DDI")
            value = host_.CallDDI(port);
        else if (box->BasedOn == "CLI")
            value = host_.CallCLI(port);
        else if (fromDigits) {
            if (port.DigitValues.Find(box->BasedOnBoxName) < 0) {
                host_.Log("LOOKUP", "Digits can not be found for this box: " + box->BasedOnBoxName);
                ProcessScriptAction(port, box->NoMatchRules.Default.Outcome);
                return;
            }
            value = TypedDigits(port, box->BasedOnBoxName);
        }
        searched = true;
        const bool found = dbBox ? PerformDBLookup(*dbBox, value)
                                 : PerformStaticLookup(*static_cast<TStaticLookupBox*>(box), value);
        if (found) {
            if (port.LookupFailed) {
                port.LookupFailed = false;
                port.RetryCount = 0;
            }
            ProcessCallData(port, box->MatchCallData, dbBox);
            for (int i = 0; i < box->MatchRules.Criteria.Count() && !chosen; ++i)
                for (const TRuleCondition& c : box->MatchRules.Criteria.Item(i)->Conditions) {
                    const bool met = dbBox ? CompareLookupCondition(port, *dbBox, c)
                                           : RuleCompareText(c, GetCompareStr(port, c.LeftOperand),
                                                             GetCompareStr(port, c.RightOperand));
                    if (!met)
                        break;
                    if (Decisive(c.Outcome)) {
                        chosen = &c.Outcome;
                        break;
                    }
                }
            if (!chosen) {
                host_.Trace("LOOKUP", {"LOOKUP", "Lookup Found. No advanced match criteria met."});
                chosen = &box->MatchRules.Default.Outcome;
            }
            const TResultType outcome = *chosen;
            ProcessScriptAction(port, outcome);
            return;
        }
        ProcessCallData(port, box->NoMatchCallData, dbBox);
        port.LookupFailed = true;
        const int i = fromDigits ? port.DigitValues.Find(box->BasedOnBoxName) : -1;
        auto* typed = i < 0 ? nullptr : dynamic_cast<TDigitsValue*>(port.DigitValues.Item(i));
        if (typed && typed->Box && box->NoMatchRules.Default.Outcome.Action == "RETRY") {
            TGetDigitsBox& source = *typed->Box;
            if (!MaxRetriesExceeded(port, source.InvalidDigits) &&
                port.NextVoiceState != TNextVoiceState::nvsRetryBox)
                ProcessScriptAction(port, source.InvalidDigits.RetryOutcome);
            return;
        }
        chosen = &box->NoMatchRules.Default.Outcome;
        const TResultType outcome = *chosen;
        ProcessScriptAction(port, outcome);
    } catch (const std::exception& e) {
        host_.LogException("TProcessThread.DoLookup", e.what());
        if (chosen)
            ProcessScriptAction(port, *chosen);
        else if (searched && box)
            ProcessScriptAction(port, box->NoMatchRules.Default.Outcome);
    }
}

} // namespace voiceserver
