#include "console/model/call_prompts.h"

#include <exception>

#include "console/model/call_events.h"
#include "console/model/call_model_links.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/settings.h"
#include "console/model/window_services.h"

namespace console {

void GP_DisplaySalutation(const TServerCallEvent& event) {
    constexpr const char* kName = "GP_DisplaySalutation";
    try {
        if (!consoleSettings().DisplaySalutation)
            return;
        if (event.CallStatus != static_cast<int32_t>(TServerCallStatus::Alerting) || event.CallType != 1 ||
            event.CallCategory != 1)
            return;
        CallModelLinks& links = callModelLinks();
        // A call back from the service queue was greeted when it first came in.
        if (const std::string serviceQueue = links.ServiceQueueRef();
            !serviceQueue.empty() && serviceQueue == event.CallDestinationUnique)
            return;
        const auto filter = links.FindCallFilter(event.CallFilterUnique);
        if (!filter || GP_Trim(filter->Text).empty())
            return;
        GP_LogFields({kName, "WM_SHOWSALUTATIONFORM", "CallFilter:" + event.CallFilterUnique});
        if (ConsoleWindow* w = consoleServices().window)
            w->PostMessage({WindowMessage::WM_SHOWSALUTATIONFORM, 0, 0, nullptr, filter->Filter});
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

} // namespace console
