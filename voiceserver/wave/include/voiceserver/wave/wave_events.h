// The wave layer's completion queues and the threads that empty them.
//
// The device callback (device thread) only appends a completion to the runtime queue. The runtime
// thread finishes one completion per 10 ms pass (stores a recording, unprepares, closes, writes the
// next play buffer) and appends a media notification to the process queue. The process step runs
// every 10 ms on the owner's loop (in the voice server the engine thread) and hands one media
// notification to the owner; debug texts queued by the other threads are handed over on the way.
// Both 10 ms periods are read from platform::clock(), so a ManualClock drives them. A start that
// waits on the loop for a stopped operation's end wakes the runtime thread for passes of its own,
// as the loop's clock cannot move meanwhile.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/loop.h"
#include "platform/thread.h"

namespace voiceserver::wave {

class TVoicePort;
class TVoiceBuffer;
class TWAVE;

// Codes of the media notifications.
enum class MediaCode : uint32_t {
    PlayStarted = 300,
    PlayFinished = 301, // last buffer done, stopped, or a following buffer could not be played
    RecordStarted = 302,
    RecordFinished = 303,
};

// The local time of an event, field by field.
struct TSystemTime {
    uint16_t wYear = 0;
    uint16_t wMonth = 0;
    uint16_t wDayOfWeek = 0; // 0 Sunday
    uint16_t wDay = 0;
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;
};
TSystemTime localSystemTime();

// What OnMediaEvent receives; valid only during the call.
struct TMediaEventRecord {
    uint32_t code = 0;
    uint32_t MHwnd = 0;
    uint32_t reserved = 0;
    // 0, or for a play that ended because a following buffer could not be prepared or written
    // the device's error code (platform::WaveResult).
    uint32_t value = 0;
    TSystemTime time;
};

class TOfflineEvent {
public:
    explicit TOfflineEvent(uint32_t kind) : Kind(kind) {}
    virtual ~TOfflineEvent() = default;
    const uint32_t Kind;
};

enum class CallbackKind : uint32_t { vptInData = 1, vptOutDone = 2 };

// A buffer that a device handed back.
class TOfflineCallbackEvent : public TOfflineEvent {
public:
    TOfflineCallbackEvent(CallbackKind kind, TVoicePort* port, TVoiceBuffer* buffer)
        : TOfflineEvent(static_cast<uint32_t>(kind)), Port(port), Buffer(buffer) {}
    CallbackKind kind() const { return static_cast<CallbackKind>(Kind); }
    TVoicePort* const Port;
    TVoiceBuffer* const Buffer;
};

enum class NotifyKind : uint32_t { Media = 1, Debug = 2 };

class TOfflineNotifyEvent : public TOfflineEvent {
public:
    // `code`: the media code, or for a debug text its level.
    TOfflineNotifyEvent(NotifyKind kind, uint32_t code, uint32_t mhwnd = 0, std::string text = {},
                        uint32_t value = 0);
    NotifyKind kind() const { return static_cast<NotifyKind>(Kind); }
    const uint32_t Code;
    const TSystemTime Time;
    const uint32_t MHwnd;
    const uint32_t Value;
    const std::string Text;
    bool Deliver = true;
};

// A locked queue of events. Thread safe.
class TOfflineEvents {
public:
    void Append(std::unique_ptr<TOfflineEvent> event);
    std::unique_ptr<TOfflineEvent> TakeFirst(); // nullptr when empty
    void PutBack(std::unique_ptr<TOfflineEvent> event);
    void Withdraw(const TOfflineEvent* event); // if it is still queued
    size_t Count() const;

private:
    mutable platform::CriticalSection section_;
    std::deque<std::unique_ptr<TOfflineEvent>> events_;
};

// Finishes the completions of the runtime queue, one per 10 ms pass.
class TMediaEventRuntimeThread : public platform::WorkerThread {
public:
    explicit TMediaEventRuntimeThread(TWAVE& wave);
    ~TMediaEventRuntimeThread() override;
    uint32_t Marker() const { return marker_.load(); }
    using WorkerThread::wake; // a pass at once
    void SetMarker(uint32_t m) { marker_.store(m); }

protected:
    void execute() override;

private:
    TWAVE& wave_;
    std::atomic<uint32_t> marker_{0};
};

// Runs one delivery step every 10 ms on the owner's loop. Loop thread only.
class TMediaEventProcessThread {
public:
    TMediaEventProcessThread(TWAVE& wave, platform::EventLoop& loop);
    ~TMediaEventProcessThread(); // stops the steps
    void Stop();
    bool Running() const { return timer_ != 0; }

private:
    TWAVE& wave_;
    platform::EventLoop& loop_;
    platform::EventLoop::TimerId timer_ = 0;
};

} // namespace voiceserver::wave
