/*
 * Turns a pair of event numbers into a named routine and runs it on a sink. Dispatch looks the
 * pair up in a fixed switch, hands the resulting enum value to the sink unless nothing matched,
 * and returns the value so that the caller learns what was chosen. A second switch gives the
 * printable name of a routine. The functions keep no state of their own; a new routine needs a
 * case in both switches, one to be reached and one to be named.
 */
#include "console/model/operator_events.h"

namespace console {

// The numbers have gaps, such as 9, 12 and 14 to 16, and a number in a gap gives None. eventType
// counts for event 17 alone: event 5 with type 100 still gives EVT_Process_Agent_Call.
OperatorEventRoutine OperatorEventRoutineFor(int event, int eventType) {
    using E = OperatorEventRoutine;
    switch (event) {
    case 1:
        return E::EVT_Process_Connection;
    case 2:
        return E::EVT_Process_Confirmation;
    case 3:
        return E::EVT_Process_Failure;
    case 4:
        return E::EVT_Process_Login;
    case 5:
        return E::EVT_Process_Agent_Call;
    case 6:
        return E::EVT_Process_Agent_Queue;
    case 7:
        return E::EVT_Process_Agent_Status;
    case 8:
        return E::EVT_Process_QDX_Queue;
    case 10:
        return E::EVT_Process_ANR_Codes;
    case 11:
        return E::EVT_Process_Colleague;
    case 13:
        return E::EVT_ProcessWallboard;
    // One event number leads to three routines: 17 with type 100 gives the start routine, with 101
    // the end routine, and with another type, such as 0, the plain one.
    case 17:
        return eventType == 100   ? E::EVT_Process_ConfigurationStart
               : eventType == 101 ? E::EVT_Process_ConfigurationEnd
                                  : E::EVT_Process_Configuration;
    case 18:
        return E::EVT_Process_Device_SnapShot;
    case 19:
        return E::EVT_Process_CallDevice_SnapShot;
    case 20:
        return E::EVT_Process_Contact;
    case 21:
        return E::EVT_Process_Broadcast;
    case 22:
        return E::EVT_Process_Directory_Group;
    case 25:
        return E::EVT_ServiceStatus;
    case 26:
        return E::EVT_ProcessRecordChangeEvent;
    case 35:
        return E::EVT_ClientVersion;
    case 36:
        return E::EVT_Process_MessageDevice_SnapShot;
    case 256:
        return E::KeepAliveReply;
    case 257:
        return E::EVT_ProcessNewConnection;
    default:
        return E::None;
    }
}

// The texts are string literals, so the returned view stays valid for the life of the program. The
// switch has no default label, which lets a compiler that checks enum switches warn about an
// enumerator without a name.
std::string_view OperatorEventRoutineName(OperatorEventRoutine routine) {
    using E = OperatorEventRoutine;
    switch (routine) {
    case E::None:
        return "None";
    case E::EVT_Process_Connection:
        return "EVT_Process_Connection";
    case E::EVT_Process_Login:
        return "EVT_Process_Login";
    case E::EVT_ClientVersion:
        return "EVT_ClientVersion";
    case E::EVT_ProcessNewConnection:
        return "EVT_ProcessNewConnection";
    case E::EVT_Process_Confirmation:
        return "EVT_Process_Confirmation";
    case E::EVT_Process_Failure:
        return "EVT_Process_Failure";
    case E::EVT_Process_Agent_Call:
        return "EVT_Process_Agent_Call";
    case E::EVT_Process_Agent_Queue:
        return "EVT_Process_Agent_Queue";
    case E::EVT_Process_Agent_Status:
        return "EVT_Process_Agent_Status";
    case E::EVT_Process_QDX_Queue:
        return "EVT_Process_QDX_Queue";
    case E::EVT_Process_ANR_Codes:
        return "EVT_Process_ANR_Codes";
    case E::EVT_Process_Colleague:
        return "EVT_Process_Colleague";
    case E::EVT_ProcessWallboard:
        return "EVT_ProcessWallboard";
    case E::EVT_Process_Device_SnapShot:
        return "EVT_Process_Device_SnapShot";
    case E::EVT_Process_CallDevice_SnapShot:
        return "EVT_Process_CallDevice_SnapShot";
    case E::EVT_Process_Broadcast:
        return "EVT_Process_Broadcast";
    case E::EVT_ServiceStatus:
        return "EVT_ServiceStatus";
    case E::EVT_Process_MessageDevice_SnapShot:
        return "EVT_Process_MessageDevice_SnapShot";
    case E::EVT_Process_Contact:
        return "EVT_Process_Contact";
    case E::EVT_Process_Directory_Group:
        return "EVT_Process_Directory_Group";
    case E::EVT_ProcessRecordChangeEvent:
        return "EVT_ProcessRecordChangeEvent";
    case E::EVT_Process_ConfigurationStart:
        return "EVT_Process_ConfigurationStart";
    case E::EVT_Process_ConfigurationEnd:
        return "EVT_Process_ConfigurationEnd";
    case E::EVT_Process_Configuration:
        return "EVT_Process_Configuration";
    case E::KeepAliveReply:
        return "KeepAliveReply";
    }
    // Reached only by a value outside the cases above, for example an integer cast to the enum.
    return "None";
}

OperatorEventRoutine DispatchOperatorEvent(int event, int eventType, OperatorEventSink& sink) {
    const OperatorEventRoutine routine = OperatorEventRoutineFor(event, eventType);
    // Event 9, for example, gives None: Run is not called and the caller gets None back.
    if (routine != OperatorEventRoutine::None)
        sink.Run(routine);
    return routine;
}

} // namespace console
