// Names of the codes that server events carry, for log lines. A code without a name gives
// "Unknown(<code>)".
//
// Thread safe (the tables are constant).
#pragma once

#include <cstdint>
#include <string>

namespace console {

std::string GetReasonCode(int32_t code);      // connection state
std::string GetDataState(int32_t code);       // data state of a change
std::string GetItemType(int32_t code);        // queue item type
std::string GetAgentStatus(int32_t code);     // the operator's agent status
std::string GetEventInstigator(int32_t code); // who caused an event
std::string GetEventType(int32_t code);       // configuration record kind
std::string GetErrReasonCode(int32_t code);   // failure reason

} // namespace console
