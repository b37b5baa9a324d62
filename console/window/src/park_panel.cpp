// The park-device panel: the four views, filling the list from the shown park devices, the
// owner draw of a park line, its hint, and the click and double click.
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>

#include "common/controls/filter_align_edit.h"
#include "console/model/call_objects.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/display_objects.h"
#include "console/model/monitored_devices.h"
#include "console/model/park_devices.h"
#include "console/model/settings.h"
#include "console/model/window_state.h"
#include "console/pictures/console_pictures.h"
#include "console/window/console_form.h"
#include "console/window/directory_drawing.h"
#include "console/window/keys.h"
#include "console/window/line_list_view.h"
#include "console/window/list_panels.h"
#include "platform/text.h"
#include "platform/ui_actions.h"
#include "platform/ui_text.h"

namespace console {

namespace {

// One row describes one view and feeds the toolbar button, the popup entry and the lookup in
// CheckedView, so a new view needs a row here and a case in PopulateParkDeviceList.
struct ParkViewDef {
    ParkView view;
    const char* action;
    const char* caption;
    const char* hint;
    int picture;
};
// The row order is the order of the buttons and menu entries, and also the order in which
// CheckedView looks for a checked action.
constexpr ParkViewDef kParkViews[] = {
    {ParkView::All, "CallParkViewAllAction", "All", "Show all park devices", 18},
    {ParkView::Available, "CallParkViewAvailableAction", "Available", "Show available park devices", 19},
    {ParkView::Mine, "CallParkViewMyAction", "In use by me", "Show my park devices", 20},
    {ParkView::Colleague, "CallParkViewColleagueAction", "In use by colleague",
     "Show colleagues park devices", 17},
};

// The park pictures: a lamp per state (free, parked here, parked by a colleague) and a
// crossed lamp for a device out of service.
QPixmap parkPicture(ParkPicture kind) {
    const int s = TConsolePictures::kSize;
    QPixmap pixmap(s, s);
    // A new QPixmap has undefined content, so it is cleared before anything is painted on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    static const QColor kColours[] = {QColor(0x2e, 0x7d, 0x32), QColor(0x15, 0x65, 0xc0),
                                      QColor(0x6a, 0x1b, 0x9a), QColor(0x42, 0x42, 0x42)};
    // The enum value is the index, so the colours must stay in the order of the ParkPicture
    // values, with one for each kind.
    const QColor colour = kColours[static_cast<size_t>(kind)];
    p.setPen(colour.darker(160));
    p.setBrush(colour);
    // The inset of 1.5 on every side keeps the outline inside the picture, where it would
    // otherwise be cut at the edge.
    p.drawRoundedRect(QRectF(1.5, 1.5, s - 3, s - 3), 3, 3);
    p.setPen(QPen(Qt::white, 1.6));
    if (kind == ParkPicture::Failed) {
        p.drawLine(QPointF(4.5, 4.5), QPointF(s - 4.5, s - 4.5));
        p.drawLine(QPointF(s - 4.5, 4.5), QPointF(4.5, s - 4.5));
    } else {
        QFont font = p.font();
        font.setPixelSize(11);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRect(0, 0, s, s), Qt::AlignCenter, "P");
    }
    return pixmap;
}

// Maps the device's shared state image to one of the pictures drawn here. The match is by pointer,
// not by content, and an image that is none of the three tested gets the free picture.
const QPixmap& statePicture(const TParkDevice& park) {
    // Built on the first call and kept, which happens while drawing, when the Qt application a
    // QPixmap needs exists. The order must follow the enum, as the return below indexes by kind.
    static const QPixmap pictures[] = {parkPicture(ParkPicture::Free), parkPicture(ParkPicture::Parked),
                                       parkPicture(ParkPicture::Personal), parkPicture(ParkPicture::Failed)};
    const TSharedPicture* shown = park.GetStateImage();
    for (ParkPicture kind : {ParkPicture::Parked, ParkPicture::Personal, ParkPicture::Failed})
        if (shown == ParkImage(kind))
            return pictures[static_cast<size_t>(kind)];
    return pictures[0];
}

} // namespace

