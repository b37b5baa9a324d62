/*
 * Applies the server's call events to the console's call objects, and sends the requests that tag,
 * park, page, recall or pick up a call. GP_ProcessIPCallEvent copies the current event out of the
 * agent for TCallEvents, which under one lock finds or creates the call, updates its fields, reads
 * its data packets, completes a service queue hand-over, acts on the status and refreshes the
 * display line. Each step reads what the earlier ones stored, so their order matters. Calls sit in
 * the service queue, a distributed queue or the live list, while shared state keeps plain pointers
 * to them, so Forget has to run before a call is freed.
 */
#include "console/model/call_events.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <exception>
#include <functional>

#include "console/agent/qdx_agent.h"
#include "console/model/app_timer.h"
#include "console/model/call_display.h"
#include "console/model/call_lists.h"
#include "console/model/call_matching_list.h"
#include "console/model/call_model_links.h"
#include "console/model/call_prompts.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/dialog_services.h"
#include "console/model/directory_contacts.h"
#include "console/model/directory_views.h"
#include "console/model/invoke_ids.h"
#include "console/model/message_boxes.h"
#include "console/model/operator_object.h"
#include "console/model/paging.h"
#include "console/model/park_devices.h"
#include "console/model/queue_list.h"
#include "console/model/server_events.h"
#include "console/model/server_queues.h"
#include "console/model/settings.h"
#include "console/model/window_services.h"
#include "console/names/code_names.h"
#include "platform/loop.h"

