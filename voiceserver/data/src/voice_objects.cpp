/*
 * Keeps ports, clients and phrases in memory and keeps the links between them whole when one of
 * them goes. Ports and phrases stand in a main list and in a part list at once: the port parts own
 * their ports, whereas phrases belong to the main TPhraseList and the parts merely point at them.
 * A port and its client point at each other, so each destructor undoes the link on the other side.
 * AllocatePort chooses a free static port, and TClient::AllocatePort then ties it to a client.
 */
#include "voiceserver/data/voice_objects.h"

#include <algorithm>

#include "platform/log_text.h"
#include "platform/paths.h"
#include "voiceserver/common/general_procedures.h"
#include "voiceserver/data/settings.h"

namespace voiceserver {

// AvailableFrom starts at the present time, so a new port is not held back by the time check in
// AllocatePort. Folder and prompt names are joined as plain text, so promptFolder needs its
// closing separator.
TVPort::TVPort(std::string_view promptFolder) : AvailableFrom(platform::nowDateTime()) {
    for (const char* file : kRecordingPromptFiles)
        RecordingPrompts.push_back(std::string(promptFolder) + file);
}

namespace {

const std::string& PhraseFolder(const TPhrase& phrase, const TApplicationSettings& settings) {
    return phrase.Kind == TPhraseKind::User ? settings.UserPhrasesLocation : settings.SystemPhrasesLocation;
}

} // namespace

std::optional<std::filesystem::path> PhraseFile(const TPhrase& phrase, const TApplicationSettings& settings) {
    std::error_code error;
    return PhraseFile(phrase, settings, error);
}

// An empty result has two meanings, told apart by error: if it is clear, the path leaves the
// phrase's folder; if it is set, the folder could not be opened.
std::optional<std::filesystem::path> PhraseFile(const TPhrase& phrase, const TApplicationSettings& settings,
                                                std::error_code& error) {
    return FolderFile(PhraseFolder(phrase, settings), phrase.Path, error);
}

// Meant for the error that PhraseFile has just set for the same phrase, as a clear error is read
// here as a path outside the folder.
std::string PhraseFileFault(const TPhrase& phrase, const TApplicationSettings& settings,
                            const std::error_code& error) {
    if (!error)
        return "its file \"" + platform::logEscape(phrase.Path) + "\" lies outside its folder";
    const std::filesystem::path file = platform::normalisePath(PhraseFolder(phrase, settings)) / phrase.Path;
    return "cannot open the folder of " + platform::logEscape(file.string()) + ": " + error.message();
}

void TVPort::ClearVoiceObject() {
    VoiceObject = nullptr;
    TestMessage.reset();
}

TVPort::~TVPort() {
    // A client must not keep a port that is gone.
    if (client_)
        if (const int i = client_->Ports.IndexOfObject(this); i >= 0)
            client_->Ports.Delete(i);
}

TVoicePortList::TVoicePortList(const TApplicationSettings& settings) : settings_(settings) {}

TVoicePortList::~TVoicePortList() {
    Clear();
    ClearDynamic();
}

// The raw pointer is taken before the move empties port. The part owns the port, and the main list
// holds a plain pointer beside it.
void TVoicePortList::Add(std::string_view portNo, std::unique_ptr<TVPort> port) {
    TVPort* p = port.get();
    static_.Add(portNo, std::move(port));
    TCustomSearchList::Add(portNo, p);
}

void TVoicePortList::AddDynamic(std::string_view portNo, std::unique_ptr<TVPort> port) {
    TVPort* p = port.get();
    dynamic_.Add(portNo, std::move(port));
    TCustomSearchList::Add(portNo, p);
}

// Hands ownership to the caller after removing the port from both lists. A port that is not
// dynamic gives null and stays where it is.
std::unique_ptr<TVPort> TVoicePortList::TakeDynamic(TVPort& port) {
    const int inPart = dynamic_.IndexOfObject(&port);
    if (inPart < 0)
        return nullptr;
    if (const int inMain = IndexOfObject(&port); inMain >= 0)
        TCustomSearchList::Delete(inMain);
    return dynamic_.Take(inPart);
}

// Goes backwards so that a removal does not shift the entries still to be visited. The main list
// lets go of a port before it is freed, so it does not keep a pointer to a dead one.
void TVoicePortList::clearPart(TOwningSearchList<TVPort>& part) {
    for (int i = part.Count() - 1; i >= 0; --i) {
        if (const int inMain = IndexOfObject(part.Item(i)); inMain >= 0)
            TCustomSearchList::Delete(inMain);
        part.Free(i);
    }
}

void TVoicePortList::Clear() {
    clearPart(static_);
}

void TVoicePortList::ClearDynamic() {
    clearPart(dynamic_);
}

int TVoicePortList::MonitoredCount() const {
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        n += Port(i)->Monitored;
    return n;
}

// The port returned is not marked as taken here; until a client is set on it, another call may
// choose it again.
TVPort* TVoicePortList::AllocatePort() {
    auto log = [this](const std::string& text) {
        if (OnLog)
            OnLog("COMMS", text);
    };
    if (Restarting) {
        log("\"Allocate Port Error\",\"System is restarting\".");
        return nullptr;
    }
    const platform::TDateTime now = platform::nowDateTime();
    const int count = static_.Count();
    std::vector<int> order;
    order.reserve(static_cast<size_t>(count));
    // With four ports and lastAllocated_ at 1 the search order is 2, 3, 0, 1; after port 3 it
    // starts at 0 again. Terminal allocation starts at 0 every time. Without ports the loops do
    // not run, so there is no division by zero.
    const int first =
        (settings_.PortAllocation == kTerminalAllocation || lastAllocated_ < 0 || lastAllocated_ >= count - 1)
            ? 0
            : lastAllocated_ + 1;
    for (int n = 0; n < count; ++n)
        order.push_back((first + n) % count);
    for (int i : order) {
        TVPort* port = static_.Item(i);
        if (port->Allocated())
            continue;
        // No client holds the port, yet a call is still on it: it is logged and passed over, and
        // the search goes on.
        if (port->ActiveCall || port->Calls.Count() > 0) {
            // Without an active call, the first call of the list is the one that holds the port.
            const std::string callId =
                port->ActiveCall ? port->ActiveCall->CallID : port->Calls.Item(0)->CallID;
            log("\"Allocate Port Error\",\"Port still has active call\".Port \"" + port->PortNo +
                "\",Device \"" + port->PortID + "\",CallID \"" + callId + "\"");
            continue;
        }
        if (!port->Monitored || port->PortState != TPortState::psIdle || port->AvailableFrom > now)
            continue;
        lastAllocated_ = i;
        return port;
    }
    return nullptr;
}

void TCustomLockList::Add(std::unique_ptr<TObject> obj) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(obj));
}

