#include "console/model/monitored_devices.h"

#include <algorithm>
#include <cstdio>

#include "common/ctbinding/tsapi.h"
#include "console/agent/qdx_agent.h"
#include "console/model/call_display.h"
#include "console/model/call_lists.h"
#include "console/model/call_model_links.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/dialog_services.h"
#include "console/model/directory_views.h"
#include "console/model/display_objects.h"
#include "console/model/message_boxes.h"
#include "console/model/park_devices.h"
#include "console/model/settings.h"
#include "console/names/code_names.h"
#include "platform/loop.h"

namespace console {

namespace {

bool sameCall(const TDisplayObject& a, const TDisplayObject& b) {
    return a.State == b.State && a.Origin == b.Origin && a.CallType == b.CallType && a.Cause == b.Cause &&
           a.CallID == b.CallID;
}

void copyCall(TDisplayObject& to, const TDisplayObject& from) {
    to.State = from.State;
    to.Origin = from.Origin;
    to.CallType = from.CallType;
    to.Cause = from.Cause;
    to.CallID = from.CallID;
}

bool sameMessage(const TDisplayObject& a, const TDisplayObject& b) {
    return a.Message() == b.Message();
}

void copyMessage(TDisplayObject& to, const TDisplayObject& from) {
    to.SetMessage(from.Message());
}

// The first line changed (or a refresh is forced): it is repainted on a change, and every other
// line of the device takes its state and is repainted when it changed.
void refreshLines(TInternalDevice& device, bool change, bool forceRefresh,
                  bool (*same)(const TDisplayObject&, const TDisplayObject&),
                  void (*copy)(TDisplayObject&, const TDisplayObject&)) {
    if (!change && !forceRefresh)
        return;
    TDisplayObject& first = *device.DisplayObjects.front();
    if (change)
        device.RefreshScreenObjects(&first);
    for (size_t i = 1; i < device.DisplayObjects.size(); ++i) {
        TDisplayObject& other = *device.DisplayObjects[i];
        bool differed = !same(other, first);
        copy(other, first);
        if (change || differed)
            device.RefreshScreenObjects(&other);
    }
}

// The confirmation mask that has the driver confirm every request by event.
constexpr int32_t kAsyncConfirmations = 256;

bool isCauseOfNote(int32_t cause) {
    return cause == 3 || cause == 33 || cause == 12;
}

ConsoleDialogs* dialogs() {
    const TConsoleContext* context = currentConsoleContext();
    return context ? context->Services.dialogs : nullptr;
}

// The display object a visible dialog shows; none when the dialog is not visible.
const TDisplayObject* shownLine(const ConsoleDialogs* d, ConsoleDialog dialog) {
    if (!d || !d->DialogVisible(dialog))
        return nullptr;
    return dynamic_cast<const TDisplayObject*>(d->DialogDisplayObject(dialog));
}

// The status window's lock while it shows the device: the window reads the device's lines
// from its own updates.
class StatusWindowLock {
public:
    explicit StatusWindowLock(const TInternalDevice& device) {
        ConsoleDialogs* d = dialogs();
        const TDisplayObject* line = shownLine(d, ConsoleDialog::StatusForm);
        if (line && line->GetDetails() == &device) {
            status_ = d;
            status_->StatusLock();
        }
    }
    ~StatusWindowLock() {
        if (status_)
            status_->StatusUnLock();
    }
    StatusWindowLock(const StatusWindowLock&) = delete;
    StatusWindowLock& operator=(const StatusWindowLock&) = delete;
    // The window of the device, or none.
    ConsoleDialogs* Status() const { return status_; }

private:
    ConsoleDialogs* status_ = nullptr;
};

} // namespace

bool TMessageDeviceSnapShot::CanReclaim() const {
    if (MessageState == 1)
        return false;
    if (CallID >= 0 && ServiceQueueCall)
        return true;
    return CallID < 0;
}

std::string TMessageDeviceSnapShot::GetSortKey() const {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(MessagePriority));
    return std::string(hex) + (MessageFlag ? "00" : "01");
}

int TMessageDeviceSnapShot::CompareSortKeys(std::string_view left, std::string_view right) {
    if (left.size() != right.size())
        return left.size() < right.size() ? -1 : 1;
    return left.compare(right);
}

TInternalDevice::~TInternalDevice() {
    if (ParkDevice && ParkDevice->Device == this)
        ParkDevice->Device = nullptr;
}

std::string TInternalDevice::GetForwardAllText() const {
    return ForwardAll ? ForwardAll->DeviceNumber : std::string();
}
std::string TInternalDevice::GetForwardNoAnswerText() const {
    return ForwardNoAnswer ? ForwardNoAnswer->DeviceNumber : std::string();
}
std::string TInternalDevice::GetForwardBusyText() const {
    return ForwardBusy ? ForwardBusy->DeviceNumber : std::string();
}

