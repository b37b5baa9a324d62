// Dragging lines between the main window's lists: the drag object and its picture, arming a
// drag on a left press, and the drop rules of the directory, speed-dial, park and queue lists.
#include "console/window/call_drag.h"

#include <QApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>

#include "call_requests.h"
#include "console/agent/qdx_agent.h"
#include "console/model/call_events.h"
#include "console/model/call_objects.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/display_objects.h"
#include "console/model/invoke_ids.h"
#include "console/model/monitored_devices.h"
#include "console/model/park_devices.h"
#include "console/model/queue_list.h"
#include "console/model/server_queues.h"
#include "console/model/settings.h"
#include "console/model/speed_dials.h"
#include "console/model/window_state.h"
#include "console/names/code_names.h"
#include "console/window/call_window.h"
#include "console/window/console_form.h"
#include "console/window/dial_key.h"
#include "console/window/directory_drawing.h"
#include "console/window/line_list_view.h"
#include "console/window/list_panels.h"
#include "platform/text.h"
#include "platform/ui_app.h"
#include "platform/ui_text.h"

namespace console {

namespace {

// The lists a drag can start from. The speed-dial and queue lists are absent, so they only receive
// drops.
constexpr WindowList kDragSources[] = {WindowList::CallList,           WindowList::CurrentCallList,
                                       WindowList::HoldQueueList,      WindowList::ParkedDevicesList,
                                       WindowList::BusyLampList,       WindowList::InternalDirectoryListBox,
                                       WindowList::ExternalNumbersList};
// The lists this class makes ready to receive a drop. Four of them are drag sources too: the three
// directory lists and the park list.
constexpr WindowList kDropTargets[] = {WindowList::BusyLampList,        WindowList::InternalDirectoryListBox,
                                       WindowList::ExternalNumbersList, WindowList::SpeedDialListBox,
                                       WindowList::ParkedDevicesList,   WindowList::QueuesListBox};

// These three lists share one pair of drag-over and drop rules, so the dispatchers test for the
// group before they look at single lists.
bool isDirectory(WindowList list) {
    return list == WindowList::BusyLampList || list == WindowList::InternalDirectoryListBox ||
           list == WindowList::ExternalNumbersList;
}

// The list the drag in progress comes from, by its control name.
bool dragSource(WindowList& source) {
    const platform::ui::DragRequest* drag = platform::ui::currentDrag();
    if (drag == nullptr || drag->source == nullptr)
        return false;
    // The source widget is recognised by its object name alone, so a list renamed away from its
    // WindowListName would no longer count as a source. On false the output argument is left
    // untouched.
    const std::string name = platform::ui::fromQt(drag->source->objectName());
    for (WindowList list : kWindowLists)
        if (name == WindowListName(list)) {
            source = list;
            return true;
        }
    return false;
}

// Folds two cases into one null result: the line is no call line, or it is one that has no call
// attached. Callers then need a single test.
TCallObject* callOf(TObject* line) {
    TBaseCallDisplayObject* call = AsCallLine(line);
    return call ? call->Call : nullptr;
}

// The transfer in progress (the call held for a consultation), or none.
const TCallObject* transferObj() {
    const TConsoleContext& c = consoleContext();
    return c.CallEvents ? c.CallEvents->HeldConsultationCall : nullptr;
}

bool logging() {
    return consoleSettings().LoggingOn;
}

} // namespace

// An empty pixmap stands for "no picture" and does not stop the drag. It is returned when pictures
// are switched off, when there is no list, or when the selected row has no visible rectangle.
QPixmap TListBoxDragObject::GetDragImages() const {
    if (!ShowPicture || Control == nullptr)
        return {};
    const QRect line = Control->itemRect(Control->itemIndex());
    if (line.isEmpty())
        return {};
    QPixmap picture = Control->viewport()->grab(line);
    const QImage image = picture.toImage();
    // The mask is keyed on the colour of the row's top left pixel, so whatever a drawing routine
    // paints in that corner decides which pixels it covers.
    picture.setMask(QBitmap::fromImage(image.createMaskFromColor(image.pixel(0, 0), Qt::MaskInColor)));
    return picture;
}

// Builds the drag object for the selected row, or returns nothing when no row is selected or
// building it throws. It reads the selection and not the mouse position, so the row must already
// be selected by then.
std::optional<TListBoxDragObject> ListBoxStartDrag(TLineListView& list) {
    try {
        const int row = list.itemIndex();
        if (row < 0)
            return std::nullopt;
        const QRect line = list.itemRect(row);
        const QPoint cursor = list.viewport()->mapFromGlobal(QCursor::pos());
        TListBoxDragObject drag;
        drag.Control = &list;
        drag.ShowPicture = consoleSettings().DisplayDragImage;
        // The cursor's offset inside the row keeps the picture under the mouse where it was
        // grabbed. With the cursor at (40, 57) in the viewport and the row starting at (0, 48),
        // the hot spot is (40, 9).
        drag.HotSpot = cursor - line.topLeft();
        return drag;
    } catch (const std::exception& e) {
        FormException("ListBoxStartDrag", e);
        return std::nullopt;
    }
}

TCallDrag::TCallDrag(TConsoleForm& form) : QObject(&form), form_(form) {
    setObjectName("CallDrag");
    // The form's drag state calls this hook once a drag should start. It captures this object, so
    // it must not outlive it; the destructor clears it.
    form.ListDrag().begin = [this](platform::ui::LineListView& list, int) {
        // Disarmed at once: a later move of the same press starts nothing.
        form_.ListDrag().startRect = QRect();
        if (auto* view = dynamic_cast<TLineListView*>(&list))
            begin(*view);
        // Reset on every return from begin, including when no row was selected and no drag was
        // started, so the flag cannot stay set after a failed start.
        form_.ListDrag().inProgress = false;
    };
    for (WindowList list : kDragSources)
        if (TLineListView* view = form.ListView(list)) {
            view->setMouseTracking(true);
            view->viewport()->installEventFilter(this);
        }
    for (WindowList list : kDropTargets)
        if (TLineListView* view = form.ListView(list)) {
            view->viewport()->setAcceptDrops(true);
            // A list that is both source and target gets here twice. Qt keeps one entry per filter
            // object and only moves it to the front, so its events are still handled once.
            view->viewport()->installEventFilter(this);
        }
}

TCallDrag::~TCallDrag() {
    // The form is the parent and still exists here, so its hook has to be emptied before the
    // captured pointer goes stale.
    form_.ListDrag().begin = {};
}

void TCallDrag::begin(TLineListView& list) {
    std::optional<TListBoxDragObject> drag = ListBoxStartDrag(list);
    if (!drag)
        return;
    platform::ui::DragRequest request;
    // dragSource later reads this widget's name to tell which list the drag came from; without it
    // every target would refuse the drag.
    request.source = &list;
    request.image = drag->GetDragImages();
    request.hotSpot = drag->HotSpot;
    request.payload = *drag;
    platform::ui::startDrag(std::move(request));
}

// Sees the viewport events of the source and target lists. Mouse events are acted on and then
// passed on by returning false, so the view still does its normal selection work. Drag and drop
// events return true, which keeps the view's own drop handling out.
bool TCallDrag::eventFilter(QObject* watched, QEvent* event) {
    try {
        WindowList list = WindowList::CallList;
        TLineListView* view = nullptr;
        for (WindowList l : kWindowLists)
            if (TLineListView* v = form_.ListView(l); v && v->viewport() == watched) {
                list = l;
                view = v;
            }
        // The watched object is no list's viewport, so the event is none of ours.
        if (view == nullptr)
            return false;
        const bool source =
            std::find(std::begin(kDragSources), std::end(kDragSources), list) != std::end(kDragSources);
        TListDrag& drag = form_.ListDrag();
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // The queues list has no mouse-down handling of its own.
            if (list != WindowList::QueuesListBox) {
                auto* e = static_cast<QMouseEvent*>(event);
                form_.GeneralListMouseDown(list, e->button(), e->position().toPoint());
            }
            break;
        case QEvent::MouseButtonRelease:
            // Only drag sources get the release call. The speed-dial list, a mere target, has its
            // presses handled above but not its releases.
            if (source)
                form_.GeneralListMouseUp(list);
            break;
        case QEvent::MouseMove:
            // The park list starts its drags itself, before its hint.
            if (source && list != WindowList::ParkedDevicesList) {
                auto* e = static_cast<QMouseEvent*>(event);
                // Over the empty area below the last row the index is invalid, and row -1 is
                // passed on.
                const QModelIndex at = view->indexAt(e->position().toPoint());
                GP_StartDrag(e->buttons(), *view, at.isValid() ? at.row() : -1, e->position().toPoint(),
                             drag);
            }
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Enter and move events both derive from QDropEvent in Qt, so one cast serves the two
            // cases.
            auto* e = static_cast<QDropEvent*>(event);
            WindowList from;
            // The order of the test matters: from has no value until dragSource returns true, and
            // the short circuit keeps dragOver from reading it before that. Drags from outside the
            // known lists are ignored.
            if (dragSource(from) && dragOver(list, from, e->position().toPoint()))
                e->acceptProposedAction();
            else
                e->ignore();
            return true;
        }
        case QEvent::Drop: {
            WindowList from;
            if (dragSource(from))
                drop(list, from);
            // Accepted even when the source is unknown or the drop rule did nothing, so the sender
            // cannot tell from this whether an action was carried out.
            static_cast<QDropEvent*>(event)->acceptProposedAction();
            return true;
        }
        default:
            break;
        }
    } catch (const std::exception& e) {
        FormException("ListBoxDragOver", e);
    }
    return false;
}

