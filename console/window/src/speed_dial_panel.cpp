// The speed-dial panel: its header (key, number, name, company), sorting by a column, the
// owner draw of a speed dial, and adding, editing and deleting speed dials.
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "call_requests.h"
#include "console/agent/qdx_agent.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/invoke_ids.h"
#include "console/model/settings.h"
#include "console/model/speed_dials.h"
#include "console/model/window_state.h"
#include "console/names/code_names.h"
#include "console/window/console_form.h"
#include "console/window/directory_drawing.h"
#include "console/window/keys.h"
#include "console/window/line_list_view.h"
#include "console/window/list_header.h"
#include "console/window/list_panels.h"
#include "console/window/speed_dial_form.h"
#include "platform/ui_actions.h"
#include "platform/ui_header.h"
#include "platform/ui_text.h"

namespace console {

namespace {

// These captions also act as column keys: sorting and the sort marker compare their ConsoleText
// form with the header's section text. The sections must therefore be created from the same
// constants.
constexpr const char* kNumberText = "Number";
constexpr const char* kNameText = "Name";
constexpr const char* kCompanyText = "Company";

// SpeedDialImageList: 0 a private speed dial (one person), 1 a public one (two).
QPixmap speedDialPicture(bool isPrivate) {
    // Matches the 16-pixel item height set for the list, so a picture fills the height of a row.
    const int s = 16;
    QPixmap pixmap(s, s);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Draws a head above a rounded body, 9 units wide from x. At x = 3.5 the body runs from 3.5 to
    // 12.5, which centres a single figure in the 16-pixel picture.
    auto person = [&p](qreal x, const QColor& colour) {
        p.setPen(colour.darker(160));
        p.setBrush(colour);
        p.drawEllipse(QRectF(x + 2, 1.5, 5, 5));
        p.drawRoundedRect(QRectF(x, 7.5, 9, 7), 3, 3);
    };
    if (isPrivate) {
        person(3.5, QColor(0xef, 0x6c, 0x00));
    } else {
        // The right-hand figure is drawn first so that the left one covers it where they overlap:
        // the bodies span 6.5 to 15.5 and 0.5 to 9.5.
        person(6.5, QColor(0x15, 0x65, 0xc0));
        person(0.5, QColor(0x42, 0xa5, 0xf5));
    }
    return pixmap;
}

// Both pictures are drawn once, on the first call, and then reused for each row. Building them on
// first use also matters because a QPixmap needs the GUI application to exist already.
const QPixmap& cachedSpeedDialPicture(bool isPrivate) {
    static const QPixmap pictures[2] = {speedDialPicture(true), speedDialPicture(false)};
    return pictures[isPrivate ? 0 : 1];
}

// Can return null when there is no speed-dial list, so callers test the result.
TSpeedDialSortList* speedDials() {
    return consoleContext().G_SpeedDialList.get();
}

} // namespace

// Wires the view, header, actions and popup menu to this object, which the form owns as its
// QObject parent. The view reads its lines from the form's SpeedDialListBox. Columns and rows are
// not created here; they come from SetupSpeedDialList and PopulateSpeedDialList.
TSpeedDialPanel::TSpeedDialPanel(TConsoleForm& form, QWidget* parent) : QObject(&form), form_(form) {
    setObjectName("SpeedDialPanelUnit");
    list_ = new TLineListView(form.Context().SpeedDialListBox);
    list_->setObjectName("SpeedDialListBox");
    list_->setItemHeight(16);
    panel_ = BuildListPanel(parent, "SpeedDialPanel", header_, "SpeedDialHeaderControl", list_);
    panel_->setMinimumHeight(50);
    // The line pointer is ignored: the draw method looks the line up again by its row.
    list_->onDrawLine = [this](QPainter& p, const void*, int row, const QRect& rect,
                               platform::ui::ListItemState s) { SpeedDialListBoxDrawItem(p, row, rect, s); };
    // Mouse events in a scroll area go to its viewport, so a filter on the list itself would not
    // see the double click.
    list_->viewport()->installEventFilter(this);
    ConnectListHeader(*header_, list_, hkSpeedDials, [this] { return list_->viewport()->width(); });
    // The sort marker over the section of the sorted column.
    header_->onDrawSection = [this](QPainter& painter, int section, const QRect& rect, bool pressed) {
        GP_DrawHeaderSection(*header_, painter, section, rect, pressed);
        if (section != header_->sortMarker())
            return;
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(header_->palette().color(QPalette::ButtonText));
        painter.setPen(Qt::NoPen);
        // With a right edge of 100 and a centre of 10, x is 90: the triangle spans 90 to 97 across
        // and 8 to 12 down, with its tip pointing down and a small gap to the section's edge.
        const int x = rect.right() - 10, y = rect.center().y();
        const QPointF marker[3] = {QPointF(x, y - 2), QPointF(x + 7, y - 2), QPointF(x + 3.5, y + 2)};
        painter.drawPolygon(marker, 3);
        painter.restore();
    };
    header_->onSectionClick = [this](int section) { SpeedDialHeaderControlSectionClick(section); };
    // The window's speed-dial dialog, made for the one showing and freed when it closes.
    ShowSpeedDialForm = [&form](TSpeedDial* dial) { form.ShowSpeedDialForm(dial); };

    // Gives a form action its caption and handler and returns it for further setup. The action is
    // used without a null test, so the name must be one the form knows.
    auto hook = [&form](const char* name, const char* caption, std::function<void()> run) {
        platform::ui::Action* a = form.FindAction(name);
        a->setCaption(caption);
        a->onExecute = [run = std::move(run)](platform::ui::Action&) { run(); };
        return a;
    };
    // Checkable because the handler reads the checked state to decide whether the panel is shown.
    hook("ViewSpeedDialAction", "Speed Dial", [this] { ViewSpeedDialActionExecute(); })->setCheckable(true);
    hook("AddSpeedAction", "Add Speed Dial...", [this] { AddEditSpeedDialExecute(false); });
    hook("EditSpeedDialAction", "Edit Speed Dial...", [this] { AddEditSpeedDialExecute(true); });
    hook("DeleteSpeedDialAction", "Delete Speed Dial...", [this] { DeleteSpeedDialActionExecute(); });

    popup_ = new platform::ui::PopupMenu("SpeedDialPopupActionBarEx", list_);
    // The call-control actions are added only if the form has them. The three speed-dial actions
    // further down need no such test, as hook has already used them.
    for (const char* name :
         {"CallControlCallAction", "CallControlConsultAction", "CallControlTransferAction"})
        if (platform::ui::Action* a = form.FindAction(name))
            popup_->addAction(a);
    popup_->addSeparator();
    for (const char* name : {"AddSpeedAction", "EditSpeedDialAction", "DeleteSpeedDialAction"})
        popup_->addAction(form.FindAction(name));
    // The menu status is refreshed at each opening, so it can follow the current selection.
    popup_->onPopup = [](platform::ui::PopupMenu&) { GP_SetSpeedDialMenuStatus(); };
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area this position is in viewport coordinates, so it is mapped through the
    // viewport and not through the list.
    QObject::connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        popup_->popupFor(list_, list_->viewport()->mapToGlobal(at));
    });
}

