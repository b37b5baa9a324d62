// The queues panel: the totals line and a line per queue, their measuring and drawing with the
// optional wallboard rows, and the choice of the queue whose queued calls the window lists.
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

#include "console/agent/qdx_agent.h"
#include "console/model/call_display.h"
#include "console/model/call_lists.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/queue_list.h"
#include "console/model/settings.h"
#include "console/window/console_form.h"
#include "console/window/directory_drawing.h"
#include "console/window/line_list_view.h"
#include "console/window/list_panels.h"
#include "platform/ui_actions.h"
#include "platform/ui_header.h"
#include "platform/ui_text.h"

namespace console {

namespace {

constexpr int kQueuePicture = 32; // QueuesImageList's pictures are 32 by 32

// Holds the plain text that queue names are compared with. Headings show ConsoleText's version
// instead, so the two must not be swapped in a comparison.
const std::string& allQueues() {
    static const std::string text = kAllQueuesText;
    return text;
}

// The queue state pictures: a tray whose colour says the queue's state, ACD queues marked.
QPixmap queuePicture(int index) {
    QPixmap pixmap(kQueuePicture, kQueuePicture);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    static const QColor kColours[] = {QColor(0x2e, 0x7d, 0x32), QColor(0xf9, 0xa8, 0x25),
                                      QColor(0xc6, 0x28, 0x28), QColor(0x9e, 0x9e, 0x9e),
                                      QColor(0x15, 0x65, 0xc0), QColor(0x6a, 0x1b, 0x9a)};
    // A negative index counts as 0 and larger ones wrap round the six colours, so 7 gets the
    // second colour, the same as 1.
    const QColor colour = kColours[static_cast<size_t>(std::max(0, index)) % std::size(kColours)];
    p.setPen(colour.darker(160));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(3.5, 9.5, 25, 17), 3, 3);
    p.setBrush(colour.lighter(140));
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QRectF(6.5 + i * 7, 3.5, 5, 5));
    // From 6 on the colours repeat, and the letter is what tells 7 from 1.
    if (index >= 6) {
        p.setPen(Qt::white);
        QFont font = p.font();
        font.setPixelSize(11);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRect(3, 9, 25, 17), Qt::AlignCenter, "A");
    }
    return pixmap;
}

// Each picture is drawn once per index and then reused at every repaint. The returned reference
// stays valid when others are added, because a std::map does not move its elements.
const QPixmap& cachedQueuePicture(int index) {
    static std::map<int, QPixmap> made;
    auto it = made.find(index);
    if (it == made.end())
        it = made.emplace(index, queuePicture(index)).first;
    return it->second;
}

// Measures the same sample text as QueuesListBoxMeasureItem does. The two have to agree, or the
// statistics rows would not fit the measured line height.
int textHeight(const QPainter& painter) {
    return painter.fontMetrics().boundingRect("Wg").height();
}

} // namespace

// Builds the panel, connects the list and sets up the queue actions and the popup. The list is
// created without a parent and gets one in BuildListPanel, which also creates the header that the
// following lines fill.
TQueuePanel::TQueuePanel(TConsoleForm& form, QWidget* parent) : QObject(&form), form_(form) {
    setObjectName("QueuePanel");
    list_ = new TLineListView(form.Context().QueuesListBox);
    list_->setObjectName("QueuesListBox");
    panel_ = BuildListPanel(parent, "QueueListPanel", header_, "QueueListHeaderControl", list_);
    panel_->setMinimumWidth(50);
    platform::ui::HeaderSection key;
    key.text = "[F8]";
    // Equal minimum and maximum widths fix the key column at 30 pixels, so resizing changes the
    // queue column alone.
    key.width = key.minWidth = key.maxWidth = 30;
    key.allowClick = false;
    header_->addSection(key);
    platform::ui::HeaderSection queues;
    queues.text = form.ConsoleText("Queues");
    queues.width = 140;
    header_->addSection(queues);
    header_->setStretchLastSection(true);

    list_->setMeasureLine([this](int row) { return QueuesListBoxMeasureItem(row); });
    list_->onDrawLine = [this](QPainter& p, const void*, int row, const QRect& rect,
                               platform::ui::ListItemState s) { QueuesListBoxDrawItem(p, row, rect, s); };
    QObject::connect(list_, &QAbstractItemView::clicked, this, [this] { QueuesListBoxClick(); });

    // Ties a form action to a method of this panel and returns it, so that the caller can add a
    // caption or shortcut. The action must exist under that name, as the pointer is used untested.
    auto hook = [&form](const char* name, std::function<void()> run, bool checkable) {
        platform::ui::Action* a = form.FindAction(name);
        a->setCheckable(checkable);
        a->onExecute = [run = std::move(run)](platform::ui::Action&) { run(); };
        return a;
    };
    hook(
        "ViewAllQueuesAction", [this] { ViewAllQueuesActionExecute(); }, true)
        ->setCaption("View All Queues");
    hook(
        "ViewIndividualQueuesAction", [this] { ViewIndividualQueuesActionExecute(); }, true)
        ->setCaption("View Individual Queues");
    hook(
        "ViewQueueStatsAction", [this] { ViewQueueStatsActionExecute(); }, true)
        ->setCaption("View Queue Statistics");
    platform::ui::Action* emergency = hook(
        "EmergencyAction", [this] { EmergencyActionExecute(); }, false);
    emergency->setCaption("Emergency...");
    emergency->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));

    popup_ = new platform::ui::PopupMenu("QueuesPopupActionBarEx", list_);
    popup_->addAction(emergency);
    popup_->addSeparator();
    // This is the form's own action and not a copy, so its check mark and enabled state are the
    // same wherever it appears.
    popup_->addAction(form.FindAction("ViewQueueStatsAction"));
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        popup_->popupFor(list_, list_->viewport()->mapToGlobal(at));
    });
}

