// The console's one agent of the call-distribution server, made by the main window at start
// (before any model routine runs) and freed at its end. Main thread only.
#pragma once

#include <string>

namespace console::agent {
class TQDXAgent;
}

namespace console {

// The operator's own client reference as the agent (G_OperatorOBJ of the console context)
// publishes it; empty without an agent.
std::string GP_OwnClientReference();

} // namespace console
