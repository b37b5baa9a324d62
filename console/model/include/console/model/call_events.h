// The server's call events: each call-information record the agent decodes finds (or makes)
// its TCallObject, copies the event into it, takes in the call's data packets, applies the new
// call status, asks the main window to act through posted messages, and finally adds, refreshes
// or leaves the call's line. See docs/call_events.md for the road of one queued call.
//
// Main thread only; a whole event runs under the call-event lock, which is taken before any
// call-list lock. Packets and texts of an event are the peer's and are taken as plain text.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "console/model/call_objects.h"

struct CTLineEventRecord;

namespace console {

namespace agent {
class TQDXAgent;
}

// Server call statuses (those the call lines test too are named in call_objects.h), call-data
// and cause codes of the call events.
enum class TServerCallStatus : int32_t {
    Alerting = kCallStatusAlerting,
    Connected = kCallStatusConnected,
    Held = kCallStatusHeld,
    Wrapup = 4,
    Expire = 5,
    Finish = 6,
    Information = 7,
    Queued = kCallStatusQueued,
    Accepted = 9,
    Originated = kCallStatusOriginated,
    Proceeding = 11,
    Failed = 12,
    Completion = 13,
    Dialing = kCallStatusDialling,
    CallToneChange = kCallStatusCallToneChange,
};
inline constexpr int32_t kCallDataQueuedFinish = 0x7FFFFFFF;
inline constexpr int32_t kCallDataVoiceOn = 50;
inline constexpr int32_t kCallDataVoiceOff = 51;
inline constexpr int32_t kCauseBusy = 3;
inline constexpr int32_t kCauseKeyConference = 17;
inline constexpr int32_t kCauseRecall = 27;
inline constexpr int32_t kCauseConferenceParty = 38;
inline constexpr int32_t kPacketTypeSystem = 0;
inline constexpr int32_t kQueueTypeACD = 11;
// Completion types of the call-completion request.
inline constexpr int32_t kCompletionTransfer = 1;
inline constexpr int32_t kCompletionCampon = 2;
inline constexpr int32_t kCompletionPark = 3;
inline constexpr int32_t kCompletionExternalPark = 4;
inline constexpr int32_t kCompletionAutoPark = 5;
// The state of the assign-agent-call-state request that connects an accepted call.
inline constexpr int32_t kAssignConnectCall = 2;

struct TCallPacket {
    int32_t Type = 0;
    std::string Label;
    std::string Data;
};

// One call event as the agent published it, with its packets read out.
struct TServerCallEvent {
    int32_t CallIdentifier = 0;
    int32_t CallStatus = 0;
    int32_t CallCategory = 0;
    int32_t CallType = 0;
    int32_t CallOrigin = 0;
    int32_t CallInstance = 0;
    int32_t CallPriority = 0;
    int32_t CallData = 0;
    int32_t CallCause = 0;
    int32_t CallQueuedTime = 0;
    std::string CallCLI, CallDDI, CallCLITag, CallCLIRefData, CallDDITag;
    std::string CallTrunk, CallSourceData, CallDestinationData;
    std::string CallPort;
    std::string CallSourceUnique;      // arrival queue
    std::string CallDestinationUnique; // delivery queue (or the service queue)
    std::string CallLastSystemQueue;
    std::string CallRoutingTag, CallFilterUnique, CallResourceGroup;
    std::string CallInstigationData;
    std::vector<TCallPacket> Packets;
    std::string ClientReference; // this console's own
};

// The event the agent holds now, packets included (they can be read only during the event).
TServerCallEvent GP_ReadServerCallEvent(agent::TQDXAgent& agent);

// The device the operator dialled last (kept by the dial key).
struct TDialledDevice {
    std::string Number;
    bool DoNotDisturb = false;
    int32_t FailedCallID = -1;
};

// The calls that operators parked, held, camped on or transferred through the service queue,
// in the order of their sort key. Owns them.
class TServiceQueueCalls {
public:
    void Add(std::unique_ptr<TCallObject> call);
    TCallObject* Find(int32_t ipCallID) const;
    // Hands the call back; none when it is not here.
    std::unique_ptr<TCallObject> Take(const TCallObject* call);
    // Frees every call, from the last (the clear-down).
    void Clear();
    int Count() const { return static_cast<int>(calls_.size()); }
    TCallObject* Items(int index) const { return calls_.at(static_cast<size_t>(index)).get(); }

private:
    std::vector<std::unique_ptr<TCallObject>> calls_;
};

// The processing of the server's call events and the console-wide call state it keeps.
class TCallEvents {
public:
    TCallEvents() = default;
    TCallEvents(const TCallEvents&) = delete;
    TCallEvents& operator=(const TCallEvents&) = delete;

