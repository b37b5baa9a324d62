#include "call_requests.h"

#include "common/ctbinding/tsapi.h"
#include "console/agent/qdx_agent.h"
#include "console/model/call_events.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/invoke_ids.h"
#include "console/model/message_boxes.h"
#include "console/model/settings.h"
#include "console/names/code_names.h"

namespace console::calls {

TConsoleContext& context() {
    return consoleContext();
}

const TRegistryObject& settings() {
    return consoleSettings();
}

TTSAPI* driver() {
    return TTSAPI::instance();
}

int32_t request(const std::function<int32_t(agent::TQDXAgent&)>& send) {
    agent::TQDXAgent* agent = context().G_OperatorOBJ;
    return agent ? send(*agent) : agent::kNotConnected;
}

std::string actionError(int32_t result) {
    std::string name;
    GP_GetActionError(result, name);
    return name;
}

std::string yesNo(bool value) {
    return GP_GetStrFromBool(value);
}

std::string text(std::string_view english) {
    return GP_ConsoleText(english);
}

void inform(std::string_view english) {
    if (ConsoleMessageBoxes* boxes = consoleServices().messageBoxes)
        boxes->ShowInformation(text(english), mbOK);
}

bool attachPacket(const char* routine, int32_t callID, const std::string& label, const std::string& data,
                  const std::string& queueRef) {
    const bool answered = queueRef.empty() ? GP_AddDataToCall(callID, 0, label, data, true)
                                           : GP_AddQueueDataToCall(callID, 0, label, data, queueRef, true);
    if (answered)
        return true;
    // Not sent, or no answer in time: nothing waits for it any more.
    int32_t& slot = consoleInvokeIDs().AttachDataPacket;
    GP_LogFields({routine, "Data packet not confirmed", "Label:" + label, "Invoke: " + std::to_string(slot)});
    slot = 0;
    return false;
}

} // namespace console::calls
