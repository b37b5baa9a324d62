// The voice server's working objects and their keyed lists: voice ports, clients, phrases,
// voice messages, scripts, static lookup values and the locked list.
//
// None of these lists has a lock except TCustomLockList: the engine and the request handlers
// serialise their use of them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "voiceserver/common/search_list.h"

namespace voiceserver {

class TApplicationSettings;
class TClient;
class TRuntimeTimerEventItem;
class TScript;
class TScriptBox;
class TVoiceMessage;
class TVoicePortList;
class TVPort;

enum class TVoiceState : uint8_t { vsIdle = 0, vsPlaying = 1, vsRecording = 2 };
enum class TPortState : uint8_t { psIdle = 0, psPlayingScript = 1, psRecording = 2, psPlaying = 3 };
enum class TNextVoiceState : uint8_t {
    nvsIdle = 0,
    nvsRecord = 1,
    nvsMonitorDigits = 2,
    nvsProcessDigit = 3,
    nvsPlayList = 4,
    nvsProcessScriptAction = 5,
    nvsStartScript = 6,
    nvsStopScript = 7,
    nvsSendPhraseRecordEvent = 8,
    nvsSendPhraseAbortEvent = 9,
    nvsTrimRecording = 10,
    nvsRetryBox = 11,
};

// A call handled on a voice port, under its call ID, with what its latest device event said.
class TPortCall : public TObject {
public:
    std::string CallID; // the key: the call ID as decimal text
    int32_t ID = 0;     // the call ID
    uint32_t LastEvent = 0;
    bool Status = false;
    TVPort* Port = nullptr;
    std::string CLI;
    std::string DDI;
    TRuntimeTimerEventItem* PendingEvent = nullptr; // queued, owned by the runtime list
};

// Invoke IDs of the client requests running on a port (-1: none), and the requester's client ID.
struct TInvokeIDs {
    int32_t PlayScript = -1;
    int32_t PlayPhrase = -1;
    int32_t StopPhrase = -1;
    int32_t AssignPort = -1;
    int32_t PlayMessage = -1;
    int32_t RecordPhrase = -1;
    int32_t StopScript = -1;
    int32_t ClientID = -1;
};

// The prompt files of phrase recording, in the order the recording uses them.
inline constexpr const char* kRecordingPromptFiles[] = {"PRecrded.wav", "ConfirmP.wav", "RerecrdP.wav",
                                                        "ReviewP.wav", "AbortP.wav"};

class TVPort : public TObject {
public:
    // `promptFolder` is put in front of each prompt file as it is (it ends in a separator).
    explicit TVPort(std::string_view promptFolder);
    ~TVPort() override;

    TClient* Client() const { return client_; }
    // Allocates the port to `client` (nullptr releases it).
    void SetClient(TClient* client) { client_ = client; }
    bool Allocated() const { return client_ != nullptr; }
    // The port has no current item any more; a test message goes with it.
    void ClearVoiceObject();

    // Pending runtime events of the port (owned by the runtime list while queued).
    TRuntimeTimerEventItem* PlayScriptFailTimer = nullptr;
    TRuntimeTimerEventItem* PlayListTimer = nullptr;
    TRuntimeTimerEventItem* TimeOutTimer = nullptr;
    TRuntimeTimerEventItem* PlayMsgFailTimer = nullptr;
    TRuntimeTimerEventItem* PlayScriptTimer = nullptr;
    platform::TDateTime AvailableFrom = 0;
    std::vector<std::string> Digits;
    TNextVoiceState NextVoiceState = TNextVoiceState::nvsIdle;
    std::vector<std::string> PlayList;
    std::vector<std::string> RecordingPrompts;
    TOwningSearchList<TObject> DigitValues;
    int32_t Counter = 0;
    TVoiceState VoiceState = TVoiceState::vsIdle;
    uint8_t EngineFlag = 0;
    bool DigitsMonitored = false;
    TPortCall* ActiveCall = nullptr; // one of Calls
    TVoicePortList* PortList = nullptr;
    bool Static = false;
    TOwningSearchList<TPortCall> Calls;
    TInvokeIDs InvokeIDs;
    char PendingDigit = 0;
    int32_t RetryCount = 0;
    TObject* VoiceObject = nullptr; // the phrase or message being played or recorded; not owned
    // A test message made for one play; VoiceObject points to it while it is the current item.
    std::unique_ptr<TVoiceMessage> TestMessage;
    TScript* Script = nullptr;        // the script being run; not owned
    TScriptBox* CurrentBox = nullptr; // the box of Script being run
    bool LookupFailed = false;        // the last lookup found nothing
    bool InService = false;
    bool Monitored = false;
    TPortState PortState = TPortState::psIdle;
    std::string PortID;
    std::string PortNo;

private:
    TClient* client_ = nullptr;
};

// Where allocation failures are reported: category and line.
using TPortLogHandler = std::function<void(std::string_view category, std::string_view text)>;

// Every voice port under its port number; the static ports (from the database) and the dynamic
// ones (assigned at run time) each in a list of their own, which owns them.
class TVoicePortList : public TCustomSearchList {
public:
    explicit TVoicePortList(const TApplicationSettings& settings);
    ~TVoicePortList() override;

