// The voice database and the lists loaded from it: voice ports, system and user phrases, voice
// messages, scripts, and the connected clients.
//
// The database is the file "VHB.MDB" in the "Database Location" folder, which stands for the
// SQLite file "VHB.db" there; it is reached through the user data source "VHB", which the
// constructor adds. The program creates no tables: the file and its tables are installed
// beforehand (voiceserver/data/sql/voice_database.sql).
//
// No operation raises. Loaders report a failure to OnError and keep what they loaded so far;
// writers run in one transaction each, roll back and report a failure and return false. Every
// value travels as a bound parameter. The login password is never traced.
//
// No lock of its own: the callers serialise their use of it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/db.h"
#include "voiceserver/data/odbc_objects.h"
#include "voiceserver/data/script.h"
#include "voiceserver/data/voice_objects.h"

namespace voiceserver {

class TApplicationSettings;

// The routine's full name ("TDBInfo.UpdatePhrase") and the error's message.
using TDBErrorHandler = std::function<void(std::string_view routine, std::string_view message)>;
using TDBLogHandler = std::function<void(std::string_view line)>;

// The kinds of reference GetUniqueRef draws.
enum class TUniqueRefKind : int32_t { Phrase = 1, Message = 2, Script = 3, SystemPhrase = 4 };

inline constexpr const char* kVoiceDatabaseDsn = "VHB";
inline constexpr const char* kVoiceDatabaseDriver = "Microsoft Access Driver (*.mdb)";
inline constexpr const char* kVoiceDatabaseFile = "VHB.MDB";

class TDBInfo {
public:
    // Adds the data source and connects. A failed connection is reported to `onError` as
    // "Error in Connecting...!" and the message; the object then works without a connection
    // and every operation fails through its own error path.
    TDBInfo(const TApplicationSettings& settings, TDBErrorHandler onError = {}, TDBLogHandler onLog = {});
    ~TDBInfo();
    TDBInfo(const TDBInfo&) = delete;
    TDBInfo& operator=(const TDBInfo&) = delete;

    // The database file that "VHB.MDB" in the "Database Location" folder names.
    static std::string DatabaseFile(const TApplicationSettings& settings);
    bool Connected() const { return connection_.isOpen(); }
    // Why the database could not be opened or a load could not read it (the first such failure);
    // empty when every load so far read it.
    const std::string& ReadFault() const { return readFault_; }

    // Adds one static port per row; the ports already listed stay.
    void LoadVoicePortDetails();
    // Replaces the rows of Voice_Ports by the static ports.
    bool WriteVoicePortDetails();
    void LoadSystemPhraseDetails();
    void LoadUserPhraseDetails();
    void LoadVoiceMessageDetails();
    // Lists the ODBC data sources and reads each script's file.
    void LoadScriptDetails();
    // At the start, before any store: removes what stores killed midway left in the folders they
    // write (docs/voice_processing.md): the temporary files of writers that no longer run, and a
    // user phrase's or script's file, named by its number as a store names it, that no row names.
    // Nothing is removed when the rows cannot be read.
    void SweepStoreFolders();

    // Insert the row of a new object, otherwise update it; success clears its new flag.
    bool UpdatePhrase(TPhrase& phrase);
    bool UpdateVoiceMsg(TVoiceMessage& message);
    bool UpdateScript(TScript& script);
    bool DeleteUserPhrase(std::string_view ref);
    bool DeleteMessage(std::string_view ref);
    bool DeleteScript(std::string_view ref);

    // Draws the next reference of the kind (1 to 4): the prefix padded with "0" to 9
    // characters before the new counter. Empty on failure.
    void GetUniqueRef(int32_t kind, std::string& ref);

    TDBErrorHandler OnError;
    TDBLogHandler OnLog;

    // The data sources scripts' lookups may read; listed when the scripts are loaded.
    TODBCConnection ODBC;
    // What the scripts' references resolve against (these lists and the settings).
    TScriptSources ScriptSources;
    TVoiceMessageList VoiceMessages;
    TVoicePortList VoicePorts;
    TScriptsList Scripts;
    TPhraseList Phrases;
    TClientList Clients;

private:
    void trace(std::string_view routine, std::string_view extra = {}) const;
    void fail(std::string_view routine, std::string_view message) const;
    platform::db::Connection& connection();
    // Traces the routine (with `traced` as a further field) and runs `work` in one transaction:
    // true when it committed.
    template <class F> bool write(const char* routine, F&& work, std::string_view traced = {});
    static std::unique_ptr<TPhrase> readPhrase(const platform::db::Statement& st, TPhraseKind kind);
    template <class Row> void load(const char* routine, const char* sql, Row&& perRow);

    const TApplicationSettings& settings_;
    platform::db::Connection connection_;
    std::string readFault_;
};

} // namespace voiceserver
