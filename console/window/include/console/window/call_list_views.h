// The main window's three owner-drawn call lists: the queued calls (CallList), the current calls
// (CurrentCallList) and the held calls (HoldQueueList). A TCallListBox takes a line view of one
// of them and gives it its row height, its painting (line colours, queue-colour triangle,
// indicators, texts cut with "..."), its clicks, keys, pop-up menu and drops. GUI thread only.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <functional>

#include "console/model/line_list.h"
#include "platform/ui_header.h"

class QAction;
class QPainter;

namespace platform::ui {
class PopupMenu;
struct ListItemState;
} // namespace platform::ui

namespace console {

class TLineListView;
class TCallObject;
class TSharedPicture;

// The caption of a control that gains (`focused`) or loses the focus: "Selected Section Font
// Colour" while "Selected Section Colour Change" is on and the control has it, else the
// caption's own text colour.
void SetSelectedCaptionColour(QWidget& caption, bool focused);

class TCallListBox : public QObject {
public:
    // `view` shows CallList, CurrentCallList or HoldQueueList; `header` (may be null) lays out
    // its columns. A child of the view.
    TCallListBox(TLineListView& view, WindowList which, platform::ui::HeaderControl* header);

    // The row height from the display settings (the list's measure handler).
    void Measure();
    WindowList Which() const { return which_; }
    TLineListView& View() const { return view_; }

    // The pop-up menu's entries are the main window's actions, looked up by name when the menu
    // is built (BuildPopupMenu); entries without an action are left out.
    std::function<QAction*(const char* actionName)> FindAction;
    void BuildPopupMenu();
    platform::ui::PopupMenu* PopupMenu() const { return popup_; }
    // Paints one of the shared pictures at the rectangle (the window's image lists); without it
    // the list draws a small glyph of its own.
    std::function<void(QPainter&, const TSharedPicture*, const QRect&)> DrawPicture;

    // The list's line painter (also reached through the view's draw hook).
    void Paint(QPainter& painter, const void* line, int row, const QRect& rect,
               const platform::ui::ListItemState& state);

    // The current and held lists' hint: the trimmed hint text of the line under the mouse (in
    // the viewport), none off the lines. The queued list has none.
    void ListMouseMove(const QPoint& at);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintCallLine(QPainter& painter, const void* line, const QRect& rect, bool selectedOnly);
    void paintHeldLine(QPainter& painter, const void* line, const QRect& rect, bool selectedOnly);
    int sectionLeft(int index, int fallback) const;
    int sectionWidth(int index, int fallback) const;
    void picture(QPainter& painter, const TSharedPicture* picture, const QRect& rect, int glyph);
    void queueTriangle(QPainter& painter, const TCallObject* call, int left, const QRect& rect) const;
    void doubleClick();
    void setSelectedColour(bool focused);

    TLineListView& view_;
    WindowList which_;
    // The header and the view's viewport may go before this (it goes with the view).
    QPointer<platform::ui::HeaderControl> header_;
    QPointer<QWidget> viewport_;
    platform::ui::PopupMenu* popup_ = nullptr;
};

// The sections of the list's header control.
void SetupCallListHeader(platform::ui::HeaderControl& header, WindowList which);
// Re-measures the three call lists after the routing-tag or reverted-reason settings changed.
void RefreshRoutingTagInfo();

} // namespace console