TQueuePanel::~TQueuePanel() {
    // Both callbacks hold this while the list is owned by the widget tree, so they are removed
    // before the panel object goes away.
    list_->onDrawLine = {};
    list_->setMeasureLine({});
}

// No agent object counts as not logged in.
bool TQueuePanel::loggedIn() const {
    const agent::TQDXAgent* agent = form_.Context().G_OperatorOBJ;
    return agent != nullptr && agent->LoggedIn();
}

// Gives null for a row out of range, including -1 for no selection, and for a line that is not a
// queue line. Callers can therefore pass itemIndex() straight in.
TQueueObject* TQueuePanel::QueueAt(int row) const {
    const TLineList& lines = form_.Context().QueuesListBox;
    if (row < 0 || row >= lines.Count())
        return nullptr;
    const auto* line = dynamic_cast<const TQueueLine*>(lines.Line(row));
    return line ? line->Queue : nullptr;
}

// Stores the setting in every case, but changes the lines only when the operator is logged in and
// the queues are loaded. The line for all queues goes to row 0, the place the measuring counts on.
void TQueuePanel::ViewAllQueuesActionExecute() {
    try {
        TConsoleContext& c = form_.Context();
        TLineList& lines = c.QueuesListBox;
        const bool checked = form_.FindAction("ViewAllQueuesAction")->isChecked();
        c.G_Operator_Registry->DisplayAllQueues = checked;
        if (loggedIn() && c.G_QueuesList) {
            if (checked) {
                if (lines.Count() > 0) {
                    // Running the action again while the line is already in place must not insert
                    // a second one.
                    const TQueueObject* first = QueueAt(0);
                    if (first == nullptr || first->Name != allQueues())
                        lines.Insert(0, std::make_unique<TQueueLine>(&c.G_QueuesList->AllQueues()));
                } else {
                    lines.Add(std::make_unique<TQueueLine>(&c.G_QueuesList->AllQueues()));
                    list_->setItemIndex(0);
                }
            } else if (lines.Count() > 0) {
                lines.Delete(0);
            }
        }
        // Removing or adding lines can leave nothing selected. The first row is chosen then,
        // because the queued calls follow the selected queue.
        if (list_->itemIndex() < 0 && lines.Count() > 0)
            list_->setItemIndex(0);
        SetQueuePanelState();
    } catch (const std::exception& e) {
        FormException("ViewAllQueuesActionExecute", e);
    }
}

// Adds or removes the lines of the single queues and keeps the line for all queues, apart from the
// one case below.
void TQueuePanel::ViewIndividualQueuesActionExecute() {
    try {
        TConsoleContext& c = form_.Context();
        TLineList& lines = c.QueuesListBox;
        const bool checked = form_.FindAction("ViewIndividualQueuesAction")->isChecked();
        c.G_Operator_Registry->DisplayQueues = checked;
        if (checked) {
            // SetQueuePanelState puts in a line for all queues when the panel is hidden with an
            // empty list. If the user did not ask for that line, it is removed before the single
            // queues are added.
            if (!form_.FindAction("ViewAllQueuesAction")->isChecked() && lines.Count() == 1 && QueueAt(0) &&
                QueueAt(0)->Name == allQueues())
                lines.Delete(0);
            if (c.G_QueuesList)
                for (int i = 0; i < c.G_QueuesList->Count(); ++i)
                    lines.Add(std::make_unique<TQueueLine>(c.G_QueuesList->Queue(i)));
        } else {
            // Going from the end keeps the rows still to be visited at their index: with all
            // queues at 0 and two queues after it, row 2 goes first, then row 1, and row 0 stays.
            for (int i = lines.Count() - 1; i >= 0; --i)
                if (const TQueueObject* q = QueueAt(i); q == nullptr || q->Name != allQueues())
                    lines.Delete(i);
        }
        if (list_->itemIndex() < 0 && lines.Count() > 0)
            list_->setItemIndex(0);
        SetQueuePanelState();
    } catch (const std::exception& e) {
        FormException("ViewIndividualQueuesActionExecute", e);
    }
}

