/*
 * Shows one window of statistic panels and keeps it in step with a window model that this code
 * attaches to and detaches from but does not delete. Data flows in through ShowQueueStats at start
 * and LineChanged afterwards; both hand an item to the panel of its slot. Placement flows the
 * other way: the event filter follows the MDI frame and writes its rectangle and state into the
 * model. layout_ holds the arrangement a resize must repeat, and arranging_ mutes the reaction to
 * moves made by the code itself. model_ turns null when the window closes, which is why most
 * methods test it first.
 */
#include "wallboard/app/board_windows.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/loop.h"
#include "platform/ui_text.h"
#include "wallboard/alarms.h"
#include "wallboard/app/colour_font_form.h"

namespace wallboard {

// One statistic: a title strip above a value, in a splitter whose sizes PlaceAt and SetTitleHeight
// set from outside.
TQStatPanel::TQStatPanel(QWidget* parent) : TGradPan(parent) {
    SetBevelOuter(TBevelCut::bvRaised);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter_ = splitter;
    splitter->setHandleWidth(3);
    splitter->setChildrenCollapsible(false); // a small placement shrinks the strip, never hides it
    TitlePanel = new TGradPan(splitter);
    TitlePanel->setObjectName("TitlePanel");
    TitlePanel->SetBevelOuter(TBevelCut::bvNone);
    TitlePanel->SetAutoTextHeight(true);
    TitlePanel->ElideCaption = true; // a long title in a narrow panel still reads from its start
    TitlePanel->SetBackGroundEffect(TDirection::bdFlat);
    QFont bold = TitlePanel->font();
    bold.setBold(true);
    TitlePanel->setFont(bold);
    ValuePanel = new TGradPan(splitter);
    ValuePanel->setObjectName("ValuePanel");
    ValuePanel->SetBevelOuter(TBevelCut::bvNone);
    ValuePanel->SetAutoTextHeight(true);
    ValuePanel->SetBackGroundEffect(TDirection::bdFlat);
    splitter->addWidget(TitlePanel);
    splitter->addWidget(ValuePanel);
    splitter->setSizes({20, 100});
    // Only the value part stretches, so when a panel grows the title strip keeps its height and
    // the value takes the extra room.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // An explicit minimum replaces the one derived from the strip's contents; without it the
    // splitter could refuse the small heights PlaceAt asks for.
    TitlePanel->setMinimumHeight(3);
    layout->addWidget(splitter);
    MinimumTrackSize = QSize(60, 45);
    resize(100, 60);
}

// Moves the panel and, if smallTitle allows it, squeezes the title strip when the new height is
// under 45. shrunk_ remembers the squeeze, so the 20 pixels are restored once and a title height
// set by other means is left alone by ordinary placements.
void TQStatPanel::PlaceAt(const QRect& where, bool smallTitle) {
    SmallTitle = smallTitle;
    setGeometry(where);
    // The windows arrange their panels at every resize, so a strip shrunk by a small placement
    // gets its 20 pixels back at the next placement of 45 or more.
    const bool shrink = SmallTitle && height() < 45;
    if (shrink || shrunk_) {
        // The splitter gets its new height only when the layout runs. Without this call, the
        // height read below could still be that of the old geometry.
        layout()->activate();
        // At a height of 40 the strip gets 40 / 2 - 2 = 18 pixels and the value what remains after
        // the handle. The max below keeps the value's size from going negative in a tiny panel.
        const int title = shrink ? height() / 2 - 2 : 20;
        splitter_->setSizes({title, std::max(0, splitter_->height() - title - splitter_->handleWidth())});
        shrunk_ = shrink;
    }
    SmallTitle = false;
}

// Sets the strip to a stored height. ApplyTemplatePlacement calls it after PlaceAt, which has
// cleared shrunk_ by then, so a later placement of 45 or more does not reset the strip to 20
// pixels.
void TQStatPanel::SetTitleHeight(int title) {
    layout()->activate();
    splitter_->setSizes({title, std::max(0, splitter_->height() - title - splitter_->handleWidth())});
}

// Copies the item's current look, texts and visibility to the widgets; nothing is kept here, so it
// can be called again after each change of the item.
void TQStatPanel::Show(const TQStatItem& item) {
    SetColorStart(item.PanelColour);
    SetBackGroundEffect(TDirection::bdFlat);
    for (TGradPan* p : {TitlePanel, ValuePanel}) {
        p->SetColorStart(item.PanelColour);
        p->SetFontColor(item.FontColour);
        // Starting from the part's own font keeps what the item does not carry, such as the
        // title's bold. An empty font name keeps the family too.
        QFont f = p->font();
        if (!item.FontName.empty())
            f.setFamily(platform::ui::toQt(item.FontName));
        p->setFont(f);
    }
    TitlePanel->SetCaption(platform::ui::toQt(std::string(item.Title)));
    ValuePanel->SetCaption(platform::ui::toQt(item.ItemValue()));
    // A change of visibility reaches the window's event filter as a show or hide event, and the
    // scrolled area is measured anew there.
    setVisible(item.ItemVisible);
}

// Builds both menus and a panel for each slot of the model, attaches to the model, then shows and
// tiles the panels.
TDataWindow::TDataWindow(TWindowProperties& model, QWidget* parent) : QWidget(parent), model_(&model) {
    setObjectName(model.Kind() == TWindowProperties::TKind::Queue ? "TChildForm" : "TChildAgentForm");
    setWindowTitle(platform::ui::toQt(model.FormCaption));
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(p);
    setAutoFillBackground(true);
    Scroller = new QScrollArea(this); // fills the window (resizeEvent)
    Scroller->setObjectName("Scroller");
    Scroller->setFrameShape(QFrame::NoFrame);
    // PanelPositionChanged sizes Client itself, from the panels' extent; a resizable widget would
    // be fitted to the viewport instead.
    Scroller->setWidgetResizable(false);
    Scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Scroller->viewport()->setPalette(p);
    Scroller->viewport()->setAutoFillBackground(true);
    Scroller->viewport()->installEventFilter(this);
    Client = new QWidget;
    Client->setObjectName("Client");
    Client->setPalette(p);
    Client->setAutoFillBackground(true);
    Scroller->setWidget(Client);
    Scroller->setGeometry(rect());
    PanelMenu = new QMenu(this);
    PanelMenu->setObjectName("PanelMenu");
    FontsAction = PanelMenu->addAction("&Fonts, Colours && Thresholds...");
    // The slot comes from ShowPanelMenu. It is checked again here because the model can be gone by
    // the time the entry is chosen.
    connect(FontsAction, &QAction::triggered, this, [this] {
        if (!model_ || menuSlot_ < 0 || menuSlot_ >= model_->Panels())
            return;
        std::string name;
        if (model_->Kind() == TWindowProperties::TKind::Queue) {
            // The cast relies on the kind tested just above. A model without a queue record gives
            // an empty name in the dialog's title.
            const TDefaultQueueInfo* q = static_cast<TQueueProperties&>(*model_).QueueInfo;
            name = q ? q->QueueName : std::string();
        } else {
            const TDefaultAgent* a = static_cast<TAgentProperties&>(*model_).AgentInfo;
            name = a ? a->LoginName : std::string();
        }
        TColourFontForm dialog(this);
        dialog.SetEnvironment(*model_, menuSlot_, name);
        // The handler is looked up when the dialog applies, not when the menu is built, because
        // the owner can set OnLayoutChanged only after construction.
        dialog.OnApplied = [this] {
            if (OnLayoutChanged)
                OnLayoutChanged();
        };
        dialog.exec();
    });
    AcknowledgeAction = PanelMenu->addAction("&Acknowledge Alarm");
    connect(AcknowledgeAction, &QAction::triggered, this, [this] {
        if (model_ && menuSlot_ >= 0 && menuSlot_ < model_->Panels())
            model_->Engine().AcknowledgeAlarm(*model_, model_->Panel(menuSlot_));
    });
    PanelMenu->addSeparator();
    addLayoutEntries(*PanelMenu);
    WindowMenu = new QMenu(this);
    WindowMenu->setObjectName("WindowMenu");
    const auto [properties, tile] = addLayoutEntries(*WindowMenu);
    SetHelpJumps(properties, tile);
    Client->installEventFilter(this);
    // A template's placement may re-tile this window only during its first 2 seconds (on the
    // program's clock, as the board's other timers). The window may go first.
    platform::EventLoop::givenOrCurrent(nullptr, "TDataWindow")
        ->postDelayed(2000, [window = QPointer<TDataWindow>(this)] {
            // The pointer is null once the widget is deleted. model_ is null earlier, between the
            // close and the deferred deletion, so both need the test.
            if (window && window->model_)
                window->model_->LoadedFromTemplate = false;
        });
    // Hidden statistics get a panel as well, so the index in panels_ equals the slot in the model.
    // The other methods rely on this.
    for (int i = 0; i < model.Panels(); ++i) {
        auto* panel = new TQStatPanel(Client);
        panel->setObjectName(QString("Panel%1").arg(i));
        panel->Moveable = true;
        panel->resize(185, 120); // where a panel shown later starts (SetPanelPosition)
        panel->installEventFilter(this);
        // i is the slot, which stays valid when MovePanelFirst changes the order of the lines. The
        // panel is raised as well, so what the user clicked lies on top of its neighbours.
        panel->OnMouseDown = [this, i](TGradPan& clicked, Qt::MouseButton button, QPoint global) {
            if (model_)
                model_->MovePanelFirst(i);
            clicked.raise();
            if (button == Qt::RightButton)
                ShowPanelMenu(i, global);
        };
        panels_.push_back(panel);
    }
    // Attached only when panels_ is filled, so a change reported from here on finds its panel.
    // CloseModel undoes both registrations.
    model.WindowHandle = this;
    model.StatList.AddObserver(this);
    resize(360, 240); // before the first arrangement, which would shrink the title strips
    // Visibility must be settled before tiling, because the tiles are sized by the number of
    // panels that are not hidden.
    ShowQueueStats();
    TileAllPanels();
}

// Adds the entries common to both menus and returns the Properties and Tile actions for the caller
// to give help contexts to.
std::pair<QAction*, QAction*> TDataWindow::addLayoutEntries(QMenu& menu) {
    QAction* properties = menu.addAction("Properties...");
    connect(properties, &QAction::triggered, this, [this] {
        if (OnProperties)
            OnProperties();
    });
    QAction* tile = nullptr;
    QMenu* layout = menu.addMenu("Layout");
    const std::pair<const char*, TLayoutCommand> commands[] = {
        {"Tile", TLayoutCommand::Tile}, {"Row", TLayoutCommand::Row}, {"Column", TLayoutCommand::Column}};
    for (const auto& [caption, command] : commands) {
        QAction* item = layout->addAction(caption);
        // The command is copied into the lambda under its own name, since the loop's structured
        // binding is gone when the action fires.
        connect(item, &QAction::triggered, this, [this, command = command] { runLayoutCommand(command); });
        if (command == TLayoutCommand::Tile)
            tile = item;
    }
    return {properties, tile};
}

void TDataWindow::SetHelpJumps(QAction* properties, QAction* tile) {
    properties->setProperty("helpContext", 27);
    tile->setProperty("helpContext", 30);
    FontsAction->setProperty("helpContext", 24);
    AcknowledgeAction->setProperty("helpContext", 25);
}

// Hands the command to OnLayoutCommand when one is set, and arranges this window's panels itself
// otherwise. While it runs, WindowHasMoved ignores the frame, so moves caused by the command are
// not recorded as the user's.
void TDataWindow::runLayoutCommand(TLayoutCommand command) {
    arrangingCommand_ = true;
    // Clears the flag on every way out, an exception included; a flag left set would stop
    // placements from being recorded for good.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{arrangingCommand_};
    if (OnLayoutCommand)
        OnLayoutCommand(command);
    else if (command == TLayoutCommand::Tile)
        TileAllPanels();
    else if (command == TLayoutCommand::Row)
        RowAllPanels();
    else
        ColumnAllPanels();
}

// The MDI frame becomes known only when the window is given a new parent, so the filter is moved
// here from the old frame to the new one. With any other parent the cast gives null and no frame
// is watched.
bool TDataWindow::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) {
        // Watch the MDI frame's moves, resizes and state changes.
        if (frame_)
            frame_->removeEventFilter(this);
        frame_ = qobject_cast<QMdiSubWindow*>(parentWidget());
        if (frame_) {
            frame_->installEventFilter(this);
            frameMaximized_ = frame_->isMaximized();
        }
    }
    return QWidget::event(event);
}

