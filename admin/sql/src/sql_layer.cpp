#include "admin/sql/sql_layer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>

#include "admin/base/admin_context.h"
#include "admin/base/gen_proc.h"
#include "admin/base/op_log.h"
#include "platform/clock.h"
#include "platform/log_text.h"
#include "platform/text.h"

namespace admin {

using platform::db::DbError;
using platform::db::Value;

namespace {

std::atomic<uint64_t> nextConnectionId{1};

// The counter column of each kind 0 to 41 ("" for a kind without columns); the prefix column is
// the stem with "_Ref", but for kind 5, whose prefix is the counter itself.
constexpr std::array<std::string_view, 42> kCounterColumns = {
    "Agent_Unique",
    "Skill_Unique",
    "Queue_Unique",
    "Filter_Unique",
    "Call_Unique",
    "Filter_Unique",
    "Filter_Item_Unique",
    "Reason_Unique",
    "DDI_Unique",
    "CLI_Unique",
    "Forward_Unique",
    "Contact_Unique",
    "Contact_Number_Unique",
    "Directory_Group_Unique",
    "Directory_Group_Number_Unique",
    "Allocation_Unique",
    "Phrase_Unique",
    "OOH_Unique",
    "OOHI_Unique",
    "Contact_Info_Unique",
    "Completion_Unique",
    "",
    "Contact_Item_Unique",
    "Dir_Region_Unique",
    "Dir_Branch_Unique",
    "Dir_Dept_Unique",
    "Contact_Icon_Unique",
    "Dir_DeptURL_Unique",
    "Contact_IconSet_Unique",
    "JobTitle_Unique",
    "OOH_Template_Unique",
    "OOH_Template_Item_Unique",
    "Ext_Source_Unique",
    "Ext_Rule_Unique",
    "Ext_Mapping_Unique",
    "Device_Unique",
    "Resource_Unique",
    "Notes_Keyword_Unique",
    "Skill_Template_Unique",
    "MessageGroup_Unique",
    "MessageGroupItem_Unique",
    "Presence_Status_Unique",
};

// The prefix columns, in the order of the counters.
constexpr std::array<std::string_view, 42> kPrefixColumns = {
    "Agent_Ref",
    "Skill_Ref",
    "Queue_Ref",
    "Filter_Ref",
    "Call_Ref",
    "Filter_Unique",
    "Filter_Item_Ref",
    "Reason_Ref",
    "DDI_Ref",
    "CLI_Ref",
    "Forward_Ref",
    "Contact_Ref",
    "Contact_Number_Ref",
    "Directory_Group_Ref",
    "Directory_Group_Number_Ref",
    "Allocation_Ref",
    "Phrase_Ref",
    "OOH_Ref",
    "OOHI_Ref",
    "Contact_Info_Ref",
    "Completion_Ref",
    "",
    "Contact_Item_Ref",
    "Dir_Region_Ref",
    "Dir_Branch_Ref",
    "Dir_Dept_Ref",
    "Contact_Icon_Ref",
    "Dir_DeptURL_Ref",
    "Contact_IconSet_Ref",
    "JobTitle_Ref",
    "OOH_Template_Ref",
    "OOH_Template_Item_Ref",
    "Ext_Source_Ref",
    "Ext_Rule_Ref",
    "Ext_Mapping_Ref",
    "Device_Ref",
    "Resource_Ref",
    "Notes_Keyword_Ref",
    "Skill_Template_Ref",
    "MessageGroup_Ref",
    "MessageGroupItem_Ref",
    "Presence_Status_Ref",
};

// The columns that hold each kind's references in the configuration database, by kind. A
// column may hold references of other kinds too: only values with the kind's prefix count.
struct HolderList {
    int kind;
    std::initializer_list<UniqueHolder> holders;
};
const HolderList kHolders[] = {
    {0, {{"Agent_Details", "Agent_Unique_Ref"}}},
    {1, {{"Skill_Details", "Skill_Unique_Ref"}}},
    {2, {{"Queue_Details", "Queue_Unique_Ref"}}},
    {3, {{"Queue_Filters", "Filter_Unique_Ref"}}},
    {6, {{"Queue_Filter_Items", "Filter_Item_Unique_Ref"}}},
    {7, {{"Reason_Codes", "Reason_Unique_Ref"}}},
    {8, {{"DDI_Numbers", "Unique_Ref_No"}}},
    {9, {{"CLI_Numbers", "Unique_Ref_No"}}},
    {11, {{"Contact_Header", "Contact_Unique_Ref"}}},
    {12, {{"Contact_Numbers", "Number_Unique_Ref"}}},
    {13, {{"Directory_Groups", "Directory_Group_Unique_Ref"}}},
    {14, {{"Directory_Group_Numbers", "Directory_Group_Number_Ref"}}},
    {15, {{"Directory_Group_Allocations", "Allocation_Unique_Ref"}}},
    {16, {{"Chat_Phrases", "Phrase_Unique_Ref"}}},
    {17, {{"Out_Of_Hours", "BH_Unique_Ref"}}},
    {18, {{"Out_Of_Hours_Details", "BHI_Unique_Ref"}}},
    {19, {{"Contact_Info", "Info_Unique_Ref"}}},
    {20, {{"Completion_Groups", "Completion_Unique_Ref"}}},
    {22, {{"Contact_Items", "Contact_Item_Ref"}}},
    {23, {{"Directory_Regions", "Dir_Region_Ref"}}},
    {24, {{"Directory_Branches", "Dir_Branch_Ref"}}},
    {25, {{"Directory_Depts", "Dir_Dept_Ref"}}},
    {26, {{"Environment_Properties", "Property_Unique"}}},
    {27, {{"Directory_Depts", "Dept_URL_Ref"}, {"Environment_Properties", "Property_Unique"}}},
    {28, {{"Environment_Properties", "Property_Unique"}}},
    {29, {{"Environment_Properties", "Property_Unique"}}},
    {30, {{"Out_Of_Hours_Templates", "BH_Template_Ref"}}},
    {31, {{"Out_Of_Hours_Template_Items", "Break_Template_Item_Ref"}}},
    {32, {{"Ext_Source_Header", "Source_Unique_Ref"}}},
    {33, {{"Ext_Source_Rule_Header", "Source_Rule_Unique_Ref"}}},
    {34, {{"Ext_Source_Mapping", "Source_Mapping_Unique_Ref"}}},
    {35, {{"Main_Device_Group_List", "Device_Unique_Ref"}}},
    {36, {{"Resource_Groups", "Resource_Group_Unique"}}},
    {37, {{"Notes_Keyword", "Notes_Unique_Ref"}}},
    {38, {{"Skill_Templates", "Skill_Template_Ref"}}},
    {39, {{"Message_Groups", "Message_Group_Unique"}}},
    {40, {{"Message_Group_Items", "Message_Item_Unique"}}},
    {41, {{"Presence_Status", "Presence_Status_Ref"}}},
};

// A column of the schema scripts, quoted. The scripts create their names unquoted, which
// PostgreSQL folds to lower case.
std::string quoteColumn(const platform::db::Connection& link, std::string_view name) {
    if (link.dbms() == platform::db::Dbms::PostgreSQL)
        return link.quoteIdentifier(platform::lowerCase(name));
    return link.quoteIdentifier(name);
}

} // namespace

void WriteOpLogLine(const std::string& line) {
    TAdminContext* context = currentAdminContext();
    if (context != nullptr && context->OpLog)
        context->OpLog->WriteEntry(line);
}

// ---- Environment and databases ----

TSQLEnvironment::TSQLEnvironment() {
    for (const char* name : {"QDX", "MITEL", "LOG"})
        Databases.push_back(std::make_unique<TSQLDatabase>(*this, name));
}

TSQLEnvironment::~TSQLEnvironment() = default;

TSQLDatabase* TSQLEnvironment::FindByDatabaseName(const std::string& name) const {
    TSQLDatabase* found = nullptr;
    for (const auto& d : Databases)
        if (d->DatabaseName == name)
            found = d.get();
    return found;
}

void TSQLEnvironment::SendMessage(const std::string& text, const std::string& tag, int32_t value) const {
    if (OnMessage)
        OnMessage(text, tag, value);
}

int32_t TSQLEnvironment::HandleError(const DbError& error) const {
    SendMessage(std::string("SQL Error: ") + error.what());
    const auto& records = error.diagnostics();
    for (size_t i = 0; i < records.size(); ++i) {
        const platform::db::Diagnostic& d = records[i];
        SendMessage("SQL SUB Error : " + std::to_string(i));
        SendMessage("SQL SUB Error : Message=" + d.message);
        SendMessage("SQL SUB Error : ErrorCode=" + std::to_string(d.nativeError));
        SendMessage("SQL SUB Error : Category=" + d.sqlstate.substr(0, 2));
        SendMessage("SQL SUB Error : NativeError=" + std::to_string(d.nativeError));
        SendMessage("SQL SUB Error : SubCode=" + d.sqlstate);
        SendMessage(std::string(36, '.'));
    }
    return records.empty() ? 0 : records.front().nativeError;
}

TSQLDatabase::TSQLDatabase(TSQLEnvironment& environment, std::string logicalName)
    : LogicalName(std::move(logicalName)), environment_(environment) {}

TSQLDatabase::~TSQLDatabase() {
    FreeAll();
}

TSQLConnection& TSQLDatabase::AddConnection() {
    connections_.push_back(std::make_unique<TSQLConnection>(*this));
    return *connections_.back();
}

void TSQLDatabase::RemoveConnection(TSQLConnection* connection) {
    const auto it = std::find_if(connections_.begin(), connections_.end(),
                                 [&](const auto& c) { return c.get() == connection; });
    if (it != connections_.end())
        connections_.erase(it);
}

void TSQLDatabase::FreeAll() {
    while (!connections_.empty())
        connections_.erase(connections_.begin());
}

// ---- Connections ----

TSQLConnection::TSQLConnection(TSQLDatabase& database) : database_(database), id_(nextConnectionId++) {}

TSQLConnection::~TSQLConnection() {
    link_.close();
}

bool TSQLConnection::Open() {
    if (link_.isOpen())
        return true;
    database_.RefusedFile.clear();
    try {
        link_ = platform::db::Connection::openDsn(database_.DSN, database_.UserName, database_.Password);
    } catch (const platform::db::DatabaseFileRefused& e) {
        database_.RefusedFile = e.diagnostics().front().message;
        Environment().HandleError(e);
    } catch (const DbError& e) {
        Environment().HandleError(e);
    }
    return link_.isOpen();
}

bool TSQLConnection::Close() {
    link_.close();
    return !link_.isOpen();
}

UniqueColumns UniqueNumberColumns(int kind) {
    if (kind < 0 || kind >= static_cast<int>(kCounterColumns.size()))
        return {};
    return {kCounterColumns[static_cast<size_t>(kind)], kPrefixColumns[static_cast<size_t>(kind)]};
}

std::string PadLeftWith(std::string_view text, size_t width, char fill) {
    if (text.size() >= width)
        return std::string(text);
    return std::string(width - text.size(), fill) + std::string(text);
}

std::vector<UniqueHolder> UniqueRefHolders(int kind) {
    for (const HolderList& h : kHolders)
        if (h.kind == kind)
            return {h.holders};
    return {};
}

int64_t ReservedUniqueCount(int kind) {
    switch (kind) {
    case 2: // the service queue
        return 1;
    case 30: // the built-in templates of the call and the web editors
        return 2;
    default:
        return 0;
    }
}

int64_t HighestHeldNumber(platform::db::Connection& config, int kind, const std::string& prefix) {
    int64_t highest = 0;
    for (const UniqueHolder& h : UniqueRefHolders(kind)) {
        const std::string c = quoteColumn(config, h.column);
        // The longest first and, among equally long ones, the highest text: the first whose rest
        // is all digits is the highest number the column holds.
        platform::db::Statement select(config, "SELECT " + c + " FROM " + quoteColumn(config, h.table) +
                                                   " WHERE " + c + " LIKE ? ORDER BY LENGTH(" + c +
                                                   ") DESC, " + c + " DESC");
        select.bind(1, Value(prefix + "%"));
        select.execute();
        while (select.next()) {
            const std::string ref = std::string(platform::trim(select.row().at(0).asText()));
            const std::string digits = ref.size() > prefix.size() ? ref.substr(prefix.size()) : std::string();
            if (digits.empty() || digits.size() > 18 ||
                !std::all_of(digits.begin(), digits.end(), [](char d) { return d >= '0' && d <= '9'; }))
                continue;
            highest = std::max<int64_t>(highest, std::stoll(digits));
            break;
        }
        select.closeCursor();
    }
    return highest;
}

void RaiseUniqueCounters(platform::db::Connection& config, platform::db::Connection& log) {
    platform::db::Transaction transaction(log);
    for (int kind = 0; kind < static_cast<int>(kCounterColumns.size()); ++kind) {
        const UniqueColumns columns = UniqueNumberColumns(kind);
        if (columns.counter.empty() || columns.counter == columns.prefix)
            continue;
        const std::string c = quoteColumn(log, columns.counter);
        platform::db::Statement select(log,
                                       "SELECT " + quoteColumn(log, columns.prefix) + " FROM Unique_Numbers");
        select.execute();
        const std::string prefix = select.next() ? select.row().at(0).asText() : std::string();
        select.closeCursor();
        const int64_t floor =
            std::max(ReservedUniqueCount(kind), prefix.empty() ? 0 : HighestHeldNumber(config, kind, prefix));
        log.execute("UPDATE Unique_Numbers SET " + c + " = ? WHERE " + c + " IS NULL OR " + c + " < ?",
                    {Value(floor), Value(floor)});
    }
    transaction.commit();
}

void TSQLConnection::AllocateUniqueRef(int kind, bool& Failed, std::string& Reference,
                                       const std::function<int64_t(const std::string& prefix)>& highestHeld) {
    assertMainThread();
    Environment().SendMessage("Retreiving Unique Number", kProgressTag);
    Failed = true;
    int64_t counter = -1;
    std::string prefix;
    const UniqueColumns columns = UniqueNumberColumns(kind);
    if (!columns.counter.empty()) {
        try {
            platform::db::Transaction transaction(link_);
            const std::string c = quoteColumn(link_, columns.counter);
            const std::string r = quoteColumn(link_, columns.prefix);
            // The update first: its row lock keeps another program from reading the same value.
            link_.execute("UPDATE Unique_Numbers SET " + c + " = " + c + " + 1");
            platform::db::Statement select(link_, "SELECT " + c + ", " + r + " FROM Unique_Numbers");
            select.execute();
            bool read = false;
            if (select.next()) {
                counter = select.row().at(0).asInteger();
                prefix = select.row().at(1).asText();
                read = true;
            }
            select.closeCursor();
            // A reference that is reserved or that a row already holds is passed over: the
            // counter moves past them, under the same lock.
            if (read) {
                int64_t floor = ReservedUniqueCount(kind);
                if (highestHeld)
                    floor = std::max(floor, highestHeld(prefix));
                if (counter <= floor) {
                    counter = floor + 1;
                    link_.execute("UPDATE Unique_Numbers SET " + c + " = ?", {Value(counter)});
                }
            }
            transaction.commit();
            Failed = false;
        } catch (const DbError& e) {
            Environment().HandleError(e);
            counter = -1;
        }
    }
    if (counter == -1) {
        Reference = kUniqueFailed;
        return;
    }
    const std::string digits = std::to_string(counter);
    Reference = prefix.empty() ? PadLeftWith(digits, 9, '0') : prefix + PadLeftWith(digits, 6, '0');
}

void TSQLConnection::ReadUniqueNumbers(bool& Failed) {
    RunTableLoader(
        *this, "Loading Unique_no Details", "SELECT * FROM Unique_Numbers", {},
        [](const platform::db::Row&) {}, Failed);
}

// ---- Conversions ----

std::string TextColumn(const Value& value, size_t width) {
    std::string text = value.asText();
    text.resize(std::min({text.size(), size_t{255}, width}));
    return text;
}

int32_t IntegerColumn(const Value& value) {
    return static_cast<int32_t>(value.asInteger());
}

bool FlagColumn(const Value& value) {
    return StrToBoolean(value.asText());
}

// ---- Loaders and writers ----

void RunTableLoader(TSQLConnection& connection, const std::string& progress, std::string_view select,
                    std::initializer_list<Value> params,
                    const std::function<void(const platform::db::Row&)>& onRow, bool& Failed) {
    assertMainThread();
    Failed = true;
    connection.Environment().SendMessage(progress, kProgressTag);
    try {
        platform::db::Statement query(connection.Link(), select);
        size_t position = 1;
        for (const Value& v : params)
            query.bind(position++, v);
        query.execute();
        while (query.next())
            onRow(query.row());
        Failed = false;
    } catch (const DbError& e) {
        connection.Environment().HandleError(e);
    }
}

std::string LogDateTime() {
    const platform::DateTimeParts p = platform::localParts(platform::wallNow());
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour,
                  p.minute, p.second);
    return text;
}

