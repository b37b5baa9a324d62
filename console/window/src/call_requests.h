// The small steps the call-control routines and the dial key share: the agent and its result
// names, the texts and boxes, the attach of a call packet that waits for the server's answer.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace console {

namespace agent {
class TQDXAgent;
}
class TConsoleContext;
class TRegistryObject;
class TTSAPI;

namespace calls {

TConsoleContext& context();
const TRegistryObject& settings();
// The CT driver binding (none with server-based call control or before it is made).
TTSAPI* driver();

// Runs a request on the context's agent; "not connected" without one.
int32_t request(const std::function<int32_t(agent::TQDXAgent&)>& send);
// The name of a driver result, for the log (a server result's: ReturnCodeName).
std::string actionError(int32_t result);
std::string yesNo(bool value);

// The text in the console's language, and an information box showing it.
std::string text(std::string_view english);
void inform(std::string_view english);

// Attaches one packet and waits for the server's answer, at most "Server Requests Time Out MS".
// A packet not confirmed in time clears its slot and logs it under `routine`; false then, and
// when it could not be sent. `queueRef` non-empty: the packet goes to the call in that queue.
bool attachPacket(const char* routine, int32_t callID, const std::string& label, const std::string& data,
                  const std::string& queueRef = {});

} // namespace calls
} // namespace console
