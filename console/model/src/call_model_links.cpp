#include "console/model/call_model_links.h"

#include "console/model/call_filters.h"
#include "console/model/connection_management.h"
#include "console/model/console_context.h"
#include "console/model/search_thread.h"
#include "console/model/server_events.h"
#include "console/model/window_state.h"

namespace console {

void CallModelLinks::ResetSearch() {
    GP_ResetSearch();
}

void CallModelLinks::ProcessCallFilterDisplay(TCallObject* call) {
    GP_ProcessCallFilterDisplay(call);
}

void CallModelLinks::ResetDirGroupDisplay(TCallObject* call) {
    GP_ResetDirGroupDisplay(call);
}

std::optional<std::string> CallModelLinks::ColleagueName(const std::string& reference) {
    if (const TColleague* colleague = FindColleague(reference))
        return colleague->Name;
    return std::nullopt;
}

void CallModelLinks::RemoveCalendarObjects() {
    GP_RemoveCalendarObjects();
}

void CallModelLinks::RemovePresenceObjects() {
    GP_RemovePresenceObjects();
}

void CallModelLinks::RequestDirectorySearch(const TDirectorySearchRequest& request) {
    if (TSearchThread* thread = consoleContext().G_SearchThread.get())
        thread->StartSubsetSearch(request);
}

void CallModelLinks::SetupToolButtonState() {
    GP_SetupToolButtonState(GP_SelectedDisplayObject());
}

CallModelLinks& callModelLinks() {
    return *consoleContext().Links;
}

void SetCallModelLinks(CallModelLinks* links) {
    TConsoleContext& context = consoleContext();
    context.Links = links ? links : &context.DefaultLinks;
}

} // namespace console
