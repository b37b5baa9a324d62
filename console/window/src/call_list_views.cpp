/*
 * Draws and runs the call lists of the console window: queued calls, current calls and held calls.
 * A TCallListBox attaches itself to a list view, supplies the routine that paints the view's lines
 * and filters the events of the view and its viewport. Painting takes column positions from the
 * header control when there is one and row heights from the settings. Clicks, keys and drops are
 * passed on to the list's click, key and drop routines. The action lookup has to be in place
 * before the pop-up menu is built, and the line height has to be measured again when a setting
 * changes the number of rows in a line.
 */
#include "console/window/call_list_views.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QToolTip>

#include "console/model/call_model_links.h"
#include "console/model/call_objects.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/display_objects.h"
#include "console/model/monitored_devices.h"
#include "console/model/page_messages.h"
#include "console/model/queue_call_colours.h"
#include "console/model/settings.h"
#include "console/model/shared_pictures.h"
#include "console/model/text_output.h"
#include "console/window/call_list_routines.h"
#include "console/window/call_window.h"
#include "console/window/directory_drawing.h"
#include "console/window/keys.h"
#include "console/window/line_list_view.h"
#include "platform/ui_actions.h"
#include "platform/ui_app.h"
#include "platform/ui_dialogs.h"
#include "platform/ui_header.h"
#include "platform/ui_list_box.h"
#include "platform/ui_text.h"