    // One event, under the call-event lock; exceptions are logged and end the event.
    void ProcessIPCallEvent(const TServerCallEvent& event);
    // One line event of the CT driver at the operator's device (server-based call control off),
    // under the same lock. See docs/call_events.md.
    void ProcessCTCallEvent(const CTLineEventRecord& event);
    // serverSide false: only CTCallID := callID. Else copies the event into the call.
    void UpdateCallObject(TCallObject& call, bool serverSide, int32_t callID, const TServerCallEvent& event);

    // Whoever frees a call tells this first, so that nothing here still points at it.
    void Forget(const TCallObject* call);

    // The consultation pair and the operator's phone.
    TCallObject* HeldConsultationCall = nullptr;     // not owned
    TCallObject* LastBusyConsultationCall = nullptr; // not owned
    bool OperatorPhoneBusy = false;
    bool TransferInProgress = false;
    TDialledDevice* LastDialledDevice = nullptr; // not owned
    // Set when the server confirms the operator's group pick-up.
    bool AnswerConfirmed = false;
    int32_t LastTransferredCallID = -1;
    // A blind transfer is being performed; the call left ready for camp-on after a refused
    // blind transfer to a busy extension (not owned).
    bool BlindTransferActive = false;
    TCallObject* CamponCall = nullptr;

    TServiceQueueCalls ServiceQueueCalls;
    // The hunt devices of kind 5 (voice mail).
    std::set<std::string> VoiceMailDevices;

private:
    struct TEvent;
    void process(TEvent& e);
    bool placeQueuedCall(TEvent& e);
    bool findCall(TEvent& e);
    void processPackets(TEvent& e);
    void completeServiceQueueCall(TEvent& e);
    bool processStatus(TEvent& e);
    void callEnded(TEvent& e);
    void showLine(TCallObject& call);
    void processCT(const CTLineEventRecord& ev);
    void connectedWithHeldConsultation(TCallObject& call);
    void failed(TCallObject& call, int32_t cause, int32_t failedCallID, bool recordFailedID);
    void releaseHeldConsultation(const TCallObject* ended, const char* routine);
    void logMatch(const char* routine, const std::string& label, const TCallObject& call,
                  bool withCampon) const;
    std::string serviceQueueRef() const;
};

// The event that the context's agent holds now, processed by the context's call events.
void GP_ProcessIPCallEvent();
// A line event of the CT driver, processed by the context's call events. The window passes
// only events with a call ID, of the normal or information-change kind.
void GP_ProcessCTCallEvent(const CTLineEventRecord& event);

// Attaches a labelled packet to a call (waiting in a queue when `queueRef` is given). With
// `wait` the loop runs until the server answered the request, at most "Server Requests Time
// Out MS"; false when the request was not sent or its answer did not come in time.
bool GP_AddDataToCall(int32_t callID, int32_t packetType, const std::string& label, const std::string& data,
                      bool wait);
bool GP_AddQueueDataToCall(int32_t callID, int32_t packetType, const std::string& label,
                           const std::string& data, const std::string& queueRef, bool wait);
// Sends the page message (QueueRef empty from the paging window); false with nothing sent
// when there is no message or it has no content.
bool GP_SendXMLMessage(const TXMLMsgPage* msg, const std::string& queueRef, const std::string& receiverExtn,
                       const std::string& receiverGroup, int32_t callID);
// Recalls a sent page message unless a recall is pending or there is no transaction number.
void GP_RetractPageMessage(const std::string& msgTransNo);
// Moves the call to the service queue with the packets a page for it needs. False, with the
// operator told, when there is no service queue, the call is being moved already, a packet was
// not confirmed within "Server Requests Time Out MS", or the move was not sent.
bool GP_ParkForPage(const TXMLMsgPage* msg, const std::string& pageForExt, const std::string& pageForGroup,
                    const std::string& callForName, TCallObject& call, bool autoPark);
// Picks up a call that rings at `device` unless a pick-up is pending.
void GP_GroupPickUpCall(const std::string& device, int32_t callID);
// Binds the park item of the call-control tool bars to the park action the settings choose.
void GP_SetupCallParkType();

// Deletes a packet that the event brought, when the event is one after which it is not needed.
void GP_ClearDownCallData(const TCallObject& call, const std::string& label, const TServerCallEvent& event);
// Posts WM_SHOWXMLMSGFORM for the call when the event alerts or informs and it has a reply.
void GP_DisplayXMLMsgReply(TCallObject& call, const TServerCallEvent& event);

} // namespace console