bool TInternalDevice::IsForwardActive() const {
    for (const TInternalDevice* to : {ForwardAll, ForwardNoAnswer, ForwardBusy})
        if (to && to->VoiceMailDevice)
            return true;
    return false;
}

int TInternalDevice::GetCallStatusPriority(int32_t state) {
    switch (state) {
    case 1:
        return 1;
    case 2:
        return 4;
    case 3:
        return 2;
    case 4:
        return 6;
    case 5:
        return 7;
    case 10:
        return 3;
    case 11:
        return 5;
    default:
        return -1;
    }
}

TCallDeviceSnapShot* TInternalDevice::GetNextCallSnapShotEvent() const {
    TCallDeviceSnapShot* best = nullptr;
    // In call-ID order: the first of the highest priority wins.
    for (const auto& [id, snapshot] : CallSnapshots)
        if (!best || GetCallStatusPriority(snapshot->State) > GetCallStatusPriority(best->State))
            best = snapshot.get();
    return best;
}

bool TInternalDevice::Unused() const {
    // A device that forwards is in its destination's links, so it stays too.
    return DisplayObjects.empty() && MessageSnapshots.empty() && LinkedObjects.empty() && !ParkDevice &&
           !ForwardAll && !ForwardNoAnswer && !ForwardBusy;
}

std::string TInternalDevice::Name() const {
    return DisplayObjects.empty() ? std::string() : DisplayObjects.front()->GetName();
}

void TInternalDevice::ProcessCallSnapShot(bool forceRefresh, const TCallDeviceSnapShot* given) {
    assertMainThread();
    if (!given)
        return;
    try {
        // A copy: the snapshot given may be one of ours, which this may free.
        TCallDeviceSnapShot snapshot = *given;
        {
            StatusWindowLock status(*this);
            TCallDeviceSnapShot* own = &snapshot;
            auto held = CallSnapshots.find(snapshot.CallID);
            if (held == CallSnapshots.end()) {
                if (snapshot.State != 1)
                    own = CallSnapshots
                              .emplace(snapshot.CallID, std::make_unique<TCallDeviceSnapShot>(snapshot))
                              .first->second.get();
            } else {
                *held->second = snapshot;
                own = held->second.get();
            }
            if (status.Status())
                status.Status()->StatusUpdateCall(own);
        }
        if (DisplayObjects.empty()) {
            if (snapshot.State == 1)
                CallSnapshots.erase(snapshot.CallID);
            return;
        }
        TDisplayObject& first = *DisplayObjects.front();
        bool change = false;
        bool showsOther = first.CallID != -1 && first.CallID != snapshot.CallID &&
                          GetCallStatusPriority(first.State) > GetCallStatusPriority(snapshot.State);
        if (!showsOther) {
            const TCallDeviceSnapShot* show = &snapshot;
            if (snapshot.State == 1) {
                first.State = first.Origin = first.CallType = first.Cause = first.CallID = -1;
                CallSnapshots.erase(snapshot.CallID);
                show = GetNextCallSnapShotEvent();
                change = true;
            }
            if (show) {
                bool same = first.State == show->State && first.Origin == show->Origin &&
                            first.CallType == show->CallType && first.CallID == show->CallID;
                bool shows = !same || (isCauseOfNote(show->Cause) && first.Cause != show->Cause);
                if (shows) {
                    first.State = show->State;
                    first.Origin = show->Origin;
                    first.Cause = show->Cause;
                    first.CallType = show->CallType;
                    first.CallID = show->CallID;
                    change = true;
                }
            }
        } else if (snapshot.State == 1) {
            CallSnapshots.erase(snapshot.CallID);
        }
        refreshLines(*this, change, forceRefresh, sameCall, copyCall);
    } catch (const std::exception& e) {
        EXCEPTION("TInternalDevice.ProcessCallSnapShot", e.what());
    }
}

