/*
 * Plays the console's call sounds and does the work of its timers: passing on the number typed for
 * dialing, flashing the record image and writing elapsed call times into list lines. The sound
 * routines check settings and queues first, get a file name from ConsoleSoundFile and hand it to
 * TConsoleSounds, which plays one sound at a time. The ring and reverted routines also switch
 * timers in the shared TAppTimer. The two time routines find a call by its ID, store the new time
 * and redraw just its line.
 */
#include "console/window/form_timers.h"

#include <filesystem>

#include "call_requests.h"
#include "console/model/app_timer.h"
#include "console/model/call_events.h"
#include "console/model/call_lists.h"
#include "console/model/call_objects.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/queue_list.h"
#include "console/model/server_queues.h"
#include "console/model/settings.h"
#include "console/window/call_window.h"
#include "console/window/console_sounds.h"
#include "console/window/dial_key.h"
#include "platform/thread.h"

namespace console {

using namespace calls;

namespace {

// An empty name, a missing file and a folder all give false. The error_code overload makes a
// failed file system query give false too, instead of throwing.
bool exists(const std::string& file) {
    std::error_code ec;
    return !file.empty() && std::filesystem::is_regular_file(file, ec);
}

} // namespace

// Ring and Beep share QueuedWaveFile as their custom sound, while Reverted has its own. The custom
// file wins if browsing is allowed and it exists; otherwise a standard name is appended to
// WaveLocation without a separator, so "Sounds/" gives "Sounds/Ring.Wav". The standard file's
// existence is not checked here.
std::string ConsoleSoundFile(ConsoleSound sound) {
    const TRegistryObject& s = settings();
    const std::string& own = sound == ConsoleSound::Reverted ? s.RevertedWaveFile : s.QueuedWaveFile;
    if (s.AllowBrowseForWaveFile && exists(own))
        return own;
    const char* standard = sound == ConsoleSound::Ring   ? "Ring.Wav"
                           : sound == ConsoleSound::Beep ? "Beep.Wav"
                                                         : "Reverted.wav";
    return s.WaveLocation + standard;
}

void TConsoleSounds::Play(const std::string& file) {
    if (!output_.Available()) {
        // The flag keeps this to one log entry; without it a repeating timer would add one at
        // every tick.
        if (!noOutputLogged_)
            GP_LogFields({"TConsoleSounds.Play", "No audio output, sounds are not played"});
        noOutputLogged_ = true;
        return;
    }
    // A sound still playing is cut off, so the latest request wins and sounds never queue up.
    if (output_.Playing())
        output_.Stop();
    output_.Start(file);
}

void TConsoleSounds::Stop() {
    if (output_.Available() && output_.Playing())
        output_.Stop();
}

// With no console window there is no unavailable form to see, so the answer is false and sounds go
// on.
bool TFormTimers::quietWhileUnavailable() const {
    ConsoleWindow* w = consoleWindow();
    return settings().NoTonesWhenUnavailable && w != nullptr && w->FormVisible(WindowForm::UnavailableForm);
}

void TFormTimers::ExecDialTimer() {
    try {
        ConsoleWindow* w = consoleWindow();
        TCallWindow* calls = callWindow();
        if (w == nullptr)
            return;
        const std::string number = w->EditText(WindowEdit::InternalDialingBox);
        // Trimming serves just the test for blank input; the number is passed on as typed. A dial
        // key still being processed holds this one back, and a missing call window counts as not
        // processing.
        if (!GP_Trim(number).empty() && !(calls && calls->DialKey.ProcessingDialKey))
            ProcessDialKey(nullptr, 0, 0, number);
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.ExecDialTimer", e.what());
    }
}

void TFormTimers::ExecRingTimer() {
    try {
        TConsoleContext& c = context();
        // The order matters: G_QueuesList is tested for null before AllQueues is read through it.
        if (Destroying || quietWhileUnavailable() || !settings().QueuedRingOn || !c.G_QueuesList ||
            c.G_QueuesList->AllQueues().Calls.Count() == 0)
            return;
        // With no current call the full ring plays at every tick. With one, a beep plays instead
        // so the conversation is not rung over.
        if (c.List(WindowList::CurrentCallList).Count() == 0) {
            sounds_.Play(ConsoleSoundFile(ConsoleSound::Ring));
            return;
        }
        TAppTimer* timer = c.G_AppTimer.get();
        // The first beep sounds here and starts the Beep timer. While that timer is active this
        // branch stays silent, so the two do not beep on top of each other.
        if (timer != nullptr && !timer->Active(TAppTimerKind::Beep)) {
            sounds_.Play(ConsoleSoundFile(ConsoleSound::Beep));
            timer->SetBeepTimerActive(true);
        }
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.ExecRingTimer", e.what());
    }
}

void TFormTimers::ExecBeepTimer() {
    try {
        if (quietWhileUnavailable() || !settings().QueuedRingOn)
            return;
        const std::string file = ConsoleSoundFile(ConsoleSound::Beep);
        if (exists(file))
            sounds_.Play(file);
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.ExecBeepTimer", e.what());
    }
}

void TFormTimers::ExecRevertedPlayTimer() {
    try {
        TConsoleContext& c = context();
        if (quietWhileUnavailable() || !settings().RevertedRingOn || !c.G_ServiceQueueList ||
            c.G_ServiceQueueList->Count() == 0)
            return;
        // One recalled call is enough, so the loop ends at the first. Without CallEvents nothing
        // counts as reverted.
        bool reverted = false;
        if (const TCallEvents* events = c.CallEvents.get())
            for (int i = 0; i < events->ServiceQueueCalls.Count() && !reverted; ++i)
                reverted = events->ServiceQueueCalls.Items(i)->Recall;
        // The service queue holds calls but none is a recall, so the timer turns itself off here
        // instead of ticking on for nothing.
        if (!reverted) {
            if (TAppTimer* timer = c.G_AppTimer.get())
                timer->SetRevertedPlayTimerActive(false);
            return;
        }
        const std::string file = ConsoleSoundFile(ConsoleSound::Reverted);
        if (exists(file))
            sounds_.Play(file);
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.ExecRevertedPlayTimer", e.what());
    }
}

void TFormTimers::ToggleFlashImage() {
    try {
        if (ConsoleWindow* w = consoleWindow())
            w->SetActionImageIndex(WindowAction::CallControlRecordAction, FlashImageToggle ? 15 : 12);
        // The toggle flips even without a window, so the image alternates between 15 and 12 on
        // successive calls that find one.
        FlashImageToggle = !FlashImageToggle;
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.ToggleFlashImage", e.what());
    }
}

void TFormTimers::TimerChangeEvent(int32_t callID, int32_t minutes, const std::string& /*queueRef*/,
                                   int32_t seconds) {
    try {
        TLineList& held = context().List(WindowList::HoldQueueList);
        // Held calls are looked up first; just a call that is not among them is sought in the
        // current call list.
        const int index = HLIndexOfCallID(WindowList::HoldQueueList, callID);
        if (index < 0) {
            // A call at the position: its line shows the time since it came there.
            TLineList& current = context().List(WindowList::CurrentCallList);
            const int at = CLIndexOfCallID(WindowList::CurrentCallList, callID);
            // The line is fetched only for a valid index, and a line of another type gives null,
            // so neither case writes a time.
            if (auto* line = at < 0 ? nullptr : AsLine<TCallDisplayObject>(current.Line(at))) {
                line->QueuedMinutes = minutes;
                line->QueuedSeconds = seconds;
                current.View().InvalidateLine(at);
            }
            return;
        }
        if (auto* line = AsLine<THeldCallDisplayObject>(held.Line(index))) {
            line->HeldMinutes = minutes;
            line->HeldSeconds = seconds;
            held.View().InvalidateLine(index);
        }
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.TimerChangeEvent", e.what());
    }
}

void TFormTimers::QCallTimerChangeEvent(int32_t callID, int32_t minutes, const std::string& queueRef,
                                        int32_t seconds) {
    try {
        TConsoleContext& c = context();
        if (!c.G_QueuesList)
            return;
        TQueuesList& queues = *c.G_QueuesList;
        ConsoleWindow* w = consoleWindow();
        // Without a window the call is sought among all queues, as if the all-queues view were
        // shown.
        const bool allQueues = w == nullptr || w->ShownQueue() == text(kAllQueuesText);
        // The lock is taken before the queue and call are looked up and held to the end, because
        // the raw pointers and the index below are valid only while the queues stay unchanged.
        platform::Locker lock(queues.CallLock());
        TQueueObject* shown = allQueues ? &queues.AllQueues() : queues.FindQueue(queueRef);
        TCallObject* call = shown ? shown->Calls.FindCallID(callID) : nullptr;
        if (call == nullptr)
            return;
        // The call keeps whole seconds, so 3 minutes and 5 seconds become 185, while its display
        // line keeps the two parts apart.
        call->CallQueuedTime = minutes * 60 + seconds;
        // The cast gives null for a call with no display object or one of another type; the call's
        // own time is stored even then.
        if (auto* line = dynamic_cast<TCallDisplayObject*>(call->DisplayObject)) {
            line->QueuedMinutes = minutes;
            line->QueuedSeconds = seconds;
        }
        // The queued list shows the shown queue's calls in its order.
        TLineList& lines = c.List(WindowList::CallList);
        const int index = shown->Calls.IndexOfCallID(callID);
        // The list can have fewer rows than the queue has calls, so an index past its end is
        // ignored.
        if (index >= 0 && index < lines.Count())
            lines.View().InvalidateLine(index);
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.QCallTimerChangeEvent", e.what());
    }
}

} // namespace console