// The panel shows while at least one of the two view actions is checked. Both actions call this
// after changing the lines, since the fallback below depends on how many are left.
void TQueuePanel::SetQueuePanelState() {
    try {
        const bool visible = form_.FindAction("ViewAllQueuesAction")->isChecked() ||
                             form_.FindAction("ViewIndividualQueuesAction")->isChecked();
        // isHidden tells the panel's own state, whereas isVisible would also be false while the
        // window around it is not shown. Nothing is done when the state already fits.
        if (visible == !panel_->isHidden())
            return;
        form_.FindAction("ViewQueueStatsAction")->setEnabled(visible);
        // The splitter beside the panel follows it (the panel is the splitter's pane).
        panel_->setVisible(visible);
        TConsoleContext& c = form_.Context();
        if (!visible && c.QueuesListBox.Count() == 0 && c.G_QueuesList) {
            // With the panel gone the queued calls still show every queue.
            c.QueuesListBox.Add(std::make_unique<TQueueLine>(&c.G_QueuesList->AllQueues()));
            list_->setItemIndex(0);
            // Called directly because a hidden list is not painted, so the check in
            // QueuesListBoxDrawItem that would otherwise load the calls does not run.
            QueuesListBoxClick();
        }
    } catch (const std::exception& e) {
        FormException("SetQueuePanelState", e);
    }
}

void TQueuePanel::ViewQueueStatsActionExecute() {
    try {
        form_.Context().G_Operator_Registry->DisplayQueueStatistics =
            form_.FindAction("ViewQueueStatsAction")->isChecked();
        // The line heights depend on this setting, so they are measured again before the repaint.
        // A repaint alone would draw the statistics into lines of the old height.
        list_->remeasure();
        list_->viewport()->update();
    } catch (const std::exception& e) {
        FormException("ViewQueueStatsActionExecute", e);
    }
}

// The base is the 32 pixel picture plus 10, which makes 42. With statistics and text 16 high, the
// line for all queues needs one row, 42 + 16 + 2 = 60, and a single queue three, 42 + 48 + 2 = 92.
int TQueuePanel::QueuesListBoxMeasureItem(int row) const {
    try {
        const TRegistryObject& s = *form_.Context().G_Operator_Registry;
        if (!s.DisplayQueueStatistics)
            return kQueuePicture + 10;
        const int h = list_->fontMetrics().boundingRect("Wg").height();
        // The line for all queues is recognised here by row and setting, but by name when drawing.
        // The heights fit as long as that line stays at row 0.
        if (row == 0 && s.DisplayAllQueues)
            return kQueuePicture + 10 + h + 2;
        return kQueuePicture + 10 + 3 * h + 2;
    } catch (const std::exception& e) {
        FormException("QueuesListBoxMeasureItem", e);
        return kQueuePicture + 10;
    }
}

// Puts the label at the left and the value at the right of one row. The label takes the width it
// needs, up to the whole row, and the value gets the rest.
void TQueuePanel::OutputWallboardStats(QPainter& painter, const QRect& rect, const std::string& label,
                                       int32_t value) {
    try {
        const QFontMetrics metrics = painter.fontMetrics();
        const QString text = platform::ui::toQt(label);
        QRect labelBox = rect;
        // The right edge is inclusive, hence the -1. In a row from 0 to 199 a label 80 wide ends
        // at 79, and the value is set right-aligned between 80 and 196.
        labelBox.setRight(std::min(rect.right(), rect.left() + metrics.horizontalAdvance(text) - 1));
        painter.drawText(labelBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         metrics.elidedText(text, Qt::ElideRight, labelBox.width()));
        const int right = rect.right() - 3;
        // When the label leaves no room the value is left out, as its box would have no width.
        if (right > labelBox.right()) {
            const QRect valueBox(QPoint(labelBox.right() + 1, rect.top()), QPoint(right, rect.bottom()));
            painter.drawText(valueBox, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
                             metrics.elidedText(QString::number(value), Qt::ElideRight, valueBox.width()));
        }
    } catch (const std::exception& e) {
        FormException("OutputWallboardStats", e);
    }
}