// Records the frame's place in the model. A minimized frame updates only the icon rectangle and a
// maximized one only the flags, so the Form rectangle keeps the last normal placement to go back
// to.
void TDataWindow::WindowHasMoved(bool wasMaximized) {
    if (!model_ || !frame_ || Creating || arrangingCommand_ || !frame_->isVisible())
        return;
    try {
        TWindowProperties& m = *model_;
        const QRect at = frame_->geometry();
        // A window still in its template period is re-tiled on maximizing or restoring unless it
        // is the focused one, recognised here by its caption.
        const bool focused = FocusedWindow && m.FormCaption == *FocusedWindow;
        if (frame_->isMinimized()) {
            m.FormMinimized = true;
            m.IconLeft = at.left();
            m.IconTop = at.top();
            m.IconWidth = at.width();
            m.IconHeight = at.height();
        } else if (frame_->isMaximized()) {
            m.FormMinimized = false;
            m.FormMaximized = true;
            if (m.LoadedFromTemplate && !focused)
                TileAllPanels();
        } else {
            // The panels were arranged for the maximized size, so leaving that state also calls
            // for a new tiling, under the same conditions.
            if (wasMaximized && m.LoadedFromTemplate && !focused)
                TileAllPanels();
            m.FormMinimized = false;
            m.FormMaximized = false;
            m.FormLeft = at.left();
            m.FormTop = at.top();
            m.FormWidth = at.width();
            m.FormHeight = at.height();
        }
        if (OnLayoutChanged)
            OnLayoutChanged();
    } catch (const std::exception&) {
        // the model keeps its last placement
    }
}