// These callbacks capture this object, while the view and header are not deleted here and may
// still paint or take clicks later. Emptying the callbacks keeps them from calling into a
// destroyed panel.
TSpeedDialPanel::~TSpeedDialPanel() {
    list_->onDrawLine = {};
    header_->onDrawSection = {};
    header_->onSectionClick = {};
}

// Selects the row under the pointer before acting, so the action applies to the row that was hit.
// A double click below the last row acts on the current selection. Returning true keeps the event
// from the view's own handling.
bool TSpeedDialPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const QModelIndex at = list_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (at.isValid())
            list_->setItemIndex(at.row());
        SpeedDialListBoxDblClick();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// Gives null when there is no speed-dial line at the current index. The pointer is borrowed from
// the line and must not be deleted by the caller.
TSpeedDial* TSpeedDialPanel::SelectedSpeedDial() const {
    const auto* line = LineAs<TSpeedDialLine>(form_.Context().SpeedDialListBox, list_->itemIndex());
    return line ? line->SpeedDial : nullptr;
}

void TSpeedDialPanel::ViewSpeedDialActionExecute() {
    try {
        const bool shown = form_.FindAction("ViewSpeedDialAction")->isChecked();
        form_.Context().G_Operator_Registry->DisplaySpeedDial = shown;
        // The splitter above the panel goes with it (the panel is the splitter's pane).
        if (shown == panel_->isHidden())
            panel_->setVisible(shown);
    } catch (const std::exception& e) {
        FormException("ViewSpeedDialActionExecute", e);
    }
}