// Builds the button strip, the list and the popup. The form owns this object, while the widgets
// belong to the parent widget. The form's actions must already exist, since FindAction's result is
// used without a test.
TParkPanel::TParkPanel(TConsoleForm& form, QWidget* parent) : QObject(&form), form_(form) {
    setObjectName("ParkPanelUnit");
    panel_ = new QWidget(parent);
    panel_->setObjectName("ParkDevicesPanel");
    // The splitters keep the park list at least 50 pixels high.
    panel_->setMinimumHeight(50);
    auto* layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);

    auto* buttons = new QWidget(panel_);
    buttons->setObjectName("ParkDevicesButtonsPanel");
    auto* strip = new QHBoxLayout(buttons);
    strip->setContentsMargins(2, 1, 2, 1);
    auto* tools = new QToolBar(buttons);
    tools->setObjectName("CallParkActionToolBar");
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const ParkViewDef& def : kParkViews) {
        platform::ui::Action* a = form.FindAction(def.action);
        a->setCaption(def.caption);
        a->setHint(def.hint);
        a->setImageIndex(def.picture);
        a->setCheckable(true);
        // The handler is not told which view was chosen. It reads the checked action back through
        // CheckedView, so the check state has to be set before it runs.
        a->onExecute = [this](platform::ui::Action&) { CallParkViewActionExecute(); };
        tools->addAction(a);
    }
    form.FindAction("CallParkViewAllAction")->setChecked(true);
    strip->addWidget(tools);
    auto* lastParked = new QLabel(form.ConsoleText("Last call parked at: ").c_str(), buttons);
    lastParked->setObjectName("LastParkedLabel");
    strip->addWidget(lastParked);
    auto* last = new TFilterAlignEdit("txtLastparkLocation", buttons);
    last->setEnabled(false);
    strip->addWidget(last);
    strip->addWidget(new QLabel(form.ConsoleText("Parked For:").c_str(), buttons));
    auto* parkedFor = new TFilterAlignEdit("LastCallParkedForEdit", buttons);
    parkedFor->setReadOnly(true);
    strip->addWidget(parkedFor);
    strip->addStretch(1);
    layout->addWidget(buttons);

    list_ = new TLineListView(form.Context().ParkedDevicesList, panel_);
    list_->setObjectName("ParkedDevicesList");
    list_->setItemHeight(32);
    UseInfoTipColours(*list_);
    // Without tracking Qt reports moves only while a button is down, and the hint would not follow
    // the pointer.
    list_->setMouseTracking(true);
    list_->onDrawLine = [this](QPainter& p, const void*, int row, const QRect& rect,
                               platform::ui::ListItemState s) { ParkedDevicesListDrawItem(p, row, rect, s); };
    // A scroll area's mouse events go to its viewport, so a filter on the list itself would miss
    // them.
    list_->viewport()->installEventFilter(this);
    QObject::connect(list_, &QAbstractItemView::clicked, this, [this] { ParkedDevicesListClick(); });
    layout->addWidget(list_, 1);

    popup_ = new platform::ui::PopupMenu("ParkPopupActionBarEx", list_);
    for (const char* name : {"CallControlParkAction", "CallControlRetrieveAction"})
        popup_->addAction(form.FindAction(name));
    QMenu* views = popup_->addMenu(form.ConsoleText("Show Devices").c_str());
    for (const ParkViewDef& def : kParkViews)
        views->addAction(form.FindAction(def.action));
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // For a scroll area the requested position is in viewport coordinates, hence the mapping
        // through the viewport.
        popup_->popupFor(list_, list_->viewport()->mapToGlobal(at));
    });
}

TParkPanel::~TParkPanel() {
    // The draw callback holds this, and the list belongs to the widget tree rather than to the
    // panel object. Clearing it keeps a later repaint from calling into a destroyed panel.
    list_->onDrawLine = {};
}