void TInternalDevice::ProcessMessageSnapShot(bool forceRefresh, const TMessageDeviceSnapShot* given) {
    assertMainThread();
    if (!given)
        return;
    try {
        TMessageDeviceSnapShot snapshot = *given;
        TMessageDeviceSnapShot* own = nullptr;
        {
            StatusWindowLock status(*this);
            auto held = MessageSnapshots.find(snapshot.MessageRef);
            if (held != MessageSnapshots.end()) {
                own = held->second.get();
                bool inQueue = own->ServiceQueueCall;
                *own = snapshot;
                own->ServiceQueueCall = inQueue;
            } else if (snapshot.MessageState != 1) {
                own = MessageSnapshots
                          .emplace(snapshot.MessageRef, std::make_unique<TMessageDeviceSnapShot>(snapshot))
                          .first->second.get();
                own->ServiceQueueCall = false;
            }
            if (status.Status())
                status.Status()->StatusUpdateMessage(own ? own : &snapshot);
        }
        if (DisplayObjects.empty()) {
            if (snapshot.MessageState == 1)
                MessageSnapshots.erase(snapshot.MessageRef);
            return;
        }
        TDisplayObject& first = *DisplayObjects.front();
        bool change = false;
        const std::string& firstRef = first.Message().Ref;
        if (firstRef.empty() || firstRef == snapshot.MessageRef) {
            const TMessageDeviceSnapShot* show = own ? own : &snapshot;
            if (snapshot.MessageState == 1) {
                change = true;
                first.SetMessage(kNoLineMessage);
                MessageSnapshots.erase(snapshot.MessageRef);
                show = MessageSnapshots.empty() ? nullptr : MessageSnapshots.begin()->second.get();
            }
            if (show) {
                const TLineMessage shown{show->MessageState, show->MessageRef,   show->MessagePriority,
                                         show->MessageFlag,  show->MessageText1, show->MessageText2};
                if (first.Message() != shown) {
                    first.SetMessage(shown);
                    change = true;
                }
            }
        } else if (snapshot.MessageState == 1) {
            MessageSnapshots.erase(snapshot.MessageRef);
        }
        refreshLines(*this, change, forceRefresh, sameMessage, copyMessage);
    } catch (const std::exception& e) {
        EXCEPTION("TInternalDevice.ProcessMessageSnapShot", e.what());
    }
}

void TInternalDevice::RefreshScreenObjects(TDisplayObject* line) {
    assertMainThread();
    try {
        TConsoleContext* context = currentConsoleContext();
        if (!context || !line)
            return;
        ConsoleWindow* window = context->Services.window;
        struct Shown {
            WindowPanel panel;
            WindowList list;
        };
        bool selectedRepainted = false;
        for (Shown s : {Shown{WindowPanel::BusyLampPanel, WindowList::BusyLampList},
                        Shown{WindowPanel::InternalExtensionsPanel, WindowList::InternalDirectoryListBox}}) {
            if (window && !window->PanelVisible(s.panel))
                continue;
            TLineList& lines = context->List(s.list);
            if (int i = IndexOfDirectoryLine(lines, line); i >= 0) {
                lines.Changed(i);
                selectedRepainted = selectedRepainted || lines.View().ItemIndex() == i;
            }
        }
        // The held calls of this device show its state too.
        TLineList& held = context->List(WindowList::HoldQueueList);
        const std::string indexes = GP_HLIndexOfExt(WindowList::HoldQueueList, DeviceNumber);
        for (size_t at = 0; at < indexes.size();) {
            const size_t comma = indexes.find(',', at);
            const int i = std::stoi(indexes.substr(at, comma - at));
            at = comma == std::string::npos ? indexes.size() : comma + 1;
            if (const auto* heldLine = dynamic_cast<const THeldCallDisplayObject*>(held.Line(i));
                heldLine && heldLine->Call)
                GP_UpdateHeldCallDisplay(heldLine->Call, kDisplayRefresh);
        }
        ConsoleDialogs* d = context->Services.dialogs;
        if (shownLine(d, ConsoleDialog::StatusForm) == line)
            d->StatusUpdatePresenceImage(line->GetImage());
        if (shownLine(d, ConsoleDialog::PresenceSetWarningForm) == line)
            d->PresenceWarningUpdatePhoneStatus(line->GetDeviceImage(), line->GetStateText());
        if (selectedRepainted)
            callModelLinks().SetupToolButtonState();
    } catch (const std::exception& e) {
        EXCEPTION("TInternalDevice.RefreshScreenObjects", e.what());
    }
}

void TInternalDevice::RefreshDeviceStatus(bool forceRefresh) {
    try {
        if (TCallDeviceSnapShot* next = GetNextCallSnapShotEvent())
            ProcessCallSnapShot(forceRefresh, next);
        if (!MessageSnapshots.empty())
            ProcessMessageSnapShot(forceRefresh, MessageSnapshots.begin()->second.get());
    } catch (const std::exception& e) {
        EXCEPTION("TInternalDevice.RefreshDeviceStatus", e.what());
    }
}

namespace {

bool operatorOnline() {
    const TConsoleContext* context = currentConsoleContext();
    const agent::TQDXAgent* agent = context ? context->G_OperatorOBJ : nullptr;
    return agent && agent->Connected() && agent->LoggedIn();
}

} // namespace

