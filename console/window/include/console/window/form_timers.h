// What the main window does when the application timer's dial, ring, beep, reverted-sound and
// recording timers expire (the timer thread hands each expiry to the main thread), and when the
// time thread reports the waiting time of a held or queued call. No Qt: the window forwards its
// timer routines here. Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace console {

class TConsoleSounds;

class TFormTimers {
public:
    explicit TFormTimers(TConsoleSounds& sounds) : sounds_(sounds) {}

    // Automatic dialling of the dialling box's text.
    void ExecDialTimer();
    // The waiting-call sounds: the ring without a current call, else one beep and the beep timer.
    void ExecRingTimer();
    void ExecBeepTimer();
    // The reverted-call sound; the timer switches itself off without a reverted call.
    void ExecRevertedPlayTimer();
    // The record action's picture flips between 12 and 15.
    void ToggleFlashImage();
    // The held call's line shows its hold time.
    void TimerChangeEvent(int32_t callID, int32_t minutes, const std::string& queueRef, int32_t seconds);
    // The queued call's line shows its waiting time (under the queue list's call lock).
    void QCallTimerChangeEvent(int32_t callID, int32_t minutes, const std::string& queueRef, int32_t seconds);

    // Set while the main window is being destroyed: no more ring.
    bool Destroying = false;
    bool FlashImageToggle = false;

private:
    // No tone while the unavailable dialog shows and "No Tones When Unavailable" is set.
    bool quietWhileUnavailable() const;

    TConsoleSounds& sounds_;
};

} // namespace console