namespace console {

namespace {

using platform::ui::toQt;

// Returned by the colour getters of the lines when there is no colour to show. An ordinary Windows
// colour lies between 0 and 0xFFFFFF, so -1 cannot be mistaken for one.
constexpr int kNoColour = -1;
constexpr int32_t kACDQueue = 11;
// Used both for the square each picture is drawn in and for the step between two pictures on a
// held line.
constexpr int kPictureSize = 11;

// Our text drawing through a painter.
// Text clipped to the rectangle, cut with "..." when it does not fit.
void output(QPainter& painter, const std::string& text, const QRect& rect) {
    // A column can be dragged narrower than the margins and pictures taken from it, so a rectangle
    // without width is an expected case and draws nothing.
    if (text.empty() || rect.width() <= 0)
        return;
    GP_OutputText(painter, text, rect);
}

QColor colour(int32_t windowsColour) {
    return platform::ui::toQColor(static_cast<uint32_t>(windowsColour));
}

// The order matters: the values travel as plain integers through TCallListBox::picture, and
// drawGlyph switches on those numbers. Notes is 0 and Voice is 4; ACDQueue, 3, has no case of its
// own and gets the default badge.
enum class Glyph { Notes, PageReply, OtherOperator, ACDQueue, Voice };

// The default glyphs of the pictures the call lines show: a page for the notes, an envelope for
// a page reply, a person for another operator, a loudspeaker for a queued call's voice, a badge
// for the other kinds.
void drawGlyph(QPainter& painter, Glyph glyph, const QRect& r) {
    // The brush, pen and antialiasing set here must not leak into the rest of the line, whose text
    // takes its colour from the pen. The matching restore is at the end, so no case may return
    // early.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(60, 60, 60), 1));
    switch (static_cast<int>(glyph)) {
    case 0: // a note
        painter.setBrush(QColor(255, 236, 120));
        // An outline drawn with a one-pixel pen reaches one pixel further right and down than its
        // rectangle, so the right and bottom edges are pulled in to stay inside r.
        painter.drawRect(r.adjusted(1, 0, -2, -1));
        painter.drawLine(r.left() + 3, r.top() + 3, r.right() - 3, r.top() + 3);
        painter.drawLine(r.left() + 3, r.top() + 6, r.right() - 3, r.top() + 6);
        break;
    case 1: { // an envelope
        painter.setBrush(QColor(250, 250, 250));
        const QRect e = r.adjusted(0, 2, -1, -2);
        painter.drawRect(e);
        painter.drawLine(e.topLeft(), QPoint(e.center().x(), e.center().y()));
        painter.drawLine(e.topRight(), QPoint(e.center().x(), e.center().y()));
        break;
    }
    case 2: // a person
        painter.setBrush(QColor(90, 140, 210));
        painter.drawEllipse(QRect(r.left() + 3, r.top(), 5, 5));
        painter.drawRoundedRect(QRect(r.left() + 1, r.top() + 5, 9, 5), 2, 2);
        break;
    case 4: // a loudspeaker
        painter.setBrush(QColor(70, 160, 90));
        painter.drawPolygon(
            QPolygon({QPoint(r.left() + 1, r.top() + 3), QPoint(r.left() + 4, r.top() + 3),
                      QPoint(r.left() + 8, r.top()), QPoint(r.left() + 8, r.bottom()),
                      QPoint(r.left() + 4, r.bottom() - 3), QPoint(r.left() + 1, r.bottom() - 3)}));
        break;
    default:
        painter.setBrush(QColor(200, 60, 60));
        painter.drawEllipse(r.adjusted(1, 1, -1, -1));
        break;
    }
    painter.restore();
}

QRect pictureRect(int left, int top) {
    // The picture sits one pixel below the top of its row: for a row starting at 100 it covers 101
    // to 111.
    return {left, top + 1, kPictureSize, kPictureSize};
}

TLineList& lines(WindowList list) {
    return consoleContext().List(list);
}

TObject* lineAtRow(const TLineListView& view, WindowList list, int row) {
    // The row may be -1 when nothing is selected, or beyond the end when the list has shrunk; both
    // give null, so callers have to test the result.
    TLineList& l = lines(list);
    (void)view;
    return row >= 0 && row < l.Count() ? l.Line(row) : nullptr;
}

// The source list of the drag in progress, by its control name.
bool dragSource(WindowList& source) {
    // The source is written only when the result is true. A drag that has no source control, or
    // one whose name is not that of a list in kWindowLists, gives false and leaves it as it was.
    const platform::ui::DragRequest* drag = platform::ui::currentDrag();
    if (drag == nullptr || drag->source == nullptr)
        return false;
    const std::string name = drag->source->objectName().toStdString();
    // The match relies on the list controls carrying exactly the names WindowListName gives;
    // renaming a control stops its drags from being recognised.
    for (WindowList list : kWindowLists)
        if (name == WindowListName(list)) {
            source = list;
            return true;
        }
    return false;
}

// The menu tables hold action names in display order, which BuildPopupMenu looks up one by one. A
// nullptr entry stands for a separator. The names of the queued actions are also compared in the
// constructor's onPopup handler, so both places have to change together.
constexpr const char* kQueuedMenu[] = {"QueuedCallsAnswerNextAction", "QueueCallsAnswerAction"};
constexpr const char* kCurrentMenu[] = {
    "CallControlAnswerAction",        "CallControlClearAction",
    "CallControlConsultAction",       "BlindTransferAction",
    "CallControlTransferAction",      "CallControlRetrieveAction",
    "CallControlToggleAction",        "CallControlHoldAction",
    "CallControlHoldWithNotesAction", "CallControlParkAction",
    "PersonalCallParkAction",         "CallControlTransferToVoicemailAction",
    "CallControlRecordAction",        "CallControlStartConferenceAction",
    "CallControlConferenceAction",    "CallControlReEstablishAction",
    "CallControlCamponAction",        nullptr,
    "CallControlPageAction",          "ViewPageResponseAction",
    "ContactsSendEMailAction",        "ContactsPropertiesAction"};
constexpr const char* kHeldMenu[] = {"CallControlRetrieveAction", "CallControlReEstablishAction",
                                     "CallControlClearAction",    "HoldDetailsAction",
                                     "ViewPageResponseAction",    "DisplayCamponCallsAction"};

} // namespace

// The box is a child of the view, so Qt deletes it with the view, and RefreshRoutingTagInfo finds
// it among the view's children. The view's paint callback keeps a pointer to the box, so the box
// must not be deleted ahead of the view.
TCallListBox::TCallListBox(TLineListView& view, WindowList which, platform::ui::HeaderControl* header)
    : QObject(&view), view_(view), which_(which), header_(header), viewport_(view.viewport()) {
    setObjectName(QString::fromLatin1(WindowListName(which)) + "Box");
    // The lists show on the info-tip colour.
    QPalette palette = view.palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::Text, palette.color(QPalette::ToolTipText));
    view.setPalette(palette);
    // Without tracking, Qt reports mouse moves only while a button is held, and the hint would not
    // follow the pointer.
    view.setMouseTracking(true);
    // Thousands of queued calls: a change costs nothing for the rows off screen (Paint draws a
    // line the same at any row).
    view.setRowsByIndex(true);
    view.onDrawLine = [this](QPainter& p, const void* line, int row, const QRect& rect,
                             platform::ui::ListItemState state) { Paint(p, line, row, rect, state); };
    // Both objects are watched because Qt delivers focus and key events to the view, but mouse,
    // context menu and drag events to its viewport. eventFilter tells them apart by the watched
    // object.
    view.installEventFilter(this);
    view.viewport()->installEventFilter(this);
    // The queued list takes no drops, so its viewport is not offered drags at all.
    view.viewport()->setAcceptDrops(which == WindowList::CurrentCallList ||
                                    which == WindowList::HoldQueueList);
    QObject::connect(&view, &QAbstractItemView::clicked, this, [this](const QModelIndex&) {
        if (which_ == WindowList::CallList)
            CallListClick();
        else if (which_ == WindowList::CurrentCallList)
            CurrentCallListClick();
        else
            HoldQueueListClick();
    });
    // Lines read the section positions each time they are painted, so a resized column needs only
    // a repaint. The view is the context object, which ends the connection when the view goes.
    if (header_ != nullptr)
        QObject::connect(header_, &QHeaderView::sectionResized, &view,
                         [&view] { view.viewport()->update(); });
    popup_ = new platform::ui::PopupMenu(std::string(WindowListName(which)) + "PopupMenu", &view);
    // Runs as the menu is about to show, so the entries reflect the present state of the calls.
    // The queued list sets its two actions itself; the other lists leave theirs to the shared tool
    // button update.
    popup_->onPopup = [this](platform::ui::PopupMenu& menu) {
        if (which_ == WindowList::CallList) {
            const QList<QAction*> actions = menu.actions();
            for (QAction* a : actions) {
                if (a->objectName() == "QueuedCallsAnswerNextAction")
                    a->setEnabled(QueuedAnswerNextEnabled());
                else if (a->objectName() == "QueueCallsAnswerAction")
                    a->setEnabled(QueuedAnswerEnabled());
            }
        } else {
            callModelLinks().SetupToolButtonState();
        }
    };
    Measure();
}