// Cascades the shown panels whose visibility has changed, 20 pixels right and down each time. In a
// 360 by 240 area a panel of 185 by 120 still fits at 120, 120; at 140 it would reach 260 in
// height, so it goes to 0, 0 and the next one starts at 20, 20.
void TDataWindow::SetPanelPosition() {
    if (!model_)
        return;
    const QSize client = Scroller->viewport()->size();
    bool placed = false;
    // Each move would otherwise make the event filter measure the area again; with the flag set,
    // it is measured once at the end.
    arranging_ = true;
    // The area's children in their stacking order, as it stands before any is raised.
    const QObjectList children = Client->children();
    for (QObject* child : children) {
        auto* panel = dynamic_cast<TQStatPanel*>(child);
        if (!panel || panel->isHidden())
            continue;
        // The position in panels_ is the slot, needed to ask the model about this panel.
        const auto slot = std::find(panels_.begin(), panels_.end(), panel) - panels_.begin();
        if (slot >= static_cast<long>(panels_.size()) ||
            !model_->Panel(static_cast<int>(slot)).VisibilityChanged)
            continue;
        if (nextLeft_ + panel->width() <= client.width() && nextTop_ + panel->height() <= client.height()) {
            panel->move(nextLeft_, nextTop_);
        } else {
            panel->move(0, 0);
            nextLeft_ = 0;
            nextTop_ = 0;
        }
        nextLeft_ += 20;
        nextTop_ += 20;
        panel->raise();
        placed = true;
    }
    arranging_ = false;
    // The next resize must not tile again and undo the cascade.
    if (placed)
        layout_ = TLayout::Kept;
    PanelPositionChanged();
}

