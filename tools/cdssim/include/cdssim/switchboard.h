// The calls of the simulated site: the server side of what an operator console does to them.
// Calls wait in the site's queues, ring and talk at the operators' extensions, wait in the
// service queue while held or parked, and ring and talk at colleagues' devices (their busy
// lamps). A console request about a call the switchboard placed is answered with the events a
// call-distribution server sends after its confirmation; a request about any other call gets
// nothing more, so the rules of the simulator's tests stay as they were.
//
// Records go out as pushes: to one session, or (session 0) to every logged-in console. Steps
// that take time (a colleague answers a consultation after a ring) are handed to `schedule`.
// Thread safe: one lock guards the calls; pushes are made after it is released.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "cdssim/call_scenario.h"
#include "serverlink/records/qdx_requests.h"
#include "serverlink/records/qdx_session_records.h"

namespace cdssim {

// A queue the consoles are told about at login (code 7).
struct TSiteQueue {
    std::string Reference, Name;
    int32_t Type = 6; // 6 console queue, 7 the operators' service queue, 11 conditional
};

struct TSwitchboardSite {
    std::vector<TSiteQueue> Queues;
    // The devices whose lamps the consoles watch (code 93 at login, code 92 as calls reach them).
    std::vector<std::string> Devices;
    // Users who get the queues, the devices and the waiting calls at login.
    std::vector<std::string> Operators;
    int32_t RingMs = 1500; // a colleague's device rings this long before it answers
    // Numbers of no more digits than this are the site's own extensions (0: none are); the
    // login reply tells the consoles, and a call with such a party is an internal one.
    int32_t InternalDeviceDigits = 0;
};

// A queue's figures as its statistics record carries them: the calls in it now (a distribution
// queue's waiting calls; the service queue's held and parked ones), the distributed calls at the
// operators, the operators logged in and free (every operator takes every queue), and the calls
// answered and abandoned (the caller hung up before an operator answered) since the start.
struct TQueueFigures {
    std::string Reference;
    int32_t Type = 0;
    int32_t Waiting = 0, Active = 0, AgentsLoggedIn = 0, AgentsFree = 0, Answered = 0, Abandoned = 0;
    int32_t LongestWaitSeconds = 0; // of the calls waiting now
    int32_t AverageWaitSeconds = 0; // of the answered calls, from arrival to answer
};

struct TPush {
    uint64_t Session = 0; // 0: every logged-in console
    std::string Records;
};

class TSwitchboard {
public:
    using Schedule = std::function<void(uint64_t delayMs, std::function<void()>)>;
    using Deliver = std::function<void(std::vector<TPush>)>;

    TSwitchboard(TSwitchboardSite site, Schedule schedule, Deliver deliver);

    const TSwitchboardSite& Site() const { return site_; }
    bool IsOperator(const std::string& user) const;

    // What a console that logged in as an operator at `extension` is told: its queues, the
    // device states and the calls waiting in its queues.
    std::string LoginRecords(uint64_t session, const std::string& clientRef, const std::string& extension);
    void SessionGone(uint64_t session);

    // The answer to request `r` from `session` and the events after it, or nullopt when the
    // request is not about one of the switchboard's calls (the plain answer then stands).
    std::optional<std::string> Answer(uint64_t session, const serverlink::TRequestView& r);

