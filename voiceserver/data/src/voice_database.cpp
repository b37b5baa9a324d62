/*
 * Moves the voice server's ports, phrases, messages and scripts between an ODBC database and the
 * lists in memory. Reading goes through load(), which keeps the first fault in readFault_; writing
 * goes through write(), which runs the work in one transaction and turns an exception into a false
 * result. Both need the connection that the constructor opens and report its absence through the
 * error handler. Messages have to be loaded before scripts, because the boxes of a script point at
 * entries of the message list. New references come from a counter row, and a sweep removes stored
 * files that no row names.
 */
#include "voiceserver/data/voice_database.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/db_install.h"
#include "platform/kill_point.h"
#include "platform/owned_fd.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "voiceserver/common/general_procedures.h"
#include "voiceserver/data/settings.h"

namespace voiceserver {

namespace db = platform::db;

namespace {

// A double-quoted trace field; quotes and line ends inside cannot end the field or the line.
std::string field(std::string_view text) {
    std::string out = "\"";
    // A quote is doubled, so a"b comes out as "a""b". CR and LF become one space apiece, so a CRLF
    // pair leaves two.
    for (char c : text) {
        if (c == '"')
            out += "\"\"";
        else if (c == '\r' || c == '\n')
            out += ' ';
        else
            out += c;
    }
    return out + "\"";
}

} // namespace

// A failed connection does not make construction fail: the object then exists with connection_
// closed and the reason in readFault_. ScriptSources keeps the address of settings, so the
// settings object has to outlive this one.
TDBInfo::TDBInfo(const TApplicationSettings& settings, TDBErrorHandler onError, TDBLogHandler onLog)
    : OnError(std::move(onError)), OnLog(std::move(onLog)), ScriptSources{&VoiceMessages, &ODBC, &settings},
      VoicePorts(settings), settings_(settings) {
    // The handler captures this, so the object must stay at its address for as long as ODBC can
    // call back. One call may give several reports: the message, if there is one, and then a line
    // per error built from its SQLSTATE, native code and text.
    ODBC.OnError = [this](TODBCErrorKind, std::string_view message, const std::vector<TODBCError>& errors) {
        if (!message.empty())
            fail("TODBCConnection", message);
        for (const TODBCError& e : errors)
            fail("TODBCConnection", e.SQLState + " " + std::to_string(e.NativeError) + " " + e.Message);
    };
    try {
        // The installer expects entries that each end in a NUL, with one more NUL closing the
        // list: DSN=...\0DBQ=...\0\0.
        const std::string attributes =
            std::string("DSN=") + kVoiceDatabaseDsn + '\0' + "DBQ=" + DatabaseFile(settings) + '\0' + '\0';
        std::string error;
        // The view is given its length because the string holds NULs; measured as a C string it
        // would end after the DSN entry and lose the DBQ one. On failure the constructor leaves
        // before openDsn, since there is no data source to open.
        if (!db::DataSources::configDataSource(db::InstallerRequest::AddDsn, kVoiceDatabaseDriver,
                                               std::string_view(attributes.data(), attributes.size()),
                                               db::DsnScope::User, &error)) {
            // readFault_ must not stay empty here, because an empty value means that no fault has
            // been met; hence a text of our own when the installer gives none.
            readFault_ = error.empty() ? "its data source could not be added" : error;
            fail("TDBInfo.Create", "Error in Connecting...!" + error);
            return;
        }
        try {
            connection_ = db::Connection::openDsn(kVoiceDatabaseDsn, settings.DatabaseUserName,
                                                  settings.DatabasePassword);
        } catch (const std::exception& e) {
            readFault_ = e.what();
            fail("TDBInfo.Create", std::string("Error in Connecting...!") + e.what());
        }
    } catch (const std::exception&) {
        // Construction goes on; each operation reports the missing connection itself.
    }
}

// The work stands in a try block because an exception that leaves a destructor ends the process.
TDBInfo::~TDBInfo() {
    try {
        trace("Destructor");
        // Clients before ports: a client releases the ports it holds.
        Clients.Clear();
        // Clear() covers the static ports alone, so the dynamic ones need the second call.
        VoicePorts.Clear();
        VoicePorts.ClearDynamic();
        VoiceMessages.Clear();
        Scripts.Clear();
        connection_.close();
    } catch (const std::exception& e) {
        fail("TDBInfo.Destroy", e.what());
    }
}

// Location and file name are joined as plain text before the path is normalised, so the separator
// between them has to be part of one of the two strings.
std::string TDBInfo::DatabaseFile(const TApplicationSettings& settings) {
    return db::databaseFilePath(
        platform::normalisePath(settings.DatabaseLocation + kVoiceDatabaseFile).string());
}

// Returns before the line is built when nobody listens. The time, the routine and the extra text
// all pass through field(), so text from outside cannot add a field of its own.
void TDBInfo::trace(std::string_view routine, std::string_view extra) const {
    if (!OnLog)
        return;
    std::string line = "\"DATABASE\"\"," + field("DT: " + platform::logTimeStamp()) + "," + field(routine);
    if (!extra.empty())
        line += "," + field(extra);
    OnLog(line);
}

// Reports and returns; it never changes the flow by itself. A caller still has to return false or
// leave its routine after it.
void TDBInfo::fail(std::string_view routine, std::string_view message) const {
    if (OnError)
        OnError(routine, message);
}

// Throws instead of returning null, so that load(), write() and the sweep handle a missing
// connection in the same catch block as any other database error. 08003 is the SQLSTATE for a
// connection that does not exist.
db::Connection& TDBInfo::connection() {
    if (!connection_.isOpen())
        throw db::DbError("08003", "the voice database is not connected");
    return connection_;
}

// Runs work in a transaction and returns true only once the commit has gone through. An exception
// from the connection, the work or the commit itself skips the rest, is reported under the
// routine's name and gives false. Callers change their objects in memory after a true result, so
// memory does not run ahead of the table.
template <class F> bool TDBInfo::write(const char* routine, F&& work, std::string_view traced) {
    trace(routine, traced);
    try {
        db::Connection& c = connection();
        db::Transaction tx(c);
        // The two kill points mark different states: here the transaction is open with no row
        // written, while at the second one the rows are written but not yet committed.
        platform::killPoint("row", routine);
        work(c);
        platform::killPoint("commit", routine);
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        fail(std::string("TDBInfo.") + routine, e.what());
        return false;
    }
}

// Despite its name, perRow is called once, with the executed statement, and steps through the rows
// itself. The loaders clear their list inside it, so a missing connection or a refused query
// leaves the earlier contents in place.
template <class Row> void TDBInfo::load(const char* routine, const char* sql, Row&& perRow) {
    trace(routine);
    try {
        db::Statement st(connection(), sql);
        st.execute();
        perRow(st);
    } catch (const std::exception& e) {
        // The first fault is kept because later ones are often its results: after a failed
        // connect, each load would otherwise replace the real reason with "not connected".
        if (readFault_.empty())
            readFault_ = e.what();
        fail(std::string("TDBInfo.") + routine, e.what());
    }
}

namespace {

using OpenFolder = platform::detail::Fd;

// Whether the open folder `folder` is `root` or lies below it, going up through each folder's own
// "..": where it is now, not where its path was written.
bool liesWithin(int folder, int root) {
    // Folders are compared by device and inode, which stay the same whatever path led to them.
    // With root /data and folder /data/voice/scripts the loop looks at scripts, then voice, then
    // data, and returns true on its third pass. Each failure on the way gives false, so a doubtful
    // folder counts as outside.
    struct stat rootSt {};
    struct stat st {};
    if (::fstat(root, &rootSt) != 0 || ::fstat(folder, &st) != 0)
        return false;
    // A duplicate, because at closes what it holds when it moves up, and the caller's descriptor
    // must stay open. If dup fails, the loop is not entered and the answer is false.
    OpenFolder at(::dup(folder));
    // The depth limit ends the climb even if folders are being moved about while it runs.
    for (int depth = 0; at.get() >= 0 && depth < 4096; ++depth) {
        if (st.st_dev == rootSt.st_dev && st.st_ino == rootSt.st_ino)
            return true;
        // O_PATH asks for no read permission on the parent, which is enough for fstat and the next
        // openat.
        OpenFolder up(::openat(at.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat upSt {};
        if (up.get() < 0 || ::fstat(up.get(), &upSt) != 0 ||
            (upSt.st_dev == st.st_dev && upSt.st_ino == st.st_ino)) // "/"
            return false;
        // The descriptor and its stat data move up together; the checks above compare st and would
        // otherwise describe a different folder from the one at holds.
        at = std::move(up);
        st = upSt;
    }
    return false;
}

} // namespace

// Works in a fixed order: open both folders, remove leftover ".new" files, collect the names the
// tables hold, and then remove numbered files without a row. It must not run while a store is
// under way, since a file whose row is not yet committed looks just like an abandoned one.
void TDBInfo::SweepStoreFolders() {
    namespace fs = std::filesystem;
    try {
        // Root removes files only in its data root, and only through folders no other account can
        // lead elsewhere (a link in a folder another account can change, or a store location that
        // account's registry names): a folder that fails is not swept, and the log says why.
        const bool asRoot = ::geteuid() == 0;
        // A fault with the data root is kept here, not reported at once, so that open() can name
        // it for each folder it keeps from being swept.
        std::string rootFault, rootPath;
        OpenFolder dataRoot;
        if (asRoot) {
            try {
                rootPath = platform::dataRoot().string();
                dataRoot = OpenFolder(platform::openFolderForWriting(rootPath));
                if (dataRoot.get() < 0)
                    rootFault = std::strerror(errno);
            } catch (const std::exception& e) {
                rootFault = e.what();
            }
        }
        const auto open = [&](const std::string& location) {
            const fs::path folder = platform::normalisePath(location);
            OpenFolder fd(platform::openFolderForWriting(folder));
            std::string why;
            // errno still comes from openFolderForWriting at this point; a call that may change it
            // must not be put in between. A missing folder is returned as a negative descriptor
            // without a report, which the later steps take as nothing to do.
            if (fd.get() < 0 && errno == ENOENT)
                return fd; // nothing stored there yet
            if (fd.get() < 0 && errno == ELOOP)
                why = "a link on the way to it lies in a folder another account can change";
            else if (fd.get() < 0)
                why = std::strerror(errno);
            else if (asRoot && !rootFault.empty())
                why = "the data root " + rootPath + " cannot be opened: " + rootFault;
            else if (asRoot && !liesWithin(fd.get(), dataRoot.get()))
                why = "it lies outside the data root " + rootPath + ", and root removes files only there";
            if (why.empty())
                return fd;
            fail("TDBInfo.SweepStoreFolders", folder.string() + " is not swept: " + why + ".");
            return OpenFolder();
        };
        const OpenFolder phrasesFolder = open(settings_.UserPhrasesLocation);
        const OpenFolder scriptsFolder = open(settings_.ScriptsLocation);
        // Stands before the first use of the connection, so this step is done even when the
        // database is not open.
        for (const OpenFolder* folder : {&phrasesFolder, &scriptsFolder})
            if (folder->get() >= 0)
                platform::removeDeadWritersFilesIn(folder->get(), ".new");

        // A file "<digits><extension>" that none of `named` names (ignoring case).
        const auto sweep = [this](const OpenFolder& folder, const std::string& location,
                                  const char* extension, const std::set<std::string>& named) {
            if (folder.get() < 0)
                return;
            for (const std::string& name : platform::folderEntries(folder.get())) {
                const fs::path file(name);
                const std::string stem = file.stem().string();
                // The extension argument must be in upper case, since the file's own is raised
                // before the comparison. With ".WAV", 000012.wav is a candidate, while
                // greeting1.wav fails the digit test and 000012.wav.new has the wrong extension.
                if (platform::upperCase(file.extension().string()) != extension || stem.empty() ||
                    stem.find_first_not_of("0123456789") != std::string::npos ||
                    named.count(platform::upperCase(name)))
                    continue;
                // Its store died between the file and the row: no client was told of it.
                if (platform::removeRegularFileIn(folder.get(), name))
                    trace("SweepStoreFolders", "Removed " +
                                                   (platform::normalisePath(location) / name).string() +
                                                   ": a store ended before its row.");
            }
        };
        std::set<std::string> phrases, scripts;
        db::Connection& c = connection();
        // Both tables count, although just the user folder is swept for phrases: a file name that
        // a system phrase uses is kept there too.
        for (const char* sql :
             {"Select Phrase_Path from Phrases", "Select Phrase_Path from System_Phrases"}) {
            db::Statement st(c, sql);
            st.execute();
            while (st.next())
                phrases.insert(platform::upperCase(st.row().at(0).asText()));
        }
        db::Statement st(c, "Select Script_Unique_Ref from Scripts");
        st.execute();
        while (st.next()) {
            const std::string ref = st.row().at(0).asText();
            // The three-letter prefix is cut off to get the file name: SCR000007 gives 000007.SCP.
            // A reference of three characters or fewer has no number and so names no file.
            if (ref.size() > 3)
                scripts.insert(platform::upperCase(ref.substr(3) + ".scp"));
        }
        // Nothing is swept until both sets are complete. A query that fails throws past these two
        // calls, because a half-read set would make files that do have a row look abandoned.
        sweep(phrasesFolder, settings_.UserPhrasesLocation, ".WAV", phrases);
        sweep(scriptsFolder, settings_.ScriptsLocation, ".SCP", scripts);
    } catch (const std::exception& e) {
        fail("TDBInfo.SweepStoreFolders", e.what());
    }
}

// Adds to what VoicePorts already holds, unlike the other loaders, which clear their list first;
// it expects a list without static ports.
void TDBInfo::LoadVoicePortDetails() {
    load("LoadVoicePortDetails", "Select * from Voice_Ports", [this](db::Statement& st) {
        while (st.next()) {
            auto port = std::make_unique<TVPort>(settings_.DefaultPhrasesLocation);
            port->PortList = &VoicePorts;
            port->PortNo = st["Port_No"].asText();
            port->PortID = st["Port_ID"].asText();
            port->Static = true;
            // Copied first because the order in which arguments are evaluated is not fixed: port
            // could already be moved from when port->PortNo is read inside the call.
            const std::string portNo = port->PortNo;
            VoicePorts.Add(portNo, std::move(port));
        }
    });
}

// The statement must stand on a row, that is, next() has returned true. The caller says which kind
// it is, as the row itself does not.
std::unique_ptr<TPhrase> TDBInfo::readPhrase(const db::Statement& st, TPhraseKind kind) {
    auto p = std::make_unique<TPhrase>();
    p->Kind = kind;
    p->ApplicationFlag = st["Application_Flag"].asText();
    p->Description = st["Phrase_Description"].asText();
    p->UniqueRef = st["Phrase_Unique_Ref"].asText();
    // The user phrase statements in this class know no Search_Ref column, so it is asked for with
    // system phrases alone.
    if (kind == TPhraseKind::System)
        p->SearchRef = st["Search_Ref"].asText();
    p->Path = st["Phrase_Path"].asText();
    return p;
}

void TDBInfo::LoadSystemPhraseDetails() {
    load("LoadSystemPhraseDetails", "Select * from System_Phrases", [this](db::Statement& st) {
        // Clearing the part also takes its phrases out of Phrases and the search list and frees
        // them; user phrases stay.
        Phrases.SystemPart.Clear();
        while (st.next())
            Phrases.AddSystemPhrase(readPhrase(st, TPhraseKind::System));
    });
}

void TDBInfo::LoadUserPhraseDetails() {
    load("LoadUserPhraseDetails", "Select * from Phrases", [this](db::Statement& st) {
        Phrases.UserPart.Clear();
        while (st.next())
            Phrases.AddUserPhrase(readPhrase(st, TPhraseKind::User));
    });
}

void TDBInfo::LoadVoiceMessageDetails() {
    load("LoadVoiceMessageDetails", "Select * from Messages", [this](db::Statement& st) {
        // Frees the earlier message objects, so a script box that points at one has to be read
        // again afterwards. Messages themselves keep their phrases as reference texts and do not
        // depend on the phrase lists being loaded.
        VoiceMessages.Clear();
        while (st.next()) {
            auto m = std::make_unique<TVoiceMessage>();
            m->UniqueRef = st["Message_Unique_Ref"].asText();
            m->Description = st["Message_Description"].asText();
            m->StartPhraseRef = st["Start_Phrase_Unique_Ref"].asText();
            m->MessageType = static_cast<int32_t>(st["Message_Type"].asInteger());
            m->EndPhraseRef = st["End_Phrase_Unique_Ref"].asText();
            m->ApplicationFlag = st["Application_Flag"].asText();
            const std::string ref = m->UniqueRef;
            VoiceMessages.Add(ref, std::move(m));
        }
    });
}

// Works in two stages: the rows give the scripts and their references, and then each script reads
// its boxes from its own file. The second stage also runs after a failed query, over the scripts
// the list still holds.
void TDBInfo::LoadScriptDetails() {
    load("LoadScriptDetails", "Select * from Scripts", [this](db::Statement& st) {
        Scripts.Clear();
        while (st.next()) {
            auto s = std::make_unique<TScript>(&ScriptSources);
            s->Description = st["Script_Description"].asText();
            s->SetScriptUniqueRef(st["Script_Unique_Ref"].asText());
            const std::string ref = s->ScriptRef;
            Scripts.Add(ref, std::move(s));
        }
    });
    // Done before the script files are read, because ScriptSources gives them access to ODBC. A
    // list that already has entries is not fetched again.
    if (ODBC.DataSources.Count() == 0)
        ODBC.GetDataSources();
    // A script that does not load now is read again before it is played.
    for (int i = 0; i < Scripts.Count(); ++i)
        Scripts.Item(i)->LoadScriptFile();
}

// Replaces the whole table. Delete and inserts share one transaction, so an insert that fails
// keeps the emptied table from being committed. Dynamic ports are left out.
bool TDBInfo::WriteVoicePortDetails() {
    return write("WriteVoicePortDetails", [this](db::Connection& c) {
        c.execute("Delete from Voice_Ports");
        const auto& ports = VoicePorts.StaticPorts();
        for (int i = 0; i < ports.Count(); ++i)
            c.execute("Insert into Voice_Ports (Port_No, Port_ID) values (?, ?)",
                      {ports.Item(i)->PortNo, ports.Item(i)->PortID});
    });
}

// New decides between insert and update. The values are bound by position, and the reference comes
// first in the insert but last in the update, where it fills the where clause.
bool TDBInfo::UpdateVoiceMsg(TVoiceMessage& m) {
    const bool ok = write("UpdateVoiceMsg", [&](db::Connection& c) {
        if (m.New) {
            const char* sql =
                "Insert into Messages (Message_Unique_Ref, Message_Description, "
                "Start_Phrase_Unique_Ref, Message_Type, End_Phrase_Unique_Ref, Application_Flag) "
                "values (?, ?, ?, ?, ?, ?)";
            trace("UpdateVoiceMsg", sql);
            c.execute(sql, {m.UniqueRef, m.Description, m.StartPhraseRef, m.MessageType, m.EndPhraseRef,
                            m.ApplicationFlag});
        } else {
            const char* sql = "Update Messages set Message_Description = ?, Start_Phrase_Unique_Ref = ?, "
                              "Message_Type = ?, End_Phrase_Unique_Ref = ?, Application_Flag = ? "
                              "where Message_Unique_Ref = ?";
            trace("UpdateVoiceMsg", sql);
            c.execute(sql, {m.Description, m.StartPhraseRef, m.MessageType, m.EndPhraseRef, m.ApplicationFlag,
                            m.UniqueRef});
        }
    });
    // Cleared after the commit, not inside the work: if a failed insert had already cleared it,
    // the next attempt would update a row that does not exist.
    if (ok)
        m.New = false;
    return ok;
}

// Kind picks the table and New picks the statement, which gives four cases; a system phrase that
// is not new, for example, becomes an update of System_Phrases with its Search_Ref.
bool TDBInfo::UpdatePhrase(TPhrase& p) {
    const bool ok = write("UpdatePhrase", [&](db::Connection& c) {
        const bool user = p.Kind == TPhraseKind::User;
        const char* sql;
        if (user && p.New) {
            sql =
                "Insert into Phrases (Phrase_Unique_Ref, Phrase_Description, Phrase_Path, Application_Flag) "
                "values (?, ?, ?, ?)";
            // The trace shows the statement with its question marks, so the bound values do not
            // reach the log through it.
            trace("UpdatePhrase", sql);
            c.execute(sql, {p.UniqueRef, p.Description, p.Path, p.ApplicationFlag});
        } else if (user) {
            sql = "Update Phrases set Phrase_Description = ?, Phrase_Path = ?, Application_Flag = ? "
                  "where Phrase_Unique_Ref = ?";
            trace("UpdatePhrase", sql);
            c.execute(sql, {p.Description, p.Path, p.ApplicationFlag, p.UniqueRef});
        } else if (p.New) {
            sql = "Insert into System_Phrases (Phrase_Unique_Ref, Phrase_Description, Phrase_Path, "
                  "Application_Flag, Search_Ref) values (?, ?, ?, ?, ?)";
            trace("UpdatePhrase", sql);
            c.execute(sql, {p.UniqueRef, p.Description, p.Path, p.ApplicationFlag, p.SearchRef});
        } else {
            sql = "Update System_Phrases set Phrase_Description = ?, Phrase_Path = ?, Application_Flag = ?, "
                  "Search_Ref = ? where Phrase_Unique_Ref = ?";
            trace("UpdatePhrase", sql);
            c.execute(sql, {p.Description, p.Path, p.ApplicationFlag, p.SearchRef, p.UniqueRef});
        }
    });
    if (ok)
        p.New = false;
    return ok;
}

// Stores the row alone, not the boxes of the script. Script_Path receives the scripts folder from
// the settings, not a file name, so each update also brings an older row to the present folder.
bool TDBInfo::UpdateScript(TScript& s) {
    const bool ok = write("UpdateScript", [&](db::Connection& c) {
        if (s.New) {
            const char* sql = "Insert into Scripts (Script_Unique_Ref, Script_Description, Script_Path) "
                              "values (?, ?, ?)";
            trace("UpdateScript", sql);
            c.execute(sql, {s.ScriptRef, s.Description, settings_.ScriptsLocation});
        } else {
            const char* sql =
                "Update Scripts set Script_Description = ?, Script_Path = ? where Script_Unique_Ref = ?";
            trace("UpdateScript", sql);
            c.execute(sql, {s.Description, settings_.ScriptsLocation, s.ScriptRef});
        }
    });
    if (ok)
        s.New = false;
    return ok;
}

// Removes the row alone; the phrase list and the sound file are left to the caller. A numbered
// file that stays behind without a row is later taken by SweepStoreFolders.
bool TDBInfo::DeleteUserPhrase(std::string_view ref) {
    return write(
        "DeleteUserPhrase",
        [&](db::Connection& c) { c.execute("Delete from Phrases where Phrase_Unique_Ref = ?", {ref}); },
        "Phrase ID: " + std::string(ref));
}

// Script boxes may still point at the message in memory; this call does not touch them or the
// message list.
bool TDBInfo::DeleteMessage(std::string_view ref) {
    return write(
        "DeleteMessage",
        [&](db::Connection& c) { c.execute("Delete from Messages where Message_Unique_Ref = ?", {ref}); },
        "Message ID: " + std::string(ref));
}

bool TDBInfo::DeleteScript(std::string_view ref) {
    return write(
        "DeleteScript",
        [&](db::Connection& c) { c.execute("Delete from Scripts where Script_Unique_Ref = ?", {ref}); },
        "Script ID: " + std::string(ref));
}

// Kind is 1 for a phrase, 2 for a message, 3 for a script and 4 for a system phrase, and picks the
// entry at kind - 1. An empty ref afterwards means that no number was drawn.
void TDBInfo::GetUniqueRef(int32_t kind, std::string& ref) {
    ref.clear();
    struct Columns {
        const char* select;
        const char* update;
    };
    static constexpr Columns columns[] = {
        {"Select Phrase_Ref, Phrase_Unique from Unique_Numbers",
         "Update Unique_Numbers set Phrase_Unique = ?"},
        {"Select Message_Ref, Message_Unique from Unique_Numbers",
         "Update Unique_Numbers set Message_Unique = ?"},
        {"Select Script_Ref, Script_Unique from Unique_Numbers",
         "Update Unique_Numbers set Script_Unique = ?"},
        {"Select System_Phrase_Ref, System_Phrase_Unique from Unique_Numbers",
         "Update Unique_Numbers set System_Phrase_Unique = ?"},
    };
    // Held apart from ref until the commit. A number whose update was not committed can be drawn
    // again, so handing it out early could give two objects the same reference.
    std::string drawn;
    const bool committed = write("GetUniqueRef", [&](db::Connection& c) {
        // Checked before the table is indexed. Throwing inside the work sends a wrong kind down
        // the same path as a database error: a report and an empty ref.
        if (kind < 1 || kind > 4)
            throw db::DbError("HY024", "no reference of kind " + std::to_string(kind));
        const Columns& col = columns[kind - 1];
        trace("GetUniqueRef", col.select);
        db::Statement st(c, col.select);
        st.execute();
        if (!st.next())
            throw db::DbError("02000", "Unique_Numbers holds no row");
        const std::string prefix = st.row().at(0).asText();
        // The row holds the last number given out: a stored 41 makes 42 the new one, which is both
        // written back and put into the reference.
        const int64_t counter = st.row().at(1).asInteger() + 1;
        st.closeCursor();
        trace("GetUniqueRef", col.update);
        // There is no where clause, as Unique_Numbers is taken to hold a single row.
        c.execute(col.update, {counter});
        drawn = PadReference(prefix, counter, 9);
    });
    if (committed)
        ref = drawn;
}

} // namespace voiceserver