// Covers a window deleted without a close event. After a normal close the model is already
// detached and this does nothing.
TDataWindow::~TDataWindow() {
    CloseModel();
}

// Detaches from the model exactly once, whether called from the close event or the destructor.
void TDataWindow::CloseModel() {
    if (!model_)
        return;
    TWindowProperties* m = model_;
    // Cleared before the model is told, so that any call back into this window during the steps
    // below finds no model and returns.
    model_ = nullptr;
    m->StatList.RemoveObserver(this);
    m->WindowHandle = nullptr;
    m->Closing = true;
    // Comes last, when the model no longer refers to this widget; the model is not touched here
    // afterwards.
    m->CreateDestroyEvent();
}

void TDataWindow::ShowPanelMenu(int slot, QPoint global) {
    if (!model_ || slot < 0 || slot >= model_->Panels())
        return;
    // popup returns at once and the chosen action runs later, so the slot has to be remembered for
    // it.
    menuSlot_ = slot;
    AcknowledgeAction->setEnabled(model_->Panel(slot).AlarmRaised);
    PanelMenu->popup(global);
}

void TDataWindow::closeEvent(QCloseEvent* event) {
    // Deletion follows the close only later, so the model is released now rather than in the
    // destructor.
    CloseModel();
    QWidget::closeEvent(event);
}