void TCustomLockList::Delete(int index) {
    std::lock_guard lock(mutex_);
    // The index is checked under the same lock as the removal, since another thread may have
    // shortened the list after the caller asked for Count().
    if (index >= 0 && index < static_cast<int>(items_.size()))
        items_.erase(items_.begin() + index);
}

int TCustomLockList::Count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(items_.size());
}

// Ports outlive their client, so their pointer to it is cleared; otherwise a port destroyed later
// would search the list of a client that is gone.
TClient::~TClient() {
    for (int i = 0; i < Ports.Count(); ++i)
        static_cast<TVPort*>(Ports.GetObject(i))->SetClient(nullptr);
    Ports.Clear();
}

void TClient::AllocatePort(TVPort& port) {
    port.SetClient(this);
    Ports.Add(port.PortID, &port);
}

// With an owner, the phrase leaves the main list first and is returned, so a caller that drops the
// result frees it. Without one, just the pointer is removed and the result is null.
std::unique_ptr<TPhrase> TCustomPhraseList::Delete(int index) {
    if (index < 0 || index >= Count())
        return nullptr;
    TPhrase* phrase = Phrase(index);
    std::unique_ptr<TPhrase> owned;
    if (owner_)
        if (const int i = owner_->IndexOfObject(phrase); i >= 0)
            owned = owner_->Delete(i);
    TCustomSearchList::Delete(index);
    return owned;
}

void TCustomPhraseList::Clear() {
    for (int i = Count() - 1; i >= 0; --i)
        Delete(i);
}

TPhraseList::TPhraseList() : SystemPart(this), UserPart(this) {}

// The qualified calls drop pointers without freeing anything. The parts' own Clear() would delete
// through this list, whereas here the loop below is the one place that frees the phrases.
TPhraseList::~TPhraseList() {
    SystemPart.TCustomSearchList::Clear();
    UserPart.TCustomSearchList::Clear();
    SearchList.Clear();
    for (int i = Count() - 1; i >= 0; --i)
        Delete(i);
}

// From release() on, the main list holds the phrase as a raw pointer, and Delete() turns it back
// into an owned one. An empty SearchRef is not indexed.
void TPhraseList::AddSystemPhrase(std::unique_ptr<TPhrase> phrase) {
    TPhrase* p = phrase.release();
    TCustomSearchList::Add(p->UniqueRef, p);
    SystemPart.Add(p->UniqueRef, p);
    if (!p->SearchRef.empty())
        SearchList.Add(p->SearchRef, p);
}

void TPhraseList::AddUserPhrase(std::unique_ptr<TPhrase> phrase) {
    TPhrase* p = phrase.release();
    TCustomSearchList::Add(p->UniqueRef, p);
    UserPart.Add(p->UniqueRef, p);
}

// Does not touch SystemPart or UserPart. A phrase in a part has to be removed through that part,
// whose Delete() calls this one; otherwise the part would keep a pointer to a freed phrase.
std::unique_ptr<TPhrase> TPhraseList::Delete(int index) {
    if (index < 0 || index >= Count())
        return nullptr;
    TPhrase* p = Phrase(index);
    if (const int s = SearchList.IndexOfObject(p); s >= 0)
        SearchList.Delete(s);
    TCustomSearchList::Delete(index);
    return std::unique_ptr<TPhrase>(p);
}

TPhrase* TPhraseList::ByRef(std::string_view ref) const {
    const int i = Find(ref);
    return i < 0 ? nullptr : Phrase(i);
}

namespace {

// Where `key` stands among `items` (ascending): its index when present, else where it belongs.
std::pair<int, bool> lookupPosition(const std::vector<std::string>& items, const std::string& key) {
    const auto it = std::lower_bound(items.begin(), items.end(), key);
    return {static_cast<int>(it - items.begin()), it != items.end() && *it == key};
}

} // namespace

// Keeps the upper-cased keys in ascending order, which the binary search relies on. Duplicates are
// kept: adding abc to ABC, DEF finds ABC at 0 and inserts at 1.
void TStaticLookupList::Add(std::string_view text) {
    std::string key = UpperKey(text);
    const auto [at, found] = lookupPosition(items_, key);
    items_.insert(items_.begin() + at + (found ? 1 : 0), std::move(key));
}

// Ignores case and gives the first of several equal entries, or -1.
int TStaticLookupList::IndexOf(std::string_view text) const {
    const auto [at, found] = lookupPosition(items_, UpperKey(text));
    return found ? at : -1;
}

} // namespace voiceserver