namespace console {

namespace {

using S = TServerCallStatus;

constexpr const char* kRoutine = "GP_ProcessIPCallEvent";

// Status codes arrive as plain integers, so a code that S does not name simply compares unequal;
// processStatus sends such a code to its default case.
bool is(int32_t status, S s) {
    return status == static_cast<int32_t>(s);
}

// Another operator who is logged in and available.
bool colleagueReady(const std::string& reference) {
    // An unknown reference counts as not ready, the same as a colleague who is logged out or
    // unavailable.
    const TColleague* colleague = FindColleague(reference);
    return colleague && colleague->AgentState == QDXACS_READY;
}

TConsoleContext& context() {
    return consoleContext();
}

// Returns the context's own pointer by reference, and it can still be null. The code that loops
// over the queues or searches them tests it first.
std::unique_ptr<TQueuesList>& queues() {
    return context().G_QueuesList;
}

// Null until findCall creates the list on first need, so code that may run before that point has
// to test it.
std::unique_ptr<TCallMatchingList>& liveCallList() {
    return context().G_CallMatchingList;
}

const TRegistryObject& settings() {
    return consoleSettings();
}

// Without a console window the English text itself is returned, so comparisons and messages still
// work, just untranslated.
std::string text(const char* english) {
    ConsoleWindow* w = consoleWindow();
    return w ? w->ConsoleText(english) : std::string(english);
}

// A message can carry two kinds of object: `owned` travels with the message and belongs to it,
// while `object` is a plain pointer whose target stays with its present owner. Without a window
// nothing is posted and `owned` is destroyed when this returns.
void post(WindowMessage message, int64_t wParam, int64_t lParam, std::unique_ptr<TObject> owned = nullptr,
          TObject* object = nullptr) {
    if (ConsoleWindow* w = consoleWindow())
        w->PostMessage({message, wParam, lParam, std::move(owned), object});
}

std::string yesNo(bool flag) {
    return GP_GetStrFromBool(flag);
}

// Turns the GP_Get... functions, which write a name into an output string, into something usable
// inside an expression. The function is a template argument, as in named<GP_GetCallStatus>(code).
template <void (*Name)(int32_t, std::string&)> std::string named(int32_t code) {
    std::string out;
    Name(code, out);
    return out;
}

// A request through the agent; "not connected" without one.
int32_t request(const std::function<int32_t(agent::TQDXAgent&)>& send) {
    // `send` runs at once and on this thread of control, so lambdas passed in may capture locals
    // by reference. Callers compare the result with kSent and need no separate test for a missing
    // agent.
    agent::TQDXAgent* agent = context().G_OperatorOBJ;
    return agent ? send(*agent) : agent::kNotConnected;
}

std::string ids(const TCallObject& call) {
    return std::to_string(call.CTCallID);
}

// Asks the server to remove one system packet from a call that is not addressed through a queue.
// The result is only logged: a failed delete leaves the packet in place, and the caller carries
// on.
void deleteDataPacket(const char* routine, int32_t callID, const std::string& label) {
    GP_LogFields(
        {routine, "QDXDeleteDataPacket(" + std::to_string(callID) + ",PACKET_TYPE_SYSTEM," + label + ")"});
    int32_t& slot = consoleInvokeIDs().DeleteDataPacket;
    const int32_t rc =
        request([&](agent::TQDXAgent& a) { return a.QDXDeleteDataPacket(slot, callID, 0, label); });
    GP_LogFields({routine, "QDXDeleteDataPacket - " + ReturnCodeName(rc), "Invoke: " + std::to_string(slot)});
}

// The same removal for a call waiting in a queue, which the server finds by queue reference and
// call ID together. The caller supplies the first log line because its wording differs between the
// two users of this function.
void queuedDeleteDataPacket(const char* routine, std::initializer_list<std::string_view> head,
                            const std::string& queueRef, int32_t callID, const std::string& label) {
    GP_LogFields(head);
    int32_t& slot = consoleInvokeIDs().DeleteDataPacket;
    const int32_t rc = request([&](agent::TQDXAgent& a) {
        return a.QDXQueuedCallDeleteDataPacket(slot, queueRef, callID, 0, label);
    });
    GP_LogFields({routine, "QDXDeleteDataPacket - " + ReturnCodeName(rc), "Invoke: " + std::to_string(slot)});
}

// Waits, running the loop, until the slot is cleared by the server's answer, at most "Server
// Requests Time Out MS".
bool waitForAnswer(const char* routine, const int32_t& slot) {
    // A setting of zero or less falls back to 15000 ms: 3000 waits up to three seconds, 0 waits up
    // to fifteen. The loop keeps serving while this waits, so other work, including further
    // events, can run before it returns.
    const int32_t bound = settings().ServerRequestsTimeOutMS;
    const bool answered = platform::EventLoop::waitServing(
        [&slot] { return slot == 0; }, std::chrono::milliseconds(bound > 0 ? bound : 15000));
    if (!answered)
        GP_LogFields({routine, "No answer from the server", "Invoke: " + std::to_string(slot)});
    return answered;
}

// Accepts the text only when the whole of it is a decimal number that fits 32 bits. "12" gives 12,
// while "12x", "", and "3000000000" give `otherwise`; stoll throws on the empty text and the catch
// turns that into the fallback.
int32_t toInt(const std::string& data, int32_t otherwise) {
    try {
        size_t used = 0;
        const long long v = std::stoll(data, &used, 10);
        // `used` is the count of characters stoll consumed. For "12x" it is 2 against a size of 3,
        // which exposes the trailing text that stoll would otherwise ignore.
        if (used != data.size() || v < INT32_MIN || v > INT32_MAX)
            return otherwise;
        return static_cast<int32_t>(v);
    } catch (const std::exception&) {
        return otherwise;
    }
}

// The comparison is with the translated word, so the first line must hold exactly that word in the
// console's language, apart from surrounding blanks. "URGENT please" is not urgent.
bool urgent(const std::string& data) {
    return GP_Trim(data) == text("URGENT");
}

// Created on the first packet that needs it, so a null PageMessage means that no page field was
// ever taken in. The call owns the object.
TXMLMsgPage& pageMessage(TCallObject& call) {
    if (!call.PageMessage)
        call.PageMessage = std::make_unique<TXMLMsgPage>();
    return *call.PageMessage;
}

// Created on demand as well. GP_DisplayXMLMsgReply and the page error handling rely on null
// meaning that there is no reply.
TXMLMsgResponse& pageReply(TCallObject& call) {
    if (!call.PageReply)
        call.PageReply = std::make_unique<TXMLMsgResponse>();
    return *call.PageReply;
}

// The fields of the page message and of the page reply that a packet sets: a text, or a
// number (`otherwise` when the data is not one; empty data changes nothing). Line 1 also
// decides the urgent flag.
template <class Msg> struct TPacketField {
    const char* label;
    std::string Msg::*text;
    int32_t Msg::*number;
    int32_t otherwise;
};

// In every row exactly one of the two member pointers is set, and setField uses that to choose
// between text and number. A new row has to keep to this, since a row with neither would
// dereference a null member pointer.
const TPacketField<TXMLMsgPage> kMessageFields[] = {
    {"Console_PageMsg1", &TXMLMsgPage::MsgLine1, nullptr, 0},
    {"Console_PageMsg2", &TXMLMsgPage::MsgLine2, nullptr, 0},
    {"Console_PageMsg3", &TXMLMsgPage::MsgLine3, nullptr, 0},
    {"Console_PageMsg4", &TXMLMsgPage::MsgLine4, nullptr, 0},
    {"Console_PageClientData", &TXMLMsgPage::ClientData, nullptr, 0},
    {"Console_PageMsgRef", &TXMLMsgPage::ItemRef, nullptr, 0},
    {"Console_PageMsgPriority", nullptr, &TXMLMsgPage::Priority, -1},
    {"Console_PageMsgTimeout", nullptr, &TXMLMsgPage::TimeOut, -1},
};

// These labels share no entry with kMessageFields, so the order in which processPackets searches
// the two tables makes no difference.
const TPacketField<TXMLMsgResponse> kReplyFields[] = {
    {"XML_MsgLine1", &TXMLMsgResponse::MsgLine1, nullptr, 0},
    {"XML_MsgLine2", &TXMLMsgResponse::MsgLine2, nullptr, 0},
    {"XML_MsgLine3", &TXMLMsgResponse::MsgLine3, nullptr, 0},
    {"XML_MsgLine4", &TXMLMsgResponse::MsgLine4, nullptr, 0},
    {"XML_ClientData", &TXMLMsgResponse::ClientData, nullptr, 0},
    {"XML_ItemUnique", &TXMLMsgResponse::ItemRef, nullptr, 0},
    {"XML_OriginalSender", &TXMLMsgResponse::OriginalSender, nullptr, 0},
    {"XML_SenderName", &TXMLMsgResponse::SenderName, nullptr, 0},
    {"XML_SenderExtn", &TXMLMsgResponse::SenderExtn, nullptr, 0},
    {"XML_ReplyType", &TXMLMsgResponse::ReplyType, nullptr, 0},
    {"XML_ReplyText", &TXMLMsgResponse::ReplyText, nullptr, 0},
    {"XML_ReasonText", &TXMLMsgResponse::ReasonText, nullptr, 0},
    {"XML_TransactionRef", nullptr, &TXMLMsgResponse::ReplyID, 0},
    {"XML_Timeout", nullptr, &TXMLMsgResponse::TimeOut, -1},
    {"XML_Priority", nullptr, &TXMLMsgResponse::Priority, -1},
};

// The match is exact and case-sensitive. Null means the label belongs to no table field, and
// processPackets then goes on to its own chain of labels.
template <class Msg, size_t N>
const TPacketField<Msg>* findField(const TPacketField<Msg> (&fields)[N], const std::string& label) {
    for (const TPacketField<Msg>& field : fields)
        if (label == field.label)
            return &field;
    return nullptr;
}

template <class Msg> void setField(Msg& msg, const TPacketField<Msg>& field, const std::string& data) {
    // Text fields take the data as it is, so an empty packet clears the text. Number fields keep
    // their old value on empty data.
    if (field.text != nullptr) {
        msg.*field.text = data;
        // The cast lets one test serve both message types: the page's MsgLine1 pointer is
        // converted to the type being filled. The flag follows the latest first line, so a later
        // line without the word turns it off again.
        if (field.text == static_cast<std::string Msg::*>(&TXMLMsgPage::MsgLine1))
            msg.Urgent = urgent(data);
    } else if (!data.empty()) {
        // For Console_PageMsgPriority "3" stores 3 and "high" stores -1; for XML_TransactionRef a
        // text that is no number stores 0.
        msg.*field.number = toInt(data, field.otherwise);
    }
}

bool hasQueueNamed(const std::string& name) {
    // No queue list means no queue is known, so placeQueuedCall then treats the call's last system
    // queue as foreign to this console.
    if (!queues())
        return false;
    for (int i = 0; i < queues()->Count(); ++i)
        if (queues()->Queue(i)->Name == name)
            return true;
    return false;
}

// The distributed queue whose list holds the call.
TQueueObject* queueOf(const TCallObject* call) {
    if (!queues())
        return nullptr;
    // Searches by object identity, not by call ID, so the answer is the queue that really holds
    // this object even when another queue has a call with an equal ID.
    for (int i = 0; i < queues()->Count(); ++i)
        if (TQueueObject* queue = queues()->Queue(i); queue->Calls.IndexOf(call) >= 0)
            return queue;
    return nullptr;
}

// The queued-calls list shows the call's queue: the queue list box selects it or "All Queues".
bool queueShown(const TCallObject& call) {
    ConsoleWindow* w = consoleWindow();
    if (w == nullptr)
        return false;
    // An empty selection shows no queue at all. With "Q1" selected a call for "Q1" is shown and
    // one for "Q2" is not; with the translated "All Queues" text both are.
    const std::string shown = w->ShownQueue();
    return !shown.empty() && (shown == call.DeliveryQueueRef || shown == text(kAllQueuesText));
}

// The internal directory's line of a plain number, or none.
const TDisplayObject* internalLineOf(const std::string& number) {
    const TDirectoryViews* views = context().G_DirectoryViews.get();
    if (!views)
        return nullptr;
    const TCustomSearchList& index = views->InternalView.NumberIndex;
    // IndexOf gives a negative index when the number is not listed. The returned line still
    // belongs to the directory view and must not be freed or kept for long.
    const int at = index.IndexOf(number);
    return at < 0 ? nullptr : index.ObjectAs<TDisplayObject>(at);
}

} // namespace

// ---- the event -------------------------------------------------------------------------------

TServerCallEvent GP_ReadServerCallEvent(agent::TQDXAgent& agent) {
    // The event is copied field by field so that the processing works on a fixed snapshot and does
    // not read the agent's parameters again while it sends requests through that same agent.
    const auto& p = agent.P();
    TServerCallEvent e;
    e.CallIdentifier = p.CallIdentifier;
    e.CallStatus = p.CallStatus;
    e.CallCategory = p.CallCategory;
    e.CallType = p.CallType;
    e.CallOrigin = p.CallOrigin;
    e.CallInstance = p.CallInstance;
    e.CallPriority = p.CallPriority;
    e.CallData = p.CallData;
    e.CallCause = p.CallCause;
    e.CallQueuedTime = p.CallQueuedTime;
    e.CallCLI = p.CallCLI;
    e.CallDDI = p.CallDDI;
    e.CallCLITag = p.CallCLITag;
    e.CallCLIRefData = p.CallCLIRefData;
    e.CallDDITag = p.CallDDITag;
    e.CallTrunk = p.CallTrunk;
    e.CallSourceData = p.CallSourceData;
    e.CallDestinationData = p.CallDestinationData;
    e.CallPort = p.CallPort;
    e.CallSourceUnique = p.CallSourceUnique;
    e.CallDestinationUnique = p.CallDestinationUnique;
    e.CallLastSystemQueue = p.CallLastSystemQueue;
    e.CallRoutingTag = p.CallRoutingTag;
    e.CallFilterUnique = p.CallFilterUnique;
    e.CallResourceGroup = p.CallResourceGroup;
    e.CallInstigationData = p.CallInstigationData;
    e.ClientReference = p.ClientReference;
    TCallPacket packet;
    // Fetching goes on until GetCallPacket returns something other than 0, so the packets are kept
    // in the order delivered. processPackets depends on that order in places.
    while (agent.GetCallPacket(packet.Type, packet.Label, packet.Data) == 0)
        e.Packets.push_back(packet);
    return e;
}

void GP_ProcessIPCallEvent() {
    TConsoleContext& c = context();
    // Without an agent there is no event to read, so the call does nothing.
    if (c.G_OperatorOBJ == nullptr)
        return;
    // The event state is created with the first event and then kept in the context, because fields
    // such as HeldConsultationCall and LastTransferredCallID have to survive from one event to the
    // next.
    if (!c.CallEvents)
        c.CallEvents = std::make_unique<TCallEvents>();
    c.CallEvents->ProcessIPCallEvent(GP_ReadServerCallEvent(*c.G_OperatorOBJ));
}

// ---- the service queue -----------------------------------------------------------------------

void TServiceQueueCalls::Add(std::unique_ptr<TCallObject> call) {
    // The list is kept in sort order at insertion; nothing here sorts it again later. A change to
    // a stored call that alters its sort order therefore does not move it.
    const int at = SortedInsertIndex(call->GetSortOrder(), Count(), [this](int i) {
        return calls_[static_cast<size_t>(i)]->GetSortOrder();
    });
    // A negative index means the call goes at the end. An index of 1 in a list of three puts it
    // between the first and the second.
    calls_.insert(at < 0 ? calls_.end() : calls_.begin() + at, std::move(call));
}

// The list keeps ownership; the pointer is good until the call is taken out or the list is
// cleared.
TCallObject* TServiceQueueCalls::Find(int32_t ipCallID) const {
    for (const auto& call : calls_)
        if (call->IPCallID == ipCallID)
            return call.get();
    return nullptr;
}

// Moves ownership to the caller and closes the gap. Null means the call was not in the list, which
// callEnded uses to recognise a call that findCall has already taken out.
std::unique_ptr<TCallObject> TServiceQueueCalls::Take(const TCallObject* call) {
    auto it = std::find_if(calls_.begin(), calls_.end(), [call](const auto& c) { return c.get() == call; });
    if (it == calls_.end())
        return nullptr;
    std::unique_ptr<TCallObject> taken = std::move(*it);
    calls_.erase(it);
    return taken;
}

void TServiceQueueCalls::Clear() {
    // Frees the calls one by one from the back, so no remaining element has to be shifted.
    while (!calls_.empty())
        calls_.pop_back();
}

// ---- data packets, page replies, park devices --------------------------------------------------

bool GP_AddDataToCall(int32_t callID, int32_t packetType, const std::string& label, const std::string& data,
                      bool wait) {
    // With `wait`, true means the server answered in time; without it, true means only that the
    // request was sent. A caller whose next step needs the packet to be in place has to wait.
    try {
        GP_LogFields({"GP_AddDataToCall", "QDXAttachDataPacket(" + std::to_string(callID) + "," +
                                              std::to_string(packetType) + "," + label + "," + data + ")"});
        int32_t& slot = consoleInvokeIDs().AttachDataPacket;
        const int32_t rc = request([&](agent::TQDXAgent& a) {
            return a.QDXAttachDataPacket(slot, callID, packetType, label, data);
        });
        GP_LogFields({"GP_AddDataToCall", "QDXAttachDataPacket - " + ReturnCodeName(rc),
                      "Invoke: " + std::to_string(slot)});
        // A request that was not sent gets no answer, so waiting for one would just use up the
        // whole time limit.
        if (rc != agent::kSent)
            return false;
        return !wait || waitForAnswer("GP_AddDataToCall", slot);
    } catch (const std::exception& e) {
        EXCEPTION("GP_AddDataToCall", e.what());
        return false;
    }
}

bool GP_AddQueueDataToCall(int32_t callID, int32_t packetType, const std::string& label,
                           const std::string& data, const std::string& queueRef, bool wait) {
    // The variant for a call waiting in a queue. It uses the same AttachDataPacket slot as
    // GP_AddDataToCall, so both kinds of attach request share one place for their invoke ID.
    try {
        GP_LogFields({"GP_AddQueueDataToCall", "QDXQueuedCallAttachDataPacket(" + queueRef + "," +
                                                   std::to_string(callID) + "," + std::to_string(packetType) +
                                                   "," + label + "," + data + ")"});
        int32_t& slot = consoleInvokeIDs().AttachDataPacket;
        const int32_t rc = request([&](agent::TQDXAgent& a) {
            return a.QDXQueuedCallAttachDataPacket(slot, queueRef, callID, packetType, label, data);
        });
        GP_LogFields({"GP_AddQueueDataToCall", "QDXQueuedCallAttachDataPacket - " + ReturnCodeName(rc),
                      "Invoke: " + std::to_string(slot)});
        if (rc != agent::kSent)
            return false;
        return !wait || waitForAnswer("GP_AddQueueDataToCall", slot);
    } catch (const std::exception& e) {
        EXCEPTION("GP_AddQueueDataToCall", e.what());
        return false;
    }
}

void GP_ClearDownCallData(const TCallObject& call, const std::string& label, const TServerCallEvent& e) {
    try {
        // Removes a packet only at points where its data has done its work. Three cases are
        // deleted by call ID, a queued call outside the service queue is deleted through its
        // queue, and in every other state the packet stays with the call for a later event.
        const bool alertingInbound = is(e.CallStatus, S::Alerting) && e.CallType == 1;
        const bool information = is(e.CallStatus, S::Information);
        // The second case needs call.DataAddedBy to equal this client's reference, so
        // Console_DataAddedBy must already have been stored from an earlier packet or event.
        // Otherwise an Information event of this kind deletes nothing.
        if (alertingInbound ||
            (information && e.CallInstance == 1 && e.CallType == 1 &&
             call.DataAddedBy == e.ClientReference) ||
            (information && e.CallInstance == 2 && e.CallType == 2)) {
            // A call that is not waiting in a queue is addressed by its server ID alone.
            deleteDataPacket("GP_ClearDownCallData", call.IPCallID, label);
        } else if (is(e.CallStatus, S::Queued) && !call.ServiceQCall) {
            queuedDeleteDataPacket("GP_ClearDownCallData",
                                   {"GP_ClearDownCallData",
                                    "QDXQueuedCallDeleteDataPacket(" + e.CallDestinationUnique + "," +
                                        std::to_string(call.IPCallID) + ",PACKET_TYPE_SYSTEM," + label + ")"},
                                   e.CallDestinationUnique, call.IPCallID, label);
        }
    } catch (const std::exception& ex) {
        EXCEPTION("GP_ClearDownCallData", ex.what());
    }
}

bool GP_SendXMLMessage(const TXMLMsgPage* msg, const std::string& queueRef, const std::string& receiverExtn,
                       const std::string& receiverGroup, int32_t callID) {
    constexpr const char* kName = "GP_SendXMLMessage";
    try {
        // Returns true only when the request went out. A missing message and one without content
        // are both refused before the agent is asked.
        if (msg == nullptr) {
            GP_LogFields({kName, "No Page Message Object"});
            return false;
        }
        if (!msg->HasContent()) {
            GP_LogFields({kName, "No Page Message"});
            return false;
        }
        GP_LogFields({kName, "SendXMLMessage(" + msg->ItemRef + "," + queueRef + "," +
                                 std::to_string(callID) + "," + msg->MsgLine1 + "," + msg->MsgLine2 + "," +
                                 msg->MsgLine3 + "," + msg->MsgLine4 + "," + receiverExtn + "," +
                                 receiverGroup + "," + yesNo(msg->Urgent) + ",-1,-1," + msg->ClientData +
                                 ")"});
        int32_t& slot = consoleInvokeIDs().SendPageMessage;
        const int32_t rc = request([&](agent::TQDXAgent& a) {
            return a.SendXMLMessage(slot, msg->ItemRef, queueRef, callID, msg->MsgLine1, msg->MsgLine2,
                                    msg->MsgLine3, msg->MsgLine4, receiverExtn, receiverGroup,
                                    msg->Urgent ? 1 : 0, -1, -1, msg->ClientData);
        });
        GP_LogFields({kName, "SendXMLMessage - " + ReturnCodeName(rc), "Invoke: " + std::to_string(slot)});
        return rc == agent::kSent;
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
        return false;
    }
}

void GP_RetractPageMessage(const std::string& msgTransNo) {
    constexpr const char* kName = "GP_RetractPageMessage";
    try {
        int32_t& slot = consoleInvokeIDs().RecallPageMessage;
        // A non-zero slot marks a recall that is still unanswered. Refusing a second one keeps its
        // invoke ID from being overwritten, which would leave the first answer without a match.
        if (slot != 0) {
            GP_LogFields({kName, "Already retracting a message", "TransNo:" + std::to_string(slot),
                          "MsgTransNo:" + msgTransNo});
            return;
        }
        if (msgTransNo.empty()) {
            GP_LogFields({kName, "No message transaction number"});
            return;
        }
        GP_LogFields({kName, "G_OperatorOBJ.RecallXMLMessage(" + msgTransNo + ")"});
        const int32_t rc = request([&](agent::TQDXAgent& a) { return a.RecallXMLMessage(slot, msgTransNo); });
        GP_LogFields({kName, "G_OperatorOBJ.RecallXMLMessage - " + ReturnCodeName(rc),
                      "Invoke: " + std::to_string(slot)});
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

bool GP_ParkForPage(const TXMLMsgPage* msg, const std::string& pageForExt, const std::string& pageForGroup,
                    const std::string& callForName, TCallObject& call, bool autoPark) {
    constexpr const char* kName = "GP_ParkForPage";
    try {
        // The service queue is where the parked call waits, so nothing is changed on the call
        // until it is known that one exists.
        const std::string serviceQueue = ServiceQueueRef();
        if (serviceQueue.empty()) {
            GP_LogFields({kName, "No Service Queues"});
            return false;
        }
        // GP_AddDataToCall below serves the event loop while it waits, so the user can trigger
        // this again for the same call. The flag turns that second attempt away, and it has to be
        // set before the first wait.
        if (call.MovingCall) {
            GP_LogFields({kName, "Already Moving Call"});
            return false;
        }
        call.MovingCall = true;
        const int32_t id = call.IPCallID;
        // A completed marker left from an earlier hand-over would make processPackets set
        // ServiceQCompletionSent, and the new hand-over would then never be completed.
        deleteDataPacket(kName, id, "Console_ServiceQCallCompleted");
        TInvokeIDs& slots = consoleInvokeIDs();
        // This text also becomes the Console_CallReason packet, and completeServiceQueueCall picks
        // the completion type by it, so the spelling has to match there.
        slots.MoveCallReason = autoPark ? "AutoPark" : "Page";
        const std::string failure =
            text(autoPark ? "Unable to send call to destination." : "Unable to park the call");
        GP_LogFields({kName, "Add data to call"});
        // Each packet waits for the server's answer; one that is not confirmed in time ends the
        // move, so that the call never reaches the service queue without its page.
        std::vector<std::pair<std::string, std::string>> packets = {
            {"Console_DataAddedBy", GP_OwnClientReference()}};
        // The packet list already starts with Console_DataAddedBy, and the rest are added behind
        // it, because GP_ClearDownCallData needs that reference before it can decide about the
        // others. Empty values are left out unless `always` is set.
        auto add = [&packets](const char* label, const std::string& data, bool always = false) {
            if (always || !data.empty())
                packets.emplace_back(label, data);
        };
        add("Console_PageForExt", pageForExt);
        add("Console_PageForGroup", pageForGroup);
        add("Console_CallForName", callForName);
        if (msg != nullptr) {
            add("Console_PageMsgPriority", std::to_string(msg->Priority), true);
            add("Console_PageMsgTimeout", std::to_string(msg->TimeOut), true);
            add("Console_PageMsgRef", msg->ItemRef);
            add("Console_PageMsg1", msg->MsgLine1);
            add("Console_PageMsg2", msg->MsgLine2);
            add("Console_PageMsg3", msg->MsgLine3);
            add("Console_PageMsg4", msg->MsgLine4);
            add("Console_PageClientData", msg->ClientData);
        }
        add("Console_CallReason", slots.MoveCallReason, true);
        if (!autoPark)
            add("Console_VMPrefix", settings().VoicemailPrefix, true);
        bool sent = true;
        // The assignment inside the condition keeps the last result: if the third packet fails,
        // `sent` is false, the remaining ones are not tried and the move below is skipped.
        for (const auto& [label, data] : packets)
            if (!(sent = GP_AddDataToCall(id, 0, label, data, true)))
                break;
        if (sent) {
            // A plain pointer to the call. Forget and callEnded reset it when the call goes away,
            // so that the answer to the move never meets a freed object.
            slots.MoveCallObject = &call;
            call.ServiceQCall = true;
            call.MinimiseOnClear = true;
            GP_LogFields({kName, "G_OperatorOBJ.QDXRequestMoveCall(" + std::to_string(id) + "," +
                                     serviceQueue + "," + call.ResourceGroup + ")"});
            int32_t& slot = slots.MoveCall;
            const int32_t rc = request([&](agent::TQDXAgent& a) {
                return a.QDXRequestMoveCall(slot, id, serviceQueue, call.ResourceGroup);
            });
            GP_LogFields({kName, "G_OperatorOBJ.QDXRequestMoveCall - " + ReturnCodeName(rc),
                          "Invoke: " + std::to_string(slot)});
            sent = rc == agent::kSent;
        }
        // Reached with `sent` false either because a packet was not confirmed or because the move
        // request itself was not sent; the user sees the same message for both.
        if (!sent)
            if (ConsoleMessageBoxes* boxes = consoleServices().messageBoxes)
                boxes->ShowInformation(failure, mbOK);
        call.ServiceQCall = false;
        call.MovingCall = false;
        return sent;
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
        // The flag has to be dropped on this path too, otherwise the call could never be parked
        // again.
        call.MovingCall = false;
        return false;
    }
}

void GP_GroupPickUpCall(const std::string& device, int32_t callID) {
    constexpr const char* kName = "GP_GroupPickUpCall";
    try {
        int32_t& slot = consoleInvokeIDs().GroupPickupCall;
        // Only one pickup may be outstanding. A second request while the slot is still set is
        // logged and dropped, not queued.
        if (slot != 0) {
            GP_LogFields({kName, "Already answering a call", "TransNo:" + std::to_string(slot),
                          "Device:" + device, "CallID:" + std::to_string(callID)});
            return;
        }
        GP_LogFields({kName, "QDXDevicePickupCall(" + device + "," + std::to_string(callID) + ")"});
        const int32_t rc =
            request([&](agent::TQDXAgent& a) { return a.QDXDevicePickupCall(slot, device, callID); });
        GP_LogFields(
            {kName, "QDXDevicePickupCall - " + ReturnCodeName(rc), "Invoke: " + std::to_string(slot)});
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

void GP_SetupCallParkType() {
    constexpr const char* kName = "GP_SetupCallParkType";
    try {
        const TRegistryObject& s = settings();
        if (!s.AllowCallParking)
            return;
        // The two park actions swap places: with OneKeyPersonalCallPark on, what is bound to
        // CallControlParkAction moves to PersonalCallParkAction, and with it off the move goes the
        // other way. Calling this again after the setting changes therefore undoes the earlier
        // binding.
        const bool personal = s.OneKeyPersonalCallPark;
        const WindowAction from =
            personal ? WindowAction::CallControlParkAction : WindowAction::PersonalCallParkAction;
        const WindowAction to =
            personal ? WindowAction::PersonalCallParkAction : WindowAction::CallControlParkAction;
        const std::string what = personal ? "One Key Personal Call Park" : "Default Call Park";
        GP_LogFields({kName, what});
        if (ConsoleWindow* w = consoleWindow(); w && w->RebindParkAction(from, to))
            GP_LogFields({kName, what + " - SUCCESS"});
        // The dialog is rebound only if it exists at this moment, and it is told just the target
        // action.
        if (ConsoleDialogs* dialogs = consoleServices().dialogs;
            dialogs && dialogs->DialogExists(ConsoleDialog::PresenceSetWarningForm)) {
            dialogs->RebindParkAction(ConsoleDialog::PresenceSetWarningForm, to);
            GP_LogFields({kName, "G_PresenceSetWarningForm", what + " - SUCCESS"});
        }
        callModelLinks().SetupToolButtonState();
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

void GP_DisplayXMLMsgReply(TCallObject& call, const TServerCallEvent& e) {
    if (!(is(e.CallStatus, S::Alerting) || is(e.CallStatus, S::Information)))
        return;
    // A reply object can exist without a type, for example when only Console_PageError created it.
    // There is nothing to show until ReplyType has arrived.
    if (!call.PageReply || call.PageReply->ReplyType.empty())
        return;
    GP_LogFields({"GP_DisplayXMLMsgReply", "WM_SHOWXMLMSGFORM"});
    // The call goes along as a plain pointer, since it stays owned by its list.
    post(WindowMessage::WM_SHOWXMLMSGFORM, 0, 0, nullptr, &call);
}

// Clears the remembered pointers that refer to this call. Run it before the object is freed; only
// the address is compared for the members here, so a call that is in none of them passes through
// unchanged.
void TCallEvents::Forget(const TCallObject* call) {
    if (HeldConsultationCall == call)
        HeldConsultationCall = nullptr;
    if (LastBusyConsultationCall == call)
        LastBusyConsultationCall = nullptr;
    if (CamponCall == call)
        CamponCall = nullptr;
    if (TInvokeIDs* ids = context().G_InvokeIDs.get(); ids && ids->MoveCallObject == call)
        ids->MoveCallObject = nullptr;
    GP_ForgetParkedCall(call);
}

// ---- the processing -------------------------------------------------------------------------

struct TCallEvents::TEvent {
    // Refers to the caller's event, so a TEvent must not outlive the ProcessIPCallEvent call that
    // built it.
    const TServerCallEvent& ev;
    // Set by placeQueuedCall or findCall before any later step runs. Once callEnded has run, the
    // object may be freed and this pointer must not be followed.
    TCallObject* call = nullptr;
    // Names the lookup that found the call; it only feeds the log line.
    std::string label;
    // The call's status before this event overwrote it. The Connected case needs it to tell a
    // retrieved call from a newly answered one.
    int32_t previousStatus = 0;
    // Asks for the park device list to be updated. It is raised by a queued event that names a
    // port, or by a changed PARKED_BY packet from another client.
    bool parkBookkeeping = false;
};

std::string TCallEvents::serviceQueueRef() const {
    return ServiceQueueRef();
}

void TCallEvents::ProcessIPCallEvent(const TServerCallEvent& event) {
    // Held for the whole event, so the lookup, the changes and any freeing of a call happen as one
    // unit for code that takes the same lock.
    platform::Locker lock(context().G_CriticalSections.CallEventLock);
    try {
        TEvent e{event, nullptr, {}, 0, false};
        process(e);
    } catch (const std::exception& ex) {
        // An exception ends only this event. Changes made before it stay on the call, and the next
        // event is processed as usual.
        EXCEPTION(kRoutine, ex.what());
    }
}

void TCallEvents::process(TEvent& e) {
    const TServerCallEvent& ev = e.ev;
    // Building the line takes many name lookups and string joins, so it is skipped altogether when
    // logging is off.
    if (GP_LoggingOn()) {
        GP_LogFields({kRoutine,
                      "CID:" + std::to_string(ev.CallIdentifier),
                      "CallStatus:" + named<GP_GetCallStatus>(ev.CallStatus),
                      "CallCategory:" + named<GP_GetCallCategory>(ev.CallCategory),
                      "CallType:" + named<GP_GetCallType>(ev.CallType),
                      "CallOrigin:" + named<GP_GetCallOrigin>(ev.CallOrigin),
                      "CallInstance:" + named<GP_GetCallInstance>(ev.CallInstance),
                      "CLI:" + ev.CallCLI,
                      "CLITag:" + ev.CallCLITag,
                      "CLIRefData:" + ev.CallCLIRefData,
                      "DDI:" + ev.CallDDI,
                      "DDITag:" + ev.CallDDITag,
                      "Trunk:" + ev.CallTrunk,
                      "SourceUnique:" + ev.CallSourceUnique,
                      "SourceData:" + ev.CallSourceData,
                      "DestUnique:" + ev.CallDestinationUnique,
                      "DestData:" + ev.CallDestinationData,
                      "FilterRef:" + ev.CallFilterUnique,
                      "RouteTag:" + ev.CallRoutingTag,
                      "InstigationData:" + ev.CallInstigationData,
                      "CallData:" + named<GP_GetCallData>(ev.CallData),
                      "CallPackets:" + std::to_string(ev.Packets.size()),
                      "CallCause:" + named<GP_GetCTEventCause>(ev.CallCause)});
    }
    // True when another client caused the event but the caller is this operator's own extension.
    // Both sides are trimmed, so " 201" and "201" count as the same extension.
    const bool othersOwnExtension =
        ev.CallInstigationData != ev.ClientReference && GP_Trim(ev.CallCLI) == GP_Trim(settings().UserExt);
    // A queued event builds a new call object, while every other status first looks for a call
    // that is already known.
    if (is(ev.CallStatus, S::Queued)) {
        if (othersOwnExtension || !placeQueuedCall(e))
            return;
    } else {
        if (ev.CallInstance == kCallInstancePaging && othersOwnExtension)
            return;
        if (!findCall(e))
            return;
    }
    TCallObject& call = *e.call;
    // The server side of this call has already ended, and the object is kept only until its CT
    // side is done. Late server events must not bring it back to life.
    if (call.IPPurgeInd)
        return;
    // Must be read before UpdateCallObject, which replaces CallStatus. For a call being retrieved
    // this keeps Held while the call itself already says Connected.
    e.previousStatus = call.CallStatus;
    UpdateCallObject(call, true, ev.CallIdentifier, ev);
    // The packets supply ServiceQReason and the transfer numbers that completeServiceQueueCall
    // reads next, so these two steps cannot be exchanged.
    processPackets(e);
    completeServiceQueueCall(e);
    // Comes after the packets because PARKED_BY fills ParkedBy and can raise parkBookkeeping, and
    // a "Parked" reason can set ParkedOnDevice. An event from this client is recorded as parked,
    // one from another client as personal with the name in ParkedBy.
    if (call.ParkedOnDevice && e.parkBookkeeping) {
        if (ev.ClientReference == ev.CallInstigationData)
            GP_AddorUpdateParkDevice(kParkDeviceParked, {}, &call, ev.CallPort, ev.CallCLI);
        else
            GP_AddorUpdateParkDevice(kParkDevicePersonal, call.ParkedBy, &call, ev.CallPort, ev.CallCLI);
    }
    // A false result means the call has ended and may be freed, so `call` must not be touched
    // after it.
    if (processStatus(e))
        showLine(call);
}

bool TCallEvents::placeQueuedCall(TEvent& e) {
    const TServerCallEvent& ev = e.ev;
    // Held by a unique_ptr until a queue accepts it, so the object is freed if the queue refuses
    // it or something throws.
    auto call = std::make_unique<TCallObject>();
    call->IPCallID = ev.CallIdentifier;
    call->DeliveryQueueRef = ev.CallDestinationUnique;
    call->ArrivalQueueRef = ev.CallSourceUnique;
    call->SetCallPriority(ev.CallPriority);
    call->ShowOnScreen = true;
    call->QueuedCall = true;
    call->InstigatorRef = ev.CallInstigationData;
    call->ParkedOnDevice = false;
    // Without a port the call cannot sit on a park device. With one, the park bookkeeping is
    // requested even if the port turns out not to be a park device; process() tests both flags
    // together.
    if (!ev.CallPort.empty()) {
        call->ParkedOnDevice = GP_IsParkDevice(ev.CallPort);
        e.parkBookkeeping = true;
    }
    const std::string serviceQueue = serviceQueueRef();
    if (!serviceQueue.empty() && ev.CallDestinationUnique == serviceQueue) {
        call->ServiceQCall = true;
        // Decides who sees the call. This client's own call is shown, one from a colleague who is
        // ready is hidden, and one from a colleague who is not ready is shown only if its last
        // system queue is known here and the settings do not limit the display to related park
        // devices.
        if (ev.CallInstigationData == ev.ClientReference) {
            GP_LogFields({kRoutine, "Adding IP call object to service queue"});
        } else if (colleagueReady(ev.CallInstigationData)) {
            call->ShowOnScreen = false;
            GP_LogFields({kRoutine, "Adding Logged in/Available Operators IP call object to service queue"});
        } else {
            // The two tests are independent: either one is enough to hide the call, and passing
            // the first does not spare it the second.
            if (!hasQueueNamed(ev.CallLastSystemQueue)) {
                GP_LogFields({kRoutine, "Do not display Logged out/Unavailable Operators call"});
                call->ShowOnScreen = false;
            }
            if (settings().OnlyShowCallRelatedParkDevices) {
                GP_LogFields({kRoutine, "Adding Logged out/Unavailable Operators IP call object to service "
                                        "queue but not to screen"});
                call->ShowOnScreen = false;
            } else {
                GP_LogFields(
                    {kRoutine, "Adding Logged out/Unavailable Operators IP call object to service queue"});
            }
        }
        // The plain pointer is taken before ownership moves into the list. Moving the unique_ptr
        // does not move the call itself, so the pointer stays good.
        e.call = call.get();
        ServiceQueueCalls.Add(std::move(call));
        return true;
    }
    GP_LogFields({kRoutine, "Adding IP call object to queue"});
    call->CallQueuedTime = ev.CallQueuedTime;
    // AddCall gets a plain pointer while the unique_ptr still owns the object. On failure, with no
    // such queue or no queue list, the object is therefore freed here and the event is dropped.
    if (!queues() || !queues()->AddCall(call->DeliveryQueueRef, call.get())) {
        GP_LogFields({kRoutine, "Unable to add IP call object to queue"});
        return false;
    }
    e.call = call.release(); // the queue owns it now
    return true;
}

bool TCallEvents::findCall(TEvent& e) {
    const TServerCallEvent& ev = e.ev;
    const int32_t id = ev.CallIdentifier;
    TCallObject* call = nullptr;
    if (is(ev.CallStatus, S::Finish)) {
        // The remembered transfer is over once its own Finish event arrives. -1 stands for none.
        if (id == LastTransferredCallID) {
            GP_LogFields({kRoutine, "Resetting last transferred call id", "IPCallID:" + std::to_string(id)});
            LastTransferredCallID = -1;
        }
        // A finish from a queue is looked for only in the queues, and having no match there ends
        // the event. Falling through to the live list could end a live call that has the same ID.
        if (ev.CallData == kCallDataQueuedFinish) {
            if ((call = ServiceQueueCalls.Find(id)) != nullptr) {
                e.label = "Service Queue Finish Call Match";
                if (ev.CallType != 2) {
                    // Freed by the finish handling.
                    GP_LogFields({kRoutine, "Delete finish call from service queue call list"});
                    // Takes the call out of the list and leaves it with no owner for the moment.
                    // callEnded then finds that Take returns null and adopts the plain pointer, so
                    // the two places have to use the same CallType test.
                    ServiceQueueCalls.Take(call).release();
                }
            } else {
                e.label = "ACD Queue Finish Call Match";
                call = queues() ? queues()->FindCall(id) : nullptr;
            }
            if (call == nullptr) {
                GP_LogFields({kRoutine, "No queued call but queued call finish event"});
                return false;
            }
        } else {
            e.label = "Local Finish Call Match";
            call = liveCallList() ? liveCallList()->FindCallID(id, true) : nullptr;
        }
    }
    if (call == nullptr) {
        e.label = "Service Queue Call Match";
        if ((call = ServiceQueueCalls.Find(id)) != nullptr) {
            // An expired call is also handed to callEnded without an owner. With CallType 2 it
            // stays in the list, since callEnded returns early for it.
            if (is(ev.CallStatus, S::Expire) && ev.CallType != 2) {
                GP_LogFields({kRoutine, "Delete expired call from service queue call list"});
                ServiceQueueCalls.Take(call).release();
            }
        }
    }
    // The lookups run from the service queue to the distributed queues to the live list, and the
    // first hit wins. A call present in two of them is thus treated as the queued one.
    if (call == nullptr) {
        e.label = "ACD Queue Call Match";
        call = queues() ? queues()->FindCall(id) : nullptr;
    }
    if (call == nullptr) {
        e.label = "Local Call Match";
        call = liveCallList() ? liveCallList()->FindCallID(id, true) : nullptr;
    }
    // These events describe a call that should already be known. Creating an object for one would
    // leave an entry for a call that is gone or was never placed here.
    if (call == nullptr && ev.CallCategory == 1 &&
        (is(ev.CallStatus, S::Finish) || is(ev.CallStatus, S::Expire) || is(ev.CallStatus, S::Information))) {
        GP_LogFields({kRoutine, "No queued call but queued call finish/expire/information event"});
        return false;
    }
    // Ensures the list exists for the loop and the Add below, which use it without testing.
    std::unique_ptr<TCallMatchingList>& liveCalls = context().G_CallMatchingList;
    if (!liveCalls)
        liveCalls = std::make_unique<TCallMatchingList>();
    // Without server-based control the same call is also reported by the CT side, possibly first.
    // This joins the two halves in one object.
    if (call == nullptr && !settings().ServerBasedCallControl) {
        for (int i = 0; i < liveCallList()->Count(); ++i) {
            TCallObject* c = liveCallList()->Items(i);
            // Takes the first call that has a CT ID but no server ID yet. With entries CT 12/IP 7
            // and CT 15/IP -1, an unknown server ID 9 goes to the second, and UpdateCallObject
            // then stores the 9 there. Failed and purged calls are no candidates.
            if (c->CTCallID != -1 && !c->CTPurgeInd && c->IPCallID == -1 && !c->CallFailed) {
                e.label = "IP->CT Match";
                call = c;
                call->ShowOnScreen = true;
                break;
            }
        }
    }
    if (call == nullptr) {
        GP_LogFields({kRoutine, "Creating new IP call object"});
        call = new TCallObject;
        call->OnScreen = false;
        // With server-based control the call is shown straight away. Otherwise it stays hidden
        // until something in the later processing asks for it to be shown.
        call->ShowOnScreen = settings().ServerBasedCallControl;
        liveCallList()->Add(call);
        e.call = call;
        return true;
    }
    e.call = call;
    logMatch(kRoutine, e.label, *call, true);
    return true;
}

// The line that says which call an event found, and what that call holds.
void TCallEvents::logMatch(const char* routine, const std::string& label, const TCallObject& call,
                           bool withCampon) const {
    if (!GP_LoggingOn())
        return;
    const TCallObject& c = call;
    // -1 in the log stands for having no linked call as well as for a linked call without that ID.
    const int32_t linkCT = c.LinkedCall ? c.LinkedCall->CTCallID : -1;
    const int32_t linkIP = c.LinkedCall ? c.LinkedCall->IPCallID : -1;
    std::vector<std::string> fields{routine,
                                    "CallMatchingFound",
                                    label,
                                    "CTCID:" + std::to_string(c.CTCallID),
                                    "IPCID:" + std::to_string(c.IPCallID),
                                    "CTLinkCID:" + std::to_string(linkCT),
                                    "IPLinkCID:" + std::to_string(linkIP),
                                    "CallStatus:" + named<GP_GetCallStatus>(c.CallStatus),
                                    "CallCategory:" + named<GP_GetCallCategory>(c.CallCategory),
                                    "CallType:" + named<GP_GetCallType>(c.CallType),
                                    "CallOrigin:" + named<GP_GetCallOrigin>(c.CallOrigin),
                                    "CallInstance:" + named<GP_GetCallInstance>(c.CallInstance),
                                    "CLI:" + c.CLI,
                                    "DDI:" + c.DDI,
                                    "DeliveryQueueRef:" + c.DeliveryQueueRef,
                                    "ArrivalQueueRef:" + c.ArrivalQueueRef,
                                    "FilterRef:" + c.FilterRef,
                                    "RouteTag:" + c.RouteTag,
                                    "InstigationData:" + c.InstigationData,
                                    "CallData:" + std::to_string(c.CallData),
                                    "IPPurgeInd:" + yesNo(c.IPPurgeInd),
                                    "CTPurgeInd:" + yesNo(c.CTPurgeInd),
                                    "EnquiryCall:" + yesNo(c.EnquiryCall),
                                    "ConferenceController:" + yesNo(c.ConferenceController),
                                    "ConferenceParty:" + yesNo(c.ConferenceParty),
                                    "ConferenceXFer:" + yesNo(c.ConferenceXFer),
                                    "ServiceQCall:" + yesNo(c.ServiceQCall),
                                    "ServiceQReason:" + c.ServiceQReason,
                                    "PerformBlindXFer:" + yesNo(c.PerformBlindXFer),
                                    "AutoRetrieve:" + yesNo(c.AutoRetrieve),
                                    "PerformCampon:" + yesNo(c.PerformCampon)};
    if (withCampon)
        fields.push_back("UserDisplayCampon:" + yesNo(c.UserDisplayCampon));
    // The loop variable is a copy because the elements of an initializer list are const and could
    // not be moved from.
    for (std::string tail : {"XFerToDisplayNo:" + c.XFerToDisplayNo, "XFerToDialledNo:" + c.XFerToDialledNo,
                             "XFerConnected:" + yesNo(c.XFerConnected), "XFerPending:" + yesNo(c.XFerPending),
                             "Connected:" + yesNo(c.Connected), "Ringingout:" + yesNo(c.Ringingout),
                             "CallFailed:" + yesNo(c.CallFailed)})
        fields.push_back(std::move(tail));
    std::string line;
    // Each field passes through LogField before being joined, and the comma is left out only while
    // the line is still empty.
    for (const std::string& f : fields)
        line += (line.empty() ? "" : ",") + LogField(f);
    GP_LogEvent(line);
}

void TCallEvents::UpdateCallObject(TCallObject& call, bool serverSide, int32_t callID,
                                   const TServerCallEvent& ev) {
    // The CT side contributes only its own ID. All other fields here belong to the server side, so
    // `ev` is not read in this case.
    if (!serverSide) {
        call.CTCallID = callID;
        return;
    }
    try {
        call.IPCallID = callID;
        call.CallCategory = ev.CallCategory;
        call.CallType = ev.CallType;
        call.SetCallPriority(ev.CallPriority);
        call.CallOrigin = ev.CallOrigin;
        call.RouteTag = ev.CallRoutingTag;
        call.ResourceGroup = ev.CallResourceGroup;
        // Tests the code the call already holds, not the one arriving. A call marked kCallDataBusy
        // stays busy when a later event carries another code, so the reason for its failure is not
        // lost.
        switch (call.CallData) {
        case kCallDataRecall:
        case kCallDataReorderTone:
        case kCallDataInvalidDestination:
        case kCallDataTrunksBusy:
        case kCallDataBusy:
            break; // a recall or failure code stays
        default:
            call.CallData = ev.CallData;
        }
        // Only the first cause is kept; -1 means none has been stored yet.
        if (call.CallCause == -1)
            call.CallCause = ev.CallCause;
        // An event may leave out details that an earlier one carried, so an empty value never
        // wipes a known number or queue reference.
        if (!ev.CallCLI.empty())
            call.CLI = ev.CallCLI;
        if (!ev.CallDDI.empty())
            call.DDI = ReturnNumericOnlyString(ev.CallDDI);
        if (!ev.CallDestinationUnique.empty())
            call.DeliveryQueueRef = ev.CallDestinationUnique;
        if (!ev.CallSourceUnique.empty())
            call.ArrivalQueueRef = ev.CallSourceUnique;
        call.FilterRef = ev.CallFilterUnique;
        // Points into the queue object instead of copying the colour, so a changed colour shows at
        // once, and the pointer is only good while that queue exists. It is set once, from the
        // arrival queue.
        if (call.QueueColour == nullptr && queues())
            if (TQueueObject* queue = queues()->FindQueue(ev.CallSourceUnique))
                call.QueueColour = &queue->Colour;
        // Information events report on a call without moving it to a new state. A held call stays
        // Held through them, so a following Connected is still recognised as a retrieval.
        if (!is(ev.CallStatus, S::Information))
            call.CallStatus = ev.CallStatus;
        call.CallInstance = ev.CallInstance;
        // The first instigator is kept; later events from another client do not replace it.
        if (!ev.CallInstigationData.empty() && call.InstigationData.empty())
            call.InstigationData = ev.CallInstigationData;
        call.CallQueuedTime = ev.CallQueuedTime;
        if (call.CallOrigin == 1 && call.CallType == 2) {
            // Both flags, once set, stay set. The raw number from the event is looked up, not the
            // digits-only DDI stored above.
            if (!call.ToParkDevice)
                call.ToParkDevice = context().G_ParkDeviceList->IndexOf(ev.CallDDI) >= 0;
            if (!call.ToVoiceMail)
                call.ToVoiceMail = VoiceMailDevices.count(ev.CallDDI) > 0;
        }
        // Reset on every event, so a call that has left its queue does not keep an old type. The
        // Alerting case uses the type to hold back automatic answering.
        call.QueueType = -1;
        if (call.CallType == 1 && call.CallCategory == 1 && queues())
            if (TQueueObject* queue = queues()->FindQueue(call.DeliveryQueueRef))
                call.QueueType = queue->QueueType;
        // The directory is asked only while no name is known, so a name that came from a packet or
        // an earlier lookup is not overwritten.
        if (!call.XFerToDisplayNo.empty() && call.CallForName.empty())
            if (auto contact = FindCallerContact(call.XFerToDisplayNo)) {
                call.CallForName = contact->FullName;
                call.CallForEMail = contact->EMail;
            }
    } catch (const std::exception& ex) {
        EXCEPTION("GP_UpdateCallObject", ex.what());
    }
}

void TCallEvents::processPackets(TEvent& e) {
    const TServerCallEvent& ev = e.ev;
    TCallObject& call = *e.call;
    // In this state most packets are still removed from the server but their content is not taken
    // into the call.
    const bool transferredOut = is(ev.CallStatus, S::Information) && ev.CallInstance == 2 && ev.CallType == 2;
    const std::string serviceQueue = serviceQueueRef();
    for (const TCallPacket& packet : ev.Packets) {
        if (packet.Type != kPacketTypeSystem)
            continue;
        const std::string& label = packet.Label;
        const std::string& data = packet.Data;
        if (GP_LoggingOn())
            GP_LogFields({kRoutine, "CallData", "CTCID:" + ids(call),
                          "IPCID:" + std::to_string(call.IPCallID), "DataLabel:" + label, "Data:" + data});
        auto clear = [&] { GP_ClearDownCallData(call, label, ev); };
        // Clears down; true when the packet is also taken in.
        auto take = [&] {
            // The delete request goes out whether or not the data is used, and
            // GP_ClearDownCallData decides if this event allows it.
            clear();
            return !transferredOut;
        };
        if (const auto* field = findField(kMessageFields, label)) {
            if (take())
                setField(pageMessage(call), *field, data);
            continue;
        }
        if (const auto* field = findField(kReplyFields, label)) {
            if (take())
                setField(pageReply(call), *field, data);
            continue;
        }
        if (label == "Console_CallForExt") {
            clear();
            call.CallForExt = data;
        } else if (label == "Console_ParkForHdrRef") {
            clear();
            call.ParkForHdrRef = data;
        } else if (label == "Console_TransferToDisplayExt") {
            clear();
            call.XFerToDisplayNo = data;
        } else if (label == "Console_TransferToDialledNumber") {
            clear();
            call.XFerToDialledNo = data;
        } else if (label == "Console_DataAddedBy") {
            // Stored before clearing, because GP_ClearDownCallData compares this very field with
            // the client reference. In the other order this packet would be judged by the previous
            // owner.
            call.DataAddedBy = data;
            clear();
        } else if (label == "PARKED_BY") {
            // Compared before the new value is stored. A repeat of the same name, or an event this
            // client caused itself, needs no new entry in the park device list.
            if (data != call.ParkedBy && is(ev.CallStatus, S::Information) &&
                ev.ClientReference != ev.CallInstigationData)
                e.parkBookkeeping = true;
            call.ParkedBy = data;
        } else if (label == "Revert Status") {
            call.RevertStatus = data;
            clear();
        } else if (label == "Console_CallForName") {
            if (take() && !data.empty())
                call.CallForName = data;
        } else if (label == "Console_CallForEMail") {
            clear();
            if (!data.empty())
                call.CallForEMail = data;
        } else if (label == "Console_AutoCampon") {
            if ((is(ev.CallStatus, S::Alerting) && ev.CallType == 1) || call.ToVoiceMail)
                deleteDataPacket(kRoutine, call.IPCallID, label);
            // Armed only by an Information event; the same packet arriving with any other status
            // disarms it again.
            call.AutoCamponArmed = is(ev.CallStatus, S::Information);
        } else if (label == "Console_ServiceQCallCompleted") {
            // Decides from the marker left by a hand-over whether that hand-over still counts.
            // When the call has reached its target, the marker is deleted and completion may run
            // again; in the last branch it is taken as completed already.
            if ((is(ev.CallStatus, S::Alerting) || is(ev.CallStatus, S::Information)) &&
                call.CallData != kCallDataRecall &&
                (ev.CallType == 1 || call.ToVoiceMail || call.ToParkDevice)) {
                if (!serviceQueue.empty())
                    deleteDataPacket(kRoutine, call.IPCallID, label);
                call.ServiceQCompletionSent = false;
            } else if (is(ev.CallStatus, S::Information) && ev.CallType == 1 && ev.CallData == kCauseRecall &&
                       ev.CallCause == kCauseBusy && !call.AutoRetrieve) {
                // Uses the flag set by a Console_AutoCampon packet. If that packet comes later in
                // the same event, the value from an earlier event decides. AutoCamponDone limits
                // the conversion to once per call.
                if (call.AutoCamponArmed && !call.AutoCamponDone) {
                    GP_LogFields({kRoutine, "Auto Campon"});
                    const bool own = ev.CallInstigationData == ev.ClientReference;
                    if (!serviceQueue.empty() && own)
                        queuedDeleteDataPacket(kRoutine,
                                               {kRoutine, "Auto Campon",
                                                "QDXQueuedCallDeleteDataPacket(" +
                                                    std::to_string(call.IPCallID) + "," + serviceQueue +
                                                    ",PACKET_TYPE_SYSTEM," + label + ")"},
                                               serviceQueue, call.IPCallID, label);
                    // Turning the call into a camp-on needs a new completion.
                    // completeServiceQueueCall runs right after the packets, sees the reason
                    // "Campon" with this flag down, and posts it.
                    call.ServiceQCompletionSent = false;
                    call.AutoCamponDone = true;
                    if (own && !serviceQueue.empty()) {
                        GP_LogFields({"ProcessIPCallEvent", "Auto Campon", "Add queue data to call"});
                        // Only the client that caused the event writes the new reason to the
                        // server, while each console that sees the event sets it locally below.
                        GP_AddQueueDataToCall(call.IPCallID, 0, "Console_CallReason", "Campon", serviceQueue,
                                              false);
                    }
                    call.ServiceQReason = "Campon";
                    call.ShowOnScreen = false;
                } else {
                    call.ShowOnScreen = true;
                    call.ServiceQCompletionSent = true;
                }
            } else {
                // The marker says the hand-over was already completed, so completeServiceQueueCall
                // must not post it a second time.
                call.ShowOnScreen = true;
                call.ServiceQCompletionSent = true;
            }
        } else if (label == "Console_PageForExt" || label == "XML_ReceiverExtn") {
            // Two labels feed one field and the first non-empty value wins, so a later packet does
            // not redirect the page.
            if (take() && call.PageForExt.empty())
                call.PageForExt = data;
        } else if (label == "Console_PageForGroup" || label == "XML_ReceiverGroup") {
            if (take() && call.PageForGroup.empty()) {
                // The group's name stands in for the person the call is for, but only when the
                // group is known.
                call.PageForGroup = data;
                if (!data.empty())
                    if (auto name = PageGroupName(data))
                        call.CallForName = *name;
            }
        } else if (label == "Console_PageError") {
            if (take())
                pageReply(call).PageError = true;
        } else if (label == "XML_ReplyExtn") {
            if (take()) {
                pageReply(call).ReplyExtn = data;
                // The extension that replied becomes the transfer target unless one was chosen
                // before. With no target and a reply from 214, both numbers become 214, and the
                // directory then supplies the name.
                if (call.XFerToDisplayNo.empty())
                    call.XFerToDisplayNo = data;
                if (call.XFerToDialledNo.empty())
                    call.XFerToDialledNo = data;
                if (!call.XFerToDisplayNo.empty() && (call.CallForName.empty() || call.PageForGroup.empty()))
                    if (const TDisplayObject* line = internalLineOf(call.XFerToDisplayNo))
                        call.CallForName = line->GetName();
            }
        } else if (label == "Console_CallReason") {
            if (take()) {
                call.ServiceQReason = data;
                // Covers a parked call whose event did not identify a park device by its port.
                if (data == "Parked" && is(ev.CallStatus, S::Queued) && !call.ParkedOnDevice)
                    call.ParkedOnDevice = true;
            }
            // Replaces whatever reason the packet carried. "Transfer Busy" is not among the
            // reasons completeServiceQueueCall accepts, so such a call is not handed over again.
            if (call.CallCause == kCauseBusy)
                call.ServiceQReason = "Transfer Busy";
        } else if (label == "Console_HeldNotes") {
            call.HeldNotes = data;
        }
    }
}

void TCallEvents::completeServiceQueueCall(TEvent& e) {
    const TServerCallEvent& ev = e.ev;
    TCallObject& call = *e.call;
    // Only the client that put the call in the service queue completes it; otherwise each console
    // that sees the event would do so.
    if (!call.ServiceQCall || call.InstigatorRef != ev.ClientReference)
        return;
    const std::string& reason = call.ServiceQReason;
    if ((is(ev.CallStatus, S::Queued) || is(ev.CallStatus, S::Information)) && reason == "Campon")
        call.UserDisplayCampon = settings().DisplayCampedOnCalls;
    // "Held" counts only with music on hold switched on. Any reason outside this list leaves the
    // call waiting with no completion posted.
    const bool handedOver = reason == "Transfer" || reason == "Parked" || reason == "Page" ||
                            reason == "AutoPark" || reason == "Campon" ||
                            (reason == "Held" && settings().MusicOnHold);
    if (!handedOver || call.CallInstance != 2 || call.ServiceQCompletionSent)
        return;
    const std::string serviceQueue = serviceQueueRef();
    if (!serviceQueue.empty()) {
        GP_LogFields({"ProcessIPCallEvent", "Add queue data to call"});
        // Marks the call on the server as completed, for later events to find. It does not wait
        // for the answer, because waiting would serve the event loop in the middle of this event.
        GP_AddQueueDataToCall(call.IPCallID, 0, "Console_ServiceQCallCompleted", {}, serviceQueue, false);
    }
    // Set before posting, so a further event for the same call does not post a second completion.
    call.ServiceQCompletionSent = true;
    // True at first except for a camp-on the user wants displayed. The Held, Parked and Page
    // branches below lower it again, so it stays true for Transfer, AutoPark and an undisplayed
    // camp-on.
    call.ServiceQCompletionFlag = !(reason == "Campon" && call.UserDisplayCampon);
    auto info = std::make_unique<TCompleteCallInfo>();
    info->CallID = call.IPCallID;
    info->QueueRef = serviceQueue;
    info->DestinationNumber = call.XFerToDialledNo;
    if (reason == "Campon") {
        info->CompletionType = kCompletionCampon;
    } else if (reason == "Held") {
        info->CompletionType = kCompletionPark;
        call.ServiceQCompletionFlag = false;
        // Drops the transfer number copied above: this kind of completion has no destination, and
        // an old number must not go along with it.
        info->DestinationNumber.clear();
    } else if (reason == "Parked") {
        info->CompletionType = kCompletionExternalPark;
        call.ServiceQCompletionFlag = false;
        info->DestinationNumber = call.ParkForHdrRef;
    } else if (reason == "Page") {
        info->CompletionType = kCompletionExternalPark;
        call.ServiceQCompletionFlag = false;
        info->DestinationNumber.clear();
        call.PageSent = true;
    } else if (reason == "AutoPark") {
        info->CompletionType = kCompletionAutoPark;
        info->DestinationNumber = call.PageForExt;
    } else {
        info->CompletionType = kCompletionTransfer;
        GP_LogFields(
            {kRoutine, "Store off last transfered call ID", "IPCallID:" + std::to_string(call.IPCallID)});
        // Kept only for plain transfers; findCall sets it back to -1 when this ID finishes.
        LastTransferredCallID = call.IPCallID;
    }
    GP_LogFields(
        {kRoutine, "WM_COMPLETECALL", "CTCID:" + ids(call), "IPCID:" + std::to_string(call.IPCallID)});
    // The message owns the info, so the handler does not depend on the call still existing.
    post(WindowMessage::WM_COMPLETECALL, 0, 0, std::move(info));
}

// Step 5: the call status. False when the routine ends here (no display step).
bool TCallEvents::processStatus(TEvent& e) {
    const TServerCallEvent& ev = e.ev;
    TCallObject& call = *e.call;
    const TRegistryObject& s = settings();
    const std::string cid = "CTCID:" + ids(call), ipcid = "IPCID:" + std::to_string(call.IPCallID);
    // A line may have been made while only the CT side was known. Copying the server ID lets later
    // lookups by that ID reach it; a display object of another kind is left alone.
    auto lineCallID = [&] {
        if (auto* line = AsLine<TCallDisplayObject>(call.DisplayObject))
            line->IPCallID = call.IPCallID;
    };
    auto conference = [&] {
        call.ConferenceController = ev.CallCause == kCauseKeyConference;
        call.SetConferenceParty(ev.CallCause == kCauseConferenceParty);
        if (!call.Ringingout && ev.CallCategory == 4)
            call.Ringingout = true;
    };
    // Any new event for the call whose code entry is open aborts that entry, because the state it
    // was opened for no longer holds.
    if (ConsoleWindow* w = consoleWindow();
        w && w->FormVisible(WindowForm::CodeForm) && w->CodeFormCallID() == call.IPCallID)
        w->CloseForm(WindowForm::CodeForm, ModalResult::mrAbort);
    switch (static_cast<S>(ev.CallStatus)) {
    case S::Alerting: {
        if (ev.CallType == 2) {
            // An outgoing call made while another is on hold is treated as the enquiry belonging
            // to it, and the link lets the end of one side act on the other.
            if (HeldConsultationCall != nullptr && HeldConsultationCall != &call) {
                call.EnquiryCall = true;
                call.LinkWith(*HeldConsultationCall);
            }
            call.Ringingout = true;
        } else {
            // Keeps the first diverting party: for causes 6 to 9 the instigator is stored once,
            // and a later diversion does not replace it.
            if (ev.CallCause >= 6 && ev.CallCause <= 9 && call.DivertedByRef.empty())
                call.DivertedByRef = ev.CallInstigationData;
            GP_DisplaySalutation(ev);
            GP_DisplayXMLMsgReply(call, ev);
        }
        // A new call is alerting, so the earlier busy attempt of the same held call no longer
        // stands as the one to camp on.
        if (HeldConsultationCall != nullptr && HeldConsultationCall == LastBusyConsultationCall)
            LastBusyConsultationCall = nullptr;
        lineCallID();
        // AnswerConfirmed is used up by a single alerting call, even when an ACD call is then left
        // unanswered. Without server-based control the CT ID must be known first, since the answer
        // message carries it.
        if ((AnswerConfirmed || call.CallCategory == 1) &&
            (call.CTCallID != -1 || s.ServerBasedCallControl)) {
            AnswerConfirmed = false;
            if (call.QueueType == kQueueTypeACD && !s.AutoAnswerACDTypeCalls) {
                GP_LogFields(
                    {kRoutine, "WM_ANSWERCALL", cid, ipcid, "ACD type call will not be auto answered"});
            } else {
                GP_LogFields({kRoutine, "WM_ANSWERCALL", cid, ipcid});
                post(WindowMessage::WM_ANSWERCALL, call.CTCallID, call.IPCallID);
            }
        }
        return true;
    }
    case S::Connected: {
        TCallObject* held = HeldConsultationCall;
        // A held call marked Toggled is left out here; connectedWithHeldConsultation links that
        // pair itself.
        if (held != nullptr && held != &call && !held->Toggled) {
            call.EnquiryCall = true;
            call.LinkWith(*held);
        }
        lineCallID();
        conference();
        call.Connected = true;
        // A normal connection cancels the pending automatic retrieval. A conference party keeps
        // it, for when the conference ends.
        if (!call.ConferenceParty)
            call.AutoRetrieve = false;
        if (s.ServerBasedCallControl && held != nullptr)
            connectedWithHeldConsultation(call);
        // The operator's action had to wait until the held call was back. At most one runs per
        // retrieval, in the order park and page, page response, blind transfer, and each flag is
        // cleared before its message is posted so that it runs once.
        if (e.previousStatus == static_cast<int32_t>(S::Held)) {
            if (call.ParkAndPagePending) {
                call.ParkAndPagePending = false;
                GP_LogFields({kRoutine, "WM_PARKNPAGE", cid, ipcid});
                post(WindowMessage::WM_PARKNPAGE, call.IPCallID, 0);
            } else if (call.PageResponsePending) {
                call.PageResponsePending = false;
                GP_LogFields({kRoutine, "WM_PROCESSPAGERESPONSE", cid, ipcid});
                post(WindowMessage::WM_PROCESSPAGERESPONSE, call.IPCallID, 0);
            } else if (call.PerformBlindXFer) {
                call.PerformBlindXFer = false;
                auto info = std::make_unique<TCompleteCallInfo>();
                info->DestinationNumber = call.XFerToDialledNo;
                // PerformCampon only chooses the completion type, so it is read before it is
                // reset.
                info->CompletionType = call.PerformCampon ? kCompletionCampon : kCompletionTransfer;
                call.PerformCampon = false;
                GP_LogFields({kRoutine, "WM_BLINDXFERCALL", cid, ipcid});
                post(WindowMessage::WM_BLINDXFERCALL, 0, 0, std::move(info));
            }
        }
        return true;
    }
    case S::Held:
        if (!call.ConferenceParty)
            call.XFerPending = true;
        conference();
        // Remembers the latest held call as the consultation partner. The previous one is unlinked
        // first, or it would stay tied to an enquiry that now belongs to another call. Calls in
        // the service queue and conference parties never take this place.
        if (s.ServerBasedCallControl && !call.ServiceQCall && !call.ConferenceParty) {
            if (HeldConsultationCall != nullptr && HeldConsultationCall != &call) {
                HeldConsultationCall->Unlink();
                HeldConsultationCall->Toggled = false;
            }
            HeldConsultationCall = &call;
        }
        return true;
    case S::Expire:
    case S::Finish:
        // Returns false because the call may have been freed, so there is no line left to refresh.
        callEnded(e);
        return false;
    case S::Information: {
        const std::string serviceQueue = serviceQueueRef();
        if (ev.CallData == kCauseRecall && call.CallCause == kCallDataInvalidDestination &&
            !serviceQueue.empty() && call.ServiceQCall && call.InstigatorRef == ev.ClientReference &&
            call.PageReply) {
            const std::string& type = call.PageReply->ReplyType;
            if (type == "VMAIL" || type == "CAMPON" || type == "NOW") {
                GP_LogFields({"ProcessIPCallEvent", "Add page error queue data to call"});
                GP_AddQueueDataToCall(call.IPCallID, 0, "Console_PageError", {}, serviceQueue, false);
                call.PageReply->PageError = true;
            }
        }
        if (ev.CallCause == kCauseRecall)
            GP_DisplayXMLMsgReply(call, ev);
        if (ev.CallData == kCallDataRecall && call.ServiceQCall) {
            // For another client's call, a ready colleague deals with the recall and it is hidden
            // here. Otherwise it appears if its last system queue is known to this console, and
            // failing that its visibility is left as it was.
            if (call.InstigatorRef != ev.ClientReference) {
                if (colleagueReady(ev.CallInstigationData))
                    call.ShowOnScreen = false;
                else if (hasQueueNamed(ev.CallLastSystemQueue))
                    call.ShowOnScreen = true;
            } else {
                if (call.ServiceQReason == "Campon" && call.ShowOnScreen)
                    call.UserDisplayCampon = false;
                // The operator wants the call back, so it is not offered as a line and a message
                // starts the recall; the last argument is 1 for a camp-on and 0 for other reasons.
                if (call.AutoRetrieve) {
                    call.ShowOnScreen = false;
                    GP_LogFields({kRoutine, "WM_USERRECALL", cid, ipcid, "Reason:" + call.ServiceQReason});
                    post(WindowMessage::WM_USERRECALL, ev.CallIdentifier,
                         call.ServiceQReason == "Campon" ? 1 : 0);
                }
            }
        } else if ((ev.CallData == kCallDataVoiceOn || ev.CallData == kCallDataVoiceOff) && call.QueuedCall) {
            call.VoiceOn = ev.CallData == kCallDataVoiceOn;
            if (auto* line = AsLine<TCallDisplayObject>(call.DisplayObject)) {
                line->VoiceOn = call.VoiceOn;
                // The line may not be in this list at the moment. Only a listed line is reported
                // as changed, which needs a valid index.
                if (const int index = context().CallList.IndexOf(line); index >= 0)
                    context().CallList.Changed(index);
            }
        }
        return true;
    }
    case S::CallToneChange:
        GP_LogFields({kRoutine, "WM_CALLTONECHANGE", cid, ipcid});
        post(WindowMessage::WM_CALLTONECHANGE, ev.CallIdentifier, ev.CallCause);
        return true;
    case S::Originated:
        call.ShowOnScreen = true;
        if (HeldConsultationCall != nullptr && HeldConsultationCall != &call) {
            call.LinkWith(*HeldConsultationCall);
            call.EnquiryCall = true;
        }
        if (ConsoleWindow* w = consoleWindow()) {
            w->SetImageVisible(WindowImage::OpPhoneOOSImage, false);
            w->SetImageVisible(WindowImage::OpPhoneOn, true);
        }
        OperatorPhoneBusy = true;
        if (GP_PendingErrorBoxOpen())
            GP_ClosePendingErrorBox();
        return true;
    case S::Proceeding:
    case S::Dialing:
        // Both stages are stored as Originated, so the rest of the console deals with one dialling
        // state. The side effects of the Originated case are not repeated.
        call.CallStatus = static_cast<int32_t>(S::Originated);
        return true;
    case S::Failed: {
        failed(call, ev.CallCause, ev.CallIdentifier, s.ServerBasedCallControl);
        return true;
    }
    case S::Accepted:
        GP_LogFields({kRoutine, "WM_ASSIGNCALLSTATE", "QDXNCS_CONNECTCALL", ipcid});
        post(WindowMessage::WM_ASSIGNCALLSTATE, kAssignConnectCall, call.IPCallID);
        return true;
    default:
        return true;
    }
}

// A call connected while a consultation call is on hold: the held call itself connected again
// (retrieved; unless its partner is on hold, which makes it a consultation answer), or its
// enquiry was answered.
void TCallEvents::connectedWithHeldConsultation(TCallObject& call) {
    TCallObject* held = HeldConsultationCall;
    // Called only with a consultation on hold, so `held` is not tested for null. The call that
    // connected may be that held call itself.
    const bool retrieved = held == &call;
    const bool partnerHeld = retrieved && call.LinkedCall != nullptr && call.LinkedCall->CTCallState == 10 &&
                             call.LinkedCall->CallStatus == static_cast<int32_t>(S::Held);
    // The held call is back and its partner is not on hold, so the consultation is over: the
    // transfer is no longer pending and the pair is separated. In all other cases both sides are
    // connected and a transfer can be completed.
    if (retrieved && !partnerHeld) {
        call.XFerPending = false;
        HeldConsultationCall->Unlink();
        HeldConsultationCall = nullptr;
    } else {
        call.XFerConnected = true;
        held->XFerConnected = true;
        // The operator had switched between the two calls. The mark is used up here and the link
        // skipped in the Connected case is made now.
        if (held->Toggled) {
            held->Toggled = false;
            held->LinkWith(call);
        }
    }
}

// A call failed: with a consultation on hold, the failed call is its enquiry (a busy one is
// remembered for camp-on); the dialling box says why. `recordFailedID`: the dialled device
// keeps the failed call's ID.
void TCallEvents::failed(TCallObject& call, int32_t cause, int32_t failedCallID, bool recordFailedID) {
    call.CallFailed = true;
    call.Ringingout = true;
    // Stored where UpdateCallObject preserves busy, trunks-busy and invalid-destination codes, so
    // later events do not hide why the call failed.
    call.CallData = cause;
    call.ShowOnScreen = true;
    const bool busy = call.CallData == kCallDataBusy || call.CallData == kCallDataTrunksBusy;
    if (TCallObject* held = HeldConsultationCall; held != nullptr && held != &call) {
        // Numbers already chosen for the held call are kept; only empty ones are filled from the
        // failed call, so that a camp-on has a target.
        if (busy && !held->ConferencePartyEnded) {
            LastBusyConsultationCall = held;
            if (held->XFerToDisplayNo.empty())
                held->XFerToDisplayNo = call.DDI;
            if (held->XFerToDialledNo.empty())
                held->XFerToDialledNo = call.XFerToDialledNo;
        }
        call.LinkWith(*held);
        call.EnquiryCall = true;
        // Camping on makes no sense for a target that did not fail as busy, so its numbers are
        // dropped from the held call.
        if (!busy) {
            held->XFerToDisplayNo.clear();
            held->XFerToDialledNo.clear();
        }
        if (held->XFerPending) {
            held->XFerPending = false;
            TransferInProgress = false;
        }
    }
    std::string why;
    // Do not disturb takes precedence: a busy result from a device with that flag shows "Do Not
    // Disturb", not "Busy".
    if (LastDialledDevice != nullptr && LastDialledDevice->DoNotDisturb) {
        why = text("Do Not Disturb");
        if (recordFailedID)
            LastDialledDevice->FailedCallID = failedCallID;
    } else if (busy) {
        why = text("Busy");
    } else if (call.CallData == kCallDataInvalidDestination) {
        why = text("Invalid Destination");
    } else {
        why = text("Failed");
    }
    if (ConsoleWindow* w = consoleWindow())
        w->SetEditText(WindowEdit::InternalDialingBox, why);
}

// The call linked with the held consultation call ended: the held call is retrieved when it
// waits for that (unless the switch answers held calls itself), and unlinked.
void TCallEvents::releaseHeldConsultation(const TCallObject* ended, const char* routine) {
    // The caller must have checked that a consultation is on hold; it is followed here without a
    // test.
    TCallObject* held = HeldConsultationCall;
    const TRegistryObject& s = settings();
    // A held call with no link left also qualifies, but one linked to a different call does not,
    // since its enquiry is still going on.
    if ((held->LinkedCall == ended || held->LinkedCall == nullptr) && held->AutoRetrieve) {
        if (held->XFerPending) {
            held->XFerPending = false;
            TransferInProgress = false;
        }
        // When the switch brings held calls back by itself, a retrieve message would ask for the
        // same thing twice. AutoRetrieve is cleared either way.
        if (!s.SwitchAutoAnswersHeldCalls) {
            GP_LogFields({routine, "WM_RETRIEVECALL"});
            if (held->ConferencePartyEnded)
                GP_LogFields({routine, "Retrieving cancelled conference held call"});
            GP_LogFields({routine, "CTCID:" + std::to_string(held->CTCallID),
                          "IPCID:" + std::to_string(held->IPCallID)});
            post(WindowMessage::WM_RETRIEVECALL, held->CTCallID, held->IPCallID);
        }
        held->AutoRetrieve = false;
    }
    // Done last, because the test above still needs the link.
    held->Unlink();
    HeldConsultationCall = nullptr;
}

// The server side of the call ends.
void TCallEvents::callEnded(TEvent& e) {
    const TServerCallEvent& ev = e.ev;
    TCallObject* call = e.call;
    const TRegistryObject& s = settings();
    ConsoleWindow* w = consoleWindow();
    TInvokeIDs& slots = consoleInvokeIDs();
    // These pointers are dropped even if the object stays alive for its CT side, since the server
    // part they refer to is over.
    if (slots.MoveCallObject == call)
        slots.MoveCallObject = nullptr;
    if (LastBusyConsultationCall == call)
        LastBusyConsultationCall = nullptr;
    // The three dialogs can each hold a call. They are cancelled only when visible and open for
    // this one, before the object can disappear beneath them.
    if (ConsoleDialogs* dialogs = consoleServices().dialogs)
        for (ConsoleDialog d : {ConsoleDialog::XMLMsgReplyForm, ConsoleDialog::PagingForm,
                                ConsoleDialog::PresenceSetWarningForm})
            if (dialogs->DialogVisible(d) && dialogs->DialogCall(d) == call)
                dialogs->CloseDialog(d, ModalResult::mrCancel);
    bool nonQueuedEnded = false;
    // Read now for the TransferInProgress test near the end, by which time the object may no
    // longer exist.
    const bool callFailed = call->CallFailed; // the call may be freed below
    if (call->QueuedCall) {
        if (call->ServiceQCall) {
            // Matches findCall, which leaves a CallType 2 call in the service queue list, so the
            // list still owns it.
            if (ev.CallType == 2)
                return; // the call stays
            // The device is marked free without a call pointer, so the park device list does not
            // refer to the object about to be freed.
            if (call->ParkedOnDevice)
                GP_AddorUpdateParkDevice(kParkDeviceFree, {}, nullptr, ev.CallPort, ev.CallCLI);
            GP_UpdateHeldCallDisplay(call, kDisplayRemove);
            // `owned` frees the call when this block is left, which is why the line is removed and
            // Forget runs first. If findCall had already taken the call out, Take yields null and
            // the plain pointer is adopted; in both cases there is one owner.
            std::unique_ptr<TCallObject> owned = ServiceQueueCalls.Take(call);
            if (!owned)
                owned.reset(call); // taken out by the finish lookup
            Forget(call);
            return;
        }
        GP_UpdateCallDisplay(call, kDisplayRemove, WindowList::CallList);
        GP_LogFields({kRoutine, "Delete call from queue call list"});
        // From the queue the call waits in: an event that names another queue (or none) must
        // neither leave the call behind nor take another queue's call with the same ID.
        if (TQueueObject* queue = queueOf(call)) {
            // Order matters: the remembered pointers go first, then DeleteCall ends the object.
            Forget(call);
            queues()->DeleteCall({}, queue, call->IPCallID);
        }
    } else {
        nonQueuedEnded = true;
        // The call a blind transfer moves has left the operator: that transfer is over.
        if (call->MovingCall)
            BlindTransferActive = false;
        OperatorPhoneBusy = false;
        if (w)
            w->ClearEdit(WindowEdit::InternalDialingBox);
        LastDialledDevice = nullptr;
        // The case where the held call itself ended is left out, because there is nothing to
        // retrieve then.
        if (s.ServerBasedCallControl && HeldConsultationCall != nullptr && HeldConsultationCall != call)
            releaseHeldConsultation(call, kRoutine);
        if (w && w->FormVisible(WindowForm::HoldForm))
            w->CloseForm(WindowForm::HoldForm, static_cast<ModalResult>(-2));
        // A live call has a server side and a CT side, and the object goes only when both are
        // done. With CT ID 15 still active it stays with this flag set, and process() ignores
        // further server events for it.
        call->IPPurgeInd = true;
        if (call->CTPurgeInd || call->CTCallID == -1) {
            // Both sides are finished, or there never was a CT side. The pointers and the display
            // line have to go before DeleteCallID removes the object.
            Forget(call);
            GP_UpdateCallDisplay(call, kDisplayRemove, WindowList::CurrentCallList);
            GP_LogFields({kRoutine, "Delete call from matching list"});
            if (liveCallList())
                liveCallList()->DeleteCallID(ev.CallIdentifier, true);
            if (GP_Trim(s.UserExt) == GP_Trim(ev.CallCLI) && w) {
                w->SetImageVisible(WindowImage::OpPhoneOn, true);
                w->SetImageVisible(WindowImage::OpPhoneOOSImage, false);
                if (GP_PendingErrorBoxOpen())
                    GP_ClosePendingErrorBox();
            }
        }
    }
    // Counted after the removal above, so the ended call is no longer included if its line has
    // gone.
    const int current = context().CurrentCallList.Count();
    // A transfer ends when no current call is left. After a failed call it also ends with calls
    // remaining, provided the server controls the calls or the blind transfers.
    if (TransferInProgress &&
        (current == 0 || (callFailed && (s.ServerBasedBlindTransfer || s.ServerBasedCallControl))))
        TransferInProgress = false;
    const int waiting = queues() ? queues()->AllQueues().Calls.Count() : 0;
    // Either count at zero is enough to silence the console: with one current call and none
    // waiting the beep stops, and with two waiting and no current call it stops too.
    if (current == 0 || waiting == 0) {
        if (TAppTimer* timer = context().G_AppTimer.get())
            timer->SetBeepTimerActive(false);
        if (w)
            w->StopSound();
    }
    // The operator has become free while calls are still waiting, so the ring is given at once and
    // its interval starts afresh.
    if (waiting > 0 && nonQueuedEnded) {
        CallModelLinks& links = callModelLinks();
        links.StopRingTimer();
        if (w)
            w->ExecRingTimer();
        links.StartRingTimer();
    }
}

void TCallEvents::showLine(TCallObject& call) {
    const TRegistryObject& s = settings();
    // A line already on screen is refreshed whatever ShowOnScreen says; that flag only decides
    // whether a missing line is added. The service queue test comes first because such calls also
    // carry QueuedCall.
    if (call.OnScreen) {
        if (call.ServiceQCall)
            GP_UpdateHeldCallDisplay(&call, kDisplayRefresh);
        else if (call.QueuedCall) {
            if (queueShown(call))
                GP_UpdateCallDisplay(&call, kDisplayRefresh, WindowList::CallList);
        } else {
            GP_UpdateCallDisplay(&call, kDisplayRefresh, WindowList::CurrentCallList);
        }
    } else if (call.ShowOnScreen) {
        if (call.ServiceQCall) {
            GP_UpdateHeldCallDisplay(&call, kDisplayAdd);
        } else if (call.QueuedCall) {
            // The window comes up for any queued call that may be shown, even if the list
            // currently displays another queue and no line is added.
            if (s.PopupOnQueuedCalls)
                GP_MaximizeApp(0);
            if (queueShown(call))
                GP_UpdateCallDisplay(&call, kDisplayAdd, WindowList::CallList);
        } else {
            GP_UpdateCallDisplay(&call, kDisplayAdd, WindowList::CurrentCallList);
            if (s.PopupOnMyCalls)
                GP_MaximizeApp(1);
        }
    }
}

} // namespace console