// The point is in the target's viewport coordinates. Besides answering, most of the rules move the
// target's selection to the row under the mouse, and the later drop depends on that.
bool TCallDrag::dragOver(WindowList target, WindowList source, const QPoint& at) {
    if (isDirectory(target))
        return IntExtDirListDragOver(target, source, at);
    switch (target) {
    case WindowList::SpeedDialListBox:
        return SpeedDialListBoxDragOver(source, at);
    case WindowList::ParkedDevicesList:
        return ParkedDevicesListDragOver(source, at);
    case WindowList::QueuesListBox:
        return QueuesListBoxDragOver(source, at);
    default:
        return false;
    }
}

// No position is passed on: the drop acts on the row that the last drag-over left selected in the
// target. The drop methods repeat only part of the drag-over tests, so a rule changed in one place
// may need changing in the other.
void TCallDrag::drop(WindowList target, WindowList source) {
    if (isDirectory(target))
        IntExtDirListDragDrop(target, source);
    else if (target == WindowList::SpeedDialListBox)
        SpeedDialListBoxDragDrop(source);
    else if (target == WindowList::ParkedDevicesList)
        ParkedDevicesListDragDrop(source);
    else if (target == WindowList::QueuesListBox)
        QueuesListBoxDragDrop(source);
}

// The view's index is also checked against the number of lines in the model, so an index the view
// still holds after lines were removed does not count as a selection.
bool TCallDrag::selected(WindowList list) const {
    const TLineListView* view = form_.ListView(list);
    return view && view->itemIndex() >= 0 && view->itemIndex() < form_.Context().List(list).Count();
}