void TCallListBox::Measure() {
    // The view uses one height for its lines, so it has to cover the fullest line. With 5 rows of
    // 16 pixels a line is 80 high. The count from CallLineRows has to agree with the rows the
    // paint routines draw, or the last ones are cut off or overlap the next line.
    view_.setItemHeight(CallLineRows(which_) * CallListItemHeight(which_));
}

void TCallListBox::BuildPopupMenu() {
    // Clearing first lets the menu be built again without doubling its entries. With no FindAction
    // set it stays empty, and the context menu event then shows nothing.
    popup_->clear();
    if (!FindAction)
        return;
    auto add = [this](const char* name) {
        if (name == nullptr) {
            // A name FindAction does not know is skipped, so a console without that action simply
            // has a shorter menu.
            popup_->addSeparator();
        } else if (QAction* action = FindAction(name)) {
            popup_->addAction(action);
        }
    };
    if (which_ == WindowList::CallList)
        for (const char* name : kQueuedMenu)
            add(name);
    else if (which_ == WindowList::CurrentCallList)
        for (const char* name : kCurrentMenu)
            add(name);
    else
        for (const char* name : kHeldMenu)
            add(name);
}

int TCallListBox::sectionLeft(int index, int fallback) const {
    // The fallback serves a list without a header, or one whose header has too few sections, so a
    // line can still be laid out in fixed columns.
    return header_ != nullptr && index < header_->sectionCount() ? header_->sectionLeft(index) : fallback;
}

int TCallListBox::sectionWidth(int index, int fallback) const {
    return header_ != nullptr && index < header_->sectionCount() ? header_->sectionWidth(index) : fallback;
}

