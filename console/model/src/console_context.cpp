#include "console/model/console_context.h"

#include <atomic>
#include <stdexcept>

#include "console/model/app_timer.h"
#include "console/model/call_events.h"
#include "console/model/call_filters.h"
#include "console/model/call_matching_list.h"
#include "console/model/configuration_download.h"
#include "console/model/connection_management.h"
#include "console/model/directory_contacts.h"
#include "console/model/directory_views.h"
#include "console/model/display_columns.h"
#include "console/model/download_lists.h"
#include "console/model/invoke_ids.h"
#include "console/model/monitored_devices.h"
#include "console/model/paging.h"
#include "console/model/park_devices.h"
#include "console/model/presence_calendar.h"
#include "console/model/queue_list.h"
#include "console/model/runtime_events.h"
#include "console/model/search_thread.h"
#include "console/model/server_events.h"
#include "console/model/server_queues.h"
#include "console/model/settings.h"
#include "console/model/speed_dials.h"
#include "console/model/time_thread.h"
#include "platform/loop.h"
#include "serverlink/trace_log.h"

namespace console {

namespace {
// The one pointer behind consoleContext(): set by the context itself, never owning.
std::atomic<TConsoleContext*> gCurrent{nullptr};
} // namespace

TConsoleContext::TConsoleContext()
    : G_ParkDeviceList(std::make_unique<TParkDeviceList>()),
      G_ResourceGroupList(std::make_unique<TResourceGroupList>()), G_ShownParkDevices(G_ParkDeviceList.get()),
      G_PageGroupList(std::make_unique<TPageGroupList>()),
      G_ConsolePageGroupList(std::make_unique<TCustomSearchList>()),
      G_RegionList(std::make_unique<TRegionList>()), G_PageMessageList(std::make_unique<TPageMessageList>()),
      G_ColleagueList(std::make_unique<TColleagueList>()),
      G_NotReadyReasonsList(std::make_unique<TNotReadyReasonsList>()), outer_(gCurrent.exchange(this)) {
    Services.swapServers = GP_SwapServers;
}

TConsoleContext::~TConsoleContext() {
    // The search thread reads the views: it goes before anything it reads.
    G_SearchThread.reset();
    // The runtime events thread stops first (what it still holds is freed with it).
    G_RuntimeEventsThread.reset();
    G_ConfigurationDownload.reset();
    // The timers stop next; the queues' and the service queue's calls cancel their timers and
    // leave their lines; then the timer thread stops before anything it might post to goes.
    G_AppTimer.reset();
    G_QueuesList.reset();
    CallEvents.reset();
    G_CallMatchingList.reset();
    G_TimeThread.reset();
    G_InvokeIDs.reset();
    for (WindowList list : kWindowLists)
        List(list).Clear();
    // The groups refer to the contacts' numbers, the views to the contacts' lines, the lines
    // to the devices.
    G_DownloadLists.reset();
    // The views refer to the contacts' lines, the lines to the devices.
    // The filters' views and lines first: they go back to the full views.
    G_CallFilterList.reset();
    SpeedDialListBox.Clear();
    G_SpeedDialList.reset();
    G_QueueIndex.reset();
    G_ServiceQueueList.reset();
    G_ColleagueList.reset();
    G_NotReadyReasonsList.reset();
    G_DirectoryViews.reset();
    G_ProfilesList.reset();
    G_PageMessageList.reset();
    G_ConsolePageGroupList.reset();
    G_PageGroupList.reset();
    G_RegionList.reset();
    G_ContactList.reset();
    // The park devices refer to their devices, the groups to the park devices.
    G_ShownParkDevices = nullptr;
    G_ResourceGroupList.reset();
    G_ParkDeviceList.reset();
    G_ExternalSourceList.reset();
    G_InternalDeviceList.reset();
    G_ContactPropertiesList.reset();
    G_LocalEnvironment.reset();
    G_SecondarySortList.reset();
    G_DisplayNoNamesList.reset();
    G_DisplayNamesList.reset();
    G_CTDebugLog.reset();
    G_TraceLog.reset();
    G_Operator_Registry.reset();
    TConsoleContext* self = this;
    gCurrent.compare_exchange_strong(self, outer_);
}

TLineList& TConsoleContext::List(WindowList list) {
    switch (list) {
    case WindowList::CallList:
    case WindowList::CurrentCallList:
    case WindowList::HoldQueueList:
        return CallLines(list);
    case WindowList::QueuesListBox:
        return QueuesListBox;
    case WindowList::BusyLampList:
        return BusyLampList;
    case WindowList::InternalDirectoryListBox:
        return InternalDirectoryListBox;
    case WindowList::ExternalNumbersList:
        return ExternalNumbersList;
    case WindowList::ParkedDevicesList:
        return ParkedDevicesList;
    case WindowList::SpeedDialListBox:
        return SpeedDialListBox;
    }
    throw std::invalid_argument("No such list");
}

TCallLineList& TConsoleContext::CallLines(WindowList list) {
    switch (list) {
    case WindowList::CallList:
        return CallList;
    case WindowList::CurrentCallList:
        return CurrentCallList;
    case WindowList::HoldQueueList:
        return HoldQueueList;
    default:
        throw std::invalid_argument(std::string("Not a call list: ") + WindowListName(list));
    }
}

TConsoleContext& consoleContext() {
    TConsoleContext* context = gCurrent.load();
    if (context == nullptr)
        throw std::logic_error("No console context");
    return *context;
}

void assertMainThread(const char* function, const char* file, int line) {
    const TConsoleContext* context = gCurrent.load();
    if (context && context->Services.mainLoop)
        context->Services.mainLoop->assertLoopThread(function, file, line);
}

TConsoleContext* currentConsoleContext() {
    return gCurrent.load();
}

const TRegistryObject& consoleSettings() {
    static const TRegistryObject defaults;
    const TConsoleContext& c = consoleContext();
    return c.G_Operator_Registry ? *c.G_Operator_Registry : defaults;
}

} // namespace console