// Moves are handled and then passed on, so the list still sees them, while a double click is
// consumed here.
bool TParkPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched != list_->viewport())
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::MouseMove) {
        auto* e = static_cast<QMouseEvent*>(event);
        ParkedDevicesListMouseMove(e->buttons(), e->position().toPoint());
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        const QModelIndex at = list_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // The row is selected first because the double click handler works on the selected object,
        // not on a position. A double click below the last line leaves the selection as it was.
        if (at.isValid())
            list_->setItemIndex(at.row());
        ParkedDevicesListDblClick();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// The first checked row wins, and with none checked the answer is All, so callers always get a
// usable view.
ParkView TParkPanel::CheckedView() const {
    for (const ParkViewDef& def : kParkViews)
        if (form_.FindAction(def.action)->isChecked())
            return def.view;
    return ParkView::All;
}

// Gives null when the row has no park line, which drawing and hints both test for.
TParkDevice* TParkPanel::DeviceAt(int row) const {
    const auto* line = LineAs<TParkDeviceLine>(form_.Context().ParkedDevicesList, row);
    return line ? line->Device : nullptr;
}

void TParkPanel::CallParkViewActionExecute() {
    PopulateParkDeviceList();
}

// Rebuilds the list from the park devices for the checked view. The views of used devices read the
// full list, while All and Available read the shown list, which may be narrower.
void TParkPanel::PopulateParkDeviceList() {
    try {
        TConsoleContext& c = form_.Context();
        const TRegistryObject& s = *c.G_Operator_Registry;
        // With parking not allowed or no device list, the lines already shown are left untouched.
        if (!s.AllowCallParking || !c.G_ParkDeviceList)
            return;
        const TCallParkDeviceList& all = *c.G_ParkDeviceList;
        const TCallParkDeviceList* shown = c.G_ShownParkDevices ? c.G_ShownParkDevices : &all;
        TLineList& lines = c.ParkedDevicesList;
        // Painting is held back while the lines are cleared and added again. It must be switched
        // on again on both ways out, so the catch block does it too.
        list_->setUpdatesEnabled(false);
        lines.Clear();
        // Kind 0 means no filter, any other value lets through just the devices of that kind. Each
        // line gets the device pointer taken from the list.
        auto add = [&lines](const TCallParkDeviceList& from, int kind) {
            for (int i = 0; i < from.Count(); ++i)
                if (TParkDevice* park = from.At(i); kind == 0 || park->Kind == kind)
                    lines.Add(std::make_unique<TParkDeviceLine>(park));
        };
        switch (CheckedView()) {
        case ParkView::Mine:
            add(all, kParkDeviceParked);
            break;
        case ParkView::Colleague:
            add(all, kParkDevicePersonal);
            break;
        case ParkView::All:
        case ParkView::Available:
            // Only the selected call's devices, when there are none the list stays empty.
            if (s.OnlyShowCallRelatedParkDevices && shown == &all)
                break;
            // With three devices, one of them free, All adds three lines and Available adds one.
            add(*shown, CheckedView() == ParkView::All ? 0 : kParkDeviceFree);
            break;
        }
        list_->setUpdatesEnabled(true);
        // The rebuild may have changed the selection, so the tool buttons are set again from what
        // is selected now.
        GP_SetupToolButtonState(GP_SelectedDisplayObject());
    } catch (const std::exception& e) {
        list_->setUpdatesEnabled(true);
        FormException("PopulateParkDeviceList", e);
    }
}

void TParkPanel::ParkedDevicesListDrawItem(QPainter& painter, int row, const QRect& rect,
                                           platform::ui::ListItemState state) {
    try {
        const TParkDevice* park = DeviceAt(row);
        if (park == nullptr)
            return;
        // A line selected while the list lacks focus gets the button colours, which sets it apart
        // from the focused selection.
        if (state.selected && !state.focused) {
            painter.fillRect(rect, list_->palette().color(QPalette::Button));
            painter.setPen(list_->palette().color(QPalette::WindowText));
        }
        // A rect starting at 0 puts the picture at 2, while one starting at 10 puts it at 26.
        int x = rect.left() == 0 ? 2 : rect.left() + 16;
        const QPixmap& picture = statePicture(*park);
        painter.drawPixmap(x, rect.top(), picture);
        x += picture.width();
        // A call parked for someone shows its caller, any other line the device's number.
        const bool personal = park->ParkedCall && !park->ParkedCall->ParkForHdrRef.empty();
        const std::string text(platform::trim(personal ? park->GetParkedCallerText() : park->GetName()));
        const int h = text.empty() ? 0 : painter.fontMetrics().height();
        // Centres the text. In a line of 32 pixels starting at 0 with text 16 high, top is 8 and
        // the box ends at 23, since a QRect's corner points are inclusive. Empty text has height
        // 0, and max keeps the box one pixel high.
        const int top = rect.top() + (rect.height() - h) / 2;
        GP_OutputText(painter, text, QRect(QPoint(x, top), QPoint(rect.right(), top + std::max(h, 1) - 1)));
    } catch (const std::exception& e) {
        FormException("ParkedDevicesListDrawItem", e);
    }
}

// The hint starts empty and is filled only for a line whose device holds a call and is not free,
// so moving to any other place clears the old hint.
void TParkPanel::ParkedDevicesListMouseMove(Qt::MouseButtons buttons, const QPoint& at) {
    try {
        std::string hint;
        TListDrag& drag = form_.ListDrag();
        if (!drag.inProgress) {
            const QModelIndex index = list_->indexAt(at);
            const int row = index.isValid() ? index.row() : -1;
            // When this move starts a drag the method ends at once, leaving the hint alone.
            if (GP_StartDrag(buttons, *list_, row, at, drag))
                return;
            if (const TParkDevice* park = DeviceAt(row);
                park && park->ParkedCall && park->Kind != kParkDeviceFree)
                hint = park->GetHintText();
        }
        const QString shown = platform::ui::toQt(hint);
        // A tooltip already on screen keeps its old text, so it is hidden whenever the text
        // changes. An unchanged hint stays up while the pointer moves within the line.
        if (shown != list_->toolTip())
            QToolTip::hideText();
        list_->setToolTip(shown);
    } catch (const std::exception& e) {
        FormException("ParkedDevicesListMouseMove", e);
    }
}

void TParkPanel::ParkedDevicesListClick() {
    try {
        GP_SetupToolButtonState(GP_SelectedDisplayObject());
    } catch (const std::exception& e) {
        FormException("ParkedDevicesListClick", e);
    }
}

void TParkPanel::ParkedDevicesListDblClick() {
    try {
        // A double click takes the same route as key 13 in the park list, so both act alike on the
        // selected line.
        KP_ProcessParkListCharKey(13, GP_SelectedDisplayObject(nullptr));
    } catch (const std::exception& e) {
        FormException("ParkedDevicesListDblClick", e);
    }
}

} // namespace console