void TCallListBox::picture(QPainter& painter, const TSharedPicture* pic, const QRect& rect, int glyph) {
    // A null picture means the indicator is off. Otherwise the picture goes to DrawPicture when
    // that is set, and the built-in glyph is the substitute.
    if (pic == nullptr)
        return;
    if (DrawPicture)
        DrawPicture(painter, pic, rect);
    else
        drawGlyph(painter, static_cast<Glyph>(glyph), rect);
}

void TCallListBox::Paint(QPainter& painter, const void* line, int row, const QRect& rect,
                         const platform::ui::ListItemState& state) {
    (void)row;
    // Qt does not support exceptions passing through its event handling, so a failure while
    // drawing is logged here and costs only the rest of this line.
    try {
        // A selected line in a list without the focus is shown on the button colour. The paint
        // routines get this flag so that they drop the call's own colours, which would hide that
        // the line is selected.
        const bool selectedOnly = state.selected && !view_.hasFocus();
        if (selectedOnly) {
            painter.fillRect(rect, view_.palette().button());
            painter.setPen(view_.palette().windowText().color());
        } else {
            // The directory's highlighting follows the selected call.
            for (WindowList list : {WindowList::BusyLampList, WindowList::ExternalNumbersList}) {
                TListViewState& v = lines(list).View();
                if (v.ItemIndex() >= 0)
                    v.InvalidateLine(v.ItemIndex());
            }
        }
        if (which_ == WindowList::HoldQueueList)
            paintHeldLine(painter, line, rect, selectedOnly);
        else
            paintCallLine(painter, line, rect, selectedOnly);
    } catch (const std::exception& e) {
        EXCEPTION(std::string("TConsoleForm.") + WindowListName(which_) + "DrawItem", e.what());
    }
}

// The queue's colour, when it is not the list's own, as a small triangle at the line's left.
void TCallListBox::queueTriangle(QPainter& painter, const TCallObject* call, int left,
                                 const QRect& rect) const {
    // The base colour is converted to the Windows form for the comparison, because the queue's
    // colour is kept in that form.
    if (call == nullptr || call->QueueColour == nullptr ||
        call->QueueColour->Colour ==
            static_cast<int32_t>(platform::ui::fromQColor(view_.palette().base().color())))
        return;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour(call->QueueColour->Colour));
    const int half = rect.height() / 2, quarter = rect.height() / 4;
    painter.drawPolygon(
        QPolygon({QPoint(left, rect.top() + quarter), QPoint(left + quarter, rect.top() + half),
                  QPoint(left, rect.top() + half + quarter)}));
    painter.restore();
}

