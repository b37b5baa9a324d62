/*
 * Applies what the server reports to the console's model: queues, colleagues, not-ready reasons,
 * devices, service states and permissions. TConsoleEventSink::Run picks a handler by routine. The
 * handler reads the operator agent's current event record, finds the entry by its reference in a
 * list held by the console context, then adds, changes or deletes it and marks the affected lines
 * for redrawing. Call and message snapshots take another path: they are copied and handed to the
 * runtime events thread. The record's general fields change meaning with the event, so
 * EventStatusCode or EventItemType must be read as the handler at hand reads it.
 */
#include "console/model/server_events.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "console/agent/qdx_agent.h"
#include "console/model/call_events.h"
#include "console/model/call_model_links.h"
#include "console/model/configuration_download.h"
#include "console/model/connection_management.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/dialog_services.h"
#include "console/model/directory_views.h"
#include "console/model/display_objects.h"
#include "console/model/invoke_ids.h"
#include "console/model/message_boxes.h"
#include "console/model/monitored_devices.h"
#include "console/model/park_devices.h"
#include "console/model/queue_list.h"
#include "console/model/request_answers.h"
#include "console/model/runtime_events.h"
#include "console/model/server_queues.h"
#include "console/model/settings.h"
#include "console/model/time_thread.h"
#include "console/names/code_names.h"
#include "console/names/server_event_names.h"
#include "platform/text.h"
#include "serverlink/records/qdx_config_records.h"
#include "serverlink/records/qdx_session_records.h"

