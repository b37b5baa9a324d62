// The console's application timer: the automatic dial after a pause, the ring and beep sounds
// for waiting calls, the sound for reverted calls, the flashing recording indicator, the
// clearing of a failure text, the delayed consultation transfer, the automatic answer and the
// time-out after which a queued call may be answered again.
//
// The thread only measures: every 50 ms it reads the clock (64-bit monotonic ticks, so nothing
// wraps) and posts each expiry to the main thread's loop, in the fixed order below. Every
// routine of an expiry runs there, where the window and the model live. An expiry is not
// posted again before its routine has run, and a routine whose timer was stopped or restarted
// after it was posted does not run.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/thread.h"

namespace platform {
class EventLoop;
}

namespace console {

// The window's timer methods and the dial-key state the timer reads. Main thread.
class TAppTimerRoutines {
public:
    virtual ~TAppTimerRoutines() = default;
    virtual void ExecDialTimer() {}
    virtual void ExecRingTimer() {}
    virtual void ExecBeepTimer() {}
    virtual void ExecRevertedPlayTimer() {}
    virtual void ToggleFlashImage() {}
    // The dial-key routine is handling a key (it may run the loop while it does).
    virtual bool DialKeyProcessing() const { return false; }
    // The console waits for a blind transfer; the flag is cleared by ClearWaitForBlindXFer.
    virtual bool WaitForBlindXFer() const { return false; }
    virtual void ClearWaitForBlindXFer() {}
    // The dial-key routine, as for the key `key` (13: Enter) with the number typed.
    virtual void ProcessDialKey(int /*key*/, const std::string& /*number*/) {}
    // Selects the held-calls line and runs the retrieve action when it is enabled.
    virtual void RetrieveHeldLine(int /*index*/) {}
};

// In the order of one pass.
enum class TAppTimerKind : uint8_t {
    FailureText,
    AnswerTimeout,
    ConsultTransfer,
    RevertedSound,
    Dial,
    Ring,
    Beep,
    Recording,
    AutoAnswer,
};
inline constexpr int kAppTimerKinds = 9;

class TAppTimer : public platform::WorkerThread {
public:
    static constexpr uint64_t kPassMs = 50;
    static constexpr uint64_t kFailureTextMs = 3000;

    // Starts the thread unless `start` is false (tests run the passes themselves). Expiries are
    // posted to `mainLoop` (the console's main loop when null, read at each expiry).
    explicit TAppTimer(TAppTimerRoutines& routines, platform::EventLoop* mainLoop = nullptr,
                       bool start = true);
    ~TAppTimer() override;

    // Main thread. Each setter (re)starts its interval from now when set true and stops the
    // timer when set false; the reverted-sound, consultation-transfer and answer time-out
    // setters act only when the flag changes.
    void SetDialTimerActive(bool on);
    void SetRingTimerActive(bool on);
    void SetBeepTimerActive(bool on);
    void SetRecordingTimerActive(bool on);
    void SetAutoAnswerTimerActive(bool on);
    void SetFailureTextTimer(bool on);
    void SetRevertedPlayTimerActive(bool on);
    // The destination is the one set by SetConsultTransferDestination; stopping empties it.
    void SetConsultTransferTimer(bool on);
    // Only while "Server Requests Time Out MS" is not 0; the deadline is that long after now.
    void SetAnswerTimeout(bool on);
    void SetConsultTransferDestination(const std::string& destination);

    // Any thread. Intervals in milliseconds (dial 500, ring 5000, beep 10000, consultation
    // transfer 1000, reverted sound 10000, recording 1000, auto answer 1000).
    void SetInterval(TAppTimerKind kind, uint64_t ms);
    uint64_t Interval(TAppTimerKind kind) const;
    bool Active(TAppTimerKind kind) const;

    // One pass: posts every timer that is due and not already posted. The thread runs it every
    // 50 ms; tests may run it directly.
    void ProcessTimers();

protected:
    void execute() override;

private:
    struct Shared;
    void set(TAppTimerKind kind, bool on, bool onlyOnChange, uint64_t length);
    static void runExpiry(Shared& shared, TAppTimerKind kind, std::string destination);
    static void autoAnswerCall(Shared& shared);

    std::shared_ptr<Shared> shared_;
    platform::EventLoop* mainLoop_;
};

} // namespace console