void TCallListBox::paintCallLine(QPainter& painter, const void* raw, const QRect& rect, bool selectedOnly) {
    // The view hands lines over as untyped pointers. They have to be TObject pointers for this
    // cast to hold; an object of another kind gives null and leaves the line blank.
    const auto* line = AsLine<TCallDisplayObject>(static_cast<const TObject*>(raw));
    if (line == nullptr)
        return;
    const TRegistryObject& s = consoleSettings();
    const int rowHeight = CallListItemHeight(which_);
    const QColor font = selectedOnly ? view_.palette().windowText().color() : painter.pen().color();
    const int32_t lineColour = line->GetCallColour();
    // The text on a coloured background gets a colour worked out from that background and the
    // usual font colour; without a call colour the usual one stays.
    const QColor text = lineColour == kNoColour
                            ? font
                            : colour(CallLineTextColour(lineColour, platform::ui::fromQColor(font)));
    const int firstLeft = rect.left() + sectionLeft(0, 0);
    const int firstWidth = sectionWidth(0, 30);
    const QRect first(firstLeft, rect.top(), firstWidth, rect.height());
    // The width is chosen so that this column ends exactly at rect.right(), whatever the header
    // says about its second section. Its height is one row, as the rows below get rectangles of
    // their own.
    QRect second(first.right() + 1, rect.top(), rect.right() - first.right(), rowHeight);
    const TCallObject* call = line->Call;

    queueTriangle(painter, call, first.left(), rect);
    // Indicators in the first column.
    int left = first.left() + 6;
    int pictureTop = rect.top();
    // Stacks the pictures downwards, one per text row, moving on only when a picture is drawn, so
    // a missing one leaves no gap. With rows of 16 and a line at 100, two pictures start at 101
    // and 117.
    auto indicator = [&](const TSharedPicture* pic, Glyph glyph) {
        if (pic == nullptr)
            return;
        picture(painter, pic, pictureRect(left, pictureTop), static_cast<int>(glyph));
        pictureTop += rowHeight;
    };
    if (which_ == WindowList::CurrentCallList) {
        indicator(line->GetNotesIndicator(), Glyph::Notes);
    } else {
        indicator(line->GetQueueIndicator(), Glyph::Voice);
        if (call != nullptr && call->QueueType == kACDQueue)
            indicator(SharedPicture(ImageList::HeldImageList, 6), Glyph::ACDQueue);
    }
    indicator(line->GetPageReplyIndicator(), Glyph::PageReply);

    // The wait time at the right of the first row.
    QFontMetrics metrics = painter.fontMetrics();
    const std::string wait = CallWaitText(line->QueuedMinutes, line->QueuedSeconds);
    // The wait time is measured and placed first so that the caller texts can be limited to what
    // is left of the row.
    const int waitWidth = metrics.horizontalAdvance(toQt(wait)) + 4;
    painter.setPen(font);
    output(painter, wait, QRect(rect.right() - waitWidth, rect.top(), waitWidth, rowHeight));
    second.setRight(rect.right() - waitWidth);

    // The leading and caller texts on the line colour, the trailing text after them; each cut
    // at the column's edge when the three do not fit.
    const std::string joined = line->StateText + line->CallerText + line->CompanyText;
    const int ellipsis = metrics.horizontalAdvance("...");
    // The 4 pixels allow for the margin of 2 on each side, the left one being where x starts.
    const bool fits = metrics.horizontalAdvance(toQt(joined)) <= second.width() - 4;
    const int limit = fits ? second.right() : second.right() - ellipsis;
    int x = second.left() + 2;
    // Draws one text at x and moves x on by its full width, even when it was cut, so that later
    // pieces see the row is full. For a column from 30 to 129 with dots 9 wide, the limit is 120.
    // Texts of 70 and 40 then start at 32 and 102; the second is clipped to 18 and the dots follow
    // at 120.
    auto piece = [&](const std::string& t, bool onColour) {
        if (t.empty() || x >= limit)
            return;
        const int width = metrics.horizontalAdvance(toQt(t));
        const QRect box(x, second.top(), std::min(width, limit - x), rowHeight);
        // The background reaches one pixel beyond the text on each side, so the letters do not
        // touch its edge. It is left out on a selected line without focus.
        if (onColour && lineColour != kNoColour && !selectedOnly)
            painter.fillRect(box.adjusted(-1, 0, 1, 0), colour(lineColour));
        painter.setPen(onColour && lineColour != kNoColour && !selectedOnly ? text : font);
        // The clip belongs to this piece alone; without the restore, the following pieces and the
        // rows below would be cut to this box.
        painter.save();
        painter.setClipRect(box);
        painter.drawText(QPoint(x, second.top() + metrics.ascent()), toQt(t));
        painter.restore();
        x += width;
    };
    piece(line->StateText.empty() ? std::string() : line->StateText + " ", true);
    piece(line->CallerText, true);
    piece(line->CompanyText.empty() ? std::string() : " " + line->CompanyText, false);
    if (!fits) {
        painter.setPen(font);
        painter.drawText(QPoint(second.right() - ellipsis, second.top() + metrics.ascent()), "...");
    }

    // The number on the second row, the optional rows below.
    painter.setPen(font);
    // The wait time takes up only the first row, so the rows below may use the full width again.
    second.setRight(rect.right());
    int top = second.top() + rowHeight;
    output(painter, line->DisplayNumber, QRect(second.left() + 2, top, second.width() - 2, rowHeight));
    top += rowHeight;
    output(painter, line->ContactName, QRect(second.left() + 2, top, second.width() - 2, rowHeight));
    top += rowHeight;
    // The optional rows close up: with rows of 16, the routing tag is 64 below the top when the
    // reason is shown and 48 when it is not. Both settings are read at each paint, while the line
    // height changes only through Measure.
    if (which_ == WindowList::CurrentCallList && s.DisplayCallRevertedReason) {
        output(painter, line->ReasonText, QRect(second.left() + 2, top, second.width() - 2, rowHeight));
        top += rowHeight;
    }
    if (s.DisplayCallRoutingTag)
        output(painter, line->RouteTag, QRect(second.left() + 2, top, second.width() - 2, rowHeight));
}

