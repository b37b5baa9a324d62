// The requests still waiting for the server's answer: one named slot per kind of request,
// holding the invoke ID of the one outstanding request of that kind (0: nothing outstanding),
// and lists of pending IDs (decimal texts) for kinds of which several may be outstanding.
// A sender hands its slot to the agent's request routine, which stores the new ID there; the
// confirmation and failure handlers compare the echoed ID with the slots.
// Main thread only: no lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace console {

class TCallObject;
class TQueuesList;

using TInvokeIDList = std::vector<std::string>;

// The slots with the values Reset gives them.
struct TInvokeIDSlots {
    // Connection and operator state.
    int32_t Login = 0;
    int32_t Logout = 0;
    int32_t AgentReady = 0;
    int32_t AgentNotReady = 0;
    int32_t ServerInformation = 0;
    int32_t ModuleVersion = 0;

    // Queued and server-held calls.
    int32_t AnswerQCall = 0;
    int32_t AnswerNextQCall = 0;
    int32_t AnswerNextQCallID = -1; // server call ID
    int32_t RetrieveServiceQCall = 0;
    int32_t CompleteServiceQCall = 0;
    int32_t CompleteServiceQCallID = -1; // server call ID
    int32_t RetrieveLastXferCall = 0;
    int32_t MoveCall = 0;
    int32_t ParkCall = 0;
    TCallObject* MoveCallObject = nullptr; // not owned
    std::string MoveCallReason;
    int32_t BlindTransfer = 0;
    std::string BlindTransferReason;
    int32_t RouteCall = 0;
    int32_t DeallocateCall = 0;
    int32_t DeleteQueuedDataCall = 0;
    int32_t GroupPickupCall = 0;
    int32_t AttachDataPacket = 0;
    int32_t DeleteDataPacket = 0;
    int32_t AssignCallState = 0;

    // Server-based call control on the operator's own device.
    int32_t AnswerCall = 0;
    int32_t ClearCall = 0;
    int32_t RetrieveCall = 0;
    int32_t MakeCall = 0;
    int32_t DirectTransfer = 0;
    int32_t ConsultationTransfer = 0;
    int32_t ConferenceCall = 0;
    int32_t AlternateCall = 0;
    int32_t RecordCall = 0;
    int32_t ConferenceTransfer = 0;
    int32_t GenerateDigit = 0;
    int32_t DialFAC = 0;
    int32_t DialCMC = 0;
    int32_t CallControlCallID = -1; // server call ID

    // Directory, speed dials, paging and presence written by the operator.
    int32_t AddContact = 0;
    int32_t DeleteContact = 0;
    int32_t ContactInfoUpdate = 0;
    TInvokeIDList AmendContactNumbers;
    TInvokeIDList AddContactNumbers;
    TInvokeIDList DeleteContactNumbers;
    TInvokeIDList ContactItemUpdates;
    TInvokeIDList ContactStatusUpdates;
    int32_t AmendSpeedDial = 0;
    int32_t DeleteSpeedDial = 0;
    int32_t SendPageMessage = 0;
    std::string LastPageMessageRef;
    int32_t RecallPageMessage = 0;
    int32_t QueueEmergencyStatus = 0;

    // Configuration requests.
    int32_t Queues = 0;
    int32_t FilterItems = 0;
    int32_t HuntDevices = 0;
    int32_t ContactDetails = 0;
    int32_t ContactDetailsReRead = 0;
    int32_t ContactInfo = 0;
    int32_t ContactInfoReRead = 0;
    int32_t DirGroupDetails = 0;
    int32_t DirGroupNumbers = 0;
    int32_t DirGroupAllocations = 0;
    int32_t ContactNumbersInt = 0;
    int32_t ContactNumbersExt = 0;
    int32_t EnvironmentProperties = 0;
    int32_t ContactProperties = 0;
    int32_t ContactItems = 0;
    int32_t DirectoryRegions = 0;
    int32_t ExtSourceDetails = 0;
    int32_t ExtSourceMappings = 0;
    int32_t NotesKeywords = 0;
    int32_t SpeedDials = 0;
    int32_t MessageGroups = 0;
    int32_t ExchMeetings = 0;
    int32_t ExchProfileMeetings = 0;
    int32_t ExchProfiles = 0;
    int32_t PresenceStatus = 0;
    int32_t ContactStatus = 0;
    TInvokeIDList ContactNumberReReads;
    TInvokeIDList ContactItemReReads;
    TInvokeIDList ExchProfileReReads;
    TInvokeIDList ExchMeetingReReads;
    TInvokeIDList ExchProfileMeetingReReads;
    TInvokeIDList ContactStatusReReads;
    TInvokeIDList DirGroupNumberReReads;
};

class TInvokeIDs : public TInvokeIDSlots {
public:
    TInvokeIDs() { Reset(); }
    virtual ~TInvokeIDs() = default;
    TInvokeIDs(const TInvokeIDs&) = delete;
    TInvokeIDs& operator=(const TInvokeIDs&) = delete;

    // Every slot 0, the call IDs -1, the call reference none, the texts empty, the lists empty.
    void Reset();

    // Appends the ID's decimal text.
    static void AddPending(TInvokeIDList& list, int32_t invokeID);
    // Removes the first entry equal to the ID's decimal text; false when there is none.
    static bool TakePending(TInvokeIDList& list, int32_t invokeID);

    // The answer time-out: a pending answer-next lets its call be answered again (looked up
    // among all waiting calls of `queues`) and is cleared with its call ID; a pending answer is
    // cleared. Each step is logged.
    void AnswerRequestsTimedOut(TQueuesList* queues);

    // The names the window's code knows these slots by.
    int32_t& AnswerCallInvoke() { return AnswerCall; }
    int32_t& ClearCallInvoke() { return ClearCall; }
    int32_t& RetrieveCallInvoke() { return RetrieveCall; }
    int32_t& DeallocateCallInvoke() { return DeallocateCall; }
    int32_t& DeleteQueuedDataCallInvoke() { return DeleteQueuedDataCall; }
    int32_t& DirectTransferInvoke() { return DirectTransfer; }
    int32_t& AlternateCallInvoke() { return AlternateCall; }
    int32_t& ConferenceCallInvoke() { return ConferenceCall; }
    int32_t& ConferenceTransferInvoke() { return ConferenceTransfer; }
    int32_t& RecordCallInvoke() { return RecordCall; }
    int32_t& DialFACInvoke() { return DialFAC; }
    int32_t& DialCMCInvoke() { return DialCMC; }
    int32_t& AssignCallStateInvoke() { return AssignCallState; }
    int32_t& CallCompletionInvoke() { return CompleteServiceQCall; }
    int32_t& CallCompletionCallID() { return CompleteServiceQCallID; }
    int32_t& RetrieveSQCall() { return RetrieveServiceQCall; }
    int32_t& NotReady() { return AgentNotReady; }
    int32_t& AmendSpeedDialsInvoke() { return AmendSpeedDial; }
    std::string& LastPageMsgTransNo() { return LastPageMessageRef; }
    TCallObject*& MoveCallObj() { return MoveCallObject; }
    TInvokeIDList& ContactItemInvokes() { return ContactItemUpdates; }
};

// The current context's pending request IDs, made on first use. Main thread only.
TInvokeIDs& consoleInvokeIDs();

} // namespace console
