// The boxes of a voice script and the reader of its ".scp" file (TScript::LoadScriptFile).
//
// A script file is text: "[SECTION]" or "[SECTION=<box name>]" headers, "<key>=<value>" lines
// (keys compared upper-cased unless said otherwise, values keep their case) and blocks between
// "{...}" or "... CALL DATA" lines; it ends with "[END]". docs/voice_scripts.md has the format.
//
// Box references to voice messages, data sources, tables and columns point into the voice
// database's lists and the ODBC catalogue and are not owned; everything else a box holds it owns.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "voiceserver/common/search_list.h"
#include "voiceserver/data/voice_objects.h"

namespace voiceserver {

class TDBField;
class TDBTable;
class TODBCConnection;
class TODBCDsn;

// What a script's references resolve against. Any pointer may be null (nothing resolves).
struct TScriptSources {
    const TVoiceMessageList* Messages = nullptr;
    TODBCConnection* ODBC = nullptr;
    const TApplicationSettings* Settings = nullptr; // "Scripts Location", "Lookup Data Sources"
};

// True when `dsn` is one of the names (separated by ";", compared ignoring case) of the setting
// "Lookup Data Sources". Scripts come from clients: only the data sources named there may be
// read by their lookups.
bool LookupDataSourceAllowed(std::string_view allowList, std::string_view dsn);

// An outcome: "GOTO BOX" / "RETRY" to the box named by Param, or a transfer to Param, or an end.
struct TResultType {
    std::string Action;
    std::string Param;
};

class TDigits : public TObject {
public:
    TResultType Outcome;
    char Digit = 0;
};

struct TTimeOut {
    int32_t Seconds = 0;
    TResultType Outcome;
};

struct TInvalidDigits {
    int32_t Retries = 0;
    TResultType MaxRetriesOutcome;
    TResultType RetryOutcome;
    TVoiceMessage* Message = nullptr;
};

class TCLIGreeting : public TObject {
public:
    std::string CallingNumber;
    TVoiceMessage* Message = nullptr;
};

class TCallData : public TObject {
public:
    std::string PacketName;
    std::string Source;
};

struct TRuleCondition {
    std::string LeftOperand;
    std::string Operator;
    std::string RightOperand;
    TResultType Outcome;
};

class TRuleCriteriaList : public TObject {
public:
    std::string Name;
    std::vector<TRuleCondition> Conditions;
};

struct TRulesList {
    TOwningSearchList<TRuleCriteriaList> Criteria;
    TRuleCondition Default; // its outcome is the box's match or no-match outcome
};

class TScriptBox : public TObject {
public:
    // "TDecisionBox" and so on, as traces name the box's kind.
    virtual const char* ClassName() const = 0;
    std::string Name;
    std::string Description;
};

class TDecisionBox : public TScriptBox {
public:
    const char* ClassName() const override { return "TDecisionBox"; }
    TOwningSearchList<TDigits> DigitOptions;
    TOwningSearchList<TCLIGreeting> CLIGreetings;
    TInvalidDigits InvalidDigits;
    TTimeOut TimeOut;
    TVoiceMessage* GreetingMessage = nullptr;
};

class TMessageBox : public TScriptBox {
public:
    const char* ClassName() const override { return "TMessageBox"; }
    TResultType FollowOn;
    TVoiceMessage* GreetingMessage = nullptr;
};

class TGetDigitsBox : public TScriptBox {
public:
    const char* ClassName() const override { return "TGetDigitsBox"; }
    bool TerminateDigitSet = false;
    char TerminateDigit = 0;
    TInvalidDigits InvalidDigits;
    int32_t DigitLength = 0;
    TTimeOut TimeOut;
    TResultType FollowOn;
    TVoiceMessage* GreetingMessage = nullptr;
};

class TCustomLookupBox : public TScriptBox {
public:
    TOwningSearchList<TCallData> NoMatchCallData;
    TOwningSearchList<TCallData> MatchCallData;
    std::string BasedOnBoxName;
    std::string BasedOn; // "CLI", "DDI" or "GETDIGITS"
    TRulesList NoMatchRules;
    TRulesList MatchRules;
};

class TDBLookupBox : public TCustomLookupBox {
public:
    const char* ClassName() const override { return "TDBLookupBox"; }
    TDBTable* LookupTable = nullptr;
    TDBField* LookupField = nullptr;
    TODBCDsn* DataSource = nullptr;
};

class TStaticLookupBox : public TCustomLookupBox {
public:
    const char* ClassName() const override { return "TStaticLookupBox"; }
    TStaticLookupList StaticValues;
};

// The box's class as the engine's log texts name it; "UNKNOWN BOX TYPE" without a box.
inline const char* BoxTypeName(const TScriptBox* box) {
    return box ? box->ClassName() : "UNKNOWN BOX TYPE";
}

// One completed entry of a get-digits box on a port.
class TDigitsValue : public TObject {
public:
    std::string BoxName;
    std::string Digits;
    TGetDigitsBox* Box = nullptr;
};

// What the database knows of a script; its boxes come from its script file .
class TScript : public TObject {
public:
    explicit TScript(const TScriptSources* sources = nullptr);
    ~TScript() override;

