// The lists a configuration download fills, made afresh in `context`, with the runtime events
// thread (on `loop`; `checks`: its keep-alive and connection checks run) and the download's
// handlers installed; for tests and benchmarks.
#pragma once

#include <memory>

#include "console/model/configuration_download.h"
#include "console/model/console_context.h"
#include "console/model/directory_contacts.h"
#include "console/model/directory_views.h"
#include "console/model/download_lists.h"
#include "console/model/invoke_ids.h"
#include "console/model/monitored_devices.h"
#include "console/model/runtime_events.h"
#include "platform/loop.h"

namespace console::testing {

inline void MakeDownloadModel(TConsoleContext& context, platform::EventLoop* loop, bool checks) {
    context.G_InvokeIDs = std::make_unique<TInvokeIDs>();
    context.G_ContactPropertiesList = std::make_unique<TContactPropertiesList>();
    context.G_ContactList = std::make_unique<TContactList>();
    context.G_InternalDeviceList = std::make_unique<TInternalDeviceList>();
    context.G_DirectoryViews = std::make_unique<TDirectoryViews>("Default Search");
    context.G_DownloadLists = std::make_unique<TDownloadLists>();
    context.G_ConfigurationDownload = std::make_unique<TConfigurationDownload>(context);
    context.G_RuntimeEventsThread = std::make_unique<TRuntimeEventsThread>(loop, checks);
    InstallDownloadHandlers(*context.G_RuntimeEventsThread, *context.G_ConfigurationDownload);
}

} // namespace console::testing