// The view pointer is used without a test of its own because selected() is true only when the view
// exists.
TObject* TCallDrag::selectedLine(WindowList list) const {
    return selected(list) ? form_.Context().List(list).Line(form_.ListView(list)->itemIndex()) : nullptr;
}

// Moves the target's selection to the row under the mouse and tells whether there is one. Over
// empty space the selection is cleared and the answer is false. The view must exist, which holds
// for targets that eventFilter found through their viewport.
bool TCallDrag::followMouse(WindowList target, const QPoint& at) {
    TLineListView* view = form_.ListView(target);
    const QModelIndex index = view->indexAt(at);
    const int row = index.isValid() ? index.row() : -1;
    // Drag-move events arrive in a stream, so the selection is set only when the row changes.
    if (row != view->itemIndex())
        view->setItemIndex(row);
    return view->itemIndex() >= 0;
}

// Two sources, two rules. A line from CurrentCallList must be a connected call that is not a
// paging call, with no transfer in progress. A line from CallList is judged by the directory entry
// under the mouse instead.
bool TCallDrag::IntExtDirListDragOver(WindowList target, WindowList source, const QPoint& at) {
    try {
        if ((source != WindowList::CallList && source != WindowList::CurrentCallList) || !selected(source) ||
            !isDirectory(target))
            return false;
        // This comes before the remaining rules, so the highlight follows the mouse even over
        // entries that are then refused.
        if (!followMouse(target, at))
            return false;
        const TCallObject* call = callOf(selectedLine(source));
        if (source == WindowList::CurrentCallList) {
            if (transferObj() != nullptr || (call && call->CallInstance == kCallInstancePaging))
                return false;
            return call && call->CallStatus == kCallStatusConnected;
        }
        if (target == WindowList::ExternalNumbersList)
            return false;
        const TCustomDisplayObject* entry = DisplayObjectOfLine(selectedLine(target));
        if (entry == nullptr)
            return false;
        // An entry that is not monitored, or has no details, offers no state to judge by and is
        // accepted. Only for the others do the active call and the service flag below count.
        if (!entry->IsMonitored() || entry->GetDetails() == nullptr)
            return true;
        return !entry->HasActiveCall() && entry->GetDetails()->DeviceInService;
    } catch (const std::exception& e) {
        FormException("IntExtDirListDragOver", e);
        return false;
    }
}

