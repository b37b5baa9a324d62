/*
 * Keeps paging keys away from a list's selection and lays out a multi-column list by pixel width.
 * TListBoxNoPageUp blocks the four keys, while TColWidthChangeListBox lets them through when
 * allowed. The second class works out its column count again on a new column width, a resize or a
 * sort change, and turns scroll bar signals into THScrollType events. It also frames the row under
 * the mouse, with hotItem_ and hotRect_ shared by the mouse and paint handlers.
 */
#include "console/controls/list_boxes.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace console {

bool isCallListKey(int key) {
    return key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_End || key == Qt::Key_Home;
}

TListBoxNoPageUp::TListBoxNoPageUp(const std::string& name, QWidget* parent) : ListBox(name, parent) {}

bool TListBoxNoPageUp::passKeyToList(const QKeyEvent& e) const {
    return !isCallListKey(e.key());
}

TColWidthChangeListBox::TColWidthChangeListBox(const std::string& name, QWidget* parent)
    : ListBox(name, parent) {
    // Until setColumnWidth is called, one column fills the box; a width of 0 is raised to 1.
    setColumnLayout(std::max(1, width()));
    QScrollBar* bar = horizontalScrollBar();
    QObject::connect(bar, &QScrollBar::actionTriggered, this, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            scrolled(THScrollType::hstColLeft);
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            scrolled(THScrollType::hstColRight);
            break;
        case QAbstractSlider::SliderPageStepSub:
            scrolled(THScrollType::hstPageLeft);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            scrolled(THScrollType::hstPageRight);
            break;
        case QAbstractSlider::SliderMove:
            // SliderMove is also raised without a drag, for example by the wheel, so it counts as
            // tracking only while the slider is held.
            if (horizontalScrollBar()->isSliderDown())
                scrolled(THScrollType::hstThumbTrack);
            break;
        default:
            break; // other scroll codes raise no event
        }
    });
    QObject::connect(bar, &QScrollBar::sliderReleased, this,
                     [this] { scrolled(THScrollType::hstThumbPosition); });
    // The mouse release goes to the bar and not to the list, so this filter is what lets
    // eventFilter report hstEndScroll.
    bar->installEventFilter(this);
}

bool TColWidthChangeListBox::passKeyToList(const QKeyEvent& e) const {
    return allowPageUpDown_ || !isCallListKey(e.key());
}

void TColWidthChangeListBox::setColumnWidth(int pixels) {
    if (pixels == 0)
        return;
    columnWidth_ = pixels;
    applyColumnWidth();
}

int ListColumnsOnScreen(int width, int columnWidth, bool& partial) {
    if (columnWidth <= 0) {
        partial = false;
        return 1;
    }
    int columns = width / columnWidth;
    partial = width % columnWidth != 0;
    if (partial)
        ++columns;
    // A single column is reported as two: 600/600 gives 1, then 2, and 50/100 gives 0 plus a
    // partial one, then 2. Zero is left only for a zero width and becomes 1.
    if (columns == 1)
        columns = 2;
    else if (columns == 0)
        columns = 1;
    return columns;
}

void TColWidthChangeListBox::applyColumnWidth() {
    if (columnWidth_ <= 0)
        return;
    columns_ = ListColumnsOnScreen(width(), columnWidth_, partialColumn_);
    setColumnLayout(columnWidth_);
}

void TColWidthChangeListBox::setSorted(bool on) {
    sorted_ = on;
    setSortingEnabled(on);
    if (on)
        sortItems();
    applyColumnWidth();
}

void TColWidthChangeListBox::resizeEvent(QResizeEvent* e) {
    ListBox::resizeEvent(e);
    applyColumnWidth();
    if (onResize)
        onResize(*this);
}

void TColWidthChangeListBox::scrolled(THScrollType type) {
    // sliderPosition() already holds the target when actionTriggered fires, while value() still
    // has the old position.
    if (onHScroll)
        onHScroll(*this, horizontalScrollBar()->sliderPosition(), type);
}

bool TColWidthChangeListBox::eventFilter(QObject* watched, QEvent* e) {
    if (watched == horizontalScrollBar() && e->type() == QEvent::MouseButtonRelease)
        scrolled(THScrollType::hstEndScroll);
    return ListBox::eventFilter(watched, e);
}

void TColWidthChangeListBox::setHotTrackItems(bool on) {
    hotTrackItems_ = on;
    setMouseTracking(on);
    viewport()->setMouseTracking(on);
    if (!on)
        hotTrack(-1);
}

void TColWidthChangeListBox::hotTrack(int index) {
    if (index == hotItem_)
        return;
    const QRect old = hotRect_;
    if (index < 0) {
        viewport()->unsetCursor();
        hotRect_ = QRect();
    } else {
        viewport()->setCursor(hotTrackCursor_);
        hotRect_ = itemRect(index);
    }
    hotItem_ = index;
    // Both areas are repainted one pixel larger, the old one to wipe its frame and the new one to
    // show it.
    viewport()->update(old.adjusted(-1, -1, 1, 1));
    viewport()->update(hotRect_.adjusted(-1, -1, 1, 1));
}

void TColWidthChangeListBox::mouseMoveEvent(QMouseEvent* e) {
    ListBox::mouseMoveEvent(e);
    if (hotTrackItems_)
        hotTrack(itemAtPos(e->position().toPoint()));
}

void TColWidthChangeListBox::leaveEvent(QEvent* e) {
    ListBox::leaveEvent(e);
    if (hotTrackItems_)
        hotTrack(-1);
}

void TColWidthChangeListBox::paintEvent(QPaintEvent* e) {
    ListBox::paintEvent(e);
    if (hotItem_ < 0)
        return;
    hotRect_ = itemRect(hotItem_); // the rows may have scrolled
    QPainter p(viewport());
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(hotTrackColor_, 1));
    // A one pixel pen draws the right and bottom edges one pixel beyond the rectangle, hence the
    // -1 to stay inside the row.
    p.drawRect(hotRect_.adjusted(0, 0, -1, -1));
}

} // namespace console