    void Add(std::string_view portNo, std::unique_ptr<TVPort> port);
    void AddDynamic(std::string_view portNo, std::unique_ptr<TVPort> port);
    void Clear();
    void ClearDynamic();
    // Takes a dynamic port out of both lists and hands it over (nullptr when it is not one).
    std::unique_ptr<TVPort> TakeDynamic(TVPort& port);
    TVPort* Port(int index) const { return static_cast<TVPort*>(GetObject(index)); }
    const TOwningSearchList<TVPort>& StaticPorts() const { return static_; }
    const TOwningSearchList<TVPort>& DynamicPorts() const { return dynamic_; }

    int MonitoredCount() const;
    void ResetAllocation() { lastAllocated_ = -1; }
    int LastAllocated() const { return lastAllocated_; }
    // The next free static port as the "Port Allocation" setting chooses it, or nullptr. The
    // caller allocates it.
    TVPort* AllocatePort();

    TPortLogHandler OnLog;
    bool Restarting = false;

private:
    void clearPart(TOwningSearchList<TVPort>& part);

    int lastAllocated_ = -1;
    const TApplicationSettings& settings_;
    TOwningSearchList<TVPort> dynamic_;
    TOwningSearchList<TVPort> static_;
};

// A list with its own lock, owning its entries.
class TCustomLockList {
public:
    void Add(std::unique_ptr<TObject> obj);
    // Frees the entry under the lock; an index out of range does nothing.
    void Delete(int index);
    int Count() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<TObject>> items_;
};

class TClient : public TObject {
public:
    explicit TClient(std::string_view connectionId) : ConnectionID(connectionId) {}
    // Releases every port allocated to the client.
    ~TClient() override;

    // Gives the port to this client and lists it under its port ID.
    void AllocatePort(TVPort& port);

    TCustomSearchList Ports; // not owned
    TCustomLockList Locks;
    std::string ConnectionID;
    std::string Status = "Connected";
    std::string Name = "Unknown Client";
};

using TClientList = TOwningSearchList<TClient>;

enum class TPhraseKind : int32_t { System = 0, User = 1 };

class TPhrase : public TObject {
public:
    std::string ApplicationFlag;
    std::string Description;
    TPhraseKind Kind = TPhraseKind::User;
    std::string UniqueRef;
    std::string SearchRef; // system phrases only
    bool New = false;      // not in the database yet
    std::string Path;
};

// The phrase's wave file: its file name in the folder of "User Phrases Location" or "System
// Phrases Location" by its kind; nullopt for a file name that would reach outside it.
std::optional<std::filesystem::path> PhraseFile(const TPhrase& phrase, const TApplicationSettings& settings);
// The same; when nullopt comes back, `error` holds the system's reason the file could not be resolved
// (its folder cannot be searched by this account), and is clear for a name that reaches outside.
std::optional<std::filesystem::path> PhraseFile(const TPhrase& phrase, const TApplicationSettings& settings,
                                                std::error_code& error);
// Why PhraseFile gave nothing, for a log line: the file and the system's reason `error`, or that the
// file name lies outside its folder when `error` is clear.
std::string PhraseFileFault(const TPhrase& phrase, const TApplicationSettings& settings,
                            const std::error_code& error);

class TPhraseList;

// Phrases under their unique reference. A part (system or user) of a TPhraseList has that list as
// its owner; its Delete and Clear keep the owner in step.
class TCustomPhraseList : public TCustomSearchList {
public:
    explicit TCustomPhraseList(TPhraseList* owner = nullptr) : owner_(owner) {}
    TPhrase* Phrase(int index) const { return static_cast<TPhrase*>(GetObject(index)); }
    // Removes the phrase from the owner and from this part and hands it over (nullptr for an
    // index out of range, or for a part without owner, whose phrases belong to someone else).
    std::unique_ptr<TPhrase> Delete(int index);
    // Removes every phrase from the owner and this part, freeing it.
    void Clear();

private:
    TPhraseList* owner_;
};

class TPhraseList : public TCustomSearchList {
public:
    TPhraseList();
    ~TPhraseList() override;

    TPhrase* Phrase(int index) const { return static_cast<TPhrase*>(GetObject(index)); }
    void AddSystemPhrase(std::unique_ptr<TPhrase> phrase);
    void AddUserPhrase(std::unique_ptr<TPhrase> phrase);
    // Removes the phrase from the search list (when there) and this list; the caller takes it
    // over (nullptr for an index out of range).
    std::unique_ptr<TPhrase> Delete(int index);
    // The phrase with this unique reference, or nullptr.
    TPhrase* ByRef(std::string_view ref) const;

    TCustomSearchList SearchList; // system phrases under their search reference
    TCustomPhraseList SystemPart;
    TCustomPhraseList UserPart;
};

class TVoiceMessage : public TObject {
public:
    std::string ApplicationFlag;
    std::string StartPhraseRef;
    std::string EndPhraseRef;
    std::string Description;
    std::string UniqueRef;
    int32_t MessageType = 0;
    bool New = false;
};

using TVoiceMessageList = TOwningSearchList<TVoiceMessage>;

// TScript and TScriptsList: voiceserver/script.h.

// Upper-cased texts in ascending byte order, for the values of a static lookup.
class TStaticLookupList {
public:
    void Add(std::string_view text);
    int IndexOf(std::string_view text) const;
    int Count() const { return static_cast<int>(items_.size()); }
    const std::string& operator[](int index) const { return items_.at(static_cast<size_t>(index)); }

private:
    std::vector<std::string> items_;
};

} // namespace voiceserver