// Draws the picture, the name, the number of calls and the optional statistics. It also keeps the
// heading of the queued calls current, so a repaint of the list is what carries a changed count or
// selection over to it.
void TQueuePanel::QueuesListBoxDrawItem(QPainter& painter, int row, const QRect& rect,
                                        platform::ui::ListItemState state) {
    try {
        TQueueObject* queue = QueueAt(row);
        if (queue == nullptr)
            return;
        const QPalette& palette = list_->palette();
        if (state.selected && !state.focused) {
            painter.fillRect(rect, palette.color(QPalette::Button));
            painter.setPen(palette.color(QPalette::WindowText));
        }
        const TRegistryObject& s = *form_.Context().G_Operator_Registry;
        const int h = textHeight(painter);
        const int top0 = rect.top();
        const int r0 = rect.right();
        int left = rect.left();
        painter.drawPixmap(left, top0 + 5, cachedQueuePicture(queue->GetStatusImageIndex()));
        left += kQueuePicture + 2;
        const int calls = queue->Calls.Count();
        // With calls, the name and the count are centred together beside the picture, otherwise
        // the name alone. For text 16 high in a line at 0, the name starts at 5 with calls and at
        // 13 without.
        int top = calls > 0 ? top0 + 5 + (kQueuePicture - 2 * h) / 2 : top0 + 5 + kQueuePicture / 2 - h / 2;
        GP_OutputText(painter, queue->Name, QRect(QPoint(left, top), QPoint(r0, top + h - 1)));
        if (calls > 0) {
            top += h;
            const QString count = "(" + QString::number(calls) + ")";
            // The box is as wide as the wider of the two texts, so a short count sits centred
            // under its name, and a count longer than the name still has room.
            const int width =
                std::max(painter.fontMetrics().horizontalAdvance(platform::ui::toQt(queue->Name)),
                         painter.fontMetrics().horizontalAdvance(count));
            const QRect box(QPoint(left, top), QPoint(std::min(r0, left + width - 1), top + h - 1));
            painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                             painter.fontMetrics().elidedText(count, Qt::ElideRight, box.width()));
        }
        if (s.DisplayQueueStatistics) {
            // The rows start 39 pixels down: 5 above the picture, 32 for it and 2 below. This has
            // to stay within the height given by QueuesListBoxMeasureItem.
            top = top0 + 5 + kQueuePicture + 2;
            QRect line(QPoint(rect.left(), top), QPoint(r0, top + h - 1));
            OutputWallboardStats(painter, line, form_.ConsoleText("Calls Abandoned:"), queue->Counters[0]);
            // The line for all queues has room for one row only, so the two operator counters are
            // drawn just for single queues.
            if (queue->Name != allQueues()) {
                line.translate(0, h);
                OutputWallboardStats(painter, line, form_.ConsoleText("Logged In Operators:"),
                                     queue->Counters[1]);
                line.translate(0, h);
                OutputWallboardStats(painter, line, form_.ConsoleText("Available Operators:"),
                                     queue->Counters[2]);
            }
        }
        // The queued-calls header follows the selected queue's number of calls.
        if (const TQueueObject* selected = QueueAt(list_->itemIndex())) {
            std::string text = selected->Name == allQueues()
                                   ? form_.ConsoleText(kAllQueuesText)
                                   : selected->Name + " " + form_.ConsoleText("Queue");
            text += " (" + std::to_string(selected->Calls.Count()) + ")";
            // Compared first so that an unchanged heading costs nothing at each repaint. The
            // heading is set before the click handler runs, so the next line drawn finds it equal
            // and does not start again.
            if (CallListHeaderText() != text) {
                setCallListHeaderText(text);
                // If only the count changed, the queue is still the remembered one and this
                // returns at once. If the selection changed, it loads the calls of the new queue.
                QueuesListBoxClick();
            }
        }
    } catch (const std::exception& e) {
        FormException("QueuesListBoxDrawItem", e);
    }
}