namespace console {

namespace {

// EVT_Process_QDX_Queue tests just for delete and takes other states as add or amend, while the
// agent queue and not-ready reason handlers ignore a state they don't know.
constexpr int32_t kStateAdd = 1, kStateAmend = 2, kStateDelete = 3;
constexpr int32_t kStatusNotReady = 0, kStatusReady = 2;
// These are values of EventItemType in agent queue events. In EVT_Process_QDX_Queue the same field
// holds the queue's status instead, which is compared with kQueueStatusAllClosed.
constexpr int32_t kQueueConsole = 6, kQueueService = 7, kQueueConditional = 11;
constexpr int32_t kQueueStatusAllClosed = 3;
// The snapshot transfer markers (event 21).
constexpr int32_t kTransferEnd = 101, kTransferStart = 103;
// The device snapshot's flags, in the record's bit order.
enum TDeviceFlag : size_t { kInService, kMonitored, kDoNotDisturb, kUnused, kMessageSupport, kMessageReady };

// Points into the agent's own properties rather than at a copy, so text needed after the handler
// ends has to be copied out. Null means there is no operator object, and callers then drop the
// event.
const agent::TQDXAgentProperties* event() {
    const agent::TQDXAgent* a = consoleContext().G_OperatorOBJ;
    return a ? &a->P() : nullptr;
}

std::string text(std::string_view english) {
    return GP_ConsoleText(english);
}

// Asks whether the form exists before asking whether it is visible. Without a console window the
// answer is false.
bool formShown(WindowForm form) {
    ConsoleWindow* w = consoleWindow();
    return w && w->FormExists(form) && w->FormVisible(form);
}

// Turns a function that fills an output string into one that returns it, so a code's name can be
// joined directly into a log field.
template <void (*Name)(int32_t, std::string&)> std::string named(int32_t code) {
    std::string out;
    Name(code, out);
    return out;
}

// Adds and amends are treated alike where this is used: an amend for an unknown queue creates it,
// and an add for a known one updates it.
bool addOrAmend(int32_t state) {
    return state == kStateAdd || state == kStateAmend;
}

// Creates the list on first use, so a queue event works even when nothing has set the list up
// before. The reference stays valid only while the context keeps this list.
TQueuesList& queues() {
    std::unique_ptr<TQueuesList>& list = consoleContext().G_QueuesList;
    if (!list)
        list = std::make_unique<TQueuesList>(consoleContext());
    return *list;
}

TInternalDeviceList& devices() {
    std::unique_ptr<TInternalDeviceList>& list = consoleContext().G_InternalDeviceList;
    if (!list)
        list = std::make_unique<TInternalDeviceList>();
    return *list;
}

// Runs `body`, logging what it raises under the routine's name.
template <class Body> void guarded(const char* routine, Body&& body) {
    // A `return` inside a handler's lambda leaves the lambda, not the handler around it. After an
    // exception, changes already made by the body stay in place; nothing is rolled back.
    // Exceptions not derived from std::exception pass through to the caller.
    try {
        body();
    } catch (const std::exception& e) {
        EXCEPTION(routine, e.what());
    }
}

} // namespace

// Returns null when there is no context, no colleague list or no match. The object stays the
// list's own, and EVT_Process_Colleague deletes the entry at log-off, so the pointer shouldn't be
// stored. References are filed there in trimmed form.
const TColleague* FindColleague(const std::string& reference) {
    const TConsoleContext* context = currentConsoleContext();
    return context && context->G_ColleagueList ? context->G_ColleagueList->Find(reference) : nullptr;
}

// --- the operator, queues and colleagues ----------------------------------------------------

void EVT_Process_Agent_Call() {
    guarded("EVT_Process_Agent_Call", [] { GP_ProcessIPCallEvent(); });
}

// Follows the operator's own state. Not ready shows the unavailable form and halts auto-answering;
// ready closes the form and may start auto-answering again. Other status codes are just logged.
void EVT_Process_Agent_Status() {
    constexpr const char* kRoutine = "EVT_Process_Agent_Status";
    guarded(kRoutine, [&] {
        // The handlers change window state and shared lists without taking a lock, so they must
        // run on the main thread.
        assertMainThread();
        const agent::TQDXAgentProperties* p = event();
        if (!p)
            return;
        GP_LogFields({kRoutine, "Status:" + GetAgentStatus(p->EventStatusCode)});
        const bool autoAnswer = consoleSettings().AutoAnswerCalls;
        CallModelLinks& links = callModelLinks();
        if (p->EventStatusCode == kStatusNotReady) {
            GP_MouseOn();
            GP_UpdateStatusBar(text("Not Ready."), 1);
            consoleInvokeIDs().AgentNotReady = 0;
            TShowFormThread::Show(WindowForm::UnavailableForm);
            // The timer is left alone unless the auto-answer setting is on and the timer is
            // running.
            if (autoAnswer && links.AutoAnswerTimerRunning())
                links.StopAutoAnswerTimer();
        } else if (p->EventStatusCode == kStatusReady) {
            GP_MouseOn();
            GP_UpdateStatusBar(text("Ready."), 1);
            consoleInvokeIDs().AgentReady = 0;
            // The form may never have opened or may already be gone, so it is closed only if it is
            // showing.
            if (formShown(WindowForm::UnavailableForm)) {
                consoleWindow()->CloseForm(WindowForm::UnavailableForm, ModalResult::mrOk);
                GP_MouseOn();
            }
            TConsoleContext& c = consoleContext();
            // Auto-answer starts only if the operator is free and something is waiting. With no
            // current call, an empty call list and one held call, the timer starts; with one
            // current call it doesn't, however many are waiting. A timer already running isn't
            // started again.
            if (autoAnswer && !links.AutoAnswerTimerRunning() && c.CurrentCallList.Count() == 0 &&
                (c.CallList.Count() > 0 || c.HoldQueueList.Count() > 0))
                links.StartAutoAnswerTimer();
        }
    });
}

// Service queues go into G_ServiceQueueList, while console and conditional queues go into the list
// behind the queues box. The item type makes the choice, and it must also be right on a delete, or
// the entry is looked for in neither list or the wrong one.
void EVT_Process_Agent_Queue() {
    constexpr const char* kRoutine = "EVT_Process_Agent_Queue";
    guarded(kRoutine, [&] {
        assertMainThread();
        const agent::TQDXAgentProperties* p = event();
        if (!p)
            return;
        GP_LogFields({kRoutine, "State:" + GetDataState(p->EventDataState),
                      "Type:" + GetItemType(p->EventItemType), "Name:" + p->EventName,
                      "Ref:" + p->EventQueueReference});
        // The trimmed reference is the key for finding, adding and deleting in both lists, so
        // padding in the event can't split one queue into two entries.
        const std::string ref = std::string(platform::trim(p->EventQueueReference));
        const std::string name = std::string(platform::trim(p->EventName));
        const int32_t type = p->EventItemType;
        TConsoleContext& c = consoleContext();
        if (!c.G_ServiceQueueList)
            c.G_ServiceQueueList = std::make_unique<TServiceQueueList>();
        TServiceQueueList& serviceQueues = *c.G_ServiceQueueList;
        if (addOrAmend(p->EventDataState)) {
            if (type == kQueueService) {
                TQDXQueue* queue = serviceQueues.Find(ref);
                // `queue` points to the object being filled, whether found or new; `made` owns it
                // only if it is new. A non-null `made` later tells that the queue still has to be
                // added to the list.
                std::unique_ptr<TQDXQueue> made;
                if (!queue) {
                    made = std::make_unique<TQDXQueue>();
                    made->QueueRef = ref;
                    queue = made.get();
                }
                // For a service queue the status code carries the queue's number, so 2001 becomes
                // the text "2001" in both fields.
                queue->Number = queue->DialNumber = std::to_string(p->EventStatusCode);
                queue->Location = p->EventLocation;
                queue->Name = p->EventName;
                if (made)
                    serviceQueues.Add(ref, std::move(made));
            } else if (type == kQueueConsole || type == kQueueConditional) {
                // For console and conditional queues the same field is a login state: 1 gives
                // "Logged In", 0 and 2 give "Logged Out", and another value, such as 5, gives an
                // empty text.
                const int32_t code = p->EventStatusCode;
                const std::string state = code == 0 || code == 2 ? "Logged Out"
                                          : code == 1            ? "Logged In"
                                                                 : "";
                TQueuesList& list = queues();
                if (TQueueObject* queue = list.FindQueue(ref)) {
                    queue->Name = name;
                    queue->LoginState = state;
                    // LineOf gives a negative number when the queue has no line in the box, and
                    // then there is nothing to redraw.
                    if (const int line = list.LineOf(queue); line >= 0)
                        c.QueuesListBox.Changed(line);
                } else {
                    list.AddQueue(ref, name, type, state);
                    // If the box holds exactly one line after the addition, that line is selected;
                    // later additions leave the operator's selection alone.
                    if (c.QueuesListBox.Count() == 1)
                        c.QueuesListBox.View().SetItemIndex(0);
                }
            }
        } else if (p->EventDataState == kStateDelete) {
            if (type == kQueueService) {
                // Deleting a service queue that isn't listed does nothing.
                if (const int at = serviceQueues.IndexOf(ref); at >= 0)
                    serviceQueues.Delete(at);
            } else if (type == kQueueConsole || type == kQueueConditional) {
                queues().DeleteQueue(ref);
            }
        }
    });
}

// Keeps the index of queues and their locations, then passes the queue's status on to the queues
// box if the operator has that queue there. The "all queues" entry is worked out again from the
// statuses of the listed queues.
void EVT_Process_QDX_Queue() {
    constexpr const char* kRoutine = "EVT_Process_QDX_Queue";
    guarded(kRoutine, [&] {
        assertMainThread();
        const agent::TQDXAgentProperties* p = event();
        if (!p)
            return;
        GP_LogFields({kRoutine, "EventState:" + GetDataState(p->EventDataState),
                      "QueueRef:" + p->EventQueueReference});
        // Queues are indexed by location as well as by reference, so an event without one is
        // ignored whatever its state.
        if (p->EventLocation.empty())
            return;
        TConsoleContext& c = consoleContext();
        if (!c.G_QueueIndex)
            c.G_QueueIndex = std::make_unique<TQueueLocationSearchList>();
        TQueueLocationSearchList& index = *c.G_QueueIndex;
        const std::string& ref = p->EventQueueReference;
        const int at = index.IndexOf(ref);
        // A delete touches only this index. The queues box loses its line through
        // EVT_Process_Agent_Queue.
        if (p->EventDataState == kStateDelete) {
            if (at >= 0)
                index.DeleteQueue(at);
            return;
        }
        std::unique_ptr<TQDXQueue> queue;
        if (at >= 0) {
            // The location entry must go while the queue still holds its old location, because
            // that is the key it is removed by. For a queue moving from "A" to "B", changing the
            // field first would leave an entry under "A".
            RemoveEntryOf(index.LocationIndex, index.At(at)->Location, index.At(at));
            // Take hands ownership over from the index, so the same object is refilled and given
            // back to AddQueue below. `at` must not be used after this.
            queue = index.Take(at);
        } else {
            queue = std::make_unique<TQDXQueue>();
            queue->QueueRef = ref;
        }
        queue->Number = queue->DialNumber = std::to_string(p->EventStatusCode);
        queue->Location = p->EventLocation;
        queue->Name = p->EventName;
        queue->ItemType = p->EventItemType;
        index.AddQueue(std::move(queue));

        TQueuesList& list = queues();
        TQueueObject* shown = list.FindQueue(ref);
        if (!shown)
            return;
        // EventItemType is the queue's status here, not its kind; 3 means all closed.
        shown->QueueStatus = shown->QueueStatusCopy = p->EventItemType;
        // An empty list doesn't count as closed, and the loop stops at the first queue that isn't.
        // Statuses 3, 3, 3 give true; 3, 1, 3 give false after the second queue.
        bool allClosed = list.Count() > 0;
        for (int i = 0; i < list.Count() && allClosed; ++i)
            allClosed = list.Queue(i)->QueueStatusCopy == kQueueStatusAllClosed;
        TQueueObject& totals = list.AllQueues();
        TLineList& box = c.QueuesListBox;
        if (allClosed && totals.QueueStatusCopy != kQueueStatusAllClosed) {
            totals.QueueStatus = totals.QueueStatusCopy = kQueueStatusAllClosed;
            if (box.Count() > 0)
                box.Changed(0);
        } else if (!allClosed && totals.QueueStatusCopy == kQueueStatusAllClosed) {
            // -1 stands for "not all closed". It differs from 3, so the next time the last open
            // queue closes, the branch above runs again.
            totals.QueueStatus = totals.QueueStatusCopy = -1;
            if (box.Count() > 0)
                box.Changed(0);
        }
        if (const int line = list.LineOf(shown); line >= 0)
            box.Changed(line);
    });
}

// Counts are applied only while the queue statistics view is switched on; at other times the event
// is dropped.
void EVT_ProcessWallboard() {
    guarded("EVT_ProcessWallboard", [] {
        assertMainThread();
        const agent::TQDXAgentProperties* p = event();
        ConsoleWindow* w = consoleWindow();
        if (!p || !p->EventObject || !w || !w->ActionChecked(WindowAction::ViewQueueStatsAction))
            return;
        // The cast isn't checked at run time. It relies on Run being given this routine only for
        // events whose object is a TQDXWallboardQueue.
        queues().UpdateQueueCounts(*static_cast<const agent::TQDXWallboardQueue*>(p->EventObject));
    });
}

// Keeps the list of not-ready reasons, found by the code in EventAgentReference. Amending or
// deleting an unknown code does nothing. The list isn't created here, so it has to exist before
// the first such event.
void EVT_Process_ANR_Codes() {
    constexpr const char* kRoutine = "EVT_Process_ANR_Codes";
    guarded(kRoutine, [&] {
        assertMainThread();
        const agent::TQDXAgentProperties* p = event();
        if (!p)
            return;
        GP_LogFields({kRoutine, "EventState:" + GetDataState(p->EventDataState)});
        TNotReadyReasonsList& reasons = *consoleContext().G_NotReadyReasonsList;
        const int at = reasons.IndexOfCode(p->EventAgentReference);
        if (p->EventDataState == kStateAdd)
            reasons.Add(std::make_unique<TNotReadyReason>(p->EventAgentReference, p->EventDescription));
        else if (p->EventDataState == kStateAmend && at >= 0)
            reasons.Items(at)->Description = p->EventDescription;
        else if (p->EventDataState == kStateDelete && at >= 0)
            reasons.Delete(at);
    });
}

// A log-off removes the colleague, and any other status creates or updates the entry. The data
// state isn't looked at. As with the not-ready reasons, the list must already exist.
void EVT_Process_Colleague() {
    constexpr const char* kRoutine = "EVT_Process_Colleague";
    guarded(kRoutine, [&] {
        assertMainThread();
        const agent::TQDXAgentProperties* p = event();
        if (!p)
            return;
        GP_LogFields({kRoutine, "Ref:" + p->EventAgentReference, "Name:" + p->EventName,
                      "Ext:" + p->EventExtension, "Status:" + named<GP_GetAgentState>(p->EventStatusCode),
                      "Type:" + named<GP_GetClientType>(p->EventItemType)});
        const std::string ref = std::string(platform::trim(p->EventAgentReference));
        TColleagueList& colleagues = *consoleContext().G_ColleagueList;
        const int at = colleagues.IndexOf(ref);
        // A log-off for a colleague who isn't listed is simply ignored.
        if (p->EventStatusCode == QDXACS_LOGGEDOFF) {
            if (at >= 0)
                colleagues.Delete(at);
            return;
        }
        std::unique_ptr<TColleague> made;
        TColleague* colleague = at >= 0 ? colleagues.At(at) : nullptr;
        if (!colleague) {
            made = std::make_unique<TColleague>();
            made->Reference = ref;
            colleague = made.get();
        }
        colleague->Extension = std::string(platform::trim(p->EventExtension));
        colleague->Name = std::string(platform::trim(p->EventName));
        colleague->AgentState = p->EventStatusCode;
        // A new colleague joins the list only after its fields are set, so a lookup can't meet a
        // half-filled entry.
        if (made)
            colleagues.Add(ref, std::move(made));
    });
}

// --- devices --------------------------------------------------------------------------------

void AddForwardDevice(TInternalDevice& device, TInternalDevice* TInternalDevice::*entry,
                      const std::string& destination) {
    // `entry` selects which of the device's forwarding pointers to set. The target keeps a link
    // back in LinkedObjects, and both directions have to change together. An empty destination
    // clears the forwarding.
    guarded("AddForwardDevice", [&] {
        // This is a reference to the pointer inside the device, so assigning to `to` changes the
        // device itself. The old value must be saved first for the clean-up at the end.
        TInternalDevice*& to = device.*entry;
        TInternalDevice* const old = to;
        if (!destination.empty()) {
            TInternalDeviceList& list = devices();
            TInternalDevice* target = list.Find(destination);
            // A destination not yet known gets an entry holding just its number. When its own
            // snapshot arrives, the lookup by number finds this same object and fills it, so the
            // pointers to it stay right.
            if (!target) {
                auto made = std::make_unique<TInternalDevice>();
                made->DeviceNumber = destination;
                target = made.get();
                list.Add(destination, std::move(made));
            }
            to = target;
            // Two kinds of forwarding may lead to the same target, but the device is linked there
            // only once.
            if (!target->LinkedObjects.contains(&device))
                target->LinkedObjects.push_back(&device);
        } else {
            to = nullptr;
        }
        // The old destination forgets the device, unless another of its entries still leads there.
        if (old && old != to && device.ForwardAll != old && device.ForwardNoAnswer != old &&
            device.ForwardBusy != old) {
            // Suppose ForwardAll and ForwardBusy both lead to 200. When ForwardAll moves to 300,
            // ForwardBusy still equals the old target and the link stays; when ForwardBusy moves
            // too, no entry leads to 200 and the link is erased.
            old->LinkedObjects.erase(&device);
        }
    });
}

namespace {

// The record's numbering differs from the order here: destination 1 is for all calls, 2 for busy
// and 3 for no answer. sameState has to use the same mapping.
void setForwarding(TInternalDevice& device, const serverlink::TQDXDeviceSnapshot& r) {
    AddForwardDevice(device, &TInternalDevice::ForwardAll, r.ForwardDestination1);
    AddForwardDevice(device, &TInternalDevice::ForwardNoAnswer, r.ForwardDestination3);
    AddForwardDevice(device, &TInternalDevice::ForwardBusy, r.ForwardDestination2);
}

// A field copied here must be compared in sameState too, or a snapshot that changes only that
// field is dropped as unchanged. DeviceState in the record is the camped-on count. kUnused isn't
// copied but holds place 3, so kMessageReady reads flag 5.
void copyStates(TInternalDevice& device, const serverlink::TQDXDeviceSnapshot& r) {
    device.DoNotDisturb = r.Flags[kDoNotDisturb];
    device.DeviceInService = r.Flags[kInService];
    device.DeviceMonitored = r.Flags[kMonitored];
    device.CampedOnCount = r.DeviceState;
    device.MessageReady = r.Flags[kMessageReady];
    device.MessageSupport = r.Flags[kMessageSupport];
}

// Tells whether a snapshot would change anything. Forwarding is compared as text with the record's
// destinations, so this must run before setForwarding alters the pointers.
bool sameState(const TInternalDevice& d, const serverlink::TQDXDeviceSnapshot& r) {
    return d.GetForwardAllText() == r.ForwardDestination1 &&
           d.GetForwardNoAnswerText() == r.ForwardDestination3 &&
           d.GetForwardBusyText() == r.ForwardDestination2 && d.DoNotDisturb == r.Flags[kDoNotDisturb] &&
           d.DeviceInService == r.Flags[kInService] && d.DeviceMonitored == r.Flags[kMonitored] &&
           d.CampedOnCount == r.DeviceState && d.MessageReady == r.Flags[kMessageReady] &&
           d.MessageSupport == r.Flags[kMessageSupport];
}

// Every line that shows the device: its directory lines and its park device's line.
void redrawDevice(const TInternalDevice& device) {
    TConsoleContext& c = consoleContext();
    // A display object may be in either list, in both or in neither; a negative index means it has
    // no line there.
    for (const TDisplayObject* object : device.DisplayObjects)
        for (WindowList list : {WindowList::BusyLampList, WindowList::InternalDirectoryListBox})
            if (const int i = IndexOfDirectoryLine(c.List(list), object); i >= 0)
                c.List(list).Changed(i);
    if (device.ParkDevice) {
        // The list can hold lines of other kinds, for which the cast gives null and the line is
        // skipped. The loop goes on after a match, so several lines for one park device are all
        // redrawn.
        TLineList& parked = c.ParkedDevicesList;
        for (int i = 0; i < parked.Count(); ++i)
            if (const auto* line = dynamic_cast<const TParkDeviceLine*>(parked.Line(i));
                line && line->Device == device.ParkDevice)
                parked.Changed(i);
    }
}

// The operator's own extension: the out-of-service box and picture, the changed-settings form.
void ownExtension(const serverlink::TQDXDeviceSnapshot& r) {
    ConsoleWindow* w = consoleWindow();
    if (!w)
        return;
    // An extension that is in service but not monitored counts as out of service as well.
    const bool inService = r.Flags[kInService] && r.Flags[kMonitored];
    // The visible picture serves as the memory of the last state. The box therefore appears only
    // when the extension goes out of service, not at each further snapshot that says the same.
    if (!inService && !w->ImageVisible(WindowImage::OpPhoneOOSImage)) {
        GP_DisplayMsgBox(text("Your extension ") + r.Device + text(" is out of service.") + "\r\r" +
                             text("You will not be able to make or receive calls."),
                         mbOK, kMsgBoxPhoneOutOfService);
        w->SetImageVisible(WindowImage::OpPhoneOOSImage, true);
        w->SetImageVisible(WindowImage::OpPhoneOn, false);
    } else if (inService && w->ImageVisible(WindowImage::OpPhoneOOSImage)) {
        w->SetImageVisible(WindowImage::OpPhoneOOSImage, false);
        w->SetImageVisible(WindowImage::OpPhoneOn, true);
        // Once the extension is back, an error box still pending is closed along with the picture
        // change.
        if (GP_PendingErrorBoxOpen())
            GP_ClosePendingErrorBox();
    }
    // Do not disturb takes precedence over forwarding, and of the three destinations only the one
    // for all calls counts. With do not disturb off and a destination of blanks, the text stays
    // empty and an open form is closed.
    std::string settingsText;
    if (r.Flags[kDoNotDisturb])
        settingsText = text("Your phone has been set to do not disturb");
    else if (!std::string(platform::trim(r.ForwardDestination1)).empty())
        settingsText = text("Your phone has had call forwarding set.");
    if (settingsText.empty()) {
        if (formShown(WindowForm::ChangedPhoneSettingsForm))
            w->CloseForm(WindowForm::ChangedPhoneSettingsForm, ModalResult::mrCancel);
    } else if (!w->FormVisible(WindowForm::ChangedPhoneSettingsForm)) {
        // The text is set before the box is asked for. While the form is already visible neither
        // step is repeated, so a run of snapshots doesn't bring up a run of boxes.
        w->SetChangedPhoneSettingsText(settingsText);
        GP_DisplayMsgBox("", mbOK, kMsgBoxPhoneSettingsChanged);
    }
}

} // namespace

void EVT_Process_Device_SnapShot() {
    constexpr const char* kRoutine = "EVT_Process_Device_SnapShot";
    guarded(kRoutine, [&] {
        assertMainThread();
        GP_LogFields({kRoutine});
        const agent::TQDXAgentProperties* p = event();
        if (!p || !p->EventObject)
            return;
        const auto& r = *static_cast<const serverlink::TQDXDeviceSnapshot*>(p->EventObject);
        // The own extension is handled before the unchanged test below, so its pictures and form
        // are brought into line even by a snapshot that alters nothing in the list. The empty test
        // keeps a nameless record from matching an unset extension.
        if (!r.Device.empty() && r.Device == consoleSettings().UserExt)
            ownExtension(r);
        TInternalDeviceList& list = devices();
        TInternalDevice* device = list.Find(r.Device);
        if (!device) {
            auto made = std::make_unique<TInternalDevice>();
            made->DeviceNumber = r.Device;
            copyStates(*made, r);
            device = made.get();
            list.Add(r.Device, std::move(made));
            // Forwarding is set only after the device is in the list. A device forwarded to its
            // own number is then found by the lookup, instead of a second object being made for
            // that number.
            setForwarding(*device, r);
            return;
        }
        // A repeated snapshot ends here and costs no redrawing.
        if (sameState(*device, r))
            return;
        copyStates(*device, r);
        setForwarding(*device, r);
        // Redrawing comes last, so the lines are marked when both the states and the forwarding
        // are new.
        redrawDevice(*device);
    });
}

void EVT_Process_CallDevice_SnapShot() {
    guarded("EVT_Process_CallDevice_SnapShot", [] {
        assertMainThread();
        const agent::TQDXAgentProperties* p = event();
        TRuntimeEventsThread* thread = consoleContext().G_RuntimeEventsThread.get();
        if (!p || !p->EventObject || !thread)
            return;
        const auto& r = *static_cast<const serverlink::TQDXDeviceCallSnapshot*>(p->EventObject);
        // The fields are copied into an object that the thread then owns, so its work doesn't
        // depend on the event record still being there. Without a thread the snapshot is dropped.
        auto s = std::make_unique<TCallDeviceSnapShot>();
        s->Device = r.DeviceName;
        s->CallID = r.CallIdentifier;
        s->State = r.CallState;
        s->CallType = r.CallType;
        s->Origin = r.Origin;
        s->Cause = r.Cause;
        s->Caller = r.Caller;
        s->Callee = r.Callee;
        thread->AddDeviceSnapShot(std::move(s));
    });
}

void EVT_Process_MessageDevice_SnapShot() {
    guarded("EVT_Process_MessageDevice_SnapShot", [] {
        assertMainThread();
        const agent::TQDXAgentProperties* p = event();
        TRuntimeEventsThread* thread = consoleContext().G_RuntimeEventsThread.get();
        if (!p || !p->EventObject || !thread)
            return;
        const auto& r = *static_cast<const serverlink::TDeviceMessageSnapshot*>(p->EventObject);
        auto s = std::make_unique<TMessageDeviceSnapShot>();
        s->Device = r.DeviceName;
        s->MessageRef = r.MessageReference;
        s->MessageState = r.MessageState;
        // The record's general values get their meaning here: the first is the call's ID, the
        // second the message's priority.
        s->CallID = r.Value1;
        s->MessagePriority = r.Value2;
        s->MessageFlag = r.Flag;
        s->MessageText1 = r.Text1;
        s->MessageText2 = r.Text2;
        thread->AddDeviceSnapShot(std::move(s));
    });
}

void EVT_Process_Broadcast() {
    guarded("EVT_Process_Broadcast", [] {
        assertMainThread();
        const agent::TQDXAgentProperties* p = event();
        TRuntimeEventsThread* thread = consoleContext().G_RuntimeEventsThread.get();
        if (!p || !thread)
            return;
        // The start and end markers bracket a snapshot transfer and go to the same thread as the
        // snapshots themselves. They carry no object, so none is required, and other event types
        // are ignored.
        if (p->EventType == kTransferStart)
            thread->StartDeviceSnapShot();
        else if (p->EventType == kTransferEnd)
            thread->AddDeviceSnapShotEndEvent();
    });
}

// --- services and environment properties ----------------------------------------------------

void EVT_ServiceStatus(const serverlink::TServiceStatus* status) {
    // Takes the status as an argument, which Run draws from the current event; null is ignored. A
    // service name not handled below is logged and changes nothing further.
    constexpr const char* kRoutine = "EVT_ServiceStatus";
    guarded(kRoutine, [&] {
        assertMainThread();
        if (!status)
            return;
        GP_LogFields({kRoutine, "Service:" + status->ServiceName,
                      std::string("Status:") + (status->Status != 0 ? "Yes" : "No"),
                      "Reason:" + std::to_string(status->Reason), "Instance:" + status->Instance});
        TConsoleContext& c = consoleContext();
        if (!c.G_LocalEnvironment)
            c.G_LocalEnvironment = std::make_unique<TLocalEnvironment>();
        TLocalEnvironment& env = *c.G_LocalEnvironment;
        const bool up = status->Status != 0;
        TConfigurationDownload* download = c.G_ConfigurationDownload.get();
        // The flag is set before the download is called, so code run from there finds the new
        // state. The call is made when the service goes down as well as when it comes up. RECORD
        // has a flag but no download step.
        if (status->ServiceName == "EXCHANGE") {
            env.SetExchangeServiceActive(up);
            if (download)
                download->EVT_DownloadExchangeDetails();
        } else if (status->ServiceName == "PRESENCE") {
            env.SetPresenceServiceActive(up);
            if (download)
                download->EVT_DownloadPresenceDetails();
        } else if (status->ServiceName == "RECORD") {
            env.SetRecordServiceActive(up);
        }
    });
}

// Stores one permission sent by the server, then brings the window's actions and an open status
// form into line with the stored permissions.
void ProcessEnvProperties(const serverlink::TEnvironmentProperty& property) {
    constexpr const char* kRoutine = "ProcessEnvProperties";
    guarded(kRoutine, [&] {
        assertMainThread();
        GP_LogFields(
            {kRoutine, "Property_Name:" + property.PropertyName, "Property_Data:" + property.PropertyData});
        TRegistryObject* s = consoleContext().G_Operator_Registry.get();
        if (!s)
            return;
        // Blanks and case don't matter, but the value must be the single letter: " y " gives true,
        // while "Yes", "1" and an empty text give false.
        const bool value = platform::upperCase(std::string(platform::trim(property.PropertyData))) == "Y";
        const std::string& name = property.PropertyName;
        if (name == "Allow Contact Deletions")
            s->AllowContactDeletions = value;
        else if (name == "Allow Internal Contact Additions")
            s->AllowInternalContactAdditions = value;
        else if (name == "Allow External Contact Additions")
            s->AllowExternalContactAdditions = value;
        else if (name == "Allow Presence Status Amendments")
            s->AllowPresenceStatusAmendments = value;
        else if (name == "Allow Contact Amendments")
            s->AllowContactAmendments = value;
        // The window is set from all the stored values, not just the one that changed, so an
        // unknown property name only repeats the present state. AllowExternalContactAdditions is
        // stored but governs no action here.
        if (ConsoleWindow* w = consoleWindow()) {
            w->SetActionVisible(WindowAction::ContactsAddContactAction, s->AllowInternalContactAdditions);
            w->SetActionVisible(WindowAction::ContactsDeleteContactAction, s->AllowContactDeletions);
            // Deleting a number counts as amending a contact, so it follows this permission and
            // not the one for deleting contacts.
            for (WindowAction a :
                 {WindowAction::ContactsRemoveFromBLFAction, WindowAction::ContactsAddNumberToBLFAction,
                  WindowAction::ContactsDeleteNumberAction})
                w->SetActionVisible(a, s->AllowContactAmendments);
        }
        ConsoleDialogs* dialogs = consoleServices().dialogs;
        if (DialogShown(dialogs, ConsoleDialog::StatusForm))
            dialogs->StatusSetPresenceEditVisible(s->AllowPresenceStatusAmendments);
    });
}

// --- the console window's event handler -----------------------------------------------------

void TConsoleEventSink::Run(OperatorEventRoutine routine) {
    using E = OperatorEventRoutine;
    TConsoleContext& c = consoleContext();
    // The switch has no default, which lets a compiler that checks enum switches warn when a new
    // routine has no case.
    switch (routine) {
    case E::None:
        return;
    case E::EVT_Process_Connection:
        return EVT_Process_Connection();
    case E::EVT_Process_Login:
        return EVT_Process_Login();
    case E::EVT_ClientVersion:
        return EVT_ClientVersion();
    case E::EVT_ProcessNewConnection:
        return EVT_ProcessNewConnection();
    case E::EVT_Process_Confirmation:
        return EVT_Process_Confirmation();
    case E::EVT_Process_Failure:
        return EVT_Process_Failure();
    case E::EVT_Process_Agent_Call:
        return EVT_Process_Agent_Call();
    case E::EVT_Process_Agent_Queue:
        return EVT_Process_Agent_Queue();
    case E::EVT_Process_Agent_Status:
        return EVT_Process_Agent_Status();
    case E::EVT_Process_QDX_Queue:
        return EVT_Process_QDX_Queue();
    case E::EVT_Process_ANR_Codes:
        return EVT_Process_ANR_Codes();
    case E::EVT_Process_Colleague:
        return EVT_Process_Colleague();
    case E::EVT_ProcessWallboard:
        return EVT_ProcessWallboard();
    case E::EVT_Process_Device_SnapShot:
        return EVT_Process_Device_SnapShot();
    case E::EVT_Process_CallDevice_SnapShot:
        return EVT_Process_CallDevice_SnapShot();
    case E::EVT_Process_MessageDevice_SnapShot:
        return EVT_Process_MessageDevice_SnapShot();
    case E::EVT_Process_Broadcast:
        return EVT_Process_Broadcast();
    case E::EVT_ServiceStatus: {
        // This handler takes its record as an argument, so it is fetched here. Without an agent it
        // gets null and returns at once.
        const agent::TQDXAgentProperties* p = event();
        return EVT_ServiceStatus(p ? static_cast<const serverlink::TServiceStatus*>(p->EventObject)
                                   : nullptr);
    }
    case E::EVT_Process_Contact:
        return EVT_Process_Contact();
    case E::EVT_Process_Directory_Group:
        return EVT_Process_Directory_Group();
    case E::EVT_ProcessRecordChangeEvent:
        return EVT_ProcessRecordChangeEvent();
    // The configuration steps belong to the download object; when there is none, the events are
    // dropped.
    case E::EVT_Process_ConfigurationStart:
        if (c.G_ConfigurationDownload)
            c.G_ConfigurationDownload->EVT_Process_ConfigurationStart();
        return;
    case E::EVT_Process_ConfigurationEnd:
        if (c.G_ConfigurationDownload)
            c.G_ConfigurationDownload->EVT_Process_ConfigurationEnd();
        return;
    case E::EVT_Process_Configuration:
        if (c.G_ConfigurationDownload)
            c.G_ConfigurationDownload->EVT_Process_Configuration();
        return;
    // The answer goes straight to the runtime events thread, if there is one, and no event record
    // is read.
    case E::KeepAliveReply:
        if (c.G_RuntimeEventsThread)
            c.G_RuntimeEventsThread->KeepAliveAnswered();
        return;
    }
}

} // namespace console
