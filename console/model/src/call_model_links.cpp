#include "console/model/call_model_links.h"

#include "console/model/console_context.h"

namespace console {

CallModelLinks& callModelLinks() {
    return *consoleContext().Links;
}

void SetCallModelLinks(CallModelLinks* links) {
    TConsoleContext& context = consoleContext();
    context.Links = links ? links : &context.DefaultLinks;
}

} // namespace console