// Rebuilds the header from the operator's settings. It should run before PopulateSpeedDialList,
// which looks for the sorted column among these sections and marks none if they are not there yet.
void TSpeedDialPanel::SetupSpeedDialList(bool resize) {
    try {
        const TRegistryObject& s = *form_.Context().G_Operator_Registry;
        std::string key;
        const std::string wanted = form_.ConsoleText("Select Speed Dial");
        // The first key action whose caption matches supplies the key text: a KeyName of "F5"
        // becomes "[F5]". With no match the first section stays blank.
        for (int i = 0; i < s.KeyActions.Count(); ++i)
            if (s.KeyActions.Items(i).Caption == wanted) {
                key = "[" + s.KeyActions.Items(i).KeyName + "]";
                break;
            }
        header_->clearSections();
        // A fixed section has equal minimum and maximum widths and takes no clicks; the others can
        // be sized from 0 to 10000 and clicked to sort.
        auto section = [this](const std::string& text, int width, bool fixed) {
            platform::ui::HeaderSection h;
            h.text = text;
            h.width = width;
            h.minWidth = fixed ? width : 0;
            h.maxWidth = fixed ? width : 10000;
            h.allowClick = !fixed;
            h.ownerDraw = true;
            header_->addSection(h);
        };
        // The order matters: the draw method expects the key in section 0, then number, name and
        // company in 1 to 3.
        section(key, 30, true);
        section(form_.ConsoleText(kNumberText), s.SpeedDialPhoneNumberColumnWidth, false);
        section(form_.ConsoleText(kNameText), s.SpeedDialNameColumnWidth, false);
        section(form_.ConsoleText(kCompanyText), s.SpeedDialCompanyColumnWidth, false);
        // Fitting the columns needs the width of RightBasePanel; if that widget is not found, the
        // stored widths stay.
        if (resize)
            if (QWidget* right = form_.findChild<QWidget*>("RightBasePanel"))
                GP_SetupMaximumColumnSizes(right->width(), *header_, list_, true);
        list_->viewport()->update();
    } catch (const std::exception& e) {
        FormException("SetupSpeedDialList", e);
    }
}

// Recognises the column by its text, not its position, and picks the matching ready-made index, so
// nothing is sorted here. Any other text, such as that of the key section, is ignored.
void TSpeedDialPanel::SpeedDialHeaderControlSectionClick(int section) {
    try {
        TSpeedDialSortList* all = speedDials();
        if (all == nullptr || section < 0 || section >= header_->sectionCount())
            return;
        const std::string& text = header_->section(section).text;
        int index = 0;
        const TCustomSearchList* order = nullptr;
        if (text == form_.ConsoleText(kNameText)) {
            index = kSpeedDialSortName;
            order = &all->ByName;
        } else if (text == form_.ConsoleText(kCompanyText)) {
            index = kSpeedDialSortCompany;
            order = &all->ByCompany;
        } else if (text == form_.ConsoleText(kNumberText)) {
            index = kSpeedDialSortNumber;
            order = &all->ByNumber;
        } else {
            return;
        }
        // A second click on the sorted column does nothing; there is no reverse order.
        if (index == all->SortColumn)
            return;
        // Must be set before the list is filled, because PopulateSpeedDialList reads it to place
        // the marker.
        all->SortColumn = index;
        PopulateSpeedDialList(*order);
    } catch (const std::exception& e) {
        FormException("SpeedDialHeaderControlSectionClick", e);
    }
}

// Replaces the lines with one for each entry of the index, in its order. The entries must be
// TSpeedDial objects, since the cast is unchecked. The marker follows SortColumn and not the index
// passed in, so the caller has to keep the two in step.
void TSpeedDialPanel::PopulateSpeedDialList(const TCustomSearchList& index) {
    try {
        TLineList& lines = form_.Context().SpeedDialListBox;
        // Holds back repainting while the lines are cleared and added one by one.
        list_->setUpdatesEnabled(false);
        lines.Clear();
        for (int i = 0; i < index.Count(); ++i)
            lines.Add(std::make_unique<TSpeedDialLine>(static_cast<TSpeedDial*>(index.GetObject(i))));
        list_->setUpdatesEnabled(true);
        const TSpeedDialSortList* all = speedDials();
        const int column = all ? all->SortColumn : 0;
        const std::string marked = column == kSpeedDialSortCompany  ? form_.ConsoleText(kCompanyText)
                                   : column == kSpeedDialSortNumber ? form_.ConsoleText(kNumberText)
                                   : column == kSpeedDialSortName   ? form_.ConsoleText(kNameText)
                                                                    : std::string();
        // -1 matches no section, so no marker is drawn when the sort column is unknown or its
        // section is absent.
        int marker = -1;
        for (int i = 0; i < header_->sectionCount(); ++i)
            if (!marked.empty() && header_->section(i).text == marked)
                marker = i;
        header_->setSortMarker(marker);
        header_->viewport()->update();
    } catch (const std::exception& e) {
        FormException("PopulateSpeedDialList", e);
    }
}

