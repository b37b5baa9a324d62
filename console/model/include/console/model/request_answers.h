// The server's answers to the console's requests: each confirmation or failure echoes the
// request's invoke ID, which is compared with the slots of the pending-request table in a fixed
// order; the first match is cleared and its request's success or failure carried out (a hold or
// park continued as a blind transfer, dialogs closed, flags of call objects undone, an answer
// restarted, the operator told why a request was refused). See docs/request_answers.md.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace console {

namespace agent {
class TQDXAgent;
}

// What an answer carries, as the agent published it.
struct TRequestAnswer {
    int32_t InvokeID = 0;
    int32_t ReasonCode = 0;          // failures only
    std::string EventAgentReference; // the reference the server gave an added or amended item
    std::string EventName;           // a confirmed park or move: the location the server chose
};

TRequestAnswer GP_ReadRequestAnswer(const agent::TQDXAgent& agent);

// The answer the context's agent holds now.
void EVT_Process_Confirmation();
void EVT_Process_Failure();
void EVT_ProcessConfirmation(const TRequestAnswer& answer);
void EVT_ProcessFailure(const TRequestAnswer& answer);

// The operator's text for a failure's reason code ("Unknown Reason" for a code without one).
void EVT_GetFailReason(int32_t code, std::string& text);

} // namespace console
