#include "console/model/invoke_ids.h"

#include <algorithm>

#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/queue_list.h"

namespace console {

void TInvokeIDs::Reset() {
    static_cast<TInvokeIDSlots&>(*this) = TInvokeIDSlots{};
}

void TInvokeIDs::AddPending(TInvokeIDList& list, int32_t invokeID) {
    list.push_back(std::to_string(invokeID));
}

bool TInvokeIDs::TakePending(TInvokeIDList& list, int32_t invokeID) {
    auto it = std::find(list.begin(), list.end(), std::to_string(invokeID));
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

void TInvokeIDs::AnswerRequestsTimedOut(TQueuesList* queues) {
    if (AnswerNextQCall != 0) {
        if (TCallObject* call = queues ? queues->FindCall(AnswerNextQCallID) : nullptr) {
            call->AnswerRequested = false;
            call->FailedAnswerAttempts = 0;
            GP_LogFields({"TAppTimer.ProcessTimers", "Allow call to be answered again",
                          "IPCallID: " + std::to_string(AnswerNextQCallID)});
        }
        AnswerNextQCallID = -1;
        AnswerNextQCall = 0;
        GP_LogFields({"TAppTimer.ProcessTimers", "Resetting G_InvokeIDs.AnswerNextQCall"});
    }
    if (AnswerQCall != 0) {
        AnswerQCall = 0;
        GP_LogFields({"TAppTimer.ProcessTimers", "Resetting G_InvokeIDs.AnswerQCall"});
    }
}

TInvokeIDs& consoleInvokeIDs() {
    std::unique_ptr<TInvokeIDs>& ids = consoleContext().G_InvokeIDs;
    if (!ids)
        ids = std::make_unique<TInvokeIDs>();
    return *ids;
}

} // namespace console
