// Names of the codes of the QDX protocol's call fields and results and of the CT driver's
// events, causes and results, for log lines. A code without a name gives "Unknown(<code>)".
//
// Thread safe (the tables are constant).
#pragma once

#include <cstdint>
#include <string>

namespace console {

void GP_GetCTProcessType(int32_t code, std::string& text);
void GP_GetCTEventType(int32_t code, std::string& text);
void GP_GetCTEventCause(int32_t code, std::string& text);
void GP_GetCallCategory(int32_t code, std::string& text);
void GP_GetCallType(int32_t code, std::string& text);
void GP_GetCallOrigin(int32_t code, std::string& text);
void GP_GetCallStatus(int32_t code, std::string& text);
void GP_GetCallInstance(int32_t code, std::string& text);
void GP_GetCallData(int32_t code, std::string& text);
void GP_GetCTEnvSystemType(int32_t code, std::string& text);
void GP_GetCTEnvEventType(int32_t code, std::string& text);
void GP_GetEnvEventStatus(int32_t code, std::string& text);
void GP_GetReturnCode(int32_t code, std::string& text);
// GP_GetReturnCode's text as a value, for the " - <result>" of a request's log line.
std::string ReturnCodeName(int32_t code);
// A positive code is a driver's invoke ID and reads "InvokeID:<code>".
void GP_GetActionError(int32_t code, std::string& text);
void GP_GetCompletionType(int32_t code, std::string& text);
void GP_GetAgentState(int32_t code, std::string& text);
void GP_GetClientType(int32_t code, std::string& text);

// "Unknown(<code>)", the text of a code without a name.
std::string unknownCodeText(int32_t code);

} // namespace console
