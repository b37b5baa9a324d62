// The server's pushed events besides calls and answers: the operator's ready state, queue
// membership and set-up, queue statistics, the other operators (colleagues), the not-ready
// reasons, monitored devices and their snapshot transfers, the server's services, the
// environment properties that switch console features on, and the change notices of single
// directory and configuration rows (a row added or amended is read again, a deleted one goes at
// once). Each routine reads the agent's current event values. TConsoleEventSink runs the routine
// of every agent event the console handles.
//
// Main thread only (the agent's events run there). Every routine logs and swallows its
// exceptions.
#pragma once

#include <cstdint>
#include <string>

#include "common/lists/object.h"
#include "console/model/operator_events.h"
#include "console/model/owning_search_list.h"

namespace serverlink {
struct TServiceStatus;
struct TEnvironmentProperty;
} // namespace serverlink

namespace console {

class TInternalDevice;

// Agent states of a colleague.
inline constexpr int32_t QDXACS_LOGGEDON = 1, QDXACS_LOGGEDOFF = 2, QDXACS_READY = 4, QDXACS_NOTREADY = 8;

// Another operator, as the colleague events tell of it.
class TColleague : public TObject {
public:
    std::string Reference;
    std::string Extension;
    int32_t AgentState = 0; // QDXACS_
    std::string Name;
};
using TColleagueList = TOwningSearchList<TColleague>; // by reference

// The colleague with that reference in the program's colleague list; none without one.
const TColleague* FindColleague(const std::string& reference);

// Agent events 5, 6, 7, 8, 10, 11, 13, 18, 19, 36, 21 and 25.
void EVT_Process_Agent_Call();
void EVT_Process_Agent_Queue();
void EVT_Process_Agent_Status();
void EVT_Process_QDX_Queue();
void EVT_Process_ANR_Codes();
void EVT_Process_Colleague();
void EVT_ProcessWallboard();
void EVT_Process_Device_SnapShot();
void EVT_Process_CallDevice_SnapShot();
void EVT_Process_MessageDevice_SnapShot();
void EVT_Process_Broadcast();
void EVT_ServiceStatus(const serverlink::TServiceStatus* status);

// One environment property (of the download or of a re-read): sets its feature flag and makes
// the window's contact actions follow the flags.
void ProcessEnvProperties(const serverlink::TEnvironmentProperty& property);

// Points the device's forwarding `entry` at the device of `destination` (made with its number
// only when the internal device list has none), linking the forwarded device there; an empty
// destination clears the entry. The destination left behind forgets the device unless another
// entry still leads there.
void AddForwardDevice(TInternalDevice& device, TInternalDevice* TInternalDevice::*entry,
                      const std::string& destination);

// Agent events 26, 20 and 22: a row changed on the server.
void EVT_ProcessRecordChangeEvent();
void EVT_Process_Contact();
void EVT_Process_Directory_Group();

// The model's routine for every agent event the console window hands on.
class TConsoleEventSink : public OperatorEventSink {
public:
    void Run(OperatorEventRoutine routine) override;
};

} // namespace console