// A call from CallList is routed straight to the entry's number by a server request. A call from
// CurrentCallList instead starts the consult action with the entry as its tag.
void TCallDrag::IntExtDirListDragDrop(WindowList target, WindowList source) {
    constexpr const char* kName = "TConsoleForm.IntExtDirListDragDrop";
    try {
        if (!isDirectory(target) ||
            (source != WindowList::CallList && source != WindowList::CurrentCallList) || !selected(source) ||
            !selected(target))
            return;
        TCallObject* call = callOf(selectedLine(source));
        if (call == nullptr)
            return;
        TCustomDisplayObject* entry = DisplayObjectOfLine(selectedLine(target));
        if (source == WindowList::CallList) {
            const std::string number = entry ? entry->GetNumber() : std::string();
            const std::string queue = call->DeliveryQueueRef;
            const int32_t id = call->IPCID();
            if (logging())
                GP_LogFields(
                    {kName, "QDXRouteCall(" + queue + "," + std::to_string(id) + ",2," + number + ")"});
            // A reference to the shared invoke ID and not a copy, so the log line after the
            // request prints the value it holds by then.
            int32_t& slot = consoleInvokeIDs().RouteCall;
            const int32_t result = calls::request(
                [&](agent::TQDXAgent& agent) { return agent.QDXRouteCall(slot, queue, id, 2, number); });
            if (logging())
                GP_LogFields(
                    {kName, "QDXRouteCall - " + ReturnCodeName(result), "Invoke: " + std::to_string(slot)});
            return;
        }
        GP_SetDirectoryMenuStatus(entry);
        if (TCallWindow* w = callWindow())
            w->ExecuteAction(FormAction::CallControlConsultAction, WithTag(entry));
    } catch (const std::exception& e) {
        FormException("IntExtDirListDragDrop", e);
    }
}

bool TCallDrag::SpeedDialListBoxDragOver(WindowList source, const QPoint& at) {
    try {
        if ((!isDirectory(source) && source != WindowList::CurrentCallList) || !selected(source))
            return false;
        // A directory entry may be dropped anywhere on the list, even below the last row, because
        // the drop creates a new speed dial and needs no target row. A call does need one, hence
        // followMouse further down.
        if (isDirectory(source))
            return true;
        const TCallObject* call = callOf(selectedLine(source));
        if (transferObj() != nullptr || (call && call->CallInstance == kCallInstancePaging))
            return false;
        return followMouse(WindowList::SpeedDialListBox, at);
    } catch (const std::exception& e) {
        FormException("SpeedDialListBoxDragOver", e);
        return false;
    }
}