// Makes the selected queue the one whose calls are listed. It runs on a click, from drawing and
// when the panel is hidden, so it must cope with being called again for the same queue.
void TQueuePanel::QueuesListBoxClick() {
    try {
        TLineList& lines = form_.Context().QueuesListBox;
        const int index = list_->itemIndex();
        // An empty list or the queue already shown needs no work. Without this test each repeated
        // call would clear and refill the call list.
        if (lines.Count() == 0 || (index >= 0 && QueueAt(index) == selectedQueue_))
            return;
        if (index < 0) {
            // With nothing selected, the remembered queue is looked up and its line selected
            // again. If it has none, the first row is taken.
            const int at = selectedQueue_ ? form_.Context().G_QueuesList->LineOf(selectedQueue_) : -1;
            if (at >= 0) {
                list_->setItemIndex(at);
            } else {
                list_->setItemIndex(0);
                selectedQueue_ = QueueAt(0);
            }
            return;
        }
        selectedQueue_ = QueueAt(index);
        if (selectedQueue_ == nullptr)
            return;
        // The old queue's calls are cleared before the new ones are added, otherwise both would
        // stand in the list.
        GP_CLClearList(WindowList::CallList);
        const std::string calls = " (" + std::to_string(selectedQueue_->Calls.Count()) + ")";
        if (selectedQueue_->Name == allQueues()) {
            shownQueue_ = form_.ConsoleText(kAllQueuesText);
            setCallListHeaderText(shownQueue_ + calls);
        } else {
            // For a single queue this holds its Key and not the name in the heading, while for all
            // queues it holds the displayed text.
            shownQueue_ = selectedQueue_->Key;
            setCallListHeaderText(selectedQueue_->Name + " " + form_.ConsoleText("Queue") + calls);
        }
        // The heading counts every call of the queue, but only those with the queued status are
        // listed: with five calls, two of them in another state, it says (5) above three lines.
        for (int i = 0; i < selectedQueue_->Calls.Count(); ++i)
            if (TCallObject* call = selectedQueue_->Calls.Items(i);
                call && call->CallStatus == kCallStatusQueued)
                GP_UpdateCallDisplay(call, 0, WindowList::CallList);
    } catch (const std::exception& e) {
        FormException("QueuesListBoxClick", e);
    }
}

// The heading may be a header control, whose second section holds the text, or a plain label of
// the same name. A header with fewer than two sections is passed over, and with neither present
// the result is empty.
std::string TQueuePanel::CallListHeaderText() const {
    if (const auto* header = form_.findChild<platform::ui::HeaderControl*>("CallListHeaderControl");
        header && header->sectionCount() > 1)
        return header->section(1).text;
    if (const auto* label = form_.findChild<QLabel*>("CallListHeaderControl"))
        return platform::ui::fromQt(label->text());
    return {};
}

// Looks in the same places in the same order as CallListHeaderText. They must stay alike, because
// drawing compares the text it reads there with the one it sets here.
void TQueuePanel::setCallListHeaderText(const std::string& text) {
    if (auto* header = form_.findChild<platform::ui::HeaderControl*>("CallListHeaderControl");
        header && header->sectionCount() > 1)
        header->setSectionText(1, text);
    else if (auto* label = form_.findChild<QLabel*>("CallListHeaderControl"))
        label->setText(platform::ui::toQt(text));
}

void TQueuePanel::EmergencyActionExecute() {
    try {
        // The form is opened through a callable that may be unset, and calling it then would fail.
        // Without it the action does nothing.
        if (ShowEmergencyForm)
            ShowEmergencyForm();
    } catch (const std::exception& e) {
        FormException("EmergencyActionExecute", e);
    }
}

// The park panel uses this as well. The routine name is put behind TConsoleForm, so entries from
// the panels carry the form's name.
void FormException(const char* routine, const std::exception& e) {
    EXCEPTION(std::string("TConsoleForm.") + routine, e.what());
}

// Only the background and text roles change. The Button and WindowText roles, which the line
// drawing uses for an unfocused selection, keep their colours.
void UseInfoTipColours(QWidget& list) {
    QPalette palette = list.palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::Text, palette.color(QPalette::ToolTipText));
    list.setPalette(palette);
}

// Stacks a new header above the given list. The header goes back through the reference parameter,
// and the list becomes a child of the panel, so Qt deletes both along with it.
QWidget* BuildListPanel(QWidget* parent, const char* panelName, platform::ui::HeaderControl*& header,
                        const char* headerName, TLineListView* list) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(panelName);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    header = new platform::ui::HeaderControl(headerName, panel);
    // The height follows the font with 8 pixels to spare and is fixed, so all further height goes
    // to the list, which has the stretch factor.
    header->setFixedHeight(header->fontMetrics().height() + 8);
    layout->addWidget(header);
    list->setParent(panel);
    UseInfoTipColours(*list);
    layout->addWidget(list, 1);
    return panel;
}

} // namespace console