// Draws the picture and the three texts of one row, taking the column positions from the header so
// that text and captions stay aligned. A row without a speed dial is left undrawn.
void TSpeedDialPanel::SpeedDialListBoxDrawItem(QPainter& painter, int row, const QRect& rect,
                                               platform::ui::ListItemState state) {
    try {
        const auto* line = LineAs<TSpeedDialLine>(form_.Context().SpeedDialListBox, row);
        if (line == nullptr || line->SpeedDial == nullptr)
            return;
        const TSpeedDial& dial = *line->SpeedDial;
        // A selected row in an unfocused list gets the button colour as its background. In the
        // other states the painter's colours are used as they arrive.
        if (state.selected && !state.focused) {
            painter.fillRect(rect, list_->palette().color(QPalette::Button));
            painter.setPen(list_->palette().color(QPalette::WindowText));
        }
        // The picture lies in the key section: a 2-pixel margin plus 16 pixels ends at 18, within
        // that section's width of 30.
        painter.drawPixmap(rect.left() + 2, rect.top(), cachedSpeedDialPicture(!dial.Owner.empty()));
        const std::string* texts[3] = {&dial.Number, &dial.Name, &dial.Company};
        // Section 0 has no text, hence the shift by one: section 2 takes texts[1], the name. The
        // count test stops the loop early if the header has fewer sections.
        for (int section = 1; section <= 3 && section < header_->sectionCount(); ++section) {
            const int left = header_->sectionViewportPosition(section);
            GP_OutputText(painter, *texts[section - 1],
                          QRect(left, rect.top(), header_->sectionWidth(section), rect.height()));
        }
    } catch (const std::exception& e) {
        FormException("SpeedDialListBoxDrawItem", e);
    }
}

// Adding passes a null dial, which the dialog takes as a new speed dial. Editing passes the
// selected one and does nothing without a selection.
void TSpeedDialPanel::AddEditSpeedDialExecute(bool edit) {
    try {
        TSpeedDial* dial = nullptr;
        if (edit) {
            dial = SelectedSpeedDial();
            if (dial == nullptr)
                return;
        }
        if (ShowSpeedDialForm)
            ShowSpeedDialForm(dial);
    } catch (const std::exception& e) {
        FormException("AddEditSpeedDialExecute", e);
    }
}

// Asks first, with No as the default button, then sends the delete request with the speed dial's
// reference. A successful call does not remove the row here; it stays until the list is filled
// again.
void TSpeedDialPanel::DeleteSpeedDialActionExecute() {
    constexpr const char* kName = "TConsoleForm.DeleteSpeedDialActionExecute";
    try {
        TSpeedDial* dial = SelectedSpeedDial();
        if (dial == nullptr)
            return;
        if (form_.ShowQuestion(form_.ConsoleText("Remove Speed Dial"),
                               form_.ConsoleText("Are you sure you want to remove this speed dial?"),
                               mbYes | mbNo, mbNo) != ModalResult::mrYes)
            return;
        const std::string reference = dial->SpeedDialRef;
        const bool logging = form_.Context().G_Operator_Registry->LoggingOn;
        if (logging)
            GP_LogFields({kName, "QDXDeleteSpeedDials(" + reference + ")"});
        // A reference to the shared slot, so the value logged after the call is what the slot
        // holds by then.
        int32_t& slot = consoleInvokeIDs().DeleteSpeedDial;
        const int32_t result = calls::request(
            [&](agent::TQDXAgent& agent) { return agent.QDXDeleteSpeedDials(slot, reference); });
        if (logging)
            GP_LogFields({kName, "QDXDeleteSpeedDials - " + ReturnCodeName(result),
                          "Invoke: " + std::to_string(slot)});
        if (result != 0)
            calls::inform("Unable to delete speed dial.");
    } catch (const std::exception& e) {
        FormException("DeleteSpeedDialActionExecute", e);
    }
}

// Passes code 13 to the list's key routine, so a double click and that key share one path.
void TSpeedDialPanel::SpeedDialListBoxDblClick() {
    try {
        KP_ProcessSpeedDialListCharKey(13);
    } catch (const std::exception& e) {
        FormException("SpeedDialListBoxDblClick", e);
    }
}

} // namespace console
