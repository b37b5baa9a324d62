// The server choice of the console, as the settings dialog's server pages use it. Main thread only.
#pragma once

#include <string>

#include "console/model/connection_management.h" // GP_IsIPAddress

namespace console {

class TSettingsAgent;

// Makes `server` the server of the next connection: the agent is disconnected when it is
// connected to another server (compared ignoring case); "Server Name" (primary) or
// "Server Name 2" and "Last Connected Server" become `server`.
void GP_ActivateServer(TSettingsAgent& agent, bool primary, const std::string& server);

} // namespace console