WriterScope::WriterScope(platform::db::Connection& link) {
    if (link.inTransaction())
        savepoint_.emplace(link);
    else
        transaction_.emplace(link);
}

void WriterScope::commit() {
    if (savepoint_)
        savepoint_->release();
    else
        transaction_->commit();
}

std::string WriterDoneLine(const std::string& routine, bool joined) {
    return routine + "() : " + (joined ? "Written in the save's transaction. " : "") + "Date/Time(" +
           LogDateTime() + ")";
}

namespace {

// The DELETE and the rows of a writer, on a link inside a transaction or savepoint.
void writeRows(platform::db::Connection& link, const TableWrite& write) {
    if (write.deleteRows) {
        write.deleteRows(link);
    } else if (!write.deleteSql.empty()) {
        platform::db::Statement remove(link, write.deleteSql);
        for (size_t i = 0; i < write.deleteParams.size(); ++i)
            remove.bind(i + 1, write.deleteParams[i]);
        remove.execute();
    }
    platform::db::BatchInsert insert(link, write.insertInto, write.columns);
    for (const std::vector<Value>& row : write.rows)
        insert.add(row);
    insert.finish();
    for (const TableWrite& next : write.more)
        writeRows(link, next);
}

// Runs `work` and writes the writer's line: "<routine>() : <done>Date/Time(...)" on success.
void runWriter(TSQLConnection& connection, const TableWrite& write, const char* done, bool& Failed,
               const std::function<void(platform::db::Connection&)>& work) {
    assertMainThread();
    Failed = true;
    if (!write.progress.empty())
        connection.Environment().SendMessage(write.progress, kProgressTag);
    std::string failure;
    try {
        work(connection.Link());
        Failed = false;
        WriteOpLogLine(write.routine + "() : " + done + "Date/Time(" + LogDateTime() + ")");
        return;
    } catch (const DbError& e) {
        connection.Environment().HandleError(e);
        failure = "EDBEngineError";
    } catch (const std::exception& e) {
        failure = platform::logEscape(e.what());
    }
    WriteOpLogLine(write.routine + "() : Exception : " + failure + ". Date/Time(" + LogDateTime() + ")");
}

} // namespace

void RunTableWriter(TSQLConnection& connection, const TableWrite& write, bool& Failed) {
    const bool joined = connection.Link().inTransaction();
    runWriter(connection, write, joined ? "Written in the save's transaction. " : "", Failed,
              [&](platform::db::Connection& link) {
                  WriterScope scope(link);
                  writeRows(link, write);
                  scope.commit();
              });
}

void RunTableWriter(TSQLConnection& connection, platform::db::Transaction& transaction,
                    const TableWrite& write, bool& Failed) {
    (void)transaction; // the caller's to end; the savepoint refuses a link that has none
    // Not saved yet: the line says so, and the owner of the transaction logs how the save ends.
    runWriter(connection, write, "Written in the save's transaction. ", Failed,
              [&](platform::db::Connection& link) {
                  platform::db::Savepoint savepoint(link);
                  writeRows(link, write);
                  savepoint.release();
              });
}

} // namespace admin