// The source decides the meaning: a current call is consulted to the selected speed dial, while a
// directory entry becomes a new private speed dial after a duplicate check and a question to the
// user.
void TCallDrag::SpeedDialListBoxDragDrop(WindowList source) {
    constexpr const char* kName = "TConsoleForm.SpeedDialListBoxDragDrop";
    try {
        if ((!isDirectory(source) && source != WindowList::CurrentCallList) || !selected(source))
            return;
        if (source == WindowList::CurrentCallList) {
            TObject* dial = selectedLine(WindowList::SpeedDialListBox);
            if (callOf(selectedLine(source)) != nullptr && dial != nullptr)
                if (TCallWindow* w = callWindow())
                    w->ExecuteAction(FormAction::CallControlConsultAction, WithTag(dial));
            return;
        }
        const auto* entry = dynamic_cast<const TDisplayObject*>(DisplayObjectOfLine(selectedLine(source)));
        if (entry == nullptr)
            return;
        // Trimmed before the duplicate check, so that stray blanks cannot make an existing dial
        // look new. The same trimmed values are sent to the server.
        const std::string name(platform::trim(entry->GetName()));
        const std::string number(platform::trim(entry->GetNumber()));
        const std::string company(platform::trim(entry->Text(DisplayText::CompanyName)));
        TConsoleContext& c = form_.Context();
        if (const TSpeedDialSortList* dials = c.G_SpeedDialList.get()) {
            // A duplicate needs name and number to match together. With "Reception" on 200 in the
            // list, dropping "Reception" on 201 passes this test because the numbers differ, and
            // passes the next one if 201 is not listed. Without a speed-dial list both tests are
            // skipped.
            if (const int at = dials->ByName.IndexOf(name);
                at >= 0 && static_cast<const TSpeedDial*>(dials->ByName.GetObject(at))->Number == number) {
                calls::inform("This speed dial number is already being used.");
                return;
            }
            if (const int at = dials->ByNumber.IndexOf(number);
                at >= 0 && platform::equalsIgnoreCase(
                               static_cast<const TSpeedDial*>(dials->ByNumber.GetObject(at))->Name, name)) {
                calls::inform("This speed dial name is already being used.");
                return;
            }
        }
        const std::string question =
            form_.ConsoleText("You are about to create a new private speed dial that, if "
                              "you continue, can only be viewed by you.") +
            "\r\r" + form_.ConsoleText("Are you sure you want to continue?");
        // No is the default button, and every answer other than Yes leaves without sending
        // anything.
        if (form_.ShowQuestion(form_.ConsoleText("Confirm Private Speed Dial"), question,
                               mbYes | mbNo | mbCancel, mbNo) != ModalResult::mrYes)
            return;
        const std::string owner = c.G_OperatorOBJ ? c.G_OperatorOBJ->P().ClientReference : std::string();
        if (logging())
            GP_LogFields(
                {kName, "QDXAmendSpeedDials(," + owner + "," + number + "," + name + "," + company + ")"});
        int32_t& slot = consoleInvokeIDs().AmendSpeedDialsInvoke();
        const int32_t result = calls::request([&](agent::TQDXAgent& agent) {
            return agent.QDXAmendSpeedDials(slot, "", owner, number, name, company);
        });
        if (logging())
            GP_LogFields(
                {kName, "QDXAmendSpeedDials - " + ReturnCodeName(result), "Invoke: " + std::to_string(slot)});
        // Only a failed request is reported. On success nothing is added to the list here.
        if (result != 0)
            calls::inform("Unable to amend speed dial.");
    } catch (const std::exception& e) {
        FormException("SpeedDialListBoxDragDrop", e);
    }
}

