/*
 * Keeps a contact directory in two databases, the configuration one (static) and the logging one
 * (dynamic): it connects them, reads settings and contacts from the static one, and writes changes
 * to both. Changes, disconnects and repairs become timed events in a queue that one worker thread
 * drains, so callers return before the work is done and learn the result through the handlers in
 * events_. For changes the worker draws new references from counters in the logging database,
 * writes the static database first and the dynamic one second, and marks in the record which of
 * them has committed. Connections must be made before records are queued, because a request made
 * while either database is offline is answered at once as kOffline.
 */
#include "dirsync/sync_databases.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <thread>

#include "platform/clock.h"
#include "platform/log_text.h"
#include "platform/text.h"
#include "serverlink/trace_log.h"

namespace dirsync {

namespace db = platform::db;
namespace dir = directory;
using serverlink::TraceFields;

namespace {

// The names appear only in error text about a failed event, so an unknown kind falls to
// "tetNoEvent" and is not treated as an error.
const char* KindName(TTimerEventType k) {
    switch (k) {
    case tetDisconnect:
        return "tetDisconnect";
    case tetReConnect:
        return "tetReConnect";
    case tetSynchRecord:
        return "tetSynchRecord";
    case tetRepairCopy:
        return "tetRepairCopy";
    default:
        return "tetNoEvent";
    }
}

const char* SubKindName(TTimerEventSubType k) {
    return k == tesDynamicDB ? "tesDynamicDB" : k == tesStaticDB ? "tesStaticDB" : "tesNoEvent";
}

// The counter and prefix columns of Unique_Numbers of each kind of update item.
struct TCounter {
    // The column that holds the last number given out. Allocation raises it first and reads it
    // back afterwards, within one transaction.
    const char* counter;
    // The column whose text is put before the six-digit number to form a reference.
    const char* prefix;
};
// Indexed directly by an update item's Kind, so the order of these entries must match the values
// of the kinds. Both allocators check a kind against the size of this table before they index it.
constexpr TCounter kCounters[] = {{"Contact_Unique", "Contact_Ref"},
                                  {"Contact_Item_Unique", "Contact_Item_Ref"},
                                  {"Contact_Number_Unique", "Contact_Number_Ref"},
                                  {"Contact_Info_Unique", "Contact_Info_Ref"},
                                  {"Directory_Group_Number_Unique", "Directory_Group_Number_Ref"}};

} // namespace

// static_ and dynamic_ are bound to entries that sql_ creates or finds by name, so both stay tied
// to sql_ for the life of the object.
TSyncDatabases::TSyncDatabases(const TConfigurationDetails& settings)
    : settings_(settings), static_(sql_.FindOrAdd(kStaticName)), dynamic_(sql_.FindOrAdd(kDynamicName)),
      configuration_(std::make_unique<dir::TStaticConfigDetails>()) {
    // Driver messages are filtered on each call, so a change of settings_ takes effect without
    // setting the handler again.
    sql_.OnLog = [this](const std::string& text) {
        if (settings_.VelSource.Writes(2, DBDriverInd))
            log(text);
    };
    // Started in the constructor's body, after the members have been initialised, because the loop
    // uses the queue, its mutex and the condition variable at once.
    worker_ = std::thread([this] { workerLoop(); });
}

// The worker tests stop_ before it looks for due events, so events still queued at that point are
// dropped and not reported. A batch already running is finished first, since the join waits for
// it.
TSyncDatabases::~TSyncDatabases() {
    {
        // stop_ is set under the mutex the worker holds between its test and its wait. Otherwise
        // the notification could fall between the two and the worker would sleep out its full
        // timeout.
        std::lock_guard hold(eventsMutex_);
        stop_ = true;
    }
    eventsChanged_.notify_all();
    worker_.join();
}

void TSyncDatabases::log(const std::string& text) const {
    if (events_.OnLog)
        events_.OnLog("DG->" + text);
}

void TSyncDatabases::error(const std::string& routine, const std::string& extra,
                           const std::string& information, const std::string& message) const {
    if (events_.OnError)
        events_.OnError(routine, extra, information, message);
}

// Only the settings are copied here and no connection is opened. connect() acts on them later, and
// an instance that is not Open becomes Disabled, which makes connect() refuse it.
void TSyncDatabases::SetConnections(const TDatabaseDetails& details) {
    auto set = [](TSQLDatabaseItem& d, const TDatabaseInstance& i) {
        d.DriverName = i.Driver;
        d.ServerName = i.Server;
        d.DatabaseName = i.Database;
        d.Login = i.Login;
        d.Password = i.Password;
        d.DataSourceName = i.DataSourceName;
        d.Disabled = !i.Open;
    };
    set(static_, details.Configuration);
    set(dynamic_, details.Logging);
}

// Each database uses one connection, at index 0. The result can be null before connect() has added
// one, so callers test it and then take its lock before use.
TSQLDatabaseConnectionItem* TSyncDatabases::connection(int32_t kind) const {
    return (kind == qdxdtStatic ? static_ : dynamic_).Connection(0);
}

// Adds the connection on the first call and reuses it on later ones. Besides the code, it leaves a
// readable reason for ConnectFault() and a connected flag that other methods test without taking
// the connection's lock.
void TSyncDatabases::connect(int32_t kind, int32_t& code) {
    TSQLDatabaseItem& d = kind == qdxdtStatic ? static_ : dynamic_;
    // A disabled database ends here with kNoEntry, its fault text set, its connected flag
    // untouched and no OnStatus call.
    if (d.Disabled) {
        code = kNoEntry;
        const std::lock_guard hold(faultMutex_);
        (kind == qdxdtStatic ? staticFault_ : dynamicFault_) =
            std::string(kind == qdxdtStatic ? "the configuration" : "the logging") +
            " database is not used: its settings' \"Status\" is not \"Open\"";
        return;
    }
    TSQLDatabaseConnectionItem* c = d.ConnectionCount() == 0 ? d.AddConnection() : d.Connection(0);
    if (!c) {
        code = kNoConnection;
        return;
    }
    bool connected = false;
    std::string fault;
    {
        // The flag is stored while the connection is still locked, so it cannot overwrite the
        // result of a disconnect that the worker makes later under the same lock.
        platform::Locker hold(c->Lock());
        code = c->Connect();
        connected = c->Connected();
        (kind == qdxdtStatic ? staticConnected_ : dynamicConnected_) = connected;
        if (!connected)
            fault = named(kind) + " is not used: " +
                    (c->ConnectError().empty() ? "it cannot be connected" : c->ConnectError());
    }
    {
        // A successful connect stores an empty text, which clears the reason left by an earlier
        // failure.
        const std::lock_guard hold(faultMutex_);
        (kind == qdxdtStatic ? staticFault_ : dynamicFault_) = fault;
    }
    // The handler is called with neither lock held, so it may call back into this object, to
    // ConnectFault() for example, without blocking on itself.
    if (events_.OnStatus && !shuttingDown_)
        events_.OnStatus(kind, connected ? 1 : 0);
}

std::string TSyncDatabases::named(int32_t kind) const {
    const TSQLDatabaseItem& d = kind == qdxdtStatic ? static_ : dynamic_;
    // The data source name wins over the database name when both are set, for example "the logging
    // database (data source X)".
    return std::string(kind == qdxdtStatic ? "the configuration" : "the logging") + " database (" +
           (!d.DataSourceName.empty() ? "data source " + d.DataSourceName : d.DatabaseName) + ")";
}

std::string TSyncDatabases::ConnectFault(int32_t kind) const {
    const std::lock_guard hold(faultMutex_);
    // Returned by value while the mutex is held, since connect() may replace the text from another
    // thread.
    return kind == qdxdtStatic ? staticFault_ : dynamicFault_;
}

std::string TSyncDatabases::FetchFault() const {
    const std::lock_guard hold(faultMutex_);
    return fetchFault_;
}

void TSyncDatabases::ConnectStaticDatabase(int32_t& code) {
    connect(qdxdtStatic, code);
}

void TSyncDatabases::ConnectDynamicDatabase(int32_t& code) {
    connect(qdxdtDynamic, code);
}

// --- configuration ---

template <class Build, class Add>
bool TSyncDatabases::readRows(const char* table, const dir::TSQLStatement& sql, Build build, Add add,
                              std::string* why) {
    // Stores the reason when the caller asked for one and always yields false, so every failing
    // path can return through it.
    const auto failed = [why](std::string text) {
        if (why)
            *why = std::move(text);
        return false;
    };
    TSQLDatabaseConnectionItem* c = connection(qdxdtStatic);
    if (!c)
        return failed("it is not connected");
    // Held until the last row is read: the open query belongs to the connection, and another
    // statement on it would disturb the rows. As a result build and add both run under this lock
    // and should stay short.
    platform::Locker hold(c->Lock());
    if (!c->Connected())
        return failed("it is not connected");
    int32_t status = 0;
    c->OpenSQL(sql, status, kQueryRetries, table);
    if (status != 0)
        return failed(c->StatementError());
    // Rows are handed on as they arrive, so if a later one throws, those already added stay with
    // the caller although the result is false.
    try {
        db::Statement& q = *c->Query();
        while (q.next())
            add(build(dir::TRowFields(q.row())));
        return true;
    } catch (const std::exception& e) {
        int32_t errorClass = 0;
        sql_.ReportSQLError(c, e, table, errorClass);
        return failed(e.what());
    }
}

void TSyncDatabases::FetchConfiguration(int32_t& code) {
    // Read into a fresh object and swapped in only on code 0, so a failed fetch leaves the
    // previous configuration in place.
    auto details = std::make_unique<dir::TStaticConfigDetails>();
    FetchConfiguration(*details, code);
    if (code == 0)
        configuration_ = std::move(details);
}

// Loads the tables one after another into details. The code is 0 as soon as one table could be
// read, kNoConnection when the static database is offline, and kNothingRead when every table
// failed.
void TSyncDatabases::FetchConfiguration(dir::TStaticConfigDetails& details, int32_t& code) {
    {
        const std::lock_guard hold(faultMutex_);
        // Cleared before the connection test, so a fetch refused for want of a connection does not
        // leave the text of an older failure behind.
        fetchFault_.clear();
    }
    if (!staticConnected_) {
        code = kNoConnection;
        return;
    }
    code = 0;
    auto failed = [this](const char* table) {
        if (events_.OnTableError && !shuttingDown_)
            events_.OnTableError(qdxdtStatic, table, 0);
    };
    auto select = [](const char* table) {
        return dir::TSQLStatement{std::string("SELECT * FROM ") + table, {}};
    };
    // A table that fails leaves the others to load (a database of an older schema lacks some);
    // one of which no table could be read gives no configuration at all (an empty file, say,
    // which SQLite opens as an empty database).
    bool readOne = false;
    // Only the first failure is kept for the summary text; the others reach the caller one by one
    // through OnTableError.
    std::string firstFault;
    // Reads one table and records whether it worked. The order of the calls below matters: a row
    // is hung on its parent by a lookup in details, so parents must be loaded before their
    // children.
    auto step = [&](const char* table, const dir::TSQLStatement& sql, auto build, auto add) {
        std::string why;
        const bool read = readRows(table, sql, build, add, &why);
        readOne = readOne || read;
        if (!read) {
            if (firstFault.empty())
                firstFault = std::string(table) + ": " + (why.empty() ? "it cannot be read" : why);
            failed(table);
        }
        // Gives other threads a chance between tables, at a moment when the connection's lock is
        // not held.
        std::this_thread::yield();
    };
    // Finds a rule through its source and yields null when either is absent. Rule items and rule
    // groups then drop the row, as it has nothing to hang on.
    auto ruleOf = [&details](const std::string& source,
                             const std::string& rule) -> dir::TExtSourceRuleHeader* {
        dir::TExtSourceHeader* h = details.Sources.FindObject(source);
        return h ? h->Rules.FindObject(rule) : nullptr;
    };

    step("EXT_SOURCE_HEADER", select("EXT_SOURCE_HEADER"), dir::BuildExtSourceHeader,
         [&](std::unique_ptr<dir::TExtSourceHeader> r) {
             // The key is copied out first because r is moved in the same call, and the order in
             // which arguments are evaluated is not fixed.
             const std::string key = r->Source_Unique_Ref;
             details.Sources.AddOrReplace(key, std::move(r));
         });
    step("EXT_SOURCE_PROPERTIES", select("EXT_SOURCE_PROPERTIES"), dir::BuildExtSourceProperty,
         [&](std::unique_ptr<dir::TExtSourceProperty> r) {
             // A property whose source is not loaded is left out. If the header table itself
             // failed, this leaves out the rows of all its child tables too, without marking those
             // tables as failed.
             if (dir::TExtSourceHeader* h = details.Sources.FindObject(r->Source_Unique_Ref)) {
                 const std::string key = r->Key();
                 h->Properties.AddOrReplace(key, std::move(r));
             }
         });
    step("EXT_SOURCE_MAPPING", select("EXT_SOURCE_MAPPING"), dir::BuildExtSourceMapping,
         [&](std::unique_ptr<dir::TExtSourceMapping> r) {
             if (dir::TExtSourceHeader* h = details.Sources.FindObject(r->Source_Unique_Ref)) {
                 const std::string key = r->Source_Mapping_Unique_Ref;
                 h->Mappings.AddOrReplace(key, std::move(r));
             }
         });
    step("EXT_SOURCE_RULE_HEADER", select("EXT_SOURCE_RULE_HEADER"), dir::BuildExtSourceRuleHeader,
         [&](std::unique_ptr<dir::TExtSourceRuleHeader> r) {
             if (dir::TExtSourceHeader* h = details.Sources.FindObject(r->Source_Unique_Ref)) {
                 const std::string key = r->Source_Rule_Unique_Ref;
                 h->Rules.AddOrReplace(key, std::move(r));
             }
         });
    step("EXT_SOURCE_RULE_ITEMS", select("EXT_SOURCE_RULE_ITEMS"), dir::BuildExtSourceRuleItem,
         [&](std::unique_ptr<dir::TExtSourceRuleItem> r) {
             if (dir::TExtSourceRuleHeader* rule = ruleOf(r->Source_Unique_Ref, r->Source_Rule_Unique_Ref)) {
                 const std::string key = r->Key();
                 rule->RuleItems.AddOrReplace(key, std::move(r));
             }
         });
    step("EXT_SOURCE_RULE_GROUP", select("EXT_SOURCE_RULE_GROUP"), dir::BuildExtSourceRuleGroup,
         [&](std::unique_ptr<dir::TExtSourceRuleGroup> r) {
             if (dir::TExtSourceRuleHeader* rule = ruleOf(r->Source_Unique_Ref, r->Source_Rule_Unique_Ref)) {
                 const std::string key = r->Key();
                 rule->RuleGroups.AddOrReplace(key, std::move(r));
             }
         });
    step("CONTACT_PROPERTIES", select("CONTACT_PROPERTIES"), dir::BuildContactProperty,
         [&](std::unique_ptr<dir::TContactProperty> r) {
             const std::string key = r->Contact_Property_Ref;
             details.ContactProperties.Add(key, std::move(r));
         });
    step("DIRECTORY_GROUPS", {"SELECT * FROM DIRECTORY_GROUPS ORDER BY Directory_Group_Unique_Ref", {}},
         dir::BuildDirectoryGroup, [&](std::unique_ptr<dir::TQDXDirectoryGroupDetails> r) {
             const std::string key = r->Directory_Group_Unique_Ref;
             details.DirectoryGroups.Add(key, std::move(r));
         });
    // The sizes come from the first row of DEFAULT_DETAILS. Later rows are ignored, and an empty
    // table leaves the values details was created with.
    bool first = true;
    step(
        "DEFAULT_DETAILS", select("DEFAULT_DETAILS"),
        [](const dir::TFieldSource& f) {
            return std::make_pair(f.Integer("Min_Int_Device_Digit_Size"),
                                  f.Integer("Max_Int_Device_Digit_Size"));
        },
        [&](std::pair<int32_t, int32_t> sizes) {
            if (!first)
                return;
            first = false;
            details.MinIntDeviceDigitSize = sizes.first;
            details.MaxIntDeviceDigitSize = sizes.second;
        });
    // A table that was read but had no rows counts as read, so an empty but well-formed database
    // passes with code 0.
    if (readOne)
        return;
    code = kNothingRead;
    const std::lock_guard hold(faultMutex_);
    fetchFault_ =
        named(qdxdtStatic) + " gave no configuration: none of its tables could be read (" + firstFault + ")";
}

// --- readers ---

std::unique_ptr<dir::TQDXContactHeader> TSyncDatabases::FindContactBySource(const std::string& sourceRef,
                                                                            const std::string& uniqueId) {
    // Stays null both when no row matches and when the read fails, so a caller cannot tell the two
    // apart from the result.
    std::unique_ptr<dir::TQDXContactHeader> found;
    readRows(
        "CONTACT_HEADER",
        {"SELECT * FROM CONTACT_HEADER WHERE Source_Unique_Ref = ? AND Source_Unique_ID = ?",
         {sourceRef, uniqueId}},
        [](const dir::TFieldSource& f) { return dir::BuildContactHeader(f, true); },
        [&](std::unique_ptr<dir::TQDXContactHeader> r) {
            // If several rows match, the first one returned is kept and the rest are destroyed.
            if (!found)
                found = std::move(r);
        });
    return found;
}

std::unique_ptr<dir::TQDXContactHeader> TSyncDatabases::FindContactByRef(const std::string& contactRef) {
    std::unique_ptr<dir::TQDXContactHeader> found;
    readRows(
        "CONTACT_HEADER", {"SELECT * FROM CONTACT_HEADER WHERE Contact_Unique_Ref = ?", {contactRef}},
        [](const dir::TFieldSource& f) { return dir::BuildContactHeader(f, false); },
        [&](std::unique_ptr<dir::TQDXContactHeader> r) {
            if (!found)
                found = std::move(r);
        });
    return found;
}

// Collects the contacts that belong to none of the given sources. The references go in as
// parameters: two of them give "WHERE Source_Unique_Ref NOT IN (?, ?)".
void TSyncDatabases::FindExternalContacts(const std::vector<std::string>& sourceRefs,
                                          dir::TQDXContactHeaderList& list) {
    dir::TSQLStatement sql{"SELECT * FROM CONTACT_HEADER", {}};
    for (size_t i = 0; i < sourceRefs.size(); ++i) {
        sql.Text += i == 0 ? " WHERE Source_Unique_Ref NOT IN (?" : ", ?";
        sql.Params.emplace_back(sourceRefs[i]);
    }
    // With no sources given there is no WHERE at all, so every contact is returned. An empty "NOT
    // IN ()" would not be valid SQL in many databases.
    if (!sourceRefs.empty())
        sql.Text += ")";
    readRows(
        "CONTACT_HEADER", sql,
        [](const dir::TFieldSource& f) { return dir::BuildContactHeader(f, true, false); },
        [&](std::unique_ptr<dir::TQDXContactHeader> r) {
            const std::string key = r->Contact_Unique_Ref;
            list.Add(key, std::move(r));
        });
}

// Reads all contacts of the source and leaves those whose reference is not in seen, which is how
// contacts that have vanished from the source are found. An empty seen list therefore yields every
// contact of the source.
void TSyncDatabases::FindObsoletedContacts(const std::string& sourceRef,
                                           const voiceserver::TCustomSearchList& seen,
                                           dir::TQDXContactHeaderList& list) {
    readRows(
        "CONTACT_HEADER", {"SELECT * FROM CONTACT_HEADER WHERE Source_Unique_Ref = ?", {sourceRef}},
        [](const dir::TFieldSource& f) { return dir::BuildContactHeader(f, false); },
        [&](std::unique_ptr<dir::TQDXContactHeader> r) {
            if (seen.Find(r->Contact_Unique_Ref) >= 0)
                return;
            const std::string key = r->Contact_Unique_Ref;
            list.Add(key, std::move(r));
        });
}

void TSyncDatabases::LoadContactItems(const std::string& contactRef, dir::TQDXContactItemsList& list) {
    readRows("CONTACT_ITEMS", {"SELECT * FROM CONTACT_ITEMS WHERE Contact_Unique_Ref = ?", {contactRef}},
             dir::BuildContactItem, [&](std::unique_ptr<dir::TQDXContactItem> r) {
                 const std::string key = r->Contact_Item_Ref;
                 list.Add(key, std::move(r));
             });
}

// Kind 1 loads the numbers whose Device_Type starts with INTN and kind 2 those whose type does
// not. Another kind leaves the list as it is.
void TSyncDatabases::LoadContactNumbers(const std::string& contactRef, int kind,
                                        dir::TQDXContactNumberList& list) {
    if (kind != 1 && kind != 2)
        return;
    // Both forms take the same two parameters in the same order, so only the operator changes. By
    // SQL's rules a null Device_Type satisfies neither LIKE nor NOT LIKE, so such a row is in
    // neither list.
    const std::string sql =
        std::string("SELECT * FROM CONTACT_NUMBERS WHERE Contact_Unique_Ref = ? AND Device_Type ") +
        (kind == 1 ? "LIKE ?" : "NOT LIKE ?");
    readRows("CONTACT_NUMBERS", {sql, {contactRef, "INTN%"}}, dir::BuildContactNumber,
             [&](std::unique_ptr<dir::TQDXContactNumber> r) {
                 const std::string key = r->Number_Unique_Ref;
                 list.Add(key, std::move(r));
             });
}

void TSyncDatabases::LoadDirGroupNumbers(const std::string& numberRef,
                                         dir::TQDXDirectoryGroupNumberList& list) {
    readRows("DIRECTORY_GROUP_NUMBERS",
             {"SELECT * FROM DIRECTORY_GROUP_NUMBERS WHERE Number_Unique_Ref = ?", {numberRef}},
             dir::BuildDirGroupNumber, [&](std::unique_ptr<dir::TQDXDirectoryGroupNumber> r) {
                 const std::string key = r->Directory_Group_Number_Ref;
                 list.Add(key, std::move(r));
             });
}

void TSyncDatabases::LoadContactInfo(const std::string& contactRef, dir::TQDXContactInfoList& list) {
    readRows(
        "CONTACT_INFO",
        {"SELECT * FROM CONTACT_INFO WHERE Contact_Unique_Ref = ? ORDER BY Info_Unique_Ref", {contactRef}},
        dir::BuildContactInfo, [&](std::unique_ptr<dir::TQDXContactInfo> r) {
            const std::string key = r->Info_Unique_Ref;
            list.Add(key, std::move(r));
        });
}

namespace {

// Upper limit on the values in one IN list. Longer sets are cut into slices, since databases limit
// the parameters of a statement.
constexpr size_t kInListSize = 500;

// "<column> IN (?, ?, ...)" over values[from, to).
void inList(dir::TSQLStatement& sql, const char* column, const std::vector<std::string>& values, size_t from,
            size_t to) {
    // Text and parameters are appended together, so the clause can follow parameters already
    // present as long as their placeholders come earlier in the text. The range must not be empty,
    // or the list would have no placeholder.
    sql.Text += std::string(column) + " IN (";
    for (size_t i = from; i < to; ++i) {
        sql.Text += i == from ? "?" : ", ?";
        sql.Params.emplace_back(values[i]);
    }
    sql.Text += ")";
}

} // namespace

// Does for many identifiers what the single readers do for one, with a few queries per slice and
// not several per contact. An identifier without a contact is simply absent from found. On false,
// found may already hold contacts, some without their details.
bool TSyncDatabases::FindContactsBySource(
    const std::string& sourceRef, const std::vector<std::string>& uniqueIds,
    std::map<std::string, std::unique_ptr<dir::TQDXContactHeader>>& found) {
    // The set removes repeated identifiers, which would otherwise collide in the trimmed map below
    // and make the call fail.
    const std::set<std::string> asked(uniqueIds.begin(), uniqueIds.end());
    const std::vector<std::string> ids(asked.begin(), asked.end());
    // The rows' identifiers come back trimmed: each to the one asked for.
    std::map<std::string, std::string> byTrimmed;
    // Two identifiers that differ only in outer blanks, such as "A1" and "A1 ", cannot be told
    // apart in the answer. The call gives up before it has read anything.
    for (const std::string& id : ids)
        if (!byTrimmed.emplace(std::string(platform::trim(id)), id).second)
            return false;
    // For 1200 identifiers the slices are [0, 500), [500, 1000) and [1000, 1200). Each one is
    // loaded in full, details included, before the next begins.
    for (size_t from = 0; from < ids.size(); from += kInListSize) {
        const size_t to = std::min(ids.size(), from + kInListSize);
        dir::TSQLStatement headers{"SELECT * FROM CONTACT_HEADER WHERE Source_Unique_Ref = ? AND ",
                                   {sourceRef}};
        inList(headers, "Source_Unique_ID", ids, from, to);
        std::map<std::string, dir::TQDXContactHeader*> byRef;
        // Cleared when a row comes back under an identifier that was not asked for, which can
        // happen if the server compares text more loosely than the map does. Such a row cannot be
        // assigned, so the whole call reports failure.
        bool known = true;
        const bool read = readRows(
            "CONTACT_HEADER", headers,
            [](const dir::TFieldSource& f) { return dir::BuildContactHeader(f, true); },
            [&](std::unique_ptr<dir::TQDXContactHeader> r) {
                const auto id = byTrimmed.find(r->Source_Unique_ID);
                if (id == byTrimmed.end()) {
                    known = false;
                    return;
                }
                auto& slot = found[id->second];
                if (slot) // the first row of an identifier, as the single reader takes it
                    return;
                // The raw pointer is taken before the contact moves into found. It stays valid
                // because found owns the object on the heap, and moving the unique_ptr does not
                // move the contact.
                byRef[r->Contact_Unique_Ref] = r.get();
                slot = std::move(r);
            });
        if (!read || !known)
            return false;
        std::vector<std::string> refs;
        for (const auto& [ref, contact] : byRef)
            refs.push_back(ref);
        for (size_t a = 0; a < refs.size(); a += kInListSize) {
            const size_t b = std::min(refs.size(), a + kInListSize);
            // Details of a contact that is not in byRef are skipped, so items are added only to
            // contacts loaded in this slice.
            const auto owner = [&](const std::string& ref) {
                const auto it = byRef.find(ref);
                return it == byRef.end() ? nullptr : it->second;
            };
            dir::TSQLStatement items{"SELECT * FROM CONTACT_ITEMS WHERE ", {}};
            inList(items, "Contact_Unique_Ref", refs, a, b);
            bool ok = readRows("CONTACT_ITEMS", items, dir::BuildContactItem,
                               [&](std::unique_ptr<dir::TQDXContactItem> r) {
                                   if (dir::TQDXContactHeader* c = owner(r->Contact_Unique_Ref)) {
                                       const std::string key = r->Contact_Item_Ref;
                                       c->Items.Add(key, std::move(r));
                                   }
                               });
            // Two passes, 1 for internal and 2 for external numbers, as in LoadContactNumbers. The
            // type pattern is the first parameter, because its placeholder precedes the IN list in
            // the text.
            for (int kind = 1; ok && kind <= 2; ++kind) {
                dir::TSQLStatement numbers{std::string("SELECT * FROM CONTACT_NUMBERS WHERE Device_Type ") +
                                               (kind == 1 ? "LIKE ?" : "NOT LIKE ?") + " AND ",
                                           {std::string("INTN%")}};
                inList(numbers, "Contact_Unique_Ref", refs, a, b);
                ok =
                    readRows("CONTACT_NUMBERS", numbers, dir::BuildContactNumber,
                             [&](std::unique_ptr<dir::TQDXContactNumber> r) {
                                 dir::TQDXContactHeader* c = owner(r->Contact_Unique_Ref);
                                 if (!c)
                                     return;
                                 const std::string key = r->Number_Unique_Ref;
                                 (kind == 1 ? c->InternalNumbers : c->ExternalNumbers).Add(key, std::move(r));
                             });
            }
            dir::TSQLStatement info{"SELECT * FROM CONTACT_INFO WHERE ", {}};
            inList(info, "Contact_Unique_Ref", refs, a, b);
            ok = ok && readRows("CONTACT_INFO", info, dir::BuildContactInfo,
                                [&](std::unique_ptr<dir::TQDXContactInfo> r) {
                                    if (dir::TQDXContactHeader* c = owner(r->Contact_Unique_Ref)) {
                                        const std::string key = r->Info_Unique_Ref;
                                        c->Information.Add(key, std::move(r));
                                    }
                                });
            if (!ok)
                return false;
        }
        // Group numbers hang on internal numbers only, so these are gathered once all details are
        // in. One contact can have several numbers, so this list can be longer than the contacts'
        // and is sliced again.
        std::vector<std::string> internalRefs;
        std::map<std::string, dir::TQDXContactNumber*> internalByRef;
        for (const auto& [ref, contact] : byRef)
            for (int i = 0; i < contact->InternalNumbers.Count(); ++i) {
                dir::TQDXContactNumber* n = contact->InternalNumbers.Item(i);
                internalRefs.push_back(n->Number_Unique_Ref);
                internalByRef[n->Number_Unique_Ref] = n;
            }
        for (size_t a = 0; a < internalRefs.size(); a += kInListSize) {
            const size_t b = std::min(internalRefs.size(), a + kInListSize);
            dir::TSQLStatement groups{"SELECT * FROM DIRECTORY_GROUP_NUMBERS WHERE ", {}};
            inList(groups, "Number_Unique_Ref", internalRefs, a, b);
            if (!readRows("DIRECTORY_GROUP_NUMBERS", groups, dir::BuildDirGroupNumber,
                          [&](std::unique_ptr<dir::TQDXDirectoryGroupNumber> r) {
                              const auto it = internalByRef.find(r->Number_Unique_Ref);
                              if (it == internalByRef.end())
                                  return;
                              const std::string key = r->Directory_Group_Number_Ref;
                              it->second->GroupNumbers.Add(key, std::move(r));
                          }))
                return false;
        }
    }
    return true;
}

// --- timed events and the worker ---

TQDXDatabases::TStatusSnapshot TSyncDatabases::StatusSnapshot() const {
    // Copies the queue under its mutex. Events the worker has already taken out to run are no
    // longer in it and do not appear.
    TStatusSnapshot out;
    std::lock_guard hold(eventsMutex_);
    out.Triggers.reserve(timerEvents_.size());
    for (const TTimerEventItem& e : timerEvents_)
        out.Triggers.push_back(
            {"", 0, 0, e.Request.TransactionNo, e.Kind, e.SubKind, TickToWall(e.Due), TickToWall(e.Created)});
    // The layer does not reconnect on its own, so its retry count stays 0.
    return out;
}

// Keeps the queue sorted by due time, which lets the worker look only at the front. With events
// due at 10, 20, 20 and 30, a new one due at 20 goes in just before 30.
void TSyncDatabases::addEvent(TTimerEventItem event) {
    {
        std::lock_guard hold(eventsMutex_);
        // After the last event due no later: equal due times keep their order.
        auto at = std::upper_bound(timerEvents_.begin(), timerEvents_.end(), event.Due,
                                   [](uint64_t due, const TTimerEventItem& e) { return due < e.Due; });
        timerEvents_.insert(at, std::move(event));
    }
    eventsChanged_.notify_all();
}

// Code 0 means that the disconnect has been queued, not that it is done. Because the worker
// performs it, records queued earlier are written first.
void TSyncDatabases::OfflineDisconnectDatabase(int32_t kind, int32_t& code) {
    TSQLDatabaseConnectionItem* c = connection(kind);
    if (!c) {
        code = kNoEntry;
        return;
    }
    if (!(kind == qdxdtStatic ? staticConnected_ : dynamicConnected_)) {
        code = kNotConnected;
        return;
    }
    // Due at once: the same tick serves as due time and creation time.
    const uint64_t now = platform::tickCount();
    addEvent({now, tetDisconnect, kind == qdxdtStatic ? tesStaticDB : tesDynamicDB, now, {}, {}});
    code = 0;
}

// Takes over the request, and the record goes back to its owner through OnSynchResult. When either
// database is offline that happens on the caller's thread before this returns; otherwise it
// happens later on the worker's thread.
void TSyncDatabases::PSynchDBReq(TSynchRecordRequest request) {
    if (!staticConnected_ || !dynamicConnected_) {
        TPendingRecord r{std::move(request), {}, kOffline};
        report(r);
        return;
    }
    const uint64_t now = platform::tickCount();
    addEvent({now, tetSynchRecord, tesNoEvent, now, std::move(request), {}});
}

// Needs both databases, since one copy is compared with the other. When either is offline the
// request is dropped without a report.
void TSyncDatabases::RepairDynamicCopy(const std::string& sourceRef) {
    if (!staticConnected_ || !dynamicConnected_)
        return;
    const uint64_t now = platform::tickCount();
    addEvent({now, tetRepairCopy, tesNoEvent, now, {}, sourceRef});
}

// Queues a disconnect for both databases and waits for the worker to carry them out. It must be
// called while the worker is still running, hence before destruction.
void TSyncDatabases::ShutDownDatabases() {
    // Set before the disconnects are queued, so that the status changes they cause are not passed
    // to OnStatus.
    shuttingDown_ = true;
    for (int32_t kind : {qdxdtStatic, qdxdtDynamic}) {
        int32_t code = 0;
        OfflineDisconnectDatabase(kind, code);
    }
    const uint64_t until = platform::tickCount() + kShutDownWaitMs;
    // Polls the flags that disconnectDatabase() clears. The deadline keeps a connection that will
    // not close from holding up the shutdown for ever.
    while ((staticConnected_ || dynamicConnected_) && platform::tickCount() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TSyncDatabases::workerLoop() {
    platform::setCurrentThreadName("dbOffline");
    const platform::ThreadRef self = platform::currentThread();
    workerHandle_ = self.handle;
    workerId_ = self.id;
    // Held by the loop except while it waits or runs events, so stop_ and the queue are tested as
    // one step.
    std::unique_lock lock(eventsMutex_);
    for (;;) {
        if (stop_) {
            workerId_ = 0;
            workerHandle_ = 0;
            return;
        }
        const uint64_t now = platform::tickCount();
        if (timerEvents_.empty() || timerEvents_.front().Due > now) {
            // Until the next event falls due or one arrives; a manual clock moves without a word.
            uint64_t wait = timerEvents_.empty() ? 60'000 : timerEvents_.front().Due - now;
            if (platform::clock().isManual())
                wait = std::min<uint64_t>(wait, 2);
            eventsChanged_.wait_for(lock, std::chrono::milliseconds(wait));
            // A wake-up says nothing about its cause, so the stop flag, the clock and the queue
            // are all tested again from the top.
            continue;
        }
        // Every event that is due, in due-time order.
        std::vector<TTimerEventItem> due;
        while (!timerEvents_.empty() && timerEvents_.front().Due <= now) {
            due.push_back(std::move(timerEvents_.front()));
            timerEvents_.pop_front();
        }
        // Released while the events run, because database work can take long and callers must be
        // able to queue more meanwhile. The events were moved out beforehand, so nothing here
        // refers to the queue.
        lock.unlock();
        runEvents(due);
        lock.lock();
    }
}

// Gathers neighbouring synchronisation records so that they share transactions. The sequence
// record, record, disconnect, record becomes one batch of two, then the disconnect, then a batch
// of one.
void TSyncDatabases::runEvents(std::vector<TTimerEventItem>& events) {
    std::vector<TPendingRecord> records;
    auto flush = [&] {
        if (!records.empty())
            applyRecords(records);
        records.clear();
    };
    for (TTimerEventItem& e : events) {
        try {
            if (e.Kind == tetSynchRecord) {
                // Starts out as kFailed, so a record counts as applied only once applyRecords()
                // has said so.
                records.push_back({std::move(e.Request), {}, kFailed});
                continue;
            }
            flush(); // a disconnect or a repair comes after the records queued before it
            if (e.Kind == tetDisconnect)
                disconnectDatabase(e.SubKind);
            else if (e.Kind == tetRepairCopy) {
                // Statistics are brought up to date first because the repair's queries filter
                // whole tables by source. Their failure does not stop the repair.
                refreshStatistics();
                repairCopy(e.SourceRef);
            }
        } catch (const std::exception& ex) {
            error("VelSource.Execute REvents", "50",
                  std::string("REventType:") + KindName(e.Kind) + " REventSubType:" + SubKindName(e.SubKind),
                  platform::logEscape(ex.what()));
        }
    }
    // Writes the records left after the last event. It has its own guard because an exception
    // leaving the worker thread would end the process.
    try {
        flush();
    } catch (const std::exception& ex) {
        error("VelSource.Execute REvents", "50", "REventType:tetSynchRecord", platform::logEscape(ex.what()));
    }
}

// Runs on the worker. It takes the connection's lock, so it waits for a reader or a transaction in
// progress before it closes the link.
void TSyncDatabases::disconnectDatabase(TTimerEventSubType sub) {
    const int32_t kind = sub == tesStaticDB ? qdxdtStatic : qdxdtDynamic;
    TSQLDatabaseConnectionItem* c = connection(kind);
    int32_t code = 0;
    bool connected = false;
    if (!c) {
        code = kNoEntry;
    } else {
        platform::Locker hold(c->Lock());
        if (!c->Connected())
            code = kNotConnected;
        else if (c->Disconnect() != 1)
            code = kStillConnected;
        // Asked of the connection again and not assumed, so the flag stays true when the
        // disconnect did not succeed.
        connected = c->Connected();
        (kind == qdxdtStatic ? staticConnected_ : dynamicConnected_) = connected;
    }
    if (code != 0) {
        log(TraceFields({"DisconnectDatabase.Error", "DBType:" + std::to_string(kind),
                         "ErrorCode:" + std::to_string(code)}));
        return;
    }
    if (events_.OnStatus && !shuttingDown_)
        events_.OnStatus(kind, connected ? 1 : 0);
}

// --- offline application ---

std::string TSyncDatabases::allocateReference(uint8_t kind) {
    // Draws one reference from the logging database's counters, whichever database the row is for,
    // so both copies of a row carry the same one. Failure of any kind gives an empty string.
    if (kind >= std::size(kCounters))
        return {};
    const TCounter& k = kCounters[kind];
    TSQLDatabaseConnectionItem* c = connection(qdxdtDynamic);
    if (!c)
        return {};
    platform::Locker hold(c->Lock());
    if (!c->Connected() || c->StartTransaction() != 0)
        return {};
    // Filled only when the raised counter has been read back, so an empty value also marks the
    // failure that leads to the rollback. Raising before reading keeps another writer from getting
    // the same number between the two statements.
    std::string ref;
    int32_t status = 0;
    // The names come from the fixed table above.
    c->ExecSQL({std::string("UPDATE UNIQUE_NUMBERS SET ") + k.counter + " = " + k.counter + " + 1", {}},
               status, kAllocationRetries, "USNA");
    if (status == 0) {
        c->OpenSQL({std::string("SELECT ") + k.counter + ", " + k.prefix + " FROM UNIQUE_NUMBERS", {}},
                   status, kAllocationRetries, "UNIQUE_NUMBERS");
        try {
            if (status == 0 && c->Query()->next()) {
                char digits[32];
                // Six digits at least, padded with zeros: counter 42 gives "000042", while 1234567
                // is written in full and not cut.
                std::snprintf(digits, sizeof digits, "%06lld",
                              static_cast<long long>((*c->Query())[k.counter].asInteger()));
                ref = (*c->Query())[k.prefix].asText() + digits;
            }
        } catch (const std::exception& e) {
            int32_t errorClass = 0;
            sql_.ReportSQLError(c, e, "USNA", errorClass);
        }
    }
    // The reference is handed out only after the commit. If the record that asked for it then
    // fails, its number stays used up.
    if (!ref.empty() && c->EndTransaction(true) == 1) {
        log(TraceFields({"USNA", "Commited"}));
        return ref;
    }
    c->EndTransaction(false);
    log(TraceFields({"USNA", "RolledBack"}));
    return {};
}

// Draws the references of a whole batch of records in one transaction. If anything goes wrong
// refBlock_ stays empty and nextReference() falls back to one allocation at a time, so a failure
// here costs time but not the batch.
void TSyncDatabases::allocateReferenceBlock(const std::vector<TPendingRecord>& records) {
    // Numbers left over from an earlier batch are discarded; they are already counted as used in
    // the database.
    for (auto& block : refBlock_)
        block.clear();
    std::array<long long, std::size(kCounters)> need{};
    for (const TPendingRecord& r : records)
        if (r.Request.SynchRecord)
            for (const auto& item : r.Request.SynchRecord->PendingActions)
                if (item->Action == dir::uaAdd && !item->RefAllocated && item->Kind < need.size())
                    ++need[item->Kind];
    // A single new row draws on its counter as before.
    long long total = 0;
    for (long long n : need)
        total += n;
    if (total <= 1)
        return;
    TSQLDatabaseConnectionItem* c = connection(qdxdtDynamic);
    if (!c)
        return;
    platform::Locker hold(c->Lock());
    if (!c->Connected() || c->StartTransaction() != 0)
        return;
    std::array<std::deque<std::string>, std::size(kCounters)> taken;
    // Every counter drawn on in one update and read back in one query (two round trips a
    // wake-up, not two a kind). The names come from the fixed table above.
    dir::TSQLStatement update{"UPDATE UNIQUE_NUMBERS SET ", {}}, select{"SELECT ", {}};
    for (size_t kind = 0; kind < need.size(); ++kind) {
        if (need[kind] == 0)
            continue;
        const TCounter& k = kCounters[kind];
        // No parameter yet means no counter yet, so this decides the comma in both statements.
        const bool first = update.Params.empty();
        update.Text += std::string(first ? "" : ", ") + k.counter + " = " + k.counter + " + ?";
        update.Params.emplace_back(static_cast<int64_t>(need[kind]));
        select.Text += std::string(first ? "" : ", ") + k.counter + ", " + k.prefix;
    }
    select.Text += " FROM UNIQUE_NUMBERS";
    int32_t status = 0;
    c->ExecSQL(update, status, kAllocationRetries, "USNA");
    bool ok = status == 0;
    if (ok)
        c->OpenSQL(select, status, kAllocationRetries, "UNIQUE_NUMBERS");
    try {
        ok = ok && status == 0 && c->Query()->next();
        for (size_t kind = 0; ok && kind < need.size(); ++kind) {
            if (need[kind] == 0)
                continue;
            const TCounter& k = kCounters[kind];
            const long long last = (*c->Query())[k.counter].asInteger();
            const std::string prefix = (*c->Query())[k.prefix].asText();
            // The counter read back is the last number of the block. If it stood at 41 and three
            // were needed it now reads 44, and the loop yields 42, 43 and 44.
            for (long long n = last - need[kind] + 1; n <= last; ++n) {
                char digits[32];
                std::snprintf(digits, sizeof digits, "%06lld", n);
                taken[kind].push_back(prefix + digits);
            }
        }
    } catch (const std::exception& e) {
        int32_t errorClass = 0;
        sql_.ReportSQLError(c, e, "USNA", errorClass);
        ok = false;
    }
    if (ok && c->EndTransaction(true) == 1) {
        log(TraceFields({"USNA", "Commited", "Rows:" + std::to_string(total)}));
        // Published only after the commit, so references of a rolled-back block cannot be handed
        // out.
        refBlock_ = std::move(taken);
        return;
    }
    c->EndTransaction(false);
    log(TraceFields({"USNA", "RolledBack", "Rows:" + std::to_string(total)}));
}

std::string TSyncDatabases::nextReference(uint8_t kind) {
    if (kind < refBlock_.size() && !refBlock_[kind].empty()) {
        std::string ref = std::move(refBlock_[kind].front());
        refBlock_[kind].pop_front();
        return ref;
    }
    return allocateReference(kind);
}

// Gives new rows their references and lists the record's updates in order. It returns false when a
// reference cannot be had or when the record has nothing to do, and the record is then reported as
// failed.
bool TSyncDatabases::buildUpdateList(TPendingRecord& record) {
    TSynchRecord& r = *record.Request.SynchRecord;
    for (auto& item : r.PendingActions) {
        if (item->Action == dir::uaAdd && !item->RefAllocated) {
            // On failure the items already numbered keep their references, so a retry goes on from
            // there.
            const std::string ref = nextReference(item->Kind);
            if (ref.empty()) {
                error("UpdSynchItemUR", "UR:", "", "no reference could be allocated");
                return false;
            }
            item->OwnRef() = ref;
            item->RefAllocated = true;
            // The linked item must stand earlier in PendingActions, since its own reference has to
            // be final when it is copied here.
            if (dir::TSynchUpdateItem* link = item->Link) {
                // Items, numbers and information of a new contact take its header's reference; a
                // directory-group number takes its number's.
                if (item->Kind == dir::ukDirGroupNumber && link->Kind == dir::ukNumber)
                    static_cast<dir::TDirGroupNumberUpdates&>(*item).Number_Unique_Ref = link->OwnRef();
                else if (link->Kind == dir::ukHeader) {
                    const std::string& contact = link->OwnRef();
                    if (item->Kind == dir::ukItem)
                        static_cast<dir::TContactItemUpdates&>(*item).Contact_Unique_Ref = contact;
                    else if (item->Kind == dir::ukNumber)
                        static_cast<dir::TContactNumberUpdates&>(*item).Contact_Unique_Ref = contact;
                    else if (item->Kind == dir::ukInfo)
                        static_cast<dir::TContactInfoUpdates&>(*item).Contact_Unique_Ref = contact;
                }
            }
        }
        // The list holds plain pointers; the record keeps ownership. They stay valid until
        // applyRecords() moves the items to CommitActions.
        record.Updates.push_back(item.get());
    }
    for (auto& item : r.DBOnlyActions)
        record.Updates.push_back(item.get());
    return !record.Updates.empty();
}

// Writes the items on a connection whose lock and transaction the caller already holds, and stops
// at the first failure. The caller decides on commit or rollback. Batched, it collects rows and
// updates and sends them together; otherwise each item is a statement of its own with retries.
bool TSyncDatabases::runUpdates(TSQLDatabaseConnectionItem& c,
                                const std::vector<dir::TSynchUpdateItem*>& items, bool batched) {
    const std::string& dbName = c.Database().Name;
    // A table's batch is the connection's, so its statement is prepared once, not once a wake-up.
    db::BatchInsert* batch = nullptr;
    int batchKind = -1;
    std::string batchText;
    // Sends the rows waiting in the open batch and closes it for this run. A batch that failed is
    // dropped from the connection, so a later run starts with a new one.
    auto flush = [&]() -> bool {
        if (!batch)
            return true;
        bool ok = true;
        try {
            batch->finish();
        } catch (const std::exception& e) {
            int32_t errorClass = 0;
            sql_.ReportSQLError(&c, e, "GDUM.Update", errorClass);
            ok = false;
            c.DropBatch(batchKind);
        }
        log(TraceFields({ok ? "GDUM.Update(Success)" : "GDUM.Update(Failed)", batchText, dbName}));
        batch = nullptr;
        batchKind = -1;
        return ok;
    };
    // On PostgreSQL alike updates in a row go as one statement a few hundred (a round trip each
    // took most of a pass that changes every contact); their sizes are powers of two, so that
    // few statements are prepared.
    const bool grouped = batched && c.Dbms() == db::Dbms::PostgreSQL;
    std::vector<const dir::TSynchUpdateItem*> group;
    std::set<std::string> groupKeys;
    std::string groupText;
    // Sends the collected updates in parts, each the largest size that fits when halving from
    // kUpdateGroup. Thirteen updates go as 8, 4 and 1.
    auto flushGroup = [&]() -> bool {
        for (size_t from = 0; from < group.size();) {
            size_t n = kUpdateGroup;
            while (n > group.size() - from)
                n /= 2;
            const std::vector<const dir::TSynchUpdateItem*> part(group.begin() + static_cast<ptrdiff_t>(from),
                                                                 group.begin() +
                                                                     static_cast<ptrdiff_t>(from + n));
            std::optional<dir::TSQLStatement> sql = dir::TSynchUpdateItem::BuildUpdatesSQL(part);
            if (!sql) { // not alike after all: the first alone
                n = 1;
                sql = part.front()->BuildSQL();
            }
            from += n;
            if (!sql)
                continue;
            const int32_t status = c.ExecPrepared(*sql, "GDUM.Update");
            log(TraceFields({status == 0 ? "GDUM.Update(Success)" : "GDUM.Update(Failed)", sql->Text, dbName,
                             "Rows:" + std::to_string(n)}));
            if (status != 0)
                return false;
        }
        group.clear();
        groupKeys.clear();
        groupText.clear();
        return true;
    };
    for (dir::TSynchUpdateItem* item : items) {
        if (grouped && item->Action == dir::uaUpdate) {
            const std::optional<dir::TSQLStatement> one = item->BuildSQL();
            if (!one)
                continue;
            // The same statement text (the same columns), and no key twice in the group.
            const bool joins = one->Text == groupText && group.size() < kUpdateGroup &&
                               !groupKeys.count(one->Params.back().asText());
            if (!group.empty() && !joins && !flushGroup())
                return false;
            // New rows collected before this update are sent ahead of it, which keeps the order of
            // the items.
            if (!flush())
                return false;
            group.push_back(item);
            groupKeys.insert(one->Params.back().asText()); // the key, last
            groupText = one->Text;
            continue;
        }
        // The item at hand is not a groupable update, so the updates collected so far must reach
        // the database before it does.
        if (!group.empty() && !flushGroup())
            return false;
        if (batched && item->Action == dir::uaAdd) {
            // A new row goes into its table's batch as values: no statement text of its own.
            if (batchKind != item->Kind) {
                // Only one batch is open at a time, so a change of kind sends the previous one.
                // Callers sort new rows by kind to make this happen once per table.
                if (!flush())
                    return false;
                batchText = item->InsertInto();
                batch = &c.Batch(item->Kind, batchText, item->InsertColumns());
                batchKind = item->Kind;
            }
            try {
                batch->add(item->InsertRow());
            } catch (const std::exception& e) {
                int32_t errorClass = 0;
                sql_.ReportSQLError(&c, e, "GDUM.Update", errorClass);
                c.DropBatch(batchKind); // its rows not sent are dropped with it
                return false;
            }
            continue;
        }
        const std::optional<dir::TSQLStatement> sql = item->BuildSQL();
        // An item that yields no statement has nothing to write and does not count as a failure.
        if (!sql)
            continue;
        if (!flush())
            return false;
        int32_t status = 0;
        // Together, a failure redoes the records one by one, each under its savepoint: a change
        // needs no savepoint of its own here, and its statement is prepared once.
        if (batched)
            status = c.ExecPrepared(*sql, "GDUM.Update");
        else
            c.ExecSQL(*sql, status, kUpdateRetries, "GDUM.Update");
        log(TraceFields({status == 0 ? "GDUM.Update(Success)" : "GDUM.Update(Failed)", sql->Text, dbName}));
        if (status != 0)
            return false;
    }
    // Rows or updates still collected have not been sent yet, so success is known only after both
    // flushes.
    return flush() && flushGroup();
}

// Tries all records in one transaction and, if that fails, repeats them one at a time so that a
// bad record does not take the others with it. The outcome is left in each record: the database's
// bit in AppliedTo, or Failed.
void TSyncDatabases::applyToDatabase(std::vector<TPendingRecord*>& records, bool dynamic) {
    const uint8_t bit = dynamic ? TSynchRecord::kAppliedDynamic : TSynchRecord::kAppliedStatic;
    const char* tag = dynamic ? "ODU" : "GOU";
    std::vector<TPendingRecord*> todo;
    for (TPendingRecord* r : records)
        if (!r->Failed && !(r->Request.SynchRecord->AppliedTo & bit))
            todo.push_back(r);
    if (todo.empty())
        return;
    TSQLDatabaseConnectionItem* c = connection(dynamic ? qdxdtDynamic : qdxdtStatic);
    auto failAll = [&] {
        for (TPendingRecord* r : todo)
            r->Failed = true;
    };
    if (!c) {
        failAll();
        return;
    }
    platform::Locker hold(c->Lock());
    const std::string& dbName = c->Database().Name;
    // Ends the transaction and tells whether the changes are now stored: true only when a commit
    // was asked for and it succeeded.
    auto end = [&](bool commit) {
        const bool committed = c->EndTransaction(commit) == 1 && commit;
        log(TraceFields({std::string(tag) + (committed ? ".Committed" : ".RolledBack"), "DB:" + dbName}));
        return committed;
    };
    if (!c->Connected() || c->StartTransaction() != 0) {
        failAll();
        return;
    }
    // All records together: their changes of existing rows in order, then their new rows, a
    // batch a table (new rows have references of their own, which no change names).
    std::vector<dir::TSynchUpdateItem*> changes, adds;
    for (TPendingRecord* r : todo)
        for (dir::TSynchUpdateItem* item : r->Updates)
            (item->Action == dir::uaAdd ? adds : changes).push_back(item);
    // Kinds 0, 1, 2, 0, 1 become 0, 0, 1, 1, 2, which opens three batches and not five. The sort
    // is stable, so rows of one kind keep their order.
    std::stable_sort(
        adds.begin(), adds.end(),
        [](const dir::TSynchUpdateItem* a, const dir::TSynchUpdateItem* b) { return a->Kind < b->Kind; });
    const bool ok = runUpdates(*c, changes, true) && runUpdates(*c, adds, true);
    if (end(ok)) {
        for (TPendingRecord* r : todo)
            r->Request.SynchRecord->AppliedTo |= bit;
        return;
    }
    // With a single record there is nothing to separate, and a second attempt would only repeat
    // the failure.
    if (todo.size() == 1) {
        failAll();
        return;
    }
    // Record by record: a failing one takes back only its own rows.
    if (c->StartTransaction() != 0) {
        failAll();
        return;
    }
    // Records whose changes are in the open transaction but not yet committed. Their bit is set
    // only after the commit below.
    std::vector<TPendingRecord*> written;
    for (TPendingRecord* r : todo) {
        try {
            db::Savepoint point(c->Link());
            // Runs the record's updates in their own order and unbatched, so that each error shows
            // up inside this record's savepoint and not in a later flush.
            if (runUpdates(*c, r->Updates, false)) {
                point.release();
                written.push_back(r);
            } else {
                point.rollback();
                r->Failed = true;
            }
        } catch (const std::exception& e) {
            int32_t errorClass = 0;
            sql_.ReportSQLError(c, e, dynamic ? "OnlineDynamicUpdates" : "OnlineStaticUpdates", errorClass);
            r->Failed = true;
        }
    }
    if (end(true)) {
        for (TPendingRecord* r : written)
            r->Request.SynchRecord->AppliedTo |= bit;
    } else {
        for (TPendingRecord* r : written)
            r->Failed = true;
    }
}

// Takes a batch from references to report. Each record is reported exactly once on this path,
// after both databases have been tried, with kApplied, kFailed or kOffline.
void TSyncDatabases::applyRecords(std::vector<TPendingRecord>& records) {
    if (staticConnected_ && dynamicConnected_)
        allocateReferenceBlock(records);
    std::vector<TPendingRecord*> live;
    for (TPendingRecord& r : records) {
        if (!r.Request.SynchRecord) {
            r.Failed = true;
            continue;
        }
        // Tested again although PSynchDBReq() did so, because a disconnect may have run between
        // the queueing and now.
        if (!staticConnected_ || !dynamicConnected_) {
            r.Result = kOffline;
            continue;
        }
        if (!buildUpdateList(r)) {
            r.Failed = true;
            continue;
        }
        live.push_back(&r);
    }
    // The configuration database goes first. A record that fails there is skipped in the logging
    // database, so on a first attempt the logging copy does not get ahead of it.
    applyToDatabase(live, false);
    applyToDatabase(live, true);
    for (TPendingRecord& r : records) {
        if (r.Result == kOffline || !r.Request.SynchRecord) {
            report(r);
            continue;
        }
        TSynchRecord& s = *r.Request.SynchRecord;
        const uint8_t both = TSynchRecord::kAppliedStatic | TSynchRecord::kAppliedDynamic;
        // Both bits are required, and they may come from different attempts: static from an
        // earlier one and dynamic from this one.
        if (!r.Failed && s.AppliedTo == both) {
            for (auto* list : {&s.PendingActions, &s.DBOnlyActions}) {
                // The written items move to CommitActions, where the receiver of the record finds
                // what was stored.
                for (auto& item : *list)
                    s.CommitActions.push_back(std::move(item));
                list->clear();
            }
            // Cleared so that the record's next set of changes is written to both databases again.
            s.AppliedTo = 0;
            r.Result = kApplied;
        } else {
            r.Result = kFailed;
            // One database has committed and the other has not. The bit stays in the record, so
            // when it is queued again only the missing side is written.
            if (s.AppliedTo != 0)
                error("VelSource", "SynchRecordRequest",
                      s.AppliedTo == TSynchRecord::kAppliedStatic ? "Partial:Static" : "Partial:Dynamic",
                      "the change is in one database only; a retry writes the other");
        }
        report(r);
    }
}

namespace {

// A directory table of the copy: its columns, the key first, and the condition that picks the
// rows of one source's contacts (the source's reference its one parameter).
struct TCopyTable {
    const char* table;
    // Used as it stands in the SELECT and the INSERT, and its commas are counted for the
    // placeholders. It must therefore stay a plain list of names with the key in front.
    const char* columns;
    const char* ofSource;
};
// Runs inside whichever database is being read, so each side picks its rows by its own
// CONTACT_HEADER.
constexpr const char* kOfSourceContacts =
    "Contact_Unique_Ref IN (SELECT Contact_Unique_Ref FROM CONTACT_HEADER WHERE Source_Unique_Ref = ?)";
// Repairs go through the tables in this order, contact headers first and then the rows that refer
// to them.
constexpr TCopyTable kCopyTables[] = {
    {"CONTACT_HEADER",
     "Contact_Unique_Ref, Contact_Type, User_Unique_Ref, Contact_Category, Source_Unique_Ref, "
     "Source_Unique_ID, Rule_Unique_Ref",
     "Source_Unique_Ref = ?"},
    {"CONTACT_ITEMS",
     "Contact_Item_Ref, Contact_Unique_Ref, Contact_Property_Ref, Property_Data, Property_Seq",
     kOfSourceContacts},
    {"CONTACT_NUMBERS", "Number_Unique_Ref, Contact_Unique_Ref, Device_Number, Device_Type, DataSourceType",
     kOfSourceContacts},
    {"CONTACT_INFO", "Info_Unique_Ref, Contact_Unique_Ref, Information, Absent_Message", kOfSourceContacts},
    {"DIRECTORY_GROUP_NUMBERS",
     "Directory_Group_Number_Ref, Directory_Group_Unique_Ref, Number_Unique_Ref, BLF",
     "Number_Unique_Ref IN (SELECT n.Number_Unique_Ref FROM CONTACT_NUMBERS n, CONTACT_HEADER h WHERE "
     "n.Contact_Unique_Ref = h.Contact_Unique_Ref AND h.Source_Unique_Ref = ?)"},
};

using TCopyRows = std::map<std::string, std::vector<std::vector<db::Value>>>; // by key

// fn(qdxdtStatic) on a thread of its own while fn(qdxdtDynamic) runs on the caller's: each
// database's connection waits on its own server, so the two take the time of the slower one.
template <class Fn> std::pair<bool, bool> inBothAtOnce(Fn fn) {
    bool own = false;
    // Exceptions are caught inside the thread, as one that escaped would end the process. They
    // count as false.
    std::thread other([&] {
        try {
            own = fn(TQDXDatabases::qdxdtStatic);
        } catch (const std::exception&) {
        }
    });
    bool copy = false;
    // Caught here too, because leaving before the join would destroy a running thread, which also
    // ends the process.
    try {
        copy = fn(TQDXDatabases::qdxdtDynamic);
    } catch (const std::exception&) {
    }
    // own is written by the other thread, so it may be read only after this.
    other.join();
    return {own, copy};
}

// Two rows hold the same when each value is null in both or has the same text in both (the two
// databases may be of different engines, which type a value differently).
bool sameRows(std::vector<std::vector<db::Value>> a, std::vector<std::vector<db::Value>> b) {
    using Text = std::vector<std::pair<bool, std::string>>;
    auto texts = [](const std::vector<std::vector<db::Value>>& rows) {
        std::vector<Text> out;
        for (const auto& row : rows) {
            Text t;
            // The null flag is kept beside the text, so a null and an empty text count as
            // different.
            for (const db::Value& v : row)
                t.emplace_back(v.isNull(), v.isNull() ? std::string() : v.asText());
            out.push_back(std::move(t));
        }
        // The databases may return rows in any order, so both sides are sorted before they are
        // compared.
        std::sort(out.begin(), out.end());
        return out;
    };
    return a.size() == b.size() && texts(a) == texts(b);
}

} // namespace

// Asks PostgreSQL to renew its planner statistics for the copied tables. Databases that are not
// connected or of another engine are passed over, and the results are only logged.
void TSyncDatabases::refreshStatistics() {
    inBothAtOnce([this](int32_t kind) {
        TSQLDatabaseConnectionItem* c = connection(kind);
        if (!c)
            return true;
        platform::Locker hold(c->Lock());
        if (!c->Connected() || c->Dbms() != db::Dbms::PostgreSQL)
            return true;
        // A login that does not own a table gets a warning for it, not an error; a failure costs
        // only the plans' quality, and the pass goes on.
        std::string tables;
        for (const TCopyTable& t : kCopyTables)
            tables += std::string(tables.empty() ? "" : ", ") + t.table;
        int32_t status = 0;
        c->ExecSQL({"ANALYZE " + tables, {}}, status, 0, "RefreshStatistics");
        log(TraceFields(
            {status == 0 ? "RefreshStatistics(Success)" : "RefreshStatistics(Failed)", c->Database().Name}));
        return status == 0;
    });
}

// Makes the logging database's rows of one source equal to the configuration database's. It
// compares table by table, then deletes and inserts the differences in one transaction. The
// configuration database is only read.
void TSyncDatabases::repairCopy(const std::string& sourceRef) {
    // Both copies read first, at once, each under its own connection's lock.
    auto read = [&](int32_t kind, const TCopyTable& t, TCopyRows& rows) {
        TSQLDatabaseConnectionItem* c = connection(kind);
        if (!c)
            return false;
        platform::Locker hold(c->Lock());
        if (!c->Connected())
            return false;
        int32_t status = 0;
        c->OpenSQL(
            {std::string("SELECT ") + t.columns + " FROM " + t.table + " WHERE " + t.ofSource, {sourceRef}},
            status, kQueryRetries, t.table);
        if (status != 0)
            return false;
        try {
            db::Statement& q = *c->Query();
            while (q.next()) {
                std::vector<db::Value> row;
                for (size_t i = 0; i < q.row().size(); ++i)
                    row.push_back(q.row().at(i));
                // The key is copied before the row is moved, and it is the first column because
                // the tables' column lists begin with it. Several rows may share a key, hence a
                // list for each.
                const std::string key = row.front().asText();
                rows[key].push_back(std::move(row));
            }
            return true;
        } catch (const std::exception& e) {
            int32_t errorClass = 0;
            sql_.ReportSQLError(c, e, t.table, errorClass);
            return false;
        }
    };
    struct TRepair {
        const TCopyTable* table;
        std::vector<std::string> stale;             // logging keys to delete
        std::vector<std::vector<db::Value>> insert; // configuration rows to write
    };
    // All tables are compared before anything is written, so a read failure in a late table leaves
    // the logging database untouched.
    std::vector<TRepair> repairs;
    size_t changed = 0;
    for (const TCopyTable& t : kCopyTables) {
        TCopyRows own, copy;
        const auto [ownRead, copyRead] =
            inBothAtOnce([&](int32_t kind) { return read(kind, t, kind == qdxdtStatic ? own : copy); });
        if (!ownRead || !copyRead) {
            error("RepairDynamicCopy", t.table, "SUR:" + platform::logEscape(sourceRef),
                  "the copies could not be read");
            return;
        }
        TRepair r{&t, {}, {}};
        // A key is stale when it exists only in the logging copy or when its rows differ there. In
        // the second case the loop below inserts the right rows, so the key is deleted and written
        // anew.
        for (const auto& [key, rows] : copy) {
            const auto it = own.find(key);
            if (it == own.end() || !sameRows(it->second, rows))
                r.stale.push_back(key);
        }
        for (const auto& [key, rows] : own) {
            const auto it = copy.find(key);
            if (it != copy.end() && sameRows(it->second, rows))
                continue;
            // Counts keys, not rows, and serves only to tell whether there is work. One differing
            // key adds 1 here and 1 more through the stale list.
            ++changed;
            for (const auto& row : rows)
                r.insert.push_back(row);
        }
        changed += r.stale.size();
        repairs.push_back(std::move(r));
    }
    // Copies that already agree end here, without a transaction or a log line.
    if (changed == 0)
        return;
    TSQLDatabaseConnectionItem* c = connection(qdxdtDynamic);
    if (!c)
        return;
    platform::Locker hold(c->Lock());
    if (!c->Connected() || c->StartTransaction() != 0)
        return;
    bool ok = true;
    size_t deleted = 0, inserted = 0;
    for (const TRepair& r : repairs) {
        const std::string columns = r.table->columns;
        // The text up to the first comma is the key column, for example Contact_Item_Ref for
        // CONTACT_ITEMS.
        const std::string key = columns.substr(0, columns.find(','));
        // Deletes come before the inserts of the same table, since a differing row returns under
        // the key it had.
        for (size_t i = 0; ok && i < r.stale.size(); ++i, ++deleted) {
            int32_t status = 0;
            c->ExecSQL(
                {std::string("DELETE FROM ") + r.table->table + " WHERE " + key + " = ?", {r.stale[i]}},
                status, kUpdateRetries, "RepairDynamicCopy");
            ok = status == 0;
        }
        if (!ok)
            break;
        std::string insert = std::string("INSERT INTO ") + r.table->table + " (" + columns + ") VALUES (";
        // One placeholder per column, which is one more than the commas: the five columns of
        // CONTACT_ITEMS have four commas and give "?, ?, ?, ?, ?".
        for (size_t i = 0, n = static_cast<size_t>(std::count(columns.begin(), columns.end(), ',')) + 1;
             i < n; ++i)
            insert += i == 0 ? "?" : ", ?";
        insert += ")";
        for (size_t i = 0; ok && i < r.insert.size(); ++i, ++inserted) {
            int32_t status = 0;
            c->ExecSQL({insert, r.insert[i]}, status, kUpdateRetries, "RepairDynamicCopy");
            ok = status == 0;
        }
        if (!ok)
            break;
    }
    // After any failed statement ok is false, so the whole repair is rolled back and the copy
    // stays as it was. The counts in the log then tell how far it had come.
    const bool committed = c->EndTransaction(ok) == 1 && ok;
    log(TraceFields({committed ? "RepairDynamicCopy.Committed" : "RepairDynamicCopy.RolledBack",
                     "SUR:" + platform::logEscape(sourceRef), "Deleted:" + std::to_string(deleted),
                     "Inserted:" + std::to_string(inserted)}));
    if (!committed)
        error("RepairDynamicCopy", "", "SUR:" + platform::logEscape(sourceRef),
              "the logging database's copy could not be repaired");
}

// Ownership of the record passes to the handler, so the caller must not use SynchRecord
// afterwards. Without a handler it stays in the request and is destroyed with it.
void TSyncDatabases::report(TPendingRecord& record) {
    if (events_.OnSynchResult)
        events_.OnSynchResult(record.Request.Source, std::move(record.Request.SynchRecord),
                              platform::wallNow(), record.Request.TransactionNo, record.Result);
}

} // namespace dirsync
