// The console's program-wide state: one object, built by the program's main before any window
// or worker and freed after them, holding the lists the windows show, the settings, the logs,
// the timer thread, the queue list and the other tables. Tests build a fresh one for each test.
// See docs/lists_and_models.md.
//
// The context installs itself as the program's one context while it lives (a nested one stands
// in for the outer until it ends); the console's routines reach it through consoleContext().
// The installed context is read from any thread; its members keep their own rules.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "console/model/call_model_links.h"
#include "console/model/line_list.h"
#include "console/model/window_services.h"
#include "platform/thread.h"

namespace serverlink {
class TRuntimeTraceLogging;
}

namespace console {

namespace agent {
class TQDXAgent;
}
class TRegistryObject;
class TTimeThread;
class TQueuesList;
class TCallMatchingList;
class TInvokeIDs;
class TDisplayColumnList;
class TSecondarySortList;
class TCallEvents;
class TAppTimer;
class TCustomSearchList;
class TContactList;
class TContactPropertiesList;
class TDirectoryViews;
class TLocalEnvironment;
class TProfilesList;
class TInternalDevice;
class TParkDeviceList;
class TCallParkDeviceList;
class TQDXResourceGroup;
class TPageGroup;
class TPageLocation;
class TPageMessage;
template <class T> class TDisplayOrderList;
class TRuntimeEventsThread;
class TConfigurationDownload;
class TDownloadLists;
class TExternalSource;
class TCallFilter;
class TSearchThread;
class TSpeedDialSortList;
class TQueueLocationSearchList;
class TQDXQueue;
template <class T> class TOwningSearchList;
class TColleague;
class TNotReadyReasonsList;

class TCriticalSections {
public:
    platform::CriticalSection CallListLock;  // queued and current call lines (lock 1)
    platform::CriticalSection HeldListLock;  // held call lines (lock 4)
    platform::CriticalSection CallEventLock; // one server or CT call event at a time (lock 5)
};

// A notes keyword of the server, found by its reference when it changes or goes.
struct TImportantNoteKeyword {
    std::string Reference, Keyword, Description;
};

class TConsoleContext {
public:
    TConsoleContext();
    // Frees the members, the queue list and the timer thread first, the lists last.
    ~TConsoleContext();
    TConsoleContext(const TConsoleContext&) = delete;
    TConsoleContext& operator=(const TConsoleContext&) = delete;

    TLineList& List(WindowList list);
    TCallLineList& CallLines(WindowList list); // CallList, CurrentCallList or HoldQueueList

    // The lists the console window shows. The queued and held calls are kept in sort order,
    // the current calls in arrival order.
    TCallLineList CallList{WindowList::CallList, true};
    TCallLineList CurrentCallList{WindowList::CurrentCallList, false};
    TCallLineList HoldQueueList{WindowList::HoldQueueList, true};
    TLineList QueuesListBox{WindowList::QueuesListBox};
    TLineList BusyLampList{WindowList::BusyLampList};
    TLineList InternalDirectoryListBox{WindowList::InternalDirectoryListBox};
    TLineList ExternalNumbersList{WindowList::ExternalNumbersList};
    TLineList ParkedDevicesList{WindowList::ParkedDevicesList};
    TLineList SpeedDialListBox{WindowList::SpeedDialListBox};

    // The window's services (set by the main window at start, before any worker runs).
    ConsoleServices Services;
    // The other units' links for the call lines; the defaults until a unit installs its own.
    CallModelLinks DefaultLinks;
    CallModelLinks* Links = &DefaultLinks;

