// The handlers of the call messages posted to the main window: the call-event processing and
// some actions post them so that the work runs after the current handler (and any modal dialog)
// has returned.
#include <memory>

#include "call_requests.h"
#include "common/ctbinding/tsapi.h"
#include "console/agent/qdx_agent.h"
#include "console/model/call_events.h"
#include "console/model/call_lists.h"
#include "console/model/call_matching_list.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/display_objects.h"
#include "console/model/invoke_ids.h"
#include "console/model/server_queues.h"
#include "console/model/settings.h"
#include "console/names/code_names.h"
#include "console/window/call_actions.h"
#include "console/window/call_control.h"
#include "console/window/call_list_routines.h"
#include "console/window/dial_key.h"

namespace console {

using namespace calls;

namespace {

constexpr int32_t kToneFAC = 39;
constexpr int32_t kReasonDataCall = 1; // QDXCRC_DATACALL

std::string label(const char* method) {
    return std::string("TConsoleForm.") + method;
}

std::string device() {
    return settings().UserExt;
}

// The message's object as a completion, taken over (freed at the end of the handler).
std::unique_ptr<TCompleteCallInfo> takeCompletion(PostedMessage& m) {
    if (dynamic_cast<TCompleteCallInfo*>(m.owned.get()) == nullptr)
        return nullptr;
    return std::unique_ptr<TCompleteCallInfo>(static_cast<TCompleteCallInfo*>(m.owned.release()));
}

TCustomDisplayObject* entryOf(PostedMessage& m) {
    if (auto* entry = dynamic_cast<TCustomDisplayObject*>(m.object))
        return entry;
    return dynamic_cast<TCustomDisplayObject*>(m.owned.get());
}

void assignCallState(const char* routine, int32_t callID, int32_t state, int32_t reason,
                     const std::string& logged) {
    int32_t& slot = consoleInvokeIDs().AssignCallState;
    GP_LogFields({routine, logged});
    const int32_t rc =
        request([&](agent::TQDXAgent& a) { return a.QDXAssignAgentCallState(slot, callID, state, reason); });
    GP_LogFields(
        {routine, "QDXAssignAgentCallState - " + ReturnCodeName(rc), "Invoke: " + std::to_string(slot)});
}

} // namespace

void TCallActions::WMANSWERCALL(PostedMessage& message) {
    const std::string kName = label("WMANSWERCALL");
    try {
        const auto ct = static_cast<int32_t>(message.wParam), id = static_cast<int32_t>(message.lParam);
        GP_LogFields({kName});
        if (!settings().AutoConnectCallsOnMyDevice) {
            GP_LogFields({kName, "Not setup to auto connect calls"});
            return;
        }
        TConsoleContext& c = context();
        if (c.G_CallMatchingList)
            if (TCallObject* call = c.G_CallMatchingList->FindCallID(id, true);
                call && call->CallInstance == kCallInstancePaging) {
                // A call that call distribution offers is accepted, not answered.
                assignCallState(kName.c_str(), id, QDXNCS_ACCEPTCALL, 0,
                                "G_OperatorOBJ.QDXAssignAgentCallState(" + std::to_string(id) +
                                    ",QDXNCS_ACCEPTCALL,0)");
                return;
            }
        TInvokeIDs& slots = consoleInvokeIDs();
        if (settings().ServerBasedCallControl) {
            slots.CallControlCallID = id;
            GP_LogFields({kName, "G_OperatorOBJ.AnswerCall(" + device() + "," + std::to_string(id) + ")"});
            const int32_t rc =
                request([&](agent::TQDXAgent& a) { return a.AnswerCall(slots.AnswerCall, device(), id); });
            GP_LogFields(
                {kName, "AnswerCall - " + ReturnCodeName(rc), "Invoke: " + std::to_string(slots.AnswerCall)});
        } else {
            GP_LogFields({kName, "TAnswerCall(" + std::to_string(ct) + "," + device() + ")"});
            TTSAPI* t = driver();
            const int rc = t ? t->TAnswerCall(ct, device()) : -1;
            GP_LogFields({kName, "TAnswerCall - " + actionError(rc)});
        }
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

void TCallActions::WMANSWERNEXTCALL(PostedMessage& message) {
    try {
        GP_LogFields({label("WMANSWERNEXTCALL")});
        CC_AnswerNextCall(message.wParam != 0);
    } catch (const std::exception& e) {
        EXCEPTION(label("WMANSWERNEXTCALL"), e.what());
    }
}

void TCallActions::WMRETRIEVECALL(PostedMessage& message) {
    const std::string kName = label("WMRETRIEVECALL");
    try {
        const auto ct = static_cast<int32_t>(message.wParam), id = static_cast<int32_t>(message.lParam);
        if (settings().ServerBasedCallControl) {
            int32_t& slot = consoleInvokeIDs().RetrieveCall;
            GP_LogFields({kName, "G_OperatorOBJ.RetrieveCall(" + device() + "," + std::to_string(id) + ")"});
            const int32_t rc =
                request([&](agent::TQDXAgent& a) { return a.RetrieveCall(slot, device(), id); });
            GP_LogFields({kName, "RetrieveCall - " + ReturnCodeName(rc), "Invoke: " + std::to_string(slot)});
        } else {
            GP_LogFields({kName, "TRetrieveCall(" + std::to_string(ct) + "," + device() + ")"});
            TTSAPI* t = driver();
            const int rc = t ? t->TRetrieveCall(ct, device()) : -1;
            GP_LogFields({kName, "TRetrieveCall - " + actionError(rc)});
        }
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

void TCallActions::WMCOMPLETECALL(PostedMessage& message) {
    const std::string kName = label("WMCOMPLETECALL");
    try {
        std::unique_ptr<TCompleteCallInfo> info = takeCompletion(message);
        if (!info) {
            GP_LogFields({kName, "FAILED to Complete call - invalid object"});
            return;
        }
        const std::string destination =
            info->CompletionType == QDXCC_TYPE_EXTERNALPARK && !GP_Trim(info->DestinationNumber).empty()
                ? info->DestinationNumber
                : ReturnNumericOnlyString(info->DestinationNumber);
        GP_LogFields({kName, "QDXCallCompletion(" + info->QueueRef + "," + std::to_string(info->CallID) +
                                 "," + destination + "," + CompletionTypeName(info->CompletionType) + ")"});
        TInvokeIDs& slots = consoleInvokeIDs();
        slots.CompleteServiceQCallID = info->CallID;
        const int32_t rc = request([&](agent::TQDXAgent& a) {
            return a.QDXCallCompletion(slots.CompleteServiceQCall, info->QueueRef, info->CallID,
                                       info->CompletionType, destination);
        });
        GP_LogFields({kName, "QDXCallCompletion - " + ReturnCodeName(rc),
                      "Invoke: " + std::to_string(slots.CompleteServiceQCall)});
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

void TCallActions::WMBLINDXFERCALL(PostedMessage& message) {
    const std::string kName = label("WMBLINDXFERCALL");
    try {
        std::string number;
        bool campon = false;
        if (std::unique_ptr<TCompleteCallInfo> info = takeCompletion(message)) {
            GP_LogFields({kName, "TCompleteCallInfo"});
            number = info->DestinationNumber;
            campon = info->CompletionType == QDXCC_TYPE_CAMPON;
        } else if (TCustomDisplayObject* entry = entryOf(message)) {
            GP_LogFields({kName, "TCustomDisplayObject"});
            number = entry->GetNumber();
        } else {
            GP_LogFields({kName, "Invalid Object"});
            return;
        }
        GP_LogFields({kName, "Campon:" + yesNo(campon), "Blind transferring call:" + number});
        for (int i = 0; i < 2; ++i)
            ProcessDialKey(nullptr, kEnter, 0, number, false, campon, false);
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

void TCallActions::WMUSERRECALL(PostedMessage& message) {
    const std::string kName = label("WMUSERRECALL");
    try {
        const auto id = static_cast<int32_t>(message.wParam);
        const bool campon = (message.lParam & 0xFF) != 0;
        GP_LogFields({kName});
        const std::string queue = ServiceQueueRef();
        if (id < 0 || queue.empty())
            return;
        GP_LogFields({kName, "Add queue data to call"});
        attachPacket(kName.c_str(), id, "Revert Status", campon ? "Campon" : text("Call Reclaim"), queue);
        int32_t& slot = consoleInvokeIDs().RetrieveLastXferCall;
        GP_LogFields({kName, "QDXAcceptQueueCall(" + queue + "," + std::to_string(id) + ")"});
        const int32_t rc =
            request([&](agent::TQDXAgent& a) { return a.QDXAcceptQueueCall(slot, queue, id); });
        GP_LogFields(
            {kName, "QDXAcceptQueueCall - " + ReturnCodeName(rc), "Invoke: " + std::to_string(slot)});
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

void TCallActions::WMCALLTONECHANGE(PostedMessage& message) {
    const std::string kName = label("WMCALLTONECHANGE");
    try {
        const auto id = static_cast<int32_t>(message.wParam), tone = static_cast<int32_t>(message.lParam);
        GP_LogFields({kName, "CallID:" + std::to_string(id), "Type:" + std::to_string(tone)});
        const bool fac = tone == kToneFAC;
        std::string code;
        if (!dialogs_.ShowCodeForm(text(fac ? "Forced Authorisation Code" : "Client Matter Code"), id, code))
            return;
        TInvokeIDs& slots = consoleInvokeIDs();
        const char* name = fac ? "DialFAC" : "DialCMC";
        int32_t& slot = fac ? slots.DialFAC : slots.DialCMC;
        GP_LogFields({kName, std::string("G_OperatorOBJ.") + name + "(" + device() + "," +
                                 std::to_string(id) + "," + code + ")"});
        const int32_t rc = request([&](agent::TQDXAgent& a) {
            return fac ? a.DialFAC(slot, device(), id, code) : a.DialCMC(slot, device(), id, code);
        });
        GP_LogFields(
            {kName, std::string(name) + " - " + ReturnCodeName(rc), "Invoke: " + std::to_string(slot)});
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

void TCallActions::WMASSIGNCALLSTATE(PostedMessage& message) {
    const std::string kName = label("WMASSIGNCALLSTATE");
    try {
        const auto state = static_cast<int32_t>(message.wParam), id = static_cast<int32_t>(message.lParam);
        assignCallState(kName.c_str(), id, state, kReasonDataCall,
                        "G_OperatorOBJ.QDXAssignAgentCallState(" + std::to_string(id) + "," +
                            AgentCallStateName(state) + ",QDXCRC_DATACALL)");
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

void TCallActions::WMMAKECALL(PostedMessage& message) {
    const std::string kName = label("WMMAKECALL");
    try {
        std::unique_ptr<TCompleteCallInfo> info = takeCompletion(message);
        if (!info) {
            GP_LogFields({kName, "FAILED to Make call - invalid object"});
            return;
        }
        GP_LogFields({kName, "Destination:" + info->DestinationNumber});
        ProcessDialKey(nullptr, kEnter, 0, info->DestinationNumber, false, false, false);
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

void TCallActions::WMHoldNotesAction(PostedMessage& message) {
    const std::string kName = label("WMHoldNotesAction");
    try {
        GP_LogFields({kName});
        TCallObject* call = SelectedCall(WindowList::CurrentCallList);
        if (call == nullptr)
            return;
        TCustomDisplayObject* entry = entryOf(message);
        THoldDetails details{GP_Trim(call->CallForExt), GP_Trim(call->CallForName), GP_Trim(call->HeldNotes)};
        if (entry != nullptr && GP_Trim(call->CallForName).empty()) {
            details.HeldForNumber = GP_Trim(entry->GetNumber());
            details.HeldForName = GP_Trim(entry->GetName());
        }
        if (!dialogs_.ShowHoldForm(details))
            return;
        // The dialog ran modally: the call may have gone meanwhile.
        if (SelectedCall(WindowList::CurrentCallList) != call)
            return;
        call->HeldNotes = details.HeldNotesText;
        GP_LogFields({kName, "CC_HoldCall"});
        CC_HoldCall(details.HeldForNumber, details.HeldForName, call, nullptr);
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

} // namespace console