void TCallListBox::paintHeldLine(QPainter& painter, const void* raw, const QRect& rect, bool selectedOnly) {
    const auto* line = AsLine<THeldCallDisplayObject>(static_cast<const TObject*>(raw));
    if (line == nullptr)
        return;
    const TRegistryObject& s = consoleSettings();
    const int rowHeight = CallListItemHeight(which_);
    const QColor font = selectedOnly ? view_.palette().windowText().color() : painter.pen().color();
    // The colour of the state of the person the call is held for.
    int32_t stateColour = kNoColour;
    // A held call may have no device, and a device may have no display object or a null one at the
    // front. In each case the first row keeps the usual font colour.
    if (line->Device != nullptr && !line->Device->DisplayObjects.empty() &&
        line->Device->DisplayObjects.front())
        stateColour = line->Device->DisplayObjects.front()->GetStateColour();
    const QColor text = stateColour == kNoColour
                            ? font
                            : colour(CallLineTextColour(stateColour, platform::ui::fromQColor(font)));
    const TCallObject* call = line->Call;
    // The fallback positions add up the default widths from SetupCallListHeader: 40, then 40 + 130
    // = 170, 170 + 80 = 250 and 250 + 130 = 380. A changed default width has to be carried over
    // here.
    auto section = [&](int index, int fallbackLeft, int fallbackWidth) {
        return QRect(rect.left() + sectionLeft(index, fallbackLeft), rect.top(),
                     sectionWidth(index, fallbackWidth), rowHeight);
    };
    const QRect first = section(0, 0, 40);
    queueTriangle(painter, call, first.left(), rect);
    int left = first.left() + 8;
    if (const TSharedPicture* notes = line->GetNotesIndicator()) {
        picture(painter, notes, pictureRect(left, rect.top()), static_cast<int>(Glyph::Notes));
        // Unlike on a call line, the pictures stand side by side. The first is at 8 and the next
        // at 8 + 11 + 1 = 20, ending before the default column width of 40. Without notes, the
        // page reply moves to the first place.
        left += kPictureSize + 1;
    }
    if (const TSharedPicture* reply = line->GetPageReplyIndicator())
        picture(painter, reply, pictureRect(left, rect.top()), static_cast<int>(Glyph::PageReply));

    painter.setPen(text);
    output(painter, line->CallForName, section(1, 40, 130).adjusted(2, 0, 0, 0));
    output(painter, line->GetHeldTimeText(), section(2, 170, 80).adjusted(2, 0, 0, 0));
    output(painter, line->GetCallerText(), section(3, 250, 130).adjusted(2, 0, 0, 0));
    QRect status = section(4, 380, 115).adjusted(2, 0, 0, 0);
    if (const TSharedPicture* other = line->GetOtherOperatorIndicator()) {
        picture(painter, other, pictureRect(status.left(), rect.top()),
                static_cast<int>(Glyph::OtherOperator));
        // Moving the left edge keeps the right one, so the status text gets narrower instead of
        // running past its column.
        status.setLeft(status.left() + kPictureSize + 2);
    }
    output(painter, line->StateText, status);
    // The state colour applies to the first row only; the rows below return to the usual font.
    painter.setPen(font);
    int top = rect.top() + rowHeight;
    output(painter, line->Extension.empty() ? line->CLI : line->Extension,
           QRect(first.right() + 3, top, rect.right() - first.right() - 3, rowHeight));
    top += rowHeight;
    // The third row is shared: a page reply, when there is one and its setting is on, takes the
    // place of the routing tag.
    if (s.DisplayPageMessageReplies && call != nullptr && call->PageReply)
        output(painter, call->PageReply->GetResponseText(),
               QRect(first.right() + 3, top, rect.right() - first.right() - 3, rowHeight));
    else if (s.DisplayCallRoutingTag)
        output(painter, line->RouteTag,
               QRect(first.right() + 3, top, rect.right() - first.right() - 3, rowHeight));
}

