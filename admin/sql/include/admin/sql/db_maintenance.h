// The known databases of the options view and their maintenance: the list (with the credentials,
// held here and never in a control), Config.db and the registry keys kept in step with it, and
// the creation, copy, move, removal, repair, compaction and purge of a database on either engine.
// See docs/admin.md.
//
// A file database ("Microsoft Access Driver (*.mdb)") is a SQLite file: its name, listed without
// extension, names <folder><name>.db. A "SQL Server" database is a PostgreSQL database on the
// server the entry names ("host" or "host:port"); its maintenance goes through the server's
// "postgres" database. Names are checked by ValidDatabaseName before anything is made, and go
// into SQL text only quoted by Connection::quoteIdentifier.
//
// Every routine shows its own messages through the context's message boxes. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace platform {
class Registry;
}

namespace admin {

class TRegistryData;

// One known database.
struct TDatabaseEntry {
    std::string Name;        // database name, or the file name without extension
    std::string Description; // free text
    std::string Location;    // server, or folder ending in "/"
    std::string Status;      // "Open", "Closed", "Not Found"
    std::string Login;
    std::string Password; // clear
    // The entry's own engine (kSqlServerDriver or kAccessDriver), whatever the others are; empty
    // takes the kind's.
    std::string Driver = {};
};

// The list of one kind ("Config" or "Log"), in the order shown, and the selected row.
struct TDatabaseList {
    std::vector<TDatabaseEntry> Rows;
    int Selected = -1;
    TDatabaseEntry* SelectedRow() {
        return Selected >= 0 && Selected < static_cast<int>(Rows.size()) ? &Rows[Selected] : nullptr;
    }
};

inline constexpr const char* kStatusOpen = "Open";
inline constexpr const char* kStatusClosed = "Closed";
inline constexpr const char* kStatusNotFound = "Not Found";

bool IsSqlServerDriver(const std::string& driver);
// The driver of a kind as the context's settings name it.
std::string KindDriver(const std::string& kind);
// The engine of a row of the kind's list: its own, else the kind's, else SQLite files.
std::string EntryDriver(const std::string& kind, const TDatabaseEntry& row);

// "%APPPATHROOT%\..." becomes the parent folder of the program folder followed by the rest.
std::string ExpandAppPathRoot(const std::string& text);
// The file of a file database entry: <location>/<name>.db.
std::string DatabaseFile(const std::string& location, const std::string& name);
// True when no row has the same name and location, trimmed and ignoring letter case.
bool IsNotListed(const std::string& location, const std::string& name, const TDatabaseList& list);
// The status of an entry of the engine `driver`: mode "ACTIVE" test-connects through the kind's
// data source ("Open" or "Not Found"); "Config" or "Log" registers that data source; otherwise
// "Closed", or "Not Found" for a missing file. Empty when something raised.
std::string EntryStatus(const std::string& kind, const std::string& driver, const std::string& location,
                        const std::string& name, const std::string& mode, const std::string& login,
                        const std::string& password);

// The list of a kind as the registry key and Config.db give it (the options view's set-up). Each
// row keeps its engine: a Config.db line names a file database "<name>.mdb" (or by its folder), a
// server's by its name alone; the key's row has the key's "Driver".
TDatabaseList LoadDatabaseList(const std::string& kind, platform::Registry& registry);
// Writes the list back to Config.db (owner-only) and the kind's registry key: for "Config" the
// open row, or "Closed" when none is open (so the editors refuse a closed database); for "Log"
// the first row. The key takes that row's engine; the other rows' engines stay in their lines.
void SaveDatabaseList(const TDatabaseList& list, const std::string& kind, platform::Registry& registry);
void WriteDatabaseEntryRegistry(platform::Registry& registry, const TDatabaseEntry& row,
                                const std::string& kind);

// What the dialogs say when the location is empty: a server's is the Server field, a file
// database's its path.
std::string MissingLocationText(bool sqlServer);

// Checks a database name, new or from Config.db: letters, digits and ! # $ % & ( ) - @ ^ _ ` ~
// (and blanks inside a file database's name); shows why it is refused and answers false.
bool ValidDatabaseName(const std::string& name, const std::string& driver);

// The creation dialog's work: the database, its data source (the kind's own), the kind's two
// schema scripts (the program's own) and the site details; then the row (added, or for "Log"
// replacing the one there) and the saved list. The database is made on the engine `driver`
// (empty: the kind's); the other rows and the kind's key keep theirs. False after its messages,
// which say why; what was made of it is removed again, so that the same request can be retried.
struct NewDatabaseRequest {
    std::string kind, name, description, location, login, password;
    std::string driver = {};
};
bool CreateDatabase(TDatabaseList& list, const NewDatabaseRequest& request, platform::Registry& registry);

// Copies (or, for SQL Server, moves) the list's selected database to `target` under `name`,
// adding (or moving) the row and saving the list. False after its messages.
struct CopyDatabaseRequest {
    std::string kind, name, description, location, login, password;
    bool move = false;
};
bool CopyDatabase(TDatabaseList& list, const CopyDatabaseRequest& request, platform::Registry& registry);
// Moves the selected file database into `folder`; the row follows and the list is saved.
bool MoveFileDatabase(TDatabaseList& list, const std::string& kind, const std::string& folder,
                      platform::Registry& registry);
// Removes the selected database after a confirmation; the row goes only when its database or file
// went. The list is saved.
void DeleteDatabase(TDatabaseList& list, const std::string& kind, platform::Registry& registry);
// Repairs the selected database: a file by its integrity check, a SQL Server database under a
// connection limit of one, which is lifted again whatever the check did.
void RepairDatabase(TDatabaseList& list, const std::string& kind);
// Compacts the selected database (a file after its confirmation, SQL Server by VACUUM FULL).
void CompactDatabase(TDatabaseList& list, const std::string& kind);

// The logging tables the purge empties up to a day, in their order, with their date columns.
struct LogTableDate {
    const char* table;
    const char* column;
};
const std::vector<LogTableDate>& PurgeTables();
// What the purge shows while it runs: the table ("Deleting records from ...") and the gauge (0 to
// 1000).
struct PurgeProgress {
    std::function<void(const std::string& caption)> table;
    std::function<void(int position)> gauge;
};
// Deletes every row of the purge tables dated before the midnight after `day`, in chunks of 1000
// rows each committed on its own, through the logging data source pointed at the list's selected
// row. True when every table was purged (a failed commit fails its table); the messages and the
// operation log line as the purge dialog shows them.
bool DeleteLogData(TDatabaseList& list, platform::TDateTime day, const PurgeProgress& progress = {});
// The purge's cut-off for a picked day: midnight at the start of the next day.
platform::TDateTime PurgeCutOff(platform::TDateTime day);

} // namespace admin