namespace {
// True for a voice queue and for the sum-up row of all voice sessions. User windows and windows
// without a queue record count as not voice.
bool voiceWindow(const TWindowProperties& m) {
    if (m.Kind() != TWindowProperties::TKind::Queue)
        return false;
    const TDefaultQueueInfo* q = static_cast<const TQueueProperties&>(m).QueueInfo;
    return q && (q->QueueType == queuetype::Voice || q->QueueRef == kSumUpAllVoiceSessions);
}
} // namespace

// Passes the chosen statistics to the items and draws every panel. Needs an attached model.
void TDataWindow::ShowQueueStats() {
    TWindowProperties& m = *model_;
    const bool queue = m.Kind() == TWindowProperties::TKind::Queue;
    const bool voice = voiceWindow(m);
    // Number of ... and Free ... of a voice session stay hidden.
    auto skipped = [&](int slot) { return voice && (slot == 3 || slot == 4); };
    // A choice made up only of skipped slots counts as none: a voice window with just slot 3
    // chosen gets the defaults 0 and 6, so it does not open empty. The defaults are written to
    // ShownItems and so become the window's choice.
    bool any = false;
    for (int i = 0; i < m.Panels(); ++i)
        any = any || (m.ShownItems[static_cast<size_t>(i)] && !skipped(i));
    if (!any) {
        // Calls Waiting, Number of ... (not for voice) and Abandoned Calls; a user window's
        // Non Vel Inbound Calls, Queue Calls and User Inbound Calls.
        for (int slot : queue ? std::vector<int>{0, 3, 6} : std::vector<int>{6, 10, 8})
            if (slot < m.Panels() && !skipped(slot))
                m.ShownItems[static_cast<size_t>(slot)] = true;
    }
    for (int i = 0; i < m.Panels(); ++i) {
        if (!skipped(i))
            m.Panel(i).SetVisibility(m.ShownItems[static_cast<size_t>(i)]);
        panels_[static_cast<size_t>(i)]->Show(m.Panel(i));
    }
}

// Called for a changed line of the list. Lines can be reordered by clicks while panels_ keeps slot
// order, so the line is translated first; a line without a slot is ignored.
void TDataWindow::LineChanged(int index) {
    if (!model_)
        return;
    const int slot = model_->SlotOf(index);
    if (slot >= 0 && slot < static_cast<int>(panels_.size()))
        panels_[static_cast<size_t>(slot)]->Show(model_->Panel(slot));
}

void TDataWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Must come before the arrangement, which measures Scroller and would otherwise work with the
    // old size.
    Scroller->setGeometry(rect());
    switch (layout_) {
    case TLayout::Kept:
        PanelPositionChanged();
        break;
    case TLayout::Row:
        RowAllPanels();
        break;
    case TLayout::Column:
        ColumnAllPanels();
        break;
    case TLayout::Tile:
        TileAllPanels();
        break;
    }
}

