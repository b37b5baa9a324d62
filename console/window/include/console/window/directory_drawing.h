// Drawing the directory lists and what goes with them: the owner draw of one directory line
// under its header's sections, the hint of the line under the mouse, starting a drag, freezing
// and resuming a window's painting, and repainting the line of one object. The console window
// calls these from its lists' handlers. GUI thread only.
#pragma once

#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

#include "console/model/text_output.h"
#include "platform/ui_header.h"
#include "platform/ui_line_view.h"

namespace console {

class TConsolePictures;
class TCustomDisplayObject;
class TDisplayColumnList;
class TObject;

// GP_OutputText's canvas on a painter: texts from their top-left corner, clipped.
class TPainterCanvas final : public TTextCanvas {
public:
    explicit TPainterCanvas(QPainter& painter) : painter_(painter) {}
    int TextWidth(std::string_view text) const override;
    void TextRect(const TLineRect& clip, int x, int y, std::string_view text) override;

private:
    QPainter& painter_;
};

// GP_OutputText on a painter: the text from its top-left corner, centred in the rectangle's
// height, cut with "..." to the rectangle; false when it was cut.
bool GP_OutputText(QPainter& painter, const std::string& text, const QRect& rect);

// One directory line: its pictures (the line's own, then the optional ones `images` asks for,
// each 16 pixels and 2 apart), then the line's value for each data section's column, cut with
// "..." to the section. A selected line of a list without the focus is drawn neutral unless
// `keepHighlight`.
void GP_DrawIntExtListItems(QPainter& painter, const platform::ui::HeaderControl& header,
                            const TDisplayColumnList& columns, const TCustomDisplayObject& line,
                            const QRect& rect, platform::ui::ListItemState state, bool keepHighlight,
                            uint8_t images, const TConsolePictures& pictures);

// A list's drag: the rectangle around the point where the mouse button went down (set by the
// list's mouse-down handler), whether a drag runs, and what starts one.
struct TListDrag {
    QRect startRect;
    bool inProgress = false;
    // Starts dragging the line at that index (the window's drag); the drag runs until it ends
    // the drag by clearing inProgress.
    std::function<void(platform::ui::LineListView& list, int index)> begin;
};

// True when a drag runs or was started now: the left button is held, the start rectangle is
// not empty, `index` is the selected line and the mouse has left the rectangle.
bool GP_StartDrag(Qt::MouseButtons buttons, platform::ui::LineListView& list, int index,
                  const QPoint& mousePoint, TListDrag& drag);

// The hint of the line under (x, y) of the list's viewport (GP_ReturnHintStr): shown from now
// on, or hints off over no line or a line without one. Nothing while a drag runs.
void GP_ShowListItemHint(platform::ui::LineListView& list, int x, int y, const TListDrag& drag);
// Whether the list shows hints (switched by GP_ShowListItemHint).
bool ListHintsOn(const QWidget& list);

// Painting of the control stops (or resumes, and the control and its children are repainted).
// False without a control.
bool GP_StopScreenOutput(QWidget* control);
bool GP_StartScreenOutput(QWidget* control);

// Repaints the first visible line that shows `object` (a line that is, or points at, it);
// its index, or -1 when no visible line does.
int GP_RefreshListBoxItem(platform::ui::LineListView& list, const TObject* object);

} // namespace console
