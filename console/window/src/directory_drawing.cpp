/*
 * Draws the lines of the directory lists and serves what happens around them: drags, hover hints,
 * switching painting off and on, and repainting one line. TPainterCanvas puts a QPainter behind
 * the text output routine, which works on plain rectangles, so measuring and clipping happen here
 * in Qt terms. Whether a hint is on is kept as a property of the list widget, written by the hint
 * routine and read back by ListHintsOn. The drag state stays in the caller's TListDrag, and while
 * it is in progress hints are left alone. Drawing, dragging, hints and repainting catch
 * std::exception and log it under the routine's name.
 */
#include "console/window/directory_drawing.h"

#include <QToolTip>

#include <algorithm>

#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/display_columns.h"
#include "console/model/display_objects.h"
#include "console/model/settings.h"
#include "console/model/text_output.h"
#include "console/model/window_state.h"
#include "console/pictures/console_pictures.h"
#include "platform/text.h"
#include "platform/ui_text.h"

namespace console {

namespace {

using platform::ui::HeaderControl;
using platform::ui::LineListView;
using platform::ui::ListItemState;

constexpr int kPictureWidth = TConsolePictures::kSize;
constexpr int kPictureGap = 2;
constexpr const char* kHintsOnProperty = "consoleHintsOn";

// The model hands out untyped pointers, so the cast holds only for lists whose lines are TObjects.
// A list without a model gives null.
const TObject* lineAt(const LineListView& list, int row) {
    const platform::ui::LineListModelBase* model = list.lineModel();
    return model ? static_cast<const TObject*>(model->lineAt(row)) : nullptr;
}

int rowCount(const LineListView& list) {
    return list.lineModel() ? list.lineModel()->rowCount() : 0;
}

void setHints(QWidget& list, const QString& hint, bool on) {
    list.setToolTip(hint);
    list.setProperty(kHintsOnProperty, on);
}

bool logging() {
    const TConsoleContext* context = currentConsoleContext();
    return context && context->G_Operator_Registry && context->G_Operator_Registry->LoggingOn;
}

} // namespace

// Measures in the painter's current font, so a font change has to come before measuring, not
// between measuring and drawing.
int TPainterCanvas::TextWidth(std::string_view text) const {
    return painter_.fontMetrics().horizontalAdvance(platform::ui::toQt(std::string(text)));
}

void TPainterCanvas::TextRect(const TLineRect& clip, int x, int y, std::string_view text) {
    const QRect room(clip.left, clip.top, clip.width, clip.height);
    painter_.save();
    // Intersecting keeps the clip the painter already has; save and restore confine the narrower
    // one to this text.
    painter_.setClipRect(room, Qt::IntersectClip);
    // The text starts at x but ends at the clip's right edge: a clip at 100 of width 50 with x at
    // 120 leaves 30 pixels. An x past the edge gives width 0, not a negative one.
    const QRect from(x, y, std::max(0, clip.left + clip.width - x), clip.height);
    painter_.drawText(from, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      platform::ui::toQt(std::string(text)));
    painter_.restore();
}

bool GP_OutputText(QPainter& painter, const std::string& text, const QRect& rect) {
    TPainterCanvas canvas(painter);
    return GP_OutputText(canvas, text, TLineRect{rect.left(), rect.top(), rect.width(), rect.height()});
}

void GP_DrawIntExtListItems(QPainter& painter, const HeaderControl& header, const TDisplayColumnList& columns,
                            const TCustomDisplayObject& line, const QRect& rect, ListItemState state,
                            bool keepHighlight, uint8_t images, const TConsolePictures& pictures) {
    try {
        const QPalette& palette = header.palette();
        // The caller sets keepHighlight when the focus is somewhere that should leave the
        // selection highlighted, such as a search field.
        if (state.selected && !state.focused && !keepHighlight) {
            // A selected line of a list without the focus shows neutral.
            painter.fillRect(rect, palette.color(QPalette::Button));
            painter.setPen(palette.color(QPalette::WindowText));
        }
        // A line scrolled sideways has a negative left, so its pictures move along with the texts,
        // whose places come from the header's viewport positions.
        int x = rect.left() == 0 ? 2 : rect.left();
        const int y = rect.top() + std::max(0, (rect.height() - kPictureWidth) / 2);
        auto picture = [&](const TSharedPicture* shown, const QPixmap* fallback = nullptr) {
            const QPixmap& bitmap = shown      ? pictures.Picture(shown)
                                    : fallback ? *fallback
                                               : pictures.Picture(nullptr);
            if (!bitmap.isNull())
                painter.drawPixmap(x, y, bitmap);
            // The place is used up even when nothing was drawn, so the same kind of picture stands
            // at the same x in every line.
            x += kPictureWidth + kPictureGap;
        };
        picture(line.GetImage(), &pictures.DefaultLinePicture());
        if (images & 4)
            picture(line.GetSecondaryImage());
        if (images & 2)
            picture(line.GetMeetingImage());
        picture(line.GetNotesImage());
        if (images & 1)
            picture(line.GetAlternatesImage());

        TPainterCanvas canvas(painter);
        // Section 0 belongs to the pictures, hence section n shows column n - 1. Both limits are
        // tested because header and column list can differ in length.
        for (int section = 1; section < header.sectionCount() && section - 1 < columns.Count(); ++section) {
            const int left = header.sectionViewportPosition(section);
            const TLineRect room{left, rect.top(), header.sectionWidth(section), rect.height()};
            GP_OutputText(canvas, line.GetFieldValue(columns.Items(section - 1)->Name), room);
        }
    } catch (const std::exception& e) {
        EXCEPTION("GP_DrawIntExtListItems", e.what());
    }
}

bool GP_StartDrag(Qt::MouseButtons buttons, LineListView& list, int index, const QPoint& mousePoint,
                  TListDrag& drag) {
    try {
        if (drag.inProgress)
            return true;
        // A drag starts only with the left button down, on the current line, once the mouse has
        // left startRect; an empty startRect means no drag can start.
        if (!(buttons & Qt::LeftButton) || drag.startRect.isEmpty() || index < 0 ||
            index != list.itemIndex() || drag.startRect.contains(mousePoint))
            return false;
        // Set before begin runs, so a mouse move handled inside begin returns early instead of
        // starting a second drag. Nothing here clears it again; that is left to the owner of the
        // drag state.
        drag.inProgress = true;
        if (drag.begin)
            drag.begin(list, index);
        return true;
    } catch (const std::exception& e) {
        EXCEPTION("GP_StartDrag", e.what());
        return drag.inProgress;
    }
}

void GP_ShowListItemHint(LineListView& list, int x, int y, const TListDrag& drag) {
    try {
        if (drag.inProgress)
            return;
        const QModelIndex at = list.indexAt(QPoint(x, y));
        const TObject* line = at.isValid() ? lineAt(list, at.row()) : nullptr;
        if (line == nullptr) {
            setHints(list, QString(), false);
            return;
        }
        std::string hint;
        GP_ReturnHintStr(DisplayObjectOfLine(const_cast<TObject*>(line)), hint);
        if (hint.empty()) {
            setHints(list, QString(), false);
            return;
        }
        // Setting a new tool tip does not change one already on screen, so the old line's hint is
        // hidden first. An equal text, blanks aside, stays up without flicker.
        if (platform::trim(hint) != platform::trim(platform::ui::fromQt(list.toolTip())))
            QToolTip::hideText();
        setHints(list, platform::ui::toQt(hint), true);
    } catch (const std::exception& e) {
        EXCEPTION("GP_ShowListItemHint", e.what());
    }
}

bool ListHintsOn(const QWidget& list) {
    return list.property(kHintsOnProperty).toBool();
}

namespace {

// Painting of the control off or on, logged under the routine's name.
bool screenOutput(const char* routine, QWidget* control, bool on) {
    // Qt keeps a single flag, not a count, so one start ends any number of stops.
    try {
        if (control == nullptr)
            return false;
        if (logging())
            GP_LogFields({routine, "Window:", platform::ui::fromQt(control->objectName())});
        control->setUpdatesEnabled(on);
        if (on) {
            // The control, its frame and every child painted anew.
            control->update();
            for (QWidget* child : control->findChildren<QWidget*>())
                child->update();
        }
        return true;
    } catch (const std::exception& e) {
        EXCEPTION(routine, e.what());
        return false;
    }
}

} // namespace

bool GP_StopScreenOutput(QWidget* control) {
    return screenOutput("GP_StopScreenOutput", control, false);
}

bool GP_StartScreenOutput(QWidget* control) {
    return screenOutput("GP_StartScreenOutput", control, true);
}

int GP_RefreshListBoxItem(LineListView& list, const TObject* object) {
    try {
        const int height = std::max(1, list.itemHeight());
        const int rows = list.viewport()->height() / height;
        const int top = list.topIndex();
        // A single-column list: the visible lines are those from the top one on.
        const int lastLooked = std::min(top + rows, rowCount(list) - 1);
        for (int row = std::max(0, top); row <= lastLooked; ++row) {
            const TObject* line = lineAt(list, row);
            if (line != nullptr &&
                (line == object || DisplayObjectOfLine(const_cast<TObject*>(line)) == object)) {
                list.invalidateLine(row);
                return row;
            }
        }
        return -1;
    } catch (const std::exception& e) {
        EXCEPTION("GP_RefreshListBoxItem", e.what());
        return -1;
    }
}

} // namespace console