// Accepts a selected current call that is not a paging call, over a free park device in service,
// provided one of the two park actions is enabled.
bool TCallDrag::ParkedDevicesListDragOver(WindowList source, const QPoint& at) {
    try {
        if (source != WindowList::CurrentCallList || !selected(source))
            return false;
        if (const TCallObject* call = callOf(selectedLine(source));
            call && call->CallInstance == kCallInstancePaging)
            return false;
        if (!followMouse(WindowList::ParkedDevicesList, at))
            return false;
        const auto* line = LineAs<TParkDeviceLine>(
            form_.Context().ParkedDevicesList, form_.ListView(WindowList::ParkedDevicesList)->itemIndex());
        const TParkDevice* park = line ? line->Device : nullptr;
        if (park == nullptr || park->Kind != kParkDeviceFree || park->Device == nullptr ||
            !park->Device->DeviceInService)
            return false;
        // Asks the system for the keys held right now. The modifiers Qt remembers from its last
        // input event can be out of date while a drag is running.
        const bool ctrl = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
        const bool one = consoleSettings().OneKeyPersonalCallPark;
        TCallWindow* w = callWindow();
        if (w == nullptr)
            return false;
        if (w->ActionEnabled(FormAction::PersonalCallParkAction))
            return true;
        // With only the ordinary park action enabled, Ctrl must match the setting: if
        // OneKeyPersonalCallPark is off, the drag is accepted without Ctrl; if it is on, Ctrl must
        // be held.
        return w->ActionEnabled(FormAction::CallControlParkAction) && ctrl == one;
    } catch (const std::exception& e) {
        FormException("ParkedDevicesListDragOver", e);
        return false;
    }
}

void TCallDrag::ParkedDevicesListDragDrop(WindowList source) {
    try {
        // Only the rows and the call are checked again. Whether the device is free and in service
        // was judged during drag-over.
        if (source != WindowList::CurrentCallList || !selected(source) ||
            !selected(WindowList::ParkedDevicesList) || callOf(selectedLine(source)) == nullptr)
            return;
        if (TCallWindow* w = callWindow())
            w->ExecuteAction(consoleSettings().OneKeyPersonalCallPark ? FormAction::PersonalCallParkAction
                                                                      : FormAction::CallControlParkAction);
    } catch (const std::exception& e) {
        FormException("ParkedDevicesListDragDrop", e);
    }
}

// Accepts a connected call that is not a paging call over a single queue, while no transfer is in
// progress. The row named kAllQueuesText stands for no single queue and is refused.
bool TCallDrag::QueuesListBoxDragOver(WindowList source, const QPoint& at) {
    try {
        if (source != WindowList::CurrentCallList || !selected(source) || transferObj() != nullptr)
            return false;
        if (!followMouse(WindowList::QueuesListBox, at))
            return false;
        if (const TCallObject* call = callOf(selectedLine(source));
            call && (call->CallInstance == kCallInstancePaging || call->CallStatus != kCallStatusConnected))
            return false;
        const auto* line = dynamic_cast<const TQueueLine*>(selectedLine(WindowList::QueuesListBox));
        return line && line->Queue && line->Queue->Name != kAllQueuesText;
    } catch (const std::exception& e) {
        FormException("QueuesListBoxDragOver", e);
        return false;
    }
}

// Makes a blind transfer by feeding the dial-key handler the queue's location as if it had been
// typed and confirmed with Enter.
void TCallDrag::QueuesListBoxDragDrop(WindowList source) {
    constexpr const char* kName = "TConsoleForm.QueuesListBoxDragDrop";
    try {
        if (source != WindowList::CurrentCallList || !selected(source) ||
            !selected(WindowList::QueuesListBox))
            return;
        const auto* line = dynamic_cast<const TQueueLine*>(selectedLine(WindowList::QueuesListBox));
        const TCallObject* call = callOf(selectedLine(source));
        // A call that takes part in a conference or controls one is left alone, without a message.
        if (line == nullptr || line->Queue == nullptr || call == nullptr || call->ConferenceParty ||
            call->ConferenceController)
            return;
        // The line knows its queue only by key; the location to dial comes from the queue index.
        // If the index is missing or lacks the key, nothing is transferred.
        const TQueueLocationSearchList* queues = form_.Context().G_QueueIndex.get();
        const int at = queues ? queues->IndexOf(line->Queue->Key) : -1;
        if (at < 0)
            return;
        const std::string location = queues->At(at)->Location;
        if (logging())
            GP_LogFields({kName, "Blind transferring call to " + location});
        // The first Enter arms a transfer, the second at once makes it blind.
        ProcessDialKey(nullptr, 13, 0, location, false, false, false);
        ProcessDialKey(nullptr, 13, 0, location, false, false, false);
    } catch (const std::exception& e) {
        FormException("QueuesListBoxDragDrop", e);
    }
}

} // namespace console
