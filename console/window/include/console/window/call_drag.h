// Dragging a line of one of the main window's lists onto another: the drag object with the
// picture of the dragged line, the arming of a drag on a left press, and the drag-over and drop
// rules of the directory, speed-dial, park-device and queue lists (the call lists have their
// own, call_list_views.h). A drop routes a waiting call, consults, makes a private speed dial,
// parks, or blind-transfers into a queue. GUI (main) thread only.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QPoint>

#include <optional>

#include "console/model/line_list.h"

namespace console {

class TConsoleForm;
class TLineListView;

// What a dragged list line carries: the source list, whether its picture shows and where the
// cursor holds it (the cursor's offset from the line's top-left corner).
struct TListBoxDragObject {
    TLineListView* Control = nullptr;
    bool ShowPicture = false;
    QPoint HotSpot;
    // The picture of the dragged line as the list last painted it, its top-left pixel's colour
    // transparent; none without ShowPicture.
    QPixmap GetDragImages() const;
};

// The drag object of the list's selected line; none without one.
std::optional<TListBoxDragObject> ListBoxStartDrag(TLineListView& list);

class TCallDrag : public QObject {
public:
    // Arms and starts drags from the window's source lists and takes drops on its directory,
    // speed-dial, park and queue lists.
    explicit TCallDrag(TConsoleForm& form);
    // No drag starts through it any more.
    ~TCallDrag() override;

    // The rules; `source` is the dragged list, `at` the mouse in the target's viewport.
    bool IntExtDirListDragOver(WindowList target, WindowList source, const QPoint& at);
    void IntExtDirListDragDrop(WindowList target, WindowList source);
    bool SpeedDialListBoxDragOver(WindowList source, const QPoint& at);
    void SpeedDialListBoxDragDrop(WindowList source);
    bool ParkedDevicesListDragOver(WindowList source, const QPoint& at);
    void ParkedDevicesListDragDrop(WindowList source);
    bool QueuesListBoxDragOver(WindowList source, const QPoint& at);
    void QueuesListBoxDragDrop(WindowList source);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void begin(TLineListView& list);
    bool dragOver(WindowList target, WindowList source, const QPoint& at);
    void drop(WindowList target, WindowList source);
    // Step 4: the line under the mouse becomes the target's selection; true when there is one.
    bool followMouse(WindowList target, const QPoint& at);
    bool selected(WindowList list) const;
    TObject* selectedLine(WindowList list) const;

    TConsoleForm& form_;
};

} // namespace console
