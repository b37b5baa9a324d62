#include "console/window/call_control.h"

#include "call_requests.h"
#include "console/agent/qdx_agent.h"
#include "console/model/app_timer.h"
#include "console/model/call_objects.h"
#include "console/model/call_prompts.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/directory_contacts.h"
#include "console/model/invoke_ids.h"
#include "console/model/monitored_devices.h"
#include "console/model/operator_object.h"
#include "console/model/park_devices.h"
#include "console/model/queue_list.h"
#include "console/model/server_queues.h"
#include "console/model/settings.h"
#include "console/names/code_names.h"
#include "console/window/call_window.h"

namespace console {

using namespace calls;

namespace {

constexpr int32_t kACDQueue = 11;

void armAnswerTimeout() {
    if (TAppTimer* timer = context().G_AppTimer.get())
        timer->SetAnswerTimeout(true);
}

// One answer at a time: either answer request still pending refuses a new one.
bool answerPending(const char* routine) {
    const TInvokeIDs& ids = consoleInvokeIDs();
    if (ids.AnswerNextQCall == 0 && ids.AnswerQCall == 0)
        return false;
    GP_LogFields({routine, "Already answering call"});
    return true;
}

void focusDialingBox() {
    if (TCallWindow* window = callWindow())
        window->FocusControl(FormControl::InternalDialingBox);
}

// The presence warning for the call's entry; true (logged, the call's action undone) when the
// warning window took over.
bool presenceWarningShown(const char* routine, TCallObject& call, TContactDetails* contact) {
    const bool shown =
        contact ? GP_DisplayPresenceWarning(&call, contact) : GP_DisplayPresenceWarning(nullptr, nullptr);
    if (!shown)
        return false;
    GP_LogFields({routine, "Presence Warning"});
    call.CallActionPending = false;
    return true;
}

// The packets in order; false (the operator told with `failure`) when one is not confirmed.
bool attachAll(const char* routine, int32_t callID,
               const std::vector<std::pair<std::string, std::string>>& packets, const char* failure) {
    for (const auto& [label, data] : packets)
        if (!attachPacket(routine, callID, label, data)) {
            inform(failure);
            return false;
        }
    return true;
}

} // namespace

void CC_AnswerCall(TCallObject* call) {
    constexpr const char* kName = "CC_AnswerCall";
    try {
        GP_LogFields({kName});
        if (answerPending(kName) || call == nullptr)
            return;
        if (call->QueueKind() == kACDQueue) {
            GP_LogFields({kName, "ACD type calls cannot be answered",
                          "CallID:" + std::to_string(call->IPCID()) + ")"});
            return;
        }
        const std::string queueRef = call->DeliveryQueueRef;
        const int32_t id = call->IPCID();
        GP_LogFields({kName, "QDXAcceptQueueCall(" + queueRef + "," + std::to_string(id) + ")"});
        int32_t& slot = consoleInvokeIDs().AnswerQCall;
        const int32_t rc =
            request([&](agent::TQDXAgent& a) { return a.QDXAcceptQueueCall(slot, queueRef, id); });
        GP_LogFields(
            {kName, "QDXAcceptQueueCall - " + ReturnCodeName(rc), "Invoke: " + std::to_string(slot)});
        if (rc != agent::kSent)
            inform("Unable to answer call due to an unknown error.");
        armAnswerTimeout();
    } catch (const std::exception& e) {
        EXCEPTION("CallControl.CC_AnswerCall", e.what());
    }
}

void CC_AnswerNextCall(bool autoAnswer) {
    constexpr const char* kName = "CC_AnswerNextCall";
    try {
        TConsoleContext& c = context();
        if (!c.G_QueuesList)
            return;
        TCallPriorityList& priority = c.G_QueuesList->AllQueues().Calls;
        if (priority.Count() == 0)
            return;
        GP_LogFields({kName});
        if (answerPending(kName))
            return;
        const int32_t maxRetries = settings().AnswerNextFailureMaxRetries;
        TCallObject* chosen = nullptr;
        int chosenIndex = -1;
        for (int i = 0; i < priority.Count() && chosen == nullptr; ++i) {
            TCallObject* call = priority.Items(i);
            if (call == nullptr)
                continue;
            if (call->QueueKind() == kACDQueue) {
                GP_LogFields({kName, "ACD type calls cannot be answered",
                              "CallID:" + std::to_string(call->IPCID()) + ")"});
                continue;
            }
            if (call->AnswerAttempted())
                continue;
            if (maxRetries <= 0 || maxRetries >= call->FailedAnswerAttempts) {
                chosen = call;
                chosenIndex = i;
                break;
            }
            GP_LogFields({kName, "ItemNo:" + std::to_string(i), "CallID:" + std::to_string(call->IPCID()),
                          "Maximum answer retries exceeded",
                          "Retries:" + std::to_string(call->FailedAnswerAttempts),
                          "Maximum:" + std::to_string(maxRetries)});
            if (c.CurrentCallList.Count() > 0) {
                GP_LogFields(
                    {kName, "A Call has already been answered.", "Resetting Failed Answer Attempts"});
                call->FailedAnswerAttempts = 0;
                break;
            }
        }
        if (chosen == nullptr) {
            GP_LogFields({kName, "No more calls left to answer."});
            return;
        }
        const std::string queueRef = chosen->DeliveryQueueRef;
        if (autoAnswer) {
            const TQueueObject* queue = c.G_QueuesList->FindQueue(queueRef);
            if (queue != nullptr &&
                (queue->QueueStatus == 0 || queue->QueueStatus == 2 || queue->QueueStatus == 3)) {
                GP_LogFields({kName, "Trying to autoanswer out of hours queued call."});
                return;
            }
        }
        chosen->AnswerAttempted() = true;
        if (chosenIndex > 0)
            GP_LogFields({kName, "Wrong call being answered", "CallNo:" + std::to_string(chosenIndex)});
        const int32_t id = chosen->IPCID();
        GP_LogFields({kName, "QDXAcceptQueueCall(" + queueRef + "," + std::to_string(id) + ")"});
        TInvokeIDs& ids = consoleInvokeIDs();
        ids.AnswerNextQCallID = id;
        ids.AnswerNextQCall = 0;
        const int32_t rc = request(
            [&](agent::TQDXAgent& a) { return a.QDXAcceptQueueCall(ids.AnswerNextQCall, queueRef, id); });
        GP_LogFields({kName, "QDXAcceptQueueCall - " + ReturnCodeName(rc),
                      "Invoke: " + std::to_string(ids.AnswerNextQCall)});
        if (rc != agent::kSent) {
            ids.AnswerNextQCallID = -1;
            ids.AnswerNextQCall = 0;
            chosen->AnswerAttempted() = false;
            if (ConsoleWindow* window = c.Services.window)
                window->PostMessage({WindowMessage::WM_ANSWERNEXTCALL, 0, 0, nullptr, nullptr});
        }
        armAnswerTimeout();
    } catch (const std::exception& e) {
        EXCEPTION("CallControl.CC_AnswerNextCall", e.what());
    }
}

void CC_HoldCall(const std::string& forExt, const std::string& forName, TCallObject* call,
                 TContactDetails* contact) {
    constexpr const char* kName = "CC_HoldCall";
    try {
        if (call == nullptr || call->CallActionPending)
            return;
        call->CallActionPending = true;
        call->CallForExt = forExt;
        call->CallForName = forName;
        if (presenceWarningShown(kName, *call, contact))
            return;
        const std::string serviceQueue = ServiceQueueRef();
        if (serviceQueue.empty()) {
            inform("Unable to place call on hold. There are no service queues available.");
            call->CallActionPending = false;
            focusDialingBox();
            return;
        }
        GP_LogFields({kName, "Add data to call"});
        std::vector<std::pair<std::string, std::string>> packets = {
            {"Console_DataAddedBy", GP_OwnClientReference()}};
        if (!call->CallForExt.empty() || !call->CallForName.empty()) {
            packets.emplace_back("Console_CallForExt", call->CallForExt);
            packets.emplace_back("Console_CallForName", call->CallForName);
        }
        if (!GP_Trim(call->HeldNotes).empty())
            packets.emplace_back("Console_HeldNotes", call->HeldNotes);
        packets.emplace_back("Console_CallReason", "Held");
        const int32_t id = call->IPCID();
        if (!attachAll(kName, id, packets, "Unable to place call on hold.")) {
            call->CallActionPending = false;
            focusDialingBox();
            return;
        }
        TInvokeIDs& ids = consoleInvokeIDs();
        ids.MoveCallObj() = call;
        call->ServiceQCall = true;
        call->MovingCall = true;
        ids.MoveCallReason = "Held";
        GP_LogFields({kName, "RequestMoveCall(" + std::to_string(id) + "," + serviceQueue + ",)"});
        const int32_t rc = request(
            [&](agent::TQDXAgent& a) { return a.QDXRequestMoveCall(ids.MoveCall, id, serviceQueue, ""); });
        GP_LogFields(
            {kName, "QDXRequestMoveCall - " + ReturnCodeName(rc), "Invoke: " + std::to_string(ids.MoveCall)});
        if (rc != agent::kSent) {
            inform("Unable to place call on hold.");
            call->MovingCall = false;
            call->ServiceQCall = false;
            call->CallActionPending = false;
        } else {
            call->ServiceQCall = false;
        }
        focusDialingBox();
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

void CC_ParkCall(const std::string& forExt, const std::string& forName, TCallObject* call,
                 TContactDetails* contact, bool reEstablish, bool personalPark) {
    constexpr const char* kName = "CC_ParkCall";
    try {
        if (!settings().AllowCallParking || call == nullptr || call->CallActionPending)
            return;
        GP_LogFields({kName, "ReEstablish:" + yesNo(reEstablish), "PersonalPark:" + yesNo(personalPark)});
        call->CallActionPending = true;
        if (!reEstablish) {
            call->ParkForHdrRef.clear();
            if (personalPark && contact != nullptr)
                call->ParkForHdrRef = contact->ContactRef;
        }
        call->CallForExt = forExt;
        call->CallForName = forName;
        if (presenceWarningShown(kName, *call, contact))
            return;
        const std::string serviceQueue = ServiceQueueRef();
        if (serviceQueue.empty()) {
            inform("Unable to park this call. There are no service queues available.");
            call->CallActionPending = false;
            return;
        }
        const int32_t id = call->IPCID();
        TInvokeIDs& ids = consoleInvokeIDs();
        GP_LogFields({kName, "QDXDeleteDataPacket(" + std::to_string(id) +
                                 ",PACKET_TYPE_SYSTEM,SERVICE_QUEUE_CALL_COMPLETED)"});
        const int32_t deleted = request([&](agent::TQDXAgent& a) {
            return a.QDXDeleteDataPacket(ids.DeleteDataPacket, id, 0, "Console_ServiceQCallCompleted");
        });
        GP_LogFields({kName, "QDXDeleteDataPacket - " + ReturnCodeName(deleted),
                      "Invoke: " + std::to_string(ids.DeleteDataPacket)});

        GP_LogFields({kName, "Add data to call"});
        std::vector<std::pair<std::string, std::string>> packets = {
            {"Console_DataAddedBy", GP_OwnClientReference()}};
        if (!call->CallForExt.empty())
            packets.emplace_back("Console_CallForExt", call->CallForExt);
        if (!call->CallForName.empty())
            packets.emplace_back("Console_CallForName", call->CallForName);
        if (personalPark && !call->ParkForHdrRef.empty())
            packets.emplace_back("Console_ParkForHdrRef", call->ParkForHdrRef);
        const agent::TQDXAgent* agent = context().G_OperatorOBJ;
        packets.emplace_back("PARKED_BY", agent ? agent->P().LoginName : std::string());
        packets.emplace_back("Console_CallReason", "Parked");
        if (!attachAll(kName, id, packets, "Unable to park the call")) {
            call->CallActionPending = false;
            focusDialingBox();
            return;
        }
        ids.MoveCallReason = "Parked";
        ids.MoveCallObj() = call;
        call->ServiceQCall = true;

        // The selected park device when it is free; otherwise the server chooses.
        std::string device, resourceGroup;
        const TLineList& parkLines = context().ParkedDevicesList;
        const int selected = parkLines.View().ItemIndex();
        if (selected >= 0 && selected < parkLines.Count())
            if (const auto* line = dynamic_cast<const TParkDeviceLine*>(parkLines.Line(selected));
                line != nullptr && line->Device != nullptr && line->Device->Kind == kParkDeviceFree) {
                device = line->Device->GetName();
                if (line->Device->Device != nullptr)
                    resourceGroup = line->Device->Device->ResourceGroupRef();
            }
        call->MovingCall = true;
        GP_LogFields({kName, "G_OperatorOBJ.RequestParkCall(" + std::to_string(id) + "," + device + "," +
                                 serviceQueue + "," + resourceGroup + ")"});
        const int32_t rc = request([&](agent::TQDXAgent& a) {
            return a.RequestParkCall(ids.ParkCall, id, device, serviceQueue, resourceGroup);
        });
        GP_LogFields({kName, "G_OperatorOBJ.RequestParkCall - " + ReturnCodeName(rc),
                      "Invoke: " + std::to_string(ids.ParkCall)});
        if (rc != agent::kSent) {
            inform("Unable to park the call");
            call->MovingCall = false;
            call->ServiceQCall = false;
            call->CallActionPending = false;
        } else {
            call->ServiceQCall = false;
        }
        focusDialingBox();
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

void CC_RetrieveServiceQueueCall(int32_t callID, TCallObject* call, const std::string& revertStatus) {
    constexpr const char* kName = "CC_RetrieveServiceQueueCall";
    try {
        TInvokeIDs& ids = consoleInvokeIDs();
        if (ids.RetrieveSQCall() != 0) {
            GP_LogFields({kName, "Already retrieving a call."});
            return;
        }
        const std::string serviceQueue = ServiceQueueRef();
        if (serviceQueue.empty()) {
            GP_LogFields({kName, "No service queues."});
            return;
        }
        if (context().CurrentCallList.Count() > 0) {
            GP_LogFields({kName, "Already have a current call."});
            return;
        }
        if (call != nullptr) {
            call->MovingCall = false;
            if (call->ServiceQReason == "Campon" && call->UserDisplayCampon) {
                call->AutoRetrieve = true;
                const int32_t id = call->IPCID();
                GP_LogFields({kName, "QDXCallCompletion(" + serviceQueue + "," + std::to_string(id) +
                                         ",QDXCC_TYPE_HOLD,)"});
                ids.CallCompletionCallID() = id;
                const int32_t rc = request([&](agent::TQDXAgent& a) {
                    return a.QDXCallCompletion(ids.CallCompletionInvoke(), serviceQueue, id, 0, "");
                });
                GP_LogFields({kName, "QDXCallCompletion - " + ReturnCodeName(rc),
                              "Invoke: " + std::to_string(ids.CallCompletionInvoke())});
                return;
            }
        }
        GP_LogFields({kName, "Add queue data to call"});
        if (!attachPacket(kName, callID, "Revert Status", revertStatus, serviceQueue)) {
            inform("Unable to retrieve call.");
            return;
        }
        GP_LogFields({kName, "QDXAcceptQueueCall(" + serviceQueue + "," + std::to_string(callID) + ")"});
        const int32_t rc = request([&](agent::TQDXAgent& a) {
            return a.QDXAcceptQueueCall(ids.RetrieveSQCall(), serviceQueue, callID);
        });
        GP_LogFields({kName, "QDXAcceptQueueCall - " + ReturnCodeName(rc),
                      "Invoke: " + std::to_string(ids.RetrieveSQCall())});
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

} // namespace console