    // Control: a caller on `queue` (reference or name); the call's ID, 0 when no such queue.
    int32_t QueueCall(const std::string& queue, const std::string& cli);
    // A call ringing at (or talking on) a colleague's device from `cli`; 0 for an unknown device.
    int32_t RingDevice(const std::string& device, const std::string& cli, bool talking);
    // The caller hangs up (or the device's calls end); false when nothing matched.
    bool EndCall(const std::string& callOrDevice);
    // The calls: "<id> <state> <where> <cli>" per line.
    std::string Describe() const;
    size_t CallCount() const;
    size_t WaitingCount() const;
    // Every queue of the site, in the site's order.
    std::vector<TQueueFigures> QueueFigures() const;
    // Demo: the IDs of the calls that have lasted at least `ms` since they arrived.
    std::vector<int32_t> CallsOlderThan(uint64_t ms) const;

private:
    // Held: waiting in the operators' service queue; OnHold: held at the operator's device while
    // the operator consults (still the operator's call, not a queue's).
    enum class State : uint8_t { Queued, Alerting, Connected, Held, Parked, Device, OnHold };
    struct Call {
        int32_t Id = 0;
        State What = State::Queued;
        std::string Cli;
        std::string Queue;     // the queue it waits in (Queued, Held, Parked)
        std::string LastQueue; // the distribution queue it came from
        std::string Device;    // the operator's extension, the park device or the colleague's device
        uint64_t Session = 0;  // the console that has it; 0 while it waits for anyone
        std::string ClientRef; // the operator who put it in the service queue
        bool Outbound = false; // a consultation the operator made
        int32_t Partner = 0;   // a consultation and the call it consults for
        int32_t Cause = 0;
        uint64_t Arrived = 0;
        std::vector<TSimPacket> Packets;
        std::string MoveTo, ParkAt; // a move or park confirmed, waiting for its blind transfer
        bool Answered = false;      // an operator took it (counted once in its queue's tally)
        std::string CampOn;         // the busy device it waits for in the service queue
        bool Conference = false;    // joined with its partner and the operator
    };
    // What a queue's statistics count since the start.
    struct Tally {
        int32_t Answered = 0, Abandoned = 0;
        uint64_t WaitedMs = 0; // of the answered calls
    };
    struct Console {
        std::string ClientRef, Extension;
    };

    // Holding mutex_.
    TSimCallEvent event(const Call& c, int32_t status) const;
    std::string callRecord(const Call& c, int32_t status, int32_t data = 0, int32_t cause = 0) const;
    bool calledByOperator(const Call& c, const std::string& device) const;
    std::vector<serverlink::TQDXDeviceCallSnapshot> lampEntries(const std::string& device) const;
    // A device's call entries; `ended`: the call that left it, reported as ended.
    std::string lampRecords(const std::string& device, int32_t ended = 0) const;
    // A colleague's lamp after a change there (an operator's own lamp follows by itself).
    void lampsChanged(std::vector<TPush>& pushes, std::initializer_list<std::string> devices,
                      int32_t ended = 0) const;
    bool isOwnDevice(const std::string& device) const;
    // The lamps of the operators' own devices after any change: what differs from what was sent.
    void ownLampsChanged(std::vector<TPush>& pushes);
    Call* find(int32_t id);
    Call* findAtDevice(const std::string& device);
    bool isDevice(const std::string& device) const;
    bool isServiceQueue(const std::string& ref) const;
    std::string serviceQueue() const;
    const TSiteQueue* queue(const std::string& refOrName) const;
    void finish(std::vector<TPush>& pushes, Call& c, std::string& toRequester, uint64_t requester);
    void leftAlone(std::vector<TPush>& pushes, int32_t partner, std::string& toRequester, uint64_t requester);
    void toColleague(std::vector<TPush>& pushes, Call& c, const std::string& device, bool answered);
    // The caller camped on the device longest gets it once nothing else is up there.
    void campOnDelivered(std::vector<TPush>& pushes, const std::string& device);
    void later(uint64_t ms, std::function<void(std::vector<TPush>&)> step);
    static uint64_t now();

    TSwitchboardSite site_;
    Schedule schedule_;
    Deliver deliver_;
    mutable std::mutex mutex_;
    std::map<int32_t, Call> calls_;
    std::map<uint64_t, Console> consoles_;
    std::map<std::string, Tally> tallies_; // by the queue the calls came from
    // Of each operator's own device, the state of each call entry its lamp was last sent.
    std::map<std::string, std::map<int32_t, int32_t>> ownLamps_;
    int32_t nextId_ = 5001;
};

} // namespace cdssim