// Observes the frame, the viewport, the empty area and the panels. It takes no event away from
// them: the base class's answer is returned in each case.
bool TDataWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (frame_ && watched == frame_) {
        if (type == QEvent::WindowStateChange) {
            // The event carries the state before the change, and the frame already reports the new
            // one. Together they tell a restore from a maximized window apart from a plain move.
            const bool was = static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMaximized;
            frameMaximized_ = frame_->isMaximized();
            WindowHasMoved(was);
        } else if (type == QEvent::Move || type == QEvent::Resize) {
            WindowHasMoved(frameMaximized_);
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched == Client && type == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        // A click on the empty area ends the template period early, so nothing is re-tiled once
        // the user has started to work in the window.
        if (model_)
            model_->LoadedFromTemplate = false;
        if (press->button() == Qt::RightButton) {
            if (frame_)
                frame_->raise();
            WindowMenu->popup(press->globalPosition().toPoint());
        }
    }
    // Showing and hiding count as well as moving, because only panels that are not hidden add to
    // the scrolled area.
    if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide) {
        if (watched == Scroller->viewport()) {
            if (type == QEvent::Resize)
                PanelPositionChanged();
        } else if (watched->parent() == Client) {
            PanelPositionChanged();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Works out which scroll bars are needed and how large Client must be. It returns at once while
// arranging_ is set, so whoever sets that flag has to call it afterwards.
void TDataWindow::PanelPositionChanged() {
    if (!model_ || arranging_)
        return;
    // What the shown panels cover, from the area's origin.
    int right = 0, bottom = 0;
    for (const TQStatPanel* panel : panels_)
        if (!panel->isHidden()) {
            right = std::max(right, panel->x() + panel->width());
            bottom = std::max(bottom, panel->y() + panel->height());
        }
    // Decided from the whole area (known also while a resize of the hidden window is pending):
    // a bar that shows takes room from the other direction.
    const QSize whole = Scroller->size();
    // across is the width a vertical bar takes and down the height a horizontal one takes.
    const int across = Scroller->verticalScrollBar()->sizeHint().width();
    const int down = Scroller->horizontalScrollBar()->sizeHint().height();
    bool needAcross = false, needDown = false;
    // Other kinds of window never get scroll bars, though their area still grows to the farthest
    // panel.
    if (model_->Kind() == TWindowProperties::TKind::Queue) {
        needAcross = right > whole.width();
        needDown = bottom > whole.height();
        // With 360 by 240 and bars of 15, panels reaching 400 across and 230 down need the
        // horizontal bar; it leaves 225 in height, so the vertical bar is needed too.
        if (needAcross && !needDown)
            needDown = bottom > whole.height() - down;
        if (needDown && !needAcross)
            needAcross = right > whole.width() - across;
    }
    // Changing a policy can resize the viewport, which the event filter would answer by calling
    // this method again.
    arranging_ = true;
    Scroller->setHorizontalScrollBarPolicy(needAcross ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    Scroller->setVerticalScrollBarPolicy(needDown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    arranging_ = false;
    // The scrolled area reaches the farthest panel and fills what is visible.
    const QSize visibleNow(whole.width() - (needDown ? across : 0), whole.height() - (needAcross ? down : 0));
    const QSize area(std::max(visibleNow.width(), right), std::max(visibleNow.height(), bottom));
    if (Client->size() != area) {
        arranging_ = true;
        Client->resize(area);
        arranging_ = false;
    }
}

std::vector<TQStatPanel*> TDataWindow::shownPanels() const {
    // In the panel list's order: a panel clicked last in a queue window comes first.
    std::vector<TQStatPanel*> shown;
    if (!model_)
        return shown;
    for (int line = 0; line < model_->StatList.Count(); ++line) {
        const int slot = model_->SlotOf(line);
        // isHidden tells whether a panel was hidden itself, so the count is right even before the
        // window is on screen, as in the constructor.
        if (slot >= 0 && !panels_[static_cast<size_t>(slot)]->isHidden())
            shown.push_back(panels_[static_cast<size_t>(slot)]);
    }
    return shown;
}

// Lays the first panels in a top row of w1 by h1 and the others in a row of w2 by h2 below it, at
// height h1. With first equal to the number of panels there is a single row, which is how
// ColumnAllPanels uses it.
void TDataWindow::TilePanels(int first, int w1, int h1, int w2, int h2) {
    // Arranged in what shows without scroll bars: arranged panels need none.
    Scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Client->resize(Scroller->size());
    Scroller->horizontalScrollBar()->setValue(0);
    Scroller->verticalScrollBar()->setValue(0);
    arranging_ = true;
    int i = 0, left = 0;
    for (TQStatPanel* panel : shownPanels()) {
        if (i == first)
            left = 0;
        const bool top = i < first;
        const int w = top ? w1 : w2;
        panel->PlaceAt(QRect(left, top || first == 0 ? 0 : h1, w, top ? h1 : h2), true);
        // Raising each panel in turn makes the stacking order match the arranged order, which
        // SetPanelPosition later walks through.
        panel->raise();
        left += w;
        ++i;
    }
    arranging_ = false;
}

// The area measured is the visible part of the window without scroll bars (its client area).
void TDataWindow::TileAllPanels() {
    try {
        // At least 1, so that the divisions here hold when no panel is shown; TilePanels then has
        // nothing to place.
        const int n = std::max<int>(1, static_cast<int>(shownPanels().size()));
        const QSize space = Scroller->size();
        const int W = space.width(), H = space.height();
        if (n % 2 == 0) {
            const int k = n / 2;
            TilePanels(k, W / k, H / 2, W / k, H / 2);
        } else {
            // An odd count puts the larger half below: 5 panels in 600 by 400 give 2 of 300 by 200
            // above and 3 of 200 by 200 below. A single panel gives h = 0 and takes the whole
            // area, and the tests on h avoid dividing by it.
            const int h = n / 2;
            const int w1 = h == 0 ? W : W / h;
            const int rowH = h == 0 ? H : H / 2;
            TilePanels(h, w1, rowH, W / (h + 1), rowH);
        }
        layout_ = TLayout::Tile;
        afterArranging();
    } catch (const std::exception&) {
        // a failing layout leaves the panels where they were
    }
}

// Puts the panels side by side at full height; three in a width of 360 get 120 each. Any remainder
// of the division stays uncovered at the right edge.
void TDataWindow::ColumnAllPanels() {
    const int n = std::max<int>(1, static_cast<int>(shownPanels().size()));
    const QSize space = Scroller->size();
    TilePanels(n, space.width() / n, space.height(), 0, 0);
    layout_ = TLayout::Column;
    afterArranging();
}

// Stacks the panels at full width. It has its own loop because TilePanels makes at most two rows.
void TDataWindow::RowAllPanels() {
    const std::vector<TQStatPanel*> shown = shownPanels();
    const int n = std::max<int>(1, static_cast<int>(shown.size()));
    const QSize space = Scroller->size();
    Scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Client->resize(space);
    arranging_ = true;
    // Six panels in a height of 240 get 40 each, which is under 45, so PlaceAt squeezes their
    // title strips to 18.
    const int h = space.height() / n;
    for (size_t i = 0; i < shown.size(); ++i) {
        shown[i]->PlaceAt(QRect(0, static_cast<int>(i) * h, space.width(), h), true);
        shown[i]->raise();
    }
    arranging_ = false;
    layout_ = TLayout::Row;
    afterArranging();
}

// Copies the present placement of the frame and of each panel, hidden ones included, into the
// model; ApplyTemplatePlacement is its counterpart.
void TDataWindow::StorePlacement() {
    if (!model_)
        return;
    TWindowProperties& m = *model_;
    QWidget* frame = parentWidget() ? parentWidget() : this;
    m.FormMaximized = frame->isMaximized();
    m.FormMinimized = frame->isMinimized();
    // For a minimized or maximized frame the normal rectangle is stored, so a later restore has a
    // sensible size to return to. An invalid one leaves the model's values alone.
    const QRect at = m.FormMinimized || m.FormMaximized ? frame->normalGeometry() : frame->geometry();
    if (at.isValid()) {
        m.FormLeft = at.left();
        m.FormTop = at.top();
        m.FormWidth = at.width();
        m.FormHeight = at.height();
    }
    for (int slot = 0; slot < m.Panels(); ++slot) {
        const TQStatPanel& p = *panels_[static_cast<size_t>(slot)];
        m.Placements[static_cast<size_t>(slot)] = {p.x(), p.y(), p.width(), p.height(),
                                                   p.TitlePanel->height()};
    }
}

// Restores a stored placement: first the frame, then the panels. The order matters, since resizing
// the frame can run the former layout and move panels that were already placed.
void TDataWindow::ApplyTemplatePlacement() {
    if (!model_)
        return;
    TWindowProperties& m = *model_;
    QWidget* frame = parentWidget() ? parentWidget() : this;
    // Set before the state, so that a minimized or maximized window has this rectangle to return
    // to. Without a stored size the frame stays where it is.
    if (m.FormWidth > 0 && m.FormHeight > 0)
        frame->setGeometry(m.FormLeft, m.FormTop, m.FormWidth, m.FormHeight);
    if (m.FormMinimized)
        frame->showMinimized();
    else if (m.FormMaximized)
        frame->showMaximized();
    // From here on a resize keeps the stored positions instead of tiling over them.
    layout_ = TLayout::Kept;
    arranging_ = true;
    for (int slot = 0; slot < m.Panels(); ++slot) {
        TQStatPanel& p = *panels_[static_cast<size_t>(slot)];
        const TPanelPlacement& at = m.Placements[static_cast<size_t>(slot)];
        // Panels that are hidden or have no stored size keep the place they have.
        if (p.isHidden() || at.Width <= 0 || at.Height <= 0)
            continue;
        p.PlaceAt(QRect(at.Left, at.Top, at.Width, at.Height), false);
        p.SetTitleHeight(at.TitleHeight);
    }
    arranging_ = false;
    PanelPositionChanged();
}

// Measures the area after the arrangement, whose moves were muted, and then reports the change.
// During construction no handler is set yet, so the first tiling is not reported.
void TDataWindow::afterArranging() {
    PanelPositionChanged();
    if (model_ && OnLayoutChanged)
        OnLayoutChanged();
}

} // namespace wallboard
