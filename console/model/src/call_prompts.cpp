#include "console/model/call_prompts.h"

#include <exception>

#include "console/model/call_events.h"
#include "console/model/call_filters.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/dialog_services.h"
#include "console/model/directory_contacts.h"
#include "console/model/server_queues.h"
#include "console/model/settings.h"
#include "console/model/time_thread.h"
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
        // A call back from the service queue was greeted when it first came in.
        if (const std::string serviceQueue = ServiceQueueRef();
            !serviceQueue.empty() && serviceQueue == event.CallDestinationUnique)
            return;
        const TConsoleContext* context = currentConsoleContext();
        TCallFilter* filter = context && context->G_CallFilterList
                                  ? context->G_CallFilterList->Find(event.CallFilterUnique)
                                  : nullptr;
        if (!filter || GP_Trim(filter->Details.Salutation).empty())
            return;
        GP_LogFields({kName, "WM_SHOWSALUTATIONFORM", "CallFilter:" + event.CallFilterUnique});
        if (ConsoleWindow* w = consoleServices().window)
            w->PostMessage({WindowMessage::WM_SHOWSALUTATIONFORM, 0, 0, nullptr, filter});
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

bool GP_DisplayPresenceWarning(TCallObject* call, TContactDetails* contact) {
    constexpr const char* kName = "GP_DisplayPresenceWarning";
    try {
        if (!consoleSettings().PresenceStatusPrompt) {
            GP_LogFields({kName, "Presence prompt not set"});
            return false;
        }
        ConsoleDialogs* dialogs = consoleServices().dialogs;
        if (dialogs && dialogs->DialogVisible(ConsoleDialog::PresenceSetWarningForm)) {
            GP_LogFields({kName, "Presence already visible"});
            dialogs->CloseDialog(ConsoleDialog::PresenceSetWarningForm, ModalResult::mrOk);
            return false;
        }
        if (!contact) {
            GP_LogFields({kName, "No contact"});
            return false;
        }
        if (!contact->ContactStatus) {
            GP_LogFields({kName, "No status set"});
            return false;
        }
        if (call && call->OverridePresence) {
            GP_LogFields({kName, "Override presence"});
            call->OverridePresence = false;
            return false;
        }
        GP_LogFields({kName, "Display Presence Warning"});
        if (dialogs)
            dialogs->PresenceWarningSetEnvironment(call, contact);
        TShowFormThread::Show(ConsoleDialog::PresenceSetWarningForm);
        return true;
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
        return false;
    }
}

} // namespace console
