/*
 * Clears the consultation leg that keeps a call on hold, through the agent, and notes the call's
 * id in the context's invoke ids, which are created on first use. The paging form takes a result
 * of 0 as success.
 */
#include "page_requests.h"

#include "console/agent/qdx_agent.h"
#include "console/model/call_events.h"
#include "console/model/call_objects.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/invoke_ids.h"
#include "console/model/settings.h"
#include "console/names/code_names.h"

namespace console {

TInvokeIDs& pageInvokeIDs(TConsoleContext& context) {
    if (!context.G_InvokeIDs)
        context.G_InvokeIDs = std::make_unique<TInvokeIDs>();
    return *context.G_InvokeIDs;
}

TCallObject* consultationHeldCall() {
    TConsoleContext& context = consoleContext();
    TCallObject* held = context.CallEvents ? context.CallEvents->HeldConsultationCall : nullptr;
    // A held call without a linked call counts as no consultation, so callers get nullptr for it.
    return held && held->LinkedCall ? held : nullptr;
}

int32_t clearConsultationCall(const char* routine, TCallObject& held) {
    TConsoleContext& context = consoleContext();
    const int32_t consultation = held.LinkedCall ? held.LinkedCall->IPCallID : -1;
    const std::string& device = consoleSettings().UserExt;
    GP_LogFields({routine, "G_OperatorOBJ.ClearCall(" + device + "," + std::to_string(consultation) + ")"});
    TInvokeIDs& ids = pageInvokeIDs(context);
    // Recorded before the request, so it is set even when there is no agent to take it; it is -1
    // when nothing is linked.
    ids.CallControlCallID = consultation;
    const int32_t rc = context.G_OperatorOBJ
                           ? context.G_OperatorOBJ->ClearCall(ids.ClearCallInvoke(), device, consultation)
                           : agent::kNotConnected;
    GP_LogFields({routine, "G_OperatorOBJ.ClearCall - " + ReturnCodeName(rc),
                  "Invoke: " + std::to_string(ids.ClearCallInvoke())});
    return rc;
}

} // namespace console