    // Stores the reference and takes the number (the file's name) from its fourth character on.
    void SetScriptUniqueRef(std::string_view ref);
    // Reads the script file into the boxes; true (and Loaded) on success, else LoadFault says why.
    bool LoadScriptFile();
    // Reads the lines of a script file (as LoadScriptFile does after reading the file); on failure
    // LoadFault says what in them is wrong.
    bool LoadScriptLines(std::vector<std::string> lines);
    // The box of that name (ignoring case), or nullptr.
    TScriptBox* Box(std::string_view name) const;
    // Every box's reference to the message becomes null (the message is about to be freed); a
    // box then plays nothing in its place, as for a message the file names but the list lacks.
    void ForgetMessage(const TVoiceMessage* message);

    std::string StartingBoxName;
    std::vector<std::string> Lines;
    std::string Description;
    std::string ScriptRef;
    TScriptBox* StartingBox = nullptr;
    const TScriptSources* Sources;
    std::string Number;
    TOwningSearchList<TScriptBox> Boxes;
    bool Loaded = false;
    bool New = false;
    // Why the last load failed, for a log line: the file and the system's reason, or what in the file
    // is wrong; empty after a load that succeeded.
    std::string LoadFault;
};

using TScriptsList = TOwningSearchList<TScript>;

// The file's path: the "Scripts Location" folder, the number and ".scp". Stored, listed, deleted
// and loaded files all use this one spelling. Empty for a number that is no plain file name
// (PlainFileName) and for a file that resolves outside the folder (a link out of it), so that no
// reference reaches a file outside the folder.
std::string ScriptFilePath(std::string_view folder, std::string_view number);
// Why ScriptFilePath gave nothing, for a log line: that the file would lie outside the folder, or the
// file and the system's reason it cannot be reached (a folder this account cannot search).
std::string ScriptFilePathFault(std::string_view folder, std::string_view number);
// True for a reference with a number (from its fourth character on) that can only name a file of
// the scripts folder: no separator, drive or ".." (PlainFileName). Requests refuse any other.
bool UsableScriptRef(std::string_view ref);
// The largest script file read: a stored script comes in one voice-processing frame, far smaller.
inline constexpr size_t kMaxScriptFileSize = 4 * 1024 * 1024;

// The lines of a script file (line ends CR, LF or CR LF); false when it cannot be read, is no
// regular file (a link or a FIFO: refused without waiting) or is over kMaxScriptFileSize, errno then
// saying why (EINVAL for no regular file, EFBIG for one too large).
bool ReadScriptFile(const std::string& path, std::vector<std::string>& lines);
// Writes the lines, each ended by LF, over the file; false when that fails or the file is a link
// or no regular file (nothing is written through it), errno then saying why (for a path, that
// there is none).
bool WriteScriptFile(const std::string& path, const std::vector<std::string>& lines);

} // namespace voiceserver
