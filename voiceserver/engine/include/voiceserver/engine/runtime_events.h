// The engine's runtime events: work that must happen later on a voice port, or must not run
// inside a driver callback, kept in ascending due time. Events due at the same moment run in the
// order they were added.
//
// Thread safe: every operation of the list holds its own lock (request handlers add and remove
// events from the voice-processing server's thread while the engine takes them).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/thread.h"

namespace voiceserver {

enum class TRuntimeEventKind : uint8_t {
    rtetCall = 0,
    rtetPlayScript = 1,
    rtetPlayList = 2,
    rtetMonitorDigits = 3,
    rtetDigit = 4,
    rtetUnused = 5, // queued by nothing; taken and freed
    rtetStartRecord = 6,
    rtetTimeOut = 7,
    rtetPlayScriptFailure = 8,
    rtetTrimRecordedFile = 9,
    rtetPlayMsgFailure = 10,
    rtetEnumerateServer = 11,
    rtetTerminate = 12, // ends the engine thread
    rtetShutDownVoice = 13,
    rtetStartCTVoice = 14,
    rtetSnapShotDevice = 15,
    rtetMonitorSilence = 16,
};

// "rtetCall" and so on; "" for a kind without a name.
const char* RuntimeEventName(TRuntimeEventKind kind);

class TRuntimeTimerEventItem {
public:
    // Due now (the clock's current date-time); creators that want a delay add it to DueTime.
    explicit TRuntimeTimerEventItem(TRuntimeEventKind kind, void* data = nullptr);

    platform::TDateTime DueTime;
    TRuntimeEventKind Kind;
    void* Data; // the port or call the event is for; not owned
    platform::TDateTime CreationTime;
};

class TRuntimeTimerEventList {
public:
    TRuntimeTimerEventList() = default;
    ~TRuntimeTimerEventList() { ClearEvents(); }
    TRuntimeTimerEventList(const TRuntimeTimerEventList&) = delete;
    TRuntimeTimerEventList& operator=(const TRuntimeTimerEventList&) = delete;

    // A null item is ignored; the list owns the item until it is taken or removed.
    void AddEvent(std::unique_ptr<TRuntimeTimerEventItem> item);
    // The first item when it is due by `now` (the caller then owns it), else null.
    std::unique_ptr<TRuntimeTimerEventItem> GetNextDueEvent(platform::TDateTime now);
    // Frees the item when it is queued and returns true; an item not in the list (one the engine
    // has already taken) is left alone.
    bool RemoveEvent(const TRuntimeTimerEventItem* item);
    void ClearEvents();
    // Frees every queued item whose data is one of `data`; the number freed.
    int RemoveEventsFor(const std::vector<const void*>& data);
    bool Empty() const;
    int Count() const;
    // When the first item falls due; nullopt when none is queued.
    std::optional<platform::TDateTime> NextDueTime() const;
    // Where an item due at `t` goes: after every item due at the same time; -1 means at the end.
    int FindInsertPosition(platform::TDateTime t) const;

private:
    mutable platform::CriticalSection lock_;
    std::vector<std::unique_ptr<TRuntimeTimerEventItem>> items_;
};

} // namespace voiceserver