namespace {

// Repaints the directory list boxes whose panels are visible.
void repaintDirectories() {
    TConsoleContext& context = consoleContext();
    ConsoleWindow* window = context.Services.window;
    struct Shown {
        WindowPanel panel;
        WindowList list;
    };
    for (Shown s : {Shown{WindowPanel::BusyLampPanel, WindowList::BusyLampList},
                    Shown{WindowPanel::InternalExtensionsPanel, WindowList::InternalDirectoryListBox},
                    Shown{WindowPanel::ExternalExtensionsPanel, WindowList::ExternalNumbersList}}) {
        if (!window || !window->PanelVisible(s.panel))
            continue;
        TLineList& lines = context.List(s.list);
        TListViewState& view = lines.View();
        const int end = std::min(lines.Count(), view.TopIndex() + view.VisibleLines());
        for (int i = std::max(0, view.TopIndex()); i < end; ++i)
            view.InvalidateLine(i);
    }
}

// A service flag changes; a service that goes down repaints the directories and drops its
// objects.
void switchService(bool& active, bool flag, void (CallModelLinks::*removeObjects)()) {
    if (flag == active)
        return;
    active = flag;
    if (!flag) {
        repaintDirectories();
        (callModelLinks().*removeObjects)();
    }
}

} // namespace

void GP_SetCTEnvProperty() {
    constexpr const char* kName = "GP_SetCTEnvProperty";
    try {
        if (consoleSettings().ServerBasedCallControl)
            return;
        GP_LogFields({kName, "TGetEnvironmentProperty"});
        TTSAPI* driver = TTSAPI::instance();
        CTEnvironmentProperty* property = driver ? driver->TGetEnvironmentProperty() : nullptr;
        if (!property)
            return;
        property->AsyncConfirmationMask = kAsyncConfirmations;
        GP_LogFields({kName, "TSetEnvironmentProperty"});
        const int rc = driver->TSetEnvironmentProperty(property);
        std::string name;
        GP_GetActionError(rc, name);
        GP_LogFields({kName, "TSetEnvironmentProperty - " + name});
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

bool GP_ActiveOrHeldCalls(bool loggingOut) {
    try {
        TConsoleContext& context = consoleContext();
        ConsoleMessageBoxes* boxes = context.Services.messageBoxes;
        auto tell = [&](const char* english) {
            ConsoleWindow* window = context.Services.window;
            if (boxes)
                boxes->ShowInformation(window ? window->ConsoleText(english) : english, mbOK);
            return true;
        };
        const bool serverClearsHeld = context.G_OperatorOBJ && context.G_OperatorOBJ->P().ClearHeldCallsInd;
        if (!serverClearsHeld && context.HoldQueueList.Count() > 0)
            return tell(loggingOut ? "You cannot logout while there are still calls in progress."
                                   : "You cannot exit while there are still calls in progress.");
        if (context.CurrentCallList.Count() > 0)
            return tell(loggingOut ? "You cannot logout while you have active calls."
                                   : "You cannot exit while you have active calls.");
    } catch (const std::exception& e) {
        EXCEPTION("GP_ActiveOrHeldCalls", e.what());
    }
    return false;
}

void TLocalEnvironment::SetExchangeServiceActive(bool flag) {
    switchService(ExchangeServiceActive, flag, &CallModelLinks::RemoveCalendarObjects);
}

void TLocalEnvironment::SetPresenceServiceActive(bool flag) {
    switchService(PresenceServiceActive, flag, &CallModelLinks::RemovePresenceObjects);
}

void TLocalEnvironment::SetRecordServiceActive(bool flag) {
    if (flag == RecordServiceActive)
        return;
    RecordServiceActive = flag;
    callModelLinks().SetupToolButtonState();
}

bool TLocalEnvironment::ExchangeAvailable() const {
    return ExchangeServiceActive && operatorOnline();
}
bool TLocalEnvironment::PresenceAvailable() const {
    return PresenceServiceActive && operatorOnline();
}
bool TLocalEnvironment::RecordingAvailable() const {
    return RecordServiceActive && operatorOnline();
}

namespace {

template <class Snapshot, class Process> void postToDevice(Snapshot snapshot, Process process) {
    TConsoleContext* context = currentConsoleContext();
    platform::EventLoop* loop = context ? context->Services.mainLoop : nullptr;
    if (!loop)
        return;
    loop->post([context, snapshot = std::move(snapshot), process] {
        if (currentConsoleContext() != context || !context->G_InternalDeviceList)
            return;
        if (TInternalDevice* device = context->G_InternalDeviceList->Find(snapshot.Device))
            (device->*process)(false, &snapshot);
    });
}

} // namespace

void GP_PostCallSnapShot(TCallDeviceSnapShot snapshot) {
    postToDevice(std::move(snapshot), &TInternalDevice::ProcessCallSnapShot);
}

void GP_PostMessageSnapShot(TMessageDeviceSnapShot snapshot) {
    postToDevice(std::move(snapshot), &TInternalDevice::ProcessMessageSnapShot);
}

} // namespace console
