// The console window's handler of the agent's events: each event number runs one server-event
// routine of the model (the routines read the event's values from the agent themselves).
// The window calls DispatchOperatorEvent from its handler; the model's event units implement
// the sink. Main thread only (inside the agent's receive walk).
#pragma once

#include <string_view>

namespace console {

enum class OperatorEventRoutine {
    None, // an event the console does not handle
    EVT_Process_Connection,
    EVT_Process_Login,
    EVT_ClientVersion,
    EVT_ProcessNewConnection,
    EVT_Process_Confirmation,
    EVT_Process_Failure,
    EVT_Process_Agent_Call,
    EVT_Process_Agent_Queue,
    EVT_Process_Agent_Status,
    EVT_Process_QDX_Queue,
    EVT_Process_ANR_Codes,
    EVT_Process_Colleague,
    EVT_ProcessWallboard,
    EVT_Process_Device_SnapShot,
    EVT_Process_CallDevice_SnapShot,
    EVT_Process_Broadcast,
    EVT_ServiceStatus,
    EVT_Process_MessageDevice_SnapShot,
    EVT_Process_Contact,
    EVT_Process_Directory_Group,
    EVT_ProcessRecordChangeEvent,
    EVT_Process_ConfigurationStart,
    EVT_Process_ConfigurationEnd,
    EVT_Process_Configuration,
    KeepAliveReply, // resets the keep-alive miss counter
};

// Event 17 is split by the agent's event type: 100 start, 101 end, any other a configuration record.
OperatorEventRoutine OperatorEventRoutineFor(int event, int eventType);
std::string_view OperatorEventRoutineName(OperatorEventRoutine routine);

class OperatorEventSink {
public:
    virtual ~OperatorEventSink() = default;
    virtual void Run(OperatorEventRoutine routine) = 0;
};

// Runs the routine of the event on the sink; returns it (None: nothing was run).
OperatorEventRoutine DispatchOperatorEvent(int event, int eventType, OperatorEventSink& sink);

} // namespace console
