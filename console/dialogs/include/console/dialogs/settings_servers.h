// The server choice of the console, as the settings dialog's server pages use it. Main thread only.
#pragma once

#include <string>
#include <string_view>

namespace console {

class TSettingsAgent;

// True when the text holds exactly three dots and the first stands at position 1 to 4.
bool GP_IsIPAddress(std::string_view text);

// Makes `server` the server of the next connection: the agent is disconnected when it is
// connected to another server (compared ignoring case); "Server Name" (primary) or
// "Server Name 2" and "Last Connected Server" become `server`.
void GP_ActivateServer(TSettingsAgent& agent, bool primary, const std::string& server);

} // namespace console
