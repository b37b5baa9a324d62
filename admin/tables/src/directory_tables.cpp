/*
 * Moves contacts with their numbers and items, environment properties, user options, resource
 * groups and devices between database tables and the in-memory graph. Loading order matters,
 * because later readers look up what earlier ones added: contact headers come before numbers and
 * items, contact properties before items, and resource groups before devices. A writer deletes a
 * chosen slice of its table and inserts the graph's rows in its place, so that slice has to agree
 * with what the matching reader takes in. WriteContactDetails runs its own transaction over two
 * tables; the other writers describe their work in a TableWrite for RunTableWriter. Every function
 * reports its outcome through Failed.
 */
#include "admin/tables/directory_tables.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>

#include "admin/base/admin_context.h"
#include "admin/base/gen_proc.h"
#include "admin/base/load_progress.h"
#include "admin/base/op_log.h"
#include "loader_pace.h"
#include "platform/clock.h"
#include "platform/log_text.h"
#include "platform/loop.h"
#include "platform/text.h"

namespace admin {

using platform::db::Row;
using platform::db::Value;
using namespace loader_pace;

namespace {

// The largest size_t equals std::string_view::npos, so passing it to substr keeps the whole text.
constexpr size_t kUnbounded = std::numeric_limits<size_t>::max();

// A text column into a text[N] field (TextColumn), or whole into an unbounded one.
std::string text(const Row& row, std::string_view column, size_t width = kUnbounded) {
    return width == kUnbounded ? row[column].asText() : TextColumn(row[column], width);
}
std::string trimmed(const Row& row, std::string_view column, size_t width = kUnbounded) {
    // Trimming comes before the cut, so padding that is trimmed away does not use up the width.
    // The std::string is built within the same expression, while any temporary text behind the
    // view is still alive.
    return std::string(TrimText(row[column].asText()).substr(0, width));
}
std::string trimmedText(std::string_view value) {
    return std::string(TrimText(value));
}

void writeLogLine(const std::string& line) {
    // Without a current context or an operation log the line is dropped, so callers need no check
    // of their own.
    if (TAdminContext* context = currentAdminContext(); context != nullptr && context->OpLog)
        context->OpLog->WriteEntry(line);
}

// The header rows of contacts the loaders take in: those of the two types.
constexpr const char* kLoadedTypes = "('INTNL','EXTNL')";
// Rows of `table` that do not belong to a contact of another type (whose rows are kept).
std::string notOfOtherType(const std::string& table) {
    // The table name is pasted into the SQL, so pass a fixed name from the code. For a number row,
    // an INTNL or EXTNL header makes the condition true, and so does having no header at all,
    // which lets a delete clear the rows of removed contacts. A header of another type, or with a
    // NULL type, makes it false. The NULL test is needed because NOT IN alone yields unknown for
    // NULL.
    return "NOT EXISTS (SELECT 1 FROM Contact_Header h WHERE h.Contact_Unique_Ref = " + table +
           ".Contact_Unique_Ref AND (h.Contact_Type IS NULL OR h.Contact_Type NOT IN " + kLoadedTypes + "))";
}

// Internal contacts are asked first, so a reference present in both lists resolves to the internal
// one.
TContactDetails* findContact(TQDXStaticDetails& graph, std::string_view ref, bool internalOnly = false) {
    if (TContactDetails* c = graph.InternalContacts.ByKey(ref))
        return c;
    return internalOnly ? nullptr : graph.ExternalContacts.ByKey(ref);
}

} // namespace

// ---- Contacts ----

void ReadContactDetails(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    runLoader(
        connection, "Loading In Contact Details",
        [&] {
            LoaderPace pace("Loading Contact Header...");
            // Returning false from the loader body is how an abort is passed on, here and after
            // each paced query.
            if (LoaderPace::aborted())
                return false;
            platform::db::Connection& link = connection.Link();
            pace.setMaximum(link, "select count(*) from Contact_Header");
            const Paced headers =
                pacedRows(link, pace, "select * from Contact_Header", {}, [&](const Row& row) {
                    auto contact = std::make_unique<TContactDetails>();
                    contact->ContactRef = text(row, "Contact_Unique_Ref");
                    contact->BlfIndicator = "N";
                    contact->ContactType = text(row, "Contact_Type");
                    contact->UserRef = text(row, "User_Unique_Ref");
                    contact->Category = trimmed(row, "Contact_Category", 5);
                    contact->SourceRef = trimmed(row, "Source_Unique_Ref", 255);
                    contact->SourceId = trimmed(row, "Source_Unique_ID");
                    contact->RuleRef = trimmed(row, "Rule_Unique_Ref", 9);
                    // A header of any other type matches neither branch, and its record is freed
                    // when the row callback ends. The writers leave such contacts' rows in the
                    // tables to match.
                    if (contact->ContactType == "INTNL")
                        graph.InternalContacts.AddContact(std::move(contact));
                    else if (contact->ContactType == "EXTNL")
                        graph.ExternalContacts.AddContact(std::move(contact));
                });
            if (headers == Paced::Aborted)
                return false;
            // Runs after the header pass because each row is attached to an internal contact found
            // by key. Rows for external or unknown contacts are skipped, and if a contact has
            // several rows the last one read stays.
            return pacedRows(link, pace, "select * from Contact_Info", {}, [&](const Row& row) {
                       TContactDetails* contact =
                           graph.InternalContacts.ByKey(text(row, "Contact_Unique_Ref"));
                       if (contact == nullptr)
                           return;
                       contact->Information = text(row, "Information");
                       contact->InfoRef = text(row, "Info_Unique_Ref");
                       contact->AbsentMessage = text(row, "Absent_Message");
                   }) == Paced::Done;
        },
        Failed);
}

void WriteContactDetails(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    assertMainThread();
    // Failed starts as true and is cleared only after the commit, so any exception on the way
    // leaves it set.
    Failed = true;
    connection.Environment().SendMessage("Writing Out Contact Details", kProgressTag);
    std::string failure;
    try {
        platform::db::Connection& link = connection.Link();
        // Both tables are rewritten under one scope. An exception leaves the block before commit()
        // is reached, and the scope is destroyed before a handler runs.
        WriterScope transaction(link);
        // A NULL source identifier counts as empty, as it does for the record; synchronised
        // contacts and contacts of another type keep their rows.
        link.execute(std::string("DELETE FROM Contact_Header WHERE Contact_Type IN ") + kLoadedTypes +
                     " AND (Source_Unique_ID IS NULL OR TRIM(Source_Unique_ID) = '')");
        // Mirrors the condition of the DELETE above. A contact with a source identifier keeps its
        // old header row, so inserting it as well would give it a second one: an id of "A7" is
        // skipped, while an empty or blank one is written.
        const auto made = [](const TContactDetails& c) { return TrimText(c.SourceId).empty(); };
        {
            // The 7 is the number of columns named in the statement, and every add() below
            // supplies as many values in the same order. The block ends this batch before the next
            // one starts.
            platform::db::BatchInsert insert(link,
                                             "INSERT INTO Contact_Header (Contact_Unique_Ref,Contact_Type,"
                                             "User_Unique_Ref,Contact_Category,Source_Unique_Ref,"
                                             "Source_Unique_ID,Rule_Unique_Ref)",
                                             7);
            for (int i = 0; i < graph.InternalContacts.Count(); ++i)
                if (const TContactDetails& c = *graph.InternalContacts.Items(i); made(c))
                    insert.add({c.ContactRef, c.ContactType, c.UserRef, trimmedText(c.Category),
                                trimmedText(c.SourceRef), trimmedText(c.SourceId), trimmedText(c.RuleRef)});
            insert.finish();
        }
        {
            platform::db::BatchInsert insert(link,
                                             "INSERT INTO Contact_Header (Contact_Unique_Ref,Contact_Type,"
                                             "User_Unique_Ref,Contact_Category,Source_Unique_Ref,"
                                             "Source_Unique_ID,Rule_Unique_Ref)",
                                             7);
            // The rule column as the internal contacts' is written: an empty one reads back empty.
            for (int i = 0; i < graph.ExternalContacts.Count(); ++i)
                if (const TContactDetails& c = *graph.ExternalContacts.Items(i); made(c))
                    insert.add({c.ContactRef, c.ContactType, c.UserRef, trimmedText(c.Category),
                                trimmedText(c.SourceRef), trimmedText(c.SourceId), trimmedText(c.RuleRef)});
            insert.finish();
        }
        // The information rows of the internal contacts (those of deleted ones included); those
        // of external contacts and of contacts of another type are not loaded, so they stay.
        link.execute("DELETE FROM Contact_Info WHERE NOT EXISTS (SELECT 1 FROM Contact_Header h WHERE "
                     "h.Contact_Unique_Ref = Contact_Info.Contact_Unique_Ref AND (h.Contact_Type IS NULL OR "
                     "h.Contact_Type <> 'INTNL'))");
        {
            platform::db::BatchInsert insert(
                link,
                "INSERT INTO Contact_Info (Info_Unique_Ref,Contact_Unique_Ref,Information,Absent_Message)",
                4);
            // made() is not applied here: the delete above also clears the information rows of
            // synchronised internal contacts, so theirs must be written back too. A contact with a
            // blank InfoRef gets no row, even if it has a message.
            for (int i = 0; i < graph.InternalContacts.Count(); ++i)
                if (const TContactDetails& c = *graph.InternalContacts.Items(i); !TrimText(c.InfoRef).empty())
                    insert.add({c.InfoRef, c.ContactRef, c.Information, c.AbsentMessage});
            insert.finish();
        }
        // Reached only when both deletes and all three batches have gone through.
        transaction.commit();
        Failed = false;
        writeLogLine(WriterDoneLine("WriteContactDetails", transaction.Joined()));
        return;
    } catch (const platform::db::DbError& e) {
        // Database errors get their own handler first, which passes them to the environment and
        // logs a fixed name. The general handler logs the escaped message text instead. Both end
        // in the same log line, with Failed still true.
        connection.Environment().HandleError(e);
        failure = "EDBEngineError";
    } catch (const std::exception& e) {
        failure = platform::logEscape(e.what());
    }
    writeLogLine("WriteContactDetails() : Exception : " + failure + ". Date/Time(" + LogDateTime() + ")");
}

void ReadContactNumbers(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    runLoader(
        connection, "Loading In Contact Numbers",
        [&] {
            LoaderPace pace("Loading Contact Numbers...");
            if (LoaderPace::aborted())
                return false;
            platform::db::Connection& link = connection.Link();
            // The index holds plain pointers to phones that the contacts own. It is emptied before
            // loading so that entries from an earlier load are not mixed with the new ones.
            graph.InternalNumberIndex.ClearAll();
            pace.setMaximum(link, "select count(*) from Contact_Numbers");
            if (LoaderPace::aborted())
                return false;
            return pacedRows(link, pace, "select * from Contact_Numbers", {}, [&](const Row& row) {
                       const std::string ref = text(row, "Contact_Unique_Ref");
                       // Numbers can only be attached to contacts already in the graph, so
                       // ReadContactDetails has to run first. A number whose contact was not
                       // loaded is skipped.
                       TContactDetails* contact = findContact(graph, ref);
                       if (contact == nullptr)
                           return;
                       auto phone = std::make_unique<TPhoneDetails>();
                       phone->NumberRef = text(row, "Number_Unique_Ref");
                       phone->DeviceType = text(row, "Device_Type");
                       phone->DeviceNumber = text(row, "Device_Number");
                       phone->ContactRef = ref;
                       // NULL and empty text are kept apart: a NULL column leaves the optional
                       // unset, and WriteContactNumbers turns that back into NULL.
                       if (!row["DataSourceType"].isNull())
                           phone->DataSourceType = row["DataSourceType"].asText();
                       const std::string& kind = phone->DeviceType;
                       // These fields are shortcuts to the number of each kind. With two HOME rows
                       // both phones are kept in Phones, but HomeNumber shows the one read last. A
                       // kind not named here lives in Phones alone.
                       if (kind == "FAX")
                           contact->FaxNumber = phone->DeviceNumber;
                       else if (kind == "BUSN1")
                           contact->Business1Number = phone->DeviceNumber;
                       else if (kind == "HOME")
                           contact->HomeNumber = phone->DeviceNumber;
                       else if (kind == "MOBLE")
                           contact->MobileNumber = phone->DeviceNumber;
                       else if (kind == "INTNL")
                           contact->DDINumber = phone->DeviceNumber;
                       // Moving the unique_ptr passes on ownership without moving the phone
                       // itself, so the reference kind still points at live text on the next line.
                       // The returned pointer is what the index stores.
                       TPhoneDetails* added = contact->Phones.Add(std::move(phone));
                       if (IsInternalNumberKind(kind))
                           graph.InternalNumberIndex.AddKeyed(added->NumberRef, added);
                   }) == Paced::Done;
        },
        Failed);
}

void WriteContactNumbers(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    TableWrite write;
    write.routine = "WriteContactNumbers";
    write.progress = "Writing Out Contact Numbers";
    write.deleteSql = "DELETE FROM Contact_Numbers WHERE " + notOfOtherType("Contact_Numbers");
    write.insertInto = "INSERT INTO Contact_Numbers "
                       "(Number_Unique_Ref,Contact_Unique_Ref,Device_Number,Device_Type,DataSourceType)";
    write.columns = 5;
    // The phones in Phones are what is written. A change made only to a shortcut such as FaxNumber
    // or HomeNumber does not reach the table.
    for (const TContactList* list : {&graph.InternalContacts, &graph.ExternalContacts})
        for (int i = 0; i < list->Count(); ++i) {
            const TContactDetails& c = *list->Items(i);
            // An internal contact's phone is written even when its number is blank, whereas a
            // blank number of an external contact is dropped by the save.
            for (const auto& phone : c.Phones)
                if (list == &graph.InternalContacts || !TrimText(phone->DeviceNumber).empty())
                    write.rows.push_back(
                        {phone->NumberRef, c.ContactRef, phone->DeviceNumber, phone->DeviceType,
                         phone->DataSourceType ? platform::db::Value(*phone->DataSourceType)
                                               : platform::db::Value::null(platform::db::ValueKind::Text)});
        }
    RunTableWriter(connection, write, Failed);
}

// ---- Contact properties and items ----

void ReadContactProperties(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    RunTableLoader(
        connection, "Loading ContactProperties Details ", "Select * from Contact_Properties", {},
        [&](const Row& row) {
            auto property = std::make_unique<TQDXContactProperties>();
            // The reference is cut to 9 characters, just as itemOf() cuts the one in an item. The
            // two widths must stay equal, or ReadContactItems would no longer match long
            // references to their property.
            property->PropertyRef = text(row, "Contact_Property_Ref", 9);
            property->PropertyName = text(row, "Property_Name");
            property->PropertySize = IntegerColumn(row["Property_Size"]);
            property->KeywordSearchInd = text(row, "Keyword_Search_Ind", 1);
            property->PermanentInd = text(row, "Permanent_Ind", 1);
            graph.ContactProperties.Add(std::move(property));
        },
        Failed);
}

void WriteContactProperties(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    TableWrite write;
    write.routine = "WriteContactProperties";
    write.progress = "Writing Contact Properties";
    // The whole table is cleared, which fits the reader: it loads every row without a filter.
    write.deleteSql = "DELETE FROM Contact_Properties";
    write.insertInto = "INSERT INTO Contact_Properties (Contact_Property_Ref,Property_Name,Property_Size,"
                       "Keyword_Search_Ind,Permanent_Ind)";
    write.columns = 5;
    for (const auto& p : graph.ContactProperties)
        write.rows.push_back(
            {p->PropertyRef, p->PropertyName, p->PropertySize, p->KeywordSearchInd, p->PermanentInd});
    RunTableWriter(connection, write, Failed);
}

namespace {

// itemOf() reads these columns by position, so a change to their order must be made in both
// places. The inner join leaves out items whose property does not exist; WriteContactItems
// likewise deletes only items that have a property.
constexpr const char* kItemSelect =
    "SELECT i.Contact_Item_Ref, i.Contact_Unique_Ref, i.Contact_Property_Ref, i.Property_Data, "
    "i.Property_Seq "
    "FROM Contact_Items i INNER JOIN Contact_Properties p ON p.Contact_Property_Ref = i.Contact_Property_Ref";
// The keyword property is one name whatever the letter case it was stored in.
constexpr const char* kKeywordName = "UPPER(p.Property_Name) = 'KEYWORD'";

std::unique_ptr<TQDXContactItems> itemOf(const Row& row) {
    auto item = std::make_unique<TQDXContactItems>();
    item->ItemRef = TextColumn(row.at(0), 9);
    item->ContactRef = TextColumn(row.at(1), 9);
    item->PropertyRef = TextColumn(row.at(2), 9);
    item->PropertyData = row.at(3).asText();
    item->PropertySeq = IntegerColumn(row.at(4));
    return item;
}

// The field of an internal contact that keeps a copy of the item of that property name.
std::string* copyField(TContactDetails& c, std::string_view name) {
    struct Copy {
        std::string_view name;
        std::string TContactDetails::*field;
    };
    static constexpr Copy copies[] = {
        {"FIRST_NAME", &TContactDetails::FirstName},    {"LAST_NAME", &TContactDetails::LastName},
        {"INITIALS", &TContactDetails::Initials},       {"COMPANY_NAME", &TContactDetails::CompanyName},
        {"USER_FIELD_1", &TContactDetails::UserField1}, {"USER_FIELD_2", &TContactDetails::UserField2},
        {"USER_FIELD_3", &TContactDetails::UserField3}, {"EMAIL", &TContactDetails::Email},
        {"DEPARTMENT", &TContactDetails::Department},
    };
    // Names are compared exactly, including letter case. For "EMAIL" the result is the address of
    // c.Email; for a name outside the table it is nullptr, and the value is then held only by the
    // contact's item list. The pointer is good for as long as the contact is.
    for (const Copy& copy : copies)
        if (copy.name == name)
            return &(c.*copy.field);
    return nullptr;
}

} // namespace

void ReadContactItems(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    runLoader(
        connection, "Loading ContactItems Details ",
        [&] {
            LoaderPace pace("Loading Contact Items...");
            if (LoaderPace::aborted() || pace.serve())
                return false;
            platform::db::Connection& link = connection.Link();
            // Built from graph.ContactProperties, so those must be loaded first; otherwise no item
            // finds its name and the copied fields stay unfilled. If two properties share a
            // reference, emplace keeps the first.
            std::unordered_map<std::string, const TQDXContactProperties*> properties;
            for (const auto& p : graph.ContactProperties)
                properties.emplace(p->PropertyRef, p.get());

            // This filter and the conditions in multi below split the items between them, so none
            // is loaded twice and then written twice. A property with a NULL name satisfies
            // neither side, because comparing NULL gives unknown; the delete in WriteContactItems
            // spares those items for that reason.
            const std::string others =
                " WHERE NOT (" + std::string(kKeywordName) +
                ") AND p.Property_Name <> 'ALTERNATE_DEPARTMENT' AND p.Property_Name <> "
                "'ALTERNATE_FIRST_NAME' AND "
                "p.Property_Name <> 'ALTERNATE_LAST_NAME' AND p.Property_Name <> 'ALTERNATE_CONTACT_REF'";
            // The count covers the main query only, not the five smaller ones that follow.
            pace.setMaximum(link, "SELECT count(*) FROM Contact_Items i INNER JOIN Contact_Properties p ON "
                                  "p.Contact_Property_Ref = i.Contact_Property_Ref" +
                                      others);
            if (LoaderPace::aborted())
                return false;
            // Remembers the last internal contact found. For rows of C1, C1, C2 the list is
            // searched on the first and third row only. Rows of external contacts do not set it,
            // so each of them is searched for.
            TContactDetails* last = nullptr;
            const Paced main = pacedRows(
                link, pace, kItemSelect + others + " ORDER BY i.Contact_Unique_Ref", {}, [&](const Row& row) {
                    std::unique_ptr<TQDXContactItems> item = itemOf(row);
                    // Rows come ordered by contact: the one found for the last row is asked first.
                    TContactDetails* internal = last && last->ContactRef == item->ContactRef
                                                    ? last
                                                    : graph.InternalContacts.ByKey(item->ContactRef);
                    if (internal != nullptr) {
                        last = internal;
                        const auto p = properties.find(item->PropertyRef);
                        // Only internal contacts get the named copies. The item itself is added as
                        // well, so the value then exists twice, and it is the item that
                        // WriteContactItems saves. If a contact has two items of one property, the
                        // copy keeps the later row's data.
                        if (p != properties.end())
                            if (std::string* field = copyField(*internal, p->second->PropertyName))
                                *field = item->PropertyData;
                        internal->Items.Add(std::move(item));
                    } else if (TContactDetails* external = graph.ExternalContacts.ByKey(item->ContactRef)) {
                        external->Items.Add(std::move(item));
                    }
                });
            if (main == Paced::Aborted)
                return false;

            using List = TQDXContactItemsList TContactDetails::*;
            // Each entry pairs an SQL condition with the contact list its rows go to. A new pair
            // also needs its name excluded in the main filter, and its list written in
            // WriteContactItems.
            const std::pair<std::string, List> multi[] = {
                {kKeywordName, &TContactDetails::Keywords},
                {"p.Property_Name = 'ALTERNATE_DEPARTMENT'", &TContactDetails::AlternateDepartments},
                {"p.Property_Name = 'ALTERNATE_FIRST_NAME'", &TContactDetails::AlternateFirstNames},
                {"p.Property_Name = 'ALTERNATE_LAST_NAME'", &TContactDetails::AlternateLastNames},
                {"p.Property_Name = 'ALTERNATE_CONTACT_REF'", &TContactDetails::AlternateContactRefs},
            };
            for (const auto& [where, member] : multi) {
                // A plain variable is needed because a lambda cannot capture a structured binding
                // before C++20.
                const List list = member;
                // Alternate contact references are taken in for internal contacts only. The delete
                // in WriteContactItems leaves those of external contacts alone, so the two must
                // change together.
                const bool internalOnly = list == &TContactDetails::AlternateContactRefs;
                // Sorting by Property_Seq within a contact makes each list hold its entries in
                // sequence order.
                const Paced done = pacedRows(
                    link, pace,
                    kItemSelect + (" WHERE " + where) + " ORDER BY i.Contact_Unique_Ref, i.Property_Seq", {},
                    [&](const Row& row) {
                        std::unique_ptr<TQDXContactItems> item = itemOf(row);
                        if (TContactDetails* c = findContact(graph, item->ContactRef, internalOnly))
                            ((*c).*list).Add(std::move(item));
                    });
                if (done == Paced::Aborted)
                    return false;
            }
            return true;
        },
        Failed);
}

void WriteContactItems(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    TableWrite write;
    write.routine = "WriteContactItems";
    write.progress = "Writing Contact Items";
    // The items the loader takes in: of a property with a name, not of a contact of another type,
    // and not an alternate contact of an external contact.
    write.deleteSql = "DELETE FROM Contact_Items WHERE EXISTS (SELECT 1 FROM Contact_Properties p WHERE "
                      "p.Contact_Property_Ref = "
                      "Contact_Items.Contact_Property_Ref AND p.Property_Name IS NOT NULL) AND " +
                      notOfOtherType("Contact_Items") +
                      " AND NOT EXISTS (SELECT 1 FROM Contact_Properties p, Contact_Header h WHERE "
                      "p.Contact_Property_Ref = "
                      "Contact_Items.Contact_Property_Ref AND p.Property_Name = 'ALTERNATE_CONTACT_REF' AND "
                      "h.Contact_Unique_Ref = Contact_Items.Contact_Unique_Ref AND h.Contact_Type = 'EXTNL')";
    write.insertInto = "INSERT INTO Contact_Items (Contact_Item_Ref,Contact_Unique_Ref,Contact_Property_Ref,"
                       "Property_Data,Property_Seq)";
    write.columns = 5;
    // The data is passed separately from the item so that a caller can store a changed text, such
    // as a trimmed one, without altering the graph.
    const auto add = [&](const TQDXContactItems& item, std::string data) {
        write.rows.push_back(
            {item.ItemRef, item.ContactRef, item.PropertyRef, std::move(data), item.PropertySeq});
    };
    const auto addAll = [&](const TQDXContactItemsList& list, bool skipEmpty) {
        for (const auto& item : list)
            if (!skipEmpty || !item->PropertyData.empty())
                add(*item, item->PropertyData);
    };
    const TContactList& internal = graph.InternalContacts;
    for (int i = 0; i < internal.Count(); ++i) {
        const TContactDetails& c = *internal.Items(i);
        // Only the plain items of internal contacts are trimmed on the way out. An item emptied in
        // memory gets no row, so its old row disappears with the delete.
        for (const auto& item : c.Items)
            if (!item->PropertyData.empty())
                add(*item, trimmedText(item->PropertyData));
        // Entries of these lists are written even when their data is empty, unlike those of
        // external contacts below.
        for (const TQDXContactItemsList* list :
             {&c.Keywords, &c.AlternateFirstNames, &c.AlternateLastNames, &c.AlternateDepartments})
            addAll(*list, false);
    }
    const TContactList& external = graph.ExternalContacts;
    for (int i = 0; i < external.Count(); ++i) {
        const TContactDetails& c = *external.Items(i);
        // AlternateContactRefs is absent on purpose of the slice: such rows of external contacts
        // are neither loaded nor deleted, so writing them here would add to rows that stayed.
        for (const TQDXContactItemsList* list :
             {&c.Items, &c.Keywords, &c.AlternateDepartments, &c.AlternateFirstNames, &c.AlternateLastNames})
            addAll(*list, true);
    }
    // Completes the internal contacts: their alternate references were loaded and are covered by
    // the delete, so without this pass a save would lose them.
    for (int i = 0; i < internal.Count(); ++i)
        addAll(internal.Items(i)->AlternateContactRefs, true);
    RunTableWriter(connection, write, Failed);
}

// ---- Environment properties ----

namespace {

constexpr const char* kMessageServer = "XMLMSGSRV";
constexpr const char* kPresenceServer = "PSTATUSRV";
// The Topic URL is loaded and rewritten with the server rows, so that a save leaves one.
constexpr const char* kTopic = "TOPIC";

} // namespace

void ReadEnvironmentProperties(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    RunTableLoader(
        connection, "Loading Environment Details ",
        "select * from Environment_Properties where Property_Unique IN (?, ?, ?)",
        {kMessageServer, kPresenceServer, kTopic},
        [&](const Row& row) {
            auto p = std::make_unique<TEnvironmentProperty>();
            p->PropertyName = trimmed(row, "Property_Name", 40);
            // Both server names are exactly 9 characters long, so the cut leaves them whole for
            // the comparisons below. A longer name would never match and its rows would land in
            // GeneralProperties.
            p->PropertyUnique = trimmed(row, "Property_Unique", 9);
            p->PropertyData = trimmed(row, "Property_Data", 255);
            p->PropertyValue = IntegerColumn(row["Property_Value"]);
            p->PropertyDescription = trimmed(row, "Property_Description", 40);
            p->PropertyType = trimmed(row, "Property_Type", 5);
            // The query admits three names only, so what falls through to GeneralProperties is the
            // TOPIC row.
            TEnvironmentPropertyList& list =
                p->PropertyUnique == kMessageServer    ? graph.MessageServerProperties
                : p->PropertyUnique == kPresenceServer ? graph.PresenceServerProperties
                                                       : graph.GeneralProperties;
            list.Add(std::move(p));
        },
        Failed);
}

void WriteEnvironmentProperties(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    TableWrite write;
    write.routine = "WriteEnvironmentProperties";
    write.progress = "Writing Environment Properties Details ";
    // Deletes by the same three names that the reader selects. A property with any other
    // PropertyUnique in one of the lists would be inserted without its old row having been
    // removed, and each save would add another.
    write.deleteSql = "DELETE FROM Environment_Properties WHERE Property_Unique IN (?, ?, ?)";
    write.deleteParams = {kMessageServer, kPresenceServer, kTopic};
    write.insertInto = "INSERT INTO Environment_Properties (Property_Name,Property_Unique,Property_Data,"
                       "Property_Value,Property_Description,Property_Type)";
    write.columns = 6;
    for (const TEnvironmentPropertyList* list :
         {&graph.GeneralProperties, &graph.MessageServerProperties, &graph.PresenceServerProperties})
        for (int i = 0; i < list->Count(); ++i) {
            const TEnvironmentProperty& p = *list->Items(i);
            write.rows.push_back({trimmedText(p.PropertyName), trimmedText(p.PropertyUnique),
                                  trimmedText(p.PropertyData), p.PropertyValue,
                                  trimmedText(p.PropertyDescription), trimmedText(p.PropertyType)});
        }
    RunTableWriter(connection, write, Failed);
}

namespace {

// Runs parallel to kContactOptionNames: entry i here is the flag stored under name i there. Both
// the reader and the writer index the two arrays together, so an option must be added, removed or
// moved in both at once.
constexpr bool TQDXAgentOptions::*kContactOptionFlags[] = {
    &TQDXAgentOptions::AllowInternalContactAdditions, &TQDXAgentOptions::AllowExternalContactAdditions,
    &TQDXAgentOptions::AllowContactDeletions, &TQDXAgentOptions::AllowContactAmendments,
    &TQDXAgentOptions::AllowPresenceStatusAmendments};

} // namespace

void ReadAgentContactOptions(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    // Loads into the graph's own agents; ReadUserContactOptions does the work for any list of
    // users.
    ReadUserContactOptions(connection, graph.Agents, Failed);
}

void ReadUserContactOptions(TSQLConnection& connection, TQDXAgentList& users, bool& Failed) {
    // Kept outside the row callback so that the user found for one row is still known at the next.
    TQDXAgentDetails* user = nullptr;
    bool looked = false;
    RunTableLoader(
        connection, "Loading Zarazeri Contact Options. ",
        "select * from Environment_Properties where Property_Type = 'CNSLA'", {},
        [&](const Row& row) {
            const std::string ref = trimmed(row, "Property_Unique", 9);
            // Consecutive rows of one user take one look-up.
            if (!looked || user == nullptr || user->AgentRef != ref) {
                user = users.FindByRef(ref);
                looked = true;
            }
            // Rows whose Property_Unique names no user in the list are ignored, so the users have
            // to be loaded beforehand.
            if (user == nullptr)
                return;
            const std::string name = trimmed(row, "Property_Name");
            // A name that matches no known option changes nothing, and an option without a row
            // keeps the value the user already had.
            for (size_t i = 0; i < std::size(kContactOptionNames); ++i)
                if (name == kContactOptionNames[i])
                    (*user->Options).*kContactOptionFlags[i] = StrToBoolean(trimmed(row, "Property_Data"));
        },
        Failed);
}

void WriteAgentContactOptions(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    TableWrite write;
    write.routine = "WriteAgentContactOptions";
    write.progress = "Writing Zarazeri Contact Options ";
    // The Topic URL shares the type, not the slice.
    write.deleteSql =
        "DELETE FROM Environment_Properties WHERE Property_Type = 'CNSLA' AND (Property_Unique IS "
        "NULL OR Property_Unique <> ?)";
    // The parameter excludes the TOPIC row from the delete. The separate IS NULL test is needed
    // because NULL <> ? yields unknown, which would keep rows that have no Property_Unique.
    write.deleteParams = {kTopic};
    write.insertInto =
        "INSERT INTO Environment_Properties (Property_Name,Property_Unique,Property_Data,Property_Type)";
    write.columns = 4;
    // Every option is written out as its own row, including those that are off. The delete is not
    // limited to these users, so stored options of a user with another login type are removed and
    // not put back.
    for (const auto& user : graph.Agents)
        if (TrimText(user->LoginType) == "CNSLA")
            for (size_t i = 0; i < std::size(kContactOptionNames); ++i)
                write.rows.push_back({kContactOptionNames[i], user->AgentRef,
                                      BoolToYN((*user->Options).*kContactOptionFlags[i]), "CNSLA"});
    RunTableWriter(connection, write, Failed);
}

// ---- Resource groups and devices ----

void ReadResourceGroups(TSQLConnection& connection, ResourceGroupGraph graph, bool& Failed) {
    TResourceGroupList& groups = graph.ResourceGroups;
    RunTableLoader(
        connection, "Loading Resource Group Details ", "select * from Resource_Groups", {},
        [&](const Row& row) {
            auto group = std::make_unique<TResourceGroup>();
            group->ResourceGroupRef = text(row, "Resource_Group_Unique");
            group->Description = text(row, "Resource_Group_Description");
            group->AccessGroupRef = text(row, "Access_Group_Unique");
            TResourceGroup* added = groups.AddGroup(std::move(group));
            // The first group read serves as a fallback until the one named in the default details
            // turns up. With groups A, B, C and B named, A is set first, B replaces it and C
            // changes nothing; with an unknown name, A stays.
            if (groups.DefaultGroup == nullptr ||
                added->ResourceGroupRef == graph.DefaultDetails.Resource_Group_Unique)
                groups.DefaultGroup = added;
        },
        Failed);
}

void WriteResourceGroups(TSQLConnection& connection, ResourceGroupGraph graph, bool& Failed) {
    // Set before the early return, so for a graph marked Web the table is left untouched and the
    // caller sees Failed as true.
    Failed = true;
    if (graph.Web)
        return;
    TableWrite write;
    write.routine = "WriteResourceGroups";
    write.progress = "Writing Resource Group Details ";
    write.deleteSql = "DELETE FROM Resource_Groups";
    write.insertInto = "INSERT INTO Resource_Groups (Resource_Group_Unique,Resource_Group_Description,"
                       "Access_Group_Unique)";
    write.columns = 3;
    for (int i = 0; i < graph.ResourceGroups.Count(); ++i) {
        const TResourceGroup& g = *graph.ResourceGroups.Items(i);
        write.rows.push_back({g.ResourceGroupRef, g.Description, g.AccessGroupRef});
    }
    RunTableWriter(connection, write, Failed);
}

void ReadHuntGroupDetails(TSQLConnection& connection, ResourceGroupGraph graph, bool& Failed) {
    runLoader(
        connection, "Loading Hunt Device Details",
        [&] {
            TResourceGroupList& groups = graph.ResourceGroups;
            // Runs one query for each group already in the list, so ReadResourceGroups has to come
            // first. Devices that name a group outside the list are not selected by any of the
            // queries.
            for (int i = 0; i < groups.Count(); ++i) {
                TResourceGroup& group = *groups.Items(i);
                // The devices without a group belong to the default group, whether or not the
                // default details name one that exists.
                std::string select = "select * from Main_Device_Group_List where Resource_Group_Unique = ?";
                // Only one group takes the devices without a group; adding the condition to every
                // query would load each of them once per group. They keep their empty
                // ResourceGroupRef and are written back with it.
                if (&group == groups.DefaultGroup)
                    select += " or Resource_Group_Unique IS NULL or Resource_Group_Unique = ''";
                platform::db::Statement query(connection.Link(), select);
                // The extra condition uses literals only, so the statement has a single parameter
                // in either form.
                query.bind(1, Value(group.ResourceGroupRef));
                query.execute();
                while (query.next()) {
                    const Row& row = query.row();
                    auto device = std::make_unique<TQDXDeviceDetails>();
                    device->DeviceRef = text(row, "Device_Unique_Ref", 9);
                    device->DeviceName = text(row, "Device_Name", 40);
                    device->DeviceType = text(row, "Device_Type", 5);
                    device->ResourceGroupRef = text(row, "Resource_Group_Unique", 9);
                    device->AccessGroupRef = text(row, "Access_Group_Unique", 9);
                    // A device type without a list gives nullptr, and the device is then freed at
                    // the end of the loop pass instead of being kept.
                    if (TQDXDeviceList* list =
                            TResourceGroupList::DeviceListOfKind(group, device->DeviceType))
                        list->Add(std::move(device));
                }
            }
            return true;
        },
        Failed);
}

void WriteHuntGroupDetails(TSQLConnection& connection, ResourceGroupGraph graph, bool& Failed) {
    TableWrite write;
    write.routine = "WriteHuntGroupDetails";
    write.progress = "Writing Hunt Group Details";
    // Builds the quoted list for the IN clause; two kinds X and Y give 'X','Y'. The kinds should
    // be those DeviceListOfKind has a list for: one missing here would be loaded and inserted
    // again without its old rows being deleted.
    std::string kinds;
    for (std::string_view kind : kDeviceKinds)
        kinds += std::string(kinds.empty() ? "'" : ",'") + std::string(kind) + "'";
    // The conditions follow the reader. Devices of an existing group go, and those without a group
    // go only if there is at least one group, since otherwise no default group could have loaded
    // them. Devices that name an unknown group stay.
    write.deleteSql =
        "DELETE FROM Main_Device_Group_List WHERE Device_Type IN (" + kinds +
        ") AND (Resource_Group_Unique IN (SELECT Resource_Group_Unique FROM Resource_Groups WHERE "
        "Resource_Group_Unique IS NOT NULL) OR ((Resource_Group_Unique IS NULL OR "
        "Resource_Group_Unique = '') AND EXISTS (SELECT 1 FROM Resource_Groups)))";
    write.insertInto = "INSERT INTO Main_Device_Group_List (Device_Unique_Ref,Device_Name,Device_Type,"
                       "Resource_Group_Unique,Access_Group_Unique)";
    write.columns = 5;
    // Each device is written with its own ResourceGroupRef, not with the reference of the group
    // whose list holds it. Moving a device to another group therefore takes a change to both.
    for (int i = 0; i < graph.ResourceGroups.Count(); ++i) {
        const TMainDevices& d = graph.ResourceGroups.Items(i)->Devices;
        for (const TQDXDeviceList* list :
             {&d.GatewayDevices, &d.TrunkDevices, &d.OtherDevices, &d.ServiceDevices, &d.ParkDevices,
              &d.VoiceMailDevices, &d.PreQueueDevices})
            for (const auto& device : *list)
                write.rows.push_back({device->DeviceRef, device->DeviceName, device->DeviceType,
                                      device->ResourceGroupRef, device->AccessGroupRef});
    }
    RunTableWriter(connection, write, Failed);
}

} // namespace admin
