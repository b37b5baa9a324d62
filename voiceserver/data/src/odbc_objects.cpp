/*
 * Sorts SQL type codes into text and numbers, and fills the list of ODBC data sources with their
 * tables and columns. Listing the sources opens none of them; connecting to one opens its database
 * and then reads its catalogue. Database errors caught on the way go to the OnError handler when
 * one is set, so callers see at most a false result.
 */
#include "voiceserver/data/odbc_objects.h"

#include <algorithm>
#include <exception>

#include "platform/db_catalog.h"
#include "platform/db_install.h"

namespace voiceserver {

namespace db = platform::db;

bool IsTextSQLType(int32_t type) {
    switch (type) {
    case 1:   // char
    case 12:  // varchar
    case -1:  // long varchar
    case -8:  // wide char
    case -9:  // wide varchar
    case -10: // wide long varchar
        return true;
    default:
        return false;
    }
}

// A type can fail both this test and the text one, for example 93 (timestamp), so false here does
// not mean text.
bool IsNumberSQLType(int32_t type) {
    switch (type) {
    case 5:  // small integer
    case 4:  // integer
    case -6: // tiny integer
    case 6:  // float
    case 7:  // real
    case 8:  // double
        return true;
    default:
        return false;
    }
}

TODBCDsn::~TODBCDsn() {
    // The query goes first, while the connection it was made on is still open.
    Query.reset();
    Database.close();
}

TODBCConnection::~TODBCConnection() {
    DataSources.Clear();
}

// An error without diagnostics reports nothing here. Longer texts are cut to 5 characters of state
// and 511 of message; shorter ones pass unchanged.
void TODBCConnection::CollectErrors(const db::DbError& error) {
    std::vector<TODBCError> errors;
    for (const db::Diagnostic& d : error.diagnostics())
        errors.push_back({d.nativeError, d.sqlstate.substr(0, 5), d.message.substr(0, 511)});
    if (!errors.empty() && OnError)
        OnError(TODBCErrorKind::ErrorList, {}, errors);
}

void TODBCConnection::ReportMessage(std::string_view message) {
    if (OnError)
        OnError(TODBCErrorKind::Message, message, {});
}

void TODBCConnection::GetDataSources() {
    // Entries from an earlier listing go first, so pointers to them must not be kept across this
    // call. After a failure the list holds what was added before it.
    DataSources.Clear();
    try {
        for (const db::DataSourceInfo& info : db::DataSources::list()) {
            if (DataSources.Find(info.name) >= 0)
                continue; // a user data source hides the system one of the same name
            auto dsn = std::make_unique<TODBCDsn>();
            dsn->Name = info.name.substr(0, 32);
            dsn->Description = info.driver;
            const std::string name = dsn->Name;
            DataSources.Add(name, std::move(dsn));
        }
    } catch (const db::DbError& e) {
        CollectErrors(e);
    } catch (const std::exception&) {
        ReportMessage("There has been a problem connecting to ODBC.");
    }
}

bool TODBCConnection::ConnectDataSource(TODBCDsn& dsn) {
    try {
        dsn.Database = db::Connection::openDsn(dsn.Name);
    } catch (const db::DbError& e) {
        CollectErrors(e);
        return false;
    }
    // Set before the catalogue is read: if that fails, the source still counts as connected, the
    // result is true and the table list may be empty.
    Connected = true;
    dsn.Connected = true;
    LoadCatalogue(dsn);
    return true;
}

void TODBCConnection::LoadCatalogue(TODBCDsn& dsn) {
    dsn.Tables.Clear();
    db::Catalog catalog(dsn.Database);
    std::vector<db::TableInfo> tables;
    try {
        tables = catalog.tables();
    } catch (const db::DbError& e) {
        CollectErrors(e);
        ReportMessage("There has been a problem retrieving tables.");
        return;
    }
    for (const db::TableInfo& info : tables) {
        auto table = std::make_unique<TDBTable>();
        table->Connection = this;
        table->TableType = info.type;
        table->Qualifier = info.catalog;
        table->Remarks = info.remarks;
        table->Owner = info.schema;
        table->Name = info.name;
        try {
            // Columns come with their indexed flags; a table without columns asks for no indexes.
            for (const db::ColumnInfo& c : catalog.columns(info)) {
                auto field = std::make_unique<TDBField>();
                field->Precision = static_cast<int32_t>(c.columnSize);
                field->Nullable = static_cast<uint8_t>(c.nullable);
                field->SQLDataType = c.dataType;
                field->TypeName = c.typeName;
                field->Indexed = c.indexed;
                field->Remarks = c.remarks;
                field->Radix = c.radix;
                field->Scale = c.decimalDigits;
                field->Name = c.name;
                const std::string name = field->Name;
                table->Columns.Add(name, std::move(field));
            }
        } catch (const db::DbError& e) {
            CollectErrors(e);
            // The table is still added below, with whatever columns it got before the failure, and
            // the loop goes on to the next table.
            ReportMessage("There has been a problem retrieving table columns.");
        }
        // Copied first because the order in which arguments are set up is unspecified: the pointer
        // could already be empty when its name is read.
        const std::string name = table->Name;
        dsn.Tables.Add(name, std::move(table));
    }
}

} // namespace voiceserver