void TCallListBox::ListMouseMove(const QPoint& at) {
    // The drag starts from the window's drag filter; a drag in progress keeps the hint as it is.
    if (platform::ui::currentDrag() != nullptr)
        return;
    // Over empty space the index is invalid and the hint stays empty, which clears the tip left by
    // the last line.
    const QModelIndex index = view_.indexAt(at);
    const TObject* line = index.isValid() ? lineAtRow(view_, which_, index.row()) : nullptr;
    QString hint;
    if (const auto* call = AsLine<TCallDisplayObject>(line))
        hint = toQt(GP_Trim(call->HintText()));
    else if (const auto* held = AsLine<THeldCallDisplayObject>(line))
        hint = toQt(GP_Trim(held->HintText()));
    // A tip already on screen keeps its old text, so it is hidden when the pointer reaches a line
    // with another hint.
    if (hint != view_.toolTip())
        QToolTip::hideText();
    view_.setToolTip(hint);
}

void TCallListBox::doubleClick() {
    TCallWindow* window = callWindow();
    // Without a call window the entry is null, and the key routines below receive it like that.
    TObject* entry = window ? window->SelectedEntry() : nullptr;
    switch (which_) {
    case WindowList::CallList:
        // A double click goes through the same routines as key 13, so mouse and keyboard cannot
        // drift apart in what they do to a call.
        KP_ProcessQueueCallListCharKey(13);
        break;
    case WindowList::CurrentCallList:
        KP_ProcessCurrentCallListKey(13, entry);
        break;
    default:
        KP_ProcessHoldListCharKey(13, entry);
        break;
    }
}

void SetSelectedCaptionColour(QWidget& caption, bool focused) {
    // The caption's own colour is remembered at its first change: some captions are light on dark.
    constexpr const char* kOwnColour = "ownCaptionColour";
    // This has to come before any change to the palette: otherwise the focus colour would be
    // stored as the caption's own and would stay after the focus has left.
    if (!caption.property(kOwnColour).isValid())
        caption.setProperty(kOwnColour, caption.palette().color(QPalette::WindowText));
    const TRegistryObject& s = consoleSettings();
    QPalette palette = caption.palette();
    // With the setting off, a focused caption gets its own colour too, so switching it off takes
    // effect at the next change of focus.
    const QColor c = s.SelectedSectionColourChange && focused ? colour(s.SelectedSectionFontColour)
                                                              : caption.property(kOwnColour).value<QColor>();
    // Both roles are set because captions of different kinds take their text from one or the
    // other.
    palette.setColor(QPalette::ButtonText, c);
    palette.setColor(QPalette::WindowText, c);
    caption.setPalette(palette);
}

void TCallListBox::setSelectedColour(bool focused) {
    if (header_)
        SetSelectedCaptionColour(*header_, focused);
}