    // The call-event lock is taken before the call-list or held-list lock, never the other way
    // round, and the two list locks are never held together.
    TCriticalSections G_CriticalSections;
    // The settings, made first thing at start.
    std::unique_ptr<TRegistryObject> G_Operator_Registry;
    // The general log and the CT debug log (GP_CreateLogs).
    std::unique_ptr<serverlink::TRuntimeTraceLogging> G_TraceLog;
    std::unique_ptr<serverlink::TRuntimeTraceLogging> G_CTDebugLog;
    // Every contact-field column, the number-type columns, and the columns with a secondary
    // sort (columns of the first list).
    std::unique_ptr<TDisplayColumnList> G_DisplayNamesList;
    std::unique_ptr<TDisplayColumnList> G_DisplayNoNamesList;
    std::unique_ptr<TSecondarySortList> G_SecondarySortList;
    std::unique_ptr<TInvokeIDs> G_InvokeIDs;
    // The running call times; routines skip their timer while there is none.
    std::unique_ptr<TTimeThread> G_TimeThread;
    std::unique_ptr<TCallMatchingList> G_CallMatchingList;
    std::unique_ptr<TQueuesList> G_QueuesList;
    // The server's call events and the console-wide call state they keep.
    std::unique_ptr<TCallEvents> CallEvents;
    // The application timer (made by the main window, which gives it its timer methods).
    std::unique_ptr<TAppTimer> G_AppTimer;
    // The directory: contacts and their properties, the monitored devices by number, the three
    // full views and what each directory list box shows (made by the console at start; the
    // views go before the contacts whose lines they refer to).
    std::unique_ptr<TContactPropertiesList> G_ContactPropertiesList;
    std::unique_ptr<TContactList> G_ContactList;
    std::unique_ptr<TOwningSearchList<TInternalDevice>> G_InternalDeviceList;
    std::unique_ptr<TDirectoryViews> G_DirectoryViews;
    std::unique_ptr<TLocalEnvironment> G_LocalEnvironment;
    // Every park device (made with the context), the resource groups with theirs, and the list
    // the park panel shows: the full list or a group's.
    std::unique_ptr<TParkDeviceList> G_ParkDeviceList;
    std::unique_ptr<TOwningSearchList<TQDXResourceGroup>> G_ResourceGroupList;
    TCallParkDeviceList* G_ShownParkDevices = nullptr;
    // Paging (made with the context): the page groups, those allocated to this console (not
    // owned), the directory regions as paging locations, and the predefined page messages.
    std::unique_ptr<TOwningSearchList<TPageGroup>> G_PageGroupList;
    std::unique_ptr<TCustomSearchList> G_ConsolePageGroupList;
    std::unique_ptr<TOwningSearchList<TPageLocation>> G_RegionList;
    std::unique_ptr<TDisplayOrderList<TPageMessage>> G_PageMessageList;
    // The calendar profiles, linked to contacts by e-mail address.
    std::unique_ptr<TProfilesList> G_ProfilesList;
    // The download's own lists (directory groups, allocations, kind-5 hunt devices), the
    // configuration download and the runtime events thread that runs its pages (made by the
    // main window; the thread goes first).
    std::unique_ptr<TDownloadLists> G_DownloadLists;
    std::unique_ptr<TConfigurationDownload> G_ConfigurationDownload;
    std::unique_ptr<TRuntimeEventsThread> G_RuntimeEventsThread;
    // The directory's external sources, and the notes keywords in the order they came.
    std::unique_ptr<TOwningSearchList<TExternalSource>> G_ExternalSourceList;
    std::vector<TImportantNoteKeyword> G_NotesKeywordList;
    // The server's call filters by filter item reference, each with its three views.
    std::unique_ptr<TOwningSearchList<TCallFilter>> G_CallFilterList;
    // The operator's speed dials (their list box lines point at them).
    std::unique_ptr<TSpeedDialSortList> G_SpeedDialList;
    // The server's queues by reference and location, and the service queues.
    std::unique_ptr<TQueueLocationSearchList> G_QueueIndex;
    std::unique_ptr<TOwningSearchList<TQDXQueue>> G_ServiceQueueList;
    // The other operators by reference (the colleague events fill it; made with the context),
    // and the not-ready reasons.
    std::unique_ptr<TOwningSearchList<TColleague>> G_ColleagueList;
    std::unique_ptr<TNotReadyReasonsList> G_NotReadyReasonsList;
    // The directory search thread (made by the main window at start; stopped first at the end).
    std::unique_ptr<TSearchThread> G_SearchThread;
    // The agent of the call-distribution server (not owned; made by the main window).
    agent::TQDXAgent* G_OperatorOBJ = nullptr;
    // The upgrade program was started: the main window closes without asking (main thread).
    bool G_CloseForUpgrade = false;
    // Where the installation's programs lie (the upgrade program among them); the running
    // program's folder unless the main window or a test sets another.
    std::string G_ProgramFolder;
    // GP_ClearDownAllListObjects is running (a nested call returns at once).
    bool ClearingDown = false;

    // Logging runs (GP_StartLogging); read from any thread.
    std::atomic<bool> LoggingActive{false};
    // The phone-out-of-service box is showing (main thread).
    bool PendingBoxOpen = false;

private:
    TConsoleContext* outer_;
};

// The program's context; raises std::logic_error when there is none.
TConsoleContext& consoleContext();
// The program's context, or none.
TConsoleContext* currentConsoleContext();
// The settings of the program's context; the defaults while it has none.
const TRegistryObject& consoleSettings();
// The check at the entry of a main-thread-only routine (the main loop's thread assertion); none
// while the context has no main loop.
void assertMainThread(const char* function = __builtin_FUNCTION(), const char* file = __builtin_FILE(),
                      int line = __builtin_LINE());

} // namespace console
