// Being connected to and logged in at the call-distribution server: which of the two configured
// servers the console uses, the check of its version against the server's (with the offer to
// start the upgrade program), the login and logout with what the console turns on and off around
// them, the fail-back to the primary server, a lost connection, and the clear-down of every
// list when the session ends.
//
// Main thread only (agent events and window messages).
#pragma once

#include <cstdint>
#include <string>

#include "console/model/window_services.h"

namespace console {

// How the console names itself in the version check, and its version (the log header ends with
// it too).
inline constexpr const char* kConsoleModuleName = "CONSOLE";
inline constexpr const char* kConsoleVersion = "1.0";
// The class name of the main window, handed to the upgrade program.
inline constexpr const char* kConsoleFormClass = "TConsoleForm";
// The upgrade program, in the installation's program folder.
inline constexpr const char* kUpgradeProgram = "patchrunner";
// The phone-type texts of the login window.
inline constexpr const char* kHandsetText = "Handset";
inline constexpr const char* kHeadsetText = "Headset";

// True for a dotted IPv4 address (a host name is looked up instead).
bool GP_IsIPAddress(const std::string& text);
// The port of the connection to `server`: "Server Port No. 2" for "Server Name 2" (when set),
// "Server Port No." for every other.
int32_t GP_ServerPort(const std::string& server);

// Opens the agent's connection to `server` on `port`: by address (IPCT_ADDRESS) when the server
// is a dotted IPv4 address, else by name (IPCT_NAME). Logged under `routine` before
// ("QDXConnect(" type "," server "," port ")", the type as its number or, where `typeNamed`, by
// its name) and after ("QDXConnect - " and the result's name). QDXConnect's result; 1
// (QDXRC_FAILURE) without an agent. Main thread.
int32_t GP_QDXConnect(const char* routine, const std::string& server, int32_t port, bool typeNamed);
// The login window's login button: connects to "Last Connected Server" (which takes "Server
// Name", or "Server Name 2" when that is empty, while it is empty), or checks the version at once
// when already connected.
void GP_ConnectToServer();
// Sends the version check; logs in at once when it cannot be sent.
void GP_CheckForAppUpdates();
// Sends the login request while the login window shows and no login is pending.
void GP_LoginToServer();
// Switches the console to the other server: logs out when logged in, makes `serverName` the next
// server and opens the login again.
void GP_SwapServers(WindowAction newAction, WindowAction oldAction, const std::string& serverName);
void GP_ActivateServer(bool isPrimary, const std::string& serverName);
// WM_RECONNECTSERVER: asks whether to go back to the primary server.
void GP_ReconnectToPrimary();
void GP_ProcessLostConnection();
void GP_ClearDownAllListObjects();
void GP_RemoveCalendarObjects();
void GP_RemovePresenceObjects();

// Agent events 1, 4, 35 and 257.
void EVT_Process_Connection();
void EVT_Process_Login();
void EVT_ClientVersion();
void EVT_ProcessNewConnection();

} // namespace console
