/*
 * Shows two lists of queues, those in normal state and those in emergency, and moves queues
 * between them by asking the server to change each one's state. Button clicks, double clicks and
 * drops from one list to the other all end in AddItems, which asks the user once and then sends
 * one request per row. A row changes list only after SendQueueStatusToServer returns true for it.
 * SetEnvironment fills the lists from the console's shared queue data, and every selection or
 * focus change leads to a fresh choice of the default button.
 */
#include "console/window/emergency_form.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <exception>

#include "call_requests.h"
#include "console/agent/qdx_agent.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/invoke_ids.h"
#include "console/model/message_boxes.h"
#include "console/model/queue_list.h"
#include "console/model/server_queues.h"
#include "console/model/settings.h"
#include "console/names/code_names.h"
#include "console/texts/message_text_globals.h"
#include "platform/loop.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui_app.h"

namespace console {

namespace {
bool hasSelection(const platform::ui::ListBox* list) {
    return !list->selectedItems().isEmpty();
}
} // namespace

TQueuesListBox::TQueuesListBox(const std::string& name, QWidget* parent)
    : platform::ui::ListBox(name, parent) {
    setSortingEnabled(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // Together with the drop handler, this keeps Qt from moving rows by itself. A drag that ended
    // as a move would make the source view delete its selected rows.
    setDefaultDropAction(Qt::IgnoreAction);
}

void TQueuesListBox::dragEnterEvent(QDragEnterEvent* event) {
    // The null test is needed because source() is null for a drag from another application, which
    // would otherwise match a Partner that has not been set.
    if (event->source() == Partner && Partner != nullptr)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TQueuesListBox::dragMoveEvent(QDragMoveEvent* event) {
    // Repeats the test of dragEnterEvent, since Qt asks again as the pointer moves and the base
    // class would apply its own item rules here.
    if (event->source() == Partner && Partner != nullptr)
        event->acceptProposedAction();
    else
        event->ignore();
}

// The rows move through AddItems (which asks and sends), not through the drop itself.
void TQueuesListBox::dropEvent(QDropEvent* event) {
    // The base class is not called, so no row is inserted here, and the ignore action tells the
    // source view not to remove any.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (event->source() == Partner && onDropFromPartner)
        onDropFromPartner();
}

void TQueuesListBox::focusInEvent(QFocusEvent* event) {
    // The base class runs first so that Qt's own focus handling is complete before the form picks
    // its default button.
    platform::ui::ListBox::focusInEvent(event);
    if (onEnterOrExit)
        onEnterOrExit();
}

void TQueuesListBox::focusOutEvent(QFocusEvent* event) {
    platform::ui::ListBox::focusOutEvent(event);
    if (onEnterOrExit)
        onEnterOrExit();
}

TEmergencyForm::TEmergencyForm(QWidget* parent) : QDialog(parent) {
    setObjectName("EmergencyForm");
    setWindowTitle("Emergency");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    AvailableQueuesListBox = new TQueuesListBox("AvailableQueuesListBox", this);
    EmergencyQueuesListBox = new TQueuesListBox("EmergencyQueuesListBox", this);
    AvailableQueuesListBox->Partner = EmergencyQueuesListBox;
    EmergencyQueuesListBox->Partner = AvailableQueuesListBox;
    grid->addWidget(new QLabel("Available Queues:", this), 0, 0);
    grid->addWidget(new QLabel("Queues In Emergency:", this), 0, 2);
    grid->addWidget(AvailableQueuesListBox, 1, 0);
    grid->addWidget(EmergencyQueuesListBox, 1, 2);
    auto* middle = new QVBoxLayout;
    auto button = [this, middle](const char* name, const char* caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(true);
        b->setFixedWidth(40);
        middle->addWidget(b);
        // The button passes itself along, so one handler can tell the four buttons apart by
        // pointer. It compares against the members assigned from this lambda's return value.
        QObject::connect(b, &QPushButton::clicked, this, [this, b] { AddRemoveItemButtonClick(b); });
        return b;
    };
    middle->addStretch();
    AddSelectedButton = button("AddSelectedButton", ">");
    AddAllButton = button("AddAllButton", ">>");
    middle->addSpacing(10);
    RemoveSelectedButton = button("RemoveSelectedButton", "<");
    RemoveAllButton = button("RemoveAllButton", "<<");
    middle->addStretch();
    grid->addLayout(middle, 1, 1);
    layout->addLayout(grid, 1);
    auto* buttons = new QHBoxLayout;
    OKButton = new QPushButton("&OK", this);
    OKButton->setObjectName("OKButton");
    buttons->addStretch();
    buttons->addWidget(OKButton);
    layout->addLayout(buttons);
    // Closes with mrOk and applies nothing, because there are no pending changes to save.
    QObject::connect(OKButton, &QPushButton::clicked, this,
                     [this] { done(static_cast<int>(ModalResult::mrOk)); });
    // Escape (the cancel button) ends with OK too: every move was sent at once.
    QObject::connect(this, &QDialog::rejected, this,
                     [this] { setResult(static_cast<int>(ModalResult::mrOk)); });
    // Each lambda captures its own copy of the list pointer, so both lists share the handlers
    // while each reports itself as the one acted on.
    for (TQueuesListBox* list : {AvailableQueuesListBox, EmergencyQueuesListBox}) {
        QObject::connect(list, &QListWidget::itemSelectionChanged, this,
                         [this, list] { SetAddRemoveButtonStates(list); });
        list->onDoubleClick = [this, list](int) { QueuesListBoxDblClick(list); };
        // The list that receives the drop is the target, so rows come from its Partner. The false
        // limits the move to the selected rows.
        list->onDropFromPartner = [this, list] { AddItems(list->Partner, list, false); };
        list->onEnterOrExit = [this, list] { SetDefaultBtnState(list); };
    }
    resize(460, 300);
}

TQueuesListBox* TEmergencyForm::other(TQueuesListBox* list) const {
    return list == AvailableQueuesListBox ? EmergencyQueuesListBox : AvailableQueuesListBox;
}

// Rebuilds both lists from scratch, so it can be called again to refresh them. An exception is
// logged and leaves the lists as far as they were filled.
void TEmergencyForm::SetEnvironment() {
    try {
        setProperty("helpContext", kHelpTopic);
        AvailableQueuesListBox->clear();
        EmergencyQueuesListBox->clear();
        TConsoleContext& c = consoleContext();
        if (c.G_QueuesList && c.G_QueueIndex)
            for (int i = 0; i < c.G_QueuesList->Count(); ++i) {
                TQueueObject* queue = c.G_QueuesList->Queue(i);
                if (queue == nullptr ||
                    (queue->QueueType != kConsoleQueue && queue->QueueType != kConditionalQueue))
                    continue;
                // The queue list supplies name, type and status, while the overflow settings come
                // from a second lookup by Key. A queue missing from that index gets -1 and is
                // skipped like one without an emergency overflow.
                const TQDXQueue* server = c.G_QueueIndex->Find(queue->Key);
                const int overflow = server ? server->Overflows.IndexOfOverflowType(kEmergencyOverflow) : -1;
                if (overflow < 0)
                    continue;
                const TQOverflow* o = server->Overflows.At(overflow);
                // A destination of only blanks counts as empty, so a queue whose Destination is "
                // " is not offered.
                if (o->DestinationType == 1 || platform::trim(o->Destination).empty())
                    continue;
                // A queue with any other status appears in neither list. Each row carries its
                // queue object, which AddItems reads back to get the Key.
                if (queue->QueueStatus == kQueueInEmergency)
                    EmergencyQueuesListBox->addItem(queue->Name, queue);
                else if (queue->QueueStatus == kQueueNormal)
                    AvailableQueuesListBox->addItem(queue->Name, queue);
            }
        SetAddRemoveButtonStates(AvailableQueuesListBox);
    } catch (const std::exception& e) {
        GP_LogFields({"EXCEPTION", "TEmergencyForm.SetEnvironment", e.what()});
    }
}

// The enabled states must be set before SetDefaultBtnState runs, because it reads them to choose
// the default.
void TEmergencyForm::SetAddRemoveButtonStates(TQueuesListBox* list) {
    AddSelectedButton->setEnabled(hasSelection(AvailableQueuesListBox));
    AddAllButton->setEnabled(AvailableQueuesListBox->count() > 0);
    RemoveSelectedButton->setEnabled(hasSelection(EmergencyQueuesListBox));
    RemoveAllButton->setEnabled(EmergencyQueuesListBox->count() > 0);
    SetDefaultBtnState(list);
}

void TEmergencyForm::SetDefaultBtnState(TQueuesListBox* list) {
    // At most one button of a pair becomes default, and only on the side of the given list. With
    // three available rows and none selected, ">>" is default; selecting one makes it ">". If the
    // given list is empty, neither qualifies and OK takes over.
    auto pick = [list](TQueuesListBox* owner, QPushButton* selected, QPushButton* all) {
        selected->setDefault(selected->isEnabled() && list == owner && hasSelection(owner));
        all->setDefault(all->isEnabled() && list == owner && !selected->isDefault());
    };
    pick(AvailableQueuesListBox, AddSelectedButton, AddAllButton);
    pick(EmergencyQueuesListBox, RemoveSelectedButton, RemoveAllButton);
    const bool moveDefault = AddSelectedButton->isDefault() || AddAllButton->isDefault() ||
                             RemoveSelectedButton->isDefault() || RemoveAllButton->isDefault();
    OKButton->setDefault(!moveDefault);
}

void TEmergencyForm::AddRemoveItemButtonClick(QPushButton* sender) {
    if (sender == AddSelectedButton || sender == AddAllButton)
        AddItems(AvailableQueuesListBox, EmergencyQueuesListBox, sender == AddAllButton);
    else if (sender == RemoveSelectedButton || sender == RemoveAllButton)
        AddItems(EmergencyQueuesListBox, AvailableQueuesListBox, sender == RemoveAllButton);
}

void TEmergencyForm::QueuesListBoxDblClick(TQueuesListBox* sender) {
    AddItems(sender, other(sender), false);
}

// Moves the selected rows, or all of them, after one confirmation. The direction follows from the
// source list alone, and the same flag picks the wording and the state sent to the server.
void TEmergencyForm::AddItems(TQueuesListBox* from, TQueuesListBox* to, bool all) {
    try {
        const bool into = from == AvailableQueuesListBox;
        std::string title, text;
        if (into) {
            title = strSET_EMERGENCY_MODE;
            text = (all ? strALL_QUEUES_INTO_EMERGENCY : strSELECTED_QUEUES_INTO_EMERGENCY) + "\r" +
                   strCALLS_NO_LONGER_APPEAR + "\r\r" + strSURE_TO_CONTINUE;
        } else {
            title = strREMOVE_EMERGENCY_MODE;
            text = (all ? strALL_QUEUES_OUT_OF_EMERGENCY : strSELECTED_QUEUES_OUT_OF_EMERGENCY) + "\r\r" +
                   strSURE_TO_CONTINUE;
        }
        ConsoleMessageBoxes* boxes = consoleServices().messageBoxes;
        // Without a message box service nothing is moved, since the user cannot confirm. No is the
        // preselected answer, and anything but Yes leaves both lists untouched.
        if (boxes == nullptr ||
            boxes->ShowQuestion(title, text, mbYes | mbNo | mbCancel, mbNo) != ModalResult::mrYes)
            return;
        int index = 0;
        // The index advances only past rows that stay, because deleting a row shifts the next one
        // into its place. With A, B, C and A and C selected: A goes, B is now at 0 and is skipped,
        // C is found at 1 and goes, then no selection is left and the loop ends. The count is read
        // anew on each turn for the same reason.
        while (true) {
            if ((!all && !hasSelection(from)) || from->count() == 0 || index >= from->count())
                break;
            QListWidgetItem* row = from->item(index);
            if (!all && !row->isSelected()) {
                ++index;
                continue;
            }
            auto* queue = from->itemObjectAs<TQueueObject>(index);
            if (queue != nullptr && SendQueueStatusToServer(queue->Key, into)) {
                // The text is read from the source row, so the copy must be made before the row is
                // deleted.
                to->addItem(from->itemText(index), queue);
                from->deleteItem(index);
            } else {
                // A row that could not be moved stays and loses its selection, so what remains
                // selected is only what is still to be tried.
                row->setSelected(false);
                ++index;
            }
        }
        SetAddRemoveButtonStates(from);
    } catch (const std::exception& e) {
        GP_LogFields({"EXCEPTION", "TEmergencyForm.AddItems", e.what()});
    }
}

bool TEmergencyForm::SendQueueStatusToServer(const std::string& queueRef, bool intoEmergency) {
    static constexpr const char* kName = "TEmergencyForm.SendQueueStatusToServer";
    try {
        // A reference to the shared slot, not a copy: the agent call receives it, and the wait
        // below must see it change to zero from elsewhere.
        int32_t& slot = consoleInvokeIDs().QueueEmergencyStatus;
        GP_LogFields(
            {kName, "QDXSetQueueEmergencyStatus(" + queueRef + "," + calls::yesNo(intoEmergency) + ")"});
        const int32_t rc = calls::request(
            [&](agent::TQDXAgent& a) { return a.QDXSetQueueEmergencyStatus(slot, queueRef, intoEmergency); });
        GP_LogFields(
            {kName, "QDXSetQueueEmergencyStatus - " + ReturnCodeName(rc), "Invoke: " + std::to_string(slot)});
        // A non-zero code ends the attempt without waiting, and the slot is reset so that no
        // request appears to be outstanding.
        if (rc != 0) {
            slot = 0;
            return false;
        }
        // The server's confirmation or failure clears the slot; a server that never answers
        // must not hold the dialog for ever.
        const int32_t bound = calls::settings().ServerRequestsTimeOutMS;
        // A setting of zero or less falls back to 15000 ms, so the wait is always bounded. A
        // setting of 5000 is used as it is.
        if (platform::EventLoop::waitServing([&slot] { return slot == 0; },
                                             std::chrono::milliseconds(bound > 0 ? bound : 15000)))
            return true;
        GP_LogFields({kName, "No answer from the server", "Invoke: " + std::to_string(slot)});
        // Gives up the outstanding request before the user is told, so the next row starts with a
        // free slot.
        slot = 0;
        calls::inform("Unable to set the queue emergency state.");
        return false;
    } catch (const std::exception& e) {
        GP_LogFields({"EXCEPTION", kName, e.what()});
        return false;
    }
}

} // namespace console
