/*
 * Loads and saves the reason codes, filters, breaks, overflows, in-queue messages, templates and
 * completion groups of a configuration graph. RuleTables points at the lists of whichever graph it
 * was made from, so one set of functions serves five kinds of graph. Each table has a column list
 * that names its columns and moves values between row and record; readers fill records through it
 * and writers build their rows from it. Child rows are handed to parents already in memory, so
 * filters, break entries, templates, groups and codes must be loaded before what hangs on them.
 * The writers that take a transaction leave it to the caller, who also has to keep the order that
 * their DELETEs require.
 */
#include "admin/tables/queue_rule_tables.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <utility>

#include "admin/base/gen_proc.h"
#include "platform/text.h"
#include "table_columns.h"

namespace admin {

using Kind = GraphTables::Kind;

// Holds pointers into the graph and copies nothing, so the graph must outlive it; passing it by
// value is cheap and still changes the graph's own lists. Of the constructors this one sets the
// most lists, and it alone sets the completion codes and groups. TemplateType picks the template
// rows the graph works on.
RuleTables::RuleTables(TQDXStaticDetails& g)
    : kind(Kind::Full), DefaultDetails(&g.DefaultDetails), Queues(&g.Queues), Agents(&g.Agents),
      ANRReasonCodes(&g.ANRReasonCodes), QFLReasonCodes(&g.QFLReasonCodes), AETReasonCodes(&g.AETReasonCodes),
      CETReasonCodes(&g.CETReasonCodes), CLTReasonCodes(&g.CLTReasonCodes),
      BreakReasonCodes(&g.BreakReasonCodes), CompletionCodes(&g.CompletionCodes),
      CompletionGroups(&g.CompletionGroups), BreakHoursTemplates(&g.BreakHoursTemplates),
      SkillTemplates(&g.SkillTemplates), TemplateType("CALL") {}
// Works on the DATA templates, so saving them leaves the CALL rows of the same tables alone.
RuleTables::RuleTables(TWebStaticDetails& g)
    : kind(Kind::Web), DefaultDetails(&g.DefaultDetails), Queues(&g.Queues), Agents(&g.Agents),
      QFLReasonCodes(&g.QFLReasonCodes), BreakReasonCodes(&g.BreakReasonCodes),
      BreakHoursTemplates(&g.BreakHoursTemplates), SkillTemplates(&g.SkillTemplates), TemplateType("DATA") {}
// The one kind with in-queue messages. It sets no template lists, and the template functions
// return early on a null list.
RuleTables::RuleTables(TSQRStaticDetails& g)
    : kind(Kind::Voice), DefaultDetails(&g.DefaultDetails), Queues(&g.Queues), Agents(&g.Agents),
      QFLReasonCodes(&g.QFLReasonCodes), BreakReasonCodes(&g.BreakReasonCodes),
      InQueueMessages(&g.InQueueMessages) {}
// Has queues, users and QFL codes only, and is the kind that takesBreaks refuses.
RuleTables::RuleTables(TAQStaticDetails& g)
    : kind(Kind::AppQueue), DefaultDetails(&g.DefaultDetails), Queues(&g.Queues), Agents(&g.Agents),
      QFLReasonCodes(&g.QFLReasonCodes) {}
// Shares the CALL templates with the full graph: both read, delete and write the same template
// rows.
RuleTables::RuleTables(TCnslStaticDetails& g)
    : kind(Kind::Console), DefaultDetails(&g.DefaultDetails), Queues(&g.Queues), Agents(&g.Agents),
      QFLReasonCodes(&g.QFLReasonCodes), BreakReasonCodes(&g.BreakReasonCodes),
      BreakHoursTemplates(&g.BreakHoursTemplates), SkillTemplates(&g.SkillTemplates), TemplateType("CALL") {}

namespace {

using namespace table_columns;

// Runs `select` once and hands each row to every owner whose key, as stored, equals the row's
// `keyColumn`; a row without a key goes to none, as an equality test would have it.
template <class Owner>
void loadByOwner(TSQLConnection& connection, const std::string& progress, std::string_view select,
                 std::initializer_list<Value> params, const std::string& keyColumn,
                 const std::vector<std::pair<std::string, Owner*>>& owners,
                 const std::function<void(Owner&, const Row&)>& onRow, bool& Failed) {
    // Indexing the owners by key lets one run of the statement serve them all, instead of one
    // query per owner. With owners 10 and 20, a row keyed 10 goes to the first, while a row keyed
    // 30 finds nobody and is dropped. Keys are compared as exact text, so the caller must build
    // them the way the column stores them.
    std::unordered_multimap<std::string, Owner*> byKey;
    for (const auto& [key, owner] : owners)
        byKey.emplace(key, owner);
    // An owner listed twice takes the rows twice, as two runs of the statement would give.
    RunTableLoader(
        connection, progress, select, params,
        [&](const Row& row) {
            // Tested before it is turned into text, so a null key cannot be taken for an empty one
            // and reach an owner whose reference is blank.
            const Value& key = row[keyColumn];
            if (key.isNull())
                return;
            for (auto [it, end] = byKey.equal_range(key.asText()); it != end; ++it)
                onRow(*it->second, row);
        },
        Failed);
}

// The write of `table` with `columns` whose rows the caller adds; no DELETE unless given.
template <class R>
TableWrite ruleWrite(std::string routine, std::string progress, const std::string& table,
                     const std::vector<Column<R>>& columns, std::string deleteSql = {},
                     std::vector<Value> deleteParams = {}) {
    // Takes the column list that the loader reads with, so a column added there is both read and
    // written.
    TableWrite write = tableWrite(std::move(routine), std::move(progress), table, columns);
    write.deleteSql = std::move(deleteSql);
    write.deleteParams = std::move(deleteParams);
    return write;
}

// Deletes the rows of `table` whose `key` is not one of `kept`; rows without a key stay.
void deleteAllBut(platform::db::Connection& link, const std::string& table, const std::string& key,
                  const std::set<std::string>& kept) {
    // Collects the keys first and deletes afterwards, one DELETE per distinct key: with 1, 2 and 3
    // in the table and 2 kept, 1 and 3 are removed. `table` and `key` become part of the SQL text,
    // so they must be names fixed in the code; the key values travel as parameters.
    std::vector<std::string> gone;
    platform::db::Statement keys(link, "SELECT DISTINCT " + key + " FROM " + table + " WHERE " + key +
                                           " IS NOT NULL");
    keys.execute();
    // The key is moved into `gone` only after it has been looked up in `kept`.
    while (keys.next())
        if (std::string k = keys.row().at(0).asText(); kept.count(k) == 0)
            gone.push_back(std::move(k));
    // Nothing to remove, so no DELETE is prepared.
    if (gone.empty())
        return;
    // Prepared once and bound again for each key.
    platform::db::Statement remove(link, "DELETE FROM " + table + " WHERE " + key + " = ?");
    for (const std::string& k : gone) {
        remove.bind(1, Value(k));
        remove.execute();
    }
}

// ---- Reason codes ----

using RC = TQDXReasonCodeDetails;

// The code as the loader reads it: cut to its width, upper-cased.
Column<RC> codeColumn() {
    // Cut to 5 first and upper-cased after: "abcdefg" becomes "ABCDE". Writing does neither, so a
    // code changed in memory is saved as it stands.
    return {"Reason_Code", [](RC& r, const Value& v) { r.Code = platform::upperCase(TextColumn(v, 5)); },
            [](const RC& r) { return Value(r.Code); }};
}

// In the writer's order; Reason_Type is written from the record and set by the loader.
const std::vector<Column<RC>>& reasonColumns() {
    // Built on first use and shared afterwards. The empty setter of Reason_Type keeps the column
    // in the INSERT while the loader supplies the type it asked for.
    static const std::vector<Column<RC>> columns{
        text("Reason_Unique_Ref", &RC::UniqueRef, 9),
        {"Reason_Type", [](RC&, const Value&) {}, [](const RC& r) { return Value(r.ReasonType); }},
        codeColumn(),
        text("Reason_Description", &RC::Description, 50),
        text("Reason_Permanent", &RC::Permanent, 1),
    };
    return columns;
}

void readReasonCodes(TSQLConnection& connection, TQDXReasonCodeList* list, const char* type,
                     const std::string& progress, bool& Failed) {
    // Set before the test, so a graph without this list reports failure instead of an empty load.
    Failed = true;
    if (list == nullptr)
        return;
    // The records are gathered here and handed to the list in one call after the statement has
    // run.
    std::vector<std::pair<std::string, std::unique_ptr<RC>>> read;
    RunTableLoader(
        connection, progress, "select * from Reason_Codes where Reason_Type = ?", {Value(type)},
        [&](const Row& row) {
            auto code = std::make_unique<RC>();
            readColumns(*code, row, reasonColumns());
            // Filled from the argument because reasonColumns ignores the column when reading;
            // without it the type would be written back blank.
            code->ReasonType = type;
            // A copy, as the record keeps its own reference and is itself moved into the list.
            std::string key = code->UniqueRef;
            read.emplace_back(std::move(key), std::move(code));
        },
        Failed);
    // The rows taken before a failure stay taken.
    list->AddAllKeyed(std::move(read));
}

// Replaces the rows of one type. The table holds the codes of the other types and the completion
// codes too, so the DELETE must name the type. Each row is written with the ReasonType of its
// record: a record added in memory needs the same type as `type`, or its row would escape the
// DELETE of the next save.
void writeReasonCodes(TSQLConnection& connection, const TQDXReasonCodeList* list, const char* type,
                      std::string routine, std::string progress, bool& Failed) {
    Failed = true;
    if (list == nullptr)
        return;
    TableWrite write = ruleWrite(std::move(routine), std::move(progress), "REASON_CODES", reasonColumns(),
                                 "DELETE FROM REASON_CODES WHERE REASON_TYPE = ?", {Value(type)});
    for (int i = 0; i < list->Count(); ++i)
        write.rows.push_back(columnValues(*list->Items(i), reasonColumns()));
    // Called without a transaction of the caller's, unlike the filter and template writers.
    RunTableWriter(connection, write, Failed);
}

} // namespace

// Only the full graph points at such a list; with a null list the call returns with Failed true.
void ReadANRdyEvents(TSQLConnection& connection, RuleTables graph, bool& Failed) {
    readReasonCodes(connection, graph.ANRReasonCodes, "ANR",
                    "Loading Reason codes for Agent NotReady events ", Failed);
}

// Every kind of graph has QFL codes, so this one serves all five.
void ReadQFLEvents(TSQLConnection& connection, RuleTables graph, bool& Failed) {
    readReasonCodes(connection, graph.QFLReasonCodes, "QFL", "Loading Reason codes for QFL events ", Failed);
}

void ReadAgentEvents(TSQLConnection& connection, RuleTables graph, bool& Failed) {
    readReasonCodes(connection, graph.AETReasonCodes, "AET", "Loading Reason codes for Agent events ",
                    Failed);
}

void ReadCallEvents(TSQLConnection& connection, RuleTables graph, bool& Failed) {
    readReasonCodes(connection, graph.CETReasonCodes, "CET", "Loading Reason codes for Call events ", Failed);
}

void ReadCLTReasonCodes(TSQLConnection& connection, RuleTables graph, bool& Failed) {
    readReasonCodes(connection, graph.CLTReasonCodes, "CLT", "Loading CLT Reason codes", Failed);
}

// The break reasons are stored under the type OOT, the one WriteBReasonEvents deletes and writes.
void ReadBReasonEvents(TSQLConnection& connection, RuleTables graph, bool& Failed) {
    readReasonCodes(connection, graph.BreakReasonCodes, "OOT",
                    "Loading Reason codes for Break Reason events ", Failed);
}

void WriteANRdyEvents(TSQLConnection& connection, RuleTables graph, bool& Failed) {
    writeReasonCodes(connection, graph.ANRReasonCodes, "ANR", "WriteANRdyEvents",
                     "Writing Reason codes for Agent NotReady events ", Failed);
}

// Must use the same type as ReadBReasonEvents, otherwise the save would replace rows that were not
// loaded.
void WriteBReasonEvents(TSQLConnection& connection, RuleTables graph, bool& Failed) {
    writeReasonCodes(connection, graph.BreakReasonCodes, "OOT", "WriteBReasonEvents",
                     "Writing Reason codes for Break events ", Failed);
}

// ---- Filters ----

namespace {

using QF = TQDXQueueFilter;
using FI = TQDXQueueFilterItem;

// Filter_Seq is the second of the columns after Queue_Unique_Ref and Filter_Unique_Ref.
constexpr size_t kFilterSeqColumn = 2;
// The order matters beyond the INSERT: writeFilters overwrites the value at kFilterSeqColumn, so
// moving a column means changing that constant. Queue_Unique_Ref holds a user's reference where a
// user owns the filter, which is why the field is OwnerRef.
const std::vector<Column<QF>>& filterColumns() {
    static const std::vector<Column<QF>> columns{
        text("Queue_Unique_Ref", &QF::OwnerRef, 9), text("Filter_Unique_Ref", &QF::FilterRef, 9),
        integer("Filter_Seq", &QF::FilterSeq),      text("Filter_Type", &QF::FilterType, 5),
        text("Filter_Desc", &QF::FilterDesc, 50),   text("Filter_Process_Type", &QF::ProcessType, 5),
    };
    return columns;
}

// Positions in itemColumns counted from 0: the item reference is 0, the filter reference 1, the
// route tag 2, Item_Seq 3, the data 4 and Filter_Priority 5. A column inserted before them shifts
// both.
constexpr size_t kItemSeqColumn = 3, kItemPriorityColumn = 5;
// Salutation is the one text here that is trimmed and given no width; the others are cut to the
// widths listed.
const std::vector<Column<FI>>& itemColumns() {
    static const std::vector<Column<FI>> columns{
        text("Filter_Item_Unique_Ref", &FI::ItemRef, 9),
        text("Filter_Unique_Ref", &FI::FilterRef, 9),
        text("Route_Tag", &FI::RouteTag, 30),
        integer("Item_Seq", &FI::ItemSeq),
        text("Filter_Data", &FI::FilterData, 40),
        integer("Filter_Priority", &FI::Priority),
        text("Resource_Group_Unique", &FI::ResourceGroupRef, 9),
        text("Data_Content", &FI::DataContent, 255),
        trimmedText("Salutation", &FI::Salutation),
    };
    return columns;
}

// The filters of the owners, found by `refOf` (the queue's or user's reference).
template <class Owners, class RefOf>
void readFilters(TSQLConnection& connection, const std::string& progress, const Owners& owners, RefOf refOf,
                 bool& Failed) {
    // Pairs each owner's reference with its filter list. Queues and users share Queue_Filters, so
    // the statement also brings the rows of the other sort; they match no reference here and are
    // dropped. Rows are appended and the lists are not emptied first.
    std::vector<std::pair<std::string, TQDXQueueFiltersList*>> byRef;
    for (const auto& owner : owners)
        byRef.emplace_back(refOf(*owner), owner->Filters.get());
    loadByOwner<TQDXQueueFiltersList>(
        connection, progress, "select * from Queue_Filters", {}, "Queue_Unique_Ref", byRef,
        [](TQDXQueueFiltersList& filters, const Row& row) {
            auto filter = std::make_unique<QF>();
            readColumns(*filter, row, filterColumns());
            filters.Add(std::move(filter));
        },
        Failed);
}

template <class Owners>
void readFilterItems(TSQLConnection& connection, const std::string& progress, Owners& owners, bool& Failed) {
    // Built from the filters in memory, so the filters must have been read first: with none
    // loaded, every item row is dropped without an error.
    std::vector<std::pair<std::string, QF*>> byRef;
    for (const auto& owner : owners)
        for (const auto& filter : *owner->Filters)
            byRef.emplace_back(filter->FilterRef, filter.get());
    loadByOwner<QF>(
        connection, progress, "select * from Queue_Filter_Items", {}, "Filter_Unique_Ref", byRef,
        [](QF& filter, const Row& row) {
            // The item is given its filter at birth; FindFilterByItemRef returns that pointer, so
            // the filter has to stay where it is while its items exist.
            auto item = std::make_unique<FI>(&filter);
            readColumns(*item, row, itemColumns());
            filter.Items.Add(std::move(item));
        },
        Failed);
}

template <class Owners>
void writeFilters(TSQLConnection& connection, platform::db::Transaction& transaction, TableWrite write,
                  const Owners& owners, bool& Failed) {
    // Adds one row per filter to `write` and runs it in the caller's transaction. The DELETE, if
    // there is one, comes ready-made in `write`.
    for (const auto& owner : owners)
        for (int i = 0; i < owner->Filters->Count(); ++i) {
            std::vector<Value> row = columnValues(*owner->Filters->Items(i), filterColumns());
            // The position in the list replaces the stored number, so each owner's filters are
            // saved as 0, 1, 2 without gaps after a deletion or a move. The record in memory keeps
            // its old FilterSeq.
            row[kFilterSeqColumn] = Value(i);
            write.rows.push_back(std::move(row));
        }
    RunTableWriter(connection, transaction, write, Failed);
}

// A priority from 1 to the default filter priority is kept; any other becomes the default.
int32_t limitedPriority(int32_t priority, int32_t defaultPriority) {
    // With a default of 5, priorities 1 to 5 stay, while 0, -2 and 9 become 5. With a default
    // below 1 no priority passes, and all of them become that default.
    return priority >= 1 && priority <= defaultPriority ? priority : defaultPriority;
}

template <class Owners>
void writeFilterItems(TSQLConnection& connection, platform::db::Transaction& transaction, TableWrite write,
                      const Owners& owners, int32_t defaultPriority, bool& Failed) {
    // Walks owners, filters and items, and runs one write for all the rows together.
    for (const auto& owner : owners)
        for (const auto& filter : *owner->Filters)
            for (int j = 0; j < filter->Items.Count(); ++j) {
                const FI& item = *filter->Items.Items(j);
                std::vector<Value> row = columnValues(item, itemColumns());
                // Counts from 0 again in each filter, following the order of the list.
                row[kItemSeqColumn] = Value(j);
                // The limit is applied to the row only; the item in memory keeps the priority it
                // had.
                row[kItemPriorityColumn] = Value(limitedPriority(item.Priority, defaultPriority));
                write.rows.push_back(std::move(row));
            }
    RunTableWriter(connection, transaction, write, Failed);
}

} // namespace

// Fills the queues' filters; ReadFilterItemDetails depends on them.
void ReadFilterDetails(TSQLConnection& connection, RuleTables graph, bool& Failed) {
    readFilters(
        connection, "Loading the Filterdetails", *graph.Queues,
        [](const TQDXQueueDetails& q) { return q.QueueRef; }, Failed);
}

void ReadFilterItemDetails(TSQLConnection& connection, RuleTables graph, bool& Failed) {
    readFilterItems(connection, "Loading Filter item Details ", *graph.Queues, Failed);
}

// Reads the same table as ReadFilterDetails but matches on the user's reference.
void ReadAgentFilterDetails(TSQLConnection& connection, RuleTables graph, bool& Failed) {
    readFilters(
        connection, "Loading the Agent Filterdetails", *graph.Agents,
        [](const TQDXAgentDetails& a) { return a.AgentRef; }, Failed);
}

void ReadAgentFilterItemDetails(TSQLConnection& connection, RuleTables graph, bool& Failed) {
    readFilterItems(connection, "Loading Agent Filter item Details ", *graph.Agents, Failed);
}

// The DELETE has no condition and so removes the users' filters as well. WriteAgentFilterDetails
// has to follow in the same transaction to put them back, and must not come first, or its rows
// would be deleted here.
void WriteFilterDetails(TSQLConnection& connection, platform::db::Transaction& transaction, RuleTables graph,
                        bool& Failed) {
    writeFilters(connection, transaction,
                 ruleWrite("WriteFilterDetails", "Writing the Filterdetails", "QUEUE_FILTERS",
                           filterColumns(), "DELETE FROM QUEUE_FILTERS"),
                 *graph.Queues, Failed);
}

// Empties the whole item table, the users' items included, so WriteAgentFilterItemDetails has to
// come after it. Priorities are limited by the graph's default filter priority.
void WriteFilterItemDetails(TSQLConnection& connection, platform::db::Transaction& transaction,
                            RuleTables graph, bool& Failed) {
    writeFilterItems(connection, transaction,
                     ruleWrite("WriteFilterItemDetails", "Writing the Filterdetails", "QUEUE_FILTER_ITEMS",
                               itemColumns(), "DELETE FROM QUEUE_FILTER_ITEMS"),
                     *graph.Queues, graph.DefaultDetails->Default_Filter_Priority, Failed);
}

// Has no DELETE because WriteFilterDetails has emptied the table already. Run without it, this
// would insert the users' filters beside the rows still there.
void WriteAgentFilterDetails(TSQLConnection& connection, platform::db::Transaction& transaction,
                             RuleTables graph, bool& Failed) {
    writeFilters(
        connection, transaction,
        ruleWrite("WriteAgentFilterDetails", "Writing the Filterdetails", "QUEUE_FILTERS", filterColumns()),
        *graph.Agents, Failed);
}

// Adds to the table that WriteFilterItemDetails has emptied, under the same rule of order as the
// filters.
void WriteAgentFilterItemDetails(TSQLConnection& connection, platform::db::Transaction& transaction,
                                 RuleTables graph, bool& Failed) {
    writeFilterItems(connection, transaction,
                     ruleWrite("WriteAgentFilterItemDetails", "writing the agent Filterdetails",
                               "QUEUE_FILTER_ITEMS", itemColumns()),
                     *graph.Agents, graph.DefaultDetails->Default_Filter_Priority, Failed);
}

// ---- Business hours and breaks ----

namespace {

using OH = TQDXOutOfHour;
using OD = TQDXOutOfHourDetails;

// BH_Unique_Ref is what the breaks refer to, Queue_Unique_Ref what ties the entry to its queue.
const std::vector<Column<OH>>& outOfHourColumns() {
    static const std::vector<Column<OH>> columns{
        text("BH_Unique_Ref", &OH::BHRef, 9), text("Queue_Unique_Ref", &OH::QueueRef, 9),
        text("Type", &OH::EntryType, 5),      integer("Day_Type", &OH::DayType),
        text("Day_Desc", &OH::DayDesc, 40),   dateTime("Date_Time", &OH::DateTime),
    };
    return columns;
}

// BHRef points to the entry a break belongs to; BHIRef is a reference of the break itself.
const std::vector<Column<OD>>& breakColumns() {
    static const std::vector<Column<OD>> columns{
        text("BH_Unique_Ref", &OD::BHRef, 9),
        text("BHI_Unique_Ref", &OD::BHIRef, 9),
        text("Reason_Unique_Ref", &OD::ReasonRef, 9),
        dateTime("Break_Date", &OD::BreakDate),
        dateTime("From_Time", &OD::FromTime),
        dateTime("To_Time", &OD::ToTime),
        text("Destination_Type", &OD::DestinationType, 5),
        text("Destination", &OD::Destination, 40),
    };
    return columns;
}

// Of the five kinds built above, only AppQueue is left out.
bool takesBreaks(Kind kind) {
    return kind == Kind::Full || kind == Kind::Web || kind == Kind::Console || kind == Kind::Voice;
}

// The queue types whose entries and breaks are written, compared exactly.
bool breakCapable(const TQDXQueueDetails& queue) {
    for (const char* type : {"ACDQ", "AUTO", "INTRQ", "CONDQ", "CNSLQ"})
        if (queue.QueueType == type)
            return true;
    return false;
}

} // namespace

void ReadOutOfHour(TSQLConnection& connection, RuleTables graph, bool& Failed) {
    // A kind without breaks has nothing to load, which counts as success here; loadByOwner sets
    // the flag for the others.
    Failed = false;
    if (!takesBreaks(graph.kind))
        return;
    // Covers queues of every type, also those whose entries WriteOutOfHour leaves alone; that
    // writer relies on this to know what to keep.
    std::vector<std::pair<std::string, TQDXQueueDetails*>> byRef;
    for (const auto& queue : *graph.Queues)
        byRef.emplace_back(queue->QueueRef, queue.get());
    loadByOwner<TQDXQueueDetails>(
        connection, "Loading OutOfHourd Details", "select * from Out_Of_Hours", {}, "Queue_Unique_Ref", byRef,
        [](TQDXQueueDetails& queue, const Row& row) {
            auto entry = std::make_unique<OH>();
            readColumns(*entry, row, outOfHourColumns());
            queue.BreakHours->Add(std::move(entry));
        },
        Failed);
}

void ReadOutOfHourDetails(TSQLConnection& connection, RuleTables graph, bool& Failed) {
    Failed = false;
    if (!takesBreaks(graph.kind))
        return;
    // Taken from the entries that ReadOutOfHour has added, so that must run first. The table
    // carries no queue reference, only that of the entry.
    std::vector<std::pair<std::string, OH*>> byRef;
    for (const auto& queue : *graph.Queues)
        for (const auto& entry : *queue->BreakHours)
            byRef.emplace_back(entry->BHRef, entry.get());
    loadByOwner<OH>(
        connection, "Loading OutOfHourd Details", "select * from Out_Of_Hours_Details", {}, "BH_Unique_Ref",
        byRef,
        [](OH& entry, const Row& row) {
            auto item = std::make_unique<OD>();
            readColumns(*item, row, breakColumns());
            entry.Details.Add(std::move(item));
        },
        Failed);
}

void WriteOutOfHour(TSQLConnection& connection, platform::db::Transaction& transaction, RuleTables graph,
                    bool& Failed) {
    // Unlike in the reader, a kind without breaks leaves with Failed true and the table untouched.
    Failed = true;
    if (!takesBreaks(graph.kind))
        return;
    TableWrite write =
        ruleWrite("WriteOutOfHour", "Writing Out Of Hours Details", "OUT_OF_HOURS", outOfHourColumns());
    // The rows of the queues that are not written were loaded into them and stay.
    std::set<std::string> kept;
    for (const auto& queue : *graph.Queues) {
        if (!breakCapable(*queue)) {
            // Spares the rows of this queue from the DELETE. If queue 7 is of another type, its
            // reference goes into `kept` and its rows survive, though none is written. A queue
            // that is no longer in the graph is not in `kept`, so its rows go.
            kept.insert(queue->QueueRef);
            continue;
        }
        for (const auto& entry : *queue->BreakHours)
            write.rows.push_back(columnValues(*entry, outOfHourColumns()));
    }
    // Replaces the fixed DELETE, because what is spared depends on the queues. It holds `kept` by
    // reference, so the write has to run before this function returns, as it does below.
    write.deleteRows = [&kept](platform::db::Connection& link) {
        deleteAllBut(link, "Out_Of_Hours", "Queue_Unique_Ref", kept);
    };
    RunTableWriter(connection, transaction, write, Failed);
}

void WriteOutOfHourDetails(TSQLConnection& connection, platform::db::Transaction& transaction,
                           RuleTables graph, bool& Failed) {
    Failed = true;
    if (!takesBreaks(graph.kind))
        return;
    TableWrite write = ruleWrite("WriteOutOfHourDetails", "Writing Out Of Hours Break Details",
                                 "OUT_OF_HOURS_DETAILS", breakColumns());
    // Holds entry references here, not queue references, as those are the only link the breaks
    // table has.
    std::set<std::string> kept;
    for (const auto& queue : *graph.Queues)
        for (const auto& entry : *queue->BreakHours) {
            // Tested per entry, since each spared entry must put in its own reference. An entry
            // that was not loaded would not be spared, so the entries have to be in memory before
            // the save.
            if (!breakCapable(*queue)) {
                kept.insert(entry->BHRef);
                continue;
            }
            for (const auto& item : entry->Details)
                write.rows.push_back(columnValues(*item, breakColumns()));
        }
    // Removes the breaks of each entry outside `kept`; the rows gathered above take their place.
    write.deleteRows = [&kept](platform::db::Connection& link) {
        deleteAllBut(link, "Out_Of_Hours_Details", "BH_Unique_Ref", kept);
    };
    RunTableWriter(connection, transaction, write, Failed);
}

// ---- Overflows and in-queue messages ----

namespace {

using OF = TQDXQueueOverflowDetails;
using SQ = TSQRDetails;

// Overflow_Type is also what the reader and the writer use to keep the Night Service rows out.
const std::vector<Column<OF>>& overflowColumns() {
    static const std::vector<Column<OF>> columns{
        text("Queue_Unique_Ref", &OF::QueueRef, 9),
        text("Overflow_Type", &OF::OverflowType, 5),
        text("Queue_Code_Idx", &OF::QueueCodeIdx, 14),
        text("Overflow_Destination_Type", &OF::DestinationType, 5),
        text("Overflow_Destination", &OF::Destination, 40),
        integer("Overflow_Data", &OF::OverflowData),
    };
    return columns;
}

// Message_Type is a code in the table and a number in the record, converted on the way in and out.
// FindMessageByTypeCode converts with the same function, so its numbers agree with the loaded
// ones.
const std::vector<Column<SQ>>& messageColumns() {
    static const std::vector<Column<SQ>> columns{
        text("Queue_Unique_Ref", &SQ::QueueRef, 9),
        {"Message_Type", [](SQ& m, const Value& v) { m.MessageType = CodeToMessageType(v.asText()); },
         [](const SQ& m) { return Value(MessageTypeToCode(m.MessageType)); }},
        text("Message_Unique_Ref", &SQ::MessageRef, 9),
        text("Message_Description", &SQ::Description, 50),
        integer("Play_Interval", &SQ::PlayInterval),
    };
    return columns;
}

} // namespace

void ReadQueueOverflowDetails(TSQLConnection& connection, RuleTables graph, bool& Failed) {
    // The overflows hang directly on the queues, so only the queues need to be loaded before this.
    std::vector<std::pair<std::string, TQDXQueueDetails*>> byRef;
    for (const auto& queue : *graph.Queues)
        byRef.emplace_back(queue->QueueRef, queue.get());
    loadByOwner<TQDXQueueDetails>(
        connection, "Loading the Queue Overflow details",
        "select * from Queue_Overflow_Details where Overflow_Type <> ?", {Value(kNightServiceOverflow)},
        "Queue_Unique_Ref", byRef,
        [](TQDXQueueDetails& queue, const Row& row) {
            // Made anew for each row and appended, so a queue may hold several overflows.
            auto entry = std::make_unique<OF>();
            readColumns(*entry, row, overflowColumns());
            queue.Overflows->Add(std::move(entry));
        },
        Failed);
}

void WriteQueueOverflowDetails(TSQLConnection& connection, RuleTables graph, bool& Failed) {
    // Deletes exactly what the loader reads, so the Night Service rows survive.
    TableWrite write =
        ruleWrite("WriteQueueOverflowDetails", "Writing the Queue Overflow Details", "QUEUE_OVERFLOW_DETAILS",
                  overflowColumns(), "DELETE FROM QUEUE_OVERFLOW_DETAILS WHERE Overflow_Type <> ?",
                  {Value(kNightServiceOverflow)});
    // Queues of every type are written, as the DELETE takes the rows of them all.
    for (const auto& queue : *graph.Queues)
        for (const auto& entry : *queue->Overflows)
            write.rows.push_back(columnValues(*entry, overflowColumns()));
    RunTableWriter(connection, write, Failed);
}

void ReadSQRDetails(TSQLConnection& connection, RuleTables graph, bool& Failed) {
    // Only the voice graph points at in-queue messages; with a null list the load is reported as
    // failed.
    Failed = true;
    if (graph.InQueueMessages == nullptr)
        return;
    // The messages form one flat list that carries QueueRef, so no owner has to be found for a
    // row.
    loadList<SQ>(connection, "Loading In Queue Message Details", "select * from Queue_Messages",
                 *graph.InQueueMessages, messageColumns(), Failed);
}

// The DELETE is unconditional, so the list in memory must be complete when it is saved.
void WriteSQRDetails(TSQLConnection& connection, RuleTables graph, bool& Failed) {
    Failed = true;
    if (graph.InQueueMessages == nullptr)
        return;
    writeList(connection,
              ruleWrite("WriteSQRDetails", "Writing In Queue Message Details", "QUEUE_MESSAGES",
                        messageColumns(), "DELETE FROM QUEUE_MESSAGES"),
              *graph.InQueueMessages, messageColumns(), Failed);
}

// ---- Break-hours templates ----

namespace {

using BT = TBreakHoursTemplate;
using BI = TBreakHoursTemplateItem;

// The reference a template or item row is listed under: trimmed, cut to 9.
std::string listedRef(const Value& v) {
    // Trims before cutting: from two blanks followed by "123456789" this gives all nine digits,
    // while cutting first would leave "  1234567" and lose the last two. The inner text is wrapped
    // in a Value again because TextColumn takes one.
    return TextColumn(Value(std::string(TrimText(TextColumn(v, kWhole)))), 9);
}

// Default_Template is a yes/no text in the table and a bool in the record, so it needs its own
// pair of conversions.
const std::vector<Column<BT>>& templateColumns() {
    static const std::vector<Column<BT>> columns{
        trimmedText("BH_Template_Ref", &BT::TemplateRef, 9),
        trimmedText("BH_Template_Desc", &BT::Description, 50),
        trimmedText("BH_Template_Type", &BT::TemplateType, 4),
        {"Default_Template",
         [](BT& t, const Value& v) { t.IsDefault = ReturnYESNOAsBool(TrimText(v.asText())); },
         [](const BT& t) { return Value(BoolToYN(t.IsDefault)); }},
        dateTime("Date_Time", &BT::DateTime),
    };
    return columns;
}

// Each item carries the template type itself, and WriteBHTemplatesBreakDetails deletes by it.
const std::vector<Column<BI>>& templateItemColumns() {
    static const std::vector<Column<BI>> columns{
        trimmedText("Break_Template_Item_Ref", &BI::ItemRef, 9),
        trimmedText("Break_Template_Ref", &BI::TemplateRef, 9),
        trimmedText("Break_Template_Type", &BI::TemplateType, 4),
        trimmedText("Break_Type", &BI::BreakType, 5),
        integer("Day_Type", &BI::DayType),
        dateTime("Break_Date", &BI::BreakDate),
        trimmedText("Day_Desc", &BI::DayDesc, 40),
        dateTime("Break_From_Time", &BI::FromTime),
        dateTime("Break_To_Time", &BI::ToTime),
        trimmedText("Reason_Unique_Ref", &BI::ReasonRef, 9),
        trimmedText("Destination", &BI::Destination, 40),
        trimmedText("Dest_Type", &BI::DestType, 5),
    };
    return columns;
}

} // namespace

// Reads only the templates of the graph's own type, CALL or DATA.
void ReadBreakHoursTemplates(TSQLConnection& connection, RuleTables graph, bool& Failed) {
    Failed = true;
    TBreakHoursTemplatesList* list = graph.BreakHoursTemplates;
    if (list == nullptr)
        return;
    RunTableLoader(
        connection, "Loading Break Hours Templates Details ",
        "Select * from Out_Of_Hours_Templates WHERE Out_Of_Hours_Templates.BH_Template_Type = ?",
        {Value(graph.TemplateType)},
        [&](const Row& row) {
            const std::string key = listedRef(row["BH_Template_Ref"]);
            // A template listed already is refilled instead of added, so a second load refreshes
            // it without doubling it and pointers to it stay good. Of two rows with one reference
            // the later one wins.
            BT* listed = list->ByKey(key);
            if (listed == nullptr)
                listed = list->Add(key, std::make_unique<BT>());
            readColumns(*listed, row, templateColumns());
        },
        Failed);
}

void ReadBHTemplatesBreakDetails(TSQLConnection& connection, RuleTables graph, bool& Failed) {
    Failed = true;
    TBreakHoursTemplatesList* list = graph.BreakHoursTemplates;
    if (list == nullptr)
        return;
    // Needs ReadBreakHoursTemplates to have run. Templates with a blank reference are left out, as
    // they would otherwise collect every item row whose reference is empty text. The statement is
    // not limited by type; items of templates not in the list find no owner.
    std::vector<std::pair<std::string, BT*>> byRef;
    for (int i = 0; i < list->Count(); ++i)
        if (const std::string_view ref = TrimText(list->Items(i)->TemplateRef); !ref.empty())
            byRef.emplace_back(std::string(ref), list->Items(i));
    loadByOwner<BT>(
        connection, "Loading Break Hours Templates Details ", "Select * from Out_Of_Hours_Template_Items", {},
        "Break_Template_Ref", byRef,
        [](BT& owner, const Row& row) {
            // Items are listed under their own reference within their template, so reading a row
            // again refills the same item.
            const std::string key = listedRef(row["Break_Template_Item_Ref"]);
            BI* item = owner.Items.ByKey(key);
            if (item == nullptr)
                item = owner.Items.Add(key, std::make_unique<BI>());
            readColumns(*item, row, templateItemColumns());
        },
        Failed);
}

void WriteBreakHoursTemplates(TSQLConnection& connection, platform::db::Transaction& transaction,
                              RuleTables graph, bool& Failed) {
    // Stays true if the graph has no templates; otherwise RunTableWriter settles it.
    Failed = true;
    const TBreakHoursTemplatesList* list = graph.BreakHoursTemplates;
    if (list == nullptr)
        return;
    // Deletes by type, so the templates of the other type survive. A template whose own
    // TemplateType differs from the graph's would be inserted without having been deleted, so new
    // ones must be given the graph's type.
    TableWrite write =
        ruleWrite("WriteBreakHoursTemplates", "Writing Break Hours Templates Details ",
                  "OUT_OF_HOURS_TEMPLATES", templateColumns(),
                  "Delete From Out_Of_Hours_Templates WHERE Out_Of_Hours_Templates.BH_Template_Type = ?",
                  {Value(graph.TemplateType)});
    for (int i = 0; i < list->Count(); ++i)
        write.rows.push_back(columnValues(*list->Items(i), templateColumns()));
    RunTableWriter(connection, transaction, write, Failed);
}

void WriteBHTemplatesBreakDetails(TSQLConnection& connection, platform::db::Transaction& transaction,
                                  RuleTables graph, bool& Failed) {
    Failed = true;
    const TBreakHoursTemplatesList* list = graph.BreakHoursTemplates;
    if (list == nullptr)
        return;
    // Has a separate DELETE by the type stored in the item, so it does not depend on the template
    // rows still being there.
    TableWrite write = ruleWrite(
        "WriteBHTemplatesBreakDetails", "Writing Break Hours Templates Details ",
        "OUT_OF_HOURS_TEMPLATE_ITEMS", templateItemColumns(),
        "Delete From Out_Of_Hours_Template_Items WHERE Out_Of_Hours_Template_Items.Break_Template_Type = ?",
        {Value(graph.TemplateType)});
    // Flattens the items of all listed templates into one write; a template without items adds no
    // row.
    for (int i = 0; i < list->Count(); ++i) {
        const TBreakHoursTemplateItemsList& items = list->Items(i)->Items;
        for (int j = 0; j < items.Count(); ++j)
            write.rows.push_back(columnValues(*items.Items(j), templateItemColumns()));
    }
    RunTableWriter(connection, transaction, write, Failed);
}

// ---- Skill templates ----

namespace {

using ST = TSkillTemplate;
using SI = TSkillTemplateItem;

// The default mark stays a one-character text here, unlike the bool of the break-hours templates.
const std::vector<Column<ST>>& skillTemplateColumns() {
    static const std::vector<Column<ST>> columns{
        trimmedText("Skill_Template_Ref", &ST::TemplateRef, 9),
        trimmedText("Skill_Template_Desc", &ST::Description, 50),
        trimmedText("Skill_Template_Type", &ST::TemplateType, 4),
        trimmedText("Skill_Default_Template", &ST::DefaultTemplate, 1),
        dateTime("Date_Time", &ST::DateTime),
    };
    return columns;
}

// No column tells the template type, which is why the items are deleted by template reference on
// saving.
const std::vector<Column<SI>>& skillTemplateItemColumns() {
    static const std::vector<Column<SI>> columns{
        trimmedText("Skill_Template_Ref", &SI::TemplateRef, 9),
        trimmedText("Skill_Unique_Ref", &SI::SkillRef, 9),
        integer("Skill_Level", &SI::SkillLevel),
    };
    return columns;
}

} // namespace

void ReadSkillTemplates(TSQLConnection& connection, RuleTables graph, bool& Failed) {
    Failed = true;
    TSkillTemplateList* list = graph.SkillTemplates;
    if (list == nullptr)
        return;
    // Collected first and listed by reference in one call, as with the reason codes.
    std::vector<std::pair<std::string, std::unique_ptr<ST>>> read;
    // The type travels as a parameter, as every value does.
    RunTableLoader(
        connection, "Loading Skill Templates Details ",
        "Select * from Skill_Templates Where Skill_Template_Type = ?", {Value(graph.TemplateType)},
        [&](const Row& row) {
            auto made = std::make_unique<ST>();
            readColumns(*made, row, skillTemplateColumns());
            std::string key = made->TemplateRef;
            read.emplace_back(std::move(key), std::move(made));
        },
        Failed);
    // Runs whether or not the load failed, so the templates read before an error are listed all
    // the same.
    list->AddAllKeyed(std::move(read));
}

void ReadSkillTemplatesItems(TSQLConnection& connection, RuleTables graph, bool& Failed) {
    Failed = true;
    TSkillTemplateList* list = graph.SkillTemplates;
    if (list == nullptr)
        return;
    // The templates must be in the list already, so ReadSkillTemplates comes first; items of
    // templates of the other type match nothing.
    std::vector<std::pair<std::string, ST*>> byRef;
    for (int i = 0; i < list->Count(); ++i)
        byRef.emplace_back(list->Items(i)->TemplateRef, list->Items(i));
    // Groups the items by template so that each list is filled in one call. Rows (T1,S1), (T2,S5),
    // (T1,S2) give T1 the batch S1, S2 and T2 the batch S5.
    std::unordered_map<ST*, std::vector<std::pair<std::string, std::unique_ptr<SI>>>> read;
    loadByOwner<ST>(
        connection, "Loading Skill Templates Items Details ", "Select * from Skill_Templates_Items", {},
        "Skill_Template_Ref", byRef,
        [&](ST& owner, const Row& row) {
            auto item = std::make_unique<SI>();
            readColumns(*item, row, skillTemplateItemColumns());
            // The key is the skill, so within a template an item is found by the skill it rates.
            std::string key = item->SkillRef;
            read[&owner].emplace_back(std::move(key), std::move(item));
        },
        Failed);
    // The order of this map is arbitrary, which does no harm as each list gets only its own batch,
    // in the order the rows were read.
    for (auto& [owner, items] : read)
        owner->Items.AddAllKeyed(std::move(items));
}

void WriteSkillTemplates(TSQLConnection& connection, platform::db::Transaction& transaction, RuleTables graph,
                         bool& Failed) {
    Failed = true;
    const TSkillTemplateList* list = graph.SkillTemplates;
    if (list == nullptr)
        return;
    // The DELETE touches the templates of the graph's type only.
    TableWrite write = ruleWrite(
        "WriteSkillTemplates", "Writing Skill Templates Details ", "SKILL_TEMPLATES", skillTemplateColumns(),
        "DELETE FROM SKILL_TEMPLATES WHERE Skill_Template_Type = ?", {Value(graph.TemplateType)});
    for (int i = 0; i < list->Count(); ++i)
        write.rows.push_back(columnValues(*list->Items(i), skillTemplateColumns()));
    RunTableWriter(connection, transaction, write, Failed);
}

void WriteSkillTemplatesItems(TSQLConnection& connection, platform::db::Transaction& transaction,
                              RuleTables graph, bool& Failed) {
    Failed = true;
    const TSkillTemplateList* list = graph.SkillTemplates;
    if (list == nullptr)
        return;
    // No DELETE text is given because a condition on the type is not possible here; deleteRows
    // below does the work.
    TableWrite write = ruleWrite("WriteSkillTemplatesItems", "Writing Skill Templates Details ",
                                 "SKILL_TEMPLATES_ITEMS", skillTemplateItemColumns());
    std::vector<std::string> refs;
    for (int i = 0; i < list->Count(); ++i) {
        const ST& owner = *list->Items(i);
        // Taken before the items are looked at, so a template whose last item was removed still
        // has its old rows deleted.
        refs.push_back(owner.TemplateRef);
        for (int j = 0; j < owner.Items.Count(); ++j)
            write.rows.push_back(columnValues(*owner.Items.Items(j), skillTemplateItemColumns()));
    }
    // The items of the listed templates only.
    write.deleteRows = [&refs](platform::db::Connection& link) {
        // One prepared statement is bound to each reference in turn. It uses `refs` by reference,
        // which is good because the write runs before this function ends.
        platform::db::Statement remove(link,
                                       "DELETE FROM SKILL_TEMPLATES_ITEMS WHERE Skill_Template_Ref = ?");
        for (const std::string& ref : refs) {
            remove.bind(1, Value(ref));
            remove.execute();
        }
    };
    RunTableWriter(connection, transaction, write, Failed);
}

// ---- Completion codes and groups ----

namespace {

using CG = TQDXCompletionCodeGroup;

// GroupRef is the key that ReadCompletionCodeGroups uses to find the group again.
const std::vector<Column<CG>>& groupColumns() {
    static const std::vector<Column<CG>> columns{
        trimmedText("Completion_Unique_Ref", &CG::GroupRef, 9),
        trimmedText("Completion_Name", &CG::GroupName, 30),
        trimmedText("Completion_Description", &CG::Description, 50),
        trimmedFlag("Completion_Multi_Selection", &CG::MultiSelection),
    };
    return columns;
}

// The completion codes as their loader reads them: trimmed, Code upper-cased.
const std::vector<Column<RC>>& completionCodeColumns() {
    // For reading only; WriteCompletionCodes writes with reasonColumns. Unlike that list, this one
    // takes Reason_Type from the row.
    static const std::vector<Column<RC>> columns{
        trimmedText("Reason_Unique_Ref", &RC::UniqueRef, 9),
        trimmedText("Reason_Type", &RC::ReasonType, 5),
        {"Reason_Code",
         [](RC& r, const Value& v) {
             // Trimmed, upper-cased and then cut, so outer blanks do not use up the width: "
             // ab1234 " becomes "AB123".
             r.Code = TextColumn(Value(platform::upperCase(TrimText(TextColumn(v, kWhole)))), 5);
         },
         [](const RC& r) { return Value(r.Code); }},
        trimmedText("Reason_Description", &RC::Description, 50),
        trimmedText("Reason_Permanent", &RC::Permanent, 1),
    };
    return columns;
}

} // namespace

void ReadCompletionGroups(TSQLConnection& connection, RuleTables graph, bool& Failed) {
    Failed = true;
    TCompletionCodeGroupList* list = graph.CompletionGroups;
    if (list == nullptr)
        return;
    RunTableLoader(
        connection, "Loading Completion Group Details ", "select * from Completion_Groups", {},
        [&](const Row& row) {
            // The loader of the links trims its reference the same way; the two must agree or the
            // group is not found.
            const std::string key(TrimText(row["Completion_Unique_Ref"].asText()));
            // A known group is refilled in place, so a repeated load keeps the codes already
            // attached to it.
            CG* group = list->ByKey(key);
            if (group == nullptr)
                group = list->Add(key, std::make_unique<CG>());
            readColumns(*group, row, groupColumns());
        },
        Failed);
}

void ReadCompletionCodes(TSQLConnection& connection, RuleTables graph, bool& Failed) {
    Failed = true;
    TQDXReasonCodeList* list = graph.CompletionCodes;
    if (list == nullptr)
        return;
    // Completion codes live in the table of the reason codes and are told apart by the type CCT.
    RunTableLoader(
        connection, "Loading Completion Code Details ", "Select * from Reason_Codes where Reason_Type = ?",
        {Value("CCT")},
        [&](const Row& row) {
            const std::string key(TrimText(row["Reason_Unique_Ref"].asText()));
            // Refilled in place when already known, because groups may point at this very object;
            // replacing it would leave them with a pointer to the old one.
            RC* code = list->ByKey(key);
            if (code == nullptr)
                code = list->Add(key, std::make_unique<RC>());
            readColumns(*code, row, completionCodeColumns());
        },
        Failed);
}

// Joins codes to groups, so ReadCompletionGroups and ReadCompletionCodes must both have run.
// CompletionCodes is not tested for null: the constructor that sets the groups sets the codes as
// well.
void ReadCompletionCodeGroups(TSQLConnection& connection, RuleTables graph, bool& Failed) {
    Failed = true;
    if (graph.CompletionGroups == nullptr)
        return;
    RunTableLoader(
        connection, "Loading Completion Code Group Details ", "Select * from Completion_Codes", {},
        [&](const Row& row) {
            // A link row whose group or code is not in memory is skipped without an error. A code
            // that is found is listed as the same object, not as a copy, so a change to it shows
            // in each group that lists it.
            CG* group = graph.CompletionGroups->ByKey(TrimText(row["Completion_Unique_Ref"].asText()));
            RC* code =
                group ? graph.CompletionCodes->ByKey(TrimText(row["Reason_Unique_Ref"].asText())) : nullptr;
            // A code its group lists already (a second load, a repeated row) is not listed twice,
            // which the save would write twice.
            if (code != nullptr && group->Codes.IndexOfEntry(code->UniqueRef, code) < 0)
                group->Codes.AddKeyed(code->UniqueRef, code);
        },
        Failed);
}

// Writes the groups alone; the codes they contain are saved as links by WriteCompletionCodeGroups.
void WriteCompletionGroups(TSQLConnection& connection, platform::db::Transaction& transaction,
                           RuleTables graph, bool& Failed) {
    Failed = true;
    const TCompletionCodeGroupList* list = graph.CompletionGroups;
    if (list == nullptr)
        return;
    TableWrite write = ruleWrite("WriteCompletionGroups", "Writing Completion Group Details ",
                                 "COMPLETION_GROUPS", groupColumns(), "DELETE FROM COMPLETION_GROUPS");
    for (int i = 0; i < list->Count(); ++i)
        write.rows.push_back(columnValues(*list->Items(i), groupColumns()));
    RunTableWriter(connection, transaction, write, Failed);
}

void WriteCompletionCodes(TSQLConnection& connection, platform::db::Transaction& transaction,
                          RuleTables graph, bool& Failed) {
    Failed = true;
    const TQDXReasonCodeList* list = graph.CompletionCodes;
    if (list == nullptr)
        return;
    // Deletes CCT rows only, leaving the other reason codes in the table. Reason_Type is written
    // from the record, so a code created in memory must carry CCT to be replaced by the next save.
    TableWrite write =
        ruleWrite("WriteCompletionCodes", "Writing Completion Code Details ", "REASON_CODES", reasonColumns(),
                  "DELETE FROM REASON_CODES WHERE REASON_TYPE = ?", {Value("CCT")});
    for (int i = 0; i < list->Count(); ++i)
        write.rows.push_back(columnValues(*list->Items(i), reasonColumns()));
    RunTableWriter(connection, transaction, write, Failed);
}

void WriteCompletionCodeGroups(TSQLConnection& connection, platform::db::Transaction& transaction,
                               RuleTables graph, bool& Failed) {
    Failed = true;
    const TCompletionCodeGroupList* list = graph.CompletionGroups;
    if (list == nullptr)
        return;
    // Filled by hand, because a row joins a group and a code and so cannot come from the column
    // list of one record type. `columns` must equal the number of names in insertInto and of
    // values in each row.
    TableWrite write;
    write.routine = "WriteCompletionCodeGroups";
    write.progress = "Writing Completion Code Group Details ";
    write.deleteSql = "DELETE FROM COMPLETION_CODES";
    write.insertInto = "INSERT INTO COMPLETION_CODES (Completion_Unique_Ref,Reason_Unique_Ref)";
    write.columns = 2;
    for (int i = 0; i < list->Count(); ++i) {
        const CG& group = *list->Items(i);
        // The list gives out a general object pointer, so the cast picks the reason codes and
        // passes over anything else. Group G1 with codes C1 and C2 and group G2 with C1 make three
        // rows; a group without codes makes none.
        for (int j = 0; j < group.Codes.Count(); ++j)
            if (const auto* code = dynamic_cast<const RC*>(group.Codes.GetObject(j)))
                write.rows.push_back({Value(group.GroupRef), Value(code->UniqueRef)});
    }
    RunTableWriter(connection, transaction, write, Failed);
}

} // namespace admin
