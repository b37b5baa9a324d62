#include "console/model/call_model_links.h"

#include "console/model/call_filters.h"
#include "console/model/console_context.h"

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

CallModelLinks& callModelLinks() {
    return *consoleContext().Links;
}

void SetCallModelLinks(CallModelLinks* links) {
    TConsoleContext& context = consoleContext();
    context.Links = links ? links : &context.DefaultLinks;
}

} // namespace console
