// The ODBC data sources a script's database lookups may read, with the catalogue of each one
// (tables, their columns and which columns are indexed), over platform/db.
//
// A data source is connected at most once; its catalogue is read then and not refreshed. The
// catalogue is what lookups take table and column names from: a lookup never puts a name into SQL
// text that the catalogue did not list. The same connection then runs the lookups.
//
// No lock of its own: the script reader and the engine serialise their use of it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db.h"
#include "voiceserver/common/search_list.h"

namespace voiceserver {

class TODBCConnection;

struct TODBCError {
    int32_t NativeError = 0;
    std::string SQLState;
    std::string Message;
};

// What goes to the owner's error handler.
enum class TODBCErrorKind : uint8_t { Message = 0, ErrorList = 1 };
using TODBCErrorHandler =
    std::function<void(TODBCErrorKind kind, std::string_view message, const std::vector<TODBCError>& errors)>;

// ODBC type codes read as text: character, variable character, long variable character and their
// wide forms (a Unicode driver reports its text columns by these).
bool IsTextSQLType(int32_t type);
// Small integer, integer, tiny integer, float, real and double.
bool IsNumberSQLType(int32_t type);

class TDBField : public TObject {
public:
    int32_t Precision = 0;
    uint8_t Nullable = 0;
    int32_t SQLDataType = 0;
    std::string TypeName;
    bool Indexed = false;
    std::string Remarks;
    int32_t Radix = 0;
    int32_t Scale = 0;
    std::string Name;
};

class TDBTable : public TObject {
public:
    TODBCConnection* Connection = nullptr;
    std::string TableType;
    std::string Qualifier;
    std::string Remarks;
    TOwningSearchList<TDBField> Columns;
    std::string Owner;
    std::string Name;
};

class TODBCDsn : public TObject {
public:
    ~TODBCDsn() override;

    std::string Description;
    TOwningSearchList<TDBTable> Tables;
    bool Connected = false;
    std::string Name;
    platform::db::Connection Database;
    // The last lookup's statement, left on its first row for the rules and the call data.
    std::unique_ptr<platform::db::Statement> Query;
};

class TODBCConnection {
public:
    TODBCConnection() = default;
    ~TODBCConnection();
    TODBCConnection(const TODBCConnection&) = delete;
    TODBCConnection& operator=(const TODBCConnection&) = delete;

    // Rebuilds the list from the machine's user and system data sources.
    void GetDataSources();
    // Connects by name, never prompting, and reads the catalogue. False (errors reported) when
    // the connection or the catalogue fails.
    bool ConnectDataSource(TODBCDsn& dsn);
    // Tables, then the columns of every table (each marked indexed when an index holds it).
    void LoadCatalogue(TODBCDsn& dsn);
    void ClearDataSources() { DataSources.Clear(); }

    // Reports the records of a database error as an error list.
    void CollectErrors(const platform::db::DbError& error);
    void ReportMessage(std::string_view message);

    TODBCErrorHandler OnError;
    bool Connected = false;
    TOwningSearchList<TODBCDsn> DataSources;
};

} // namespace voiceserver