// Returning true keeps an event from the view; this is done for double clicks, context menus and
// drags. Presses, moves, keys and focus changes are acted on and then passed on, so the view still
// does its own selecting and scrolling.
bool TCallListBox::eventFilter(QObject* watched, QEvent* event) {
    try {
        const QWidget* viewport = viewport_.data();
        // The viewport can be gone while events still arrive, as during the destruction of the
        // view; those pass through untouched.
        if (viewport == nullptr)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (watched == viewport) {
                auto* e = static_cast<QMouseEvent*>(event);
                // A right click selects the line under the mouse before the pop-up shows.
                if (e->button() != Qt::LeftButton) {
                    const QModelIndex index = view_.indexAt(e->position().toPoint());
                    if (index.isValid())
                        view_.setItemIndex(index.row());
                }
                callModelLinks().SetupToolButtonState();
                if (which_ == WindowList::CurrentCallList)
                    CheckValidCall(AsCallLine(lineAtRow(view_, which_, view_.itemIndex())), which_);
            }
            break;
        case QEvent::MouseMove:
            // Hints are kept to the current and held lists; the queued list gets none from here.
            if (watched == viewport && which_ != WindowList::CallList)
                ListMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
            break;
        case QEvent::MouseButtonDblClick:
            if (watched == viewport) {
                // The line double-clicked is the one the keys act on.
                const QModelIndex index =
                    view_.indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
                if (index.isValid())
                    view_.setItemIndex(index.row());
                doubleClick();
                return true;
            }
            break;
        case QEvent::ContextMenu:
            if (watched == viewport) {
                auto* e = static_cast<QContextMenuEvent*>(event);
                if (!popup_->isEmpty())
                    popup_->popupFor(&view_, e->globalPos());
                return true;
            }
            break;
        case QEvent::KeyRelease:
            // The view moves its selection when the key is pressed, so on release the new line is
            // already selected. Arrow keys do not raise the clicked signal, hence the direct call.
            if (watched == &view_ && which_ == WindowList::CallList) {
                const int key = static_cast<QKeyEvent*>(event)->key();
                if (key == Qt::Key_Up || key == Qt::Key_Down)
                    CallListClick();
            }
            break;
        case QEvent::FocusIn:
            if (watched == &view_)
                setSelectedColour(true);
            break;
        case QEvent::FocusOut:
            if (watched == &view_) {
                if (which_ == WindowList::CurrentCallList)
                    CurrentCallListExit();
                setSelectedColour(false);
            }
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove:
            if (watched == viewport) {
                // Drag enter and drag move events both derive from QDropEvent, so one cast serves
                // the two.
                auto* e = static_cast<QDropEvent*>(event);
                WindowList source;
                // The test of dragSource comes first because source has no value until it
                // succeeds.
                const bool accept = dragSource(source) && (which_ == WindowList::CurrentCallList
                                                               ? CurrentCallListDragOver(source)
                                                               : which_ == WindowList::HoldQueueList &&
                                                                     HoldQueueListDragOver(source));
                if (accept)
                    e->acceptProposedAction();
                else
                    e->ignore();
                // The refusal is final as well: the view's own drag handling must not accept what
                // was ignored here.
                return true;
            }
            break;
        case QEvent::Drop:
            if (watched == viewport) {
                WindowList source;
                if (dragSource(source))
                    CallsDragDrop(which_, source);
                static_cast<QDropEvent*>(event)->acceptProposedAction();
                return true;
            }
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        EXCEPTION(std::string("TConsoleForm.") + WindowListName(which_), e.what());
    }
    return QObject::eventFilter(watched, event);
}

void SetupCallListHeader(platform::ui::HeaderControl& header, WindowList which) {
    // Starts from an empty header, so it can be called again without adding the sections twice.
    header.clearSections();
    // A fixed section has equal minimum and maximum widths and so cannot be resized; the others
    // can go from 20 to 10000. The order of the calls below gives the section numbers the paint
    // routines use.
    auto add = [&header](const std::string& text, int width, bool fixed) {
        platform::ui::HeaderSection s;
        s.text = text;
        s.width = width;
        s.minWidth = fixed ? width : 20;
        s.maxWidth = fixed ? width : 10000;
        header.addSection(s);
    };
    switch (which) {
    case WindowList::CallList:
        add("[F7]", 30, true);
        add("", 120, false);
        break;
    case WindowList::CurrentCallList:
        add("[F6]", 30, true);
        add(GP_ConsoleText("Active Calls"), 135, false);
        break;
    default:
        add("[F5]", 40, true);
        add(GP_ConsoleText("Call For"), 130, false);
        add(GP_ConsoleText("Wait Time"), 80, false);
        add(GP_ConsoleText("Call From"), 130, false);
        add(GP_ConsoleText("Status"), 115, false);
        break;
    }
}

void RefreshRoutingTagInfo() {
    TConsoleContext* context = currentConsoleContext();
    // There may be no console context yet or any more, and then there are no lists to measure.
    if (context == nullptr)
        return;
    // Each list view is asked for its box through its direct children, which works because the
    // constructor makes the view the box's parent. A list shown by another kind of view fails the
    // cast and is passed over.
    for (WindowList list : {WindowList::CallList, WindowList::CurrentCallList, WindowList::HoldQueueList})
        if (auto* view = dynamic_cast<TLineListView*>(&context->List(list).View()))
            for (QObject* child : view->children())
                if (auto* box = dynamic_cast<TCallListBox*>(child))
                    box->Measure();
}

} // namespace console
