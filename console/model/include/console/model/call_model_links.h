// What the call lines ask of the console's other units: the colleagues, the directory and
// call-control displays and the application timer. Each unit fills in its part when it is built;
// until then (and in tests that do not care) the defaults find nothing and do nothing, except the
// directory displays, the search and the tool buttons, whose defaults are the console's routines. Main thread
// only.
#pragma once

#include <optional>
#include <string>

namespace console {

class TCallObject;
class TObject;
struct TDirectorySearchRequest;

class CallModelLinks {
public:
    virtual ~CallModelLinks() = default;

    // The colleagues: the name of the colleague with that reference (by default from the
    // colleague list).
    virtual std::optional<std::string> ColleagueName(const std::string& reference);
    // The operators: the name of the operator entry with that reference.
    virtual std::optional<std::string> OperatorName(const std::string&) { return std::nullopt; }
    // The queue-location index: the downloaded status of a queue.
    virtual std::optional<int> QueueStatus(const std::string&) { return std::nullopt; }

    // Directory displays (by default the directory's own routines).
    virtual void ResetSearch();
    virtual void ProcessCallFilterDisplay(TCallObject* call);
    virtual void ResetDirGroupDisplay(TCallObject* call);
    // The directory search thread: runs the search in the background (by default the
    // context's search thread, when there is one).
    virtual void RequestDirectorySearch(const TDirectorySearchRequest&);
    // The tool buttons for the selected line (by default GP_SetupToolButtonState).
    virtual void SetupToolButtonState();
    // The clear-down of a server service that went away: its objects go, its views close (by
    // default the connection management's routines).
    virtual void RemoveCalendarObjects();
    virtual void RemovePresenceObjects();

    // The application timer.
    virtual bool AutoAnswerTimerRunning() { return false; }
    virtual void StartAutoAnswerTimer() {}
    virtual void StopAutoAnswerTimer() {}
    virtual bool RingTimerMarkedRunning() { return false; }
    virtual void StopRingTimer() {}
    virtual void StartRingTimer() {}
    virtual void StartRevertedSoundTimer() {}
};

// The links of the program's console context: those installed, or the defaults.
CallModelLinks& callModelLinks();
// Installs `links` in the console context (nullptr: the defaults). The caller keeps them alive
// while installed.
void SetCallModelLinks(CallModelLinks* links);

} // namespace console
